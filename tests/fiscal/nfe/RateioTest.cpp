// The items' shares of a note's discount, freight and other expenses, as every composer takes
// them: cents, ties to the even cent, the items always adding up to the note.

#include "fiscal/nfe/document/RateioNFe.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

QList<double> reparte(double total, const QList<double>& pesos)
{
    double base = 0, dado = 0;
    for (double p : pesos) base += p;
    QList<double> partes;
    for (int i = 0; i < pesos.size(); ++i) partes << ParteDescontoNFe(total, base, pesos.at(i), i == pesos.size() - 1, dado);
    return partes;
}

} // namespace

TEST(RateioNFe, PartesDoDescontoSomamODescontoDaNota)
{
    struct Caso {
        const char* nome;
        double total;
        QList<double> pesos, partes;
    } casos[] = {
        {"três itens iguais", 10, {10, 10, 10}, {3.33, 3.33, 3.34}},
        {"desconto em valor num só item (ponto de venda)", 5, {0, 5, 0}, {0, 5, 0}},
        {"percentual com quatro casas nos itens", 1, {0.3333, 0.3333, 0.3334}, {0.33, 0.33, 0.34}},
        {"sobra de arredondamento no último sem peso", 0.02, {1, 1, 0}, {0.01, 0.01, 0}},
        {"empate no meio centavo vai ao par", 0.25, {1, 1}, {0.12, 0.13}},
        {"sem desconto", 0, {10, 20}, {0, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QList<double> r = reparte(c.total, c.pesos);
        ASSERT_EQ(r.size(), c.partes.size());
        double soma = 0;
        for (int i = 0; i < r.size(); ++i) {
            EXPECT_NEAR(r.at(i), c.partes.at(i), 1e-9) << i;
            soma += r.at(i);
        }
        EXPECT_NEAR(soma, c.total, 1e-9);
    }
}

TEST(RateioNFe, FreteEOutrasDespesasNaProporcaoDoMovimentoComSobraNoUltimo)
{
    RateioItensNFe r({30, 10, 10, 1}, {30, 0, 10, 1});
    const ParteItemNFe a = r.proximo(10, false), b = r.proximo(10, false), c = r.proximo(10, true);
    EXPECT_NEAR(a.frete, 3.33, 1e-9);
    EXPECT_NEAR(c.frete, 3.34, 1e-9);
    EXPECT_NEAR(a.outras + b.outras + c.outras, 1, 1e-9);
    EXPECT_NEAR(a.desconto + b.desconto + c.desconto, 10, 1e-9);
    EXPECT_NEAR(ImpostoDestinoNFe(2, 10, a), 2 * (10 - a.desconto + a.outras) / 100, 1e-12);
    EXPECT_NEAR(ImpostoNFe(200, 18), 36, 1e-9);
    // A tax of exactly half a cent, written in decimal: to the even cent.
    EXPECT_NEAR(ImpostoNFe(10.15, 10), 1.02, 1e-9);    // 1,015 → 1,02
    EXPECT_NEAR(ImpostoNFe(12.25, 10), 1.22, 1e-9);    // 1,225 → 1,22
}
