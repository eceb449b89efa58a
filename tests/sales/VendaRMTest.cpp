// The outside ERP's movement of an account ("Detalhamento RM"), read through a second connection
// to a stand-in database with the outside system's four tables.
#include "db/ConstrutorBanco.h"
#include "finance/formContaCadastro.h"
#include "platform/security/CofreSegredos.h"
#include "platform/ui/DialogosRoteiro.h"
#include "platform/windows/Registro.h"
#include "sales/formVendaRM.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

// Creates a second database file from this schema, fills it through a connection of its own, and
// calls the accounts hook to show movement 123 in a dialog driven by a script. The hook runs first
// without the database setting, to get the message, and again once database, user, key file and
// password are set. The last part reads the stored password back raw to check its encryption.
const char* const esquemaRM = R"(
CREATE TABLE TPRD (IDPRD INTEGER NOT NULL PRIMARY KEY, NOMEFANTASIA VARCHAR(60));
CREATE TABLE TVEN (CODVEN VARCHAR(10) NOT NULL PRIMARY KEY, NOME VARCHAR(60));
CREATE TABLE TMOV (IDMOV INTEGER NOT NULL PRIMARY KEY, DATAEMISSAO DATE, CODVEN1 VARCHAR(10));
CREATE TABLE TITMMOV (IDMOV INTEGER NOT NULL, NSEQITMMOV INTEGER NOT NULL, IDPRD INTEGER, QUANTIDADE NUMERIC(15,4), PRECOUNITARIO NUMERIC(15,4),
  PRIMARY KEY (IDMOV, NSEQITMMOV));
)";

} // namespace

// The accounts browser's "ID:" details (as the program installs them) read the outside movement
// through the setting VE_BANCO_RM and the workstation's encrypted password; without the setting
// the user is told so.
TEST(VendaRM, MovimentoDoSistemaExternoPelaSegundaConexao)
{
    AmbienteVenda a;
    // The hook is called right below, so the test stops here if none is installed.
    ASSERT_TRUE(static_cast<bool>(GanchosContas::Atuais().vendaRM));
    GanchosContas::Atuais().vendaRM(123);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Banco de dados do sistema RM não configurado!"));

    const QString arquivo = a.pastaPrograma.filePath(QStringLiteral("RM.FDB"));
    // The new file is created with the main test database's credentials, so the same user and
    // password open it later.
    const CredenciaisBanco cred = a.banco.credenciais();
    ConstrutorBanco::criaBanco(LocalBanco::interpreta(arquivo), cred, {{QStringLiteral("rm.sql"), QString::fromUtf8(esquemaRM)}},
                               ConstrutorBanco::EscritaForcada::Desligada);
    {
        // The block ends the life of this connection object before removeDatabase is called; Qt
        // warns that a connection is still in use if a copy of it remains.
        QSqlDatabase rm = abreConexao(QStringLiteral("testeRM"), LocalBanco::interpreta(arquivo), cred);
        // Movement 124 is there to be left out: its line of 99 would show up as a second cement
        // row if the query did not filter by movement.
        for (const char* sql : {"INSERT INTO TPRD VALUES (1, 'CIMENTO CP II 50KG')", "INSERT INTO TPRD VALUES (2, 'AREIA MEDIA M3')",
                                "INSERT INTO TVEN VALUES ('V01', 'CARLOS')", "INSERT INTO TMOV VALUES (123, '2026-12-01', 'V01')",
                                "INSERT INTO TMOV VALUES (124, '2026-12-02', 'V01')", "INSERT INTO TITMMOV VALUES (123, 1, 1, 10, 38.9)",
                                "INSERT INTO TITMMOV VALUES (123, 2, 2, 2.5, 120)", "INSERT INTO TITMMOV VALUES (124, 1, 1, 99, 1)"})
            executaSql(rm, QString::fromLatin1(sql));
        rm.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("testeRM"));
    a.parametro(QStringLiteral("VE_BANCO_RM"), arquivo);
    a.parametro(QStringLiteral("VE_USUARIO_RM"), cred.usuario);
    // The key file goes in the test's own folder, and is chosen before the password is encrypted.
    CofreSegredos::defineArquivoChave(a.pastaPrograma.filePath(QStringLiteral("chave")));
    DefineSenhaBancoRM(cred.senha);
    // Only queued here; it runs when the hook opens the window, and its last click closes that
    // window so the call can return.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Detalhamento RM"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Produto")),
                  (QStringList{QStringLiteral("CIMENTO CP II 50KG"), QStringLiteral("AREIA MEDIA M3")}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Preço Unitário")), (QStringList{QStringLiteral("38,90"), QStringLiteral("120,00")}));
        EXPECT_EQ(t.celula(QStringLiteral("dbgItens"), 0, QStringLiteral("Vendedor")), QStringLiteral("CARLOS"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgItens"), 0, QStringLiteral("Data Emissão")), QStringLiteral("01/12/2026"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    GanchosContas::Atuais().vendaRM(123);
    // Nothing left in the queue shows that the window did open; otherwise the expectations inside
    // the script would have been skipped unnoticed.
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // The password is kept only encrypted.
    DefineSenhaBancoRM(QStringLiteral("segredo-rm"));
    // Read straight from the registry, past the code that decrypts it, to see what is really
    // stored.
    const QString guardada = Registro::le(QStringLiteral("SOFTWARE\\Corvane Software\\Balcora"), QStringLiteral("SenhaBancoRM")).toString();
    EXPECT_TRUE(CofreSegredos::cifrado(guardada));
    EXPECT_FALSE(guardada.contains(QStringLiteral("segredo-rm")));
    // Decrypting must give back the exact bytes, so the stored text is reversible and not a hash.
    EXPECT_EQ(CofreSegredos::decifra(guardada), QByteArray("segredo-rm"));
    // The stored password outlives the test's objects, so it is replaced with an empty one.
    DefineSenhaBancoRM(QString());
}
