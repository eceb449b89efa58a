/*
 * Parses the text of an entry into a command name and the raw remainder after the opening
 * parenthesis. The remainder is not split at that point, since its form depends on the command:
 * the caller picks the list, single-argument or document reading. Each reading works on a copy, so
 * they can be called in any order.
 */
#include "fiscal/monitor/Comando.h"

#include <QRegularExpression>

namespace monitor {

Comando Comando::interpreta(const QString& texto)
{
    QStringList linhas;
    for (QString l : texto.split(QLatin1Char('\n'))) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (!l.trimmed().isEmpty())
            linhas.append(l);
    }
    if (linhas.isEmpty())
        throw ErroComando(QStringLiteral("Arquivo de comando vazio"));
    const QString primeira = linhas.first().trimmed();
    const int abre = primeira.indexOf(QLatin1Char('('));
    static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*\\.[A-Za-z][A-Za-z0-9_]*$"));
    const QString nome = abre < 0 ? primeira : primeira.left(abre).trimmed();
    // The name alone is accepted only as the sole line. Storing ")" as the remainder makes every
    // later reading see an empty argument list.
    if (abre < 0 && linhas.size() == 1 && nomeValido.match(nome).hasMatch()) {
        // A command without arguments may come without parentheses ("BOLETO.LimparLista").
        Comando c;
        c.m_nome = nome;
        c.m_resto = QStringLiteral(")");
        return c;
    }
    if (abre < 0 || !nomeValido.match(nome).hasMatch())
        throw ErroComando(QStringLiteral("Comando mal formado (esperado Grupo.Comando(...)): ") + primeira.left(80));
    Comando c;
    c.m_nome = nome;
    linhas[0] = primeira.mid(abre + 1);
    c.m_resto = linhas.join(QStringLiteral("\r\n")).trimmed();
    return c;
}

QString Comando::argumentoUnico(bool fechoOpcional) const
{
    if (fechoOpcional && !m_resto.endsWith(QLatin1Char(')')))
        return m_resto;
    if (!m_resto.endsWith(QLatin1Char(')')))
        throw ErroComando(QStringLiteral("Comando %1 incompleto: falta o \")\" final").arg(m_nome));
    return m_resto.left(m_resto.size() - 1).trimmed();
}

// Commas split only outside quotes: "a,b", c gives two arguments. Quotes stay in the text until
// after trimming, so blanks inside them survive.
QStringList Comando::argumentos(bool fechoOpcional) const
{
    const QString dentro = argumentoUnico(fechoOpcional);
    QStringList r;
    if (dentro.isEmpty())
        return r;
    QString atual;
    bool aspas = false;
    for (QChar ch : dentro) {
        if (ch == QLatin1Char('"')) {
            aspas = !aspas;
            atual += ch;
        } else if (ch == QLatin1Char(',') && !aspas) {
            r.append(atual);
            atual.clear();
        } else {
            atual += ch;
        }
    }
    if (aspas)
        throw ErroComando(QStringLiteral("Comando %1: aspas sem fechamento").arg(m_nome));
    r.append(atual);
    for (QString& a : r) {
        a = a.trimmed();
        if (a.size() >= 2 && a.startsWith(QLatin1Char('"')) && a.endsWith(QLatin1Char('"')))
            a = a.mid(1, a.size() - 2);
    }
    return r;
}

// The parenthesis goes first because the closing quote stands before it; each mark is optional, so
// nothing here throws.
QString Comando::documento() const
{
    QString d = m_resto;
    if (d.endsWith(QLatin1Char(')')))
        d.chop(1);
    d = d.trimmed();
    if (d.startsWith(QLatin1Char('"')))
        d.remove(0, 1);
    if (d.endsWith(QLatin1Char('"')))
        d.chop(1);
    return d;
}

} // namespace monitor
