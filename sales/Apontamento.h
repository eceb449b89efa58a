#pragma once
// Time entries and attendances. A time entry records which employee ("Produtivo") works on which
// service line of a service order, from when to when (no end while the work goes on); an employee
// is open on one order at a time. An attendance records a walk-in customer's arrival.

#include "sales/RecusaVenda.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>

#include <optional>

struct Apontamento {
    int id = 0;                // 0 until written
    int idMovimento = 0;       // the service order
    int idFuncionario = 0;
    int idServicosOs = 0;      // the order's service line
    QDate dtInicio;
    QTime hrInicio;
    QDate dtFinal;             // empty while open
    QTime hrFinal;
};

// A new entry started now (server date, server time to the minute).
Apontamento NovoApontamento();
std::optional<Apontamento> LeApontamento(int id);
// Closing an entry: it ends on its start date at the server's time to the minute.
void FechaApontamento(Apontamento& a);
// The service order (TIPO 3) of that number; 0 when none.
int OrdemDoNumero(const QString& numero);
// The order's number and customer's name.
QPair<QString, QString> NumeroEClienteDaOrdem(int idMovimento);
// The service lines of an order (id, description), in their order.
QList<QPair<int, QString>> ServicosDaOrdem(int idMovimento);
// Whether the employee has another open entry on an order other than `idMovimento` (the entry
// `idApontamento` itself left out).
bool FuncionarioApontadoEmOutraOS(int idFuncionario, int idMovimento, int idApontamento);
// Writes the entry (a new one takes its key): refused "Funcionário já apontado para outra OS!"
// when the employee is open on another order, and for an end before the start. An end time
// without an end date ends on the start date.
RecusaVenda GravaApontamento(Apontamento& a);
void ExcluiApontamento(int id);

struct Atendimento {
    int codigo = 0;            // 0 until written
    QString nomeCliente;
    QDate dtChegada;
    QTime hrChegada;
};

// A new attendance arriving now (server date and time).
Atendimento NovoAtendimento();
std::optional<Atendimento> LeAtendimento(int codigo);
// Writes the attendance (a new one takes its key); the name is kept to its 30 characters.
void GravaAtendimento(Atendimento& a);
void ExcluiAtendimento(int codigo);
