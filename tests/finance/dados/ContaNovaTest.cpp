/*
 * Checks how finance accounts are created, split over cost centres and settled, first through the
 * functions and then through the windows that use them. A ContaNova is filled in, validated,
 * written as instalments, and then reviewed, given cheques, settled or queued for bank slips.
 * Validation comes before writing because it may also build or mend the split that the writing
 * stores. The window tests queue answers and one script per window before Dialogos::Modal, in the
 * order in which the windows open. Loja supplies the same seeded database to nearly all of them.
 */
#include "finance/ContaNova.h"
#include "finance/formContaInclui.h"
#include "framework/Sessao.h"
#include "platform/ui/Dialogos.h"
#include "tests/support/Tela.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QContextMenuEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// A shop with a cash account, cash and cheque payment forms, a three-row condition (0, 30, 60
// days), a bank, two cost centres and two plans of accounts, and a sale of two products of
// different groups (60,00 and 40,00).
struct Loja {
    // Declared first, so the environment exists before the constructor body starts inserting rows.
    AmbienteFinanceiro a;
    // The fixed codes all differ, so a code written to the wrong column shows up in the
    // comparisons. Those left at 0 are filled in by the constructor from keys the database hands
    // out.
    int cliente = 0, caixa = 0, banco = 7, tipoDoc = 3, condicao = 5, dinheiro = 11, cheque = 12, crediario = 13;
    int centroA = 21, centroB = 22, planoA = 31, planoB = 32, venda = 0;

    // Rows go in after the ones they refer to: groups name a cost centre and a plan, products name
    // a group, and the sale must have its key before item() can add lines to it.
    Loja()
    {
        cliente = a.cliente(QStringLiteral("MARIA DA SILVA"));
        caixa = a.caixa(QStringLiteral("CAIXA LOJA"));
        a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'BANCO DO BRASIL', '001')"), {banco});
        a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (?, 'DUPLICATA')"), {tipoDoc});
        a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (?, 'DINHEIRO', 1)"), {dinheiro});
        // CLIENTEAVULSO 'N' is what makes the sale panel refuse this form for the walk-in customer
        // in the refusal test.
        a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE, CLIENTEAVULSO) VALUES (?, 'CHEQUE', 2, 'N')"),
                  {cheque});
        a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (?, 'CREDIÁRIO', 6)"), {crediario});
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA) VALUES (?, '3X', 3, 1)"),
                  {condicao});
        // The condition's rows are made by the database; they are set to 0, 30 and 60 days.
        for (int k = 0; k < 3; ++k)
            a.executa(QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = ? WHERE CODCONDICAOPAGAMENTO = ? AND CODPARCELAS = ?"),
                      {k * 30, condicao, k + 1});
        for (auto [cod, nome] : {std::pair{centroA, "LOJA"}, std::pair{centroB, "OFICINA"}})
            a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (?, ?)"), {cod, QString::fromUtf8(nome)});
        for (auto [cod, nome] : {std::pair{planoA, "VENDAS"}, std::pair{planoB, "SERVICOS"}})
            a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (?, ?, 'R', 'A')"),
                      {cod, QString::fromUtf8(nome)});
        // A product reaches its cost centre and plan through its group: the shirt's 60,00 goes to
        // LOJA and VENDAS, the hem's 40,00 to OFICINA and SERVICOS.
        a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME, CODCENTROCUSTO, CODPLANOCONTA) VALUES (1, 'ROUPAS', ?, ?)"), {centroA, planoA});
        a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME, CODCENTROCUSTO, CODPLANOCONTA) VALUES (2, 'AJUSTES', ?, ?)"), {centroB, planoB});
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODGRUPO) VALUES (1, 'CAMISA', 1)"));
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODGRUPO) VALUES (2, 'BAINHA', 2)"));
        venda = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        // The 40 stored here is the down payment the sale window proposes. Tests of a sale without
        // one set it to 0 first.
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, ID_CLIFOR, VALORENTRADA) VALUES (?, '1', '000123', ?, 40)"),
                  {venda, cliente});
        item(1, 2, QStringLiteral("30"));   // 60,00
        item(2, 1, QStringLiteral("40"));   // 40,00
        a.parametro(QStringLiteral("CO_QUITAR_AVISTA"), QStringLiteral("SIM"));
        // The sales here choose their condition while closing.
        a.parametro(QStringLiteral("VE_ACESSA_COND_FECH"), QStringLiteral("SIM"));
        // The currency, classification and cost centre a new account starts with.
        a.executa(QStringLiteral("INSERT INTO CNT_MOEDA (CODMOEDA, NOME, SIMBOLO) VALUES (1, 'REAL', 'R$')"));
        a.executa(QStringLiteral("INSERT INTO CNT_CLASSIFICACAO (CODCLASSIFICACAO, NOME) VALUES (1, 'NORMAL')"));
        a.parametro(QStringLiteral("CO_MOEDA_PADRAO"), QStringLiteral("1"));
        a.parametro(QStringLiteral("CO_CLASSIF_PADRAO"), QStringLiteral("1"));
        a.parametro(QStringLiteral("CO_CC_PARAO"), QString::number(centroA));
        a.parametro(QStringLiteral("CO_FORMA_PG_CH"), QString::number(cheque));
        a.parametro(QStringLiteral("CX_FORMA_CHEQUE"), QString::number(cheque));
    }
    // Adds a line to the shop's own sale. It must run before contaVenda(), which reads the lines
    // at that moment to build the split. Without `kit` the column gets a typed NULL, not an empty
    // text.
    void item(int mercadoria, int quantidade, const QString& preco, const QString& kit = QString())
    {
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, KIT) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), venda, mercadoria, quantidade, preco,
                   kit.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(kit)});
    }
    // The sale of 100,00 in three with 40,00 down in cash and the rest by cheque.
    ContaNova contaVenda()
    {
        // Starts from data that passes both validations, so a test that changes one field knows
        // that this field caused the refusal.
        ContaNova c;
        c.modoVenda = true;
        c.documento = QStringLiteral("000123");
        // The last day of January brings out the month-end rule: 30 and 60 days later give 28/02
        // and 31/03.
        c.emissao = QDate(2026, 1, 31);
        c.valor = Currency::deCentavos(10000);
        c.entrada = Currency::deCentavos(4000);
        c.codCliFor = cliente;
        c.codLocalCobranca = banco;
        c.codTipoDocumento = tipoDoc;
        c.codCondicao = condicao;
        c.codFormaEntrada = dinheiro;
        c.codFormaRestante = cheque;
        c.codCaixaEntrada = caixa;
        c.codCaixa = caixa;
        c.idMovimento = venda;
        c.rateio = RateioItensVenda(venda, c.valor, 0);
        return c;
    }
    // Turns each row into one text with its columns joined by a bar, in the order of the query, so
    // whole results compare as string lists. A NULL leaves an empty place, as in
    // "0|31/01/2026|30.00|12|".
    QStringList linhas(const QString& sql, const QVariantList& v = {})
    {
        QStringList r;
        QSqlQuery q = a.sys.Executa(sql, v);
        while (q.next()) {
            QStringList cols;
            // Dates get a fixed format, as their default text form would not match the expected
            // lists. Trimming removes the blanks that pad fixed-length columns.
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).metaType().id() == QMetaType::QDate ? q.value(i).toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                                          : q.value(i).toString().trimmed());
            r << cols.join(QLatin1Char('|'));
        }
        return r;
    }
    // The caller's text starts at FROM, since the SELECT COUNT(*) is put in front of it here.
    int conta(const QString& sql, const QVariantList& v = {}) { return a.valor(QStringLiteral("SELECT COUNT(*) ") + sql, v).toInt(); }
};

// Makes the inside of an IN (...) list. An empty list would give "IN ()", which is not valid SQL,
// so the number of accounts is checked before this is used.
QString ids(const QList<int>& l)
{
    QStringList s;
    for (int i : l) s << QString::number(i);
    return s.join(QStringLiteral(", "));
}

// A purchase order of 250,00 in the shop's 3X condition: its supplier, the payables plan 41 and
// the order's parameters. Returns the supplier.
int PreparaPedidoDeCompra(Loja& l)
{
    const int fornecedor = l.a.cliente(QStringLiteral("FORNECEDOR LTDA"), QStringLiteral("F"));
    // Plan 41 is of type D, unlike the shop's two R plans.
    l.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (41, 'COMPRAS', 'D', 'A')"));
    l.a.parametro(QStringLiteral("ES_LOCAL_PEDIDO"), QString::number(l.banco));
    l.a.parametro(QStringLiteral("ES_DOCTO_PEDIDO"), QString::number(l.tipoDoc));
    // The order's window has nobody to choose a plan or cost centre, so it takes them, like the
    // bank and the document type, from these settings.
    l.a.parametro(QStringLiteral("ES_PC_PEDIDO"), QStringLiteral("41"));
    l.a.parametro(QStringLiteral("ES_CC_PEDIDO"), QString::number(l.centroB));
    return fornecedor;
}

// Opens the instalment window as the order does: it confirms by itself, then the review is driven
// by `revisao`. False when the window was cancelled.
bool AbrePedidoDeCompra(Loja& l, int fornecedor, const QString& numero, std::function<void(Tela&)> revisao)
{
    // Two windows, two scripts, used in this order. The first presses nothing and only lets events
    // run, which is when the window confirms itself.
    l.a.dialogos.naJanela(Tela::roteiro([](Tela&) { Tela::processa(); }));
    l.a.dialogos.naJanela(Tela::roteiro(std::move(revisao)));
    TformContaInclui f;
    f.SetTipoConta(QStringLiteral("P"));
    f.IdCliFor = fornecedor;
    f.DataEmissao = QDate(2026, 2, 10);
    f.ValorNota = 250;
    f.CodCondicao = l.condicao;
    f.Documento = numero;
    // The number is padded to six digits: order 77 becomes IDPE:000077, later stored as the
    // original document.
    f.Origem = QStringLiteral("IDPE:") + numero.rightJustified(6, QLatin1Char('0'));
    Dialogos::Modal(f);
    // Read after the modal call, once the window has decided whether it was confirmed.
    return !f.Cancelado;
}

} // namespace

// Covers the three calculations behind every instalment, without a window or a database: its
// amount, its due date and its share of each cost centre.
TEST(ContaNova, ValoresVencimentosERateioDeUmaParcela)
{
    struct Valores {
        const char* valor;
        const char* entrada;
        int n;
        QStringList esperado;
    };
    // The last instalment takes the rounding rest: 100,00 in three gives 33,33 twice and 33,34. A
    // down payment is the first instalment and the rest is divided among the others, (100 - 40) /
    // 2 = 30. With a single instalment the down payment is ignored and the whole amount falls on
    // it.
    for (const Valores& v : {Valores{"100.00", "0", 3, {"33.33", "33.33", "33.34"}}, Valores{"100.00", "40.00", 3, {"40.00", "30.00", "30.00"}},
                             Valores{"100.00", "40.00", 1, {"100.00"}}, Valores{"10.00", "0", 3, {"3.33", "3.33", "3.34"}}}) {
        QStringList r;
        // Amounts are read from text and compared as text with two decimals, so no binary fraction
        // enters the comparison.
        for (const Currency& c : ValoresParcelas(Currency::deTextoOuZero(QString::fromLatin1(v.valor)), Currency::deTextoOuZero(QString::fromLatin1(v.entrada)), v.n))
            r << c.paraTextoSql(2);
        EXPECT_EQ(r, v.esperado) << v.valor << " " << v.entrada << " " << v.n;
    }
    const QDate d(2024, 1, 31);
    // Multiples of 30 count as months, other intervals as days. From 31/01/2024, 30 gives the last
    // day of February, 29/02, and 60 gives 31/03, while 45 is counted day by day to 16/03 and 28
    // to 28/02.
    EXPECT_EQ(VencimentoParcela(d, 0), QDate(2024, 1, 31));
    EXPECT_EQ(VencimentoParcela(d, 30), QDate(2024, 2, 29));
    EXPECT_EQ(VencimentoParcela(d, 45), QDate(2024, 3, 16));
    EXPECT_EQ(VencimentoParcela(d, 60), QDate(2024, 3, 31));
    EXPECT_EQ(VencimentoParcela(d, 28), QDate(2024, 2, 28));

    // 60 % / 40 % on a 33,33 instalment; two rows of one cost centre and plan become one.
    QList<LinhaRateio> g{{1, {}, 9, {}, 60, Currency::deCentavos(6000)}, {2, {}, 9, {}, 40, Currency::deCentavos(4000)}};
    // 60 % of 33,33 is 19,998 and 40 % is 13,332; rounded, 20,00 and 13,33 add up to the
    // instalment again.
    QList<LinhaRateio> p = RateioParcela(g, Currency::deCentavos(3333));
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].valor.paraTextoSql(2), QStringLiteral("20.00"));
    EXPECT_EQ(p[1].valor.paraTextoSql(2), QStringLiteral("13.33"));
    // The rows now share cost centre and plan, which is the key by which they are merged.
    g[1].codCentroCusto = 1;
    p = RateioParcela(g, Currency::deCentavos(3333));
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].valor.paraTextoSql(2), QStringLiteral("33.33"));
    EXPECT_DOUBLE_EQ(p[0].percentual, 100.0);
}

// Totalling changes the list it is given: it mends the last row, the percentage while the
// percentages do not reach 100, the amount only when they do. A split can therefore need two
// passes.
TEST(ContaNova, TotalizaRateioAcertaAUltimaLinha)
{
    const Currency cem = Currency::deCentavos(10000);
    // Three thirds: values 33,33 each, the last percentage becomes 33,3334; the next totalling
    // finds 100 % and raises the last value to 33,34.
    QList<LinhaRateio> tercos{{1, {}, 9, {}, 33.3333, {}}, {2, {}, 9, {}, 33.3333, {}}, {3, {}, 9, {}, 33.3333, {}}};
    // 33.3333 three times makes 99.9999, so the missing 0.0001 goes to the last percentage. The
    // amounts still add up to 99,99 after this call.
    RecalculaRateio(tercos, cem);
    EXPECT_EQ(tercos[2].valor.paraTextoSql(2), QStringLiteral("33.33"));
    EXPECT_DOUBLE_EQ(tercos[2].percentual, 33.3334);
    TotaisRateio t = TotalizaRateio(tercos, cem);
    EXPECT_EQ(tercos[2].valor.paraTextoSql(2), QStringLiteral("33.34"));
    // The total returned already includes the mended cent.
    EXPECT_EQ(t.valor, cem);

    // 60 % + 30 % typed as 60,00 + 30,00: the first totalling mends the percentage only, so the
    // creation stops on the difference; the second mends the value.
    QList<LinhaRateio> falta{{1, {}, 9, {}, 60, Currency::deCentavos(6000)}, {2, {}, 9, {}, 30, Currency::deCentavos(3000)}};
    // The percentages add up to 90, so the last goes from 30 to 40, while its amount stays at
    // 30,00 and the total at 90,00.
    t = TotalizaRateio(falta, cem);
    EXPECT_DOUBLE_EQ(falta[1].percentual, 40.0);
    EXPECT_EQ(t.valor.paraTextoSql(2), QStringLiteral("90.00"));
    // Now the percentages reach 100, so the 10,00 missing from the amounts goes to the last row.
    t = TotalizaRateio(falta, cem);
    EXPECT_EQ(falta[1].valor.paraTextoSql(2), QStringLiteral("40.00"));
    EXPECT_EQ(t.valor, cem);
}

// Follows one sale through the functions in the order the windows use them: split, both
// validations, writing, review, cheques, settlement. Each step reads what the one before it
// stored.
TEST(ContaNova, VendaEmTresComEntradaEmDinheiroERestoEmCheque)
{
    Loja l;
    // Has to come before contaVenda(), which reads the sale's lines. Its 50,00 would otherwise
    // appear in the split of LOJA.
    l.item(1, 5, QStringLiteral("10"), QStringLiteral("S"));   // part of a kit: not in the split
    ContaNova c = l.contaVenda();
    ASSERT_EQ(c.rateio.size(), 2);
    // The split carries the names besides the codes, since the grids show them.
    EXPECT_EQ(c.rateio[0].centroCusto + c.rateio[0].valor.paraTextoSql(2), QStringLiteral("LOJA60.00"));
    EXPECT_EQ(c.rateio[1].planoConta + c.rateio[1].valor.paraTextoSql(2), QStringLiteral("SERVICOS40.00"));
    EXPECT_FALSE(ValidaPainelVenda(c, l.cliente).recusada());
    EXPECT_FALSE(ValidaContaNova(c).recusada());

    const QList<int> novas = GravaContaNova(c);
    // Must stop the test on failure, as the code below indexes the list and puts it into an IN
    // clause.
    ASSERT_EQ(novas.size(), 3);
    const QString em = QStringLiteral(" FROM CNT_CONTA WHERE ID_CONTA IN (%1) ORDER BY ID_CONTA").arg(ids(novas));
    // Every instalment keeps the sale's number as original document and adds its own two-digit
    // suffix. All three are open at this point, the cash entry included.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT DUPLICATA, DOCORIGINAL, CAST(VALOR AS VARCHAR(20)), DTVENCIMENTO, ID_MOVIMENTO, CODBANCO, ABERTA") + em),
              (QStringList{QStringLiteral("000123-01|000123|40.00|31/01/2026|%1|7|1").arg(l.venda),
                           QStringLiteral("000123-02|000123|30.00|28/02/2026|%1|7|1").arg(l.venda),
                           QStringLiteral("000123-03|000123|30.00|31/03/2026|%1|7|1").arg(l.venda)}));
    // Each instalment's split follows the items: 60 % to the shop, 40 % to the workshop.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT P.CODCENTROCUSTO, CAST(P.VALOR AS VARCHAR(20)), CAST(P.PERCENTUAL AS VARCHAR(20)) FROM CNT_CONTAPCCC P WHERE P.ID_CONTA = ? "
                                      "ORDER BY P.CODCENTROCUSTO"),
                       {novas[1]}),
              (QStringList{QStringLiteral("21|18.00|60.0000"), QStringLiteral("22|12.00|40.0000")}));

    // Review: cheques for the second and third instalments, preset with the cash account, the
    // bank and the customer.
    RevisaoParcelas r = PreparaRevisao(c, novas, QDate(2026, 1, 31));
    // The remainder's form is the cheque form, which turns on cheque mode. The cash entry gets no
    // cheque, so two are prepared for three instalments and index 0 belongs to the second.
    EXPECT_TRUE(r.modoCheque);
    ASSERT_EQ(r.cheques.size(), 2);
    EXPECT_EQ(r.cheques[0].idConta, novas[1]);
    EXPECT_EQ(r.cheques[0].codCaixa, l.caixa);
    EXPECT_EQ(r.cheques[0].codBanco, l.banco);
    EXPECT_EQ(r.cheques[0].emitente, QStringLiteral("MARIA DA SILVA"));
    r.cheques[0].agencia = QStringLiteral("1234-5");
    r.cheques[0].numero = QStringLiteral("450");
    // Only the first cheque was filled in. The numbering pads 450 to 000450, counts on to 000451
    // and hands the agency over as well, without which the second cheque would not be complete.
    ASSERT_TRUE(NumeraChequesConsecutivos(r.cheques));
    EXPECT_EQ(r.cheques[1].numero, QStringLiteral("000451"));
    EXPECT_TRUE(r.cheques[1].completo());
    // The cheques are stored before the settlement, so the cheque instalments already have theirs
    // when it runs.
    GravaChequesRevisao(c.tipo, r.cheques, r.data);
    // The count is 1, the cash entry. The two cheque instalments are not counted here, though the
    // next query finds them closed too.
    EXPECT_EQ(QuitaParcelasAVista(c, novas, r.data), 1);

    // Only the cash entry gets a history text; the empty last column of the other two shows that
    // theirs stays blank.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT ABERTA, DTPAGAMENTO, CAST(VALORPAGO AS VARCHAR(20)), CODFORMAPAGAMENTO, HISTORICO") + em),
              (QStringList{QStringLiteral("0|31/01/2026|40.00|11|RC PRESTACAO"), QStringLiteral("0|31/01/2026|30.00|12|"),
                           QStringLiteral("0|31/01/2026|30.00|12|")}));
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CH.NUMERO, CH.AGENCIA, CH.CODBANCO, CH.EMITENTE, CAST(CH.VALOR AS VARCHAR(20)), CH.DTVENCIMENTO, L.ID_CONTA "
                                      "FROM CNT_CHEQUE CH JOIN CNT_CONTACHEQUE L ON L.ID_CHEQUE = CH.ID_CHEQUE ORDER BY CH.NUMERO")),
              (QStringList{QStringLiteral("000450|1234-5|7|MARIA DA SILVA|30.00|28/02/2026|%1").arg(novas[1]),
                           QStringLiteral("000451|1234-5|7|MARIA DA SILVA|30.00|31/03/2026|%1").arg(novas[2])}));
    // Cash is compensated on the day, status C with a date. The cheques enter the cash account
    // with status N and no compensation date.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT M.ID_CONTA, M.TIPO, M.STATUS, M.HISTORICO, CAST(M.VALOR AS VARCHAR(20)), M.CODCAIXA, M.DTCOMPENSACAO, "
                                      "CASE WHEN M.ID_CHEQUE IS NULL THEN 'SEM' ELSE 'CHEQUE' END "
                                      "FROM CXA_CAIXAMOVIMENTO M ORDER BY M.ID_CONTA")),
              (QStringList{QStringLiteral("%1|E|C|RECEBIMENTO (A VISTA)|40.00|%2|31/01/2026|SEM").arg(novas[0]).arg(l.caixa),
                           QStringLiteral("%1|E|N|RECEBIMENTO COM CHEQUE|30.00|%2||CHEQUE").arg(novas[1]).arg(l.caixa),
                           QStringLiteral("%1|E|N|RECEBIMENTO COM CHEQUE|30.00|%2||CHEQUE").arg(novas[2]).arg(l.caixa)}));
}

// A service order's lines join the goods in the split: registered services under the plan and
// cost centre of the service register, unregistered ones under their own; the order's service
// discount spares external services; a line without both codes adds nothing, one worth 0 still
// opens its row.
TEST(ContaNova, RateioComServicosDaOrdem)
{
    Loja l;
    // Registers a service at price 0, so the amounts in the split can only come from the order's
    // lines.
    auto servico = [&](int cod, const char* nome, QVariant plano, QVariant centro) {
        l.a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, CODPLANOCONTA, CODCENTROCUSTO) VALUES (?, ?, 0, ?, ?)"),
                    {cod, QString::fromUtf8(nome), plano, centro});
    };
    // A NULL with a type, so it can be bound to the integer code columns.
    const QVariant nulo(QMetaType(QMetaType::Int));
    servico(1, "CONSERTO", l.planoB, l.centroB);
    servico(2, "GUINCHO", l.planoA, l.centroB);
    servico(3, "SEM CONTA", nulo, l.centroA);
    servico(4, "REVISAO", l.planoB, l.centroA);
    // The order's discount on services, 10 %, which is applied line by line below.
    l.a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, DESCPERCENTUALSERV) VALUES (?, 10)"), {l.venda});
    // Keeps the key of the line added last. The unregistered service needs it for its own plan and
    // cost centre, so that line has to be the last one added.
    int linha = 0;
    // A line without a service code is marked as not registered, which sends the split to
    // ENS_SERVICOAVULSO for its plan and cost centre.
    auto lanca = [&](QVariant codServico, const char* tipo, int qtde, const char* valor) {
        linha = l.a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS"));
        l.a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, TIPO, QUANTIDADE, VALOR, CADASTRADO) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {linha, l.venda, codServico, QString::fromUtf8(tipo), qtde, QString::fromUtf8(valor),
                     codServico.isNull() ? QStringLiteral("N") : QStringLiteral("S")});
    };
    lanca(1, "I", 2, "15");    // 30,00 less 10 % → 27,00 to the workshop's services
    lanca(2, "X", 1, "10");    // external: 10,00, no discount, a row of its own
    lanca(3, "I", 1, "50");    // no plan: nothing
    lanca(4, "S", 1, "0");     // without charge: a row of 0,00
    lanca(nulo, "I", 1, "5");  // unregistered, under the shop's sales: 4,50
    l.a.executa(QStringLiteral("INSERT INTO ENS_SERVICOAVULSO (ID_SERVICOSOS, ID_MOVIMENTO, NOME, CODPLANOCONTA, CODCENTROCUSTO) "
                               "VALUES (?, ?, 'AVULSO', ?, ?)"),
                {linha, l.venda, l.planoA, l.centroA});

    QStringList r;
    // 141,50 is the sum of what enters the split: 60,00 + 40,00 + 27,00 + 10,00 + 0,00 + 4,50. The
    // 50,00 without a plan is not part of it.
    for (const LinhaRateio& x : RateioItensVenda(l.venda, Currency::deCentavos(14150), 0))
        r << QStringLiteral("%1/%2 %3 %4").arg(x.centroCusto, x.planoConta, x.valor.paraTextoSql(2)).arg(x.percentual, 0, 'f', 4);
    // Services join the row of the same cost centre and plan: 60,00 + 4,50 = 64,50 and 40,00 +
    // 27,00 = 67,00. New pairs follow in order of appearance. The percentages add up to 99.9999
    // because RateioItensVenda gives them back without mending the last row.
    EXPECT_EQ(r.join(QStringLiteral(" | ")).toStdString(),
              "LOJA/VENDAS 64.50 45.5830 | OFICINA/SERVICOS 67.00 47.3498 | OFICINA/VENDAS 10.00 7.0671 | LOJA/SERVICOS 0.00 0.0000");
}

// Each case changes one valid sale and names the message expected; an empty message means that the
// sale is accepted.
TEST(ContaNova, RecusasDoPainelDeVenda)
{
    Loja l;
    // Makes the shop's customer the walk-in one, so passing this customer to the panel check
    // stands for a sale without a registered customer.
    l.a.parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString::number(l.cliente));
    struct Caso {
        const char* nome;
        std::function<void(ContaNova&)> muda;
        QString mensagem;
    };
    // Two cases need care. A remainder on crediário needs no cash account, so nothing is refused
    // there. The credit note keeps its entry in cash although the remainder is on crediário, and
    // that alone is enough to refuse it.
    const Caso casos[] = {
        {"crediário na entrada", [&](ContaNova& c) { c.codFormaEntrada = l.crediario; }, QStringLiteral("Não é aceito Crediário como forma de pagamento da entrada")},
        {"sem condição", [](ContaNova& c) { c.codCondicao = -1; }, QStringLiteral("Escolha a Condição de Pagamento!")},
        {"entrada sem forma", [](ContaNova& c) { c.codFormaEntrada = 0; }, QStringLiteral("Escolha a Forma de Pagamento da Entrada!")},
        {"resto sem forma", [](ContaNova& c) { c.codFormaRestante = 0; }, QStringLiteral("Escolha a Forma de Pagamento do Restante da Nota!")},
        {"entrada sem caixa", [](ContaNova& c) { c.codCaixaEntrada = 0; }, QStringLiteral("Escolha a Conta\\Caixa da entrada!")},
        {"resto sem caixa", [](ContaNova& c) { c.codCaixa = 0; }, QStringLiteral("Escolha a Conta\\Caixa do valor restante!")},
        {"resto em crediário sem caixa", [&](ContaNova& c) { c.codCaixa = 0; c.codFormaRestante = l.crediario; }, QString()},
        {"cheque não aceito sem cadastro", [](ContaNova&) {},
         QStringLiteral("Alguma das formas de Pagamento acima não aceitam\nCliente sem Cadastro!\n\nVerifique o Cadastro de Formas de Pagamento!")},
        {"nota de crédito em dinheiro", [&](ContaNova& c) { c.tipo = QStringLiteral("P"); c.codFormaRestante = l.crediario; },
         QStringLiteral("Esta é uma \"Nota de Crédito\"!\n\nFeche-a como \"Crediário\" e faça a quitação na\nbaixa de contas!")},
    };
    for (const Caso& caso : casos) {
        // A fresh account for each case, so no change carries over to the next.
        ContaNova c = l.contaVenda();
        caso.muda(c);
        // The walk-in customer is passed in one case only, because the cheque form would otherwise
        // be refused for it in the others as well. The case is found by its name, so renaming it
        // there means renaming it here.
        const int cli = std::string(caso.nome) == "cheque não aceito sem cadastro" ? l.cliente : 0;
        EXPECT_EQ(ValidaPainelVenda(c, cli).mensagem, caso.mensagem) << caso.nome;
    }

    // The confirmation's own checks, in order.
    ContaNova c = l.contaVenda();
    // Leaves the sale rules behind; from here on only the confirmation's checks are under test.
    c.modoVenda = false;
    // 60 % and 30 % leave 10 % open, the situation in which the totalling needs two passes.
    c.rateio = {{l.centroA, {}, l.planoA, {}, 60, Currency::deCentavos(6000)}, {l.centroB, {}, l.planoA, {}, 30, Currency::deCentavos(3000)}};
    EXPECT_EQ(ValidaContaNova(c).mensagem, QStringLiteral("Existe uma diferença no centro de custo!"));
    // The check works on the caller's own split: the first call raised the second percentage to
    // 40, this one its amount to 40,00.
    EXPECT_FALSE(ValidaContaNova(c).recusada());   // the second confirmation finds it mended
    c.rateio.clear();
    // An empty split is refused only because no plan and cost centre were chosen from which to
    // build one.
    EXPECT_EQ(ValidaContaNova(c).mensagem, QStringLiteral("Você tem que lançar o Centro de Custo!"));
    c.codPlanoConta = l.planoA;
    c.codCentroCusto = l.centroB;
    c.codCondicao = 99;
    // 99 is a code without a condition. The split is built before this check, so it stays filled
    // even though the account is refused.
    EXPECT_EQ(ValidaContaNova(c).mensagem, QStringLiteral("Condição de Pagamento Inválida!"));
    ASSERT_EQ(c.rateio.size(), 1);   // the plan and cost centre chosen became the split
    EXPECT_EQ(c.rateio[0].valor, c.valor);
    l.a.executa(QStringLiteral("UPDATE GER_PLANOCONTA SET NIVEL = 'S' WHERE CODPLANOCONTA = ?"), {l.planoA});
    // The condition is still 99, yet the plan is reported: its check comes before the one on the
    // condition.
    EXPECT_EQ(ValidaContaNova(c).mensagem, QStringLiteral("Conta do Plano de Contas não é Analítica!"));
}

// An agreement closes old accounts and opens new ones in their place, tied together by an
// agreement number, and the new split keeps the proportions of the old accounts.
TEST(ContaNova, RenegociacaoSubstituiAsContasAntigasESeuRateio)
{
    Loja l;
    const int velha1 = l.a.conta(l.cliente, QStringLiteral("R"), QStringLiteral("70.00"), QDate(2025, 12, 10));
    const int velha2 = l.a.conta(l.cliente, QStringLiteral("R"), QStringLiteral("50.00"), QDate(2025, 12, 20));
    // One row for each old account, in different cost centres, so the proportions 70 to 50 can be
    // followed into the new instalments.
    l.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, ?, ?, 100, 70)"),
                {velha1, l.centroA, l.planoA});
    l.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, ?, ?, 100, 50)"),
                {velha2, l.centroB, l.planoA});

    ContaNova c;
    c.categoria = QStringLiteral("A");
    QString doc;
    // Draws the number and writes the finished document text through the pointer. The reservation
    // goes along to GravaContaNova, so that a failure can give the number back.
    ReservaDocumento reserva = ReservaNumeroDocumento(c.categoria, c.tipo, &doc);
    EXPECT_EQ(doc, QStringLiteral("AC") + QString::number(reserva.numero).rightJustified(10, QLatin1Char('0')));
    c.documento = doc;
    c.emissao = QDate(2026, 1, 10);
    c.valor = Currency::deCentavos(12000);
    c.codCliFor = l.cliente;
    c.codCondicao = l.condicao;
    // This list makes the writing replace the old accounts; the split alone would leave them open.
    c.contasRenegociadas = {velha1, velha2};
    // The old accounts' 120,00 and the new value are equal here, so the split keeps 70,00 and
    // 50,00.
    c.rateio = RateioRenegociacao({velha1, velha2}, c.valor, Currency::deCentavos(12000));
    ASSERT_EQ(c.rateio.size(), 2);
    ASSERT_FALSE(ValidaContaNova(c).recusada());
    const QList<int> novas = GravaContaNova(c, &reserva);
    ASSERT_EQ(novas.size(), 3);

    // Status E marks an account replaced by an agreement; its row stays in the table.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT STATUS FROM CNT_CONTA WHERE ID_CONTA IN (?, ?)"), {velha1, velha2}),
              (QStringList{QStringLiteral("E"), QStringLiteral("E")}));
    const int grupo = l.a.valor(QStringLiteral("SELECT ID_ACORDODUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {novas[0]}).toInt();
    EXPECT_GT(grupo, 0);
    // The agreement number links both sides: the two old accounts in the link table, the three new
    // ones by their own column.
    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTASACORDODUPLICATA WHERE ID_ACORDODUPLICATA = ?"), {grupo}), 2);
    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTA WHERE ID_ACORDODUPLICATA = ? AND CATEGORIA = 'A'"), {grupo}), 3);
    // 70/120 and 50/120 of each 40,00 instalment.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CAST(VALOR AS VARCHAR(20)) FROM CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODCENTROCUSTO"), {novas[0]}),
              (QStringList{QStringLiteral("23.33"), QStringLiteral("16.67")}));
    // The view leaves out the replaced accounts, so the customer shows three and not five.
    EXPECT_EQ(l.conta(QStringLiteral("FROM VW_CONTAS WHERE ID_CLIFOR = ?"), {l.cliente}), 3);

    // A payable renegotiation is emitted on the last day of the month most accounts share.
    QList<int> pagar;
    for (const QDate& d : {QDate(2024, 4, 2), QDate(2024, 3, 5), QDate(2024, 3, 20), QDate(2024, 4, 9), QDate(2024, 5, 1)}) {
        // The helper is given a date 30 days after d, while the months expected below are those of
        // d: the month that counts is that of the emission, not of the due date.
        pagar << l.a.conta(l.cliente, QStringLiteral("P"), QStringLiteral("10.00"), d.addDays(30));
    }
    EXPECT_EQ(EmissaoRenegociacaoPagar(pagar), QDate(2024, 4, 30));   // tie between 04 and 03: April is met first
    // Takes 05/03, 20/03 and 09/04: March now leads by two to one.
    EXPECT_EQ(EmissaoRenegociacaoPagar(pagar.mid(1, 3)), QDate(2024, 3, 31));
}

// The fault is raised inside the database near the end of the writing, when earlier instalments
// are already in, so anything left behind would show that the work is not one transaction.
TEST(ContaNova, FalhaDoBancoNaoDeixaNadaEDevolveONumero)
{
    Loja l;
    const int velha = l.a.conta(l.cliente, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2025, 12, 10));
    l.a.executa(QStringLiteral("CREATE EXCEPTION EX_TESTE_FALHA 'falha injetada'"));
    // Fires on the split of the instalment ending in -03, the last of three.
    l.a.executa(QStringLiteral("CREATE TRIGGER TG_TESTE_FALHA FOR CNT_CONTAPCCC BEFORE INSERT AS "
                               "BEGIN IF (EXISTS (SELECT 1 FROM CNT_CONTA C WHERE C.ID_CONTA = NEW.ID_CONTA AND C.DUPLICATA LIKE '%-03')) "
                               "THEN EXCEPTION EX_TESTE_FALHA; END"));
    // Counts the old account too, so the later comparison does not depend on how many rows were
    // seeded.
    const int antes = l.conta(QStringLiteral("FROM CNT_CONTA"));

    ContaNova c;
    c.categoria = QStringLiteral("D");
    l.a.parametro(QStringLiteral("CO_COMPL_NUMDUP"), QStringLiteral("/A"));
    ReservaDocumento reserva = ReservaNumeroDocumento(c.categoria, c.tipo, &c.documento);
    // The number is padded to six digits and the shop's suffix from CO_COMPL_NUMDUP follows it.
    EXPECT_EQ(c.documento, QString::number(reserva.numero).rightJustified(6, QLatin1Char('0')) + QStringLiteral("/A"));
    c.emissao = QDate(2026, 1, 10);
    c.valor = Currency::deCentavos(10000);
    c.codCliFor = l.cliente;
    c.codCondicao = l.condicao;
    c.codPlanoConta = l.planoA;
    c.codCentroCusto = l.centroA;
    c.contasRenegociadas = {velha};
    // The account has a plan and a cost centre but no split yet; this call builds it. Without a
    // split the trigger would have nothing to fire on.
    ASSERT_FALSE(ValidaContaNova(c).recusada());
    EXPECT_THROW(GravaContaNova(c, &reserva), std::exception);

    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTA")), antes);
    // The old account was created without a split, so any row here would come from the failed
    // writing.
    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTAPCCC")), 0);
    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTASACORDODUPLICATA")), 0);
    // A NULL status means that the old account is still in force; E would mean that the
    // replacement had outlived the rollback.
    EXPECT_TRUE(l.a.valor(QStringLiteral("SELECT STATUS FROM CNT_CONTA WHERE ID_CONTA = ?"), {velha}).isNull());
    EXPECT_TRUE(reserva.devolvido);
    // The counter offers the reserved number again, so the failure leaves no gap in the numbering.
    EXPECT_EQ(l.a.sys.PegaCodigo(reserva.contador), reserva.numero);

    // Once the fault is gone, the next confirmation draws the number again and writes.
    l.a.executa(QStringLiteral("DROP TRIGGER TG_TESTE_FALHA"));
    // The same reservation serves a second time. As the number had been given back, the writing
    // draws one anew, clears the mark and sets the document of the account again.
    const QList<int> novas = GravaContaNova(c, &reserva);
    EXPECT_EQ(novas.size(), 3);
    EXPECT_FALSE(reserva.devolvido);
    EXPECT_EQ(c.documento, FormataDocumento(QStringLiteral("D"), reserva.numero, QStringLiteral("/A")));
}

// Bank slips are queued only for instalments of the configured bank and document type that are
// unpaid and not queued yet. The second half settles a payable by card.
TEST(ContaNova, FilaDeBoletasUmaVezPorParcelaEPagamentoComCartao)
{
    Loja l;
    l.a.parametro(QStringLiteral("BB_BANCO"), QString::number(l.banco));
    l.a.parametro(QStringLiteral("CO_TIPODOC_BOL1"), QString::number(l.tipoDoc));
    l.a.parametro(QStringLiteral("CO_INSTRUCAO2"), QStringLiteral("NAO RECEBER APOS 30 DIAS"));
    ContaNova c = l.contaVenda();
    c.modoVenda = false;
    // Without a down payment the 100,00 divides into 33,33, 33,33 and 33,34.
    c.entrada = Currency();
    // Drops the split by items, so the validation builds a single row from the plan and cost
    // centre chosen below.
    c.rateio.clear();
    c.codPlanoConta = l.planoA;
    c.codCentroCusto = l.centroA;
    ASSERT_FALSE(ValidaContaNova(c).recusada());
    const QList<int> novas = GravaContaNova(c);
    // The first instalment now counts as paid, which is why two of three are queued.
    l.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = CURRENT_DATE WHERE ID_CONTA = ?"), {novas[0]});
    EXPECT_EQ(EnfileiraBoletas(novas), 2);
    EXPECT_EQ(EnfileiraBoletas(novas), 0);   // a second close queues nothing twice
    // Only the second instruction is configured; the first stays empty, hence the leading bar.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT INSTRUCAO1, INSTRUCAO2 FROM CNT_LOTEBOLETA ORDER BY ID_CONTA")),
              (QStringList{QStringLiteral("|NAO RECEBER APOS 30 DIAS"), QStringLiteral("|NAO RECEBER APOS 30 DIAS")}));
    l.a.parametro(QStringLiteral("CO_TIPODOC_BOL1"), QStringLiteral("99"));
    // The queue is emptied so that the 0 below comes from the changed document type and not from
    // slips already waiting.
    l.a.executa(QStringLiteral("DELETE FROM CNT_LOTEBOLETA"));
    EXPECT_EQ(EnfileiraBoletas(novas), 0);

    // A payable paid by card: every instalment settled with its movement, not compensated.
    ContaNova p = c;
    // The copy takes the validated split with it, so the payable can be written without a new
    // validation.
    p.tipo = QStringLiteral("P");
    p.documento = QStringLiteral("NF555");
    const QList<int> pagar = GravaContaNova(p);
    QuitaParcelasCartao(pagar, l.caixa, l.dinheiro, QDate(2026, 2, 1));
    // Type S is money going out, against E in the receipts. The last movement carries the rounding
    // cent of its instalment.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT M.TIPO, M.STATUS, M.HISTORICO, CAST(M.VALOR AS VARCHAR(20)) FROM CXA_CAIXAMOVIMENTO M WHERE M.ID_CONTA IN (%1) "
                                      "ORDER BY M.ID_CONTA").arg(ids(pagar))),
              (QStringList{QStringLiteral("S|N|PAGAMENTO DE CONTA|33.33"), QStringLiteral("S|N|PAGAMENTO DE CONTA|33.33"),
                           QStringLiteral("S|N|PAGAMENTO DE CONTA|33.34")}));
    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTA WHERE ABERTA = 1 AND ID_CONTA IN (%1)").arg(ids(pagar))), 0);
}

// The window path of the sale tested above, with each refusal on the way. The texts of all
// refusals are compared at the end, so their order matters too.
TEST(JanelaContaInclui, VendaPeloPainelDePagamentoComChequesNaRevisao)
{
    Loja l;
    // The bank preset on the sale's cheques comes from this setting, as the panel does not ask for
    // one here.
    l.a.parametro(QStringLiteral("VE_LOCAL_PADRAO"), QString::number(l.banco));
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_TRUE(t.visivel("pnIncluiNV"));
        EXPECT_FALSE(t.visivel("pnInclui"));
        EXPECT_EQ(t.texto("lValorNota"), QStringLiteral("100,00"));
        t.tecla(Qt::Key_Escape);   // no way out but Cancel or OK
        t.escolhe("cbCondicaoNV", QStringLiteral("3X"));
        EXPECT_EQ(t.texto("edtEntrada"), QStringLiteral("40,00"));   // the sale's down payment
        EXPECT_EQ(t.texto("edtRestante"), QStringLiteral("60,00"));
        t.escolhe("cbFormaEntrada", QStringLiteral("DINHEIRO"));
        t.escolhe("cbCaixaEntrada", QStringLiteral("CAIXA LOJA"));
        t.escolhe("cbFormaRestante", QStringLiteral("CHEQUE"));
        // Pressed with the remainder's cash account still missing: refused, and the focus moves to
        // that field.
        t.clica("btnOKnv");
        EXPECT_EQ(t.focado(), QStringLiteral("cbCaixaRestante"));
        t.escolhe("cbCaixaRestante", QStringLiteral("CAIXA LOJA"));
        t.clica("btnOKnv");
    }));
    // Runs in the review window, which opens after the sale has been confirmed and the instalments
    // written.
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
        EXPECT_TRUE(r.visivel("gbCheque"));
        EXPECT_EQ(r.texto("edtEmitente"), QStringLiteral("MARIA DA SILVA"));
        // The list shows the bank's number, 001, and not its code, 7.
        EXPECT_EQ(r.texto("cbBanco"), QStringLiteral("001"));
        EXPECT_FALSE(r.habilitado("cbCaixaCheque"));
        // Number and agency are still empty, so this is the first of the two cheque refusals.
        r.clica("btnOKCheque");
        r.digita("edtNumeroCheque", QStringLiteral("450"));
        r.digita("edtAgencia", QStringLiteral("1234-5"));
        r.clica("chkSequenciais");   // numbered at once, the layout unchanged
        // The instalment grid stays hidden until the cheque data are accepted by the next click.
        EXPECT_FALSE(r.visivel("dbgParcelas"));
        r.clica("btnOKCheque");
        // The cash entry has no cheque: no cheque fields; each cheque instalment shows its own.
        EXPECT_FALSE(r.visivel("edtNumeroCheque"));
        // Row 0 is the cash entry, so rows 1 and 2 are the two cheques.
        r.clicaCelula("dbgParcelas", 1, QStringLiteral("Documento"));
        EXPECT_EQ(r.texto("edtNumeroCheque"), QStringLiteral("000450"));
        r.clicaCelula("dbgParcelas", 2, QStringLiteral("Documento"));
        EXPECT_EQ(r.texto("edtNumeroCheque"), QStringLiteral("000451"));
        EXPECT_EQ(r.texto("edtAgencia"), QStringLiteral("1234-5"));
        // Still on row 2: the note belongs to the second cheque alone, and going to row 1 below
        // must show an empty one.
        r.digita("edtObservacao", QStringLiteral("pre-datado"));
        r.digita("edtAgencia", QStringLiteral("x"));
        // Leaves the agency of the second cheque empty, since the typed x is removed again.
        r.tecla(Qt::Key_Backspace);
        r.clicaCelula("dbgParcelas", 1, QStringLiteral("Documento"));
        EXPECT_EQ(r.texto("edtObservacao"), QString());
        r.clica("btnFechar");   // the second cheque lost its agency
        // The refused closing moves the grid to the cheque at fault, so the agency typed next
        // reaches the right one.
        EXPECT_EQ(r.linhaAtual("dbgParcelas"), 2);
        r.digita("edtAgencia", QStringLiteral("1234-6"));
        EXPECT_EQ(r.coluna("dbgParcelas", QStringLiteral("Documento")),
                  (QStringList{QStringLiteral("000123-01"), QStringLiteral("000123-02"), QStringLiteral("000123-03")}));
        EXPECT_EQ(r.coluna("dbgParcelas", QStringLiteral("Valor")),
                  (QStringList{QStringLiteral("40,00"), QStringLiteral("30,00"), QStringLiteral("30,00")}));
        EXPECT_EQ(r.coluna("dbgParcelas", QStringLiteral("Vencimento")),
                  (QStringList{QStringLiteral("31/01/2026"), QStringLiteral("28/02/2026"), QStringLiteral("31/03/2026")}));
        r.clica("btnFechar");
    }));
    TformContaInclui f;
    f.ModoVenda = true;
    f.IdMovimento = l.venda;
    f.IdCliFor = l.cliente;
    f.DataEmissao = QDate(2026, 1, 31);
    f.DataFaturamento = QDate(2026, 1, 31);
    f.ValorNota = 100;
    // -1 stands for no condition chosen, so the panel has to ask for it.
    f.CodCondicao = -1;
    f.Documento = QStringLiteral("000123");
    Dialogos::Modal(f);

    EXPECT_FALSE(f.Cancelado);
    // One text for each refusal, in order: the sale panel, the first cheque confirmation, the
    // closing of the review.
    EXPECT_EQ(l.a.dialogos.textos(), (QStringList{QStringLiteral("Escolha a Conta\\Caixa do valor restante!"),
                                                  QStringLiteral("Os dados do cheque estão incompletos!"), QStringLiteral("Informe dados do cheque!")}));
    // Stops the test here if the accounts are missing, because the lines below index the list.
    ASSERT_EQ(f.ContasCriadas.size(), 3);
    // The note was typed in small letters and is stored in capitals. Only the second cheque has
    // the corrected agency.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CH.NUMERO, L.ID_CONTA, CH.AGENCIA, COALESCE(CH.OBSERVACAO, '') FROM CNT_CHEQUE CH "
                                      "JOIN CNT_CONTACHEQUE L ON L.ID_CHEQUE = CH.ID_CHEQUE ORDER BY CH.NUMERO")),
              (QStringList{QStringLiteral("000450|%1|1234-5|").arg(f.ContasCriadas[1]),
                           QStringLiteral("000451|%1|1234-6|PRE-DATADO").arg(f.ContasCriadas[2])}));
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT M.HISTORICO, M.STATUS FROM CXA_CAIXAMOVIMENTO M ORDER BY M.ID_CONTA")),
              (QStringList{QStringLiteral("RECEBIMENTO (A VISTA)|C"), QStringLiteral("RECEBIMENTO COM CHEQUE|N"),
                           QStringLiteral("RECEBIMENTO COM CHEQUE|N")}));
    // Three instalments with two rows each, one per cost centre of the products sold.
    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTAPCCC")), 6);
}

// Without the right to change it while closing, a sale keeps the condition, the entry form and the
// entry it was typed with; the user completes the rest.
TEST(JanelaContaInclui, VendaFechadaComACondicaoDaNota)
{
    Loja l;
    // Overrides the SIM that Loja sets; this is what locks the condition and the down payment
    // below.
    l.a.parametro(QStringLiteral("VE_ACESSA_COND_FECH"), QStringLiteral("NAO"));
    // With the form locked, the window can only take it from this setting.
    l.a.parametro(QStringLiteral("VE_FORMAPG_ENTRADA"), QString::number(l.dinheiro));
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto("cbCondicaoNV"), QStringLiteral("3X"));
        EXPECT_EQ(t.texto("cbFormaEntrada"), QStringLiteral("DINHEIRO"));
        EXPECT_EQ(t.texto("edtEntrada"), QStringLiteral("40,00"));
        EXPECT_FALSE(t.habilitado("cbCondicaoNV"));
        EXPECT_FALSE(t.habilitado("cbFormaEntrada"));
        EXPECT_TRUE(t.widget<QLineEdit>(QStringLiteral("edtEntrada"))->isReadOnly());
        t.escolhe("cbCaixaEntrada", QStringLiteral("CAIXA LOJA"));
        // Crediário needs no cheque data, so the review can be closed at once by the next script.
        t.escolhe("cbFormaRestante", QStringLiteral("CREDIÁRIO"));
        t.escolhe("cbCaixaRestante", QStringLiteral("CAIXA LOJA"));
        t.clica("btnOKnv");
    }));
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica("btnFechar"); }));
    TformContaInclui f;
    f.ModoVenda = true;
    f.IdMovimento = l.venda;
    f.IdCliFor = l.cliente;
    f.DataEmissao = QDate(2026, 1, 31);
    f.DataFaturamento = QDate(2026, 1, 31);
    f.ValorNota = 100;
    f.CodCondicao = l.condicao;
    f.Documento = QStringLiteral("000123");
    Dialogos::Modal(f);

    EXPECT_FALSE(f.Cancelado);
    ASSERT_EQ(f.ContasCriadas.size(), 3);
    // The entry paid in cash at once, the rest on the sale's condition.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, VALOR, ABERTA FROM CNT_CONTA ORDER BY ID_CONTA")),
              (QStringList{QStringLiteral("%1|40|0").arg(l.condicao), QStringLiteral("%1|30|1").arg(l.condicao),
                           QStringLiteral("%1|30|1").arg(l.condicao)}));
}

// A receivable typed by hand from number to review: drawn number, required fields, a failure in
// the database and the corrections made in the review.
TEST(JanelaContaInclui, ContaAvulsaComNumeroSequencialRevisaoEFalhaDoBanco)
{
    Loja l;
    // Bank and document type match what the script chooses, so the three instalments end up in the
    // slip queue without being asked for.
    l.a.parametro(QStringLiteral("BB_BANCO"), QString::number(l.banco));
    l.a.parametro(QStringLiteral("CO_TIPODOC_BOL1"), QString::number(l.tipoDoc));
    // These percentages fill the split grid as soon as the plan is chosen.
    l.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTACENTROCUSTO (CODPLANOCONTA, CODCENTROCUSTO, PERCENTUAL) VALUES (?, ?, 70)"), {l.planoA, l.centroA});
    l.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTACENTROCUSTO (CODPLANOCONTA, CODCENTROCUSTO, PERCENTUAL) VALUES (?, ?, 30)"), {l.planoA, l.centroB});
    l.a.executa(QStringLiteral("CREATE EXCEPTION EX_TESTE_FALHA 'falha injetada'"));
    // Refuses the second instalment, when the first is already inserted, so an empty table
    // afterwards proves the rollback.
    l.a.executa(QStringLiteral("CREATE TRIGGER TG_TESTE_FALHA FOR CNT_CONTA BEFORE INSERT AS "
                               "BEGIN IF (NEW.DUPLICATA LIKE '%-02') THEN EXCEPTION EX_TESTE_FALHA; END"));
    // Looks at the next number without drawing it; the window is expected to show the same one.
    const int proximo = l.a.sys.PegaCodigo(QStringLiteral("CODCONTARECEBER"));
    // Answers are used up in the order queued, so this one belongs to the question asked when the
    // window opens.
    l.a.dialogos.responde(Dialogos::Resposta::Sim);   // "Deseja obter o código sequencial?"
    l.a.dialogos.responde(Dialogos::Resposta::Sim);   // the history required
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Inclusão de Conta à Receber"));
        EXPECT_EQ(t.texto("edtDocumento"), QString::number(proximo).rightJustified(12, QLatin1Char('0')));
        t.escolhe("cbCliente", QStringLiteral("MARIA DA SILVA"));
        // Only the digits are typed; the field supplies the separators of 10/01/2026.
        t.digita("edtEmissao", QStringLiteral("10012026"));
        t.digita("edtValor", QStringLiteral("10,00"));
        t.tecla(Qt::Key_Return);
        t.escolhe("cbPlanoConta", QStringLiteral("VENDAS"));
        // The value has to be typed before the plan: 70 % and 30 % of 10,00 give 7,00 and 3,00.
        EXPECT_EQ(t.coluna("dbgPCCC", QStringLiteral("Valor")), (QStringList{QStringLiteral("7,00"), QStringLiteral("3,00")}));
        t.escolhe("cbTipoDocumento", QStringLiteral("DUPLICATA"));
        t.escolhe("cbCondicao", QStringLiteral("3X"));
        // The user made the history required on this window (right button on it).
        QContextMenuEvent direito(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
        // Sent straight to the field found by its name. The question it raises takes the second
        // queued answer.
        QApplication::sendEvent(t.janela()->findChild<QWidget*>(QStringLiteral("edtHistorico")), &direito);
        t.clica("btnOK");   // collection place and history empty
        t.digita("edtHistorico", QStringLiteral("venda balcão"));
        t.clica("btnOK");   // collection place empty
        t.escolhe("cbLocalCobranca", QStringLiteral("BANCO DO BRASIL"));
        t.clica("btnOK");   // refused by the database: nothing written, the number given back
        EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTA")), 0);
        // The number is on offer again although the window is still open and showing it.
        EXPECT_EQ(l.a.sys.PegaCodigo(QStringLiteral("CODCONTARECEBER")), proximo);
        l.a.executa(QStringLiteral("DROP TRIGGER TG_TESTE_FALHA"));
        // The same window can confirm again after the failure, with all that was typed still in
        // place.
        t.clica("btnOK");
    }));
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
        EXPECT_FALSE(r.visivel("gbCheque"));
        EXPECT_EQ(r.coluna("dbgParcelas", QStringLiteral("Valor")),
                  (QStringList{QStringLiteral("3,33"), QStringLiteral("3,33"), QStringLiteral("3,34")}));
        // The cells are edited only after this button has been pressed.
        r.clica("btnAlterar");
        r.clicaCelula("dbgParcelas", 2, QStringLiteral("Valor"));
        r.digitaNaCelula("dbgParcelas", QStringLiteral("Valor"), QStringLiteral("3,35"));
        r.tecla(Qt::Key_Return);
        // 3,33 + 3,33 + 3,35 is one cent above the account's 10,00.
        EXPECT_EQ(r.texto("lTotal"), QStringLiteral("Total: R$ 10,01"));
        r.clica("btnFechar");   // the sum does not match: the review stays
        r.clicaCelula("dbgParcelas", 2, QStringLiteral("Valor"));
        r.digitaNaCelula("dbgParcelas", QStringLiteral("Valor"), QStringLiteral("3,34"));
        r.tecla(Qt::Key_Return);
        r.clicaCelula("dbgParcelas", 0, QStringLiteral("Vencimento"));
        r.digitaNaCelula("dbgParcelas", QStringLiteral("Vencimento"), QStringLiteral("01/01/2026"));   // before the emission
        r.tecla(Qt::Key_Return);
        // A due date before the emission is not accepted; the cell shows 10/01/2026, the day of
        // the emission.
        EXPECT_EQ(r.celula("dbgParcelas", 0, QStringLiteral("Vencimento")), QStringLiteral("10/01/2026"));
        r.clica("btnFechar");
    }));
    TformContaInclui f;
    Dialogos::Modal(f);
    const QStringList msgs = l.a.dialogos.textos();
    // The messages are indexed below, and a missing or extra one would shift them all.
    ASSERT_EQ(msgs.size(), 6);
    EXPECT_EQ(msgs[0], QStringLiteral("Deseja obter o código sequencial?"));
    EXPECT_EQ(msgs[1], QStringLiteral("O campo \"Histórico\" passará a ser obrigatório nesta janela.\nConfirma?"));
    EXPECT_EQ(msgs[2], QStringLiteral("Existem 2 campos necessários vazios!\nPreencha os campos destacados para realizar o cadastro!"));
    EXPECT_EQ(msgs[3], QStringLiteral("Existe 1 campo necessário vazio!\nPreencha o campo destacado para realizar o cadastro!"));
    // Only the start is compared, because the database's own error text follows it.
    EXPECT_TRUE(msgs[4].startsWith(QStringLiteral("As parcelas não foram gravadas:"))) << msgs[4].toStdString();
    EXPECT_EQ(msgs[5], QStringLiteral("A soma do valor das parcelas não confere com o valor total da conta!"));
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT TRIM(CAMPO) FROM SYS_CAMPOREQUERIDO WHERE FORMULARIO = 'formContaInclui'")),
              QStringLiteral("edtHistorico"));
    ASSERT_EQ(f.ContasCriadas.size(), 3);
    EXPECT_EQ(l.a.texto(QStringLiteral("SELECT DOCORIGINAL FROM CNT_CONTA WHERE ID_CONTA = ?"), {f.ContasCriadas[0]}),
              QString::number(proximo).rightJustified(12, QLatin1Char('0')));
    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_LOTEBOLETA")), 3);
    // 70 % of 3,34 is 2,338 and 30 % is 1,002, stored as 2,34 and 1,00.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CAST(VALOR AS VARCHAR(20)) FROM CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODCENTROCUSTO"),
                       {f.ContasCriadas[2]}),
              (QStringList{QStringLiteral("2.34"), QStringLiteral("1.00")}));
}

// Goes through the checks on emission date and document number, then cancels. The only account
// left must be the one inserted beforehand.
TEST(JanelaContaInclui, CancelarDevolveONumeroReservado)
{
    Loja l;
    l.a.conta(l.cliente, QStringLiteral("P"), QStringLiteral("10.00"), QDate(2026, 1, 1));   // document = its key
    const int existente = l.a.valor(QStringLiteral("SELECT MAX(ID_CONTA) FROM CNT_CONTA")).toInt();
    // Turns on the check that refuses an emission date in the future.
    l.a.parametro(QStringLiteral("CO_CHECAR_DTEMISSAO"), QStringLiteral("SIM"));
    // For the offer of a sequential number on opening; the next answer is for the repeated
    // document.
    l.a.dialogos.responde(Dialogos::Resposta::Sim);
    l.a.dialogos.responde(Dialogos::Resposta::Sim);   // the repeated document: generate a number
    QString doc;
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Kept to prove later that the generated number is a different one.
        doc = t.texto("edtDocumento");
        // One day after the server's date, which is the date the window compares with, so the
        // clock of the machine running the test does not matter.
        t.digita("edtEmissao", DataServidor().addDays(1).toString(QStringLiteral("ddMMyyyy")));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.focado(), QStringLiteral("edtEmissao"));
        t.digita("edtEmissao", QString());
        t.tecla(Qt::Key_Delete);   // the date emptied
        t.digita("edtDocumento", QStringLiteral("%1'--").arg(existente));   // not a repeated one, and harmless
        t.tecla(Qt::Key_Tab);
        // The document of the existing account, which brings up the question. The queued Sim makes
        // the window generate a number.
        t.digita("edtDocumento", QString::number(existente));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.focado(), QStringLiteral("edtDocumento"));
        // The emptied date has been filled with the server's current date.
        EXPECT_EQ(t.texto("edtEmissao"), DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(t.texto("edtDocumento").size(), 12);
        // A second number was drawn in place of the first; it too is padded to 12 digits.
        EXPECT_NE(t.texto("edtDocumento"), doc);
        t.clica("BtnCancelar");
    }));
    TformContaInclui f;
    f.SetCategoria(QStringLiteral("C"));
    Dialogos::Modal(f);
    EXPECT_TRUE(f.Cancelado);
    // mid(1) skips the question about the sequential number, asked when the window opens.
    EXPECT_EQ(l.a.dialogos.textos().mid(1), (QStringList{QStringLiteral("Data inválida!"),
                                                          QStringLiteral("'Número de Documento' já cadastrado! Não é possível incluir um Número "
                                                                         "de Documento existente na base de dados! Gostaria que o sistema gerasse "
                                                                         "um número para você?")}));
    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTA")), 1);
}

// The condition list leaves out the other side's conditions: purchase-only ones for receivables
// and for a sale's credit note, sale-only ones for the other payables.
TEST(JanelaContaInclui, CondicoesDoOutroLadoNaoSaoOferecidas)
{
    Loja l;
    // One condition for each side. The shop's 3X has no type given and appears in all three lists.
    l.a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TIPO) VALUES (91, 'SO VENDA', 1, 'V')"));
    l.a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TIPO) VALUES (92, 'SO COMPRA', 1, 'C')"));
    // The third case is a sale's credit note: type P, yet it offers the sale conditions as a
    // receivable does. The empty first item is the list's "nothing chosen".
    const struct {
        const char* tipo;
        bool venda;
        const char* lista;
        QStringList esperadas;
    } casos[] = {{"R", false, "cbCondicao", {QString(), QStringLiteral("3X"), QStringLiteral("SO VENDA")}},
                 {"P", false, "cbCondicao", {QString(), QStringLiteral("3X"), QStringLiteral("SO COMPRA")}},
                 {"P", true, "cbCondicaoNV", {QString(), QStringLiteral("3X"), QStringLiteral("SO VENDA")}}};
    for (const auto& c : casos) {
        QStringList oferecidas;
        l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            oferecidas = t.itens(QString::fromLatin1(c.lista));
            if (!c.venda) {
                // A new account starts with the accounting mark, captioned by the shop's setting.
                auto* contabil = t.widget<QCheckBox>(QStringLiteral("chkTipoContabil"));
                EXPECT_TRUE(contabil && contabil->isChecked() && contabil->text() == QStringLiteral("Contábil"));
            }
            // Sale mode has its own panel with its own cancel button.
            t.clica(c.venda ? "btnCancelarNV" : "BtnCancelar");
        }));
        l.a.dialogos.responde(Dialogos::Resposta::Nao);   // no sequential number
        TformContaInclui f;
        f.SetTipoConta(QString::fromLatin1(c.tipo));
        f.SetCategoria(QStringLiteral("C"));
        f.ModoVenda = c.venda;
        Dialogos::Modal(f);
        // Compared after the window has closed, from the copy the script took of the list.
        EXPECT_EQ(oferecidas, c.esperadas) << c.tipo << (c.venda ? " venda" : "");
    }
}

// The order's window fills itself in from the settings and confirms without a click; only the
// review needs the user.
TEST(JanelaContaInclui, PedidoDeCompraConfirmaSozinho)
{
    Loja l;
    const int fornecedor = PreparaPedidoDeCompra(l);
    EXPECT_TRUE(AbrePedidoDeCompra(l, fornecedor, QStringLiteral("77"), [](Tela& r) {
        EXPECT_EQ(r.coluna("dbgParcelas", QStringLiteral("Valor")),
                  (QStringList{QStringLiteral("83,33"), QStringLiteral("83,33"), QStringLiteral("83,34")}));
        r.clica("btnEmissaoVencimento");   // each instalment emitted on its due date
        // The two columns are compared with each other, so no date has to be worked out here.
        EXPECT_EQ(r.coluna("dbgParcelas", QStringLiteral("Emissão")), r.coluna("dbgParcelas", QStringLiteral("Vencimento")));
        r.clica("btnFechar");
    }));
    // The original document keeps the order's origin, while the instalments are numbered after the
    // plain number, 77-01.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT DOCORIGINAL, DUPLICATA, TIPO, ID_CLIFOR FROM CNT_CONTA ORDER BY ID_CONTA")).value(0),
              QStringLiteral("IDPE:000077|77-01|P|%1").arg(fornecedor));
    // One distinct pair over all rows: cost centre and plan come from the order's settings.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT DISTINCT CODCENTROCUSTO, CODPLANOCONTA FROM CNT_CONTAPCCC")),
              (QStringList{QStringLiteral("%1|41").arg(l.centroB)}));
    EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTA WHERE DTEMISSAO = DTVENCIMENTO")), 3);
}

// A purchase order's payables, written by the window itself, with amounts changed in the review:
// each changed instalment's split follows its new amount to the cent, in the review's own
// transaction (a refused split keeps the old amounts too).
TEST(JanelaContaInclui, RevisaoDoPedidoDeCompraLevaORateioAoNovoValor)
{
    Loja l;
    const int fornecedor = PreparaPedidoDeCompra(l);
    // With percentages registered for plan 41, the split follows them, 70 to 30, instead of the
    // single cost centre in the settings.
    l.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTACENTROCUSTO (CODPLANOCONTA, CODCENTROCUSTO, PERCENTUAL) VALUES (41, ?, 70)"), {l.centroA});
    l.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTACENTROCUSTO (CODPLANOCONTA, CODCENTROCUSTO, PERCENTUAL) VALUES (41, ?, 30)"), {l.centroB});
    // Each row repeats its instalment's amount beside the split, so a split that did not follow a
    // changed amount is seen at once.
    const QString rateios = QStringLiteral("SELECT CAST(C.VALOR AS VARCHAR(20)), CAST(P.VALOR AS VARCHAR(20)), CAST(P.PERCENTUAL AS VARCHAR(20)) "
                                           "FROM CNT_CONTA C JOIN CNT_CONTAPCCC P ON P.ID_CONTA = C.ID_CONTA ORDER BY C.ID_CONTA, P.CODCENTROCUSTO");
    // A FROM clause for conta(): counts the instalments whose split does not add up to their
    // amount. One without any split would not be counted, as its sum is NULL.
    const QString foraDoValor = QStringLiteral("FROM CNT_CONTA C WHERE C.VALOR <> (SELECT SUM(P.VALOR) FROM CNT_CONTAPCCC P WHERE P.ID_CONTA = C.ID_CONTA)");
    QStringList escritos;
    EXPECT_TRUE(AbrePedidoDeCompra(l, fornecedor, QStringLiteral("78"), [&](Tela& r) {
        // The state as the window wrote it, taken before any change; it is also what must still be
        // there after the refused closing.
        escritos = l.linhas(rateios);
        r.clica("btnAlterar");
        // The new amounts still add up to 250,00, so the review's check on the sum does not step
        // in before the database does.
        for (auto [linha, valor] : {std::pair{0, "100,01"}, std::pair{1, "75,00"}, std::pair{2, "74,99"}}) {
            r.clicaCelula("dbgParcelas", linha, QStringLiteral("Valor"));
            r.digitaNaCelula("dbgParcelas", QStringLiteral("Valor"), QString::fromLatin1(valor));
            r.tecla(Qt::Key_Return);
        }
        EXPECT_EQ(r.texto("lTotal"), QStringLiteral("Total: R$ 250,00"));
        l.a.executa(QStringLiteral("CREATE EXCEPTION EX_TESTE_FALHA 'falha injetada'"));
        // Fires on UPDATE only, that is, when the review adjusts splits already written.
        l.a.executa(QStringLiteral("CREATE TRIGGER TG_TESTE_FALHA FOR CNT_CONTAPCCC BEFORE UPDATE AS BEGIN EXCEPTION EX_TESTE_FALHA; END"));
        r.clica("btnFechar");   // the split refused: the amounts are not written either, the review stays
        EXPECT_EQ(l.linhas(rateios), escritos);
        l.a.executa(QStringLiteral("DROP TRIGGER TG_TESTE_FALHA"));
        r.clica("btnFechar");
    }));
    // The stored percentage is worked out again from the rounded amount: 70 % of 83,33 is 58,33,
    // which is 69.9988 % of it. On 83,34 the share rounds to 58,34, or 70.0024 %.
    EXPECT_EQ(escritos, (QStringList{QStringLiteral("83.33|58.33|69.9988"), QStringLiteral("83.33|25.00|30.0012"),
                                     QStringLiteral("83.33|58.33|69.9988"), QStringLiteral("83.33|25.00|30.0012"),
                                     QStringLiteral("83.34|58.34|70.0024"), QStringLiteral("83.34|25.00|29.9976")}));
    const QStringList msgs = l.a.dialogos.textos();
    // Just the injected failure; the second closing went through without a message.
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_TRUE(msgs[0].contains(QStringLiteral("falha injetada"))) << msgs[0].toStdString();
    // 100,01 gives 70,007, rounded to 70,01, and leaves 30,00. At 75,00 the shares come out even,
    // so the percentages return to exactly 70 and 30.
    EXPECT_EQ(l.linhas(rateios), (QStringList{QStringLiteral("100.01|70.01|70.0030"), QStringLiteral("100.01|30.00|29.9970"),
                                              QStringLiteral("75.00|52.50|70.0000"), QStringLiteral("75.00|22.50|30.0000"),
                                              QStringLiteral("74.99|52.49|69.9960"), QStringLiteral("74.99|22.50|30.0040")}));
    EXPECT_EQ(l.conta(foraDoValor), 0);
}

// A card sale with the extra questions switched on by settings. Three windows open in turn, so
// three scripts are queued: the sale, the calculator called from it, and the review.
TEST(JanelaContaInclui, VendaNoCartaoComNumeroTipoDeDocumentoEDiversasFormas)
{
    Loja l;
    l.a.parametro(QStringLiteral("VE_LOCAL_PADRAO"), QString::number(l.banco));
    l.a.parametro(QStringLiteral("VE_DOCTO_PADRAO"), QString::number(l.tipoDoc));
    for (const char* chave : {"VE_PEDIR_TIPODOC", "CO_PEDIR_NUMCARTAO", "GE_CONDICAO_FORMA"}) l.a.parametro(QLatin1String(chave), QStringLiteral("SIM"));
    l.a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (4, 'CARTAO')"));
    l.a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (8, 'A VISTA', 1)"));
    // No down payment, and a payment kind of 3 on the sale, which limits the forms offered to the
    // card ones.
    l.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORENTRADA = 0, CODESPECIE = 3 WHERE ID_MOVIMENTO = ?"), {l.venda});
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe("cbCondicaoNV", QStringLiteral("A VISTA"));
        t.foca("cbCondicaoNV");
        // Opens the calculator on top of this window. The next script in the queue closes it, and
        // this one then goes on.
        t.tecla(Qt::Key_F9);
        t.foca("cbFormaRestante");   // a card sale offers the card forms only
        EXPECT_EQ(t.itens("cbFormaRestante"), (QStringList{QString(), QStringLiteral("CARTÃO CRÉDITO"), QStringLiteral("CARTÃO DÉBITO")}));
        t.escolhe("cbFormaRestante", QStringLiteral("CARTÃO CRÉDITO"));
        t.escolhe("cbCaixaRestante", QStringLiteral("CAIXA LOJA"));
        EXPECT_FALSE(t.visivel("gbTipoDoc"));
        t.clica("btnAlteraTipoDoc");
        EXPECT_TRUE(t.visivel("gbTipoDoc"));
        // The box opens with the shop's default document type, changed just below.
        EXPECT_EQ(t.texto("cbTipoDocumento2"), QStringLiteral("DUPLICATA"));
        t.escolhe("cbTipoDocumento2", QStringLiteral("CARTAO"));
        t.clica("chkDiversasFormas");
        // Does not write yet: it opens the box for the card number, as the empty account table
        // confirms.
        t.clica("btnOKnv");
        EXPECT_TRUE(t.visivel("gbCartao"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtNumeroCartao"));
        EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTA")), 0);
        t.digita("edtNumeroCartao", QStringLiteral("4111111111111111"));
        // Return in the number box completes the confirmation; letting the events run afterwards
        // gives it time to finish.
        t.tecla(Qt::Key_Return);
        Tela::processa();
    }));
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& c) {
        EXPECT_EQ(c.janela()->windowTitle(), QStringLiteral("Calculadora"));   // F9
        c.janela()->close();
    }));
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica("btnFechar"); }));
    TformContaInclui f;
    f.ModoVenda = true;
    f.IdMovimento = l.venda;
    f.IdCliFor = l.cliente;
    f.DataEmissao = QDate(2026, 1, 31);
    f.DataFaturamento = QDate(2026, 1, 31);
    f.ValorNota = 100;
    f.CodCondicao = -1;
    f.Documento = QStringLiteral("000123");
    Dialogos::Modal(f);
    EXPECT_FALSE(f.Cancelado);
    // The tick is handed back to the caller through the form's own field.
    EXPECT_TRUE(f.DiversasFormas);
    // Sixteen digits were typed and fifteen are stored. The type is 4, chosen in the window, and
    // not the default 3.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT NOSSONUMERO, CODTIPODOCUMENTO, CAST(VALOR AS VARCHAR(20)) FROM CNT_CONTA")),
              (QStringList{QStringLiteral("411111111111111|4|100.00")}));   // the box holds 15 digits
}

// The two-pass mending seen from the window: the first OK is refused but corrects the percentage
// in the grid, the second goes through.
TEST(JanelaContaInclui, RateioDigitadoQueNaoFechaEmCemPorCento)
{
    Loja l;
    l.a.parametro(QStringLiteral("VE_LOCAL_PADRAO"), QString::number(l.banco));
    l.a.dialogos.responde(Dialogos::Resposta::Nao);   // no sequential number
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe("cbCliente", QStringLiteral("MARIA DA SILVA"));
        t.digita("edtDocumento", QStringLiteral("NF900"));
        t.digita("edtEmissao", QStringLiteral("10012026"));
        t.foca("dbgPCCC");
        t.tecla(Qt::Key_I);
        EXPECT_FALSE(t.visivel("pnEditaPCCC"));   // no value yet
        t.digita("edtValor", QStringLiteral("100,00"));
        // No percentages are registered for this plan here, so the grid stays empty and the rows
        // are typed by hand.
        t.escolhe("cbPlanoConta", QStringLiteral("VENDAS"));
        for (auto [centro, perc] : {std::pair{"LOJA", "60"}, std::pair{"OFICINA", "30"}}) {
            t.foca("dbgPCCC");
            t.tecla(Qt::Key_I);
            t.escolhe("cbEdCentroCusto", QString::fromUtf8(centro));
            t.digita("edtEdPercentual", QString::fromUtf8(perc));
            // Leaving the percentage works out the row's amount, 60 % of 100,00, before the row is
            // accepted.
            t.tecla(Qt::Key_Tab);
            t.clica("btnOKPCCC");
        }
        EXPECT_EQ(t.coluna("dbgPCCC", QStringLiteral("Valor")), (QStringList{QStringLiteral("60,00"), QStringLiteral("30,00")}));
        t.escolhe("cbTipoDocumento", QStringLiteral("DUPLICATA"));
        t.escolhe("cbLocalCobranca", QStringLiteral("BANCO DO BRASIL"));
        t.escolhe("cbCondicao", QStringLiteral("3X"));
        t.clica("btnOK");
        // The missing 10 % went to the last row, while its amount is mended only by the next OK.
        EXPECT_EQ(t.coluna("dbgPCCC", QStringLiteral("Percentual")), (QStringList{QStringLiteral("60,0000%"), QStringLiteral("40,0000%")}));
        EXPECT_EQ(l.conta(QStringLiteral("FROM CNT_CONTA")), 0);
        t.clica("btnOK");
    }));
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica("btnFechar"); }));
    TformContaInclui f;
    Dialogos::Modal(f);
    EXPECT_EQ(l.a.dialogos.textos().mid(1), (QStringList{QStringLiteral("É necessário informar o valor da conta primeiro!"),
                                                          QStringLiteral("Existe uma diferença no centro de custo!")}));
    ASSERT_EQ(f.ContasCriadas.size(), 3);
    // 60 % and 40 % of the last instalment, 33,34, are 20,004 and 13,336.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CAST(VALOR AS VARCHAR(20)) FROM CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODCENTROCUSTO"),
                       {f.ContasCriadas[2]}),
              (QStringList{QStringLiteral("20.00"), QStringLiteral("13.34")}));
}

// A quick sale in cash for which nobody touches the sale panel: it confirms itself because the
// caller supplies condition, form and amount.
TEST(JanelaContaInclui, VendaRapidaEmDinheiroConfirmaEQuitaSozinha)
{
    Loja l;
    l.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORENTRADA = 0 WHERE ID_MOVIMENTO = ?"), {l.venda});
    l.a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (8, 'A VISTA', 1)"));
    // A second cash account, tied to another employee, without which the list below would look the
    // same filtered or not.
    l.a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, 78)"), {l.a.caixa(QStringLiteral("CAIXA DO OUTRO"))});
    const int vendedor = 77;
    l.a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {l.caixa, vendedor});
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.itens("cbCaixaRestante"), (QStringList{QString(), QStringLiteral("CAIXA LOJA")}));   // only the seller's
        // No button is pressed; the window's own confirmation runs while these events are handled.
        Tela::processa();
    }));
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { Tela::processa(); r.clica("btnFechar"); }));
    TformContaInclui f;
    f.ModoVenda = true;
    f.VendaRapida = true;
    f.IdMovimento = l.venda;
    f.IdCliFor = l.cliente;
    f.IdFuncionario = vendedor;
    f.DataEmissao = QDate(2026, 3, 2);
    f.DataFaturamento = QDate(2026, 3, 2);
    f.ValorNota = 100;
    f.CodCondicao = 8;
    f.Documento = QStringLiteral("000124");
    f.ValorRestante = 100;
    // No cash account is passed. The movement checked below is on the only one open to the seller.
    f.FormaRestante = l.dinheiro;
    Dialogos::Modal(f);
    EXPECT_FALSE(f.Cancelado);
    // One row out of the join means one instalment with one movement, settled and compensated at
    // once.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT C.DUPLICATA, C.ABERTA, C.HISTORICO, M.HISTORICO, M.STATUS, M.CODCAIXA FROM CNT_CONTA C "
                                      "JOIN CXA_CAIXAMOVIMENTO M ON M.ID_CONTA = C.ID_CONTA")),
              (QStringList{QStringLiteral("000124-01|0|RC PRESTACAO|RECEBIMENTO (A VISTA)|C|%1").arg(l.caixa)}));
}

// The agreement carries fine and interest, so its value is above that of the accounts it replaces,
// and the user's profile may not change it.
TEST(JanelaContaInclui, AcordoPeloNavegadorSubstituiAsContas)
{
    Loja l;
    l.a.parametro(QStringLiteral("VE_LOCAL_PADRAO"), QString::number(l.banco));
    const int velha1 = l.a.conta(l.cliente, QStringLiteral("R"), QStringLiteral("60.00"), QDate(2025, 11, 10));
    const int velha2 = l.a.conta(l.cliente, QStringLiteral("R"), QStringLiteral("40.00"), QDate(2025, 12, 10));
    // Each old account's split covers its full amount, read from the account itself, with a
    // different cost centre for each.
    for (int v : {velha1, velha2})
        l.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) "
                                   "SELECT ID_CONTA, ?, ?, 100, VALOR FROM CNT_CONTA WHERE ID_CONTA = ?"),
                    {v == velha1 ? l.centroA : l.centroB, l.planoA, v});
    // Only who may open the profile register changes an agreement's value.
    l.a.parametro(QStringLiteral("CO_ALTVALOR_ADM"), QStringLiteral("SIM"));
    l.a.criaPerfil(5, QStringLiteral("CAIXA"), 0);
    // The session is shared by the whole program, so the profile must be set before the window is
    // built and reads the user's rights.
    sessao().CodPerfil = 5;
    l.a.defineDireito(5, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil"), 1);
    l.a.dialogos.responde(Dialogos::Resposta::Sim);
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Inclusão de Acordo à Receber"));
        EXPECT_TRUE(t.texto("edtDocumento").startsWith(QStringLiteral("AC")));
        EXPECT_EQ(t.texto("edtValor"), QStringLiteral("110,00"));   // with the fine and interest
        EXPECT_TRUE(t.widget<QLineEdit>(QStringLiteral("edtValor"))->isReadOnly());
        EXPECT_FALSE(t.habilitado("cbCliente"));
        // The old 60,00 and 40,00 are brought up to the new value: 60 × 110 / 100 = 66 and 40 ×
        // 110 / 100 = 44.
        EXPECT_EQ(t.coluna("dbgPCCC", QStringLiteral("Valor")), (QStringList{QStringLiteral("66,00"), QStringLiteral("44,00")}));
        t.digita("edtEmissao", QStringLiteral("15012026"));
        t.escolhe("cbTipoDocumento", QStringLiteral("DUPLICATA"));
        t.escolhe("cbLocalCobranca", QStringLiteral("BANCO DO BRASIL"));
        t.escolhe("cbCondicao", QStringLiteral("3X"));
        t.clica("btnOK");
    }));
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica("btnFechar"); }));
    TformContaInclui f;
    f.SetCategoria(QStringLiteral("A"));
    f.IdCliFor = l.cliente;
    // 110,00 to be divided against 100 originally owed; the split needs both to scale the old
    // rows.
    f.SetValor(Currency::deCentavos(11000));
    f.ValorOriginal = 100;
    f.ContasRenegociadas = {velha1, velha2};
    Dialogos::Modal(f);
    ASSERT_EQ(f.ContasCriadas.size(), 3);
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT STATUS FROM CNT_CONTA WHERE ID_CONTA IN (?, ?)"), {velha1, velha2}),
              (QStringList{QStringLiteral("E"), QStringLiteral("E")}));
    // The rounding rest can be negative: 110 / 3 rounds up to 36,67, so the last instalment is one
    // cent smaller, 36,66.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CATEGORIA, CAST(VALOR AS VARCHAR(20)) FROM VW_CONTAS WHERE ID_CLIFOR = ? ORDER BY ID_CONTA"),
                       {l.cliente}),
              (QStringList{QStringLiteral("A|36.67"), QStringLiteral("A|36.67"), QStringLiteral("A|36.66")}));
}

// Where the shop lets an agreement be changed (CO_ALTVAL_ACORDO), the agreement comes filled in from
// the accounts it replaces but its customer, plan, split and value stay open, whoever the user is:
// an agreement of 120,00 replaces the 100,00 of the old accounts.
TEST(JanelaContaInclui, AcordoAbertoParaAlteracaoPeloParametro)
{
    Loja l;
    l.a.parametro(QStringLiteral("VE_LOCAL_PADRAO"), QString::number(l.banco));
    l.a.parametro(QStringLiteral("CO_ALTVAL_ACORDO"), QStringLiteral("SIM"));
    // This setting would lock the value for a profile like this one; the agreement setting above
    // takes precedence over it.
    l.a.parametro(QStringLiteral("CO_ALTVALOR_ADM"), QStringLiteral("SIM"));
    l.a.criaPerfil(6, QStringLiteral("CAIXA"), 0);
    sessao().CodPerfil = 6;   // without the profile register
    const int velha = l.a.conta(l.cliente, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2025, 11, 10));
    l.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) "
                               "VALUES (?, ?, ?, 100, 100)"),
                {velha, l.centroA, l.planoA});
    l.a.dialogos.responde(Dialogos::Resposta::Sim);
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto("edtValor"), QStringLiteral("100,00"));
        EXPECT_FALSE(t.widget<QLineEdit>(QStringLiteral("edtValor"))->isReadOnly());
        EXPECT_TRUE(t.habilitado("cbCliente"));
        EXPECT_TRUE(t.habilitado("cbPlanoConta"));
        EXPECT_TRUE(t.habilitado("dbgPCCC"));
        t.digita("edtValor", QStringLiteral("120,00"));
        // Moving to another field makes the window take over the new value and recalculate the
        // split.
        t.foca("edtEmissao");
        // The single row holds 100 %, so it follows the value from 100,00 to 120,00.
        EXPECT_EQ(t.coluna("dbgPCCC", QStringLiteral("Valor")), QStringList{QStringLiteral("120,00")});
        t.digita("edtEmissao", QStringLiteral("15012026"));
        t.escolhe("cbTipoDocumento", QStringLiteral("DUPLICATA"));
        t.escolhe("cbLocalCobranca", QStringLiteral("BANCO DO BRASIL"));
        t.escolhe("cbCondicao", QStringLiteral("3X"));
        t.clica("btnOK");
    }));
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica("btnFechar"); }));
    TformContaInclui f;
    f.SetCategoria(QStringLiteral("A"));
    f.IdCliFor = l.cliente;
    f.SetValor(Currency::deCentavos(10000));
    f.ValorOriginal = 100;
    f.ContasRenegociadas = {velha};
    Dialogos::Modal(f);
    ASSERT_EQ(f.ContasCriadas.size(), 3);
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT STATUS FROM CNT_CONTA WHERE ID_CONTA = ?"), {velha}), QStringList{QStringLiteral("E")});
    // 120,00 in three comes out even. The replaced account does not appear in the view, and the
    // category limits the result to the agreement.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CAST(VALOR AS VARCHAR(20)) FROM VW_CONTAS WHERE ID_CLIFOR = ? AND CATEGORIA = 'A' "
                                      "ORDER BY ID_CONTA"),
                       {l.cliente}),
              (QStringList{QStringLiteral("40.00"), QStringLiteral("40.00"), QStringLiteral("40.00")}));
}

// A payable paid by cheque: the cheque is drawn on the cash account chosen, so its bank, agency
// and holder become the cheque's bank, agency and issuer, and the number is asked next.
TEST(JanelaContaInclui, ChequeDeContaAPagarTomaOsDadosDaContaCaixa)
{
    Loja l;
    const int loja = l.a.cliente(QStringLiteral("TECIDOS BALCORA LTDA"), QStringLiteral("F"));
    const int banco = l.a.caixa(QStringLiteral("CONTA MOVIMENTO"), 2);
    // Bank, agency and holder are stored on the cash account, and these are the three values the
    // cheque must take over.
    l.a.executa(QStringLiteral("UPDATE CXA_CAIXA SET CODBANCO = ?, AGENCIA = '3210-1', ID_CLIFOR = ? WHERE CODCAIXA = ?"), {l.banco, loja, banco});
    const int conta = l.a.sys.NovoCodigo(QStringLiteral("ID_CONTA"));
    l.a.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA) "
                               "VALUES (?, ?, 'P', 'NF9-01', CURRENT_DATE, CURRENT_DATE, 80, 1)"),
                {conta, l.cliente});
    // The review is filled in by hand, without creating an account through the other window, so
    // only the cheque panel is under test.
    RevisaoParcelas r;
    r.data = QDate::currentDate();
    r.total = 80;
    r.modoCheque = true;
    ChequeParcela cheque;
    cheque.idConta = conta;
    // Ties the cheque to position 0 of the list of instalments passed to the window.
    cheque.parcela = 0;
    r.cheques = {cheque};
    l.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Empty at first: nothing fills in the issuer until a cash account has been chosen.
        EXPECT_EQ(t.texto("edtEmitente"), QString());
        t.escolhe("cbCaixaCheque", QStringLiteral("CONTA MOVIMENTO"));
        EXPECT_EQ(t.texto("edtEmitente"), QStringLiteral("TECIDOS BALCORA LTDA"));
        EXPECT_EQ(t.texto("cbBanco"), QStringLiteral("001"));
        EXPECT_EQ(t.texto("edtAgencia"), QStringLiteral("3210-1"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtNumeroCheque"));
    }));
    const ParcelaPlano parcela{.idConta = conta, .duplicata = QStringLiteral("NF9-01"), .emissao = r.data, .vencimento = r.data, .valor = 80};
    // Type P makes this the payable review, where the cash account decides the cheque's data; in
    // the sale above the customer was the issuer.
    TformContaAlteraParcelas janela(nullptr, QStringLiteral("P"), {parcela}, r);
    Dialogos::Modal(janela);
    EXPECT_EQ(l.a.dialogos.janelas().size(), 1);
}
