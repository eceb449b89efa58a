#pragma once
// The customer's credit on the sale note: the customer check run at invoicing, at the change of
// the payment condition and when the customer is entered (blocked category, credit bureau, credit
// limit and value used, overdue accounts with a supervisor's release), the per-note release box
// ("Liberação de Venda") opened when a goods line passes the limit, and the customer information
// window ("Informações Complementares").

#include "platform/core/Currency.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// What the last customer check left, kept by the note window until the customer changes.
struct EstadoCredito {
    int idLiberouLimite = -1;   // -1 no overdue block; 0 the release was refused; else the employee
    QString motivoLimite;       // "LIMITE ESTOURADO - " or empty
    QString motivoAtraso;       // "CLIENTE EM ATRASO" or empty
    Currency limite;
    Currency limiteUsado;
    int clienteAnterior = 0;    // the customer of the previous check (its steps run once per customer)
};

struct PerguntasVenda;
// The customer check. `modo` "A" (invoicing, condition change) or "T" (customer entry). Its
// notices, rights prompts and customer windows go through `perguntas`. False when the customer
// may not buy (the user was told why): the caller clears the note's customer and stops its command.
bool VerificaCreditoCliente(const QString& modo, int idCliFor, int idMovimento, int codCondicao, EstadoCredito& estado,
                            const PerguntasVenda& perguntas);

// What the release box is given, and what it gives back.
struct EstadoLiberacao {
    int idMovimento = 0;
    Currency valorNota;
    Currency novoValor;
    QString motivoBloqueio;
    int funcionario = 0;
    bool planoAVista = false;   // released for cash forms only: the note takes the cash plan
};

struct RecusaVenda;
// The release box's figures checked on "Confirmar": the status typed (TIPOLIBERADO "1" to "4"), the
// value released, the note's value once the line being entered is saved (0 when none) and the
// note's value. None when the release may be written, else the refusal (the box stays open).
std::optional<RecusaVenda> RecusaLiberacaoLimite(const QString& tipo, Currency valor, Currency novoValor, Currency valorNota);

// The release of a note beyond the customer's limit (ENS_MOVIMENTOLIBERACAO, one row per note):
// how far (VALORLIBERADO) and for which payment forms (TIPOLIBERADO "1" to "4"). `novoValor` is the
// note's value once the line being entered is saved (0 when none). Statuses "1" and "2" force the
// cash plan on the note (`planoAVista` true after the dialog). Accepted: the row is written.
class TformVendaLiberacaoLimite : public QDialog {
    Q_OBJECT
public:
    TformVendaLiberacaoLimite(QWidget* owner, int idMovimento, Currency valorNota, Currency novoValor, const QString& motivoBloqueio,
                              int funcionario);
    bool Liberado = false;
    bool PlanoAVista = false;

    QLineEdit* dbeValorLiberado;
    QComboBox* dbcTipoLiberado;
    QLineEdit* dbeObservacao;
    QLineEdit* dbeMotivo;
    QPushButton* btnConfirmaLim;
    QPushButton* btnCancelaLim;

private:
    void confirma();
    int m_id;
    Currency m_valorNota, m_novoValor;
    int m_funcionario;
};

// The customer information window: name, observations, credit limit and the persons authorised
// to buy on the account.
class TformvendaInfCliente : public QDialog {
    Q_OBJECT
public:
    TformvendaInfCliente(QWidget* owner, int idCliFor);
    QLabel* lNome;
    QPlainTextEdit* dbmObservacao;
    QLabel* lLimite;
    QTableWidget* dbgAut;
};

// The customer's information window is shown when VE_OBS_CLIENTE is on and the customer has an
// observation or a credit limit.
bool MostraInfCliente(int idCliFor);
