#pragma once
// A register read whole by ranges of its integer key, several ranges at the same time: the
// database's work and the rows' handling (a search key made of each text, the part put in order)
// shared among readers, each extra one on a connection of its own to the same database (as many as
// the caller asks for; opened only when the register holds more than one range). Each reader
// asks for the next range not yet read; a range with no row asks the database for the next key
// there is, so that a register with wide gaps among its keys is not read range by empty range.
// Each range is read in a read-committed transaction of its own: the caller tells changes made
// meanwhile by other means (a log of changes read from before the read began).

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class CursorFirebird;

namespace LeituraEmPartes {

struct Comandos {
    // The rows whose key lies between the two "?" (both included, as BIGINT).
    QString entre;
    // The least key from the "?" on (as BIGINT; null when none), through the key's index.
    QString seguinte;
};

// Reads every row in the ranges, giving each to `toma` with the reader (0: the calling thread, on
// `banco`; 1 to `leitores` - 1: threads of their own) in that reader's thread, with the cursor on
// the row; `fim` is called in each reader's thread once it has no range left (only for readers
// that took part). False: `cancela` was set before the end. Nothing, and nothing read, where
// `banco` cannot be read through the client library's own cursor (the caller reads otherwise).
// Throws the first error any reader met (the others stopped). `leitores`: at most this many.
std::optional<bool> le(const QSqlDatabase& banco, const Comandos& comandos, int leitores, const std::atomic_bool* cancela,
        const std::function<void(int leitor, CursorFirebird& cursor)>& toma, const std::function<void(int leitor)>& fim);

// Keys per range (a test reads a few records in many ranges).
constexpr qint64 LarguraPadrao = 32768;
void defineLargura(qint64 chaves);

} // namespace LeituraEmPartes
