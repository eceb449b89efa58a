/*
 * Checks the calculator first as plain functions, then through its window. Parcela and
 * JurosCompostos return either a result or a Recusa holding a message and the name of the input at
 * fault. The window test enters the second instalment example by hand and expects the same
 * figures, formatted with decimal commas. It also shows a refusal sending the focus back to the
 * field concerned.
 */
#include "finance/formCalculadoraFin.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

// The financial calculator: the averaged compound shares of a financed sale and compound interest,
// with the examples the users check it by, and the inputs it cannot compute.

using namespace CalculadoraFin;

TEST(CalculadoraFinanceira, ExemplosDeParcelamento)
{
    struct Caso {
        double valor;
        int n;
        double taxa, entrada;
        int parcelas;
        double parcela, total;
    };
    // Second row: 1200 less 200 down leaves 1000 over two payments, 1000 × 1.1 / 2 = 550 and 1000
    // × 1.21 / 2 = 605, averaging 577.50; the total is 200 + 2 × 577.50 = 1355. The last row fixes
    // the rounding order: the share is rounded first, so the total is 3 × 340.04 = 1020.12 and not
    // 1020.13.
    const Caso casos[] = {
        {1000, 2, 10, 0, 2, 577.50, 1155.00},    // payments 550.00 and 605.00, averaged
        {1200, 3, 10, 200, 2, 577.50, 1355.00},  // the down payment is the first of three
        {1000, 1, 2, 0, 1, 1020.00, 1020.00},
        {1000, 3, 1, 0, 3, 340.04, 1020.12},     // (1.01 + 1.0201 + 1.030301) × 1000 / 9 = 340.0444…
    };
    for (const Caso& c : casos) {
        // The sum labels the failing row: 1002, 1203, 1001 and 1003 are all different.
        SCOPED_TRACE(c.valor + c.n);
        const auto r = Parcela(c.valor, c.n, c.taxa, c.entrada);
        // ASSERT stops here on a refusal, since std::get on the wrong alternative would throw.
        ASSERT_TRUE(std::holds_alternative<Parcelamento>(r));
        const auto& p = std::get<Parcelamento>(r);
        EXPECT_EQ(p.parcelas, c.parcelas);
        EXPECT_DOUBLE_EQ(p.parcela, c.parcela);
        EXPECT_DOUBLE_EQ(p.total, c.total);
    }
    // 1000 × 1.1 × 1.1 = 1210.
    EXPECT_DOUBLE_EQ(std::get<double>(JurosCompostos(1000, 2, 10)), 1210.0);
}

TEST(CalculadoraFinanceira, EntradasRecusadas)
{
    struct Caso {
        double valor;
        int n;
        double taxa, entrada;
        const char* mensagem;
        const char* campo;
    };
    // A row spoils one input, or one combination of inputs, and leaves the others valid, so the
    // message and field can come from one check only.
    const Caso casos[] = {
        {0, 2, 10, 0, "Valor inválido!!!", "VALOR"},
        {1000, 0, 10, 0, "Nº Prestação inválido!!!", "NUMPRESTACAO"},
        {1000, 2, 0, 0, "Taxa inválida!!!", "TAXA"},
        // One instalment that is the down payment leaves nothing to divide by.
        {1000, 1, 10, 100, "Com entrada, informe pelo menos 2 prestações!!!", "NUMPRESTACAO"},
        {1000, 2, 10, -5, "Valor de entrada inválido!!!", "ENTRADA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        const auto r = Parcela(c.valor, c.n, c.taxa, c.entrada);
        ASSERT_TRUE(std::holds_alternative<Recusa>(r));
        EXPECT_EQ(std::get<Recusa>(r).mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(std::get<Recusa>(r).campo, QLatin1String(c.campo));
    }
    EXPECT_TRUE(std::holds_alternative<Recusa>(JurosCompostos(1000, 2, 0)));
}

TEST(JanelaCalculadoraFinanceira, PeloMenuNosDoisModos)
{
    AmbienteFinanceiro a;
    const QStringList menu{QStringLiteral("Utilitários"), QStringLiteral("Calculadora Financeira")};
    PrincipalTeste p(a);
    // One answer for each of the three menu calls below: 1 opens the instalment mode, 2 compound
    // interest, and 0 closes the question.
    a.dialogos.escolhe(1).escolhe(2).escolhe(0);
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.digita(QStringLiteral("edtValor"), QStringLiteral("1200"));
        t.digita(QStringLiteral("edtNumPrestacao"), QStringLiteral("1"));
        t.digita(QStringLiteral("edtTaxa"), QStringLiteral("10"));
        t.digita(QStringLiteral("edtEntrada"), QStringLiteral("200"));
        t.clica(QStringLiteral("Calcular"));
        // One instalment with a down payment is refused, and the focus lands on the field to
        // correct.
        EXPECT_EQ(t.focado(), QStringLiteral("edtNumPrestacao"));
        t.digita(QStringLiteral("edtNumPrestacao"), QStringLiteral("3"));
        t.clica(QStringLiteral("Calcular"));
        EXPECT_EQ(t.texto(QStringLiteral("edtValorParcela")), QStringLiteral("577,50"));
        // The label counts the payments after the down payment, so 3 instalments show as 2.
        EXPECT_EQ(t.texto(QStringLiteral("lblValorParcela")), QStringLiteral("(+) 2 parcela(s) de"));
        EXPECT_EQ(t.texto(QStringLiteral("edtTotal")), QStringLiteral("1.355,00"));
        t.clica(QStringLiteral("Novo cálculo"));
        EXPECT_EQ(t.texto(QStringLiteral("edtTotal")), QString());
    }));
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Juros Compostos"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("edtEntrada")));
        t.digita(QStringLiteral("edtValor"), QStringLiteral("1000"));
        t.digita(QStringLiteral("edtNumPrestacao"), QStringLiteral("2"));
        t.digita(QStringLiteral("edtTaxa"), QStringLiteral("10"));
        t.clica(QStringLiteral("Calcular"));
        EXPECT_EQ(t.texto(QStringLiteral("edtTotal")), QStringLiteral("1.210,00"));
    }));
    p.menu(menu);
    p.menu(menu);
    p.menu(menu);   // the question closed: nothing opens
    EXPECT_EQ(a.dialogos.janelas(), (QStringList{QStringLiteral("formCalculadoraFin"), QStringLiteral("formCalculadoraFin")}));
    const QString pergunta = QStringLiteral("Informe o tipo de Cálculo:");
    // The order matters: the refusal falls between the first and second questions because it is
    // raised inside the first window.
    EXPECT_EQ(a.dialogos.textos(), (QStringList{pergunta, QStringLiteral("Com entrada, informe pelo menos 2 prestações!!!"), pergunta, pergunta}));
}
