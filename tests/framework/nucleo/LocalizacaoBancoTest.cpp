/*
 * Checks how the database location is read from a small text file or from registry values, which
 * user and password go with it, and whether a connection made from it succeeds. The first test
 * hands text straight to the parser; the others write real files and settings and ask again after
 * each change, so every step builds on the state left by the one before. Sources are added from
 * the lowest precedence to the highest, which lets each new one show that it overrides those
 * already present.
 */
#include "framework/Inicializacao.h"
#include "framework/LocalizacaoBanco.h"
#include "platform/windows/Registro.h"
#include "tests/support/AmbienteFramework.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Opening a file for writing does not create its folders, so they are made first. The QFile is
// closed when the function returns, so the content is on disk before the code under test reads it.
void grava(const QString& caminho, const QByteArray& texto)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}
} // namespace

TEST(LocalizacaoBanco, FormasDoArquivo)
{
    struct Caso { const char* texto; const char* caminho; OpcaoSenha senha; int empresas; };
    // The last case has no path line of its own, so the location comes from its first company
    // entry; "MP:sem fim" lacks the closing ":MP" and is dropped, leaving 1 company. The third
    // case shows that the marker may come first, in lower case, with bare line feeds.
    const Caso casos[] = {
        {"C:\\CV\\BALCORA.FDB\r\n", "C:\\CV\\BALCORA.FDB", OpcaoSenha::Padrao, 0},
        {"servidor:C:\\CV\\BALCORA.FDB\r\n*PRI\r\n", "servidor:C:\\CV\\BALCORA.FDB", OpcaoSenha::Principal, 0},
        {"*seg\n192.168.0.2:/dados/b.fdb\n", "192.168.0.2:/dados/b.fdb", OpcaoSenha::Secundaria, 0},
        {"srv:/d/a.fdb\r\nMP:Loja Centro:MPsrv:/d/a.fdb\r\nMP:Filial:MPsrv:/d/f.fdb\r\n", "srv:/d/a.fdb", OpcaoSenha::Padrao, 2},
        {"MP:Loja Centro:MPsrv:/d/a.fdb\r\nMP:sem fim\r\n", "srv:/d/a.fdb", OpcaoSenha::Padrao, 1},
    };
    for (const Caso& c : casos) {
        auto l = LocalizacaoBanco::interpretaArquivo(QString::fromUtf8(c.texto));
        // Stops here on an empty result, because the checks below dereference it.
        ASSERT_TRUE(l.has_value()) << c.texto;
        EXPECT_EQ(l->caminho, QString::fromUtf8(c.caminho)) << c.texto;
        EXPECT_EQ(l->senha, c.senha) << c.texto;
        EXPECT_EQ(l->empresas.size(), c.empresas) << c.texto;
    }
    auto l = LocalizacaoBanco::interpretaArquivo(QStringLiteral("srv:/d/a.fdb\nMP:Filial Sul:MPsrv:/d/f.fdb"));
    EXPECT_EQ(l->empresas[0].nome, QStringLiteral("Filial Sul"));
    // Only ":MP" ends the name, so the colon inside the path "srv:/d/f.fdb" survives.
    EXPECT_EQ(l->empresas[0].caminho, QStringLiteral("srv:/d/f.fdb"));
    // A password marker without any path is not a location.
    EXPECT_FALSE(LocalizacaoBanco::interpretaArquivo(QStringLiteral("\r\n*PRI\r\n")).has_value());
}

TEST(LocalizacaoBanco, ArquivoTempDepoisCvDepoisRegistro)
{
    AmbienteFramework amb;
    const QString chave = QStringLiteral("SOFTWARE\\Corvane Software\\Balcora");
    EXPECT_FALSE(LocalizacaoBanco::localiza().has_value());

    Registro::grava(chave, QStringLiteral("ServerBanco"), QStringLiteral("srv"));
    Registro::grava(chave, QStringLiteral("CaminhoBanco"), QStringLiteral("/dados/b.fdb"));
    Registro::grava(chave, QStringLiteral("CaminhoBackup"), QStringLiteral("/copias"));
    auto l = LocalizacaoBanco::localiza();
    ASSERT_TRUE(l.has_value());
    // The two values are joined by a colon: "srv" and "/dados/b.fdb" give "srv:/dados/b.fdb".
    EXPECT_EQ(l->caminho, QStringLiteral("srv:/dados/b.fdb"));
    EXPECT_EQ(l->caminhoBackup, QStringLiteral("/copias"));
    // The full address wins over the server and path pair, which is still stored.
    Registro::grava(chave, QStringLiteral("EnderecoBanco"), QStringLiteral("outro:/x.fdb"));
    EXPECT_EQ(LocalizacaoBanco::localiza()->caminho, QStringLiteral("outro:/x.fdb"));

    grava(amb.pastaPrograma.path() + QStringLiteral("/raiz/C/CV/CVBanco.dll"), "cv:/cv.fdb\r\n");
    EXPECT_EQ(LocalizacaoBanco::localiza()->caminho, QStringLiteral("cv:/cv.fdb"));
    // The registry values and the file in the CV folder both remain, so this file has to win over
    // them.
    grava(amb.pastaPrograma.path() + QStringLiteral("/temp/CVBanco.dll"), "temp:/temp.fdb\r\n*SEG\r\n");
    l = LocalizacaoBanco::localiza();
    EXPECT_EQ(l->caminho, QStringLiteral("temp:/temp.fdb"));
    EXPECT_EQ(l->senha, OpcaoSenha::Secundaria);
}

TEST(LocalizacaoBanco, SenhasSaoAjustesDoUsuarioNaoDoArquivo)
{
    QTemporaryDir pasta;
    // Points the password file into a temporary folder, so the test neither reads nor changes the
    // settings of whoever runs it.
    qputenv("BALCORA_SENHAS_BANCO", (pasta.path() + QStringLiteral("/senhas.ini")).toUtf8());
    const QByteArray ambiente = qgetenv("BALCORA_SENHA_BANCO");
    qunsetenv("BALCORA_SENHA_BANCO");
    LocalBanco servidor = LocalBanco::interpreta(QStringLiteral("srv:/d/b.fdb"));
    const LocalBanco embarcado = LocalBanco::interpreta(QStringLiteral("/d/b.fdb"));
    // A server is used as the application's user, which has no factory password; the embedded engine as SYSDBA.
    EXPECT_EQ(CredenciaisPara(servidor, OpcaoSenha::Principal).usuario, QStringLiteral("BALCORA"));
    EXPECT_EQ(CredenciaisPara(servidor, OpcaoSenha::Principal).senha, QString());
    EXPECT_EQ(CredenciaisPara(embarcado, OpcaoSenha::Principal).usuario, QStringLiteral("SYSDBA"));
    {
        // The inner block matters: QSettings writes its pending changes when destroyed, before the
        // next lookup reads the file.
        QSettings s(ArquivoSenhasBanco(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Banco/Usuario"), QStringLiteral("SYSDBA"));
    }
    EXPECT_EQ(CredenciaisPara(servidor, OpcaoSenha::Principal).senha, QStringLiteral("masterkey"));
    {
        QSettings s(ArquivoSenhasBanco(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Banco/Usuario"), QStringLiteral("LOJA"));
    }
    EXPECT_EQ(CredenciaisPara(servidor, OpcaoSenha::Principal).usuario, QStringLiteral("LOJA"));
    // Drops the user stored above and makes the next save create the file from nothing, so the
    // permission check also covers creation.
    QFile::remove(ArquivoSenhasBanco());
    const mode_t mascara = ::umask(0);   // even where every new file is world-readable
    // With a mask of 0 the system removes no permission bits, so the restriction checked below
    // must come from the saving code itself.
    DefineSenhaBanco(OpcaoSenha::Principal, QStringLiteral("pri-123"));
    ::umask(mascara);
    DefineSenhaBanco(OpcaoSenha::Secundaria, QStringLiteral("seg-456"));
    EXPECT_EQ(CredenciaisPara(servidor, OpcaoSenha::Principal).senha, QStringLiteral("pri-123"));
    EXPECT_EQ(CredenciaisPara(servidor, OpcaoSenha::Secundaria).senha, QStringLiteral("seg-456"));
    // The embedded engine gets no password even though one is now stored for this same option.
    EXPECT_EQ(CredenciaisPara(embarcado, OpcaoSenha::Principal).senha, QString());
    EXPECT_EQ(QFile::permissions(ArquivoSenhasBanco()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    if (!ambiente.isEmpty()) qputenv("BALCORA_SENHA_BANCO", ambiente);
    qunsetenv("BALCORA_SENHAS_BANCO");
}

TEST(ConectaBancoDeDados, LocalAusenteOuQuebradoRecusaSemQuebrar)
{
    AmbienteFramework amb;
    TdmSYS sys;
    EXPECT_FALSE(Inicializacao::ConectaBancoDeDados(sys));
    grava(amb.pastaPrograma.path() + QStringLiteral("/temp/CVBanco.dll"),
          (amb.pastaPrograma.path() + QStringLiteral("/nao-existe.fdb\r\n")).toUtf8());
    // The location now parses but names a database that does not exist; the answer is still false,
    // with no exception and no dialog.
    EXPECT_FALSE(Inicializacao::ConectaBancoDeDados(sys));
    EXPECT_TRUE(amb.dialogos.textos().isEmpty());

    grava(amb.pastaPrograma.path() + QStringLiteral("/temp/CVBanco.dll"), (amb.banco.local().caminho + QStringLiteral("\r\n")).toUtf8());
    // Uses the same object that was refused twice, so a failed attempt must leave it able to
    // connect later.
    EXPECT_TRUE(Inicializacao::ConectaBancoDeDados(sys));
    EXPECT_TRUE(sys.Conectado());
}
