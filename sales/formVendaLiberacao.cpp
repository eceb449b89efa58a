/*
 * Lets the credit desk judge the sales blocked today: a first page lists the pending requests, a
 * second shows the one taken and records the decision. A timer keeps the list fresh until a
 * request is taken, and the window closes itself when none is left. Taking a request reserves it
 * and keeps its number in m_tomada; from then on either Decide settles it or done hands it back.
 * The list must stay open on the taken row meanwhile, because the details page and the accounts
 * button read from it. The last block connects the window to the main window's panel.
 */
#include "sales/formVendaLiberacao.h"

#include "finance/formContaCadastro.h"
#include "framework/Acesso.h"
#include "framework/PainelLiberacao.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Espera.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/LiberacaoCrediario.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The day's pending requests with what the desk needs to judge them.
const char* const SqlLista =
    "SELECT L.ID_LIBERACAO, V.APELIDO AS VENDEDOR, C.NOME AS CLIENTE, L.DTBLOQUEIO, L.HRBLOQUEIO, L.VALORBLOQUEIO, "
    "L.TERMINALBLOQUEIO, L.MOTIVOBLOQUEIO, CP.NOME AS CONDICAO, L.LIMITECREDITO, C.DTCADASTRO, L.VALORATRASO, L.VALORATIVO, "
    "L.DIASATRASO, L.DIASINATIVO, L.VALORABERTO, L.ID_CLIFOR, CT.NOME AS CATEGORIA, "
    "CASE L.TIPODENOTA WHEN '1' THEN 'VENDA' WHEN '2' THEN 'CONDICIONAL' ELSE '' END AS TIPODENOTA, "
    "CASE L.FORMABLOQUEIO WHEN '1' THEN 'DINHEIRO' WHEN '2' THEN 'CHEQUE' WHEN '3' THEN 'CARTAO' WHEN '6' THEN 'CREDIÁRIO' "
    "ELSE '' END AS FORMABLOQUEIO "
    "FROM ENS_LIBERACAO L LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = L.ID_CLIFOR "
    "LEFT JOIN USR_FUNCIONARIO V ON V.ID_FUNCIONARIO = L.ID_VENDEDOR "
    "LEFT JOIN GER_CONDICAOPAGAMENTO CP ON CP.CODCONDICAOPAGAMENTO = L.CONDICAOBLOQUEIO "
    "LEFT JOIN CLF_CATEGORIA CT ON CT.CODCATEGORIA = C.CODCATEGORIA "
    "WHERE L.SITUACAO = 'P' AND L.DTBLOQUEIO = :DT ORDER BY L.ID_LIBERACAO";

// The details page: caption and column of each read-only box.
const struct {
    // Caption, in UTF-8 because of the accents.
    const char* rotulo;
    // Column of SqlLista. It also becomes the object name of the box, which is how mostraDetalhes
    // finds the value to show.
    const char* campo;
} Detalhes[] = {{"Vendedor", "VENDEDOR"},       {"Data", "DTBLOQUEIO"},         {"Hora", "HRBLOQUEIO"},
                {"Motivo", "MOTIVOBLOQUEIO"},   {"Terminal", "TERMINALBLOQUEIO"}, {"Valor da Nota", "VALORBLOQUEIO"},
                {"Condição de Pagamento", "CONDICAO"}, {"Cliente", "CLIENTE"},  {"Ctas em Atraso", "VALORATRASO"},
                {"Dias Atraso", "DIASATRASO"},  {"Dias Inativo", "DIASINATIVO"}, {"Limite Crédito", "LIMITECREDITO"},
                {"Notas Ativas", "VALORATIVO"}, {"Cliente desde", "DTCADASTRO"}, {"Ctas em Aberto", "VALORABERTO"},
                {"Forma", "FORMABLOQUEIO"},     {"Categoria", "CATEGORIA"},     {"Tipo de Nota", "TIPODENOTA"}};

} // namespace

// Builds both pages and the connections. The query is only prepared here; showEvent reads it and
// starts the timer.
TformVendaLiberacao::TformVendaLiberacao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaLiberacao"));
    setWindowTitle(QStringLiteral("Liberação de Venda"));
    resize(980, 560);
    auto* layout = new QVBoxLayout(this);
    pcPaginas = Nomeado(new QStackedWidget(this), "pcPaginas");
    layout->addWidget(pcPaginas, 1);

    auto* aceitar = new QWidget(pcPaginas);
    aceitar->setObjectName(QStringLiteral("tsAceitar"));
    auto* la = new QVBoxLayout(aceitar);
    la->addWidget(new QLabel(QStringLiteral("Aceitar"), aceitar));
    dbgLiberacao = Nomeado(new DBGrid(aceitar), "dbgLiberacao");
    dbgLiberacao->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets eventFilter catch Enter on the list before the grid or the dialog uses the key.
    dbgLiberacao->installEventFilter(this);
    la->addWidget(dbgLiberacao, 1);
    auto* bl = new QHBoxLayout;
    btnAceitar = Nomeado(new QPushButton(QStringLiteral("&Aceitar"), aceitar), "btnAceitar");
    btnNaoAceitar = Nomeado(new QPushButton(QStringLiteral("&Não Aceitar"), aceitar), "btnNaoAceitar");
    btnAtualizar = Nomeado(new QPushButton(QStringLiteral("A&tualizar Dados"), aceitar), "btnAtualizar");
    for (QPushButton* b : {btnAceitar, btnNaoAceitar, btnAtualizar}) bl->addWidget(b);
    bl->addStretch();
    la->addLayout(bl);
    pcPaginas->addWidget(aceitar);

    auto* liberar = new QWidget(pcPaginas);
    liberar->setObjectName(QStringLiteral("tsLiberar"));
    auto* ll = new QHBoxLayout(liberar);
    auto* dados = new QGridLayout;
    // Two caption and box pairs per row. Item 3 goes to row 1, with its caption in column 2 and
    // its box in column 3.
    int i = 0;
    for (const auto& d : Detalhes) {
        auto* e = Nomeado(new QLineEdit(liberar), d.campo);
        e->setReadOnly(true);
        dados->addWidget(new QLabel(QString::fromUtf8(d.rotulo), liberar), i / 2, (i % 2) * 2);
        dados->addWidget(e, i / 2, (i % 2) * 2 + 1);
        m_detalhes << e;
        ++i;
    }
    ll->addLayout(dados, 2);
    auto* decisao = new QVBoxLayout;
    auto* fl = new QFormLayout;
    eValorLiberar = Nomeado(new QLineEdit(liberar), "eValorLiberar");
    fl->addRow(QStringLiteral("Liberar Valor"), eValorLiberar);
    decisao->addLayout(fl);
    decisao->addWidget(new QLabel(QStringLiteral("Tipo de Liberação"), liberar));
    chkDinheiro = Nomeado(new QCheckBox(QStringLiteral("Dinheiro"), liberar), "chkDinheiro");
    chkCartao = Nomeado(new QCheckBox(QStringLiteral("Cartão"), liberar), "chkCartao");
    chkCheque = Nomeado(new QCheckBox(QStringLiteral("Cheque"), liberar), "chkCheque");
    chkCrediario = Nomeado(new QCheckBox(QStringLiteral("Crediário"), liberar), "chkCrediario");
    // All four types start allowed. Cash and card are then disabled, so they stay ticked, and
    // Decide passes on only the cheque and store credit boxes.
    for (QCheckBox* c : {chkDinheiro, chkCartao, chkCheque, chkCrediario}) {
        c->setChecked(true);
        decisao->addWidget(c, 0, Qt::AlignLeft);
    }
    chkDinheiro->setEnabled(false);
    chkCartao->setEnabled(false);
    lbHistorico = Nomeado(new QListWidget(liberar), "lbHistorico");
    decisao->addWidget(lbHistorico, 1);
    btnLiberar = Nomeado(new QPushButton(QStringLiteral("&Liberar Venda"), liberar), "btnLiberar");
    btnBloquear = Nomeado(new QPushButton(QStringLiteral("&Bloquear Venda"), liberar), "btnBloquear");
    btnContas = Nomeado(new QPushButton(QStringLiteral("&Contas"), liberar), "btnContas");
    for (QPushButton* b : {btnLiberar, btnBloquear, btnContas}) decisao->addWidget(b);
    ll->addLayout(decisao, 1);
    pcPaginas->addWidget(liberar);

    lblMensagem = Nomeado(new QLabel(this), "lblMensagem");
    layout->addWidget(lblMensagem);

    m_lista = new DataSet(dmSYS->SQLConn, QString::fromUtf8(SqlLista), this);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(Espera::intervalo(100));

    // Aceita hides the button, so this test keeps a late tick from reopening the list under the
    // details page.
    connect(Timer, &QTimer::timeout, this, [this] {
        if (btnAceitar->isVisible()) Atualiza();
    });
    connect(btnAceitar, &QPushButton::clicked, this, &TformVendaLiberacao::Aceita);
    connect(dbgLiberacao, &QAbstractItemView::doubleClicked, this, &TformVendaLiberacao::Aceita);
    connect(btnNaoAceitar, &QPushButton::clicked, this, [this] {
        m_naoAceitou = true;
        close();
    });
    connect(btnAtualizar, &QPushButton::clicked, this, [this] {
        for (QPushButton* b : {btnAceitar, btnNaoAceitar, btnAtualizar}) b->show();
        Atualiza();
    });
    connect(btnLiberar, &QPushButton::clicked, this, [this] { Decide(QLatin1Char('L')); });
    connect(btnBloquear, &QPushButton::clicked, this, [this] { Decide(QLatin1Char('B')); });
    // Opens the receivable accounts of the request's customer, or nothing if there is no customer,
    // then brings this window back to the front.
    connect(btnContas, &QPushButton::clicked, this, [this] {
        const int cliente = m_lista->Active() && !m_lista->IsEmpty() ? int(m_lista->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()) : 0;
        if (cliente > 0) TformContaCadastro::AbreContas(this, QStringLiteral("R"), QStringLiteral("CLF"), cliente);
        activateWindow();
    });
}

TformVendaLiberacao::~TformVendaLiberacao() = default;

// Each time it is shown, the window goes back to the list page with a fresh reading. If that finds
// nothing, Atualiza has already queued the close, and done stops the timer started here.
void TformVendaLiberacao::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    pcPaginas->setCurrentIndex(0);
    lblMensagem->clear();
    Atualiza();
    btnAceitar->setFocus();
    Timer->start();
}

// Reads the day's pending requests again, keeping the selection by its number rather than its
// position, as other desks may have taken rows in between.
void TformVendaLiberacao::Atualiza()
{
    const int atual = m_lista->Active() && !m_lista->IsEmpty() ? int(m_lista->FieldByName(QStringLiteral("ID_LIBERACAO")).AsInteger()) : 0;
    m_lista->Close();
    // Asked on each reading, so a window left open past midnight moves on to the new day.
    m_lista->setParametro(QStringLiteral("DT"), DataServidor());
    m_lista->Open();
    const struct {
        const char* campo;
        const char* titulo;
    } colunas[] = {{"VENDEDOR", "Vendedor"}, {"CLIENTE", "Nome do Cliente"}, {"HRBLOQUEIO", "Hora"},
                   {"VALORBLOQUEIO", "Valor"},  {"FORMABLOQUEIO", "Forma"},       {"TIPODENOTA", "Tipo de Nota"},
                   {"MOTIVOBLOQUEIO", "Motivo"}, {"TERMINALBLOQUEIO", "Terminal"}};
    QStringList campos;
    for (const auto& c : colunas) {
        m_lista->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
        campos << QLatin1String(c.campo);
    }
    // Covers the five amounts of the query, although the grid itself shows only VALORBLOQUEIO.
    for (const char* dinheiro : {"VALORBLOQUEIO", "LIMITECREDITO", "VALORATRASO", "VALORATIVO", "VALORABERTO"})
        m_lista->FieldByName(QLatin1String(dinheiro)).setDisplayFormat(QStringLiteral("R$ #,##0.00"));
    // Attached once, at the first reading, when the query is already open.
    if (!dbgLiberacao->dataSet()) dbgLiberacao->setDataSet(m_lista);
    dbgLiberacao->modelo()->defineColunas(campos);
    if (atual > 0) m_lista->Locate(QStringLiteral("ID_LIBERACAO"), atual);
    // With no request left to judge, the window closes by itself.
    if (m_lista->IsEmpty()) fecha();
}

// Closes through the event loop instead of at once, because Atualiza can call this from inside
// showEvent, while the window is still being shown. m_fechando keeps further empty readings from
// queuing a second close.
void TformVendaLiberacao::fecha()
{
    Timer->stop();
    if (!m_fechando) QTimer::singleShot(0, this, &QWidget::close);
    m_fechando = true;
}

// Takes the selected request for this desk and moves to the details page. Reached by the button, a
// double click or Enter on the list.
void TformVendaLiberacao::Aceita()
{
    if (!m_lista->Active() || m_lista->IsEmpty()) return;
    lbHistorico->clear();
    const int id = int(m_lista->FieldByName(QStringLiteral("ID_LIBERACAO")).AsInteger());
    // The reservation decides between desks that choose the same request: the one that gets false
    // is told so, and its list is read again.
    if (!AssumeLiberacao(id)) {
        Dialogos::Mensagem(MensagemJaEmAnalise);
        Atualiza();
        return;
    }
    // From here the current row must not change: the details, the history and the accounts button
    // all read it.
    Timer->stop();
    // Marks the request as held by this window; while it is above zero, closing without a decision
    // hands it back.
    m_tomada = id;
    mostraDetalhes();
    pcPaginas->setCurrentIndex(1);
    for (QPushButton* b : {btnAceitar, btnNaoAceitar, btnAtualizar}) b->hide();
    lbHistorico->addItems(HistoricoLiberacoes(int(m_lista->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()), DataServidor()));
    eValorLiberar->setFocus();
    eValorLiberar->selectAll();
}

void TformVendaLiberacao::mostraDetalhes()
{
    for (QLineEdit* e : m_detalhes) e->setText(m_lista->FieldByName(e->objectName()).AsString().trimmed());
    // Proposes the whole blocked amount: a sale blocked at 350 opens with 350 to release, selected
    // so that typing replaces it.
    eValorLiberar->setText(MoedaDe(m_lista->FieldByName(QStringLiteral("VALORBLOQUEIO")).Value()).formatado(2, false));
}

// Settles the taken request with L (release) or B (block). Every early return before
// DecideLiberacao leaves the request held and the window open, so the desk can try again.
void TformVendaLiberacao::Decide(QChar situacao)
{
    if (m_tomada <= 0) return;
    // Stays zero for a block; only a release reads the box, and there an unreadable, zero or
    // negative amount is refused.
    Currency valor;
    if (situacao == QLatin1Char('L')) {
        const std::optional<Currency> v = Currency::deTexto(eValorLiberar->text());
        if (!v || *v <= Currency()) {
            Dialogos::Mensagem(QStringLiteral("Informe o valor a liberar!"));
            eValorLiberar->setFocus();
            return;
        }
        valor = *v;
    }
    // Only a right that asks for a password names the employee who decides.
    if (!TemAcesso(btnLiberar, QStringLiteral("formPrincipal"), QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa"))) return;
    // The decision is recorded under a real employee, so without one, or with the master user,
    // nothing is written.
    const int funcionario = sessao().TagFuncionario;
    if (funcionario <= 0 || funcionario == UsuarioMestre) return;
    // Filled by position, so the order must match the fields of DecisaoLiberacao; the two final
    // flags, cheque then store credit, could be swapped without the compiler noticing.
    DecisaoLiberacao d{situacao, funcionario, NomeComputador(), valor, chkCheque->isChecked(), chkCrediario->isChecked()};
    // False means this desk no longer holds the request. m_tomada is cleared before closing, so
    // that done does not hand back a request that is not this window's.
    if (!DecideLiberacao(m_tomada, d)) {
        Dialogos::MostraAviso(QStringLiteral("Esta solicitação não está mais em análise por este caixa!"));
        m_tomada = 0;
        close();
        return;
    }
    // Cleared before close for the same purpose: a decided request must not be returned as pending
    // by done.
    m_tomada = 0;
    Dialogos::Mensagem(QStringLiteral("Operação efetuada!"));
    PainelLiberacao::Esconde();
    close();
}

// Close button, Esc and the calls to close all end here, which makes it the one place that returns
// an undecided request. The timer stops first, so no tick reopens the list that is closed below.
void TformVendaLiberacao::done(int resultado)
{
    Timer->stop();
    // A request taken and left undecided is free for the other desks again.
    if (!m_naoAceitou && m_tomada > 0) DevolveLiberacao(m_tomada);
    // Reset so that a second call does not hand the same request back again.
    m_tomada = 0;
    m_lista->Close();
    QDialog::done(resultado);
}

// Enter, on the main keys or the keypad, takes the selected request. Returning true ends the key
// there, so the dialog does not press its default button as well.
bool TformVendaLiberacao::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == dbgLiberacao && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Aceita();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

namespace {

// The main window's pending-request panel: its check and the window it opens.
const bool instalado = [] {
    PainelLiberacao::Verifica() = [] { return HaLiberacaoPendente(DataServidor()); };
    PainelLiberacao::Abre() = [] { AbreFormModal<TformVendaLiberacao>(formPrincipal); };
    return true;
}();

} // namespace
