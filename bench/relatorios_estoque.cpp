// The stock reports and imports at volume on the embedded engine. Prints:
//  - the inventory at a past date summed from the movements (goal 15 s for 200,000 products and
//    5,000,000 lines), read whole and from its window (the preview's first page, every page laid out);
//  - the product list: first page (goal 1 s), every row read as the CSV copy reads them (goal 3 s),
//    1,000 pages to PDF (goal 8 s);
//  - the purchase suggestion over the sales of 12 months (goal 15 s);
//  - a pharmacy table of 25,000 records imported, then imported again (goals 20 s and 10 s);
//  - an NCM sheet of 10,000 rows converted (goal 5 s).
//   bench_relatorios_estoque   (BENCH_PRODUTOS and BENCH_ITENS scale the load; defaults 200000 and 5000000)
// The load takes minutes: BENCH_GUARDA=file keeps a copy of the loaded database, BENCH_BANCO=file
// starts from such a copy instead of loading; BENCH_ETAPAS=inventario,relacao,sugestao,escrita,farmacia,ncm
// runs only the steps named (default: all but
// agrupamento, the suggestion's grouped pass read with two plans side by side); escrita times
// 200,000 sale lines written with and without the outflow per month the database keeps.
#include "bench/EstatisticasIndices.h"
#include "bench/BancoGuardado.h"
#include "bench/Medicao.h"
#include "platform/data/DataSet.h"
#include "platform/report/Diagramacao.h"
#include "framework/FonteDataSet.h"
#include "platform/report/Pintura.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "stock/relatorios/ImportacaoFarma.h"
#include "stock/relatorios/ImportacaoNCM.h"
#include "stock/relatorios/RelacaoMercadorias.h"
#include "stock/relatorios/RelatoriosEstoque.h"
#include "stock/relatorios/SugestaoCompra.h"
#include "stock/relatorios/formEstoqueRelatorio.h"
#include "stock/relatorios/formRelatoriosEstoque.h"
#include "stock/RotinasEstoque.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

int variavel(const char* nome, int padrao)
{
    const int v = qEnvironmentVariableIntValue(nome);
    return v > 0 ? v : padrao;
}

// A dBase III table of `n` medicines (the layout of the pharmacy price table).
void tabelaFarma(const QString& caminho, int n, double fator)
{
    const std::pair<const char*, int> campos[] = {{"MED_ABC", 10}, {"MED_DES", 30}, {"MED_APR", 15}, {"MED_PCO1", 10}, {"MED_PLA1", 10},
                                                  {"LAB_NOM", 20},  {"MED_BARRA", 13}, {"MED_GENE", 3}, {"MED_CTR", 1}};
    int tamanho = 1;
    for (const auto& c : campos) tamanho += c.second;
    QByteArray b(32, '\0');
    b[0] = 0x03;
    auto poe = [&](int p, quint32 v, int k) {
        for (int i = 0; i < k; ++i) b[p + i] = char((v >> (8 * i)) & 0xFF);
    };
    poe(4, quint32(n), 4);
    poe(8, quint32(32 + 32 * 9 + 1), 2);
    poe(10, quint32(tamanho), 2);
    for (const auto& c : campos) {
        QByteArray d(32, '\0');
        d.replace(0, int(qstrlen(c.first)), c.first);
        d[11] = (QByteArray(c.first).startsWith("MED_P") ? 'N' : 'C');
        d[16] = char(c.second);
        b += d;
    }
    b += '\r';
    for (int i = 1; i <= n; ++i) {
        const QByteArray valores[] = {QByteArray::number(100000 + i), "REMEDIO " + QByteArray::number(i), "CX 10 COMP",
                                      QByteArray::number(10 + (i % 50) * fator, 'f', 2), QByteArray::number(6 + (i % 50) * fator, 'f', 2),
                                      "LAB " + QByteArray::number(i % 300), QByteArray::number(7890000000000LL + i), i % 3 ? "" : "GEN", "M"};
        b += ' ';
        for (int k = 0; k < 9; ++k) b += valores[k].leftJustified(campos[k].second, ' ', true);
    }
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}

double picoMemoriaMb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    const int produtos = variavel("BENCH_PRODUTOS", 200000);
    const int itens = variavel("BENCH_ITENS", 5000000);
    const QString guardado = qEnvironmentVariable("BENCH_BANCO");
    const QStringList etapas = qEnvironmentVariable("BENCH_ETAPAS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto roda = [&](const char* etapa) {
        return etapas.isEmpty() ? qstrcmp(etapa, "agrupamento") != 0 : etapas.contains(QLatin1String(etapa));
    };
    Cronometro t;
    if (!guardado.isEmpty()) {
        trocaArquivoBanco(db, guardado, amb.banco.local().caminho);
        std::printf("Banco carregado de %s em %.1f s\n", qPrintable(guardado), t.elapsed() / 1000.0);
    } else {
        executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO) "
                                      "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V')"));
        executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UN')"));
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, SALDO, PRECOVENDA, PRECOCUSTO, PRECOINVENTARIO, "
                                      "REL_INV, ESTOQUEMIM) VALUES (:I, 'PRODUTO ' || :I, 0, 10, 6, 6, 1, 5); "
                                      "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:I, 1, 0); "
                                      "I = I + 1; END END")
                                      .arg(produtos));
        executaSql(db, QStringLiteral("UPDATE OR INSERT INTO SYS_ID (CAMPO, VALOR) VALUES ('ID_MERCADORIA', %1) MATCHING (CAMPO)").arg(produtos + 1));
        // Movements of 10 lines, a third of them entries, the rest sales, over the last 12 months.
        executaSql(db, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE M INTEGER; DECLARE D DATE; BEGIN "
            "WHILE (I < %1) DO BEGIN "
            "  IF (MOD(I, 10) = 0) THEN BEGIN M = 1 + I / 10; D = CURRENT_DATE - MOD(M, 365); "
            "    INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, DTEMISSAO, DTFECHAMENTO) VALUES (:M, "
            "      DECODE(MOD(:M, 3), 0, '2', '3'), 1, :D, :D); END "
            "  INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODGRADE, QUANTIDADE, TIPO, "
            "    DTMOVIMENTO, DTLANCAMENTO, VALORMERCADORIA, VALORCUSTO) VALUES (:I + 1, :M, 1 + MOD(:I * 7, %2), 1, MOD(:I, 7) + 1, 'M', :D, :D, 10, 6); "
            "  I = I + 1; END END").arg(itens).arg(produtos));
        std::printf("Carga: %d mercadorias, %d linhas em %.1f s\n", produtos, itens, t.elapsed() / 1000.0);
        t.start();
        executaSql(db, QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE(0)"));
        executaSql(db, QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE_GRADE(0)"));
        std::printf("Saldos: %.1f s\n", t.elapsed() / 1000.0);
        {
            t.start();
            RecalculaEstatisticas(db, {QStringLiteral("EST_MERCADORIA"), QStringLiteral("EST_MERCADORIAGRADE"), QStringLiteral("ENS_MOVIMENTO"),
                                       QStringLiteral("ENS_ITENSMOVIMENTO"), QStringLiteral("ENS_SOMA_ITENS"), QStringLiteral("ENS_SOMA_ITENS_MOV"),
                                       QStringLiteral("ENS_SAIDA_MES"), QStringLiteral("ENS_SAIDA_MES_MOV")});
            std::printf("Estatísticas dos índices: %.1f s\n", t.elapsed() / 1000.0);
            // The products' sums of their lines folded as a shop's day leaves them (a load writes
            // millions of changes at once).
            t.start();
            ConsolidaSomasDosItens();
            valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_SOMA_ITENS_MOV"));   // the folded rows' garbage collected
            std::printf("Somas das linhas por mercadoria consolidadas: %.1f s\n", t.elapsed() / 1000.0);
            t.start();
            ConsolidaSaidasDoMes();
            valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_SAIDA_MES_MOV"));
            std::printf("Saídas por mercadoria e mês consolidadas: %s\n", t.texto().constData());
        }
        if (const QString guarda = qEnvironmentVariable("BENCH_GUARDA"); !guarda.isEmpty()) trocaArquivoBanco(db, amb.banco.local().caminho, guarda);
    }

    if (roda("inventario")) {
        RelatoriosEstoque::FiltroInventario inv;
        inv.hoje = QDate::currentDate();
        inv.data = inv.hoje.addDays(-30);
        inv.saldo = RelatoriosEstoque::FiltroSaldo::Todas;
        t.start();
        auto ds = RelatoriosEstoque::AbreInventario(inv);
        const int primeira = int(t.elapsed());
        ds->FetchAll();
        std::printf("Inventário em data passada (%d mercadorias): primeira página %d ms, tudo em %s (meta 15 s)\n", ds->RecordCount(), primeira,
                    t.texto().constData());
        ds.reset();
        {
            // From its window: the preview opens on its first page, then the rest is laid out.
            SaidaGravada saida;
            PreviaGravada previa;
            qint64 abertura = -1;
            previa.aoAbrir = [&](const Relatorio::DiagramacaoProgressiva&) { abertura = t.elapsed(); };
            TformEstoqueRelInventario janela;
            janela.edtData->setDate(inv.data);
            janela.edtDataRel->setDate(inv.data);
            janela.cbFiltro->setCurrentIndex(int(RelatoriosEstoque::FiltroSaldo::Todas));
            amb.dialogos.responde(Dialogos::Resposta::Nao);   // no spreadsheet copy
            t.start();
            janela.btnImprimir->click();
            std::printf("Inventário pela janela: prévia na primeira página em %lld ms, %d páginas diagramadas em %s (meta 15 s)\n",
                        abertura, saida.previas.empty() ? 0 : saida.previas.front().quantidade(), t.texto().constData());
        }
    }

    if (roda("relacao")) {
        RelacaoMercadorias::Filtro rel;
        rel.estoque = RelacaoMercadorias::Estoque::Todas;
        t.start();
        auto lista = RelacaoMercadorias::Abre(rel);
        std::printf("Relação das mercadorias: primeira página em %s (meta 1 s)\n", t.texto().constData());
        {
            // Opened again: the first opening after the load also pays for cleaning up the old versions
            // of the products the balance procedures and the sums' folding have just rewritten.
            t.start();
            auto outra = RelacaoMercadorias::Abre(rel);
            std::printf("Relação das mercadorias aberta de novo: primeira página em %s (meta 1 s)\n", t.texto().constData());
        }
        {
            // From its window: the preview opens on its first page, then the rest is laid out.
            SaidaGravada saida;
            PreviaGravada previa;
            qint64 abertura = -1;
            previa.aoAbrir = [&](const Relatorio::DiagramacaoProgressiva&) { abertura = t.elapsed(); };
            TformEstoqueRelatorio janela;
            janela.cbEstoque->setCurrentIndex(int(RelacaoMercadorias::Estoque::Todas));
            amb.dialogos.responde(Dialogos::Resposta::Nao);
            t.start();
            janela.BtnImprimir->click();
            std::printf("Relação das mercadorias pela janela: prévia na primeira página em %lld ms, %d páginas diagramadas em %s\n",
                        abertura, saida.previas.empty() ? 0 : saida.previas.front().quantidade(), t.texto().constData());
        }
        t.start();
        lista->FetchAll();
        std::printf("Relação das mercadorias: %d linhas lidas em %s (meta da cópia CSV 3 s)\n", lista->RecordCount(), t.texto().constData());
        {
            // The report as the window prints it; its first 1,000 pages written to PDF.
            t.start();
            Relatorio::Definicao d = TformEstoqueRelatorio::Layout(rel, QStringLiteral("Ordem de Descrição"), false);
            d.dados = std::make_shared<FonteDataSet>(*lista);
            Relatorio::Documento doc = Relatorio::diagrama(d);
            const double diagramacao = t.elapsed() / 1000.0;
            const int paginas = doc.quantidade();
            if (doc.paginas.size() > 1000) doc.paginas.resize(1000);
            QTemporaryDir pdf;
            t.start();
            Relatorio::gravaPdf(doc, pdf.filePath(QStringLiteral("relacao.pdf")));
            std::printf("Relação das mercadorias: %d páginas diagramadas em %.1f s; 1.000 em PDF em %.1f s (meta 8 s), pico %.0f MB, arquivo %.1f MB\n",
                        paginas, diagramacao, t.elapsed() / 1000.0, picoMemoriaMb(),
                        QFileInfo(pdf.filePath(QStringLiteral("relacao.pdf"))).size() / 1048576.0);
        }
        lista.reset();
    }

    if (roda("sugestao")) {
        SugestaoCompra::Filtro sug;
        sug.fim = QDate::currentDate();
        sug.inicio = sug.fim.addMonths(-12);
        // Opened twice: the first opening after the load (or a copy of it) also clears away the old
        // versions the load's folds left.
        for (const char* vez : {"", " aberta de novo"}) {
            t.start();
            auto sugestao = SugestaoCompra::Abre(sug);
            std::printf("Sugestão de compra sobre 12 meses%s: %d linhas em %s (meta 15 s)\n", vez, sugestao->RecordCount(),
                        t.texto().constData());
        }
    }
    if (roda("escrita")) {
        // What keeping the outflow per month adds to every line written: 200,000 sale lines (movements
        // of 10) written in one transaction and undone, with the month sums' triggers and date index
        // and without them.
        const auto escreve = [&](const char* nome) {
            db.transaction();
            t.start();
            executaSql(db, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE M INTEGER; BEGIN "
                "WHILE (I < 200000) DO BEGIN "
                "  IF (MOD(I, 10) = 0) THEN BEGIN M = 100000000 + I / 10; "
                "    INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, DTEMISSAO, DTFECHAMENTO) VALUES (:M, '3', 1, CURRENT_DATE, CURRENT_DATE); END "
                "  INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODGRADE, QUANTIDADE, TIPO, DTMOVIMENTO, "
                "    DTLANCAMENTO, VALORMERCADORIA, VALORCUSTO) VALUES (100000000 + :I, :M, 1 + MOD(:I * 7, %1), 1, 1, 'M', CURRENT_DATE, CURRENT_DATE, 10, 6); "
                "  I = I + 1; END END").arg(produtos));
            const qint64 parede = t.elapsed(), processador = Cronometro::processadorMs();
            std::printf("  200.000 linhas de venda gravadas %s: %s\n", nome, t.texto().constData());
            db.rollback();
            return std::pair{parede, processador};
        };
        const auto ativa = [&](bool sim) {
            const QString estado = sim ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
            executaSql(db, QStringLiteral("ALTER TRIGGER TG_ENS_ITENSMOVIMENTO_SAIDA_MES ") + estado);
            executaSql(db, QStringLiteral("ALTER TRIGGER TG_ENS_MOVIMENTO_SAIDA_MES ") + estado);
            executaSql(db, QStringLiteral("ALTER INDEX IX_ENS_ITENSMOV_DATA ") + estado);
        };
        std::printf("Escrita de linhas e as saídas por mês:\n");
        escreve("(aquecimento)");
        const qint64 cpu0 = Cronometro::processadorMs();
        const auto com = escreve("com as saídas por mês");
        ativa(false);
        const qint64 cpu1 = Cronometro::processadorMs();
        const auto sem = escreve("sem elas");
        ativa(true);
        std::printf("  acréscimo por linha: %.1f µs de parede, %.1f µs de processador\n", (com.first - sem.first) * 1000.0 / 200000,
                    ((com.second - cpu0) - (sem.second - cpu1)) * 1000.0 / 200000);
    }

    if (roda("agrupamento")) {
        SugestaoCompra::Filtro sug;
        sug.fim = QDate::currentDate();
        sug.inicio = sug.fim.addMonths(-12);
        {
            // The period's quantities in one grouped pass over the lines, every row fetched: the lines
            // walked in product order through an index, each joined to its movement by key (the earlier
            // statement), and read in their table's order, matched to their movements in memory.
            const QString sinal = QStringLiteral("(CASE WHEN I.SINALSALDO <> 0 THEN I.SINALSALDO ELSE I.SINALGRADE END)");
            const auto mede = [&](const char* nome, const QString& juncao) {
                t.start();
                QSqlQuery q(db);
                q.setForwardOnly(true);
                q.prepare(QStringLiteral("SELECT I.ID_MERCADORIA, SUM(CASE WHEN M.TIPO IN ('1', '3', '5') THEN -I.QUANTIDADE * %1 END) FROM ")
                              .arg(sinal) +
                          juncao +
                          QStringLiteral(" WHERE I.SINALGRADE <> 0 AND M.TIPO IN ('1', '2', '3', '5') AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
                                         "AND I.DTMOVIMENTO BETWEEN ? AND ? GROUP BY I.ID_MERCADORIA"));
                q.addBindValue(sug.inicio);
                q.addBindValue(sug.fim);
                q.exec();
                int n = 0;
                while (q.next()) ++n;
                std::printf("  %s: %d linhas em %s\n", nome, n, t.texto().constData());
            };
            mede("linhas pelo índice da mercadoria, movimento pela chave",
                 QStringLiteral("ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO"));
            mede("linhas na ordem da tabela, movimento casado em memória",
                 QStringLiteral("ENS_MOVIMENTO M JOIN ENS_ITENSMOVIMENTO I ON I.ID_MOVIMENTO + 0 = M.ID_MOVIMENTO + 0"));
        }
    }

    if (roda("farmacia")) {
        const QString pasta = Caminhos::mapeia(QStringLiteral("c:\\ABCFarma"));
        QDir().mkpath(pasta);
        tabelaFarma(pasta + QStringLiteral("/tabela.dbf"), 25000, 0.1);
        executaSql(db, QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (1, 'BARRAS')"));
        executaSql(db, QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (2, 'ABCFARMA')"));
        t.start();
        auto r = ImportacaoFarma::Importa(pasta, 0, [](const QString&) {});
        std::printf("Tabela da farmácia: %d incluídas em %s (meta 20 s)\n", r.incluidas, t.texto().constData());
        tabelaFarma(pasta + QStringLiteral("/tabela.dbf"), 25000, 0.2);
        t.start();
        r = ImportacaoFarma::Importa(pasta, 0, [](const QString&) {});
        std::printf("Tabela da farmácia de novo: %d alteradas em %s (meta 10 s)\n", r.alteradas, t.texto().constData());
    }

    if (roda("ncm")) {
        executaSql(db, QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (3, 'NCM')"));
        amb.sys.MudaValorParametro(QStringLiteral("ES_CODIGO_NCM"), QStringLiteral("3"));
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20000) DO BEGIN "
                                      "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                                      "VALUES (900000 + :I, :I, 3, LPAD(10000000 + MOD(:I, 10000), 8, '0')); I = I + 1; END END"));
        std::vector<QStringList> planilha;
        for (int i = 0; i < 10000; ++i) planilha.push_back({QString::number(10000000 + i)});
        t.start();
        const auto ncm = ImportacaoNCM::Converte(planilha, [](const QString&) {});
        std::printf("Planilha NCM de 10.000 linhas: %d mercadorias alteradas em %.1f s (meta 5 s)\n", ncm.mercadorias, t.elapsed() / 1000.0);
    }

    return 0;
}
