#pragma once
// The quick sale's closing box ("Fechamento", F8): discount and surcharge by value or percentage,
// the note's total, the part paid now and the rest with their kinds and cash accounts, the change.
// The box keeps its figures in step as they are typed and checks them before the window closes
// the sale; the window owns the closing itself.

#include "platform/core/Currency.h"

#include <QGroupBox>

#include <functional>
#include <optional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class VendaRapida;

// The amount typed in a field, rounded to the cent; zero when nothing or no number was typed.
Currency ValorDigitado(const QLineEdit* campo);
// The list's entry with that code, else its blank entry.
void SelecionaCodigo(QComboBox* lista, int codigo);

class PainelFechamentoRapida : public QGroupBox {
    Q_OBJECT
public:
    // `venda` gives the movement in progress (null between movements).
    PainelFechamentoRapida(QWidget* janela, std::function<VendaRapida*()> venda);

    QLineEdit *dbeDescPerc, *dbeDesconto, *dbeAcrescimo, *dbeAcrescPerc, *dbeValor1, *dbeValor2;
    QLabel *lValorNota, *lTroco;
    QRadioButton *rbDin1, *rbChe1, *rbCar1, *rbChe2, *rbCar2, *rbCre2;
    QComboBox *dblCaixa1, *dblCaixa2;   // the cash accounts of the part paid now and of the rest
    QPushButton *btnConfirmaFecha, *btnCancelaFecha;

    // The box filled for the movement's goods: the parts as its condition splits them, the
    // operator's cash accounts (the quick sale's own, or the operator's only one). Shown by the caller.
    void Prepara(int idOperador);
    // Shown with its total and change; the focus on the discount (VE_FOCO_FECHA_NF 1) or on the
    // first part open.
    void Mostra();
    // The figures typed, as the sale is closed with them.
    Currency valorNota() const;
    Currency desconto() const;
    Currency acrescimo() const;
    Currency aVista() const;
    Currency restante() const;
    Currency troco() const { return m_troco; }
    int especieAVista() const;     // 1 cash, 2 cheque, 3 card
    int especieRestante() const;   // 2 cheque, 3 card, 6 store credit
    // The checks before closing: a discount typed and not yet checked, the rest, the cash account,
    // the two parts against the total. False when one refused (told, focused).
    bool Confere();
    // F8: with an amount uncovered and receivables to make, the focused value field takes what is
    // missing and true is returned; false when the closing is to be confirmed instead.
    bool CompletaFalta();
    // The box's keys (arrows and Enter on its fields); nothing when the key is not the box's.
    std::optional<bool> tecla(QObject* alvo, QKeyEvent* k);

private:
    void RecalculaTotais();
    void CalculaTroco();
    void SaiValorAVista();
    bool VerificaDescontoNota();
    bool ConfereValorRestante();
    void AtualizaFormasPagamento();

    std::function<VendaRapida*()> m_venda;
    Currency m_troco;
    Currency m_notaMostrada;                        // the note's total as the box shows it
    std::optional<Currency> m_descontoVerificado;   // the note's discount as last checked
};
