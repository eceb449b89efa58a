#pragma once
// Bradesco CNAB 400 remittance: header, one title record per sent title, an optional message
// record after each, trailer. Positions in RemessaBradesco.cpp.

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/TituloLote.h"

#include <span>

namespace Cobranca {

struct ParametrosBradesco {
    int64_t numRemessa = 0;       // BD_NUMREMESSA
    int64_t nossoNum = 0;         // BD_NOSSONUM: next our-number to give
    QString convenio;             // BD_CONVENIO
    QString empresa;              // BD_EMPRESA
    int carteira = 0;             // BD_CARTEIRA
    QString agencia;              // BD_AGENCIA (5 characters)
    QString cc;                   // BD_CC (7 characters)
    QString digCc;                // BD_DIGCC
    QString instrucao01;          // BD_INSTRUCAO01
    int64_t diasProtesto = 0;     // BD_DIASPROTESTO
    Taxa juros;                   // BD_JUROS, per cent a day
    Taxa multa;                   // BD_MULTA, per cent
    Taxa antecipacao;             // BD_ANTECIPACAO, per cent a day
    Taxa percDesconto;            // BD_PERC_DESCONTO
    int64_t descAteNDias = 0;     // BD__DESC_ATE_NDIAS
    bool mensagemAdic = false;    // BD_MENSAGEM_ADIC
    bool escola = false;          // the company's line of activity contains "ESCOLA"
    Taxa eeDesconto;              // EE_DESCONTO_BOLETA (amount or per cent)
    int eeTipoDesc = 0;           // EE_TIPODESC_BOLETA: 1 amount, 2 per cent
    TiposNaoEnviados naoEnviados; // CO_DEB_AUTO, VE_NOTACREDITO
};

struct OpcoesBradesco {
    QString ocorrencia;           // chosen occurrence ("01..Remessa"); its first two characters are written; empty = "01"
    QString sequencia;            // "Sequência do Arquivo": up to two digits
    bool emissaoBanco = false;    // "Emissão Bradesco" (1) or "Emissão Cliente" (2)
    QDate hoje;                   // the workstation's date
};

// File name "CB" + ddmm + the sequence + ".REM". Throws ErroLeiaute for a sequence that is not
// at most two digits (it becomes part of a path).
QString NomeArquivoBradesco(const QDate& hoje, const QString& sequencia);

// Every title's our-number: its own, or for a title without one the next number of the counter,
// in lot order, as 11 digits (added to `atribuidos`, to be stored on the accounts). The titles
// are not copied.
std::vector<QString> AtribuiNossoNumeroBradesco(std::span<const TituloLote> titulos, int64_t& contador,
                                                std::vector<NossoNumeroAtribuido>& atribuidos);

// Throws ErroLeiaute naming the title when a value does not fit its field.
Remessa GeraRemessaBradesco(const ParametrosBradesco& p, std::span<const TituloLote> titulos, const OpcoesBradesco& o);

} // namespace Cobranca
