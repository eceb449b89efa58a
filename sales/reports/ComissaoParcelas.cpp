/*
 * Works out commission on the instalments paid in a period, giving each payment the share of the
 * note it covers. Linhas reads one row per instalment, employee and manufacturer or description,
 * then follows one of two ways: the salon uses the item's own percentage, while sellers and
 * management use the rates from LeTaxas on the manufacturer's sales from LeVendasNota.
 * MontaRelatorio only places the results, and relies on the rows arriving sorted by employee.
 * Recusa belongs before both, as Linhas does not itself insist on a chosen seller.
 */
#include "sales/reports/ComissaoParcelas.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/FonteDados.h"
#include "sales/reports/RelatorioVenda.h"

#include <QHash>
#include <QSqlQuery>

#include <map>

namespace ComissaoParcelas {

// An empty text means the filter is accepted. Only the seller's submodel needs an employee;
// elsewhere zero or less means everyone.
QString Recusa(const Filtro& f)
{
    if (f.submodelo == Submodelo::Vendedor && f.funcionario <= 0) return QStringLiteral("Escolha o vendedor!");
    return {};
}

namespace {

// The initial values also serve an employee and manufacturer without a row in the table: all rates
// 0, so the commission is 0.
struct Taxas {
    double avista = 0, aprazo = 0, gerente = 0;
    bool sobreVenda = true;         // BASECALCULO "V"
};

// Sale and cost of a note's goods per manufacturer.
struct VendaFabricante {
    Currency venda, custo;
};

// `total` is the sum of the rounded sales in the map, so the manufacturers' shares of a payment
// are taken from a whole they add up to.
struct VendasNota {
    std::map<int, VendaFabricante> porFabricante;
    Currency total;
};

// Products without a manufacturer are collected under 0, which is also what toInt gives for a null
// code in Linhas, so both sides meet on the same key.
VendasNota LeVendasNota(int idMovimento)
{
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT COALESCE(P.CODFABRICANTE, 0), "
                                            "SUM(CAST(I.QUANTIDADE AS NUMERIC(18,4)) * CAST(I.VALORMERCADORIA AS NUMERIC(18,4))), "
                                            "SUM(CAST(I.QUANTIDADE AS NUMERIC(18,4)) * CAST(COALESCE(I.VALORCUSTO, 0) AS NUMERIC(18,4))) "
                                            "FROM ENS_ITENSMOVIMENTO I JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
                                            "WHERE I.ID_MOVIMENTO = ? GROUP BY 1"),
                             {idMovimento});
    VendasNota v;
    while (q.next()) {
        VendaFabricante& f = v.porFabricante[q.value(0).toInt()];
        f.venda = Arredonda(MoedaDe(q.value(1)), 4, Desempate::Par);
        f.custo = Arredonda(MoedaDe(q.value(2)), 4, Desempate::Par);
        v.total += f.venda;
    }
    return v;
}

// Reads the whole table at once to spare a query per row. The key is employee and manufacturer; if
// a pair occurs twice, the row read last stays. A BASECALCULO other than "V", null included,
// clears `sobreVenda`.
QHash<QPair<int, int>, Taxas> LeTaxas()
{
    QHash<QPair<int, int>, Taxas> taxas;
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT ID_FUNCIONARIO, CODFABRICANTE, AVISTA, APRAZO, GERENTE, BASECALCULO FROM USR_COMISSAO"));
    while (q.next())
        taxas.insert({q.value(0).toInt(), q.value(1).toInt()},
                     {q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toString().trimmed() == QLatin1String("V")});
    return taxas;
}

} // namespace

std::vector<Linha> Linhas(const Filtro& f)
{
    const bool salao = f.submodelo == Submodelo::Salao;
    const QString descricao = salao ? QStringLiteral("I.DESCRICAO") : QStringLiteral("I.FABRICANTE");
    // The same list serves SELECT and GROUP BY, so whatever is added to it is grouped too. The
    // sums follow at positions 17 and 18, and the 7 in ORDER BY is the description, counted from
    // one: adding a column means renumbering the reads below.
    const QString colunas = QStringLiteral(
        "C.ID_CONTA, C.DUPLICATA, C.DTPAGAMENTO, C.VALORPAGO, I.CODFABRICANTE, I.DTEMISSAO, %1, I.NUMERO, I.DTFECHAMENTO, "
        "I.CLIENTE, I.ID_FUNCIONARIO, I.FUNCIONARIO, I.PERC_COMISSAOMERC, I.VALORNOTA, I.CODCONDICAOPAGAMENTO, I.ID_MOVIMENTO, "
        "I.CONDICAOPAGTO").arg(descricao);
    // Staff of cost centre 1 are the sellers and managers, of cost centre 2 the salon's.
    ConsultaSql c(QStringLiteral("SELECT %1, SUM(I.LIQUIDOMERC), SUM(I.DESCONTOMERC) FROM VW_ITENS_COMISSAO I "
                                 "JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = I.ID_FUNCIONARIO "
                                 "JOIN CNT_CONTA C ON C.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                 "WHERE NOT C.DTPAGAMENTO IS NULL AND (C.STATUS IS NULL OR C.STATUS <> 'E') AND F.CODCENTROCUSTO = :CENTRO "
                                 "GROUP BY %1 ORDER BY I.FUNCIONARIO, C.DTPAGAMENTO, C.ID_CONTA, 7")
                      .arg(colunas));
    c.valor(QStringLiteral("CENTRO"), salao ? 2 : 1);
    RelatorioVenda::CondicaoPeriodo(c, QStringLiteral("C.DTPAGAMENTO"), f.inicio, f.fim);
    // The management's distribution covers every employee.
    if (f.funcionario > 0 && f.submodelo != Submodelo::Gerencia)
        c.onde(QStringLiteral("I.ID_FUNCIONARIO = :FUNCIONARIO"), {{QStringLiteral("FUNCIONARIO"), f.funcionario}});
    QSqlQuery q = RelatorioVenda::Abre(c);
    const QHash<QPair<int, int>, Taxas> taxas = salao ? QHash<QPair<int, int>, Taxas>() : LeTaxas();
    // Keeps each note's sales once read, since a note returns in several rows, one for each
    // instalment, employee and manufacturer.
    std::map<int, VendasNota> vendas;
    std::vector<Linha> linhas;
    while (q.next()) {
        Linha l;
        l.idConta = q.value(0).toInt();
        l.duplicata = q.value(1).toString().trimmed();
        l.pagamento = q.value(2).toDate();
        l.valorPago = MoedaDe(q.value(3));
        l.codFabricante = q.value(4).toInt();
        l.emissao = q.value(5).toDate();
        l.descricao = q.value(6).toString().trimmed();
        l.numero = q.value(7).toString().trimmed();
        l.fechamento = q.value(8).toDate();
        l.cliente = q.value(9).toString().trimmed();
        l.idFuncionario = q.value(10).toInt();
        l.funcionario = q.value(11).toString().trimmed();
        l.percentualItem = q.value(12).toDouble();
        l.valorNota = MoedaDe(q.value(13));
        l.idMovimento = q.value(15).toInt();
        l.condicao = q.value(16).toString().trimmed();
        l.liquido = MoedaDe(q.value(17));
        // The test also has to stand before the salon's calculation, which divides by the note's
        // value.
        if (l.valorNota.isZero()) continue;   // notes of value 0 earn nothing
        if (salao) {
            // Net goods of 200 on a note of 400 with 100 paid give a base of 50; at 10 percent the
            // commission is 5.00.
            l.base = Proporcional(l.liquido, l.valorPago, l.valorNota, 4, Desempate::Par);
            l.percentual = l.percentualItem;
            l.comissao = Multiplica(l.base, l.percentual / 100, 2, Desempate::Par);
        } else {
            auto it = vendas.find(l.idMovimento);
            if (it == vendas.end()) it = vendas.emplace(l.idMovimento, LeVendasNota(l.idMovimento)).first;
            const VendasNota& v = it->second;
            // A manufacturer not found on the note counts as zero sale and cost, which makes the
            // base zero.
            const VendaFabricante fab = v.porFabricante.count(l.codFabricante) ? v.porFabricante.at(l.codFabricante) : VendaFabricante{};
            const Taxas t = taxas.value({l.idFuncionario, l.codFabricante});
            const bool gerencia = f.submodelo == Submodelo::Gerencia;
            // The margin is used for management only; a seller's share is taken on the sale even
            // when the rate row says otherwise.
            const Currency parte = !t.sobreVenda && gerencia ? fab.venda - fab.custo : fab.venda;
            // The divisor is the goods total and not the note's value. With a sale of 300 out of
            // 1000 and 500 paid, the base is 150; for management on margin, with a cost of 200, it
            // is 50.
            l.base = Proporcional(parte, l.valorPago, v.total, 4, Desempate::Par);
            // The calendar month decides, not the number of days: issued on 2 January and paid on
            // the 31st takes the `avista` rate, issued on the 31st and paid the next day takes
            // `aprazo`. The year is compared so that the same month of another year does not
            // match.
            const bool mesmoMes = l.pagamento.year() == l.emissao.year() && l.pagamento.month() == l.emissao.month();
            l.percentual = mesmoMes ? t.avista : t.aprazo;
            // Management's own rate replaces the one just chosen only when it is above zero;
            // otherwise that one stands.
            if (gerencia && t.gerente > 0) l.percentual = t.gerente;
            l.comissao = Multiplica(l.base, l.percentual / 100, 4, Desempate::Par);
        }
        linhas.push_back(l);
    }
    return linhas;
}

// An instalment repeats its full VALORPAGO on every row it is split into, so adding up that column
// would count one payment several times.
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, const ComissaoVenda::Opcoes& o)
{
    using namespace Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("FUNCIONARIO"), QStringLiteral("DTEMISSAO"), QStringLiteral("DUPLICATA"), QStringLiteral("CLIENTE"),
        QStringLiteral("PCOMISSAO"), QStringLiteral("BASE"), QStringLiteral("DESCRICAO"), QStringLiteral("CONDICAOPAGTO"),
        QStringLiteral("VCOMISSAO"), QStringLiteral("VALORPAGO"), QStringLiteral("DTPAGAMENTO")});
    for (const Linha& l : linhas)
        dados->acrescenta({l.funcionario, l.emissao, l.duplicata, l.cliente, l.percentual, QVariant::fromValue(l.base), l.descricao,
                           l.condicao, QVariant::fromValue(l.comissao), QVariant::fromValue(l.valorPago), l.pagamento});
    Definicao d = RelatorioVenda::NovoRelatorio(QStringLiteral("Relatório da Comissão - ") + RelatorioVenda::TextoPeriodo(f.inicio, f.fim),
                                                o.logomarca);
    d.dados = dados;
    // Must follow NovoRelatorio, which assigns the whole definition: emptying the bands earlier
    // would be lost.
    if (!o.cabecalho) {
        d.cabecalhoPagina = Banda();
        d.rodapePagina = Banda();
    }
    // The two numbers are a column's start and width, and the last one ends at 190. The percentage
    // is stored as 5 for 5 percent. Grouping by FUNCIONARIO works because it is the query's first
    // sort key.
    ComissaoVenda::Diagrama(d,
                            {{"Emissão", "DTEMISSAO", 0, 14, "dd/mm/yy", false},
                             {"Número", "DUPLICATA", 14, 16, "", false},
                             {"Cliente", "CLIENTE", 31, 36, "", false},
                             {"Comis.", "PCOMISSAO", 67, 11, "#0.00%", true},
                             {"Base cálc.", "BASE", 79, 17, "#,##0.00", true},
                             {"Descrição", "DESCRICAO", 98, 26, "", false},
                             {"Cond.Pagto", "CONDICAOPAGTO", 125, 18, "", false},
                             {"Vlr.Comissão", "VCOMISSAO", 143, 16, "#,##0.00", true},
                             {"Valor", "VALORPAGO", 159, 16, "#,##0.00", true},
                             {"Dt.Pagto", "DTPAGAMENTO", 176, 14, "dd/mm/yy", false}},
                            {QStringLiteral("FUNCIONARIO"), QStringLiteral("VCOMISSAO"), QStringLiteral("BASE"), {}}, o.novaPaginaPorVendedor);
    return d;
}

} // namespace ComissaoParcelas
