#pragma once
// Helpers of the data grids: sorting by a clicked column, the sort column's title, keys, and the
// user's column layout kept in a small XML file under temp.

#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"

#include <QStringList>

class QAbstractButton;

// Sorts by the clicked column: the statement's ORDER BY becomes that column (a few columns bring
// a second one along) and the dataset reopens. Only columns in `permitidas` sort; others show
// "Campo não é do tipo ordenável!", calculated ones "Campo calculado não pode ser ordenado!".
// Returns whether it sorted.
bool OrdenaGrid(DBGrid* grid, int coluna, DataSet& ds, const QStringList& permitidas);
// Titles bold, the sort column's (the field the order begins with) bold and underlined.
void DestacaColunaOrdem(DBGrid* grid, const QString& campo);

// I, A and E (either case) click the insert, change and delete buttons; true when one was used.
bool AtalhoBotoesGrade(int tecla, QAbstractButton* incluir, QAbstractButton* alterar, QAbstractButton* excluir);
// Keys typed in a search edit move the grid: Up/Down one row, PgUp/PgDn 16, Home/End first/last.
// False when it handled the key.
bool NavegaGrade(DBGrid* grid, int tecla);
// In a grid whose dataset is editing or inserting: opens the current cell and drops down its
// list (lookup columns); false when there is nothing to drop down.
bool AbrePickListGrid(DBGrid* grid);
// Editing options while the dataset is editing or inserting, read-only row selection otherwise.
void AjustaOpcoesGrid(DBGrid* grid);

// The user's column layout (order, widths, hidden columns) in temp\<nome>.xml.
void SalvaColunasGrid(const DBGrid* grid, const QString& nome);
// Puts a saved layout back; false when there is none (or it cannot be read).
bool CarregaColunasGrid(DBGrid* grid, const QString& nome);
QString ArquivoColunasGrid(const QString& nome);
