#pragma once
// Monthly billing of the technical-assistance contracts (ASS_CLIFORCONTRATO): per principal payer
// of valid contracts one receivable, one outgoing service note waiting for its number in the
// invoice batch, its service line and cost split, and, for bank collection, a bank-slip lot row.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace FaturamentoAssistencia {

// One contract as the billing window lists it (every contract, regular or not), by principal.
struct LinhaContrato {
    int idCliFor = 0;    // the principal payer
    int codCf = 0, numeroContrato = 0, diaVencimento = 0;
    QString nomePrincipal, nome, situacao, tipoContrato, documento, vencimento, banco;
    Currency valor;
    QDate inicio, final, ultimaParcela;
};
QList<LinhaContrato> ListaContratos();

// One billing row: the principal's active, regular contracts of the same billing data, summed.
struct LinhaFaturamento {
    int idCliFor = 0;    // the principal payer
    int codCf = 0;
    QString nomePrincipal, pessoa;
    int codBanco = 0, tipoVencimento = 0, diaVencimento = 0, codTipoDocumento = 0;
    QString notaFiscal;
    QDate ultimaParcela;
    Currency valor;
    QList<int> contratos;
};
// Ordered by the principal's name.
QList<LinhaFaturamento> ListaFaturamento();

// "Informe o Mês/Ano Inicial!" / "Mês/Ano Inicial inválido!" (qual "Inicial" or "Final").
QDate MesDoTexto(const QString& mesAno, const QString& qual);

// The document of a principal's month: code "00000", "-", month "MM" and year "YY".
QString DocumentoDoMes(int codCf, const QDate& mes);

// Whether the row is billed in this month: contracts billed every six months (2) or once a year
// (3) with the due date of their last instalment are billed when that date plus 5 or 11 months
// falls in the month; every other row every month.
bool FaturaNoMes(const LinhaFaturamento& l, const QDate& mes);

struct Resultado {
    int geradas = 0;
    QStringList processados;   // the principals' names, as they were processed
};
// Bills the months from `inicial` to `final` (at most the first twelve), each principal-month in
// one transaction under a lock of the principal's register row; a month whose document already
// exists is passed over (decided from the database at that moment). With `idCliForUnico` above 0
// only that principal is billed. The billed contracts keep the due date of their new instalment as
// the date of their last one. `progresso(feitos, total)` after each row.
Resultado Fatura(const QDate& inicial, const QDate& final, int idCliForUnico = 0,
                 const std::function<void(int, int)>& progresso = {});

} // namespace FaturamentoAssistencia
