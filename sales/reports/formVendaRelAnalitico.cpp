/*
 * Builds the filter window of the analytic sales report and turns its fields into a Filtro when
 * the user prints. The constructor fixes the arrangement, shows the rows that fit it and may lock
 * the seller to the current user. imprime relies on those choices, reading the enabled state of
 * some fields as well as their values, then passes the filter to AnaliticoVendas and previews the
 * resulting report.
 */
#include "sales/reports/formVendaRelAnalitico.h"

#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using JanelaRelatorioEstoque::Chave;
using namespace AnaliticoVendas;

TformVendaRelAnalitico::TformVendaRelAnalitico(QWidget* owner, Arranjo arranjo)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelAnalitico"), QStringLiteral("Relatório analítico de Vendas")), m_arranjo(arranjo)
{
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + NomeArranjo(arranjo));
    // labelForField can give null or another kind of widget, so the cast guards the renaming of
    // both date labels.
    if (auto* rotulo = qobject_cast<QLabel*>(filtros->labelForField(dtInicial))) rotulo->setText(QStringLiteral("Período:"));
    if (auto* rotulo = qobject_cast<QLabel*>(filtros->labelForField(dtFinal))) rotulo->setText(QStringLiteral("à"));
    cbTipoData = opcoes("cbTipoData", {QStringLiteral("Emissão"), QStringLiteral("Fechamento")}, 1);
    filtros->addRow(QStringLiteral("Tipo Data"), cbTipoData);
    dblVendedor = listaFuncionarios("dblVendedor", &sbDemitidos);
    auto* vendedor = new QHBoxLayout;
    vendedor->addWidget(dblVendedor, 1);
    vendedor->addWidget(sbDemitidos);
    filtros->addRow(QStringLiteral("Vendedor:"), vendedor);
    eCliente = Nomeado(new QLineEdit(this), "eCliente");
    m_cliente = new JanelaRelatorioEstoque::CampoFornecedor(eCliente, QStringLiteral("C"));
    filtros->addRow(QStringLiteral("Cliente"), eCliente);
    dblTipoNota = lista("dblTipoNota", QStringLiteral("SELECT CODTIPONOTA, NOME FROM GER_TIPONOTA WHERE MODULO = 'V' ORDER BY NOME"));
    filtros->addRow(QStringLiteral("Tipo de Nota"), dblTipoNota);
    dblGrupo = lista("dblGrupo", QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    filtros->addRow(QStringLiteral(" Não sair mercadorias deste grupo no relatório "), dblGrupo);
    for (QComboBox* c : {dblVendedor, dblTipoNota, dblGrupo}) c->setMinimumWidth(220);
    chbMudaPagina = marca("chbMudaPagina", QStringLiteral("Mudar pág.quando mudar Vendedor"), false);
    // The box stays visible but cannot be ticked in the date arrangement; imprime tests the
    // enabled state too.
    chbMudaPagina->setEnabled(arranjo != Arranjo::Data);
    filtros->addRow(chbMudaPagina);
    chbPlaca = marca("chbPlaca", QStringLiteral("Sair Placa"), false);
    chbPlaca->setEnabled(PegaParametro(QStringLiteral("VE_PEDIR_DADOSVEIC")).Ligado());
    filtros->addRow(chbPlaca);

    // The seller filter belongs to the seller arrangement, the customer filter to the others.
    const bool porVendedor = arranjo == Arranjo::Vendedor;
    // Hiding a row leaves its widgets alive with their values, so imprime must decide by
    // arrangement which of the two to read.
    filtros->setRowVisible(vendedor, porVendedor);
    filtros->setRowVisible(eCliente, !porVendedor);

    // A shop that names grades by letter shows the grand total only to whoever may edit profiles;
    // anyone else sees only his own sales.
    if (PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado() &&
        !AcessoLiberado(this, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil"))) {
        m_totalGeral = false;
        const int proprio = sessao().IdUsuario;
        if (proprio > 0) {
            // findData gives -1 when the user's id is not in the list. For id 7 an item "7"
            // holding 7 is then added, so the next findData finds it; without it
            // setCurrentIndex(-1) would clear the selection.
            if (dblVendedor->findData(proprio) < 0) dblVendedor->addItem(QString::number(proprio), proprio);
            dblVendedor->setCurrentIndex(dblVendedor->findData(proprio));
            // Disabling the list is also the signal imprime uses to apply the seller in
            // arrangements where this row is hidden. Enabling it again would drop the restriction
            // there.
            dblVendedor->setEnabled(false);
            sbDemitidos->setEnabled(false);
        }
    }
}

void TformVendaRelAnalitico::imprime()
{
    Filtro f;
    f.arranjo = m_arranjo;
    f.inicio = inicio();
    f.fim = fim();
    // Depends on the order of the entries in the constructor: 0 is "Emissão", 1 is "Fechamento",
    // the default.
    f.porEmissao = cbTipoData->currentIndex() == 0;
    // The seller lookup filters in the seller arrangement, and always for a user limited to his own sales.
    if (m_arranjo == Arranjo::Vendedor || !dblVendedor->isEnabled()) f.vendedor = Chave(dblVendedor);
    // The customer row is hidden in the seller arrangement, so the filter keeps its default there.
    if (m_arranjo != Arranjo::Vendedor) f.cliente = m_cliente->Id();
    f.tipoNota = Chave(dblTipoNota);
    f.grupoFora = Chave(dblGrupo);
    f.mudaPagina = chbMudaPagina->isEnabled() && chbMudaPagina->isChecked();
    f.sairPlaca = chbPlaca->isEnabled() && chbPlaca->isChecked();
    f.totalGeral = m_totalGeral;
    const std::vector<Linha> linhas = Linhas(f);
    // The per-customer summary previews even when empty.
    if (linhas.empty() && m_arranjo != Arranjo::ClienteAgrupado) {
        RelatorioVenda::Mostra({}, windowTitle());
        return;
    }
    Relatorio::Saida::previa(Relatorio::diagrama(MontaRelatorio(linhas, f, cbLogomarca->isChecked())), windowTitle());
}
