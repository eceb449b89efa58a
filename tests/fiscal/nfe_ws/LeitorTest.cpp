/*
 * Checks the XML reader on small literal texts, without the engine or a service. ExtrairGrupo cuts
 * one group out of Arquivo and leaves it in Grupo, and LerCampo and LerAtributo then read from
 * Grupo; tests that need no extraction set Grupo directly. Absent fields give an empty or zero
 * value, whereas malformed numbers and dates raise an error. The last test covers the step before
 * reading, where the file's bytes are checked as UTF-8 and turned into text.
 */
#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/leitura/Leitor.h"

#include <gtest/gtest.h>

using namespace nfe;

TEST(Leitor, CamposPorTipo)
{
    struct Caso { const char* grupo; TFormatoCampo f; const char* tag; QVariant esperado; };
    // When a number has both separators, the last one marks the decimals, so 1.234,56 and 1,234.56
    // both give 1234.56; in an integer the point only groups thousands, so 1.234 gives 1234. Tag
    // names match in either case, and an empty integer element reads as 0. Text has its entities
    // decoded, even when escaped twice, but CDATA content stays as written, and fcNumerico trims
    // the value without decoding it.
    const Caso casos[] = {
        {"<a><vBC>10.00</vBC></a>", TFormatoCampo::fcDecimal2, "vBC", 10.0},
        {"<a><VBC>10,5</VBC></a>", TFormatoCampo::fcDecimal2, "vBC", 10.5},
        {"<a><v>1.234,56</v></a>", TFormatoCampo::fcDecimal2, "v", 1234.56},
        {"<a><v>1,234.56</v></a>", TFormatoCampo::fcDecimal2, "v", 1234.56},
        {"<a><n>-12</n></a>", TFormatoCampo::fcInteiro, "n", 12},
        {"<a><n>1.234</n></a>", TFormatoCampo::fcInteiro, "n", 1234},
        {"<a><CEP/></a>", TFormatoCampo::fcInteiro, "CEP", 0},
        {"<a><xCampo id=\"1\">abc</xCampo></a>", TFormatoCampo::fcTexto, "xCampo", QStringLiteral("abc")},
        {"<a><x>A &amp;lt; B &amp; C</x></a>", TFormatoCampo::fcTexto, "x", QStringLiteral("A < B & C")},
        {"<a><x><![CDATA[a&amp;b]]></x></a>", TFormatoCampo::fcTexto, "x", QStringLiteral("a&amp;b")},
        {"<a><x>  &#x41;  </x></a>", TFormatoCampo::fcNumerico, "x", QStringLiteral("&#x41;")},
        {"<a><falta>1</falta></a>", TFormatoCampo::fcTexto, "x", QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.grupo);
        // A fresh reader for each case, so no group is left over from the one before.
        TLeitor l;
        l.Grupo = QString::fromUtf8(c.grupo);
        EXPECT_EQ(l.LerCampo(c.f, QLatin1String(c.tag)), c.esperado);
    }
}

TEST(Leitor, DatasIgnoramOFusoEPontoDeParada)
{
    TLeitor l;
    // The first date carries an offset that must not shift the hour; the second is in
    // day/month/year order and has no space before the time. Both must give 08:30 on 10 May 2019.
    l.Grupo = QStringLiteral("<a><dh>2019-05-10T08:30:00-03:00</dh><d>10/05/201908:30:00</d><ICMSTot><vNF>5</vNF></ICMSTot></a>");
    EXPECT_EQ(l.LerCampo(TFormatoCampo::fcDataHora, QStringLiteral("dh")).toDouble(), EncodeDateTime(2019, 5, 10, 8, 30, 0));
    EXPECT_EQ(l.LerCampo(TFormatoCampo::fcDataHora, QStringLiteral("d")).toDouble(), EncodeDateTime(2019, 5, 10, 8, 30, 0));
    // The third argument is a stopping point: vNF exists, but only inside ICMSTot, so the search
    // ends before reaching it and gives 0 instead of 5.
    EXPECT_EQ(l.LerCampo(TFormatoCampo::fcDecimal2, QStringLiteral("vNF"), QStringLiteral("ICMSTot")).toDouble(), 0.0);
    EXPECT_EQ(l.LerCampo(TFormatoCampo::fcDataHora, QStringLiteral("falta")).toDouble(), 0.0);
    // Month 13 is refused, unlike the missing date above, which reads as 0.
    l.Grupo = QStringLiteral("<a><dh>2019-13-10T08:30:00</dh></a>");
    EXPECT_THROW(l.LerCampo(TFormatoCampo::fcDataHora, QStringLiteral("dh")), std::runtime_error);
}

// A malformed number is refused as a bad date is, naming the value (only its beginning when long)
// and the tag, instead of being read as another number or as zero.
TEST(Leitor, NumeroMalFormadoERecusado)
{
    // Two commas around a million nines: malformed, and long enough to show whether the error
    // message shortens the value.
    const QString longo = QStringLiteral("9,") + QString(1'000'000, QLatin1Char('9')) + QStringLiteral(",9");
    // Each text resembles a number that a lenient reader might accept: repeated decimal commas,
    // groups that are not three digits long, a trailing comma, and "inf", which common conversions
    // take as infinity.
    const QString casos[] = {QStringLiteral("12,34,56"), QStringLiteral("abc"), QStringLiteral("1.2.3"), QStringLiteral("1.23,4"),
                             QStringLiteral("12,5,"), QStringLiteral("inf"), longo};
    for (const QString& v : casos) {
        SCOPED_TRACE(v.left(20).toStdString());
        TLeitor l;
        l.Grupo = QStringLiteral("<a><vProd>") + v + QStringLiteral("</vProd></a>");
        try {
            l.LerCampo(TFormatoCampo::fcDecimal2, QStringLiteral("vProd"));
            // Reached only if no exception came; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "lido";
        } catch (const std::runtime_error& e) {
            const QString m = QString::fromUtf8(e.what());
            // The tag appears in capitals although it was asked for as vProd.
            EXPECT_TRUE(m.endsWith(QStringLiteral("não é um número válido (VPROD)"))) << m.left(200).toStdString();
            EXPECT_LT(m.size(), 150);
        }
    }
}

TEST(Leitor, GruposPorNivelEOcorrencia)
{
    TLeitor l;
    l.Arquivo = QStringLiteral("<r><g><v>1</v></g><g a=\"x\"><v>2</v></g><fora><h>3</h></fora></r>");
    // The arguments are level, group name, stopping point and occurrence. The result includes the
    // group's own tags and attributes.
    EXPECT_EQ(l.ExtrairGrupo(1, QStringLiteral("g"), QString(), 2), QStringLiteral("<g a=\"x\"><v>2</v></g>"));
    EXPECT_EQ(l.LerCampo(TFormatoCampo::fcInteiro, QStringLiteral("v")).toInt(), 2);
    EXPECT_TRUE(l.ExtrairGrupo(1, QStringLiteral("g"), QString(), 3).isEmpty());
    // A failed extraction also empties Grupo, so later reads cannot return values from the
    // previous occurrence.
    EXPECT_TRUE(l.Grupo.isEmpty());
    l.ExtrairGrupo(1, QStringLiteral("g"));
    EXPECT_TRUE(l.ExtrairGrupo(2, QStringLiteral("h")).isEmpty());   // only outside the level-1 group
    EXPECT_TRUE(l.LerCampo(TFormatoCampo::fcTexto, QStringLiteral("h")).toString().isEmpty());
}

// A group repeated after the rest of the document (the payments after the items): each
// occurrence is the one in its place, past names that begin alike.
TEST(Leitor, GrupoRepetidoDepoisDoRestoDoDocumento)
{
    TLeitor l;
    // detPagX begins like the wanted name and x holds it as plain text; counting either as an
    // occurrence would shift the numbering, and v would no longer equal k.
    l.Arquivo = QStringLiteral("<r><det><detPagX>0</detPagX><x>detPag</x></det><pag><detPag><v>1</v></detPag>"
                               "<detPag a=\"b\"><v>2</v></detPag><detPag><v>3</v></detPag></pag></r>");
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        l.ExtrairGrupo(1, QStringLiteral("detPag"), QString(), k);
        EXPECT_EQ(l.LerCampo(TFormatoCampo::fcInteiro, QStringLiteral("v")).toInt(), k);
    }
    // The empty result past the last occurrence is what lets a caller loop until there are no more
    // groups.
    EXPECT_TRUE(l.ExtrairGrupo(1, QStringLiteral("detPag"), QString(), 4).isEmpty());
}

TEST(Leitor, AtributoDoElementoPedido)
{
    TLeitor l;
    // Two elements carry versao with different values, and the inner one uses single quotes, so
    // both the choice of element and the quoting are tested.
    l.Grupo = QStringLiteral("<nfeProc versao=\"4.00\"><NFe><infNFe versao='3.10' Id=\"NFe123\"></infNFe></NFe></nfeProc>");
    EXPECT_EQ(l.LerAtributo(QStringLiteral("versao"), QStringLiteral("infNFe")), QStringLiteral("3.10"));
    // The attribute name may be given with its equals sign.
    EXPECT_EQ(l.LerAtributo(QStringLiteral("Id="), QStringLiteral("infNFe")), QStringLiteral("NFe123"));
    // With no element named, the first versao in the text is returned.
    EXPECT_EQ(l.LerAtributo(QStringLiteral("versao")), QStringLiteral("4.00"));
    EXPECT_TRUE(l.LerAtributo(QStringLiteral("nada")).isEmpty());
    // Positions count from 1: nfeProc's opening tag takes 23 characters, <NFe> 5 and "<infNFe " 8,
    // so the second versao starts at 37.
    EXPECT_EQ(l.PosicaoUltima(QStringLiteral("versao"), l.Grupo), 37);
}

// XML files must be UTF-8: a document with a byte that starts no valid sequence is refused with the
// byte's place, never read with replacement characters in its names and values.
TEST(Leitor, ArquivoComUtf8InvalidoERecusadoComAPosicao)
{
    // posicao counts from 0 and is -1 when the bytes are valid. For a sequence cut short it is the
    // place of its first byte, not the end of the text.
    struct Caso { QByteArray bytes; qsizetype posicao; };
    const Caso casos[] = {
        {"<xNome>Jo\xC3\xA3o</xNome>", -1},                  // accented letter
        {"<x>\xF0\x9F\x98\x80</x>", -1},                      // four-byte sequence
        {"<xNome>Jo\xE3o</xNome>", 9},                        // Latin-1 byte
        {"<x>\x80</x>", 3},                                    // continuation byte alone
        {"<x>\xC0\xAF</x>", 3},                                // overlong form
        {"<x>\xED\xA0\x80</x>", 3},                            // surrogate
        {"<x>\xF4\x90\x80\x80</x>", 3},                        // above U+10FFFF
        {"<x>abc\xE2\x82", 6},                                 // cut at the end
        {QByteArray(100, 'a') + "\xFF", 100},                  // after the fast ASCII stretch
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(PosicaoUtf8Invalida(c.bytes), c.posicao);
    }

    // The message counts from 1. The first two lines take 39 and 38 bytes with their line breaks,
    // and the bad byte is the 17th of the third, so 39 + 38 + 17 = 94.
    const QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe><infNFe Id=\"NFe1\" versao=\"4.00\">\n"
                           "<emit><xNome>Jos\xE9 Ltda</xNome></emit></infNFe></NFe>";
    try {
        TextoXmlUtf8(doc, QStringLiteral("nota.xml"));
        ADD_FAILURE() << "aceito";
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("O arquivo nota.xml não está em UTF-8 válido: byte 0xE9 inválido na posição 94 (linha 3, "
                                               "coluna 17). O documento não foi lido."));
    }
    // A byte-order mark is not part of the text.
    EXPECT_EQ(TextoXmlUtf8("\xEF\xBB\xBF<a>\xC3\xA7</a>", QString()), QStringLiteral("<a>ç</a>"));
}
