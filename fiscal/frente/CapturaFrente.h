#pragma once
// Capture of the coupons, cancellations and Z reductions of an outside front end straight from
// its database (the connections of TdmECF): EC_PROG_ECF 1 Chart, 2 Digisat.
//
// Each coupon is written in one transaction of the system's database (movement, items, payments,
// cash entries, stock) and only then marked captured in the front end's database. A pass broken
// at any step leaves the coupon either not written at all or written whole and not yet marked;
// the next pass finds its movement and only marks it. Nothing is ever marked without its movement.

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace CapturaFrente {

using Progresso = std::function<void(const QString&)>;

// The pass stopped because another workstation's pass was writing the same coupons: nothing of
// the coupon at hand was written; the other pass captures it.
struct CapturaEmAndamento : std::runtime_error {
    CapturaEmAndamento();
};

// Every writer of front-end coupons and reductions (the capture passes and the file imports of
// any workstation) takes turns: its transaction first holds one counter row, then looks for what
// is already written. Throws CapturaEmAndamento when another transaction holds the turn past what
// this one can wait for, or took it after this one began.
void TomaVez();
// Creates the turn's counter when missing: called before the transaction that takes the turn.
void PreparaVez();

// The Chart pass over the connected database: cancellations, then new coupons. `terminal` is
// unused by Chart (the coupon names its terminal).
void CapturaCuponsChart(const Progresso& progresso);
// The Digisat pass over the connected database of a terminal (its identification, "C1", and its
// fiscal printer): new coupons (and those marked "I", whose items are replaced), then cancellations.
void CapturaCuponsDigisat(const QString& identificacao, int codEcf, const Progresso& progresso);
// The Chart reductions (REDUZPDV) not yet captured.
void CapturaReducoesChart(const Progresso& progresso);
// The Digisat day map of a terminal (its identification, "C1") not yet captured, written for the
// fiscal printer `codEcf`.
void CapturaReducoesDigisat(const QString& identificacao, int codEcf, const Progresso& progresso);

// The front ends' databases of the site: every active fiscal printer with a database path, or for
// Chart without one the database of EC_LOCAL_BCO_CHART.
struct BancoFrente {
    QString caminho;
    QString identificacao;   // the printer's IDENTIFICACAO ("C1")
    int codEcf = 0;
    bool doParametro = false;
};
QList<BancoFrente> BancosDasFrentes();
// Connects the front end's connection of EC_PROG_ECF to that database; false after the error box.
bool Conecta(const BancoFrente& banco);
// One capture pass over every database: cancellations and coupons (Chart), then the reductions.
// A database refusal ends the pass with its message shown.
void Passada(const Progresso& progresso);
// Marks the front end's cancellations of a period to be processed again by the next pass; returns
// how many were marked.
int PreparaCancelamentos(const QDate& de, const QDate& ate);

// The coupon number of a movement number "CF000123-1" (123); 0 when it is not one.
int NumeroDoCupom(const QString& numeroMovimento);

} // namespace CapturaFrente
