/*
 * Collects the options of the purchase suggestion and sends its result to a printed report or to a
 * spreadsheet export. Both buttons follow the same path: filtro() copies the widgets into a
 * Filtro, and prepara() opens the rows, sets the columns and lists the products on screen.
 * Printing then splits in two, the common text report or a layout built here that adds the
 * product's application. The text report and the export run under a mark kept in the shared dmEST
 * module, which a small guard object sets and clears.
 */
#include "stock/relatorios/formEstoqueRelSugestao.h"

#include "framework/MenuPrincipal.h"
#include "framework/ModeloRelatorio.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formRelVideo.h"
#include "framework/formgeExportarExcel.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/windows/Caminhos.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmEST.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"
#include "framework/FonteDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace JanelaRelatorioEstoque;

namespace {

// The purchase-suggestion mark of the product module while a report of it runs.
struct MarcaSugestao {
    // The mark is global state in dmEST, so the guard must be a named local that lives as long as
    // the report; a temporary would clear it at once.
    explicit MarcaSugestao(bool ligada) { dmEST->dspBuscaMercTag = ligada ? 99 : 0; }
    // Runs on return and on exceptions alike. It writes 0 instead of restoring the earlier value,
    // so two guards must not be nested: the inner one would switch off the outer one's mark.
    ~MarcaSugestao() { dmEST->dspBuscaMercTag = 0; }
};

} // namespace

// Builds the window and sets the defaults that filtro() later reads back; no query for the
// suggestion runs until a button is clicked.
TformEstoqueRelSugestao::TformEstoqueRelSugestao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueRelSugestao"));
    setWindowTitle(QStringLiteral("Sugestão de Compra"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edtFornecedor = Nomeado(new QLineEdit(this), "edtFornecedor");
    m_fornecedor = new CampoFornecedor(edtFornecedor);
    // The three lists select code and name, but the filter uses the chosen name, not the code.
    dblGrupo = ListaCadastro(this, "dblGrupo", QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    dblSubgrupo = ListaCadastro(this, "dblSubgrupo", QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
    dblFabricante = ListaCadastro(this, "dblFabricante", QStringLiteral("SELECT CODFABRICANTE, NOME FROM EST_FABRICANTE ORDER BY NOME"));
    f->addRow(QStringLiteral("Fornecedor:"), edtFornecedor);
    f->addRow(QStringLiteral("Grupo:"), dblGrupo);
    f->addRow(QStringLiteral("Subgrupo:"), dblSubgrupo);
    f->addRow(QStringLiteral("Fabricante:"), dblFabricante);
    v->addLayout(f);

    auto* gbFiltro = new QGroupBox(QStringLiteral("Filtro"), this);
    auto* ff = new QFormLayout(gbFiltro);
    // Both dates start on the same day, so the average covers that single day until the user
    // widens the period.
    const QDate hoje = DataServidor();
    edtDtInicial = Nomeado(new QDateEdit(hoje, gbFiltro), "edtDtInicial");
    edtDtFinal = Nomeado(new QDateEdit(hoje, gbFiltro), "edtDtFinal");
    for (QDateEdit* d : {edtDtInicial, edtDtFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    ff->addRow(QStringLiteral("Dt.Inicial da Média"), edtDtInicial);
    ff->addRow(QStringLiteral("Dt.Final da Média"), edtDtFinal);
    cbOrdem = Nomeado(new QComboBox(gbFiltro), "cbOrdem");
    // The position of each item is cast straight to SugestaoCompra::Ordem, so this list must keep
    // the order of the enum. For example, "Localização/Código" has index 5, which is
    // Ordem::LocalizacaoCodigo.
    cbOrdem->addItems({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Referência"),
                       QStringLiteral("Saldo de Estoque"), QStringLiteral("Localização/Descrição"),
                       QStringLiteral("Localização/Código"), QStringLiteral("Quantidade Vendida")});
    ff->addRow(QStringLiteral("Ordem:"), cbOrdem);
    speMeses = Nomeado(new QSpinBox(gbFiltro), "speMeses");
    speMeses->setRange(-99999, 99999);
    speMeses->setValue(3);
    speMeses->setSuffix(QStringLiteral(" meses"));
    ff->addRow(QStringLiteral("Sugestão para"), speMeses);
    chbGrupo = Marca(gbFiltro, "chbGrupo", QStringLiteral("Agrupar p/Grupo"), true);
    chbSubgrupo = Marca(gbFiltro, "chbSubgrupo", QStringLiteral("P/Subgrupo"), true);
    chbMovimento = Marca(gbFiltro, "chbMovimento", QStringLiteral("Somente Mercadorias com Movimento"), true);
    chbFabricante = Marca(gbFiltro, "chbFabricante", QStringLiteral("Sair Fabricante"), false);
    chbSugestaoPositiva = Marca(gbFiltro, "chbSugestaoPositiva", QStringLiteral("Somente sugestão > 0"), true);
    chbAplicacao = Marca(gbFiltro, "chbAplicacao", QStringLiteral("Sair aplicação da mercadoria"), false);
    auto* marcas = new QGridLayout;
    const QCheckBox* const ordem[] = {chbGrupo, chbSubgrupo, chbMovimento, chbFabricante, chbSugestaoPositiva, chbAplicacao};
    // Fills two columns row by row: chbFabricante, at index 3, lands in row 1, column 1. The 6 is
    // the array's length, so a new check box needs both changed. The const_cast is there because
    // addWidget takes a non-const pointer.
    for (int i = 0; i < 6; ++i) marcas->addWidget(const_cast<QCheckBox*>(ordem[i]), i / 2, i % 2);
    ff->addRow(marcas);
    v->addWidget(gbFiltro);

    auto* gbTipo = new QGroupBox(QStringLiteral("Tipo de Sugestão"), this);
    auto* lt = new QVBoxLayout(gbTipo);
    rbMinimo = Nomeado(new QRadioButton(QStringLiteral("Analisando Estoque Mínimo"), gbTipo), "rbMinimo");
    rbMedia = Nomeado(new QRadioButton(QStringLiteral("Analisando Estoque Atual x Média Vendas"), gbTipo), "rbMedia");
    // Radio buttons with the same parent exclude each other, so with this default one of the two
    // is checked and filtro() needs to test just rbMinimo.
    rbMedia->setChecked(true);
    lt->addWidget(rbMinimo, 0, Qt::AlignLeft);
    lt->addWidget(rbMedia, 0, Qt::AlignLeft);
    v->addWidget(gbTipo);

    lbProcessamento = Nomeado(new QListWidget(this), "lbProcessamento");
    v->addWidget(new QLabel(QStringLiteral("Processamento"), this));
    v->addWidget(lbProcessamento, 1);

    auto* botoes = new QHBoxLayout;
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnExcel = Nomeado(new QPushButton(QStringLiteral("&Excel"), this), "btnExcel");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    botoes->addStretch();
    for (QPushButton* b : {btnImprimir, btnExcel, btnFechar}) {
        // Keeps Enter in a field from clicking a button and starting a report.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    v->addLayout(botoes);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcelClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    EnterComoTab(this);
    // 508 is a minimum height: a size hint of 480 still opens at 508, while one of 560 opens at
    // 560.
    resize(654, std::max(508, sizeHint().height()));
}

// F10 opens the video report window and ends here, without reaching the base class. Other keys
// must go on to QDialog, which for instance closes the window on Esc.
void TformEstoqueRelSugestao::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10) {
        TformRelVideo video(this);
        video.Modo = QStringLiteral("V");
        Dialogos::Modal(video);
        return;
    }
    QDialog::keyPressEvent(e);
}

// Takes a copy of the options, so the query, the title and the break field of one run agree with
// each other. The check boxes for manufacturer, positive suggestion and application are not part
// of Filtro; the methods below read them directly.
SugestaoCompra::Filtro TformEstoqueRelSugestao::filtro() const
{
    SugestaoCompra::Filtro f;
    f.inicio = edtDtInicial->date();
    f.fim = edtDtFinal->date();
    f.meses = speMeses->value();
    f.tipo = rbMinimo->isChecked() ? SugestaoCompra::Tipo::EstoqueMinimo : SugestaoCompra::Tipo::MediaVendas;
    f.ordem = SugestaoCompra::Ordem(cbOrdem->currentIndex());
    f.agrupaGrupo = chbGrupo->isChecked();
    f.agrupaSubgrupo = chbSubgrupo->isChecked();
    f.somenteComMovimento = chbMovimento->isChecked();
    f.grupo = Nome(dblGrupo);
    f.subgrupo = Nome(dblSubgrupo);
    f.fabricante = Nome(dblFabricante);
    f.fornecedor = m_fornecedor->Nome();
    return f;
}

// Opens the rows for both outputs and hands their ownership to the caller, who must keep the
// pointer alive while a report or export uses the dataset.
std::unique_ptr<DataSet> TformEstoqueRelSugestao::prepara(const SugestaoCompra::Filtro& f)
{
    auto ds = SugestaoCompra::Abre(f);
    SugestaoCompra::DefineColunas(*ds, f, chbFabricante->isChecked());
    lbProcessamento->clear();
    // This walk leaves the cursor at the end, which is why First() is called again before the
    // dataset is handed over. With no rows the list simply stays empty.
    for (ds->First(); !ds->Eof(); ds->Next()) lbProcessamento->addItem(ds->FieldByName(QStringLiteral("DESCRICAO")).AsString());
    ds->First();
    return ds;
}

void TformEstoqueRelSugestao::btnImprimirClick()
{
    const SugestaoCompra::Filtro f = filtro();
    auto ds = prepara(f);
    const QString titulo = SugestaoCompra::Titulo(f);
    // This layout has its own columns and preview, so it leaves before the text report is reached.
    if (chbAplicacao->isChecked()) {
        imprimeComAplicacao(*ds, titulo);
        return;
    }
    // Declared in the method's scope so that the mark holds until AbreImpressao returns.
    MarcaSugestao marca(chbSugestaoPositiva->isChecked());
    AbreImpressao(QStringLiteral("SUGESTAO DE COMPRA - ") + titulo, SugestaoCompra::CampoQuebra(f), *ds);
}

void TformEstoqueRelSugestao::btnExcelClick()
{
    const SugestaoCompra::Filtro f = filtro();
    auto ds = prepara(f);
    MarcaSugestao marca(chbSugestaoPositiva->isChecked());
    TformgeExportarExcel exporta(this);
    // The export gets a plain pointer and does not own the rows. Since ds is declared before
    // exporta, it is destroyed after it.
    exporta.Dados = ds.get();
    // The result has 32 fields, so 31 is the last one counting from 0; a field added to the
    // query's result calls for a change here.
    exporta.UltimoCampo = 31;
    exporta.CampoProgresso = 2;
    Dialogos::Modal(exporta);
}

// Prints two lines per product, the application on top and the figures below, under a heading for
// each group. The definition is filled first, then laid out once, and that same document serves
// both the preview and the file.
void TformEstoqueRelSugestao::imprimeComAplicacao(DataSet& ds, const QString& titulo)
{
    using namespace Relatorio;
    Definicao d = ModeloRelatorio::Novo(titulo, false);
    // The source is built over the caller's dataset, which therefore has to outlive the layout
    // step.
    d.dados = std::make_shared<FonteDataSet>(ds);
    const auto dir = Alinhamento::Direita;
    struct Col {
        const char* campo;
        const char* titulo;
        double largura;
        const char* mascara;
    };
    // An empty mask marks a text column and a filled one a number, which also decides the
    // alignment below. The widths add up to 185, so widening one column takes room from the others
    // or needs a wider page.
    const Col cols[] = {{"REFERENCIA", "Código", 16, ""},   {"CODIGO2", "Código2", 18, ""},       {"DESCRICAO", "Descrição", 45, ""},
                        {"PRECOVENDA", "Pr.Venda", 14, "#,##0.00"}, {"PRECOCUSTO", "Pr.Custo", 14, "#,##0.00"},
                        {"SALDOGRADE", "Est.Atual", 14, "#,##0.00"}, {"ESTOQUEMIN", "Est.MIN", 12, "#,##0.00"},
                        {"ESTOQUEMAX", "Est.MAX", 12, "#,##0.00"}, {"MOVIMENTO", "Qt.Saída", 13, "#,##0.00"},
                        {"SUGESTAO", "Sugestão", 12, "#,##0"},      {"TOTALSUG", "Total Sug", 15, "#,##0.00"}};
    Grupo g;
    g.campoQuebra = QStringLiteral("GRUPO");
    // Of the 11 units, the group name takes 0 to 5 and the column titles 6 to 10.
    g.cabecalho.altura = 11;
    g.cabecalho.campo({0, 0, 120, 5}, QStringLiteral("GRUPO")).negrito().tamanho(9);
    // The application takes 0 to 4 and the figures 4.5 to 8.5, so a height below 8.5 would not
    // hold both lines.
    d.detalhe.altura = 9;
    d.detalhe.campo({0, 0, ModeloRelatorio::Largura(d), 4}, QStringLiteral("APLICACAO")).tamanho(7).fonte.sublinhado = true;
    double x = 0;
    for (const Col& c : cols) {
        // The test looks at the mask's first character: "" gives left and "#,##0.00" gives right,
        // for title and value alike.
        const auto alinhamento = *c.mascara ? dir : Alinhamento::Esquerda;
        g.cabecalho.texto({x, 6, c.largura, 4}, QString::fromUtf8(c.titulo)).negrito().tamanho(7).alinha(alinhamento);
        d.detalhe.campo({x, 4.5, c.largura, 4}, QLatin1String(c.campo), QLatin1String(c.mascara)).tamanho(7).alinha(alinhamento);
        // Title and value share this running position, which keeps them aligned: the first three
        // columns start at 0, 16 and 34.
        x += c.largura;
    }
    // The group is moved into the definition, so its heading must be complete by now; cells added
    // to g afterwards would not reach the report.
    d.grupos.push_back(std::move(g));
    const Documento documento = diagrama(d);
    Saida::previa(documento, windowTitle());
    // Exports the document already laid out, so the file holds the rows that were previewed
    // without running the query again.
    if (Dialogos::Confirma(QStringLiteral("Deseja exportar para o excel em formato CSV")))
        exportaCsv(documento, Caminhos::mapeia(QStringLiteral("C:\\SugestaoDeCompra.xls")));
}

namespace {

// The registration stores a function that creates the window when the menu item is chosen, so the
// lists' queries do not run at program start.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Sugestão de Compra")},
                             QStringLiteral("Relatórios"), QStringLiteral("Sugestão de Compra"),
                             [] { AbreFormModal<TformEstoqueRelSugestao>(formPrincipal); }, {}, {},
                             QStringLiteral("SugestodeCompra1")});
    return true;
}();

} // namespace
