// Shares of an apportioned claim or reserve fund added to the slip lot: each member's first
// instalment in the lot grows by the share (a member without one gets a new receivable), with its
// split, the instruction line naming the claim and the share's breakdown over the vehicles, all in
// one transaction; other values added to one or every instalment; the lot's "Adicionar" as the
// menu opens it.
#include "finance/formLoteBoleta.h"
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"
#include "verticals/cooperative/AdicaoLote.h"
#include "verticals/cooperative/Rateio.h"

#include <gtest/gtest.h>

using namespace Cooperativa;

namespace {

// Dereferences the parse result without a check, so the literal must be a valid amount, written
// with a dot as in "10.50".
Currency c(const char* t) { return *Currency::deTexto(QString::fromLatin1(t)); }

struct LoteCooperativa {
    Associacao coop;
    // Bound to the member above, so it has to stay declared after coop.
    AmbienteFinanceiro& a = coop.a;
    int contaAna = 0, contaBruno = 0, b3 = 0;
    // These codes come back as plain digits in the expected strings below: "31:3.50:3.3816" is
    // PlanoSinistro, and the "R 3" and "P 9" endings are Boleto and NotaCredito. Changing one
    // means changing those strings.
    static constexpr int Centro = 21, PlanoMensalidade = 40, PlanoSinistro = 31, PlanoReserva = 32, NotaCredito = 9, Boleto = 3;

    LoteCooperativa()
    {
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (?, 'COOPERATIVA')"), {Centro});
        for (auto [plano, nome, tipo] : {std::tuple{PlanoMensalidade, "MENSALIDADES", "R"}, {PlanoSinistro, "SINISTROS", "R"},
                                         {PlanoReserva, "FUNDO DE RESERVA", "R"}, {50, "TAXA EXTRA", "R"}})
            a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL, ATIVO) VALUES (?, ?, ?, 'A', 'S')"),
                      {plano, QString::fromLatin1(nome), QString::fromLatin1(tipo)});
        a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (?, 'BOLETO')"), {Boleto});
        a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (?, 'NOTA DE CREDITO')"), {NotaCredito});
        // The parameters tell the code under test which cost centre, plan and document type to
        // use. They point at the rows inserted above and are stored as text.
        for (auto [chave, valor] : {std::pair{"CP_CC_SINISTRO", Centro}, {"CP_PC_SINISTRO", PlanoSinistro}, {"CP_CC_FRESERVA", Centro},
                                    {"CP_PC_FRESERVA", PlanoReserva}, {"VE_NOTACREDITO", NotaCredito}, {"CP_TIPODOC_PADRAO", Boleto},
                                    {"CO_CC_PARAO", Centro}, {"BB_BANCO", Associacao::Banco}})
            a.parametro(QString::fromLatin1(chave), QString::number(valor));
        // BRUNO gets a third one-quota vehicle.
        b3 = coop.veiculo(coop.bruno, QStringLiteral("BBB3333"), QStringLiteral("6000"), QDate(2022, 1, 1));
        // ANA's fee is created first and is also listed first in the calls below, which makes it
        // the model for the receivable created for a member who has none in the lot.
        contaAna = mensalidade(coop.ana, "100.00");
        contaBruno = mensalidade(coop.bruno, "80.00");
    }
    // The member's fee of May in the lot, split 100 % on the fee plan.
    int mensalidade(int cli, const char* valor)
    {
        const int id = a.conta(cli, QStringLiteral("R"), QString::fromLatin1(valor), QDate(2024, 6, 10));
        // The document number is the member's id padded to five digits plus the month, so id 12
        // gives "00012-0524".
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODBANCO = ?, DUPLICATA = ?, CODTIPODOCUMENTO = ? WHERE ID_CONTA = ?"),
                  {Associacao::Banco, QString::number(cli).rightJustified(5, QLatin1Char('0')) + QStringLiteral("-0524"), Boleto, id});
        // INSTRUCAO2 starts empty because the line naming the claim is expected there; INSTRUCAO3
        // starts with a text that the test of other values sees replaced.
        a.executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3) VALUES (?, 'MENSALIDADE 05/2024', '', "
                                 "'NAO RECEBER APOS VENCIMENTO')"),
                  {id});
        a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, ?, ?, 100, ?)"),
                  {id, Centro, PlanoMensalidade, QString::fromLatin1(valor)});
        return id;
    }
    // A reserve-fund or claim amount apportioned over today's vehicles (A1 and BRUNO's three).
    int rateia(int modo, const char* valor, int codTipo = 0)
    {
        // In these tests modo 1 writes a claim and modo 2 a reserve fund. codTipo matters where a
        // row of COP_TIPORATEIO turns the shares into credits.
        Lancamento l;
        l.modo = modo;
        l.codTipoRateio = codTipo;
        l.ocorrencia = QDate(2024, 6, 1);
        l.selecao = Selecao{2, l.ocorrencia, QDate(2020, 1, 1), QDate(2024, 1, 1)};
        // Total and instalment are the same amount, so the whole value is apportioned at once.
        // With four one-quota vehicles, "14.00" gives 3.50 a quota.
        l.valorTotal = l.valorParcela = c(valor);
        return GravaRateio(l).idSinistro;
    }
    // The split as "plan:value:percent" items. The inner query sorts by plan so that LIST joins
    // the rows in a fixed order.
    QString rateio(int idConta)
    {
        return a.texto(QStringLiteral("SELECT LIST(CODPLANOCONTA || ':' || VALOR || ':' || PERCENTUAL, ' ') FROM "
                                      "(SELECT * FROM CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODPLANOCONTA)"),
                       {idConta});
    }
    // The join leaves out an account that has no row in the lot, so a match also proves that the
    // account is there. COALESCE is needed because a null instruction would turn the whole text
    // into null.
    QString conta(int idConta)
    {
        return a.texto(QStringLiteral("SELECT C.VALOR || ' ' || C.TIPO || ' ' || C.CODTIPODOCUMENTO || ' ' || COALESCE(L.INSTRUCAO2, '') FROM CNT_CONTA C "
                                      "JOIN CNT_LOTEBOLETA L ON L.ID_CONTA = C.ID_CONTA WHERE C.ID_CONTA = ?"),
                       {idConta});
    }
};

} // namespace

TEST(LoteSinistro, PartesDosVeiculos)
{
    struct Caso {
        const char* parte;
        const char* cotasMembro;
        QList<const char*> cotas;
        QList<const char*> esperado;
    };
    // Each vehicle gets share × quotas / member quotas, rounded at the end: with quotas 1 and 2,
    // 10.00 gives 3.33 and 6.67, not 2 × 3.33. Cents missing from the sum go to the first vehicle:
    // three times 3.33 is 9.99, so it becomes 3.34. A sum above the share is not cut back.
    const Caso casos[] = {
        {"10.00", "3", {"1", "1", "1"}, {"3.34", "3.33", "3.33"}},
        {"10.00", "3", {"3"}, {"10.00"}},
        {"10.00", "3", {"1", "2"}, {"3.33", "6.67"}},
        {"0.05", "3", {"1", "1", "1"}, {"0.02", "0.02", "0.02"}},   // above the share: left as computed
        {"10.01", "4", {"1", "1", "1", "1"}, {"2.51", "2.50", "2.50", "2.50"}},   // 2.5025 each
        {"0.07", "3", {"1", "1", "1"}, {"0.03", "0.02", "0.02"}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.parte) + " / " + k.cotasMembro);
        QList<Currency> cotas, esperado;
        for (const char* x : k.cotas) cotas << c(x);
        for (const char* x : k.esperado) esperado << c(x);
        EXPECT_EQ(PartesDosVeiculos(c(k.parte), c(k.cotasMembro), cotas), esperado);
    }
}

TEST(LoteSinistro, SinistroAdicionadoAsBoletasDosAssociados)
{
    LoteCooperativa l;
    // 14.00 over 4 quotas: ANA 3.50, BRUNO 10.50 over three vehicles.
    const int sin = l.rateia(1, "14.00");
    // CARLA's share, written by hand: she has no instalment in the lot.
    l.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO_CLIENTE (ID_SINISTRO, ID_CLIFOR, VALOR, COTAS) VALUES (?, ?, 7, 1)"), {sin, l.coop.carla});
    // The breakdown is built from a member's vehicles and quotas, so the handwritten share needs a
    // vehicle row with the same single quota.
    l.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO_VEICULO (ID_SINISTRO, ID_CLIFOR, CODVEICULO, COTAS) VALUES (?, ?, ?, 1)"),
                {sin, l.coop.carla, l.coop.c1});
    EXPECT_EQ(RotuloSinistro(sin), QStringLiteral("Sinistro"));
    ASSERT_EQ(SinistrosPendentes(QStringLiteral("S")).size(), 1);

    // The claim, the lot's accounts to add to, and whether to write the instruction line; the
    // tests that pass false expect no line in INSTRUCAO2.
    OpcoesAdicao o{sin, {l.contaAna, l.contaBruno}, true};
    // Three although two accounts were passed: the receivable created for CARLA is counted as
    // well.
    EXPECT_EQ(AdicionaSinistroAoLote(o), 3);
    EXPECT_EQ(l.conta(l.contaAna), QStringLiteral("103.50 R 3 SINISTRO(S): 00001-1"));
    // Percentages are recomputed on the new total: 3.50 / 103.50 is 3.3816 % and 100.00 / 103.50
    // is 96.6184 %. The value of the fee itself does not change.
    EXPECT_EQ(l.rateio(l.contaAna), QStringLiteral("31:3.50:3.3816 40:100.00:96.6184"));
    EXPECT_EQ(l.conta(l.contaBruno), QStringLiteral("90.50 R 3 SINISTRO(S): 00001-1"));
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT LIST(VALOR || ':' || CODPLANOCONTA, ' ') FROM (SELECT * FROM COP_VEICULO_BOLETA WHERE ID_CONTA = ? "
                                       "ORDER BY CODVEICULO)"),
                        {l.contaBruno}),
              QStringLiteral("3.50:31 3.50:31 3.50:31"));
    // CARLA: a new receivable like the lot's first row, holding only her share.
    const int contaCarla = l.a.valor(QStringLiteral("SELECT ID_CONTA FROM COP_SINISTRO_CLIENTE WHERE ID_SINISTRO = ? AND ID_CLIFOR = ?"),
                                     {sin, l.coop.carla})
                               .toInt();
    // Later queries are keyed by this id. A share still without an account would read as 0, so the
    // test stops here instead of comparing empty texts.
    ASSERT_GT(contaCarla, 0);
    EXPECT_EQ(l.conta(contaCarla), QStringLiteral("7.00 R 3 SINISTRO(S): 00001-1"));
    // Due date and bank follow the model row, the document number carries CARLA's own id, and the
    // history has the same text as the lot's first instruction.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT DUPLICATA || ' ' || DTVENCIMENTO || ' ' || CODBANCO || ' ' || HISTORICO FROM CNT_CONTA WHERE ID_CONTA = ?"),
                        {contaCarla}),
              QStringLiteral("%1-0524 2024-06-10 7 MENSALIDADE 05/2024").arg(l.coop.carla, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(l.rateio(contaCarla), QStringLiteral("31:7.00:100.0000"));
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT COUNT(*) FROM COP_SINISTRO_CLIENTE WHERE ID_SINISTRO = ? AND ID_CONTA IS NULL"), {sin}),
              QStringLiteral("0"));
    // The claim goes from "A" to "F" once its shares have their accounts, which takes it off the
    // pending list and makes a second addition fail.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT SITUACAO FROM COP_SINISTRO WHERE ID_SINISTRO = ?"), {sin}), QStringLiteral("F"));
    EXPECT_TRUE(SinistrosPendentes(QStringLiteral("S")).isEmpty());

    // Again: refused, nothing changes.
    EXPECT_THROW(AdicionaSinistroAoLote(o), RecusaCooperativa);
    EXPECT_EQ(l.conta(l.contaAna), QStringLiteral("103.50 R 3 SINISTRO(S): 00001-1"));

    // Two reserve funds titled "RATEIO(S):" accumulate after the prefix; the claim's goes.
    l.a.parametro(QStringLiteral("CP_TIPO_OUTROS_VLRS"), QStringLiteral("2"));
    // 4.00 over four quotas adds 1.00 to ANA, and the 8.00 that follows adds 2.00: 103.50 + 1.00 +
    // 2.00 = 106.50.
    AdicionaSinistroAoLote({l.rateia(2, "4.00"), {l.contaAna, l.contaBruno}, true});
    AdicionaSinistroAoLote({l.rateia(2, "8.00"), {l.contaAna, l.contaBruno}, true});
    EXPECT_EQ(l.conta(l.contaAna), QStringLiteral("106.50 R 3 RATEIO(S): 00001-1 00002-1"));
    // Both funds fall on plan 32 and share one row of 3.00 instead of adding a row each. The
    // percentages are again taken on the total, 3.00 / 106.50 being 2.8169 %.
    EXPECT_EQ(l.rateio(l.contaAna), QStringLiteral("31:3.50:3.2864 32:3.00:2.8169 40:100.00:93.8967"));
}

TEST(LoteSinistro, CreditoMaiorQueAParcelaViraNotaDeCredito)
{
    LoteCooperativa l;
    // TIPOVALOR "C" turns the shares of this type into credits, and its own plan 50 is used in the
    // split in place of the reserve-fund plan.
    l.a.executa(QStringLiteral("INSERT INTO COP_TIPORATEIO (CODTIPORATEIO, NOME, TIPOVALOR, CODPLANOCONTA) VALUES (1, 'DEVOLUCAO', 'C', 50)"));
    // 440.00 of credit over 4 quotas: ANA 110.00 against her 100.00; BRUNO 330.00 against 80.00.
    const int sin = l.rateia(2, "440.00", 1);
    EXPECT_EQ(AdicionaSinistroAoLote({sin, {l.contaAna, l.contaBruno}, false}), 2);
    // 100.00 − 110.00 is below zero, so the account becomes a payable of the absolute value,
    // 10.00, under the credit-note document type.
    EXPECT_EQ(l.conta(l.contaAna), QStringLiteral("10.00 P 9"));
    // The fee is fully used up, so its row on plan 40 is gone and what remains of the credit
    // stands on plan 50.
    EXPECT_EQ(l.rateio(l.contaAna), QStringLiteral("50:10.00:100.0000"));
    // A smaller credit keeps the receivable; its split gives the credit up in proportion.
    const int menor = l.mensalidade(l.coop.carla, "50.00");
    // Marks the excluded vehicles as back since February, which brings CARLA's C2 and its three
    // quotas into the next apportioning.
    l.a.executa(QStringLiteral("UPDATE COP_VEICULO_FORA_RATEIO SET DTATIVADO = '2024-02-01', HRATIVADO = '08:00:00'"));
    const int sin2 = l.rateia(2, "35.00", 1);   // 7 quotas with C2: 5.00 per quota, CARLA 15.00
    AdicionaSinistroAoLote({sin2, {l.contaAna, l.contaBruno, menor}, false});
    EXPECT_EQ(l.conta(menor), QStringLiteral("35.00 R 3"));
    // 50.00 − 15.00 = 35.00. The credit gets no row of its own: it is taken off the rows already
    // there, here the fee alone.
    EXPECT_EQ(l.rateio(menor), QStringLiteral("40:35.00:100.0000"));
    // ANA's credit note grows by the next credit (10.00 + 5.00), and a debit share then brings it
    // back to a receivable of the lot's document type.
    EXPECT_EQ(l.conta(l.contaAna), QStringLiteral("15.00 P 9"));
    AdicionaSinistroAoLote({l.rateia(1, "140.00"), {l.contaAna, l.contaBruno, menor}, false});   // 20.00 per quota
    // −15.00 + 20.00 = 5.00: the sign decides the type again, and with it the document type goes
    // back to 3.
    EXPECT_EQ(l.conta(l.contaAna), QStringLiteral("5.00 R 3"));
}

// A failure while the vehicle breakdown is written leaves the lot, the shares and the claim as
// they were.
TEST(LoteSinistro, FalhaNoMeioNaoMudaNada)
{
    LoteCooperativa l;
    const int sin = l.rateia(1, "14.00");
    // The trigger refuses just BRUNO's third vehicle. Other vehicles can be written first, so the
    // rollback has real work to undo.
    l.a.executa(QStringLiteral("CREATE EXCEPTION E_TESTE_BOLETA 'recusado'"));
    l.a.executa(QStringLiteral("CREATE TRIGGER T_TESTE_BOLETA FOR COP_VEICULO_BOLETA BEFORE INSERT AS BEGIN "
                               "IF (NEW.CODVEICULO = %1) THEN EXCEPTION E_TESTE_BOLETA; END")
                    .arg(l.b3));
    EXPECT_ANY_THROW(AdicionaSinistroAoLote({sin, {l.contaAna, l.contaBruno}, true}));
    EXPECT_EQ(l.conta(l.contaAna), QStringLiteral("100.00 R 3"));
    EXPECT_EQ(l.rateio(l.contaAna), QStringLiteral("40:100.00:100.0000"));
    // Three results in one text: status still "A", no breakdown rows and no share linked to an
    // account.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT SITUACAO || (SELECT COUNT(*) FROM COP_VEICULO_BOLETA) || "
                                       "(SELECT COUNT(*) FROM COP_SINISTRO_CLIENTE WHERE ID_CONTA IS NOT NULL) FROM COP_SINISTRO WHERE ID_SINISTRO = ?"),
                        {sin}),
              QStringLiteral("A00"));
}

TEST(LoteSinistro, OutrosValoresERecusas)
{
    LoteCooperativa l;
    // Three refusals: no account to add to, then no plan, then a zero amount. The totals checked
    // below also show that none of them left a value behind.
    EXPECT_THROW(AdicionaSinistroAoLote({l.rateia(1, "14.00"), {}, true}), RecusaCooperativa);
    EXPECT_THROW(AdicionaOutrosValores({l.contaAna}, c("25"), 0), RecusaCooperativa);
    EXPECT_THROW(AdicionaOutrosValores({l.contaAna}, Currency(), 50), RecusaCooperativa);
    // Selects the third instruction line for the text; it replaces the "NAO RECEBER APOS
    // VENCIMENTO" written by mensalidade().
    l.a.parametro(QStringLiteral("CO_OUTVAL_INST"), QStringLiteral("3"));
    AdicionaOutrosValores({l.contaAna, l.contaBruno}, c("25"), 50);
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT LIST(C.VALOR || ' ' || L.INSTRUCAO3, '|') FROM (SELECT * FROM CNT_CONTA ORDER BY ID_CONTA) C "
                                       "JOIN CNT_LOTEBOLETA L ON L.ID_CONTA = C.ID_CONTA")),
              QStringLiteral("125.00 TAXA EXTRA: R$ 25,00|105.00 TAXA EXTRA: R$ 25,00"));
    // 80.00 / 105.00 is 76.1905 % and 25.00 / 105.00 is 23.8095 %; the added value gets its own
    // row on the plan that was passed.
    EXPECT_EQ(l.rateio(l.contaBruno), QStringLiteral("40:80.00:76.1905 50:25.00:23.8095"));
}

// "Adicionar" of the lot window opened from the cooperative's menu: the claim chosen, confirmed
// and added; the summary by plan of accounts is shown afterwards.
TEST(LoteSinistro, JanelaDoLote)
{
    LoteCooperativa l;
    const int sin = l.rateia(1, "14.00");
    // A static member, so it must be set before the menu creates the window, and it keeps this
    // value after the test until something assigns it again.
    TformLoteBoleta::TipoBoleta = 1;
    PrincipalTeste principal(l.a);
    auto& d = l.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& lote) {
        EXPECT_EQ(lote.texto(QStringLiteral("btnNum")), QStringLiteral("Adicionar"));
        d.naJanela(Tela::roteiro([&](Tela& j) {
            EXPECT_EQ(j.texto(QStringLiteral("btnAdiFR")), QStringLiteral("2 - Fundo de Reserva"));
            j.clica(QStringLiteral("btnAdiFR"));
            // Just a claim was apportioned above, so the reserve-fund button has nothing to list
            // and the same window goes on to the claims.
            EXPECT_EQ(d.textos().last(), QStringLiteral("Não há Fundo de Reserva pendente(s)"));
            j.clica(QStringLiteral("btnAdiSin"));
            EXPECT_EQ(j.janela()->windowTitle(), QStringLiteral("Adicionar Valores de Sinistros"));
            EXPECT_EQ(j.coluna(QStringLiteral("grdSinistros"), QStringLiteral("Nº Sinistro")), QStringList{QStringLiteral("000001")});
            d.responde(Dialogos::Resposta::Sim);
            j.clica(QStringLiteral("btnAdi"));
        }));
        lote.clica(QStringLiteral("btnNum"));
        // Searched among the messages because the success text comes after it. The number has five
        // digits here but six in the grid.
        EXPECT_TRUE(d.textos().contains(QStringLiteral("Adicionar \"Sinistro\" nº 00001?")));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Valores Adicionados com sucesso!!!"));
        EXPECT_TRUE(lote.visivel(QStringLiteral("gbResumo")));
        // The summary shows the totals after the addition: 100,00 + 3,50 and 80,00 + 10,50.
        EXPECT_EQ(lote.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Valor")), (QStringList{QStringLiteral("103,50"), QStringLiteral("90,50")}));
        lote.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Lote de Emissão de Boleta")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT SITUACAO FROM COP_SINISTRO WHERE ID_SINISTRO = ?"), {sin}), QStringLiteral("F"));
}
