#pragma once
// The IBGE municipality list shipped with the program (resource ":/ibge/municipios.csv":
// "codigo_ibge;nome;uf;codigo_uf", one municipality a line).

#include <QList>
#include <QString>

namespace MunicipiosIBGE {

// True when the seven-digit code names a municipality of the list.
bool existe(int codigo);
// Name and state of a code; empty when unknown.
QString nome(int codigo);
QString uf(int codigo);
// Codes of the municipalities whose name matches, ignoring accents, letter case, hyphens and
// apostrophes ("SAO JOAO DEL-REI" finds São João del Rei), in code order.
QList<int> buscaPorNome(const QString& nome);
// The form names are compared in: no accents, upper case, hyphens and apostrophes as blanks.
QString nomeComparavel(const QString& nome);

} // namespace MunicipiosIBGE
