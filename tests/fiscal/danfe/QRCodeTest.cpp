// The QR picture of the printouts decodes back to its text.
#include "fiscal/nfe/danfe/QRCode.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe::danfe;

// Draws the same address as a QR code with and without a byte-order mark, checks the picture's
// geometry pixel by pixel, then has the external zbarimg program read it back. The test needs that
// program installed: if it can't start, waitForFinished gives false.
TEST(QRCode, UmPixelPorModuloComMargemEDecodificavel)
{
    const QString url = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35261212345678000195650010000000771000000019|2|2|1|ABCDEF");
    QImage semBOM, comBOM;
    ASSERT_TRUE(DesenharQRCode(url, semBOM, TOpcaoQRCode::Utf8));
    ASSERT_TRUE(DesenharQRCode(url, comBOM, TOpcaoQRCode::Utf8ComBOM));
    EXPECT_EQ(semBOM.width(), semBOM.height());
    // A width of 39, for example, leaves 37 modules without the margin, and 37 - 21 = 16 is a
    // multiple of 4.
    EXPECT_EQ((semBOM.width() - 2 - 21) % 4, 0);                 // version sizes plus the one-module margin
    for (int i = 0; i < semBOM.width(); ++i) {                   // the margin is white all round
        EXPECT_EQ(semBOM.pixelIndex(i, 0), 0);
        EXPECT_EQ(semBOM.pixelIndex(0, i), 0);
    }
    EXPECT_EQ(semBOM.pixelIndex(1, 1), 1);                       // the finder pattern's corner
    EXPECT_GE(comBOM.width(), semBOM.width());

    QTemporaryDir pasta;
    const QString png = pasta.path() + QStringLiteral("/qr.png");
    // Each module is a single pixel, so the picture is enlarged to 8 pixels per module for the
    // reader.
    ASSERT_TRUE(semBOM.scaled(semBOM.size() * 8).save(png));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    ASSERT_TRUE(zbar.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), url);

    QImage vazio;
    // An empty text is refused and leaves the image null.
    EXPECT_FALSE(DesenharQRCode(QString(), vazio));
    EXPECT_TRUE(vazio.isNull());
}
