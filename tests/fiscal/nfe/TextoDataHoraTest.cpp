// Text routines for XML values, date-time text and the UTC offset by state.

#include "fiscal/nfe/codes/TextoDataHora.h"

#include <gtest/gtest.h>

using namespace nfe;

namespace {
// The detection mode lives in one global configuration, so the fixture puts it back to the system
// mode after each test; otherwise later tests would inherit the state table.
class FusoPCN : public ::testing::Test {
protected:
    void SetUp() override { TimeZoneConfGlobal().SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN); }
    void TearDown() override { TimeZoneConfGlobal().SetModoDeteccao(TTimeZoneModoDeteccao::tzSistema); }
};
} // namespace

TEST_F(FusoPCN, DeslocamentoPorEstadoComHorarioDeVerao)
{
    // Each row is a state, a local moment and the offset due. São Paulo gets -02:00 in December
    // 2018 but -03:00 a year later, and Bahia stays at -03:00 on the same date. The bounds are
    // inclusive: midnight of 2019-02-17 still counts as summer time, one second later does not.
    const struct { const char* uf; TDateTime quando; const char* fuso; } casos[] = {
        {"SP", EncodeDate(2018, 12, 1), "-02:00"},
        {"SP", EncodeDate(2019, 12, 1), "-03:00"},
        {"MT", EncodeDate(2018, 12, 1), "-03:00"},
        {"AM", EncodeDate(2018, 12, 1), "-04:00"},
        {"AC", EncodeDate(2018, 12, 1), "-05:00"},
        {"91", EncodeDate(2018, 12, 1), "-02:00"},
        {"EX", EncodeDate(2018, 12, 1), "-03:00"},
        {"BA", EncodeDate(2018, 12, 1), "-03:00"},
        {"SP", EncodeDateTime(2018, 11, 4, 0, 0, 0), "-02:00"},
        {"SP", EncodeDateTime(2019, 2, 17, 0, 0, 0), "-02:00"},
        {"SP", EncodeDateTime(2019, 2, 17, 0, 0, 1), "-03:00"},
        {"SP", EncodeDateTime(2012, 2, 20, 12, 0, 0), "-02:00"},   // carnival moves the end to 26/02
        {"SP", EncodeDateTime(2012, 2, 26, 0, 0, 0), "-02:00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FusoHorarioUF(QString::fromLatin1(c.uf), c.quando), QString::fromLatin1(c.fuso))
            << c.uf << " " << qPrintable(DataHoraParaTextoXML(c.quando));
    // The third Sunday of February 2012 is the 19th, which is carnival Sunday with Easter on 8
    // April, so the end moves one week to the 26th.
    EXPECT_EQ(FimHorarioDeVerao(2012), EncodeDate(2012, 2, 26));
    EXPECT_EQ(InicioHorarioDeVerao(2018), EncodeDate(2018, 11, 4));
    // Zero stands for a year in which summer time does not begin.
    EXPECT_EQ(InicioHorarioDeVerao(2019), 0);
    EXPECT_EQ(DataPascoa(2024), EncodeDate(2024, 3, 31));
}

TEST(FusoManual, TextoFixoEValidacao)
{
    TTimeZoneConf conf;
    conf.SetTimeZoneStr(QStringLiteral("-03:00"));
    EXPECT_EQ(conf.TimeZoneStr(), QString());   // ignored outside the manual mode
    conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    // The earlier text was dropped, not kept for later: manual mode with nothing set falls back to
    // the system's offset.
    EXPECT_EQ(conf.TimeZoneStr(), FusoHorarioSistema());
    conf.SetTimeZoneStr(QStringLiteral("-12:00"));
    EXPECT_EQ(conf.TimeZoneStr(), QStringLiteral("-12:00"));
    // One value per rule, each with the exact message it must raise; "03:00" has five characters
    // and so fails on length.
    const struct { const char* valor; const char* mensagem; } ruins[] = {
        {"+15:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"-03-00", "Quarto caractere deve ser \":\". Ex: -03:00"},
        {"03:00", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {"-03:60", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
        {"*03:00", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
    };
    for (const auto& r : ruins) {
        try {
            conf.SetTimeZoneStr(QString::fromLatin1(r.valor));
            ADD_FAILURE() << r.valor << " aceito";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), r.mensagem);
        }
        // A refused value must leave the last accepted one in force.
        EXPECT_EQ(conf.TimeZoneStr(), QStringLiteral("-12:00"));
    }
    // Leaving manual mode empties the fixed text.
    conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzSistema);
    EXPECT_EQ(conf.TimeZoneStr(), QString());
}

TEST(TextoXML, FiltrarERestaurar)
{
    // Outer blanks go, inner runs shrink to one blank and the ampersand is escaped.
    EXPECT_EQ(FiltrarTextoXML(true, QStringLiteral("  a   b & c  ")), QStringLiteral("a b &amp; c"));
    EXPECT_EQ(FiltrarTextoXML(true, QStringLiteral("linha 1\r\nlinha 2")), QStringLiteral("linha 1;linha 2"));
    // The literal is split because "\x01c" would be read as a single hexadecimal escape.
    EXPECT_EQ(FiltrarTextoXML(true, QStringLiteral("a\bb\x01" "c")), QStringLiteral("a b c"));   // no control characters in XML
    // Two levels are undone in one call: "&amp;lt;" becomes "&lt;" and then "<".
    EXPECT_EQ(RestaurarTextoXML(QStringLiteral("a &amp;lt; b")), QStringLiteral("a < b"));
    // CDATA content loses its wrapper but is not unescaped.
    EXPECT_EQ(RestaurarTextoXML(QStringLiteral("<![CDATA[x &amp; y]]>")), QStringLiteral("x &amp; y"));
    EXPECT_EQ(RestaurarTextoXML(QStringLiteral("&#x41;&#x42;")), QStringLiteral("AB"));
    EXPECT_EQ(RestaurarTextoXML(QStringLiteral("&#x4G;")), QStringLiteral("4G"));
    EXPECT_EQ(CompletaZerosEsquerda(7, 3), QStringLiteral("007"));
    // A number wider than the field keeps its rightmost digits.
    EXPECT_EQ(CompletaZerosEsquerda(1234, 2), QStringLiteral("34"));
    EXPECT_TRUE(ExisteNaLista(QStringLiteral("NFe xmlns=\"x\""), QStringLiteral("|NFe xmlns|")));
    EXPECT_FALSE(ExisteNaLista(QStringLiteral("NFe xmlns=\"x\""), QStringLiteral("|infNFe|")));
    // Positions count from 1, and 0 means not found, which is also the answer for an empty search
    // text.
    EXPECT_EQ(PosicaoAPartir(QStringLiteral("b"), QStringLiteral("abab"), 3), 4);
    EXPECT_EQ(PosicaoAPartir(QString(), QStringLiteral("abab"), 1), 0);
    // Milliseconds are cut, not rounded: 5.900 s gives 05.
    EXPECT_EQ(DataHoraParaTextoXML(EncodeDateTime(2024, 5, 10, 14, 30, 5, 900)), QStringLiteral("2024-05-10T14:30:05"));
}

TEST(FusoSistema, UsaODeslocamentoDaDataDoDocumento)
{
    // Run under a zone that had summer time: the offset follows the document's date, not today's.
    const QByteArray antes = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    // The C library reads TZ again on tzset(), so the call is needed after the change here and
    // after the restoration below.
    tzset();
    TimeZoneConfGlobal().SetModoDeteccao(TTimeZoneModoDeteccao::tzSistema);
    EXPECT_EQ(FusoHorarioUF(QStringLiteral("SP"), EncodeDateTime(2018, 12, 1, 12, 0, 0)), QStringLiteral("-02:00"));
    EXPECT_EQ(FusoHorarioUF(QStringLiteral("SP"), EncodeDateTime(2018, 7, 1, 12, 0, 0)), QStringLiteral("-03:00"));
    // A null array means TZ was not set before, so it is removed instead of being left empty.
    if (antes.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", antes);
    tzset();
}
