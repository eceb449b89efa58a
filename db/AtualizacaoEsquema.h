#pragma once
// Bringing an existing database to the program's schema, and the schema version kept in each
// database (table SYS_VERSAO, one row per build or upgrade).
//
// The upgrade reads the same scripts that build a new database and, statement by statement, in
// their order, does only what the database lacks:
//  - tables, sequences, indexes, domains, exceptions, roles and external functions that do not
//    exist are created; a table that exists gets the columns it lacks (with their defaults), the
//    named constraints it lacks, changed column types, defaults, NOT NULL and collations, and its
//    columns in the scripts' order; changed named constraints and indexes are made again;
//  - views, procedures, functions and triggers are created when missing and altered (CREATE OR
//    ALTER) when their source differs (or a procedure's parameters, a trigger's header); views
//    reading columns whose type or collation changed are made again;
//  - grants and comments are run again (they change nothing when already there);
//  - the rows a script inserts go into a table created now; into a table that already existed
//    only the rows whose key is not there yet are added;
//  - anything else that changes rows (UPDATE, DELETE, MERGE, sequence restarts) runs only for
//    objects created now: a user's rows and counters are never rewritten, nothing is dropped.
// Rows that must change with a version (a new column computed from the others) are the job of
// that version's data update, db/sql/atualizacoes/<version>_<name>.sql, run once by the upgrade
// from an older version; it must give the same result when run on rows already right.
// Each step is committed on its own (Firebird commits its metadata per statement); the first
// failure stops the upgrade with a message naming the object. Putting the previous database back
// after a failure is the caller's part (framework/AtualizacaoBanco takes a backup first).

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace AtualizacaoEsquema {

struct Versao {
    int numero = 0;          // 0: the database predates the version record
    QString assinatura;      // fingerprint of the scripts' text
};

enum class Situacao { Atual, Anterior, Posterior };

// The version of the scripts built into this program.
Versao versaoDoPrograma();
// The version recorded in the database (numero 0 when none).
Versao versaoDoBanco(QSqlDatabase& db);
// Where the database stands against the program: older (or the same number built from other
// scripts), the same, or newer.
Situacao compara(const Versao& banco, const Versao& programa);
// Records `versao` as the database's current version (`origem`: "CRIACAO" or "ATUALIZACAO").
void registraVersao(QSqlDatabase& db, const Versao& versao, const QString& origem);

// The failure of one step: `objeto` names what could not be created or altered ("a tabela X").
class Erro : public std::runtime_error {
public:
    // "Não foi possível <acao> <objeto> (arquivo <arquivo>):\n<detalhe>"
    Erro(const QString& acao, const QString& objeto, const QString& arquivo, const QString& detalhe);
    QString objeto;
    QString arquivo;
    QString detalhe;
};

using Scripts = QList<QPair<QString, QString>>;   // (file name, text), in running order

// Brings the database up to `scripts`, then runs the data updates ("<version>_<name>.sql") of the
// versions after the database's up to `versao`, each file in one transaction, grants the
// application's role its rights on every object (see UsuarioAplicacao) and, when everything
// worked, records `versao`. Returns what was done, one line per step (empty when the database
// already matched). `progresso` is told of each step before it runs. Throws Erro at the first
// step that fails.
QStringList atualiza(QSqlDatabase& db, const Scripts& scripts, const Versao& versao,
                     const std::function<void(const QString&)>& progresso = {}, const Scripts& atualizacoesDeDados = {});

} // namespace AtualizacaoEsquema
