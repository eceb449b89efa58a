// The Sintegra file of a busy month on the embedded engine: N notes of three items each (by
// default 100,000 notes and 300,000 items; a third of the notes to another state, a fifth with two
// CFOP groups, freight on every tenth), over 5,000 products. Prints the time of the run to the
// file (goal: within 20 s), the time of stamping the notes as sent, and the resident memory before
// and after the run (goal: flat, about the same for 10,000 and 100,000 notes). With BENCH_DETALHE
// set, first the time of walking the notes alone, with their CFOP groups and with their items.
//   bench_sintegra [notas]
#include "fiscal/sintegra/FonteSintegraBanco.h"
#include "framework/Sessao.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Fills a month with generated notes, has FonteSintegraBanco write the file from them and reports
// time, processor use and memory. The helpers read the process's own figures from the system, and
// /proc makes the memory part specific to Linux. Main loads the data, optionally walks the notes
// alone, resets the memory peak, generates the file and finally stamps the notes listed in the
// result. The memory readings enclose the generation only, so the reset and first reading must
// stay after the load and the last ones before the stamping.
long memoriaKb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    // A result of -1 stands for no figure, both here and when the field is not found.
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // A line looks like "VmRSS:   123456 kB". Cutting off the label, trimming and splitting at the
    // blank leaves 123456. The label is passed with its colon, so it cannot match a longer field
    // name.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo)) return l.mid(int(qstrlen(campo))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Processor time of the program (the embedded engine runs inside it): the figure a busy machine
// does not inflate.
double cpuSegundos()
{
    // Zeroed first, so a failed call gives 0 instead of leftover memory.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time of all threads together, so it can exceed the elapsed time when several
    // run at once.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number gives 0 in atoi, which is raised to one note.
    const int notas = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    QElapsedTimer t;
    t.start();
    // The order counts: states come before the cities that name them, and clients before their
    // addresses. Client 1 is in SP and client 2 in RJ, matching CFOP rows 1 (5102) and 2 (6102),
    // so the note loop can use one number for both. Adjacent literals without a comma form a
    // single statement.
    const char* preparo[] = {
        "INSERT INTO ECF_CONFIGURACAO (RAZAO, CNPJ, INSCRICAO, CIDADE, ESTADO, ENDERECO, NUMERO, CEP, BAIRRO, TELEFONE) VALUES "
        "('LOJA MODELO LTDA', '11222333000181', '110042490114', 'SAO PAULO', 'SP', 'RUA AUGUSTA', 100, '01305000', 'CONSOLACAO', '1133334444')",
        "UPDATE OR INSERT INTO CLF_ESTADO (SIGLA, NOME) VALUES ('SP', 'SAO PAULO')",
        "UPDATE OR INSERT INTO CLF_ESTADO (SIGLA, NOME) VALUES ('RJ', 'RIO DE JANEIRO')",
        "UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (1, 'SAO PAULO', 'SP')",
        "UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (2, 'RIO DE JANEIRO', 'RJ')",
        "UPDATE OR INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (1, 'UN')",
        "UPDATE OR INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (1, '18%', 18)",
        "UPDATE OR INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (2, '12%', 12)",
        "UPDATE OR INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR, REGISTROSINTEGRA) VALUES (1, 'NF-e', '55', 50)",
        "UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '5102', 'VENDA')",
        "UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (2, '6102', 'VENDA FORA')",
        "UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (3, '5405', 'VENDA ST')",
        "UPDATE OR INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, MODULO, SINTEGRA) VALUES (3, 'NOTA FISCAL', 'N', 'S')",
        "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'J', 'COMERCIO PAULISTA LTDA')",
        "INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCESTADUAL) VALUES (1, '11444777000161', '582016712113')",
        "INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, CEP, PRINCIPAL) "
        "VALUES (1, 1, 'RUA A', 1, 1, '01001000', 1)",
        "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (2, 2, 'C', 'J', 'COMERCIO CARIOCA LTDA')",
        "INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCESTADUAL) VALUES (2, '33000167000101', '81281550')",
        "INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, CEP, PRINCIPAL) "
        "VALUES (2, 2, 'RUA B', 2, 2, '20010000', 1)",
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODUNIDADE, CODALIQUOTA, ATIVO) VALUES (:I, 'PRODUTO ' || :I, 1, 1, 1); "
        "I = I + 1; END END",
    };
    // Latin-1 is enough while the statements stay plain ASCII; an accented letter in this UTF-8
    // source would be stored as two characters.
    for (const char* s : preparo) executaSql(db, QString::fromLatin1(s));
    // Notes and items in blocks, so no single statement runs for minutes.
    for (int inicio = 1; inicio <= notas; inicio += 10000) {
        // With 25,000 notes the blocks are 1 to 10000, 10001 to 20000 and 20001 to 25000.
        const int fim = std::min(notas, inicio + 9999);
        // Everything derives from the note number. Note 5 goes to client 1 with CFOP 1, and its
        // third item takes CFOP 3 and rate 2, giving two groups. Note 30 goes to client 2, has
        // freight 5 and total 64, is dated 3 March and holds items 88 to 90 of products 211, 213
        // and 214; its third item changes only the rate, since CFOP 3 is kept for client 1. Ids 3I
        // - 2 to 3I never collide between blocks.
        executaSql(db, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE C INTEGER; DECLARE F INTEGER; DECLARE P INTEGER; "
            "DECLARE D DATE; BEGIN WHILE (I <= %2) DO BEGIN "
            "C = IIF(MOD(:I, 3) = 0, 2, 1); F = IIF(MOD(:I, 10) = 0, 5, 0); D = DATEADD(MOD(:I, 28) DAY TO DATE '2026-03-01'); "
            "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTENTRADA, DTFECHAMENTO, "
            "VALORMERCADORIAS, VALORDESCONTO, VALORNOTA) VALUES (:I, '1', 3, LPAD(:I, 6, '0'), :C, :D, :D, :D, 60, 1, 59 + :F); "
            "INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, CODMODELONF, CODCFOP, VALORFRETE, BASECALCICM, VALORICM, STATUS_NFE_NFCE) "
            "VALUES (:I, '1', 1, :C, :F, 60, 10.8, 'A'); "
            "P = 1 + MOD(:I * 7, 5000); "
            "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, CODCST, "
            "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, BASEICMS, VALORICMS) VALUES (3 * :I - 2, :I, :P, 'M', :C, 1, '000', 2, 10, 20, 18, 3.24); "
            "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, CODCST, "
            "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, BASEICMS, VALORICMS) VALUES (3 * :I - 1, :I, 1 + MOD(:P + 1, 5000), 'M', :C, 1, '000', "
            "1, 20, 20, 18, 3.24); "
            "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, CODCST, "
            "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, BASEICMS, VALORICMS) VALUES (3 * :I, :I, 1 + MOD(:P + 2, 5000), 'M', "
            "IIF(MOD(:I, 5) = 0 AND :C = 1, 3, :C), IIF(MOD(:I, 5) = 0, 2, 1), '000', 4, 5, 20, 18, 3.24); "
            "I = I + 1; END END").arg(inicio).arg(fim));
    }
    amb.sys.MudaValorParametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("1"));
    std::printf("preparo: %d notas, %d itens em %.1f s\n", notas, 3 * notas, t.nsecsElapsed() / 1e9);

    Sintegra::Parametros p = FonteSintegraBanco::ParametrosDaEmpresa();
    // The notes fall on 1 to 28 March, so the whole load lies inside the period.
    p.dataInicial = QDate(2026, 3, 1);
    p.dataFinal = QDate(2026, 3, 31);
    OpcoesInventario inv;
    inv.data = p.dataFinal;
    QTemporaryDir pasta;
    // These walks read the same notes as the timed run and may leave them cached, so compare file
    // times only between runs with the same setting.
    if (qEnvironmentVariableIsSet("BENCH_DETALHE")) {
        FonteSintegraBanco f(p, inv);
        t.restart();
        // The empty callback gives the cost of the walk itself; subtracting it from the next two
        // times leaves the cost of the groups and of the items.
        f.notas(50, [](const Sintegra::Nota&) {});
        std::printf("só notas: %.2f s\n", t.nsecsElapsed() / 1e9);
        t.restart();
        f.notas(50, [&](const Sintegra::Nota& n) { f.grupos(n, 0); });
        std::printf("notas+grupos: %.2f s\n", t.nsecsElapsed() / 1e9);
        t.restart();
        f.notas(50, [&](const Sintegra::Nota& n) { f.itens(n); });
        std::printf("notas+itens: %.2f s\n", t.nsecsElapsed() / 1e9);
    }
    {
        // Writing 5 here makes Linux set VmHWM back to the current resident size. Otherwise the
        // peak would include the load. QFile buffers the write, and the end of this block closes
        // the file and so sends it before the first reading.
        QFile limpa(QStringLiteral("/proc/self/clear_refs"));   // the peak counts from here
        if (limpa.open(QIODevice::WriteOnly)) limpa.write("5");
    }
    const long antes = memoriaKb("VmRSS:");
    long linhasLog = 0;
    const double cpuAntes = cpuSegundos();
    t.restart();
    // The callback only counts progress lines, so printing them does not weigh on the time. The
    // file goes to a temporary folder removed on exit.
    const Sintegra::Resultado r = FonteSintegraBanco::Gera(p, inv, pasta.path(), [&](const QString&) { ++linhasLog; });
    const double arquivo = t.nsecsElapsed() / 1e9, cpu = cpuSegundos() - cpuAntes;
    const long depois = memoriaKb("VmRSS:"), pico = memoriaKb("VmHWM:");
    // The count check comes first because at() throws for a record type that has no lines.
    std::printf("arquivo: %.2f s (meta 20 s; tempo de processador %.2f s), %d linhas (50: %d, 54: %d, 75: %d), %ld linhas de registro do andamento\n", arquivo,
                cpu, r.totalLinhas, r.linhas.count(QStringLiteral("50")) ? r.linhas.at(QStringLiteral("50")) : 0,
                r.linhas.count(QStringLiteral("54")) ? r.linhas.at(QStringLiteral("54")) : 0,
                r.linhas.count(QStringLiteral("75")) ? r.linhas.at(QStringLiteral("75")) : 0, linhasLog);
    std::printf("memória: %ld MB antes, %ld MB depois, pico %ld MB (crescimento %ld MB)\n", antes / 1024, depois / 1024, pico / 1024,
                (depois - antes) / 1024);
    t.restart();
    // Needs the result of the generation above, which carries the notes to stamp. It is timed
    // separately and is not part of the 20 s goal.
    FonteSintegraBanco::GravaResultado(r, true);
    std::printf("marcação das %zu notas: %.2f s\n", r.notasGravadas.size(), t.nsecsElapsed() / 1e9);
    return 0;
}
