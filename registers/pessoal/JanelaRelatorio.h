#pragma once
// Pieces the staff and asset windows that print share: a list of a register's names to filter by
// (its first item empty, meaning any), and the "&Imprimir" and "&Fechar" buttons at the foot.

#include <QString>

#include <functional>

class QBoxLayout;
class QComboBox;
class QDialog;
class QPushButton;
class QWidget;

namespace JanelaRelatorio {

// The rows of `sql` (key, name) as items whose data is the key, after an empty item of key 0.
QComboBox* ListaNomes(QWidget* dono, const char* nome, const QString& sql);

struct Botoes {
    QPushButton *imprimir, *fechar;
};
// "&Imprimir" runs `imprimir` (through ExecutaAcao); "&Fechar" closes the window.
Botoes AdicionaImprimirFechar(QDialog* janela, QBoxLayout* layout, std::function<void()> imprimir);

} // namespace JanelaRelatorio
