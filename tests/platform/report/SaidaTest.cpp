#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Relatorio;

namespace {

// The real preview window opens on the laid-out pages and closes without a printer around.
TEST(Saida, PreviaDeVerdadeAbreEFecha)
{
    Definicao d;
    d.titulo = QStringLiteral("Prévia");
    d.resumo.altura = 10;
    d.resumo.texto({0, 0, 50, 5}, QStringLiteral("Olá"));
    const Documento doc = diagrama(d);
    bool viu = false;
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            viu = w->windowTitle() == QStringLiteral("Relatório de teste");
            w->close();
        }
    });
    fecha.start(50);
    Saida::previa(doc, QStringLiteral("Relatório de teste"));
    EXPECT_TRUE(viu);
}

} // namespace
