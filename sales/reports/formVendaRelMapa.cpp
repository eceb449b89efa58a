/*
 * Shows the sales of a period as a bar chart and prints them as a map; the same window serves
 * cancelled sales when canceladas is set. The chart and print actions take a fresh snapshot from
 * filtro and load m_linhas through abreLinhas, and the Excel button writes out those loaded rows.
 * The month buttons set the period and redraw at once. The constructor ends by drawing the first
 * chart, so the widgets and starting dates must be in place before that.
 */
#include "sales/reports/formVendaRelMapa.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/GraficoBarras.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// Index 0 is January, so the button names and the calls to Mes add 1.
const char* const mesesMapa[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                                 "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

} // namespace

TformVendaRelMapa::TformVendaRelMapa(QWidget* owner, bool canceladas)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelMapa"), canceladas ? QStringLiteral("Vendas Canceladas") : QStringLiteral("Mapa de Vendas")),
      m_canceladas(canceladas), m_consignada(PegaRamoAtividade().toUpper().contains(QLatin1String("CONSIGNADA")))
{
    // The map has no logo box: the logo prints whenever one is configured.
    cbLogomarca->setVisible(false);
    // filtro casts the positions of this combo, cbOrdem and cbFiltro to MapaVendas enums, so their
    // items must keep the enum order.
    cbTipoData = opcoes("cbTipoData", {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Fechamento")});
    filtros->addRow(QStringLiteral("Tipo de Data:"), cbTipoData);
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Fechamento"), QStringLiteral("Nome Cliente"),
                                 QStringLiteral("Nº da Nota"), QStringLiteral("Valor Nota"), QStringLiteral("Vendedor"),
                                 QStringLiteral("Dt.Cancelam.")});
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbFiltro = opcoes("cbFiltro", {QStringLiteral("Vendas Local"), QStringLiteral("Vendas fora da Cidade"), QStringLiteral("Todas as Vendas")}, 2);
    filtros->addRow(QStringLiteral("Filtro"), cbFiltro);
    // A local is enough: the button is placed beside the list and not used again by this class.
    QPushButton* demitidos = nullptr;
    lcbVendedor = listaFuncionarios("lcbVendedor", &demitidos);
    auto* linhaVendedor = new QHBoxLayout;
    linhaVendedor->addWidget(lcbVendedor, 1);
    linhaVendedor->addWidget(demitidos);
    filtros->addRow(QStringLiteral("Vendedor:"), linhaVendedor);
    lcbTipoNota = lista("lcbTipoNota", QStringLiteral("SELECT CODTIPONOTA, NOME FROM GER_TIPONOTA WHERE MODULO = 'V' ORDER BY NOME"));
    filtros->addRow(QStringLiteral("Tipo de Nota"), lcbTipoNota);
    edCliente = Nomeado(new QLineEdit(this), "edCliente");
    filtros->addRow(QStringLiteral("Cliente:"), edCliente);
    m_cliente = new JanelaRelatorioEstoque::CampoFornecedor(edCliente, QStringLiteral("C"));
    cbTipoRelatorio = opcoes("cbTipoRelatorio", {QStringLiteral("Com Comprador/Vendedor"), QStringLiteral("Com Acréscimo/Desconto"),
                                                 canceladas ? QStringLiteral("Vendas Canceladas") : QString()});
    filtros->addRow(QStringLiteral("Tipo de Relatório"), cbTipoRelatorio);
    edDesconto = Nomeado(new QLineEdit(QStringLiteral("0"), this), "edDesconto");
    edDesconto->setValidator(new QIntValidator(0, 100, edDesconto));
    edDesconto->setMaximumWidth(60);
    // Matches report type 0, in which the window opens; the handler further down enables the field
    // for type 1.
    edDesconto->setEnabled(false);
    filtros->addRow(QStringLiteral("Sair apenas vendas c/descontos acima de "), edDesconto);

    // The year and one button per month: the whole month, charted by seller.
    auto* meses = new QGridLayout;
    edAno = Nomeado(new QLineEdit(QString::number(QDate::currentDate().year()), this), "edAno");
    edAno->setValidator(new QIntValidator(1900, 9999, edAno));
    edAno->setMaximumWidth(60);
    meses->addWidget(edAno, 0, 0, 2, 1);
    for (int m = 0; m < 12; ++m) {
        auto* b = new QPushButton(QString::fromUtf8(mesesMapa[m]), this);
        b->setObjectName(QStringLiteral("btnMes%1").arg(m + 1));
        b->setAutoDefault(false);
        // Two rows of six, starting at column 1 because the year field fills column 0 across both
        // rows. August, m = 7, lands in row 1, column 2.
        meses->addWidget(b, m / 6, 1 + m % 6);
        connect(b, &QPushButton::clicked, this, [this, m] {
            ExecutaAcao([this, m] {
                // An empty or zero year falls back to the current year of this computer.
                const auto [de, ate] = MapaVendas::Mes(edAno->text().toInt() > 0 ? edAno->text().toInt() : QDate::currentDate().year(), m + 1);
                // The dates go to the screen first because desenhaGrafico reads the period back
                // from there through filtro.
                mostraData(dtInicial, de);
                mostraData(dtFinal, ate);
                desenhaGrafico(false);
            });
        });
    }
    principal->insertLayout(1, meses);
    grafico = Nomeado(new Relatorio::GraficoBarras(this), "grafico");
    grafico->setMinimumSize(600, 220);
    grafico->define(QStringLiteral("Mapa de vendas"), {});
    principal->insertWidget(2, grafico, 1);
    btnGraficoVendedor = botao("btnGraficoVendedor", QStringLiteral("Grafico Vendedor"));
    btnGraficoCondicao = botao("btnGraficoCondicao", QStringLiteral("Grafico Condição PGTO"));
    btnExcel = botao("btnExcel", QStringLiteral("Excel"));
    connect(btnGraficoVendedor, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { desenhaGrafico(false); }); });
    connect(btnGraficoCondicao, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { desenhaGrafico(true); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const QString arquivo = QStringLiteral("C:\\MapaVenda.xlsx");
            // Writes the rows held since the last chart or print, without running a query of its
            // own.
            MapaVendas::ExportaPlanilha(Caminhos::mapeia(arquivo), m_linhas);
            Dialogos::Mensagem(QStringLiteral("Arquivo \"%1\" gerado com sucesso!").arg(arquivo));
        });
    });

    // The report type: the minimum discount only with "Com Acréscimo/Desconto".
    connect(cbTipoRelatorio, &QComboBox::currentIndexChanged, this, [this](int i) {
        edDesconto->setEnabled(i == 1);
        // Leaving type 1 also puts the value back to 0, so an old minimum does not reappear when
        // the type is chosen again.
        if (i != 1) edDesconto->setText(QStringLiteral("0"));
    });
    // The date kind chooses the order of the same date.
    connect(cbTipoData, &QComboBox::currentIndexChanged, this, [this](int i) { cbOrdem->setCurrentIndex(i == 2 ? 6 : i); });

    // Opening: the server's current month; consignment shops have only their own layout.
    const QDate hoje = DataServidor();
    // The opening period comes from the server's date, so a wrong clock on this computer does not
    // shift it.
    const auto [de, ate] = MapaVendas::Mes(hoje.year(), hoje.month());
    mostraData(dtInicial, de);
    mostraData(dtFinal, ate);
    // imprime forces the consignment layout for these shops, so a choice of type would have no
    // effect.
    if (m_consignada) cbTipoRelatorio->setEnabled(false);
    if (canceladas) {
        // The handler connected above runs on this change, disabling the discount field and
        // keeping it at 0.
        cbTipoRelatorio->setCurrentIndex(2);
        cbTipoRelatorio->setEnabled(false);
        // The third date kind has to be added before index 2 can be selected. The date handler
        // maps that index to order 6, "Dt.Cancelam.", while 0 and 1 map to the order of the same
        // number.
        cbTipoData->addItem(QStringLiteral("Dt.Cancelamento"));
        cbTipoData->setCurrentIndex(2);
        cbOrdem->setCurrentIndex(6);
    }
    resize(900, 720);
    // This first chart also loads m_linhas, and a month without sales shows the no-data message as
    // the window opens.
    ExecutaAcao([this] { desenhaGrafico(false); });
}

// Gathers the screen into one value, so a caller uses the same criteria for all its queries even
// if a widget changes meanwhile. It has no side effects, and the validity of the dates is not
// checked here.
MapaVendas::Filtro TformVendaRelMapa::filtro() const
{
    MapaVendas::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.data = MapaVendas::TipoData(cbTipoData->currentIndex());
    f.ordem = MapaVendas::Ordem(cbOrdem->currentIndex());
    f.cidade = MapaVendas::Cidade(cbFiltro->currentIndex());
    f.vendedor = JanelaRelatorioEstoque::Chave(lcbVendedor);
    f.cliente = m_cliente->Id();
    f.tipoNota = JanelaRelatorioEstoque::Chave(lcbTipoNota);
    // The minimum discount counts only while its field is enabled, that is, with "Com
    // Acréscimo/Desconto"; otherwise the filter gets 0.
    f.descontoMinimo = edDesconto->isEnabled() ? edDesconto->text().toInt() : 0;
    f.canceladas = m_canceladas;
    f.consignada = m_consignada;
    return f;
}

// Replaces the held rows even when the result is empty, so the earlier ones are gone after a
// search without data. It shows the message itself, and callers need only decide whether to go on.
bool TformVendaRelMapa::abreLinhas(const MapaVendas::Filtro& f)
{
    m_linhas = MapaVendas::Linhas(f);
    if (!m_linhas.empty()) return true;
    Dialogos::Mensagem(RelatorioVenda::SemDados());
    return false;
}

// Draws one bar per total, by payment condition when porCondicao is true and by seller otherwise.
// The totals come from their own query with the same filter, not from m_linhas. The answer of
// abreLinhas is ignored on purpose of redrawing: with no rows the chart is still redefined, so old
// bars do not stay on screen.
void TformVendaRelMapa::desenhaGrafico(bool porCondicao)
{
    const MapaVendas::Filtro f = filtro();
    abreLinhas(f);
    std::vector<Relatorio::GraficoBarras::Barra> barras;
    for (const MapaVendas::Total& t : MapaVendas::Totais(f, porCondicao)) barras.push_back({t.rotulo, t.total.toDouble()});
    grafico->define(MapaVendas::TituloGrafico(porCondicao), std::move(barras));
}

void TformVendaRelMapa::imprime()
{
    const MapaVendas::Filtro f = filtro();
    if (!abreLinhas(f)) return;
    // Consignment shops get their layout whatever the combo says. For the others, index 1 gives
    // the discount layout, and 0 and 2 give the buyer layout, which is therefore also the one for
    // cancelled sales.
    const MapaVendas::Modelo modelo = m_consignada ? MapaVendas::Modelo::Consignacao : cbTipoRelatorio->currentIndex() == 1 ? MapaVendas::Modelo::Desconto : MapaVendas::Modelo::Comprador;
    // The document is kept because the preview and the CSV export below share it. The last
    // argument turns the logo on when PegaLogomarca returns more than one element.
    const Relatorio::Documento documento = Relatorio::diagrama(
        MapaVendas::MontaRelatorio(m_linhas, f, modelo, MapaVendas::Titulo(f, windowTitle()), PegaLogomarca().size() > 1));
    Relatorio::Saida::previa(documento, windowTitle());
    // The discount layout ends with the preview; the export question is put for the other two.
    if (modelo == MapaVendas::Modelo::Desconto) return;
    if (Dialogos::Confirma(modelo == MapaVendas::Modelo::Consignacao ? QStringLiteral("Deseja exportar para o excel")
                                                         : QStringLiteral("Deseja exportar para o excel em formato CSV")))
        Relatorio::exportaCsv(documento, Caminhos::mapeia(QStringLiteral("C:\\MapaVenda.xls")));
}
