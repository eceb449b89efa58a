/*
 * Opens, reopens, filters and closes datasets, changing a statement or its parameters only between
 * Close and Open. The two auxiliary datasets are shared by all callers, so opening a new statement
 * on one replaces the rows an earlier caller had there.
 */
#include "framework/RotinasDados.h"

#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"

#include <QObject>

void AbreSQL(DataSet& ds, const QString& sql)
{
    ds.Close();
    ds.setSQL(sql);
    ds.Open();
}

void AbreComParametro(DataSet& ds, const QString& parametro, const QVariant& valor)
{
    // Taken before Close; 0 for a closed dataset means no row to return to.
    const int registro = ds.Active() ? ds.RecNo() : 0;
    ds.Close();
    ds.setParametro(parametro, valor);
    ds.Open();
    if (registro > 0 && registro <= ds.RecordCount()) ds.setRecNo(registro);
}

void AbreComDoisParametros(DataSet& ds, const QVariant& primeiro, const QVariant& segundo)
{
    const QStringList nomes = ds.nomesParametros();
    ds.Close();
    // A statement with fewer than two parameters ignores the surplus values.
    if (!nomes.isEmpty()) ds.setParametro(nomes.value(0), primeiro);
    if (nomes.size() > 1) ds.setParametro(nomes.value(1), segundo);
    ds.Open();
}

void FechaTabelas(QObject* modulo)
{
    if (!modulo) return;
    const QList<DataSet*> conjuntos = modulo->findChildren<DataSet*>();
    for (DataSet* ds : conjuntos) ds->Close();
}

void FiltraDataSet(DataSet& ds, const QString& filtro)
{
    if (filtro.trimmed().isEmpty()) {
        ds.setFiltered(false);
        return;
    }
    ds.setFilter(filtro);
    ds.setFiltered(true);
}

namespace {
// Created on first use as a child of dmSYS and found by object name afterwards; the connection is
// set again on each call.
DataSet& livre(const char* nome)
{
    auto* ds = dmSYS->findChild<DataSet*>(QString::fromLatin1(nome));
    if (!ds) {
        ds = new DataSet(dmSYS);
        ds->setObjectName(QString::fromLatin1(nome));
    }
    ds->setConexao(dmSYS->SQLConn);
    return *ds;
}
} // namespace

DataSet& cdsAuxiliar() { return livre("cdsAuxiliar"); }
DataSet& cdsForAuxiliar() { return livre("cdsForAuxiliar"); }
