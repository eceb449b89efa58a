#pragma once
// The software contracts of the customers (SFT_CLIFORCONTRATO): the list of contract customers by
// kind of billing with their situation, the customer's contracted software as the register and
// the service report show it, and the monthly instalments of the contracts.

#include "platform/core/Currency.h"
#include "verticals/support/ParcelaServico.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ContratosSoftware {

// One row per contract customer (category SF_CATEGORIA) and kind: the active contracts that are
// grouped into one slip ("AGRUPADO") or billed separately ("SEPARADO").
struct LinhaContrato {
    int idCliFor = 0;
    int codCf = 0;
    QString nome, nomeFantasia, pessoa;
    bool agrupado = false;
    Currency valor;
    int qtContrato = 0;
    QString situacao;   // "NORMAL" or "IRREGULAR"

    QString tipoContrato() const { return agrupado ? QStringLiteral("AGRUPADO") : QStringLiteral("SEPARADO"); }
};
// Ordered by trade name.
QList<LinhaContrato> ListaContratos();

// "IRREGULAR" when an active contract of the customer of this kind lacks its start or end date,
// value, due day, collection bank or contract type; else "NORMAL".
QString SituacaoContrato(int idCliFor, bool agrupado);

// The customer's active contracts (contract-customer category) as "SOFTWARE(MAN)/OUTRO(LOC)": LOC
// for a contract type whose name holds "ALUGUEL" or "LOCAÇÃO". Empty when there is none.
QString ListaSoftwaresContrato(int idCliFor);

// --- monthly instalments -------------------------------------------------------------------
// The month typed as "MM/YYYY": "Informe o Mês/Ano!" when blank, "Mês/Ano inválido!" when it is
// not a month (both ParcelaServico::Recusa).
QDate MesDoTexto(const QString& mesAno);

// Issue date: the due day in the month, lowered to the month's last day; due date one month later
// (the next month's last day when the day does not exist there); the history text (40 characters).
struct Datas {
    QDate emissao, vencimento;
    QString historico;
};
Datas DatasDaParcela(int diaVencimento, const QDate& mes);

// The document of a customer's month: code "00000", "-", month and year "MMYYYY".
QString DocumentoDoMes(int codCf, const QDate& mes);

struct Resultado {
    int geradas = 0;
    QStringList avisos;   // contracts that start after the month (one text per contract)
};
// Generates the month's instalments of the list rows from `inicio` on (only those of the customer
// `idCliForUnico` when above 0). Each customer is written in one transaction of its own, under a
// lock of its register row, and is passed over when its month was already generated (decided from
// the database at that moment, so a second run, here or at another workstation, writes nothing).
// `progresso(feitos, total)` is called after each customer.
Resultado GeraParcelas(const QDate& mes, const QList<LinhaContrato>& lista, int inicio = 0, int idCliForUnico = 0,
                       const std::function<void(int, int)>& progresso = {});

} // namespace ContratosSoftware
