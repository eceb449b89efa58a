#pragma once
// A pupil's enrolment in a class with the year's tuition: one receivable per month made of up to
// three parts (course, teaching material, additional fee), its cost split by part and, for bank
// collection, its row in the slip lot; the class change of an enrolment and the alphabetical
// renumbering of a class.

#include "platform/core/Currency.h"
#include "verticals/school/RecusaEscola.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace Matricula {

// The discount on the course value: R(percentage × value ÷ 100), ties to even.
Currency DescontoDoPercentual(Currency valor, double percentual);
// The percentage of a discount value, to 5 places; refused when the course value is zero.
double PercentualDoDesconto(Currency desconto, Currency valor);

struct Plano {
    Currency liquido;              // net course value
    Currency matricula;            // enrolment fee: the first course part when above zero
    int parcelas = 0;              // course instalments
    Currency material, primeiroMaterial;
    int parcelasMaterial = 0, mesMaterial = 0;   // first material month 1..12 (0: none chosen)
    Currency taxa;
    int parcelasTaxa = 0, mesTaxa = 0;
    QDate primeiroVencimento;
};

struct Mensalidade {
    QDate vencimento;
    Currency curso, material, taxa;
    QString historico;   // "MENS:109,09 MD:50,00 TX:10,00"
    Currency valor() const { return curso + material + taxa; }
};

// The months of a plan. Each due date is the previous one advanced by a calendar month (the day a
// short month lost stays lost). The last instalment of each part takes what makes the part's
// total exact; a part whose months run past the course months goes on until it is billed whole,
// across the year's end too. Months in which no part falls are left out (nothing of value zero is
// billed).
QList<Mensalidade> Mensalidades(const Plano& p);

struct Pedido {
    int idCliFor = 0;
    int codTurma = 0;
    QDate dtMatricula;
    int codBanco = 0;        // collection place
    bool semParcelas = false;
    Plano plano;
};

// The confirmation's checks, in the window's order; the refusal names the field to focus
// ("turma", "parcelas", "vencimento", "mesMaterial", "mesTaxa").
void Valida(const Pedido& p);

struct Gravada {
    int idMovimentoEscola = 0;
    QList<int> contas;
};
// Checks, then writes the enrolment, its receivables, their splits and slip-lot rows in one
// transaction: all of it or nothing.
Gravada Grava(const Pedido& p);

// "Alterar Turma": the enrolment's class, reason, dates (no enrolment date keeps the stored one;
// no leaving date empties it). Receivables are not touched.
struct Alteracao {
    int idMovimentoEscola = 0;
    int idCliFor = 0;
    int codTurma = 0;
    QString motivo;
    QDate dtMatricula, dtSaida;
};
void AlteraTurma(const Alteracao& a);

// Deletes an enrolment: refused when a receivable of it is paid ("Há parcelas quitadas para esta
// turma!"); otherwise its receivables are deleted through the deletion record and the enrolment
// marked deleted, all in one transaction.
void ExcluiMatricula(int idMovimentoEscola);

// The class's pupils (deleted enrolments left out, pupils who left included) numbered 1, 2, 3 …
// in name order, the enrolment-date marks cleared; one transaction.
void RenumeraAlfabetica(int codTurma);

} // namespace Matricula
