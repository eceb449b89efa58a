#pragma once
// Itaú CNAB 400 remittance "REMESSA.TXT": header, one title record per sent title, an optional
// message record after the titles, trailer. Titles without an our-number get the next free one.

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/TituloLote.h"

#include <functional>
#include <span>

namespace Cobranca {

struct ParametrosItau {
    int64_t agencia = 0;          // IT_AGENCIA
    int64_t cc = 0;               // IT_CC
    QString digCc;                // IT_DIG_CC
    QString empresa;              // IT_EMPRESA
    QString cgcCpf;               // IT_CGC_CPF
    int64_t nossoNum = 0;         // IT_NOSSONUM
    int64_t carteira = 0;         // IT_CARTEIRA
    QString codCarteira;          // IT_COD_CARTEIRA
    int64_t especie = 0;          // IT_ESPECIE
    int64_t diasProtesto = 0;     // IT_DIAS_PROTESTO
    bool mensagem40 = false;      // IT_MENSAGEM_40
    Taxa taxaJuros;               // IT_TAXA_JUROS
    bool mensagemAdic = false;    // IT_MENSAGEM_ADIC
    TiposNaoEnviados naoEnviados;
};

// `nossoNumeroEmUso` tells whether an account already holds an our-number (8 digits); the
// counter skips such numbers. `hoje` is the database server's date.
Remessa GeraRemessaItau(const ParametrosItau& p, std::span<const TituloLote> titulos, const QDate& hoje,
                        const std::function<bool(const QString&)>& nossoNumeroEmUso);

} // namespace Cobranca
