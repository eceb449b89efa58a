/*
 * Shows and edits one product's balances by colour and size. The product's size division is split
 * into names, each given a numbered slot; choosing a colour in the grid fills the slots from the
 * stored balances. Novo and Alterar open an entry state that locks navigation and closing until
 * Salvar or Cancelar ends it. Saving creates missing grades, replaces the product's rows for the
 * colours involved and stores them through the shared datasets of dmEST. FormShow must run first,
 * since the slots depend on the size list it builds.
 */
#include "stock/formEstoqueGrade.h"

#include "platform/core/Formatacao.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Dialogos.h"
#include "platform/ui/Componentes.h"
#include "stock/CadastrosEstoque.h"
#include "stock/dmEST.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

// Splits at each slash, trims the parts and drops empty ones: "P/ M //G/" gives P, M, G. It stops
// once there are as many names as slots, so an index into the result is also valid for lblQ and
// edtQ.
QStringList TamanhosDaDivisao(const QString& divisao)
{
    QStringList r;
    QString resto = divisao;
    while (!resto.isEmpty() && r.size() < TformEstoqueGrade::Slots) {
        const int barra = resto.indexOf(QLatin1Char('/'));
        const QString item = (barra < 0 ? resto : resto.left(barra)).trimmed();
        // Without a further slash the remainder is emptied, which is what ends the loop.
        resto = barra < 0 ? QString() : resto.mid(barra + 1);
        if (!item.isEmpty()) r << item;
    }
    return r;
}

// Builds the name by which a grade is looked up and created. Only trailing spaces of the
// abbreviation are cut: "AZ  " with "M" gives "AZ-M", and an empty or blank abbreviation gives
// just "M".
QString NomeGradeCorTamanho(const QString& siglaCor, const QString& tamanho)
{
    QString sigla = siglaCor;
    while (sigla.endsWith(QLatin1Char(' '))) sigla.chop(1);
    return sigla.isEmpty() ? tamanho : sigla + QLatin1Char('-') + tamanho;
}

TformEstoqueGrade::TformEstoqueGrade(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueGrade"));
    setWindowTitle(QStringLiteral("Lançamentos/Saldos por Grade"));
    // One row per colour in which the product has at least one active grade, whatever the number
    // of sizes. A NULL or empty ATIVO counts as active. The inner joins leave out grades without a
    // colour.
    cdsAgrupado = new DataSet(dmSYS->SQLConn,
                              QStringLiteral("SELECT C.NOME AS COR, C.CODCOR, C.SIGLA AS SIGLACOR FROM EST_MERCADORIAGRADE MG "
                                             "JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE JOIN EST_COR C ON C.CODCOR = G.CODCOR "
                                             "WHERE MG.ID_MERCADORIA = :ID AND (G.ATIVO = 'S' OR G.ATIVO IS NULL OR G.ATIVO = '') "
                                             "GROUP BY C.NOME, C.CODCOR, C.SIGLA ORDER BY C.NOME"),
                              this);
    dbgCores = new DBGrid(this);
    dbgCores->setDataSet(cdsAgrupado);
    dblCor = new QComboBox(this);
    gbGradePorCor = new QGroupBox(QStringLiteral("Grade Por Cor"), this);
    auto* caixas = new QGridLayout(gbGradePorCor);
    caixas->addWidget(new QLabel(QStringLiteral("Cor"), this), 0, 0);
    caixas->addWidget(dblCor, 0, 1, 1, 4);
    // The colour register, beside the look-up; the colours are read again afterwards.
    auto* sbCor = new QPushButton(QStringLiteral("..."), this);
    sbCor->setToolTip(QStringLiteral("Cadastro de Cores"));
    // The look-up is reloaded after the register's action returns, so a colour added there can be
    // chosen at once; carregaCores keeps the current choice.
    connect(sbCor, &QPushButton::clicked, this, [this] {
        ExecutaAcao([] { CadastrosEstoque::Abre(QStringLiteral("actCadCorExecute")); });
        carregaCores();
    });
    caixas->addWidget(sbCor, 0, 5);
    // Six slots to a row, each row of labels above its row of boxes. Slot 7 lands in column 1,
    // with its label in grid row 3 and its box in row 4.
    for (int i = 0; i < Slots; ++i) {
        lblQ[i] = new QLabel(this);
        edtQ[i] = new QDoubleSpinBox(this);
        edtQ[i]->setRange(0, 999999);
        edtQ[i]->setDecimals(2);
        // Raised on Enter or loss of focus, not at each keystroke, and not by setValue, so filling
        // the boxes from code does not disturb the total MostraCor shows.
        connect(edtQ[i], &QDoubleSpinBox::editingFinished, this, [this] { AtualizaTotalCor(); });
        caixas->addWidget(lblQ[i], 1 + (i / 6) * 2, i % 6);
        caixas->addWidget(edtQ[i], 2 + (i / 6) * 2, i % 6);
    }
    lblTotalCor = new QLabel(this);
    lblEstoqueTotal = new QLabel(this);
    auto botao = [this](const char* nome, const QString& texto, void (TformEstoqueGrade::*acao)()) {
        return CriaBotao(this, nome, texto, [this, acao] { (this->*acao)(); });
    };
    btnNovo = botao("btnNovo", QStringLiteral("Novo"), &TformEstoqueGrade::btnNovoClick);
    btnAlterar = botao("btnAlterar", QStringLiteral("Alterar"), &TformEstoqueGrade::btnAlterarClick);
    btnSalvar = botao("btnSalvar", QStringLiteral("&Salvar"), &TformEstoqueGrade::btnSalvarClick);
    btnCancelar = botao("btnCancelar", QStringLiteral("&Cancelar"), &TformEstoqueGrade::btnCancelarClick);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    // Moving in the grid shows that row's colour. The m_entrando test keeps a row change from
    // overwriting quantities being typed.
    connect(cdsAgrupado, &DataSet::rolou, this, [this] {
        if (!m_entrando && cdsAgrupado->Active() && !cdsAgrupado->IsEmpty())
            MostraCor(int(cdsAgrupado->FieldByName(QStringLiteral("CODCOR")).AsInteger()));
    });

    auto* totais = new QHBoxLayout;
    totais->addWidget(new QLabel(QStringLiteral("Total por Cor:"), this));
    totais->addWidget(lblTotalCor);
    totais->addWidget(new QLabel(QStringLiteral("Estoque Total:"), this));
    totais->addWidget(lblEstoqueTotal);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnFechar}) botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgCores);
    layout->addWidget(gbGradePorCor);
    layout->addLayout(totais);
    layout->addLayout(botoes);
    // Gives the buttons and the size boxes their browsing state from the start.
    fechaEntrada();
}

// Qt may show a dialog more than once; m_mostrado limits the loading to the first time.
void TformEstoqueGrade::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_mostrado) FormShow();
}

// The product is whichever row is current in the shared register dataset, so it is read afresh at
// each call. 0 means none.
int TformEstoqueGrade::idMercadoria() const
{
    DataSet* m = dmEST->cdsMercadoria;
    return m->Active() && !m->IsEmpty() ? int(m->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger()) : 0;
}

// Loads the dialog in a fixed order: the size names come before MostraCor, which uses them to find
// slots, and the colour list is opened before its first row is read.
void TformEstoqueGrade::FormShow()
{
    m_mostrado = true;
    // The shared dataset's Tag decides whether entries are allowed: only 2 enables Novo and
    // Alterar. fechaEntrada applies the same test.
    const bool ajuste = dmEST->cdsTipoGrade->Tag == 2;
    btnNovo->setEnabled(ajuste);
    btnAlterar->setEnabled(ajuste);

    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.DIVISAO FROM EST_MERCADORIA M JOIN EST_TIPOGRADE T "
                                                "ON T.CODTIPOGRADE = M.CODTIPOGRADE WHERE M.ID_MERCADORIA = ?"),
                                 {idMercadoria()});
    // A product without a size division gives an empty list, and every slot is then hidden.
    m_tamanhos = TamanhosDaDivisao(q.next() ? q.value(0).toString() : QString());
    for (int i = 0; i < Slots; ++i) {
        const bool mostra = i < m_tamanhos.size();
        lblQ[i]->setText(mostra ? m_tamanhos[i] : QString());
        lblQ[i]->setVisible(mostra);
        edtQ[i]->setVisible(mostra);
    }
    // Sizes missing from the size register are added to it.
    for (const QString& t : m_tamanhos) {
        // Sizes are matched by name here and in btnSalvarClick, which needs a size code to create
        // a grade or find one.
        QSqlQuery existe = dmSYS->Executa(QStringLiteral("SELECT 1 FROM EST_TAMANHO WHERE NOME = ?"), {t});
        if (!existe.next())
            dmSYS->Executa(QStringLiteral("INSERT INTO EST_TAMANHO (CODTAMANHO, NOME) VALUES (?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("CODTAMANHO")), t});
    }
    carregaCores();
    DataSet* busca = dmEST->cdsBuscaMerc;
    // The overall stock is taken from the search dataset's current row, not added up here; it is
    // left blank when there is none.
    lblEstoqueTotal->setText(busca->Active() && !busca->IsEmpty() ? busca->FieldByName(QStringLiteral("SALDOGRADE")).AsString()
                                                                    : QString());
    abreCores();
    MostraCor(cdsAgrupado->IsEmpty() ? 0 : int(cdsAgrupado->FieldByName(QStringLiteral("CODCOR")).AsInteger()));
}

// Reloads the colours while keeping the selection by code rather than by position, as a new name
// can shift the order. If the code is gone, findData returns -1 and nothing is selected.
void TformEstoqueGrade::carregaCores()
{
    const int atual = dblCor->currentIndex() >= 0 ? dblCor->currentData().toInt() : 0;
    dblCor->clear();
    QSqlQuery cores = dmSYS->Executa(QStringLiteral("SELECT CODCOR, NOME FROM EST_COR ORDER BY NOME"));
    while (cores.next()) dblCor->addItem(cores.value(1).toString(), cores.value(0).toInt());
    dblCor->setCurrentIndex(dblCor->findData(atual));
}

void TformEstoqueGrade::abreCores()
{
    cdsAgrupado->Close();
    cdsAgrupado->setParametro(QStringLiteral("ID"), idMercadoria());
    cdsAgrupado->Open();
}

// Loads one colour's balances into the slots and makes it the current colour; 0 stands for no
// colour. The boxes are cleared first, because sizes without a row are not returned by the query.
void TformEstoqueGrade::MostraCor(int codCor)
{
    m_codCor = codCor;
    for (QDoubleSpinBox* e : edtQ) e->setValue(0);
    double total = 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.NOME, MG.SALDO FROM EST_MERCADORIAGRADE MG "
                                                "JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE "
                                                "JOIN EST_TAMANHO T ON T.CODTAMANHO = G.CODTAMANHO "
                                                "WHERE MG.ID_MERCADORIA = ? AND G.CODCOR = ?"),
                                 {idMercadoria(), codCor});
    while (q.next()) {
        const int i = m_tamanhos.indexOf(q.value(0).toString());
        // A size outside the product's division has no slot, and is left out of the total as well.
        if (i < 0) continue;
        const double saldo = q.value(1).toDouble();
        // The boxes start at 0, so a negative balance is not put in one but still counts in the
        // total: balances of 5 and -2 show 5 and 0 with a total of 3.
        if (saldo > 0) edtQ[i]->setValue(saldo);
        total += saldo;
    }
    lblTotalCor->setText(FormataFloat(QStringLiteral("#0.##"), total));
}

// Totals what is typed, not what is stored. Hidden slots can be included because they are never
// given a value other than 0.
void TformEstoqueGrade::AtualizaTotalCor()
{
    double total = 0;
    for (QDoubleSpinBox* e : edtQ) total += e->value();
    lblTotalCor->setText(FormataFloat(QStringLiteral("#0.##"), total));
}

// Enters the entry state. The grid and Fechar are disabled so that the colour can't change and the
// dialog can't be closed midway; m_novo later tells Salvar and Cancelar which button started it.
void TformEstoqueGrade::abreEntrada(bool novo)
{
    m_entrando = true;
    m_novo = novo;
    gbGradePorCor->setEnabled(true);
    btnSalvar->setEnabled(true);
    btnCancelar->setEnabled(true);
    dbgCores->setEnabled(false);
    btnAlterar->setEnabled(false);
    btnFechar->setEnabled(false);
    btnNovo->setEnabled(false);
}

// Returns to browsing and undoes what abreEntrada disabled. The Tag is tested again so that Novo
// and Alterar do not come back where entries are not allowed.
void TformEstoqueGrade::fechaEntrada()
{
    m_entrando = false;
    gbGradePorCor->setEnabled(false);
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    dbgCores->setEnabled(true);
    btnFechar->setEnabled(true);
    const bool ajuste = dmEST->cdsTipoGrade->Tag == 2;
    btnAlterar->setEnabled(ajuste);
    btnNovo->setEnabled(ajuste);
}

// Starts with no colour selected, so Salvar does nothing until one is chosen.
void TformEstoqueGrade::btnNovoClick()
{
    abreEntrada(true);
    m_codCor = 0;
    dblCor->setCurrentIndex(-1);
    for (QDoubleSpinBox* e : edtQ) e->setValue(0);
    dblCor->setFocus();
}

void TformEstoqueGrade::btnAlterarClick()
{
    abreEntrada(false);
    // Keeps the colour being edited, since the combo lets the user pick another. Salvar needs the
    // old one to remove its rows, and Cancelar to show it again.
    m_codCorAnt = m_codCor;
    dblCor->setCurrentIndex(dblCor->findData(m_codCor));
    if (!m_tamanhos.isEmpty()) edtQ[0]->setFocus();
}

void TformEstoqueGrade::btnCancelarClick()
{
    fechaEntrada();
    // A cancelled new entry goes back to the grid's current colour, or to 0 if the grid is empty;
    // a cancelled change goes back to the colour it started from.
    MostraCor(m_novo ? (cdsAgrupado->IsEmpty() ? 0 : int(cdsAgrupado->FieldByName(QStringLiteral("CODCOR")).AsInteger()))
                     : m_codCorAnt);
}

// Saves in stages: missing grades first, then the product's rows in the shared dataset, then one
// store of the whole. Each early return happens before fechaEntrada, so the typed quantities stay
// on screen.
void TformEstoqueGrade::btnSalvarClick()
{
    const int codCor = dblCor->currentIndex() >= 0 ? dblCor->currentData().toInt() : 0;
    if (codCor < 1) return;
    m_codCor = codCor;
    const int id = idMercadoria();
    DataSet* grades = dmEST->cdsMercadoriaGrade;
    grades->Tag = -100;

    // The grades of the colour's sizes, named after the chosen colour's abbreviation.
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT SIGLA FROM EST_COR WHERE CODCOR = ?"), {codCor});
    const QString sigla = s.next() ? s.value(0).toString() : QString();
    // Translates a size name into its code, or 0 if the register has no such name; FormShow has
    // already added the division's sizes.
    auto codTamanho = [](const QString& nome) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTAMANHO FROM EST_TAMANHO WHERE NOME = ?"), {nome});
        return q.next() ? q.value(0).toInt() : 0;
    };
    DataSet* cadastro = dmEST->cdsGrade;
    if (!cadastro->Active()) cadastro->Open();
    try {
        for (const QString& t : m_tamanhos) {
            const QString nome = NomeGradeCorTamanho(sigla, t);
            QSqlQuery existe = dmSYS->Executa(QStringLiteral("SELECT 1 FROM EST_GRADE WHERE NOME = ?"), {nome});
            // A grade that already has this name is reused as it stands; only missing ones are
            // appended.
            if (existe.next()) continue;
            cadastro->Append();
            cadastro->FieldByName(QStringLiteral("ATIVO")).SetValue(QStringLiteral("S"));
            cadastro->FieldByName(QStringLiteral("NOME")).SetValue(nome);
            cadastro->FieldByName(QStringLiteral("CODTAMANHO")).SetValue(codTamanho(t));
            cadastro->FieldByName(QStringLiteral("CODCOR")).SetValue(codCor);
            cadastro->Post();
        }
    } catch (const EAbort&) {
        // An abort can strike with a row still being edited, so that row is cancelled before the
        // pending changes are dropped. The product's own rows have not been touched at this point.
        if (cadastro->emEdicao()) cadastro->Cancel();
        cadastro->CancelUpdates();
        return;
    }

    // The product's rows of the old and of the chosen colour go; the typed sizes come back.
    QList<int> cores{codCor};
    // When a change moves the quantities from colour 3 to colour 5, the rows of both go: those of
    // 5 are replaced by the typed ones and those of 3 must not remain. A new entry has no previous
    // colour to clear.
    if (!m_novo && m_codCorAnt > 0 && m_codCorAnt != codCor) cores << m_codCorAnt;
    // Record numbers start at 1 and a deletion moves the later rows up. Walking from the end
    // avoids skipping any: after deleting row 3 of 4, the next one visited is still row 2.
    for (int i = grades->RecordCount(); i >= 1; --i) {
        grades->setRecNo(i);
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CODCOR FROM EST_GRADE WHERE CODGRADE = ?"),
                                     {grades->FieldByName(QStringLiteral("CODGRADE")).AsInteger()});
        if (c.next() && cores.contains(c.value(0).toInt())) grades->Delete();
    }
    for (int i = 0; i < m_tamanhos.size(); ++i) {
        const double quantidade = edtQ[i]->value();
        // An empty or zero size gets no row, so typing 0 over an existing size removes it from the
        // product.
        if (quantidade <= 0) continue;
        // The row needs the grade's code, found by colour and size; a pair with no grade is passed
        // over.
        QSqlQuery g = dmSYS->Executa(QStringLiteral("SELECT CODGRADE FROM EST_GRADE WHERE CODCOR = ? AND CODTAMANHO = ?"),
                                     {codCor, codTamanho(m_tamanhos[i])});
        if (!g.next()) continue;
        grades->Append();
        grades->FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(id);
        grades->FieldByName(QStringLiteral("CODGRADE")).SetValue(g.value(0).toInt());
        grades->FieldByName(QStringLiteral("SALDO")).SetValue(quantidade);
        grades->Post();
    }
    // Deletions and insertions are stored together, even when every size was left empty.
    DataSet* m = dmEST->cdsMercadoria;
    try {
        // The product record may itself be in edit; it has to be posted before its updates can be
        // applied.
        if (m->emEdicao()) m->Post();
        m->ApplyUpdates(0);
    } catch (const EAbort&) {
        // The entry stays open after an abort, so the user can try again or cancel.
        return;
    }
    // Entry must end first, so that the grid's row changes are followed again. The colour list is
    // then reopened, as the saved colour may be new to it or have lost its last row.
    fechaEntrada();
    abreCores();
    grades->Refresh();
    cdsAgrupado->Locate(QStringLiteral("CODCOR"), codCor);
    // Called outright rather than left to the grid: a colour saved with every size empty has no
    // row to locate, yet its zeros should be shown.
    MostraCor(codCor);
    cadastro->Refresh();
}

// Refuses to close during an entry, also from the window's own close button, which disabling
// btnFechar does not cover.
void TformEstoqueGrade::closeEvent(QCloseEvent* e)
{
    if (m_entrando) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
