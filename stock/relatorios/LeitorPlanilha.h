#pragma once
// Reads the first sheet of a workbook (Office Open XML, .xlsx) as text cells: rows and columns
// from A1 to the last used cell, each cell the text or number it holds. Only data is read; the
// workbook is never run. Throws std::runtime_error (Portuguese message) when the file is not a
// workbook this reader understands.

#include <QString>
#include <QStringList>

#include <vector>

namespace LeitorPlanilha {

std::vector<QStringList> PrimeiraPlanilha(const QString& caminho);

} // namespace LeitorPlanilha
