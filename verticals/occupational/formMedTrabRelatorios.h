#pragma once
// The occupational-medicine report windows: "Comissão" of sellers, supervisors and technicians on
// the paid contract instalments, and "Relação de Exames" (detailed or summed per group).

#include <QDialog>

class DataSet;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TformMedTrabRelComissao : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabRelComissao(QWidget* owner = nullptr);

    QComboBox *cbTipo, *cbFuncionario, *cbOrdem;
    QDateEdit *dtInicial, *dtFinal;
    QCheckBox* chkMudaPagina;
    QPushButton *btnImprimir, *btnFechar;
    DataSet* cdsComissao;

    void Imprimir();
};

class TformMedTrabRelExames : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabRelExames(QWidget* owner = nullptr);

    QLineEdit* edtCliente;
    QComboBox *cbData, *cbTipo;
    QDateEdit *dtInicial, *dtFinal;
    QCheckBox *chkPorGrupo, *chkSaltaPagina;
    QPushButton *btnImprimir, *btnFechar;
    DataSet *cdsDetalhe, *cdsResumo;

    void Imprimir();

private:
    int m_cliente = 0;
};
