/*
 * Implements three modal choosers that leave their result where the caller can read it after
 * closing. Two of them share a grid base: the derived constructor adds the rows and keeps a list
 * of values parallel to them, and confirming passes the current row number to escolhida, which
 * looks the value up before the dialog is accepted. The price type goes to a variable shared by
 * the whole program, the price to a member of its dialog. The grade chooser stands apart, with a
 * combo box whose item data carries the code.
 */
#include "sales/formVendaEscolhePreco.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

// Returns a reference to a single function-local variable, so callers read and assign the same
// value through it. It starts at 0, and confirming the price type chooser overwrites it.
int& TipoPrecoEscolhido()
{
    static int tipo = 0;
    return tipo;
}

namespace {

QPushButton* botao(QDialog* dono, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of them instead of being left to the grid's own handling.
    b->setAutoDefault(false);
    return b;
}

// The name of the principal price comes from a parameter; one that is empty or only blanks falls
// back to "PRINCIPAL", so the row never appears without a name.
QString nomePrincipal()
{
    const QString n = PegaParametro(QStringLiteral("ES_DES_PRC_PRINCIPAL")).Texto().trimmed();
    return n.isEmpty() ? QStringLiteral("PRINCIPAL") : n;
}

} // namespace

// Builds the empty grid and the wiring only; rows are added by the derived constructors, once this
// one has finished. titulos sets the column count and needs at least one entry, since column 0 is
// the one stretched.
TformVendaEscolhaGrade::TformVendaEscolhaGrade(QWidget* owner, const char* nome, const QString& titulo, const QSize& tamanho,
                                               const char* nomeGrade, const QStringList& titulos)
    : QDialog(owner)
{
    setObjectName(QLatin1String(nome));
    setWindowTitle(titulo);
    resize(tamanho);
    auto* raiz = new QVBoxLayout(this);
    m_grade = new QTableWidget(this);
    m_grade->setObjectName(QLatin1String(nomeGrade));
    m_grade->setColumnCount(int(titulos.size()));
    m_grade->setHorizontalHeaderLabels(titulos);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grade->verticalHeader()->setVisible(false);
    raiz->addWidget(m_grade, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnConfirmar = botao(this, "btnConfirmar", QStringLiteral("Con&firmar"));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
    b->addWidget(btnConfirmar);
    b->addWidget(btnCancelar);
    raiz->addLayout(b);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirma(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] { confirma(); });
    // The filter lets this dialog see the keys before the grid does, and the initial focus makes
    // Enter work as soon as it opens.
    m_grade->installEventFilter(this);
    m_grade->setFocus();
}

// Rows are only appended, and the grid is not sortable, so a row number stays equal to the
// position in the derived class's value list. Enabling sorting or inserting elsewhere would return
// the wrong value.
void TformVendaEscolhaGrade::adicionaLinha(const QStringList& celulas)
{
    const int r = m_grade->rowCount();
    m_grade->insertRow(r);
    for (int c = 0; c < celulas.size(); ++c) {
        auto* item = new QTableWidgetItem(celulas[c]);
        if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grade->setItem(r, c, item);
    }
    // Selecting the first row also makes it current, so Enter right after opening takes it.
    if (r == 0) m_grade->selectRow(0);
}

// Button, Enter and double click all end here. With an empty grid currentRow is -1 and nothing
// happens: the dialog stays open. escolhida runs before accept so that the result is in place when
// the caller resumes.
void TformVendaEscolhaGrade::confirma()
{
    const int r = m_grade->currentRow();
    if (r < 0 || r >= m_grade->rowCount()) return;
    escolhida(r);
    accept();
}

// Enter confirms; the Shift, Control and Delete keys do nothing on the grid.
bool TformVendaEscolhaGrade::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == m_grade && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            confirma();
            return true;
        }
        if (k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Delete) return true;
    }
    return QDialog::eventFilter(alvo, e);
}

TformVendaEscolheTpPreco::TformVendaEscolheTpPreco(QWidget* owner)
    : TformVendaEscolhaGrade(owner, "formVendaEscolheTpPreco", QStringLiteral("Escolhe tipo de preço"), QSize(320, 300), "dbgTipoPreco",
                             {QStringLiteral("Tipo de Preço")}),
      dbgTipoPreco(grade())
{
    // Each code is pushed together with its row. With types coded 4 and 7 the list becomes -1, 4,
    // 7, so row 0 means the principal price and row 2 gives 7.
    m_codigos << -1;
    adicionaLinha({nomePrincipal()});
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPOPRECO, NOME FROM EST_TIPOPRECO ORDER BY NOME"));
    while (q.next()) {
        m_codigos << q.value(0).toInt();
        adicionaLinha({q.value(1).toString().trimmed()});
    }
}

// A row outside the list would give 0, the same as no type chosen.
void TformVendaEscolheTpPreco::escolhida(int linha) { TipoPrecoEscolhido() = m_codigos.value(linha); }

TformVendaEscolhePreco::TformVendaEscolhePreco(QWidget* owner, int idMercadoria)
    : TformVendaEscolhaGrade(owner, "formVendaEscolhePreco", QStringLiteral("Preço Promocional"), QSize(360, 300), "dbgPreco",
                             {QStringLiteral("Tipo de Preço"), QStringLiteral("Preço")}),
      dbgPreco(grade())
{
    // The price is kept beside its formatted text, so the choice is taken from m_precos and never
    // parsed back from the grid.
    auto linha = [&](const QString& nome, Currency preco) {
        m_precos << preco;
        adicionaLinha({nome, FormataFloat(QStringLiteral("#,##0.00"), preco)});
    };
    {
        // A product that is not found adds no principal row, and the list then begins with the
        // prices by type.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
        if (q.next()) linha(nomePrincipal(), MoedaDe(q.value(0)));
    }
    // A type with several prices for the product gives one row for each, lowest first; the name
    // alone does not identify a row.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.NOME, P.PRECO FROM EST_PRECOMERCADORIA P JOIN EST_TIPOPRECO T "
                                                "ON T.CODTIPOPRECO = P.CODTIPOPRECO WHERE P.ID_MERCADORIA = ? ORDER BY T.NOME, P.PRECO"),
                                 {idMercadoria});
    while (q.next()) linha(q.value(0).toString().trimmed(), MoedaDe(q.value(1)));
}

void TformVendaEscolhePreco::escolhida(int linha) { PrecoEscolhido = m_precos.value(linha); }

TformVendaGrade::TformVendaGrade(QWidget* owner, int idMercadoria, const QString& codigo, const QString& gradeAtual) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaGrade"));
    setWindowTitle(QStringLiteral("Grade"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lCodigo = new QLabel(codigo, this);
    lCodigo->setObjectName(QStringLiteral("lCodigo"));
    lGradeAtual = new QLabel(gradeAtual, this);
    lGradeAtual->setObjectName(QStringLiteral("lGradeAtual"));
    dblGrade = new QComboBox(this);
    dblGrade->setObjectName(QStringLiteral("dblGrade"));
    f->addRow(QStringLiteral("Código:"), lCodigo);
    f->addRow(QStringLiteral("Grade:"), lGradeAtual);
    f->addRow(QStringLiteral("Nova grade:"), dblGrade);
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnConfirma = botao(this, "btnConfirma", QStringLiteral("Confirma"));
    btnCancela = botao(this, "btnCancela", QStringLiteral("Cancela"));
    b->addWidget(btnConfirma);
    b->addWidget(btnCancela);
    raiz->addLayout(b);
    // The blank entry carries 0 and comes first, so the dialog opens with no grade chosen and
    // confirming at once is refused below.
    dblGrade->addItem(QString(), 0);
    // With the parameter on, neither the product nor ATIVO limits the list. Otherwise only grades
    // linked to the product are offered, and a null ATIVO counts as active.
    QSqlQuery q = PegaParametro(QStringLiteral("EM_LIBGRADE")).Ligado()
                      ? dmSYS->Executa(QStringLiteral("SELECT CODGRADE, NOME FROM EST_GRADE ORDER BY NOME"))
                      : dmSYS->Executa(QStringLiteral("SELECT G.CODGRADE, G.NOME FROM EST_MERCADORIAGRADE MG JOIN EST_GRADE G "
                                                      "ON G.CODGRADE = MG.CODGRADE WHERE MG.ID_MERCADORIA = ? "
                                                      "AND (G.ATIVO = 'S' OR G.ATIVO IS NULL) ORDER BY G.NOME"),
                                       {idMercadoria});
    while (q.next()) dblGrade->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    connect(btnConfirma, &QPushButton::clicked, this, [this] {
        const int g = dblGrade->currentData().toInt();
        // Returning without accept keeps the dialog open for another try; GradeEscolhida is set
        // only for a code above 0.
        if (g <= 0) {
            Dialogos::Mensagem(QStringLiteral("Escolha a grade!"));
            return;
        }
        GradeEscolhida = g;
        accept();
    });
    connect(btnCancela, &QPushButton::clicked, this, [this] {
        GradeEscolhida = 0;
        reject();
    });
}
