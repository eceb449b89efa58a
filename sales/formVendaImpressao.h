#pragma once
// The sale note window's print command: a quote's validity asked first (in a box over the
// window), the note stored with its totals, then the sale print form, or for a consignment note
// the settlement (every good, those wholly returned, or those from a date asked in its box on).

#include <QObject>

class QDate;
class QEvent;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class TformVendaCadastro;

class ImpressaoJanelaVenda : public QObject {
public:
    explicit ImpressaoJanelaVenda(TformVendaCadastro& janela);

    // The boxes over the window: the quote's validity in days and the settlement's start date.
    QGroupBox* gbVal;
    QSpinBox* speVal;
    QGroupBox* gbData;
    QLineEdit* dtImpressao;

    // "Imprimir": a quote (unless quotes are asked per note, VE_PEDE_ORCTO) asks its validity first.
    void imprime();
    // Stores the note with its totals brought up to date and prints it.
    void imprimeNota();
    // A key typed in a box's editor: Enter confirms, Esc cancels. True when it was taken; false
    // for any other key or target.
    bool tecla(QObject* alvo, QEvent* e);
    bool caixaDeImpressao(const QObject* alvo) const;
    // Cancels the box shown, if one is (true then).
    bool cancelaCaixa();

private:
    void validadeConfirmada();
    void dataConfirmada();
    void imprimeConsignacao(bool todas, const QDate& inicio);

    TformVendaCadastro& m_janela;
    bool m_agrupaFuncionario = false;   // the consignment print's answer to grouping by employee
};
