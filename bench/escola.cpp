// The school on the embedded engine: 2,000 pupils enrolled in 40 classes of the year, each with
// eleven monthly receivables. Prints the time of one enrolment with 11 course instalments, fee and
// material and its slip rows (goal 300 ms), of saving the grades of a 50-pupil class (goal 200 ms),
// of the report cards of 1,000 pupils to PDF (goal 10 s) and of the receivables by class of the
// year (goal: first page in 1 s).
//   bench_escola
#include "platform/report/Diagramacao.h"
#include "platform/report/Pintura.h"
#include "tests/support/AmbienteFramework.h"
#include "verticals/school/Boletim.h"
#include "verticals/school/ContasTurma.h"
#include "verticals/school/ImpressaoBoletim.h"
#include "verticals/school/Matricula.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Works from nanoseconds to keep fractions of a millisecond. Reading does not stop the timer, so
// one timer can give a partial time and later the total, as the report cards do.
double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, whose constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    // The year comes from the server's date, and the loaded due dates, the enrolment and the
    // receivables filter all use it, so the data falls within the year queried whenever the
    // program is run.
    const int ano = DataServidor().year();
    // Only the first pair spells out its type: the compiler deduces the element type from it, and
    // the plain braces after it convert to that type.
    for (const auto& [k, v] : {std::pair{"CO_CC_PARAO", "5"}, {"EE_PC_MENSALID", "41"}, {"EE_PC_TAXA", "42"}, {"EE_PC_MATERIAL", "43"},
                               {"EE_TIPODOCUMENTO", "7"}})
        amb.sys.MudaValorParametro(QLatin1String(k), QLatin1String(v));
    executaSql(db, QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (3, 'BANCO')"));
    executaSql(db, QStringLiteral("INSERT INTO ESC_CURSO (CODCURSO, NOME, VALOR) VALUES (1, 'FUNDAMENTAL', 1200)"));
    // The codes must run from 1 to 8, because the bulk load below writes grades for exactly those
    // subjects.
    for (int m = 1; m <= 8; ++m)
        executaSql(db, QStringLiteral("INSERT INTO ESC_MATERIA (CODMATERIA, NOME, NUMERICO, ORDEM) VALUES (?, ?, 'S', ?)"),
                   {m, QStringLiteral("MATERIA %1").arg(m), m});
    // The bulk load fills divisions 1 and 2 only; 3 and 4 exist but start without grades.
    for (int d = 1; d <= 4; ++d)
        executaSql(db, QStringLiteral("INSERT INTO ESC_DIVISAO (CODDIVISAO, NOME, PONTO_MINIMO) VALUES (?, ?, 12)"), {d, QStringLiteral("%1º BIM").arg(d)});
    QElapsedTimer carga;
    carga.start();
    executaSql(db, QStringLiteral("EXECUTE BLOCK (ANO INTEGER = ?) AS DECLARE I INTEGER = 1; DECLARE M INTEGER; BEGIN "
                                  "WHILE (I <= 40) DO BEGIN INSERT INTO ESC_TURMA (CODTURMA, NOME, CODCURSO, TURNO, DTINICIO) "
                                  "VALUES (:I, 'TURMA ' || :I, 1, 'M', CAST(:ANO || '-02-01' AS DATE)); I = I + 1; END "
                                  "I = 1; WHILE (I <= 2000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'ALUNO ' || :I); "
                                  "INSERT INTO ESC_CLIFORTURMA (ID_MOVIMENTOESCOLA, ID_CLIFOR, CODTURMA, DTMATRICULA, NUMERO) "
                                  "VALUES (:I, :I, MOD(:I, 40) + 1, CAST(:ANO || '-01-20' AS DATE), :I / 40 + 1); "
                                  "M = 1; WHILE (M <= 11) DO BEGIN "
                                  "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_MOVIMENTOESCOLA, ID_CLIFOR, TIPO, CATEGORIA, VALOR, "
                                  "DTEMISSAO, DTVENCIMENTO, ABERTA, DOCORIGINAL, DUPLICATA) VALUES (:I * 100 + :M, :I * 100 + :M, :I, :I, 'R', 'C', 109.09, "
                                  "CAST(:ANO || '-01-20' AS DATE), DATEADD(:M - 1 MONTH TO CAST(:ANO || '-01-10' AS DATE)), 1, :I, :I || '-' || :M); "
                                  "M = M + 1; END "
                                  "M = 1; WHILE (M <= 8) DO BEGIN "
                                  "INSERT INTO ESC_BOLETIM (CODBOLETIM, CODDIVISAO, CODTURMA, CODMATERIA, ID_CLIFOR, NOTA, FALTA) "
                                  "VALUES (:I * 40 + :M * 4 - 3, 1, MOD(:I, 40) + 1, :M, :I, MOD(:I + :M, 20), MOD(:I, 3)); "
                                  "INSERT INTO ESC_BOLETIM (CODBOLETIM, CODDIVISAO, CODTURMA, CODMATERIA, ID_CLIFOR, NOTA, FALTA) "
                                  "VALUES (:I * 40 + :M * 4 - 2, 2, MOD(:I, 40) + 1, :M, :I, MOD(:I * :M, 20), 0); "
                                  "M = M + 1; END "
                                  "I = I + 1; END END"),
               {ano});
    // The totals in the text are fixed: 2,000 pupils times 11 receivables, and times 8 subjects in
    // 2 divisions. Change them together with the limits in the block.
    std::printf("2.000 alunos, 22.000 parcelas e 32.000 notas carregados em %.1f s\n", ms(carga) / 1000);
    // Keys drawn from the counters start past the loaded rows.
    for (const char* c : {"ID_CONTA", "ID_MOVIMENTOESCOLA", "CODBOLETIM", "ID_CLIFOR"})
        while (amb.sys.NovoCodigo(QLatin1String(c)) < 300000) amb.sys.NovosCodigos(QLatin1String(c), 100000);

    // One enrolment: 11 course instalments with the fee, material and additional fee, bank slips.
    {
        // The new pupil's id is far above the loaded 1 to 2000, so this pupil starts with no
        // enrolment and no receivables.
        executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (900001, 900001, 'C', 'F', 'NOVO ALUNO')"));
        Matricula::Pedido p;
        p.idCliFor = 900001;
        p.codTurma = 1;
        p.dtMatricula = QDate(ano, 1, 20);
        p.codBanco = 3;
        p.plano.liquido = Currency(1200);
        p.plano.matricula = Currency(150);
        p.plano.parcelas = 11;
        p.plano.material = Currency(300);
        p.plano.parcelasMaterial = 3;
        p.plano.mesMaterial = 2;
        p.plano.taxa = Currency(100);
        p.plano.parcelasTaxa = 2;
        p.plano.mesTaxa = 1;
        // The 31st does not exist in every month, so the instalments after January cannot all fall
        // on the same day number.
        p.plano.primeiroVencimento = QDate(ano, 1, 31);
        // Started only once the request is filled in, so the figure covers Grava alone.
        QElapsedTimer t;
        t.start();
        const Matricula::Gravada g = Matricula::Grava(p);
        std::printf("matrícula com %d parcelas, rateio e boletas: %.0f ms (meta: 300 ms)\n", int(g.contas.size()), ms(t));
    }
    // The grades of a class of 50 pupils.
    {
        // Class 99 lies outside the 40 loaded classes, so its pupils are just the 50 enrolled
        // next.
        executaSql(db, QStringLiteral("INSERT INTO ESC_TURMA (CODTURMA, NOME, CODCURSO, DTINICIO) VALUES (99, 'TURMA 50', 1, ?)"), {QDate(ano, 2, 1)});
        // Reuses pupils 1 to 50, who thus belong to a second class as well. Enrolment keys 800001
        // to 800050 stay clear of the loaded 1 to 2000.
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50) DO BEGIN "
                                      "INSERT INTO ESC_CLIFORTURMA (ID_MOVIMENTOESCOLA, ID_CLIFOR, CODTURMA, NUMERO) VALUES (800000 + :I, :I, 99, :I); "
                                      "I = I + 1; END END"));
        // Read before the timer starts and saved back with the same three arguments, so that only
        // the saving is measured.
        QList<Boletim::Nota> notas = Boletim::ListaNotas(99, 1, 3);
        // Grades cycle from 10 to 29 and absences from 0 to 3: entry 0 gets 10 and 0, entry 19
        // gets 29 and 3, entry 20 starts again at 10 and 0.
        for (int i = 0; i < notas.size(); ++i) {
            notas[i].nota = 10 + i % 20;
            notas[i].falta = i % 4;
        }
        QElapsedTimer t;
        t.start();
        Boletim::GravaNotas(99, 1, 3, notas);
        std::printf("notas de uma turma de %d alunos gravadas: %.0f ms (meta: 200 ms)\n", int(notas.size()), ms(t));
    }
    // Report cards of 1,000 pupils (the first 20 classes, 50 each) to PDF.
    {
        // Runs across the whole job: reading, assembling, laying out and writing the PDF.
        QElapsedTimer t;
        t.start();
        QList<Boletim::Linha> linhas;
        // Classes are read one at a time and their rows appended to one list, so a single document
        // holds all the cards. The lambda copies the class number and gives Monta the lesson count
        // of whichever subject it asks for.
        for (int turma = 1; turma <= 20; ++turma)
            linhas += Boletim::Monta(Boletim::LeFonte(turma), false, true, [turma](int m) { return Boletim::AulasDaMateria(turma, m); });
        ImpressaoBoletim::Cabecalho c;
        c.ano = ano;
        c.data = DataServidor();
        c.totalizar = c.sairResultado = true;
        const Relatorio::Documento doc = Relatorio::diagrama(ImpressaoBoletim::Definicao(linhas, false, c));
        // Taken before the PDF is written, so it covers reading, assembly and layout; the total
        // printed below minus this value is the cost of the PDF.
        const double montagem = ms(t);
        // The directory and the PDF in it are deleted when this block ends.
        QTemporaryDir dir;
        Relatorio::gravaPdf(doc, dir.filePath(QStringLiteral("boletins.pdf")));
        std::printf("boletins de %d alunos (%d páginas) em PDF: %.2f s, montagem %.2f s (meta: 1.000 páginas em 10 s)\n", int(linhas.size()),
                    doc.quantidade(), ms(t) / 1000, montagem / 1000);
    }
    // Receivables by class over the year.
    {
        // Only the year is set; the other filter fields keep their defaults.
        ContasTurma::Filtro f;
        f.ano = ano;
        QElapsedTimer t;
        t.start();
        // The time covers the complete list, whereas the goal speaks of the first page only.
        const QList<ContasTurma::Linha> l = ContasTurma::Linhas(f);
        std::printf("contas por turma (%d linhas de aluno): %.0f ms (meta: primeira página em 1 s)\n", int(l.size()), ms(t));
    }
    return 0;
}
