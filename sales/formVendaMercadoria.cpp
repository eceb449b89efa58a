/*
 * Lists the outgoing movements of one product over the last days and lets the user pick one. The
 * first showing reads the defaults from the parameters and runs filtra, which the filter button
 * and the check box run again later. filtra fills the grid and m_linhas together, one entry per
 * row in the same order, and escolhe uses the current row to look up the movement id and price.
 * Both are kept in the dialog when it is accepted.
 */
#include "sales/formVendaMercadoria.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Only builds the widgets; the parameters and the query wait for the first showing.
TformVendaMercadoria::TformVendaMercadoria(QWidget* owner, int idMercadoria) : QDialog(owner), m_idMercadoria(idMercadoria)
{
    setObjectName(QStringLiteral("formVendaMercadoria"));
    setWindowTitle(QStringLiteral("Últimas Vendas"));
    resize(900, 420);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Nos últimos:"), this));
    seDias = new QSpinBox(this);
    seDias->setObjectName(QStringLiteral("seDias"));
    seDias->setRange(0, 99999);
    topo->addWidget(seDias);
    topo->addWidget(new QLabel(QStringLiteral("dias"), this));
    sbFiltra = new QToolButton(this);
    sbFiltra->setObjectName(QStringLiteral("sbFiltra"));
    sbFiltra->setText(QStringLiteral("Executar filtro"));
    topo->addWidget(sbFiltra);
    topo->addSpacing(20);
    topo->addWidget(new QLabel(QStringLiteral("Prazo de Troca:"), this));
    sePrazo = new QSpinBox(this);
    sePrazo->setObjectName(QStringLiteral("sePrazo"));
    sePrazo->setRange(0, 99999);
    // For information only: filtra works with seDias and does not look at this value.
    sePrazo->setReadOnly(true);
    sePrazo->setButtonSymbols(QAbstractSpinBox::NoButtons);
    topo->addWidget(sePrazo);
    topo->addWidget(new QLabel(QStringLiteral("dias"), this));
    topo->addStretch();
    chbCond = new QCheckBox(QStringLiteral("Visualisar Condicional"), this);
    chbCond->setObjectName(QStringLiteral("chbCond"));
    topo->addWidget(chbCond);
    raiz->addLayout(topo);

    dbgCardex = new QTableWidget(this);
    dbgCardex->setObjectName(QStringLiteral("dbgCardex"));
    // The order must match the cells built in filtra. Column 6, stretched below, is the customer
    // or supplier name.
    const QStringList titulos{QStringLiteral("Nº Nota"),     QStringLiteral("Dt.Movto"),    QStringLiteral("Nº Dias Compra"),
                              QStringLiteral("Tipo Nota"),   QStringLiteral("Qtidade"),     QStringLiteral("Pr.Unitário"),
                              QStringLiteral("Cliente/Fornecedor"), QStringLiteral("Comprador"), QStringLiteral("Vendedor")};
    dbgCardex->setColumnCount(int(titulos.size()));
    dbgCardex->setHorizontalHeaderLabels(titulos);
    dbgCardex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgCardex->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgCardex->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgCardex->verticalHeader()->setVisible(false);
    dbgCardex->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    dbgCardex->installEventFilter(this);
    raiz->addWidget(dbgCardex, 1);
    auto* rodape = new QLabel(QStringLiteral("Duplo-clique ou ENTER para selecionar"), this);
    rodape->setObjectName(QStringLiteral("lblRodape"));
    raiz->addWidget(rodape);

    // A changed number of days takes effect only through this button or the next toggle of the
    // check box.
    connect(sbFiltra, &QToolButton::clicked, this, &TformVendaMercadoria::filtra);
    connect(chbCond, &QCheckBox::toggled, this, &TformVendaMercadoria::filtra);
    connect(dbgCardex, &QTableWidget::cellDoubleClicked, this, &TformVendaMercadoria::escolhe);
}

// A window can be shown more than once; m_aberta limits the set-up to the first time, so later
// showings keep the user's filter and list.
void TformVendaMercadoria::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_aberta) return;
    m_aberta = true;
    m_idMovimento = 0;
    m_precoBruto = Currency();
    {
        // setChecked emits toggled, which would run filtra before seDias has its value and then
        // query a second time below.
        const QSignalBlocker b(chbCond);
        chbCond->setChecked(PegaParametro(QStringLiteral("VE_VER_CONSIG_TROCA")).Ligado());
    }
    seDias->setValue(PegaParametro(QStringLiteral("VE_PRZ_TROCA_TELA")).Inteiro(0));
    sePrazo->setValue(PegaParametro(QStringLiteral("VE_PRAZO_TROCA")).Inteiro(0));
    filtra();
    dbgCardex->setFocus();
}

// Rebuilds the list from the current filter. The query's columns are read by position, so a change
// in the SELECT must be carried through to the indexes below. The last two, the movement id and
// PRECOUNITARIO, are not shown but go into m_linhas.
void TformVendaMercadoria::filtra()
{
    const QDate hoje = DataServidor();
    QString sql = QStringLiteral("SELECT NUMERONOTA, DTMOVIMENTO, TIPONOTA, QUANTIDADE, PRECOLIQUIDO, NOMECLIFOR, COMPRADOR, VENDEDOR, "
                                 "ID_MOVIMENTO, PRECOUNITARIO FROM VW_MERCADORIA_MOVIMENTO_GRADE WHERE ID_MERCADORIA = ? AND TIPO3 = 'SAIDA' "
                                 "AND DTMOVIMENTO >= ?");
    // With 30 days on 31/03 the list starts at 01/03; with 0 it starts today. The values stand in
    // the order of the question marks in the SQL.
    QVariantList valores{m_idMercadoria, hoje.addDays(-seDias->value())};
    // Condition and value are added together, before ORDER BY, so that the number of placeholders
    // and of values stays equal.
    if (!chbCond->isChecked()) {
        sql += QStringLiteral(" AND CODTIPONOTA <> ?");
        valores << PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Inteiro(0);
    }
    sql += QStringLiteral(" ORDER BY DTMOVIMENTO");
    QSqlQuery q = dmSYS->Executa(sql, valores);
    // Grid and m_linhas are emptied together, as escolhe relies on equal positions.
    dbgCardex->setRowCount(0);
    m_linhas.clear();
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    while (q.next()) {
        const int r = dbgCardex->rowCount();
        dbgCardex->insertRow(r);
        const QDate data = q.value(1).toDate();
        const QStringList celulas{q.value(0).toString().trimmed(),
                                  data.toString(QStringLiteral("dd/MM/yyyy")),
                                  QString::number(data.daysTo(hoje)) + QStringLiteral(" dia(s)"),
                                  q.value(2).toString().trimmed(),
                                  br.toString(q.value(3).toDouble(), 'f', 2),
                                  br.toString(q.value(4).toDouble(), 'f', 2),
                                  q.value(5).toString().trimmed(),
                                  q.value(6).toString().trimmed(),
                                  q.value(7).toString().trimmed()};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* item = new QTableWidgetItem(celulas[c]);
            if (c == 2 || c == 4 || c == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgCardex->setItem(r, c, item);
        }
        // The price kept is PRECOUNITARIO rounded to two decimals, not the PRECOLIQUIDO that the
        // grid shows under "Pr.Unitário".
        m_linhas.append({q.value(8).toInt(), MoedaDe(q.value(9)).arredondado(2)});
    }
    // Rows come in ascending date order, so the oldest movement is preselected. An empty result
    // leaves no current row.
    if (dbgCardex->rowCount() > 0) dbgCardex->selectRow(0);
}

// Shared by double click and Enter. Without a current row, as in an empty list, it does nothing
// and the window stays open.
void TformVendaMercadoria::escolhe()
{
    const int r = dbgCardex->currentRow();
    if (r < 0 || r >= m_linhas.size()) return;
    m_idMovimento = m_linhas[r].first;
    m_precoBruto = m_linhas[r].second;
    // Comes last because it closes the dialog; the id and price must be in place by then.
    accept();
}

bool TformVendaMercadoria::eventFilter(QObject* o, QEvent* e)
{
    if (o == dbgCardex && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The key is consumed even when nothing could be chosen, so the dialog does not act on
            // Enter itself. Keys not named here, such as the arrows and Esc, keep their usual
            // effect.
            escolhe();
            return true;
        }
        // Shift, Ctrl and Delete do nothing in the list.
        if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control) return true;
    }
    return QDialog::eventFilter(o, e);
}
