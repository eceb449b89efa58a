#pragma once
// Helpers shared by the remittance writers (not part of their interface).

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/RegistroFixo.h"
#include "finance/cobranca/TituloLote.h"

#include <functional>
#include <span>

namespace Cobranca::Comum {

// A stored text read as a whole number; throws ErroLeiaute naming what it is.
int64_t inteiroDe(const QString& texto, const QString& descricao);

// Runs `escreve` for one title, prefixing any ErroLeiaute with the title's document number.
void comTitulo(const TituloLote& t, const std::function<void()>& escreve);

// The rows of the walk of the payer and title files: from the first row whose code is
// `inicial` (the first row when 0) to the end, stopping at the first row whose code is above
// `final` (when > 0), passing over the types never sent. Throws ErroLeiaute with
// "Código inicial não encontrado!" when no row has the initial code.
std::vector<size_t> percursoPorCodigo(std::span<const TituloLote> titulos, int64_t inicial, int64_t final,
                                      const TiposNaoEnviados& naoEnviados);

// Street of the payer and title files: ENDERECO, blank, NUMERORUA, blank, COMPLEMENTO.
QString ruaComNumero(const EnderecoSacado& e);
// Payer check of the payer files: throws ErroLeiaute with the text of its message box.
void verificaSacado(const TituloLote& t);

// Our-number value of the Caixa and Santander files: the counter when the account has none,
// characters 3-20 when it begins with "14", else the whole stored text.
int64_t valorNossoNumero(const QString& armazenado, int64_t contador);

} // namespace Cobranca::Comum
