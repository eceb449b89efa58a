/*
 * Cuts a script into statements in one pass from left to right. At each position divideScriptSql
 * asks fimComentarioSql for a comment, then fimAspasSql for quoted text, and only then compares
 * with the current terminator, so a terminator inside either of them does not split.
 */
#include "db/ScriptSql.h"

#include <QRegularExpression>

int fimComentarioSql(const QString& s, int i)
{
    const int n = s.size();
    if (i + 1 >= n) return i;
    if (s.at(i) == QLatin1Char('-') && s.at(i + 1) == QLatin1Char('-')) {
        while (i < n && s.at(i) != QLatin1Char('\n')) ++i;
        return i;
    }
    if (s.at(i) == QLatin1Char('/') && s.at(i + 1) == QLatin1Char('*')) {
        const int f = s.indexOf(QStringLiteral("*/"), i + 2);
        // An unclosed comment runs to the end of the text.
        return f < 0 ? n : f + 2;
    }
    return i;
}

int fimAspasSql(const QString& s, int i)
{
    const int n = s.size();
    const QChar aspa = s.at(i);
    int j = i + 1;
    while (j < n) {
        // For 'a''b' the pair in the middle is stepped over and the final quote ends the text.
        if (s.at(j) == aspa) {
            if (j + 1 < n && s.at(j + 1) == aspa) {
                j += 2;
                continue;
            }
            break;
        }
        ++j;
    }
    return qMin(j + 1, n);
}

QStringList divideScriptSql(const QString& script)
{
    QStringList comandos;
    QString terminador = QStringLiteral(";");
    QString atual;
    const int n = script.size();
    int i = 0;
    auto fecha = [&]() {
        QString c = atual.trimmed();
        atual.clear();
        if (c.isEmpty()) return;
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m = setTerm.match(c);
        // "SET TERM ^ ;" arrives here as "SET TERM ^": it changes the terminator and is not
        // returned as a statement.
        if (m.hasMatch()) {
            terminador = m.captured(1);
            return;
        }
        comandos << c;
    };
    while (i < n) {
        QChar ch = script.at(i);
        if (const int f = fimComentarioSql(script, i); f != i) {
            if (ch == QLatin1Char('/')) atual += QLatin1Char(' ');
            i = f;
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const int f = fimAspasSql(script, i);
            atual += script.mid(i, f - i);
            i = f;
            continue;
        }
        if (script.mid(i, terminador.size()) == terminador) {
            // "SET TERM ^ ;" ends with the old terminator, which may differ from the new one.
            fecha();
            i += terminador.size();
            continue;
        }
        atual += ch;
        ++i;
    }
    // Picks up a last statement with no terminator after it.
    fecha();
    return comandos;
}
