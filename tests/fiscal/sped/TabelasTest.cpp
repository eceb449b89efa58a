// Validators and converters shared by the SPED writers.
#include "fiscal/files/sped/FisEFDTabelas.h"
#include "fiscal/files/sped/FisTXTClass.h"

#include <gtest/gtest.h>

using namespace FisEFD;

// Pins the table checks and code conversions of FisEFD by calling free functions with literal
// inputs, with no fixture or state passed between the tests. The first test lists yes/no
// validators in a table and compares them in one loop. The second fixes exact results, because the
// converters differ on a value outside their table: some return an empty text, some a fallback
// code, and some throw EFisSPEDFiscalException.
TEST(SpedTabelas, Validadores)
{
    // Each validator runs while this array is being built, so an exception from one of them ends
    // the test before any row is compared. Empty input has no common rule: CNPJ and CPF accept it,
    // while UF, IE and CEP refuse it.
    struct { const char* nome; bool obtido; bool esperado; } casos[] = {
        {"CNPJ vazio", ValidaCNPJ(""), true},
        {"CNPJ válido", ValidaCNPJ("11.222.333/0001-81"), true},
        {"CNPJ com dígito errado", ValidaCNPJ("11222333000182"), false},
        {"CNPJ repetido", ValidaCNPJ("00000000000000"), false},
        {"CPF vazio", ValidaCPF(""), true},
        {"CPF válido", ValidaCPF("529.982.247-25"), true},
        {"CPF errado", ValidaCPF("52998224724"), false},
        {"UF vazia", ValidaUF(""), false},
        {"UF exterior", ValidaUF("EX"), true},
        {"UF inexistente", ValidaUF("XX"), false},
        {"IE vazia", ValidaIE("", "SP"), false},
        {"IE SP", ValidaIE("110.042.490.114", "SP"), true},
        {"IE SP errada", ValidaIE("110042490115", "SP"), false},
        {"IE MG", ValidaIE("0623079040081", "MG"), true},
        {"IE PR", ValidaIE("1234567850", "PR"), true},
        {"IE RS", ValidaIE("2243658792", "RS"), true},
        {"IE RJ", ValidaIE("99999993", "RJ"), true},
        {"IE GO", ValidaIE("10.987.654-7", "GO"), true},
        {"IE BA de oito dígitos", ValidaIE("123456-63", "BA"), true},
        {"IE BA errada", ValidaIE("123456-64", "BA"), false},
        {"IE BA de nove dígitos", ValidaIE("1000003-06", "BA"), true},
        {"IE AP", ValidaIE("030123459", "AP"), true},
        {"IE GO errada", ValidaIE("109876548", "GO"), false},
        {"CEP vazio", ValidaCEP("", "SP"), false},
        {"CEP de SP", ValidaCEP("01310-100", "SP"), true},
        {"CEP de SP em outro estado", ValidaCEP("01310100", "RJ"), false},
        {"município de Brasília", ValidaCodMunicipio(5300108), true},
        {"exterior", ValidaCodMunicipio(9999999), true},
        {"município criado em 2013", ValidaCodMunicipio(1504752), true},
        {"município inexistente", ValidaCodMunicipio(1234567), false},
        {"gênero", ValidaCodGenero("05"), true},
        {"gênero sem zero", ValidaCodGenero("5"), false},
        {"energia classe 08", ValidaCodConsumo("06", "08"), true},
        {"energia classe 09", ValidaCodConsumo("06", "09"), false},
        {"água classe 80", ValidaCodConsumo("29", "80"), true},
        {"modelo 21", ValidaCodConsumo("21", "01"), false},
    };
    // EXPECT_EQ does not stop the loop, so one run reports each failing row by its nome.
    for (auto& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

TEST(SpedTabelas, Conversores)
{
    // The number is a position one below the text, so "013" pairs with 12. By that step 15 would
    // be "016", which is outside the table in both directions: empty text one way, an exception
    // the other.
    EXPECT_EQ(ConverteTextoEmCOD_VER("013"), 12);
    EXPECT_EQ(ConverteCOD_VEREmTexto(12), "013");
    EXPECT_EQ(ConverteCOD_VEREmTexto(15), "");
    // "13" fails although "013" passes, so the leading zero is part of the key.
    for (const char* errado : {"13", "016", ""}) {
        try {
            ConverteTextoEmCOD_VER(errado);
            // Reached only when nothing was thrown; without it, a silent return would pass.
            ADD_FAILURE() << errado;
        } catch (const EFisSPEDFiscalException& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Versão desconhecida. Versao \"%1\" não é um valor válido.").arg(errado));
        }
    }
    EXPECT_EQ(ConverteCstIpiEmTexto(14), "");
    // The argument is a position, not the code itself: 9 gives "49" and 32 gives "99".
    EXPECT_EQ(ConverteCstPisEmTexto(9), "49");
    EXPECT_EQ(ConverteCstPisEmTexto(32), "99");
    EXPECT_EQ(ConverteGrupoTensaoEmTexto(0), "");
    EXPECT_EQ(ConverteGrupoTensaoEmTexto(3), "03");
    EXPECT_EQ(ConverteTipoLigacao(4), 0);
    // Position 2 maps to code 9, and 3 is already out of range.
    EXPECT_EQ(ConverteIndDest(2), 9);
    EXPECT_THROW(ConverteIndDest(3), EFisSPEDFiscalException);
    EXPECT_THROW(ConverteFinDoceEmTexto(4), EFisSPEDFiscalException);
    EXPECT_EQ(ConverteTipoMovEmTexto(8), "OT");
    EXPECT_EQ(ConverteTipoMovEmTexto(9), "");
    EXPECT_EQ(CompletaZeros("1", 2), "01");
    EXPECT_EQ(TabelaCstIcms().size(), 110);
    // "000" sits at position 1, not 0, so inserting an entry before it shifts the positions
    // checked here.
    EXPECT_EQ(TabelaCstIcms().at(1), "000");
    EXPECT_EQ(TabelaCstIcms().at(99), "890");
}
