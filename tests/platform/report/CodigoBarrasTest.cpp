/*
 * Proves barcodes by reading them back: samples are laid out one per page, written to a PDF,
 * turned into images by pdftoppm and decoded by zbarimg, so both programs must be installed. The
 * other tests call the generator directly with data it must refuse, and lay out a barcode whose
 * value comes from a data row.
 */
#include "platform/report/CodigoBarras.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Pintura.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Relatorio;

namespace {

// The zbar field is the symbol name the decoder prints before the colon, and lido the data after
// it. A null lido leaves the sample out of both the drawing and the reading loop.
struct Amostra { TipoBarras tipo; const char* dados; const char* zbar; const char* lido; };

// What zbarimg reports for each symbol (EAN-13 from 12 digits gains its check digit).
const Amostra amostras[] = {
    {TipoBarras::Code128, "BALCORA-2026/12345", "CODE-128", "BALCORA-2026/12345"},
    {TipoBarras::Intercalado2de5, "34191790010104351004791020150008291070026000", "I2/5", "34191790010104351004791020150008291070026000"},
    {TipoBarras::Ean13, "789100003114", "EAN-13", "7891000031148"},
    {TipoBarras::Ean8, "9638507", "EAN-8", "96385074"},
    {TipoBarras::QrCode, "https://www.fazenda.gov.br/nfce?p=351912|2|1|1", "QR-Code", "https://www.fazenda.gov.br/nfce?p=351912|2|1|1"},
};

// Waits up to a minute and returns standard output only; the exit code is handed over when the
// caller passes a place for it.
QString executa(const QString& programa, const QStringList& argumentos, int* saida = nullptr)
{
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    if (saida) *saida = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each symbol on its own page, at the sizes a slip or a label would ask, decoded back from the
// PDF rendered to an image.
TEST(CodigoBarras, PdfDecodificaDeVolta)
{
    QTemporaryDir pasta;
    Definicao d;
    d.titulo = QStringLiteral("Códigos");
    d.papel.margemTopo = 20;
    std::vector<Definicao> paginas;
    for (const Amostra& a : amostras) {
        if (!a.lido) continue;
        Definicao p = d;
        const bool quadrado = a.tipo == TipoBarras::QrCode;
        // Tall enough for the 35 mm square symbol. With no data rows, the summary band is all that
        // each report prints.
        p.resumo.altura = 40;
        p.resumo.codigoBarras(quadrado ? QRectF(20, 0, 35, 35) : QRectF(20, 0, a.tipo == TipoBarras::Ean8 ? 40 : 103, 13),
                              a.tipo, QString::fromUtf8(a.dados));
        paginas.push_back(p);
    }
    const Documento doc = diagrama(paginas);
    const QString pdf = pasta.filePath(QStringLiteral("barras.pdf"));
    gravaPdf(doc, pdf);
    int rc = 0;
    // At 300 dots per inch the 103 mm symbols are about 1217 pixels wide (103 / 25.4 * 300).
    executa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, pasta.filePath(QStringLiteral("p"))}, &rc);
    ASSERT_EQ(rc, 0);
    // Sorted by name, which is page order because pdftoppm pads its page numbers; the pattern
    // leaves the PDF out.
    QStringList imagens = QDir(pasta.path()).entryList({QStringLiteral("p*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(imagens.size(), int(paginas.size()));
    // Advances only for samples that were drawn, so the skip test below must match the one in the
    // drawing loop or images and samples fall out of step.
    int i = 0;
    for (const Amostra& a : amostras) {
        if (!a.lido) continue;
        SCOPED_TRACE(a.zbar);
        const QString lido = executa(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("-Si25.enable"),
                                                                 pasta.filePath(imagens[i++])}).trimmed();
        // For the EAN-13 sample the weighted sum is 20 + 3 * 14 = 62, so the check digit is 8 and
        // the line reads EAN-13:7891000031148.
        EXPECT_EQ(lido.toStdString(), std::string(a.zbar) + ":" + a.lido);
    }
}

TEST(CodigoBarras, DadosInvalidosSaoRecusados)
{
    // An EAN-13 takes 12 digits, or 13 with a correct last one; eleven are refused. "12A4" has an
    // even length, so only its letter is at fault.
    const struct { TipoBarras tipo; const char* dados; } casos[] = {
        {TipoBarras::Intercalado2de5, "12A4"},
        {TipoBarras::Intercalado2de5, ""},
        {TipoBarras::Ean13, "7891000031143"},   // wrong check digit
        {TipoBarras::Ean13, "78910000311"},
        {TipoBarras::Ean8, "96385075"},         // wrong check digit
        {TipoBarras::Code128, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dados);
        EXPECT_THROW(CodigoBarras::gera(c.tipo, QString::fromUtf8(c.dados)), std::invalid_argument);
    }
    // an odd count of digits gets its leading zero instead of failing
    EXPECT_NO_THROW(CodigoBarras::gera(TipoBarras::Intercalado2de5, QStringLiteral("123")));
    const auto qr = CodigoBarras::gera(TipoBarras::QrCode, QStringLiteral("x"));
    EXPECT_TRUE(qr->quadrado);
    EXPECT_FALSE(qr->barras.empty());
}

TEST(CodigoBarras, LidoDaLinhaComLegenda)
{
    auto dados = std::make_shared<TabelaMemoria>(QStringList{"EAN"});
    dados->acrescenta({QStringLiteral("7891000031148")});
    dados->acrescenta({QString()});   // no code: nothing drawn, nothing thrown
    Definicao d;
    d.dados = dados;
    d.detalhe.altura = 25;
    // The fixed value is empty and the column name is given instead, so each row supplies its own
    // code.
    d.detalhe.codigoBarras({0, 0, 40, 20}, TipoBarras::Ean13, {}, QStringLiteral("EAN")).comLegenda();
    const Documento doc = diagrama(d);
    int barras = 0;
    for (const ItemPagina& i : doc[0].itens)
        if (i.tipo == ItemPagina::Tipo::Barras) {
            ++barras;
            // The caption takes its room from the 20 mm asked for, leaving the bars shorter.
            EXPECT_LT(i.area.height(), 20);
        }
    // Two rows but one symbol: the row with a null code adds no item.
    EXPECT_EQ(barras, 1);
    EXPECT_EQ(doc[0].acha(QStringLiteral("7891000031148")).size(), 1u);   // the caption
}

} // namespace
