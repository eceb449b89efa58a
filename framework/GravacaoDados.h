#pragma once
// The handlers every data module shares (Post, PostError, ReconcileError): each post and delete
// is applied at once; a change the database refuses is either cancelled (the record goes back to
// edit or insert with what the user typed, so nothing typed is lost) or kept pending, as each
// data module says; the refusal is translated, shown, and the action aborted.

#include "platform/data/DataSet.h"

enum class RecusaGravacao {
    Cancela,   // most data modules
    Mantem,    // modules that keep a refused change pending in the dataset
};

// Wires a data-module dataset to the shared handlers.
void ConfiguraGravacao(DataSet& ds, RecusaGravacao recusa = RecusaGravacao::Cancela);

// The shared error handlers: translate, show, abort (they never return).
[[noreturn]] void PostError(DataSet& ds, const ErroBanco& erro);
[[noreturn]] void ReconcileError(DataSet& ds, const ErroBanco& erro);

// Makes the translator the route of every dataset that sets no handler of its own (start-up).
void InstalaTratamentoErrosDados();

// A lookup register of a data module on the program's connection: applied at once, a refused
// change cancelled; on insert an empty key `chave` takes the next value of its counter (`contador`,
// by default named like the key).
DataSet* NovoRegistro(QObject* dono, const QString& nome, const QString& sql, const QString& tabela, const QString& chave,
                      const QString& contador = QString());

// A dataset on the program's connection (dmSYS->SQLConn).
DataSet* NovoDataSet(QObject* dono, const QString& sql, const QString& nome = QString());
