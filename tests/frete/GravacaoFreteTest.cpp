// Saving a freight rebuilds its tax rows from the kinds, the brackets and the owner's month-to-date
// sums; closing it through the instalment window makes the owner's payables and the shipper's
// receivable with their split; re-opening marks them deleted.
#include "finance/Doccob.h"
#include "finance/formContaInclui.h"
#include "tests/frete/Transportadora.h"
#include "tests/support/Tela.h"
#include "verticals/freight/EncerramentoFrete.h"
#include "verticals/freight/RelatorioFrete.h"

#include <gtest/gtest.h>

using namespace Frete;

namespace {

// Reads a freight's tax rows back as one text, each as kind:base/rate/value. The inner select
// fixes the order by kind, which the concatenating aggregate does not do by itself. COALESCE keeps
// a row without a value visible as "vazio": a null would turn its whole text null and LIST would
// skip the row.
QString impostos(Transportadora& t, int codFrete)
{
    return t.texto(QStringLiteral("SELECT LIST(CODIMPOSTO || ':' || BASECALCULO || '/' || ALIQUOTA || '/' || COALESCE(VALOR, 'vazio'), ' ') "
                                  "FROM (SELECT * FROM TRA_FRETE_IMPOSTO WHERE CODFRETE = ? ORDER BY CODIMPOSTO)"),
                   {codFrete});
}

} // namespace

// One freight is saved three times: new, unchanged, and with its value doubled. Each later save
// starts from a freight that a save returned, because that copy carries the key and number of the
// stored row.
TEST(GravacaoFrete, ImpostosRefeitosACadaGravacao)
{
    Transportadora t;
    Frete::Frete f = t.frete(QDate(2026, 3, 10), "1000.00");
    // The toll stays out of the tax bases here but counts in the balance: the INSS base below is
    // 200, which is 20 % of 1000 and not of 1100.
    f.valePedagio = Currency(100);
    f.trechos << Trecho{0, Currency(1000), 0, 0, QStringLiteral("SAO PAULO"), QStringLiteral("CURITIBA")};
    NotaFrete n;
    n.numero = QStringLiteral("555");
    n.serie = QStringLiteral("1");
    n.valor = Currency(5000);
    f.notas << n;
    const Frete::Frete g = GravaFrete(f);
    EXPECT_GT(g.codFrete, 0);
    EXPECT_GT(g.numero, 0);
    EXPECT_EQ(g.status, QStringLiteral("A"));
    EXPECT_EQ(g.dtLancamento.isValid(), true);
    // INSS 20 % of 1000 at 11 %; IRRF base 100 finds the exempt bracket; SEST 2.5 % of 200; ISS is
    // for companies only.
    EXPECT_EQ(impostos(t, g.codFrete), QStringLiteral("1:200.00/11.00/22.00 2:78.00/0.00/0.00 4:200.00/2.50/5.00"));
    // Withheld are INSS 22 and SEST 5, with IRRF adding zero; the balance is 1000 + 100 toll − 27
    // = 1073.
    EXPECT_EQ(Descontos(g), Currency(27));
    EXPECT_EQ(Saldo(g), Currency(1073));
    ASSERT_EQ(g.trechos.size(), 1);
    ASSERT_EQ(g.notas.size(), 1);
    EXPECT_EQ(g.cte.value(QStringLiteral("CODREMETENTE")).toInt(), t.remetente);

    // Saving again (unchanged, then with a new value) keeps one row per kind.
    const Frete::Frete h = GravaFrete(g);
    // The rows are compared as whole text, so a save that added new tax rows without removing the
    // old ones would show each kind twice.
    EXPECT_EQ(impostos(t, h.codFrete), impostos(t, g.codFrete));
    EXPECT_EQ(h.numero, g.numero);
    Frete::Frete i = h;
    i.valorTotal = Currency(2000);
    GravaFrete(i);
    // The three rows are kinds 1, 2 and 4; ISS, kind 3, gets no row for this owner.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT COUNT(*) FROM TRA_FRETE_IMPOSTO WHERE CODFRETE = ?"), {g.codFrete}), QStringLiteral("3"));
    // The new value reaches the tax: 20 % of 2000 is 400, and 11 % of that is 44.00.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT VALOR || '' FROM TRA_FRETE_IMPOSTO WHERE CODFRETE = ? AND CODIMPOSTO = 1"), {g.codFrete}),
              QStringLiteral("44.00"));
    EXPECT_EQ(t.texto(QStringLiteral("SELECT COUNT(*) FROM TRA_FRETE")), QStringLiteral("1"));
}

// The owner's second freight of the month with the same tractor is taxed on the month's sums;
// another month, another tractor or a deleted freight do not count.
TEST(GravacaoFrete, SegundoFreteUsaOAcumuladoDoMes)
{
    Transportadora t;
    const Frete::Frete primeiro = GravaFrete(t.frete(QDate(2026, 3, 2), "10000.00"));
    // Alone: IRRF base 1000 − 0 − INSS 220 = 780, exempt.
    EXPECT_EQ(impostos(t, primeiro.codFrete), QStringLiteral("1:2000.00/11.00/220.00 2:780.00/0.00/0.00 4:2000.00/2.50/50.00"));
    GravaFrete(t.frete(QDate(2026, 2, 28), "50000.00"));   // the month before
    // Same owner and same month, so the tractor, cleared to 0 on the next line, is what keeps this
    // freight out of the sums.
    Frete::Frete outroCavalo = t.frete(QDate(2026, 3, 3), "50000.00");
    outroCavalo.codVeiculo1 = 0;
    GravaFrete(outroCavalo);
    // Saved as a normal active freight first, then marked 'E' directly in the table, so only its
    // status excludes it. Each of the 50000 freights would add 5000 to the IRRF base if it
    // counted, which would change the result below.
    const Frete::Frete excluido = GravaFrete(t.frete(QDate(2026, 3, 4), "50000.00"));
    t.a.executa(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'E' WHERE CODFRETE = ?"), {excluido.codFrete});

    // This freight's own INSS is 20 % of 20000 = 4000 at 11 %, or 440; that amount leaves the IRRF
    // base only after the bracket has been chosen.
    const Frete::Frete segundo = GravaFrete(t.frete(QDate(2026, 3, 20), "20000.00"));
    // (20000 + 10000) × 10 % − 220 = 2780, 7.5 % bracket; base 2780 − 440 = 2340;
    // 2340 × 7.5 % − 142.80 − 2 × 189.59 = −346.43: below zero, no value.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT BASECALCULO || '/' || ALIQUOTA || '/' || COALESCE(VALOR, 'vazio') FROM TRA_FRETE_IMPOSTO "
                                     "WHERE CODFRETE = ? AND CODIMPOSTO = 2"),
                      {segundo.codFrete}),
              QStringLiteral("2340.00/7.50/vazio"));
    // The last argument is the key of the freight being taxed. Its own 20000 is not in the sum:
    // only the first freight's 10000 and INSS of 220 are, and its exempt IRRF row adds zero.
    const Acumulados a = LeAcumulados(t.dono, t.cavalo, QDate(2026, 3, 20), segundo.codFrete);
    EXPECT_DOUBLE_EQ(a.frete, 10000);
    EXPECT_DOUBLE_EQ(a.inss, 220);
    EXPECT_DOUBLE_EQ(a.irrf, 0);
    // Freights saved later do not count for an earlier one.
    EXPECT_DOUBLE_EQ(LeAcumulados(t.dono, t.cavalo, QDate(2026, 3, 20), primeiro.codFrete).frete, 0);
}

// The status is changed behind the back of the freight held in memory, which still says 'A'. The
// refusal therefore has to come from the stored status, not from the one passed in.
TEST(GravacaoFrete, SoFreteAtivoEAlterado)
{
    Transportadora t;
    Frete::Frete f = GravaFrete(t.frete(QDate(2026, 3, 2), "100.00"));
    t.a.executa(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'F' WHERE CODFRETE = ?"), {f.codFrete});
    // Another workstation closed it meanwhile: this one's save is refused and changes nothing.
    f.valorTotal = Currency(999);
    EXPECT_THROW(GravaFrete(f), RecusaFrete);
    // The stored value is still 100.00 and not 999, so the refusal left the freight row unwritten.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT VALORTOTAL || '' FROM TRA_FRETE WHERE CODFRETE = ?"), {f.codFrete}), QStringLiteral("100.00"));
}

TEST(EncerramentoFrete, TextosEVencimento)
{
    Transportadora t;
    Frete::Frete f;
    f.numero = 42;
    f.numeroNf = 123;
    // The bill text takes the first number that is set: ctrc as CT, then the invoice as NF, then
    // the freight's own number as NC. The original document is DT when numDt is set and NC
    // otherwise.
    EXPECT_EQ(TextosDoFrete(f).duplicata, QStringLiteral("NF:123"));
    EXPECT_EQ(TextosDoFrete(f).docOriginal, QStringLiteral("NC:42"));
    f.ctrc = 9;
    f.numDt = 77;
    // The invoice number 123 is still set here, which shows that ctrc wins over it.
    EXPECT_EQ(TextosDoFrete(f).duplicata, QStringLiteral("CT:9"));
    EXPECT_EQ(TextosDoFrete(f).docOriginal, QStringLiteral("DT:77"));
    f.ctrc = 0;
    f.numeroNf = 0;
    EXPECT_EQ(TextosDoFrete(f).duplicata, QStringLiteral("NC:42"));
    // The 15th and the 16th are the two sides of the cut: up to the 15th the due date is the 1st
    // of the next month, after it the 15th of the next month. The December case also has to move
    // into the next year.
    EXPECT_EQ(VencimentoRemetente(QDate(2026, 3, 15)), QDate(2026, 4, 1));
    EXPECT_EQ(VencimentoRemetente(QDate(2026, 3, 16)), QDate(2026, 4, 15));
    EXPECT_EQ(VencimentoRemetente(QDate(2026, 12, 31)), QDate(2027, 1, 15));
    EXPECT_EQ(OrigemFrete(12), QStringLiteral("PF:000012"));
}

// No window script is queued here, because both refusals must come before the instalment window
// opens.
TEST(EncerramentoFrete, RecusasAntesDaJanelaDeParcelas)
{
    Transportadora t;
    Frete::Frete f = t.frete(QDate(2026, 3, 2), "100.00");
    f.cte.remove(QStringLiteral("CODREMETENTE"));
    // Saving accepts a freight without a shipper; only closing demands one.
    f = GravaFrete(f);
    // The exception is caught by hand so that its message can be compared; FAIL ends the test if
    // the closing goes through without throwing.
    try {
        EncerraFrete(nullptr, f.codFrete, 1);
        FAIL();
    } catch (const RecusaFrete& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("O nome do Remetente é obrigatório!"));
    }
    // The shipper is put back so that the closing gets past the first check and reaches the one on
    // the document number.
    f.cte.insert(QStringLiteral("CODREMETENTE"), t.remetente);
    f.numeroNf = 0;
    f = GravaFrete(f);
    try {
        EncerraFrete(nullptr, f.codFrete, 1);
        FAIL();
    } catch (const RecusaFrete& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("Número da NF ou CTE obrigatório!"));
    }
    // Neither refused closing left an account behind.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), QStringLiteral("0"));
}

// Closing through the instalment window in its freight mode, then re-opening.
TEST(EncerramentoFrete, ContasDoProprietarioEDoRemetenteEReabertura)
{
    Transportadora t;
    Frete::Frete f = t.frete(QDate(2026, 3, 16), "1000.00");
    f.valePedagio = Currency(100);
    f.descarga = Currency(50);
    f.valorSeguro = Currency(10);
    f = GravaFrete(f);
    // Saldo: 100 + 1000 + 50 − (INSS 22 + SEST 5) − 10 = 1113.
    ASSERT_EQ(Saldo(f), Currency(1113));

    // The instalment window confirms itself; its review is closed as it comes.
    t.a.dialogos.naJanela(Tela::roteiro([](Tela&) { Tela::processa(); }));
    // Both scripts are queued before the closing, in the order in which the windows appear,
    // because the windows open and close inside that one call.
    t.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica(QStringLiteral("btnFechar")); }));
    ASSERT_TRUE(EncerraFrete(nullptr, f.codFrete, 1));
    // The accounts point to their freight through ID_LIVRE, which is compared as text; the queries
    // below find the payables and the receivable by it.
    const QString livre = QString::number(f.codFrete);

    // The balance of 1113 is split into two payables of 556.50. Both carry the same texts, bank
    // and owner, and the repeated %1 and %2 markers are filled by the same two arguments.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT LIST(VALOR || '|' || DUPLICATA || '|' || DOCORIGINAL || '|' || ID_CLIFOR || '|' || CODBANCO "
                                     "|| '|' || HISTORICO, ' ; ') FROM (SELECT * FROM CNT_CONTA WHERE TIPO = 'P' AND ID_LIVRE = ? ORDER BY DTVENCIMENTO)"),
                      {livre}),
              QStringLiteral("556.50|NF:123|NC:%1|%2|7|COMERCIO DESTINO ; 556.50|NF:123|NC:%1|%2|7|COMERCIO DESTINO").arg(f.numero).arg(t.dono));
    // The shipper owes the gross amount, 1000 + 100 + 50 = 1150, without the withholdings or the
    // insurance taken off. The freight is dated the 16th, so it falls due on the 15th of the next
    // month.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT VALOR || '|' || DTVENCIMENTO || '|' || ID_CLIFOR || '|' || CODCLASSIFICACAO || '|' || CODMOEDA "
                                     "|| '|' || CODTIPODOCUMENTO || '|' || DTEMISSAO FROM CNT_CONTA WHERE TIPO = 'R' AND ID_LIVRE = ?"),
                      {livre}),
              QStringLiteral("1150.00|2026-04-15|%1|1|1|3|2026-03-16").arg(t.remetente));
    // Every account's split adds up to 100 % and to its value, to the cent.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT COUNT(*) FROM (SELECT C.ID_CONTA FROM CNT_CONTA C JOIN CNT_CONTAPCCC R ON R.ID_CONTA = C.ID_CONTA "
                                     "WHERE C.ID_LIVRE = ? GROUP BY C.ID_CONTA, C.VALOR HAVING SUM(R.VALOR) = C.VALOR "
                                     "AND SUM(R.PERCENTUAL) = 100)"),
                      {livre}),
              QStringLiteral("3"));
    // The payable's freight row is the freight net of the taxes and insurance; the receivable's the
    // gross freight.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT LIST(R.CODPLANOCONTA || ':' || R.VALOR, ' ') FROM (SELECT R.* FROM CNT_CONTAPCCC R JOIN CNT_CONTA C "
                                     "ON C.ID_CONTA = R.ID_CONTA WHERE C.ID_LIVRE = ? AND C.TIPO = 'R' ORDER BY R.CODPLANOCONTA) R"),
                      {livre}),
              QStringLiteral("51:1000.00 52:100.00 53:50.00"));
    // Summed over both payables: freight 1000 − 27 − 10 = 963, with toll 100 and unloading 50
    // whole, which adds up to the balance of 1113.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT LIST(CODPLANOCONTA || ':' || V, ' ') FROM (SELECT R.CODPLANOCONTA, SUM(R.VALOR) AS V "
                                     "FROM CNT_CONTAPCCC R JOIN CNT_CONTA C ON C.ID_CONTA = R.ID_CONTA WHERE C.ID_LIVRE = ? AND C.TIPO = 'P' "
                                     "GROUP BY R.CODPLANOCONTA ORDER BY R.CODPLANOCONTA)"),
                      {livre}),
              QStringLiteral("41:963.00 42:100.00 43:50.00"));
    // The 1 is the employee passed to EncerraFrete, stored together with the closed status.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT STATUS || '|' || ID_FUNC_FECHAMENTO FROM TRA_FRETE WHERE CODFRETE = ?"), {f.codFrete}),
              QStringLiteral("F|1"));
    // Closed: a second closing is refused before anything is asked.
    EXPECT_THROW(EncerraFrete(nullptr, f.codFrete, 1), RecusaFrete);

    // A paid payable stops the re-opening.
    t.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = '2026-04-20' WHERE ID_LIVRE = ? AND TIPO = 'P' AND DTVENCIMENTO = "
                               "(SELECT MIN(DTVENCIMENTO) FROM CNT_CONTA WHERE ID_LIVRE = ? AND TIPO = 'P')"),
                {livre, livre});
    // A payment date on one of the two payables is enough to block the re-opening.
    EXPECT_EQ(SituacaoContas(f.codFrete), SituacaoReabertura::PagarPago);
    EXPECT_THROW(ReabreFrete(f.codFrete, 1), RecusaFrete);
    // The payable is still paid at this point, so the result below shows that a paid receivable is
    // reported ahead of a paid payable.
    t.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = '2026-04-20' WHERE ID_LIVRE = ? AND TIPO = 'R'"), {livre});
    EXPECT_EQ(SituacaoContas(f.codFrete), SituacaoReabertura::ReceberPago);
    // Clears the dates on both sides; with either one left, the re-opening below would be refused.
    t.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = NULL WHERE ID_LIVRE = ?"), {livre});
    // The refused re-opening left the freight closed.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT STATUS FROM TRA_FRETE WHERE CODFRETE = ?"), {f.codFrete}), QStringLiteral("F"));

    ReabreFrete(f.codFrete, 1);
    EXPECT_EQ(t.texto(QStringLiteral("SELECT STATUS || '|' || ID_FUNC_FECHAMENTO FROM TRA_FRETE WHERE CODFRETE = ?"), {f.codFrete}),
              QStringLiteral("A|1"));
    // DISTINCT folds equal statuses into one letter, so "E|3" means that the three accounts are
    // still in the table and all of them are marked deleted.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT LIST(DISTINCT TRIM(STATUS)) || '|' || COUNT(*) FROM CNT_CONTA WHERE ID_LIVRE = ?"), {livre}),
              QStringLiteral("E|3"));
    // One audit row for each account: two payables and one receivable.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'CNA'")), QStringLiteral("3"));
}

// The carrier's collection file reads its bills of lading from the freight tables through the
// source the freight area installs as the program starts (no stand-in here).
TEST(GravacaoFrete, ConhecimentoDoArquivoDeCobranca)
{
    Transportadora t;
    Frete::Frete f = t.frete(QDate(2026, 3, 2), "1234.56");
    f.ctrc = 4521;
    f.senha = QStringLiteral("XZ12");
    f.valePedagio = Currency(10);
    // The ICMS goes in as a floating-point number in the cte map and must come out of the source
    // as an exact currency value.
    f.cte.insert(QStringLiteral("VALORICMS"), 148.15);
    NotaFrete n;
    n.serie = QStringLiteral("1");
    n.numero = QStringLiteral("1234");
    n.data = QDate(2026, 3, 1);
    n.peso = 12.5;
    n.valorProduto = Currency(25000);
    f.notas << n;
    f = GravaFrete(f);
    // The next line calls the installed source, so the test stops here when there is none.
    ASSERT_TRUE(FonteFreteDoccob::Atual());
    const std::optional<Conhecimento> k = FonteFreteDoccob::Atual()(f.codFrete);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->ctrc, QStringLiteral("4521"));
    EXPECT_EQ(k->senha, QStringLiteral("XZ12"));
    // The toll of 10 is reported on its own and is not added to the total.
    EXPECT_EQ(k->valorTotal, Currency::deTextoOuZero(QStringLiteral("1234.56")));
    EXPECT_EQ(k->valePedagio, Currency(10));
    EXPECT_EQ(k->valorIcms, Currency::deTextoOuZero(QStringLiteral("148.15")));
    ASSERT_EQ(k->notas.size(), 1);
    EXPECT_EQ(k->notas[0].numero, QStringLiteral("1234"));
    EXPECT_DOUBLE_EQ(k->notas[0].peso, 12.5);
    // A key with no freight behind it gives an empty result instead of a blank bill of lading.
    EXPECT_FALSE(FonteFreteDoccob::Atual()(f.codFrete + 1000));
}

TEST(RelatorioFrete, ControleDePagamentosDeUmFreteEncerrado)
{
    Transportadora t;
    Frete::Frete f = t.frete(QDate(2026, 3, 16), "1000.00");
    f.valePedagio = Currency(100);
    f.descarga = Currency(50);
    f.valorSeguro = Currency(10);
    f = GravaFrete(f);
    // The same two window scripts as in the closing test: the instalment window, then its review.
    t.a.dialogos.naJanela(Tela::roteiro([](Tela&) { Tela::processa(); }));
    t.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica(QStringLiteral("btnFechar")); }));
    ASSERT_TRUE(EncerraFrete(nullptr, f.codFrete, 1));
    const QString livre = QString::number(f.codFrete);
    // An advance on the first payable, the owner paid on the last; SENAT and ISS rows beside INSS and SEST.
    t.a.executa(QStringLiteral("UPDATE CNT_CONTA SET TIPOPAGAMENTO = 'P', VALORPAGO = 100 WHERE ID_LIVRE = ? AND TIPO = 'P' AND DTVENCIMENTO = "
                               "(SELECT MIN(DTVENCIMENTO) FROM CNT_CONTA WHERE ID_LIVRE = ? AND TIPO = 'P')"),
                {livre, livre});
    // The last payable is settled with 456.50, which is its 556.50 less the 100 advanced on the
    // first one.
    t.a.executa(QStringLiteral("UPDATE CNT_CONTA SET TIPOPAGAMENTO = 'T', VALORPAGO = 456.50, DTPAGAMENTO = '2026-04-20' WHERE ID_LIVRE = ? "
                               "AND TIPO = 'P' AND DTVENCIMENTO = (SELECT MAX(DTVENCIMENTO) FROM CNT_CONTA WHERE ID_LIVRE = ? AND TIPO = 'P')"),
                {livre, livre});
    // The kind and both tax rows are written straight into the tables after the closing: saving is
    // refused for a closed freight and would rebuild the rows anyway. The accounts keep the
    // amounts they were closed with.
    t.a.executa(QStringLiteral("INSERT INTO TRA_TIPOIMPOSTO (CODIMPOSTO, NOME, REDUCAOBASECALC, CATEGORIA, CODPLANOCONTA) VALUES (5, 'SENAT', 20, 'F', 65)"));
    t.a.executa(QStringLiteral("INSERT INTO TRA_FRETE_IMPOSTO (CODFRETE, CODIMPOSTO, BASECALCULO, ALIQUOTA, VALOR) VALUES (?, 5, 200, 1.5, 3)"), {f.codFrete});
    t.a.executa(QStringLiteral("INSERT INTO TRA_FRETE_IMPOSTO (CODFRETE, CODIMPOSTO, BASECALCULO, ALIQUOTA, VALOR) VALUES (?, 3, 200, 2, 4)"), {f.codFrete});

    Frete::FiltroRelatorio filtro;
    filtro.inicio = QDate(2026, 3, 1);
    filtro.fim = QDate(2026, 3, 31);
    // Queries again on each call, so it sees the updates made between calls. It expects exactly
    // one freight in the period and joins the formatted texts of the named fields.
    const auto linha = [&](const QStringList& campos) {
        const auto dados = Frete::DadosControlePagamentos(filtro);
        EXPECT_EQ(dados->linhas(), 1);
        QStringList v;
        for (const QString& c : campos) v << dados->valor(0, c).toString();
        return v.join(QLatin1Char('|'));
    };
    // The first field is toll plus unloading, 100 + 50 = 150. The valorSE_ST field joins SEST 5
    // and SENAT 3 into 8. The last is what the owner is still due: 1006 − 456.50 = 549.50, the
    // advance being already out of the 1006.
    const QStringList campos = {"valorDR_DS", "valorPrestacao", "dtVencEmp", "valoraReceber", "dtRecebido", "valorRecebido", "valorFreteMot",
                                "valorAdiant", "valorINSS", "valorSE_ST", "valorIRRF", "valorISS", "VALORSEGURO", "valorSaldo", "dtPagMot",
                                "valorPgMot", "valorDifMot"};
    // Receivable unpaid: all of it still to receive, no receipt date. Saldo = 1150 − 10 − (22 + 5 + 3 + 4) − 100.
    EXPECT_EQ(linha(campos).toStdString(), QStringLiteral("150,00|1.150,00|15/04/26|1.150,00|||1.150,00|100,00|22,00|8,00|0,00|4,00|10,00|1.006,00|20/04/26|456,50|549,50").toStdString());

    t.a.executa(QStringLiteral("UPDATE CNT_CONTA SET TIPOPAGAMENTO = 'T', VALORPAGO = 1150, DTPAGAMENTO = '2026-04-16' WHERE ID_LIVRE = ? AND TIPO = 'R'"),
                {livre});
    // With the receivable paid in full, the amount moves from still to receive to received, and
    // the receipt date appears.
    EXPECT_EQ(linha({"valoraReceber", "dtRecebido", "valorRecebido"}).toStdString(), QStringLiteral("0,00|16/04/26|1.150,00").toStdString());
    // Active freights only: the closed one is not listed.
    filtro.situacao = 0;
    EXPECT_EQ(Frete::DadosControlePagamentos(filtro)->linhas(), 0);
    // The print has one page with the period in its title.
    filtro.situacao = 1;
    EXPECT_EQ(Frete::ControlePagamentos(filtro).paginas.size(), 1u);
}
