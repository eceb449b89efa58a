/*
 * Builds read-only tables and date boxes, and ties an integer key to each table row.
 * PreencheLinhaSimples stores the key as user data in the cell of column 0, and ChaveDaLinhaAtual
 * reads it back from there.
 */
#include "platform/ui/GradeSimples.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTableWidget>

QTableWidget* NovaGradeSimples(QWidget* dono, const char* nome, const QStringList& titulos)
{
    auto* g = new QTableWidget(0, int(titulos.size()), dono);
    g->setObjectName(QLatin1String(nome));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void PreencheLinhaSimples(QTableWidget* grade, int linha, const QStringList& textos, int chave, const QList<int>& numericas)
{
    // Row `linha` must already exist, since the table is not grown here. Texts beyond the last
    // column are dropped, and the table owns the items it is given.
    for (int c = 0; c < textos.size() && c < grade->columnCount(); ++c) {
        auto* i = new QTableWidgetItem(textos[c]);
        if (numericas.contains(c)) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (c == 0) i->setData(Qt::UserRole, chave);
        grade->setItem(linha, c, i);
    }
}

int ChaveDaLinhaAtual(const QTableWidget* grade)
{
    const int l = grade->currentRow();
    // A row whose first cell was never filled also gives 0, so a stored key of 0 looks like no
    // selection.
    return l < 0 || !grade->item(l, 0) ? 0 : grade->item(l, 0)->data(Qt::UserRole).toInt();
}

QDateEdit* NovoCampoDataSimples(QWidget* dono, const char* nome)
{
    auto* d = new QDateEdit(dono);
    d->setObjectName(QLatin1String(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}
