#pragma once
// The transport costs of a service order: its vehicles' trips (kilometres at the vehicle's cost per
// kilometre) and its crew's days of work (hours at the employee's man-hour cost, meals and
// lodging), with the totals the order's costs page shows. Deleted rows (STATUS "E") are left out.

#include "platform/core/Currency.h"

#include <QString>
#include <QTime>

// Worked time: a time of day as minutes (seconds dropped), minutes as "hh:mm" (125 gives "02:05").
int HoraParaMinutos(const QTime& hora);
QString MinutosParaHora(int minutos);

// The trips of the order (parameter :ID), newest first, with the vehicle's model, the driver and
// CUSTOKMRODADO = kilometres × the vehicle's cost per kilometre, in cents.
extern const QString SqlViagensNota;
// The crew's rows of the order (parameter :ID) by date, with the employee and CUSTOHOMEMHORA =
// the employee's man-hour cost × the decimal hours, in cents.
extern const QString SqlEquipeNota;

struct TotaisTransporte {
    qint64 km = 0;
    Currency custoKm;
    int minutos = 0;           // the worked times added
    Currency custoHora;
    Currency almoco, janta, hospedagem;
    int linhasEquipe = 0;
    // Every cost of the order's transport: trips, man-hours, meals and lodging.
    Currency geral() const { return custoKm + custoHora + almoco + janta + hospedagem; }
};
TotaisTransporte TotaisTransporteNota(int idMovimento);
