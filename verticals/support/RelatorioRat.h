#pragma once
// The service report (RAT) the technician takes to the customer: the agenda entry's number as
// text and as an Interleaved 2 of 5 bar code, the customer, the contracted software, the requests
// of the entry with their conclusions, and the fields filled in by hand at the visit.

#include "platform/report/Definicao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace RelatorioRat {

// "RAT/Detalhamento" (the usual one), "RAT/Preventiva" (adds the preventive-maintenance text) and
// "RAT/Programação" (a taller body, without the visit's detail box).
enum class Modelo { Detalhamento, Preventiva, Programacao };

struct Pedido {
    QString obs, solicitante, obsConclusao;
};

struct Dados {
    int idAgendamento = 0;
    QDate emissao;
    QTime saida;
    QString empresa, cliente, endereco, fone, contrato, tecnico;
    QList<Pedido> pedidos;
    QString preventiva;
    QImage logo;
};

// Characters of a body line.
constexpr int LarguraLinha = 95;
// The body's lines: each request's description and requester, its conclusion (a line that is only
// "Obs.Conclusão:" left out) and a blank line; for the preventive model the preventive text after.
QStringList LinhasCorpo(const QList<Pedido>& pedidos, const QString& preventiva, Modelo m);
// Lines the body holds on the half page: 17, or 21 for the programming model.
int Capacidade(Modelo m);
// How far (mm) everything below the body moves down for a body of `linhas` lines.
double Deslocamento(int linhas, Modelo m);

// The entry's data from the database: its requests in order, the customer's address record and
// contracts, the technician who attended it; the preventive text of request 0.
Dados Carrega(int idAgendamento, const QDate& emissao, const QTime& agora);

Relatorio::Definicao Definicao(const Dados& d, Modelo m);

} // namespace RelatorioRat
