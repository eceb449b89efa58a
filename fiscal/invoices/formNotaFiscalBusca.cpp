/*
 * Runs the search window for incoming or outgoing invoices, loans included, and starts the NF-e
 * actions on the note found. Filtra gathers the controls into a filter, BuscaNotaFiscal::Monta
 * turns it into SQL with parameters, and abreLista loads the result into a dataset of dmENS and
 * shows it in the grid. The filter last applied stays in m_filtro, so that a click on a column
 * title can reopen the same list in another order. The NF-e actions work on the dataset's current
 * row, while the grid's selection feeds the count and the sum. AtualizaResumo must follow a change
 * of row, because Limpar and AnexarXML read back what it wrote in the panel.
 */
#include "fiscal/invoices/formNotaFiscalBusca.h"

#include "fiscal/invoices/NotaFiscal.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "fiscal/issuing/MonitorNFe.h"
#include "fiscal/issuing/dmNFE.h"
#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/Grade.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/geFuncoes.h"
#include "platform/core/Espera.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "purchasing/RegrasPedido.h"
#include "stock/RotinasEstoque.h"
#include "stock/dmENS.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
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
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves both as the window's object name and as the form name in the access checks, so changing
// it also changes which rights are looked up.
const QString FormularioBusca = QStringLiteral("formNotaFiscalBusca");
// The right that lets a profile clear the key and file of an authorised NF-e.
const QString DireitoLimparAutorizada = QStringLiteral("Limpar chave/xml de NF-e autorizada");

// An incomplete or impossible date, such as 31/02/2024, comes back as an invalid QDate; Filtra
// tests for that before using it.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }

// The row order is the index order of cbCamposBusca: Filtra uses the combo's index to pick the
// column here, and the constructor preselects index 2, NUMERO. Moving a row means revising that
// index.
const struct {
    const char* nome;
    const char* coluna;
} camposBusca[] = {{"NOME FANTASIA", "NOMEFANTASIA"}, {"NOME/RAZÃO", "NOME"}, {"NUMERO", "NUMERO"}, {"SÉRIE", "SERIE"},
                   {"VALOR DA NOTA", "VALORNOTA"}};

// Keeps the digits, pads with zeros on the left and cuts to the last nine: "1.234" gives 000001234
// and 1234567890 gives 234567890. Nine digits is the width of the note number inside an NF-e key,
// so the result can be compared with a key or placed in a file pattern.
QString noveDigitos(const QString& numero) { return SoNumeros(numero).rightJustified(9, QLatin1Char('0')).right(9); }

// Only the administrator, or a profile given the right explicitly, clears an authorised note.
bool podeLimparAutorizada()
{
    // The administrator passes at once. For others a status of 0 refuses before TemAcesso is
    // asked, so both answers must be favourable. The null argument is there because no button goes
    // with this right.
    if (UsuarioAdministrador(sessao().IdUsuario)) return true;
    if (StatusAcesso(sessao().CodPerfil, FormularioBusca, QStringLiteral("BOTAO"), DireitoLimparAutorizada) == 0) return false;
    return TemAcesso(nullptr, FormularioBusca, QStringLiteral("BOTAO"), DireitoLimparAutorizada);
}

} // namespace

// Holds the billing window as a callable that another module can assign through the returned
// reference. The static is built on the first call, so assigning it during another unit's static
// initialisation also works. While it is empty, VerificaFaturamento reports billing as not
// available.
JanelaFaturamento& janelaFaturamento()
{
    static JanelaFaturamento j;
    return j;
}

// The file dialog sits behind a replaceable function, so a caller can supply the choice without a
// dialog. The folder arrives as configured and is mapped here, just before use; an empty result
// means the user cancelled.
std::function<QString(QWidget*, const QString&, const QString&, const QString&)> TformNotaFiscalBusca::EscolheArquivo =
    [](QWidget* dono, const QString& titulo, const QString& pasta, const QString& filtro) {
        return QFileDialog::getOpenFileName(dono, titulo, Caminhos::mapeia(pasta), filtro);
    };

QString TformNotaFiscalBusca::PastaXmlMonitor()
{
    QString pasta = MonitorNFe::LeIni(QStringLiteral("MonitorFiscal.ini"), QStringLiteral("Arquivos"), QStringLiteral("PathNFe"), {},
                                      QString::fromLatin1(MonitorNFe::PastaPadrao))
                        .trimmed();
    if (pasta.isEmpty()) return pasta;
    // Drops a closing backslash, since the joins below and in ProcuraXML add their own.
    if (pasta.endsWith(QLatin1Char('\\'))) pasta.chop(1);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CNPJ FROM ECF_CONFIGURACAO"));
    // No configuration row leaves the CNPJ empty, and the subfolder test is then skipped in favour
    // of the base folder.
    const QString cnpj = q.next() ? SoNumeros(q.value(0).toString()) : QString();
    const QString porCnpj = pasta + QLatin1Char('\\') + cnpj + QStringLiteral("\\nfe");
    if (!cnpj.isEmpty() && QDir(Caminhos::mapeia(porCnpj)).exists()) return porCnpj;
    return pasta;
}

// Builds the controls, then connects them, and opens the first list at the very end, because
// situacao and Filtra read the radios, the combos, the dates and the grid.
TformNotaFiscalBusca::TformNotaFiscalBusca(const QString& modo, QWidget* owner) : QDialog(owner), m_modo(modo)
{
    setObjectName(FormularioBusca);
    QString titulo = entrada() ? QStringLiteral("Consulta de Notas Fiscais de Entrada") : QStringLiteral("Consulta de Notas Fiscais de Saída");
    if (m_modo == QStringLiteral("SE")) titulo = QStringLiteral("Consulta de Saídas por Empréstimo");
    if (m_modo == QStringLiteral("EE")) titulo = QStringLiteral("Consulta de Entradas por Empréstimo");
    setWindowTitle(titulo);
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    auto* gbSituacao = new QGroupBox(QStringLiteral("Situação:"), this);
    auto* ls = new QHBoxLayout(gbSituacao);
    rbAtiva = Nomeado(new QRadioButton(QStringLiteral("&Ativa"), gbSituacao), "rbAtiva");
    rbEncerrada = Nomeado(new QRadioButton(QStringLiteral("&Encerrada"), gbSituacao), "rbEncerrada");
    rbTodas = Nomeado(new QRadioButton(QStringLiteral("&Todas"), gbSituacao), "rbTodas");
    rbCancelada = Nomeado(new QRadioButton(QStringLiteral("Cancelada"), gbSituacao), "rbCancelada");
    for (QRadioButton* r : {rbAtiva, rbEncerrada, rbTodas, rbCancelada}) ls->addWidget(r);
    // setChecked does not emit clicked, the signal the radio handlers listen to, so setting the
    // initial choice starts no query.
    rbAtiva->setChecked(true);
    topo->addWidget(gbSituacao);
    auto* gbPeriodo = new QGroupBox(QStringLiteral("Período:"), this);
    auto* lp = new QHBoxLayout(gbPeriodo);
    dtpi = Nomeado(new QLineEdit(gbPeriodo), "dtpi");
    dtpf = Nomeado(new QLineEdit(gbPeriodo), "dtpf");
    for (QLineEdit* e : {dtpi, dtpf}) {
        // The mask holds the slashes in place, giving the dd/MM/yyyy shape that leData parses.
        // Positions left blank drop out of text(), so a half-typed date fails to parse instead of
        // being misread.
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        // The whole date on show (a narrower box scrolls its first digit out of sight).
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
        lp->addWidget(e);
    }
    lp->addWidget(new QLabel(QStringLiteral("Data:"), gbPeriodo));
    cbData = Nomeado(new QComboBox(gbPeriodo), "cbData");
    cbData->addItems({QStringLiteral("Emissão"), QStringLiteral("Fechamento")});
    lp->addWidget(cbData);
    topo->addWidget(gbPeriodo);
    lblTipo = new QLabel(QStringLiteral("Cont."), this);
    cbTipo = Nomeado(new QComboBox(this), "cbTipo");
    cbTipo->addItems({QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Todas")});
    // Starts on "Todas". Filtra passes the index itself as f.cont, so the order of the three
    // entries is part of the filter's meaning.
    cbTipo->setCurrentIndex(2);
    lblTipo->setBuddy(cbTipo);
    topo->addWidget(lblTipo);
    topo->addWidget(cbTipo);
    auto* lblMod = new QLabel(QStringLiteral("Modelo"), this);
    dblMod = Nomeado(new QComboBox(this), "dblMod");
    // The blank entry carries code 0 and stands for no model chosen. The event filter returns to
    // index 0 on Backspace or Delete, so this entry has to stay first.
    dblMod->addItem(QString(), 0);
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODMODELONF, NOME FROM ENS_MODELONF ORDER BY NOME"));
        while (q.next()) dblMod->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    }
    dblMod->setMinimumWidth(160);
    dblMod->installEventFilter(this);
    lblMod->setBuddy(dblMod);
    topo->addWidget(lblMod);
    topo->addWidget(dblMod);
    layout->addLayout(topo);

    auto* gbLocalizar = new QGroupBox(QStringLiteral(" Localizar "), this);
    auto* ll = new QHBoxLayout(gbLocalizar);
    ll->addWidget(new QLabel(QStringLiteral("Filtrar por"), gbLocalizar));
    cbCamposBusca = Nomeado(new QComboBox(gbLocalizar), "cbCamposBusca");
    for (const auto& c : camposBusca) cbCamposBusca->addItem(QString::fromUtf8(c.nome));
    cbCamposBusca->setCurrentIndex(2);
    ll->addWidget(cbCamposBusca);
    ll->addWidget(new QLabel(QStringLiteral("Critério"), gbLocalizar));
    cbOpcoesBusca = Nomeado(new QComboBox(gbLocalizar), "cbOpcoesBusca");
    // Filtra casts the combo's index straight to RegrasPedido::Criterio, so the names must come in
    // the order of that enumeration.
    cbOpcoesBusca->addItems(RegrasPedido::NomesCriterio());
    cbOpcoesBusca->setCurrentIndex(1);
    ll->addWidget(cbOpcoesBusca);
    eTexto = Nomeado(new QLineEdit(gbLocalizar), "eTexto");
    eTexto->installEventFilter(this);
    // Turns typed text into capitals. setText moves the cursor to the end, hence the saved
    // position, without which typing in the middle of a word would jump. setText does not emit
    // textEdited, so the handler does not call itself.
    connect(eTexto, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int p = eTexto->cursorPosition();
            eTexto->setText(t.toUpper());
            eTexto->setCursorPosition(p);
        }
    });
    ll->addWidget(eTexto, 1);
    auto botaoFiltro = [&](QPushButton*& b, const char* nome, const QString& texto) {
        b = Nomeado(new QPushButton(texto, gbLocalizar), nome);
        // Inside a QDialog push buttons are auto-default and Enter could press one; with this off,
        // Enter in the search box is left to the event filter.
        b->setAutoDefault(false);
        ll->addWidget(b);
    };
    botaoFiltro(btnFiltro, "btnFiltro", QStringLiteral("Executar filtro"));
    botaoFiltro(btnCancelaFiltro, "btnCancelaFiltro", QStringLiteral("Cancela Filtro"));
    layout->addWidget(gbLocalizar);

    // The dataset belongs to dmENS and outlives this window, so it is closed here to keep the grid
    // from starting with rows of an earlier search.
    DataSet* ds = lista();
    ds->Close();
    dbgBusca = Nomeado(new DBGrid(this), "dbgBusca");
    dbgBusca->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected together, which is what gives the count and the sum of
    // AtualizaResumo their use.
    dbgBusca->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgBusca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBusca->setContextMenuPolicy(Qt::CustomContextMenu);
    dbgBusca->installEventFilter(this);
    layout->addWidget(dbgBusca, 1);

    // NF-e panel and selection summary.
    auto* gbNFe = new QGroupBox(this);
    auto* gn = new QGridLayout(gbNFe);
    // Places the label at `coluna` and the box beside it over `largura` columns. editChave at
    // column 0 with width 3 fills columns 1 to 3, so the next label in that row starts at column
    // 4.
    auto caixa = [&](QLineEdit*& e, const char* nome, const QString& rotulo, int linha, int coluna, int largura = 1) {
        e = Nomeado(new QLineEdit(gbNFe), nome);
        e->setReadOnly(true);
        auto* l = new QLabel(rotulo, gbNFe);
        l->setBuddy(e);
        gn->addWidget(l, linha, coluna);
        gn->addWidget(e, linha, coluna + 1, 1, largura);
    };
    caixa(editChave, "editChave", QStringLiteral("Chave NF-e"), 0, 0, 3);
    caixa(editModeloNFE, "editModeloNFE", QStringLiteral("Modelo"), 0, 4);
    caixa(editSituacaoNFe, "editSituacaoNFe", QStringLiteral("Situação NFe/NFCe"), 0, 6);
    caixa(editCaminhoXML, "editCaminhoXML", QStringLiteral("Arquivo XML NF-e/NFCe"), 1, 0, 3);
    caixa(editLeituraXML, "editLeituraXML", QStringLiteral("Leitura XML:"), 1, 4);
    caixa(editChaveCancelamento, "editChaveCancelamento", QStringLiteral("Chave Cancelamento NF-e"), 2, 0, 3);
    caixa(eQte, "eQte", QStringLiteral("Nº Lançtos:"), 2, 4);
    caixa(eSelecao, "eSelecao", QStringLiteral("Vlr.Selecionado:"), 2, 6);
    for (QLineEdit* e : {editChave, editCaminhoXML, editChaveCancelamento}) e->setMinimumWidth(330);
    layout->addWidget(gbNFe);

    // " Anexar XML a Nota Fiscal ".
    gbAnexar = Nomeado(new QGroupBox(QStringLiteral(" Anexar XML a Nota Fiscal "), this), "gbAnexar");
    auto* ga = new QGridLayout(gbAnexar);
    editChaveNFe = Nomeado(new QLineEdit(gbAnexar), "editChaveNFe");
    ediCaminhoXML = Nomeado(new QLineEdit(gbAnexar), "ediCaminhoXML");
    editpasta = Nomeado(new QLineEdit(gbAnexar), "editpasta");
    editpasta->setReadOnly(true);
    auto* lblChave = new QLabel(QStringLiteral("Chave da NF-e"), gbAnexar);
    lblChave->setBuddy(editChaveNFe);
    lblCaminhoXML = Nomeado(new QLabel(QStringLiteral("Caminho do XML"), gbAnexar), "lblCaminhoXML");
    lblCaminhoXML->setBuddy(ediCaminhoXML);
    btnProcuraXML = Nomeado(new QPushButton(QStringLiteral("..."), gbAnexar), "btnProcuraXML");
    // The two radios get no text here; mostraAnexo writes it with the number and date of the
    // current note.
    rbNFDT = Nomeado(new QRadioButton(gbAnexar), "rbNFDT");
    rbNF = Nomeado(new QRadioButton(gbAnexar), "rbNF");
    btnAnexar = Nomeado(new QPushButton(QStringLiteral("Anexar XML"), gbAnexar), "btnAnexar");
    btnCancelaAnexo = Nomeado(new QPushButton(QStringLiteral("Cancelar"), gbAnexar), "btnCancelaAnexo");
    for (QPushButton* b : {btnProcuraXML, btnAnexar, btnCancelaAnexo}) b->setAutoDefault(false);
    ga->addWidget(lblChave, 0, 0);
    ga->addWidget(editChaveNFe, 0, 1, 1, 3);
    ga->addWidget(lblCaminhoXML, 1, 0);
    ga->addWidget(ediCaminhoXML, 1, 1, 1, 2);
    ga->addWidget(btnProcuraXML, 1, 3);
    ga->addWidget(rbNFDT, 2, 0, 1, 2);
    ga->addWidget(rbNF, 2, 2, 1, 2);
    ga->addWidget(new QLabel(QStringLiteral("Pasta padrão da busca XML (MonitorFiscal)"), gbAnexar), 3, 0);
    ga->addWidget(editpasta, 3, 1, 1, 3);
    ga->addWidget(btnAnexar, 4, 2);
    ga->addWidget(btnCancelaAnexo, 4, 3);
    // Stays hidden until mostraAnexo opens it for AnexarXML or InformarChave; FechaAnexo hides it
    // again.
    gbAnexar->setVisible(false);
    layout->addWidget(gbAnexar);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](QPushButton*& b, const char* nome, const QString& texto, const QString& dica) {
        b = Nomeado(new QPushButton(texto, this), nome);
        b->setAutoDefault(false);
        if (!dica.isEmpty()) SetHint(b, dica);
        botoes->addWidget(b);
    };
    // AbreNota passes the button's tooltip to TemAcesso, so this wording bears on the access check
    // as well as on the help shown.
    const QString quem = entrada() ? QStringLiteral("Nota de Entrada") : QStringLiteral("Nota de Saída");
    botao(btnNovo, "btnNovo", QStringLiteral("&Novo"), QStringLiteral("Incluir ") + quem);
    botao(btnVisualizar, "btnVisualizar", QStringLiteral("&Visualizar"), QStringLiteral("Visualizar ") + quem);
    botao(btnFaturamento, "btnFaturamento", QStringLiteral("Faturamento"), QString());
    botoes->addStretch();
    botao(btnFechar, "btnFechar", QStringLiteral("&Fechar"), QString());
    layout->addLayout(botoes);

    pmBusca = Nomeado(new QMenu(dbgBusca), "pmBusca");
    Nomeado(pmBusca->addAction(QStringLiteral("Imprimir NF-e")), "ImprimirNFe");
    Nomeado(pmBusca->addAction(QStringLiteral("Anexar XML")), "AnexarXML");
    Nomeado(pmBusca->addAction(QStringLiteral("Limpar")), "Limpar");
    Nomeado(pmBusca->addAction(QStringLiteral("Informar chave de acesso")), "InformarChave");
    // The handlers are tied by position in the menu, so an action inserted above shifts the
    // indexes used below.
    const QList<QAction*> acoes = pmBusca->actions();
    connect(acoes[0], &QAction::triggered, this, [this] { ExecutaAcao([this] { ImprimirNFe(); }); });
    connect(acoes[1], &QAction::triggered, this, [this] { ExecutaAcao([this] { AnexarXML(); }); });
    connect(acoes[2], &QAction::triggered, this, [this] { ExecutaAcao([this] { Limpar(); }); });
    connect(acoes[3], &QAction::triggered, this, [this] { ExecutaAcao([this] { InformarChave(); }); });
    // The selection is cleared because the menu's actions go by the dataset's current row, not by
    // the highlighted rows. The point arrives in viewport coordinates, which is why the viewport
    // and not the grid maps it to the screen.
    connect(dbgBusca, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        dbgBusca->clearSelection();
        pmBusca->popup(dbgBusca->viewport()->mapToGlobal(p));
    });

    // Fires once, to look for notes awaiting billing after the window opens. Its Tag property
    // keeps what the billing window returned, or 0 when it has not run.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setSingleShot(true);
    Timer->setProperty("Tag", 0);
    connect(Timer, &QTimer::timeout, this, [this] { ExecutaAcao([this] { VerificaFaturamento(false); }); });

    // The radios differ in period, date column and starting row. Active notes go by emission date
    // and closed or cancelled ones by closing date, and these three land on the last note. "Todas"
    // goes by emission date and does not move to the end. Without its parameter, a period is 30
    // days.
    connect(rbAtiva, &QRadioButton::clicked, this, [this] {
        ExecutaAcao([this] { situacao(PegaParametro(QStringLiteral("ES_PERIODO_NF_ATIVA")).Inteiro(30), false, true); });
    });
    connect(rbEncerrada, &QRadioButton::clicked, this, [this] {
        ExecutaAcao([this] { situacao(PegaParametro(QStringLiteral("ES_PERIODO_NF_ENC")).Inteiro(30), true, true); });
    });
    connect(rbTodas, &QRadioButton::clicked, this, [this] {
        ExecutaAcao([this] { situacao(PegaParametro(QStringLiteral("ES_PERIODO_NF_ENC")).Inteiro(30), false, false); });
    });
    connect(rbCancelada, &QRadioButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // Filtra sends this parameter as the type of the cancelled notes. At 0 or less there
            // is no type to filter by, so the user is told to configure it and the list is left as
            // it is.
            if (PegaParametro(QStringLiteral("ES_NF_CANCELADA")).Inteiro(0) <= 0) {
                Dialogos::Mensagem(QStringLiteral("Configure o parâmetro 197, para conseguir aplicar este filtro "));
                return;
            }
            situacao(PegaParametro(QStringLiteral("ES_PERIODO_NF_ENC")).Inteiro(30), true, true);
        });
    });
    connect(btnFiltro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Filtra(); }); });
    connect(btnCancelaFiltro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { CancelaFiltro(); }); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { AbreNota(true); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { AbreNota(false); }); });
    connect(btnFaturamento, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { VerificaFaturamento(true); }); });
    // A double click obeys the state of btnVisualizar, so it cannot open a note while that button
    // is disabled.
    connect(dbgBusca, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnVisualizar->isEnabled()) ExecutaAcao([this] { AbreNota(false); });
    });
    connect(dbgBusca, &QAbstractItemView::clicked, this, [this] { ExecutaAcao([this] { AtualizaResumo(); }); });
    connect(dbgBusca, &DBGrid::tituloClicado, this, [this](int c) { ExecutaAcao([this, c] { ordena(c); }); });
    connect(btnProcuraXML, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { ProcuraXML(); }); });
    connect(btnAnexar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Anexa(); }); });
    connect(btnCancelaAnexo, &QPushButton::clicked, this, [this] { FechaAnexo(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    resize(1000, 620);

    // With the controls in place, sets the starting state: restrictions of the profile, access to
    // the buttons, the first list and, for outgoing notes, the billing check.
    ExecutaAcao([this] {
        if (entrada()) {
            btnFaturamento->setVisible(false);
            // For the profile named in the parameter, or with GE_SOMENTE_FI on, the combo is fixed
            // on "Sim" and hidden, so Filtra keeps sending index 0. Testing for a profile above 0
            // stops a session without one from matching a parameter set to 0.
            if ((sessao().CodPerfil > 0 && sessao().CodPerfil == PegaParametro(QStringLiteral("UT_PERFIL_INVISIVEL")).Inteiro(-1)) ||
                PegaParametro(QStringLiteral("GE_SOMENTE_FI")).Ligado()) {
                cbTipo->setCurrentIndex(0);
                cbTipo->setVisible(false);
                lblTipo->setVisible(false);
            }
        }
        AplicaAcessoBotoes(FormularioBusca, this);
        DesabilitaBotoesBloqueados(this);
        // Same period and date column as a click on "Ativa", but without moving to the last note.
        situacao(PegaParametro(QStringLiteral("ES_PERIODO_NF_ATIVA")).Inteiro(30), false, false);
        // The check waits for the timer so that it runs from the event loop, where the billing
        // window can open over this one, and not inside the constructor.
        if (!entrada()) Timer->start(Espera::intervalo(1000));
    });
    eTexto->setFocus();
}

// The list is closed because its dataset outlives the window. lista() dereferences dmENS, which
// may already be gone when the program ends, hence the test first.
TformNotaFiscalBusca::~TformNotaFiscalBusca()
{
    if (dmENS) lista()->Close();
}

DataSet* TformNotaFiscalBusca::lista() const { return entrada() ? dmENS->cdsBuscaNotaEntrada : dmENS->cdsBuscaNotaSaida; }

// Gives 0 when the list is closed or empty; the callers take 0 or less as no current note and stop
// or skip their work.
int TformNotaFiscalBusca::idAtual() const
{
    DataSet* ds = lista();
    return ds->Active() && !ds->IsEmpty() ? int(ds->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger()) : 0;
}

// Sets the period to the `dias` days before today and today itself, then filters. With 30 days on
// 31/03/2024 the period runs from 01/03/2024 to 31/03/2024. `fechamento` picks the closing date
// over the emission date, and `ultima` asks for the end of the list.
void TformNotaFiscalBusca::situacao(int dias, bool fechamento, bool ultima)
{
    const QDate hoje = DataServidor();
    dtpi->setText(hoje.addDays(-dias).toString(QStringLiteral("dd/MM/yyyy")));
    dtpf->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    cbData->setCurrentIndex(fechamento ? 1 : 0);
    Filtra(ultima);
    // The grid's cursor on the last note, where the list opened (its columns were laid out anew
    // after the list moved there), and that row whole on screen once the grid has laid out its
    // scroll bars.
    DataSet* ds = lista();
    if (ultima && ds->Active() && !ds->IsEmpty()) {
        dbgBusca->setCurrentIndex(dbgBusca->model()->index(ds->linhaAtual(), 0));
        // The grid is also the context object of the queued call, so Qt drops the call if the grid
        // is destroyed before it runs.
        QMetaObject::invokeMethod(dbgBusca, [g = dbgBusca] { g->scrollTo(g->currentIndex()); }, Qt::QueuedConnection);
    }
    // Filtra has already filled the summary, but moving the grid's cursor may have changed the row
    // and the selection since then.
    AtualizaResumo();
}

// Reads the whole screen into a filter and opens it. Text in the search box takes the place of the
// period: the dates are read just when the text is empty. An invalid period leaves both the list
// and m_filtro as they were.
void TformNotaFiscalBusca::Filtra(bool naUltima)
{
    using namespace BuscaNotaFiscal;
    // The clamp turns the -1 of a combo without a current entry into 0, and keeps the index within
    // the table.
    const int campo = std::clamp(cbCamposBusca->currentIndex(), 0, int(std::size(camposBusca)) - 1);
    Filtro f = filtroBase();
    f.situacao = rbAtiva->isChecked()       ? Situacao::Ativa
                 : rbEncerrada->isChecked() ? Situacao::Encerrada
                 : rbCancelada->isChecked() ? Situacao::Cancelada
                                            : Situacao::Todas;
    f.cont = cbTipo->currentIndex();
    f.modelo = dblMod->currentData().toInt();
    f.campo = QLatin1String(camposBusca[campo].coluna);
    f.criterio = static_cast<RegrasPedido::Criterio>(cbOpcoesBusca->currentIndex());
    f.texto = eTexto->text().trimmed().toUpper();
    if (f.texto.isEmpty()) {
        f.de = leData(dtpi);
        f.ate = leData(dtpf);
        if (!f.de.isValid() || !f.ate.isValid()) {
            Dialogos::Mensagem(QStringLiteral("Período inválido!"));
            dtpi->setFocus();
            return;
        }
        f.porFechamento = cbData->currentIndex() == 1;
    }
    if (f.situacao == Situacao::Cancelada) f.tipoCancelada = PegaParametro(QStringLiteral("ES_NF_CANCELADA")).Inteiro(0);
    f.doFim = naUltima;
    // Stored after the date check, so ordena starts from a filter that passed it and not from a
    // rejected one.
    m_filtro = f;
    abreLista(f);
    // Adds the statement just opened to the main window's memo, if both the window and the memo
    // exist.
    if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->appendPlainText(lista()->SQL());
}

BuscaNotaFiscal::Filtro TformNotaFiscalBusca::filtroBase() const
{
    // The direction, notes not deleted, loans apart, and for the profile that sees only what moves
    // stock, only those notes.
    BuscaNotaFiscal::Filtro f;
    f.entrada = entrada();
    // This restriction is for outgoing notes. For the same profile on incoming notes, the
    // constructor fixes cbTipo on its first entry instead.
    f.soMovimentaEstoque =
        !entrada() && sessao().CodPerfil > 0 && sessao().CodPerfil == PegaParametro(QStringLiteral("UT_PERFIL_INVISIVEL")).Inteiro(-1);
    f.soEmprestimos = emprestimo();
    f.tipoEmprestimo = PegaParametro(QStringLiteral("ES_NOTA_EMPRESTIMO")).Inteiro(0);
    return f;
}

// The common path of Filtra, CancelaFiltro and ordena. The dataset is closed before its statement
// is replaced, and titles and formats are set after Open, once the fields of the new result are
// there.
void TformNotaFiscalBusca::abreLista(const BuscaNotaFiscal::Filtro& f)
{
    const BuscaNotaFiscal::Consulta c = BuscaNotaFiscal::Monta(f);
    DataSet* ds = lista();
    ds->Close();
    ds->setSQL(c.sql);
    ds->setLeituraDoFim(f.doFim);   // opens on its last row without reading the others
    // Removes the previous filter's parameters, as their names may not occur in the new statement.
    ds->limpaParametros();
    for (auto it = c.valores.begin(); it != c.valores.end(); ++it) ds->setParametro(it.key(), it.value());
    ds->Open();
    // The rows give the grid's columns in display order. The fixed width set further down is for
    // index 4, NOME, so a column inserted before it shifts that number.
    const struct {
        const char* campo;
        const char* titulo;
    } mostradas[] = {{"NUMERO", "Nº Nota"},   {"SERIE", "Série"},         {"DTEMISSAO", "Emissão"},     {"DTENTRADA", "Dt.Movto"},
                     {"NOME", "Nome/Razão Social"}, {"NOMEFANTASIA", "Nome Fantasia"}, {"VALORNOTA", "Valor da Nota"},
                     {"DTFECHAMENTO", "Fecham."}, {"DTCADASTRO", "Cadastro"}, {"ID_MOVIMENTO", "ID Movto"}};
    QStringList campos;
    for (const auto& c : mostradas) {
        ds->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
        campos << QLatin1String(c.campo);
    }
    ds->FieldByName(QStringLiteral("VALORNOTA")).setDisplayFormat(QStringLiteral("#,##0.00"));
    dbgBusca->setDataSet(ds);
    dbgBusca->modelo()->defineColunas(campos);
    dbgBusca->setColumnWidth(4, 260);
    // Marks the column clicked for ordering or, when none was clicked, the search field.
    DestacaColunaOrdem(dbgBusca, f.ordem.isEmpty() ? f.campo : f.ordem);
    // Attaching the dataset may give the grid a new selection model, so the connection is made on
    // each opening. UniqueConnection prevents doubled calls if the model is still the same one; it
    // does not work with lambdas, so the target must remain a member function.
    if (dbgBusca->selectionModel())
        connect(dbgBusca->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TformNotaFiscalBusca::resumoAdiado, Qt::UniqueConnection);
    btnVisualizar->setEnabled(!ds->IsEmpty());
    AtualizaResumo();
}

// Goes back to the base list, taking neither situation, period nor text from the screen. Apart
// from the search text, the controls keep their values and count again at the next Filtra.
void TformNotaFiscalBusca::CancelaFiltro()
{
    BuscaNotaFiscal::Filtro f = filtroBase();
    f.base = true;
    m_filtro = f;
    abreLista(f);
    eTexto->clear();
}

// Reopens the current list ordered by the clicked column. A column missing from ColunasOrdenaveis
// is refused with a notice before the dataset is touched.
void TformNotaFiscalBusca::ordena(int coluna)
{
    const QString campo = dbgBusca->campoDaColuna(coluna);
    if (campo.isEmpty() || !lista()->Active()) return;
    if (!BuscaNotaFiscal::ColunasOrdenaveis().contains(campo)) {
        Dialogos::MostraAviso(QStringLiteral("Campo não é do tipo ordenável!"));
        return;
    }
    // The statement of the list with the clicked column as its order; the next filter orders by
    // the search field again.
    BuscaNotaFiscal::Filtro f = m_filtro;
    f.ordem = campo;
    // The stored filter may ask to open at the end, as situacao does; a reordered list starts from
    // its first row.
    f.doFim = false;
    abreLista(f);
}

// Puts the summary off until the event in progress is finished, so that it reads the settled
// selection and current row. With the window as context, a pending call is dropped when the window
// is destroyed.
void TformNotaFiscalBusca::resumoAdiado()
{
    QTimer::singleShot(0, this, [this] { ExecutaAcao([this] { AtualizaResumo(); }); });
}

// Fills two separate things: the count and sum of the selected rows, and the NF-e panel of the
// dataset's current row. With several rows selected, the panel still describes just the current
// one.
void TformNotaFiscalBusca::AtualizaResumo()
{
    DataSet* ds = lista();
    if (ds->Active() && !ds->IsEmpty()) {
        QList<int> linhas;
        // selectedIndexes returns one index per cell, so two selected rows of ten columns arrive
        // as twenty indexes. Keeping the distinct row numbers stops a value from being added once
        // per column.
        if (dbgBusca->selectionModel())
            for (const QModelIndex& i : dbgBusca->selectionModel()->selectedIndexes())
                if (!linhas.contains(i.row())) linhas << i.row();
        const int campo = ds->FieldByName(QStringLiteral("VALORNOTA")).Index();
        Currency soma;
        for (int l : linhas) {
            // The total is kept in Currency, and a value already of that type is added without
            // passing through a double.
            const QVariant v = ds->valorExibido(l, campo);
            soma += v.canConvert<Currency>() ? v.value<Currency>() : Currency::deDouble(v.toDouble());
        }
        eQte->setText(QString::number(linhas.size()));
        eSelecao->setText(QStringLiteral("R$ ") + FormataFloat(QStringLiteral("###,###,##0.00"), soma).trimmed());
    } else {
        eQte->clear();
        eSelecao->clear();
    }
    const int id = idAtual();
    QString chave, arquivo, cancelada, modelo, status, leitura;
    if (id > 0 && DMNFE) {
        DMNFE->AbreConsultaNFe(id);
        DataSet* c = DMNFE->cdsConsultaNFe;
        if (!c->IsEmpty()) {
            chave = c->FieldByName(QStringLiteral("CHAVE")).AsString().trimmed();
            arquivo = c->FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed();
            cancelada = c->FieldByName(QStringLiteral("CHAVE_NFE_CANCELADA")).AsString().trimmed();
            modelo = c->FieldByName(QStringLiteral("IDENTIFICADOR")).AsString().trimmed();
            status = c->FieldByName(QStringLiteral("STATUS_NFE_NFCE")).AsString().trimmed();
            leitura = c->FieldByName(QStringLiteral("LEITURA_XML")).AsString().trimmed();
        }
    }
    // The key decides what is shown: without one, path, model and status stay blank even if the
    // record holds them. AnexarXML and ImprimirNFe therefore ask the dataset for the file and not
    // this panel.
    if (chave.isEmpty()) {
        for (QLineEdit* e : {editChave, editCaminhoXML, editChaveCancelamento, editModeloNFE, editSituacaoNFe}) e->clear();
    } else {
        editChave->setText(chave);
        editCaminhoXML->setText(arquivo);
        editChaveCancelamento->setText(cancelada);
        editModeloNFE->setText(modelo);
        // Limpar compares this box with "Autorizada" to decide who may clear the note, so the
        // wording is data as well as display. A status outside the four letters shows as blank.
        editSituacaoNFe->setText(status == QStringLiteral("A")   ? QStringLiteral("Autorizada")
                                 : status == QStringLiteral("C") ? QStringLiteral("Cancelada")
                                 : status == QStringLiteral("P") ? QStringLiteral("Processamento")
                                 : status == QStringLiteral("N") ? QStringLiteral("Não Enviada")
                                                                 : QString());
    }
    // Whatever is not "S", including a note without an NF-e record, reads as "Não".
    editLeituraXML->setText(leitura == QStringLiteral("S") ? QStringLiteral("Sim") : QStringLiteral("Não"));
}

// Opens the note window, empty for a new note or on the current row, and then brings the list up
// to date. The access check comes first and uses the tooltip of the matching button.
void TformNotaFiscalBusca::AbreNota(bool nova)
{
    QPushButton* b = nova ? btnNovo : btnVisualizar;
    if (nova) editSituacaoNFe->clear();
    if (!TemAcesso(b, FormularioBusca, QStringLiteral("BOTAO"), b->toolTip())) return;
    dbgBusca->clearSelection();
    DataSet* ds = lista();
    // An id of 0 tells the note window to start a new note. When viewing, it means there is no row
    // to open, and the method ends on the next line.
    const int id = nova || ds->IsEmpty() ? 0 : idAtual();
    if (!nova && id <= 0) return;
    bool mudou = false;
    int mostrada = id;
    {
        TformNotaFiscalCadastro janela(this);
        if (emprestimo()) janela.DefineEmprestimo(true);
        janela.SetTipoCliFor(entrada() ? QStringLiteral("F") : QStringLiteral("C"));
        janela.IdMovimento = id;
        janela.DefineListaNavegacao(ds);
        Dialogos::Modal(janela);
        mudou = janela.NotaAlterada();
        // The id is read back because it can differ from the one passed in: a new note starts from
        // 0, and the window was given the list to navigate.
        mostrada = janela.IdMovimento;
    }
    // The list shows what the notes became (closed, deleted, new).
    if (mudou || nova) {
        Filtra();
        // The note may no longer match the filter, as when it was closed while "Ativa" is chosen.
        // Locate's result is not needed, since the list is of use without it.
        if (mostrada > 0) ds->Locate(QStringLiteral("ID_MOVIMENTO"), mostrada);
    }
    // First the state that follows from the list, then the access rules on top of it, so that
    // having rows does not re-enable a button the profile may not use.
    btnVisualizar->setEnabled(ds->Active() && !ds->IsEmpty());
    AplicaAcessoBotoes(FormularioBusca, this);
    AtualizaResumo();
}

// Looks for notes awaiting billing and offers the billing window. The timer calls it with false
// and it stays silent when there is nothing to do; the button calls it with true and gets a
// message.
void TformNotaFiscalBusca::VerificaFaturamento(bool doBotao)
{
    if (entrada()) return;
    // Pressing the button before the timer fires would otherwise lead to a second check shortly
    // afterwards.
    Timer->stop();
    Timer->setProperty("Tag", 0);
    // With VE_EXIBIR_MEDICAO on, pending means a measurement row without an invoice; otherwise, a
    // queue row whose note is found in the view. One row is enough, as only its existence matters.
    const bool medicao = PegaParametro(QStringLiteral("VE_EXIBIR_MEDICAO")).Ligado();
    QSqlQuery q = dmSYS->Executa(medicao ? QStringLiteral("SELECT FIRST 1 1 FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MOVIMENTONF IS NULL")
                                         // From the queue: a join let the engine walk every note of the view.
                                         : QStringLiteral("SELECT FIRST 1 1 FROM ENS_FATURAMENTO NF WHERE EXISTS "
                                                          "(SELECT 1 FROM VW_NOTAFISCAL M WHERE M.ID_MOVIMENTO = NF.ID_MOVIMENTO)"));
    if (!q.next()) {
        if (doBotao) Dialogos::Mensagem(QStringLiteral("Não há notas pendentes para faturamento no lote!"));
        return;
    }
    if (!janelaFaturamento()) {
        if (doBotao) Dialogos::Mensagem(QStringLiteral("Há notas pendentes para faturamento, mas o faturamento não está disponível nesta instalação."));
        return;
    }
    // The returned number is used as the id of a note; 0 or less means there is none to show, and
    // the list is left alone.
    const int criada = janelaFaturamento()(this);
    Timer->setProperty("Tag", criada);
    if (criada <= 0) return;
    Filtra();
    // AbreNota(false) opens the current row, so it is called just when Locate has reached the
    // note; one outside the present filter is not opened.
    if (lista()->Locate(QStringLiteral("ID_MOVIMENTO"), criada)) AbreNota(false);
}

// --- NF-e housekeeping ----------------------------------------------------------------------------

void TformNotaFiscalBusca::comandoDanfe(int id, const QString& arquivo)
{
    // The note's id names both the request and the answer: note 57 writes ENT57.txt and its answer
    // is looked for as SAI57.TXT. The path goes through ArgumentoAspas because it is placed
    // between quotes in the command.
    const QString entradaCmd = QStringLiteral("ENT%1.txt").arg(id);
    MonitorNFe::Comando(entradaCmd, QStringLiteral("NFe.ImprimirDanfe(\"%1\")").arg(MonitorNFe::ArgumentoAspas(arquivo)));
    // The answer is deleted without being read; the fixed wait of three seconds gives the monitor
    // time to write it first.
    Espera::dorme(3000);
    MonitorNFe::Apaga(QStringLiteral("SAI%1.TXT").arg(id));
}

// Queries the note again and takes the path from the record, so printing does not depend on what
// the panel shows. Without a stored path there is nothing to print and the user is told why.
void TformNotaFiscalBusca::ImprimirNFe()
{
    const int id = idAtual();
    if (id <= 0) return;
    DMNFE->AbreConsultaNFe(id);
    const QString arquivo = DMNFE->cdsConsultaNFe->IsEmpty() ? QString() : DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed();
    if (arquivo.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Nota fiscal sem Arquivo XML referenciado, verifique se esta NF-e foi emitida dentro do Corvane "
                                          "Software, ou pelo emissor do SEBRAE"));
        return;
    }
    comandoDanfe(id, arquivo);
}

// Opens the attachment box in one of two forms: with the file row for attaching an XML, or without
// it for the key alone. The callers check for a current note and fill the text boxes first; this
// sets captions, folder and visibility.
void TformNotaFiscalBusca::mostraAnexo(bool arquivo)
{
    DataSet* ds = lista();
    const QString numero = ds->FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
    const QDate emissao = ds->FieldByName(QStringLiteral("DTEMISSAO")).AsDate();
    rbNFDT->setText(QStringLiteral("procurar xml para NF ") + numero + QStringLiteral(" de ") + emissao.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(" (Recomendado)"));
    rbNF->setText(QStringLiteral("procurar xml para NF ") + numero);
    rbNFDT->setChecked(true);
    editpasta->setText(PastaXmlMonitor());
    for (QWidget* w : {static_cast<QWidget*>(ediCaminhoXML), static_cast<QWidget*>(lblCaminhoXML), static_cast<QWidget*>(btnProcuraXML)}) {
        w->setVisible(arquivo);
        // The enabled state matters beyond appearance: Anexa reads it from ediCaminhoXML to know
        // whether a file is being attached.
        w->setEnabled(arquivo);
    }
    btnAnexar->setText(arquivo ? QStringLiteral("Anexar XML") : QStringLiteral("Confirmar"));
    gbAnexar->setVisible(true);
    editChaveNFe->setFocus();
}

// Puts the file row and the caption back to their attaching form, so nothing of the key-only form
// remains after closing.
void TformNotaFiscalBusca::FechaAnexo()
{
    gbAnexar->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(ediCaminhoXML), static_cast<QWidget*>(lblCaminhoXML), static_cast<QWidget*>(btnProcuraXML)}) {
        w->setVisible(true);
        w->setEnabled(true);
    }
    btnAnexar->setText(QStringLiteral("Anexar XML"));
}

// A note that already has a file is printed instead of receiving another one; Limpar is what
// removes the stored path so that a new file can be attached.
void TformNotaFiscalBusca::AnexarXML()
{
    const int id = idAtual();
    if (id <= 0) return;
    DMNFE->AbreConsultaNFe(id);
    const QString arquivo = DMNFE->cdsConsultaNFe->IsEmpty() ? QString() : DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed();
    if (!arquivo.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Esta NF já foi emitida veja os dados dela"));
        comandoDanfe(id, arquivo);
        return;
    }
    // The key comes from the panel, which Limpar empties before calling here, so after a clearing
    // the box opens without the old key.
    editChaveNFe->setText(editChave->text());
    ediCaminhoXML->clear();
    mostraAnexo(true);
}

// Loads the stored path into a box that is then hidden. Anexa still reads that text and writes it
// back with the key, so the path is kept when just the key is changed.
void TformNotaFiscalBusca::InformarChave()
{
    const int id = idAtual();
    if (id <= 0) return;
    DMNFE->AbreConsultaNFe(id);
    DataSet* c = DMNFE->cdsConsultaNFe;
    editChaveNFe->setText(c->IsEmpty() ? QString() : c->FieldByName(QStringLiteral("CHAVE")).AsString().trimmed());
    ediCaminhoXML->setText(c->IsEmpty() ? QString() : c->FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed());
    mostraAnexo(false);
}

// Opens the file dialog with the narrowest pattern the note allows: the exact name if it has a
// key, state, month and number if the recommended option is checked, otherwise the number alone.
void TformNotaFiscalBusca::ProcuraXML()
{
    DataSet* ds = lista();
    const QString numero = noveDigitos(ds->FieldByName(QStringLiteral("NUMERO")).AsString());
    const QDate emissao = ds->FieldByName(QStringLiteral("DTEMISSAO")).AsDate();
    const QString xml = PastaXmlMonitor();
    // A note issued on 15/03/2024 is looked for in 202403\NFe below the base folder; if that
    // folder does not exist, the dialog starts in the base folder.
    QString pasta = xml + QLatin1Char('\\') + emissao.toString(QStringLiteral("yyyyMM")) + QStringLiteral("\\NFe");
    if (!QDir(Caminhos::mapeia(pasta)).exists()) pasta = xml;
    QString filtro;
    if (!editChave->text().trimmed().isEmpty()) {
        filtro = QStringLiteral("Arquivos XML(*.xml)|") + editChave->text().trimmed() + QStringLiteral("-nfe.XML");
    } else if (rbNFDT->isChecked()) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ESTADO FROM ECF_CONFIGURACAO"));
        const QString uf = q.next() ? PegaCodigoUF(q.value(0).toString().trimmed()) : QString();
        // Follows the start of an NF-e key: state code, then year and month. With state code 35,
        // March 2024 and note 1234, the pattern is 352403*000001234*.XML.
        filtro = QStringLiteral("Arquivos XML(*.xml)|") + uf + emissao.toString(QStringLiteral("yyMM")) + QLatin1Char('*') + numero + QStringLiteral("*.XML");
    } else {
        filtro = QStringLiteral("Arquivos XML(*.xml)|*") + numero + QStringLiteral("*.XML");
        // This option does not rely on the emission date, so it also leaves the month's folder and
        // starts from the base one.
        pasta = xml;
    }
    const QString padrao = filtro.mid(filtro.indexOf(QLatin1Char('|')) + 1);
    // The prefix up to the bar has 20 characters, so mid(20) leaves the bare pattern for the
    // title. The dialog's filter is rebuilt from the same pattern in the form Qt expects, between
    // parentheses.
    const QString escolhido = EscolheArquivo(this, QStringLiteral("Selecione o arquivo XML - FILTRO ATUAL: ") + filtro.mid(20), pasta,
                                             QStringLiteral("Arquivos XML (") + padrao + QLatin1Char(')'));
    if (escolhido.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Seleção Cancelada"));
        return;
    }
    ediCaminhoXML->setText(escolhido);
    // A name made of the 44-digit key and "-nfe.xml" has 44 + 8 = 52 characters, so the key starts
    // 52 from the end: in a path of 70 characters, at position 18. A path shorter than 52 leaves
    // the key box unchanged.
    if (escolhido.size() >= 52) editChaveNFe->setText(escolhido.mid(escolhido.size() - 52, 44));
}

// Checks the input, compares the XML with the current note, and writes last. The differences are
// gathered into a single message, and one of them is enough for nothing to be stored. Without a
// file there is no XML to compare and just the key is required.
void TformNotaFiscalBusca::Anexa()
{
    const int id = idAtual();
    const QString chave = editChaveNFe->text().trimmed();
    const QString caminho = ediCaminhoXML->text().trimmed();
    const bool comArquivo = ediCaminhoXML->isEnabled();
    if (chave.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Informe uma chave para NF-e"));
        return;
    }
    if (comArquivo && caminho.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Informe um arquivo XML para NF-e"));
        return;
    }
    bool autorizado = false;
    if (comArquivo) {
        const ResumoXmlNFe xml = LeResumoXmlNFe(caminho);
        if (!xml.lido) {
            Dialogos::MostraErro(QStringLiteral("O arquivo não é um XML de NF-e legível!\rArquivo não pode ser anexado!"));
            return;
        }
        DataSet* ds = lista();
        QString erros;
        const QDate emissao = ds->FieldByName(QStringLiteral("DTEMISSAO")).AsDate();
        const QDate movimento = ds->FieldByName(QStringLiteral("DTENTRADA")).AsDate();
        // Takes the date from the text by position: 2024-03-15T10:20:00 becomes 15/03/2024. Text
        // shorter than ten characters gives an empty date, which differs from that of a dated note
        // and so counts as an error.
        const QString dataXml = xml.dhEmi.size() >= 10 ? xml.dhEmi.mid(8, 2) + QLatin1Char('/') + xml.dhEmi.mid(5, 2) + QLatin1Char('/') + xml.dhEmi.left(4)
                                                       : QString();
        const QString dataNota = emissao.toString(QStringLiteral("dd/MM/yyyy"));
        // The XML's date must equal both the emission and the movement date. A note issued on the
        // 15th with movement on the 16th is refused, whichever of the two the file carries.
        if (dataXml != dataNota || dataXml != movimento.toString(QStringLiteral("dd/MM/yyyy")))
            erros += QStringLiteral("Dt.Emissão/Saída na NF  (") + dataNota + QStringLiteral(") diferente da\rDt.Emissão/Saída do XML (") + dataXml +
                     QStringLiteral(").\r\r");
        // Loads the note's customer or supplier so that its document can be compared. Both sides
        // are reduced to digits, so punctuation does not count; a missing address leaves the
        // note's side empty.
        AbreEnderecoCliFor(int(ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()));
        const QString docNota = dmENS->cdsEndClifor->Active() && !dmENS->cdsEndClifor->IsEmpty()
                                    ? SoNumeros(dmENS->cdsEndClifor->FieldByName(QStringLiteral("CPFCNPJ")).AsString())
                                    : QString();
        if (docNota != SoNumeros(xml.documentoDestinatario))
            erros += QStringLiteral("CPF/CNPJ Destinatário na NF  (") + docNota + QStringLiteral(") diferente do \rCPF/CNPJ Destinatário no XML (") +
                     xml.documentoDestinatario + QStringLiteral(").\r\r");
        // The file must be the document of the key given.
        if (!xml.chave.isEmpty() && xml.chave != chave)
            erros += QStringLiteral("Chave informada (") + chave + QStringLiteral(") diferente da\rChave do XML (") + xml.chave + QStringLiteral(").\r\r");
        if (!erros.isEmpty()) {
            Dialogos::MostraErro(erros + QStringLiteral("Arquivo não pode ser anexado!\rCorrija os dados ou verifique se a NF selecionada está correta!"));
            return;
        }
        // 100 is the tax authority's code for an authorised NF-e. With another code the file is
        // still attached, but the note's status is not changed.
        autorizado = xml.cStat == QStringLiteral("100");
    }
    if (id > 0) {
        // The path is written along with the key in both forms of the box, so the key-only form
        // depends on InformarChave having loaded the stored one.
        DMNFE->GravaChaveArquivo(id, chave, caminho, QString());
        if (comArquivo) {
            // Only a file carrying the tax authority's authorisation makes the note authorised.
            if (autorizado) DMNFE->GravaStatus(id, QStringLiteral("A"));
            GravaXmlBanco(caminho, id);
        }
        if (!caminho.isEmpty()) comandoDanfe(id, caminho);
        Dialogos::Mensagem(QStringLiteral("Caminho e/ou chave gravados com sucesso"));
    }
    AtualizaResumo();
    FechaAnexo();
}

// Collects warnings about the stored data, decides whether this user may clear it, asks for
// confirmation, and then empties the key and file columns. Status, path and key are read from the
// panel, so the panel must already describe the current row.
void TformNotaFiscalBusca::Limpar()
{
    const int id = idAtual();
    if (id <= 0) return;
    DataSet* ds = lista();
    const QString numero = ds->FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
    const QDate emissao = ds->FieldByName(QStringLiteral("DTEMISSAO")).AsDate();
    const QString situacaoNFe = editSituacaoNFe->text();
    const QString caminho = editCaminhoXML->text();
    const QString chave = editChave->text().trimmed();
    QString avisos;
    if (situacaoNFe.isEmpty()) avisos += QStringLiteral("Documento sem status.\r");
    if (caminho.isEmpty()) avisos += QStringLiteral("Documento sem xml no Logs/Arqs.\r");
    if (!chave.isEmpty()) {
        // These checks warn and do not block, since a wrong key is a good reason for clearing.
        // Positions count from 0: a key has 44 digits, with the note number in the nine from 25.
        if (chave.size() != 44) avisos += QStringLiteral("Tamanho da chave inválido!");
        const QString nove = noveDigitos(numero);
        if (chave.mid(25, 9) != nove) avisos += QStringLiteral("Nº Nota da chave (") + chave.mid(25, 9) + QStringLiteral(") difere do Nº Nota (") + nove + QStringLiteral(")\r");
        const QString aamm = emissao.toString(QStringLiteral("yyMM"));
        // Year and month are the four digits after the state code: for a note issued in March 2024
        // they should be 2403.
        if (chave.mid(2, 4) != aamm)
            avisos += QStringLiteral("Ano e mês (AAMM) da chave (") + chave.mid(2, 4) + QStringLiteral(") difere da dt.emissão da Nota ") + aamm + QStringLiteral(")\r");
    }
    const bool autorizada = situacaoNFe == QStringLiteral("Autorizada");
    const bool logs = caminho.contains(QStringLiteral("Logs"));
    // The right is looked up just for an authorised note, thanks to the short circuit. Without it,
    // an authorised note can still be cleared if its path contains "Logs", with a notice; with
    // another path it is refused further down.
    const bool privilegiado = autorizada && podeLimparAutorizada();
    if (logs && autorizada) {
        if (!privilegiado)
            Dialogos::Mensagem(QStringLiteral("Nota com status de autorizada, porém com caminho informando a pasta Logs, não esqueça de anexar o "
                                              "caminho do XML correto"));
        else
            avisos += QStringLiteral("Nota AUTORIZADA, porém caminho: pasta Logs.\r");
    }
    if (!avisos.isEmpty()) Dialogos::Mensagem(avisos);
    if (autorizada && !logs && !privilegiado) {
        Dialogos::Mensagem(QStringLiteral("Verifique se esse documento já foi autorizado"));
        return;
    }
    const int r = Dialogos::Pergunta(QStringLiteral("Limpar chave/caminho xml da NF abaixo?"),
                                     QStringLiteral("NF ") + numero + QStringLiteral(" de ") + emissao.toString(QStringLiteral("dd/MM/yyyy")) +
                                         QStringLiteral("||") + ds->FieldByName(QStringLiteral("NOME")).AsString().trimmed(),
                                     QStringLiteral("Limpar/Anexar XML"), QStringLiteral("Somente Limpar"), QStringLiteral("Cancelar"));
    // Answer 1 clears and then attaches, 2 just clears; another result leaves the note unchanged.
    if (r != 1 && r != 2) {
        Dialogos::Mensagem(QStringLiteral("Não foi possível executar operação"));
        return;
    }
    try {
        // The key, the file, their cancellation counterparts and the contingency column go in one
        // statement, so the note is not left with part of them. If it fails, the panel keeps its
        // content.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CHAVE = NULL, ARQUIVO = NULL, CHAVE_NFE_CANCELADA = NULL, ARQUIVO_CANCELADO = NULL, "
                                      "CONTIGENCIA = NULL WHERE ID_MOVIMENTO = ?"),
                       {id});
    } catch (const std::exception&) {
        Dialogos::Mensagem(QStringLiteral("Não foi possível executar operação"));
        return;
    }
    // The panel is emptied by hand, as no new query is made here. AnexarXML depends on it for the
    // key, and finding no stored file any more, it opens the attachment box instead of printing.
    for (QLineEdit* e : {editChave, editChaveCancelamento, editModeloNFE, editCaminhoXML, editSituacaoNFe}) e->clear();
    if (r == 2) Dialogos::Mensagem(QStringLiteral("Caminho do arquivo de NF-e deletado com sucesso"));
    else AnexarXML();
}

// Handles keys for three watched controls before they see them; returning true consumes the key.
bool TformNotaFiscalBusca::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (alvo == eTexto) {
            // Enter filters when there is text. With an empty box it goes on to NavegaGrade like
            // the other keys.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !eTexto->text().trimmed().isEmpty()) {
                ExecutaAcao([this] { Filtra(); });
                return true;
            }
            // A false result is taken to mean that the grid used the key, so the summary is
            // refreshed for the new row and the text box does not receive it.
            if (!NavegaGrade(dbgBusca, k->key())) {
                AtualizaResumo();
                return true;
            }
        }
        if (alvo == dblMod && (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)) {
            dblMod->setCurrentIndex(0);
            return true;
        }
        if (alvo == dbgBusca && (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control)) return true;
    }
    // The release is not consumed. The summary is put off so that it runs after the grid has
    // finished with the key.
    if (alvo == dbgBusca && e->type() == QEvent::KeyRelease) resumoAdiado();
    return QDialog::eventFilter(alvo, e);
}

// Stops the timer so that a pending billing check cannot open its window after this one is closed,
// since closing a dialog does not by itself destroy it.
void TformNotaFiscalBusca::closeEvent(QCloseEvent* e)
{
    Timer->stop();
    eTexto->clear();
    QDialog::closeEvent(e);
}
