#pragma once
// A window driven as the user meets it: type into its widgets, press keys, click buttons and grid
// cells, and read back what the widgets and grid cells display (the text as shown, after the
// grid's formatting, never the field's stored value).
//
// Widgets are found by objectName (give every component a test reads or drives the name of its
// member: `eTexto->setObjectName("eTexto")`); a button may also be found by its caption without
// "&" ("Salvar"), an editor by its label's caption when the label names it as buddy (every row of
// a QFormLayout does: "Nome" or "Nome:"), a grid column by its title. A name that matches nothing fails the test with the
// names the window has.
//
// Usage (modal windows run inside the scripted dialogs' callback; see also PrincipalTeste in
// AmbienteFramework.h to open a window from the main menu or its key):
//
//     amb.dialogos.naJanela(Tela::roteiro([](Tela& busca) {
//         busca.escolhe("cbOpcoesBusca", "COMECE COM");
//         busca.digita("eTexto", "mar");
//         busca.tecla(Qt::Key_Return);
//         EXPECT_EQ(busca.coluna("dbgPadrao", "Nome"), QStringList{"MARIA D'ÁVILA"});
//         busca.clicaCelula("dbgPadrao", 0, "Nome", 2);   // double click: opens the register
//         busca.tecla(Qt::Key_Escape);
//     }));
//     principal.tecla(Qt::Key_F5);       // the menu key opens the search above
//
// Keys go to the widget that has the focus (as typed on the keyboard), so Enter, Tab, Esc and
// F-keys reach the same handlers they reach on screen; digita() first gives the focus to the
// widget as a click or Tab would, so the widget that had it sees it leave.

#include "tests/support/ImprimeQString.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemView;

class Tela {
public:
    explicit Tela(QWidget* janela);

    QWidget* janela() const { return m_janela; }
    // A widget of the window by objectName, a button by its caption, an editor by its label;
    // fails the test when none.
    QWidget* widget(const QString& nome) const;
    template <class T>
    T* widget(const QString& nome) const
    {
        return qobject_cast<T*>(widget(nome));
    }
    bool existe(const QString& nome) const;

    // Gives the focus to the widget (as a click into it would) and types the text at the end of
    // what it holds; `limpa` first selects everything so the text replaces it.
    void digita(const QString& nome, const QString& texto, bool limpa = true);
    // Gives the focus to a widget without typing.
    void foca(const QString& nome);
    // A key (with modifiers) to the widget that has the focus now (the window when none).
    void tecla(int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier);
    // Clicks a button (or any widget) with the mouse; a hidden or disabled one fails the test.
    void clica(const QString& nome);
    // The right button on a widget (its context menu or handler).
    void clicaDireito(const QString& nome);
    // Clicks the visible tab of that caption ("&" and outer blanks ignored) of any tab bar.
    void abreAba(const QString& titulo);
    // Picks an item of a combo box by its text, as the user does from its list.
    void escolhe(const QString& nome, const QString& item);
    // Ticks or clears a check box by clicking it when needed.
    void marca(const QString& nome, bool marcado);

    // What the widget shows: an edit's text (masked as shown), a label's, a combo's current item,
    // a spin box's text, a button's caption, a text box's text.
    QString texto(const QString& nome) const;
    bool habilitado(const QString& nome) const;
    bool visivel(const QString& nome) const;
    // The object name of the widget with the focus ("" when none / outside the window).
    QString focado() const;

    // Grids (any table view): titles of the columns shown (hidden ones left out), number of rows,
    // the text a cell shows, the texts of a column from top to bottom.
    QStringList titulos(const QString& grade) const;
    // The titles shown by every grid of the window (open or not), as "grid: title".
    QStringList titulosDasGrades() const;
    int linhas(const QString& grade) const;
    QString celula(const QString& grade, int linha, const QString& titulo) const;
    QStringList coluna(const QString& grade, const QString& titulo) const;
    // The items of a combo box or list, in order.
    QStringList itens(const QString& nome) const;
    // The row the grid's cursor is on (-1 when none).
    int linhaAtual(const QString& grade) const;
    // Clicks (cliques = 2: double-clicks) a cell with the mouse, scrolling it into view first.
    void clicaCelula(const QString& grade, int linha, const QString& titulo, int cliques = 1);
    // Types into a cell of the grid's current row: opens its editor (F2) unless it is open, then
    // picks the item of that text from a list cell or types the text over an edit cell. Enter,
    // Tab and Esc are left to the test.
    void digitaNaCelula(const QString& grade, const QString& titulo, const QString& texto);

    // Delivers the events the clicks and keys queued (timers of 0 ms, deferred deletes).
    static void processa();

    // A scripted-dialog action (DialogosRoteiro::naJanela) that drives the modal window with
    // `passos` and returns the result the window ended with.
    static std::function<int(QDialog&)> roteiro(std::function<void(Tela&)> passos);

private:
    QAbstractItemView* grade(const QString& nome) const;
    int colunaDoTitulo(QAbstractItemView* g, const QString& titulo) const;
    QWidget* m_janela;
};

// The titles (of grid columns, filter lists ...) that equal a raw column name of `colunasDoBanco`
// (ColunasDoBanco()), to catch windows that show the database's names to the user. `permitidos`
// lists column names that are also the proper title ("UF", "CEP", "NCM").
QStringList TitulosCrus(const QStringList& titulos, const QStringList& colunasDoBanco,
                        const QStringList& permitidos = {});
// Words that are at once column names and proper titles.
const QStringList& SiglasPermitidas();
