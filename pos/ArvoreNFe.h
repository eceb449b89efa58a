#pragma once
// The NF-e tool panel's two trees: the fields of every loaded document ("NFe" page), and an XML
// answer of the services node by node ("RetornoConsulta" page).

#include <QString>

class QTreeWidget;

namespace nfe {
class TNotasFiscais;
}

namespace Ecf {

// One root per document of the list, labelled with its infNFe Id, and under it the groups of the
// document (identification, emitter, recipient, items, totals, transport, billing, additional
// information...), each leaf "tag=value". The tree is cleared first.
void MontaArvoreNFe(QTreeWidget& arvore, nfe::TNotasFiscais& notas);

// The XML text without its Signature elements, one tree node per XML node (elements by name; text,
// CDATA and comments by a non-breaking space and their value). The tree is cleared first; a text
// that is not XML leaves it empty and raises the parser's message.
void MontaArvoreXml(QTreeWidget& arvore, const QString& xml);

} // namespace Ecf
