#pragma once
// What one member would pay of chosen claim rows (typically when he leaves the cooperative while
// claims wait to be apportioned or billed): the apportionment each row would have over his
// vehicles, saved as a simulation, with his exit date and a receivable for the total.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Cooperativa {

struct LinhaSimulacao {
    int idSinistro = 0, numero = 0, parcela = 0, codVeiculo = 0, veiculos = 0;
    QString nome, terceiro, placa, bo;     // nome: the member who caused the claim
    QDate data;
    Currency valor, cotas, valorTotal;    // valorTotal: the member's part (quotas × value per quota)
    double valorCota = 0;
    QString valorCotaSql;
};
struct Simulacao {
    QList<LinhaSimulacao> linhas;         // by plate, causing member's name and order of calculation
    Currency total;
};
// For each claim row (in order): the amount (instalment, else budget, else whole value; rows
// without one are skipped) over the vehicles active on the occurrence date; the chosen member's
// rows, one per vehicle (porPlaca) or one for all his vehicles, and only the plate given when one
// is typed. Throws RecusaCooperativa when a row has no participating quotas.
Simulacao Simula(const QList<int>& idsSinistro, int idCliFor, bool porPlaca, const QString& placa = QString());

// Saves the simulation under one new ID_SIMULA (server date, the exit date given) in one
// transaction and returns that number.
int GravaSimulacao(int idCliFor, const QDate& saida, const Simulacao& s);
// The member's exit date := the server's date.
void GravaSaidaAssociado(int idCliFor);
// "IDSI:" + the simulation's number as "000000".
QString OrigemSimulacao(int idSimula);

struct SimulacaoGravada {
    int idSimula = 0;
    QDate data;
    Currency valor;
};
QList<SimulacaoGravada> SimulacoesDoAssociado(int idCliFor);
Simulacao CarregaSimulacao(int idSimula);

} // namespace Cooperativa
