#pragma once
// What the payment closing writes: a discount or a surcharge on the whole sale, spread to its
// lines and its header, and the surcharge added at the conclusion. Each confirmation is one
// transaction.

#include "platform/core/Currency.h"

namespace Ecf {

enum class FormaAjusteVenda { Valor, Percentual };

// Takes back what an earlier opening of the closing spread to the lines (a confirmation left by
// Esc, or a value discount confirmed again): each such line gets its quantity × unit price again.
// The header is left to the caller (the sale screen's F8 and each confirmation rewrite it).
void DesfazAjustesVenda(int idMovimento);

// The sale discount: a percentage on every line, or an amount on the line with the largest total
// (the first of them in line order). `totalBase` is the sale amount before the discount,
// `valorNota` the header's note value when the closing was opened.
void ConfirmaDescontoVenda(int idMovimento, FormaAjusteVenda forma, Currency valor, Currency totalBase, Currency valorNota);

// The sale surcharge: a percentage on every line, or an amount spread over the lines in
// proportion to their value.
void ConfirmaAcrescimoVenda(int idMovimento, FormaAjusteVenda forma, Currency valor, Currency totalBase, Currency valorNota);

// The surcharge added at the conclusion: the header's surcharge and the fiscal note's other expenses.
void GravaAcrescimoConclusao(int idMovimento, Currency acrescimo);

} // namespace Ecf
