/*
 * Runs the cash posting, reversal and accessory credit routines and checks what they leave behind.
 * The database tests first build their own AmbienteFinanceiro, add accounts, cheques and
 * parameters through it, and only then post, because the posting result depends on those rows, the
 * parameters and the session's employee. LancaMovimentoCaixa returns the key of the new row, which
 * the tests use to link later movements and to read columns back with SQL. EstornaMovimentoCaixa
 * is given an account or a cheque plus an amount, and is judged by row states, new reversal
 * entries, dialog texts and balances. The credit calculation is also tested alone, with plain
 * values and no database.
 */
#include "finance/RotinasCaixa.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Builds an unlinked movement with a fixed date, so a caller adds only the links its case needs
// (account, cheque, origin) before posting. The compensation date is filled only for status C;
// with N or E it stays unset.
TCaixaMovimento movimento(int caixa, const QString& tipo, const QString& status, Currency valor, int forma = 1)
{
    TCaixaMovimento m;
    m.CODCAIXA = caixa;
    m.CODFORMAPAGAMENTO = forma;
    m.DTMOVIMENTO = QDate(2026, 3, 2);
    m.TIPO = tipo;
    m.STATUS = status;
    m.VALOR = valor;
    m.HISTORICO = QStringLiteral("RECEBIMENTO DE CONTA");
    if (status == QLatin1String("C")) m.DTCOMPENSACAO = QDate(2026, 3, 2);
    return m;
}

// Compensated and not compensated balance of an account per payment-form group, as the balance
// window reads it (the cash module's balance list).
QMap<QString, QString> saldos(AmbienteFinanceiro& a, int caixa)
{
    QMap<QString, QString> s;
    DataSet* ds = a.cxa->cdsSaldoCaixa;
    // The dataset belongs to the shared cash module, so it is closed before the parameter changes
    // and reopened to read the current rows on each call.
    ds->Close();
    // A date far past both the fixed test dates and today's reversal entries, so the result does
    // not depend on the day the test runs.
    ds->setParametro(QStringLiteral("DT"), QDate(2100, 1, 1));
    ds->Open();
    // Rows of other accounts are skipped. The two amounts are joined as text, so two snapshots can
    // be compared with a single map comparison.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName(QStringLiteral("CODCAIXA")).AsInteger() == caixa)
            s.insert(ds->FieldByName(QStringLiteral("FORMAPGSALDO")).AsString(),
                     ds->FieldByName(QStringLiteral("COMPENSADO")).AsString() + QLatin1Char('|')
                         + ds->FieldByName(QStringLiteral("NAOCOMPENSADO")).AsString());
    ds->Close();
    return s;
}

} // namespace

// The first half runs a table of cash-flow class cases; the second checks document, time and user
// on two further movements.
TEST(LancaMovimentoCaixa, ClasseDeFluxoDocumentoHoraEUsuario)
{
    AmbienteFinanceiro a;
    const int caixa = a.caixa(QStringLiteral("CAIXA"));
    const int cli = a.cliente(QStringLiteral("ANA"));
    const int comClasse = a.conta(cli, QStringLiteral("R"), QStringLiteral("50.00"), QDate(2026, 3, 1));
    const int semClasse = a.conta(cli, QStringLiteral("R"), QStringLiteral("50.00"), QDate(2026, 3, 1));
    // The two accounts differ only in their class: 7 is a real one, while 0 has to be treated as
    // if no class were given.
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODFLUXOCAIXA = 7 WHERE ID_CONTA = ?"), {comClasse});
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODFLUXOCAIXA = 0 WHERE ID_CONTA = ?"), {semClasse});
    // Default class for receipts. The cases expect it for type E only; an outflow without a class
    // of its own keeps none.
    a.parametro(QStringLiteral("CX_FC_RECEBIMENTO"), QStringLiteral("3"));

    // An account of 0 means the movement is posted without one, and an invalid expected value
    // means the column must be null.
    struct Caso {
        const char* nome;
        const char* comFc;
        const char* tipo;
        int conta;
        QVariant esperado;
    };
    const QVariant nenhuma;
    const Caso casos[] = {
        {"entrada sem conta recebe a classe padrão", "SIM", "E", 0, 3},
        {"saída sem conta fica sem classe", "SIM", "S", 0, nenhuma},
        {"classe da própria conta", "SIM", "E", comClasse, 7},
        {"classe 0 da conta cai na padrão", "SIM", "E", semClasse, 3},
        {"saída com classe 0 fica sem classe", "SIM", "S", semClasse, nenhuma},
        {"classes desligadas", "NÃO", "E", comClasse, nenhuma},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Set anew for each case, before posting, since the last case switches classes off. It is
        // decoded as UTF-8 because of the accented letter in its value.
        a.parametro(QStringLiteral("CX_CAIXA_COM_FC"), QString::fromUtf8(c.comFc));
        TCaixaMovimento m = movimento(caixa, QString::fromLatin1(c.tipo), QStringLiteral("C"), Currency(10));
        if (c.conta) m.ID_CONTA = c.conta;
        // Every case adds a row to the same table, so the check reads by the returned key and
        // earlier cases cannot disturb it.
        const int id = LancaMovimentoCaixa(m);
        const QVariant classe = a.valor(QStringLiteral("SELECT CODFLUXOCAIXA FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id});
        // Null is tested apart from the number because a null converts to 0, which would hide the
        // difference between no class and a stored class 0.
        if (c.esperado.isValid()) EXPECT_EQ(classe.toInt(), c.esperado.toInt());
        else EXPECT_TRUE(classe.isNull());
    }

    // The key is handed back in the movement dataset's tag; the time has whole minutes; the
    // employee of the operation is recorded, the master user is not.
    sessao().FuncionarioBaixa = 12;
    TCaixaMovimento m = movimento(caixa, QStringLiteral("S"), QStringLiteral("C"), Currency::deCentavos(1234));
    // This outflow is linked to another movement and is expected to get the document TROCO/CH; the
    // unlinked entry posted further down must keep a null document.
    m.ID_MOVIMENTOORIGEMDESTINO = 1;
    const int id = LancaMovimentoCaixa(m);
    EXPECT_EQ(a.cxa->cdsCaixaMovimento->Tag, id);
    // Four columns are checked in one text. In SQL a null operand makes the whole concatenation
    // null, so a missing value in any of them fails the comparison too.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT DOCUMENTO || '|' || VALOR || '|' || ID_USUARIO || '|' || EXTRACT(SECOND FROM HRMOVIMENTO) "
                                     "FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"),
                      {id}),
              QStringLiteral("TROCO/CH|12.34|12|0.0000"));
    // The user comes from the session and not from the movement, so it must be changed before the
    // next posting.
    sessao().FuncionarioBaixa = UsuarioMestre;
    const int id2 = LancaMovimentoCaixa(movimento(caixa, QStringLiteral("E"), QStringLiteral("C"), Currency(1)));
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT ID_USUARIO FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id2}).isNull());
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DOCUMENTO FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id2}).isNull());
}

// A cheque received for 150,00 of which 50,00 came back as change: 20,00 in money and 30,00 in a
// held cheque of another customer. Reversing the receipt reverses the change payment too, gives
// the held cheque back to the account and leaves every balance as it was before.
TEST(EstornaMovimentoCaixa, ChequeComTrocoEmChequesRetidos)
{
    AmbienteFinanceiro a;
    const int caixa = a.caixa(QStringLiteral("CAIXA"));
    const int cli = a.cliente(QStringLiteral("ANA"));
    const int outro = a.cliente(QStringLiteral("BETO"));
    // The held cheque, in the account since an earlier receipt.
    const int retido = a.cheque(outro, QStringLiteral("000777"), QStringLiteral("30.00"));
    // Posted as not compensated, with form 2 and the cheque's key; the reversal must later bring
    // this movement back to exactly this state.
    TCaixaMovimento anterior = movimento(caixa, QStringLiteral("E"), QStringLiteral("N"), Currency(30), 2);
    anterior.ID_CHEQUE = retido;
    anterior.HISTORICO = QStringLiteral("RECEBIMENTO COM CHEQUE");
    const int movRetido = LancaMovimentoCaixa(anterior);
    LancaMovimentoCaixa(movimento(caixa, QStringLiteral("E"), QStringLiteral("C"), Currency(500)));
    // The snapshot has to be taken after the held cheque and the 500 in money are in, and before
    // the receipt, because the final check compares against it.
    const auto antes = saldos(a, caixa);

    // The receipt: the cheque, the change in money (partner of the receipt) and the held cheque
    // handed over with it.
    const int conta = a.conta(cli, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2026, 3, 1), QDate(2026, 3, 2));
    const int ch = a.cheque(cli, QStringLiteral("000450"), QStringLiteral("150.00"));
    a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"), {conta, ch});
    TCaixaMovimento receb = movimento(caixa, QStringLiteral("E"), QStringLiteral("N"), Currency(150), 2);
    receb.ID_CHEQUE = ch;
    receb.ID_CONTA = conta;
    // The 50 of change is the sum of the two parts set up below: 20 in money and 30 in the held
    // cheque.
    receb.VALORTROCO = Currency(50);
    receb.HISTORICO = QStringLiteral("RECEBIMENTO COM CHEQUE");
    const int movReceb = LancaMovimentoCaixa(receb);
    TCaixaMovimento troco = movimento(caixa, QStringLiteral("S"), QStringLiteral("C"), Currency(20), 1);
    // This link to the receipt ties the change to it; the reversal is asked for by cheque alone
    // and must still reach this movement.
    troco.ID_MOVIMENTOORIGEMDESTINO = movReceb;
    troco.ID_CHEQUETROCO = ch;
    troco.HISTORICO = QStringLiteral("TROCO DE CHEQUE");
    const int movTroco = LancaMovimentoCaixa(troco);
    // Handing over the held cheque is written straight to the tables in three steps: its movement
    // becomes compensated, the cheque is settled, and a row ties the movement to the receipt. The
    // reversal has to undo all three.
    a.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'C', DTCOMPENSACAO = '2026-03-02' WHERE ID_CAIXAMOVIMENTO = ?"),
              {movRetido});
    a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTBAIXA = '2026-03-02', DTCOMPENSADO = '2026-03-02', HISTORICO = 'TROCO' "
                             "WHERE ID_CHEQUE = ?"),
              {retido});
    a.executa(QStringLiteral("INSERT INTO CXA_CAIXACHEQUETROCO (ID_BAIXA, ID_CAIXAMOVIMENTO) VALUES (?, ?)"), {movReceb, movRetido});
    // Guards the final comparison: if the receipt and its change had not moved the balances,
    // finding them equal at the end would prove nothing.
    ASSERT_NE(saldos(a, caixa), antes);

    // By cheque, with the value the customer finally paid (150 − 50).
    ASSERT_TRUE(EstornaMovimentoCaixa(ch, QStringLiteral("EXCLUSÃO"), Currency(100), true));
    // The last argument chose the search by cheque. The amount given was 100, the net of 150 less
    // 50 of change, not the value stored in the movement. A successful reversal shows no dialog.
    EXPECT_TRUE(a.dialogos.textos().isEmpty());

    const QString estado = QStringLiteral("SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?");
    EXPECT_EQ(a.texto(estado, {movReceb}), QStringLiteral("T"));
    EXPECT_EQ(a.texto(estado, {movTroco}), QStringLiteral("T"));
    // The held cheque's movement is not marked reversed like the other two; it returns to N, and
    // its compensation date is cleared with it.
    EXPECT_EQ(a.texto(estado, {movRetido}), QStringLiteral("N"));
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTCOMPENSACAO FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {movRetido}).isNull());
    // Without COALESCE a single null column would turn the whole text null and hide another column
    // that was still filled.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COALESCE(DTBAIXA, '') || COALESCE(DTCOMPENSADO, '') || COALESCE(HISTORICO, '') "
                                     "FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"),
                      {retido}),
              QString());
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXACHEQUETROCO")).toInt(), 0);

    // One reversal entry each, opposite direction, linked to what it reverses, dated today.
    QSqlQuery q(a.db());
    // Ordered by key because the rows are checked by position: the receipt's reversal is expected
    // first, then that of the change.
    q.prepare(QStringLiteral("SELECT ID_MOVIMENTOORIGEMDESTINO, TIPO, VALOR, VALORTROCO, DOCUMENTO, HISTORICO, DTMOVIMENTO "
                             "FROM CXA_CAIXAMOVIMENTO WHERE STATUS = 'E' ORDER BY ID_CAIXAMOVIMENTO"));
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), movReceb);
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("S"));
    // The entry carries the full 150 and repeats the 50 of change, although the call named 100.
    // Comparing as Currency makes the number of decimals in the text irrelevant.
    EXPECT_EQ(Currency::deTextoOuZero(q.value(2).toString()), Currency(150));
    EXPECT_EQ(Currency::deTextoOuZero(q.value(3).toString()), Currency(50));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("TROCO/CH"));
    // The history is the word ESTORNO, the original history and then the reason passed to the
    // call.
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("ESTORNO RECEBIMENTO COM CHEQUE - MOTIVO: EXCLUSÃO"));
    EXPECT_EQ(q.value(6).toDate(), DataServidor());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), movTroco);
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("E"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("ESTORNO TROCO DE CHEQUE - MOTIVO: EXCLUSÃO"));
    // No third entry: the held cheque's movement was restored, not reversed.
    EXPECT_FALSE(q.next());

    // The whole map is compared, so a payment-form group that appeared or vanished fails as well
    // as a changed amount.
    EXPECT_EQ(saldos(a, caixa), antes);

    // A second reversal finds no live movement: it is reported and changes nothing.
    const int movimentos = a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")).toInt();
    // The arguments are those of the first call; only the state of the rows differs, since the
    // receipt is now T.
    EXPECT_FALSE(EstornaMovimentoCaixa(ch, QStringLiteral("EXCLUSÃO"), Currency(100), true));
    EXPECT_EQ(a.dialogos.textos(), QStringList{QStringLiteral("Movimento de caixa não encontrado verifique!")});
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")).toInt(), movimentos);
}

// Here the search is by account (last argument false), and the amount decides whether the movement
// is found.
TEST(EstornaMovimentoCaixa, ValorCortadoOutroValorEEstornoNaoSeEstornam)
{
    AmbienteFinanceiro a;
    const int caixa = a.caixa(QStringLiteral("CAIXA"));
    const int cli = a.cliente(QStringLiteral("ANA"));
    const int conta = a.conta(cli, QStringLiteral("R"), QStringLiteral("10.45"), QDate(2026, 3, 1), QDate(2026, 3, 2));
    TCaixaMovimento m = movimento(caixa, QStringLiteral("E"), QStringLiteral("C"), Currency::deCentavos(1045));
    m.ID_CONTA = conta;
    const int id = LancaMovimentoCaixa(m);

    // Another value changes nothing and is reported.
    EXPECT_FALSE(EstornaMovimentoCaixa(conta, QStringLiteral("CANCELAMENTO"), Currency(10), false));
    // 10.00 does not match the stored 10.45, so the receipt must still be live for the next
    // attempt.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id}), QStringLiteral("C"));
    EXPECT_EQ(a.dialogos.textos().size(), 1);

    // 10.456 is matched as 10.45 (cut, not rounded).
    EXPECT_TRUE(EstornaMovimentoCaixa(conta, QStringLiteral("CANCELAMENTO"), Currency::deRaw(104560), false));
    // Raw units are ten-thousandths, so 104560 is 10.4560. Cut to cents it is 10.45 and matches;
    // rounded it would be 10.46 and find nothing.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id}), QStringLiteral("T"));

    // A live movement whose history says it is a reversal is never reversed.
    TCaixaMovimento e = movimento(caixa, QStringLiteral("S"), QStringLiteral("C"), Currency(5));
    // Account and amount both fit the search below, so a refusal cannot come from a mismatch in
    // either.
    e.ID_CONTA = conta;
    e.HISTORICO = QStringLiteral("ESTORNO MANUAL");
    LancaMovimentoCaixa(e);
    EXPECT_FALSE(EstornaMovimentoCaixa(conta, QStringLiteral("CANCELAMENTO"), Currency(5), false));
    // The last text is read because the failed attempt with 10.00 already left one in the list.
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Movimento de caixa não encontrado verifique!"));
    // The single T is the 10.45 receipt; the manual reversal was left unmarked.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE STATUS = 'T'")).toInt(), 1);
}

// The credit is the received value times net accessories over goods: 100 × (50 − 10) / 200 = 20.
// The percentage fee is then taken off for the card group only.
TEST(CreditoAcessorio, ContaChequeETaxaDeCartao)
{
    DadosAcessorio venda;
    venda.valorMercadorias = Currency(200);
    venda.valorAcessorio = Currency(50);
    venda.descontoAcessorio = Currency(10);
    venda.agrupamento = QStringLiteral("DINHEIRO");
    // The variants are copies of the same sale with one field changed, so a different result can
    // be traced to that field.
    DadosAcessorio cartao = venda;
    cartao.agrupamento = QStringLiteral("CARTAO");
    DadosAcessorio semAcessorio = venda;
    semAcessorio.valorAcessorio = Currency();
    DadosAcessorio descontoTotal = venda;
    descontoTotal.descontoAcessorio = Currency(50);

    struct Caso {
        const char* nome;
        DadosAcessorio d;
        Currency valor;
        Currency taxa;
        Currency esperado;
    };
    // The first case passes a 5 % fee with the money group and still expects 20, while the card
    // group gives 20 − 1 = 19. No accessories, a discount of 50 on 50, or a received value of zero
    // all give zero.
    const Caso casos[] = {
        {"exemplo", venda, Currency(100), Currency(5), Currency(20)},
        {"cartão com taxa de 5%", cartao, Currency(100), Currency(5), Currency(19)},
        {"cartão sem taxa", cartao, Currency(100), Currency(), Currency(20)},
        {"sem acessório", semAcessorio, Currency(100), Currency(), Currency()},
        {"acessório todo descontado", descontoTotal, Currency(100), Currency(), Currency()},
        {"valor zero", venda, Currency(), Currency(), Currency()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(CreditoAcessorio(c.d, c.valor, c.taxa), c.esperado);
    }

    // A cheque of 300 for two sales: the first (goods 200) takes 200 of it, the second (goods 100,
    // accessories 30 − 0) takes 100: 40 + 30.
    DadosAcessorio outra;
    outra.valorMercadorias = Currency(100);
    outra.valorAcessorio = Currency(30);
    // Each sale absorbs the cheque up to its goods value: 200 × 40 / 200 = 40, then the remaining
    // 100 × 30 / 100 = 30. With no sales the credit is zero, whatever the cheque's value.
    EXPECT_EQ(CreditoAcessorioCheque({venda, outra}, Currency(300), Currency()), Currency(70));
    EXPECT_EQ(CreditoAcessorioCheque({}, Currency(300), Currency()), Currency());
}

// A consignment shop with an accessory account: a receipt of 100,00 for an instalment whose sale had
// goods of 200,00 and accessories of 50,00 less 10,00 posts 20,00 of accessory credit; paid by card
// with a 5 % fee, 19,00. Reversing marks the credit reversed, without an entry of its own.
TEST(LancaMovimentoCaixa, CreditoAcessorioNaLojaConsignadaEEstorno)
{
    AmbienteFinanceiro a;
    const int caixa = a.caixa(QStringLiteral("CAIXA"));
    const int acessorios = a.caixa(QStringLiteral("ACESSÓRIOS"));
    // The credit depends on the shop's line of business, so the row is created and the parameter
    // pointed at its code before anything is posted.
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (4, 'LOJA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("4"));
    // Names the account that receives the credits; the receipts themselves go to the other one.
    a.parametro(QStringLiteral("CX_ACESSORIO"), QString::number(acessorios));
    a.parametro(QStringLiteral("CX_TX_CARTAO"), QStringLiteral("5"));
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, VALORMERCADORIAS, VALORDESCONTO) VALUES (50, '3', 200, 0)"));
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_CONSIGNACAO (ID_MOVIMENTO, VALORACESSORIO, DESCONTOACESSORIO) VALUES (50, 50, 10)"));
    const int cli = a.cliente(QStringLiteral("ANA"));
    // Both instalments belong to sale 50, so they share its goods and accessory values and differ
    // in due date and, below, in payment form.
    const int dinheiro = a.conta(cli, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2026, 3, 1), QDate(2026, 3, 2), 50);
    const int cartao = a.conta(cli, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2026, 4, 1), QDate(2026, 3, 2), 50);
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODFORMAPAGAMENTO = 1 WHERE ID_CONTA = ?"), {dinheiro});
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODFORMAPAGAMENTO = 4 WHERE ID_CONTA = ?"), {cartao});

    const QString credito = QStringLiteral("SELECT VALOR || '|' || STATUS || '|' || HISTORICO FROM CXA_CAIXAMOVIMENTO "
                                           "WHERE CODCAIXA = ? AND ID_CONTA = ?");
    TCaixaMovimento m = movimento(caixa, QStringLiteral("E"), QStringLiteral("C"), Currency(100));
    m.ID_CONTA = dinheiro;
    LancaMovimentoCaixa(m);
    EXPECT_EQ(a.texto(credito, {acessorios, dinheiro}), QStringLiteral("20.00|C|CREDITO ACESSORIO"));
    m = movimento(caixa, QStringLiteral("E"), QStringLiteral("N"), Currency(100), 4);
    m.ID_CONTA = cartao;
    LancaMovimentoCaixa(m);
    // The receipt was posted as N, yet its credit is expected as C. The amount is 20 less the 5 %
    // card fee.
    EXPECT_EQ(a.texto(credito, {acessorios, cartao}), QStringLiteral("19.00|C|CREDITO ACESSORIO"));

    // A reversal entry never produces a credit.
    TCaixaMovimento e = movimento(caixa, QStringLiteral("S"), QStringLiteral("E"), Currency(100));
    e.ID_CONTA = dinheiro;
    e.HISTORICO = QStringLiteral("ESTORNO");
    LancaMovimentoCaixa(e);
    // Still the two credits from the receipts above, although this entry is linked to an account
    // that did produce one.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE CODCAIXA = ?"), {acessorios}).toInt(), 2);
    // The hand-made entry is removed so that the list at the end holds only what the real reversal
    // writes.
    a.executa(QStringLiteral("DELETE FROM CXA_CAIXAMOVIMENTO WHERE STATUS = 'E'"));

    ASSERT_TRUE(EstornaMovimentoCaixa(dinheiro, QStringLiteral("CANCELAMENTO"), Currency(100), false));
    // The credit keeps its amount and history; only its status changes.
    EXPECT_EQ(a.texto(credito, {acessorios, dinheiro}), QStringLiteral("20.00|T|CREDITO ACESSORIO"));
    // The inner query orders the rows by key before LIST joins them: receipt, credit, then one
    // reversal entry in the receipt's account. An entry written for the credit would show up as a
    // fourth item.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CODCAIXA || ':' || STATUS, ' ') FROM (SELECT CODCAIXA, STATUS FROM "
                                     "CXA_CAIXAMOVIMENTO WHERE ID_CONTA = ? ORDER BY ID_CAIXAMOVIMENTO)"),
                      {dinheiro}),
              QStringLiteral("%1:T %2:T %1:E").arg(caixa).arg(acessorios));
}
