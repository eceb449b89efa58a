/*
 * Collects the period, note type, date basis and situation, has ResumoCompraVenda calculate the
 * totals, and previews the resulting report. While the calculation runs, each step it reports is
 * added to memoProgresso, so the window shows how far it has got.
 */
#include "sales/reports/formVendaResumo.h"

#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/reports/ResumoCompraVenda.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>

// Positions in cbTipo and cbSituacao are cast straight to enums in imprime, so their texts must
// keep the enums' order. The window opens on movement date and closed notes, both at position 1.
TformVendaResumo::TformVendaResumo(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaResumo"), QStringLiteral("Resumo Compra/Venda"))
{
    cbTipo = opcoes("cbTipo", {QStringLiteral("Contábil"), QStringLiteral("Não Contábil"), QStringLiteral("Todas")});
    filtros->addRow(QStringLiteral("Tipo"), cbTipo);
    cbTipoData = opcoes("cbTipoData", {QStringLiteral("Emissão"), QStringLiteral("Movimento")}, 1);
    filtros->addRow(QStringLiteral("Data do Intervalo"), cbTipoData);
    cbSituacao = opcoes("cbSituacao", {QStringLiteral("Ativas"), QStringLiteral("Encerradas"), QStringLiteral("Todas")}, 1);
    filtros->addRow(QStringLiteral("Situação"), cbSituacao);
    memoProgresso = Nomeado(new QPlainTextEdit(this), "memoProgresso");
    memoProgresso->setReadOnly(true);
    memoProgresso->setMaximumHeight(90);
    filtros->addRow(memoProgresso);
}

void TformVendaResumo::imprime()
{
    ResumoCompraVenda::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.tipo = ResumoCompraVenda::Tipo(cbTipo->currentIndex());
    f.porEmissao = cbTipoData->currentIndex() == 0;
    f.situacao = ResumoCompraVenda::Situacao(cbSituacao->currentIndex());
    // The question is asked only for non-fiscal notes, and only an answer of 1 sets the flag. For
    // the other types notaTipo1 keeps the Filtro's default.
    if (f.tipo == ResumoCompraVenda::Tipo::NaoContabil)
        f.notaTipo1 = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Sair NF tipo 1:"), QStringLiteral("Sim"),
                                         QStringLiteral("Não")) == 1;
    const ResumoCompraVenda::Totais t = ResumoCompraVenda::Calcula(f, [this](const QString& passo) {
        memoProgresso->appendPlainText(passo);
        // Lets the memo repaint during the long calculation. Clicks and keys stay queued until
        // later, so the user can't start a second run or close the window from inside this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Sums over no rows print as zeros: no empty-result message here.
    Relatorio::Saida::previa(Relatorio::diagrama(ResumoCompraVenda::MontaRelatorio(t, f, cbLogomarca->isChecked())), windowTitle());
}
