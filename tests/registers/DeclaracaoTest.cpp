// The school's declarations: the text of each kind, its printed lines and the settled-fees table.
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/formCliforDeclaracao.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace DeclaracaoEscolar;

// Checks the school declarations from the bare functions up to the window. Texto turns a pupil and
// the options into wrapped lines in which "#" marks blanks to be kept, LinhasImpressas turns those
// lines into what goes on paper, and TabelaQuitacao builds the fee table from a list of accounts.
// These are called with values made by hand and need no database. The last test seeds a pupil,
// works the window's fields and reads the page caught by SaidaGravada.
TEST(Declaracao, TextoPorTipo)
{
    Aluno a{QStringLiteral("BRUNA COSTA"), QStringLiteral("CONTAGEM"), QStringLiteral("PAULO COSTA"), QStringLiteral("ELZA COSTA"),
            QDate(2015, 4, 9)};
    Opcoes o;
    o.tipo = Concluiu;
    o.serie = QStringLiteral("5º ano");
    o.ano = QStringLiteral("2025");
    o.tendoSido = QStringLiteral("aprovada");
    o.observacao = {QStringLiteral("Segunda via.")};
    o.data = QDate(2026, 2, 10);
    o.cidade = QStringLiteral("BETIM");
    const QStringList t = Texto(a, o);
    for (const QString& l : t) EXPECT_LE(l.size(), 65) << l.toStdString();
    // The phrases checked below may be broken across lines by the limit of 65, so they are looked
    // for in the text joined with blanks.
    const QString corrido = t.join(QLatin1Char(' '));
    EXPECT_TRUE(t[0].startsWith(QStringLiteral("########Declaramos para os devidos fins que BRUNA COSTA"))) << t[0].toStdString();
    EXPECT_TRUE(corrido.contains(QStringLiteral("nascido(a) à 09/04/2015, natural de CONTAGEM,")));
    EXPECT_TRUE(corrido.contains(QStringLiteral("filho(a) de PAULO COSTA e de ELZA COSTA concluiu o 5º ano do Ensino Fundamental, neste "
                                                "estabelecimento, no ano de 2025, tendo sido aprovada.")))
        << corrido.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("OBSERVAÇÃO:")));
    EXPECT_TRUE(t.contains(QStringLiteral("BETIM, 10 de Fevereiro de 2026")));
    EXPECT_EQ(t.last(), QStringLiteral("####################ASSINATURA DO RESPONSÁVEL"));

    // One parent known; "Tendo Sido" empty ends the sentence; the infant level.
    a.pai.clear();
    o.tendoSido.clear();
    o.infantil = true;
    const QString outro = Texto(a, o).join(QLatin1Char(' '));
    EXPECT_TRUE(outro.contains(QStringLiteral("filho(a) de ELZA COSTA concluiu o 5º ano da Educação Infantil, neste estabelecimento, no ano de 2025.")))
        << outro.toStdString();

    // Printed: long lines justified to 65, "#" as blanks, double spacing.
    const QStringList p = LinhasImpressas(t);
    // Each text line is followed by an empty one, so line i of the text is printed at 2 * i. The
    // assertion also guards the indexes 0 and 1 used below.
    ASSERT_EQ(p.size(), 2 * t.size());
    // The first line is shorter than the limit, so justifying must add blanks to it, but never
    // beyond 65.
    EXPECT_GT(p[0].size(), t[0].size());
    EXPECT_LE(p[0].size(), 65);
    EXPECT_TRUE(p[0].startsWith(QStringLiteral("        Declaramos")));
    EXPECT_TRUE(p[1].isEmpty());
}

TEST(Declaracao, QuitacaoQuatorzeLinhasETotaisDoAno)
{
    QList<Conta> contas;
    // Months 1 to 12 fall due on the 10th; 13, 14 and 15 become 21, 22 and 23 December (20 + 13 -
    // 12 = 21). The first three are paid in full one day early, the others have no payment date
    // and nothing paid.
    for (int m = 1; m <= 15; ++m)
        contas << Conta{QDate(2025, m <= 12 ? m : 12, m <= 12 ? 10 : 20 + m - 12), Currency(350), m <= 3 ? QDate(2025, m, 9) : QDate(),
                        m <= 3 ? Currency(350) : Currency()};
    const Quitacoes q = TabelaQuitacao(contas);
    ASSERT_EQ(q.linhas.size(), 14);
    EXPECT_EQ(q.linhas[0].toStdString(), std::string("     2025/01         10/01/2025          R$ 350,00       09/01/2025         R$ 350,00  "));
    // An unpaid account keeps its column positions: the payment date is blank, while the amount
    // paid is printed as R$ 0,00.
    EXPECT_EQ(q.linhas[3].toStdString(), std::string("     2025/04         10/04/2025          R$ 350,00                           R$ 0,00   "));
    // 15 x 350 = 5250; adding up only the visible rows would give 4900. The paid total is 3 x 350
    // = 1050.
    EXPECT_EQ(q.totalDevido.trimmed(), QStringLiteral("R$ 5.250,00"));   // all 15, not only the 14 shown
    EXPECT_EQ(q.totalPago.trimmed(), QStringLiteral("R$ 1.050,00"));
    // With no accounts the table still reaches its fourteenth row, which is filled with 87 dashes.
    EXPECT_EQ(TabelaQuitacao({}).linhas.value(13), QString(87, QLatin1Char('-')));
}

TEST(Declaracao, JanelaImprimeADeclaracao)
{
    AmbienteClientes a;
    SaidaGravada saida;
    const int id = a.criaCliFor(QStringLiteral("CAIO"));
    // Only the father is filled in, so the printed sentence must name one parent.
    executaSql(a.db(), QStringLiteral("UPDATE CLF_PESSOAFISICA SET PAI = 'JOSE', DTNASCIMENTO = '2016-01-02' WHERE ID_CLIFOR = ?"), {id});
    TformCliforDeclaracao janela(nullptr, id, Matriculado);
    janela.show();
    Tela t(&janela);
    EXPECT_FALSE(t.habilitado(QStringLiteral("edtAno")));
    t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Declaração de Quitação"));
    EXPECT_TRUE(t.habilitado(QStringLiteral("edtAno")));
    EXPECT_FALSE(t.habilitado(QStringLiteral("edtSerie")));
    // The enum value is used as the index in the combo, so the items must stay in the order of the
    // enum.
    t.escolhe(QStringLiteral("cbTipo"), janela.cbTipo->itemText(Matriculado));
    t.digita(QStringLiteral("edtSerie"), QStringLiteral("3º ano"));
    t.clica(QStringLiteral("btnImprimir"));
    ASSERT_EQ(saida.previas.size(), 1u);
    // simplified() reduces the indents and the blanks added by justifying to single ones; without
    // it the phrases below would not match.
    const QString tudo = saida.previas[0][0].textos().join(QLatin1Char(' ')).simplified();
    EXPECT_TRUE(tudo.contains(QStringLiteral("DECLARAÇÃO")));
    EXPECT_TRUE(tudo.contains(QStringLiteral("CAIO nascido(a) à 02/01/2016"))) << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("filho(a) de JOSE é aluno deste estabelecimento"))) << tudo.toStdString();
}
