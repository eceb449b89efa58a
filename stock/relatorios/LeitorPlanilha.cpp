/*
 * Reads the first sheet of an .xlsx workbook into rows of text, all from memory. PrimeiraPlanilha
 * indexes the zip's members, loads the shared strings if there are any, finds the sheet's member
 * through the workbook and its relationships, then streams the cells to the places their
 * references give. The short errors thrown on the way ("zip", "planilha", "xml") are internal:
 * falha replaces them with a message that names the file.
 */
#include "stock/relatorios/LeitorPlanilha.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <stdexcept>
#include <zlib.h>

namespace LeitorPlanilha {

namespace {

[[noreturn]] void falha(const QString& caminho)
{
    throw std::runtime_error(QStringLiteral("O arquivo \"%1\" não é uma planilha do Excel (.xlsx) que possa ser lida.")
                                 .arg(caminho)
                                 .toStdString());
}

quint32 le32(const QByteArray& b, qsizetype p)
{
    // Read as unsigned, since a plain char from 0x80 up could extend its sign over the higher
    // bytes. The caller must have checked that four bytes exist at `p`.
    const auto* u = reinterpret_cast<const uchar*>(b.constData() + p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}
quint16 le16(const QByteArray& b, qsizetype p)
{
    const auto* u = reinterpret_cast<const uchar*>(b.constData() + p);
    return quint16(u[0] | u[1] << 8);
}

// The members of a zip file, by name, read through its central directory.
class Zip {
public:
    explicit Zip(QByteArray dados) : m_dados(std::move(dados))
    {
        const qsizetype n = m_dados.size();
        qsizetype fim = -1;
        // The end record is 22 bytes plus a comment of up to 65535, so the search goes backwards
        // over that span only. A file under 22 bytes skips the loop and is refused.
        for (qsizetype p = n - 22; p >= 0 && p >= n - 22 - 65535; --p)
            if (le32(m_dados, p) == 0x06054b50) {
                fim = p;
                break;
            }
        if (fim < 0) throw std::runtime_error("zip");
        const int total = le16(m_dados, fim + 10);
        qsizetype p = le32(m_dados, fim + 16);
        for (int i = 0; i < total; ++i) {
            // The 46 fixed bytes of an entry must exist before its lengths are read. With the name
            // "xl/workbook.xml" (15 bytes) and no extra field or comment, the next entry is 61
            // bytes on.
            if (p + 46 > n || le32(m_dados, p) != 0x02014b50) throw std::runtime_error("zip");
            const QString nome = QString::fromUtf8(m_dados.mid(p + 46, le16(m_dados, p + 28)));
            // The offset kept is that of the directory entry, not of the data: `le` takes the
            // method, sizes and local header position from it.
            m_membros.insert(nome, p);
            p += 46 + le16(m_dados, p + 28) + le16(m_dados, p + 30) + le16(m_dados, p + 32);
        }
    }
    bool tem(const QString& nome) const { return m_membros.contains(nome); }
    QByteArray le(const QString& nome) const
    {
        const qsizetype c = m_membros.value(nome, -1);
        if (c < 0) throw std::runtime_error("zip");
        const int metodo = le16(m_dados, c + 10);
        // Sizes come from the directory because a local header may leave them zero when they are
        // written after the data.
        const quint32 compactado = le32(m_dados, c + 20), tamanho = le32(m_dados, c + 24);
        const qsizetype local = le32(m_dados, c + 42);
        if (local + 30 > m_dados.size() || le32(m_dados, local) != 0x04034b50) throw std::runtime_error("zip");
        // The local header has its own name and extra lengths, which can differ from the
        // directory's, so the data start is worked out from these.
        const qsizetype inicio = local + 30 + le16(m_dados, local + 26) + le16(m_dados, local + 28);
        if (inicio + qsizetype(compactado) > m_dados.size()) throw std::runtime_error("zip");
        if (metodo == 0) return m_dados.mid(inicio, compactado);
        if (metodo != 8) throw std::runtime_error("zip");
        QByteArray saida(qsizetype(tamanho), Qt::Uninitialized);
        z_stream z{};
        // Negative window bits mean raw deflate data without a zlib header, as zip members store
        // it.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::runtime_error("zip");
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_dados.constData() + inicio));
        z.avail_in = compactado;
        z.next_out = reinterpret_cast<Bytef*>(saida.data());
        z.avail_out = tamanho;
        // One call is enough because the buffer has the full declared size; data that ends early
        // or overruns it fails the test below. inflateEnd comes before that test so the state is
        // freed on failure too.
        const int r = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (r != Z_STREAM_END || z.total_out != tamanho) throw std::runtime_error("zip");
        return saida;
    }

private:
    QByteArray m_dados;
    QHash<QString, qsizetype> m_membros;
};

// "AB12" → column 27 (0-based 27), row 11 (0-based).
bool referencia(const QString& ref, int& linha, int& coluna)
{
    // Letters count in base 26 with A as 1: in "AB12", A gives 1 and B gives 1 * 26 + 2 = 28, so
    // the column is 27 and the row 11.
    int i = 0, c = 0;
    while (i < ref.size() && ref[i].isLetter()) c = c * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    bool ok = false;
    const int l = ref.mid(i).toInt(&ok);
    // Refuses "12" (no letters), "AB" (no row) and "A0" (rows start at 1).
    if (c == 0 || !ok || l < 1) return false;
    linha = l - 1;
    coluna = c - 1;
    return true;
}

QString alvoDaPrimeiraPlanilha(const Zip& zip)
{
    // The first `sheet` element gives a relationship id, and the relationships file turns that id
    // into a path. name() leaves out the prefix, so "r:id" matches while "sheetId" does not.
    QString id;
    QXmlStreamReader wb(zip.le(QStringLiteral("xl/workbook.xml")));
    while (!wb.atEnd() && id.isEmpty())
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet"))
            for (const QXmlStreamAttribute& a : wb.attributes())
                if (a.name() == QLatin1String("id")) id = a.value().toString();
    if (id.isEmpty()) throw std::runtime_error("planilha");
    QXmlStreamReader rel(zip.le(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rel.atEnd())
        if (rel.readNext() == QXmlStreamReader::StartElement && rel.attributes().value(QLatin1String("Id")) == id) {
            QString alvo = rel.attributes().value(QLatin1String("Target")).toString();
            // "/xl/worksheets/sheet1.xml" counts from the package root and "worksheets/sheet1.xml"
            // from xl/; both end as "xl/worksheets/sheet1.xml".
            if (alvo.startsWith(QLatin1Char('/'))) return alvo.mid(1);
            return QStringLiteral("xl/") + alvo;
        }
    throw std::runtime_error("planilha");
}

} // namespace

std::vector<QStringList> PrimeiraPlanilha(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(caminho).toStdString());
    try {
        const Zip zip(arquivo.readAll());
        QStringList compartilhados;
        if (zip.tem(QStringLiteral("xl/sharedStrings.xml"))) {
            QXmlStreamReader x(zip.le(QStringLiteral("xl/sharedStrings.xml")));
            QString atual;
            bool dentro = false;
            while (!x.atEnd()) {
                const auto t = x.readNext();
                if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("si")) {
                    dentro = true;
                    atual.clear();
                } else if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("t") && dentro) {
                    // A string formatted in parts has several `t` elements, joined here in order.
                    atual += x.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("si")) {
                    // Cells refer to these strings by position, so an empty one is appended too;
                    // skipping it would shift all that follow.
                    compartilhados << atual;
                    dentro = false;
                }
            }
            // atEnd() is also true after an error, so only this check tells broken XML from a
            // finished document.
            if (x.hasError()) throw std::runtime_error("xml");
        }
        std::vector<QStringList> linhas;
        int colunas = 0;
        QXmlStreamReader x(zip.le(alvoDaPrimeiraPlanilha(zip)));
        int linha = -1, coluna = -1;
        QString tipo, valor;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
                // The place comes from the reference, not from counting, because blank cells and
                // rows may be absent from the XML.
                if (!referencia(x.attributes().value(QLatin1String("r")).toString(), linha, coluna)) throw std::runtime_error("xml");
                tipo = x.attributes().value(QLatin1String("t")).toString();
                valor.clear();
            } else if (t == QXmlStreamReader::StartElement && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                // `v` holds a value or a shared string index, `t` the text written in the cell
                // itself; a formula's own text is not collected.
                valor += x.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("c")) {
                QString texto = valor;
                // An index outside the list gives an empty text, treated below as a blank cell.
                if (tipo == QLatin1String("s")) texto = compartilhados.value(valor.toInt());
                else if (tipo == QLatin1String("b")) texto = valor == QLatin1String("1") ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
                // Blank cells add no row or column, so formatting alone does not enlarge the
                // result.
                if (texto.isEmpty()) continue;
                // If only rows 1 and 4 have text, rows 2 and 3 come into being here as empty
                // lists, keeping sheet row n at index n - 1.
                if (linha >= int(linhas.size())) linhas.resize(size_t(linha) + 1);
                QStringList& l = linhas[size_t(linha)];
                while (l.size() <= coluna) l << QString();
                l[coluna] = texto;
                colunas = std::max(colunas, coluna + 1);
            }
        }
        if (x.hasError()) throw std::runtime_error("xml");
        // Every row, blank ones included, is filled to the widest, so a caller can use one column
        // range for all. A sheet without text gives an empty vector.
        for (QStringList& l : linhas)
            while (l.size() < colunas) l << QString();
        return linhas;
    } catch (const std::runtime_error&) {
        falha(caminho);
    }
}

} // namespace LeitorPlanilha
