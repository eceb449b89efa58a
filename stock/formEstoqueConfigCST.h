#pragma once
// "Configuração CST": the entry and exit CFOPs (inside and outside the state) and the purchase
// aliquot of the tax situation current in dmEST->cdsCST, opened from its register grid.

#include <QDialog>

class DBLookupComboBox;
class QPushButton;

class TformEstoqueConfigCST : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueConfigCST(QWidget* owner = nullptr);

    // Each CFOP chosen by its number or by its nature (two boxes on the same field).
    DBLookupComboBox *dblEntradaDentro, *dblEntradaDentroNat, *dblEntradaFora, *dblEntradaForaNat, *dblSaidaDentro,
        *dblSaidaDentroNat, *dblSaidaFora, *dblSaidaForaNat, *dblAliquota;
    QPushButton *BitBtn1, *BitBtn2, *sbCfop, *sbCadAliquota;

    void BitBtn1Click();   // "&Confirmar"
    void BitBtn2Click();   // "&Cancelar"

protected:
    void reject() override;
};
