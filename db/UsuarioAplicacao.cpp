/*
 * Sets up the role and the login that the programs work with, through plain SQL on an open
 * connection. concedeDireitos makes sure the role exists and then grants it rights in one
 * server-side block; defineUsuario creates or alters a user and gives it that role, so the role
 * has to be there first. Database failures reach the caller as std::runtime_error made of a
 * Portuguese sentence and the driver's own message.
 */
#include "db/UsuarioAplicacao.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace UsuarioAplicacao {

namespace {

[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

void executa(QSqlDatabase& db, const QString& sql, const QString& erro, const QVariantList& valores = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) falha(erro + QStringLiteral(": ") + q.lastError().text());
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) falha(erro + QStringLiteral(": ") + q.lastError().text());
}

} // namespace

// Surrounding blanks and letter case are ignored, so " sysdba " also counts as the administrator.
bool administrador(const QString& usuario) { return usuario.trimmed().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0; }

void concedeDireitos(QSqlDatabase& db)
{
    const QString erro = QStringLiteral("Não foi possível conceder os direitos do usuário do sistema no banco de dados");
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME = ?"));
        q.addBindValue(Papel);
        if (!q.exec() || !q.next()) falha(erro + QStringLiteral(": ") + q.lastError().text());
        const bool existe = q.value(0).toInt() > 0;
        // The query is closed before CREATE ROLE runs, so this read is not left open on the
        // connection.
        q.finish();
        // The role is committed on its own: a grant to it in the same transaction does not see it.
        if (!existe) executa(db, QStringLiteral("CREATE ROLE ") + Papel, erro);
    }
    // Every own object, walked in the system tables: whatever later scripts add is covered too.
    // Names come from the database itself and are quoted as identifiers.
    const QString bloco = QStringLiteral(
        "EXECUTE BLOCK AS\n"
        "DECLARE N VARCHAR(63);\n"
        "BEGIN\n"
        "  FOR SELECT '\"' || REPLACE(TRIM(RDB$RELATION_NAME), '\"', '\"\"') || '\"' FROM RDB$RELATIONS\n"
        "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO\n"
        "    EXECUTE STATEMENT 'GRANT ALL ON ' || N || ' TO ROLE %1';\n"
        "  FOR SELECT '\"' || REPLACE(TRIM(RDB$PROCEDURE_NAME), '\"', '\"\"') || '\"' FROM RDB$PROCEDURES\n"
        "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL INTO :N DO\n"
        "    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ' || N || ' TO ROLE %1';\n"
        "  FOR SELECT '\"' || REPLACE(TRIM(RDB$FUNCTION_NAME), '\"', '\"\"') || '\"' FROM RDB$FUNCTIONS\n"
        "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL INTO :N DO\n"
        "    EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION ' || N || ' TO ROLE %1';\n"
        "  FOR SELECT '\"' || REPLACE(TRIM(RDB$PACKAGE_NAME), '\"', '\"\"') || '\"' FROM RDB$PACKAGES\n"
        "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO\n"
        "    EXECUTE STATEMENT 'GRANT EXECUTE ON PACKAGE ' || N || ' TO ROLE %1';\n"
        "  FOR SELECT '\"' || REPLACE(TRIM(RDB$GENERATOR_NAME), '\"', '\"\"') || '\"' FROM RDB$GENERATORS\n"
        "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO\n"
        "    EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE ' || N || ' TO ROLE %1';\n"
        "  FOR SELECT '\"' || REPLACE(TRIM(RDB$EXCEPTION_NAME), '\"', '\"\"') || '\"' FROM RDB$EXCEPTIONS\n"
        "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO\n"
        "    EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION ' || N || ' TO ROLE %1';\n"
        "  -- The key counters create their sequences on first use.\n"
        "  EXECUTE STATEMENT 'GRANT CREATE SEQUENCE TO ROLE %1';\n"
        "END");
    // arg puts the role's name in at every %1 of the block.
    executa(db, bloco.arg(Papel), erro);
}

void defineUsuario(QSqlDatabase& db, const QString& usuario, const QString& senha)
{
    // The name is pasted into the statements below instead of being bound, so it is held to a
    // letter followed by up to 30 letters, digits, _ or $.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!identificador.match(usuario).hasMatch() || administrador(usuario))
        falha(QStringLiteral("Nome inválido para o usuário do sistema: %1 (use letras, números e _, sem ser SYSDBA).").arg(usuario));
    if (senha.isEmpty()) falha(QStringLiteral("A senha do usuário do sistema não foi informada."));
    // A user's password cannot be a bound value in this statement: it goes as a quoted literal.
    QString literal = senha;
    // Each quote is doubled, so ab'c goes in as 'ab''c'.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Firebird folds an unquoted identifier to upper case, so the messages show the name as the
    // server keeps it.
    const QString nome = usuario.toUpper();
    const QString erro = QStringLiteral("Não foi possível criar o usuário %1 no servidor").arg(nome);
    // Name and password are filled in by one arg call, which does not look at the inserted text
    // again, so a password holding %1 goes in unchanged. CREATE OR ALTER serves a new user and an
    // existing one alike.
    executa(db, QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' REVOKE ADMIN ROLE").arg(nome, literal), erro);
    executa(db, QStringLiteral("GRANT %1 TO USER %2").arg(Papel, nome), erro);
}

} // namespace UsuarioAplicacao
