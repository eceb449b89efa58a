// Invoicing a sale note ("Faturar") as the seller meets it in the note window: the password of
// the employee who invoices, the instalment form, the closing stamps, the invoice-issue queue and
// the kit entry movement, all or nothing; re-opening ("Ativar") and its refusals; the discount
// button with a supervisor's authorisation; the credit release of a note and the release list; the
// payment condition re-pricing the lines; and the rules behind them (consignment ranges, the
// spread of a discount over the lines, the re-spread of instalments).
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/Sessao.h"
#include "framework/dmGER.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "registers/clientes/dmCLF.h"
#include "sales/DescontoVenda.h"
#include "sales/Faturamento.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaCondicao.h"
#include "sales/formVendaLibAuditoria.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QAbstractButton>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the note window through scripted dialogs and checks what each action leaves in the
// database and on screen. The fixture stores one customer, three products, a supervisor, a cash
// account and two payment conditions. A test usually scripts its answers and windows first, opens
// the note window modally, then reads the tables back through linhas() or direct queries. Members
// are built in declaration order and the initialisers below call a, so a has to stay first.
// GoogleTest builds a new fixture for each test, so ids and scripted answers are not carried in
// these members from one test to the next.
struct Faturamento : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;
    int venda = a.tipoNota(QStringLiteral("VENDA"));
    int cli = a.cliente(QStringLiteral("MARIA DA SILVA"), 0);
    int caneta = a.mercadoria(QStringLiteral("CANETA AZUL"), 2.5, 100);
    int caderno = a.mercadoria(QStringLiteral("CADERNO"), 20, 100);
    int estojo = a.mercadoria(QStringLiteral("ESTOJO ESCOLAR (KIT)"), 40, 10);
    // The non-zero codes are fixed here and the constructor inserts rows under exactly these
    // values. supervisor and caixa start at 0 because their ids are handed out while the
    // constructor runs.
    int supervisor = 0, caixa = 0, banco = 7, crediario = 13, dinheiro = 11, condicao = 5, aVista = 6;

    Faturamento()
    {
        // The 20 is the highest discount percentage this profile may authorise. The supervisor
        // created next belongs to profile 2, and the discount test relies on it: 10 % is beyond a
        // limit of 5 but within 20.
        a.criaPerfil(2, QStringLiteral("GERENCIA"), 20);
        supervisor = a.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("ger-9"), 2);
        caixa = a.sys.NovoCodigo(QStringLiteral("CODCAIXA"));
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA) VALUES (?, 'CAIXA LOJA', 1)"), {caixa});
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {caixa, supervisor});
        a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'BANCO DO BRASIL', '001')"), {banco});
        a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (?, 'DINHEIRO', 1)"), {dinheiro});
        // The species code decides which forms a sale may offer, not the name: cash is 1 and store
        // credit is 6. The cheque sale test expects the first to stay in the list and the second
        // to drop out of it.
        a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (?, 'CREDIÁRIO', 6)"), {crediario});
        // Three instalments, no down payment and a rate of 10. The rate is what turns a pen of
        // 2,50 into 2,75 in the re-pricing tests. The cash condition inserted next names no rate,
        // so moving between the two makes a price change visible.
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA, TAXA) VALUES (?, '3X', 3, 0, 10)"),
                  {condicao});
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA) VALUES (?, 'A VISTA', 1, 1)"),
                  {aVista});
        // Sets the instalments 30, 60 and 90 days apart from the start: k = 0 gives 30 for
        // instalment 1, k = 2 gives 90 for instalment 3. These are updates, so the GER_PARCELAS
        // rows must exist once the condition has been inserted; in SQL an UPDATE that matches no
        // row succeeds silently. The distinct intervals also give the due dates an order that a
        // query can sort by.
        for (int k = 0; k < 3; ++k)
            a.executa(QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = ? WHERE CODCONDICAOPAGAMENTO = ? AND CODPARCELAS = ?"),
                      {(k + 1) * 30, condicao, k + 1});
        a.parametro(QStringLiteral("VE_LOCAL_PADRAO"), QString::number(banco));
        // The kit: a pencil case made of two pens and a notebook.
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) VALUES (1, ?, ?, 2)"),
                  {estojo, caneta});
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) VALUES (2, ?, ?, 1)"),
                  {estojo, caderno});
        // Invoicing and re-opening ask for the employee's password.
        a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Faturar Nota"), 2);
        // State 2 makes the button ask for a password, while 0, used by other tests, allows it
        // without asking. With 2 in force a test has to script digita() before it clicks the
        // button.
        a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Ativar Nota"), 2);
    }
    // abreNota() clears this shared tag itself. Clearing it here as well covers a test that ends
    // before reaching its own reset, which would otherwise leave the next note window pointing at
    // this test's note.
    ~Faturamento() override { dmENS->dspMovimentoSaidaTag = 0; }

    // A note of 4 pens, 1 notebook and 2 kits: 10 + 20 + 80 = 110,00, on the 3X condition.
    int notaComKit()
    {
        // The 110 is passed in beside the lines, and parcelas() and several tests expect exactly
        // 110,00. A change to a quantity or price below therefore has to be matched here and in
        // those expectations.
        const int id = a.nota(venda, cli, 110);
        a.item(id, caneta, 4, 2.5);
        a.item(id, caderno, 1, 20);
        a.item(id, estojo, 2, 40);
        // The number matters to the kit test: NV000123 is what the kit movement's own number,
        // KITV000123, is derived from. Condition and form are stored in the note so that the
        // instalment form opens already on 3X.
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = ?, CODFORMAPAGAMENTO = ?, NUMERO = 'NV000123' "
                                 "WHERE ID_MOVIMENTO = ?"),
                  {condicao, crediario, id});
        return id;
    }
    // The note window on one note (single-note mode), driven by `passos`; `seguintes` scripts the
    // windows it opens.
    void abreNota(int id, std::function<void(Tela&)> passos, const std::function<void()>& seguintes = {})
    {
        // The id goes in negated, which is what selects the single-note mode. It is set before the
        // window is built and cleared after the modal call, so that windows opened later through
        // IdMovimentoInicial do not inherit it.
        dmENS->dspMovimentoSaidaTag = -id;
        TformVendaCadastro janela(nullptr);
        // Window scripts are used in the order in which the windows open. The note window opens
        // first, so its script is queued before seguintes adds those for the instalment form, the
        // review or the discount window. Swapping the two would run the wrong steps on the note.
        a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
        // Most callers that open no further window leave this parameter out, and calling an empty
        // std::function throws std::bad_function_call, hence the test.
        if (seguintes) seguintes();
        Dialogos::Modal(janela);
        dmENS->dspMovimentoSaidaTag = 0;
    }
    // The instalment form in sale mode: the note's condition (not changed while closing), the
    // remainder form and its cash account.
    void parcelas()
    {
        // Queues two windows in the order the sale opens them, the form and then the review of its
        // instalments. The expected value is written in, so this helper suits a note from
        // notaComKit() whose value has not been changed.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            EXPECT_EQ(f.texto("lValorNota"), QStringLiteral("110,00"));
            EXPECT_EQ(f.texto("cbCondicaoNV"), QStringLiteral("3X"));
            // The condition is locked here because VE_ACESSA_COND_FECH is not set. The cheque sale
            // test sets it and needs to choose the condition in this form, which is why it scripts
            // its own steps instead of calling parcelas().
            EXPECT_FALSE(f.habilitado("cbCondicaoNV"));
            f.escolhe("cbFormaRestante", QStringLiteral("CREDIÁRIO"));
            f.escolhe("cbCaixaRestante", QStringLiteral("CAIXA LOJA"));
            f.clica("btnOKnv");
        }));
        // The review is accepted as it stands, so the instalments are written with the amounts the
        // form worked out. The test that edits them scripts this second window itself.
        a.dialogos.naJanela([](QDialog& revisao) {
            revisao.accept();
            return int(QDialog::Accepted);
        });
    }
    // Runs a query and gives back one string per row with the columns joined by a bar, so that a
    // whole result can be compared with a list literal. Rows come in the order of the query, so a
    // query that can return several rows needs an ORDER BY to be comparable.
    QStringList linhas(const QString& sql, const QVariantList& valores = {})
    {
        QStringList r;
        QSqlQuery q(a.db());
        q.prepare(sql);
        for (const QVariant& v : valores) q.addBindValue(v);
        // EXPECT is used because GoogleTest's ASSERT macros can stand only in functions returning
        // void. After a failed query next() gives false, so the caller receives an empty list
        // besides the reported error.
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList c;
            // Numbers with decimals (money, percentages) as 2-decimal text.
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                const bool decimal = q.record().field(i).metaType().id() == QMetaType::Double;
                // The null test has to come first: a null converted to a number would print as
                // 0.00 and could not be told from a stored zero. A row of null, 0, 0 and null thus
                // reads |0.00|0.00|. Trimming removes the padding that fixed-width CHAR columns
                // carry.
                c << (v.isNull() ? QString() : decimal ? QString::number(v.toDouble(), 'f', 2) : v.toString().trimmed());
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
};

// Follows a complete invoicing from the click to the stored rows: instalments, closing stamps,
// queue row and kit movement. The two parameters set first switch on different parts.
// VE_FATURAR_FECHA goes with the "Emitir NF:" question, and VE_CLASSIF_PLACA with the kit
// movement; the re-opening test sets only the latter, scripts no answer for that question and
// still expects a kit.
TEST_F(Faturamento, FaturarEscreveParcelasCarimbosFilaEKitNumaTransacao)
{
    a.parametro(QStringLiteral("VE_CLASSIF_PLACA"), QStringLiteral("1"));
    a.parametro(QStringLiteral("VE_FATURAR_FECHA"), QStringLiteral("SIM"));
    const int id = notaComKit();
    // The three answers are scripted in the order in which the flow asks for them: password,
    // confirmation, then the choice about the invoice. A prompt added to or removed from the flow
    // has to be mirrored here.
    a.dialogos.digita(QStringLiteral("ger-9"));      // the invoicing employee's password
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma faturamento da Nota?"
    a.dialogos.escolhe(1);                          // "Emitir NF:" SIM
    abreNota(
        id,
        [&](Tela& t) {
            // The two buttons are opposites: an open note can be invoiced and a closed one
            // re-opened. Checking them before and after the click, in the same window, shows that
            // the window refreshes itself without the note being opened again.
            EXPECT_TRUE(t.habilitado("btnFaturar"));
            EXPECT_FALSE(t.habilitado("btnAtivar"));
            t.clica("btnFaturar");
            EXPECT_FALSE(t.habilitado("btnFaturar"));
            EXPECT_TRUE(t.habilitado("btnAtivar"));
            t.tecla(Qt::Key_Escape);
        },
        [&] { parcelas(); });
    // A scripted answer left over would mean that one of the questions was not asked, so this
    // checks the prompts themselves as well as their outcome.
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.dialogos.textos().first(), QStringLiteral("ATENÇÃO - Não esqueça de tirar o documento fiscal! - ATENÇÃO"));
    // Three instalments summing to the note.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR, ID_CLIFOR FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND (STATUS IS NULL OR STATUS <> 'E') "
                                    "ORDER BY DTVENCIMENTO"),
                     {id}),
              (QStringList{QStringLiteral("36.67|%1").arg(cli), QStringLiteral("36.67|%1").arg(cli), QStringLiteral("36.66|%1").arg(cli)}));
    // The closing stamps: today, the employee whose password was typed.
    EXPECT_EQ(linhas(QStringLiteral("SELECT DTFECHAMENTO = CURRENT_DATE, HORA_FECHOU IS NOT NULL, ID_USRFECHOU, VALORDESCONTO, VALORACRESCIMO "
                                    "FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                     {id}),
              QStringList{QStringLiteral("true|true|%1|0.00|0.00").arg(supervisor)});
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_FATURAMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 1);
    // The kit movement: each kit's components (component quantity x 2 kits) then the kit itself out.
    const int kit = EntradaKitNota(id);
    // EntradaKitNota() gives 0 when a note has no kit movement. The queries below need a real id,
    // so the test stops here instead of reporting several misleading differences.
    ASSERT_GT(kit, 0);
    // The movement carries a value of 0.00: it shifts quantities between the kit and its
    // components without adding to the money of the sale.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TIPO || '|' || CODTIPONOTA || '|' || NUMERO || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {kit}),
              QStringLiteral("1|2|KITV000123|0.00"));
    // The note's 2 kits need 2 × 2 = 4 pens and 2 × 1 = 2 notebooks, and the kit line is −2. The 4
    // loose pens and the loose notebook sold on the same note do not appear. The quantity is cast
    // to an integer because linhas() prints decimal columns with two places, and ordering by the
    // line id checks that components are written before the kit.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_MERCADORIA, CAST(QUANTIDADE AS INTEGER), VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                    "ORDER BY ID_ITENSMOVIMENTO"),
                     {kit}),
              (QStringList{QStringLiteral("%1|4|0.00").arg(caneta), QStringLiteral("%1|2|0.00").arg(caderno),
                           QStringLiteral("%1|-2|0.00").arg(estojo)}));
}

// The instalment form and its review are answered before anything is written, with no transaction
// open on the connection: cancelled, the note stays open with nothing written; confirmed, the
// instalments are written as the review left them (amounts and a due date changed).
TEST_F(Faturamento, ParcelasPerguntadasAntesDeGravarComoARevisaoAsDeixou)
{
    const int id = notaComKit();
    // Counts every instalment of the note without looking at STATUS, so a row that had been
    // written and then flagged as deleted would still show up as a write.
    const QString contasDaNota = QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ?");
    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma faturamento da Nota?"
    // The same clicks serve both rounds: the first ends with the form cancelled, the second goes
    // through to the end. The password and the confirmation are consumed in each round, which is
    // why they are scripted again before the second.
    auto fatura = [&](Tela& t) {
        t.clica("btnFaturar");
        t.tecla(Qt::Key_Escape);
    };
    abreNota(id, fatura, [&] {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            // Tested from inside the open form, because that is the moment in which the program
            // waits for a person. A transaction open at this point would keep its locks for as
            // long as the user took to answer.
            EXPECT_FALSE(Transacao::ativa(dmSYS->SQLConn));
            f.clica("btnCancelarNV");
        }));
    });
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
    EXPECT_EQ(a.valor(contasDaNota, {id}).toInt(), 0);

    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    abreNota(id, fatura, [&] {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            f.escolhe("cbFormaRestante", QStringLiteral("CREDIÁRIO"));
            f.escolhe("cbCaixaRestante", QStringLiteral("CAIXA LOJA"));
            f.clica("btnOKnv");
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
            EXPECT_FALSE(Transacao::ativa(dmSYS->SQLConn));
            // By now the form has been confirmed but the review is still on screen. A count of
            // zero places the writing after the review, which is what lets the edits below reach
            // the stored rows.
            EXPECT_EQ(a.valor(contasDaNota, {id}).toInt(), 0);
            r.clica("btnAlterar");
            // The review starts from 36,67, 36,67 and 36,66. The first two become 40,00 and 33,34
            // while the third is left alone, so 40,00 + 33,34 + 36,66 still makes 110,00, the
            // total the window is expected to show afterwards.
            for (auto [linha, valor] : {std::pair{0, "40,00"}, std::pair{1, "33,34"}}) {
                r.clicaCelula("dbgParcelas", linha, QStringLiteral("Valor"));
                r.digitaNaCelula("dbgParcelas", QStringLiteral("Valor"), QString::fromUtf8(valor));
                r.tecla(Qt::Key_Return);
            }
            r.clicaCelula("dbgParcelas", 2, QStringLiteral("Vencimento"));
            r.digitaNaCelula("dbgParcelas", QStringLiteral("Vencimento"), QStringLiteral("15/12/2099"));
            r.tecla(Qt::Key_Return);
            EXPECT_EQ(r.texto("lTotal"), QStringLiteral("Total: R$ 110,00"));
            r.clica("btnFechar");
        }));
    });
    EXPECT_FALSE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
    // Ordered by id, that is by creation, and not by due date, so that the comparison does not
    // depend on the dates the review changed.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_MOVIMENTO = ? ORDER BY ID_CONTA"), {id}),
              (QStringList{QStringLiteral("40.00"), QStringLiteral("33.34"), QStringLiteral("36.66")}));
    // The typed date lies far beyond anything the 30, 60 and 90 day intervals can produce, so the
    // maximum can come only from the edited row.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT MAX(DTVENCIMENTO) FROM CNT_CONTA WHERE ID_MOVIMENTO = ?"), {id}).toDate(), QDate(2099, 12, 15));
}

// With VE_SALVA_FATURA on, saving an edited note goes straight on to invoice it, using the same
// password, confirmation and instalment form as the button. The note is opened through
// IdMovimentoInicial here instead of the shared tag, so the window is built by hand and abreNota()
// is not used.
TEST_F(Faturamento, SalvarComFaturamentoAutomaticoFaturaANota)
{
    a.parametro(QStringLiteral("VE_SALVA_FATURA"), QStringLiteral("SIM"));
    // Editing is allowed without a password, which leaves the single scripted password for the
    // invoicing that the save starts.
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Alterar Cadastro"), 0);
    const int id = notaComKit();
    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma faturamento da Nota?"
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica("Alterar");
        t.tecla(Qt::Key_S, Qt::AltModifier);   // saved, then invoiced at once
        EXPECT_FALSE(t.habilitado("btnFaturar"));
        EXPECT_TRUE(t.habilitado("btnAtivar"));
        t.tecla(Qt::Key_Escape);
    }));
    // Queued after the note window's script and before the modal call, because the form and its
    // review open while the note window is already running its steps.
    parcelas();
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_USRFECHOU FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), supervisor);
    EXPECT_EQ(linhas(QStringLiteral("SELECT SUM(VALOR) FROM VW_CONTAS WHERE ID_MOVIMENTO = ?"), {id}), QStringList{QStringLiteral("110.00")});

    // A note of no value is only saved.
    const int vazia = a.nota(venda, cli, 0);
    // No password, confirmation or instalment form is scripted for this round: with a value of
    // zero, saving must stop before the invoicing begins. The button stays enabled, since the note
    // is still open.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica("Alterar");
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(t.habilitado("btnFaturar"));
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro outra(nullptr);
    outra.IdMovimentoInicial = vazia;
    Dialogos::Modal(outra);
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {vazia}).isNull());
}

// Makes a late step fail on purpose and checks that nothing done before it survives. The
// instalments are already written when the queue insert is refused, so they can be absent
// afterwards only if all the steps share one transaction that is rolled back.
TEST_F(Faturamento, FalhaEmQualquerPassoDeixaANotaComoEstava)
{
    a.parametro(QStringLiteral("VE_CLASSIF_PLACA"), QStringLiteral("1"));
    a.parametro(QStringLiteral("VE_FATURAR_FECHA"), QStringLiteral("SIM"));
    // The queue refuses its row: the last write before the kit movement fails.
    a.executa(QStringLiteral("CREATE EXCEPTION E_FILA_TESTE 'fila recusada'"));
    // The trigger raises the exception before the row is stored, so the failure comes from the
    // database as a real error in the middle of the invoicing, with no change to the code under
    // test.
    a.executa(QStringLiteral("CREATE TRIGGER T_FILA_TESTE FOR ENS_FATURAMENTO BEFORE INSERT AS BEGIN EXCEPTION E_FILA_TESTE; END"));
    const int id = notaComKit();
    // The count covers the whole table, not just this note, so a row left behind under another or
    // no note would be noticed too.
    const int contas = a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")).toInt();
    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    a.dialogos.escolhe(1);
    abreNota(
        id,
        [&](Tela& t) {
            t.clica("btnFaturar");
            EXPECT_TRUE(t.habilitado("btnFaturar"));   // still open
            t.tecla(Qt::Key_Escape);
        },
        [&] { parcelas(); });
    // The database's own text has to reach the user, and as the last message shown: nothing may
    // report success after it.
    EXPECT_TRUE(a.dialogos.textos().last().contains(QStringLiteral("fila recusada")));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")).toInt(), contas);
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_FATURAMENTO")).toInt(), 0);
    // 0 means that no kit movement exists for the note. That step comes after the failing one, so
    // this confirms that the sequence stopped there.
    EXPECT_EQ(EntradaKitNota(id), 0);
}

// Covers two ways of leaving without a known employee: a button that does not ask for a password,
// refused with instructions on how to configure it, and a prompt that is cancelled, which ends the
// operation. In both cases the note stays open and no instalment is written.
TEST_F(Faturamento, DireitoSemSenhaOuSenhaCanceladaNaoFatura)
{
    const int id = notaComKit();
    // The right is changed in the table while the note window stays open, between the first click
    // and the second. The test therefore depends on the right being looked up at each click and
    // not just once when the window is built.
    const QString direito = QStringLiteral("UPDATE USR_ACESSO SET STATUS = ? WHERE OPCAO = 'Faturar Nota'");
    a.executa(direito, {0});   // allowed, no password
    abreNota(id, [&](Tela& t) {
        t.clica("btnFaturar");
        a.executa(direito, {2});
        a.dialogos.digita(std::nullopt);   // the prompt cancelled
        t.clica("btnFaturar");
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral(
        "O botão de \"Faturar Nota\" tem que estar configurado\rpara \"Pedir Senha\", para que seja registrado o funcionário que\r"
        "está efetuando a operação!\n\nPara configurar: tecle Ctrl+P nesta janela e marque \"Pedir Senha\" no botão.")));
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")).toInt(), 0);
}

// An invoicing refused after the employee typed his password (a note without value that is not a
// return) writes nothing and forgets who was invoicing: a later settlement is not stamped with him.
TEST_F(Faturamento, FaturarRecusadoDepoisDaSenhaEsqueceQuemFatura)
{
    const int id = notaComKit();
    // The lines keep their prices and only the stored note value is zeroed, so the refusal has to
    // come from VALORNOTA and not from a sum of the lines.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = 0 WHERE ID_MOVIMENTO = ?"), {id});
    // No confirmation is scripted after the password, because the value is checked before that
    // question is reached.
    a.dialogos.digita(QStringLiteral("ger-9"));
    abreNota(id, [&](Tela& t) {
        t.clica("btnFaturar");
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Nota não possui valor!\r\rSomente notas com Tipo de Lançamento "
                                                            "\"Troca/Devolução\"\rpodem ser fechadas sem valor!")));
    // The employee is kept in the session, which outlives the note window. If the refusal left it
    // filled, a settlement made later would carry the name of someone who had only tried to
    // invoice; 0 stands for nobody.
    EXPECT_EQ(sessao().FuncionarioBaixa, 0);
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
}

// A sale without a registered customer has nobody to charge instalments to. Here it is accepted as
// a cheque sale, which narrows the forms offered and charges the accounts to the customer named in
// VE_CLIENTE_CH_SC. The same test covers "Diversas Formas", whose effect is seen after the note
// has been closed.
TEST_F(Faturamento, VendaSemCadastroEmChequeSoOfereceFormasDoChequeEDiversasFormasAbreAsParcelas)
{
    // A walk-in sale on three instalments, accepted as a cheque sale charged to the cheque customer.
    a.parametro(QStringLiteral("VE_ACESSA_COND_FECH"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_ACEITA_CH_SC"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_CLIENTE_CH_SC"), QString::number(cli));
    a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (21, 'CHEQUE PRÉ', 2)"));
    // Adds a card form next to the cheque one so that the filtered list has something to leave out
    // besides the store credit of the fixture.
    a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (22, 'VISA', 4)"));
    const int id = notaComKit();
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CLIENTECADASTRADO = 'N', ID_CLIFOR = NULL WHERE ID_MOVIMENTO = ?"), {id});
    QList<int> abertas;
    // Replaces the action that opens the instalments with one that just notes the id it is given,
    // so no further window has to be scripted. The lambda holds a reference to the local list, so
    // it must be taken out again before the test ends.
    DefineParcelasNota([&](int nota) { abertas << nota; });
    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.escolhe(1);                          // "Venda Cheque"
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma faturamento da Nota?"
    QStringList formas;
    abreNota(
        id, [&](Tela& t) {
            t.clica("btnFaturar");
            t.tecla(Qt::Key_Escape);
        },
        [&] {
            a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
                // The list is copied while the form is open and examined after it has closed, when
                // the combo box itself can no longer be read.
                formas = f.itens("cbFormaRestante");
                f.escolhe("cbCondicaoNV", QStringLiteral("3X"));
                f.escolhe("cbFormaRestante", QStringLiteral("CHEQUE PRÉ"));
                f.escolhe("cbCaixaRestante", QStringLiteral("CAIXA LOJA"));
                f.marca("chkDiversasFormas", true);
                f.clica("btnOKnv");
            }));
            a.dialogos.naJanela([](QDialog& revisao) {
                revisao.accept();
                return int(QDialog::Accepted);
            });
        });
    // An empty function removes the recording lambda. Left installed, it would point at a list
    // that is destroyed when this test returns, and the next note closed with "Diversas Formas"
    // would write through that reference.
    DefineParcelasNota({});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // Cash, cheque and the species 5 only: neither the card nor the store credit.
    EXPECT_TRUE(formas.contains(QStringLiteral("CHEQUE PRÉ")));
    EXPECT_TRUE(formas.contains(QStringLiteral("DINHEIRO")));
    EXPECT_FALSE(formas.contains(QStringLiteral("VISA")));
    EXPECT_FALSE(formas.contains(QStringLiteral("CREDIÁRIO")));
    // The note itself has no customer, yet all three accounts must carry cli, so the customer
    // comes from the parameter. The messages shown are printed on failure, because an earlier
    // refusal would be the likeliest reason for a wrong count.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND ID_CLIFOR = ?"), {id, cli}).toInt(), 3) << a.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
    // "Diversas Formas": the instalments are opened once the note is closed.
    EXPECT_EQ(abertas, QList<int>{id});
}

TEST_F(Faturamento, ParcelasExistentesSaoAjustadasAoValorDaNota)
{
    const int id = notaComKit();
    // Instalments of an older value (100,00): scaled to 110,00, the last taking the cents.
    a.conta(cli, id, 33.33);
    a.conta(cli, id, 33.33);
    a.conta(cli, id, 33.34);
    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    // No instalment form is scripted: a note that already has instalments keeps them, adjusted,
    // instead of asking for new ones.
    abreNota(id, [&](Tela& t) {
        t.clica("btnFaturar");
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Os valores das parcelas serão ajustados devido\rà mudança nos valores da Nota!")));
    EXPECT_EQ(linhas(QStringLiteral("SELECT SUM(VALOR) FROM CNT_CONTA WHERE ID_MOVIMENTO = ?"), {id}), QStringList{QStringLiteral("110.00")});
    // The factor is 110 / 100 = 1.1. The first two become 33.33 × 1.1 = 36.663, rounded to 36.66,
    // and the last is what remains, 110 − 73.32 = 36.68, so that the sum matches the note to the
    // cent.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_MOVIMENTO = ? ORDER BY ID_CONTA"), {id}),
              (QStringList{QStringLiteral("36.66"), QStringLiteral("36.66"), QStringLiteral("36.68")}));
    EXPECT_FALSE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
}

// Takes one note through its whole cycle: invoiced, refused twice when re-opened, re-opened, and
// invoiced again. Each stage relies on the rows left by the previous one, so the order of the
// blocks cannot be changed.
TEST_F(Faturamento, AtivarMarcaParcelasExcluidasERecusaPagaOuNegociada)
{
    a.parametro(QStringLiteral("VE_CLASSIF_PLACA"), QStringLiteral("1"));
    const int id = notaComKit();
    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    abreNota(id, [&](Tela& t) { t.clica("btnFaturar"); }, [&] { parcelas(); });
    const QStringList contas = linhas(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE ID_MOVIMENTO = ? ORDER BY ID_CONTA"), {id});
    // The blocks below use the first and second ids by index, so a shorter list has to end the
    // test here.
    ASSERT_EQ(contas.size(), 3);

    // One paid instalment blocks it; an agreement made of one lists the new account.
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = CURRENT_DATE WHERE ID_CONTA = ?"), {contas[0].toInt()});
    const int acordo = a.conta(cli, 0, 73.33);
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_ACORDODUPLICATA = 900, DUPLICATA = 'AC0000000001', DTVENCIMENTO = '2027-01-10' "
                             "WHERE ID_CONTA = ?"),
              {acordo});
    // Two rows make up the negotiation: the account created above stands for agreement 900 and
    // carries its number, and this one records that the note's second instalment was taken into
    // it. The refusal has to get from the instalment, through 900, to the account whose number,
    // value and due date it prints.
    a.executa(QStringLiteral("INSERT INTO CNT_CONTASACORDODUPLICATA (ID_CONTA, ID_ACORDODUPLICATA) VALUES (?, 900)"), {contas[1].toInt()});
    a.dialogos.digita(QStringLiteral("ger-9")).responde(Dialogos::Resposta::Nao);
    a.dialogos.digita(QStringLiteral("ger-9"));
    abreNota(id, [&](Tela& t) {
        t.clica("btnAtivar");
        // Clearing the payment between the two clicks leaves the agreement as the sole obstacle,
        // so the second refusal can be told apart from the first.
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = NULL WHERE ID_CONTA = ?"), {contas[0].toInt()});
        t.clica("btnAtivar");
    });
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral(
        "Impossível ativar esta nota!\r\rExiste uma negociação (duplicata ou acordo) envolvendo\ruma ou mais parcelas desta nota!\r\r"
        "Nº:AC0000000001 - Valor:73,33 - Vencto:10/01/2027\r")));
    EXPECT_FALSE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());

    // Without them: the instalments flagged deleted, the stamps cleared, the kit movement emptied.
    a.executa(QStringLiteral("DELETE FROM CNT_CONTASACORDODUPLICATA"));
    a.dialogos.digita(QStringLiteral("ger-9")).responde(Dialogos::Resposta::Sim);
    abreNota(id, [&](Tela& t) {
        t.clica("btnAtivar");
        EXPECT_TRUE(t.habilitado("btnFaturar"));
    });
    // The rows are kept and marked with E instead of being removed, so all three can still be
    // counted. Queries for the live instalments have to leave that mark out.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND STATUS = 'E'"), {id}).toInt(), 3);
    // Three empty columns and 0.00: date, time and employee go back to null, while the down
    // payment is set to zero.
    EXPECT_EQ(linhas(QStringLiteral("SELECT DTFECHAMENTO, HORA_FECHOU, ID_USRFECHOU, VALORENTRADA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringList{QStringLiteral("|||0.00")});
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'CNA'")).toInt(), 3);
    // The audit row must name the person whose password was typed for the re-opening, which here
    // is the supervisor.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODUSUARIO FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MOV' AND ALTERACAO = 'ATIVOU NOTA' "
                                     "AND CODTABELA = ?"),
                      {id}),
              QString::number(supervisor));
    const int kit = EntradaKitNota(id);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {kit}).toInt(), 0);

    // Invoiced again: new instalments, the same kit movement filled again.
    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    abreNota(id, [&](Tela& t) { t.clica("btnFaturar"); }, [&] { parcelas(); });
    // The id must be the same as before. Re-opening empties the kit movement but keeps its row,
    // and invoicing again fills that row instead of creating a second movement for the note.
    EXPECT_EQ(EntradaKitNota(id), kit);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {kit}).toInt(), 3);
    // By now CNT_CONTA holds six rows for the note, three of them flagged E and three new. A sum
    // over the table would give 220.00; the view leaves the flagged ones out and gives 110.00.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SUM(VALOR) FROM VW_CONTAS WHERE ID_MOVIMENTO = ?"), {id}), QStringList{QStringLiteral("110.00")});
}

// Exercises both levels of authorisation. The first password opens the discount window, and the
// second is asked for when the percentage goes beyond the parameter's 5 %. What counts then is the
// maximum in the profile of the person typing: 20 lets 10 % through, and 3 refuses 15 %.
TEST_F(Faturamento, DescontoAlemDoLimiteAutorizadoPorSenhaCarimbaQuemAutorizou)
{
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("5"));
    a.parametro(QStringLiteral("VE_EXIBIR_DESCONTO"), QStringLiteral("SIM"));   // discounts through the button only
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Efetuar Desconto na Nota"), 2);
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Dar desconto além do permitido"), 2);
    const int id = notaComKit();
    a.dialogos.digita(QStringLiteral("ger-9"));   // the discount button
    a.dialogos.digita(QStringLiteral("ger-9"));   // beyond the 5 % limit: the supervisor (up to 20 %)
    abreNota(
        id,
        [&](Tela& t) {
            EXPECT_FALSE(t.visivel("sbParcelas"));   // "Desconto" stands in its place
            t.clica("btnDesconto");
            EXPECT_EQ(t.texto("dbeDesconto"), QStringLiteral("11,00"));
            EXPECT_EQ(t.texto("dbeTotalNota"), QStringLiteral("99,00"));
            EXPECT_EQ(t.texto("Responsável Desconto:"), QStringLiteral("GERENTE"));
        },
        [&] {
            a.dialogos.naJanela(Tela::roteiro([&](Tela& d) {
                EXPECT_TRUE(d.visivel("pnPecas"));
                // The percentage is typed, and Return makes the window work out the money: 10 % of
                // 110,00 is 11,00, leaving a note of 99,00.
                d.digita("DBEdit2", QStringLiteral("10"));
                d.tecla(Qt::Key_Return);
                EXPECT_EQ(d.texto("dbeValor"), QStringLiteral("11,00"));
                d.clica("btnConfirmaData");
            }));
        });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // ID_USRCONFERIU holds the employee who authorised the discount. Date and time are compared
    // inside the query, so the test needs no fixed clock.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALORDESCONTO, DESCONTOPERCENTUAL, VALORNOTA, ID_USRCONFERIU, DT_DESCONTO = CURRENT_DATE, "
                                    "HR_DESCONTO IS NOT NULL FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                     {id}),
              QStringList{QStringLiteral("11.00|10.00|99.00|%1|true|true").arg(supervisor)});

    // A profile whose maximum is below the parameter's may not go beyond it.
    a.criaPerfil(3, QStringLiteral("CAIXA"), 3);
    a.criaUsuario(QStringLiteral("CAIXA"), QStringLiteral("cx-3"), 3);
    a.dialogos.digita(QStringLiteral("ger-9"));
    // The first password still belongs to the supervisor, because the discount button itself must
    // be passed. The second is the cashier's, whose maximum of 3 is lower even than the general
    // limit of 5.
    a.dialogos.digita(QStringLiteral("cx-3"));
    abreNota(id, [&](Tela& t) { t.clica("btnDesconto"); },
             [&] {
                 a.dialogos.naJanela(Tela::roteiro([&](Tela& d) {
                     d.digita("DBEdit2", QStringLiteral("15"));
                     d.tecla(Qt::Key_Return);
                     d.clica("btnConfirmaData");
                 }));
             });
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Desconto não permitido!"));
    // The earlier discount of 11.00 is still in place: a refused attempt neither replaces nor
    // clears what was stored before.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALORDESCONTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringList{QStringLiteral("11.00")});
}

// A discount that changes the value of a note with instalments: the notice that they will be made
// again is shown once the discount's transaction is over, and the instalments are deleted with it.
TEST_F(Faturamento, DescontoAvisaDasParcelasDepoisDeGravar)
{
    // Stands in front of the scripted dialogs and passes each call on, so answers and window
    // scripts work as usual. It adds one thing: messages shown while a transaction is open are
    // recorded, which the script alone could not tell.
    struct ConfereTransacao : Dialogos::Provedor {
        DialogosRoteiro& roteiro;
        QStringList dentroDaTransacao;
        explicit ConfereTransacao(DialogosRoteiro& r) : roteiro(r) {}
        Dialogos::Resposta mensagem(const QString& texto, const QString& titulo, Dialogos::Icone icone, Dialogos::Botoes botoes) override
        {
            // The check has to be made at the moment the message appears. After the window has
            // closed, nothing would show whether the transaction was still open when the user was
            // made to wait.
            if (Transacao::ativa(dmSYS->SQLConn)) dentroDaTransacao << texto;
            return roteiro.mensagem(texto, titulo, icone, botoes);
        }
        std::optional<QString> entrada(const QString& titulo, const QString& rotulo, const QString& inicial, bool oculto) override
        {
            return roteiro.entrada(titulo, rotulo, inicial, oculto);
        }
        int pergunta(const QString& titulo, const QString& mensagem, const QStringList& legendas, int foco, bool negrito) override
        {
            return roteiro.pergunta(titulo, mensagem, legendas, foco, negrito);
        }
        int modal(QDialog& janela) override { return roteiro.modal(janela); }
    } provedor(a.dialogos);
    // With a limit of 20 the 10 % typed below needs no second authorisation, so one password is
    // enough.
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("20"));
    a.parametro(QStringLiteral("VE_EXIBIR_DESCONTO"), QStringLiteral("SIM"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Efetuar Desconto na Nota"), 2);
    const int id = notaComKit();
    const int parcela = a.conta(cli, id, 110);
    // The provider is a local object installed by address, so it has to be replaced before this
    // test returns. The scripting calls still go to a.dialogos, where the forwarded calls find
    // them.
    Dialogos::defineProvedor(&provedor);
    a.dialogos.digita(QStringLiteral("ger-9"));
    abreNota(id, [&](Tela& t) { t.clica("btnDesconto"); },
             [&] {
                 a.dialogos.naJanela(Tela::roteiro([&](Tela& d) {
                     d.digita("DBEdit2", QStringLiteral("10"));
                     d.tecla(Qt::Key_Return);
                     d.clica("btnConfirmaData");
                 }));
             });
    Dialogos::defineProvedor(&a.dialogos);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_TRUE(a.dialogos.textos().join(QLatin1Char('|')).contains(QStringLiteral("O Valor Anterior da Nota foi modificado!")))
        << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    // Should a message appear too early, its text is printed, which tells the maintainer which
    // notice was moved inside the transaction.
    EXPECT_TRUE(provedor.dentroDaTransacao.isEmpty()) << provedor.dentroDaTransacao.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringList {QStringLiteral("99.00")});
    // The instalment of 110 no longer fits a note of 99 and is flagged E, as re-opening does,
    // instead of being removed from the table.
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS FROM CNT_CONTA WHERE ID_CONTA = ?"), {parcela}), QStringList {QStringLiteral("E")});
}

// The discount of a service order is one write: when the note's save is refused ("Cliente
// obrigatório!") the services' discount typed beside the goods' is not kept either, and the
// refusal is shown once the transaction is over.
TEST_F(Faturamento, DescontoDaOrdemDeServicoRecusadoNaoGuardaODosServicos)
{
    // The shared sale type is turned into a service type, and the line of business is set below.
    // These two settings, with the service row inserted further down, put the services panel
    // beside the goods in the discount window.
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {venda});
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("20"));
    a.parametro(QStringLiteral("VE_DESC_MAX_SERV"), QStringLiteral("20"));
    a.parametro(QStringLiteral("VE_EXIBIR_DESCONTO"), QStringLiteral("SIM"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Efetuar Desconto na Nota"), 2);
    const int id = notaComKit();
    // The service part is worth 100 and starts with discounts of zero, not null. That is why a
    // refused attempt is expected to read 0.00 in these columns, while the note's own untouched
    // discount reads empty.
    a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, DESCPERCENTUALSERV, VALORDESCONTOSERVICO) "
                             "VALUES (?, 100, 0, 0)"),
              {id});
    // The same answers are given twice, once with the customer missing and once with it present.
    // The different outcomes can then be put down to the note and not to what was typed.
    auto desconto = [&] {
        a.dialogos.digita(QStringLiteral("ger-9"));
        abreNota(id, [&](Tela& t) { t.clica("btnDesconto"); },
                 [&] {
                     a.dialogos.naJanela(Tela::roteiro([&](Tela& d) {
                         EXPECT_TRUE(d.visivel("pnServ"));
                         // In this layout the goods percentage goes into DBEdit1 and the services
                         // percentage into DBEdit4, whereas the goods-only window takes it in
                         // DBEdit2. The typed 10 gives 11.00 on goods of 110, and the 5 gives 5.00
                         // on services of 100.
                         d.digita("DBEdit1", QStringLiteral("10"));
                         d.tecla(Qt::Key_Return);
                         d.digita("DBEdit4", QStringLiteral("5"));
                         d.tecla(Qt::Key_Return);
                         EXPECT_EQ(d.texto("DBEdit5"), QStringLiteral("5,00"));
                         d.clica("btnConfirmaData");
                     }));
                 });
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    };
    // Reads the note and its service row in one query, because the point of the test is that the
    // two are written together or not at all.
    auto gravado = [&] {
        return linhas(QStringLiteral("SELECT M.VALORDESCONTO, S.VALORDESCONTOSERVICO, S.DESCPERCENTUALSERV, M.ID_USRCONFERIU "
                                     "FROM ENS_MOVIMENTO M JOIN ENS_ORDEMSERVICO S ON S.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                      {id});
    };

    // The service notes of this shop require the customer, and this one has lost it.
    a.parametro(QStringLiteral("VE_OS_CLIOBRIGATORIO"), QStringLiteral("S"));
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = NULL WHERE ID_MOVIMENTO = ?"), {id});
    desconto();
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Cliente obrigatório!"));
    // Null, zero, zero, null: neither the goods discount nor the services one was kept, and nobody
    // was stamped as having given it.
    EXPECT_EQ(gravado(), QStringList{QStringLiteral("|0.00|0.00|")});

    // With its customer the same answers are written together, stamped with who gave them.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = ? WHERE ID_MOVIMENTO = ?"), {cli, id});
    desconto();
    EXPECT_EQ(gravado(), QStringList{QStringLiteral("11.00|5.00|5.00|%1").arg(supervisor)});
}

TEST_F(Faturamento, CondicaoDePagamentoRefazOsPrecosDasLinhas)
{
    const int id = notaComKit();
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = ? WHERE ID_MOVIMENTO = ?"), {aVista, id});
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Alterar Cadastro"), 0);
    // The notebook's gross price is made 30 while its unit price stays 20, so the result shows
    // which of them was the base: 33,00 comes from the gross price, and 22,00 would have come from
    // the unit price.
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET PRECOBRUTO = 30, ID_MOVIMENTOORIGEM = 1 WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
              {id, caderno});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica("Alterar");
        // The condition is chosen for a seller.
        t.foca("dblcbPlano");
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Escolha o Vendedor!"));
        // Entering the condition box without a seller shows the message and moves the focus to the
        // seller box, so the user cannot stay in the condition box until one has been chosen.
        EXPECT_EQ(t.focado(), QStringLiteral("dblVendedor"));
        t.escolhe("dblVendedor", QStringLiteral("GERENTE"));
        t.foca("dblcbPlano");
        t.escolhe("dblcbPlano", QStringLiteral("3X"));
        t.foca("dbeDescPerc");
        // 10 % on the condition: pens 2,75, the notebook from its gross price 33,00, kits 44,00.
        EXPECT_EQ(t.coluna("dbgProdutos", QStringLiteral("Pr.Unitário")),
                  (QStringList{QStringLiteral("2,75"), QStringLiteral("33,00"), QStringLiteral("44,00")}));
        // 4 × 2,75 + 33,00 + 2 × 44,00 = 132,00. The prices change when the condition box is left,
        // which is why the focus is moved away before they are read.
        EXPECT_EQ(t.texto("dbeTotalNota"), QStringLiteral("132,00"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORNOTA || '|' || CODCONDICAOPAGAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("132.00|%1").arg(condicao));
}

// While a condition is being chosen the box offers the active conditions that are not card
// conditions; once left, every active one. A condition stored without the active mark counts as
// active. Conditions changed without re-pricing keep the choosing list until the box is entered again.
TEST_F(Faturamento, CaixaDaCondicaoOfereceAsAtivasENaoCartaoAoEscolher)
{
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TIPO) VALUES (20, 'CARTAO 2X', 2, 'C')"));
    // The extra conditions differ in one trait each: the one above is a card condition, this one
    // is inactive, and the next has neither mark. Every filter of the box thus has a row it should
    // drop or keep.
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ATIVO) VALUES (21, 'ANTIGA', 1, 'N')"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ATIVO, TIPO) "
                             "VALUES (22, 'SEM MARCA', 1, NULL, NULL)"));
    const int id = notaComKit();
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Alterar Cadastro"), 0);
    const QStringList escolhendo{QStringLiteral("3X"), QStringLiteral("A VISTA"), QStringLiteral("SEM MARCA")};
    const QStringList ativas{QStringLiteral("3X"), QStringLiteral("A VISTA"), QStringLiteral("CARTAO 2X"), QStringLiteral("SEM MARCA")};
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica("Alterar");
        t.escolhe("dblVendedor", QStringLiteral("GERENTE"));
        t.foca("dblcbPlano");
        EXPECT_EQ(t.itens("dblcbPlano"), escolhendo);
        EXPECT_EQ(t.texto("dblcbPlano"), QStringLiteral("3X"));
        t.foca("dbeDescPerc");   // left unchanged
        EXPECT_EQ(t.itens("dblcbPlano"), ativas);
        EXPECT_EQ(t.texto("dblcbPlano"), QStringLiteral("3X"));

        // The parameter is changed with the window already open, so it must be read when the
        // condition changes. With the value 1 the new condition is accepted and the lines keep
        // their prices.
        a.parametro(QStringLiteral("VE_MUDANCA_CPAGTO"), QStringLiteral("1"));
        t.foca("dblcbPlano");
        t.escolhe("dblcbPlano", QStringLiteral("SEM MARCA"));
        t.foca("dbeDescPerc");
        // Leaving the box has a different effect from before. The full list came back in the first
        // pass, but here, without re-pricing, the shorter one for choosing stays in place.
        EXPECT_EQ(t.itens("dblcbPlano"), escolhendo);
        EXPECT_EQ(t.coluna("dbgProdutos", QStringLiteral("Pr.Unitário")),
                  (QStringList{QStringLiteral("2,50"), QStringLiteral("20,00"), QStringLiteral("40,00")}));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODCONDICAOPAGAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("22"));
}

// Opens the condition window directly over a value of 100, without a note. Each column shows the
// instalment for one kind of payment, using the rate set for that species if the condition has one
// and otherwise the condition's own rate.
TEST_F(Faturamento, EscolhaDaCondicaoMostraOsValoresPorEspecie)
{
    // A rate of 20 for species 3 overrides the 10 of the 3X condition. The two cells checked below
    // come from 100 × 1,20 / 3 = 40,00 and 100 × 1,10 / 3 = 36,67.
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (?, 3, 20)"), {condicao});
    a.dialogos.escolhe(3);   // "Cartão"
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto("lValor"), QStringLiteral("Valor Bruto: R$ 100,00"));
        EXPECT_EQ(t.coluna("dbgCondicao", QStringLiteral("Código")), (QStringList{QStringLiteral("3X"), QStringLiteral("A VISTA")}));
        EXPECT_EQ(t.celula("dbgCondicao", 0, QStringLiteral("Cartão")), QStringLiteral("3x40,00"));   // 20 % on card
        EXPECT_EQ(t.celula("dbgCondicao", 0, QStringLiteral("Cheque")), QStringLiteral("3x36,67"));   // the condition's 10 %
        t.foca("dbgCondicao");
        t.tecla(Qt::Key_Return);
    }));
    TformVendaCondicao c(nullptr, 100);
    Dialogos::Modal(c);
    // The scripted choice counts from 1 and the result from 0, so button 3, "Cartão", gives 2.
    // This is a position in the list of buttons and not a species code: in the F4 test the fourth
    // button stores species 6.
    EXPECT_EQ(c.FormaEscolhida, 2);
    EXPECT_EQ(c.CondicaoEscolhida, condicao);
    // Only the first four captions are compared, because their order is what gives the chosen
    // position its meaning.
    EXPECT_EQ(a.dialogos.mensagens().last().legendas.mid(0, 4),
              (QStringList{QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QStringLiteral("Cartão"), QStringLiteral("Crediário")}));
}

// The first half blocks a note that exceeds the customer's credit and has a supervisor release it.
// The second half uses that same note in the release list, with release rows inserted by hand to
// exercise the filter.
TEST_F(Faturamento, LiberacaoDeCreditoDaNotaEListaDeAuditoria)
{
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"), 2);
    // The limit of 50 is chosen to be exceeded by the three notebooks added below, 3 × 20 = 60.
    // The note starts at zero, so the block comes from adding the item.
    a.executa(QStringLiteral("UPDATE CLF_CLIENTE SET LIMITECREDITO = 50 WHERE ID_CLIFOR = ?"), {cli});
    const int id = a.nota(venda, cli, 0);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica("Alterar");
        t.clica("sbGridInsereProd");
        t.digita("edtCodigo", QString::number(caderno));
        t.tecla(Qt::Key_Return);
        t.digita("dbeQtdeProduto", QStringLiteral("3"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.texto("dbeTotalNota"), QStringLiteral("60,00"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    a.dialogos.digita(QStringLiteral("ger-9"));   // the supervisor releases the note
    a.dialogos.naJanela(Tela::roteiro([&](Tela& l) {
        EXPECT_EQ(l.texto("dbeMotivo"), QStringLiteral("LIMITE DE CREDITO ESTOURADO"));
        l.escolhe("dbcTipoLiberado", QStringLiteral("Liberado"));
        // 40 is above nothing that matters: the note will be worth 60, so the amount is refused
        // and the release window stays open for the second try with 100. Both attempts belong to
        // one script because the window does not close in between.
        l.digita("dbeValorLiberado", QStringLiteral("40"));
        l.clica("btnConfirmaLim");   // below the note's new value: refused, the box stays
        l.digita("dbeValorLiberado", QStringLiteral("100"));
        l.clica("btnConfirmaLim");
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral(
        "Apos salvar este ítem o novo Valor desta Nota será:\r60,00\r\rEste novo Valor ultrapassará o Limite Máximo Permitido!\r\r"
        "Limite Atual desta nota: 40,00")));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODLIBEROU, VALORLIBERADO, TIPOLIBERADO, MOTIVOBLOQUEIO FROM ENS_MOVIMENTOLIBERACAO WHERE ID_MOVIMENTO = ?"),
                     {id}),
              QStringList{QStringLiteral("%1|100.00|4|LIMITE DE CREDITO ESTOURADO").arg(supervisor)});

    // The release list: only released blocks of the period; the note opened without "Faturar".
    const QDate hoje = DataServidor();
    a.executa(QStringLiteral("INSERT INTO ENS_LIBERACAO (ID_LIBERACAO, ID_CLIFOR, ID_MOVIMENTO, ID_FUNCIONARIO, DTBLOQUEIO, VALORBLOQUEIO, "
                             "VALORLIBERADO, SITUACAO, MOTIVOBLOQUEIO) VALUES (1, ?, ?, ?, ?, 60, 100, 'L', 'LIMITE DE CREDITO ESTOURADO')"),
              {cli, id, supervisor, hoje});
    // Of the three rows only the first meets both conditions of the filter. This one is of today
    // but still blocked, and the next is released but dated two days back, outside the period.
    a.executa(QStringLiteral("INSERT INTO ENS_LIBERACAO (ID_LIBERACAO, ID_CLIFOR, ID_MOVIMENTO, DTBLOQUEIO, SITUACAO) VALUES (2, ?, ?, ?, 'B')"),
              {cli, id, hoje});
    a.executa(QStringLiteral("INSERT INTO ENS_LIBERACAO (ID_LIBERACAO, ID_CLIFOR, ID_MOVIMENTO, DTBLOQUEIO, SITUACAO) VALUES (3, ?, ?, ?, 'L')"),
              {cli, id, hoje.addDays(-2)});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& l) {
        // The list starts empty and is filled by the filter button, so the rows are checked after
        // the click.
        EXPECT_EQ(l.linhas("dbgLiberacao"), 0);
        l.clica("sbFiltra");
        EXPECT_EQ(l.coluna("dbgLiberacao", QStringLiteral("ID Lib")), QStringList{QStringLiteral("1")});
        EXPECT_EQ(l.celula("dbgLiberacao", 0, QStringLiteral("Caixa")), QStringLiteral("GERENTE"));
        EXPECT_EQ(l.celula("dbgLiberacao", 0, QStringLiteral("Valor Lib.")), QStringLiteral("100,00"));
        // Opens the note from the list, using the window script queued just below. That one checks
        // that the invoicing button is hidden in a note opened this way.
        l.clica("btnVisualizar");
        l.clica("btnFechar");
    }));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& n) {
        EXPECT_FALSE(n.visivel("btnFaturar"));
        n.tecla(Qt::Key_Escape);
    }));
    TFormVendaLibAuditoria lista(nullptr);
    Dialogos::Modal(lista);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    TformVendaCadastro depois(nullptr);
    // isHidden() is used because this window is never shown: isVisible() would be false in any
    // case, whereas isHidden() tells whether the button was hidden explicitly. The hiding must not
    // carry over to the next note window.
    EXPECT_FALSE(depois.btnFaturar->isHidden());   // opened from elsewhere it shows again
}

// The second page of a consignment note: its goods and accessories totals with the range discounts,
// and the special cash discount "DE*", refused (and cleared) without a cash or cheque species,
// with a cheque when the release is not given, and on another kind; saved it gives 35 % of the
// general goods.
TEST_F(Faturamento, PaginaDadosAdicionaisDaConsignacaoComDescontoEspecial)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (77, 'LOJA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("77"));
    const int consig = a.tipoNota(QStringLiteral("CONSIGNAÇÃO"));
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(consig));
    a.parametro(QStringLiteral("VE_DESC_ADIC"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_DESCONTO_AUTO"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_GRUPO_ACES"), QStringLiteral("7"));
    a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (7, 'ACESSORIOS')"));
    // Moving the pens into group 7, the one named in VE_GRUPO_ACES, makes them accessories. The
    // notebooks stay outside the group and count as general goods, so the two lines of the note
    // fall under different discount ranges.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = 7 WHERE ID_MERCADORIA = ?"), {caneta});
    a.executa(QStringLiteral("INSERT INTO ENS_DESCONTO (CODDESCONTO, TIPO, CODTIPONOTA, NOME, VALORINICIAL, VALORFINAL, DESCONTO) "
                             "VALUES (1, 'A', ?, 'ACESSORIOS', 0, 100, 10)"),
              {consig});
    a.executa(QStringLiteral("INSERT INTO ENS_DESCONTO (CODDESCONTO, TIPO, CODTIPONOTA, NOME, VALORINICIAL, VALORFINAL, DESCONTO) "
                             "VALUES (2, 'G', ?, 'GERAL', 150, 300, 20)"),
              {consig});
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Alterar Cadastro"), 0);
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"), 2);
    const int id = a.nota(consig, cli, 300);
    a.item(id, caneta, 40, 2.5);   // accessories 100,00
    a.item(id, caderno, 10, 20);   // other goods 200,00
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = 300 WHERE ID_MOVIMENTO = ?"), {id});
    // A null answer stands for a cancelled prompt. It is used up by the cheque case in the table
    // below; the missing species and the debit card are refused without asking for a password.
    a.dialogos.digita(std::nullopt);   // the cheque's release prompt cancelled
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        // No instalments: the consignment figures are the page shown.
        EXPECT_EQ(t.texto("eVendaG"), QStringLiteral("200,00"));
        EXPECT_EQ(t.texto("edescA"), QStringLiteral("10,00  (10,00%)"));
        EXPECT_EQ(t.texto("eDescG"), QStringLiteral("40,00  (20,00%)"));
        // Accessories of 100 at 10 % lose 10, and general goods of 200 at 20 % lose 40, so 300 −
        // 50 leaves 250,00.
        EXPECT_EQ(t.texto("eLiqT"), QStringLiteral("250,00"));
        EXPECT_FALSE(t.habilitado("dbcDesc"));
        t.clica("Alterar");
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        // The order of the cases matters. The one without a species has to come first, because
        // once a species has been chosen it stays selected for the cases that follow.
        const struct {
            const char* especie;
            const char* mensagem;
        } recusas[] = {{nullptr, "Escolha a espécie!"},
                       {"CARTAO DÉBITO", "Espécie de pagamento inválida para desconto!"},
                       {"CHEQUE", "Desconto para esta espécie somente com senha de autorização!"}};
        for (const auto& r : recusas) {
            if (r.especie) t.escolhe("dblEspecie2", QString::fromUtf8(r.especie));
            t.clica("dbcDesc");   // ticked, refused, cleared again by the window
            EXPECT_TRUE(a.dialogos.textos().contains(QString::fromUtf8(r.mensagem))) << r.mensagem;
            EXPECT_FALSE(t.widget<QAbstractButton>("dbcDesc")->isChecked()) << r.mensagem;
        }
        t.escolhe("dblEspecie2", QStringLiteral("DINHEIRO"));
        t.marca("dbcDesc", true);
        EXPECT_TRUE(t.widget<QAbstractButton>("dbcDesc")->isChecked());
        t.tecla(Qt::Key_S, Qt::AltModifier);
        // Saved: the general goods at 35 %, the accessories at their range.
        EXPECT_EQ(t.texto("eDescG"), QStringLiteral("70,00  (35,00%)"));
        // Cash replaces the range of the general goods with 35 %: 200 × 0,35 = 70. With the
        // accessories' 10 the discount is 80, which leaves 220,00.
        EXPECT_EQ(t.texto("dbeTotalNota"), QStringLiteral("220,00"));
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // The note keeps the combined figures, 80 of 300 being 26.67 %. The consignment row keeps the
    // mark of the additional discount and the accessories' share, from which the page can separate
    // the two groups again.
    EXPECT_EQ(linhas(QStringLiteral("SELECT M.VALORDESCONTO, M.DESCONTOPERCENTUAL, M.VALORNOTA, M.CODESPECIE, C.DESCONTOADICIONAL, "
                                    "C.VALORACESSORIO, C.DESCONTOACESSORIO FROM ENS_MOVIMENTO M JOIN ENS_MOVIMENTO_CONSIGNACAO C "
                                    "ON C.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                     {id}),
              QStringList{QStringLiteral("80.00|26.67|220.00|1|1|100.00|10.00")});

    // Another kind: refused before anything else.
    const int outra = a.nota(venda, cli, 300);
    a.item(outra, caderno, 15, 20);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica("Alterar");
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        // Cash is chosen first so that the species cannot be the reason for the refusal. What
        // remains is the kind of the note.
        t.escolhe("dblEspecie2", QStringLiteral("DINHEIRO"));
        t.clica("dbcDesc");   // refused: the window clears it again
        EXPECT_FALSE(t.widget<QAbstractButton>("dbcDesc")->isChecked());
        t.clica("Cancelar");
        t.tecla(Qt::Key_Escape);
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // abandon the changes
    TformVendaCadastro segunda(nullptr);
    segunda.IdMovimentoInicial = outra;
    Dialogos::Modal(segunda);
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Desconto válido somente para CONSIGNAÇÃO!")));
}

// A note already linked to an invoice shows it and is not offered the invoice-issue queue; once
// invoiced its instalments are the page shown, and "Parcelas" opens them in the accounts browser.
TEST_F(Faturamento, NotaComNotaFiscalVinculadaNaoEntraNaFila)
{
    // With this parameter the other invoicing test is asked "Emitir NF:". Setting it here shows
    // that the question is skipped because of the link and not because the feature is off.
    a.parametro(QStringLiteral("VE_FATURAR_FECHA"), QStringLiteral("SIM"));
    const int id = notaComKit();
    const int nf = a.nota(venda, cli, 110);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000456' WHERE ID_MOVIMENTO = ?"), {nf});
    a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL_OS (ID_MOVIMENTO, ID_MOVIMENTO_OS, DTEMISSAO) VALUES (?, ?, '2026-12-09')"), {nf, id});
    // The second link has a loose number and no invoice movement. The page has to join both,
    // 000456 from the linked movement and 77 from this row, and it shows the date of 10 December.
    a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL_OS (ID_MOVIMENTO, ID_MOVIMENTO_OS, NUMEROAVULSO, DTEMISSAO) VALUES (0, ?, 77, '2026-12-10')"),
              {id});
    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma faturamento da Nota?", and no queue question after it
    QString contas;
    abreNota(
        id,
        [&](Tela& t) {
            t.abreAba(QStringLiteral("2 - Dados Adicionais"));
            EXPECT_EQ(t.texto("eNF"), QStringLiteral("NF: 000456/77 Dt:10/12/26"));
            EXPECT_EQ(t.texto("dblResp"), QString());
            t.clica("btnFaturar");
            EXPECT_TRUE(t.visivel("dbgContas"));
            EXPECT_EQ(t.linhas("dbgContas"), 3);
            // The closing is shown at once: who invoiced it, the day and the time.
            EXPECT_EQ(t.texto("dblResp"), QStringLiteral("GERENTE"));
            EXPECT_EQ(t.texto("Fechamento:"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
            // The time cannot be known in advance, so only its length is checked: five characters,
            // as in 14:05.
            EXPECT_EQ(t.texto("dbeHoraFecha").size(), 5);
            // Queued from within the running steps, right before the click that opens the browser.
            // By then the scripts for the instalment form and its review have been used by the
            // invoicing above.
            a.dialogos.naJanela([&](QDialog& browser) {
                contas = browser.windowTitle();
                browser.reject();
                return int(QDialog::Rejected);
            });
            t.clica("sbParcelas");
            t.tecla(Qt::Key_Escape);
        },
        [&] { parcelas(); });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // The pending answers alone would not reveal an unexpected question, so the texts shown are
    // searched for it as well.
    EXPECT_FALSE(a.dialogos.textos().contains(QStringLiteral("Emitir NF:")));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_FATURAMENTO")).toInt(), 0);
    EXPECT_FALSE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
    EXPECT_TRUE(contas.contains(QStringLiteral("Contas"))) << contas.toStdString();
}

// --- rules -----------------------------------------------------------------------------------------

TEST_F(Faturamento, DescontoConsignacaoPorFaixas)
{
    a.parametro(QStringLiteral("VE_GRUPO_ACES"), QStringLiteral("7"));
    a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (7, 'ACESSORIOS')"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = 7 WHERE ID_MERCADORIA = ?"), {caneta});
    const int id = a.nota(venda, cli, 0);
    a.item(id, caneta, 40, 2.5);   // accessories 100,00
    a.item(id, caderno, 10, 20);   // goods 200,00
    // Stores one range for the sale type, with its kind (A for accessories, G for general goods),
    // its bounds and its percentage. The ranges are tied to the note type, so they must use the
    // same type as the note created above.
    auto faixa = [&](int cod, const char* tipo, double de, double ate, double desconto) {
        a.executa(QStringLiteral("INSERT INTO ENS_DESCONTO (CODDESCONTO, TIPO, CODTIPONOTA, NOME, VALORINICIAL, VALORFINAL, DESCONTO) "
                                 "VALUES (?, ?, ?, 'FAIXA', ?, ?, ?)"),
                  {cod, QLatin1String(tipo), venda, de, ate, desconto});
    };
    faixa(1, "A", 0, 100, 10);     // the bound itself matches
    // Goods of 200 fall inside 150 to 300 and also inside the range that starts at exactly 200, so
    // 20 % + 5 % = 25 % gives 50. The last range starts at 301 and adds nothing.
    faixa(2, "G", 150, 300, 20);
    faixa(3, "G", 200, 250, 5);    // overlapping ranges add
    faixa(4, "G", 301, 900, 50);
    DescontoConsignacao d = CalculaDescontoConsignacao(id, true);
    EXPECT_DOUBLE_EQ(d.descA.toDouble(), 10);
    EXPECT_DOUBLE_EQ(d.descG.toDouble(), 50);
    EXPECT_DOUBLE_EQ(d.total().toDouble(), 60);
    EXPECT_EQ(d.textoDesconto('G'), QStringLiteral("50,00  (25,00%)"));
    // Goods and accessories together make 300, less 50 and 10 of discount.
    EXPECT_EQ(d.textoLiquido('T'), QStringLiteral("240,00"));
    // The additional cash discount: 35 % of the general goods for every matching range.
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_CONSIGNACAO (ID_MOVIMENTO, DESCONTOADICIONAL) VALUES (?, 1)"), {id});
    // The 35 % takes the place of each matching percentage and is still added once per range: two
    // ranges match, so 2 × 70 = 140. Overlapping ranges therefore count here as well.
    EXPECT_DOUBLE_EQ(CalculaDescontoConsignacao(id, true).descG.toDouble(), 140);
    // Not applied: the note's own discount split by its percentage.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORDESCONTO = 30, DESCONTOPERCENTUAL = 10 WHERE ID_MOVIMENTO = ?"), {id});
    // With false the ranges are ignored and the stored 10 % is applied to each group: 10 of the
    // accessories' 100 and 20 of the goods' 200, which make up the note's 30.
    d = CalculaDescontoConsignacao(id, false);
    EXPECT_DOUBLE_EQ(d.descA.toDouble(), 10);
    EXPECT_DOUBLE_EQ(d.descG.toDouble(), 20);
}

TEST_F(Faturamento, DistribuicaoDoDescontoNasLinhas)
{
    const int id = a.nota(venda, cli, 90);
    a.item(id, caneta, 4, 2.5);    // 10,00: its product allows 5 % at most
    a.item(id, caderno, 4, 20);    // 80,00
    a.item(id, estojo, 1, 10);     // 10,00
    // A product's own maximum caps its share, and what it cannot take is passed on to the lines
    // without a maximum. Without this cap each line would simply get the note's 10 %.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCONTO = 5 WHERE ID_MERCADORIA = ?"), {caneta});
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = 100, VALORDESCONTO = 10, DESCONTOPERCENTUAL = 10 WHERE ID_MOVIMENTO = ?"),
              {id});
    // The discount is kept per unit. Four pens at 0,12 absorb 0,48, which leaves 9,52 for goods of
    // 90,00, a rate of 10,58 %: 20,00 gives 2,12 and 10,00 gives 1,06.
    ASSERT_TRUE(DistribuiDescontoItens(id));
    // Pens 5 % of 2,50 (0,125 to the even cent); the rest (10 − 0,48) over the other 90,00: 10,58 % of each unit price.
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCONTOUNITARIO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO"), {id}),
              (QStringList{QStringLiteral("0.12"), QStringLiteral("2.12"), QStringLiteral("1.06")}));
    // A discount the free goods cannot take: nothing written.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORDESCONTO = 95 WHERE ID_MOVIMENTO = ?"), {id});
    // The two uncapped lines are worth 90,00 and the pens can absorb no more than 0,48, so 95
    // cannot be placed. The function returns false and the lines keep the values of the previous
    // run.
    EXPECT_FALSE(DistribuiDescontoItens(id));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCONTOUNITARIO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO ROWS 2 TO 2"),
                     {id}),
              QStringList{QStringLiteral("2.12")});
    // No discount: every line cleared.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORDESCONTO = 0 WHERE ID_MOVIMENTO = ?"), {id});
    // Clearing counts as success, and the lines go back to null rather than to zero, which is what
    // the count below looks for.
    EXPECT_TRUE(DistribuiDescontoItens(id));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND DESCONTOUNITARIO IS NOT NULL"), {id}).toInt(),
              0);
}

// Checks the three results of the adjustment on one note: nothing to do when the sum already
// matches, the open instalments rescaled when it does not, and no adjustment possible once all of
// them are paid.
TEST_F(Faturamento, ReajusteDeParcelasPreservaAsPagas)
{
    const int id = a.nota(venda, cli, 100);
    a.conta(cli, id, 40, QDate::currentDate());   // paid: kept
    a.conta(cli, id, 30);
    a.conta(cli, id, 30);
    EXPECT_EQ(AjustaParcelasNota(id, 100), AjusteParcelas::SemMudanca);
    // The paid 40 is taken off first: 121 − 40 = 81 is shared by two equal instalments of 30,
    // which gives 40.50 each.
    EXPECT_EQ(AjustaParcelasNota(id, -121), AjusteParcelas::Ajustadas);   // a payable note: its absolute value
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_MOVIMENTO = ? ORDER BY ID_CONTA"), {id}),
              (QStringList{QStringLiteral("40.00"), QStringLiteral("40.50"), QStringLiteral("40.50")}));
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {id});
    // The value differs from the stored 121, so a change would be needed, but there is no open
    // instalment left to take it.
    EXPECT_EQ(AjustaParcelasNota(id, 90), AjusteParcelas::TodasPagas);
    EXPECT_EQ(NumeroEntradaKit(QStringLiteral("000123")), QStringLiteral("KIT000123"));
    EXPECT_EQ(NumeroEntradaKit(QStringLiteral("NV000123")), QStringLiteral("KITV000123"));
}

// The invoiced note's instalments under the note: of three, one paid and one already in the slip
// lot, "Enviar para Lote Boleta" with "Bradesco" sends only the third (its bank shown at once);
// sending again counts nothing; the cost-centre split of the selected instalment and the lot window
// open from the same list. A quote's list stays disabled.
TEST_F(Faturamento, ParcelasDaNotaVaoParaOLoteDeBoletas)
{
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (30, 'BRADESCO', '237')"));
    a.parametro(QStringLiteral("BD_BANCO"), QStringLiteral("30"));
    a.parametro(QStringLiteral("BD_MENSAGEM60"), QStringLiteral("NAO RECEBER APOS O VENCIMENTO"));
    const int id = notaComKit();
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {id});
    a.conta(cli, id, 40, QDate::currentDate());
    const int naFila = a.conta(cli, id, 35);
    const int terceira = a.conta(cli, id, 35);
    a.executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA) VALUES (?)"), {naFila});
    // One split row for the third instalment, so that the cost-centre window opened on it has
    // exactly one line to show.
    a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 1, 2, 100, 35)"),
              {terceira});
    a.dialogos.escolhe(3).escolhe(3);   // "Informe o tipo de Lançamento:" Bradesco, twice
    QString centroCusto, lote;
    abreNota(id, [&](Tela& t) {
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        EXPECT_EQ(t.linhas("dbgContas"), 3);
        EXPECT_EQ(t.coluna("dbgContas", "Valor"), (QStringList{QStringLiteral("40,00"), QStringLiteral("35,00"), QStringLiteral("35,00")}));
        t.clica("sbGridLote");
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Contas inclusas no lote de emissão de boletas!"));
        // Only the third row gets a bank. The first is paid, and the second was already in the
        // lot, so it is left as it is, without a bank.
        EXPECT_EQ(t.coluna("dbgContas", "Banco"), (QStringList{QString(), QString(), QStringLiteral("BRADESCO")}));
        t.clica("sbGridLote");
        // After the first sending the third instalment is in the lot as well, so none is left to
        // send and the message gives the two possible reasons.
        EXPECT_EQ(a.dialogos.textos().last(),
                  QStringLiteral("Operação não realizada!\r\rMotivos:\rConta(s) já quitada(s) ou já se encontra(m) no lote."));
        // Each inner window is scripted inside the running steps, just before the click that opens
        // it. Its title is kept in a variable and checked after everything has closed.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& cc) {
            centroCusto = cc.janela()->windowTitle() + QLatin1Char('|') + QString::number(cc.linhas("dbgCadastro"));
            static_cast<QDialog*>(cc.janela())->reject();
        }));
        // The split is opened for the selected instalment, so the third row has to be selected
        // first; it is the one with the split inserted above.
        t.clicaCelula("dbgContas", 2, "Valor");
        t.clica("sbGridCC");
        a.dialogos.naJanela(Tela::roteiro([&](Tela& l) {
            lote = l.janela()->windowTitle();
            static_cast<QDialog*>(l.janela())->reject();
        }));
        t.clica("sbGridVerLote");
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(centroCusto, QStringLiteral("Centro de Custo por Conta|1"));
    EXPECT_TRUE(lote.startsWith(QStringLiteral("Lote Emissão Boleta"))) << lote.toStdString();
    // The instalment that was already in the lot has neither bank nor instruction, while the one
    // sent by the window has both. The text comes from the parameter BD_MENSAGEM60.
    EXPECT_EQ(linhas(QStringLiteral("SELECT C.ID_CONTA, C.CODBANCO, L.INSTRUCAO60 FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA "
                                    "ORDER BY C.ID_CONTA")),
              (QStringList{QStringLiteral("%1||").arg(naFila), QStringLiteral("%1|30|NAO RECEBER APOS O VENCIMENTO").arg(terceira)}));

    // A quote (not a service note): the list is there but out of reach.
    const int orcamento = a.nota(a.tipoNota(QStringLiteral("ORÇAMENTO"), true), cli, 50);
    a.conta(cli, orcamento, 50);
    // The tag is set by hand because the window needs the quote mode in its constructor, which
    // abreNota() does not pass. It is cleared again at the end for the same reason as there.
    dmENS->dspMovimentoSaidaTag = -orcamento;
    TformVendaCadastro janela(nullptr, ModoNota::Orcamento);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.linhas("dbgContas"), 1);
        EXPECT_FALSE(t.habilitado("sbGridLote"));
        EXPECT_FALSE(t.habilitado("dbgContas"));
        t.tecla(Qt::Key_Escape);
    }));
    Dialogos::Modal(janela);
    dmENS->dspMovimentoSaidaTag = 0;
}

} // namespace

// F4 with VE_GRADE_ALFA: the conditions over the note's gross value; "Crediário" on "3X" puts species
// 6 and the condition in the note, re-prices its lines for the new condition and saves it.
TEST_F(Faturamento, CondicaoEFormaEscolhidasPeloF4)
{
    // The fixture lives in the unnamed namespace closed above, but its names stay visible in the
    // rest of this source file, so this test can use it.
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Alterar Cadastro"), 0);
    const int id = a.nota(venda, cli, 30);
    a.item(id, caneta, 4, 2.5);
    a.item(id, caderno, 1, 20);
    // Gross and unit price are made equal, so the re-pricing gives the same result whichever of
    // them it starts from.
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET PRECOBRUTO = VALORMERCADORIA WHERE ID_MOVIMENTO = ?"), {id});
    // A seller is needed before a condition may be chosen. The note starts on the cash condition
    // with species 1, so that both values have to change for the final check to pass.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_USRVENDEDOR = ?, CODCONDICAOPAGAMENTO = ?, CODESPECIE = 1 WHERE ID_MOVIMENTO = ?"),
              {a.usuario, aVista, id});
    a.dialogos.escolhe(4);   // "Crediário"
    // The script for the condition window is queued inside the note's own script, before F4 is
    // pressed, because that key opens it on top of the note.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
            EXPECT_EQ(c.texto("lValor"), QStringLiteral("Valor Bruto: R$ 30,00"));
            EXPECT_EQ(c.celula("dbgCondicao", 0, QStringLiteral("Código")), QStringLiteral("3X"));
            c.foca("dbgCondicao");
            c.tecla(Qt::Key_Return);
        }));
        t.tecla(Qt::Key_F4);
        // No save key is sent and editing is not started by hand, so a disabled save button means
        // that the choice itself opened the note for change and saved it.
        EXPECT_FALSE(t.habilitado("btnSalvar"));   // saved
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // Species 6 comes from the button "Crediário" and the condition from the row picked in the
    // grid, so both halves of the choice are checked in one string.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODESPECIE || '|' || CODCONDICAOPAGAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("6|%1").arg(condicao))
        << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    // The condition's 10 %: 4 × 2,75 + 22,00.
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SUM(VALORTOTAL) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toDouble(), 33.0);
}
