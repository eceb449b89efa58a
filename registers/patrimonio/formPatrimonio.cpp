/*
 * Runs the fixed-asset windows: the register of kinds with their items, the exits and returns of
 * one item, and two printed lists. The windows hold little data of their own; they share the
 * datasets of dmPAT, opened by the constructors and closed again by the register and movement
 * destructors, and estadoMudou calls Botoes to bring the buttons into line. Item changes put the
 * kind into edit first and stay pending until the kind is saved. A movement needs an item located
 * beforehand. The report dialogs turn their controls into a filter, get rows from Patrimonio and
 * show a preview.
 */
#include "registers/patrimonio/formPatrimonio.h"

#include "framework/MenuPrincipal.h"
#include "framework/dmGER.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Editores.h"
#include "platform/data/ModeloGrade.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/pessoal/JanelaRelatorio.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/patrimonio/dmPAT.h"
#include "framework/ModeloRelatorio.h"
#include "registers/pessoal/dmUSR.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Relatorio;

namespace {

// Both helpers read dmPAT at the moment of the call, so they follow the live module but must not
// be used once dmPAT is null; the register's destructor tests that before its first call.
DataSet* bens() { return dmPAT->cdsPatrimonio; }
DataSet* itens() { return dmPAT->cdsItensPatrimonio; }

// Builds an edit owned by dono and bound to one field of ds. With maiusculas the text is turned to
// capitals while the user types, so the field receives what is seen on screen.
DBEdit* edit(QWidget* dono, const char* nome, DataSet* ds, const char* campo, bool maiusculas = false)
{
    auto* e = Nomeado(new DBEdit(dono), nome);
    e->setCampo(ds, QLatin1String(campo));
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText moves the cursor to the end, so the position is kept and put back. Typing b
            // between the letters of AC gives AbC with the cursor at 2; setText would leave it at
            // 3, and the next letter would land after the C. textEdited is not emitted by setText,
            // so the handler does not call itself.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    return e;
}

// Builds a combo that shows exibido from lista and ties its chave to campo of ds. The two names
// are separate because they can differ, as with ID_FUNCRETORNO, which is looked up by
// ID_FUNCIONARIO.
DBLookupComboBox* lookup(QWidget* dono, const char* nome, DataSet* ds, const char* campo, DataSet* lista, const char* chave,
                         const char* exibido = "NOME")
{
    // The list is opened only when closed; one that another window already has open is used as it
    // stands, without a fresh read.
    if (!lista->Active()) lista->Open();
    auto* l = Nomeado(new DBLookupComboBox(dono), nome);
    l->setCampo(ds, QLatin1String(campo));
    l->setLista(lista, QLatin1String(chave), QLatin1String(exibido));
    return l;
}

// Gives fields their column titles. A field that FindField does not return is skipped, so a
// misspelt name raises no error and simply keeps its old label. The titles go through fromUtf8
// because they hold accented letters.
void rotulos(DataSet* ds, const std::vector<std::pair<const char*, const char*>>& r)
{
    for (const auto& [campo, rotulo] : r)
        if (Campo* c = ds->FindField(QLatin1String(campo))) c->setDisplayLabel(QString::fromUtf8(rotulo));
}

} // namespace

// --- register of kinds and items ---------------------------------------------------------------

TformPatrimonioCad::TformPatrimonioCad(QWidget* owner) : TformPadraoCad(owner)
{
    setObjectName(QStringLiteral("formPatrimonioCad"));
    setWindowTitle(QStringLiteral("Cadastro de Patrimônios"));
    // The lists behind the combos and looked-up names are opened before the kinds and items that
    // refer to them. A set that is already open is left alone.
    for (DataSet* l : {dmUSR->cdsSetor, dmPAT->cdsGrupoBens, dmGER->cdsCentroCusto, dmPAT->cdsSessao})
        if (!l->Active()) l->Open();
    if (!bens()->Active()) bens()->Open();
    if (!itens()->Active()) itens()->Open();
    setDataSetCadastro(bens());
    auto* dados = new QWidget(pnlDados);
    auto* f = new QFormLayout(dados);
    f->setContentsMargins(0, 0, 0, 0);
    pnlDados->layout()->addWidget(dados);
    dblGrupo = lookup(dados, "dblGrupo", bens(), "CODGRUPOPATRIMONIO", dmPAT->cdsGrupoBens, "CODGRUPOPATRIMONIO");
    // ComBotao hands the new button back through btnGrupo, so naming and connecting it have to
    // come after this row is added.
    f->addRow(QStringLiteral("Grupo dos Bens"), CadastrosAuxiliares::ComBotao(dblGrupo, btnGrupo, QStringLiteral("Cadastro de Grupo dos Bens")));
    btnGrupo->setObjectName(QStringLiteral("btnGrupo"));
    connect(btnGrupo, &QPushButton::clicked, this, [] {
        // Labels and the percent format are set at each click, before the generic grid opens,
        // since that grid is given only a title and the dataset.
        ExecutaAcao([] {
            rotulos(dmPAT->cdsGrupoBens, {{"NOME", "Nome"}, {"DEPRECIACAO", "Depreciação Anual"}, {"TEMPO", "Nº de anos"}});
            if (Campo* c = dmPAT->cdsGrupoBens->FindField(QStringLiteral("DEPRECIACAO"))) c->setDisplayFormat(QStringLiteral("#,##0.00%"));
            AbreCadGrid(QStringLiteral("Cadastro de Grupo dos Bens"), dmPAT->cdsGrupoBens);
        });
    });
    dbeDescricao = edit(dados, "dbeDescricao", bens(), "NOME", true);
    SetTag(dbeDescricao, 99);
    f->addRow(QStringLiteral("Descrição"), dbeDescricao);
    auto* grupo = new QGroupBox(QStringLiteral("Ítens do Patrimonio"), this);
    auto* v = new QVBoxLayout(grupo);
    dbgItens = Nomeado(new DBGrid(grupo), "dbgItens");
    dbgItens->setDataSet(itens());
    rotulos(itens(), {{"NUMSERIE", "Nº Série"}, {"CODIGOINTERNO", "Cód.Interno"}, {"MARCA", "Marca"}, {"MODELO", "Modelo"},
                      {"VALOR", "Valor"}, {"DTAQUISICAO", "Dt.Aquisição"}, {"DTBAIXA", "Dt. Baixa"}, {"VALORMERCADO", "Vlr.Mercado"},
                      {"CENTROCUSTO", "Setor"}, {"OBSERVACAO", "Observação"}});
    dbgItens->modelo()->defineColunas({QStringLiteral("NUMSERIE"), QStringLiteral("CODIGOINTERNO"), QStringLiteral("MARCA"),
                                       QStringLiteral("MODELO"), QStringLiteral("VALOR"), QStringLiteral("DTAQUISICAO"),
                                       QStringLiteral("DTBAIXA"), QStringLiteral("VALORMERCADO"), QStringLiteral("CENTROCUSTO"),
                                       QStringLiteral("OBSERVACAO")});
    // The grid only displays items. Changes go through the item dialog, where a double click leads
    // just as the edit button does, so each one passes the step that puts the kind into edit.
    dbgItens->modelo()->setSomenteLeitura(true);
    dbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(dbgItens, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { btnEditarItemClick(); }); });
    v->addWidget(dbgItens);
    auto* b = new QHBoxLayout;
    btnInserirItem = CriaBotao(grupo, "btnInserirItem", QStringLiteral("+"), [this] { btnInserirItemClick(); });
    btnEditarItem = CriaBotao(grupo, "btnEditarItem", QStringLiteral("..."), [this] { btnEditarItemClick(); });
    btnExcluirItem = CriaBotao(grupo, "btnExcluirItem", QStringLiteral("-"), [this] { btnExcluirItemClick(); });
    SetHint(btnInserirItem, QStringLiteral("Inserir novo ítem"));
    SetHint(btnEditarItem, QStringLiteral("Editar um ítem da tabela"));
    SetHint(btnExcluirItem, QStringLiteral("Excluir um ítem da tabela"));
    lblDica = Nomeado(new QLabel(grupo), "lblDica");
    // The three buttons report mouse enter and leave to eventFilter, which shows their hints in
    // lblDica beside them.
    for (QPushButton* x : {btnInserirItem, btnEditarItem, btnExcluirItem}) {
        x->installEventFilter(this);
        b->addWidget(x);
    }
    b->addWidget(lblDica, 1);
    v->addLayout(b);
    pnlDados->layout()->addWidget(grupo);
    // Both datasets are watched because the item buttons depend on the kind's state as well as the
    // item's. Naming this as the context ends the connections with the window, while the datasets
    // live on in dmPAT.
    connect(bens(), &DataSet::estadoMudou, this, [this] { Botoes(); });
    connect(itens(), &DataSet::estadoMudou, this, [this] { Botoes(); });
    resize(900, 520);
    // The datasets were opened before the signals were connected, so the first button state has to
    // be set by hand.
    Botoes();
}

TformPatrimonioCad::~TformPatrimonioCad()
{
    // The module can be gone before the window, and bens() and itens() would then dereference
    // null.
    if (!dmPAT) return;
    // The open edit is dropped first, then the changes still pending, and only then are the sets
    // closed, items before the kind they belong to. Unsaved work is thus discarded with the
    // window, not left for the next one to open.
    if (bens()->emEdicao()) bens()->Cancel();
    bens()->CancelUpdates();
    itens()->Close();
    bens()->Close();
}

bool TformPatrimonioCad::eventFilter(QObject* alvo, QEvent* e)
{
    // Only push buttons change the hint text. The event is then passed to the base class in each
    // case, so the filter observes and consumes nothing itself.
    if (auto* b = qobject_cast<QPushButton*>(alvo)) {
        if (e->type() == QEvent::Enter) lblDica->setText(Hint(b));
        else if (e->type() == QEvent::Leave) lblDica->clear();
    }
    return TformPadraoCad::eventFilter(alvo, e);
}

void TformPatrimonioCad::Botoes()
{
    AtualizaBotoes();
    // Items can be worked on when none is being edited and there is a kind to own them. For a new
    // kind in an empty table, emEdicao is true, so the first item can be added before the kind is
    // saved; in the same empty table without an edit, IsEmpty makes the result false and all three
    // buttons go grey.
    const bool navegandoItens = !itens()->emEdicao() && bens()->Active() && (bens()->emEdicao() || !bens()->IsEmpty());
    btnInserirItem->setEnabled(navegandoItens);
    btnEditarItem->setEnabled(navegandoItens && !itens()->IsEmpty());
    btnExcluirItem->setEnabled(navegandoItens && !itens()->IsEmpty());
    ColoreCampos(pnlDados, bens()->emEdicao() ? CorEdicao : CorNavegacao);
}

void TformPatrimonioCad::btnNovoClick()
{
    TformPadraoCad::btnNovoClick();
    // The base click may already have started the new record. Testing emEdicao keeps a second
    // Append from following it.
    if (!bens()->emEdicao()) bens()->Append();
    dbeDescricao->setFocus();
    Botoes();
}

void TformPatrimonioCad::btnAlterarClick()
{
    TformPadraoCad::btnAlterarClick();
    // As with a new record, Edit is called only if the base class has not already put the kind
    // into edit.
    if (!bens()->emEdicao()) bens()->Edit();
    Botoes();
}

void TformPatrimonioCad::btnSalvarClick()
{
    TformPadraoCad::btnSalvarClick();
    // The edited record is posted before ApplyUpdates, so that the latest typing is among the
    // changes sent.
    if (bens()->emEdicao()) bens()->Post();
    bens()->ApplyUpdates(0);   // the kind with its items; a refusal is shown and kept pending
    Botoes();
}

void TformPatrimonioCad::btnCancelarClick()
{
    TformPadraoCad::btnCancelarClick();
    // Cancelling goes from the inside out: the item in edit, then the kind, then CancelUpdates for
    // what was already posted but not applied. Without the last step, items confirmed in their
    // dialog would still be pending after the user cancelled.
    if (itens()->emEdicao()) itens()->Cancel();
    if (bens()->emEdicao()) bens()->Cancel();
    bens()->CancelUpdates();
    Botoes();
}

void TformPatrimonioCad::btnExcluirClick()
{
    // The empty test comes first, so the question is not asked when there is nothing to delete.
    // Unlike the deletion of an item, this one is applied at once and btnCancelar cannot take it
    // back afterwards.
    if (bens()->IsEmpty() || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    bens()->Delete();
    bens()->ApplyUpdates(0);
    Botoes();
}

void TformPatrimonioCad::btnInserirItemClick()
{
    // The kind goes into edit before the item is appended, because items are written with their
    // kind. This also brings the register into its editing state, so the user has to save or
    // cancel the whole.
    if (!bens()->emEdicao()) bens()->Edit();
    // The blank item must exist before the dialog opens: the dialog edits the current record and
    // never appends one itself.
    itens()->Append();
    AbreFormModal<TformPatrimonioCaditens>(this);
    Botoes();
}

void TformPatrimonioCad::btnEditarItemClick()
{
    // The button is disabled for an empty list, but a double click on the grid arrives here
    // without going through the button.
    if (itens()->IsEmpty()) return;
    if (!bens()->emEdicao()) bens()->Edit();
    itens()->Edit();
    AbreFormModal<TformPatrimonioCaditens>(this);
    Botoes();
}

void TformPatrimonioCad::btnExcluirItemClick()
{
    if (itens()->IsEmpty() || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    if (!bens()->emEdicao()) bens()->Edit();
    // The item leaves the dataset now, but no ApplyUpdates follows; the deletion reaches the
    // database when the kind is saved.
    itens()->Delete();
    Botoes();
}

// Edits the current record of itens(), which the caller must already have put into insert or edit.
// The controls are bound straight to the fields, so nothing is copied back at the end: saving is a
// Post, and the kind's own save writes it to the database.
TformPatrimonioCaditens::TformPatrimonioCaditens(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formPatrimonioCaditens"));
    setWindowTitle(QStringLiteral("Cadastro ítens do patrimônio"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    v->addLayout(f);
    DataSet* ds = itens();
    dbeNumSerie = edit(this, "dbeNumSerie", ds, "NUMSERIE", true);
    dbeMarca = edit(this, "dbeMarca", ds, "MARCA", true);
    dbeModelo = edit(this, "dbeModelo", ds, "MODELO", true);
    dbeValor = edit(this, "dbeValor", ds, "VALOR");
    dbeAquisicao = edit(this, "dbeAquisicao", ds, "DTAQUISICAO");
    dbeBaixa = edit(this, "dbeBaixa", ds, "DTBAIXA");
    dbeValorMercado = edit(this, "dbeValorMercado", ds, "VALORMERCADO");
    dbeObservacao = edit(this, "dbeObservacao", ds, "OBSERVACAO", true);
    dblSetor = lookup(this, "dblSetor", ds, "CODSETOR", dmUSR->cdsSetor, "CODSETOR");
    dbeCodigoInterno = edit(this, "dbeCodigoInterno", ds, "CODIGOINTERNO", true);
    dblCentroCusto = lookup(this, "dblCentroCusto", ds, "CODCENTROCUSTO", dmGER->cdsCentroCusto, "CODCENTROCUSTO");
    dblSessao = lookup(this, "dblSessao", ds, "CODSESSAO", dmPAT->cdsSessao, "CODSESSAO", "DESCRICAO");
    f->addRow(QStringLiteral("Nº Série"), dbeNumSerie);
    f->addRow(QStringLiteral("Marca"), dbeMarca);
    f->addRow(QStringLiteral("Modelo"), dbeModelo);
    f->addRow(QStringLiteral("Valor"), dbeValor);
    f->addRow(QStringLiteral("Dt. Aquisição"), dbeAquisicao);
    f->addRow(QStringLiteral("Dt. Baixa"), dbeBaixa);
    f->addRow(QStringLiteral("Valor Mercado"), dbeValorMercado);
    f->addRow(QStringLiteral("Observação"), dbeObservacao);
    // One variable serves three rows. ComBotao replaces it with the new button each time, so each
    // connect has to stand right after its own row; moved further down, it would attach to a later
    // button.
    QPushButton* b = nullptr;
    f->addRow(QStringLiteral("Setor"), CadastrosAuxiliares::ComBotao(dblSetor, b, QStringLiteral("Cadastro de Setores")));
    connect(b, &QPushButton::clicked, this, [] {
        ExecutaAcao([] { CadastrosAuxiliares::Escolhe(QStringLiteral("Setores1Click"), *itens(), QStringLiteral("CODSETOR"), QStringLiteral("CODSETOR")); });
    });
    f->addRow(QStringLiteral("Código Interno"), dbeCodigoInterno);
    f->addRow(QStringLiteral("Centro de Custo"), CadastrosAuxiliares::ComBotao(dblCentroCusto, b, QStringLiteral("Cadastro de Centro de Custos")));
    // Unlike the Setor and Sessão buttons, this one passes no dataset or field, so nothing here
    // writes a choice back into the item.
    connect(b, &QPushButton::clicked, this, [] { ExecutaAcao([] { MenuPrincipal::Executa(QStringLiteral("actCadCentroCustoExecute")); }); });
    f->addRow(QStringLiteral("Sessão"), CadastrosAuxiliares::ComBotao(dblSessao, b, QStringLiteral("Sessão do Patrimônio")));
    connect(b, &QPushButton::clicked, this, [] {
        ExecutaAcao([] { CadastrosAuxiliares::Escolhe(QStringLiteral("CadSessaoClick"), *itens(), QStringLiteral("CODSESSAO"), QStringLiteral("CODSESSAO")); });
    });
    const BotoesGravacao botoes = AdicionaSalvarCancelar(this, v, [this] { btnSalvarClick(); }, [this] { btnCancelarClick(); });
    btnSalvar = botoes.salvar;
    btnCancelar = botoes.cancelar;
    EnterComoTab(this);
    dbeNumSerie->setFocus();
}

void TformPatrimonioCaditens::btnSalvarClick()
{
    // Post comes before accept, so if it raises an error the dialog is not closed and the typing
    // can be corrected.
    if (itens()->emEdicao()) itens()->Post();
    accept();
}

void TformPatrimonioCaditens::btnCancelarClick()
{
    // For an item just appended, Cancel removes the blank record as well, so the grid is not left
    // with an empty row.
    if (itens()->emEdicao()) itens()->Cancel();
    reject();
}

// --- movements -------------------------------------------------------------------------------

TformPatrimonioSeleciona::TformPatrimonioSeleciona(QWidget* owner, const QList<Patrimonio::ItemEncontrado>& itensAchados)
    : QDialog(owner), m_itens(itensAchados)
{
    setObjectName(QStringLiteral("formPatrimonioSeleciona"));
    setWindowTitle(QStringLiteral("Patrimônio"));
    auto* v = new QVBoxLayout(this);
    dbgItens = Nomeado(new QTableWidget(int(m_itens.size()), 7, this), "dbgItens");
    dbgItens->setHorizontalHeaderLabels({QStringLiteral("Descrição do Bem"), QStringLiteral("Marca"), QStringLiteral("Modelo"),
                                         QStringLiteral("Nº Série"), QStringLiteral("Código Interno"), QStringLiteral("Setor"),
                                         QStringLiteral("Observação")});
    dbgItens->verticalHeader()->hide();
    dbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgItens->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table's own sorting stays off: with it on, setItem could move a row in the middle of the
    // fill and the remaining cells would land in another item's row. Sorting is done by the title
    // click below instead.
    dbgItens->setSortingEnabled(false);
    for (int i = 0; i < m_itens.size(); ++i) {
        const auto& it = m_itens[i];
        const QStringList t{it.nome, it.marca, it.modelo, it.numSerie, it.codigoInterno, it.setor, it.observacao};
        for (int c = 0; c < t.size(); ++c) {
            auto* cel = new QTableWidgetItem(t[c]);
            // Each cell carries its index in m_itens, because after a sort the row number no
            // longer says which item it is. If item 4 sorts to the top, row 0 still holds 4 and
            // escolhe picks the right one.
            cel->setData(Qt::UserRole, i);
            dbgItens->setItem(i, c, cel);
        }
    }
    // A click on a title sorts by that column, marked bold.
    connect(dbgItens->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // The order is ascending on each click, with no reversal on a second one. Cells hold text,
        // so codes compare as text and 10 comes before 9.
        dbgItens->sortItems(c);
        for (int i = 0; i < dbgItens->columnCount(); ++i) {
            QFont fonte = dbgItens->horizontalHeader()->font();
            fonte.setBold(i == c);
            dbgItens->horizontalHeaderItem(i)->setFont(fonte);
        }
    });
    // The first row is made current at once, so Confirmar works without a click in the table.
    dbgItens->selectRow(0);
    connect(dbgItens, &QTableWidget::cellDoubleClicked, this, [this] { escolhe(); });
    v->addWidget(dbgItens);
    auto* b = new QHBoxLayout;
    btnConfirmar = CriaBotao(this, "btnConfirmar", QStringLiteral("Con&firmar"), [this] { escolhe(); });
    btnCancelar = CriaBotao(this, "btnCancelar", QStringLiteral("&Cancelar"), [this] { reject(); });
    b->addStretch();
    b->addWidget(btnConfirmar);
    b->addWidget(btnCancelar);
    v->addLayout(b);
    resize(800, 360);
}

void TformPatrimonioSeleciona::escolhe()
{
    const int linha = dbgItens->currentRow();
    // With no current row currentRow gives -1; the dialog then stays open. m_escolhido is set only
    // past this point, so leaving through Cancelar records no choice.
    if (linha < 0) return;
    m_escolhido = m_itens[dbgItens->item(linha, 0)->data(Qt::UserRole).toInt()].id;
    accept();
}

TformPatrimonioMovimentoCad::TformPatrimonioMovimentoCad(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formPatrimonioMovimentoCad"));
    setWindowTitle(QStringLiteral("Movimentos do Patrimonio"));
    DataSet* ds = dmPAT->cdsItensMovimento;
    if (!dmUSR->cdsFuncionario->Active()) dmUSR->cdsFuncionario->Open();
    // The parameter takes effect on opening, hence close, set, open. An ID of 0 stands for no item
    // found yet, the same value btnLocalizarClick gives m_item.
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), 0);
    // Fills each new movement with its item and today's date as the server gives it. m_item is
    // read when the record is created, not now: after item 57 is located, Append stores 57. The
    // handler holds this, so the destructor has to remove it.
    ds->OnNewRecord = [this](DataSet& d) {
        d.FieldByName(QStringLiteral("ID_ITEMPATRIMONIO")).SetAsInteger(m_item);
        d.FieldByName(QStringLiteral("DTMOVIMENTO")).SetAsDate(DataServidor());
    };
    ds->Open();
    auto* v = new QVBoxLayout(this);
    auto* busca = new QGroupBox(QStringLiteral("Localizar"), this);
    auto* lb = new QHBoxLayout(busca);
    cbCampo = Nomeado(new QComboBox(busca), "cbCampo");
    // The position of a text is its meaning: btnLocalizarClick casts the index to
    // Patrimonio::Campo, so the third choice, Nº Série, becomes value 2. Reordering the texts
    // needs the same change in the enum.
    cbCampo->addItems({QStringLiteral("Descrição do Bem"), QStringLiteral("Código Interno"), QStringLiteral("Nº Série")});
    edtBusca = Nomeado(new QLineEdit(busca), "edtBusca");
    edtBusca->setPlaceholderText(QStringLiteral("Texto da busca"));
    edtBusca->setProperty("enterProprio", true);
    connect(edtBusca, &QLineEdit::textEdited, edtBusca, [e = edtBusca](const QString& t) { e->setText(t.toUpper()); });
    connect(edtBusca, &QLineEdit::returnPressed, this, [this] {
        // Enter on blank text, spaces included, starts no search.
        if (!edtBusca->text().trimmed().isEmpty()) ExecutaAcao([this] { btnLocalizarClick(); });
    });
    btnLocalizar = CriaBotao(busca, "btnLocalizar", QStringLiteral("Localizar"), [this] { btnLocalizarClick(); });
    lb->addWidget(cbCampo);
    lb->addWidget(edtBusca, 1);
    lb->addWidget(btnLocalizar);
    v->addWidget(busca);
    auto* detalhes = new QFormLayout;
    // These fields describe the located item and are filled only by escolheItem. They are
    // read-only and bound to no dataset.
    auto leitura = [this](const char* nome) {
        auto* e = Nomeado(new QLineEdit(this), nome);
        e->setReadOnly(true);
        return e;
    };
    edtCodigoInterno = leitura("edtCodigoInterno");
    edtNumSerie = leitura("edtNumSerie");
    edtMarca = leitura("edtMarca");
    edtModelo = leitura("edtModelo");
    edtNome = leitura("edtNome");
    detalhes->addRow(QStringLiteral("Código Interno"), edtCodigoInterno);
    detalhes->addRow(QStringLiteral("Nº Série"), edtNumSerie);
    detalhes->addRow(QStringLiteral("Marca"), edtMarca);
    detalhes->addRow(QStringLiteral("Modelo"), edtModelo);
    detalhes->addRow(QStringLiteral("Nome"), edtNome);
    v->addLayout(detalhes);
    dbgMovimento = Nomeado(new DBGrid(this), "dbgMovimento");
    dbgMovimento->setDataSet(ds);
    rotulos(ds, {{"DTMOVIMENTO", "Dt.Saída"}, {"DTRETORNO", "Dt.Retorno"}});
    dbgMovimento->modelo()->defineColunas({QStringLiteral("DTMOVIMENTO"), QStringLiteral("DTRETORNO")});
    dbgMovimento->modelo()->setSomenteLeitura(true);
    dbgMovimento->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(dbgMovimento, &QAbstractItemView::doubleClicked, this, [this] {
        // A second Edit is avoided while a movement is already being changed, and an empty list
        // has no record to edit.
        if (!dmPAT->cdsItensMovimento->emEdicao() && !dmPAT->cdsItensMovimento->IsEmpty()) dmPAT->cdsItensMovimento->Edit();
    });
    auto* meio = new QHBoxLayout;
    meio->addWidget(dbgMovimento, 1);
    gbDados = Nomeado(new QGroupBox(QStringLiteral(" Dados da Movimentação "), this), "gbDados");
    auto* fd = new QFormLayout(gbDados);
    // The employee list serves two combos: who entered the exit, shown by APELIDO, and who took
    // the return, shown by NOME. Each writes its own field of the movement.
    dblLancadoPor = lookup(gbDados, "dblLancadoPor", ds, "ID_FUNCIONARIO", dmUSR->cdsFuncionario, "ID_FUNCIONARIO", "APELIDO");
    dbeResponsavel = edit(gbDados, "dbeResponsavel", ds, "RESPONSAVEL", true);
    dbeMotivo = edit(gbDados, "dbeMotivo", ds, "MOTIVO", true);
    dbeSaida = edit(gbDados, "dbeSaida", ds, "DTMOVIMENTO");
    dbeObservacao = edit(gbDados, "dbeObservacao", ds, "OBSERVACAO", true);
    dblRetorno = lookup(gbDados, "dblRetorno", ds, "ID_FUNCRETORNO", dmUSR->cdsFuncionario, "ID_FUNCIONARIO", "NOME");
    dbeRetorno = edit(gbDados, "dbeRetorno", ds, "DTRETORNO");
    fd->addRow(QStringLiteral("Lançado por"), dblLancadoPor);
    fd->addRow(QStringLiteral("Responsável pela Saída"), dbeResponsavel);
    fd->addRow(QStringLiteral("Motivo da Saída"), dbeMotivo);
    fd->addRow(QStringLiteral("Dt.Saída"), dbeSaida);
    fd->addRow(QStringLiteral("Obervação"), dbeObservacao);
    fd->addRow(QStringLiteral("Funcionário no Retorno"), dblRetorno);
    fd->addRow(QStringLiteral("Dt.Retorno"), dbeRetorno);
    meio->addWidget(gbDados, 1);
    v->addLayout(meio, 1);
    auto* b = new QHBoxLayout;
    btnInserir = CriaBotao(this, "btnInserir", QStringLiteral("Inserir novo ítem"), [this] { btnInserirClick(); });
    btnEditar = CriaBotao(this, "btnEditar", QStringLiteral("Editar um ítem da tabela"), [] {
        if (!dmPAT->cdsItensMovimento->IsEmpty()) dmPAT->cdsItensMovimento->Edit();
    });
    btnExcluir = CriaBotao(this, "btnExcluir", QStringLiteral("Excluir um ítem da tabela"), [this] { btnExcluirClick(); });
    btnSalvar = CriaBotao(this, "btnSalvar", QStringLiteral("Salva as alterações"), [this] { btnSalvarClick(); });
    btnCancelar = CriaBotao(this, "btnCancelar", QStringLiteral("Cancela as alterações"), [] { dmPAT->cdsItensMovimento->Cancel(); });
    for (QPushButton* x : {btnInserir, btnEditar, btnExcluir, btnSalvar, btnCancelar}) b->addWidget(x);
    v->addLayout(b);
    connect(ds, &DataSet::estadoMudou, this, [this] { Botoes(); });
    resize(900, 520);
    EnterComoTab(this);
    Botoes();
}

TformPatrimonioMovimentoCad::~TformPatrimonioMovimentoCad()
{
    if (!dmPAT) return;
    DataSet* ds = dmPAT->cdsItensMovimento;
    // The dataset outlives this window. The open edit is cancelled, and OnNewRecord is cleared
    // because its lambda points to this object; left in place, the next Append elsewhere would use
    // a destroyed window.
    if (ds->emEdicao()) ds->Cancel();
    ds->OnNewRecord = nullptr;
    ds->Close();
}

void TformPatrimonioMovimentoCad::Botoes()
{
    DataSet* ds = dmPAT->cdsItensMovimento;
    const bool editando = ds->emEdicao();
    // Two sets of buttons take turns: insert, edit and delete while browsing, save and cancel
    // while editing. The data group is enabled only in an edit, so its fields cannot be typed into
    // by accident.
    for (QPushButton* x : {btnInserir, btnEditar, btnExcluir}) x->setVisible(!editando);
    for (QPushButton* x : {btnSalvar, btnCancelar}) x->setVisible(editando);
    // A movement always names the item found.
    btnInserir->setEnabled(m_item > 0);
    btnEditar->setEnabled(!ds->IsEmpty());
    btnExcluir->setEnabled(!ds->IsEmpty());
    gbDados->setEnabled(editando);
}

// Makes an item the current one: shows its details and reloads the movements for its id. A default
// item is the way to clear the window, since it blanks the texts and leaves no item to insert for.
void TformPatrimonioMovimentoCad::escolheItem(const Patrimonio::ItemEncontrado& i)
{
    m_item = i.id;
    edtCodigoInterno->setText(i.codigoInterno);
    edtNumSerie->setText(i.numSerie);
    edtMarca->setText(i.marca);
    edtModelo->setText(i.modelo);
    edtNome->setText(i.nome);
    DataSet* ds = dmPAT->cdsItensMovimento;
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), m_item);
    ds->Open();
    // Labels and columns are set again after reopening and repeat those of the constructor, so a
    // change to the columns belongs in both places.
    rotulos(ds, {{"DTMOVIMENTO", "Dt.Saída"}, {"DTRETORNO", "Dt.Retorno"}});
    dbgMovimento->modelo()->defineColunas({QStringLiteral("DTMOVIMENTO"), QStringLiteral("DTRETORNO")});
    Botoes();
}

void TformPatrimonioMovimentoCad::btnLocalizarClick()
{
    // The old item is forgotten before the search, so no movement can be added to it if the search
    // ends early. None found shows a message and clears the window, one is taken directly, and two
    // or more open the picker.
    m_item = 0;
    const QList<Patrimonio::ItemEncontrado> achados =
        Patrimonio::Localiza(static_cast<Patrimonio::Campo>(cbCampo->currentIndex()), edtBusca->text().trimmed());
    if (achados.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Ítem não encontrado!"));
        escolheItem({});
        return;
    }
    if (achados.size() == 1) {
        escolheItem(achados.first());
        return;
    }
    TformPatrimonioSeleciona picker(this, achados);
    Dialogos::Modal(picker);
    // The picker returns only an id, so the full item is found again in achados. If no id matches,
    // as when nothing was chosen, the loop ends and the window is cleared below.
    for (const auto& i : achados)
        if (i.id == picker.escolhido()) {
            escolheItem(i);
            return;
        }
    escolheItem({});
}

void TformPatrimonioMovimentoCad::btnInserirClick()
{
    // Repeats the rule of the button state, since a movement without an item would have no owner.
    if (m_item <= 0) return;
    dmPAT->cdsItensMovimento->Append();
    // The focus has to follow Append: gbDados is disabled until the dataset enters edit and Botoes
    // enables it, and a disabled field does not take the focus.
    dbeSaida->setFocus();
}

void TformPatrimonioMovimentoCad::btnSalvarClick()
{
    DataSet* ds = dmPAT->cdsItensMovimento;
    // Only Post is called here, with no ApplyUpdates as in the register of kinds; the module's
    // header names cdsPatrimonio alone as applied by its register.
    if (ds->emEdicao()) ds->Post();
}

void TformPatrimonioMovimentoCad::btnExcluirClick()
{
    DataSet* ds = dmPAT->cdsItensMovimento;
    if (ds->IsEmpty() || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    ds->Delete();
}

// --- reports ---------------------------------------------------------------------------------

TformPatrimonioRelatorio::TformPatrimonioRelatorio(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formPatrimonioRelatorio"));
    setWindowTitle(QStringLiteral("Relação do Patrimônio"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // Each query gives the code first and the name second. The code comes back through currentData
    // when printing, the name is what the user picks from.
    dblCentroCusto = JanelaRelatorio::ListaNomes(this, "dblCentroCusto", QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO ORDER BY NOME"));
    dblSetor = JanelaRelatorio::ListaNomes(this, "dblSetor", QStringLiteral("SELECT CODSETOR, NOME FROM USR_SETOR ORDER BY NOME"));
    dblGrupo = JanelaRelatorio::ListaNomes(this, "dblGrupo", QStringLiteral("SELECT CODGRUPOPATRIMONIO, NOME FROM PAT_GRUPOBENS ORDER BY NOME"));
    f->addRow(QStringLiteral("Centro de Custo"), dblCentroCusto);
    f->addRow(QStringLiteral("Setor"), dblSetor);
    f->addRow(QStringLiteral("Grupo"), dblGrupo);
    auto* situacao = new QGroupBox(QStringLiteral("Patrimônio"), this);
    auto* ls = new QHBoxLayout(situacao);
    rbAtivo = Nomeado(new QRadioButton(QStringLiteral("Ativo"), situacao), "rbAtivo");
    rbInativo = Nomeado(new QRadioButton(QStringLiteral("Inativo"), situacao), "rbInativo");
    // Ativo starts checked, and as both buttons share a parent exactly one is on. That is why
    // btnImprimirClick reads rbAtivo alone.
    rbAtivo->setChecked(true);
    ls->addWidget(rbAtivo);
    ls->addWidget(rbInativo);
    f->addRow(situacao);
    v->addLayout(f);
    const auto botoes = JanelaRelatorio::AdicionaImprimirFechar(this, v, [this] { btnImprimirClick(); });
    btnImprimir = botoes.imprimir;
    btnFechar = botoes.fechar;
    EnterComoTab(this);
}

void TformPatrimonioRelatorio::btnImprimirClick()
{
    Patrimonio::FiltroRelatorio filtro;
    filtro.ativos = rbAtivo->isChecked();
    // A combo with nothing chosen has no data, and toInt turns that into 0. The three filters
    // therefore carry 0 for no choice, never an error.
    filtro.centroCusto = dblCentroCusto->currentData().toInt();
    filtro.setor = dblSetor->currentData().toInt();
    filtro.grupo = dblGrupo->currentData().toInt();
    Papel carta;
    carta.tamanho = QPageSize::Letter;
    carta.orientacao = QPageLayout::Landscape;
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relação do Patrimônio"), true, carta);
    d.dados = Patrimonio::LinhasRelatorio(filtro, DataServidor());
    const auto dir = Alinhamento::Direita;
    // The last column depends on the filter: monthly depreciation for active goods, write-off date
    // for inactive ones. Both are 18 wide, so the widths add up to 260 either way, 242 for the
    // first eleven plus 18, and the page layout does not change.
    ModeloRelatorio::Colunas(d, {{"DTAQUISICAO", "Dt.Aquis", 17, "dd/mm/yy"}, {"NOME", "Descrição do Bem", 45}, {"CENTRODECUSTO", "C.Custo", 22},
                                 {"CODIGOINTERNO", "Cód.Int.", 18}, {"MARCA", "Marca", 20}, {"MODELO", "Modelo", 20}, {"NUMSERIE", "Nº Série", 20},
                                 {"SETOR", "Setor", 20}, {"VALOR", "Valor", 20, "#,##0.00", dir}, {"VALORMERCADO", "Vl.Mercado", 20, "#,##0.00", dir},
                                 {"VALORCONTABIL", "Contábil", 20, "#,##0.00", dir},
                                 filtro.ativos ? ModeloRelatorio::Coluna{"DEPRECIACAO_MES", "Dep.Mês", 18, "#,##0.00", dir}
                                               : ModeloRelatorio::Coluna{"DTBAIXA", "Dt.baixa", 18, "dd/mm/yy"}});
    // The summary holds two text lines of height 5: the first from 1 to 6, the second from 6 to
    // 11, which fits in 12. A third line would need more height.
    d.resumo.altura = 12;
    // The rule is as wide as the columns, so it is drawn after Colunas has added them to d.
    d.resumo.linha({0, 0.5}, {ModeloRelatorio::Largura(d), 0.5});
    d.resumo.texto({0, 1, 20, 5}, QStringLiteral("Qt.Bens:")).negrito().tamanho(8);
    d.resumo.contagem({20, 1, 15, 5}, Escopo::Relatorio).tamanho(8);
    d.resumo.texto({140, 1, 22, 5}, QStringLiteral("Totais:")).negrito().tamanho(8);
    d.resumo.soma({162, 1, 20, 5}, QStringLiteral("VALOR"), Escopo::Relatorio, QStringLiteral("#,##0.00")).tamanho(8).alinha(dir);
    d.resumo.soma({182, 1, 20, 5}, QStringLiteral("VALORMERCADO"), Escopo::Relatorio, QStringLiteral("#,##0.00")).tamanho(8).alinha(dir);
    d.resumo.soma({202, 1, 20, 5}, QStringLiteral("VALORCONTABIL"), Escopo::Relatorio, QStringLiteral("#,##0.00")).tamanho(8).alinha(dir);
    d.resumo.texto({140, 6, 40, 5}, QStringLiteral("Depreciação Mês:")).negrito().tamanho(8);
    // The monthly total is placed in both variants, though the DEPRECIACAO_MES column is printed
    // only for active goods.
    d.resumo.soma({202, 6, 38, 5}, QStringLiteral("DEPRECIACAO_MES"), Escopo::Relatorio, QStringLiteral("#,##0.00")).tamanho(8).alinha(dir);
    Saida::previa(diagrama(d), windowTitle());
}

TformPatrimonioRelMovimento::TformPatrimonioRelMovimento(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formPatrimonioRelMovimento"));
    setWindowTitle(QStringLiteral("Movimentação do Patrimônio"));
    auto* v = new QVBoxLayout(this);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Relatório"), this);
    auto* lt = new QVBoxLayout(tipo);
    rbPendentes = Nomeado(new QRadioButton(QStringLiteral("Relatório de retornos pendentes"), tipo), "rbPendentes");
    rbMovimentacao = Nomeado(new QRadioButton(QStringLiteral("Relatório da movimentação"), tipo), "rbMovimentacao");
    // Qt makes radio buttons exclusive among those with the same parent. This pair lives in tipo
    // and the date pair in gbFiltro, so choosing a date kind does not undo the choice of report.
    rbPendentes->setChecked(true);
    lt->addWidget(rbPendentes);
    lt->addWidget(rbMovimentacao);
    v->addWidget(tipo);
    auto* f = new QFormLayout;
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    cbOrdem->addItems({QStringLiteral("Código Interno"), QStringLiteral("Descrição do Bem"), QStringLiteral("Dt.Retorno"),
                       QStringLiteral("Dt.Saída"), QStringLiteral("Número de Série")});
    // The list opens on the description of the goods. The index goes as it is into
    // FiltroMovimento, so the texts must keep the order that Patrimonio expects.
    cbOrdem->setCurrentIndex(1);
    f->addRow(QStringLiteral("Ordem"), cbOrdem);
    v->addLayout(f);
    gbFiltro = Nomeado(new QGroupBox(QStringLiteral("Filtro"), this), "gbFiltro");
    auto* ff = new QFormLayout(gbFiltro);
    rbDataSaida = Nomeado(new QRadioButton(QStringLiteral("Dt.Saída"), gbFiltro), "rbDataSaida");
    rbDataRetorno = Nomeado(new QRadioButton(QStringLiteral("Dt.Retorno"), gbFiltro), "rbDataRetorno");
    rbDataSaida->setChecked(true);
    auto* datas = new QHBoxLayout;
    datas->addWidget(rbDataSaida);
    datas->addWidget(rbDataRetorno);
    // Both dates start at the server's date, so an untouched period covers a single day.
    edtDe = Nomeado(new QDateEdit(DataServidor(), gbFiltro), "edtDe");
    edtAte = Nomeado(new QDateEdit(DataServidor(), gbFiltro), "edtAte");
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtDe);
    periodo->addWidget(edtAte);
    ff->addRow(QStringLiteral("Data"), datas);
    ff->addRow(QStringLiteral("Período"), periodo);
    // Date and period apply to the movement report. rbMovimentacao starts unchecked and sends no
    // signal at first, so the group has to be disabled by hand; afterwards toggled passes its true
    // or false straight to setEnabled.
    gbFiltro->setEnabled(false);
    connect(rbMovimentacao, &QRadioButton::toggled, gbFiltro, &QWidget::setEnabled);
    v->addWidget(gbFiltro);
    const auto botoes = JanelaRelatorio::AdicionaImprimirFechar(this, v, [this] { btnImprimirClick(); });
    btnImprimir = botoes.imprimir;
    btnFechar = botoes.fechar;
    EnterComoTab(this);
}

void TformPatrimonioRelMovimento::btnImprimirClick()
{
    // The values are matched by position: pending only, by return date, from, to, order. The dates
    // are passed even when the filter group is disabled, so it is the first value that tells the
    // two reports apart.
    Patrimonio::FiltroMovimento filtro{rbPendentes->isChecked(), rbDataRetorno->isChecked(), edtDe->date(), edtAte->date(),
                                       cbOrdem->currentIndex()};
    Papel carta;
    carta.tamanho = QPageSize::Letter;
    carta.orientacao = QPageLayout::Landscape;
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Movimentação do Patrimônio"), true, carta);
    d.dados = Patrimonio::LinhasMovimento(filtro);
    ModeloRelatorio::Colunas(d, {{"DTMOVIMENTO", "Dt.Saída", 18, "dd/mm/yyyy"}, {"NOMEDOBEM", "Descrição do Bem", 50},
                                 {"CODIGOINTERNO", "Cód.Int.", 20}, {"MARCA", "Marca", 25}, {"MODELO", "Modelo", 25}, {"NUMSERIE", "Nº Série", 25},
                                 {"MOTIVO", "Motivo", 60}, {"DTRETORNO", "Dt.Retorno", 18, "dd/mm/yyyy"}},
                             9);
    // Each movement takes two lines. This second one starts at 4.5 and is 4.5 high, ending at 9,
    // the figure given to Colunas above. Its parts join end to end: 10 plus 150 is 160, plus 25 is
    // 185, plus 60 is 245, so widening one means shifting those after it.
    d.detalhe.texto({0, 4.5, 10, 4.5}, QStringLiteral("Obs:")).tamanho(8).negrito();
    d.detalhe.campo({10, 4.5, 150, 4.5}, QStringLiteral("OBSERVACAO")).tamanho(8);
    d.detalhe.texto({160, 4.5, 25, 4.5}, QStringLiteral("Responsável:")).tamanho(8).negrito();
    d.detalhe.campo({185, 4.5, 60, 4.5}, QStringLiteral("RESPONSAVEL")).tamanho(8);
    Saida::previa(diagrama(d), windowTitle());
}
