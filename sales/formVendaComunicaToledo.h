#pragma once
// "Exemplo comunicação c/Balança Toledo": the technician's window to try the scale with chosen
// settings: open and close the port, read once ("Capturar") or again and again at an interval
// ("Contínuo"), and see the net weight and, for "P05B com tara", the tare. It never opens the port
// by itself.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

class TformVendaComunicaToledo : public QDialog {
    Q_OBJECT
public:
    explicit TformVendaComunicaToledo(QWidget* owner = nullptr);

    QButtonGroup *rgPorta, *rgParidade, *rgBits, *rgBaud, *rgSaida, *rgTipoLeitura;
    QCheckBox* chkStopBit;
    QSpinBox* seIntervalo;
    QLabel* lIntervalo;
    QLineEdit* edtPasta;
    QLabel* lPeso;
    QLabel* lTara;
    QPushButton *btnAbrir, *btnFechar, *btnCapturar, *btnContinuo, *btnMinimizar, *btnSair;
    QTimer* tCapturar;

    void btnAbrirClick();
    void btnFecharClick();
    void btnCapturarClick();
    void btnContinuoClick();
    void tCapturarTimer();

private:
    void LeituraTeste();
    bool m_continuo = false;
    bool m_saindo = false;
};
