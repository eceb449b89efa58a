#pragma once
// The cooperative's monthly fees: for one month, one receivable per member with his active
// vehicles' fees, category additions, vehicle extras and fixed part, its split over the plans of
// accounts, its per-vehicle breakdown and, for a member collected by a bank, its slip-lot row.
// A member who already has the month's fee is skipped.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace Cooperativa {

// "MM/YY" to the first day of that month; invalid when it is not a month.
QDate MesDaMensalidade(const QString& mesAno);

// One candidate vehicle of a member without the month's fee (exit empty, fee multiplier, due day
// and bank set, adhesion on or before the date), by member name.
struct CandidatoMensalidade {
    int idCliFor = 0, codigo = 0, codVeiculo = 0, qteMensalidade = 0, diaVencimento = 0, codBanco = 0;
    QString nome, placa, modelo, banco;
    QDate adesao;
    Currency valorVeiculo, valorAgregado, addMensalidade, cotas;
};
// Throws RecusaCooperativa "Mês/Ano Inválido!" for a text that is no month.
QList<CandidatoMensalidade> CandidatosMensalidade(const QString& mesAno, const QDate& adesaoAte, int idCliFor = 0);

// Due date and history of a member's fee (CP_BOL_ANTECIPA 1..5, other).
struct VencimentoHistorico {
    QDate vencimento;
    QString historico;
};
VencimentoHistorico VencimentoMensalidadeCooperativa(int dia, const QDate& mes, int antecipa);

struct OpcoesMensalidadeCooperativa {
    QString mesAno;               // "MM/YY"
    QDate adesaoAte;
    int idCliFor = 0;             // 0: every member
    QString instrucao1, instrucao2;
    QDate hoje;                   // the workstation's date (DTEMISSAO)
    std::function<void(int feitos, int total)> progresso;   // after each member, when given
};
extern const QString MsgAdicionalSemPlano;
// Generates the month's fees in one transaction: every member is checked against the database as
// the run reaches him (so a member whose fee another run wrote meanwhile is skipped). Returns how
// many receivables were created. Throws RecusaCooperativa (nothing written) for an invalid month,
// an extra type without cost centre or plan, or missing plans of accounts.
int GeraMensalidadesCooperativa(const OpcoesMensalidadeCooperativa& o);

// A member's registration, adhesion and analysis fees in one receivable ("TX-" and its id), split
// over the plans of accounts of the fees given (CP_PC_TXINSCRICAO, CP_PC_TXADESAO, CP_PC_TXANALISE)
// in the default cost centre.
struct TaxasAssociado {
    int idCliFor = 0;
    QDate vencimento;
    Currency inscricao, adesao, analise;
    int codBanco = 0;   // the collection place
};
// Writes the receivable and its split in one transaction and returns its id. Throws
// RecusaCooperativa (nothing written) without a due date ("Digite o vencimento!"), without a
// positive total ("Digite algum valor!") or when a plan of accounts or the cost centre is not set.
int GeraTaxasAssociado(const TaxasAssociado& t);

} // namespace Cooperativa
