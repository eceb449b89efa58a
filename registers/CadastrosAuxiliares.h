#pragma once
// The lookup registers of the customer family and of the vehicle and animal modules, each opened
// in the generic grid register after its own rights check on the main window's form, from the main
// menu or from the small button beside a lookup field (then as a picker).

#include <QString>
#include <QStringList>

#include <functional>

class DataSet;
class QPushButton;
class QWidget;

namespace CadastrosAuxiliares {

// One register: the main-window action that opens it, its rights (group and item on
// "formPrincipal"), the window's caption, its list, where it stands under "&Arquivos > Diversos"
// and, when they differ from the caption, the menu item's text; `prepara` sets what the grid
// shows (labels, columns) on the open list.
struct Cadastro {
    Cadastro(const char* acao, const char* grupo, const char* item, const char* legenda, std::function<DataSet*()> lista,
             QStringList menu = {}, const char* itemMenu = nullptr, std::function<void(DataSet&)> prepara = {})
        : acao(acao), grupo(grupo), item(item), legenda(legenda), lista(std::move(lista)), menu(std::move(menu)), itemMenu(itemMenu),
          prepara(std::move(prepara))
    {
    }
    const char* acao;
    const char* grupo;
    const char* item;
    const char* legenda;
    std::function<DataSet*()> lista;
    QStringList menu;
    const char* itemMenu;
    std::function<void(DataSet&)> prepara;
};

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
// A register of another area, opened and picked from as the ones above (its menu entry too).
void Acrescenta(const Cadastro& cadastro);

} // namespace CadastrosAuxiliares
