#pragma once
// "Localizar Mercadoria": the product a supplier's XML item is associated with. The caller names
// the item (its code and data) before showing the window; the suggestions are the active products
// whose codes (any type but the NCM) contain the item's code. The search narrows them by
// description, code or system id. "Associar" hands back the chosen product, "Inserir" registers
// a new one from the item; either way the product's id is left in the tag of dmEST->cdsCodigo
// (0 when nothing was chosen) and, for "Associar", the chosen code in CodigoEscolhido.

#include "stock/formEstoqueMercadoria.h"

#include <QDialog>

class DBGrid;
class DataSet;
class QLineEdit;
class QPushButton;

class TformEstoqueAssociar : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueAssociar(QWidget* owner = nullptr);

    // The item being associated: the suggestions are read for its code.
    void DefineItem(const TformEstoqueMercadoria::ItemXML& item);
    QString CodigoEscolhido;

    DataSet* cdsMercXML;
    DBGrid* dbgBusca;
    QLineEdit *edtDescricao, *edtCodigo, *edtCodSistema;
    QPushButton *sbFiltra, *btnIncMerc, *btnDes;

    void sbFiltraClick();
    void btnIncMercClick();
    void btnDesClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Reads the suggestions: the item's code contained in a product code, plus the search's conditions.
    void abre(const QString& codigoItem, const QString& descricao, const QString& codigo, qint64 idSistema, bool porCodigo);
    TformEstoqueMercadoria::ItemXML m_item;
};
