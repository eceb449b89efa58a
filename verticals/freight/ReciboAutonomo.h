#pragma once
// The payment receipt of a self-employed carrier (RPA): per owner of a period, and per copy, the
// freight values as earnings and the withheld taxes as deductions, the totals, and the net amount
// in figures and in words above the owner's signature line.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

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

// Reads the receipts of the filter one owner at a time, in the order they are filed (by name, then
// key), so the printout can show its first page before the last owner is read. The statements run
// on the program's connection as each owner is asked for.
class LeitorRecibos {
public:
    explicit LeitorRecibos(const FiltroRecibo& f);
    ~LeitorRecibos();
    // The next owner's receipts, copy 1 before copy 2; empty once every owner is read.
    QList<Recibo> proximo();

private:
    struct Estado;
    std::unique_ptr<Estado> m;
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

// The printout (A4 portrait), one receipt after the other; its rows are read owner by owner while
// it is laid out (Saida::previa of the definition opens on the first page).
Relatorio::Definicao DefinicaoRecibos(const FiltroRecibo& f, const EmpresaRecibo& e);

} // namespace Frete
