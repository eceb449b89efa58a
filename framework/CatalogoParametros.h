#pragma once
// The catalogue of every parameter key the programs read: its description, the value the program
// works with while the key is not stored, its group, and the fixed number that messages cite
// ("Parametro 109 …") where it has one. The parameter window lists it whole, stored or not; reading
// a key that is not here is a program fault (a mistyped key would otherwise read as "off" in
// silence), so PegaParametro refuses it.

#include <QString>

#include <vector>

namespace CatalogoParametros {

struct Parametro {
    const char* chave;
    int codigo;              // the number messages cite; 0 when it has none of its own
    const char* descricao;
    const char* padrao;      // what the program does while the key is not stored ("" = empty)
};

const std::vector<Parametro>& Todos();
// The entry of a key (blanks at the ends ignored), or nullptr when the key is not catalogued.
const Parametro* Procura(const QString& chave);
// The group a key belongs to, named from its two-letter sector ("VE" → "Vendas").
QString Grupo(const QString& chave);
// Keys that hold a secret (a password): stored encrypted with the workstation's secrets key by
// MudaValorParametro and read back in clear only by PegaParametro.
bool Secreto(const QString& chave);
// Throws std::logic_error naming the key when it is not catalogued.
void ExigeCatalogado(const QString& chave);

} // namespace CatalogoParametros
