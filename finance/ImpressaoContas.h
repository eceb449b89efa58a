#pragma once
// What the accounts browser prints for a customer: the matrix receipt, the two-copy text receipt,
// the text statement, the receipt-printer statement and receipt, and the promissory notes. Each
// printout is built here as text lines from the rows chosen in the browser (control bytes of the
// printers in the text as characters below 32); the browser decides which one and sends it.

#include "finance/BaixaContas.h"
#include "platform/core/Currency.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace ImpressaoContas {

// One printed instalment, as the list shows it.
struct ContaImpressa {
    int idConta = 0, codTipoDocumento = 0, idMovimento = 0, idCheque = 0;
    QDate dtEmissao, dtVencimento, dtPagamento;
    Currency valor, valorPago, valorAtraso, valorSaldo;
    int diasAtraso = 0;
    QString docOriginal, duplicata, comprador, historico, cliFor;
    QString pgTotal;   // "TOTAL", "PARCIAL" or empty
    QString placa;     // the sale's vehicle plate, "AAA-9999"; empty when none
    QString idLivre;   // the freight the instalment bills (transport companies)
};
// The list's row for printing; a credit note's amounts are negated.
ContaImpressa DaLinha(const LinhaConta& l, int codNotaCredito);

// Who and what a printout is about.
struct Cabecalho {
    QString empresa, endereco, cidade, fone;
    QString cliente;          // the browser's customer box
    int codigoCliente = 0;
    QDate hoje;
    QDate dataCalculo;        // the negotiated calculation date; invalid outside that mode
    QString declaracao;       // "Declaramos haver recebido de … as contas abaixo referidas:"
    QString assinante;        // who signs the matrix receipt
};

// Matrix receipt for "LPT1": bold company heading (ESC E … ESC F), the instalments and the paid
// total, a signature line; filled with blank lines to a 33-line half form when it fits, else to
// whole 66-line forms.
QStringList ReciboMatricial(const Cabecalho& c, const QList<ContaImpressa>& contas);

// Two-copy text receipt (a 46-column copy and a 48-column copy side by side), each line after
// `margem` blanks. The first block holds 6 instalments, later ones 13, each new block opening with
// the subtotal and the heading again; as many blocks as the instalments need.
QStringList ReciboCarne(const Cabecalho& c, const QList<ContaImpressa>& contas, int margem);

// Text statement, lines of 91 characters. A page holds 100 lines; more instalments than fit go on
// to the next page under the heading again.
QStringList FichaTexto(const Cabecalho& c, const QList<ContaImpressa>& contas);

// Receipt-printer statement and receipt (58 columns, or 48 when `estreito`); the receipt's body
// is 48 wide. `mercadorias` gives the goods lines under an instalment (statement only; empty
// when not asked for). The document ends with nine blank lines and DC2.
struct Mercadoria {
    QString codigo, nome;
    double saldo = 0;
    Currency preco, total;
};
QStringList FichaCupom(const Cabecalho& c, const QList<ContaImpressa>& contas, bool estreito,
                       const std::function<QList<Mercadoria>(int idMovimento)>& mercadorias = {});
QStringList ReciboCupom(const Cabecalho& c, const QList<ContaImpressa>& contas, bool estreito);

// The page printouts (report preview).
// Receipt: "Comprovante de Pagamento", the declaration, one line per instalment (its history under
// it when `historico` and it has one), "Total Pago:" and the signature block: `assinatura` above
// the line and `abaixo` under it.
Relatorio::Documento ReciboPagina(const Cabecalho& c, const QList<ContaImpressa>& contas, bool historico, const QString& assinatura,
                                  const QString& abaixo);
// Statement "Rel.Contas - Referente à:" the customer: the instalments with buyer (and plate when a
// sale had one), the open totals and the settled total as the list's situation shows them
// (0 open, 1 overdue, 2 settled, 3 all), the calculation date of the negotiated mode.
Relatorio::Documento ExtratoPagina(const Cabecalho& c, const QList<ContaImpressa>& contas, int situacao);

// Sends printed lines to a port or file: control characters go as printer control bytes (left
// out of a plain file), the text in the port's encoding. Throws std::runtime_error with a
// Portuguese message when it cannot be written; a file is replaced whole or not at all.
void Envia(const QString& destino, const QStringList& linhas);

} // namespace ImpressaoContas
