/*
 * Fills the member and plate combo boxes from the database and builds read-only grids; each entry
 * carries its id as item data, so a window can read the choice without parsing the text.
 */
#include "verticals/cooperative/ListasCooperativa.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QTableWidget>

namespace Cooperativa {

void PreencheAssociados(QComboBox* c, int vazio)
{
    // Appends without clearing, so a second call on the same box would list the members twice.
    c->addItem(QString(), vazio);
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, NOME FROM VW_CADCLIFOR WHERE PESSOA IN ('F', 'J') AND TIPO IN ('C', 'A') "
                                                "ORDER BY NOME"));
    while (m.next()) c->addItem(m.value(1).toString().trimmed(), m.value(0).toInt());
}

void PreenchePlacas(QComboBox* c, int idCliFor)
{
    // Cleared first, so the box can be refilled whenever the member changes.
    c->clear();
    c->addItem(QString(), 0);
    if (idCliFor <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODVEICULO, PLACA FROM COP_VEICULO WHERE ID_CLIFOR = ? ORDER BY PLACA"), {idCliFor});
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}

QTableWidget* NovaGrade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = Nomeado(new QTableWidget(0, int(titulos.size()), pai), nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

} // namespace Cooperativa
