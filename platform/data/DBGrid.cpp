/*
 * Shows a dataset's rows in a table view and turns what the user does there into dataset calls.
 * Signals run both ways: a change of the view's row moves the dataset, posting an open record
 * first, and the dataset's moves come back through seguirDataSet; m_sincronizando stops one
 * direction from starting the other. m_refazendo marks model resets, so that only real resizes
 * reach the widths kept by field. Work that must not run inside the event that asked for it
 * (reading rows above, going on to the next column, taking back a focus change) is queued to the
 * event loop.
 */
#include "platform/data/DBGrid.h"

#include "platform/core/Abort.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/data/ErroDados.h"
#include "platform/data/ModeloGrade.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Cell editors: a lookup column offers its list (the shown texts, storing the keys); every other
// column edits its text.
class DelegadoGrade : public QStyledItemDelegate {
public:
    explicit DelegadoGrade(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override
    {
        const Campo* c = campo(indice);
        // A lookup whose list is closed gets the default editor, as there are no rows to offer;
        // setEditorData still handles it, since the cast to a combo box then fails.
        if (!c || c->FieldKind() != TipoConteudo::Lookup || !c->LookupDataSet || !c->LookupDataSet->Active())
            return QStyledItemDelegate::createEditor(pai, opcao, indice);
        auto* combo = new QComboBox(pai);
        DataSet& lista = *c->LookupDataSet;
        const int chave = lista.FieldByName(c->LookupKeyFields).Index();
        const Campo& exibido = lista.FieldByName(c->LookupResultField);
        // RecordCount reads the rest of the list before counting, so the combo offers each row the
        // list's filter lets through, not just the first packet.
        for (int r = 0; r < lista.RecordCount(); ++r)
            combo->addItem(exibido.formata(lista.valorNaLinha(r, exibido.Index())), lista.valorNaLinha(r, chave));
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& indice) const override
    {
        auto* combo = qobject_cast<QComboBox*>(editor);
        const Campo* c = campo(indice);
        if (!combo || !c || c->FieldKind() != TipoConteudo::Lookup) {
            QStyledItemDelegate::setEditorData(editor, indice);
            return;
        }
        const Campo* chave = m_grid->dataSet()->FindField(c->KeyFields);
        const int linha = indice.row();
        // The combo is positioned by the local key field's value, not by the text shown.
        // valorExibido takes rows as displayed, so a record being inserted gives its own typed
        // key.
        QVariant atual = chave ? m_grid->dataSet()->valorExibido(linha, chave->Index()) : QVariant();
        // An empty key, or one not in the list, leaves nothing selected (-1), which setModelData
        // then writes as an empty value.
        combo->setCurrentIndex(atual.isValid() ? combo->findData(atual) : -1);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override
    {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo) {
            QStyledItemDelegate::setModelData(editor, modelo, indice);
            return;
        }
        modelo->setData(indice, combo->currentIndex() < 0 ? QVariant() : combo->currentData(), Qt::EditRole);
    }

private:
    // Field behind a view column, or null when the grid has no model or dataset, or the model maps
    // the column to no field; callers must test it.
    const Campo* campo(const QModelIndex& indice) const
    {
        if (!m_grid->modelo() || !m_grid->dataSet()) return nullptr;
        const int i = m_grid->modelo()->campoDaColuna(indice.column());
        return i >= 0 ? &m_grid->dataSet()->Fields(i) : nullptr;
    }
    DBGrid* m_grid;
};

} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::tituloClicado);
    setItemDelegate(new DelegadoGrade(this));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DBGrid::pedeLinhasAcima);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &DBGrid::pedeLinhasAcima);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int coluna, int, int largura) {
        // Sizes set while the model is being reset are not the user's choice; storing them would
        // overwrite the widths reporLarguras is about to put back.
        if (m_refazendo || !m_modelo) return;
        const QString campo = campoDaColuna(coluna);
        if (!campo.isEmpty()) m_larguras.insert(campo, largura);
    });
}

void DBGrid::reporLarguras()
{
    if (!m_modelo) return;
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        const auto largura = m_larguras.constFind(campoDaColuna(c));
        if (largura != m_larguras.constEnd()) horizontalHeader()->resizeSection(c, *largura);
    }
}

void DBGrid::setDataSet(DataSet* ds)
{
    // The view lets go of the model before it is deleted, and the old dataset is disconnected
    // below, so nothing of the former pair can call the grid again.
    if (m_modelo) {
        setModel(nullptr);
        delete m_modelo;
        m_modelo = nullptr;
    }
    if (m_ds) disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (!ds) return;
    m_modelo = new ModeloGrade(ds, this);
    // Raised before setModel, because attaching the model builds the header's sections and may
    // resize them.
    m_refazendo = true;
    setModel(m_modelo);
    reporLarguras();
    m_refazendo = false;
    connect(m_modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_refazendo = true; });
    connect(m_modelo, &QAbstractItemModel::modelReset, this, [this] {
        reporLarguras();
        m_refazendo = false;
    });
    // Connected after setModel, which creates the selection model; connected earlier, it would
    // listen to one no longer used.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual, const QModelIndex& anterior) {
        if (m_sincronizando || !m_ds || !atual.isValid() || atual.row() == linhaDoRegistro()) return;
        const int insercao = m_ds->linhaEmInsercao();
        // A grid without a current row takes its first one when it gets the focus (the button
        // that started the record was disabled and passed the focus on): that is not the user
        // leaving the new record, which stays being typed.
        if (!anterior.isValid() && insercao >= 0) {
            // Queued, as the view is still in the middle of changing its current row; moving it
            // back waits until that is done.
            QMetaObject::invokeMethod(this, &DBGrid::seguirDataSet, Qt::QueuedConnection);
            return;
        }
        // Leaving the record being inserted or edited posts it, as moving the dataset does.
        const int linha = insercao >= 0 && atual.row() > insercao ? atual.row() - 1 : atual.row();
        // Post and setRecNo both announce moves; with the flag up seguirDataSet ignores them, and
        // the single call after it is lowered settles the row, whether the dataset moved or
        // refused.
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
    connect(ds, &DataSet::linhasNoInicio, this, &DBGrid::linhasAcima);   // after the model's own
    seguirDataSet();
    pedeLinhasAcima();
}

void DBGrid::linhasAcima(int n)
{
    if (!m_modelo || n <= 0) return;
    QScrollBar* barra = verticalScrollBar();
    // Taken before the range grows. Per item, a bar at 5 with 200 rows added above goes to 205,
    // the same rows on screen; per pixel, the shift is the height of those 200 rows.
    const int valor = barra->value();
    updateGeometries();   // the range takes the new rows now
    barra->setValue(valor + (verticalScrollMode() == QAbstractItemView::ScrollPerPixel ? verticalHeader()->sectionPosition(n) : n));
}

void DBGrid::pedeLinhasAcima()
{
    // Scrolling and range changes come in bursts; the flag folds them into one queued reading.
    if (m_leituraAcimaPedida || !m_ds || !m_ds->Active() || !m_ds->leituraDoFim() || !m_ds->temMaisLinhas()) return;
    // After the events at hand: a list just opened moves to its last row first.
    m_leituraAcimaPedida = true;
    QMetaObject::invokeMethod(this, &DBGrid::leLinhasAcima, Qt::QueuedConnection);
}

void DBGrid::leLinhasAcima()
{
    // Lowered before reading, so that scrolling during or after it can ask again, even when the
    // reading fails.
    m_leituraAcimaPedida = false;
    QScrollBar* barra = verticalScrollBar();
    // Each buscaMaisLinhas that brings rows makes linhasAcima push the bar down, which is what
    // ends the loop: with a page of 20 and the bar at 5, 200 new rows take it to 205. Errors are
    // shown here because a queued call has no caller to catch them.
    try {
        // Until a screen of rows read stands above the one shown (nothing while the grid shows none).
        while (m_ds && m_ds->Active() && m_ds->leituraDoFim() && m_ds->temMaisLinhas() && barra->pageStep() > 0 &&
               barra->value() < barra->pageStep())
            m_ds->buscaMaisLinhas();
    } catch (const ErroDados& e) {
        AvisaErroEdicao(e.mensagem());
    }
}

void DBGrid::seguirDataSet()
{
    if (m_sincronizando || !m_ds || !m_modelo) return;
    int linha = linhaDoRegistro();
    // No current record (-1), or a row the model does not hold yet: the view stays where it is.
    if (linha < 0 || linha >= m_modelo->rowCount()) return;
    QModelIndex atual = currentIndex();
    if (atual.isValid() && atual.row() == linha) return;
    m_sincronizando = true;
    // Only the row follows the dataset; the column the user was on is kept, or the first one when
    // there was none.
    setCurrentIndex(m_modelo->index(linha, atual.isValid() ? atual.column() : 0));
    m_sincronizando = false;
}

// Row as displayed, where a record being inserted takes a row of its own. It uses m_ds unchecked,
// so callers test it first.
int DBGrid::linhaDoRegistro() const
{
    const int insercao = m_ds->linhaEmInsercao();
    return insercao >= 0 ? insercao : m_ds->linhaAtual();
}

void DBGrid::defineLargura(const QString& campo, int largura)
{
    m_larguras.insert(campo, largura);
    reporLarguras();
}

QString DBGrid::campoDaColuna(int coluna) const
{
    if (!m_modelo || !m_ds) return QString();
    int campo = m_modelo->campoDaColuna(coluna);
    return campo >= 0 ? m_ds->Fields(campo).FieldName() : QString();
}

// Meant for before the dataset is posted or read by other code. The value is committed first,
// since closing releases the editor, and NoHint keeps closeEditor from advancing to the next
// column.
void DBGrid::confirmaEdicao()
{
    // Cell editors live on the viewport while open.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!editor->isVisible()) continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DBGrid::editaColuna(const QString& campo)
{
    if (!m_modelo || !m_ds) return;
    int coluna = -1;
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        // With no current record the row is -1, raised to 0 so that the first row is tried.
        const QModelIndex i = m_modelo->index(std::max(0, linhaDoRegistro()), c);
        if (!(m_modelo->flags(i) & Qt::ItemIsEditable)) continue;
        if (campo.isEmpty() || campoDaColuna(c) == campo) {
            coluna = c;
            break;
        }
    }
    if (coluna < 0) return;
    const QModelIndex i = m_modelo->index(std::max(0, linhaDoRegistro()), coluna);
    // Focus comes first: a grid without a current row takes its first one on receiving it, and the
    // wanted cell must be made current after that.
    setFocus();
    setCurrentIndex(i);
    edit(i);
}

// Looks rightwards from the current column, skipping hidden and read-only ones: from column 2,
// with 3 hidden and 4 editable, it opens 4. Outside edit or insert it does nothing, so Enter never
// starts a change.
void DBGrid::avancaColuna()
{
    if (!m_modelo || !m_ds || !m_ds->emEdicao()) return;
    const QModelIndex atual = currentIndex();
    for (int c = atual.column() + 1; c < m_modelo->columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        const QModelIndex i = m_modelo->index(atual.row(), c);
        if (!(m_modelo->flags(i) & Qt::ItemIsEditable)) continue;
        setCurrentIndex(i);
        edit(i);
        return;
    }
    // The last column: the row is posted (a refusal keeps it in edit, with its message shown).
    try {
        m_ds->Post();
    } catch (const ErroDados& e) {
        AvisaErroEdicao(e.mensagem());
    } catch (const EAbort&) {
        // Refused and already told.
    }
}

void DBGrid::keyPressEvent(QKeyEvent* e)
{
    // Covers Enter on a cell with no editor open; with one open the delegate submits it and
    // closeEditor does the advancing.
    if (m_enterAvanca && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_ds && m_ds->emEdicao() &&
        state() != QAbstractItemView::EditingState) {
        avancaColuna();
        return;
    }
    QTableView::keyPressEvent(e);
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica)
{
    QTableView::closeEditor(editor, dica);
    // Enter in an open cell (the delegate submits): on to the next column, as Enter does.
    if (m_enterAvanca && dica == QAbstractItemDelegate::SubmitModelCache && !m_avancando) {
        // Queued so the view finishes closing this editor before another opens; m_avancando keeps
        // a second close in the meantime from skipping a column. avancaColuna checks the dataset's
        // state again when it runs, as it may have been posted or cancelled by then.
        m_avancando = true;
        QMetaObject::invokeMethod(this, [this] {
            m_avancando = false;
            avancaColuna();
        }, Qt::QueuedConnection);
    }
}
