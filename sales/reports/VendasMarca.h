#pragma once
// "Vendas por Marca": the closed goods sale notes of a period totalled by the vehicle brand the
// note records (notes without a brand make one line with an empty name).

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>

#include <vector>

namespace VendasMarca {

struct Linha {
    QString marca;
    Currency total;
};

// The biggest total first.
std::vector<Linha> Totais(const QDate& inicio, const QDate& fim);

} // namespace VendasMarca
