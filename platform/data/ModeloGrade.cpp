/*
 * Translates the signals of a dataset into Qt model notifications and its fields into grid cells.
 * m_colunas maps each grid column to a field index, and m_linhas is the row count last announced
 * to the view. Both must change only between the begin and end calls of a reset or insertion, or
 * the view would hold stale indexes. Cell values are read from the dataset on demand, and setData
 * writes through it.
 */
#include "platform/data/ModeloGrade.h"

#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"

#include <QFont>

// `ds` must not be null here. Later the guarded pointer m_ds turns null if the dataset is
// destroyed first, which is why the handlers test it.
ModeloGrade::ModeloGrade(DataSet* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds)
{
    refazColunas();
    connect(ds, &DataSet::recarregado, this, [this] {
        // A full reset, since a reload can change the columns as well as the rows.
        beginResetModel();
        refazColunas();
        m_linhas = m_ds ? m_ds->linhasExibidas() : 0;
        endResetModel();
    });
    m_linhas = ds->Active() ? ds->linhasExibidas() : 0;
    connect(ds, &DataSet::maisLinhas, this, [this] {
        const int linhas = m_ds ? m_ds->linhasExibidas() : 0;
        const int insercao = m_ds ? m_ds->linhaEmInsercao() : -1;
        // New rows can be announced as appended only if the old ones keep their places. With 50
        // rows shown and 80 now, rows 50 to 79 are inserted. If the record being inserted stands
        // at the last shown row or beyond, the packet may go in before it, so the model is reset
        // instead.
        if (linhas > m_linhas && (insercao < 0 || insercao < m_linhas - 1)) {
            beginInsertRows(QModelIndex(), m_linhas, linhas - 1);
            m_linhas = linhas;
            endInsertRows();
        } else if (linhas != m_linhas) {
            beginResetModel();
            m_linhas = linhas;
            endResetModel();
        }
    });
    // A list read from its end: rows read go in at the top.
    connect(ds, &DataSet::linhasNoInicio, this, [this](int n) {
        if (n <= 0) return;
        // Announcing an insertion at the top lets the view shift its selection and current index
        // down by n, which a reset would lose.
        beginInsertRows(QModelIndex(), 0, n - 1);
        m_linhas += n;
        endInsertRows();
    });
    connect(ds, &DataSet::linhaAlterada, this, [this](int linha) {
        if (linha >= 0 && !m_colunas.isEmpty())
            emit dataChanged(index(linha, 0), index(linha, int(m_colunas.size()) - 1));
    });
    connect(ds, &DataSet::estadoMudou, this, [this] {
        // Starting or ending an insert adds or removes the shown row of the new record.
        const int linhas = m_ds ? m_ds->linhasExibidas() : 0;
        if (linhas != m_linhas) {
            beginResetModel();
            m_linhas = linhas;
            endResetModel();
        } else if (m_ds && m_ds->linhaAtual() >= 0 && !m_colunas.isEmpty()) {
            emit dataChanged(index(m_ds->linhaAtual(), 0), index(m_ds->linhaAtual(), int(m_colunas.size()) - 1));
        }
    });
    connect(ds, &DataSet::campoAlterado, this, [this] {
        if (!m_ds || m_colunas.isEmpty()) return;
        // During an insert the edited values belong to the row of the new record, so that row is
        // refreshed rather than the current one.
        int linha = m_ds->linhaEmInsercao() >= 0 ? m_ds->linhaEmInsercao() : m_ds->linhaAtual();
        if (linha >= 0) emit dataChanged(index(linha, 0), index(linha, int(m_colunas.size()) - 1));
    });
}

// Callers wrap this in a model reset, except the constructor, which no view is watching yet. A
// closed dataset leaves no columns. Fixed names take precedence over field visibility and keep
// their own order; names the dataset doesn't have are skipped.
void ModeloGrade::refazColunas()
{
    m_colunas.clear();
    if (!m_ds || !m_ds->Active()) return;
    if (!m_nomesFixos.isEmpty()) {
        for (const QString& n : m_nomesFixos)
            if (Campo* c = m_ds->FindField(n)) m_colunas << c->Index();
        return;
    }
    for (int i = 0; i < m_ds->FieldCount(); ++i)
        if (m_ds->Fields(i).Visible()) m_colunas << i;
}

// An empty list goes back to showing the visible fields. The names are kept, so they are applied
// again at each reload.
void ModeloGrade::defineColunas(const QStringList& campos)
{
    beginResetModel();
    m_nomesFixos = campos;
    refazColunas();
    endResetModel();
}

void ModeloGrade::setColunaOrdem(const QString& campo)
{
    // Upper case because headerData compares it with the field names case-sensitively.
    m_colunaOrdem = campo.trimmed().toUpper();
    if (!m_colunas.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, int(m_colunas.size()) - 1);
}

QStringList ModeloGrade::colunas() const
{
    QStringList r;
    for (int i : m_colunas) r << m_ds->Fields(i).FieldName();
    return r;
}

int ModeloGrade::campoDaColuna(int coluna) const { return coluna >= 0 && coluna < m_colunas.size() ? m_colunas[coluna] : -1; }

int ModeloGrade::colunaDoCampo(const QString& nome) const
{
    for (int k = 0; k < m_colunas.size(); ++k)
        if (m_ds->Fields(m_colunas[k]).FieldName().compare(nome, Qt::CaseInsensitive) == 0) return k;
    return -1;
}

int ModeloGrade::rowCount(const QModelIndex& pai) const
{
    if (pai.isValid() || !m_ds || !m_ds->Active()) return 0;
    // Returns the announced count, not the dataset's current one, which may already be ahead of
    // what the view was told.
    return m_linhas;
}

int ModeloGrade::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : int(m_colunas.size()); }

QVariant ModeloGrade::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid() || !m_ds) return QVariant();
    int campo = campoDaColuna(indice.column());
    if (campo < 0) return QVariant();
    const Campo& c = m_ds->Fields(campo);
    switch (papel) {
    case Qt::DisplayRole: return c.formata(m_ds->valorExibido(indice.row(), campo));
    case Qt::EditRole: {
        QVariant v = m_ds->valorExibido(indice.row(), campo);
        // Money, decimals and dates are edited as the same formatted text the cell shows; setData
        // turns that text back into a value through interpreta.
        if (c.DataType() == TipoCampo::Moeda || c.DataType() == TipoCampo::Decimal || c.DataType() == TipoCampo::Data)
            return c.formata(v);
        return v;
    }
    case Qt::TextAlignmentRole:
        if (c.DataType() == TipoCampo::Moeda || c.DataType() == TipoCampo::Decimal || c.DataType() == TipoCampo::Inteiro)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return QVariant();
    }
}

QVariant ModeloGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole) {
        int campo = campoDaColuna(secao);
        return campo >= 0 ? m_ds->Fields(campo).DisplayLabel() : QVariant();
    }
    // Until a sort column is set, the header keeps the view's own font.
    if (orientacao == Qt::Horizontal && papel == Qt::FontRole && !m_colunaOrdem.isEmpty()) {
        // Titles bold, the sort column's bold and underlined.
        QFont f;
        f.setBold(true);
        int campo = campoDaColuna(secao);
        f.setUnderline(campo >= 0 && m_colunaOrdem.startsWith(m_ds->Fields(campo).FieldName()));
        return f;
    }
    if (orientacao == Qt::Vertical && papel == Qt::DisplayRole) return secao + 1;
    return QVariant();
}

Qt::ItemFlags ModeloGrade::flags(const QModelIndex& indice) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    int campo = campoDaColuna(indice.column());
    if (m_somenteLeitura || campo < 0) return f;
    const Campo& c = m_ds->Fields(campo);
    // A lookup column is edited by choosing from its list: the choice goes into its key field.
    const Campo* alvo = c.FieldKind() == TipoConteudo::Lookup ? m_ds->FindField(c.KeyFields) : &c;
    // Both the shown field and the field that receives the value must be writable, and the latter
    // must be a data field. A lookup whose KeyFields matches no field therefore stays read-only.
    if (alvo && alvo->FieldKind() == TipoConteudo::Dados && !c.ReadOnly() && !alvo->ReadOnly()) f |= Qt::ItemIsEditable;
    return f;
}

// Emits no dataChanged itself: repainting is left to the handlers of the dataset's signals. A
// false result means the value was not accepted, after the user was told why.
bool ModeloGrade::setData(const QModelIndex& indice, const QVariant& valor, int papel)
{
    if (papel != Qt::EditRole || !indice.isValid()) return false;
    int campo = campoDaColuna(indice.column());
    if (campo < 0) return false;
    const Campo* c = &m_ds->Fields(campo);
    try {
        if (c->FieldKind() == TipoConteudo::Lookup) {   // `valor` is the chosen key
            c = &m_ds->FieldByName(c->KeyFields);
            // The index must follow the field, or the key would be written to the lookup column
            // itself.
            campo = c->Index();
        }
        // Typed text is parsed by the field that will receive it, inside the try so that
        // unreadable text is reported like a failed write. Values of other types pass unchanged.
        QVariant v = valor.typeId() == QMetaType::QString ? c->interpreta(valor.toString()) : valor;
        m_ds->gravaNaLinha(indice.row(), campo, v);
    } catch (const ErroDados& e) {
        AvisaErroEdicao(e.mensagem());
        return false;
    }
    return true;
}

bool ModeloGrade::canFetchMore(const QModelIndex& pai) const
{
    // A list read from its end has its last rows already: the grid reads above as it scrolls up.
    return !pai.isValid() && m_ds && m_ds->Active() && m_ds->temMaisLinhas() && !m_ds->leituraDoFim();
}

// Only asks for the next packet; the rows are announced by the maisLinhas handler. Errors are
// caught here because the view calls this from Qt's event handling, which exceptions must not
// cross.
void ModeloGrade::fetchMore(const QModelIndex& pai)
{
    if (pai.isValid() || !m_ds || !m_ds->Active()) return;
    try {
        m_ds->buscaMaisLinhas();
    } catch (const ErroDados& e) {
        AvisaErroEdicao(e.mensagem());
    }
}
