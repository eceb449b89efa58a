/*
 * Works out, for each closed note, what is left of services and parts after costs, consumables,
 * commission and taxes, and lays the rows out as a printed report. Linhas does the arithmetic on
 * the rows of one query; MontaRelatorio copies the results into a table in memory and places
 * columns and totals over it. Both must get the same Filtro, since somenteServicos changes the
 * rows and the amount left as well as the layout. Titulo supplies the heading from the filter
 * alone.
 */
#include "sales/reports/LucroServicos.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/FonteDados.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace LucroServicos {

namespace {

// The tax of a value at a percentage, rounded to the cent; nothing unless both are above 0.
Currency impostoServicos(Currency valor, double percentual)
{
    if (valor <= Currency() || percentual <= 0) return {};
    // Value times percentage over 100.00 (10000 cents), a tie going to the even cent: 250.00 at 5
    // gives 12.50, and 0.50 at 5 is 0.025, which becomes 0.02.
    return Proporcional(valor, Currency::deDouble(percentual), Currency::deCentavos(10000), 2, Desempate::Par);
}

} // namespace

std::vector<Linha> Linhas(const Filtro& f)
{
    // The parts' recorded cost (consumption material and kit components left out), the services'
    // cost, and with "Comissão" the commission the note pays.
    const QString comissao = f.comissao ? QStringLiteral("(SELECT SUM(COALESCE(C.COMISSAOMERC, 0) + COALESCE(C.COMISSAOSERV, 0)) FROM VW_COMISSAO C "
                                                         "WHERE C.ID_MOVIMENTO = OS.ID_MOVIMENTO)")
                                        : QStringLiteral("CAST(0 AS NUMERIC(15,2))");
    // The fields are read below by position 0 to 12, so the commission keeps its place as a zero
    // when it is not wanted. An item with no TIPO counts as M, and each item's cost is rounded to
    // the cent before it is summed. Equal sort values are settled by ID_MOVIMENTO.
    ConsultaSql c(
        QStringLiteral("SELECT OS.DTFECHAMENTO, OS.NOME, OS.ID_MOVIMENTO, OS.NUMERO, OS.VALORNOTA, OS.VLRLIQMERCADORIAS, OS.VALORACRESCIMO, "
                       "OS.VLRLIQSERVICO, OS.VALOREXTERNO, OS.VALORCONSUMO, "
                       "(SELECT SUM(CAST(COALESCE(I.VALORCUSTO, 0) * COALESCE(I.QUANTIDADE, 0) AS NUMERIC(18,2))) FROM ENS_ITENSMOVIMENTO I "
                       "WHERE I.ID_MOVIMENTO = OS.ID_MOVIMENTO AND COALESCE(I.TIPO, 'M') NOT IN ('S', 'V') AND COALESCE(I.KIT, '') = ''), "
                       "(SELECT SUM(S.PRECOCUSTO) FROM ENS_SERVICOSOS S WHERE S.ID_MOVIMENTO = OS.ID_MOVIMENTO), %1 "
                       "FROM VW_NOTAFISCAL OS WHERE OS.TIPO = 'ORCAMENTO' AND OS.TIPO_O = 'N' "
                       "AND (OS.VENDA IS NULL OR OS.VENDA = 'V' OR OS.VENDA = 'S') AND NOT OS.DTFECHAMENTO IS NULL "
                       "ORDER BY %2, OS.ID_MOVIMENTO")
            .arg(comissao, f.ordem == Ordem::Numero  ? QStringLiteral("OS.NUMERO")
                           : f.ordem == Ordem::Valor ? QStringLiteral("OS.VALORNOTA")
                                                     : QStringLiteral("OS.DTFECHAMENTO")));
    // TipoNota::Todas adds neither condition and leaves TIPOPS open.
    if (f.tipo == TipoNota::OrdemServico) c.onde(QStringLiteral("OS.TIPOPS = 'S'"));
    if (f.tipo == TipoNota::VendaPecas) c.onde(QStringLiteral("OS.TIPOPS = 'P'"));
    if (f.tipoLancamento > 0) c.onde(QStringLiteral("OS.CODTIPONOTA = :TIPONOTA"), {{QStringLiteral("TIPONOTA"), f.tipoLancamento}});
    RelatorioVenda::CondicaoPeriodo(c, QStringLiteral("OS.DTFECHAMENTO"), f.inicio, f.fim, true);
    if (f.cliente > 0) c.onde(QStringLiteral("OS.ID_CLIFOR = :CLIENTE"), {{QStringLiteral("CLIENTE"), f.cliente}});
    QSqlQuery q = RelatorioVenda::Abre(c);
    // Without f.impostos the rates stay 0, which makes impostoServicos return zero for each row.
    const double impostoMerc = f.impostos ? PegaParametro(QStringLiteral("ES_IMPOSTO_MERC")).Numero(0) : 0;
    const double impostoServ = f.impostos ? PegaParametro(QStringLiteral("ES_ISS_PADRAO")).Numero(0) : 0;
    std::vector<Linha> linhas;
    while (q.next()) {
        Linha l;
        l.fechamento = q.value(0).toDate();
        l.cliente = q.value(1).toString().trimmed();
        l.idMovimento = q.value(2).toInt();
        l.numero = q.value(3).toString().trimmed();
        l.valorNota = MoedaDe(q.value(4));
        l.liqMercadorias = MoedaDe(q.value(5));
        l.acrescimo = MoedaDe(q.value(6));
        // Read before column 7 because the net services need it: 300.00 with 80.00 of outside work
        // leaves 220.00.
        l.externo = MoedaDe(q.value(8));
        // The view's net services hold the outside services too; they are counted once, on their own.
        l.liqServico = MoedaDe(q.value(7)) - l.externo;
        // The test is on the services without the outside part, so a note with outside services
        // only is left out here.
        if (f.somenteServicos && l.liqServico <= Currency()) continue;
        l.consumo = MoedaDe(q.value(9));
        l.custoPecas = MoedaDe(q.value(10));
        l.custoServicos = MoedaDe(q.value(11));
        l.comissao = MoedaDe(q.value(12));
        // Negative when the parts cost more than they brought in; the loss then lowers the sobra.
        l.lucroPecas = l.liqMercadorias - l.custoPecas;
        // A profit of 50.00 on a cost of 200.00 gives 25. Without a profit or a cost the markup
        // stays empty, not zero.
        if (l.lucroPecas > Currency() && l.custoPecas > Currency()) l.markup = PercentualDe(l.lucroPecas, l.custoPecas, 8, Desempate::Par);
        // The two rates apply to separate amounts, and the outside services enter neither.
        l.imposto = impostoServicos(l.liqMercadorias, impostoMerc) + impostoServicos(l.liqServico, impostoServ);
        // Net services 220.00, parts profit 50.00 and outside services 80.00 make 350.00; less
        // service cost 60.00, consumables 10.00, commission 15.00 and taxes 11.00, 254.00 is left.
        // With somenteServicos the parts profit drops out and the same figures leave 204.00.
        l.sobra = l.liqServico + (f.somenteServicos ? Currency() : l.lucroPecas) + l.externo - l.custoServicos - l.consumo - l.comissao - l.imposto;
        // Stays 0 when nothing is left over, so a loss shows no negative percentage.
        if (l.sobra > Currency() && l.valorNota > Currency()) l.sobraPercentual = PercentualDe(l.sobra, l.valorNota, 8, Desempate::Par);
        linhas.push_back(l);
    }
    return linhas;
}

QString Titulo(const Filtro& f)
{
    QString t = QStringLiteral("Demonstrativo de Lucro em Serviços");
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    // Either end of the period may be missing; with neither, the title carries no dates.
    if (f.inicio.isValid() && f.fim.isValid()) t += QStringLiteral(" - de ") + f.inicio.toString(fmt) + QStringLiteral(" à ") + f.fim.toString(fmt);
    else if (f.inicio.isValid()) t += QStringLiteral(" - à partir de  ") + f.inicio.toString(fmt);
    else if (f.fim.isValid()) t += QStringLiteral(" - até ") + f.fim.toString(fmt);
    if (f.cliente > 0 && !f.nomeCliente.isEmpty()) t += QStringLiteral(" - ") + f.nomeCliente;
    return t;
}

Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca)
{
    using namespace Relatorio;
    // somenteServicos wins over commission and taxes, whose columns exist only in the wide layout.
    const bool largo = !f.somenteServicos && (f.comissao || f.impostos);
    // The rows added below must give their values in exactly this order; columns and sums refer to
    // the fields by these names.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("DTFECHAMENTO"), QStringLiteral("NUMERO"), QStringLiteral("NOME"), QStringLiteral("VALORNOTA2"), QStringLiteral("LIQMERC"),
        QStringLiteral("VALORACRESCIMO2"), QStringLiteral("LIQSERV"), QStringLiteral("VALOREXTERNO2"), QStringLiteral("VALORCONSUMO2"),
        QStringLiteral("CUSTOPECAS2"), QStringLiteral("CUSTOSERVICOS2"), QStringLiteral("LUCROPECAS"), QStringLiteral("MARKUP"),
        QStringLiteral("COMISSAO"), QStringLiteral("IMPOSTO"), QStringLiteral("SOBRA"), QStringLiteral("SOBRAPER")});
    const auto moeda = [](const Currency& c) { return QVariant::fromValue(c); };
    // The surcharge is left empty for a note without goods, so its amount does not enter the
    // "Acréscimos" total.
    for (const Linha& l : linhas)
        dados->acrescenta({l.fechamento, l.numero, l.cliente, moeda(l.valorNota), moeda(l.liqMercadorias),
                           l.liqMercadorias > Currency() ? moeda(l.acrescimo) : QVariant(), moeda(l.liqServico), moeda(l.externo),
                           moeda(l.consumo), moeda(l.custoPecas), moeda(l.custoServicos), moeda(l.lucroPecas),
                           l.markup ? QVariant(*l.markup) : QVariant(), moeda(l.comissao), moeda(l.imposto), moeda(l.sobra),
                           l.sobraPercentual});
    Definicao d = RelatorioVenda::NovoRelatorio(Titulo(f), logomarca, largo);
    d.dados = dados;
    // One printed column: campo is a field of the table above, soma asks for a total in the
    // summary, and mascara also decides the alignment.
    struct ColunaLucroOS {
        QString titulo, campo;
        double largura;
        QString mascara;
        bool soma;
    };
    const QString dinheiro = QStringLiteral("#,##0.00");
    const ColunaLucroOS numero{QStringLiteral("Nº OS"), QStringLiteral("NUMERO"), 14, {}, false};
    const ColunaLucroOS externo{QStringLiteral("Serv.Ext."), QStringLiteral("VALOREXTERNO2"), 18, dinheiro, true};
    const ColunaLucroOS fechamento{QStringLiteral("Dt.Fech."), QStringLiteral("DTFECHAMENTO"), 15, QStringLiteral("dd/mm/yy"), false};
    const ColunaLucroOS custoServ{QStringLiteral("Custo Serv"), QStringLiteral("CUSTOSERVICOS2"), 18, dinheiro, true};
    const ColunaLucroOS sobra{QStringLiteral("Vlr.Sobra"), QStringLiteral("SOBRA"), 18, dinheiro, true};
    const ColunaLucroOS consumo{QStringLiteral("M.Consumo"), QStringLiteral("VALORCONSUMO2"), 18, dinheiro, true};
    std::vector<ColunaLucroOS> colunas;
    if (f.somenteServicos)
        colunas = {numero, {QStringLiteral("Cliente"), QStringLiteral("NOME"), 50, {}, false},
                   {QStringLiteral("Vl.Liq.Serviço"), QStringLiteral("LIQSERV"), 20, dinheiro, true}, externo, fechamento, custoServ, sobra, consumo};
    else {
        colunas = {{QStringLiteral("Valor OS"), QStringLiteral("VALORNOTA2"), 18, dinheiro, true}, numero,
                   {QStringLiteral("Vl.Liq.Serv."), QStringLiteral("LIQSERV"), 18, dinheiro, true},
                   {QStringLiteral("Vl.Liq.Peças"), QStringLiteral("LIQMERC"), 18, dinheiro, true}, externo, fechamento,
                   {QStringLiteral("Custo Pçs"), QStringLiteral("CUSTOPECAS2"), 18, dinheiro, true},
                   {QStringLiteral("Lucro Pçs"), QStringLiteral("LUCROPECAS"), 18, dinheiro, true},
                   {QStringLiteral("Markup"), QStringLiteral("MARKUP"), 14, QStringLiteral("#0.00%"), false}, sobra, custoServ, consumo};
        if (largo)
            colunas.insert(colunas.end(), {{QStringLiteral("Comissão"), QStringLiteral("COMISSAO"), 18, dinheiro, true},
                                           {QStringLiteral("Impostos"), QStringLiteral("IMPOSTO"), 18, dinheiro, true},
                                           {QStringLiteral("Vl.Sobra%"), QStringLiteral("SOBRAPER"), 16, QStringLiteral("#,##0.00%"), false}});
    }
    const double pagina = largo ? 277 : 190;
    // Has to run before the loop that places the columns by largura. The main layout's widths add
    // up to 205 and its 11 gaps of 1 make 216, more than the 190 available; the wide one needs 271
    // of 277.
    RelatorioVenda::CabeNaPagina(colunas, pagina);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    // The main and wide layouts have a second line of totals that starts at 6.5 and is 5 high, so
    // 7 would not hold it.
    d.resumo.altura = f.somenteServicos ? 7 : 12;
    d.resumo.linha({0, 0.5}, {pagina, 0.5});
    d.resumo.texto({0, 1.5, 10, 5}, QStringLiteral("Qte:")).negrito().tamanho(7);
    // Ends at 20, the limit the loop below uses to decide whether a sum fits on the first line.
    d.resumo.contagem({10, 1.5, 10, 5}, Escopo::Relatorio).negrito().tamanho(7);
    // The surcharge has no column of its own, so its total is printed here, placed from the right
    // edge.
    if (!f.somenteServicos) {
        d.resumo.texto({pagina - 70, 6.5, 22, 5}, QStringLiteral("Acréscimos:")).negrito().tamanho(7);
        d.resumo.soma({pagina - 48, 6.5, 25, 5}, QStringLiteral("VALORACRESCIMO2"), Escopo::Relatorio, dinheiro).negrito().tamanho(7);
    }
    double x = 0;
    for (const ColunaLucroOS& c : colunas) {
        // Text without a mask and dates go left, figures right; heading, value and total share the
        // choice.
        const Alinhamento a = c.mascara.isEmpty() || c.mascara.startsWith(QLatin1String("dd")) ? Alinhamento::Esquerda : Alinhamento::Direita;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(7).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4.5}, c.campo, c.mascara).tamanho(7).alinha(a);
        // The count stands under the first columns; a sum there goes one line lower.
        if (c.soma && x >= 20) d.resumo.soma({x, 1.5, c.largura, 5}, c.campo, Escopo::Relatorio, c.mascara).negrito().tamanho(7).alinha(a);
        else if (c.soma) d.resumo.soma({x, 6.5, c.largura, 5}, c.campo, Escopo::Relatorio, c.mascara).negrito().tamanho(7).alinha(a);
        x += c.largura + 1;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {pagina, 5.5});
    return d;
}

} // namespace LucroServicos
