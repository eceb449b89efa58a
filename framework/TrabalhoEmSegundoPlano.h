#pragma once
// Work in the background on connections of its own to the program's database (an index read
// whole), registered by its area: stopped, and what it holds of the database let go, before the
// program's connection is replaced (TdmSYS::Conecta, UsaConexao) and before a backup is put back in
// place of the database (which refuses while other connections are open).

#include <functional>

namespace TrabalhoEmSegundoPlano {

void Registra(std::function<void()> encerra);
void Encerra();

} // namespace TrabalhoEmSegundoPlano
