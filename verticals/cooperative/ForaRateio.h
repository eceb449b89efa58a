#pragma once
// Vehicles taken out of the apportionments (while a member is in arrears, say) and put back, with
// a dated record of who did it; and a member's apportioned instalments not yet billed, with the
// part of his share that falls on each vehicle.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Cooperativa {

// Takes out every vehicle taking part today of the member and/or with the plate (both when both
// are given), each with a record of the server's date and time and the employee. One
// transaction; returns how many were taken out. Refused without member and plate.
int InativaVeiculos(int idCliFor, const QString& placa, int idFuncionario);
// Closes every open record of the vehicles (put back today by the employee). One transaction.
void ReativaVeiculos(const QList<int>& codVeiculos, int idFuncionario);

struct RegistroForaRateio {
    int codVeiculo = 0;
    QString proprietario, placa, modelo, marca, usuarioInativou, usuarioReativou;
    QDate dtInativo, dtAtivo;
    QTime hrInativo, hrAtivo;
};
// The open records (ativos false) or the closed ones, by owner and plate.
QList<RegistroForaRateio> RegistrosForaRateio(bool ativos);

struct RateioPendente {
    int numero = 0, parcela = 0;
    QDate emissao, vencimento;
    QString placa;
    Currency valorParcela, cotasCliente, valorCliente, cotasVeiculo, valor;   // valor: the vehicle's part
};
// The member's apportioned, unbilled claim instalments (not reserve funds), one row per vehicle.
QList<RateioPendente> RateiosPendentes(int idCliFor);
// The member of a plate, 0 when none.
int AssociadoDaPlaca(const QString& placa);

} // namespace Cooperativa
