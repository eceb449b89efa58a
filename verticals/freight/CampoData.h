#pragma once
// The date fields of the freight windows: "dd/mm/aaaa" typed over a mask.

#include <QDate>

class QLineEdit;
class QWidget;

namespace Frete {
QLineEdit* NovoCampoData(QWidget* pai, const char* nome);
QDate LeData(const QLineEdit* campo);   // invalid when incomplete or impossible
void MostraData(QLineEdit* campo, const QDate& data);
} // namespace Frete
