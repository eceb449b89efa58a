// The sale list's statement on the real views (modes, situations, periods, typed criteria with
// quotes bound) and the grouping of notes into one.
#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "sales/BuscaVenda.h"
#include "tests/sales/AmbienteVenda.h"

#include <gtest/gtest.h>

namespace {

using RegrasPedido::Criterio;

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
        amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = CURRENT_DATE - 60 WHERE ID_MOVIMENTO = ?"), {velha});
        cupom = amb.nota(venda, silva, 20);
        amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '5', DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {cupom});
    }
    QList<int> lista(FiltroBuscaVenda f)
    {
        if (!f.de.isValid()) f.de = QDate::currentDate().addDays(-7);
        if (!f.ate.isValid()) f.ate = QDate::currentDate();
        const ConsultaBuscaVenda c = MontaBuscaVenda(f);
        DataSet* ds = amb.ens->cdsBuscaNotaSaida;
        ds->Close();
        ds->setSQL(c.sql);
        ds->limpaParametros();
        for (auto it = c.valores.begin(); it != c.valores.end(); ++it) ds->setParametro(it.key(), it.value());
        ds->Open();
        QList<int> ids;
        for (ds->First(); !ds->Eof(); ds->Next()) ids << int(ds->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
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
    canc.tipoData = 2;
    EXPECT_EQ(lista(canc), (QList<int>{n2}));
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
    EXPECT_EQ(lista(f), (QList<int>{velha}));
    f.campo = 3;
    f.texto = QStringLiteral("50,00");
    f.de = QDate::currentDate();
    EXPECT_EQ(lista(f), (QList<int>{n2}));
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
    EXPECT_EQ(VerificaAgrupamento({{a, davila, 0, venda, false}}, naoCond).mensagem, QStringLiteral("Selecione mais de 1 nota!"));
    const RecusaVenda r = VerificaAgrupamento({{a, davila, 0, venda, true}, {n2, silva, 0, venda, false}}, naoCond);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("- Há notas encerradas na seleção!")));
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("- As notas selecionadas tem que ser do mesmo cliente!")));
    EXPECT_TRUE(VerificaAgrupamento({{a, davila, 0, venda, false}, {b, davila, 0, venda, false}}, naoCond).mensagem.isEmpty());
    EXPECT_FALSE(naoCond);

    int g = 0;
    ASSERT_TRUE(AgrupaNotas({a, b}, amb.usuario, g).mensagem.isEmpty());
    ASSERT_GT(g, 0);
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
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {g}).toDouble(), 85.0);
    EXPECT_EQ(amb.texto(QStringLiteral("SELECT LIST(STATUS, '') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO IN (?, ?)"), {a, b}), QStringLiteral("EE"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTOAGRUPADO WHERE ID_MOVIMENTO_DESTINO = ?"), {g}).toInt(), 2);
    EXPECT_EQ(amb.texto(QStringLiteral("SELECT NUMEROSERIE || '|' || DEFEITORECLAMADO FROM ENS_ORCAMENTOEQUIPAMENTO WHERE ID_MOVIMENTO = ?"), {g}),
              QStringLiteral("S2|RISCO\r\rPE SOLTO"));

    // The same notes again (a second workstation's stale list): refused, nothing written.
    const int antes = amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    int g2 = 0;
    EXPECT_FALSE(AgrupaNotas({a, b}, amb.usuario, g2).mensagem.isEmpty());
    EXPECT_EQ(g2, 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), antes);
}

} // namespace
