/*
 * Checks how a profile's rights reach the buttons of a window, how the profile window edits those
 * rights, and how a password can grant an access the current profile lacks. Rights are kept by
 * profile, window, group and item, and the profile in sessao() decides which ones apply, so
 * profiles and rights are set up before the call under test. A button is tied to its right by its
 * hint. Answers to modal dialogs are queued in amb.dialogos before the call that opens them,
 * because that call returns only after the dialog has closed.
 */
#include "framework/AcessoBotoes.h"
#include "framework/Acesso.h"
#include "framework/formusCadPerfil.h"
#include "framework/formusSenha.h"
#include "platform/ui/Componentes.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/Tela.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A small window with two buttons that take part in rights (Tag 1) and one that does not (Tag 0).
// The object name serves findChild, and the hint is what the rights are matched against.
struct JanelaComBotoes : QWidget {
    JanelaComBotoes()
    {
        auto* l = new QVBoxLayout(this);
        for (auto [nome, hint, tag] : {std::tuple{"btnFaturar", "Faturar nota", 1}, std::tuple{"btnEstornar", "Estornar", 1},
                                       std::tuple{"btnImprimir", "Imprimir", 0}}) {
            auto* b = new QPushButton(nome, this);
            b->setObjectName(nome);
            SetHint(b, hint);
            SetTag(b, tag);
            l->addWidget(b);
        }
        // isVisible is false for a button whose window has not been shown, so without this the
        // visibility checks would fail even for allowed buttons.
        show();
    }
    QPushButton* botao(const char* nome) { return findChild<QPushButton*>(nome); }
};

} // namespace

TEST(AcessoBotoes, BotaoBloqueadoDesabilitadoOuEscondido)
{
    AmbienteFramework amb;
    amb.criaPerfil(5, "CAIXA");
    sessao().CodPerfil = 5;
    // The item is the hint text, not the button's name, and status 1 blocks it.
    amb.defineDireito(5, "formVendaCadastro", "BOTAO", "Estornar", 1);
    amb.defineDireito(5, "formVendaCadastro", "BOTAO", "Imprimir", 1);   // not a rights item (Tag 0)

    JanelaComBotoes j;
    AplicaAcessoBotoes("formVendaCadastro", &j);
    EXPECT_TRUE(j.botao("btnFaturar")->isEnabled());
    EXPECT_FALSE(j.botao("btnEstornar")->isEnabled());
    EXPECT_TRUE(j.botao("btnEstornar")->isVisible());
    // A blocked button stays visible but disabled, and its hint gains a leading blank.
    EXPECT_EQ(Hint(j.botao("btnEstornar")), " Estornar");
    EXPECT_TRUE(j.botao("btnImprimir")->isEnabled());

    // Applying again (the hint now has its blank) gives the same; a later enable is undone.
    j.botao("btnEstornar")->setEnabled(true);
    DesabilitaBotoesBloqueados(&j);
    EXPECT_FALSE(j.botao("btnEstornar")->isEnabled());
    // The second pass must still match " Estornar" to the right "Estornar", and must not put
    // another blank in front.
    AplicaAcessoBotoes("formVendaCadastro", &j);
    EXPECT_EQ(Hint(j.botao("btnEstornar")), " Estornar");

    // The profile of UT_PERFIL_INVISIVEL does not see its blocked buttons at all.
    amb.sys.MudaValorParametro("UT_PERFIL_INVISIVEL", "5");
    JanelaComBotoes k;
    AplicaAcessoBotoes("formVendaCadastro", &k);
    EXPECT_FALSE(k.botao("btnEstornar")->isVisible());
    EXPECT_TRUE(k.botao("btnFaturar")->isVisible());

    // The profile window receives the rights items of the window.
    amb.dialogos.naJanela([](QDialog& j) {
        // The cast is unchecked, so this answer must be the next one in the queue when the profile
        // window opens.
        auto& perfil = static_cast<TformusCadPerfil&>(j);
        perfil.SelecionaPerfil(5);
        QStringList itens;
        for (int r = 0; r < perfil.grdDireitos->rowCount(); ++r)
            itens << perfil.grdDireitos->item(r, TformusCadPerfil::ColGrupo)->text() + "/" +
                         perfil.grdDireitos->item(r, TformusCadPerfil::ColItem)->text();
        EXPECT_EQ(itens, (QStringList{"BOTAO/Faturar nota", "BOTAO/Estornar"}));
        return int(QDialog::Rejected);
    });
    // The name has a trailing blank, and the items must still be listed. The button hidden in this
    // window is included, under its hint without the leading blank.
    AbrePerfilBotoes("formVendaCadastro ", &k);
    // Nothing left in the queue proves that the window did open. Otherwise the expectations inside
    // the answer would not have run and the test would pass unnoticed.
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
}

// Typing on a right's group or item finds it and never renames it: what is written is the status
// chosen for that very item.
TEST(AcessoBotoes, PerfilGravaASituacaoDoItemMesmoDepoisDeDigitarNaGrade)
{
    AmbienteFramework amb;
    amb.criaPerfil(5, "CAIXA");
    amb.dialogos.naJanela(Tela::roteiro([](Tela& perfil) {
        perfil.clicaCelula("lstPerfis", 0, "1");
        EXPECT_EQ(perfil.coluna("grdDireitos", "Opção"), (QStringList{"Faturar nota", "Estornar"}));
        perfil.clicaCelula("grdDireitos", 1, "Opção");
        for (int tecla : {Qt::Key_E, Qt::Key_X, Qt::Key_Return}) perfil.tecla(tecla);
        perfil.clicaCelula("grdDireitos", 0, "Grupo");
        for (int tecla : {Qt::Key_Z, Qt::Key_Return}) perfil.tecla(tecla);
        EXPECT_EQ(perfil.coluna("grdDireitos", "Opção"), (QStringList{"Faturar nota", "Estornar"}));
        EXPECT_EQ(perfil.coluna("grdDireitos", "Grupo"), (QStringList{"BOTAO", "BOTAO"}));
        perfil.escolhe("cbSituacao1", "Bloqueado");
        perfil.clica("Gravar");
    }));
    // Here the items are given as a list instead of being collected from a window's buttons; they
    // land in the same group, "BOTAO".
    AbrePerfilBotoes("formVendaCadastro", {"Faturar nota", "Estornar"});
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(amb.dialogos.textos(), QStringList{"Permissões gravadas com sucesso!"});
    QSqlQuery q = amb.sys.Executa(QStringLiteral("SELECT ANCESTRAL, OPCAO, STATUS FROM USR_ACESSO WHERE CODPERFIL = 5"));
    QStringList gravados;
    while (q.next()) gravados << q.value(0).toString() + "/" + q.value(1).toString() + "=" + q.value(2).toString();
    // Exactly one row is written: "Bloqueado" is stored as 1, the blocking status used in the test
    // above. "Faturar nota" gets no row, although its group cell was the last one clicked.
    EXPECT_EQ(gravados, QStringList{"BOTAO/Estornar=1"});
}

TEST(TformusSenha, AutorizaPelaSenhaDigitadaNaJanela)
{
    AmbienteFramework amb;
    amb.criaPerfil(1, "VENDEDOR");
    amb.criaPerfil(2, "GERENTE", 15);
    sessao().CodPerfil = 1;
    const int gerente = amb.criaUsuario("GERENTE", "s3cr3t", 2);
    // Status 2 does not refuse outright as a block does: it asks for a password, and that of a
    // user from another profile can grant the access.
    amb.defineDireito(1, "formPrincipal", "Cadastros", "Funcionário", 2);
    InstalaTformusSenha();

    // Builds an answer for a later dialog. The password is captured by value because the answer
    // runs after this call's argument is gone.
    auto digitaSenha = [](const QString& senha) {
        return [senha](QDialog& j) {
            auto& f = static_cast<TformusSenha&>(j);
            EXPECT_EQ(f.edtSenha->echoMode(), QLineEdit::Password);
            f.edtSenha->setText(senha);
            f.btnOK->click();
            return j.result();
        };
    };
    amb.dialogos.naJanela(digitaSenha("s3cr3t"));
    EXPECT_TRUE(TemAcesso(nullptr, "formPrincipal", "Cadastros", "Funcionário"));
    // The session records who authorised the access. Cancelling below sets it back to 0, so an
    // earlier approval does not linger.
    EXPECT_EQ(sessao().TagFuncionario, gerente);
    EXPECT_EQ(amb.dialogos.janelas(), QStringList{"formusSenha"});

    amb.dialogos.naJanela([](QDialog& j) {
        static_cast<TformusSenha&>(j).btnCancelar->click();
        return j.result();
    });
    EXPECT_FALSE(TemAcesso(nullptr, "formPrincipal", "Cadastros", "Funcionário"));
    EXPECT_EQ(sessao().TagFuncionario, 0);
    // The installed prompt outlives this test's objects, so it is removed here to keep later tests
    // in the same process from opening the password window.
    DefinePromptSenha(nullptr);
}
