#pragma once
// The services of a service order or service note (ENS_SERVICOSOS), without the window: a line
// checked and written with its walk-in row, the service totals of the service order and the note's
// value brought along in the same transaction; the price of a service for the vehicle's engine
// type; the commission split of an apportioned line among employees, exact to the cent.

#include "platform/core/Currency.h"
#include "sales/RecusaVenda.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Who performs a service line (the type box: "Interno", "S/Comis.", "Externo", "Rateado").
namespace TipoServico {
inline const QString Interno = QStringLiteral("I");
inline const QString SemComissao = QStringLiteral("S");
inline const QString Externo = QStringLiteral("X");
inline const QString Rateado = QStringLiteral("R");
// The stored type of the box's item (0 to 3), and back.
QString DoItem(int item);
int Item(const QString& tipo);
} // namespace TipoServico

struct LinhaServico {
    int idServicoOS = 0;           // 0 for a new line
    int idMovimento = 0;
    bool cadastrado = true;        // a registered service, else a walk-in one with its own name and accounts
    int codServico = 0;
    QString nome;                  // walk-in: its name
    int codCentroCusto = 0;        // walk-in: its cost centre and account
    int codPlanoConta = 0;
    QString tipo = TipoServico::Interno;
    int idFuncionario = 0;         // "Interno" and "S/Comis."
    int codTerceiro = 0;           // "Externo"
    Currency valor;                // unit price
    double quantidade = 1;
    Currency desconto;
    QVariant aliquotaIss;          // null: the service's own
    std::optional<Currency> precoCusto;   // an outside service's cost
    int idLancou = 0;              // the employee identified for services
    QDate data;                    // the session date (new lines)
};

// The register row of a service (what a line and the scheduling read of it).
struct ServicoCadastrado {
    bool existe = false;
    QString nome;
    Currency valor;
    QVariant aliquotaIss;
    int codCentroCusto = 0, codPlanoConta = 0;
    int mesesAgendamento = 0, kmAgendamento = 0;
    bool agenda = false;           // EXECUTAR_AGENDAMENTO "S"
};
ServicoCadastrado LeServico(int codServico);
// The price of a service for an engine type: its row for that engine when not 0, else its own price.
Currency PrecoServicoMotor(int codServico, int codMotor);

// Checks and writes a line (the incomplete-line message of the service panel when refused: nothing
// written); the column its type does not use cleared; the service order's totals and the note's
// value follow, in one transaction. `orcamento`: a walk-in line needs no cost centre nor account.
RecusaVenda GravaServico(LinhaServico& linha, bool orcamento);
// Deletes a line with its commission split and walk-in row; the totals follow.
void ExcluiServico(int idServicoOS);

// The service order's totals from its lines: internal (every type but "Externo") and outside
// values; with the discount per line (TIPODESCONTO 2) the sum of the lines' discounts and a 0
// percentage, else the percentage applied to the internal value when there is a discount;
// `zeraDescontos` clears every line's discount first. Then the note's value. Joins the caller's
// transaction.
void AtualizaTotaisServicos(int idMovimento, bool zeraDescontos = false);
// The note's goods total and value as the note window keeps them, from its stored rows.
void TotalizaNotaGravada(int idMovimento);

// --- commission split ------------------------------------------------------------------------

// `total` split by percentages: each share rounded to the cent (ties to the even cent); when the
// percentages make 100 the last share takes what the others leave, so the shares sum to `total`.
QList<Currency> RateiaValor(Currency total, const QList<double>& percentuais);

struct ParteComissao {
    int idFuncionario = 0;
    double percentualBase = 0;     // the employee's share of the line, %
    double comissao = 0;           // the employee's commission rate, %
    Currency base, baseLiquida;    // written: the share of VALOR × QUANTIDADE, and of that less the line's discount
};
// The split of a line ("Rateado"), replacing the one it had: refused unless every share has an
// employee and the shares make 100 %. The bases are worked out and written.
RecusaVenda GravaRateioComissao(int idServicoOS, QList<ParteComissao>& partes);
QList<ParteComissao> RateioComissao(int idServicoOS);
