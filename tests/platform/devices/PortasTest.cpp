/*
 * Follows printed text from a document to the file that stands for a port. DocumentoTexto gathers
 * lines and printer controls and delivers them in fecha(); a port name goes to its configured
 * destination or to a file under the data root, while any other name is an ordinary file. The
 * fixture redirects the roots and the registry file before each test, so default destinations land
 * in a temporary folder. The receipt printer's port is a separate stored setting, checked last.
 */
#include "platform/devices/DocumentoTexto.h"
#include "platform/devices/PortaRecibo.h"
#include "platform/devices/Portas.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Registro.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PortasTest : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    void SetUp() override
    {
        Caminhos::defineRaizDados(pasta.filePath(QStringLiteral("raiz")));
        Caminhos::definePastaPrograma(pasta.filePath(QStringLiteral("programa")));
        Registro::defineArquivo(pasta.filePath(QStringLiteral("registro.ini")));
    }
    void TearDown() override
    {
        Caminhos::defineRaizDados({});
        Caminhos::definePastaPrograma({});
        Registro::defineArquivo({});
    }
    // A file that cannot be opened reads as a marker, so a missing file never compares equal to an
    // empty one.
    static QByteArray le(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
};

TEST_F(PortasTest, ReconhecePortas)
{
    // Names are trimmed, put in upper case and lose a final colon, as in " com3 " to COM3; a
    // network share keeps its spelling. LPT10 is refused although it starts like LPT1.
    const struct { const char* nome; bool porta; const char* normal; } casos[] = {
        {"LPT1", true, "LPT1"}, {"lpt1", true, "LPT1"}, {"LPT2:", true, "LPT2"}, {" com3 ", true, "COM3"},
        {"PRN", true, "PRN"}, {"\\\\caixa01\\epson", true, "\\\\caixa01\\epson"},
        {"C:\\REL.TXT", false, nullptr}, {"c:\\rel.txt", false, nullptr}, {"LPT10", false, nullptr},
        {"temp\\saida.txt", false, nullptr}, {"", false, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Portas::ehPorta(QString::fromUtf8(c.nome)), c.porta);
        // Names that are not ports carry a null here, which must not reach a comparison with
        // std::string.
        if (c.normal) {
            EXPECT_EQ(Portas::normaliza(QString::fromUtf8(c.nome)).toStdString(), c.normal);
        }
    }
}

TEST_F(PortasTest, PortaSemConfiguracaoAcumulaOsTrabalhosEmArquivo)
{
    const QString arquivo = pasta.filePath(QStringLiteral("raiz/portas/LPT1.prn"));
    EXPECT_EQ(Portas::destino(QStringLiteral("lpt1")), arquivo);
    Portas::envia(QStringLiteral("LPT1"), "um\r\n");
    Portas::envia(QStringLiteral("lpt1:"), "dois\r\n");
    // Both spellings reach one file, and the second job is appended to the first.
    EXPECT_EQ(le(arquivo), QByteArray("um\r\ndois\r\n"));

    const QString configurado = pasta.filePath(QStringLiteral("matricial.prn"));
    Portas::defineDestino(QStringLiteral("LPT1"), configurado);
    Portas::envia(QStringLiteral("LPT1"), "tres");
    // Only the job sent after the change is here; earlier ones stay in the default file.
    EXPECT_EQ(le(configurado), QByteArray("tres"));
    Portas::defineDestino(QStringLiteral("\\\\caixa\\epson"), pasta.filePath(QStringLiteral("rede.prn")));
    Portas::envia(QStringLiteral("\\\\caixa\\epson"), "rede");
    EXPECT_EQ(le(pasta.filePath(QStringLiteral("rede.prn"))), QByteArray("rede"));
}

TEST_F(PortasTest, DocumentoNaPortaLevaControlesEAcentosNaCodificacaoDaImpressora)
{
    DocumentoTexto doc(QStringLiteral("LPT1"));
    doc.controle(EscP::Condensado);
    doc.linha(QStringLiteral("AÇÃO"));
    doc.controle(EscP::FimCondensado);
    doc.linha();
    doc.controle(EscP::SaltoPagina);
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("raiz/portas/LPT1.prn"))));   // nothing before fecha()
    doc.fecha();
    // Controls add no line ending: 0x0F, the text with CR LF, 0x12, the empty line's CR LF, then
    // 0x0C. The literal is split after \x0F because A is also a hex digit.
    EXPECT_EQ(le(pasta.filePath(QStringLiteral("raiz/portas/LPT1.prn"))), QByteArray("\x0F" "A\xC7\xC3O\r\n\x12\r\n\x0C"));

    // The encoding belongs to the port: in CP850 the same Ç is byte 0x80, where LPT1 above got
    // 0xC7.
    Portas::defineCodificacao(QStringLiteral("COM1"), "CP850");
    DocumentoTexto recibo(QStringLiteral("COM1"));
    recibo.linha(QStringLiteral("Ç"));
    recibo.fecha();
    EXPECT_EQ(le(pasta.filePath(QStringLiteral("raiz/portas/COM1.prn"))), QByteArray("\x80\r\n"));
}

TEST_F(PortasTest, ArquivoDeVideoSemControlesESubstituido)
{
    // The second text is the shorter one, so leftovers of the first would show if the file were
    // not truncated.
    for (const char* texto : {"primeira versão", "segunda"}) {
        DocumentoTexto doc(QStringLiteral("C:\\REL.TXT"));
        doc.controle(EscP::Expandido);
        doc.linha(QString::fromUtf8(texto));
        doc.controle(EscP::FimExpandido);
        doc.fecha();
    }
    // Read back under a lower-case name, which must map to the same file; the expanded-print
    // controls are absent from it.
    EXPECT_EQ(le(Caminhos::mapeia(QStringLiteral("c:\\rel.txt"))), QByteArray("segunda\r\n"));
}

TEST_F(PortasTest, FalhaDeGravacaoAvisaEmPortugues)
{
    // Nothing can be created under /proc, whatever the user's permissions, so the failure is
    // certain.
    Portas::defineDestino(QStringLiteral("LPT2"), QStringLiteral("/proc/balcora/nao/existe"));
    DocumentoTexto doc(QStringLiteral("LPT2"));
    doc.linha(QStringLiteral("x"));
    // Caught by hand because the message is checked too: it must name the port the user knows, not
    // the path behind it.
    try {
        doc.fecha();
        FAIL() << "devia falhar";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("não foi possível imprimir em \"LPT2\""), std::string::npos) << e.what();
    }
    // An unknown encoding fails in the constructor, before any line is accepted.
    EXPECT_THROW(DocumentoTexto(QStringLiteral("LPT1"), "CODIFICACAO-INEXISTENTE"), std::runtime_error);
}

TEST_F(PortasTest, PortaDaImpressoraDeRecibos)
{
    EXPECT_FALSE(PortaRecibo::existe());
    // No stored port gives nullopt rather than an empty name.
    EXPECT_EQ(PortaRecibo::le(), std::nullopt);
    PortaRecibo::grava(QStringLiteral("COM2"));
    EXPECT_TRUE(PortaRecibo::existe());
    EXPECT_EQ(PortaRecibo::le(), QStringLiteral("COM2"));
    EXPECT_TRUE(le(PortaRecibo::arquivo()).contains("[Comunicacao]\nPorta=COM2"));
}

} // namespace
