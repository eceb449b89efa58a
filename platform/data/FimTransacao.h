#pragma once
// How a Transacao ended, for whatever was written inside it. Datasets keep the rows they wrote as
// applied only when the outermost transaction commits and get them back as pending when it rolls
// back; work that must follow a commit (re-computed balances) runs once the commit is done.

#include <QSqlDatabase>

#include <functional>

class QObject;

namespace FimTransacao {

// `aviso` runs once, with true when the outermost Transacao of the connection commits, with false
// when it rolls back or when a PontoSalvamento taken before is undone (on a rollback the latest
// notice runs first; on a commit they run in order, and a transaction a notice opens is a new one).
// Nothing runs once `dono` is gone. Outside a transaction `aviso(true)` runs at once. Inside a
// transaction other code opened directly, the end of the outermost Transacao counts. An exception
// a notice throws at the commit comes out of the outermost commit(), after the commit and the
// other notices; at a rollback it is dropped.
void aoTerminar(const QSqlDatabase& db, QObject* dono, std::function<void(bool confirmada)> aviso);

} // namespace FimTransacao
