#pragma once
// The deliveries or product assemblies of the sales scheduled for a date range (ENS_AGENDAMENTO,
// written from the sale list), optionally of one fitter.

#include <QDate>
#include <QList>
#include <QString>

namespace EntregasAgendadas {

struct Linha {
    QString numero, cliente, mercadoria, montador, clienteLevou;
    QDate emissao;
    int volumes = 0;
};
// `montagem` false: the deliveries dated in the range; true: the assemblies dated in the range,
// of the fitters whose nickname contains `apelido` when given.
QList<Linha> Lista(bool montagem, const QDate& de, const QDate& ate, const QString& apelido);
// "Relação de entrega agendada para a data:" + both dates, or "Relação de montagem agendada para
// a data:" + the first.
QString Titulo(bool montagem, const QDate& de, const QDate& ate);

} // namespace EntregasAgendadas
