// Document numbers: published examples pass, and a wrong check digit or a wrong shape never does.
#include "framework/geFuncoes.h"
#include "platform/core/ValidadorDocumento.h"

#include "tests/support/ImprimeQString.h"

#include <gtest/gtest.h>

using namespace ValidadorDocumento;

namespace {

// Every other value of the digit at `posicao` (counted among the digits) must be refused.
void trocaDigitoRecusa(const QString& valido, const QString& uf, int posicaoDigito)
{
    // Positions count from 0 and skip punctuation, so starting at -1 makes the first digit number
    // 0. A position beyond the last digit would end the loop without testing anything, so callers
    // work it out from the digit count.
    int visto = -1;
    for (int i = 0; i < valido.size(); ++i) {
        if (!valido.at(i).isDigit()) continue;
        if (++visto != posicaoDigito) continue;
        // Tries the nine other digits in that place, leaving the mask and the remaining digits as
        // they were. One changed digit must be enough for a refusal.
        for (char d = '0'; d <= '9'; ++d) {
            if (valido.at(i) == QLatin1Char(d)) continue;
            QString errado = valido;
            errado[i] = QLatin1Char(d);
            EXPECT_FALSE(ieValida(errado, uf)) << uf.toStdString() << " " << errado.toStdString();
        }
        return;
    }
}

// Both the masked and the bare form are accepted, and leading zeros count as digits, as in
// "000.000.001-91".
TEST(ValidadorDocumento, CpfAndCnpjPublishedExamples)
{
    for (const char* cpf : {"529.982.247-25", "11144477735", "111.444.777-35", "000.000.001-91"})
        EXPECT_TRUE(cpfValido(cpf)) << cpf;
    for (const char* cnpj : {"11.222.333/0001-81", "11444777000161", "00.394.460/0058-87"})
        EXPECT_TRUE(cnpjValido(cnpj)) << cnpj;
    // Takes the nine base digits and returns the two check digits. For 111444777 the weights 10
    // down to 2 give 162, remainder 8 by 11, so the first digit is 11 - 8 = 3. With that 3
    // appended, weights 11 down to 2 give 204, remainder 6, so the second is 5.
    EXPECT_EQ(digitosCpf("111444777"), "35");
    EXPECT_EQ(digitosCnpj("112223330001"), "81");
}

TEST(ValidadorDocumento, CpfAndCnpjRefusals)
{
    // "-24" has the second check digit wrong and "-15" the first. "111.111.111-11" and the zeros
    // satisfy the check-digit sums, so they need a rule of their own against repeated digits.
    for (const char* cpf : {"529.982.247-24", "529.982.247-15", "111.111.111-11", "000.000.000-00", "5299822472",
                            "529982247250", "", "529.982.247-2X", "abc"})
        EXPECT_FALSE(cpfValido(cpf)) << cpf;
    for (const char* cnpj : {"11.222.333/0001-80", "11.222.333/0001-91", "00.000.000/0000-00", "11111111111111",
                             "1122233300018", "11.222.333/0001-8!"})
        EXPECT_FALSE(cnpjValido(cnpj)) << cnpj;
    // A base of the wrong length or with a letter gives an empty text, so the caller must not take
    // the result for two digits without looking.
    EXPECT_EQ(digitosCpf("12345678"), "");
    EXPECT_EQ(digitosCnpj("1122233300x1"), "");
}

// The state comes first here, but ieValida takes the number first. Both are plain texts, so
// swapping them compiles and merely makes the check fail.
struct CasoIe { const char* uf; const char* ie; };

// Examples published by each state (SINTEGRA's check-digit pages).
const CasoIe kIePublicadas[] = {
    {"AC", "01.004.823/001-12"}, {"AL", "240000048"}, {"AP", "030123459"}, {"AM", "999999990"},
    {"BA", "123456-63"}, {"BA", "612345-57"}, {"BA", "1000003-06"}, {"CE", "06000001-5"}, {"DF", "07300001001-09"},
    {"ES", "999999990"}, {"GO", "10.987.654-7"}, {"MA", "120000385"}, {"MT", "0013000001-9"},
    {"MS", "283115947"}, {"MG", "062.307.904/0081"}, {"PA", "15-999999-5"}, {"PB", "06000001-5"},
    {"PR", "123.45678-50"}, {"PE", "0321418-40"}, {"PE", "18.1.001.0000004-9"}, {"PI", "012345679"},
    {"RJ", "99.999.99-3"}, {"RN", "20.040.040-1"}, {"RN", "20.0.040.040-0"}, {"RS", "224/3658792"},
    {"RO", "101.62521-3"}, {"RO", "0000000062521-3"}, {"RR", "24006628-1"}, {"SC", "251.040.852"},
    {"SP", "110.042.490.114"}, {"SP", "P-01100424.3/002"}, {"SE", "27123456-3"}, {"TO", "29010227836"},
};

TEST(ValidadorDocumento, StateRegistrationPublishedExamples)
{
    for (const CasoIe& c : kIePublicadas) EXPECT_TRUE(ieValida(c.ie, c.uf)) << c.uf << " " << c.ie;
}

TEST(ValidadorDocumento, StateRegistrationWrongCheckDigitsAreRefused)
{
    for (const CasoIe& c : kIePublicadas) {
        QString ie = QString::fromLatin1(c.ie);
        QString uf = QString::fromLatin1(c.uf);
        if (ie.startsWith('P')) {   // rural producer: the 9th digit is the only check digit
            // Position 8 is the 3 in "P-01100424.3/002". The digits after it are not covered by a
            // check digit, so changing the last one would prove nothing.
            trocaDigitoRecusa(ie, uf, 8);
            continue;
        }
        int digitos = int(digitosDocumento(ie).size());
        trocaDigitoRecusa(ie, uf, digitos - 1);
        // Two check digits: the one before the last too.
        const QString doisDigitos = QStringLiteral("AC DF MG PR BA SP");
        if (doisDigitos.contains(uf) || (uf == "PE" && digitos == 9))
            trocaDigitoRecusa(ie, uf, uf == "SP" ? 8 : digitos - 2);
    }
}

TEST(ValidadorDocumento, StateRegistrationShapeRefusals)
{
    const CasoIe casos[] = {
        {"MG", ""}, {"MG", "ISENTO"}, {"SP", "110.042.490.11"}, {"SP", "P-0110042.3/002"},
        {"AC", "02.004.823/001-12"},   // must start with 01
        {"AL", "250000048"},           // must start with 24
        {"AL", "241000048"},           // company type 1 does not exist
        {"MA", "130000385"}, {"PA", "16-999999-5"}, {"RR", "25006628-1"},
        {"GO", "12.987.654-7"},
        {"TO", "29050227836"},         // category 05 does not exist
        {"RJ", "99.999.99-3X"}, {"XX", "999999990"}, {"mg", "062.307.904/0081"},
        {"MG", "062.307.904/0081", }, // valid, kept as control below
    };
    // The loop stops before the last row, which is the valid control. Add new refusals above that
    // row, or they will be expected to pass.
    for (size_t i = 0; i + 1 < std::size(casos); ++i)
        EXPECT_FALSE(ieValida(casos[i].ie, casos[i].uf)) << casos[i].uf << " " << casos[i].ie;
    // The number refused under "mg" passes under "MG", so the lower-case state was the reason for
    // that refusal.
    EXPECT_TRUE(ieValida(casos[std::size(casos) - 1].ie, "MG"));
    EXPECT_TRUE(ieValida("0013000001-9", "MT"));   // shorter numbers of Mato Grosso are zero-filled
    EXPECT_TRUE(ieValida("13000001-9", "MT"));
}

TEST(ValidadorDocumento, StatesAndPostalCodes)
{
    EXPECT_TRUE(ufValida("MG"));
    // "EX" counts as a state code but has no postal codes, so cepValido refuses a CEP for it
    // below.
    EXPECT_TRUE(ufValida("EX"));
    EXPECT_FALSE(ufValida(""));
    EXPECT_FALSE(ufValida("mg"));
    EXPECT_FALSE(ufValida("XX"));

    struct Caso { const char* cep; const char* uf; bool valido; };
    // The rows sit at the edges of the ranges: 72800-000 is GO while 73000-000 is DF, and
    // 69300-000 is RR and refused for AM while 69400-000 is AM. An empty CEP is refused here,
    // although ConfereDocumento lets an empty box pass.
    const Caso casos[] = {
        {"30140-071", "MG", true},  {"01310-100", "SP", true},  {"01310100", "SP", true},
        {"70040-010", "DF", true},  {"73000-000", "DF", true},  {"72800-000", "GO", true},
        {"69300-000", "RR", true},  {"69400-000", "AM", true},  {"69300-000", "AM", false},
        {"68900-000", "AP", true},  {"68900-000", "PA", false}, {"99999-999", "RS", true},
        {"30140-071", "SP", false}, {"00999-999", "SP", false}, {"3014007", "MG", false},
        {"", "MG", false},          {"30140-071", "EX", false}, {"30140-07A", "MG", false},
    };
    for (const Caso& c : casos) EXPECT_EQ(cepValido(c.cep, c.uf), c.valido) << c.cep << " " << c.uf;
}

} // namespace

// What the registers store of a typed CPF, CNPJ or CEP, and what they refuse.
TEST(ValidadorDocumento, DocumentoDigitadoNosCadastros)
{
    // An accepted document gives its bare digits and no message; a refused one gives a message and
    // no digits. An empty box, even one holding just its mask, gives neither. Empty digits
    // therefore do not mean a refusal: recusa has to be read for that.
    const struct {
        TipoDocumento tipo;
        const char* texto;
        const char* digitos;
        const char* recusa;
    } casos[] = {
        {TipoDocumento::CNPJ, "11.222.333/0001-81", "11222333000181", ""},
        {TipoDocumento::CNPJ, " 11222333000181 ", "11222333000181", ""},
        {TipoDocumento::CNPJ, "11.222.333/000", "", "CNPJ Inválido!"},   // cut short
        {TipoDocumento::CNPJ, "11.222.333/0001-80", "", "CNPJ Inválido!"},
        {TipoDocumento::CNPJ, "  .   .   /    -  ", "", ""},                // an empty masked box
        {TipoDocumento::CPF, "529.982.247-25", "52998224725", ""},
        {TipoDocumento::CPF, "111.111.111-11", "", "CPF Inválido!"},
        {TipoDocumento::CPF, "529.982.247-2X", "", "CPF Inválido!"},
        {TipoDocumento::CEP, "01310-100", "01310100", ""},
        {TipoDocumento::CEP, "01310-10", "", "CEP inválido! Digite os 8 algarismos."},
        {TipoDocumento::CEP, "", "", ""},
    };
    for (const auto& c : casos) {
        const DocumentoDigitado d = ConfereDocumento(c.tipo, QString::fromUtf8(c.texto));
        EXPECT_EQ(d.digitos, QString::fromUtf8(c.digitos)) << c.texto;
        EXPECT_EQ(d.recusa, QString::fromUtf8(c.recusa)) << c.texto;
    }
}
