/*
 * Lets the user list, filter, create, change, activate and delete payment conditions and adjust
 * the instalment rows of each. The window works directly on two datasets of dmGER, reached through
 * cond() and parcelas(), so it saves their filter and insert handler and puts them back when it is
 * done. Signals of the condition dataset lead to dsCondicaoStateChange, which decides what is
 * enabled, and to reabreParcelas, which loads the matching rows. btnAlterarClick remembers three
 * values that btnSalvarClick compares to decide whether the rows must be made anew.
 */
#include "finance/formCadCondicaoPagamento.h"

#include "framework/Parametros.h"
#include "framework/Registros.h"
#include "framework/Grade.h"
#include "framework/dmGER.h"
#include "finance/CadastrosFinanceiros.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Editores.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "framework/dmSYS.h"

#include <QAbstractItemDelegate>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The group must already have its layout, since the button is added through it.
QRadioButton* radio(QGroupBox* grupo, const QString& nome, const QString& texto)
{
    auto* r = new QRadioButton(texto, grupo);
    r->setObjectName(nome);
    grupo->layout()->addWidget(r);
    return r;
}

DBEdit* edit(QWidget* dono, const char* nome, DataSet* ds, const char* campo)
{
    auto* e = new DBEdit(dono);
    e->setObjectName(QLatin1String(nome));
    e->setCampo(ds, QLatin1String(campo));
    return e;
}

} // namespace

// Builds the controls first, then opens and binds the datasets, and connects their signals only
// after that, so the handlers find every control in place. The closing call to
// dsCondicaoStateChange sets the state that no signal has reported yet.
TformCadCondicaoPagamento::TformCadCondicaoPagamento(QWidget* owner) : TformPadraoCad(owner)
{
    setObjectName(QStringLiteral("formCadCondicaoPagamento"));
    setWindowTitle(QStringLiteral("Condição de Pagamento"));
    DataSet* ds = cond();
    DataSet* par = parcelas();

    auto* principal = new QHBoxLayout;
    pnlDados->layout()->addItem(principal);

    // The list on the left.
    auto* esquerda = new QVBoxLayout;
    dbgCondicao = new DBGrid(pnlDados);
    dbgCondicao->setObjectName(QStringLiteral("dbgCondicao"));
    esquerda->addWidget(dbgCondicao, 1);
    auto* radios = new QHBoxLayout;
    rgVer = new QGroupBox(QStringLiteral("Visualisar"), pnlDados);
    rgVer->setObjectName(QStringLiteral("rgVer"));
    rgVer->setLayout(new QHBoxLayout);
    rbVerAtivo = radio(rgVer, QStringLiteral("rbVerAtivo"), QStringLiteral("Ativo"));
    rbVerInativo = radio(rgVer, QStringLiteral("rbVerInativo"), QStringLiteral("Inativo"));
    rbVerTodos = radio(rgVer, QStringLiteral("rbVerTodos"), QStringLiteral("Todos"));
    rbVerAtivo->setChecked(true);
    rgFiltrar = new QGroupBox(QStringLiteral("Filtrar"), pnlDados);
    rgFiltrar->setObjectName(QStringLiteral("rgFiltrar"));
    rgFiltrar->setLayout(new QHBoxLayout);
    rbFiltrarCompra = radio(rgFiltrar, QStringLiteral("rbFiltrarCompra"), QStringLiteral("Compra"));
    rbFiltrarVenda = radio(rgFiltrar, QStringLiteral("rbFiltrarVenda"), QStringLiteral("Venda"));
    rbFiltrarTodos = radio(rgFiltrar, QStringLiteral("rbFiltrarTodos"), QStringLiteral("Todos"));
    rbFiltrarTodos->setChecked(true);
    // clicked comes from the user, not from setChecked, so the presets above filter nothing.
    // FormShow therefore calls rgVerClick itself.
    for (QRadioButton* r : {rbVerAtivo, rbVerInativo, rbVerTodos, rbFiltrarCompra, rbFiltrarVenda, rbFiltrarTodos})
        connect(r, &QRadioButton::clicked, this, [this] { rgVerClick(); });
    radios->addWidget(rgVer);
    radios->addWidget(rgFiltrar);
    esquerda->addLayout(radios);
    auto* dica = new QLabel(QStringLiteral("Use a tecla  * (asterísco) para Ativar/Desativar"), pnlDados);
    dica->setObjectName(QStringLiteral("lblDica"));
    esquerda->addWidget(dica);
    principal->addLayout(esquerda, 1);

    // The condition and its rows on the right.
    auto* direita = new QVBoxLayout;
    gbDados = new QGroupBox(QStringLiteral(" Dados da Condição "), pnlDados);
    gbDados->setObjectName(QStringLiteral("gbDados"));
    auto* form = new QFormLayout(gbDados);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    dbeCodigo = edit(gbDados, "dbeCodigo", ds, "CODCONDICAOPAGAMENTO");
    dbeCodigo->setReadOnly(true);
    SetTag(dbeCodigo, -1);
    dbeNome = edit(gbDados, "dbeNome", ds, "NOME");
    // setText puts the cursor at the end, so its position is saved and restored to allow typing in
    // the middle of a name. It does not emit textEdited, so the handler does not call itself.
    connect(dbeNome, &QLineEdit::textEdited, dbeNome, [e = dbeNome](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    SetTag(dbeNome, 99);
    dbeNome->setMinimumWidth(320);
    dbeParcelas = edit(gbDados, "dbeParcelas", ds, "PARCELAS");
    dbeIntervalo = edit(gbDados, "dbeIntervalo", ds, "INTERVALO");
    chkEntrada = new DBCheckBox(QStringLiteral("Entrada"), gbDados);
    chkEntrada->setObjectName(QStringLiteral("chkEntrada"));
    // The same 1 and 0 that btnSalvarClick compares as integers when it checks the down payment.
    chkEntrada->ValueChecked = QStringLiteral("1");
    chkEntrada->ValueUnchecked = QStringLiteral("0");
    chkEntrada->setCampo(ds, QStringLiteral("ENTRADA"));
    chkEntrada->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lblTaxa = new QLabel(QStringLiteral("Taxa"), gbDados);
    dbeTaxa = edit(gbDados, "dbeTaxa", ds, "TAXA");
    lblTaxa->setBuddy(dbeTaxa);
    dbeTxDescontoComissao = edit(gbDados, "dbeTxDescontoComissao", ds, "TXDESCONTOCOMISSAO");
    rgTipo = new QGroupBox(QStringLiteral(" Tipo "), gbDados);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->setLayout(new QHBoxLayout);
    rbTipoVenda = radio(rgTipo, QStringLiteral("rbTipoVenda"), QStringLiteral("Venda"));
    rbTipoCompra = radio(rgTipo, QStringLiteral("rbTipoCompra"), QStringLiteral("Compra"));
    rbTipoAmbos = radio(rgTipo, QStringLiteral("rbTipoAmbos"), QStringLiteral("Ambos"));
    // toggled also fires for the button being switched off, hence the test on m, and when
    // mostraTipo sets the buttons in code, which gravaTipo recognises by m_mostrandoTipo.
    connect(rbTipoVenda, &QRadioButton::toggled, this, [this](bool m) { if (m) gravaTipo(QStringLiteral("V")); });
    connect(rbTipoCompra, &QRadioButton::toggled, this, [this](bool m) { if (m) gravaTipo(QStringLiteral("C")); });
    connect(rbTipoAmbos, &QRadioButton::toggled, this, [this](bool m) { if (m) gravaTipo(QStringLiteral("A")); });
    form->addRow(QStringLiteral("Código"), dbeCodigo);
    form->addRow(QStringLiteral("Nome"), dbeNome);
    form->addRow(QStringLiteral("Parcelas"), dbeParcelas);
    form->addRow(QStringLiteral("Intervalo"), dbeIntervalo);
    form->addRow(QString(), chkEntrada);
    form->addRow(lblTaxa, dbeTaxa);
    form->addRow(QStringLiteral("Tx.desconto por parcela na base cálculo da comissão"), dbeTxDescontoComissao);
    form->addRow(rgTipo);
    direita->addWidget(gbDados);

    gbParcelas = new QGroupBox(QStringLiteral(" Parcelas da Condição de Pagamento "), pnlDados);
    gbParcelas->setObjectName(QStringLiteral("gbParcelas"));
    auto* lp = new QVBoxLayout(gbParcelas);
    dbgCC = new DBGrid(gbParcelas);
    dbgCC->setObjectName(QStringLiteral("dbgCC"));
    lp->addWidget(dbgCC);
    direita->addWidget(gbParcelas, 1);
    btnForma = new QPushButton(QStringLiteral("For&mas"), pnlDados);
    btnForma->setObjectName(QStringLiteral("btnForma"));
    connect(btnForma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFormaClick(); }); });
    direita->addWidget(btnForma);
    principal->addLayout(direita, 1);

    // The dataset belongs to dmGER and may already be open; it is opened here because the columns
    // examined below come from it.
    if (!ds->Active()) ds->Open();
    dbgCondicao->setDataSet(ds);
    // Code and mark as wide as their titles, the name takes the rest.
    dbgCondicao->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must come after the call for the whole header, which would otherwise overwrite the mode of
    // this column. The column is found by field name, so its position may change.
    for (int c = 0; c < dbgCondicao->model()->columnCount(); ++c)
        if (dbgCondicao->campoDaColuna(c) == QLatin1String("NOME"))
            dbgCondicao->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    reabreParcelas();
    dbgCC->setDataSet(par);
    dbgCC->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Rows come from the condition: none can be added by hand.
    m_insercaoParcelasAntes = par->AfterInsert;
    // Cancels an insertion as soon as it begins. The handler sits on a dataset shared through
    // dmGER, which is why the previous one is kept for the destructor to put back.
    par->AfterInsert = [](DataSet& d) { d.Cancel(); };

    dbgCondicao->installEventFilter(this);
    dbgCC->installEventFilter(this);
    connect(dbgCC, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { editaParcela(); }); });
    // Enter in the interval cell stores the row.
    connect(dbgCC->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, QAbstractItemDelegate::EndEditHint dica) {
        // Leaving the editor with Escape arrives as RevertModelCache and must not store anything.
        // Other ways of closing it go on to the post, provided the row is still being edited.
        if (dica == QAbstractItemDelegate::RevertModelCache || !parcelas()->emEdicao()) return;
        ExecutaAcao([this] {
            parcelas()->Post();
            AjustaOpcoesGrid(dbgCC);
        });
    });
    connect(ds, &DataSet::estadoMudou, this, [this] { dsCondicaoStateChange(); });
    // Moving in the list loads the rows of the condition reached. During an edit or insertion the
    // rows are left alone, as reopening would close the dataset under them; the buttons are still
    // updated.
    connect(ds, &DataSet::rolou, this, [this] {
        if (!cond()->emEdicao()) reabreParcelas();
        dsCondicaoStateChange();
    });
    connect(ds, &DataSet::recarregado, this, [this] { dsCondicaoStateChange(); });
    // The base window's buttons act on no dataset here (its save would post before the checks
    // below); navigation moves the list.
    connect(btnPrimeiro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { PrimeiroRegistro(*cond()); }); });
    connect(btnAnterior, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { RegistroAnterior(*cond()); }); });
    connect(btnProximo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { ProximoRegistro(*cond()); }); });
    connect(btnUltimo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { UltimoRegistro(*cond()); }); });

    // With rates kept per payment form, the button to that table takes the place of the single
    // rate field. The field is only hidden: btnNovoClick still gives TAXA a zero value.
    const bool porForma = PegaParametro(QStringLiteral("GE_CONDICAO_FORMA")).Ligado();
    btnForma->setVisible(porForma);
    lblTaxa->setVisible(!porForma);
    dbeTaxa->setVisible(!porForma);
    resize(900, 520);
    dsCondicaoStateChange();
}

TformCadCondicaoPagamento::~TformCadCondicaoPagamento()
{
    // A null dmGER means the data module is already gone, and parcelas() would go through that
    // null pointer.
    if (dmGER) parcelas()->AfterInsert = m_insercaoParcelasAntes;
}

// Neither accessor checks dmGER, so the module must exist whenever they are called.
DataSet* TformCadCondicaoPagamento::cond() const { return dmGER->cdsCondicaoPagamento; }
DataSet* TformCadCondicaoPagamento::parcelas() const { return dmGER->cdsParcelas; }

// Here ver is 0 for active, 1 for inactive and anything else for no restriction; filtrar is 0 for
// purchase, 1 for sale and anything else for both. Type A belongs to both uses and passes either
// filter. For ver 0 and filtrar 1 the result is "ativo = 'S' and ((tipo = 'V') or (tipo = 'A'))";
// for 2 and 2 it is empty, which rgVerClick takes as no filter.
QString TformCadCondicaoPagamento::FiltroLista(int ver, int filtrar)
{
    QString f;
    if (ver == 0) f = QStringLiteral("ativo = 'S'");
    else if (ver == 1) f = QStringLiteral("ativo = 'N'");
    // The connective is needed only when both parts are present: ver 2 with filtrar 0 must start
    // straight with the type test.
    if ((filtrar == 0 || filtrar == 1) && !f.isEmpty()) f += QStringLiteral(" and ");
    if (filtrar == 0) f += QStringLiteral("((tipo = 'C') or (tipo = 'A'))");
    else if (filtrar == 1) f += QStringLiteral("((tipo = 'V') or (tipo = 'A'))");
    return f;
}

void TformCadCondicaoPagamento::showEvent(QShowEvent* e)
{
    TformPadraoCad::showEvent(e);   // runs FormShow
    dsCondicaoStateChange();
}

// Starts each use of the window on a reopened list showing active conditions of any type. The
// dataset's earlier state is saved before this window's filter is applied, so that done can
// restore it.
void TformCadCondicaoPagamento::FormShow()
{
    TformPadraoCad::FormShow();
    // A second show before done must not save again, or this window's own filter would replace the
    // state to be restored.
    if (!m_filtroGuardado) {
        m_filtroOriginal = cond()->guarda();
        m_filtroGuardado = true;
    }
    cond()->Close();
    cond()->Open();
    rbVerAtivo->setChecked(true);
    rbFiltrarTodos->setChecked(true);
    rgVerClick();
    reabreParcelas();
    dsCondicaoStateChange();
}

// Undoes what FormShow set up. An unfinished edit is cancelled first, then the dataset is closed
// and gets its saved state back. Clearing the flag lets the next showing save afresh.
void TformCadCondicaoPagamento::done(int resultado)
{
    DataSet* ds = cond();
    if (ds->emEdicao()) ds->Cancel();
    if (m_filtroGuardado) {
        ds->Close();
        ds->restaura(m_filtroOriginal);
        m_filtroGuardado = false;
    }
    parcelas()->Close();
    TformPadraoCad::done(resultado);
}

// Turns the two radio groups into the codes of FiltroLista. The filter may change which condition
// is current, so the rows are loaded again.
void TformCadCondicaoPagamento::rgVerClick()
{
    const int ver = rbVerAtivo->isChecked() ? 0 : rbVerInativo->isChecked() ? 1 : 2;
    const int filtrar = rbFiltrarCompra->isChecked() ? 0 : rbFiltrarVenda->isChecked() ? 1 : 2;
    const QString f = FiltroLista(ver, filtrar);
    DataSet* ds = cond();
    ds->setFilter(f);
    ds->setFiltered(!f.isEmpty());
    reabreParcelas();
}

// Loads the rows of the current condition. When the list is closed or empty, or the condition is
// still being inserted, -1 is used as the code so that no other condition's rows are shown. The
// parameter is set between Close and Open because the query reads it on opening.
void TformCadCondicaoPagamento::reabreParcelas()
{
    DataSet* ds = cond();
    DataSet* par = parcelas();
    const QVariant codigo = ds->Active() && !ds->IsEmpty() && ds->State() != DataSet::Estado::Insercao
                                ? ds->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).Value()
                                : QVariant(-1);
    par->Close();
    par->setParametro(QStringLiteral("CODCONDICAOPAGAMENTO"), codigo.isValid() ? codigo : QVariant(-1));
    par->Open();
}

// Shows TIPO on the radio buttons without writing it back. A row being inserted counts even when
// the list is empty. A blank or unknown type leaves all three buttons off.
void TformCadCondicaoPagamento::mostraTipo()
{
    DataSet* ds = cond();
    const QString tipo = ds->Active() && (ds->emEdicao() || !ds->IsEmpty()) ? ds->FieldByName(QStringLiteral("TIPO")).AsString().trimmed()
                                                                             : QString();
    m_mostrandoTipo = true;
    // Qt ignores setChecked(false) on the checked button of an exclusive set, so without this the
    // previous condition's type would stay marked when the new one has none.
    for (QRadioButton* r : {rbTipoVenda, rbTipoCompra, rbTipoAmbos}) r->setAutoExclusive(false);
    rbTipoVenda->setChecked(tipo == QLatin1String("V"));
    rbTipoCompra->setChecked(tipo == QLatin1String("C"));
    rbTipoAmbos->setChecked(tipo == QLatin1String("A"));
    for (QRadioButton* r : {rbTipoVenda, rbTipoCompra, rbTipoAmbos}) r->setAutoExclusive(true);
    m_mostrandoTipo = false;
}

void TformCadCondicaoPagamento::gravaTipo(const QString& tipo)
{
    // Writes only for a choice made by the user during an edit; SetValue needs the dataset in edit
    // or insert state.
    if (m_mostrandoTipo || !cond()->emEdicao()) return;
    cond()->FieldByName(QStringLiteral("TIPO")).SetValue(tipo);
}

// The one place that matches the window to the dataset; the button handlers and the dataset's
// signals call it after each change. A closed dataset counts as empty, which leaves everything but
// the filters and the list without use.
void TformCadCondicaoPagamento::dsCondicaoStateChange()
{
    DataSet* ds = cond();
    const bool ativo = ds->Active();
    const bool editando = ativo && ds->emEdicao();
    const bool vazio = !ativo || ds->IsEmpty();
    btnNovo->setEnabled(ativo && !editando);
    // The order of these lines matters: this button reads the state just given to btnNovo, and
    // btnExcluir then reads this one.
    btnAlterar->setEnabled(btnNovo->isEnabled() && !vazio);
    btnExcluir->setEnabled(btnAlterar->isEnabled());
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    gbDados->setEnabled(editando);
    // Locked during an edit so that the user cannot move to another condition with changes
    // pending.
    dbgCondicao->setEnabled(!editando);
    const int linha = ds->RecNo();
    // RecNo counts from 1. On row 1 of 5 only the forward buttons work, on row 5 only the backward
    // ones, and with a single row none do.
    const bool primeiro = vazio || linha <= 1;
    const bool ultimo = vazio || linha >= ds->RecordCount();
    btnPrimeiro->setEnabled(!editando && !primeiro);
    btnAnterior->setEnabled(!editando && !primeiro);
    btnProximo->setEnabled(!editando && !ultimo);
    btnUltimo->setEnabled(!editando && !ultimo);
    // The rows are edited only while an existing condition is being changed.
    gbParcelas->setEnabled(ativo && ds->State() == DataSet::Estado::Edicao);
    ColoreCampos(this, editando ? CorEdicao : CorNavegacao);
    mostraTipo();
}

// The defaults are set after Append, once there is a new row to receive them. ATIVO is not among
// them; btnSalvarClick fills it if it is still blank. The rows are closed because the new
// condition has none yet, and m_alterando is cleared so that saving does not try to delete any.
void TformCadCondicaoPagamento::btnNovoClick()
{
    TformPadraoCad::btnNovoClick();   // the key memory
    DataSet* ds = cond();
    ds->Append();
    ds->FieldByName(QStringLiteral("ENTRADA")).SetValue(0);
    ds->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("A"));
    ds->FieldByName(QStringLiteral("TAXA")).SetAsCurrency(Currency());
    m_alterando = false;
    parcelas()->Close();
    dsCondicaoStateChange();
    dbeNome->setFocus();
}

void TformCadCondicaoPagamento::btnAlterarClick()
{
    DataSet* ds = cond();
    if (!ds->Active() || ds->IsEmpty()) return;
    TformPadraoCad::btnAlterarClick();
    // Read before the edit starts, as the values against which btnSalvarClick measures the change.
    m_parcelasAntes = ds->FieldByName(QStringLiteral("PARCELAS")).AsInteger();
    m_intervaloAntes = ds->FieldByName(QStringLiteral("INTERVALO")).AsInteger();
    m_entradaAntes = ds->FieldByName(QStringLiteral("ENTRADA")).AsInteger();
    m_alterando = true;
    ds->Edit();
    dsCondicaoStateChange();
    dbeNome->setFocus();
}

// Runs in a fixed order: confirm what was typed, check it, store the condition, reload the list
// and finally align the down-payment mark. A failed check warns, puts the focus on the field and
// aborts, so the dataset stays in edit and nothing of the condition has been stored.
void TformCadCondicaoPagamento::btnSalvarClick()
{
    DataSet* ds = cond();
    if (!ds->emEdicao()) Abort();
    TformPadraoCad::btnSalvarClick();   // a value typed and not confirmed, required fields
    // A row still being edited is stored first, before the decision to keep or rebuild the rows.
    if (parcelas()->emEdicao()) parcelas()->Post();
    for (DBEdit* e : findChildren<DBEdit*>())
        if (e->ligacao() && e->ligacao()->pendente()) e->ligacao()->confirma();
    if (ds->FieldByName(QStringLiteral("PARCELAS")).AsInteger() <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Digite o nº de parcelas!"));
        dbeParcelas->setFocus();
        Abort();
    }
    // Zero is accepted; only a negative interval is refused.
    if (ds->FieldByName(QStringLiteral("INTERVALO")).AsInteger() < 0) {
        Dialogos::MostraAviso(QStringLiteral("Intervalo não pode ser negativo!"));
        dbeIntervalo->setFocus();
        Abort();
    }
    if (ds->FieldByName(QStringLiteral("ATIVO")).AsString().trimmed().isEmpty())
        ds->FieldByName(QStringLiteral("ATIVO")).SetValue(QStringLiteral("S"));
    // True only for an existing condition whose rows no longer fit. Going from 3 to 4 instalments
    // deletes them, including intervals adjusted by hand; changing just the name leaves them as
    // they are. A new condition has no rows to delete.
    const bool refazParcelas = m_alterando && (ds->FieldByName(QStringLiteral("PARCELAS")).AsInteger() != m_parcelasAntes
                                               || ds->FieldByName(QStringLiteral("INTERVALO")).AsInteger() != m_intervaloAntes
                                               || ds->FieldByName(QStringLiteral("ENTRADA")).AsInteger() != m_entradaAntes);
    // The old rows go and the condition is stored in one transaction: the database then makes the
    // rows anew from the number of instalments, the interval and the down payment.
    {
        // The block bounds the transaction, and commit is its last statement, so an exception in
        // the delete or the save skips it.
        Transacao t(dmSYS->SQLConn);
        if (refazParcelas)
            dmSYS->Executa(QStringLiteral("DELETE FROM GER_PARCELAS WHERE CODCONDICAOPAGAMENTO = ?"),
                           {ds->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).Value()});
        GravaRegistro(*ds);
        t.commit();
    }
    // Taken before the reload, which need not keep the position, so that the same condition can be
    // found again.
    const QVariant codigo = ds->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).Value();
    // The list again, on the condition, with its rows; the down-payment mark follows the first row.
    ds->Refresh();
    // If the condition is not in the filtered list there is no current row to edit, so the rule
    // applied further down is carried out in SQL and the method ends here.
    if (!ds->Locate(QStringLiteral("CODCONDICAOPAGAMENTO"), codigo)) {
        // Filtered out of the list (an inactive or purchase condition): store the mark directly.
        dmSYS->Executa(QStringLiteral("UPDATE GER_CONDICAOPAGAMENTO SET ENTRADA = (SELECT IIF(INTERVALO = 0, 1, 0) FROM GER_PARCELAS "
                                      "WHERE CODCONDICAOPAGAMENTO = ? AND CODPARCELAS = 1) WHERE CODCONDICAOPAGAMENTO = ?"),
                       {codigo, codigo});
        m_alterando = false;
        dsCondicaoStateChange();
        return;
    }
    reabreParcelas();
    DataSet* par = parcelas();
    par->First();
    // A first instalment due at once means a down payment: intervals 0, 30, 60 give 1, while 30,
    // 60, 90 give 0. Without rows the result is 0. This overrides the box the user ticked.
    const int entrada = !par->IsEmpty() && par->FieldByName(QStringLiteral("INTERVALO")).AsInteger() == 0 ? 1 : 0;
    // A second post is made only when the stored mark differs.
    if (ds->FieldByName(QStringLiteral("ENTRADA")).AsInteger() != entrada) {
        ds->Edit();
        ds->FieldByName(QStringLiteral("ENTRADA")).SetValue(entrada);
        ds->Post();
    }
    m_alterando = false;
    dsCondicaoStateChange();
}

// Also the common way back to browsing after a deletion. The rows are reopened because
// btnNovoClick closed them, and clearing m_alterando discards the remembered values.
void TformCadCondicaoPagamento::btnCancelarClick()
{
    TformPadraoCad::btnCancelarClick();
    if (cond()->emEdicao()) cond()->Cancel();
    m_alterando = false;
    reabreParcelas();
    dsCondicaoStateChange();
}

void TformCadCondicaoPagamento::btnExcluirClick()
{
    DataSet* ds = cond();
    if (!ds->Active() || ds->IsEmpty()) return;
    ExcluiRegistro(*ds);
    // No edit is pending at this point; the call serves to load the rows of the condition that is
    // now current and to refresh the buttons.
    btnCancelarClick();
}

// Switches S to N, and any other value, blank included, to S. It does nothing during an edit,
// because its own Post would store the half-finished changes.
void TformCadCondicaoPagamento::AlternaAtivo()
{
    DataSet* ds = cond();
    if (!ds->Active() || ds->IsEmpty() || ds->emEdicao()) return;
    const bool ativo = ds->FieldByName(QStringLiteral("ATIVO")).AsString().trimmed() == QLatin1String("S");
    ds->Edit();
    ds->FieldByName(QStringLiteral("ATIVO")).SetValue(ativo ? QStringLiteral("N") : QStringLiteral("S"));
    ds->Post();
}

void TformCadCondicaoPagamento::editaParcela()
{
    DataSet* par = parcelas();
    // The group box is enabled only while an existing condition is being changed, so this one test
    // keeps the rows from being edited at other times.
    if (!gbParcelas->isEnabled() || !par->Active() || par->IsEmpty()) return;
    par->Edit();
    AjustaOpcoesGrid(dbgCC);
    for (int c = 0; c < dbgCC->model()->columnCount(); ++c)
        if (dbgCC->campoDaColuna(c) == QLatin1String("INTERVALO")) {
            // Keeps the current row and moves to the interval column, so a double click on any
            // cell opens the interval.
            dbgCC->setCurrentIndex(dbgCC->model()->index(dbgCC->currentIndex().row(), c));
            dbgCC->edit(dbgCC->currentIndex());
        }
}

// Narrows the shared dataset to the current condition, as with "CODCONDICAOPAGAMENTO = 7", for as
// long as AbreGrade runs. Afterwards the filter is emptied; one set earlier by someone else is not
// brought back.
void TformCadCondicaoPagamento::btnFormaClick()
{
    DataSet* ds = cond();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (!dmGER->cdsEspecieAgrupado->Active()) dmGER->cdsEspecieAgrupado->Open();
    DataSet* formas = dmGER->cdsCondForma;
    formas->setFilter(QStringLiteral("CODCONDICAOPAGAMENTO = %1").arg(ds->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).AsInteger()));
    formas->setFiltered(true);
    CadastrosFinanceiros::AbreGrade(QStringLiteral("Condição de Pagamento por Forma"), formas);
    formas->setFiltered(false);
    formas->setFilter(QString());
}

// Sees the keys of both grids before they do, and returning true keeps a key from them. Delete and
// every Ctrl combination are swallowed, which blocks deletion from the keyboard. Shift is stopped
// only as a key of its own: an asterisk typed with it arrives as a separate event and still works.
bool TformCadCondicaoPagamento::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (alvo == dbgCondicao || alvo == dbgCC)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control
            || (k->modifiers() & Qt::ControlModifier))
            return true;
        // Compares the text and not the key code, so the asterisk of the numeric keypad works as
        // well.
        if (alvo == dbgCondicao && k->text() == QLatin1String("*")) {
            ExecutaAcao([this] { AlternaAtivo(); });
            return true;
        }
        if (alvo == dbgCC && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && parcelas()->emEdicao()) {
            // Confirms the cell before the post, so that the row is stored with the value just
            // typed.
            dbgCC->confirmaEdicao();
            ExecutaAcao([this] {
                parcelas()->Post();
                AjustaOpcoesGrid(dbgCC);
            });
            return true;
        }
    }
    return TformPadraoCad::eventFilter(alvo, e);
}
