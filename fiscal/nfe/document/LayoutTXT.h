#pragma once
// The NF-e TXT layout table: for each layout version (1.10, 2.00, 3.10, 4.00) the records of a TXT
// document, in order, with the XML group that produces each and its fields. Each line reads
// "<KEY>", blanks, the record code, then "|" field "¨" per field slot (fixed values without "¨").

#include <QList>
#include <QPair>
#include <QString>

namespace nfe {

// The table of a version ("1.10", "2.00", "3.10" or "4.00", exactly), each line in upper case
// followed by LF CR; the empty text for any other version.
QString LayoutTXTNFe(const QString& versao);
// Appends one table line in upper case followed by LF CR.
void IncluirLinhaLayoutTXT(const QString& linha, QString& texto);

// One record of a version's layout written from its values by field name (names compared without
// regard to case; a name starting with "?" is left out when the version's record has no such slot):
// the record code, then each slot's value followed by "|", up to the last slot named; slots not named
// stay empty and fixed slots keep their value (the identifier's slot takes the value named "Id").
// Throws std::invalid_argument when the version has no such record or a field has no slot in it.
QString RegistroTXTNFe(const QString& versao, const QString& registro, const QList<QPair<QString, QString>>& campos);

} // namespace nfe
