// The sale list's statement on the real views (modes, situations, periods, typed criteria with
// quotes bound) and the grouping of notes into one.
#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "sales/BuscaVenda.h"
#include "tests/sales/AmbienteVenda.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using RegrasPedido::Criterio;

// The fixture stores one note for each state the list must tell apart: n1 and n2 open, n3 closed,
// orc a quote, velha open but old, cupom a closed coupon. A test fills a filter, lista() builds
// the statement, runs it on the database and returns the note IDs, and the test compares the whole
// set, so a note too many fails as well as one missing.
struct ListaVenda : ::testing::Test {
    AmbienteVenda amb;
    int venda = 0, orcamento = 0;
    int davila = 0, silva = 0;
    int n1 = 0, n2 = 0, n3 = 0, orc = 0, cupom = 0, velha = 0;
    void SetUp() override
    {
        venda = amb.tipoNota(QStringLiteral("VENDA"));
        orcamento = amb.tipoNota(QStringLiteral("ORCAMENTO"), true);
        davila = amb.cliente(QStringLiteral("JOAO D'AVILA"));
        silva = amb.cliente(QStringLiteral("MARIA SILVA"));
        n1 = amb.nota(venda, davila, 100);
        n2 = amb.nota(venda, silva, 50);
        n3 = amb.nota(venda, silva, 70);
        amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {n3});
        orc = amb.nota(orcamento, davila, 30);
        velha = amb.nota(venda, davila, 10);
        // Sixty days falls outside the seven days lista() takes by default and inside the ninety a
        // test asks for.
        amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = CURRENT_DATE - 60 WHERE ID_MOVIMENTO = ?"), {velha});
        cupom = amb.nota(venda, silva, 20);
        // The coupon is closed today just as n3 is, so only its TIPO keeps it out of the closed
        // sale notes.
        amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '5', DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {cupom});
    }
    // The filter comes by value: the dates filled in here do not reach the caller's copy, so a
    // test can reuse its filter and change one field at a time. A missing start becomes seven days
    // ago and a missing end today.
    QList<int> lista(FiltroBuscaVenda f)
    {
        if (!f.de.isValid()) f.de = QDate::currentDate().addDays(-7);
        if (!f.ate.isValid()) f.ate = QDate::currentDate();
        const ConsultaBuscaVenda c = MontaBuscaVenda(f);
        DataSet* ds = amb.ens->cdsBuscaNotaSaida;
        // The data set is the shared one of the data module and is used again on every call. It is
        // closed and its old parameters dropped before the new ones are bound, since another
        // filter may bring other names.
        ds->Close();
        ds->setSQL(c.sql);
        ds->limpaParametros();
        for (auto it = c.valores.begin(); it != c.valores.end(); ++it) ds->setParametro(it.key(), it.value());
        ds->Open();
        QList<int> ids;
        for (ds->First(); !ds->Eof(); ds->Next()) ids << int(ds->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
        // The expected lists are written in the order the notes were created, so the IDs are put
        // in ascending order first. The order of the rows is not checked by this helper.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(ListaVenda, ModosSituacoesEPeriodo)
{
    FiltroBuscaVenda f;
    EXPECT_EQ(lista(f), (QList<int>{n1, n2}));   // open sale notes of the period, no quote, no coupon
    f.situacao = SituacaoBuscaVenda::Encerrada;
    EXPECT_EQ(lista(f), (QList<int>{n3}));
    f.situacao = SituacaoBuscaVenda::Todas;
    EXPECT_EQ(lista(f), (QList<int>{n1, n2, n3}));
    // Only the start moves; the end is still unset and lista() fills it with today. Ninety days
    // back reaches velha, sixty days old.
    f.de = QDate::currentDate().addDays(-90);
    EXPECT_EQ(lista(f), (QList<int>{n1, n2, n3, velha}));
    FiltroBuscaVenda q;
    q.modo = ModoBuscaVenda::Orcamentos;
    EXPECT_EQ(lista(q), (QList<int>{orc}));
    FiltroBuscaVenda c;
    c.modo = ModoBuscaVenda::Cupons;
    c.situacao = SituacaoBuscaVenda::Ativa;   // coupons are always the closed ones
    EXPECT_EQ(lista(c), (QList<int>{cupom}));

    // Deleted notes leave the list and appear under "Cancelada" by their cancellation date.
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E', DTEXCLUSAO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {n2});
    FiltroBuscaVenda canc;
    canc.situacao = SituacaoBuscaVenda::Cancelada;
    // Type 2 makes the period apply to the cancellation date, set to today just above.
    canc.tipoData = 2;
    EXPECT_EQ(lista(canc), (QList<int>{n2}));
    // A fresh filter lists open notes, where n1 and n2 stood at the start; n2 is gone now that its
    // STATUS is 'E'.
    EXPECT_EQ(lista(FiltroBuscaVenda{}), (QList<int>{n1}));
}

TEST_F(ListaVenda, CriteriosDigitadosComAspasSaoValoresEONumeroIgnoraOPeriodo)
{
    FiltroBuscaVenda f;
    f.situacao = SituacaoBuscaVenda::Todas;
    f.campo = 1;   // NOME/RAZÃO
    struct Caso {
        Criterio criterio;
        const char* texto;
        bool periodoComNome;
        QList<int> esperado;
    };
    // velha shows whether the period was applied: it appears only when the dates are left out. Any
    // term gives the notes of both customers, while all terms must meet in one name, so "MARIA
    // D'AVILA" finds nothing. The last text is looked up as it stands, quote included, and as no
    // name contains it the list is empty and not full.
    const Caso casos[] = {
        {Criterio::Contenha, "D'AVILA", false, {n1, velha}},          // a name search leaves the period out
        {Criterio::Contenha, "D'AVILA", true, {n1}},                  // unless VE_BUSCA_CLI_DATA keeps it
        {Criterio::ComeceCom, "JOAO D'", false, {n1, velha}},
        {Criterio::IgualA, "MARIA SILVA", false, {n2, n3}},
        {Criterio::QualquerTermo, "D'AVILA SILVA", false, {n1, n2, n3, velha}},
        {Criterio::TodosOsTermos, "MARIA D'AVILA", false, {}},
        {Criterio::Contenha, "' OR 1=1 --", false, {}},
    };
    for (const Caso& c : casos) {
        f.criterio = c.criterio;
        f.texto = QString::fromUtf8(c.texto);
        f.periodoComNome = c.periodoComNome;
        EXPECT_EQ(lista(f), c.esperado) << c.texto;
    }
    // The number typed ignores the period; the value compares as a number.
    const QString numeroVelha = amb.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {velha});
    f.campo = CampoBuscaNumero;
    f.criterio = Criterio::IgualA;
    f.texto = numeroVelha;
    // The filter has no dates, so lista() sets the last seven days; velha is found all the same,
    // which shows the number overrides the period.
    EXPECT_EQ(lista(f), (QList<int>{velha}));
    f.campo = 3;
    // The value is typed with a decimal comma and matches n2, stored as 50. The criterion is still
    // "equal to", left from the number search.
    f.texto = QStringLiteral("50,00");
    f.de = QDate::currentDate();
    EXPECT_EQ(lista(f), (QList<int>{n2}));
}

// A name without a period finds the matching customers and walk-in customers first; the rows and
// their order are those the view's name gives: the registered name wins over a walk-in one,
// walk-in names match without case or accents, and a note matching both ways shows once.
TEST_F(ListaVenda, NomeSemPeriodoLinhasDaVisaoPorNomeDoClienteOuAvulso)
{
    // The walk-in name hangs on the note and not on a customer, so one note can have both a
    // registered name and a walk-in one.
    const auto avulso = [&](int nota, const char* nome) {
        amb.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME) VALUES (?, ?)"), {nota, QString::fromUtf8(nome)});
    };
    // Customer 0 leaves the note without a registered name. The walk-in name is in lower case with
    // an accent, and both "SILVA" and "JOSE" have to find it.
    const int semCadastro = amb.nota(venda, 0, 15);
    avulso(semCadastro, "josé da silva");
    const int costa = amb.cliente(QStringLiteral("PEDRO COSTA"));
    const int deCosta = amb.nota(venda, costa, 25);
    avulso(deCosta, "SILVA DE FORA");               // the registered name is the one shown
    const int semNome = amb.cliente(QStringLiteral("SEM NOME"));
    amb.executa(QStringLiteral("UPDATE CLF_CLIFOR SET NOME = NULL WHERE ID_CLIFOR = ?"), {semNome});
    const int deSemNome = amb.nota(venda, semNome, 35);
    avulso(deSemNome, "ANA SILVA");                 // no registered name: the walk-in one
    // The IDs are collected in a list and not in a set, so n2 coming twice, once for each name,
    // would fail the comparison.
    avulso(n2, "MARIA SILVA");                      // both ways
    amb.nota(venda, silva, 5, QStringLiteral("E"));  // deleted: not in the list
    // Field 0 searches the trade name, held in another table. The accent in "Ávila" must not keep
    // the typed "AVILA" from matching.
    amb.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, NOMEFANTASIA) VALUES (?, 'Padaria Ávila')"), {davila});

    struct Caso {
        int campo;
        Criterio criterio;
        const char* texto;
        QList<int> esperado;
    };
    // "SILVA" must not bring deCosta, whose walk-in name has the word but whose registered name is
    // PEDRO COSTA; "SILVA FORA" finds nothing for the same reason.
    const Caso casos[] = {
        {1, Criterio::Contenha, "SILVA", {deSemNome, semCadastro, n2, n3}},
        {1, Criterio::ComeceCom, "JOSE", {semCadastro}},
        {1, Criterio::IgualA, "PEDRO COSTA", {deCosta}},
        {1, Criterio::TodosOsTermos, "SILVA FORA", {}},
        {0, Criterio::Contenha, "AVILA", {n1, velha}},
    };
    for (const Caso& c : casos) {
        FiltroBuscaVenda f;
        f.situacao = SituacaoBuscaVenda::Todas;
        f.campo = c.campo;
        f.criterio = c.criterio;
        f.texto = QString::fromUtf8(c.texto);
        // The period is yesterday alone, and no note of this test was issued then, so a single row
        // found proves that the dates were not used.
        f.de = f.ate = QDate::currentDate().addDays(-1);   // left out by a name search
        const ConsultaBuscaVenda consulta = MontaBuscaVenda(f);
        DataSet ds(amb.db(), consulta.sql);
        for (auto it = consulta.valores.begin(); it != consulta.valores.end(); ++it) ds.setParametro(it.key(), it.value());
        ds.Open();
        QList<int> ids;
        for (; !ds.Eof(); ds.Next()) ids << int(ds.FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
        // The names in the order the view itself gives them (rows of one name come in any order).
        const QString coluna = c.campo == 0 ? QStringLiteral("NOMEFANTASIA") : QStringLiteral("NOME");
        QStringList nomes, nomesDaVisao;
        // The first loop left the data set at its end, so it has to go back to the first row
        // before the names are read.
        for (ds.First(); !ds.Eof(); ds.Next()) nomes << ds.FieldByName(coluna).AsString();
        QSqlQuery q(amb.db());
        // The leading 0 keeps the IN list valid when nothing is expected: no IDs give "(0)", and
        // IDs 7 and 9 would give "(0, 7, 9)".
        q.exec(QStringLiteral("SELECT %1 FROM VW_NOTAFISCAL WHERE ID_MOVIMENTO IN (0%2) ORDER BY %1")
                   .arg(coluna, [&] { QString l; for (int id : c.esperado) l += QStringLiteral(", %1").arg(id); return l; }()));
        while (q.next()) nomesDaVisao << q.value(0).toString();
        EXPECT_EQ(nomes, nomesDaVisao) << c.texto;
        std::sort(ids.begin(), ids.end());
        QList<int> esperado = c.esperado;
        std::sort(esperado.begin(), esperado.end());
        EXPECT_EQ(ids, esperado) << c.texto;
    }
}

TEST_F(ListaVenda, AgrupaDuasNotasNumaTransacao)
{
    amb.parametro(QStringLiteral("VE_CONDICIONAL"), QString::number(venda));
    const int produto = amb.mercadoria(QStringLiteral("MESA"), 25);
    const int a = amb.nota(venda, davila, 50);
    const int b = amb.nota(venda, davila, 25);
    amb.item(a, produto, 2, 25);
    amb.item(b, produto, 1, 25);
    // A loose good (line "A" with its description) after the product on the second note.
    const int avulsa = amb.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
    amb.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, DTMOVIMENTO, VALORMERCADORIA, "
                               "VALORTOTAL) VALUES (?, ?, 1, 'A', CURRENT_DATE, 10, 10)"),
                {avulsa, b});
    amb.executa(QStringLiteral("INSERT INTO ENS_MERCADORIAAVULSA (ID_MERCADORIAAVULSA, ID_ITENSMOVIMENTO, ID_MOVIMENTO, DESCRICAO) "
                               "VALUES (?, ?, ?, 'PARAFUSO AVULSO')"),
                {amb.sys.NovoCodigo(QStringLiteral("ID_MERCADORIAAVULSA")), avulsa, b});
    amb.executa(QStringLiteral("INSERT INTO ENS_ORCAMENTOEQUIPAMENTO (ID_MOVIMENTO, NUMEROSERIE, DEFEITORECLAMADO) VALUES (?, NULL, 'RISCO')"), {a});
    amb.executa(QStringLiteral("INSERT INTO ENS_ORCAMENTOEQUIPAMENTO (ID_MOVIMENTO, NUMEROSERIE, DEFEITORECLAMADO) VALUES (?, 'S2', 'PE SOLTO')"), {b});

    // The checks: one note, notes of two customers or closed.
    bool naoCond = false;
    // A refusal comes back as text in mensagem, and an empty text means the grouping may go on.
    EXPECT_EQ(VerificaAgrupamento({{a, davila, 0, venda, false}}, naoCond).mensagem, QStringLiteral("Selecione mais de 1 nota!"));
    // This pair breaks two rules at once, and both must be in the same message, so the check does
    // not stop at the first one. The closed mark is the one given in the row; note a is open in
    // the database.
    const RecusaVenda r = VerificaAgrupamento({{a, davila, 0, venda, true}, {n2, silva, 0, venda, false}}, naoCond);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("- Há notas encerradas na seleção!")));
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("- As notas selecionadas tem que ser do mesmo cliente!")));
    EXPECT_TRUE(VerificaAgrupamento({{a, davila, 0, venda, false}, {b, davila, 0, venda, false}}, naoCond).mensagem.isEmpty());
    // Both notes are of the kind stored in VE_CONDICIONAL at the start, so the flag for other
    // kinds stays off.
    EXPECT_FALSE(naoCond);

    int g = 0;
    // The queries below all need the new note's ID in g, so the test stops here if the grouping
    // was refused.
    ASSERT_TRUE(AgrupaNotas({a, b}, amb.usuario, g).mensagem.isEmpty());
    ASSERT_GT(g, 0);
    // Each line of the new note keeps the ID of the note it came from. The inner query sorts by
    // line code, so the text also checks the order: the line of a with quantity 2, then the two
    // lines of b with 1 each.
    EXPECT_EQ(amb.texto(QStringLiteral("SELECT LIST(ID_MOVIMENTOORIGEMAGRUPADO || ':' || CAST(QUANTIDADE AS INTEGER), ',') FROM "
                                       "(SELECT ID_MOVIMENTOORIGEMAGRUPADO, QUANTIDADE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                       "ORDER BY ID_ITENSMOVIMENTO)"),
                        {g}),
              QStringLiteral("%1:2,%2:1,%2:1").arg(a).arg(b));
    // The loose good's description follows its own line (the grouped note's last).
    EXPECT_EQ(amb.texto(QStringLiteral("SELECT A.DESCRICAO || ':' || I.TIPO FROM ENS_MERCADORIAAVULSA A JOIN ENS_ITENSMOVIMENTO I "
                                       "ON I.ID_ITENSMOVIMENTO = A.ID_ITENSMOVIMENTO WHERE A.ID_MOVIMENTO = ? AND I.ID_MOVIMENTO = ?"),
                        {g, g}),
              QStringLiteral("PARAFUSO AVULSO:A"));
    // The total is the sum of the lines: 2 x 25 + 1 x 25 + 10 = 85. The values on the two old
    // notes add up to only 75, because the loose good was added to b without changing its value.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {g}).toDouble(), 85.0);
    // The old notes stay in the table, marked as deleted, and the grouping table holds one row for
    // each of them.
    EXPECT_EQ(amb.texto(QStringLiteral("SELECT LIST(STATUS, '') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO IN (?, ?)"), {a, b}), QStringLiteral("EE"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTOAGRUPADO WHERE ID_MOVIMENTO_DESTINO = ?"), {g}).toInt(), 2);
    // The missing serial number of a adds nothing, so only S2 is left; the two complaints are
    // joined in note order with two carriage returns between them.
    EXPECT_EQ(amb.texto(QStringLiteral("SELECT NUMEROSERIE || '|' || DEFEITORECLAMADO FROM ENS_ORCAMENTOEQUIPAMENTO WHERE ID_MOVIMENTO = ?"), {g}),
              QStringLiteral("S2|RISCO\r\rPE SOLTO"));

    // The same notes again (a second workstation's stale list): refused, nothing written.
    const int antes = amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    int g2 = 0;
    EXPECT_FALSE(AgrupaNotas({a, b}, amb.usuario, g2).mensagem.isEmpty());
    EXPECT_EQ(g2, 0);
    // The count of notes is unchanged, so the refused call left no empty new note behind; g2 also
    // keeps its 0.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), antes);
}

} // namespace
