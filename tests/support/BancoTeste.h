#pragma once
// Real Firebird databases for tests. The schema is built once into a template file (per schema
// fingerprint, shared by every test program of the build) and copied for each test, which is far
// quicker than running the scripts every time. Test databases have forced writes off (a commit
// costs no disk flush): nothing a test checks depends on surviving a power cut.

#include "db/Conexao.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class BancoTeste {
public:
    enum class Modo { Embarcado, Servidor };
    // What the database holds: the schema alone (tests lay out their own rows), or everything the
    // builder gives a new shop (the day-one registers and parameters).
    enum class Dados { Vazio, DiaUm };

    // A fresh copy of the template, opened as connection `nomeConexao` (embedded engine by default).
    explicit BancoTeste(Modo modo = Modo::Embarcado, const QString& nomeConexao = QStringLiteral("teste"), Dados dados = Dados::Vazio);
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    QSqlDatabase& db() { return m_db; }
    const LocalBanco& local() const { return m_local; }
    const CredenciaisBanco& credenciais() const { return m_credenciais; }
    QString pasta() const { return m_pasta->path(); }

    // Another connection to the same database (same process: works for both modes).
    QSqlDatabase abreOutraConexao(const QString& nome) const;

    // The template file for the current schema, built when missing.
    static QString modelo(Dados dados = Dados::Vazio);
    // The schema file of the day-one rows (left out of the Vazio template).
    static const char* const ArquivoDadosIniciais;
    // The Firebird server's SYSDBA password (BALCORA_SENHA_BANCO, else /etc/firebird/3.0/SYSDBA.password).
    static QString senhaServidor();

private:
    std::unique_ptr<QTemporaryDir> m_pasta;
    LocalBanco m_local;
    CredenciaisBanco m_credenciais;
    QString m_nomeConexao;
    QSqlDatabase m_db;
};

// Executes a statement with bound values on `db`; fails the test (throws) with the error text.
void executaSql(QSqlDatabase& db, const QString& sql, const QVariantList& valores = {});
// First column of the first row.
QVariant valorSql(QSqlDatabase& db, const QString& sql, const QVariantList& valores = {});
// Every column name of the database's tables and views (for checks that windows never show them).
QStringList ColunasDoBanco(QSqlDatabase& db);
