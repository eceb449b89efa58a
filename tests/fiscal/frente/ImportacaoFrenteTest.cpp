// The front end's exchange files read into the system: coupons with their items and services for
// two days and two terminals, the stock re-computed, the re-import refused per coupon, a missing
// item file or a bad field leaving nothing of its file set, and the Z reductions with their fixed
// and rate totalisers. The files are written here from the layout's position tables.
#include "fiscal/frente/ImportacaoFrente.h"
#include "platform/core/Codificacao.h"
#include "tests/fiscal/frente/AmbienteFrente.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ImportacaoFrente;
using namespace ArquivosTroca;

namespace {

// Holds the parameters, records and captured messages that each test starts from. The import
// reports only through the callbacks in saida, so obs, notas and erros keep growing across runs
// until a test clears them.
struct AmbienteImportacao : AmbienteFrente {
    QString pastaTroca;
    int avulso = 0, cliente = 0, parafuso = 0, porca = 0, c1 = 0;
    QStringList obs, notas, erros;
    // The callback order is fixed by Saida: observations, created notes, errors. The lambdas
    // capture this, so a copied fixture would still append to the lists of the object it was
    // copied from.
    Saida saida{[this](const QString& l) { obs << l; }, [this](const QString& l) { notas << l; }, [this](const QString& l) { erros << l; }};

    AmbienteImportacao()
    {
        pastaTroca = pasta(QStringLiteral("troca"));
        parametro(QStringLiteral("EC_PASTA_IMPORTA_CF"), pastaTroca);
        // Two terminals are listed, but the tests do not write a file for each of them on each
        // day; the gaps produce the messages for files not found.
        parametro(QStringLiteral("EC_RELACAO_ECF"), QStringLiteral("01,02"));
        parametro(QStringLiteral("EC_CODIGO_PREFERIDO"), QStringLiteral("1"));
        // BAIXASALDO is 'S' because the first test expects the sales to lower the stock. The code
        // 5 must agree with EC_TIPONT_IMPORTA_CF below and with the filter in the count of
        // movements.
        executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (5, 'CUPOM FISCAL', 'S', 'S', 'N')"));
        parametro(QStringLiteral("EC_TIPONT_IMPORTA_CF"), QStringLiteral("5"));
        avulso = cli.criaCliFor(QStringLiteral("CONSUMIDOR"));
        cliente = cli.criaCliFor(QStringLiteral("JOAO CLIENTE"));
        // Coupons with customer 0, or with a code that is not registered, are expected to fall to
        // this customer.
        parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString::number(avulso));
        parafuso = mercadoria(QStringLiteral("PARAFUSO"), 0.5, 0);
        porca = mercadoria(QStringLiteral("PORCA"), 0.25, 0);
        // Code 12 is what the item code S000012 of coupon 101 must resolve to.
        executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR) VALUES (12, 'MONTAGEM', 30)"));
        // The only printer registered here: coupons of terminal 01 are expected to carry its code,
        // and the one of terminal 02 none.
        c1 = impressora(QStringLiteral("C1"), QStringLiteral("C1"), QString());
    }
    // Also used to build the paths expected in the messages, so the files written and the names
    // checked cannot drift apart.
    QString arquivo(const QString& tipo, const QDate& d, const QString& t) { return NomeArquivo(pastaTroca, tipo, d, t); }
    // A null or non-numeric result becomes 0 through toInt, so an expected count of 0 would prove
    // little; the tests compare with counts above zero.
    int conta(const QString& sql, const QVariantList& v = {}) { return valor(sql, v).toInt(); }
};

// The days must stay consecutive, since the ranges are meant to cover just these two. The expected
// texts repeat both dates literally, and the weekday of the second.
const QDate kDia1(2026, 3, 10), kDia2(2026, 3, 11);

// Leaves five coupons in three complete pairs of VD and IT files, with no pair for terminal 02 on
// the second day. Amounts in the coupons are in cents: 3900 is 39.00.
void arquivosDeDoisDias(AmbienteImportacao& a)
{
    const QString p = QString::number(a.parafuso), q = QString::number(a.porca);
    // Day 1, terminal 01: a coupon of a customer with goods and a service, one of a customer
    // unknown to the system, one with an unknown product only.
    grava(a.arquivo(QStringLiteral("VD"), kDia1, QStringLiteral("01")),
          {cupom(101, kDia1, a.cliente, 100, 0, 3900, QLatin1Char('1')), cupom(102, kDia1, 99999, 0, 0, 125, QLatin1Char('1')),
           cupom(103, kDia1, 0, 0, 0, 700, QLatin1Char('1'))});
    // Quantity and unit price are each given as a whole part and thousandths: 10, 0, 0, 500 is
    // 10.000 at 0.500, and 1, 0, 30, 0 is one service at 30.000. The flag set to true marks the
    // service line.
    grava(a.arquivo(QStringLiteral("IT"), kDia1, QStringLiteral("01")),
          {item(101, p, 10, 0, 0, 500, false, QLatin1Char('1')), item(101, QStringLiteral("S000012"), 1, 0, 30, 0, true, QLatin1Char('1')),
           item(102, q, 5, 0, 0, 250, false, QLatin1Char('1')), item(103, QStringLiteral("999999"), 1, 0, 7, 0, false, QLatin1Char('1'))});
    // Day 1, terminal 02.
    grava(a.arquivo(QStringLiteral("VD"), kDia1, QStringLiteral("02")), {cupom(7, kDia1, 0, 0, 0, 150, QLatin1Char('2'))});
    // The fractional case: 2.500 at 0.600 gives the 1.50 of coupon 7.
    grava(a.arquivo(QStringLiteral("IT"), kDia1, QStringLiteral("02")), {item(7, p, 2, 500, 0, 600, false, QLatin1Char('2'))});
    // Day 2, terminal 01 only.
    grava(a.arquivo(QStringLiteral("VD"), kDia2, QStringLiteral("01")), {cupom(104, kDia2, 0, 0, 0, 100, QLatin1Char('1'))});
    grava(a.arquivo(QStringLiteral("IT"), kDia2, QStringLiteral("01")), {item(104, p, 2, 0, 0, 500, false, QLatin1Char('1'))});
}

} // namespace

TEST(ImportacaoFrente, CuponsDeDoisDiasEDoisTerminais)
{
    AmbienteImportacao a;
    arquivosDeDoisDias(a);
    ImportaCupons(kDia1, kDia2, a.saida);

    // Coupon 103 counts too: its product is unknown, yet its movement is created without items.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE TIPO = '5' AND CODTIPONOTA = 5")), 5);
    // The number is CF, the coupon in six digits, a hyphen and the terminal digit, so coupon 7 of
    // terminal 02 is CF000007-2. Only the number is bound; the columns are pasted into the SQL and
    // must be literals.
    const auto mov = [&](const QString& numero, const QString& colunas) {
        return a.valor(QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM ENS_MOVIMENTO WHERE NUMERO = ?"), {numero}).toString();
    };
    // In SQL a null operand makes the whole concatenation null, so CODECF needs the COALESCE for
    // coupons without a printer.
    const QString colunas = QStringLiteral("ID_CLIFOR || '|' || VALORNOTA || '|' || VALORDESCONTO || '|' || VALORMERCADORIAS || '|' || "
                                           "COALESCE(CODECF, 0) || '|' || DTEMISSAO");
    // The total 39.00 and the discount 1.00 come from the coupon record, while the merchandise is
    // 10 x 0.50 = 5.00; the service of 30.00 stays out of it.
    EXPECT_EQ(mov(QStringLiteral("CF000101-1"), colunas), QStringLiteral("%1|39.00|1.00|5.00|%2|2026-03-10").arg(a.cliente).arg(a.c1));
    // Customer 99999 does not exist, so the walk-in customer takes its place; the goods are 5 x
    // 0.25 = 1.25.
    EXPECT_EQ(mov(QStringLiteral("CF000102-1"), colunas), QStringLiteral("%1|1.25|0.00|1.25|%2|2026-03-10").arg(a.avulso).arg(a.c1));
    // No goods found: the merchandise, discount and surcharge are zeroed.
    EXPECT_EQ(mov(QStringLiteral("CF000103-1"), colunas), QStringLiteral("%1|7.00|0.00|0.00|%2|2026-03-10").arg(a.avulso).arg(a.c1));
    EXPECT_EQ(mov(QStringLiteral("CF000007-2"), colunas), QStringLiteral("%1|1.50|0.00|1.50|0|2026-03-10").arg(a.avulso));
    EXPECT_EQ(mov(QStringLiteral("CF000104-1"), QStringLiteral("DTEMISSAO")), QStringLiteral("2026-03-11"));

    // Items, the service and its service order; the stock of the products sold.
    const int id101 = mov(QStringLiteral("CF000101-1"), QStringLiteral("ID_MOVIMENTO")).toInt();
    // LIST joins all items of the movement, so a single entry also proves that the service line
    // was not stored as merchandise. The casts fix the decimals that the text comparison relies
    // on.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || CAST(QUANTIDADE AS NUMERIC(15,3)) || ':' || "
                                     "CAST(VALORMERCADORIA AS NUMERIC(15,2)) || ':' || CAST(VALORTOTAL AS NUMERIC(15,2)) || ':' || TIPO || ':' || "
                                     "DTMOVIMENTO) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {id101})
                  .toString(),
              QStringLiteral("%1:10.000:0.50:5.00:M:2026-03-10").arg(a.parafuso));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODENSSERVICO || ':' || QUANTIDADE || ':' || VALOR || ':' || TIPO || CADASTRADO FROM ENS_SERVICOSOS "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {id101})
                  .toString(),
              QStringLiteral("12:1.00:30.00:IS"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT VALORSERVICO FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?"), {id101}).toDouble(), 30.0);
    // The stock starts at zero and goes negative: 10 + 2.5 + 2 sold over both days and terminals
    // gives -14.5.
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {a.parafuso}).toDouble(), -14.5);
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {a.porca}).toDouble(), -5.0);

    // The messages: created movements with their ids at positions 20-26, the missing file named.
    ASSERT_EQ(a.notas.size(), 5);
    // The literal prefix has 19 characters, which puts the seven-digit id at position 20. Changing
    // the spacing would move it.
    EXPECT_EQ(a.notas[0], QStringLiteral("000101    -1 - ID: ") + QString::number(id101).rightJustified(7, QLatin1Char('0')));
    EXPECT_TRUE(a.obs.contains(QStringLiteral("OK......: CF000101    10/03/2026")));
    EXPECT_TRUE(a.obs.contains(QStringLiteral("Servico.: CF000101    Código Serv.: 12")));
    EXPECT_TRUE(a.obs.contains(QDir::toNativeSeparators(a.arquivo(QStringLiteral("VD"), kDia2, QStringLiteral("02"))) +
                               QStringLiteral(": *** ARQUIVO NÃO ENCONTRADO ***")));

    // The same files again: every coupon repeated, nothing created.
    a.obs.clear();
    ImportaCupons(kDia1, kDia2, a.saida);
    // Still five although coupon 103 is processed again, so it must not end up with a second
    // movement.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")), 5);
    // One item each for coupons 101, 102, 7 and 104; the service and the unknown product add none.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")), 4);
    EXPECT_EQ(a.obs.filter(QStringLiteral("REPETIDO: CF")).size(), 4);
    EXPECT_TRUE(a.obs.contains(QStringLiteral("OK/Merc.: CF000103    10/03/2026")));   // a coupon without items is read again
}

// A file set is checked whole before anything is written: a missing item file or a bad field
// leaves nothing of it; sets imported before stay.
TEST(ImportacaoFrente, ConjuntoComFalhaNaoDeixaNadaPelaMetade)
{
    AmbienteImportacao a;
    const QString p = QString::number(a.parafuso);
    grava(a.arquivo(QStringLiteral("VD"), kDia1, QStringLiteral("01")), {cupom(1, kDia1, 0, 0, 0, 100, QLatin1Char('1'))});
    grava(a.arquivo(QStringLiteral("IT"), kDia1, QStringLiteral("01")), {item(1, p, 2, 0, 0, 500, false, QLatin1Char('1'))});
    // Terminal 02 gets its coupons but no item file. It comes after 01 in the list, so the set of
    // 01 is already stored when the import stops.
    grava(a.arquivo(QStringLiteral("VD"), kDia1, QStringLiteral("02")), {cupom(2, kDia1, 0, 0, 0, 100, QLatin1Char('2'))});
    try {
        ImportaCupons(kDia1, kDia1, a.saida);
        // Reached only if no exception came. One of another type is not caught here and also fails
        // the test.
        ADD_FAILURE() << "sem o arquivo de itens";
    } catch (const Recusa& r) {
        EXPECT_TRUE(r.mensagem().startsWith(QStringLiteral("Arquivo de itens não encontrado: "))) << r.mensagem().toStdString();
    }
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(TRIM(NUMERO)) FROM ENS_MOVIMENTO")).toString(), QStringLiteral("CF000001-1"));

    QString ruim = item(2, p, 1, 0, 0, 500, false, QLatin1Char('2'));
    // The index counts from zero, so this changes positions 85 to 87, inside the unit price. Three
    // characters replace three, which keeps the other fields in place and leaves this one as the
    // only bad field.
    ruim.replace(84, 3, QStringLiteral("1X0"));
    grava(a.arquivo(QStringLiteral("IT"), kDia1, QStringLiteral("02")), {item(2, p, 1, 0, 0, 500, false, QLatin1Char('2')), ruim});
    try {
        ImportaCupons(kDia1, kDia1, a.saida);
        ADD_FAILURE() << "campo inválido aceito";
    } catch (const Recusa& r) {
        EXPECT_TRUE(r.mensagem().contains(QStringLiteral("linha 2: o campo valor unitário (posições 81 a 93)"))) << r.mensagem().toStdString();
    }
    // The one movement and the one item are those of terminal 01 from the first run; reading that
    // set again adds nothing.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")), 1);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")), 1);

    // A terminal list that is not two-character codes.
    a.parametro(QStringLiteral("EC_RELACAO_ECF"), QStringLiteral("01,2"));
    EXPECT_THROW(ImportaCupons(kDia1, kDia1, a.saida), Recusa);
    // Without the walk-in customer nothing is read.
    a.parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString());
    // The terminal list is still the bad one set above, so getting this message also shows that
    // the customer is checked before the list.
    try {
        ImportaCupons(kDia1, kDia1, a.saida);
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("Configure o cliente à vista!"));
    }
}


TEST(ImportacaoFrente, ReducoesComTotalizadoresFixosEDeAliquota)
{
    AmbienteImportacao a;
    // The first date is not read: its file is left alone.
    grava(a.arquivo(QStringLiteral("RZ"), kDia1, QStringLiteral("01")),
          {reducao(kDia1, 100, {}, {}, 1, 2, 9, QStringLiteral("SERIE-A"))});
    // Fixed totalisers are pairs of position and cents. Rates give code, cents sold, rate in
    // hundredths of a percent and the P or S type: 100000 at 1700 is 1000.00 at 17%. The 0700
    // entry sold nothing and 0000 has a zero rate; neither is expected among the details.
    grava(a.arquivo(QStringLiteral("RZ"), kDia2, QStringLiteral("01")),
          {reducao(kDia2, 12345678, {{1, 500}, {4, 2000}, {13, 75}},
                   {{QStringLiteral("1700"), 100000, 1700, QLatin1Char('P')}, {QStringLiteral("0700"), 0, 700, QLatin1Char('P')},
                    {QStringLiteral("0000"), 999, 0, QLatin1Char('P')}, {QStringLiteral("0500"), 2500, 500, QLatin1Char('S')}},
                   101, 180, 42, QStringLiteral("SERIE-A"))});
    EXPECT_FALSE(ImportaReducoes(kDia1, kDia1, a.saida));   // one day: nothing read
    // Returns true although terminal 02 has no file for the second day; that is only reported
    // through erros.
    EXPECT_TRUE(ImportaReducoes(kDia1, kDia2, a.saida));

    ASSERT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ECF_REDUCAO")), 1);
    // The test passes 12345678 (123456.78), coupons 101 to 180 and reduction 42. The net and gross
    // sales and the restart counter are not passed, so these expectations depend on what reducao
    // writes by itself.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT R.DATA || '|' || P.NUMERO_SERIE_ECF || '|' || R.GRANDETOTAL || '|' || R.CUPOM_INICIAL || '|' || "
                                     "R.CUPOM_FINAL || '|' || R.VENDA_LIQUIDA || '|' || R.VENDA_BRUTA || '|' || R.NUM_REDUCAOZ || '|' || "
                                     "R.CONTADOR_REINICIO FROM ECF_REDUCAO R JOIN ECF_IMPRESSORA P ON P.CODECF = R.CODECF"))
                  .toString(),
              QStringLiteral("2026-03-11|SERIE-A|123456.78000000|101|180|12345.67000000|15432.09000000|42|3"));
    // The inner ORDER BY gives LIST a stable order by kind code, which is why 1700 precedes 0500.
    // Fixed totalisers have no rate or type; without the COALESCE their text would be null and
    // LIST would skip them.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(T.NOME || '=' || CAST(D.VALORVENDA AS NUMERIC(15,2)) || '/' || COALESCE(CAST(D.PERCENTUAL AS "
                                     "NUMERIC(15,2)), '') || '/' || COALESCE(TRIM(D.TIPO_PS), ''), ';') FROM (SELECT * FROM ECF_REDUCAODETALHE "
                                     "ORDER BY CODTIPOREDUCAO) D JOIN ECF_TIPOREDUCAO T ON T.CODTIPOREDUCAO = D.CODTIPOREDUCAO"))
                  .toString(),
              QStringLiteral("Cancelamentos=5.00//;Substituição Tributária=20.00//;Cancelamento ISS=0.75//;1700=1000.00/17.00/P;"
                             "0500=25.00/5.00/S"));
    // A rate code seen for the first time creates its kind, even with nothing sold.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ECF_TIPOREDUCAO WHERE NOME = '0700'")), 1);

    // Already imported: told, not changed.
    a.erros.clear();
    // True again with nothing new stored, so the result does not tell whether a reduction was
    // created.
    EXPECT_TRUE(ImportaReducoes(kDia1, kDia2, a.saida));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ECF_REDUCAO")), 1);
    // Three fixed totalisers plus the rates 1700 and 0500, not doubled by the second run.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ECF_REDUCAODETALHE")), 5);
    EXPECT_TRUE(a.erros.contains(QDir::toNativeSeparators(a.arquivo(QStringLiteral("RZ"), kDia2, QStringLiteral("01"))) +
                                 QStringLiteral(": *** Redução do dia 11/03/26 (Quarta-feira) já importada.")))
        << a.erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(a.erros.contains(QDir::toNativeSeparators(a.arquivo(QStringLiteral("RZ"), kDia2, QStringLiteral("02"))) +
                                 QStringLiteral(": *** Redução do dia 11/03/26 (Quarta-feira) não encontrada.")));
}
