// The sale list, the grouping of notes, the counter sale's scan and the credit desk's checks at
// volume on the embedded engine. Prints the median of several runs of:
//  - each mode of the list (sale notes, quotes, coupons) opened on its period, first page on hand
//    (goal 300 ms), and with a text criterion on the customer's name (goal 1 s);
//  - the period's total as selecting every row gives it (the list opened, its count and total summed
//    by the engine; goal 500 ms), beside every row read and summed, and the memory while three years
//    of notes are paged through a page at a time to the end and back (goal: flat);
//  - grouping 10 open notes of 50 lines into one (goal 500 ms);
//  - a counter-sale unit scan "<id><grade>" among the products (goal 30 ms);
//  - the main window's pending-release check and the credit desk's list refresh among the past
//    requests (goal 5 ms each).
//   bench_lista_venda   (BENCH_MOVIMENTOS, BENCH_PRODUTOS and BENCH_LIBERACOES scale the data)
#include "bench/EstatisticasIndices.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "sales/BuscaVenda.h"
#include "sales/LiberacaoCrediario.h"
#include "sales/VendaBalcao.h"
#include "sales/formVendaLiberacao.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

double medianaListaVenda(const std::function<void()>& passo, int vezes = 5)
{
    std::vector<double> t;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer r;
        r.start();
        passo();
        t.push_back(r.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

long memoriaResidenteKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The machine's load over the last minute, printed beside the figures.
double cargaListaVenda()
{
    double carga = 0;
    getloadavg(&carga, 1);
    return carga;
}

int escalaListaVenda(const char* nome, int padrao)
{
    const int v = qEnvironmentVariableIntValue(nome);
    return v > 0 ? v : padrao;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    const int movimentos = escalaListaVenda("BENCH_MOVIMENTOS", 1200000);
    const int produtos = escalaListaVenda("BENCH_PRODUTOS", 200000);
    const int liberacoes = escalaListaVenda("BENCH_LIBERACOES", 100000);
    amb.criaPerfil(1, QStringLiteral("VENDAS"));
    const int vendedor = amb.criaUsuario(QStringLiteral("VENDEDOR"), QStringLiteral("v-1"), 1);
    sessao().IdUsuario = vendedor;
    sessao().CodPerfil = 1;
    QElapsedTimer t;
    t.start();
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (2, 'ORCAMENTO', 'N', 'N', 'N', 'V', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (5, 'CREDIARIO', 1)"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (5, 6, 0)"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (1, 'UN', 'S')"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', "
                                  "IIF(MOD(:I, 50) = 0, 'JOSE DA SILVA ', 'CLIENTE ') || :I); I = I + 1; END END"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, SALDO, ATIVO) "
                                  "VALUES (:I, 'PRODUTO ' || :I, 10, 5, 1000, 1); "
                                  "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:I, 1, 1000); "
                                  "I = I + 1; END END")
                       .arg(produtos));
    // Movements over three years: sale notes (a third still open), quotes and closed coupons.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "D = CURRENT_DATE - MOD(:I * 7, 1095); "
                                  "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, DTFECHAMENTO, "
                                  "VALORNOTA, VALORMERCADORIAS, CODCONDICAOPAGAMENTO, CODESPECIE, ID_USRVENDEDOR) VALUES (:I, "
                                  "IIF(MOD(:I, 5) = 0, '5', '3'), IIF(MOD(:I, 5) = 1, 2, 1), 1 + MOD(:I, 1000), LPAD(:I, 8, '0'), :D, "
                                  "IIF(MOD(:I, 3) = 0 AND MOD(:I, 5) <> 0, NULL, :D), 100 + MOD(:I, 900), 100 + MOD(:I, 900), 5, 6, %2); "
                                  "I = I + 1; END END")
                       .arg(movimentos)
                       .arg(vendedor));
    executaSql(db, QStringLiteral("UPDATE OR INSERT INTO SYS_ID (CAMPO, VALOR) VALUES ('ID_MOVIMENTO', %1) MATCHING (CAMPO)").arg(movimentos + 1));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO ENS_LIBERACAO (ID_LIBERACAO, ID_CLIFOR, ID_VENDEDOR, DTBLOQUEIO, HRBLOQUEIO, VALORBLOQUEIO, "
                                  "SITUACAO, FORMABLOQUEIO, TIPODENOTA) VALUES (:I, 1 + MOD(:I, 1000), %2, CURRENT_DATE - 1 - MOD(:I, 700), "
                                  "CURRENT_TIME, 100, IIF(MOD(:I, 2) = 0, 'L', 'B'), '6', '1'); I = I + 1; END END")
                       .arg(liberacoes)
                       .arg(vendedor));
    std::printf("carga: %d movimentos, %d mercadorias, %d liberações em %.1f s\n", movimentos, produtos, liberacoes, t.elapsed() / 1000.0);
    t.restart();
    RecalculaEstatisticas(db, {QStringLiteral("ENS_MOVIMENTO"), QStringLiteral("CLF_CLIFOR"), QStringLiteral("EST_MERCADORIA"),
                               QStringLiteral("EST_MERCADORIAGRADE"), QStringLiteral("ENS_LIBERACAO")});
    std::printf("estatísticas dos índices recalculadas em %.1f s\n", t.elapsed() / 1000.0);
    TdmEST est;
    TdmENS ens;
    const QDate hoje = DataServidor();

    const auto abre = [&](const FiltroBuscaVenda& f, bool todas) {
        const ConsultaBuscaVenda c = MontaBuscaVenda(f);
        DataSet ds(dmSYS->SQLConn, c.sql);
        for (auto it = c.valores.begin(); it != c.valores.end(); ++it) ds.setParametro(it.key(), it.value());
        ds.Open();
        if (!todas) return Currency();
        Currency total;
        const int valor = ds.FieldByName(QStringLiteral("VALORNOTA")).Index();
        const int linhas = ds.RecordCount();
        for (int l = 0; l < linhas; ++l) total += MoedaDe(ds.valorExibido(l, valor));
        return total;
    };
    const struct {
        const char* nome;
        ModoBuscaVenda modo;
        SituacaoBuscaVenda situacao;
    } modos[] = {{"notas de venda ativas", ModoBuscaVenda::Vendas, SituacaoBuscaVenda::Ativa},
                 {"notas de venda encerradas", ModoBuscaVenda::Vendas, SituacaoBuscaVenda::Encerrada},
                 {"orçamentos (todos)", ModoBuscaVenda::Orcamentos, SituacaoBuscaVenda::Todas},
                 {"cupons fiscais", ModoBuscaVenda::Cupons, SituacaoBuscaVenda::Encerrada}};
    for (const auto& m : modos) {
        FiltroBuscaVenda f;
        f.modo = m.modo;
        f.situacao = m.situacao;
        f.de = hoje.addDays(-30);
        f.ate = hoje;
        // As the list opens: by number, on the period.
        const double periodo = medianaListaVenda([&] { abre(f, false); });
        f.campo = 1;
        f.criterio = RegrasPedido::Criterio::Contenha;
        f.texto = QStringLiteral("SILVA");
        const double texto = medianaListaVenda([&] { abre(f, false); }, 3);
        std::printf("lista, %s: período de 30 dias %.1f ms (meta 300 ms); nome contendo \"SILVA\" %.1f ms (meta 1.000 ms); carga %.1f\n",
                    m.nome, periodo, texto, cargaListaVenda());
    }
    {
        FiltroBuscaVenda f;
        f.situacao = SituacaoBuscaVenda::Encerrada;
        f.de = hoje.addDays(-30);
        f.ate = hoje;
        Currency total;
        const double soma = medianaListaVenda([&] { total = abre(f, true); });
        // Selecting every row as the list opens: the first page, then the engine's sum of the list.
        TotalBuscaVenda pelaSoma;
        const double somado = medianaListaVenda([&] {
            abre(f, false);
            pelaSoma = SomaBuscaVenda(MontaBuscaVenda(f));
        });
        std::printf("total do período (30 dias de notas encerradas): lista aberta e somada pelo banco %.1f ms, %d notas, total %s "
                    "(meta 500 ms); todas as linhas lidas e somadas %.1f ms, total %s; carga %.1f\n",
                    somado, pelaSoma.notas, qPrintable(pelaSoma.valor.formatado(2, true)), soma, qPrintable(total.formatado(2, true)),
                    cargaListaVenda());
        f.de = hoje.addDays(-1095);
        // BENCH_MEMORIA_LINHAS: the memory a list keeps for its rows (bytes), e.g. a large one to
        // compare with every row kept in memory.
        if (const qint64 m = qEnvironmentVariable("BENCH_MEMORIA_LINHAS").toLongLong(); m > 0) DataSet::defineMemoriaLinhas(std::size_t(m));
        const long antes = memoriaResidenteKb();
        const ConsultaBuscaVenda c = MontaBuscaVenda(f);
        DataSet ds(dmSYS->SQLConn, c.sql);
        for (auto it = c.valores.begin(); it != c.valores.end(); ++it) ds.setParametro(it.key(), it.value());
        ds.Open();
        const long aberta = memoriaResidenteKb();
        // Paged as a user pages a grid of 30 rows: every value of the rows on screen read, down to
        // the end and back up to the start.
        const auto pagina = [&ds] {
            const int primeira = std::max(0, ds.RecNo() - 30);
            for (int l = primeira; l < ds.RecNo(); ++l)
                for (int c = 0; c < ds.FieldCount(); ++c) ds.valorNaLinha(l, c);
        };
        const auto processador = [] {
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        };
        QElapsedTimer r;
        r.start();
        double cpu = processador();
        long pico = aberta;
        for (int n = 0; !ds.Eof(); ++n) {
            ds.MoveBy(30);
            pagina();
            if (n % 1000 == 0) pico = std::max(pico, memoriaResidenteKb());
        }
        const int linhas = ds.RecNo();
        const long noFim = memoriaResidenteKb();
        std::printf("memória paginando (30 linhas por página): antes %ld kB, lista aberta %ld kB, no fim (%d linhas, %d no arquivo) %ld kB, "
                    "pico %ld kB; %.1f s, processador %.1f s; carga %.1f\n",
                    antes, aberta, linhas, ds.linhasNoArquivo(), noFim, std::max(pico, noFim), r.elapsed() / 1000.0, processador() - cpu,
                    cargaListaVenda());
        r.restart();
        cpu = processador();
        while (!ds.Bof()) {
            ds.MoveBy(-30);
            pagina();
        }
        std::printf("memória de volta ao início: %ld kB; %.1f s, processador %.1f s; carga %.1f\n", memoriaResidenteKb(), r.elapsed() / 1000.0,
                    processador() - cpu, cargaListaVenda());
    }

    // Grouping: ten open notes of one customer with 50 lines each, as the sale window leaves them.
    executaSql(db, QStringLiteral("CREATE SEQUENCE GEN_BENCH_ITENS"));
    executaSql(db, QStringLiteral("ALTER SEQUENCE GEN_BENCH_ITENS RESTART WITH 50000000"));
    std::vector<double> agrupamentos;
    for (int vez = 0; vez < 3; ++vez) {
        QList<int> notas;
        for (int n = 0; n < 10; ++n) {
            const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
            executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, VALORNOTA, "
                                          "VALORMERCADORIAS, CODCONDICAOPAGAMENTO, CODESPECIE) VALUES (?, '3', 1, 7, ?, CURRENT_DATE, 500, 500, 5, 6)"),
                       {id, QString::number(id)});
            executaSql(db, QStringLiteral("EXECUTE BLOCK (M INTEGER = ?, P INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50) DO BEGIN "
                                          "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                          "DTMOVIMENTO, VALORMERCADORIA, VALORTOTAL, CODGRADE) VALUES (GEN_ID(GEN_BENCH_ITENS, 1), :M, :P + :I, 1, "
                                          "'M', CURRENT_DATE, 10, 10, 1); I = I + 1; END END"),
                       {id, (n * 50 + vez * 500) % std::max(1, produtos - 60)});
            notas << id;
        }
        int agrupada = 0;
        QElapsedTimer g;
        g.start();
        const RecusaVenda r = AgrupaNotas(notas, vendedor, agrupada);
        if (!r.mensagem.isEmpty()) {
            std::printf("agrupamento recusado: %s\n", qPrintable(r.mensagem));
            return 1;
        }
        agrupamentos.push_back(g.nsecsElapsed() / 1e6);
    }
    std::sort(agrupamentos.begin(), agrupamentos.end());
    std::printf("agrupar 10 notas de 50 linhas: mediana %.1f ms (meta 500 ms)\n", agrupamentos[agrupamentos.size() / 2]);

    const double leitura = medianaListaVenda(
        [&, n = 0]() mutable {
            const int id = 1 + (++n * 7919) % produtos;
            const ProdutoBalcao p = ProdutoDoCodigoBalcao(QStringLiteral("%1UN").arg(id, 6, 10, QLatin1Char('0')));
            if (!p.recusa.isEmpty()) std::printf("código recusado: %s\n", qPrintable(p.recusa));
        },
        50);
    std::printf("venda de balcão, leitura de uma unidade \"<código><grade>\" entre %d mercadorias: %.2f ms (meta 30 ms)\n", produtos, leitura);

    const double pendente = medianaListaVenda([&] { HaLiberacaoPendente(hoje); }, 50);
    TformVendaLiberacao janela(nullptr);
    const double lista = medianaListaVenda([&] { janela.Atualiza(); }, 50);
    std::printf("liberações entre %d pedidos passados: conferência de pendentes %.2f ms, lista do crediário %.2f ms (meta 5 ms cada)\n", liberacoes,
                pendente, lista);
    return 0;
}
