/*
 * Lists sales notes, quotes or fiscal coupons by situation, period, note kind and a search field,
 * and opens, groups, prints or schedules the ones chosen. The constructor builds the controls,
 * connects them and then adapts them to the mode; the first query waits for a timer started when
 * the window shows. Searches pass through Filtra, which turns the controls into a query, reopens
 * the dataset held by dmENS and redraws the columns, after which AtualizaSelecao refreshes the
 * figures under the list. Actions that change notes call Filtra again and find their note by
 * ID_MOVIMENTO. The plate panel searches apart and hands the number it finds to the same filter.
 */
#include "sales/formVendaBusca.h"

#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/Grade.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Espera.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/BuscaPlaca.h"
#include "sales/formVendaAgendaEntrega.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaRequisicao2.h"
#include "sales/reports/RelatorioVenda.h"
#include "stock/dmENS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Names the window and is also the key handed to AplicaAcessoBotoes and TeclaPerfilBotoes, so the
// three uses have to stay the same text.
const QString FormularioBusca = QStringLiteral("formVendaBusca");

// The date boxes carry an input mask, so an empty one reads as "//". That does not parse and gives
// an invalid QDate, which Filtra tests for.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }
void poeData(QLineEdit* e, const QDate& d) { e->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); }

QString titulo(const char* chave) { return PegaParametro(QLatin1String(chave)).Texto().trimmed(); }

} // namespace

// The order of these calls matters: conectaSinais needs the widgets built before it, and
// aplicaModo comes last because it changes controls already connected. Its changes start no query,
// since the radio buttons and combo boxes are connected by clicked and activated, which a change
// made in code does not emit.
TformVendaBusca::TformVendaBusca(QWidget* owner, ModoBuscaVenda modo) : QDialog(owner), m_modo(modo)
{
    setObjectName(FormularioBusca);
    resize(1240, 640);
    auto* layout = new QVBoxLayout(this);
    QLabel* lblTipo = montaFiltros(layout);
    montaBuscaPlaca(layout);
    montaPainelNFCe(layout);
    montaLista(layout);
    montaBotoes(layout);
    conectaSinais();
    aplicaModo(lblTipo);
}

// The situation and period boxes, the note kind and the search field; gives the note kind's label,
// which the coupons' list hides.
QLabel* TformVendaBusca::montaFiltros(QBoxLayout* layout)
{
    auto* topo = new QHBoxLayout;
    auto* gbSituacao = new QGroupBox(this);
    auto* ls = new QHBoxLayout(gbSituacao);
    lblSituacao = new QLabel(QStringLiteral("Situação:"), gbSituacao);
    ls->addWidget(lblSituacao);
    rbAtiva = Nomeado(new QRadioButton(QStringLiteral("&Ativa"), gbSituacao), "rbAtiva");
    rbEncerrada = Nomeado(new QRadioButton(QStringLiteral("&Encerrada"), gbSituacao), "rbEncerrada");
    rbTodas = Nomeado(new QRadioButton(QStringLiteral("&Todas"), gbSituacao), "rbTodas");
    rbCancelada = Nomeado(new QRadioButton(QStringLiteral("&Cancelada"), gbSituacao), "rbCancelada");
    for (QRadioButton* r : {rbAtiva, rbEncerrada, rbTodas, rbCancelada}) ls->addWidget(r);
    // Filtra reads the situation from these buttons, so the first load depends on this one being
    // checked here.
    rbAtiva->setChecked(true);
    chbCan = Nomeado(new QCheckBox(QStringLiteral("Exibir Cupons Apenas Cancelados"), gbSituacao), "chbCan");
    // Stays hidden in the sales and quote modes; aplicaModo shows it for coupons.
    chbCan->hide();
    ls->addWidget(chbCan);
    topo->addWidget(gbSituacao);
    auto* gbPeriodo = new QGroupBox(QStringLiteral("Período:"), this);
    auto* lp = new QHBoxLayout(gbPeriodo);
    dtpi = Nomeado(new QLineEdit(gbPeriodo), "dtpi");
    dtpf = Nomeado(new QLineEdit(gbPeriodo), "dtpf");
    for (QLineEdit* e : {dtpi, dtpf}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setMaximumWidth(90);
        lp->addWidget(e);
    }
    cbData = Nomeado(new QComboBox(gbPeriodo), "cbData");
    // The positions have a meaning elsewhere: SituacaoClick and the cbData handler use 0 for
    // issue, 1 for closing and 2 for cancellation, and Filtra passes the index on as the date
    // kind. In quote mode the text of item 1 changes, but its position does not.
    cbData->addItems({QStringLiteral("Emissão"), QStringLiteral("Fechamento"), QStringLiteral("Cancelamento")});
    lp->addWidget(cbData);
    topo->addWidget(gbPeriodo);
    auto* lblTipo = new QLabel(QStringLiteral("Tipo de Lançamento:"), this);
    dblcbTipoLan = Nomeado(new QComboBox(this), "dblcbTipoLan");
    dblcbTipoLan->setMinimumWidth(200);
    lblTipo->setBuddy(dblcbTipoLan);
    topo->addWidget(lblTipo);
    topo->addWidget(dblcbTipoLan);
    topo->addStretch();
    layout->addLayout(topo);

    auto* busca = new QHBoxLayout;
    cbCamposBusca = Nomeado(new QComboBox(this), "cbCamposBusca");
    cbOpcoesBusca = Nomeado(new QComboBox(this), "cbOpcoesBusca");
    // Filtra casts the chosen index straight to RegrasPedido::Criterio, so these names have to
    // come in the order of the enum's values.
    cbOpcoesBusca->addItems(RegrasPedido::NomesCriterio());
    eTexto = Nomeado(new QLineEdit(this), "eTexto");
    // Enter and the arrow and page keys typed here are handled in eventFilter, before the field
    // sees them.
    eTexto->installEventFilter(this);
    sbFiltra = Nomeado(new QPushButton(QStringLiteral("Filtrar"), this), "sbFiltra");
    sbLimpaFiltro = Nomeado(new QPushButton(QStringLiteral("Cancela Filtro"), this), "sbLimpaFiltro");
    busca->addWidget(new QLabel(QStringLiteral("Campo:"), this));
    busca->addWidget(cbCamposBusca);
    busca->addWidget(cbOpcoesBusca);
    busca->addWidget(eTexto, 1);
    busca->addWidget(sbFiltra);
    busca->addWidget(sbLimpaFiltro);
    layout->addLayout(busca);
    return lblTipo;
}

// The list and the figures under it.
void TformVendaBusca::montaLista(QBoxLayout* layout)
{
    dbgBusca = Nomeado(new DBGrid(this), "dbgBusca");
    // Several rows can be selected because grouping, the loading list and the total under the list
    // work on the whole selection. The other actions use the current row.
    dbgBusca->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgBusca->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBusca->setContextMenuPolicy(Qt::CustomContextMenu);
    dbgBusca->installEventFilter(this);
    layout->addWidget(dbgBusca, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Duplo clique para visualizar"), this));
    rodape->addStretch();
    editNFCe = Nomeado(new QLineEdit(this), "editNFCe");
    eSelecao = Nomeado(new QLineEdit(this), "eSelecao");
    eQte = Nomeado(new QLineEdit(this), "eQte");
    for (auto [rotulo, e] : {std::pair{"NFC-e:", editNFCe}, {"Vlr.Selecionado:", eSelecao}, {"Nº Lançtos:", eQte}}) {
        e->setReadOnly(true);
        e->setMaximumWidth(130);
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(e);
        rodape->addWidget(l);
        rodape->addWidget(e);
    }
    layout->addLayout(rodape);
}

// The command row, the list's menu and the first load's timer.
void TformVendaBusca::montaBotoes(QBoxLayout* layout)
{
    auto* botoes = new QHBoxLayout;
    // Builds one command button, names it, puts it in the row and returns it, so that the position
    // on screen follows the order of the calls below.
    const auto botao = [&](const char* nome, const char* texto, const char* dica) {
        auto* b = Nomeado(new QPushButton(QString::fromUtf8(texto), this), nome);
        b->setToolTip(QString::fromUtf8(dica));
        b->setProperty("Tag", 1);
        botoes->addWidget(b);
        return b;
    };
    btnNovo = botao("btnNovo", "&Novo", "Incluir cadastro");
    btnVisualizar = botao("btnVisualizar", "&Visualizar", "Visualizar Nota");
    btnAtualizar = botao("btnAtualizar", "Atuali&zar", "Atualizar Dados do Filtro");
    // Rights carriers only: seeing values, and filtering closed notes.
    btnVerTotal = botao("btnVerTotal", "Ver Total", "Visualizar Total da Nota");
    // Hidden, but still consulted: its enabled state decides in defineColunas whether the note
    // values and their sum are shown.
    btnVerTotal->hide();
    btnEncerrada = botao("btnEncerrada", "Encerrada", "* Filtrar Notas Encerradas");
    // Hidden as well; showEvent copies its enabled state to the "Encerrada" and "Todas" buttons.
    btnEncerrada->hide();
    botoes->addStretch();
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("Agrupar Notas Selecionadas"), this, &TformVendaBusca::AgruparNotasSelecionadas)
        ->setObjectName(QStringLiteral("AgruparNotasSelecionadas1"));
    PopupMenu1->addAction(QStringLiteral("Imprimir Ítens Agrupado"), this, &TformVendaBusca::ImprimirItensAgrupado)
        ->setObjectName(QStringLiteral("ImprimirItensAgrupado1"));
    PopupMenu1->addAction(QStringLiteral("Solicitar peças"), this, &TformVendaBusca::SolicitarPecas)
        ->setObjectName(QStringLiteral("SolicitarPecas1"));
    PopupMenu1->addAction(QStringLiteral("Pesquisa Placa DETRAN"), this, &TformVendaBusca::PesquisaPlaca)
        ->setObjectName(QStringLiteral("PesquisaPlacaDETRAN1"));
    PopupMenu1->addAction(QStringLiteral("Agendar Entrega/Montagem"), this, &TformVendaBusca::AgendarEntrega)
        ->setObjectName(QStringLiteral("AgendarEntregaMontagem1"));
    PopupMenu1->addAction(QStringLiteral("Gerar NFC-e"), this, [this] { ExecutaAcao([this] { GerarNFCe(); }); })
        ->setObjectName(QStringLiteral("GerarNFCe1"));

    TimerHint = new QTimer(this);
    TimerHint->setObjectName(QStringLiteral("TimerHint"));
    // Single shot, because it serves the first load alone. showEvent starts it, and Filtra stops
    // it if a search comes sooner.
    TimerHint->setSingleShot(true);
    TimerHint->setInterval(Espera::intervalo(100));
}

void TformVendaBusca::conectaSinais()
{
    connect(TimerHint, &QTimer::timeout, this, &TformVendaBusca::primeiraCarga);
    connect(sbFiltra, &QPushButton::clicked, this, &TformVendaBusca::Filtra);
    connect(sbLimpaFiltro, &QPushButton::clicked, this, &TformVendaBusca::LimpaFiltro);
    connect(btnAtualizar, &QPushButton::clicked, this, &TformVendaBusca::Filtra);
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { AbreNota(false); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { AbreNota(true); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // A double click obeys the same state as the button, which Filtra disables when the list comes
    // back empty.
    connect(dbgBusca, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnVisualizar->isEnabled()) AbreNota(false);
    });
    connect(dbgBusca, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(dbgBusca->viewport()->mapToGlobal(p)); });
    connect(dbgBusca->horizontalHeader(), &QHeaderView::sectionClicked, this, &TformVendaBusca::ordena);
    const std::pair<QRadioButton*, SituacaoBuscaVenda> situacoes[] = {{rbAtiva, SituacaoBuscaVenda::Ativa},
                                                                      {rbEncerrada, SituacaoBuscaVenda::Encerrada},
                                                                      {rbTodas, SituacaoBuscaVenda::Todas},
                                                                      {rbCancelada, SituacaoBuscaVenda::Cancelada}};
    // Connected by clicked, not toggled, so one change of situation runs one query, though two
    // buttons change state. The situation is copied into the lambda, which outlives the loop
    // variable.
    for (auto [r, s] : situacoes)
        connect(r, &QRadioButton::clicked, this, [this, s = s] { SituacaoClick(s); });
    // Marking the box restarts the period: it ends today, starts the parameter's number of days
    // earlier, and counts by issue date. This replaces the two days the coupon list opens with.
    // Unmarking leaves the dates as they are and just searches again.
    connect(chbCan, &QCheckBox::toggled, this, [this](bool marcado) {
        if (!marcado) {
            Filtra();
            return;
        }
        const QDate hoje = DataServidor();
        poeData(dtpf, hoje);
        poeData(dtpi, hoje.addDays(-PegaParametro(QStringLiteral("VE_PERIODO_NV_ATIVA")).Inteiro()));
        cbData->setCurrentIndex(0);
        Filtra();
        lista()->Last();
    });
    // Choosing the seller field moves the criterion to Contenha, so that part of a name is enough.
    // Nothing is searched until the user asks.
    connect(cbCamposBusca, &QComboBox::activated, this, [this] {
        if (cbCamposBusca->currentText() == QLatin1String("VENDEDOR")) cbOpcoesBusca->setCurrentIndex(int(RegrasPedido::Criterio::Contenha));
        eTexto->setFocus();
    });
    // Cancellation dates are accepted only while "Cancelada" is checked; otherwise the choice
    // falls back to issue date. The change takes effect at the next search.
    connect(cbData, &QComboBox::activated, this, [this] {
        if (cbData->currentIndex() == 2 && !rbCancelada->isChecked()) cbData->setCurrentIndex(0);
        eTexto->setFocus();
    });
    connect(dblcbTipoLan, &QComboBox::activated, this, [this] {
        Filtra();
        lista()->Last();
    });
}

// The mode: caption, situation names, the kinds of the note-kind box; the search fields and the period.
void TformVendaBusca::aplicaModo(QLabel* lblTipo)
{
    // A kind belongs to sales when at least one of the three flags differs from 'N', and to quotes
    // when all three are 'N'. So a kind with BAIXASALDO = 'S' and the other two 'N' is offered for
    // sales and left out for quotes.
    QString filtroTipos = QStringLiteral("(BAIXASALDO <> 'N' OR BAIXAGRADE <> 'N' OR GERAPARCELA <> 'N') AND MODULO = 'V'");
    switch (m_modo) {
    case ModoBuscaVenda::Vendas: setWindowTitle(titulo("VE_TITULO_VENDA")); break;
    case ModoBuscaVenda::Orcamentos:
        setWindowTitle(titulo("VE_TITULO_ORCTO"));
        rbEncerrada->setText(QStringLiteral("Aprovado"));
        rbTodas->setText(QStringLiteral("Todos"));
        rbAtiva->setText(QStringLiteral("Ativo"));
        cbData->setItemText(1, QStringLiteral("Aprovação"));
        btnNovo->setToolTip(QStringLiteral("Incluir Orçamento"));
        filtroTipos = QStringLiteral("(BAIXASALDO = 'N' AND BAIXAGRADE = 'N' AND GERAPARCELA = 'N') AND MODULO = 'V'");
        break;
    case ModoBuscaVenda::Cupons:
        setWindowTitle(QStringLiteral("Cupom Fiscal"));
        // The casts give the braced list a single element type; with labels, radio buttons and a
        // combo box mixed, it could not be deduced.
        for (QWidget* w : {static_cast<QWidget*>(lblSituacao), static_cast<QWidget*>(rbAtiva), static_cast<QWidget*>(rbTodas),
                           static_cast<QWidget*>(rbCancelada), static_cast<QWidget*>(rbEncerrada), static_cast<QWidget*>(lblTipo),
                           static_cast<QWidget*>(dblcbTipoLan)})
            w->hide();
        // The buttons are hidden but still read: Filtra takes the situation from them, so coupons
        // are searched as closed. Checking this one also releases rbAtiva, checked earlier.
        rbEncerrada->setChecked(true);
        chbCan->show();
        btnNovo->setEnabled(false);
        break;
    }
    // The blank first item carries 0, meaning no kind chosen. LimpaFiltro goes back to it by
    // index, and in coupon mode it is the sole entry, so it has to stay first.
    dblcbTipoLan->addItem(QString(), 0);
    if (m_modo != ModoBuscaVenda::Cupons) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPONOTA, NOME FROM GER_TIPONOTA WHERE ") + filtroTipos +
                                     QStringLiteral(" AND ATIVO = 'S' ORDER BY NOME"));
        while (q.next()) dblcbTipoLan->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    }
    const bool oficina = PegaRamoAtividade().toUpper().contains(QStringLiteral("OFICINA MECANICA")) && m_modo != ModoBuscaVenda::Cupons;
    cbCamposBusca->addItems(CamposBuscaVenda(oficina));
    // The number is the starting field. The parameter's field replaces it when its text equals one
    // of the items; an empty or unknown name leaves the number in place.
    cbCamposBusca->setCurrentIndex(CampoBuscaNumero);
    const QString campoPreferido = PegaParametro(QStringLiteral("VE_CAMPO_BUSCA")).Texto().trimmed();
    for (int i = 0; i < cbCamposBusca->count(); ++i)
        if (!campoPreferido.isEmpty() && cbCamposBusca->itemText(i) == campoPreferido) cbCamposBusca->setCurrentIndex(i);

    const QDate hoje = DataServidor();
    poeData(dtpf, hoje);
    // Coupons open with today and the two days before it. The other modes go back by the
    // parameter, so a value of 30 starts the period thirty days before the server's date.
    poeData(dtpi, hoje.addDays(m_modo == ModoBuscaVenda::Cupons ? -2 : -PegaParametro(QStringLiteral("VE_PERIODO_NV_ATIVA")).Inteiro()));
}

TformVendaBusca::~TformVendaBusca()
{
    // The dataset belongs to dmENS and outlives this window, so it is closed here. The test comes
    // first because lista() dereferences dmENS, which may already be null.
    if (dmENS) lista()->Close();
}

// The window owns no rows of its own. Whatever is opened, sorted or positioned through this
// pointer acts on the dataset that dmENS holds.
DataSet* TformVendaBusca::lista() const { return dmENS->cdsBuscaNotaSaida; }

// Gives the movement of the current row, or 0 when the list is closed or empty. Callers treat 0 as
// nothing to act on, and the current row need not be among the selected ones.
int TformVendaBusca::idAtual() const
{
    DataSet* ds = lista();
    return ds->Active() && !ds->IsEmpty() ? int(ds->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger()) : 0;
}

// Row numbers of the selection in ascending order, whatever order the user picked them in. A grid
// without a selection model, as before its first dataset, gives an empty list.
QList<int> TformVendaBusca::linhasSelecionadas() const
{
    QList<int> linhas;
    if (dbgBusca->selectionModel())
        for (const QModelIndex& i : dbgBusca->selectionModel()->selectedRows()) linhas << i.row();
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

void TformVendaBusca::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window can be shown more than once, for instance after being minimised; once a list has
    // been loaded, nothing below is repeated.
    if (m_carregada) return;
    if (formPrincipal && formPrincipal->lblData) formPrincipal->lblData->setText(TformPrincipal::TextoData(DataServidor()));
    // Has to run before the two lines below, which read the enabled state it leaves on
    // btnEncerrada.
    AplicaAcessoBotoes(FormularioBusca, this);
    rbEncerrada->setEnabled(btnEncerrada->isEnabled());
    rbTodas->setEnabled(btnEncerrada->isEnabled());
    eTexto->setFocus();
    TimerHint->start();
}

// Coupons go straight to Filtra, because SituacaoClick returns at once in that mode and their
// two-day period must be kept. The other modes go through SituacaoClick, which sets period and
// date kind and moves to the last row.
void TformVendaBusca::primeiraCarga()
{
    if (m_carregada) return;
    m_carregada = true;
    if (m_modo == ModoBuscaVenda::Cupons) Filtra();
    else SituacaoClick(SituacaoBuscaVenda::Ativa);
}

// Prepares the period and the date kind for a situation, then searches. The parameter does not
// check any button: Filtra reads the situation from the radio buttons, so a caller must pass the
// one already checked.
void TformVendaBusca::SituacaoClick(SituacaoBuscaVenda s)
{
    if (m_modo == ModoBuscaVenda::Cupons) return;
    const bool encerradas = s == SituacaoBuscaVenda::Encerrada || s == SituacaoBuscaVenda::Todas;
    const QDate hoje = DataServidor();
    poeData(dtpf, hoje);
    // Closed and all notes take their number of days from VE_PERIODO_NV_ENC; active and cancelled
    // ones from VE_PERIODO_NV_ATIVA. Dates typed by the user are replaced at each change of
    // situation.
    poeData(dtpi, hoje.addDays(-PegaParametro(encerradas ? QStringLiteral("VE_PERIODO_NV_ENC") : QStringLiteral("VE_PERIODO_NV_ATIVA")).Inteiro()));
    // Closed notes are searched by closing date (1), cancelled ones by cancellation date (2), and
    // active or all by issue date (0).
    cbData->setCurrentIndex(s == SituacaoBuscaVenda::Encerrada ? 1 : s == SituacaoBuscaVenda::Cancelada ? 2 : 0);
    Filtra();
    if (s != SituacaoBuscaVenda::Todas) lista()->Last();
    // Needed after Last(), which can move the current row after Filtra has already filled the
    // footer.
    AtualizaSelecao();
}

// Gathers the controls into a FiltroBuscaVenda, lets MontaBuscaVenda write the query and reopens
// the list with it. With a refused period it returns before touching the dataset, so the previous
// list stays on screen.
void TformVendaBusca::Filtra()
{
    // A list the user already asked for is not replaced by the first load still due.
    TimerHint->stop();
    m_carregada = true;
    FiltroBuscaVenda f;
    f.modo = m_modo;
    f.situacao = rbCancelada->isChecked()   ? SituacaoBuscaVenda::Cancelada
                 : rbEncerrada->isChecked() ? SituacaoBuscaVenda::Encerrada
                 : rbTodas->isChecked()     ? SituacaoBuscaVenda::Todas
                                            : SituacaoBuscaVenda::Ativa;
    f.soCuponsCancelados = m_modo == ModoBuscaVenda::Cupons && chbCan->isChecked();
    f.codTipoNota = dblcbTipoLan->currentData().toInt();
    f.campo = cbCamposBusca->currentIndex();
    // A combo box with nothing chosen answers -1, which is no valid criterion; qMax turns it into
    // the first one.
    f.criterio = static_cast<RegrasPedido::Criterio>(qMax(0, cbOpcoesBusca->currentIndex()));
    f.texto = eTexto->text();
    f.tipoData = cbData->currentIndex();
    f.de = leData(dtpi);
    f.ate = leData(dtpf);
    f.periodoComNome = PegaParametro(QStringLiteral("VE_BUSCA_CLI_DATA")).Ligado();
    // An invalid date is tolerated in one case: a search by number with some text typed. With
    // "123" in the number field the dates may be blank; the same text in another field, or an
    // empty number, brings the message.
    if ((!f.de.isValid() || !f.ate.isValid()) && (f.texto.trimmed().isEmpty() || f.campo != CampoBuscaNumero)) {
        Dialogos::Mensagem(QStringLiteral("Período inválido!"));
        dtpi->setFocus();
        return;
    }
    const ConsultaBuscaVenda c = MontaBuscaVenda(f);
    // The query is kept for SomaBuscaVenda, so a total asked for later covers the rows listed here
    // even if the user has since changed the controls. The cached total belonged to the previous
    // query and is dropped with it.
    m_consulta = c;
    m_totalLista.reset();
    DataSet* ds = lista();
    ds->Close();
    ds->setSQL(c.sql);
    // The previous search may have had other parameters, so they are cleared before this query's
    // values are bound by name.
    ds->limpaParametros();
    for (auto it = c.valores.begin(); it != c.valores.end(); ++it) ds->setParametro(it.key(), it.value());
    ds->Open();
    if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->appendPlainText(c.legivel);
    // Has to be set before defineColunas, which highlights this column as the one giving the
    // order.
    m_colunaOrdem = ColunaBuscaVenda(f.campo);
    defineColunas();
    btnVisualizar->setEnabled(!ds->IsEmpty());
    AtualizaSelecao();
}

// Decides which columns appear, with which titles and widths, from the mode, the line of business,
// the parameters and the user's rights. It runs after each opening and expects the dataset open,
// since it looks up the query's fields by name.
void TformVendaBusca::defineColunas()
{
    DataSet* ds = lista();
    const bool cancelada = rbCancelada->isChecked() && m_modo != ModoBuscaVenda::Cupons;
    // The workshop columns follow the size of the search field list, which aplicaModo fills
    // according to the line of business: more than six fields shows vehicle and plate.
    const bool oficina = cbCamposBusca->count() > 6;
    const bool consignada = PegaRamoAtividade().toUpper().contains(QStringLiteral("CONSIGNADA"));
    // Despite its name, the parameter hides the buyer when it is 1. The trade name then takes its
    // place, except in consignment businesses, which show the balance columns.
    const bool verComprador = PegaParametro(QStringLiteral("VE_VER_COMPRADOR")).Inteiro() != 1;
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
        bool mostra;
    } colunas[] = {
        {"NUMERO", "Número", 61, true},
        {"DTEMISSAO", "Emissão", 90, true},
        {"NOME", "Nome/Razão Social", 229, true},
        {"NOMEFANTASIA", "Nome Fantasia", 123, !verComprador && !consignada},
        {"DTBALANCO", "Balanço para", 80, consignada},
        {"BALANCO", "Obs Balanço", 100, consignada},
        {"VALORNOTA", "Valor da Nota", 100, btnVerTotal->isEnabled()},
        {cancelada ? "DTEXCLUSAO" : "DTFECHAMENTO", cancelada ? "Dt.Canc." : "Fecham.", 90, true},
        {"COMPRADOR", m_modo == ModoBuscaVenda::Orcamentos ? "Dt.Aprov" : "Comprador", 86, verComprador},
        {"MODELO", "Veículo", 86, oficina},
        {"PLACA", "Placa", 70, oficina},
        {"TIPONOTA", "Lançamento", 122, true},
        {"VENDEDOR", "Vendedor", 90, true},
        {"ID_MOVIMENTO", "ID Movto", 70, true},
    };
    QStringList campos;
    // Names and widths grow together and skip the hidden columns, so an index means the same
    // column in both. With trade name and balance columns hidden, VALORNOTA becomes column 3 and
    // its width of 100 goes to column 3.
    QList<int> larguras;
    for (const auto& c : colunas) {
        if (!c.mostra) continue;
        ds->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
        campos << QLatin1String(c.campo);
        larguras << c.largura;
    }
    ds->FieldByName(QStringLiteral("VALORNOTA")).setDisplayFormat(QStringLiteral("#,##0.00"));
    dbgBusca->setDataSet(ds);
    dbgBusca->modelo()->defineColunas(campos);
    for (int i = 0; i < larguras.size(); ++i) dbgBusca->setColumnWidth(i, larguras[i]);
    // The sum follows the same right as the value column; otherwise it would reveal what the
    // column withholds.
    eSelecao->setVisible(btnVerTotal->isEnabled());
    DestacaColunaOrdem(dbgBusca, m_colunaOrdem);
    // Repeated at each opening because the grid may have received a new selection model.
    // UniqueConnection keeps a surviving one from being connected twice, and it works here because
    // the slot is a member function, not a lambda.
    if (dbgBusca->selectionModel())
        connect(dbgBusca->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TformVendaBusca::AtualizaSelecao, Qt::UniqueConnection);
    connect(dbgBusca->modelo(), &QAbstractItemModel::rowsInserted, this, &TformVendaBusca::selecionaNovasLinhas, Qt::UniqueConnection);
}

// Keeps a whole-list selection whole as more rows are read. With 50 rows read and selected, 50
// more arriving would leave 50 of 100 selected, and the footer would fall back to a partial sum.
// m_totalLista holds a value just while the whole list is meant, so without it new rows stay
// unselected.
void TformVendaBusca::selecionaNovasLinhas(const QModelIndex&, int primeira, int ultima)
{
    if (!m_totalLista || !dbgBusca->selectionModel()) return;
    const QAbstractItemModel* m = dbgBusca->model();
    dbgBusca->selectionModel()->select(QItemSelection(m->index(primeira, 0), m->index(ultima, m->columnCount() - 1)),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TformVendaBusca::ordena(int coluna)
{
    // The fields handed to OrdenaGrid as sortable. They match the columns defineColunas can show,
    // including both dates that share one position, so a column added there needs its name here
    // too.
    static const QStringList permitidas = {QStringLiteral("NUMERO"),     QStringLiteral("DTEMISSAO"),   QStringLiteral("NOME"),
                                           QStringLiteral("NOMEFANTASIA"), QStringLiteral("DTBALANCO"), QStringLiteral("BALANCO"),
                                           QStringLiteral("VALORNOTA"),  QStringLiteral("DTFECHAMENTO"), QStringLiteral("DTEXCLUSAO"),
                                           QStringLiteral("COMPRADOR"),  QStringLiteral("MODELO"),      QStringLiteral("PLACA"),
                                           QStringLiteral("TIPONOTA"),   QStringLiteral("VENDEDOR"),    QStringLiteral("ID_MOVIMENTO")};
    // After sorting, the row numbers point to other notes, so the footer is worked out again.
    if (OrdenaGrid(dbgBusca, coluna, *lista(), permitidas)) AtualizaSelecao();
}

// Clears the note kind and the search text, then searches again. Situation, period and search
// field stay as the user left them.
void TformVendaBusca::LimpaFiltro()
{
    dblcbTipoLan->setCurrentIndex(0);
    eTexto->clear();
    Filtra();
}

// Fills the footer from two different sources: the coupon number comes from the current row, the
// count and the sum from the selected rows. It is called after searches, sorting and selection
// changes, so it has to cope with a closed or empty list.
void TformVendaBusca::AtualizaSelecao()
{
    editNFCe->clear();
    if (const int id = idAtual(); id > 0) {
        // The note points to its coupon by ID_MOVIMENTO_CF, and the number is read from that
        // second movement. A note without a coupon gives no row, and the box stays blank.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CF.NUMERO FROM ENS_MOVIMENTO M JOIN ENS_MOVIMENTO CF "
                                                    "ON CF.ID_MOVIMENTO = M.ID_MOVIMENTO_CF WHERE M.ID_MOVIMENTO = ?"),
                                     {id});
        if (q.next()) editNFCe->setText(q.value(0).toString().trimmed());
    }
    DataSet* ds = lista();
    if (!ds->Active() || ds->IsEmpty()) {
        eQte->clear();
        eSelecao->clear();
        return;
    }
    const QList<int> linhas = linhasSelecionadas();
    // Every row read selected while rows are still to be read: the whole list is meant. Its count
    // and total are summed by the engine once, instead of reading every row first.
    if (!linhas.isEmpty() && linhas.size() == ds->linhasLidas() && ds->temMaisLinhas()) {
        // The sum is queried once and reused while the whole list stays selected, however often
        // the selection signals arrive. A new search or a partial selection discards it.
        if (!m_totalLista) m_totalLista = SomaBuscaVenda(m_consulta);
        eQte->setText(QString::number(m_totalLista->notas));
        eSelecao->setText(QStringLiteral("R$ ") + FormataFloat(QStringLiteral("###,###,##0.00"), m_totalLista->valor).trimmed());
        return;
    }
    m_totalLista.reset();
    const int campo = ds->FieldByName(QStringLiteral("VALORNOTA")).Index();
    Currency soma;
    for (int l : linhas) {
        // Reads the row by its index, without moving the current record. A value not held as
        // Currency is converted through double; an empty one adds zero.
        const QVariant v = ds->valorExibido(l, campo);
        soma += v.canConvert<Currency>() ? v.value<Currency>() : Currency::deDouble(v.toDouble());
    }
    eQte->setText(QString::number(linhas.size()));
    eSelecao->setText(QStringLiteral("R$ ") + FormataFloat(QStringLiteral("###,###,##0.00"), soma).trimmed());
}

// Opens the note window for the current row, or for a new note with id 0, and refreshes the list
// afterwards. The id is taken at the start because Filtra reopens the dataset and the current row
// is lost.
void TformVendaBusca::AbreNota(bool nova)
{
    // A new note: the note window asks the right of its own "Novo" as it opens.
    const int id = nova ? 0 : idAtual();
    if (!nova && id <= 0) return;
    dbgBusca->clearSelection();
    {
        // The inner block destroys the note window before the list is queried again.
        TformVendaCadastro janela(this, m_modo == ModoBuscaVenda::Orcamentos ? ModoNota::Orcamento : ModoNota::Venda);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    // The list shows what the notes became (saved, closed, deleted, new).
    Filtra();
    // Returns to the note just seen. It may have left the list, for example when closed while
    // active notes are filtered.
    if (id > 0) lista()->Locate(QStringLiteral("ID_MOVIMENTO"), id);
    AtualizaSelecao();
    activateWindow();
}

// Joins the selected notes into one. The refusals and the questions come before AgrupaNotas, so up
// to that call nothing has been changed and any "no" simply leaves.
void TformVendaBusca::AgruparNotasSelecionadas()
{
    DataSet* ds = lista();
    QList<NotaAgrupada> notas;
    if (ds->Active())
        for (int l : linhasSelecionadas()) {
            // Reads a field of the given row while the current record stays where it is, so the
            // loop does not disturb the user's position.
            const auto v = [&](const char* campo) { return ds->valorExibido(l, ds->FieldByName(QLatin1String(campo)).Index()); };
            notas << NotaAgrupada{v("ID_MOVIMENTO").toInt(), v("ID_CLIFOR").toInt(), v("CODCONDICAOPAGAMENTO").toInt(),
                                  v("CODTIPONOTA").toInt(), !v("DTFECHAMENTO").isNull() && v("DTFECHAMENTO").isValid()};
        }
    bool naoCondicional = false;
    // With fewer than two notes there is nothing to confirm, so the refusal comes before the
    // question. Its text still comes from VerificaAgrupamento, which keeps the wording in one
    // place.
    if (notas.size() < 2) {
        Dialogos::Mensagem(VerificaAgrupamento(notas, naoCondicional).mensagem);
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Confirma agrupamento das notas selecionadas\"!"))) return;
    const RecusaVenda recusa = VerificaAgrupamento(notas, naoCondicional);
    if (!recusa.mensagem.isEmpty()) {
        Dialogos::Mensagem(recusa.mensagem);
        return;
    }
    // Tested after the second check, which receives naoCondicional and leaves in it whether some
    // note is of another kind. This is a warning the user may override, unlike the refusals above.
    if (naoCondicional
        && !Dialogos::Confirma(QStringLiteral("Há notas selecionadas que não são \"Condicional\"!\r\rAgrupá-las mesmo assim?")))
        return;
    QList<int> ids;
    for (const NotaAgrupada& n : notas) ids << n.idMovimento;
    int agrupada = 0;
    const RecusaVenda r = AgrupaNotas(ids, sessao().IdUsuario, agrupada);
    if (!r.mensagem.isEmpty()) {
        Dialogos::MostraAviso(r.mensagem);
        return;
    }
    Filtra();
    // The search above reopened the list, so the grouped note is found by the movement AgrupaNotas
    // left in agrupada.
    ds->Locate(QStringLiteral("ID_MOVIMENTO"), agrupada);
    AtualizaSelecao();
}

// Prints the goods of the selected notes as one loading list. ItensParaCarregamento gathers the
// items, and a temporary dataset shaped by the column descriptions carries them to the print
// window.
void TformVendaBusca::ImprimirItensAgrupado()
{
    DataSet* ds = lista();
    QList<int> notas;
    if (ds->Active())
        for (int l : linhasSelecionadas()) notas << ds->valorExibido(l, ds->FieldByName(QStringLiteral("ID_MOVIMENTO")).Index()).toInt();
    if (notas.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Não há notas selecionadas!"));
        return;
    }
    const QList<ItemCarregamento> itens = ItensParaCarregamento(notas);
    // Held here until the function ends, because AbreImpressao receives the dataset by reference.
    const std::unique_ptr<DataSet> impressao = RelatorioVenda::ListaImpressao(
        {{QStringLiteral("CODIGO"), TipoCampo::Inteiro, QStringLiteral("CÓDIGO"), 6, QStringLiteral("000000"), false},
         {QStringLiteral("QUANTIDADE"), TipoCampo::Decimal, QStringLiteral("QTIDADE"), 9, QStringLiteral("#,##0.000"), false},
         {QStringLiteral("MERCADORIA"), TipoCampo::Texto, QStringLiteral("MERCADORIA"), 40, {}, false},
         {QStringLiteral("UNIDADE"), TipoCampo::Texto, QStringLiteral("UND"), 4, {}, false},
         {QStringLiteral("FABRICANTE"), TipoCampo::Texto, QStringLiteral("FABRICANTE"), 20, {}, false},
         {QStringLiteral("VOLUME"), TipoCampo::Inteiro, QStringLiteral("VOLUME"), 6, {}, false}},
        [&itens](DataSet& d) {
            for (const ItemCarregamento& it : itens) {
                d.Append();
                d.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(it.codigo);
                d.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(it.quantidade);
                d.FieldByName(QStringLiteral("MERCADORIA")).SetAsString(it.mercadoria);
                d.FieldByName(QStringLiteral("UNIDADE")).SetAsString(it.unidade);
                d.FieldByName(QStringLiteral("FABRICANTE")).SetAsString(it.fabricante);
                d.FieldByName(QStringLiteral("VOLUME")).SetAsInteger(it.volume);
                d.Post();
            }
        });
    AbreImpressao(QStringLiteral("ÍTENS PARA CARREGAMENTO"), QString(), *impressao);
}

void TformVendaBusca::SolicitarPecas()
{
    const int id = idAtual();
    if (id <= 0) return;
    // The request is made in the name of whoever identifies themselves here, not of the session's
    // user. A result of zero or less ends the action.
    const int solicitante = PedeSenha();
    if (solicitante > 0) AbreFormModal<TformVendaRequisicao2>(this, id, solicitante);
}

// Builds the plate search, hidden until PesquisaPlaca shows it. Its results fill a table of their
// own and leave the main list alone until one is double-clicked.
void TformVendaBusca::montaBuscaPlaca(QBoxLayout* layout)
{
    gbPlaca = Nomeado(new QGroupBox(QStringLiteral(" Busca por placa "), this), "gbPlaca");
    auto* l = new QVBoxLayout(gbPlaca);
    auto* linha = new QHBoxLayout;
    ePlaca = Nomeado(new QLineEdit(gbPlaca), "ePlaca");
    ePlaca->setMaxLength(8);
    ePlaca->setMaximumWidth(140);
    ePlaca->setToolTip(QStringLiteral("Informe a placa para consulta Ex: XXX2010"));
    btnBuscarPlaca = Nomeado(new QPushButton(QStringLiteral("Buscar placa"), gbPlaca), "btnBuscarPlaca");
    btnFecharPlaca = Nomeado(new QPushButton(QStringLiteral("Fechar"), gbPlaca), "btnFecharPlaca");
    // In a dialog, Enter would press a focused push button that has auto-default. With it off, the
    // key goes on to keyPressEvent, which moves the focus instead.
    for (QPushButton* b : {btnBuscarPlaca, btnFecharPlaca}) b->setAutoDefault(false);
    linha->addWidget(ePlaca);
    linha->addWidget(btnBuscarPlaca);
    linha->addStretch();
    linha->addWidget(btnFecharPlaca);
    l->addLayout(linha);
    dbgPlaca = Nomeado(new QTableWidget(0, 7, gbPlaca), "dbgPlaca");
    dbgPlaca->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Dt.Emissão"), QStringLiteral("Vl.Mercadorias"),
                                         QStringLiteral("Vl.Nota"), QStringLiteral("Cliente"), QStringLiteral("Placa"), QStringLiteral("Renavan")});
    dbgPlaca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPlaca->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPlaca->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    dbgPlaca->setMaximumHeight(160);
    l->addWidget(dbgPlaca);
    gbPlaca->hide();
    layout->addWidget(gbPlaca);
    connect(btnBuscarPlaca, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BuscaPlaca(); }); });
    connect(ePlaca, &QLineEdit::returnPressed, this, [this] { ExecutaAcao([this] { BuscaPlaca(); }); });
    connect(btnFecharPlaca, &QPushButton::clicked, gbPlaca, &QWidget::hide);
    // A sale found by its plate: the list searches its number.
    connect(dbgPlaca, &QTableWidget::cellDoubleClicked, this, [this](int r) {
        const QTableWidgetItem* numero = dbgPlaca->item(r, 0);
        if (!numero) return;
        cbCamposBusca->setCurrentIndex(CampoBuscaNumero);
        // The text is copied before the rows are cleared below, since setRowCount(0) deletes the
        // item that numero points to.
        eTexto->setText(numero->text());
        gbPlaca->hide();
        dbgPlaca->setRowCount(0);
        ExecutaAcao([this] { Filtra(); });
    });
}

void TformVendaBusca::PesquisaPlaca()
{
    // A parameter of zero or less means plates are not in use, and the panel stays closed.
    if (PegaParametro(QStringLiteral("VE_CLASSIF_PLACA")).Inteiro() <= 0) return;
    gbPlaca->show();
    ePlaca->setFocus();
}

// Replaces the table's rows with the sales found for the plate, newest first; none found leaves it
// empty. The cells follow the order of the header labels, and the number has to stay in column 0,
// where the double click looks for it.
void TformVendaBusca::BuscaPlaca()
{
    const QList<VendaDaPlaca> vendas = VendasDaPlaca(ePlaca->text(), OrdemVendasDaPlaca::MaisRecentesPrimeiro);
    dbgPlaca->setRowCount(int(vendas.size()));
    for (int r = 0; r < vendas.size(); ++r) {
        const VendaDaPlaca& v = vendas[r];
        const QStringList celulas{v.numero, v.emissao.toString(QStringLiteral("dd/MM/yyyy")), v.mercadorias.formatado(2, true),
                                  v.valorNota.formatado(2, true), v.cliente, v.placa, v.renavam};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* celula = new QTableWidgetItem(celulas[c]);
            // Columns 2 and 3 are the two money values, aligned right so their decimals line up.
            if (c == 2 || c == 3) celula->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgPlaca->setItem(r, c, celula);
        }
    }
}

// Opens the delivery schedule for the current note. An existing schedule brings a notice but does
// not stop the window from opening.
void TformVendaBusca::AgendarEntrega()
{
    const int id = idAtual();
    if (id <= 0) return;
    if (dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM ENS_AGENDAMENTO WHERE ID_MOVIMENTO = ?"), {id}).next())
        Dialogos::Mensagem(QStringLiteral("Esta venda já possui um agendamento de entrega/montagem"));
    TformVendaAgendaEntrega janela(this, id);
    Dialogos::Modal(janela);
}

// Lets the user work from the search field without leaving it. Returning true ends the event
// there, so neither the field nor keyPressEvent handles the same key again.
bool TformVendaBusca::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (alvo == eTexto && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Enter with text searches; Enter on a blank field steps to the next search field and
            // wraps round. With six fields, index 5 gives (5 + 1) % 6 = 0, the first.
            if (!eTexto->text().trimmed().isEmpty()) Filtra();
            else cbCamposBusca->setCurrentIndex((cbCamposBusca->currentIndex() + 1) % cbCamposBusca->count());
            return true;
        }
        if (alvo == eTexto && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown)) {
            // The list moves while the focus stays in the text. The event passes through this
            // filter a second time with the grid as target, matches no case for these keys and
            // reaches the grid.
            QCoreApplication::sendEvent(dbgBusca, e);
            return true;
        }
        // Delete is swallowed so that the grid never acts on it.
        if (alvo == dbgBusca && k->key() == Qt::Key_Delete) return true;
    }
    // The current row can change while the selection does not, and the coupon number depends on
    // the current row.
    if (alvo == dbgBusca && (e->type() == QEvent::KeyRelease || e->type() == QEvent::MouseButtonRelease)) AtualizaSelecao();
    return QDialog::eventFilter(alvo, e);
}

// Profile keys are tried first. Enter then works like Tab, which also keeps it from reaching
// QDialog, where it would press the default button; the search field is left out because
// eventFilter gives Enter another use there. Other keys, such as Esc, keep the dialog's behaviour.
void TformVendaBusca::keyPressEvent(QKeyEvent* e)
{
    if (TeclaPerfilBotoes(*e, FormularioBusca, this)) return;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() != eTexto) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
