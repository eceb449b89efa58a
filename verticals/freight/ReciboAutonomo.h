#pragma once
// The payment receipt of a self-employed carrier (RPA): per owner of a period, and per copy, the
// freight values as earnings and the withheld taxes as deductions, the totals, and the net amount
// in figures and in words above the owner's signature line.

#include "platform/core/Currency.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Frete {

struct FiltroRecibo {
    int idProprietario = 0;
    QDate inicio, fim;
    QDate dataRecibo;
    int vias = 1;
    int numeroFrete = 0;    // the freight's number (0: every freight)
    QString pessoa;         // "F", "J" or empty for both
    QString situacao = QStringLiteral("F");   // "A" active, "F" closed
};

struct LinhaRecibo {
    int codigo = 0;
    QString descricao;
    Currency provento, desconto;
};

// One receipt: an owner and a copy.
struct Recibo {
    int idProprietario = 0;
    int via = 1;
    QString nome, endereco, inscricaoInss;
    QString documento, tituloDocumento;   // CPF or CNPJ formatted, "CPF:" or "CNPJ:"
    QString registro, tituloRegistro;     // RG or state registration, "RG:" or "IE:"
    QList<LinhaRecibo> linhas;
    Currency proventos() const;
    Currency descontos() const;
    Currency saldo() const { return proventos() - descontos(); }
};

// The receipts of the filter, owner by owner (by name), copy 1 before copy 2.
QList<Recibo> Recibos(const FiltroRecibo& f);

// The company data printed on the receipts (the fiscal set-up's issuer).
struct EmpresaRecibo {
    QString nome, endereco, cidade, telefone, cnpj;
};
EmpresaRecibo LeEmpresaRecibo();

// The sentence of a receipt with a positive balance (empty otherwise).
QString TextoRecibo(const EmpresaRecibo& e, Currency saldo);

// The printout (A4 portrait), one receipt after the other.
Relatorio::Documento ImprimeRecibos(const QList<Recibo>& recibos, const EmpresaRecibo& e, const FiltroRecibo& f);

} // namespace Frete
