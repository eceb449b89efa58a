/*
 * Books, changes, cancels and concludes appointments from a day grid and from five lists of
 * processes and appointments, with the data work left to the AgendaProcessos functions.
 * m_codAgenda and m_dia decide what the grid shows: set them first, then mostraDia or montaDias
 * redraws it. Actions read the chosen slot back from the grid's own texts, and list actions read
 * the row's key. Booking passes through abrePainel and then confirma, with m_processo holding the
 * process being scheduled and m_substituido the appointment being replaced; 0 in either means
 * none.
 */
#include "verticals/agenda/formProcessoAgenda.h"

#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/ui/GradeSimples.h"
#include "verticals/agenda/AgendaProcessos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace AgendaProcessos;

namespace {

// Indexed by month minus one, so the position in cbMes converts straight to a month number: index
// 2 is March. The texts hold UTF-8 bytes, which is why the constructor reads them with fromUtf8.
const char* const MesesAgenda[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

// Auto-default is turned off because a push button inside a QDialog otherwise becomes a candidate
// for Enter, and a key meant for a field could then trigger an action. The hint is set just when
// one is given; direito later passes that hint to the access check, so its text matters beyond the
// tooltip.
QPushButton* botaoAgenda(QWidget* pai, const char* nome, const QString& legenda, const QString& dica = {})
{
    auto* b = Nomeado(new QPushButton(legenda, pai), nome);
    b->setAutoDefault(false);
    if (!dica.isEmpty()) SetHint(b, dica);
    return b;
}

// An invalid date gives an empty text, so unset dates show as blank cells. The format is also a
// contract: confirma parses edtData with the same dd/MM/yyyy, so 5 March 2024 must travel as
// 05/03/2024 in both directions.
QString dataAg(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Besides filling cells, this text is compared with the start of the grid's first column to find a
// row, so it has to keep the two-digit HH:mm form: 8:30 is written 08:30.
QString horaAg(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString(); }

// The acting employee: the signed-in user (the maker's built-in support user counts as none).
int funcionarioAgenda() { return sessao().IdUsuario > 0 && sessao().IdUsuario != 999999 ? sessao().IdUsuario : 0; }

// The eleven texts follow the order of TitulosProcessos one for one. A column added or moved here
// needs the same change there, or the values land under the wrong headings.
QStringList textosProcesso(const Processo& p)
{
    return {p.tipoEvento, p.evento, p.cliente, p.procedimento, p.observacao, dataAg(p.dtEvento), horaAg(p.hrEvento), dataAg(p.dtAgendamento),
            horaAg(p.hrAgendamento), dataAg(p.dtRealizacao), horaAg(p.hrRealizacao)};
}

const QStringList TitulosProcessos{QStringLiteral("Tipo Evento"), QStringLiteral("Detalhamento"), QStringLiteral("Nome do Cliente"),
                                   QStringLiteral("Procedimento"), QStringLiteral("Observação"),  QStringLiteral("Dt.Evento"),
                                   QStringLiteral("Hr.Ev."),       QStringLiteral("Dt.Agend."),   QStringLiteral("Hr.Ag."),
                                   QStringLiteral("Dt.Exec."),     QStringLiteral("Hr.Ex.")};

} // namespace

// Asks for a reason or a remark before an appointment changes state. Just "CANC" selects the
// cancelling texts; other values of modo give the concluding ones. The result is empty when the
// user backs out, while an accepted dialog with nothing typed returns an empty string, so callers
// must test the optional and not the text.
std::optional<QString> PerguntaProcessoAuxiliar(QWidget* dono, const QString& modo, const QString& data, const QString& hora,
                                                const QString& compromisso)
{
    // The dialog lives on the stack and owns the widgets created below, so the memo's text has to
    // be copied out before the function returns.
    QDialog d(dono);
    const bool cancelar = modo == QLatin1String("CANC");
    d.setObjectName(QStringLiteral("formProcessoAuxiliar"));
    d.setWindowTitle(cancelar ? QStringLiteral("Cancelar Agendamento") : QStringLiteral("Conclusão do Agendamento"));
    auto* f = new QFormLayout(&d);
    for (const auto& [rotulo, valor] : {std::pair{QStringLiteral("Data"), data}, std::pair{QStringLiteral("Hora"), hora},
                                        std::pair{QStringLiteral("Compromisso"), compromisso}}) {
        auto* e = new QLineEdit(valor, &d);
        e->setReadOnly(true);
        f->addRow(rotulo, e);
    }
    auto* memo = Nomeado(new QPlainTextEdit(&d), "mmMotivo");
    f->addRow(cancelar ? QStringLiteral("Motivo do Cancelamento") : QStringLiteral("Observação"), memo);
    auto* b = new QHBoxLayout;
    auto* sim = botaoAgenda(&d, "btnConfirmaAuxiliar", cancelar ? QStringLiteral("Cancelar Agendamento") : QStringLiteral("Concluir Agendamento"));
    auto* nao = botaoAgenda(&d, "btnNaoAuxiliar", cancelar ? QStringLiteral("Não Cancelar") : QStringLiteral("Não Concluir"));
    b->addStretch();
    b->addWidget(sim);
    b->addWidget(nao);
    f->addRow(b);
    QObject::connect(sim, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(nao, &QPushButton::clicked, &d, &QDialog::reject);
    if (Dialogos::Modal(d) != QDialog::Accepted) return std::nullopt;
    return memo->toPlainText();
}

// Builds the tabs, then loads the combos and the first day, and connects the signals last, so
// filling the widgets does not set off the handlers. The order of the tabs is fixed by the calls
// that add them: 0 is the day grid, 1 processes without an appointment, 2 scheduled, 3 concluded,
// 4 loose appointments and 5 cancelled ones. listaProcessos, gradeDaAba and the tab handler all
// rely on these numbers.
TformProcessoAgenda::TformProcessoAgenda(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formProcessoAgenda"));
    setWindowTitle(QStringLiteral("Agendamentos"));
    auto* raiz = new QVBoxLayout(this);
    pgAgenda = Nomeado(new QTabWidget(this), "pgAgenda");
    raiz->addWidget(pgAgenda);

    // ---- "Agenda"
    auto* abaAgenda = new QWidget(pgAgenda);
    auto* va = new QVBoxLayout(abaAgenda);
    auto* topo = new QHBoxLayout;
    cbAgenda = Nomeado(new QComboBox(abaAgenda), "cbAgenda");
    cbMes = Nomeado(new QComboBox(abaAgenda), "cbMes");
    for (const char* m : MesesAgenda) cbMes->addItem(QString::fromUtf8(m));
    spAno = Nomeado(new QSpinBox(abaAgenda), "spAno");
    spAno->setRange(1900, 2999);
    btnMesAnterior = botaoAgenda(abaAgenda, "btnMesAnterior", QStringLiteral("<"));
    btnMesSeguinte = botaoAgenda(abaAgenda, "btnMesSeguinte", QStringLiteral(">"));
    btnAnoAnterior = botaoAgenda(abaAgenda, "btnAnoAnterior", QStringLiteral("<<"));
    btnAnoSeguinte = botaoAgenda(abaAgenda, "btnAnoSeguinte", QStringLiteral(">>"));
    lblHoje = Nomeado(new QLabel(abaAgenda), "lblHoje");
    topo->addWidget(cbAgenda, 1);
    for (QWidget* w : {static_cast<QWidget*>(btnMesAnterior), static_cast<QWidget*>(cbMes), static_cast<QWidget*>(btnMesSeguinte),
                       static_cast<QWidget*>(btnAnoAnterior), static_cast<QWidget*>(spAno), static_cast<QWidget*>(btnAnoSeguinte)})
        topo->addWidget(w);
    topo->addWidget(lblHoje, 1);
    va->addLayout(topo);
    // One row with a column for each possible day; montaMes hides the columns beyond the month's
    // end, and a click on column c means day c + 1.
    dbgMes = Nomeado(new QTableWidget(1, 31, abaAgenda), "dbgMes");
    dbgMes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgMes->verticalHeader()->hide();
    dbgMes->setMaximumHeight(60);
    dbgMes->horizontalHeader()->setDefaultSectionSize(38);
    va->addWidget(dbgMes);
    auto* meio = new QHBoxLayout;
    btnVolta5 = botaoAgenda(abaAgenda, "btnVolta5", QStringLiteral("<<"));
    btnAvanca5 = botaoAgenda(abaAgenda, "btnAvanca5", QStringLiteral(">>"));
    dbgDias = NovaGradeSimples(abaAgenda, "dbgDias", {});
    // Each cell is a slot of its own, a day by its column and a time by its text, so cells are
    // selected singly instead of whole rows.
    dbgDias->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgDias->setColumnCount(5);
    dbgDias->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dbgDias->setMouseTracking(true);   // the memo follows the slot under the mouse
    meio->addWidget(btnVolta5);
    meio->addWidget(dbgDias, 1);
    meio->addWidget(btnAvanca5);
    va->addLayout(meio, 1);
    auto* botoes = new QHBoxLayout;
    btnCancelarAgendamento = botaoAgenda(abaAgenda, "btnCancelarAgendamento", QStringLiteral("Cancelar Agendamento"), QStringLiteral("Cancelar Agendamento"));
    btnDetalhar = botaoAgenda(abaAgenda, "btnDetalhar", QStringLiteral("Detalhar"), QStringLiteral("Detalhar Agendamento"));
    btnAlterar = botaoAgenda(abaAgenda, "btnAlterar", QStringLiteral("Alterar"), QStringLiteral("Alterar Agendamento"));
    btnAgendar = botaoAgenda(abaAgenda, "btnAgendar", QStringLiteral("Agendar"), QStringLiteral("Agendar"));
    btnCancelaFiltro = botaoAgenda(abaAgenda, "btnCancelaFiltro", QStringLiteral("X"), QStringLiteral("Cancela Filtro"));
    btnCancelaFiltro->hide();
    mmObservacao = Nomeado(new QPlainTextEdit(abaAgenda), "mmObservacao");
    mmObservacao->setReadOnly(true);
    mmObservacao->setMaximumHeight(50);
    for (QPushButton* b : {btnCancelarAgendamento, btnDetalhar, btnAlterar, btnAgendar, btnCancelaFiltro}) botoes->addWidget(b);
    botoes->addWidget(mmObservacao, 1);
    va->addLayout(botoes);
    gbAgendar = Nomeado(new QGroupBox(abaAgenda), "gbAgendar");
    auto* fp = new QFormLayout(gbAgendar);
    lblAgendarPara = Nomeado(new QLabel(gbAgendar), "lblAgendarPara");
    edtData = Nomeado(new QLineEdit(gbAgendar), "edtData");
    edtHora = Nomeado(new QLineEdit(gbAgendar), "edtHora");
    edtTipoEvento = Nomeado(new QLineEdit(gbAgendar), "edtTipoEvento");
    edtEvento = Nomeado(new QLineEdit(gbAgendar), "edtEvento");
    edtProcedimento = Nomeado(new QLineEdit(gbAgendar), "edtProcedimento");
    edtCompromisso = Nomeado(new QLineEdit(gbAgendar), "edtCompromisso");
    // The same limit of 30 is applied in abrePainel when it builds the suggested text from a
    // process.
    edtCompromisso->setMaxLength(30);
    mmDetalhe = Nomeado(new QPlainTextEdit(gbAgendar), "mmDetalhe");
    mmDetalhe->setMaximumHeight(70);
    for (QLineEdit* e : {edtData, edtHora, edtTipoEvento, edtEvento, edtProcedimento}) e->setReadOnly(true);
    fp->addRow(QStringLiteral("Agendar para"), lblAgendarPara);
    fp->addRow(QStringLiteral("Data"), edtData);
    fp->addRow(QStringLiteral("Hora"), edtHora);
    fp->addRow(QStringLiteral("Tipo Evento"), edtTipoEvento);
    fp->addRow(QStringLiteral("Detalhamento"), edtEvento);
    fp->addRow(QStringLiteral("Procedimento"), edtProcedimento);
    fp->addRow(QStringLiteral("Compromisso"), edtCompromisso);
    fp->addRow(QStringLiteral("Observação"), mmDetalhe);
    auto* bp = new QHBoxLayout;
    btnConfirma = botaoAgenda(gbAgendar, "btnConfirma", QStringLiteral("Confirma"));
    btnCancela = botaoAgenda(gbAgendar, "btnCancela", QStringLiteral("Cancela"));
    bp->addStretch();
    bp->addWidget(btnConfirma);
    bp->addWidget(btnCancela);
    fp->addRow(bp);
    va->addWidget(gbAgendar);
    // The panel stays hidden until abrePainel fills and shows it.
    gbAgendar->hide();
    pgAgenda->addTab(abaAgenda, QStringLiteral("Agenda"));

    // ---- process tabs: one filter box above the tabs' lists
    auto* filtros = new QWidget(this);
    auto* gf = new QGridLayout(filtros);
    cbTipoEvento = Nomeado(new QComboBox(filtros), "cbTipoEvento");
    cbProcedimento = Nomeado(new QComboBox(filtros), "cbProcedimento");
    edtFiltroEvento = Nomeado(new QLineEdit(filtros), "edtFiltroEvento");
    edtFiltroObservacao = Nomeado(new QLineEdit(filtros), "edtFiltroObservacao");
    edtFiltroCliente = Nomeado(new QLineEdit(filtros), "edtFiltroCliente");
    dtFiltroInicial = NovoCampoDataSimples(filtros, "dtFiltroInicial");
    dtFiltroFinal = NovoCampoDataSimples(filtros, "dtFiltroFinal");
    cbColunaData = Nomeado(new QComboBox(filtros), "cbColunaData");
    cbColunaData->addItems({QStringLiteral("Evento"), QStringLiteral("Agendamento"), QStringLiteral("Conclusão")});
    auto* btnFiltrar = botaoAgenda(filtros, "btnFiltrar", QStringLiteral("Filtrar"));
    auto* btnLimpar = botaoAgenda(filtros, "btnLimparFiltro", QStringLiteral("Limpar"));
    int col = 0;
    // Places a label and its field side by side and moves col on by two. The four calls of a row
    // leave col at 8, which is why it is reset to 0 before the second row and why the two buttons
    // after that row go into columns 8 and 9.
    auto rotulado = [&](const QString& r, QWidget* w, int linha) {
        auto* l = new QLabel(r, filtros);
        l->setBuddy(w);
        gf->addWidget(l, linha, col);
        gf->addWidget(w, linha, col + 1);
        col += 2;
    };
    rotulado(QStringLiteral("Tipo Evento"), cbTipoEvento, 0);
    rotulado(QStringLiteral("Evento"), edtFiltroEvento, 0);
    rotulado(QStringLiteral("Cliente"), edtFiltroCliente, 0);
    rotulado(QStringLiteral("Observação"), edtFiltroObservacao, 0);
    col = 0;
    rotulado(QStringLiteral("Procedimento"), cbProcedimento, 1);
    rotulado(QStringLiteral("Data"), cbColunaData, 1);
    rotulado(QStringLiteral("De"), dtFiltroInicial, 1);
    rotulado(QStringLiteral("Até"), dtFiltroFinal, 1);
    gf->addWidget(btnFiltrar, 1, col);
    gf->addWidget(btnLimpar, 1, col + 1);
    raiz->addWidget(filtros);
    // Makes a tab with a list above a row of buttons and returns the list. The extra widgets are
    // created with the dialog as parent and handed over here, so each shows up with its tab; a
    // line edit among them takes the free width and the buttons keep their own size.
    auto aba = [&](const char* nome, const QString& titulo, const QStringList& titulos, QList<QWidget*> extras) {
        auto* w = new QWidget(pgAgenda);
        auto* v = new QVBoxLayout(w);
        QTableWidget* g = NovaGradeSimples(w, nome, titulos);
        v->addWidget(g);
        auto* h = new QHBoxLayout;
        h->addStretch();
        for (QWidget* b : extras) {
            b->setParent(w);
            h->addWidget(b, qobject_cast<QLineEdit*>(b) ? 1 : 0);
        }
        v->addLayout(h);
        pgAgenda->addTab(w, titulo);
        return g;
    };
    btnAgendarProcesso = botaoAgenda(this, "btnAgendarProcesso", QStringLiteral("Agendar"));
    btnCancelarProcesso = botaoAgenda(this, "btnCancelarProcesso", QStringLiteral("Cancelar Agendamento"));
    btnConcluir = botaoAgenda(this, "btnConcluir", QStringLiteral("Concluir"), QStringLiteral("Concluir Processo"));
    btnPosicionarEvento = botaoAgenda(this, "btnPosicionarEvento", QStringLiteral("Posicionar no dia evento"));
    btnPosicionarAgendamento = botaoAgenda(this, "btnPosicionarAgendamento", QStringLiteral("Posicionar no dia agendamento"));
    btnPosicionarAvulso = botaoAgenda(this, "btnPosicionarAvulso", QStringLiteral("Posicionar no dia Agendamento"));
    edtObsProcesso = Nomeado(new QLineEdit(this), "edtObsProcesso");
    edtObsProcesso->setMaxLength(50);
    edtObsProcesso->setReadOnly(true);
    btnAlterarObservacao = botaoAgenda(this, "btnAlterarObservacao", QStringLiteral("Alterar Observação"));
    btnSalvarObservacao = botaoAgenda(this, "btnSalvarObservacao", QStringLiteral("Salvar"));
    btnCancelarObservacao = botaoAgenda(this, "btnCancelarObservacao", QStringLiteral("Cancelar"));
    // The starting state matches what editaObservacao(false) sets: Save and Cancel work just while
    // the remark is being edited.
    btnSalvarObservacao->setEnabled(false);
    btnCancelarObservacao->setEnabled(false);
    dbgSemAgenda = aba("dbgSemAgenda", QStringLiteral("Processos sem Agendamento"), TitulosProcessos,
                       {edtObsProcesso, btnAlterarObservacao, btnSalvarObservacao, btnCancelarObservacao, btnAgendarProcesso});
    dbgAgendados = aba("dbgAgendados", QStringLiteral("Processos Agendados"), TitulosProcessos,
                       {btnPosicionarEvento, btnPosicionarAgendamento, btnCancelarProcesso, btnConcluir});
    dbgConcluidos = aba("dbgConcluidos", QStringLiteral("Processos Concluídos"), TitulosProcessos, {});
    dbgAvulsos = aba("dbgAvulsos", QStringLiteral("Agendamentos Avulsos"),
                     {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Detalhamento"), QStringLiteral("Observação")},
                     {btnPosicionarAvulso});
    dbgCancelados = aba("dbgCancelados", QStringLiteral("Agendamentos Cancelados"),
                        {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Detalhamento"), QStringLiteral("Dt.Cancelamento"),
                         QStringLiteral("Respons.Cancelamento")},
                        {});
    resize(1200, 720);
    EnterComoTab(this);
    MarcaBotoesDeDireito({btnDetalhar, btnAgendar, btnCancelarAgendamento, btnAlterar, btnConcluir});

    ExecutaAcao([this] {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPOEVENTO, NOME FROM PRO_TIPOEVENTO ORDER BY NOME"));
        // The blank first entry carries 0, which listaProcessos puts in the filter as the code
        // when no choice is made. The procedure combo and cbAgenda follow the same pattern.
        cbTipoEvento->addItem(QString(), 0);
        while (q.next()) cbTipoEvento->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT CODPROCEDIMENTO, NOME FROM EST_TIPOPROCEDIMENTO ORDER BY NOME"));
        cbProcedimento->addItem(QString(), 0);
        while (p.next()) cbProcedimento->addItem(p.value(1).toString().trimmed(), p.value(0).toInt());
        const QList<Agenda> agendas = Agendas();
        cbAgenda->addItem(QString(), 0);
        for (const Agenda& a : agendas) cbAgenda->addItem(a.nome, a.codigo);
        // With a single agenda there is nothing to choose, so it is selected at once; it sits at
        // index 1 because the blank entry holds index 0. m_codAgenda must be read after this and
        // before mostraDia, since the grid is built from it.
        if (agendas.size() == 1) cbAgenda->setCurrentIndex(1);
        m_codAgenda = cbAgenda->currentData().toInt();
        const QDate hoje = DataServidor();
        lblHoje->setText(DiaSemanaExtenso(hoje) + QStringLiteral(", ") + DataExtenso(hoje));
        mostraDia(hoje);
    });
    // activated fires on the user's choice and not on setCurrentIndex, so code that changes the
    // combo, such as posiciona, has to update m_codAgenda itself.
    connect(cbAgenda, &QComboBox::activated, this, [this] {
        m_codAgenda = cbAgenda->currentData().toInt();
        ExecutaAcao([this] { montaDias(); });
    });
    // Counts from the first of the month, so the month and year buttons land on day 1: from
    // 31/01/2024, one month forward gives 01/02/2024 and twelve back give 01/01/2023.
    auto mudaMes = [this](int meses) { ExecutaAcao([this, meses] { mostraDia(QDate(m_dia.year(), m_dia.month(), 1).addMonths(meses)); }); };
    connect(btnMesAnterior, &QPushButton::clicked, this, [mudaMes] { mudaMes(-1); });
    connect(btnMesSeguinte, &QPushButton::clicked, this, [mudaMes] { mudaMes(1); });
    connect(btnAnoAnterior, &QPushButton::clicked, this, [mudaMes] { mudaMes(-12); });
    connect(btnAnoSeguinte, &QPushButton::clicked, this, [mudaMes] { mudaMes(12); });
    connect(cbMes, &QComboBox::activated, this, [this](int i) { ExecutaAcao([this, i] { mostraDia(QDate(m_dia.year(), i + 1, 1)); }); });
    // Steps by five days, the number of columns the grid is first given, and crosses month ends
    // freely; mostraDia then brings the month strip along.
    connect(btnVolta5, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { mostraDia(m_dia.addDays(-5)); }); });
    connect(btnAvanca5, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { mostraDia(m_dia.addDays(5)); }); });
    connect(dbgMes, &QTableWidget::cellClicked, this, [this](int, int c) {
        ExecutaAcao([this, c] { mostraDia(QDate(m_dia.year(), m_dia.month(), c + 1)); });
    });
    // Shows the remark montaDias stored in the cell. Both connections below share it, one for the
    // mouse and one for the keyboard, taking the first two arguments as row and column. The test
    // for negative values covers the signal sent when the table is left with no current cell.
    auto mostraObservacao = [this](int l, int c) {
        const QTableWidgetItem* i = l >= 0 && c >= 0 ? dbgDias->item(l, c) : nullptr;
        mmObservacao->setPlainText(i ? i->data(Qt::UserRole).toString() : QString());
    };
    connect(dbgDias, &QTableWidget::cellEntered, this, mostraObservacao);
    connect(dbgDias, &QTableWidget::currentCellChanged, this, mostraObservacao);
    connect(btnAgendar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { agendarNaGrade(); }); });
    // A free slot opens a new booking and a taken one goes through btnAlterar. Since click() does
    // nothing on a disabled button, a user whose button is disabled gets no change by
    // double-clicking either.
    connect(dbgDias, &QTableWidget::cellDoubleClicked, this, [this] {
        ExecutaAcao([this] {
            bool livre = false;
            if (!horarioAtual(&livre)) return;
            if (livre) agendarNaGrade();
            else btnAlterar->click();
        });
    });
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            bool livre = false;
            const auto h = horarioAtual(&livre);
            // The comma with void() lets one statement show the message and leave the lambda,
            // whatever type Mensagem returns. The same form is used in the methods below.
            if (!h) return Dialogos::Mensagem(QStringLiteral("Horário não selecionado!!!")), void();
            if (livre) return Dialogos::Mensagem(QStringLiteral("Horário não agendado!!!")), void();
            if (!direito(btnAlterar)) return;
            const std::optional<Agendamento> a = AtivoNoHorario(m_codAgenda, h->first, h->second);
            abrePainel(h->first, h->second, a ? a->id : 0, false);
        });
    });
    connect(btnDetalhar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            bool livre = false;
            const auto h = horarioAtual(&livre);
            if (!h) return Dialogos::Mensagem(QStringLiteral("Horário não selecionado!!!")), void();
            // A free slot has no details, so it ends quietly here, unlike in the change button,
            // which shows a message. The last argument of abrePainel below opens the panel for
            // reading alone.
            if (!direito(btnDetalhar) || livre) return;
            const std::optional<Agendamento> a = AtivoNoHorario(m_codAgenda, h->first, h->second);
            abrePainel(h->first, h->second, a ? a->id : 0, true);
        });
    });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirma(); }); });
    // Drops the replacement but keeps m_processo, so while a process is being scheduled the user
    // can close the panel and pick another slot. Leaving that mode is the job of btnCancelaFiltro.
    connect(btnCancela, &QPushButton::clicked, this, [this] {
        gbAgendar->hide();
        m_substituido = 0;
    });
    connect(btnCancelaFiltro, &QPushButton::clicked, this, [this] { saiModoAgendamento(); });
    connect(btnCancelarAgendamento, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { cancelarNaGrade(); }); });
    // Asks for the right of the grid's btnAgendar, so one right governs booking from either place.
    // The row's key is the process id, and a value of 0 or less means there is no usable row.
    connect(btnAgendarProcesso, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (!direito(btnAgendar)) return;
            const int id = ChaveDaLinhaAtual(dbgSemAgenda);
            if (id <= 0) return;
            entraModoAgendamento(id);
        });
    });
    connect(dbgSemAgenda, &QTableWidget::cellDoubleClicked, btnAgendarProcesso, &QPushButton::click);
    connect(btnCancelarProcesso, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { cancelarProcesso(); }); });
    connect(btnPosicionarEvento, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { posicionaProcesso(true); }); });
    connect(btnPosicionarAgendamento, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { posicionaProcesso(false); }); });
    connect(dbgAgendados, &QTableWidget::cellDoubleClicked, btnPosicionarAgendamento, &QPushButton::click);
    connect(btnPosicionarAvulso, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const std::optional<Agendamento> a = AgendamentoPorId(ChaveDaLinhaAtual(dbgAvulsos));
            if (a) posiciona(a->codAgenda, a->data, a->hora);
        });
    });
    connect(dbgAvulsos, &QTableWidget::cellDoubleClicked, btnPosicionarAvulso, &QPushButton::click);
    // Moving to another row reloads the remark field from that row's process and leaves it
    // read-only.
    connect(dbgSemAgenda, &QTableWidget::currentCellChanged, this, [this] { editaObservacao(false); });
    connect(btnAlterarObservacao, &QPushButton::clicked, this, [this] {
        if (ChaveDaLinhaAtual(dbgSemAgenda) > 0) editaObservacao(true);
    });
    connect(btnCancelarObservacao, &QPushButton::clicked, this, [this] { editaObservacao(false); });
    connect(btnSalvarObservacao, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = ChaveDaLinhaAtual(dbgSemAgenda);
            if (id <= 0) return;
            AlteraObservacaoProcesso(id, edtObsProcesso->text().trimmed().toUpper());
            // Reloading may move the row or filter it out, so the process is looked up again by
            // the key kept in column 0 and made current if it is still listed.
            // editaObservacao(false) then ends the editing and reads the stored text back.
            listaProcessos();
            for (int l = 0; l < dbgSemAgenda->rowCount(); ++l)
                if (dbgSemAgenda->item(l, 0) && dbgSemAgenda->item(l, 0)->data(Qt::UserRole).toInt() == id) dbgSemAgenda->setCurrentCell(l, 0);
            editaObservacao(false);
        });
    });
    connect(btnConcluir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { concluir(); }); });
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { listaProcessos(); }); });
    // Clears the choices and texts but leaves the two dates and the date column as they are, then
    // lists again.
    connect(btnLimpar, &QPushButton::clicked, this, [this] {
        cbTipoEvento->setCurrentIndex(0);
        cbProcedimento->setCurrentIndex(0);
        for (QLineEdit* e : {edtFiltroEvento, edtFiltroObservacao, edtFiltroCliente}) e->clear();
        ExecutaAcao([this] { listaProcessos(); });
    });
    filtros->hide();   // the filters belong to the lists' tabs
    // Entering a list tab proposes a period and fills the list, so its content is fresh on each
    // visit. Tab 0 merely hides the filters. Tab 4 keeps whatever dates were left in the fields,
    // and tab 5 starts with today in both.
    connect(pgAgenda, &QTabWidget::currentChanged, this, [this, filtros](int aba) {
        filtros->setVisible(aba > 0);
        ExecutaAcao([this, aba] {
            if (aba == 0) return;
            cbProcedimento->setCurrentIndex(0);
            const QDate hoje = DataServidor();
            if (aba >= 1 && aba <= 3) {
                const Aba a = aba == 1 ? Aba::SemAgendamento : aba == 2 ? Aba::Agendados : Aba::Concluidos;
                // The cast relies on ColunaData having the same order as the combo's entries. The
                // tab without appointments takes the event date whatever is chosen, and the
                // scheduled tab stops at index 1: with Conclusão chosen, min(2, 1) gives
                // Agendamento there, while the concluded tab keeps 2.
                const ColunaData c = aba == 1 ? ColunaData::Evento : ColunaData(std::min(cbColunaData->currentIndex(), aba == 2 ? 1 : 2));
                const QPair<QDate, QDate> e = Extremos(a, c);
                // Each end falls back to today when Extremos has no valid date for it, so an empty
                // list still gets a usable period.
                dtFiltroInicial->setDate(e.first.isValid() ? e.first : hoje);
                dtFiltroFinal->setDate(e.second.isValid() ? e.second : hoje);
            } else if (aba == 5) {
                dtFiltroInicial->setDate(hoje);
                dtFiltroFinal->setDate(hoje);
            }
            listaProcessos();
        });
    });
}

// The access check receives the form's object name and the button's hint, so renaming the form or
// rewording a hint changes what is asked for. Callers run it before doing the action and stop when
// it is false.
bool TformProcessoAgenda::direito(QPushButton* b) { return TemAcesso(b, objectName(), QStringLiteral("BOTAO"), Hint(b)); }

// The common way to move to a day. An invalid date is ignored and the current day stays. m_dia
// must be set before the two redraws, as both read it. Setting the combo from here does not come
// back as a new request, because the constructor listens to activated.
void TformProcessoAgenda::mostraDia(const QDate& dia)
{
    if (!dia.isValid()) return;
    m_dia = dia;
    cbMes->setCurrentIndex(dia.month() - 1);
    spAno->setValue(dia.year());
    montaMes();
    montaDias();
}

// Redraws the strip for the month of m_dia. In a 30-day month column 30 is hidden and columns 0 to
// 29 get new items; the table deletes the ones they replace. Making the day's cell current does
// not count as a click, so it does not call mostraDia again.
void TformProcessoAgenda::montaMes()
{
    const int dias = m_dia.daysInMonth();
    for (int c = 0; c < 31; ++c) {
        dbgMes->setColumnHidden(c, c >= dias);
        if (c >= dias) continue;
        const QDate d(m_dia.year(), m_dia.month(), c + 1);
        auto* titulo = new QTableWidgetItem(DiaAbreviado(d));
        titulo->setForeground(d.dayOfWeek() == Qt::Sunday ? Qt::red : Qt::darkGreen);
        dbgMes->setHorizontalHeaderItem(c, titulo);
        dbgMes->setItem(0, c, new QTableWidgetItem(QString::number(c + 1)));
    }
    dbgMes->setCurrentCell(0, m_dia.day() - 1);
}

// Rebuilds the grid from the agenda and m_dia, and has to be called after anything that changes
// bookings. If no agenda is found for the code, the grid is left without rows, so there is no slot
// to act on.
void TformProcessoAgenda::montaDias()
{
    const std::optional<Agenda> a = AgendaPorCodigo(m_codAgenda);
    dbgDias->clearContents();
    if (!a) {
        dbgDias->setRowCount(0);
        return;
    }
    const Grade g = MontaGrade(*a, m_dia);
    // The number of columns comes from the titles, and horarioAtual reads each column's date back
    // from its title, so a title must begin with the date as dd/MM/yyyy.
    dbgDias->setColumnCount(int(g.titulos.size()));
    dbgDias->setHorizontalHeaderLabels(g.titulos);
    dbgDias->setRowCount(int(g.linhas.size()));
    for (int l = 0; l < g.linhas.size(); ++l)
        for (int c = 0; c < g.linhas[l].size(); ++c) {
            auto* i = new QTableWidgetItem(g.linhas[l][c]);
            // The remark travels with the cell for the memo to show, so observacoes must have the
            // same rows and columns as linhas.
            i->setData(Qt::UserRole, g.observacoes[l][c]);
            // Neither free nor empty means the slot is taken, and those cells get the pale yellow.
            if (!Livre(g.linhas[l][c]) && !g.linhas[l][c].isEmpty()) i->setBackground(QColor(255, 244, 200));
            dbgDias->setItem(l, c, i);
        }
}

// Works out the selected slot from what the grid displays. A cell starting 08:30 under a title
// starting 05/03/2024 yields 5 March 2024 at 08:30. No current cell, a text shorter than five
// characters or an unreadable date or time gives no value. livre is written just on success, so
// callers set it beforehand.
std::optional<std::pair<QDate, QTime>> TformProcessoAgenda::horarioAtual(bool* livre) const
{
    const QTableWidgetItem* i = dbgDias->currentItem();
    if (!i || i->text().size() < 5) return std::nullopt;
    const QTime h = QTime::fromString(i->text().left(5), QStringLiteral("HH:mm"));
    const QDate d = QDate::fromString(dbgDias->horizontalHeaderItem(i->column())->text().left(10), QStringLiteral("dd/MM/yyyy"));
    if (!h.isValid() || !d.isValid()) return std::nullopt;
    if (livre) *livre = Livre(i->text());
    return std::pair{d, h};
}

// Checks the selection, then that the slot is free, then the right, and opens the panel with 0 as
// the appointment, which makes confirma create a new one instead of replacing.
void TformProcessoAgenda::agendarNaGrade()
{
    bool livre = false;
    const auto h = horarioAtual(&livre);
    if (!h) return Dialogos::Mensagem(QStringLiteral("Horário não selecionado!!!")), void();
    if (!livre) return Dialogos::Mensagem(QStringLiteral("Horário já agendado!!!")), void();
    if (!direito(btnAgendar)) return;
    abrePainel(h->first, h->second, 0, false);
}

// Fills the booking panel for a new appointment (id 0), a change or a plain look. It saves
// nothing; it leaves in m_substituido which appointment confirma has to replace, and 0 when the
// panel is read-only.
void TformProcessoAgenda::abrePainel(const QDate& d, const QTime& h, int idAgendamento, bool soLeitura)
{
    m_substituido = soLeitura ? 0 : idAgendamento;
    const std::optional<Agendamento> a = idAgendamento > 0 ? AgendamentoPorId(idAgendamento) : std::nullopt;
    // The process tied to the appointment wins over the one being scheduled. With neither, p is
    // empty: the process fields are hidden and the title says the appointment is a loose one.
    const int processo = a && a->idProcedimento > 0 ? a->idProcedimento : m_processo;
    const std::optional<Processo> p = processo > 0 ? ProcessoPorId(processo) : std::nullopt;
    lblAgendarPara->setText(cbAgenda->currentText());
    edtData->setText(dataAg(d));
    edtHora->setText(horaAg(h));
    edtTipoEvento->setText(p ? p->tipoEvento : QString());
    edtEvento->setText(p ? p->evento : QString());
    edtProcedimento->setText(p ? p->procedimento : QString());
    for (QLineEdit* e : {edtTipoEvento, edtEvento, edtProcedimento}) e->setVisible(p.has_value());
    // An existing appointment keeps its own text. A new one for a process gets a suggestion of
    // procedure, space and event cut to 30 characters, so names of 20 and 15 characters make 36
    // and lose the last 6. Otherwise it starts blank.
    edtCompromisso->setText(a ? a->detalhamento : p ? (p->procedimento + QLatin1Char(' ') + p->evento).left(30) : QString());
    mmDetalhe->setPlainText(a ? a->observacao : QString());
    edtCompromisso->setReadOnly(soLeitura);
    mmDetalhe->setReadOnly(soLeitura);
    btnConfirma->setVisible(!soLeitura);
    gbAgendar->setTitle(p ? QStringLiteral("Agendar processo") : QStringLiteral("Agendamento avulso"));
    gbAgendar->show();
    edtCompromisso->setFocus();
}

// Saves what the panel shows. Date and time come from the panel's read-only fields and not from
// the grid, so selecting another cell after the panel was opened does not move the booking.
void TformProcessoAgenda::confirma()
{
    Reserva r;
    r.codAgenda = m_codAgenda;
    r.data = QDate::fromString(edtData->text(), QStringLiteral("dd/MM/yyyy"));
    r.hora = QTime::fromString(edtHora->text(), QStringLiteral("HH:mm"));
    r.detalhamento = edtCompromisso->text().trimmed();
    r.observacao = mmDetalhe->toPlainText();
    // When an appointment is replaced, the process is left at 0 and idSubstituido identifies the
    // old appointment; m_processo is sent just for a new booking.
    r.idProcedimento = m_substituido > 0 ? 0 : m_processo;
    r.idSubstituido = m_substituido;
    r.funcionario = funcionarioAgenda();
    try {
        // A refusal shows its message and returns with the panel still open and both ids
        // untouched, so the user can correct the text and confirm again.
        AgendaHorario(r);
    } catch (const Recusa& e) {
        Dialogos::Mensagem(e.mensagem());
        return;
    }
    gbAgendar->hide();
    m_substituido = 0;
    // One booking ends the scheduling mode; a change made outside it has nothing to leave.
    if (m_processo > 0) saiModoAgendamento();
    montaDias();
    // The rebuilt grid is scrolled to the booked time, found by the start of the text in the first
    // column. The row is brought into view but not selected.
    for (int l = 0; l < dbgDias->rowCount(); ++l)
        if (dbgDias->item(l, 0) && dbgDias->item(l, 0)->text().startsWith(horaAg(r.hora))) dbgDias->scrollToItem(dbgDias->item(l, 0));
}

// Starts the mode in which the day grid books one given process. The process stays in m_processo
// until a booking succeeds or the user cancels the mode.
void TformProcessoAgenda::entraModoAgendamento(int idProcedimento)
{
    const std::optional<Processo> p = ProcessoPorId(idProcedimento);
    if (!p) return;
    const int escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Posicionar para agendamento na:"),
                                           QStringLiteral("Dt.Evento: ") + p->dtEvento.toString(QStringLiteral("dd/MM/yy")),
                                           QStringLiteral("Escolher outra data"), QStringLiteral("Não agendar"));
    // Answer 1 goes to the event's date, 2 leaves the grid on its present day, and anything else
    // gives up before any state has changed.
    if (escolha < 1 || escolha > 2) return;
    m_processo = idProcedimento;
    // While a process is being scheduled the buttons for existing appointments are hidden, and
    // btnAgendar shows what is about to be booked; saiModoAgendamento undoes both.
    for (QPushButton* b : {btnCancelarAgendamento, btnDetalhar, btnAlterar}) b->hide();
    btnAgendar->setText(QStringLiteral("Agendar: ") + p->procedimento + QStringLiteral(" - ") + p->evento);
    btnCancelaFiltro->show();
    pgAgenda->setCurrentIndex(0);
    if (escolha == 1 && p->dtEvento.isValid()) mostraDia(p->dtEvento);
}

void TformProcessoAgenda::saiModoAgendamento()
{
    m_processo = 0;
    m_substituido = 0;
    btnAgendar->setText(QStringLiteral("Agendar"));
    btnCancelaFiltro->hide();
    for (QPushButton* b : {btnCancelarAgendamento, btnDetalhar, btnAlterar}) b->show();
}

// Cancels the appointment in the selected slot. The grid holds no appointment id, so the active
// one is looked up by agenda, date and time, and nothing happens if it is no longer there. Backing
// out of the reason dialog changes nothing, whereas an empty reason is accepted.
void TformProcessoAgenda::cancelarNaGrade()
{
    bool livre = false;
    const auto h = horarioAtual(&livre);
    if (!h) return Dialogos::Mensagem(QStringLiteral("Horário não selecionado!!!")), void();
    if (livre) return Dialogos::Mensagem(QStringLiteral("Não há agendamento neste horário!!!")), void();
    if (!direito(btnCancelarAgendamento)) return;
    const std::optional<Agendamento> a = AtivoNoHorario(m_codAgenda, h->first, h->second);
    if (!a) return;
    const std::optional<QString> motivo = PerguntaProcessoAuxiliar(this, QStringLiteral("CANC"), dataAg(h->first), horaAg(h->second), a->detalhamento);
    if (!motivo) return;
    MudaStatus(a->id, QStringLiteral("C"), funcionarioAgenda(), *motivo);
    montaDias();
}

// Cancels from the scheduled list, under the same right as the grid's button. The row's key is a
// process id, so the appointment to change has to be found through AtivoDoProcesso. This route
// asks for a plain confirmation and records an empty reason.
void TformProcessoAgenda::cancelarProcesso()
{
    const int id = ChaveDaLinhaAtual(dbgAgendados);
    if (id <= 0) return Dialogos::Mensagem(QStringLiteral("Agendamento não selecionado!!!")), void();
    if (!direito(btnCancelarAgendamento)) return;
    const std::optional<Processo> p = ProcessoPorId(id);
    if (!p) return;
    if (!Dialogos::Confirma(QStringLiteral("Cancelar agendamento selecionado?\n\nData: ") + dataAg(p->dtAgendamento) + QStringLiteral("\nHora: ") +
                            horaAg(p->hrAgendamento) + QStringLiteral("\nCompromisso: ") + p->procedimento))
        return;
    if (const std::optional<Agendamento> a = AtivoDoProcesso(id)) MudaStatus(a->id, QStringLiteral("C"), funcionarioAgenda(), QString());
    listaProcessos();
}

// Concludes the selected process with the user's remark. Conclui takes the process id, not an
// appointment id. After a refusal the list is reloaded just as after success, so the user sees the
// current state in both cases.
void TformProcessoAgenda::concluir()
{
    const int id = ChaveDaLinhaAtual(dbgAgendados);
    if (id <= 0) return Dialogos::Mensagem(QStringLiteral("Agendamento não selecionado!!!")), void();
    if (!direito(btnConcluir)) return;
    const std::optional<Processo> p = ProcessoPorId(id);
    if (!p) return;
    const std::optional<QString> obs = PerguntaProcessoAuxiliar(this, QStringLiteral("CONC"), dataAg(p->dtAgendamento), horaAg(p->hrAgendamento),
                                                                p->procedimento + QLatin1Char(' ') + p->evento);
    if (!obs) return;
    try {
        Conclui(id, funcionarioAgenda(), *obs);
    } catch (const Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
    }
    listaProcessos();
}

// Fills the list of the open tab from the filter boxes. Tabs 4 and 5 hold appointments and have
// listings of their own; tab 0 has no list and returns at once.
void TformProcessoAgenda::listaProcessos()
{
    const int aba = pgAgenda->currentIndex();
    if (aba == 4) return listaAvulsos();
    if (aba == 5) return listaCancelados();
    if (aba < 1) return;
    FiltroProcessos f;
    f.aba = aba == 1 ? Aba::SemAgendamento : aba == 2 ? Aba::Agendados : Aba::Concluidos;
    f.coluna = ColunaData(cbColunaData->currentIndex());
    f.de = dtFiltroInicial->date();
    f.ate = dtFiltroFinal->date();
    f.codTipoEvento = cbTipoEvento->currentData().toInt();
    f.codProcedimento = cbProcedimento->currentData().toInt();
    f.evento = edtFiltroEvento->text();
    f.observacao = edtFiltroObservacao->text();
    f.cliente = edtFiltroCliente->text();
    QTableWidget* g = gradeDaAba();
    const QList<Processo> lista = Processos(f);
    g->setRowCount(int(lista.size()));
    const QDate hoje = DataServidor();
    for (int i = 0; i < lista.size(); ++i) {
        // The process id becomes the row's key, which ChaveDaLinhaAtual gives back to the actions
        // on these lists.
        PreencheLinhaSimples(g, i, textosProcesso(lista[i]), lista[i].idProcedimento);
        if (g != dbgAgendados) continue;
        // Due today or before in red, within a week in fuchsia; odd rows on a light grey.
        const QDate d = lista[i].dtAgendamento;
        // With today at 10/03, dates up to 10/03 are red, 11/03 to 17/03 fuchsia and later ones
        // black. An invalid QDate compares below any valid one, so it would come out red as well.
        const QColor cor = d <= hoje ? QColor(Qt::red) : d <= hoje.addDays(7) ? QColor(Qt::magenta) : QColor(Qt::black);
        for (int c = 0; c < g->columnCount(); ++c) {
            // The item is used without a null test, so each column needs a text from
            // textosProcesso; a heading without one would break this loop.
            g->item(i, c)->setForeground(cor);
            if (i % 2 == 1) g->item(i, c)->setBackground(QColor(245, 245, 243));
        }
    }
}

// Of the filters, the two dates and the event text count here; the rest are ignored. The key is
// the appointment's own id, which btnPosicionarAvulso looks up, and the remark is cut to 200
// characters for the cell.
void TformProcessoAgenda::listaAvulsos()
{
    const QList<Agendamento> lista = Avulsos(dtFiltroInicial->date(), dtFiltroFinal->date(), edtFiltroEvento->text());
    dbgAvulsos->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i)
        PreencheLinhaSimples(dbgAvulsos, i, {dataAg(lista[i].data), horaAg(lista[i].hora), lista[i].detalhamento, lista[i].observacao.left(200)}, lista[i].id);
}

// The date column combo works differently on this tab: index 0 searches by the appointment's date,
// and both other entries search by the date of cancellation. Rows are keyed by appointment id.
void TformProcessoAgenda::listaCancelados()
{
    const QList<Agendamento> lista = Cancelados(cbColunaData->currentIndex() == 0 ? DataCancelamento::Agendamento : DataCancelamento::Cancelamento,
                                                dtFiltroInicial->date(), dtFiltroFinal->date(), edtFiltroEvento->text());
    dbgCancelados->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i)
        PreencheLinhaSimples(dbgCancelados, i,
                    {dataAg(lista[i].data), horaAg(lista[i].hora), lista[i].detalhamento, dataAg(lista[i].mudouStatus), lista[i].responsavel},
                    lista[i].id);
}

// Follows the order in which the constructor adds the tabs. The default also answers for tab 0, so
// call it with a list tab open, as listaProcessos does.
QTableWidget* TformProcessoAgenda::gradeDaAba() const
{
    switch (pgAgenda->currentIndex()) {
    case 1: return dbgSemAgenda;
    case 2: return dbgAgendados;
    case 3: return dbgConcluidos;
    case 4: return dbgAvulsos;
    default: return dbgCancelados;
    }
}

// Brings the grid to a given agenda, day and time. An invalid day stops it before anything
// changes, and an invalid time shows the day without selecting a slot.
void TformProcessoAgenda::posiciona(int codAgenda, const QDate& dia, const QTime& hora)
{
    if (!dia.isValid()) return;
    const int i = codAgenda > 0 ? cbAgenda->findData(codAgenda) : -1;
    // Index 0 is the blank entry and -1 means not found, so in both cases the agenda already
    // chosen stays. A codAgenda of 0 asks for just that.
    if (i > 0) {
        cbAgenda->setCurrentIndex(i);
        m_codAgenda = codAgenda;
    }
    // Going to tab 0 hides the filters through the tab handler. The agenda has been settled by
    // now, so mostraDia draws the right grid.
    pgAgenda->setCurrentIndex(0);
    mostraDia(dia);
    if (!hora.isValid()) return;
    for (int l = 0; l < dbgDias->rowCount(); ++l) {
        QTableWidgetItem* item = dbgDias->item(l, 0);
        if (!item || !item->text().startsWith(horaAg(hora))) continue;
        // The first row whose time matches becomes current, which also shows its remark and makes
        // it the slot the buttons act on. If no row starts with that time, the selection is not
        // moved here.
        dbgDias->setCurrentCell(l, 0);
        dbgDias->scrollToItem(item);
        dbgDias->setFocus();
        return;
    }
}

// Jumps from the scheduled list to the event's date and time, or to the appointment's when
// noEvento is false. The agenda comes from the active appointment; without one, 0 is passed and
// the chosen agenda remains.
void TformProcessoAgenda::posicionaProcesso(bool noEvento)
{
    const int id = ChaveDaLinhaAtual(dbgAgendados);
    if (id <= 0) return Dialogos::Mensagem(QStringLiteral("Agendamento não selecionado!!!")), void();
    const std::optional<Processo> p = ProcessoPorId(id);
    if (!p) return;
    const std::optional<Agendamento> a = AtivoDoProcesso(id);
    if (noEvento) posiciona(a ? a->codAgenda : 0, p->dtEvento, p->hrEvento);
    else posiciona(a ? a->codAgenda : 0, p->dtAgendamento, p->hrAgendamento);
}

// Switches the remark field between showing and editing. Leaving the editing reads the text again
// from the process, which throws away anything typed and not saved; with no row selected the field
// is emptied.
void TformProcessoAgenda::editaObservacao(bool editar)
{
    const int id = ChaveDaLinhaAtual(dbgSemAgenda);
    if (!editar) {
        const std::optional<Processo> p = id > 0 ? ProcessoPorId(id) : std::nullopt;
        edtObsProcesso->setText(p ? p->observacao : QString());
    }
    edtObsProcesso->setReadOnly(!editar);
    btnAlterarObservacao->setEnabled(!editar);
    btnSalvarObservacao->setEnabled(editar);
    btnCancelarObservacao->setEnabled(editar);
    // The list is locked during editing because Save writes to the current row's process; choosing
    // another row halfway would put the text on the wrong one.
    dbgSemAgenda->setEnabled(!editar);
    if (editar) edtObsProcesso->setFocus();
}

void TformProcessoAgenda::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored, and the rights are not applied again for it.
    if (e->spontaneous()) return;
    // The buttons' rights; the list buttons follow the day grid's buttons of the same name.
    ExecutaAcao([this] {
        AplicaAcessoBotoes(objectName(), this);
        // These two copy the state of the grid's buttons, so they must come after
        // AplicaAcessoBotoes has set it.
        btnCancelarProcesso->setEnabled(btnCancelarAgendamento->isEnabled());
        btnAgendarProcesso->setEnabled(btnAgendar->isEnabled());
    });
}

// A key taken by TeclaPerfilBotoes stops here; the others go on to QDialog, which keeps its usual
// handling such as Esc closing the window.
void TformProcessoAgenda::keyPressEvent(QKeyEvent* e)
{
    if (TeclaPerfilBotoes(*e, objectName(), this)) return;
    QDialog::keyPressEvent(e);
}
