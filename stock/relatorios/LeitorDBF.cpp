/*
 * Loads a whole DBF file into memory and decodes a field only when it is asked for. The
 * constructor reads the header, the byte-to-character table and each field's offset within a
 * record; proximo then moves m_atual, and valor works out the field's position from it. Reading
 * starts before the first record, so valor gives null until proximo has been called.
 */
#include "stock/relatorios/LeitorDBF.h"

#include "platform/core/Codificacao.h"

#include <QDate>
#include <QFile>

#include <stdexcept>

namespace {
[[noreturn]] void falha(const QString& caminho)
{
    throw std::runtime_error(QStringLiteral("O arquivo \"%1\" não é uma tabela dBase (DBF) válida.").arg(caminho).toStdString());
}
int le(const QByteArray& b, int p, int n)
{
    // Least significant byte first: the bytes 0x61 0x01 give 1 * 256 + 97 = 353.
    int v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uchar(b[p + i]);
    return v;
}
} // namespace

LeitorDBF::LeitorDBF(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(caminho).toStdString());
    m_dados = f.readAll();
    // A 32-byte header plus at least one byte; this also covers the fixed offsets read below.
    if (m_dados.size() < 33) falha(caminho);
    m_registros = le(m_dados, 4, 4);
    m_inicio = le(m_dados, 8, 2);
    m_tamanho = le(m_dados, 10, 2);
    const uchar idioma = uchar(m_dados[29]);
    const char* codificacao = idioma == 0x01 ? "IBM437" : idioma == 0x02 ? "IBM850" : "WINDOWS-1252";
    for (int b = 0; b < 256; ++b) {
        const QString c = Codificacao::deCodificacao(QByteArray(1, char(b)), codificacao);
        // Exactly one character per byte, so valor can fill a text of the field's width by index.
        m_caracteres[b] = c.size() == 1 ? c[0] : QChar(QChar::ReplacementCharacter);
    }
    if (m_inicio < 33 || m_tamanho < 1 || m_inicio > m_dados.size()) falha(caminho);
    int deslocamento = 1;   // the deletion flag comes first
    for (int p = 32; p + 32 <= m_inicio && m_dados[p] != '\r'; p += 32) {
        // Going through constData() ends the name at its first NUL.
        const QString nome = QString::fromLatin1(m_dados.mid(p, 11).constData()).trimmed().toUpper();
        const int tamanho = uchar(m_dados[p + 16]);
        // Fields of 5 and 30 bytes start at 1 and 6 and leave `deslocamento` at 36, which must fit
        // in m_tamanho or valor would read beyond the record.
        m_campos.insert(nome, {m_dados[p + 11], deslocamento, tamanho});
        deslocamento += tamanho;
    }
    if (m_campos.isEmpty() || deslocamento > m_tamanho) falha(caminho);
    // A table cut short keeps the records it holds whole.
    m_registros = std::min<qint64>(m_registros, (m_dados.size() - m_inicio) / m_tamanho);
}

bool LeitorDBF::proximo()
{
    while (++m_atual < m_registros)
        if (m_dados[m_inicio + m_atual * m_tamanho] != '*') return true;
    return false;
}

QVariant LeitorDBF::valor(const QString& campo) const
{
    const auto it = m_campos.constFind(campo.toUpper());
    if (it == m_campos.constEnd() || m_atual < 0 || m_atual >= m_registros) return {};
    const char* bruto = m_dados.constData() + m_inicio + qsizetype(m_atual) * m_tamanho + it->inicio;
    QString texto(it->tamanho, Qt::Uninitialized);
    for (int i = 0; i < it->tamanho; ++i) texto[i] = m_caracteres[uchar(bruto[i])];
    switch (it->tipo) {
    case 'N':
    case 'F': {
        bool ok = false;
        const double v = texto.trimmed().toDouble(&ok);
        // Blank or unreadable digits give null, not zero.
        return ok ? QVariant(v) : QVariant();
    }
    case 'D': {
        const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case 'L': {
        // A blank or "?" falls through to null, so an unset logical differs from false.
        const QChar c = texto.trimmed().isEmpty() ? QChar() : texto.trimmed()[0].toUpper();
        if (c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('S')) return true;
        if (c == QLatin1Char('F') || c == QLatin1Char('N')) return false;
        return {};
    }
    default: {
        // Only the end is trimmed; leading blanks stay.
        QString t = texto;
        while (!t.isEmpty() && (t.back() == QLatin1Char(' ') || t.back() == QChar(0))) t.chop(1);
        return t;
    }
    }
}
