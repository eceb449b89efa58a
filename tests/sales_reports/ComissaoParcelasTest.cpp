// Commission on received instalments line by line: the seller's and the management's distribution
// by manufacturer (each instalment's share of the sale, cash or term by the month of payment, the
// manager's rate and the profit base), the salon's own line rates, the seller required; and the
// commission window in this model, from its menu.
#include "platform/report/SaidaGravada.h"
#include "sales/reports/ComissaoParcelas.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

using namespace ComissaoParcelas;

struct ParcelasMes : ::testing::Test {
    MesVendas m;
    int carla = 0;

    int produto(const char* nome, int fabricante, double comissao = 0)
    {
        const int id = m.mercadoria(QString::fromLatin1(nome), 10);
        m.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODFABRICANTE = ?, COMISSAO = ? WHERE ID_MERCADORIA = ?"),
                  {fabricante, QString::number(comissao, 'f', 2), id});
        return id;
    }
    void SetUp() override
    {
        for (const auto& [cod, nome] : {std::pair{1, "BOSCH"}, std::pair{2, "NGK"}})
            m.executa(QStringLiteral("INSERT INTO EST_FABRICANTE (CODFABRICANTE, NOME) VALUES (?, ?)"), {cod, QString::fromLatin1(nome)});
        carla = m.funcionario(QStringLiteral("CARLA"), 0);
        m.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET CODCENTROCUSTO = 1 WHERE ID_FUNCIONARIO IN (?, ?)"), {m.ana, m.bruno});
        m.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET CODCENTROCUSTO = 2 WHERE ID_FUNCIONARIO = ?"), {carla});
        m.executa(QStringLiteral("INSERT INTO USR_COMISSAO (ID_FUNCIONARIO, CODFABRICANTE, AVISTA, APRAZO, GERENTE, BASECALCULO) "
                                 "VALUES (?, 1, 5, 3, 1, 'L')"),
                  {m.ana});
        m.executa(QStringLiteral("INSERT INTO USR_COMISSAO (ID_FUNCIONARIO, CODFABRICANTE, AVISTA, APRAZO, GERENTE, BASECALCULO) "
                                 "VALUES (?, 2, 2, 2, 0, 'V')"),
                  {m.ana});
        // Ana's note of 300,00: 200,00 of Bosch (cost 120,00) and 100,00 of NGK, paid half in March
        // (the month of issue) and half in April.
        const int nota = m.notaFechada({m.ana, m.aprazo, 300, 0, 0, 0, m.dia(5), m.dia(5)});
        m.itemCusto(nota, produto("FILTRO", 1), 2, 100, 60);
        m.itemCusto(nota, produto("VELA", 2), 1, 100, 50);
        m.conta(m.cliente_, nota, 150, m.dia(10));
        m.conta(m.cliente_, nota, 150, QDate(2026, 4, 10));
        m.conta(m.cliente_, nota, 999);   // not paid
        // Carla's salon note of 100,00: a treatment with its own 10 % and a product without a rate.
        const int salao = m.notaFechada({carla, m.avista, 100, 0, 0, 0, m.dia(15), m.dia(15)});
        m.itemCusto(salao, produto("HIDRATACAO", 0, 10), 1, 80, 0);
        m.itemCusto(salao, produto("SHAMPOO", 0), 1, 20, 10);
        m.conta(m.cliente_, salao, 100, m.dia(15));
    }
    static QStringList resumo(const std::vector<Linha>& ls)
    {
        QStringList r;
        for (const Linha& l : ls)
            r << QStringLiteral("%1 %2 %3 %4 %5%")
                     .arg(l.funcionario.section(QLatin1Char(' '), 0, 0), l.descricao, l.base.formatado(2), l.comissao.formatado(2))
                     .arg(l.percentual);
        return r;
    }
    Filtro periodo(Submodelo s, int funcionario = -1) const
    {
        Filtro f;
        f.inicio = m.dia(1);
        f.fim = QDate(2026, 4, 30);
        f.submodelo = s;
        f.funcionario = funcionario;
        return f;
    }
};

TEST_F(ParcelasMes, SubmodelosPorFabricanteEDoSalao)
{
    EXPECT_EQ(Recusa(periodo(Submodelo::Vendedor)), QStringLiteral("Escolha o vendedor!"));
    EXPECT_EQ(resumo(Linhas(periodo(Submodelo::Vendedor, m.ana))),
              (QStringList{"ANA BOSCH 100,00 5,00 5%", "ANA NGK 50,00 1,00 2%", "ANA BOSCH 100,00 3,00 3%", "ANA NGK 50,00 1,00 2%"}));
    // The management: every employee even with one chosen; the manager's rate on the Bosch profit
    // share, the term rate where no manager's rate is set.
    EXPECT_EQ(resumo(Linhas(periodo(Submodelo::Gerencia, m.bruno))),
              (QStringList{"ANA BOSCH 40,00 0,40 1%", "ANA NGK 50,00 1,00 2%", "ANA BOSCH 40,00 0,40 1%", "ANA NGK 50,00 1,00 2%"}));
    EXPECT_EQ(resumo(Linhas(periodo(Submodelo::Salao))), (QStringList{"CARLA HIDRATACAO 80,00 8,00 10%", "CARLA SHAMPOO 20,00 0,00 0%"}));
    Filtro marco = periodo(Submodelo::Vendedor, m.ana);
    marco.fim = m.dia(31);
    EXPECT_EQ(Linhas(marco).size(), 2u);   // the period is the payment date
}

TEST_F(ParcelasMes, JanelaDoMenuPerguntaOSubmodelo)
{
    m.parametro(QStringLiteral("VE_COMISSAO_TIPO"), QStringLiteral("4"));
    m.parametro(QStringLiteral("VE_COMISSAO_NM"), QStringLiteral("1"));   // "Comissão" opens the sales commission
    SaidaGravada saida;
    PrincipalTeste principal(m);
    m.dialogos.escolhe(1).escolhe(0).escolhe(1).escolhe(2);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("btnExcel")));
        EXPECT_FALSE(t.visivel(QStringLiteral("cbTipoData")));
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("30042026"));
        t.clica(QStringLiteral("btnImprimir"));   // the seller's distribution without a seller
        EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Escolha o vendedor!")));
        t.escolhe(QStringLiteral("lcbVendedor"), QStringLiteral("ANA VENDEDORA"));
        t.clica(QStringLiteral("btnImprimir"));   // question closed: nothing
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnImprimir"));   // the management's: the seller cleared
        EXPECT_EQ(t.texto(QStringLiteral("lcbVendedor")), QString());
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Comissão")});
    ASSERT_EQ(saida.previas.size(), 2u);
    const QStringList vendedor = saida.previas[0][0].textos();
    EXPECT_TRUE(vendedor.contains(QStringLiteral("Relatório da Comissão - 01/03/2026 à 30/04/2026")));
    EXPECT_TRUE(vendedor.contains(QStringLiteral("Dt.Pagto")));
    EXPECT_TRUE(vendedor.contains(QStringLiteral("10,00")));    // total commission
    EXPECT_TRUE(vendedor.contains(QStringLiteral("300,00")));   // total base
    EXPECT_TRUE(saida.previas[1][0].textos().contains(QStringLiteral("2,80")));
}

} // namespace
