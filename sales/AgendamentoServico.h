#pragma once
// The next service of a customer's vehicle, scheduled from a service line whose service asks for
// it: the proposed date from the service's interval in months and kilometres and the vehicle's
// average per month, and the appointment written (ENS_SERVICO_AGENDADO).

#include "sales/RecusaVenda.h"

#include <QDate>
#include <QString>

// The date of the next service: today + the kilometres' months (whole months of interval ÷ average)
// when that comes first, else today + the interval in months; without an average (0 or none),
// the interval in months.
QDate DataProximoServico(const QDate& hoje, int meses, int km, double mediaKmMes);

struct AgendamentoServico {
    int codServico = 0;
    int idMovimento = 0;
    QDate dataAgendamento;
    QString celular;         // with the area code
    bool zap = false;        // contact by mobile messenger
    int idVendedor = 0;
    QString placa, marca, modelo;
    int kmAtual = 0;
};
// What the scheduling box shows at first for a note's service line: the note's vehicle (plate,
// make, model, kilometres, the customer's average) and the customer's first phone.
struct DadosAgendamento {
    AgendamentoServico agendamento;
    double mediaKmMes = 0;
};
DadosAgendamento PreparaAgendamento(int idMovimento, int codServico);
// Writes the appointment (status "A"); "Informe um telefone com DDD" without a phone.
RecusaVenda GravaAgendamento(const AgendamentoServico& agendamento);
