// Percentage price adjustment: selection, rounding, audit line, and all or nothing.
#include "stock/formEstoqueReajuste.h"
#include "tests/stock/AmbienteEstoque.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Seeds a manager whose password the tests type and four products: two priced ones in FERRAGENS,
// one there at zero, and one in TINTAS that shows whether a group filter leaks.
struct AmbienteReajuste : AmbienteEstoque {
    int ferragens = 0, tintas = 0, parafusos = 0;
    int a = 0, b = 0, semPreco = 0, d = 0;
    AmbienteReajuste()
    {
        criaPerfil(2, QStringLiteral("GERENTE"));
        criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("ger-1"), 2);
        ferragens = grupo(QStringLiteral("FERRAGENS"));
        tintas = grupo(QStringLiteral("TINTAS"));
        parafusos = subgrupo(QStringLiteral("PARAFUSOS"));
        // Price, then cost, then group. At 5% this price rounds up (10.4895 to 10.49) and the next
        // one down (11.0145 to 11.01), so both directions are covered.
        a = mercadoria(QStringLiteral("A PREGO"), 9.99, 1, ferragens);
        b = mercadoria(QStringLiteral("B PARAFUSO"), 10.49, 2, ferragens, parafusos);
        semPreco = mercadoria(QStringLiteral("C BRINDE"), 0, 0, ferragens);
        d = mercadoria(QStringLiteral("D TINTA"), 50, 3.3333, tintas);
    }
    double preco(int id, const char* coluna = "PRECOVENDA")
    {
        // A placeholder can bind a value but not a column name, so the column is spliced into the
        // text and must be a literal chosen by the test; only the id is bound.
        return valor(QStringLiteral("SELECT %1 FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?").arg(QLatin1String(coluna)), {id}).toDouble();
    }
    // Joins all audit rows with '|'. LIST over no rows is NULL, which reads as an empty string,
    // and the isEmpty checks depend on that.
    QString auditoria() { return valor(QStringLiteral("SELECT LIST(ALTERACAO, '|') FROM SYS_AUDITORIAALTERACAO")).toString(); }
};

// Looks the item up by its stored id, not its text. An id that is absent gives -1, which clears
// the selection instead of failing.
void escolhe(QComboBox* combo, int chave) { combo->setCurrentIndex(combo->findData(chave)); }

} // namespace

TEST(ReajustePrecos, PorGrupoArredondaEAudita)
{
    AmbienteReajuste amb;
    TformEstoqueReajuste janela;
    janela.btnReajustarClick();
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Informe o Percentual!"));

    janela.edtPercentual->setValue(5);
    escolhe(janela.dblGrupo, amb.ferragens);
    // Password and answer are supplied before the click, because the dialogs come up while that
    // call runs.
    amb.dialogos.digita(QStringLiteral("ger-1")).responde(Dialogos::Resposta::Sim);
    janela.btnReajustarClick();
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Reajuste efetuado com sucesso!"));
    EXPECT_DOUBLE_EQ(amb.preco(amb.a), 10.49);   // 9.99 x 1.05 = 10.4895
    EXPECT_DOUBLE_EQ(amb.preco(amb.b), 11.01);   // 10.49 x 1.05 = 11.0145
    EXPECT_DOUBLE_EQ(amb.preco(amb.semPreco), 0);
    // Outside the chosen group; without the filter it would become 52.50.
    EXPECT_DOUBLE_EQ(amb.preco(amb.d), 50);
    // Equality with a single text also proves one audit line per run, not one per product.
    EXPECT_EQ(amb.auditoria(), QStringLiteral("REAJUSTE DO PR.VENDA DO GRUPO: FERRAGENS - PERCENTUAL: 5,00%"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CODTABELA || '/' || SIGLATABELA FROM SYS_AUDITORIAALTERACAO")).toString(),
              QStringLiteral("0/MER"));

    // A negative percentage divides by the same factor; group and subgroup both named.
    janela.edtPercentual->setValue(-5);
    // The group chosen for the first run is still selected, so both filters apply and only B
    // PARAFUSO matches.
    escolhe(janela.dblSubGrupo, amb.parafusos);
    amb.dialogos.digita(QStringLiteral("ger-1")).responde(Dialogos::Resposta::Sim);
    janela.btnReajustarClick();
    EXPECT_DOUBLE_EQ(amb.preco(amb.a), 10.49);
    EXPECT_DOUBLE_EQ(amb.preco(amb.b), 10.49);   // 11.01 / 1.05 = 10.4857
    // The first run's line is still in the table, so only the end is compared; the leading '|' is
    // the separator between the two lines.
    EXPECT_TRUE(amb.auditoria().endsWith(
        QStringLiteral("|REAJUSTE DO PR.VENDA DO GRUPO: FERRAGENS -  DO SUBGRUPO: PARAFUSOS - PERCENTUAL: -5,00%")))
        << amb.auditoria().toStdString();
}

TEST(ReajustePrecos, CustoComCasasDoParametroETodasAsMercadorias)
{
    AmbienteReajuste amb;
    // Set before the form is built, so it is in place however early the form reads it. With two
    // places the 3.66663 below would become 3.67.
    amb.parametro(QStringLiteral("GE_CASAS_PC"), QStringLiteral("4"));
    TformEstoqueReajuste janela;
    janela.edtPercentual->setValue(10);
    janela.rbCusto->setChecked(true);
    amb.dialogos.digita(QStringLiteral("ger-1")).responde(Dialogos::Resposta::Sim);
    janela.btnReajustarClick();
    EXPECT_TRUE(amb.dialogos.textos().join(QLatin1Char('|')).contains(
        QStringLiteral("Como não foi selecionado Grupo/Subgrupo\rtodas as Mercadorias serão reajustadas.\r\rConfirma Reajuste?")))
        << amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(amb.preco(amb.d, "PRECOCUSTO"), 3.6666);   // 3.66663 with four decimals
    // This product is in FERRAGENS and the previous one in TINTAS, so the run crossed groups.
    EXPECT_DOUBLE_EQ(amb.preco(amb.a, "PRECOCUSTO"), 1.1);
    EXPECT_EQ(amb.auditoria(), QStringLiteral("REAJUSTE DO PR.CUSTO DE TODOS OS ÍTENS - PERCENTUAL: 10,00%"));

    // A cancelled password or a "No" changes nothing.
    amb.dialogos.digita(std::nullopt);
    janela.btnReajustarClick();
    amb.dialogos.digita(QStringLiteral("ger-1")).responde(Dialogos::Resposta::Nao);
    janela.btnReajustarClick();
    // Had either attempt gone through, the cost would be about 4.0333.
    EXPECT_DOUBLE_EQ(amb.preco(amb.d, "PRECOCUSTO"), 3.6666);
}

TEST(ReajustePrecos, RecusaNoMeioNaoAlteraNada)
{
    AmbienteReajuste amb;
    // The database refuses the second product of the run.
    amb.executa(QStringLiteral("CREATE EXCEPTION E_TESTE_REAJUSTE 'recusado'"));
    // Fires per row and rejects only B PARAFUSO, so the other products in the group can still be
    // updated in the same run.
    amb.executa(QStringLiteral("CREATE TRIGGER T_TESTE_REAJUSTE FOR EST_MERCADORIA BEFORE UPDATE AS BEGIN "
                               "IF (NEW.ID_MERCADORIA = %1) THEN EXCEPTION E_TESTE_REAJUSTE; END")
                    .arg(amb.b));
    TformEstoqueReajuste janela;
    janela.edtPercentual->setValue(10);
    escolhe(janela.dblGrupo, amb.ferragens);
    amb.dialogos.digita(QStringLiteral("ger-1")).responde(Dialogos::Resposta::Sim);
    janela.btnReajustarClick();
    EXPECT_EQ(amb.dialogos.mensagens().last().icone, Dialogos::Icone::Erro);
    // A kept partial run would leave 10.99 here (9.99 x 1.10 = 10.989).
    EXPECT_DOUBLE_EQ(amb.preco(amb.a), 9.99);
    EXPECT_DOUBLE_EQ(amb.preco(amb.b), 10.49);
    EXPECT_TRUE(amb.auditoria().isEmpty());

    // An empty selection says so and writes no audit line.
    const int vazio = amb.grupo(QStringLiteral("VAZIO"));
    // The form was built before this group existed, so its item is added by hand, with the id as
    // data for the lookup.
    janela.dblGrupo->addItem(QStringLiteral("VAZIO"), vazio);
    escolhe(janela.dblGrupo, vazio);
    amb.dialogos.digita(QStringLiteral("ger-1")).responde(Dialogos::Resposta::Sim);
    janela.btnReajustarClick();
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Nenhuma mercadoria com este preço maior que zero para reajustar."));
    EXPECT_TRUE(amb.auditoria().isEmpty());
}
