/*
 * Holds the dialogs around a note's discount: typing it, spreading it over the lines and checking
 * a gift coupon. In the first, leaving a box writes its figure to m_op, derives the matching
 * percentage or amount and redraws the boxes through mostra(), so m_op is the state and the boxes
 * only display it. The second lists the note's lines and, shortly after being shown, runs
 * DistribuiDescontoItens. The third closes with accept() only once VerificaCupomPresente has
 * returned a positive movement id.
 */
#include "sales/formVendaDesconto.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/RegrasVenda.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>


namespace {

QLineEdit* caixa(QWidget* dono, const char* nome)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QLatin1String(nome));
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Removes the "%" that textoPercentual() appends, so the box's own text can be read back: "10%"
// gives 10. Text that is not a number counts as 0.
double lePercentual(QLineEdit* e)
{
    double v = 0;
    QString t = e->text();
    t.remove(QLatin1Char('%'));
    return LeNumeroDigitado(t, v) ? v : 0;
}

// Unreadable text becomes zero, which valorSaiu() and servicoValorSaiu() then treat as a removed
// discount.
Currency leValor(QLineEdit* e)
{
    Currency v;
    return LeValorDigitado(e->text(), v) ? v : Currency();
}

// Six decimals, the same precision PercentualDe is asked for below, so reading the box back loses
// nothing of a derived percentage.
QString textoPercentual(double v) { return FormataFloat(QStringLiteral("#0.000000"), v) + QStringLiteral("%"); }
QString textoValor(Currency v) { return FormataFloat(QStringLiteral("#0.00"), v); }

} // namespace

TformVendaDesconto::TformVendaDesconto(QWidget* owner, OpcoesVenda& opcoes) : QDialog(owner), m_op(opcoes)
{
    setObjectName(QStringLiteral("formVendaDesconto"));
    setWindowTitle(QStringLiteral("Desconto na Nota"));
    resize(320, 203);
    auto* raiz = new QVBoxLayout(this);
    lServ = new QLabel(this);
    lServ->setObjectName(QStringLiteral("lServ"));
    raiz->addWidget(lServ);
    pnPecas = new QWidget(this);
    pnPecas->setObjectName(QStringLiteral("pnPecas"));
    auto* fp = new QFormLayout(pnPecas);
    DBEdit2 = caixa(pnPecas, "DBEdit2");
    dbeValor = caixa(pnPecas, "dbeValor");
    fp->addRow(QStringLiteral("Desconto (%):"), DBEdit2);
    fp->addRow(QStringLiteral("Valor:"), dbeValor);
    raiz->addWidget(pnPecas);
    pnServ = new QWidget(this);
    pnServ->setObjectName(QStringLiteral("pnServ"));
    auto* fs = new QFormLayout(pnServ);
    DBEdit1 = caixa(pnServ, "DBEdit1");
    DBEdit3 = caixa(pnServ, "DBEdit3");
    DBEdit4 = caixa(pnServ, "DBEdit4");
    DBEdit5 = caixa(pnServ, "DBEdit5");
    fs->addRow(QStringLiteral("Desc.Peças(%):"), DBEdit1);
    fs->addRow(QStringLiteral("Valor Desc.Peças:"), DBEdit3);
    fs->addRow(QStringLiteral("Desc.Serv.(%):"), DBEdit4);
    fs->addRow(QStringLiteral("Valor Desc.Serv.:"), DBEdit5);
    raiz->addWidget(pnServ);
    auto* botoes = new QHBoxLayout;
    btnConfirmaData = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmaData->setObjectName(QStringLiteral("btnConfirmaData"));
    btnCancelaData = new QPushButton(QStringLiteral("C&ancelar"), this);
    btnCancelaData->setObjectName(QStringLiteral("btnCancelaData"));
    for (QPushButton* b : {btnConfirmaData, btnCancelaData}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);

    // In a consignment business a note without a percentage starts at 30 %.
    if (RamoConsignado() && m_op.descontoPercentual <= 0)
        m_op.descontoPercentual = 30;
    // The panel with separate goods and service discounts needs both services on the note and modo
    // 0; otherwise a single percentage and amount pair is shown. percentual() and valor() depend
    // on this choice, so it must be made before they are called.
    const bool servico = m_op.servicos && m_op.modo == 0;
    pnServ->setVisible(servico);
    pnPecas->setVisible(!servico);
    lServ->setVisible(m_op.modo == 1);
    // The hidden panels leave no gap above the buttons.
    resize(width(), sizeHint().height());
    if (m_op.modo == 1) {
        // In modo 1 the discount belongs to one service. The title shows its gross value, unit
        // price times quantity, which is the same base percentualSaiu() uses: 12.50 x 3 gives
        // 37.50.
        lServ->setText(m_op.servico);
        setWindowTitle(QStringLiteral("Valor Bruto Serviço: ") +
                       FormataFloat(QStringLiteral("#,##0.00"), Multiplica(m_op.unitarioServico, m_op.quantidadeServico, 4, Desempate::Par)));
    }
    mostra();
    percentual()->setFocus();

    connect(btnConfirmaData, &QPushButton::clicked, this, [this] {
        // Runs the exit of the focused box by hand, because a button activated without taking the
        // focus causes no FocusOut and the last typed figure would not reach m_op.
        ExecutaAcao([this] {
            // The box being typed in counts as left.
            if (QWidget* w = focusWidget(); w == percentual()) percentualSaiu();
            else if (w == valor()) valorSaiu();
            else if (w == DBEdit4) servicoPercentualSaiu();
            else if (w == DBEdit5) servicoValorSaiu();
            // Read after the exit above, so it is the text as redrawn by mostra(), not the raw
            // typing.
            PercentualMostrado = percentual()->text();
            Confirmado = true;
            accept();
        });
    });
    // Figures that box exits have already written to m_op are not put back here; Confirmado is
    // what marks them as not accepted.
    connect(btnCancelaData, &QPushButton::clicked, this, [this] {
        Confirmado = false;
        reject();
    });
    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, dbeValor}) e->installEventFilter(this);
}

// isVisibleTo() answers for the panel even while the dialog itself is still hidden. The
// constructor already calls this before showing, when isVisible() would be false for both panels
// and always pick DBEdit2.
QLineEdit* TformVendaDesconto::percentual() const { return pnServ->isVisibleTo(this) ? DBEdit1 : DBEdit2; }
QLineEdit* TformVendaDesconto::valor() const { return pnServ->isVisibleTo(this) ? DBEdit3 : dbeValor; }

// Fills the boxes of both panels, hidden or not, so whichever pair is in use agrees with m_op.
// setText() also clears each box's modified flag, which keeps eventFilter() from treating a
// redrawn box as typed in.
void TformVendaDesconto::mostra()
{
    for (QLineEdit* e : {DBEdit1, DBEdit2}) e->setText(textoPercentual(m_op.descontoPercentual));
    for (QLineEdit* e : {DBEdit3, dbeValor}) e->setText(textoValor(m_op.descontoValor));
    DBEdit4->setText(textoPercentual(m_op.sDescontoPercentual));
    DBEdit5->setText(textoValor(m_op.sDescontoValor));
}

// Takes the typed percentage and derives the amount from it. The base is the goods value, or in
// modo 1, unless automatico is set, the service's gross value: 10 % of 250.00 gives 25.00, and 10
// % of 12.50 x 3 gives 3.75. In the last branch a percentage or base that is not positive gives a
// zero amount.
void TformVendaDesconto::percentualSaiu()
{
    m_op.descontoPercentual = lePercentual(percentual());
    const double p = m_op.descontoPercentual;
    if (m_op.automatico) m_op.descontoValor = MoedaVezes(m_op.valorPecas, p / 100);
    else if (m_op.modo == 1) m_op.descontoValor = Multiplica(Multiplica(m_op.unitarioServico, m_op.quantidadeServico, 4, Desempate::Par), p / 100, 4, Desempate::Par);
    else m_op.descontoValor = p > 0 && m_op.valorPecas > Currency() ? MoedaVezes(m_op.valorPecas, p / 100) : Currency();
    mostra();
}

void TformVendaDesconto::valorSaiu()
{
    const Currency v = leValor(valor());
    // Outside modo 0 the amount is stored and the percentage left alone. In modo 0 a negative
    // amount is dropped, and mostra() puts the previous one back in the box.
    if (m_op.modo != 0 || v < Currency()) {
        if (m_op.modo != 0) m_op.descontoValor = v;
        mostra();
        return;
    }
    m_op.descontoValor = v;
    // Zero clears the percentage without needing a base. With a positive amount but no goods value
    // there is nothing to divide by, so the old percentage stays.
    if (v.isZero()) m_op.descontoPercentual = 0;
    else if (m_op.valorPecas > Currency()) m_op.descontoPercentual = PercentualDe(v, m_op.valorPecas, 6, Desempate::Par);
    mostra();
}

// Service counterpart of percentualSaiu(), based on valorServico. Its boxes are on the panel shown
// only in modo 0, hence the early return.
void TformVendaDesconto::servicoPercentualSaiu()
{
    if (m_op.modo != 0) return;
    m_op.sDescontoPercentual = lePercentual(DBEdit4);
    const double p = m_op.sDescontoPercentual;
    m_op.sDescontoValor = p > 0 && m_op.valorServico > Currency() ? MoedaVezes(m_op.valorServico, p / 100) : Currency();
    mostra();
}

// Mirrors valorSaiu() for services: 25.00 on services of 200.00 gives 12.5 %. A negative amount is
// discarded and the stored one shown again.
void TformVendaDesconto::servicoValorSaiu()
{
    if (m_op.modo != 0) return;
    const Currency v = leValor(DBEdit5);
    if (v < Currency()) return mostra();
    m_op.sDescontoValor = v;
    if (v.isZero()) m_op.sDescontoPercentual = 0;
    else if (m_op.valorServico > Currency()) m_op.sDescontoPercentual = PercentualDe(v, m_op.valorServico, 6, Desempate::Par);
    mostra();
}

bool TformVendaDesconto::eventFilter(QObject* alvo, QEvent* e)
{
    // Maps a box to its exit handler; boxes that stand for the same figure on the two panels share
    // one.
    auto sai = [&](QObject* a) {
        if (a == DBEdit1 || a == DBEdit2) percentualSaiu();
        else if (a == DBEdit3 || a == dbeValor) valorSaiu();
        else if (a == DBEdit4) servicoPercentualSaiu();
        else if (a == DBEdit5) servicoValorSaiu();
    };
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter moves to the next box (its exit recomputes the other figure).
            sai(alvo);
            // The recalculation has to come before this move: its redraw clears the modified flag,
            // so the FocusOut caused here does not run the exit a second time.
            focusNextChild();
            if (auto* ed = qobject_cast<QLineEdit*>(focusWidget())) ed->selectAll();
            return true;
        }
    }
    // Only an edited box counts as left. Tabbing through an untouched percentage would otherwise
    // replace a typed amount with one derived from the rounded percentage. Switching to another
    // window or opening a popup such as the context menu is not leaving either.
    if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && qobject_cast<QLineEdit*>(alvo) &&
        static_cast<QLineEdit*>(alvo)->isModified()) {
        // Cleared explicitly because a handler may return without redrawing, as the service ones
        // do outside modo 0. The event itself still goes on to the box, which needs it for its own
        // focus handling.
        static_cast<QLineEdit*>(alvo)->setModified(false);
        sai(alvo);
    }
    return QDialog::eventFilter(alvo, e);
}

// --- spread of the discount over the lines ---------------------------------------------------

TformVendaVerificaDesconto::TformVendaVerificaDesconto(QWidget* owner, int idMovimento) : QDialog(owner), m_id(idMovimento)
{
    setObjectName(QStringLiteral("formVendaVerificaDesconto"));
    setWindowTitle(QStringLiteral("Verificando desconto"));
    resize(520, 260);
    auto* raiz = new QVBoxLayout(this);
    dbgItens = new QTableWidget(this);
    dbgItens->setObjectName(QStringLiteral("dbgItens"));
    dbgItens->setColumnCount(5);
    dbgItens->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Quantidade"), QStringLiteral("Valor Mercadoria"),
                                         QStringLiteral("Valor Total"), QStringLiteral("Desconto")});
    dbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgItens->horizontalHeader()->setStretchLastSection(true);
    raiz->addWidget(dbgItens);
    // Read once, before the spread runs, so the grid shows the lines as they stood beforehand.
    // Lines without a merchandise id appear with code 0.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COALESCE(ID_MERCADORIA, 0), QUANTIDADE, VALORMERCADORIA, VALORTOTAL FROM "
                                                "ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO"),
                                 {idMovimento});
    while (q.next()) {
        const int r = dbgItens->rowCount();
        dbgItens->insertRow(r);
        dbgItens->setItem(r, 0, new QTableWidgetItem(q.value(0).toString()));
        for (int c = 1; c < 4; ++c)
            dbgItens->setItem(r, c, new QTableWidgetItem(FormataFloat(QStringLiteral("#,##0.00"), MoedaDe(q.value(c)))));
        dbgItens->setItem(r, 4, new QTableWidgetItem);
    }
    // The single-shot half-second delay lets the window and its grid be painted before the work
    // occupies the event loop.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The dialog closes with accept() whatever DistribuiDescontoItens returns, so the outcome
        // has to be read from Gravado.
        ExecutaAcao([this] { Gravado = DistribuiDescontoItens(m_id); });
        accept();
    });
}

// Showing the dialog is what sets off the spread; constructing it only reads the lines. Each
// further show would start the timer again.
void TformVendaVerificaDesconto::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_timer->start();
}

// --- gift coupon -----------------------------------------------------------------------------

TformVendaCupomDesconto::TformVendaCupomDesconto(QWidget* owner, int idMercadoria, int naRequisicao)
    : QDialog(owner), m_idMercadoria(idMercadoria), m_naRequisicao(naRequisicao)
{
    setObjectName(QStringLiteral("formVendaCupomDesconto"));
    setWindowTitle(QStringLiteral("Cupom Desconto"));
    resize(300, 174);
    auto* raiz = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setMaxLength(12);
    edtCodigo->installEventFilter(this);
    campos->addRow(QStringLiteral("Código"), edtCodigo);
    raiz->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Confirma"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancela"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    raiz->addLayout(botoes);
    connect(BitBtn1, &QPushButton::clicked, this, &TformVendaCupomDesconto::confirma);
    // Clears the id as well as rejecting, so no movement is left selected after a cancel.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        m_idMovimento = 0;
        reject();
    });
    edtCodigo->setFocus();
}

bool TformVendaCupomDesconto::eventFilter(QObject* alvo, QEvent* e)
{
    // Enter in the code moves on to "Confirma".
    if (alvo == edtCodigo && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            BitBtn1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// A result without a positive id is a refusal: its reason is shown and the dialog stays open with
// the code selected, ready to be overtyped. m_idMovimento is set only on success, before accept()
// returns control to the caller.
void TformVendaCupomDesconto::confirma()
{
    const CupomPresente r = VerificaCupomPresente(edtCodigo->text(), m_idMercadoria, m_naRequisicao);
    if (r.idMovimento <= 0) {
        Dialogos::Mensagem(r.recusa);
        edtCodigo->setFocus();
        edtCodigo->selectAll();
        return;
    }
    m_idMovimento = r.idMovimento;
    accept();
}
