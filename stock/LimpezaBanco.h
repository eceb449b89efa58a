#pragma once
// The guided purge of an installation's database ("Exclusão"): each step deletes one family of
// old data in one transaction of its own (all of it or, when the database refuses a statement,
// nothing), is written to the occurrence log, and none runs before every product's balance was
// saved into EST_BALANCO (see GravaSaldosNoBalanco).

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace LimpezaBanco {

// One statement of a step, the table it works on (a table this installation does not have is
// passed over) and the message shown after it (none when empty).
struct Comando {
    QString tabela;
    QString sql;
    QString mensagem;
};

// Progress of a step that runs long: units done out of the step's total (its statements, or the
// packets of coupons deleted and then cleared away), first called with 0 done.
using ProgressoLimpeza = std::function<void(int feitos, int total)>;

// The statements of steps 4, 5 and 6, in the order they run.
const QList<Comando>& Passo(int passo);

// Runs a step's statements in one transaction and logs it for `usuario`; the messages of the
// statements that ran, in order. RecusaBalanco when the balances were not saved first; the
// database's error (std::runtime_error) when a statement is refused, with nothing deleted.
QStringList ExecutaPasso(int passo, int usuario, const ProgressoLimpeza& progresso = {});

// Step 7: deletes for good the coupon movements (kind "5", not deleted) issued in the
// period, with their lines, in one transaction. Returns the movements deleted.
int ExcluiCupons(const QDate& inicio, const QDate& fim, int usuario, const ProgressoLimpeza& progresso = {});

} // namespace LimpezaBanco
