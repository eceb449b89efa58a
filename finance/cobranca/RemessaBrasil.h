#pragma once
// Banco do Brasil: CNAB 400 remittance "CBR641.TXT" and the automatic-debit file "DEBITO.TXT"
// (150 positions, version 04). The remittance numbers its files (BB_NUMREMESSA, from 1) and writes
// the our-number an account already holds; neither changes an account.

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/TituloLote.h"

#include <span>

namespace Cobranca {

struct ParametrosBrasil {
    int64_t agencia = 0;          // BB_AGENCIA
    QString digAgencia;           // BB_DIG_AGENCIA
    int64_t cc = 0;               // BB_CC
    QString digCc;                // BB_DIG_CC
    QString empresa;              // BB_EMPRESA
    int64_t numRemessa = 1;       // BB_NUMREMESSA: sequence of the remittance, from 1
    int64_t convenio = 0;         // BB_CONVENIO
    QString cgcCpf;               // BB_CGC_CPF
    int64_t carteira = 0;         // BB_CARTEIRA
    int64_t variaCarteira = 0;    // BB_VARIA_CARTEIRA
    QString tipoCobranca;         // BB_TIPO_COBRANCA
    int64_t especie = 0;          // BB_ESPECIE
    int64_t diasProtesto = 0;     // BB_DIAS_PROTESTO
    Taxa taxaJuros;               // BB_TAXA_JUROS
    QString debConvenio;          // BB_DEB_CONVENIO
    QString debEmpresa;           // BB_DEB_EMPRESA
    TiposNaoEnviados naoEnviados;
};

// `hoje` is the database server's date.
Remessa GeraRemessaBrasil(const ParametrosBrasil& p, std::span<const TituloLote> titulos, const QDate& hoje);
Remessa GeraDebitoAutomaticoBrasil(const ParametrosBrasil& p, std::span<const TituloLote> titulos, const QDate& hoje);

} // namespace Cobranca
