#pragma once
// Cells of the small lists of the accounts windows that sort by what they hold (a date, an
// amount) rather than by the text shown, when the user clicks a column title.

#include <QHeaderView>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVariant>

class ItemOrdenavel : public QTableWidgetItem {
public:
    ItemOrdenavel(const QString& texto, const QVariant& chave) : QTableWidgetItem(texto), m_chave(chave) {}
    bool operator<(const QTableWidgetItem& outro) const override
    {
        const auto* o = dynamic_cast<const ItemOrdenavel*>(&outro);
        if (!o) return QTableWidgetItem::operator<(outro);
        return QVariant::compare(m_chave, o->m_chave) == QPartialOrdering::Less;
    }

private:
    QVariant m_chave;
};

// A read-only list with the given titles, whole rows selected, sorted by a click on a title.
inline void PreparaGradeOrdenavel(QTableWidget* g, const QStringList& titulos)
{
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSortingEnabled(false);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->horizontalHeader()->setSectionsClickable(true);
    QObject::connect(g->horizontalHeader(), &QHeaderView::sectionClicked, g, [g](int coluna) {
        g->sortItems(coluna, Qt::AscendingOrder);
    });
}
