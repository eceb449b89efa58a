// Occupational medicine on the embedded engine. Prints the time of:
//  - a billing file of 20,000 lines (a fee and nine exams for each of 2,000 companies) read,
//    checked and converted (goal: 10 s, 2,000 lines/s);
//  - the same file with one unknown company at its end, refused with nothing written (goal: 2 s);
//  - the batch service invoices of the 2,000 instalments (goal: 10 s);
//  - the NFS-e batch file of the 2,000 notes (goal: 1 s).
//   bench_medicina
#include "framework/ExecutaSql.h"
#include "platform/core/Codificacao.h"
#include "tests/support/AmbienteFramework.h"
#include "verticals/occupational/ConversaoFaturamento.h"
#include "verticals/occupational/NfseMedicina.h"
#include "verticals/occupational/NotasMedicina.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Both the seeding SQL and the loop that builds the files run from 1 to this count, so every
// company in the files has its contract in the database. At ten lines per company, 2,000 companies
// give the 20,000 lines that the printed goals refer to.
constexpr int Empresas = 2000;

// Joins the lines with CRLF, adds one more CRLF so that the last line is terminated too, and
// encodes the text as Windows-1252. If the file cannot be opened, nothing is written and the
// caller is not told.
void escreveArquivoBench(const QString& caminho, const QStringList& linhas)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(Codificacao::paraWindows1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

int conta(QSqlDatabase& db, const QString& sql) { return valorSql(db, sql).toInt(); }

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set before the next line. With the offscreen plugin the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    // Holds the generated input files and the exported NFS-e file. QTemporaryDir removes the
    // folder with its contents when main returns.
    QTemporaryDir pasta;
    // The codes in these rows are referred to further down: bank 104 and plan 1 by the contracts,
    // account 120 by the plan, city 990001 by the addresses, and 31, 32, 130, 4 and 5 by the
    // parameters. Change a code in both places.
    executaSql(db, QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (104, 'CAIXA', '104')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (31, 'MENSALIDADES')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (32, 'EXAMES')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL, ATIVO) VALUES (120, 'MENSALIDADES', 'R', 'A', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL, ATIVO) VALUES (130, 'EXAMES', 'R', 'A', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO TRB_PLANO (CODPLANO, NOME, CODPLANOCONTA) VALUES (1, 'BASICO', 120)"));
    executaSql(db, QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (990001, 'GOVERNADOR VALADARES', "
                                  "'MG', '3127701') MATCHING (CODCIDADE)"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS) VALUES (4, 'MEDICINA E ENGENHARIA', 2)"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS) VALUES (5, 'MEDICINA DO TRABALHO', 3)"));
    executaSql(db, QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, CNPJ, INSCMUNICIPAL) VALUES ('CLINICA', '11222333000181', '3120450016')"));
    // One block inserts all the companies inside the engine, without a round trip for each row.
    // For I = 7 it creates EMPRESA 00007 with CNPJ 00000007000190 and contract 000007. Even
    // numbers get RETERISS 'S' and odd ones 'N', so half of the contracts withhold ISS and both
    // cases are exercised.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'J', 'EMPRESA ' || LPAD(:I, 5, '0')); "
                                  "INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (:I, LPAD(:I, 8, '0') || '000190'); "
                                  "INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, CEP, PRINCIPAL) "
                                  "VALUES (:I, :I, 'RUA A', 10, 990001, '35010000', 1); "
                                  "INSERT INTO TRB_CONTRATO (ID_CLIFOR, SITUACAO, CODPLANO, NUMEROCONTRATO, CODBANCO, DIAVENCIMENTO, TIPOVALOR, NF, RETERISS, "
                                  "RETER_IR_PIS_CONFINS_CSLL) VALUES (:I, 'A', 1, LPAD(:I, 6, '0'), 104, 10, 1, 'S', IIF(MOD(:I, 2) = 0, 'S', 'N'), 'S'); "
                                  "I = I + 1; END END")
                       .arg(Empresas));
    // Parameter values are texts, and the rates use a decimal comma, as in "1,5". The entries 31,
    // 32, 130, 4, 5 and 990001 are keys of rows inserted above.
    const QList<std::pair<const char*, const char*>> parametros = {
        {"MT_CC_PADRAO_MENSAL", "31"}, {"MT_CC_PADRAO_EXAME", "32"}, {"MT_PC_PADRAO_EXAME", "130"}, {"MT_IR", "1,5"}, {"MT_COFINS", "4,65"},
        {"MT_PISCOF", "3,65"},         {"MT_SERVICO_GV", "4"},       {"MT_SERVICO_FORAGV", "5"},    {"CF_CIDADE_PADRAO", "990001"},
        {"ES_NFE_CRT", "3"}};
    for (const auto& [k, v] : parametros) amb.sys.MudaValorParametro(QString::fromLatin1(k), QString::fromLatin1(v));

    // The company list starts with a heading line, while the billing list has none, so the size of
    // the latter is exactly the number of billing lines.
    QStringList empresas{QStringLiteral("CONTRATO;EMPRESA")}, faturamento;
    // The padding must match the LPAD widths of the seeding SQL: six digits for the contract and
    // five in the name. For i = 7 both sides give 000007 and EMPRESA 00007.
    for (int i = 1; i <= Empresas; ++i) {
        const QString numero = QString::number(i).rightJustified(6, QLatin1Char('0'));
        const QString nome = QStringLiteral("EMPRESA %1").arg(i, 5, 10, QLatin1Char('0'));
        empresas << numero + QLatin1Char(';') + nome;
        // The fee line leaves the employee and exam fields empty and carries 1.250,00. The nine
        // lines after it name an employee and an exam at 35,00. In those, the two-argument arg
        // fills %1 and %2 in one pass, and the two later calls fill %3 and %4 with the same
        // number.
        faturamento << QStringLiteral("X;%1;%2;a;b;c;;h;i;;;l;;1.250,00;o;p;q;r").arg(nome, numero);
        for (int e = 1; e <= 9; ++e)
            faturamento << QStringLiteral("X;%1;%2;a;b;c;FUNCIONARIO %3;h;i;EXAME %4;35,00;l;1;35,00;o;p;q;r").arg(nome, numero).arg(e).arg(e);
    }
    const QString arqEmpresas = QDir(pasta.path()).filePath(QStringLiteral("empresas.txt"));
    const QString arqFat = QDir(pasta.path()).filePath(QStringLiteral("faturamento.txt"));
    const QString arqRuim = QDir(pasta.path()).filePath(QStringLiteral("rejeitado.txt"));
    escreveArquivoBench(arqEmpresas, empresas);
    escreveArquivoBench(arqFat, faturamento);
    // The addition builds a new list, so faturamento keeps its 20,000 lines for the good file. The
    // unknown company comes last, so the lines before it are all valid ones.
    escreveArquivoBench(arqRuim, faturamento + QStringList{QStringLiteral("X;DESCONHECIDA;999999;a;b;c;;h;i;;;l;;10,00;o;p;q;r")});

    QElapsedTimer t;
    t.start();
    // The refused file goes first, so the count of CNT_CONTA printed below is taken before the
    // good file is converted. The exception may come from the reading or from the conversion, and
    // the time covers both up to that point.
    try {
        const ConversaoFaturamento::Leitura ruim = ConversaoFaturamento::Le(arqEmpresas, arqRuim);
        ConversaoFaturamento::Converte(ruim, QDate(2025, 3, 2), 4, 2025);
    } catch (const ConversaoFaturamento::Recusa&) {
    }
    // Read before the printf, whose arguments run the counting query, so that the query is not
    // part of the time.
    const qint64 msRecusa = t.elapsed();
    std::printf("arquivo rejeitado de %lld linhas: %lld ms (meta 2000 ms), contas gravadas: %d\n", qlonglong(faturamento.size() + 1),
                qlonglong(msRecusa), conta(db, QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")));

    t.restart();
    // There is no catch around this run: a refusal of the good file would end the program instead
    // of printing a figure.
    const ConversaoFaturamento::Leitura l = ConversaoFaturamento::Le(arqEmpresas, arqFat);
    const ConversaoFaturamento::Resultado r = ConversaoFaturamento::Converte(l, QDate(2025, 3, 2), 4, 2025);
    const qint64 msConversao = t.elapsed();
    // The factor 1000.0 turns lines per millisecond into lines per second in floating point:
    // 20,000 lines in 4,000 ms print as 5000. qMax keeps the divisor at 1 or more when the clock
    // reads 0 ms.
    std::printf("conversão de %lld linhas de %d empresas: %lld ms (meta 10000 ms), %.0f linhas/s; %d parcelas, %d exames\n",
                qlonglong(faturamento.size()), Empresas, qlonglong(msConversao), faturamento.size() * 1000.0 / qMax<qint64>(msConversao, 1),
                r.parcelas, r.exames);

    t.restart();
    // The period is the whole of April 2025, the same month and year that were passed to Converte,
    // so this step depends on the instalments converted just before.
    const NotasMedicina::Resultado n = NotasMedicina::Gera(QDate(2025, 4, 1), QDate(2025, 4, 30));
    std::printf("notas de serviço em lote de %lld parcelas: %lld ms (meta 10000 ms)\n", qlonglong(n.notas.size()), qlonglong(t.elapsed()));

    // Gives the notes a six-digit number taken from their id, for example 42 becomes 000042. It
    // runs before the restart, so the update is not counted in the export time.
    executaSql(db, QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = LPAD(ID_MOVIMENTO, 6, '0')"));
    t.restart();
    // Takes the note list returned by Gera, so it has to follow the invoice step.
    const NfseMedicina::Lote lote = NfseMedicina::ExportaLote(n.notas, pasta.path(), QDate(2025, 4, 30));
    std::printf("arquivo NFS-e de %d notas: %lld ms (meta 1000 ms), %d parcelas ajustadas\n", lote.notas, qlonglong(t.elapsed()),
                lote.contasAjustadas);
    // The goals are printed for the reader and not enforced: a slow run also ends with 0.
    return 0;
}
