/*
 * Shows the technical agenda: a call-logger column, a grid for each technician column and an
 * individual page, plus a separate window of overdue entries. Atualiza reads the lists from
 * Agenda, and preenche puts each one both in its grid and in m_linhas, so that a row number leads
 * back to its entry. The status actions work on the selected row of m_atual, the grid last focused
 * or clicked, and list again after a change. A one-shot timer makes the first load and then starts
 * the repeating timer that follows the waiting calls.
 */
#include "verticals/support/formSoftwareAgenda.h"

#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/Sessao.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Abort.h"
#include "platform/core/Espera.h"
#include "platform/devices/AvisoSonoro.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Sistema.h"
#include "verticals/support/JanelasSuporte.h"
#include "verticals/support/formSoftwareSolCad.h"
#include "verticals/support/formSoftwareSolicitacao.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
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
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using Agenda::Entrada;

// --- overdue marker -------------------------------------------------------------------------------

namespace {
// One flag for the whole process, independent of an open agenda: Verifica raises it, inicio reads
// it, and it is lowered when inicio opens the overdue window and when the agenda closes.
bool& marcadorVencidos()
{
    static bool m = false;
    return m;
}
// True as long as an overdue window exists: its constructor raises the flag and its destructor
// lowers it, which lets AbreVencidos decline a second one.
bool& janelaVencidosAberta()
{
    static bool a = false;
    return a;
}

const QString FormatoData = QStringLiteral("dd/MM/yyyy");
QString textoData(const QDate& d) { return d.isValid() ? d.toString(FormatoData) : QString(); }
QString textoHora(const QTime& h) { return h.isValid() ? h.toString(QStringLiteral("hh:mm")) : QString(); }
// Empty text and an impossible date such as 31/02/2025 both give an invalid QDate, so a caller
// that accepts an empty field but refuses a mistyped one must look at the text as well.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text().trimmed(), FormatoData); }
// Follows the same rule as leData: 24:10 or an empty field gives an invalid QTime.
QTime leHora(const QLineEdit* e) { return QTime::fromString(e->text().trimmed(), QStringLiteral("hh:mm")); }

// Called without a date it gets an invalid one, which textoData turns into an empty field showing
// the placeholder.
QLineEdit* campoData(QWidget* pai, const char* nome, const QDate& d = {})
{
    auto* e = Nomeado(new QLineEdit(pai), nome);
    e->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    e->setMaximumWidth(100);
    e->setText(textoData(d));
    return e;
}

QLineEdit* campoHora(QWidget* pai, const char* nome, const QTime& h = {})
{
    auto* e = Nomeado(new QLineEdit(pai), nome);
    e->setPlaceholderText(QStringLiteral("hh:mm"));
    e->setMaximumWidth(60);
    e->setText(textoHora(h));
    return e;
}

// The staff (id, nickname) for the technician boxes.
QComboBox* caixaFuncionario(QWidget* pai, const char* nome, int atual)
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    PreencheFuncionarios(c, atual);
    return c;
}

// COALESCE falls back to NOME only when APELIDO is NULL. An id of 0 or less gives an empty text
// without a query, so an unassigned technician column has a blank title.
QString apelido(int idFuncionario)
{
    if (idFuncionario <= 0) return QString();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COALESCE(APELIDO, NOME) FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {idFuncionario});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// A panel of the agenda: its fields, "Confirma" (which may refuse and keep it open) and "Cancela".
struct Painel {
    QDialog dlg;
    QFormLayout* form;
    // The actions assign lambdas that hold their local variables by reference. That works because
    // executa returns only after the dialog has closed, while those variables still exist.
    std::function<bool()> confirma;
    Painel(QWidget* pai, const char* nome, const QString& titulo) : dlg(pai)
    {
        dlg.setObjectName(QLatin1String(nome));
        dlg.setWindowTitle(titulo);
        auto* l = new QVBoxLayout(&dlg);
        form = new QFormLayout;
        l->addLayout(form);
        auto* b = new QHBoxLayout;
        b->addStretch();
        auto* ok = Nomeado(new QPushButton(QStringLiteral("Confirma"), &dlg), "btnConfirma");
        auto* cancela = Nomeado(new QPushButton(QStringLiteral("Cancela"), &dlg), "btnCancela");
        // Enter typed in a field of the panel must not press Confirma or Cancela.
        ok->setAutoDefault(false);
        cancela->setAutoDefault(false);
        b->addWidget(ok);
        b->addWidget(cancela);
        l->addLayout(b);
        QObject::connect(ok, &QPushButton::clicked, &dlg, [this] {
            // Stays false when confirma returns false or throws, so the panel remains open with
            // what was typed and can be corrected.
            bool aceito = false;
            ExecutaAcao([&] {
                // A refusal of the agenda's rules is shown as a plain message; another
                // runtime_error is handled as a failed write. The handler for refusals has to
                // stand first in case one is also a runtime_error.
                try {
                    // A panel without a confirma function is accepted straight away.
                    aceito = !confirma || confirma();
                } catch (const Agenda::Recusa& r) {
                    Dialogos::Mensagem(r.mensagem());
                } catch (const std::runtime_error& e) {
                    TrataErroGravacao(QString::fromUtf8(e.what()));
                }
            });
            if (aceito) dlg.accept();
        });
        QObject::connect(cancela, &QPushButton::clicked, &dlg, &QDialog::reject);
    }
    bool executa() { return Dialogos::Modal(dlg) == QDialog::Accepted; }
};

// The ways of attendance: value, wording of the attendance panel, wording of the confirmation.
struct Forma {
    const char* valor;
    const char* texto;
    const char* confirmacao;
};
// The position in this table is the button id set by escolhaForma and the index formaEscolhida
// reads back, and the letter is what Agenda::Atende receives. The two wordings differ only for I:
// "pela Internet" when choosing, "por Acesso Remoto" when confirming.
constexpr Forma Formas[] = {{"T", "por Telefone", "por Telefone"},
                            {"I", "pela Internet", "por Acesso Remoto"},
                            {"V", "por Visita Técnica", "por Visita Técnica"},
                            {"M", "direto ao cliente na Corvane", "direto ao cliente na Corvane"}};

QButtonGroup* escolhaForma(QWidget* pai, QFormLayout* f, const QString& forma, bool confirmacao)
{
    auto* grupo = new QButtonGroup(pai);
    auto* caixa = new QWidget(pai);
    auto* l = new QVBoxLayout(caixa);
    l->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const Forma& fo : Formas) {
        auto* r = new QRadioButton(QString::fromUtf8(confirmacao ? fo.confirmacao : fo.texto), caixa);
        r->setObjectName(QStringLiteral("rbForma") + QLatin1String(fo.valor));
        // An empty or unknown letter checks no button; the group then reports -1 and
        // formaEscolhida gives an empty text, which MarcaAtendido refuses at the confirmation.
        r->setChecked(forma == QLatin1String(fo.valor));
        // The ids are given explicitly from 0 so that they equal the positions in Formas; ids
        // assigned by Qt itself would be negative.
        grupo->addButton(r, i++);
        l->addWidget(r);
    }
    f->addRow(QStringLiteral("Atendimento:"), caixa);
    return grupo;
}

// With the third button checked the id is 2 and the result is V; with none checked it is -1 and
// the result is empty.
QString formaEscolhida(QButtonGroup* g)
{
    const int i = g->checkedId();
    return i >= 0 ? QLatin1String(Formas[i].valor) : QString();
}

} // namespace

namespace MarcadorVencidos {
bool Pendente() { return marcadorVencidos(); }
void Define(bool p) { marcadorVencidos() = p; }
// Once raised, the flag spares the query on later calls until Define(false) lowers it, so repeated
// checks cost nothing while a notice is still pending.
void Verifica(const QDateTime& momento)
{
    if (marcadorVencidos()) return;
    if (!Agenda::Vencidos(momento.date(), momento.time()).isEmpty()) marcadorVencidos() = true;
}
} // namespace MarcadorVencidos

// --- overdue window --------------------------------------------------------------------------------

TformSoftwareAgeVencido::TformSoftwareAgeVencido(QWidget* owner, const QDate& hoje, const QTime& agora) : QDialog(owner)
{
    setObjectName(QStringLiteral("formSoftwareAgeVencido"));
    setWindowTitle(QStringLiteral("Agendamentos Vencidos"));
    auto* l = new QVBoxLayout(this);
    dbgVencido = Nomeado(new QTableWidget(this), "dbgVencido");
    // The first Data and Hora are the scheduled ones, the last two columns the reference date and
    // hour; the cells below are filled in this same order.
    const QStringList titulos = {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Cliente"), QStringLiteral("Técnico"),
                                 QStringLiteral("Anotado"), QStringLiteral("Dt.Solic."), QStringLiteral("Hora")};
    dbgVencido->setColumnCount(int(titulos.size()));
    dbgVencido->setHorizontalHeaderLabels(titulos);
    dbgVencido->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgVencido->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list is read once for the moment passed in; the window does not follow later changes,
    // and reopening it reads again.
    const QList<Entrada> lista = Agenda::Vencidos(hoje, agora);
    dbgVencido->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const Entrada& e = lista[i];
        const QStringList v = {textoData(e.data), textoHora(e.hora), e.clifor, e.tecnico, e.anotado, textoData(e.dtReferencia),
                               textoHora(e.hrReferencia)};
        for (int c = 0; c < v.size(); ++c) dbgVencido->setItem(i, c, new QTableWidgetItem(v[c]));
    }
    dbgVencido->resizeColumnsToContents();
    l->addWidget(dbgVencido);
    auto* fechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(fechar, 0, Qt::AlignRight);
    resize(760, 360);
    janelaVencidosAberta() = true;
}

TformSoftwareAgeVencido::~TformSoftwareAgeVencido() { janelaVencidosAberta() = false; }
bool TformSoftwareAgeVencido::Aberta() { return janelaVencidosAberta(); }

// --- agenda ----------------------------------------------------------------------------------------

TformSoftwareAgenda::TformSoftwareAgenda(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formSoftwareAgenda"));
    setWindowTitle(QStringLiteral("Agenda Técnica"));
    // A supervisor is who may open the profile register.
    m_supervisor = AcessoLiberado(this, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil"));
    // Compares at most 50 characters of the Windows user name with the parameter, ignoring case. A
    // match makes this the station where tickRemora reads all lists again and may sound the
    // notice.
    m_estacaoRemora = Sistema::PegaUsuarioWindows().left(50).compare(PegaParametro(QStringLiteral("SF_ESTACAO_REMORA")).Texto().trimmed(),
                                                            Qt::CaseInsensitive) == 0;

    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    rbPendente = Nomeado(new QRadioButton(QStringLiteral("&Pendente"), this), "rbPendente");
    rbAtendida = Nomeado(new QRadioButton(QStringLiteral("A&tendida"), this), "rbAtendida");
    rbCancelada = Nomeado(new QRadioButton(QStringLiteral("&Cancelada"), this), "rbCancelada");
    // Checked before the toggled signals are connected further down, so setting the initial state
    // does not start a load.
    rbPendente->setChecked(true);
    for (QRadioButton* r : {rbPendente, rbAtendida, rbCancelada}) topo->addWidget(r);
    edtDtInicial = campoData(this, "edtDtInicial");
    edtDtFinal = campoData(this, "edtDtFinal");
    auto* rIni = new QLabel(QStringLiteral("Dt. Inicial"), this);
    rIni->setBuddy(edtDtInicial);
    auto* rFim = new QLabel(QStringLiteral("Dt. Final"), this);
    rFim->setBuddy(edtDtFinal);
    topo->addWidget(rIni);
    topo->addWidget(edtDtInicial);
    topo->addWidget(rFim);
    topo->addWidget(edtDtFinal);
    chkSemData = Nomeado(new QCheckBox(QStringLiteral("Exibir sem Data"), this), "chkSemData");
    topo->addWidget(chkSemData);
    btnFiltrar = Nomeado(new QPushButton(QStringLiteral("Filtrar"), this), "btnFiltrar");
    btnLimpaFiltro = Nomeado(new QPushButton(QStringLiteral("Limpar"), this), "btnLimpaFiltro");
    topo->addWidget(btnFiltrar);
    topo->addWidget(btnLimpaFiltro);
    topo->addStretch();
    lblTecLogado = Nomeado(new QLabel(this), "lblTecLogado");
    topo->addWidget(lblTecLogado);
    l->addLayout(topo);

    pgcAgenda = Nomeado(new QTabWidget(this), "pgcAgenda");
    tsAgendaA = new QWidget(pgcAgenda);
    tsAgendaB = new QWidget(pgcAgenda);
    tsIndividual = new QWidget(pgcAgenda);
    auto* la = new QHBoxLayout(tsAgendaA);
    auto* lb = new QHBoxLayout(tsAgendaB);
    gbRemora = new QGroupBox(QStringLiteral("Rêmora"), tsAgendaA);
    gbRemora->setObjectName(QStringLiteral("gbRemora"));
    (new QVBoxLayout(gbRemora))->addWidget(dbgRemora = criaGrade(gbRemora, "dbgRemora", false));
    // criaGrade gave the grid seven columns; the call logger shows three, and preenche writes just
    // these when its remora argument is true.
    dbgRemora->setColumnCount(3);
    dbgRemora->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Cliente")});
    la->addWidget(gbRemora);
    for (int i = 0; i < Tecnicos; ++i) {
        // The first five technicians share page A with the call logger and the rest go to page B:
        // index 4 is gbTec5 on A, index 5 is gbTec6 on B.
        QWidget* pagina = i < 5 ? tsAgendaA : tsAgendaB;
        gbTec[i] = new QGroupBox(pagina);
        gbTec[i]->setObjectName(QStringLiteral("gbTec%1").arg(i + 1));
        // Kept in a named variable because criaGrade receives a bare pointer into it, which must
        // stay valid during the call.
        const QByteArray nome = QStringLiteral("dbgTec%1").arg(i + 1).toLatin1();
        (new QVBoxLayout(gbTec[i]))->addWidget(dbgTec[i] = criaGrade(gbTec[i], nome.constData(), false));
        (i < 5 ? la : lb)->addWidget(gbTec[i]);
        // The parameters count from 1, the array from 0. A column whose id is 0 or less stays in
        // place, untitled, and Atualiza gives it an empty list without a query.
        m_idTecnico[i] = PegaParametroInteiro(QStringLiteral("SF_AGENDA_TEC%1").arg(i + 1));
        // The technician logged on the agenda is the user signed in, when he has a column.
        if (m_idTecnico[i] > 0 && m_idTecnico[i] == sessao().IdUsuario) m_tecnico = m_idTecnico[i];
        gbTec[i]->setTitle(apelido(m_idTecnico[i]));
    }
    lblTelefone = Nomeado(new QLabel(tsAgendaA), "lblTelefone");
    (new QVBoxLayout(tsIndividual))->addWidget(dbgIndividual = criaGrade(tsIndividual, "dbgIndividual", true));
    pgcAgenda->addTab(tsAgendaA, QStringLiteral("Agenda &A"));
    pgcAgenda->addTab(tsAgendaB, QStringLiteral("Agenda &B"));
    pgcAgenda->addTab(tsIndividual, QStringLiteral("Agenda Individual"));
    l->addWidget(pgcAgenda, 1);
    // Adding the label to the window's layout takes it out of page A, where it was created, so the
    // phone is visible below whichever page is open.
    l->addWidget(lblTelefone);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](const char* nome, const QString& texto) {
        auto* b = Nomeado(new QPushButton(texto, this), nome);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);   // the list keeps the focus: the actions work on its row
        botoes->addWidget(b);
        return b;
    };
    btnNovo = botao("btnNovo", QStringLiteral("&Novo"));
    btnExtra = botao("btnExtra", QStringLiteral("&Extra"));
    btnSolicitacoes = botao("btnSolicitacoes", QStringLiteral("&Solicitações"));
    btnDetalhamento = botao("btnDetalhamento", QStringLiteral("&Detalhamento"));
    btnStatus = botao("btnStatus", QStringLiteral("Stat&us"));
    btnVencido = botao("btnVencido", QStringLiteral("&Vencido"));
    btnAtualizar = botao("btnAtualizar", QStringLiteral("Atuali&zar"));
    btnDadosCliente = botao("btnDadosCliente", QStringLiteral("&Dados Cliente"));
    botoes->addStretch();
    btnFechar = botao("btnFechar", QStringLiteral("&Fechar"));
    l->addLayout(botoes);
    auto* rodape = new QLabel(QStringLiteral("Duplo clique para ver o detalhamento do agendamento"), this);
    l->addWidget(rodape);

    pmStatus = new QMenu(this);
    pmStatus->setObjectName(QStringLiteral("pmStatus"));
    // Wraps each menu action in passo, so menu entries go through the same step handling as the
    // buttons.
    auto item = [this](QMenu* m, const QString& texto, std::function<void()> f) {
        QAction* a = m->addAction(texto);
        connect(a, &QAction::triggered, this, [this, f] { passo(f); });
        return a;
    };
    item(pmStatus, QStringLiteral("&Alterar A&gendamento"), [this] { AlteraAgendamento(); });
    // Clicking a checkable action flips its mark by itself, even if the panel is then cancelled;
    // the Status button sets the three marks again before each popup.
    item(pmStatus, QStringLiteral("&Atendido"), [this] { MarcaAtendido(); })->setCheckable(true);
    item(pmStatus, QStringLiteral("&Cancelado"), [this] { MarcaCancelado(); })->setCheckable(true);
    item(pmStatus, QStringLiteral("&Pendente"), [this] { MarcaPendente(); })->setCheckable(true);
    item(pmStatus, QStringLiteral("&Visualisar Agendamento"), [this] { VisualizaAgendamento(); });
    item(pmStatus, QStringLiteral("Agenda Individual"), [this] { AgendaIndividual(); })->setVisible(m_supervisor);
    pmExtra = new QMenu(this);
    pmExtra->setObjectName(QStringLiteral("pmExtra"));
    item(pmExtra, QStringLiteral("Ligar Para..."), [this] { NovaExtra(Agenda::Extra::Ligar); });
    item(pmExtra, QStringLiteral("Demonstrar para..."), [this] { NovaExtra(Agenda::Extra::Demonstrar); });
    item(pmExtra, QStringLiteral("Receber de..."), [this] { NovaExtra(Agenda::Extra::Receber); });
    item(pmExtra, QStringLiteral("Entregar Boleta"), [this] { NovaExtra(Agenda::Extra::EntregarBoleta); });
    // Hidden for those who are not supervisors; NovaExtra repeats the test, so the rule does not
    // hang on the menu alone.
    item(pmExtra, QStringLiteral("Particular (*)"), [this] { NovaExtra(Agenda::Extra::Particular); })->setVisible(m_supervisor);
    item(pmExtra, QStringLiteral("Notificação"), [this] { NovaExtra(Agenda::Extra::Notificacao); })->setVisible(m_supervisor);

    connect(btnStatus, &QPushButton::clicked, this, [this] {
        const Entrada* e = EntradaAtual();
        // Without a selected entry, or on one that has no status, the menu does not open.
        if (!e || e->status.isEmpty()) return;
        // The actions are recognised by their text, ampersand included, so a caption changed where
        // the menu is built must be changed here too or its mark is lost.
        for (QAction* a : pmStatus->actions()) {
            const QString t = a->text();
            a->setChecked((e->status == QLatin1String("A") && t == QLatin1String("&Atendido")) ||
                          (e->status == QLatin1String("C") && t == QLatin1String("&Cancelado")) ||
                          (e->status == QLatin1String("P") && t == QLatin1String("&Pendente")));
        }
        pmStatus->popup(btnStatus->mapToGlobal(QPoint(0, btnStatus->height())));
    });
    connect(btnExtra, &QPushButton::clicked, this, [this] { pmExtra->popup(btnExtra->mapToGlobal(QPoint(0, btnExtra->height()))); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { passo([this] { Novo(); }); });
    connect(btnSolicitacoes, &QPushButton::clicked, this, [this] {
        passo([this] {
            MenuPrincipal::Executa(QStringLiteral("Solicitacoes1Click"));
            // The request list may have changed what the agenda shows, so the grids are read again
            // once the menu command returns.
            Atualiza();
        });
    });
    connect(btnDetalhamento, &QPushButton::clicked, this, [this] { passo([this] { Detalhamento(); }); });
    connect(btnVencido, &QPushButton::clicked, this, [this] { passo([this] { AbreVencidos(); }); });
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { passo([this] { Atualiza(); }); });
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { passo([this] { Atualiza(); }); });
    connect(btnLimpaFiltro, &QPushButton::clicked, this, [this] {
        edtDtInicial->clear();
        edtDtFinal->clear();
        passo([this] { Atualiza(); });
    });
    connect(edtDtFinal, &QLineEdit::returnPressed, this, [this] { passo([this] { Atualiza(); }); });
    connect(btnDadosCliente, &QPushButton::clicked, this, [this] { passo([this] { DadosCliente(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    // Switching state fires toggled twice, once for the button going off and once for the one
    // going on; reacting only to the latter loads the lists once.
    for (QRadioButton* r : {rbPendente, rbAtendida, rbCancelada})
        connect(r, &QRadioButton::toggled, this, [this, r](bool ligado) {
            if (ligado) passo([this] { mudaSituacao(); });
        });

    // Step 5 of the opening: the individual page shows the logged technician's column, or the
    // unassigned entries.
    m_tecnicoIndividual = m_tecnico;
    lblTecLogado->setText(m_tecnico > 0 ? QStringLiteral("Téc.Logado: %1 - %2").arg(m_tecnico).arg(apelido(m_tecnico)) : QString());
    pgcAgenda->setCurrentWidget(m_tecnico > 0 ? tsIndividual : tsAgendaA);

    // The first load waits for this timer, so the constructor returns and the window can appear
    // before the lists are queried.
    timerInicio = new QTimer(this);
    timerInicio->setSingleShot(true);
    timerInicio->setInterval(Espera::intervalo(500));
    connect(timerInicio, &QTimer::timeout, this, [this] { passo([this] { inicio(); }); });
    // Only prepared here; inicio starts it after the first load.
    timerRemora = new QTimer(this);
    timerRemora->setInterval(Espera::intervalo(500));
    connect(timerRemora, &QTimer::timeout, this, [this] { passo([this] { tickRemora(); }); });
    timerInicio->start();
    resize(1300, 680);
}

TformSoftwareAgenda::~TformSoftwareAgenda() = default;

QTableWidget* TformSoftwareAgenda::criaGrade(QWidget* pai, const char* nome, bool individual)
{
    auto* g = Nomeado(new QTableWidget(pai), nome);
    QStringList titulos = {QStringLiteral(" "), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Cliente"),
                           QStringLiteral("Anotado"), QStringLiteral("Dt.Solic."), QStringLiteral("Hora")};
    // Five more columns for the individual page, twelve in all. Their order must match the values
    // preenche appends for dbgIndividual.
    if (individual)
        titulos << QStringLiteral("Telefone") << QStringLiteral("ID Sol.") << QStringLiteral("Nº RAT") << QStringLiteral("Forma Atendimento")
                << QStringLiteral("Status");
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // Brings the grid's focus and key events to eventFilter, which records the current grid and
    // handles the space key.
    g->installEventFilter(this);
    connect(g, &QTableWidget::customContextMenuRequested, this, [this, g](const QPoint&) {
        // The grid must become the current one first, because the Status handler finds its entry
        // through m_atual.
        m_atual = g;
        btnStatus->click();
    });
    connect(g, &QTableWidget::cellDoubleClicked, this, [this, g] {
        m_atual = g;
        // In the call-logger grid a double click opens the waiting call; in the others it lists
        // the requests of the entry.
        passo([this, g] { g == dbgRemora ? AbreChamada() : Detalhamento(); });
    });
    connect(g, &QTableWidget::currentCellChanged, this, [this, g] {
        const Entrada* e = EntradaAtual();
        // EntradaAtual answers for m_atual, so a change in another grid would show the wrong
        // phone; a grid on a hidden page is ignored too.
        if (g != m_atual || !e || !pgcAgenda->currentWidget()->isAncestorOf(g)) return;
        QString fone = e->telefone;
        // Eight digits get a hyphen in the middle, 34125678 becoming 3412-5678; a number of
        // another length is shown as it is stored.
        if (fone.size() == 8) fone.insert(4, QLatin1Char('-'));
        lblTelefone->setText(QStringLiteral("Telefone: ") + (e->ddd + QLatin1Char(' ') + fone).trimmed());
    });
    return g;
}

bool TformSoftwareAgenda::passo(const std::function<void()>& f) { return ExecutaPassoSuporte(f); }

Agenda::Filtro TformSoftwareAgenda::filtro() const
{
    Agenda::Filtro f;
    // Pending is the fallback when neither of the other two buttons is checked.
    f.status = rbAtendida->isChecked() ? QStringLiteral("A") : rbCancelada->isChecked() ? QStringLiteral("C") : QStringLiteral("P");
    // Dates go in as leData returns them: an empty field becomes an invalid QDate in the filter.
    f.inicio = leData(edtDtInicial);
    f.fim = leData(edtDtFinal);
    f.semData = chkSemData->isChecked();
    f.supervisor = m_supervisor;
    return f;
}

void TformSoftwareAgenda::Atualiza()
{
    const Agenda::Filtro f = filtro();
    preenche(dbgRemora, Agenda::ListaRemora(), true);
    QList<Entrada> semTecnico;
    // The individual page normally reuses the list just read for its technician's column, which
    // saves a second query; this flag tells whether that happened.
    bool individualFeito = false;
    for (int i = 0; i < Tecnicos; ++i) {
        const QList<Entrada> lista = m_idTecnico[i] > 0 ? Agenda::Lista(m_idTecnico[i], f) : QList<Entrada>();
        preenche(dbgTec[i], lista);
        // Only the first column with that technician is copied, should the same id be configured
        // twice.
        if (!individualFeito && m_tecnicoIndividual > 0 && m_idTecnico[i] == m_tecnicoIndividual) {
            preenche(dbgIndividual, lista);
            individualFeito = true;
        }
    }
    // Reached when no individual technician is set or none of the columns has that id; technician
    // 0 asks for the unassigned entries.
    if (!individualFeito) preenche(dbgIndividual, Agenda::Lista(0, f));
}

void TformSoftwareAgenda::preenche(QTableWidget* g, const QList<Entrada>& lista, bool remora)
{
    // The selected entry is remembered by id before its list is replaced, so the selection follows
    // the entry and not the row number.
    const int linha = g->currentRow();
    const int id = linha >= 0 && linha < m_linhas.value(g).size() ? m_linhas[g][linha].idAgendamento : 0;
    // From here on, index i of this list must be row i of the grid, since EntradaAtual depends on
    // it. Pointers it returned earlier for this grid are no longer valid.
    m_linhas[g] = lista;
    const QDate hoje = DataServidor();
    const bool pendente = rbPendente->isChecked();
    // Keeps currentCellChanged from running while rows and list are being exchanged. It also means
    // that a refresh leaves the phone label as it was.
    const QSignalBlocker b(g);
    g->setRowCount(int(lista.size()));
    int novaLinha = lista.isEmpty() ? -1 : 0;
    for (int i = 0; i < lista.size(); ++i) {
        const Entrada& e = lista[i];
        QStringList v;
        if (remora) {
            v = {textoData(e.data), textoHora(e.hora), e.clifor};
        } else {
            // The last two columns depend on the state shown: the reference date and hour for
            // pending entries, the date and hour of the status for attended or cancelled ones.
            v = {e.situacao, textoData(e.data), textoHora(e.hora), e.clifor, e.anotado,
                 textoData(pendente ? e.dtReferencia : e.dtStatus), textoHora(pendente ? e.hrReferencia : e.hrStatus)};
            // The RAT number shown is the id of the agenda entry itself; an entry without a
            // request leaves the request column blank.
            if (g == dbgIndividual)
                v << (e.ddd + QLatin1Char(' ') + e.telefone).trimmed() << (e.idSolicitacao > 0 ? QString::number(e.idSolicitacao) : QString())
                  << QString::number(e.idAgendamento) << e.atendimento << e.descricaoStatus;
        }
        // An entry three or more days old is drawn in red.
        const bool atrasada = e.data.isValid() && e.data.daysTo(hoje) >= 3;
        for (int c = 0; c < v.size(); ++c) {
            auto* it = new QTableWidgetItem(v[c]);
            // daysTo counts from the entry's date to today: one of the 10th turns red on the 13th,
            // while a future date gives a negative count and keeps the normal colour.
            if (atrasada) it->setForeground(Qt::red);
            // The first column, the entry's situation mark, is bold and red whatever the age of
            // the entry.
            if (!remora && c == 0) {
                QFont fo = it->font();
                fo.setBold(true);
                it->setFont(fo);
                it->setForeground(Qt::red);
            }
            g->setItem(i, c, it);
        }
        // If entry 57 was selected on row 3 and now stands on row 1, row 1 is selected; if it has
        // left the list, the selection falls back to row 0, and on an empty list to none.
        if (e.idAgendamento == id) novaLinha = i;
    }
    // The call-logger grid has three columns, so its header item 5 does not exist and must not be
    // touched.
    if (!remora) {
        const QString titulo = pendente ? QStringLiteral("Dt.Solic.") : rbAtendida->isChecked() ? QStringLiteral("Dt.Exec.") : QStringLiteral("Dt.Canc.");
        g->horizontalHeaderItem(5)->setText(titulo);
    }
    if (novaLinha >= 0) g->setCurrentCell(novaLinha, 0);
    g->resizeColumnsToContents();
}

// Returns a pointer into m_linhas that lasts until that grid is filled again. Copy the entry, or
// take its id, before anything that may list again, such as opening a panel.
const Entrada* TformSoftwareAgenda::EntradaAtual() const
{
    if (!m_atual) return nullptr;
    const int l = m_atual->currentRow();
    // constFind leaves the map as it is when the grid has no list yet, which a const method
    // requires.
    const auto it = m_linhas.constFind(m_atual);
    if (it == m_linhas.cend() || l < 0 || l >= it->size()) return nullptr;
    return &(*it)[l];
}

void TformSoftwareAgenda::mudaSituacao()
{
    // Pending entries are shown without a period, so dates left from another state are removed
    // before listing.
    if (rbPendente->isChecked()) {
        edtDtInicial->clear();
        edtDtFinal->clear();
        Atualiza();
        return;
    }
    const QDate hoje = DataServidor();
    // Attended and cancelled entries start with today's only; the cursor then goes to the first
    // date so that another period can be typed.
    edtDtInicial->setText(textoData(hoje));
    edtDtFinal->setText(textoData(hoje));
    Atualiza();
    edtDtInicial->setFocus();
}

void TformSoftwareAgenda::inicio()
{
    Atualiza();
    // The overdue window opens by itself only for a user without a technician column, and only
    // while the flag is up. The flag is lowered first, so the notice appears once.
    if (m_tecnico <= 0 && MarcadorVencidos::Pendente()) {
        MarcadorVencidos::Define(false);
        AbreVencidos();
    }
    // Started last: AbreVencidos holds this method until its window closes, so the ticks begin
    // after that.
    timerRemora->start();
}

// The call-logger column: on the workstation that follows the call logger every list is read
// again each tick and more than two waiting calls sound the notice; everywhere the column blinks
// while calls wait.
void TformSoftwareAgenda::tickRemora()
{
    if (m_estacaoRemora) {
        Atualiza();
        // Atualiza has just filled the grid, so the row count is the current number of waiting
        // calls; the notice needs three or more.
        if (dbgRemora->rowCount() > 2) {
            Espera::dorme(1000);
            // The system beep replaces the configured sound when that could not be played.
            if (!AvisoSonoro::Toca(PegaParametro(QStringLiteral("SF_SOM_REMORA")).Texto())) QApplication::beep();
        }
    } else {
        // Other workstations read just the waiting calls on each tick; their technician columns
        // change on an action or with Atualizar.
        preenche(dbgRemora, Agenda::ListaRemora(), true);
    }
    // While calls wait the flag flips on each tick, red then black; with an empty list it is
    // forced to false, so the column does not stay red.
    m_vermelho = dbgRemora->rowCount() > 0 && !m_vermelho;
    QPalette p = dbgRemora->palette();
    // The palette colours only cells without a colour of their own, so calls three or more days
    // old stay red in both phases.
    p.setColor(QPalette::Text, m_vermelho ? Qt::red : Qt::black);
    dbgRemora->setPalette(p);
}

// Copies the selected entry into e for the actions that follow. False means there is nothing to
// do: no row, an entry without status or, when guardaNotificacao asks for it, one that PodeAlterar
// denies to this user.
bool TformSoftwareAgenda::carrega(Entrada& e, bool guardaNotificacao)
{
    const Entrada* atual = EntradaAtual();
    if (!atual || atual->status.isEmpty()) return false;
    if (guardaNotificacao && !Agenda::PodeAlterar(*atual, m_supervisor)) return false;
    // Read again by id, so the panel starts from the stored entry and not from the values last
    // listed, and the copy survives a refresh of the grid.
    e = Agenda::Le(atual->idAgendamento);
    return true;
}

void TformSoftwareAgenda::MarcaPendente()
{
    Entrada e;
    if (!carrega(e, true)) return;
    // Reopening asks for no confirmation, unlike cancelling or attending.
    Agenda::Reabre(e.idAgendamento);
    Atualiza();
}

void TformSoftwareAgenda::MarcaCancelado()
{
    Entrada e;
    if (!carrega(e, true)) return;
    Painel p(this, "pnlCancelamento", QStringLiteral("Motivo do Cancelamento"));
    auto* motivo = Nomeado(new QPlainTextEdit(&p.dlg), "mmMotivo");
    // A reason already stored is offered for editing.
    motivo->setPlainText(e.motivo);
    p.form->addRow(QStringLiteral("Motivo do Cancelamento:"), motivo);
    p.confirma = [&] {
        // Date and time are taken when the user confirms, not when the panel was opened.
        Agenda::Cancela(e.idAgendamento, motivo->toPlainText(), DataServidor(), HoraServidor());
        return true;
    };
    if (p.executa()) Atualiza();
}

void TformSoftwareAgenda::AlteraAgendamento()
{
    Entrada e;
    if (!carrega(e, true)) return;
    Painel p(this, "pnlAgendamento", QStringLiteral("Agendamento"));
    QComboBox* tecnico = caixaFuncionario(&p.dlg, "cbTecnico", e.idTecnico);
    QLineEdit* dia = campoData(&p.dlg, "edtData", e.data);
    QLineEdit* hora = campoHora(&p.dlg, "edtHora", e.hora);
    p.form->addRow(QStringLiteral("Para o Técnico:"), tecnico);
    p.form->addRow(QStringLiteral("Data:"), dia);
    p.form->addRow(QStringLiteral("Hora:"), hora);
    p.confirma = [&] {
        // An empty field is accepted and reaches Reagenda as an invalid date, while typed text
        // that cannot be read, such as 12/13/2025, is refused. The hour follows the same rule.
        if (!dia->text().trimmed().isEmpty() && !leData(dia).isValid()) throw Agenda::Recusa(QStringLiteral("Data inválida!"));
        if (!hora->text().trimmed().isEmpty() && !leHora(hora).isValid()) throw Agenda::Recusa(QStringLiteral("Hora inválida!"));
        Agenda::Reagenda(e.idAgendamento, tecnico->currentData().toInt(), leData(dia), leHora(hora));
        return true;
    };
    if (p.executa()) Atualiza();
}

void TformSoftwareAgenda::MarcaAtendido()
{
    Entrada e;
    // Passes false to skip the PodeAlterar test, because a notification is answered through this
    // action by people who may not otherwise change it.
    if (!carrega(e, false)) return;
    // A notification takes a comment instead of an attendance, so it has its own panel and returns
    // before the ordinary one.
    if (!e.notificacao.isEmpty()) {
        Painel p(this, "pnlNotificacao", QStringLiteral("Notificação"));
        p.form->addRow(new QLabel(QStringLiteral("Notificação: ") + e.detalhamento, &p.dlg));
        auto* comentario = Nomeado(new QLineEdit(e.motivo, &p.dlg), "edtComentario");
        p.form->addRow(QStringLiteral("Comentário:"), comentario);
        auto* justificada = Nomeado(new QCheckBox(QStringLiteral("Justificada"), &p.dlg), "chkJustificada");
        // Set from the stored J even when the box is hidden: a user who is not a supervisor then
        // passes the existing justification on unchanged.
        justificada->setChecked(e.notificacao == QLatin1String("J"));
        justificada->setVisible(m_supervisor);
        p.form->addRow(justificada);
        p.confirma = [&] {
            Agenda::LeNotificacao(e.idAgendamento, comentario->text(), justificada->isChecked());
            return true;
        };
        if (p.executa()) Atualiza();
        return;
    }
    Painel p(this, "pnlAtendimento", QStringLiteral("Atendimento"));
    QLineEdit* dia = campoData(&p.dlg, "edtData", DataServidor());
    QLineEdit* hora = campoHora(&p.dlg, "edtHora", HoraServidor());
    p.form->addRow(QStringLiteral("Data:"), dia);
    p.form->addRow(QStringLiteral("Hora:"), hora);
    QButtonGroup* forma = escolhaForma(&p.dlg, p.form, Agenda::FormaProposta(e), false);
    auto* cliente = Nomeado(new QLineEdit(e.clifor, &p.dlg), "edtCliente");
    cliente->setReadOnly(true);
    p.form->addRow(QStringLiteral("Cliente ou Compromisso:"), cliente);
    auto* texto = Nomeado(new QPlainTextEdit(&p.dlg), "mmOutrosDetalhes");
    // The extra entries keep their own text.
    const bool extra = e.detalhamento.contains(QLatin1String("Ligar")) || e.detalhamento.contains(QLatin1String("ENTREGA DE BOLETAS")) ||
                       e.detalhamento.contains(QLatin1String("Demonstração")) || e.detalhamento.contains(QLatin1String("Receber"));
    // The marks are looked for as case-sensitive pieces of the stored text; an extra entry spelled
    // otherwise would have this field open for typing.
    texto->setReadOnly(extra);
    if (extra) texto->setStyleSheet(QStringLiteral("background: #d4d0c8"));
    p.form->addRow(QStringLiteral("Outros detalhes do Atendimento (opcional):"), texto);
    p.confirma = [&] {
        const QDate d = leData(dia);
        const QTime h = leHora(hora);
        // Unlike rescheduling, an attendance needs both date and hour, so empty fields are refused
        // too.
        if (!d.isValid()) throw Agenda::Recusa(QStringLiteral("Data inválida!"));
        if (!h.isValid()) throw Agenda::Recusa(QStringLiteral("Hora inválida!"));
        // The way of attendance confirmed in its own panel.
        Painel tipo(&p.dlg, "pnlConfirmaTipo", QStringLiteral("Confirme o tipo de atendimento"));
        // The way chosen in the first panel comes preselected here, but the one confirmed here is
        // saved: choosing T first and V now records V.
        QButtonGroup* confirmada = escolhaForma(&tipo.dlg, tipo.form, formaEscolhida(forma), true);
        tipo.confirma = [&] {
            // This refusal is shown by the inner panel, which stays open until a way is chosen or
            // it is cancelled.
            if (formaEscolhida(confirmada).isEmpty()) throw Agenda::Recusa(QStringLiteral("Informe a forma de atendimento!"));
            Agenda::Atende(e.idAgendamento, formaEscolhida(confirmada), d, h, texto->toPlainText());
            return true;
        };
        // Cancelling the confirmation returns false, so the attendance panel stays open with date,
        // hour and details as typed.
        return tipo.executa();
    };
    if (p.executa()) Atualiza();
}

void TformSoftwareAgenda::VisualizaAgendamento()
{
    const Entrada* atual = EntradaAtual();
    // Applies the conditions carrega applies with guardaNotificacao set, so an entry the user may
    // not change cannot be viewed in detail either.
    if (!atual || atual->status.isEmpty() || !Agenda::PodeAlterar(*atual, m_supervisor)) return;
    const Entrada e = Agenda::Le(atual->idAgendamento);
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("pnlDetalhe"));
    dlg.setWindowTitle(QStringLiteral("Detalhamento Geral do Atendimento"));
    auto* f = new QFormLayout(&dlg);
    // The launch date and hour are fetched separately from the table; if the entry's row is gone,
    // that line of the panel stays blank.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTLANCAMENTO, HRLANCAMENTO FROM SFT_AGENDA WHERE ID_AGENDAMENTO = ?"), {e.idAgendamento});
    const bool temLanc = q.next();
    const struct {
        const char* rotulo;
        QString valor;
    } linhas[] = {{"Agendado para:", textoData(e.data)},
                  {"Hora:", textoHora(e.hora)},
                  {"Para o Técnico:", e.tecnico},
                  {"Anotado por:", e.anotado},
                  {"Lançado em:", temLanc ? textoData(q.value(0).toDate()) + QLatin1Char(' ') + textoHora(q.value(1).toTime()) : QString()},
                  {"Detalhamento:", e.clifor},
                  {"Status:", e.descricaoStatus},
                  {"Data:", textoData(e.dtStatus)},
                  {"Hora:", textoHora(e.hrStatus)},
                  {"Motivo do Cancelamento (se for o caso):", e.motivo},
                  {"Atendimento:", e.atendimento},
                  {"Dt.Solicit.:", textoData(e.dtReferencia) + QLatin1Char(' ') + textoHora(e.hrReferencia)},
                  {"RAT:", QString::number(e.idAgendamento)}};
    for (const auto& l : linhas) f->addRow(QString::fromUtf8(l.rotulo), new QLabel(l.valor, &dlg));
    auto* ok = Nomeado(new QPushButton(QStringLiteral("OK"), &dlg), "btnOK");
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    f->addRow(ok);
    Dialogos::Modal(dlg);
}

void TformSoftwareAgenda::AgendaIndividual()
{
    const Entrada* e = EntradaAtual();
    if (!m_supervisor || !e || e->idTecnico <= 0) return;
    // Only a technician with a column of his own can be shown, because Atualiza fills the
    // individual page from the columns; for another technician nothing changes.
    for (int i = 0; i < Tecnicos; ++i)
        if (m_idTecnico[i] == e->idTecnico) {
            // Set before Atualiza, which reads it to decide whose list goes to the individual
            // page.
            m_tecnicoIndividual = e->idTecnico;
            Atualiza();
            pgcAgenda->setCurrentWidget(tsIndividual);
            return;
        }
}

void TformSoftwareAgenda::NovaExtra(Agenda::Extra tipo)
{
    using Agenda::Extra;
    if ((tipo == Extra::Particular || tipo == Extra::Notificacao) && !m_supervisor) return;
    Agenda::NovaExtra x;
    x.tipo = tipo;
    // Only a notification has a type, asked before its panel opens.
    if (tipo == Extra::Notificacao)
        x.tipoNotificacao = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Tipo de notificação!"), QStringLiteral("Sem Rat"),
                                               QStringLiteral("Rat Manual"), QStringLiteral("Sem Backup"), QStringLiteral("Outros"));
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();
    // Calls, demonstrations and notifications start with the current time; receiving, delivery and
    // private entries start with an empty hour.
    const bool comHora = tipo == Extra::Ligar || tipo == Extra::Demonstrar || tipo == Extra::Notificacao;
    // Indexed by int(tipo), so the rows must follow the order of the values of Agenda::Extra; a
    // new kind needs its row here.
    const struct {
        const char* titulo;
        const char* rotulo;
    } nomes[] = {{"Ligar Para...", "Ligar: "},
                 {"Demonstrar Sistema Para...", "Demonstração: "},
                 {"Receber de...", "Receber: "},
                 {"Entrega de Boleta", "Serviço: "},
                 {"Descrição do Compromisso...", "Compromisso: "},
                 {"Descrição da Notificação...", "Notificação: "}};
    const auto& n = nomes[int(tipo)];
    Painel p(this, "pnlExtra", QString::fromUtf8(n.titulo));
    // Private entries and notifications do not propose the staff member of SF_FUN_ANOTA as the one
    // who noted them; the other kinds do.
    const bool anota = tipo != Extra::Particular && tipo != Extra::Notificacao;
    QComboBox* tecnico = caixaFuncionario(&p.dlg, "cbTecnico", 0);
    QComboBox* anotado = caixaFuncionario(&p.dlg, "cbAnotado", anota ? PegaParametroInteiro(QStringLiteral("SF_FUN_ANOTA")) : 0);
    QLineEdit* dia = campoData(&p.dlg, "edtData", hoje);
    QLineEdit* hora = campoHora(&p.dlg, "edtHora", comHora ? agora : QTime());
    auto* texto = Nomeado(new QLineEdit(&p.dlg), "edtDetalhamento");
    texto->setMaxLength(100);
    // A delivery has a fixed text that cannot be edited, which is why the focus then goes to the
    // technician box and not to the text.
    if (tipo == Extra::EntregarBoleta) {
        texto->setText(QStringLiteral("ENTREGA DE BOLETAS"));
        texto->setReadOnly(true);
    }
    p.form->addRow(QStringLiteral("Para o Técnico:"), tecnico);
    p.form->addRow(QStringLiteral("Anotado por:"), anotado);
    p.form->addRow(QStringLiteral("Data:"), dia);
    p.form->addRow(QStringLiteral("Hora:"), hora);
    p.form->addRow(QString::fromUtf8(n.rotulo), texto);
    (tipo == Extra::EntregarBoleta ? static_cast<QWidget*>(tecnico) : texto)->setFocus();
    p.confirma = [&] {
        // Date and hour may stay empty, as in AlteraAgendamento; only typed text that cannot be
        // read is refused.
        if (!dia->text().trimmed().isEmpty() && !leData(dia).isValid()) throw Agenda::Recusa(QStringLiteral("Data inválida!"));
        if (!hora->text().trimmed().isEmpty() && !leHora(hora).isValid()) throw Agenda::Recusa(QStringLiteral("Hora inválida!"));
        // Everything is read from the fields at each confirmation, so after a refusal the
        // corrected values replace those of the first attempt.
        x.idTecnico = tecnico->currentData().toInt();
        x.idAnotado = anotado->currentData().toInt();
        x.data = leData(dia);
        x.hora = leHora(hora);
        x.texto = texto->text();
        Agenda::GravaExtra(x, DataServidor(), HoraServidor());
        return true;
    };
    if (p.executa()) Atualiza();
}

void TformSoftwareAgenda::AlternaMarca()
{
    const Entrada* e = EntradaAtual();
    if (!e) return;
    Agenda::AlternaMarca(e->idAgendamento);
    Atualiza();
}

void TformSoftwareAgenda::AbreVencidos()
{
    // Both inicio and the Vencido button come here, so an overdue window already open is not
    // doubled.
    if (TformSoftwareAgeVencido::Aberta()) return;
    TformSoftwareAgeVencido janela(this, DataServidor(), HoraServidor());
    Dialogos::Modal(janela);
}

void TformSoftwareAgenda::Detalhamento()
{
    const Entrada* e = EntradaAtual();
    // The entry is passed only while its grid has the focus, which the buttons leave in place
    // because they never take it; otherwise -1 goes in, standing for no entry.
    const int agendamento = e && m_atual && m_atual->hasFocus() ? e->idAgendamento : -1;
    TformSoftwareSolicitacao lista(this, agendamento);
    Dialogos::Modal(lista);
}

void TformSoftwareAgenda::DadosCliente()
{
    // Works on the individual page's row whichever grid was used last; an entry without a
    // customer, such as a private one, is ignored.
    const int l = dbgIndividual->currentRow();
    const QList<Entrada>& lista = m_linhas[dbgIndividual];
    if (l < 0 || l >= lista.size() || lista[l].idCliFor <= 0) return;
    ServicosCliFor::Mostra(this, lista[l].idCliFor, QStringLiteral("C"));
}

void TformSoftwareAgenda::Novo()
{
    // Id 0 stands for a request not yet written; the agenda lists again however the register was
    // closed.
    TformSoftwareSolCad registro(this, 0, m_tecnico);
    Dialogos::Modal(registro);
    Atualiza();
}

void TformSoftwareAgenda::AbreChamada()
{
    const Entrada* e = EntradaAtual();
    if (!e) return;
    // Answering a call needs a user who has a technician column; others get the message and the
    // call is left untouched.
    if (m_tecnico < 1) {
        Dialogos::Mensagem(QStringLiteral("Entre na agenda com sua senha ou coloque a solicitação na sua agenda para mais detalhes"));
        return;
    }
    // If several requests point to the call, the one with the lowest id is opened; if none does,
    // the id is 0 and the register starts a new request.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_SOLICITACAO FROM SFT_SOLICITACAO WHERE ID_AGENDAMENTO = ? ORDER BY ID_SOLICITACAO"),
                                 {e->idAgendamento});
    const int solicitacao = q.next() ? q.value(0).toInt() : 0;
    // The register answers this call (its number kept as the customer's phone when unidentified).
    TformSoftwareSolCad registro(this, solicitacao, m_tecnico, e->idAgendamento);
    Dialogos::Modal(registro);
    Atualiza();
}

bool TformSoftwareAgenda::eventFilter(QObject* alvo, QEvent* e)
{
    auto* g = qobject_cast<QTableWidget*>(alvo);
    // This is how m_atual follows the user from grid to grid; the event goes on to the normal
    // handling.
    if (g && e->type() == QEvent::FocusIn) m_atual = g;
    if (g && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        m_atual = g;
        passo([this] { AlternaMarca(); });
        // The space key is consumed here, so the table does not also apply its own selection
        // handling to it.
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

// Accepting and rejecting both end here, so the timers stop before the dialog is hidden and no
// tick reads lists for a closed window.
void TformSoftwareAgenda::done(int r)
{
    timerInicio->stop();
    timerRemora->stop();
    // A notice still pending is dropped on closing, and Verifica queries for overdue entries
    // again.
    MarcadorVencidos::Define(false);
    QDialog::done(r);
}
