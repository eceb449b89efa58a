/*
 * Checks the CSV text and the XLSX file made from report data, comparing whole byte strings for
 * the first and looking inside the packed sheet for the second. Two CSV tests go from a table in
 * memory through a definition and diagrama, so layout and export are exercised together, while the
 * third builds its page by hand to put texts at exact positions. The XLSX tests write into a
 * temporary folder and read the sheet back through the unzip program, skipping their remaining
 * checks when it cannot run.
 */
#include "platform/core/Currency.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Exportacao.h"

#include <QFile>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Relatorio;

namespace {

TEST(Exportacao, CsvComOsTextosDeCadaLinhaImpressa)
{
    auto dados = std::make_shared<TabelaMemoria>(QStringList{"NOME", "VALOR"});
    dados->acrescenta({QStringLiteral("JOÃO"), 10.5});
    dados->acrescenta({QStringLiteral("Silva, \"Zé\""), 2});
    Definicao d;
    d.dados = dados;
    d.cabecalhoPagina.altura = 6;
    // texto prints fixed words, while campo below takes its value from the row's column of that
    // name.
    d.cabecalhoPagina.texto({0, 0, 50, 5}, QStringLiteral("Nome"));
    d.cabecalhoPagina.texto({60, 0, 30, 5}, QStringLiteral("Valor"));
    d.detalhe.altura = 5;
    d.detalhe.campo({60, 0, 30, 5}, QStringLiteral("VALOR"), QStringLiteral("0.00"));   // placed first, printed second
    d.detalhe.campo({0, 0, 50, 5}, QStringLiteral("NOME"));
    // 10.5 prints as 10,50 by its mask, and that decimal comma is what forces the quotes around
    // it. Quotes inside a text are doubled, à is the single byte C3 rather than a UTF-8 pair, and
    // the last line ends in CRLF too.
    EXPECT_EQ(textoCsv(diagrama(d)), QByteArray("Nome,Valor\r\nJO\xC3O,\"10,50\"\r\n\"Silva, \"\"Z\xE9\"\"\",\"2,00\"\r\n"));
}

// A page holding a character outside Latin-1 is converted as a whole by the code page's table:
// the other lines keep their accents, and line breaks are quoted like commas.
TEST(Exportacao, CsvComCaracteresForaDoLatin1EQuebrasDeLinha)
{
    auto dados = std::make_shared<TabelaMemoria>(QStringList{"NOME"});
    for (const char* nome : {"JOÃO", "Preço € 5", "Ω ohm", "duas\nlinhas", "sem, \"nada\""}) dados->acrescenta({QString::fromUtf8(nome)});
    Definicao d;
    d.dados = dados;
    d.detalhe.altura = 5;
    d.detalhe.campo({0, 0, 50, 5}, QStringLiteral("NOME"));
    d.detalhe.texto({60, 0, 10, 5}, QStringLiteral("ok"));
    // The euro sign has a code in Windows-1252, 0x80, but the omega has none and becomes a
    // question mark. The break inside a quoted text stays a bare LF, unlike the CRLF that ends
    // each line.
    EXPECT_EQ(textoCsv(diagrama(d)), QByteArray("JO\xC3O,ok\r\nPre\xE7o \x80 5,ok\r\n? ohm,ok\r\n\"duas\nlinhas\",ok\r\n\"sem, \"\"nada\"\"\",ok\r\n"));
}

// A page's texts are written in reading order however they were placed (tops within 0.01 mm make
// one line), and byte for byte only while every character keeps its code in Windows-1252: a C1
// control (U+0080 to U+009F) is a character the code page has not, so the page is converted.
TEST(Exportacao, CsvNaOrdemDeLeituraComOsCodigosDoWindows1252)
{
    struct Texto {
        double topo, esquerda;
        const char* texto;
    };
    struct Caso {
        const char* nome;
        std::vector<Texto> textos;
        QByteArray esperado;
    };
    // In the case of tops 10.005, 10 and 10.008 the texts count as one line, so only their left
    // edges, 0, 20 and 40, decide the order b, c, d. An empty text still takes its place, hence
    // the trailing comma. The literal after \xFA is split because the c and a of "car" are hex
    // digits and would be read as part of the escape.
    const Caso casos[] = {
        {"em ordem", {{10, 0, "a"}, {10, 20, "b"}, {15, 0, "c"}}, "a,b\r\nc\r\n"},
        {"da direita para a esquerda", {{10, 20, "b"}, {10, 0, "a"}, {15, 5, "d"}, {15, 0, "c"}}, "a,b\r\nc,d\r\n"},
        {"linha de baixo antes", {{15, 0, "c"}, {10, 0, "a"}}, "a\r\nc\r\n"},
        {"alturas a menos de 0,01 mm", {{10.005, 20, "c"}, {10, 0, "b"}, {10.008, 40, "d"}}, "b,c,d\r\n"},
        {"vírgulas, aspas, quebras e vazios", {{10, 0, "x,y"}, {10, 5, "di\"z"}, {10, 9, "a\nb"}, {10, 12, ""}}, "\"x,y\",\"di\"\"z\",\"a\nb\",\r\n"},
        {"acentos", {{10, 0, "Açúcar ÿ"}, {15, 0, "ok"}}, "A\xE7\xFA" "car \xFF\r\nok\r\n"},
        {"controle C1", {{10, 0, "\u0081é"}, {15, 0, "ok"}}, "?\xE9\r\nok\r\n"},
        {"sem textos", {}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Documento d;
        Pagina& p = d.paginas.emplace_back();
        // A drawn line lies at 12 mm, between the rows at 10 and 15, and must add neither a field
        // nor a row. In the case without texts it is the page's only item, and the result is still
        // empty.
        ItemPagina linha;
        linha.tipo = ItemPagina::Tipo::Linha;
        linha.area = QRectF(0, 12, 100, 0);
        p.itens.push_back(linha);
        for (const Texto& t : c.textos) {
            ItemPagina i;
            i.area = QRectF(t.esquerda, t.topo, 10, 5);
            i.texto = QString::fromUtf8(t.texto);
            p.itens.push_back(i);
        }
        EXPECT_EQ(textoCsv(d), c.esperado);
    }
}

TEST(Exportacao, XlsxComTiposPreservados)
{
    QTemporaryDir pasta;
    // The folder C does not exist yet, so the export has to create it before writing.
    const QString arquivo = pasta.filePath(QStringLiteral("C/MapaVenda.xlsx"));
    exportaXlsx(arquivo, {QStringLiteral("Cliente"), QStringLiteral("Valor"), QStringLiteral("Data")},
                {{QStringLiteral("JOSÉ"), QVariant::fromValue(Currency::deCentavos(123456)), QDate(2026, 12, 14)},
                 {QStringLiteral("MARIA"), 7, QVariant()}});
    ASSERT_TRUE(QFile::exists(arquivo));
    QProcess unzip;
    // With -p, unzip sends the member's contents to standard output, where the process object
    // collects them.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) GTEST_SKIP() << "unzip indisponível";
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(xml.contains(QStringLiteral("<v>1234.56</v>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<v>7</v>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("JOSÉ")));
    // 1 January 2026 is serial 46023, and 14 December comes 347 days later.
    EXPECT_TRUE(xml.contains(QStringLiteral("<v>46370</v>")));   // 14/12/2026 as a spreadsheet date serial
    // The path is under /proc, where Linux lets no ordinary folder be created, so the failure does
    // not depend on permissions. The empty rows carry their type to select the overload that takes
    // a list of rows.
    EXPECT_THROW(exportaXlsx(QStringLiteral("/proc/nao/pode/x.xlsx"), {QStringLiteral("a")}, std::vector<QVariantList>{}), std::runtime_error);
}

TEST(Exportacao, XlsxLinhaALinhaSemSobrasQuandoUmaLinhaFalha)
{
    // Rows asked for one at a time; one that cannot be given leaves neither the sheet nor scratch files.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("EXCEL.XLSX"));
    int dadas = 0;
    EXPECT_THROW(exportaXlsx(arquivo, {QStringLiteral("N")},
                             [&](QVariantList& linha) {
                                 // Two rows have been given by the time the third call throws, so
                                 // the failure comes in the middle of the export.
                                 if (++dadas == 3) throw std::runtime_error("falha na leitura");
                                 linha = {dadas};
                                 return true;
                             }),
                 std::runtime_error);
    // Hidden files are listed as well, so a scratch file with a dotted name would be noticed.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    dadas = 0;
    exportaXlsx(arquivo, {QStringLiteral("N")}, [&](QVariantList& linha) {
        // The calls fill in 10, 20 and 30, but the third returns false, which ends the rows and
        // discards what was filled in. That is why 30 must be absent from the sheet below.
        linha = {++dadas * 10};
        return dadas <= 2;
    });
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("EXCEL.XLSX")});
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) GTEST_SKIP() << "unzip indisponível";
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(xml.contains(QStringLiteral("<v>10</v>")) && xml.contains(QStringLiteral("<v>20</v>"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<v>30</v>")));
}

} // namespace
