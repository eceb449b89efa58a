#pragma once
// UNICRED CNAB 400 remittance "UNICRED.TXT": header, a title and a message record per lot row
// (no row is skipped), trailer. The our-number is an eight-character prefix, a running number
// and its check digit.

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/TituloLote.h"

#include <span>

namespace Cobranca {

struct ParametrosUnicred {
    QString codBeneficiario;      // UC_COD_BENEFICIARIO
    QString nome;                 // UC_NOME_UNICRED
    QString sequenciaArquivo;     // UC_SEQUENCIA_ARQUIVO (its first seven characters)
    int64_t agencia = 0;          // UC_AGENCIA_UNICRED
    int64_t conta = 0;            // UC_CONTA_UNICRED
    QString prefixo;              // UC_NOSSONUM1 (its first eight characters)
    int64_t nossoNum = 0;         // UC_NOSSONUM
    Taxa multa;                   // UC_MULTA (a value)
    Taxa taxaJuros;               // UC_TAXA_JUROS (a factor of the value)
};

struct NossoNumeroUnicred {
    QString prefixo;              // 8 characters
    int64_t sequencial = 0;
};

// The text stored on the account: prefix, running number (9 digits) and digit, without the
// leading zeros of the whole text.
QString NossoNumeroUnicredArmazenado(const QString& prefixo, int64_t sequencial);
// Reads a stored our-number back. The leading zeros dropped when it was stored are put back
// first, so a prefix that begins with "0" reads back as it was written.
NossoNumeroUnicred LeNossoNumeroUnicred(const QString& armazenado);

// `hoje` is the workstation's date.
Remessa GeraRemessaUnicred(const ParametrosUnicred& p, std::span<const TituloLote> titulos, const QDate& hoje);

} // namespace Cobranca
