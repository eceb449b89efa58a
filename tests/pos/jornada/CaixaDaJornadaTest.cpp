// The counter of the first-day journey (tests/jornada): the point-of-sale program started as the
// cashier starts it, in a process of its own, on the shop's database the journey left on the
// server (cvc.ini in the folder the journey names); it sells the product the day registered by its
// barcode to the walk-in customer, takes cash with change and issues the NFC-e to the local
// stand-in for the tax authority's service. Run only by the journey; alone it skips.
#include "platform/core/Espera.h"
#include "platform/report/SaidaGravada.h"
#include "platform/security/CofreSegredos.h"
#include "platform/ui/DialogosRoteiro.h"
#include "platform/windows/Caminhos.h"
#include "pos/InicializacaoECF.h"
#include "pos/formLogin.h"
#include "pos/formPrincipal.h"
#include "tests/pos/comum/AmbienteNFCe.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

TEST(CaixaDaJornadaFilho, VendaPorCodigoDeBarrasComTrocoENFCe)
{
    // The terminal's folder, and the login and password of the shop's owner.
    const QString pasta = qEnvironmentVariable("BALCORA_JORNADA_CAIXA");
    if (pasta.isEmpty()) GTEST_SKIP() << "só roda chamado pela jornada do primeiro dia";
    const QString login = qEnvironmentVariable("BALCORA_JORNADA_LOGIN"), senha = qEnvironmentVariable("BALCORA_JORNADA_SENHA");
    ServicoSefaz servico{1200};
    SaidaGravada saida;
    DialogosRoteiro dialogos;
    CofreSegredos::defineArquivoChave(pasta + QStringLiteral("/chave-segredos"));
    Caminhos::definePastaPrograma(pasta);
    Espera::modoInstantaneo(true);
    ConfiguraTerminalNFCe(pasta, servico);

    // The owner signs in with the login and password of the main program.
    dialogos.naJanela(Tela::roteiro([&](Tela& l) {
        l.digita(QStringLiteral("editUsuario"), login);
        l.tecla(Qt::Key_Return);
        l.digita(QStringLiteral("editSenha"), senha);
        l.tecla(Qt::Key_Return);
    }));
    dialogos.naJanela(AmbienteNFCe::esperaFechar());   // the service status, at the screen's opening
    QString total;
    bool fechar = false;
    int venda = 0;
    // The sale screen, once it is up: the barcode read, F8, 50,00 in cash.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        Ecf::TformPrincipal* tela = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<Ecf::TformPrincipal*>(w); t && t->isVisible()) tela = t;
        if (!tela || dialogos.janelas().size() < 2) return;   // signed in, status checked
        vigia.stop();
        Tela t(tela);
        // An anonymous customer, as most at the counter: no customer picked, the barcode read.
        t.digita(QStringLiteral("editBuscaProduto"), QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.coluna(QStringLiteral("dbGridItens"), QStringLiteral("Produto vendido")), QStringList{QStringLiteral("Café Torrado 500g")})
            << dialogos.textos().join(QLatin1Char('\n')).toStdString();
        total = t.texto(QStringLiteral("editPrecoTotalCupom"));
        venda = tela->IdMovimento();
        dialogos.naJanela(Tela::roteiro([](Tela& f) {
            EXPECT_EQ(f.texto(QStringLiteral("editTotalDinheiro")), QStringLiteral("19,90"));
            f.digita(QStringLiteral("editTotalDinheiro"), QStringLiteral("50,00"));
            f.tecla(Qt::Key_F8);
        }));
        dialogos.naJanela(AmbienteNFCe::esperaFechar());   // the NFC-e form
        dialogos.naJanela(AmbienteNFCe::esperaFechar());   // its stock window (authorised)
        dialogos.naJanela(AmbienteNFCe::esperaFechar());   // the closing's stock window
        t.tecla(Qt::Key_F8);
        EXPECT_EQ(tela->IdMovimento(), 0) << (dialogos.janelas() + dialogos.textos()).join(QLatin1Char('\n')).toStdString();   // ready for the next customer
        fechar = true;
    });
    // The cashier closes the program once the sale is done (the screen may still be on its way
    // into its own loop: closed whenever it is up).
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (!fechar) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<Ecf::TformPrincipal*>(w); t && t->isVisible()) t->close();
    });
    fecha.start(50);
    vigia.start(50);
    // A program that stops answering ends here with what it showed (the journey reads it).
    QTimer::singleShot(90000, [&dialogos] {
        std::fprintf(stderr, "caixa parado:\n%s\n", qPrintable((dialogos.janelas() + dialogos.textos()).join(QLatin1Char('\n'))));
        std::_Exit(3);
    });
    EXPECT_EQ(Ecf::executa(*qApp), 0) << dialogos.textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(total, QStringLiteral("19,90"));
    EXPECT_TRUE(dialogos.textos().contains(QStringLiteral("TROCO: 30,10"))) << dialogos.textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(saida.impressoes.size(), 1u);   // the DANFC-e
    std::printf("VENDA %d\n", venda);
    std::fflush(stdout);
    Espera::modoInstantaneo(false);
    CofreSegredos::defineArquivoChave(QString());
}

