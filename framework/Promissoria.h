#pragma once
// Promissory notes laid out for the page printer, one note per row of the promissory-note table
// (fields NUMERO, VENCIMENTO1, VENCIMENTO2, VALOR, VALOR1 = the amount in words, DTEMISSAO,
// EMPRESA, CGC, LOCALPAGAMENTO, EMITENTE, CPFCGCCLI, ENDERECOCLI). The large layout puts two
// notes on an A4 page, the small one three.
#include "platform/report/Definicao.h"

#include <memory>

namespace Promissoria {

Relatorio::Definicao definicao(std::shared_ptr<const Relatorio::FonteDados> notas, bool grande);

} // namespace Promissoria
