/*
 * Checks how a form item's right is decided and how a typed password can authorise what the
 * signed-in user may not do alone. The status stored for a profile, form and item makes a request
 * pass, be refused or wait for a password. Passwords are queued in the test dialogs before the
 * call and taken in order, and whoever is identified is left in the shared session, which the
 * tests read afterwards. The last test checks stored password digests alone, without a database.
 */
#include "framework/Acesso.h"
#include "framework/Senha.h"
#include "tests/support/AmbienteFramework.h"

#include <gtest/gtest.h>

using Dialogos::Resposta;

namespace {

struct AmbienteAcesso : AmbienteFramework {
    int caixa = 0, gerente = 0, demitido = 0;
    AmbienteAcesso()
    {
        criaPerfil(1, QStringLiteral("CAIXA"), 5);
        criaPerfil(2, QStringLiteral("GERENTE"), 30);
        caixa = criaUsuario(QStringLiteral("CAIXA1"), QStringLiteral("cx123"), 1);
        gerente = criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("g-456"), 2);
        demitido = criaUsuario(QStringLiteral("ANTIGO"), QStringLiteral("velha"), 2, false);
        // The cashier is signed in, so a discount of 30 found later can only come from the
        // manager's profile, not from this one's 5.
        sessao().IdUsuario = caixa;
        sessao().CodPerfil = 1;
        const QString f = QStringLiteral("formVendaCadastro");
        // The last number is the status. For profile 1, 1 refuses, 2 and 3 ask for a password, and
        // 5 passes just as an item with no row does.
        defineDireito(1, f, QStringLiteral("BOTAO"), QStringLiteral("Bloqueado"), 1);
        defineDireito(1, f, QStringLiteral("BOTAO"), QStringLiteral("Pede senha 2"), 2);
        defineDireito(1, f, QStringLiteral("BOTAO"), QStringLiteral("Pede senha 3"), 3);
        defineDireito(1, f, QStringLiteral("BOTAO"), QStringLiteral("Outro"), 5);
        defineDireito(2, f, QStringLiteral("BOTAO"), QStringLiteral("Bloqueado"), 0);
    }
};

} // namespace

TEST(TemAcesso, TabelaDeDireitos)
{
    AmbienteAcesso amb;
    const QString f = QStringLiteral("formVendaCadastro");
    const QString b = QStringLiteral("BOTAO");
    struct Caso { const char* item; std::optional<QString> senha; bool liberado; int tagFuncionario; };
    const Caso casos[] = {
        {"Sem linha", {}, true, UsuarioMestre},
        {"Bloqueado", {}, false, UsuarioMestre},
        {"Outro", {}, true, UsuarioMestre},
        {"Pede senha 2", QStringLiteral("g-456"), true, amb.gerente},
        {"Pede senha 3", QStringLiteral("cx123"), true, amb.caixa},
        {"Pede senha 2", std::nullopt, false, 0},
    };
    for (const Caso& c : casos) {
        const QString item = QString::fromUtf8(c.item);
        // Only items that ask get an answer queued: one queued for Outro would stay unread and
        // fail the pending count below. With nullopt no password is given, so access is refused
        // and the employee becomes 0.
        if (item.startsWith(QLatin1String("Pede"))) amb.dialogos.digita(c.senha);
        EXPECT_EQ(TemAcesso(nullptr, f, b, item), c.liberado) << c.item;
        EXPECT_EQ(sessao().TagFuncionario, c.tagFuncionario) << c.item;
        EXPECT_EQ(amb.dialogos.respostasPendentes(), 0) << c.item;
    }
    // The authoriser's maximum discount is left for the window that asked.
    amb.dialogos.digita(QStringLiteral("g-456"));
    ASSERT_TRUE(TemAcesso(nullptr, f, b, QStringLiteral("Pede senha 3")));
    EXPECT_DOUBLE_EQ(sessao().DescontoAutorizado, 30.0);
}

TEST(TemAcesso, ItemVazioRecusaSemPerguntarESenhaErradaPedeDeNovo)
{
    AmbienteAcesso amb;
    // Blanks alone count as no item and are refused, whereas Sem linha, a named item without a
    // row, passes.
    EXPECT_FALSE(TemAcesso(nullptr, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("  ")));
    EXPECT_TRUE(amb.dialogos.mensagens().isEmpty());

    // A wrong password, then a dismissed employee's password, then a right one.
    amb.dialogos.digita(QStringLiteral("errada")).digita(QStringLiteral("velha")).digita(QStringLiteral("g-456"));
    EXPECT_TRUE(TemAcesso(nullptr, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Pede senha 2")));
    EXPECT_EQ(sessao().TagFuncionario, amb.gerente);
    EXPECT_EQ(amb.dialogos.textos().count(QStringLiteral("Senha inválida!")), 2);
}

TEST(AcessoLiberado, SoStatusUmRecusaENuncaPergunta)
{
    AmbienteAcesso amb;
    const QString f = QStringLiteral("formVendaCadastro");
    EXPECT_FALSE(AcessoLiberado(nullptr, f, QStringLiteral("BOTAO"), QStringLiteral("Bloqueado")));
    EXPECT_TRUE(AcessoLiberado(nullptr, f, QStringLiteral("BOTAO"), QStringLiteral("Pede senha 2")));
    EXPECT_TRUE(AcessoLiberado(nullptr, f, QStringLiteral("BOTAO"), QStringLiteral("Sem linha")));
    // PegaStatusAcesso takes no form, so the form has to be set before it is called.
    DefineFormularioAcesso(f);
    EXPECT_EQ(PegaStatusAcesso(QStringLiteral("BOTAO"), QStringLiteral("Pede senha 3")), 3);
    EXPECT_EQ(PegaStatusAcesso(QStringLiteral("BOTAO"), QStringLiteral("Sem linha")), 0);
    // Status 1 gives -1. Profile 2 has the same item at 0, and the result is then the signed-in
    // cashier, not a manager.
    EXPECT_EQ(VerificaAcessoFuncionario(1, f, QStringLiteral("BOTAO"), QStringLiteral("Bloqueado")), -1);
    EXPECT_EQ(VerificaAcessoFuncionario(2, f, QStringLiteral("BOTAO"), QStringLiteral("Bloqueado")), amb.caixa);
}

TEST(PedeSenha, IdentificaQuemDigitouSoAtivos)
{
    AmbienteAcesso amb;
    // One answer per call: unlike TemAcesso, PedeSenha does not ask again after velha but returns
    // 0, leaving nullopt for the third call.
    amb.dialogos.digita(QStringLiteral("g-456")).digita(QStringLiteral("velha")).digita(std::nullopt);
    EXPECT_EQ(PedeSenha(), amb.gerente);
    EXPECT_EQ(sessao().TagFuncionario, amb.gerente);
    EXPECT_EQ(PedeSenha(), 0);
    EXPECT_EQ(PedeSenha(), 0);
}

TEST(Senha, GuardadaComoResumoComSal)
{
    const QString a = CodificaSenha(QStringLiteral("segredo"));
    const QString b = CodificaSenha(QStringLiteral("segredo"));
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QStringLiteral("segredo")));
    EXPECT_TRUE(ConfereSenha(QStringLiteral("segredo"), a));
    EXPECT_TRUE(ConfereSenha(QStringLiteral("segredo"), b));
    EXPECT_FALSE(ConfereSenha(QStringLiteral("Segredo"), a));
    // Unusable stored values must give false, not an exception. The plain text segredo is refused
    // even though it equals the password typed.
    for (const char* ruim : {"", "segredo", "pbkdf2-sha256$1$$", "pbkdf2-sha256$30000$AAAA$AAAA", "md5$1$2$3"})
        EXPECT_FALSE(ConfereSenha(QStringLiteral("segredo"), QString::fromLatin1(ruim))) << ruim;
}
