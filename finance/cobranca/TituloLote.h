#pragma once
// Plain input of the remittance writers: one slip-lot row with its payer's main address and the
// our-number stored on its account. The slip lot fills these from the database; the writers
// never read the database themselves.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace Cobranca {

// A rate (per cent or factor) held exactly with eight decimal places.
class Taxa {
public:
    constexpr Taxa() = default;
    static constexpr Taxa deEscalado(int64_t v) { Taxa t; t.m_v = v; return t; }
    // "0,033", "0.033", "2": throws ErroLeiaute (RegistroFixo.h) for anything else.
    static Taxa deTexto(const QString& texto);
    constexpr bool positiva() const { return m_v > 0; }
    constexpr int64_t escalado() const { return m_v; }
    static constexpr int64_t Escala = 100000000;
    // valor × taxa / divisor in whole cents, ties to the even cent.
    int64_t centavosDe(Currency valor, int64_t divisor = 100) const;

private:
    int64_t m_v = 0;
};

// The customer's main address (the address view), each column empty when null.
struct EnderecoSacado {
    QString endereco;
    std::optional<int64_t> numeroRua;
    QString complemento;
    QString bairro;
    QString cidade;
    QString estado;
    QString cep;
    QString telefone;
    QString email;
};

struct TituloLote {
    int64_t idConta = 0;
    int64_t idCliFor = 0;
    int64_t codigo = 0;                 // customer code
    std::optional<int64_t> codTipoDocumento;
    QString duplicata;
    QDate dtEmissao;
    QDate dtVencimento;
    Currency valor;
    QString nome;
    QString nomeFantasia;
    QString pessoa;                     // "F" natural person, "J" company
    QString cgcCpf;
    QString cpfResp;                    // school: responsible person's CPF (empty when null)
    QString temDesconto;                // school: "S" when the relative discount applies
    std::array<QString, 4> instrucao;   // INSTRUCAO1 to INSTRUCAO4
    QString instrucao60;
    // The lot row's own neighbourhood, city, state and CEP (the Caixa 240 payer segment uses them).
    QString bairro;
    QString cidade;
    QString estado;
    QString cep;
    // Automatic debit data of the customer.
    QString debNomeCliente;
    QString debAgencia;
    QString debIdentificacao;
    // Fine rate of this customer for the Caixa and Santander files (PegaMultaBoleto), per cent.
    Taxa taxaMulta;
    // The account's NOSSONUMERO; empty when it has none yet.
    QString nossoNumero;
    EnderecoSacado endereco;
};

// Document types never sent to a bank: automatic debit (CO_DEB_AUTO) and credit note (VE_NOTACREDITO).
struct TiposNaoEnviados {
    std::optional<int64_t> debitoAutomatico;
    std::optional<int64_t> notaCredito;
    bool pula(const TituloLote& t) const
    {
        return t.codTipoDocumento
               && (t.codTipoDocumento == debitoAutomatico || t.codTipoDocumento == notaCredito);
    }
};

} // namespace Cobranca
