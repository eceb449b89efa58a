/*
 * Four independent QDialog classes that share no state. Each declares its controls as public
 * pointers beside a public click method, so outside code can set a filter and run the report
 * without a mouse. The pointers have no initialiser here, so nothing may read them before the
 * constructor has set them.
 */
#pragma once
// The stock report windows: "Inventário" (the stock at a date, valued), "Rentabilidade do
// Estoque" (a text report of the period) and "Resumo por markup".

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
namespace JanelaRelatorioEstoque { class CampoFornecedor; }

class TformEstoqueRelTabela : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueRelTabela(QWidget* owner = nullptr);

    QComboBox *cbOrdem, *cbFiltro, *cbTipoProduto, *cbListar, *dblGrupo, *dblSubgrupo, *dblFabricante;
    QCheckBox *chbAtiva, *chbGrupo, *chbSubgrupo, *chbEstoque, *chbAplicacao, *chbLocalizacao;
    QPushButton *btnImprimir, *btnMatricial, *btnFechar;

    void btnImprimirClick();
    void btnMatricialClick();
};

class TformEstoqueRelInventario : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueRelInventario(QWidget* owner = nullptr);

    QDateEdit *edtData, *edtDataRel;
    QComboBox *cbOrdem, *cbFiltro, *cbPreco, *cbListar, *cbTipoProduto, *cbAgrupar;
    QComboBox *dblGrupo, *dblSubgrupo, *dblFabricante, *dblAliquota;
    QCheckBox *chbSaldoGrade, *chbLogomarca;
    QSpinBox* spePagina;
    QPushButton *btnImprimir, *btnExcel, *btnFechar;

    // One method takes both paths, and a call without argument leaves exporta false. QPushButton's
    // clicked(bool) fits this signature, so a direct connection passes the checked state as
    // exporta, which is false for a non-checkable button.
    void btnImprimirClick(bool exporta = false);
};

class TformEstoqueRentabilidade : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueRentabilidade(QWidget* owner = nullptr);

    QDateEdit *edtDtInicial, *edtDtFinal;
    QComboBox *dblGrupo, *dblSubgrupo, *dblFabricante, *dblClas1, *dblClas2, *dblTipo1, *dblTipo2;
    QLineEdit* edtFornecedor;
    QPlainTextEdit* mmProcessamento;
    QPushButton *btnImprimir, *btnFechar;

    void btnImprimirClick();

private:
    // Only forward-declared above, so code that uses its members or deletes it needs the full
    // class.
    JanelaRelatorioEstoque::CampoFornecedor* m_fornecedor;
};

class TformEstoqueRelMarkup : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueRelMarkup(QWidget* owner = nullptr);
    QPushButton *btnImprimir, *btnFechar;
    void btnImprimirClick();
};
