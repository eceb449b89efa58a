/*
 * Shows the delivery and assembly schedule of one sale and lets the user edit it a line at a time.
 * Clicking a row copies it into the fields below, and saving writes that one line, reads the whole
 * schedule again and leaves no row chosen. The row number in the table is also the index into
 * m_linhas, so both must keep the same order and m_atual is valid only for the list now loaded.
 */
#include "sales/formVendaAgendaEntrega.h"

#include "framework/dmSYS.h"
#include "platform/core/Espera.h"
#include "platform/ui/Componentes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

TformVendaAgendaEntrega::TformVendaAgendaEntrega(QWidget* owner, int idMovimento) : QDialog(owner), m_idMovimento(idMovimento)
{
    setObjectName(QStringLiteral("formVendaAgendaEntrega"));
    setWindowTitle(QStringLiteral("Agendamento de Entrega/Montagem"));
    resize(860, 420);
    auto* layout = new QVBoxLayout(this);
    dbgAgendamento = Nomeado(new QTableWidget(0, 5, this), "dbgAgendamento");
    dbgAgendamento->setHorizontalHeaderLabels({QStringLiteral("Mercadoria"), QStringLiteral("Cliente levou?"), QStringLiteral("Dt.Entrega"),
                                               QStringLiteral("Dt.Montagem"), QStringLiteral("Volume")});
    dbgAgendamento->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAgendamento->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAgendamento->setColumnWidth(0, 350);
    layout->addWidget(dbgAgendamento, 1);
    lblMercadoria = Nomeado(new QLabel(this), "lblMercadoria");
    QFont f = lblMercadoria->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    lblMercadoria->setFont(f);
    layout->addWidget(lblMercadoria);
    auto* form = new QFormLayout;
    cbMontador = Nomeado(new QComboBox(this), "cbMontador");
    chkClienteLevou = Nomeado(new QCheckBox(QStringLiteral("Cliente levou?"), this), "chkClienteLevou");
    eEntrega = Nomeado(new QLineEdit(this), "eEntrega");
    eMontagem = Nomeado(new QLineEdit(this), "eMontagem");
    for (QLineEdit* e : {eEntrega, eMontagem}) e->setInputMask(QStringLiteral("99/99/9999;_"));
    form->addRow(QStringLiteral("Funcionário montador"), cbMontador);
    chkClienteLevou->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    form->addRow(QString(), chkClienteLevou);
    form->addRow(QStringLiteral("Dt.Entrega"), eEntrega);
    form->addRow(QStringLiteral("Dt.Montagem"), eMontagem);
    layout->addLayout(form);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnSalvar = Nomeado(new QPushButton(QStringLiteral("Salvar"), this), "btnSalvar");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("Fechar"), this), "btnFechar");
    for (QPushButton* b : {btnSalvar, btnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    // The blank entry carries 0, meaning no employee, and must stay at index 0, where escolhe
    // falls back.
    cbMontador->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY APELIDO"));
    while (q.next()) cbMontador->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    connect(dbgAgendamento, &QTableWidget::cellClicked, this, [this](int linha, int) { escolhe(linha); });
    connect(btnSalvar, &QPushButton::clicked, this, &TformVendaAgendaEntrega::Salvar);
    // Closing writes nothing: lines already saved stay saved, and edits still in the fields are
    // dropped.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    bool criou = false;
    m_linhas = AgendamentoDaVenda(m_idMovimento, criou);
    mostra();
}

// Rows follow the order of m_linhas. Sorting the table on screen would break the link between a
// clicked row and its entry. A date not yet set shows as an empty cell.
void TformVendaAgendaEntrega::mostra()
{
    dbgAgendamento->setRowCount(int(m_linhas.size()));
    for (int i = 0; i < m_linhas.size(); ++i) {
        const AgendamentoEntrega& a = m_linhas[i];
        const QStringList c{a.mercadoria, a.clienteLevou ? QStringLiteral("S") : QStringLiteral("N"),
                            a.entrega.toString(QStringLiteral("dd/MM/yyyy")), a.montagem.toString(QStringLiteral("dd/MM/yyyy")),
                            QString::number(a.volumes)};
        for (int k = 0; k < c.size(); ++k) dbgAgendamento->setItem(i, k, new QTableWidgetItem(c[k]));
    }
}

void TformVendaAgendaEntrega::escolhe(int linha)
{
    if (linha < 0 || linha >= m_linhas.size()) return;
    m_atual = linha;
    const AgendamentoEntrega& a = m_linhas[linha];
    lblMercadoria->setText(a.mercadoria);
    const QDate hoje = Espera::agora().date();
    // A line without a date is offered today's, so saving it untouched stores today as its
    // delivery or assembly date.
    eEntrega->setText((a.entrega.isValid() ? a.entrega : hoje).toString(QStringLiteral("dd/MM/yyyy")));
    eMontagem->setText((a.montagem.isValid() ? a.montagem : hoje).toString(QStringLiteral("dd/MM/yyyy")));
    chkClienteLevou->setChecked(a.clienteLevou);
    // findData gives -1 for an employee not in the list, such as one with a dismissal date; qMax
    // turns that into 0, the blank entry.
    cbMontador->setCurrentIndex(qMax(0, cbMontador->findData(a.idMontador)));
}

void TformVendaAgendaEntrega::Salvar()
{
    // Nothing is written until a row has been clicked, nor again after a save until another click.
    if (m_atual < 0) return;
    // Starting from a copy of the loaded line keeps the values the form does not edit, such as the
    // number of volumes.
    AgendamentoEntrega a = m_linhas[m_atual];
    // A field left blank or holding an impossible date such as 31/02/2024 parses to an invalid
    // QDate, and the line is passed on with it.
    a.entrega = QDate::fromString(eEntrega->text(), QStringLiteral("dd/MM/yyyy"));
    a.montagem = QDate::fromString(eMontagem->text(), QStringLiteral("dd/MM/yyyy"));
    a.clienteLevou = chkClienteLevou->isChecked();
    a.idMontador = cbMontador->currentData().toInt();
    GravaAgendamentoEntrega(a);
    bool criou = false;
    // Reading the schedule back shows what was stored. The reloaded list need not match the old
    // index, so the choice is reset below and the next save needs a new click.
    m_linhas = AgendamentoDaVenda(m_idMovimento, criou);
    mostra();
    lblMercadoria->clear();
    m_atual = -1;
}
