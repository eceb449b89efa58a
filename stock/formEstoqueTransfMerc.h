#pragma once
// "Transferência de Mercadoria": every movement line and kit composition of a product registered
// twice moved to the product that stays, after a password, so that the duplicate can be deleted.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TformEstoqueTransfMerc : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueTransfMerc(QWidget* owner = nullptr);
    ~TformEstoqueTransfMerc() override;

    QLineEdit *edtIdInicial, *edtCpInicial, *edtDescInicial, *edtIdFinal, *edtCpFinal, *edtDescFinal;
    QPushButton *BitBtn1, *BitBtn2, *btnConfirmaDesc, *btnCancelaDesc;

    void BitBtn1Click();   // "Localizar" the duplicate
    void BitBtn2Click();   // "Localizar" the product that stays
    void btnConfirmaDescClick();

private:
    void localiza(int marcador);
    void mostra();
};
