// The main program's start-up, driven offscreen: first administrator, sign-in, menus per profile.
#include "framework/Acesso.h"
#include "framework/Inicializacao.h"
#include "framework/LocalizacaoBanco.h"
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "framework/formusLogin.h"
#include "framework/formusSenha.h"
#include "tests/support/AmbienteFramework.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Prepares a program folder that start-up can work with: the background image, and a
// temp/CVBanco.dll that is really a text file holding the database path. Tests remove or rewrite
// one of these to provoke a particular failure.
struct AmbienteInicio : AmbienteFramework {
    AmbienteInicio()
    {
        QDir().mkpath(pastaPrograma.path() + QStringLiteral("/img"));
        QImage fundo(8, 8, QImage::Format_RGB32);
        fundo.fill(Qt::blue);
        fundo.save(pastaPrograma.path() + QStringLiteral("/img/fundo.bmp"));
        QDir().mkpath(pastaPrograma.path() + QStringLiteral("/temp"));
        QFile local(pastaPrograma.path() + QStringLiteral("/temp/CVBanco.dll"));
        local.open(QIODevice::WriteOnly);
        // One line with the path, ended by CR LF. The file is closed when local goes out of scope,
        // so the text is on disk before a test calls inicia.
        local.write(banco.local().caminho.toUtf8() + "\r\n");
    }
    std::unique_ptr<TformPrincipal> inicia()
    {
        // Shared by all the tests of this file. Each call deletes the TdmSYS of the call before
        // and makes a new one, which stays alive after inicia returns, so the form handed back can
        // go on using it. The first delete acts on null and does nothing.
        static TdmSYS* sysInicio = nullptr;
        delete sysInicio;
        sysInicio = new TdmSYS;
        return Inicializacao::Inicia(*qApp, *sysInicio);
    }
};

// Builds the action that plays the sign-in window: it types the user and each password in turn,
// clicking the button after each, and stops as soon as the window is accepted or the attempts run
// out.
DialogosRoteiro::AcaoModal entra(const QString& usuario, const QStringList& senhas)
{
    // Captured by copy, because the action runs later, when the window opens, and the arguments
    // are gone by then.
    return [usuario, senhas](QDialog& janela) {
        auto& login = dynamic_cast<TformusLogin&>(janela);
        for (const QString& senha : senhas) {
            if (login.result() == QDialog::Accepted || login.LimiteEsgotado()) break;
            login.edtUsuario->setText(usuario);
            login.edtSenha->setText(senha);
            login.btnEntrar->click();
        }
        return login.result();
    };
}

// Qt marks the shortcut letter of an entry with "&". It is removed from the copy that text()
// returns, so the menu itself is unchanged.
QStringList itensDoMenu(TformPrincipal& p)
{
    QStringList l;
    for (QAction* a : p.AcoesMenu()) l << a->text().remove(QLatin1Char('&'));
    return l;
}

} // namespace

TEST(Inicio, PrimeiroAcessoCriaAdministradorQueVeTodosOsMenus)
{
    AmbienteInicio amb;
    // The windows are scripted before inicia because they open inside that call. The actions are
    // used in the order they were added: first the new administrator, then the sign-in.
    amb.dialogos.naJanela([](QDialog& janela) {
        auto& p = dynamic_cast<TformusPrimeiroAcesso&>(janela);
        p.edtUsuario->setText(QStringLiteral("admin"));
        p.edtNome->setText(QStringLiteral("Administrador"));
        p.edtSenha->setText(QStringLiteral("s3nha!"));
        p.edtConfirma->setText(QStringLiteral("s3nha!"));
        p.btnGravar->click();
        return p.result();
    });
    // The user was registered as "admin" and signs in as "ADMIN", so this also covers a difference
    // in letter case.
    amb.dialogos.naJanela(entra(QStringLiteral("ADMIN"), {QStringLiteral("s3nha!")}));
    std::unique_ptr<TformPrincipal> principal = amb.inicia();
    ASSERT_TRUE(principal);
    EXPECT_EQ(amb.dialogos.janelas(), (QStringList{QStringLiteral("formusPrimeiroAcesso"), QStringLiteral("formusLogin")}));
    principal->FormShow();
    const QStringList menus = itensDoMenu(*principal);
    for (const char* item : {"Backup / Restauração", "Cadastro do Perfil", "Cadastro de Usuários", "Parâmetros", "Sair"})
        EXPECT_TRUE(menus.contains(QString::fromUtf8(item))) << item;
    EXPECT_EQ(principal->lblPerfil->text(), QStringLiteral("Perfil: ADMINISTRADOR"));
    EXPECT_TRUE(principal->windowTitle().startsWith(QStringLiteral("Balcora .::. Versão: ")));
    // The password was stored as a hash.
    EXPECT_TRUE(valorSql(amb.banco.db(), QStringLiteral("SELECT SENHA FROM USR_FUNCIONARIO")).toString().startsWith(QStringLiteral("pbkdf2-sha256$")));
    // The buttons that record who did the operation ask for a password from the first day, and the
    // administrator's own password authorises as the administrator.
    const int admin = valorSql(amb.banco.db(), QStringLiteral("SELECT ID_FUNCIONARIO FROM USR_FUNCIONARIO")).toInt();
    // Each pair holds a form and the text of one of its buttons. std::pair turns the literals into
    // const char*, which gives the four entries a single type for the loop.
    for (const auto& [formulario, item] : {std::pair{"formVendaCadastro", "Faturar Nota"}, std::pair{"formContaCadastro", "Quitar contas selecionadas"},
                                           std::pair{"formContaCadastro", "Desquitar contas selecionadas"},
                                           std::pair{"formEstoqueMercadoria", "Acerto de Estoque"}}) {
        amb.dialogos.naJanela([](QDialog& j) {
            auto& senha = static_cast<TformusSenha&>(j);
            senha.edtSenha->setText(QStringLiteral("s3nha!"));
            senha.btnOK->click();
            return j.result();
        });
        // Cleared in every round, so that finding the administrator's id afterwards proves this
        // prompt set it and not the one before.
        sessao().TagFuncionario = 0;
        EXPECT_TRUE(TemAcesso(nullptr, QLatin1String(formulario), QStringLiteral("BOTAO"), QString::fromUtf8(item))) << item;
        EXPECT_EQ(sessao().TagFuncionario, admin) << item;
    }
    // Nothing is left in the script, so every window prepared above did open.
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
}

TEST(Inicio, PerfilRestritoVeSoOsMenusLiberados)
{
    AmbienteInicio amb;
    amb.criaPerfil(1, QStringLiteral("ADMINISTRADOR"));
    amb.criaPerfil(2, QStringLiteral("CAIXA"));
    amb.criaUsuario(QStringLiteral("ADMIN"), QStringLiteral("a"), 1);
    amb.criaUsuario(QStringLiteral("MARIA"), QStringLiteral("m-123"), 2);
    // The last argument is the kind of restriction: 1 takes the entry out of the menu, 2 leaves it
    // there but asks for a password. "Parâmetros" gets no row and so stays visible.
    amb.defineDireito(2, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil"), 1);
    amb.defineDireito(2, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro de Usuários"), 1);
    // The right is registered as "Backup", while the menu entry reads "Backup / Restauração".
    amb.defineDireito(2, QStringLiteral("formPrincipal"), QStringLiteral("Arquivo"), QStringLiteral("Backup"), 2);
    amb.dialogos.naJanela(entra(QStringLiteral("maria"), {QStringLiteral("m-123")}));
    std::unique_ptr<TformPrincipal> principal = amb.inicia();
    ASSERT_TRUE(principal);
    principal->FormShow();
    const QStringList menus = itensDoMenu(*principal);
    EXPECT_FALSE(menus.contains(QStringLiteral("Cadastro do Perfil")));
    EXPECT_FALSE(menus.contains(QStringLiteral("Cadastro de Usuários")));
    EXPECT_TRUE(menus.contains(QStringLiteral("Parâmetros")));
    EXPECT_TRUE(menus.contains(QStringLiteral("Backup / Restauração")));   // asks a password when used
    EXPECT_EQ(principal->lblPerfil->text(), QStringLiteral("Perfil: CAIXA"));

    // Choosing the entry that asks for a password, and cancelling the prompt, opens nothing.
    amb.dialogos.naJanela([](QDialog& janela) {
        // The cast to a reference throws if any window other than the password prompt opens here.
        dynamic_cast<TformusSenha&>(janela).btnCancelar->click();
        return int(QDialog::Rejected);
    });
    for (QAction* a : principal->AcoesMenu())
        if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Backup / Restauração")) a->trigger();
    // The sign-in and the password prompt; a third window would mean that the cancelled entry had
    // opened after all.
    EXPECT_EQ(amb.dialogos.janelas().size(), 2);
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
}

TEST(Inicio, TresSenhasErradasEncerram)
{
    AmbienteInicio amb;
    amb.criaPerfil(1, QStringLiteral("ADMINISTRADOR"));
    amb.criaUsuario(QStringLiteral("ADMIN"), QStringLiteral("certa"), 1);
    // "x" and "y" each bring the invalid password message and "z" brings the limit message. The
    // loop in entra then stops, so the correct "certa" is never typed and start-up returns no
    // form.
    amb.dialogos.naJanela(entra(QStringLiteral("admin"), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("certa")}));
    EXPECT_FALSE(amb.inicia());
    EXPECT_EQ(amb.dialogos.textos(), (QStringList{QStringLiteral("Usuário ou senha inválidos!"), QStringLiteral("Usuário ou senha inválidos!"),
                                                  QStringLiteral("Limite de tentativas expirado!")}));
}

TEST(Inicio, SemImagemDeFundoEncerraComAMensagem)
{
    AmbienteInicio amb;
    // Removes the image written by the constructor. The user and password are right, so the image
    // is the only thing missing.
    QFile::remove(amb.pastaPrograma.path() + QStringLiteral("/img/fundo.bmp"));
    amb.criaPerfil(1, QStringLiteral("ADMINISTRADOR"));
    amb.criaUsuario(QStringLiteral("ADMIN"), QStringLiteral("certa"), 1);
    amb.dialogos.naJanela(entra(QStringLiteral("admin"), {QStringLiteral("certa")}));
    EXPECT_FALSE(amb.inicia());
    EXPECT_EQ(amb.dialogos.textos(), QStringList{QStringLiteral("Problemas com imagens!")});
}

TEST(Inicio, BancoNaoEncontradoPerguntaEDeixaInformarOCaminho)
{
    AmbienteInicio amb;
    // Without this file start-up has no database path and asks about it; the answer No ends it
    // with a null form.
    QFile::remove(amb.pastaPrograma.path() + QStringLiteral("/temp/CVBanco.dll"));
    amb.dialogos.responde(Dialogos::Resposta::Nao);
    EXPECT_FALSE(amb.inicia());
    EXPECT_EQ(amb.dialogos.textos(), QStringList{MensagemCaminhoBanco()});
}

TEST(Inicio, BancoAbertoPorOutraCopiaDizQueEstaEmUsoSemMexerNoCaminho)
{
    AmbienteInicio amb;
    // A database file that another program (the engine's own console) holds open.
    const QString arquivo = amb.pastaPrograma.path() + QStringLiteral("/OUTRA.FDB");
    // Works on a copy, so that the console holds a separate file and not the environment's own
    // database.
    ASSERT_TRUE(QFile::copy(BancoTeste::modelo(), arquivo));
    // QFile::copy carries the permissions of the source over, so the copy is made writable for its
    // owner explicitly.
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    QProcess outra;
    outra.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), arquivo, QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    ASSERT_TRUE(outra.waitForStarted(10000));
    outra.write("SELECT 'ABERTO' FROM RDB$DATABASE;\n");
    // Seeing the query's answer shows that the console has the database open. It waits up to 100
    // times 100 ms, about ten seconds.
    for (int i = 0; i < 100 && !outra.readAllStandardOutput().contains("ABERTO"); ++i) outra.waitForReadyRead(100);
    const QString local = amb.pastaPrograma.path() + QStringLiteral("/temp/CVBanco.dll");
    {
        // The inner block closes the file, so the new path is on disk before inicia reads it.
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(arquivo.toUtf8() + "\r\n");
    }
    EXPECT_FALSE(amb.inicia());
    EXPECT_EQ(amb.dialogos.textos(), QStringList{MensagemBancoEmUso()});
    EXPECT_EQ(amb.lePasta(QStringLiteral("temp/CVBanco.dll")), arquivo + QStringLiteral("\r\n"));   // untouched
    // The end of input makes isql quit. This comes after the checks because the database has to
    // stay held while inicia runs.
    outra.closeWriteChannel();
    outra.waitForFinished(10000);
}
