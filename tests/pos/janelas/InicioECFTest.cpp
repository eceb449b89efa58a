// The point-of-sale start-up: cvc.ini read (its password moved to the private settings), the login
// against the hashed passwords with the main program's failed-attempt waits, the printer name.
#include "framework/TentativasAcesso.h"
#include "framework/dmSYS.h"
#include "platform/core/Espera.h"
#include "pos/InicializacaoECF.h"
#include "pos/formLogin.h"
#include "tests/pos/comum/AmbienteECF.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QSettings>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Opening with WriteOnly truncates, so a second call for the same path replaces the earlier
// content instead of adding to it.
void escreve(const QString& arquivo, const QByteArray& texto)
{
    QFile f(arquivo);
    // ASSERT_TRUE compiles only in a function returning void, and on failure it leaves just this
    // helper: the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

TEST(InicioECF, CvcIniELocalizacaoDoBanco)
{
    // Keys match whatever their case: user_name here, User_Name in the next test. The value keeps
    // the colon and slashes that follow the first equals sign.
    const Ecf::ParametrosCvc p = Ecf::LeCvc(QStringLiteral("DriverName=Interbase\r\nDatabase=servidor:/dados/BALCORA.FDB\r\n"
                                                           "RoleName=X\r\nuser_name=CAIXA1\r\nPassword=segredo\r\nSQLDialect=3\r\n"));
    EXPECT_EQ(p.database, QStringLiteral("servidor:/dados/BALCORA.FDB"));
    EXPECT_EQ(p.usuario, QStringLiteral("CAIXA1"));
    EXPECT_EQ(p.senha, QStringLiteral("segredo"));
    // Neither an empty value nor a line without an equals sign yields a database.
    EXPECT_TRUE(Ecf::LeCvc(QStringLiteral("Database=\nlixo")).database.isEmpty());
}

TEST(InicioECF, ConectaPeloCvcETiraASenhaDoArquivo)
{
    AmbienteECF a;
    const QString senhas = a.pastaPrograma.path() + QStringLiteral("/senhas-banco.ini");
    // Set before ConectaECF runs, so that the password it takes out of cvc.ini lands in this
    // test's own folder.
    qputenv("BALCORA_SENHAS_BANCO", senhas.toUtf8());
    escreve(Ecf::ArquivoCvc(), "DriverName=Interbase\nDatabase=" + a.banco.local().texto().toUtf8() +
                                   "\nUser_Name=SYSDBA\nPassword=segredo\nSQLDialect=3\n");
    TdmSYS outra;
    QString erro;
    EXPECT_TRUE(Ecf::ConectaECF(outra, &erro)) << erro.toStdString();
    EXPECT_TRUE(outra.Conectado());
    // The password has to leave cvc.ini and turn up under Banco/SenhaPadrao, while the other
    // settings stay; SQLDialect stands for those.
    EXPECT_FALSE(a.lePasta(QStringLiteral("cvc.ini")).contains(QStringLiteral("Password")));
    EXPECT_TRUE(a.lePasta(QStringLiteral("cvc.ini")).contains(QStringLiteral("SQLDialect=3")));
    EXPECT_EQ(QSettings(senhas, QSettings::IniFormat).value(QStringLiteral("Banco/SenhaPadrao")).toString(), QStringLiteral("segredo"));
    // A database that does not open: false with the reason.
    escreve(Ecf::ArquivoCvc(), "Database=" + a.pastaPrograma.path().toUtf8() + "/nao-existe.fdb\n");
    // A separate object, because outra already holds an open connection.
    TdmSYS terceira;
    EXPECT_FALSE(Ecf::ConectaECF(terceira, &erro));
    EXPECT_FALSE(erro.isEmpty());
    // The environment belongs to the whole process; left set, it would point later tests at this
    // test's folder.
    qunsetenv("BALCORA_SENHAS_BANCO");
    // The printer of ECF.ini.
    escreve(a.pastaPrograma.path() + QStringLiteral("/ECF.ini"), "[ECF]\nIMPRESSORA=1\n");
    EXPECT_EQ(Ecf::NomeImpressoraFiscal(), QStringLiteral("EPSON"));
    escreve(a.pastaPrograma.path() + QStringLiteral("/ECF.ini"), "[ECF]\nIMPRESSORA=2\n");
    // Code 2 gives no name. Qt compares null and empty strings as equal, so either passes.
    EXPECT_EQ(Ecf::NomeImpressoraFiscal(), QString());
}

TEST(InicioECF, LoginComSenhaCifradaEEsperaAposFalhas)
{
    AmbienteECF a;
    // A password stored in clear text (as the old terminals kept it) never signs in.
    a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET SENHA = 'TEXTO' WHERE ID_FUNCIONARIO = ?"), {a.vendedor});
    Ecf::TformLogin login;
    login.show();
    Tela t(&login);
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Login"));
    // Unknown login.
    t.digita(QStringLiteral("editUsuario"), QStringLiteral("fulano"));
    // The field turns the login into capitals, which is why the lower-case names typed below still
    // find their users.
    EXPECT_EQ(t.texto(QStringLiteral("editUsuario")), QStringLiteral("FULANO"));
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(t.focado(), QStringLiteral("editSenha"));
    t.digita(QStringLiteral("editSenha"), QStringLiteral("x"));
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Não existe este usuário no sistema"));
    t.digita(QStringLiteral("editUsuario"), QStringLiteral("vendedor"));
    t.digita(QStringLiteral("editSenha"), QStringLiteral("TEXTO"));
    t.clica(QStringLiteral("Entrar no sistema"));
    // The typed text equals the stored column exactly and is still refused, with the same message
    // as a wrong password.
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Usuário e senha não confere"));
    // The cashier: the password is case-sensitive (typed as it was set in the main program).
    t.digita(QStringLiteral("editUsuario"), QStringLiteral("caixa"));
    t.digita(QStringLiteral("editSenha"), QStringLiteral("CAIXA-2024"));
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Usuário e senha não confere"));
    // Only the password is retyped, as the login stays in its field. CAIXA has one failure so far,
    // too few to start a wait, so this attempt is checked at once.
    t.digita(QStringLiteral("editSenha"), QStringLiteral("Caixa-2024"));
    t.tecla(Qt::Key_Return);
    // Fatal on purpose: the next line dereferences the optional.
    ASSERT_TRUE(login.Usuario().has_value());
    EXPECT_EQ(login.Usuario()->id, a.operador);
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

TEST(InicioECF, FalhasRepetidasPedemEspera)
{
    AmbienteECF a;
    Ecf::TformLogin login;
    login.show();
    Tela t(&login);
    t.digita(QStringLiteral("editUsuario"), QStringLiteral("CAIXA"));
    // Three wrong passwords in a row for one login are enough to start the wait.
    for (int i = 0; i < 3; ++i) {
        t.digita(QStringLiteral("editSenha"), QStringLiteral("errada"));
        t.tecla(Qt::Key_Return);
    }
    // Fatal, since without a running wait the correct password below would simply sign in.
    ASSERT_GT(TentativasAcesso::EsperaRestante(QStringLiteral("CAIXA")), 0);
    // While the wait lasts even the right password is not checked.
    t.digita(QStringLiteral("editSenha"), QStringLiteral("Caixa-2024"));
    t.tecla(Qt::Key_Return);
    EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Muitas tentativas sem sucesso")));
    EXPECT_FALSE(login.Usuario().has_value());
    // Esc ends the login (the program).
    t.tecla(Qt::Key_Escape);
    // Rejected is also the initial result of a QDialog, so it is the visibility check that proves
    // Esc closed the window.
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(login.isVisible());
}

} // namespace
