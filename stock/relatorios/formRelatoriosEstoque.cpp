/*
 * Implements the stock report dialogs: price table, inventory, profitability and markup summary.
 * In the first three, a click copies the fields into a filter structure, and a query or report
 * function turns that filter into rows or text lines; the markup summary takes no filter. The
 * graphic reports then build a Definicao with columns, groups and totals and send it to the
 * preview, while profitability writes plain text lines to a printer destination or a file. The
 * helpers at the top build the fields the dialogs share, and the initializer at the end puts the
 * windows in the menu.
 */
#include "stock/relatorios/formRelatoriosEstoque.h"

#include "framework/DestinoTexto.h"
#include "framework/FonteDataSet.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ModeloRelatorio.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formRelVideo.h"
#include "framework/formgeExportarExcel.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Currency.h"
#include "platform/data/DataSet.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Formato.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"
#include "stock/relatorios/RelatoriosEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace JanelaRelatorioEstoque;
using namespace RelatoriosEstoque;

namespace {

// The field opens on DataServidor(), the same source the handlers use for the current date, rather
// than on the workstation's clock.
QDateEdit* campoData(QWidget* dono, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(DataServidor(), dono), nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

QPushButton* botao(QDialog* janela, QBoxLayout* linha, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, janela), nome);
    // Without this, Enter pressed in a field could trigger the button, since QDialog makes its
    // push buttons auto-default.
    b->setAutoDefault(false);
    linha->addWidget(b);
    return b;
}

// The query returns the key first and the name second. The price table and the inventory read back
// only the name with Nome, while profitability takes the key as well with Chave.
QComboBox* listaGrupo(QWidget* d) { return ListaCadastro(d, "dblGrupo", QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME")); }
QComboBox* listaSubgrupo(QWidget* d)
{
    return ListaCadastro(d, "dblSubgrupo", QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
}
QComboBox* listaFabricante(QWidget* d)
{
    return ListaCadastro(d, "dblFabricante", QStringLiteral("SELECT CODFABRICANTE, NOME FROM EST_FABRICANTE ORDER BY NOME"));
}

// The position in this list is what travels in the filter as ordem, so reordering or inserting
// entries changes the meaning of the number the queries receive. The same goes for tiposProduto
// and tipoProduto.
const QStringList ordens{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Referência")};
const QStringList tiposProduto{QStringLiteral("Para Revenda"), QStringLiteral("Consumo/Outros"), QStringLiteral("Todos")};

// The "Pagina: #" foot of the inventory, numbered from the page the user chose.
void rodapeNumerado(Relatorio::Definicao& d, int primeira)
{
    using namespace Relatorio;
    const double w = ModeloRelatorio::Largura(d);
    // Starts from an empty band so that nothing the report model placed in its own page foot is
    // printed beside the number.
    d.rodapePagina = Banda{};
    d.rodapePagina.altura = 6;
    d.rodapePagina.linha({0, 0.5}, {w, 0.5});
    // The first page takes the chosen number itself: with primeira 5, page 1 prints 5 and page 3
    // prints 7. The value is captured by copy because the expression is evaluated during layout,
    // after this function has returned.
    d.rodapePagina.expressao({w / 2, 1, w / 2, 5}, [primeira](const Contexto& c) {
        return QStringLiteral("Pagina: ") + QString::number(c.pagina + primeira - 1);
    }).tamanho(8).alinha(Alinhamento::Direita);
}

} // namespace

// --- price table ---------------------------------------------------------------------------


TformEstoqueRelTabela::TformEstoqueRelTabela(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueRelTabela"));
    setWindowTitle(QStringLiteral("Tabela de Preços"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbOrdem = Opcoes(this, "cbOrdem", ordens, 1);
    cbFiltro = Opcoes(this, "cbFiltro", {QStringLiteral("Somente Estoque Positivo"), QStringLiteral("Todas as Mercadorias")}, 1);
    cbTipoProduto = Opcoes(this, "cbTipoProduto", tiposProduto, 0);
    cbListar = Opcoes(this, "cbListar", {QStringLiteral("Somente Ativas"), QStringLiteral("Somente Inativas")}, 0);
    dblGrupo = listaGrupo(this);
    dblSubgrupo = listaSubgrupo(this);
    dblFabricante = listaFabricante(this);
    f->addRow(QStringLiteral("Ordem:"), cbOrdem);
    f->addRow(QStringLiteral("Filtrar:"), cbFiltro);
    f->addRow(QStringLiteral("Tipo de Produto:"), cbTipoProduto);
    f->addRow(QStringLiteral("Listar"), cbListar);
    f->addRow(QStringLiteral("Grupo:"), dblGrupo);
    f->addRow(QStringLiteral("Subgrupo:"), dblSubgrupo);
    f->addRow(QStringLiteral("Fabricante:"), dblFabricante);
    chbAtiva = Marca(this, "chbAtiva", QStringLiteral("Somente Mercadoria Ativa"), true);
    chbGrupo = Marca(this, "chbGrupo", QStringLiteral("Agrupar por Grupo"), true);
    chbSubgrupo = Marca(this, "chbSubgrupo", QStringLiteral("Agrupar por Subgrupo"), true);
    chbEstoque = Marca(this, "chbEstoque", QStringLiteral("Sair Estoque"), false);
    chbAplicacao = Marca(this, "chbAplicacao", QStringLiteral("Sair Aplicação"), false);
    chbLocalizacao = Marca(this, "chbLocalizacao", QStringLiteral("Sair Localização"), false);
    for (QCheckBox* c : {chbAtiva, chbGrupo, chbSubgrupo, chbEstoque, chbAplicacao, chbLocalizacao}) f->addRow(c);
    v->addLayout(f);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnImprimir = botao(this, botoes, "btnImprimir", QStringLiteral("&Imprimir"));
    btnMatricial = botao(this, botoes, "btnMatricial", QStringLiteral("&Matricial"));
    btnFechar = botao(this, botoes, "btnFechar", QStringLiteral("&Fechar"));
    v->addLayout(botoes);
    // The dot-matrix listing is offered only while ES_PREFIXO_SUFIXO is off. The same parameter
    // changes the code columns in btnImprimirClick.
    btnMatricial->setVisible(!PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado());
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnMatricial, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnMatricialClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    EnterComoTab(this);
    // The height is a minimum: a size hint of 420 opens the window at 420, and one of 300 still
    // gives 364.
    resize(336, std::max(364, sizeHint().height()));
}

namespace {
// Both print buttons take their filter from here, so they ask for the same rows. The boxes for
// stock, application and location are left out because they alter only the graphic layout, and
// btnImprimirClick reads them directly.
FiltroTabela filtroTabela(const TformEstoqueRelTabela& j)
{
    FiltroTabela f;
    f.ordem = j.cbOrdem->currentIndex();
    // Position 0 is "Somente Estoque Positivo", so this test depends on the order in which the
    // constructor fills cbFiltro.
    f.somenteEstoquePositivo = j.cbFiltro->currentIndex() == 0;
    f.tipoProduto = j.cbTipoProduto->currentIndex();
    f.listar = j.cbListar->currentIndex();
    f.somenteAtiva = j.chbAtiva->isChecked();
    f.agrupaGrupo = j.chbGrupo->isChecked();
    f.agrupaSubgrupo = j.chbSubgrupo->isChecked();
    f.grupo = Nome(j.dblGrupo);
    f.subgrupo = Nome(j.dblSubgrupo);
    f.fabricante = Nome(j.dblFabricante);
    return f;
}
} // namespace

// Opens the rows, sizes the columns to the page width, adds the optional application line and
// group header, then lays the report out once for both the preview and the exported file.
void TformEstoqueRelTabela::btnImprimirClick()
{
    const FiltroTabela f = filtroTabela(*this);
    auto ds = AbreTabelaPrecos(f);
    using namespace Relatorio;
    QString linhaFiltro;
    // Each part brings its own separator, so maker X and group Y give "Fabricante: X - Grupo: Y -
    // ". The line stays empty when no list is used, and the title band is then left as the model
    // made it.
    if (!f.fabricante.isEmpty()) linhaFiltro += QStringLiteral("Fabricante: ") + f.fabricante + QStringLiteral(" - ");
    if (!f.grupo.isEmpty()) linhaFiltro += QStringLiteral("Grupo: ") + f.grupo + QStringLiteral(" - ");
    if (!f.subgrupo.isEmpty()) linhaFiltro += QStringLiteral("Subgrupo: ") + f.subgrupo + QStringLiteral(" - ");
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Tabela de Preços"), true);
    d.dados = std::make_shared<FonteDataSet>(*ds);
    const double w = ModeloRelatorio::Largura(d);
    if (!linhaFiltro.isEmpty()) {
        d.bandaTitulo.altura = 6;
        d.bandaTitulo.texto({0, 0, w, 5}, linhaFiltro).tamanho(8);
    }
    const auto dir = Alinhamento::Direita;
    const ParametrosLidos p({QStringLiteral("ES_TAB_PRECO1"), QStringLiteral("ES_TAB_PRECO2"), QStringLiteral("ES_TAB_PRECO3"),
                             QStringLiteral("ES_PREFIXO_SUFIXO")});
    // Owns the price field names and legends whose c_str() pointers go into the columns. It must
    // live until the columns have been used and must not grow once a pointer has been taken.
    std::vector<std::string> guarda;
    std::vector<ModeloRelatorio::Coluna> colunas;
    const bool prefixo = p[QStringLiteral("ES_PREFIXO_SUFIXO")].Ligado();
    // With prefixes on, one wide column replaces the separate code and reference columns, which is
    // why CODIGO_PADRAO is added only in the other case.
    colunas.push_back({"CODIGO2", prefixo ? "Prefixo/Referência/Sufixo" : "Código", prefixo ? 35.0 : 15.0});
    if (!prefixo) colunas.push_back({"CODIGO_PADRAO", "Referência", 22});
    const bool estoque = chbEstoque->isChecked(), local = chbLocalizacao->isChecked();
    // The description gets what the other columns leave. This must run before DESCRICAO is added,
    // because colunas.size() counts only the code columns, at 18 each. For a width of 190 with two
    // code columns, stock, location and two prices, it is 190 - 36 - 18 - 20 - 40 = 76.
    double descricao = w - colunas.size() * 18 - (estoque ? 18 : 0) - (local ? (estoque ? 20 : 40) : 0);
    QStringList precos;
    // A price enters the report only when its parameter holds a legend of at least two characters
    // after trimming, so a blank or one-character value switches that price off. The list is flat,
    // field name then legend, hence the division by two when prices are counted below.
    for (int i = 1; i <= 3; ++i) {
        const QString legenda = p[QStringLiteral("ES_TAB_PRECO%1").arg(i)].Texto().trimmed();
        if (legenda.size() > 1) precos << QStringLiteral("PRECO%1").arg(i) << legenda;
    }
    descricao -= (precos.size() / 2) * 20;
    // However many optional columns are on, the description is never narrower than 50.
    colunas.push_back({"DESCRICAO", "Descrição", std::max(50.0, descricao)});
    guarda.reserve(8);
    for (int i = 0; i < precos.size(); i += 2) {
        guarda.push_back(precos[i].toStdString());
        guarda.push_back(precos[i + 1].toStdString());
    }
    // The pointers are taken in this second loop, after guarda has received its last string. It
    // holds at most six, within the eight reserved, so no reallocation moves them.
    for (size_t i = 0; i < guarda.size(); i += 2) colunas.push_back({guarda[i].c_str(), guarda[i + 1].c_str(), 20, "#,##0.00", dir});
    if (estoque) colunas.push_back({"SALDOGRADE", "Estoque", 18, "#,##0.00", dir});
    if (local) colunas.push_back({"LOCALIZACAO", "Localização", estoque ? 20.0 : 40.0});
    ModeloRelatorio::Colunas(d, colunas);
    // Must follow Colunas, which creates the detail elements searched here. The description drops
    // to 7 points when the location column takes part of its width.
    for (Elemento& e : d.detalhe.elementos)
        if (e.campo == QLatin1String("DESCRICAO")) e.fonte.pontos = local ? 7 : 8;
    if (chbAplicacao->isChecked()) {
        // The row grows to hold a second line: the application text runs from 5 to 9 and the rule
        // at 10 closes the item, so these three figures have to change together.
        d.detalhe.altura = 10.5;
        d.detalhe.campo({15, 5, w - 15, 4}, QStringLiteral("APLICACAO")).tamanho(7);
        d.detalhe.linha({0, 10}, {w, 10}, 0.1);
    }
    // Ticking either box gives the same single group, with both names in its header.
    if (f.agrupaGrupo || f.agrupaSubgrupo) {
        Grupo g;
        // The key joins both names, so a change in either one starts a new group. The bar keeps
        // pairs apart that would otherwise read alike, such as "A" with "BC" and "AB" with "C".
        g.chave = [](const Contexto& c) {
            return QVariant(c.valor(QStringLiteral("GRUPO")).toString() + QLatin1Char('|') + c.valor(QStringLiteral("SUBGRUPO")).toString());
        };
        g.cabecalho.altura = 6;
        g.cabecalho.campo({0, 0.5, 90, 5}, QStringLiteral("GRUPO")).negrito().italico().tamanho(9);
        g.cabecalho.campo({95, 0.5, 90, 5}, QStringLiteral("SUBGRUPO")).negrito().italico().tamanho(9);
        d.grupos.push_back(std::move(g));
    }
    // Laid out once, so the preview and the file come from the same pages. The file is CSV text
    // under an .xls name and is written on each run without a question, unlike the inventory's.
    const Documento documento = diagrama(d);
    Saida::previa(documento, windowTitle());
    exportaCsv(documento, Caminhos::mapeia(QStringLiteral("C:\\RelMercadorias.xls")));
}

// Uses the same rows as the graphic report but leaves layout to the generic print window. That
// window receives only a title, a group field and the data set, so the choice of columns travels
// in the Tag values.
void TformEstoqueRelTabela::btnMatricialClick()
{
    const FiltroTabela f = filtroTabela(*this);
    auto ds = AbreTabelaPrecos(f);
    // Cleared first so that only the columns numbered below carry a position: CODIGO gets 1 and
    // LOCALIZACAO gets 5.
    for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields(i).Tag = 0;
    const char* const colunas[] = {"CODIGO", "DESCRICAO", "PRECO1", "ESPACO", "LOCALIZACAO"};
    // The query has to return all five of these fields. The count is written three times, in the
    // array, in this limit and in ds->Tag, so adding a column means changing each of them.
    for (int i = 0; i < 5; ++i) ds->FieldByName(QLatin1String(colunas[i])).Tag = i + 1;
    ds->FieldByName(QStringLiteral("PRECO1")).setDisplayLabel(QStringLiteral("PRECO"));
    ds->Tag = 5;
    // Only one field can be passed for grouping: GRUPO wins when both boxes are ticked, and an
    // empty string means neither is.
    AbreImpressao(QStringLiteral("TABELA DE PRECOS"),
                  f.agrupaGrupo ? QStringLiteral("GRUPO") : f.agrupaSubgrupo ? QStringLiteral("SUBGRUPO") : QString(), *ds);
}

// --- inventory -----------------------------------------------------------------------------

TformEstoqueRelInventario::TformEstoqueRelInventario(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueRelInventario"));
    setWindowTitle(QStringLiteral("Inventário"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // The two dates do different jobs: edtData goes into the filter as the balance date, while
    // edtDataRel appears only in the report title.
    edtData = campoData(this, "edtData");
    edtDataRel = campoData(this, "edtDataRel");
    f->addRow(QStringLiteral("Estoque existente em "), edtData);
    f->addRow(QStringLiteral("Data do Inventário"), edtDataRel);
    cbOrdem = Opcoes(this, "cbOrdem", ordens, 1);
    // The handler casts the positions of cbFiltro, cbPreco and cbAgrupar straight to their enums,
    // so the entries must stay in the order of the enum values.
    cbFiltro = Opcoes(this, "cbFiltro", {QStringLiteral("Somente Estoque Positivo"), QStringLiteral("Somente Estoque Negativo"),
                                        QStringLiteral("Somente Estoque Zerado"), QStringLiteral("Todas as Mercadorias")}, 0);
    cbPreco = Opcoes(this, "cbPreco", {QStringLiteral("Preço Inventário"), QStringLiteral("Preço Médio"), QStringLiteral("Preço Custo"),
                                      QStringLiteral("Preço Compra"), QStringLiteral("Preço Venda")}, 0);
    cbListar = Opcoes(this, "cbListar", {QStringLiteral("Somente Ativas"), QStringLiteral("Somente Inativas"), QStringLiteral("Ativas/Inativas")}, 2);
    cbTipoProduto = Opcoes(this, "cbTipoProduto", tiposProduto, 0);
    cbAgrupar = Opcoes(this, "cbAgrupar", {QStringLiteral("Grupo/Subgrupo"), QStringLiteral("Alíquota"), QStringLiteral("Não Agrupar")}, 2);
    dblGrupo = listaGrupo(this);
    dblSubgrupo = listaSubgrupo(this);
    dblFabricante = listaFabricante(this);
    dblAliquota = ListaCadastro(this, "dblAliquota", QStringLiteral("SELECT CODALIQUOTA, NOME FROM EST_ALIQUOTA ORDER BY NOME"));
    f->addRow(QStringLiteral("Ordem:"), cbOrdem);
    f->addRow(QStringLiteral("Filtrar:"), cbFiltro);
    f->addRow(QStringLiteral("Tipo de Preço:"), cbPreco);
    f->addRow(QStringLiteral("Listar:"), cbListar);
    f->addRow(QStringLiteral("Tipo de Produto:"), cbTipoProduto);
    f->addRow(QStringLiteral("Agrupar"), cbAgrupar);
    f->addRow(QStringLiteral("Grupo:"), dblGrupo);
    f->addRow(QStringLiteral("Subgrupo:"), dblSubgrupo);
    f->addRow(QStringLiteral("Fabricante:"), dblFabricante);
    f->addRow(QStringLiteral("Alíquota:"), dblAliquota);
    chbSaldoGrade = Nomeado(new QCheckBox(QStringLiteral("Sair Saldo Grade"), this), "chbSaldoGrade");
    chbLogomarca = Nomeado(new QCheckBox(QStringLiteral("Sair Logomarca"), this), "chbLogomarca");
    chbLogomarca->setChecked(true);
    f->addRow(chbSaldoGrade);
    f->addRow(chbLogomarca);
    spePagina = Nomeado(new QSpinBox(this), "spePagina");
    // The lower bound also lifts the spin box from its initial 0 to 1, so numbering starts at page
    // 1 unless the user changes it.
    spePagina->setRange(1, 99999);
    f->addRow(QStringLiteral("Numerar página à partir de"), spePagina);
    v->addLayout(f);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnImprimir = botao(this, botoes, "btnImprimir", QStringLiteral("&Imprimir"));
    btnExcel = botao(this, botoes, "btnExcel", QStringLiteral("&Excel"));
    btnFechar = botao(this, botoes, "btnFechar", QStringLiteral("&Fechar"));
    v->addLayout(botoes);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(false); }); });
    // Excel shares the handler with Imprimir. The flag only swaps the preview for the export
    // dialog, and the filter and the closing question are the same.
    connect(btnExcel, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(true); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    // Leaving the balance date copies it into the title's date.
    connect(edtData, &QDateEdit::editingFinished, this, [this] { edtDataRel->setDate(edtData->date()); });
    EnterComoTab(this);
    resize(336, std::max(508, sizeHint().height()));
}

// Builds the filter, opens the rows and describes the report before it looks at exporta, so both
// buttons work from the same data set and definition.
void TformEstoqueRelInventario::btnImprimirClick(bool exporta)
{
    FiltroInventario f;
    f.data = edtData->date();
    f.hoje = DataServidor();
    f.saldoGrade = chbSaldoGrade->isChecked();
    f.saldo = FiltroSaldo(cbFiltro->currentIndex());
    f.preco = PrecoInventario(cbPreco->currentIndex());
    f.agrupa = Agrupamento(cbAgrupar->currentIndex());
    f.listar = cbListar->currentIndex();
    f.tipoProduto = cbTipoProduto->currentIndex();
    f.ordem = cbOrdem->currentIndex();
    f.grupo = Nome(dblGrupo);
    f.subgrupo = Nome(dblSubgrupo);
    f.fabricante = Nome(dblFabricante);
    f.aliquota = Nome(dblAliquota);
    // The definition reads from this data set while pages are being laid out, so ds has to stay
    // open until the last use of d. Being declared first, it is also destroyed after d.
    auto ds = AbreInventario(f);

    using namespace Relatorio;
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Inventário existente em ") + edtDataRel->date().toString(QStringLiteral("dd/MM/yyyy")),
                                        chbLogomarca->isChecked());
    // The layout reads the rows as it reaches them: the preview opens on its first page while the
    // rest of the register is read and laid out.
    d.dados = FonteDataSet::emPacotes(*ds);
    rodapeNumerado(d, spePagina->value());
    const auto dir = Alinhamento::Direita;
    // The price column borrows the display format of PRECOCUSTO, so its decimals follow that
    // field. The sale price is the exception and is fixed at two.
    const QString casas = ds->FieldByName(QStringLiteral("PRECOCUSTO")).DisplayFormat();
    const QString mascaraPreco = f.preco == PrecoInventario::Venda ? QStringLiteral("#,##0.00") : casas;
    std::vector<ModeloRelatorio::Coluna> colunas;
    // Named strings rather than temporaries, because the columns receive their c_str() pointers
    // and a temporary would be gone before Colunas runs.
    const std::string preco = ColunaPreco(f.preco).toStdString(), legenda = LegendaPreco(f.preco).toStdString();
    const std::string saldo = ColunaSaldo(f).toStdString(), mascara = mascaraPreco.toStdString();
    colunas.push_back({"CODIGO2", "Código", 16});
    if (!PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado()) colunas.push_back({"CODIGO_PADRAO", "Referência", 22});
    colunas.push_back({"DESCRICAO", "Descrição", 60});
    colunas.push_back({"UNIDADE", "Und", 10});
    // The heading is fixed but the field is not: ColunaSaldo picks it from the filter, just as
    // ColunaPreco picks the price field and LegendaPreco its heading.
    colunas.push_back({saldo.c_str(), "Estoque", 18, "#,##0.00", dir});
    colunas.push_back({preco.c_str(), legenda.c_str(), 18, mascara.c_str(), dir});
    colunas.push_back({"CSALDO", "Valor Total", 22, "#,##0.00", dir});
    colunas.push_back({"ABREVIACAOALIQ", "Aliq.", 10});
    colunas.push_back({"NCM", "NCM", 14});
    ModeloRelatorio::Colunas(d, colunas);
    const double w = ModeloRelatorio::Largura(d);
    // Draws the same totals band for a group foot and for the report summary; escopo decides which
    // rows the sum and the count cover. The label ends at 140, where the amount begins. It
    // captures locals by reference, so it must be called only inside this handler.
    auto totais = [&](Banda& b, const QString& rotulo, Escopo escopo) {
        b.altura = 7;
        b.linha({0, 0.5}, {w, 0.5});
        b.texto({90, 1, 50, 5}, rotulo).negrito().tamanho(8).alinha(dir);
        b.soma({140, 1, 30, 5}, QStringLiteral("CSALDO"), escopo, QStringLiteral("R$ #,##0.00")).tamanho(8).alinha(dir);
        b.texto({0, 1, 20, 5}, QStringLiteral("Nº Ítens:")).negrito().tamanho(8);
        b.contagem({20, 1, 20, 5}, escopo).tamanho(8);
    };
    if (f.agrupa != Agrupamento::Nenhum) {
        Grupo g;
        const bool aliquota = f.agrupa == Agrupamento::Aliquota;
        // The flag is captured by value because the key runs later, during layout, when this
        // block's local no longer exists. Grouping by rate uses NOMEALIQUOTA, and otherwise group
        // and subgroup are joined as in the price table.
        g.chave = [aliquota](const Contexto& c) {
            return aliquota ? c.valor(QStringLiteral("NOMEALIQUOTA"))
                            : QVariant(c.valor(QStringLiteral("GRUPO")).toString() + QLatin1Char('|') + c.valor(QStringLiteral("SUBGRUPO")).toString());
        };
        g.cabecalho.altura = 6;
        if (aliquota) {
            g.cabecalho.campo({0, 0.5, 100, 5}, QStringLiteral("NOMEALIQUOTA")).negrito().tamanho(9);
        } else {
            g.cabecalho.campo({0, 0.5, 90, 5}, QStringLiteral("GRUPO")).negrito().tamanho(9);
            g.cabecalho.campo({95, 0.5, 90, 5}, QStringLiteral("SUBGRUPO")).negrito().tamanho(9);
        }
        // The foot has to be filled before g is moved into the definition on the next line.
        totais(g.rodape, QStringLiteral("VALOR ESTOQUE:"), Escopo::Grupo);
        d.grupos.push_back(std::move(g));
    }
    // The grand total is printed whether or not the report is grouped.
    totais(d.resumo, QStringLiteral("VALOR TOTAL DO ESTOQUE:"), Escopo::Relatorio);
    if (exporta) {
        TformgeExportarExcel exportacao(this);
        // The export dialog works on the data set itself, not on the report layout. It gets a
        // plain pointer while ds keeps ownership, which is enough because the dialog is a local
        // that ends before ds.
        exportacao.Dados = ds.get();
        exportacao.UltimoCampo = 18;
        exportacao.CampoProgresso = 2;
        Dialogos::Modal(exportacao);
    } else {
        // The preview opens on the first page and counts the pages while the rest is laid out
        // (a whole register's inventory runs to thousands of pages).
        Saida::previa(d, windowTitle());
    }
    // Asked after the preview and after the export dialog alike. It must remain the last step,
    // since a yes moves the definition away.
    if (Dialogos::Confirma(QStringLiteral("Deseja exportar para o excel")))
        exportaCsv(std::move(d), Caminhos::mapeia(QStringLiteral("C:\\Iventario.xls")));
}

// --- profitability -------------------------------------------------------------------------

TformEstoqueRentabilidade::TformEstoqueRentabilidade(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueRentabilidade"));
    setWindowTitle(QStringLiteral("Rentabilidade do Estoque"));
    auto* h = new QHBoxLayout(this);
    auto* f = new QFormLayout;
    edtDtInicial = campoData(this, "edtDtInicial");
    edtDtFinal = campoData(this, "edtDtFinal");
    f->addRow(QStringLiteral("Dt.Inicial"), edtDtInicial);
    f->addRow(QStringLiteral("Dt.Final"), edtDtFinal);
    dblGrupo = listaGrupo(this);
    dblSubgrupo = listaSubgrupo(this);
    dblFabricante = listaFabricante(this);
    dblClas1 = ListaCadastro(this, "dblClas1", QStringLiteral("SELECT CODCLASSIFICACAO1, NOME FROM EST_CLASSIFICACAO1 ORDER BY NOME"));
    dblClas2 = ListaCadastro(this, "dblClas2", QStringLiteral("SELECT CODCLASSIFICACAO2, NOME FROM EST_CLASSIFICACAO2 ORDER BY NOME"));
    // Both type lists share one query, so two product types can be named; the second sits under
    // the first with an empty label.
    const QString tipos = QStringLiteral("SELECT CODCLASSIFICACAOMER, DESCRICAO FROM EST_CLASSIFICACAO ORDER BY DESCRICAO");
    dblTipo1 = ListaCadastro(this, "dblTipo1", tipos);
    dblTipo2 = ListaCadastro(this, "dblTipo2", tipos);
    edtFornecedor = Nomeado(new QLineEdit(this), "edtFornecedor");
    // Tied to the supplier edit box. The handler takes the supplier's id from this object and the
    // name from the box's text.
    m_fornecedor = new CampoFornecedor(edtFornecedor);
    f->addRow(QStringLiteral("Grupo:"), dblGrupo);
    f->addRow(QStringLiteral("Subgrupo:"), dblSubgrupo);
    f->addRow(QStringLiteral("Fabricante:"), dblFabricante);
    f->addRow(QStringLiteral("Classificação 1"), dblClas1);
    f->addRow(QStringLiteral("Classificação 2"), dblClas2);
    f->addRow(QStringLiteral("Tipo de Produto"), dblTipo1);
    f->addRow(QString(), dblTipo2);
    f->addRow(QStringLiteral("Fornecedor:"), edtFornecedor);
    // The casts give the braced list a single element type; combo boxes and a line edit together
    // would not let the loop deduce one.
    for (QWidget* w : {static_cast<QWidget*>(dblGrupo), static_cast<QWidget*>(dblSubgrupo), static_cast<QWidget*>(dblFabricante),
                       static_cast<QWidget*>(dblClas1), static_cast<QWidget*>(dblClas2), static_cast<QWidget*>(dblTipo1),
                       static_cast<QWidget*>(dblTipo2), static_cast<QWidget*>(edtFornecedor)})
        w->setMinimumWidth(220);
    auto* botoes = new QHBoxLayout;
    btnImprimir = botao(this, botoes, "btnImprimir", QStringLiteral("&Imprimir"));
    btnFechar = botao(this, botoes, "btnFechar", QStringLiteral("&Fechar"));
    f->addRow(botoes);
    h->addLayout(f);
    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel(QStringLiteral("Processamento"), this));
    mmProcessamento = Nomeado(new QPlainTextEdit(this), "mmProcessamento");
    mmProcessamento->setReadOnly(true);
    direita->addWidget(mmProcessamento);
    h->addLayout(direita, 1);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    EnterComoTab(this);
    resize(617, std::max(384, sizeHint().height()));
}

// Asks for the output first, then builds the whole report as text lines in memory, writes them to
// the destination and, except for the dot-matrix choice, shows the same lines in a window.
void TformEstoqueRentabilidade::btnImprimirClick()
{
    mmProcessamento->clear();
    const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"),
                                        QStringLiteral("Imp.Matricial"), QStringLiteral("J.Tinta/Laser"), QStringLiteral("Vídeo"));
    // The answers 1, 2 and 3 follow the order of the three captions. Any other value leaves before
    // a query runs, though the progress box has already been cleared.
    if (tipo < 1 || tipo > 3) return;
    FiltroRentabilidade f;
    f.inicio = edtDtInicial->date();
    f.fim = edtDtFinal->date();
    // Keeps key and name together for each list, so that the two in the filter come from the same
    // selection.
    auto lista = [](QComboBox* c, int& chave, QString& nome) {
        chave = Chave(c);
        nome = Nome(c);
    };
    lista(dblGrupo, f.grupo, f.nomeGrupo);
    lista(dblSubgrupo, f.subgrupo, f.nomeSubgrupo);
    lista(dblFabricante, f.fabricante, f.nomeFabricante);
    lista(dblClas1, f.classificacao1, f.nomeClassificacao1);
    lista(dblClas2, f.classificacao2, f.nomeClassificacao2);
    lista(dblTipo1, f.tipo1, f.nomeTipo1);
    lista(dblTipo2, f.tipo2, f.nomeTipo2);
    f.fornecedor = m_fornecedor->Id();
    f.nomeFornecedor = edtFornecedor->text().trimmed();
    // The callback adds each progress message to the box on the right while the report is being
    // built; the finished lines come back as the return value.
    const QStringList linhas =
        Rentabilidade(f, ModeloRelatorio::NomeEmpresa(), DataServidor(), tipo == 1 ? 64 : 70, [this](const QString& s) {
            mmProcessamento->appendPlainText(s);
        });
    // Only the dot-matrix choice goes to the configured text destination. The other two write the
    // fixed file, replacing the destination but not the content.
    DocumentoTexto saida(tipo == 1 ? DestinoImpressaoTexto() : QStringLiteral("C:\\REL.TXT"));
    for (const QString& l : linhas) saida.linha(l);
    // The two closing blank lines go only to the output, not into linhas, so the window opened
    // below does not show them.
    if (tipo != 3) {
        saida.linha();
        saida.linha();
    }
    // The document is closed before the modal window opens, so the output does not stay open while
    // the user reads.
    saida.fecha();
    if (tipo == 1) return;
    TformRelVideo video(this);
    video.Modo = tipo == 2 ? QStringLiteral("V") : QStringLiteral("I80");
    video.Linhas = linhas;
    Dialogos::Modal(video);
}

// --- markup summary ------------------------------------------------------------------------

TformEstoqueRelMarkup::TformEstoqueRelMarkup(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueRelMarkup"));
    setWindowTitle(QStringLiteral("Resumo por markup"));
    // There are only buttons here because ResumoMarkup() takes no filter.
    auto* botoes = new QHBoxLayout(this);
    btnImprimir = botao(this, botoes, "btnImprimir", QStringLiteral("&Imprimir"));
    btnFechar = botao(this, botoes, "btnFechar", QStringLiteral("&Fechar"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    resize(331, 148);
}

// Copies the markup bands into an in-memory table for the report and adds up sale and cost
// alongside, because the average in the summary needs both totals.
void TformEstoqueRelMarkup::btnImprimirClick()
{
    using namespace Relatorio;
    auto tabela = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("FAIXA"), QStringLiteral("TOTALVENDA"),
                                                              QStringLiteral("TOTALCUSTO"), QStringLiteral("PERCENTUAL")});
    double venda = 0, custo = 0;
    for (const FaixaMarkup& fx : ResumoMarkup()) {
        // The values must follow the order of the column names given to the table. A negative
        // percentual is stored as an empty QVariant, so the row carries no figure in that column.
        tabela->acrescenta({fx.texto, QVariant::fromValue(Currency::deDouble(fx.totalVenda)), QVariant::fromValue(Currency::deDouble(fx.totalCusto)),
                            fx.percentual < 0 ? QVariant() : QVariant(fx.percentual)});
        venda += fx.totalVenda;
        custo += fx.totalCusto;
    }
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Resumo por Markup (Preço de Venda)"), false);
    d.dados = tabela;
    const auto dir = Alinhamento::Direita;
    // TOTALCUSTO gets no column of its own; it is in the table so that the summary can add it up.
    ModeloRelatorio::Colunas(d, {{"FAIXA", "MARKUP", 50}, {"TOTALVENDA", "TOTAL ESTOQUE", 40, "#,###,##0.00", dir},
                                 {"PERCENTUAL", "PERCENTUAL", 30, "#0.00%", dir}});
    // Three text lines start at 1, 6 and 11 and are 5 tall, so they end at 16, inside the 18
    // reserved. A fourth line would need a taller band.
    d.resumo.altura = 18;
    d.resumo.linha({0, 0.5}, {120, 0.5});
    const QString mascara = QStringLiteral("#,###,##0.00");
    d.resumo.texto({0, 1, 50, 5}, QStringLiteral("ESTOQUE P.VENDA:")).negrito().tamanho(8);
    d.resumo.soma({50, 1, 40, 5}, QStringLiteral("TOTALVENDA"), Escopo::Relatorio, mascara).tamanho(8).alinha(dir);
    d.resumo.texto({0, 6, 50, 5}, QStringLiteral("ESTOQUE P.CUSTO:")).negrito().tamanho(8);
    d.resumo.soma({50, 6, 40, 5}, QStringLiteral("TOTALCUSTO"), Escopo::Relatorio, mascara).tamanho(8).alinha(dir);
    d.resumo.texto({0, 11, 50, 5}, QStringLiteral("MARKUP MÉDIO:")).negrito().tamanho(8);
    // The average comes from the totals, not from the mean of the bands. Sales of 100 and 300 over
    // costs of 50 and 270 give 400 / 320 - 1, or 25%, while the bands' own 100% and 11.1% would
    // average about 55.6%. A total cost of zero prints a dash instead of dividing by it.
    d.resumo.texto({50, 11, 40, 5}, custo != 0 ? Formato::numero((venda / custo - 1) * 100, QStringLiteral("#,###,##0.00%")) : QStringLiteral("-"))
        .tamanho(8)
        .alinha(dir);
    Saida::previa(diagrama(d), windowTitle());
}

namespace {

// Runs during static initialization, so Registra must work before the main window exists;
// formPrincipal is read only when an entry is opened.
const bool registrados = [] {
    struct Item {
        const char* caminho;
        const char* grupo;
        const char* item;
        const char* acao;
        std::function<void()> abre;
    };
    // The captions contain accents and are converted from UTF-8 below, whereas acao goes through
    // QLatin1String and should stay plain ASCII.
    const Item itens[] = {
        {"&Tabela de Preços", "Relatórios", "Tabela de Preços", "TabelaPrecos1", [] { AbreFormModal<TformEstoqueRelTabela>(formPrincipal); }},
        {"&Inventário", "Relatórios", "Inventário", "Inventario1", [] { AbreFormModal<TformEstoqueRelInventario>(formPrincipal); }},
        {"Rentabilidade do Estoque", "Relatórios Gerenciais", "Rentabilidade do Estoque", "RentabilidadeEstoque1",
         [] { AbreFormModal<TformEstoqueRentabilidade>(formPrincipal); }},
        {"Resumo por Markup", "Relatórios", "Resumo por markup", "ResumoMarkup1",
         [] { AbreFormModal<TformEstoqueRelMarkup>(formPrincipal); }},
    };
    for (const Item& i : itens)
        MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Relatórios"), QString::fromUtf8(i.caminho)},
                                 QString::fromUtf8(i.grupo), QString::fromUtf8(i.item), i.abre, {}, {}, QLatin1String(i.acao)});
    return true;
}();

} // namespace
