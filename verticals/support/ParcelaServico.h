#pragma once
// A contract's monthly billing as written to the database: the receivable instalment, the
// outgoing service movement with its fiscal-note row and service lines, the instalment's cost
// split, and (when asked) its bank-slip lot row and its place in the service-invoice batch. The
// software contracts and the technical-assistance contracts bill through it.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace ParcelaServico {

// A refusal of the contract billing, with the message the user reads.
class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

struct LinhaServico {
    int codServico = 0;
    Currency valor;
    Currency aliquotaIss;
    QString cadastrado;   // "S", or empty to leave the column empty
};

struct LinhaRateio {
    int codCentroCusto = 0;
    int codPlanoConta = 0;
    Currency valor;
};

struct LinhaLote {
    QString instrucao1, instrucao2, instrucao3, instrucao4, instrucao60;
    QString status;       // empty: none
};

struct Parcela {
    // the instalment
    int idCliFor = 0;
    int codBanco = 0;
    Currency valor;
    QString duplicata, docOriginal, historico;
    QDate emissao, vencimento;
    int codClassificacao = 0, codMoeda = 0, codTipoDocumento = 0;
    // the movement and its fiscal note
    QString numero;
    QDate fechamento;
    int codTipoNota = 0, codCondicao = 0, codCfop = 0;
    Currency valorIss;
    QList<LinhaServico> servicos;
    QList<LinhaRateio> rateio;   // rows with the same centre and plan are summed
    std::optional<LinhaLote> lote;
    bool filaNotas = false;      // queued for the batch invoice issue (ENS_LOTENOTA, "E")
    QDate lancamento;            // the server's date of the run (entry and register dates)
    QTime hora;                  // and its time
};

struct Gravada {
    int idConta = 0;
    int idMovimento = 0;
};

// Writes the billing in the caller's transaction. The split percentages are each row's share of
// the instalment with four decimals, the last row taking what makes them 100. Refuses a split row
// without cost centre or plan of accounts before writing anything.
Gravada Grava(const Parcela& p);

// Locks the customer's register row until the caller's transaction ends, so that two workstations
// billing the same customer take turns, then tells whether an account with this document already
// exists (accounts and movements marked deleted are not counted). `email` and `nome` receive the
// customer's when given.
bool TravaEJaFaturado(int idCliFor, const QString& docOriginal, QString* email = nullptr, QString* nome = nullptr);

// The customer's open receivables due on or before `hoje` (deleted ones and those of deleted
// movements left out).
Currency ValorEmAtraso(int idCliFor, const QDate& hoje);

} // namespace ParcelaServico
