#pragma once
// "Requisição de Peças": the parts a service order needs, typed by their description and quantity
// before the goods that serve them are chosen; "Confirma" writes them under one request number for
// the employee who identified himself.

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class TformVendaRequisicao2 : public QDialog {
    Q_OBJECT
public:
    TformVendaRequisicao2(QWidget* owner, int idMovimento, int idSolicitante);

    QLabel *lblOS, *lblModelo, *lblCliente, *lblPlaca, *lblSolicitante;
    QTableWidget* dbgOPC;          // "Mercadoria", "Quantidade"
    QPushButton *sbGridInsereEnd, *sbGridExcluiEnd, *BitBtn6, *BitBtn7;   // new row, delete row, "Confirma", "Cancela"

    // The request number written (0 when none).
    int requisicao() const { return m_requisicao; }
    void Confirma();

private:
    void novaLinha();
    void avancaCelula();
    int m_idMovimento;
    int m_idSolicitante;
    int m_requisicao = 0;
};
