// Staff and assets on the embedded engine with 300 staff members and 5,000 asset items: a punch,
// one month's sheet, the sheets of everybody to PDF, the payroll's opening lines, the receipts to
// PDF and the asset report's first page. Prints its figures.
//   QT_QPA_PLATFORM=offscreen bench_pessoal
#include "framework/dmSYS.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Pintura.h"
#include "registers/patrimonio/Patrimonio.h"
#include "registers/pessoal/FolhaPagamento.h"
#include "registers/pessoal/FolhaPonto.h"
#include "registers/pessoal/Ponto.h"
#include "registers/pessoal/formFolhaPagamento.h"
#include "registers/pessoal/formFuncionarioPonto.h"
#include "framework/ModeloRelatorio.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Fills a database with staff, a month of punches and assets, then times each staff and asset job
// in turn within a single test. The jobs share that database, so their order matters: the punches
// go to a month the sheets do not read, and the payroll entries are made before the receipts of
// the same month. Short jobs are repeated and reported by their median, while the bulk ones run
// once. The test asserts nothing about the times; its result is the printed text.
constexpr int Funcionarios = 300;
// Like the staff count, passed to the fill block as a parameter and not written into its text.
constexpr int Itens = 5000;

// Inserts everything in one block run by the engine. Firebird numbers weekdays from Sunday as 0,
// so 1 to 5 means Monday to Friday: 21 days in March 2024, or 84 punches a person and 25,200 in
// all. Punch ids count up from 1,000,000. Each day has 4:00 plus 5:05 hours against the 9:00
// expected, so the sheets have differences to work out. Staff with an odd id get an allowance of
// 150, the others 0.
void preenche(QSqlDatabase& db)
{
    executaSql(db, QStringLiteral("INSERT INTO USR_PRODESC (CODPRODESC, NOME, TIPO) VALUES (1, 'SALARIO', 'P')"));
    executaSql(db, QStringLiteral("INSERT INTO USR_PRODESC (CODPRODESC, NOME, TIPO) VALUES (2, 'ABONO', 'P')"));
    // Staff with the usual hours and a whole month of punches (March 2024), and the assets.
    executaSql(db, QStringLiteral(
                       "EXECUTE BLOCK (TOTAL INTEGER = ?, ITENS INTEGER = ?) AS\n"
                       "DECLARE I INTEGER = 1; DECLARE D DATE; DECLARE P INTEGER = 1000000;\n"
                       "BEGIN\n"
                       "  WHILE (I <= TOTAL) DO BEGIN\n"
                       "    INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, USUARIO, SALARIO, ABONO, DTADMISSAO, HRENTRADA1, HRSAIDA1, HRENTRADA2, HRSAIDA2)\n"
                       "      VALUES (:I, 'FUNCIONARIO ' || :I, 'N', 2000 + :I, MOD(:I, 2) * 150, '2020-01-01', '08:00', '12:00', '13:00', '18:00');\n"
                       "    D = '2024-03-01';\n"
                       "    WHILE (D <= '2024-03-31') DO BEGIN\n"
                       "      IF (EXTRACT(WEEKDAY FROM D) BETWEEN 1 AND 5) THEN BEGIN\n"
                       "        INSERT INTO USR_PONTO (ID_PONTO, ID_FUNCIONARIO, DTPONTO, HRPONTO) VALUES (:P, :I, :D, '08:00'); P = P + 1;\n"
                       "        INSERT INTO USR_PONTO (ID_PONTO, ID_FUNCIONARIO, DTPONTO, HRPONTO) VALUES (:P, :I, :D, '12:00'); P = P + 1;\n"
                       "        INSERT INTO USR_PONTO (ID_PONTO, ID_FUNCIONARIO, DTPONTO, HRPONTO) VALUES (:P, :I, :D, '13:05'); P = P + 1;\n"
                       "        INSERT INTO USR_PONTO (ID_PONTO, ID_FUNCIONARIO, DTPONTO, HRPONTO) VALUES (:P, :I, :D, '18:10'); P = P + 1;\n"
                       "      END\n"
                       "      D = D + 1;\n"
                       "    END\n"
                       "    I = I + 1;\n"
                       "  END\n"
                       "  INSERT INTO PAT_GRUPOBENS (CODGRUPOPATRIMONIO, NOME, DEPRECIACAO, TEMPO) VALUES (1, 'MOVEIS', 10, 10);\n"
                       "  I = 1;\n"
                       "  WHILE (I <= ITENS) DO BEGIN\n"
                       "    INSERT INTO PAT_PATRIMONIO (ID_BEM, CODGRUPOPATRIMONIO, NOME) VALUES (:I, 1, 'BEM ' || :I);\n"
                       "    INSERT INTO PAT_ITENSPATRIMONIO (ID_ITEMPATRIMONIO, ID_BEM, NUMSERIE, VALOR, DTAQUISICAO)\n"
                       "      VALUES (:I, :I, 'SN' || :I, 1000 + :I, DATEADD(-MOD(:I, 3000) DAY TO DATE '2024-03-01'));\n"
                       "    I = I + 1;\n"
                       "  END\n"
                       "END"),
               {Funcionarios, Itens});
}

// Takes the samples by value, so sorting leaves the caller's list in its order. For an even count
// it returns the upper of the two middle values: position 25 of 50. The list must not be empty.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Reads the timer without restarting it, so each measurement needs a timer of its own.
double ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

// Run through the tests' own entry point (it sets up the application and the embedded engine).
TEST(BenchPessoal, Figuras)
{
    BancoTeste banco;
    TdmSYS sys;
    sys.UsaConexao(banco.db());
    preenche(banco.db());
    // Codes 1 and 2 are the salary and allowance rows that preenche inserts, so it must run first
    // and the codes must stay in step.
    sys.MudaValorParametro(QStringLiteral("DP_CODSALARIO"), QStringLiteral("1"));
    sys.MudaValorParametro(QStringLiteral("DP_CODABONO"), QStringLiteral("2"));
    // The PDFs are written here and the directory is deleted when the test ends.
    QTemporaryDir pasta;

    // A punch: the day read, the row written, one transaction.
    std::vector<double> pontos;
    // One punch each for 50 different people, at a fixed time on 1 April 2024. That date lies
    // outside March, so the month sheets measured next keep the punches laid down by preenche.
    for (int i = 1; i <= 50; ++i) {
        QElapsedTimer t;
        t.start();
        Ponto::RegistraPonto(i, true, QDateTime(QDate(2024, 4, 1), QTime(8, 0)));
        pontos.push_back(ms(t));
    }
    std::printf("ponto (código ao registro gravado): mediana %.1f ms, pior %.1f ms\n", mediana(pontos),
                *std::max_element(pontos.begin(), pontos.end()));

    std::vector<double> meses;
    for (int i = 1; i <= 20; ++i) {
        QElapsedTimer t;
        t.start();
        const FolhaPonto::Mes m = FolhaPonto::CarregaMes(i, 2024, 3);
        // Lays out the pages and drops the result, so this figure covers reading, calculation and
        // layout but no PDF writing.
        Relatorio::diagrama(DefinicaoRelatorioPonto(m, QStringLiteral("03/24"), QStringLiteral("X"), true, false));
        meses.push_back(ms(t));
    }
    std::printf("folha de ponto de um funcionário (cálculo e páginas): mediana %.1f ms\n", mediana(meses));

    {
        QElapsedTimer t;
        t.start();
        // Collects all 300 sheets before laying them out together, which gives one document and
        // one PDF file.
        std::vector<Relatorio::Definicao> folhas;
        for (int i = 1; i <= Funcionarios; ++i)
            folhas.push_back(DefinicaoRelatorioPonto(FolhaPonto::CarregaMes(i, 2024, 3), QStringLiteral("03/24"),
                                                     QStringLiteral("FUNCIONARIO %1").arg(i), true, false));
        const Relatorio::Documento doc = Relatorio::diagrama(folhas);
        Relatorio::gravaPdf(doc, pasta.filePath(QStringLiteral("ponto.pdf")), 300);
        std::printf("folhas de ponto de %d funcionários em PDF (%d páginas): %.0f ms\n", Funcionarios, doc.quantidade(), ms(t));
    }

    {
        QElapsedTimer t;
        t.start();
        int linhas = 0;
        // The salary passed in repeats the formula used by preenche, 2000 + i, so person 10 has
        // 2010 in both places. The returned counts are added up for the printed total.
        for (int i = 1; i <= Funcionarios; ++i) linhas += FolhaPagamento::LancamentosIniciais(i, QStringLiteral("032024"), Currency(2000 + i));
        std::printf("lançamentos automáticos da folha de %d funcionários (%d linhas): %.0f ms\n", Funcionarios, linhas, ms(t));
    }

    {
        QElapsedTimer t;
        t.start();
        // Asks for March 2024, the month 032024 entered just above. The number printed is the
        // receipts found, not the staff constant.
        const auto recibos = FolhaPagamento::Recibos(3, 2024, 0, 0);
        const Relatorio::Documento doc = Relatorio::diagrama(DefinicaoRecibos(recibos, QStringLiteral("MARÇO/2024"), true, false));
        Relatorio::gravaPdf(doc, pasta.filePath(QStringLiteral("recibos.pdf")), 300);
        std::printf("recibos de %d funcionários em PDF (%d páginas): %.0f ms\n", int(recibos.size()), doc.quantidade(), ms(t));
    }

    {
        QElapsedTimer t;
        t.start();
        Relatorio::Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relação do Patrimônio"), false, Relatorio::Papel::a4Paisagem());
        // A fixed reference date keeps the depreciation the same on every run. Purchases go back
        // up to 2,999 days from 1 March 2024, so none is later than this date.
        d.dados = Patrimonio::LinhasRelatorio({}, QDate(2024, 3, 10));
        // The first entry of each column is a field name and has to match one in the rows loaded
        // above.
        ModeloRelatorio::Colunas(d, {{"DTAQUISICAO", "Dt.Aquis", 17, "dd/mm/yy"}, {"NOME", "Descrição do Bem", 45}, {"VALOR", "Valor", 20, "#,##0.00"},
                                     {"VALORCONTABIL", "Contábil", 20, "#,##0.00"}, {"DEPRECIACAO_MES", "Dep.Mês", 18, "#,##0.00"}});
        const Relatorio::Documento doc = Relatorio::diagrama(d);
        // The time covers reading the 5,000 items and laying out the whole report, not its first
        // page alone.
        std::printf("relação do patrimônio com depreciação de %d itens (%d páginas, primeira pronta): %.0f ms\n", d.dados->linhas(),
                    doc.quantidade(), ms(t));
    }
}
