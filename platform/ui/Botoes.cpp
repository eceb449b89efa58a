/*
 * Builds named push buttons with an optional click action, and the save and cancel row of a
 * dialog. The buttons are children of the given widget, which deletes them.
 */
#include "platform/ui/Botoes.h"

#include "platform/ui/Componentes.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton* CriaBotao(QWidget* dono, const char* nome, const QString& texto, std::function<void()> acao)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    // `dono` is the connection's context, so the action is not called after `dono` is destroyed.
    if (acao) QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { ExecutaAcao(acao); });
    return b;
}

BotoesGravacao AdicionaSalvarCancelar(QWidget* janela, QBoxLayout* layout, std::function<void()> salvar,
                                      std::function<void()> cancelar)
{
    BotoesGravacao b;
    b.salvar = CriaBotao(janela, "btnSalvar", QStringLiteral("&Salvar"), std::move(salvar));
    b.cancelar = CriaBotao(janela, "btnCancelar", QStringLiteral("&Cancelar"));
    // Connected directly, so exceptions from `cancelar` do not pass through ExecutaAcao.
    QObject::connect(b.cancelar, &QPushButton::clicked, janela, std::move(cancelar));
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    linha->addWidget(b.salvar);
    linha->addWidget(b.cancelar);
    layout->addLayout(linha);
    return b;
}
