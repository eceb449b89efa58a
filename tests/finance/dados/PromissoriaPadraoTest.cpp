// The promissory notes left in the accounts module are what the text preview's "PRO" mode prints
// when its caller gave it none.
#include "framework/formRelVideo.h"
#include "platform/core/Currency.h"
#include "platform/report/SaidaGravada.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <gtest/gtest.h>

// The note is written straight into the accounts module's dataset and the form is told nothing but
// its mode, so whatever text reaches the preview came from that dataset.
TEST(PromissoriaPadrao, ModoPROImprimeAsNotasDoModuloDeContas)
{
    AmbienteFinanceiro amb;
    SaidaGravada saida;
    DataSet* notas = amb.cnt->cdsPromissoria;
    notas->Append();
    const struct {
        // VALOR1 holds the amount in words; the figure goes separately into VALOR as a Currency,
        // where 12000 centavos must print as "R$ 120,00".
        const char* campo;
        const char* valor;
    } campos[] = {{"NUMERO", "000777-1"},        {"VENCIMENTO1", "10/01/2027"}, {"VALOR1", "cento e vinte reais"},
                  {"EMITENTE", "MARIA SOUZA"}, {"DTEMISSAO", "14/12/26"}};
    for (const auto& c : campos) notas->FieldByName(QLatin1String(c.campo)).SetValue(QString::fromUtf8(c.valor));
    notas->FieldByName(QStringLiteral("VALOR")).SetValue(QVariant::fromValue(Currency::deCentavos(12000)));
    notas->Post();

    TformRelVideo form;
    form.Modo = QStringLiteral("PRO");
    form.FormShow();
    form.FormActivate();
    // An assertion, not an expectation: the next line indexes the first preview and its first
    // page.
    ASSERT_EQ(saida.previas.size(), 1u);
    const Relatorio::Pagina& p = saida.previas[0][0];
    EXPECT_EQ(p.acha(QStringLiteral("Nº 000777-1")).size(), 1u);
    EXPECT_EQ(p.acha(QStringLiteral("Valor: R$ 120,00")).size(), 1u);
    EXPECT_EQ(p.acha(QStringLiteral("Emitente: MARIA SOUZA")).size(), 1u);
}
