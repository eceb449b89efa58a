// Collectors, customer classification, deactivation and transfer, and telemarketing lists on the
// real engine; the collector list driven from the main menu.

#include "finance/acompanhamento/ControleCobrador.h"
#include "finance/acompanhamento/ManutencaoClientes.h"
#include "finance/acompanhamento/Telemarketing.h"
#include "finance/acompanhamento/formCliforSPC.h"
#include "finance/formContaCadastro.h"
#include "framework/Parametros.h"
#include "framework/formPrincipal.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Shared fixture of the tests below. Members are built in declaration order, so the environment
// exists before DataServidor() is asked for the date and before the constructor registers ANA;
// keep a first. Dates in the tests are mostly offsets from hoje, so that they follow the server's
// day.
struct Cobrador {
    AmbienteFinanceiro a;
    QDate hoje = DataServidor();
    int ana = 0;
    Cobrador() { ana = a.cliente(QStringLiteral("ANA")); }
    // Creates a receivable of 75.00 for ANA, due five days ago, and returns its id. The duplicate
    // number goes in by a separate UPDATE after the insert. A null pagamento, the default, leaves
    // the account unpaid.
    int conta(const QString& dup, const QDate& pagamento = QDate())
    {
        const int id = a.conta(ana, QStringLiteral("R"), QStringLiteral("75.00"), hoje.addDays(-5), pagamento);
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = ? WHERE ID_CONTA = ?"), {dup, id});
        return id;
    }
    int registros() { return a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTROLECOBRADOR")).toInt(); }
};

// Runs f and returns the message of the std::runtime_error it throws, or an empty string if it
// finishes. A save that is wrongly accepted therefore fails the comparison with the expected
// message. Exceptions of other types are not caught here and reach the test.
QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// A record is refused before anything is stored (an account record without its account, a loose
// one without its data or with 0); stored, the list shows an account's data or the loose one's;
// status cycles P -> R -> D -> P; deleting takes the loose row with it; the report filters.
TEST(ControleCobrador, RegistrosSituacaoERelatorio)
{
    using namespace ControleCobrador;
    Cobrador c;
    const int conta = c.conta(QStringLiteral("NF10-1"));
    Registro r = Novo();
    EXPECT_EQ(r.situacao, QStringLiteral("P"));
    EXPECT_EQ(r.imprimiu, QStringLiteral("N"));
    EXPECT_EQ(r.entrega, c.hoje);
    // Novo() gives no account, so the same r is refused here and accepted further down once
    // idConta is filled in.
    EXPECT_EQ(erroDe([&] { Salva(r, Tipo::Conta); }), QStringLiteral("Conta não selecionada!"));
    Registro avulsa = Novo();
    avulsa.nome = QStringLiteral("joão avulso");
    avulsa.duplicata = QStringLiteral("R-77");
    avulsa.vencimento = c.hoje;
    EXPECT_EQ(erroDe([&] { Salva(avulsa, Tipo::Avulsa); }), QStringLiteral("Todos os dados são obrigatórios!"));   // amount 0
    // Neither refusal may leave a row behind: the checks have to come before the first insert.
    EXPECT_EQ(c.registros(), 0);

    r.idConta = conta;
    const int idConta = Salva(r, Tipo::Conta);
    // The amount was the one thing the loose record lacked; with 30 in place the same object is
    // accepted.
    avulsa.valor = Currency(30);
    const int idAvulsa = Salva(avulsa, Tipo::Avulsa);
    QList<Linha> l = Lista();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].cliente, QStringLiteral("ANA"));
    EXPECT_EQ(l[0].duplicata, QStringLiteral("NF10-1"));
    EXPECT_EQ(l[0].valor, Currency(75));
    EXPECT_EQ(l[0].situacao, QStringLiteral("PENDENTE"));
    // The name was given in lower case and comes back in capitals, the accented letter included.
    EXPECT_EQ(l[1].cliente, QStringLiteral("JOÃO AVULSO"));
    EXPECT_EQ(l[1].valor, Currency(30));
    EXPECT_NE(l[0].tipo, l[1].tipo);

    // The account record starts at P, so three steps give R, D and P again and it ends pending.
    // The loose record is then moved one step, to R. That is why the filters below find one
    // received, none returned and one new.
    for (const char* esperado : {"R", "D", "P"}) EXPECT_EQ(ProximaSituacao(idConta), QString::fromLatin1(esperado));
    ProximaSituacao(idAvulsa);
    EXPECT_EQ(Lista(Filtro::Recebidas).size(), 1);
    EXPECT_EQ(Lista(Filtro::Devolvidas).size(), 0);
    EXPECT_EQ(Lista(Filtro::Novas).size(), 1);
    EXPECT_FALSE(PerguntaImpresso(Filtro::Recebidas));
    EXPECT_FALSE(PerguntaImpresso(Filtro::Devolvidas));
    // Both records were still unprinted, yet only the pending one counted as new. Marking the
    // whole list as printed empties the new filter without another change of status.
    MarcaImpressos(Lista(Filtro::Todas));
    EXPECT_EQ(Lista(Filtro::Novas).size(), 0);

    // A changed record keeps its account; the search by number finds unpaid accounts only.
    Registro mesmo = Carrega(idConta);
    EXPECT_EQ(mesmo.idConta, conta);
    c.conta(QStringLiteral("NF10-1"), c.hoje);   // paid: never found
    // The search ignores case. Two accounts now carry this number, but the second has a payment
    // date, so one is found; the third account, added unpaid on the next line, raises the count to
    // two.
    EXPECT_EQ(BuscaContas(QStringLiteral("nf10-1")).size(), 1);
    c.conta(QStringLiteral("NF10-1"));
    EXPECT_EQ(BuscaContas(QStringLiteral("NF10-1")).size(), 2);

    // The loose record has a row in the control table and another with its own data. Both must go,
    // while the account record stays, which leaves one control row and no loose row.
    Exclui(idAvulsa);
    EXPECT_EQ(c.registros(), 1);
    EXPECT_EQ(c.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_COBRANCAAVULSA")).toInt(), 0);
}

// From the main menu: "Novo" with loose collections allowed asks the kind (closing it opens
// nothing), a loose record typed in and saved; "Stat&us" moves it on; the report of every record
// asks to mark them printed and closes.
TEST(ControleCobrador, ListaPeloMenu)
{
    Cobrador c;
    // Captures the report previews, so it has to exist before the menu opens the list; the single
    // preview is counted at the end.
    SaidaGravada saida;
    c.a.parametro(QStringLiteral("CO_ACEITA_COBAVULSA"), QStringLiteral("SIM"));
    c.a.criaPerfil(1, QStringLiteral("ADM"));
    // The session is filled in directly, with a user and a profile, instead of going through a
    // login.
    sessao().IdUsuario = c.a.criaUsuario(QStringLiteral("adm"), QString(), 1);
    sessao().CodPerfil = 1;
    PrincipalTeste p(c.a);
    // The window scripts are queued in the order in which the windows open: list, record form,
    // report. All of them, and the answers to the questions, must be queued before p.menu(), which
    // runs the whole sequence before it returns.
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnNovo"));   // kind question closed
        // The record form opens inside this click and runs the next queued script to its end, so
        // the new row is already in the list when the following line counts it.
        t.clica(QStringLiteral("btnNovo"));   // loose
        ASSERT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgCadastro"), 0, QStringLiteral("Nome do Cliente")), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("btnStatus"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgCadastro"), 0, QStringLiteral("Situação")), QStringLiteral("RECEBIDA"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgCadastro"), 0, QStringLiteral("Impresso?")), QStringLiteral("S"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    // Answers to the two kind questions, in order: 0 closes the first one, so no form opens and no
    // script is used up; 2 picks the loose record in the second.
    c.a.dialogos.escolhe(0).escolhe(2);
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // A loose record has no account to look for, so the search button is hidden. The due date
        // starts at today and the status at pending.
        EXPECT_FALSE(t.visivel(QStringLiteral("btnBuscaConta")));
        EXPECT_EQ(t.texto(QStringLiteral("edVencimento")), c.hoje.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_TRUE(t.widget<QRadioButton>(QStringLiteral("rbPendente"))->isChecked());
        t.digita(QStringLiteral("edConta"), QStringLiteral("av-1"));
        t.digita(QStringLiteral("edCliente"), QStringLiteral("maria"));
        t.clica(QStringLiteral("btnSalvar"));   // no amount: refused, stays open
        EXPECT_TRUE(t.janela()->isVisible());
        // The refused save kept what was typed before, so the amount alone completes the record.
        // It is typed with a decimal comma and stored as 12.50, and the number av-1 is stored in
        // capitals.
        t.digita(QStringLiteral("edValor"), QStringLiteral("12,50"));
        t.clica(QStringLiteral("btnSalvar"));
    }));
    c.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Relatório do Cobrador"));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    // Answers the question whether to mark the reported records as printed; the S in the
    // "Impresso?" column depends on it.
    c.a.dialogos.responde(Dialogos::Resposta::Sim);
    p.menu({QStringLiteral("Cobrança"), QStringLiteral("Controle do Cobrador")});
    EXPECT_TRUE(c.a.dialogos.textos().contains(QStringLiteral("Todos os dados são obrigatórios!")));
    EXPECT_EQ(c.a.texto(QStringLiteral("SELECT DUPLICATA || '|' || VALOR FROM CNT_COBRANCAAVULSA")), QStringLiteral("AV-1|12.50"));
    ASSERT_EQ(saida.previas.size(), 1u);
    // A queued answer left over would mean that an expected question was never asked.
    EXPECT_EQ(c.a.dialogos.respostasPendentes(), 0);
}

// The A to G classification on a fixture: a period of 90 days and 2 purchases a month (r = 6),
// a delay limit of 10 days.
TEST(ManutencaoClientes, ClassificacaoAaG)
{
    using namespace ManutencaoClientes;
    Cobrador c;
    AmbienteFinanceiro& a = c.a;
    int mov = 1000;
    // Adds n purchases for a customer, five days apart and counting back from yesterday. Seven
    // purchases reach back 31 days, well inside the period of 90. The counter mov is captured by
    // reference, so movement ids stay unique across customers.
    auto compras = [&](int cli, int n) {
        for (int i = 0; i < n; ++i)
            a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, ID_CLIFOR, DTEMISSAO) VALUES (?, '3', ?, ?)"),
                      {++mov, cli, c.hoje.addDays(-5 * i - 1)});
    };
    // Adds an open receivable the given number of days late. A negative number puts the due date
    // ahead: -10 means due in ten days.
    auto atraso = [&](int cli, int dias) { a.conta(cli, QStringLiteral("R"), QStringLiteral("10.00"), c.hoje.addDays(-dias)); };
    struct Caso {
        const char* nome;
        int compras;
        int atraso;        // 999: none open
        bool novo;
        const char* letra;
    };
    // With r = 6 and a limit of 10 days, a recent registration gives G even with 6 purchases, and
    // 15 days late gives E whatever was bought. Otherwise 6 or more purchases give A, or C with a
    // short delay such as 5 days; fewer give B, or D with a short delay. Exactly 6 counts as
    // regular.
    const Caso casos[] = {
        {"NOVO", 6, 999, true, "G"},       {"CALOTEIRO", 6, 15, false, "E"},  {"REGULAR", 6, 999, false, "A"},
        {"REGULAR LENTO", 7, 5, false, "C"}, {"ESPORADICO", 2, 999, false, "B"}, {"ESPORADICO LENTO", 1, 3, false, "D"},
        {"SEM COMPRAS", 0, 999, false, "B"}, {"NO PRAZO", 6, -10, false, "F"},
    };
    QList<int> ids;
    for (const Caso& k : casos) {
        const int id = a.cliente(QString::fromLatin1(k.nome));
        ids << id;
        compras(id, k.compras);
        if (k.atraso != 999) atraso(id, k.atraso);
        if (k.novo) a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET DTCADASTRO = ? WHERE ID_CLIFOR = ?"), {c.hoje.addDays(-10), id});
    }
    // "NO PRAZO" has only a receivable still to fall due: it keeps the category it had.
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME, TIPO) VALUES (77, ?, 'C')"), {NomeCategoria(QLatin1Char('F'))});
    // ids.last() is "NO PRAZO" only because that case closes the table; a case added after it
    // would receive the category instead.
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 77 WHERE ID_CLIFOR = ?"), {ids.last()});
    const int fornecedor = a.cliente(QStringLiteral("FORNECEDOR"), QStringLiteral("F"));

    // Only the dates are set here; the two purchases a month and the limit of 10 days are the
    // defaults of the options. The 90 days count as three months, so r = 3 * 2 = 6.
    OpcoesClassificacao o;
    o.de = c.hoje.addDays(-90);
    o.ate = c.hoje;
    QStringList passos;
    Classifica(o, [&](const QString& s) { passos << s; });
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(a.texto(QStringLiteral("SELECT K.NOME FROM CLF_CLIFOR C JOIN CLF_CATEGORIA K ON K.CODCATEGORIA = C.CODCATEGORIA WHERE C.ID_CLIFOR = ?"),
                          {ids[i]}),
                  NomeCategoria(QLatin1Char(casos[i].letra[0])))
            << casos[i].nome;
    // The run touches customers only: the supplier still has no category.
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT CODCATEGORIA FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {fornecedor}).isNull());
    // The cases cover the seven letters. Category F was inserted beforehand under code 77 and is
    // reused by its name; a second F would make the count 8.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CLF_CATEGORIA")).toInt(), 7);
    EXPECT_EQ(PegaParametro(QStringLiteral("CL_CLA_CLI_DATA")).Texto(), c.hoje.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(passos.isEmpty());

    // A period under 30 days makes r = 0: no purchases "G", never "B" or "D".
    o.de = c.hoje.addDays(-20);
    Classifica(o);
    // ids[6] is "SEM COMPRAS", which was B in the first run. With r = 0 no count of purchases can
    // be below r, so having none has to be told apart as G.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT K.NOME FROM CLF_CLIFOR C JOIN CLF_CATEGORIA K ON K.CODCATEGORIA = C.CODCATEGORIA WHERE C.ID_CLIFOR = ?"),
                      {ids[6]}),
              NomeCategoria(QLatin1Char('G')));
    // The default start is the first day of the month six months back: 16 December 2026 gives 1
    // June 2026.
    EXPECT_EQ(InicioPadrao(QDate(2026, 12, 16)), QDate(2026, 6, 1));
}

// The transfer moves the rows of the seven tables in one transaction with its audit line; a
// refusal midway leaves everything where it was. Deactivation lists the customers without
// recent purchases and moves them into the deactivated category with an audit line each.
TEST(ManutencaoClientes, TransferenciaEDesativacao)
{
    using namespace ManutencaoClientes;
    Cobrador c;
    AmbienteFinanceiro& a = c.a;
    const int velho = c.ana;
    const int novo = a.cliente(QStringLiteral("ANA MARIA"));
    a.conta(velho, QStringLiteral("R"), QStringLiteral("10.00"), c.hoje);
    a.cheque(velho, QStringLiteral("000123"), QStringLiteral("10.00"));
    // Dated 400 days ago on purpose: once transferred, this purchase becomes the last one of ANA
    // MARIA in the deactivation half of the test.
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, ID_CLIFOR, DTEMISSAO) VALUES (1, '3', ?, ?)"), {velho, c.hoje.addDays(-400)});
    a.executa(QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, NUMPARCELA, TIPO, ID_CLIFOR) VALUES (1, 1, 'S', ?)"), {velho});
    a.executa(QStringLiteral("INSERT INTO COP_SINISTRO_CLIENTE (ID_SINISTRO, ID_CLIFOR) VALUES (1, ?)"), {velho});
    a.executa(QStringLiteral("INSERT INTO ENT_PEDIDO (CODPEDIDO, ID_CLIFOR) VALUES (1, ?)"), {velho});
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, ID_CLIFOR) VALUES (1, ?)"), {velho});
    const QStringList tabelas{"ENS_MOVIMENTO", "CNT_CONTA", "CNT_CHEQUE", "COP_SINISTRO", "COP_SINISTRO_CLIENTE", "ENT_PEDIDO", "EST_MERCADORIA"};
    // Adds up a customer's rows over the seven tables. The setup puts one row in each, so 7 means
    // nothing has moved and 0 means everything has. The table name is put into the text because a
    // bound parameter can only stand for a value.
    auto linhasDe = [&](int id) {
        int n = 0;
        for (const QString& t : tabelas) n += a.valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_CLIFOR = ?").arg(t), {id}).toInt();
        return n;
    };
    // The new record is already a member of that claim: the move is refused whole.
    a.executa(QStringLiteral("INSERT INTO COP_SINISTRO_CLIENTE (ID_SINISTRO, ID_CLIFOR) VALUES (1, ?)"), {novo});
    EXPECT_THROW(Transfere(velho, novo, QStringLiteral("C"), 5), std::exception);
    // ENS_MOVIMENTO is the first table handled, so without the rollback its row would already have
    // left and the count would be below 7.
    EXPECT_EQ(linhasDe(velho), 7);
    // Removes the row that clashed. The new record then owns nothing in these tables, so its 7
    // rows afterwards are exactly the ones moved.
    a.executa(QStringLiteral("DELETE FROM COP_SINISTRO_CLIENTE WHERE ID_CLIFOR = ?"), {novo});

    const QStringList passos = Transfere(velho, novo, QStringLiteral("C"), 5);
    EXPECT_EQ(passos.first(), QStringLiteral("Checando tabela ENS_MOVIMENTO..."));
    EXPECT_EQ(passos.size(), 7);
    EXPECT_EQ(linhasDe(velho), 0);
    EXPECT_EQ(linhasDe(novo), 7);
    // The audit line is filed under the old record's id and names both records with their ids.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ALTERACAO FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'CFO' AND CODTABELA = ?"), {velho}),
              QStringLiteral("TRANSF.MOVTO CLIENTE:%1-ANA  PARA  CLIENTE:%2-ANA MARIA").arg(velho).arg(novo));

    // Deactivation: ANA never bought, ANA MARIA bought 400 days ago (moved to her), a recent buyer stays.
    const int recente = a.cliente(QStringLiteral("BETO"));
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, ID_CLIFOR, DTEMISSAO) VALUES (2, '3', ?, ?)"), {recente, c.hoje.addDays(-3)});
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME, TIPO) VALUES (90, 'INATIVO', 'C')"));
    // The category parameter is set only after this call, so the refusal comes from its absence.
    EXPECT_THROW(Desativa({velho}, 5), std::runtime_error);   // no deactivated category set
    a.parametro(QStringLiteral("CL_CATCLI_INATIVO"), QStringLiteral("90"));
    QList<Inativo> inativos = Inativos(180);
    ASSERT_EQ(inativos.size(), 2);
    EXPECT_EQ(inativos[1].ultimaCompra, c.hoje.addDays(-400));
    // With a limit of 0 days even the purchase of three days ago is old enough, so BETO joins the
    // other two.
    EXPECT_EQ(Inativos(0).size(), 3);
    EXPECT_EQ(Desativa({inativos[0].idCliFor, inativos[1].idCliFor}, 5), 2);
    // Customers already in the deactivated category are left out of the list, so a second run
    // would not find them again.
    EXPECT_EQ(Inativos(180).size(), 0);
    // The earlier transfer also wrote an audit line, but with another text, so only the two
    // deactivations are counted.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO WHERE ALTERACAO = 'DESATIVAÇÃO AUTOMÁTICA'")).toInt(), 2);
}

// Telemarketing: birthdays by day and month (a period across two months and across the year's
// end), first purchases, purchases in a period and open consignment notes; one employee owns the
// calls, two leave them without one; a second run adds nothing.
TEST(Telemarketing, ProcessamentoDasLigacoes)
{
    using namespace Telemarketing;
    Cobrador c;
    AmbienteFinanceiro& a = c.a;
    // The year of birth plays no part. In a period from 15 March to 10 April, both 20 March and 2
    // April are inside although day 2 is lower than day 15, so days cannot be compared without
    // their month. 10 March falls before the start.
    EXPECT_TRUE(AniversarioNoPeriodo(QDate(1990, 3, 20), QDate(2026, 3, 15), QDate(2026, 4, 10)));
    EXPECT_TRUE(AniversarioNoPeriodo(QDate(1990, 4, 2), QDate(2026, 3, 15), QDate(2026, 4, 10)));
    EXPECT_FALSE(AniversarioNoPeriodo(QDate(1990, 3, 10), QDate(2026, 3, 15), QDate(2026, 4, 10)));
    // The period crosses the year's end: 3 January is tested against the second year, 2027.
    EXPECT_TRUE(AniversarioNoPeriodo(QDate(1990, 1, 3), QDate(2026, 12, 20), QDate(2027, 1, 10)));
    // 29 February does not exist in 2027, so the birthday moves back to the 28th.
    EXPECT_EQ(AniversarioNoAno(QDate(2000, 2, 29), 2027), QDate(2027, 2, 28));

    // Registers a customer and sets the birth date by UPDATE, which relies on a.cliente() having
    // created the row in CLF_PESSOAFISICA.
    auto nasce = [&](const QString& nome, const QDate& d) {
        const int id = a.cliente(nome);
        a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET DTNASCIMENTO = ? WHERE ID_CLIFOR = ?"), {d, id});
        return id;
    };
    // BIA is the only birthday expected: CAIO's date is outside the period, and the supplier's 25
    // March is inside it but suppliers get no call.
    const int bia = nasce(QStringLiteral("BIA"), QDate(1985, 3, 20));
    nasce(QStringLiteral("CAIO"), QDate(1985, 6, 1));
    const int forn = a.cliente(QStringLiteral("FORNECEDOR"), QStringLiteral("F"));
    a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET DTNASCIMENTO = ? WHERE ID_CLIFOR = ?"), {QDate(1980, 3, 25), forn});
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, ID_CLIFOR, DTEMISSAO) VALUES (1, '3', ?, ?)"), {c.ana, c.hoje.addDays(-2)});
    a.conta(c.ana, QStringLiteral("R"), QStringLiteral("10.00"), c.hoje.addDays(20));   // emitted 10 days ago
    a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (8, 'CONDICIONAL', 'N', 'N', 'N')"));
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QStringLiteral("8"));
    // The consignment note is also a movement of today, inside the first-purchase period, yet BIA
    // is expected to get only the consignment call from it. Employee 44 on the note becomes the
    // owner of that call.
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, ID_CLIFOR, DTEMISSAO, CODTIPONOTA, ID_USRVENDEDOR) VALUES (2, '3', ?, ?, 8, 44)"),
              {bia, c.hoje});

    Opcoes o;
    o.aniversariantes = true;
    o.aniversarioDe = QDate(2026, 3, 15);
    o.aniversarioAte = QDate(2026, 4, 10);
    // The exception is caught by hand so that its message can be compared; ADD_FAILURE reports the
    // case where nothing is thrown.
    try {
        Processa(o);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Escolha os funcionários!!!");
    }
    o.funcionarios = {7};
    o.primeiraCompra = true;
    o.primeiraDe = c.hoje.addDays(-30);
    o.primeiraAte = c.hoje;
    o.comCompra = true;
    o.compraDe = c.hoje.addDays(-30);
    o.compraAte = c.hoje;
    o.condicional = true;
    QStringList passos;
    // Four calls: BIA's birthday, ANA's first purchase, ANA's purchase in the period and BIA's
    // open consignment note. ANA gets two because the kinds are handled independently.
    EXPECT_EQ(Processa(o, [&](const QString& s) { passos << s; }), 4);
    EXPECT_EQ(passos.last(), QStringLiteral("Processamento concluído!!!"));
    const QList<Chamada> l = Chamadas(QStringLiteral("PENDENTE"));
    ASSERT_EQ(l.size(), 4);
    QStringList vistas;
    for (const Chamada& ch : l) vistas << QStringLiteral("%1:%2:%3:%4").arg(ch.categoria).arg(ch.cliente).arg(ch.idFuncionario).arg(ch.detalhe);
    // Sorted so that the comparison does not depend on the order in which Chamadas() returns the
    // rows. Each text starts with the category number, which sets the order of the expected list.
    vistas.sort();
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("1:BIA:7:Dt.Nascimento: 20/03/85"),
                                   QStringLiteral("2:ANA:7:1ª Compra: ") + c.hoje.addDays(-2).toString(QStringLiteral("dd/MM/yy")),
                                   QStringLiteral("4:ANA:7:COMPROU ENTRE ") + o.compraDe.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" E ")
                                       + c.hoje.toString(QStringLiteral("dd/MM/yy")),
                                   QStringLiteral("5:BIA:44:CONDICIONAL EM ABERTO")}));
    EXPECT_EQ(Processa(o), 0);
    // The birthday call is scheduled for the day and month of birth in the current year. The 0
    // sets no employee filter, since this call belongs to employee 7, and the 1 selects the
    // birthday category.
    EXPECT_EQ(Chamadas(QStringLiteral("PENDENTE"), 0, 1).value(0).agendamento, QDate(c.hoje.year(), 3, 20));

    // Two employees: the calls have none.
    a.executa(QStringLiteral("DELETE FROM TEL_TELEMARKETING"));
    o.funcionarios = {7, 8};
    // Switched off because a consignment call takes its employee from the note and would not have
    // the 0 expected below.
    o.condicional = false;
    Processa(o);
    for (const Chamada& ch : Chamadas(QStringLiteral("PENDENTE"))) EXPECT_EQ(ch.idFuncionario, 0);

    // A contact recorded on a call, with its entry date.
    Contato k;
    k.idChamada = Chamadas(QStringLiteral("PENDENTE")).first().id;
    k.pessoa = QStringLiteral("MÃE");
    k.data = c.hoje;
    SalvaContato(k);
    const QList<Contato> ks = Contatos(k.idChamada);
    ASSERT_EQ(ks.size(), 1);
    EXPECT_EQ(ks[0].pessoa, QStringLiteral("MÃE"));
    // The test fills in the contact's own date but not the entry date, which is stored as today.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT DTLANCAMENTO FROM TEL_CONTATO")).toDate(), c.hoje);
}

// Credit-bureau records: the delay rule (a largest delay equal to CO_DIAS_SPC may be included, one
// day less may not, no open accounts neither), an exclusion needs its date and, when the setting
// asks, its protocol; the accounts browser's hook opens the customer's open inclusion, which the
// employee of the password turns into an exclusion.
TEST(RegistroSPC, RegrasEExclusaoPeloGancho)
{
    Cobrador c;
    AmbienteFinanceiro& a = c.a;
    a.parametro(QStringLiteral("CO_DIAS_SPC"), QStringLiteral("30"));
    const int bia = a.cliente(QStringLiteral("BIA"));
    a.conta(c.ana, QStringLiteral("R"), QStringLiteral("10.00"), c.hoje.addDays(-30));
    a.conta(bia, QStringLiteral("R"), QStringLiteral("10.00"), c.hoje.addDays(-29));
    RegistroSPC::Registro r = RegistroSPC::Novo();
    // BIA's largest delay is 29 days, one short of the 30 required; ANA's is exactly 30 and is
    // accepted below.
    r.idCliFor = bia;
    EXPECT_EQ(erroDe([&] { RegistroSPC::Salva(r, 0); }), QStringLiteral("Prazo para registro no SPC = 30 dias."));
    r.idCliFor = a.cliente(QStringLiteral("SEM CONTAS"));
    // RegraPrazo() returns the reason for a refusal, and an empty text when the record is allowed.
    // Having no open account counts as a refusal.
    EXPECT_FALSE(RegistroSPC::RegraPrazo(r).isEmpty());
    r.idCliFor = c.ana;
    const int codigo = RegistroSPC::Salva(r, 0);
    EXPECT_EQ(RegistroSPC::InclusaoAberta(c.ana), codigo);
    RegistroSPC::Registro e = RegistroSPC::Carrega(codigo);
    e.incexc = QStringLiteral("E");
    // The same loaded record is corrected one step at a time. The protocol setting is still off
    // here, so the missing date is the only complaint; with the date filled in and the setting on,
    // the protocol is what remains.
    EXPECT_EQ(erroDe([&] { RegistroSPC::Salva(e, 0); }), QStringLiteral("Digite a Data de Exclusão!"));
    a.parametro(QStringLiteral("CO_PROT_SPC_OBRIG"), QStringLiteral("SIM"));
    e.exclusao = c.hoje;
    EXPECT_EQ(erroDe([&] { RegistroSPC::Salva(e, 0); }), QStringLiteral("Na exclusão o número do protocolo é obrigatório!"));

    a.criaPerfil(1, QStringLiteral("ADM"));
    const int joao = a.criaUsuario(QStringLiteral("joao"), QStringLiteral("4321"), 1);
    // Queued before the hook is called. The password tells which employee is acting: no session
    // user is set in this test, and joao is the one expected in USR_EXCLUSAO.
    a.dialogos.digita(QStringLiteral("4321"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("edCliente")), QStringLiteral("ANA"));
        EXPECT_TRUE(t.widget<QRadioButton>(QStringLiteral("rbInclusao"))->isChecked());
        // Choosing the exclusion fills its date with today, so the script types only the protocol,
        // which is stored in capitals.
        t.clica(QStringLiteral("rbExclusao"));
        EXPECT_EQ(t.texto(QStringLiteral("edExclusao")), c.hoje.toString(QStringLiteral("dd/MM/yyyy")));
        t.digita(QStringLiteral("edProtocolo"), QStringLiteral("p-123"));
        t.clica(QStringLiteral("btnSalvar"));
    }));
    // Stops the test if no handler is installed, instead of calling an empty hook on the next
    // line.
    ASSERT_TRUE(bool(GanchosContas::Atuais().cadastroSPC));
    GanchosContas::Atuais().cadastroSPC(c.ana);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT INCEXC || '|' || DTEXCLUSAO || '|' || PROTOCOLO || '|' || USR_EXCLUSAO FROM CLF_SPC WHERE CODSPC = ?"), {codigo}),
              QStringLiteral("E|%1|P-123|%2").arg(c.hoje.toString(Qt::ISODate)).arg(joao));
    // 0 means that the customer has no open inclusion left. The dialog texts and window names are
    // added to the failure output, to show where the script stopped.
    EXPECT_EQ(RegistroSPC::InclusaoAberta(c.ana), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString() << a.dialogos.janelas().join(QLatin1Char('|')).toStdString();
}

// The batch windows from the main menu: classification asks for the password right (refused with
// its message when the right asks none), deactivation lists and deactivates after the password,
// the transfer finds both records by name and moves the movements after the password.
TEST(ManutencaoClientes, JanelasPeloMenu)
{
    Cobrador c;
    AmbienteFinanceiro& a = c.a;
    // Nothing below refers to these two data modules by name; they only have to stay alive while
    // the windows are in use.
    TdmCNF cnf;
    TdmCLF clf;   // the customer look-up by name
    a.criaPerfil(1, QStringLiteral("ADM"));
    const int joao = a.criaUsuario(QStringLiteral("joao"), QStringLiteral("4321"), 1);
    sessao().IdUsuario = joao;
    sessao().CodPerfil = 1;
    const int velho = a.cliente(QStringLiteral("ZECA VELHO"));
    a.cliente(QStringLiteral("ZULMIRA NOVA"));
    a.conta(velho, QStringLiteral("R"), QStringLiteral("10.00"), c.hoje);
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME, TIPO) VALUES (90, 'INATIVO', 'C')"));
    a.parametro(QStringLiteral("CL_CATCLI_INATIVO"), QStringLiteral("90"));
    {
        PrincipalTeste p(a);
        p.menu({QStringLiteral("Clientes"), QStringLiteral("Classificar Clientes")});
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("O menu \"Classificar Clientes\" tem que estar configurado\npara \"Pedir Senha\"!"));
        // The three customers are ANA, ZECA VELHO and ZULMIRA NOVA, none of whom has a purchase.
        // The second filter shows 0 because they are in the deactivated category by then.
        a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
            t.clica(QStringLiteral("btnFiltrar"));
            EXPECT_EQ(t.texto(QStringLiteral("lblTotal")), QStringLiteral("Total de Clientes Selecionados: 3"));
            t.clica(QStringLiteral("btnDesativar"));
            t.clica(QStringLiteral("btnFiltrar"));
            EXPECT_EQ(t.texto(QStringLiteral("lblTotal")), QStringLiteral("Total de Clientes Selecionados: 0"));
        }));
        // The confirmation and the password are both consumed by the deactivate click, and must be
        // queued before the menu opens the window.
        a.dialogos.responde(Dialogos::Resposta::Sim).digita(QStringLiteral("4321"));
        p.menu({QStringLiteral("Clientes"), QStringLiteral("Clientes Desativados"), QStringLiteral("Desativação automática")});
        // Takes the three customers out of the deactivated category again before the transfer
        // window looks two of them up by name.
        a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = NULL"));
        a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
            t.digita(QStringLiteral("edAntigo"), QStringLiteral("ZECA"));
            t.digita(QStringLiteral("edNovo"), QStringLiteral("ZULMIRA"));
            // Leaving the field triggers the search, which replaces the typed beginning of the
            // name with the full one. The focus moves to the button without pressing it, so the
            // result can be checked first.
            t.foca(QStringLiteral("btnConfirmar"));
            EXPECT_EQ(t.texto(QStringLiteral("edNovo")), QStringLiteral("ZULMIRA NOVA"));
            t.clica(QStringLiteral("btnConfirmar"));
            // EST_MERCADORIA is one of the seven tables the transfer goes through, so its line in
            // the log shows that the work was really started after the password.
            EXPECT_TRUE(t.texto(QStringLiteral("memProcessamento")).contains(QStringLiteral("Checando tabela EST_MERCADORIA...")));
            t.clica(QStringLiteral("btnCancelar"));
        }));
        a.dialogos.digita(QStringLiteral("4321"));
        p.menu({QStringLiteral("Arquivo"), QStringLiteral("Transferência de Cadastro")});
    }
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {velho}).toInt(), 0);
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Clientes desativados com sucesso!")));
}

// Telemarketing from the main menu: the processing of customers with purchases for the one
// employee ticked, then the call found in the search window (the employee filter leaves out the
// other employee's call), a contact recorded on it with its kinship and then changed.
TEST(Telemarketing, JanelasPeloMenu)
{
    Cobrador c;
    AmbienteFinanceiro& a = c.a;
    a.criaPerfil(1, QStringLiteral("ADM"));
    sessao().IdUsuario = a.criaUsuario(QStringLiteral("joao"), QString(), 1);
    sessao().CodPerfil = 1;
    const int outro = a.criaUsuario(QStringLiteral("zeca"), QString(), 1);
    a.executa(QStringLiteral("INSERT INTO CNF_PARENTESCO (CODPARENTESCO, NOME) VALUES (3, 'ESPOSO')"));
    // A pending call of zeca's, present before the processing, so that the search window has
    // something for the employee filter to leave out.
    a.executa(QStringLiteral("INSERT INTO TEL_TELEMARKETING (ID_TELEMARKETING, CODCATEGORIA, ID_FUNCIONARIO, ID_CLIFOR, DTPROCESSAMENTO, "
                             "HRPROCESSAMENTO, DTAGENDAMENTO, STATUS, DETALHE) VALUES (9000, 4, ?, ?, ?, '08:00', ?, 'P', 'OUTRO')"),
              {outro, a.cliente(QStringLiteral("BETO")), c.hoje, c.hoje});
    // Due in 20 days, which puts its issue 10 days back and inside the 30-day purchase period
    // typed in the window.
    a.conta(c.ana, QStringLiteral("R"), QStringLiteral("10.00"), c.hoje.addDays(20));
    PrincipalTeste p(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnIniciar"));   // no employee ticked: refused
        // The first item is joao; the search by his name later finds the call created here. The
        // refused start left the window open, so the second click works in the same one.
        t.widget<QListWidget>(QStringLiteral("lstFuncionarios"))->item(0)->setCheckState(Qt::Checked);
        t.clica(QStringLiteral("cbCompra"));
        // Dates are typed as digits only, without separators.
        t.digita(QStringLiteral("edComDe"), c.hoje.addDays(-30).toString(QStringLiteral("ddMMyyyy")));
        t.digita(QStringLiteral("edComAte"), c.hoje.toString(QStringLiteral("ddMMyyyy")));
        t.clica(QStringLiteral("btnIniciar"));
        EXPECT_EQ(t.texto(QStringLiteral("lblStatus")), QStringLiteral("Processamento concluído!!!"));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    p.menu({QStringLiteral("Telemarketing"), QStringLiteral("Processamento")});
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Escolha os funcionários!!!")));
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.linhas(QStringLiteral("dbgChamadas")), 2);
        t.escolhe(QStringLiteral("cbFuncionario"), QStringLiteral("joao"));
        t.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgChamadas"), QStringLiteral("Cliente")), QStringList{QStringLiteral("ANA")});
        t.clica(QStringLiteral("btnAlterarContato"));   // no contact yet: nothing opens
        // Opens the contact window, which takes the first contact script queued below. The earlier
        // click on the change button must open nothing, or it would use up that script and shift
        // the following ones.
        t.clica(QStringLiteral("btnRegistrar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgContatos"), QStringLiteral("Pessoa do contato")), QStringList{QStringLiteral("MARIDO")});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgContatos"), QStringLiteral("Parentesco")), QStringList{QStringLiteral("ESPOSO")});
        // Now that a contact exists, the change button opens it and runs the second contact
        // script; the grid and the description are already refreshed when the click returns.
        t.clica(QStringLiteral("btnAlterarContato"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgContatos"), QStringLiteral("Hora")), QStringList{QStringLiteral("09:45")});
        EXPECT_EQ(t.texto(QStringLiteral("memDescricaoContato")), QStringLiteral("ligar de novo"));
        t.clica(QStringLiteral("btnCancelaFiltro"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgChamadas")), 2);
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnNovoAgendamento")));
    }));
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.digita(QStringLiteral("edPessoa"), QStringLiteral("marido"));
        t.escolhe(QStringLiteral("cbParentesco"), QStringLiteral("ESPOSO"));
        t.clica(QStringLiteral("btnConfirmar"));
    }));
    // Checks that the stored contact is loaded back, kinship included, then changes only the time
    // and the description.
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("edPessoa")), QStringLiteral("MARIDO"));
        EXPECT_EQ(t.widget<QComboBox>(QStringLiteral("cbParentesco"))->currentText(), QStringLiteral("ESPOSO"));
        t.digita(QStringLiteral("edHora"), QStringLiteral("0945"));
        t.digita(QStringLiteral("memDescricao"), QStringLiteral("ligar de novo"));
        t.clica(QStringLiteral("btnConfirmar"));
    }));
    p.menu({QStringLiteral("Telemarketing"), QStringLiteral("Consulta")});
    // The change has to update the existing row: a count of 2 would mean it was saved as a new
    // contact.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM TEL_CONTATO")).toInt(), 1);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT PESSOA || '|' || CODPARENTESCO || '|' || HORA FROM TEL_CONTATO")), QStringLiteral("MARIDO|3|09:45:00.0000"));
}
