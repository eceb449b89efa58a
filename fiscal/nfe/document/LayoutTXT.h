#pragma once
// The NF-e TXT layout table: for each layout version (1.10, 2.00, 3.10, 4.00) the records of a TXT
// document, in order, with the XML group that produces each and its fields. Each line reads
// "<KEY>", blanks, the record code, then "|" field "¨" per field slot (fixed values without "¨").

#include <QString>

namespace nfe {

// The table of a version ("1.10", "2.00", "3.10" or "4.00", exactly), each line in upper case
// followed by LF CR; the empty text for any other version.
QString LayoutTXTNFe(const QString& versao);
// Appends one table line in upper case followed by LF CR.
void IncluirLinhaLayoutTXT(const QString& linha, QString& texto);

} // namespace nfe
