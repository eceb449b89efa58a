#pragma once
// The main window's SQL panel (memo1): the statements reports run, as support staff read them.

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A statement as the user reads it in the panel: each "?" outside quotes replaced by its value
// (NULL, numbers as they stand, dates 'mm/dd/yyyy', other values quoted with their quotes
// doubled). For reading only: what runs keeps its values bound.
QString SqlLegivel(const QString& sql, const QVariantList& valores);
// Adds the statement as it runs to the panel (emptied first when `limpa`), then runs it, bound.
QSqlQuery ExecutaNoPainelSql(const QString& sql, const QVariantList& valores = {}, bool limpa = false);
