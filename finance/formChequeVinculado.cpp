/*
 * Builds two dialogs over the cash book: one lists the movements whose ID_DEPOSITO is a given
 * group, the other lists the instalments tied to one movement. The caller sets IdGrupo or Linha
 * before showing the window, because the queries run in the first showEvent and not in the
 * constructor. In the group dialog the table rows and the lists m_ids and m_valores share one
 * index, and totals and compensation both work from the selection through it. The changes
 * themselves are made by ExcluiLancamento and CompensaDeposito; once either returns, Alterou is
 * set and the dialog is accepted.
 */
#include "finance/formChequeVinculado.h"

#include "finance/LivroCaixa.h"
#include "framework/dmSYS.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

// Only builds and wires the widgets; IdGrupo is still 0 at this point, so nothing is read from the
// database here.
TformChequeVinculado::TformChequeVinculado(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formChequeVinculado"));
    setWindowTitle(QStringLiteral("Cheques Vinculados"));
    resize(760, 480);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    lDescricao = Nomeado(new QLabel(this), "lDescricao");
    lData = Nomeado(new QLabel(this), "lData");
    lValor = Nomeado(new QLabel(this), "lValor");
    topo->addWidget(lDescricao, 1);
    topo->addWidget(lData);
    topo->addWidget(lValor);
    raiz->addLayout(topo);

    dbgVinculados = Nomeado(new QTableWidget(0, 6, this), "dbgVinculados");
    dbgVinculados->setHorizontalHeaderLabels({QStringLiteral("Nº Cheque"), QStringLiteral("Dt.Vencto"), QStringLiteral("Valor"),
                                              QStringLiteral("Nome do Cliente"), QStringLiteral("Emitente"), QStringLiteral("Status")});
    dbgVinculados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgVinculados->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode each click toggles a row without Ctrl, so a part of the group can be picked by
    // plain clicks.
    dbgVinculados->setSelectionMode(QAbstractItemView::MultiSelection);
    dbgVinculados->verticalHeader()->hide();
    dbgVinculados->setColumnWidth(3, 200);
    dbgVinculados->setColumnWidth(4, 160);
    raiz->addWidget(dbgVinculados, 1);
    // The four total boxes have no other source than totaliza, so they follow the selection
    // through this signal.
    connect(dbgVinculados, &QTableWidget::itemSelectionChanged, this, [this] { totaliza(); });

    auto* pe = new QGridLayout;
    auto caixa = [this](const char* nome) {
        auto* e = Nomeado(new QLineEdit(this), nome);
        e->setReadOnly(true);
        return e;
    };
    eQtdeSelecionados = caixa("eQtdeSelecionados");
    eValorSelecionados = caixa("eValorSelecionados");
    eQtdeNaoSelecionados = caixa("eQtdeNaoSelecionados");
    eValorNaoSelecionados = caixa("eValorNaoSelecionados");
    pe->addWidget(new QLabel(QStringLiteral("Valores Selecionados"), this), 0, 0);
    pe->addWidget(new QLabel(QStringLiteral("Nº Lançtos"), this), 0, 1);
    pe->addWidget(eQtdeSelecionados, 0, 2);
    pe->addWidget(eValorSelecionados, 0, 3);
    pe->addWidget(new QLabel(QStringLiteral("Valores Não Selecionados"), this), 1, 0);
    pe->addWidget(new QLabel(QStringLiteral("Nº Lançtos"), this), 1, 1);
    pe->addWidget(eQtdeNaoSelecionados, 1, 2);
    pe->addWidget(eValorNaoSelecionados, 1, 3);
    raiz->addLayout(pe);

    // This panel is the second step of compensating a deposit: compensa shows it, and confirma or
    // the cancel button ends it.
    pnCompensacao = Nomeado(new QGroupBox(QStringLiteral("Compensação do Depósito"), this), "pnCompensacao");
    auto* g = new QGridLayout(pnCompensacao);
    eDtCompensacao = Nomeado(new QDateEdit(pnCompensacao), "eDtCompensacao");
    eDtCompensacao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* lDt = new QLabel(QStringLiteral("Dt.Compensação:"), pnCompensacao);
    lDt->setBuddy(eDtCompensacao);
    g->addWidget(lDt, 0, 0);
    g->addWidget(eDtCompensacao, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Esta função compensa apenas os cheques selecionados.\nOs cheques que não forem selecionados permanecerão\n"
                                           "neste lote para posterior compensação."),
                            pnCompensacao),
                 1, 0, 1, 2);
    auto* bp = new QHBoxLayout;
    bp->addStretch();
    bp->addWidget(CriaBotao(pnCompensacao, "btnConfirmar", QStringLiteral("&Confirmar"), [this] { confirma(); }));
    // Cancelling must enable the table again, since compensa disabled it; the selected rows stay
    // selected.
    bp->addWidget(CriaBotao(pnCompensacao, "btnCancelarCompensacao", QStringLiteral("&Cancelar"), [this] {
        pnCompensacao->hide();
        dbgVinculados->setEnabled(true);
    }));
    g->addLayout(bp, 2, 0, 1, 2);
    pnCompensacao->hide();
    raiz->addWidget(pnCompensacao);

    auto* b = new QHBoxLayout;
    btnSelecionarTudo = CriaBotao(this, "btnSelecionarTudo", QStringLiteral("&Selecionar Tudo"), [this] { dbgVinculados->selectAll(); });
    btnCompensar = CriaBotao(this, "btnCompensar", QStringLiteral("&Compensar"), [this] { compensa(); });
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    b->addWidget(btnSelecionarTudo);
    b->addStretch();
    b->addWidget(btnCompensar);
    b->addWidget(btnFechar);
    raiz->addLayout(b);
}

TformChequeVinculado::~TformChequeVinculado() = default;

// A dialog can get several show events, for instance when it is hidden and shown again, so the
// flag limits loading to the first one. It is set before carrega runs, so a failed load is not
// repeated by a later show.
void TformChequeVinculado::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    ExecutaAcao([this] { carrega(); });
}

void TformChequeVinculado::carrega()
{
    const LinhaLivro g = LeLinhaLivro(IdGrupo);
    // The operation and the value are kept because compensa chooses its path by the first, and
    // totaliza subtracts from the second.
    m_operacao = g.operacao;
    m_valorGrupo = g.valor;
    QSqlQuery h = dmSYS->Executa(QStringLiteral("SELECT HISTORICO FROM VW_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {IdGrupo});
    lDescricao->setText(h.next() ? h.value(0).toString().trimmed() : QString());
    const char* titulos[][2] = {{"Dt.Depósito", "Valor Depósito"}, {"Dt.Desconto", "Valor Desconto"}, {"Dt.Pagamento", "Valor Pagamento"},
                                {"Dt.Crédito", "Valor Crédito"}};
    // Operations 4 to 7 map to entries 0 to 3 of the captions, so operation 6 gives 2,
    // "Dt.Pagamento" and "Valor Pagamento". Another value, such as 9, falls back to entry 0 and
    // can't index outside the array.
    const int k = m_operacao >= 4 && m_operacao <= 7 ? m_operacao - 4 : 0;
    lData->setText(QString::fromUtf8(titulos[k][0]) + QStringLiteral(": ") + g.dtMovimento.toString(QStringLiteral("dd/MM/yyyy")));
    lValor->setText(QString::fromUtf8(titulos[k][1]) + QStringLiteral(": ") + g.valor.formatado(2));
    // The same button serves two actions, and compensa tests the same operation, so caption and
    // action must change together.
    if (m_operacao == OperacaoCaixa::CobrancaBancaria) btnCompensar->setText(QStringLiteral("&Desagrupar"));

    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CAIXAMOVIMENTO, NUMEROCHEQUE, DTVENCHEQUE, VALOR, NOMECLIFOR, EMITENTECHEQUE, STATUS, "
                                                "LETRASTATUS FROM VW_CAIXAMOVIMENTO WHERE ID_DEPOSITO = ? ORDER BY DTMOVIMENTO, ID_CAIXAMOVIMENTO"),
                                 {IdGrupo});
    // Silences the table until the function ends, so removing and adding rows can't run totaliza
    // while the lists are half filled. That is why totaliza is called by hand at the end.
    const QSignalBlocker b(dbgVinculados);
    dbgVinculados->setRowCount(0);
    // Both lists are emptied with the rows, since position r in them has to be table row r.
    m_ids.clear();
    m_valores.clear();
    bool primeiroCompensado = false;
    while (q.next()) {
        const int r = dbgVinculados->rowCount();
        dbgVinculados->insertRow(r);
        // The value goes from text straight to Currency with no double in between, and the same v
        // feeds both the cell and the sums.
        const Currency v = Currency::deTextoOuZero(q.value(3).toString());
        const QStringList t{q.value(1).toString().trimmed(), q.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")), v.formatado(2),
                            q.value(4).toString().trimmed(), q.value(5).toString().trimmed(), q.value(6).toString().trimmed()};
        for (int c = 0; c < t.size(); ++c) dbgVinculados->setItem(r, c, new QTableWidgetItem(t[c]));
        // The first row, by movement date and then id, decides for the whole group: status letter
        // "C" there hides the compensate button. With no rows the flag stays false.
        if (r == 0) primeiroCompensado = q.value(7).toString().trimmed() == QLatin1String("C");
        m_ids << q.value(0).toInt();
        m_valores << v;
    }
    // Only the two operations that compensa has a path for get the button; for the others the
    // window just shows the group.
    btnCompensar->setVisible(!primeiroCompensado && (m_operacao == OperacaoCaixa::Deposito || m_operacao == OperacaoCaixa::CobrancaBancaria));
    totaliza();
}

// Turns the selected table rows into movement ids through m_ids. The ids come in the selection
// model's order, which need not be the order on screen.
QList<int> TformChequeVinculado::selecionados() const
{
    QList<int> r;
    for (const QModelIndex& i : dbgVinculados->selectionModel()->selectedRows()) r << m_ids.value(i.row());
    return r;
}

// The unselected value is the group's value less the selected sum, not a sum of the other rows.
// With a group of 1000,00 and rows of 250,00 and 150,00 selected, the boxes show 400,00 and
// 600,00. A difference between the group's value and its rows would therefore appear in the
// unselected box.
void TformChequeVinculado::totaliza()
{
    Currency soma;
    const QList<int> sel = selecionados();
    // indexOf leads from the id back to its row, and the value is at the same position. This
    // relies on an id appearing once in the list.
    for (int id : sel) soma += m_valores.value(m_ids.indexOf(id));
    eQtdeSelecionados->setText(QString::number(sel.size()));
    eValorSelecionados->setText(soma.formatado(2));
    eQtdeNaoSelecionados->setText(QString::number(m_ids.size() - sel.size()));
    eValorNaoSelecionados->setText((m_valorGrupo - soma).formatado(2));
}

// Handles the button for both operations: a bank-collection group is undone at once after a
// confirmation, while a deposit only opens the panel where confirma finishes the job.
void TformChequeVinculado::compensa()
{
    if (m_operacao == OperacaoCaixa::CobrancaBancaria) {
        // Ungrouping takes the whole group whatever was selected, so all rows are marked before
        // the question to show its reach. They stay marked if the user declines.
        dbgVinculados->selectAll();
        if (!Dialogos::Confirma(QStringLiteral("Esta função desagrupa \"TODOS\" os lançamentos envolvidos.\n\nDeseja Desagrupar os Lançamentos?"))) return;
        // The group goes with its members: released, and the group row deleted, in one step.
        ExcluiLancamento(IdGrupo, 0);
        Alterou = true;
        accept();
        return;
    }
    if (selecionados().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não há lançamento selecionado!"));
        return;
    }
    eDtCompensacao->setDate(DataServidor());
    // confirma reads the selection only later, so the table is locked to keep the rows as they
    // were when the panel opened.
    dbgVinculados->setEnabled(false);
    pnCompensacao->show();
}

// Sends the selected ids and the typed date in one call. A RecusaCaixa leaves the panel open with
// the date still editable and Alterou untouched; another kind of exception is not caught here.
void TformChequeVinculado::confirma()
{
    try {
        CompensaDeposito(IdGrupo, selecionados(), eDtCompensacao->date());
    } catch (const RecusaCaixa& r) {
        Dialogos::MostraAviso(r.mensagem());
        return;
    }
    Alterou = true;
    accept();
}

TformCaixaHistorico::TformCaixaHistorico(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaHistorico"));
    setWindowTitle(QStringLiteral("Histórico do Lançamento"));
    resize(760, 360);
    auto* raiz = new QVBoxLayout(this);
    lCabecalho = Nomeado(new QLabel(this), "lCabecalho");
    raiz->addWidget(lCabecalho);
    dbgHistorico = Nomeado(new QTableWidget(0, 7, this), "dbgHistorico");
    dbgHistorico->setHorizontalHeaderLabels({QStringLiteral("Nº Conta"), QStringLiteral("Razão Social/Nome"), QStringLiteral("Dt.Emissão"),
                                             QStringLiteral("Dt.Vencto"), QStringLiteral("Valor"), QStringLiteral("Dt.Pagto"), QStringLiteral("Valor Pago")});
    dbgHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgHistorico->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgHistorico->verticalHeader()->hide();
    dbgHistorico->setColumnWidth(1, 220);
    raiz->addWidget(dbgHistorico, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); }));
    raiz->addLayout(b);
}

TformCaixaHistorico::~TformCaixaHistorico() = default;

// Loads once, as in the group dialog, and reads Linha, which must be filled before the window is
// shown.
void TformCaixaHistorico::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    ExecutaAcao([this] {
        QSqlQuery h = dmSYS->Executa(QStringLiteral("SELECT HISTORICO, NOMEFORMAPAGTO FROM VW_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {Linha.id});
        // The arg call with four strings replaces all markers in one pass, so a "%2" inside the
        // history text stays plain text. If the movement isn't found, the header stays empty.
        if (h.next())
            lCabecalho->setText(QStringLiteral("%1   Forma Pagamento: %2   %3   %4")
                                    .arg(h.value(0).toString().trimmed(), h.value(1).toString().trimmed(),
                                         Linha.dtMovimento.toString(QStringLiteral("dd/MM/yyyy")), Linha.valor.formatado(2)));
        // A movement with its own instalment lists just that one; otherwise the instalments linked
        // to its cheque are listed. With idConta 0 and idCheque 57, the rows of CNT_CONTACHEQUE
        // for cheque 57 choose them. Both filters hold exactly one placeholder, so the single
        // bound value below must follow the same condition.
        const QString filtro = Linha.idConta > 0 ? QStringLiteral("CT.ID_CONTA = ?")
                                                 : QStringLiteral("CT.ID_CONTA IN (SELECT L.ID_CONTA FROM CNT_CONTACHEQUE L WHERE L.ID_CHEQUE = ?)");
        // The left join keeps an instalment in the list, with a blank name, when it has no
        // matching customer or supplier.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CT.DUPLICATA, CLF.NOME, CT.DTEMISSAO, CT.DTVENCIMENTO, CT.VALOR, CT.DTPAGAMENTO, CT.VALORPAGO "
                                                    "FROM CNT_CONTA CT LEFT JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR = CT.ID_CLIFOR WHERE ")
                                         + filtro + QStringLiteral(" ORDER BY CT.DTVENCIMENTO"),
                                     {Linha.idConta > 0 ? Linha.idConta : Linha.idCheque});
        auto data = [](const QVariant& v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy")); };
        // A null amount is shown blank and not as zero, so an instalment with no paid value
        // differs from one paid with 0,00.
        auto valor = [](const QVariant& v) { return v.isNull() ? QString() : Currency::deTextoOuZero(v.toString()).formatado(2); };
        while (q.next()) {
            const int r = dbgHistorico->rowCount();
            dbgHistorico->insertRow(r);
            const QStringList t{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), data(q.value(2)), data(q.value(3)),
                                valor(q.value(4)), data(q.value(5)), valor(q.value(6))};
            for (int c = 0; c < t.size(); ++c) dbgHistorico->setItem(r, c, new QTableWidgetItem(t[c]));
        }
    });
}
