// State codes, access keys and the code validators.

#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/Utilitarios.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace nfe;

TEST(Estados, ConversoesDeCodigoESigla)
{
    EXPECT_EQ(CodigoUFParaSigla(35), QStringLiteral("SP"));
    EXPECT_EQ(CodigoUFParaSigla(90), QString());
    // The two conversions differ on purpose in this test: CUFParaUF gives DF for 90 and 91, while
    // CodigoUFParaSigla has no state for 90.
    EXPECT_EQ(CUFParaUF(90), QStringLiteral("DF"));
    EXPECT_EQ(CUFParaUF(91), QStringLiteral("DF"));
    EXPECT_EQ(CUFParaUF(99), QString());
    EXPECT_EQ(UFParaCUF(QStringLiteral("SP")), 35);
    // EX is a valid abbreviation but has no number here, so 0 covers both it and unknown text.
    // Case matters: "sp" is unknown.
    EXPECT_EQ(UFParaCUF(QStringLiteral("EX")), 0);
    EXPECT_EQ(UFParaCUF(QStringLiteral("sp")), 0);
    EXPECT_TRUE(ValidarUF(QStringLiteral("EX")));
    EXPECT_FALSE(ValidarUF(QStringLiteral("S")));
    // Unlike UFParaCUF, this one reports an unknown abbreviation as -1.
    EXPECT_EQ(SiglaParaCodigoUF(QStringLiteral("XX")), -1);
    EXPECT_EQ(SiglaParaCodigoUF(QStringLiteral("TO")), 17);
    EXPECT_TRUE(ValidarCodigoUF(91));
    EXPECT_FALSE(ValidarCodigoUF(1));
}

TEST(ChaveAcesso, DigitoEComposicaoConferemComExemploPublicado)
{
    // Example key of the technical note on the technical responsible (check digit 7).
    const QString chave = QStringLiteral("41180678393592000146558900000006041028190697");
    // Starts at a value no check digit can have, so the 7 must come from the call.
    int dv = -1;
    EXPECT_TRUE(CalcularDigitoChave(dv, chave.left(43)));
    EXPECT_EQ(dv, 7);
    EXPECT_TRUE(ValidarChave(chave));
    // The key reads 41 | 1806 | 78393592000146 | 55 | 890 | 000000604 | 1 | 02819069 | 7: state,
    // year and month, CNPJ, model, series, number, emission type, code and check digit.
    // Punctuation in the CNPJ is dropped, the day of the date does not enter, and numbers are
    // padded with zeros.
    EXPECT_EQ(GerarChaveAcesso(41, QStringLiteral("78.393.592/0001-46"), 890, EncodeDate(2018, 6, 15), 604, 1,
                               2819069, 55),
              chave);
    EXPECT_EQ(ExtrairModeloChave(chave), QStringLiteral("55"));
    EXPECT_EQ(ExtrairSerieChave(chave), 890);
    EXPECT_EQ(ExtrairCodigoChave(chave), 2819069);
    EXPECT_EQ(ExtrairTipoEmissaoChave(chave), 1);
    EXPECT_EQ(ExtrairUFChave(chave), 41);
    EXPECT_EQ(ExtrairCNPJChave(chave), QStringLiteral("78393592000146"));
    // Other characters are removed before grouping by four, so the 44 digits of a key make 11
    // groups with 10 blanks.
    EXPECT_EQ(FormataChaveAcesso(QStringLiteral("4118.0678.3935")), QStringLiteral("4118 0678 3935"));
    EXPECT_EQ(FormataChaveAcesso(chave).count(QLatin1Char(' ')), 10);
    EXPECT_EQ(CalcularHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), chave),
              QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
}

TEST(ChaveAcesso, ChavesErradasSaoRecusadas)
{
    const QString boa = QStringLiteral("41180678393592000146558900000006041028190697");
    // Computes a matching check digit for an altered 43-digit base, so that the refusal is due to
    // the altered field and not to a stale digit.
    auto comDigito = [](QString base43) {
        int dv = 0;
        CalcularDigitoChave(dv, base43);
        return base43 + QString::number(dv);
    };
    // Each splice keeps the length at 43 before the digit is added: for month 13, 4 + 2 + 37.
    // Series 920 calls for a CPF in the issuer field, and the CNPJ left there does not serve as
    // one.
    const struct { const char* caso; QString chave; } ruins[] = {
        {"digito trocado", boa.left(43) + u'8'},
        {"43 digitos", boa.left(43)},
        {"45 digitos", boa + u'0'},
        {"UF inexistente", comDigito(QStringLiteral("99") + boa.mid(2, 41))},
        {"mes 13", comDigito(boa.left(4) + QStringLiteral("13") + boa.mid(6, 37))},
        {"CNPJ invalido", comDigito(boa.left(6) + QStringLiteral("78393592000147") + boa.mid(20, 23))},
        {"serie de CPF sem CPF valido", comDigito(boa.left(22) + QStringLiteral("920") + boa.mid(25, 18))},
        {"vazia", QString()},
    };
    for (const auto& r : ruins)
        EXPECT_FALSE(ValidarChave(r.chave)) << r.caso;
    // A CPF issuer: series 920 with the CPF in positions 10-20.
    EXPECT_TRUE(ValidarChave(comDigito(QStringLiteral("3524050005299822472555920000000001112345678"))));
    // A base of the wrong length must return false and also overwrite the -1 with 0.
    int dv = -1;
    EXPECT_FALSE(CalcularDigitoChave(dv, boa.left(42)));
    EXPECT_EQ(dv, 0);
}

TEST(ChaveAcesso, CodigoAleatorioEvitaNumeroESequencias)
{
    // The code may not repeat the note's number. 1234567 is refused like 12345678, being the run
    // 01234567 once padded to eight digits; 12345679 breaks the run and passes.
    EXPECT_FALSE(ValidarCodigoDFe(15, 15));
    EXPECT_FALSE(ValidarCodigoDFe(12345678, 1));
    EXPECT_FALSE(ValidarCodigoDFe(1234567, 1));
    EXPECT_TRUE(ValidarCodigoDFe(12345679, 1));
    int sorteios = 0;
    // The first three draws are refused in turn, as the note's own number, a repeated digit and a
    // sequence, so the generator has to draw again until 4242.
    const int sequencia[] = {77, 11111111, 12345678, 4242};
    DefinirSorteioCodigoDFe([&] { return sequencia[sorteios++]; });
    EXPECT_EQ(GerarCodigoDFe(77), 4242);
    // The installed function refers to local variables of this test, so it must be removed before
    // they go out of scope.
    DefinirSorteioCodigoDFe({});
    // An 11-digit CPF is padded with three zeros to fill the 14 places of the issuer. The code is
    // given as 0, and the eight digits at offset 35 must then hold one valid for number 10.
    const QString chave = GerarChaveAcesso(35, QStringLiteral("52998224725"), 1, EncodeDate(2024, 1, 5), 10, 1, 0, 65);
    EXPECT_EQ(chave.mid(6, 14), QStringLiteral("00052998224725"));
    EXPECT_TRUE(ValidarCodigoDFe(chave.mid(35, 8).toInt(), 10));
}

TEST(Documentos, CPFECNPJ)
{
    for (const char* v : {"529.982.247-25", "11144477735", "00000000191"})
        EXPECT_TRUE(ValidarCPF(QString::fromLatin1(v))) << v;
    // Eleven equal digits satisfy the check arithmetic (the first sum is 54, 54 mod 11 is 10,
    // digit 1), so they need a refusal of their own. The others have a wrong digit or the wrong
    // length.
    for (const char* v : {"52998224724", "11111111111", "1234567890", "", "529982247255"})
        EXPECT_FALSE(ValidarCPF(QString::fromLatin1(v))) << v;
    for (const char* v : {"11.222.333/0001-81", "11444777000161", "00000000000191", "78393592000146"})
        EXPECT_TRUE(ValidarCNPJ(QString::fromLatin1(v))) << v;
    // Fourteen zeros also satisfy the arithmetic, with both digits 0, and are refused all the
    // same.
    for (const char* v : {"11222333000182", "00000000000000", "1122233300018", ""})
        EXPECT_FALSE(ValidarCNPJ(QString::fromLatin1(v))) << v;
}

TEST(Documentos, InscricaoEstadualDeCadaEstado)
{
    // Valid registrations from each state authority's published examples; the invalid one of
    // each state is the same number with its check digit changed (the last character, or the one
    // at `digito` counted from the end).
    const struct { const char* uf; const char* ie; int digito = 1; } validas[] = {
        {"AC", "01.004.823/001-12"}, {"AL", "240000048"}, {"AP", "030123459"}, {"AM", "04.293.368-4"},
        {"BA", "123456-63"}, {"BA", "1000003-06"}, {"CE", "06000001-5"}, {"DF", "07300001001-09"},
        {"ES", "082560013"}, {"GO", "10.987.654-7"}, {"MA", "120000385"}, {"MT", "0013000001-9"},
        {"MS", "283115947"}, {"MG", "062.307.904/0081"}, {"PA", "15-999999-5"}, {"PB", "06000001-5"},
        {"PR", "123.45678-50"}, {"PE", "0321418-40"}, {"PE", "18.1.001.0000004-9"}, {"PI", "012345679"},
        {"RJ", "99.999.99-3"}, {"RN", "20.040.040-1"}, {"RN", "20.0.040.040-0"}, {"RS", "224/3658792"},
        {"RO", "0000000062521-3"}, {"RO", "101.62521-3"}, {"RR", "24006628-1"}, {"SC", "251.040.852"},
        {"SP", "110.042.490.114"}, {"SP", "P-01100424.3/002", 5}, {"SE", "27123456-3"}, {"TO", "29.01.022783-6"}};
    QStringList estados;
    for (const auto& v : validas) {
        const QString ie = QString::fromLatin1(v.ie);
        const QString uf = QString::fromLatin1(v.uf);
        estados << uf;
        EXPECT_TRUE(ValidarIE(ie, uf)) << v.uf << " " << v.ie;
        QString errada = ie;
        // Refers to a character inside the copy, so the change lands in errada while ie keeps the
        // valid text. For "P-01100424.3/002" the fifth from the end is the 3.
        QChar& dv = errada[errada.size() - v.digito];
        // The next digit, with 9 wrapping to 0, is sure to differ from the right one.
        dv = QChar('0' + (dv.digitValue() + 1) % 10);
        EXPECT_FALSE(ValidarIE(errada, uf)) << v.uf << " " << qPrintable(errada);
    }
    // Some states appear more than once, for their different formats; 27 distinct ones are the 26
    // states and the Federal District, so a state dropped from the table is noticed.
    estados.removeDuplicates();
    EXPECT_EQ(estados.size(), 27);
    // The word for an exempt taxpayer is accepted, but an empty text is not. A number valid in São
    // Paulo fails under another state's rule or an unknown state.
    EXPECT_TRUE(ValidarIE(QStringLiteral("ISENTO"), QStringLiteral("SP")));
    EXPECT_FALSE(ValidarIE(QStringLiteral("110042490114"), QStringLiteral("RJ")));
    EXPECT_FALSE(ValidarIE(QStringLiteral("110042490114"), QStringLiteral("XX")));
    EXPECT_FALSE(ValidarIE(QString(), QStringLiteral("SP")));
}

TEST(Documentos, GTIN)
{
    // The validators return a message, and an empty one means valid. For 7894900011517,
    // alternating weights 1 and 3 give 31 + 3×14 = 73, and 7 completes the 80. Lengths 8, 12, 13
    // and 14 are covered.
    for (const char* v : {"7894900011517", "78935761", "036000291452", "17894900011514"})
        EXPECT_TRUE(ValidarGTIN(QString::fromLatin1(v)).isEmpty()) << v;
    for (const char* v : {"7894900011518", "789490001151", "ABC", "", "SEM GTIN"})
        EXPECT_FALSE(ValidarGTIN(QString::fromLatin1(v)).isEmpty()) << v;

    // Prefixes: Brazil, a UPC and a case code are trade items; in-store and coupon codes are not.
    for (const char* v : {"7894900011517", "036000291452", "17894900011514", "9780306406157"})
        EXPECT_TRUE(ValidarPrefixoGTIN(QString::fromLatin1(v)).isEmpty()) << v;
    // These have correct check digits (2000123000008 sums to 12, and 8 completes the 20), so only
    // the prefix can refuse them.
    for (const char* v : {"2000123000008", "9812345678902", "0212345678909"})
        EXPECT_FALSE(ValidarPrefixoGTIN(QString::fromLatin1(v)).isEmpty()) << v;
    // The prefix is a good one here; the wrong check digit still makes the call return a message.
    EXPECT_FALSE(ValidarPrefixoGTIN(QStringLiteral("7894900011518")).isEmpty());
}

TEST(CodigosDiversos, TodoMunicipioDoIBGEValida)
{
    QFile f(QStringLiteral(BALCORA_FONTES "/platform/core/dados/municipios.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextStream in(&f);
    // The first line is skipped as the heading; each later one starts with the code.
    in.readLine();
    int total = 0;
    while (!in.atEnd()) {
        const int codigo = in.readLine().section(QLatin1Char(';'), 0, 0).toInt();
        EXPECT_TRUE(ValidarMunicipio(codigo)) << codigo;
        ++total;
    }
    // Guards against an empty or shortened table, with which the loop would prove little or
    // nothing.
    EXPECT_GT(total, 5500);
    EXPECT_TRUE(ValidarMunicipio(9999999));
    EXPECT_FALSE(ValidarMunicipio(3500001));   // digits 3-6 "0000"
    EXPECT_FALSE(ValidarMunicipio(3550307));   // check digit
    EXPECT_FALSE(ValidarMunicipio(2201911));   // special prefix, not one of the listed codes
    EXPECT_FALSE(ValidarMunicipio(355030));
}

TEST(CodigosDiversos, PaisesSuframaServicosEModelos)
{
    // Three answers: 1 for a listed code, 0 for a right check digit that is not listed, -1 for a
    // wrong check digit.
    EXPECT_EQ(ValidarCodigoPais(1058), 1);
    EXPECT_EQ(ValidarCodigoPais(1504), 1);
    EXPECT_EQ(ValidarCodigoPais(1066), 0);    // right check digit, not listed
    EXPECT_EQ(ValidarCodigoPais(1059), -1);
    // Weights 2 to 9 from the right over 10104010 give 39; 39 mod 11 is 6, and 11 − 6 gives the
    // final 5.
    EXPECT_TRUE(ValidarSUFRAMA(QStringLiteral("101040105")));
    EXPECT_FALSE(ValidarSUFRAMA(QStringLiteral("101040106")));
    EXPECT_FALSE(ValidarSUFRAMA(QStringLiteral("1010401")));
    EXPECT_FALSE(ValidarItemListaServicos(714));
    // Items come from a list, not a range: 1707 is refused right beside the accepted 1708.
    EXPECT_FALSE(ValidarItemListaServicos(1707));
    EXPECT_TRUE(ValidarItemListaServicos(1708));
    EXPECT_TRUE(ValidarItemListaServicos(3501));
    EXPECT_FALSE(ValidarItemListaServicos(3502));
    // Whether model 2 may be referenced depends on the layout version: refused in 3.10, accepted
    // in 4.00.
    EXPECT_FALSE(ValidarModeloNFReferenciada(2, 3.10));
    EXPECT_TRUE(ValidarModeloNFReferenciada(2, 4.00));
    EXPECT_TRUE(ValidarNumeros(QStringLiteral("0123")));
    EXPECT_FALSE(ValidarNumeros(QString()));
}
