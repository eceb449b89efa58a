// The emission batch and the billing queue on the embedded engine. Prints the time of:
//  - 500 notes of 25 goods lines printed on the 52-line form to the port file (goal: 2 s);
//  - the municipal NFE_LOTE file of 2,000 notes (goal: 1 s, 10,000 records/s);
//  - a queued sale of 200 goods lines billed by measurement into an invoice (goal: 500 ms);
//  - the batch window over 20,000 rows: opened with its first page shown (goal: 200 ms).
//   bench_lote_nota
#include "fiscal/invoices/EmissaoLoteNota.h"
#include "fiscal/invoices/FilaFaturamento.h"
#include "fiscal/invoices/formEstoqueLoteEmissaoNF.h"
#include "platform/devices/Portas.h"
#include "framework/ExecutaSql.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// `quantas` outgoing notes from id `primeiro` on, each with `itens` goods lines, all in the batch.
void notas(QSqlDatabase& db, int primeiro, int quantas, int itens, const QString& numero)
{
    // The number goes in as a piece of SQL, not as a value: a fixed text must bring its own
    // quotes, while an expression such as LPAD(:I, 6, '0') is worked out for each row. An item's
    // id is the note's id times 1000 plus J, so more than 1000 lines per note would run into the
    // ids of the next note; J = 3 in note 100002 gives item 100002003 and product 4. The note's
    // value is fixed at 250, which its goods add up to when it has 25 lines of 10.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE J INTEGER; BEGIN WHILE (I < %2) DO BEGIN "
                                  "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, VALORNOTA, "
                                  "VALORMERCADORIAS, OBSERVACAO) VALUES (%1 + :I, '1', 1, 1, %4, DATE '2024-03-15', 250, 250, 'PEDIDO'); "
                                  "INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, CODTIPOFRETE) VALUES (%1 + :I, 1, 2); "
                                  "INSERT INTO ENS_LOTENOTA (ID_MOVIMENTO, STATUS) VALUES (%1 + :I, 'E'); "
                                  "J = 0; WHILE (J < %3) DO BEGIN "
                                  "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                  "VALORMERCADORIA, VALORTOTAL, CODCFOP) VALUES ((%1 + :I) * 1000 + :J, %1 + :I, 1 + MOD(:J, 50), 1, 'M', 10, 10, 1); "
                                  "J = J + 1; END I = I + 1; END END")
                       .arg(primeiro)
                       .arg(quantas)
                       .arg(itens)
                       .arg(numero));
}

} // namespace

// The steps share one database and keep apart by note id (from 100000, 200000 and 300000, with the
// sale at 900000), but their order matters: the last one counts on the notes left by the first
// two. The times are printed and not judged; the exit code depends on the amount of work done.
int main(int argc, char** argv)
{
    // Qt reads the platform name when the application object is built, so it has to be set first;
    // the window of step 4 then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (1, 'NF', 'N', 'N', 'N', 'V', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '5102', 'VENDA')"));
    // An upsert, so it works whether or not the database already holds a city with code 1.
    executaSql(db, QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (1, 'BELO HORIZONTE', 'MG', '3106200') MATCHING (CODCIDADE)"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'J', 'MERCADO CENTRAL')"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (1, '11222333000181')"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, CEP, PRINCIPAL) "
                                  "VALUES (1, 1, 'AV AFONSO PENA', 1500, 1, '30110010', 1)"));
    executaSql(db, QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, CNPJ, INSCMUNICIPAL) VALUES ('LOJA', '11222333000181', '3120450016')"));
    // Two hundred products because each line of the sale in step 3 takes a different one; the
    // notes of step 1 use 1 to 50.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, ATIVO, CODCST) "
                                  "VALUES (:I, 'PRODUTO ' || :I, 10, 1, '060'); I = I + 1; END END"));
    // These three parameters hold codes: each 1 points at the city, CFOP and note type rows
    // inserted above.
    amb.sys.MudaValorParametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("1"));
    amb.sys.MudaValorParametro(QStringLiteral("ES_CFOP_SAI_DENTRO"), QStringLiteral("1"));
    amb.sys.MudaValorParametro(QStringLiteral("ES_TIPO_NF_SAIDA"), QStringLiteral("1"));
    const QString porta = amb.pastaPrograma.filePath(QStringLiteral("lpt1.prn"));
    // Must come before step 1, which prints to the name LPT1.
    Portas::defineDestino(QStringLiteral("LPT1"), porta);

    // 1. 500 notes of 25 lines on the form.
    notas(db, 100000, 500, 25, QStringLiteral("'PENDENTE'"));
    EmissaoLoteNota::Pedido p;
    // Repeats the id range given to notas, 100000 to 100499; the two must change together.
    for (int i = 0; i < 500; ++i) p.notas << EmissaoLoteNota::NotaLote{100000 + i, QStringLiteral("EMITIR")};
    QElapsedTimer t;
    // Started once the rows and the request are ready, so their cost stays out of the figure.
    t.start();
    const EmissaoLoteNota::Resultado impressao = EmissaoLoteNota::ImprimeLote(p, QStringLiteral("LPT1"));
    const double msImpressao = t.nsecsElapsed() / 1e6;
    std::printf("500 notas de 25 itens no formulario (%d formularios, %lld linhas): %.0f ms (meta: 2000 ms)\n", impressao.formularios,
                static_cast<long long>(impressao.linhas.size()), msImpressao);

    // 2. The municipal file of 2,000 notes.
    notas(db, 200000, 2000, 0, QStringLiteral("'PENDENTE'"));
    EmissaoLoteNota::Pedido e;
    for (int i = 0; i < 2000; ++i) e.notas << EmissaoLoteNota::NotaLote{200000 + i, QStringLiteral("EMITIR")};
    t.restart();
    const EmissaoLoteNota::Resultado arquivo = EmissaoLoteNota::ExportaLote(e, QStringLiteral("C:\\Corvane_Software\\Temp"), QDate(2026, 12, 15));
    const double msArquivo = t.nsecsElapsed() / 1e6;
    std::printf("arquivo NFE_LOTE de %d notas: %.0f ms (%.0f registros/s; meta: 1000 ms)\n", arquivo.registros, msArquivo,
                arquivo.registros / (msArquivo / 1000));

    // 3. A measured sale of 200 lines billed.
    executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, VALORMERCADORIAS, "
                                  "VALORNOTA) VALUES (900000, '3', 1, 1, '900000', CURRENT_DATE, 2000, 2000)"));
    // Products 1 to 200 at 10 each add up to the sale's 2000. Item ids start at 9000000, below the
    // 100000000 where those made by notas begin, so they do not collide.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE J INTEGER = 0; BEGIN WHILE (J < 200) DO BEGIN "
                                  "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODGRADE, QUANTIDADE, TIPO, "
                                  "VALORMERCADORIA, VALORTOTAL) VALUES (9000000 + :J, 900000, 1 + :J, NULL, 1, 'M', 10, 10); "
                                  "J = J + 1; END END"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO_MEDICAO (ID_MEDICAO, ID_MOVIMENTO, DTMEDICAO, VALOR, TIPO) "
                                  "VALUES (1, 900000, CURRENT_DATE, 2000, 'P')"));
    t.restart();
    // The argument repeats by hand what was just inserted: sale 900000, measurement 1, type P,
    // value 2000. The returned id is the invoice's, and the next query counts its lines by it.
    const int nota = FilaFaturamento::Fatura({900000, 1, QStringLiteral("900000"), QStringLiteral("P"), Currency(2000)}, true);
    const double msFatura = t.nsecsElapsed() / 1e6;
    const int linhas = valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toInt();
    std::printf("venda de 200 itens faturada (%d itens na nota): %.0f ms (meta: 500 ms)\n", linhas, msFatura);

    // 4. The batch window over 20,000 rows.
    notas(db, 300000, 20000 - 2500, 0, QStringLiteral("LPAD(:I, 6, '0')"));
    // The list query leaves out notes numbered PENDENTE, so those of steps 1 and 2 that still
    // carry it take their own id as number, such as 100007. With them the batch reaches 500 + 2000
    // + 17500 = 20000 rows.
    executaSql(db, QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = LPAD(ID_MOVIMENTO, 6, '0') WHERE NUMERO = 'PENDENTE'"));
    t.restart();
    {
        QSqlQuery q = ExecutaSql(db, QStringLiteral("SELECT * FROM VW_LOTENOTA N WHERE ATIVO = 1 AND NUMERO <> 'PENDENTE' ORDER BY N.NUMERO"));
        // The counter is tested before next(), so the loop stops at 50 rows without fetching one
        // more. The query object dies with its block, and its closing falls inside the time
        // printed next.
        for (int i = 0; i < 50 && q.next(); ++i) {
        }
    }
    std::printf("  (consulta da lista, primeiras 50 linhas: %.0f ms)\n", t.nsecsElapsed() / 1e6);

    t.restart();
    // Declared after the application and the database environment, so it is destroyed before both.
    TformEstoqueLoteEmissaoNF janela;
    janela.show();
    // No event loop runs here; without this call the pending show and paint events would stay
    // queued and the first page would not be counted.
    QApplication::processEvents();
    const double msJanela = t.nsecsElapsed() / 1e6;
    std::printf("janela do lote sobre %d linhas, aberta na primeira pagina: %.0f ms (meta: 200 ms)\n",
                valorSql(db, QStringLiteral("SELECT COUNT(*) FROM VW_LOTENOTA")).toInt(), msJanela);
    // 500 notes on three forms each make the 1500. The time goals and step 4 do not affect the
    // result, so a slow run still returns 0.
    return impressao.formularios == 1500 && arquivo.registros == 2000 && linhas == 200 ? 0 : 2;
}
