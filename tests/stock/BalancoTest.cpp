// The stock count: lines typed page by page, the adjustment that brings every balance to its
// count, the products nobody counted, and the balances saved before a purge and posted back.
#include "stock/LimpezaBanco.h"
#include "stock/RotinasBalanco.h"
#include "stock/RotinasEstoque.h"
#include "stock/etiquetas/Etiquetas.h"
#include "tests/stock/AmbienteMovimento.h"

#include <gtest/gtest.h>

namespace {

// Movement fixture for the count tests: a purchase and a sale kind that both move product and
// grade balance, one grade set as the single grade, and two users who type counts. Tests create a
// fresh one per case because counts, pages and adjustments stay in its database.
struct AmbienteBalanco : AmbienteMovimento {
    int compra = 0, venda = 0, un = 0, ana = 0, beto = 0;
    AmbienteBalanco()
    {
        compra = tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("E"));
        venda = tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
        un = grade(QStringLiteral("UN"));
        // Names UN as the single grade. The lanca helper sets no grade on a count, while the tests
        // read the result back from the balance of this grade.
        parametro(QStringLiteral("GE_GRADE_UNICA"), QString::number(un));
        ana = criaUsuario(QStringLiteral("ANA"), QStringLiteral("a-1"), 1);
        beto = criaUsuario(QStringLiteral("BETO"), QStringLiteral("b-1"), 1);
    }
    // A product with `saldo` bought (stored balances recomputed).
    int produto(const QString& nome, double saldo)
    {
        // The grade row is made before the purchase, and the recompute comes last so that both
        // stored balances reflect the line. With a balance of 0 no movement is written, which
        // gives a product with a grade row and no history.
        const int id = mercadoria(nome);
        linhaGrade(id, un);
        if (saldo != 0) item(movimento(QStringLiteral("2"), compra), id, saldo, un);
        ReprocessaSaldoMercadoria(id);
        return id;
    }
    double saldoGradeUnica(int id) { return saldoGrade(id, un); }
    int linhasAbertas(int pagina)
    {
        // A count line is open while its DATA holds the DataBalancoAberto marker; the adjustment
        // replaces it with the real date.
        return valor(QStringLiteral("SELECT COUNT(*) FROM EST_BALANCO WHERE DATA = ? AND PAGINA = ?"), {DataBalancoAberto, pagina}).toInt();
    }
    QString contagens(int idMercadoria, const QString& coluna = QStringLiteral("NOVOSALDOF"))
    {
        // Joins the counts of a product with spaces, in the order the lines were created; the
        // ordering sits in the inner select so that LIST receives sorted rows. The cast fixes two
        // decimals, hence "5.00 3.00", and lines with NULL in the column are skipped. The column
        // name is pasted into the SQL, so pass only a literal column name.
        return valor(QStringLiteral("SELECT LIST(CAST(") + coluna + QStringLiteral(" AS NUMERIC(15,2)), ' ') FROM (SELECT ") + coluna +
                         QStringLiteral(" FROM EST_BALANCO WHERE ID_MERCADORIA = ? ORDER BY ID_BALANCO)"),
                     {idMercadoria})
            .toString();
    }
    int itensAcerto(int movimento)
    {
        // Counts the lines under one of the fixed adjustment movements, MovimentoAcertoGrade or
        // MovimentoAcertoSaldo, which tells which of the two balances an adjustment was posted to.
        return valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {movimento}).toInt();
    }
};

// Defaults to balance type 1 with repeated counts added together (2). The first test below shows
// the effect of the other values of qteBalanco.
ConfiguracaoBalanco config(int tipo = 1, int qte = 2)
{
    ConfiguracaoBalanco c;
    c.tipoBalanco = tipo;
    c.qteBalanco = qte;
    return c;
}

// Builds a count line with counter 7 unless told otherwise, the number the adjustment requests in
// these tests mostly ask for.
LancamentoBalanco lanca(int pagina, int digitador, int produto, double qte, int contador = 7)
{
    LancamentoBalanco l;
    l.pagina = pagina;
    l.digitador = digitador;
    l.contador = contador;
    l.idMercadoria = produto;
    l.quantidade = qte;
    return l;
}

// Turns a refusal into its text so that a test can compare it; "" means the call was accepted.
// Only RecusaBalanco is caught, so another exception still fails the test.
QString recusa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RecusaBalanco& r) {
        return r.texto();
    }
    return QString();
}

} // namespace

// Types 5 and then 3 for the same product on page 1 under each setting: 2 adds them to 8, 3 keeps
// two lines, 1 and 0 leave the last value, 3. Setting 1 also refuses the product on a second page
// and names the page and counter that already have it.
TEST(Balanco, QuantidadeDigitadaSomadaSubstituidaOuNovaLinhaConformeOParametro)
{
    struct Caso {
        int qte;
        QString linhas;        // the counts of the product after 5 and then 3 on page 1
        QString outraPagina;   // refusal of the same product on page 2 ("" = accepted)
    };
    const Caso casos[] = {
        {2, QStringLiteral("8.00"), QString()},
        {3, QStringLiteral("5.00 3.00"), QString()},
        {1, QStringLiteral("3.00"), QStringLiteral("Mercadoria já lançada para outro conferente!\rPágina: 1\rConferente: 7")},
        {0, QStringLiteral("3.00"), QString()},
    };
    for (const Caso& caso : casos) {
        AmbienteBalanco amb;
        const int p = amb.produto(QStringLiteral("PREGO"), 10);
        const ConfiguracaoBalanco c = config(1, caso.qte);
        LancaBalanco(lanca(1, amb.ana, p, 5), c);
        LancaBalanco(lanca(1, amb.ana, p, 3), c);
        // Read before page 2 is tried: an accepted line there would show up in this list as well.
        EXPECT_EQ(amb.contagens(p), caso.linhas) << "ES_QTE_BALANCO " << caso.qte;
        EXPECT_EQ(recusa([&] { LancaBalanco(lanca(2, amb.ana, p, 4), c); }), caso.outraPagina) << "ES_QTE_BALANCO " << caso.qte;
    }
}

TEST(Balanco, PaginaDeOutroDigitadorEPaginaFinalizadaSaoRecusadas)
{
    AmbienteBalanco amb;
    const int p = amb.produto(QStringLiteral("PREGO"), 10);
    const ConfiguracaoBalanco c = config();
    // A page of 0 or a counter of 0 counts as missing data and is refused.
    EXPECT_EQ(recusa([&] { ConfirmaPaginaBalanco(0, amb.ana, 7, c); }), QStringLiteral("Todos os dados são obrigatórios!"));
    EXPECT_EQ(recusa([&] { ConfirmaPaginaBalanco(1, amb.ana, 0, c); }), QStringLiteral("Todos os dados são obrigatórios!"));
    // Both confirm page 1 before either typed: the first line taken decides whose page it is.
    ConfirmaPaginaBalanco(1, amb.ana, 7, c);
    // Accepted although ANA has confirmed the page, since a confirmation alone does not reserve
    // it. From the first stored line on, BETO is refused both when typing and when confirming,
    // while ANA may confirm again.
    ConfirmaPaginaBalanco(1, amb.beto, 7, c);
    LancaBalanco(lanca(1, amb.ana, p, 5), c);
    EXPECT_EQ(recusa([&] { LancaBalanco(lanca(1, amb.beto, p, 2), c); }), QStringLiteral("Usuário ANA já está com esta página."));
    EXPECT_EQ(recusa([&] { ConfirmaPaginaBalanco(1, amb.beto, 7, c); }), QStringLiteral("Usuário ANA já está com esta página."));
    EXPECT_EQ(recusa([&] { ConfirmaPaginaBalanco(1, amb.ana, 7, c); }), QString());

    PedidoAcertoBalanco pedido;
    pedido.pagina = 1;
    pedido.contador = 7;
    // Once adjusted, the page has no open lines but carries today's date, so it is reported as
    // finished instead of as belonging to ANA.
    AcertaBalanco(pedido, c);
    EXPECT_EQ(recusa([&] { ConfirmaPaginaBalanco(1, amb.beto, 7, c); }), QStringLiteral("Página Finalizada."));
    // Adjusted three days ago: the number is free again.
    amb.executa(QStringLiteral("UPDATE EST_BALANCO SET DATA = DATEADD(-3 DAY TO CURRENT_DATE)"));
    EXPECT_EQ(recusa([&] { ConfirmaPaginaBalanco(1, amb.beto, 7, c); }), QString());
}

// A checker reads the product three times against a typed count of 2. The first two readings raise
// the check on the typed line to 2, and the third, being one too many, opens a line of its own
// with 1.
TEST(Balanco, ConferenciaPorLeituraSobeAteAContagemEDepoisAbreNovaLinha)
{
    AmbienteBalanco amb;
    const int p = amb.produto(QStringLiteral("PREGO"), 10);
    ConfiguracaoBalanco c = config(2, 2);
    c.qteAutomatica = true;
    c.balConferente = true;
    LancaBalanco(lanca(1, amb.ana, p, 2), c);
    // The quantity stays 0 because each reading counts as one unit in this automatic mode; setting
    // the checker is what makes the line a check and not a count.
    LancamentoBalanco conf = lanca(1, amb.ana, p, 0);
    conf.conferente = amb.beto;
    for (int i = 0; i < 3; ++i) LancaBalanco(conf, c);
    EXPECT_EQ(amb.contagens(p), QStringLiteral("2.00"));   // the checker's own line has no count
    EXPECT_EQ(amb.contagens(p, QStringLiteral("NOVOSALDOC")), QStringLiteral("2.00 1.00"));
    // Both lines carry the checker: the typed one that was checked and the extra one.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_BALANCO WHERE ID_CONFERENTE = ?"), {amb.beto}).toInt(), 2);

    // Clearing the checks: the checker's own line goes, the typed one keeps its count.
    const QList<int> ids = [&] {
        QList<int> r;
        QSqlQuery q = amb.sys.Executa(QStringLiteral("SELECT ID_BALANCO FROM EST_BALANCO ORDER BY ID_BALANCO"));
        while (q.next()) r << q.value(0).toInt();
        return r;
    }();
    // Both lines report something to clear. A second call on the last id returns false, because
    // that line existed only for the check and went with it.
    for (int id : ids) EXPECT_TRUE(LimpaConferenciaBalanco(id));
    EXPECT_FALSE(LimpaConferenciaBalanco(ids.last()));
    EXPECT_EQ(amb.contagens(p), QStringLiteral("2.00"));
    // No checked quantity is left: LIST skips the NULL of the remaining line, so the text is
    // empty.
    EXPECT_EQ(amb.contagens(p, QStringLiteral("NOVOSALDOC")), QString());
}

// Runs the same counts with scope 1, which takes the open lines of both pages, and scope 2, which
// takes page 1 of counter 7. In either case the products covered must end with a balance equal to
// their count.
TEST(Balanco, AcertoDaDiferencaAgrupaPostaEDeixaCadaSaldoIgualAContagem)
{
    for (int escopo : {1, 2}) {
        AmbienteBalanco amb;
        const int agrupado = amb.produto(QStringLiteral("A AGRUPADO"), 10);
        const int igual = amb.produto(QStringLiteral("B IGUAL"), 4);
        const int vazio = amb.produto(QStringLiteral("C SEM CONTAGEM"), 6);
        const int decimal = amb.produto(QStringLiteral("D FRACIONADO"), 3);
        const ConfiguracaoBalanco c = config(1, 3);
        // Setting 3 keeps three separate lines, so the adjustment has to group them itself: 2 + 3
        // + 4 = 9.
        for (double q : {2.0, 3.0, 4.0}) LancaBalanco(lanca(1, amb.ana, agrupado, q), c);
        LancaBalanco(lanca(1, amb.ana, igual, 4), c);
        LancaBalanco(lanca(1, amb.ana, vazio, 0), c);
        // Empties the stored count, which a typed 0 would not do. The adjustment must treat the
        // missing count as zero and bring the balance from 6 to 0.
        amb.executa(QStringLiteral("UPDATE EST_BALANCO SET NOVOSALDOF = NULL WHERE ID_MERCADORIA = ?"), {vazio});
        LancaBalanco(lanca(1, amb.ana, decimal, 1.5), c);
        LancaBalanco(lanca(1, amb.ana, decimal, 1.25), c);
        // Another page, another counter: only scope 1 takes it.
        const int outra = amb.produto(QStringLiteral("E OUTRA PAGINA"), 5);
        LancaBalanco(lanca(2, amb.beto, outra, 1, 8), c);

        PedidoAcertoBalanco pedido;
        pedido.escopo = escopo;
        pedido.pagina = 1;
        pedido.contador = 7;
        QStringList passos;
        const ResultadoAcertoBalanco r = AcertaBalanco(pedido, c, [&](const QString& t) { passos << t; });
        EXPECT_TRUE(passos.contains(QStringLiteral("Agrupando A AGRUPADO")));
        // Lines are counted after grouping: four products on page 1, plus the one on page 2 under
        // scope 1. Items are one fewer, because B IGUAL was counted at its balance of 4 and needs
        // no movement.
        EXPECT_EQ(r.linhas, escopo == 1 ? 5 : 4) << escopo;
        EXPECT_EQ(r.itens, escopo == 1 ? 4 : 3) << escopo;
        EXPECT_EQ(amb.contagens(agrupado), QStringLiteral("9.00"));
        // ACERTO is the balance minus the count, here 10 - 9 = 1, so a positive value means stock
        // to take out.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT ACERTO FROM EST_BALANCO WHERE ID_MERCADORIA = ?"), {agrupado}).toDouble(), 1.0);
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT ACERTO FROM EST_BALANCO WHERE ID_MERCADORIA = ?"), {igual}).toDouble(), 0.0);
        // A line without difference is still stamped with the server's date; otherwise it would
        // stay open and block its page.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT DATA FROM EST_BALANCO WHERE ID_MERCADORIA = ?"), {igual}).toDate(),
                  DataServidor());
        // The adjustment item is credited to the user who typed the count, not to the counter
        // number.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT ID_VENDEDOR FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                            {MovimentoAcertoGrade, agrupado})
                      .toInt(),
                  amb.ana);
        EXPECT_EQ(amb.itensAcerto(MovimentoAcertoSaldo), 0);
        // Balance type "Saldo Grade": every grade balance equals its count, decimals kept.
        EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(agrupado), 9);
        EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(igual), 4);
        EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(vazio), 0);
        EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(decimal), 2.75);
        // Under scope 2 the product on the other page keeps its balance of 5.
        EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(outra), escopo == 1 ? 1 : 5);
        EXPECT_EQ(amb.linhasAbertas(1), 0);
    }
}

// Two cases where an adjustment working from balances read in advance could go wrong: more
// products than one packet holds, and one grade that is adjusted twice in the same run.
TEST(Balanco, AcertoDeMuitasMercadoriasEContagemRepetidaDaGradeFicamComAContagemFinal)
{
    // More products than one packet of balances read at once: every one ends at its count.
    {
        AmbienteBalanco amb;
        const ConfiguracaoBalanco c = config(1, 3);
        QList<int> ids;
        for (int i = 0; i < 205; ++i) {
            const int id = amb.mercadoria(QStringLiteral("ITEM %1").arg(i, 3, 10, QLatin1Char('0')));
            amb.linhaGrade(id, amb.un);
            // Purchases run from 10 to 16 and counts from 0 to 4, so no product matches its count
            // and each of the 205 must get an item. The lines are spread over pages 1 to 3.
            amb.item(amb.movimento(QStringLiteral("2"), amb.compra), id, 10 + i % 7, amb.un);
            LancaBalanco(lanca(1 + i / 100, amb.ana, id, i % 5), c);
            ids << id;
        }
        PedidoAcertoBalanco pedido;
        // Scope 1 needs neither page nor counter, so the three pages are adjusted in one call.
        pedido.escopo = 1;
        const ResultadoAcertoBalanco r = AcertaBalanco(pedido, c);
        EXPECT_EQ(r.linhas, 205);
        EXPECT_EQ(r.itens, 205);
        // Looks for a grade balance that differs from its count. The join loses no product, as
        // each one received a grade row in the loop.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_BALANCO B JOIN EST_MERCADORIAGRADE G ON G.ID_MERCADORIA = "
                                           "B.ID_MERCADORIA AND G.CODGRADE = ? WHERE G.SALDO <> B.NOVOSALDOF"),
                            {amb.un})
                      .toInt(),
                  0);
        EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(ids.last()), 204 % 5);
    }
    // Working with grades, a grade counted twice with another grade's line between (so not
    // grouped): the second count starts from the balance the first one left, and wins.
    {
        AmbienteBalanco amb;
        amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));
        const int azul = amb.grade(QStringLiteral("AZUL"));
        const int verde = amb.grade(QStringLiteral("VERDE"));
        const int camisa = amb.mercadoria(QStringLiteral("CAMISA"));
        amb.linhaGrade(camisa, azul);
        amb.linhaGrade(camisa, verde);
        const int compra = amb.movimento(QStringLiteral("2"), amb.compra);
        amb.item(compra, camisa, 10, azul);
        amb.item(compra, camisa, 5, verde);
        ReprocessaSaldoMercadoria(camisa);
        ConfiguracaoBalanco c = config(1, 3);
        c.grades = true;
        // The order matters: green between the two blue counts keeps them from being grouped, so
        // three items are expected.
        for (auto [grade, quantidade] : {std::pair{azul, 3.0}, {verde, 2.0}, {azul, 4.0}}) {
            LancamentoBalanco l = lanca(1, amb.ana, camisa, quantidade);
            l.codGrade = grade;
            LancaBalanco(l, c);
        }
        PedidoAcertoBalanco pedido;
        pedido.pagina = 1;
        pedido.contador = 7;
        EXPECT_EQ(AcertaBalanco(pedido, c).itens, 3);
        EXPECT_DOUBLE_EQ(amb.saldoGrade(camisa, azul), 4);
        EXPECT_DOUBLE_EQ(amb.saldoGrade(camisa, verde), 2);
        // Blue goes 10 - 3 = 7, green 5 - 2 = 3, then blue again from the 3 just left: 3 - 4 = -1.
        // Starting the second blue count from the old balance would give 6 and leave the wrong
        // stock.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(CAST(ACERTO AS INTEGER), ' ') FROM (SELECT ACERTO FROM EST_BALANCO "
                                           "ORDER BY ID_BALANCO)"))
                      .toString(),
                  QStringLiteral("7 3 -1"));
    }
}

// With saldoFiscal the count is kept in NOVOSALDOC and the difference is posted to
// MovimentoAcertoSaldo, so it is the product balance, not the grade balance, that ends at 7.
TEST(Balanco, AcertoDoSaldoFiscalUsaOMovimentoDoSaldoDaMercadoria)
{
    AmbienteBalanco amb;
    const int p = amb.produto(QStringLiteral("PREGO"), 10);
    ConfiguracaoBalanco c = config(1, 2);
    c.saldoFiscal = true;
    LancaBalanco(lanca(1, amb.ana, p, 7), c);
    EXPECT_EQ(amb.contagens(p, QStringLiteral("NOVOSALDOC")), QStringLiteral("7.00"));
    PedidoAcertoBalanco pedido;
    pedido.pagina = 1;
    pedido.contador = 7;
    AcertaBalanco(pedido, c);
    EXPECT_EQ(amb.itensAcerto(MovimentoAcertoSaldo), 1);
    EXPECT_EQ(amb.itensAcerto(MovimentoAcertoGrade), 0);
    EXPECT_DOUBLE_EQ(amb.saldo(p), 7);
}

// With balance type 2, pages adjusted on the same day add up for a product. PREGO has 4 on page 1
// and 3 on page 2, and its balance goes from 10 to 4 and then to 7.
TEST(Balanco, AcertoDaContagemSomaAsPaginasDoDiaNumaLinhaSo)
{
    AmbienteBalanco amb;
    const int p = amb.produto(QStringLiteral("PREGO"), 10);
    const int q = amb.produto(QStringLiteral("PARAFUSO"), 10);
    const ConfiguracaoBalanco c = config(2, 2);
    LancaBalanco(lanca(1, amb.ana, p, 4), c);
    LancaBalanco(lanca(1, amb.ana, q, 12), c);
    LancaBalanco(lanca(2, amb.beto, p, 3), c);
    PedidoAcertoBalanco pedido;
    // No counter is set in this request; the page is enough here.
    pedido.pagina = 1;
    AcertaBalanco(pedido, c);
    EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(p), 4);
    EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(q), 12);
    pedido.pagina = 2;
    AcertaBalanco(pedido, c);
    // The second adjustment must rework the item of the first instead of adding another, so the
    // product still has one item.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                        {MovimentoAcertoGrade, p})
                  .toInt(),
              1);
    EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(p), 7);
    // In this type ACERTO holds the quantity each page contributed, 4 and 3, where type 1 would
    // store the difference from the balance.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(ACERTO) FROM EST_BALANCO WHERE ID_MERCADORIA = ?"), {p}).toString(),
              QStringLiteral("4.00000000,3.00000000"));
}

// An adjustment is all or nothing. If it stops halfway, no count line may be left stamped as
// adjusted without its movement, or the count would be lost to the next run.
TEST(Balanco, AcertoInterrompidoNaoDeixaLinhaCarimbadaSemMovimento)
{
    AmbienteBalanco amb;
    const int p = amb.produto(QStringLiteral("A PREGO"), 10);
    const int q = amb.produto(QStringLiteral("B PARAFUSO"), 10);
    const ConfiguracaoBalanco c = config(1, 2);
    LancaBalanco(lanca(1, amb.ana, p, 4), c);
    LancaBalanco(lanca(1, amb.ana, q, 5), c);
    PedidoAcertoBalanco pedido;
    pedido.pagina = 1;
    pedido.contador = 7;
    // The progress callback is used to fail in the middle: it throws when the second product is
    // announced, and the exception must reach the caller unchanged.
    EXPECT_THROW(AcertaBalanco(pedido, c,
                               [](const QString& t) {
                                   if (t == QStringLiteral("Acertando B PARAFUSO")) throw std::runtime_error("falha no meio");
                               }),
                 std::runtime_error);
    // Both lines are open again, no item was kept and no ACERTO was written, the first product
    // included. The same request can then be repeated and succeeds.
    EXPECT_EQ(amb.linhasAbertas(1), 2);
    EXPECT_EQ(amb.itensAcerto(MovimentoAcertoGrade), 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_BALANCO WHERE ACERTO IS NOT NULL")).toInt(), 0);
    AcertaBalanco(pedido, c);
    EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(p), 4);
    EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(q), 5);
}

// Lists the products with stock that nobody counted, writes a zero count for them on a page of
// their own and adjusts that page like any other.
TEST(Balanco, MercadoriasNaoLancadasVaoParaAPagina9999EOAcertoAsZera)
{
    AmbienteBalanco amb;
    const int contada = amb.produto(QStringLiteral("CONTADA"), 10);
    const int esquecida = amb.produto(QStringLiteral("ESQUECIDA"), 6);
    amb.produto(QStringLiteral("SEM SALDO"), 0);
    const ConfiguracaoBalanco c = config(1, 2);
    LancaBalanco(lanca(1, amb.ana, contada, 10), c);
    const QList<MercadoriaNaoLancada> faltam = MercadoriasNaoLancadas();
    // One product is missing: CONTADA has a line, and SEM SALDO has no balance that would need to
    // be cleared.
    ASSERT_EQ(faltam.size(), 1);
    EXPECT_EQ(faltam[0].id, esquecida);
    EXPECT_DOUBLE_EQ(faltam[0].saldo, 6);
    EXPECT_EQ(ZeraMercadoriasNaoLancadas(amb.ana, 0, c), 1);
    EXPECT_EQ(amb.linhasAbertas(PaginaNaoLancadas), 1);
    PedidoAcertoBalanco pedido;
    pedido.pagina = PaginaNaoLancadas;
    // The zero lines were written for ANA, whose user id takes the place of the counter, so the
    // request must ask for that id and not for 7.
    pedido.contador = amb.ana;
    AcertaBalanco(pedido, c);
    EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(esquecida), 0);
    // Adjusting the special page leaves the counted product alone; its own page is still open.
    EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(contada), 10);
}

// Sending counts to the label batch starts by emptying it, so the 40 labels already there for
// PARAFUSO do not add to its 2.
TEST(Balanco, ContagemVaiParaOLoteDeEtiquetasEsvaziadoAntes)
{
    AmbienteBalanco amb;
    const int p = amb.produto(QStringLiteral("PREGO"), 10);
    const int q = amb.produto(QStringLiteral("PARAFUSO"), 10);
    Etiquetas::Adiciona(q, 1, 40);
    // Each product enters once, with its first count cut to whole labels: 3.7 becomes 3, and the
    // later 5 for the same product changes nothing.
    EnviaBalancoParaEtiquetas({{p, 1, 3.7}, {p, 1, 5}, {q, 0, 2}});
    const std::vector<Etiquetas::ItemLote> lote = Etiquetas::LeLote();
    ASSERT_EQ(lote.size(), 2u);
    EXPECT_EQ(lote[0].id, p);
    EXPECT_EQ(lote[0].quantidade, 3);
    EXPECT_EQ(lote[1].id, q);
    EXPECT_EQ(lote[1].quantidade, 2);
}

// Follows a purge from start to end: save the balances, delete, recompute, then post the lost
// difference back. The restore works once for the grade balance and once for the product balance,
// chosen by its argument.
TEST(Balanco, LimpezaGravaOsSaldosAntesEORestauroOsRefazUmaVezSo)
{
    AmbienteBalanco amb;
    const int p = amb.produto(QStringLiteral("PREGO"), 10);
    const int q = amb.produto(QStringLiteral("PARAFUSO"), 4);
    // A coupon sale of 3 screws: the purge deletes it, the restore must bring the 1 left back.
    const int cupom = amb.movimento(QStringLiteral("5"), amb.venda);
    amb.item(cupom, q, 3, amb.un);
    // Called with 0 instead of a product id, it refreshes the products together; here 4 bought
    // less 3 sold leaves 1.
    ReprocessaSaldoMercadoria(0);
    ASSERT_DOUBLE_EQ(amb.saldoGradeUnica(q), 1);
    amb.executa(QStringLiteral("INSERT INTO SYS_AUDITORIAALTERACAO (CODALTERACAO, SIGLATABELA, CODTABELA) VALUES (1, 'MER', 1)"));

    // Nothing deleted before the balances are saved.
    EXPECT_THROW(LimpezaBanco::ExecutaPasso(4, amb.ana), RecusaBalanco);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO")).toInt(), 1);
    EXPECT_THROW(RestauraSaldosBalanco(true), RecusaBalanco);

    LancaBalanco(lanca(1, amb.ana, p, 2), config());   // an open count line: replaced by the saved set
    EXPECT_EQ(GravaSaldosNoBalanco(amb.ana), 2);
    // The saved lines have ids 2 and 3 because id 1 went to the open count just typed, which the
    // save deleted without reusing its number.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(ID_BALANCO || ':' || ID_MERCADORIA) FROM (SELECT ID_BALANCO, ID_MERCADORIA "
                                       "FROM EST_BALANCO ORDER BY ID_BALANCO)"))
                  .toString(),
              QStringLiteral("2:%1,3:%2").arg(p).arg(q));
    QList<std::pair<int, int>> progresso;
    EXPECT_EQ(LimpezaBanco::ExecutaPasso(4, amb.ana, [&progresso](int feitos, int total) { progresso.append({feitos, total}); }),
              QStringList{QStringLiteral("Tabela SYS_AUDITORIAALTERACAO limpa com sucesso")});
    ASSERT_FALSE(progresso.isEmpty());   // one step per statement run, from 0 to all of them
    EXPECT_EQ(progresso.first().first, 0);
    EXPECT_EQ(progresso.last().first, progresso.last().second);
    // Progress is reported once before the first statement and once after each, so n statements
    // give n + 1 calls.
    EXPECT_EQ(progresso.size(), progresso.last().second + 1);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO")).toInt(), 0);
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT DESCRICAO FROM SYS_OCORRENCIA"))
                    .toString()
                    .startsWith(QStringLiteral("LIMPEZA DO BANCO DE DADOS: 4º passo: DELETE FROM SYS_AUDITORIAALTERACAO")));
    EXPECT_EQ(LimpezaBanco::ExcluiCupons(DataServidor().addDays(-1), DataServidor(), amb.ana), 1);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {cupom}).toInt(), 0);
    ReprocessaSaldoMercadoria(0);
    // Without the coupon only the purchase of 4 remains, which is the wrong balance the restore
    // has to correct.
    ASSERT_DOUBLE_EQ(amb.saldoGradeUnica(q), 4);

    // One product is posted: PARAFUSO, saved at 1 and now at 4. PREGO still has its saved 10, so
    // the count of 2 typed earlier has no effect.
    EXPECT_EQ(RestauraSaldosBalanco(true), 1);
    ReprocessaSaldoMercadoria(0);
    EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(q), 1);
    EXPECT_DOUBLE_EQ(amb.saldoGradeUnica(p), 10);
    // Posting the same difference twice would take the stock out twice, so the second call is
    // refused. The product balance is tracked apart and can still be restored.
    EXPECT_EQ(recusa([] { RestauraSaldosBalanco(true); }), QStringLiteral("O SALDO GRADE destes saldos já foi gravado."));
    EXPECT_EQ(RestauraSaldosBalanco(false), 1);
    ReprocessaSaldoMercadoria(0);
    EXPECT_DOUBLE_EQ(amb.saldo(q), 1);
    // Two items in total, one for the grade balance and one for the product balance, both for
    // PARAFUSO.
    EXPECT_EQ(amb.itensAcerto(MovimentoAcertoGrade) + amb.itensAcerto(MovimentoAcertoSaldo), 2);
}

// Deletes the coupons of a period and checks what must survive: a coupon with status E, one dated
// before the period and a movement of another TIPO. The sums stored beside the lines must still
// agree with them afterwards.
TEST(Balanco, ExclusaoDeCuponsLevaSoOsCuponsDoPeriodoQueNaoForamExcluidos)
{
    AmbienteBalanco amb;
    const int p = amb.produto(QStringLiteral("PREGO"), 1000);
    // More coupons than one packet of the deletion, each with two lines.
    QList<int> doPeriodo;
    for (int i = 0; i < 205; ++i) {
        const int cupom = amb.movimento(QStringLiteral("5"), amb.venda);
        amb.item(cupom, p, 1, amb.un);
        amb.item(cupom, p, 2, amb.un);
        doPeriodo << cupom;
    }
    const int cancelado = amb.movimento(QStringLiteral("5"), amb.venda, 0, QStringLiteral("E"));
    const int anterior = amb.movimento(QStringLiteral("5"), amb.venda);
    // Ten days back puts this coupon outside the range used below, which starts yesterday.
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = DTEMISSAO - 10 WHERE ID_MOVIMENTO = ?"), {anterior});
    const int nota = amb.movimento(QStringLiteral("1"), amb.venda);
    for (int m : {cancelado, anterior, nota}) amb.item(m, p, 1, amb.un);
    // The deletion is part of the purge, so the balances are saved first.
    GravaSaldosNoBalanco(amb.ana);

    // Progress: two packets of 200 deleted, then cleared away.
    QList<std::pair<int, int>> progresso;
    EXPECT_EQ(LimpezaBanco::ExcluiCupons(DataServidor().addDays(-1), DataServidor(), amb.ana,
                                         [&progresso](int feitos, int total) { progresso.append({feitos, total}); }),
              205);
    // 205 coupons make two packets of 200, and each packet counts once when deleted and once when
    // cleared away: 2 x 2 = 4 steps, plus the opening 0.
    EXPECT_EQ(progresso, (QList<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(ID_MOVIMENTO) FROM (SELECT ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE TIPO IN ('1', '5') "
                                       "ORDER BY ID_MOVIMENTO)"))
                  .toString(),
              QStringLiteral("%1,%2,%3").arg(cancelado).arg(anterior).arg(nota));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO IN (?, ?, ?)"), {cancelado, anterior, nota})
                  .toInt(),
              3);
    // No line may be left behind without its movement, which the count of three above would not
    // reveal.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I WHERE NOT EXISTS (SELECT 1 FROM ENS_MOVIMENTO M "
                                       "WHERE M.ID_MOVIMENTO = I.ID_MOVIMENTO)"))
                  .toInt(),
              0);
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT LIST(DESCRICAO) FROM SYS_OCORRENCIA"))
                    .toString()
                    .contains(QStringLiteral("7º passo: 205 cupons fiscais excluídos")));

    // The kept stock sums are those of the lines left (the deleted lines left them in one row),
    // and a line deleted afterwards, outside the purge, leaves them as before.
    const auto somasGuardadas = [&] {
        return amb.valor(QStringLiteral("SELECT SUM(QTDSALDO) || ';' || SUM(SOMASALDO) || ';' || SUM(QTDGRADE) || ';' || SUM(SOMAGRADE) FROM "
                                        "(SELECT QTDSALDO, SOMASALDO, QTDGRADE, SOMAGRADE FROM ENS_SOMA_ITENS WHERE ID_MERCADORIA = ? UNION ALL "
                                        "SELECT QTDSALDO, SOMASALDO, QTDGRADE, SOMAGRADE FROM ENS_SOMA_ITENS_MOV WHERE ID_MERCADORIA = ?)"),
                         {p, p})
            .toString();
    };
    // Works out the same four figures from the lines themselves. A line enters the grade figures
    // only when it has a movement date, while the balance figures take it regardless.
    const auto somasDasLinhas = [&] {
        return amb.valor(QStringLiteral("SELECT SUM(IIF(SINALSALDO <> 0, 1, 0)) || ';' || SUM(QUANTIDADE * SINALSALDO) || ';' || "
                                        "SUM(IIF(SINALGRADE <> 0 AND DTMOVIMENTO IS NOT NULL, 1, 0)) || ';' || "
                                        "SUM(IIF(DTMOVIMENTO IS NULL, 0, QUANTIDADE * SINALGRADE)) FROM ENS_ITENSMOVIMENTO WHERE ID_MERCADORIA = ?"),
                         {p})
            .toString();
    };
    EXPECT_EQ(somasGuardadas(), somasDasLinhas());
    // 205 coupons with two lines each are 410 lines, taken off in a single row. One row per
    // deleted line would give the same sums but fail here.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SOMA_ITENS_MOV WHERE ID_MERCADORIA = ? AND QTDSALDO = -410"), {p}).toInt(), 1);
    // Likewise the month sums of outflow.
    EXPECT_EQ(amb.saidasDoMesDivergentes(), QString());
    // The month table also gets one row of -410 for the whole deletion.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SAIDA_MES_MOV WHERE ID_MERCADORIA = ? AND QTDSAIDA = -410"), {p}).toInt(), 1);
    // An ordinary delete after the purge must update both sets of sums as well, so the bulk
    // handling may not stay in force.
    amb.executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota});
    EXPECT_EQ(somasGuardadas(), somasDasLinhas());
    EXPECT_EQ(amb.saidasDoMesDivergentes(), QString());
}
