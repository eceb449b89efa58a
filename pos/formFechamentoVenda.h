#pragma once
// "Fechamento da NFCe": the payment of the sale on the sale screen (cash, cheque, cards, store
// credit, or several forms), a discount or surcharge on the whole sale, and F8 to conclude: the
// change is shown, the NFC-e form issues the sale's NFC-e, the stock window brings the balances
// up to date and the sale screen is handed back empty.

#include "platform/core/Currency.h"
#include "pos/NFCeECF.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ecf {

class TformPrincipal;

class TformFechamentoVenda : public QDialog {
    Q_OBJECT
public:
    // `desconto`: the sale discount to apply at once (0: none); `dinheiro`: the amount before it.
    TformFechamentoVenda(TformPrincipal& tela, Currency desconto, Currency dinheiro, QWidget* parent = nullptr);
    ~TformFechamentoVenda() override;

    QLineEdit* editTotalDinheiro = nullptr;
    QLineEdit* editTotalCheque = nullptr;
    QLineEdit* editTotalCartao = nullptr;
    QLineEdit* editTotalCartaoDebito = nullptr;
    QLineEdit* editTotalCrediario = nullptr;
    QComboBox* dbFormasPagamento = nullptr;
    QLineEdit* editAdicionarAcrescimo = nullptr;
    QRadioButton* rbDescontoValor = nullptr;       // groupDesconto: "R$"
    QRadioButton* rbDescontoPercentual = nullptr;  // groupDesconto: "%"
    QLineEdit* editDesconto = nullptr;
    QPushButton* btnConfirmarDesconto = nullptr;
    QRadioButton* rbAcrescimoValor = nullptr;      // groupAcrescimo: "R$"
    QRadioButton* rbAcrescimoPercentual = nullptr; // groupAcrescimo: "%"
    QLineEdit* editAcrescimo = nullptr;
    QPushButton* btnConfirmarAcrescimo = nullptr;
    QPushButton* btnAcrescimo = nullptr;
    QPushButton* btnDesconto = nullptr;
    QPushButton* btnDinheiro = nullptr;
    QPushButton* btnCheque = nullptr;
    QPushButton* btnCartao = nullptr;
    QPushButton* btnCartaoDebito = nullptr;
    QPushButton* sSpeedButton1 = nullptr;          // Crediário
    QPushButton* btnConcluirVenda = nullptr;

    // The change computed at the conclusion (0 when none).
    Currency Troco;

    // The payment as the NFC-e composition reads it; `Zera` puts "0" into the fields it took.
    PagamentoNFCe Pagamento() const;
    void Zera(const PagamentoNFCe& restante);

    void ConfirmarDesconto();
    void ConfirmarAcrescimo();
    void ConcluirVenda();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void pagaCom(QLineEdit* campo);
    void alternaAjuste(bool desconto);
    void previa(bool desconto);
    Currency totalBase() const;
    TformPrincipal& m_tela;
    int m_idMovimento = 0;
    Currency m_valorNota;       // the header's note value at opening
    QString m_totalBase, m_totalAPagar;
    bool m_mostrada = false;
};

} // namespace Ecf
