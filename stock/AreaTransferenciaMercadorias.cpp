/*
 * Keeps a short list of goods in an XML file, one ROW element for each product with its values as
 * attributes. Linhas and Grava are the two ends of that format, so element and attribute names
 * must change in both together. Nothing is cached: each call reads or replaces the whole file.
 */
#include "stock/AreaTransferenciaMercadorias.h"

#include "platform/core/ArquivoAtomico.h"
#include "platform/windows/Caminhos.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace AreaTransferenciaMercadorias {

namespace {

QString arquivoAreaTransferencia() { return Caminhos::mapeia(QStringLiteral("cdsMerc.xml")); }

} // namespace

QList<Linha> Linhas()
{
    QList<Linha> linhas;
    QFile arquivo(arquivoAreaTransferencia());
    if (!arquivo.open(QIODevice::ReadOnly)) return linhas;
    QXmlStreamReader xml(&arquivo);
    while (xml.readNextStartElement()) {
        // Stepping into these two containers brings the loop to their children; any other element
        // that isn't a ROW is skipped with all its content.
        if (xml.name() == QLatin1String("DATAPACKET") || xml.name() == QLatin1String("ROWDATA")) continue;
        if (xml.name() != QLatin1String("ROW")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        Linha l;
        l.idMercadoria = a.value(QLatin1String("ID_MERCADORIA")).toInt();
        l.quantidade = a.value(QLatin1String("QUANTIDADE")).toDouble();
        l.valor = a.value(QLatin1String("VALOR")).toDouble();
        // A missing or non-numeric id converts to 0 and drops the row; a missing quantity or value
        // just reads as 0.
        if (l.idMercadoria > 0) linhas << l;
        // Moves past the end of this ROW. Without it, readNextStartElement would meet that end
        // tag, return false and stop the loop after the first row.
        xml.skipCurrentElement();
    }
    // A damaged file is an empty clipboard, never half of one.
    if (xml.hasError()) linhas.clear();
    return linhas;
}

bool Vazia() { return Linhas().isEmpty(); }

void Grava(const QList<Linha>& linhas)
{
    QByteArray texto;
    QXmlStreamWriter xml(&texto);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (const Linha& l : linhas) {
        xml.writeEmptyElement(QStringLiteral("ROW"));
        xml.writeAttribute(QStringLiteral("ID_MERCADORIA"), QString::number(l.idMercadoria));
        // Fifteen significant digits instead of the default six, which would turn 1234567.89 into
        // 1.23457e+06.
        xml.writeAttribute(QStringLiteral("QUANTIDADE"), QString::number(l.quantidade, 'g', 15));
        xml.writeAttribute(QStringLiteral("VALOR"), QString::number(l.valor, 'g', 15));
    }
    // Also closes ROWDATA and DATAPACKET, which are still open.
    xml.writeEndDocument();
    ArquivoAtomico arquivo(arquivoAreaTransferencia());
    arquivo.abre();
    arquivo.escreve(texto);
    arquivo.confirma();
}

// Leaves a valid file with no ROW in it; the file is not deleted.
void Esvazia() { Grava({}); }

} // namespace AreaTransferenciaMercadorias
