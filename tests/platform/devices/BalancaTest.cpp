/*
 * Exercises the scale driver through its public calls against an emulated scale. Each reading test
 * first sets the reply the emulator will give, then asks for a weight and checks the return code
 * and the caller's buffer. Driver settings, the data root and the registry file are static state
 * that outlives a test, so the fixture points them at its own folder and puts defaults back
 * afterwards.
 */
#include "platform/devices/Balanca.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Registro.h"
#include "tests/support/EmuladorBalanca.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class BalancaTest : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    // Built before SetUp() and destroyed after TearDown(), so the port is closed while the
    // emulated device still exists.
    EmuladorBalanca balanca;
    void SetUp() override
    {
        Caminhos::defineRaizDados(pasta.filePath(QStringLiteral("raiz")));
        Registro::defineArquivo(pasta.filePath(QStringLiteral("registro.ini")));
        Balanca::defineDispositivo(2, balanca.dispositivo());
        // Short enough to keep the silent case quick; the lower time bound in that test depends on
        // this value.
        Balanca::defineEsperaMs(300);
        // eight data bits: a pseudo-terminal takes seven only once
        ASSERT_EQ(Balanca::AbrePorta(2, Balanca::Baud2400, Balanca::Oito, Balanca::Par), 1);
    }
    void TearDown() override
    {
        Balanca::FechaPorta();
        Balanca::defineEsperaMs(1000);
        Caminhos::defineRaizDados({});
        Registro::defineArquivo({});
    }
};

TEST_F(BalancaTest, LeP05EGravaOArquivoDePeso)
{
    balanca.respondeP05("01250");
    char buffer[6] = {};
    // Kept in a named variable because constData() points into it during the call.
    const QByteArray destino = pasta.filePath(QStringLiteral("peso")).toLocal8Bit();
    ASSERT_EQ(Balanca::PegaPeso(0, buffer, destino.constData()), 1);
    EXPECT_STREQ(buffer, "01250");
    QFile f(pasta.filePath(QStringLiteral("peso/PESO.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("01250"));
    // noise before the frame is skipped
    balanca.respondeBytes(QByteArray("\xff\x10", 2) + "\x02" "00350\x03");
    ASSERT_EQ(Balanca::PegaPeso(1, buffer, ""), 1);
    EXPECT_STREQ(buffer, "00350");
}

TEST_F(BalancaTest, LeP05BComESemTara)
{
    balanca.respondeP05B("001250", "000100");
    // Fifteen bytes: space, six weight digits, space, six tare digits and the terminator.
    char buffer[15] = {};
    ASSERT_EQ(Balanca::PegaPesoP05B(1, 1, buffer, ""), 1);
    EXPECT_STREQ(buffer, " 001250 000100");
    std::fill(std::begin(buffer), std::end(buffer), 0);
    // Without tare its six digits become spaces, so the text keeps its 14 characters and the
    // weight its column.
    ASSERT_EQ(Balanca::PegaPesoP05B(1, 0, buffer, ""), 1);
    EXPECT_STREQ(buffer, " 001250       ");
}

TEST_F(BalancaTest, RecusaRespostasInvalidasESilencio)
{
    // The literals are split after \x02 where a digit follows, since a hex escape would swallow
    // it. The last two cases have eleven digits instead of twelve, and a letter among twelve
    // characters.
    const struct { QByteArray bytes; bool p05b; } casos[] = {
        {"\x02IIIII\x03", false},        // unstable weight
        {"\x02SSSSS\x03", false},        // overload
        {"\x02" "0125\x03", false},      // short field
        {"01250", false},                // no frame
        {"\x02" "01250", false},         // frame never closed
        {"\x02" "00125000010\x03", true},
        {"\x02" "0012500001x0\x03", true},
    };
    for (const auto& c : casos) {
        balanca.respondeBytes(c.bytes);
        char buffer[15] = {};
        const int r = c.p05b ? Balanca::PegaPesoP05B(1, 1, buffer, "") : Balanca::PegaPeso(1, buffer, "");
        EXPECT_EQ(r, 0) << c.bytes.toHex().constData();
        EXPECT_STREQ(buffer, "");
    }
    balanca.silencia();
    QElapsedTimer t;
    t.start();
    char buffer[6] = {};
    EXPECT_EQ(Balanca::PegaPeso(1, buffer, ""), 0);
    // Slightly under the 300 ms wait, to tolerate timer rounding; the upper bound catches a read
    // that hangs.
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_GT(balanca.pedidos(), 0);
}

TEST_F(BalancaTest, PortaDispositivoEFechamento)
{
    EXPECT_TRUE(Balanca::portaAberta());
    EXPECT_EQ(Balanca::FechaPorta(), 1);
    EXPECT_FALSE(Balanca::portaAberta());
    char buffer[6] = {};
    EXPECT_EQ(Balanca::PegaPeso(1, buffer, ""), 0);   // nothing open
    EXPECT_EQ(Balanca::FechaPorta(), 1);
    // Port numbers start at 1 and device numbers at 0, so port 3 is ttyS2.
    EXPECT_EQ(Balanca::dispositivo(3), QStringLiteral("/dev/ttyS2"));
    Balanca::defineDispositivo(3, pasta.filePath(QStringLiteral("nao-existe")));
    EXPECT_EQ(Balanca::AbrePorta(3, Balanca::Baud9600, Balanca::Oito, Balanca::Nenhuma), 0);
    EXPECT_EQ(Balanca::DeterminaUmStopBit(), 1);
    // Port 2 still leads to the emulator, and the failed opening of port 3 does not prevent this
    // one.
    EXPECT_EQ(Balanca::AbrePorta(2, Balanca::Baud19200, Balanca::Oito, Balanca::Espaco), 1);
}

} // namespace
