// Vehicles taken out of the apportionments and put back with who did it, the window the menu
// opens only for an authorising employee, and a member's pending apportionments by vehicle.
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"
#include "verticals/cooperative/ForaRateio.h"
#include "verticals/cooperative/Rateio.h"
#include "verticals/cooperative/formCopForaRateio.h"

#include <QTableWidget>
#include <gtest/gtest.h>

using namespace Cooperativa;

// Follows the out-of-apportionment records through the functions first and through the pending
// window last. The steps build on each other, so the counts depend on their order.
TEST(ForaRateio, InativaReativaEPendentes)
{
    Associacao coop;
    // With neither a member nor a plate there is nothing to select, and the call refuses instead
    // of taking out all vehicles.
    EXPECT_THROW(InativaVeiculos(0, QString(), 1), RecusaCooperativa);
    // BRUNO's two vehicles; then CARLA's plate already out: nothing more.
    EXPECT_EQ(InativaVeiculos(coop.bruno, QString(), 7), 2);
    // The plate is found whatever its case; the result is 0 because the fixture already holds an
    // open record for C2, and no second one is added.
    EXPECT_EQ(InativaVeiculos(0, QStringLiteral("ccc2222"), 7), 0);
    EXPECT_EQ(InativaVeiculos(0, QStringLiteral("aaa1111"), 7), 1);
    // No vehicle is left to share a cost: A1, B1, B2 and C2 are out, and C1 is not counted under
    // rule 2 although it left on 15/06/2024, after the date passed here.
    EXPECT_EQ(TotaisSelecao(Selecao{2, QDate(2024, 6, 1), {}, {}}).veiculos, 0);
    // A second open record of B1, then both closed at once.
    coop.a.executa(QStringLiteral("INSERT INTO COP_VEICULO_FORA_RATEIO (CODVEICULO, DTINATIVADO, HRINATIVADO) VALUES (?, '2023-01-01', '08:00:00')"),
                   {coop.b1});
    ReativaVeiculos({coop.b1}, 8);
    // Reads as two closed records, SITUACAO 2, reactivated by user 8. Both of B1's open records
    // must close, or the vehicle would still count as out.
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) || ':' || MIN(SITUACAO) || ':' || MIN(USR_ATIVACAO) FROM COP_VEICULO_FORA_RATEIO "
                                        "WHERE CODVEICULO = ? AND DTATIVADO IS NOT NULL"),
                         {coop.b1}),
              QStringLiteral("2:2:8"));
    EXPECT_EQ(RegistrosForaRateio(false).size(), 3);   // B2, A1 and C2 still out
    // With true the list holds the closed records, here both of B1's.
    EXPECT_EQ(RegistrosForaRateio(true).size(), 2);

    // 50,00 of a member with 2 quotas over vehicles of 1,5 and 0,5 quotas: 37,50 and 12,50.
    coop.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, NUMSINISTRO, NUMPARCELA, TIPO, SITUACAO, VALORPARCELA) "
                                  "VALUES (5, 3, 1, 'S', 'A', 500)"));
    // The member's share is held per claim and member, and the quotas per vehicle in the rows
    // below. Splitting it gives 50 x 1,5 / 2 = 37,50 and 50 x 0,5 / 2 = 12,50.
    coop.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO_CLIENTE (ID_SINISTRO, ID_CLIFOR, VALOR, COTAS) VALUES (5, ?, 50, 2)"), {coop.bruno});
    coop.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO_VEICULO (ID_SINISTRO, ID_CLIFOR, CODVEICULO, COTAS) VALUES (5, ?, ?, 1.5)"),
                   {coop.bruno, coop.b1});
    coop.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO_VEICULO (ID_SINISTRO, ID_CLIFOR, CODVEICULO, COTAS) VALUES (5, ?, ?, 0.5)"),
                   {coop.bruno, coop.b2});
    const QList<RateioPendente> p = RateiosPendentes(coop.bruno);
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].placa, QStringLiteral("BBB1111"));
    EXPECT_EQ(p[0].valor, Currency::deCentavos(3750));
    EXPECT_EQ(p[1].valor, Currency::deCentavos(1250));
    // Plate to member, again ignoring case; the window below shows the same result when its plate
    // filter selects BRUNO.
    EXPECT_EQ(AssociadoDaPlaca(QStringLiteral("bbb2222")), coop.bruno);

    // The window from the menu, by plate.
    PrincipalTeste principal(coop.a);
    auto& d = coop.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.digita(QStringLiteral("edtPlaca"), QStringLiteral("ZZZ0000"));
        j.clica(QStringLiteral("btnFiltrarPlaca"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Placa não encontrada!"));
        j.digita(QStringLiteral("edtPlaca"), QStringLiteral("BBB2222"));
        j.clica(QStringLiteral("btnFiltrarPlaca"));
        EXPECT_EQ(j.texto(QStringLiteral("cbCliente")), QStringLiteral("BRUNO ASSOCIADO"));
        // Filtering by BBB2222 selects its owner, so both of BRUNO's vehicles are listed and not
        // just the plate typed.
        EXPECT_EQ(j.coluna(QStringLiteral("grdPendentes"), QStringLiteral("Valor")), (QStringList{QStringLiteral("37,50"), QStringLiteral("12,50")}));
        EXPECT_EQ(j.texto(QStringLiteral("lblTotal")), QStringLiteral("Total: R$ 50,00"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    // The script above runs during this call, which returns once the window is closed.
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Sinistro"), QStringLiteral("Rateios Pendentes")});
    EXPECT_EQ(d.respostasPendentes(), 0);
}

// Shows the window refused from the menu, then opened directly with an employee, whose number must
// end up on both the removal and the return of a vehicle.
TEST(ForaRateio, JanelaPeloMenuEPeloFuncionario)
{
    Associacao coop;
    PrincipalTeste principal(coop.a);
    auto& d = coop.a.dialogos;
    // Without "Pedir Senha" on the right the window does not open.
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Veículos Fora do Rateio")});
    EXPECT_EQ(d.textos().last(), QStringLiteral("O menu \"Veículos Fora do Rateio\" tem que estar configurado\rpara \"Pedir Senha\", para que "
                                                "as contas/caixas sejam filtradas\rde acordo com o funcionário!"));
    EXPECT_TRUE(d.janelas().isEmpty());
    // Opened for employee 7.
    d.naJanela(Tela::roteiro([&](Tela& j) {
        // The fixture's open record for C2 is the starting content of the grid.
        EXPECT_EQ(j.coluna(QStringLiteral("grdRegistros"), QStringLiteral("Placa")), QStringList{QStringLiteral("CCC2222")});
        j.clica(QStringLiteral("btnInativar"));
        j.clica(QStringLiteral("btnConfirmar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Selecione o cliente ou veículo!"));
        j.escolhe(QStringLiteral("cbCliente"), QStringLiteral("BRUNO ASSOCIADO"));
        j.clica(QStringLiteral("btnConfirmar"));
        // Choosing a member with no plate takes out both of his vehicles, and the list comes back
        // in plate order.
        EXPECT_EQ(j.coluna(QStringLiteral("grdRegistros"), QStringLiteral("Placa")),
                  (QStringList{QStringLiteral("BBB1111"), QStringLiteral("BBB2222"), QStringLiteral("CCC2222")}));
        j.clica(QStringLiteral("btnReativar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Selecione o(s) veículo(s)!"));
        j.widget<QTableWidget>(QStringLiteral("grdRegistros"))->selectRow(0);
        // The answer is queued before the click because the confirmation question appears, and is
        // answered, inside it.
        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("btnReativar"));
        // Row 0 was BBB1111; once put back it leaves this list and is found under "Ativo" instead.
        EXPECT_EQ(j.linhas(QStringLiteral("grdRegistros")), 2);
        j.escolhe(QStringLiteral("cbSituacao"), QStringLiteral("Ativo"));
        EXPECT_EQ(j.coluna(QStringLiteral("grdRegistros"), QStringLiteral("Placa")), QStringList{QStringLiteral("BBB1111")});
        j.clica(QStringLiteral("btnFechar"));
    }));
    AbreFormModal<TformCopForaRateio>(nullptr, 7);
    // Employee 7, given to the window when it opened, is recorded as the one who took B1 out and
    // the one who put it back.
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT MIN(USR_INATIVACAO) || ':' || MAX(USR_ATIVACAO) FROM COP_VEICULO_FORA_RATEIO WHERE CODVEICULO = ?"),
                         {coop.b1}),
              QStringLiteral("7:7"));
    EXPECT_EQ(d.respostasPendentes(), 0);
}
