#pragma once
// Bank slips handed to the monitor by the slip lot: the titles of a "BOLETO.IncluirTitulos"
// document, the slips (payment slip with its digitable line and Interleaved 2 of 5 bar code) as a
// report, through the bank core's slip arithmetic. Banks whose free field the core knows: 237
// (Bradesco) and 104 (Caixa, SIGCB).

#include "platform/core/Currency.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QList>
#include <QString>

class IniTexto;

namespace monitor {

struct TituloBoleto {
    QString documento, nossoNumero, carteira;
    Currency valor;
    QString nome, cnpjCpf, logradouro, numero, bairro, complemento, cidade, uf, cep, email;
    bool pessoaJuridica = false;
    Currency valorMoraJuros, percentualMulta;
    int diasProtesto = 0;
    QString mensagem;   // instruction lines separated by "|"
    QDate vencimento, dataMulta, dataMoraJuros;
};

// The beneficiary's account, from section [Boleto] of the monitor's settings.
struct ContaBoleto {
    QString banco;          // "237" or "104"
    QString agencia;        // Bradesco: 5 characters (agency and digit)
    QString conta;          // Bradesco: account without digit
    QString digitoConta;
    QString beneficiario;   // Caixa: beneficiary code with its digit (7 digits)
    QString cedente, cnpj;
    QString localPagamento = QStringLiteral("Pagável em qualquer banco até o vencimento");
    static ContaBoleto de(const IniTexto& ini);
};

// Reads the "[TituloN]" sections (N from 1). Throws ErroDocumento naming section and key.
QList<TituloBoleto> LeTitulos(const QString& documento);

struct CodigosBoleto {
    QString nossoNumeroImpresso;
    QString codigoBarras;      // 44 digits
    QString linhaDigitavel;    // 54 characters
};
// Throws std::runtime_error for a bank the core cannot compute or a value that does not fit.
CodigosBoleto CalculaBoleto(const ContaBoleto& conta, const TituloBoleto& titulo);

// One page per title.
Relatorio::Documento MontaBoletos(const ContaBoleto& conta, const QList<TituloBoleto>& titulos);

} // namespace monitor
