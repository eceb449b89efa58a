#pragma once
// Pieces the staff and asset windows that print share: a list of a register's names to filter by
// (its first item empty, meaning any), and the "&Imprimir" and "&Fechar" buttons at the foot.

#include <QString>

#include <functional>
#include <vector>

class DataSet;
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

// A column of a list printed through the generic text report.
struct ColunaTexto {
    const char* campo;
    const char* rotulo;
    int largura;   // characters
};
// Prints the open dataset's columns, in this order, under `titulo` through the generic text report.
void ImprimeColunas(const QString& titulo, DataSet& ds, const std::vector<ColunaTexto>& colunas);

} // namespace JanelaRelatorio
