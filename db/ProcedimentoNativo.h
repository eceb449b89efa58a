#pragma once
// An "EXECUTE PROCEDURE" statement prepared once on a connection and run, each time, in a short
// read-committed transaction of its own, through the Firebird client library directly.
//
// For the calls made on every key drawn and every parameter read: Qt's driver keeps a prepared
// statement's transaction (and its snapshot) open for as long as the statement lives, so a kept
// QSqlQuery would read stale data, while preparing anew on every call costs more than the call.
// Inputs are text or integers; outputs come back as text or integers.

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

class ProcedimentoNativo {
public:
    // Throws std::runtime_error when the statement cannot be prepared.
    ProcedimentoNativo(const QSqlDatabase& db, const QString& sql);
    ~ProcedimentoNativo();
    ProcedimentoNativo(const ProcedimentoNativo&) = delete;
    ProcedimentoNativo& operator=(const ProcedimentoNativo&) = delete;

    // Runs the statement with these inputs and returns its output row. Throws std::runtime_error
    // with the database's message on failure (the transaction is rolled back).
    QVariantList executa(const QVariantList& entradas);

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
