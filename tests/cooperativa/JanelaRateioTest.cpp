// The apportionment window as the menu opens it: the checks before recording, the forecast, a
// claim of 900,00 recorded as 300,00 + 600,00, and the quota check; the lookup registers.
#include "platform/report/SaidaGravada.h"
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"
#include "verticals/cooperative/dmCOP.h"

#include <QDateEdit>
#include <gtest/gtest.h>

namespace {

// True when at least one page holds the text.
bool temTexto(const Relatorio::Documento& d, const QString& t)
{
    for (const auto& p : d.paginas)
        if (!p.acha(t).empty()) return true;
    return false;
}

} // namespace

// Goes through one claim from the first refusal to the last instalment, then compares quotas for a
// past date. Each step starts from the state the previous one left in the window, so the order of
// the clicks matters.
TEST(JanelaRateio, SinistroEmDuasParcelasPrevisaoEChecagem)
{
    Associacao coop;
    TdmCOP cop;
    SaidaGravada saida;
    PrincipalTeste principal(coop.a);
    auto& d = coop.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.janela()->windowTitle(), QStringLiteral("Rateio de Sinistros"));
        EXPECT_EQ(j.texto(QStringLiteral("edtNumero")), QStringLiteral("000001"));
        // The kind of apportionment does not apply to claims; the reserve fund window, in the next
        // test, is where it is chosen.
        EXPECT_FALSE(j.habilitado(QStringLiteral("cbTipoRateio")));
        // The range starts at the earliest adhesion on record, A1's.
        EXPECT_EQ(j.widget<QDateEdit>(QStringLiteral("dtAdesaoIni"))->date(), QDate(2020, 1, 10));
        j.escolhe(QStringLiteral("cbVerificacao"), QStringLiteral("Calcular p/veículos ativos na dt.atual independente dt.acidente"));
        // The checks come one at a time: with the values still at zero the message is about them,
        // and the choice of client is asked for only after they are filled in.
        j.clica(QStringLiteral("btnGravar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Valores do Sinistro e Parcela inválidos!"));
        // Leaving the whole value with no instalment value copies it.
        j.digita(QStringLiteral("edtValorSinistro"), QStringLiteral("900,00"));
        // The copy happens when the focus leaves the whole value, so moving to the next field is
        // what triggers it.
        j.foca(QStringLiteral("edtValorParcela"));
        EXPECT_EQ(j.texto(QStringLiteral("edtValorParcela")), QStringLiteral("900,00"));
        j.digita(QStringLiteral("edtValorParcela"), QStringLiteral("100,00"));
        j.clica(QStringLiteral("btnGravar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Escolha o cliente que gerou o sinistro!"));
        j.escolhe(QStringLiteral("cbCliente"), QStringLiteral("ANA ASSOCIADA"));
        j.escolhe(QStringLiteral("cbVeiculo"), QStringLiteral("AAA1111"));

        // The forecast of 100,00 over 3 quotas: the shares leave a cent unallocated.
        j.clica(QStringLiteral("btnImprimir"));
        // Stops here if nothing was previewed, since back() on an empty list is undefined.
        ASSERT_EQ(saida.previas.size(), 1u);
        const Relatorio::Documento& p = saida.previas.back();
        EXPECT_TRUE(temTexto(p, QStringLiteral("Previsão de Rateio de Sinistros")));
        // The quotas are ANA's 1 and BRUNO's 2; C1 has left and C2 is out. 100,00 / 3 gives 33,33
        // per quota, so ANA pays 33,33, BRUNO 66,66 and the total is 99,99.
        EXPECT_TRUE(temTexto(p, QStringLiteral("Valor da Cota: 33,33")));
        EXPECT_TRUE(temTexto(p, QStringLiteral("33,33")));
        EXPECT_TRUE(temTexto(p, QStringLiteral("66,66")));
        EXPECT_TRUE(temTexto(p, QStringLiteral("Valor Total: R$ 99,99   (parcela R$ 100,00)")));
        EXPECT_TRUE(temTexto(p, QStringLiteral("Cliente da Ocorrência: ANA ASSOCIADA")));

        // Replaces the 100,00 used for the forecast, which recorded nothing: the first instalment
        // saved is this one.
        j.digita(QStringLiteral("edtValorParcela"), QStringLiteral("300,00"));
        j.clica(QStringLiteral("btnGravar"));
        EXPECT_EQ(j.texto(QStringLiteral("lblStatus")), QStringLiteral("Processamento efetuado com sucesso!"));
        EXPECT_EQ(j.texto(QStringLiteral("edtParcela")), QStringLiteral("2"));
        // What remains, 900,00 - 300,00, is proposed as instalment 2 under the same claim number,
        // so a second click finishes the claim.
        EXPECT_EQ(j.texto(QStringLiteral("edtValorParcela")), QStringLiteral("600,00"));
        EXPECT_EQ(j.texto(QStringLiteral("edtNumero")), QStringLiteral("000001"));
        j.clica(QStringLiteral("btnGravar"));
        // Complete: ready for the next claim.
        EXPECT_EQ(j.texto(QStringLiteral("edtParcela")), QStringLiteral("1"));
        EXPECT_EQ(j.texto(QStringLiteral("edtValorSinistro")), QStringLiteral("0,00"));
        // The number advances only when the instalments add up to the whole value.
        EXPECT_EQ(j.texto(QStringLiteral("edtNumero")), QStringLiteral("000002"));
        EXPECT_EQ(j.texto(QStringLiteral("cbCliente")), QString());

        // Rule 0 on today's date: CARLA's C1 has left; her C2 is out of apportionment.
        j.escolhe(QStringLiteral("cbVerificacao"), QStringLiteral("Calcular para veículos ativos na Data do Acidente"));
        j.widget<QDateEdit>(QStringLiteral("dtOcorrencia"))->setDate(QDate(2024, 6, 1));
        // The upper limit is B2's adhesion date, the latest in the data, so no vehicle is cut off
        // by the range.
        j.widget<QDateEdit>(QStringLiteral("dtAdesaoFim"))->setDate(QDate(2021, 3, 1));
        j.clica(QStringLiteral("btnChecar"));
        EXPECT_TRUE(j.visivel(QStringLiteral("gbChecagem")));
        // One row each for ANA, BRUNO and CARLA, with equal quotas shown as an empty cell. CARLA's
        // -2,00 agrees with C1's 1 quota, still active on 01/06/2024, less the 3 quotas of C2.
        EXPECT_EQ(j.coluna(QStringLiteral("grdChecagem"), QStringLiteral("Diferença")),
                  (QStringList{QString(), QString(), QStringLiteral("-2,00")}));
        EXPECT_EQ(j.texto(QStringLiteral("lblDiferenca")), QStringLiteral("Diferença Cotas: -2,00"));
        j.clica(QStringLiteral("btnImpDiferenca"));
        ASSERT_EQ(saida.previas.size(), 2u);
        EXPECT_TRUE(temTexto(saida.previas.back(), QStringLiteral("Diferenca de cotas do Rateio do dia: 01/06/24")));
        EXPECT_TRUE(temTexto(saida.previas.back(), QStringLiteral("CARLA ASSOCIADA")));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Sinistro"), QStringLiteral("Rateio")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    // Two rows under claim 1, one per instalment, both keeping ANA and her vehicle as the origin
    // of the claim.
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT LIST(NUMSINISTRO || '-' || NUMPARCELA || ':' || VALORPARCELA || ':' || ID_CLIFOR || ':' || CODVEICULO, ' ') "
                                        "FROM (SELECT * FROM COP_SINISTRO ORDER BY NUMPARCELA)")),
              QStringLiteral("1-1:300.00:%1:%2 1-2:600.00:%1:%2").arg(coop.ana).arg(coop.a1));
    // Both instalments divide evenly by 3 quotas: 100,00 and 200,00 each. ANA owes 300,00 and
    // BRUNO 600,00, with no cent lost, unlike the forecast.
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT SUM(VALOR) FROM COP_SINISTRO_CLIENTE")), QStringLiteral("900"));
}

// The kind must exist before it can be chosen, so it is typed in its register first and the
// apportionment window is opened afterwards.
TEST(JanelaRateio, FundoDeReservaComTipoERegistros)
{
    Associacao coop;
    TdmCOP cop;
    PrincipalTeste principal(coop.a);
    auto& d = coop.a.dialogos;
    // The kinds of other apportionments, typed in their register.
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.janela()->windowTitle(), QStringLiteral("Tipo de Outros Rateios"));
        EXPECT_EQ(j.titulos(QStringLiteral("dbgCadastro")), (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição do Rateio"),
                                                                         QStringLiteral("Déb/Créd (C/D)"), QStringLiteral("Plano de Conta")}));
        j.clica(QStringLiteral("btnIncluir"));
        // Only the description is typed; debit or credit and the account plan stay blank, and the
        // record must still be saved.
        j.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Descrição do Rateio"), QStringLiteral("F.RESERVA"));
        j.clica(QStringLiteral("btnGravar"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Cadastros da Cooperativa"), QStringLiteral("Tipo de Outros Rateios")});
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT NOME FROM COP_TIPORATEIO")), QStringLiteral("F.RESERVA"));

    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.janela()->windowTitle(), QStringLiteral("Rateio de Fundo de Reserva"));
        // The quota check, used for claims in the test above, is disabled for the reserve fund.
        EXPECT_FALSE(j.habilitado(QStringLiteral("btnChecar")));
        j.escolhe(QStringLiteral("cbTipoRateio"), QStringLiteral("F.RESERVA"));
        j.escolhe(QStringLiteral("cbVerificacao"), QStringLiteral("Calcular p/veículos ativos na dt.atual independente dt.acidente"));
        j.escolhe(QStringLiteral("cbCliente"), QStringLiteral("BRUNO ASSOCIADO"));
        j.digita(QStringLiteral("edtValorSinistro"), QStringLiteral("60,00"));
        // The instalment equals the whole value, so a single recording completes it: 60,00 over 3
        // quotas is 20,00 each.
        j.digita(QStringLiteral("edtValorParcela"), QStringLiteral("60,00"));
        j.clica(QStringLiteral("btnGravar"));
        EXPECT_EQ(j.texto(QStringLiteral("lblStatus")), QStringLiteral("Processamento efetuado com sucesso!"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Fundo de Reserva"), QStringLiteral("Rateio")});
    // The reserve fund shares the claims' table and is told apart by TIPO 'R'. The join proves
    // that the chosen kind was stored by its code.
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT S.TIPO || ':' || S.NUMSINISTRO || ':' || T.NOME FROM COP_SINISTRO S "
                                        "JOIN COP_TIPORATEIO T ON T.CODTIPORATEIO = S.CODTIPORATEIO")),
              QStringLiteral("R:1:F.RESERVA"));
    EXPECT_EQ(d.respostasPendentes(), 0);
}
