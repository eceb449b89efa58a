#pragma once
// The NF-e TXT file (the free issuer's format): one record per line, the record code and its fields
// separated by "|", as the layout table of the document's version gives them. Written from the
// document's XML and read back into an XML text the document reader takes.

#include <QString>
#include <QStringList>

namespace nfe {

// The records of one document (from its "A" record on, without the file's header), from its NFe or
// nfeProc XML text, in the layout of its version; empty when the text holds no infNFe or its version
// has no layout.
QString XmlParaTxt(const QString& xml);

// The documents of a TXT file (header "NOTAFISCAL|n" or "NOTA FISCAL|n", then each document from
// its "A" record): each as an XML text with the groups and fields its records hold, for the reader.
// Raises EFisNFeException naming the line when a record is not in the layout of its version or
// the file has no document.
QStringList TxtParaXml(const QString& txt);

} // namespace nfe
