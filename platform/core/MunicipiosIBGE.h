#pragma once
// The IBGE municipality list shipped with the program (resource ":/ibge/municipios.csv":
// "codigo_ibge;nome;uf;codigo_uf", one municipality a line).

#include <QString>

namespace MunicipiosIBGE {

// True when the seven-digit code names a municipality of the list.
bool existe(int codigo);
// Name and state of a code; empty when unknown.
QString nome(int codigo);
QString uf(int codigo);

} // namespace MunicipiosIBGE
