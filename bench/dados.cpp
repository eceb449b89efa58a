// The dataset layer on the embedded engine: a 100,000-row list opened into a dataset and its grid
// (time to the first screen and to the last row, memory), walked and filtered, and 10,000 inserts
// applied in one transaction. Prints its figures. With "inteiro" the list is read whole on
// opening, as before packets, for comparison.
//   bench_dados [inteiro]
#include "bench/ReferenciaMotor.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "tests/support/BancoTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long memoriaKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmRSS:")) return linha.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void preparaTabela(QSqlDatabase& db, int linhas)
{
    executaSql(db, QStringLiteral("CREATE TABLE B_CONTA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), "
                                  "VALOR NUMERIC(15,2), DTVENCIMENTO DATE, SITUACAO CHAR(1), OBS VARCHAR(100))"));
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO B_CONTA VALUES (:I, 'CLIENTE ' || :I, MOD(:I, 1000) + 0.25, DATEADD(MOD(:I, 365) DAY TO DATE '2024-01-01'), "
        "IIF(MOD(:I, 3) = 0, 'P', 'A'), 'observação da conta ' || :I); I = I + 1; END END").arg(linhas));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int Linhas = 100000;
    BancoTeste banco;
    preparaTabela(banco.db(), Linhas);

    const bool inteiro = argc > 1 && QByteArray(argv[1]) == "inteiro";
    // In the program a list opens in a running window: fonts and style are loaded by then. A grid
    // shown once before the clock starts pays that here too.
    {
        DBGrid aquece;
        aquece.resize(1000, 600);
        aquece.show();
        QCoreApplication::processEvents();
    }
    const long antes = memoriaKb();
    QElapsedTimer t;
    t.start();
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM B_CONTA ORDER BY ID"));
    if (inteiro) ds.setPacketRecords(0);
    ds.Open();
    const double msAbrir = t.nsecsElapsed() / 1e6;
    DBGrid grade;
    grade.resize(1000, 600);
    grade.setDataSet(&ds);
    ModeloGrade& modelo = *grade.modelo();
    grade.show();
    QCoreApplication::processEvents();
    const double msTela = t.nsecsElapsed() / 1e6;
    std::printf("Abrir até a primeira tela da grade: %.1f ms (meta ≤ 50 ms; só abrir o conjunto: %.1f ms, meta ≤ 10 ms); linhas lidas: %d\n",
                msTela, msAbrir, ds.linhasLidas());
    {
        // The first list opened pays once for what the connection keeps afterwards (the table's
        // columns and keys read from the catalog): a list opened again is what the engine compares with.
        std::vector<double> outraVez;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer o;
            o.start();
            DataSet outro(banco.db(), ds.SQL());
            outro.Open();
            outraVez.push_back(o.nsecsElapsed() / 1e6);
        }
        std::sort(outraVez.begin(), outraVez.end());
        std::printf("A mesma lista aberta outra vez até o primeiro pacote: mediana %.2f ms; referência do motor, as %d primeiras linhas "
                    "da mesma consulta (FIRST): mediana %.2f ms\n",
                    outraVez[outraVez.size() / 2], ds.linhasLidas(),
                    motorMs(banco.db(), QStringLiteral("SELECT FIRST %1 * FROM B_CONTA ORDER BY ID").arg(ds.linhasLidas())));
    }
    ds.Last();
    const double sAbrir = t.elapsed() / 1000.0;
    const long depois = memoriaKb();
    std::printf("Abrir até a última linha: %.2f s (meta ≤ 1,5 s), memória +%.0f MB (compare com \"inteiro\"); "
                "linhas no modelo: %d\n",
                sAbrir, (depois - antes) / 1024.0, modelo.rowCount());

    t.restart();
    qint64 soma = 0;
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) soma += ds.FieldByName("VALOR").AsCurrency().raw();
    ds.EnableControls();
    for (int r = 0; r < modelo.rowCount(); r += 7) soma += modelo.data(modelo.index(r, 2)).toString().size();
    std::printf("Percorrer as %d linhas e ler o modelo: %.2f s (sem recarregar; soma %lld)\n", ds.RecordCount(),
                t.elapsed() / 1000.0, static_cast<long long>(soma));

    t.restart();
    ds.setFilter(QStringLiteral("SITUACAO = 'P' AND VALOR > 500"));
    ds.setFiltered(true);
    const double sFiltro = t.elapsed() / 1000.0;
    std::printf("Filtrar no cliente: %.3f s, %d linhas visíveis (modelo: %d)\n", sFiltro, ds.RecordCount(), modelo.rowCount());
    ds.setFiltered(false);

    t.restart();
    DataSet novos(banco.db(), QStringLiteral("SELECT * FROM B_CONTA WHERE ID < 0"));
    novos.Open();
    for (int i = 1; i <= 10000; ++i) {
        novos.Append();
        novos.FieldByName("ID").SetAsInteger(Linhas + i);
        novos.FieldByName("NOME").SetAsString(QStringLiteral("NOVO %1").arg(i));
        novos.FieldByName("VALOR").SetAsCurrency(Currency::deCentavos(i));
        novos.FieldByName("DTVENCIMENTO").SetAsDate(QDate(2024, 6, 1));
        novos.FieldByName("SITUACAO").SetAsString(QStringLiteral("A"));
        novos.Post();
    }
    const double sPreparar = t.elapsed() / 1000.0;
    t.restart();
    const int erros = novos.ApplyUpdates(0);
    const double sAplicar = t.elapsed() / 1000.0;
    std::printf("10.000 inclusões: preparar %.2f s, gravar numa transação %.2f s (meta < 3 s), erros %d, total na tabela %d\n",
                sPreparar, sAplicar, erros,
                valorSql(banco.db(), QStringLiteral("SELECT COUNT(*) FROM B_CONTA")).toInt());
    return 0;
}
