/*
 * Reads the sale notes of a period into two in-memory tables, one row per note and one row per
 * channel name, and lays them out as a printed report. Carrega runs both queries with the same
 * conditions and values, so the channel totals cover exactly the listed notes. Definicao touches
 * no database: it ties the note table to the detail band and writes the totals into the closing
 * band as fixed text. Carrega therefore has to run first, and its result is passed on whole.
 */
#include "registers/clientes/RelacaoIndicacao.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Currency.h"

#include <QSqlQuery>

namespace RelacaoIndicacao {

// Both tables are created even when no note matches; they are then simply empty, and the layout
// prints no rows for them.
Dados Carrega(const Filtro& f)
{
    // Values are bound by position, so a condition added to this text must append its value to v
    // at the same point. BETWEEN takes in both end dates.
    QString onde = QStringLiteral("WHERE M.DTEMISSAO BETWEEN ? AND ? AND M.STATUS IS NULL AND M.CODTIPONOTA = ?");
    QVariantList v{f.inicio, f.fim, PegaParametroInteiro(QStringLiteral("VE_TIPONOTA_RAPIDA"))};
    if (f.divulgacao > 0) {
        onde += QStringLiteral(" AND M.CODDIVULGACAO = ?");
        v << f.divulgacao;
    }
    if (f.indicou > 0) {
        onde += QStringLiteral(" AND M.ID_CLIFOR_INDICOU = ?");
        v << f.indicou;
    }
    // A note without a channel has no channel name and is not listed.
    const QString de = QStringLiteral("FROM ENS_MOVIMENTO M JOIN GER_DIVULGACAO D ON D.CODDIVULGACAO = M.CODDIVULGACAO ");
    Dados d;
    d.linhas = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("NUMERO"), QStringLiteral("DTEMISSAO"), QStringLiteral("CLIENTE"),
                                                                      QStringLiteral("INDICOU"), QStringLiteral("DIVULGACAO"),
                                                                      QStringLiteral("VALORNOTA")});
    // The left joins keep a note whose customer or referrer is not filled in; a plain join would
    // drop it here while the totals still counted it. They carry no placeholder, so v fits this
    // statement and the next one alike. ID_MOVIMENTO settles the order of notes with equal date
    // and number.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, M.DTEMISSAO, C.NOME, I.NOME, D.NOME, M.VALORNOTA ") + de +
                                     QStringLiteral("LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                                    "LEFT JOIN CLF_CLIFOR I ON I.ID_CLIFOR = M.ID_CLIFOR_INDICOU ") +
                                     onde + QStringLiteral(" ORDER BY M.DTEMISSAO, M.NUMERO, M.ID_MOVIMENTO"),
                                 v);
    while (q.next())
        d.linhas->acrescenta({q.value(0).toString().trimmed(), q.value(1).toDate(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                              q.value(4).toString().trimmed(), QVariant::fromValue(Currency::deTextoOuZero(q.value(5).toString()))});
    d.totais = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("NOME"), QStringLiteral("TOTAL"), QStringLiteral("COUNT")});
    // Grouping goes by name, not code, so two channels with the same name share one line.
    q = dmSYS->Executa(QStringLiteral("SELECT D.NOME, SUM(M.VALORNOTA), COUNT(*) ") + de + onde + QStringLiteral(" GROUP BY D.NOME ORDER BY D.NOME"), v);
    while (q.next())
        d.totais->acrescenta({q.value(0).toString().trimmed(), QVariant::fromValue(Currency::deTextoOuZero(q.value(1).toString())), q.value(2).toInt()});
    return d;
}

// Both pointers in d must be set. The filter only supplies the period line, since the rows were
// already selected.
Relatorio::Definicao Definicao(const Dados& d, const Filtro& f, const QImage& grafico)
{
    using namespace Relatorio;
    Relatorio::Definicao def;
    def.titulo = QStringLiteral("Relatório de indicação de clientes");
    const double w = 190;
    def.dados = d.linhas;
    Banda& c = def.cabecalhoPagina;
    c.altura = 18;
    c.texto({0, 0, w, 7}, def.titulo).negrito().tamanho(13);
    c.texto({0, 7, w, 5}, QStringLiteral("Período: %1 à %2").arg(f.inicio.toString(QStringLiteral("dd/MM/yyyy")), f.fim.toString(QStringLiteral("dd/MM/yyyy"))))
        .tamanho(9);
    c.sistema({130, 7, 60, 5}, QStringLiteral("Emitido em {data}")).tamanho(8).alinha(Alinhamento::Direita);
    c.linha({0, 17}, {w, 17});
    struct Col {
        const char* titulo;
        const char* campo;
        double x, largura;
        const char* mascara;
        bool direita;
    };
    // Each column starts one unit after the previous one ends: 0 + 18 gives 19, 19 + 20 gives 40,
    // and the last one ends at 169 + 21 = 190, the full width. Widening one means moving all those
    // to its right.
    const Col cols[] = {{"Número", "NUMERO", 0, 18, "", false},      {"Emissão", "DTEMISSAO", 19, 20, "dd/mm/yyyy", false},
                        {"Cliente", "CLIENTE", 40, 55, "", false},   {"Indicado por", "INDICOU", 96, 45, "", false},
                        {"Divulgação", "DIVULGACAO", 142, 26, "", false}, {"Vl.Nota", "VALORNOTA", 169, 21, "#,##0.00", true}};
    def.cabecalhoColunas.altura = 5;
    def.detalhe.altura = 4.5;
    for (const Col& col : cols) {
        auto& t = def.cabecalhoColunas.texto({col.x, 0, col.largura, 4.5}, QString::fromUtf8(col.titulo)).negrito().tamanho(8);
        auto& e = def.detalhe.campo({col.x, 0, col.largura, 4.2}, QLatin1String(col.campo), QString::fromUtf8(col.mascara)).tamanho(8);
        if (col.direita) {
            t.alinha(Alinhamento::Direita);
            e.alinha(Alinhamento::Direita);
        }
    }
    // The chart, then one line per channel.
    Banda& r = def.resumo;
    r.linha({0, 1}, {w, 1});
    r.texto({0, 2, 60, 5}, QStringLiteral("Total de notas:")).negrito().tamanho(9);
    r.contagem({60, 2, 20, 5}, Escopo::Relatorio).negrito().tamanho(9);
    r.soma({150, 2, 40, 5}, QStringLiteral("VALORNOTA"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(Alinhamento::Direita);
    // y runs down the closing band. With a chart the channel heading sits at 9 + 62 = 71, without
    // one at 9.
    double y = 9;
    if (!grafico.isNull()) {
        r.imagem({0, y, w, 60}, grafico);
        y += 62;
    }
    r.texto({0, y, 90, 4.5}, QStringLiteral("Divulgação")).negrito().tamanho(8);
    r.texto({90, y, 40, 4.5}, QStringLiteral("Vl.Total")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    r.texto({130, y, 20, 4.5}, QStringLiteral("Qtd.")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    y += 5;
    for (int i = 0; i < d.totais->linhas(); ++i) {
        r.texto({0, y, 90, 4.5}, d.totais->valor(i, QStringLiteral("NOME")).toString()).tamanho(8);
        r.texto({90, y, 40, 4.5}, d.totais->valor(i, QStringLiteral("TOTAL")).value<Currency>().formatado(2)).tamanho(8).alinha(Alinhamento::Direita);
        r.texto({130, y, 20, 4.5}, d.totais->valor(i, QStringLiteral("COUNT")).toString()).tamanho(8).alinha(Alinhamento::Direita);
        y += 4.5;
    }
    // The height is known only after the last channel. Three channels without a chart end at 9 + 5
    // + 3 * 4.5 = 27.5, so the band is 28.5 high.
    r.altura = y + 1;
    return def;
}

} // namespace RelacaoIndicacao
