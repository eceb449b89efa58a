// The fiscal listings and copies on the embedded engine, at the volumes a busy shop reaches:
//   - the price-check file of 200,000 products (goal 3 s, 70,000 lines/s);
//   - the municipal service file of 5,000 notes (goal 1 s);
//   - the invoice listing over a month of 100,000 notes: its first page as the window opens it (the
//     first packet of notes read and written, goal 1 s), the rest of the list read, and
//     1,000 pages of "Resumido" written to the port file (goal 2 s);
//   - the fiscal copy of 100,000 notes with 500,000 lines into a second database: first run (goal
//     90 s) and a second run with 1 % of the notes and of the products changed (goal 10 s);
//   - the transfer file of 200,000 products exported and imported (goal 30 s).
//   bench_listagens [scale] [listas]   (scale 1 = the volumes above; 0.1 for a quick look;
//                                       "listas": the files and listings only, without the copies)
#include "bench/EstatisticasIndices.h"
#include "fiscal/listagens/ArquivoPrefeitura.h"
#include "fiscal/listagens/CopiaFiscal.h"
#include "fiscal/listagens/RelatorioNotas.h"
#include "fiscal/listagens/TerminalConsulta.h"
#include "fiscal/listagens/TransferenciaCadastros.h"
#include "platform/devices/DocumentoTexto.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// Processor time of the whole process (the embedded engine included), in ms: on a machine shared
// with other work it moves far less than the wall time, so it is printed beside it.
double processadorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long memoriaKb()
{
    std::ifstream f("/proc/self/status");
    std::string l;
    while (std::getline(f, l))
        if (l.rfind("VmRSS:", 0) == 0) return std::stol(l.substr(6));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double escala = argc > 1 ? std::atof(argv[1]) : 1.0;
    const bool soListas = argc > 2 && std::string(argv[2]) == "listas";
    const int produtos = int(200000 * escala), notas = int(100000 * escala), servicos = int(5000 * escala);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    QTemporaryDir pasta;
    QElapsedTimer t;

    t.start();
    double cpu = processadorMs();
    // The processor time since the last measure began and the machine's load (/proc/loadavg),
    // printed under its figure.
    auto processador = [&cpu] {
        double carga[3] = {0, 0, 0};
        getloadavg(carga, 3);
        std::printf("    (processador: %.0f ms; carga %.2f %.2f %.2f)\n", processadorMs() - cpu, carga[0], carga[1], carga[2]);
    };
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (1, 'VENDA', 'S', 'S', 'N')"));
    // The register as changed the day before (its trigger, which dates each change now, off while
    // loading, the lines' balance updates included): the fiscal copy's second run finds only what
    // changes after its first.
    executaSql(db, QStringLiteral("ALTER TRIGGER TG_EST_MERCADORIA_ALTERACAO INACTIVE"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, SALDO, ATIVO, DT_INC_ALT, DTHR_ALTERACAO) "
                                  "VALUES (:I, 'PRODUTO ' || :I, 10 + MOD(:I, 90), 1, 1, CURRENT_DATE, DATEADD(-1 DAY TO LOCALTIMESTAMP)); "
                                  "I = I + 1; END END")
                       .arg(produtos));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DT_INC_ALT) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I, CURRENT_DATE); "
                                  "INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (:I, '52998224725'); I = I + 1; END END"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, DTENTRADA, DTFECHAMENTO, "
                                  "VALORNOTA, VALORMERCADORIAS) VALUES (:I, '1', 1, MOD(:I, 1000) + 1, :I, DATE '2026-03-01' + MOD(:I, 28), "
                                  "DATE '2026-03-01' + MOD(:I, 28), DATE '2026-03-01' + MOD(:I, 28), 50, 50); "
                                  "INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, BASECALCULOISS) VALUES (:I, '1', IIF(:I <= %2, 50, 0)); "
                                  "J = 1; WHILE (J <= 5) DO BEGIN INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, "
                                  "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, TIPO) VALUES (:I * 5 + :J, :I, MOD(:I * 5 + :J, %3) + 1, 1, 10, 10, 'M'); "
                                  "J = J + 1; END I = I + 1; END END")
                       .arg(notas)
                       .arg(servicos)
                       .arg(produtos));
    executaSql(db, QStringLiteral("ALTER TRIGGER TG_EST_MERCADORIA_ALTERACAO ACTIVE"));
    // The loaded tables' index figures recomputed, as a shop's grown database has them (a fresh
    // database keeps those of empty tables, and the engine would plan for empty tables).
    RecalculaEstatisticas(db, {QStringLiteral("EST_MERCADORIA"), QStringLiteral("CLF_CLIFOR"), QStringLiteral("ENS_MOVIMENTO"),
                               QStringLiteral("ENS_NOTAFISCAL"), QStringLiteral("ENS_ITENSMOVIMENTO")});
    std::printf("dados: %d produtos, %d notas, %d linhas em %lld ms\n", produtos, notas, notas * 5, t.elapsed());

    amb.sys.MudaValorParametro(QStringLiteral("TE_CAMINHO"), pasta.path());
    amb.sys.MudaValorParametro(QStringLiteral("TE_CODIGO_PREFERIDO"), QStringLiteral("1"));
    amb.sys.MudaValorParametro(QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("000000"));
    t.restart();
    cpu = processadorMs();
    const int linhas = TerminalConsulta::Exporta();
    const qint64 msTerminal = t.elapsed();
    std::printf("PRICETAB.TXT: %d linhas em %lld ms, %.0f linhas/s (meta 3000 ms, 70000 linhas/s)\n", linhas, msTerminal,
                linhas * 1000.0 / qMax<qint64>(1, msTerminal));
    processador();

    t.restart();
    cpu = processadorMs();
    const auto pm = ArquivoPrefeitura::Gera(QDate(2026, 3, 1), QDate(2026, 3, 31), pasta.filePath(QStringLiteral("pm")), QStringLiteral("2.00"));
    std::printf("EMPRESA.TXT: %d registros em %lld ms (meta 1000 ms)\n", pm.registros, t.elapsed());
    processador();
    t.restart();
    cpu = processadorMs();
    const auto pmNotas = ArquivoPrefeitura::Notas(QDate(2026, 3, 1), QDate(2026, 3, 31));
    std::printf("    (a leitura das %d notas, de novo: %lld ms)\n", int(pmNotas.size()), t.elapsed());
    processador();

    RelatorioNotas::Filtro f;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    f.classificacao = 2;
    f.situacao = 2;
    f.dadosDetalhados = false;   // as the window asks for "Resumido", the model written below
    // The window's first page: the first packet of notes read and written, as the preview opens on it.
    t.restart();
    cpu = processadorMs();
    std::vector<RelatorioNotas::Nota> lista;
    {
        RelatorioNotas::LeituraNotas leitura(f);
        lista = leitura.proximas(200);
        DocumentoTexto previa(pasta.filePath(QStringLiteral("PREVIA.TXT")));
        RelatorioNotas::Escrita escrita(RelatorioNotas::Modelo::Resumido, RelatorioNotas::Saida::Video, f,
                                        {QStringLiteral("LOJA"), QDate(2026, 4, 1), QString(), false}, previa);
        for (const auto& n : lista) escrita.nota(n);
        std::printf("relação das notas: primeira página (%d notas lidas, %d linhas escritas) em %lld ms (meta 1000 ms)\n", int(lista.size()),
                    int(escrita.linhas().size()), t.elapsed());
        processador();
        t.restart();
        cpu = processadorMs();
        while (!leitura.terminada()) {
            auto pacote = leitura.proximas(200);
            lista.insert(lista.end(), pacote.begin(), pacote.end());
        }
    }
    std::printf("relação das notas: o restante lido até a nota %d em %lld ms\n", int(lista.size()), t.elapsed());
    processador();
    const std::vector<RelatorioNotas::Nota> mil(lista.begin(), lista.begin() + qMin<size_t>(lista.size(), 27000));
    t.restart();
    cpu = processadorMs();
    DocumentoTexto doc(pasta.filePath(QStringLiteral("REL.TXT")));
    const QStringList rel = RelatorioNotas::Escreve(RelatorioNotas::Modelo::Resumido, RelatorioNotas::Saida::Matricial, f,
                                                    {QStringLiteral("LOJA"), QDate(2026, 4, 1), QString(), false}, mil, doc);
    doc.fecha();
    std::printf("relação das notas: %d páginas (%d linhas) escritas em %lld ms (meta 2000 ms)\n", int(rel.filter(QStringLiteral("Pagina: ")).size()) + 1,
                int(rel.size()), t.elapsed());
    processador();

    if (soListas) return 0;

    BancoTeste copia(BancoTeste::Modo::Embarcado, QStringLiteral("copiaFiscal"));
    amb.sys.MudaValorParametro(QStringLiteral("EC_PASTA_EXPORTA_PF"), copia.local().texto());
    TdmFIS fis;
    const long memInicio = memoriaKb();
    t.restart();
    cpu = processadorMs();
    int gravadas = 0;
    for (auto p : {CopiaFiscal::Parte::Clientes, CopiaFiscal::Parte::Produtos, CopiaFiscal::Parte::Notas}) gravadas += CopiaFiscal::Copia(fis, p).gravadas;
    std::printf("cópia fiscal, primeira execução: %d linhas gravadas em %lld ms, memória +%ld kB (meta 90000 ms)\n", gravadas, t.elapsed(),
                memoriaKb() - memInicio);
    processador();
    executaSql(db, QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = 51, DT_INC_ALT = CURRENT_DATE + 1, HR_INC_ALT = '08:00' WHERE MOD(ID_MOVIMENTO, 100) = 0"));
    // 1 % of the products with a new price, only their price row changed for half of them.
    executaSql(db, QStringLiteral("UPDATE EST_MERCADORIA SET PRECOVENDA = PRECOVENDA + 1 WHERE MOD(ID_MERCADORIA, 200) = 0"));
    executaSql(db, QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) "
                                  "SELECT ID_MERCADORIA, 1, 1, PRECOVENDA FROM EST_MERCADORIA WHERE MOD(ID_MERCADORIA, 200) = 100"));
    t.restart();
    cpu = processadorMs();
    gravadas = 0;
    QStringList percorridos;
    for (auto p : {CopiaFiscal::Parte::Clientes, CopiaFiscal::Parte::Produtos, CopiaFiscal::Parte::Notas}) {
        const CopiaFiscal::Resultado r = CopiaFiscal::Copia(fis, p);
        gravadas += r.gravadas;
        percorridos << QString::number(r.percorridos);
    }
    std::printf("cópia fiscal, segunda execução (1%% alterado): %d linhas gravadas em %lld ms, memória +%ld kB (meta 10000 ms)\n", gravadas,
                t.elapsed(), memoriaKb() - memInicio);
    std::printf("    (clientes, produtos e notas percorridos: %s)\n", qPrintable(percorridos.join(QStringLiteral(", "))));
    processador();
    fis.Desconecta();

    const QString arquivo = pasta.filePath(QStringLiteral("PRODUTOS.TXT"));
    t.restart();
    cpu = processadorMs();
    const int exportadas = TransferenciaCadastros::Exporta(TransferenciaCadastros::Tipo::Produtos, QDate(2000, 1, 1), arquivo);
    const qint64 msExporta = t.elapsed();
    t.restart();
    cpu = processadorMs();
    const int importadas = TransferenciaCadastros::Importa(arquivo);
    std::printf("transferência: %d linhas exportadas em %lld ms, %d importadas em %lld ms (meta 30000 ms)\n", exportadas, msExporta, importadas,
                t.elapsed());
    processador();
    return 0;
}
