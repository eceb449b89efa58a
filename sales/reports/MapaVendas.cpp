/*
 * Builds the sales map: one query gives a row per sale note, and the rows feed a printed report or
 * a workbook. Linhas and Totais share the same joins and filters, so rows and chart totals of one
 * Filtro cover the same notes. The rows are plain lists whose cell positions are tied to the field
 * names, and MontaRelatorio finds its columns by those names. A caller runs Linhas first and
 * passes its result to MontaRelatorio or ExportaPlanilha, which do not query again. MontaRelatorio
 * should get the same Filtro, since the filter also decides which columns and labels appear.
 */
#include "sales/reports/MapaVendas.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/Exportacao.h"
#include "platform/report/FonteDados.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace MapaVendas {

namespace {

// Positions of the report row's fields (Campos()).
enum CampoMapa {
    // The order must stay in step with Campos(): position 11 is cmValorNota here and "VALORNOTA"
    // there. A new field goes in the same place in both lists and before cmQuantosCampos, whose
    // value, 31 now, is the length of a row.
    cmIdMovimento, cmTipo, cmNome, cmNomeFantasia, cmTipoNota, cmCondPagto, cmIdVendedor, cmCodTipoNota, cmNumero, cmDtEmissao,
    cmDtFechamento, cmValorNota, cmValorDesconto, cmValorAcrescimo, cmVendedor, cmComissao, cmValorComissao, cmComprador, cmCodCidade,
    cmValorNota2, cmValorAcessorio, cmDescontoAcessorio, cmAcessorio, cmProdutos, cmPercentual, cmValorMercadorias, cmTValorMercadorias,
    cmTValorAcrescimo, cmTValorDesconto, cmDtExclusao, cmPercDescMerc, cmQuantosCampos
};

// The notes, their movement, consignment record, seller and payment condition; `enviado` the
// goods sent out on consignment (read only in consignment shops).
QString origemMapa(const Filtro& f)
{
    // Both views must offer the same NT columns, because the select list, filters and ordering are
    // written once for either. The LEFT joins keep a note that has no seller, payment condition or
    // consignment record, with nulls in those columns. The aliases are used as fixed names by the
    // other functions here.
    return (f.canceladas ? QStringLiteral(" FROM VW_NOTAFISCAL_CANCELADA NT") : QStringLiteral(" FROM VW_NOTAFISCAL_VENDAS NT")) +
           QStringLiteral(" LEFT JOIN ENS_MOVIMENTO MOV ON MOV.ID_MOVIMENTO = NT.ID_MOVIMENTO"
                          " LEFT JOIN ENS_MOVIMENTO_CONSIGNACAO CON ON CON.ID_MOVIMENTO = NT.ID_MOVIMENTO"
                          " LEFT JOIN USR_FUNCIONARIO FUN ON FUN.ID_FUNCIONARIO = MOV.ID_USRVENDEDOR"
                          " LEFT JOIN GER_CONDICAOPAGAMENTO CPG ON CPG.CODCONDICAOPAGAMENTO = MOV.CODCONDICAOPAGAMENTO");
}

// Gives the column the period applies to. Emission is handled after the switch, so a value outside
// the enum also ends up on the emission date.
QString colunaDataMapa(TipoData t)
{
    switch (t) {
    case TipoData::Fechamento: return QStringLiteral("NT.DTFECHAMENTO");
    case TipoData::Cancelamento: return QStringLiteral("NT.DTEXCLUSAO");
    case TipoData::Emissao: break;
    }
    return QStringLiteral("NT.DTEMISSAO");
}

// The fixed condition and the filters, in the report's order.
void filtrosMapa(ConsultaSql& c, const Filtro& f)
{
    // Cancelled notes need only a positive movement id, while the usual map demands a closed note
    // of the stated types. The conditions below apply to both kinds.
    c.onde(f.canceladas ? QStringLiteral("NT.ID_MOVIMENTO > 0")
                        : QStringLiteral("NT.TIPO = 'ORCAMENTO' AND NOT NT.DTFECHAMENTO IS NULL AND NT.TIPO_O <> 'S' AND NT.TIPOPS = 'P'"));
    // The null test is needed because in SQL a comparison with null is not true, so notes with an
    // empty VENDA would otherwise drop out.
    c.onde(QStringLiteral("NT.VENDA IS NULL OR NT.VENDA = 'V' OR NT.VENDA = 'S'"));
    // Consignment notes are left out of the map except in consignment shops.
    if (!f.consignada)
        c.onde(QStringLiteral("MOV.CODTIPONOTA <> :CONSIGNADA"),
               {{QStringLiteral("CONSIGNADA"), PegaParametroInteiro(QStringLiteral("VE_NOTA_CONSIGNADA"))}});
    // The period follows the chosen date kind, which need not be the date printed in the report's
    // first column.
    RelatorioVenda::CondicaoPeriodo(c, colunaDataMapa(f.data), f.inicio, f.fim);
    // Local and Fora split the notes without overlap, and a note without a city counts as local.
    // With a default city of 10, Local keeps null and 10, and Fora keeps 25. Todas adds no
    // condition and does not read the parameter.
    if (f.cidade != Cidade::Todas) {
        const int cidade = PegaParametroInteiro(QStringLiteral("CF_CIDADE_PADRAO"));
        c.onde(f.cidade == Cidade::Local ? QStringLiteral("NT.CODCIDADE IS NULL OR NT.CODCIDADE = :CIDADE")
                                         : QStringLiteral("NOT NT.CODCIDADE IS NULL AND NT.CODCIDADE <> :CIDADE"),
               {{QStringLiteral("CIDADE"), cidade}});
    }
    // Zero or less means no filter here and in the three tests below. The values are bound by
    // name, not written into the SQL text.
    if (f.vendedor > 0) c.onde(QStringLiteral("MOV.ID_USRVENDEDOR = :VENDEDOR"), {{QStringLiteral("VENDEDOR"), f.vendedor}});
    if (f.cliente > 0) c.onde(QStringLiteral("NT.ID_CLIFOR = :CLIENTE"), {{QStringLiteral("CLIENTE"), f.cliente}});
    if (f.tipoNota > 0) c.onde(QStringLiteral("NT.CODTIPONOTA = :TIPONOTA"), {{QStringLiteral("TIPONOTA"), f.tipoNota}});
    // The comparison is strict: with a minimum of 10, a note at 10 is left out and one at 10.5
    // stays. Notes with a null percentage are left out as well.
    if (f.descontoMinimo > 0) c.onde(QStringLiteral("NT.PERC_DESC_MERC > :DESCONTO"), {{QStringLiteral("DESCONTO"), f.descontoMinimo}});
}

// The result is pasted into the SQL text, as a column name cannot be a bound value, so it must
// come from these fixed literals and not from typed text.
QString colunaOrdemMapa(Ordem o)
{
    switch (o) {
    case Ordem::Fechamento: return QStringLiteral("NT.DTFECHAMENTO");
    case Ordem::NomeCliente: return QStringLiteral("NT.NOME");
    case Ordem::Numero: return QStringLiteral("NT.NUMERO");
    case Ordem::Valor: return QStringLiteral("NT.VALORNOTA");
    case Ordem::Vendedor: return QStringLiteral("FUN.APELIDO");
    case Ordem::Cancelamento: return QStringLiteral("NT.DTEXCLUSAO");
    case Ordem::Emissao: break;
    }
    return QStringLiteral("NT.DTEMISSAO");
}

// Wraps the Currency itself in the cell, so amounts are not turned into doubles on the way to the
// report.
QVariant moedaMapa(const Currency& c) { return QVariant::fromValue(c); }

} // namespace

// The list is built on the first call and shared by reference afterwards. The names are both the
// spreadsheet headings and the keys MontaRelatorio uses for its columns, so renaming one means
// changing it there too.
const QStringList& Campos()
{
    static const QStringList campos{
        QStringLiteral("ID_MOVIMENTO"), QStringLiteral("TIPO"), QStringLiteral("NOME"), QStringLiteral("NOMEFANTASIA"),
        QStringLiteral("TIPONOTA"), QStringLiteral("CONDPAGTO"), QStringLiteral("ID_USRVENDEDOR"), QStringLiteral("CODTIPONOTA"),
        QStringLiteral("NUMERO"), QStringLiteral("DTEMISSAO"), QStringLiteral("DTFECHAMENTO"), QStringLiteral("VALORNOTA"),
        QStringLiteral("VALORDESCONTO"), QStringLiteral("VALORACRESCIMO"), QStringLiteral("VENDEDOR"), QStringLiteral("COMISSAO"),
        QStringLiteral("VALORCOMISSAO"), QStringLiteral("COMPRADOR"), QStringLiteral("CODCIDADE"), QStringLiteral("VALORNOTA2"),
        QStringLiteral("VALORACESSORIO"), QStringLiteral("DESCONTOACESSORIO"), QStringLiteral("ACESSORIO"), QStringLiteral("PRODUTOS"),
        QStringLiteral("PERCENTUAL"), QStringLiteral("VALORMERCADORIAS"), QStringLiteral("tvalormercadorias"),
        QStringLiteral("tvaloracrescimo"), QStringLiteral("tvalordesconto"), QStringLiteral("DTEXCLUSAO"), QStringLiteral("PERC_DESC_MERC")};
    return campos;
}

std::vector<QVariantList> Linhas(const Filtro& f)
{
    // The goods sent out on a consignment note: the item rows with a positive quantity.
    const QString enviado = f.consignada ? QStringLiteral("(SELECT SUM(CAST(I.QUANTIDADE AS NUMERIC(18,5)) * CAST(I.VALORMERCADORIA AS NUMERIC(18,5))) "
                                                          "FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = NT.ID_MOVIMENTO AND I.QUANTIDADE > 0)")
                                         : QStringLiteral("CAST(NULL AS NUMERIC(18,2))");
    ConsultaSql c(QStringLiteral("SELECT NT.ID_MOVIMENTO, NT.TIPO, NT.NOME, NT.NOMEFANTASIA, NT.TIPONOTA, CPG.NOME, MOV.ID_USRVENDEDOR, "
                                 "MOV.CODTIPONOTA, NT.NUMERO, NT.DTEMISSAO, NT.DTFECHAMENTO, NT.VALORNOTA, MOV.VALORDESCONTO, "
                                 "MOV.VALORACRESCIMO, FUN.APELIDO, FUN.COMISSAOPECA, NT.COMPRADOR, NT.CODCIDADE, CON.VALORACESSORIO, "
                                 "CON.DESCONTOACESSORIO, NT.VALORMERCADORIAS, NT.DTEXCLUSAO, NT.PERC_DESC_MERC, %1")
                      .arg(enviado) +
                  origemMapa(f) + QStringLiteral(" ORDER BY %1, NT.ID_MOVIMENTO").arg(colunaOrdemMapa(f.ordem)));
    // The text already ends in ORDER BY, so ConsultaSql has to place these conditions before it;
    // they cannot simply be appended.
    filtrosMapa(c, f);
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<QVariantList> linhas;
    // 10000 cents is 100.00, the base for a rate held as a percentage.
    const Currency cem = Currency::deCentavos(10000);
    while (q.next()) {
        // The row starts with all its cells as empty variants. Outside consignment shops
        // ACESSORIO, PRODUTOS and PERCENTUAL are not assigned and stay empty instead of showing
        // zero.
        QVariantList l(cmQuantosCampos);
        l[cmIdMovimento] = q.value(0).toInt();
        l[cmTipo] = q.value(1).toString().trimmed();
        l[cmNome] = q.value(2).toString().trimmed();
        l[cmNomeFantasia] = q.value(3).toString().trimmed();
        l[cmTipoNota] = q.value(4).toString().trimmed();
        l[cmCondPagto] = q.value(5).toString().trimmed();
        // Kept as the raw variant, as are the note type and the city code, so a null stays
        // distinct from 0.
        l[cmIdVendedor] = q.value(6);
        l[cmCodTipoNota] = q.value(7);
        l[cmNumero] = q.value(8).toString().trimmed();
        l[cmDtEmissao] = q.value(9).toDate();
        l[cmDtFechamento] = q.value(10).toDate();
        const Currency valorNota = MoedaDe(q.value(11)), desconto = MoedaDe(q.value(12)), acrescimo = MoedaDe(q.value(13));
        l[cmValorNota] = moedaMapa(valorNota);
        l[cmValorDesconto] = moedaMapa(desconto);
        l[cmValorAcrescimo] = moedaMapa(acrescimo);
        l[cmVendedor] = q.value(14).toString().trimmed();
        const Currency taxa = MoedaDe(q.value(15));
        l[cmComissao] = taxa.toDouble();
        // The commission is the note value times the rate over 100, to two places with ties going
        // to the even digit: 250.00 at 3 gives 7.50, and 12.50 at 1 gives 0.125, stored as 0.12.
        // It is worked out from the Currency rate, not from the double in the cell above.
        l[cmValorComissao] = moedaMapa(Proporcional(valorNota, taxa, cem, 2, Desempate::Par));
        l[cmComprador] = q.value(16).toString().trimmed();
        l[cmCodCidade] = q.value(17);
        // A second copy of the note value under its own name; the report's grand total sums this
        // field while the detail line prints VALORNOTA.
        l[cmValorNota2] = moedaMapa(valorNota);
        const Currency vAcessorio = MoedaDe(q.value(18)), dAcessorio = MoedaDe(q.value(19)), mercadorias = MoedaDe(q.value(20));
        l[cmValorAcessorio] = moedaMapa(vAcessorio);
        l[cmDescontoAcessorio] = moedaMapa(dAcessorio);
        l[cmValorMercadorias] = moedaMapa(mercadorias);
        // This copy and the next two repeat amounts already in the row under the lower-case names
        // that the discount layout prints and sums.
        l[cmTValorMercadorias] = moedaMapa(mercadorias);
        l[cmTValorAcrescimo] = moedaMapa(acrescimo);
        l[cmTValorDesconto] = moedaMapa(desconto);
        l[cmDtExclusao] = q.value(21).toDate();
        l[cmPercDescMerc] = q.value(22).toDouble();
        if (f.consignada) {
            // With a note of 500.00, accessories of 80.00 and an accessory discount of 5.00,
            // accessories count 75.00 and the other products the remaining 425.00.
            const Currency acessorio = vAcessorio - dAcessorio, produtos = valorNota - acessorio, enviadoNota = MoedaDe(q.value(23));
            l[cmAcessorio] = moedaMapa(acessorio);
            l[cmProdutos] = moedaMapa(produtos);
            // The percentage is computed only when both amounts are positive. A note made up
            // wholly of accessories leaves products at zero and gets 0.0.
            l[cmPercentual] = produtos > Currency() && valorNota > Currency()
                                  ? PercentualDe(valorNota + desconto, enviadoNota, 8, Desempate::Par)
                                  : 0.0;
        }
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// Groups by the printed name, not by an id, so two sellers with the same nickname share one total.
// Notes without a seller or condition form one group with an empty label. The label expression is
// the same in SELECT, GROUP BY and ORDER BY, and the filter's own order is not used.
std::vector<Total> Totais(const Filtro& f, bool porCondicao)
{
    const QString rotulo = porCondicao ? QStringLiteral("CPG.NOME") : QStringLiteral("FUN.APELIDO");
    ConsultaSql c(QStringLiteral("SELECT %1, SUM(CAST(NT.VALORNOTA AS NUMERIC(18,2)))").arg(rotulo) + origemMapa(f) +
                  QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(rotulo));
    filtrosMapa(c, f);
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<Total> totais;
    while (q.next()) totais.push_back({q.value(0).toString().trimmed(), MoedaDe(q.value(1))});
    return totais;
}

QString TituloGrafico(bool porCondicao)
{
    return porCondicao ? QStringLiteral("Mapa de Vendas - Agrupando por Condicao PGTO") : QStringLiteral("Mapa de Vendas - Agrupando por Vendedor");
}

QString NomeTipoData(TipoData t)
{
    switch (t) {
    case TipoData::Fechamento: return QStringLiteral("Dt.Fechamento");
    case TipoData::Cancelamento: return QStringLiteral("Dt.Cancelamento");
    case TipoData::Emissao: break;
    }
    return QStringLiteral("Dt.Emissão");
}

QString NomeOrdem(Ordem o)
{
    switch (o) {
    case Ordem::Fechamento: return QStringLiteral("Ordem de Fechamento");
    case Ordem::NomeCliente: return QStringLiteral("Ordem de Nome do Cliente");
    case Ordem::Numero: return QStringLiteral("Ordem de Nº da Nota");
    case Ordem::Valor: return QStringLiteral("Ordem de Valor da Nota");
    case Ordem::Vendedor: return QStringLiteral("Ordem de Vendedor");
    case Ordem::Cancelamento: return QStringLiteral("Ordem de Dt.Cancelamento");
    case Ordem::Emissao: break;
    }
    return QStringLiteral("Ordem de Emissão");
}

QString Titulo(const Filtro& f, const QString& legenda)
{
    return legenda + QStringLiteral(" - ") + NomeTipoData(f.data) + QLatin1Char(':') + RelatorioVenda::TextoPeriodo(f.inicio, f.fim) +
           QStringLiteral(" - ") + NomeOrdem(f.ordem);
}

std::pair<QDate, QDate> Mes(int ano, int mes)
{
    const QDate primeiro(ano, mes, 1);
    // Stepping to the next month and back one day finds the last day without a table of month
    // lengths: February 2024 goes to 1 March and back to the 29th. A month outside 1 to 12 makes
    // both dates invalid.
    return {primeiro, primeiro.addMonths(1).addDays(-1)};
}

// Chooses a column list for the layout, then lays out heading, detail and totals in one pass so
// that they share the same positions. All fields go into the data table, whichever columns are
// printed.
Relatorio::Definicao MontaRelatorio(const std::vector<QVariantList>& linhas, const Filtro& f, Modelo modelo, const QString& titulo,
                                    bool logomarca)
{
    using namespace Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(Campos());
    for (const QVariantList& l : linhas) dados->acrescenta(l);
    Definicao d = RelatorioVenda::NovoRelatorio(titulo, logomarca);
    d.dados = dados;
    // One printed column. The mask also decides the alignment, and `soma` asks for a total of the
    // field under the column.
    struct ColunaMapa {
        QString titulo, campo;
        double largura;
        QString mascara;
        bool soma;
    };
    const QString dinheiro = QStringLiteral("#,##0.00");
    // Only the closing date replaces the emission date here. With the cancellation date chosen,
    // this column still shows emission, and the buyer layout has its own cancellation column for
    // cancelled notes.
    const QString data = f.data == TipoData::Fechamento ? QStringLiteral("DTFECHAMENTO") : QStringLiteral("DTEMISSAO");
    const ColunaMapa colData{QStringLiteral("Data"), data, 16, QStringLiteral("dd/mm/yyyy"), false};
    const ColunaMapa colNumero{QStringLiteral("Número"), QStringLiteral("NUMERO"), 14, {}, false};
    const ColunaMapa colCliente{QStringLiteral("Cliente"), QStringLiteral("NOME"), 48, {}, false};
    const ColunaMapa colCondicao{QStringLiteral("Cond.Pagto"), QStringLiteral("CONDPAGTO"), 24, {}, false};
    std::vector<ColunaMapa> colunas;
    switch (modelo) {
    case Modelo::Comprador:
        colunas = {colData, colNumero, colCliente, {QStringLiteral("Valor"), QStringLiteral("VALORNOTA"), 20, dinheiro, false},
                   f.canceladas ? ColunaMapa{QStringLiteral("Dt.Cancel."), QStringLiteral("DTEXCLUSAO"), 18, QStringLiteral("dd/mm/yyyy"), false}
                                : ColunaMapa{QStringLiteral("Comprador"), QStringLiteral("COMPRADOR"), 24, {}, false},
                   {QStringLiteral("Tipo"), QStringLiteral("TIPONOTA"), 20, {}, false}, colCondicao,
                   {QStringLiteral("Vendedor"), QStringLiteral("VENDEDOR"), 20, {}, false}};
        break;
    case Modelo::Desconto:
        // When a minimum discount is set, the percentage takes the place of the surcharge column.
        // It has no total, since percentages of different notes do not add up.
        colunas = {colData, colNumero, colCliente, {QStringLiteral("Vlr.Desconto"), QStringLiteral("tvalordesconto"), 20, dinheiro, true},
                   f.descontoMinimo > 0 ? ColunaMapa{QStringLiteral("Perc.Desc."), QStringLiteral("PERC_DESC_MERC"), 18, QStringLiteral("#0.00"), false}
                                        : ColunaMapa{QStringLiteral("Acréscimos"), QStringLiteral("tvaloracrescimo"), 20, dinheiro, true},
                   {QStringLiteral("Subtotal"), QStringLiteral("tvalormercadorias"), 20, dinheiro, true},
                   {QStringLiteral("Vlr.Total"), QStringLiteral("VALORNOTA"), 20, dinheiro, false}, colCondicao};
        break;
    case Modelo::Consignacao:
        colunas = {colData, colNumero, colCliente, {QStringLiteral("Acessórios"), QStringLiteral("ACESSORIO"), 20, dinheiro, true},
                   {QStringLiteral("Tipo"), QStringLiteral("TIPONOTA"), 20, {}, false},
                   {QStringLiteral("Outros Prod."), QStringLiteral("PRODUTOS"), 20, dinheiro, true},
                   {QStringLiteral("Valor Total"), QStringLiteral("VALORNOTA"), 20, dinheiro, false},
                   {QStringLiteral("Percentual"), QStringLiteral("PERCENTUAL"), 16, QStringLiteral("#0.00%"), false}};
        break;
    }
    // Must run before the loop, which turns the widths into positions. The buyer layout's widths
    // add up to 186 and its seven gaps bring it to 193, beyond the 190 of the ruled lines.
    RelatorioVenda::CabeNaPagina(colunas);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    d.resumo.altura = 7;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    d.resumo.texto({0, 1.5, 50, 5}, f.canceladas ? QStringLiteral("Total das Vendas Canceladas:") : QStringLiteral("Total das Vendas:"))
        .negrito()
        .tamanho(8);
    double x = 0;
    for (const ColunaMapa& c : colunas) {
        // Text and date columns go left, and number masks go right so that the digits line up. A
        // date mask is known by its leading "dd".
        const Alinhamento a = c.mascara.isEmpty() || c.mascara.startsWith(QLatin1String("dd")) ? Alinhamento::Esquerda : Alinhamento::Direita;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4.5}, c.campo, c.mascara).tamanho(7).alinha(a);
        if (c.soma) d.resumo.soma({x, 1.5, c.largura, 5}, c.campo, Escopo::Relatorio, c.mascara).negrito().tamanho(7).alinha(a);
        // VALORNOTA is marked without a sum in the lists because its total is added here from the
        // duplicate field. Setting `soma` as well would print two totals in the same place.
        if (c.campo == QLatin1String("VALORNOTA"))
            d.resumo.soma({x, 1.5, c.largura, 5}, QStringLiteral("VALORNOTA2"), Escopo::Relatorio, dinheiro).negrito().tamanho(7).alinha(a);
        // One unit of gap separates the columns: with unchanged widths, the date starts at 0, the
        // number at 17 and the customer at 32.
        x += c.largura + 1;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
    return d;
}

void ExportaPlanilha(const QString& caminho, const std::vector<QVariantList>& linhas)
{
    // Writes every field of Campos(), not just the columns of the layout on screen.
    Relatorio::exportaXlsx(caminho, Campos(), linhas, QStringLiteral("Mapa de Vendas"));
}

} // namespace MapaVendas
