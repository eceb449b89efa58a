/*
 * Drives the cash book's windows, printouts and stored SQL statements against a prepared database.
 * A fixture sets up one user, two accounts and the session; a second, derived from it, adds a
 * company heading and a printer port redirected to a file. A typical test inserts its movements,
 * queues the password, the answers and a script per expected window, then triggers the main menu;
 * the scripts run inside that call and the assertions on messages, windows, previews and rows
 * follow it. Whatever answers a window must be queued before the click that opens it. Amounts go
 * into the database with a decimal point and are read from the windows in Brazilian format,
 * 1250.40 as 1.250,40 or 1250,40.
 */
#include "finance/LivroCaixa.h"
#include "finance/RelatorioLivroCaixa.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "platform/devices/Portas.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/Pintura.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "tests/support/Tela.h"
#include "framework/formPrincipal.h"

#include <QDateEdit>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTableView>
#include <gtest/gtest.h>

// The cash book as the cashier meets it: opened from the main menu with her password, on the
// accounts released to her.

namespace {

// The environment `a` is declared first because the constructor creates the accounts, the profile
// and the user through it. It is also destroyed last, after the destructor body has put the
// session back.
struct Operadora {
    AmbienteFinanceiro a;
    int caixaA = 0, bancoB = 0, lucia = 0, cli = 0;
    QDate hoje;
    // With `pedeSenha` false the password right on the "Movimento de Caixa" menu is not defined,
    // and that menu then answers with a message instead of opening the book. The rest of the setup
    // is the same in both cases.
    explicit Operadora(bool pedeSenha = true)
    {
        // The same server date goes into the inserted rows and into the expected texts, so the two
        // agree even when the local clock shows another day.
        hoje = DataServidor();
        cli = a.cliente(QStringLiteral("ANA"));
        caixaA = a.caixa(QStringLiteral("CAIXA A"));
        bancoB = a.caixa(QStringLiteral("BANCO B"), 2);
        a.criaPerfil(1, QStringLiteral("CAIXA"));
        lucia = a.criaUsuario(QStringLiteral("LUCIA"), QStringLiteral("4321"), 1);
        // The session is global state: the profile and the user set here are what the windows
        // opened later find as the current ones.
        sessao().CodPerfil = 1;
        sessao().IdUsuario = lucia;
        if (pedeSenha) a.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa"), 2);
        // The account list of the book comes from these release rows. An account that a test
        // creates for itself needs its own row here before it can be chosen.
        for (int c : {caixaA, bancoB}) a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {c, lucia});
        // These two parameters tie the payment forms to the codes used in the inserts: 2 for
        // movements with a cheque, 1 for money. The form texts expected in the tests depend on
        // that pairing.
        a.parametro(QStringLiteral("CX_FORMA_CHEQUE"), QStringLiteral("2"));
        a.parametro(QStringLiteral("VE_FORMA_DINHEIRO"), QStringLiteral("1"));
    }
    // Without this the next test in the same process would start with this user still in the
    // session.
    ~Operadora() { sessao() = Sessao(); }
    // Creates the cheque first because the movement refers to it by ID_CHEQUE. The return value is
    // the movement's id, not the cheque's; a test that needs the cheque has to read ID_CHEQUE from
    // the row. The movement enters CAIXA A today as 'E' with status 'N', which the grid shows as
    // NAO COMPENSADO.
    int chequeRecebido(const QString& valorTexto, const QString& numero)
    {
        const int ch = a.cheque(cli, numero, valorTexto);
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, "
                                 "STATUS, VALOR, HISTORICO, TIPOOPERACAO) VALUES (?, ?, ?, 2, ?, 'E', 'N', ?, 'RECEBIMENTO COM CHEQUE', 0)"),
                  {id, caixaA, ch, hoje, valorTexto});
        return id;
    }
    // Opens the book from the menu, the password typed, and runs `passos` in it.
    void livro(std::function<void(Tela&)> passos)
    {
        PrincipalTeste p(a);
        // The password and the script are queued before the menu is triggered because both are
        // consumed while that call runs. When it returns the script has finished, so locals
        // captured by reference hold their results.
        a.dialogos.digita(QStringLiteral("4321"));
        a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
        p.menu({QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa")});
    }
};

// Selects rows of the book by clicking them (a click toggles a row).
void seleciona(Tela& t, const QList<int>& linhas)
{
    // Indexes count from 0 in the grid as it stands at that moment. Because a click toggles, an
    // index listed twice, or a row that was already selected, ends up unselected.
    for (int l : linhas) t.clicaCelula(QStringLiteral("dbgMovimento"), l, QStringLiteral("Descrição do Lançamento"));
}

} // namespace

TEST(JanelaLivroCaixa, MenuSemContaLiberadaOuSemSenha)
{
    Operadora o;
    // The user and her password stay valid; what is missing is a released account. The refusal
    // therefore comes after the password has been accepted.
    o.a.executa(QStringLiteral("DELETE FROM CXA_CAIXA_FUNC"));
    {
        // The block destroys the main window before the recorded messages are examined.
        PrincipalTeste p(o.a);
        o.a.dialogos.digita(QStringLiteral("4321"));
        p.menu({QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa")});
    }
    EXPECT_EQ(o.a.dialogos.textos().last(), QStringLiteral("Não há nenhuma Conta/Caixa liberada para esta Senha de Usuário!"));
    // An empty window list shows that the book was not opened and closed again behind the message.
    EXPECT_TRUE(o.a.dialogos.janelas().isEmpty());
}

TEST(JanelaLivroCaixa, MenuSemPedirSenha)
{
    // A menu that asks no password cannot tell whose accounts to show.
    Operadora o(false);
    {
        PrincipalTeste p(o.a);
        p.menu({QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa")});
    }
    // Comparing the whole list, not just looking for the text, also shows that nothing else was
    // said. No password is queued here, since the menu does not ask for one.
    EXPECT_EQ(o.a.dialogos.textos(),
              (QStringList{QStringLiteral("O menu \"Movimento de Caixa\" tem que estar configurado\npara \"Pedir Senha\", para que as contas/caixas "
                                          "sejam filtradas\nde acordo com o funcionário!\n\nPara configurar: abra Usuários › Cadastro do Perfil e "
                                          "marque \"Pedir Senha\" no menu.")}));
    EXPECT_TRUE(o.a.dialogos.janelas().isEmpty());
}

TEST(JanelaLivroCaixa, TransferenciaDepositoCompensacaoParcialEExclusao)
{
    Operadora o;
    // The three values are chosen so that sums are recognisable: 600,00 together, and 100,00 +
    // 200,00 equal to the third cheque alone.
    o.chequeRecebido(QStringLiteral("100.00"), QStringLiteral("000001"));
    o.chequeRecebido(QStringLiteral("200.00"), QStringLiteral("000002"));
    o.chequeRecebido(QStringLiteral("300.00"), QStringLiteral("000003"));
    o.livro([&](Tela& t) {
        // The list is in order of name: BANCO B comes first although CAIXA A was created before
        // it.
        EXPECT_EQ(t.itens(QStringLiteral("dblkcbCaixa")), (QStringList{QStringLiteral("BANCO B"), QStringLiteral("CAIXA A")}));
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Valor")), (QStringList{"100,00", "200,00", "300,00"}));
        // For a cheque the payment form column shows "CH: " and the cheque's number in place of
        // the form's name.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Forma Pagto")), (QStringList{"CH: 000001", "CH: 000002", "CH: 000003"}));

        // A transfer typed in A: the sequential document is drawn, B receives it.
        o.a.dialogos.responde(Dialogos::Resposta::Sim);
        // Queued now, but run inside the click on btnNovo further down, when the entry window
        // opens over the book.
        o.a.dialogos.naJanela(Tela::roteiro([](Tela& l) {
            // Lets the events left over from the opening run before the document number and the
            // origin account are read.
            Tela::processa();
            EXPECT_TRUE(l.texto(QStringLiteral("eDocumento")).endsWith(QStringLiteral("-CX")));
            EXPECT_EQ(l.texto(QStringLiteral("cbOrigem")), QStringLiteral("CAIXA A"));
            l.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Transferência"));
            // A transfer moves money between the house's own accounts, so the plan account is
            // locked. The form list shrinks to a blank entry and DINHEIRO as well; cheques change
            // account through the book's own transfer panel.
            EXPECT_FALSE(l.habilitado(QStringLiteral("cbPlanoConta")));
            EXPECT_EQ(l.itens(QStringLiteral("cbForma")), (QStringList{QString(), QStringLiteral("DINHEIRO")}));
            l.escolhe(QStringLiteral("cbForma"), QStringLiteral("DINHEIRO"));
            l.digita(QStringLiteral("eHistorico"), QStringLiteral("sangria"));
            l.digita(QStringLiteral("eValor"), QStringLiteral("1250,40"));
            // Without a destination nothing is written.
            l.clica(QStringLiteral("Salvar"));
            // The refused save leaves the window open with what was typed, so choosing the
            // destination is enough for the second click to succeed. The message of the first one
            // is checked at the end of the test.
            l.escolhe(QStringLiteral("cbDestino"), QStringLiteral("BANCO B"));
            l.clica(QStringLiteral("Salvar"));
        }));
        t.clica(QStringLiteral("btnNovo"));
        // The exit joins the list as a fourth row with its sign: 1250,40 typed as a positive value
        // is shown as -1250,40.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Valor")), (QStringList{"100,00", "200,00", "300,00", "-1250,40"}));
        // The history was typed as "sangria" and is stored in capitals.
        EXPECT_EQ(t.celula(QStringLiteral("dbgMovimento"), 3, QStringLiteral("Descrição do Lançamento")), QStringLiteral("SANGRIA"));
        // Exits are written in red, entries in black.
        const QAbstractItemModel* grade = t.widget<QTableView>(QStringLiteral("dbgMovimento"))->model();
        EXPECT_EQ(grade->index(3, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(grade->index(0, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));

        // Three cheques selected: the total shows; deposited into B in two bands.
        seleciona(t, {0, 1, 2});
        // Only the cheque rows are selected, 100,00 + 200,00 + 300,00 = 600,00; the transfer in
        // row 3 stays out of the sum and of the count.
        EXPECT_EQ(t.texto(QStringLiteral("eTotalSelecionado")), QStringLiteral("R$ 600,00"));
        EXPECT_EQ(t.texto(QStringLiteral("eQtdeSelecionado")), QStringLiteral("3"));
        t.clica(QStringLiteral("btnDepositar"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnDeposito")));
        // The grid is locked while the deposit panel is open, so the selection cannot change
        // between the total shown and the confirmation.
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbgMovimento")));
        t.clica(QStringLiteral("btnConfirmarDeposito"));   // no account yet
        t.escolhe(QStringLiteral("cbCaixaDeposito"), QStringLiteral("BANCO B"));
        t.clica(QStringLiteral("btnConfirmarDeposito"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnDeposito")));
        // Deposited cheques leave the list of A; the transfer is the one row left.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Valor")), QStringList{"-1250,40"});

        // In B: the transfer's entry and the deposit of 600,00.
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("BANCO B"));
        // The deposit is a single row with the sum of its cheques, not three rows. The transfer
        // shows here with a positive sign because B is the receiving side.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Valor")), (QStringList{"1250,40", "600,00"}));
        EXPECT_EQ(t.celula(QStringLiteral("dbgMovimento"), 1, QStringLiteral("Status")), QStringLiteral("NAO COMPENSADO"));

        // The deposit's cheques: the 300,00 compensated alone moves to a new group.
        t.clicaCelula(QStringLiteral("dbgMovimento"), 1, QStringLiteral("Descrição do Lançamento"));
        // The script is queued before btnHistorico is clicked. For a deposit that button opens the
        // window of linked cheques; for the settlement of an account it opens the instalments, as
        // another test here shows.
        o.a.dialogos.naJanela(Tela::roteiro([](Tela& v) {
            EXPECT_EQ(v.coluna(QStringLiteral("dbgVinculados"), QStringLiteral("Valor")), (QStringList{"100,00", "200,00", "300,00"}));
            v.clicaCelula(QStringLiteral("dbgVinculados"), 2, QStringLiteral("Valor"));
            // The click on row 2 sets the 300,00 cheque apart from the other two, and its value
            // appears in this total.
            EXPECT_EQ(v.texto(QStringLiteral("eValorNaoSelecionados")), QStringLiteral("300,00"));
            // Compensation takes two steps: the first button starts it and the second carries it
            // out.
            v.clica(QStringLiteral("btnCompensar"));
            v.clica(QStringLiteral("btnConfirmar"));
        }));
        t.clica(QStringLiteral("btnHistorico"));
        // The deposit of 600,00 is now two groups of the same value, 100,00 + 200,00 and the
        // single 300,00. The values cannot tell them apart, so the status column is compared too:
        // row 1 is still open and row 2 is compensated.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Valor")), (QStringList{"1250,40", "300,00", "300,00"}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Status")),
                  (QStringList{"COMPENSADO", "NAO COMPENSADO", "COMPENSADO"}));

        // Deleting the open deposit releases its two cheques back into A.
        t.clicaCelula(QStringLiteral("dbgMovimento"), 1, QStringLiteral("Descrição do Lançamento"));
        // Answers the question that the deletion asks before it goes ahead.
        o.a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnExcluir"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Valor")), (QStringList{"1250,40", "300,00"}));
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        // The cheques that return are 100,00 and 200,00, which confirms that the open group was
        // the pair and that the compensated 300,00 stayed in B.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Valor")), (QStringList{"100,00", "200,00", "-1250,40"}));

        // The balances of A from the book: money and cheques apart.
        o.a.dialogos.naJanela(Tela::roteiro([](Tela& s) {
            EXPECT_EQ(s.coluna(QStringLiteral("dbgSaldo"), QStringLiteral("Forma de Pagamento")), (QStringList{"CHEQUE", "DINHEIRO"}));
            // The two cheques back in A are not compensated: 100,00 + 200,00 = 300,00. The balance
            // of the account takes them in with the money: 300,00 - 1250,40 = -950,40.
            EXPECT_EQ(s.texto(QStringLiteral("eNaoCompensadoCaixa")), QStringLiteral("R$ 300,00"));
            EXPECT_EQ(s.texto(QStringLiteral("eSaldoCaixa")), QStringLiteral("R$ -950,40"));
            // Opened from the book, the balance window covers one account, so its panel for the
            // general total stays hidden.
            EXPECT_FALSE(s.visivel(QStringLiteral("pnTotalGeral")));
            s.clica(QStringLiteral("btnFechar"));
        }));
        t.clica(QStringLiteral("btnSaldo"));
        t.clica(QStringLiteral("btnFechar"));
    });
    // These two texts prove that the save without a destination and the deposit without an account
    // were really refused; the windows alone would not show it.
    EXPECT_TRUE(o.a.dialogos.textos().contains(QStringLiteral("Todos os campos desta janela são obrigatórios!")));
    EXPECT_TRUE(o.a.dialogos.textos().contains(QStringLiteral("Informe a Conta/Caixa para Depósito!")));
    // The list is in order of opening. The deposit is absent from it because it is a panel inside
    // the book, not a window.
    EXPECT_EQ(o.a.dialogos.janelas(),
              (QStringList{"formCaixaMovimento", "formCaixaLancamento", "formChequeVinculado", "formCaixaSaldo"}));
}

// A long book shows its first page at once and the rest joins it packet by packet: every row
// once, in the book's order; "Atualizar" returns to a row far past the first page.
TEST(JanelaLivroCaixa, LivroLongoLidoEmPacotes)
{
    Operadora o;
    // A single statement inserts the 1450 rows. The document is 2000 - I, so row 1 gets 001999 and
    // row 1450 gets 000550: ordering by document reverses the order of insertion, and a list in
    // plain id order would be noticed.
    o.a.executa(QStringLiteral("EXECUTE BLOCK (C INTEGER = ?, D DATE = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1450) DO BEGIN "
                               "INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, VALOR, "
                               "HISTORICO, DOCUMENTO) VALUES (:I, :C, 1, :D, 'E', 'C', 1, 'LINHA ' || :I, LPAD(2000 - :I, 6, '0')); I = I + 1; END END"),
                {o.caixaA, o.hoje});
    o.livro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        t.clica(QStringLiteral("btnFiltrar"));
        // Runs the pending events before the column is read, since the rows beyond the first page
        // arrive after the filter has returned.
        Tela::processa();
        const QStringList ids = t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("ID"));
        // Fatal on purpose: first() and last() below need a list that is not empty.
        ASSERT_EQ(ids.size(), 1450);
        // Ordered by document: the last inserted first.
        EXPECT_EQ(ids.first(), QStringLiteral("1450"));
        EXPECT_EQ(ids.last(), QStringLiteral("0001"));
        // A set drops repeated values, so equal sizes mean that no row came in twice at the seam
        // between two packets. Together with the count of 1450 this also rules out a missing row.
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 1450);
        t.clicaCelula(QStringLiteral("dbgMovimento"), 1200, QStringLiteral("Descrição do Lançamento"));
        // Each row is worth 1,00, so this total shows that one row was selected at that depth.
        EXPECT_EQ(t.texto(QStringLiteral("eTotalSelecionado")), QStringLiteral("R$ 1,00"));
        t.clica(QStringLiteral("btnAtualizar"));
        // The refresh reads the book again, and the current row has to be found again among rows
        // that come after the first page.
        EXPECT_EQ(t.linhaAtual(QStringLiteral("dbgMovimento")), 1200);
        t.clica(QStringLiteral("btnFechar"));
    });
}

TEST(JanelaLivroCaixa, HistoricoRateioEConferencia)
{
    Operadora o;
    // The account receivable that the first movement settles. The ID_CONTA link is what makes the
    // book treat that movement as a settlement.
    const int conta = o.a.conta(o.cli, QStringLiteral("R"), QStringLiteral("80.10"), o.hoje, o.hoje);
    o.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (10, 'DESPESAS', 'D', 'A')"));
    o.a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, NIVEL) VALUES (20, 'LOJA', 'A')"));
    const int quitacao = o.a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
    o.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CONTA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, "
                               "VALOR, HISTORICO) VALUES (?, ?, ?, 1, ?, 'E', 'C', 80.10, 'RECEBIMENTO DE CONTA')"),
                {quitacao, o.caixaA, conta, o.hoje});
    // A typed exit with no link to an account. Its document 'Z1' also fixes the order: the
    // settlement, which has none, is row 0 and this exit is row 1.
    const int saida = o.a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
    o.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, VALOR, "
                               "HISTORICO, TIPOOPERACAO, DOCUMENTO) VALUES (?, ?, 1, ?, 'S', 'C', 30, 'LIMPEZA', 1, 'Z1')"),
                {saida, o.caixaA, o.hoje});
    // The split of the exit puts the full 30,00, 100 per cent, on centre 20 and plan account 10.
    // The window must show their names instead of these codes.
    o.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAPCCC (ID_CAIXAMOVIMENTO, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) "
                               "VALUES (?, 20, 10, 100, 30)"),
                {saida});
    o.livro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        // A settlement's movement: its instalment in the history; deletion refused.
        t.clicaCelula(QStringLiteral("dbgMovimento"), 0, QStringLiteral("Descrição do Lançamento"));
        o.a.dialogos.naJanela(Tela::roteiro([&](Tela& h) {
            // The number shown is the account's id followed by "-01".
            EXPECT_EQ(h.coluna(QStringLiteral("dbgHistorico"), QStringLiteral("Nº Conta")), QStringList{QString::number(conta) + QStringLiteral("-01")});
            h.clica(QStringLiteral("btnFechar"));
        }));
        t.clica(QStringLiteral("btnHistorico"));
        // No answer is queued because the deletion is refused with a message before anything is
        // asked. The row is read again from the database at the end.
        t.clica(QStringLiteral("btnExcluir"));
        // Grouping needs a bank and more than one row.
        o.a.dialogos.escolhe(1);
        // CAIXA A is not a bank, so the choice queued for this button ends in the message about
        // banks and nothing is grouped.
        t.clica(QStringLiteral("btnAgrupar"));
        // Row 0 is still selected from the start of the script, so this second click deselects it.
        // After the next click row 1 is the only one selected.
        t.clicaCelula(QStringLiteral("dbgMovimento"), 0, QStringLiteral("Descrição do Lançamento"));

        // The exit's split, its centre and plan by name.
        t.clicaCelula(QStringLiteral("dbgMovimento"), 1, QStringLiteral("Descrição do Lançamento"));
        o.a.dialogos.naJanela(Tela::roteiro([](Tela& r) {
            EXPECT_EQ(r.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Centro de Custo")), QStringList{QStringLiteral("LOJA")});
            EXPECT_EQ(r.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Plano de Contas")), QStringList{QStringLiteral("DESPESAS")});
            r.tecla(Qt::Key_Escape);
        }));
        t.clica(QStringLiteral("btnCCusto"));
        // The conference mark with "*".
        t.foca(QStringLiteral("dbgMovimento"));
        // The key acts on the current row of the focused grid, row 1 after the last click, and the
        // mark appears there as "S".
        t.tecla(Qt::Key_Asterisk);
        EXPECT_EQ(t.celula(QStringLiteral("dbgMovimento"), 1, QStringLiteral("Conf.")), QStringLiteral("S"));
        t.clica(QStringLiteral("btnFechar"));
    });
    const QStringList textos = o.a.dialogos.textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Este lançamento está vinculado à uma conta!\n\nPara efetuar alterações ou exclusões é necessário\n"
                                               "cancelar a baixa desta conta!")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Esta funçao agrupa crédito de cobrança!\n\nÉ preciso que a Conta/Caixa seja um Banco!")));
    EXPECT_EQ(o.a.dialogos.janelas().count(QStringLiteral("formCadGrid")), 1);
    // The settlement is still in the table with its status 'C', so neither the deletion nor the
    // grouping touched it.
    EXPECT_EQ(o.a.texto(QStringLiteral("SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {quitacao}), QStringLiteral("C"));
}

TEST(JanelaLivroCaixa, LocalizarComAspasEFaixaDeValor)
{
    Operadora o;
    o.chequeRecebido(QStringLiteral("1750.00"), QStringLiteral("000001"));
    const int alvo = o.a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
    // In SQL the quote inside the text is written twice; the stored history has one quote and one
    // percent sign. The date is three days back, so it falls outside a search that starts today.
    o.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, VALOR, "
                               "HISTORICO, TIPOOPERACAO) VALUES (?, ?, 1, ?, 'S', 'C', 1500, 'PAGTO JOANA D''ARC 50%', 1)"),
                {alvo, o.caixaA, o.hoje.addDays(-3)});
    o.livro([&](Tela& t) {
        o.a.dialogos.naJanela(Tela::roteiro([&](Tela& b) {
            // Ten days back takes in the target's date, three days ago, as well as the cheque
            // received today.
            b.widget<QDateEdit>(QStringLiteral("eDtIni"))->setDate(o.hoje.addDays(-10));
            // A quote and a percent sign are searched as typed.
            b.digita(QStringLiteral("eLocalizar"), QStringLiteral("D'ARC 50%"));
            b.clica(QStringLiteral("btnFiltrar"));
            EXPECT_EQ(b.coluna(QStringLiteral("dbgLocalizar"), QStringLiteral("ID")), QStringList{QString::number(alvo)});
            // In a LIKE pattern "_" stands for one character, so passed on as it is it would match
            // both rows. Taken as typed it occurs in neither history, and the result is empty.
            b.digita(QStringLiteral("eLocalizar"), QStringLiteral("_"));
            b.clica(QStringLiteral("btnFiltrar"));
            EXPECT_EQ(b.linhas(QStringLiteral("dbgLocalizar")), 0);
            // 1.500,00 to 2.000,00 finds entries and exits alike.
            b.digita(QStringLiteral("eLocalizar"), QString());
            // The Delete key empties the field. With "_" still in it the search by value would
            // find nothing.
            b.tecla(Qt::Key_Delete);
            b.digita(QStringLiteral("eValor1"), QStringLiteral("1.500,00"));
            b.digita(QStringLiteral("eValor2"), QStringLiteral("2.000,00"));
            b.clica(QStringLiteral("btnFiltrar"));
            // The limits are compared with the value without its sign: the exit of 1500,00 is
            // found although it is shown as -1500,00. It also sits exactly on the lower limit, so
            // the limit itself is included. The older movement comes first.
            EXPECT_EQ(b.coluna(QStringLiteral("dbgLocalizar"), QStringLiteral("Valor")), (QStringList{"-1500,00", "1750,00"}));
            // The last argument makes it a double click, which closes the search and takes the
            // book to the movement in that row.
            b.clicaCelula(QStringLiteral("dbgLocalizar"), 0, QStringLiteral("Histórico"), 2);
        }));
        t.clica(QStringLiteral("btnLocalizar"));
        // The book had no account chosen in this test; the account of the found movement was
        // selected by the search.
        EXPECT_EQ(t.texto(QStringLiteral("dblkcbCaixa")), QStringLiteral("CAIXA A"));
        // The book pads the id to four digits, an id of 2 showing as 0002, while the search window
        // shows it unpadded.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("ID")), QStringList{QStringLiteral("%1").arg(alvo, 4, 10, QLatin1Char('0'))});
        t.clica(QStringLiteral("btnFechar"));
    });
    // Still the two rows inserted above, so searching neither adds nor removes movements.
    EXPECT_EQ(o.a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")).toInt(), 2);
}

// Cheques passed from A to B through "Trans&ferir": A keeps a transferred row, B receives them.
TEST(JanelaLivroCaixa, TransferenciaDeChequesParaOutraConta)
{
    Operadora o;
    o.chequeRecebido(QStringLiteral("100.00"), QStringLiteral("000001"));
    o.chequeRecebido(QStringLiteral("200.00"), QStringLiteral("000002"));
    o.livro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        seleciona(t, {0, 1});
        o.a.dialogos.escolhe(1);   // "Cheque"
        t.clica(QStringLiteral("btnTransferir"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnTransferencia")));
        t.clica(QStringLiteral("btnConfirmarTransferencia"));   // no destination yet
        // The origin itself is offered as a destination and refused at confirmation. Both refusals
        // leave the panel open, so the third choice continues from the same selection.
        t.escolhe(QStringLiteral("cbCaixaDestino"), QStringLiteral("CAIXA A"));
        t.clica(QStringLiteral("btnConfirmarTransferencia"));
        t.escolhe(QStringLiteral("cbCaixaDestino"), QStringLiteral("BANCO B"));
        t.clica(QStringLiteral("btnConfirmarTransferencia"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnTransferencia")));
        // Unlike a deposit, which takes its cheques out of the list, a transfer leaves the rows in
        // A with a new status and the destination in the details column.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Status")), (QStringList{"TRANSFERIDO", "TRANSFERIDO"}));
        EXPECT_EQ(t.celula(QStringLiteral("dbgMovimento"), 0, QStringLiteral("Detalhes da Transferência")), QStringLiteral("TRANSFERIDO P/BANCO B"));

        // A transferred row cannot be moved again from A.
        seleciona(t, {0});
        o.a.dialogos.escolhe(1);
        t.clica(QStringLiteral("btnTransferir"));
        // The status is checked before the panel opens: TRANSFERIDO is not an uncompensated
        // cheque, so the click ends in the message compared at the end.
        EXPECT_FALSE(t.visivel(QStringLiteral("pnTransferencia")));

        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("BANCO B"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Valor")), (QStringList{"100,00", "200,00"}));
        // In B the cheques begin as uncompensated, so there they can be deposited or transferred
        // again.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Status")), (QStringList{"NAO COMPENSADO", "NAO COMPENSADO"}));
        // F9: the calculator.
        o.a.dialogos.naJanela(Tela::roteiro([](Tela& c) { c.tecla(Qt::Key_Escape); }));
        t.tecla(Qt::Key_F9);
        t.clica(QStringLiteral("btnFechar"));
    });
    // The transfer adds no window of its own: besides the book there is only the calculator opened
    // by F9.
    EXPECT_EQ(o.a.dialogos.janelas(), (QStringList{"formCaixaMovimento", "formCalculadora"}));
    EXPECT_TRUE(o.a.dialogos.textos().contains(QStringLiteral("Informe o Caixa Destino!")));
    EXPECT_TRUE(o.a.dialogos.textos().contains(QStringLiteral("Caixa Destino é o mesmo da Origem!")));
    EXPECT_TRUE(o.a.dialogos.textos().contains(QStringLiteral("Válido somente para Cheques Não Compensados!")));
}

// "&Simular" in the cheque discount panel previews the list of cheques with the typed rate and
// writes nothing; the discount itself still carries the cheques' full value.
TEST(JanelaLivroCaixa, SimulacaoDoDescontoDeCheques)
{
    Operadora o;
    // Despite its name, `ch` holds the id of the cash movement, and the query at the end uses it
    // as such.
    const int ch = o.chequeRecebido(QStringLiteral("1000.00"), QStringLiteral("000031"));
    // The helper gives no due date, and the discount depends on the days until it falls due. The
    // cheque is found by its number, which is unique in this test.
    o.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = ? WHERE NUMERO = '000031'"), {o.hoje.addDays(30)});
    // The days charged are 30 plus what VerificaFeriado returns for the due date; if that were 2,
    // the count would be 32. Computing it here keeps the test valid whatever day it runs on.
    const int dias = int(o.hoje.daysTo(o.hoje.addDays(30))) + VerificaFeriado(o.hoje.addDays(30));
    // Created before the book opens, since it has to be in place to collect the preview that the
    // simulation produces.
    SaidaGravada saida;
    o.livro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        seleciona(t, {0});
        o.a.dialogos.escolhe(1);   // "CHEQUES"
        t.clica(QStringLiteral("btnDescontar"));
        // A failed ASSERT returns from this script alone; the test function itself goes on after
        // livro().
        ASSERT_TRUE(t.visivel(QStringLiteral("pnDesconto")));
        t.digita(QStringLiteral("eJurosDesconto"), QStringLiteral("3,00"));
        t.clica(QStringLiteral("btnSimularDesconto"));
        // A simulation leaves the panel open for another rate or for the real discount, so it has
        // to be cancelled before the book is closed.
        EXPECT_TRUE(t.visivel(QStringLiteral("pnDesconto")));
        t.clica(QStringLiteral("btnCancelarDesconto"));
        t.clica(QStringLiteral("btnFechar"));
    });
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    // 1.000,00 at 3 % a month: 1,00 a day.
    const QString juros = Currency(dias).formatado(2, false);
    // At 1,00 a day the interest has the same figure as the days: for 30 days it is 30,00, leaving
    // R$ 970,00. Searching a string list compares whole entries, so each expected text must be
    // exactly one drawn piece, including the trailing " - " of the title.
    for (const QString& esperado : {QStringLiteral("Desconto de Cheques - Dt.Desconto: ") + o.hoje.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" - "),
                                    QStringLiteral("000031"), QString::number(dias), juros, QStringLiteral("3,00%"), QStringLiteral("R$ 1.000,00"),
                                    QStringLiteral("R$ ") + (Currency(1000) - Currency(dias)).formatado(2, true), QStringLiteral("Quant. Cheques")})
        EXPECT_TRUE(textos.contains(esperado)) << esperado.toStdString() << " em " << textos.join(QLatin1Char('|')).toStdString();
    // Joins the status to the deposit's id, with 0 where there is none. "N0" means still
    // uncompensated and in no deposit, so the simulation wrote nothing to the movement.
    EXPECT_EQ(o.a.texto(QStringLiteral("SELECT STATUS || COALESCE(ID_DEPOSITO, 0) FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {ch}),
              QStringLiteral("N0"));
}

// "Saldo Caixa" from the main menu prints what it shows: per account its payment-form groups with
// their totals, the account's balance and the general balance; "Atualizar" reads again.
TEST(JanelaLivroCaixa, SaldosImpressosEAtualizados)
{
    Operadora o(false);
    // Takes the amount as text, so the database receives the exact decimal and no binary fraction
    // is involved. It captures by reference and is called again from the window's script below.
    auto movimento = [&](int conta, int forma, const char* tipo, const char* status, const char* valor) {
        const int id = o.a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        o.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, "
                                   "VALOR, HISTORICO, TIPOOPERACAO) VALUES (?, ?, ?, ?, ?, ?, ?, 'MOVIMENTO', 0)"),
                    {id, conta, forma, o.hoje, QString::fromLatin1(tipo), QString::fromLatin1(status), QString::fromLatin1(valor)});
    };
    // A ends with 100,00 - 30,00 = 70,00 in money plus a cheque of 50,00 still uncompensated, and
    // B with 1.200,00.
    movimento(o.caixaA, 1, "E", "C", "100.00");
    movimento(o.caixaA, 1, "S", "C", "30.00");
    o.chequeRecebido(QStringLiteral("50.00"), QStringLiteral("000041"));
    movimento(o.bancoB, 1, "E", "C", "1200.00");
    SaidaGravada saida;
    PrincipalTeste p(o.a);
    // The window is opened straight from the main menu, without the book and without a password,
    // so the script is queued directly instead of through livro().
    o.a.dialogos.naJanela(Tela::roteiro([&](Tela& s) {
        // There is one row per account and payment form: A appears twice, for its cheque and for
        // its money.
        EXPECT_EQ(s.coluna(QStringLiteral("dbgSaldo"), QStringLiteral("Conta/Caixa")), (QStringList{"BANCO B", "CAIXA A", "CAIXA A"}));
        // 1.200,00 + 70,00 + 50,00: the general balance includes what is not compensated yet.
        EXPECT_EQ(s.texto(QStringLiteral("eSaldoGeral")), QStringLiteral("R$ 1.320,00"));
        s.clica(QStringLiteral("btnImprimir"));
        // Inserted after printing and before the refresh. The preview must keep 1.320,00 while the
        // window drops by one cent to 1.319,99, which proves that the refresh goes back to the
        // database.
        movimento(o.bancoB, 1, "S", "C", "0.01");
        s.clica(QStringLiteral("btnAtualizar"));
        EXPECT_EQ(s.texto(QStringLiteral("eSaldoGeral")), QStringLiteral("R$ 1.319,99"));
        s.clica(QStringLiteral("btnFechar"));
    }));
    p.menu({QStringLiteral("Caixa"), QStringLiteral("Saldo Caixa")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    // The account's and the general balance agree with the window: A 70,00 in money and 50,00 in cheques.
    const QStringList esperados{"Resumo dos Caixas", "Espécie", "Saldo Compensado", "Saldo Não Compensado", "Saldo Total", "BANCO B",
                                "1.200,00", "CAIXA A", "CHEQUE", "50,00", "DINHEIRO", "70,00", "Saldo Caixa:", "120,00", "Saldo Geral:",
                                "1.320,00"};
    // `de` is where the next search starts. Looking for each text after the previous hit checks
    // the order as well as the presence, which matters because a value may occur in more than one
    // place. A text that is missing is reported without moving `de`, so those after it are still
    // checked.
    int de = 0;
    for (const QString& e : esperados) {
        const int i = int(textos.indexOf(e, de));
        EXPECT_GE(i, 0) << e.toStdString() << " em " << textos.join(QLatin1Char('|')).toStdString();
        if (i >= 0) de = i + 1;
    }
}

// The payment panel lists analytic expense accounts; "Visualizar todas as Contas" lists every
// active account of the plan by its plan code.
TEST(JanelaLivroCaixa, PagamentoListaTodasAsContasDoPlano)
{
    Operadora o(false);
    o.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO, NIVEL) VALUES (10, 'ALUGUEL', '2.1.01', 'D', 'A')"));
    o.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO, NIVEL) VALUES (11, 'DESPESAS', '2.1', 'D', 'S')"));
    o.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO, NIVEL, ATIVO) VALUES (12, 'VELHA', '2.9', 'D', 'A', 'N')"));
    o.chequeRecebido(QStringLiteral("50.00"), QStringLiteral("000051"));
    o.livro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        seleciona(t, {0});
        t.clica(QStringLiteral("btnPagar"));
        ASSERT_TRUE(t.visivel(QStringLiteral("pnPagamento")));
        EXPECT_TRUE(t.itens(QStringLiteral("cbPlanoConta")).contains(QStringLiteral("ALUGUEL")));
        EXPECT_FALSE(t.itens(QStringLiteral("cbPlanoConta")).contains(QStringLiteral("DESPESAS")));
        t.escolhe(QStringLiteral("cbPlanoConta"), QStringLiteral("ALUGUEL"));
        t.clica(QStringLiteral("btnTodasContas"));
        const QStringList itens = t.itens(QStringLiteral("cbPlanoConta"));
        EXPECT_TRUE(itens.contains(QStringLiteral("2.1")) && itens.contains(QStringLiteral("2.1.01")));
        EXPECT_FALSE(itens.contains(QStringLiteral("2.9")));
        EXPECT_EQ(t.texto(QStringLiteral("cbPlanoConta")), QStringLiteral("2.1.01"));
        t.clica(QStringLiteral("btnCancelarPagamento"));
        t.clica(QStringLiteral("btnFechar"));
    });
}

// --- printouts -----------------------------------------------------------------------------------

namespace {

// Adds what the printouts need. The company callbacks and the port destination live outside the
// object, so its destructor has to undo them; its body runs before the temporary folder is removed
// and before the base class resets the session.
struct Impressao : Operadora {
    QTemporaryDir pasta;
    Impressao()
    {
        TformgeImpressao::NomeEmpresa = [] { return QStringLiteral("LOJA MODELO LTDA"); };
        TformgeImpressao::EnderecoEmpresa = [] { return QStringLiteral("RUA DIREITA, 100"); };
        TformgeImpressao::CidadeEmpresa = [] { return QStringLiteral("ITAJUBA - MG"); };
        TformgeImpressao::TelefoneEmpresa = [] { return QStringLiteral("3622-0000"); };
        // What is sent to COM2 ends up in a file in the temporary folder, and the parameter below
        // makes the receipt printer use that port. Both must name the same port, or porta() would
        // read nothing.
        Portas::defineDestino(QStringLiteral("COM2"), pasta.filePath(QStringLiteral("com2.prn")));
        a.parametro(QStringLiteral("VE_PORTA_CUPOM"), QStringLiteral("COM2"));
    }
    ~Impressao()
    {
        TformgeImpressao::NomeEmpresa = TformgeImpressao::EnderecoEmpresa = TformgeImpressao::CidadeEmpresa = TformgeImpressao::TelefoneEmpresa = nullptr;
        Portas::defineDestino(QStringLiteral("COM2"), QString());
    }
    // Inserts a money movement, payment form 1, on a chosen date and returns its id. An empty
    // `documento` is stored as NULL through a typed null value, not as an empty text.
    int movimento(int caixa, const char* tipo, const char* status, const char* valor, const QDate& data, int operacao, const char* historico,
                  const QString& documento = QString())
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, VALOR, "
                                 "HISTORICO, TIPOOPERACAO, DOCUMENTO) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                  {id, caixa, data, QString::fromLatin1(tipo), QString::fromLatin1(status), QString::fromLatin1(valor), QString::fromLatin1(historico),
                   operacao, documento.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(documento)});
        return id;
    }
    // The roll is read as Latin-1 and cut at the line breaks of the printer. If nothing was
    // printed the file cannot be opened and the list is empty, which the size check of the caller
    // reports.
    QStringList porta()
    {
        QFile f(pasta.filePath(QStringLiteral("com2.prn")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")) : QStringList();
    }
};

} // namespace

TEST(ImpressaoLivroCaixa, BobinaPorVencimentoComSaldoCorrenteTransferenciasEAssinaturas)
{
    Impressao o;
    SaidaGravada saida;
    PreviaGravada previa;
    // Yesterday's movement is before the printed period, so it appears as the previous balance of
    // 200,00 and not as a row.
    o.movimento(o.caixaA, "E", "C", "200.00", o.hoje.addDays(-1), 0, "SALDO INICIAL");
    o.movimento(o.caixaA, "E", "C", "100.00", o.hoje, 0, "VENDA", QStringLiteral("NV 15"));
    o.movimento(o.caixaA, "S", "C", "30.00", o.hoje, 1, "PAGTO");
    o.movimento(o.caixaA, "S", "C", "20.00", o.hoje, 2, "TRANSF.P/ BANCO B");
    o.livro([](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnImprimir")));
        // These are the panel's defaults. The test then changes the first field to the due date,
        // the mode in which a running balance is printed for each row.
        EXPECT_EQ(t.texto(QStringLiteral("cbCampo1")), QStringLiteral("Dt.Movto"));
        EXPECT_EQ(t.texto(QStringLiteral("cbCampo2")), QStringLiteral("Histórico"));
        t.escolhe(QStringLiteral("cbCampo1"), QStringLiteral("Dt.Vencto"));
        t.marca(QStringLiteral("chkBobina"), true);
        t.marca(QStringLiteral("chkAssinatura"), true);
        t.clica(QStringLiteral("btnImprimirPainel"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnImprimir")));
        t.tecla(Qt::Key_Escape);
    });
    // The roll goes straight to the port, so no preview may have been opened.
    EXPECT_TRUE(saida.previas.empty());
    const QStringList l = o.porta();
    ASSERT_GT(l.size(), 25);
    const QString dia = o.hoje.toString(QStringLiteral("dd/MM/yy"));
    // Builds a row at the fixed widths of the roll: 8 + 15 + 11 + 9 + 9 + 1 characters and five
    // spaces between them make 58, the same as the dashed and dotted rules.
    auto linha = [&dia](const char* doc, const char* v1, const char* v2, const char* letra) {
        return dia + u' ' + QString::fromLatin1(doc).leftJustified(15) + u' ' + QStringLiteral("DINHEIRO").leftJustified(11) + u' ' +
               QString::fromLatin1(v1).rightJustified(9) + u' ' + QString::fromLatin1(v2).rightJustified(9) + u' ' + QString::fromLatin1(letra);
    };
    EXPECT_EQ(l[0], QStringLiteral("\x12") + QString(11, u' ') + QStringLiteral("LOJA MODELO LTDA"));
    // The address is centred on the 58 columns of the narrow print: it has 16 characters, and (58
    // - 16) / 2 = 21 spaces. The control characters take no column.
    EXPECT_EQ(l[1], QStringLiteral("\x0f") + QString(21, u' ') + QStringLiteral("RUA DIREITA, 100\x12"));
    EXPECT_EQ(l[4], QStringLiteral("\x1b\x0f") + QString(58, u'-'));
    EXPECT_EQ(l[5], QStringLiteral("Data     Conta           Especie         Valor     Saldo"));
    EXPECT_EQ(l[7], QStringLiteral("                            Saldo Anterior:       200,00"));
    // By status letter and due date, then history: the running balance row by row.
    EXPECT_EQ(l[8], linha("", "-30,00", "170,00", "C"));
    EXPECT_EQ(l[9], QStringLiteral("PAGTO ").leftJustified(58));
    EXPECT_EQ(l[10], QString(58, u'.'));
    // The balance follows the printed order PAGTO, TRANSF., VENDA, not the order of insertion:
    // 200,00 - 30,00 = 170,00, then 150,00, then 250,00.
    EXPECT_EQ(l[11], linha("", "-20,00", "150,00", "C"));
    EXPECT_EQ(l[14], linha("NV 15", "100,00", "250,00", "C"));
    EXPECT_EQ(l[17], QString(58, u'-') + QStringLiteral("\x1b\x12"));
    EXPECT_EQ(l[18], QStringLiteral("Sl.Anterior   Entrada       Saída         Saldo Atual"));
    // The exits are added up with their sign, 30,00 + 20,00 shown as -50,00, and 200,00 + 100,00 -
    // 50,00 gives the 250,00 of the last row.
    EXPECT_EQ(l[19], QStringLiteral("       200,00        100,00        -50,00        250,00"));
    EXPECT_EQ(l[21], QStringLiteral("Transferências no período            Valor"));
    // Of the two exits only the one inserted with operation 2 counts as a transfer, so the summary
    // has 20,00 and leaves the payment of 30,00 out.
    EXPECT_EQ(l[22], QStringLiteral("DINHEIRO").leftJustified(30) + QStringLiteral("       20,00"));
    EXPECT_EQ(l[23], QStringLiteral("Total transferências.........:       20,00"));
    EXPECT_EQ(l[25], QStringLiteral("___________________________  ____________________________"));
    EXPECT_EQ(l[26], QStringLiteral("        Ass.Caixa                    Ass.Gerente"));
    EXPECT_EQ(l[28], QStringLiteral("Detalhamento      Compensado   N\xe3o Comp.       Total"));
    // Taking value(0) of the filtered list gives an empty text when no line matches, so the check
    // fails instead of reading past the end.
    EXPECT_TRUE(l.filter(QStringLiteral("SALDO FINAL")).value(0).startsWith(QStringLiteral("SALDO FINAL           250,00")));
}

TEST(ImpressaoLivroCaixa, RelatorioEmPaginaComReferenciasDoCheque)
{
    Impressao o;
    SaidaGravada saida;
    PreviaGravada previa;
    o.movimento(o.caixaA, "E", "C", "200.00", o.hoje.addDays(-1), 0, "SALDO INICIAL");
    const int mov = o.chequeRecebido(QStringLiteral("300.00"), QStringLiteral("000888"));
    // The helper returned the movement's id, while the links to the accounts need the cheque's.
    const int ch = o.a.valor(QStringLiteral("SELECT ID_CHEQUE FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {mov}).toInt();
    // Three accounts paid with the same cheque: the report must gather their numbers and values
    // into one reference line under the single movement.
    for (const char* dup : {"000050-01", "000050-02", "000050-03"}) {
        const int c = o.a.conta(o.cli, QStringLiteral("R"), QStringLiteral("100.00"), o.hoje, o.hoje);
        o.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = ? WHERE ID_CONTA = ?"), {QString::fromLatin1(dup), c});
        o.a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"), {c, ch});
    }
    o.movimento(o.caixaA, "S", "C", "30.00", o.hoje, 1, "PAGTO");
    o.livro([](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        t.clica(QStringLiteral("btnImprimir"));
        t.marca(QStringLiteral("chkTotalizador"), true);
        t.clica(QStringLiteral("btnImprimirPainel"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnTotalizador")));
        // The money counted by hand: the book has 200,00 - 30,00 = 170,00 in money, so 165,00
        // leaves the difference of 5,00 expected below. The cheque of 300,00 takes no part in it.
        t.digita(QStringLiteral("eContado0"), QStringLiteral("165,00"));
        t.clica(QStringLiteral("btnImprimirTotalizador"));
        t.tecla(Qt::Key_Escape);
    });
    ASSERT_EQ(saida.previas.size(), 1u);
    // The preview opened as soon as its first page was laid out.
    ASSERT_EQ(previa.paginasNaAbertura.size(), 1u);
    // Only one page was ready when the preview opened, so it does not wait for the whole report.
    EXPECT_EQ(previa.paginasNaAbertura[0], 1);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("caixa.pdf"));
    gravaPdf(saida.previas[0], pdf);
    QProcess p;
    // The external program pdftotext has to be installed where the tests run. The "-" sends the
    // text to standard output, and if the program cannot start, the wait returns false and the
    // test stops here.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Runs of spaces and line breaks are reduced to one space here and in the expected texts, so
    // the comparison does not depend on how the columns were spaced.
    const QString texto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    const QString dia = o.hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // A single arg() fills both places marked %1, since the period begins and ends on the same
    // day.
    for (const QString& t : {QStringLiteral("Relatório do Caixa: CAIXA A - Período: %1 à %1").arg(dia), QStringLiteral("Entrada"), QStringLiteral("Saída"),
                             QStringLiteral("REF: 000050-01 R$100,00 - 000050-02 R$100,00 - 000050-03 R$100,00 -"), QStringLiteral("RECEBIMENTO COM CHEQUE"),
                             QStringLiteral("R$ 300,00"), QStringLiteral("R$ -30,00"), QStringLiteral("R$ 200,00"), QStringLiteral("R$ 170,00"),
                             QStringLiteral("Dinheiro....: 165,00"), QStringLiteral("DIFERENÇA...: 5,00"), QStringLiteral("Página - 1")})
        EXPECT_TRUE(texto.contains(t.simplified())) << t.toStdString() << "\n" << texto.toStdString();
}

// The page report read in packets as it is laid out has page one ready before the period is read
// whole, and prints what the report read whole prints, page by page, in both modes: the running balance carried across packets and onto the next page, the
// entries and exits summed from every row, the transfers (an exit by transfer and a cheque moved
// away) in the summary.
TEST(ImpressaoLivroCaixa, RelatorioLidoEmPacotesIgualAoLidoInteiro)
{
    Impressao o;
    o.movimento(o.caixaA, "E", "C", "1000.00", o.hoje.addDays(-1), 0, "SALDO INICIAL");
    // 260 rows of 10,00 each (more than a packet, five pages), by history in that order.
    o.a.executa(QStringLiteral("EXECUTE BLOCK (C INTEGER = ?, D DATE = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 260) DO BEGIN "
                               "INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, VALOR, "
                               "HISTORICO, TIPOOPERACAO) VALUES (:I + 100000, :C, 1, :D, 'E', 'C', 10, 'MOV ' || LPAD(:I, 3, '0'), 0); "
                               "I = I + 1; END END"),
                {o.caixaA, o.hoje});
    // The leading Z puts this row and the cheque below after the MOV rows in order of history, so
    // both fall at the end of the report.
    o.movimento(o.caixaA, "S", "C", "20.00", o.hoje, 2, "ZTRANSF.P/ BANCO B");
    // The cheque already belongs to B; what connects it to A is the transfer record inserted next.
    // The report of A must find it through that record, because the movement's own account is no
    // longer A.
    const int cheque = o.movimento(o.bancoB, "E", "C", "50.00", o.hoje, 0, "ZCHEQUE REPASSADO");
    o.a.executa(QStringLiteral("INSERT INTO CXA_CAIXACHEQUETRANSF (ID_CAIXAMOVIMENTO, ID_CAIXAORIGEM, ID_CAIXADESTINO, DATA) VALUES (?, ?, ?, ?)"),
                {cheque, o.caixaA, o.bancoB, o.hoje});
    const RelatorioLivroCaixa::Empresa empresa{QStringLiteral("LOJA MODELO LTDA"), {}, {}, {}, QStringLiteral("RODAPE")};
    // A fixed time of printing, shared by both layouts; with the real clock the pages could differ
    // for that reason alone.
    const QDateTime impresso(o.hoje, QTime(10, 0));
    for (const char* campo1 : {"Dt.Vencto", "Dt.Movto"}) {
        SCOPED_TRACE(campo1);
        RelatorioLivroCaixa::Opcoes op;
        op.filtro.codCaixa = o.caixaA;
        op.nomeCaixa = QStringLiteral("CAIXA A");
        op.inicio = op.fim = o.hoje;
        op.campo1 = QString::fromLatin1(campo1);
        // The reference: the period is read completely first and laid out afterwards. The
        // progressive report below must match it page by page.
        const Relatorio::Documento inteiro = RelatorioLivroCaixa::Pagina(RelatorioLivroCaixa::Prepara(op), empresa, impresso);
        // Page one is ready before the period is read whole.
        Relatorio::Definicao definicao = RelatorioLivroCaixa::DefinicaoPagina(op, empresa, impresso);
        // The data source is kept before the definition is moved into the layout, so the number of
        // rows read so far can be followed from outside.
        const std::shared_ptr<const Relatorio::FonteDados> fonte = definicao.dados;
        Relatorio::DiagramacaoProgressiva dg(std::move(definicao));
        dg.preparaAte(1);
        // 262 is the 260 MOV rows plus the transfer and the moved cheque. Fewer than that after
        // page one shows that the layout did not wait for the whole period.
        EXPECT_LT(fonte->linhas(), 262);
        const Relatorio::Documento pacotes = dg.termina();
        EXPECT_EQ(fonte->linhas(), 262);
        // Fatal, because the loop below uses the same index in both documents.
        ASSERT_EQ(pacotes.quantidade(), inteiro.quantidade());
        ASSERT_GE(pacotes.quantidade(), 5);
        for (int i = 0; i < pacotes.quantidade(); ++i) EXPECT_EQ(pacotes[i].textos(), inteiro[i].textos()) << "página " << i + 1;
        // The totals are on the last page, after the last packet. The transfers add up the exit
        // and the moved cheque: 20,00 + 50,00 = 70,00.
        const QStringList ultima = pacotes[pacotes.quantidade() - 1].textos();
        // 2.600,00 in, the moved cheque's 50,00 counted where it left, 20,00 out.
        for (const char* t : {"R$ 2.650,00", "R$ -20,00", "Transferências no período            Valor", "Total transferências.........:       70,00"})
            EXPECT_TRUE(ultima.contains(QString::fromUtf8(t))) << t << " em " << ultima.join(u'|').toStdString();
        if (op.campo1 == QLatin1String("Dt.Vencto")) {
            // The first row of page two carries the balance of page one's last row plus its own 10,00.
            const QStringList um = pacotes[0].textos(), dois = pacotes[1].textos();
            // Counting the MOV texts on page one gives the number of the last one there, without
            // fixing how many rows fit. With 50 on the page the next would be MOV 051, with a
            // balance of 1000 + 10 x 51 = 1.510,00.
            const int naPrimeira = int(um.filter(QRegularExpression(QStringLiteral("^MOV \\d{3}$"))).size());
            ASSERT_GT(naPrimeira, 10);
            const QString primeira = QStringLiteral("MOV %1").arg(naPrimeira + 1, 3, 10, QLatin1Char('0'));
            ASSERT_TRUE(dois.contains(primeira)) << dois.join(u'|').toStdString();
            EXPECT_TRUE(dois.contains(Currency(1000 + 10 * (naPrimeira + 1)).formatado(2, true))) << dois.join(u'|').toStdString();
        }
    }
}

TEST(ImpressaoLivroCaixa, ComprovanteDeTransferenciaEReciboDeAdiantamento)
{
    Impressao o;
    // A third account, in the name of an employee, for the advance receipt. The fixture released
    // only A and B, so it needs its own release row.
    const int func = o.a.caixa(QStringLiteral("JOAO DA SILVA"), 5);
    o.a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {func, o.lucia});
    const int saida = o.movimento(o.caixaA, "S", "C", "80.00", o.hoje, 2, "TRANSF.P/ BANCO B");
    const int par = o.movimento(o.bancoB, "E", "C", "80.00", o.hoje, 2, "TRANSF.DE CAIXA A");
    // Links the exit to its entry in the other account; this pair is what connects the movement in
    // A with BANCO B, the destination printed on the receipt.
    o.a.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_MOVIMENTOORIGEMDESTINO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {par, saida});
    o.movimento(func, "S", "C", "150.00", o.hoje, 1, "VALE");
    QStringList comprovante, recibo;
    QString modoRecibo;
    PrincipalTeste p(o.a);
    // livro() is not used because the two preview windows must be queued after the book's script
    // and before the menu is triggered.
    o.a.dialogos.digita(QStringLiteral("4321"));
    o.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The actions are found by name and triggered directly, without opening the popup menu.
        // Their existence is asserted before the first use.
        auto* menu = t.janela()->findChild<QMenu*>(QStringLiteral("pmImprimir"));
        auto acao = [menu](const char* nome) { return menu->findChild<QAction*>(QString::fromLatin1(nome)); };
        ASSERT_TRUE(acao("ImprimirComprovante") && acao("ImprimirAdiantamento"));
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        t.clicaCelula(QStringLiteral("dbgMovimento"), 0, QStringLiteral("Descrição do Lançamento"));
        acao("ImprimirComprovante")->trigger();
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("BANCO B"));
        t.clicaCelula(QStringLiteral("dbgMovimento"), 0, QStringLiteral("Descrição do Lançamento"));
        acao("ImprimirComprovante")->trigger();   // an entry: not a transfer receipt
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("JOAO DA SILVA"));
        t.clicaCelula(QStringLiteral("dbgMovimento"), 0, QStringLiteral("Descrição do Lançamento"));
        acao("ImprimirAdiantamento")->trigger();
        t.tecla(Qt::Key_Escape);
    }));
    // The first preview is the transfer receipt and the second the advance receipt. The attempt in
    // B between them ends in a message and opens no window, so it takes nothing from the queue.
    // Casting to a reference throws if some other window turns up.
    o.a.dialogos.naJanela([&](QDialog& j) {
        comprovante = dynamic_cast<TformRelVideo&>(j).Linhas;
        return 0;
    });
    o.a.dialogos.naJanela([&](QDialog& j) {
        recibo = dynamic_cast<TformRelVideo&>(j).Linhas;
        modoRecibo = dynamic_cast<TformRelVideo&>(j).Modo;
        return 0;
    });
    p.menu({QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa")});
    ASSERT_EQ(comprovante.size(), 17);
    // The receipt is printed twice side by side, each copy 46 columns wide. The checks that follow
    // cut the left copy out with left(46).
    EXPECT_EQ(comprovante[0], QStringLiteral("EXTRATO DE CAIXA").leftJustified(46) + QStringLiteral("EXTRATO DE CAIXA").leftJustified(46));
    EXPECT_EQ(comprovante[3].left(46).trimmed(), QStringLiteral("Caixa de Origem.: CAIXA A"));
    EXPECT_EQ(comprovante[5].left(46).trimmed(), QStringLiteral("Para o Caixa....: BANCO B"));
    // The value keeps the sign of the exit it came from.
    EXPECT_EQ(comprovante[7].left(46).trimmed(), QStringLiteral("Valor do Extrato: -80,00"));
    EXPECT_EQ(comprovante[14], QStringLiteral("Ass:_________________________________").leftJustified(46) + QStringLiteral("Ass:_______________________________________"));
    EXPECT_TRUE(comprovante[16].startsWith(QStringLiteral("Emitido em ") + o.hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" às ")));
    EXPECT_TRUE(o.a.dialogos.textos().contains(QStringLiteral("Comprovante válido para \"saída por Transferência\" em dinheiro!")));
    EXPECT_EQ(modoRecibo, QStringLiteral("I80+"));
    ASSERT_EQ(recibo.size(), 15);
    EXPECT_EQ(recibo[6], QStringLiteral("NOME DO FUNCIONARIO: JOAO DA SILVA"));
    EXPECT_EQ(recibo[10], QStringLiteral("VALOR ADIANTAMENTO.: R$ 150,00"));
}

// In the typed movement each list opens its register (F10 in the list, or the button beside it):
// a row picked there comes into the list; a row added there is offered afterwards. "Visualizar
// todas as Contas" widens the plan list from the exit's expense accounts to every active analytic one.
TEST(JanelaLivroCaixa, ListasDoLancamentoAbremSeusCadastros)
{
    Operadora o;
    o.a.parametro(QStringLiteral("CX_CAIXA_COM_FC"), QStringLiteral("SIM"));
    // The four plan accounts differ in what the lists filter by: ALUGUEL is an active analytic
    // expense, VENDAS an active analytic revenue, RECEITAS has level 'S' and FRETES is inactive.
    // The wide list must hold the first two and leave out the others.
    o.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO, NIVEL) VALUES (10, 'ALUGUEL', '2.1.01', 'D', 'A')"));
    o.a.executa(QStringLiteral("INSERT INTO CNT_TIPOFLUXOCAIXA (CODFLUXOCAIXA, NOME) VALUES (5, 'OPERACIONAL')"));
    o.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO, NIVEL) VALUES (11, 'VENDAS', '1.1.01', 'R', 'A')"));
    o.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO, NIVEL) VALUES (12, 'RECEITAS', '1.1', 'R', 'S')"));
    o.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO, NIVEL, ATIVO) VALUES (13, 'FRETES', '1.1.02', 'R', 'A', 'N')"));
    // Double-clicks the register's row that shows `nome` in some column.
    const auto escolheNoCadastro = [&](const QString& nome) {
        // Only queues the script, so it has to be called before the key or button that opens the
        // register. The capture is by copy because the script runs after this helper has returned,
        // when a reference to `nome` would no longer be valid.
        o.a.dialogos.naJanela(Tela::roteiro([=](Tela& g) {
            // The columns are searched one by one for a cell equal to `nome`, so the caller need
            // not know which column holds it. If none has it the test fails with the name that was
            // sought.
            for (const QString& titulo : g.titulos(QStringLiteral("dbgCadastro"))) {
                const int linha = g.coluna(QStringLiteral("dbgCadastro"), titulo).indexOf(nome);
                if (linha < 0) continue;
                g.clicaCelula(QStringLiteral("dbgCadastro"), linha, titulo, 2);
                return;
            }
            ADD_FAILURE() << nome.toStdString();
        }));
    };
    o.livro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
        o.a.dialogos.responde(Dialogos::Resposta::Nao);
        o.a.dialogos.naJanela(Tela::roteiro([&](Tela& l) {
            Tela::processa();
            l.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Saída"));
            EXPECT_FALSE(l.itens(QStringLiteral("cbPlanoConta")).isEmpty());
            escolheNoCadastro(QStringLiteral("ALUGUEL"));
            l.foca(QStringLiteral("cbPlanoConta"));
            l.tecla(Qt::Key_F10);
            EXPECT_EQ(l.texto(QStringLiteral("cbPlanoConta")), QStringLiteral("ALUGUEL"));
            // An exit lists expense accounts; "Visualizar todas as Contas" every active analytic one.
            EXPECT_FALSE(l.itens(QStringLiteral("cbPlanoConta")).contains(QStringLiteral("VENDAS")));
            l.clica(QStringLiteral("btnTodasContas"));
            const QStringList todas = l.itens(QStringLiteral("cbPlanoConta"));
            EXPECT_TRUE(todas.contains(QStringLiteral("VENDAS")) && todas.contains(QStringLiteral("ALUGUEL")));
            EXPECT_FALSE(todas.contains(QStringLiteral("RECEITAS")) || todas.contains(QStringLiteral("FRETES")));
            // Widening the list fills it again, and the account already chosen must survive that.
            EXPECT_EQ(l.texto(QStringLiteral("cbPlanoConta")), QStringLiteral("ALUGUEL"));

            escolheNoCadastro(QStringLiteral("CHEQUE"));
            l.foca(QStringLiteral("cbForma"));
            l.tecla(Qt::Key_F10);
            EXPECT_EQ(l.texto(QStringLiteral("cbForma")), QStringLiteral("CHEQUE"));
            // The form picked in the register has the same effect as one chosen in the list: with
            // CHEQUE the field for the cheque's number is enabled.
            EXPECT_TRUE(l.habilitado(QStringLiteral("eNumeroCheque")));

            escolheNoCadastro(QStringLiteral("OPERACIONAL"));
            l.clica(QStringLiteral("sbFluxoCaixa"));
            EXPECT_EQ(l.texto(QStringLiteral("cbFluxoCaixa")), QStringLiteral("OPERACIONAL"));

            // A cost centre added while the register was open; closed without a pick.
            o.a.dialogos.naJanela([&](QDialog&) {
                // Stands for a row saved in the register itself. Returning Rejected closes the
                // window without a choice, and the list must still be read again to offer the new
                // centre.
                o.a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, NIVEL) VALUES (77, 'LOJA NOVA', 'A')"));
                return int(QDialog::Rejected);
            });
            l.foca(QStringLiteral("cbCentroCusto"));
            l.tecla(Qt::Key_F10);
            EXPECT_TRUE(l.itens(QStringLiteral("cbCentroCusto")).contains(QStringLiteral("LOJA NOVA")));
            // Reading the centres again must not disturb the choice made in the other list.
            EXPECT_EQ(l.texto(QStringLiteral("cbPlanoConta")), QStringLiteral("ALUGUEL"));

            // Queued for the confirmation that the cancel button asks once something has been
            // filled in.
            o.a.dialogos.responde(Dialogos::Resposta::Sim);
            l.clica(QStringLiteral("Cancelar"));
        }));
        t.clica(QStringLiteral("btnNovo"));
        t.clica(QStringLiteral("btnFechar"));
    });
    // The register opened four times, for the plan account, the payment form, the cash flow and
    // the cost centre, each time as the same window class.
    EXPECT_EQ(o.a.dialogos.janelas(), (QStringList{"formCaixaMovimento", "formCaixaLancamento", "formCadGrid", "formCadGrid", "formCadGrid",
                                                   "formCadGrid"}));
}

// With GE_SQL on, each filtering of the book keeps its statement for the SQL page (one row per
// window), and the SQL button shows only to the profile GE_SQL_PERFIL names.
TEST(JanelaLivroCaixa, FiltroGuardadoParaAPaginaDeComandosSql)
{
    Operadora o;
    o.a.parametro(QStringLiteral("GE_SQL"), QStringLiteral("SIM"));
    // The user belongs to profile 1, so the button shows in the first pass and is hidden in the
    // second, while the statement is stored in both.
    for (const char* perfil : {"1", "2"}) {
        SCOPED_TRACE(perfil);
        o.a.parametro(QStringLiteral("GE_SQL_PERFIL"), QString::fromLatin1(perfil));
        o.livro([&](Tela& t) {
            EXPECT_EQ(t.visivel(QStringLiteral("btnSQL")), QLatin1String(perfil) == QLatin1String("1"));
            // Every button shown, the book still fits a 1366-pixel screen.
            EXPECT_LE(t.janela()->minimumSizeHint().width(), 1366);
            t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA A"));
            t.clica(QStringLiteral("btnFiltrar"));
            // Only the first pass can click the button, which is why its message is expected
            // exactly once at the end.
            if (t.visivel(QStringLiteral("btnSQL"))) t.clica(QStringLiteral("btnSQL"));
            t.clica(QStringLiteral("btnFechar"));
        });
    }
    // Two passes filtered the book and one row remains: the second statement replaced the first
    // instead of being added.
    EXPECT_EQ(o.a.texto(QStringLiteral("SELECT COUNT(*) || '|' || MAX(NOME_COMANDO) || '|' || MAX(STATUS) FROM SYS_COMANDOS_SQL WHERE CODTABELA = 'CXA'")),
              QStringLiteral("1|Filtro Caixa|T"));
    const QString sql = o.a.texto(QStringLiteral("SELECT SQL_ORIGINAL FROM SYS_COMANDOS_SQL WHERE CODTABELA = 'CXA'"));
    EXPECT_TRUE(sql.contains(QStringLiteral("FROM CXA_CAIXAMOVIMENTO M"))) << sql.toStdString();
    // Whole: the log keeps 8,000 characters.
    EXPECT_LT(sql.size(), 8000);
    // The ordering clause is the end of the statement, so finding it there shows that the stored
    // text was not cut.
    EXPECT_TRUE(sql.endsWith(QStringLiteral("ORDER BY DTMOVIMENTO,NUMDOCUMENTO"))) << sql.right(60).toStdString();
    // Without the page's address the button says what is missing.
    EXPECT_EQ(o.a.dialogos.textos().count(QStringLiteral("O endereço do servidor de suporte não está configurado (parâmetro UT_SERVIDOR)!")), 1);
}

// With CX_SALDO_ANT the book shows the compensated balance before the range and at its end, by
// the account's date (a bank account shown by due date takes a cheque's due date and a
// compensation date); each filtering also writes its statement, values in place, to the main
// window's SQL panel.
TEST(JanelaLivroCaixa, SaldosDoPeriodoEComandoNoPainelSql)
{
    Operadora o;
    o.a.parametro(QStringLiteral("CX_SALDO_ANT"), QStringLiteral("SIM"));
    // Makes B a due-date account; A keeps the movement's own date. The two cases below filter by
    // different expressions for that reason.
    o.a.executa(QStringLiteral("UPDATE CXA_CAIXA SET DATAPADRAO = 'V' WHERE CODCAIXA = ?"), {o.bancoB});
    int proximo = 500;
    // Ids are counted by hand from 501. The last two arguments default to typed nulls, for a
    // movement with no cheque and no compensation date.
    const auto movimento = [&](int caixa, const char* tipo, const char* status, const char* valor, int dias, QVariant cheque = QVariant(QMetaType(QMetaType::Int)),
                               QVariant compensacao = QVariant(QMetaType(QMetaType::QDate))) {
        o.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, DTCOMPENSACAO, TIPO, STATUS, "
                                   "VALOR, HISTORICO, TIPOOPERACAO, ID_CHEQUE) VALUES (?, ?, 1, ?, ?, ?, ?, ?, 'SALDO', 0, ?)"),
                    {++proximo, caixa, o.hoje.addDays(dias), compensacao, QString::fromLatin1(tipo), QString::fromLatin1(status), QString::fromLatin1(valor), cheque});
    };
    // The range runs from five days ago to yesterday. For A, 100,00 lies before it and the exit of
    // 30,00 inside, giving 100,00 at its start and 70,00 at its end.
    movimento(o.caixaA, "E", "C", "100.00", -40);
    movimento(o.caixaA, "S", "C", "30.00", -3);
    movimento(o.caixaA, "E", "N", "50.00", -2);   // not compensated: never in the balance
    movimento(o.caixaA, "E", "C", "20.00", 0);    // after the range
    const int cheque = o.a.cheque(o.cli, QStringLiteral("000777"), QStringLiteral("200.00"));
    o.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = ? WHERE ID_CHEQUE = ?"), {o.hoje.addDays(-30), cheque});
    // B by its own dates: the cheque counts from its due date, so 200,00 is already there at the
    // start; then 200,00 - 50,00 - 10,00 = 140,00. By movement date the start would be -50,00 and
    // the end the same 140,00, so it is the previous balance that tells the two rules apart.
    movimento(o.bancoB, "E", "C", "200.00", -3, cheque);                      // due before the range
    movimento(o.bancoB, "S", "C", "50.00", -40, {}, o.hoje.addDays(-2));      // compensated inside it
    movimento(o.bancoB, "S", "C", "10.00", -4);                               // its own date inside

    // One main window serves both cases and outlives the book, because the SQL panel checked below
    // belongs to it.
    PrincipalTeste p(o.a);
    struct Caso {
        const char* conta;
        const char* anterior;
        const char* atual;
        const char* comando;
    };
    // In B's expression the first date present wins: compensation, then the cheque's due date,
    // then the movement's own.
    for (const Caso& c : {Caso{"CAIXA A", "100,00", "70,00", "DTMOVIMENTO BETWEEN '%1' AND '%2'"},
                          Caso{"BANCO B", "200,00", "140,00", "COALESCE(M.DTCOMPENSACAO, CH.DTVENCIMENTO, M.DTMOVIMENTO) BETWEEN '%1' AND '%2'"}}) {
        SCOPED_TRACE(c.conta);
        o.a.dialogos.digita(QStringLiteral("4321"));
        o.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.escolhe(QStringLiteral("dblkcbCaixa"), QString::fromLatin1(c.conta));
            t.widget<QDateEdit>(QStringLiteral("eDtIni"))->setDate(o.hoje.addDays(-5));
            t.widget<QDateEdit>(QStringLiteral("eDtFim"))->setDate(o.hoje.addDays(-1));
            t.clica(QStringLiteral("btnFiltrar"));
            EXPECT_EQ(t.texto(QStringLiteral("lSaldoAnterior")), QStringLiteral("Saldo Anterior: ") + QString::fromLatin1(c.anterior));
            EXPECT_EQ(t.texto(QStringLiteral("lSaldoAtual")), QStringLiteral("Saldo Atual: ") + QString::fromLatin1(c.atual));
            t.clica(QStringLiteral("btnFechar"));
        }));
        p.menu({QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa")});
        const QString painel = p.janela().memo1->toPlainText();
        const QString mdy = QStringLiteral("MM/dd/yyyy");
        // The statement writes its dates with the month first, unlike the day-first dates of the
        // windows and printouts.
        EXPECT_TRUE(painel.contains(QString::fromLatin1(c.comando).arg(o.hoje.addDays(-5).toString(mdy), o.hoje.addDays(-1).toString(mdy)))) << painel.toStdString();
        // A remaining question mark would be a parameter whose value was not put in place.
        EXPECT_FALSE(painel.contains(QLatin1Char('?'))) << painel.toStdString();
        // Whole in the support page's log, which keeps 8,000 characters.
        EXPECT_LT(painel.size(), 8000);
    }
}

// A point-of-sale account prints its day by kind of movement from the same print panel.
TEST(ImpressaoLivroCaixa, ContaDePontoDeVendaImprimePorTipo)
{
    Impressao o;
    SaidaGravada saida;
    // The fixture does not know this account, so it is released to the user by the row below;
    // otherwise the book would not offer it.
    const int pdv = o.a.caixa(QStringLiteral("PDV 01"), 6);
    o.a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {pdv, o.lucia});
    o.movimento(pdv, "E", "C", "40.00", o.hoje, 0, "TROCO INICIAL");
    o.movimento(pdv, "S", "C", "15.00", o.hoje, 0, "LANCHE");
    o.livro([](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("PDV 01"));
        t.clica(QStringLiteral("btnImprimir"));
        // With the panel's options left as they are the report goes to the preview and not to the
        // receipt port.
        t.clica(QStringLiteral("btnImprimirPainel"));
        t.tecla(Qt::Key_Escape);
    });
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    const QString dia = o.hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // The closing balance is 40,00 - 15,00 = 25,00. Each text must match a whole drawn piece of
    // the first page.
    for (const QString& x : {QStringLiteral("Relatório Caixa - PDV 01 - %1 a %1").arg(dia), QStringLiteral("TROCO INICIAL"), QStringLiteral("LANCHE"),
                             QStringLiteral("SALDO ATUAL:"), QStringLiteral("25,00")})
        EXPECT_TRUE(t.contains(x)) << x.toStdString() << " | " << t.join(QLatin1Char('|')).toStdString();
    // filter() also accepts a piece that merely contains the words, so the heading may carry other
    // text around them.
    EXPECT_FALSE(t.filter(QStringLiteral("OUTRAS ENTRADAS")).isEmpty());
}
