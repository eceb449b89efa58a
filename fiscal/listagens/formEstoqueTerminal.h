#pragma once
// "Terminal de Consulta": writes the price-check terminal's file PRICETAB.TXT.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TformEstoqueTerminal : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueTerminal(QWidget* parent = nullptr);
    QPlainTextEdit* meObs;
    QPushButton *btnPro, *btnCancelaLim, *btnConfig;
    void btnProClick();
};
