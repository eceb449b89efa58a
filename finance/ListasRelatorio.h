#pragma once
// The filter lists of the accounts report windows: a register's rows (key, name) after an empty
// item whose key 0 means no choice, and the keys that clear a choice.

#include <QString>

class QComboBox;
class QWidget;

namespace ListasRelatorio {

QComboBox* Lista(QWidget* dono, const char* nome, const QString& sql);
// The key chosen; 0 when none.
int Chave(const QComboBox* lista);
// Backspace and Delete (and Esc when `esc`) clear the list's choice.
void LimpaComTeclas(QComboBox* lista, bool esc);

} // namespace ListasRelatorio
