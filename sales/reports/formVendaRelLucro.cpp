/*
 * Prints the profit statement for a period, optionally limited to one romaneio. The number typed
 * is looked up by confereRomaneio, which leaves its result in m_romaneio and m_idRomaneio for
 * imprime to copy into the filter. The lookup runs when the field loses focus, through
 * eventFilter, and once more at printing, so that the filter matches the text on screen.
 */
#include "sales/reports/formVendaRelLucro.h"

#include "framework/Parametros.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/reports/LucroVendas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TformVendaRelLucro::TformVendaRelLucro(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelLucro"), QStringLiteral("Demonstrativo de Lucro"))
{
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Data"), QStringLiteral("Número da Nota"), QStringLiteral("Valor da Nota")});
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbTipoData = opcoes("cbTipoData", {QStringLiteral("Data de Emissão"), QStringLiteral("Data do Fechamento")});
    filtros->addRow(QStringLiteral("Tipo de Data do Intervalo:"), cbTipoData);
    cbPorForma = marca("cbPorForma", QStringLiteral("Sair por forma de pagamento"), PegaParametro(QStringLiteral("VE_DEM_LUCRO_FORMA")).Ligado());
    filtros->addRow(cbPorForma);
    edRomaneio = Nomeado(new QLineEdit(this), "edRomaneio");
    edRomaneio->setMaximumWidth(100);
    filtros->addRow(QStringLiteral("Romaneio"), edRomaneio);
    const bool romaneio = PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado();
    edRomaneio->setVisible(romaneio);
    if (QWidget* rotulo = filtros->labelForField(edRomaneio)) rotulo->setVisible(romaneio);
    // The focus loss belongs to the line edit, so the window has to watch its events to know when
    // the number is finished.
    edRomaneio->installEventFilter(this);
}

bool TformVendaRelLucro::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == edRomaneio && e->type() == QEvent::FocusOut && !confereRomaneio()) {
        // The focus is still moving while FocusOut is handled, so taking it back is queued until
        // that has finished. Returning false lets the field process the event as well.
        QMetaObject::invokeMethod(edRomaneio, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
        return false;
    }
    return JanelaRelatorioVenda::eventFilter(alvo, e);
}

// Keeps the digits and drops the rest, so "12-34" is looked up as 1234. A field without digits
// returns true with both numbers at 0, meaning that no romaneio was asked for.
bool TformVendaRelLucro::confereRomaneio()
{
    QString digitos;
    for (QChar c : edRomaneio->text())
        if (c.isDigit()) digitos += c;
    // Both are reset first, so a failed or empty entry cannot leave the previous romaneio in the
    // filter.
    m_romaneio = m_idRomaneio = 0;
    if (digitos.isEmpty()) return true;
    m_romaneio = digitos.toInt();
    bool achou = false;
    // achou starts false and turns true on an id above zero, so a lookup that does not complete
    // counts as not found.
    ExecutaAcao([&] { m_idRomaneio = LucroVendas::AchaRomaneio(m_romaneio); achou = m_idRomaneio > 0; });
    if (!achou) {
        Dialogos::MostraErro(QStringLiteral("Número não encontrado!"));
        m_romaneio = 0;
    }
    return achou;
}

void TformVendaRelLucro::imprime()
{
    // Printing can be triggered from the keyboard while the field still has the focus, so the
    // number is checked again here. When the field is hidden the check is skipped.
    if (edRomaneio->isVisibleTo(this) && !confereRomaneio()) {
        edRomaneio->setFocus();
        return;
    }
    LucroVendas::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.porEmissao = cbTipoData->currentIndex() == 0;
    f.ordem = cbOrdem->currentIndex();
    f.porEspecie = cbPorForma->isChecked();
    f.romaneio = m_romaneio;
    f.idRomaneio = m_idRomaneio;
    RelatorioVenda::Mostra(LucroVendas::MontaRelatorio(LucroVendas::Linhas(f), f, cbLogomarca->isChecked()), windowTitle());
}
