/*
 * Runs a stock count from the typed lines to the adjustment of the balances. LancaBalanco writes
 * counts to EST_BALANCO under the date DataBalancoAberto, which marks them as open; AcertaBalanco
 * sets them against the sums of the stock movement lines, writes adjusting lines on an adjustment
 * movement and replaces the open date, which closes the count lines. ConfiguracaoBalanco chooses
 * the counted column and has to stay the same from typing to adjustment. GravaSaldosNoBalanco and
 * RestauraSaldosBalanco use the same table to store balances and bring them back, and the last
 * functions turn typed codes into products.
 */
#include "stock/RotinasBalanco.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmEST.h"
#include "stock/etiquetas/Etiquetas.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace {

// A parameter whose text is refused as a number gives 0, not `padrao`. An unreadable
// ES_TIPOBALANCO is thus 0, which LeParametros turns into type 1.
int inteiro(const QString& chave, int padrao = 0)
{
    try {
        return PegaParametro(chave).Inteiro(padrao);
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

// Fixed notation with eight decimals, so a quantity reaches the database as plain decimal text
// without an exponent: 0.1 + 0.2 goes as 0.30000000.
QString numero(double v) { return QString::number(v, 'f', 8); }
// Differences below a millionth count as none. Sums of doubles leave remainders, such as about
// 5.6E-17 for 0.1 + 0.2 - 0.3, which would otherwise be posted as adjustment lines.
bool zero(double v) { return std::abs(v) < 0.000001; }

// Runs `acao` in a transaction of its own, again when another workstation wrote the same rows at
// the same moment (it then sees what the other one wrote).
template <class F>
auto emTransacao(F acao)
{
    // Up to five attempts, with a new transaction for each. `acao` runs again from its start, so
    // what it changes outside the database must be reset inside it; the callers keep their working
    // variables local to the lambda. The result is returned only after the commit.
    for (int tentativa = 1;; ++tentativa) {
        try {
            Transacao t(dmSYS->SQLConn);
            auto r = acao();
            t.commit();
            return r;
        } catch (const RecusaBalanco&) {
            // A refusal is an answer for the user, so it leaves at the first attempt. This handler
            // has to stand before the general one, which would put it through the conflict test.
            throw;
        } catch (const std::runtime_error& e) {
            // Two typists taking a page nobody took yet: the second one finds it taken.
            const bool paginaTomada = QString::fromUtf8(e.what()).contains(QLatin1String("PK_EST_BALANCO_PAGINA"));
            // Other errors leave at once, and a conflict that is still there at the fifth attempt
            // leaves with its own error.
            if ((!ConflitoDeGravacao(e) && !paginaTomada) || tentativa == 5) throw;
        }
    }
}

// The balances of products as their lines stand now (what the balance procedures will store): the
// product balance, or the grade balance (of each grade when the business counts by grade, else
// grade 0), read in packets of products (one statement per packet instead of one per product).
using ChaveSaldo = QPair<int, int>;
// A product without movement lines gets no entry, so its balance is read as 0 by the callers. The
// sign stored on a line turns its quantity into an increase or a decrease: 10 with sign 1 and 3
// with sign -1 sum to 7.
QHash<ChaveSaldo, double> saldosDasLinhas(const QList<int>& produtos, bool saldoFiscal, bool grades)
{
    constexpr int Pacote = 200;
    const QString marcas = QStringList(QList<QString>(Pacote, QStringLiteral("?"))).join(QLatin1Char(','));
    // Grouped on expressions, so that the engine sorts the packet's lines (read in the order they
    // are stored) instead of walking the product index line by line.
    ComandoPreparado soma(dmSYS->SQLConn,
                          QStringLiteral("SELECT ID_MERCADORIA + 0, ") + (grades ? QStringLiteral("CODGRADE + 0") : QStringLiteral("0")) +
                              QStringLiteral(", SUM(QUANTIDADE * ") +
                              (saldoFiscal ? QStringLiteral("SINALSALDO") : QStringLiteral("SINALGRADE")) +
                              QStringLiteral(") FROM ENS_ITENSMOVIMENTO WHERE ID_MERCADORIA IN (") + marcas +
                              QStringLiteral(") GROUP BY 1, 2"));
    QHash<ChaveSaldo, double> saldos;
    for (qsizetype i = 0; i < produtos.size(); i += Pacote) {
        // The prepared statement has a fixed 200 markers, so the last packet is filled up by
        // repeating its last product; a value repeated inside IN does not count its lines twice.
        // 450 products run as 200, 200, and 50 with 150 repeats.
        QVariantList ids;
        for (int id : produtos.mid(i, Pacote)) ids << id;
        while (ids.size() < Pacote) ids << ids.last();
        QSqlQuery& q = soma.executa(ids);
        while (q.next()) saldos.insert({q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toDouble());
        q.finish();
    }
    return saldos;
}

// How a line of the adjustment movement moves the balance it is counted in (-1, 0 or 1).
int sinalDoMovimento(int idMovimento, bool saldoFiscal)
{
    // The left join keeps a movement that has no note type. A movement that is not found gives 0,
    // and the differences then leave the running balances of AcertaBalanco where they are.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FN_SINAL_ESTOQUE(M.TIPO, M.STATUS, T.") +
                                     (saldoFiscal ? QStringLiteral("BAIXASALDO") : QStringLiteral("BAIXAGRADE")) +
                                     QStringLiteral(") FROM ENS_MOVIMENTO M LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                                    "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    return q.next() ? q.value(0).toInt() : 0;
}

// The product's grade row, so that its grade balance can be stored.
class GradesMercadoria {
public:
    // The merge only inserts, with a balance of 0. A row already there keeps its balance, so this
    // can be called again for the same product and grade.
    void garante(int idMercadoria, int codGrade) { m_merge.executa({idMercadoria, codGrade}); }

private:
    ComandoPreparado m_merge{dmSYS->SQLConn,
                             QStringLiteral("MERGE INTO EST_MERCADORIAGRADE G USING (SELECT CAST(? AS INTEGER) AS ID, "
                                            "CAST(? AS INTEGER) AS GRADE FROM RDB$DATABASE) N ON G.ID_MERCADORIA = N.ID AND "
                                            "G.CODGRADE = N.GRADE WHEN NOT MATCHED THEN INSERT (ID_MERCADORIA, CODGRADE, SALDO) "
                                            "VALUES (N.ID, N.GRADE, 0)")};
};

// The lines written on an adjustment movement, dated `data` at `hora`: one prepared insert, and
// the keys of a number of lines known beforehand drawn in one trip.
class ItensAcerto {
public:
    ItensAcerto(int movimento, const QDate& data, const QTime& hora) : m_movimento(movimento), m_data(data), m_hora(hora) {}
    // Draws a block of consecutive keys and keeps the first. Another call replaces what was left
    // of the earlier block; zero or less draws nothing, and insere then asks for one key at a
    // time.
    void reserva(int linhas)
    {
        if (linhas <= 0) return;
        m_proxima = dmSYS->NovosCodigos(QStringLiteral("ID_ITENSMOVIMENTO"), linhas);
        m_reservadas = linhas;
    }
    void insere(int idMercadoria, const QVariant& vendedor, double quantidade, const QVariant& codGrade)
    {
        int chave = 0;
        // Reserved keys are used up first: a block of 3 starting at 50 gives 50, 51 and 52, and a
        // fourth line draws its own.
        if (m_reservadas > 0) {
            chave = m_proxima++;
            --m_reservadas;
        } else {
            chave = dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
        }
        // The values follow the order of the markers. The date is bound twice, for the movement
        // and for the entry; the money columns are 0 in the statement itself, so the line carries
        // a quantity and no value.
        m_insere.executa({chave, m_movimento, idMercadoria, vendedor, numero(quantidade), codGrade, m_data, m_data, m_hora});
    }

private:
    int m_movimento;
    QDate m_data;
    QTime m_hora;
    int m_proxima = 0, m_reservadas = 0;
    ComandoPreparado m_insere{dmSYS->SQLConn,
                              QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, ID_VENDEDOR, "
                                             "QUANTIDADE, VALORCUSTO, VALORMERCADORIA, VALORTOTAL, TIPO, CODGRADE, DTMOVIMENTO, "
                                             "DTLANCAMENTO, HRLANCAMENTO) VALUES (?, ?, ?, ?, ?, 0, 0, 0, 'M', ?, ?, ?, ?)")};
};

} // namespace

ConfiguracaoBalanco ConfiguracaoBalanco::LeParametros()
{
    ConfiguracaoBalanco c;
    // Any count type but 2 counts by counter and page.
    c.tipoBalanco = inteiro(QStringLiteral("ES_TIPOBALANCO"), 1) == 2 ? 2 : 1;
    // Kept as read: LancaBalanco gives the values different meanings when it looks for the line
    // that takes a count.
    c.qteBalanco = inteiro(QStringLiteral("ES_QTE_BALANCO"));
    c.qteAutomatica = PegaParametro(QStringLiteral("ES_BAL_QTE_AUT")).Ligado();
    c.balConferente = PegaParametro(QStringLiteral("ES_BAL_CONFERENTE")).Ligado();
    c.grades = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    // Only type 1 can count the fiscal balance. With type 2 the parameter is ignored, and the
    // count column and the adjustment movement stay on the grade side.
    c.saldoFiscal = c.tipoBalanco == 1 && PegaParametro(QStringLiteral("GE_SOMENTE_FI")).Ligado();
    return c;
}

// ZeraMercadoriasNaoLancadas uses this column too, so its zero counts land where the typed ones
// do.
QString ConfiguracaoBalanco::colunaContagem() const
{
    return tipoBalanco != 2 && saldoFiscal ? QStringLiteral("NOVOSALDOC") : QStringLiteral("NOVOSALDOF");
}

// Keeps the two kinds of type 1 count apart in the shared table: a fiscal count is in NOVOSALDOC
// and takes lines whose NOVOSALDOF is null, and the other way round. The text begins with AND, so
// it must follow a condition. Type 2 can have both columns filled on one line and gets no filter.
QString ConfiguracaoBalanco::sufixo() const
{
    if (tipoBalanco != 1) return QString();
    return saldoFiscal ? QStringLiteral(" AND NOVOSALDOF IS NULL") : QStringLiteral(" AND NOVOSALDOC IS NULL");
}

// Checks a page before typing begins and writes nothing. LancaBalanco repeats the owner check when
// a line is stored, because another typist may start the page in between. Type 1 needs a counter
// as well as a page.
void ConfirmaPaginaBalanco(int pagina, int digitador, int contador, const ConfiguracaoBalanco& c)
{
    if (pagina <= 0 || (c.tipoBalanco == 1 && contador <= 0)) throw RecusaBalanco(QStringLiteral("Todos os dados são obrigatórios!"));
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 B.ID_FUNCIONARIO, F.APELIDO FROM EST_BALANCO B "
                                                "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = B.ID_FUNCIONARIO "
                                                "WHERE B.DATA = ? AND B.PAGINA = ? AND B.ID_FUNCIONARIO IS NOT NULL "
                                                "ORDER BY B.ID_BALANCO"),
                                 {DataBalancoAberto, pagina});
    if (q.next()) {
        // The typist who already has the page goes on at once, without the finished-page test
        // below.
        if (q.value(0).toInt() != digitador)
            throw RecusaBalanco(QStringLiteral("Usuário ") + q.value(1).toString().trimmed() +
                                QStringLiteral(" já está com esta página."));
        return;
    }
    // Adjusted lines carry the day of their adjustment, so a page number stays closed for three
    // dates: on the 10th, lines of the 10th, 9th and 8th still refuse it. Lines with neither
    // typist nor checker, as GravaSaldosNoBalanco writes them, do not count.
    const QDate hoje = DataServidor();
    QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM EST_BALANCO WHERE PAGINA = ? AND DATA IN (?, ?, ?) "
                                                "AND COALESCE(ID_FUNCIONARIO, 0) + COALESCE(ID_CONFERENTE, 0) > 0"),
                                 {pagina, hoje, hoje.addDays(-1), hoje.addDays(-2)});
    if (f.next()) throw RecusaBalanco(QStringLiteral("Página Finalizada."));
}

// Stores one typed count and returns the key of the line it ended on. After the page is taken the
// path splits: with a checker the quantity goes to NOVOSALDOC and the work ends there; without
// one, a line is found or made and the configured column is written. A grade of 0 or less is
// stored as 1.
int LancaBalanco(const LancamentoBalanco& l, const ConfiguracaoBalanco& c)
{
    const int grade = l.codGrade > 0 ? l.codGrade : 1;
    double quantidade = l.quantidade;
    // With the automatic quantity, anything under 1 becomes 1: 0 and 0.5 are both stored as 1.
    if (c.qteAutomatica && quantidade < 1) quantidade = 1;
    const QString coluna = c.colunaContagem();
    return emTransacao([&]() -> int {
        // The page's row is taken first: a typist who wrote a line of it meanwhile is seen below.
        dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO EST_BALANCO_PAGINA (PAGINA) VALUES (?) MATCHING (PAGINA)"), {l.pagina});
        // A line whose typist is null does not satisfy "<>" in SQL, so it does not hold the page
        // against anyone.
        QSqlQuery dono = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 F.APELIDO FROM EST_BALANCO B "
                                                       "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = B.ID_FUNCIONARIO "
                                                       "WHERE B.DATA = ? AND B.PAGINA = ? AND B.ID_FUNCIONARIO <> ?"),
                                        {DataBalancoAberto, l.pagina, l.digitador});
        if (dono.next())
            throw RecusaBalanco(QStringLiteral("Usuário ") + dono.value(0).toString().trimmed() +
                                QStringLiteral(" já está com esta página."));
        const QTime agora = HoraServidor();
        if (l.conferente > 0) {
            // A check count: the line of the page still without one (with quantities added up,
            // also one whose check is below its count).
            const QString soma = c.qteBalanco == 2 ? QStringLiteral(" OR NOVOSALDOC < NOVOSALDOF") : QString();
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_BALANCO FROM EST_BALANCO WHERE DATA = ? AND PAGINA = ? "
                                                        "AND ID_MERCADORIA = ? AND CODGRADE = ? AND (NOVOSALDOC IS NULL") +
                                             soma + QStringLiteral(") ORDER BY ID_BALANCO"),
                                         {DataBalancoAberto, l.pagina, l.idMercadoria, grade});
            // With ES_QTE_BALANCO 2 and a count of 10, a check of 4 leaves 4 < 10, so a second
            // check of 6 finds the same line and makes it 10; a third finds no line and gets a new
            // one. In the other modes a line that has a check is not taken by another.
            if (q.next()) {
                const int id = q.value(0).toInt();
                dmSYS->Executa(c.qteBalanco == 2
                                   ? QStringLiteral("UPDATE EST_BALANCO SET NOVOSALDOC = COALESCE(NOVOSALDOC, 0) + ?, ID_CONFERENTE = ? "
                                                    "WHERE ID_BALANCO = ?")
                                   : QStringLiteral("UPDATE EST_BALANCO SET NOVOSALDOC = ?, ID_CONFERENTE = ? WHERE ID_BALANCO = ?"),
                               {numero(quantidade), l.conferente, id});
                return id;
            }
            const int id = dmSYS->NovoCodigo(QStringLiteral("ID_BALANCO"));
            // A product checked but not counted gets a line of its own. The insert leaves
            // NOVOSALDOF out, and LimpaConferenciaBalanco takes a null there to mean that the line
            // exists only for the check.
            dmSYS->Executa(QStringLiteral("INSERT INTO EST_BALANCO (ID_BALANCO, ID_MERCADORIA, CODGRADE, DATA, HORA, ID_FUNCIONARIO, "
                                          "ID_CONFERENTE, NOVOSALDOC, PAGINA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {id, l.idMercadoria, grade, DataBalancoAberto, agora, l.digitador, l.conferente, numero(quantidade),
                            l.pagina});
            return id;
        }
        int id = 0;
        // ES_QTE_BALANCO decides which line takes the count. 3 makes a new line for every count; 2
        // adds to the line on the same page; 1 looks on all pages and refuses a product found on
        // another one; 0 looks on all pages and overwrites the line it finds.
        if (c.qteBalanco != 3) {
            const QString ondeProcura = c.qteBalanco >= 2 ? QStringLiteral(" AND PAGINA = ?") : QString();
            QVariantList v{DataBalancoAberto, l.idMercadoria, grade};
            if (c.qteBalanco >= 2) v << l.pagina;
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_BALANCO, PAGINA, ID_CONFERENTE FROM EST_BALANCO "
                                                        "WHERE DATA = ? AND ID_MERCADORIA = ? AND CODGRADE = ?") +
                                             ondeProcura + c.sufixo() + QStringLiteral(" ORDER BY ID_BALANCO"),
                                         v);
            if (q.next()) {
                if (c.qteBalanco == 1 && q.value(1).toInt() != l.pagina)
                    throw RecusaBalanco(QStringLiteral("Mercadoria já lançada para outro conferente!\rPágina: ") +
                                        q.value(1).toString() + QStringLiteral("\rConferente: ") + q.value(2).toString());
                id = q.value(0).toInt();
            }
        }
        // A new line starts at 0 and the update below puts the quantity in, so found and new lines
        // share the last step.
        if (id == 0) {
            id = dmSYS->NovoCodigo(QStringLiteral("ID_BALANCO"));
            // Type 2 with a separate check leaves the checker null until a check count names one;
            // without a separate check the typist is stored. Type 1 stores the counter given with
            // the entry.
            const QVariant conferente = c.tipoBalanco == 2 ? (c.balConferente ? QVariant() : QVariant(l.digitador))
                                                           : QVariant(l.contador);
            dmSYS->Executa(QStringLiteral("INSERT INTO EST_BALANCO (ID_BALANCO, ID_MERCADORIA, CODGRADE, DATA, HORA, ID_CONFERENTE, "
                                          "PAGINA, ") + coluna + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                           {id, l.idMercadoria, grade, DataBalancoAberto, agora, conferente, l.pagina});
        }
        // Counts of 5 and then 3 on one line leave 8 in mode 2 and 3 in the others; COALESCE lets
        // the sum begin on a null column. The same update writes the typist, which is what marks
        // the page as taken.
        const QString valor = c.qteBalanco == 2 ? QStringLiteral("COALESCE(") + coluna + QStringLiteral(", 0) + ?") : QStringLiteral("?");
        dmSYS->Executa(QStringLiteral("UPDATE EST_BALANCO SET ") + coluna + QStringLiteral(" = ") + valor +
                           QStringLiteral(", ID_FUNCIONARIO = ? WHERE ID_BALANCO = ?"),
                       {numero(quantidade), l.digitador, id});
        return id;
    });
}

// Undoes the check of one line and keeps its count. Without a NOVOSALDOF nothing would be left on
// the line, so it is deleted. False means that the line no longer exists.
bool LimpaConferenciaBalanco(int idBalanco)
{
    return emTransacao([&] {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOVOSALDOF FROM EST_BALANCO WHERE ID_BALANCO = ?"), {idBalanco});
        if (!q.next()) return false;
        if (q.value(0).isNull())
            dmSYS->Executa(QStringLiteral("DELETE FROM EST_BALANCO WHERE ID_BALANCO = ?"), {idBalanco});
        else
            dmSYS->Executa(QStringLiteral("UPDATE EST_BALANCO SET NOVOSALDOC = NULL, ID_CONFERENTE = NULL WHERE ID_BALANCO = ?"),
                           {idBalanco});
        return true;
    });
}

namespace {

// One open count line on its way to the adjustment. The counts stay QVariant so that null, which
// is not counted, remains different from a count of 0.
struct LinhaAcerto {
    int id = 0, produto = 0, grade = 1;
    QVariant digitador;
    QVariant contagemF, contagemC;
    QString descricao;
};

// Scope 1 takes the open lines of all pages; other scopes take one page and, unless the type is 2,
// one counter. The order puts a product's lines side by side, which the grouping in AcertaBalanco
// needs.
QList<LinhaAcerto> linhasDoAcerto(const PedidoAcertoBalanco& p, const ConfiguracaoBalanco& c)
{
    QString onde = QStringLiteral("B.DATA = ?");
    QVariantList v{DataBalancoAberto};
    if (p.escopo != 1) {
        onde += QStringLiteral(" AND B.PAGINA = ?");
        v << p.pagina;
        if (c.tipoBalanco != 2) {
            onde += QStringLiteral(" AND B.ID_CONFERENTE = ?");
            v << p.contador;
        }
    }
    // The left join keeps count lines whose product row is missing. sufixo() names its column
    // without a table, so the alias is put in here.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT B.ID_BALANCO, B.ID_MERCADORIA, B.CODGRADE, B.ID_FUNCIONARIO, B.NOVOSALDOF, "
                                                "B.NOVOSALDOC, M.DESCRICAO FROM EST_BALANCO B "
                                                "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = B.ID_MERCADORIA WHERE ") +
                                     onde + c.sufixo().replace(QStringLiteral(" NOVOSALDO"), QStringLiteral(" B.NOVOSALDO")) +
                                     QStringLiteral(" ORDER BY M.DESCRICAO, B.ID_MERCADORIA, B.ID_BALANCO"),
                                 v);
    QList<LinhaAcerto> linhas;
    while (q.next())
        linhas.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).isNull() ? 1 : q.value(2).toInt(), q.value(3),
                       q.value(4), q.value(5), q.value(6).toString()});
    return linhas;
}

// Null plus null stays null and null plus 3 is 3, so grouping does not turn a column without
// counts into 0.
QVariant soma(const QVariant& a, const QVariant& b)
{
    if (a.isNull()) return b;
    if (b.isNull()) return a;
    return a.toDouble() + b.toDouble();
}

} // namespace

// Turns open count lines into lines of the adjustment movement. Type 1 posts the balance less the
// count; type 2 keeps one line per product and day, and per grade when grades are in use, and lets
// later counts reduce it. CriaMovimentoAcerto runs first, the posting is one transaction, and
// balances are reprocessed after its commit. In the result, `itens` counts the adjustment lines
// inserted and `linhas` the count lines closed.
ResultadoAcertoBalanco AcertaBalanco(const PedidoAcertoBalanco& p, const ConfiguracaoBalanco& c,
                                     const std::function<void(const QString&)>& progresso)
{
    auto passo = [&](const QString& t) {
        if (progresso) progresso(t);
    };
    const bool diferenca = c.tipoBalanco != 2;
    const bool fiscal = diferenca && c.saldoFiscal;
    const int movimento = fiscal ? MovimentoAcertoSaldo : MovimentoAcertoGrade;
    passo(QStringLiteral("Verificando movimento de Acerto..."));
    CriaMovimentoAcerto(movimento, fiscal ? 0 : 1);
    if (p.escopo == 1 && diferenca) {
        passo(QStringLiteral("Reprocessando Saldos do Estoque..."));
        ReprocessaTodoEstoque();
    }
    ResultadoAcertoBalanco r;
    QList<int> produtos;
    {
        Transacao t(dmSYS->SQLConn);
        passo(QStringLiteral("Preparando Lote..."));
        QList<LinhaAcerto> linhas = linhasDoAcerto(p, c);
        // Only type 1 groups, because it compares one total count with the balance; type 2 adds
        // the counts up on the day's line instead.
        if (diferenca) {
            passo(QStringLiteral("Agrupando Lote..."));
            // Lines of one product and grade next to each other become one, the counts added up.
            QList<LinhaAcerto> agrupadas;
            // Prepared at the first repeated line, so a batch without repeats does not pay for
            // them.
            std::optional<ComandoPreparado> apaga, juntaContagens;
            for (const LinhaAcerto& l : linhas) {
                passo(QStringLiteral("Agrupando ") + l.descricao);
                // Only the last kept line is compared, so this rests on the order of
                // linhasDoAcerto. Counts of 4 and 3 leave 7 on the first line and delete the
                // second; a third count of 2 makes it 9.
                if (!agrupadas.isEmpty() && agrupadas.last().produto == l.produto && agrupadas.last().grade == l.grade) {
                    LinhaAcerto& primeira = agrupadas.last();
                    primeira.contagemF = soma(primeira.contagemF, l.contagemF);
                    primeira.contagemC = soma(primeira.contagemC, l.contagemC);
                    if (!apaga) {
                        apaga.emplace(dmSYS->SQLConn, QStringLiteral("DELETE FROM EST_BALANCO WHERE ID_BALANCO = ?"));
                        juntaContagens.emplace(dmSYS->SQLConn,
                                     QStringLiteral("UPDATE EST_BALANCO SET NOVOSALDOF = ?, NOVOSALDOC = ? WHERE ID_BALANCO = ?"));
                    }
                    apaga->executa({l.id});
                    juntaContagens->executa({primeira.contagemF.isNull() ? QVariant() : QVariant(numero(primeira.contagemF.toDouble())),
                                   primeira.contagemC.isNull() ? QVariant() : QVariant(numero(primeira.contagemC.toDouble())),
                                   primeira.id});
                    continue;
                }
                agrupadas.append(l);
            }
            linhas = agrupadas;
        }
        passo(QStringLiteral("Lançando movimento de Acerto..."));
        const QDate hoje = DataServidor();
        const QTime agora = HoraServidor();
        // Type 1 reads the column of the balance it adjusts. Type 2 reads the check when a
        // separate check is in use, and the typed count otherwise.
        const bool colunaC = diferenca ? fiscal : c.balConferente;
        // Keeps a product from entering `produtos` twice; the list serves both the reading of the
        // balances and ReprocessaSaldos at the end.
        QSet<int> vistos;
        for (const LinhaAcerto& l : linhas)
            if (!vistos.contains(l.produto)) {
                vistos.insert(l.produto);
                produtos << l.produto;
            }
        // The balances of the counted products as their lines stand, read at once; each line
        // written below is added to its balance here too (a product counted again further on
        // starts from the balance the first line left).
        QHash<ChaveSaldo, double> saldos = saldosDasLinhas(produtos, fiscal, c.grades);
        // Must give the same key as saldosDasLinhas: the grade when grades are in use, else 0.
        // With another key a balance would not be found and would be read as 0.
        auto chave = [&](const LinhaAcerto& l) { return ChaveSaldo{l.produto, c.grades ? l.grade : 0}; };
        ItensAcerto itens(movimento, hoje, agora);
        // Count type 1: every difference worked out before anything is written, so that the keys
        // of the new lines are drawn in one trip.
        QList<double> diferencas;
        if (diferenca) {
            const int sinal = sinalDoMovimento(movimento, fiscal);
            int novas = 0;
            for (const LinhaAcerto& l : linhas) {
                // The reference creates a missing balance as 0 and lets the line's effect be added
                // to it. With balance 10 and count 7 the difference is 3, and with a sign of -1
                // the balance becomes 7, the count.
                double& saldo = saldos[chave(l)];
                const double acerto = saldo - (colunaC ? l.contagemC : l.contagemF).toDouble();
                // Zero differences go into the list as well, so that its positions match those of
                // `linhas` in the writing loop.
                diferencas << acerto;
                if (zero(acerto)) continue;
                ++novas;
                saldo += sinal * acerto;
            }
            // Both loops use the same zero test, so the number of keys reserved is the number of
            // lines inserted.
            itens.reserva(novas);
        }
        // Stays empty without grades, so the merge is not prepared; the tests further down use the
        // empty optional to skip it.
        std::optional<GradesMercadoria> gradesMercadoria;
        if (c.grades) gradesMercadoria.emplace();
        std::optional<ComandoPreparado> itemDoDia, somaItemDoDia;
        if (!diferenca) {
            itemDoDia.emplace(dmSYS->SQLConn, QStringLiteral("SELECT FIRST 1 ID_ITENSMOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                             "AND ID_MERCADORIA = ? AND DTMOVIMENTO = ?") +
                                                  (c.grades ? QStringLiteral(" AND CODGRADE = ?") : QString()));
            somaItemDoDia.emplace(dmSYS->SQLConn,
                                  QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = QUANTIDADE - ? WHERE ID_ITENSMOVIMENTO = ?"));
        }
        ComandoPreparado carimba(dmSYS->SQLConn, QStringLiteral("UPDATE EST_BALANCO SET DATA = ?, HORA = ?, ACERTO = ? WHERE ID_BALANCO = ?"));
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const LinhaAcerto& l = linhas[i];
            const QVariant contado = colunaC ? l.contagemC : l.contagemF;
            const QVariant grade = c.grades ? QVariant(l.grade) : QVariant();
            double acerto = 0;
            if (diferenca) {
                passo(QStringLiteral("Acertando ") + l.descricao);
                acerto = diferencas[i];
                if (!zero(acerto)) {
                    if (gradesMercadoria) gradesMercadoria->garante(l.produto, l.grade);
                    itens.insere(l.produto, l.digitador, acerto, grade);
                    ++r.itens;
                }
            } else if (!contado.isNull()) {
                // The day's line of the product takes every count of it that day; the first one
                // brings the balance to the count.
                passo(QStringLiteral("Acertando ") + l.descricao);
                // Balance 10 and a first count of 4 write a line of 6; a second count of 3 takes
                // it to 3, which is 10 less both counts. A line without a count in the chosen
                // column posts nothing but is still closed below.
                acerto = contado.toDouble();
                // Order and number of the values must match the markers of itemDoDia, where the
                // grade is present only when grades are in use.
                QVariantList v{movimento, l.produto, hoje};
                if (c.grades) v << l.grade;
                QSqlQuery& q = itemDoDia->executa(v);
                const QVariant doDia = q.next() ? q.value(0) : QVariant();
                // The key is copied before the cursor is closed, and the statement is then free to
                // run for the next line.
                q.finish();
                if (doDia.isValid()) {
                    somaItemDoDia->executa({numero(acerto), doDia});
                } else {
                    if (gradesMercadoria) gradesMercadoria->garante(l.produto, l.grade);
                    itens.insere(l.produto, QVariant(), saldos.value(chave(l)) - acerto, grade);
                    ++r.itens;
                }
            }
            // Replacing the open date takes the line out of the open count, and
            // ConfirmaPaginaBalanco knows a finished page by the new one. Lines without a
            // difference are closed too. ACERTO receives the difference in type 1 and the count in
            // type 2.
            carimba.executa({hoje, agora, numero(acerto), l.id});
            ++r.linhas;
        }
        // Adding to a line that already existed that day does not count in `itens`, so it alone
        // does not change the movement's stamp.
        if (r.itens > 0)
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DT_INC_ALT = ?, HR_INC_ALT = ? WHERE ID_MOVIMENTO = ?"),
                           {hoje, agora, movimento});
        passo(QStringLiteral("Esvaziando dados do Lote de Acerto..."));
        // The block ends right after the commit, so the transaction object is gone before the
        // reprocessing starts.
        t.commit();
    }
    // Scope 1 reprocesses the whole stock and scope 2 only the products of the batch, unless type
    // 2 was asked to leave that to a manual run. Other scopes reprocess nothing here.
    if (p.escopo == 1) {
        passo(QStringLiteral("Reprocessando Saldos do Estoque..."));
        ReprocessaTodoEstoque();
    } else if (p.escopo == 2 && !(c.tipoBalanco == 2 && p.reprocManual)) {
        ReprocessaSaldos(produtos);
    }
    return r;
}

// Lists products with a positive grade balance and no line in EST_BALANCO under any date, so a
// line closed by an earlier adjustment also keeps its product out. A product that comes in several
// rows keeps the first one by CODIGO_PADRAO.
QList<MercadoriaNaoLancada> MercadoriasNaoLancadas()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT V.CODIGO, V.CODIGO_PADRAO, V.DESCRICAO, V.SALDOGRADE "
                                                "FROM VW_MERCADORIA_CODIGO_PADRAO V WHERE V.SALDOGRADE > 0 AND NOT EXISTS "
                                                "(SELECT 1 FROM EST_BALANCO B WHERE B.ID_MERCADORIA = V.CODIGO) "
                                                "ORDER BY V.CODIGO_PADRAO, V.CODIGO"));
    QList<MercadoriaNaoLancada> r;
    QSet<int> vistos;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (vistos.contains(id)) continue;
        vistos.insert(id);
        r.append({id, q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()});
    }
    return r;
}

// Gives the products nobody counted a count of 0 on the page PaginaNaoLancadas, with the typist
// also stored as checker. A type 1 adjustment then posts their whole balance as the difference: 8
// less 0 is 8. Returns how many lines were added.
int ZeraMercadoriasNaoLancadas(int digitador, int codGrade, const ConfiguracaoBalanco& c)
{
    // Read once, outside the part that is retried, so another attempt inserts the same products.
    const QList<MercadoriaNaoLancada> faltam = MercadoriasNaoLancadas();
    return emTransacao([&] {
        const QTime agora = HoraServidor();
        for (const MercadoriaNaoLancada& m : faltam)
            dmSYS->Executa(QStringLiteral("INSERT INTO EST_BALANCO (ID_BALANCO, ID_MERCADORIA, CODGRADE, DATA, HORA, ID_CONFERENTE, "
                                          "ID_FUNCIONARIO, PAGINA, ") + c.colunaContagem() +
                               QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                           {dmSYS->NovoCodigo(QStringLiteral("ID_BALANCO")), m.id, codGrade > 0 ? codGrade : 1, DataBalancoAberto,
                            agora, digitador, digitador, PaginaNaoLancadas});
        return int(faltam.size());
    });
}

// Starts by emptying the labels, then sends the counted products. Only the first line of a product
// and grade is used, so quantities of repeated lines are not added up, and the fraction is cut
// off: 2.7 gives 2.
void EnviaBalancoParaEtiquetas(const QList<LinhaEtiquetaBalanco>& linhas)
{
    Etiquetas::Esvazia();
    QSet<QPair<int, int>> postas;
    for (const LinhaEtiquetaBalanco& l : linhas) {
        const QPair<int, int> chave{l.idMercadoria, l.codGrade > 0 ? l.codGrade : 1};
        if (postas.contains(chave)) continue;
        postas.insert(chave);
        Etiquetas::Adiciona(chave.first, chave.second, int(l.quantidade));
    }
}

// Replaces everything in EST_BALANCO, open counts included, by the current balances: the fiscal
// one in NOVOSALDOC and the grade one in NOVOSALDOF. The run itself is recorded in
// EST_BALANCO_SALDOS, and one transaction covers the deletes and the new rows. Returns the number
// of products stored.
int GravaSaldosNoBalanco(int usuario, const std::function<void(const QString&)>& progresso)
{
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("DELETE FROM EST_BALANCO"));
    dmSYS->Executa(QStringLiteral("DELETE FROM EST_BALANCO_SALDOS"));
    // One moment serves all the rows and the record of the run, because RestauraSaldosBalanco
    // finds the rows by exactly that date and time.
    const QDateTime agora = MomentoServidor();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODIGO, DESCRICAO, SALDO, SALDOGRADE FROM VW_MERCADORIA_CODIGO_PADRAO "
                                                "WHERE CODIGO >= 0 ORDER BY CODIGO"));
    // The insert names no typist, and RestauraSaldosBalanco asks for that null, so that a typed
    // count is not read as a stored balance.
    ComandoPreparado insere(dmSYS->SQLConn, QStringLiteral("INSERT INTO EST_BALANCO (ID_BALANCO, ID_MERCADORIA, CODGRADE, DATA, HORA, "
                                                           "NOVOSALDOC, NOVOSALDOF, PAGINA) VALUES (?, ?, 1, ?, ?, ?, ?, 1)"));
    int chave = 1, produtos = 0;
    QSet<int> vistos;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (vistos.contains(id)) continue;
        vistos.insert(id);
        insere.executa({++chave, id, agora.date(), agora.time(), numero(q.value(2).toDouble()), numero(q.value(3).toDouble())});
        ++produtos;
        if (progresso) progresso(QString::number(id) + QStringLiteral(" - ") + q.value(1).toString());
    }
    dmSYS->Executa(QStringLiteral("INSERT INTO EST_BALANCO_SALDOS (DATA, HORA, ID_FUNCIONARIO, PRODUTOS) VALUES (?, ?, ?, ?)"),
                   {agora.date(), agora.time(), usuario > 0 ? QVariant(usuario) : QVariant(), produtos});
    t.commit();
    return produtos;
}

// Tells whether a stored set exists, not whether it has been restored already.
bool SaldosGravadosNoBalanco()
{
    return dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM EST_BALANCO_SALDOS")).next();
}

// Brings one of the two balances back to its value in the latest stored set by posting the
// differences on the matching adjustment movement. Grade and fiscal balances are separate runs
// with separate marks, so each can be restored once per set. Returns the number of lines posted.
int RestauraSaldosBalanco(bool grade, const std::function<void(const QString&)>& progresso)
{
    const int movimento = grade ? MovimentoAcertoGrade : MovimentoAcertoSaldo;
    CriaMovimentoAcerto(movimento, grade ? 1 : 0);
    int linhas = 0;
    {
        Transacao t(dmSYS->SQLConn);
        QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 DATA, HORA FROM EST_BALANCO_SALDOS ORDER BY DATA DESC, HORA DESC"));
        if (!s.next())
            throw RecusaBalanco(QStringLiteral("Não há saldos gravados no EST_BALANCO pela limpeza do banco de dados."));
        const QVariant data = s.value(0), hora = s.value(1);
        // Taken before anything is posted: a second press (or another workstation) finds it done.
        const QString coluna = grade ? QStringLiteral("RESTAURADO_GRADE") : QStringLiteral("RESTAURADO_FISCAL");
        // The update only matches while the mark is still 'N', so the number of affected rows
        // tells who came first. It shares the transaction with the lines and is not committed
        // without them.
        QSqlQuery marca = dmSYS->Executa(QStringLiteral("UPDATE EST_BALANCO_SALDOS SET ") + coluna + QStringLiteral(" = 'S' WHERE DATA = ? "
                                                                                                            "AND HORA = ? AND ") +
                                             coluna + QStringLiteral(" = 'N'"),
                                         {data, hora});
        if (marca.numRowsAffected() < 1)
            throw RecusaBalanco(grade ? QStringLiteral("O SALDO GRADE destes saldos já foi gravado.")
                                      : QStringLiteral("O SALDO FISCAL destes saldos já foi gravado."));
        const QDate hoje = DataServidor();
        const QTime agora = HoraServidor();
        // Every product's balance as its lines stand now, in one reading: the lines read in the
        // order they are stored and sorted (grouped on an expression, so that the engine does not
        // walk the product index fetching the lines one by one).
        QHash<int, double> saldos;
        // Lines with sign 0 add nothing and are left out. A product with no remaining line has no
        // entry and is read as 0 below.
        QSqlQuery somas = dmSYS->Executa(grade ? QStringLiteral("SELECT ID_MERCADORIA + 0, SUM(QUANTIDADE * SINALGRADE) FROM "
                                                            "ENS_ITENSMOVIMENTO WHERE SINALGRADE <> 0 GROUP BY 1")
                                           : QStringLiteral("SELECT ID_MERCADORIA + 0, SUM(QUANTIDADE * SINALSALDO) FROM "
                                                            "ENS_ITENSMOVIMENTO WHERE SINALSALDO <> 0 GROUP BY 1"));
        while (somas.next()) saldos.insert(somas.value(0).toInt(), somas.value(1).toDouble());
        QList<QPair<int, double>> lancamentos;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT B.ID_MERCADORIA, B.NOVOSALDOF, B.NOVOSALDOC, M.DESCRICAO FROM EST_BALANCO B "
                                                    "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = B.ID_MERCADORIA "
                                                    "WHERE B.DATA = ? AND B.HORA = ? AND B.ID_FUNCIONARIO IS NULL ORDER BY B.ID_BALANCO"),
                                     {data, hora});
        while (q.next()) {
            const int id = q.value(0).toInt();
            // Current balance less stored balance: 12 now and 10 stored gives a line of 2. A
            // product already at its stored value gets no line.
            const double quantidade = saldos.value(id) - (grade ? q.value(1) : q.value(2)).toDouble();
            if (progresso) progresso(QString::number(id) + QStringLiteral(" - ") + q.value(3).toString());
            if (!zero(quantidade)) lancamentos.append({id, quantidade});
        }
        ItensAcerto itens(movimento, hoje, agora);
        // The list is complete at this point, so its size is the exact number of keys needed.
        itens.reserva(int(lancamentos.size()));
        for (const auto& [id, quantidade] : lancamentos) itens.insere(id, 1, quantidade, QVariant());
        linhas = int(lancamentos.size());
        t.commit();
    }
    return linhas;
}

namespace {

// Null in STATUS or ATIVO counts as active. A product with status 'E' or switched off is refused
// with the same message as an unknown code.
int mercadoriaAtiva(int id)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ? "
                                                "AND (STATUS IS NULL OR STATUS <> 'E') AND (ATIVO IS NULL OR ATIVO = 1)"),
                                 {id});
    if (!q.next()) throw RecusaBalanco(QStringLiteral("Código não encontrado!"));
    return id;
}

// How many leading characters of a code are the product id.
int tamanhoCodigoDoSistema(const QString& codigo)
{
    // With alphanumeric grades the id reaches up to the first hyphen of the mask: a mask of the
    // form 999999-AAA gives 6. Without a hyphen, or with one in first place, the rules below
    // decide.
    if (UsaCodigoGradeAlfa()) {
        const int traco = int(PegaParametro(QStringLiteral("GE_MASCARA_GRADE")).Texto().indexOf(QLatin1Char('-')));
        if (traco > 0) return traco;
    }
    if (UsaCodigoGrade()) return 5;
    const QString mascara = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed();
    // Without a mask the whole code is the id. With a mask of 6 characters, 00012307 is cut to
    // 000123, which is product 123.
    return mascara.isEmpty() ? int(codigo.size()) : int(mascara.size());
}

// Letters, an empty text and a number too large for int all fail the conversion and are invalid
// codes; a valid number without an active product gets the "not found" message instead.
int porCodigoDoSistema(const QString& codigo)
{
    bool ok = false;
    const int id = codigo.left(tamanhoCodigoDoSistema(codigo)).toInt(&ok);
    if (!ok) throw RecusaBalanco(QStringLiteral("Código Inválido!"));
    return mercadoriaAtiva(id);
}

// Looks the text up under the code type in ES_COD_PADRAO. With group-sequence codes there is one
// direct lookup and the result has no code text; otherwise AchaMercadoria searches, and the
// product's own code is returned beside its id.
CodigoResolvidoBalanco porCodigoPadrao(const QString& codigo)
{
    const int tipo = inteiro(QStringLiteral("ES_COD_PADRAO"));
    if (PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado()) {
        // Group-sequence codes are typed whole.
        const int id = TdmEST::MercadoriaPorCodigoDoTipo(tipo, codigo);
        if (!id) throw RecusaBalanco(QStringLiteral("Código não encontrado!"));
        return {id, QString()};
    }
    const int achou = AchaMercadoria(codigo, QStringLiteral("C"));
    if (achou == 0) throw RecusaBalanco(QStringLiteral("Código não encontrado!"));
    // A negative answer returns an empty result without a message, unlike 0, which is refused.
    if (achou < 0) return {};
    // The product found is read from the Tag of dmEST's data set, so it has to be taken before
    // another search runs.
    const int id = dmEST->cdsCodigoPadrao->Tag;
    return {id, dmEST->CodigoDoTipo(id, tipo).trimmed()};
}

} // namespace

// VE_CODIGO_PREFERIDO decides how a typed code is read: 4 and 7 as a barcode, 2 as the standard
// code, other values as the system code. `alternativo` asks for the second reading: the system
// code when the preference is 4, the standard code for the rest.
CodigoResolvidoBalanco ResolveCodigoBalanco(const QString& texto, bool alternativo)
{
    const QString codigo = texto.trimmed();
    const int preferido = inteiro(QStringLiteral("VE_CODIGO_PREFERIDO"));
    bool digitos = !codigo.isEmpty();
    for (QChar ch : codigo) digitos = digitos && ch.isDigit();
    const bool barras = !alternativo && (preferido == 4 || preferido == 7);
    // Mixed codes: a short number is the system code even where barcodes are read.
    const bool curto = PegaParametro(QStringLiteral("VE_BARRA_MISTURADA")).Ligado() && digitos && codigo.size() < 6;
    // With mixed codes on, 12345 is a system code and 123456 a barcode. A text with a letter in it
    // is looked up as a barcode at any length.
    if (barras && !curto) {
        const int id = TdmEST::MercadoriaPorCodigoDoTipo(inteiro(QStringLiteral("VE_CODIGO_BARRA")), codigo);
        if (!id) throw RecusaBalanco(QStringLiteral("Código de Barra Inválido!"));
        return {id, QString()};
    }
    // `barras` can only be true here for a short number, since the branch above returned or
    // refused the others.
    if (barras || (alternativo && preferido == 4)) return {porCodigoDoSistema(codigo), QString()};
    if (!alternativo && preferido != 2) return {porCodigoDoSistema(codigo), QString()};
    return porCodigoPadrao(codigo);
}

// The first six characters are the product id with zeros in front, and up to ten more are the
// grade name: 000123GG is product 123, grade GG. Written as 123GG the code is invalid, because its
// first six characters hold letters.
ProdutoGradeBalanco ResolveCodigoGradeAlfa(const QString& texto)
{
    const QString codigo = texto.trimmed().toUpper();
    bool ok = false;
    const int id = codigo.left(6).toInt(&ok);
    if (!ok) throw RecusaBalanco(QStringLiteral("Código Inválido!"));
    // The product must be active and have a row for the grade. An unknown grade and an unknown
    // product end in the same message.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 MG.CODGRADE FROM EST_MERCADORIAGRADE MG "
                                                "JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE "
                                                "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = MG.ID_MERCADORIA "
                                                "WHERE MG.ID_MERCADORIA = ? AND UPPER(G.NOME) = ? "
                                                "AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND (M.ATIVO IS NULL OR M.ATIVO = 1)"),
                                 {id, codigo.mid(6, 10).trimmed()});
    if (!q.next()) throw RecusaBalanco(QStringLiteral("Código não encontrado!"));
    return {id, q.value(0).toInt()};
}

// STARTING WITH takes "%" and "_" in the text as plain characters, unlike LIKE. When no active
// product matches, the answer is 0 and not a refusal, so the caller has to test for it.
int PrimeiraMercadoriaPorDescricao(const QString& texto)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_MERCADORIA FROM EST_MERCADORIA WHERE DESCRICAO STARTING WITH ? "
                                                "AND (STATUS IS NULL OR STATUS <> 'E') AND (ATIVO IS NULL OR ATIVO = 1) "
                                                "ORDER BY DESCRICAO"),
                                 {texto});
    return q.next() ? q.value(0).toInt() : 0;
}
