#pragma once
// Unibanco CNAB 400 remittance "REMESSA.TXT": header, a title and an instruction record per sent
// title, trailer. Titles without an our-number take the counter's next number.

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/TituloLote.h"

#include <span>

namespace Cobranca {

struct ParametrosUnibanco {
    int64_t agencia = 0;          // UN_AGENCIA
    int64_t cc = 0;               // UN_CC
    QString digCc;                // UN_DIG_CC
    QString empresa;              // UN_EMPRESA
    QString cgcCpf;               // UN_CGC_CPF
    int64_t nossoNum = 0;         // UN_NOSSONUM
    QString carteira;             // UN_CARTEIRA (first character written)
    int64_t especie = 0;          // UN_ESPECIE
    int64_t diasProtesto = 0;     // UN_DIAS_PROTESTO
    Taxa taxaJuros;               // UN_TAXA_JUROS
    TiposNaoEnviados naoEnviados;
};

// `hoje` is the database server's date.
Remessa GeraRemessaUnibanco(const ParametrosUnibanco& p, std::span<const TituloLote> titulos, const QDate& hoje);

} // namespace Cobranca
