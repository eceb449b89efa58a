/*
 * Lists a period's requisitions in one grid and the items of the current one in another, and
 * prints either one requisition or the whole period. Data flows one way: filtra queries into
 * m_requisicoes, mostraLinhas picks the rows for the chosen view into m_visiveis, and mostraItens
 * queries the items of the current row. Grid row i always stands for m_visiveis[i], which points
 * into m_requisicoes, so the two vectors and the grid have to be refreshed together and in that
 * order.
 */
#include "sales/reports/formVendaRequisicao.h"

#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/report/Formato.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/RecusaVenda.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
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

// Builds an empty read-only grid with one column for each title. Whole-row single selection lets
// currentRow() stand for one requisition.
QTableWidget* Grade(QWidget* dono, const char* nome, const QStringList& titulos)
{
    auto* g = Nomeado(new QTableWidget(0, int(titulos.size()), dono), nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Makes a cell that the grid owns once setItem receives it. Pass direita for numbers, so that
// their digits line up.
QTableWidgetItem* Celula(const QString& texto, bool direita = false)
{
    auto* c = new QTableWidgetItem(texto);
    if (direita) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

} // namespace

TformVendaRequisicao::TformVendaRequisicao(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRequisicao"), QStringLiteral("Requisições"))
{
    cbLogomarca->setVisible(false);
    btnImprimir->setText(QStringLiteral("Im&primir"));
    btnFiltro = Nomeado(new QPushButton(QStringLiteral("Filtrar"), this), "btnFiltro");
    btnFiltro->setToolTip(QStringLiteral("Executar filtro"));
    btnFiltro->setAutoDefault(false);
    cbVisualisar = opcoes("cbVisualisar", {QStringLiteral("Todas"), QStringLiteral("Vendas"), QStringLiteral("Devoluções")});
    auto* linha = new QHBoxLayout;
    linha->addWidget(btnFiltro);
    linha->addSpacing(20);
    linha->addWidget(new QLabel(QStringLiteral("Visualisar"), this));
    linha->addWidget(cbVisualisar);
    linha->addStretch();
    filtros->addRow(linha);
    btnAtualizar = botao("btnAtualizar", QStringLiteral("&Atualizar"));
    grdRequisicoes = Grade(this, "grdRequisicoes", {QStringLiteral("Requisição"), QStringLiteral("Data"), QStringLiteral("Nota"),
                                                    QStringLiteral("Vendedor"), QStringLiteral("Cliente"), QStringLiteral("Nome Fantasia"),
                                                    QStringLiteral("Quantidade")});
    grdItens = Grade(this, "grdItens", {QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("Mercadoria"),
                                        QStringLiteral("Quantidade"), QStringLiteral("Valor"), QStringLiteral("Hora")});
    // Positions 1 to 3 put the grids right after the layout's first item. The stretch factors 2
    // and 1 give the requisitions twice the items' share of spare height.
    principal->insertWidget(1, grdRequisicoes, 2);
    principal->insertWidget(2, new QLabel(QStringLiteral("Ítens da Requisição"), this));
    principal->insertWidget(3, grdItens, 1);
    resize(900, 600);
    for (QTableWidget* g : {grdRequisicoes, grdItens}) g->installEventFilter(this);
    connect(btnFiltro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { filtra(); }); });
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { filtra(); }); });
    // Changing the view only filters the rows already loaded; the buttons and the header clicks
    // query again.
    connect(cbVisualisar, &QComboBox::currentIndexChanged, this, [this] { ExecutaAcao([this] { mostraLinhas(); }); });
    connect(grdRequisicoes, &QTableWidget::currentCellChanged, this, [this] { ExecutaAcao([this] { mostraItens(); }); });
    // The clicked column number is used directly as the Ordem value, so the enumerators must
    // follow the order of the grid's columns. The query does the sorting and the arrow is only
    // drawn. Turning on the grid's own sorting would move rows without moving m_visiveis, and a
    // row would then open another requisition's items.
    connect(grdRequisicoes->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        m_ordem = ListaRequisicoes::Ordem(coluna);
        grdRequisicoes->horizontalHeader()->setSortIndicatorShown(true);
        grdRequisicoes->horizontalHeader()->setSortIndicator(coluna, Qt::AscendingOrder);
        ExecutaAcao([this] { filtra(); });
    });
    ExecutaAcao([this] { filtra(); });
}

// Returning true stops the key before the grid handles it; every other event goes on to the base
// class.
bool TformVendaRequisicao::eventFilter(QObject* alvo, QEvent* e)
{
    // No multiple selection and no deletion in the grids.
    if ((alvo == grdRequisicoes || alvo == grdItens) && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Delete || tecla == Qt::Key_Shift || tecla == Qt::Key_Control) return true;
    }
    return JanelaRelatorioVenda::eventFilter(alvo, e);
}

// Replacing m_requisicoes invalidates the pointers in m_visiveis, so mostraLinhas must follow at
// once to rebuild them.
void TformVendaRequisicao::filtra()
{
    m_requisicoes = ListaRequisicoes::Requisicoes(inicio(), fim(), m_ordem);
    mostraLinhas();
}

void TformVendaRequisicao::mostraLinhas()
{
    const int visao = cbVisualisar->currentIndex();
    m_visiveis.clear();
    // The sign of the quantity tells sales from returns. With quantities 5, 0 and -2, "Todas"
    // shows all three, "Vendas" only the 5 and "Devoluções" only the -2; a zero appears only under
    // "Todas". The loop takes references, because the address of a copy would not outlive its
    // turn.
    for (const auto& r : m_requisicoes)
        if (visao == 0 || (visao == 1 && r.quantidade > 0) || (visao == 2 && r.quantidade < 0)) m_visiveis.push_back(&r);
    // Keeps currentCellChanged from running mostraItens, and its query, while the rows are being
    // rebuilt. Since the signal is silenced, the items are refreshed by the explicit call at the
    // end.
    const QSignalBlocker bloqueio(grdRequisicoes);
    grdRequisicoes->setRowCount(int(m_visiveis.size()));
    for (int i = 0; i < int(m_visiveis.size()); ++i) {
        const auto& r = *m_visiveis[size_t(i)];
        // Pads to six digits, so 42 shows as 000042; a longer code is kept whole.
        grdRequisicoes->setItem(i, 0, Celula(QString::number(r.codigo).rightJustified(6, QLatin1Char('0'))));
        grdRequisicoes->setItem(i, 1, Celula(r.lancamento.toString(QStringLiteral("dd/MM/yyyy"))));
        grdRequisicoes->setItem(i, 2, Celula(r.numero));
        grdRequisicoes->setItem(i, 3, Celula(r.apelido));
        grdRequisicoes->setItem(i, 4, Celula(r.nome));
        grdRequisicoes->setItem(i, 5, Celula(r.nomeFantasia));
        grdRequisicoes->setItem(i, 6, Celula(Formato::numero(r.quantidade, QStringLiteral("#,##0.00")), true));
    }
    // Selects the first row, or row -1 when nothing is visible, which makes mostraItens empty the
    // lower grid.
    grdRequisicoes->setCurrentCell(m_visiveis.empty() ? -1 : 0, 0);
    mostraItens();
}

// Runs a query each time the current cell changes. The range check covers the empty grid, where
// currentRow() is -1: itens then stays empty and the old rows are cleared.
void TformVendaRequisicao::mostraItens()
{
    const int linha = grdRequisicoes->currentRow();
    std::vector<ListaRequisicoes::Item> itens;
    if (linha >= 0 && linha < int(m_visiveis.size())) itens = ListaRequisicoes::Itens(m_visiveis[size_t(linha)]->codigo);
    grdItens->setRowCount(int(itens.size()));
    for (int i = 0; i < int(itens.size()); ++i) {
        const auto& it = itens[size_t(i)];
        grdItens->setItem(i, 0, Celula(QString::number(it.codigoMercadoria).rightJustified(5, QLatin1Char('0'))));
        grdItens->setItem(i, 1, Celula(it.codigoPadrao));
        grdItens->setItem(i, 2, Celula(it.mercadoria));
        grdItens->setItem(i, 3, Celula(Formato::numero(it.quantidade, QStringLiteral("#0.00")), true));
        grdItens->setItem(i, 4, Celula(Formato::numero(it.valor, QStringLiteral("R$ #,##0.00")), true));
        grdItens->setItem(i, 5, Celula(it.lancamento.toString(QStringLiteral("HH:mm:ss"))));
    }
}

// Yes prints the current requisition and ends there, even when no row is current and nothing is
// printed. No prints the period's list.
void TformVendaRequisicao::imprime()
{
    if (Dialogos::Confirma(QStringLiteral("Imprimir Apenas a Requisição Selecionada?"))) {
        const int linha = grdRequisicoes->currentRow();
        if (linha >= 0 && linha < int(m_visiveis.size())) ListaRequisicoes::ImprimeRequisicao(m_visiveis[size_t(linha)]->codigo, true, PerguntasDaJanela(this));
        return;
    }
    const auto visao = ListaRequisicoes::Visao(cbVisualisar->currentIndex());
    // The list is queried again with the dates and view now on screen, not taken from the grid, so
    // dates changed since the last filter already count here. The view's position is cast to
    // Visao, so the combo's texts must keep that enum's order.
    const std::unique_ptr<DataSet> lista = ListaRequisicoes::ListaPeriodo(inicio(), fim(), visao);
    AbreImpressao(ListaRequisicoes::TituloPeriodo(inicio(), fim(), visao), QStringLiteral("NUMERO"), *lista);
}
