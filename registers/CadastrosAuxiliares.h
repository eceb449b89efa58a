#pragma once
// The lookup registers of the customer family and of the vehicle and animal modules, each opened
// in the generic grid register after its own rights check on the main window's form, from the main
// menu or from the small button beside a lookup field (then as a picker).

#include <QString>
#include <QStringList>

class DataSet;
class QPushButton;
class QWidget;

namespace CadastrosAuxiliares {

// Opens the register of a main-window action ("actCadCidadeExecute" ...); false when the right
// was refused or the action is unknown.
bool Abre(const QString& acao);
// The same as a picker: when a row was chosen, its key `chave` is copied into `campo` of `alvo`
// (put into edit when needed). True when a row was chosen.
bool Escolhe(const QString& acao, DataSet& alvo, const QString& campo, const QString& chave);
// A lookup with its small register button beside it (the button is created; its hint is `dica`).
QWidget* ComBotao(QWidget* lookup, QPushButton*& botao, const QString& dica);
// Puts every register in the main menu.
void RegistraMenus();

} // namespace CadastrosAuxiliares
