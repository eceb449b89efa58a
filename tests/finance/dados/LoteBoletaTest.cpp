// The slip lot on the real engine: its window driven through its widgets, the upkeep, the
// remittances written from the database, the return file read, matched and settled, the
// monthly fees and the settings chooser.

#include "finance/BoletoImpresso.h"
#include "finance/ImpressaoLote.h"
#include "finance/LoteBoleta.h"
#include "finance/MonitorBoleto.h"
#include "finance/cobranca/CalculoBoleto.h"
#include "finance/formContaConfiguraBoleta.h"
#include "finance/formContaRetCob.h"
#include "framework/Sessao.h"
#include "finance/formLoteBoleta.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/geFuncoes.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"
#include "platform/report/Pintura.h"
#include "platform/report/Medida.h"
#include "platform/report/SaidaGravada.h"
#include "platform/data/DBGrid.h"
#include "platform/windows/Caminhos.h"
#include "tests/finance/cobranca/RetornosManuais.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

using namespace LoteBoleta;

namespace {

// Banks 10 Caixa, 20 Brasil, 30 Bradesco, 40 Santander, 50 a bank of no sector.
struct Lote {
    // This member comes before pasta, so it is built first and destroyed last. The inserts in the
    // constructor and in the helpers below go through it.
    AmbienteFinanceiro a;
    // This folder becomes the data root that Caminhos maps paths under, and several tests also
    // name it in a bank's path parameter. QTemporaryDir deletes it with its content when the Lote
    // goes, so a test must read the generated files while its Lote is alive.
    QTemporaryDir pasta;
    Lote()
    {
        // The first element is spelled std::pair because the loop takes its element type from it.
        // The braced pairs after it give nothing to deduce from and are converted to pair<int,
        // const char*>.
        for (auto [cod, nome] : {std::pair{10, "CAIXA"}, {20, "BRASIL"}, {30, "BRADESCO"}, {40, "SANTANDER"}, {50, "OUTRO"}})
            a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (?, ?)"), {cod, QString::fromUtf8(nome)});
        // Each *_BANCO parameter ties one sector of the window to a code of the bank register, so
        // Caixa is sector CEF in the calls and 10 in CNT_CONTA.CODBANCO. Code 50 gets no such
        // parameter, and the test of a bank without a sector rests on that.
        a.parametro(QStringLiteral("CE_BANCO"), QStringLiteral("10"));
        a.parametro(QStringLiteral("BB_BANCO"), QStringLiteral("20"));
        a.parametro(QStringLiteral("BD_BANCO"), QStringLiteral("30"));
        a.parametro(QStringLiteral("ST_BANCO"), QStringLiteral("40"));
        Caminhos::defineRaizDados(pasta.path());
    }
    // The root is set by a static call, so it would outlive this object. The destructor's body
    // runs before the members are destroyed, so the root is cleared while the folder still exists
    // and no later test is left pointing at a deleted one.
    ~Lote() { Caminhos::defineRaizDados(QString()); }
    // An open receivable of the customer in the lot of the bank, its document number given.
    int titulo(int cli, int codBanco, const QString& duplicata, const QString& valor, const QDate& venc, const QString& status = QString(),
               const QVariant& tipoBoleta = QVariant(QMetaType(QMetaType::Int)))
    {
        // conta creates the receivable with type, value and due date but takes neither bank nor
        // document number, so the UPDATE after it adds them. The id returned is the key of both
        // CNT_CONTA and the lot row, and the tests use it to read each instalment back.
        const int id = a.conta(cli, QStringLiteral("R"), valor, venc);
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODBANCO = ?, DUPLICATA = ? WHERE ID_CONTA = ?"), {codBanco, duplicata, id});
        // An empty status and the default tipoBoleta are bound as typed nulls, not as '' or 0. A
        // window opened with kind 1 lists rows whose TIPOBOLETA is null, as the first test shows,
        // while a row of kind 2 stays out of it.
        a.executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, STATUS, TIPOBOLETA, INSTRUCAO1) VALUES (?, ?, ?, 'NAO RECEBER APOS VENCIMENTO')"),
                  {id, status.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(status), tipoBoleta});
        return id;
    }
    // Counts rows of every bank and kind, not just those a window would list, so zero means that
    // the table itself is empty.
    int emLote() { return a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA")).toInt(); }
    void ramo(const QString& nome)
    {
        // The code 3 is fixed and GE_RAMOATIVIDADE points at it, so a test calls this once and
        // before opening the window. The name changes the window: with "MEDICINA DO TRABALHO" the
        // status filter is hidden and btnNum reads "Alt.Nº", with "SOFTWARE HOUSE" the filter
        // shows.
        a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (3, ?)"), {nome});
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("3"));
    }
    void abre(int tipo, std::function<void(Tela&)> roteiro)
    {
        // TipoBoleta is a static member of the form, so it has to be set before the form is
        // created. It keeps its value afterwards, which is why each call sets it again.
        TformLoteBoleta::TipoBoleta = tipo;
        // The script is queued before the window opens, because the modal call below gives control
        // back when the window closes. The scripts end by clicking btnFechar for that reason, and
        // checks written after abre see the state the closed window left.
        a.dialogos.naJanela(Tela::roteiro(std::move(roteiro)));
        AbreFormModal<TformLoteBoleta>(nullptr);
    }
};

void clicaMenuStatus(Tela& t, const QString& entrada)
{
    // The menu is found by object name among the window's children and its action is triggered
    // directly, without popping it up. ASSERT_TRUE and FAIL return from this helper alone: the
    // failure is recorded, but the calling script goes on with its next step.
    auto* menu = t.janela()->findChild<QMenu*>(QStringLiteral("pmStatus"));
    ASSERT_TRUE(menu);
    for (QAction* acao : menu->actions())
        if (acao->text() == entrada) {
            // Triggering runs the same slot as a click, on whatever rows are selected in the grid
            // at that moment, so the caller makes its selection first.
            acao->trigger();
            return;
        }
    FAIL() << "sem a entrada " << entrada.toStdString();
}

// Every text of the grid's column, and its title in the header's bold type, shows in full.
void colunaInteira(Tela& t, const QString& grade, const QString& titulo)
{
    auto* g = t.widget<DBGrid>(grade);
    ASSERT_TRUE(g);
    // The value -1 survives the loop when no header has the title, and ASSERT_GE then stops before
    // columnWidth is asked about a column that does not exist. With two equal titles the last one
    // would be measured.
    int c = -1;
    for (int i = 0; i < g->model()->columnCount(); ++i)
        if (g->model()->headerData(i, Qt::Horizontal).toString() == titulo) c = i;
    ASSERT_GE(c, 0) << titulo.toStdString();
    // The title is measured in bold even if the header's own font is not, since bold text is wider
    // and a column sized for the plain font would cut it.
    QFont negrito = g->horizontalHeader()->font();
    negrito.setBold(true);
    // The 12 pixels are room around the title and the 8 below are room around a cell's text. A
    // title 100 pixels wide in bold thus needs a column of at least 112, and a text of 100 needs
    // 108.
    EXPECT_LE(QFontMetrics(negrito).horizontalAdvance(titulo) + 12, g->columnWidth(c)) << titulo.toStdString();
    // The texts come from the rows the grid holds at the time of the call, so a caller fills the
    // grid with its longest values first. An empty grid checks the title alone.
    for (const QString& texto : t.coluna(grade, titulo))
        EXPECT_LE(g->fontMetrics().horizontalAdvance(texto) + 8, g->columnWidth(c)) << texto.toStdString();
}

// The label's text, wrapped as drawn, fits the height the layout gave it.
void rotuloInteiro(Tela& t, const QString& nome)
{
    // Showing or hiding a box posts layout requests that are handled later. Delivering them now
    // gives the label its final geometry; without it the old height would be measured.
    QCoreApplication::sendPostedEvents();
    auto* l = t.widget<QLabel>(nome);
    ASSERT_TRUE(l);
    const QRect r = l->contentsRect();
    // With TextWordWrap the text is broken at the width of r, but the rectangle returned may be
    // taller than r. Comparing the two heights therefore finds lines that would fall below the
    // label.
    EXPECT_LE(l->fontMetrics().boundingRect(r, Qt::TextWordWrap, l->text()).height(), r.height()) << l->text().toStdString();
}

} // namespace

// The lot opens on the first row's bank and kind; renumbering from 7 gives 000007 to 000009 in
// list order; the status menu marks the selected rows; removing a row leaves its instalment; the
// row's customer opens in the receivables window and in the customer register.
TEST(JanelaLoteBoleta, BancoDaPrimeiraLinhaRenumeracaoStatusEExclusao)
{
    Lote l;
    l.ramo(QStringLiteral("MEDICINA DO TRABALHO"));   // keeps "Alt.Nº" as renumbering
    const int ana = l.a.cliente(QStringLiteral("ANA")), bia = l.a.cliente(QStringLiteral("BIA"));
    const int c1 = l.titulo(ana, 30, QStringLiteral("X1"), QStringLiteral("100.00"), QDate(2026, 3, 10));
    const int c2 = l.titulo(ana, 30, QStringLiteral("X2"), QStringLiteral("50.00"), QDate(2026, 4, 10));
    // BIA's row has the earliest due date of the three and is still expected last, which rules out
    // a list ordered by due date alone. The renumbering follows this same order.
    const int c3 = l.titulo(bia, 30, QStringLiteral("X3"), QStringLiteral("25.50"), QDate(2026, 2, 10));
    // This row differs in its bank and the next one in its kind, 2 instead of the null of the
    // listed rows. Each shows that its own condition keeps a row out of the list and out of the
    // renumbering.
    const int outroBanco = l.titulo(bia, 20, QStringLiteral("Y1"), QStringLiteral("10.00"), QDate(2026, 2, 10));
    const int debito = l.titulo(bia, 30, QStringLiteral("Z1"), QStringLiteral("10.00"), QDate(2026, 2, 10), QString(), 2);
    // The answer is queued before the window opens, because the question comes up in the middle of
    // the script, when btnExcluir is clicked.
    l.a.dialogos.responde(Dialogos::Resposta::Sim);
    QString contasDe;
    int cadastroDe = 0;
    ServicosCliFor::Servicos servicos;
    // The service writes into a local of this test. A type other than "C" gives -1, which matches
    // no customer, so opening the wrong kind of register fails the comparison with bia at the end.
    servicos.mostra = [&](QWidget*, int id, const QString& tipo) { cadastroDe = tipo == QLatin1String("C") ? id : -1; };
    ServicosCliFor::Registra(servicos);
    l.abre(1, [&](Tela& t) {
        EXPECT_TRUE(t.widget<QRadioButton>(QStringLiteral("rbBanco2"))->isChecked());   // Bradesco
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Duplicata")), (QStringList{"X1", "X2", "X3"}));
        EXPECT_FALSE(t.visivel(QStringLiteral("cbFiltro")));
        EXPECT_EQ(t.texto(QStringLiteral("btnNum")), QStringLiteral("Alt.Nº"));

        t.clica(QStringLiteral("btnNum"));
        // The number typed here goes to the first listed row and the next rows take the following
        // ones, padded with zeros to six digits: 7 becomes 000007, then 000008 and 000009.
        t.digita(QStringLiteral("eNumInicial"), QStringLiteral("7"));
        t.clica(QStringLiteral("BitBtn1"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Duplicata")), (QStringList{"000007", "000008", "000009"}));

        // The click makes the row current in the way a user would. selectRow then replaces the
        // selection with row 2.
        t.clicaCelula(QStringLiteral("dbgBusca"), 0, QStringLiteral("Cliente"));
        t.widget<DBGrid>(QStringLiteral("dbgBusca"))->selectRow(2);
        auto* grade = t.widget<DBGrid>(QStringLiteral("dbgBusca"));
        // The Select flag without Clear adds row 0 and keeps row 2, so two rows that are not
        // neighbours are selected. Their values, 100.00 and 25.50, make the 125,50 of the label,
        // and the row between them must keep its empty status.
        grade->selectionModel()->select(grade->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(t.texto(QStringLiteral("lblTotalSelecionado")), QStringLiteral("Total Selecionado: R$ 125,50"));
        EXPECT_EQ(t.texto(QStringLiteral("lblNumContas")), QStringLiteral("Nº de Contas: 2"));
        clicaMenuStatus(t, QStringLiteral("Aguardando"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Status")), (QStringList{"A", "", "A"}));

        // Row 1 is c2, the instalment left out of the status change. Its removal is checked
        // further down in both tables: gone from CNT_LOTEBOLETA, still present and open in
        // CNT_CONTA.
        t.clicaCelula(QStringLiteral("dbgBusca"), 1, QStringLiteral("Cliente"));
        t.clica(QStringLiteral("btnExcluir"));   // "Deseja excluir o Lançamento?" answered yes
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Duplicata")), (QStringList{"000007", "000009"}));

        // "C&ontas": the receivables of the row's customer; "Cadastro": the customer's register.
        t.clicaCelula(QStringLiteral("dbgBusca"), 1, QStringLiteral("Cliente"));
        // A profile refused "Contas > Receber" gets nothing from "C&ontas".
        l.a.criaPerfil(1, QStringLiteral("COBRANCA"));
        // The right is stored for profile 1 and takes effect once the session's CodPerfil is 1.
        // Until then the script ran under the session's earlier profile.
        l.a.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Contas"), QStringLiteral("Receber"), 1);
        sessao().CodPerfil = 1;
        // The count of opened windows is taken before the click and compared after it. No change
        // means that the button opened nothing, not even a window that closed again at once.
        const qsizetype janelas = l.a.dialogos.janelas().size();
        t.clica(QStringLiteral("btnCC"));
        EXPECT_EQ(l.a.dialogos.janelas().size(), janelas);
        // The session is shared by the whole process, so the profile goes back to 0, both for the
        // second click on btnCC and for the tests that run after this one.
        sessao().CodPerfil = 0;
        // The script for the receivables window is queued before the click that opens it, since
        // that click returns after the inner window has closed. What it read is kept in contasDe
        // and compared when the outer window is closed too.
        l.a.dialogos.naJanela(Tela::roteiro([&](Tela& contas) {
            contasDe = contas.texto(QStringLiteral("eCli"));
            contasDe += QLatin1Char('|') + contas.coluna(QStringLiteral("dbgConta"), QStringLiteral("Valor")).join(QLatin1Char(' '));
            static_cast<QDialog*>(contas.janela())->reject();
        }));
        t.clica(QStringLiteral("btnCC"));
        t.clica(QStringLiteral("btnCli"));
        t.clica(QStringLiteral("btnFechar"));
    });
    // The registered service holds a reference to cadastroDe. Registering an empty set before the
    // test ends keeps a later caller from writing to a variable that no longer exists.
    ServicosCliFor::Registra({});
    // The receivables window takes the customer from the lot's row but not the lot's conditions.
    // BIA's three instalments appear: 25,50 of X3 and the two of 10,00 that the lot did not list,
    // one for its bank and one for its kind.
    EXPECT_EQ(contasDe, QStringLiteral("BIA|25,50 10,00 10,00"));
    EXPECT_EQ(cadastroDe, bia);
    EXPECT_TRUE(l.a.dialogos.textos().contains(QStringLiteral("Deseja excluir o Lançamento?")));
    EXPECT_EQ(l.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {c2}).toInt(), 0);
    // The renumbering came before the exclusion, so the instalment keeps the document number
    // 000008 it was given while it was still in the lot.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT DUPLICATA || '|' || ABERTA || '|' || CAST(VALOR AS VARCHAR(20)) FROM CNT_CONTA WHERE ID_CONTA = ?"), {c2}),
              QStringLiteral("000008|1|50.00"));
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT STATUS FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {c3}), QStringLiteral("A"));
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT DUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {c1}), QStringLiteral("000007"));
    // Rows of another bank and of the automatic-debit lot were neither listed nor renumbered.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT DUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {outroBanco}), QStringLiteral("Y1"));
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT DUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {debito}), QStringLiteral("Z1"));
}

// An empty lot opens empty with no bank; saving refuses without an instalment, then without a
// bank; a Brasil row keeps only its first line and a Santander row its first three.
TEST(JanelaLoteBoleta, LoteVazioEEntradaDeNovaLinha)
{
    Lote l;
    const int ana = l.a.cliente(QStringLiteral("ANA MARIA"));
    // The instalment is made with conta and not with titulo, so it exists in CNT_CONTA while the
    // lot stays empty.
    const int conta = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("80.00"), QDate(2026, 6, 1));
    ServicosCliFor::Servicos servicos;
    // Stands in for the customer search: a name that starts with ANA gives her id, another gives 0
    // for not found. The script types just "ANA", and the full name appears once the focus leaves
    // the field.
    servicos.acha = [&](const QString& nome, const QString&) { return nome.startsWith(QStringLiteral("ANA")) ? ana : 0; };
    ServicosCliFor::Registra(servicos);
    l.abre(1, [&](Tela& t) {
        EXPECT_EQ(t.linhas(QStringLiteral("dbgBusca")), 0);
        for (int i = 0; i < 8; ++i) EXPECT_FALSE(t.widget<QRadioButton>(QStringLiteral("rbBanco%1").arg(i))->isChecked());
        // The available geometry leaves out task bars and docks, so the entry panel has to fit the
        // part of the screen a window can really use.
        const QRect tela = t.janela()->screen()->availableGeometry();
        t.clica(QStringLiteral("btnNovo"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbgBusca")));
        // The entry panel with its buttons within the screen.
        Tela::processa();
        EXPECT_LE(t.janela()->frameGeometry().height(), tela.height());
        EXPECT_TRUE(t.visivel(QStringLiteral("btnSalvar")));
        // The first save is made with nothing typed and brings the first of the two messages
        // compared below. The save after the customer and instalment are chosen brings the second,
        // because an empty lot has no bank to start from.
        t.clica(QStringLiteral("btnSalvar"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("ANA"));
        // The customer is looked up when eCli loses the focus. Moving to cbConta triggers it, and
        // this is what fills the list of instalments with which the next steps work.
        t.foca(QStringLiteral("cbConta"));
        EXPECT_EQ(t.texto(QStringLiteral("eCli")), QStringLiteral("ANA MARIA"));
        // One open instalment gives two items, and the script takes the one at index 1 as the
        // instalment.
        EXPECT_EQ(t.itens(QStringLiteral("cbConta")).size(), 2);
        t.escolhe(QStringLiteral("cbConta"), t.itens(QStringLiteral("cbConta")).at(1));
        t.clica(QStringLiteral("btnSalvar"));
        t.clica(QStringLiteral("btnCancelar"));
        // Cancelling the entry has to give back the list that btnNovo disabled.
        EXPECT_TRUE(t.habilitado(QStringLiteral("dbgBusca")));
        t.clica(QStringLiteral("btnFechar"));
    });
    ServicosCliFor::Registra({});
    // Comparing the whole list fixes the order of the two refusals and also proves that no other
    // message came up in between.
    EXPECT_EQ(l.a.dialogos.textos(), (QStringList{"Escolha o número da Conta, após escolher o Cliente!", "Escolha o banco!"}));
    EXPECT_EQ(l.emLote(), 0);

    // Saved for Bradesco into the empty lot: the list turns to Bradesco and shows it.
    ServicosCliFor::Registra(servicos);
    // The services were cleared after the first window, so they are registered again for this one.
    // The lot is still empty, because both earlier saves were refused.
    l.abre(1, [&](Tela& t) {
        t.clica(QStringLiteral("btnNovo"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("ANA"));
        t.foca(QStringLiteral("cbConta"));
        t.escolhe(QStringLiteral("cbConta"), t.itens(QStringLiteral("cbConta")).at(1));
        // The radio buttons carry the sector's number in their names, so the constant Bradesco
        // picks rbEntrada here and the matching rbBanco below. The entry panel has its own set,
        // apart from the one that chooses the listed bank.
        t.clica(QStringLiteral("rbEntrada%1").arg(Bradesco));
        t.clica(QStringLiteral("btnSalvar"));
        EXPECT_TRUE(t.widget<QRadioButton>(QStringLiteral("rbBanco%1").arg(Bradesco))->isChecked());
        EXPECT_EQ(t.linhas(QStringLiteral("dbgBusca")), 1);
        t.clica(QStringLiteral("btnFechar"));
    });
    ServicosCliFor::Registra({});
    EXPECT_EQ(l.emLote(), 1);
    // The lot is emptied so that the direct calls below start with the instalment outside it; the
    // first of them adds a new row and would be refused otherwise.
    l.a.executa(QStringLiteral("DELETE FROM CNT_LOTEBOLETA"));

    // The type of document for slips comes from this parameter. Saving the row writes it to the
    // instalment, which is where the 4 in "20|4" comes from.
    l.a.parametro(QStringLiteral("CO_TIPODOC_BOL1"), QStringLiteral("4"));
    l.a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO VALUES (4, 'BOLETO')"));
    // The first line is in small letters on purpose: it is expected back as "LINHA UM", so the
    // text is turned to capitals on its way to the table.
    const std::array<QString, 4> quatro{QStringLiteral("linha um"), QStringLiteral("LINHA DOIS"), QStringLiteral("LINHA TRES"), QStringLiteral("LINHA QUATRO")};
    // The last member tells a new row (true) from a change of the row already there (false). The
    // three calls use both: insert, change, and an insert that has to fail since the instalment is
    // queued by then.
    SalvaLinhaLote({conta, Brasil, quatro, QString(), 1, std::nullopt, true});
    // In SQL a null in a concatenation makes the whole result null, so the lines that may be
    // missing go through COALESCE. A '-' in the expected text therefore means that the line was
    // not stored.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT INSTRUCAO1 || '|' || COALESCE(INSTRUCAO2, '-') || '|' || COALESCE(INSTRUCAO4, '-') || '|' || "
                                       "TIPOBOLETA FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"),
                        {conta}),
              QStringLiteral("LINHA UM|-|-|1"));
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT CODBANCO || '|' || CODTIPODOCUMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}), QStringLiteral("20|4"));
    // The same four lines are passed again under another bank. INSTRUCAO3, which Brasil had
    // dropped, is now stored, so the cut depends on the sector given in each call and not on the
    // earlier row.
    SalvaLinhaLote({conta, Santander, quatro, QString(), 0, std::nullopt, false});
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT INSTRUCAO3 || '|' || COALESCE(INSTRUCAO4, '-') FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {conta}),
              QStringLiteral("LINHA TRES|-"));
    try {
        SalvaLinhaLote({conta, Santander, quatro, QString(), 0, std::nullopt, true});
        // Reached when the second insert is accepted. Without this line a call that does not throw
        // would let the test pass.
        ADD_FAILURE() << "aceitou a conta duas vezes";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Conta já se encontra no lote!");
    }
}

// A first row whose bank is in no sector: the list shows that bank's rows with no entry chosen.
// For a software house the status filter shows; emptying under "Aguardando" removes only the
// waiting rows of the shown bank and due dates.
TEST(JanelaLoteBoleta, BancoSemSetorEEsvaziarPeloFiltro)
{
    Lote l;
    l.ramo(QStringLiteral("SOFTWARE HOUSE"));
    const int ana = l.a.cliente(QStringLiteral("ANA"));
    const QDate hoje = QDate::currentDate();
    // Both dates hang on the current day, so the test does not age: the period the list starts
    // with takes in dentro but not fora. Run on 15/11/2026, dentro is 01/11/2026 and fora is
    // 01/01/2027, since addMonths carries into the next year.
    const QDate dentro(hoje.year(), hoje.month(), 1), fora = dentro.addMonths(2);
    const int sem = l.titulo(ana, 50, QStringLiteral("S1"), QStringLiteral("5.00"), dentro);
    l.abre(1, [&](Tela& t) {
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Duplicata")), QStringList{"S1"});
        for (int i = 0; i < 8; ++i) EXPECT_FALSE(t.widget<QRadioButton>(QStringLiteral("rbBanco%1").arg(i))->isChecked());
        t.clica(QStringLiteral("btnFechar"));
    });
    // The row of the bank without a sector has to go first, or the next window could open on its
    // bank again instead of Bradesco.
    l.a.executa(QStringLiteral("DELETE FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {sem});

    // This is the row that has to be removed. Each of the three after it differs from it in one
    // thing, a2 in the due date, i1 in the status and b1 in the bank, so a condition missing from
    // the delete shows up as one lost row.
    const int a1 = l.titulo(ana, 30, QStringLiteral("A1"), QStringLiteral("1.00"), dentro, QStringLiteral("A"));
    const int a2 = l.titulo(ana, 30, QStringLiteral("A2"), QStringLiteral("1.00"), fora, QStringLiteral("A"));
    const int i1 = l.titulo(ana, 30, QStringLiteral("I1"), QStringLiteral("1.00"), dentro, QStringLiteral("I"));
    const int b1 = l.titulo(ana, 20, QStringLiteral("B1"), QStringLiteral("1.00"), dentro, QStringLiteral("A"));
    l.a.dialogos.responde(Dialogos::Resposta::Sim);
    l.abre(1, [&](Tela& t) {
        EXPECT_TRUE(t.visivel(QStringLiteral("cbFiltro")));
        // Choosing the filter reloads the list and changes the title of the window. I1 and A2 drop
        // out of the view, and the emptying that follows works under the same conditions as the
        // view.
        t.escolhe(QStringLiteral("cbFiltro"), QStringLiteral("Aguardando"));
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("STATUS AGUARDANDO"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Duplicata")), QStringList{"A1"});
        t.clica(QStringLiteral("btnEsvaziar"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgBusca")), 0);
        t.clica(QStringLiteral("btnFechar"));
    });
    for (int id : {a2, i1, b1}) EXPECT_EQ(l.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {id}).toInt(), 1) << id;
    EXPECT_EQ(l.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {a1}).toInt(), 0);
    // Emptying the lot takes the instalment out of the queue and leaves the debt itself in
    // CNT_CONTA.
    EXPECT_EQ(l.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CONTA = ?"), {a1}).toInt(), 1);
}

namespace {

void parametrosBradesco(AmbienteFinanceiro& a)
{
    // The values go through fromUtf8 because the company name has an accented letter, while the
    // keys are plain ASCII. A test may set one of these parameters again afterwards: the later
    // value replaces the one given here.
    for (auto [k, v] : {std::pair{"BD_NUMREMESSA", "15"}, {"BD_NOSSONUM", "1000"}, {"BD_CONVENIO", "4455667"}, {"BD_EMPRESA", "Comércio Exemplo Ltda"},
                        {"BD_CARTEIRA", "9"}, {"BD_AGENCIA", "01234"}, {"BD_CC", "0012345"}, {"BD_DIGCC", "6"}, {"BD_JUROS", "0,033"}})
        a.parametro(QLatin1String(k), QString::fromUtf8(v));
}

QList<QByteArray> linhasArquivo(const QString& caminho)
{
    QFile f(caminho);
    // A file that is missing or cannot be opened gives an empty list, which the callers notice
    // through the number of lines or an empty first line.
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The file is opened without the Text flag, so the bytes arrive as written and each piece
    // keeps its CR. For "A\r\nB\r\n" the split gives "A\r", "B\r" and an empty end; the end is
    // dropped and the CRs are cut, leaving "A" and "B".
    QList<QByteArray> l = f.readAll().split('\n');
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    // One byte is cut from each line without looking at it, so this helper is for files that end
    // their lines in CR LF. With LF alone the last character of each record would be lost.
    for (QByteArray& x : l) x.chop(1);   // CR
    return l;
}

} // namespace

// "Gerar" of Bradesco through its box: the file CBddmmSS.REM of the lot, our-numbers from
// BD_NOSSONUM stored on the instalments, both counters advanced once; the header and title
// records at the positions of Bradesco's CNAB 400 layout. A title whose value does not fit
// leaves no file and no number spent.
TEST(JanelaLoteBoleta, RemessaBradescoDoBanco)
{
    Lote l;
    parametrosBradesco(l.a);
    const int ana = l.a.cliente(QStringLiteral("ANA"));
    // The document is stored here as eleven bare digits. The payer's field of the record is
    // fourteen wide, and the test finds the same digits there behind three zeros.
    l.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET CPF = '52998224725' WHERE ID_CLIFOR = ?"), {ana});
    const int c1 = l.titulo(ana, 30, QStringLiteral("000123-1"), QStringLiteral("150.00"), QDate(2026, 6, 10));
    const int c2 = l.titulo(ana, 30, QStringLiteral("000123-2"), QStringLiteral("150.00"), QDate(2026, 7, 10));
    l.a.dialogos.responde(Dialogos::Resposta::Sim);
    l.abre(1, [&](Tela& t) {
        t.clica(QStringLiteral("btnGerar"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbBradesco")));
        EXPECT_TRUE(t.widget<QRadioButton>(QStringLiteral("rbEmissaoCliente"))->isChecked());
        // The two digits typed here become the SS of the file name, after the day and the month.
        // On 5 March the file would be CB050301.REM.
        t.digita(QStringLiteral("eSequencia"), QStringLiteral("01"));
        t.clica(QStringLiteral("btnGera"));
        // The numbers show in the grid right after the generation, so the list was read again.
        // BD_NOSSONUM was 1000: the first title takes 1000 and the second 1001, both padded to
        // eleven digits.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nosso Número")), (QStringList{"00000001000", "00000001001"}));
        t.clica(QStringLiteral("btnFechar"));
    });
    const QString nome = QStringLiteral("CB") + QDate::currentDate().toString(QStringLiteral("ddMM")) + QStringLiteral("01.REM");
    // The drive path is mapped under the temporary data root that Lote set, so the file lands in
    // pasta and not in a real folder of the machine.
    const QList<QByteArray> linhas = linhasArquivo(Caminhos::mapeia(QStringLiteral("c:\\bradesco\\")) + QLatin1Char('/') + nome);
    // Four records are expected: the header, one for each of the two titles and the trailer. The
    // ASSERT stops before the lines below index into a shorter list.
    ASSERT_EQ(linhas.size(), 4) << nome.toStdString();
    const QByteArray& h = linhas[0];
    EXPECT_EQ(h.mid(0, 26), "01REMESSA01COBRANCA       ");
    // mid counts from 0 while the bank's layout counts from 1, so mid(76, 18) reads positions 77
    // to 94. The same shift holds for the offsets below.
    EXPECT_EQ(h.mid(76, 18), "237BRADESCO       ");
    EXPECT_EQ(h.mid(108, 2), "MX");
    EXPECT_EQ(h.mid(110, 7), "0000015");   // BD_NUMREMESSA
    const QByteArray& d = linhas[1];
    EXPECT_EQ(d.mid(0, 1), "1");
    EXPECT_EQ(d.mid(70, 11), "00000001000");
    // The expected digit comes from the program's own calculation for wallet 9 and number 1000.
    // What is checked here is that this digit stands right after the eleven of the our-number.
    EXPECT_EQ(d.mid(81, 1), CalculoBoleto::DigitoNossoNumeroBradesco(9, 1000).toLatin1());
    EXPECT_EQ(d.mid(126, 13), "0000000015000");   // value in cents, 127-139
    EXPECT_EQ(d.mid(218, 2), "01");                // CPF payer
    EXPECT_EQ(d.mid(220, 14), "00052998224725");
    EXPECT_EQ(linhas[3].mid(0, 1), "9");
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT NOSSONUMERO FROM CNT_CONTA WHERE ID_CONTA = ?"), {c2}), QStringLiteral("00000001001"));
    // The counter holds the next free number, so two titles move it from 1000 to 1002. The
    // remittance number below counts files, not titles, and goes from 15 to 16.
    EXPECT_EQ(PegaParametro(QStringLiteral("BD_NOSSONUM")).Texto(), QStringLiteral("1002"));
    EXPECT_EQ(PegaParametro(QStringLiteral("BD_NUMREMESSA")).Texto(), QStringLiteral("16"));

    // Titles that already have their numbers keep them; a value too large for its field stops
    // the run: no file, no counter moved.
    l.a.executa(QStringLiteral("UPDATE CNT_CONTA SET VALOR = 123456789012.00 WHERE ID_CONTA = ?"), {c1});
    // From here on the options are filled by hand and GeraRemessa is called without the window, so
    // that its exception reaches the test.
    OpcoesRemessa o;
    o.banco = Bradesco;
    // The first member is the code of the bank register, 30, while o.banco above is the sector.
    // The two numberings are different and both have to point to the same bank.
    o.condicao = {30, 1, false, false, 0};
    o.sequenciaBradesco = QStringLiteral("02");
    // The value field has 13 digits, in cents. 123456789012.00 is 12345678901200 cents, which
    // takes 14, so the run has to stop instead of writing a cut value.
    EXPECT_THROW(GeraRemessa(o), std::runtime_error);
    EXPECT_FALSE(QFile::exists(Caminhos::mapeia(QStringLiteral("c:\\bradesco\\")) + QLatin1Char('/') + QStringLiteral("CB") +
                               QDate::currentDate().toString(QStringLiteral("ddMM")) + QStringLiteral("02.REM")));
    // The file is absent and the number is still 16, so the counter is not spent by a run that
    // fails halfway.
    EXPECT_EQ(PegaParametro(QStringLiteral("BD_NUMREMESSA")).Texto(), QStringLiteral("16"));
    o.sequenciaBradesco = QStringLiteral("../x");
    EXPECT_THROW(GeraRemessa(o), std::runtime_error);
}

// What the list shows is read in full: the customer's name in its column, and the customer's
// four lines under the list while the Bradesco box is open below it.
TEST(JanelaLoteBoleta, NomeEDadosAdicionaisInteirosComACaixaDoBradesco)
{
    Lote l;
    const int maria = l.a.cliente(QStringLiteral("MARIA DA SILVA SANTOS"));
    l.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET EMAIL = 'maria@exemplo.com.br' WHERE ID_CLIFOR = ?"), {maria});
    l.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET CPF = '52998224725' WHERE ID_CLIFOR = ?"), {maria});
    l.a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, COMPLEMENTO, CODCIDADE, CEP, "
                               "PRINCIPAL) VALUES (1, ?, 'RUA BARAO DE JAGUARA', 1234, 'APTO 51', 3376, '13015001', 1)"),
                {maria});
    // Two titles are put in the lot because the list is later asked to keep room for two rows.
    l.titulo(maria, 30, QStringLiteral("A1001-1"), QStringLiteral("150.00"), QDate(2026, 6, 10));
    l.titulo(maria, 30, QStringLiteral("A1001-2"), QStringLiteral("150.00"), QDate(2026, 7, 10));
    l.a.dialogos.responde(Dialogos::Resposta::Sim);   // "Gerar Lote de Boleta?"
    l.abre(1, [&](Tela& t) {
        colunaInteira(t, QStringLiteral("dbgBusca"), QStringLiteral("Cliente"));
        // The label is measured once before the box opens and once with it open. The box takes
        // height from the same window, so the first measurement alone would not show lines cut by
        // it.
        rotuloInteiro(t, QStringLiteral("lblDadosAdicionais"));
        t.clica(QStringLiteral("btnGerar"));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbBradesco")));
        rotuloInteiro(t, QStringLiteral("lblDadosAdicionais"));
        // The box and the label must not squeeze the list away: its viewport has to stay at least
        // two default rows high, enough for both titles.
        EXPECT_GE(t.widget<DBGrid>(QStringLiteral("dbgBusca"))->viewport()->height(),
                  2 * t.widget<DBGrid>(QStringLiteral("dbgBusca"))->verticalHeader()->defaultSectionSize());
        // The box is left without generating, so this test writes no remittance.
        t.clica(QStringLiteral("btnAbandona"));
        t.clica(QStringLiteral("btnFechar"));
    });
}

// Banco do Brasil: the remittance number comes from BB_NUMREMESSA (1 when never set) and is
// stored advanced by one.
TEST(LoteBoletaRemessa, BrasilNumeraPorBbNumRemessa)
{
    Lote l;
    // The folder of the file comes from this parameter. BB_NUMREMESSA is left out of the
    // parameters on purpose, since the first run has to start at 1 without it.
    l.a.parametro(QStringLiteral("BB_CAMINHOTXTBOLETA"), l.pasta.path());
    for (auto [k, v] : {std::pair{"BB_AGENCIA", "1234"}, {"BB_DIG_AGENCIA", "5"}, {"BB_CC", "98765"}, {"BB_DIG_CC", "X"}, {"BB_CONVENIO", "1234567"},
                        {"BB_CARTEIRA", "17"}, {"BB_VARIA_CARTEIRA", "19"}, {"BB_EMPRESA", "COMERCIO"}, {"BB_CGC_CPF", "11222333000181"}})
        l.a.parametro(QLatin1String(k), QLatin1String(v));
    const int ana = l.a.cliente(QStringLiteral("ANA"));
    l.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET CPF = '52998224725' WHERE ID_CLIFOR = ?"), {ana});
    const int c = l.titulo(ana, 20, QStringLiteral("9"), QStringLiteral("10.00"), QDate(2026, 6, 10));
    // The title gets its our-number beforehand, the agreement's seven digits 1234567 followed by
    // 0000000009, so the run needs no counter for it and just the remittance number moves.
    l.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = '12345670000000009' WHERE ID_CONTA = ?"), {c});
    OpcoesRemessa o;
    o.banco = Brasil;
    o.condicao = {20, 1, false, false, 0};
    ResultadoRemessa r = GeraRemessa(o);
    ASSERT_EQ(r.arquivos.size(), 1);
    EXPECT_EQ(PegaParametro(QStringLiteral("BB_NUMREMESSA")).Texto(), QStringLiteral("2"));
    const QByteArray h = linhasArquivo(r.arquivos.first()).value(0);
    EXPECT_EQ(h.mid(100, 7), "0000001");   // sequence of the remittance, 101-107
    // The same lot is sent a second time: the title is still in it after the first run. Each file
    // takes a number of its own, 0000001 and then 0000002, and the parameter stays one ahead.
    r = GeraRemessa(o);
    EXPECT_EQ(linhasArquivo(r.arquivos.first()).value(0).mid(100, 7), "0000002");
    EXPECT_EQ(PegaParametro(QStringLiteral("BB_NUMREMESSA")).Texto(), QStringLiteral("3"));
}

namespace {

// The return of two Bradesco titles whose our-numbers the instalments hold.
QByteArray retornoBradesco(const QList<std::tuple<QByteArray, int64_t, int64_t, QByteArray>>& titulos)
{
    using namespace RetornosManuais;
    // The header is record 1, so the details are numbered from 2 and the trailer takes what
    // follows the last of them. With two titles the details are 2 and 3 and the trailer is 4.
    QList<QByteArray> l{header400("237", "BRADESCO").b};
    int seq = 2;
    // Each tuple holds the our-number with its check digit, the amount paid and the interest in
    // cents, and the reason code. The order matters, because two members have the same type and
    // could be swapped without a compile error.
    for (const auto& [nn, pago, juros, motivo] : titulos) l << detalheBradesco(nn, seq++, pago, juros, motivo).b;
    l << trailer400(seq).b;
    return junta(l);
}

} // namespace

// A Bradesco return read into the work table and settled: the full payment with interest and
// the underpaid one (accepted by CO_ACEITA_BX_MENOR) close their instalments with one cash entry
// each; a second run gives "Baixado Anteriormente" and posts nothing; a refused movement leaves
// that instalment open and settles the others.
TEST(LoteBoletaRetorno, TratarBaixaUmaVezComLancamentoDeCaixa)
{
    Lote l;
    const int ana = l.a.cliente(QStringLiteral("ANA"));
    const int caixa = l.a.caixa(QStringLiteral("COBRANCA BRADESCO"));
    const int cheio = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2024, 6, 10));
    const int menor = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2024, 6, 10));
    // Despite its name this instalment is never the one refused: it is paid in full and settles in
    // the first run. The refusals below fall on cheio and then on menor.
    const int recusado = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2024, 6, 10));
    // The instalments store eleven digits while the file has twelve, the last being the check
    // digit: 00000000100 against 000000001007. The match has to leave that digit aside.
    l.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = CASE ID_CONTA WHEN ? THEN '00000000100' WHEN ? THEN '00000000101' "
                               "ELSE '00000000102' END WHERE ID_CONTA IN (?, ?, ?)"),
                {cheio, menor, cheio, menor, recusado});
    // Against debts of 100.00 each, the first title pays 102.00 with 2.00 of interest, the second
    // 95.00 and the third exactly 100.00. The second also has reason 15 instead of 00, and its
    // cash entry is the one marked as a cheque at the end.
    const QByteArray arquivo = retornoBradesco({{"000000001007", 10200, 200, "00"}, {"000000001015", 9500, 0, "15"}, {"000000001023", 10000, 0, "00"}});

    EXPECT_EQ(ImportaRetorno(Cobranca::LeiauteRetorno::Bradesco, arquivo).titulos, 3);
    // The ids of the work table are read again at each call and in the order of the file, which is
    // the order in which the rows are treated. A refusal of the first row can thus be shown not to
    // stop the ones behind it.
    auto ids = [&] {
        QList<int> r;
        QSqlQuery q(l.a.db());
        q.exec(QStringLiteral("SELECT ID_RETORNO_COBRANCA FROM CNT_RETORNO_COBRANCA ORDER BY ID_RETORNO_COBRANCA"));
        while (q.next()) r << q.value(0).toInt();
        return r;
    };
    // The match with the instalments is already made when the file is read. The ordered subselect
    // fixes the sequence of the list, which LIST does not do by itself.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT LIST(ID_CONTA, ',') FROM (SELECT ID_CONTA FROM CNT_RETORNO_COBRANCA ORDER BY ID_RETORNO_COBRANCA)")),
              QStringLiteral("%1,%2,%3").arg(cheio).arg(menor).arg(recusado));

    try {
        // Without a cash account for this bank the treatment stops before it touches a row. The
        // runs after it find all three instalments still unsettled, which the first count of one
        // settled and one refused confirms.
        TrataRetorno(Cobranca::LeiauteRetorno::Bradesco, ids());
        ADD_FAILURE() << "sem caixa configurado";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), MsgConfigureCobranca);
    }
    l.a.parametro(QStringLiteral("BD_CXA_COBRANCA"), QString::number(caixa));
    l.a.parametro(QStringLiteral("BD_HIS_COBRANCA"), QStringLiteral("RECEBIMENTO BOLETO"));

    // The database refuses the movement of one instalment while TESTE_RECUSA names it; the rows
    // after a refused one still settle.
    l.a.executa(QStringLiteral("CREATE EXCEPTION E_TESTE_RECUSA 'movimento recusado'"));
    // The trigger reads SYS_PARAMETRO at each insert, so changing TESTE_RECUSA moves the refusal
    // to another instalment without touching the trigger. It stands on the cash movement, a step
    // of the settling, so the test can see whether the instalment's own change is undone with it.
    l.a.executa(QStringLiteral("CREATE TRIGGER TG_TESTE_RECUSA FOR CXA_CAIXAMOVIMENTO BEFORE INSERT AS BEGIN "
                               "IF (EXISTS (SELECT 1 FROM SYS_PARAMETRO WHERE NOME = 'TESTE_RECUSA' AND VALOR = CAST(NEW.ID_CONTA AS VARCHAR(20)))) "
                               "THEN EXCEPTION E_TESTE_RECUSA; END"));
    l.a.parametro(QStringLiteral("TESTE_RECUSA"), QString::number(cheio));
    ResultadoTratamento r = TrataRetorno(Cobranca::LeiauteRetorno::Bradesco, ids());
    // Only the third row settles here. The first is refused by the trigger, and the underpaid one
    // counts in neither total, because CO_ACEITA_BX_MENOR is not set yet and it gets a "Vlr.Pago"
    // text instead.
    EXPECT_EQ(r.baixados, 1);
    EXPECT_EQ(r.recusados, 1);
    // The texts are cut to nine characters so that the variable part after "Recusado:" does not
    // enter the comparison.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT LIST(LEFT(PROCESSAMENTO, 9), ',') FROM (SELECT PROCESSAMENTO FROM CNT_RETORNO_COBRANCA "
                                       "ORDER BY ID_RETORNO_COBRANCA)")),
              QStringLiteral("Recusado:,Vlr.Pago ,Baixado"));
    // The refusal came from the cash movement, yet the instalment is open and has no paid value:
    // its update did not stay behind without the entry.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT ABERTA || '|' || COALESCE(VALORPAGO, 0) FROM CNT_CONTA WHERE ID_CONTA = ?"), {cheio}), QStringLiteral("1|0.00"));

    // The refusal now moves to menor and underpayments are accepted, so menor gets as far as its
    // movement before it fails. cheio settles in this run, and the third row answers "Baixado
    // Anteriormente", seen here as its first nine characters.
    l.a.parametro(QStringLiteral("TESTE_RECUSA"), QString::number(menor));
    l.a.parametro(QStringLiteral("CO_ACEITA_BX_MENOR"), QStringLiteral("SIM"));
    r = TrataRetorno(Cobranca::LeiauteRetorno::Bradesco, ids());
    EXPECT_EQ(r.baixados, 1);
    EXPECT_EQ(r.recusados, 1);
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT LIST(LEFT(PROCESSAMENTO, 9), ',') FROM (SELECT PROCESSAMENTO FROM CNT_RETORNO_COBRANCA "
                                       "ORDER BY ID_RETORNO_COBRANCA)")),
              QStringLiteral("Baixado,Recusado:,Baixado A"));
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT ABERTA || '|' || COALESCE(VALORPAGO, 0) FROM CNT_CONTA WHERE ID_CONTA = ?"), {menor}), QStringLiteral("1|0.00"));
    // With the refusal lifted, menor is the one row left to settle. The two settled before are
    // recognised by now and count neither as settled nor as refused.
    l.a.parametro(QStringLiteral("TESTE_RECUSA"), QString());
    r = TrataRetorno(Cobranca::LeiauteRetorno::Bradesco, ids());
    EXPECT_EQ(r.baixados, 1);
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT LIST(PROCESSAMENTO, ',') FROM (SELECT PROCESSAMENTO FROM CNT_RETORNO_COBRANCA ORDER BY ID_RETORNO_COBRANCA)")),
              QStringLiteral("Baixado Anteriormente,Baixado (vlr à menor),Baixado Anteriormente"));

    // The amount paid, 102.00, is the 100.00 of the debt plus 2.00 of interest. The payment date
    // is a fixed day of June 2024, so it comes from the return and not from the day on which the
    // test runs.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT ABERTA || '|' || CAST(VALORPAGO AS VARCHAR(20)) || '|' || CAST(JUROS AS VARCHAR(20)) || '|' || "
                                       "CAST(TOTALLIQUIDO AS VARCHAR(20)) || '|' || TIPOPAGAMENTO || '|' || CODCAIXA || '|' || DTPAGAMENTO "
                                       "FROM CNT_CONTA WHERE ID_CONTA = ?"),
                        {cheio}),
              QStringLiteral("0|102.00|2.00|102.00|T|%1|2024-06-13").arg(caixa));
    // After three treatments of the same rows there is one movement for each instalment. Each has
    // the amount really paid, 95.00 for the underpaid one, and the configured history followed by
    // the means of payment.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT LIST(X, ';') FROM (SELECT ID_CONTA || '|' || CAST(VALOR AS VARCHAR(20)) || '|' || TIPO || '|' || "
                                       "STATUS || '|' || HISTORICO AS X FROM CXA_CAIXAMOVIMENTO ORDER BY ID_CONTA)")),
              QStringLiteral("%1|102.00|E|N|RECEBIMENTO BOLETO (DINHEIRO);%2|95.00|E|N|RECEBIMENTO BOLETO (CHEQUE);%3|100.00|E|N|RECEBIMENTO BOLETO (DINHEIRO)")
                  .arg(cheio)
                  .arg(menor)
                  .arg(recusado));
}

// Monthly fees: due day 31 in 02/24 falls on 29/02/24; bank 1 (portfolio) gets no lot row; the
// history forms; the same month twice is refused and leaves nothing new.
TEST(LoteBoletaMensalidade, VencimentoHistoricoLoteERepeticao)
{
    EXPECT_EQ(VencimentoMensalidade(31, QStringLiteral("02/24"), 1), QDate(2024, 2, 29));
    // The last argument chooses the month of the due date. With 1 it falls in the month given,
    // with 2 in the next one, so day 10 of 12/24 becomes 10/01/2025 and the year turns with it.
    EXPECT_EQ(VencimentoMensalidade(10, QStringLiteral("12/24"), 2), QDate(2025, 1, 10));
    // The last argument is the form of the history. Form 3 covers the month that ends on the due
    // date, form 1 names just the month, and form 2 runs from the due date to the end of the
    // month, which is 29/02 in 2024.
    EXPECT_EQ(HistoricoMensalidade(QDate(2025, 1, 10), QStringLiteral("12/24"), 2, 3), QStringLiteral("CONTRATO REF.PERIODO 10/12/24 A 10/01/25"));
    EXPECT_EQ(HistoricoMensalidade(QDate(2024, 2, 29), QStringLiteral("02/24"), 1, 1), QStringLiteral("CONTRATO REF.MES 02/24"));
    EXPECT_EQ(HistoricoMensalidade(QDate(2024, 2, 10), QStringLiteral("02/24"), 1, 2), QStringLiteral("CONTRATO REF.PERIODO 10/02/24 A 29/02/24"));

    Lote l;
    // Code 1 is not among the banks that Lote inserts. Instalments of this bank are created like
    // the others but get no row in the lot.
    l.a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (1, 'CARTEIRA')"));
    // The first two parameters select form 1 of the due date and of the history, as in the direct
    // calls above. The other two name the cost centre and the account plan entry inserted just
    // below, to which the value is posted.
    for (auto [k, v] : {std::pair{"CT_VENC_BOLETA", "1"}, {"CT_HIST_BOLETA", "1"}, {"CO_CC_PARAO", "1"}, {"CT_PC_MENSALID", "1"}})
        l.a.parametro(QLatin1String(k), QLatin1String(v));
    l.a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (1, 'GERAL')"));
    l.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME) VALUES (1, 'MENSALIDADES')"));
    const int ana = l.a.cliente(QStringLiteral("ANA")), bia = l.a.cliente(QStringLiteral("BIA")), caio = l.a.cliente(QStringLiteral("CAIO"));
    l.a.executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, MENSALIDADE, DIAVENCIMENTO, CODBANCO) VALUES (?, 300, '31', 30)"), {ana});
    l.a.executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, MENSALIDADE, DIAVENCIMENTO, CODBANCO) VALUES (?, 120.50, '10', 1)"), {bia});
    // CAIO's due day is 0. He is still listed, which makes three in the list, but no instalment is
    // created for him, so the run reports two.
    l.a.executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, MENSALIDADE, DIAVENCIMENTO, CODBANCO) VALUES (?, 80, '0', 30)"), {caio});
    const QList<Mensalidade> lista = ListaMensalidades();
    ASSERT_EQ(lista.size(), 3);
    // The members are the month, the typed instruction, a second text left empty, and the issue
    // date. That last one is fixed to keep DTEMISSAO independent of the day of the run.
    EXPECT_EQ(GeraMensalidades(lista, {QStringLiteral("02/24"), QStringLiteral("pagar ate o vencimento"), QString(), QDate(2024, 2, 1)}), 2);
    // The document number is the customer's id padded to five digits, a dash, and the month
    // without its slash. Customer 12 in 02/24 would give 00012-0224. The due day 31 ends up as 29
    // here too.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT DUPLICATA || '|' || DTVENCIMENTO || '|' || HISTORICO || '|' || CAST(VALOR AS VARCHAR(20)) || '|' || "
                                       "DTEMISSAO FROM CNT_CONTA WHERE ID_CLIFOR = ?"),
                        {ana}),
              QStringLiteral("%1-0224|2024-02-29|CONTRATO REF.MES 02/24|300.00|2024-02-01").arg(QString::number(ana).rightJustified(5, QLatin1Char('0'))));
    // The history of the instalment becomes the first instruction line, and the typed text goes to
    // the third in capitals.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT L.INSTRUCAO1 || '|' || L.INSTRUCAO3 FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA "
                                       "WHERE C.ID_CLIFOR = ?"),
                        {ana}),
              QStringLiteral("CONTRATO REF.MES 02/24|PAGAR ATE O VENCIMENTO"));
    EXPECT_EQ(l.emLote(), 1);   // BIA's bank is the portfolio
    // BIA has no lot row but her instalment is still split between cost centre and account: a
    // single line with the whole 100 percent and the full 120.50.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT CAST(P.PERCENTUAL AS VARCHAR(20)) || '|' || CAST(P.VALOR AS VARCHAR(20)) FROM CNT_CONTAPCCC P "
                                       "JOIN CNT_CONTA C ON C.ID_CONTA = P.ID_CONTA WHERE C.ID_CLIFOR = ?"),
                        {bia}),
              QStringLiteral("100.0000|120.50"));
    // The second run for the same month has to fail as a whole. The count after it is still two,
    // so no instalment was left by the run that stopped.
    EXPECT_THROW(GeraMensalidades(lista, {QStringLiteral("02/24"), QString(), QString(), QDate(2024, 2, 1)}), std::runtime_error);
    EXPECT_EQ(l.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")).toInt(), 2);
}

// The chooser: settings mode never changes the mark; in choose mode Esc leaves nothing chosen
// and "Brasil" reports 2, whose bank the instalments then take in the lot.
TEST(JanelaConfiguraBoleta, EscolhaDoBancoParaOLote)
{
    Lote l;
    l.a.parametro(QStringLiteral("CO_INSTRUCAO2"), QStringLiteral("APOS VENCIMENTO MULTA DE 2%"));
    const int ana = l.a.cliente(QStringLiteral("ANA"));
    const int aberta = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("10.00"), QDate(2026, 6, 1));
    // The second date is the day of payment, which makes this instalment a settled one. It is
    // passed in each call below together with the open one and must never reach the lot.
    const int paga = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("10.00"), QDate(2026, 6, 1), QDate(2026, 5, 1));

    // One window script is queued for each call of IncluiContasLoteBoleta, because the call opens
    // the chooser itself. Esc closes it without a choice, so MarcaBanco stays 0 and nothing is
    // queued.
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& t) { t.tecla(Qt::Key_Escape); }));
    IncluiContasLoteBoleta({aberta, paga});
    EXPECT_EQ(l.emLote(), 0);
    EXPECT_EQ(TformContaConfiguraBoleta::MarcaBanco, 0);

    l.a.dialogos.naJanela(Tela::roteiro([](Tela& t) { t.clica(QStringLiteral("Brasil")); }));
    IncluiContasLoteBoleta({aberta, paga});
    EXPECT_EQ(l.a.dialogos.textos().last(), MsgContasInclusas);
    // The query has no WHERE: with a second row in the lot it would not speak for one instalment,
    // and the count below confirms that there is just one. The bank is now 20, and the second
    // instruction line comes from CO_INSTRUCAO2.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT C.CODBANCO || '|' || L.INSTRUCAO2 FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA")),
              QStringLiteral("20|APOS VENCIMENTO MULTA DE 2%"));
    EXPECT_EQ(l.emLote(), 1);

    // By now one instalment is paid and the other already queued, so choosing a bank adds nothing.
    // The message changes accordingly.
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& t) { t.clica(QStringLiteral("Caixa E.Federal")); }));
    IncluiContasLoteBoleta({aberta, paga});
    EXPECT_EQ(l.a.dialogos.textos().last(), MsgContasNaoInclusas);

    // MarcaBanco is static and still holds the earlier choice, so it is cleared before checking
    // that settings mode leaves it alone.
    TformContaConfiguraBoleta::MarcaBanco = 0;
    // Two scripts are chained because two windows open. The click on "Bradesco" brings up the
    // parameters window, which the second script closes with Esc; the first script then goes on
    // and closes the chooser.
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& t) { t.clica(QStringLiteral("Bradesco")); t.tecla(Qt::Key_Escape); }))
        .naJanela(Tela::roteiro([](Tela& t) { t.tecla(Qt::Key_Escape); }));
    // The form is opened directly and not through IncluiContasLoteBoleta, which makes this the
    // settings mode.
    AbreFormModal<TformContaConfiguraBoleta>(nullptr);
    EXPECT_EQ(TformContaConfiguraBoleta::MarcaBanco, 0);
    EXPECT_EQ(l.a.dialogos.janelas().last(), QStringLiteral("formParametrosConfig"));
}

// The return window: the chosen layout reads the file, the grid shows the matched customer, and
// "&Tratar" writes each row's result.
TEST(JanelaRetornoCobranca, LerETratarPelaJanela)
{
    Lote l;
    const int ana = l.a.cliente(QStringLiteral("ANA PAULA"));
    const int caixa = l.a.caixa(QStringLiteral("COBRANCA"));
    const int conta = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("148.30"), QDate(2024, 6, 10));
    // The our-number is stored without its check digit and matches the first title of the file
    // below. The second title, 000000009992, belongs to no instalment, so its row stays without
    // customer and result.
    l.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = '00000000100', DUPLICATA = '000123-1' WHERE ID_CONTA = ?"), {conta});
    l.a.parametro(QStringLiteral("BD_CXA_COBRANCA"), QString::number(caixa));
    l.a.parametro(QStringLiteral("BD_HIS_COBRANCA"), QStringLiteral("COBRANCA BRADESCO"));
    const QString arquivo = l.pasta.filePath(QStringLiteral("CB130601.RET"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(retornoBradesco({{"000000001007", 14830, 0, "00"}, {"000000009992", 1000, 0, "00"}}));
    // The file is closed before the window opens, so that its bytes are flushed to the disk when
    // btnLer reads it.
    f.close();
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.linhas(QStringLiteral("DBGrid1")), 0);
        t.escolhe(QStringLiteral("cbBanco"), QStringLiteral("Bradesco"));
        t.digita(QStringLiteral("eArquivo"), arquivo);
        t.clica(QStringLiteral("btnLer"));
        // An unmatched title still gets a row in the grid, with an empty name and an empty
        // document number, so the whole file can be seen.
        EXPECT_EQ(t.coluna(QStringLiteral("DBGrid1"), QStringLiteral("Nome do Cliente")), (QStringList{"ANA PAULA", ""}));
        EXPECT_EQ(t.coluna(QStringLiteral("DBGrid1"), QStringLiteral("Nº Conta")), (QStringList{"000123-1", ""}));
        // Settling is asked first: "No" leaves everything as read.
        l.a.dialogos.responde(Dialogos::Resposta::Nao);
        t.clica(QStringLiteral("btnTratar"));
        EXPECT_EQ(l.a.dialogos.textos().last(), QStringLiteral("Baixar as contas pagas deste retorno?"));
        EXPECT_EQ(t.coluna(QStringLiteral("DBGrid1"), QStringLiteral("Retorno após tratamento")), (QStringList{"", ""}));
        EXPECT_EQ(l.a.texto(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}), QStringLiteral("1"));
        // The question comes at each click on btnTratar, so an answer is queued before each one.
        // The first yes settles the title, and the second finds it settled and just changes the
        // text.
        l.a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnTratar"));
        EXPECT_EQ(t.coluna(QStringLiteral("DBGrid1"), QStringLiteral("Retorno após tratamento")), (QStringList{"Baixado", ""}));
        l.a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnTratar"));
        EXPECT_EQ(t.coluna(QStringLiteral("DBGrid1"), QStringLiteral("Retorno após tratamento")), (QStringList{"Baixado Anteriormente", ""}));
        // The widths are measured at this point because the longest result, "Baixado
        // Anteriormente", is now in the grid. Measured before the treatment, the column would have
        // held empty texts.
        colunaInteira(t, QStringLiteral("DBGrid1"), QStringLiteral("Nome do Cliente"));
        colunaInteira(t, QStringLiteral("DBGrid1"), QStringLiteral("Retorno após tratamento"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    AbreFormModal<TformContaRetCob>(nullptr);
    // The return was treated twice with a yes and left one cash movement, so the second pass
    // posted nothing.
    EXPECT_EQ(l.a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")).toInt(), 1);
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}), QStringLiteral("0"));
}

namespace {

// Runs an external program and returns what it wrote to its standard output. The wait ends after a
// minute at most. A program that does not start gives an empty text, which the callers see as a
// missing page or as a bar code that does not match.
QString executa(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The bar codes of every page of the document, as a bank's reader decodes them.
QStringList barrasLidas(const Relatorio::Documento& d)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("boletos.pdf"));
    Relatorio::gravaPdf(d, pdf);
    // The PDF is turned into one PNG for each page at 300 dots per inch, fine enough for the
    // narrow bars. pdftoppm puts the page number after the prefix and pads it to a common width,
    // so sorting by name in the loop below keeps the page order.
    executa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("p"))});
    QStringList r;
    QDir pasta(dir.path());
    for (const QString& png : pasta.entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name))
        r << executa(QStringLiteral("zbarimg"), {QStringLiteral("-q"), pasta.filePath(png)}).section(QLatin1Char(':'), 1).trimmed();
    return r;
}

} // namespace

// "Im&primir" → "Boleta" on a Bradesco lot: the titles get our-numbers from BD_NOSSONUM, the
// preview holds one page per title whose bars decode to the 44 digits of the slip, and the
// labels follow the bank's layout.
TEST(JanelaLoteBoleta, BoletasBradescoComCodigoDeBarrasLegivel)
{
    Lote l;
    parametrosBradesco(l.a);
    // Replaces the 1000 that parametrosBradesco has just set, so this line has to come after that
    // call. Two titles take 123 and 124 and leave the counter at 125.
    l.a.parametro(QStringLiteral("BD_NOSSONUM"), QStringLiteral("123"));
    l.a.parametro(QStringLiteral("BD_DIGAGENCIA"), QStringLiteral("5"));
    // The account has five digits here instead of the seven with zeros used for the remittance.
    // The slip shows 12345 as it is, while the bar code needs 0012345, so the padding is really
    // put to the test.
    l.a.parametro(QStringLiteral("BD_CC"), QStringLiteral("12345"));
    // The rate is a percentage per day: 0,33 percent of 100.00 is the R$ 0,33 expected in the
    // instruction line.
    l.a.parametro(QStringLiteral("BD_JUROS"), QStringLiteral("0,33"));
    const int ana = l.a.cliente(QStringLiteral("ANA"));
    // The CPF as the register stores it, with its punctuation (as long as a CNPJ's digits).
    l.a.executa(QStringLiteral("UPDATE OR INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (?, '529.982.247-25') MATCHING (ID_CLIFOR)"), {ana});
    const int c1 = l.titulo(ana, 30, QStringLiteral("000123-1"), QStringLiteral("100.00"), QDate(2026, 6, 10));
    l.titulo(ana, 30, QStringLiteral("000123-2"), QStringLiteral("250.75"), QDate(2026, 7, 10));
    // The preview produced by the print ends up in this object, which therefore has to exist
    // before the window opens. Its pages can then be searched for texts and written to a PDF.
    SaidaGravada saida;
    l.a.dialogos.escolhe(4);
    l.abre(1, [&](Tela& t) {
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nosso Número")), (QStringList{"00000000123", "00000000124"}));
        t.clica(QStringLiteral("btnFechar"));
    });
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.previas[0].paginas.size(), 2u);
    // The stored CPF has 14 characters with its punctuation, the same length as the bare digits of
    // a CNPJ. The slip has to recognise it by more than its length and print it with the right
    // label.
    EXPECT_TRUE(saida.previas[0].paginas[0].textos().contains(QStringLiteral("CPF: 529.982.247-25")))
        << saida.previas[0].paginas[0].textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PegaParametro(QStringLiteral("BD_NOSSONUM")).Texto(), QStringLiteral("125"));

    // The titles are read from the database after the print, so the slip data built from them uses
    // the our-numbers that the print stored. If these had not been saved, the comparisons below
    // would fail.
    const std::vector<Cobranca::TituloLote> t = LeTitulos({30, 0, false, false, 0});
    ASSERT_EQ(t.size(), 2u);
    const BoletoImpresso::Ficha f = BoletoImpresso::FichaBradesco(t[0]);
    EXPECT_EQ(f.nossoNumero, QStringLiteral("009/00000000123-%1").arg(CalculoBoleto::DigitoNossoNumeroBradesco(9, 123)));
    EXPECT_EQ(f.agenciaCodigo, QStringLiteral("1234 - 5/12345-6"));
    EXPECT_EQ(f.instrucoes.value(0), QStringLiteral("JUROS POR DIA DE ATRASO: R$ 0,33"));
    // The bank's reading: 237, currency 9, the due-date factor, the value in cents, then agency,
    // wallet, our-number and account.
    const QStringList lidas = barrasLidas(saida.previas[0]);
    // One code is expected for each page. The ASSERT also covers the case in which the external
    // tools produced no page at all.
    ASSERT_EQ(lidas.size(), 2);
    // The digits read from the drawn bars are compared with those calculated for the slip, so this
    // covers the drawing, the PDF and the bar widths together.
    EXPECT_EQ(lidas[0], f.codigoBarras);
    EXPECT_EQ(lidas[0].left(4), QStringLiteral("2379"));
    // The value takes ten digits from index 9: 100.00 becomes 0000010000 and 250.75 becomes
    // 0000025075. Index 4 is the general check digit and 5 to 8 are the due-date factor.
    EXPECT_EQ(lidas[0].mid(9, 10), QStringLiteral("0000010000"));
    EXPECT_EQ(lidas[0].mid(19, 4), QStringLiteral("1234"));
    EXPECT_EQ(lidas[0].mid(23, 2), QStringLiteral("09"));
    EXPECT_EQ(lidas[0].mid(25, 11), QStringLiteral("00000000123"));
    EXPECT_EQ(lidas[0].mid(36, 7), QStringLiteral("0012345"));
    EXPECT_EQ(lidas[1].mid(9, 10), QStringLiteral("0000025075"));
    // The typed line is derived again from the digits that the reader found. The payer who types
    // it and the one who scans the bars must end up with the same payment.
    EXPECT_EQ(f.linhaDigitavel, CalculoBoleto::LinhaDigitavel(lidas[0]));
    (void)c1;
}

// Caixa: CE_NOSSONUM 14000000000000123 gives the slip 14000000000000123-1, the instalment keeps
// the digits and the counter becomes ...124; a title with a number keeps it and moves nothing;
// a number already held by a live account stops the print.
TEST(LoteBoletaImpressao, NossoNumeroCaixaPeloContador)
{
    Lote l;
    // The counter is given with dots, 14.000000.000000123. Its seventeen digits are what counts:
    // the instalment and the advanced counter are both written without the dots.
    for (auto [k, v] : {std::pair{"CE_NOSSONUM", "14.000000.000000123"}, {"CE_CEDENTE", "0870.1234567-8"}, {"CE_RAZAO", "COMERCIO EXEMPLO"}})
        l.a.parametro(QLatin1String(k), QLatin1String(v));
    const int ana = l.a.cliente(QStringLiteral("ANA"));
    const int c = l.titulo(ana, 10, QStringLiteral("1"), QStringLiteral("100.00"), QDate(2026, 6, 10));
    // Boletos returns the document, and on the way it also gives the title its number and moves
    // the counter. The database is therefore read after this call.
    const Relatorio::Documento d = BoletoImpresso::Boletos(CEF, {c});
    EXPECT_EQ(d.paginas.size(), 1u);
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT NOSSONUMERO FROM CNT_CONTA WHERE ID_CONTA = ?"), {c}), QStringLiteral("14000000000000123"));
    EXPECT_EQ(PegaParametro(QStringLiteral("CE_NOSSONUM")).Texto(), QStringLiteral("14000000000000124"));
    const std::vector<Cobranca::TituloLote> t = LeTitulos({10, 0, false, false, 0});
    // The check digit is added when the slip is built. The instalment stores the seventeen digits
    // without it.
    EXPECT_EQ(BoletoImpresso::FichaCaixa(t.at(0)).nossoNumero, QStringLiteral("14000000000000123-1"));
    EXPECT_EQ(barrasLidas(d).value(0), BoletoImpresso::FichaCaixa(t.at(0)).codigoBarras);

    // The second print of the same title finds its number and keeps it. If the counter moved here,
    // each reprint would spend a number.
    BoletoImpresso::Boletos(CEF, {c});
    EXPECT_EQ(PegaParametro(QStringLiteral("CE_NOSSONUM")).Texto(), QStringLiteral("14000000000000124"));

    const int outra = l.titulo(ana, 10, QStringLiteral("2"), QStringLiteral("50.00"), QDate(2026, 7, 10));
    // The instalment c is given the very number the counter will hand out next, so numbering the
    // other title has to collide with it.
    l.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = '14000000000000124' WHERE ID_CONTA = ?"), {c});
    try {
        BoletoImpresso::Boletos(CEF, {outra});
        ADD_FAILURE() << "aceitou um nosso número repetido";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Existe conta com este nosso número 14000000000000124");
    }
    // The refused title is left without a number. Had the number been stored before the check, two
    // instalments would now share it.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT COALESCE(NOSSONUMERO, '-') FROM CNT_CONTA WHERE ID_CONTA = ?"), {outra}), QStringLiteral("-"));
}

// The protocol of receipt: a customer's rows with the header and values right-aligned in 14
// after ten blanks; a trade name equal to the name leaves a blank line.
TEST(LoteBoletaImpressao, ProtocoloDeRecebimento)
{
    // The titles are built in memory, with no database behind them, since the protocol is made
    // from the fields set here alone.
    Cobranca::TituloLote a;
    a.idCliFor = 1;
    a.nome = a.nomeFantasia = QStringLiteral("ANA");
    a.duplicata = QStringLiteral("000007");
    a.dtVencimento = QDate(2026, 6, 10);
    a.valor = Currency(100);
    a.endereco.endereco = QStringLiteral("RUA A");
    a.endereco.numeroRua = 10;
    a.endereco.bairro = QStringLiteral("CENTRO");
    a.endereco.cidade = QStringLiteral("UBERABA");
    a.endereco.estado = QStringLiteral("MG");
    // The copy keeps the customer's id, so both titles fall under one customer and their lines
    // follow each other beneath a single header.
    Cobranca::TituloLote b = a;
    b.duplicata = QStringLiteral("000008");
    // deCentavos takes whole cents, so 5050 is 50.50, while Currency(100) above is one hundred.
    b.valor = Currency::deCentavos(5050);
    const QStringList l = ImpressaoLote::ProtocoloTexto({a, b}, 62, false, {});
    ASSERT_GE(l.size(), 18);
    EXPECT_EQ(l[0], QStringLiteral("Recebemos nesta data, os documentos abaixo especificados:"));
    EXPECT_EQ(l[4], QStringLiteral("Num.Conta                 Vencimento                   Valor"));
    const QString dez(10, QLatin1Char(' '));
    // A line is made of fixed columns: 26 for the document number, 10 for the date, 10 blanks and
    // 14 for the value, 60 in all. Aligning the values to the right keeps their commas under one
    // another.
    EXPECT_EQ(l[5], QStringLiteral("000007").leftJustified(26) + QStringLiteral("10/06/2026") + dez + QStringLiteral("100,00").rightJustified(14));
    EXPECT_EQ(l[6], QStringLiteral("000008").leftJustified(26) + QStringLiteral("10/06/2026") + dez + QStringLiteral("50,50").rightJustified(14));
    EXPECT_EQ(l[10], QString(29, QLatin1Char(' ')) + CentralizaTexto(QStringLiteral("ANA"), 52));
    // The trade name's line stays in place, empty, when it equals the name. The lines after it
    // therefore keep their positions, and the address is found at 13 and 14 in both cases.
    EXPECT_EQ(l[11], QString());
    EXPECT_EQ(l[13], QStringLiteral("Endereco: RUA A 10 "));
    EXPECT_EQ(l[14], QStringLiteral("Bairro..: CENTRO    Cidade: UBERABA MG"));
    EXPECT_EQ(l[16], QString(80, QLatin1Char('.')));
}

namespace {

// Texts of a laid-out page that do not fit the area they are drawn in.
QStringList textosCortados(const Relatorio::Pagina& p)
{
    QStringList r;
    for (const Relatorio::ItemPagina& i : p.itens) {
        // Items that are not texts, and empty texts, have nothing that could be cut and are passed
        // over.
        if (i.tipo != Relatorio::ItemPagina::Tipo::Texto || i.texto.isEmpty()) continue;
        // A text that may wrap is judged by the height it takes at the width of its area, and a
        // text on one line by its width alone. The 0.01 absorbs rounding of the floating-point
        // measures, so an exact fit is not reported.
        const bool cabe = i.quebraLinhas ? Relatorio::Medida::alturaQuebrada(i.fonte, i.texto, i.area.width()) <= i.area.height() + 0.01
                                         : Relatorio::Medida::largura(i.fonte, i.texto) <= i.area.width() + 0.01;
        // A text that fits its own area is still reported when that area reaches below the end of
        // the page, because that part would not be printed.
        if (!cabe || i.area.bottom() > p.tamanho.height()) r << i.texto;
    }
    return r;
}

} // namespace

// The list of the lot's slips prints a company name of fifty letters whole, and the lines after
// it below it; twenty address labels run over to a second page, none lost below the first.
TEST(LoteBoletaImpressao, RelacaoComNomesLongosEEtiquetasEmVariasPaginas)
{
    Lote l;
    Cobranca::TituloLote a;
    a.duplicata = QStringLiteral("B2002-1");
    // The name is longer than its column, so it has to wrap. The row of the second title must then
    // start lower than it would after a short name.
    a.nome = QStringLiteral("COMERCIO DE FERRAGENS E MATERIAIS PAULISTA LTDA ME");
    a.nomeFantasia = QStringLiteral("FERRAGENS E MATERIAIS DE CONSTRUCAO PAULISTA");
    a.dtVencimento = QDate(2026, 12, 29);
    a.valor = Currency::deCentavos(123456);
    Cobranca::TituloLote b = a;
    b.duplicata = QStringLiteral("A1001-1");
    b.nome = b.nomeFantasia = QStringLiteral("MARIA DA SILVA SANTOS");
    const Relatorio::Documento rel = ImpressaoLote::RelacaoBoletas({a, b}, QDate(2026, 12, 1), QDate(2026, 12, 31));
    ASSERT_EQ(rel.quantidade(), 1);
    EXPECT_EQ(textosCortados(rel[0]), QStringList());
    // Each text must be found exactly once. The ASSERTs guard the use of element 0 in the
    // comparison below.
    const auto nome = rel[0].acha(a.nome), seguinte = rel[0].acha(QStringLiteral("A1001-1"));
    ASSERT_EQ(nome.size(), 1u);
    ASSERT_EQ(seguinte.size(), 1u);
    // The bottom of the first name is its top plus the height it takes when wrapped at its own
    // width. The next row has to begin there or lower, or the two texts would be printed over each
    // other.
    EXPECT_GE(seguinte[0]->area.top() + 0.01, nome[0]->area.top() + Relatorio::Medida::alturaQuebrada(nome[0]->fonte, a.nome, nome[0]->area.width()));

    std::vector<Cobranca::TituloLote> titulos;
    for (int i = 1; i <= 20; ++i) {
        Cobranca::TituloLote t = b;
        // The names differ by a number of two digits, 01 to 20, and the count below looks for each
        // of them in the same form.
        t.nome = QStringLiteral("CLIENTE %1").arg(i, 2, 10, QLatin1Char('0'));
        t.endereco.endereco = QStringLiteral("RUA DR QUIRINO");
        t.endereco.numeroRua = 55;
        t.endereco.bairro = QStringLiteral("CAMBUI");
        t.endereco.cidade = QStringLiteral("CAMPINAS");
        t.endereco.estado = QStringLiteral("SP");
        t.endereco.cep = QStringLiteral("13015080");
        titulos.push_back(t);
    }
    const Relatorio::Documento etiquetas = ImpressaoLote::Etiquetas(titulos);
    EXPECT_EQ(etiquetas.quantidade(), 2);
    // The labels are counted over all the pages and not page by page, so the test does not fix how
    // many fit on the first. A label that failed to move to the second page would lower the sum.
    int impressas = 0;
    for (const Relatorio::Pagina& p : etiquetas.paginas) {
        EXPECT_EQ(textosCortados(p), QStringList());
        for (int i = 1; i <= 20; ++i) impressas += int(p.contendo(QStringLiteral("CLIENTE %1\nRUA DR QUIRINO 55\nCAMBUI\nCAMPINAS - SP\nCEP: 13015080")
                                                                     .arg(i, 2, 10, QLatin1Char('0'))).size());
    }
    EXPECT_EQ(impressas, 20);
}

namespace {

// A stand-in command monitor on a folder: takes ENT.TXT, keeps the command and answers in SAI.TXT
// as the monitor does ("OK: ... - SUCESSO"), or never takes anything when `parado`.
class MonitorTeste {
public:
    explicit MonitorTeste(const QString& pasta) : m_pasta(pasta)
    {
        // The thread is started in the constructor's body, when the members declared further down,
        // such as the mutex and the flags, are already built. Its function captures this, so the
        // object must outlive the thread, which the destructor takes care of.
        m_thread = QThread::create([this] {
            while (!m_fim) {
                QFile f(QDir(m_pasta).filePath(QStringLiteral("ENT.TXT")));
                if (!parado && f.exists() && f.open(QIODevice::ReadOnly)) {
                    // The command file is in Windows-1252, so it is decoded before it is kept and
                    // compared with the QString texts of the test.
                    const QString c = Codificacao::deWindows1252(f.readAll());
                    f.close();
                    // Removing ENT.TXT is the sign that the command was taken. It happens before
                    // the answer is written, so the sender sees the file vanish first and SAI.TXT
                    // appear afterwards.
                    f.remove();
                    {
                        // The list is written by this thread and read by the test's, so both go
                        // through the mutex. The command is added before the answer is written, so
                        // a sender that has its answer can count on finding the command in the
                        // list.
                        QMutexLocker l(&m_mutex);
                        m_comandos << c;
                    }
                    QFile s(QDir(m_pasta).filePath(QStringLiteral("SAI.TXT")));
                    // The answer to BOLETO.LimparLista has no "SUCESSO" in it, unlike the others.
                    // The sender has to accept both forms as a good result.
                    if (s.open(QIODevice::WriteOnly)) s.write(c.startsWith(QLatin1String("BOLETO.LimparLista")) ? "OK: Lista de boletos limpa\r\n"
                                                                                                                : "OK: feito - SUCESSO\r\n");
                }
                // The folder is polled every 5 milliseconds. The pause keeps the loop from taking
                // a whole processor while it waits.
                QThread::msleep(5);
            }
        });
        m_thread->start();
    }
    ~MonitorTeste()
    {
        // The order matters: the flag ends the loop, wait lets the round in progress finish, and
        // only then is the thread deleted. A QThread must not be destroyed while it runs, and the
        // members it uses go away right after this body.
        m_fim = true;
        m_thread->wait();
        delete m_thread;
    }
    QStringList comandos()
    {
        // The copy to be returned is made while the lock is held, so the caller can go through it
        // without holding back the thread.
        QMutexLocker l(&m_mutex);
        return m_comandos;
    }
    // Set by the test while the thread reads it on each round, hence atomic. When true, ENT.TXT
    // stays in the folder untouched, as with a monitor that is not running.
    std::atomic<bool> parado{false};

private:
    QString m_pasta;
    QThread* m_thread;
    std::atomic<bool> m_fim{false};
    QMutex m_mutex;
    QStringList m_comandos;
};

} // namespace

// "Sicoob/Outros" through the monitor: a print run over three rows sends one command with three
// sections and output "I", the rows get SI_NOSSONUM 500..502 and the counter 503; the remittance
// command names the folder and the number 000015 and moves SI_NUMREMESSA to 16; a monitor that
// never takes the file is an error, not a success.
TEST(LoteBoletaMonitor, ComandosDoMonitorDeBoletos)
{
    Lote l;
    const QString pasta = l.pasta.filePath(QStringLiteral("fis"));
    // The folder must exist before the monitor and the window use it, as both open files in it by
    // name.
    QDir().mkpath(pasta);
    l.a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (60, 'SICOOB')"));
    // SI_BANCO ties the code 60 inserted above to the window's last sector, rbBanco7. The number
    // and remittance counters start at 500 and 15, and SI_CARENCIA_BOL gives the days of grace
    // used in the dates below.
    for (auto [k, v] : {std::pair{"SI_BANCO", "60"}, {"SI_NOSSONUM", "500"}, {"SI_NUMREMESSA", "15"}, {"SI_CARTEIRA", "1"}, {"SI_CARENCIA_BOL", "2"},
                        {"CE_JUROS", "0,033"}})
        l.a.parametro(QLatin1String(k), QLatin1String(v));
    l.a.parametro(QStringLiteral("SI_CAMINHOTXT"), pasta);
    // The name has an accent and quotation marks. The command puts its sections between quotation
    // marks, so those of the name have to be gone from it; the accent is dropped as well.
    const int ana = l.a.cliente(QStringLiteral("JOSÉ \"DA\" SILVA"));
    l.a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CEP, PRINCIPAL) VALUES (1, ?, 'RUA A', 5, '38010000', 1)"),
                {ana});
    QList<int> contas;
    for (int i = 0; i < 3; ++i) contas << l.titulo(ana, 60, QStringLiteral("D%1").arg(i), QStringLiteral("10.00"), QDate(2024, 5, 10 + i));
    // The waits of the sender go through this replaceable function, and here each lasts 10
    // milliseconds whatever was asked for. It is shared by the whole process, so the last line of
    // the test puts back a sleep of the requested length.
    MonitorBoleto::Dorme = [](int) { QThread::msleep(10); };
    // Declared after the Lote, so it is destroyed before it. The thread has stopped by the time
    // the temporary folder is deleted.
    MonitorTeste monitor(pasta);
    // The two queued choices answer the two clicks on btnGerar: 1 is the print run and 2 the
    // remittance, in the order in which the commands are checked.
    l.a.dialogos.escolhe(1).escolhe(2);
    l.abre(1, [&](Tela& t) {
        EXPECT_TRUE(t.widget<QRadioButton>(QStringLiteral("rbBanco7"))->isChecked());
        t.clica(QStringLiteral("btnGerar"));
        t.clica(QStringLiteral("btnGerar"));
        t.clica(QStringLiteral("btnFechar"));
    });
    const QStringList c = monitor.comandos();
    // Two operations make three commands, because the print run first clears the monitor's list.
    // Without that, titles left from an earlier run would go out with the new ones.
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0].trimmed(), QStringLiteral("BOLETO.LimparLista"));
    EXPECT_TRUE(c[1].startsWith(QStringLiteral("BOLETO.IncluirTitulos(\"\r\n[Titulo1]\r\nNumeroDocumento=D0\r\nNossoNumero=500\r\n")));
    EXPECT_TRUE(c[1].contains(QStringLiteral("[Titulo3]")));
    EXPECT_TRUE(c[1].contains(QStringLiteral("Sacado.NomeSacado=JOSE DA SILVA")));   // no quote can end the string
    EXPECT_TRUE(c[1].contains(QStringLiteral("Sacado.CEP=38010-000")));
    // Fine and interest start on the day after the grace: due on 10/05 with two days of grace
    // gives 13/05. The third title, due on 12/05, gives the 15/05 found at the end of the command.
    EXPECT_TRUE(c[1].contains(QStringLiteral("Vencimento=10/05/2024\r\nDataMulta=13/05/2024\r\nDataMoraJuros=13/05/2024\r\n\r\n[Titulo2]")));
    EXPECT_TRUE(c[1].trimmed().endsWith(QStringLiteral("DataMoraJuros=15/05/2024\", \"I\")")));
    // The remittance number 15 is padded to six digits for the file name, and the counter goes to
    // 16 once the monitor has answered.
    EXPECT_EQ(c[2].trimmed(), QStringLiteral("BOLETO.GerarRemessa(\"") + pasta + QStringLiteral("\\remessa\\\", 1,000015.rem )"));
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT LIST(NOSSONUMERO, ',') FROM (SELECT NOSSONUMERO FROM CNT_CONTA ORDER BY ID_CONTA)")),
              QStringLiteral("500,501,502"));
    EXPECT_EQ(PegaParametro(QStringLiteral("SI_NOSSONUM")).Texto(), QStringLiteral("503"));
    EXPECT_EQ(PegaParametro(QStringLiteral("SI_NUMREMESSA")).Texto(), QStringLiteral("16"));

    // The monitor now leaves the command file where it is. The sender has to give up after its
    // waits and throw, and the remittance number must stay at 16, since no file was made for it.
    monitor.parado = true;
    EXPECT_THROW(MonitorBoleto::ExecutaRemessa(false), std::runtime_error);
    EXPECT_EQ(PegaParametro(QStringLiteral("SI_NUMREMESSA")).Texto(), QStringLiteral("16"));
    MonitorBoleto::Dorme = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}

// A sale note's instalments to the lot: of three, one paid and one already queued, only the third
// goes (Bradesco with its 60-character line); a second sending counts nothing.
TEST(LoteBoletaNota, ParcelasDaNotaParaOLote)
{
    Lote l;
    l.a.parametro(QStringLiteral("BD_MENSAGEM60"), QStringLiteral("NAO RECEBER APOS 30 DIAS DO VENCIMENTO"));
    const int ana = l.a.cliente(QStringLiteral("ANA"));
    const int mov = 77;
    // The date after the due date is the day of payment and the last argument the sale's movement.
    // A null QDate, as in the next two lines, leaves the instalment open.
    const int paga = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("10.00"), QDate(2026, 6, 1), QDate(2026, 5, 1), mov);
    const int naFila = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("10.00"), QDate(2026, 7, 1), QDate(), mov);
    const int terceira = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("10.00"), QDate(2026, 8, 1), QDate(), mov);
    l.a.executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA) VALUES (?)"), {naFila});
    // Each call of EnviaNotaAoLote asks for the bank, so the choice is queued twice, once for each
    // of the two sendings.
    l.a.dialogos.escolhe(3).escolhe(3);
    EnviaNotaAoLote(mov);
    EXPECT_EQ(l.a.dialogos.textos().last(), MsgContasInclusas);
    // Bradesco uses the single line of sixty characters, taken from BD_MENSAGEM60. The four
    // ordinary lines stay null, which the '-' shows for the first.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT C.CODBANCO || '|' || L.INSTRUCAO60 || '|' || COALESCE(L.INSTRUCAO1, '-') FROM CNT_LOTEBOLETA L "
                                       "JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA WHERE L.ID_CONTA = ?"),
                        {terceira}),
              QStringLiteral("30|NAO RECEBER APOS 30 DIAS DO VENCIMENTO|-"));
    EXPECT_EQ(l.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {paga}).toInt(), 0);
    // By now one instalment is paid and two are queued, so nothing is left to send and the message
    // says so instead of reporting success.
    EnviaNotaAoLote(mov);
    EXPECT_EQ(l.a.dialogos.textos().last(), MsgNotaNaoInclusa);

    // "Visualisar Centro de Custo": the instalment's split in the grid register.
    l.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 1, 2, 60, 6)"), {terceira});
    l.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 3, 4, 40, 4)"), {terceira});
    // This split belongs to another instalment. The window must show two lines, so a missing
    // condition on the instalment would appear as a third.
    l.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 1, 2, 100, 10)"), {paga});
    // The checks inside the script run just if the window opens. This flag turns a window that
    // never came up into a failure instead of a silent pass.
    bool visto = false;
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        visto = true;
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Centro de Custo por Conta"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 2);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Centro de Custo")), (QStringList{"1", "3"}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Plano de Conta")), (QStringList{"2", "4"}));
        for (const char* titulo : {"Centro de Custo", "Plano de Conta", "Percentual", "Juros/Multa/Desc.", "Valor"})
            colunaInteira(t, QStringLiteral("dbgCadastro"), QString::fromUtf8(titulo));
        static_cast<QDialog*>(t.janela())->reject();
    }));
    CentroCustoDaConta(terceira);
    EXPECT_TRUE(visto);
}

namespace {

// Ana with a CPF and a full main address (Uberaba - MG).
int clienteComEndereco(Lote& l, const QString& nome, const QString& cep = QStringLiteral("38010000"))
{
    const int id = l.a.cliente(nome);
    l.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET CPF = '52998224725' WHERE ID_CLIFOR = ?"), {id});
    // The town and the district have fixed codes, so UPDATE OR INSERT lets a test call this helper
    // for several customers without adding them twice.
    l.a.executa(QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (9001, 'UBERABA', 'MG') MATCHING (CODCIDADE)"));
    l.a.executa(QStringLiteral("UPDATE OR INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (9001, 'CENTRO') MATCHING (CODBAIRRO)"));
    // The customer's own id also serves as the key of the address, which keeps the addresses of
    // two customers apart.
    l.a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CEP, CODCIDADE, CODBAIRRO, PRINCIPAL) "
                               "VALUES (?, ?, 'RUA A', 5, ?, 9001, 9001, 1)"),
                {id, id, cep});
    return id;
}

} // namespace

// Itaú, Unibanco and UNICRED remittances of the lot: our-numbers given from each bank's counter,
// written where the bank's layout puts them, stored on the instalments and the counter advanced
// past the last one, as the banks' examples give them.
TEST(LoteBoletaRemessa, ItauUnibancoUnicredNumeramPeloContador)
{
    struct Caso {
        // banco is the sector passed to GeraRemessa, and codBanco the code of the bank register.
        // The prefix builds the names of the bank's parameters, such as IT_BANCO and IT_NOSSONUM.
        int banco, codBanco;
        const char* prefixo;
        std::vector<std::pair<const char*, const char*>> parametros;
        QString arquivo;
        int registroPorTitulo;   // records each title takes (the our-number is in its first)
        int inicio, largura;     // 1-based position of the our-number (with its digit) in the title record
        // The numbers as they stand in the file and as the instalments store them, in the order of
        // the titles. They are kept apart because Unibanco writes eleven digits, 00000000418, but
        // stores 00000041 without the check digit.
        QStringList noArquivo, guardados;
        QString contadorFinal;
    };
    const std::vector<Caso> casos = {
        // The counter skips the numbers other accounts hold; a title with its number keeps it.
        {Itau, 60, "IT",
         {{"IT_AGENCIA", "1234"}, {"IT_CC", "12345"}, {"IT_DIG_CC", "6"}, {"IT_EMPRESA", "COMERCIO"}, {"IT_CGC_CPF", "11222333000181"},
          {"IT_NOSSONUM", "1500"}, {"IT_CARTEIRA", "109"}, {"IT_COD_CARTEIRA", "I"}, {"IT_ESPECIE", "1"}},
         QStringLiteral("REMESSA.TXT"), 1, 63, 8, {"00001502", "00000777"}, {"00001502", "00000777"}, QStringLiteral("1503")},
        // 0000000041 digit 8, 0000000042 digit 6; stored with eight digits.
        {Unibanco, 70, "UN",
         {{"UN_AGENCIA", "1234"}, {"UN_CC", "123456"}, {"UN_DIG_CC", "7"}, {"UN_EMPRESA", "COMERCIO"}, {"UN_CGC_CPF", "11222333000181"},
          {"UN_NOSSONUM", "41"}, {"UN_CARTEIRA", "5"}, {"UN_ESPECIE", "1"}},
         QStringLiteral("REMESSA.TXT"), 2, 63, 11, {"00000000418", "00000000426"}, {"00000041", "00000042"}, QStringLiteral("43")},
        // Prefix 12345678, running number 15: 0000000015 digit 9 (16: digit 7), stored 123456780000000159.
        {Unicred, 80, "UC",
         {{"UC_COD_BENEFICIARIO", "123"}, {"UC_NOME_UNICRED", "COMERCIO"}, {"UC_SEQUENCIA_ARQUIVO", "1"}, {"UC_AGENCIA_UNICRED", "1234"},
          {"UC_CONTA_UNICRED", "5678"}, {"UC_NOSSONUM1", "12345678"}, {"UC_NOSSONUM", "15"}},
         QStringLiteral("UNICRED.TXT"), 2, 193, 11, {"00000000159", "00000000167"}, {"123456780000000159", "123456780000000167"},
         QStringLiteral("17")},
    };
    for (const Caso& c : casos) {
        // A failure message inside the loop then names the bank it belongs to; the line alone
        // would not tell, as the cases share it.
        SCOPED_TRACE(c.prefixo);
        // Each case gets a Lote of its own, so the parameters, numbers and files of one bank do
        // not reach the next.
        Lote l;
        l.a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (?, ?)"), {c.codBanco, QLatin1String(c.prefixo)});
        l.a.parametro(QLatin1String(c.prefixo) + QStringLiteral("_BANCO"), QString::number(c.codBanco));
        l.a.parametro(QLatin1String(c.prefixo) + QStringLiteral("_CAMINHOTXTBOLETA"), l.pasta.path());
        for (const auto& [k, v] : c.parametros) l.a.parametro(QLatin1String(k), QLatin1String(v));
        const int ana = clienteComEndereco(l, QStringLiteral("ANA"));
        const int t1 = l.titulo(ana, c.codBanco, QStringLiteral("000001"), QStringLiteral("100.00"), QDate(2026, 6, 10));
        const int t2 = l.titulo(ana, c.codBanco, QStringLiteral("000002"), QStringLiteral("100.00"), QDate(2026, 7, 10));
        if (c.banco == Itau) {
            // The second title already has a number, so it must go to the file with 00000777 and
            // take nothing from the counter.
            l.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = '00000777' WHERE ID_CONTA = ?"), {t2});
            // Two instalments outside the lot hold 1500 and 1501, the counter's first two values.
            // The first title therefore gets 1502, and the counter ends at 1503, past the number
            // given.
            for (const char* n : {"00001500", "00001501"}) {
                const int outra = l.a.conta(ana, QStringLiteral("R"), QStringLiteral("1.00"), QDate(2026, 1, 1));
                l.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = ? WHERE ID_CONTA = ?"), {QLatin1String(n), outra});
            }
        }
        OpcoesRemessa o;
        o.banco = c.banco;
        o.condicao = {c.codBanco, 1, false, false, 0};
        const ResultadoRemessa r = GeraRemessa(o);
        ASSERT_EQ(r.arquivos, QStringList{QDir(l.pasta.path()).filePath(c.arquivo)});
        const QList<QByteArray> linhas = linhasArquivo(r.arquivos.first());
        // Header and trailer make two records, and each title adds its own: four in all for Itaú,
        // and six for Unibanco and UNICRED, which take two for each title.
        ASSERT_EQ(linhas.size(), 2 + 2 * c.registroPorTitulo);
        for (int i = 0; i < 2; ++i) {
            // Index 0 is the header, so the first record of a title is found by stepping over the
            // records of the one before it. With two records each, the titles begin at 1 and 3.
            const QByteArray& reg = linhas[1 + i * c.registroPorTitulo];
            EXPECT_EQ(reg.size(), 400);
            // The start is given as in the bank's layout, counted from 1, so one is taken off for
            // mid. For Itaú position 63 becomes index 62.
            EXPECT_EQ(QString::fromLatin1(reg.mid(c.inicio - 1, c.largura)), c.noArquivo[i]);
        }
        EXPECT_EQ(l.a.texto(QStringLiteral("SELECT NOSSONUMERO FROM CNT_CONTA WHERE ID_CONTA = ?"), {t1}), c.guardados[0]);
        EXPECT_EQ(l.a.texto(QStringLiteral("SELECT NOSSONUMERO FROM CNT_CONTA WHERE ID_CONTA = ?"), {t2}), c.guardados[1]);
        EXPECT_EQ(PegaParametro(QLatin1String(c.prefixo) + QStringLiteral("_NOSSONUM")).Texto(), c.contadorFinal);
        // A second remittance writes the stored numbers again and leaves the counter alone.
        const ResultadoRemessa r2 = GeraRemessa(o);
        EXPECT_EQ(QString::fromLatin1(linhasArquivo(r2.arquivos.first()).value(1).mid(c.inicio - 1, c.largura)), c.noArquivo[0]);
        EXPECT_EQ(PegaParametro(QLatin1String(c.prefixo) + QStringLiteral("_NOSSONUM")).Texto(), c.contadorFinal);
    }
}

// Caixa without CNAB 240: "Confirma" of the "Gerar Boleta" box asks the kind of form and writes
// the payer and title files, numbering the titles from CE_NOSSONUM; a payer without a CEP stops
// it before any file or number. Santander writes its files with the range last typed there.
TEST(JanelaLoteBoleta, ArquivosDeSacadosETitulosCaixaESantander)
{
    Lote l;
    // CE_LAYOUTCEF 0 selects the pair of payer and title files in place of the CNAB 240
    // remittance, and so decides what btnConfOrc writes.
    for (auto [k, v] : {std::pair{"CE_LAYOUTCEF", "0"}, {"CE_NOSSONUM", "500"}, {"CE_CARTEIRA", "SR"}, {"CE_PROTESTO", "0"},
                        {"ST_NOSSONUM", "70"}, {"ST_CARTEIRA", "101"}})
        l.a.parametro(QLatin1String(k), QLatin1String(v));
    l.a.parametro(QStringLiteral("CE_CAMINHOTXTBOLETA"), l.pasta.path());
    l.a.parametro(QStringLiteral("ST_CAMINHOTXTBOLETA"), l.pasta.path());
    const int ana = clienteComEndereco(l, QStringLiteral("ANA"));
    // BIA is given a null CEP and is otherwise like ANA, so the missing CEP is what stops the
    // first run.
    const int bia = clienteComEndereco(l, QStringLiteral("BIA"), QString());
    const int c1 = l.titulo(ana, 10, QStringLiteral("000001"), QStringLiteral("100.00"), QDate(2026, 6, 10));
    const int c2 = l.titulo(bia, 10, QStringLiteral("000002"), QStringLiteral("80.00"), QDate(2026, 6, 10));
    const QString sacados = QDir(l.pasta.path()).filePath(QStringLiteral("sacados.txt"));

    // Bia has no CEP: nothing is written, no number spent.
    l.a.dialogos.responde(Dialogos::Resposta::Sim).escolhe(1);
    l.abre(1, [&](Tela& t) {
        t.clica(QStringLiteral("btnGerar"));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbCEF")));
        t.clica(QStringLiteral("btnConfOrc"));
        t.clica(QStringLiteral("btnFechar"));
    });
    EXPECT_TRUE(l.a.dialogos.textos().last().startsWith(QStringLiteral("Cliente abaixo com dados incompletos!"))) << l.a.dialogos.textos().last().toStdString();
    EXPECT_FALSE(QFile::exists(sacados));
    EXPECT_EQ(PegaParametro(QStringLiteral("CE_NOSSONUM")).Texto(), QStringLiteral("500"));

    // Only Ana's code in the range: her title is numbered 0000000500 and the counter goes to 501.
    l.a.dialogos.responde(Dialogos::Resposta::Sim).escolhe(1);
    l.abre(1, [&](Tela& t) {
        t.clica(QStringLiteral("btnGerar"));
        // The range goes by the customer's code. Setting both ends to ANA's id leaves BIA out, and
        // with her the missing CEP that stopped the first run.
        t.digita(QStringLiteral("eCodInicial"), QString::number(ana));
        t.digita(QStringLiteral("eCodFinal"), QString::number(ana));
        t.clica(QStringLiteral("btnConfOrc"));
        t.clica(QStringLiteral("btnFechar"));
    });
    EXPECT_EQ(l.a.dialogos.textos().last(),
              QStringLiteral("Arquivos \"Sacados.txt e Titulos.txt\" gerados com Sucesso!\r\rCaminho: ") + QFileInfo(l.pasta.path()).absoluteFilePath());
    EXPECT_EQ(linhasArquivo(sacados).size(), 1);
    EXPECT_EQ(linhasArquivo(QDir(l.pasta.path()).filePath(QStringLiteral("titulos.txt"))).size(), 1);
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT NOSSONUMERO FROM CNT_CONTA WHERE ID_CONTA = ?"), {c1}), QStringLiteral("0000000500"));
    // The title left out by the range keeps no number, so the numbering follows the titles written
    // and not the whole lot.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT COALESCE(NOSSONUMERO, '') FROM CNT_CONTA WHERE ID_CONTA = ?"), {c2}), QString());
    EXPECT_EQ(PegaParametro(QStringLiteral("CE_NOSSONUM")).Texto(), QStringLiteral("501"));

    // Santander: every title of its lot numbered from ST_NOSSONUM.
    const int s1 = l.titulo(ana, 40, QStringLiteral("000003"), QStringLiteral("50.00"), QDate(2026, 8, 10));
    // A lambda called on the spot builds the options, so no variable of this single use stays in
    // the test.
    GeraRemessa([&] {
        OpcoesRemessa o;
        o.banco = Santander;
        o.condicao = {40, 1, false, false, 0};
        return o;
    }());
    // Read as a number, so the check does not depend on how many zeros the bank's numbers are
    // padded with.
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT NOSSONUMERO FROM CNT_CONTA WHERE ID_CONTA = ?"), {s1}).toLongLong(), 70);
    EXPECT_EQ(PegaParametro(QStringLiteral("ST_NOSSONUM")).Texto(), QStringLiteral("71"));
}

// "&Boleta": the pre-printed forms go to LPT1 between the line-spacing commands; the Itaú form
// puts the due date after 55 columns, the value under it, the interest of CO_TAXA_JUROS and the
// payer condensed; a form of no listed bank gives "Não desenvolvida!".
TEST(JanelaLoteBoleta, BoletaPreImpressaNaPorta)
{
    Lote l;
    l.a.parametro(QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("0,5"));
    const int ana = clienteComEndereco(l, QStringLiteral("ANA"));
    // The titles belong to Brasil, although the form chosen below is Itaú's. The form comes from
    // cbBancoBoleta and not from the bank of the lot.
    l.titulo(ana, 20, QStringLiteral("000001"), QStringLiteral("1234.50"), QDate(2026, 6, 10));
    l.titulo(ana, 20, QStringLiteral("000002"), QStringLiteral("10.00"), QDate(2026, 7, 10));
    // The port name is resolved to the file that receives the output in its place. That file is
    // read after the window has closed.
    const QString porta = Portas::destino(QStringLiteral("LPT1"));
    l.a.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Sim);
    l.abre(1, [&](Tela& t) {
        t.clica(QStringLiteral("btnBoleta"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbBoleta")));
        EXPECT_FALSE(t.widget<QWidget>(QStringLiteral("btnNovo"))->isEnabled());
        t.widget<QComboBox>(QStringLiteral("cbBancoBoleta"))->setCurrentIndex(1);   // 104 - Caixa
        t.clica(QStringLiteral("btnImpBol"));
        EXPECT_EQ(l.a.dialogos.textos().last(), QStringLiteral("Não desenvolvida!"));
        // The box closes and btnNovo is enabled again even when the form cannot be printed, so the
        // user is not left with a locked window.
        EXPECT_FALSE(t.visivel(QStringLiteral("gbBoleta")));
        EXPECT_TRUE(t.widget<QWidget>(QStringLiteral("btnNovo"))->isEnabled());
        t.clica(QStringLiteral("btnBoleta"));
        t.widget<QComboBox>(QStringLiteral("cbBancoBoleta"))->setCurrentIndex(2);   // 341 - Itaú
        t.clica(QStringLiteral("btnImpBol"));
        t.clica(QStringLiteral("btnFechar"));
    });
    // The question describes the current row, the first one. The yes limits the print to it, which
    // is why the file holds a single slip although the lot has two titles.
    EXPECT_EQ(l.a.dialogos.mensagens().last().texto,
              QStringLiteral("Somente a Conta Selecionada?\r\rNome: ANA\rVencto: 10/06/26\rValor: 1234,50"));
    QFile f(porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << porta.toStdString();
    // The text is split at the LF alone, so each line keeps its CR, and the end of the file gives
    // one last empty piece.
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_GE(linhas.size(), 30);
    // The literal is in two pieces because a hexadecimal escape takes every hexadecimal digit that
    // follows: "\x1b0" would be a single, different character. ESC 0 sets the narrow line spacing
    // and ESC 2 at the end restores the usual one.
    EXPECT_EQ(linhas[0], "\x1b" "0\r");
    EXPECT_EQ(linhas[1], " \r");
    EXPECT_EQ(linhas[3], QByteArray("EM QUALQUER AGENCIA ATE O VENCIMENTO").leftJustified(55, ' ') + "10/06/26\r");
    EXPECT_TRUE(linhas[7].endsWith("   000001\r"));
    EXPECT_EQ(linhas[9], QByteArray(55, ' ') + "1234,50\r");
    EXPECT_EQ(linhas[12], "JUROS AO DIA POR ATRASO: R$ 6,17\r");   // 1234,50 x 0,5%
    EXPECT_EQ(linhas[14], "NAO RECEBER APOS VENCIMENTO\r");
    // 0x0f turns condensed print on and 0x12 turns it off again, so the payer's long lines fit the
    // form while the rest keeps its width. The split literal matters here as well, since the A of
    // ANA is a hexadecimal digit.
    EXPECT_EQ(linhas[22], "\x0f" "ANA  CPF: 529.982.247-25" "\x12\r");
    EXPECT_EQ(linhas[23], "\x0f" "RUA A 5  - CENTRO - UBERABA, MG Cep: 38010000" "\x12\r");
    // The last piece of the split is empty, so the closing command is the one before it.
    EXPECT_EQ(linhas.value(linhas.size() - 2), "\x1b" "2\r");
    EXPECT_EQ(linhas.size(), 1 + 31 + 1 + 1);   // ESC 0, one slip (the selected row), ESC 2, the end
}
