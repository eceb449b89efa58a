// The month's fees: one receivable per member with fees by vehicle group, category additions and
// extras, its split, its per-vehicle breakdown and a slip-lot row only for a member collected by a
// bank; a second run of the month writes nothing; the window as the menu opens it.
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"
#include "verticals/cooperative/Mensalidades.h"
#include "verticals/cooperative/Rateio.h"

#include <QDateEdit>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace Cooperativa;

namespace {

// The base data gives each member a different case: ANA is moved to the bank registered as
// "CARTEIRA", B1 carries a monthly extra, and B2 has a category with an addition. The expected
// amounts below follow from these rows.
struct Mensal {
    Associacao coop;
    AmbienteFinanceiro& a = coop.a;
    static constexpr int Centro = 21, PlanoMens = 40, PlanoAdd = 41, PlanoExtra = 45;
    Mensal()
    {
        a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (1, 'CARTEIRA')"));
        // This bank is what keeps ANA out of the slip lot; she still gets her receivable.
        a.executa(QStringLiteral("UPDATE CLF_CLIENTE SET CODBANCO = 1 WHERE ID_CLIFOR = ?"), {coop.ana});
        a.executa(QStringLiteral("UPDATE COP_VEICULO SET QTEMENSALIDADE = 1"));
        a.executa(QStringLiteral("INSERT INTO COP_CATEGORIA (CODCATVEICULO, NOME, ADD_MENSALIDADE) VALUES (1, 'UTILITARIO', 5)"));
        a.executa(QStringLiteral("UPDATE COP_VEICULO SET CODCATVEICULO = 1 WHERE CODVEICULO = ?"), {coop.b2});
        a.executa(QStringLiteral("INSERT INTO COP_ADICIONAL (CODADICIONAL, NOME, CODCENTROCUSTO, CODPLANOCONTA) VALUES (1, 'RASTREADOR', ?, ?)"),
                  {Centro, PlanoExtra});
        a.executa(QStringLiteral("INSERT INTO COP_VALOR_ADICIONAL (CODVEICULO, CODADICIONAL, VALOR) VALUES (?, 1, 15)"), {coop.b1});
        // Fees, category additions and extras go to different plans (40, 41 and 45) so that the
        // split can tell them apart. Rule 4 puts the due date in the month after the one billed.
        for (auto [chave, valor] : {std::pair{"CO_CC_PARAO", Centro}, {"CP_PC_MENSALID", PlanoMens}, {"CP_PC_ADDMENSALID", PlanoAdd},
                                    {"CP_BOL_ANTECIPA", 4}})
            a.parametro(QString::fromLatin1(chave), QString::number(valor));
    }
    OpcoesMensalidadeCooperativa opcoes(const char* mes = "05/09")
    {
        OpcoesMensalidadeCooperativa o;
        o.mesAno = QString::fromLatin1(mes);
        o.adesaoAte = QDate(2024, 12, 31);
        // Typed in lower case as the first instruction, but expected in upper case in the lot's
        // INSTRUCAO3, which is the column contas() reads.
        o.instrucao1 = QStringLiteral("nao receber apos 30 dias");
        // A fixed current date keeps the run independent of the day the test is executed.
        o.hoje = QDate(2009, 5, 20);
        return o;
    }
    // One text for all receivables in member order. The left join keeps those without a lot row
    // and marks them "sem lote"; an inner join would drop ANA and hide the very case to check.
    QString contas()
    {
        return a.texto(QStringLiteral("SELECT LIST(C.ID_CLIFOR || ':' || C.DUPLICATA || ':' || C.VALOR || ':' || C.DTVENCIMENTO || ':' || C.HISTORICO || ':' "
                                      "|| IIF(L.ID_CONTA IS NULL, 'sem lote', 'lote ' || L.INSTRUCAO3), ' | ') FROM "
                                      "(SELECT * FROM CNT_CONTA ORDER BY ID_CLIFOR) C LEFT JOIN CNT_LOTEBOLETA L ON L.ID_CONTA = C.ID_CONTA"));
    }
};

} // namespace

TEST(MensalidadesCooperativa, VencimentoEHistorico)
{
    struct Caso {
        int dia, antecipa;
        QDate mes;
        QDate vencimento;
        const char* historico;
    };
    const QDate maio(2009, 5, 1);
    // For due day 10 and May, rules 1, 2 and 5 fall due in May itself and rules 0, 3 and 4 in
    // June. Rules 1 and 3 name a period, 2 and 4 the month, 5 the month before, and 0 leaves the
    // text empty. Day 31 is cut to the end of the month reached: 30 April, or 28 February when
    // January is billed under rule 4.
    const Caso casos[] = {
        {10, 1, maio, QDate(2009, 5, 10), "CONTRATO REF.PERIODO 10/05/09 A 31/05/09"},
        {10, 2, maio, QDate(2009, 5, 10), "CONTRATO REF.MES 05/09"},
        {10, 3, maio, QDate(2009, 6, 10), "CONTRATO REF.PERIODO 10/05/09 A 10/06/09"},
        {10, 4, maio, QDate(2009, 6, 10), "CONTRATO REF.MES 05/09"},
        {10, 5, maio, QDate(2009, 5, 10), "CONTRATO REF.MES 04/09"},
        {10, 0, maio, QDate(2009, 6, 10), ""},
        {31, 2, QDate(2009, 4, 1), QDate(2009, 4, 30), "CONTRATO REF.MES 04/09"},
        {31, 4, QDate(2009, 1, 1), QDate(2009, 2, 28), "CONTRATO REF.MES 01/09"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.dia) + " regra " + std::to_string(k.antecipa));
        const VencimentoHistorico v = VencimentoMensalidadeCooperativa(k.dia, k.mes, k.antecipa);
        EXPECT_EQ(v.vencimento, k.vencimento);
        EXPECT_EQ(v.historico, QString::fromLatin1(k.historico));
    }
    EXPECT_EQ(MesDaMensalidade(QStringLiteral("05/09")), QDate(2009, 5, 1));
    // A month out of range gives an invalid date instead of rolling over into the next year; the
    // refusal of "13/09" in the next test concerns the same input.
    EXPECT_FALSE(MesDaMensalidade(QStringLiteral("13/09")).isValid());
}

TEST(MensalidadesCooperativa, UmaContaPorAssociadoComRateioEVeiculos)
{
    Mensal m;
    EXPECT_THROW(GeraMensalidadesCooperativa(m.opcoes("13/09")), RecusaCooperativa);
    EXPECT_EQ(CandidatosMensalidade(QStringLiteral("05/09"), QDate(2024, 12, 31)).size(), 4);   // A1, B1, B2, C2 (C1 left)
    // Four vehicles but three receivables, since BRUNO's B1 and B2 are billed together.
    EXPECT_EQ(GeraMensalidadesCooperativa(m.opcoes()), 3);
    const auto& c = m.coop;
    // ANA (carteira): 50,00 of the first group, no lot row. BRUNO: 2 × 50,00 + 15,00 of the
    // tracker + 5,00 of the category. CARLA: C2 of 30.000 in the second group, 120,00.
    EXPECT_EQ(m.contas(),
              QStringLiteral("%1:%4-0509:50.00:2009-06-10:CONTRATO REF.MES 05/09:sem lote | "
                             "%2:%5-0509:120.00:2009-06-10:CONTRATO REF.MES 05/09:lote NAO RECEBER APOS 30 DIAS | "
                             "%3:%6-0509:120.00:2009-06-10:CONTRATO REF.MES 05/09:lote NAO RECEBER APOS 30 DIAS")
                  .arg(c.ana)
                  .arg(c.bruno)
                  .arg(c.carla)
                  .arg(c.ana, 5, 10, QLatin1Char('0'))
                  .arg(c.bruno, 5, 10, QLatin1Char('0'))
                  .arg(c.carla, 5, 10, QLatin1Char('0')));
    const int contaBruno = m.a.valor(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {c.bruno}).toInt();
    // The split of BRUNO's 120.00: 100.00 / 120.00 = 83.3333 %, 5.00 / 120.00 = 4.1667 % and 15.00
    // / 120.00 = 12.5 %.
    EXPECT_EQ(m.a.texto(QStringLiteral("SELECT LIST(CODPLANOCONTA || ':' || VALOR || ':' || PERCENTUAL, ' ') FROM "
                                       "(SELECT * FROM CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODPLANOCONTA)"),
                        {contaBruno}),
              QStringLiteral("40:100.00:83.3333 41:5.00:4.1667 45:15.00:12.5000"));
    // Per vehicle, the category addition is joined to the fee: B2 shows 55.00 on plan 40, while
    // the account's split keeps the 5.00 on plan 41. Both add up to 120.00. Sorting by row id
    // makes the order of writing part of the check.
    EXPECT_EQ(m.a.texto(QStringLiteral("SELECT LIST(CODVEICULO || ':' || CODPLANOCONTA || ':' || VALOR, ' ') FROM "
                                       "(SELECT * FROM COP_VEICULO_BOLETA WHERE ID_CONTA = ? ORDER BY ID_VEICULO_BOLETA)"),
                        {contaBruno}),
              QStringLiteral("%1:45:15.00 %1:40:50.00 %2:40:55.00").arg(c.b1).arg(c.b2));
    // Breakdown rows must end up pointing at a real account, with no null or placeholder id left
    // in them.
    EXPECT_EQ(m.a.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO_BOLETA WHERE ID_CONTA IS NULL OR ID_CONTA <= 0")), QStringLiteral("0"));

    // The month again: nobody left to bill, nothing written.
    EXPECT_TRUE(CandidatosMensalidade(QStringLiteral("05/09"), QDate(2024, 12, 31)).isEmpty());
    // With nobody to bill the result is 0 and not a refusal, unlike the bad month above.
    EXPECT_EQ(GeraMensalidadesCooperativa(m.opcoes()), 0);
    EXPECT_EQ(m.a.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), QStringLiteral("3"));
    // With one plan for fees and additions, BRUNO's June fee has one fee row of 105,00.
    m.a.parametro(QStringLiteral("CP_PC_ADDMENSALID"), QString::number(Mensal::PlanoMens));
    auto o = m.opcoes("06/09");
    // Limits the run to one member, so that June has a single receivable to look at.
    o.idCliFor = c.bruno;
    EXPECT_EQ(GeraMensalidadesCooperativa(o), 1);
    EXPECT_EQ(m.a.texto(QStringLiteral("SELECT LIST(P.CODPLANOCONTA || ':' || P.VALOR, ' ') FROM CNT_CONTAPCCC P JOIN CNT_CONTA C ON "
                                       "C.ID_CONTA = P.ID_CONTA WHERE C.DUPLICATA LIKE '%-0609'")),
              QStringLiteral("40:105.00 45:15.00"));
}

TEST(MensalidadesCooperativa, AdicionalSemPlanoNaoGeraNada)
{
    Mensal m;
    // No vehicle has this extra; being registered without a cost centre and plan is enough to
    // refuse the month for everyone.
    m.a.executa(QStringLiteral("INSERT INTO COP_ADICIONAL (CODADICIONAL, NOME) VALUES (2, 'SEM PLANO')"));
    // Written out instead of EXPECT_THROW because the message has to be compared too. ADD_FAILURE
    // is reached if nothing was thrown.
    try {
        GeraMensalidadesCooperativa(m.opcoes());
        ADD_FAILURE();
    } catch (const RecusaCooperativa& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), MsgAdicionalSemPlano);
    }
    EXPECT_EQ(m.a.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), QStringLiteral("0"));
}

TEST(MensalidadesCooperativa, JanelaDoMenu)
{
    Mensal m;
    m.a.conta(m.coop.carla, QStringLiteral("R"), QStringLiteral("10"), QDate(2009, 1, 1));
    // Puts CARLA's old receivable in the lot, so the window finds it in use and asks before
    // generating. The entry does not stop her from being billed for May.
    m.a.executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA) SELECT ID_CONTA FROM CNT_CONTA"));
    PrincipalTeste principal(m.a);
    auto& d = m.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        // Generating is not possible until a filter has found candidates.
        EXPECT_FALSE(j.habilitado(QStringLiteral("btnGerar")));
        j.digita(QStringLiteral("edtMesAno"), QStringLiteral("1309"));
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Mês/Ano Inválido!"));
        j.digita(QStringLiteral("edtMesAno"), QStringLiteral("0509"));
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(j.coluna(QStringLiteral("grdCandidatos"), QStringLiteral("Placa")),
                  (QStringList{QStringLiteral("AAA1111"), QStringLiteral("BBB1111"), QStringLiteral("BBB2222"), QStringLiteral("CCC2222")}));
        d.responde(Dialogos::Resposta::Nao);   // the lot is not empty: stop
        j.clica(QStringLiteral("btnGerar"));
        // Still the one receivable inserted above: answering No stops before anything is written.
        EXPECT_EQ(m.a.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), QStringLiteral("1"));
        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("btnGerar"));
        EXPECT_EQ(j.texto(QStringLiteral("lblStatus")), QStringLiteral("Arquivo Gerado com Sucesso!"));
        auto* progresso = j.widget<QProgressBar>(QStringLiteral("pbProgresso"));
        // Progress counts receivables, one per member, and not the four vehicles listed.
        EXPECT_EQ(progresso->maximum(), 3);
        EXPECT_EQ(progresso->value(), 3);
        // Disabled again after the run, so the same list cannot be generated twice; the filter
        // that follows finds nobody left for the month.
        EXPECT_FALSE(j.habilitado(QStringLiteral("btnGerar")));
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(j.texto(QStringLiteral("lblStatus")), QStringLiteral("Dados não encontrados para as opções!"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Gerar Mensalidade")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    // The document-number filter leaves out the receivable inserted at the start, so the three are
    // those of the run.
    EXPECT_EQ(m.a.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE DUPLICATA LIKE '%-0509'")), QStringLiteral("3"));
}
