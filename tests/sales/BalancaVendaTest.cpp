// The scale reading with the stored settings, its weight in kilograms, and the technician's test
// window opened from its menu, against the scale emulator on a pseudo-terminal.
#include "framework/LeituraBalanca.h"
#include "platform/devices/Balanca.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/EmuladorBalanca.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets an emulated scale reachable as port 2 and the settings that point the reading
// code to it, so a reading goes through settings, port and frame as it would with a real device.
// The device table and the waiting time belong to Balanca and not to the fixture, so the
// destructor has to close the port and set the wait again for whatever runs next.
struct BalancaVenda : ::testing::Test {
    AmbienteVenda a;
    EmuladorBalanca balanca;
    BalancaVenda()
    {
        // The port number must be the one TL_PORTA holds below, or the reading would open another
        // device.
        Balanca::defineDispositivo(2, balanca.dispositivo());
        Balanca::defineEsperaMs(300);
        a.parametro(QStringLiteral("TL_PORTA"), QStringLiteral("2"));
        a.parametro(QStringLiteral("TL_DATABITS"), QStringLiteral("2"));   // a pseudo-terminal takes seven bits only once
    }
    ~BalancaVenda() override
    {
        // The destructor body runs before the members are destroyed, so the port is closed while
        // the emulator still exists.
        Balanca::FechaPorta();
        Balanca::defineEsperaMs(1000);
    }
};

TEST_F(BalancaVenda, LeituraComOsParametros)
{
    // This test has set neither TL_TIPOLEITURA nor TL_BAUDRATE yet, so the first reading runs on
    // what the code takes by itself.
    balanca.respondeP05("01250");
    EXPECT_EQ(LePesoBalanca(), QStringLiteral("01250"));
    EXPECT_FALSE(Balanca::portaAberta());   // opened and closed around the reading
    EXPECT_EQ(balanca.velocidade(), 2400);  // the default speed

    a.parametro(QStringLiteral("TL_TIPOLEITURA"), QStringLiteral("3"));
    a.parametro(QStringLiteral("TL_BAUDRATE"), QStringLiteral("3"));
    // The P05B answer carries two six-digit fields, net and tare, and is read with type 3; the P05
    // answer above has a single field of five digits.
    balanca.respondeP05B("000350", "000120");
    EXPECT_EQ(LePesoBalanca(), QStringLiteral("000350"));   // the net weight only
    EXPECT_EQ(balanca.velocidade(), 9600);                  // TL_BAUDRATE 3 is the library's code 2

    balanca.respondeBytes("\x02" "IIIII\x03");
    a.parametro(QStringLiteral("TL_TIPOLEITURA"), QStringLiteral("1"));
    // The frame has its start and end bytes but letters where the digits belong. This and a silent
    // scale give the same text, and neither opens a message.
    EXPECT_EQ(LePesoBalanca(), QStringLiteral("Erro!"));
    balanca.silencia();
    EXPECT_EQ(LePesoBalanca(), QStringLiteral("Erro!"));
    EXPECT_TRUE(a.dialogos.textos().isEmpty());

    a.parametro(QStringLiteral("TL_PORTA"), QStringLiteral("4"));
    Balanca::defineDispositivo(4, QStringLiteral("/nao/existe"));
    // A port that does not open is told apart by the upper-case "ERRO" and by a message to the
    // user.
    EXPECT_EQ(LePesoBalanca(), QStringLiteral("ERRO"));
    EXPECT_EQ(a.dialogos.textos(), QStringList {QStringLiteral("Falha na Abertura da Porta!!!")});
}

TEST_F(BalancaVenda, PesoEmQuilos)
{
    // The digits are thousandths of a kilogram, so 01250 gives 1250 / 1000 = 1.25, with five or
    // six digits alike. A minimum of 400 turns 350 into 0 while 300 lets it through; yet 5000 does
    // not blank 1000, so the minimum is not a plain "less than" test for every value.
    const struct { const char* texto; int minimo; double kg; } casos[] = {
        {"01250", 0, 1.25},   {"00350", 400, 0},    {"00350", 300, 0.35}, {"001250", 0, 1.25},
        {"12345", 0, 12.345}, {"ERRO", 0, 0},       {"Erro!", 0, 0},      {"00000", 0, 0},
        {"01000", 5000, 1.0},
    };
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(PesoEmQuilos(QString::fromLatin1(c.texto), c.minimo), c.kg) << c.texto;
}

TEST_F(BalancaVenda, JanelaDeTesteAbertaPeloMenu)
{
    PrincipalTeste principal(a);
    balanca.respondeP05B("002500", "000150");
    // The script is handed over before the menu opens the window, because the menu call returns
    // only after the window is closed.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // the settings chosen (quick clicks in a row would count as double clicks)
        for (const char* item : {"rgPorta1", "rgBits1", "rgTipoLeitura2", "rgSaida1"}) t.widget<QAbstractButton>(QLatin1String(item))->click();
        t.clica(QStringLiteral("btnCapturar"));
        EXPECT_EQ(t.texto(QStringLiteral("lPeso")), QStringLiteral("Erro!"));   // the window never opens the port itself
        t.clica(QStringLiteral("btnAbrir"));
        t.clica(QStringLiteral("btnCapturar"));
        EXPECT_EQ(t.texto(QStringLiteral("lPeso")), QStringLiteral("002500"));
        EXPECT_TRUE(t.visivel(QStringLiteral("lTara")));
        EXPECT_EQ(t.texto(QStringLiteral("lTara")), QStringLiteral("Tara: 000150 "));
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("002500"));

        // Continuous readings follow the scale until stopped.
        t.digita(QStringLiteral("seIntervalo"), QStringLiteral("10"));
        t.clica(QStringLiteral("btnContinuo"));
        EXPECT_EQ(t.texto(QStringLiteral("btnContinuo")), QStringLiteral("Parar"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnCapturar")));
        // The answer changes while the window is already reading, so 003000 can only come from a
        // later reading.
        balanca.respondeP05B("003000", "000000");
        // qWait keeps the event loop running, so the window can go on reading; the loop gives up
        // after 100 waits of 10 ms, about a second.
        for (int i = 0; i < 100 && t.texto(QStringLiteral("lPeso")) != QStringLiteral("003000"); ++i) QTest::qWait(10);
        EXPECT_EQ(t.texto(QStringLiteral("lPeso")), QStringLiteral("003000"));
        t.clica(QStringLiteral("btnContinuo"));
        EXPECT_EQ(t.texto(QStringLiteral("btnContinuo")), QStringLiteral("Contínuo..."));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnCapturar")));
        // The port is closed by its own button before leaving, which gives the second of the two
        // messages expected below.
        t.clica(QStringLiteral("btnFechar"));
        t.clica(QStringLiteral("btnSair"));
        return 0;
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Exemplo comunicação c/Balança Toledo")});
    EXPECT_EQ(a.dialogos.janelas(), QStringList {QStringLiteral("formVendaComunicaToledo")});
    EXPECT_EQ(a.dialogos.textos(), (QStringList {QStringLiteral("Porta Aberta com Sucesso!!!"), QStringLiteral("Porta Fechada com Sucesso!!!")}));
    EXPECT_FALSE(Balanca::portaAberta());
}

} // namespace
