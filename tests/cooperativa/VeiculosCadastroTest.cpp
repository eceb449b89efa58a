// The cooperative's vehicles edited in the customer register: a vehicle inserted while the member
// is edited, its plate reported when another active vehicle carries it ("Placas Repetidas"), the
// exit date refused before the adhesion, the replacement question, the register's own buttons held
// while the vehicle is edited, and a deletion answered No and then Yes.
#include "platform/ui/Componentes.h"
#include "registers/assistencia/dmASS.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliForCad.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/veiculos/dmVCL.h"
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"

#include <QTableWidget>

#include <gtest/gtest.h>

TEST(VeiculosCadastro, IncluiComPlacaRepetidaDatasESubstituicao)
{
    Associacao s;
    TdmCNF cnf;
    TdmASS ass;
    TdmCLF clf;
    TdmVCL vcl;
    TdmRAC rac;
    s.a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    auto cad = std::make_unique<TformCliForCad>();
    SetTag(cad.get(), 1);
    cad->SetTipoCliFor(QStringLiteral("C"));
    cad->SetTipoPessoa(QStringLiteral("F"));
    cad->SetIdCliFor(-s.bruno);
    cad->show();
    Tela c(cad.get());
    c.abreAba(QStringLiteral("Veículos"));
    // The vehicles change while the member does.
    EXPECT_FALSE(c.habilitado(QStringLiteral("btnIncluiVeiculoCop")));
    c.clica(QStringLiteral("btnAlterar"));
    c.abreAba(QStringLiteral("Veículos"));
    c.clica(QStringLiteral("btnIncluiVeiculoCop"));
    EXPECT_TRUE(c.visivel(QStringLiteral("btnSalvaVeiculoCop")));
    EXPECT_FALSE(c.visivel(QStringLiteral("btnIncluiVeiculoCop")));
    EXPECT_FALSE(c.habilitado(QStringLiteral("btnSalvar")));
    EXPECT_FALSE(c.habilitado(QStringLiteral("dbgVeiculoCooperativa")));

    // Ana's plate: reported and listed, and kept.
    QStringList listadas;
    s.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        auto* g = j.widget<QTableWidget>(QStringLiteral("grdPlacas"));
        for (int i = 0; i < g->rowCount(); ++i) listadas << g->item(i, 0)->text() + QLatin1Char('/') + g->item(i, 1)->text();
        j.clica(QStringLiteral("btnFechar"));
    }));
    c.digita(QStringLiteral("dbePLACACop"), QStringLiteral("aaa1111"));
    c.foca(QStringLiteral("dbeCHASSISCop"));
    EXPECT_EQ(listadas, QStringList{QStringLiteral("AAA1111/ANA ASSOCIADA")});
    EXPECT_TRUE(s.a.dialogos.textos().contains(QStringLiteral("Placa já Cadastrada!")));

    // An exit before the adhesion (today) is refused on leaving the field and on saving.
    c.digita(QStringLiteral("dbeDTSAIDACop"), QStringLiteral("01012020"));
    c.foca(QStringLiteral("dbeCHASSISCop"));
    EXPECT_EQ(s.a.dialogos.textos().last(), QStringLiteral("Data de Saída inválida!"));
    c.clica(QStringLiteral("btnSalvaVeiculoCop"));
    EXPECT_EQ(s.a.dialogos.textos().last(), QStringLiteral("Data de Saída inválida!"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE ID_CLIFOR = ?"), {s.bruno}), QStringLiteral("2"));
    c.digita(QStringLiteral("dbeDTSAIDACop"), QString());
    c.tecla(Qt::Key_Delete);   // the exit date cleared
    c.digita(QStringLiteral("dbePLACACop"), QStringLiteral("CCC-3333"));
    c.digita(QStringLiteral("dbeVALORCop"), QStringLiteral("12000"));
    s.a.dialogos.responde(Dialogos::Resposta::Nao);   // not a replacement
    c.clica(QStringLiteral("btnSalvaVeiculoCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT PLACA || '/' || SUBSTITUIDO || '/' || VALOR || '/' || BOLETA_AGRUPADA FROM COP_VEICULO "
                                     "WHERE ID_CLIFOR = ? AND DTSAIDA IS NULL AND PLACA = 'CCC3333'"),
                      {s.bruno}),
              QStringLiteral("CCC3333/N/12000.00/S"))
        << s.a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(c.visivel(QStringLiteral("btnIncluiVeiculoCop")));
    EXPECT_TRUE(c.habilitado(QStringLiteral("btnSalvar")));

    // Only the plate changed: no question.
    c.clicaCelula(QStringLiteral("dbgVeiculoCooperativa"), 0, QStringLiteral("Placa"));
    c.clica(QStringLiteral("btnAlteraVeiculoCop"));
    c.digita(QStringLiteral("dbePLACACop"), QStringLiteral("BBB1112"));
    c.clica(QStringLiteral("btnSalvaVeiculoCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT PLACA FROM COP_VEICULO WHERE CODVEICULO = ?"), {s.b1}), QStringLiteral("BBB1112"));

    // A deletion answered No keeps the vehicle; Yes deletes it.
    s.a.dialogos.responde(Dialogos::Resposta::Nao);
    c.clica(QStringLiteral("btnExcluiVeiculoCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE ID_CLIFOR = ?"), {s.bruno}), QStringLiteral("3"));
    s.a.dialogos.responde(Dialogos::Resposta::Sim);
    c.clica(QStringLiteral("btnExcluiVeiculoCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE ID_CLIFOR = ?"), {s.bruno}), QStringLiteral("2"));
    EXPECT_EQ(s.a.dialogos.respostasPendentes(), 0);
}
