/*
 * Two dialogs for grouping on sale notes. TformVendaAgrupaKit keeps the loose components of a kit
 * in m_componentes, and the grid and sum box are drawn from that list: a tick changes the list
 * first, then mostraLinha and somaKit bring the screen up to date. The price follows the sum until
 * the user types one, and confirma passes quantity, price and list to AgrupaKit.
 * TformVendaAgrupamento is a read-only list of the notes grouped into another, which
 * MostraMovimentoRelacionado shows when it has rows.
 */
#include "sales/formVendaAgrupaKit.h"

#include "finance/formContaDetalhes.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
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
#include <QVBoxLayout>

namespace {

// The values are grid column indexes, so their order must match the header labels, the texts built
// in mostraLinha and the 7 columns given to the table.
enum ColunaAgrupaKit { KitConferido, KitCodigo, KitPadrao, KitMercadoria, KitQuantidade, KitValor, KitTotal };

// Formats the Brazilian way whatever the system locale: 1234.5 gives "1.234,50".
QString numeroKit(double v, int casas = 2) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', casas); }

// A read-only box also refuses focus, so Tab and the Enter handling in keyPressEvent pass over it.
QLineEdit* campoKit(QWidget* pai, const char* nome, bool somenteLeitura)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(somenteLeitura);
    if (somenteLeitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

TformVendaAgrupaKit::TformVendaAgrupaKit(QWidget* owner, int idMovimento, int idKit, const QString& kit, int idVendedor)
    : QDialog(owner), m_idMovimento(idMovimento), m_idKit(idKit), m_idVendedor(idVendedor),
      m_componentes(ComponentesSoltosDoKit(idMovimento, idKit))
{
    setObjectName(QStringLiteral("formVendaAgrupaKit"));
    setWindowTitle(QStringLiteral("Agrupar Kit"));
    resize(760, 420);
    auto* raiz = new QVBoxLayout(this);
    auto* cab = new QFormLayout;
    dbeKit = campoKit(this, "dbeKit", true);
    dbeKit->setText(kit);
    dbeQte = campoKit(this, "dbeQte", false);
    // Set before somaKit runs below, because that ends up reading the quantity back from this box.
    dbeQte->setText(QStringLiteral("1"));
    dbeQte->setMaximumWidth(80);
    dbeSomaKit = campoKit(this, "dbeSomaKit", true);
    dbeSomaKit->setMaximumWidth(120);
    dbePrecoKit = campoKit(this, "dbePrecoKit", false);
    dbePrecoKit->setMaximumWidth(120);
    cab->addRow(QStringLiteral("Descrição do Kit"), dbeKit);
    cab->addRow(QStringLiteral("Qte"), dbeQte);
    cab->addRow(QStringLiteral("Soma do Kit"), dbeSomaKit);
    cab->addRow(QStringLiteral("Novo Preço"), dbePrecoKit);
    raiz->addLayout(cab);
    dbgProdutos = new QTableWidget(int(m_componentes.size()), 7, this);
    dbgProdutos->setObjectName(QStringLiteral("dbgProdutos"));
    dbgProdutos->setHorizontalHeaderLabels({QStringLiteral("Kit"), QStringLiteral("Código"), QStringLiteral("Cód. Produto"), QStringLiteral("Produto"),
                                            QStringLiteral("Qte"), QStringLiteral("Valor"), QStringLiteral("Total")});
    dbgProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgProdutos->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgProdutos->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for the whole header, which would set this column back to fitting its
    // contents.
    dbgProdutos->horizontalHeader()->setSectionResizeMode(KitMercadoria, QHeaderView::Stretch);
    dbgProdutos->installEventFilter(this);
    raiz->addWidget(dbgProdutos, 1);
    auto* rodape = new QHBoxLayout;
    auto* dica = new QLabel(QStringLiteral("Tecle ENTER ou barra de espaço para marcar o ítem do kit   -   Tecle ESC para Finalizar"), this);
    dica->setObjectName(QStringLiteral("lblDicaKit"));
    rodape->addWidget(dica, 1);
    btnConKit = new QPushButton(QStringLiteral("Confirma"), this);
    btnConKit->setObjectName(QStringLiteral("btnConKit"));
    btnCanKit = new QPushButton(QStringLiteral("Cancela"), this);
    btnCanKit->setObjectName(QStringLiteral("btnCanKit"));
    for (QPushButton* b : {btnConKit, btnCanKit}) {
        // Without this, QDialog could take one of the buttons as its default and press it on
        // Enter.
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    raiz->addLayout(rodape);
    dbeQte->installEventFilter(this);
    // textEdited fires for typing but not for setText, so prices written by somaKit and
    // quantidadeDigitada do not count as typed.
    connect(dbePrecoKit, &QLineEdit::textEdited, this, [this] { m_precoDigitado = true; });
    connect(btnConKit, &QPushButton::clicked, this, &TformVendaAgrupaKit::confirma);
    connect(btnCanKit, &QPushButton::clicked, this, &QDialog::reject);
    for (int i = 0; i < m_componentes.size(); ++i) mostraLinha(i);
    somaKit();
    // Selecting the row also makes it current, so Enter or Space works at once. With no components
    // currentRow() stays at -1 and eventFilter ticks nothing.
    if (!m_componentes.isEmpty()) dbgProdutos->selectRow(0);
    dbgProdutos->setFocus();
}

// Rebuilds the whole row from m_componentes[i]. The table owns its items, and setItem deletes the
// one it replaces, so calling this again for the same row does not leak.
void TformVendaAgrupaKit::mostraLinha(int i)
{
    const ComponenteSolto& c = m_componentes[i];
    // The texts go in column order. The code is padded to five digits, 42 giving "00042"; a longer
    // code is kept whole.
    const QStringList textos{c.marcado ? QStringLiteral("x") : QString(),
                             QString::number(c.idMercadoria).rightJustified(5, QLatin1Char('0')),
                             c.codigoPadrao,
                             c.mercadoria,
                             numeroKit(c.quantidade),
                             c.valor.formatado(2),
                             c.total.formatado(2)};
    for (int col = 0; col < textos.size(); ++col) {
        auto* item = new QTableWidgetItem(textos[col]);
        if (col >= KitQuantidade) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (col == KitConferido) item->setTextAlignment(Qt::AlignCenter);
        dbgProdutos->setItem(i, col, item);
    }
}

// The sum of the ticked components, which is also the kit's price until it is changed.
void TformVendaAgrupaKit::somaKit()
{
    const Currency soma = SomaDoKit(m_componentes);
    dbeSomaKit->setText(soma.formatado(2));
    dbePrecoKit->setText(soma.formatado(2));
    // Cleared before the call below, which leaves the price alone while the flag is set. A price
    // typed earlier is therefore dropped as soon as a tick changes the sum.
    m_precoDigitado = false;
    quantidadeDigitada();
}

// Two kits or more: the price of one is the sum over the quantity.
void TformVendaAgrupaKit::quantidadeDigitada()
{
    bool ok = false;
    const int qte = dbeQte->text().trimmed().toInt(&ok);
    // With 250,00 ticked and a quantity of 4 the box shows 62,50. Text that is no whole number
    // changes nothing here; confirma reports it.
    if (ok && qte >= 2 && !m_precoDigitado) dbePrecoKit->setText((SomaDoKit(m_componentes) / qte).formatado(2));
}

// Reached from "Confirma" and from Esc. Bad input and the third answer both leave the window open
// with its ticks kept.
void TformVendaAgrupaKit::confirma()
{
    bool ok = false;
    const int qte = dbeQte->text().trimmed().toInt(&ok);
    Currency preco;
    // The price box must hold a readable value even when it was not typed in and its value goes
    // unused. Zero is accepted, a negative price is not.
    if (!ok || qte <= 0 || !LeValorDigitado(dbePrecoKit->text(), preco) || preco < Currency()) {
        Dialogos::MostraAviso(QStringLiteral("Informe a quantidade (número inteiro maior que zero) e o preço do kit!"));
        dbeQte->setFocus();
        return;
    }
    switch (Dialogos::Pergunta(QStringLiteral("Confirmação"), QStringLiteral("Confirma Agrupamento?\r\rPara continuar escolha \"Cancelar\"."),
                               QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Cancelar"))) {
    case 1: {
        // Untouched, the price is the sum over the quantity to the fourth place (three kits of
        // 100,00 stay 100,00, not 3 × 33,33).
        const Currency precoKit = m_precoDigitado ? preco : SomaDoKit(m_componentes) / qte;
        // m_itemKit is filled before accept(), so itemKit() is ready for the caller once the
        // window closes. The full list goes along, ticked or not; the marcado flags tell the
        // components apart.
        m_itemKit = AgrupaKit(m_idMovimento, m_idKit, qte, precoKit, m_componentes, m_idVendedor);
        accept();
        break;
    }
    case 2: reject(); break;
    default: break;
    }
}

// Sees the events of the grid and the quantity box before they do.
bool TformVendaAgrupaKit::eventFilter(QObject* o, QEvent* e)
{
    if (o == dbgProdutos && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
            const int i = dbgProdutos->currentRow();
            // The list is changed before the redraw, since mostraLinha and somaKit both read it.
            if (i >= 0 && i < m_componentes.size()) {
                m_componentes[i].marcado = !m_componentes[i].marcado;
                mostraLinha(i);
                somaKit();
                dbgProdutos->selectRow(i);
            }
            // Consumes the key even when no row is current; passed on, Enter would reach
            // keyPressEvent and move the focus off the grid.
            return true;
        }
    }
    // Recalculates on leaving the box, not at each digit, and lets the event through because the
    // line edit still has to handle its loss of focus.
    if (o == dbeQte && e->type() == QEvent::FocusOut) quantidadeDigitada();
    return QDialog::eventFilter(o, e);
}

// Enter outside the grid moves on; Esc presses "Confirma".
void TformVendaAgrupaKit::keyPressEvent(QKeyEvent* e)
{
    // Handled before the base class, where Esc would reject the dialog and lose the ticks.
    if (e->key() == Qt::Key_Escape) {
        confirma();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !btnConKit->hasFocus() && !btnCanKit->hasFocus()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- "Detalhamento do Agrupamento" -------------------------------------------------------------

TformVendaAgrupamento::TformVendaAgrupamento(QWidget* owner, int idMovimento) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaAgrupamento"));
    setWindowTitle(QStringLiteral("Detalhamento do Agrupamento"));
    resize(600, 320);
    auto* raiz = new QVBoxLayout(this);
    dbgDetalhes = new QTableWidget(0, 4, this);
    dbgDetalhes->setObjectName(QStringLiteral("dbgDetalhes"));
    dbgDetalhes->setHorizontalHeaderLabels({QStringLiteral("Nº Nota"), QStringLiteral("Dt.Emissão"), QStringLiteral("Vlr.Nota"), QStringLiteral("Comprador")});
    dbgDetalhes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgDetalhes->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgDetalhes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dbgDetalhes->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    raiz->addWidget(dbgDetalhes, 1);
    raiz->addWidget(new QLabel(QStringLiteral("Duplo-clique para visualizar mais detalhes"), this));
    // The outer join keeps a grouping row whose source note is not found; its number, date and
    // buyer then come out blank.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT V.NUMERO, V.DTEMISSAO, V.VALORNOTA, V.COMPRADOR, M.ID_MOVIMENTO_ORIGEM FROM ENS_MOVIMENTOAGRUPADO M "
                                                "LEFT OUTER JOIN ENS_MOVIMENTO V ON V.ID_MOVIMENTO = M.ID_MOVIMENTO_ORIGEM "
                                                "WHERE M.ID_MOVIMENTO_DESTINO = ? ORDER BY V.NUMERO"),
                                 {idMovimento});
    while (q.next()) {
        const int l = dbgDetalhes->rowCount();
        dbgDetalhes->insertRow(l);
        const QStringList textos{q.value(0).toString().trimmed(), q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                 MoedaDe(q.value(2)).formatado(2), q.value(3).toString().trimmed()};
        for (int c = 0; c < textos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            // The id of the source note is stored in all the cells of the row, so the double click
            // can read it from column 0 whichever cell was hit.
            item->setData(Qt::UserRole, q.value(4));
            dbgDetalhes->setItem(l, c, item);
        }
    }
    connect(dbgDetalhes, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        if (QTableWidgetItem* i = dbgDetalhes->item(linha, 0)) TformContaDetalhes::Mostra(this, i->data(Qt::UserRole).toInt(), LinhaConta{});
    });
}

// Lets MostraMovimentoRelacionado learn whether there is anything to show before it opens the
// window.
int TformVendaAgrupamento::linhas() const { return dbgDetalhes->rowCount(); }

void MostraMovimentoRelacionado(QWidget* owner, int idMovimento)
{
    // The constructor already runs the query, so the rows can be counted while the window is still
    // hidden.
    TformVendaAgrupamento janela(owner, idMovimento);
    if (janela.linhas() == 0) {
        Dialogos::Mensagem(QStringLiteral("Não há movimento relacionamento!"));
        return;
    }
    Dialogos::Modal(janela);
}
