/*
 * Edits and prints a pupil's school history, with one tab per series and a choice of two models.
 * mostra finds the pupil and builds the tabs, then carrega reads the chosen series into m_serie,
 * whose lines match the grid rows by index. The header and the subject lines are edited in turns:
 * editando enables one and disables the other, salva writes the header, and postaLinha writes a
 * single line. m_linhaPendente holds the row not yet written, or -1, and m_carregando silences the
 * grid's change signal while code fills it. Actions that read the series again or leave the window
 * post the pending line first, since a reload forgets it.
 */
#include "verticals/school/formEscolaHistorico.h"

#include "framework/MenuPrincipal.h"
#include "framework/ModeloRelatorio.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/Grade.h"
#include "framework/Parametros.h"
#include "framework/geFuncoes.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "verticals/school/GradeEscola.h"
#include "verticals/school/ImpressaoHistorico.h"
#include "verticals/school/formEscola.h"

#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* campoHistorico(QWidget* pai, const char* nome) { return Nomeado(new QLineEdit(pai), nome); }

// Empty or non-numeric text gives 0, which carrega shows as an empty field, so an unset number
// survives a save and a reload.
int numeroHistorico(const QLineEdit* e) { return e->text().trimmed().toInt(); }

// The score cell: what is typed comes out in upper case (accented letters too), six characters.
class MaiusculasHistorico : public QValidator {
public:
    using QValidator::QValidator;
    // The text is changed in place, which QValidator permits, so letters turn to capitals while
    // typing. The length is checked after the conversion, and a seventh character is rejected as
    // it is typed.
    State validate(QString& texto, int&) const override
    {
        texto = texto.toUpper();
        return texto.size() <= 6 ? Acceptable : Invalid;
    }
};

// The values must follow the header labels set in the constructor. ColFaltas must stay last:
// aoEnter treats it as the end of the line, and insereMateria fills cells up to it.
enum ColunaHistorico { ColMateria = 0, ColAprovacao = 1, ColCarga = 2, ColFaltas = 3 };

} // namespace

TformEscolaHistorico::TformEscolaHistorico(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEscolaHistorico"));
    setWindowTitle(QStringLiteral("Histórico Escolar"));
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    eCli = campoHistorico(this, "eCli");
    btnMostrar = Nomeado(new QPushButton(QStringLiteral("Mostrar"), this), "btnMostrar");
    rbModelo1 = Nomeado(new QRadioButton(QStringLiteral("1"), this), "rbModelo1");
    rbModelo2 = Nomeado(new QRadioButton(QStringLiteral("2"), this), "rbModelo2");
    // Set before the toggled signal is connected, so building the window does not trigger a load.
    rbModelo1->setChecked(true);
    topo->addWidget(new QLabel(QStringLiteral("Aluno:"), this));
    topo->addWidget(eCli, 1);
    topo->addWidget(btnMostrar);
    topo->addWidget(new QLabel(QStringLiteral("Modelo"), this));
    topo->addWidget(rbModelo1);
    topo->addWidget(rbModelo2);
    l->addLayout(topo);
    tabSeries = Nomeado(new QTabBar(this), "tabSeries");
    l->addWidget(tabSeries);
    auto* gb = new QGroupBox(this);
    auto* f = new QFormLayout(gb);
    dblEscola = Nomeado(new QComboBox(gb), "dblEscola");
    edtNomeSerie = campoHistorico(gb, "edtNomeSerie");
    edtAno = campoHistorico(gb, "edtAno");
    edtDiasLetivos = campoHistorico(gb, "edtDiasLetivos");
    edtMinimo = campoHistorico(gb, "edtMinimo");
    edtSituacao = campoHistorico(gb, "edtSituacao");
    f->addRow(QStringLiteral("Escola:"), dblEscola);
    f->addRow(QStringLiteral("Série:"), edtNomeSerie);
    f->addRow(QStringLiteral("Ano:"), edtAno);
    f->addRow(QStringLiteral("Dias Letivos:"), edtDiasLetivos);
    f->addRow(QStringLiteral("Mín.Aprov.:"), edtMinimo);
    f->addRow(QStringLiteral("Situação:"), edtSituacao);
    auto* bc = new QHBoxLayout;
    btnAlterar = Nomeado(new QPushButton(QStringLiteral("Alterar/Incluir"), gb), "btnAlterar");
    btnSalvar = Nomeado(new QPushButton(QStringLiteral("Salvar"), gb), "btnSalvar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("Cancelar"), gb), "btnCancelar");
    SetHint(btnSalvar, QStringLiteral("Salvar a inclusão ou alteração"));
    SetHint(btnCancelar, QStringLiteral("Cancelar a inclusão ou alteração"));
    bc->addWidget(btnAlterar);
    bc->addWidget(btnSalvar);
    bc->addWidget(btnCancelar);
    bc->addStretch();
    f->addRow(bc);
    l->addWidget(gb);
    auto* gm = new QGroupBox(QStringLiteral("Matérias"), this);
    auto* lm = new QVBoxLayout(gm);
    dbgMaterias = Nomeado(new QTableWidget(0, 4, gm), "dbgMaterias");
    dbgMaterias->setHorizontalHeaderLabels({QStringLiteral("Disciplina"), QStringLiteral("Pontuação"), QStringLiteral("Carga Horária"), QStringLiteral("Faltas")});
    dbgMaterias->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Cells open with the edit key or from code, not by typing. Otherwise the letters I, A and E
    // would start an edit instead of reaching the shortcuts in eventFilter.
    dbgMaterias->setEditTriggers(QAbstractItemView::EditKeyPressed);
    lm->addWidget(dbgMaterias);
    auto* bm = new QHBoxLayout;
    btnInsereMateria = Nomeado(new QPushButton(QStringLiteral("Inserir"), gm), "btnInsereMateria");
    btnAlteraMateria = Nomeado(new QPushButton(QStringLiteral("Alterar"), gm), "btnAlteraMateria");
    btnExcluiMateria = Nomeado(new QPushButton(QStringLiteral("Excluir"), gm), "btnExcluiMateria");
    SetHint(btnInsereMateria, QStringLiteral("Inserir uma Disciplina - Atalho: \"I\""));
    SetHint(btnAlteraMateria, QStringLiteral("Alterar uma Disciplina - Atalho: \"A\""));
    SetHint(btnExcluiMateria, QStringLiteral("Excluir uma Disciplina -  Atalho: \"E\""));
    for (QPushButton* x : {btnInsereMateria, btnAlteraMateria, btnExcluiMateria}) {
        x->setFocusPolicy(Qt::NoFocus);   // the grid keeps the focus its Delete question needs
        bm->addWidget(x);
    }
    lblDica = Nomeado(new QLabel(gm), "lblDica");
    bm->addWidget(lblDica, 1);
    lm->addLayout(bm);
    l->addWidget(gm, 1);
    memObservacao = Nomeado(new QPlainTextEdit(this), "memObservacao");
    memObservacao->setMaximumHeight(70);
    l->addWidget(new QLabel(QStringLiteral("Observação - Será impresso somente 4 linhas"), this));
    l->addWidget(memObservacao);
    auto* b = new QHBoxLayout;
    btnEscola = Nomeado(new QPushButton(QStringLiteral("&Escola"), this), "btnEscola");
    btnSerie = Nomeado(new QPushButton(QStringLiteral("&Série"), this), "btnSerie");
    btnDisciplina = Nomeado(new QPushButton(QStringLiteral("&Disciplina"), this), "btnDisciplina");
    btnHistorico = Nomeado(new QPushButton(QStringLiteral("Histórico"), this), "btnHistorico");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    for (QPushButton* r : {btnEscola, btnSerie, btnDisciplina}) b->addWidget(r);
    b->addStretch();
    b->addWidget(btnHistorico);
    b->addWidget(btnFechar);
    l->addLayout(b);

    // The blank school holds key 0; it is also where a stored school that is no longer registered
    // ends up.
    dblEscola->addItem(QString(), 0);
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODESCOLA, NOME FROM ESC_ESCOLA ORDER BY NOME"));
        while (q.next()) dblEscola->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    }
    connect(btnMostrar, &QPushButton::clicked, this, [this] { PassoEscola([this] { mostra(); }); });
    // Shared by the tabs and the model buttons. The pending line is written before carrega
    // replaces m_serie, because postaLinha still needs the idHistorico of the series the line
    // belongs to.
    auto outraSerie = [this] {
        PassoEscola([this] {
            if (postaLinha()) carrega();
        });
    };
    connect(tabSeries, &QTabBar::currentChanged, this, outraSerie);
    // One connection covers both directions: choosing model 2 unchecks this button and also emits
    // toggled. Connecting the second button too would load twice.
    connect(rbModelo1, &QRadioButton::toggled, this, outraSerie);
    // The grid is disabled while the header is edited, so a half-typed line has to be written
    // before the switch.
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        PassoEscola([this] {
            if (postaLinha()) editando(true);
        });
    });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { PassoEscola([this] { salva(); }); });
    // Cancelling reads the series again, which replaces the typed header and ends the editing
    // state.
    connect(btnCancelar, &QPushButton::clicked, this, [this] { PassoEscola([this] { carrega(); }); });
    connect(btnHistorico, &QPushButton::clicked, this, [this] { PassoEscola([this] { imprime(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEscola, &QPushButton::clicked, this, [this] { PassoEscola([this] { abreRegistro("Escolas1Click"); }); });
    connect(btnSerie, &QPushButton::clicked, this, [this] { PassoEscola([this] { abreRegistro("Series1Click"); }); });
    connect(btnDisciplina, &QPushButton::clicked, this, [this] { PassoEscola([this] { abreRegistro("Disciplinas1Click"); }); });
    connect(btnInsereMateria, &QPushButton::clicked, this, [this] { PassoEscola([this] { insereMateria(); }); });
    connect(btnAlteraMateria, &QPushButton::clicked, this, [this] { PassoEscola([this] { alteraMateria(); }); });
    connect(btnExcluiMateria, &QPushButton::clicked, this, [this] { PassoEscola([this] { excluiMateria(); }); });

    m_delegado = new DelegadoEscola(dbgMaterias);
    m_delegado->aoEnter = [this](const QModelIndex& i) { PassoEscola([this, i] { aoEnter(i.row(), i.column()); }); };
    // Each column gets its own editor: a list of the registered subjects for the first, and a line
    // edit with a validator for the others. The subject list is queried each time it opens, so
    // newly registered subjects appear without reopening the window.
    m_delegado->criaEditor = [this](QWidget* pai, const QModelIndex& i) -> QWidget* {
        if (i.column() == ColMateria) {
            auto* c = new QComboBox(pai);
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODMATERIA, NOME FROM ESC_MATERIA ORDER BY NOME"));
            while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
            return c;
        }
        auto* e = new QLineEdit(pai);
        if (i.column() == ColAprovacao) e->setValidator(new MaiusculasHistorico(e));
        // Up to four digits, then optionally a colon and up to two more: "1200" and "80:30" are
        // accepted, "12000" is not. The absences column below allows three digits before the
        // colon. Empty text passes in both.
        if (i.column() == ColCarga) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}(:\\d{0,2})?")), e));
        if (i.column() == ColFaltas) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}(:\\d{0,2})?")), e));
        return e;
    };
    // Key presses go to the grid while it has the focus, so the dialog has to watch them through a
    // filter to offer the letter shortcuts.
    dbgMaterias->installEventFilter(this);
    // The first change made by the user marks the row as pending. Cells filled by code are ignored
    // through m_carregando, and a row already pending is not replaced by another.
    connect(dbgMaterias, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (!m_carregando && m_linhaPendente < 0) m_linhaPendente = i->row();
    });
    // Leaving the pending row writes it. The test against the previous row matters when inserting:
    // with new row 4 pending, moving from row 2 to row 4 must not post it, or it would be dropped
    // for lacking a subject; moving from 4 to 3 does post it.
    connect(dbgMaterias, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior, int) {
        if (linha != anterior && m_linhaPendente >= 0 && m_linhaPendente == anterior) PassoEscola([this] { postaLinha(); });
    });
    // The hint line: the hint of the grid button under the mouse.
    auto* dica = new QTimer(this);
    connect(dica, &QTimer::timeout, this, [this] {
        // Stays empty when the mouse is over none of the buttons, which clears the label on the
        // next tick.
        QString t;
        for (QPushButton* x : {btnInsereMateria, btnAlteraMateria, btnExcluiMateria})
            if (x->isVisible() && x->rect().contains(x->mapFromGlobal(QCursor::pos()))) t = x->toolTip();
        lblDica->setText(t);
    });
    dica->start(100);
    // The window opens with nothing to edit: without a pupil even the alter button stays disabled.
    editando(false);
    resize(720, 640);
}

// LeSerie, GravaSerie and Impressao all receive this number, so what is read, written and printed
// follows the selected model.
int TformEscolaHistorico::modelo() const { return rbModelo2->isChecked() ? 2 : 1; }

// The key of the series is stored as tab data; the tab's position is no substitute, since tabs are
// sorted by name. Without tabs the result is 0, which callers take as no series.
int TformEscolaHistorico::serieAtual() const { return tabSeries->count() > 0 ? tabSeries->tabData(tabSeries->currentIndex()).toInt() : 0; }

// Text in the field is searched again on each call. An empty field keeps the pupil already chosen
// and just rebuilds the view.
void TformEscolaHistorico::mostra()
{
    if (!eCli->text().trimmed().isEmpty()) {
        const QString nome = BuscaNomeCliFor(eCli);
        // The search leaves the key in this Tag and returns only the name, so it is read right
        // away; a missing data module counts as not found.
        const int id = dmCLF ? dmCLF->cdsAchaCliforNOME.Tag : 0;
        m_idCliFor = id > 0 ? id : 0;
        if (m_idCliFor > 0) eCli->setText(nome);
    }
    if (m_idCliFor <= 0) {
        Dialogos::Mensagem(QStringLiteral("Selecione o aluno!"));
        eCli->setFocus();
        return;
    }
    if (!montaAbas()) return;
    tabSeries->setCurrentIndex(0);
    // The remark belongs to the pupil, not to the series, so it is read here and not when changing
    // tabs.
    memObservacao->setPlainText(Historico::LeObservacao(m_idCliFor));
    // Called explicitly because montaAbas selects its first tab with signals blocked, and setting
    // the same index again announces nothing.
    carrega();
}

bool TformEscolaHistorico::montaAbas()
{
    // Removing and adding tabs changes the current one several times. Unblocked, each change would
    // run a load against a half-built list.
    QSignalBlocker bloqueio(tabSeries);
    while (tabSeries->count() > 0) tabSeries->removeTab(0);
    // Without a registered series there is nothing to attach a history to; the false result makes
    // the callers stop before loading.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODSERIE, NOME FROM ESC_SERIE ORDER BY NOME"));
    while (q.next()) tabSeries->setTabData(tabSeries->addTab(q.value(1).toString().trimmed() + QStringLiteral("   ")), q.value(0).toInt());
    if (tabSeries->count() == 0) {
        Dialogos::Mensagem(QStringLiteral("Cadastre todas as séries!"));
        return false;
    }
    return true;
}

// A register of the main menu; afterwards the schools' list, the series' tabs and the subject lines
// are read again, the series on screen kept when it still exists.
void TformEscolaHistorico::abreRegistro(const char* acao)
{
    // The reload at the end forgets a pending line, so it is written before the register opens.
    if (!postaLinha()) return;
    MenuPrincipal::Executa(QLatin1String(acao));
    // The chosen school is remembered by key, since clear() empties the list and positions may
    // shift after a change in the register.
    const int escola = dblEscola->currentData().toInt();
    {
        QSignalBlocker b(dblEscola);
        dblEscola->clear();
        dblEscola->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODESCOLA, NOME FROM ESC_ESCOLA ORDER BY NOME"));
        while (q.next()) dblEscola->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        // A school deleted meanwhile gives -1, which qMax turns into the blank item at 0.
        dblEscola->setCurrentIndex(qMax(0, dblEscola->findData(escola)));
    }
    // A header being typed keeps what was typed; only the schools' list is new to it.
    if (m_idCliFor <= 0 || btnSalvar->isEnabled()) return;
    // Taken before montaAbas throws the tabs away. If the series has been deleted, the loop below
    // finds no match and the first tab stays selected.
    const int serie = serieAtual();
    if (!montaAbas()) return;
    for (int i = 0; i < tabSeries->count(); ++i)
        if (tabSeries->tabData(i).toInt() == serie) {
            // The selection is made silently because carrega is called once after the loop; the
            // signal would cause a second load.
            QSignalBlocker b(tabSeries);
            tabSeries->setCurrentIndex(i);
        }
    carrega();
}

// Replaces m_serie with what is stored for the pupil, series and model, refreshes header and grid,
// and ends header editing. Unsaved header text is lost. Without a pupil or a series it leaves the
// screen as it is.
void TformEscolaHistorico::carrega()
{
    if (m_idCliFor <= 0 || serieAtual() <= 0) return;
    m_serie = Historico::LeSerie(m_idCliFor, serieAtual(), modelo());
    dblEscola->setCurrentIndex(qMax(0, dblEscola->findData(m_serie.codEscola)));
    edtNomeSerie->setText(m_serie.nomeSerie);
    // Zero stands for not filled in and shows as an empty field; numeroHistorico turns that back
    // into 0 on saving.
    edtAno->setText(m_serie.ano > 0 ? QString::number(m_serie.ano) : QString());
    edtDiasLetivos->setText(m_serie.diasLetivos > 0 ? QString::number(m_serie.diasLetivos) : QString());
    edtMinimo->setText(m_serie.minimo > 0 ? QString::number(m_serie.minimo) : QString());
    edtSituacao->setText(m_serie.resultado);
    mostraLinhas();
    editando(false);
}

void TformEscolaHistorico::mostraLinhas()
{
    // The flag stays up until the grid is complete, otherwise the first setItem would mark row 0
    // as changed by the user.
    m_carregando = true;
    // Any unwritten line is forgotten here, which is why callers post it beforehand.
    m_linhaPendente = -1;
    dbgMaterias->setRowCount(int(m_serie.linhas.size()));
    for (int r = 0; r < m_serie.linhas.size(); ++r) {
        const Historico::Linha& x = m_serie.linhas[r];
        auto* nome = new QTableWidgetItem(x.materia);
        // The subject's key travels with the cell in UserRole; postaLinha reads it from there,
        // since the visible text is just the name.
        nome->setData(Qt::UserRole, x.codMateria);
        // The subject of a listed line is fixed. It can be chosen only while the line is new, in
        // the cell created by insereMateria.
        nome->setFlags(nome->flags() & ~Qt::ItemIsEditable);
        dbgMaterias->setItem(r, ColMateria, nome);
        dbgMaterias->setItem(r, ColAprovacao, new QTableWidgetItem(x.aprovacao));
        dbgMaterias->setItem(r, ColCarga, new QTableWidgetItem(x.cargaHoraria.trimmed()));
        dbgMaterias->setItem(r, ColFaltas, new QTableWidgetItem(x.faltas.trimmed()));
    }
    m_carregando = false;
}

// The single place that decides what is enabled. Header editing also locks the pupil field and the
// show button, so the pupil cannot change under a header being typed.
void TformEscolaHistorico::editando(bool sim)
{
    for (QWidget* w : std::initializer_list<QWidget*>{dblEscola, edtNomeSerie, edtAno, edtDiasLetivos, edtMinimo, edtSituacao, memObservacao, btnSalvar,
                                                      btnCancelar})
        w->setEnabled(sim);
    btnAlterar->setEnabled(!sim && m_idCliFor > 0 && serieAtual() > 0);
    eCli->setEnabled(!sim);
    btnMostrar->setEnabled(!sim);
    // The subjects are typed only while the header is not, and once the series is written.
    const bool linhas = !sim && m_serie.idHistorico > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{dbgMaterias, btnInsereMateria, btnAlteraMateria, btnExcluiMateria}) w->setEnabled(linhas);
    if (sim) {
        // For a series not yet recorded the tab caption is proposed as its name: trimmed of the
        // padding added by montaAbas, in capitals and at most 15 characters, so "Primeira   "
        // gives "PRIMEIRA". A name already typed or stored is kept.
        if (m_serie.idHistorico <= 0 && edtNomeSerie->text().trimmed().isEmpty())
            edtNomeSerie->setText(tabSeries->tabText(tabSeries->currentIndex()).trimmed().toUpper().left(15));
        dblEscola->setFocus();
    }
}

void TformEscolaHistorico::salva()
{
    if (!postaLinha()) return;
    // Works on a copy: if the write is refused, m_serie still describes what is stored, and the
    // header fields keep what was typed.
    Historico::Serie s = m_serie;
    s.codEscola = dblEscola->currentData().toInt();
    s.nomeSerie = edtNomeSerie->text().trimmed().toUpper();
    s.ano = numeroHistorico(edtAno);
    s.diasLetivos = numeroHistorico(edtDiasLetivos);
    s.minimo = numeroHistorico(edtMinimo);
    s.resultado = edtSituacao->text().trimmed().toUpper();
    s.linhas.clear();   // each line was written as it was typed
    Historico::GravaSerie(m_idCliFor, serieAtual(), modelo(), s, memObservacao->toPlainText());
    // Reading back brings the idHistorico of a series saved for the first time. Without it
    // editando would leave the subject grid disabled.
    carrega();
    if (dbgMaterias->rowCount() > 0) VaiParaCelula(dbgMaterias, 0, ColAprovacao, true);
}

// Writes the pending row, if there is one. All returns are true: nothing was pending, an empty new
// line was dropped, or the line was written. Should GravaLinha throw, the row is still marked as
// pending, so the next attempt posts it again.
bool TformEscolaHistorico::postaLinha()
{
    const int r = m_linhaPendente;
    // Also covers an index left over from a grid that has since become shorter; it is forgotten
    // instead of read.
    if (r < 0 || r >= dbgMaterias->rowCount()) {
        m_linhaPendente = -1;
        return true;
    }
    // A row beyond the known lines is a new one and starts from an empty record; an existing row
    // keeps fields the grid does not show, such as idDetalhe.
    Historico::Linha l = r < m_serie.linhas.size() ? m_serie.linhas[r] : Historico::Linha{};
    auto texto = [this, r](int c) { return dbgMaterias->item(r, c) ? dbgMaterias->item(r, c)->text() : QString(); };
    l.codMateria = dbgMaterias->item(r, ColMateria) ? dbgMaterias->item(r, ColMateria)->data(Qt::UserRole).toInt() : 0;
    if (l.idDetalhe <= 0 && l.codMateria <= 0) {
        // A new line left without its subject is dropped, as an empty insert is cancelled.
        m_linhaPendente = -1;
        // The pending mark is already cleared, so the row change caused by removing the current
        // row does not lead back into this method.
        m_carregando = true;
        dbgMaterias->removeRow(r);
        m_carregando = false;
        return true;
    }
    l.materia = texto(ColMateria);
    l.aprovacao = texto(ColAprovacao);
    l.cargaHoraria = texto(ColCarga);
    l.faltas = texto(ColFaltas);
    Historico::GravaLinha(m_serie.idHistorico, l);
    m_linhaPendente = -1;
    // The times and the score are brought to their final form here so that screen and memory need
    // no fresh read. The lengths 4 and 3 match the digits the editors allow before the colon.
    l.cargaHoraria = Historico::TempoGravado(l.cargaHoraria, 4);
    l.faltas = Historico::TempoGravado(l.faltas, 3);
    l.aprovacao = l.aprovacao.trimmed().toUpper();
    // Replacing or appending keeps m_serie.linhas and the grid rows at the same indexes, which
    // later edits and deletions rely on.
    if (r < m_serie.linhas.size())
        m_serie.linhas[r] = l;
    else
        m_serie.linhas << l;
    m_carregando = true;
    // Once written, the subject is locked like those of loaded lines. The flag prevents these
    // corrections from marking the row as pending again.
    dbgMaterias->item(r, ColMateria)->setFlags(dbgMaterias->item(r, ColMateria)->flags() & ~Qt::ItemIsEditable);
    dbgMaterias->item(r, ColCarga)->setText(l.cargaHoraria);
    dbgMaterias->item(r, ColFaltas)->setText(l.faltas);
    dbgMaterias->item(r, ColAprovacao)->setText(l.aprovacao);
    m_carregando = false;
    return true;
}

// Needs a saved series, as lines are written under its idHistorico. The previous line is posted
// first because only one row can be pending at a time.
void TformEscolaHistorico::insereMateria()
{
    if (m_serie.idHistorico <= 0 || !postaLinha()) return;
    const int r = dbgMaterias->rowCount();
    m_carregando = true;
    dbgMaterias->insertRow(r);
    auto* nome = new QTableWidgetItem;
    // Key 0 means no subject chosen yet; if it is still 0 when the line is posted, the line is
    // dropped.
    nome->setData(Qt::UserRole, 0);
    dbgMaterias->setItem(r, ColMateria, nome);
    for (int c = ColAprovacao; c <= ColFaltas; ++c) dbgMaterias->setItem(r, c, new QTableWidgetItem);
    m_carregando = false;
    // Set by hand since the change signal was silenced, and before the cursor moves. An inserted
    // line counts as pending even if nothing is typed, which is how an abandoned one gets removed.
    m_linhaPendente = r;
    dbgMaterias->setFocus();
    VaiParaCelula(dbgMaterias, r, ColMateria, true);
    // The subject's list opens at once.
    if (auto* c = qobject_cast<QComboBox*>(dbgMaterias->indexWidget(dbgMaterias->model()->index(r, ColMateria)))) c->showPopup();
}

void TformEscolaHistorico::alteraMateria()
{
    if (m_serie.idHistorico <= 0 || dbgMaterias->rowCount() == 0) return;
    // Without a current row the index is -1 and the first line is used. Editing starts at the
    // score because the subject of an existing line is locked.
    const int r = qMax(0, dbgMaterias->currentRow());
    dbgMaterias->setFocus();
    VaiParaCelula(dbgMaterias, r, ColAprovacao, true);
}

void TformEscolaHistorico::excluiMateria()
{
    // Deletion is offered only while the grid has the focus. The buttons refuse focus, so clicking
    // one does not take it away.
    if (m_serie.idHistorico <= 0 || dbgMaterias->rowCount() == 0 || !dbgMaterias->hasFocus()) return;
    const int r = dbgMaterias->currentRow();
    if (r < 0 || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    // A line never stored has no idDetalhe and nothing to delete in the database; just its grid
    // row goes.
    if (r < m_serie.linhas.size() && m_serie.linhas[r].idDetalhe > 0) {
        Historico::ExcluiLinha(m_serie.idHistorico, m_serie.linhas[r].idDetalhe);
        m_serie.linhas.removeAt(r);
    }
    // Cleared before the row is removed; otherwise leaving the row could post the very line being
    // deleted.
    m_linhaPendente = -1;
    m_carregando = true;
    dbgMaterias->removeRow(r);
    m_carregando = false;
}

// Enter walks from subject to score, hours and absences, opening each cell. On the last column the
// line is written and the cursor stays.
void TformEscolaHistorico::aoEnter(int linha, int coluna)
{
    if (coluna < ColFaltas) {
        // The row is marked even when no text changed, so going through a line with Enter writes
        // it again at the end.
        if (m_linhaPendente < 0) m_linhaPendente = linha;
        VaiParaCelula(dbgMaterias, linha, coluna + 1, true);
        return;
    }
    if (m_linhaPendente < 0) m_linhaPendente = linha;
    postaLinha();
}

bool TformEscolaHistorico::eventFilter(QObject* objeto, QEvent* evento)
{
    // I, A and E press the grid's buttons (keys reach the grid itself only while no cell is open).
    if (objeto == dbgMaterias && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Combinations with Ctrl or Alt are left to their usual meaning; Shift is allowed, so
        // capital letters work too. Returning true on a match keeps the grid from also using the
        // letter to search its items.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            AtalhoBotoesGrade(k->key(), btnInsereMateria, btnAlteraMateria, btnExcluiMateria))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// The close button and Esc both arrive here. If the pending line cannot be written the window
// stays open, so it can be corrected.
void TformEscolaHistorico::reject()
{
    if (PassoEscola([this] { postaLinha(); })) QDialog::reject();
}

void TformEscolaHistorico::imprime()
{
    if (m_idCliFor <= 0) {
        Dialogos::Mensagem(QStringLiteral("Selecione o aluno!"));
        return;
    }
    // Impressao gets just the pupil and the model and not the lines on screen, so a line still
    // pending would be missing from the paper.
    if (!postaLinha()) return;
    const ParametrosLidos p({QStringLiteral("EE_SECRETARIA"), QStringLiteral("EE_DIRETORA"), QStringLiteral("EE_PORTARIA1"),
                             QStringLiteral("EE_PORTARIA2")});
    ImpressaoHistorico::Cabecalho c;
    c.secretaria = p[QStringLiteral("EE_SECRETARIA")].Texto();
    c.diretora = p[QStringLiteral("EE_DIRETORA")].Texto();
    // Trimming takes away the joining space when either part is empty.
    c.portaria = (p[QStringLiteral("EE_PORTARIA1")].Texto() + QLatin1Char(' ') + p[QStringLiteral("EE_PORTARIA2")].Texto()).trimmed();
    c.endereco = TformgeImpressao::EnderecoEmpresa ? TformgeImpressao::EnderecoEmpresa() : QString();
    c.cidade = ModeloRelatorio::CidadeEmpresa();
    c.data = DataServidor();
    c.logotipo = PegaLogomarca();
    // No series is passed: the print covers the pupil's history in the selected model, not just
    // the open tab.
    const Relatorio::Definicao d = ImpressaoHistorico::Definicao(Historico::Impressao(m_idCliFor, modelo()), c);
    Relatorio::Saida::previa(Relatorio::diagrama(d), d.titulo);
    // Reads the current series again once the preview call returns, which also ends any header
    // editing in progress.
    carrega();
}
