#pragma once
// The lookup boxes of the sale note window and their registers: F10 in a box presses its register
// button, Delete and Backspace clear the box's column while the note is in edit; a register opened
// from its box picks the row that fills the box (a street fills the whole address). The window's
// panels add their boxes as they are built.

#include <QList>
#include <QObject>

class DataSet;
class QKeyEvent;
class QPushButton;
class QString;
class QWidget;
class TformVendaCadastro;

class CaixasCadastroNota : public QObject {
public:
    // `bairros` and `cidades` are the window's lists, read again after a street is chosen.
    CaixasCadastroNota(TformVendaCadastro& janela, DataSet* bairros, DataSet* cidades);

    // A code box: F10 presses its register button (when it has one); with a column, Delete and
    // Backspace clear that column of `ds` while the note is in edit.
    void registra(QWidget* caixa, QPushButton* botao, DataSet* ds, const char* coluna);
    // A key of a registered box: true when it was taken.
    bool tecla(QObject* alvo, QKeyEvent* k) const;
    // The register of a lookup box (a main-window register action): with the cursor in the box it
    // picks the row whose key goes into the box's column; otherwise it only opens. The box's list is
    // read again afterwards.
    void cadastro(QWidget* caixa, const QString& acao, DataSet* alvo, const QString& coluna, DataSet* lista);
    // The street register opened from a street box: when the box had the cursor and a street was
    // chosen, the address row `alvo` takes its type and name, city, district (and CEP where it keeps
    // one) and the cursor goes on to the number.
    void escolheRua(QWidget* caixa, DataSet* alvo, QWidget* numero);

private:
    struct Caixa {
        QWidget* caixa;
        QPushButton* botao;
        DataSet* ds;
        const char* coluna;
    };
    TformVendaCadastro& m_janela;
    DataSet* m_bairros;
    DataSet* m_cidades;
    QList<Caixa> m_caixas;
};
