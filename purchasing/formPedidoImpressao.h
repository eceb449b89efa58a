#pragma once
// "Impressão do Pedido": prints an order as text for a dot-matrix printer (to the port, or to a
// file shown in the text preview) or as a page report for ink-jet and laser printers.

#include "platform/report/Pagina.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class TformPedidoImpressao : public QDialog {
    Q_OBJECT
public:
    TformPedidoImpressao(QWidget* owner, int codPedido);

    QComboBox* cbTipoImpressao;   // "Matricial", "J.Tinta/Laser", "Matricial/Vídeo"
    QComboBox* cbTipoCodigo;      // "Cód.Sistema", ES_TITULO_CPADRAO
    QPushButton* btnImprimir;
    QPushButton* btnCancelar;

    void btnImprimirClick();
    // The page report of the order (A4 portrait, the item box filled to 44 rows).
    Relatorio::Documento DocumentoPagina() const;

private:
    int m_codPedido;
};
