#pragma once
// The delivery and assembly schedule of a sale: one row per sold product, with the fitter, the
// delivery and assembly dates and whether the customer took the goods.

#include <QDate>
#include <QList>
#include <QString>

struct AgendamentoEntrega {
    int id = 0;
    QString mercadoria;
    int volumes = 0;
    bool clienteLevou = false;
    QDate entrega, montagem;
    int idMontador = 0;
};
// The sale's rows; when it has none, one per product line is made first ("N", no dates). `criou`
// tells which happened ("Esta venda já possui um agendamento de entrega/montagem" otherwise).
QList<AgendamentoEntrega> AgendamentoDaVenda(int idMovimento, bool& criou);
void GravaAgendamentoEntrega(const AgendamentoEntrega& a);
