/*
 * Implements the filter windows for the service price table, for orders and for customers. The
 * first hides the period and passes on two ticks; the other two derive from JanelaRelatorioOS,
 * which empties both dates and adds a button to empty them again. In those two, imprime() fills a
 * filter from the controls, lets RecusaPeriodo judge situation and period, and either warns and
 * returns to the start date or shows the built report through RelatorioVenda::Mostra. Combo
 * positions travel as numbers or enums, so the caption order must be kept.
 */
#include "sales/reports/formVendaRelOS.h"

#include "framework/Parametros.h"
#include "platform/report/Diagramacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using JanelaRelatorioEstoque::Chave;
using namespace OrdensServico;

TformVendaRelServicos::TformVendaRelServicos(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelServicos"), QStringLiteral("Relação dos Serviços"))
{
    // The price table has no period.
    for (QWidget* w : {static_cast<QWidget*>(dtInicial), static_cast<QWidget*>(dtFinal)}) filtros->setRowVisible(w, false);
    cbLogomarca->setChecked(true);
    cbComValor = marca("cbComValor", QStringLiteral("Apenas Serviços com Valor > 0"), true);
    filtros->addRow(cbComValor);
}

void TformVendaRelServicos::imprime()
{
    RelatorioVenda::Mostra(TabelaServicos(cbComValor->isChecked(), cbLogomarca->isChecked()), windowTitle());
}

// This constructor runs before those of the derived windows, so the clearing button lands above
// their own filter rows.
JanelaRelatorioOS::JanelaRelatorioOS(QWidget* owner, const QString& nome, const QString& legenda) : JanelaRelatorioVenda(owner, nome, legenda)
{
    mostraData(dtInicial, QDate());
    mostraData(dtFinal, QDate());
    sbLimparDatas = Nomeado(new QPushButton(QStringLiteral("Limpar Datas"), this), "sbLimparDatas");
    sbLimparDatas->setAutoDefault(false);
    filtros->addRow(sbLimparDatas);
    connect(sbLimparDatas, &QPushButton::clicked, this, [this] {
        mostraData(dtInicial, QDate());
        mostraData(dtFinal, QDate());
    });
}

// Both modes build the same controls. The mode picks the caption here and then travels in the
// filter as modoNota.
TformVendaRelOS::TformVendaRelOS(QWidget* owner, bool modoNota)
    : JanelaRelatorioOS(owner, QStringLiteral("formVendaRelOS"),
                        modoNota ? QStringLiteral("Relatório analítico de Vendas") : QStringLiteral("Relação de Ordem de Serviço")),
      m_modoNota(modoNota)
{
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Data de Emissão"), QStringLiteral("Data de Fechamento"), QStringLiteral("Número da Nota"),
                                 QStringLiteral("Nome do Cliente")});
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbSituacao = opcoes("cbSituacao", {QStringLiteral("Ativa"), QStringLiteral("Encerrada")});
    filtros->addRow(QStringLiteral("Situação"), cbSituacao);
    chbAgrupaPlano = marca("chbAgrupaPlano", QStringLiteral("Agrupar por Plano de Pagto"), false);
    filtros->addRow(chbAgrupaPlano);
    // COALESCE keeps plans whose ATIVO or TIPO is null: a null ATIVO reads as 'S' and passes the
    // test, whereas comparing null directly would be neither true nor false and would drop the
    // row. What is left out is ATIVO 'N' and TIPO 'C'.
    dblPlano = lista("dblPlano", QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO "
                                                "WHERE COALESCE(ATIVO, 'S') <> 'N' AND COALESCE(TIPO, '') <> 'C' ORDER BY NOME"));
    filtros->addRow(QStringLiteral("Plano de Pagamento"), dblPlano);
    chbNotaVenda = marca("chbNotaVenda", QStringLiteral("Sair Nota de Venda"), true);
    filtros->addRow(chbNotaVenda);
    dblTipoNota = lista("dblTipoNota", QStringLiteral("SELECT CODTIPONOTA, NOME FROM GER_TIPONOTA WHERE MODULO = 'V' ORDER BY NOME"));
    filtros->addRow(QStringLiteral("Tipo de Lançamento"), dblTipoNota);
    cbDataFiltro = opcoes("cbDataFiltro", {QStringLiteral("Emissão"), QStringLiteral("Fechamento")}, 1);
    filtros->addRow(QStringLiteral("Data do Filtro"), cbDataFiltro);
    chbSomenteTotais = marca("chbSomenteTotais", QStringLiteral("Somente Totais"), false);
    filtros->addRow(chbSomenteTotais);
    QPushButton* demitidos = nullptr;
    // listaFuncionarios() also hands back a button through the pointer, so it has to run before
    // the row is put together; demitidos is null until then.
    dblVendedor = listaFuncionarios("dblVendedor", &demitidos, true);
    auto* vendedor = new QHBoxLayout;
    vendedor->addWidget(dblVendedor, 1);
    vendedor->addWidget(demitidos);
    filtros->addRow(QStringLiteral("Vendedor"), vendedor);
    for (QComboBox* c : {dblPlano, dblTipoNota, dblVendedor}) c->setMinimumWidth(200);
}

void TformVendaRelOS::imprime()
{
    FiltroLista f;
    f.inicio = inicio();
    f.fim = fim();
    // Goes on as a bare number, not as an enum: 0 is the issue date and 3 the customer's name, in
    // the order of the captions.
    f.ordem = cbOrdem->currentIndex();
    f.encerrada = cbSituacao->currentIndex() == 1;
    f.agrupaPlano = chbAgrupaPlano->isChecked();
    f.plano = Chave(dblPlano);
    f.tipoNota = Chave(dblTipoNota);
    f.nomeTipoNota = JanelaRelatorioEstoque::Nome(dblTipoNota);
    f.vendedor = Chave(dblVendedor);
    f.notasVenda = chbNotaVenda->isChecked();
    f.porFechamento = cbDataFiltro->currentIndex() == 1;
    f.somenteTotais = chbSomenteTotais->isChecked();
    f.modoNota = m_modoNota;
    // A non-empty text is the refusal itself, shown as it comes. The check has to stand before
    // ListaOrdens so that a refused period never starts the listing.
    const QString recusa = RecusaPeriodo(f.encerrada, f.inicio, f.fim);
    if (!recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        dtInicial->setFocus();
        return;
    }
    RelatorioVenda::Mostra(ListaOrdens(f, cbLogomarca->isChecked()), windowTitle());
}

// modo is not kept: it shapes the controls here, and imprime() sees its effect through them.
TformVendaRelCliente::TformVendaRelCliente(QWidget* owner, const QString& modo)
    : JanelaRelatorioOS(owner, QStringLiteral("formVendaRelCliente"), QStringLiteral("Relatório por Cliente"))
{
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Data de Emissão"), QStringLiteral("Data de Fechamento"), QStringLiteral("Número da Nota"),
                                 QStringLiteral("Placa")});
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbSituacao = opcoes("cbSituacao", {QStringLiteral("Ativa"), QStringLiteral("Encerrada")}, 1);
    filtros->addRow(QStringLiteral("Situação"), cbSituacao);
    eCliente = Nomeado(new QLineEdit(this), "eCliente");
    m_cliente = new JanelaRelatorioEstoque::CampoFornecedor(eCliente, QStringLiteral("C"));
    filtros->addRow(QStringLiteral("Cliente"), eCliente);
    edPlaca = Nomeado(new QLineEdit(this), "edPlaca");
    edPlaca->setMaxLength(8);
    filtros->addRow(QStringLiteral("Placa"), edPlaca);
    cbTipoNota = opcoes("cbTipoNota", {QStringLiteral("Ordem de Serviço"), QStringLiteral("Venda de Peças"), QStringLiteral("Todas")});
    filtros->addRow(QStringLiteral("Tipo de Nota"), cbTipoNota);
    cbAgrupar = opcoes("cbAgrupar", {QStringLiteral("Cliente"), QStringLiteral("Placa")});
    filtros->addRow(QStringLiteral("Agrupar por"), cbAgrupar);
    cbCidade = opcoes("cbCidade", {QStringLiteral("Dentro"), QStringLiteral("Fora"), QStringLiteral("Todos")}, 2);
    filtros->addRow(QStringLiteral("Com relação à cidade local"), cbCidade);
    // Upper case first, because the searches below are case-sensitive: "Consignada" becomes
    // "CONSIGNADA" and matches.
    const QString ramo = PegaRamoAtividade().toUpper();
    m_consignada = ramo.contains(QLatin1String("CONSIGNADA"));
    auto esconde = [this](QWidget* w) { filtros->setRowVisible(w, false); };
    // Technical assistance has no plates: grouped by customer.
    if (ramo.contains(QLatin1String("ASSISTENCIA TECNICA"))) {
        esconde(edPlaca);
        esconde(cbAgrupar);
    }
    // Sale notes of a shop without services: goods notes, no plates.
    if (modo == QLatin1String("NV") && !RelatorioVenda::TemServicos()) {
        esconde(edPlaca);
        esconde(cbTipoNota);
        esconde(cbAgrupar);
        // Hiding a combo does not stop imprime() from reading it, so the type has to be set to
        // goods notes here; otherwise the value left in the unseen row would decide the filter.
        cbTipoNota->setCurrentIndex(int(TipoNota::VendaPecas));
    }
}

void TformVendaRelCliente::imprime()
{
    FiltroCliente f;
    f.inicio = inicio();
    f.fim = fim();
    f.ordem = cbOrdem->currentIndex();
    f.encerrada = cbSituacao->currentIndex() == 1;
    f.cliente = m_cliente->Id();
    // isVisibleTo(this) asks whether the field was hidden inside this window, independent of
    // whether the window itself is on screen. A hidden plate field thus sends no plate.
    f.placa = edPlaca->isVisibleTo(this) ? edPlaca->text() : QString();
    f.tipoNota = TipoNota(cbTipoNota->currentIndex());
    // Grouping by plate needs both the row shown and position 1 chosen; where the row is hidden
    // this stays false whatever the combo holds.
    f.porPlaca = cbAgrupar->isVisibleTo(this) && cbAgrupar->currentIndex() == 1;
    f.cidade = Cidade(cbCidade->currentIndex());
    f.consignada = m_consignada;
    const QString recusa = RecusaPeriodo(f.encerrada, f.inicio, f.fim);
    if (!recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        dtInicial->setFocus();
        return;
    }
    RelatorioVenda::Mostra(PorCliente(f, cbLogomarca->isChecked()), windowTitle());
}
