// Service orders on the embedded engine. Prints the time of: a service line with its commission
// split added to a note of 100 lines (goal 50 ms); a quote of 200 goods lines and 50 services
// approved into a new service order with the goods and their procedures (goal 500 ms); the note's
// profit as the costs window shows it (goal 150 ms); the search of a plate's owner and of the
// plate's earlier services among 100,000 registered vehicles and 1,000,000 notes (goal 100 ms).
//   bench_ordem_servico
#include "framework/Sessao.h"
#include "platform/data/DataSet.h"
#include "sales/AprovacaoOrcamento.h"
#include "sales/BuscaPlaca.h"
#include "sales/CustosVenda.h"
#include "sales/ServicosNota.h"
#include "sales/formVendaCustos.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

// Builds a workshop database, then times four jobs: writing a service line with its commission
// split, approving a quote, computing the new order's profit, and searching by plate. The approval
// hands on the id of the order it creates, which the profit step and the final row count both use.
// The million-note load comes after the first three jobs, so they run on a small database and only
// the plate searches meet the large tables. The exit code checks what was written and found, not
// the times.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    TdmEST est;
    TdmENS ens;
    QSqlDatabase& db = amb.banco.db();
    amb.criaPerfil(1, QStringLiteral("OFICINA"));
    const int mecanico = amb.criaUsuario(QStringLiteral("MECANICO"), QStringLiteral("m-1"), 1);
    const int ajudante = amb.criaUsuario(QStringLiteral("AJUDANTE"), QStringLiteral("a-1"), 1);
    sessao().IdUsuario = mecanico;
    sessao().CodPerfil = 1;
    executaSql(db, QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    // Points the parameter at the branch row inserted just above, so the two values of 78 must
    // change together.
    amb.sys.MudaValorParametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    // Type 1 is the service order, with stock and instalment flags on. Type 2 below is the quote,
    // with the same flags off. The approval further down turns a note of type 2 into one of type
    // 1.
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO, TIPOPS) "
                                  "VALUES (1, 'ORDEM DE SERVICO', 'S', 'S', 'S', 'V', 'S', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO, TIPOPS) "
                                  "VALUES (2, 'ORCAMENTO', 'N', 'N', 'N', 'V', 'S', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, CODCENTROCUSTO, CODPLANOCONTA) VALUES (1, 'REVISAO', 150, 1, 1)"));
    // Each product gets one procedure row, so the approval has procedures to deal with for all 200
    // goods lines.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO) VALUES (:I, 'PECA ' || :I, 10, 5, 1); "
                                  "INSERT INTO EST_MERCADORIA_PROCEDIMENTO (ID_MERCADORIA, ID_ORDEM, CODPROCEDIMENTO) VALUES (:I, 1, 1); "
                                  "I = I + 1; END END"));
    // A note of 100 goods lines and an open service order; a quote of 200 lines and 50 services.
    executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTEMISSAO) VALUES (900001, '3', 1, '000001', CURRENT_DATE)"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTEMISSAO) VALUES (900002, '3', 2, '000002', CURRENT_DATE)"));
    // One loop fills both notes. The id bases 100000, 200000 and 300000 keep the order's goods,
    // the quote's goods and the quote's services in separate ranges. Each quote line is 2 at 10,
    // hence a total of 20.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200) DO BEGIN "
                                  "IF (I <= 100) THEN INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                  "VALORMERCADORIA, VALORTOTAL, VALORCUSTO) VALUES (100000 + :I, 900001, :I, 1, 'M', 10, 10, 5); "
                                  "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, VALORMERCADORIA, "
                                  "VALORTOTAL, VALORCUSTO) VALUES (200000 + :I, 900002, :I, 2, 'M', 10, 20, 5); "
                                  "IF (I <= 50) THEN INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, TIPO, ID_FUNCIONARIO, VALOR, "
                                  "QUANTIDADE, CADASTRADO, DESCONTO) VALUES (300000 + :I, 900002, 1, 'I', %1, 150, 1, 'S', 0); "
                                  "I = I + 1; END END")
                       .arg(mecanico));
    // 7500 is the 50 services of 150 inserted above, so it must follow any change to their count
    // or value.
    executaSql(db, QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO) VALUES (900002, 7500)"));

    QElapsedTimer t;
    t.start();
    LinhaServico l;
    l.idMovimento = 900001;
    l.codServico = 1;
    l.tipo = TipoServico::Rateado;
    l.valor = Currency(150);
    l.quantidade = 1;
    // An empty message is taken as success. The call must come before the split, which needs the
    // line id left in l.idServicoOS; nothing here sets that id beforehand.
    const bool linha = GravaServico(l, false).mensagem.isEmpty();
    // The two shares, 60 and 40, add up to 100.
    QList<ParteComissao> partes{{mecanico, 60, 10, {}, {}}, {ajudante, 40, 5, {}, {}}};
    const bool rateio = GravaRateioComissao(l.idServicoOS, partes).mensagem.isEmpty();
    const double servico = t.nsecsElapsed() / 1e6;

    PedidoAprovacao p;
    p.idOrcamento = 900002;
    p.codTipoNota = 1;
    p.comMercadorias = true;
    p.data = QDate::currentDate();
    t.restart();
    // Only the call itself is timed, as the request is filled before the timer restarts. The
    // resulting idDestino is the new order's id, so the steps below depend on the approval having
    // succeeded.
    const ResultadoAprovacao r = GravaAprovacaoOrcamento(p);
    const double aprovacao = t.nsecsElapsed() / 1e6;

    t.restart();
    // The calculation runs first on its own, then the window is built and destroyed in its own
    // scope for the same note, so the printed time covers both.
    const LucroNota lucro = CalculaLucroNota(r.idDestino);
    { TformVendaCustosTotal janela(nullptr, r.idDestino); }
    const double custos = t.nsecsElapsed() / 1e6;

    std::printf("Linha de serviço com rateio de comissão numa nota de 100 linhas: %.0f ms (meta: 50 ms)\n", servico);
    std::printf("Orçamento de 200 itens e 50 serviços aprovado numa nova OS (com procedimentos): %.0f ms (meta: 500 ms)\n", aprovacao);
    std::printf("Lucro da nota (janela \"Lucro na Nota\"): %.0f ms (meta: 150 ms); lucro bruto total %s\n", custos,
                qPrintable(lucro.lucro1.paraTextoSql(2)));

    // 100,000 vehicles of 10,000 customers; 1,000,000 notes, each with the vehicle of one plate
    // (ten notes a plate).
    QElapsedTimer carga;
    // The load has its own timer, so the setup time is reported apart from the searches.
    carga.start();
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, NOME, TIPO, PESSOA) VALUES (500000 + :I, 500000 + :I, 'CLIENTE ' || :I, 'C', 'F'); "
                                  "I = I + 1; END END"));
    // Vehicle and customer follow from the same counter. I = 4711 gives vehicle 4712, customer
    // 504711 and plate PLA04711; every customer ends up with ten vehicles.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 100000) DO BEGIN "
                                  "INSERT INTO VCL_CLIFORVEICULO (ID_VEICULO, ID_CLIFOR, PLACA) VALUES (:I + 1, 500001 + MOD(:I, 10000), "
                                  "'PLA' || LPAD(:I, 5, '0')); I = I + 1; END END"));
    // The plate repeats every 100,000 notes, so PLA04711 is on notes 1004711, 1104711 and so on up
    // to 1904711. The customer cycle of 10,000 divides that evenly, which keeps each note's
    // customer equal to the plate's owner.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000000) DO BEGIN "
                                  "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTEMISSAO, ID_CLIFOR) VALUES "
                                  "(1000000 + :I, '3', 1, :I, DATEADD(-MOD(:I, 3000) DAY TO CURRENT_DATE), 500001 + MOD(:I, 10000)); "
                                  "INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA, KMATUAL) VALUES (1000000 + :I, 'PLA' || LPAD(MOD(:I, 100000), 5, '0'), :I); "
                                  "I = I + 1; END END"));
    // Firebird does not refresh index selectivity by itself after a bulk insert, and its optimizer
    // plans from the stored figure. Without this and the next statement the searches could be
    // planned as if the tables were still nearly empty.
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_ENS_VEICULOAVULSO_PLACA"));
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_VCL_CLIFORVEICULO_PLACA"));
    const double montagem = carga.nsecsElapsed() / 1e9;
    double pior = 0;
    int achados = 0;
    // Three plates exist, typed in mixed forms, and the last does not. Stored plates are upper
    // case without a dash, so pla-04711 has to reach PLA04711 through PlacaDeBusca.
    for (const char* digitada : {"pla-04711", "PLA99999", "pla-50000", "ZZZ-0000"}) {
        t.restart();
        const QString placa = PlacaDeBusca(QString::fromLatin1(digitada));
        const bool dono = DonoDaPlaca(placa).has_value();
        DataSet servicos(db, SqlServicosDaPlaca);
        servicos.setParametro(QStringLiteral("PLACA"), placa);
        servicos.Open();
        const int linhas = servicos.RecordCount();
        // Keeps the slowest search, so one bad plan cannot hide behind an average.
        pior = std::max(pior, t.nsecsElapsed() / 1e6);
        achados += (dono ? 1 : 0) + linhas;
    }
    std::printf("Busca por placa (dono e serviços anteriores) entre 100.000 veículos e 1.000.000 de notas: pior de 4 buscas %.1f ms "
                "(meta: 100 ms); %d achados; carga %.0f s\n",
                pior, achados, montagem);
    const int copiados = valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {r.idDestino}).toInt();
    // 33 is three known plates with one owner and ten notes each, 3 * (1 + 10), plus nothing for
    // the unknown one. Changing the plates or the load changes this number.
    return linha && rateio && r.aprovado && copiados == 200 && achados == 33 ? 0 : 2;
}
