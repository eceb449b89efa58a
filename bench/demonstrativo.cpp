// The income statement of a year on the embedded engine: 100,000 closed sales (300,000 lines),
// 200,000 settled payables split over a chart of 220 accounts, 50,000 open receivables around the
// doubtful threshold and 500 assets. Prints the time of DemonstrativoResultado::Apura over the
// year, balances stored included (goal 3 s). Then 200,000 more payables split in four make the
// year's 1,000,000 split rows of the result statement, whose month report (twelve month columns,
// balances stored, the monthly sales of the statement lines) is timed too (goal 5 s).
//   bench_demonstrativo            (BENCH_NOTAS sets the number of sales)
#include "bench/EstatisticasIndices.h"
#include "finance/formContaRelApuracao.h"
#include "finance/formRelDRE.h"
#include "framework/dmGER.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

namespace {

const int NotasDoAno = qEnvironmentVariableIntValue("BENCH_NOTAS") > 0 ? qEnvironmentVariableIntValue("BENCH_NOTAS") : 100000;
const int PagarDoAno = NotasDoAno * 2;

double segundosDoDemonstrativo(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// After a load: the index figures as a grown database has them, and the shares' monthly sums
// folded as the statements leave them (a shop folds what a day writes; a load writes millions).
void preparaDepoisDaCarga(QSqlDatabase& db)
{
    QElapsedTimer t;
    t.start();
    RecalculaEstatisticas(db, {QStringLiteral("CNT_CONTA"), QStringLiteral("CNT_CONTAPCCC"), QStringLiteral("ENS_MOVIMENTO"),
                               QStringLiteral("ENS_ITENSMOVIMENTO"), QStringLiteral("CNT_RATEIO_MES"), QStringLiteral("CNT_RATEIO_MES_MOV")});
    const double estatisticas = segundosDoDemonstrativo(t);
    t.restart();
    executaSql(db, QStringLiteral("EXECUTE PROCEDURE CNT_CONSOLIDA_RATEIOS"));
    // The millions of folded change rows left behind as garbage, collected now (a shop's fold
    // leaves a day's worth; the first report would otherwise pay for a load's).
    valorSql(db, QStringLiteral("SELECT COUNT(*) FROM CNT_RATEIO_MES_MOV"));
    std::printf("estatísticas dos índices %.1f s; somas dos rateios por mês consolidadas em %.1f s\n", estatisticas,
                segundosDoDemonstrativo(t));
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    TdmGER ger;

    QElapsedTimer t;
    t.start();
    // Groups: A revenue, B cost, C = A-B, D expenses, E = C-D.
    executaSql(db, QStringLiteral("INSERT INTO GER_DRE (COD_DRE, IDENTIFICADOR, NOME, TIPO, FORMULA) VALUES (1, 'A', 'RECEITA BRUTA', 'G', NULL)"));
    executaSql(db, QStringLiteral("INSERT INTO GER_DRE (COD_DRE, IDENTIFICADOR, NOME, TIPO, FORMULA) VALUES (2, 'B', 'CUSTO DAS VENDAS', 'G', NULL)"));
    executaSql(db, QStringLiteral("INSERT INTO GER_DRE (COD_DRE, IDENTIFICADOR, NOME, TIPO, FORMULA) VALUES (3, 'C', 'LUCRO BRUTO', 'F', 'A-B')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_DRE (COD_DRE, IDENTIFICADOR, NOME, TIPO, FORMULA) VALUES (4, 'D', 'DESPESAS', 'G', NULL)"));
    executaSql(db, QStringLiteral("INSERT INTO GER_DRE (COD_DRE, IDENTIFICADOR, NOME, TIPO, FORMULA) VALUES (5, 'E', 'RESULTADO', 'F', 'C-D')"));
    // Chart: 20 parents (codes 30..49) with 10 children each (3000..4909), all on the statement,
    // plus depreciation (90) and doubtful receivables (91).
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE P INTEGER = 30; DECLARE F INTEGER; BEGIN WHILE (P <= 49) DO BEGIN "
        "INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, NIVEL, ATIVO, COD_DRE, SALDO) VALUES (:P, 'GRUPO ' || :P, :P, 'S', 'S', 4, 0); "
        "F = 0; WHILE (F <= 9) DO BEGIN "
        "INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, NIVEL, ATIVO, COD_DRE, SALDO) "
        "VALUES (:P * 100 + :F, 'CONTA ' || (:P * 100 + :F), (:P * 100 + :F), 'A', 'S', 4, 0); F = F + 1; END "
        "P = P + 1; END END"));
    executaSql(db, QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, NIVEL, ATIVO, COD_DRE, SALDO) VALUES (90, 'DEPRECIACAO', '90', 'A', 'S', 4, 0)"));
    executaSql(db, QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, NIVEL, ATIVO, COD_DRE, SALDO) VALUES (91, 'DEVEDORES DUVIDOSOS', '91', 'A', 'S', 4, 0)"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, CODCC) VALUES (1, 'LOJA', '1')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, VENDA) VALUES (900, 'VENDA', 'V')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO) VALUES (901, '30 DIAS', 1, 30)"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I); "
                                  "I = I + 1; END END"));
    for (const auto& [chave, valor] : {std::pair{"GR_DIAS_DEV_DUV", "90"}, std::pair{"GR_PC_DEV_DUV", "91"}, std::pair{"GR_PC_DEPRECIACAO", "90"}})
        amb.sys.MudaValorParametro(QLatin1String(chave), QLatin1String(valor));

    // Sales closed over 2025, one in three on credit, three goods lines each.
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN "
        "D = DATE '2025-01-01' + MOD(:I, 365); "
        "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, DTFECHAMENTO, VALORMERCADORIAS, "
        "VALORDESCONTO, VALORACRESCIMO, VALORNOTA, CODCONDICAOPAGAMENTO) VALUES (:I, '3', 900, MOD(:I, 2000) + 1, :I, :D, :D, "
        "150 + MOD(:I, 100), 0, 0, 150 + MOD(:I, 100), IIF(MOD(:I, 3) = 0, 901, NULL)); "
        "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORCUSTO) VALUES (3 * :I, :I, 1, 'M', 20); "
        "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORCUSTO) VALUES (3 * :I + 1, :I, 2, 'M', 10); "
        "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORCUSTO) VALUES (3 * :I + 2, :I, 1, 'M', 5.5); "
        "I = I + 1; END END").arg(NotasDoAno));
    // Payables settled over the year, each split 100 % to a child account.
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN "
        "D = DATE '2025-01-01' + MOD(:I, 365); "
        "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, TIPO, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, "
        "VALOR, VALORPAGO, ABERTA) VALUES (:I, :I, MOD(:I, 2000) + 1, 'P', :I, :I || '-01', :D - 30, :D, :D, 10 + MOD(:I, 500), "
        "10 + MOD(:I, 500), 0); "
        "INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (:I, 1, (30 + MOD(:I, 20)) * 100 + MOD(:I / 20, 10), 100); "
        "I = I + 1; END END").arg(PagarDoAno));
    // Open receivables due over the last 200 days of the year and before it.
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50000) DO BEGIN "
        "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, TIPO, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA) "
        "VALUES (%1 + :I, %1 + :I, MOD(:I, 2000) + 1, 'R', :I, :I || '-01', DATE '2025-12-31' - MOD(:I, 400) - 30, "
        "DATE '2025-12-31' - MOD(:I, 400), 50 + MOD(:I, 300), 1); I = I + 1; END END").arg(PagarDoAno));
    executaSql(db, QStringLiteral("INSERT INTO PAT_GRUPOBENS (CODGRUPOPATRIMONIO, NOME, DEPRECIACAO, TEMPO) VALUES (1, 'MOVEIS', 10, 10)"));
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
        "INSERT INTO PAT_PATRIMONIO (ID_BEM, CODGRUPOPATRIMONIO, NOME) VALUES (:I, 1, 'BEM ' || :I); "
        "INSERT INTO PAT_ITENSPATRIMONIO (ID_ITEMPATRIMONIO, ID_BEM, VALOR, DTAQUISICAO) VALUES (:I, :I, 1200, DATE '2023-01-01' + :I); "
        "I = I + 1; END END"));
    std::printf("dados: %d vendas (%d linhas), %d contas pagas rateadas, 50000 a receber, 500 bens em %.1f s\n", NotasDoAno, NotasDoAno * 3,
                PagarDoAno, segundosDoDemonstrativo(t));
    preparaDepoisDaCarga(db);

    DemonstrativoResultado::Opcoes o;
    o.inicio = QDate(2025, 1, 1);
    o.fim = QDate(2025, 12, 31);
    o.dataDespesas = DemonstrativoResultado::Pagamento;
    o.vistaEPrazo = true;
    for (int rodada = 1; rodada <= 3; ++rodada) {
        t.restart();
        QElapsedTimer passo;
        passo.start();
        QString etapa;
        // Each progress line closes the step before it: where the time goes.
        const DemonstrativoResultado::Demonstrativo d = DemonstrativoResultado::Apura(o, QDate(2026, 1, 15), [&](const QString& linha) {
            if (!etapa.isEmpty()) std::printf("    %-50s %8.0f ms\n", qPrintable(etapa.left(50)), passo.nsecsElapsed() / 1e6);
            etapa = linha;
            passo.restart();
        });
        std::printf("    %-50s %8.0f ms\n", qPrintable(etapa.left(50)), passo.nsecsElapsed() / 1e6);
        const double apura = segundosDoDemonstrativo(t);
        std::printf("DRE do ano (rodada %d): %lld linhas, receita %s, apuração e saldos %.2f s (meta 3 s)%s\n", rodada,
                    static_cast<long long>(d.linhas.size()), qPrintable(d.receitaBruta.formatado()), apura, apura > 3 ? "  ACIMA DA META" : "");
    }

    // The result statement: 200,000 payables settled over the year, each split in four shares of
    // 25 % (with the 200,000 whole ones above, 1,000,000 split rows in the year).
    t.restart();
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; DECLARE ID INTEGER; DECLARE K INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
        "D = DATE '2025-01-01' + MOD(:I, 365); ID = %2 + :I; "
        "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, TIPO, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, "
        "VALOR, VALORPAGO, ABERTA) VALUES (:ID, :ID, MOD(:I, 2000) + 1, 'P', :ID, :ID || '-01', :D - 10, :D, :D, 20 + MOD(:I, 500), "
        "20 + MOD(:I, 500), 0); "
        "K = 0; WHILE (K < 4) DO BEGIN "
        "INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (:ID, 1, (30 + MOD(:I + :K, 20)) * 100 + :K, 25); "
        "K = K + 1; END "
        "I = I + 1; END END").arg(PagarDoAno).arg(PagarDoAno + 50000));
    QSqlQuery conta(db);
    conta.exec(QStringLiteral("SELECT COUNT(*) FROM VW_PCCC_COMPLETA WHERE DTPAGAMENTO BETWEEN '2025-01-01' AND '2025-12-31'"));
    conta.next();
    std::printf("dados: %d contas pagas em quatro rateios; %lld linhas de rateio no ano em %.1f s\n", PagarDoAno,
                conta.value(0).toLongLong(), segundosDoDemonstrativo(t));
    preparaDepoisDaCarga(db);
    amb.sys.MudaValorParametro(QStringLiteral("CO_TOT_DESPESAS"), QStringLiteral("30"));
    amb.sys.MudaValorParametro(QStringLiteral("CO_TOT_RECEITAS"), QStringLiteral("31"));
    Apuracao::Filtro f;
    f.tipo = Apuracao::TipoRelatorio::MesAMes;
    f.situacao = Apuracao::Situacao::Baixados;
    f.data = Apuracao::Pagamento;
    f.inicio = QDate(2025, 1, 1);
    f.fim = QDate(2025, 12, 31);
    // The whole chart (a branch would filter the shares); the statement lines' monthly sales are
    // read and timed all the same.
    for (int rodada = 1; rodada <= 3; ++rodada) {
        t.restart();
        const QList<Apuracao::Rateio> rateios = Apuracao::Rateios(f);
        const double leitura = segundosDoDemonstrativo(t);
        Apuracao::Resultado r = Apuracao::Apura(f, rateios, 30, 31);
        const double rollup = segundosDoDemonstrativo(t) - leitura;
        const Apuracao::Vendas v = Apuracao::VendasDoPeriodo(f.inicio, f.fim, 0);
        Apuracao::Demonstrativo d;
        Apuracao::MontaDemonstrativo(d, r, f, v);
        const double total = segundosDoDemonstrativo(t);
        std::printf("Apuração de resultado mês a mês do ano (rodada %d): %lld somas lidas em %.2f s, hierarquia e saldos %.2f s, vendas %.2f s; "
                    "total %.2f s (meta 5 s)%s; %lld contas com saldo, a primeira %s\n",
                    rodada, static_cast<long long>(rateios.size()), leitura, rollup, total - leitura - rollup, total,
                    total > 5 ? "  ACIMA DA META" : "", static_cast<long long>(r.contas.size()),
                    r.contas.isEmpty() ? "-" : qPrintable(r.contas.first().codpc + QLatin1Char(' ') + r.contas.first().saldo.formatado()));
    }
    return 0;
}
