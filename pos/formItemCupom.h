#pragma once
// The two windows that act on the item last clicked in the sale screen's grid: removal
// ("Deletar item do cupom") and discount or surcharge ("Desconto/Acrecimo Item"), which stores a
// new unit price and item total. Both recompute the sale's running total from the database.

#include "platform/core/Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ecf {

class TformPrincipal;

class TformDeletarItemCupom : public QDialog {
    Q_OBJECT
public:
    TformDeletarItemCupom(TformPrincipal& tela, QWidget* parent = nullptr);

    QLabel* lblID_ITENSMOVIMENTO_DELETADO = nullptr;
    QLineEdit* editNumeroItem = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

    void btnConfirmarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TformPrincipal& m_tela;
};

class TformDescontoAcrecimoItem : public QDialog {
    Q_OBJECT
public:
    TformDescontoAcrecimoItem(TformPrincipal& tela, bool acrescimo, QWidget* parent = nullptr);

    QLabel* lblID_ITENSMOVIMENTO = nullptr;
    QLabel* lblOrdemItem = nullptr;
    QLabel* lblNomeMercadoria = nullptr;
    QLabel* lblValorMercadoria = nullptr;
    QRadioButton* rbAcrecimo = nullptr;
    QRadioButton* rbDesconto = nullptr;
    QRadioButton* rbPercentual = nullptr;
    QRadioButton* rbValor = nullptr;
    QLineEdit* editValorDescontoAcrecimo = nullptr;
    QPushButton* btnConfirmarOperacao = nullptr;

    void btnConfirmarOperacaoClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TformPrincipal& m_tela;
    Currency m_unitario;   // the item's unit price as stored
};

} // namespace Ecf
