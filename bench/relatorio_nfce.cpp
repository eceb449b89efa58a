// The NFC-e reports over a month of 100,000 authorised notes closed by five users, on the embedded
// engine: the report by user (one user's 20,000 notes read and laid out; goal for the first page
// 1 s) and the report by payment form (the month's five sums).
//   bench_relatorio_nfce [scale]     (scale 1 = 100,000 notes; 0.1 for a quick look)
#include "fiscal/issuing/formRelatorioNFCe.h"
#include "platform/report/Diagramacao.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atof returns 0 for text that is not a number, which makes notas 0 and leaves the loading
    // loop below with nothing to insert.
    const double escala = argc > 1 ? std::atof(argv[1]) : 1.0;
    const int notas = int(100000 * escala);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    QElapsedTimer t;
    t.start();
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (1, 'VENDA', 'S', 'S', 'N')"));
    // Ids 1 to 1000 cover every value of MOD(:I, 1000) + 1, which the notes below use as their
    // client.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DT_INC_ALT) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I, CURRENT_DATE); "
                                  "I = I + 1; END END"));
    // Every date falls from 1 to 31 March, inside the period both reports ask for, and the users
    // run from 1 to 5. Note 7, for example, goes to client 8 and user 3 on 8 March. The payment
    // forms add up to the note's value: 20 + 10 + 10 + 5 + 5 = 50.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, DTENTRADA, DTFECHAMENTO, "
                                  "VALORNOTA, VALORMERCADORIAS, ID_USRFECHOU) VALUES (:I, '1', 1, MOD(:I, 1000) + 1, :I, DATE '2026-03-01' + MOD(:I, 31), "
                                  "DATE '2026-03-01' + MOD(:I, 31), DATE '2026-03-01' + MOD(:I, 31), 50, 50, MOD(:I, 5) + 1); "
                                  "INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, STATUS_NFE_NFCE, TOTAL_DINHEIRO, TOTAL_CARTAO_C, TOTAL_CARTAO_D, "
                                  "TOTAL_CHEQUE, TOTAL_CREDIARIO) VALUES (:I, '1', 'A', 20, 10, 10, 5, 5); I = I + 1; END END")
                       .arg(notas));
    std::printf("dados: %d NFC-e autorizadas em %lld ms\n", notas, t.elapsed());

    t.restart();
    // User 1 closed the notes whose number is a multiple of 5, so at scale 1 this selects 20,000
    // of the 100,000. Building the definition is timed apart from laying it out.
    const Relatorio::Definicao porUsuario = RelatorioNFCe::PorUsuario(QDate(2026, 3, 1), QDate(2026, 3, 31), 1);
    const qint64 leitura = t.elapsed();
    t.restart();
    const Relatorio::Documento doc = Relatorio::diagrama(porUsuario);
    // The layout timer is still running here, and diagrama has already returned the whole
    // document. The time given as before the first page is therefore the reading plus the layout
    // of all the pages, an upper bound for the first one. A definition without data prints 0
    // notes.
    std::printf("NFC-e por usuário: %d notas lidas em %lld ms, %d páginas diagramadas em %lld ms; antes da primeira página %lld ms (meta 1000 ms)\n",
                porUsuario.dados ? porUsuario.dados->linhas() : 0, leitura, doc.quantidade(), t.elapsed(), leitura + t.elapsed());
    t.restart();
    // Unlike the report by user, one timing covers both building the definition and laying it out.
    // At scale 1 the loaded notes hold 2,000,000 in cash, 1,000,000 on each of the two card
    // columns and 500,000 in each of the other two.
    const Relatorio::Definicao porForma = RelatorioNFCe::PorFormaPagamento(QDate(2026, 3, 1), QDate(2026, 3, 31));
    const Relatorio::Documento doc2 = Relatorio::diagrama(porForma);
    std::printf("NFC-e por forma de pagamento: %d página(s) em %lld ms (meta 1000 ms)\n", doc2.quantidade(), t.elapsed());
    return 0;
}
