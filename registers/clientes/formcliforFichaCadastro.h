#pragma once
// "Impressão da Ficha Cadastral": the customer's registration sheet (with an optional purchase
// authorisation and remarks) and the receipt of a guarantee cheque ("cheque calção"). The small
// sheet (CL_FC_TAMANHO 3) prints as the window opens.

#include "platform/report/Definicao.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace FichaCadastro {

// What a sheet prints of one customer.
struct Dados {
    QList<QPair<QString, QString>> campos;   // label, value, in print order
    QString nome;
    QString limite;                          // "#0.00"
    QStringList observacao;                  // the remark lines chosen
    QString autorizados;                     // the names allowed to buy ("" = no authorisation block)
};

// The customer's fields for the sheet of that size (3 the small one).
Dados Le(int idCliFor, int tamanho);
// The names allowed to buy on the account: the terms' authorised person and the authorised
// dependants, joined by ", ".
QString Autorizados(const QString& nomeAutorizado, const QStringList& dependentesAutorizados);
// Every phone of the customer: area code, number and "*" for the main one with the contact's name.
QString Fones(int idCliFor);

struct Empresa {
    QString nome, endereco, cidade, telefone;
};
// The sheet: size 1 the full one with the company heading, 3 the small card, any other the full
// one without the heading.
Relatorio::Definicao Definicao(const Dados& dados, int tamanho, const Empresa& empresa);
// The receipt of a guarantee cheque.
Relatorio::Definicao Comprovante(const QString& cliente, const QString& cheque, const QString& banco, const QString& agencia,
                                 const Empresa& empresa, const QDate& hoje);

} // namespace FichaCadastro

class TformcliforFichaCadastro : public QDialog {
    Q_OBJECT
public:
    TformcliforFichaCadastro(QWidget* parent, int idCliFor);

    QLineEdit* edtAutorizado;
    QRadioButton *rbSemObservacao, *rbObservacaoFicha, *rbObservacaoPadrao;
    QPushButton *btnImprimir, *btnCancelar, *btnChequeCalcao;
    QGroupBox* gbCheque;
    QLineEdit *edtNumCheque, *edtNumBanco, *edtNumAgencia;
    QPushButton* btnImprimirCheque;

    void btnImprimirClick();
    void btnChequeCalcaoClick();
    void btnImprimirChequeClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The terms' values typed here go into the customer's record (written with it, or at once
    // when the record is not being edited).
    void gravaTermos(const QList<QPair<const char*, QString>>& valores);
    int m_id;
    bool m_mostrada = false;
};
