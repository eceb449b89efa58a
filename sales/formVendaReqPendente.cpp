#include "sales/formVendaReqPendente.h"

#include "platform/ui/Dialogos.h"
#include "sales/PecasRequisitadas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton* botaoPecas(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

QString quantidadePeca(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

} // namespace

TformVendaReqPendente::TformVendaReqPendente(QWidget* owner, int idMovimento, Modo modo)
    : QDialog(owner), m_idMovimento(idMovimento), m_modo(modo)
{
    setObjectName(QStringLiteral("formVendaReqPendente"));
    setWindowTitle(QStringLiteral("Requisição Pendente"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    resize(760, 360);
    auto* raiz = new QVBoxLayout(this);
    DBGrid1 = new QTableWidget(0, 8, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Peça Requisitada"), QStringLiteral("Qte"), QStringLiteral("Descrição no Cadastro"),
                                        QStringLiteral("Qte"), QStringLiteral("Status"), QStringLiteral("Apelido"), QStringLiteral("Data"),
                                        QStringLiteral("Hora")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid1->installEventFilter(this);
    raiz->addWidget(DBGrid1, 1);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = botaoPecas(this, "btnConfirmar", QStringLiteral("&Associar"));
    btnCon = botaoPecas(this, "btnCon", QStringLiteral("Concluir Associadas"));
    btnTudo = botaoPecas(this, "btnTudo", QStringLiteral("Concluir Tudo"));
    btnExcluirRequisicao = botaoPecas(this, "btnExcluirRequisicao", QStringLiteral("&Excluir"));
    btnCancelar = botaoPecas(this, "btnCancelar", QStringLiteral("&Fechar"));
    for (QPushButton* b : {btnConfirmar, btnCon, btnTudo, btnExcluirRequisicao}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
    const bool associar = modo == Modo::Associar;
    btnConfirmar->setVisible(associar);
    btnCancelar->setVisible(associar);
    btnCon->setVisible(!associar);
    btnTudo->setVisible(!associar);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformVendaReqPendente::associa);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCon, &QPushButton::clicked, this, [this] { conclui(true); });
    connect(btnTudo, &QPushButton::clicked, this, [this] { conclui(false); });
    connect(btnExcluirRequisicao, &QPushButton::clicked, this, &TformVendaReqPendente::exclui);
    carrega();
}

void TformVendaReqPendente::carrega()
{
    const QList<PecaPendente> pecas = PecasPendentes(m_idMovimento);
    DBGrid1->setRowCount(0);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (const PecaPendente& p : pecas) {
        const int l = DBGrid1->rowCount();
        DBGrid1->insertRow(l);
        const QStringList textos{p.descricao,
                                 quantidadePeca(p.quantidade),
                                 p.descricaoLancada,
                                 p.idItem > 0 ? quantidadePeca(p.quantidadeLancada) : QString(),
                                 p.status,
                                 p.apelido,
                                 p.data.isValid() ? p.data.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                 p.hora.isValid() ? p.hora.toString(QStringLiteral("HH:mm")) : QString()};
        for (int c = 0; c < textos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == 1 || c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 0) {
                item->setData(Qt::UserRole, p.codItemReq);
                item->setData(Qt::UserRole + 1, p.quantidade);
            }
            DBGrid1->setItem(l, c, item);
        }
    }
    if (DBGrid1->rowCount() > 0) DBGrid1->selectRow(0);
    DBGrid1->setFocus();
}

void TformVendaReqPendente::associa()
{
    const int l = DBGrid1->currentRow();
    if (l < 0 || !DBGrid1->item(l, 0)) return;
    m_codItemReq = DBGrid1->item(l, 0)->data(Qt::UserRole).toInt();
    m_quantidade = int(DBGrid1->item(l, 0)->data(Qt::UserRole + 1).toDouble());
    m_descricao = DBGrid1->item(l, 0)->text();
    accept();
}

void TformVendaReqPendente::conclui(bool somenteAssociadas)
{
    if (!Dialogos::Confirma(somenteAssociadas ? QStringLiteral("Mudar o status das PEÇAS ASSOCIADAS para CONCLUÍDO?")
                                              : QStringLiteral("Mudar o status de TODAS AS PEÇAS para CONCLUÍDO?")))
        return;
    ConcluiPecas(m_idMovimento, somenteAssociadas);
    accept();
}

void TformVendaReqPendente::exclui()
{
    const int l = DBGrid1->currentRow();
    if (l >= 0 && DBGrid1->item(l, 0) && Dialogos::Confirma(QStringLiteral("Deseja deletar esta requição ao estoque?")))
        ExcluiPeca(DBGrid1->item(l, 0)->data(Qt::UserRole).toInt());
    carrega();
}

bool TformVendaReqPendente::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress && m_modo == Modo::Associar) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            associa();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
