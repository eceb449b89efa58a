#pragma once
// "Ítem Pedido": registers a product while ordering it (or updates a registered one) with its
// purchase and sale prices, NCM and reference codes, and appends the order item with its
// quantities per size or colour. Stays open for the next item until "Fec&har".

#include <QDialog>

class DBGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TformPedidoItemNovo : public QDialog {
    Q_OBJECT
public:
    explicit TformPedidoItemNovo(QWidget* owner = nullptr);

    QRadioButton *rbItemNovo, *rbItemCadastrado;
    QLabel* lblCodigo;
    QLineEdit* edtIdMercadoria;
    QPushButton* btnBuscaMercadoria;
    QLineEdit* edtDescricao;
    QComboBox *cbGrupo, *cbSubGrupo, *cbClas1, *cbClas2;
    QLineEdit *edtPrecoBruto, *edtDescontoUnit, *edtPrecoLiquido, *edtIPI, *edtNCM, *edtReferencia, *edtComissao, *edtPrVenda,
        *edtPrPrazo;
    QTableWidget* dbgGrade;       // GRADE, QUANTIDADE
    DBGrid* dbgItens;             // "Ìtens Pedido"
    QLabel *lblTotal, *lblMarkup;
    QPushButton *btnConfirmar, *btnFechar;

    double Markup = 0, Taxa = 0, Fator = 1;

    void LimpaItem();
    void btnConfirmarClick();
    void btnBuscaMercadoriaClick();
    void rbItemClick();
    void MostraTotal();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    double valor(const QLineEdit* e) const;
    void poeValor(QLineEdit* e, double v, int casas = 2);
    void calculaLiquido();
    void sugerePrecos();
    void calculaPrazo();
    void limpaTudo();
};
