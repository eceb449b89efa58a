#pragma once
// The NFC-e of a point-of-sale sale: composed from the database and the payment closing into the
// engine's document list, signed, sent synchronously, and its outcome recorded on the sale's
// fiscal note and movement; and the service-status check that sets the form of issue.
//
// Outcome of a send: authorised in the normal form of issue → STATUS_NFE_NFCE "A" and the closing
// date; every other outcome (rejection, no answer, offline contingency) → "N" and no closing
// date, which the main program's pending NFC-e panel lists and sends again.

#include "platform/core/Currency.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace nfe {
class TFisNFe;
}

namespace Ecf {

// The payment closing's fields the composition reads. The composition sets each payment amount it
// takes to 0, so that the next payment group takes the next kind.
struct PagamentoNFCe {
    int tipoDesconto = 0;   // 0 "R$", 1 "%"
    Currency desconto;
    Currency acrescimo;     // added at the conclusion
    Currency dinheiro, cheque, cartao, cartaoDebito, crediario;
    int formas = 0;         // 0..4: "1 Forma de pagamento" .. "5 Formas de pagamento"
    Currency troco;
};

// The sale as the sale screen shows it.
struct VendaNFCe {
    int idMovimento = 0;
    int idCliFor = 0;
    QString nomeCliente;
    QString numero;         // the movement's NUMERO
};

// What the installation sets for card payments.
struct CartaoNFCe {
    QString cnpjCredenciadora;   // empty: not informed
    QString autorizacao;         // empty: not informed
};

// The composition stopped after its check: the message for the operator; nothing was written.
class ComposicaoInterrompida : public std::runtime_error {
public:
    explicit ComposicaoInterrompida(const QString& m) : std::runtime_error(m.toStdString()), m_mensagem(m) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// Appends the sale's NFC-e to the engine's (empty) list, writes the note total with the surcharge
// and the payment totals (one transaction), signs it and builds its XML. `formaEmissao` and
// `ambiente` are the settings file's positions; `formaEmissaoTela` the NFC-e form's choice.
// Throws ComposicaoInterrompida (no postal code, NCM or CEST code type) before writing anything.
void GerarNFCe(nfe::TFisNFe& motor, const VendaNFCe& venda, PagamentoNFCe& pagamento, int formaEmissao, int ambiente,
               int formaEmissaoTela, const CartaoNFCe& cartao);

struct ResultadoEnvio {
    bool falhou = false;        // the send raised an error
    QString erro;               // its message
    int cStat = 0;
    QString xMotivo;
    QString status;             // "A" or "N", as recorded
    bool autorizada = false;    // cStat 100
    QString chave, arquivo;
    QString resposta, respostaCompleta;
    QStringList dados;          // the lines of the "Dados" page
};

// Sends the list (batch "1", synchronous, printing the authorised document through the engine's
// DANFE component) and records the outcome for the movement. `formaEmissao` reads the settings
// file's form of issue afresh (it is asked twice, as the file may change meanwhile).
ResultadoEnvio EnviaNFCe(nfe::TFisNFe& motor, int idMovimento, const std::function<QString()>& formaEmissao);

// What the sale's NFC-e came to, for the payment closing: issued (authorised, or signed in the
// offline form of issue to be sent later) — the sale is done; otherwise the reason, in Portuguese,
// and the sale stays to be concluded again.
struct DesfechoNFCe {
    bool emitida = false;
    QString motivo;
};

// The sale's NFC-e could not be sent (settings missing, a check of the composition): the sale
// stays pending for the main program (STATUS_NFE_NFCE "N", no closing date).
void MarcaNFCePendente(int idMovimento);

struct ResultadoStatus {
    int cStat = 0;
    QString xMotivo;
    bool emOperacao = false;    // 107
    QString resposta, respostaCompleta;
    QStringList dados;
};
// The service status of the configured state and environment (errors propagate).
ResultadoStatus ConsultaStatusServico(nfe::TFisNFe& motor);

QString MensagemServicoOffLine();

} // namespace Ecf
