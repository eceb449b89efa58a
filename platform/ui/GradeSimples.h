#pragma once
// The read-only lists and date fields that small windows build alike: a grid of whole rows with
// one selection, the key of each row kept in its first cell, and a "dd/mm/yyyy" date box.

#include <QStringList>

class QDateEdit;
class QTableWidget;
class QWidget;

// A grid of `dono` named `nome` with these column titles: rows selected whole, one at a time,
// nothing edited in place, no row header, the last column stretched.
QTableWidget* NovaGradeSimples(QWidget* dono, const char* nome, const QStringList& titulos);
// Fills row `linha` with the texts; the first cell keeps `chave`. The columns of `numericas`
// (by index) are right-aligned.
void PreencheLinhaSimples(QTableWidget* grade, int linha, const QStringList& textos, int chave, const QList<int>& numericas = {});
// The key kept in the current row, 0 when none.
int ChaveDaLinhaAtual(const QTableWidget* grade);
// A date box with its calendar, shown "dd/mm/yyyy".
QDateEdit* NovoCampoDataSimples(QWidget* dono, const char* nome);
