// The statement lot window from the main menu: filled from the due-date range, one customer's
// print mark switched, the marked statements printed on the receipt port, and the credit-bureau
// inclusion by password (once).

#include "finance/acompanhamento/ExtratoCobranca.h"
#include "framework/formPrincipal.h"
#include "platform/core/Codificacao.h"
#include "platform/windows/Caminhos.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The scripts and answers are queued first because p.menu near the end opens the window, and they
// are used while it runs. What outlives the window (port file, database row, dialog texts) is
// checked after that call returns.
TEST(JanelaExtrato, LotePeloMenuImpressoEComSPC)
{
    AmbienteFinanceiro a;
    QTemporaryDir raiz;
    Caminhos::defineRaizDados(raiz.path());
    const QDate hoje = DataServidor();
    a.parametro(QStringLiteral("VE_PORTA_CUPOM"), QStringLiteral("C:\\CUPOM.TXT"));
    const int ana = a.cliente(QStringLiteral("ANA"));
    const int bia = a.cliente(QStringLiteral("BIA"));
    // ANA's two accounts add up to the 150,00 balance expected below. BIA has one account inside
    // the 60-day range and one 200 days old, so the detail grid must show one row for BIA, not
    // two.
    a.conta(ana, QStringLiteral("R"), QStringLiteral("100.00"), hoje.addDays(-10));
    a.conta(ana, QStringLiteral("R"), QStringLiteral("50.00"), hoje.addDays(-3));
    a.conta(bia, QStringLiteral("R"), QStringLiteral("30.00"), hoje.addDays(-4));
    a.conta(bia, QStringLiteral("R"), QStringLiteral("30.00"), hoje.addDays(-200));   // outside the range
    a.criaPerfil(1, QStringLiteral("ADM"));
    const int joao = a.criaUsuario(QStringLiteral("joao"), QStringLiteral("4321"), 1);
    // The session user is the one whose password is typed for the inclusion, and whose id must end
    // up in USR_INCLUSAO.
    sessao().IdUsuario = joao;
    sessao().CodPerfil = 1;
    PrincipalTeste p(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Lote de Emissão de Extrato de Cobrança"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgLote")), 0);
        t.digita(QStringLiteral("edDe"), hoje.addDays(-60).toString(QStringLiteral("ddMMyyyy")));
        t.digita(QStringLiteral("edAte"), hoje.toString(QStringLiteral("ddMMyyyy")));
        t.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Nome do Cliente")), (QStringList{"ANA", "BIA"}));
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 0, QStringLiteral("Saldo Devedor")), QStringLiteral("150,00"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgContas")), 2);
        t.clicaCelula(QStringLiteral("dbgLote"), 1, QStringLiteral("Nome do Cliente"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgContas")), 1);
        // Works on the row just clicked, so BIA goes to "N" and the marked-only print must leave
        // BIA out of the port file.
        t.clica(QStringLiteral("btnStatus"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 1, QStringLiteral("Imp?")), QStringLiteral("N"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 0, QStringLiteral("Impressão")), hoje.toString(QStringLiteral("dd/MM/yyyy")));
        // BIA's row was the last one clicked, so ANA is selected again before the inclusion, which
        // works on the current row.
        t.clicaCelula(QStringLiteral("dbgLote"), 0, QStringLiteral("Nome do Cliente"));
        t.clica(QStringLiteral("btnSPC"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 0, QStringLiteral("SPC")), QStringLiteral("SPC"));
        // The second inclusion of the same customer must end in the "já está no SPC" message. The
        // queue holds the choice and password for one inclusion only.
        t.clica(QStringLiteral("btnSPC"));
        t.tecla(Qt::Key_F10);   // the report preview
        t.clica(QStringLiteral("btnFechar"));
    }));
    a.dialogos.naJanela([](QDialog& j) {
        EXPECT_EQ(j.objectName(), QStringLiteral("formRelVideo"));
        return int(QDialog::Rejected);
    });
    // Answers are taken in the order they are queued, so the four print choices must come before
    // the credit-bureau ones, as the buttons are clicked in that order.
    a.dialogos.escolhe(2).escolhe(1).escolhe(1).escolhe(1);   // marked, statement only, printer, one copy
    a.dialogos.escolhe(1).digita(QStringLiteral("4321"));     // credit bureau: automatic, password
    p.menu({QStringLiteral("Cobrança"), QStringLiteral("Extrato de Cobrança")});
    QFile f(Caminhos::mapeia(QStringLiteral("C:\\CUPOM.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = Codificacao::deWindows1252(f.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral(" - ANA")));
    EXPECT_FALSE(texto.contains(QStringLiteral(" - BIA")));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT USR_INCLUSAO FROM CLF_SPC WHERE ID_CLIFOR = ?"), {ana}), QString::number(joao));
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Cliente já está no SPC!")));
    // Zero left over shows that the run asked for every queued answer; a prompt dropped from the
    // flow would leave one behind.
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // The root is shared by the whole process, and the temporary folder is deleted when the test
    // ends, so later tests must not keep pointing at it.
    Caminhos::defineRaizDados(QString());
}
