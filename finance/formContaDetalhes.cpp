/*
 * Builds two read-only windows of the accounts browser: the sale behind an instalment, with its
 * items, and the legend of the state images. The first is opened through Mostra, which refuses a
 * sale without items before any window exists. The constructor then fills three fields from the
 * instalment it was given, and carrega reads the rest by the sale's id. Both windows build their
 * tables with the same helper.
 */
#include "finance/formContaDetalhes.h"

#include "finance/ManutencaoContas.h"
#include "finance/formContaCadastro.h"
#include "platform/ui/Dialogos.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Brazilian format with three decimals: 1234.5 shows as 1.234,500.
QString quantidade(double q) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(q, 'f', 3); }

QLabel* campo(QWidget* dono, const char* nome)
{
    auto* l = new QLabel(dono);
    l->setObjectName(QString::fromLatin1(nome));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(90);
    return l;
}

// Sets up an empty table that cannot be edited; the number of titles fixes the number of columns,
// and the callers add the rows.
QTableWidget* grade(QWidget* dono, const char* nome, const QStringList& titulos)
{
    auto* g = new QTableWidget(dono);
    g->setObjectName(QString::fromLatin1(nome));
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    return g;
}

} // namespace

TformContaDetalhes::TformContaDetalhes(QWidget* owner, int idMovimento, const LinhaConta& conta) : QDialog(owner)
{
    setObjectName(QStringLiteral("formContaDetalhes"));
    setWindowTitle(QStringLiteral("Detalhamento da Compra"));
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // Each entry ties a member to its object name and caption, so a new field needs one line here
    // and the grid position follows from its place.
    const struct {
        QLabel** l;
        const char* nome;
        const char* rotulo;
    } campos[] = {{&lNumero, "lNumero", "Nº Nota"},       {&lEmissao, "lEmissao", "Emissão"},   {&lDocto, "lDocto", "Docto"},
                  {&lValorParcela, "lValorParcela", "Vlr.Parcela"}, {&lVencto, "lVencto", "Vencto"}, {&lCondicao, "lCondicao", "Condição"},
                  {&lForma, "lForma", "Forma Pagto"}, {&lValorNota, "lValorNota", "Valor Nota"}, {&lVendedor, "lVendedor", "Vendedor"}};
    int i = 0;
    for (const auto& c : campos) {
        *c.l = campo(this, c.nome);
        auto* r = new QLabel(QString::fromUtf8(c.rotulo), this);
        r->setBuddy(*c.l);
        // Five fields to a band, the caption above its value: the seventh, with i = 6, has its
        // caption at row 2, column 1 and its value at row 3.
        g->addWidget(r, (i / 5) * 2, i % 5);
        g->addWidget(*c.l, (i / 5) * 2 + 1, i % 5);
        ++i;
    }
    raiz->addLayout(g);
    dbgItens = grade(this, "dbgItens", {QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("Grade"), QStringLiteral("Descrição"),
                                        QStringLiteral("Qt.Saída"), QStringLiteral("Devolução"), QStringLiteral("Saldo"),
                                        QStringLiteral("Pr.Unitário"), QStringLiteral("Pr.Total")});
    dbgItens->setColumnWidth(3, 260);
    raiz->addWidget(dbgItens, 1);
    // These three come from the instalment and not from the sale, so carrega leaves them alone.
    lDocto->setText(conta.duplicata);
    lValorParcela->setText(conta.valor.formatado(2, true));
    lVencto->setText(textoData(conta.dtVencimento));
    // The result can be ignored because Mostra has already turned away a sale without items.
    carrega(idMovimento);
    resize(820, 420);
}

// Reads the items first and returns false before touching any field when there are none. The
// labels must exist by then, so the constructor calls it last but for the resize.
bool TformContaDetalhes::carrega(int idMovimento)
{
    const QList<ItemVendido> itens = ItensVendidos(idMovimento);
    if (itens.isEmpty()) return false;
    // A sale whose heading cannot be read leaves these labels blank, but its items are still
    // listed.
    if (const std::optional<CabecalhoVenda> c = LeCabecalhoVenda(idMovimento)) {
        lNumero->setText(c->numero);
        lEmissao->setText(textoData(c->emissao));
        lCondicao->setText(c->condicao);
        lForma->setText(c->especie);
        lValorNota->setText(c->valorNota.formatado(2, true));
        lVendedor->setText(c->vendedor);
    }
    dbgItens->setRowCount(int(itens.size()));
    for (int r = 0; r < itens.size(); ++r) {
        const ItemVendido& it = itens[r];
        // The order must match the column titles given in the constructor, and the count must
        // match the 9 in the loop below.
        const QString textos[] = {it.codigo, it.referencia, it.grade, it.descricao, quantidade(it.saida), quantidade(it.entrada),
                                  quantidade(it.saldo), it.unitario.formatado(2, true), it.total.formatado(2, true)};
        for (int k = 0; k < 9; ++k) {
            auto* item = new QTableWidgetItem(textos[k]);
            // Columns 4 to 8 hold quantities and prices, aligned right so that their decimals line
            // up.
            if (k >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item, so it is not deleted here.
            dbgItens->setItem(r, k, item);
        }
    }
    return true;
}

void TformContaDetalhes::Mostra(QWidget* dono, int idMovimento, const LinhaConta& conta)
{
    // The items are read here and again by the constructor; this first reading lets the user get a
    // message instead of an empty window.
    if (ItensVendidos(idMovimento).isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Ítens do Movimento não encontrados!"));
        return;
    }
    TformContaDetalhes f(dono, idMovimento, conta);
    Dialogos::Modal(f);
}

TformContaImagem::TformContaImagem(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formContaImagem"));
    setWindowTitle(QStringLiteral("Legenda"));
    auto* raiz = new QVBoxLayout(this);
    dbgImagem = grade(this, "dbgImagem", {QStringLiteral("Imagem"), QStringLiteral("Descrição da Imagem")});
    // One row for each image code from 0 to 43. A new code needs this number and the loop limit
    // raised together.
    dbgImagem->setRowCount(44);
    for (int codigo = 0; codigo < 44; ++codigo) {
        auto* icone = new QTableWidgetItem;
        // The image goes in as decoration data, so the cell shows the picture without text.
        icone->setData(Qt::DecorationRole, ImagemEstadoConta(codigo));
        dbgImagem->setItem(codigo, 0, icone);
        dbgImagem->setItem(codigo, 1, new QTableWidgetItem(LegendaImagemConta(codigo)));
    }
    dbgImagem->setColumnWidth(0, 60);
    // The legend is only for looking at, so rows can be neither selected nor focused.
    dbgImagem->setSelectionMode(QAbstractItemView::NoSelection);
    dbgImagem->setFocusPolicy(Qt::NoFocus);
    dbgImagem->horizontalHeader()->setStretchLastSection(true);
    raiz->addWidget(dbgImagem);
    resize(420, 560);
}
