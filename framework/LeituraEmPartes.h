#pragma once
// A register read whole by ranges of its integer key, several ranges at the same time: the
// database's work and the rows' handling (a search key made of each text, the part put in order)
// shared among readers, each extra one on a connection of its own to the same database (as many as
// the caller asks for; opened only when the register holds more than one range). Each reader
// asks for the next range not yet read; a range with no row asks the database for the next key
// there is, so that a register with wide gaps among its keys is not read range by empty range.
// Each range is read in a read-committed transaction of its own: the caller tells changes made
// meanwhile by other means (a log of changes read from before the read began).
//   The engine hands rows over one at a time at a cost far above what it costs to find them; so a
// range comes packed in one piece where its columns can be said exactly that way (every column an
// integer without places or a text in UTF-8, a row never longer than a text value can be): its
// rows one after the other in one text blob, with their count. Otherwise row by row.

#include "platform/data/CursorFirebird.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <optional>

namespace LeituraEmPartes {

struct Comandos {
    // The rows whose key lies between its last two "?" (both included, as BIGINT).
    QString entre;
    // The least key from the "?" on (as BIGINT; null when none), through the key's index.
    QString seguinte;
    // The values of the markers of `entre` before those two, in order.
    QVariantList valores = {};
};

// A row read, however its range came: its columns as the cursor of `entre` gives them.
class Linha {
public:
    virtual int colunas() const = 0;
    virtual CursorFirebird::Coluna coluna(int i) const = 0;
    virtual QVariant valor(int i) = 0;

protected:
    ~Linha() = default;
};

// Reads every row in the ranges, giving each to `toma` with the reader (0: the calling thread, on
// `banco`; 1 to `leitores` - 1: threads of their own) in that reader's thread; `fim` is called in
// each reader's thread once it has no range left (only for readers that took part). The rows of a
// range come in no particular order. False: `cancela` was set before the end. Nothing, and nothing
// read, where `banco` cannot be read through the client library's own cursor (the caller reads
// otherwise). Throws the first error any reader met (the others stopped), a range that did not
// come as it was asked for among them. `leitores`: at most this many.
std::optional<bool> le(const QSqlDatabase& banco, const Comandos& comandos, int leitores, const std::atomic_bool* cancela,
        const std::function<void(int leitor, Linha& linha)>& toma, const std::function<void(int leitor)>& fim);

// Whether the ranges of `entre` come packed from `banco` (else row by row).
bool emBloco(const QSqlDatabase& banco, const QString& entre);

// Keys per range (a test reads a few records in many ranges).
constexpr qint64 LarguraPadrao = 32768;
void defineLargura(qint64 chaves);
// Whether ranges may come packed (a test compares them with the rows fetched one by one).
void defineEmBloco(bool emBloco);

} // namespace LeituraEmPartes
