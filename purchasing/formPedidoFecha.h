#pragma once
// "Baixar Pedido": receives the current order of dmENT into an entry note (a new one, or the open
// note of the same number and supplier) and, when asked, splits what is missing off into a new
// open order with its own forecast payables.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TformPedidoFecha : public QDialog {
    Q_OBJECT
public:
    explicit TformPedidoFecha(QWidget* owner = nullptr);

    QLineEdit* edtNumero;      // "Nº Nota Fiscal"
    QLineEdit* edtChegada;     // "Dt.Chegada"
    QRadioButton* rbSim;       // "Desdobrar pedido restante"
    QRadioButton* rbNao;
    QPlainTextEdit* mmProcessamento;
    QPushButton* btnConfirma;
    QPushButton* btnCancela;

    // Results for the order window.
    bool Confirmado = false;
    int PedidoNovo = 0;

    // A note with the typed number exists (its message shown); its id is kept.
    bool VerificaNota();
    void btnConfirmaClick();
    void btnCancelaClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    int m_notaExistente = 0;
    bool m_notaEncerrada = false;
};
