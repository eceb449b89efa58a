/*
 * Previews the consignment sales chosen by the filters and then offers a spreadsheet export of the
 * same report. The constructor clears the period, and reads the business branch, which affects
 * both the caption of the first order and the filter sent to ConsignacaoVenda. A run with no rows
 * shows a message instead, and both outcomes end in accept.
 */
#include "sales/reports/formVendaRelCondicional.h"

#include "framework/Parametros.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "sales/reports/ConsignacaoVenda.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TformVendaRelCondicional::TformVendaRelCondicional(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelCondicional"), QStringLiteral("Relatório das Vendas Consignadas"))
{
    m_lojaConsignada = PegaRamoAtividade().toUpper().contains(QLatin1String("CONSIGNADA"));
    // Both dates are emptied so that the window opens without a period; the button below brings it
    // back to that state.
    mostraData(dtInicial, {});
    mostraData(dtFinal, {});
    sbLimpaData = Nomeado(new QPushButton(QStringLiteral("Limpar Data"), this), "sbLimpaData");
    // In a dialog an auto-default button can be triggered by Enter, which here would wipe the
    // dates just typed.
    sbLimpaData->setAutoDefault(false);
    filtros->addRow(sbLimpaData);
    connect(sbLimpaData, &QPushButton::clicked, this, [this] {
        mostraData(dtInicial, {});
        mostraData(dtFinal, {});
    });
    // imprime sends the position, not the text, so position 0 must remain the date order. Its
    // caption varies with the kind of shop, and lojaConsignada travels in the filter beside it.
    cbOrdem = opcoes("cbOrdem", {m_lojaConsignada ? QStringLiteral("Ordem Dt.Balanço") : QStringLiteral("Data de Emissão"),
                                 QStringLiteral("Nome do Cliente"), QStringLiteral("Número da Nota"), QStringLiteral("Valor da Nota"),
                                 QStringLiteral("Vendedor")});
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbSituacao = opcoes("cbSituacao", {QStringLiteral("Em aberto"), QStringLiteral("Encerrados"), QStringLiteral("Todos")}, 2);
    filtros->addRow(QStringLiteral("Situação"), cbSituacao);
    const bool situacao = PegaParametro(QStringLiteral("VE_BOTAO_ENCERRAR")).Ligado();
    cbSituacao->setVisible(situacao);
    if (auto* rotulo = filtros->labelForField(cbSituacao)) rotulo->setVisible(situacao);
}

void TformVendaRelCondicional::imprime()
{
    ConsignacaoVenda::FiltroAbertas f;
    f.inicio = inicio();
    f.fim = fim();
    f.lojaConsignada = m_lojaConsignada;
    f.situacao = cbSituacao->isVisibleTo(this) ? cbSituacao->currentIndex() : 2;
    f.ordem = cbOrdem->currentIndex();
    const Relatorio::Definicao d = ConsignacaoVenda::ConsignadasAbertas(f, cbLogomarca->isChecked());
    if (d.dados->linhas() > 0) {
        // The layout is done once and shared by the preview and the export, so both come from the
        // same rows even if the data changes while the question is open.
        const Relatorio::Documento documento = Relatorio::diagrama(d);
        Relatorio::Saida::previa(documento, windowTitle());
        if (Dialogos::Confirma(QStringLiteral("Deseja exportar para o excel")))
            Relatorio::exportaCsv(documento, Caminhos::mapeia(QStringLiteral("C:\\RelatorioConsignado.xls")));
    } else {
        Dialogos::Mensagem(RelatorioVenda::SemDados());
    }
    // Each run ends the window, as the report always did.
    accept();
}
