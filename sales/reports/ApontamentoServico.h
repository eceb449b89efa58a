#pragma once
// "Relatório do Apontamento": the hours worked on the services of service orders, per worker or
// per order and service, against the service's estimated time.

#include "platform/report/Definicao.h"

#include <QDate>
#include <QString>

#include <vector>

namespace ApontamentoServico {

enum class Agrupamento { Funcionario, OrdemServico, OrdemFuncionario };

struct Filtro {
    QDate inicio, fim;              // on the start date of the entries
    bool encerrados = true;         // "Encerrado" (else "Ativo": entries still open)
    int idFuncionario = 0;          // "Produtivo" (0 all)
    QString apelido;                // its nickname, for the title
    QString numeroOS;               // "Nº OS" as typed (empty all)
    Agrupamento agrupamento = Agrupamento::Funcionario;
    bool novaPagina = true;         // "Saltar página à cada grupo impresso"
};

struct Linha {
    QString grupo;                  // worker, or the order ("OS: " + number) in the order groupings
    QString funcionario;            // worker nickname (the service in the order/service grouping)
    QString servico;
    QString numero;                 // "OS: " + order number
    double horasOS = 0;             // estimated hours
    qint64 tempoOS = 0, tempoReal = 0, diferenca = 0;   // seconds; diferenca = estimate − real
};

std::vector<Linha> Linhas(const Filtro& f);
// The difference as the line prints it: "+" when the real time passed the estimate, else "-".
QString TextoDiferenca(qint64 tempoOS, qint64 tempoReal);
QString Titulo(const Filtro& f);
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca);

} // namespace ApontamentoServico
