// The invoice search over a year of outgoing notes (1,200,000 by default: 100,000 a month, over
// 5,000 customers) on the embedded engine. Prints the time from a filter to the first page on the
// grid for the state, period, kind and number filters (goal 300 ms) and for a text criterion on the
// name (goal 1 s), and the memory while the list is paged down; the machine's load beside each
// figure.
//   bench_busca_notas [notas]
#include "fiscal/invoices/formNotaFiscalBusca.h"
#include "framework/Sessao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "registers/clientes/dmCLF.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>

namespace {

// Drives the real search window offscreen through its own widgets, so each figure covers the
// handling of the click, the reading of rows and the painting. A database is filled by blocks that
// run inside the engine, then the mede lambda times one action after another and prints the rows
// read beside the time. The actions share the window's state: whatever field, period or radio
// button one of them sets stays for the next, so their order is part of what is measured. The last
// part pages down outside mede and samples the process's resident memory after each block of
// pages.
double cargaBusca()
{
    double carga = 0;
    // Asks for one sample, the one-minute average. The initial zero is what gets printed if the
    // system cannot supply it.
    getloadavg(&carga, 1);
    return carga;
}

// Resident memory in kB as the kernel reports it, or 0 when the file cannot be opened or has no
// VmRSS line.
long memoriaBuscaKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // A line such as "VmRSS:   123456 kB" loses its first six characters, is trimmed to "123456
    // kB" and gives its first word, 123456.
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmRSS:")) return linha.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin; set later it
    // would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int notas = argc > 1 ? QByteArray(argv[1]).toInt() : 1200000;
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    amb.criaPerfil(1, QStringLiteral("FATURAMENTO"));
    sessao().IdUsuario = amb.criaUsuario(QStringLiteral("FATURISTA"), QStringLiteral("f-1"), 1);
    sessao().CodPerfil = 1;
    // Runs until the statistics are done, so the generation time printed also includes the note
    // kinds and the customers.
    QElapsedTimer carga;
    carga.start();
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (1, 'VENDA NF', 'S', 'S', 'S', 'V', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (2, 'REMESSA', 'N', 'N', 'S', 'V', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '5102', 'VENDA')"));
    // Every fiftieth customer is a SUPERMERCADO: 100 of the 5,000. The number is padded to five
    // digits, which the search by beginning of name relies on.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'J', "
                                  "'CLIENTE ' || LPAD(:I, 5, '0') || IIF(MOD(:I, 50) = 0, ' SUPERMERCADO', ' COMERCIO')); "
                                  "INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, NOMEFANTASIA) VALUES (:I, 'FANTASIA ' || :I); I = I + 1; END END"));
    // A year back from today, 100,000 notes a month; one in ten still open, one in five of the
    // kind that does not move stock.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "D = DATEADD(-(%1 - :I) * 365 / %1 DAY TO CURRENT_DATE); "
                                  "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, DTEMISSAO, DTENTRADA, DTCADASTRO, DTFECHAMENTO, "
                                  "CODTIPONOTA, ID_CLIFOR, VALORNOTA, VALORMERCADORIAS) VALUES (:I, '1', LPAD(:I, 9, '0'), :D, :D, :D, "
                                  "IIF(MOD(:I, 10) = 0, NULL, :D), IIF(MOD(:I, 5) = 0, 2, 1), MOD(:I * 7, 5000) + 1, MOD(:I, 997) + 10.5, "
                                  "MOD(:I, 997) + 10.5); "
                                  "INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (:I, 1, '001'); I = I + 1; END END")
                           .arg(notas));
    // Firebird does not refresh an index's selectivity as rows are inserted; without this the
    // optimizer would plan with figures from before the load.
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_ENS_MOVIMENTO_EMISSAO"));
    std::printf("%d notas de saída geradas em %.1f s\n", notas, carga.elapsed() / 1000.0);

    // Declared before the window, so they are destroyed after it.
    TdmEST est;
    TdmENS ens;
    TdmCLF clf;
    TformNotaFiscalBusca busca(QStringLiteral("S"));
    busca.resize(1366, 700);
    busca.show();
    // Handles the window's opening and first paint here; otherwise they would be charged to the
    // first filter measured.
    QCoreApplication::processEvents();
    // The clock is read before the load and row count are fetched, so reporting costs nothing in
    // the figure. The goal is only printed beside the time, and an empty list is flagged because
    // its time would say little.
    const auto mede = [&](const char* nome, double meta, const std::function<void()>& filtro) {
        QElapsedTimer t;
        t.start();
        filtro();
        QCoreApplication::processEvents();   // the grid paints its first page
        const double ms = t.nsecsElapsed() / 1e6;
        const DataSet* ds = busca.dbgBusca->dataSet();
        std::printf("  %-46s %8.1f ms (meta %4.0f ms), %6d linhas lidas, carga %.1f%s\n", nome, ms, meta, ds ? ds->linhasLidas() : 0,
                    cargaBusca(), ds && ds->IsEmpty() ? "  LISTA VAZIA" : "");
    };
    // Only fills in the two date edits; each caller follows it with a click that runs the search.
    const auto periodo = [&](int dias) {
        const QDate hoje = QDate::currentDate();
        busca.dtpi->setText(hoje.addDays(-dias).toString(QStringLiteral("dd/MM/yyyy")));
        busca.dtpf->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    };
    std::printf("abertura e primeira página:\n");
    busca.eTexto->clear();
    mede("ativas, 30 dias", 300, [&] { busca.rbAtiva->click(); });
    mede("encerradas, 30 dias", 300, [&] { busca.rbEncerrada->click(); });
    // The figure is the total for twenty steps. Events are processed after each one, since Qt
    // would otherwise merge the repaints into one.
    mede("encerradas, 20 páginas acima", 300, [&] {
        for (int p = 0; p < 20; ++p) {
            busca.dbgBusca->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
            QCoreApplication::processEvents();
        }
    });
    mede("todas, 30 dias", 300, [&] { busca.rbTodas->click(); });
    mede("todas, 7 dias", 300, [&] {
        periodo(7);
        busca.btnFiltro->click();
    });
    // Puts the period back to 30 days, as the measurement before left it at 7.
    mede("todas, 30 dias, Cont. = Não", 300, [&] {
        periodo(30);
        busca.cbTipo->setCurrentIndex(1);
        busca.btnFiltro->click();
    });
    busca.cbTipo->setCurrentIndex(2);
    // Criteria: "NUMERO" igual a; "NOME/RAZÃO" contém.
    const int numero = busca.cbCamposBusca->findText(QStringLiteral("NUMERO"));
    const int nome = busca.cbCamposBusca->findText(QStringLiteral("NOME/RAZÃO"));
    // Finds an operator by the beginning of its text in the list as it stands at the call, so the
    // field is chosen first. Without a match it gives the first entry.
    const auto criterio = [&](const QString& texto) {
        for (int i = 0; i < busca.cbOpcoesBusca->count(); ++i)
            if (busca.cbOpcoesBusca->itemText(i).startsWith(texto)) return i;
        return 0;
    };
    mede("número igual a", 300, [&] {
        busca.cbCamposBusca->setCurrentIndex(numero);
        busca.cbOpcoesBusca->setCurrentIndex(criterio(QStringLiteral("IGUAL")));
        // Padded to nine digits like the stored numbers: by default 1,198,766 becomes "001198766",
        // a note dated today. It needs more than 1,234 notes to name one that exists.
        busca.eTexto->setText(QStringLiteral("%1").arg(notas - 1234, 9, 10, QLatin1Char('0')));
        busca.btnFiltro->click();
    });
    mede("nome contém 'SUPERMERCADO'", 1000, [&] {
        busca.cbCamposBusca->setCurrentIndex(nome);
        busca.cbOpcoesBusca->setCurrentIndex(criterio(QStringLiteral("CONT")));
        busca.eTexto->setText(QStringLiteral("SUPERMERCADO"));
        busca.btnFiltro->click();
    });
    // Keeps the name field chosen by the measurement before. The text matches customers 00420 to
    // 00429, ten in all.
    mede("nome começa com 'CLIENTE 0042'", 1000, [&] {
        busca.cbOpcoesBusca->setCurrentIndex(criterio(QStringLiteral("COME")));
        busca.eTexto->setText(QStringLiteral("CLIENTE 0042"));
        busca.btnFiltro->click();
    });

    // Paging a year's notes: the memory after each 20 pages down.
    busca.eTexto->clear();
    // Starts a day before the oldest note, so the whole load is within the period.
    periodo(365);
    busca.rbTodas->click();
    QScrollBar* barra = busca.dbgBusca->verticalScrollBar();
    std::printf("paginando um ano de notas (memória):\n  primeira página: %ld kB\n", memoriaBuscaKb());
    for (int bloco = 1; bloco <= 5; ++bloco) {
        for (int p = 0; p < 20; ++p) {
            barra->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QCoreApplication::processEvents();
        }
        // The rows read stand beside the memory to show whether it grows with them.
        std::printf("  após %3d páginas: %ld kB (%d linhas lidas), carga %.1f\n", bloco * 20, memoriaBuscaKb(), busca.dbgBusca->dataSet()->linhasLidas(),
                    cargaBusca());
    }
    return 0;
}
