/*
 * Gathers eight totals of sales, stock and purchases and lays them out as one report. Calcula runs
 * three separate statements, for the sale notes, the stock and the purchase notes, and gets the
 * two profits by subtraction. MontaRelatorio only places the finished Totais and queries nothing.
 * The period bounds sales and purchases, while the stock is what the database holds when the
 * report runs.
 */
#include "sales/reports/ResumoCompraVenda.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/FonteDados.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace ResumoCompraVenda {

namespace {

// The sale notes closed in the period (quotes left out).
const QString vendasFechadas = QStringLiteral("NT.TIPO = 'ORCAMENTO' AND NT.TIPO_O = 'N'");

// A SUM without GROUP BY returns one row even when nothing matched, with NULL in it; the zero is
// for a statement that returns no row.
Currency Soma(const ConsultaSql& c)
{
    QSqlQuery q = RelatorioVenda::Abre(c);
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

} // namespace

Totais Calcula(const Filtro& f, const std::function<void(const QString&)>& progresso)
{
    // progresso may be empty, and calling an empty std::function throws, hence the test.
    const auto avisa = [&](const char* texto) {
        if (progresso) progresso(QString::fromUtf8(texto));
    };
    Totais t;

    // The goods sold, the notes' value and the cost of the goods sold of the same notes, in one
    // pass over the notes (the cost of each one's lines kept by the database): services and
    // loose services carry no stock cost; a stock-conference note ('CONF') counts in the sales but
    // not in the cost.
    avisa("Totalizando venda de mercadorias...");
    // The LEFT JOIN keeps a note without a cost row in the sales. COALESCE on NUMERO matters: NULL
    // <> 'CONF' is not true, so an unnumbered note would lose its cost. ENS_MOVIMENTO_CUSTO must
    // hold at most one row per note, or the sales sums would be multiplied.
    ConsultaSql venda(QStringLiteral("SELECT SUM(CAST(NT.VLRLIQMERCADORIAS AS NUMERIC(18,2))), SUM(CAST(NT.VALORNOTA AS NUMERIC(18,2))), "
                                     "SUM(CASE WHEN COALESCE(NT.NUMERO, '') <> 'CONF' THEN C.CUSTOESTOQUE END) "
                                     "FROM VW_MOVIMENTO_NOTA NT LEFT JOIN ENS_MOVIMENTO_CUSTO C ON C.ID_MOVIMENTO = NT.ID_MOVIMENTO "
                                     "WHERE (NT.STATUS IS NULL OR NT.STATUS <> 'E') AND ") + vendasFechadas);
    RelatorioVenda::CondicaoPeriodo(venda, QStringLiteral("NT.DTFECHAMENTO"), f.inicio, f.fim);
    avisa("Totalizando Custo Mercadoria Vendida...");
    if (QSqlQuery q = RelatorioVenda::Abre(venda); q.next()) {
        t.valorVenda = MoedaDe(q.value(0));
        t.vendas = MoedaDe(q.value(1));
        // Rounded before the subtraction so that the printed profit agrees with the printed cost:
        // sales of 1000.00 and a cost of 612.348 show 612.35 and 387.65.
        t.valorCusto = Arredonda(MoedaDe(q.value(2)), 2, Desempate::Par);
    }
    t.lucro = t.valorVenda - t.valorCusto;

    avisa("Totalizando estoque...");
    // No period applies here. Only positive balances count; a negative one would lower the stock
    // value.
    QSqlQuery estoque = RelatorioVenda::Abre(ConsultaSql(QStringLiteral(
        "SELECT SUM(CAST(SALDOGRADE AS NUMERIC(18,4)) * CAST(PRECOVENDA AS NUMERIC(18,4))), "
        "SUM(CAST(SALDOGRADE AS NUMERIC(18,4)) * CAST(PRECOCUSTO AS NUMERIC(18,4))) FROM VW_MERCADORIA_CODIGO_PADRAO "
        "WHERE SALDOGRADE > 0")));
    if (estoque.next()) {
        t.estoqueVenda = Arredonda(MoedaDe(estoque.value(0)), 2, Desempate::Par);
        t.estoqueCusto = Arredonda(MoedaDe(estoque.value(1)), 2, Desempate::Par);
    }
    t.lucroEstoque = t.estoqueVenda - t.estoqueCusto;

    avisa("Totalizando compras...");
    ConsultaSql compra(QStringLiteral("SELECT SUM(CAST(NT.VALORNOTA AS NUMERIC(18,2))) FROM VW_NOTAFISCAL NT "
                                      "WHERE NT.TIPO = 'ENTRADA' AND NT.TIPO_O = 'N'"));
    // Todas adds no condition, here and for tipo below. An open purchase note has no closing date,
    // so the period further down goes by issue or entry date.
    if (f.situacao == Situacao::Ativas) compra.onde(QStringLiteral("NT.DTFECHAMENTO IS NULL"));
    else if (f.situacao == Situacao::Encerradas) compra.onde(QStringLiteral("NOT NT.DTFECHAMENTO IS NULL"));
    // NaoContabil takes the notes with BXSALDO 'N', and notaTipo1 also lets in those with 'S' when
    // BXGRADE is 'S'. COALESCE makes a missing note type 0, as comparing NULL with the parameter
    // would drop the note.
    if (f.tipo == Tipo::Contabil) compra.onde(QStringLiteral("NT.BXSALDO = 'S'"));
    else if (f.tipo == Tipo::NaoContabil)
        compra.onde(f.notaTipo1 ? QStringLiteral("COALESCE(NT.CODTIPONOTA, 0) <> :FORAESTAB AND (NT.BXSALDO = 'N' OR "
                                                 "(NT.BXSALDO = 'S' AND NT.BXGRADE = 'S'))")
                                : QStringLiteral("COALESCE(NT.CODTIPONOTA, 0) <> :FORAESTAB AND NT.BXSALDO = 'N'"),
                    {{QStringLiteral("FORAESTAB"), PegaParametro(QStringLiteral("EC_NOTA_FORA_ESTAB")).Inteiro()}});
    compra.onde(QStringLiteral("COALESCE(NT.CODTIPONOTA, 0) <> :EMPRESTIMO"),
                {{QStringLiteral("EMPRESTIMO"), PegaParametro(QStringLiteral("ES_NOTA_EMPRESTIMO")).Inteiro()}});
    RelatorioVenda::CondicaoPeriodo(compra, f.porEmissao ? QStringLiteral("NT.DTEMISSAO") : QStringLiteral("NT.DTENTRADA"), f.inicio, f.fim);
    t.compras = Soma(compra);
    avisa("Totalizando vendas...");   // summed with the goods above
    return t;
}

QString Titulo(const Filtro& f)
{
    return QStringLiteral("Movimento das Mercadorias - ") + RelatorioVenda::TextoPeriodo(f.inicio, f.fim);
}

Relatorio::Definicao MontaRelatorio(const Totais& t, const Filtro& f, bool logomarca)
{
    using namespace Relatorio;
    struct Linha {
        const char* campo;
        const char* rotulo;
        Currency valor;
    };
    // This table drives both the data row and the layout, so a total added to a block gets its
    // field, label and box space together.
    const std::vector<std::vector<Linha>> blocos = {
        {{"VALVENDA", "Valor das Mercadorias Vendidas", t.valorVenda},
         {"VALCUSTO", "Valor do Custo das Mercadorias Vendidas", t.valorCusto},
         {"LUCRO", "Lucro Bruto das Mercadorias", t.lucro}},
        {{"VCOMPRA", "Valor das Notas de Compras", t.compras}, {"VVENDA", "Valor das Notas de Vendas", t.vendas}},
        {{"ESTOQUEV", "Valor do Estoque p/ preço de venda", t.estoqueVenda},
         {"ESTOQUEC", "Valor do Estoque p/ preço de custo", t.estoqueCusto},
         {"LUCROESTOQUE", "Valor do Estoque: venda - custo", t.lucroEstoque}}};
    QStringList campos;
    QVariantList valores;
    for (const auto& bloco : blocos)
        for (const Linha& l : bloco) {
            campos << QLatin1String(l.campo);
            valores << QVariant::fromValue(l.valor);
        }
    auto dados = std::make_shared<TabelaMemoria>(campos);
    dados->acrescenta(valores);
    Definicao d = RelatorioVenda::NovoRelatorio(Titulo(f), logomarca);
    d.dados = dados;
    const QString mascara = QStringLiteral("R$ #,###,##0.00");
    // Lines are 8 mm apart and a block is followed by 8 more. The first block has lines at 4, 12
    // and 20 in a box from 2 to 29, and the next starts at 36. y ends at 92, which becomes the
    // height of the band.
    double y = 4;
    for (const auto& bloco : blocos) {
        d.detalhe.caixa({20, y - 2, 150, bloco.size() * 8.0 + 3});
        for (const Linha& l : bloco) {
            d.detalhe.texto({25, y, 95, 6}, QString::fromUtf8(l.rotulo) + QLatin1Char(':')).tamanho(10);
            d.detalhe.campo({120, y, 45, 6}, QLatin1String(l.campo), mascara).tamanho(10).negrito().alinha(Alinhamento::Direita);
            y += 8;
        }
        y += 8;
    }
    d.detalhe.altura = y;
    return d;
}

} // namespace ResumoCompraVenda
