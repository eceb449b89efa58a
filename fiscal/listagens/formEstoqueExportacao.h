#pragma once
// "Exportação para Programa Fiscal": copies customers, products and stock-moving notes into the
// fiscal copy database.

#include "fiscal/listagens/CopiaFiscal.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TformEstoqueExportacao : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueExportacao(QWidget* parent = nullptr);
    ~TformEstoqueExportacao() override;
    QPushButton *btnCli, *btnPro, *btnNota, *btnImpReducao, *btnCancelaLim;
    QPlainTextEdit* meObs;
    QLabel *pnRodape, *pnClientes, *pnProdutos;
    TdmFIS dmFIS;

    // One part; false when it stopped (connection or write refused).
    bool Exporta(CopiaFiscal::Parte parte, bool tudo = false);
    void btnImpReducaoClick();
};
