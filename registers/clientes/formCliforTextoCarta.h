#pragma once
// "Contéudo do Texto": the text of a letter or contract model. Opened from the letters register it
// edits the model's text ("&Alterar", "&Salvar", "&Cancelar"); opened to print, it merges one
// customer's data into a copy of the text, lets the user adjust the copy and prints it justified
// (the model itself is never changed then).
//
// Callers that print (contracts, cooperative documents, collection letters, receipts) use
// ImprimeCartaCliFor: the model, the customer and what the letter needs are its arguments.

#include "registers/clientes/TextoCarta.h"

#include <QDialog>

class DBMemo;
class DataSet;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class TformCliforTextoCarta : public QDialog {
    Q_OBJECT
public:
    // Editing the model `codCarta` (a row of dmCLF->cdsCarta, which the window positions).
    TformCliforTextoCarta(QWidget* parent, int codCarta);
    // Printing the model `codCarta` for the customer `idCliFor`.
    TformCliforTextoCarta(QWidget* parent, int codCarta, int idCliFor, const TextoCarta::Pedido& pedido);

    DBMemo* dbmTexto;             // the model (editing)
    QPlainTextEdit* memTexto;     // the merged copy (printing)
    QLabel* lblStatus;
    QPushButton *btnAlterar, *btnSalvar, *btnCancelar, *btnFechar, *btnImprimir, *btnOpcoes;

    bool ModoImpressao() const { return m_imprimir; }
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnImprimirClick();
    void btnOpcoesClick();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void atualizaBotoes();
    bool emEdicao() const;

    bool m_imprimir = false;
    bool m_mostrada = false;
    bool m_escola = false;
    TextoCarta::Carta m_carta;
    TextoCarta::Pedido m_pedido;
    QStackedWidget* m_pilha = nullptr;
};

// Prints the model `codCarta` for the customer `idCliFor`: merged, shown for adjustment and
// printed (at once for collection letters). Refuses with a message a model that does not exist.
void ImprimeCartaCliFor(QWidget* pai, int codCarta, int idCliFor, const TextoCarta::Pedido& pedido);
