#include "platform/data/DBGrid.h"

#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"

#include <QHeaderView>

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::tituloClicado);
}

void DBGrid::setDataSet(DataSet* ds)
{
    if (m_modelo) {
        setModel(nullptr);
        delete m_modelo;
        m_modelo = nullptr;
    }
    if (m_ds) disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (!ds) return;
    m_modelo = new ModeloGrade(ds, this);
    setModel(m_modelo);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        if (m_sincronizando || !m_ds || !atual.isValid() || atual.row() == m_ds->linhaAtual()) return;
        m_sincronizando = true;
        try {
            m_ds->setRecNo(atual.row() + 1);
        } catch (...) {
            // The dataset refused to move (pending details, a refused post): the grid follows it back.
        }
        m_sincronizando = false;
        seguirDataSet();
    });
    connect(ds, &DataSet::rolou, this, &DBGrid::seguirDataSet);
    connect(ds, &DataSet::recarregado, this, &DBGrid::seguirDataSet);
    seguirDataSet();
}

void DBGrid::seguirDataSet()
{
    if (m_sincronizando || !m_ds || !m_modelo) return;
    int linha = m_ds->linhaAtual();
    if (linha < 0 || linha >= m_modelo->rowCount()) return;
    QModelIndex atual = currentIndex();
    if (atual.isValid() && atual.row() == linha) return;
    m_sincronizando = true;
    setCurrentIndex(m_modelo->index(linha, atual.isValid() ? atual.column() : 0));
    m_sincronizando = false;
}

QString DBGrid::campoDaColuna(int coluna) const
{
    if (!m_modelo || !m_ds) return QString();
    int campo = m_modelo->campoDaColuna(coluna);
    return campo >= 0 ? m_ds->Fields(campo).FieldName() : QString();
}
