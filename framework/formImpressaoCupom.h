#pragma once
// "Impressão Cupom": prints a plain text on the non-fiscal receipt printer (ESC/POS) at the port
// kept in "temp\PortaCV.ini" (section Comunicacao, key Porta).
//
// Callers put their lines into Memo1 and show the window modally: 100 ms after showing it prints
// by itself and, one second later, closes. When the printer does not answer the window stays
// open with the message, so the text can be printed again instead of being lost. Opened as the
// manual tool (lblControle "Configuracao") it waits for the operator, who can type a text, save
// another port and print by hand.

#include "platform/devices/PosPrinter.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TformImpressaoCupom : public QDialog {
    Q_OBJECT
public:
    explicit TformImpressaoCupom(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QLineEdit* editPorta;
    QPushButton* btnSalvarPorta;
    QPushButton* Button1;
    QLabel* lblRetornoImpressora;
    QLabel* lblControle;
    QTimer* Timer1;
    TFisPosPrinter FisPosPrinter1;

    // The manual tool of the main window's menu ("Imprimir Impressora Não Fiscal").
    static void AbreConfiguracao(QWidget* parent);

    bool Button1Click();   // false when nothing was printed
    void btnSalvarPortaClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Timer1Timer();
    bool m_mostrada = false;
};

// Prints lines on the receipt printer through the window in automatic mode.
void ImprimeNoCupomNaoFiscal(QWidget* parent, const QStringList& linhas);
