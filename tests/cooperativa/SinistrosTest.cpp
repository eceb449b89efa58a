// The claims register's rules (instalments that add up to the claim, changes and deletions by
// situation, expense invoices whose unpaid payables go when value or supplier change) and the
// simulation of what a leaving member would pay.
#include "platform/report/SaidaGravada.h"
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"
#include "verticals/cooperative/Rateio.h"
#include "verticals/cooperative/Simulacao.h"
#include "verticals/cooperative/Sinistros.h"

#include <QDateEdit>
#include <gtest/gtest.h>

using namespace Cooperativa;

namespace {

// Exercises the cooperative's claims through its public functions and then reads the tables, views
// or printed pages to see what was stored. Each test builds its own Associacao, so claim numbers
// and row counts start afresh and no test relies on another. Claims are registered first; their
// ids then feed the apportionment, the simulation or the report, and a direct UPDATE puts a row in
// a state that the test does not reach through the functions. Rules that refuse an operation are
// compared by message, with the text "(aceito)" standing for no refusal. Amounts are written as
// text and must parse, because the result is dereferenced unchecked.
Currency c(const char* t) { return *Currency::deTexto(QString::fromLatin1(t)); }

// Turns the outcome of f into a string, so that one EXPECT_EQ covers both refusal and acceptance.
// Another type of exception is not caught here and fails the test instead of passing for a
// refusal.
QString recusa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RecusaCooperativa& e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("(aceito)");
}

// The due date lies in January and the occurrence in June, so a test can tell which of the two
// dates a rule goes by. valorParcela is left at its default; the tests that change an instalment
// set it themselves.
DadosSinistro sinistro(int cli, const char* valor)
{
    DadosSinistro d;
    d.idCliFor = cli;
    d.ocorrencia = QDate(2024, 6, 1);
    d.vencimento = QDate(2024, 1, 10);
    d.valorTotal = c(valor);
    d.motivo = QStringLiteral("colisao");
    return d;
}

} // namespace

TEST(SinistrosCooperativa, ParcelasSomamOValorESituacoes)
{
    Associacao coop;
    EXPECT_EQ(recusa([&] { RegistraSinistro(sinistro(0, "100"), 1); }), QStringLiteral("Nome do cliente inválido!"));
    const QList<int> ids = RegistraSinistro(sinistro(coop.ana, "1000.00"), 3);
    ASSERT_EQ(ids.size(), 3);
    // 1000.00 / 3 gives 333.33, and the cent left over goes to the last instalment: 333.33 +
    // 333.33 + 333.34 = 1000.00. Due dates advance one month per instalment, and the reason is
    // stored in capitals. The inner ORDER BY gives LIST its rows in instalment order.
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT LIST(NUMSINISTRO || '-' || NUMPARCELA || ':' || VALORPARCELA || ':' || DTVENCIMENTO || ':' || "
                                        "SITUACAO || ':' || MOTIVO, ' ') FROM (SELECT * FROM COP_SINISTRO ORDER BY NUMPARCELA)")),
                QStringLiteral("1-1:333.33:2024-01-10:S:COLISAO 1-2:333.33:2024-02-10:S:COLISAO 1-3:333.34:2024-03-10:S:COLISAO"));
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT SUM(VALORPARCELA) FROM COP_SINISTRO")), QStringLiteral("1000"));

    // The first instalment apportioned: no longer changed; billed: no longer deleted.
    Lancamento l;
    l.modo = 3;
    l.idSinistro = ids[0];
    l.valorTotal = c("1000");
    l.valorParcela = c("333.33");
    l.selecao = Selecao{2, QDate(2024, 6, 1), QDate(2020, 1, 1), QDate(2024, 1, 1)};
    GravaRateio(l);
    DadosSinistro d = sinistro(coop.ana, "1000.00");
    d.valorParcela = c("400");
    // The data in d is valid, as its acceptance for ids[1] below shows, so this refusal comes from
    // the apportionment of ids[0] alone.
    EXPECT_EQ(recusa([&] { AlteraSinistro(ids[0], d); }), MsgSomenteSemRateio);
    // An empty record on an instalment not yet apportioned gets past the situation check and is
    // stopped by its missing values.
    EXPECT_EQ(recusa([&] { AlteraSinistro(ids[1], DadosSinistro{}); }), QStringLiteral("Valor do sinistro ou parcela inválido!"));
    EXPECT_EQ(recusa([&] { AlteraSinistro(ids[1], d); }), QStringLiteral("(aceito)"));
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT VALORPARCELA FROM COP_SINISTRO WHERE ID_SINISTRO = ?"), {ids[1]}), QStringLiteral("400"));
    coop.a.executa(QStringLiteral("UPDATE COP_SINISTRO SET SITUACAO = 'F' WHERE ID_SINISTRO = ?"), {ids[0]});
    EXPECT_EQ(recusa([&] { ExcluiSinistro(ids[0]); }), MsgJaFaturado);
    ExcluiSinistro(ids[2]);
    // Of the three instalments, ids[2] is gone; ids[0], whose deletion was refused, and ids[1]
    // remain.
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) FROM VW_SINISTRO WHERE TIPO = 'S'")), QStringLiteral("2"));
}

TEST(SinistrosCooperativa, NotaDoSinistroRefazParcelasNaoPagas)
{
    Associacao coop;
    const int oficina = coop.a.cliente(QStringLiteral("OFICINA CENTRAL"), QStringLiteral("F"));
    NotaSinistro n;
    n.numSinistro = 1;
    n.idFornecedor = oficina;
    n.data = QDate(2024, 6, 5);
    n.numero = QStringLiteral("a-77");
    n.valor = c("500");
    // The returned id is kept in n, so that the later saves change this same invoice and its
    // payables can be found again.
    n.id = GravaNotaSinistro(n);
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT NUMNF || ' ' || CLIFOR || ' ' || VALOR FROM VW_SINISTRO_NF WHERE NUMSINISTRO = 1")),
              QStringLiteral("A-77 OFICINA CENTRAL 500.00"));
    // Two payables as the instalment window writes them.
    for (const char* venc : {"2024-07-05", "2024-08-05"}) {
        const int conta = coop.a.conta(oficina, QStringLiteral("P"), QStringLiteral("250"), QDate::fromString(QString::fromLatin1(venc), Qt::ISODate));
        // A payable belongs to the invoice through the text in ID_LIVRE: the prefix IDNF: and the
        // id padded to six digits, so id 1 gives IDNF:000001. Changing that format would cut
        // existing payables off from their invoices.
        coop.a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_LIVRE = ? WHERE ID_CONTA = ?"), {OrigemNotaSinistro(n.id), conta});
    }
    EXPECT_EQ(OrigemNotaSinistro(n.id), QStringLiteral("IDNF:%1").arg(n.id, 6, 10, QLatin1Char('0')));
    ASSERT_EQ(PagaveisDaNota(n.id).size(), 2);
    // The observation alone keeps them.
    bool excluidos = true;
    n.observacao = QStringLiteral("PARA-CHOQUE");
    GravaNotaSinistro(n, &excluidos);
    EXPECT_FALSE(excluidos);
    EXPECT_EQ(PagaveisDaNota(n.id).size(), 2);
    // A new value: the unpaid payables go (deleted, audited).
    n.valor = c("520");
    GravaNotaSinistro(n, &excluidos);
    EXPECT_TRUE(excluidos);
    EXPECT_TRUE(PagaveisDaNota(n.id).isEmpty());
    // The deleted payables keep their rows and their link with STATUS 'E'; PagaveisDaNota leaves
    // them out.
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_LIVRE = ? AND STATUS = 'E'"), {OrigemNotaSinistro(n.id)}),
              QStringLiteral("2"));
    // With a payable paid, value and supplier stay.
    const int paga = coop.a.conta(oficina, QStringLiteral("P"), QStringLiteral("520"), QDate(2024, 7, 5), QDate(2024, 7, 5));
    coop.a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_LIVRE = ? WHERE ID_CONTA = ?"), {OrigemNotaSinistro(n.id), paga});
    n.valor = c("530");
    EXPECT_NE(recusa([&] { GravaNotaSinistro(n); }), QStringLiteral("(aceito)"));
    // Read back from the database, since n already holds the refused 530.
    EXPECT_EQ(LeNotaSinistro(n.id).valor, c("520"));
}

TEST(SinistrosCooperativa, SimulacaoDoAssociado)
{
    Associacao coop;
    // 300,00 on 01/06/2024: A1, B1, B2 and C1 (left later) take part, 4 quotas, 75,00 each.
    const int s1 = RegistraSinistro(sinistro(coop.carla, "300.00"), 1).first();
    // A row without instalment value uses its budget.
    const int s2 = RegistraSinistro(sinistro(coop.ana, "900.00"), 1).first();
    // With VALORPARCELA at zero the budget of 200 is shared instead of the 900.00 registered: 200
    // / 4 quotas = 50 each.
    coop.a.executa(QStringLiteral("UPDATE COP_SINISTRO SET VALORPARCELA = 0, VALORORCAMENTO = 200, TERCEIRO = 'JOAO' WHERE ID_SINISTRO = ?"), {s2});

    const Simulacao porPlaca = Simula({s1, s2}, coop.bruno, true);
    // Two plates times two claims give four rows; the total is 2 x (75 + 50) = 250.
    ASSERT_EQ(porPlaca.linhas.size(), 4);
    EXPECT_EQ(porPlaca.linhas[0].placa, QStringLiteral("BBB1111"));
    EXPECT_EQ(porPlaca.linhas[0].nome, QStringLiteral("ANA ASSOCIADA"));   // by plate, then the causing member
    EXPECT_EQ(porPlaca.linhas[0].valorTotal, c("50"));
    EXPECT_EQ(porPlaca.linhas[0].terceiro, QStringLiteral("Terceiro: JOAO"));
    EXPECT_EQ(porPlaca.linhas[1].valorTotal, c("75"));
    EXPECT_EQ(porPlaca.total, c("250"));
    const Simulacao porMembro = Simula({s1, s2}, coop.bruno, false);
    // Grouped by member there is one row per claim, each counting both vehicles, and the total
    // stays 250.
    ASSERT_EQ(porMembro.linhas.size(), 2);
    EXPECT_EQ(porMembro.linhas[0].veiculos, 2);
    EXPECT_EQ(porMembro.total, c("250"));
    // The plate is matched whatever its case, and leaves one vehicle's shares: 75 + 50 = 125.
    EXPECT_EQ(Simula({s1, s2}, coop.bruno, true, QStringLiteral("bbb2222")).total, c("125"));
    // The same plate gives no rows when the simulation is grouped by member.
    EXPECT_TRUE(Simula({s1}, coop.bruno, false, QStringLiteral("BBB2222")).linhas.isEmpty());

    const int id = GravaSimulacao(coop.bruno, QDate(2024, 6, 30), porPlaca);
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) || ':' || SUM(VALORRATEIO) FROM COP_SINISTRO_SIMULA WHERE ID_SIMULA = ?"), {id}),
              QStringLiteral("4:250.00"));
    const QList<SimulacaoGravada> gravadas = SimulacoesDoAssociado(coop.bruno);
    // The four stored rows share one ID_SIMULA and are listed as a single simulation with their
    // sum.
    ASSERT_EQ(gravadas.size(), 1);
    EXPECT_EQ(gravadas[0].valor, c("250"));
    EXPECT_EQ(CarregaSimulacao(id).total, c("250"));
    EXPECT_EQ(OrigemSimulacao(id), QStringLiteral("IDSI:%1").arg(id, 6, 10, QLatin1Char('0')));
    GravaSaidaAssociado(coop.bruno);
    EXPECT_FALSE(coop.a.valor(QStringLiteral("SELECT DTSAIDA FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {coop.bruno}).isNull());
    EXPECT_THROW(GravaSimulacao(coop.bruno, QDate(), Simulacao{}), RecusaCooperativa);
}

// The claims report of a member: only billed claims due in the period, with his shares.
TEST(SinistrosCooperativa, RelacaoDosSinistrosDoAssociado)
{
    Associacao coop;
    SaidaGravada saida;
    const int faturado = RegistraSinistro(sinistro(coop.carla, "300.00"), 1).first();
    const int ativo = RegistraSinistro(sinistro(coop.carla, "100.00"), 1).first();
    for (int id : {faturado, ativo}) {
        Lancamento l;
        l.modo = 3;
        l.idSinistro = id;
        // A single instalment, so the total and the instalment value are the same.
        l.valorTotal = l.valorParcela = id == faturado ? c("300") : c("100");
        l.selecao = Selecao{2, QDate(2024, 6, 1), QDate(2020, 1, 1), QDate(2024, 1, 1)};
        GravaRateio(l);
    }
    // Both claims are apportioned and due on the same day, so the situation 'F' is what separates
    // them in the report.
    coop.a.executa(QStringLiteral("UPDATE COP_SINISTRO SET SITUACAO = 'F' WHERE ID_SINISTRO = ?"), {faturado});
    PrincipalTeste principal(coop.a);
    auto& d = coop.a.dialogos;
    // The script is handed over before the menu opens the window, because it has to run while that
    // window is up.
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Escolha o Cliente!"));
        j.escolhe(QStringLiteral("cbCliente"), QStringLiteral("BRUNO ASSOCIADO"));
        j.widget<QDateEdit>(QStringLiteral("dtInicial"))->setDate(QDate(2024, 1, 1));
        // January holds the due date, 10/01/2024, but not the occurrence in June, so the claim is
        // listed by its due date.
        j.widget<QDateEdit>(QStringLiteral("dtFinal"))->setDate(QDate(2024, 1, 31));
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Relação dos Sinistros")});
    // One preview for two clicks on print: the click without a customer produced the message and
    // no report.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0].paginas.front().textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Relação de Sinistros")));
    EXPECT_TRUE(textos.contains(QStringLiteral("BRUNO ASSOCIADO - Período: 01/01/24 à 31/01/24")));
    EXPECT_TRUE(textos.contains(QStringLiteral("CARLA ASSOCIADA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("200,00")));      // his share of 300,00 over 3 quotas, 2 of them his
    EXPECT_FALSE(textos.contains(QStringLiteral("66,66")));      // his share of the unbilled claim is not listed
    EXPECT_TRUE(textos.contains(QStringLiteral("Total Ocorrências: 1")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Valor Total: R$ 200,00")));
}
