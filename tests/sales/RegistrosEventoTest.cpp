// The registers of the events trade opened from the main menu: halls take consecutive keys from
// their counter and every change is in the database at once.
#include "framework/formCadGrid.h"
#include "platform/ui/DialogosRoteiro.h"
#include "sales/dmPRO.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QCheckBox>
#include <gtest/gtest.h>

TEST(RegistrosEvento, SaloesEPromotersPeloMenu)
{
    AmbienteVenda a;
    TdmPRO pro;
    PrincipalTeste principal(a);
    a.dialogos.naJanela([&](QDialog& j) {
        Tela t(&j);
        EXPECT_EQ(j.windowTitle(), QStringLiteral("Salão de Festas/Igrejas"));
        DataSet* ds = dmPRO->cdsSalao;
        for (const char* nome : {"IGREJA MATRIZ", "SALÃO AZUL"}) {
            ds->Append();
            ds->FieldByName(QStringLiteral("NOME")).SetValue(QString::fromUtf8(nome));
            ds->Post();
        }
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 2);
        ds->Locate(QStringLiteral("NOME"), QStringLiteral("IGREJA MATRIZ"));
        ds->Delete();
        return 0;
    });
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Serviços em Festas/Eventos"),
                    QStringLiteral("Salão de Festas/Igrejas")});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(NOME) FROM PRO_SALAOEVENTO")), QStringLiteral("SALÃO AZUL"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODSALAOEVENTO FROM PRO_SALAOEVENTO")).toInt(), a.sys.PegaCodigo(QStringLiteral("CODSALAOEVENTO")) - 1);
    a.dialogos.naJanela([&](QDialog& j) {
        EXPECT_EQ(j.windowTitle(), QStringLiteral("Promoter"));
        dmPRO->cdsPromoter->Append();
        dmPRO->cdsPromoter->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("JOÃO EVENTOS"));
        dmPRO->cdsPromoter->Post();
        return 0;
    });
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Serviços em Festas/Eventos"), QStringLiteral("Promoter")});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NOME FROM PRO_PROMOTER WHERE CODPROMOTER > 0")), QStringLiteral("JOÃO EVENTOS"));
}

// The vehicle check list of a workshop's service order, on its page of the note window as the menu
// opens it: written by "Gravar" on the stored note being changed, shown again with the note.
TEST(RegistrosEvento, CheckListDoVeiculoNaOrdemDeServico)
{
    AmbienteVenda a;
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    const int cli = a.cliente(QStringLiteral("DONO DO CARRO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    a.parametro(QStringLiteral("VE_CKLIST_OS"), QStringLiteral("SIM"));
    PrincipalTeste principal(a);
    NovaNotaPelaLista(a.dialogos);   // F7 opens the sale list first
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("ORDEM DE SERVIÇO"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.abreAba(QStringLiteral("7 - Check-List"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnGravarCkList")));
        t.clica(QStringLiteral("Alterar"));
        t.abreAba(QStringLiteral("7 - Check-List"));
        t.marca(QStringLiteral("EXTINTOR"), true);
        t.marca(QStringLiteral("ESTEPE"), true);
        t.digita(QStringLiteral("dbmSituacaoVisual"), QStringLiteral("RISCO NA PORTA"));
        t.escolhe(QStringLiteral("cbCombustivelChegada"), QStringLiteral("1/4"));
        t.clica(QStringLiteral("btnGravarCkList"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(t.widget<QCheckBox>(QStringLiteral("ESTEPE"))->isChecked());
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F7);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT EXTINTOR || TRIANGULO || ESTEPE || '|' || SITUACAO_VISUAL || '|' || COMBUSTIVEL_CHEGADA "
                                     "FROM ENS_MOVIMENTO_CKLIST WHERE ID_MOVIMENTO = ?"),
                      {a.ultimaNota()}),
              QStringLiteral("101|RISCO NA PORTA|1"));
}
