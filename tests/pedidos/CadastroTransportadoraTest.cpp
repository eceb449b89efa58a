// The carrier register window and the card and kinship registers, driven through their widgets.
#include "framework/formCadGrid.h"
#include "framework/GravacaoDados.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/confeccao/dmCNF.h"
#include "purchasing/formTransportadoraCadastro.h"
#include "tests/pedidos/AmbientePedidos.h"
#include "tests/support/Tela.h"

#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

TEST(CadastroTransportadora, NovaSemNomeFantasiaTomaONomeEPessoaMudaDocumento)
{
    // Declared before the window, so it is destroyed after it and the data modules outlive the
    // widgets.
    AmbientePedidos amb;
    const int cidade = amb.cidade(QStringLiteral("MARINGA"), QStringLiteral("PR"));
    TformTransportadoraCadastro janela;
    janela.show();
    Tela t(&janela);
    EXPECT_FALSE(t.habilitado(QStringLiteral("Alterar")));   // an empty register
    EXPECT_FALSE(t.habilitado(QStringLiteral("gbDados")));
    t.clica(QStringLiteral("Novo"));
    EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
    EXPECT_FALSE(t.habilitado(QStringLiteral("Novo")));
    EXPECT_EQ(t.focado(), QStringLiteral("dbeNOME"));
    // a new carrier starts as a company
    EXPECT_EQ(t.texto(QStringLiteral("lblCNPJ")), QStringLiteral("CNPJ"));
    EXPECT_TRUE(janela.rbJuridica->isChecked());
    t.digita(QStringLiteral("dbeNOME"), QStringLiteral("trans rapido ltda"));
    t.tecla(Qt::Key_Return);   // Enter moves on to the next field
    EXPECT_EQ(t.focado(), QStringLiteral("dbeNOMEFANTASIA"));
    EXPECT_EQ(t.texto(QStringLiteral("dbeNOME")), QStringLiteral("TRANS RAPIDO LTDA"));   // typed in upper case
    // Typed as bare digits: the field shows them punctuated, while the table is expected to hold
    // just the 14 digits.
    t.digita(QStringLiteral("dbeCNPJ"), QStringLiteral("11222333000181"));
    EXPECT_EQ(t.texto(QStringLiteral("dbeCNPJ")), QStringLiteral("11.222.333/0001-81"));
    t.digita(QStringLiteral("dbeEMAIL"), QStringLiteral("Frete@Rapido.com.br"));
    // Mixed case goes in and lower case comes out, the opposite of the name field, which turns to
    // upper case.
    EXPECT_EQ(t.texto(QStringLiteral("dbeEMAIL")), QStringLiteral("frete@rapido.com.br"));
    // The city is set on the dataset field instead of through a widget; the state label has to
    // follow that change before anything is saved.
    amb.ent->cdsTransportadora->FieldByName(QStringLiteral("CODCIDADE")).SetValue(cidade);
    EXPECT_EQ(t.texto(QStringLiteral("lblUF")), QStringLiteral("PR"));
    t.clica(QStringLiteral("Salvar"));

    // dbeNOMEFANTASIA had the focus but nothing was typed in it, so this value can only have been
    // filled in from the name.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT NOMEFANTASIA FROM ENT_TRANSPORTADORA")).toString(), QStringLiteral("TRANS RAPIDO LTDA"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(CNPJ) FROM ENT_TRANSPORTADORA")).toString(), QStringLiteral("11222333000181"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(PESSOA) FROM ENT_TRANSPORTADORA")).toString(), QStringLiteral("J"));
    // The test sets no key, so a positive one shows that it was assigned on the way to the table.
    EXPECT_GT(amb.valor(QStringLiteral("SELECT CODTRANSPORTADORA FROM ENT_TRANSPORTADORA")).toInt(), 0);
    // The grid must show the new row without being reopened.
    EXPECT_EQ(t.coluna(QStringLiteral("dbgTransportadoras"), QStringLiteral("Nome Fantasia")), QStringList{"TRANS RAPIDO LTDA"});

    // a natural person: CPF and RG
    t.clica(QStringLiteral("Alterar"));
    // Switching the person type during the edit changes both labels and the mask: the same dbeCNPJ
    // field now formats 11 digits as 529.982.247-25.
    t.clica(QStringLiteral("Física"));
    EXPECT_EQ(t.texto(QStringLiteral("lblCNPJ")), QStringLiteral("CPF"));
    EXPECT_EQ(t.texto(QStringLiteral("lblInscricao")), QStringLiteral("RG"));
    t.digita(QStringLiteral("dbeCNPJ"), QStringLiteral("52998224725"));
    EXPECT_EQ(t.texto(QStringLiteral("dbeCNPJ")), QStringLiteral("529.982.247-25"));
    t.digita(QStringLiteral("dbeNOMEFANTASIA"), QStringLiteral("RAPIDINHO"));
    t.clica(QStringLiteral("Salvar"));
    // Joining the three columns checks them in one query; in SQL a NULL in one would make the
    // whole text NULL and fail the comparison. RAPIDINHO also shows that a trade name that was
    // typed is not replaced by the name.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(PESSOA) || '|' || TRIM(CNPJ) || '|' || NOMEFANTASIA FROM ENT_TRANSPORTADORA")).toString(),
              QStringLiteral("F|52998224725|RAPIDINHO"));

    // delete asks first
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    // The answer is prepared before the click because the question is put while the click is being
    // handled. The texts are checked afterwards to prove that it was really asked.
    t.clica(QStringLiteral("Excluir"));
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Confirma exclusão do registro?")));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENT_TRANSPORTADORA")).toInt(), 0);
}

TEST(CadastroTransportadora, CartoesEParentescoNoRegistroEmGrade)
{
    AmbientePedidos amb;
    InstalaTratamentoErrosDados();
    TdmCNF cnf;
    // Both registers go through the same steps, so one loop pairs each action with the name to be
    // entered.
    for (const auto& [acao, texto] : {std::pair{"actCadCartaoExecute", "VISA"}, std::pair{"actCadParentescoExecute", "FILHO(A)"}}) {
        // The callback is registered before Abre, which opens the window it will drive. The cast
        // requires that both actions open a TformCadGrid, and the text is captured by value so the
        // callback owns its copy.
        amb.dialogos.naJanela([texto = QString::fromUtf8(texto)](QDialog& j) {
            auto& f = static_cast<TformCadGrid&>(j);
            f.btnIncluir->click();
            // The cell being edited is a line edit inside the grid's viewport; hidden editors are
            // skipped so that the text goes just where a user could type.
            for (QLineEdit* e : f.dbgCadastro->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) e->setText(texto);
            f.btnGravar->click();
            return 0;
        });
        EXPECT_TRUE(CadastrosAuxiliares::Abre(QString::fromLatin1(acao)));
    }
    // The condition on the key picks out the row added here and requires that it was given a
    // positive key.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT NOME FROM CNF_CARTAO WHERE CODCARTAO > 0")).toString(), QStringLiteral("VISA"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT NOME FROM CNF_PARENTESCO WHERE CODPARENTESCO > 0")).toString(),
              QStringLiteral("FILHO(A)"));
    // The default error handler is static, shared by the whole process, so it is cleared to keep
    // it from reaching tests that run later.
    DataSet::defineTratamentoErroPadrao(nullptr);
}
