// Staff reports and labels: the rows each report lists under its filters, the pages as printed,
// and the labels two across.
#include "framework/dmGER.h"
#include "platform/devices/Portas.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/pessoal/RelatoriosPessoal.h"
#include "registers/pessoal/dmUSR.h"
#include "tests/pessoal/AmbientePessoal.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace RelatoriosPessoal;

// Checks staff output at three levels: label text built from plain Etiqueta values, report rows
// taken straight from Resumo, Relacao and Horarios, and the windows opened from the menu. Window
// output is picked up by SaidaGravada or from the file that stands behind LPT1. The second test
// keeps one AmbienteJanelas throughout, so the staff inserted at its start decide the later lists
// and totals. Window scripts and dialog answers have to be registered before the menu call that
// opens the window.
TEST(RelatoriosPessoal, EtiquetasDuasPorLinha)
{
    const QDate de(2024, 3, 1), ate(2024, 3, 31);
    const QList<Etiqueta> tres = {{QStringLiteral("LOJA MODELO"), QStringLiteral("ANA"), QStringLiteral("CAIXA"), de, ate},
                                  {QStringLiteral("LOJA MODELO"), QStringLiteral("BRUNO DE ALBUQUERQUE CAVALCANTI FILHO"), QStringLiteral("VENDEDOR"), de, ate},
                                  {QStringLiteral("LOJA MODELO"), QStringLiteral("CARLA"), QStringLiteral("GERENTE"), de, ate}};
    // Each label is padded to 34 columns plus a gap of 2, so the right-hand one starts at column
    // 36. A row of labels takes four text lines and two spacers: three labels need two rows, with
    // the second starting at index 6.
    const QStringList l = EtiquetasTexto(tres);
    ASSERT_EQ(l.size(), 12);   // two blocks of four lines and two blank lines
    EXPECT_EQ(l[0], QStringLiteral("Empresa: LOJA MODELO").leftJustified(34) + QStringLiteral("  ") +
                        QStringLiteral("Empresa: LOJA MODELO").leftJustified(34) + QStringLiteral("  "));
    // The heading takes 9 of the 34 columns, which leaves 25 for the name: "BRUNO DE ALBUQUERQUE
    // CAVA".
    EXPECT_EQ(l[1].mid(36), QStringLiteral("Nome...: BRUNO DE ALBUQUERQUE CAVA  "));   // cut to 34
    EXPECT_EQ(l[3].left(36), QStringLiteral("Periodo: 01/03/24 a 31/03/24").leftJustified(34) + QStringLiteral("  "));
    // Spacer lines hold one space rather than being empty.
    EXPECT_EQ(l[4], QStringLiteral(" "));
    EXPECT_EQ(l[5], QStringLiteral(" "));
    // With an odd number of labels the last line stops after 36 columns; the missing right-hand
    // label is not filled with blanks.
    EXPECT_EQ(l[7], QStringLiteral("Nome...: CARLA").leftJustified(34) + QStringLiteral("  "));   // alone on the left
    EXPECT_EQ(l[8], QStringLiteral("Funcao.: GERENTE").leftJustified(34) + QStringLiteral("  "));
}

TEST(RelatoriosPessoal, FiltrosDosRelatoriosEPaginas)
{
    AmbienteJanelas j;
    AmbientePessoal& a = j.a;
    PrincipalTeste& principal = j.principal;
    const int loja = a.criaCentroCusto(QStringLiteral("LOJA"));
    executaSql(a.db(), QStringLiteral("INSERT INTO USR_SETOR (CODSETOR, NOME) VALUES (2, 'VENDAS')"));
    // The amounts show who was counted: ANA's 2000 + 100 and BRUNO's 1500 make 3.600,00, while
    // CARLA's 3000 would raise the total to 6.600,00.
    const int ana = a.criaFuncionario(QStringLiteral("ANA"), Currency(2000), Currency(100));
    const int bruno = a.criaFuncionario(QStringLiteral("BRUNO"), Currency(1500));
    const int carla = a.criaFuncionario(QStringLiteral("CARLA"), Currency(3000));
    // ANA and CARLA share cost centre and sector, so the same filter finds both and only the
    // active flag tells them apart.
    executaSql(a.db(), QStringLiteral("UPDATE USR_FUNCIONARIO SET CODCENTROCUSTO = ?, CODSETOR = 2 WHERE ID_FUNCIONARIO IN (?, ?)"), {loja, ana, carla});
    // The dismissal date is what takes CARLA out of the lists of active staff.
    executaSql(a.db(), QStringLiteral("UPDATE USR_FUNCIONARIO SET DTDEMISSAO = ? WHERE ID_FUNCIONARIO = ?"), {QDate(2024, 1, 10), carla});
    const int sal = a.criaProDesc(QStringLiteral("SALARIO"), QStringLiteral("P"));
    // The period is text, month before year, and ANA alone has a payroll line in it, so Resumo
    // lists her for 052024 and nobody for 062024.
    executaSql(a.db(), QStringLiteral("INSERT INTO USR_FOLHA (ID_FOLHA, ID_FUNCIONARIO, CODPRODESC, MESANO, DESCRICAO, QUANTIDADE, VALOR) "
                                      "VALUES (1, ?, ?, '052024', 'SALARIO', 1, 2000)"),
               {ana, sal});
    // Names are kept in row order, so the comparisons below check the sorting as well as the
    // selection.
    auto nomes = [](const std::shared_ptr<Relatorio::TabelaMemoria>& t) {
        QStringList n;
        for (int i = 0; i < t->linhas(); ++i) n << t->valor(i, QStringLiteral("NOME")).toString();
        return n;
    };
    EXPECT_EQ(nomes(Resumo(QStringLiteral("052024"), {})), QStringList{QStringLiteral("ANA")});
    EXPECT_EQ(Resumo(QStringLiteral("062024"), {})->linhas(), 0);
    EXPECT_EQ(nomes(Relacao({loja, 2, false})), (QStringList{QStringLiteral("ANA"), QStringLiteral("CARLA")}));
    EXPECT_EQ(nomes(Relacao({loja, 2, true})), QStringList{QStringLiteral("ANA")});
    // Zero for cost centre and for sector switches that filter off, which lets BRUNO in.
    EXPECT_EQ(nomes(Relacao({0, 0, true})), (QStringList{QStringLiteral("ANA"), QStringLiteral("BRUNO")}));
    const auto h = Horarios({0, 0, true});
    EXPECT_EQ(h->valor(0, QStringLiteral("SEMANA")).toString(), QStringLiteral("08:00 às 12:00  13:00 às 18:00"));
    // A day without hours gives empty text, not separators with nothing between them.
    EXPECT_EQ(h->valor(0, QStringLiteral("SABADO")).toString(), QString());
    Q_UNUSED(bruno);

    // The staff list from the menu, with birth dates, and the labels to the printer's port.
    SaidaGravada saida;
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.marca(QStringLiteral("chkNascimento"), true);
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Funcionários"), QStringLiteral("Relação dos Funcionários")});
    // Stops the test here when nothing was previewed, because the next line indexes the first page
    // of the first preview.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList pagina = saida.previas[0][0].textos();
    EXPECT_TRUE(pagina.contains(QStringLiteral("Relação dos Funcionários")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Dt.Nasc")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("2.100,00")));   // ANA's salary and bonus
    EXPECT_TRUE(pagina.contains(QStringLiteral("3.600,00")));   // the total of the two active ones

    // Clears what an earlier run may have left, so the text read at the end can only come from
    // this one.
    QFile::remove(Portas::destino(QStringLiteral("LPT1")));
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);   // "Imprimir Etiqueta?"
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);   // closing with a batch
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("edtEmpresa"), QStringLiteral("LOJA MODELO"));
        t.escolhe(QStringLiteral("dblNome"), QStringLiteral("ANA"));
        t.clica(QStringLiteral("btnAdicionar"));
        EXPECT_FALSE(t.itens(QStringLiteral("dblNome")).contains(QStringLiteral("CARLA")));   // only active staff
        t.escolhe(QStringLiteral("dblNome"), QStringLiteral("BRUNO"));
        t.clica(QStringLiteral("btnAdicionar"));
        // Both labels wait in the grid and are printed as one batch, which is why ANA and BRUNO
        // end up side by side on the same line.
        EXPECT_EQ(t.linhas(QStringLiteral("grdSelecao")), 2);
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Funcionários"), QStringLiteral("Etiqueta de Funcionário")});
    QFile lpt(Portas::destino(QStringLiteral("LPT1")));
    ASSERT_TRUE(lpt.open(QIODevice::ReadOnly));
    const QByteArray texto = lpt.readAll();
    // The very first byte belongs to the first label: no printer command is sent ahead of it.
    EXPECT_TRUE(texto.startsWith("Empresa: LOJA MODELO"));
    EXPECT_TRUE(texto.contains((QStringLiteral("Nome...: ANA").leftJustified(36) + QStringLiteral("Nome...: BRUNO")).toLatin1()));
    // Zero answers left over proves that both questions were really asked.
    EXPECT_EQ(a.amb.dialogos.respostasPendentes(), 0);
}
