/*
 * Builds the monthly time-sheet dialog and turns its buttons into calls on the FolhaPonto
 * functions, then reloads the result. CalculaPonto is the hub: it reads the chosen staff member
 * and period, loads the month into m_mes and fills the grid and totals from it. Edits go through
 * one of four panels at the bottom, and while one is open the rest of the window is disabled, so
 * staff member and period stay put until it closes. Grid rows and m_mes.dias share the same index,
 * which is how a clicked row becomes a date. m_calculado tells whether m_mes belongs to the staff
 * member now selected; printing and carrying the balance depend on it. DefinicaoRelatorioPonto
 * lays out the same month for paper without touching the window.
 */
#include "registers/pessoal/formFuncionarioPonto.h"

#include "framework/dmSYS.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/pessoal/JanelaRelatorio.h"
#include "framework/ModeloRelatorio.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace FolhaPonto;

namespace {

// Display-only edit. NoFocus keeps it out of the tab order, so keyboard entry moves straight
// between the fields that accept input.
QLineEdit* leitura(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The mask fixes the colon and admits digits only, but not their range: "25:00" can be typed and
// is sorted out later by horaDigitada.
QLineEdit* hora(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setInputMask(QStringLiteral("99:99;_"));
    return e;
}

// Starts at the date given by DataServidor() rather than the workstation clock, as do the other
// default dates in this window.
QDateEdit* campoData(QWidget* dono, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(dono), nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setDate(DataServidor());
    return d;
}

// A typed "HH:MM"; nullopt for a blank edit (midnight is "00:00").
std::optional<QTime> horaDigitada(const QLineEdit* e)
{
    const QString t = e->text();
    // With an input mask, text() drops the unfilled positions but keeps the separator, so an
    // untouched edit reads ":" and not an empty string.
    if (t.trimmed() == QLatin1String(":")) return std::nullopt;
    // QTime does the range check the mask cannot: "08:30" passes, while "25:00" or a half-typed
    // "8:" gives an invalid time and so nullopt, the same result as a blank.
    const QTime h = QTime::fromString(t, QStringLiteral("HH:mm"));
    if (!h.isValid()) return std::nullopt;
    return h;
}

// An invalid time becomes an empty text, so an unset hour shows as a blank field.
QString textoHora(const QTime& h) { return h.isValid() ? h.toString(QStringLiteral("HH:mm")) : QString(); }

// The order is a contract with CalculaPonto, which writes cells by number (0 day, 1 to 4 punches,
// 5 total, 6 to 8 absences, overtime and days off, 9 and 10 texts), and with the column widths set
// in the constructor.
const QStringList Colunas = {QStringLiteral("Dia"),    QStringLiteral("1ª Ent"),     QStringLiteral("1ª Sai"),    QStringLiteral("2ª Ent"),
                             QStringLiteral("2ª Sai"), QStringLiteral("Total"),      QStringLiteral("Faltas"),    QStringLiteral("H.Extra"),
                             QStringLiteral("Folgas"), QStringLiteral("Ocorrência"), QStringLiteral("Comentário")};

} // namespace

// Creates the controls and wires them; no month is loaded here. The sheet stays empty until the
// filter button is pressed or the period edit finishes. The four panels are built with the window
// and merely shown or hidden later, so their fields exist for its whole life.
TformFuncionarioPonto::TformFuncionarioPonto(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formFuncionarioPonto"));
    setWindowTitle(QStringLiteral("Ponto"));
    auto* v = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    auto* ft = new QFormLayout;
    dblFuncionario = JanelaRelatorio::ListaNomes(this, "dblFuncionario", QStringLiteral("SELECT ID_FUNCIONARIO, NOME FROM USR_FUNCIONARIO ORDER BY NOME"));
    edtPeriodo = Nomeado(new QLineEdit(this), "edtPeriodo");
    edtPeriodo->setInputMask(QStringLiteral("99/99;_"));
    edtPeriodo->setText(DataServidor().toString(QStringLiteral("MM/yy")));
    btnFiltro = CriaBotao(this, "btnFiltro", QStringLiteral("Filtrar"), [this] {
        // A masked edit with nothing typed reads "/", so a blank period does nothing. A partly
        // typed or impossible one gets past this test and is stopped by periodo() inside
        // CalculaPonto.
        if (edtPeriodo->text() != QLatin1String("  /  ") && edtPeriodo->text() != QLatin1String("/")) CalculaPonto();
    });
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtPeriodo);
    periodo->addWidget(btnFiltro);
    ft->addRow(QStringLiteral("Funcionário"), dblFuncionario);
    ft->addRow(QStringLiteral("Período (Mês\\Ano)"), periodo);
    topo->addLayout(ft, 1);
    auto* horario = new QGroupBox(QStringLiteral("Horário de Trabalho"), this);
    auto* gh = new QGridLayout(horario);
    edtHrEntrada1 = leitura(horario, "edtHrEntrada1");
    edtHrSaida1 = leitura(horario, "edtHrSaida1");
    edtHrEntrada2 = leitura(horario, "edtHrEntrada2");
    edtHrSaida2 = leitura(horario, "edtHrSaida2");
    edtHrEntradaS = leitura(horario, "edtHrEntradaS");
    edtHrSaidaS = leitura(horario, "edtHrSaidaS");
    const QStringList rotulos = {QStringLiteral("1ª Entrada"), QStringLiteral("1ª Saída"), QStringLiteral("2ª Entrada"),
                                 QStringLiteral("2ª Saída"), QStringLiteral("Entrada Sábado"), QStringLiteral("Saída Sábado")};
    const QList<QLineEdit*> hs = {edtHrEntrada1, edtHrSaida1, edtHrEntrada2, edtHrSaida2, edtHrEntradaS, edtHrSaidaS};
    for (int i = 0; i < hs.size(); ++i) {
        gh->addWidget(new QLabel(rotulos[i], horario), 0, i);
        gh->addWidget(hs[i], 1, i);
    }
    topo->addWidget(horario, 2);
    v->addLayout(topo);

    grdPonto = Nomeado(new QTableWidget(0, int(Colunas.size()), this), "grdPonto");
    grdPonto->setHorizontalHeaderLabels(Colunas);
    grdPonto->verticalHeader()->hide();
    grdPonto->verticalHeader()->setDefaultSectionSize(22);
    grdPonto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPonto->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPonto->setSelectionMode(QAbstractItemView::SingleSelection);
    // Columns 0 to 8 hold short times and share one width; the two text columns after them get the
    // room.
    for (int c = 0; c < 9; ++c) grdPonto->setColumnWidth(c, 62);
    grdPonto->setColumnWidth(9, 150);
    grdPonto->setColumnWidth(10, 300);
    // In-place editing is off, so a double click is free to open the punch editor. The row is
    // checked against m_mes.dias because it is used directly as an index there; the date is passed
    // as fixed, since the punches belong to that day.
    connect(grdPonto, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        if (linha >= 0 && linha < m_mes.dias.size()) AbreEdicaoPonto(m_mes.dias[linha].data, true);
    });
    v->addWidget(grdPonto, 1);

    auto* totais = new QHBoxLayout;
    // Adds a caption and a read-only edit to the totals row and returns the edit, so the order of
    // the calls below is the order on screen.
    auto total = [&](const char* nome, const QString& rotulo) {
        auto* e = leitura(this, nome);
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(e);
        totais->addWidget(l);
        totais->addWidget(e);
        return e;
    };
    edtFaltas = total("edtFaltas", QStringLiteral("Faltas"));
    edtExtras = total("edtExtras", QStringLiteral("H.Extra"));
    edtFolgas = total("edtFolgas", QStringLiteral("Folgas"));
    edtSaldo = total("edtSaldo", QStringLiteral("Saldo"));
    edtSaldoAnterior = total("edtSaldoAnterior", QStringLiteral("Saldo Mês Anterior"));
    v->addLayout(totais);
    auto* transporte = new QHBoxLayout;
    transporte->addWidget(new QLabel(QStringLiteral("Transportar para mês seguinte:"), this));
    rbTransportaSim = Nomeado(new QRadioButton(QStringLiteral("Sim"), this), "rbTransportaSim");
    rbTransportaNao = Nomeado(new QRadioButton(QStringLiteral("Não"), this), "rbTransportaNao");
    rbTransportaNao->setChecked(true);
    // Uses clicked rather than toggled: clicked comes from the user, not from setChecked, so
    // CalculaPonto can set the pair to match the stored state without triggering a write.
    connect(rbTransportaSim, &QRadioButton::clicked, this, [this] { ExecutaAcao([this] { rbTransportaClick(); }); });
    connect(rbTransportaNao, &QRadioButton::clicked, this, [this] { ExecutaAcao([this] { rbTransportaClick(); }); });
    transporte->addWidget(rbTransportaSim);
    transporte->addWidget(rbTransportaNao);
    transporte->addStretch();
    v->addLayout(transporte);

    auto* botoes = new QHBoxLayout;
    btnNovo = CriaBotao(this, "btnNovo", QStringLiteral("Novo"), [this] { btnNovoClick(); });
    btnExcluir = CriaBotao(this, "btnExcluir", QStringLiteral("Excluir"), [this] { btnExcluirClick(); });
    btnOcorrencias = CriaBotao(this, "btnOcorrencias", QStringLiteral("&Ocorrências"), [this] { btnOcorrenciasClick(); });
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("Im&primir"), [this] { btnImprimirClick(); });
    btnLimparOcorrencias = CriaBotao(this, "btnLimparOcorrencias", QStringLiteral("&Limpar Ocorrências"), [this] { btnLimparOcorrenciasClick(); });
    btnSaldoInicial = CriaBotao(this, "btnSaldoInicial", QStringLiteral("Saldo Inicial"), [this] { btnSaldoInicialClick(); });
    btnInclusao = CriaBotao(this, "btnInclusao", QStringLiteral("Inclusão Automática"), [this] { btnInclusaoClick(); });
    for (QPushButton* b : {btnNovo, btnExcluir, btnOcorrencias, btnImprimir, btnLimparOcorrencias, btnSaldoInicial, btnInclusao})
        botoes->addWidget(b);
    v->addLayout(botoes);

    // Punch editor.
    pnlEdicao = Nomeado(new QGroupBox(QStringLiteral("Edição do Ponto"), this), "pnlEdicao");
    auto* fe = new QFormLayout(pnlEdicao);
    edtEdData = campoData(pnlEdicao, "edtEdData");
    edtEdEntrada1 = hora(pnlEdicao, "edtEdEntrada1");
    edtEdSaida1 = hora(pnlEdicao, "edtEdSaida1");
    edtEdEntrada2 = hora(pnlEdicao, "edtEdEntrada2");
    edtEdSaida2 = hora(pnlEdicao, "edtEdSaida2");
    fe->addRow(QStringLiteral("Data:"), edtEdData);
    fe->addRow(QStringLiteral("1ª Entrada"), edtEdEntrada1);
    fe->addRow(QStringLiteral("1ª Saída"), edtEdSaida1);
    fe->addRow(QStringLiteral("2ª Entrada"), edtEdEntrada2);
    fe->addRow(QStringLiteral("2ª Saída"), edtEdSaida2);
    auto* be = new QHBoxLayout;
    btnEdConfirma = CriaBotao(pnlEdicao, "btnEdConfirma", QStringLiteral("Confirma"), [this] { btnEdConfirmaClick(); });
    btnEdCancela = CriaBotao(pnlEdicao, "btnEdCancela", QStringLiteral("Cancela"), [this] { fechaPaineis(); });
    be->addWidget(btnEdConfirma);
    be->addWidget(btnEdCancela);
    fe->addRow(be);

    // Occurrences.
    pnlOcorrencia = Nomeado(new QGroupBox(QStringLiteral("Ocorrências"), this), "pnlOcorrencia");
    auto* fo = new QFormLayout(pnlOcorrencia);
    cbTipo = Nomeado(new QComboBox(pnlOcorrencia), "cbTipo");
    // The position is the code handed to IncluiOcorrencias: 1 for "Abonar Falta", 2 for "Folga", 3
    // for "Férias". The empty first entry means nothing chosen and is refused on confirmation.
    // Reordering the items would change what is stored.
    cbTipo->addItems({QString(), QStringLiteral("Abonar Falta"), QStringLiteral("Folga"), QStringLiteral("Férias")});
    cbTurno = Nomeado(new QComboBox(pnlOcorrencia), "cbTurno");
    // Passed on as position plus one: 1 for the first shift, 2 for the second, 3 for both.
    cbTurno->addItems({QStringLiteral("1º Turno"), QStringLiteral("2º Turno"), QStringLiteral("Ambos")});
    edtOcoInicial = campoData(pnlOcorrencia, "edtOcoInicial");
    edtOcoFinal = campoData(pnlOcorrencia, "edtOcoFinal");
    edtOcoComentario = Nomeado(new QLineEdit(pnlOcorrencia), "edtOcoComentario");
    edtOcoComentario->setMaxLength(100);
    fo->addRow(QStringLiteral("Tipo"), cbTipo);
    fo->addRow(QStringLiteral("Turno"), cbTurno);
    fo->addRow(QStringLiteral("Data Inicial"), edtOcoInicial);
    fo->addRow(QStringLiteral("Data Final"), edtOcoFinal);
    fo->addRow(QStringLiteral("Comentário"), edtOcoComentario);
    auto* bo = new QHBoxLayout;
    btnOcoConfirma = CriaBotao(pnlOcorrencia, "btnOcoConfirma", QStringLiteral("Confirma"), [this] { btnOcoConfirmaClick(); });
    btnOcoCancela = CriaBotao(pnlOcorrencia, "btnOcoCancela", QStringLiteral("Cancela"), [this] { fechaPaineis(); });
    bo->addWidget(btnOcoConfirma);
    bo->addWidget(btnOcoCancela);
    fo->addRow(bo);

    // Opening balance.
    pnlSaldo = Nomeado(new QGroupBox(QStringLiteral("Saldo Mês Anterior"), this), "pnlSaldo");
    auto* fs = new QFormLayout(pnlSaldo);
    spnHoras = Nomeado(new QSpinBox(pnlSaldo), "spnHoras");
    spnHoras->setRange(0, 9999);
    spnMinutos = Nomeado(new QSpinBox(pnlSaldo), "spnMinutos");
    spnMinutos->setRange(0, 59);
    cbTipoSaldo = Nomeado(new QComboBox(pnlSaldo), "cbTipoSaldo");
    cbTipoSaldo->addItems({QStringLiteral("Crédito"), QStringLiteral("Débito")});
    fs->addRow(QStringLiteral("Nº Horas"), spnHoras);
    fs->addRow(QStringLiteral("Minutos"), spnMinutos);
    fs->addRow(QStringLiteral("Tipo"), cbTipoSaldo);
    auto* bs = new QHBoxLayout;
    btnSaldoConfirma = CriaBotao(pnlSaldo, "btnSaldoConfirma", QStringLiteral("Confirma"), [this] { btnSaldoConfirmaClick(); });
    btnSaldoCancela = CriaBotao(pnlSaldo, "btnSaldoCancela", QStringLiteral("Cancela"), [this] { fechaPaineis(); });
    bs->addWidget(btnSaldoConfirma);
    bs->addWidget(btnSaldoCancela);
    fs->addRow(bs);

    // Automatic inclusion.
    pnlInclusao = Nomeado(new QGroupBox(QStringLiteral("Inclusão Automática"), this), "pnlInclusao");
    auto* fi = new QFormLayout(pnlInclusao);
    edtIncInicial = campoData(pnlInclusao, "edtIncInicial");
    edtIncFinal = campoData(pnlInclusao, "edtIncFinal");
    rbIncSelecionado = Nomeado(new QRadioButton(QStringLiteral("Funcionário Selecionado"), pnlInclusao), "rbIncSelecionado");
    rbIncTodos = Nomeado(new QRadioButton(QStringLiteral("Todos os Funcionários"), pnlInclusao), "rbIncTodos");
    rbIncSelecionado->setChecked(true);
    lblIncNome = Nomeado(new QLabel(pnlInclusao), "lblIncNome");
    fi->addRow(QStringLiteral("Data Inicial"), edtIncInicial);
    fi->addRow(QStringLiteral("Data Final"), edtIncFinal);
    fi->addRow(QStringLiteral("Incluir para"), rbIncSelecionado);
    fi->addRow(QString(), rbIncTodos);
    fi->addRow(new QLabel(QStringLiteral("Inclusão automática dos horários\nOs horários de cada funcionário devem\nestar preenchidos corretamente"),
                          pnlInclusao));
    fi->addRow(lblIncNome);
    auto* bi = new QHBoxLayout;
    btnIncConfirma = CriaBotao(pnlInclusao, "btnIncConfirma", QStringLiteral("Confirma"), [this] { btnIncConfirmaClick(); });
    btnIncCancela = CriaBotao(pnlInclusao, "btnIncCancela", QStringLiteral("Cancela"), [this] { fechaPaineis(); });
    bi->addWidget(btnIncConfirma);
    bi->addWidget(btnIncCancela);
    fi->addRow(bi);

    auto* paineis = new QHBoxLayout;
    // The panels share one row and start hidden; mostraPainel shows one at a time, so the row
    // takes up space only while something is being edited.
    for (QGroupBox* p : {pnlEdicao, pnlOcorrencia, pnlSaldo, pnlInclusao}) {
        paineis->addWidget(p);
        p->hide();
    }
    v->addLayout(paineis);
    auto* status = new QStatusBar(this);
    status->showMessage(QStringLiteral("1T (1º Turno)  -  2T (2º Turno)"));
    v->addWidget(status);

    // m_mes still holds the previous person's month at this point. Emptying the grid leaves no
    // current row, so diaSelecionado returns an invalid date, and clearing m_calculado blocks
    // carrying the balance and makes printing recalculate first.
    connect(dblFuncionario, &QComboBox::currentIndexChanged, this, [this] {
        grdPonto->setRowCount(0);
        m_calculado = false;
        mostraHorario();
    });
    // editingFinished fires on Enter and when the focus leaves, so a changed period is loaded
    // without pressing the filter button.
    connect(edtPeriodo, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { CalculaPonto(); }); });
    // Routes the keys of these four edits through eventFilter before the edits see them.
    for (QLineEdit* e : {edtEdEntrada1, edtEdSaida1, edtEdEntrada2, edtEdSaida2}) e->installEventFilter(this);
    EnterComoTab(this);
    resize(1200, 700);
}

// Returning true consumes the key. If it went on, QDialog would take Esc as a reject and close the
// window in the middle of an edit. Esc in other controls keeps its usual effect.
bool TformFuncionarioPonto::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
        for (QLineEdit* edit : {edtEdEntrada1, edtEdSaida1, edtEdEntrada2, edtEdSaida2})
            if (alvo == edit) {
                edit->clear();
                return true;
            }
    return QDialog::eventFilter(alvo, e);
}

// With nothing selected currentData() is an invalid QVariant and toInt() gives 0, which is why
// callers test for a value above zero.
int TformFuncionarioPonto::funcionario() const { return dblFuncionario->currentData().toInt(); }

// Reads "MM/YY" into a four-digit year and a month. "05/24" gives mes 5 and ano 2024; "13/24" and
// "/24" return false. Both outputs may have been written even on failure, so use them only after a
// true result.
bool TformFuncionarioPonto::periodo(int& ano, int& mes) const
{
    const QStringList p = edtPeriodo->text().split(QLatin1Char('/'));
    if (p.size() != 2) return false;
    bool ok1 = false, ok2 = false;
    mes = p[0].trimmed().toInt(&ok1);
    // Two-digit years are taken as 2000 to 2099.
    ano = 2000 + p[1].trimmed().toInt(&ok2);
    return ok1 && ok2 && mes >= 1 && mes <= 12;
}

// Maps the current row to its date. An invalid QDate means no usable row, and callers must test
// for it before acting on the day.
QDate TformFuncionarioPonto::diaSelecionado() const
{
    const int linha = grdPonto->currentRow();
    return linha >= 0 && linha < m_mes.dias.size() ? m_mes.dias[linha].data : QDate();
}

// Shows the staff member's regular hours for comparison with the punches. It depends on the
// selection alone, not on the period, so it runs when the staff member changes and not in
// CalculaPonto.
void TformFuncionarioPonto::mostraHorario()
{
    const Horario h = funcionario() > 0 ? HorarioDoFuncionario(funcionario()) : Horario{};
    edtHrEntrada1->setText(textoHora(h.entrada1));
    edtHrSaida1->setText(textoHora(h.saida1));
    edtHrEntrada2->setText(textoHora(h.entrada2));
    edtHrSaida2->setText(textoHora(h.saida2));
    edtHrEntradaS->setText(textoHora(h.entradaSabado));
    edtHrSaidaS->setText(textoHora(h.saidaSabado));
}

// Reloads the month and redraws everything derived from it. The handlers that change punches,
// occurrences or the opening balance end here, so totals are taken from a fresh load and not
// adjusted in the window. Besides drawing, it can write: a month whose balance is already stored
// gets the new balance saved again.
void TformFuncionarioPonto::CalculaPonto()
{
    int ano = 0, mes = 0;
    // Returns without a message and leaves the grid, m_mes and m_calculado as they were;
    // btnImprimirClick relies on the flag to notice this.
    if (funcionario() <= 0 || !periodo(ano, mes)) return;
    // Remembered before the refill so that the user stays on the same row after an edit.
    const int selecionada = grdPonto->currentRow();
    m_mes = CarregaMes(funcionario(), ano, mes);
    m_calculado = true;
    grdPonto->setRowCount(int(m_mes.dias.size()));
    auto cel = [this](int l, int c, const QString& t) {
        // The table takes ownership of the item, and setItem deletes the one it replaces, so
        // refilling existing rows does not leak.
        auto* item = new QTableWidgetItem(t);
        grdPonto->setItem(l, c, item);
    };
    // An absent value leaves the cell blank, which is different from a present value of zero
    // seconds.
    auto mostra = [](const std::optional<int>& s) { return s ? SegundosParaHora(*s) : QString(); };
    for (int l = 0; l < m_mes.dias.size(); ++l) {
        const Dia& d = m_mes.dias[l];
        cel(l, 0, RotuloDia(d.data));
        // Days with fewer than four punches leave the remaining cells blank; punches beyond the
        // fourth have no column.
        for (int i = 0; i < 4; ++i) cel(l, 1 + i, i < d.pontos.size() ? d.pontos[i].toString(QStringLiteral("HH:mm:ss")) : QString());
        cel(l, 5, SegundosParaHora(d.total));
        cel(l, 6, mostra(d.faltas));
        cel(l, 7, mostra(d.extras));
        cel(l, 8, mostra(d.folgas));
        cel(l, 9, d.ocorrencia);
        cel(l, 10, d.comentario);
    }
    edtFaltas->setText(SegundosParaHora(m_mes.faltas));
    edtExtras->setText(SegundosParaHora(m_mes.extras));
    edtFolgas->setText(SegundosParaHora(m_mes.folgas));
    edtSaldo->setText(SegundosParaHora(m_mes.saldo));
    edtSaldoAnterior->setText(SegundosParaHora(m_mes.saldoAnterior));
    // The new month may have fewer days: row 30 of a 31-day list does not exist in a 30-day one,
    // and then no row is reselected.
    if (selecionada >= 0 && selecionada < grdPonto->rowCount()) grdPonto->selectRow(selecionada);
    // A carried month keeps its stored balance in step with the sheet.
    m_mudandoTransporte = true;
    // A stored balance for this month is what marks it as carried; the radio buttons only reflect
    // that.
    const bool carregado = SaldoGuardado(funcionario(), MesAno(ano, mes)).has_value();
    if (carregado) {
        rbTransportaSim->setChecked(true);
        TransportaSaldo(funcionario(), MesAno(ano, mes), true, m_mes.saldo);
    } else {
        rbTransportaNao->setChecked(true);
    }
    m_mudandoTransporte = false;
}

// Stores or withdraws the carried balance according to the "Sim" button, using the balance of the
// last calculation.
void TformFuncionarioPonto::rbTransportaClick()
{
    int ano = 0, mes = 0;
    // The first test keeps a call made while CalculaPonto is setting the buttons from writing. The
    // last one keeps m_mes.saldo from being stored under a staff member it was not calculated for.
    if (m_mudandoTransporte || funcionario() <= 0 || !periodo(ano, mes) || !m_calculado) return;
    TransportaSaldo(funcionario(), MesAno(ano, mes), rbTransportaSim->isChecked(), m_mes.saldo);
}

// Gives one panel the behaviour of a modal dialog inside the window. The others should have been
// closed through fechaPaineis first, which is the only place that hides them and enables the
// window again.
void TformFuncionarioPonto::mostraPainel(QGroupBox* painel)
{
    // Only direct children are switched; what lies inside a disabled group follows its parent. The
    // panel's own fields are not touched, so a date disabled by AbreEdicaoPonto stays disabled.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != painel && !qobject_cast<QLayout*>(w)) w->setEnabled(false);
    // An earlier panel may have left this one disabled, so it is enabled explicitly before being
    // shown.
    painel->setEnabled(true);
    painel->show();
}

// Serves both as the cancel action and as the last step of a confirmation. Field values survive
// hiding; each opening handler sets the ones it needs afresh.
void TformFuncionarioPonto::fechaPaineis()
{
    for (QGroupBox* p : {pnlEdicao, pnlOcorrencia, pnlSaldo, pnlInclusao}) p->hide();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->setEnabled(true);
}

// Opens the punch editor in two modes. With dataFixa the date is locked and the day's punches are
// filled in for correction; without it the date is free and the times start blank, even if the day
// already has punches.
void TformFuncionarioPonto::AbreEdicaoPonto(const QDate& dia, bool dataFixa)
{
    if (funcionario() <= 0) return;
    edtEdData->setDate(dia);
    // Set on each opening because fechaPaineis enables only the direct children of the window and
    // would not undo a lock from the previous use.
    edtEdData->setEnabled(!dataFixa);
    const QList<QLineEdit*> eds = {edtEdEntrada1, edtEdSaida1, edtEdEntrada2, edtEdSaida2};
    QList<QTime> pontos;
    for (const Dia& d : m_mes.dias)
        if (d.data == dia) pontos = d.pontos;
    // Fills by position: a day with punches 08:00 and 12:00 fills the first entry and first exit
    // and leaves the second pair blank.
    for (int i = 0; i < eds.size(); ++i) eds[i]->setText(dataFixa && i < pontos.size() ? textoHora(pontos[i]) : QString());
    mostraPainel(pnlEdicao);
    if (edtEdData->isEnabled()) edtEdData->setEnabled(true);
    edtEdEntrada1->setFocus();
}

void TformFuncionarioPonto::btnNovoClick() { AbreEdicaoPonto(DataServidor(), false); }

// Sends all four times in their fixed order, with nullopt for the blanks, so each position keeps
// its meaning when one in the middle is missing. The reload follows the period in edtPeriodo, so a
// punch dated in another month does not appear in the grid.
void TformFuncionarioPonto::btnEdConfirmaClick()
{
    SubstituiPontos(funcionario(), edtEdData->date(),
                    {horaDigitada(edtEdEntrada1), horaDigitada(edtEdSaida1), horaDigitada(edtEdEntrada2), horaDigitada(edtEdSaida2)});
    fechaPaineis();
    CalculaPonto();
}

// Acts on the whole selected day, not on a single punch, and does nothing when no row is current.
void TformFuncionarioPonto::btnExcluirClick()
{
    const QDate dia = diaSelecionado();
    if (!dia.isValid() || funcionario() <= 0) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir os horários selecionados?"))) return;
    ExcluiPontos(funcionario(), dia);
    CalculaPonto();
}

// Clears what was entered last time, so a confirmation cannot reuse an old type, period or
// comment.
void TformFuncionarioPonto::btnOcorrenciasClick()
{
    if (funcionario() <= 0) return;
    edtOcoComentario->clear();
    cbTipo->setCurrentIndex(0);
    cbTurno->setCurrentIndex(0);
    edtOcoInicial->setDate(DataServidor());
    edtOcoFinal->setDate(DataServidor());
    mostraPainel(pnlOcorrencia);
    cbTipo->setFocus();
}

void TformFuncionarioPonto::btnOcoConfirmaClick()
{
    // The panel stays open here, so the dates and comment already typed are kept while the user
    // picks a type.
    if (cbTipo->currentIndex() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Escolha o Tipo!"));
        return;
    }
    IncluiOcorrencias(funcionario(), edtOcoInicial->date(), edtOcoFinal->date(), cbTipo->currentIndex(), cbTurno->currentIndex() + 1,
                      edtOcoComentario->text());
    fechaPaineis();
    CalculaPonto();
}

// Works on the selected grid day, whereas occurrences are entered for a range of dates; clearing a
// range means repeating this for each day.
void TformFuncionarioPonto::btnLimparOcorrenciasClick()
{
    const QDate dia = diaSelecionado();
    if (!dia.isValid() || funcionario() <= 0) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja eliminar as ocorrências do dia selecionado?"))) return;
    LimpaOcorrencias(funcionario(), dia);
    CalculaPonto();
}

// The opening balance of the month on screen is the stored balance of the month before it, so an
// existing one there ends the operation before the panel opens.
void TformFuncionarioPonto::btnSaldoInicialClick()
{
    int ano = 0, mes = 0;
    if (funcionario() <= 0 || !periodo(ano, mes)) return;
    if (SaldoGuardado(funcionario(), MesAnoAnterior(ano, mes))) {
        Dialogos::Mensagem(QStringLiteral("Saldo já existente!"));
        return;
    }
    spnHoras->setValue(0);
    spnMinutos->setValue(0);
    cbTipoSaldo->setCurrentIndex(0);
    mostraPainel(pnlSaldo);
    spnHoras->setFocus();
}

// Stores hours and minutes with a debit flag: 12, 30 and "Débito" go out as 12, 30 and true. The
// sign travels only in the flag, since the spin boxes do not go below zero.
void TformFuncionarioPonto::btnSaldoConfirmaClick()
{
    int ano = 0, mes = 0;
    const bool valido = periodo(ano, mes);
    fechaPaineis();
    // Both fields at zero count as nothing to store, and the panel closes without a message.
    if (!valido || spnHoras->value() + spnMinutos->value() <= 0) return;
    // The existence of a balance is decided again at the moment of writing; a false result gives
    // the same message as the check made on opening.
    if (!GravaSaldoInicial(funcionario(), ano, mes, spnHoras->value(), spnMinutos->value(), cbTipoSaldo->currentIndex() == 1)) {
        Dialogos::Mensagem(QStringLiteral("Saldo já existente!"));
        return;
    }
    CalculaPonto();
}

void TformFuncionarioPonto::btnInclusaoClick()
{
    edtIncInicial->setDate(DataServidor());
    edtIncFinal->setDate(DataServidor());
    lblIncNome->clear();
    mostraPainel(pnlInclusao);
}

void TformFuncionarioPonto::btnIncConfirmaClick()
{
    if (rbIncSelecionado->isChecked() && funcionario() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Não há funcionário selecionado!"));
        return;
    }
    InclusaoAutomatica(rbIncSelecionado->isChecked() ? funcionario() : 0, edtIncInicial->date(), edtIncFinal->date(),
                       [this](const QString& nome) {
                           // Progress callback, given a name to display. setText only schedules a
                           // repaint, which would wait for the event loop while this call is
                           // running; repaint() draws the name at once.
                           lblIncNome->setText(nome);
                           lblIncNome->repaint();
                       });
    fechaPaineis();
}

// Builds the printed sheet purely from its arguments, so any loaded Mes can be laid out without
// the dialog. `transportado` matters only when `saldo` is true, as it just chooses the note beside
// the balance.
Relatorio::Definicao DefinicaoRelatorioPonto(const Mes& m, const QString& periodo, const QString& funcionario, bool saldo,
                                              bool transportado)
{
    using namespace Relatorio;
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relatório de Ponto"), true);
    const double w = ModeloRelatorio::Largura(d);
    d.bandaTitulo.altura = 7;
    d.bandaTitulo.texto({0, 0, 60, 6}, QStringLiteral("Período: ") + periodo);
    d.bandaTitulo.texto({60, 0, w - 60, 6}, QStringLiteral("Funcionário: ") + funcionario);
    // These names are the keys the column list below refers to, and each row is appended in this
    // same order. Overtime comes before absences here, the reverse of the grid.
    auto tabela = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("DIA"), QStringLiteral("E1"), QStringLiteral("S1"),
                                                              QStringLiteral("E2"), QStringLiteral("S2"), QStringLiteral("TOTAL"),
                                                              QStringLiteral("EXTRA"), QStringLiteral("FALTAS"), QStringLiteral("FOLGAS"),
                                                              QStringLiteral("OCORRENCIA")});
    // Table cells are cut to eight characters to suit the narrow columns; the totals in the
    // summary are printed in full.
    auto mostra = [](const std::optional<int>& s) { return s ? SegundosParaHora(*s).left(8) : QString(); };
    for (const Dia& dia : m.dias) {
        QVariantList linha{RotuloDia(dia.data)};
        for (int i = 0; i < 4; ++i) linha << (i < dia.pontos.size() ? dia.pontos[i].toString(QStringLiteral("HH:mm:ss")) : QString());
        linha << SegundosParaHora(dia.total).left(8) << mostra(dia.extras) << mostra(dia.faltas) << mostra(dia.folgas) << dia.ocorrencia;
        tabela->acrescenta(linha);
    }
    d.dados = tabela;
    // The fixed columns add up to 148 (16 for the day, 4 x 17 for punches, 4 x 16 for times) and
    // the occurrences take the remaining width. Changing a width means changing that 148 too.
    ModeloRelatorio::Colunas(d, {{"DIA", "Dia", 16}, {"E1", "1ª Entrada", 17}, {"S1", "1ª Saída", 17}, {"E2", "2ª Entrada", 17},
                                 {"S2", "2ª Saída", 17}, {"TOTAL", "Hrs.Trab.", 16}, {"EXTRA", "Hr.Extra", 16}, {"FALTAS", "Faltas", 16},
                                 {"FOLGAS", "Folgas", 16}, {"OCORRENCIA", "Ocorrências", w - 148}},
                         4.5);
    // The two balance lines take 6 each, hence 12 more than without them.
    d.resumo.altura = saldo ? 52 : 40;
    double y = 2;
    // Each call prints one labelled line and moves y down by 6. After the four fixed lines y is
    // 26, or 38 with the balance, and the signature is placed relative to it.
    auto linha = [&](const QString& rotulo, const QString& valor) {
        d.resumo.texto({0, y, 45, 5}, rotulo).negrito();
        d.resumo.texto({45, y, w - 45, 5}, valor);
        y += 6;
    };
    linha(QStringLiteral("Horas Trabalhadas:"), SegundosParaHora(m.trabalhado));
    linha(QStringLiteral("Horas Extras:"), SegundosParaHora(m.extras));
    linha(QStringLiteral("Faltas:"), SegundosParaHora(m.faltas));
    linha(QStringLiteral("Folgas:"), SegundosParaHora(m.folgas));
    if (saldo) {
        linha(QStringLiteral("Saldo:"), SegundosParaHora(m.saldo) + (transportado ? QStringLiteral("  (à transportar p/próximo mês)")
                                                                              : QStringLiteral("  (Acerto em folha)")));
        linha(QStringLiteral("Saldo Mês Anterior:"), SegundosParaHora(m.saldoAnterior));
    }
    // Starting at w / 2 - 50 with a width of 100 centres the signature block on the page width.
    d.resumo.texto({w / 2 - 50, y + 8, 100, 5}, QStringLiteral("____________________________________")).alinha(Alinhamento::Centro);
    d.resumo.texto({w / 2 - 50, y + 13, 100, 5}, QStringLiteral("Assinatura do Empregado")).alinha(Alinhamento::Centro);
    return d;
}

void TformFuncionarioPonto::btnImprimirClick()
{
    // A change of staff member clears the flag, so the month is loaded before printing. If it is
    // still clear afterwards, no staff member or no valid period was given and nothing is printed.
    if (!m_calculado) CalculaPonto();
    if (!m_calculado) return;
    const bool saldo = Dialogos::Confirma(QStringLiteral("Sair saldo de Horas?"));
    // The period and name are printed as they stand in the controls, and the carry note follows
    // the radio button, which CalculaPonto has matched to the stored state.
    Relatorio::Saida::previa(Relatorio::diagrama(DefinicaoRelatorioPonto(m_mes, edtPeriodo->text(), dblFuncionario->currentText(), saldo,
                                                                         rbTransportaSim->isChecked())),
                             QStringLiteral("Relatório de Ponto"));
}
