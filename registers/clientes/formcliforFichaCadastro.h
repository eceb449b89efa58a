#pragma once
// "Impressão da Ficha Cadastral": the customer's registration sheet (with an optional purchase
// authorisation and remarks) and the receipt of a guarantee cheque ("cheque calção"). The small
// sheet (CL_FC_TAMANHO 3) prints as the window opens.

#include "platform/report/Definicao.h"

#include <QDate>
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
// The transport activity's sheet: the member's fields (a natural person's CPF, RG, INSS and
// driving licence; a company's CNPJ, trade name, state registration and line of business), the
// registration date or, with `dataDeHoje`, today as the issue date, and below them the fixed-width
// block of phones, vehicles still or once in the fleet and, for a company, its partners.
struct FoneTransporte {
    QString ddd, numero, tipo;
};
struct VeiculoTransporte {
    QString categoria, placa, carreta, marca, modelo, cor, chassi;
    QDate adesao;
    int anoModelo = 0, anoFabricacao = 0;
};
struct SocioTransporte {
    QString nome, cpf, rg;
};
QStringList BlocoTransporte(const QList<FoneTransporte>& fones, const QList<VeiculoTransporte>& veiculos,
                            const QList<SocioTransporte>& socios, bool empresa);
struct Transporte {
    Dados dados;
    QStringList bloco;
};
Transporte LeTransporte(int idCliFor, bool dataDeHoje, const QDate& hoje);
struct EmpresaTransporte {
    QString nome, endereco, cidade, telefone, cnpj, complemento, email;
};
Relatorio::Definicao DefinicaoTransporte(const Transporte& t, const EmpresaTransporte& empresa);

// The receipt of a guarantee cheque.
Relatorio::Definicao Comprovante(const QString& cliente, const QString& cheque, const QString& banco, const QString& agencia,
                                 const Empresa& empresa, const QDate& hoje);

} // namespace FichaCadastro

class TformcliforFichaCadastro : public QDialog {
    Q_OBJECT
public:
    TformcliforFichaCadastro(QWidget* parent, int idCliFor);

    QGroupBox *gbAutoriza, *gbObservacao, *gbImpressaoTransporte;
    QLineEdit* edtAutorizado;
    // The transport activity: which date the sheet prints, with its own buttons.
    QRadioButton *rbDataCadastro, *rbDataHoje;
    QPushButton *btnImprimirTransporte, *btnCancelarTransporte;
    QRadioButton *rbSemObservacao, *rbObservacaoFicha, *rbObservacaoPadrao;
    QPushButton *btnImprimir, *btnCancelar, *btnChequeCalcao;
    QGroupBox* gbCheque;
    QLineEdit *edtNumCheque, *edtNumBanco, *edtNumAgencia;
    QPushButton* btnImprimirCheque;

    void btnImprimirClick();
    void btnChequeCalcaoClick();
    void btnImprimirTransporteClick();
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
