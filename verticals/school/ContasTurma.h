#pragma once
// "Relatório de Contas por Turma": a year's receivables as one line per pupil and class with the
// sum of each month's instalments, grouped by class (the class of the enrolment an instalment was
// generated for; receivables of no enrolment under an empty class name).

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>

namespace ContasTurma {

struct Filtro {
    int ano = 0;
    int codTurma = 0;
    int codClassificacao = 0;
    int codTipoDocumento = 0;
    bool baixadas = false;      // "Baixadas"; else "Em Aberto"
    bool sairJuros = false;     // open instalments with interest and fine as of the server date
    int idCliFor = 0;
    int codBanco = 0;
};

struct Linha {
    QString nome, telefone, turma;
    std::array<Currency, 12> mes{};
};

// The school year a window proposes: this year, or the next one from November on.
int AnoInicial(const QDate& hoje);

// "Relatório das Contas - Em aberto - Dt.vencimento: 01/01/2026 à 31/12/2026".
QString Cabecalho(const Filtro& f);

// The statement (every value bound) as the SQL panel shows it, and its rows.
QString Comando(const Filtro& f);
QList<Linha> Linhas(const Filtro& f);

// The printed report: one line per pupil and class with the twelve months and the phone, a group
// per class headed by its name and the column titles and closed by "TOTAL TURMA:" with each month's
// sum, "TOTAL GERAL:" after the last class; each class on a page of its own with `paginaPorTurma`.
// `logomarca` is the logo file ("" = none).
Relatorio::Definicao Definicao(const QList<Linha>& linhas, const QString& cabecalho, bool paginaPorTurma, const QString& logomarca);

} // namespace ContasTurma
