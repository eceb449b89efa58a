/*
 * Lets the user choose how much of each product of a quote goes into a note. The constructor loads
 * the goods into m_mercadorias, and row i of the grid shows entry i of that list, so neither may
 * be sorted or filtered alone. The plus and minus keys and the quantity box change the list in
 * memory and redraw the row. Nothing is handed over until confirma passes the whole list on;
 * cancelling drops the changes.
 */
#include "sales/formVendaMercSeleciona.h"

#include "platform/ui/Dialogos.h"
#include "sales/RegrasVenda.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels in the constructor and the texts built in mostraLinha,
// since both are placed by position.
enum ColunaMercSeleciona { SelecCodigo, SelecGrupo, SelecProduto, SelecValor, SelecQte, SelecSaldo };

// Two decimals in Brazilian notation: 1234.5 becomes 1.234,50.
QString quantidadeOrcamento(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

} // namespace

// Loads the goods before any widget exists, so mostra at the end can fill the grid straight away.
TformVendaMercSeleciona::TformVendaMercSeleciona(QWidget* owner, const ContextoRequisicao& contexto, const EstadoRequisicao& estado,
                                                 int idOrcamento)
    : QDialog(owner), m_contexto(contexto), m_estado(estado), m_mercadorias(MercadoriasDoOrcamento(idOrcamento))
{
    setObjectName(QStringLiteral("formVendaMercSeleciona"));
    setWindowTitle(QStringLiteral("Mercadorias da Nota"));
    resize(760, 440);
    auto* raiz = new QVBoxLayout(this);
    dbgProdutos = new QTableWidget(0, 6, this);
    dbgProdutos->setObjectName(QStringLiteral("dbgProdutos"));
    dbgProdutos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Grupo"), QStringLiteral("Produto"), QStringLiteral("Valor"),
                                            QStringLiteral("Qte"), QStringLiteral("Saldo")});
    dbgProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgProdutos->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgProdutos->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would otherwise reset this one to its content
    // width.
    dbgProdutos->horizontalHeader()->setSectionResizeMode(SelecProduto, QHeaderView::Stretch);
    dbgProdutos->installEventFilter(this);
    raiz->addWidget(dbgProdutos, 1);

    auto* rodape = new QHBoxLayout;
    auto* rotuloQte = new QLabel(QStringLiteral("Quantidade"), this);
    dbeQte = new QLineEdit(this);
    dbeQte->setObjectName(QStringLiteral("dbeQte"));
    dbeQte->setMaximumWidth(90);
    dbeQte->installEventFilter(this);
    rotuloQte->setBuddy(dbeQte);
    btnSalvaQte = new QPushButton(QStringLiteral("OK"), this);
    btnSalvaQte->setObjectName(QStringLiteral("btnSalvaQte"));
    // Push buttons in a dialog react to Enter by default. Without this, Enter in the quantity box
    // would store the quantity and press a button as well.
    btnSalvaQte->setAutoDefault(false);
    auto* dica = new QLabel(QStringLiteral("Tecle \"+\" ou \"-\" para allterar quantidade"), this);
    dica->setObjectName(QStringLiteral("lblDica"));
    btnConfirmar = new QPushButton(QStringLiteral("Con&firmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* b : {btnConfirmar, btnCancelar}) b->setAutoDefault(false);
    rodape->addWidget(rotuloQte);
    rodape->addWidget(dbeQte);
    rodape->addWidget(btnSalvaQte);
    rodape->addWidget(dica, 1);
    rodape->addWidget(btnConfirmar);
    rodape->addWidget(btnCancelar);
    raiz->addLayout(rodape);

    connect(btnSalvaQte, &QPushButton::clicked, this, &TformVendaMercSeleciona::salvaQuantidade);
    connect(dbeQte, &QLineEdit::returnPressed, this, &TformVendaMercSeleciona::salvaQuantidade);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformVendaMercSeleciona::confirma);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    mostra();
}

// The rows are created before they are filled, because setItem needs an existing row. Selecting
// the first row also makes it current, so plus and minus work at once.
void TformVendaMercSeleciona::mostra()
{
    dbgProdutos->setRowCount(int(m_mercadorias.size()));
    for (int i = 0; i < m_mercadorias.size(); ++i) mostraLinha(i);
    if (!m_mercadorias.isEmpty()) dbgProdutos->selectRow(0);
    dbgProdutos->setFocus();
}

void TformVendaMercSeleciona::mostraLinha(int i)
{
    const MercadoriaOrcamento& m = m_mercadorias[i];
    // The code is padded to five digits: 42 shows as 00042, while 123456 is not cut.
    const QStringList textos{QString::number(m.idMercadoria).rightJustified(5, QLatin1Char('0')), m.grupo, m.mercadoria, m.valor.formatado(2),
                             quantidadeOrcamento(m.quantidade), quantidadeOrcamento(m.saldo())};
    for (int c = 0; c < textos.size(); ++c) {
        auto* item = new QTableWidgetItem(textos[c]);
        if (c == SelecValor || c == SelecQte || c == SelecSaldo) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of the item and deletes the one it replaces, so a row can be
        // redrawn any number of times.
        dbgProdutos->setItem(i, c, item);
    }
}

void TformVendaMercSeleciona::somaUm(int sinal)
{
    const int i = dbgProdutos->currentRow();
    // An empty grid has no current row and gives -1.
    if (i < 0 || i >= m_mercadorias.size()) return;
    // Taken by reference, so the change lands in the list that confirma sends.
    MercadoriaOrcamento& m = m_mercadorias[i];
    if (sinal > 0 && m.saldo() > 0) m.quantidade += 1;
    else if (sinal < 0 && m.quantidade > 0) m.quantidade -= 1;
    mostraLinha(i);
}

// Replaces the quantity of the current row instead of adding to it. Text that is not a number, or
// is negative, changes nothing and brings no message; in every case the box is emptied and the
// focus returns to the grid.
void TformVendaMercSeleciona::salvaQuantidade()
{
    const int i = dbgProdutos->currentRow();
    double quantidade = 0;
    if (i >= 0 && i < m_mercadorias.size() && LeNumeroDigitado(dbeQte->text(), quantidade) && quantidade >= 0) {
        MercadoriaOrcamento& m = m_mercadorias[i];
        // The quantity already chosen counts as available again: with 3 chosen and a balance of 2,
        // typing 5 is accepted and 6 refused.
        if (quantidade > m.quantidade + m.saldo()) Dialogos::MostraAviso(QStringLiteral("Saldo insuficiente para esta quantidade."));
        else m.quantidade = quantidade;
        mostraLinha(i);
    }
    dbeQte->clear();
    dbgProdutos->setFocus();
}

// A number of zero or less means no requisition was made. The window then stays open with the
// chosen quantities, and a message appears only if the result brings one.
void TformVendaMercSeleciona::confirma()
{
    const ResultadoRequisicao r = ConfirmaMercadoriasDoOrcamento(m_contexto, m_estado, m_mercadorias);
    if (r.numero <= 0) {
        if (!r.recusa.mensagem.isEmpty()) MostraRecusa(r.recusa);
        return;
    }
    // Stored before accept closes the window, so the caller finds the number as soon as the dialog
    // returns.
    m_requisicao = r.numero;
    accept();
}

bool TformVendaMercSeleciona::eventFilter(QObject* o, QEvent* e)
{
    if (o == dbgProdutos && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // The text is compared as well as the key code, for keyboards that report another code for
        // the same sign. Returning true keeps the sign from the table's own key search.
        if (k->key() == Qt::Key_Plus || k->text() == QLatin1String("+")) {
            somaUm(1);
            return true;
        }
        if (k->key() == Qt::Key_Minus || k->text() == QLatin1String("-")) {
            somaUm(-1);
            return true;
        }
    }
    // The quantity box is yellow while it has the focus.
    if (o == dbeQte && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        dbeQte->setStyleSheet(e->type() == QEvent::FocusIn ? QStringLiteral("background: yellow") : QString());
    return QDialog::eventFilter(o, e);
}
