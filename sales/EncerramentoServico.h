#pragma once
// The end of a service order's work and its billing in parts, without the window: "Encerrar"
// (the end stamped on the service order, or on the note; with measurements in use a note without
// instalments is closed and its goods sent for billing as a measurement), and the measurements of
// the service lines, each a dated value that never passes the line's remaining balance, even when
// two workstations measure the same line at once.

#include "platform/core/Currency.h"
#include "sales/RecusaVenda.h"

#include <QDate>
#include <QList>
#include <QString>

// --- "Encerrar" -------------------------------------------------------------------------------

// Measurements in use (VE_EXIBIR_MEDICAO) and the note's services not wholly measured: the
// refusal "Há medições pendentes!", else none.
RecusaVenda PendenciaMedicao(int idMovimento);

struct PedidoEncerramento {
    int idMovimento = 0;
    int idFuncionario = 0;   // who closes (identified by the right's password)
    QDate data;              // the session date
};
struct ResultadoEncerramento {
    bool encerrado = false;
    bool enviadaFaturamento = false;   // closed as a note and its goods sent for billing
    RecusaVenda recusa;
};
// One transaction: the note held; pending measurements refused; with measurements in use and a
// kind without instalments the note closed and its net goods (when above 0) written as the goods
// measurement (one per note); then the end of the work on the service order (service notes) or on
// the note. A service already closed (here or at another workstation) is refused.
ResultadoEncerramento GravaEncerramento(const PedidoEncerramento& pedido);

// The right "Encerrar Serviço" asked with a password: the employee who closes, or 0 (refused,
// cancelled, or the right not set to ask for a password: its message shown through `perguntas`).
int FuncionarioDoEncerramento(const PerguntasVenda& perguntas);

// --- measurements -----------------------------------------------------------------------------

struct Medicao {
    int idMedicao = 0;        // 0 for a new one
    int idMovimento = 0;
    int idServicoOS = 0;      // the service line measured
    QDate data;
    Currency valor;
    QString observacao;
};
// The service line's balance: VALOR × QUANTIDADE less its measurements (less the one being changed).
Currency SaldoMedicaoLinha(int idServicoOS, int excetoMedicao = 0);
// The note's measured total and what its services (the service order's value) still have to measure.
struct TotaisMedicao {
    Currency total, saldo;
};
TotaisMedicao TotaisMedicaoNota(int idMovimento);

// Writes a measurement with its line held: refused (nothing written) above the line's balance
// ("Valor lançado ultrapassou o saldo da medição!\r\rSaldo:" + the balance), without a service line,
// value or date, or when it was billed meanwhile. Sets the new measurement's key.
RecusaVenda GravaMedicao(Medicao& medicao);
// Deletes a measurement not billed yet.
RecusaVenda ExcluiMedicao(int idMedicao);

// --- service invoice of the lines ---------------------------------------------------------------

struct NotaFiscalServico {
    QVariant numero;          // null clears it
    QDate emissao;
    QString observacao;
};
// The service invoice of one line, or (idServicoOS 0) of every service line of the note.
void GravaNotaFiscalServico(int idMovimento, int idServicoOS, const NotaFiscalServico& nf);
