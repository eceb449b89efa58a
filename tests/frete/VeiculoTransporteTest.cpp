// A carrier's trucks and trailers as the user keeps them: from the customer register's vehicles
// tab into the freight module's vehicle window; only owners have vehicles, a trailer pulls no
// other, and a deleted trailer leaves its tractor without one.
#include "framework/Sessao.h"
#include "platform/ui/Componentes.h"
#include "registers/assistencia/dmASS.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliForCad.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/veiculos/dmVCL.h"
#include "tests/frete/Transportadora.h"
#include "tests/support/Tela.h"
#include "verticals/freight/dmTRA.h"

#include <gtest/gtest.h>

namespace {

// The carrier's database with the data modules that the customer register and the vehicle window
// work with. The database member comes first, so it exists before the modules are built and is
// destroyed after them.
struct Frota {
    Transportadora t;
    TdmCNF cnf;
    TdmASS ass;
    TdmCLF clf;
    TdmVCL vcl;
    TdmRAC rac;
    TdmTRA tra;
    Frota()
    {
        t.a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
        t.a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, 'TRANSPORTE')"));
        // Points to the line of business 9 inserted just above.
        t.a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
        t.a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (5, 'CONTRATADO')"));
        // This is what makes JOSE an owner: his category is the one TR_CAT_CONTRATADO1 names
        // below. The shipper gets no such category and is refused in the test.
        t.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 5 WHERE ID_CLIFOR = ?"), {t.dono});
        t.a.parametro(QStringLiteral("TR_CAT_CONTRATADO1"), QStringLiteral("5"));
        t.a.executa(QStringLiteral("INSERT INTO TRA_CATEGORIA (CODCATVEICULO, NOME) VALUES (1, 'CAVALO')"));
        t.a.executa(QStringLiteral("INSERT INTO TRA_CATEGORIA (CODCATVEICULO, NOME) VALUES (2, 'CARRETA')"));
        // These two parameters tell which category is the tractor and which the trailer; the
        // window goes by the codes 1 and 2 and not by the names.
        t.a.parametro(QStringLiteral("TR_CAVALINHO"), QStringLiteral("1"));
        t.a.parametro(QStringLiteral("TR_CARRETA"), QStringLiteral("2"));
        // The truck was inserted without a category; from here on it is a tractor.
        t.a.executa(QStringLiteral("UPDATE TRA_VEICULO SET CODCATVEICULO = 1 WHERE CODVEICULO = ?"), {t.cavalo});
        t.a.executa(QStringLiteral("INSERT INTO VCL_MARCA (CODMARCA, NOME) VALUES (1, 'SCANIA')"));
        t.a.executa(QStringLiteral("INSERT INTO VCL_MODELO (CODMODELO, CODMARCA, NOME) VALUES (1, 1, 'R440')"));
        t.a.executa(QStringLiteral("INSERT INTO VCL_COR (CODCOR, NOME) VALUES (1, 'BRANCO')"));
    }
    // The customer register opened on the record, on its vehicles tab.
    std::unique_ptr<TformCliForCad> cadastro(int id)
    {
        auto cad = std::make_unique<TformCliForCad>();
        SetTag(cad.get(), 1);
        cad->SetTipoCliFor(QStringLiteral("C"));
        cad->SetTipoPessoa(QStringLiteral("F"));
        // The id is passed negated; the window then shows the record of the positive id.
        cad->SetIdCliFor(-id);
        cad->show();
        return cad;
    }
    // The whole fleet as one text, by plate: plate/category/trailer pulled. COALESCE is needed
    // because a null would turn the joined text of that vehicle into null; 0 stands for none.
    QString veiculos() { return t.texto(QStringLiteral("SELECT LIST(PLACA || '/' || COALESCE(CODCATVEICULO, 0) || '/' || "
                                                       "COALESCE(CODVEICULO_VINCULADO, 0), ',') FROM (SELECT * FROM TRA_VEICULO ORDER BY PLACA)")); }
};

} // namespace

TEST(VeiculoTransporte, CavaloECarretaPeloCadastroDoCliente)
{
    Frota f;
    auto& d = f.t.a.dialogos;
    {
        // Only an owner (a contracted category) has vehicles.
        auto cad = f.cadastro(f.t.remetente);
        // The block closes this first register before the owner's is opened.
        Tela c(cad.get());
        c.abreAba(QStringLiteral("Veículos"));
        EXPECT_FALSE(c.visivel(QStringLiteral("dbgVeiculo")));
        // No window script is queued here: the click must end in the message and open no window.
        c.clica(QStringLiteral("btnIncluiVeiculoTransporte"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Categoria deste cliente não é de proprietário/contratado"));
    }
    auto cad = f.cadastro(f.t.dono);
    Tela c(cad.get());
    c.abreAba(QStringLiteral("Veículos"));
    const QString g = QStringLiteral("dbgVeiculoTransporte");
    EXPECT_EQ(c.coluna(g, QStringLiteral("Placa")), QStringList{QStringLiteral("ABC1234")});

    // A new trailer: its own "Carreta" list is off.
    d.naJanela(Tela::roteiro([](Tela& j) {
        // No model is chosen yet, so there is no brand; it appears once the model is picked, since
        // the brand comes from the model.
        EXPECT_EQ(j.texto(QStringLiteral("lblMarca")), QString());
        j.escolhe(QStringLiteral("cbCategoria"), QStringLiteral("CARRETA"));
        EXPECT_FALSE(j.habilitado(QStringLiteral("cbCarreta")));
        j.escolhe(QStringLiteral("cbModelo"), QStringLiteral("R440 - SCANIA"));
        EXPECT_EQ(j.texto(QStringLiteral("lblMarca")), QStringLiteral("SCANIA"));
        j.escolhe(QStringLiteral("cbCor"), QStringLiteral("BRANCO"));
        j.digita(QStringLiteral("edtPlaca"), QStringLiteral("xyz9876"));
        // The field turns the plate to capitals and adds the hyphen, but it is stored without it,
        // as the grid and the query below show.
        EXPECT_EQ(j.texto(QStringLiteral("edtPlaca")), QStringLiteral("XYZ-9876"));
        j.digita(QStringLiteral("edtDtAdesao"), QStringLiteral("01032026"));
        j.digita(QStringLiteral("edtDtSaida"), QStringLiteral("31122026"));
        // Backspace goes to the focused field, so the exit date must have the focus.
        j.foca(QStringLiteral("edtDtSaida"));
        j.tecla(Qt::Key_Backspace);   // clears the exit date
        j.clica(QStringLiteral("btnSalvar"));
    }));
    // Opens the window, which runs the script queued above; the script must therefore be queued
    // before each click.
    c.clica(QStringLiteral("btnIncluiVeiculoTransporte"));
    EXPECT_EQ(c.coluna(g, QStringLiteral("Placa")), (QStringList{QStringLiteral("ABC1234"), QStringLiteral("XYZ9876")}));
    // The '-' shows that the exit date, typed and then cleared, was stored as null.
    EXPECT_EQ(f.t.texto(QStringLiteral("SELECT ID_CLIFOR || '/' || CODMODELO || '/' || CODCOR || '/' || DTADESAO || '/' || "
                                       "COALESCE(CAST(DTSAIDA AS VARCHAR(10)), '-') FROM TRA_VEICULO WHERE PLACA = 'XYZ9876'")),
              QStringLiteral("%1/1/1/2026-03-01/-").arg(f.t.dono));
    // The trailer's code is generated on saving, so it is read back for comparison with the
    // tractor's link.
    const QString carreta = f.t.texto(QStringLiteral("SELECT CODVEICULO FROM TRA_VEICULO WHERE PLACA = 'XYZ9876'"));

    // The tractor pulls it: the owner's trailers are its candidates.
    d.naJanela(Tela::roteiro([](Tela& j) {
        EXPECT_TRUE(j.habilitado(QStringLiteral("cbCarreta")));
        // The blank first entry allows a tractor without a trailer. The tractor itself is not
        // offered.
        EXPECT_EQ(j.itens(QStringLiteral("cbCarreta")), (QStringList{QString(), QStringLiteral("XYZ9876 (CARRETA)")}));
        j.escolhe(QStringLiteral("cbCarreta"), QStringLiteral("XYZ9876 (CARRETA)"));
        j.clica(QStringLiteral("btnSalvar"));
    }));
    // The grid is ordered by plate, so row 0 is the tractor ABC1234; the change button works on
    // the selected row.
    c.clicaCelula(g, 0, QStringLiteral("Placa"));
    c.clica(QStringLiteral("btnAlteraVeiculoTransporte"));
    EXPECT_EQ(c.celula(g, 0, QStringLiteral("Carreta")), QStringLiteral("XYZ9876"));

    // A trailer chosen, then the category changed to trailer: saved without one.
    d.naJanela(Tela::roteiro([](Tela& j) {
        j.escolhe(QStringLiteral("cbCategoria"), QStringLiteral("CAVALO"));
        j.escolhe(QStringLiteral("cbCarreta"), QStringLiteral("XYZ9876 (CARRETA)"));
        j.escolhe(QStringLiteral("cbCategoria"), QStringLiteral("CARRETA"));
        j.digita(QStringLiteral("edtPlaca"), QStringLiteral("QWE1111"));
        j.clica(QStringLiteral("btnSalvar"));
    }));
    c.clica(QStringLiteral("btnIncluiVeiculoTransporte"));
    // Cancelled: nothing written.
    d.naJanela(Tela::roteiro([](Tela& j) {
        j.digita(QStringLiteral("edtPlaca"), QStringLiteral("ZZZ0000"));
        j.clica(QStringLiteral("btnCancelar"));
    }));
    c.clica(QStringLiteral("btnIncluiVeiculoTransporte"));
    // QWE1111 has 0 as its trailer although one was picked before the category changed, and
    // ZZZ0000 is absent because its window was cancelled.
    EXPECT_EQ(f.veiculos(), QStringLiteral("ABC1234/1/%1,QWE1111/2/0,XYZ9876/2/0").arg(carreta));

    // Deleting the trailer (asked) leaves the tractor without it.
    c.clicaCelula(g, 2, QStringLiteral("Placa"));
    // Row 2, selected above, is XYZ9876. Refusing the question must leave all three rows in the
    // grid.
    d.responde(Dialogos::Resposta::Nao);
    c.clica(QStringLiteral("btnExcluiVeiculoTransporte"));
    EXPECT_EQ(c.linhas(g), 3);
    d.responde(Dialogos::Resposta::Sim);
    c.clica(QStringLiteral("btnExcluiVeiculoTransporte"));
    EXPECT_EQ(d.textos().last(), QStringLiteral("Deseja excluir o veículo?"));
    // The tractor's link went from the trailer's code back to 0, and the other trailer is
    // untouched.
    EXPECT_EQ(f.veiculos(), QStringLiteral("ABC1234/1/0,QWE1111/2/0"));
    EXPECT_EQ(c.coluna(g, QStringLiteral("Placa")), (QStringList{QStringLiteral("ABC1234"), QStringLiteral("QWE1111")}));
    // Both prepared answers were used up, so the question was asked on each of the two clicks.
    EXPECT_EQ(d.respostasPendentes(), 0);
}
