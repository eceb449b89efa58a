#pragma once
// "Venda Perdida": the customer, the product (by its code, or typed for goods without a register),
// quantity, date and reason of a sale that did not happen.

#include "sales/VendaPerdida.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TformVendaPerdida : public QDialog {
    Q_OBJECT
public:
    TformVendaPerdida(QWidget* owner, const VendaPerdida& registro);

    QLineEdit *eCli, *edtCodigo, *dbeProduto, *eQuantidade, *eData, *eMotivo;
    QLabel *lblDescricao, *lblReferencia;
    QCheckBox* chkSemCadastro;   // "Mercadoria sem cadastro"
    QPushButton *btnSalvar, *btnCancelar;

    const VendaPerdida& registro() const { return m_registro; }
    void Salvar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostraProduto();
    void buscaCodigo();
    void buscaCliente();
    VendaPerdida m_registro;
    QString m_clienteEntrada;
};
