// The SPED ICMS/IPI window's complete run over a month of 50,000 notes and 200,000 items on the
// embedded engine (the fixture month plus 40,000 outgoing and 10,000 incoming NF-e of four items
// each): the check list, every block read and filled, the file written (block C in slices).
// Prints the time of the run (goal: 30 s), the resident memory at each quarter of block C (it
// must stay flat), how many times the progress bar moved and the longest time the window went
// without handling its events.
//   bench_sped_janelas [notes]
#include "fiscal/sped/FrmSPEDFiscal.h"
#include "tests/fiscal/spedjanelas/MesFiscal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
// Resident memory in whole megabytes. The page count is multiplied by 4 before the division by
// 1024, so the rounding down happens only once: 51200 pages give 200 MB. It returns 0 if statm
// can't be read.
long memoriaMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> p = f.readAll().split(' ');
    return p.size() > 1 ? p.at(1).toLong() * 4 / 1024 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is built, since Qt picks its platform there. It lets the
    // window run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int notas = argc > 1 ? atoi(argv[1]) : 50000;
    MesFiscal amb;
    QElapsedTimer prep;
    prep.start();
    // Loads the notes in blocks of up to 5,000, each one a single statement. The last block is cut
    // at the requested count: 12,000 notes give ids 100000 to 104999, 105000 to 109999 and 110000
    // to 111999.
    for (int lote = 0; lote < notas; lote += 5000) {
        // Ids divisible by 5 become incoming notes, the others outgoing, hence 10,000 and 40,000.
        // Dates run from the 1st to the 28th, so all stay inside March. The four items of 50 with
        // ICMS of 9 add up to the note's 200 and 36. Item ids are the note's id times 10 plus 1 to
        // 4, so note 100000 has 1000001 to 1000004 and no two notes collide.
        amb.executa(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER; DECLARE F INTEGER; DECLARE E INTEGER; DECLARE D DATE; BEGIN I = %1; F = %2; "
            "WHILE (I <= F) DO BEGIN "
            "E = CASE WHEN MOD(I, 5) = 0 THEN 1 ELSE 0 END; D = DATEADD(MOD(I, 28) DAY TO DATE '2026-03-01'); "
            "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTENTRADA, DTFECHAMENTO, "
            "VALORMERCADORIAS, VALORDESCONTO, VALORNOTA) VALUES (:I, CASE WHEN :E = 1 THEN '2' ELSE '1' END, "
            "CASE WHEN :E = 1 THEN 1 ELSE 3 END, CAST(:I AS VARCHAR(10)), CASE WHEN :E = 1 THEN 11 ELSE 10 END, :D, :D, :D, 200, 0, 200); "
            "INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, CODMODELONF, SERIE, BASECALCICM, VALORICM, VALORFRETE, VALORSEGURO, "
            "VALOROUTRASDESP, VALORIPI, VALORST, CHAVE) VALUES (:I, CASE WHEN :E = 1 THEN 3 ELSE 2 END, 1, '1', 200, 36, 0, 0, 0, 0, 0, "
            "CASE WHEN :E = 1 THEN '31' || LPAD(EXTRACT(YEAR FROM :D) - 2000, 2, '0') || '0345997418000153' "
            "ELSE '31' || LPAD(EXTRACT(YEAR FROM :D) - 2000, 2, '0') || '0311222333000181' END "
            "|| '55001' || LPAD(:I, 9, '0') || '1' || LPAD(:I, 8, '0') || '0'); "
            "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODCFOP, CODALIQUOTA, CODCST, QUANTIDADE, "
            "VALORMERCADORIA, VALORTOTAL, BASEICMS, VALORICMS, VALORIPI, DESCONTO, VALORST) "
            "SELECT :I * 10 + P.N, :I, 101 + MOD(P.N, 2), CASE WHEN :E = 1 THEN 3 ELSE 2 END, 1 + MOD(P.N, 2), '000', 2, 25, 50, "
            "50, 9, 0, 0, 0 FROM (SELECT 1 N FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL "
            "SELECT 3 FROM RDB$DATABASE UNION ALL SELECT 4 FROM RDB$DATABASE) P; "
            "I = I + 1; END END")
                        .arg(100000 + lote)
                        .arg(100000 + std::min(lote + 5000, notas) - 1));
    }
    std::printf("preparo: %d notas e %d itens em %.1f s\n", notas, notas * 4, prep.elapsed() / 1000.0);

    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("SpedFiscal.txt"));
    TFrmSPEDFiscal janela;
    // The window has to be shown, because the sampling below counts only the moves of a progress
    // bar that is visible.
    janela.show();
    janela.edtFile->setText(arquivo);
    // The reference date and the period must cover March 2026, the month in which the notes above
    // were dated.
    janela.DtRef->setDate(QDate(2026, 3, 1));
    janela.DateTimePicker1->setDate(QDate(2026, 3, 1));
    janela.DateTimePicker2->setDate(QDate(2026, 3, 31));
    janela.cbInventario->setChecked(true);
    janela.dtInventario->setDate(QDate(2026, 3, 31));

    // A timer that runs whenever the window handles its events: memory, progress and gaps.
    QElapsedTimer relogio, ultimo;
    long memoriaInicio = memoriaMb(), memoriaMax = 0;
    int movimentos = 0, ultimoValor = -1, quarto = 0;
    qint64 maiorIntervalo = 0;
    QTimer amostra;
    // The interval is also the floor of the gap measured below: a window that answers freely still
    // shows about 50 ms between samples.
    amostra.setInterval(50);
    // The timer fires only when events are handled, so its lateness measures how long the window
    // was busy. The lambda holds main's locals by reference, and the timer is stopped before they
    // are read for the report.
    QObject::connect(&amostra, &QTimer::timeout, [&] {
        maiorIntervalo = std::max(maiorIntervalo, ultimo.restart());
        memoriaMax = std::max(memoriaMax, memoriaMb());
        static QString etapa;
        // Keeps the label's text up to the first colon, so a counter after it doesn't look like a
        // new step. The static above remembers the last step between samples.
        const QString rotulo = janela.lblProgresso->text().section(QLatin1Char(':'), 0, 0);
        if (rotulo != etapa) {
            etapa = rotulo;
            std::printf("  %.1f s: %s\n", relogio.elapsed() / 1000.0, qPrintable(etapa.isEmpty() ? QStringLiteral("-") : etapa));
        }
        const QProgressBar* pb = janela.pbProgresso;
        if (pb->isVisible() && pb->value() != ultimoValor) {
            ultimoValor = pb->value();
            ++movimentos;
            // Bars with a maximum of 0 or 1 are left out, as they have no quarters to cross. With
            // a maximum of 1000 the first line comes at 250, the next at 500. A jump over two
            // quarters prints one now and the other at the bar's next move.
            if (pb->maximum() > 1 && pb->value() * 4 >= pb->maximum() * (quarto + 1)) {
                ++quarto;
                std::printf("  bloco C %d%%: %.1f s, memória %ld MB\n", quarto * 25, relogio.elapsed() / 1000.0, memoriaMb());
            }
        }
    });
    memoriaInicio = memoriaMb();
    relogio.start();
    // Has to start before the first sample, because restarting a timer that was never started is
    // undefined in Qt.
    ultimo.start();
    amostra.start();
    // The run takes place inside this click, and the samples come in whenever the window handles
    // its events along the way. The results are read as soon as the click returns.
    janela.btnB_Completo->click();
    amostra.stop();
    const double total = relogio.elapsed() / 1000.0;
    int linhas = 0;
    QFile f(arquivo);
    if (f.open(QIODevice::ReadOnly))
        while (!f.atEnd()) f.readLine(), ++linhas;
    // Success is judged by the message the window showed, compared as a whole text. If that
    // message is reworded, this must change too, or a good run is reported as not generated.
    const bool ok = amb.dialogos.textos().contains(QStringLiteral("SpedFiscal gerado com sucesso"));
    std::printf("geração completa: %.1f s (meta 30 s), %s, arquivo de %d linhas\n", total, ok ? "gerado" : "NÃO GERADO", linhas);
    std::printf("memória: %ld MB antes, máximo %ld MB durante\n", memoriaInicio, memoriaMax);
    std::printf("progresso: %d movimentos da barra; maior intervalo sem atender a janela: %lld ms\n", movimentos,
                static_cast<long long>(maiorIntervalo));
    if (!ok) std::printf("%s\n", qPrintable(amb.dialogos.textos().join(QStringLiteral(" / "))));
    // The exit code is 0 only if the file was generated within 30 seconds, so a script can use it.
    // The goal stays at 30 whatever number of notes is given.
    return ok && total <= 30 ? 0 : 1;
}
