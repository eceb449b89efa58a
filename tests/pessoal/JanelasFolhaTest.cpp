// The payroll windows as the user meets them: the month's list from the menu, the entries of one
// staff member with the lines a new month starts with and the catalogue's rules as lines are
// typed, and the receipts printed as text and as a report.
#include "framework/dmGER.h"
#include "platform/devices/Portas.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/pessoal/dmUSR.h"
#include "tests/pessoal/AmbientePessoal.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Builds the catalogue the windows work on. The base is constructed first, so its database is
// ready when this constructor writes to it, and the codes are kept for the tests to type.
struct Folha : AmbienteJanelas {
    int salario = 0, abono = 0, extra = 0, vale = 0;
    Folha()
    {
        // P marks an earning and D a deduction, which decides the total a line goes into.
        salario = a.criaProDesc(QStringLiteral("SALÁRIO"), QStringLiteral("P"));
        abono = a.criaProDesc(QStringLiteral("ABONO"), QStringLiteral("P"));
        // The 150 is a percentage of the hour's pay, with H as the unit, so the value of a line
        // follows from the salary of whoever receives it.
        extra = a.criaProDesc(QStringLiteral("HORA EXTRA 50%"), QStringLiteral("P"), {}, Currency(150), QStringLiteral("H"));
        vale = a.criaProDesc(QStringLiteral("VALE"), QStringLiteral("D"));
        // The parameters hold the codes as text and tie the salary and bonus of the staff register
        // to these two entries, so the entries have to exist first.
        a.parametro(QStringLiteral("DP_CODSALARIO"), QString::number(salario));
        a.parametro(QStringLiteral("DP_CODABONO"), QString::number(abono));
    }
};

} // namespace

// A window's script is handed over before the click or menu call that opens the window, which is
// why the scripts are nested in the reverse of the reading order.
TEST(JanelasFolha, ListaLancamentosEReciboDoMes)
{
    Folha f;
    const int ana = f.a.criaFuncionario(QStringLiteral("ANA"), Currency(2200), Currency(200));
    // BRUNO's month is never opened, so he gets no entries and later no receipt.
    f.a.criaFuncionario(QStringLiteral("BRUNO"), Currency(1500));
    f.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& lista) {
        EXPECT_EQ(lista.coluna(QStringLiteral("grdFuncionario"), QStringLiteral("Nome")), (QStringList{QStringLiteral("ANA"), QStringLiteral("BRUNO")}));
        // The starting lines are not there yet: the list shows zero until the month of that person
        // is opened.
        EXPECT_EQ(lista.celula(QStringLiteral("grdFuncionario"), 0, QStringLiteral("Proventos")), QStringLiteral("0,00"));
        f.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& folha) {
            // A new month starts with the salary and the bonus.
            EXPECT_EQ(folha.coluna(QStringLiteral("dbgFolha"), QStringLiteral("Descrição")),
                      (QStringList{QStringLiteral("SALÁRIO"), QStringLiteral("ABONO")}));
            EXPECT_EQ(folha.texto(QStringLiteral("lblProventos")), QStringLiteral("R$ 2.400,00"));
            EXPECT_EQ(folha.texto(QStringLiteral("lblLiquido")), QStringLiteral("R$ 2.400,00"));
            // Ten hours of overtime at 150 % of the hour of a 2200 salary: 15,00 each.
            folha.clica(QStringLiteral("btnNovo"));
            folha.digitaNaCelula(QStringLiteral("dbgFolha"), QStringLiteral("Código"), QString::number(f.extra));
            // Leaving the cell is what applies the catalogue's rules to the line, hence a Tab
            // after each typed value.
            folha.tecla(Qt::Key_Tab);
            folha.digitaNaCelula(QStringLiteral("dbgFolha"), QStringLiteral("Quantidade"), QStringLiteral("10"));
            folha.tecla(Qt::Key_Tab);
            folha.clica(QStringLiteral("btnSalvar"));
            EXPECT_EQ(folha.celula(QStringLiteral("dbgFolha"), 2, QStringLiteral("Descrição")), QStringLiteral("HORA EXTRA 50%"));
            // 15,00 is 150 % of 10,00, the hour of a 2200 salary spread over 220 hours.
            EXPECT_EQ(folha.celula(QStringLiteral("dbgFolha"), 2, QStringLiteral("Valor")), QStringLiteral("15,00"));
            EXPECT_EQ(folha.celula(QStringLiteral("dbgFolha"), 2, QStringLiteral("Valor Total")), QStringLiteral("150,00"));
            // A deduction named by its description in lower case, quantity 0: stored upper case, once.
            folha.clica(QStringLiteral("btnNovo"));
            folha.digitaNaCelula(QStringLiteral("dbgFolha"), QStringLiteral("Descrição"), QStringLiteral("vale"));
            folha.tecla(Qt::Key_Tab);
            // A quantity of 0 becomes 1, so the total is the 100 typed as value; the query after
            // the windows close checks the stored 1.
            folha.digitaNaCelula(QStringLiteral("dbgFolha"), QStringLiteral("Quantidade"), QStringLiteral("0"));
            folha.tecla(Qt::Key_Tab);
            folha.digitaNaCelula(QStringLiteral("dbgFolha"), QStringLiteral("Valor"), QStringLiteral("100"));
            folha.tecla(Qt::Key_Tab);
            folha.clica(QStringLiteral("btnSalvar"));
            // 2.400 of salary and bonus plus 150 of overtime; the 100 of the deduction is kept
            // apart and only lowers the net, to 2.450.
            EXPECT_EQ(folha.texto(QStringLiteral("lblProventos")), QStringLiteral("R$ 2.550,00"));
            EXPECT_EQ(folha.texto(QStringLiteral("lblDescontos")), QStringLiteral("R$ 100,00"));
            EXPECT_EQ(folha.texto(QStringLiteral("lblLiquido")), QStringLiteral("R$ 2.450,00"));
            folha.clica(QStringLiteral("btnFechar"));
        }));
        // The last argument, 2, is what makes the click open the person's entries instead of just
        // selecting the row.
        lista.clicaCelula(QStringLiteral("grdFuncionario"), 0, QStringLiteral("Nome"), 2);
        // The list has to read its totals again once the entries window closes.
        EXPECT_EQ(lista.celula(QStringLiteral("grdFuncionario"), 0, QStringLiteral("Proventos")), QStringLiteral("2.550,00"));
        EXPECT_EQ(lista.celula(QStringLiteral("grdFuncionario"), 0, QStringLiteral("Descontos")), QStringLiteral("100,00"));
        lista.clica(QStringLiteral("btnFechar"));
    }));
    f.principal.menu({QStringLiteral("Depto Pessoal"), QStringLiteral("Folha de Pagamento")});
    EXPECT_EQ(f.a.conta(QStringLiteral("SELECT COUNT(*) FROM USR_FOLHA WHERE ID_FUNCIONARIO = ? AND DESCRICAO = 'VALE' AND QUANTIDADE = 1"), {ana}), 1);

    // The receipts: the text for the dot-matrix printer goes to its port; the report to the preview.
    QFile::remove(Portas::destino(QStringLiteral("LPT1")));
    f.a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    // Has to exist before the printing and outlive the reads of its previews.
    SaidaGravada saida;
    f.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
        // The first print uses the choice the window opens with, the text to the port; the second,
        // after the radio button, makes the report.
        r.clica(QStringLiteral("btnImprimir"));
        r.clica(QStringLiteral("rbJatoTinta"));
        r.clica(QStringLiteral("btnImprimir"));
        r.clica(QStringLiteral("btnFechar"));
    }));
    f.principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Funcionários"), QStringLiteral("Recibo Salarial")});
    QFile lpt(Portas::destino(QStringLiteral("LPT1")));
    ASSERT_TRUE(lpt.open(QIODevice::ReadOnly));
    const QByteArray texto = lpt.readAll();
    EXPECT_EQ(texto.count("Recibo Salarial - "), 1);   // only ANA has entries
    // The text is compared as raw bytes, which works because the searched words have no accents.
    EXPECT_TRUE(texto.contains("SALDO LIQUIDO:   2.450,00"));
    // Only the second print reaches the preview. The count is asserted since the next line takes
    // the first page of the first preview.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList pagina = saida.previas[0][0].textos();
    EXPECT_TRUE(pagina.contains(QStringLiteral("Funcionário: ANA")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("R$ 2.450,00")));
}
