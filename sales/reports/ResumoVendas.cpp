/*
 * Computes six sales summaries (by group, seller, payment condition, day, product type and
 * species) through one statement template and one page builder. Filtro::membro picks the row of
 * Descreve that tells whether sold items or whole notes are summed. Linhas builds the matching
 * source, named M in both cases, puts it into the template and reads the result by column
 * position; MontaRelatorio then prints those rows and needs the same filter. Names are joined only
 * after the sums, so conditions on a name belong to the outer statement.
 */
#include "sales/reports/ResumoVendas.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/Formato.h"
#include "platform/report/FonteDados.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace ResumoVendas {

namespace {

// Descreve puts the member's key caption in front of these, so "Venda à Vista" becomes index 1 and
// "Valor Lucro" index 4. It copies the list on its first call, which must not come from another
// file's static initialiser, where this list may still be empty.
const QStringList valorOrdens = {QStringLiteral("Venda à Vista"), QStringLiteral("Venda à Prazo"), QStringLiteral("Total da Venda"),
                                 QStringLiteral("Valor Lucro")};

// The order column of each order caption (the key orders are the member's own).
QString colunaOrdem(const QString& ordem)
{
    // The captions must equal those in the lists of Descreve letter by letter; one changed there
    // has to be changed here. One that is not found, such as a key caption, gives an empty string,
    // and Linhas then orders by the key.
    static const QHash<QString, QString> colunas = {
        {QStringLiteral("Venda à Vista"), QStringLiteral("AVISTA DESCENDING")},
        {QStringLiteral("Venda à Prazo"), QStringLiteral("APRAZO DESCENDING")},
        {QStringLiteral("Total da Venda"), QStringLiteral("VENDA DESCENDING")},
        {QStringLiteral("Valor Venda"), QStringLiteral("VENDA DESCENDING")},
        {QStringLiteral("Valor Custo"), QStringLiteral("CUSTO DESCENDING")},
        {QStringLiteral("Valor Lucro"), QStringLiteral("LUCRO DESCENDING")},
        {QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE DESCENDING")}};
    return colunas.value(ordem);
}

// The product-type columns of "Agrupamento por" and their captions.
const char* const colunasTipo[] = {"M.TIPOPRODUTO", "M.GENERICO", "M.TIPOPRECO_FARMA", "M.TIPOLISTA"};
// Parallel to colunasTipo: Linhas and MontaRelatorio index the two arrays with the same clamped
// number, so both must keep the same order and length.
const char* const legendasTipo[] = {"Tipo de Produto", "Tipo Genérico", "Tipo de Preço", "Tipo de Lista"};

// Serves as the period column in both paths and as the day member's key. The two-character "M."
// prefix matters: fonteNotas cuts it off to put the column under another alias.
QString colunaData(const Filtro& f) { return f.porEmissao ? QStringLiteral("M.DTEMISSAO") : QStringLiteral("M.DTFECHAMENTO"); }

// The conditions of the sold lines every item member and the seller's total share.
void baseItens(ConsultaSql& c, const Filtro& f, bool pecasOS)
{
    c.onde(QStringLiteral("M.VENDA IS NULL OR M.VENDA = 'V' OR M.VENDA = 'S'"));
    c.onde(QStringLiteral("M.TIPO = '3'"));
    if (!pecasOS) c.onde(QStringLiteral("M.TIPOPS = 'P'"));
    // Needed even with a period: when that goes by issue date, a note still open could fall inside
    // it.
    c.onde(QStringLiteral("NOT M.DTFECHAMENTO IS NULL"));
    RelatorioVenda::CondicaoPeriodo(c, colunaData(f), f.inicio, f.fim);
}

// The city condition of the seller member (also on its total), on the lines.
void filtroCidade(ConsultaSql& c, const Filtro& f)
{
    if (f.cidade == 2) return;
    // 0 keeps the local city and also lines that have no city; the other branch wants a city that
    // is known and different. With 2 nothing is added, which lets Linhas read the day sums, where
    // the city is not kept.
    const int cidade = PegaParametroInteiro(QStringLiteral("CF_CIDADE_PADRAO"));
    if (f.cidade == 0)
        c.onde(QStringLiteral("M.CODCIDADE IS NULL OR M.CODCIDADE = :CIDADE"), {{QStringLiteral("CIDADE"), cidade}});
    else
        c.onde(QStringLiteral("NOT M.CODCIDADE IS NULL AND M.CODCIDADE <> :CIDADE"), {{QStringLiteral("CIDADE"), cidade}});
}

// The manufacturer and own-seller conditions of the seller member (also on its total), on the names.
void filtrosVendedor(ConsultaSql& c, const Filtro& f)
{
    // M.FABRICANTE exists in the source only when fonteItens was called with porProduto. Linhas
    // asks for that when a manufacturer is set, and the two tests have to stay alike.
    if (!f.fabricante.isEmpty()) c.onde(QStringLiteral("M.FABRICANTE = :FABRICANTE"), {{QStringLiteral("FABRICANTE"), f.fabricante}});
    if (!f.somenteVendedor.trimmed().isEmpty())
        c.onde(QStringLiteral("M.VENDEDOR = :PROPRIO"), {{QStringLiteral("PROPRIO"), f.somenteVendedor.trimmed()}});
}

// The sold lines are totalled per product (or per seller) first and named afterwards: naming
// every line of a month costs a lookup per line and name, and sorting lines that carry names
// costs more than sorting them by a number. `linhas` holds the conditions on the lines (alias M of
// the line view or of its sums per day and key); the result is the source "M" with the totals of
// the line view's value columns (LUCROCUSTEADO: net value less cost of the lines that recorded a
// cost) and the names the summaries group and filter by.
// `texto` with the values bound by `linhas`.
ConsultaSql comValores(const QString& texto, const ConsultaSql& linhas)
{
    // Embedding linhas as text leaves its bound values behind; they are copied so that the
    // placeholders inside the new statement find them.
    ConsultaSql c(texto);
    for (auto it = linhas.valores().constBegin(); it != linhas.valores().constEnd(); ++it) c.valor(it.key(), it.value());
    return c;
}

// With `parte`, the value columns sum only the lines of that condition and TODAS sums every line
// (a seller's share is of every line while his row sums only some).
QString fonteItens(const ConsultaSql& linhas, bool porVendedor, bool porProduto, const QString& parte = {})
{
    // The seller alone gives the fewest rows. A manufacturer can only be looked up from a product,
    // so the pair of seller and product is used when that name is needed.
    const QString chaves = porVendedor ? (porProduto ? QStringLiteral("M.ID_VENDEDOR, M.ID_MERCADORIA") : QStringLiteral("M.ID_VENDEDOR"))
                                       : QStringLiteral("M.ID_MERCADORIA");
    QString nomes, juncoes;
    if (porProduto) {
        nomes += QStringLiteral(", G.NOME AS GRUPO, SG.NOME AS SUBGRUPO, FB.NOME AS FABRICANTE, FA.TIPOPRODUTO, FA.GENERICO, "
                                "FA.TIPOPRECO AS TIPOPRECO_FARMA, FA.TIPOLISTA");
        // P comes first because G, SG and FB take their codes from it. LEFT JOIN keeps the sums of
        // a product that has no group, manufacturer or FA row, with null names.
        juncoes += QStringLiteral(" LEFT JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = S.ID_MERCADORIA"
                                  " LEFT JOIN EST_MERCADORIA_FARMA FA ON FA.ID_MERCADORIA = S.ID_MERCADORIA"
                                  " LEFT JOIN EST_GRUPO G ON G.CODGRUPO = P.CODGRUPO"
                                  " LEFT JOIN EST_SUBGRUPO SG ON SG.CODSUBGRUPO = P.CODSUBGRUPO"
                                  " LEFT JOIN EST_FABRICANTE FB ON FB.CODFABRICANTE = P.CODFABRICANTE");
    }
    if (porVendedor) {
        nomes += QStringLiteral(", V.APELIDO AS VENDEDOR");
        juncoes += QStringLiteral(" LEFT JOIN USR_FUNCIONARIO V ON V.ID_FUNCIONARIO = S.ID_VENDEDOR");
    }
    // The CASE has no ELSE, so a line outside `parte` adds nothing. A seller whose lines all fall
    // outside gets NULL sums, yet keeps a row that carries TODAS.
    const auto soma = [&parte](const char* valor) {
        return parte.isEmpty() ? QStringLiteral("SUM(%1)").arg(QLatin1String(valor))
                               : QStringLiteral("SUM(CASE WHEN %1 THEN %2 END)").arg(parte, QLatin1String(valor));
    };
    if (!parte.isEmpty()) nomes += QStringLiteral(", S.TODAS");
    // This call fills the nine placeholders of the first text only; the text appended after it
    // numbers its own from %1. The closing ") M" lets the outer statement use the prefix M again,
    // where it now means the sums.
    return QStringLiteral("(SELECT S.VALORLIQUIDO, S.VALORCUSTO, S.LUCROCUSTEADO, S.QTSAIDA, S.VALORAVISTA, S.VALORAPRAZO%1 FROM "
                          "(SELECT %2, %3 AS VALORLIQUIDO, %4 AS VALORCUSTO, %5 AS LUCROCUSTEADO, %6 AS QTSAIDA, "
                          "%7 AS VALORAVISTA, %8 AS VALORAPRAZO%9 ")
               .arg(nomes, chaves, soma("M.VALORLIQUIDO"), soma("M.VALORCUSTO"), soma("M.LUCROCUSTEADO"), soma("M.QTSAIDA"),
                    soma("M.VALORAVISTA"), soma("M.VALORAPRAZO"), parte.isEmpty() ? QString() : QStringLiteral(", SUM(M.VALORLIQUIDO) AS TODAS")) +
           QStringLiteral("%1 GROUP BY %2) S%3) M").arg(linhas.texto(), chaves, juncoes);
}

// The notes of `notas` (alias M of the movement table, with C its lines' cost) summed per kind and
// payment condition first (and per the member's own key: the day, or the species), a few rows that
// are then named and told apart as a cash or credit sale; the result is the source "M" with the
// columns of the note cost view that the note members group, filter and total by.
QString fonteNotas(const ConsultaSql& notas, Membro membro, const QString& data)
{
    // `data` is the movement's date column, "M.<column>": the day member's rows keep its name.
    QString chave, nome, juncao;
    // For "M.DTFECHAMENTO", mid(2) leads to "S.DTFECHAMENTO", so the finished source again offers
    // an M.DTFECHAMENTO to the outer GROUP BY. Both strings end in a comma because other columns
    // follow them.
    if (membro == Membro::Diario) chave = data + QStringLiteral(", "), nome = QStringLiteral("S.") + data.mid(2) + QStringLiteral(", ");
    if (membro == Membro::Especie) {
        chave = QStringLiteral("M.CODESPECIE, ");
        nome = QStringLiteral("E.NOME AS ESPECIE, ");
        juncao = QStringLiteral(" LEFT JOIN GER_ESPECIE E ON E.CODESPECIE = S.CODESPECIE");
    }
    // Cash means no payment condition, one without a row in GER_CONDICAOPAGAMENTO, or a single
    // instalment with interval 0; anything else is credit.
    const QString vista = QStringLiteral("CP.CODCONDICAOPAGAMENTO IS NULL OR (CP.PARCELAS = 1 AND CP.INTERVALO = 0)");
    // The whole value goes to one of the two columns: goods of 100, a discount of 10 and a
    // surcharge of 5 give 95 in AVISTA and 0 in APRAZO, or the reverse.
    const QString venda = QStringLiteral("S.VALORMERCADORIAS - S.VALORDESCONTO + S.VALORACRESCIMO");
    // CODTIPONOTA is part of the grouping because VENDA and TIPOPS, which Linhas filters on later,
    // are read from the note type. COALESCE keeps the sums from being NULL, as one NULL would void
    // the whole sale expression.
    return QStringLiteral("(SELECT %1CP.NOME AS CONDICAOPAGTO, S.VALORMERCADORIAS, S.VALORDESCONTO, S.VALORACRESCIMO, S.TOTALCUSTO, "
                          "CASE WHEN %2 THEN %3 ELSE 0 END AS AVISTA, CASE WHEN %2 THEN 0 ELSE %3 END AS APRAZO, T.VENDA, T.TIPOPS FROM "
                          "(SELECT %4M.CODTIPONOTA, M.CODCONDICAOPAGAMENTO, SUM(COALESCE(M.VALORMERCADORIAS, 0)) AS VALORMERCADORIAS, "
                          "SUM(COALESCE(M.VALORDESCONTO, 0)) AS VALORDESCONTO, SUM(COALESCE(M.VALORACRESCIMO, 0)) AS VALORACRESCIMO, "
                          "SUM(CAST(COALESCE(C.CUSTOITENS, 0) AS NUMERIC(15,2))) AS TOTALCUSTO ")
               .arg(nome, vista, venda, chave) +
           QStringLiteral("%1 GROUP BY %2M.CODTIPONOTA, M.CODCONDICAOPAGAMENTO) S "
                          "LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = S.CODTIPONOTA "
                          "LEFT JOIN GER_CONDICAOPAGAMENTO CP ON CP.CODCONDICAOPAGAMENTO = S.CODCONDICAOPAGAMENTO%3) M")
               .arg(notas.texto(), chave, juncao);
}

// Profit counts only lines with a recorded cost, unless the group's cost is zero: 100 sold at cost
// 60 plus 50 without cost gives 40, but the 50 alone gives 50. The six columns must keep the order
// of medidasNotas, since Linhas reads both by position.
const QString medidasItens = QStringLiteral(
    "CAST(SUM(M.VALORLIQUIDO) AS NUMERIC(15,2)) AS VENDA, CAST(COALESCE(SUM(M.VALORCUSTO), 0) AS NUMERIC(15,2)) AS CUSTO, "
    "CAST(CASE WHEN COALESCE(SUM(M.VALORCUSTO), 0) <> 0 THEN SUM(M.LUCROCUSTEADO) ELSE SUM(M.VALORLIQUIDO) END "
    "AS NUMERIC(15,2)) AS LUCRO, SUM(M.QTSAIDA) AS QUANTIDADE, CAST(SUM(M.VALORAVISTA) AS NUMERIC(15,2)) AS AVISTA, "
    "CAST(SUM(M.VALORAPRAZO) AS NUMERIC(15,2)) AS APRAZO");
// The note source has no quantity, so a constant 0 holds its place. Profit is sale less cost: 95
// sold at cost 60 gives 35.
const QString medidasNotas = QStringLiteral(
    "SUM(M.VALORMERCADORIAS - M.VALORDESCONTO + M.VALORACRESCIMO) AS VENDA, SUM(M.TOTALCUSTO) AS CUSTO, "
    "SUM(M.VALORMERCADORIAS - M.VALORDESCONTO + M.VALORACRESCIMO) - SUM(M.TOTALCUSTO) AS LUCRO, 0 AS QUANTIDADE, "
    "SUM(M.AVISTA) AS AVISTA, SUM(M.APRAZO) AS APRAZO");

} // namespace

const Descricao& Descreve(Membro m)
{
    // Indexed by the number of the Membro value, so the rows must follow the order of that
    // enumeration and a new member needs its row here. The member's own key stands first in the
    // captions, as Linhas takes index 0 for key order.
    static const Descricao d[] = {
        {"formVendaRelResumoGrupo", "Resumo das Vendas por Grupo/Subgrupo", "Resumo das Vendas por Grupo/Subgrupo",
         {QStringLiteral("Grupo/Subgrupo"), QStringLiteral("Valor Venda"), QStringLiteral("Valor Custo"), QStringLiteral("Valor Lucro"),
          QStringLiteral("Quantidade")},
         0, true, true},
        {"formVendaRelResumoVendedor", "Resumo das Vendas por Vendedor", "Resumo das Vendas por Vendedor",
         QStringList{QStringLiteral("Vendedor")} + valorOrdens, 3, true, true},
        {"formVendaRelResumoCondicao", "Vendas por Condição de Pagamento", "Resumo das Vendas por Condição de Pagamento",
         {QStringLiteral("Condição de Pagamento"), QStringLiteral("Total da Venda"), QStringLiteral("Valor Lucro")}, 0, true, false},
        {"formVendaRelResumoDiario", "Resumo das Vendas Diárias", "Resumo das Vendas Diárias", QStringList{QStringLiteral("Data")} + valorOrdens,
         0, true, false},
        {"formVendaRelResumoTipoProd", "Relatório por tipo de produto", "Resumo das Vendas por Tipo",
         {QStringLiteral("Descrição do Tipo"), QStringLiteral("Valor Venda"), QStringLiteral("Valor Custo"), QStringLiteral("Valor Lucro")},
         0, false, true},
        {"formVendaRelResumoEspecie", "Resumo por espécie", "Resumo por espécie",
         {QStringLiteral("Espécie"), QStringLiteral("Total da Venda"), QStringLiteral("Valor Lucro")}, 0, true, false},
    };
    return d[int(m)];
}

// Works in two steps: a template with the member's keys and measures, then the item or note source
// put in its place. The rows are returned in the order of the statement, and MontaRelatorio does
// not sort them again.
std::vector<Linha> Linhas(const Filtro& f)
{
    const Descricao& d = Descreve(f.membro);
    QString chaves, grupo, ordemChave;
    switch (f.membro) {
    case Membro::Grupo:
        // The statement always selects two key columns. Grouping by one name selects it twice, so
        // chave and chave2 both hold it and MontaRelatorio can print either; the other members get
        // NULL as second key from the template.
        if (f.agrupar == 1) chaves = QStringLiteral("M.GRUPO, M.GRUPO"), grupo = ordemChave = QStringLiteral("M.GRUPO");
        else if (f.agrupar == 2) chaves = QStringLiteral("M.SUBGRUPO, M.SUBGRUPO"), grupo = ordemChave = QStringLiteral("M.SUBGRUPO");
        else chaves = grupo = ordemChave = QStringLiteral("M.GRUPO, M.SUBGRUPO");
        break;
    case Membro::Vendedor: chaves = grupo = ordemChave = QStringLiteral("M.VENDEDOR"); break;
    case Membro::Condicao: chaves = grupo = ordemChave = QStringLiteral("M.CONDICAOPAGTO"); break;
    case Membro::Especie: chaves = grupo = ordemChave = QStringLiteral("M.ESPECIE"); break;
    case Membro::Diario: chaves = grupo = ordemChave = colunaData(f); break;
    case Membro::TipoProduto:
        // An index outside the list is brought to its nearest end: 7 reads M.TIPOLISTA.
        chaves = grupo = ordemChave = QString::fromLatin1(colunasTipo[std::clamp(f.agrupamento, 0, 3)]);
        break;
    }
    const QString ordem = f.ordem <= 0 ? ordemChave : colunaOrdem(d.ordens.value(f.ordem));
    const bool segundaChave = f.membro == Membro::Grupo;
    const bool pecasOS = d.pecasOS && f.pecasOS;
    // The seller member reads the share's total in the same pass, over every line of the sellers
    // listed (the total of the grouped rows, before the rows without goods are left out here).
    const bool porVendedor = f.membro == Membro::Vendedor;
    // %4 receives the text "%1"; arg with several values does not look again at what it inserted,
    // so that marker is left for modelo.arg to replace with the source. HAVING drops rows without
    // value, but not for sellers: the window sum runs after HAVING and would lose them. That sum
    // repeats the grand total on each row, so sellers with 600 and 400 both read 1000.
    const QString modelo = QStringLiteral("SELECT %1%2, %3 FROM %4 GROUP BY %5%6 ORDER BY %7")
                               .arg(chaves, segundaChave ? QString() : QStringLiteral(", NULL"),
                                    (d.porItem ? medidasItens : medidasNotas) +
                                        (porVendedor ? QStringLiteral(", CAST(SUM(SUM(M.TODAS)) OVER () AS NUMERIC(15,2)) AS TOTAL") : QString()),
                                    QStringLiteral("%1"), grupo,
                                    d.porItem && !porVendedor ? QStringLiteral(" HAVING CAST(SUM(M.VALORLIQUIDO) AS NUMERIC(15,2)) <> 0") : QString(),
                                    ordem.isEmpty() ? ordemChave : ordem);
    ConsultaSql c;
    if (d.porItem) {
        // The sums kept per day and key serve every filter but the seller member's city (the
        // customer's city is not kept): that one reads the lines.
        const bool porCidade = porVendedor && f.cidade != 2;
        // Asked for before the statement runs, and only on the path that reads the day sums.
        if (!porCidade) ConsolidaPendentes(dmSYS->SQLConn, QStringLiteral("ENS_VENDA_DIA_MOV"), QStringLiteral("ENS_CONSOLIDA_VENDA_DIA"));
        ConsultaSql linhas(porCidade ? QStringLiteral("FROM VW_LINHAS_VENDA M") : QStringLiteral("FROM VW_VENDAS_DIA M"));
        baseItens(linhas, f, pecasOS);
        QString parte;
        if (f.membro == Membro::Grupo) linhas.onde(QStringLiteral("M.TIPOMERCADORIA <> 'S'"));
        if (porVendedor) {
            filtroCidade(linhas, f);
            // A seller's row: goods only, and consignment notes only with a value; his share is of
            // every sold line, services and consignments included.
            parte = QStringLiteral("M.TIPOMERCADORIA <> 'S' AND (M.CODTIPONOTA IS NULL OR M.CODTIPONOTA <> :CONSIGNADA OR M.VALORNOTA <> 0)");
            // This placeholder sits in the SELECT, through `parte`, and not in a condition, so its
            // value is set separately; comValores takes it along.
            linhas.valor(QStringLiteral("CONSIGNADA"), PegaParametroInteiro(QStringLiteral("VE_NOTA_CONSIGNADA")));
        }
        c = comValores(modelo.arg(fonteItens(linhas, porVendedor, !porVendedor || !f.fabricante.isEmpty(), parte)), linhas);
        // These conditions act before the grouping and so narrow the total too. With one seller
        // chosen, goods of 800 out of 1000 for all his lines give a share of 80%.
        if (porVendedor) filtrosVendedor(c, f);
    } else {
        // Type, status and dates are tested on the notes before they are summed; VENDA and TIPOPS
        // wait for c below, where the note type has been joined.
        ConsultaSql notas(QStringLiteral("FROM ENS_MOVIMENTO M LEFT JOIN ENS_MOVIMENTO_CUSTO C ON C.ID_MOVIMENTO = M.ID_MOVIMENTO"));
        notas.onde(QStringLiteral("M.TIPO = '3'"));
        notas.onde(QStringLiteral("M.STATUS IS NULL OR M.STATUS <> 'E'"));
        notas.onde(QStringLiteral("NOT M.DTFECHAMENTO IS NULL"));
        RelatorioVenda::CondicaoPeriodo(notas, colunaData(f), f.inicio, f.fim);
        c = comValores(modelo.arg(fonteNotas(notas, f.membro, colunaData(f))), notas);
        c.onde(QStringLiteral("M.VENDA IS NULL OR M.VENDA = 'V' OR M.VENDA = 'S'"));
        if (!pecasOS) c.onde(QStringLiteral("M.TIPOPS = 'P'"));
    }
    if (f.membro == Membro::Grupo) {
        if (!f.grupo.isEmpty()) c.onde(QStringLiteral("M.GRUPO = :GRUPO"), {{QStringLiteral("GRUPO"), f.grupo}});
        if (!f.subgrupo.isEmpty()) c.onde(QStringLiteral("M.SUBGRUPO = :SUBGRUPO"), {{QStringLiteral("SUBGRUPO"), f.subgrupo}});
        if (!f.fabricante.isEmpty()) c.onde(QStringLiteral("M.FABRICANTE = :FABRICANTE"), {{QStringLiteral("FABRICANTE"), f.fabricante}});
    }
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<Linha> linhas;
    Currency total;
    // Columns 0 and 1 are the keys, 2 to 7 the measures in the order of medidasItens, and 8 the
    // total that only the seller's statement has.
    while (q.next()) {
        if (porVendedor) {
            total = MoedaDe(q.value(8));
            // A seller with no goods value has no row of his own (his lines still count in the total).
            if (MoedaDe(q.value(2)).isZero()) continue;
        }
        Linha l;
        if (f.membro == Membro::Diario) {
            l.data = q.value(0).toDate();
            l.chave = l.data.toString(QStringLiteral("dd/MM/yy"));
        } else {
            l.chave = q.value(0).toString().trimmed();
            l.chave2 = q.value(1).toString().trimmed();
        }
        l.venda = MoedaDe(q.value(2));
        l.custo = MoedaDe(q.value(3));
        l.lucro = MoedaDe(q.value(4));
        l.quantidade = q.value(5).toDouble();
        l.avista = MoedaDe(q.value(6));
        l.aprazo = MoedaDe(q.value(7));
        // Markup is taken over cost, from sale less cost, which for item members can differ from
        // lucro: 150 sold at cost 100 is 50%. Without a cost above zero it keeps its default.
        if (l.custo > Currency()) l.markup = PercentualDe(l.venda - l.custo, l.custo, 8, Desempate::Par);
        // When the test fails plucro stays unset, which is not the same as 0%. A day also needs a
        // profit other than zero and a payment condition a sale above zero; for the others a
        // negative sale still gets a percentage.
        const bool temPercentual = f.membro == Membro::Diario ? !l.lucro.isZero() && !l.venda.isZero()
                                   : f.membro == Membro::Condicao ? l.venda > Currency()
                                                                  : !l.venda.isZero();
        if (temPercentual) l.plucro = PercentualDe(l.lucro, l.venda, 8, Desempate::Par);
        if (!porVendedor) total += l.venda;
        linhas.push_back(l);
    }
    // The share of the total: the seller member's from the total read with its rows, the note members' from
    // their own rows; the other members print none.
    const bool comParte = f.membro == Membro::Vendedor || !d.porItem;
    // With a total of zero or less vendap keeps its default, which avoids dividing by zero. A row
    // of 300 in a total of 1200 gets 25%.
    for (Linha& l : linhas)
        if (comParte && total > Currency()) l.vendap = PercentualDe(l.venda, total, 8, Desempate::Par);
    return linhas;
}

// The day summary gives only the period, as the heading of its first column tells which date is
// used; the others name the date here.
QString Titulo(const Filtro& f)
{
    QString t = f.membro == Membro::Diario
                    ? RelatorioVenda::TextoPeriodo(f.inicio, f.fim)
                    : (f.porEmissao ? QStringLiteral("Data de Emissão") : QStringLiteral("Data do Fechamento")) + QStringLiteral(": ") +
                          RelatorioVenda::TextoPeriodo(f.inicio, f.fim);
    if (f.membro == Membro::Grupo) {
        if (!f.grupo.isEmpty()) t += QStringLiteral(" - Grupo: ") + f.grupo;
        if (!f.subgrupo.isEmpty()) t += QStringLiteral(" - Subgrupo: ") + f.subgrupo;
    }
    if ((f.membro == Membro::Grupo || f.membro == Membro::Vendedor) && !f.fabricante.isEmpty())
        t += QStringLiteral(" - Fabricante: ") + f.fabricante;
    return t;
}

// Picks the columns for the member, then places heading, value and total of a column at the same
// x. The filter must be the one given to Linhas, since agrupar and agrupamento decide what the
// keys mean.
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, const Opcoes& o)
{
    using namespace Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("CHAVE"), QStringLiteral("CHAVE2"), QStringLiteral("VENDA"), QStringLiteral("CUSTO"), QStringLiteral("LUCRO"),
        QStringLiteral("QUANTIDADE"), QStringLiteral("AVISTA"), QStringLiteral("APRAZO"), QStringLiteral("MARKUP"),
        QStringLiteral("PLUCRO"), QStringLiteral("VENDAP")});
    // Values go in by position and must follow the field names above. An unset plucro becomes a
    // null QVariant, so that the report can tell it from 0%.
    for (const Linha& l : linhas)
        dados->acrescenta({l.chave, l.chave2, QVariant::fromValue(l.venda), QVariant::fromValue(l.custo), QVariant::fromValue(l.lucro),
                           l.quantidade, QVariant::fromValue(l.avista), QVariant::fromValue(l.aprazo), l.markup,
                           l.plucro ? QVariant(*l.plucro) : QVariant(), l.vendap});
    const Descricao& d = Descreve(f.membro);
    Definicao r = RelatorioVenda::NovoRelatorio(QString::fromUtf8(d.cabecalho), o.logomarca);
    r.dados = dados;
    r.bandaTitulo.altura = 7;
    r.bandaTitulo.texto({0, 0, 190, 6}, Titulo(f)).tamanho(9);

    struct Coluna {
        QString titulo, campo;
        double largura;
        QString mascara;
        QString total;   // "soma", "quantidade" or empty
    };
    const QString dinheiro = QStringLiteral("#,##0.00"), pct = QStringLiteral("#0.00%");
    // Cost and profit are left out of the group summary by quantity, and appear for sellers only
    // when custoLucro is set.
    const bool custo = !(f.membro == Membro::Grupo && f.porQuantidade) && (f.membro != Membro::Vendedor || o.custoLucro);
    std::vector<Coluna> colunas;
    switch (f.membro) {
    case Membro::Grupo:
        if (f.agrupar != 2) colunas.push_back({QStringLiteral("Grupo"), QStringLiteral("CHAVE"), f.agrupar == 1 ? 70.0 : 45.0, {}, {}});
        if (f.agrupar != 1) colunas.push_back({QStringLiteral("Subgrupo"), QStringLiteral("CHAVE2"), f.agrupar == 2 ? 70.0 : 45.0, {}, {}});
        if (f.porQuantidade) colunas.push_back({QStringLiteral("Qtidade"), QStringLiteral("QUANTIDADE"), 25, QStringLiteral("#,##0.00"), QStringLiteral("soma")});
        else colunas.push_back({QStringLiteral("Valor"), QStringLiteral("VENDA"), 25, dinheiro, QStringLiteral("soma")});
        break;
    case Membro::Vendedor:
        colunas = {{QStringLiteral("Nome do Vendedor"), QStringLiteral("CHAVE"), 40, {}, {}},
                   {QStringLiteral("À Vista"), QStringLiteral("AVISTA"), 22, dinheiro, QStringLiteral("soma")},
                   {QStringLiteral("À Prazo"), QStringLiteral("APRAZO"), 22, dinheiro, QStringLiteral("soma")},
                   {QStringLiteral("Total Venda"), QStringLiteral("VENDA"), 22, dinheiro, QStringLiteral("soma")},
                   {QStringLiteral("% Vendas"), QStringLiteral("VENDAP"), 16, pct, {}}};
        break;
    case Membro::Condicao:
    case Membro::Especie:
        colunas = {{f.membro == Membro::Condicao ? QStringLiteral("Condição de Pagamento") : QStringLiteral("Espécie"), QStringLiteral("CHAVE"), 55, {}, {}},
                   {QStringLiteral("Total Venda"), QStringLiteral("VENDA"), 24, dinheiro, QStringLiteral("soma")},
                   {QStringLiteral("% Total"), QStringLiteral("VENDAP"), 16, pct, {}}};
        break;
    case Membro::Diario:
        colunas = {{f.porEmissao ? QStringLiteral("Dt.Emissão") : QStringLiteral("Dt.Fecham."), QStringLiteral("CHAVE"), 18, {}, {}},
                   {QStringLiteral("À Vista"), QStringLiteral("AVISTA"), 22, dinheiro, QStringLiteral("soma")},
                   {QStringLiteral("À Prazo"), QStringLiteral("APRAZO"), 22, dinheiro, QStringLiteral("soma")},
                   {QStringLiteral("Total Venda"), QStringLiteral("VENDA"), 22, dinheiro, QStringLiteral("soma")},
                   {QStringLiteral("% Total Vendas"), QStringLiteral("VENDAP"), 20, pct, {}}};
        break;
    case Membro::TipoProduto:
        colunas = {{QString::fromUtf8(legendasTipo[std::clamp(f.agrupamento, 0, 3)]), QStringLiteral("CHAVE"), 45, {}, {}},
                   {QStringLiteral("Valor Venda"), QStringLiteral("VENDA"), 25, dinheiro, QStringLiteral("soma")}};
        break;
    }
    if (custo) {
        const bool notas = !d.porItem;
        colunas.push_back({QStringLiteral("Custo Venda"), QStringLiteral("CUSTO"), 24, dinheiro, QStringLiteral("soma")});
        colunas.push_back({notas || f.membro == Membro::Vendedor ? QStringLiteral("Lucro Venda") : QStringLiteral("Lucro"), QStringLiteral("LUCRO"), 24,
                           dinheiro, QStringLiteral("soma")});
        if (notas) {
            colunas.push_back({QStringLiteral("Lucro(%)"), QStringLiteral("PLUCRO"), 16, pct, QStringLiteral("plucro")});
            colunas.push_back({QStringLiteral("Markup(%)"), QStringLiteral("MARKUP"), 18, pct, {}});
        } else {
            if (f.membro != Membro::Vendedor) colunas.push_back({QStringLiteral("Markup"), QStringLiteral("MARKUP"), 16, pct, {}});
            colunas.push_back({QStringLiteral("Lucro(%)"), QStringLiteral("PLUCRO"), 16, pct, QStringLiteral("plucro")});
        }
    }
    // Has to run before the x positions are computed. The day summary with cost has nine columns:
    // 186 mm plus 9 of gaps is 195, so the widths are multiplied by 190/195 and the 18 mm date
    // column becomes about 17.5.
    RelatorioVenda::CabeNaPagina(colunas);
    r.cabecalhoColunas.altura = 6;
    r.detalhe.altura = 4.5;
    r.resumo.altura = o.totais ? 8 : 0;
    double x = 0;
    if (o.totais) {
        r.resumo.linha({0, 0.5}, {190, 0.5});
        r.resumo.texto({0, 1.5, 14, 5}, QStringLiteral("Totais:")).negrito().tamanho(8);
        if (f.membro != Membro::Diario) {
            r.resumo.texto({14, 1.5, 10, 5}, QStringLiteral("Qte:")).tamanho(8);
            r.resumo.contagem({24, 1.5, 10, 5}, Escopo::Relatorio).tamanho(8);
        }
    }
    for (const Coluna& c : colunas) {
        const Alinhamento a = c.mascara.isEmpty() ? Alinhamento::Esquerda : Alinhamento::Direita;
        r.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(8).alinha(a);
        r.detalhe.campo({x, 0, c.largura, 4.5}, c.campo, c.mascara).tamanho(8).alinha(a);
        if (o.totais && c.total == QLatin1String("soma"))
            r.resumo.soma({x, 1.5, c.largura, 5}, c.campo, Escopo::Relatorio, c.mascara).negrito().tamanho(8).alinha(a);
        // Percentages cannot be added up, so the total is worked out from the two sums: sales of
        // 100 and 300 with profits of 50 and 30 give 80 over 400, 20%, not the average of 50% and
        // 10%. Sales of zero print as zero.
        if (o.totais && c.total == QLatin1String("plucro"))
            r.resumo.expressao({x, 1.5, c.largura, 5}, [](const Contexto& ctx) {
                const Currency venda = ctx.soma(QStringLiteral("VENDA"), Escopo::Relatorio);
                const Currency lucro = ctx.soma(QStringLiteral("LUCRO"), Escopo::Relatorio);
                return Formato::numero(venda.isZero() ? 0.0 : PercentualDe(lucro, venda, 8, Desempate::Par), QStringLiteral("#0.00%"));
            }).negrito().tamanho(8).alinha(a);
        // The 1 mm gap is the one CabeNaPagina counts; the two must change together.
        x += c.largura + 1;
    }
    // Drawn after the loop because only then does x hold the full width of the table.
    r.cabecalhoColunas.linha({0, 5.5}, {x, 5.5});
    return r;
}

} // namespace ResumoVendas
