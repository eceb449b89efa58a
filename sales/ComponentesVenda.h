#pragma once
// Small pieces the sale note's pages and dialogs share: a named button that Enter does not press,
// the note window a page belongs to, and a grid's columns with their titles and formats.

#include <QString>

#include <initializer_list>

class DataSet;
class DBGrid;
class QLineEdit;
class QPushButton;
class QWidget;
class TformVendaCadastro;

QPushButton* BotaoVenda(QWidget* dono, const char* nome, const QString& texto, const QString& dica = QString());
// A button of the note window's own rows (a register beside its box, a command of the lines):
// named, left out of the Tab order and never pressed by Enter.
QPushButton* BotaoNota(QWidget* dono, const char* nome, const QString& texto, const QString& dica = QString());
// A named text box, of a fixed width when one is given.
QLineEdit* CaixaVenda(QWidget* dono, const char* nome, int largura = 0);
// The sale note window that holds `w` (nullptr when none).
TformVendaCadastro* JanelaVendaDe(QWidget* w);

struct ColunaGrade {
    const char* campo;
    const char* titulo;
    const char* formato = "";   // display format, "" none
};
// The grid shows these fields of its (open) dataset, in this order.
void DefineColunasGrade(DBGrid* grade, DataSet* ds, std::initializer_list<ColunaGrade> colunas);
