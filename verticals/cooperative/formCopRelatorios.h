/*
 * Declares six QDialog subclasses, one for each report window, that keep their filter fields and
 * buttons as public pointers. The constructors are the only public methods declared, so a caller
 * creates a window, may reach its widgets directly and shows it through the QDialog interface. The
 * members' report and the adhesions window also keep private helpers that work on their own
 * widgets.
 */
#pragma once
// The cooperative's report windows of the "Relatórios" menu: result statement, commission,
// vehicles' extras, members' extract and adhesions.

#include <QDialog>

// Forward declarations are enough because the classes below hold these widgets as pointers; code
// that uses a widget must include its own Qt header.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "Demonstrativo de Resultado por Cliente".
class TformCopRelResultado : public QDialog {
    Q_OBJECT
public:
    explicit TformCopRelResultado(QWidget* owner = nullptr);
    QComboBox* cbCliente;
    QDateEdit *dtInicial, *dtFinal;
    QPushButton *btnImprimir, *btnFechar;
};

// "Relatório da Comissão".
class TformCopRelComissao : public QDialog {
    Q_OBJECT
public:
    explicit TformCopRelComissao(QWidget* owner = nullptr);
    QDateEdit *dtInicial, *dtFinal;
    QComboBox* cbTipoData;
    QComboBox* cbVendedor;
    QCheckBox* chkMudaPagina;
    QPlainTextEdit* memProcessamento;
    QPushButton *btnImprimir, *btnFechar;
};

// "Relatório de Valores Adicionais".
class TformCopRelAdicional : public QDialog {
    Q_OBJECT
public:
    explicit TformCopRelAdicional(QWidget* owner = nullptr);
    QComboBox* cbAdicional;
    QPushButton *btnImprimir, *btnFechar;
};

// "Relação de Mensalidade e Rateio".
class TformCopExtrato : public QDialog {
    Q_OBJECT
public:
    explicit TformCopExtrato(QWidget* owner = nullptr);
    QDateEdit* dtVencimento;
    QComboBox* cbCliente;
    QCheckBox* chkSaltaPagina;
    QPushButton *btnImprimir, *btnFechar;
};

// "Relatório de Associados".
class TformCopRelAssociado : public QDialog {
    Q_OBJECT
public:
    explicit TformCopRelAssociado(QWidget* owner = nullptr);
    QComboBox* cbSituacao;
    QDateEdit *dtInicial, *dtFinal;
    QComboBox* cbTipoData;
    QComboBox *cbCliente, *cbModelo, *cbGrupo, *cbVendedor, *cbAdicional;
    QCheckBox* chkSemSubstituidos;
    QCheckBox* chkComValores;
    QPushButton *btnImprimir, *btnExcel, *btnFechar;

private:
    void imprime(bool excel);
};

// "Relatório de Adesões".
class TformCopRelAdesao : public QDialog {
    Q_OBJECT
public:
    explicit TformCopRelAdesao(QWidget* owner = nullptr);
    QDateEdit *dtInicial, *dtFinal;
    QComboBox* cbGrupo;
    QComboBox* cbFiltro;
    QTableWidget* dbgAdesao;
    QPushButton *btnFiltrar, *btnImprimir, *btnFechar;

private:
    void filtra();
    // Starts as an empty string through QString's own constructor, whereas the widget pointers
    // above hold no usable value until they are assigned.
    QString m_ordem;
};
