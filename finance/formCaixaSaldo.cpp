/*
 * Shows how much each account holds up to a date, split by payment form, and adds up the current
 * account and the whole list. Data runs one way: filtra copies the date and account widgets into
 * m_data and m_conta, atualiza reads m_saldos with them and fills the grid, and totaliza sums
 * m_saldos for the boxes below. Grid row r shows m_saldos[r], and totaliza relies on that match to
 * find the current account. CodCaixa has to be set before the first show, because showEvent reads
 * it once to choose the starting account.
 */
#include "finance/formCaixaSaldo.h"
#include "finance/ImpressaoCaixa.h"

#include "framework/dmSYS.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString dinheiro(Currency v) { return QStringLiteral("R$ ") + v.arredondado(2).formatado(2); }

QLineEdit* caixaTexto(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TformCaixaSaldo::TformCaixaSaldo(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaSaldo"));
    setWindowTitle(QStringLiteral("Saldos do Caixa"));
    resize(798, 540);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    eData = Nomeado(new QDateEdit(this), "eData");
    eData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    eData->setCalendarPopup(true);
    cbCaixa = Nomeado(new QComboBox(this), "cbCaixa");
    cbCaixa->setMinimumWidth(220);
    auto* lData = new QLabel(QStringLiteral("Data"), this);
    lData->setBuddy(eData);
    auto* lCaixa = new QLabel(QStringLiteral("Conta/Caixa"), this);
    lCaixa->setBuddy(cbCaixa);
    topo->addWidget(lData);
    topo->addWidget(eData);
    topo->addWidget(lCaixa);
    topo->addWidget(cbCaixa);
    btnFiltrar = CriaBotao(this, "btnFiltrar", QStringLiteral("Filtrar"), [this] { filtra(); });
    topo->addWidget(btnFiltrar);
    topo->addStretch();
    raiz->addLayout(topo);

    dbgSaldo = Nomeado(new QTableWidget(0, 5, this), "dbgSaldo");
    dbgSaldo->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Conta/Caixa"), QStringLiteral("Forma de Pagamento"),
                                         QStringLiteral("Saldo Compensado"), QStringLiteral("Saldo Não Comp.")});
    dbgSaldo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgSaldo->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSaldo->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgSaldo->verticalHeader()->hide();
    dbgSaldo->setColumnWidth(1, 220);
    dbgSaldo->setColumnWidth(2, 180);
    dbgSaldo->setColumnWidth(3, 130);
    dbgSaldo->setColumnWidth(4, 130);
    raiz->addWidget(dbgSaldo, 1);
    // Moving through the grid recomputes the totals from m_saldos, without another query.
    connect(dbgSaldo, &QTableWidget::currentCellChanged, this, [this] { totaliza(); });

    auto* totais = new QHBoxLayout;
    auto* pnCaixa = Nomeado(new QGroupBox(QStringLiteral("Caixa Selecionado:"), this), "pnCaixaSelecionado");
    auto* fc = new QFormLayout(pnCaixa);
    eCaixaSelecionado = caixaTexto(pnCaixa, "eCaixaSelecionado");
    eCaixaSelecionado->setAlignment(Qt::AlignLeft);
    eCompensadoCaixa = caixaTexto(pnCaixa, "eCompensadoCaixa");
    eNaoCompensadoCaixa = caixaTexto(pnCaixa, "eNaoCompensadoCaixa");
    eSaldoCaixa = caixaTexto(pnCaixa, "eSaldoCaixa");
    fc->addRow(eCaixaSelecionado);
    fc->addRow(QStringLiteral("Sld.Compensado"), eCompensadoCaixa);
    fc->addRow(QStringLiteral("Não Compensado"), eNaoCompensadoCaixa);
    fc->addRow(QStringLiteral("Saldo do Caixa"), eSaldoCaixa);
    pnTotalGeral = Nomeado(new QGroupBox(QStringLiteral("Total Geral - TODOS AS CONTAS/CAIXAS"), this), "pnTotalGeral");
    auto* fg = new QFormLayout(pnTotalGeral);
    eCompensadoGeral = caixaTexto(pnTotalGeral, "eCompensadoGeral");
    eNaoCompensadoGeral = caixaTexto(pnTotalGeral, "eNaoCompensadoGeral");
    eSaldoGeral = caixaTexto(pnTotalGeral, "eSaldoGeral");
    fg->addRow(QStringLiteral("Sld.Compensado "), eCompensadoGeral);
    fg->addRow(QStringLiteral("Não Compensado "), eNaoCompensadoGeral);
    fg->addRow(QStringLiteral("Saldo Geral"), eSaldoGeral);
    totais->addWidget(pnCaixa);
    totais->addWidget(pnTotalGeral);
    raiz->addLayout(totais);
    auto* pe = new QHBoxLayout;
    pe->addStretch();
    btnAtualizar = CriaBotao(this, "btnAtualizar", QStringLiteral("Atuali&zar"), [this] { atualiza(); });
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("Im&primir"), [this] { imprime(); });
    pe->addWidget(btnAtualizar);
    pe->addWidget(btnImprimir);
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    pe->addWidget(btnFechar);
    raiz->addLayout(pe);
}

TformCaixaSaldo::~TformCaixaSaldo() = default;

void TformCaixaSaldo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog can be shown more than once; without this flag a second show would append the
    // accounts to the combo again and reset the chosen filter.
    if (m_preparada) return;
    m_preparada = true;
    ExecutaAcao([this] {
        eData->setDate(DataServidor());
        cbCaixa->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCAIXA, NOME FROM CXA_CAIXA ORDER BY NOME"));
        while (q.next()) cbCaixa->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        // findData gives -1 for a code that is not in the list, and max turns that into index 0,
        // the blank entry that stands for all accounts.
        cbCaixa->setCurrentIndex(std::max(0, cbCaixa->findData(CodCaixa)));
        filtra();
    });
}

// Takes the widgets' values as the applied filter. Until this runs, a date or account changed on
// screen affects neither Atualizar nor the printed summary.
void TformCaixaSaldo::filtra()
{
    m_data = eData->date();
    m_conta = cbCaixa->currentData().toInt();
    atualiza();
}

// Prints the rows already in memory with the date they were filtered by, so the paper matches the
// grid even if eData has been changed since.
void TformCaixaSaldo::imprime()
{
    Relatorio::Saida::previa(ImpressaoCaixa::ResumoCaixas(m_saldos, m_data), QStringLiteral("Resumo dos Caixas"));
}

void TformCaixaSaldo::atualiza()
{
    // The balances read again with the filter last applied.
    const int conta = m_conta;
    m_saldos = SaldosPorForma(m_data, conta);
    // Resizing the table and choosing the current cell can emit currentCellChanged, which would
    // run totaliza before the refill is complete. With the signals held back it runs once, at the
    // end.
    const QSignalBlocker b(dbgSaldo);
    dbgSaldo->setRowCount(int(m_saldos.size()));
    for (int r = 0; r < m_saldos.size(); ++r) {
        const SaldoForma& s = m_saldos[r];
        // The code is padded with zeros to three digits: account 7 shows as 007, and 1234 stays
        // whole.
        const QStringList t{QStringLiteral("%1").arg(s.codCaixa, 3, 10, QLatin1Char('0')), s.nomeCaixa, s.forma, s.compensado.formatado(2),
                            s.naoCompensado.formatado(2)};
        for (int c = 0; c < t.size(); ++c) {
            auto* it = new QTableWidgetItem(t[c]);
            if (c >= 3) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgSaldo->setItem(r, c, it);
        }
    }
    if (!m_saldos.isEmpty()) dbgSaldo->setCurrentCell(0, 1);
    // With one account chosen, m_saldos was read for that account, so a total headed as covering
    // all accounts would mislead.
    pnTotalGeral->setVisible(conta == 0);
    totaliza();
}

// One account can take several rows, one per payment form, so its total comes from matching
// codCaixa over the whole list. Example: rows 001 with 100 and 0, 001 with 50 and 30, 002 with 200
// and 10. On either 001 row the account box gives 150, 30 and 180, and the general box 350, 40 and
// 390.
void TformCaixaSaldo::totaliza()
{
    for (QLineEdit* e : {eCaixaSelecionado, eCompensadoCaixa, eNaoCompensadoCaixa, eSaldoCaixa, eCompensadoGeral, eNaoCompensadoGeral, eSaldoGeral})
        e->clear();
    // The fields were cleared first, so an empty list leaves them blank and not with the sums of
    // an earlier filter.
    if (m_saldos.isEmpty()) return;
    const int r = std::max(0, dbgSaldo->currentRow());
    const int conta = m_saldos.value(r).codCaixa;
    Currency c, n, cc, nc;
    for (const SaldoForma& s : m_saldos) {
        c += s.compensado;
        n += s.naoCompensado;
        if (s.codCaixa != conta) continue;
        cc += s.compensado;
        nc += s.naoCompensado;
    }
    eCaixaSelecionado->setText(m_saldos.value(r).nomeCaixa);
    eCompensadoCaixa->setText(dinheiro(cc));
    eNaoCompensadoCaixa->setText(dinheiro(nc));
    eSaldoCaixa->setText(dinheiro(cc + nc));
    eCompensadoGeral->setText(dinheiro(c));
    eNaoCompensadoGeral->setText(dinheiro(n));
    eSaldoGeral->setText(dinheiro(c + n));
}
