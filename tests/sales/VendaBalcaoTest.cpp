// The counter sale's credit check: which customers may pay with cheque or store credit without the
// credit desk, what the warning says and the reason a request records.
#include "sales/VendaBalcao.h"

#include <gtest/gtest.h>

namespace {

// Feeds invented customer figures to AvaliaCreditoBalcao under one fixed set of rules and checks
// the flags, reason, warning and permission that come back; a last table checks how typed product
// codes are normalised. The rules are returned by value, so a test can change its own copy without
// touching the others. Neither a database nor a window is involved.
RegrasCreditoBalcao regras()
{
    RegrasCreditoBalcao r;
    r.testarLimite = true;
    r.categoriaInativo = 9;
    r.categoriaBloqueada = 7;
    r.diasAtraso = 30;
    r.diasInativo = 180;
    r.variasNotasAtivas = 3;
    return r;
}

TEST(CreditoBalcao, BandeirasMotivoEQuemPodeUsarCredito)
{
    struct Caso {
        const char* nome;
        FigurasCreditoCliente f;
        Currency liquido;
        const char* bandeiras;
        const char* motivo;
        bool pode;
    };
    FigurasCreditoCliente limpo;
    FigurasCreditoCliente atraso;
    // Exactly the rule's 30 days already counts as overdue; the blocked customer below has 29 and
    // so gets "B" without "A".
    atraso.maiorAtraso = 30;
    atraso.valorAtraso = Currency(80);
    FigurasCreditoCliente inativo;
    // 200 days is past the rule's 180, yet this flag only informs: credit stays allowed.
    inativo.diasInativo = 200;
    FigurasCreditoCliente bloqueado;
    bloqueado.categoria = 7;
    bloqueado.maiorAtraso = 29;
    FigurasCreditoCliente notas;
    notas.notasAbertas = Currency(10);
    FigurasCreditoCliente limite;
    // 400,00 open plus a sale of 100,00 equals the limit and passes; 100,01 makes 500,01 and is
    // refused.
    limite.limite = Currency(500);
    limite.valorAberto = Currency(400);
    const Caso casos[] = {
        {"sem restrição", limpo, Currency(100), "", "", true},
        {"atraso no limite de dias", atraso, Currency(100), "A", "CLIENTE EM ATRASO", false},
        {"só inativo ainda compra a prazo", inativo, Currency(100), "I", "ULTIMA COMPRA HÁ MAIS DE 180 DIAS", true},
        {"categoria bloqueada, atraso abaixo do limite", bloqueado, Currency(100), "B", "CLIENTE BLOQUEADO", false},
        {"outras notas ativas", notas, Currency(100), "V", "CLIENTE COM NOTA ATIVA OU CONDICIONAL", false},
        {"limite exato cabe", limite, Currency(100), "", "", true},
        {"um centavo acima do limite", limite, Currency::deCentavos(10001), "L", "LIMITE DE CREDITO ESTOURADO", false},
    };
    for (const Caso& c : casos) {
        const AnaliseCreditoBalcao a = AvaliaCreditoBalcao(c.f, regras(), c.liquido);
        // The customer's name is printed on failure, as the table's cases share these lines.
        EXPECT_EQ(a.bandeiras, QLatin1String(c.bandeiras)) << c.nome;
        EXPECT_EQ(a.motivo, QString::fromUtf8(c.motivo)) << c.nome;
        EXPECT_EQ(a.podeUsarCredito, c.pode) << c.nome;
    }
}

TEST(CreditoBalcao, AvisoDoLimiteECategoriaInativa)
{
    FigurasCreditoCliente f;
    f.limite = Currency(500);
    f.valorAberto = Currency(300);
    // Within the limit: an informational warning with the limit only.
    AnaliseCreditoBalcao a = AvaliaCreditoBalcao(f, regras(), Currency(100));
    EXPECT_TRUE(a.aviso.startsWith(QStringLiteral("LIMITE DE CRÉDITO: 500,00"))) << a.aviso.toStdString();
    EXPECT_TRUE(a.motivo.isEmpty());
    // Beyond it: the figures of the limit text, the excess last.
    a = AvaliaCreditoBalcao(f, regras(), Currency(250));
    EXPECT_TRUE(a.aviso.startsWith(QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!")));
    EXPECT_TRUE(a.aviso.endsWith(QStringLiteral("VALOR ACIMA DO LIMITE: 50,00")));
    // The open value excludes the sale under test: 300,00, although 300,00 + 250,00 is what
    // exceeds the limit by 50,00.
    EXPECT_EQ(a.valorAberto, Currency(300));

    // The inactive category refuses credit, unlike the days without buying. A sale of 1,00 keeps
    // the total at 301,00, within the limit, so the category alone decides.
    f.categoria = 9;
    a = AvaliaCreditoBalcao(f, regras(), Currency(1));
    EXPECT_TRUE(a.clienteInativo);
    EXPECT_FALSE(a.podeUsarCredito);
    // Without the credit test every customer may use the credit forms, the inactive one too.
    RegrasCreditoBalcao sem = regras();
    sem.testarLimite = false;
    a = AvaliaCreditoBalcao(f, sem, Currency(100000));
    EXPECT_FALSE(a.clienteInativo);
    EXPECT_TRUE(a.podeUsarCredito);
    EXPECT_TRUE(a.aviso.isEmpty());
}

} // namespace

namespace {

TEST(CodigoBalcao, ProdutoDeSeisDigitosEGrade)
{
    // The digits before the letters are padded to six, outer spaces are dropped, and a code
    // already padded stays as it is. The long code loses its last digit and ends at sixteen
    // characters.
    const std::pair<const char*, const char*> casos[] = {
        {"123UN", "000123UN"}, {"000123UN", "000123UN"}, {" 45UP ", "000045UP"}, {"12U1234567890", "000012U123456789"}, {"000123", "000123"}};
    for (auto [digitado, esperado] : casos) EXPECT_EQ(NormalizaCodigoBalcao(QLatin1String(digitado)), QLatin1String(esperado)) << digitado;
}

} // namespace
