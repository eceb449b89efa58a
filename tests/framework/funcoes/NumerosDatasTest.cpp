// Numbers, dates and codes.
#include "framework/geFuncoes.h"
#include <QApplication>
#include <QCursor>
#include <stdexcept>
#include "platform/core/Espera.h"
#include "platform/ui/DialogosRoteiro.h"

#include <QLineEdit>
#include <QPushButton>
#include "tests/support/ImprimeQString.h"

#include <gtest/gtest.h>

namespace {

// toStdString gives UTF-8, the encoding of the accented literals in these tests, and failures
// print as readable text.
std::string s(const QString& t) { return t.toStdString(); }

TEST(Numeros, TextForSqlAndTyping)
{
    EXPECT_EQ(ConverteValorSQL("1.234,56"), "1234.56");
    EXPECT_EQ(ConverteValorSQL("12"), "12");
    EXPECT_EQ(FloatToStrPonto(1234.5), "1234.5");
    EXPECT_EQ(FloatToStrPonto(2.0), "2");
    EXPECT_EQ(FloatToStrPonto(1.005), "1.01");
    EXPECT_EQ(FloatToStrPonto(-0.333), "-0.33");
    // A raw unit is one ten-thousandth: 123456 is 12.3456, which rounds to 12.35.
    EXPECT_EQ(FloatToStrPonto(Currency::deRaw(123456)), "12.35");

    EXPECT_EQ(FormataValorPonto("0.00", 12.5), "12.50");
    EXPECT_EQ(FormataValorPonto("0.0000", 0.1 + 0.2), "0.3000");
    EXPECT_EQ(FormataValorPonto("#0.00", 1234567.891), "1234567.89");   // no thousands separator
    EXPECT_EQ(FormataValorPonto("0,00", 0), "000");
    EXPECT_EQ(FormataValorPonto("#,##0.00", 1234.5), "1.234.50");       // only the first comma changes
    // Twenty-four decimals are asked for and twenty come out, which is the upper limit.
    EXPECT_EQ(s(FormataValorPonto("0.000000000000000000000000", 1)), "1." + std::string(20, '0'));
    EXPECT_EQ(FormataValorPonto("0.00", Currency::deRaw(-10050)), "-1.01");

    EXPECT_EQ(TextoParaValor("1.234,56"), Currency::deTexto("1234.56").value());
    EXPECT_EQ(TextoParaValor(" 12,5 "), Currency::deCentavos(1250));
    EXPECT_EQ(TextoParaValor("-3"), Currency(-3));
    // Text that is no number gives the default Currency, without an exception, just like empty
    // text.
    EXPECT_EQ(TextoParaValor("abc"), Currency());
    EXPECT_EQ(TextoParaValor(""), Currency());
}

TEST(Numeros, AmountKeyFilter)
{
    struct Caso { char16_t tecla; const char* texto; bool passa; };
    // A second comma is refused, and so is a digit from another script, which a general Unicode
    // digit test would let through. Backspace passes, or the field could not be corrected.
    const Caso casos[] = {
        {u'7', "", true}, {u'0', "12,", true}, {u'\b', "12", true}, {u',', "12", true},
        {u',', "12,5", false}, {u'.', "12", false}, {u'a', "", false}, {u'-', "", false}, {u'٣', "", false},
    };
    for (const Caso& c : casos) {
        QChar tecla(c.tecla);
        EXPECT_EQ(FiltraTeclaValor(tecla, c.texto), c.passa) << c.texto;
        // The key is taken by reference and set to the null character on refusal, so the caller's
        // own variable changes.
        EXPECT_EQ(tecla, c.passa ? QChar(c.tecla) : QChar());
    }
}

TEST(Datas, WordsAndMonthEnds)
{
    EXPECT_EQ(s(DataExtenso(QDate(2024, 3, 5))), "05 de Março de 2024");
    EXPECT_EQ(s(DataExtenso(QDate(1999, 12, 31))), "31 de Dezembro de 1999");
    EXPECT_EQ(DataExtenso(QDate()), "");
    EXPECT_EQ(s(MesExtenso(QDate(2024, 1, 10))), "Janeiro");
    EXPECT_EQ(MesExtenso(QDate()), "");

    const char* dias[] = {"Domingo", "Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira",
                          "Sexta-feira", "Sábado"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s(DiaSemanaExtenso(QDate(2024, 3, 3).addDays(i))), dias[i]);  // 3/3/2024: Sunday
    EXPECT_EQ(DiaSemanaExtenso(QDate()), "");

    EXPECT_EQ(UltimoDiaMes(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(UltimoDiaMes(QDate(2023, 2, 1)), QDate(2023, 2, 28));
    EXPECT_EQ(UltimoDiaMes(QDate(2024, 12, 31)), QDate(2024, 12, 31));
    EXPECT_FALSE(UltimoDiaMes(QDate()).isValid());
}

TEST(Datas, AjustaDiaDataLowersTheDayUntilItExists)
{
    // A two-digit year is read in relation to today, so the clock is fixed: from 2026, "25" is
    // 2025 and "80" is 1980.
    Espera::fixaAgora(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    EXPECT_EQ(AjustaDiaData(31, "04/2024"), QDate(2024, 4, 30));
    EXPECT_EQ(AjustaDiaData(31, "02/2024"), QDate(2024, 2, 29));
    EXPECT_EQ(AjustaDiaData(30, "02/2023"), QDate(2023, 2, 28));
    EXPECT_EQ(AjustaDiaData(5, "01/2025"), QDate(2025, 1, 5));
    // Even a day that no month has is lowered to the last real one.
    EXPECT_EQ(AjustaDiaData(40, "12/2024"), QDate(2024, 12, 31));
    EXPECT_EQ(AjustaDiaData(31, "06/25"), QDate(2025, 6, 30));       // two-digit year near today
    EXPECT_EQ(AjustaDiaData(1, "06/80"), QDate(1980, 6, 1));
    for (const char* mes : {"13/2024", "00/2024", "ab/2024", "2024", "", "1/2/2024"})
        EXPECT_THROW(AjustaDiaData(10, mes), std::runtime_error) << mes;
    // Lowering only goes down, so day 0 has no valid day to reach.
    EXPECT_THROW(AjustaDiaData(0, "01/2024"), std::runtime_error);
    // A null time ends the fixed clock, so it does not carry over into other tests.
    Espera::fixaAgora(QDateTime());
}

TEST(Datas, DataValidaAndHolidays)
{
    EXPECT_TRUE(DataValida("29/02/2024", false));
    EXPECT_FALSE(DataValida("29/02/2023", false));
    EXPECT_TRUE(DataValida("01/01/24", false));
    EXPECT_FALSE(DataValida("32/01/2024", false));
    EXPECT_FALSE(DataValida("1a/01/2024", false));
    EXPECT_FALSE(DataValida("01-01-2024", false));
    EXPECT_FALSE(DataValida("01/01/024", false));          // two or four year digits only
    EXPECT_FALSE(DataValida("  /  /    ", false));
    // The second argument accepts a missing date, and a mask with only its slashes counts as
    // missing. A half-filled one is refused all the same.
    EXPECT_TRUE(DataValida("  /  /    ", true));
    EXPECT_TRUE(DataValida("", true));
    EXPECT_FALSE(DataValida("12/  /    ", true));

    // Holidays are day and month without a year. The result is 2 for Saturday, 1 for Sunday or a
    // holiday, and 0 for other days and for an invalid date.
    const QStringList feriados = {"0101", "2104", "2512"};
    EXPECT_EQ(VerificaFeriado(QDate(2024, 3, 2), feriados), 2);   // Saturday
    EXPECT_EQ(VerificaFeriado(QDate(2024, 3, 3), feriados), 1);   // Sunday
    EXPECT_EQ(VerificaFeriado(QDate(2024, 12, 25), feriados), 1); // Wednesday, Christmas
    EXPECT_EQ(VerificaFeriado(QDate(2026, 4, 21), feriados), 1);  // Tiradentes, any year
    EXPECT_EQ(VerificaFeriado(QDate(2024, 3, 4), feriados), 0);
    EXPECT_EQ(VerificaFeriado(QDate(2024, 3, 4), {}), 0);
    EXPECT_EQ(VerificaFeriado(QDate(), feriados), 0);
}

TEST(Datas, SegundosParaHoras)
{
    struct Caso { qint64 segundos; const char* esperado; };
    // Seconds round to the nearest minute, halves away from zero: 3570 s is 59.5 minutes and
    // becomes 01:00, −30 s becomes −00:01. The lowest qint64 is included because its positive
    // counterpart does not fit the type.
    const Caso casos[] = {
        {0, "00:00"},        {59, "00:01"},      {29, "00:00"},      {30, "00:01"},
        {3600, "01:00"},     {3661, "01:01"},    {3570, "01:00"},    // 59,5 minutes round to the next hour
        {-3661, "-01:01"},   {-30, "-00:01"},    {360000, "100:00"},
        {std::numeric_limits<qint64>::min(), "-2562047788015215:30"},
    };
    for (const Caso& c : casos) EXPECT_EQ(s(SegundosParaHoras(c.segundos)), c.esperado) << c.segundos;
}

TEST(Codigos, ValidaCpfCnpjWarnsOnRefusal)
{
    // Exists before the first call so that it collects the warnings the validators show.
    DialogosRoteiro dialogos;
    EXPECT_TRUE(ValidaCPF("52998224725"));
    EXPECT_TRUE(ValidaCNPJ("11222333000181"));
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    EXPECT_FALSE(ValidaCPF("52998224724"));
    // Eleven equal digits satisfy the check-digit arithmetic, so they need a refusal of their own.
    EXPECT_FALSE(ValidaCPF("11111111111"));
    EXPECT_FALSE(ValidaCNPJ("11222333000180"));
    EXPECT_FALSE(ValidaCNPJ(""));
    // One warning per refusal, in call order; the accepted numbers above added none.
    EXPECT_EQ(dialogos.textos(), QStringList({"CPF Inválido!", "CPF Inválido!", "CNPJ Inválido!", "CNPJ Inválido!"}));
    for (const auto& m : dialogos.mensagens()) EXPECT_EQ(m.icone, Dialogos::Icone::Aviso);
}

TEST(Codigos, NcmStatesAndBradescoDigit)
{
    struct Caso { const char* ncm; const char* esperado; };
    // The result is always ten characters wide: spaces are trimmed, digits after the eighth
    // dropped, and short codes padded. A dot appears only when a digit follows it.
    const Caso ncms[] = {
        {"84713012", "8471.30.12"}, {" 8471301299 ", "8471.30.12"}, {"8471301", "8471.30.1 "},
        {"847130", "8471.30   "}, {"84713", "8471.3    "}, {"8471", "8471      "}, {"", "          "},
    };
    for (const Caso& c : ncms) EXPECT_EQ(s(FormataNCM(c.ncm)), c.esperado) << c.ncm;

    EXPECT_EQ(PegaCodigoUF("RO"), "11");
    EXPECT_EQ(PegaCodigoUF("MG"), "31");
    EXPECT_EQ(PegaCodigoUF("sp"), "35");
    EXPECT_EQ(PegaCodigoUF("DF"), "53");
    EXPECT_EQ(PegaCodigoUF("EX"), "");
    EXPECT_EQ(PegaCodigoUF(""), "");

    // Bradesco's manual: wallet 19, number 00000000002 → 8.
    EXPECT_EQ(DigitoNossoNumeroBradesco(19, 2), "8");
    // The weights 2 to 7 run from the right and start again. Here 2 × 2 + 9 × 7 = 67, and 67 mod
    // 11 is 1.
    EXPECT_EQ(DigitoNossoNumeroBradesco(9, 2), "P");      // sum 67, remainder 1: 10 written "P"
    EXPECT_EQ(DigitoNossoNumeroBradesco(9, 7), "0");      // sum 77, remainder 0: 11 written "0"
    // The wallet has at most two digits and the number at most eleven; 100000000000 is the first
    // value with twelve.
    EXPECT_THROW(DigitoNossoNumeroBradesco(100, 1), std::runtime_error);
    EXPECT_THROW(DigitoNossoNumeroBradesco(-1, 1), std::runtime_error);
    EXPECT_THROW(DigitoNossoNumeroBradesco(9, 100000000000LL), std::runtime_error);
}

TEST(Teclas, DateSlashesAndGridShortcuts)
{
    QLineEdit data;
    // Follows the order of a real key press: the slash is added first, then the typed character
    // goes in.
    auto digita = [&](QChar c) {
        InsereBarraData(&data, c);
        data.insert(QString(c));
    };
    for (QChar c : QStringLiteral("25122024")) digita(c);
    EXPECT_EQ(data.text(), "25/12/2024");
    data.setText("25");
    // Two digits are already there, but only a digit brings in the slash.
    InsereBarraData(&data, 'x');
    EXPECT_EQ(data.text(), "25");
    InsereBarraData(nullptr, '1');

    QPushButton incluir, alterar, excluir;
    int cliques[3] = {0, 0, 0};
    QObject::connect(&incluir, &QPushButton::clicked, [&] { ++cliques[0]; });
    QObject::connect(&alterar, &QPushButton::clicked, [&] { ++cliques[1]; });
    QObject::connect(&excluir, &QPushButton::clicked, [&] { ++cliques[2]; });
    for (char c : std::string("IiAaEe")) EXPECT_TRUE(AtalhoBotoesGrade(c, &incluir, &alterar, &excluir));
    EXPECT_FALSE(AtalhoBotoesGrade('x', &incluir, &alterar, &excluir));
    excluir.setEnabled(false);
    // A disabled or missing button still returns true, because the key was recognised, but no
    // click follows. That is why the counts below stay at 2.
    EXPECT_TRUE(AtalhoBotoesGrade('E', &incluir, &alterar, &excluir));
    EXPECT_TRUE(AtalhoBotoesGrade('A', &incluir, nullptr, &excluir));
    EXPECT_EQ(cliques[0], 2);
    EXPECT_EQ(cliques[1], 2);
    EXPECT_EQ(cliques[2], 2);

    int saidas = 0;
    // Character 19 is the control code of Ctrl+S; the plain letters below must not trigger the
    // exit.
    EXPECT_TRUE(VerificaAtalhoSair(QChar(19)));          // no exit action registered yet: nothing runs
    DefineAcaoSair([&] { ++saidas; });
    EXPECT_TRUE(VerificaAtalhoSair(QChar(19)));
    EXPECT_FALSE(VerificaAtalhoSair('s'));
    EXPECT_FALSE(VerificaAtalhoSair('S'));
    EXPECT_EQ(saidas, 1);
    // The registered action refers to the local saidas, so it has to be removed before this test
    // returns.
    DefineAcaoSair({});
}

TEST(Aguarde, CursorDeEsperaAninhadoVoltaNoUltimoTerminoMesmoComExcecao)
{
    // overrideCursor() returns null when no override is set, so it is tested before shape() is
    // called.
    const auto espera = [] { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; };
    TerminaAguarde();   // without a start: nothing to restore
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Starts nest: the cursor goes back to normal only when each start has had its end.
    IniciaAguarde();
    IniciaAguarde(true);
    EXPECT_TRUE(espera());
    TerminaAguarde();
    EXPECT_TRUE(espera());   // the outer step still runs
    TerminaAguarde();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        // Unwinding destroys a before the catch body runs, which is why the cursor is already
        // restored there.
        Aguarde a;
        EXPECT_TRUE(espera());
        throw std::runtime_error("falhou");
    } catch (const std::runtime_error&) {
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);   // an error message comes with the normal cursor
    }
}

} // namespace
