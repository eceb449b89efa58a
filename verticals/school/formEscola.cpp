/*
 * Builds the grade entry, report card, class diary and receivables windows, plus the helpers they
 * share. Work started by the buttons runs inside PassoEscola, so a refusal thrown deep in a step
 * becomes a message instead of an exception crossing the Qt event loop. Combos filled here carry
 * the database key as item data and 0 for the blank item, so a value of 0 or less reads as nothing
 * chosen. Grade entry alternates between two states: filtra locks the filter and fills the grid,
 * confirma writes the grid, and volta returns to the filter. The printing windows copy their
 * widgets into a header or filter structure, build a definition from it, lay it out and open a
 * preview.
 */
#include "verticals/school/formEscola.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "verticals/school/Boletim.h"
#include "verticals/school/ContasTurma.h"
#include "verticals/school/Diario.h"
#include "verticals/school/GradeEscola.h"
#include "verticals/school/ImpressaoBoletim.h"
#include "verticals/school/ImpressaoDiario.h"
#include "verticals/school/RecusaEscola.h"
#include "verticals/support/JanelasSuporte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The query must give the key in column 0 and the caption in column 1. It runs without parameters,
// so callers pass constant text. The blank first item holds 0, which is what currentData().toInt()
// returns until a real row is chosen.
void preencheCaixaEscola(QComboBox* caixa, const QString& sql)
{
    caixa->clear();
    caixa->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) caixa->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}

QSpinBox* anoEscola(QWidget* pai, int ano)
{
    auto* s = Nomeado(new QSpinBox(pai), "speAno");
    // The range goes before the value: a new QSpinBox stops at 99, so setting 2024 first would be
    // clamped to 99. With this range a year below 1990 becomes 1990.
    s->setRange(1990, 2100);
    s->setValue(ano);
    return s;
}

// The button's parent is also the context of the connection, so the click handler disappears with
// the window whose members the action uses.
QPushButton* botaoEscola(QWidget* pai, const char* nome, const QString& legenda, std::function<void()> acao)
{
    auto* b = Nomeado(new QPushButton(legenda, pai), nome);
    // The action is captured by copy because the parameter is gone once this function returns,
    // while clicks come later.
    QObject::connect(b, &QPushButton::clicked, pai, [acao] { PassoEscola(acao); });
    return b;
}

} // namespace

// A refusal is caught inside the step given to ExecutaPassoSuporte, which therefore sees a normal
// return. The separate flag is what still tells the caller that the step did not finish; without
// it a refused save would count as done and the report card window would close on it.
bool PassoEscola(const std::function<void()>& passo)
{
    bool recusado = false;
    const bool feito = ExecutaPassoSuporte([&] {
        try {
            passo();
        } catch (const Escola::Recusa& r) {
            recusado = true;
            Dialogos::Mensagem(r.mensagem());
        }
    });
    return feito && !recusado;
}

// The class that was selected stays selected if it also appears in the new list; otherwise the
// combo falls back to the blank item. A class belongs to the year in which it starts: one starting
// on 31 December 2024 is listed under 2024, even if it runs into 2025.
void PreencheTurmasDoAno(QComboBox* caixa, int ano)
{
    // Must be read before clear(), which discards the current item and its key.
    const int atual = caixa->currentData().toInt();
    caixa->clear();
    caixa->addItem(QString(), 0);
    // The LEFT JOIN keeps classes that have no course; an inner join would drop them from the
    // list.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.CODTURMA, T.NOME, C.NOME FROM ESC_TURMA T LEFT JOIN ESC_CURSO C ON C.CODCURSO = T.CODCURSO "
                                                "WHERE T.DTINICIO BETWEEN ? AND ? ORDER BY T.NOME"),
                                 {QDate(ano, 1, 1), QDate(ano, 12, 31)});
    while (q.next()) {
        const QString curso = q.value(2).toString().trimmed();
        // A class "5A" with course "Fundamental" shows as "5A - Fundamental"; without a course it
        // shows as plain "5A", with no dangling dash.
        caixa->addItem(q.value(1).toString().trimmed() + (curso.isEmpty() ? QString() : QStringLiteral(" - ") + curso), q.value(0).toInt());
    }
    // findData gives -1 when the earlier class is not in this year, and 0 when the blank item was
    // selected; both end on the blank item.
    const int i = caixa->findData(atual);
    caixa->setCurrentIndex(i > 0 ? i : 0);
}

// The two pointers are output parameters: the dialogs pass their own members and may use them as
// soon as this returns. The rows are appended to the form, year first, which matters to callers
// that insert rows by position.
void AnoETurma(QWidget* pai, QFormLayout* f, int ano, QSpinBox*& speAno, QComboBox*& dblTurma, const QString& rotuloAno,
               const QString& rotuloTurma)
{
    speAno = anoEscola(pai, ano);
    f->addRow(rotuloAno, speAno);
    dblTurma = Nomeado(new QComboBox(pai), "dblTurma");
    // The first fill is explicit because the spin box got its value before the signal was
    // connected, so no change will announce it.
    PreencheTurmasDoAno(dblTurma, ano);
    f->addRow(rotuloTurma, dblTurma);
    QComboBox* turma = dblTurma;
    // The handler keeps its own copy of the combo pointer, since it outlives this call. The combo
    // is also the context object, so the connection ends when the combo is destroyed.
    QObject::connect(speAno, qOverload<int>(&QSpinBox::valueChanged), turma, [turma](int a) { PreencheTurmasDoAno(turma, a); });
}

// --- grade entry --------------------------------------------------------------------------------

TformEscolaBoletim::TformEscolaBoletim(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEscolaBoletim"));
    setWindowTitle(QStringLiteral("Boletim"));
    auto* l = new QVBoxLayout(this);
    gbFiltro = Nomeado(new QGroupBox(QStringLiteral("Filtro"), this), "gbFiltro");
    auto* f = new QFormLayout(gbFiltro);
    AnoETurma(gbFiltro, f, DataServidor().year(), speAno, dblTurma);
    dblDivisao = Nomeado(new QComboBox(gbFiltro), "dblDivisao");
    preencheCaixaEscola(dblDivisao, QStringLiteral("SELECT CODDIVISAO, NOME FROM ESC_DIVISAO ORDER BY NOME"));
    // Row 1 falls between the year and the class that AnoETurma has just added, giving the order
    // year, division, class, subject.
    f->insertRow(1, QStringLiteral("Referente ao:"), dblDivisao);
    dblMateria = Nomeado(new QComboBox(gbFiltro), "dblMateria");
    // Grades are entered for subjects with codes up to 8; the class diary lists subjects without
    // this limit.
    preencheCaixaEscola(dblMateria, QStringLiteral("SELECT CODMATERIA, NOME FROM ESC_MATERIA WHERE CODMATERIA <= 8 ORDER BY NOME"));
    f->addRow(QStringLiteral("Matéria:"), dblMateria);
    auto* bf = new QHBoxLayout;
    btnFiltrar = botaoEscola(gbFiltro, "btnFiltrar", QStringLiteral("&Filtrar"), [this] { filtra(); });
    // Clearing resets the three combos and leaves the year alone, so the class list does not have
    // to be read again.
    btnLimpar = botaoEscola(gbFiltro, "btnLimpar", QStringLiteral("&Limpar"), [this] {
        for (QComboBox* c : {dblDivisao, dblTurma, dblMateria}) c->setCurrentIndex(0);
        dblDivisao->setFocus();
    });
    bf->addStretch();
    bf->addWidget(btnFiltrar);
    bf->addWidget(btnLimpar);
    f->addRow(bf);
    l->addWidget(gbFiltro);

    gbAlunos = Nomeado(new QGroupBox(QStringLiteral("Alunos"), this), "gbAlunos");
    auto* g = new QVBoxLayout(gbAlunos);
    dbgAlunos = Nomeado(new QTableWidget(0, 4, gbAlunos), "dbgAlunos");
    // Column positions are fixed by contract: filtra fills them, confirma reads 2 and 3, and the
    // Enter handler moves between 2 and 3. The title of column 2 is replaced by filtra according
    // to the subject.
    dbgAlunos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome do Aluno"), QStringLiteral("Nota"), QStringLiteral("Nº Faltas")});
    dbgAlunos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    dbgAlunos->setAlternatingRowColors(true);
    dbgAlunos->setStyleSheet(QStringLiteral("QTableWidget { alternate-background-color: rgb(213, 234, 255); }"));
    // Enter: from the grade to the absences, from the absences to the next pupil's grade.
    auto* delegado = new DelegadoEscola(dbgAlunos);
    delegado->aoEnter = [this](const QModelIndex& i) {
        if (i.column() == 2) VaiParaCelula(dbgAlunos, i.row(), 3, false);
        if (i.column() == 3) VaiParaCelula(dbgAlunos, i.row() + 1, 2, false);
    };
    g->addWidget(dbgAlunos);
    l->addWidget(gbAlunos, 1);
    auto* b = new QHBoxLayout;
    btnConfirma = botaoEscola(this, "btnConfirma", QStringLiteral("Confirma"), [this] { confirma(); });
    btnCancela = botaoEscola(this, "btnCancela", QStringLiteral("Cancela"), [this] { volta(); });
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // Closing writes nothing: grades typed since the last confirmation are dropped with the grid.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    b->addStretch();
    b->addWidget(btnConfirma);
    b->addWidget(btnCancela);
    b->addWidget(btnFechar);
    l->addLayout(b);
    // Puts the window in its filter state. It has to come after the grid and the buttons are
    // created, because volta touches them.
    volta();
    resize(620, 520);
}

// Tells whether the subject is graded with text instead of a number: NUMERICO equal to "N" means
// text. Any other value, NULL or an unknown subject counts as numeric. It is asked from the
// database at both load and save, and both get the same subject because the filter is locked in
// between.
bool TformEscolaBoletim::conceito() const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERICO FROM ESC_MATERIA WHERE CODMATERIA = ?"), {dblMateria->currentData().toInt()});
    return q.next() && q.value(0).toString().trimmed() == QLatin1String("N");
}

void TformEscolaBoletim::filtra()
{
    // All three keys are needed since together they identify the set of grades, both when listing
    // here and when writing in confirma.
    if (dblDivisao->currentData().toInt() <= 0 || dblTurma->currentData().toInt() <= 0 || dblMateria->currentData().toInt() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Todos os campos são obrigatórios!"));
        return;
    }
    const bool porConceito = conceito();
    const QList<Boletim::Nota> notas =
        Boletim::ListaNotas(dblTurma->currentData().toInt(), dblMateria->currentData().toInt(), dblDivisao->currentData().toInt());
    dbgAlunos->setHorizontalHeaderItem(2, new QTableWidgetItem(porConceito ? QStringLiteral("Conceito") : QStringLiteral("Nota")));
    dbgAlunos->setRowCount(int(notas.size()));
    // m_alunos runs parallel to the grid: entry r is the pupil of row r. It is refilled with the
    // rows, and confirma takes the pupil's key from it, not from the cell text.
    m_alunos.clear();
    auto celula = [](const QString& t, bool editavel) {
        auto* i = new QTableWidgetItem(t);
        // The code and name cells lose just the editable flag, so they can still be selected.
        if (!editavel) i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        return i;
    };
    // A missing grade becomes an empty cell, which keeps it apart from a real zero; confirma turns
    // the empty cell back into a missing value.
    auto numero = [](const std::optional<double>& v) { return v ? FormataFloat(QStringLiteral("#0.##"), *v) : QString(); };
    for (int r = 0; r < notas.size(); ++r) {
        const Boletim::Nota& n = notas[r];
        m_alunos << n.idCliFor;
        dbgAlunos->setItem(r, 0, celula(QString::number(n.idCliFor), false));
        dbgAlunos->setItem(r, 1, celula(n.nome, false));
        dbgAlunos->setItem(r, 2, celula(porConceito ? n.conceito : numero(n.nota), true));
        dbgAlunos->setItem(r, 3, celula(numero(n.falta), true));
    }
    // The filter stays locked while grades are on screen. If the class, subject or division could
    // change now, confirma would write these grades under the wrong keys.
    gbFiltro->setEnabled(false);
    gbAlunos->setEnabled(true);
    btnConfirma->setEnabled(true);
    btnCancela->setEnabled(true);
    btnFiltrar->hide();
    btnLimpar->hide();
    dbgAlunos->setFocus();
    // The cursor starts on the first pupil's grade, where the Enter sequence begins; a class
    // without pupils has no such cell.
    if (!notas.isEmpty()) dbgAlunos->setCurrentCell(0, 2);
}

// The whole grid is read and checked before anything is written. One bad number therefore stops
// the step with no call to GravaNotas, and the grid keeps what was typed so it can be corrected.
void TformEscolaBoletim::confirma()
{
    const bool porConceito = conceito();
    QList<Boletim::Nota> notas;
    auto numero = [](const QTableWidgetItem* i) -> std::optional<double> {
        // Both comma and point serve as the decimal mark: "7,5" becomes "7.5" and gives 7.5.
        // Thousands separators are not accepted: "1.234,5" becomes "1.234.5", fails to convert and
        // is refused. An empty cell means no value, not zero.
        const QString t = i ? i->text().trimmed() : QString();
        if (t.isEmpty()) return std::nullopt;
        bool ok = false;
        const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) throw Escola::Recusa(QStringLiteral("\"%1\" não é um número válido!").arg(t));
        return v;
    };
    for (int r = 0; r < dbgAlunos->rowCount(); ++r) {
        Boletim::Nota n;
        n.idCliFor = m_alunos.value(r);
        // One of the two fields is filled, by the kind of subject; the other keeps its default.
        // Text grades are passed on as typed, with no number check.
        if (porConceito)
            n.conceito = dbgAlunos->item(r, 2) ? dbgAlunos->item(r, 2)->text() : QString();
        else
            n.nota = numero(dbgAlunos->item(r, 2));
        n.falta = numero(dbgAlunos->item(r, 3));
        notas << n;
    }
    // A disabled combo still returns its current data, so the keys are the ones used by filtra.
    Boletim::GravaNotas(dblTurma->currentData().toInt(), dblMateria->currentData().toInt(), dblDivisao->currentData().toInt(), notas);
    Dialogos::Mensagem(QStringLiteral("Notas gravadas com sucesso!"));
    volta();
    // The combos keep their choices after a save, so the next subject of the same class can be
    // picked right away.
    dblMateria->setFocus();
}

// Undoes the state set by filtra. It serves the constructor, the cancel button and the end of a
// save, and it discards the grid without asking.
void TformEscolaBoletim::volta()
{
    dbgAlunos->setRowCount(0);
    m_alunos.clear();
    gbFiltro->setEnabled(true);
    gbAlunos->setEnabled(false);
    btnConfirma->setEnabled(false);
    btnCancela->setEnabled(false);
    btnFiltrar->show();
    btnLimpar->show();
}

// --- report card ------------------------------------------------------------------------------

TformEscolaRelBoletim::TformEscolaRelBoletim(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEscolaRelBoletim"));
    setWindowTitle(QStringLiteral("Boletim"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    AnoETurma(this, f, DataServidor().year(), speAno, dblTurma);
    eCli = Nomeado(new QLineEdit(this), "eCli");
    f->addRow(QStringLiteral("Aluno:"), eCli);
    chkTotalizar = Nomeado(new QCheckBox(QStringLiteral("Totalizar Notas"), this), "chkTotalizar");
    chkResultado = Nomeado(new QCheckBox(QStringLiteral("Sair Resultado Final"), this), "chkResultado");
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(chkTotalizar);
    marcas->addWidget(chkResultado);
    marcas->addStretch();
    f->addRow(marcas);
    l->addLayout(f);
    auto* gb = new QGroupBox(QStringLiteral("Dados para Ficha Individual"), this);
    auto* g = new QFormLayout(gb);
    edtDiasLetivos = Nomeado(new QLineEdit(gb), "edtDiasLetivos");
    edtTotalHoras = Nomeado(new QLineEdit(gb), "edtTotalHoras");
    edtFrequencia = Nomeado(new QLineEdit(gb), "edtFrequencia");
    memObservacao = Nomeado(new QPlainTextEdit(gb), "memObservacao");
    // Starts with the school year and follows it through the handler connected below. It can be
    // edited by hand, but a later change of the year overwrites that text.
    edtAnoFicha = Nomeado(new QLineEdit(QString::number(speAno->value()), gb), "edtAnoFicha");
    edtResultadoFicha = Nomeado(new QLineEdit(QStringLiteral("*TRANSFERIDO*"), gb), "edtResultadoFicha");
    g->addRow(QStringLiteral("Dias Letivos:"), edtDiasLetivos);
    g->addRow(QStringLiteral("Total Hr/Aula:"), edtTotalHoras);
    g->addRow(QStringLiteral("% Frequência:"), edtFrequencia);
    g->addRow(QStringLiteral("Observação:"), memObservacao);
    g->addRow(QStringLiteral("Ano:"), edtAnoFicha);
    g->addRow(QStringLiteral("Resultado Final:"), edtResultadoFicha);
    l->addWidget(gb);
    auto* b = new QHBoxLayout;
    btnImprimir = botaoEscola(this, "btnImprimir", QStringLiteral("Imprimir"), [this] { imprime(); });
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // Closing with this button also saves the transfer data. The window closes only if the save
    // finished, so an invalid frequency keeps it open with the text still there.
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        if (PassoEscola([this] { gravaTransferencia(); })) reject();
    });
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    l->addLayout(b);
    connect(speAno, qOverload<int>(&QSpinBox::valueChanged), this, [this](int ano) { edtAnoFicha->setText(QString::number(ano)); });
    // Runs when Enter is pressed or the field loses focus, turning typed text into a pupil before
    // the other fields are used.
    connect(eCli, &QLineEdit::editingFinished, this, [this] { PassoEscola([this] { achaAluno(); }); });
    resize(460, 520);
}

// Turns the typed text into a pupil key and loads that pupil's transfer data for the selected
// year. With an empty field or a failed search m_idCliFor becomes 0, and gravaTransferencia then
// writes nothing.
void TformEscolaRelBoletim::achaAluno()
{
    if (eCli->text().trimmed().isEmpty()) {
        m_idCliFor = 0;
        return;
    }
    const QString nome = BuscaNomeCliFor(eCli);
    // The search returns the name, while the key is left in the Tag of the data module's field. It
    // has to be read right after the search; without the data module it counts as not found.
    const int id = dmCLF ? dmCLF->cdsAchaCliforNOME.Tag : 0;
    if (id <= 0) {
        m_idCliFor = 0;
        eCli->setFocus();
        return;
    }
    m_idCliFor = id;
    eCli->setText(nome);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OBSERVACAO, DIASLETIVOS, TOTALHORAS, PERCFREQUENCIA FROM ESC_BOLETIM_TRANSF "
                                                "WHERE ID_CLIFOR = ? AND ANO = ?"),
                                 {id, speAno->value()});
    const bool tem = q.next();
    // Without a stored row the fields are blanked, so one pupil's data does not stay on screen and
    // get saved under another.
    memObservacao->setPlainText(tem ? q.value(0).toString() : QString());
    // NULL shows as an empty field instead of 0, matching how gravaTransferencia stores an empty
    // field.
    edtDiasLetivos->setText(tem && !q.value(1).isNull() ? QString::number(q.value(1).toInt()) : QString());
    edtTotalHoras->setText(tem ? q.value(2).toString().trimmed() : QString());
    edtFrequencia->setText(tem && !q.value(3).isNull() ? FormataFloat(QStringLiteral("#0.00"), q.value(3).toDouble()) : QString());
    memObservacao->setFocus();
}

// Saves the transfer fields under the current pupil and year. It runs both on printing and on
// closing, and without a pupil it does nothing.
void TformEscolaRelBoletim::gravaTransferencia()
{
    if (m_idCliFor <= 0) return;
    const QString freq = edtFrequencia->text().trimmed();
    bool ok = true;
    // Accepts a percent sign and a decimal comma: "95,5%" becomes "95.5" and gives 95.5. An empty
    // field leaves ok true and the 0 is not used, because NULL is stored in that case.
    const double f = freq.isEmpty() ? 0 : QString(freq).remove(QLatin1Char('%')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) throw Escola::Recusa(QStringLiteral("% Frequência inválido!"));
    const QString dias = edtDiasLetivos->text().trimmed();
    // MATCHING on pupil and year makes repeated saves update the same row instead of adding
    // another.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ESC_BOLETIM_TRANSF (ID_CLIFOR, ANO, OBSERVACAO, DIASLETIVOS, TOTALHORAS, PERCFREQUENCIA) "
                                  "VALUES (?, ?, ?, ?, ?, ?) MATCHING (ID_CLIFOR, ANO)"),
                   {m_idCliFor, speAno->value(), memObservacao->toPlainText(), dias.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(dias.toInt()),
                    edtTotalHoras->text().trimmed().left(10), freq.isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(f)});
}

// Prints either report cards, for the class or one pupil, or the individual record, which needs a
// pupil.
void TformEscolaRelBoletim::imprime()
{
    const int turma = dblTurma->currentData().toInt();
    if (turma <= 0) {
        Dialogos::Mensagem(QStringLiteral("Turma obrigatória!"));
        dblTurma->setFocus();
        return;
    }
    // The answer is 0 when the question is dismissed and 2 for the second choice, the individual
    // record; anything else prints the report card.
    const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de relatório:"), QStringLiteral("Boletim"),
                                        QStringLiteral("Ficha Individual"));
    if (tipo == 0) return;
    const bool ficha = tipo == 2;
    if (ficha && m_idCliFor <= 0) {
        Dialogos::Mensagem(QStringLiteral("Aluno obrigatório!"));
        eCli->setFocus();
        return;
    }
    // Saving comes before the report is built, so an invalid frequency stops the printing too.
    gravaTransferencia();
    // An emptied name field means the whole class, passed on as 0, whatever pupil was found
    // earlier.
    const int aluno = eCli->text().trimmed().isEmpty() ? 0 : m_idCliFor;
    const QList<Boletim::Linha> linhas = Boletim::Monta(Boletim::LeFonte(turma, aluno), ficha, chkResultado->isChecked(),
                                                        [turma](int materia) { return Boletim::AulasDaMateria(turma, materia); });
    const ParametrosLidos p({QStringLiteral("EE_SECRETARIA"), QStringLiteral("EE_DIRETORA"), QStringLiteral("EE_PORTARIA1"),
                             QStringLiteral("EE_PORTARIA2")});
    ImpressaoBoletim::Cabecalho c;
    c.ano = speAno->value();
    c.secretaria = p[QStringLiteral("EE_SECRETARIA")].Texto();
    c.diretora = p[QStringLiteral("EE_DIRETORA")].Texto();
    // Trimming removes the joining space when one of the two parts is empty.
    c.portaria = (p[QStringLiteral("EE_PORTARIA1")].Texto() + QLatin1Char(' ') + p[QStringLiteral("EE_PORTARIA2")].Texto()).trimmed();
    c.data = DataServidor();
    c.logotipo = PegaLogomarca();
    c.totalizar = chkTotalizar->isChecked();
    c.sairResultado = chkResultado->isChecked();
    c.anoFicha = edtAnoFicha->text().trimmed();
    c.resultadoFicha = edtResultadoFicha->text().trimmed();
    c.observacao = memObservacao->toPlainText();
    c.diasLetivos = edtDiasLetivos->text().trimmed();
    c.totalHoras = edtTotalHoras->text().trimmed();
    c.frequencia = edtFrequencia->text().trimmed();
    Relatorio::Saida::previa(Relatorio::diagrama(ImpressaoBoletim::Definicao(linhas, ficha, c)), ficha ? QStringLiteral("Ficha Individual") : QStringLiteral("Boletim"));
}

// --- class diary --------------------------------------------------------------------------------

TformEscolaRelDiario::TformEscolaRelDiario(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEscolaRelDiario"));
    setWindowTitle(QStringLiteral("Diário de Classe"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    AnoETurma(this, f, DataServidor().year(), speAno, dblTurma);
    dblMateria = Nomeado(new QComboBox(this), "dblMateria");
    preencheCaixaEscola(dblMateria, QStringLiteral("SELECT CODMATERIA, NOME FROM ESC_MATERIA ORDER BY NOME"));
    f->addRow(QStringLiteral("Matéria:"), dblMateria);
    dblFuncionario = Nomeado(new QComboBox(this), "dblFuncionario");
    PreencheFuncionarios(dblFuncionario, 0);
    f->addRow(QStringLiteral("Funcionário Responsável:"), dblFuncionario);
    edtBimestre = Nomeado(new QLineEdit(this), "edtBimestre");
    f->addRow(QStringLiteral("Bimestre:"), edtBimestre);
    edtCH = Nomeado(new QLineEdit(this), "edtCH");
    f->addRow(QStringLiteral("CH:"), edtCH);
    l->addLayout(f);
    auto* marcas = new QHBoxLayout;
    chkPresenca = Nomeado(new QCheckBox(QStringLiteral("Presença"), this), "chkPresenca");
    chkNotas = Nomeado(new QCheckBox(QStringLiteral("Notas"), this), "chkNotas");
    chkMateria = Nomeado(new QCheckBox(QStringLiteral("Matéria Lecionada"), this), "chkMateria");
    chkConsolidado = Nomeado(new QCheckBox(QStringLiteral("Consolidado"), this), "chkConsolidado");
    chkCapa = Nomeado(new QCheckBox(QStringLiteral("Capa"), this), "chkCapa");
    // Attendance is the one sheet marked at the start, so printing right away gives a result.
    chkPresenca->setChecked(true);
    for (QCheckBox* c : {chkPresenca, chkNotas, chkMateria, chkConsolidado, chkCapa}) marcas->addWidget(c);
    l->addLayout(marcas);
    auto* b = new QHBoxLayout;
    btnRenumerar = botaoEscola(this, "btnRenumerar", QStringLiteral("&Renumerar Turma"), [this] { renumera(); });
    btnImprimir = botaoEscola(this, "btnImprimir", QStringLiteral("&Imprimir"), [this] { imprime(); });
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    b->addWidget(btnRenumerar);
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    l->addLayout(b);

    resize(560, 300);
}

// Clears the stored numbers and assigns none itself; they are given again by Diario::Numera the
// next time imprime runs for this class.
void TformEscolaRelDiario::renumera()
{
    if (dblTurma->currentData().toInt() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Escolha a turma a ser renumerada."));
        dblTurma->setFocus();
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Deseja renumerar a turma abaixo selecionada?\n\nTurma: ") + dblTurma->currentText())) return;
    Diario::LimpaNumeracao(dblTurma->currentData().toInt());
    Dialogos::Mensagem(QStringLiteral("Turma renumerada com sucesso."));
}

void TformEscolaRelDiario::imprime()
{
    if (dblTurma->currentData().toInt() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Escolha a turma!"));
        dblTurma->setFocus();
        return;
    }
    // Numbers first, so that the paper diary keeps them through the year.
    const int turma = dblTurma->currentData().toInt();
    const QList<Diario::LinhaFolha> folha = Diario::Folha(Diario::Numera(turma));
    const Diario::Turma t = Diario::LeTurma(turma);
    ImpressaoDiario::Cabecalho c;
    c.turma = t.nome;
    c.turno = t.turno;
    // The blank subject prints as an empty heading; it does not stop the printing as a missing
    // class does.
    c.materia = dblMateria->currentData().toInt() > 0 ? dblMateria->currentText() : QString();
    c.professor = dblFuncionario->currentText();
    c.bimestre = edtBimestre->text().trimmed();
    c.ch = edtCH->text().trimmed();
    c.ano = speAno->value();
    // The address and city come from callables that may not be set, so each is tested before it is
    // called and falls back to an empty text.
    c.endereco = TformgeImpressao::EnderecoEmpresa ? TformgeImpressao::EnderecoEmpresa() : QString();
    c.cidade = TformgeImpressao::CidadeEmpresa ? TformgeImpressao::CidadeEmpresa() : QString();
    c.logotipo = PegaLogomarca();
    using ImpressaoDiario::Folha;
    // The order of this array is the order in which the previews open. A new kind of sheet needs a
    // check box and an entry here.
    const std::pair<QCheckBox*, Folha> folhas[] = {{chkPresenca, Folha::Presenca},
                                                   {chkNotas, Folha::Notas},
                                                   {chkMateria, Folha::MateriaLecionada},
                                                   {chkConsolidado, Folha::Consolidado},
                                                   {chkCapa, Folha::Capa}};
    // Each marked sheet gets its own preview, all from the same pupil list and heading, so the
    // numbers agree between sheets. With no box marked nothing opens, although the class has been
    // numbered by then.
    for (const auto& [marca, tipo] : folhas)
        if (marca->isChecked()) {
            const Relatorio::Definicao d = ImpressaoDiario::Definicao(tipo, folha, c);
            Relatorio::Saida::previa(Relatorio::diagrama(d), d.titulo);
        }
}

// --- receivables by class -----------------------------------------------------------------------


TformContaRelRecTurma::TformContaRelRecTurma(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formContaRelRecTurma"));
    setWindowTitle(QStringLiteral("Relatório de Contas por Turma"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // The starting year is decided by ContasTurma from the server date and need not be the current
    // one, unlike in the other windows.
    AnoETurma(this, f, ContasTurma::AnoInicial(DataServidor()), speAno, dblTurma, QStringLiteral("Ano"), QStringLiteral("Turma"));
    eCli = Nomeado(new QLineEdit(this), "eCli");
    connect(eCli, &QLineEdit::editingFinished, this, [this] {
        if (eCli->text().trimmed().isEmpty()) {
            m_idCliFor = 0;
            return;
        }
        const QString nome = BuscaNomeCliFor(eCli);
        const int id = dmCLF ? dmCLF->cdsAchaCliforNOME.Tag : 0;
        // Anything but a positive key is stored as 0, the same value used for no pupil.
        m_idCliFor = id > 0 ? id : 0;
        if (m_idCliFor > 0) eCli->setText(nome);
    });
    f->addRow(QStringLiteral("Nome:"), eCli);
    DBlCobranca = Nomeado(new QComboBox(this), "DBlCobranca");
    preencheCaixaEscola(DBlCobranca, QStringLiteral("SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME"));
    f->addRow(QStringLiteral("Local Cobrança"), DBlCobranca);
    dblkcbTpDocumento = Nomeado(new QComboBox(this), "dblkcbTpDocumento");
    preencheCaixaEscola(dblkcbTpDocumento, QStringLiteral("SELECT CODTIPODOCUMENTO, NOME FROM GER_TIPODOCUMENTO ORDER BY NOME"));
    f->addRow(QStringLiteral("Tipo de Documento"), dblkcbTpDocumento);
    dblClassificacao = Nomeado(new QComboBox(this), "dblClassificacao");
    preencheCaixaEscola(dblClassificacao, QStringLiteral("SELECT CODCLASSIFICACAO, NOME FROM CNT_CLASSIFICACAO ORDER BY NOME"));
    f->addRow(QStringLiteral("Classificação"), dblClassificacao);
    l->addLayout(f);
    auto* s = new QHBoxLayout;
    RbAberto = Nomeado(new QRadioButton(QStringLiteral("Em Aberto"), this), "RbAberto");
    RBBaixadas = Nomeado(new QRadioButton(QStringLiteral("Baixadas"), this), "RBBaixadas");
    // Radio buttons with the same parent exclude each other, so imprime needs to read just
    // RBBaixadas: false means open accounts.
    RbAberto->setChecked(true);
    cbJuros = Nomeado(new QCheckBox(QStringLiteral("Sair Juros"), this), "cbJuros");
    s->addWidget(RbAberto);
    s->addWidget(RBBaixadas);
    s->addWidget(cbJuros);
    l->addLayout(s);
    chbMudar = Nomeado(new QCheckBox(QStringLiteral("Mudar de página por turma"), this), "chbMudar");
    chbMudar->setChecked(true);
    l->addWidget(chbMudar);
    auto* b = new QHBoxLayout;
    btnImprimir = botaoEscola(this, "btnImprimir", QStringLiteral("Im&primir"), [this] { imprime(); });
    BtnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "BtnFechar");
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(BtnFechar);
    l->addLayout(b);

    resize(376, 322);
}

// No field is compulsory here. Combos left blank hand their 0 to the filter.
void TformContaRelRecTurma::imprime()
{
    ContasTurma::Filtro f;
    f.ano = speAno->value();
    f.codTurma = dblTurma->currentData().toInt();
    f.codClassificacao = dblClassificacao->currentData().toInt();
    f.codTipoDocumento = dblkcbTpDocumento->currentData().toInt();
    f.baixadas = RBBaixadas->isChecked();
    f.sairJuros = cbJuros->isChecked();
    // The text decides: once the name is cleared, the key of an earlier search is ignored.
    f.idCliFor = eCli->text().trimmed().isEmpty() ? 0 : m_idCliFor;
    f.codBanco = DBlCobranca->currentData().toInt();
    // Rows and heading are built from the same filter, so the heading describes the selection that
    // was actually printed.
    Relatorio::Saida::previa(Relatorio::diagrama(ContasTurma::Definicao(ContasTurma::Linhas(f), ContasTurma::Cabecalho(f), chbMudar->isChecked(), PegaLogomarca())),
                             windowTitle());
}
