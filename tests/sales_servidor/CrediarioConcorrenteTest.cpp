// The credit desk across workstations on the Firebird server: the counter sale on one connection,
// two credit desks on two others, each with its own attachment to the database.
#include "framework/dmSYS.h"
#include "sales/LiberacaoCrediario.h"
#include "sales/VendaBalcao.h"
#include "tests/sales/AmbienteVenda.h"

#include <QSqlError>
#include <gtest/gtest.h>

#include <stdexcept>

#include <memory>

namespace {

// Another workstation: its own connection, made the program's connection while it acts.
struct Estacao {
    TdmSYS sys;
    Estacao(BancoTeste& banco, const QString& nome)
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(banco.db(), nome);
        if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
        sys.UsaConexao(db);
    }
    ~Estacao() { sys.SQLConn.close(); }
    template <typename F>
    auto age(F f)
    {
        TdmSYS* anterior = dmSYS;
        dmSYS = &sys;
        struct Volta {
            TdmSYS* a;
            ~Volta() { dmSYS = a; }
        } volta{anterior};
        return f();
    }
};

struct Crediario : ::testing::Test {
    AmbienteVenda amb{BancoTeste::Modo::Servidor};
    std::unique_ptr<Estacao> caixa1, caixa2;
    int cliente = 0;
    int analista = 0;
    void SetUp() override
    {
        caixa1 = std::make_unique<Estacao>(amb.banco, QStringLiteral("caixa1"));
        caixa2 = std::make_unique<Estacao>(amb.banco, QStringLiteral("caixa2"));
        cliente = amb.cliente(QStringLiteral("CLIENTE BLOQUEADO"), 50);
        analista = amb.criaUsuario(QStringLiteral("ANA"), QStringLiteral("1234"), 1);
    }
    int solicita(Currency valor)
    {
        SolicitacaoLiberacao s;
        s.idCliFor = cliente;
        s.idVendedor = amb.usuario;
        s.valor = valor;
        s.motivo = QStringLiteral("LIMITE DE CREDITO ESTOURADO");
        s.terminal = QStringLiteral("BALCAO1");
        s.especie = FormaBalcao::Crediario;
        return GravaSolicitacaoLiberacao(s);
    }
    QString situacao(int id) { return amb.texto(QStringLiteral("SELECT SITUACAO FROM ENS_LIBERACAO WHERE ID_LIBERACAO = ?"), {id}); }
};

TEST_F(Crediario, UmaSolicitacaoTemUmAnalistaEVoltaAPendenteSemDecisao)
{
    const int id = solicita(Currency(100));
    EXPECT_TRUE(HaLiberacaoPendente(DataServidor()));
    // Both desks read it pending; the first to take it wins, the second is told.
    EXPECT_EQ(caixa1->age([&] { return LeLiberacao(id)->situacao; }), QLatin1Char('P'));
    EXPECT_EQ(caixa2->age([&] { return LeLiberacao(id)->situacao; }), QLatin1Char('P'));
    EXPECT_TRUE(caixa1->age([&] { return AssumeLiberacao(id); }));
    EXPECT_FALSE(caixa2->age([&] { return AssumeLiberacao(id); }));
    EXPECT_EQ(situacao(id), QStringLiteral("A"));
    EXPECT_FALSE(HaLiberacaoPendente(DataServidor()));
    EXPECT_EQ(TextoSituacaoLiberacao(*LeLiberacao(id)), QStringLiteral("EM ANÁLISE "));
    // Undecided: back to pending, and the counter sale shows it again; the other desk can take it.
    EXPECT_TRUE(caixa1->age([&] { return DevolveLiberacao(id); }));
    EXPECT_EQ(TextoSituacaoLiberacao(*LeLiberacao(id)), QStringLiteral("PENDENTE"));
    EXPECT_TRUE(caixa2->age([&] { return AssumeLiberacao(id); }));
    // A desk that no longer holds it cannot decide it, nor hand it back once decided.
    DecisaoLiberacao d{QLatin1Char('B'), analista, QStringLiteral("CAIXA2"), Currency(), true, true};
    EXPECT_TRUE(caixa2->age([&] { return DecideLiberacao(id, d); }));
    EXPECT_FALSE(caixa1->age([&] { return DecideLiberacao(id, d); }));
    EXPECT_FALSE(caixa1->age([&] { return DevolveLiberacao(id); }));
    EXPECT_EQ(situacao(id), QStringLiteral("B"));
    EXPECT_EQ(TextoSituacaoLiberacao(*LeLiberacao(id)), QStringLiteral("NÃO AUTORIZADA POR ANA"));
}

TEST_F(Crediario, LiberadaACemReaisVendeUmaVezRecusaChequeEPedeDeNovoACentavoAMais)
{
    const int id = solicita(Currency(100));
    ASSERT_TRUE(caixa1->age([&] { return AssumeLiberacao(id); }));
    DecisaoLiberacao d{QLatin1Char('L'), analista, QStringLiteral("CAIXA1"), Currency(100), /*cheque*/ false, /*crediario*/ true};
    ASSERT_TRUE(caixa1->age([&] { return DecideLiberacao(id, d); }));
    EXPECT_EQ(amb.texto(QStringLiteral("SELECT CONDICAOLIBERADA FROM ENS_LIBERACAO WHERE ID_LIBERACAO = ?"), {id}),
              QStringLiteral("Dinheiro/Cartão/Crediário"));
    EXPECT_EQ(caixa2->age([&] { return HistoricoLiberacoes(cliente, DataServidor()); }).value(0).section(QLatin1Char('-'), 1),
              QStringLiteral(" Liberado por: ANA - Vlr.Liberado: R$ 100,00"));

    const Liberacao l = *LeLiberacao(id);
    EXPECT_EQ(AvaliaLiberacao(l, Currency(100), FormaBalcao::Crediario).tipo, ParecerLiberacao::Vende);
    EXPECT_EQ(AvaliaLiberacao(l, Currency::deCentavos(10001), FormaBalcao::Crediario).tipo, ParecerLiberacao::NovaSolicitacao);
    const ParecerLiberacao cheque = AvaliaLiberacao(l, Currency(100), FormaBalcao::Cheque);
    EXPECT_EQ(cheque.tipo, ParecerLiberacao::FormaNaoAutorizada);
    EXPECT_TRUE(cheque.mensagem.contains(QStringLiteral("Formas liberadas: Dinheiro/Cartão/Crediário")));
    // Cash and card never need the release.
    EXPECT_EQ(AvaliaLiberacao(l, Currency(500), FormaBalcao::Dinheiro).tipo, ParecerLiberacao::Vende);

    // The sale written with it links the request; the same answer cannot write a second sale.
    const int produto = amb.mercadoria(QStringLiteral("CAMISA"), 100);
    VendaBalcao v;
    v.idCliFor = cliente;
    v.idVendedor = amb.usuario;
    v.especie = FormaBalcao::Crediario;
    v.itens = {ItemBalcao{produto, 0, Currency(100), Currency(100), 40}};
    v.idLiberacao = id;
    int nota = 0;
    EXPECT_TRUE(caixa2->age([&] { return GravaVendaBalcao(v, nota); }).mensagem.isEmpty());
    ASSERT_GT(nota, 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_LIBERACAO WHERE ID_LIBERACAO = ?"), {id}).toInt(), nota);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toDouble(), 100.0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).isNull(), true);
    const int antes = amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    int outra = 0;
    EXPECT_EQ(caixa1->age([&] { return GravaVendaBalcao(v, outra); }).mensagem, MensagemLiberacaoUsada);
    EXPECT_EQ(outra, 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), antes);
}

} // namespace
