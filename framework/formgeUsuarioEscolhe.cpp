/*
 * Fills a two-column grid with the USR_FUNCIONARIO rows that have no DTDEMISSAO and hands one ID
 * back through IdEscolhido. The confirm button, a double click and Enter in the grid lead to
 * confirma(), which sets the result and accepts the dialog. Grid rows and m_ids are filled in the
 * same loop and share an index, which confirma() relies on to turn a row into an ID.
 */
#include "framework/formgeUsuarioEscolhe.h"

#include "framework/dmSYS.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Dialogos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

TformgeUsuarioEscolhe::TformgeUsuarioEscolhe(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formgeUsuarioEscolhe"));
    setWindowTitle(QStringLiteral("Vendedor"));
    resize(420, 320);
    auto* raiz = new QVBoxLayout(this);
    grdVendedores = new QTableWidget(this);
    grdVendedores->setObjectName(QStringLiteral("grdVendedores"));
    grdVendedores->setColumnCount(2);
    grdVendedores->setHorizontalHeaderLabels({QStringLiteral("Apelido"), QStringLiteral("Nome")});
    grdVendedores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVendedores->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVendedores->setSelectionMode(QAbstractItemView::SingleSelection);
    grdVendedores->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdVendedores->verticalHeader()->setVisible(false);
    raiz->addWidget(grdVendedores, 1);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO, NOME FROM USR_FUNCIONARIO "
                                                "WHERE DTDEMISSAO IS NULL ORDER BY NOME"));
    while (q.next()) {
        const int r = grdVendedores->rowCount();
        grdVendedores->insertRow(r);
        // One ID per inserted row, in query order. The grid must stay unsorted, or m_ids[r] would
        // name a different employee than row r.
        m_ids << q.value(0).toInt();
        grdVendedores->setItem(r, 0, new QTableWidgetItem(q.value(1).toString().trimmed()));
        grdVendedores->setItem(r, 1, new QTableWidgetItem(q.value(2).toString().trimmed()));
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnConfirmar = CriaBotao(this, "btnConfirmar", QStringLiteral("&Confirmar"));
    btnCancelar = CriaBotao(this, "btnCancelar", QStringLiteral("&Cancelar"));
    for (QPushButton* b : {btnConfirmar, btnCancelar}) {
        // Without this, Enter pressed elsewhere in the dialog could click one of the buttons.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirma(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdVendedores, &QTableWidget::cellDoubleClicked, this, [this] { confirma(); });
    grdVendedores->installEventFilter(this);
    grdVendedores->setFocus();
}

void TformgeUsuarioEscolhe::confirma()
{
    const int r = grdVendedores->currentRow();
    // A cell can be current without being selected, for instance when the grid has just received
    // focus, so the selection is tested as well. The range test comes first because item(r, 0) is
    // null for row -1.
    if (r < 0 || r >= int(m_ids.size()) || !grdVendedores->item(r, 0)->isSelected()) {
        Dialogos::MostraAviso(QStringLiteral("Usuário não selecionado!"));
        return;
    }
    IdEscolhido = m_ids[r];
    accept();
}

bool TformgeUsuarioEscolhe::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == grdVendedores && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            confirma();
            // Returning true consumes the key, so neither the grid nor the dialog handles the same
            // Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}
