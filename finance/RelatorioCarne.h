#pragma once
// The carnê report ("Carnê"): the open instalments of one sale on A4 paper, one slip per
// instalment over the picture of the blank slip, the stub kept by the company on the left and the
// part kept by the customer on the right; about five slips to a page, a dashed line where they are
// cut apart. Printed by the sale print form when a sale's carnê is asked for.
#include "platform/report/Definicao.h"

#include <QImage>

#include <memory>

namespace RelatorioCarne {

// The open instalments (STATUS empty) of the sale with the customer's name: ID_CONTA, NOME,
// DOCORIGINAL, DUPLICATA, DTVENCIMENTO, VALOR, DTEMISSAO, in due-date order.
std::shared_ptr<Relatorio::TabelaMemoria> Parcelas(int idMovimento);

// Screen pixels (96 to the inch) of the layout, in millimetres.
constexpr double Pixel = 25.4 / 96.0;

// The picture of the blank slip (699 × 200 pixels).
QImage FiguraCarne();

// The carnê of the instalments read by Parcelas; the print form previews it, from where the user
// prints it.
Relatorio::Definicao definicao(std::shared_ptr<const Relatorio::FonteDados> parcelas);

} // namespace RelatorioCarne
