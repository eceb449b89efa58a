/*
 * Keeps the promotion leaflets and the products in each. The lists read from the database are held
 * in members whose positions match the grid rows, so a grid's current row is the index of the
 * record acted on. carregaLista fills the leaflet grid, mostraAtual copies the current leaflet to
 * the fields, and estado switches the controls between browsing and editing. Saving, deleting,
 * adding and removing go through the functions of stock/Folheto.h, after which the affected list
 * is read again. A leaflet must be current before products can be added to it.
 */
#include "stock/formFolheto.h"

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns the pointer it was given, with its own type, so that a widget can be created, named and
// assigned in one expression.
template <typename W>
W* nomeado(W* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// With autoDefault off, Enter in a field does not press a button of the dialog.
QPushButton* botao(QWidget* dono, QLayout* l, const QString& texto, const char* nome)
{
    auto* b = nomeado(new QPushButton(texto, dono), nome);
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// Builds an empty read-only grid that selects one whole row at a time. Column 1 takes the spare
// width, so at least two titles are needed; here it is the description in each grid.
QTableWidget* grade(QWidget* dono, const char* nome, const QStringList& titulos)
{
    auto* g = nomeado(new QTableWidget(0, int(titulos.size()), dono), nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return g;
}

// Row r must exist already, so callers set the row count first. The grid owns the new items and
// deletes those they replace.
void linha(QTableWidget* g, int r, const QStringList& celulas)
{
    for (int c = 0; c < celulas.size(); ++c) g->setItem(r, c, new QTableWidgetItem(celulas[c]));
}

// Two decimals with a comma and no thousands separator: 1234.5 becomes "1234,50".
QString texto(Currency c) { return QString::number(c.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }
// Dates with the whole year: a promotion period must not turn a century on the two digits typed.
QString dataCurta(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Gives an invalid date when the text is not a full, existing date: an unfilled mask leaves just
// the slashes, and 31/02/2024 does not exist. salva passes such a date on to ValidaFolheto.
QDate leData(const QString& t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

TformFolheto::TformFolheto(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formFolheto"));
    setWindowTitle(QStringLiteral("Folheto"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    dbgFolheto = grade(this, "dbgFolheto", {QStringLiteral("Cód"), QStringLiteral("Descrição"), QStringLiteral("Dt.Início"), QStringLiteral("Dt.Final")});
    dbgFolheto->setToolTip(QStringLiteral("Duplo clique para lançar os produtos deste folheto"));
    topo->addWidget(dbgFolheto, 2);
    auto* campos = new QFormLayout;
    dbeCodigo = nomeado(new QLineEdit(this), "dbeCodigo");
    dbeCodigo->setReadOnly(true);
    dbeNome = nomeado(new QLineEdit(this), "dbeNome");
    dbeNome->setMaxLength(50);
    // setText puts the cursor at the end, so its position is saved and restored; otherwise typing
    // in the middle of a name would jump. textEdited is not sent for setText, so the handler does
    // not call itself.
    connect(dbeNome, &QLineEdit::textEdited, dbeNome, [e = dbeNome](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    dbeDataInicio = nomeado(new QLineEdit(this), "dbeDataInicio");
    dbeDataFim = nomeado(new QLineEdit(this), "dbeDataFim");
    for (QLineEdit* d : {dbeDataInicio, dbeDataFim}) d->setInputMask(QStringLiteral("99/99/9999;_"));
    dbcStatus = nomeado(new QComboBox(this), "dbcStatus");
    // The order counts: mostraAtual selects index 1 for "N" and 0 otherwise, and a new leaflet
    // starts at index 0. The text itself is what gets saved.
    dbcStatus->addItems({QStringLiteral("S"), QStringLiteral("N")});
    campos->addRow(QStringLiteral("Código"), dbeCodigo);
    campos->addRow(QStringLiteral("Nome"), dbeNome);
    campos->addRow(QStringLiteral("Dt.Início"), dbeDataInicio);
    campos->addRow(QStringLiteral("Dt.Final"), dbeDataFim);
    campos->addRow(QStringLiteral("Status"), dbcStatus);
    topo->addLayout(campos, 1);
    raiz->addLayout(topo);

    auto* barra = new QHBoxLayout;
    btnNovo = botao(this, barra, QStringLiteral("Novo"), "btnNovo");
    btnAlterar = botao(this, barra, QStringLiteral("Alterar"), "btnAlterar");
    btnSalvar = botao(this, barra, QStringLiteral("Salvar"), "btnSalvar");
    btnCancelar = botao(this, barra, QStringLiteral("Cancelar"), "btnCancelar");
    btnExcluir = botao(this, barra, QStringLiteral("Excluir"), "btnExcluir");
    btnPrimeiro = botao(this, barra, QStringLiteral("Pri&meiro"), "btnPrimeiro");
    btnAnterior = botao(this, barra, QStringLiteral("Anteri&or"), "btnAnterior");
    btnProximo = botao(this, barra, QStringLiteral("&Próximo"), "btnProximo");
    btnUltimo = botao(this, barra, QStringLiteral("&Último"), "btnUltimo");
    btnFechar = botao(this, barra, QStringLiteral("&Fechar"), "btnFechar");
    raiz->addLayout(barra);

    gbItens = nomeado(new QGroupBox(QStringLiteral("Incluir Mercadorias no folheto"), this), "gbItens");
    auto* li = new QVBoxLayout(gbItens);
    dbgItens = grade(gbItens, "dbgItens", {QStringLiteral("Cód"), QStringLiteral("Descrição"), QStringLiteral("P.Compra"), QStringLiteral("P.Custo"),
                                           QStringLiteral("P.Venda"), QStringLiteral("Preço Folheto"), QStringLiteral("Dt.Início"),
                                           QStringLiteral("Dt.Final")});
    li->addWidget(dbgItens);
    auto* busca = new QHBoxLayout;
    cbCampo = nomeado(new QComboBox(gbItens), "cbCampo");
    // The index of the chosen entry, not its text, is passed to PesquisaProdutosFolheto, so
    // reordering these entries would change which field is searched.
    cbCampo->addItems({QStringLiteral("Código do sistema"), QStringLiteral("Código padrão"), QStringLiteral("Descrição")});
    cbCampo->setCurrentIndex(2);
    edtPesquisa = nomeado(new QLineEdit(gbItens), "edtPesquisa");
    connect(edtPesquisa, &QLineEdit::textEdited, edtPesquisa, [e = edtPesquisa](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    busca->addWidget(cbCampo);
    busca->addWidget(edtPesquisa, 1);
    btnPesquisar = botao(gbItens, busca, QStringLiteral("Pesquisar"), "btnPesquisar");
    btnExcluirItem = botao(gbItens, busca, QStringLiteral("Excluir item"), "btnExcluirItem");
    li->addLayout(busca);
    gbPesquisa = nomeado(new QGroupBox(QStringLiteral("Pesquisa de Mercadorias"), gbItens), "gbPesquisa");
    auto* lp = new QVBoxLayout(gbPesquisa);
    dbgPesquisa = grade(gbPesquisa, "dbgPesquisa", {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Cód.Padrão"),
                                                    QStringLiteral("Un"), QStringLiteral("Saldo"), QStringLiteral("P.Venda")});
    lp->addWidget(dbgPesquisa);
    auto* linhaInclui = new QHBoxLayout;
    edtPreco = nomeado(new QLineEdit(gbPesquisa), "edtPreco");
    linhaInclui->addWidget(new QLabel(QStringLiteral("Preço do folheto"), gbPesquisa));
    linhaInclui->addWidget(edtPreco);
    btnIncluir = botao(gbPesquisa, linhaInclui, QStringLiteral("Incluir no folheto"), "btnIncluir");
    btnCancelaPesquisa = botao(gbPesquisa, linhaInclui, QStringLiteral("Cancelar"), "btnCancelaPesquisa");
    lp->addLayout(linhaInclui);
    li->addWidget(gbPesquisa);
    gbPesquisa->hide();
    raiz->addWidget(gbItens, 1);
    gbItens->hide();

    // Only the fields are cleared; the grid keeps its current row, from which "Cancelar" refills
    // them. m_novo makes salva start from a blank leaflet instead of that row.
    connect(btnNovo, &QPushButton::clicked, this, [this] {
        m_novo = true;
        dbeCodigo->clear();
        dbeNome->clear();
        dbeDataInicio->clear();
        dbeDataFim->clear();
        dbcStatus->setCurrentIndex(0);
        estado(true);
        dbeNome->setFocus();
    });
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        m_novo = false;
        estado(true);
        dbeNome->setFocus();
    });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salva(); }); });
    // Nothing was written yet, so the copy held in m_folhetos is enough to restore the fields,
    // without reading the database.
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        estado(false);
        mostraAtual();
    });
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The row is tested first, so no confirmation is asked when there is nothing to
            // delete. Afterwards carregaLista makes the first leaflet current, and the items are
            // reloaded to match it.
            if (dbgFolheto->currentRow() < 0 || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
            ExcluiFolheto(atual().id);
            carregaLista();
            carregaItens(false);
        });
    });
    connect(btnPrimeiro, &QPushButton::clicked, this, [this] { move(0); });
    connect(btnAnterior, &QPushButton::clicked, this, [this] { move(dbgFolheto->currentRow() - 1); });
    connect(btnProximo, &QPushButton::clicked, this, [this] { move(dbgFolheto->currentRow() + 1); });
    connect(btnUltimo, &QPushButton::clicked, this, [this] { move(dbgFolheto->rowCount() - 1); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { close(); });
    connect(dbgFolheto, &QTableWidget::cellClicked, this, [this](int r) { move(r); });
    // move opens the items panel only for a leaflet that has items; showing it here as well lets
    // the first product be added to an empty one.
    connect(dbgFolheto, &QTableWidget::cellDoubleClicked, this, [this](int r) {
        move(r);
        gbItens->show();
        edtPesquisa->clear();
        edtPesquisa->setFocus();
    });
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { pesquisa(); }); });
    connect(btnIncluir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { inclui(); }); });
    connect(btnCancelaPesquisa, &QPushButton::clicked, this, [this] {
        gbPesquisa->hide();
        edtPesquisa->setFocus();
    });
    connect(btnExcluirItem, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int r = dbgItens->currentRow();
            // m_itens holds the item ids in grid order, so the row picked gives the id to delete.
            // No selection gives -1 and nothing happens.
            if (r < 0 || r >= m_itens.size()) return;
            ExcluiItemFolheto(m_itens[r]);
            carregaItens(true);
        });
    });
    // The items are not loaded here, so the panel stays hidden until a leaflet is clicked or
    // reached with the navigation buttons.
    carregaLista();
    EnterComoTab(this);
    resize(980, 640);
}

// Returns a copy, or a default Folheto when no row is current; callers check for an id above zero
// before using it as a real leaflet.
Folheto TformFolheto::atual() const
{
    const int r = dbgFolheto->currentRow();
    return r >= 0 && r < m_folhetos.size() ? m_folhetos[r] : Folheto();
}

// Reads the leaflets again and makes the one with the given id current. An id that is not in the
// list, such as the default 0, falls back to the first row; an empty list gives row -1, meaning
// none.
void TformFolheto::carregaLista(int selecionar)
{
    m_folhetos = FolhetosAtivos();
    dbgFolheto->setRowCount(int(m_folhetos.size()));
    int escolhida = m_folhetos.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_folhetos.size(); ++i) {
        const Folheto& f = m_folhetos[i];
        linha(dbgFolheto, i, {QString::number(f.id), f.nome, dataCurta(f.inicio), dataCurta(f.fim)});
        if (f.id == selecionar) escolhida = i;
    }
    // The current cell is set before the two calls below because both work from the grid's current
    // row.
    dbgFolheto->setCurrentCell(escolhida, 0);
    mostraAtual();
    estado(false);
}

void TformFolheto::mostraAtual()
{
    const Folheto f = atual();
    dbeCodigo->setText(f.id > 0 ? QString::number(f.id) : QString());
    dbeNome->setText(f.nome);
    dbeDataInicio->setText(dataCurta(f.inicio));
    dbeDataFim->setText(dataCurta(f.fim));
    // Whatever is not "N", an empty status included, shows as "S".
    dbcStatus->setCurrentIndex(f.status == QStringLiteral("N") ? 1 : 0);
}

// Sets which controls can be used, from the mode, the list and the current row, so it must run
// again after any of them changes. With three leaflets and row 0 current, "Primeiro" and
// "Anterior" are off and "Próximo" and "Último" on; at row 2 it is the reverse, since 2 < 3 - 1 is
// false.
void TformFolheto::estado(bool editando)
{
    m_editando = editando;
    const bool vazia = m_folhetos.isEmpty();
    const int r = dbgFolheto->currentRow();
    btnNovo->setEnabled(!editando);
    btnAlterar->setEnabled(!editando && !vazia);
    btnExcluir->setEnabled(!editando && !vazia);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    // The casts give the list a single element type; line edits and a combo box together would not
    // compile in a range for.
    for (QWidget* w : {static_cast<QWidget*>(dbeNome), static_cast<QWidget*>(dbeDataInicio), static_cast<QWidget*>(dbeDataFim),
                       static_cast<QWidget*>(dbcStatus)})
        w->setEnabled(editando);
    btnPrimeiro->setEnabled(!editando && r > 0);
    btnAnterior->setEnabled(!editando && r > 0);
    btnProximo->setEnabled(!editando && r >= 0 && r < m_folhetos.size() - 1);
    btnUltimo->setEnabled(!editando && r >= 0 && r < m_folhetos.size() - 1);
    // The leaflet grid is locked while editing because salva takes the record being changed from
    // its current row.
    dbgFolheto->setEnabled(!editando);
}

// The one place that changes leaflet on the user's request. Rows out of range are ignored, so
// callers may ask for the current row minus or plus one unchecked: from row 0, "Anterior" asks for
// -1 and nothing moves.
void TformFolheto::move(int r)
{
    if (m_editando || r < 0 || r >= m_folhetos.size()) return;
    dbgFolheto->setCurrentCell(r, 0);
    mostraAtual();
    estado(false);
    carregaItens(false);
}

// Reloads the items of the current leaflet, or empties the grid when there is none. m_itens is
// rebuilt in the same loop as the rows so that the two stay in step.
void TformFolheto::carregaItens(bool mostrar)
{
    const Folheto f = atual();
    const QList<ItemFolheto> itens = f.id > 0 ? ItensFolheto(f.id) : QList<ItemFolheto>();
    m_itens.clear();
    dbgItens->setRowCount(int(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const ItemFolheto& it = itens[i];
        m_itens << it.id;
        linha(dbgItens, i, {QString::number(it.id), it.descricao, texto(it.precoCompra), texto(it.precoCusto), texto(it.precoVenda),
                            texto(it.preco), dataCurta(it.inicio), dataCurta(it.fim)});
    }
    // The panel is only ever opened here, not hidden: once visible it stays so when the user moves
    // to a leaflet without items.
    if (mostrar || !itens.isEmpty()) gbItens->show();
}

void TformFolheto::salva()
{
    // A change starts from the stored leaflet, so its id and whatever the form does not edit are
    // kept; only the four fields below are overwritten.
    Folheto f = m_novo ? Folheto() : atual();
    f.nome = dbeNome->text();
    f.inicio = leData(dbeDataInicio->text());
    f.fim = leData(dbeDataFim->text());
    f.status = dbcStatus->currentText();
    const RecusaFolheto r = ValidaFolheto(f);
    // A refusal leaves the form in editing mode with what was typed, and moves the focus to the
    // field named by ValidaFolheto; any name other than the two tested goes to the final date.
    if (!r.mensagem.isEmpty()) {
        Dialogos::MostraAviso(r.mensagem);
        (r.campo == QStringLiteral("NOME") ? dbeNome : r.campo == QStringLiteral("DATA_INICIO") ? dbeDataInicio : dbeDataFim)->setFocus();
        return;
    }
    // If this throws, the lines below are skipped: m_novo and the editing mode stay as they were,
    // and the user can save again. On success carregaLista ends the editing.
    GravaFolheto(f);
    m_novo = false;
    carregaLista(f.id);
}

// Clears the price as well, so one typed for an earlier search is not applied to a product of this
// one. m_pesquisados keeps the product codes in grid order for inclui.
void TformFolheto::pesquisa()
{
    edtPreco->clear();
    const QList<ProdutoPesquisado> achados = PesquisaProdutosFolheto(cbCampo->currentIndex(), edtPesquisa->text());
    m_pesquisados.clear();
    dbgPesquisa->setRowCount(int(achados.size()));
    for (int i = 0; i < achados.size(); ++i) {
        const ProdutoPesquisado& p = achados[i];
        m_pesquisados << p.codigo;
        linha(dbgPesquisa, i, {QString::number(p.codigo), p.descricao, p.codigoPadrao, p.unidade,
                               QString::number(p.saldo, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')), texto(p.precoVenda)});
    }
    // With no results there is no current row, and inclui then does nothing; the panel still
    // opens, showing the empty grid.
    if (!achados.isEmpty()) dbgPesquisa->setCurrentCell(0, 0);
    gbPesquisa->show();
    dbgPesquisa->setFocus();
}

void TformFolheto::inclui()
{
    const Folheto f = atual();
    const int r = dbgPesquisa->currentRow();
    // Needs both a leaflet that exists and a row within the last search; otherwise it returns
    // without a message.
    if (f.id <= 0 || r < 0 || r >= m_pesquisados.size()) return;
    // An empty optional means the text is not a number. It has to be tested before the price is
    // dereferenced below.
    const std::optional<Currency> preco = Currency::deTexto(edtPreco->text());
    if (!preco) {
        Dialogos::MostraAviso(QStringLiteral("'%1' não é um valor válido").arg(edtPreco->text().trimmed()));
        edtPreco->setFocus();
        return;
    }
    IncluiItemFolheto(f, m_pesquisados[r], *preco);
    // The search panel closes and the focus returns to the search text, ready for the next
    // product, while the items grid is reloaded to show the one just added.
    gbPesquisa->hide();
    edtPesquisa->setFocus();
    carregaItens(true);
}

namespace {
// Adds the menu entry while the program's static objects are being initialised. formPrincipal is
// read when the entry is picked, not at that moment, and each pick builds a new dialog that is
// destroyed on closing.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Folheto")}, QString(), QString(),
                             [] {
                                 TformFolheto janela(formPrincipal);
                                 Dialogos::Modal(janela);
                             },
                             {}, {}, QStringLiteral("Folheto1Click")});
    return true;
}();
} // namespace
