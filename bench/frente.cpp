// The exchange with the outside front ends at volume, on the embedded engine. Prints:
//  - the register export of 200,000 products to the Chart product file (goal 6 s, memory flat),
//    also from the exchange window with its progress list;
//  - one day's coupon, item and reduction files of 2 terminals (2,000 coupons, 10,000 items)
//    imported with the stock re-computed (goal 15 s);
//  - 1,000 new coupons with 5,000 items and their payments captured from the Chart database
//    (goal 10 s);
//  - the push added to a product or a customer save (goal 50 ms).
//   bench_frente            (BENCH_PRODUTOS scales the product register)
//   bench_frente exportacao  the register export alone (to profile it)
//   BENCH_VARIADO=1|2         products with accents, characters outside Windows-1252, equal and
//                             empty descriptions, units, rates and groups (2: other code, price
//                             and reference settings), and BENCH_COPIA=file keeps the product
//                             file, so that two versions' files can be compared byte by byte
// The machine's load is printed beside the figures, and the export's processor time: on a shared
// machine the wall time says little.
#include "bench/EstatisticasIndices.h"
#include "fiscal/frente/CapturaFrente.h"
#include "fiscal/frente/ExportacaoFrente.h"
#include "fiscal/frente/ImportacaoFrente.h"
#include "fiscal/frente/formEstoqueECF.h"
#include "framework/ExecutaSql.h"
#include "platform/core/Codificacao.h"
#include "tests/fiscal/frente/AmbienteFrente.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <sys/resource.h>
#include <vector>

namespace {

// Runs four timed stages over one product register: export to a file, import of coupon files,
// capture from the Chart database and the pushes made on a save. The small functions before main
// read memory and load, take medians and compose the fixed-width files that the import stage
// reads. The stages share the database, the folders and the parameters, so their order matters:
// the pushes, for instance, come after the Chart connection opened for the capture. Each stage
// prepares its input before the clock restarts. Times are printed beside their goals but never
// change the exit code.
long rssMaximoKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Pads with zeros on the left, so 5000 in ten columns is 0000005000. A longer number is not cut
// and would shift the columns after it.
QString n(qint64 v, int largura) { return QString::number(v).rightJustified(largura, QLatin1Char('0')); }

// Positions count from 1, as in a record layout: a date of eight characters at 9 fills columns 9
// to 16. Each text replaces as many blanks as it is long, so the record keeps its length as long
// as every field ends inside it.
QString linha(int tamanho, const QList<std::pair<int, QString>>& campos)
{
    QString l(tamanho, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos) l.replace(pos - 1, texto.size(), texto);
    return l;
}

// Each line, the last included, ends in CR LF. The text is built in memory and written in one go.
void grava(const QString& arquivo, const QStringList& linhas)
{
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    QByteArray b;
    for (const QString& l : linhas) b += Codificacao::paraWindows1252(l) + "\r\n";
    f.write(b);
}

// Load average of the last minute; it stays 0 if the system cannot tell.
double carga()
{
    double c = 0;
    getloadavg(&c, 1);
    return c;
}

// Takes the list by value because it sorts it. Of thirty times it returns the sixteenth smallest;
// an empty list is not allowed.
double mediana(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFrente a;
    // Unset, zero or unreadable gives 200,000, and a smaller figure is raised to 1,000:
    // BENCH_PRODUTOS=300 still loads 1,000. The capture stage sells products 1 to 1,000, so all of
    // them must exist.
    const int produtos = std::max(1000, qEnvironmentVariableIntValue("BENCH_PRODUTOS") > 0 ? qEnvironmentVariableIntValue("BENCH_PRODUTOS")
                                                                                          : 200000);
    QElapsedTimer t;
    t.start();
    a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, TIPO) VALUES (1, 'REVENDA', 'V')"));
    a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (5, 'CUPOM', 'S', 'S', 'N')"));
    a.executa(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                             "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, SALDO, ATIVO, CODCLASSIFICACAO) "
                             "VALUES (:I, 'PRODUTO ' || :I, 10, 5, 1000, 1, 1); I = I + 1; END END")
                  .arg(produtos));
    // Being set is enough to vary the register, whatever the value; only "2" also changes the
    // parameters further down.
    if (qEnvironmentVariableIsSet("BENCH_VARIADO")) {
        a.executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME, FRACIONADO) VALUES (7, 'KG', 'S')"));
        a.executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME, FRACIONADO) VALUES (8, 'M', 'N')"));
        a.executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA, EXPORTAR1, EXPORTAR2) "
                                 "VALUES (3, '7%', 7, 'T', '0700')"));
        a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME, NCM) VALUES (1, 'G', '73181500')"));
        // The remainders have different divisors, so the cases mix. Product 20 becomes 'TURCO ş
        // 20', with no unit, rate 3, group 1 and active. Remainders 6 to 8 of the division by 9
        // keep the plain description, and every eleventh product is inactive.
        a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = DECODE(MOD(ID_MERCADORIA, 9), 0, 'AÇÃO ' || ID_MERCADORIA, "
                                 "1, 'EURO € ' || MOD(ID_MERCADORIA, 50), 2, 'TURCO ş ' || ID_MERCADORIA, 3, NULL, 4, 'mesmo nome', "
                                 "5, 'DESCRICAO LONGA PARA OS QUARENTA CARACTERES DO ARQ', DESCRICAO), "
                                 "SALDO = MOD(ID_MERCADORIA, 7) - 3 + ID_MERCADORIA / 1000.0, PRECOVENDA = MOD(ID_MERCADORIA, 997) / 7.0, "
                                 "PRECOCUSTO = MOD(ID_MERCADORIA, 13) / 8.0, CODUNIDADE = DECODE(MOD(ID_MERCADORIA, 3), 0, 7, 1, 8, NULL), "
                                 "CODALIQUOTA = IIF(MOD(ID_MERCADORIA, 4) = 0, 3, NULL), CODGRUPO = IIF(MOD(ID_MERCADORIA, 5) = 0, 1, NULL), "
                                 "ATIVO = IIF(MOD(ID_MERCADORIA, 11) = 0, 0, 1)"));
    }
    // Done after the bulk insert, so that the statistics describe the full table and not the empty
    // one.
    RecalculaEstatisticas(a.amb.banco.db(), {QStringLiteral("EST_MERCADORIA")});
    std::printf("carga: %d mercadorias em %.1f s\n", produtos, t.elapsed() / 1000.0);
    const QString exporta = a.pasta(QStringLiteral("exporta")), troca = a.pasta(QStringLiteral("troca"));
    // Note type 5 is the one inserted above, and "01,02" are the two terminals whose files are
    // written in the import stage.
    for (auto [chave, valor] : {std::pair{"EC_PROG_ECF", "1"}, {"EC_CODIGO_PREFERIDO", "1"}, {"EC_TIPONT_IMPORTA_CF", "5"},
                                {"EC_RELACAO_ECF", "01,02"}, {"EC_ATUALIZA_CHART", "SIM"}, {"EC_ATUSALDO_ECF", "SIM"},
                                {"ES_CONEXAO_FISCAL", "2"}, {"EC_TRANSMITE_PARC", "SIM"}, {"EC_CAIXA1", "1"}, {"EC_FORMA_DINHEIRO", "1"}})
        a.parametro(QLatin1String(chave), QString::fromUtf8(valor));
    a.parametro(QStringLiteral("EC_PASTA_EXPORTA_CF"), exporta);
    a.parametro(QStringLiteral("EC_PASTA_IMPORTA_CF"), troca);
    const int avulso = a.cli.criaCliFor(QStringLiteral("CONSUMIDOR"));
    a.parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString::number(avulso));

    // Has to follow the first list, because it replaces its EC_CODIGO_PREFERIDO of 1 with 2.
    if (qEnvironmentVariable("BENCH_VARIADO") == QLatin1String("2"))
        for (auto [chave, valor] : {std::pair{"GE_MASCARA_CODIGO", "000000"}, {"EC_BASE_PRECO_ECF", "2"}, {"EC_PERC_PRECO_ECF", "10"},
                                    {"ES_PREFIXO_SUFIXO", "SIM"}, {"EC_REF_DESCRICAO", "SIM"}, {"EC_CODIGO_PREFERIDO", "2"},
                                    {"EC_PESAVEL", "SIM"}})
            a.parametro(QLatin1String(chave), QString::fromUtf8(valor));

    // 1. Register export.
    const long antes = rssMaximoKb();
    t.restart();
    const std::clock_t processador = std::clock();
    long linhas = 0;
    ExportacaoFrente::ExportaProdutos(QDate(1900, 1, 1), [&linhas](const QString&) { ++linhas; });
    const double s = t.elapsed() / 1000.0;
    // The memory figure is how far the process's peak rose. A peak never falls, so +0 means that
    // the export fitted under the earlier peak, not that it used no memory.
    std::printf("exportação de %d produtos para scaprod.txt: %.2f s (%.0f linhas/s; meta 6 s, 35.000 linhas/s), CPU %.2f s, "
                "memória máxima %+ld KB (carga %.1f)\n",
                produtos, s, produtos / s, double(std::clock() - processador) / CLOCKS_PER_SEC, rssMaximoKb() - antes, carga());
    // Taken before the window exports again. QFile::copy does not overwrite, so an existing target
    // keeps its old content.
    if (qEnvironmentVariableIsSet("BENCH_COPIA"))
        QFile::copy(QDir(exporta).filePath(QStringLiteral("scaprod.txt")), qEnvironmentVariable("BENCH_COPIA"));
    {
        // Reference: the export's statement alone, read to its last row (the floor that the engine
        // and the driver set under the file).
        const ExportacaoFrente::ConsultaProdutosFrente c = ExportacaoFrente::ConsultaProdutos(QDate(1900, 1, 1));
        // Building the statement is left out; running it and fetching every row is counted.
        t.restart();
        QSqlQuery q = ExecutaSql(a.amb.banco.db(), c.sql, c.valores, QSql::LowPrecisionDouble);
        long lidas = 0;
        while (q.next()) ++lidas;
        std::printf("  referência: a consulta da exportação lida até a última linha (%ld linhas): %.2f s\n", lidas, t.elapsed() / 1000.0);
    }
    {
        // The same export from the exchange window, as the user waits for it: the progress list
        // fills in packets and the window keeps painting.
        TformEstoqueECF janela;
        // Shown before the click so that painting the progress list is part of the time. The
        // memory mark is taken after it, which leaves out the cost of creating the window.
        janela.show();
        const long antesJanela = rssMaximoKb();
        t.restart();
        janela.btnConfirmaProdutos->click();
        std::printf("  pela janela \"Comunicação ECF\" (lista de progresso com %lld linhas): %.2f s, memória máxima %+ld KB (carga %.1f)\n",
                    static_cast<long long>(janela.meObs->blockCount()), t.elapsed() / 1000.0, rssMaximoKb() - antesJanela, carga());
    }
    if (argc > 1 && std::string_view(argv[1]) == "exportacao") return 0;

    // 2. Import of one day of 2 terminals.
    const QDate dia(2026, 3, 10);
    // Each terminal writes 1,000 coupons of five items. Both use coupon numbers 1 to 1,000, told
    // apart by the terminal number in the last column and in the file name.
    for (int term = 1; term <= 2; ++term) {
        QStringList vd, it;
        for (int c = 1; c <= 1000; ++c) {
            // The coupon's 5000 is 50.00 without the decimal point, which matches its five items
            // of one unit at 10.
            vd << linha(63, {{1, n(c, 8)}, {9, QStringLiteral("10032026")}, {23, n(0, 6)}, {29, n(0, 10)}, {39, n(0, 10)}, {49, n(5000, 10)},
                             {63, QString::number(term)}});
            // Coupon 1 sells products 6 to 10 and coupon 2 products 11 to 15. The remainder brings
            // the number back to the start of the register when it is small.
            for (int i = 0; i < 5; ++i)
                it << linha(391, {{1, n(c, 8)}, {12, QString::number(1 + (c * 5 + i) % produtos).leftJustified(13)}, {35, n(1, 7)},
                                  {42, n(0, 3)}, {81, n(10, 13)}, {94, n(0, 3)}, {247, QStringLiteral("N")}, {391, QString::number(term)}});
        }
        // The name comes from the importer's own function, so the writer and the reader agree on
        // it.
        grava(ImportacaoFrente::NomeArquivo(troca, QStringLiteral("VD"), dia, n(term, 2)), vd);
        grava(ImportacaoFrente::NomeArquivo(troca, QStringLiteral("IT"), dia, n(term, 2)), it);
        // Positions count from 0 here, unlike in linha. Each replacement is as long as what it
        // covers, and the serial number fills the last 20 of the 712 characters.
        QString rz(712, QLatin1Char('0'));
        rz.replace(0, 8, QStringLiteral("11032026"));
        rz.replace(150, 4, QStringLiteral("1700"));
        rz.replace(692, 20, QStringLiteral("SERIE%1").arg(term).leftJustified(20));
        grava(ImportacaoFrente::NomeArquivo(troca, QStringLiteral("RZ"), dia.addDays(1), n(term, 2)), {rz});
    }
    // The messages are dropped, so printing them does not weigh on the time.
    const ImportacaoFrente::Saida nada{[](const QString&) {}, [](const QString&) {}, [](const QString&) {}};
    t.restart();
    ImportacaoFrente::ImportaCupons(dia, dia, nada);
    // The period runs one day longer than for the coupons because the reduction files carry the
    // next day's date.
    ImportacaoFrente::ImportaReducoes(dia, dia.addDays(1), nada);
    std::printf("importação de 2.000 cupons, 10.000 itens e 2 reduções com o estoque: %.2f s (meta 15 s) (carga %.1f)\n", t.elapsed() / 1000.0,
                carga());

    // 3. Capture from the Chart database.
    a.executa(QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME) VALUES (1, 'CAIXA')"));
    // The payment form may already exist, and a plain insert would then fail on its key.
    a.executa(QStringLiteral("UPDATE OR INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME) VALUES (1, 'DINHEIRO')"));
    a.parametro(QStringLiteral("EC_LOCAL_BCO_CHART"), a.bancoChart());
    // Product codes stay between 1 and 1,000: coupon 1 starts at 7, and coupon 1,000 ends at 6
    // after wrapping. Five items of 10 equal both the sale value and the payment of 50.
    a.executaChart(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE C INTEGER = 1; DECLARE I INTEGER; BEGIN WHILE (C <= 1000) DO BEGIN "
        "INSERT INTO VENDAPDV (CACODIGO, VDCODIGO, NUMCUPOM, DATAHORACUP, VALVENDA, DESCONTO, ACRESCIMO, CLCODIGO, KM) "
        "VALUES ('C1', :C, :C, '2026-03-12 10:00:00', 50, 0, 0, 0, 0); "
        "INSERT INTO MVCAIPDV (CACODIGO, VDCODIGO, TIPO, FPCODIGO, VALOR) VALUES ('C1', :C, 'V', 1, 50); "
        "I = 1; WHILE (I <= 5) DO BEGIN INSERT INTO ITEMVPDV (CACODIGO, VDCODIGO, NUMITEM, MFCODIGO, QTDITEM, PRCUNIT, VALITEM) "
        "VALUES ('C1', :C, :I, CAST(MOD(:C * 5 + :I, 1000) + 1 AS VARCHAR(13)), 1, 10, 10); I = I + 1; END C = C + 1; END END"));
    // Connected before the clock restarts, so opening the database is not part of the capture
    // time.
    a.ecf->ConectaChart(a.bancoChart());
    t.restart();
    CapturaFrente::CapturaCuponsChart([](const QString&) {});
    std::printf("captura de 1.000 cupons com 5.000 itens e pagamentos do Chart: %.2f s (meta 10 s) (carga %.1f)\n", t.elapsed() / 1000.0,
                carga());

    // 4. The pushes on save.
    const int cliente = a.cliente(QStringLiteral("CLIENTE"), QStringLiteral("F"), QStringLiteral("52998224725"), QStringLiteral("UBERLANDIA"),
                                  QStringLiteral("MG"));
    std::vector<double> tp, tc;
    // Products 1 to 30 are pushed once each, while the same customer is pushed thirty times. The
    // two are timed apart, in fractions of a millisecond.
    for (int i = 0; i < 30; ++i) {
        t.restart();
        ExportacaoFrente::ExportaProdutoFrente(1 + i);
        tp.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        ExportacaoFrente::ExportaClienteFrente(cliente);
        tc.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("envio ao salvar: produto (banco do Chart e arquivo de preços) mediana %.1f ms, cliente (banco do Chart) mediana %.1f ms "
                "(meta 50 ms) (carga %.1f)\n",
                mediana(tp), mediana(tc), carga());
    return 0;
}
