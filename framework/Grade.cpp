/*
 * Sorts a data grid by a clicked column, drives it from the keyboard, switches it between browsing
 * and editing, and stores its column layout as XML. A sort turns the clicked column into a field
 * name, then into the columns to order by, and either rearranges the rows already read or rewrites
 * the statement and reopens the dataset. Saving and loading a layout meet through the same file
 * name and match columns by field name, not by index.
 */
#include "framework/Grade.h"

#include "platform/core/ArquivoAtomico.h"
#include "platform/data/ConsultaSql.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Columns that bring a second one along so equal values keep a stable order.
QStringList colunasDeOrdem(const QString& campo)
{
    // The first name in each list is also the one highlighted in the grid: a click on HRALTERACAO
    // orders by DTALTERACAO, then HRALTERACAO, and marks the date column. PRECOF62 is replaced
    // outright by PRECOF6.
    static const QHash<QString, QStringList> compostas = {
        {QStringLiteral("DTMOVIMENTO"), {QStringLiteral("DTMOVIMENTO"), QStringLiteral("NUMDOCUMENTO")}},
        {QStringLiteral("DTCOMPENSACAO2"), {QStringLiteral("DTCOMPENSACAO2"), QStringLiteral("NUMDOCUMENTO")}},
        {QStringLiteral("DTALTERACAO"), {QStringLiteral("DTALTERACAO"), QStringLiteral("HRALTERACAO")}},
        {QStringLiteral("HRALTERACAO"), {QStringLiteral("DTALTERACAO"), QStringLiteral("HRALTERACAO")}},
        {QStringLiteral("PRECOF62"), {QStringLiteral("PRECOF6")}},
    };
    // A field without an entry orders by itself alone, so the list is never empty and callers may
    // take its first element.
    return compostas.value(campo, {campo});
}

} // namespace

bool OrdenaGrid(DBGrid* grid, int coluna, DataSet& ds, const QStringList& permitidas)
{
    const QString campo = grid->campoDaColuna(coluna);
    if (campo.isEmpty()) return false;
    const Campo& c = ds.FieldByName(campo);
    // These two names are refused whatever kind the dataset reports for them; other fields are
    // refused here only when they are not plain data.
    if (campo == QLatin1String("PAGAMENTO") || campo == QLatin1String("TEMRESTRICAO") || c.FieldKind() != TipoConteudo::Dados) {
        Dialogos::MostraAviso(QStringLiteral("Campo calculado não pode ser ordenado!"));
        return false;
    }
    const QStringList colunas = colunasDeOrdem(campo);
    QStringList aceitas = permitidas;
    // The companions of an allowed column are fixed here, never typed: they are allowed with it.
    bool permitida = false;
    for (const QString& p : permitidas) permitida |= p.compare(campo, Qt::CaseInsensitive) == 0;
    if (campo == QLatin1String("SALDODIA") || !permitida) {
        Dialogos::MostraAviso(QStringLiteral("Campo não é do tipo ordenável!"));
        return false;
    }
    // With PRECOF62 permitted, PRECOF6 joins the accepted names here even if the caller never
    // listed it.
    aceitas << colunas;
    if (ds.lidoPorChaves()) {
        // Rows found outside the database come in their keys' order: sorted here, every row read.
        if (ds.Active()) ds.ordena(colunas);
        DestacaColunaOrdem(grid, colunas.first());
        return true;
    }
    ConsultaSql consulta(ds.SQL());
    consulta.ordem(colunas, aceitas);
    // Noted before the statement is replaced, so that a dataset that was closed gets its new order
    // without being opened.
    const bool aberto = ds.Active();
    // A pending edit is posted while the old statement is still in place; if the post throws, the
    // order has not changed.
    if (ds.emEdicao()) ds.Post();
    // Copied before the new statement is set and given back by name before Open, so the query runs
    // again with the same values.
    const QVariantMap parametros = ds.parametros();
    ds.setSQL(consulta.texto());
    for (auto it = parametros.begin(); it != parametros.end(); ++it) ds.setParametro(it.key(), it.value());
    if (aberto) ds.Open();
    DestacaColunaOrdem(grid, colunas.first());
    return true;
}

void DestacaColunaOrdem(DBGrid* grid, const QString& campo)
{
    if (grid->modelo()) grid->modelo()->setColunaOrdem(campo);
}

bool AtalhoBotoesGrade(int tecla, QAbstractButton* incluir, QAbstractButton* alterar, QAbstractButton* excluir)
{
    QAbstractButton* b = nullptr;
    switch (tecla) {
    case Qt::Key_I: b = incluir; break;
    case Qt::Key_A: b = alterar; break;
    case Qt::Key_E: b = excluir; break;
    default: return false;
    }
    // A missing or disabled button leaves the key unused, so the caller can still treat it as
    // ordinary input.
    if (!b || !b->isEnabled()) return false;
    b->click();
    return true;
}

bool NavegaGrade(DBGrid* grid, int tecla)
{
    DataSet* ds = grid->dataSet();
    // True means the key was not handled, the reverse of AtalhoBotoesGrade; without an open
    // dataset even the arrows are passed on.
    if (!ds || !ds->Active()) return true;
    switch (tecla) {
    case Qt::Key_Up: ds->Prior(); return false;
    case Qt::Key_Down: ds->Next(); return false;
    case Qt::Key_PageUp: ds->MoveBy(-16); return false;
    case Qt::Key_PageDown: ds->MoveBy(16); return false;
    case Qt::Key_Home: ds->First(); return false;
    case Qt::Key_End: ds->Last(); return false;
    default: return true;
    }
}

bool AbrePickListGrid(DBGrid* grid)
{
    DataSet* ds = grid->dataSet();
    if (!ds || !ds->Active() || !ds->emEdicao() || !grid->currentIndex().isValid()) return false;
    // The editor has to be opened first, because the list looked for below is a child of the
    // viewport only while the cell is being edited.
    grid->edit(grid->currentIndex());
    for (QComboBox* lista : grid->viewport()->findChildren<QComboBox*>()) {
        // An editor already closed can linger as a hidden child until Qt deletes it.
        if (!lista->isVisible()) continue;
        lista->showPopup();
        return true;
    }
    return false;
}

void AjustaOpcoesGrid(DBGrid* grid)
{
    DataSet* ds = grid->dataSet();
    const bool editando = ds && ds->Active() && ds->emEdicao();
    if (editando) {
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    } else {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

QString ArquivoColunasGrid(const QString& nome)
{
    // The name comes from the program (window and grid names); anything else is dropped, so it
    // can never point outside temp.
    QString seguro = nome;
    // "Vendas\Grade 1" becomes "VendasGrade1". Names that differ only in dropped characters share
    // one file, and names left empty all use "grade".
    seguro.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
    seguro.remove(QStringLiteral(".."));
    if (seguro.isEmpty()) seguro = QStringLiteral("grade");
    return Caminhos::mapeia(QStringLiteral("temp\\") + seguro + QStringLiteral(".xml"));
}

void SalvaColunasGrid(const DBGrid* grid, const QString& nome)
{
    Caminhos::pastaTemp();
    const QHeaderView* h = grid->horizontalHeader();
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("grade"));
    w.writeAttribute(QStringLiteral("nome"), nome);
    // Walks the columns as the user sees them: the order of the elements is itself the saved
    // order, with no position written.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logica = h->logicalIndex(visual);
        w.writeStartElement(QStringLiteral("coluna"));
        w.writeAttribute(QStringLiteral("campo"), grid->campoDaColuna(logica));
        // Qt gives a hidden section the size 0, so a hidden column is saved with width 0, which
        // loading ignores.
        w.writeAttribute(QStringLiteral("largura"), QString::number(h->sectionSize(logica)));
        w.writeAttribute(QStringLiteral("visivel"), h->isSectionHidden(logica) ? QStringLiteral("N") : QStringLiteral("S"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    ArquivoAtomico arquivo(ArquivoColunasGrid(nome));
    arquivo.abre();
    arquivo.escreve(xml);
    arquivo.confirma();
}

bool CarregaColunasGrid(DBGrid* grid, const QString& nome)
{
    QFile f(ArquivoColunasGrid(nome));
    if (!f.open(QIODevice::ReadOnly)) return false;
    struct Coluna {
        QString campo;
        int largura;
        bool visivel;
    };
    QList<Coluna> colunas;
    QXmlStreamReader r(&f);
    // Going on after "grade" steps into its children. Each "coluna" must be skipped to its end,
    // otherwise the next call would stop at that closing tag and only the first column would be
    // read.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("grade")) continue;
        if (r.name() == QLatin1String("coluna")) {
            const auto a = r.attributes();
            // A missing or unreadable width becomes 0, and a column counts as visible unless it is
            // marked "N".
            colunas.append({a.value(QStringLiteral("campo")).toString(), a.value(QStringLiteral("largura")).toInt(),
                            a.value(QStringLiteral("visivel")) != QLatin1String("N")});
        }
        r.skipCurrentElement();
    }
    // Decided before the header is touched, so a damaged or empty file leaves the grid as it was.
    if (r.hasError() || colunas.isEmpty()) return false;
    QHeaderView* h = grid->horizontalHeader();
    int posicao = 0;
    for (const Coluna& c : colunas) {
        int logica = -1;
        for (int i = 0; i < h->count(); ++i)
            if (grid->campoDaColuna(i) == c.campo) logica = i;
        if (logica < 0) continue;   // a column the dataset no longer has
        // The position advances only for columns found: with A, X, B saved and X gone, A goes to 0
        // and B to 1. Columns the file does not mention end up after these.
        h->moveSection(h->visualIndex(logica), posicao++);
        if (c.largura > 0) h->resizeSection(logica, c.largura);
        h->setSectionHidden(logica, !c.visivel);
    }
    return true;
}
