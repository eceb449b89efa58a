// The XML generator: rendering by format kind, occurrence and size checks, alert lines, text
// cleaning, CNPJ/CPF elements and the TXT rendering.

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/document/Gerador.h"

#include <gtest/gtest.h>

using namespace nfe;
using F = TFormatoCampo;

namespace {
// Each call builds a fresh TGerador, so no text, group path or alert carries over from one case to
// the next. The caller's list is replaced rather than extended, which lets one QStringList serve
// several calls in a row.
QString campo(F f, int min, int max, int occ, const TValorCampo& v, QStringList* alertas = nullptr)
{
    TGerador g;
    // A visible replacement makes line breaks testable: in LimpezaDoTexto the CR LF between "Cia"
    // and "São" comes out as one ";".
    g.Opcoes.QuebraLinha = QStringLiteral(";");
    g.GravarCampo(f, QStringLiteral("X01"), QStringLiteral("tag"), min, max, occ, v, QStringLiteral("Descrição"));
    if (alertas)
        *alertas = g.ListaDeAlertas;
    return g.ArquivoFormatoXML;
}
} // namespace

TEST(Gerador, RenderizacaoPorTipoEOcorrencia)
{
    // The occurrence argument drives the empty cases: 0 drops a zero number, empty text or zero
    // date, 1 still writes it, and -1 suppresses the element even though it has the value "x". The
    // rounding row is an exact tie: 1234.565 must give 1234.57, where rounding half to even would
    // give 1234.56. Rows with minimum length 8 or 5 also pin the left padding, as in 123 becoming
    // 00000123.
    const struct { const char* caso; F f; int min, max, occ; TValorCampo v; const char* esperado; } casos[] = {
        {"decimal opcional zero", F::fcDecimal2, 1, 15, 0, Currency(), ""},
        {"decimal obrigatorio zero", F::fcDecimal2, 1, 15, 1, Currency(), "<tag>0.00</tag>"},
        {"decimal arredondado", F::fcDecimal2, 1, 15, 1, Currency::deTextoOuZero(QStringLiteral("1234.565")), "<tag>1234.57</tag>"},
        {"decimal negativo", F::fcDecimal2, 1, 15, 1, Currency::deTextoOuZero(QStringLiteral("-0.5")), "<tag>-0.50</tag>"},
        {"real com 10 casas", F::fcDecimal10, 0, 21, 1, 1.5, "<tag>1.5000000000</tag>"},
        {"decimal 4 casas", F::fcDecimal4, 1, 15, 1, Currency(2), "<tag>2.0000</tag>"},
        {"inteiro opcional zero", F::fcInteiro, 1, 9, 0, 0, ""},
        {"inteiro com zeros", F::fcInteiro, 8, 8, 1, 123, "<tag>00000123</tag>"},
        {"texto aparado", F::fcTexto, 1, 60, 1, QStringLiteral("  abc  "), "<tag>abc</tag>"},
        {"texto vazio obrigatorio", F::fcTexto, 0, 60, 1, QString(), "<tag/>"},
        {"texto vazio opcional", F::fcTexto, 1, 60, 0, QString(), ""},
        {"suprimido", F::fcTexto, 1, 60, -1, QStringLiteral("x"), ""},
        {"data", F::fcData, 10, 10, 1, EncodeDate(2024, 2, 29), "<tag>2024-02-29</tag>"},
        {"data vazia opcional", F::fcData, 10, 10, 0, 0.0, ""},
        {"hora", F::fcHora, 8, 8, 1, EncodeDateTime(2024, 2, 29, 7, 5, 9), "<tag>07:05:09</tag>"},
        {"data BR", F::fcDataBR, 10, 10, 1, EncodeDate(2024, 2, 29), "<tag>29/02/2024</tag>"},
        {"texto com zeros", F::fcTextoZeros, 5, 5, 1, QStringLiteral("42"), "<tag>00042</tag>"},
    };
    // EXPECT_EQ lets the loop go on after a failure, and the streamed case name tells which row
    // broke.
    for (const auto& c : casos)
        EXPECT_EQ(campo(c.f, c.min, c.max, c.occ, c.v), QString::fromUtf8(c.esperado)) << c.caso;
}

// An alert never stops the rendering in these cases: the four-letter text against a maximum of 3
// is reported and still written in full.
TEST(Gerador, AlertasDeTamanhoEPresenca)
{
    QStringList alertas;
    EXPECT_EQ(campo(F::fcTexto, 1, 60, 1, QString(), &alertas), QStringLiteral("<tag/>"));
    EXPECT_EQ(alertas, QStringList{QStringLiteral("TAG: ID:X01/tag(Descrição) - Nenhum valor informado.")});
    // The same required empty text raised an alert with minimum 1; minimum 0 makes it acceptable.
    // The empty list also shows that the previous call's alert was replaced.
    campo(F::fcTexto, 0, 60, 1, QString(), &alertas);
    EXPECT_TRUE(alertas.isEmpty());
    EXPECT_EQ(campo(F::fcTexto, 1, 3, 1, QStringLiteral("abcd"), &alertas), QStringLiteral("<tag>abcd</tag>"));
    EXPECT_EQ(alertas, QStringList{QStringLiteral("TAG: ID:X01/tag(Descrição) - Tamanho maior que o máximo permitido [abcd].")});
    campo(F::fcTexto, 3, 5, 1, QStringLiteral("ab"), &alertas);
    EXPECT_EQ(alertas, QStringList{QStringLiteral("TAG: ID:X01/tag(Descrição) - Tamanho menor que o mínimo permitido [ab].")});
    campo(F::fcDecimal2, 1, 3, 1, Currency(1000), &alertas);   // 1000.00: 7 characters, limit 3 + separator
    EXPECT_EQ(alertas.size(), 1);
    // The value has exactly the required four characters, so the letter alone causes the alert.
    campo(F::fcNumerico, 4, 4, 1, QStringLiteral("12a4"), &alertas);
    EXPECT_EQ(alertas, QStringList{QStringLiteral("TAG: ID:X01/tag(Descrição) - Conteúdo inválido.")});
    // A value of megabytes is quoted by its beginning and its size, never whole.
    campo(F::fcTexto, 1, 5000, 1, QString(20'000'000, QLatin1Char('x')), &alertas);
    // The quote is cut at 60 characters, followed by an ellipsis and the full length, so the alert
    // stays short whatever the size of the value.
    EXPECT_EQ(alertas, QStringList{QStringLiteral("TAG: ID:X01/tag(Descrição) - Tamanho maior que o máximo permitido [")
                                   + QString(60, QLatin1Char('x')) + QStringLiteral("… (20000000 caracteres)].")});
}

TEST(Gerador, LimpezaDoTexto)
{
    // One input exercises several steps together: accents are dropped, the double space shrinks to
    // one, the line break is replaced, and the five XML special characters are escaped.
    EXPECT_EQ(campo(F::fcTexto, 1, 60, 1, QStringLiteral("Pão & Cia\r\nSão  José <x> \"a\" 'b'")),
              QStringLiteral("<tag>Pao &amp; Cia;Sao Jose &lt;x&gt; &quot;a&quot; &#39;b&#39;</tag>"));
    TGerador g;
    g.Opcoes.RetirarAcentos = false;
    // QuebraLinha keeps its default here, and the lone line feed disappears with nothing in its
    // place, so the two words join.
    g.GravarCampo(F::fcTexto, QStringLiteral("X"), QStringLiteral("t"), 0, 60, 1, QStringLiteral("Ação\nfim"), QString());
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<t>Açãofim</t>"));
    // The generator accumulates its output; without this call the next element would follow the
    // previous one and the exact comparison would fail.
    g.Limpar();
    // The last argument turns escaping off, so the ampersand goes out raw. A caller that passes
    // false must supply text that is already valid XML content.
    g.GravarCampo(F::fcTexto, QStringLiteral("X"), QStringLiteral("t"), 0, 60, 1, QStringLiteral("a&b"), QString(), false);
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<t>a&b</t>"));
}

// In this mode the field is checked but not written, while group tags still are. The alert shows
// the open group path between "TAG:" and "ID:", a place left blank in the tests that open no
// group.
TEST(Gerador, SomenteValidarEscreveApenasGrupos)
{
    TGerador g;
    g.Opcoes.SomenteValidar = true;
    g.GravarGrupo(QStringLiteral("ide"), QStringLiteral("B01"));
    g.GravarCampo(F::fcTexto, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, QString(), QStringLiteral("Natureza"));
    g.GravarGrupo(QStringLiteral("/ide"));
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<ide></ide>"));
    EXPECT_EQ(g.ListaDeAlertas, QStringList{QStringLiteral("TAG:<ide> ID:B04/natOp(Natureza) - Nenhum valor informado.")});
}

TEST(Gerador, CaminhoDosGruposNosAlertasEIdentacao)
{
    TGerador g;
    g.Opcoes.IdentarXML = true;
    // The entry between the bars is only the beginning of the root group's text, yet it keeps that
    // group out of TagNivel. The root is still written to the XML.
    g.IgnorarTagNivel = QStringLiteral("|NFe xmlns|");
    g.GravarGrupo(QStringLiteral("NFe xmlns=\"x\""));
    g.GravarGrupo(QStringLiteral("det nItem=\"1\""), QStringLiteral("H01"));
    g.GravarGrupo(QStringLiteral("prod"), QStringLiteral("I01"));
    EXPECT_EQ(g.TagNivel, QStringLiteral("<det nItem=\"1\"><prod>"));
    g.GravarGrupo(QStringLiteral("/prod"));
    g.GravarGrupo(QStringLiteral("/det"));
    // The leading slash closes a group and takes it off the path. The path is already empty here
    // although NFe is still open, because the ignored root never entered it.
    EXPECT_EQ(g.TagNivel, QString());
    g.GravarGrupo(QStringLiteral("/NFe"));
    // Each nesting level adds three spaces, each tag ends with CR LF, and a closing tag returns to
    // the indentation of its opening tag.
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<NFe xmlns=\"x\">\r\n   <det nItem=\"1\">\r\n      <prod>\r\n"
                                                  "      </prod>\r\n   </det>\r\n</NFe>\r\n"));
}

TEST(Gerador, CNPJOuCPF)
{
    TGerador g;
    // Punctuation is stripped first, leaving 11 digits, which selects the CPF element. Fourteen
    // digits select CNPJ, reported under the first of the two identifiers.
    g.GravarCampoCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<CPF>52998224725</CPF>"));
    EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
    g.Limpar();
    g.GravarCampoCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), QString(), true, true);
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<CNPJ>00000000000000</CNPJ>"));
    EXPECT_EQ(g.ListaDeAlertas.size(), 1);   // fourteen zeros fail the check digits
    g.Limpar();
    // Only the last check digit is wrong: the number ending in 81, used further down, is the valid
    // one.
    g.GravarCampoCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), QStringLiteral("11222333000182"));
    EXPECT_EQ(g.ListaDeAlertas, QStringList{QStringLiteral("TAG: ID:E02/CNPJ(CNPJ) - Conteúdo inválido.")});
    g.Limpar();
    // Twelve digits fit neither document, so the alert joins both identifiers and both names.
    g.GravarCampoCNPJCPF(QStringLiteral("F02"), QStringLiteral("F02a"), QStringLiteral("123456789012"), true, false);
    EXPECT_TRUE(g.ListaDeAlertas.last().contains(QStringLiteral("ID:F02-F02a/CNPJ-CPF(CNPJ/CPF)")));
    g.Limpar();
    g.GravarCampoCNPJ(QStringLiteral("#082"), QStringLiteral("11.222.333/0001-81"), 1058, true);
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<CNPJ>11222333000181</CNPJ>"));
    g.Limpar();
    // With this value and third argument the digits are dropped and the element is written empty,
    // unlike the call above, which keeps its fourteen digits.
    g.GravarCampoCNPJ(QStringLiteral("#082"), QStringLiteral("123"), 249, true);
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<CNPJ/>"));
}

TEST(Gerador, RenderizacaoTXT)
{
    TGerador g;
    // The mark in angle brackets ties a layout line to a group identifier, and one group may own
    // several lines, as B01 does with records A and B. Field slots end with "¨" and are matched to
    // element names without regard to case.
    g.LayoutArquivoTXT = QStringList{QStringLiteral("<B01>   A|4.00|^ID^"), QStringLiteral("<B01>   B|CUF¨|NATOP¨"),
                                     QStringLiteral("<C02A>  C02A|CPF¨"), QStringLiteral("<X01>   X|MODFRETE¨")};
    g.GravarGrupo(QStringLiteral("ide"), QStringLiteral("B01"));
    g.GravarCampo(F::fcInteiro, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, 35, QString());
    g.GravarGrupo(QStringLiteral("/ide"));
    g.GravarGrupo(QStringLiteral("x"), QStringLiteral("C02a"));
    g.GravarCampo(F::fcTexto, QStringLiteral("C02a"), QStringLiteral("CPF"), 0, 11, 1, QStringLiteral("52998224725"), QString());
    g.GravarGrupo(QStringLiteral("/x"));
    // This group writes no field, so its X record is absent from the result. Record B, by
    // contrast, keeps an empty slot for NATOP because cUF was filled.
    g.GravarGrupo(QStringLiteral("transp"), QStringLiteral("X01"));
    g.GravarGrupo(QStringLiteral("/transp"));
    // The document identifier is supplied only at the end, and it takes the place of the ^ID^ mark
    // in record A.
    g.FinalizarTXT(QStringLiteral("NFe123"));
    // The C02a record appears with the case used in the GravarGrupo call, not the upper case of
    // the layout line.
    EXPECT_EQ(g.ArquivoFormatoTXT, QStringLiteral("A|4.00|NFe123\r\nB|35|\r\nC02a|52998224725\r\n"));
}
