/*
 * Checks the finance rules: placing an invoice difference on its instalments, client credit sums,
 * account and cheque views, register keys, holidays, rates, payment conditions and payment slips.
 * Apart from the pure calculations, a test builds its own AmbienteFinanceiro, stores rows through
 * its helpers or plain SQL, and then calls a rule, opens a dataset or queries a view. Results are
 * read back from the database as well as from the dataset, so what the triggers and posting events
 * write is checked too. Several rules depend on state set beforehand, such as system parameters,
 * the session's invoice total, a dataset's Tag or a queued dialog answer, so the order of the
 * steps inside a test matters.
 */
#include "finance/dmCNT.h"
#include "registers/clientes/RegrasCliFor.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Builds instalments from pairs of centavos and a paid flag. Whole centavos keep the case table
// exact: 9990 is 99,90, with no decimal fraction to round.
QList<ParcelaNota> parcelas(std::initializer_list<std::pair<int, bool>> centavosPaga)
{
    QList<ParcelaNota> l;
    for (auto [c, paga] : centavosPaga) l << ParcelaNota{Currency::deCentavos(c), paga};
    return l;
}
QList<Currency> centavos(std::initializer_list<int> c)
{
    QList<Currency> l;
    for (int v : c) l << Currency::deCentavos(v);
    return l;
}
} // namespace

// The first of four instalments of an invoice of 400,00 was changed to 99,90.
TEST(ParcelasNota, DiferencaColocadaComoOUsuarioEscolhe)
{
    // This constructor takes whole units, so 400 is 400,00, while deCentavos(400) would be 4,00.
    // The two forms are mixed throughout the tests.
    const Currency total(400);
    struct Caso {
        const char* nome;
        QList<ParcelaNota> parcelas;
        // Zero-based position of the instalment the user changed. It keeps its typed value in
        // every case; only the others may move.
        int editada;
        AcertoParcelas acerto;
        QList<Currency> esperado;
    };
    // The difference is the total minus the sum of all instalments, paid ones included. When one
    // of the three others is paid, 0,10 is split over two, 0,05 each. With 100,30 typed the sum is
    // 400,30, so -0,30 gives -0,10 to each of three. If the chosen target is paid, or no other
    // instalment is open, the difference stays unplaced and the invoice sums to 399,90; it isn't
    // passed on to another instalment.
    const Caso casos[] = {
        // 0,10 over three: 0,03 + 0,03 and the last takes 0,04, so the invoice still sums to 400,00.
        {"ratear", parcelas({{9990, false}, {10000, false}, {10000, false}, {10000, false}}), 0, AcertoParcelas::Ratear,
         centavos({9990, 10003, 10003, 10004})},
        {"ratear pula pagas", parcelas({{9990, false}, {10000, true}, {10000, false}, {10000, false}}), 0, AcertoParcelas::Ratear,
         centavos({9990, 10000, 10005, 10005})},
        {"acerta próxima", parcelas({{10000, false}, {9990, false}, {10000, false}, {10000, false}}), 1,
         AcertoParcelas::AcertaProxima, centavos({10000, 9990, 10010, 10000})},
        {"acerta próxima paga não muda", parcelas({{9990, false}, {10000, true}, {10000, false}, {10000, false}}), 0,
         AcertoParcelas::AcertaProxima, centavos({9990, 10000, 10000, 10000})},
        {"acerta última", parcelas({{9990, false}, {10000, false}, {10000, false}, {10000, false}}), 0,
         AcertoParcelas::AcertaUltima, centavos({9990, 10000, 10000, 10010})},
        {"acerta última paga não muda", parcelas({{9990, false}, {10000, false}, {10000, false}, {10000, true}}), 0,
         AcertoParcelas::AcertaUltima, centavos({9990, 10000, 10000, 10000})},
        {"fechada sem botão", parcelas({{9990, false}, {10000, false}, {10000, false}, {10000, false}}), 0, AcertoParcelas::Nenhum,
         centavos({9990, 10000, 10000, 10000})},
        {"sem outra em aberto", parcelas({{9990, false}, {10000, true}, {10000, true}, {10000, true}}), 0, AcertoParcelas::Ratear,
         centavos({9990, 10000, 10000, 10000})},
        {"valor a mais é tirado", parcelas({{10030, false}, {10000, false}, {10000, false}, {10000, false}}), 0,
         AcertoParcelas::Ratear, centavos({10030, 9990, 9990, 9990})},
    };
    for (const Caso& c : casos) {
        // Puts the case name in a failure message, since all cases share the same EXPECT line.
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(AjustaParcelasNota(c.parcelas, c.editada, total, c.acerto), c.esperado);
    }
}

TEST(ParcelasNota, RegraArmadaPerguntaEGravaOsAjustes)
{
    AmbienteFinanceiro a;
    const int cli = a.cliente(QStringLiteral("ANA"));
    QList<int> ids;
    // The null date leaves the account unpaid and 77 is the movement that ties the four together.
    // Due dates one month apart make the order by DTVENCIMENTO the same as the order of ids, which
    // the later use of ids[3] as the last instalment relies on.
    for (int i = 0; i < 4; ++i) ids << a.conta(cli, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2026, 4, 1).addMonths(i), QDate(), 77);
    DataSet* ds = a.cnt->cdsAlterarParcelasConta;
    ds->setSQL(QStringLiteral("SELECT ID_CONTA, DUPLICATA, ABERTA, DTVENCIMENTO, VALOR, DTPAGAMENTO FROM CNT_CONTA "
                              "WHERE ID_MOVIMENTO = 77 ORDER BY DTVENCIMENTO"));
    ds->Open();
    // The rule takes the invoice total from the session, not from the rows, so it must be set
    // before an armed Post.
    sessao().ValorTotalNota = 400;

    // Not armed: nothing is asked.
    ds->Edit();
    // This change is stored without any adjustment, so the rows now sum to 399,90. The next edit
    // starts from that state.
    ds->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(Currency::deCentavos(9990));
    ds->Post();
    EXPECT_TRUE(a.dialogos.mensagens().isEmpty());

    // The Tag is the switch that arms the rule on this dataset. From here a Post that leaves the
    // sum different from the session total opens the question.
    ds->Tag = TdmCNT::TagRegraParcelas;
    // The answer is queued before the Post that asks for it, and choices count from 1 in the order
    // of the captions.
    a.dialogos.escolhe(1);   // "Ratear"
    ds->Edit();
    // The difference is measured against the whole invoice and not against the previous value:
    // 400,00 - (99,80 + 300,00) = 0,20, although the edit itself lowered the row by only 0,10.
    ds->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(Currency::deCentavos(9980));
    ds->Post();
    ASSERT_EQ(a.dialogos.mensagens().size(), 1);   // asked once, not again for its own adjustments
    EXPECT_EQ(a.dialogos.mensagens().first().texto, QStringLiteral("Diferença na Nota:"));
    // Only the first three captions are compared, so further buttons may follow them.
    EXPECT_EQ(a.dialogos.mensagens().first().legendas.mid(0, 3),
              (QStringList{QStringLiteral("Ratear"), QStringLiteral("Acerta Próxima"), QStringLiteral("Acerta Última")}));
    // The rule writes to the other rows of the same dataset, so it has to bring the cursor back to
    // the row the user was editing.
    EXPECT_EQ(ds->RecNo(), 1);
    // 0,20 over the other three: 0,07 + 0,07 and the last takes 0,06.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(VALOR, ' ') FROM (SELECT VALOR FROM CNT_CONTA WHERE ID_MOVIMENTO = 77 "
                                     "ORDER BY DTVENCIMENTO)")),
              QStringLiteral("99.80 100.07 100.07 100.06"));

    // "Acerta Última" on the second: the last takes the difference.
    a.dialogos.escolhe(3);
    ds->setRecNo(2);
    ds->Edit();
    // The rows become 99,80 + 100,00 + 100,07 + 100,06 = 399,93. The missing 0,07 goes to the last
    // one, 100,06 + 0,07 = 100,13, and the sum is 400,00 again.
    ds->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(Currency(100));
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALOR || '' FROM CNT_CONTA WHERE ID_CONTA = ?"), {ids[3]}), QStringLiteral("100.13"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SUM(VALOR) || '' FROM CNT_CONTA WHERE ID_MOVIMENTO = 77")), QStringLiteral("400.00"));
    // Disarms the rule before the dataset is closed, so the Tag doesn't outlive the scenario.
    ds->Tag = 0;
    ds->Close();
}

TEST(CreditoCliente, SomasDeAbertoUsadoAtrasoEMaiorAtraso)
{
    AmbienteFinanceiro a;
    // Every due date is relative to the server's date, so the expected sums and day counts don't
    // depend on the day the test runs.
    const QDate hoje = DataServidor();
    const int cli = a.cliente(QStringLiteral("ANA"));
    const int outro = a.cliente(QStringLiteral("BETO"));
    a.conta(cli, QStringLiteral("R"), QStringLiteral("100.00"), hoje.addDays(-10));             // overdue
    a.conta(cli, QStringLiteral("R"), QStringLiteral("50.00"), hoje.addDays(20), QDate(), 5);   // of sale 5
    a.conta(cli, QStringLiteral("R"), QStringLiteral("30.00"), hoje.addDays(-40), hoje);        // paid
    const int excluida = a.conta(cli, QStringLiteral("R"), QStringLiteral("999.00"), hoje.addDays(-90));
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {excluida});
    a.conta(cli, QStringLiteral("P"), QStringLiteral("700.00"), hoje.addDays(-60));             // a payable
    // A credit note is stored here with a negative amount, so it lowers the sums by itself. Its
    // document type 9 matters for the longest delay, where the VE_NOTACREDITO parameter tells
    // which type to leave out.
    const int notaCredito = a.conta(cli, QStringLiteral("R"), QStringLiteral("-20.00"), hoje.addDays(-30));
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODTIPODOCUMENTO = 9 WHERE ID_CONTA = ?"), {notaCredito});
    a.parametro(QStringLiteral("VE_NOTACREDITO"), QStringLiteral("9"));
    a.conta(outro, QStringLiteral("R"), QStringLiteral("5.00"), hoje.addDays(-100));
    // The instalments of a deleted sale count nowhere.
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, STATUS) VALUES (6, '3', 'E')"));
    // The account itself isn't marked deleted; only its movement 6 is. The sums therefore have to
    // look at the status of the sale as well as that of the account.
    a.conta(cli, QStringLiteral("R"), QStringLiteral("333.00"), hoje.addDays(-200), QDate(), 6);

    // Open receivables are 100 + 50 - 20 = 130. The paid 30, the deleted 999, the payable 700, the
    // other client's 5 and the deleted sale's 333 stay out.
    EXPECT_EQ(PegaValorAberto(cli), Currency(130));
    // The second argument leaves one sale out of the sum: without the 50 of sale 5, 130 becomes
    // 80.
    EXPECT_EQ(PegaValorAberto(cli, 5), Currency(80));
    EXPECT_EQ(PegaValorAtraso(cli), Currency(80));
    // With a date given, only accounts due before it count as overdue. The 100 is just 10 days
    // late and drops out, leaving the credit note alone, so the result can be negative.
    EXPECT_EQ(PegaValorAtraso(cli, hoje.addDays(-20)), Currency(-20));
    EXPECT_EQ(PegaMaiorAtraso(cli), 10);   // the credit note 30 days old does not count
    EXPECT_EQ(PegaMaiorAtraso(a.cliente(QStringLiteral("SEM CONTAS"))), 0);

    // Used since the credit-limit date: every receivable emitted since then, paid or not.
    a.executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, DTLIMITECREDITO) VALUES (?, ?)"), {cli, hoje.addDays(-50)});
    // These figures rest on an emission date 30 days before the due date: the account due 10 days
    // ago was emitted 40 days ago and the one due in 20 days was emitted 10 days ago, giving 100 +
    // 50. The paid 30 and the credit note were emitted 70 and 60 days ago, before the limit date.
    EXPECT_EQ(PegaValorUsado(cli), Currency(150));   // emitted 40 and 10 days ago; the others before
    EXPECT_EQ(PegaValorUsado(cli, 5), Currency(100));
    a.executa(QStringLiteral("UPDATE CLF_CLIENTE SET DTLIMITECREDITO = NULL WHERE ID_CLIFOR = ?"), {cli});
    // Without a limit date nothing is cut off by emission, so the paid account and the credit note
    // come in: 100 + 50 + 30 - 20 = 160.
    EXPECT_EQ(PegaValorUsado(cli), Currency(160));
    EXPECT_EQ(PegaDiasUltimaCompra(cli), 10);
    // A client who never bought gets a very large number of days instead of 0, which would read as
    // a purchase made today.
    EXPECT_EQ(PegaDiasUltimaCompra(a.cliente(QStringLiteral("NUNCA"))), 999999);
}

// The columns the other areas read from the instalment and cheque views.
TEST(Visoes, ContasEChequesComAsColunasLidasESemExcluidos)
{
    AmbienteFinanceiro a;
    const int cli = a.cliente(QStringLiteral("ANA"));
    const int receber = a.conta(cli, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2026, 5, 10));
    const int pagar = a.conta(cli, QStringLiteral("P"), QStringLiteral("40.00"), QDate(2026, 5, 10));
    const int excluida = a.conta(cli, QStringLiteral("R"), QStringLiteral("1.00"), QDate(2026, 5, 10));
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {excluida});
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, STATUS) VALUES (6, '3', 'E')"));
    // This account is live but belongs to the deleted movement 6, so the view must drop it for the
    // sale's status alone.
    a.conta(cli, QStringLiteral("R"), QStringLiteral("2.00"), QDate(2026, 5, 10), QDate(), 6);
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODFORMAPAGAMENTO = 3 WHERE ID_CONTA = ?"), {receber});
    const int ch = a.cheque(cli, QStringLiteral("000123"), QStringLiteral("100.00"));
    a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"), {receber, ch});
    const int chExcluido = a.cheque(cli, QStringLiteral("000124"), QStringLiteral("5.00"));
    a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET STATUS = 'E' WHERE ID_CHEQUE = ?"), {chExcluido});

    QSqlQuery q(a.db());
    // The checks below read columns by position, so adding or moving a column in this list shifts
    // them: 13 is ID_CHEQUE, 29 and 30 are ESPECIE and CODESPECIE, 31 and 32 are VALORPAGAR and
    // VALORRECEBER. Naming every column also makes the query fail if the view loses one.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT ID_CONTA, ID_CLIFOR, CLIFOR, TIPO, DUPLICATA, DOCORIGINAL, HISTORICO, VALOR, VALORPAGO, ABERTA, DTEMISSAO, "
        "DTVENCIMENTO, DTPAGAMENTO, ID_CHEQUE, STATUS, ID_MOVIMENTO, CODBANCO, CODCONDICAOPAGAMENTO, TIPODOCUMENTO, "
        "CODTIPODOCUMENTO, CODCLASSIFICACAO, CODCLASSIFICACAOCF, CODCIDADE, DTCOMPENSADO_CONTA, NUMEROFONE, DDD, TOTALLIQUIDO, "
        "NOSSONUMERO, LOCALCOBRANCA, ESPECIE, CODESPECIE, VALORPAGAR, VALORRECEBER, ID_CONTAORIGINAL, ID_ACORDODUPLICATA, "
        "ID_FUNC_BAIXA, CODCAIXA, ID_MOVIMENTOESCOLA FROM VW_CONTAS ORDER BY ID_CONTA")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), receber);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(q.value(13).toInt(), ch);
    EXPECT_EQ(q.value(29).toString(), QStringLiteral("CARTAO DÉBITO"));
    EXPECT_EQ(q.value(30).toInt(), 3);
    // The view places the amount in one of two columns by TIPO: a receivable has 100 to receive
    // and nothing to pay, and the payable that follows has its 40 in VALORPAGAR.
    EXPECT_EQ(Currency::deTextoOuZero(q.value(31).toString()), Currency());
    EXPECT_EQ(Currency::deTextoOuZero(q.value(32).toString()), Currency(100));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), pagar);
    EXPECT_EQ(Currency::deTextoOuZero(q.value(31).toString()), Currency(40));
    EXPECT_FALSE(q.next());   // the deleted one and the deleted sale's are left out

    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT ID_CHEQUE, CODBANCO, BANCO, ID_CLIFOR, NOME, AGENCIA, TIPO, NUMERO, EMITENTE, VALOR, DTEMISSAO, DTVENCIMENTO, "
        "DTBAIXA, DTCOMPENSADO, DEVOLVIDO, HISTORICO, OBSERVACAO, SITUACAO FROM VW_CHEQUES")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), ch);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(q.value(17).toString(), QStringLiteral("EM ABERTO"));
    // The cheque marked 'E' must not appear, so the live one is the only row.
    EXPECT_FALSE(q.next());

    // The customer register's delete guard now counts accounts and cheques.
    const int soCheque = a.cliente(QStringLiteral("SÓ CHEQUE"));
    a.cheque(soCheque, QStringLiteral("000200"), QStringLiteral("10.00"));
    const int soConta = a.cliente(QStringLiteral("SÓ CONTA"));
    a.conta(soConta, QStringLiteral("P"), QStringLiteral("10.00"), QDate(2026, 5, 10));
    const int livre = a.cliente(QStringLiteral("LIVRE"));
    const int soExcluidos = a.cliente(QStringLiteral("SÓ EXCLUÍDOS"));
    // The cheque is created inside the parameter list and deleted at once, which leaves this
    // client with nothing but a deleted record. Such a client counts as having no movement.
    a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET STATUS = 'E' WHERE ID_CHEQUE = ?"),
              {a.cheque(soExcluidos, QStringLiteral("000300"), QStringLiteral("1.00"))});
    EXPECT_EQ(RegrasCliFor::ContaMovimento(cli), 3);   // two live accounts and one live cheque
    EXPECT_EQ(RegrasCliFor::ContaMovimento(soCheque), 1);
    EXPECT_EQ(RegrasCliFor::ContaMovimento(soConta), 1);
    EXPECT_EQ(RegrasCliFor::ContaMovimento(livre), 0);
    EXPECT_EQ(RegrasCliFor::ContaMovimento(soExcluidos), 0);
}

TEST(Cadastros, ChaveDoContadorETipoDeExame)
{
    AmbienteFinanceiro a;
    struct Caso {
        DataSet* ds;
        const char* chave;
        // Holds the column to fill, then the value to write in it.
        QStringList campos;
    };
    const Caso casos[] = {
        {a.cnt->cdsMoeda, "CODMOEDA", {QStringLiteral("NOME"), QStringLiteral("REAL")}},
        {a.cnt->cdsLocal, "CODLOCALCOBRANCA", {QStringLiteral("NOME"), QStringLiteral("CARTEIRA")}},
        {a.cnt->cdsClassif, "CODCLASSIFICACAO", {QStringLiteral("NOME"), QStringLiteral("SERVIÇOS")}},
        {a.cnt->cdsFluxoCaixa, "CODFLUXOCAIXA", {QStringLiteral("NOME"), QStringLiteral("VENDAS")}},
        {a.ger->cdsPlanoConta, "CODPLANOCONTA", {QStringLiteral("NOME"), QStringLiteral("RECEITAS")}},
        {a.ger->cdsCentroCusto, "CODCENTROCUSTO", {QStringLiteral("NOME"), QStringLiteral("LOJA")}},
        {a.ger->cdsTpDocumento, "CODTIPODOCUMENTO", {QStringLiteral("NOME"), QStringLiteral("BOLETO")}},
        {a.ger->cdsFormaPagamento, "CODFORMAPAGAMENTO", {QStringLiteral("NOME"), QStringLiteral("PIX")}},
        {a.cnt->cdsCobrador, "ID_CONTROLECOBRADOR", {QStringLiteral("SITUACAO"), QStringLiteral("A")}},
        {a.cnt->cdsExtratoCob, "ID_EXTRATOCOB", {QStringLiteral("IMPRIMIR"), QStringLiteral("S")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        const QString chave = QString::fromLatin1(c.chave);
        // The next code is read before the Append. Reading it must not use it up, because the Post
        // is expected to assign this same number.
        const int proximo = a.sys.PegaCodigo(chave);
        c.ds->Open();
        // Adding " 2" to the value, as the edit further down does, would not fit a one-letter
        // column, so these registers check only the key given on insert. The branch closes the
        // dataset itself because continue skips the Close at the end of the loop.
        if (c.campos[1].size() == 1) {   // a one-letter column: the edit below writes the other letter
            c.ds->Append();
            c.ds->FieldByName(c.campos[0]).SetValue(c.campos[1]);
            c.ds->Post();
            EXPECT_EQ(c.ds->FieldByName(chave).AsInteger(), proximo);
            c.ds->Close();
            continue;
        }
        c.ds->Append();
        c.ds->FieldByName(c.campos[0]).SetValue(c.campos[1]);
        c.ds->Post();
        EXPECT_EQ(c.ds->FieldByName(chave).AsInteger(), proximo);
        // Editing keeps the key.
        c.ds->Edit();
        c.ds->FieldByName(c.campos[0]).SetValue(c.campos[1] + QStringLiteral(" 2"));
        c.ds->Post();
        EXPECT_EQ(c.ds->FieldByName(chave).AsInteger(), proximo);
        c.ds->Close();
    }
    // New payment forms follow the seeded ones and are active.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODFORMAPAGAMENTO || ATIVO FROM GER_FORMAPAGAMENTO WHERE NOME = 'PIX 2'")),
              QStringLiteral("5S"));

    const int cli = a.cliente(QStringLiteral("EMPRESA"));
    const int conta = a.conta(cli, QStringLiteral("R"), QStringLiteral("300.00"), QDate(2026, 5, 10));
    DataSet* exame = a.cnt->cdsContaExame;
    // The parameter picks the account whose exams are listed and has to be set before Open.
    exame->setParametro(QStringLiteral("ID"), conta);
    exame->Open();
    exame->Append();
    exame->FieldByName(QStringLiteral("ID_CONTA")).SetValue(conta);
    exame->FieldByName(QStringLiteral("EXAME")).SetValue(QStringLiteral("AUDIOMETRIA"));
    exame->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(3);
    exame->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(Currency(25));
    exame->Post();
    // The total is computed by the dataset, 3 x 25 = 75. TIPO is never written here either, yet
    // the stored row must carry 'E'.
    EXPECT_EQ(exame->FieldByName(QStringLiteral("VALORTOTAL")).AsCurrency(), Currency(75));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TIPO FROM CNT_CONTAEXAME WHERE ID_CONTA = ?"), {conta}), QStringLiteral("E"));
    exame->Close();
}

TEST(Feriados, SabadoDomingoEFeriadosDaTabela)
{
    AmbienteFinanceiro a;
    // The result tells the kind of day: 2 for a Saturday, 1 for a Sunday or a holiday in the
    // table, 0 for a working day.
    EXPECT_EQ(VerificaFeriado(QDate(2026, 3, 7)), 2);    // Saturday
    EXPECT_EQ(VerificaFeriado(QDate(2026, 3, 8)), 1);    // Sunday
    EXPECT_EQ(VerificaFeriado(QDate(2026, 4, 21)), 1);   // Tiradentes, seeded
    EXPECT_EQ(VerificaFeriado(QDate(2026, 3, 9)), 0);
    // A town's holiday added through the register counts from then on.
    DataSet* f = a.ger->cdsFeriado;
    f->Open();
    f->Append();
    // The key is day then month without a year, so "0903" is 9 March. That date was a plain
    // Monday, 0, a few lines above, so the function must notice a row added after an earlier call.
    f->FieldByName(QStringLiteral("FERIADO")).SetValue(QStringLiteral("0903"));
    f->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("ANIVERSÁRIO DA CIDADE"));
    f->Post();
    f->Close();
    EXPECT_EQ(VerificaFeriado(QDate(2026, 3, 9)), 1);
    // A null date is accepted and counts as no holiday.
    EXPECT_EQ(VerificaFeriado(QDate()), 0);
}

TEST(Constantes, TaxasLidasDosParametrosNaPartida)
{
    AmbienteFinanceiro a;
    a.parametro(QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("0,033"));
    a.parametro(QStringLiteral("CO_TAXA_MULTA"), QStringLiteral("2"));
    a.parametro(QStringLiteral("CO_TX_ANTECIPACAO"), QStringLiteral("x"));
    // Copies the parameters into constantes, so they must be stored before this call. A decimal
    // comma is understood, "0,033" becoming 0.033, and text that is no number, such as "x", gives
    // 0 instead of an error.
    a.cnt->ConfiguraConstantes();
    EXPECT_DOUBLE_EQ(a.cnt->constantes.taxaJuros, 0.033);
    EXPECT_DOUBLE_EQ(a.cnt->constantes.taxaMulta, 2);
    EXPECT_DOUBLE_EQ(a.cnt->constantes.taxaAntecipacao, 0);
    EXPECT_EQ(a.cnt->constantes.hoje, DataServidor());
}

// The database makes a condition's instalment rows when it is stored without any.
TEST(CondicaoPagamento, LinhasDasParcelasFeitasPeloBanco)
{
    AmbienteFinanceiro a;
    // Joins a condition's rows into one text of number:days pairs, such as "1:30 2:60", so that a
    // single comparison covers how many rows there are, their order and their intervals. The inner
    // query sorts them before LIST joins them.
    auto linhas = [&](int cod) {
        return a.texto(QStringLiteral("SELECT LIST(CODPARCELAS || ':' || INTERVALO, ' ') FROM "
                                      "(SELECT CODPARCELAS, INTERVALO FROM GER_PARCELAS WHERE CODCONDICAOPAGAMENTO = ? ORDER BY CODPARCELAS)"),
                       {cod});
    };
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO, ENTRADA) "
                             "VALUES (1, '3X30', 3, 30, 0)"));
    // Without a down payment, instalment n falls due after n x 30 days.
    EXPECT_EQ(linhas(1), QStringLiteral("1:30 2:60 3:90"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO, ENTRADA) "
                             "VALUES (2, 'ENTRADA + 2X30', 3, 30, 1)"));
    // With ENTRADA = 1 the first instalment is due at once and the rest count from it, (n - 1) x
    // 30 days. PARCELAS includes the down payment: 3 here for an entry plus two.
    EXPECT_EQ(linhas(2), QStringLiteral("1:0 2:30 3:60"));
    // Stored again with its rows: they stay as they were (hand-edited intervals included).
    a.executa(QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = 45 WHERE CODCONDICAOPAGAMENTO = 1 AND CODPARCELAS = 2"));
    a.executa(QStringLiteral("UPDATE GER_CONDICAOPAGAMENTO SET NOME = '3 VEZES' WHERE CODCONDICAOPAGAMENTO = 1"));
    // Had the update made the rows again, the second would be back at 60.
    EXPECT_EQ(linhas(1), QStringLiteral("1:30 2:45 3:90"));
    EXPECT_THROW(a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (3, 'X', 0)")),
                 std::exception);
}

// The partial-payment chain and an agreement's instalments, numbered "01º", "02º" ...
TEST(ListasConta, CadeiaParcialEAcordoComNotaDeCredito)
{
    AmbienteFinanceiro a;
    const int cli = a.cliente(QStringLiteral("ANA"));
    const int primeira = a.conta(cli, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2026, 3, 1), QDate(2026, 3, 5));
    const int resto = a.conta(cli, QStringLiteral("R"), QStringLiteral("40.00"), QDate(2026, 3, 1));
    // The remainder points back to the account that was partly paid. The chain opened with that
    // account's id must return both, the original first.
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_CONTAORIGINAL = ?, ID_CONTAPARCIAL = ? WHERE ID_CONTA = ?"), {primeira, primeira, resto});
    DataSet* cadeia = a.cnt->cdsContaParcial;
    cadeia->setParametro(QStringLiteral("ID"), primeira);
    cadeia->Open();
    ASSERT_EQ(cadeia->RecordCount(), 2);
    cadeia->Last();
    EXPECT_EQ(cadeia->FieldByName(QStringLiteral("PAGAMENTO")).AsString(), QStringLiteral("02º"));
    EXPECT_EQ(cadeia->FieldByName(QStringLiteral("ID_CONTA")).AsInteger(), resto);
    cadeia->Close();

    // Unlike the credit note in the credit sums, this one is stored as a positive 15,00. The
    // agreement list has to turn it into -15 by its document type, which is why VE_NOTACREDITO is
    // set before the list is opened.
    const int credito = a.conta(cli, QStringLiteral("R"), QStringLiteral("15.00"), QDate(2026, 2, 1));
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODTIPODOCUMENTO = 9 WHERE ID_CONTA = ?"), {credito});
    a.parametro(QStringLiteral("VE_NOTACREDITO"), QStringLiteral("9"));
    for (int id : {resto, credito}) a.executa(QStringLiteral("INSERT INTO CNT_CONTASACORDODUPLICATA (ID_CONTA, ID_ACORDODUPLICATA) VALUES (?, 5)"), {id});
    a.cnt->AbreListaACD(5);
    DataSet* acordo = a.cnt->cdsListaACD;
    ASSERT_EQ(acordo->RecordCount(), 2);
    EXPECT_EQ(acordo->FieldByName(QStringLiteral("VALOR")).AsCurrency(), Currency(40));
    // The credit note comes second although it falls due a month before the other account.
    acordo->Next();
    EXPECT_EQ(acordo->FieldByName(QStringLiteral("VALOR")).AsCurrency(), Currency(-15));
    EXPECT_EQ(acordo->FieldByName(QStringLiteral("valor2")).AsCurrency(), Currency(-15));
    EXPECT_EQ(acordo->FieldByName(QStringLiteral("PAGAMENTO")).AsString(), QStringLiteral("02º"));
    acordo->Close();
}

// Every dataset of the general, accounts and cash modules opens on the schema (statements and
// columns the windows will read are all there).
TEST(Modulos, TodosOsConjuntosAbrem)
{
    AmbienteFinanceiro a;
    // The casts give the list a single element type. The datasets are found as QObject children of
    // their module, so one added there later is covered without changing this test.
    for (QObject* modulo : {static_cast<QObject*>(a.ger), static_cast<QObject*>(a.cnt), static_cast<QObject*>(a.cxa)}) {
        for (DataSet* ds : modulo->findChildren<DataSet*>()) {
            SCOPED_TRACE(ds->objectName().toStdString());
            // Only parameters without a value are filled, so defaults set by the module survive.
            // EXAME and TIPO take text, DT takes a date and the rest take -1.
            for (const QString& p : ds->nomesParametros())
                if (!ds->parametros().contains(p))
                    ds->setParametro(p, p == QLatin1String("EXAME") || p == QLatin1String("TIPO") ? QVariant(QStringLiteral("X"))
                                        : p == QLatin1String("DT")                                  ? QVariant(QDate(2026, 1, 1))
                                                                                                    : QVariant(-1));
            // A dataset that was already open stays open; only those opened by this loop are
            // closed again.
            const bool fechado = !ds->Active();
            EXPECT_NO_THROW(ds->Open());
            if (fechado) ds->Close();
        }
    }
}

TEST(LoteBoleta, RestricoesDocumentoEEnderecoDeCadaBoleta)
{
    // The values are positional: name, trade name, document, city, district, postal code, street,
    // number and complement. Swapping two of them would still compile, as they are all strings.
    DadosBoleta completo{QStringLiteral("MERCADO BOM PRECO LTDA"), QStringLiteral("BOM PREÇO"), QStringLiteral("11222333000181"),
                         QStringLiteral("UBERABA"), QStringLiteral("CENTRO"), QStringLiteral("38010000"),
                         QStringLiteral("AVENIDA LEOPOLDINO DE OLIVEIRA"), QStringLiteral("1200"), QStringLiteral("SALA 2")};
    ChecagemBoleta r = ChecaBoleta(completo, false);
    EXPECT_EQ(r.restricao, QString());
    EXPECT_EQ(r.temRestricao, QString());
    EXPECT_EQ(r.fantasia, QStringLiteral("(BOM PREÇO)"));
    // The CNPJ text is padded with spaces to 66 characters, while the CPF text further down is
    // expected without padding.
    EXPECT_EQ(r.cnpj, QStringLiteral("CNPJ: 11.222.333/0001-81").leftJustified(66));
    EXPECT_EQ(r.endereco2, QStringLiteral("AVENIDA LEOPOLDINO DE OLIVEIRA 1200 SALA 2 - CENTRO"));
    // The Unibanco slip takes street and number up to 30 characters.
    EXPECT_EQ(ChecaBoleta(completo, true).restricao, QStringLiteral("Nome/Núm.Rua maior que permitido (30)"));

    DadosBoleta semDocumentoECidade{QStringLiteral("ANA"), QStringLiteral("ANA"), QString(), QString(), QStringLiteral("CENTRO"),
                                    QStringLiteral("38010000"), QStringLiteral("RUA A"), QStringLiteral("1"), QString()};
    r = ChecaBoleta(semDocumentoECidade, false);
    // Each blank field adds its own message, joined by a comma and a space, and temRestricao
    // becomes "S" as soon as there is one.
    EXPECT_EQ(r.restricao, QStringLiteral("CPF ou CNPJ em Branco, Cidade em Branco"));
    EXPECT_EQ(r.temRestricao, QStringLiteral("S"));
    EXPECT_EQ(r.fantasia, QString());   // the same as the name
    DadosBoleta cpf = semDocumentoECidade;
    cpf.cpfCnpj = QStringLiteral("52998224725");
    EXPECT_EQ(ChecaBoleta(cpf, false).cnpj, QStringLiteral("CPF: 529.982.247-25"));

    // The batch list computes them for each queued slip.
    AmbienteFinanceiro a;
    const int cli = a.cliente(QStringLiteral("ANA"));
    const int conta = a.conta(cli, QStringLiteral("R"), QStringLiteral("75.00"), QDate(2026, 5, 10));
    // In this table 'E' doesn't hide the row as it does for accounts and cheques: the slip is
    // expected in the list below.
    a.executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, STATUS) VALUES (?, 'E')"), {conta});
    DataSet* lote = a.cnt->cdsBuscaLoteBoleta2;
    lote->Open();
    ASSERT_EQ(lote->RecordCount(), 1);
    // The client was created with only a name, so document, city, district and postal code are all
    // reported, in that order.
    EXPECT_EQ(lote->FieldByName(QStringLiteral("RESTRICAO")).AsString(), QStringLiteral("CPF ou CNPJ em Branco, Cidade em Branco, Bairro em Branco, CEP em Branco"));
    EXPECT_EQ(lote->FieldByName(QStringLiteral("VALOR2")).AsCurrency(), Currency(75));
    lote->Close();
}
