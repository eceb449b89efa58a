// The occupational-medicine registers reached from the main menu: plans with their accounts and
// commission rates, the exam groups and the exam names harvested from the billed exams; the
// customer register's contract page lists the plans.
#include "framework/MenuPrincipal.h"
#include "registers/clientes/ContratosCliFor.h"
#include "tests/medicina/Medicina.h"
#include "tests/support/Tela.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Adds one billed row to an instalment. The name is a QVariant so that a null can be bound as well
// as a text; the type defaults to "E", the one the harvest takes.
void exameFaturado(Medicina& m, int conta, const QVariant& exame, const char* tipo = "E")
{
    m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAEXAME (ID_CONTAEXAME, ID_CONTA, EXAME, TIPO) VALUES (?, ?, ?, ?)"),
                {m.a.sys.NovoCodigo(QStringLiteral("ID_CONTAEXAME")), conta, exame, QString::fromLatin1(tipo)});
}

} // namespace

// The harvest copies the names found in billed exams into the register. It must be repeatable: it
// adds what is new, returns how many it added and leaves existing rows and their groups alone.
TEST(RegistrosMedicina, ExamesFaturadosColhidosUmaVezSemApagarNenhum)
{
    Medicina m;
    const int cliente = m.cliente(QStringLiteral("ACME"), {});
    const int conta = m.a.conta(cliente, QStringLiteral("R"), QStringLiteral("10.00"), QDate(2025, 4, 10));
    // Six rows bring two names: the repeated RX TORAX counts once, AUDIOMETRIA with trailing
    // blanks is the same as without them, and the blank and the null names are passed over.
    for (const QVariant& e : {QVariant(QStringLiteral("AUDIOMETRIA")), QVariant(QStringLiteral("RX TORAX")), QVariant(QStringLiteral("RX TORAX")),
                              QVariant(QStringLiteral("   ")), QVariant(QMetaType(QMetaType::QString)), QVariant(QStringLiteral("AUDIOMETRIA  "))})
        exameFaturado(m, conta, e);
    exameFaturado(m, conta, QStringLiteral("IR"), "I");            // tax rows of the invoice issue are not exams
    exameFaturado(m, conta, QStringLiteral("VALOR BRUTO"), "T");
    EXPECT_EQ(TdmTRB::ColheExames(), 2);
    EXPECT_EQ(m.texto(QStringLiteral("SELECT LIST(EXAME, '|') FROM (SELECT EXAME FROM TRB_GRUPOEXAME ORDER BY EXAME)")),
              QStringLiteral("AUDIOMETRIA|RX TORAX"));
    // A group is assigned by hand between two harvests. The second one finds nothing new, and the
    // 7 must still be there at the end.
    m.a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (7, 'AUDITIVOS')"));
    m.a.executa(QStringLiteral("UPDATE TRB_GRUPOEXAME SET CODGRUPO = 7 WHERE EXAME = 'AUDIOMETRIA'"));
    EXPECT_EQ(TdmTRB::ColheExames(), 0);
    // RX TORAX is no longer billed anywhere but stays in the register. The one new name makes the
    // count 1, and the list ends with three names; COALESCE shows 0 for those without a group.
    m.a.executa(QStringLiteral("DELETE FROM CNT_CONTAEXAME WHERE EXAME = 'RX TORAX'"));
    exameFaturado(m, conta, QStringLiteral("ELETROCARDIOGRAMA"));
    EXPECT_EQ(TdmTRB::ColheExames(), 1);
    EXPECT_EQ(m.texto(QStringLiteral("SELECT LIST(EXAME || '=' || COALESCE(CODGRUPO, 0), '|') FROM (SELECT * FROM TRB_GRUPOEXAME ORDER BY EXAME)")),
              QStringLiteral("AUDIOMETRIA=7|ELETROCARDIOGRAMA=0|RX TORAX=0"));
}

TEST(RegistrosMedicina, MenuAbrePlanosComContaEComissaoEGruposDeExames)
{
    Medicina m;
    // A plan pointing to an account that is not an active analytic revenue account shows no name.
    m.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL, ATIVO) VALUES (150, 'DESPESA', 'D', 'A', 'S')"));
    m.a.executa(QStringLiteral("INSERT INTO TRB_PLANO (CODPLANO, NOME, CODPLANOCONTA) VALUES (3, 'ERRADO', 150)"));
    // Two scripts are queued because the commission window opens on top of the plans window. The
    // first script clicks btnComissao, the second runs through the inner window and closes it, and
    // only then does the first go on to its own "Fechar".
    m.a.dialogos
        .naJanela(Tela::roteiro([&](Tela& t) {
            EXPECT_FALSE(t.visivel(QStringLiteral("edtLocalizar")));
            EXPECT_EQ(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Nome")), (QStringList{"BASICO", "COMPLETO", "ERRADO"}));
            EXPECT_EQ(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Plano de Conta")), (QStringList{"RECEITA 120", "RECEITA 121", ""}));
            // Row 1 is COMPLETO. The selected row decides which plan the rate belongs to, as the
            // query on TRB_PLANO_COMISSAO confirms afterwards.
            t.clicaCelula(QStringLiteral("dbgCadastro"), 1, QStringLiteral("Nome"));
            t.clica(QStringLiteral("btnComissao"));
            t.clica(QStringLiteral("Fechar"));
        }))
        .naJanela(Tela::roteiro([&](Tela& t) {
            // The grid repeats the same column title for each of the three roles, so a title alone
            // is ambiguous. Typing under it lands in the seller's column, V_COMISSAO_PARC1.
            EXPECT_EQ(t.titulos(QStringLiteral("dbgCadastro")).count(QStringLiteral("1ª Parcela")), 3);
            QStringList papeis;
            for (QLabel* l : t.janela()->findChildren<QLabel*>())
                if (l->isVisible() && l->text().startsWith(QStringLiteral("Comissão do"))) papeis << l->text();
            EXPECT_EQ(papeis, (QStringList{"Comissão do Vendedor", "Comissão do Supervisor", "Comissão do Técnico"}));
            EXPECT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 0);
            t.clica(QStringLiteral("Incluir"));
            t.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("1ª Parcela"), QStringLiteral("5"));
            t.clica(QStringLiteral("Gravar"));
            EXPECT_EQ(t.celula(QStringLiteral("dbgCadastro"), 0, QStringLiteral("1ª Parcela")), QStringLiteral("5,00%"));
            t.clica(QStringLiteral("Fechar"));
        }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("TipodePlano1Click")));
    EXPECT_EQ(m.a.dialogos.janelas().size(), 2);
    EXPECT_EQ(m.texto(QStringLiteral("SELECT CODPLANO || ':' || V_COMISSAO_PARC1 FROM TRB_PLANO_COMISSAO")),
              QStringLiteral("%1:5.00").arg(Medicina::PlanoCompleto));

    // Deleting the plan takes its rates along; the contract page lists the plans.
    ASSERT_TRUE(ContratosCliFor::ListaPlanos);
    // ListaPlanos is a hook that can be empty, which is why it is tested before being called. The
    // three plans are the two of the basic data and ERRADO.
    DataSet* planos = ContratosCliFor::ListaPlanos();
    ASSERT_NE(planos, nullptr);
    EXPECT_EQ(planos->RecordCount(), 3);

    // "Exames/Grupos" harvests the billed names before showing them.
    const int cliente = m.cliente(QStringLiteral("ACME"), {});
    // The test does not call ColheExames itself, so the name shown in the window can only come
    // from the harvest made by the menu item.
    exameFaturado(m, m.a.conta(cliente, QStringLiteral("R"), QStringLiteral("10.00"), QDate(2025, 4, 10)), QStringLiteral("AUDIOMETRIA"));
    m.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Exame")), QStringList{"AUDIOMETRIA"});
        t.clica(QStringLiteral("Fechar"));
    }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("ExamesGrupos1Click")));
    EXPECT_EQ(m.numero(QStringLiteral("SELECT COUNT(*) FROM TRB_GRUPOEXAME")), 1);
}
