#pragma once
// The cheque register's list: the cheques of one direction ("R" received, "P" issued) by their
// situation and issue period, or found by one of its columns with a criterion, the typed text
// always bound as a value; and the correction of a cheque's written data and events.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct ConsultaCheques {
    QString sql;          // the whole statement on VW_CHEQUES, "?" for each value
    QVariantList valores;
};

// Situations of the register, in the order of its radio group.
namespace SituacaoCheque {
constexpr int EmAberto = 0, Compensado = 1, Baixados = 2, Devolvidos = 3, Todos = 4;
}
ConsultaCheques FiltroSituacaoCheques(const QString& tipo, int situacao, const QDate& inicio, const QDate& fim);

// Columns the search may use: the grid's titles in upper case, sorted, with their view column.
const QList<std::pair<QString, QString>>& CamposBuscaCheque();
const QStringList& CriteriosBuscaCheque();   // "COMECE", "CONTENHA", "IGUAL", "QUALQUER TERMO", "TODOS OS TERMOS"
// The search by a column (a title of CamposBuscaCheque) and a criterion; an empty text or an
// unknown column gives an empty statement.
ConsultaCheques FiltroTextoCheques(const QString& tipo, const QString& campo, const QString& criterio, const QString& texto);

// One cheque as the register edits it.
struct DadosCheque {
    int id = 0, codBanco = 0, idCliFor = 0;
    QString tipo, agencia, numero, emitente, historico, observacao, nomeCliFor;
    Currency valor;
    QDate emissao, vencimento, baixa, compensado;
    bool devolvido = false;
};
DadosCheque LeCheque(int idCheque);
// Writes the register's columns of the cheque (never its value, kind or status).
void GravaCheque(const DadosCheque& c);
