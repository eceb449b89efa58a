// Collection follow-up at volume: the statement lot filled from a due-date range over 500,000
// instalments, 1,000 statements written to the receipt port's file, 100,000 customers classified,
// a customer with 10,000 rows transferred across the seven tables, a telemarketing list for 50,000
// customers. Wall and processor time of each.
//   bench_acompanhamento            all five, at full scale
//   bench_acompanhamento extratos   only the 1,000 statements, over 100,000 customers and 100,000
//                                   instalments (the full load takes long on a busy machine)

#include "finance/acompanhamento/ExtratoCobranca.h"
#include "finance/acompanhamento/ManutencaoClientes.h"
#include "finance/acompanhamento/Telemarketing.h"
#include "framework/dmSYS.h"
#include "platform/windows/Caminhos.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/BancoTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

// Both clocks start on construction and never stop, so a Medida is declared once a step's data is
// ready and mostra is called right after the step. The processor figure is the whole process's, an
// engine running inside it included.
struct Medida {
    QElapsedTimer relogio;
    std::clock_t cpu = std::clock();
    Medida() { relogio.start(); }
    // The goal is only printed beside the result: a step that exceeds it changes neither the run
    // nor the exit code.
    void mostra(const char* oQue, double meta)
    {
        std::printf("%s: %.2f s (CPU %.2f s; meta %.0f s)\n", oQue, relogio.nsecsElapsed() / 1e9, double(std::clock() - cpu) / CLOCKS_PER_SEC, meta);
    }
};

void blocos(QSqlDatabase& db, int de, int ate, int passo, const QString& corpo)
{
    for (int b = de; b < ate; b += passo)
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) DO BEGIN %3 I = I + 1; END END")
                           .arg(b)
                           .arg(qMin(ate, b + passo))
                           .arg(corpo));
}

} // namespace

// The steps share one database, so their order matters: the later ones work on the customers and
// notes of the first load, and the transfer's extra rows go in only after the classification has
// been timed.
int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    QTemporaryDir raiz;
    Caminhos::defineRaizDados(raiz.path());
    amb.sys.MudaValorParametro(QStringLiteral("VE_PORTA_CUPOM"), QStringLiteral("C:\\CUPOM.TXT"));
    amb.sys.MudaValorParametro(QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("0,1"));
    amb.sys.MudaValorParametro(QStringLiteral("CO_TAXA_MULTA"), QStringLiteral("2"));

    const bool soExtratos = argc > 1 && qstrcmp(argv[1], "extratos") == 0;
    // 100,000 customers; 500,000 instalments on the first 50,000 (one in five paid), due over
    // 400 days; 200,000 sale notes over the last 180 days.
    QElapsedTimer carga;
    carga.start();
    blocos(db, 1, 100001, 50000,
           QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I);"));
    blocos(db, 1, soExtratos ? 100001 : 500001, 50000,
           QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, TIPO, CATEGORIA, DUPLICATA, DTEMISSAO, DTVENCIMENTO, "
                          "DTPAGAMENTO, VALOR, ABERTA) VALUES (:I, :I, MOD(:I, 50000) + 1, 'R', 'C', :I || '-01', DATEADD(-400 DAY TO CURRENT_DATE), "
                          "DATEADD(MOD(:I, 400) - 380 DAY TO CURRENT_DATE), IIF(MOD(:I, 5) = 0, CURRENT_DATE, NULL), 100 + MOD(:I, 50), "
                          "IIF(MOD(:I, 5) = 0, 0, 1));"));
    // 7 shares no factor with 100000, so the 200,000 notes give each customer exactly two. The
    // extratos run passes the empty range 1 to 1 and loads none.
    blocos(db, 1, soExtratos ? 1 : 200001, 50000,
           QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, ID_CLIFOR, DTEMISSAO) VALUES (:I, '3', MOD(:I * 7, 100000) + 1, "
                          "DATEADD(-MOD(:I, 180) DAY TO CURRENT_DATE));"));
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_CNT_CONTA_VENCIMENTO"));
    std::printf("Carga: 100.000 clientes, %s em %.1f s\n", soExtratos ? "100.000 parcelas" : "500.000 parcelas, 200.000 notas",
                carga.nsecsElapsed() / 1e9);

    const QDate hoje = DataServidor();
    if (!soExtratos) {
        Medida m;
        const int n = ExtratoCobranca::Preenche(hoje.addDays(-30), hoje);
        std::printf("  (%d parcelas no lote)\n", n);
        m.mostra("Lote de extratos pelo vencimento entre 500.000 parcelas", 2);
    }
    ExtratoCobranca::Esvazia();
    // 1,000 customers in the lot, up to two accounts each (of the first 1,250 customers, those whose
    // instalments are all paid, one in five, have none).
    ExtratoCobranca::Preenche(hoje.addDays(-380), hoje.addDays(30), 0);
    executaSql(db, QStringLiteral("DELETE FROM CNT_EXTRATOCOB E WHERE (SELECT C.ID_CLIFOR FROM CNT_CONTA C WHERE C.ID_CONTA = E.ID_CONTA) > 1250"));
    // Leaves each customer the two lowest ID_CONTA in the lot: customer 2 keeps 1 and 50001. Those
    // two never have two rows below them and the others always do, whatever order the rows are
    // deleted in.
    executaSql(db, QStringLiteral("DELETE FROM CNT_EXTRATOCOB E WHERE (SELECT COUNT(*) FROM CNT_EXTRATOCOB X JOIN CNT_CONTA C ON C.ID_CONTA = X.ID_CONTA "
                                  "WHERE C.ID_CLIFOR = (SELECT C2.ID_CLIFOR FROM CNT_CONTA C2 WHERE C2.ID_CONTA = E.ID_CONTA) AND X.ID_CONTA < E.ID_CONTA) >= 2"));
    {
        ExtratoCobranca::Impressao p;
        p.selecao = ExtratoCobranca::Selecao::Todos;
        p.vias = 1;
        Medida m;
        const int n = ExtratoCobranca::Imprime(p);
        std::printf("  (%d extratos)\n", n);
        m.mostra("Extratos no arquivo da porta de cupom", 1);
    }
    if (soExtratos) {
        // The root stops pointing at the temporary folder before raiz removes it on return.
        Caminhos::defineRaizDados(QString());
        return 0;
    }
    {
        ManutencaoClientes::OpcoesClassificacao o;
        o.de = hoje.addDays(-180);
        o.ate = hoje;
        Medida m;
        int passos = 0;
        const int n = ManutencaoClientes::Classifica(o, [&](const QString&) { ++passos; });
        std::printf("  (%d clientes mudaram de categoria; %d avisos de progresso)\n", n, passos);
        m.mostra("Classificação de 100.000 clientes", 30);
    }
    {
        // Customer 100,000 gets 10,000 rows across the seven tables, then moves to 99,999.
        blocos(db, 2000001, 2004001, 4000,
               QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, VALOR, ABERTA) VALUES (:I, 100000, 'R', 10, 1);"));
        // Ids from 2000001 stay clear of the first load, whose highest is 500000.
        blocos(db, 2000001, 2002001, 2000, QStringLiteral("INSERT INTO CNT_CHEQUE (ID_CHEQUE, ID_CLIFOR, TIPO, VALOR) VALUES (:I, 100000, 'R', 10);"));
        blocos(db, 2000001, 2002001, 2000, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, ID_CLIFOR) VALUES (:I, '3', 100000);"));
        blocos(db, 1, 501, 500, QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, NUMPARCELA, TIPO, ID_CLIFOR) VALUES (:I, 1, 'S', 100000);"));
        blocos(db, 1, 501, 500, QStringLiteral("INSERT INTO COP_SINISTRO_CLIENTE (ID_SINISTRO, ID_CLIFOR) VALUES (:I, 100000);"));
        blocos(db, 1, 501, 500, QStringLiteral("INSERT INTO ENT_PEDIDO (CODPEDIDO, ID_CLIFOR) VALUES (:I, 100000);"));
        blocos(db, 1, 501, 500, QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, ID_CLIFOR) VALUES (:I, 100000);"));
        // Started after the inserts, so only the transfer is timed. They add 4,000 + 2,000 + 2,000
        // + 4 times 500 = 10,000 rows, beside the two notes this customer has from the first load.
        Medida m;
        ManutencaoClientes::Transfere(100000, 99999, QStringLiteral("C"), 1);
        m.mostra("Transferência de um cliente com 10.000 linhas nas sete tabelas", 2);
    }
    {
        Telemarketing::Opcoes o;
        o.comCompra = true;
        // The window opens on the issue date of the first load's instalments, 400 days back, and
        // also spans the notes' 180 days.
        o.compraDe = hoje.addDays(-400);
        o.compraAte = hoje;
        o.funcionarios = {1};
        Medida m;
        const int n = Telemarketing::Processa(o);
        std::printf("  (%d ligações)\n", n);
        m.mostra("Lista de telemarketing de 50.000 clientes", 5);
    }
    Caminhos::defineRaizDados(QString());
    return 0;
}
