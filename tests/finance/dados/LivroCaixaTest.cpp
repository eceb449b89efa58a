/*
 * Exercises the cash book against a real database: entries, transfers, cheque deposits and
 * payments, discount batches, balances and the book's filter. Each test builds one Livro, which
 * seeds two accounts, a customer, a bank, plan accounts and a cost centre, then writes rows either
 * by direct SQL or through the functions under test and reads the stored columns back as text.
 * Some tests compare with fixed strings; others compare with the movements view or with sums taken
 * from the movements. Within a test the steps build on one another, so a row's status, date or
 * account at one check depends on the calls above it.
 */
#include "db/ScriptSql.h"
#include "finance/CadastroCheques.h"
#include "finance/LivroCaixa.h"
#include "framework/ExecutaSql.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Two accounts (a cash account A and a bank B with its bank and holder) and a customer.
struct Livro : AmbienteFinanceiro {
    // Keys returned by the environment's helpers, filled in by the constructor. Zero is kept for
    // no account: filters and balance queries read it as all accounts, and transferencia takes it
    // as no destination.
    int a = 0, b = 0, cli = 0;
    // The server's date, read once so that the rows of a test share one day. Several statements
    // use CURRENT_DATE beside it, so the offsets in both forms count from the same date.
    QDate hoje;
    // The order matters: the customer comes first because its key becomes B's ID_CLIFOR, and both
    // accounts must exist before the update that gives B its bank. Tests rely on the literal keys
    // used here: bank 7, plan accounts 10 and 11, cost centre 20.
    Livro()
    {
        hoje = DataServidor();
        // The apostrophe and the accented letters are deliberate test data: a statement that
        // pasted this name between quotes would break, while a bound value does not.
        cli = cliente(QStringLiteral("ANA D'ÁVILA"));
        a = caixa(QStringLiteral("CAIXA A"));
        // B is the account that deposits and duplicate discounts accept, whereas the same calls on
        // A are refused with a message asking for a bank. Keep that difference between the two, or
        // the refusal checks lose their meaning.
        b = caixa(QStringLiteral("BANCO B"), 2);
        executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (7, 'BANCO SETE', '707')"));
        // Bank code and holder both matter for a withdrawal by cheque: ChecagensDoLancamentoManual
        // clears CODBANCO again and expects the refusal that names these two data.
        executa(QStringLiteral("UPDATE CXA_CAIXA SET CODBANCO = 7, AGENCIA = '1234', ID_CLIFOR = ? WHERE CODCAIXA = ?"), {cli, b});
        executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (10, 'DESPESAS', 'D', 'A')"));
        // Plan account 11 differs from 10 in NIVEL, S instead of A, and exists so that an entry on
        // it can be refused as not analytic. Entries meant to succeed use 10.
        executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (11, 'GRUPO', 'D', 'S')"));
        executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, NIVEL) VALUES (20, 'LOJA', 'A')"));
        // Must agree with the payment form 2 written by chequeRecebido and by the tests that enter
        // cheques by hand. Form 1 is what the tests use for money.
        parametro(QStringLiteral("CX_FORMA_CHEQUE"), QStringLiteral("2"));
    }
    // A customer's cheque received into an account, not compensated.
    int chequeRecebido(int conta, const QString& valorTexto, const QString& numero)
    {
        // The cheque is created first because the movement stores its key. What the method returns
        // is the movement's key, not the cheque's, so tests that look at CNT_CHEQUE find the
        // cheque by its number; the numbers must therefore differ within a test.
        const int ch = cheque(cli, numero, valorTexto);
        const int id = sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, "
                               "STATUS, VALOR, HISTORICO, TIPOOPERACAO) VALUES (?, ?, ?, 2, ?, 'E', 'N', ?, 'RECEBIMENTO COM CHEQUE', 0)"),
                {id, conta, ch, hoje, valorTexto});
        return id;
    }
    // Writes a form 1 movement straight into the table, bypassing GravaLancamento and its checks,
    // so a test can create states such as X or T directly. The value is positive for exits too;
    // the direction comes from tipo, E or S. Without a status the row is compensated.
    int dinheiro(int conta, const QString& tipo, const QString& valorTexto, const QString& status = QStringLiteral("C"))
    {
        const int id = sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, "
                               "VALOR, HISTORICO, TIPOOPERACAO) VALUES (?, ?, 1, ?, ?, ?, ?, 'DINHEIRO', 0)"),
                {id, conta, hoje, tipo, status, valorTexto});
        return id;
    }
    QString coluna(int id, const QString& c)
    {
        // The column text is pasted into the statement, so it may be a whole expression such as
        // TIPO || STATUS, but it must come from the code and not from data. Joining to an empty
        // string makes the database do the conversion, so a value comes back with its scale,
        // 100.00, and a date in ISO form. One null in the expression makes the whole result null,
        // hence the COALESCE some callers add.
        return texto(QStringLiteral("SELECT '' || %1 FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?").arg(c), {id});
    }
    // Gives a complete, acceptable transfer as a starting point; tests then change the fields they
    // care about before calling GravaLancamento. A zero destination with the type changed to Saida
    // turns it into an exit.
    LancamentoManual transferencia(int de, int para, const QString& valorTexto)
    {
        LancamentoManual l;
        l.tipo = TipoLancamento::Transferencia;
        // Lower case on purpose: the first test expects TRANSFERÊNCIA in the table, which shows
        // that the entry is stored in capitals, accented letter included.
        l.historico = QStringLiteral("transferência");
        l.documento = QStringLiteral("T1");
        l.data = hoje;
        l.valor = Currency::deTextoOuZero(valorTexto);
        l.codFormaPagamento = 1;
        l.codCaixa = de;
        l.codCaixaDestino = para;
        // The book's account is the origin, which meets the rule that one of the two accounts must
        // be the book's. The name below is fixed, so the case that moves the book to another
        // account changes both fields.
        l.codCaixaLivro = de;
        l.nomeCaixaLivro = QStringLiteral("CAIXA A");
        return l;
    }
};

// Turns a refusal into its message so that it can be compared in one expression. An empty result
// means that f ran to its end, so isEmpty stands for accepted. An exception of another type is not
// caught here and fails the test.
QString recusa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RecusaCaixa& r) {
        return r.mensagem();
    }
    return QString();
}

} // namespace

// Follows a pending transfer through acceptance, refused deletion and deletion from the receiving
// side. CX_PENDENTE has to be set before the transfer is written, since it is the writing that
// gives B's row the status P.
TEST(LivroCaixa, TransferenciaPendenteAceitaEExclusaoDoEnvioRecusada)
{
    Livro l;
    l.parametro(QStringLiteral("CX_PENDENTE"), QStringLiteral("SIM"));
    const LancamentoGravado g = GravaLancamento(l.transferencia(l.a, l.b, QStringLiteral("150.00")));
    // An assertion and not an expectation, because the partner's key is used in the checks and
    // calls below and zero would make them read no row.
    ASSERT_GT(g.parceiro, 0);
    // The pair names each other; A sends (exit, compensated), B waits.
    EXPECT_EQ(l.coluna(g.id, QStringLiteral("ID_MOVIMENTOORIGEMDESTINO")).toInt(), g.parceiro);
    EXPECT_EQ(l.coluna(g.parceiro, QStringLiteral("ID_MOVIMENTOORIGEMDESTINO")).toInt(), g.id);
    // Reads as exit S, status C, ORIGEM S, CAIXARESPONSAVEL S and operation 2. The partner below
    // gives EPNN2: entry E, status P, N in both flags and the same operation.
    EXPECT_EQ(l.coluna(g.id, QStringLiteral("TIPO || STATUS || ORIGEM || CAIXARESPONSAVEL || TIPOOPERACAO")), QStringLiteral("SCSS2"));
    EXPECT_EQ(l.coluna(g.parceiro, QStringLiteral("TIPO || STATUS || ORIGEM || CAIXARESPONSAVEL || TIPOOPERACAO")), QStringLiteral("EPNN2"));
    EXPECT_EQ(l.coluna(g.id, QStringLiteral("HISTORICO")), QStringLiteral("TRANSFERÊNCIA"));

    // While pending the sender may still delete; once B accepted it is refused, by the check and
    // by the deletion itself.
    AceitaLancamentos({g.parceiro});
    EXPECT_EQ(l.coluna(g.parceiro, QStringLiteral("STATUS")), QStringLiteral("C"));
    // Read after the acceptance, so that the row given to the check belongs to a transfer B has
    // already taken. The last argument of ValidaOperacao is the number of selected rows.
    LinhaLivro envio = LeLinhaLivro(g.id);
    EXPECT_TRUE(ValidaOperacao(QStringLiteral("EXCLUIR"), &envio, 1).startsWith(QStringLiteral("Este lançamento já foi aceito pela Conta/Caixa:\nBANCO B!")));
    EXPECT_FALSE(recusa([&] { ExcluiLancamento(g.id, 0); }).isEmpty());
    // A refused deletion must leave the sending row as it was, still compensated.
    EXPECT_EQ(l.coluna(g.id, QStringLiteral("STATUS")), QStringLiteral("C"));
    // Accepting twice is refused too.
    EXPECT_FALSE(recusa([&] { AceitaLancamentos({g.parceiro}); }).isEmpty());

    // Deleting the receiving side rejects the sending side; deleting a pending transfer's sending
    // side deletes both.
    ExcluiLancamento(g.parceiro, 0);
    // B's row can be deleted even though it was accepted. The result is not symmetrical: the
    // deleted side becomes X and the sender's row becomes R, so A sees that the transfer came
    // back.
    EXPECT_EQ(l.coluna(g.parceiro, QStringLiteral("STATUS")), QStringLiteral("X"));
    EXPECT_EQ(l.coluna(g.id, QStringLiteral("STATUS")), QStringLiteral("R"));
    const LancamentoGravado h = GravaLancamento(l.transferencia(l.a, l.b, QStringLiteral("10.00")));
    ExcluiLancamento(h.id, 0);
    // Both statuses are joined so that one comparison covers the pair: XX means that deleting the
    // sender's row, while B's was still pending, took the partner with it.
    EXPECT_EQ(l.coluna(h.id, QStringLiteral("STATUS")) + l.coluna(h.parceiro, QStringLiteral("STATUS")), QStringLiteral("XX"));
}

// Table of refusals: each case starts from a valid transfer A to B, spoils it in one respect and
// expects the exact message. The end of the test writes a valid exit, so the same entry structure
// is seen both refused and accepted.
TEST(LivroCaixa, ChecagensDoLancamentoManual)
{
    Livro l;
    const int c = l.caixa(QStringLiteral("CAIXA C"));
    // Needed only by the last case, the cheque withdrawal from B. The other cases must reach their
    // own refusal without the missing bank code getting in the way.
    l.executa(QStringLiteral("UPDATE CXA_CAIXA SET CODBANCO = NULL WHERE CODCAIXA = ?"), {l.b});
    struct Caso {
        const char* nome;
        std::function<void(LancamentoManual&)> muda;
        QString mensagem;
    };
    // Each case must satisfy the rules that are not its subject, or another message would come
    // out. The date window shows the limit: the entry is dated two days ahead while diasPosterior
    // allows one, so it is refused. Cases that become an exit also clear the destination, since an
    // exit has none.
    const Caso casos[] = {
        {"sem documento", [](LancamentoManual& m) { m.documento.clear(); }, QStringLiteral("Todos os campos desta janela são obrigatórios!")},
        {"transferência sem destino", [](LancamentoManual& m) { m.codCaixaDestino = 0; },
         QStringLiteral("Todos os campos desta janela são obrigatórios!")},
        {"fora da janela de dias", [&](LancamentoManual& m) { m.data = l.hoje.addDays(2), m.diasPosterior = 1; },
         QStringLiteral("Impossível lançamento nesta Data para esta Conta/Caixa!\n\nConfira os dados no cadastro da Conta/Caixa!")},
        {"nenhum dos caixas é o do livro", [&](LancamentoManual& m) { m.codCaixaLivro = c, m.nomeCaixaLivro = QStringLiteral("CAIXA C"); },
         QStringLiteral("Um dos caixas tem que ser a Conta\\Caixa:\nCAIXA C")},
        {"origem igual ao destino", [&](LancamentoManual& m) { m.codCaixaDestino = m.codCaixa; },
         QStringLiteral("A Conta\\Caixa não pode ser a mesma na Origem e no Destino!")},
        {"saída sem plano de contas", [](LancamentoManual& m) { m.tipo = TipoLancamento::Saida, m.codCaixaDestino = 0; },
         QStringLiteral("Informe a Conta do Plano de Contas!")},
        {"plano sintético", [](LancamentoManual& m) { m.tipo = TipoLancamento::Saida, m.codCaixaDestino = 0, m.codPlanoConta = 11; },
         QStringLiteral("Conta do Plano de Contas não é Analítica!")},
        {"cheque sem número", [&](LancamentoManual& m) { m.tipo = TipoLancamento::Saque, m.codFormaPagamento = 2; },
         QStringLiteral("Digite o nº do cheque!")},
        {"saque com cheque de banco sem código", [&](LancamentoManual& m) {
             m.tipo = TipoLancamento::Saque, m.codFormaPagamento = 2, m.numeroCheque = QStringLiteral("000123");
             // Swaps the accounts so that the money leaves B, whose bank code was cleared. The
             // book's account stays A, now the destination, so the rule that one account is the
             // book's still holds and only the bank data can be refused.
             m.codCaixa = l.b, m.codCaixaDestino = l.a;
         },
         QStringLiteral("Código do Banco ou Código do Cliente não informado\nno cadastro da Conta/Caixa de Origem ou Destino!")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Built anew in each round, so that a change made by one case does not reach the next.
        LancamentoManual m = l.transferencia(l.a, l.b, QStringLiteral("10.00"));
        k.muda(m);
        EXPECT_EQ(recusa([&] { GravaLancamento(m); }), k.mensagem);
    }
    // None of the refused entries may leave a row behind, not even half of a transfer. This count
    // has to stay before the valid exit below.
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")).toInt(), 0);

    // An exit with its plan and cost centre writes a one-row split of the whole value.
    LancamentoManual s = l.transferencia(l.a, 0, QStringLiteral("80.35"));
    s.tipo = TipoLancamento::Saida;
    s.codPlanoConta = 10;
    s.codCentroCusto = 20;
    const LancamentoGravado g = GravaLancamento(s);
    EXPECT_TRUE(g.rateio);
    // The text is plan account, percentage and value. A single split row takes 100 percent, so
    // 80.35 appears whole; the percentage is stored with four decimals.
    EXPECT_EQ(l.texto(QStringLiteral("SELECT CODPLANOCONTA || '/' || PERCENTUAL || '/' || VALOR FROM CXA_CAIXAPCCC WHERE ID_CAIXAMOVIMENTO = ?"), {g.id}),
              QStringLiteral("10/100.0000/80.35"));
}

// Takes three cheques through deposit, partial compensation and deletion. Later steps use the
// groups made by the earlier ones: c1 ends alone in the first group, c2 and c3 share the second
// until c3 is compensated apart.
TEST(LivroCaixa, DepositoPorFaixaCompensacaoParcialEExclusao)
{
    Livro l;
    // The limit that separates small cheques when separar is on. With 150,00 the cheque of 100.00
    // goes into one group, and those of 200.00 and 300.00 go into the other, worth 500.00. The
    // parameter is written with a decimal comma.
    l.parametro(QStringLiteral("CX_CHEQUE_INFERIOR"), QStringLiteral("150,00"));
    const int c1 = l.chequeRecebido(l.a, QStringLiteral("100.00"), QStringLiteral("000001"));
    const int c2 = l.chequeRecebido(l.a, QStringLiteral("200.00"), QStringLiteral("000002"));
    const int c3 = l.chequeRecebido(l.a, QStringLiteral("300.00"), QStringLiteral("000003"));

    // Only received, not compensated cheques may be deposited, into a bank.
    const QList<LinhaLivro> sel = LeLinhasLivro({c1, c2, c3});
    EXPECT_EQ(ValidaSelecao(QStringLiteral("CHEQUE"), sel), QString());
    EXPECT_EQ(ValidaOperacao(QStringLiteral("DEPOSITO"), &sel[0], 3), QString());
    Agrupamento dep;
    dep.regra = QStringLiteral("DEPOSITO");
    // A is not a bank, so the first attempt is refused. The same three cheques are grouped into B
    // right after, which works only if the refusal left them free.
    dep.codCaixa = l.a;
    dep.data = l.hoje;
    dep.separar = true;
    EXPECT_EQ(recusa([&] { GeraAgrupamento(dep, {c1, c2, c3}); }),
              QStringLiteral("Para efetuar depósitos/descontos a Conta/Caixa tem quer ser do tipo \"Banco\"!"));

    dep.codCaixa = l.b;
    const GruposGerados g = GeraAgrupamento(dep, {c1, c2, c3});
    // The groups are read by position below: the one up to the limit first, the one above it
    // second. The test stops here if the split gave another number.
    ASSERT_EQ(g.grupos.size(), 2);
    EXPECT_EQ(l.coluna(g.grupos[0], QStringLiteral("VALOR")), QStringLiteral("100.00"));
    EXPECT_EQ(l.coluna(g.grupos[1], QStringLiteral("VALOR")), QStringLiteral("500.00"));
    // The joined text is operation 4, status N, type E and then the history, so the group enters
    // the bank as one entry that is not yet compensated.
    EXPECT_EQ(l.coluna(g.grupos[1], QStringLiteral("TIPOOPERACAO || STATUS || TIPO || HISTORICO")),
              QStringLiteral("4NEDEPOSITO EM CHEQUE(S) NESTA DATA"));
    EXPECT_TRUE(l.coluna(g.grupos[1], QStringLiteral("DOCUMENTO")).endsWith(QStringLiteral("-CX")));
    // ID_DEPOSITO is the link from a member to its group. The member stays a movement of its own,
    // and the link is what keeps it out of the book and out of the balances.
    EXPECT_EQ(l.coluna(c3, QStringLiteral("ID_DEPOSITO")).toInt(), g.grupos[1]);
    EXPECT_EQ(l.texto(QStringLiteral("SELECT HISTORICO FROM CNT_CHEQUE WHERE NUMERO = '000003'")), QStringLiteral("DEPOSITADO NO(A) BANCO B"));

    // The book shows the groups, not their members.
    FiltroLivro f;
    f.codCaixa = l.a;
    f.inicio = f.fim = l.hoje;
    const ComandoLivro cmd = MontaFiltroLivro(f);
    // de() supplies the statement from FROM onwards and valores the values for its placeholders,
    // so the caller chooses the columns. A's book is empty today because its three movements are
    // all members of a deposit.
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*)") + cmd.de(), cmd.valores).toInt(), 0);

    // Part of the deposit compensated: the 300,00 moves to a new compensated group.
    const QDate comp = l.hoje.addDays(-1);
    // Only c3 is named, so the old group keeps c2 and falls from 500.00 to 200.00, while the
    // returned group takes 300.00. Yesterday is used so that the compensation date can be told
    // from the deposit's own date.
    const int novo = CompensaDeposito(g.grupos[1], {c3}, comp);
    EXPECT_NE(novo, g.grupos[1]);
    EXPECT_EQ(l.coluna(g.grupos[1], QStringLiteral("VALOR || STATUS")), QStringLiteral("200.00N"));
    EXPECT_EQ(l.coluna(novo, QStringLiteral("VALOR || STATUS || TIPOOPERACAO")), QStringLiteral("300.00C4"));
    EXPECT_EQ(l.coluna(novo, QStringLiteral("DTCOMPENSACAO")), comp.toString(Qt::ISODate));
    EXPECT_EQ(l.coluna(c3, QStringLiteral("ID_DEPOSITO")).toInt(), novo);
    EXPECT_EQ(l.valor(QStringLiteral("SELECT DTCOMPENSADO FROM CNT_CHEQUE WHERE NUMERO = '000003'")).toDate(), comp);

    // Deleting a deposit releases its members, cheques included.
    ExcluiLancamento(g.grupos[0], 0);
    EXPECT_EQ(l.coluna(g.grupos[0], QStringLiteral("STATUS")), QStringLiteral("X"));
    EXPECT_EQ(l.coluna(c1, QStringLiteral("STATUS")), QStringLiteral("N"));
    // Checked as null through valor, because coluna gives text and would not tell a null link from
    // an empty one as plainly. The cheque's history must go back to null as well, not keep the
    // deposit's text.
    EXPECT_TRUE(l.valor(QStringLiteral("SELECT ID_DEPOSITO FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {c1}).isNull());
    EXPECT_TRUE(l.valor(QStringLiteral("SELECT HISTORICO FROM CNT_CHEQUE WHERE NUMERO = '000001'")).isNull());
}

TEST(LivroCaixa, PagamentoComChequesDeTerceirosEscreveSaidaERateio)
{
    Livro l;
    const int c1 = l.chequeRecebido(l.a, QStringLiteral("120.50"), QStringLiteral("000011"));
    const int c2 = l.chequeRecebido(l.a, QStringLiteral("79.50"), QStringLiteral("000012"));
    Agrupamento p;
    p.regra = QStringLiteral("PAGAR");
    p.codCaixa = l.a;
    p.data = l.hoje;
    // The payment is completed field by field, so each refusal shows the next thing required:
    // first the description, then the expense account. The cheques must still be free after both
    // refusals, since the third call uses them.
    EXPECT_EQ(recusa([&] { GeraAgrupamento(p, {c1, c2}); }), QStringLiteral("A Conta/Caixa e o Histórico são obrigatórios!"));
    p.descricao = QStringLiteral("fornecedor x");
    EXPECT_EQ(recusa([&] { GeraAgrupamento(p, {c1, c2}); }), QStringLiteral("Para Pagamentos é necessário informar a Conta Despesa!"));
    p.codPlanoConta = 10;
    p.codCentroCusto = 20;
    const GruposGerados g = GeraAgrupamento(p, {c1, c2});
    ASSERT_EQ(g.grupos.size(), 1);
    // Value 200.00, status C, operation 6 and the history, which in the group gets the prefix
    // TRANSF.P/ before the description in capitals. The exit below carries the description alone,
    // plus an S for its type.
    EXPECT_EQ(l.coluna(g.grupos[0], QStringLiteral("VALOR || STATUS || TIPOOPERACAO || HISTORICO")), QStringLiteral("200.00C6TRANSF.P/FORNECEDOR X"));
    EXPECT_EQ(l.coluna(g.saida, QStringLiteral("VALOR || TIPO || STATUS || TIPOOPERACAO || HISTORICO")), QStringLiteral("200.00SC6FORNECEDOR X"));
    EXPECT_EQ(l.coluna(g.saida, QStringLiteral("ID_MOVIMENTOORIGEMDESTINO")).toInt(), g.grupos[0]);
    EXPECT_EQ(l.texto(QStringLiteral("SELECT '' || VALOR FROM CXA_CAIXAPCCC WHERE ID_CAIXAMOVIMENTO = ? AND CODPLANOCONTA = 10"), {g.saida}),
              QStringLiteral("200.00"));
    EXPECT_EQ(l.coluna(c1, QStringLiteral("STATUS")) + l.coluna(c2, QStringLiteral("STATUS")), QStringLiteral("CC"));
    // Counts both cheques at once: each must have the payment's date as its compensation and the
    // description as its history.
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CHEQUE WHERE DTCOMPENSADO = ? AND HISTORICO = 'FORNECEDOR X'"), {l.hoje}).toInt(), 2);
    // The payment's net effect on the paying account is nothing; the cheques left it.
    EXPECT_EQ(SaldoAte(l.a, l.hoje, false), Currency());
}

// Builds a discount batch of two duplicates, confirms it, removes one and deletes the rest. The
// three parameters supply the document type a discounted duplicate receives, 5, and the plan
// account and cost centre of the batch's split.
TEST(LivroCaixa, DescontoDeDuplicatasERemocao)
{
    Livro l;
    l.parametro(QStringLiteral("CO_DOC_DESC_DUP"), QStringLiteral("5"));
    l.parametro(QStringLiteral("CX_PC_DESC_DUP"), QStringLiteral("10"));
    l.parametro(QStringLiteral("CX_CC_DESC_DUP"), QStringLiteral("20"));
    l.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (3, 'BOLETO')"));
    l.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (5, 'DESCONTADA')"));
    const int d1 = l.conta(l.cli, QStringLiteral("R"), QStringLiteral("100.00"), l.hoje.addDays(30));
    const int d2 = l.conta(l.cli, QStringLiteral("R"), QStringLiteral("250.00"), l.hoje.addDays(60));
    // Both start with type 3 so that the change to 5 on confirmation, and the return to 3 on
    // removal or deletion, can be seen.
    l.executa(QStringLiteral("UPDATE CNT_CONTA SET CODTIPODOCUMENTO = 3 WHERE ID_CONTA IN (?, ?)"), {d1, d2});

    // The search takes the text as typed, the account's key followed by -01, and must find the
    // duplicate from it.
    EXPECT_EQ(ProcuraDuplicataDesconto(QString::number(d1) + QStringLiteral("-01")).idConta, d1);
    EXPECT_EQ(recusa([&] { AdicionaDuplicataDesconto(0, d1, l.a, l.hoje, 0); }), QStringLiteral("É preciso que a Conta/Caixa seja um Banco!"));
    // Batch 0 asks for a new one, whose key is returned; passing that key adds to the same batch
    // and returns it again. The batch is itself a movement, so coluna can read it by this key.
    const int lote = AdicionaDuplicataDesconto(0, d1, l.b, l.hoje, 0);
    EXPECT_EQ(AdicionaDuplicataDesconto(lote, d2, l.b, l.hoje, 0), lote);
    EXPECT_EQ(recusa([&] { AdicionaDuplicataDesconto(lote, d2, l.b, l.hoje, 0); }), QStringLiteral("Esta conta já está no lote de desconto!"));
    // The total returned is the sum of the duplicates, 100 + 250 = 350. Only on confirmation is
    // the batch's row checked to hold this value and the duplicates to have the bank of account B,
    // 7, and type 5.
    EXPECT_EQ(ConfirmaDescontoDuplicatas(lote, l.b, l.hoje, false), Currency(350));
    EXPECT_EQ(l.coluna(lote, QStringLiteral("VALOR || STATUS || TIPOOPERACAO || HISTORICO")), QStringLiteral("350.00N8DESCONTO DE DUPLICATAS"));
    EXPECT_EQ(l.texto(QStringLiteral("SELECT CODBANCO || '/' || CODTIPODOCUMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {d2}), QStringLiteral("7/5"));
    EXPECT_EQ(l.texto(QStringLiteral("SELECT '' || VALOR FROM CXA_CAIXAPCCC WHERE ID_CAIXAMOVIMENTO = ?"), {lote}), QStringLiteral("350.00"));
    // The same call was refused earlier because the duplicate was already in the batch; after the
    // confirmation it is refused because the duplicate has been discounted.
    EXPECT_EQ(recusa([&] { AdicionaDuplicataDesconto(lote, d2, l.b, l.hoje, 0); }), QStringLiteral("Duplicata já foi descontada!"));

    // One removed: the batch is worth the other, the removed one has its old type back.
    const int linha = l.valor(QStringLiteral("SELECT CODDUPDESC FROM CXA_CAIXADUPDESC WHERE ID_CONTA = ?"), {d2}).toInt();
    // Takes the key of the batch's line, CODDUPDESC, and not the key of the duplicate, which is
    // why the line is looked up first. Confirming again brings the batch from 350 down to 100.
    RemoveDuplicataDesconto(linha, 0);
    EXPECT_EQ(ConfirmaDescontoDuplicatas(lote, l.b, l.hoje, true), Currency(100));
    // The bank is null again after the removal. Without COALESCE the joined text would be null and
    // the type could not be read.
    EXPECT_EQ(l.texto(QStringLiteral("SELECT COALESCE(CODBANCO, 0) || '/' || CODTIPODOCUMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {d2}),
              QStringLiteral("0/3"));
    EXPECT_EQ(l.coluna(lote, QStringLiteral("VALOR")), QStringLiteral("100.00"));

    // Deleting the batch from the book gives the last one back too.
    ExcluiLancamento(lote, 0);
    EXPECT_EQ(l.coluna(lote, QStringLiteral("STATUS")), QStringLiteral("X"));
    EXPECT_EQ(l.texto(QStringLiteral("SELECT CODTIPODOCUMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {d1}), QStringLiteral("3"));
}

TEST(LivroCaixa, SaldosPorFormaESaldoAte)
{
    Livro l;
    l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("100.00"));
    l.dinheiro(l.a, QStringLiteral("S"), QStringLiteral("30.00"));
    const int ch = l.chequeRecebido(l.a, QStringLiteral("50.00"), QStringLiteral("000021"));
    // One row for each status that must not count. The amount of 999.00 is far from the expected
    // totals, so a single row let in by mistake shows at once.
    for (const QString& morto : {QStringLiteral("P"), QStringLiteral("R"), QStringLiteral("X"), QStringLiteral("T"), QStringLiteral("E")})
        l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("999.00"), morto);

    // Writes each form as name, compensated and not compensated amounts. Comparing the whole list
    // also catches an extra or missing form.
    auto saldos = [&] {
        QStringList r;
        for (const SaldoForma& s : SaldosPorForma(l.hoje, l.a))
            r << s.forma + QLatin1Char(' ') + s.compensado.formatado(2) + QLatin1Char('/') + s.naoCompensado.formatado(2);
        return r;
    };
    // Money is 100 - 30 = 70, all compensated; the cheque of 50 waits on the other side. SaldoAte,
    // called with false, gives the 70 without the cheque.
    EXPECT_EQ(saldos(), (QStringList{QStringLiteral("CHEQUE 0,00/50,00"), QStringLiteral("DINHEIRO 70,00/0,00")}));
    EXPECT_EQ(SaldoAte(l.a, l.hoje, false), Currency(70));
    EXPECT_EQ(SaldoAte(l.a, l.hoje.addDays(-1), false), Currency());

    // Once the cheque is compensated it counts as money.
    CompensaLancamentos({ch}, l.hoje, QStringLiteral("COMPENSADO NO CAIXA"), false, false);
    // The cheque's 50 joins the money, 70 + 50 = 120, and the line for cheques disappears instead
    // of staying with zeros.
    EXPECT_EQ(saldos(), QStringList{QStringLiteral("DINHEIRO 120,00/0,00")});
    EXPECT_EQ(l.texto(QStringLiteral("SELECT HISTORICO FROM CNT_CHEQUE WHERE NUMERO = '000021'")), QStringLiteral("COMPENSADO NO CAIXA"));
    // Un-compensating it outside a bank clears the cheque's settlement.
    MudaStatusLancamentos({ch}, QStringLiteral("N"), false, false);
    EXPECT_TRUE(l.valor(QStringLiteral("SELECT DTBAIXA FROM CNT_CHEQUE WHERE NUMERO = '000021'")).isNull());
    EXPECT_EQ(l.coluna(ch, QStringLiteral("STATUS")), QStringLiteral("N"));

    // A round balance: the driver gives such a sum as "2e+05", which is still the amount.
    l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("199930.00"));
    // The cheque is back to N and does not count, so the sum is 100 - 30 + 199930 = 200000.
    // Reading the driver's text only up to the letter e would give 2.
    EXPECT_EQ(SaldoAte(l.a, l.hoje, false), Currency(200000));
}

// The balances per form sum the movements themselves; they must give what the movements view
// gives for every account and date: a bank account's row counts from its compensation, else its
// live cheque's due date, else its own date; cards and bank collections count as money once
// compensated; deposit members, transferred, pending and deleted rows count nowhere.
TEST(LivroCaixa, SaldosPorFormaComoAVisaoDosMovimentos)
{
    Livro l;
    // Two cheques with the same due date ten days ahead, one of them deleted. They separate the
    // two rules: the live one postpones its movement to the due date, the deleted one leaves the
    // movement at its own date.
    const int chFuturo = l.cheque(l.cli, QStringLiteral("000101"), QStringLiteral("70.00"));
    const int chExcluido = l.cheque(l.cli, QStringLiteral("000102"), QStringLiteral("25.00"));
    l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = CURRENT_DATE + 10 WHERE ID_CHEQUE IN (?, ?)"), {chFuturo, chExcluido});
    l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET STATUS = 'E' WHERE ID_CHEQUE = ?"), {chExcluido});
    // A null of integer type, bound as SQL NULL for the payment form, the cheque and the deposit.
    const QVariant nenhum(QMetaType(QMetaType::Int));
    // One movement to insert. The day offset 99 in compensacao is the mark for no compensation
    // date, so it cannot be used as a real offset here.
    struct Linha {
        int conta;
        QVariant forma;
        const char *status, *tipo, *valor;
        int dias, compensacao;   // days from today; compensation 99 = none
        QVariant cheque;
        int operacao = 0;
        bool noDeposito = false;
    };
    const Linha linhas[] = {
        {l.a, 1, "C", "E", "100.00", -5, 99, nenhum},
        {l.a, 3, "C", "S", "40.00", -1, 99, nenhum},                 // a debit card, compensated: money
        {l.a, 4, "N", "E", "60.00", 0, 99, nenhum},                  // a credit card waiting
        {l.a, nenhum, "C", "E", "5.00", 0, 99, nenhum},              // no form
        {l.a, 1, "P", "E", "999.00", 0, 99, nenhum},
        {l.a, 1, "X", "E", "999.00", 0, 99, nenhum},
        {l.b, 2, "N", "E", "70.00", -2, 99, chFuturo},               // counts from its due date
        {l.b, 2, "N", "E", "25.00", -2, 99, chExcluido},             // a deleted cheque's date is not read
        {l.b, 1, "C", "E", "80.00", -3, 3, nenhum, 7},               // bank collection, compensated in three days
        {l.b, 2, "C", "E", "33.00", -1, 99, chFuturo, 0, true},      // inside a deposit
        {l.b, 1, "C", "S", "12.50", -1, 99, nenhum},
    };
    int transferido = 0;
    for (const Linha& x : linhas) {
        const int id = l.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        // A row marked as inside a deposit points to itself. What matters to the balances compared
        // here is that ID_DEPOSITO is filled, so no separate group has to be created.
        l.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, ID_CHEQUE, DTMOVIMENTO, DTCOMPENSACAO, "
                                 "TIPO, STATUS, VALOR, HISTORICO, TIPOOPERACAO, ID_DEPOSITO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'X', ?, ?)"),
                  {id, x.conta, x.forma, x.cheque, l.hoje.addDays(x.dias),
                   x.compensacao == 99 ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(l.hoje.addDays(x.compensacao)),
                   QString::fromLatin1(x.tipo), QString::fromLatin1(x.status), QString::fromLatin1(x.valor), x.operacao,
                   x.noDeposito ? QVariant(id) : nenhum});
        // Keeps the first cheque movement of B, the one of 70.00, for the transfer record below;
        // the test on transferido stops later rows from replacing it.
        if (x.conta == l.b && x.forma == QVariant(2) && !transferido) transferido = id;
    }
    // B's first cheque came from A: A's book shows it transferred.
    l.executa(QStringLiteral("INSERT INTO CXA_CAIXACHEQUETRANSF (ID_CAIXAMOVIMENTO, ID_CAIXAORIGEM, ID_CAIXADESTINO, DATA) VALUES (?, ?, ?, ?)"),
              {transferido, l.a, l.b, l.hoje.addDays(-1)});

    auto nossos = [](const QDate& d, int conta) {
        QStringList r;
        for (const SaldoForma& s : SaldosPorForma(d, conta))
            r << QStringLiteral("%1 %2 %3/%4").arg(s.nomeCaixa, s.forma, s.compensado.formatado(2), s.naoCompensado.formatado(2));
        return r;
    };
    auto daVisao = [&](const QDate& d, int conta) {
        // The account is bound twice, once to compare and once so that zero lets all accounts
        // through. Deposit members are left out here because the view itself still lists them.
        QSqlQuery q = l.sys.Executa(QStringLiteral("SELECT NOMECAIXA, FORMAPGSALDO, SUM(VALORCOMPENSADO), SUM(VALORNAOCOMPENSADO) FROM VW_CAIXAMOVIMENTO "
                                                   "WHERE ID_DEPOSITO IS NULL AND DTSALDO <= ? AND (CODCAIXA = ? OR ? = 0) "
                                                   "GROUP BY CODCAIXA, NOMECAIXA, FORMAPGSALDO ORDER BY NOMECAIXA, FORMAPGSALDO"),
                                    {d, conta, conta});
        QStringList r;
        while (q.next()) {
            // A transferred cheque is listed under the account it left with both amounts null. If
            // a group holds only such rows both sums are null, and the function under test returns
            // no line for it, so the line is skipped here.
            if (q.value(2).isNull() && q.value(3).isNull()) continue;
            r << QStringLiteral("%1 %2 %3/%4")
                     .arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                          Currency::deTextoOuZero(q.value(2).toString()).formatado(2), Currency::deTextoOuZero(q.value(3).toString()).formatado(2));
        }
        return r;
    };
    // The days are picked around the changes: -6 is before the first movement, -3 is the bank
    // collection's own date, 3 its compensation and 10 the cheques' due date. Each is compared for
    // all accounts together and for A and B apart.
    for (int dias : {-6, -3, -1, 0, 3, 10}) {
        for (int conta : {0, l.a, l.b}) {
            SCOPED_TRACE(QStringLiteral("dia %1, conta %2").arg(dias).arg(conta).toStdString());
            EXPECT_EQ(nossos(l.hoje.addDays(dias), conta), daVisao(l.hoje.addDays(dias), conta));
        }
    }
    // Fixed figures, so that the view and the function cannot agree on a wrong result. Cheques are
    // 70 + 25 = 95, now that the due date has come. Money is 80 - 12.50 = 67.50. The 33.00 inside
    // the deposit is in neither.
    EXPECT_EQ(nossos(l.hoje.addDays(10), l.b),
              (QStringList{QStringLiteral("BANCO B CHEQUE 0,00/95,00"), QStringLiteral("BANCO B DINHEIRO 67,50/0,00")}));
}

// The day balances are kept by the movements' and cheques' triggers; whatever the book does to
// movements and cheques, and whether or not the changes were folded, they must sum exactly what
// the movements themselves sum, per account, date base, day, form, state, collection, class and sign.
TEST(LivroCaixa, SaldosGuardadosSomamSempreOsMovimentos)
{
    Livro l;
    auto dosMovimentos = [&] { return l.saldosDosMovimentos(); };
    auto guardados = [&] { return l.saldosGuardados(); };
    // Compares the stored balances twice around ConsolidaSaldosCaixa. The first comparison has to
    // come before the folding, as it is the one that sees changes still waiting in
    // CXA_SALDODIA_MOV. Since it folds, each stage begins with nothing waiting, and only the
    // statements since the last call are tested unfolded.
    auto confere = [&](const char* passo) {
        SCOPED_TRACE(passo);
        const QStringList esperado = dosMovimentos();
        EXPECT_EQ(guardados(), esperado);
        // Folding changes nothing in the sums, and leaves nothing waiting.
        ConsolidaSaldosCaixa(0);
        EXPECT_EQ(guardados(), esperado);
        EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_SALDODIA_MOV")).toInt(), 0);
    };

    l.executa(QStringLiteral("INSERT INTO CNT_TIPOFLUXOCAIXA (CODFLUXOCAIXA, NOME) VALUES (5, 'VENDAS')"));
    const int d1 = l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("100.00"));
    l.dinheiro(l.a, QStringLiteral("S"), QStringLiteral("30.00"));
    l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("0.00"));
    const int c1 = l.chequeRecebido(l.a, QStringLiteral("100.00"), QStringLiteral("000001"));
    const int c2 = l.chequeRecebido(l.a, QStringLiteral("200.00"), QStringLiteral("000002"));
    const int c3 = l.chequeRecebido(l.b, QStringLiteral("300.00"), QStringLiteral("000003"));
    confere("lançamentos e cheques");

    // A changed movement without folding first: the old row leaves, the new one arrives.
    l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET DTMOVIMENTO = DTMOVIMENTO - 3, CODFLUXOCAIXA = 5, CODFORMAPAGAMENTO = NULL "
                             "WHERE ID_CAIXAMOVIMENTO = ?"),
              {d1});
    // CONFERIDO is not among the keys the sums are split by, so this update must not move any
    // amount, although it touches a row that was changed just before.
    l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET CONFERIDO = 'S' WHERE ID_CAIXAMOVIMENTO = ?"), {d1});
    l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET TIPOOPERACAO = 7, DTCOMPENSACAO = CURRENT_DATE + 2 WHERE ID_CAIXAMOVIMENTO = ?"), {c3});
    confere("movimento alterado");

    // The cheques date the due-date balance: a new due date, a deleted cheque, a cheque brought back.
    l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = CURRENT_DATE + 20 WHERE NUMERO = '000001'"));
    // Changes the due date and deletes the cheque in one statement, so the old date has to be
    // taken out and the movement's own date put in at the same time. Clearing the status below
    // then brings the new due date into use.
    l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = CURRENT_DATE + 5, STATUS = 'E' WHERE NUMERO = '000002'"));
    confere("vencimentos alterados");
    l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET STATUS = NULL WHERE NUMERO = '000002'"));
    l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = CURRENT_DATE + 40 WHERE NUMERO = '000003'"));
    confere("cheque de volta");

    // The book's own operations: a transfer, a deposit partly compensated, one group undone, a deletion.
    GravaLancamento(l.transferencia(l.a, l.b, QStringLiteral("45.00")));
    Agrupamento dep;
    dep.regra = QStringLiteral("DEPOSITO");
    dep.codCaixa = l.b;
    dep.data = l.hoje;
    const GruposGerados g = GeraAgrupamento(dep, {c1, c2});
    confere("depósito");
    // Takes c2 out of the deposit into a compensated group of its own, so the group undone next
    // holds c1 alone.
    CompensaDeposito(g.grupos[0], {c2}, l.hoje.addDays(1));
    confere("compensação parcial");
    DesfazAgrupamento(g.grupos[0]);
    ExcluiLancamento(d1, 0);
    confere("grupo desfeito e lançamento excluído");

    // Rows removed outright, the cheque first and a movement then.
    l.executa(QStringLiteral("DELETE FROM CNT_CHEQUE WHERE NUMERO = '000001'"));
    l.executa(QStringLiteral("DELETE FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {c2});
    confere("linhas apagadas");

    // The readers sum both tables: the same balance with changes waiting and after folding.
    const int d2 = l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("12.34"));
    // Taken while the new 12.34 is still waiting to be folded; the value after folding must be
    // identical.
    const Currency antes = SaldoAte(l.a, l.hoje, false);
    ConsolidaSaldosCaixa(0);
    EXPECT_EQ(SaldoAte(l.a, l.hoje, false), antes);
    l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET VALOR = 20 WHERE ID_CAIXAMOVIMENTO = ?"), {d2});
    // Changing 12.34 to 20 adds 7.66. The balance is read before any folding, so the old amount
    // and the new one both have to be taken into account from the waiting rows.
    EXPECT_EQ(SaldoAte(l.a, l.hoje, false), antes + Currency::deTextoOuZero(QStringLiteral("7.66")));
    confere("fim");
}

// A database brought from an older version: its movements and cheques were written before the
// day balances and the search tails existed; the version's data update fills both from them.
TEST(LivroCaixa, AtualizacaoPreencheSaldosEPontasDosCheques)
{
    Livro l;
    // The triggers that keep the derived data. Switching them off while the rows are written
    // reproduces movements and cheques without balances or search data. Their names go into the
    // statement as text because a trigger's name cannot be a bound value.
    const char* gatilhos[] = {"TG_CXA_MOVIMENTO_SALDO", "TG_CNT_CHEQUE_SALDO", "TG_CNT_CHEQUE_BUSCA"};
    for (const char* g : gatilhos) l.executa(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(g)));
    l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("100.00"));
    l.dinheiro(l.b, QStringLiteral("S"), QStringLiteral("30.00"), QStringLiteral("N"));
    l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("9.00"), QStringLiteral("X"));
    const int c1 = l.chequeRecebido(l.b, QStringLiteral("70.00"), QStringLiteral("000071"));
    l.chequeRecebido(l.a, QStringLiteral("20.00"), QStringLiteral("000072"));
    l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET EMITENTE = 'MARIA DA SILVA', DTVENCIMENTO = CURRENT_DATE + 9"));
    l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET DTCOMPENSACAO = CURRENT_DATE + 1 WHERE ID_CAIXAMOVIMENTO = ?"), {c1});
    for (const char* g : gatilhos) l.executa(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(g)));
    // Confirms the starting point: with the triggers active again nothing has been filled in yet.
    // If this list had rows, the update script would not be what the checks below measure.
    ASSERT_TRUE(l.saldosGuardados().isEmpty());

    // The script is read from the program's Qt resources, the same numbered file an update runs,
    // and split into single statements, since they are executed one at a time.
    QFile f(QStringLiteral(":/atualizacoes/0076_saldos_caixa_busca_cheques.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList comandos = divideScriptSql(QString::fromUtf8(f.readAll()));
    for (int vez = 0; vez < 2; ++vez) {   // run again, it changes nothing
        for (const QString& sql : comandos) l.executa(sql);
        EXPECT_EQ(l.saldosGuardados(), l.saldosDosMovimentos());
        // Of A's rows only the entry of 100.00 counts: the 9.00 is deleted and the cheque of 20.00
        // is not compensated. The exit of 30.00 belongs to B.
        EXPECT_EQ(SaldoAte(l.a, l.hoje, false), Currency(100));
        // Searches for a piece from the middle of MARIA DA SILVA. The emitter was set on both
        // cheques while the triggers were off, so finding 2 depends on the script having filled
        // the search data.
        const ConsultaCheques c = FiltroTextoCheques(QStringLiteral("R"), QStringLiteral("EMITENTE"), QStringLiteral("CONTENHA"), QStringLiteral("DA SIL"));
        EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM (") + c.sql + QLatin1Char(')'), c.valores).toInt(), 2);
    }
}

TEST(LivroCaixa, RegrasDasOperacoes)
{
    Livro l;
    const int conta = l.conta(l.cli, QStringLiteral("R"), QStringLiteral("10.00"), l.hoje);
    const int quitacao = l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("10.00"));
    // Linking the movement to an account makes it a settlement, which the book refuses to alter.
    l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_CONTA = ?, TIPOOPERACAO = NULL WHERE ID_CAIXAMOVIMENTO = ?"), {conta, quitacao});
    const int excluido = l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("10.00"), QStringLiteral("X"));
    const int saida = l.dinheiro(l.a, QStringLiteral("S"), QStringLiteral("10.00"));
    const int ch = l.chequeRecebido(l.a, QStringLiteral("10.00"), QStringLiteral("000031"));
    struct Caso {
        const char* regra;
        int id;
        int selecionados;
        QString comeco;
    };
    // Each row gives the operation, the movement, how many rows are selected and how the answer
    // must begin. Movement 0 stands for nothing selected. The deleted row shows that the refusal
    // depends on the operation: STATUS is refused and HISTORICO allowed. Likewise ALTERAR refuses
    // two selected rows where PAGAR takes them.
    const Caso casos[] = {
        {"EXCLUIR", 0, 0, QStringLiteral("Não há lançamento selecionado!")},
        {"ALTERAR", saida, 2, QStringLiteral("Selecione apenas um lançamento!")},
        {"STATUS", excluido, 1, QStringLiteral("Este lançamento já foi excluído!")},
        {"HISTORICO", excluido, 1, QString()},
        {"ALTERAR", quitacao, 1, QStringLiteral("Este lançamento está vinculado à uma conta!")},
        {"DEPOSITO", saida, 1, QStringLiteral("Operação Válida somente para \"Cheques Recebidos\" !")},
        {"PAGAR", ch, 2, QString()},
        {"TRANSFERIR", saida, 1, QStringLiteral("Transferência válida somente para \"Cheques Recebidos\" ou \"Cartões\" !")},
        {"TRANSFERIR", ch, 1, QString()},
        {"EXCLUIR", saida, 1, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.regra) + " " + std::to_string(c.id));
        const LinhaLivro linha = c.id ? LeLinhaLivro(c.id) : LinhaLivro();
        const QString r = ValidaOperacao(QString::fromLatin1(c.regra), c.id ? &linha : nullptr, c.selecionados);
        // An empty beginning means that the operation is allowed and needs its own comparison: any
        // text starts with an empty string, so startsWith would accept a refusal too.
        if (c.comeco.isEmpty()) EXPECT_EQ(r, QString());
        else EXPECT_TRUE(r.startsWith(c.comeco)) << r.toStdString();
    }
    // The last argument limits the days ahead. Tomorrow is refused with 0 and accepted with 999,
    // while the middle argument stays the same.
    EXPECT_EQ(ValidaDataConta(l.hoje.addDays(1), 999, 0),
              QStringLiteral("Impossível alterações nesta Data para esta Conta/Caixa!\n\nConfira os dados no cadastro da Conta/Caixa!"));
    EXPECT_EQ(ValidaDataConta(l.hoje.addDays(1), 999, 999), QString());
    EXPECT_FALSE(ValidaSelecao(QStringLiteral("CHEQUE"), LeLinhasLivro({ch, saida})).isEmpty());
}

TEST(LivroCaixa, FiltroDoLivro)
{
    Livro l;
    const int antigoPendente = l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("5.00"), QStringLiteral("P"));
    l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET DTMOVIMENTO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {l.hoje.addYears(-3), antigoPendente});
    const int hoje = l.dinheiro(l.a, QStringLiteral("S"), QStringLiteral("7.00"));
    l.dinheiro(l.b, QStringLiteral("E"), QStringLiteral("9.00"));
    const int pendenteHoje = l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("3.00"), QStringLiteral("P"));
    // Creates an entry of 1.00 in A and moves its date by the given days. The movements are
    // created in the order the expected lists follow, since ids sorts by key.
    const auto antigo = [&](const char* status, int dias) {
        const int id = l.dinheiro(l.a, QStringLiteral("E"), QStringLiteral("1.00"), QLatin1String(status));
        l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET DTMOVIMENTO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {l.hoje.addDays(dias), id});
        return id;
    };
    const int rejeitadoAntigo = antigo("R", -700), abertoAntigo = antigo("N", -300);
    // Compensated and outside the period, so it appears in none of the lists, not even when the
    // open rows from before are asked for. Its key is not kept for that reason.
    antigo("C", -300);
    const int pendenteAmanha = antigo("P", 1);   // after the period: shown too
    // Returns a list and not a set, so that a row reached by two conditions, such as pending and
    // inside the period, would show up twice and fail the comparison.
    auto ids = [&](const FiltroLivro& f) {
        const ComandoLivro c = MontaFiltroLivro(f);
        QList<int> r;
        QSqlQuery q = ExecutaSql(l.db(), QStringLiteral("SELECT ID_CAIXAMOVIMENTO") + c.de()
                                             + QStringLiteral(" ORDER BY ID_CAIXAMOVIMENTO"), c.valores);
        while (q.next()) r << q.value(0).toInt();
        return r;
    };
    FiltroLivro f;
    f.codCaixa = l.a;
    f.inicio = f.fim = l.hoje;
    // Pending and rejected rows of any date, each once; with the carry, not-compensated ones before.
    EXPECT_EQ(ids(f), (QList<int>{antigoPendente, hoje, pendenteHoje, rejeitadoAntigo, pendenteAmanha}));
    // Adds exactly one row, the one of 300 days ago that was not compensated.
    f.abertosAnteriores = true;
    EXPECT_EQ(ids(f), (QList<int>{antigoPendente, hoje, pendenteHoje, rejeitadoAntigo, abertoAntigo, pendenteAmanha}));
    f.abertosAnteriores = false;
    f.pendente = false;
    // Switching pending off removes three rows: the one from three years ago, today's and
    // tomorrow's. Without the rejected one only today's exit is left, and without exits nothing
    // is.
    EXPECT_EQ(ids(f), (QList<int>{hoje, rejeitadoAntigo}));
    f.rejeitado = false;
    EXPECT_EQ(ids(f), QList<int>{hoje});
    f.saida = false;
    EXPECT_EQ(ids(f), QList<int>{});
    f.saida = true;
    // Exits are allowed again but no state box is ticked. An empty choice of states must give no
    // rows, not all of them.
    f.compensado = f.naoCompensado = f.transferido = f.rejeitado = false;
    EXPECT_EQ(ids(f), QList<int>{});
}

// The book reads its rows from the tables; every column the book and its printouts read must be
// what the movements view gives, for the rows the book's own filter picks on the view (its
// always-in, carry, direction and state pieces), whatever the account, date base and boxes.
TEST(LivroCaixa, LinhasDoLivroComoAVisaoDosMovimentos)
{
    Livro l;
    l.executa(QStringLiteral("INSERT INTO CNT_TIPOFLUXOCAIXA (CODFLUXOCAIXA, NOME) VALUES (5, 'VENDAS')"));
    l.criaPerfil(1, QStringLiteral("CAIXA"));
    const int lucia = l.criaUsuario(QStringLiteral("LUCIA"), QString(), 1);
    const QVariant nenhum(QMetaType(QMetaType::Int));
    const QVariant semData(QMetaType(QMetaType::QDate));
    // Inserts a plain movement, then applies one UPDATE for each entry of mais, whose keys are
    // column names pasted into the statement and whose values are bound. The amount is the key
    // plus .25 and the document holds the key as well, so rows mixed up with one another differ in
    // the comparison.
    auto movimento = [&](int conta, const char* tipo, const char* status, int dias, const QVariantMap& mais = {}) {
        const int id = l.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        l.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, VALOR, "
                                 "HISTORICO, DOCUMENTO, TIPOOPERACAO) VALUES (?, ?, 1, ?, ?, ?, ?, 'MOVIMENTO', ?, 0)"),
                  {id, conta, l.hoje.addDays(dias), QString::fromLatin1(tipo), QString::fromLatin1(status), QString::number(id) + QStringLiteral(".25"),
                   QStringLiteral("D%1").arg(id)});
        for (auto i = mais.begin(); i != mais.end(); ++i)
            l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET %1 = ? WHERE ID_CAIXAMOVIMENTO = ?").arg(i.key()), {i.value(), id});
        return id;
    };
    // Creates a cheque and applies the SET text as given; an empty text leaves the cheque as
    // created. Returns the cheque's key, for use as ID_CHEQUE or ID_CHEQUETROCO.
    auto chequeCom = [&](const char* numero, const char* colunas) {
        const int ch = l.cheque(l.cli, QString::fromLatin1(numero), QStringLiteral("10.00"));
        if (*colunas) l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET %1 WHERE ID_CHEQUE = ?").arg(QLatin1String(colunas)), {ch});
        return ch;
    };
    // A second customer, so that the name a row takes from the linked account differs from the one
    // it takes from a cheque, which belongs to cli.
    const int outro = l.cliente(QStringLiteral("BRUNO"));
    const int parcela = l.conta(outro, QStringLiteral("R"), QStringLiteral("50.00"), l.hoje);
    l.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = '778899' WHERE ID_CONTA = ?"), {parcela});

    movimento(l.a, "E", "C", 0, {{QStringLiteral("CODFLUXOCAIXA"), 5}, {QStringLiteral("ID_USUARIO"), lucia}, {QStringLiteral("CONFERIDO"), QStringLiteral("S")}});
    // Its document is set back to null to compare a row that has an account but no document of its
    // own.
    movimento(l.a, "S", "C", -2, {{QStringLiteral("ID_CONTA"), parcela}, {QStringLiteral("DOCUMENTO"), QVariant(QMetaType(QMetaType::QString))}});
    movimento(l.a, "E", "N", 0,
              {{QStringLiteral("ID_CHEQUE"), chequeCom("000001", "HISTORICO = 'DEVOLVIDO', OBSERVACAO = 'NAO MOSTRADA'")},
               {QStringLiteral("CODFORMAPAGAMENTO"), 2},
               {QStringLiteral("VALORTROCO"), 2}});
    movimento(l.a, "E", "N", -1, {{QStringLiteral("ID_CHEQUE"), chequeCom("000002", "STATUS = 'E'")}});
    movimento(l.a, "E", "C", 0, {{QStringLiteral("ID_CHEQUE"), chequeCom("000003", "OBSERVACAO = 'TROCO EM DINHEIRO'")}, {QStringLiteral("VALORTROCO"), 5}});
    movimento(l.a, "S", "C", 0, {{QStringLiteral("ID_CHEQUETROCO"), chequeCom("000004", "OBSERVACAO = 'CHEQUE DE TROCO'")}});
    movimento(l.a, "E", "P", -1100);
    movimento(l.a, "E", "R", -700);
    movimento(l.a, "E", "N", -300);   // counts before any recent start: the carry
    movimento(l.a, "E", "C", -300);
    movimento(l.a, "S", "P", 3);
    for (const char* morto : {"X", "T", "E"}) movimento(l.a, "E", morto, 0);
    const int grupo = movimento(l.a, "E", "N", 0);
    movimento(l.a, "E", "N", 0, {{QStringLiteral("ID_DEPOSITO"), grupo}});   // inside the group: never listed
    const int envio = movimento(l.a, "S", "C", -1);
    // The two halves refer to each other, so the first can be linked only after the second has a
    // key.
    const int chegada = movimento(l.b, "E", "C", -1, {{QStringLiteral("ID_MOVIMENTOORIGEMDESTINO"), envio}});
    l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_MOVIMENTOORIGEMDESTINO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {chegada, envio});
    // A cheque moved from A to B yesterday: B has it, A shows it transferred.
    const int movido = movimento(l.b, "E", "N", -1, {{QStringLiteral("ID_CHEQUE"), chequeCom("000005", "")}, {QStringLiteral("CODCAIXAANTERIOR"), l.a}});
    l.executa(QStringLiteral("INSERT INTO CXA_CAIXACHEQUETRANSF (ID_CAIXAMOVIMENTO, ID_CAIXAORIGEM, ID_CAIXADESTINO, DATA, LANCAMENTO_ORIGINAL) "
                             "VALUES (?, ?, ?, ?, 'S')"),
              {movido, l.a, l.b, l.hoje.addDays(-1)});
    movimento(l.b, "S", "C", -40, {{QStringLiteral("DTCOMPENSACAO"), l.hoje.addDays(-2)}});
    movimento(l.b, "E", "N", -20, {{QStringLiteral("ID_CHEQUE"), chequeCom("000006", "DTVENCIMENTO = CURRENT_DATE - 10")}});
    movimento(l.b, "E", "N", -60, {{QStringLiteral("DTCOMPENSACAO"), semData}});
    // By due date the cheque decides where the compensation date is empty: moved in the period but
    // due after it, moved long before but due in it (pending too: listed once), compensated in it
    // whatever the cheque says, and one cheque in two accounts' movements.
    movimento(l.a, "E", "N", 0, {{QStringLiteral("ID_CHEQUE"), chequeCom("000011", "DTVENCIMENTO = CURRENT_DATE + 60")}});
    movimento(l.a, "E", "N", -50, {{QStringLiteral("ID_CHEQUE"), chequeCom("000012", "DTVENCIMENTO = CURRENT_DATE - 1")}});
    movimento(l.a, "E", "P", -50, {{QStringLiteral("ID_CHEQUE"), chequeCom("000013", "DTVENCIMENTO = CURRENT_DATE")}});
    movimento(l.a, "S", "C", -50,
              {{QStringLiteral("ID_CHEQUE"), chequeCom("000014", "DTVENCIMENTO = CURRENT_DATE + 60")}, {QStringLiteral("DTCOMPENSACAO"), l.hoje.addDays(-2)}});
    const int emDuas = chequeCom("000015", "DTVENCIMENTO = CURRENT_DATE - 2");
    movimento(l.a, "E", "N", -30, {{QStringLiteral("ID_CHEQUE"), emDuas}});
    movimento(l.b, "S", "N", -30, {{QStringLiteral("ID_CHEQUE"), emDuas}});

    // These are the 33 columns compared, and the loop in linhas runs to the same number. A column
    // added here is not compared until that limit is raised too.
    const QString colunas = QStringLiteral(
        "ID_CAIXAMOVIMENTO, CODCAIXA, LETRASTATUS, DTMOVIMENTO, DTCOMPENSACAO2, DTSALDO, NUMDOCUMENTO, FORMAPAGTO, NOMEFORMAPAGTO, ESPECIE, "
        "FLUXOCAIXA, HISTORICO, HISCAIXA, DOCUMENTO, VALOR, VALORREAL, VALORENTRADA, VALORSAIDA, STATUS, TIPO, LETRATIPO, ID_CHEQUE, ID_CONTA, "
        "ID_DEPOSITO, NOMECLIFOR, NOSSONUMERO, CONFERIDO, OBSCHEQUE, OBSTRANSF, USUARIO_BAIXA, ORIGEM, CXORIGEMDESTINO, TIPOOPERACAO");
    auto linhas = [&](const QString& de, const QVariantList& valores) {
        // Sorting by key alone would not be enough: a transferred cheque appears under one key in
        // two accounts, and LETRASTATUS puts those two rows in a fixed order on both sides.
        QSqlQuery q = ExecutaSql(l.db(), QStringLiteral("SELECT ") + colunas + de + QStringLiteral(" ORDER BY ID_CAIXAMOVIMENTO, LETRASTATUS"), valores);
        QStringList r;
        while (q.next()) {
            QStringList c;
            // Null gets a text of its own, so that it does not pass for an empty string.
            for (int i = 0; i < 33; ++i) c << (q.value(i).isNull() ? QStringLiteral("<nulo>") : q.value(i).toString().trimmed());
            r << c.join(QLatin1Char('|'));
        }
        return r.join(QLatin1Char('\n')).toStdString();
    };
    // The book's filter as it reads on the movements view.
    auto daVisao = [&](const FiltroLivro& f) {
        // The values must be added in the order their placeholders appear: account, start, end
        // and, for the carry, the start again. With no direction or state chosen, a comparison
        // with NADA, which no row has, stands in for the empty list.
        QVariantList v;
        QString s = QStringLiteral(" FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE (ID_DEPOSITO IS NULL) ");
        if (f.codCaixa > 0) {
            s += QStringLiteral("AND (CODCAIXA = ?) ");
            v << f.codCaixa;
        }
        QStringList tipos, estados;
        if (f.entrada) tipos << QStringLiteral("TIPO = 'ENTRADA'");
        if (f.saida) tipos << QStringLiteral("TIPO = 'SAIDA'");
        if (f.compensado) estados << QStringLiteral("STATUS = 'COMPENSADO'");
        if (f.naoCompensado) estados << QStringLiteral("STATUS = 'NAO COMPENSADO'");
        if (f.estorno) estados << QStringLiteral("STATUS = 'ESTORNADO' OR STATUS = 'ESTORNO'") << QStringLiteral("STATUS = 'EXCLUIDO'");
        if (f.transferido) estados << QStringLiteral("STATUS = 'TRANSFERIDO'");
        if (f.pendente) estados << QStringLiteral("STATUS = 'PENDENTE'");
        if (f.rejeitado) estados << QStringLiteral("STATUS = 'REJEITADO'");
        s += QStringLiteral("AND (") + (tipos.isEmpty() ? QStringLiteral("TIPO = 'NADA'") : tipos.join(QStringLiteral(" OR "))) + QStringLiteral(") ");
        s += QStringLiteral("AND (") + (estados.isEmpty() ? QStringLiteral("STATUS = 'NADA'") : estados.join(QStringLiteral(" OR "))) + QStringLiteral(") ");
        s += f.porVencimento ? QStringLiteral("AND ((DTCOMPENSACAO2 BETWEEN ? AND ?) ") : QStringLiteral("AND ((DTMOVIMENTO BETWEEN ? AND ?) ");
        v << f.inicio << f.fim;
        // Pending and rejected rows join as alternatives to the period, inside its brackets, so
        // any date will do. The account, direction and state conditions stay outside and still
        // apply. The bracket opened with the period is closed where the text is handed to linhas.
        if (f.pendente) s += QStringLiteral(" OR (STATUS = 'PENDENTE')");
        if (f.rejeitado) s += QStringLiteral(" OR (STATUS = 'REJEITADO')");
        if (f.abertosAnteriores) {
            s += QStringLiteral(" OR (STATUS = 'NAO COMPENSADO' AND DTSALDO <= ?)");
            v << f.inicio;
        }
        return linhas(s + QLatin1Char(')'), v);
    };
    struct Caso {
        const char* nome;
        std::function<void(FiltroLivro&)> ajusta;
    };
    // By due date in A, from 3 days ago to 31 ahead, the cheque due in 60 days is out although it
    // moved today. The one due yesterday is in although it moved 50 days ago. The third,
    // compensated 2 days ago, is in despite its due date.
    const Caso casos[] = {
        {"conta A, hoje", [&](FiltroLivro& f) { f.codCaixa = l.a; }},
        {"conta A, três dias, estornos e os abertos de antes",
         [&](FiltroLivro& f) {
             f.codCaixa = l.a;
             f.inicio = l.hoje.addDays(-3);
             f.estorno = f.abertosAnteriores = true;
         }},
        {"conta A, só entradas compensadas e transferidas",
         [&](FiltroLivro& f) {
             f.codCaixa = l.a;
             f.inicio = l.hoje.addDays(-3);
             f.saida = f.naoCompensado = f.pendente = f.rejeitado = false;
         }},
        {"conta A, nenhum estado", [&](FiltroLivro& f) {
             f.codCaixa = l.a;
             f.compensado = f.naoCompensado = f.transferido = f.pendente = f.rejeitado = false;
         }},
        {"conta B por vencimento, com os abertos de antes",
         [&](FiltroLivro& f) {
             f.codCaixa = l.b;
             f.porVencimento = f.abertosAnteriores = true;
             f.inicio = l.hoje.addDays(-12);
             f.fim = l.hoje.addDays(40);
         }},
        {"conta A por vencimento", [&](FiltroLivro& f) {
             f.codCaixa = l.a;
             f.porVencimento = true;
             f.inicio = l.hoje.addDays(-3);
             f.fim = l.hoje.addDays(31);
         }},
        {"todas as contas, dois dias", [&](FiltroLivro& f) { f.inicio = l.hoje.addDays(-2); }},
        {"todas as contas por vencimento, estornos", [&](FiltroLivro& f) {
             f.porVencimento = f.estorno = f.abertosAnteriores = true;
             f.inicio = l.hoje.addDays(-5);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        FiltroLivro f;
        f.inicio = f.fim = l.hoje;
        c.ajusta(f);
        const ComandoLivro cmd = MontaFiltroLivro(f);
        const std::string nossas = linhas(cmd.de(), cmd.valores);
        EXPECT_EQ(nossas, daVisao(f));
        // Two empty results would be equal and prove nothing, so every case must list something
        // except the one with no state chosen. It is recognised by its text, so renaming that case
        // means changing this line too.
        EXPECT_FALSE(nossas.empty() && std::string(c.nome) != "conta A, nenhum estado");
    }
}

TEST(LivroCaixa, AlteracaoDoParPelaOrigemEChequeQueSai)
{
    Livro l;
    // A transfer A→B changed: value and history on both rows, still linked.
    const LancamentoGravado g = GravaLancamento(l.transferencia(l.a, l.b, QStringLiteral("40.00")));
    LancamentoManual m = l.transferencia(l.a, l.b, QStringLiteral("45.50"));
    // A filled idMovimento makes GravaLancamento change the existing pair instead of writing a new
    // one. Hence the same two keys come back and the table still has two rows.
    m.idMovimento = g.id;
    m.idParceiro = g.parceiro;
    m.historico = QStringLiteral("troco do dia");
    const LancamentoGravado h = GravaLancamento(m);
    EXPECT_EQ(h.id, g.id);
    EXPECT_EQ(h.parceiro, g.parceiro);
    EXPECT_EQ(l.coluna(g.parceiro, QStringLiteral("VALOR || HISTORICO || ID_MOVIMENTOORIGEMDESTINO")),
              QStringLiteral("45.50TROCO DO DIA") + QString::number(g.id));
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")).toInt(), 2);

    // An exit paid by our cheque, changed to money: the cheque is deleted; a split of two rows
    // follows the new value.
    LancamentoManual s = l.transferencia(l.b, 0, QStringLiteral("100.00"));
    s.tipo = TipoLancamento::Saida;
    s.codFormaPagamento = 2;
    s.numeroCheque = QStringLiteral("000777");
    s.codCaixaLivro = l.b;
    // Lets the exit be written without a plan account, which is refused otherwise. The split is
    // then inserted by hand as 25 and 75 percent of 100.00.
    s.semPlano = true;
    const LancamentoGravado c = GravaLancamento(s);
    ASSERT_GT(c.idCheque, 0);
    l.executa(QStringLiteral("INSERT INTO CXA_CAIXAPCCC (ID_CAIXAMOVIMENTO, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 20, 10, 25, 25)"),
              {c.id});
    l.executa(QStringLiteral("INSERT INTO CXA_CAIXAPCCC (ID_CAIXAMOVIMENTO, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 20, 11, 75, 75)"),
              {c.id});
    s.idMovimento = c.id;
    // Names the cheque the movement had before the change. Since the form is now money, that
    // cheque has to be marked E, while the movement stays and only changes its form to 1.
    s.idChequeAnterior = c.idCheque;
    s.codFormaPagamento = 1;
    s.valor = Currency(200);
    GravaLancamento(s);
    EXPECT_EQ(l.texto(QStringLiteral("SELECT STATUS FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"), {c.idCheque}), QStringLiteral("E"));
    // The percentages are kept and the values worked out again from the new total: 25 percent of
    // 200 is 50.00 and 75 percent is 150.00. The inner query sorts them so that the joined text
    // has a known order.
    EXPECT_EQ(l.texto(QStringLiteral("SELECT LIST(VALOR, '/') FROM (SELECT VALOR FROM CXA_CAIXAPCCC WHERE ID_CAIXAMOVIMENTO = ? ORDER BY VALOR)"),
                      {c.id}),
              QStringLiteral("50.00/150.00"));
    EXPECT_EQ(l.coluna(c.id, QStringLiteral("STATUS || CODFORMAPAGAMENTO")), QStringLiteral("C1"));
}

// Received cheques moved between accounts: the move is recorded under the account left, which
// shows the cheque as transferred with no amount; sent back on the day, the cheque is rejected.
TEST(LivroCaixa, TransferenciaDeChequesEntreContas)
{
    Livro l;
    const int c = l.caixa(QStringLiteral("CAIXA C"));
    const int ch1 = l.chequeRecebido(l.a, QStringLiteral("120.00"), QStringLiteral("000011"));
    const int ch2 = l.chequeRecebido(l.a, QStringLiteral("80.00"), QStringLiteral("000012"));
    auto transf = [&](int id, const QString& c) {
        // After a second move a cheque can have two records, one per account left. Sorting
        // LANCAMENTO_ORIGINAL downwards puts the S before the N, so the first row read is the
        // original move.
        return l.texto(QStringLiteral("SELECT ID_CAIXAORIGEM || '>' || ID_CAIXADESTINO || ' ' || DATA || ' ' || LANCAMENTO_ORIGINAL "
                                      "FROM CXA_CAIXACHEQUETRANSF WHERE ID_CAIXAMOVIMENTO = ? ORDER BY LANCAMENTO_ORIGINAL DESC, ID_CAIXAORIGEM"),
                       {id}) + c;
    };
    auto seq = [&](int de, int para) { return QString::number(de) + QLatin1Char('>') + QString::number(para); };

    EXPECT_EQ(recusa([&] { TransfereLancamentos({ch1}, l.a, 0, l.hoje); }), QStringLiteral("Informe o Caixa Destino!"));
    EXPECT_EQ(recusa([&] { TransfereLancamentos({ch1}, l.a, l.a, l.hoje); }), QStringLiteral("Caixa Destino é o mesmo da Origem!"));

    // A to B, dated yesterday: not compensated in B, A kept as the previous account.
    const QDate ontem = l.hoje.addDays(-1);
    TransfereLancamentos({ch1, ch2}, l.a, l.b, ontem);
    for (int id : {ch1, ch2}) {
        // Current account, previous account, status and date. The movement itself goes to B and
        // takes the date of the move; no second movement is created.
        EXPECT_EQ(l.coluna(id, QStringLiteral("CODCAIXA || ' ' || CODCAIXAANTERIOR || ' ' || STATUS || ' ' || DTMOVIMENTO")),
                  QStringLiteral("%1 %2 N %3").arg(l.b).arg(l.a).arg(ontem.toString(Qt::ISODate)));
        EXPECT_EQ(transf(id, QString()), seq(l.a, l.b) + QLatin1Char(' ') + ontem.toString(Qt::ISODate) + QStringLiteral(" S"));
    }
    // A's book shows them as transferred to B, without amounts; B's balance has them.
    const LinhaLivro emA = LeLinhaLivro(ch1, l.a), emB = LeLinhaLivro(ch1);
    // The same key is read twice: with account A it gives the transferred row, letter F, and
    // without an account the row where the cheque is now.
    EXPECT_EQ(emA.status + emA.letra + QString::number(emA.codCaixa), QStringLiteral("TRANSFERIDOF%1").arg(l.a));
    EXPECT_EQ(emB.status + QString::number(emB.codCaixa), QStringLiteral("NAO COMPENSADO%1").arg(l.b));
    EXPECT_EQ(l.texto(QStringLiteral("SELECT OBSTRANSF FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CAIXAMOVIMENTO = ? AND CODCAIXA = ?"), {ch1, l.a}),
              QStringLiteral("TRANSFERIDO P/BANCO B"));
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM VW_CAIXAMOVIMENTO WHERE CODCAIXA = ? AND LETRASTATUS = 'F' "
                                     "AND VALORCOMPENSADO IS NULL AND VALORNAOCOMPENSADO IS NULL"),
                      {l.a})
                  .toInt(),
              2);
    // 120 + 80 = 200, waiting in B. In A the two rows have null amounts, so the cheques are not
    // counted in both accounts.
    EXPECT_EQ(l.texto(QStringLiteral("SELECT '' || SUM(VALORNAOCOMPENSADO) FROM VW_CAIXAMOVIMENTO WHERE CODCAIXA = ?"), {l.b}),
              QStringLiteral("200.00"));
    EXPECT_EQ(ValidaOperacao(QStringLiteral("TRANSFERIR"), &emA, 1), QStringLiteral("Este lançamento foi TRANSFERIDO para outro caixa!"));
    EXPECT_EQ(ValidaOperacao(QStringLiteral("TRANSFERIR"), &emB, 1), QString());

    // B back to A on a later day than it arrived: an ordinary move, pending with CX_PENDENTE.
    l.parametro(QStringLiteral("CX_PENDENTE"), QStringLiteral("SIM"));
    TransfereLancamentos({ch1}, l.b, l.a, l.hoje);
    // The cheque arrived in B yesterday and leaves today, so this is not treated as a return on
    // the day. A's first record stays as it was and B gets one of its own, marked N.
    EXPECT_EQ(l.coluna(ch1, QStringLiteral("CODCAIXA || STATUS")), QString::number(l.a) + QStringLiteral("P"));
    EXPECT_EQ(transf(ch1, QString()), seq(l.a, l.b) + QLatin1Char(' ') + ontem.toString(Qt::ISODate) + QStringLiteral(" S"));
    EXPECT_EQ(l.texto(QStringLiteral("SELECT LANCAMENTO_ORIGINAL FROM CXA_CAIXACHEQUETRANSF WHERE ID_CAIXAMOVIMENTO = ? AND ID_CAIXAORIGEM = ?"),
                      {ch1, l.b}),
              QStringLiteral("N"));
    // Leaving A again moves A's record on to the new destination.
    TransfereLancamentos({ch1}, l.a, c, l.hoje);
    EXPECT_EQ(l.texto(QStringLiteral("SELECT ID_CAIXADESTINO || LANCAMENTO_ORIGINAL FROM CXA_CAIXACHEQUETRANSF WHERE ID_CAIXAMOVIMENTO = ? "
                                     "AND ID_CAIXAORIGEM = ?"),
                      {ch1, l.a}),
              QString::number(c) + QStringLiteral("S"));

    // Sent back to the account it came from on the day it arrived: rejected there, A's record of
    // the move to C removed.
    TransfereLancamentos({ch1}, c, l.a, l.hoje);
    // The move to C and the way back have the same date, which is what turns this one into a
    // rejection with status R.
    EXPECT_EQ(l.coluna(ch1, QStringLiteral("CODCAIXA || STATUS")), QString::number(l.a) + QStringLiteral("R"));
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXACHEQUETRANSF WHERE ID_CAIXAMOVIMENTO = ? AND ID_CAIXAORIGEM = ?"), {ch1, l.a})
                  .toInt(),
              0);

    // A cheque another workstation changed meanwhile refuses the whole move.
    l.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_DEPOSITO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {ch1, ch2});
    // Kept for comparison: one cheque already tied to a deposit refuses the call, and the first
    // cheque in the list must not have changed account or status.
    const QString antes = l.coluna(ch1, QStringLiteral("CODCAIXA || STATUS"));
    EXPECT_FALSE(recusa([&] { TransfereLancamentos({ch1, ch2}, l.b, c, l.hoje); }).isEmpty());
    EXPECT_EQ(l.coluna(ch1, QStringLiteral("CODCAIXA || STATUS")), antes);
}

// The interest of a simulated cheque discount: days to the due date with the weekend or holiday
// it falls on, the rate of the bank's band (none for an account that is not a bank, the typed
// rate without an account), rounded to the cent; nothing is written.
TEST(LivroCaixa, SimulacaoDoDescontoDeCheques)
{
    Livro l;
    // A discount date whose tenth day after is a Saturday.
    QDate d = l.hoje;
    while (d.addDays(10).dayOfWeek() != Qt::Saturday) d = d.addDays(1);
    // The tenth day is a Saturday, so the twentieth is a Tuesday and becomes the holiday. The loop
    // keeps the date off a weekend if the offset above is ever changed.
    QDate feriado = d.addDays(20);
    while (feriado.dayOfWeek() >= Qt::Saturday) feriado = feriado.addDays(1);
    // Holidays are stored as day and month, without the year. MATCHING replaces a holiday already
    // recorded on that date instead of adding a second one.
    l.executa(QStringLiteral("UPDATE OR INSERT INTO GER_FERIADO (CODFERIADO, FERIADO, NOME) VALUES (9001, ?, 'FERIADO') MATCHING (FERIADO)"), {feriado.toString(QStringLiteral("ddMM"))});
    const int sabado = l.chequeRecebido(l.a, QStringLiteral("1000.00"), QStringLiteral("000021"));
    const int noFeriado = l.chequeRecebido(l.a, QStringLiteral("333.33"), QStringLiteral("000022"));
    l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = ? WHERE NUMERO = '000021'"), {d.addDays(10)});
    l.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = ? WHERE NUMERO = '000022'"), {feriado});
    // Bank 7's bands (B's bank): up to 15 days 2 %, 16 to 60 days 3 %; another bank's band ignored.
    l.executa(QStringLiteral("INSERT INTO CXA_JUROSDESCONTO (CODJUROSDESCONTO, DIASINICIAL, DIASFINAL, JUROS, CODBANCO) VALUES (1, 0, 15, 2, 7)"));
    // The Saturday cheque counts 12 days, 10 plus the weekend, and falls into the 2 percent band.
    // The one on the holiday counts 21, 20 plus one, and falls into this 3 percent band. The last
    // band covers both but belongs to bank 8, so a 9 percent rate would show that the bank was not
    // looked at.
    l.executa(QStringLiteral("INSERT INTO CXA_JUROSDESCONTO (CODJUROSDESCONTO, DIASINICIAL, DIASFINAL, JUROS, CODBANCO) VALUES (2, 16, 60, 3, 7)"));
    l.executa(QStringLiteral("INSERT INTO CXA_JUROSDESCONTO (CODJUROSDESCONTO, DIASINICIAL, DIASFINAL, JUROS, CODBANCO) VALUES (3, 0, 60, 9, 8)"));
    const int diasFeriado = int(d.daysTo(feriado)) + 1;

    struct Caso {
        const char* nome;
        int conta;
        const char* taxaDigitada;
        QStringList esperado;   // per cheque: days, rate, interest, net
    };
    // Works in whole numbers to avoid binary fractions: cents times hundredths of a percent times
    // days, divided by 300000, which is 30 x 100 x 100. Adding half the divisor first rounds to
    // the cent. For 1000.00 at 2 for 12 days this is 240000000 / 300000 = 800 cents.
    auto juros = [](const QString& valor, const QString& taxa, int dias) {
        // value x rate / 30 x days / 100 in cents, half away from zero
        const qint64 num = qint64(qRound64(valor.toDouble() * 100)) * qint64(qRound64(taxa.toDouble() * 100)) * dias;
        return Currency::deCentavos((num + 150000) / 300000);
    };
    // The typed rate of 5,00 must have no effect in the first two cases: a bank uses its bands and
    // an account that is not a bank gets zero. Only without an account does the typed rate count,
    // so 1.5 on 1000.00 for 12 days gives 6,00.
    const Caso casos[] = {
        {"banco", l.b, "5,00",
         {QStringLiteral("12 2,00 %1").arg(juros("1000.00", "2", 12).formatado(2, false)),
          QStringLiteral("%1 3,00 %2").arg(diasFeriado).arg(juros("333.33", "3", diasFeriado).formatado(2, false))}},
        {"conta que não é banco", l.a, "5,00", {QStringLiteral("12 0,00 0,00"), QStringLiteral("%1 0,00 0,00").arg(diasFeriado)}},
        {"sem conta", 0, "1,50",
         {QStringLiteral("12 1,50 %1").arg(juros("1000.00", "1.5", 12).formatado(2, false)),
          QStringLiteral("%1 1,50 %2").arg(diasFeriado).arg(juros("333.33", "1.5", diasFeriado).formatado(2, false))}},
    };
    for (const Caso& c : casos) {
        // The results are compared by position, so they must come in the order the cheques were
        // passed.
        const QList<ChequeDescontoSimulado> r = SimulaDesconto({sabado, noFeriado}, d, c.conta, Currency::deTextoOuZero(QString::fromLatin1(c.taxaDigitada)));
        ASSERT_EQ(r.size(), 2) << c.nome;
        QStringList obtido;
        for (const ChequeDescontoSimulado& s : r) {
            obtido << QStringLiteral("%1 %2 %3").arg(s.dias).arg(s.taxa.formatado(2, false), s.juros.formatado(2, false));
            EXPECT_EQ(s.liquido, s.valor - s.juros) << c.nome;
        }
        EXPECT_EQ(obtido, c.esperado) << c.nome;
    }
    // 1.000,00 at 2 % a month for 12 days: 8,00 exactly.
    EXPECT_EQ(SimulaDesconto({sabado}, d, l.b, Currency())[0].juros, Currency(8));
    // Status N and no deposit, shown as 0: after all the simulations the cheque is as it was
    // received.
    EXPECT_EQ(l.coluna(sabado, QStringLiteral("STATUS || COALESCE(ID_DEPOSITO, 0)")), QStringLiteral("N0"));
}
