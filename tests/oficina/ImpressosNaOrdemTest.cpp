// The service order's prints reached as the user meets them: the note window opened from the menu
// key, the order saved, and the buttons of its check list page.
#include "platform/report/SaidaGravada.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

TEST(ImpressosNaOrdem, CheckListECustosPelaPaginaDaOrdem)
{
    AmbienteVenda a;
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    const int cli = a.cliente(QStringLiteral("DONO DO CARRO"));
    // The note type, line of business and parameters are set before the main window is created, so
    // the note window opens with them already in place.
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    a.parametro(QStringLiteral("VE_CKLIST_OS"), QStringLiteral("SIM"));
    SaidaGravada saida;
    PrincipalTeste principal(a);
    NovaNotaPelaLista(a.dialogos);
    // This registers the script for the note window; the F7 at the end sets it going, so
    // everything must be queued before that key.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("ORDEM DE SERVIÇO"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        // Alt+S saves the order before its check list page is opened and printed from.
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.abreAba(QStringLiteral("7 - Check-List"));
        // The answer to the print dialog is queued before the click that opens it, and likewise
        // for the next button.
        a.dialogos.naJanela(Tela::roteiro([](Tela& c) { c.clica(QStringLiteral("Imprimir Custo H/H")); }));
        t.clica(QStringLiteral("btnImpressaoCustos"));
        a.dialogos.naJanela(Tela::roteiro([](Tela& c) { c.clica(QStringLiteral("Imprimir sem dados")); }));
        t.clica(QStringLiteral("btnImpressaoCkList"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F7);
    // Previews are kept in click order, costs first and check list second. ASSERT protects the
    // indexing below.
    ASSERT_EQ(saida.previas.size(), 2u);
    EXPECT_EQ(saida.previas[0][0].acha(QStringLiteral("Controle custo H/H")).size(), 1u);
    EXPECT_EQ(saida.previas[1][0].acha(QStringLiteral("DADOS DO CLIENTE E DO VEÍCULO")).size(), 1u);
}
