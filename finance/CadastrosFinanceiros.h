#pragma once
// The registers of the money side in the generic grid register (payment forms and species, plans
// of accounts, cost centres, document types, currencies, collection places, document
// classifications, cash-flow classes, income-statement groups, holidays) and the payment
// conditions' own window, each after its right on the main window's form, from the main menu or
// from a look-up's small button (then as a picker).

#include <QString>

class DataSet;

namespace CadastrosFinanceiros {

// Opens the register of a main-window action ("actCadMoedasExecute" ...); false when the right
// was refused or the action is unknown.
bool Abre(const QString& acao);
// The same as a picker: when a row was chosen, its key `chave` is copied into `campo` of `alvo`.
bool Escolhe(const QString& acao, DataSet& alvo, const QString& campo, const QString& chave);
// The same, giving the key `chave` of the chosen row (0 when nothing was chosen).
int EscolheCodigo(const QString& acao, const QString& chave);
// Opens a register of the money side in the generic grid with its column titles; `todos` shows
// the rows the dataset's filter hides, and the filter is put back afterwards.
int AbreGrade(const QString& legenda, DataSet* ds, bool todos = false);
// The column titles of a register's open dataset (again after it was reopened).
void RotulaColunas(DataSet* ds);
// The payment condition register (after its right).
void AbreCondicaoPagamento();

} // namespace CadastrosFinanceiros
