#pragma once
// The lookup registers of products (groups, subgroups, units, colours, location, code and price
// types, tax rates and situations), each opened in the generic grid register after its right on
// the main window's form, from the main menu or from the register's look-up boxes (F10).

#include <QString>

namespace CadastrosEstoque {

// Opens the register of a main-window action ("actCadGrupoExecute" ...); false when the right was
// refused or the action is unknown.
bool Abre(const QString& acao);

} // namespace CadastrosEstoque
