// The batch service invoices of the occupational-medicine instalments on the real engine: the
// taxes withheld by legal-entity clients as the company's total of the period asks, the net
// instalment with its split and tax rows, the "PENDENTE" note queued in the issue batch, and no
// instalment invoiced or reduced twice.
#include "platform/core/Arredondamento.h"
#include "tests/medicina/Clinica.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/occupational/NotasMedicina.h"

#include <gtest/gtest.h>

using namespace NotasMedicina;

namespace {

Currency R(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }

} // namespace

TEST(NotasMedicina, RetencoesPorLimiteDoGrupoETipoDePessoa)
{
    const Aliquotas a{.ir = 1.5, .pisCofins = 4.65, .iss = 2};
    struct Caso {
        const char* nome;
        const char* valor;
        const char* grupo;
        bool juridica, iss;
        const char* ir;
        const char* pis;
        const char* issRetido;
        QString historico;
    };
    const QList<Caso> casos = {
        {"exemplo", "8000.00", "8000.00", true, true, "120.00", "372.00", "160.00", "IR:120,00  PIS/COFINS:372,00  ISS:160,00"},
        {"abaixo do IR", "600.00", "666.86", true, false, "0", "0", "0", ""},
        {"no limite do IR", "600.00", "666.87", true, false, "9.00", "0", "0", "IR:9,00"},
        {"abaixo do PIS", "1000.00", "4999.99", true, false, "15.00", "0", "0", "IR:15,00"},
        {"no limite do PIS", "1000.00", "5000.00", true, false, "15.00", "46.50", "0", "IR:15,00  PIS/COFINS:46,50"},
        {"sem CNPJ retém só o ISS", "1000.00", "0", true, true, "0", "0", "20.00", "  ISS:20,00"},
        {"pessoa física", "8000.00", "8000.00", false, true, "0", "0", "0", ""},
        // 3,00 × 1,5 % = 0,045: kept as 0,04 (ties to even), the note's text shows 0,05.
        {"meio centavo", "3.00", "0", true, true, "0", "0", "0.06", "  ISS:0,06"},
    };
    for (const Caso& c : casos) {
        const Retencao r = Retem(R(c.valor), R(c.grupo), a, c.juridica, c.iss);
        EXPECT_EQ(r.ir, R(c.ir)) << c.nome;
        EXPECT_EQ(r.pisCofins, R(c.pis)) << c.nome;
        EXPECT_EQ(r.iss, R(c.issRetido)) << c.nome;
        EXPECT_EQ(r.total, r.ir + r.pisCofins + r.iss) << c.nome;
        EXPECT_EQ(r.historico, c.historico) << c.nome;
    }
    EXPECT_EQ(Retem(R("8000.00"), R("8000.00"), a, true, true).observacao,
              QStringLiteral("IMPOSTO DE RENDA DE 1,50%: 120,00\rPIS/COFINS/CONT.SOCIAL DE 4,65%: 372,00\rISS RETIDO DE 2,00%: 160,00\r"));
    const Retencao meio = Retem(R("3.00"), R("700.00"), Aliquotas{.ir = 1.5}, true, false);
    EXPECT_EQ(meio.ir, R("0.04"));
    EXPECT_EQ(meio.observacao, QStringLiteral("IMPOSTO DE RENDA DE 1,50%: 0,05\r"));
    EXPECT_EQ(LinhaImpostoAproximado(R("1000.00"), 3.65),
              QStringLiteral("Valor total aproximado dos impostos Federais de acordo com a Lei 12.741/2012: R$ 36,50 (Pis/Cofins)"));
}

TEST(NotasMedicina, PeriodoGeraNotasComRetencoesEParcelaLiquida)
{
    Clinica c;
    // A company with two establishments (one CNPJ root): 5.000,00 due in April between them.
    const int matriz = c.empresa(QStringLiteral("ACME MATRIZ"), QStringLiteral("12345678000190"), "S", "S");
    const int filial = c.empresa(QStringLiteral("ACME FILIAL"), QStringLiteral("12345678000271"), "N", "N", Clinica::OutraCidade);
    const int pequena = c.empresa(QStringLiteral("BETA PEQUENA"), QStringLiteral("99888777000100"), "S", "N", Clinica::OutraCidade);
    const int pessoa = c.empresa(QStringLiteral("CARLOS MEDICO"), QStringLiteral("12345678901"), "S", "S", Clinica::Cidade, "F");
    const int contaMatriz = c.parcela(matriz, "4000.00");
    const int contaFilial = c.parcela(filial, "1000.00");
    const int contaPequena = c.parcela(pequena, "600.00");
    const int contaPessoa = c.parcela(pessoa, "500.00");
    c.parcela(matriz, "300.00", QDate(2025, 5, 10));   // outside the period

    const Resultado r = Gera(QDate(2025, 4, 1), QDate(2025, 4, 30));
    EXPECT_EQ(r.processados, (QStringList{"ACME MATRIZ", "BETA PEQUENA", "CARLOS MEDICO"}));   // the branch's contract asks no notes
    // 4.000,00: IR 60,00, PIS/COFINS 186,00, ISS 80,00 (2 % of the city's service) withheld.
    EXPECT_EQ(c.conta(contaMatriz), QStringLiteral("3674.00|V.BRUTO:4.000,00  IR:60,00  PIS/COFINS:186,00  ISS|2755.50 918.50|"
                                                   "IR=60.00I ISS=80.00I PIS/COFINS=186.00I VALOR BRUTO=4000.00T"));
    EXPECT_EQ(c.nota(contaMatriz), QStringLiteral("PENDENTE|3674.00|326.00|3|2|4000.00|-|5933|%1-01|1|4|4000.00|2.00|E").arg(contaMatriz));
    EXPECT_EQ(c.observacao(contaMatriz),
              QStringLiteral("IMPOSTO DE RENDA DE 1,50%: 60,00\rPIS/COFINS/CONT.SOCIAL DE 4,65%: 186,00\rISS RETIDO DE 2,00%: 80,00"));
    // 600,00 of a company whose April total is 600,00: nothing withheld, the instalment untouched,
    // the ISS of the service outside the city on the note and the approximate-tax line.
    EXPECT_EQ(c.conta(contaPequena), QStringLiteral("600.00||450.00 150.00|"));
    EXPECT_EQ(c.nota(contaPequena), QStringLiteral("PENDENTE|600.00|0.00|3|2|600.00|18.00|5933|%1-01|1|5|600.00|3.00|E").arg(contaPequena));
    EXPECT_EQ(c.observacao(contaPequena),
              QStringLiteral("Valor total aproximado dos impostos Federais de acordo com a Lei 12.741/2012: R$ 21,90 (Pis/Cofins)"));
    // A natural person: nothing withheld, even with RETERISS.
    EXPECT_EQ(c.conta(contaPessoa), QStringLiteral("500.00||375.00 125.00|"));
    EXPECT_EQ(c.m.numero(QStringLiteral("SELECT COUNT(*) FROM ENS_LOTENOTA")), 3);

    // Again: nothing is invoiced or reduced a second time.
    EXPECT_TRUE(Gera(QDate(2025, 4, 1), QDate(2025, 4, 30)).notas.isEmpty());
    EXPECT_EQ(c.m.numero(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")), 3);
    EXPECT_TRUE(c.conta(contaMatriz).startsWith(QStringLiteral("3674.00|")));

    // The branch is issued alone; its company's April total still counts the matrix at its gross
    // value (5.000,00 in all).
    EXPECT_EQ(Gera(QDate(2025, 4, 10), QDate(2025, 4, 10), contaFilial).notas.size(), 1);
    EXPECT_EQ(c.conta(contaFilial).section('|', 0, 1), QStringLiteral("938.50|V.BRUTO:1.000,00  IR:15,00  PIS/COFINS:46,50"));

    // The matrix's note excluded for good: invoiced again from its gross value, reduced once.
    c.m.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = (SELECT ID_MOVIMENTO FROM TRB_CONTA_NOTA "
                                 "WHERE ID_CONTA = ?)"),
                  {contaMatriz});
    EXPECT_EQ(Gera(QDate(2025, 4, 1), QDate(2025, 4, 30)).processados, QStringList{"ACME MATRIZ"});
    EXPECT_EQ(c.conta(contaMatriz), QStringLiteral("3674.00|V.BRUTO:4.000,00  IR:60,00  PIS/COFINS:186,00  ISS|2755.50 918.50|"
                                                   "IR=60.00I ISS=80.00I PIS/COFINS=186.00I VALOR BRUTO=4000.00T"));
}
