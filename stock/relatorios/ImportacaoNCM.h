#pragma once
// The NCM list import: every product that carries one of the sheet's NCM codes (its code of the
// NCM code type, ES_CODIGO_NCM) gets the PIS and COFINS situation 04, all in one transaction.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ImportacaoNCM {

// The NCM of a cell: dots removed; digits that lost the leading zero of their chapter (seven
// digits, a number cell) get it back. "" for an empty cell.
QString NCMDaCelula(const QString& celula);

struct Resultado {
    int ncms = 0;          // codes searched
    int mercadorias = 0;   // products changed
};
// Converts the first column of `linhas`; `log` gets the log lines. Throws on a database error,
// leaving every product as it was.
Resultado Converte(const std::vector<QStringList>& linhas, const std::function<void(const QString&)>& log);

} // namespace ImportacaoNCM
