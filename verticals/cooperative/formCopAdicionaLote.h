#pragma once
// "Adicionar" of the slip lot: the choice between the shares of a claim ("Sinistros"), of a
// reserve fund and other values, the list of the amounts waiting to be charged and the box of
// other values. Installed as the lot window's "Adicionar" by the cooperative.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class TformLoteBoleta;

class TformCopAdicionaLote : public QDialog {
    Q_OBJECT
public:
    // cooperativa: the choice of the three kinds; otherwise other values at once.
    TformCopAdicionaLote(TformLoteBoleta& lote, bool cooperativa);

    QStackedWidget* paginas;
    // Choice ("Adicionar").
    QPushButton *btnAdiSin, *btnAdiFR, *btnOutros, *btnCanAdi;
    // Claims ("Adicionar Valores de Sinistros").
    QTableWidget* grdSinistros;
    QCheckBox* chkMencionar;
    QPushButton *btnAdi, *btnFechaAdi;
    // Other values.
    QLabel* lblConta;
    QLineEdit* meVal;
    QComboBox* cbPlano;
    QRadioButton *rbSomenteParcela, *rbTodasParcelas;
    QPushButton *btnOKVal, *btnCanVal;

    void btnAdiSinClick();
    void btnAdiFRClick();
    void btnOutrosClick();
    void btnAdiClick();
    void btnOKValClick();

    // Installs this window as the lot's "Adicionar".
    static void Instala();

private:
    void listaSinistros(const QString& tipo);
    TformLoteBoleta& m_lote;
    QString m_tipo;
    QString m_descOutros;
    QList<int> m_ids;
};
