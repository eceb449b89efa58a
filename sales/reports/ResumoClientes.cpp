/*
 * Totals the sale notes closed in a period per customer and turns the result into a printable
 * list. Recusa is meant to be asked first, because Meses needs two valid dates. Calcula then runs
 * the statement that Abre builds, fills a Resultado in memory and sorts it, and Lista copies it
 * into a DataSet. The chosen model shapes the whole path, with either one figure per customer or
 * one cell per month, so Calcula and Lista must get the same filter.
 */
#include "sales/reports/ResumoClientes.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

#include <algorithm>
#include <map>

namespace ResumoClientes {

// Steps whole months from the start, so the day matters: 01/01 to 31/03 gives 3, 15/01 to 14/02
// gives 1 and 15/01 to 15/02 gives 2. An end before the start still gives 1. Both dates must be
// valid, since an invalid start would not get past the end and stop the loop.
int Meses(const QDate& inicio, const QDate& fim)
{
    int k = 1;
    while (inicio.addMonths(k) <= fim) ++k;
    return k;
}

// The dates are checked before Meses is called on them. The limits count as Meses does: 01/01 to
// 31/12 is 12 and passes the twelve-month model, while one day more makes 13 and is refused. The
// total model has no limit.
QString Recusa(const Filtro& f)
{
    if (!f.inicio.isValid() || !f.fim.isValid()) return QStringLiteral("Período inicial e final\n é obrigatório!");
    const int m = Meses(f.inicio, f.fim);
    if (f.modelo == Modelo::SeisMeses && m > 6) return QStringLiteral("Período maior que 6 meses incompatível com o modelo!");
    if (f.modelo == Modelo::DozeMeses && m > 12) return QStringLiteral("Período maior que 12 meses incompatível com o modelo!");
    return {};
}

namespace {

// The sale notes closed in the period that the filters keep, summed per customer before they are
// named: first per registered customer, a note with a walk-in customer on its own (what a note's
// name and city depend on), with one note of each such group; then that note is read by its key
// through the sale note view, which gives the name and city as every sales report reads them, and
// the groups are summed again by name. A month of notes thus goes through the view's joins once per
// customer instead of once per note (a subquery, not a join: a join read the whole view). `colunas` are summed per group (NUMERIC(18,2) each, VALOR the one the
// filter and the ranking read) and `porMes` splits the groups by month of closing (ANO, MES).
QSqlQuery Abre(const Filtro& f, const QStringList& colunas, bool porMes)
{
    const QString valor = f.bruto ? QStringLiteral("N.VALORMERCADORIAS") : QStringLiteral("N.VALORNOTA");
    const QString mes = porMes ? QStringLiteral(", EXTRACT(YEAR FROM N.DTFECHAMENTO), EXTRACT(MONTH FROM N.DTFECHAMENTO)") : QString();
    // Three lists grow together: the inner sums, the names given to them and the outer sums. The
    // derived table S names its columns by position, so the order must agree in all three; two
    // extra columns give "S0, S1" and "SUM(G.S0), SUM(G.S1)" after VALOR.
    QString somas = QStringLiteral("SUM(CAST(%1 AS NUMERIC(18,2)))").arg(valor), nomes, externas = QStringLiteral("SUM(G.VALOR)");
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        somas += QStringLiteral(", SUM(CAST(%1 AS NUMERIC(18,2)))").arg(colunas[i]);
        nomes += QStringLiteral(", S%1").arg(i);
        externas += QStringLiteral(", SUM(G.S%1)").arg(i);
    }
    // CA.ID_MOVIMENTO is null for a note without a walk-in record, so the notes of one registered
    // customer fall into one group while a walk-in note keeps its own. The service order join is
    // added only with extra columns, as nothing else reads OS.
    ConsultaSql grupos(QStringLiteral("SELECT N.ID_CLIFOR, CA.ID_MOVIMENTO%1, MIN(N.ID_MOVIMENTO), %2 "
                                      "FROM VW_MOVIMENTO_NOTA N LEFT JOIN ENS_CLIENTEAVULSO CA ON CA.ID_MOVIMENTO = N.ID_MOVIMENTO%3 "
                                      "WHERE N.TIPO = 'ORCAMENTO' AND N.TIPO_O = 'N' AND (N.STATUS IS NULL OR N.STATUS <> 'E') "
                                      "AND (N.VENDA IS NULL OR N.VENDA = 'V' OR N.VENDA = 'S') GROUP BY N.ID_CLIFOR, CA.ID_MOVIMENTO%1")
                           .arg(mes, somas,
                                colunas.isEmpty() ? QString()
                                                  : QStringLiteral(" LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = N.ID_MOVIMENTO")));
    if (f.tipoNota == TipoNota::OrdemServico) grupos.onde(QStringLiteral("N.TIPOPS = 'S'"));
    else if (f.tipoNota == TipoNota::VendaPecas) grupos.onde(QStringLiteral("N.TIPOPS = 'P'"));
    if (f.somenteCadastrados) grupos.onde(QStringLiteral("NOT N.ID_CLIFOR IS NULL"));
    RelatorioVenda::CondicaoPeriodo(grupos, QStringLiteral("N.DTFECHAMENTO"), f.inicio, f.fim);

    QString cidade;
    // The city is looked up from the group's one note, so it can only be tested on G. A customer
    // with no city counts as local: Dentro keeps it and Fora drops it.
    if (f.cidade == Cidade::Dentro) cidade = QStringLiteral(" WHERE G.CODCIDADE IS NULL OR G.CODCIDADE = :CIDADE");
    else if (f.cidade == Cidade::Fora) cidade = QStringLiteral(" WHERE NOT G.CODCIDADE IS NULL AND G.CODCIDADE <> :CIDADE");
    const QString colunasMes = porMes ? QStringLiteral(", G.ANO, G.MES") : QString();
    // HAVING works on the outer groups: a customer whose sum is not above zero disappears, and
    // with porMes the test is made per month of that customer.
    ConsultaSql c(QStringLiteral("SELECT G.NOME%1, %2 FROM (SELECT S.*, "
                                 "(SELECT NT.NOME FROM VW_NOTAFISCAL_VENDAS NT WHERE NT.ID_MOVIMENTO = S.NOTA) AS NOME, "
                                 "(SELECT NT.CODCIDADE FROM VW_NOTAFISCAL_VENDAS NT WHERE NT.ID_MOVIMENTO = S.NOTA) AS CODCIDADE "
                                 "FROM (%3) S (ID_CLIFOR, AVULSO%4, NOTA, VALOR%5)) G%6 GROUP BY G.NOME%1 HAVING SUM(G.VALOR) > 0")
                      .arg(colunasMes, externas, grupos.texto(),
                           porMes ? QStringLiteral(", ANO, MES") : QString(), nomes, cidade));
    // Only the text of grupos was embedded, so its bound values have to be copied or the
    // placeholders inside would stay unbound.
    for (auto it = grupos.valores().begin(); it != grupos.valores().end(); ++it) c.valor(it.key(), it.value());
    if (!cidade.isEmpty()) c.valor(QStringLiteral("CIDADE"), PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro());
    return RelatorioVenda::Abre(c);
}

} // namespace

Resultado Calcula(const Filtro& f)
{
    Resultado r;
    if (f.modelo == Modelo::Total) {
        QSqlQuery q = Abre(f,
                           {QStringLiteral("COALESCE(N.VALORMERCADORIAS, 0) - COALESCE(N.VALORDESCONTO, 0)"),
                            QStringLiteral("COALESCE(OS.VALORSERVICO, 0) + COALESCE(OS.VALOREXTERNO, 0)")},
                           false);
        while (q.next()) {
            Cliente c;
            c.nome = q.value(0).toString().trimmed();
            // total is filled here too because the sort below ranks by it in both models.
            c.valor = c.total = MoedaDe(q.value(1));
            c.pecas = MoedaDe(q.value(2));
            c.servico = MoedaDe(q.value(3));
            r.clientes.push_back(c);
        }
    } else {
        const int meses = Meses(f.inicio, f.fim);
        for (int i = 0; i < meses; ++i) r.rotulosMeses << f.inicio.addMonths(i).toString(QStringLiteral("MM/yyyy"));
        QSqlQuery q = Abre(f, {}, true);
        // Maps a name to its index in r.clientes; an index still holds after push_back moves the
        // elements, a pointer would not.
        std::map<QString, size_t> porNome;
        while (q.next()) {
            const QString nome = q.value(0).toString().trimmed();
            auto [it, novo] = porNome.try_emplace(nome, r.clientes.size());
            if (novo) {
                Cliente c;
                c.nome = nome;
                c.meses.assign(size_t(meses), Currency());
                r.clientes.push_back(c);
            }
            Cliente& c = r.clientes[it->second];
            // Rebuilds the format of rotulosMeses: month 3 and year 2024 give "03/2024", whose
            // position is the cell to add to.
            const QString mes = QStringLiteral("%1/%2").arg(q.value(2).toInt(), 2, 10, QLatin1Char('0')).arg(q.value(1).toInt());
            const qsizetype i = r.rotulosMeses.indexOf(mes);
            if (i < 0) continue;
            c.meses[size_t(i)] += MoedaDe(q.value(3));
            c.total += MoedaDe(q.value(3));
        }
        // The divisor is the number of months in the period, those without purchases included: 900
        // over six months averages 150.
        for (Cliente& c : r.clientes)
            if (c.total > Currency()) c.media = Proporcional(c.total, Currency(1), Currency(meses), 2, Desempate::Par);
    }
    // Equal totals fall back to the name, which gives customers who bought the same amount a fixed
    // order.
    std::stable_sort(r.clientes.begin(), r.clientes.end(), [&](const Cliente& a, const Cliente& b) {
        if (f.ordem == Ordem::Nome || a.total == b.total) return a.nome < b.nome;
        return f.ordem == Ordem::MaiorCompra ? a.total > b.total : a.total < b.total;
    });
    return r;
}

QString Titulo(const Filtro& f)
{
    QString t = QStringLiteral("VENDAS POR CLIENTE - de ") + RelatorioVenda::TextoPeriodo(f.inicio, f.fim);
    if (f.primeiros > 0) t += QStringLiteral(" (OS %1 PRIMEIROS)").arg(f.primeiros);
    return t;
}

// Declares the columns first, then fills them in a callback that tests modelo and servicos the
// same way, so the fields it sets exist. The month columns come from r.rotulosMeses, which Calcula
// fills only for the month models.
std::unique_ptr<DataSet> Lista(const Resultado& r, const Filtro& f, bool servicos)
{
    const QString dinheiro = QStringLiteral("#,##0.00");
    std::vector<RelatorioVenda::ColunaLista> colunas;
    if (f.modelo == Modelo::Total) {
        colunas = {{QStringLiteral("ITEM"), TipoCampo::Inteiro, QStringLiteral("Ordem"), 5, QStringLiteral("00000"), false},
                   {QStringLiteral("NOME"), TipoCampo::Texto, QStringLiteral("Cliente"), 50, {}, false},
                   {QStringLiteral("VALOR"), TipoCampo::Moeda, QStringLiteral("Valor Compra"), 14, dinheiro, true}};
        if (servicos) {
            colunas.push_back({QStringLiteral("PECAS"), TipoCampo::Moeda, QStringLiteral("Valor Pecas"), 14, dinheiro, true});
            colunas.push_back({QStringLiteral("SERVICO"), TipoCampo::Moeda, QStringLiteral("Valor Servico"), 14, dinheiro, true});
        }
    } else {
        colunas.push_back({QStringLiteral("NOME"), TipoCampo::Texto, QStringLiteral("NOME"), r.rotulosMeses.size() == 6 ? 40 : 50, {}, false});
        // The fields are MES01, MES02 and so on; the fill below must build the same names from the
        // cell index.
        for (int i = 0; i < r.rotulosMeses.size(); ++i)
            colunas.push_back({QStringLiteral("MES%1").arg(i + 1, 2, 10, QLatin1Char('0')), TipoCampo::Moeda, r.rotulosMeses[i], 10,
                               QStringLiteral("#0.00"), true});
        colunas.push_back({QStringLiteral("TOTAL"), TipoCampo::Moeda, QStringLiteral("TOTAL"), 11, QStringLiteral("#0.00"), true});
        colunas.push_back({QStringLiteral("MEDIA"), TipoCampo::Moeda, QStringLiteral("MEDIA"), 10, QStringLiteral("#0.00"), false});
    }
    return RelatorioVenda::ListaImpressao(colunas, [&](DataSet& ds) {
        int item = 0;
        for (const Cliente& c : r.clientes) {
            ds.Append();
            ds.FieldByName(QStringLiteral("NOME")).SetAsString(c.nome);
            if (f.modelo == Modelo::Total) {
                ds.FieldByName(QStringLiteral("ITEM")).SetAsInteger(++item);
                ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(c.valor);
                if (servicos) {
                    ds.FieldByName(QStringLiteral("PECAS")).SetAsCurrency(c.pecas);
                    ds.FieldByName(QStringLiteral("SERVICO")).SetAsCurrency(c.servico);
                }
            } else {
                // A month whose sum is zero is left unset instead of written as 0.
                for (size_t i = 0; i < c.meses.size(); ++i)
                    if (!c.meses[i].isZero())
                        ds.FieldByName(QStringLiteral("MES%1").arg(int(i) + 1, 2, 10, QLatin1Char('0'))).SetAsCurrency(c.meses[i]);
                ds.FieldByName(QStringLiteral("TOTAL")).SetAsCurrency(c.total);
                if (c.total > Currency()) ds.FieldByName(QStringLiteral("MEDIA")).SetAsCurrency(c.media);
            }
            ds.Post();
        }
    });
}

} // namespace ResumoClientes
