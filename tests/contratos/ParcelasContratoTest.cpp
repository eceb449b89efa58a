// The software contracts' situation and their monthly instalments, written to the real engine.
#include "tests/contratos/Contratos.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/support/ContratosSoftware.h"

#include <gtest/gtest.h>

using namespace ContratosSoftware;
using S = Contratos::Software;

// Contracts are inserted through the fixture, ListaContratos turns them into one row per customer
// and billing mode (grouped or separate), and GeraParcelas takes those rows with a month and
// writes the accounts, notes, apportionment and lot rows that SQL then reads back. The list is
// passed in as data, so it has to be taken after the contracts it should bill are stored. The
// date, document and month-text functions work on plain values and are checked without a database.
// Each database test builds its own customers, and expected totals follow from the values given
// there.
TEST(ContratosSoftware, SituacaoPorTipoDeCobrancaEListaDeSoftwares)
{
    Contratos c;
    const int loja = c.cliente(QStringLiteral("LOJA A"));
    c.contrato(loja, S{});
    // The missing bank is enough to make the whole grouped row irregular, even though the first
    // grouped contract is complete.
    c.contrato(loja, S{.banco = 0, .software = 2});                 // grouped, no collection bank
    c.contrato(loja, S{.tipo = Contratos::Locacao, .agrupar = 0});  // separate, complete
    c.contrato(loja, S{.inicio = QDate(), .agrupar = 0, .ativo = 0});   // inactive and incomplete: no weight
    const int outra = c.cliente(QStringLiteral("SEM CATEGORIA"));
    // The category is cleared after the customer is created, so the contract stored next belongs
    // to a customer the list must leave out.
    c.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = NULL WHERE ID_CLIFOR = ?"), {outra});
    c.contrato(outra, S{});

    const QList<LinhaContrato> lista = ListaContratos();
    // An assertion rather than an expectation, because the lines below index both rows.
    ASSERT_EQ(lista.size(), 2);   // the customer outside the category is not listed
    EXPECT_EQ(lista[0].tipoContrato(), QStringLiteral("AGRUPADO"));
    EXPECT_EQ(lista[0].situacao, QStringLiteral("IRREGULAR"));
    EXPECT_EQ(lista[0].qtContrato, 2);
    // Both grouped contracts keep the fixture's default value, so 100 + 100 = 200; the separate
    // contract is not added here.
    EXPECT_EQ(lista[0].valor, Currency::deTextoOuZero(QStringLiteral("200")));
    EXPECT_EQ(lista[1].tipoContrato(), QStringLiteral("SEPARADO"));
    EXPECT_EQ(lista[1].situacao, QStringLiteral("NORMAL"));
    EXPECT_EQ(SituacaoContrato(loja, true), QStringLiteral("IRREGULAR"));
    // The flag selects the billing mode: true for the grouped contracts, false for the separate
    // ones. The separate side stays normal only while the inactive contract, which has no start
    // date, is ignored.
    EXPECT_EQ(SituacaoContrato(loja, false), QStringLiteral("NORMAL"));

    // Grouped and separate contracts are joined in one text, each as software and type. The
    // inactive contract adds no fourth entry.
    EXPECT_EQ(ListaSoftwaresContrato(loja), QStringLiteral("BALCORA(MAN)/ECF(MAN)/BALCORA(LOC)"));
    EXPECT_EQ(ListaSoftwaresContrato(outra), QString());
}

TEST(ContratosSoftware, DatasHistoricoEMesDigitado)
{
    struct Caso {
        int dia;
        QDate mes;
        QDate emissao, vencimento;
        const char* historico;
    };
    // The day is first limited to the month's length, then the due date is one month after that
    // limited date. Day 31 in February 2024 gives 29/02 and falls due on 29/03, not 31/03; day 31
    // in January gives 31/01 and 29/02. The period in the text ends the day before the due date,
    // hence 28/03 and 28/02. Day 1 covers a calendar month exactly, so the text names the month
    // instead of two dates.
    for (const Caso& k : {Caso{31, QDate(2024, 2, 1), QDate(2024, 2, 29), QDate(2024, 3, 29), "Contrato ref.29/02/2024 à 28/03/2024"},
                          Caso{1, QDate(2024, 5, 1), QDate(2024, 5, 1), QDate(2024, 6, 1), "Contrato de Manutenção ref.mês: 05/2024"},
                          Caso{31, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(2024, 2, 29), "Contrato ref.31/01/2024 à 28/02/2024"}}) {
        const Datas d = DatasDaParcela(k.dia, k.mes);
        EXPECT_EQ(d.emissao, k.emissao) << k.dia;
        EXPECT_EQ(d.vencimento, k.vencimento) << k.dia;
        // The expected text is a plain char literal with accented letters, so it has to be decoded
        // as UTF-8 before it is compared.
        EXPECT_EQ(d.historico, QString::fromUtf8(k.historico));
    }
    // The code is padded with zeros to five digits and followed by month and year: 123 and May
    // 2024 give 00123-052024.
    EXPECT_EQ(DocumentoDoMes(123, QDate(2024, 5, 1)), QStringLiteral("00123-052024"));
    // An untouched input mask counts as empty, just like an empty string, and gets the "inform"
    // message rather than the "invalid" one.
    for (const char* t : {"  /    ", ""}) {
        try {
            MesDoTexto(QString::fromLatin1(t));
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining texts are still tried.
            ADD_FAILURE() << t;
        } catch (const ParcelaServico::Recusa& r) {
            EXPECT_EQ(r.mensagem(), QStringLiteral("Informe o Mês/Ano!"));
        }
    }
    // Months outside 1 to 12 and a half-typed year are refused as invalid: something was entered,
    // but it names no month.
    for (const char* t : {"13/2024", "05/20  ", "00/2024"}) {
        try {
            MesDoTexto(QString::fromLatin1(t));
            ADD_FAILURE() << t;
        } catch (const ParcelaServico::Recusa& r) {
            EXPECT_EQ(r.mensagem(), QStringLiteral("Mês/Ano inválido!"));
        }
    }
    // An accepted month comes back as its first day, the same form of date that GeraParcelas
    // receives in the tests below.
    EXPECT_EQ(MesDoTexto(QStringLiteral("05/2024")), QDate(2024, 5, 1));
}

TEST(ContratosSoftware, MesGeradoUmaVezComNotaServicosRateioELote)
{
    Contratos c;
    const int loja = c.cliente(QStringLiteral("LOJA A"));
    // The three values add up to 100.00 + 50.50 + 49.50 = 200.00, the base of the account, note
    // and apportionment figures below.
    c.contrato(loja, S{.valor = "100.00", .dia = 10});
    c.contrato(loja, S{.tipo = Contratos::Locacao, .valor = "50.50", .software = 2});
    c.contrato(loja, S{.tipo = Contratos::Suporte, .valor = "49.50", .fim = QDate(2024, 1, 31)});   // ended: still counted
    const int fora = c.cliente(QStringLiteral("OUTRA LOJA"), QStringLiteral("fin@outra.com.br"));
    c.contrato(fora, S{.valor = "80.00", .banco = Contratos::Carteira, .agrupar = 0});

    const Resultado r = GeraParcelas(QDate(2024, 5, 1), ListaContratos());
    // Two rows give two accounts: the three grouped contracts of the first customer become one,
    // the other customer's separate contract the second.
    EXPECT_EQ(r.geradas, 2);
    EXPECT_TRUE(r.avisos.isEmpty());
    // The document number uses CODCF, not ID_CLIFOR, padded to five digits as DocumentoDoMes does.
    const QString doc = QStringLiteral("%1-052024").arg(c.a.valor(QStringLiteral("SELECT CODCF FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {loja}).toInt(), 5, 10, QLatin1Char('0'));
    // The columns are joined in SQL so that one comparison covers the whole row. A null in any of
    // them makes the joined text null, so a column left unfilled also fails the check. TIPO and
    // ABERTA have no separator, which gives R1.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT VALOR || '|' || DTEMISSAO || '|' || DTVENCIMENTO || '|' || HISTORICO || '|' || CODTIPODOCUMENTO || '|' || "
                                     "CODBANCO || '|' || TIPO || ABERTA FROM CNT_CONTA WHERE DOCORIGINAL = ?"),
                      {doc}),
              QStringLiteral("200.00|2024-05-10|2024-06-10|Contrato ref.10/05/2024 à 09/06/2024|%1|%2|R1").arg(Contratos::DocCef).arg(Contratos::Caixa));
    const int conta = c.numero(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE DOCORIGINAL = ?"), {doc});
    // The account holds the key of its note; the note and service checks below all start from this
    // value.
    const int mov = c.numero(QStringLiteral("SELECT ID_MOVIMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta});
    ASSERT_GT(mov, 0);
    // A closed outgoing service note numbered like the instalment, with its ISS.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT M.TIPO || '|' || TRIM(M.NUMERO) || '|' || M.DTFECHAMENTO || '|' || M.VALORNOTA || '|' || M.CODTIPONOTA || '|' || "
                                     "N.BASECALCULOISS || '|' || N.VALORISS || '|' || N.NUMEROFATURA || '|' || N.CODCFOP "
                                     "FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL N ON N.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                      {mov}),
              QStringLiteral("1|%1|2024-05-10|200.00|%2|200.00|10.00|%3|%4")
                  .arg(c.texto(QStringLiteral("SELECT DUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}))
                  .arg(Contratos::TipoNota)
                  .arg(doc)
                  .arg(Contratos::Cfop));
    // The note keeps one service row per contract, although the account has a single total.
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ? AND ALIQUOTAISS = 5"), {mov}), 3);
    // Maintenance and support share centre and plan: one row of 149.50; rental its own row.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT LIST(CODPLANOCONTA || ':' || VALOR || ':' || PERCENTUAL, ' ') FROM "
                                     "(SELECT * FROM CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODPLANOCONTA)"),
                      {conta}),
              QStringLiteral("41:149.50:74.7500 42:50.50:25.2500"));
    // The first instruction repeats the account's history text, so the two must change together.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT STATUS || '|' || INSTRUCAO1 || '|' || INSTRUCAO2 FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {conta}),
              QStringLiteral("I|Contrato ref.10/05/2024 à 09/06/2024|NAO RECEBER APOS 30 DIAS"));
    // The other customer's bank is not the lot's: no lot row, the portfolio document.
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA WHERE C.ID_CLIFOR = ?"),
                       {fora}),
              0);
    EXPECT_EQ(c.numero(QStringLiteral("SELECT CODTIPODOCUMENTO FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {fora}), Contratos::DocCarteira);

    // Again for the same month: nothing.
    const int contas = c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA"));
    EXPECT_EQ(GeraParcelas(QDate(2024, 5, 1), ListaContratos()).geradas, 0);
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), contas);
    // Two accounts and two movements: the repeated run left no note without an account.
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")), contas);
}

TEST(ContratosSoftware, DoisTiposDoMesmoClienteInicioFuturoEClienteUnico)
{
    Contratos c;
    const int loja = c.cliente(QStringLiteral("LOJA A"));
    c.contrato(loja, S{.valor = "100.00"});
    c.contrato(loja, S{.valor = "30.00", .agrupar = 0});
    const int nova = c.cliente(QStringLiteral("LOJA NOVA"));
    c.contrato(nova, S{.inicio = QDate(2024, 6, 15)});
    const int irregular = c.cliente(QStringLiteral("LOJA SEM DIA"));
    // Day 0 makes this customer's row irregular, and the full run below must skip it.
    c.contrato(irregular, S{.dia = 0});

    // Only the new customer: its contract starts after the month.
    QList<LinhaContrato> lista = ListaContratos();
    // The last argument limits the run to one customer although the list holds all of them, so
    // LOJA A must not be billed yet.
    Resultado r = GeraParcelas(QDate(2024, 5, 1), lista, 0, nova);
    EXPECT_EQ(r.geradas, 0);
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_EQ(r.avisos[0], QStringLiteral("01/06/2024\n01/05/2024\n\nParcela do cliente LOJA NOVA não gerada!\nData início de Contrato: 15/06/2024"));
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), 0);

    // Every customer: the grouped and the separate rows of LOJA A both bill, with one document.
    r = GeraParcelas(QDate(2024, 5, 1), lista);
    // Both come from LOJA A. The new customer still starts after May, and the irregular one is
    // passed over.
    EXPECT_EQ(r.geradas, 2);
    EXPECT_EQ(c.texto(QStringLiteral("SELECT LIST(VALOR, ' ') FROM (SELECT VALOR FROM CNT_CONTA WHERE ID_CLIFOR = ? ORDER BY VALOR)"), {loja}),
              QStringLiteral("30.00 100.00"));
    // The two accounts share a document number, so a repeat check made row by row on the document
    // alone would drop the second one.
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(DISTINCT DOCORIGINAL) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {loja}), 1);
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {irregular}), 0);
    // June: the new contract starts.
    EXPECT_EQ(GeraParcelas(QDate(2024, 6, 1), ListaContratos(), 0, nova).geradas, 1);
}
