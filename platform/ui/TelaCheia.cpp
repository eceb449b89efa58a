/*
 * Sets the free-area geometry before maximizing; without a screen it only maximizes.
 */
#include "platform/ui/TelaCheia.h"

#include <QScreen>
#include <QWidget>

void MostraMaximizada(QWidget& janela)
{
    if (const QScreen* tela = janela.screen()) janela.setGeometry(tela->availableGeometry());
    janela.showMaximized();
}
