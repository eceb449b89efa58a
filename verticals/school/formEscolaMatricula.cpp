/*
 * Three dialogs cover a pupil's place in a class: one enrols the pupil and sets the payment plan,
 * one lists a class and can renumber it, and one changes an existing enrolment's class, dates and
 * leaving reason. The edit fields are themselves the working state: each recalculation reads their
 * text and writes text back, and confirma gathers them into one request. Matricula carries out the
 * changes, while the queries here only fill lists and defaults. A refusal thrown as Escola::Recusa
 * is shown and the dialog stays open, since accept is reached only when the call returns normally.
 */
#include "verticals/school/formEscolaMatricula.h"

#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/school/ContasTurma.h"
#include "verticals/school/Diario.h"
#include "verticals/school/formEscola.h"
#include "verticals/support/JanelasSuporte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QHeaderView>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Used both to show and to parse dates, so it has to keep the same shape as the "99/99/9999" mask;
// otherwise dates written by the code would no longer be read back.
const QString FormatoDataMatricula = QStringLiteral("dd/MM/yyyy");

QLineEdit* campoMatricula(QWidget* pai, const char* nome, bool somenteLeitura = false)
{
    auto* e = Nomeado(new QLineEdit(pai), nome);
    e->setReadOnly(somenteLeitura);
    return e;
}

// A date typed as the shop types it, digits only ("31012027"), over a "dd/mm/aaaa" mask.
QLineEdit* campoDataMatricula(QWidget* pai, const char* nome)
{
    QLineEdit* e = campoMatricula(pai, nome);
    // The mask supplies the slashes, so text() is never empty: an untouched field returns "//".
    // Test for a blank date with that in mind.
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    return e;
}

// The blank entry takes index 0 with data 0, so each month's index equals its number (Março is
// index 3, data 3). The due-date handler relies on this when it passes d.month() straight to
// setCurrentIndex.
QComboBox* mesesMatricula(QWidget* pai, const char* nome)
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    c->addItem(QString(), 0);
    int m = 0;
    for (const char* nomeMes : {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro", "Outubro", "Novembro",
                                "Dezembro"})
        c->addItem(QString::fromUtf8(nomeMes), ++m);
    return c;
}

// A blank or half-typed field gives an invalid QDate, not an error; callers that must tell the two
// apart have to look at the text themselves.
QDate dataMatricula(const QLineEdit* e) { return QDate::fromString(e->text().trimmed(), FormatoDataMatricula); }

// The small button beside a field that opens its register.
QPushButton* botaoRegistroMatricula(QWidget* pai, const char* nome, const QString& dica)
{
    auto* b = Nomeado(new QPushButton(QStringLiteral("..."), pai), nome);
    b->setToolTip(dica);
    // Without focus the button stays out of the Tab order, and clicking it does not pull focus
    // from the field being typed, which would fire that field's editingFinished.
    b->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise open a register.
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

// Packs a field and its button into one widget so that the pair fits a single form row or grid
// cell. The new container becomes the parent of both, and the field takes all the spare width.
QWidget* linhaComBotao(QWidget* pai, QWidget* campo, QPushButton* botao)
{
    auto* w = new QWidget(pai);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    campo->setParent(w);
    l->addWidget(campo, 1);
    l->addWidget(botao);
    return w;
}

// A step of the enrolment windows: refusals shown with the field they name focused.
void passoMatricula(const std::function<void()>& passo) { ExecutaPassoSuporte(passo); }

} // namespace

// The order matters: controls first, then the connections, then the defaults from the parameters
// and the pupil's record. The defaults are written with setText, which does not emit
// editingFinished, so none of the recalculations runs while the window is being built.
TformEscolaGerParcela::TformEscolaGerParcela(QWidget* owner, int idCliFor) : QDialog(owner), m_idCliFor(idCliFor)
{
    setObjectName(QStringLiteral("formEscolaGerParcela"));
    setWindowTitle(QStringLiteral("Gerando Contas por turma"));
    // One reading of the date serves both the initial school year and the default enrolment date,
    // so the two cannot disagree.
    const QDate hoje = DataServidor();
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    AnoETurma(this, f, ContasTurma::AnoInicial(hoje), speAno, dblTurma, QStringLiteral("Ano Letivo:"));
    // activated fires only on a choice made by the user, so refilling the list from code does not
    // run escolheTurma and overwrite amounts already typed.
    connect(dblTurma, qOverload<int>(&QComboBox::activated), this, [this] { passoMatricula([this] { escolheTurma(); }); });
    edtCurso = campoMatricula(this, "edtCurso", true);
    sbTurma = botaoRegistroMatricula(this, "sbTurma", QStringLiteral("Cadastro de Escolas"));
    f->addRow(QStringLiteral("Curso:"), linhaComBotao(this, edtCurso, sbTurma));
    l->addLayout(f);

    auto* g = new QGridLayout;
    int linha = 0;
    // Places a label and its control in one half of the grid: coluna 0 uses grid columns 0 and 1,
    // coluna 1 uses 2 and 3. linha is captured by reference, so each ++linha below moves the
    // following pairs down a row.
    auto par = [&](const QString& rotulo, QWidget* w, int coluna) {
        auto* r = new QLabel(rotulo, this);
        r->setBuddy(w);
        g->addWidget(r, linha, coluna * 2);
        g->addWidget(w, linha, coluna * 2 + 1);
    };
    edtValor = campoMatricula(this, "edtValor");
    edtPDesc = campoMatricula(this, "edtPDesc");
    par(QStringLiteral("Vlr.Curso:"), edtValor, 0);
    par(QStringLiteral("% Desc.:"), edtPDesc, 1);
    ++linha;
    edtVDesc = campoMatricula(this, "edtVDesc");
    edtVLiquido = campoMatricula(this, "edtVLiquido", true);
    par(QStringLiteral("Vlr.Desc.:"), edtVDesc, 0);
    par(QStringLiteral("Vlr.Líquido:"), edtVLiquido, 1);
    ++linha;
    edtMatricula = campoMatricula(this, "edtMatricula");
    speVParcela = Nomeado(new QSpinBox(this), "speVParcela");
    speVParcela->setRange(0, 36);
    par(QStringLiteral("Matrícula:"), edtMatricula, 0);
    par(QStringLiteral("Nº Parc.Curso:"), speVParcela, 1);
    ++linha;
    edtMaterial = campoMatricula(this, "edtMaterial");
    edtPriMaterial = campoMatricula(this, "edtPriMaterial");
    par(QStringLiteral("Material:"), edtMaterial, 0);
    par(QStringLiteral("Vlr.1º Parc.Mat."), edtPriMaterial, 1);
    ++linha;
    speMParcela = Nomeado(new QSpinBox(this), "speMParcela");
    speMParcela->setRange(0, 36);
    cbMesMaterial = mesesMatricula(this, "cbMesMaterial");
    par(QStringLiteral("Nº Parc.Material:"), speMParcela, 0);
    par(QStringLiteral("1ª Parcela p/Mês"), cbMesMaterial, 1);
    ++linha;
    edtTaxa = campoMatricula(this, "edtTaxa");
    speTParcela = Nomeado(new QSpinBox(this), "speTParcela");
    speTParcela->setRange(0, 36);
    par(QStringLiteral("Taxa:"), edtTaxa, 0);
    par(QStringLiteral("Nº Parc.Taxa:"), speTParcela, 1);
    ++linha;
    cbMesTaxa = mesesMatricula(this, "cbMesTaxa");
    edtVTotal = campoMatricula(this, "edtVTotal", true);
    edtVTotal->setStyleSheet(QStringLiteral("QLineEdit { color: green; }"));
    par(QStringLiteral("1ª Parcela Taxa p/Mês"), cbMesTaxa, 0);
    par(QStringLiteral("Total:"), edtVTotal, 1);
    ++linha;
    edtDtInicio = campoDataMatricula(this, "edtDtInicio");
    edtDtMatricula = campoDataMatricula(this, "edtDtMatricula");
    par(QStringLiteral("1º Vencimento:"), edtDtInicio, 0);
    par(QStringLiteral("Dt.Matrícula:"), edtDtMatricula, 1);
    ++linha;
    dblBanco = Nomeado(new QComboBox(this), "dblBanco");
    // Row 0 means no bank chosen; its data 0 is what confirma sends as codBanco when nothing is
    // picked.
    dblBanco->addItem(QString(), 0);
    {
        // The bank's code travels as item data, so the rest of the dialog works with codes and not
        // with list positions, which change with the names.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME"));
        while (q.next()) dblBanco->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    }
    chkNaoGerar = Nomeado(new QCheckBox(QStringLiteral("Não gerar parcela"), this), "chkNaoGerar");
    sbBanco = botaoRegistroMatricula(this, "sbBanco", QStringLiteral("Cadastro de Local de Cobrança"));
    par(QStringLiteral("Local Cobrança:"), linhaComBotao(this, dblBanco, sbBanco), 0);
    // Shares the bank's row and spans both columns of the right half, as the box carries its own
    // caption.
    g->addWidget(chkNaoGerar, linha, 2, 1, 2);
    l->addLayout(g);
    auto* b = new QHBoxLayout;
    btnConfirma = Nomeado(new QPushButton(QStringLiteral("Confirma"), this), "btnConfirma");
    btnCancela = Nomeado(new QPushButton(QStringLiteral("Cancela"), this), "btnCancela");
    b->addStretch();
    b->addWidget(btnConfirma);
    b->addWidget(btnCancela);
    l->addLayout(b);
    // The registers a click away; their lists are read again afterwards, the choice kept.
    connect(sbTurma, &QPushButton::clicked, this, [this] {
        passoMatricula([this] {
            MenuPrincipal::Executa(QStringLiteral("Turmas1Click"));
            PreencheTurmasDoAno(dblTurma, speAno->value());
        });
    });
    connect(sbBanco, &QPushButton::clicked, this, [this] {
        passoMatricula([this] {
            // The code is kept rather than the index, because the register may have added, renamed
            // or removed banks. If the bank is gone, findData returns -1 and qMax turns it into 0,
            // the blank row.
            const int banco = dblBanco->currentData().toInt();
            MenuPrincipal::Executa(QStringLiteral("actCadBancoExecute"));
            dblBanco->clear();
            dblBanco->addItem(QString(), 0);
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME"));
            while (q.next()) dblBanco->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
            dblBanco->setCurrentIndex(qMax(0, dblBanco->findData(banco)));
        });
    });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { passoMatricula([this] { confirma(); }); });
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes from Enter or from leaving the field, not from setText. That lets
    // these handlers write into each other's fields without calling one another in a loop.
    connect(edtValor, &QLineEdit::editingFinished, this, [this] { passoMatricula([this] { saiValor(); }); });
    connect(edtPDesc, &QLineEdit::editingFinished, this, [this] { passoMatricula([this] { saiPercentual(); }); });
    for (QLineEdit* e : {edtVDesc, edtPriMaterial})
        connect(e, &QLineEdit::editingFinished, this, [this] { passoMatricula([this] { saiDesconto(); }); });
    for (QLineEdit* e : {edtMaterial, edtTaxa}) connect(e, &QLineEdit::editingFinished, this, [this] { totaliza(); });
    connect(edtDtInicio, &QLineEdit::editingFinished, this, [this] {
        const QDate d = dataMatricula(edtDtInicio);
        if (!d.isValid()) return;
        // Both first-instalment months follow the first due date: 10/02/2027 selects index 2,
        // Fevereiro, in each. This replaces a month picked earlier, so a different month has to be
        // chosen after the date.
        cbMesMaterial->setCurrentIndex(d.month());
        cbMesTaxa->setCurrentIndex(d.month());
    });

    const ParametrosLidos p({QStringLiteral("EE_PRIPARCELA"), QStringLiteral("EE_BANCO")});
    const QDate primeira = QDate::fromString(p[QStringLiteral("EE_PRIPARCELA")].Texto().trimmed(), FormatoDataMatricula);
    // Written only when the parameter parses as a full date; otherwise the field keeps its empty
    // mask.
    if (primeira.isValid()) edtDtInicio->setText(primeira.toString(FormatoDataMatricula));
    edtDtMatricula->setText(hoje.toString(FormatoDataMatricula));
    const int banco = dblBanco->findData(p.Inteiro(QStringLiteral("EE_BANCO")));
    // Index 0 is the blank row and -1 means the code is not in the list; in both cases the
    // selection stays blank.
    if (banco > 0) dblBanco->setCurrentIndex(banco);
    // A pupil with the parent discount.
    QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT TEMDESCONTO, DESCONTO_PARENTE FROM ESC_CLIFORALUNO WHERE ID_CLIFOR = ?"), {idCliFor});
    // Only the percentage is filled in here, as there is no price yet. The discount amount and the
    // net price follow when a class is chosen and escolheTurma ends in saiValor.
    if (a.next() && a.value(0).toString().trimmed() == QLatin1String("S"))
        edtPDesc->setText(FormataFloat(QStringLiteral("#0.00###"), a.value(1).toDouble()));
    resize(560, 380);
}

Currency TformEscolaGerParcela::valorDe(QLineEdit* e) const { return Currency::deTextoOuZero(e->text().trimmed()); }

// Rounds to what is displayed: two decimals with grouping. Since valorDe later reads this text
// back, the shown amount is also the one used in further sums and sent by confirma.
void TformEscolaGerParcela::mostra(QLineEdit* e, Currency v) { e->setText(FormataFloat(QStringLiteral("#,##0.00"), v)); }

// Loads the prices of the chosen class's course, then lets saiValor work out discount, net and
// total. It replaces whatever was typed in the price fields.
void TformEscolaGerParcela::escolheTurma()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.NOME, C.VALOR, C.MATERIALDIDATICO, C.TAXAADICIONAL, C.MATRICULA FROM ESC_TURMA T "
                                                "JOIN ESC_CURSO C ON C.CODCURSO = T.CODCURSO WHERE T.CODTURMA = ?"),
                                 {dblTurma->currentData().toInt()});
    // The blank entry, or a class whose course is not found by the join, yields no row, and the
    // fields keep their previous contents.
    if (!q.next()) return;
    edtCurso->setText(q.value(0).toString().trimmed());
    mostra(edtValor, MoedaDe(q.value(1)));
    mostra(edtMaterial, MoedaDe(q.value(2)));
    mostra(edtTaxa, MoedaDe(q.value(3)));
    mostra(edtMatricula, MoedaDe(q.value(4)));
    // Provisional full price; saiValor below rewrites it with the discount taken off.
    mostra(edtVLiquido, MoedaDe(q.value(1)));
    // The three instalment counts go back to these values on each choice of class, so counts
    // adjusted beforehand are lost.
    speVParcela->setValue(11);
    speMParcela->setValue(0);
    speTParcela->setValue(0);
    // Must come after the new price is in edtValor: it applies a percentage already present, such
    // as the parent discount, to that price and ends by refreshing the total.
    saiValor();
}

// Takes the percentage as the source and derives the discount amount from it. With a price of
// 1.000,00 and a discount that comes to 100,00, the net shows 900,00. When the percentage is not
// positive, the net is the full price.
void TformEscolaGerParcela::saiValor()
{
    const double perc = Currency::deTextoOuZero(edtPDesc->text().trimmed()).toDouble();
    Currency desconto;
    if (perc > 0) {
        desconto = Matricula::DescontoDoPercentual(valorDe(edtValor), perc);
        mostra(edtVDesc, desconto);
    }
    mostra(edtVLiquido, valorDe(edtValor) - (perc > 0 ? desconto : Currency()));
    totaliza();
}

void TformEscolaGerParcela::saiPercentual()
{
    if (Currency::deTextoOuZero(edtPDesc->text().trimmed()) > Currency()) saiValor();
}

// The reverse of saiValor: the typed amount is the source and the percentage is derived. With
// 50,00 off a price of 400,00, the net becomes 350,00. A zero or negative discount changes
// nothing.
void TformEscolaGerParcela::saiDesconto()
{
    const Currency desconto = valorDe(edtVDesc);
    if (desconto <= Currency()) return;
    // Up to five decimals are kept because saiValor recomputes the amount from this percentage
    // when the price changes; a shorter one would drift further from the amount typed.
    edtPDesc->setText(FormataFloat(QStringLiteral("#0.00###"), Matricula::PercentualDoDesconto(desconto, valorDe(edtValor))));
    mostra(edtVLiquido, valorDe(edtValor) - desconto);
    totaliza();
}

// Net price plus material plus fee: 900,00 + 120,00 + 30,00 shows 1.050,00. The enrolment amount
// in edtMatricula is not added, and it goes to the plan as its own value. Needs edtVLiquido to be
// up to date, so callers write that first.
void TformEscolaGerParcela::totaliza() { mostra(edtVTotal, valorDe(edtVLiquido) + valorDe(edtMaterial) + valorDe(edtTaxa)); }

// Copies the fields into one request and hands it to Matricula::Grava. Nothing is validated here:
// missing choices go in as 0 and unreadable dates as invalid QDate values.
void TformEscolaGerParcela::confirma()
{
    Matricula::Pedido p;
    p.idCliFor = m_idCliFor;
    p.codTurma = dblTurma->currentData().toInt();
    p.dtMatricula = dataMatricula(edtDtMatricula);
    p.codBanco = dblBanco->currentData().toInt();
    p.semParcelas = chkNaoGerar->isChecked();
    p.plano.liquido = valorDe(edtVLiquido);
    p.plano.matricula = valorDe(edtMatricula);
    p.plano.parcelas = speVParcela->value();
    p.plano.material = valorDe(edtMaterial);
    p.plano.primeiroMaterial = valorDe(edtPriMaterial);
    p.plano.parcelasMaterial = speMParcela->value();
    p.plano.mesMaterial = cbMesMaterial->currentData().toInt();
    p.plano.taxa = valorDe(edtTaxa);
    p.plano.parcelasTaxa = speTParcela->value();
    p.plano.mesTaxa = cbMesTaxa->currentData().toInt();
    p.plano.primeiroVencimento = dataMatricula(edtDtInicio);
    try {
        Matricula::Grava(p);
    } catch (const Escola::Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
        // Translates the field key carried by the refusal into the control to correct. A key added
        // to the refusals needs an entry here to get focus; for an unlisted one value() gives a
        // null pointer and only the message is shown.
        const QHash<QString, QWidget*> campos{{QStringLiteral("turma"), dblTurma},          {QStringLiteral("parcelas"), speVParcela},
                                              {QStringLiteral("vencimento"), edtDtInicio},   {QStringLiteral("mesMaterial"), cbMesMaterial},
                                              {QStringLiteral("mesTaxa"), cbMesTaxa},        {QStringLiteral("desconto"), edtVDesc}};
        if (QWidget* w = campos.value(r.campo())) w->setFocus();
        return;
    }
    // With "Não gerar parcela" ticked the enrolment still goes through, but the message about
    // instalments would be untrue, so it is left out.
    if (!p.semParcelas) Dialogos::Mensagem(QStringLiteral("Parcelas geradas com sucesso!!!"));
    accept();
}

// --- class roll --------------------------------------------------------------------------------

TformEscolaAlunosTurma::TformEscolaAlunosTurma(QWidget* owner, int codTurma) : QDialog(owner), m_codTurma(codTurma)
{
    setObjectName(QStringLiteral("formEscolaAlunosTurma"));
    setWindowTitle(QStringLiteral("Alunos por turma"));
    auto* l = new QVBoxLayout(this);
    dbgAlunos = Nomeado(new QTableWidget(0, 4, this), "dbgAlunos");
    dbgAlunos->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Nome do aluno"), QStringLiteral("Dt.Matrícula"),
                                          QStringLiteral("Dt.Saída")});
    dbgAlunos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAlunos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    l->addWidget(dbgAlunos);
    btnRenumerar = Nomeado(new QPushButton(QStringLiteral("Renumerar alunos desta turma"), this), "btnRenumerar");
    l->addWidget(btnRenumerar);
    connect(btnRenumerar, &QPushButton::clicked, this, [this] {
        passoMatricula([this] {
            if (!Dialogos::Confirma(QStringLiteral("Renumerar alunos desta turma?"))) return;
            Matricula::RenumeraAlfabetica(m_codTurma);
            // The grid holds copies of the data, so it has to be read again to show the new
            // numbers.
            mostra();
        });
    });
    mostra();
    resize(560, 420);
}

// Rebuilds the grid from the current roll and can be called repeatedly: setItem hands ownership of
// each cell to the table, which deletes the one it replaces.
void TformEscolaAlunosTurma::mostra()
{
    const QList<Diario::Aluno> alunos = Diario::AlunosDaTurma(m_codTurma);
    dbgAlunos->setRowCount(int(alunos.size()));
    for (int r = 0; r < alunos.size(); ++r) {
        const Diario::Aluno& a = alunos[r];
        // A number of zero or less shows as blank, and an invalid date turns into an empty string,
        // so a pupil without a leaving date has an empty last cell.
        const QStringList c{a.numero > 0 ? QString::number(a.numero) : QString(), a.nome, a.dtMatricula.toString(FormatoDataMatricula),
                            a.dtSaida.toString(FormatoDataMatricula)};
        for (int k = 0; k < 4; ++k) dbgAlunos->setItem(r, k, new QTableWidgetItem(c[k]));
    }
}

// --- class change -------------------------------------------------------------------------------

TformEscolaAlteraTurma::TformEscolaAlteraTurma(QWidget* owner, int idMovimentoEscola, int idCliFor)
    : QDialog(owner), m_idMovimento(idMovimentoEscola), m_idCliFor(idCliFor)
{
    setObjectName(QStringLiteral("formEscolaAlteraTurma"));
    setWindowTitle(QStringLiteral("Alterar Turma"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dblTurma = Nomeado(new QComboBox(this), "dblTurma");
    // This entry holds a plain 0 while the classes hold a list. toList() on it gives an empty
    // list, whose value(0) and value(1) read as 0 and empty text, so the readers need no special
    // case.
    dblTurma->addItem(QString(), 0);
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.CODTURMA, T.NOME, C.NOME FROM ESC_TURMA T LEFT JOIN ESC_CURSO C ON C.CODCURSO = T.CODCURSO "
                                                    "ORDER BY T.DTINICIO DESC, T.NOME"));
        while (q.next()) dblTurma->addItem(q.value(1).toString().trimmed(), QVariantList{q.value(0), q.value(2).toString().trimmed()});
    }
    f->addRow(QStringLiteral("Turma:"), dblTurma);
    edtCurso = campoMatricula(this, "edtCurso", true);
    f->addRow(QStringLiteral("Curso:"), edtCurso);
    edtDtMatricula = campoDataMatricula(this, "edtDtMatricula");
    f->addRow(QStringLiteral("Dt.Matrícula:"), edtDtMatricula);
    auto* saida = new QHBoxLayout;
    edtDtSaida = campoDataMatricula(this, "edtDtSaida");
    btnLimpaSaida = Nomeado(new QPushButton(QStringLiteral("X"), this), "btnLimpaSaida");
    SetHint(btnLimpaSaida, QStringLiteral("Limpa Dt.Saída"));
    saida->addWidget(edtDtSaida);
    saida->addWidget(btnLimpaSaida);
    f->addRow(QStringLiteral("Dt.Saída:"), saida);
    memMotivo = Nomeado(new QPlainTextEdit(this), "memMotivo");
    f->addRow(QStringLiteral("Motivo:"), memMotivo);
    l->addLayout(f);
    auto* b = new QHBoxLayout;
    btnConfirma = Nomeado(new QPushButton(QStringLiteral("Confirma"), this), "btnConfirma");
    btnCancela = Nomeado(new QPushButton(QStringLiteral("Cancela"), this), "btnCancela");
    b->addStretch();
    b->addWidget(btnConfirma);
    b->addWidget(btnCancela);
    l->addLayout(b);
    connect(btnLimpaSaida, &QPushButton::clicked, edtDtSaida, &QLineEdit::clear);
    // Uses currentIndexChanged, which also fires on changes made by code, and is connected before
    // the enrolment is loaded; that is how the course appears for the class selected at opening.
    connect(dblTurma, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { edtCurso->setText(dblTurma->currentData().toList().value(1).toString()); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { passoMatricula([this] { confirma(); }); });
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);

    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTURMA, DTMATRICULA, DTSAIDA, MOTIVOSAIDA FROM ESC_CLIFORTURMA WHERE ID_MOVIMENTOESCOLA = ?"),
                                 {idMovimentoEscola});
    if (q.next()) {
        // The item data is a list, so the code is compared at its position 0 instead of searching
        // with findData. The loop starts at 1 to skip the blank entry.
        for (int i = 1; i < dblTurma->count(); ++i)
            if (dblTurma->itemData(i).toList().value(0).toInt() == q.value(0).toInt()) dblTurma->setCurrentIndex(i);
        edtDtMatricula->setText(q.value(1).toDate().toString(FormatoDataMatricula));
        // A null leaving date converts to an invalid QDate and then to empty text, which leaves
        // the mask blank.
        edtDtSaida->setText(q.value(2).toDate().toString(FormatoDataMatricula));
        memMotivo->setPlainText(q.value(3).toString());
    }
    resize(420, 300);
}

void TformEscolaAlteraTurma::confirma()
{
    // An empty mask leaves only its separators.
    const bool semSaida = edtDtSaida->text().remove(QLatin1Char('/')).trimmed().isEmpty();
    // A half-typed date and a blank one both parse as invalid, so without this check "3" in the
    // day would be sent just like no leaving date. Blank is accepted; anything typed must be a
    // real date, so 31/02/2027 is refused.
    if (!semSaida && !dataMatricula(edtDtSaida).isValid()) {
        Dialogos::Mensagem(QStringLiteral("Data de saída inválida!"));
        edtDtSaida->setFocus();
        return;
    }
    try {
        // A blank leaving date goes along as an invalid QDate, and the blank class entry as code
        // 0.
        Matricula::AlteraTurma({m_idMovimento, m_idCliFor, dblTurma->currentData().toList().value(0).toInt(), memMotivo->toPlainText(),
                                dataMatricula(edtDtMatricula), dataMatricula(edtDtSaida)});
    } catch (const Escola::Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
        // Focus goes to the class whatever the refusal names, unlike the enrolment dialog, which
        // looks up the field.
        dblTurma->setFocus();
        return;
    }
    accept();
}
