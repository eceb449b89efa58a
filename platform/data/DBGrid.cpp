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
        if (m_sincronizando || !m_ds || !atual.isValid() || atual.row() == linhaDoRegistro()) return;
        // Leaving the record being inserted or edited posts it, as moving the dataset does.
        const int insercao = m_ds->linhaEmInsercao();
        const int linha = insercao >= 0 && atual.row() > insercao ? atual.row() - 1 : atual.row();
        m_sincronizando = true;
        try {
            if (insercao >= 0) m_ds->Post();
            m_ds->setRecNo(linha + 1);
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
    int linha = linhaDoRegistro();
    if (linha < 0 || linha >= m_modelo->rowCount()) return;
    QModelIndex atual = currentIndex();
    if (atual.isValid() && atual.row() == linha) return;
    m_sincronizando = true;
    setCurrentIndex(m_modelo->index(linha, atual.isValid() ? atual.column() : 0));
    m_sincronizando = false;
}

int DBGrid::linhaDoRegistro() const
{
    const int insercao = m_ds->linhaEmInsercao();
    return insercao >= 0 ? insercao : m_ds->linhaAtual();
}

QString DBGrid::campoDaColuna(int coluna) const
{
    if (!m_modelo || !m_ds) return QString();
    int campo = m_modelo->campoDaColuna(coluna);
    return campo >= 0 ? m_ds->Fields(campo).FieldName() : QString();
}

void DBGrid::confirmaEdicao()
{
    // Cell editors live on the viewport while open.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!editor->isVisible()) continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}
