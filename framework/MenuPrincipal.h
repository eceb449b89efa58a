#pragma once
// The main window's menu is assembled from entries that each area registers: where the entry
// stands (menu path), the rights it is checked against on the form "formPrincipal", and what it
// opens. An entry whose rights row blocks the user's profile is not shown.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct EntradaMenu {
    QStringList caminho;           // menus then the item caption, e.g. {"&Arquivo", "&Backup"}
    QString grupo;                 // rights group (ANCESTRAL); empty = no rights check
    QString item;                  // rights item (OPCAO); defaults to the caption without "&"
    std::function<void()> acao;
    std::function<bool()> visivel; // parameters / line of activity; empty = always
    QKeySequence atalho;
    QString nome;                  // the action's name (e.g. "actCadClienteExecute")
};

namespace MenuPrincipal {

void Registra(const EntradaMenu& entrada);
const QList<EntradaMenu>& Entradas();
// The rights item of an entry (its item, or its caption without "&").
QString ItemDireito(const EntradaMenu& e);
// Runs the entry registered under the action name `nome` ("actCadBancoExecute" ...) after its
// right, as its menu item would; false when no area registered it or the right was refused.
bool Executa(const QString& nome);

} // namespace MenuPrincipal
