// Capture of 20 closed sale notes of 50 goods rows each (1,000 rows over 400 products) into an
// outgoing invoice on the embedded engine, both ways: summed per product (the note's panel) and
// one row per product and unit price with the stock checked for substitutes (the capture window).
// Prints the time of capturing and storing the invoice (goal: within 1 s each).
//   bench_captura_notas
#include "fiscal/invoices/CapturaOS.h"
#include "framework/Sessao.h"
#include "platform/ui/DialogosRoteiro.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// Times two ways of bringing the same sale notes into an invoice, each on an empty note of its own
// so that neither sees the other's rows. The notaVazia function inserts that note, and the mede
// lambda loads it, opens it for alteration, runs the capture it is given and saves. The result is
// judged by the rows found in the table afterwards, not by what the object holds. Dialog texts and
// exceptions from the capture are printed without stopping the run, and the exit code tells
// whether both ways stored something.
int notaVazia(QSqlDatabase& db, int id)
{
    executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, DTEMISSAO, DTENTRADA, DTCADASTRO, CODTIPONOTA, ID_CLIFOR) "
                                  "VALUES (?, '1', ?, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 1, 1)"),
               {id, QString::number(id).rightJustified(6, QLatin1Char('0'))});
    executaSql(db, QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (?, 1, '1')"), {id});
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    amb.criaPerfil(1, QStringLiteral("VENDAS"));
    sessao().IdUsuario = amb.criaUsuario(QStringLiteral("VENDEDOR"), QStringLiteral("v-1"), 1);
    sessao().CodPerfil = 1;
    TdmEST est;
    TdmENS ens;
    DialogosRoteiro dialogos;
    const int notas = 20, linhas = 50, produtos = 400;
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '5102', 'VENDA')"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'F', 'CLIENTE')"));
    amb.sys.MudaValorParametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    // Products with stock (a tenth of them short, with similar products to stand in for them).
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, SALDO, ATIVO, CODCST) "
                                  "VALUES (:I, 'PRODUTO DE TESTE NUMERO ' || LPAD(:I, 4, '0'), 10, 5, IIF(MOD(:I, 10) = 0, 0, 1000), 1, '000'); "
                                  "I = I + 1; END END")
                       .arg(produtos));
    // The sale notes, closed, with their rows.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE L INTEGER; BEGIN WHILE (N <= %1) DO BEGIN "
                                  "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, DTEMISSAO, DTENTRADA, DTCADASTRO, DTFECHAMENTO, "
                                  "CODTIPONOTA, ID_CLIFOR, VALORNOTA, VALORDESCONTO) VALUES (:N, '3', 'V' || :N, CURRENT_DATE, CURRENT_DATE, "
                                  "CURRENT_DATE, CURRENT_DATE, 1, 1, 0, 0); L = 1; WHILE (L <= %2) DO BEGIN "
                                  "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, QUANTIDADE, "
                                  "VALORMERCADORIA, VALORTOTAL) VALUES (1000000 + :N * 1000 + :L, :N, MOD(:N * 37 + :L * 11, %3) + 1, 'M', 1, "
                                  "10 + MOD(:L, 3), 10 + MOD(:L, 3)); L = L + 1; END N = N + 1; END END")
                       .arg(notas)
                       .arg(linhas)
                       .arg(produtos));
    QList<int> documentos;
    // The sale notes were inserted with ids 1 to 20, so the counter itself serves as the document
    // id.
    for (int n = 1; n <= notas; ++n) documentos << n;

    // Gives back the milliseconds, the rows stored and whether the save was accepted. Loading the
    // note and opening it for alteration happen before the clock starts; capture and save are both
    // inside it.
    const auto mede = [&](int idNota, const std::function<void(NotaFiscal&)>& captura) {
        NotaFiscal nota(QStringLiteral("C"));
        nota.Carrega(idNota);
        nota.dataJanela = DataServidor();
        nota.Alterar();
        QElapsedTimer t;
        t.start();
        // A capture that throws is reported and the save is still attempted, so the row count
        // shows what was really stored.
        try {
            captura(nota);
        } catch (const std::exception& e) {
            std::printf("erro: %s\n", e.what());
        }
        for (const QString& m : dialogos.textos()) std::printf("mensagem: %s\n", qPrintable(m));
        // Stays false both when the save is refused and when it throws.
        bool gravou = false;
        try {
            gravou = nota.Salvar() == NotaFiscal::RecusaSalvar::Nenhuma;
        } catch (...) {
            for (const QString& m : dialogos.textos()) std::printf("mensagem: %s\n", qPrintable(m));
        }
        const double ms = t.nsecsElapsed() / 1e6;
        // Counted after the clock is read, so this query is not part of the time.
        const int gravadas = valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {idNota}).toInt();
        return std::tuple{ms, gravadas, gravou};
    };
    // The empty note is inserted while the arguments are evaluated, before any timing. Its id
    // stays clear of the sale notes, which share the same table.
    const auto [janela, linhasJanela, ok2] = mede(notaVazia(db, 9002), [&](NotaFiscal& n) { CapturaOS::Captura(n, documentos, false, 20); });
    // The same notes again (invoiced once already: the user agreed to invoice them again).
    const auto [painel, linhasPainel, ok1] = mede(notaVazia(db, 9001), [&](NotaFiscal& n) { n.CapturaMercadorias(documentos, documentos); });
    for (const QString& m : dialogos.textos()) std::printf("mensagem: %s\n", qPrintable(m));
    double carga = 0;
    // Read once after both captures, so it describes the run as a whole and not either figure
    // alone.
    getloadavg(&carga, 1);
    std::printf("%d notas de venda, %d linhas, %d produtos (carga %.1f):\n", notas, notas * linhas, produtos, carga);
    std::printf("  painel da nota (soma por produto): %d linhas gravadas em %.0f ms (meta: 1000 ms)\n", linhasPainel, painel);
    std::printf("  janela Capturar OS (por preco, substitutos): %d linhas gravadas em %.0f ms (meta: 1000 ms)\n", linhasJanela, janela);
    // Returns 0 only if both saves were accepted and each left at least one row. The time goals do
    // not count: a slow run still succeeds.
    return ok1 && ok2 && linhasPainel > 0 && linhasJanela > 0 ? 0 : 2;
}
