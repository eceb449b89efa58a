#pragma once
// The occupational-medicine report windows: "Comissão" of sellers, supervisors and technicians on
// the paid contract instalments, "Relação de Exames" (detailed or summed per group), the list of
// active contracts and the customers with e-mail.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

class TformMedTrabRelComissao : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabRelComissao(QWidget* owner = nullptr);

    QComboBox *cbTipo, *cbFuncionario, *cbOrdem;
    QDateEdit *dtInicial, *dtFinal;
    QCheckBox* chkMudaPagina;
    QPushButton *btnImprimir, *btnFechar;

    void Imprimir();
};

class TformMedTrabRelExames : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabRelExames(QWidget* owner = nullptr);

    QLineEdit* edtCliente;
    QComboBox *cbData, *cbTipo;
    QDateEdit *dtInicial, *dtFinal;
    QCheckBox *chkPorGrupo, *chkSaltaPagina, *chkLogomarca;
    QPushButton *btnImprimir, *btnFechar;

    void Imprimir();

private:
    int m_cliente = 0;
};

class TformMedTrabRelContratos : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabRelContratos(QWidget* owner = nullptr);

    QComboBox *cbPlano, *cbVendedor, *cbEngenheiro, *cbLevantamento, *cbImplantacao;
    QCheckBox *chkFiltrar, *chkLogomarca;
    QComboBox *cbTipoData, *cbAgrupamento, *cbOrdem, *cbColuna1, *cbColuna2;
    QDateEdit *dtInicial, *dtFinal;
    QPushButton *btnImprimir, *btnFechar;

    void Imprimir();
};

// Asks at once whether to print the customers with e-mail, prints them, and closes.
class TformMedTrabRelEmail : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabRelEmail(QWidget* owner = nullptr);
    void Imprimir();
};

// "Protocolo de Entrega": the receipt of the slips and documents each customer signs, on the
// dot-matrix printer or the screen.
class TformMedTrabProtocolo : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabProtocolo(QWidget* owner = nullptr);

    QDateEdit *dtInicial, *dtFinal;
    QLineEdit* edtCliente;
    QListWidget* lstSelecao;
    QPushButton *btnLimpa, *btnDeleta;
    QCheckBox* chkTodos;
    QPushButton *btnImprimir, *btnFechar, *btnEtiqueta;

    // Where "Imp.Matricial" prints (replaceable in tests).
    static QString DestinoImpressora;

    void Imprimir();
    void Etiquetas();

private:
    QList<int> m_selecao;
};
