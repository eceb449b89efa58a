#include "sales/formVendaEscolhePreco.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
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

int& TipoPrecoEscolhido()
{
    static int tipo = 0;
    return tipo;
}

namespace {

QTableWidget* grade(QDialog* dono, const char* nome, const QStringList& titulos)
{
    auto* g = new QTableWidget(dono);
    g->setObjectName(QLatin1String(nome));
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    g->verticalHeader()->setVisible(false);
    return g;
}

QPushButton* botao(QDialog* dono, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

// Enter confirms; the Shift, Control and Delete keys do nothing on the grid.
bool teclaDaGrade(QEvent* e, const std::function<void()>& confirma)
{
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        confirma();
        return true;
    }
    return k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Delete;
}

QString nomePrincipal()
{
    const QString n = PegaParametro(QStringLiteral("ES_DES_PRC_PRINCIPAL")).Texto().trimmed();
    return n.isEmpty() ? QStringLiteral("PRINCIPAL") : n;
}

} // namespace

TformVendaEscolheTpPreco::TformVendaEscolheTpPreco(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaEscolheTpPreco"));
    setWindowTitle(QStringLiteral("Escolhe tipo de preço"));
    resize(320, 300);
    auto* raiz = new QVBoxLayout(this);
    dbgTipoPreco = grade(this, "dbgTipoPreco", {QStringLiteral("Tipo de Preço")});
    raiz->addWidget(dbgTipoPreco, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnConfirmar = botao(this, "btnConfirmar", QStringLiteral("Con&firmar"));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
    b->addWidget(btnConfirmar);
    b->addWidget(btnCancelar);
    raiz->addLayout(b);
    auto linha = [&](int codigo, const QString& nome) {
        const int r = dbgTipoPreco->rowCount();
        dbgTipoPreco->insertRow(r);
        dbgTipoPreco->setItem(r, 0, new QTableWidgetItem(nome));
        m_codigos << codigo;
    };
    linha(-1, nomePrincipal());
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPOPRECO, NOME FROM EST_TIPOPRECO ORDER BY NOME"));
    while (q.next()) linha(q.value(0).toInt(), q.value(1).toString().trimmed());
    dbgTipoPreco->selectRow(0);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirma(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgTipoPreco, &QTableWidget::cellDoubleClicked, this, [this] { confirma(); });
    dbgTipoPreco->installEventFilter(this);
    dbgTipoPreco->setFocus();
}

void TformVendaEscolheTpPreco::confirma()
{
    const int r = dbgTipoPreco->currentRow();
    if (r < 0 || r >= m_codigos.size()) return;
    TipoPrecoEscolhido() = m_codigos[r];
    accept();
}

bool TformVendaEscolheTpPreco::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == dbgTipoPreco && teclaDaGrade(e, [this] { confirma(); })) return true;
    return QDialog::eventFilter(alvo, e);
}

TformVendaEscolhePreco::TformVendaEscolhePreco(QWidget* owner, int idMercadoria) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaEscolhePreco"));
    setWindowTitle(QStringLiteral("Preço Promocional"));
    resize(360, 300);
    auto* raiz = new QVBoxLayout(this);
    dbgPreco = grade(this, "dbgPreco", {QStringLiteral("Tipo de Preço"), QStringLiteral("Preço")});
    raiz->addWidget(dbgPreco, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnConfirmar = botao(this, "btnConfirmar", QStringLiteral("Con&firmar"));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
    b->addWidget(btnConfirmar);
    b->addWidget(btnCancelar);
    raiz->addLayout(b);
    auto linha = [&](const QString& nome, double preco) {
        const int r = dbgPreco->rowCount();
        dbgPreco->insertRow(r);
        dbgPreco->setItem(r, 0, new QTableWidgetItem(nome));
        auto* p = new QTableWidgetItem(FormataFloat(QStringLiteral("#,##0.00"), preco));
        p->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dbgPreco->setItem(r, 1, p);
        m_precos << preco;
    };
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
        if (q.next()) linha(nomePrincipal(), q.value(0).toDouble());
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.NOME, P.PRECO FROM EST_PRECOMERCADORIA P JOIN EST_TIPOPRECO T "
                                                "ON T.CODTIPOPRECO = P.CODTIPOPRECO WHERE P.ID_MERCADORIA = ? ORDER BY T.NOME, P.PRECO"),
                                 {idMercadoria});
    while (q.next()) linha(q.value(0).toString().trimmed(), q.value(1).toDouble());
    if (dbgPreco->rowCount() > 0) dbgPreco->selectRow(0);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirma(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgPreco, &QTableWidget::cellDoubleClicked, this, [this] { confirma(); });
    dbgPreco->installEventFilter(this);
    dbgPreco->setFocus();
}

void TformVendaEscolhePreco::confirma()
{
    const int r = dbgPreco->currentRow();
    if (r < 0 || r >= m_precos.size()) return;
    PrecoEscolhido = m_precos[r];
    accept();
}

bool TformVendaEscolhePreco::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == dbgPreco && teclaDaGrade(e, [this] { confirma(); })) return true;
    return QDialog::eventFilter(alvo, e);
}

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
    dblGrade->addItem(QString(), 0);
    QSqlQuery q = PegaParametro(QStringLiteral("EM_LIBGRADE")).Ligado()
                      ? dmSYS->Executa(QStringLiteral("SELECT CODGRADE, NOME FROM EST_GRADE ORDER BY NOME"))
                      : dmSYS->Executa(QStringLiteral("SELECT G.CODGRADE, G.NOME FROM EST_MERCADORIAGRADE MG JOIN EST_GRADE G "
                                                      "ON G.CODGRADE = MG.CODGRADE WHERE MG.ID_MERCADORIA = ? "
                                                      "AND (G.ATIVO = 'S' OR G.ATIVO IS NULL) ORDER BY G.NOME"),
                                       {idMercadoria});
    while (q.next()) dblGrade->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    connect(btnConfirma, &QPushButton::clicked, this, [this] {
        const int g = dblGrade->currentData().toInt();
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
