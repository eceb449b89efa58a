#pragma once
// How a customer's address is written out in lists and prints.

#include <QString>

namespace EnderecoTexto {

// The street followed by ", " and the number when the number is above 0.
QString RuaNumero(const QString& rua, int numero);
// RuaNumero, then " " + complement and " " + district when present.
QString Completo(const QString& rua, int numero, const QString& complemento, const QString& bairro);

} // namespace EnderecoTexto
