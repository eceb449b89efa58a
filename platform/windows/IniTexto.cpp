/*
 * Parses INI text into sections that keep their lines in written order, answers look-ups and
 * writes the text back. m_secoes holds the content and m_indice maps a case-folded section name to
 * its positions there; novaSecao extends both together, and the index is right only while they
 * stay in step. Look-ups walk the occurrences of a section in order and stop at the first match.
 * Blank lines and those starting with ";" are dropped on reading, so they do not come back on
 * writing.
 */
#include "platform/windows/IniTexto.h"

#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"

#include <QFile>

IniTexto IniTexto::deTexto(const QString& texto)
{
    IniTexto ini;
    // Points into m_secoes, which may move its elements when a section is added; each novaSecao
    // call below therefore reassigns it.
    Secao* atual = nullptr;
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString linha : linhas) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        const QString t = linha.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            atual = &ini.novaSecao(t.mid(1, t.size() - 2).trimmed());
            continue;
        }
        if (!atual)
            atual = &ini.novaSecao(QString());
        Linha l;
        // The first "=" divides the line: "a=b=c" gives the key "a" and the value "b=c".
        const int igual = t.indexOf(QLatin1Char('='));
        if (igual < 0) {
            l.valor = t;
        } else {
            l.temIgual = true;
            l.chave = t.left(igual).trimmed();
            l.valor = t.mid(igual + 1).trimmed();
        }
        atual->linhas.append(l);
    }
    return ini;
}

IniTexto IniTexto::deArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return deTexto(Codificacao::deWindows1252(f.readAll()));
}

QList<qsizetype> IniTexto::ocorrencias(const QString& secao) const { return m_indice.value(secao.toCaseFolded()); }

bool IniTexto::temSecao(const QString& secao) const { return m_indice.contains(secao.toCaseFolded()); }

bool IniTexto::temChave(const QString& secao, const QString& chave) const
{
    for (qsizetype i : ocorrencias(secao))
        for (const Linha& l : m_secoes[i].linhas)
            if (l.temIgual && l.chave.compare(chave, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniTexto::valor(const QString& secao, const QString& chave, const QString& padrao) const
{
    for (qsizetype i : ocorrencias(secao))
        for (const Linha& l : m_secoes[i].linhas)
            if (l.temIgual && l.chave.compare(chave, Qt::CaseInsensitive) == 0)
                return l.valor;
    return padrao;
}

QString IniTexto::primeiroPreenchido(const QString& secao, const QString& chave) const
{
    for (qsizetype i : ocorrencias(secao))
        for (const Linha& l : m_secoes[i].linhas)
            if (l.temIgual && !l.valor.isEmpty() && l.chave.compare(chave, Qt::CaseInsensitive) == 0)
                return l.valor;
    return {};
}

QStringList IniTexto::linhasSoltas(const QString& secao) const
{
    QStringList r;
    for (qsizetype i : ocorrencias(secao))
        for (const Linha& l : m_secoes[i].linhas)
            if (!l.temIgual)
                r.append(l.valor);
    return r;
}

QStringList IniTexto::nomesSecoes() const
{
    QStringList r;
    // Positions are indexed in ascending order, so element 0 is the first occurrence. With
    // sections A, B, a at 0, 1, 2 the entry for "a" is [0, 2], and only A and B are returned.
    for (qsizetype i = 0; i < m_secoes.size(); ++i)
        if (m_indice.value(m_secoes[i].nome.toCaseFolded()).value(0) == i)   // its first occurrence
            r.append(m_secoes[i].nome);
    return r;
}

void IniTexto::define(const QString& secao, const QString& chave, const QString& valor)
{
    const QList<qsizetype> onde = ocorrencias(secao);
    if (onde.isEmpty()) {
        acrescenta(novaSecao(secao), chave, valor);
        return;
    }
    Secao& s = m_secoes[onde.first()];
    for (Linha& l : s.linhas)
        if (l.temIgual && l.chave.compare(chave, Qt::CaseInsensitive) == 0) {
            l.valor = valor;
            return;
        }
    // A key missing from the first occurrence is added there even if a later one has it; the new
    // value then wins, because look-ups search the first occurrence first.
    acrescenta(s, chave, valor);
}

IniTexto::Secao& IniTexto::novaSecao(const QString& nome)
{
    // The size is taken before the append, so it is the position the new section is about to get.
    // The returned reference holds only until another section is added.
    m_indice[nome.toCaseFolded()].append(m_secoes.size());
    m_secoes.append(Secao{nome, {}});
    return m_secoes.last();
}

void IniTexto::acrescenta(Secao& secao, const QString& chave, const QString& valor)
{
    secao.linhas.append(Linha{chave, valor, true});
}

QString IniTexto::texto() const
{
    QString r;
    for (const Secao& s : m_secoes) {
        if (!s.nome.isEmpty())
            r += QLatin1Char('[') + s.nome + QStringLiteral("]\r\n");
        for (const Linha& l : s.linhas) {
            // A value never spans lines: a line break inside it would start a new key.
            QString v = l.valor;
            v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            r += (l.temIgual ? l.chave + QLatin1Char('=') + v : v) + QStringLiteral("\r\n");
        }
    }
    return r;
}

void IniTexto::grava(const QString& caminho) const
{
    ArquivoAtomico a(caminho);
    a.abre();
    a.escreve(Codificacao::paraWindows1252(texto()));
    a.confirma();
}
