// Product look-ups at volume on the embedded engine: 200,000 products with 400,000 codes (a
// standard code and a barcode each). Prints the time of a barcode look-up, of the search by
// barcode, and of the first page (one packet) of searches in every match mode and of the starting
// list. Goals: barcode look-up under 5 ms; a search's first page within 100 ms.
// Beside the figures, the process's memory (resident now and its peak, the embedded engine
// included) after each stage, and the machine's load.
//   bench_produtos            (BENCH_PRODUTOS scales the register; BENCH_BANCO keeps it in a file for
//                             the next runs; BENCH_SO_INDICE stops after the
//                             descriptions' index and the starts with and without its file;
//                             BENCH_PARTIDAS_SEM_ARQUIVO: how many starts without it, 3)
#include "bench/BancoGuardado.h"
#include "bench/ReferenciaMotor.h"
#include "stock/IndiceDescricoesMercadoria.h"
#include "stock/MontaBuscaMercadoria.h"
#include "stock/dmEST.h"
#include "platform/data/DataSet.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int Produtos = qEnvironmentVariableIntValue("BENCH_PRODUTOS") > 0 ? qEnvironmentVariableIntValue("BENCH_PRODUTOS") : 200000;

void preenche(QSqlDatabase& db)
{
    // Descriptions from a small vocabulary, so that searches find many products.
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO, SALDO) VALUES (:I, "
        "DECODE(MOD(:I, 7), 0, 'PARAFUSO ', 1, 'PORCA ', 2, 'ARRUELA ', 3, 'CANETA ', 4, 'CADERNO ', 5, 'TINTA ', 'CABO ') || "
        "DECODE(MOD(:I / 7, 5), 0, 'AZUL ', 1, 'PRETO ', 2, 'INOX ', 3, 'GRANDE ', 'PEQUENO ') || :I, "
        "MOD(:I, 1000) + 0.99, MOD(:I, 1000) / 2.0, 1, MOD(:I, 50)); "
        "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
        "VALUES (:I * 2, :I, 1, LPAD(MOD(:I, 999), 3, '0') || '-' || LPAD(:I, 6, '0')); "
        "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
        "VALUES (:I * 2 + 1, :I, 2, '789' || LPAD(:I, 10, '0')); "
        "I = I + 1; END END").arg(Produtos));
    executaSql(db, QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (1, 'PADRAO')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (2, 'BARRA')"));
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_EST_CODIGOMERC_TIPO_CODIGO"));
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_EST_MERCADORIA_DESCRICAO"));
}

// The process's resident memory now and at its peak (VmRSS, VmHWM), with the machine's load.
void memoria(const char* etapa)
{
    long agora = 0, pico = 0;
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& linha : f.readAll().split('\n')) {
            if (linha.startsWith("VmRSS:")) agora = linha.mid(6).trimmed().split(' ').value(0).toLong();
            if (linha.startsWith("VmHWM:")) pico = linha.mid(6).trimmed().split(' ').value(0).toLong();
        }
    double carga = 0;
    getloadavg(&carga, 1);
    std::printf("Memória %s: %ld MB residentes, pico %ld MB (carga %.1f)\n", etapa, agora / 1024, pico / 1024, carga);
}

// Milliseconds to open a built search in a dataset, as the search window does (its first packet),
// and, in `todas`, to read every row after that.
double abreNoConjunto(QSqlDatabase& db, const CriteriosBuscaMercadoria& c, int* linhas, double* todas = nullptr)
{
    QElapsedTimer t;
    t.start();
    DataSet ds(db, QString());
    ds.setPacketRecords(LinhasPorPacoteBuscaMercadoria);   // as the search window reads it
    ds.setConsulta(MontaSQLBuscaMercadoria(c));
    ds.Open();
    const double ms = t.nsecsElapsed() / 1e6;
    *linhas = ds.RecordCount();
    if (todas) *todas = t.nsecsElapsed() / 1e6;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    QElapsedTimer t;
    t.start();
    // BENCH_BANCO: a file that keeps the generated products for the next runs (taken when it
    // exists, written after generating them when it does not).
    const bool tomado = tomaOuCarrega(db, amb.banco.local().caminho, [&] { preenche(db); });
    amb.sys.MudaValorParametro(QStringLiteral("ES_COD_PADRAO"), QStringLiteral("1"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_CODIGO_BARRA"), QStringLiteral("2"));
    std::printf("Carga: %d mercadorias e %d códigos %s em %.1f s\n", Produtos, Produtos * 2, tomado ? "tomados do arquivo" : "gerados",
                t.elapsed() / 1000.0);
    memoria("depois da carga");
    TdmEST est;

    // Barcode look-up (the point of sale's and the sale window's qryBarra).
    const int Buscas = 2000;
    auto* aleatorio = QRandomGenerator::global();
    est.qryBarra(QStringLiteral("7890000000001"));
    t.restart();
    int achados = 0;
    for (int i = 0; i < Buscas; ++i) {
        const int id = 1 + int(aleatorio->bounded(Produtos));
        achados += est.qryBarra(QStringLiteral("789%1").arg(id, 10, 10, QLatin1Char('0'))) == id;
    }
    std::printf("Busca por código de barras: %.3f ms em média (meta < 5 ms); %d de %d achados\n",
                t.nsecsElapsed() / 1e6 / Buscas, achados, Buscas);
    // The same look-up of as many codes inside the engine, with no call from the program for each.
    const double dentro = motorMs(db, QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS DECLARE I INTEGER = 0; DECLARE ID INTEGER; "
                                                     "BEGIN N = 0; WHILE (I < %1) DO BEGIN "
                                                     "SELECT MIN(CM.ID_MERCADORIA + 0) FROM EST_CODIGOMERCADORIA CM "
                                                     "JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = CM.ID_MERCADORIA "
                                                     "WHERE CM.CODTIPOCODIGOMERCADORIA = 2 AND CM.CODIGO = '789' || LPAD(MOD(:I * 7919, %2) + 1, 10, '0') "
                                                     "AND (E.STATUS <> 'E' OR E.STATUS IS NULL) AND (E.ATIVO IS NULL OR E.ATIVO = 1) INTO :ID; "
                                                     "IF (ID IS NOT NULL) THEN N = N + 1; I = I + 1; END SUSPEND; END")
                                          .arg(Buscas)
                                          .arg(Produtos),
                                 {}, 3);
    std::printf("referência do motor: a mesma busca de %d códigos feita dentro dele, %.3f ms por busca\n", Buscas, dentro / Buscas);

    // The product search by barcode (code type, IGUAL) and by every code.
    CriteriosBuscaMercadoria c;
    c.item = CriteriosBuscaMercadoria::Item::TipoCodigo;
    c.tipoCodigo = 2;
    c.modo = QStringLiteral("IGUAL");
    c.texto = QStringLiteral("7890000123456");
    c.ultimoIdAnterior = Produtos;
    int linhas = 0;
    abreNoConjunto(db, c, &linhas);
    double ms = abreNoConjunto(db, c, &linhas);
    std::printf("Busca por tipo de código (IGUAL), lista aberta: %.2f ms, %d linha(s)\n", ms, linhas);
    c.item = CriteriosBuscaMercadoria::Item::TodosCodigos;
    ms = abreNoConjunto(db, c, &linhas);
    std::printf("Busca em todos os códigos (IGUAL), lista aberta: %.2f ms, %d linha(s)\n", ms, linhas);
    c.modo = QStringLiteral("COMECE COM");
    c.texto = QStringLiteral("123-");
    ms = abreNoConjunto(db, c, &linhas);
    std::printf("Busca em todos os códigos (COMECE COM), lista aberta: %.2f ms, %d linha(s)\n", ms, linhas);

    // Description searches: first page of 50 rows, ordered by description.
    c = CriteriosBuscaMercadoria();
    c.item = CriteriosBuscaMercadoria::Item::Campo;
    c.campo = QStringLiteral("DESCRICAO");
    c.ultimoIdAnterior = Produtos;
    struct Caso { const char* modo; const char* texto; };
    const Caso casos[] = {
        {"COMECE COM", "PARAFUSO INOX"}, {"COMECE COM", "TINTA PRETO 1999"}, {"CONTENHA", "INOX 12"},
        {"TODOS OS TERMOS", "CANETA AZUL"}, {"QUALQUER TERMO", "CABO PORCA"},
    };
    {
        // The descriptions kept in memory are read on the first search after a change.
        c.modo = QStringLiteral("CONTENHA");
        c.texto = QStringLiteral("X");
        QElapsedTimer l;
        l.start();
        MontaSQLBuscaMercadoria(c);
        std::printf("Índice de descrições lido inteiro (primeira busca): %.0f ms\n", l.nsecsElapsed() / 1e6);
        // Another workstation changes a description: the next search reads only that product.
        std::vector<double> tempos;
        for (int i = 0; i < 7; ++i) {
            executaSql(db, QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = DESCRICAO || ' X' WHERE ID_MERCADORIA = ?"),
                       {1 + (i * 7919) % Produtos});
            l.restart();
            MontaSQLBuscaMercadoria(c);
            tempos.push_back(l.nsecsElapsed() / 1e6);
        }
        std::sort(tempos.begin(), tempos.end());
        std::printf("Índice de descrições depois de uma descrição alterada: mediana %.1f ms, pior %.1f ms (antes: lido inteiro)\n",
                    tempos[tempos.size() / 2], tempos.back());
        memoria("com o índice de descrições");

        // A start of the program: the search window begins reading the descriptions as it opens
        // (from the file the last read left, and the products changed since; without the file,
        // the whole register) and prepares the statements of its first searches, and the first
        // contained search is typed at once. Timed from the window's opening to the first page.
        CriteriosBuscaMercadoria primeira = c;
        primeira.texto = QStringLiteral("INOX 12");
        IndiceDescricoesMercadoria& indice = IndiceDescricoesMercadoria::instancia();
        const auto partida = [&](bool comArquivo, int vezes) {
            std::vector<double> t, pronto;
            bool doArquivo = true;
            for (int i = 0; i < vezes; ++i) {
                indice.Invalida();   // waits for the file written by the last read
                if (!comArquivo) QFile::remove(IndiceDescricoesMercadoria::Arquivo());
                QElapsedTimer p;
                p.start();
                indice.Prepara();
                PreparaBuscasMercadoria(primeira);   // as the window does once it is on screen
                indice.EsperaCarga();
                pronto.push_back(p.nsecsElapsed() / 1e6);
                int n = 0;
                const double antes = p.nsecsElapsed() / 1e6;
                t.push_back(antes + abreNoConjunto(db, primeira, &n));   // the first page, not the rows counted after it
                doArquivo = doArquivo && indice.DoArquivo() == comArquivo;
            }
            std::sort(t.begin(), t.end());
            std::sort(pronto.begin(), pronto.end());
            double carga = 0;
            getloadavg(&carga, 1);
            std::printf("Primeira CONTENHA \"INOX 12\" depois de uma partida, %s: mediana %.1f ms, pior %.1f ms; índice entregue em "
                        "mediana %.1f ms (%d partidas%s; carga %.1f)\n",
                        comArquivo ? "com o arquivo do índice" : "sem o arquivo (lido inteiro)", t[t.size() / 2], t.back(),
                        pronto[pronto.size() / 2], vezes, doArquivo ? "" : "; ARQUIVO NÃO USADO COMO ESPERADO", carga);
            std::fflush(stdout);
        };
        partida(true, 7);
        partida(false, qEnvironmentVariableIsSet("BENCH_PARTIDAS_SEM_ARQUIVO") ? qEnvironmentVariableIntValue("BENCH_PARTIDAS_SEM_ARQUIVO") : 3);
        imprimeReferenciaContido(db, QStringLiteral("FROM EST_MERCADORIA WHERE DESCRICAO IS NOT NULL"), QStringLiteral("DESCRICAO"),
                                 primeira.texto);
        partida(true, 7);
        memoria("depois das partidas");
        if (qEnvironmentVariableIsSet("BENCH_SO_INDICE")) return 0;
    }
    {
        // The search window prepares the statements of the first searches as it opens.
        QElapsedTimer l;
        l.start();
        PreparaBuscasMercadoria(c);
        std::printf("Janela de busca aberta: consultas das primeiras buscas preparadas em %.1f ms\n", l.nsecsElapsed() / 1e6);
    }
    for (const Caso& caso : casos) {
        c.modo = QString::fromUtf8(caso.modo);
        c.texto = QString::fromUtf8(caso.texto);
        double todas = 0;
        double pior = 0;
        for (int i = 0; i < 5; ++i) pior = std::max(pior, abreNoConjunto(db, c, &linhas, &todas));
        std::printf("Descrição %s \"%s\": primeira página (um pacote de %d linhas) em %.1f ms (pior de 5; meta ≤ 100 ms); "
                    "todas as %d linhas em %.0f ms\n", caso.modo, caso.texto, LinhasPorPacoteBuscaMercadoria, pior, linhas, todas);
    }
    memoria("depois das buscas");
    // The search window's starting list when ES_VEREST_VAZIO is off: every product.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer l;
        l.start();
        DataSet todas(db, TdmEST::SQLBuscaMercadoria() + QStringLiteral(" ORDER BY DESCRICAO"));
        todas.Open();
        const double ms = l.nsecsElapsed() / 1e6;
        const int n = todas.RecordCount();
        std::printf("Lista inicial da busca (todas as mercadorias): primeira página em %.1f ms (meta ≤ 100 ms), "
                    "todas as %d linhas em %.1f s\n", ms, n, l.elapsed() / 1000.0);
        memoria("com a lista inteira aberta");
    }
    memoria("no fim");
    return 0;
}
