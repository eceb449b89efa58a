// The application's own user on the Firebird server: set up by the database builder, works
// through the application's role with the rights on the database's own objects only, and needs
// SYSDBA's password for backup and restore through the server.
#include "db/ConstrutorBanco.h"
#include "db/UsuarioAplicacao.h"
#include "framework/AtualizacaoBanco.h"
#include "framework/Backup.h"
#include "framework/dmSYS.h"
#include "framework/formBackup.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/Tela.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

CredenciaisBanco sysdba() { return CredenciaisBanco{QStringLiteral("SYSDBA"), BancoTeste::senhaServidor()}; }

// A user of this test alone (users are the server's, shared by every test running), dropped at the end.
struct UsuarioTeste {
    LocalBanco local;
    QString nome = QStringLiteral("BALCORA_T") + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
    QString senha = QStringLiteral("s'3nh@-") + QUuid::createUuid().toString(QUuid::Id128).left(8);

    CredenciaisBanco credenciais() const { return {nome, senha}; }
    ~UsuarioTeste()
    {
        try {
            QSqlDatabase db = abreConexao(QStringLiteral("remove-usuario"), local, sysdba());
            QSqlQuery(db).exec(QStringLiteral("DROP USER ") + nome);
            db.close();
        } catch (...) {}
        QSqlDatabase::removeDatabase(QStringLiteral("remove-usuario"));
    }
};

struct Saida {
    int codigo = -1;
    QString texto;
};

Saida balcoraBanco(const QStringList& argumentos, const QString& senhaAplicacao)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), BancoTeste::senhaServidor());
    if (senhaAplicacao.isEmpty()) env.remove(QStringLiteral("BALCORA_SENHA_APLICACAO"));
    else env.insert(QStringLiteral("BALCORA_SENHA_APLICACAO"), senhaAplicacao);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BALCORA_BANCO_EXE), argumentos);
    if (!p.waitForFinished(300000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

int usuariosChamados(const LocalBanco& local, const QString& nome)
{
    QSqlDatabase db = abreConexao(QStringLiteral("conta-usuario"), local, sysdba());
    const int n = valorSql(db, QStringLiteral("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = ?"), {nome}).toInt();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("conta-usuario"));
    return n;
}

// Runs and commits a statement (some refusals, as of CREATE USER, come only with the commit).
bool executa(QSqlDatabase& db, const QString& sql, QString* erro = nullptr)
{
    db.transaction();
    QSqlQuery q(db);
    bool ok = q.exec(sql);
    if (!ok && erro) *erro = q.lastError().text();
    q.finish();
    ok = ok && db.commit();
    if (!ok) db.rollback();
    return ok;
}

} // namespace

TEST(UsuarioAplicacao, ConstrutorCriaOUsuarioQueTrabalhaSoNosObjetosDoSistema)
{
    // A database from before the application's user: no role in it.
    BancoTeste banco(BancoTeste::Modo::Servidor, QStringLiteral("usuario-aplicacao"));
    executaSql(banco.db(), QStringLiteral("DROP ROLE ") + UsuarioAplicacao::Papel);
    banco.db().close();
    UsuarioTeste usuario;
    usuario.local = banco.local();

    // Without the password in the environment the builder says the user was not created, and how to create it.
    Saida s = balcoraBanco({QStringLiteral("--atualiza"), usuario.local.texto(), QStringLiteral("--usuario-aplicacao"), usuario.nome},
                           QString());
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(QStringLiteral("não foi criado"))) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(QStringLiteral("BALCORA_SENHA_APLICACAO"))) << s.texto.toStdString();
    EXPECT_EQ(usuariosChamados(usuario.local, usuario.nome), 0);

    s = balcoraBanco({QStringLiteral("--atualiza"), usuario.local.texto(), QStringLiteral("--usuario-aplicacao"), usuario.nome},
                     usuario.senha);
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_FALSE(s.texto.contains(usuario.senha));
    ASSERT_EQ(usuariosChamados(usuario.local, usuario.nome), 1);

    {
        TdmSYS app;
        app.Conecta(usuario.local, usuario.credenciais());
        QSqlDatabase& db = app.SQLConn;
        EXPECT_EQ(valorSql(db, QStringLiteral("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE")).toString(), UsuarioAplicacao::Papel);
        // Never the server's administrator.
        EXPECT_FALSE(valorSql(db, QStringLiteral("SELECT SEC$ADMIN FROM SEC$USERS WHERE SEC$USER_NAME = CURRENT_USER")).toBool());

        // Everyday work: tables, procedures, keys (a brand-new counter creates its sequence).
        executaSql(db, QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (?, ?)"), {1, QStringLiteral("MERCADO")});
        EXPECT_EQ(valorSql(db, QStringLiteral("SELECT NOME FROM SYS_RAMOATIVIDADE WHERE CODRAMOATIVIDADE = 1")).toString(),
                  QStringLiteral("MERCADO"));
        executaSql(db, QStringLiteral("EXECUTE PROCEDURE SP_MUDA_VALOR_PARAMETRO ?, ?"), {QStringLiteral("GEPARAMETRO_TESTE"), QStringLiteral("X")});
        EXPECT_EQ(valorSql(db, QStringLiteral("SELECT VALOR FROM SP_PEGA_VALOR_PARAMETRO('GEPARAMETRO_TESTE')")).toString(),
                  QStringLiteral("X"));
        const int primeiro = app.NovoCodigo(QStringLiteral("ID_CONTADOR_NOVO"));
        EXPECT_EQ(app.NovoCodigo(QStringLiteral("ID_CONTADOR_NOVO")), primeiro + 1);
        EXPECT_GT(app.NovoCodigo(QStringLiteral("ID_BKP")), 0);

        // What is not the program's to do.
        const char* recusados[] = {
            "DROP TABLE SYS_RAMOATIVIDADE",
            "ALTER TABLE SYS_RAMOATIVIDADE ADD X INTEGER",
            "CREATE TABLE INTRUSA (X INTEGER)",
            "ALTER DATABASE BEGIN BACKUP",
            "DROP PROCEDURE SP_PEGA_DATA_SERVIDOR",
            "GRANT ALL ON SYS_RAMOATIVIDADE TO PUBLIC",
        };
        for (const char* sql : recusados) EXPECT_FALSE(executa(db, QString::fromUtf8(sql))) << sql;
    }

    // The rights come from the role: the same user without it reads nothing.
    {
        QSqlDatabase semPapel = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("sem-papel"));
        semPapel.setHostName(usuario.local.servidor);
        semPapel.setDatabaseName(usuario.local.caminho);
        semPapel.setUserName(usuario.nome);
        semPapel.setPassword(usuario.senha);
        ASSERT_TRUE(semPapel.open()) << semPapel.lastError().text().toStdString();
        QString erro;
        EXPECT_FALSE(executa(semPapel, QStringLiteral("SELECT * FROM SYS_RAMOATIVIDADE"), &erro));
        EXPECT_TRUE(erro.contains(QStringLiteral("no permission"), Qt::CaseInsensitive)) << erro.toStdString();
        semPapel.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sem-papel"));

    // A table added by an upgrade is the application's too.
    {
        TdmSYS adm;
        adm.Conecta(usuario.local, sysdba());
        AtualizacaoEsquema::Scripts scripts = ConstrutorBanco::scripts();
        scripts.append({QStringLiteral("990_NOVA.sql"), QStringLiteral("CREATE TABLE T_NOVA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));\n"
                                                                       "CREATE SEQUENCE SEQ_T_NOVA;")});
        AtualizacaoBanco::Atualiza(adm, banco.pasta() + QStringLiteral("/backup"), scripts);
    }
    {
        TdmSYS app;
        app.Conecta(usuario.local, usuario.credenciais());
        executaSql(app.SQLConn, QStringLiteral("INSERT INTO T_NOVA VALUES (GEN_ID(SEQ_T_NOVA, 1), ?)"), {QStringLiteral("NOVA")});
        EXPECT_EQ(valorSql(app.SQLConn, QStringLiteral("SELECT NOME FROM T_NOVA")).toString(), QStringLiteral("NOVA"));
        EXPECT_FALSE(executa(app.SQLConn, QStringLiteral("DROP TABLE T_NOVA")));
    }

    // A new password set by the builder replaces the old one.
    const QString nova = QStringLiteral("outra-") + usuario.senha;
    s = balcoraBanco({QStringLiteral("--atualiza"), usuario.local.texto(), QStringLiteral("--usuario-aplicacao"), usuario.nome}, nova);
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    TdmSYS velha;
    EXPECT_THROW(velha.Conecta(usuario.local, usuario.credenciais()), std::runtime_error);
    usuario.senha = nova;
    EXPECT_NO_THROW(velha.Conecta(usuario.local, usuario.credenciais()));

    // Last: the server keeps a connection that tried to create a user attached until the program ends.
    EXPECT_FALSE(executa(velha.SQLConn, QStringLiteral("CREATE USER INTRUSO PASSWORD 'intruso'")));
    EXPECT_EQ(usuariosChamados(usuario.local, QStringLiteral("INTRUSO")), 0);
}

// Backup and restore through the server as the application's user: SYSDBA's password is asked
// for each time, the restore still sees the other workstations connected, and nothing works without it.
TEST(UsuarioAplicacao, BackupERestauracaoPedemASenhaDoAdministrador)
{
    AmbienteFramework amb(BancoTeste::Modo::Servidor);
    UsuarioTeste usuario;
    usuario.local = amb.banco.local();
    UsuarioAplicacao::concedeDireitos(amb.banco.db());
    UsuarioAplicacao::defineUsuario(amb.banco.db(), usuario.nome, usuario.senha);
    executaSql(amb.banco.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (?, ?)"), {1, QStringLiteral("ANTES")});
    amb.banco.db().close();
    amb.sys.Conecta(usuario.local, usuario.credenciais());

    const QString pasta = amb.banco.pasta() + QStringLiteral("/copias");
    EXPECT_THROW(Backup::FazBackupGbak(amb.sys, pasta + QStringLiteral("/sem-senha.fbk")), std::runtime_error);
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/sem-senha.fbk")));

    // The window asks for the password (cancelled: nothing done), then backs up with it.
    TformBackup janela;
    Tela t(&janela);
    t.digita(QStringLiteral("edtPasta"), pasta);
    t.clica(QStringLiteral("rbGbak"));
    amb.dialogos.digita(std::nullopt);
    t.clica(QStringLiteral("btnBackup"));
    EXPECT_TRUE(QDir(pasta).entryList({QStringLiteral("*.fbk")}).isEmpty());
    amb.dialogos.digita(QStringLiteral("senha-errada"));
    t.clica(QStringLiteral("btnBackup"));
    EXPECT_TRUE(QDir(pasta).entryList({QStringLiteral("*.fbk")}).isEmpty());
    amb.dialogos.digita(BancoTeste::senhaServidor());
    t.clica(QStringLiteral("btnBackup"));
    const QStringList copias = QDir(pasta).entryList({QStringLiteral("*.fbk")});
    ASSERT_EQ(copias.size(), 1) << amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Backup realizado com sucesso!")));
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
    const QString copia = QDir(pasta).filePath(copias.first());

    executaSql(amb.sys.SQLConn, QStringLiteral("UPDATE SYS_RAMOATIVIDADE SET NOME = 'DEPOIS'"));
    // Another workstation connected: the application's user cannot see it, the administrator can.
    TdmSYS outra;
    outra.UsaConexao(abreConexao(QStringLiteral("outra-estacao"), usuario.local, usuario.credenciais()));
    try {
        Backup::RestauraBackupGbak(amb.sys, copia, [] { return true; }, sysdba());
        ADD_FAILURE() << "restaurou com outra estação conectada";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("outros usuários conectados"))) << e.what();
    }
    outra.SQLConn.close();
    ASSERT_TRUE(Backup::RestauraBackupGbak(amb.sys, copia, [] { return true; }, sysdba()));
    EXPECT_EQ(valorSql(amb.sys.SQLConn, QStringLiteral("SELECT NOME FROM SYS_RAMOATIVIDADE")).toString(), QStringLiteral("ANTES"));
    EXPECT_EQ(amb.sys.SQLConn.userName(), usuario.nome);
}
