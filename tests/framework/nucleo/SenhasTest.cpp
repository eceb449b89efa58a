// Password hashes at today's work factor, upgraded at login, identification by password alone by
// index, and the growing wait after repeated failures at one workstation.
#include "framework/Acesso.h"
#include "framework/Senha.h"
#include "framework/TentativasAcesso.h"
#include "framework/Usuarios.h"
#include "framework/formusLogin.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/Tela.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {

QString hashDoUsuario(AmbienteFramework& amb, int id)
{
    return valorSql(amb.sys.SQLConn, QStringLiteral("SELECT SENHA FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {id}).toString();
}

// What the login window answers to one try typed by the user.
QStringList tentaEntrar(AmbienteFramework& amb, const QString& usuario, const QString& senha, bool* aceito = nullptr)
{
    const int antes = amb.dialogos.textos().size();
    TformusLogin login;
    login.show();
    Tela tela(&login);
    tela.digita(QStringLiteral("Usuário"), usuario);
    tela.digita(QStringLiteral("Senha"), senha);
    tela.tecla(Qt::Key_Return);
    if (aceito) *aceito = login.result() == QDialog::Accepted;
    return amb.dialogos.textos().mid(antes);
}

// The last failure happened "just now" for the rest of the test, however slow the machine is.
void congelaRelogio(AmbienteFramework& amb)
{
    executaSql(amb.sys.SQLConn, QStringLiteral("UPDATE USR_FALHA_ACESSO SET DT_ULTIMA = DATEADD(3600 SECOND TO CURRENT_TIMESTAMP)"));
}

} // namespace

// Stored hashes are PBKDF2-HMAC-SHA256 as any other implementation computes it: the published test
// vector, and the library's own routine for passwords shorter than, as long as and longer than the
// HMAC block, accented ones and empty ones, under salts of several sizes.
TEST(Senhas, DerivacaoIgualAoPbkdf2Publicado)
{
    auto guardado = [](const QByteArray& senha, const QByteArray& sal, int iteracoes) {
        QByteArray h(32, '\0');
        PKCS5_PBKDF2_HMAC(senha.constData(), int(senha.size()), reinterpret_cast<const unsigned char*>(sal.constData()), int(sal.size()),
                          iteracoes, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(h.data()));
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3").arg(iteracoes).arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(h.toBase64()));
    };
    // RFC 7914, section 11: PBKDF2-HMAC-SHA256("Password", "NaCl", 80000), first 32 bytes.
    const QByteArray rfc = QByteArray::fromHex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
    EXPECT_TRUE(ConfereSenha(QStringLiteral("Password"),
                             QStringLiteral("pbkdf2-sha256$80000$%1$%2").arg(QString::fromLatin1(QByteArray("NaCl").toBase64()),
                                                                                 QString::fromLatin1(rfc.toBase64()))));
    const QString longa64 = QString(64, QLatin1Char('k')), longa65 = QString(65, QLatin1Char('k'));
    for (const QString& senha : {QStringLiteral("v-1"), QStringLiteral("ação#Ñ-çé"), longa64, longa65, QString(200, QChar(0x00E7)), QString()}) {
        for (const QByteArray& sal : {QByteArray("sal-de-teste-16b"), QByteArray(1, 'x'), QByteArray(70, 's')}) {
            const QString h = guardado(senha.toUtf8(), sal, 1000);
            EXPECT_TRUE(ConfereSenha(senha, h)) << senha.size() << " " << sal.size();
            EXPECT_FALSE(ConfereSenha(senha + QLatin1Char('x'), h)) << senha.size() << " " << sal.size();
        }
    }
    const QByteArray salBanco(32, 'b');
    QByteArray chave(32, '\0');
    PKCS5_PBKDF2_HMAC("v-1", 3, reinterpret_cast<const unsigned char*>(salBanco.constData()), int(salBanco.size()), IteracoesSenha(),
                      EVP_sha256(), 32, reinterpret_cast<unsigned char*>(chave.data()));
    EXPECT_EQ(ChaveIdentificacaoSenha(QStringLiteral("v-1"), salBanco), QString::fromLatin1(chave.toBase64()));
    EXPECT_TRUE(ConfereSenha(QStringLiteral("v-1"), CodificaSenha(QStringLiteral("v-1"))));
}

TEST(Senhas, LoginComHashAntigoAtualizaEPedeSenhaAchaPeloIndice)
{
    AmbienteFramework amb;
    amb.criaPerfil(1, QStringLiteral("CAIXA"));
    // A user of an older version: hash of 1,000 iterations written by hand, no identification key.
    const int id = amb.criaUsuario(QStringLiteral("CAIXA1"), QStringLiteral("qualquer"), 1);
    const QString velho = QStringLiteral("pbkdf2-sha256$1000$%1$%2");
    {
        // PBKDF2-HMAC-SHA256("cx-123", "sal-de-teste-16b", 1000): the stored form of an old install
        const QByteArray sal("sal-de-teste-16b");
        QByteArray h(32, '\0');
        PKCS5_PBKDF2_HMAC("cx-123", 6, reinterpret_cast<const unsigned char*>(sal.constData()), int(sal.size()), 1000, EVP_sha256(), 32,
                          reinterpret_cast<unsigned char*>(h.data()));
        executaSql(amb.sys.SQLConn, QStringLiteral("UPDATE USR_FUNCIONARIO SET SENHA = ?, SENHA_IDENTIFICACAO = NULL WHERE ID_FUNCIONARIO = ?"),
                   {velho.arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(h.toBase64())), id});
    }
    // identification by password alone still finds the old hash, and gives it its key
    amb.dialogos.digita(QStringLiteral("cx-123"));
    EXPECT_EQ(PedeSenha(), id);
    EXPECT_FALSE(valorSql(amb.sys.SQLConn, QStringLiteral("SELECT SENHA_IDENTIFICACAO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {id})
                     .isNull());
    EXPECT_FALSE(SenhaDesatualizada(hashDoUsuario(amb, id)));
    EXPECT_TRUE(hashDoUsuario(amb, id).startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(IteracoesSenha())));
    EXPECT_GE(IteracoesSenhaPrograma, 600000);   // the programs' figure (a test program's is lower)

    // found by its key now
    amb.dialogos.digita(QStringLiteral("cx-123"));
    EXPECT_EQ(PedeSenha(), id);

    bool aceito = false;
    EXPECT_TRUE(tentaEntrar(amb, QStringLiteral("caixa1"), QStringLiteral("cx-123"), &aceito).isEmpty());
    EXPECT_TRUE(aceito);
}

TEST(Senhas, FalhasSeguidasFazemEsperarCadaVezMaisEFicamNaAuditoria)
{
    AmbienteFramework amb;
    amb.criaPerfil(1, QStringLiteral("CAIXA"));
    amb.criaUsuario(QStringLiteral("CAIXA1"), QStringLiteral("cx-123"), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tentaEntrar(amb, QStringLiteral("CAIXA1"), QStringLiteral("errada")), QStringList{QStringLiteral("Usuário ou senha inválidos!")});
    // now even the right password must wait, and is not checked meanwhile
    congelaRelogio(amb);
    bool aceito = true;
    EXPECT_EQ(tentaEntrar(amb, QStringLiteral("caixa1"), QStringLiteral("cx-123"), &aceito),
              QStringList{QStringLiteral("Muitas tentativas sem sucesso. Aguarde 2 segundos e tente novamente.")});
    EXPECT_FALSE(aceito);
    // another login at this workstation is not held up
    EXPECT_EQ(TentativasAcesso::EsperaRestante(QStringLiteral("OUTRO")), 0);

    // after the wait, one more failure doubles it
    executaSql(amb.sys.SQLConn, QStringLiteral("UPDATE USR_FALHA_ACESSO SET DT_ULTIMA = DATEADD(-10 SECOND TO CURRENT_TIMESTAMP)"));
    EXPECT_EQ(tentaEntrar(amb, QStringLiteral("CAIXA1"), QStringLiteral("errada")), QStringList{QStringLiteral("Usuário ou senha inválidos!")});
    congelaRelogio(amb);
    EXPECT_EQ(TentativasAcesso::EsperaRestante(QStringLiteral("caixa1")), 4);
    EXPECT_EQ(valorSql(amb.sys.SQLConn, QStringLiteral("SELECT COUNT(*) FROM SYS_OCORRENCIA WHERE TIPO = 'ACESSO NEGADO' AND SIGLATABELA = 'USR'"))
                  .toInt(),
              4);

    // the right password after the wait signs in and clears the count
    executaSql(amb.sys.SQLConn, QStringLiteral("UPDATE USR_FALHA_ACESSO SET DT_ULTIMA = DATEADD(-10 SECOND TO CURRENT_TIMESTAMP)"));
    EXPECT_TRUE(tentaEntrar(amb, QStringLiteral("caixa1"), QStringLiteral("cx-123"), &aceito).isEmpty());
    EXPECT_TRUE(aceito);
    EXPECT_EQ(valorSql(amb.sys.SQLConn, QStringLiteral("SELECT COUNT(*) FROM USR_FALHA_ACESSO")).toInt(), 0);

    // identification by password alone is counted the same way
    amb.dialogos.digita(QStringLiteral("a")).digita(QStringLiteral("b")).digita(QStringLiteral("c"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PedeSenha(), 0);
    congelaRelogio(amb);
    amb.dialogos.digita(QStringLiteral("cx-123"));
    EXPECT_EQ(PedeSenha(), 0);
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Muitas tentativas sem sucesso. Aguarde 2 segundos e tente novamente."));
}
