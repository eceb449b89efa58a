#include "platform/report/Diagramacao.h"
#include "platform/report/FontePacotes.h"
#include "platform/report/PreviaProgressiva.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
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

// 90 rows of 10 mm, 26 a page: four pages; each packet of ten rows takes 30 ms to read, and the
// packet `falha` (from 1) throws.
Definicao lenta(int& pacotes, int falha = 0)
{
    Definicao d;
    d.titulo = QStringLiteral("Lento");
    d.dados = std::make_shared<FontePacotes>(QStringList{"N"}, [&pacotes, falha](TabelaMemoria& t) {
        if (++pacotes == falha) throw std::runtime_error("Conexão perdida");
        QThread::msleep(30);
        for (int i = 0; i < 10; ++i) t.acrescenta({t.linhas() + 1});
        return t.linhas() < 90;
    });
    d.detalhe.altura = 10;
    d.detalhe.campo({0, 0, 50, 5}, QStringLiteral("N"));
    d.rodapePagina.altura = 17;
    d.rodapePagina.sistema({0, 0, 60, 5}, QStringLiteral("Página {pagina}/{paginas}"));
    return d;
}

// The real preview of a report read in packets opens on page one while the rest is read: its
// title says pages are being prepared; printing from it then prints every page with the right
// count, and the preview ends with every page and the plain title.
TEST(Saida, PreviaDeVerdadeAbreNaPrimeiraPaginaEPrintTudo)
{
    int pacotes = 0;
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("lento.pdf"));
    QString tituloNaAbertura, tituloNoFim;
    int paginasNaAbertura = -1, paginasNoFim = -1, pacotesNaAbertura = -1;
    QTimer olha;
    QObject::connect(&olha, &QTimer::timeout, [&] {
        auto* dialogo = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialogo) return;
        auto* w = dialogo->findChild<QPrintPreviewWidget*>();
        if (tituloNaAbertura.isNull()) {
            tituloNaAbertura = dialogo->windowTitle();
            paginasNaAbertura = w->pageCount();
            pacotesNaAbertura = pacotes;
            dialogo->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialogo->printer()->setOutputFileName(pdf);
            w->print();
            return;
        }
        if (dialogo->windowTitle() == QStringLiteral("Relatório lento")) {
            tituloNoFim = dialogo->windowTitle();
            paginasNoFim = w->pageCount();
            dialogo->close();
        }
    });
    olha.start(20);
    Saida::previa(lenta(pacotes), QStringLiteral("Relatório lento"));
    EXPECT_TRUE(tituloNaAbertura.startsWith(QStringLiteral("Relatório lento (preparando as páginas: "))) << tituloNaAbertura.toStdString();
    EXPECT_GE(paginasNaAbertura, 1);
    EXPECT_LT(paginasNaAbertura, 4);
    EXPECT_LT(pacotesNaAbertura, 9);
    EXPECT_EQ(paginasNoFim, 4);
    EXPECT_EQ(tituloNoFim, QStringLiteral("Relatório lento"));
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString t = QString::fromUtf8(texto.readAllStandardOutput());
    for (const char* esperado : {"Página 1/4", "Página 4/4", "90"}) EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado;
}

// A reading error after the first page closes the preview and reaches the caller.
TEST(Saida, PreviaDeVerdadeFechaNoErroDeLeitura)
{
    int pacotes = 0;
    bool abriu = false;
    QTimer olha;
    QObject::connect(&olha, &QTimer::timeout, [&] { abriu = abriu || qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget()); });
    olha.start(5);
    EXPECT_THROW(Saida::previa(lenta(pacotes, 5), QStringLiteral("Relatório lento")), std::runtime_error);
    EXPECT_TRUE(abriu);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
