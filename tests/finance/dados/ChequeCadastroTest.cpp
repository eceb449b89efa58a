/*
 * Tests the cheque register from its SQL filters up to its windows and printed report. The filter
 * functions return a statement with its bound values, which the fixture runs directly to compare
 * cheque keys. The window tests register scripts and answers first and then open the window by
 * menu or by AbreChequeConta, so code written earlier in a test often runs later. What a window
 * shows is checked inside its script, and what it stored is read back from the database after it
 * closes. Each test builds its own fixture with the same five cheques.
 */
#include "finance/CadastroCheques.h"
#include "finance/formChequeInclui.h"
#include "framework/ExecutaSql.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "registers/clientes/dmCLF.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QRadioButton>

#include <gtest/gtest.h>

// The cheque register, opened from "Contas > Cadastros > Cheques > Receber".

namespace {

// The starting data for every test here: three open cheques received (100.00, 1234.50 and a
// returned one of 70.00), one settled and compensated, and one of type P. The last must stay out
// of every search for type R. Counts and totals in the tests depend on this exact set, so another
// cheque here would change them.
struct Cheques {
    AmbienteFinanceiro a;
    QDate hoje;
    int ana = 0, casa = 0, fornecedor = 0;
    int chAna = 0, chCasa = 0, chPago = 0, chDevolvido = 0, chProprio = 0;
    Cheques()
    {
        // Today is taken from the server, as the updates below use the database's CURRENT_DATE;
        // the workstation's date could differ from it.
        hoje = DataServidor();
        ana = a.cliente(QStringLiteral("ANA D'ÁVILA"));
        casa = a.cliente(QStringLiteral("CASA AZUL LTDA"));
        fornecedor = a.cliente(QStringLiteral("FORNECEDOR"), QStringLiteral("F"));
        chAna = a.cheque(ana, QStringLiteral("000001"), QStringLiteral("100.00"));
        chCasa = a.cheque(casa, QStringLiteral("000002"), QStringLiteral("1234.50"));
        chPago = a.cheque(ana, QStringLiteral("000003"), QStringLiteral("50.00"));
        chDevolvido = a.cheque(casa, QStringLiteral("000004"), QStringLiteral("70.00"));
        chProprio = a.cheque(fornecedor, QStringLiteral("000005"), QStringLiteral("90.00"), QStringLiteral("P"));
        // The due date puts this cheque ahead of Ana's in the expected lists, where the name alone
        // would put ANA first.
        a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = CURRENT_DATE + 10 WHERE ID_CHEQUE = ?"), {chCasa});
        a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTBAIXA = CURRENT_DATE, DTCOMPENSADO = CURRENT_DATE, HISTORICO = 'DEPOSITADO' "
                                 "WHERE ID_CHEQUE = ?"),
                  {chPago});
        // Only the flag changes: a returned cheque has no settlement date, so it is listed both as
        // open and as returned.
        a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DEVOLVIDO = 1 WHERE ID_CHEQUE = ?"), {chDevolvido});
    }
    // Runs a filter with its bound values and returns the first column, the cheque key, as text.
    // Row order is kept, so callers can check the sorting too.
    QStringList ids(const ConsultaCheques& c)
    {
        QStringList r;
        QSqlQuery q = ExecutaSql(a.db(), c.sql, c.valores);
        while (q.next()) r << q.value(0).toString();
        return r;
    }
};

} // namespace

TEST(CadastroCheques, SituacoesEBuscaComValoresLigados)
{
    Cheques c;
    const QString ana = QString::number(c.chAna), casa = QString::number(c.chCasa), pago = QString::number(c.chPago),
                  dev = QString::number(c.chDevolvido);
    // The comparison is ordered, unlike the text searches below, and so checks the filter's
    // sorting as well as its rows.
    EXPECT_EQ(c.ids(FiltroSituacaoCheques(QStringLiteral("R"), SituacaoCheque::EmAberto, QDate(), QDate())), (QStringList{casa, ana, dev}));
    // The settled cheque has both a settlement and a compensation date, so it answers to this
    // situation and to the next one.
    EXPECT_EQ(c.ids(FiltroSituacaoCheques(QStringLiteral("R"), SituacaoCheque::Compensado, QDate(), QDate())), QStringList{pago});
    EXPECT_EQ(c.ids(FiltroSituacaoCheques(QStringLiteral("R"), SituacaoCheque::Baixados, QDate(), QDate())), QStringList{pago});
    EXPECT_EQ(c.ids(FiltroSituacaoCheques(QStringLiteral("R"), SituacaoCheque::Devolvidos, QDate(), QDate())), QStringList{dev});
    EXPECT_TRUE(c.ids(FiltroSituacaoCheques(QStringLiteral("R"), SituacaoCheque::Todos, c.hoje.addDays(1), c.hoje)).isEmpty());

    struct Caso {
        const char* campo;
        const char* criterio;
        QString texto;
        QStringList esperado;
    };
    // Typed text is matched literally: a quote, % or _ has no special meaning, so CAS_ does not
    // find CASA and % does not find everything. A value is read with its thousands point and
    // decimal comma, so 1.234,5 finds 1234.50. A key that is not a number finds nothing.
    const Caso casos[] = {
        {"NOME", "CONTENHA", QStringLiteral("D'ÁV"), {ana, pago}},
        {"NOME", "COMECE", QStringLiteral("' OR 1=1 --"), {}},
        {"NOME", "COMECE", QStringLiteral("CASA"), {dev, casa}},
        {"NOME", "COMECE", QStringLiteral("CAS_"), {}},
        {"NOME", "CONTENHA", QStringLiteral("%"), {}},
        {"NOME", "QUALQUER TERMO", QStringLiteral("CASA D'ÁVILA"), {ana, pago, dev, casa}},
        {"NOME", "TODOS OS TERMOS", QStringLiteral("CASA AZUL"), {dev, casa}},
        {"VALOR", "COMECE", QStringLiteral("1.234,5"), {casa}},
        {"ID CHQ", "IGUAL", casa, {casa}},
        {"ID CHQ", "IGUAL", QStringLiteral("1 OR 1=1"), {}},
        {"NÚMERO", "IGUAL", QStringLiteral("000004"), {dev}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.campo) + " " + k.criterio + " " + k.texto.toStdString());
        // The field names carry accents, as in NÚMERO, and are decoded as UTF-8; the criteria are
        // plain ASCII.
        QStringList r = c.ids(FiltroTextoCheques(QStringLiteral("R"), QString::fromUtf8(k.campo), QString::fromLatin1(k.criterio), k.texto));
        QStringList esperado = k.esperado;
        // Both sides are sorted as text because only the set of cheques matters here.
        r.sort();
        esperado.sort();
        EXPECT_EQ(r, esperado);
    }
    // None of the searched texts ran as SQL: the five cheques are still there.
    EXPECT_EQ(c.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CHEQUE")).toInt(), 5);
}

// Issuer, branch and number are searched through their tails when every term is long enough, and
// with LIKE otherwise; both give the rows a plain LIKE over the register gives, kept current as the
// cheques change.
TEST(CadastroCheques, BuscaQueContemPelasPontasDoTexto)
{
    Cheques c;
    const QString ana = QString::number(c.chAna), casa = QString::number(c.chCasa), pago = QString::number(c.chPago),
                  dev = QString::number(c.chDevolvido);
    // Writes issuer and branch by direct SQL, not through the register's window, so the search has
    // to follow changes made this way too.
    auto emitente = [&](int id, const QString& e, const QString& agencia) {
        c.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET EMITENTE = ?, AGENCIA = ? WHERE ID_CHEQUE = ?"), {e, agencia, id});
    };
    emitente(c.chAna, QStringLiteral("JOÃO D'ÁVILA SILVA"), QStringLiteral("0123-4"));
    emitente(c.chCasa, QStringLiteral("CASA AZUL 50% SILVA"), QStringLiteral("9876"));
    emitente(c.chPago, QStringLiteral("MARIA SOUZA"), QStringLiteral("0123-4"));
    emitente(c.chDevolvido, QStringLiteral("PEDRO SILVANO"), QStringLiteral("55"));
    // Shares JOÃO, SILVA and the branch with Ana's cheque but is of type P. SILVA JOÃO must
    // therefore still give Ana's alone.
    emitente(c.chProprio, QStringLiteral("JOÃO SILVA"), QStringLiteral("0123-4"));
    // A changed issuer loses its old tails.
    emitente(c.chPago, QStringLiteral("MARIA SOUSA"), QStringLiteral("0123-4"));

    struct Caso {
        const char* campo;
        const char* criterio;
        QString texto;
        QStringList esperado;
    };
    // "A SIL" runs across two words: D'ÁVILA SILVA has it, while 50% SILVA and PEDRO SILVANO have
    // another character before the space. SOUZA finds nothing because that issuer was changed to
    // SOUSA above.
    const Caso casos[] = {
        {"EMITENTE", "CONTENHA", QStringLiteral("SILVA"), {ana, casa, dev}},
        {"EMITENTE", "CONTENHA", QStringLiteral("A SIL"), {ana}},
        {"EMITENTE", "CONTENHA", QStringLiteral("ILVA"), {ana, casa, dev}},
        {"EMITENTE", "CONTENHA", QStringLiteral("LVA"), {ana, casa, dev}},
        {"EMITENTE", "CONTENHA", QStringLiteral("VA"), {ana, casa, dev}},                // too short for the tails
        {"EMITENTE", "CONTENHA", QStringLiteral("SOUZA"), {}},
        {"EMITENTE", "CONTENHA", QStringLiteral("50%"), {casa}},
        {"EMITENTE", "CONTENHA", QStringLiteral("D'ÁV"), {ana}},
        {"EMITENTE", "CONTENHA", QStringLiteral("' OR 1=1 --"), {}},
        {"EMITENTE", "QUALQUER TERMO", QStringLiteral("SOUSA AZUL"), {pago, casa}},
        {"EMITENTE", "QUALQUER TERMO", QStringLiteral("SOUSA ZU"), {pago, casa}},          // one short term: LIKE for all
        {"EMITENTE", "TODOS OS TERMOS", QStringLiteral("SILVA JOÃO"), {ana}},
        {"EMITENTE", "TODOS OS TERMOS", QStringLiteral("SILVA A"), {ana, casa, dev}},      // the long term chooses, both checked
        {"EMITENTE", "TODOS OS TERMOS", QStringLiteral("SILVA ZZZ"), {}},
        {"AGÊNCIA", "CONTENHA", QStringLiteral("123-"), {ana, pago}},
        {"AGÊNCIA", "CONTENHA", QStringLiteral("55"), {dev}},
        {"NÚMERO", "CONTENHA", QStringLiteral("0004"), {dev}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.campo) + " " + k.criterio + " " + k.texto.toStdString());
        QStringList r = c.ids(FiltroTextoCheques(QStringLiteral("R"), QString::fromUtf8(k.campo), QString::fromLatin1(k.criterio), k.texto));
        QStringList esperado = k.esperado;
        r.sort();
        esperado.sort();
        EXPECT_EQ(r, esperado);
    }
    // The register's order holds on the tails' path too: by due date, then name.
    EXPECT_EQ(c.ids(FiltroTextoCheques(QStringLiteral("R"), QStringLiteral("EMITENTE"), QStringLiteral("CONTENHA"), QStringLiteral("SILVA"))),
              (QStringList{casa, ana, dev}));

    // A term too common to choose by still finds every cheque that has it, alone or beside a rare one.
    c.a.executa(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1100) DO BEGIN "
                               "INSERT INTO CNT_CHEQUE (ID_CHEQUE, TIPO, NUMERO, EMITENTE, VALOR) VALUES (50000 + :I, 'R', :I, 'COMUM ' || :I, 1); "
                               "I = I + 1; END END"));
    // Counts the cheques found by issuer; the keys of more than a thousand rows would add nothing.
    auto quantos = [&](const char* criterio, const char* texto) {
        return c.ids(FiltroTextoCheques(QStringLiteral("R"), QStringLiteral("EMITENTE"), QString::fromLatin1(criterio), QString::fromLatin1(texto)))
            .size();
    };
    // OMUM starts inside the word and must still reach all 1100 added cheques.
    EXPECT_EQ(quantos("CONTENHA", "OMUM"), 1100);
    // The 1100 common ones plus the single PEDRO SILVANO.
    EXPECT_EQ(quantos("QUALQUER TERMO", "COMUM SILVANO"), 1101);
    // Of the numbers 1 to 1100, only 1099 contains those four digits, so the rare term leaves one
    // cheque.
    EXPECT_EQ(quantos("TODOS OS TERMOS", "COMUM 1099"), 1);
}

TEST(JanelaCadastroCheques, BaixaCompensacaoEBusca)
{
    Cheques c;
    PrincipalTeste p(c.a);
    // Runs only when the menu call at the end of the test opens the register.
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Cadastro de Cheques a Receber"));
        // The register opens on the open cheques of type R, so the settled one and the type P one
        // are missing.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCheque"), QStringLiteral("Nome")),
                  (QStringList{QStringLiteral("CASA AZUL LTDA"), QStringLiteral("ANA D'ÁVILA"), QStringLiteral("CASA AZUL LTDA")}));
        // 1234.50 + 100.00 + 70.00 = 1404.50.
        EXPECT_EQ(t.texto(QStringLiteral("eTotal")), QStringLiteral("1.404,50"));
        EXPECT_EQ(t.texto(QStringLiteral("eQtde")), QStringLiteral("3"));

        // Settling Ana's cheque with a history.
        t.clicaCelula(QStringLiteral("dbgCheque"), 1, QStringLiteral("Nome"));
        t.clica(QStringLiteral("btnBaixar"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnBaixar")));
        // The window cannot be closed while the settlement panel is waiting for its OK.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnFechar")));
        t.digita(QStringLiteral("eHistoricoBox"), QStringLiteral("pago ao fornecedor"));
        t.clica(QStringLiteral("btnOKBaixa"));
        // The row keeps its place although it is no longer open, so the steps that follow can go
        // on using row 1.
        EXPECT_EQ(t.celula(QStringLiteral("dbgCheque"), 1, QStringLiteral("Situação")), QStringLiteral("BAIXADO"));
        // The history was typed in lower case and is kept in capitals.
        EXPECT_EQ(t.texto(QStringLiteral("eHistorico")), QStringLiteral("PAGO AO FORNECEDOR"));

        // Compensated, then the compensation undone: the settlement stays.
        t.clica(QStringLiteral("btnCompensar"));
        t.clica(QStringLiteral("btnOKCompensacao"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgCheque"), 1, QStringLiteral("Situação")), QStringLiteral("COMPENSADO"));
        // On a cheque already compensated the same button asks for confirmation and undoes it,
        // with no panel to confirm. The answer must be waiting before the click.
        c.a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnCompensar"));
        EXPECT_EQ(t.texto(QStringLiteral("eCompensado")), QString());
        EXPECT_EQ(t.texto(QStringLiteral("eDtBaixa")), c.hoje.toString(QStringLiteral("dd/MM/yyyy")));

        // A correction: the issuer and the returned flag.
        t.clica(QStringLiteral("btnAlterar"));
        t.digita(QStringLiteral("eEmitente"), QStringLiteral("jose d'ávila"));
        t.marca(QStringLiteral("chkDevolvido"), true);
        t.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgCheque"), 1, QStringLiteral("Emitente")), QStringLiteral("JOSE D'ÁVILA"));

        // A search with a quote in it finds by name and breaks nothing.
        t.escolhe(QStringLiteral("cbCampo"), QStringLiteral("NOME"));
        t.escolhe(QStringLiteral("cbCriterio"), QStringLiteral("CONTENHA"));
        t.digita(QStringLiteral("eDescricao"), QStringLiteral("d'ávila"));
        t.clica(QStringLiteral("btnFiltrarDados"));
        QStringList numeros = t.coluna(QStringLiteral("dbgCheque"), QStringLiteral("Número"));
        numeros.sort();
        // The second number is the settled cheque, so a text search is not limited to the open
        // ones.
        EXPECT_EQ(numeros, (QStringList{"000001", "000003"}));
        // The whole text is looked for as a name, so the list and its total become empty; the
        // count after the window closes shows that nothing was deleted.
        t.digita(QStringLiteral("eDescricao"), QStringLiteral("'; DELETE FROM CNT_CHEQUE; --"));
        t.clica(QStringLiteral("btnFiltrarDados"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCheque")), 0);
        EXPECT_EQ(t.texto(QStringLiteral("eTotal")), QStringLiteral("0,00"));

        // A situation with a wrong period is refused; "Todos" without a period lists all.
        t.clica(QStringLiteral("rbSituacao4"));
        // February has no 31st, so the period is refused and the panel stays open for a
        // correction.
        t.digita(QStringLiteral("eDtInicial"), QStringLiteral("31/02/2026"));
        t.clica(QStringLiteral("btnOKPeriodo"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnPeriodo")));
        // The date is blanked in two steps, an empty entry and then Delete.
        t.digita(QStringLiteral("eDtInicial"), QString());
        t.tecla(Qt::Key_Delete);
        t.clica(QStringLiteral("btnOKPeriodo"));
        // The four cheques of type R, whatever their situation; the fifth is of type P.
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCheque")), 4);
        t.clica(QStringLiteral("btnFechar"));
    }));
    p.menu({QStringLiteral("Contas"), QStringLiteral("Cadastros"), QStringLiteral("Cheques"), QStringLiteral("Receber")});
    EXPECT_TRUE(c.a.dialogos.textos().contains(QStringLiteral("Informe as datas corretamente para realizar o filtro!")));
    EXPECT_EQ(c.a.texto(QStringLiteral("SELECT EMITENTE || '|' || DEVOLVIDO || '|' || HISTORICO FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"), {c.chAna}),
              QStringLiteral("JOSE D'ÁVILA|1|PAGO AO FORNECEDOR"));
    // Settling, correcting and searching have neither added nor removed a cheque.
    EXPECT_EQ(c.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CHEQUE")).toInt(), 5);
}

// The cheque of an instalment, as the accounts browser opens it: shown, corrected, deleted with its
// movement reversed while the instalment is open, refused once it is settled.
TEST(JanelaChequeConta, CorrigeExcluiERecusaContaQuitada)
{
    Cheques c;
    const int caixa = c.a.caixa(QStringLiteral("CAIXA LOJA"));
    const int conta = c.a.conta(c.ana, QStringLiteral("R"), QStringLiteral("100.00"), c.hoje.addDays(30));
    // The window shows this account's name as the cheque's cash account.
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODCAIXA = ? WHERE ID_CONTA = ?"), {caixa, conta});
    c.a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"), {conta, c.chAna});
    const int mov = c.a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
    // The entry that deleting the cheque has to reverse: same cheque and cash account, with status
    // N.
    c.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, "
                               "VALOR, HISTORICO) VALUES (?, ?, ?, 2, CURRENT_DATE, 'E', 'N', 100, 'RECEBIMENTO COM CHEQUE')"),
                {mov, caixa, c.chAna});
    // The caller tells the window the instalment's state through these flags, which here say
    // settled although the database row was not changed.
    TSituacaoConta quitada;
    quitada.Cheque = quitada.Quitada = true;
    c.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("eNumero")), QStringLiteral("000001"));
        EXPECT_EQ(t.texto(QStringLiteral("eCaixa")), QStringLiteral("CAIXA LOJA"));
        t.foca(QStringLiteral("eEmitente"));
        // Alt+X asks for the deletion. Here it is refused and the window stays open, so the
        // correction below can go on.
        t.tecla(Qt::Key_X, Qt::AltModifier);
        t.digita(QStringLiteral("eEmitente"), QStringLiteral("maria"));
        t.digita(QStringLiteral("eVencimento"), QString());
        t.tecla(Qt::Key_Delete);
        // Leaving the emptied field is what fills in today's date.
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.texto(QStringLiteral("eVencimento")), DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
        t.clica(QStringLiteral("Salvar"));
    }));
    AbreChequeConta(nullptr, QStringLiteral("R"), conta, quitada);
    EXPECT_EQ(c.a.dialogos.textos().last(), QStringLiteral("Esta conta já foi quitada! Não é possível excluir cheques!"));
    // A settled account's cheque can still be corrected; an emptied due date takes today.
    EXPECT_EQ(c.a.texto(QStringLiteral("SELECT EMITENTE FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"), {c.chAna}), QStringLiteral("MARIA"));
    EXPECT_EQ(c.a.valor(QStringLiteral("SELECT DTVENCIMENTO FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"), {c.chAna}).toDate(), c.hoje);

    TSituacaoConta aberta;
    aberta.Cheque = true;
    // Answers the question that names the cheque, raised by Alt+X while the instalment is open.
    c.a.dialogos.responde(Dialogos::Resposta::Sim);
    c.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.foca(QStringLiteral("eEmitente"));
        t.tecla(Qt::Key_X, Qt::AltModifier);
        // The fields are cleared once the cheque is deleted, and the window stays open until
        // Cancelar.
        EXPECT_EQ(t.texto(QStringLiteral("eNumero")), QString());
        t.clica(QStringLiteral("Cancelar"));
    }));
    AbreChequeConta(nullptr, QStringLiteral("R"), conta, aberta);
    EXPECT_TRUE(c.a.dialogos.textos().contains(QStringLiteral("Deseja excluir o cheque número 000001?")));
    // Deleting is a change of status: the cheque's row remains with E. Its movement turns to T,
    // one movement with status E now exists for the cheque, and the link to the instalment is
    // kept.
    EXPECT_EQ(c.a.texto(QStringLiteral("SELECT STATUS FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"), {c.chAna}), QStringLiteral("E"));
    EXPECT_EQ(c.a.texto(QStringLiteral("SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {mov}), QStringLiteral("T"));
    EXPECT_EQ(c.a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE STATUS = 'E' AND ID_CHEQUE = ?"), {c.chAna}).toInt(), 1);
    EXPECT_EQ(c.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTACHEQUE WHERE ID_CHEQUE = ?"), {c.chAna}).toInt(), 1);

    // A cheque whose movement cannot be reversed is not deleted.
    c.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET STATUS = NULL WHERE ID_CHEQUE = ?"), {c.chAna});
    c.a.dialogos.responde(Dialogos::Resposta::Sim);
    c.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.foca(QStringLiteral("eEmitente"));
        t.tecla(Qt::Key_X, Qt::AltModifier);
        t.clica(QStringLiteral("Cancelar"));
    }));
    AbreChequeConta(nullptr, QStringLiteral("R"), conta, aberta);
    EXPECT_EQ(c.a.dialogos.textos().last(), QStringLiteral("Movimento de caixa não encontrado verifique!"));
    // The status is still null: the failed reversal stopped the deletion before the cheque was
    // marked.
    EXPECT_TRUE(c.a.valor(QStringLiteral("SELECT STATUS FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"), {c.chAna}).isNull());
}

// The cheque list report, from the register's "&Imprimir" as from "Contas > Relatórios >
// Relação de Cheques > Receber": 172 columns, the date of the interval printed after the due date.
TEST(RelacaoCheques, PeloCadastroComIntervaloSituacaoECliente)
{
    Cheques c;
    TdmCLF clf;   // the customer register's data module installs the name search
    // A static hook that outlives the test, so it is cleared again as soon as the windows have
    // closed.
    TformgeImpressao::NomeEmpresa = [] { return QStringLiteral("LOJA MODELO LTDA"); };
    PrincipalTeste p(c.a);
    QList<QStringList> impressos;
    // Answers the print dialog by choosing the screen preview, which opens the window that the
    // next handler reads.
    auto geral = [](QDialog& janela) {
        auto& f = dynamic_cast<TformgeImpressao&>(janela);
        f.rbVideo->setChecked(true);
        f.btnImprimirClick();
        return 0;
    };
    // Copies the preview's lines as it opens, giving one list for each report printed.
    auto video = [&impressos](QDialog& janela) {
        impressos << dynamic_cast<TformRelVideo&>(janela).Linhas;
        return 0;
    };
    const QString de = c.hoje.toString(QStringLiteral("dd/MM/yyyy")), ate = c.hoje.addDays(30).toString(QStringLiteral("dd/MM/yyyy"));
    // Windows take their handlers in the order registered: first the register, then the report's
    // window, then a print dialog and a preview for each of the four reports.
    c.a.dialogos.naJanela(Tela::roteiro([](Tela& t) { t.clica(QStringLiteral("btnImprimir")); }));
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Relação de Cheques à Receber"));
        EXPECT_EQ(t.texto(QStringLiteral("dtpInicial")), de);
        t.digita(QStringLiteral("dtpFinal"), ate);
        t.clica(QStringLiteral("btnImprimir"));   // due date, open
        t.escolhe(QStringLiteral("cbIntervalo"), QStringLiteral("Dt.Baixa"));
        t.clica(QStringLiteral("btnImprimir"));   // settled on... open ones have no settlement date
        // The interval is still by settlement date, so among all situations only the cheque
        // settled today qualifies.
        t.clica(QStringLiteral("rbTodos"));
        t.clica(QStringLiteral("btnImprimir"));
        t.escolhe(QStringLiteral("cbIntervalo"), QStringLiteral("Dt.Emissão"));
        t.digita(QStringLiteral("eNome"), QStringLiteral("casa"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.texto(QStringLiteral("eNome")), QStringLiteral("CASA AZUL LTDA"));
        // Sorting by value puts 70.00 before 1.234,50, the reverse of the order by due date in the
        // first report.
        t.escolhe(QStringLiteral("cbOrdem"), QStringLiteral("Valor"));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    // One pair for each click on print in the script above; a further report there needs another
    // pair here.
    for (int i = 0; i < 4; ++i) c.a.dialogos.naJanela(geral).naJanela(video);
    p.menu({QStringLiteral("Contas"), QStringLiteral("Cadastros"), QStringLiteral("Cheques"), QStringLiteral("Receber")});
    TformgeImpressao::NomeEmpresa = nullptr;
    // ASSERT, because the checks below index the four reports directly.
    ASSERT_EQ(impressos.size(), 4);
    // The title is the start of the second line, up to the first run of two blanks.
    auto titulo = [](const QStringList& l) { return l.value(1).left(l.value(1).indexOf(QLatin1String("  "))); };
    auto cabecalho = [](const QStringList& l) {
        for (const QString& s : l)
            if (s.startsWith(QLatin1String("BCO "))) return s;
        return QString();
    };
    // Keeps the full-width lines that are not the header, a rule or a dotted line, and reduces
    // each to name:value. The name takes 50 characters from position 32 and the value 16 from
    // position 134, so these numbers must follow any change to the column layout.
    auto linhas = [](const QStringList& l) {
        QStringList r;
        for (const QString& s : l)
            if (s.size() == 172 && !s.startsWith(QLatin1String("BCO ")) && !s.startsWith(QLatin1Char('-')) && !s.startsWith(QLatin1Char('.')))
                r << s.mid(32, 50).trimmed() + QLatin1Char(':') + s.mid(134, 16).trimmed();
        return r;
    };
    EXPECT_EQ(titulo(impressos[0]), QStringLiteral("RELACAO DOS CHEQUES A RECEBER - EM ABERTO - DT.VENCIMENTO %1 a %2").arg(de, ate));
    EXPECT_EQ(cabecalho(impressos[0]).size(), 172);
    EXPECT_TRUE(cabecalho(impressos[0]).endsWith(QStringLiteral("VENCTO     EMISSAO   "))) << cabecalho(impressos[0]).toStdString();
    EXPECT_EQ(linhas(impressos[0]),
              (QStringList{QStringLiteral("CASA AZUL LTDA:1.234,50"), QStringLiteral("ANA D'ÁVILA:100,00"), QStringLiteral("CASA AZUL LTDA:70,00")}));
    EXPECT_TRUE(linhas(impressos[1]).isEmpty());
    EXPECT_EQ(linhas(impressos[2]), QStringList{QStringLiteral("ANA D'ÁVILA:50,00")});
    // The last column follows the chosen interval: settlement date here, issue date in the reports
    // before and after.
    EXPECT_TRUE(cabecalho(impressos[2]).endsWith(QStringLiteral("VENCTO     DT.BAIXA  "))) << cabecalho(impressos[2]).toStdString();
    EXPECT_EQ(titulo(impressos[3]), QStringLiteral("RELACAO DOS CHEQUES A RECEBER - TODOS - DT.EMISSAO %1 a %2").arg(de, ate));
    EXPECT_EQ(linhas(impressos[3]), (QStringList{QStringLiteral("CASA AZUL LTDA:70,00"), QStringLiteral("CASA AZUL LTDA:1.234,50")}));
    EXPECT_TRUE(cabecalho(impressos[3]).endsWith(QStringLiteral("VENCTO     EMISSAO   ")));
}
