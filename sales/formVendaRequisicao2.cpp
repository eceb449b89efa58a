#include "sales/formVendaRequisicao2.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/Requisicao.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

TformVendaRequisicao2::TformVendaRequisicao2(QWidget* owner, int idMovimento, int idSolicitante)
    : QDialog(owner), m_idMovimento(idMovimento), m_idSolicitante(idSolicitante)
{
    setObjectName(QStringLiteral("formVendaRequisicao2"));
    setWindowTitle(QStringLiteral("Requisição de Peças"));
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    auto* cabecalho = new QFormLayout;
    lblOS = Nomeado(new QLabel(this), "lblOS");
    lblModelo = Nomeado(new QLabel(this), "lblModelo");
    lblCliente = Nomeado(new QLabel(this), "lblCliente");
    lblPlaca = Nomeado(new QLabel(this), "lblPlaca");
    lblSolicitante = Nomeado(new QLabel(this), "lblSolicitante");
    cabecalho->addRow(QStringLiteral("OS"), lblOS);
    cabecalho->addRow(QStringLiteral("Modelo"), lblModelo);
    cabecalho->addRow(QStringLiteral("Cliente"), lblCliente);
    cabecalho->addRow(QStringLiteral("Placa"), lblPlaca);
    cabecalho->addRow(QStringLiteral("Solicitante:"), lblSolicitante);
    layout->addLayout(cabecalho);
    dbgOPC = Nomeado(new QTableWidget(0, 2, this), "dbgOPC");
    dbgOPC->setHorizontalHeaderLabels({QStringLiteral("Mercadoria"), QStringLiteral("Quantidade")});
    dbgOPC->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Enter in a cell walks the row; on its last column it starts a new row.
    connect(dbgOPC->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, QAbstractItemDelegate::EndEditHint dica) {
        if (dica == QAbstractItemDelegate::SubmitModelCache) QMetaObject::invokeMethod(this, &TformVendaRequisicao2::avancaCelula, Qt::QueuedConnection);
    });
    layout->addWidget(dbgOPC, 1);
    auto* botoes = new QHBoxLayout;
    sbGridInsereEnd = Nomeado(new QPushButton(QStringLiteral("+"), this), "sbGridInsereEnd");
    sbGridInsereEnd->setToolTip(QStringLiteral("Incluir peça"));
    sbGridExcluiEnd = Nomeado(new QPushButton(QStringLiteral("-"), this), "sbGridExcluiEnd");
    sbGridExcluiEnd->setToolTip(QStringLiteral("Excluir peça"));
    BitBtn6 = Nomeado(new QPushButton(QStringLiteral("Confirma"), this), "BitBtn6");
    BitBtn7 = Nomeado(new QPushButton(QStringLiteral("Cancela"), this), "BitBtn7");
    for (QPushButton* b : {sbGridInsereEnd, sbGridExcluiEnd, BitBtn6, BitBtn7}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
        if (b == sbGridExcluiEnd) botoes->addStretch();
    }
    layout->addLayout(botoes);

    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO, MODELO, NOME, PLACA FROM VW_NOTAFISCAL_TODAS WHERE ID_MOVIMENTO = ?"), {idMovimento});
    if (q.next()) {
        lblOS->setText(q.value(0).toString().trimmed());
        lblModelo->setText(q.value(1).toString().trimmed());
        lblCliente->setText(q.value(2).toString().trimmed());
        lblPlaca->setText(q.value(3).toString().trimmed());
    }
    QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {idSolicitante});
    if (f.next()) lblSolicitante->setText(f.value(0).toString().trimmed());

    connect(sbGridInsereEnd, &QPushButton::clicked, this, &TformVendaRequisicao2::novaLinha);
    connect(sbGridExcluiEnd, &QPushButton::clicked, this, [this] {
        if (dbgOPC->currentRow() >= 0) dbgOPC->removeRow(dbgOPC->currentRow());
    });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Confirma(); }); });
    connect(BitBtn7, &QPushButton::clicked, this, &QDialog::reject);
    novaLinha();
}

void TformVendaRequisicao2::novaLinha()
{
    const int r = dbgOPC->rowCount();
    dbgOPC->insertRow(r);
    dbgOPC->setItem(r, 0, new QTableWidgetItem);
    dbgOPC->setItem(r, 1, new QTableWidgetItem);
    dbgOPC->setFocus();
    dbgOPC->setCurrentCell(r, 0);
    dbgOPC->editItem(dbgOPC->item(r, 0));
}

void TformVendaRequisicao2::Confirma()
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QList<PecaRequisitada> pecas;
    for (int r = 0; r < dbgOPC->rowCount(); ++r) {
        const auto texto = [&](int c) { return dbgOPC->item(r, c) ? dbgOPC->item(r, c)->text().trimmed() : QString(); };
        bool ok = false;
        const double quantidade = br.toDouble(texto(1), &ok);
        pecas << PecaRequisitada{texto(0), ok ? quantidade : 0};
    }
    RecusaVenda recusa;
    m_requisicao = GravaPecasRequisitadas(m_idMovimento, m_idSolicitante, pecas, recusa);
    if (!recusa.mensagem.isEmpty()) {
        Dialogos::Mensagem(recusa.mensagem);
        return;
    }
    accept();
}

void TformVendaRequisicao2::avancaCelula()
{
    const int r = dbgOPC->currentRow(), c = dbgOPC->currentColumn();
    if (r < 0) return;
    if (c == 0) {
        dbgOPC->setCurrentCell(r, 1);
        dbgOPC->editItem(dbgOPC->item(r, 1));
    } else if (r == dbgOPC->rowCount() - 1) {
        novaLinha();
    } else {
        dbgOPC->setCurrentCell(r + 1, 0);
    }
}
