/*
 * Spreads a discount or a surcharge on a whole sale over its lines and its header. A confirmation
 * first runs desfaz, which puts adjusted lines back to quantity × unit price, then reads the lines
 * through linhas, writes the new amounts and ends with the header row. The unit price in
 * VALORMERCADORIA is never written here, which is what lets an adjustment be taken back or
 * replaced by another. The statements of a call share one Transacao on the dmSYS connection, with
 * the commit as the last step.
 */
#include "pos/PagamentoECF.h"

#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace Ecf {

namespace {

struct Linha {
    int id = 0;
    double quantidade = 0;
    Currency unitario;
};

// Copies the rows into a vector before returning, so the callers update the table with no cursor
// still open on it.
std::vector<Linha> linhas(int idMovimento, bool maiorTotalPrimeiro)
{
    // The line with the largest total first (the first of equal ones in line order).
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_ITENSMOVIMENTO, QUANTIDADE, VALORMERCADORIA FROM ENS_ITENSMOVIMENTO "
                                                "WHERE ID_MOVIMENTO = ? ORDER BY ") +
                                     (maiorTotalPrimeiro ? QStringLiteral("VALORTOTAL DESC, ID_ITENSMOVIMENTO")
                                                         : QStringLiteral("ID_ITENSMOVIMENTO")),
                                 {idMovimento});
    std::vector<Linha> l;
    while (q.next())
        l.push_back({q.value(0).toInt(), q.value(1).toDouble(), Currency::deTextoOuZero(q.value(2).toString())});
    return l;
}

// Line amounts go out with 4 decimals by default; the header writes ask for 2.
QVariant sql(Currency v, int casas = 4) { return v.paraTextoSql(casas); }

void gravaDescontoLinha(const Linha& l, Currency unitario, Currency desconto, Currency total)
{
    dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DESCONTOUNITARIO = ?, DESCONTO = ?, VALORTOTAL = ? "
                                  "WHERE ID_ITENSMOVIMENTO = ?"),
                   {sql(unitario), sql(desconto), sql(total), l.id});
}

void gravaAcrescimoLinha(const Linha& l, Currency unitario, Currency acrescimo, Currency total)
{
    dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ACRESCIMOUNITARIO = ?, ACRESCIMO = ?, VALORTOTAL = ? "
                                  "WHERE ID_ITENSMOVIMENTO = ?"),
                   {sql(unitario), sql(acrescimo), sql(total), l.id});
}

// Limited to lines that carry a unit discount or surcharge, so untouched totals stay as they were
// stored. A line of 3 × 2.50 discounted to 6.75 goes back to 7.50. It opens no transaction itself:
// the callers hold one.
void desfaz(int idMovimento)
{
    dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORTOTAL = CAST(QUANTIDADE * VALORMERCADORIA AS NUMERIC(15,2)), "
                                  "DESCONTOUNITARIO = NULL, DESCONTO = NULL, ACRESCIMOUNITARIO = NULL, ACRESCIMO = NULL "
                                  "WHERE ID_MOVIMENTO = ? AND (DESCONTOUNITARIO IS NOT NULL OR ACRESCIMOUNITARIO IS NOT NULL)"),
                   {idMovimento});
}

} // namespace

void DesfazAjustesVenda(int idMovimento)
{
    Transacao t(dmSYS->SQLConn);
    desfaz(idMovimento);
    t.commit();
}

void ConfirmaDescontoVenda(int idMovimento, FormaAjusteVenda forma, Currency valor, Currency totalBase, Currency valorNota)
{
    Transacao t(dmSYS->SQLConn);
    // Must come before linhas: the amount branch picks its line by VALORTOTAL, which an earlier
    // adjustment would have changed.
    desfaz(idMovimento);
    if (forma == FormaAjusteVenda::Percentual) {
        const double p = valor.toDouble() / 100.0;
        for (const Linha& l : linhas(idMovimento, false)) {
            const Currency unitario = l.unitario * p;
            // With 10 % on 2 × 5.00 the unit discount is 0.50, the line discount 1.00 and the new
            // total 9.00.
            gravaDescontoLinha(l, unitario, (l.unitario * l.quantidade) * p, (l.unitario - unitario) * l.quantidade);
        }
        // The header discount is computed from the note value, not added up from the lines: 10 %
        // of 200.00 writes 20.00 and 180.00.
        const Currency desconto = valorNota * p;
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORDESCONTO = ?, VALORNOTA = ? WHERE ID_MOVIMENTO = ?"),
                       {sql(desconto, 2), sql(valorNota - desconto, 2), idMovimento});
    } else {
        const std::vector<Linha> l = linhas(idMovimento, true);
        if (!l.empty()) {
            const Linha& maior = l.front();
            // An amount of 6.00 on a line of 3 × 50.00 gives 2.00 per unit and a total of 144.00.
            // A quantity of 0 gets a zero unit discount instead of a division by zero.
            const Currency unitario = maior.quantidade != 0 ? valor * (1.0 / maior.quantidade) : Currency();
            gravaDescontoLinha(maior, unitario, valor, maior.unitario * maior.quantidade - valor.arredondado(2));
        }
        // Starts from the amount before the discount, so confirming a second amount replaces the
        // first rather than adding to it. This runs for a sale without lines too.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORDESCONTO = ?, VALORNOTA = ? WHERE ID_MOVIMENTO = ?"),
                       {sql(valor, 2), sql(totalBase - valor, 2), idMovimento});
    }
    t.commit();
}

void ConfirmaAcrescimoVenda(int idMovimento, FormaAjusteVenda forma, Currency valor, Currency totalBase, Currency valorNota)
{
    Transacao t(dmSYS->SQLConn);
    desfaz(idMovimento);
    // The share of each line's value: the percentage, or the amount over the sale's base.
    const double g = forma == FormaAjusteVenda::Percentual ? valor.toDouble() / 100.0
                     : totalBase.isZero()                  ? 0.0
                                                           : valor.toDouble() / totalBase.toDouble();
    // An amount of 10.00 on a base of 200.00 is a share of 0.05, so a line of 2 × 30.00 gets 1.50
    // per unit, 3.00 in all and a total of 63.00. A zero base gives a share of 0.
    for (const Linha& l : linhas(idMovimento, false)) {
        const Currency unitario = l.unitario * g;
        gravaAcrescimoLinha(l, unitario, unitario * l.quantidade, l.unitario * l.quantidade + unitario * l.quantidade);
    }
    // A typed amount goes to the header as it is, not as the sum of the line shares; a percentage
    // is taken from the note value.
    const Currency acrescimo = forma == FormaAjusteVenda::Percentual ? valorNota * g : valor;
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORACRESCIMO = ?, VALORNOTA = ? WHERE ID_MOVIMENTO = ?"),
                   {sql(acrescimo, 2), sql(valorNota + acrescimo, 2), idMovimento});
    t.commit();
}

void GravaAcrescimoConclusao(int idMovimento, Currency acrescimo)
{
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORACRESCIMO = ? WHERE ID_MOVIMENTO = ?"), {sql(acrescimo, 2), idMovimento});
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET VALOROUTRASDESP = ? WHERE ID_MOVIMENTO = ?"), {sql(acrescimo, 2), idMovimento});
    t.commit();
}

} // namespace Ecf
