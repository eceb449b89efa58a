#pragma once
// "Mercadorias da Nota": the goods of the approved quote a note is drawn from, with what the notes
// made from it already drew; the user picks quantities ("+" and "-" on the grid, or a quantity
// typed) and "Con&firmar" writes them into the note as one requisition.

#include "sales/Requisicao.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformVendaMercSeleciona : public QDialog {
    Q_OBJECT
public:
    TformVendaMercSeleciona(QWidget* owner, const ContextoRequisicao& contexto, const EstadoRequisicao& estado, int idOrcamento);
    // The requisition confirmed (0 when none).
    int requisicao() const { return m_requisicao; }

    QTableWidget* dbgProdutos;
    QLineEdit* dbeQte;
    QPushButton* btnSalvaQte;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostra();
    void mostraLinha(int i);
    void somaUm(int sinal);
    void salvaQuantidade();
    void confirma();

    ContextoRequisicao m_contexto;
    EstadoRequisicao m_estado;
    QList<MercadoriaOrcamento> m_mercadorias;
    int m_requisicao = 0;
};
