// The profit statement over a seeded month: cost, profit, markup and profit percentage per note
// (no cost, below cost, value 0), the open period, the spread over payment species with the
// surcharge as expense; and the window from its menu with its packing-list filter.
#include "platform/report/SaidaGravada.h"
#include "sales/reports/LucroVendas.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

// Seeds four closed notes on days 5 to 8, each standing for one edge of the profit sums: an item
// without a cost, no items, a sale below cost and a value of zero. The first note also has two
// instalments, which matter once the statement is split by payment species.
struct LucroMes : ::testing::Test {
    MesVendas m;
    int n1 = 0;

    void SetUp() override
    {
        const int g = m.grupo(QStringLiteral("ESCRITA"));
        const int caneta = m.produto(QStringLiteral("CANETA"), g), caderno = m.produto(QStringLiteral("CADERNO"), g);
        // Goods 280.00 plus a surcharge of 20.00 make a note value of 300.00. The surcharge comes
        // back later as the expense of the split by species.
        n1 = m.notaFechada({m.ana, m.avista, 280, 0, 20, 0, {}, m.dia(5)});
        m.itemCusto(n1, caneta, 10, 10, 5);
        // No cost is recorded for this item, and it adds nothing to the note's cost: 10 × 5.00 =
        // 50.00 comes from the pens alone.
        m.itemCusto(n1, caderno, 18, 10, std::nullopt);
        m.notaFechada({m.ana, m.avista, 100, 0, 0, 0, {}, m.dia(6)});          // no goods lines: no cost
        const int abaixo = m.notaFechada({m.ana, m.avista, 40, 0, 0, 0, {}, m.dia(7)});
        m.itemCusto(abaixo, caneta, 10, 4, 5);                                    // sold below cost
        m.notaFechada({m.ana, m.avista, 0, 0, 0, 0, {}, m.dia(8)});              // value 0
        // N1 paid half in cash, half by cheque.
        for (const auto& [id, forma] : {std::pair{9101, 1}, std::pair{9102, 2}})
            m.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, ID_MOVIMENTO, "
                                     "ID_CONTAORIGINAL, CODFORMAPAGAMENTO) VALUES (?, ?, 'R', 'X', ?, ?, 150, ?, ?, ?)"),
                      {id, m.cliente_, m.dia(5), m.dia(5), n1, id, forma});
    }
    // Writes each line as one text, with a dash for an empty markup or percentage. The species is
    // empty in the statement per note and for notes without instalments; trimmed() removes the
    // blank it would leave in front.
    static QStringList resumo(const std::vector<LucroVendas::Linha>& ls)
    {
        QStringList r;
        for (const auto& l : ls)
            r << QStringLiteral("%1 %2 %3 %4 mk%5 pl%6")
                     .arg(l.especie, l.valorNota.formatado(2, false), l.custo.formatado(2, false), l.lucro.formatado(2, false))
                     .arg(l.markup ? QString::number(*l.markup, 'f', 2) : QStringLiteral("-"))
                     .arg(l.percentual ? QString::number(*l.percentual, 'f', 2) : QStringLiteral("-"))
                     .trimmed();
        return r;
    }
};

TEST_F(LucroMes, PorNotaEPorEspecie)
{
    LucroVendas::Filtro f;
    f.inicio = m.dia(1);
    f.fim = m.dia(31);
    // Note 1 gives 250 / 50 = 500 % markup and 250 / 300 = 83.33 % profit. Below cost the markup
    // is empty but the percentage is kept, −10 / 40 = −25 %. A value of zero leaves both empty, as
    // there is nothing to divide by.
    EXPECT_EQ(resumo(LucroVendas::Linhas(f)), (QStringList{"300,00 50,00 250,00 mk500.00 pl83.33", "100,00 0,00 100,00 mk- pl100.00",
                                                            "40,00 50,00 -10,00 mk- pl-25.00", "0,00 0,00 0,00 mk- pl-"}));
    EXPECT_EQ(LucroVendas::Titulo(f), QStringLiteral("Demonstrativo de Lucro - de 01/03/2026 à 31/03/2026"));
    // Only a start date: from it on.
    f.fim = QDate();
    f.inicio = m.dia(7);
    // Days 7 and 8 remain. The same filter object is changed step by step from here on, so the
    // order of these blocks matters.
    EXPECT_EQ(LucroVendas::Linhas(f).size(), 2u);
    EXPECT_EQ(LucroVendas::Titulo(f), QStringLiteral("Demonstrativo de Lucro - à partir de  07/03/2026"));
    // No dates: every closed note.
    f.inicio = QDate();
    EXPECT_EQ(LucroVendas::Linhas(f).size(), 4u);
    EXPECT_EQ(LucroVendas::Titulo(f), QStringLiteral("Demonstrativo de Lucro"));

    // By species: N1 split in halves of its cost and of its 20,00 surcharge; the notes without
    // instalments carry their whole cost on one line.
    f.porEspecie = true;
    // The period is narrowed to day 5 so that note 1 is the one note being split.
    f.inicio = m.dia(5);
    f.fim = m.dia(5);
    const auto linhas = LucroVendas::Linhas(f);
    ASSERT_EQ(linhas.size(), 2u);
    // The cheque line comes first although its instalment was inserted second.
    EXPECT_EQ(linhas[0].especie, QStringLiteral("CHEQUE"));
    for (const auto& l : linhas) {
        EXPECT_EQ(l.parcela.formatado(2, false), QStringLiteral("150,00"));
        EXPECT_EQ(l.custo.formatado(2, false), QStringLiteral("25,00"));
        EXPECT_EQ(l.despesa.formatado(2, false), QStringLiteral("10,00"));
        // Here the profit starts from the instalment instead of the note: 150 − 25 − 10 = 115.
        EXPECT_EQ(l.lucro.formatado(2, false), QStringLiteral("115,00"));
    }
    f.inicio = m.dia(7);
    f.fim = m.dia(7);
    // This note has no instalment to start from, so its whole cost of 50.00 shows as loss although
    // the note itself is worth 40.00. The species and the percentage stay empty.
    EXPECT_EQ(resumo(LucroVendas::Linhas(f)), QStringList{"40,00 50,00 -50,00 mk- pl-"});
}

TEST_F(LucroMes, JanelaDoMenuComRomaneio)
{
    m.parametro(QStringLiteral("VE_PEDE_ORCTO"), QStringLiteral("SIM"));
    // The empty closing date leaves this quote open. It has no value of its own and serves just as
    // the number to search for.
    const int romaneio = m.notaFechada({m.ana, m.avista, 0, 0, 0, 0, m.dia(1), {}, m.orcamento});
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000123' WHERE ID_MOVIMENTO = ?"), {romaneio});
    // Links note 1 to the quote. The romaneio filter has to follow this link, because the number
    // typed in the window belongs to the quote and not to the sale.
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTOAPROVACAO = ? WHERE ID_MOVIMENTO = ?"), {romaneio, n1});
    SaidaGravada saida;
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        // An unknown number; moving the focus to another field triggers the lookup and with it the
        // message checked below.
        t.digita(QStringLiteral("edRomaneio"), QStringLiteral("999"));
        t.foca(QStringLiteral("cbOrdem"));
        // The letter does not spoil the search: 12a3 is found as 000123, the number shown in the
        // printed title.
        t.digita(QStringLiteral("edRomaneio"), QStringLiteral("12a3"));
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Demonstrativo")});
    EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Número não encontrado!")));
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Demonstrativo de Lucro - de 01/03/2026 à 31/03/2026 - Romaneio: 000123")));
    EXPECT_TRUE(textos.contains(QStringLiteral("250,00")));
    // 100,00 is the value of the note of day 6. Its absence shows that the romaneio narrowed the
    // rows, since that note lies inside the same period.
    EXPECT_FALSE(textos.contains(QStringLiteral("100,00")));
    // The printout writes the percentage with a decimal comma, unlike the text built by resumo.
    EXPECT_TRUE(textos.contains(QStringLiteral("83,33%")));
}

} // namespace
