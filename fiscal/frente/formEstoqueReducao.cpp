/*
 * Drives the Z reduction window over datasets of the shared data module dmECF, so what it does to
 * their state and SQL is visible outside the window. The master starts closed and opens when the
 * period filter runs; until then the actions on reductions stop at aberta(). Novo and Alterar put
 * the master in insert or edit state, lock the grid and show the side panel, which Confirmar or
 * Cancelar closes again. Detail lines are edited directly in the lower grid. Database calls go
 * through tenta, which shows an error instead of letting it leave the slot.
 */
#include "fiscal/frente/formEstoqueReducao.h"

#include "fiscal/ecf/dmECF.h"
#include "fiscal/frente/ImportacaoFrente.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Dialogos.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The filter appends its WHERE to this text, and the destructor puts it back so that the shared
// dataset does not keep the period condition and its two parameters.
const QString kSqlBase = QStringLiteral("SELECT * FROM ECF_REDUCAO");

// Auto-default is switched off because in a QDialog Enter typed in a field would otherwise press a
// button. An empty hint leaves the tooltip unset.
QPushButton* botao(QWidget* dono, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    if (!dica.isEmpty()) b->setToolTip(dica);
    return b;
}

// A refused post or delete was shown by the data module; the window goes on.
template <typename F>
void tenta(F&& f)
{
    // EAbort ends the action silently; other exceptions are translated and shown. Nothing is
    // returned, so a caller that depends on the outcome must find it out itself, as the filter
    // does with Active() and Confirmar with its own flag.
    try {
        f();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
    }
}

} // namespace

// Builds the widgets first, then sets the datasets to their starting state, and connects the
// signals last, so that filling the controls here runs none of the handlers.
TformEstoqueReducao::TformEstoqueReducao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueReducao"));
    setWindowTitle(QStringLiteral("Redução Z"));
    DataSet* red = dmECF->cdsReducao;
    DataSet* det = dmECF->cdsRedDetalhe;

    // Filter.
    dtpDatai = new QDateEdit(DataServidor(), this);
    dtpDatai->setObjectName(QStringLiteral("dtpDatai"));
    dtpDataf = new QDateEdit(DataServidor(), this);
    dtpDataf->setObjectName(QStringLiteral("dtpDataf"));
    for (QDateEdit* d : {dtpDatai, dtpDataf}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    btnFiltrar = botao(this, "btnFiltrar", QStringLiteral("Filtrar"));
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Data Inicial"), this));
    filtro->addWidget(dtpDatai);
    filtro->addWidget(new QLabel(QStringLiteral("Data Final"), this));
    filtro->addWidget(dtpDataf);
    filtro->addWidget(btnFiltrar);
    filtro->addStretch();

    dbgReducao = new DBGrid(this);
    dbgReducao->setObjectName(QStringLiteral("dbgReducao"));
    dbgReducao->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgReducao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgDetalhe = new DBGrid(this);
    dbgDetalhe->setObjectName(QStringLiteral("dbgDetalhe"));
    dbgDetalhe->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgDetalhe->setEnterAvanca(true);
    dbgDetalhe->setStyleSheet(QStringLiteral("QTableView { background: #ffffe1; }"));
    btnInsereDetalhe = botao(this, "btnInsereDetalhe", QStringLiteral("+"), QStringLiteral("Inserir um Lançamento - Atalho: \"I\""));
    btnAlteraDetalhe = botao(this, "btnAlteraDetalhe", QStringLiteral("..."), QStringLiteral("Alterar um Lançamento - Atalho: \"A\""));
    btnExcluiDetalhe = botao(this, "btnExcluiDetalhe", QStringLiteral("-"), QStringLiteral("Excluir um Lançamento - Atalho: \"E\""));
    lblDica = new QLabel(this);
    lblDica->setObjectName(QStringLiteral("lblDica"));
    auto* botoesDetalhe = new QHBoxLayout;
    for (QPushButton* b : {btnInsereDetalhe, btnAlteraDetalhe, btnExcluiDetalhe}) {
        // Without focus of their own, the buttons leave the keyboard in the grid when clicked. The
        // event filter installed next is what feeds lblDica with their hints.
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(this);
        botoesDetalhe->addWidget(b);
    }
    botoesDetalhe->addWidget(lblDica, 1);

    btnNovo = botao(this, "btnNovo", QStringLiteral("&Novo"), QStringLiteral("Incluir Nota"));
    btnAlterar = botao(this, "btnAlterar", QStringLiteral("&Alterar"), QStringLiteral("Visualizar Nota"));
    btnExcluir = botao(this, "btnExcluir", QStringLiteral("Excluir"), QStringLiteral("Excluir cadastro"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnNovo, btnAlterar, btnExcluir}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnFechar);

    // Edit panel.
    auto* painel = new QGroupBox(QStringLiteral("Redução"), this);
    pnReducao = painel;
    pnReducao->setObjectName(QStringLiteral("pnReducao"));
    auto* form = new QFormLayout(painel);
    const QList<std::pair<const char*, const char*>> campos{
        {"NUM_REDUCAOZ", "Nº Redução"},     {"DATA", "Data"},          {"GRANDETOTAL", "Grande Total"}, {"CUPOM_INICIAL", "Cupom Inicial"},
        {"CUPOM_FINAL", "Cupom Final"},     {"VENDA_LIQUIDA", "Venda Líquida"}, {"VENDA_BRUTA", "Venda Bruta"},
        {"CONTADOR_REINICIO", "Contado Reinício"}};
    // The object name is "dbe" plus the column, and Novo and Alterar look up "dbeNUM_REDUCAOZ" by
    // it without testing the result. Renaming that column or prefix here means changing them too.
    for (const auto& [campo, rotulo] : campos) {
        auto* e = new DBEdit(painel);
        e->setObjectName(QStringLiteral("dbe") + QString::fromLatin1(campo));
        e->setCampo(red, QString::fromLatin1(campo));
        // Ten characters are the length of a date written as dd/MM/yyyy.
        if (QLatin1String(campo) == QLatin1String("DATA")) e->setMaxLength(10);
        form->addRow(QString::fromUtf8(rotulo), e);
    }
    dblEcf = new DBLookupComboBox(painel);
    dblEcf->setObjectName(QStringLiteral("dblEcf"));
    // The combo's data is CODECF and its text NOME; mostraSerie relies on this when it reads
    // currentData() as the printer code.
    dblEcf->setLista(dmECF->cdsImp, QStringLiteral("CODECF"), QStringLiteral("NOME"));
    dblEcf->setCampo(red, QStringLiteral("CODECF"));
    form->addRow(QStringLiteral("ECF"), dblEcf);
    lblSerie = new QLabel(painel);
    lblSerie->setObjectName(QStringLiteral("lblSerie"));
    form->addRow(QStringLiteral("Número Série"), lblSerie);
    btnConfirmar = botao(painel, "btnConfirmar", QStringLiteral("&Confirmar"));
    btnCancelar = botao(painel, "btnCancelar", QStringLiteral("&Cancelar"));
    auto* bp = new QHBoxLayout;
    bp->addWidget(btnConfirmar);
    bp->addWidget(btnCancelar);
    form->addRow(bp);
    pnReducao->hide();

    auto* grades = new QVBoxLayout;
    grades->addLayout(filtro);
    grades->addWidget(dbgReducao, 3);
    grades->addWidget(dbgDetalhe, 2);
    grades->addLayout(botoesDetalhe);
    grades->addLayout(botoes);
    auto* l = new QHBoxLayout(this);
    l->addLayout(grades, 1);
    l->addWidget(pnReducao);
    resize(1000, 600);

    // Opening: the reductions closed until filtered, the printers open, details written at once.
    red->Close();
    // Set while the dataset is closed and left unopened: the base statement has no period and
    // would read the whole table.
    red->setSQL(kSqlBase);
    dmECF->cdsTipoRed->Close();
    // The three calls share one attempt, so a failure in the first leaves both tables unopened.
    // The fixed types are ensured before cdsTipoRed opens, so that the list it reads already has
    // them.
    tenta([] {
        ImportacaoFrente::GaranteTiposFixosReducao();
        dmECF->cdsTipoRed->Open();
        dmECF->cdsImp->Open();
    });
    det->Tag = 999;
    dbgReducao->setDataSet(red);
    dbgDetalhe->setDataSet(det);

    connect(btnFiltrar, &QPushButton::clicked, this, &TformEstoqueReducao::btnFiltrarClick);
    connect(btnNovo, &QPushButton::clicked, this, &TformEstoqueReducao::btnNovoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TformEstoqueReducao::btnAlterarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TformEstoqueReducao::btnExcluirClick);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformEstoqueReducao::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TformEstoqueReducao::btnCancelarClick);
    connect(btnInsereDetalhe, &QPushButton::clicked, this, &TformEstoqueReducao::btnInsereDetalheClick);
    connect(btnAlteraDetalhe, &QPushButton::clicked, this, &TformEstoqueReducao::btnAlteraDetalheClick);
    connect(btnExcluiDetalhe, &QPushButton::clicked, this, &TformEstoqueReducao::btnExcluiDetalheClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes with Enter and also when the field loses focus, so leaving the start
    // date leads to the end date.
    connect(dtpDatai, &QDateEdit::editingFinished, dtpDataf, qOverload<>(&QWidget::setFocus));
    // Fires when the index changes. Novo and Alterar call mostraSerie themselves as well, since a
    // record with the same printer as the one before changes no index.
    connect(dblEcf, &QComboBox::currentIndexChanged, this, [this] { mostraSerie(); });
}

// dmECF can already be gone when the window is destroyed, hence the test before its datasets are
// touched.
TformEstoqueReducao::~TformEstoqueReducao()
{
    if (!dmECF) return;
    dmECF->cdsImp->Close();
    dmECF->cdsReducao->Close();
    dmECF->cdsReducao->setSQL(kSqlBase);
}

// Guard for the actions that need a filtered period: it tells the user to filter and returns false
// while the master is closed. An open but empty result passes, so callers test IsEmpty()
// separately.
bool TformEstoqueReducao::aberta()
{
    if (dmECF->cdsReducao->Active()) return true;
    Dialogos::Mensagem(QStringLiteral("Tabela Fechada. Filtre o período desejado!"));
    return false;
}

// Reopens the master for the period, both dates included; a start later than the end simply gives
// an empty grid. The dataset is closed before its SQL changes, and the parameters are set after
// the SQL that names them.
void TformEstoqueReducao::btnFiltrarClick()
{
    DataSet* red = dmECF->cdsReducao;
    red->Close();
    red->setSQL(kSqlBase + QStringLiteral("\nWHERE DATA >= :DTI AND DATA <= :DTF ORDER BY DATA"));
    red->setParametro(QStringLiteral("DTI"), dtpDatai->date());
    red->setParametro(QStringLiteral("DTF"), dtpDataf->date());
    tenta([red] { red->Open(); });
    // After a refused open there are no fields to label, and the master stays closed, so aberta()
    // goes on refusing.
    if (!red->Active()) return;
    QStringList ordem;
    // One list serves both purposes: the titles of the fields and, through ordem, which columns
    // the grid shows and in what sequence.
    for (const auto& [campo, titulo] :
         {std::pair{"NUM_REDUCAOZ", "Nº Redução"}, {"DATA", "Data"}, {"GRANDETOTAL", "Grande Total"}, {"CUPOM_INICIAL", "Cupom Inicial"},
          {"CUPOM_FINAL", "Cupom Final"}, {"VENDA_LIQUIDA", "Venda Líquida"}, {"VENDA_BRUTA", "Venda Bruta"},
          {"CONTADOR_REINICIO", "Contador Reinício"}}) {
        red->FieldByName(QLatin1String(campo)).setDisplayLabel(QString::fromUtf8(titulo));
        ordem << QLatin1String(campo);
    }
    dbgReducao->setDataSet(red);
    dbgReducao->modelo()->defineColunas(ordem);
    DataSet* det = dmECF->cdsRedDetalhe;
    tenta([det] {
        // The detail stays open from one filter to the next, so it is opened just the first time.
        if (!det->Active()) det->Open();
    });
    if (det->Active()) {
        det->FieldByName(QStringLiteral("TIPOREDUCAO")).setDisplayLabel(QStringLiteral("Detalhamento"));
        det->FieldByName(QStringLiteral("VALORVENDA")).setDisplayLabel(QStringLiteral("Valor"));
        dbgDetalhe->setDataSet(det);
        dbgDetalhe->modelo()->defineColunas({QStringLiteral("TIPOREDUCAO"), QStringLiteral("VALORVENDA")});
    }
}

void TformEstoqueReducao::btnNovoClick()
{
    if (!aberta()) return;
    tenta([] { dmECF->cdsReducao->Append(); });
    // The panel's fields are bound to the current record of the same dataset, so the grid is
    // locked to keep the user from moving to another row in the middle of the edit. fechaPainel
    // unlocks it.
    dbgReducao->setEnabled(false);
    pnReducao->show();
    mostraSerie();
    findChild<DBEdit*>(QStringLiteral("dbeNUM_REDUCAOZ"))->setFocus();
}

void TformEstoqueReducao::btnAlterarClick()
{
    if (!aberta()) return;
    // With no current row there is nothing to edit, and the click is ignored without a message.
    if (dmECF->cdsReducao->IsEmpty()) return;
    tenta([] { dmECF->cdsReducao->Edit(); });
    dbgReducao->setEnabled(false);
    pnReducao->show();
    mostraSerie();
    findChild<DBEdit*>(QStringLiteral("dbeNUM_REDUCAOZ"))->setFocus();
}

void TformEstoqueReducao::btnExcluirClick()
{
    if (!aberta()) return;
    DataSet* red = dmECF->cdsReducao;
    if (red->IsEmpty()) return;
    // The date in the question identifies the current row, the one Delete() removes.
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir a Redução da Data ") +
                            red->FieldByName(QStringLiteral("DATA")).AsDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('?')))
        return;
    tenta([red] { red->Delete(); });
}

// Undoes what Novo and Alterar did to the window. The grid is enabled before it gets the focus,
// because a disabled widget cannot take it.
void TformEstoqueReducao::fechaPainel()
{
    pnReducao->hide();
    dbgReducao->setEnabled(true);
    dbgReducao->setFocus();
}

void TformEstoqueReducao::btnConfirmarClick()
{
    // Text typed in a field may still be waiting in the editor; it is handed to the dataset before
    // Post, or the record would be written without it.
    for (DBEdit* e : pnReducao->findChildren<DBEdit*>())
        if (e->ligacao() && e->ligacao()->pendente()) e->ligacao()->confirma();
    // Set after Post returns, so it stays false when Post throws. The panel then remains open with
    // what was typed, ready to be corrected and confirmed again.
    bool gravou = false;
    tenta([&gravou] {
        dmECF->cdsReducao->Post();
        gravou = true;
    });
    if (gravou) fechaPainel();
}

void TformEstoqueReducao::btnCancelarClick()
{
    // Cancel drops the pending insert or edit before the grid is released.
    tenta([] { dmECF->cdsReducao->Cancel(); });
    fechaPainel();
}

void TformEstoqueReducao::btnInsereDetalheClick()
{
    // A detail line needs a reduction to belong to, so an empty period stops here.
    if (!aberta() || dmECF->cdsReducao->IsEmpty()) return;
    tenta([] { dmECF->cdsRedDetalhe->Append(); });
    dbgDetalhe->setFocus();
    dbgDetalhe->editaColuna(QStringLiteral("TIPOREDUCAO"));
}

void TformEstoqueReducao::btnAlteraDetalheClick()
{
    DataSet* det = dmECF->cdsRedDetalhe;
    // Tests the detail itself rather than aberta(), so a click before the first filter does
    // nothing and shows no message.
    if (!det->Active() || det->IsEmpty()) return;
    tenta([det] { det->Edit(); });
    dbgDetalhe->setFocus();
    dbgDetalhe->editaColuna(QStringLiteral("TIPOREDUCAO"));
}

void TformEstoqueReducao::btnExcluiDetalheClick()
{
    DataSet* det = dmECF->cdsRedDetalhe;
    if (!det->Active() || det->IsEmpty()) return;
    // Asked after the empty test, so the question appears only when a line is there to be deleted.
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    tenta([det] { det->Delete(); });
}

bool TformEstoqueReducao::eventFilter(QObject* objeto, QEvent* evento)
{
    if (auto* b = qobject_cast<QPushButton*>(objeto)) {
        if (evento->type() == QEvent::Enter) lblDica->setText(b->toolTip());
        else if (evento->type() == QEvent::Leave) lblDica->clear();
    }
    // The event is passed on, not consumed, so the buttons keep their normal hover and click
    // behaviour.
    return QDialog::eventFilter(objeto, evento);
}

// Reads the serial number of the chosen printer from the database. With nothing selected
// currentData() converts to 0, the query is skipped and the label is cleared; a code such as 3 is
// looked up, and a missing row also leaves the label empty.
void TformEstoqueReducao::mostraSerie()
{
    const int codigo = dblEcf->currentData().toInt();
    QString serie;
    if (codigo > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO_SERIE_ECF FROM ECF_IMPRESSORA WHERE CODECF = ?"), {codigo});
        if (q.next()) serie = q.value(0).toString().trimmed();
    }
    lblSerie->setText(serie);
}
