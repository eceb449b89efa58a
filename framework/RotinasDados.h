#pragma once
// The dataset routines every window calls (set a statement and open it, reopen with a parameter,
// close a data module's datasets), and the system module's free datasets.

#include <QString>
#include <QVariant>

class DataSet;
class QObject;

// Closes the dataset, gives it the statement and opens it again. Values are bound as ":NAME"
// parameters of the statement (never written into its text).
void AbreSQL(DataSet& ds, const QString& sql);
// Closes, sets (or adds) the parameter, reopens and returns to the same record number when it
// still exists.
void AbreComParametro(DataSet& ds, const QString& parametro, const QVariant& valor);
// Sets the statement's first two parameters by position and reopens.
void AbreComDoisParametros(DataSet& ds, const QVariant& primeiro, const QVariant& segundo);
// Closes every dataset a data module owns.
void FechaTabelas(QObject* modulo);
// The dataset's filter, switched on; an empty text switches it off.
void FiltraDataSet(DataSet& ds, const QString& filtro);

// Free datasets of the system module for one-off statements (`qryAuxiliar`/`cdsAuxiliar`) and
// for suppliers (`qryForAuxiliar`/`cdsForAuxiliar`), on the program's connection.
DataSet& cdsAuxiliar();
DataSet& cdsForAuxiliar();
