#pragma once
// What the cooperative's windows list alike: the members (persons registered as customers, or as
// both, by name) and a member's plates in their combo boxes, and read-only grids of rows.

#include <QStringList>

class QComboBox;
class QTableWidget;
class QWidget;

namespace Cooperativa {

// An empty entry carrying `vazio`, then every member with his id.
void PreencheAssociados(QComboBox* c, int vazio);
// An empty entry carrying 0, then the member's plates with their vehicles (none for id ≤ 0).
void PreenchePlacas(QComboBox* c, int idCliFor);
// A grid of whole rows that cannot be edited, with its column titles.
QTableWidget* NovaGrade(QWidget* pai, const char* nome, const QStringList& titulos);

} // namespace Cooperativa
