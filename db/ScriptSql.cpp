#include "db/ScriptSql.h"

#include <QRegularExpression>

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
        if (m.hasMatch()) {
            terminador = m.captured(1);
            return;
        }
        comandos << c;
    };
    while (i < n) {
        QChar ch = script.at(i);
        if (ch == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n')) ++i;
            continue;
        }
        if (ch == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            int fim = script.indexOf(QStringLiteral("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
            atual += QLatin1Char(' ');
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (script.at(j) == ch) {
                    if (j + 1 < n && script.at(j + 1) == ch) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            atual += script.mid(i, j - i + 1);
            i = j + 1;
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
    fecha();
    return comandos;
}
