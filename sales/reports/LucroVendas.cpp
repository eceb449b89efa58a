/*
 * Computes the profit on closed notes and builds its printed report, in one of two shapes chosen
 * by porEspecie. By default there is one row per note, with markup and profit percentage; by
 * species there is one row per note and payment species, with cost and surcharge divided by the
 * share paid. Linhas runs the query and the arithmetic, and MontaRelatorio draws the matching
 * columns over the rows, so both have to receive the same Filtro. AchaRomaneio turns a romaneio
 * number into a movement ID, the kind of value Linhas filters on.
 */
#include "sales/reports/LucroVendas.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Formato.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace LucroVendas {

namespace {

// The recorded cost of the note's goods (consumption material left out).
const QString custo = QStringLiteral(
    "COALESCE((SELECT SUM(CAST(I.VALORCUSTO AS NUMERIC(18,4)) * CAST(I.QUANTIDADE AS NUMERIC(18,4))) FROM ENS_ITENSMOVIMENTO I "
    "WHERE I.ID_MOVIMENTO = NT.ID_MOVIMENTO AND COALESCE(I.TIPO, '') NOT IN ('S', 'V')), 0)");

} // namespace

// Looks the number up as text padded to six digits, 123 as 000123, and returns 0 when there is
// none. A caller has to check for that, as Linhas takes an idRomaneio of 0 as no filter.
int AchaRomaneio(int numero)
{
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT FIRST 1 ID_MOVIMENTO FROM VW_NOTAFISCAL WHERE NUMERO = ? AND TIPO = 'ORCAMENTO' AND TIPO_O = 'S'"),
                             {QString::number(numero).rightJustified(6, QLatin1Char('0'))});
    return q.next() ? q.value(0).toInt() : 0;
}

std::vector<Linha> Linhas(const Filtro& f)
{
    // The chosen date serves the period and is also the sort column when f.ordem is neither 1 nor
    // 2.
    const QString data = f.porEmissao ? QStringLiteral("NT.DTEMISSAO") : QStringLiteral("NT.DTFECHAMENTO");
    const QString ordem = f.ordem == 1 ? QStringLiteral("NT.NUMERO") : f.ordem == 2 ? QStringLiteral("NT.VALORNOTA") : data;
    // Both queries give columns 0 to 5 the same meaning; only the one by species has 6 to 8. There
    // the test on C.STATUS stands in the join, not in the WHERE, so a note without a matching
    // account still gives one row, with no species. E.NOME leads the sort because the report
    // groups on the species.
    ConsultaSql c(f.porEspecie
                      ? QStringLiteral("SELECT NT.DTFECHAMENTO, NT.DTEMISSAO, NT.NUMERO, NT.NOME, NT.VALORNOTA, %1, NT.VALORACRESCIMO, E.NOME, "
                                       "SUM(C.VALOR) FROM VW_NOTAFISCAL NT LEFT JOIN CNT_CONTA C ON C.ID_MOVIMENTO = NT.ID_MOVIMENTO "
                                       "AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                       "LEFT JOIN GER_FORMAPAGAMENTO FP ON FP.CODFORMAPAGAMENTO = C.CODFORMAPAGAMENTO "
                                       "LEFT JOIN GER_ESPECIE E ON E.CODESPECIE = FP.CODESPECIE WHERE NOT NT.DTFECHAMENTO IS NULL "
                                       "GROUP BY NT.ID_MOVIMENTO, NT.DTFECHAMENTO, NT.DTEMISSAO, NT.NUMERO, NT.NOME, NT.VALORNOTA, "
                                       "NT.VALORACRESCIMO, E.CODESPECIE, E.NOME ORDER BY E.NOME, %2, NT.ID_MOVIMENTO")
                            .arg(custo, ordem)
                      : QStringLiteral("SELECT NT.DTFECHAMENTO, NT.DTEMISSAO, NT.NUMERO, NT.NOME, NT.VALORNOTA, %1 FROM VW_NOTAFISCAL NT "
                                       "WHERE NT.TIPO = 'ORCAMENTO' AND NT.TIPO_O = 'N' AND NOT NT.DTFECHAMENTO IS NULL "
                                       "AND NT.TIPOPS = 'P' AND (NT.VENDA IS NULL OR NT.VENDA = 'V' OR NT.VENDA = 'S') "
                                       "ORDER BY %2, NT.ID_MOVIMENTO")
                            .arg(custo, ordem));
    RelatorioVenda::CondicaoPeriodo(c, data, f.inicio, f.fim, true);
    if (f.idRomaneio > 0) c.onde(QStringLiteral("NT.ID_MOVIMENTOAPROVACAO = :ROMANEIO"), {{QStringLiteral("ROMANEIO"), f.idRomaneio}});
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<Linha> linhas;
    while (q.next()) {
        Linha l;
        l.fechamento = q.value(0).toDate();
        l.emissao = q.value(1).toDate();
        l.numero = q.value(2).toString().trimmed();
        l.cliente = q.value(3).toString().trimmed();
        l.valorNota = MoedaDe(q.value(4));
        l.custo = MoedaDe(q.value(5));
        if (!f.porEspecie) {
            l.lucro = l.valorNota - l.custo;
            // Measured on the cost: 50.00 over 200.00 is 25. A loss or a note without cost has no
            // markup.
            if (l.lucro > Currency() && l.custo > Currency()) l.markup = PercentualDe(l.lucro, l.custo, 8, Desempate::Par);
            // Measured on the note value: 50.00 over 250.00 is 20. A loss counts here, so a note
            // of 100.00 that cost 120.00 gets -20.
            if (!l.lucro.isZero() && !l.valorNota.isZero()) l.percentual = PercentualDe(l.lucro, l.valorNota, 8, Desempate::Par);
        } else {
            // The part of the note paid in this species carries its share of the cost and the surcharge.
            const Currency acrescimo = MoedaDe(q.value(6));
            l.especie = q.value(7).toString().trimmed();
            l.parcela = MoedaDe(q.value(8));
            // A share needs a positive payment and a positive note value, which also keeps zero
            // out of the division. Otherwise the row keeps the whole cost and surcharge.
            const bool parte = l.parcela > Currency() && l.valorNota > Currency();
            // 100.00 paid on a note of 250.00 turns a cost of 200.00 into 80.00. Rounding at four
            // decimals leaves less difference than cents would when the shares of a note are added
            // up.
            if (parte && l.custo > Currency()) l.custo = Proporcional(l.custo, l.parcela, l.valorNota, 4, Desempate::Par);
            l.despesa = parte && acrescimo > Currency() ? Proporcional(acrescimo, l.parcela, l.valorNota, 4, Desempate::Par) : acrescimo;
            // Taken from the amount paid, not the note value: 100.00 less a surcharge share of
            // 4.00 and a cost share of 80.00 leaves 16.00.
            l.lucro = l.parcela - l.despesa - l.custo;
        }
        linhas.push_back(l);
    }
    return linhas;
}

QString Titulo(const Filtro& f)
{
    QString t = QStringLiteral("Demonstrativo de Lucro");
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    if (f.inicio.isValid() && f.fim.isValid()) t += QStringLiteral(" - de ") + f.inicio.toString(fmt) + QStringLiteral(" à ") + f.fim.toString(fmt);
    else if (f.inicio.isValid()) t += QStringLiteral(" - à partir de  ") + f.inicio.toString(fmt);
    else if (f.fim.isValid()) t += QStringLiteral(" - até ") + f.fim.toString(fmt);
    // The title goes by f.romaneio and the filter in Linhas by f.idRomaneio, so the two have to be
    // set together.
    if (f.romaneio > 0) t += QStringLiteral(" - Romaneio: ") + QString::number(f.romaneio).rightJustified(6, QLatin1Char('0'));
    return t;
}

Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca)
{
    using namespace Relatorio;
    // Two names differ from what they hold: SOBRA carries the profit percentage and
    // VALORACRESCIMO2 the row's despesa. The rows below follow this order.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("DATA"), QStringLiteral("NUMERO"), QStringLiteral("NOME"), QStringLiteral("VALORNOTA"), QStringLiteral("CUSTOPECAS"),
        QStringLiteral("LUCROPECAS"), QStringLiteral("MARKUP"), QStringLiteral("SOBRA"), QStringLiteral("ESPECIE"),
        QStringLiteral("VALORPARCELA2"), QStringLiteral("VALORACRESCIMO2")});
    // By species the closing date is shown even if the period goes by the issue date. A missing
    // markup or percentage becomes an empty cell, not a zero.
    for (const Linha& l : linhas)
        dados->acrescenta({f.porEspecie || !f.porEmissao ? l.fechamento : l.emissao, l.numero, l.cliente, QVariant::fromValue(l.valorNota),
                           QVariant::fromValue(l.custo), QVariant::fromValue(l.lucro), l.markup ? QVariant(*l.markup) : QVariant(),
                           l.percentual ? QVariant(*l.percentual) : QVariant(), l.especie, QVariant::fromValue(l.parcela),
                           QVariant::fromValue(l.despesa)});
    Definicao d = RelatorioVenda::NovoRelatorio(Titulo(f), logomarca);
    d.dados = dados;
    struct Coluna {
        QString titulo, campo;
        double largura;
        QString mascara;
        bool soma;
    };
    const QString dinheiro = QStringLiteral("#,##0.00");
    std::vector<Coluna> colunas;
    // By species "Valor Nota" has no total, since a note paid in two species repeats its full
    // value on two rows.
    if (!f.porEspecie)
        colunas = {{QStringLiteral("Valor Nota"), QStringLiteral("VALORNOTA"), 22, dinheiro, true},
                   {QStringLiteral("Nº Nota"), QStringLiteral("NUMERO"), 16, {}, false},
                   {f.porEmissao ? QStringLiteral("Dt.Emissao") : QStringLiteral("Dt.Fech."), QStringLiteral("DATA"), 16, QStringLiteral("dd/mm/yy"), false},
                   {QStringLiteral("Custo Pçs"), QStringLiteral("CUSTOPECAS"), 22, dinheiro, true},
                   {QStringLiteral("Lucro Pçs"), QStringLiteral("LUCROPECAS"), 22, dinheiro, true},
                   {QStringLiteral("Markup(%)"), QStringLiteral("MARKUP"), 18, QStringLiteral("#0.00%"), false},
                   {QStringLiteral("Lucro(%)"), QStringLiteral("SOBRA"), 18, QStringLiteral("#,##0.00%"), false},
                   {QStringLiteral("Nome do Cliente"), QStringLiteral("NOME"), 50, {}, false}};
    else
        colunas = {{QStringLiteral("Valor Nota"), QStringLiteral("VALORNOTA"), 20, dinheiro, false},
                   {QStringLiteral("Nº Nota"), QStringLiteral("NUMERO"), 15, {}, false},
                   {QStringLiteral("Dt.Fech."), QStringLiteral("DATA"), 15, QStringLiteral("dd/mm/yy"), false},
                   {QStringLiteral("Custo Pçs"), QStringLiteral("CUSTOPECAS"), 20, dinheiro, true},
                   {QStringLiteral("Despesa"), QStringLiteral("VALORACRESCIMO2"), 18, dinheiro, true},
                   {QStringLiteral("Nome do Cliente"), QStringLiteral("NOME"), 50, {}, false},
                   {QStringLiteral("Vlr.por Forma"), QStringLiteral("VALORPARCELA2"), 22, dinheiro, true},
                   {QStringLiteral("Lucro Pçs"), QStringLiteral("LUCROPECAS"), 22, dinheiro, true}};
    // Runs before the columns are placed by largura. The default layout's widths of 184 and 7 gaps
    // of 1 come to 191, while the lines below are drawn to 190.
    RelatorioVenda::CabeNaPagina(colunas);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    // Prepared in both layouts but added to the report only by species.
    Grupo g;
    g.campoQuebra = QStringLiteral("ESPECIE");
    g.cabecalho.altura = 5;
    g.cabecalho.campo({0, 0, 100, 5}, QStringLiteral("ESPECIE")).negrito().tamanho(8);
    g.rodape.altura = 6;
    g.rodape.campo({0, 0.5, 40, 5}, QStringLiteral("ESPECIE")).negrito().tamanho(8);
    g.rodape.texto({40, 0.5, 20, 5}, QStringLiteral("TOTAL")).negrito().tamanho(8);
    d.resumo.altura = 7;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    d.resumo.texto({0, 1.5, 30, 5}, f.porEspecie ? QStringLiteral("TOTAL GERAL") : QStringLiteral("Qte:")).negrito().tamanho(8);
    // By species the rows are payments, not notes, so the count is printed only in the default
    // layout.
    if (!f.porEspecie) d.resumo.contagem({12, 1.5, 10, 5}, Escopo::Relatorio).tamanho(8);
    double x = 0;
    for (const Coluna& c : colunas) {
        const Alinhamento a = c.mascara.isEmpty() || c.mascara.startsWith(QLatin1String("dd")) ? Alinhamento::Esquerda : Alinhamento::Direita;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4.5}, c.campo, c.mascara).tamanho(7).alinha(a);
        // By species each total is printed twice, at the foot of the group and in the summary.
        if (c.soma) {
            if (f.porEspecie) g.rodape.soma({x, 0.5, c.largura, 5}, c.campo, Escopo::Grupo, c.mascara).tamanho(7).alinha(a);
            d.resumo.soma({x, 1.5, c.largura, 5}, c.campo, Escopo::Relatorio, c.mascara).negrito().tamanho(7).alinha(a);
        }
        // The overall percentage comes from the totals, not from the rows' percentages: profits of
        // 50.00 on 100.00 and 30.00 on 300.00 give 80.00 on 400.00, which is 20%, where averaging
        // 50% and 10% would give 30%.
        if (!f.porEspecie && c.campo == QLatin1String("SOBRA"))
            d.resumo.expressao({x, 1.5, c.largura, 5}, [](const Contexto& ctx) {
                const Currency valor = ctx.soma(QStringLiteral("VALORNOTA"), Escopo::Relatorio);
                // A total of zero leaves the cell empty, as there is nothing to divide by.
                return valor.isZero() ? QString()
                                      : Formato::numero(PercentualDe(ctx.soma(QStringLiteral("LUCROPECAS"), Escopo::Relatorio), valor, 8,
                                                                     Desempate::Par),
                                                        QStringLiteral("#,##0.00%"));
            }).negrito().tamanho(7).alinha(a);
        x += c.largura + 1;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
    // push_back copies g, so this has to follow the loop that adds the sums to its footer.
    if (f.porEspecie) d.grupos.push_back(g);
    return d;
}

} // namespace LucroVendas
