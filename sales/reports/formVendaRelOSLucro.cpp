/*
 * Builds the filter window for the profit report and turns its choices into a
 * LucroServicos::Filtro. On printing, the same filter first fetches the rows and then shapes the
 * layout, and its flag for services only also picks the way the result is shown. cbOrdem and
 * cbTipoNota are cast by position, so their captions must stay in step with the enums.
 */
#include "sales/reports/formVendaRelOSLucro.h"

#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "sales/reports/LucroServicos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

TformVendaRelOSLucro::TformVendaRelOSLucro(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelOSLucro"), QStringLiteral("Demonstrativo de Lucro em Serviços"))
{
    cbLogomarca->setText(QStringLiteral("Logomarca"));
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Data de Fechamento"), QStringLiteral("Número da Nota"), QStringLiteral("Valor da Nota")});
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbTipoNota = opcoes("cbTipoNota", {QStringLiteral("Ordem de Serviço"), QStringLiteral("Venda de Peças"), QStringLiteral("Todas")});
    filtros->addRow(QStringLiteral("Tipo de Nota"), cbTipoNota);
    cbSomenteServicos = marca("cbSomenteServicos", QStringLiteral("Exibir no Relat.somente Serviços"), false);
    filtros->addRow(cbSomenteServicos);
    lcbTipoLancamento = lista("lcbTipoLancamento", QStringLiteral("SELECT CODTIPONOTA, NOME FROM GER_TIPONOTA WHERE MODULO = 'V' ORDER BY NOME"));
    filtros->addRow(QStringLiteral("Tipo de Lançamento"), lcbTipoLancamento);
    cbComissao = marca("cbComissao", QStringLiteral("Comissão"), false);
    cbImpostos = marca("cbImpostos", QStringLiteral("Impostos"), false);
    filtros->addRow(cbComissao);
    filtros->addRow(cbImpostos);
    edCliente = Nomeado(new QLineEdit(this), "edCliente");
    filtros->addRow(QStringLiteral("Cliente"), edCliente);
    // Created once edCliente exists, since it works on that field. imprime() takes both Id() and
    // Nome() from this object rather than from the field's text.
    m_cliente = new JanelaRelatorioEstoque::CampoFornecedor(edCliente, QStringLiteral("C"));
}

void TformVendaRelOSLucro::imprime()
{
    LucroServicos::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.ordem = LucroServicos::Ordem(cbOrdem->currentIndex());
    f.tipo = LucroServicos::TipoNota(cbTipoNota->currentIndex());
    f.tipoLancamento = JanelaRelatorioEstoque::Chave(lcbTipoLancamento);
    f.cliente = m_cliente->Id();
    f.nomeCliente = m_cliente->Nome();
    f.somenteServicos = cbSomenteServicos->isChecked();
    f.comissao = cbComissao->isChecked();
    f.impostos = cbImpostos->isChecked();
    // The rows are read with the very filter that the layout receives, so ticks such as commission
    // and taxes reach both sides alike. A filter changed between the two calls would pair rows
    // with a layout built for other choices.
    const auto definicao = LucroServicos::MontaRelatorio(LucroServicos::Linhas(f), f, cbLogomarca->isChecked());
    // The services layout previews even when empty.
    if (f.somenteServicos) Relatorio::Saida::previa(Relatorio::diagrama(definicao), windowTitle());
    else RelatorioVenda::Mostra(definicao, windowTitle());
}
