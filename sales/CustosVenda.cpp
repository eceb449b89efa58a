/*
 * Works out what a sale note earns and corrects single cost prices. The profit calculation reads
 * the net sales from the view first and the costs and commissions second, then derives tax, gross
 * profit, net profit and percentages in that order, because each step uses the amounts before it.
 * The two correction functions each write one row in their own transaction and answer with an
 * empty refusal when the change is committed. Nothing is kept between calls, so figures already
 * calculated have to be calculated again after a correction.
 */
#include "sales/CustosVenda.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"
#include "sales/ServicosNota.h"

#include <QSqlQuery>

namespace {

// profit / base × 100 (2 places), only when both are above 0.
double percentual(Currency lucro, Currency base)
{
    // A profit of 25.00 on a base of 200.00 gives 12.5. A loss shows as 0, not as a negative
    // percentage, and the base test also prevents a division by zero.
    return lucro > Currency() && base > Currency() ? PercentualDe(lucro, base, 2, Desempate::Par) : 0;
}

Currency imposto(Currency venda, double percentual)
{
    return venda > Currency() && percentual > 0 ? Multiplica(venda, percentual / 100, 2, Desempate::Par) : Currency();
}

} // namespace

LucroNota CalculaLucroNota(int id)
{
    LucroNota l;
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT VALORNOTA, VLRLIQMERCADORIAS, VLRLIQSERVICO, VALOREXTERNO, VALORCONSUMO "
                                                "FROM VW_NOTAFISCAL WHERE ID_MOVIMENTO = ?"),
                                 {id});
    // When the view has no row for the note, the sale amounts stay at zero and the calculation
    // goes on.
    if (n.next()) {
        l.totalVenda = MoedaDe(n.value(0));
        l.vendaMerc = MoedaDe(n.value(1));
        // Read before the services, since the next subtraction needs it.
        l.servicoExterno = MoedaDe(n.value(3));
        // The view's net services hold the outside services too; they are counted once, on their own.
        l.vendaServ = MoedaDe(n.value(2)) - l.servicoExterno;
        l.matConsumo = MoedaDe(n.value(4));
    }
    // Selecting from the one-row table RDB$DATABASE gives exactly one row even for a note without
    // lines. Each line's cost is cast to 2 places before it is summed. Lines of type S or V and
    // lines with KIT filled in are left out, and a line without a type counts as M.
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT (SELECT SUM(CAST(COALESCE(VALORCUSTO, 0) * COALESCE(QUANTIDADE, 0) AS NUMERIC(15,2))) "
                                                "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND COALESCE(TIPO, 'M') NOT IN ('S', 'V') "
                                                "AND COALESCE(KIT, '') = ''), (SELECT SUM(PRECOCUSTO) FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ?), "
                                                "(SELECT SUM(COMISSAOMERC) FROM VW_COMISSAO WHERE ID_MOVIMENTO = ?), "
                                                "(SELECT SUM(COMISSAOSERV) FROM VW_COMISSAO WHERE ID_MOVIMENTO = ?) FROM RDB$DATABASE"),
                                 {id, id, id, id});
    c.next();
    l.custoMerc = MoedaDe(c.value(0));
    l.custoServ = MoedaDe(c.value(1));
    l.totalCusto = l.custoMerc + l.custoServ;
    l.comissaoMerc = MoedaDe(c.value(2));
    l.comissaoServ = MoedaDe(c.value(3));
    l.comissao = l.comissaoMerc + l.comissaoServ;
    l.percImpostoMerc = PegaParametro(QStringLiteral("ES_IMPOSTO_MERC")).Numero(0);
    l.percImpostoServ = PegaParametro(QStringLiteral("ES_ISS_PADRAO")).Numero(0);
    l.impostoMerc = imposto(l.vendaMerc, l.percImpostoMerc);
    l.impostoServ = imposto(l.vendaServ, l.percImpostoServ);
    l.imposto = l.impostoMerc + l.impostoServ;
    // Sales of 1000.00 with a cost of 600.00 and a commission of 50.00 leave 350.00 gross. A tax
    // of 5 % takes 50.00 more, so the net profit is 300.00, or 30 %.
    l.lucroBMerc = l.vendaMerc - l.custoMerc - l.comissaoMerc;
    l.lucroLMerc = l.lucroBMerc - l.impostoMerc;
    // Outside services were taken out of vendaServ above, so they are added back here, and
    // consumed material is charged to services alone.
    l.lucroBServ = l.vendaServ - l.custoServ + l.servicoExterno - l.comissaoServ - l.matConsumo;
    l.lucroLServ = l.lucroBServ - l.impostoServ;
    l.lucro1 = l.lucroBMerc + l.lucroBServ;
    l.lucro2 = l.lucro1 - l.imposto;
    // The service percentages need the outside services in their base because the service profit
    // contains them.
    const Currency baseServ = l.vendaServ + l.servicoExterno;
    l.pLucroBMerc = percentual(l.lucroBMerc, l.vendaMerc);
    l.pLucroLMerc = percentual(l.lucroLMerc, l.vendaMerc);
    l.pLucroBServ = percentual(l.lucroBServ, baseServ);
    l.pLucroLServ = percentual(l.lucroLServ, baseServ);
    l.pLucro1 = percentual(l.lucro1, l.totalVenda);
    l.pLucro2 = percentual(l.lucro2, l.totalVenda);
    return l;
}

// An affected-row count other than 1 returns before the commit. The goods cost is written with 4
// decimals, the service cost below with 2.
RecusaVenda AlteraCustoItem(int idItensMovimento, Currency custo)
{
    Transacao t(dmSYS->SQLConn);
    if (dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = ? WHERE ID_ITENSMOVIMENTO = ?"),
                       {custo.paraTextoSql(4), idItensMovimento})
            .numRowsAffected() != 1)
        return {QStringLiteral("Item não encontrado!"), true};
    t.commit();
    return {};
}

// The type is checked before the transaction opens, so a refused service writes nothing.
RecusaVenda AlteraCustoServico(int idServicoOS, Currency custo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TIPO FROM ENS_SERVICOSOS WHERE ID_SERVICOSOS = ?"), {idServicoOS});
    if (!q.next()) return {QStringLiteral("Serviço não encontrado!"), true};
    if (q.value(0).toString().trimmed() != TipoServico::Externo)
        return {QStringLiteral("Alteração de Pr.Custo somente para serviços externos!"), false};
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE ENS_SERVICOSOS SET PRECOCUSTO = ? WHERE ID_SERVICOSOS = ?"), {custo.paraTextoSql(2), idServicoOS});
    t.commit();
    return {};
}
