#pragma once
// "Controle de Pedido - Compra": the purchase orders by status, period and text; opens the order
// window on the chosen order or for a new one, prints the listed orders and approves an order.

#include "platform/report/Pagina.h"

#include <QDialog>

class DBGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TformPedidoBusca : public QDialog {
    Q_OBJECT
public:
    explicit TformPedidoBusca(QWidget* owner = nullptr);

    DBGrid* dbgPedidos;
    QRadioButton *rbAtivo, *rbEncerrado, *rbCancelado, *rbTodos;
    QLineEdit *edtDataIni, *edtDataFim;
    QComboBox* cbCampo;       // "NOME/RAZÃO", "NUMERO"
    QComboBox* cbCriterio;    // "COMECE COM" ... "TODOS OS TERMOS"
    QLineEdit* edtTexto;
    QPushButton *btnFiltro, *btnCancelaFiltro, *btnNovo, *btnVisualizar, *btnImprimir, *btnFechar;

    void FormShow();
    void btnFiltroClick();
    void btnCancelaFiltroClick();
    void AbrePedido(int flag);
    void btnImprimirClick();
    void AprovarPedidoClick();
    // The list report of the listed orders.
    Relatorio::Documento DocumentoLista();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void situacaoClicada(bool periodo);
    QString m_tituloRelatorio = QStringLiteral("Relatório de Pedidos");
};
