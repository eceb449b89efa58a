// The credit test of a goods line, the release beyond the limit and the note totals, against the figures the user reads.
#include "registers/clientes/RegrasCliFor.h"
#include "sales/CreditoVenda.h"
#include "sales/RecusaVenda.h"
#include "sales/RegrasVenda.h"
#include "tests/sales/AmbienteVenda.h"

#include <gtest/gtest.h>

namespace {

// The dotted rule printed under the title of every refusal of the credit test; its length is part
// of the compared text.
const QString Pontos(70, QLatin1Char('.'));

// The release cases follow their own rules. Type "4" with 720 replaces the customer's limit by a
// cap on this note alone: 700 + 30 = 730 is 10 over, and the other notes are not counted. Lowering
// the quantity by 300 gives 400 and passes. Type "2" passes even an increase of 5000, while type
// "3" without a released value falls back to the customer's limit.
TEST(LimiteItem, PassaOuRecusaComOTextoItemizado)
{
    struct Caso {
        const char* nome;
        FigurasLimite f;
        bool passa;
        QString texto;
    };
    // The starting figures leave exactly 100 free: 1000 - 700 - 200. Changing any of them shifts
    // the expected texts of the cases built on them.
    FigurasLimite base;
    base.limite = 1000;
    base.valorNota = 700;
    base.outrasNotas = 200;
    // Works on a copy of `base`, so a case states only what differs and cannot affect the next
    // one.
    auto com = [&](auto mudar) {
        FigurasLimite f = base;
        mudar(f);
        return f;
    };
    // The first case lands exactly on the limit, 200 + 700 + 100 = 1000, and passes; only going
    // above it is refused. An increase of 150 makes the note 850, and 200 + 850 - 1000 = 50 over.
    // With 80,50 in open accounts and an increase of 50, 80,50 + 200 + 750 - 1000 = 30,50.
    // Guaranteed sales work in the customer's favour: 50 - 40 = 10. A limit of 0 means no test at
    // all.
    const Caso casos[] = {
        {"dentro do limite", com([](FigurasLimite& f) { f.aumento = 100; }), true, {}},
        {"sem limite nunca testa", com([](FigurasLimite& f) { f.limite = 0; f.aumento = 1000000; }), true, {}},
        {"passa do limite, sem contas em aberto",
         com([](FigurasLimite& f) { f.aumento = 150; }), false,
         QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!\r") + Pontos +
             QStringLiteral("\r\r(+)Valor do Limite: 1000,00\r\r(-)Outras Notas Ativas: 200,00\r(-)Valor desta Nota: 850,00\r\r"
                            "(=)Valor Acima do Limite: 50,00")},
        {"contas em aberto contam e aparecen",
         com([](FigurasLimite& f) { f.aumento = 50; f.valorAberto = Currency::deDouble(80.5); }), false,
         QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!\r") + Pontos +
             QStringLiteral("\r\r(+)Valor do Limite: 1000,00\r\r(-)Valor em Aberto: 80,50\r(-)Outras Notas Ativas: 200,00\r"
                            "(-)Valor desta Nota: 750,00\r\r(=)Valor Acima do Limite: 30,50")},
        {"máximo da nota liberado",
         com([](FigurasLimite& f) { f.temLiberacao = true; f.valorLiberado = 720; f.tipoLiberado = QStringLiteral("4"); f.aumento = 30; }),
         false,
         QStringLiteral("LIMITE MÁXIMO DA NOTA ESTOURADO!\r") + Pontos +
             QStringLiteral("\r(+)Valor Máximo para esta Nota: 720,00\r\r(-)Valor desta Nota: 730,00\r\r"
                            "(=)Valor Acima do Limite: 10,00")},
        {"baixar a quantidade nunca passa do máximo",
         com([](FigurasLimite& f) { f.temLiberacao = true; f.valorLiberado = 720; f.aumento = -300; }), true, {}},
        {"liberação só à vista deixa passar",
         com([](FigurasLimite& f) { f.temLiberacao = true; f.tipoLiberado = QStringLiteral("2"); f.aumento = 5000; }), true, {}},
        {"liberação tipo 3 volta ao limite do cliente",
         com([](FigurasLimite& f) { f.temLiberacao = true; f.tipoLiberado = QStringLiteral("3"); f.aumento = 150; }), false,
         QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!\r") + Pontos +
             QStringLiteral("\r\r(+)Valor do Limite: 1000,00\r\r(-)Outras Notas Ativas: 200,00\r(-)Valor desta Nota: 850,00\r\r"
                            "(=)Valor Acima do Limite: 50,00")},
        {"venda garantida da consignação",
         com([](FigurasLimite& f) { f.aumento = 150; f.vendaGarantida = 40; f.mostraGarantida = true; }), false,
         QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!\r") + Pontos +
             QStringLiteral("\r\r(+)Valor do Limite: 1000,00\r\r(-)Outras Notas Ativas: 200,00\r(-)Valor desta Nota: 850,00\r\r"
                            "(+)Venda Garantida: 40,00\r\r(=)Valor Acima do Limite: 10,00")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const ResultadoLimite r = TestaLimiteItem(c.f);
        EXPECT_EQ(r.passa, c.passa);
        // Passing cases carry an empty text, so this also checks that no message is produced when
        // the line is accepted.
        EXPECT_EQ(r.mensagem, c.texto);
    }
}

// "Liberação de Venda": statuses "1" and "2" (cash forms) need no value; "3" and "4" need one above
// zero that covers the note, and any value typed must cover the note once the line is saved.
TEST(LiberacaoLimite, RecusaOuAceitaPeloStatusEValores)
{
    // Stands for a value that was not given: no limit typed, or no line being entered.
    const Currency nada;
    const Currency m = Currency::deTextoOuZero(QStringLiteral("59,99"));
    // `novoValor` is what the note will be worth once the line being entered is saved, and
    // `valorNota` is what it is worth now. `aviso` is expected only for the negative value.
    struct Caso {
        const char* tipo;
        Currency valor, novoValor, valorNota;
        QString recusa;   // empty: accepted
        bool aviso;
    };
    const QString SemValor = QStringLiteral("Limite para este \"status\" tem que ser maior que zero!");
    const QString Menor = QStringLiteral("Limite é menor que o Valor Nota!");
    // Where a new value exists, the typed limit is compared with it: 40 against 60 is refused even
    // though the note is worth only 30 now, 59,99 misses by one cent, and 60 against 60 is
    // accepted. Without a new value the note's own value is used, so 59,99 against 60 gives the
    // shorter message. The second case shows that a cash status with no typed limit is not
    // compared with the 80 at all.
    const Caso casos[] = {
        {"1", nada, nada, 50, {}, false},                  // cash forms: no value needed
        {"2", nada, 80, 50, {}, false},
        {"3", nada, nada, 50, SemValor, false},
        {"4", nada, nada, nada, SemValor, false},
        {"3", -1, nada, nada, QStringLiteral("Valor inválido!"), true},
        {"3", 40, 60, 30,
         QStringLiteral("Apos salvar este ítem o novo Valor desta Nota será:\r60,00\r\rEste novo Valor ultrapassará o Limite Máximo "
                        "Permitido!\r\rLimite Atual desta nota: 40,00"),
         false},
        {"1", m, 60, 30,   // a value typed on a cash status is checked against the new value too
         QStringLiteral("Apos salvar este ítem o novo Valor desta Nota será:\r60,00\r\rEste novo Valor ultrapassará o Limite Máximo "
                        "Permitido!\r\rLimite Atual desta nota: 59,99"),
         false},
        {"3", 60, 60, 30, {}, false},                      // exactly the new value
        {"3", m, nada, 60, Menor, false},                  // no line being entered: the note's value
        {"4", 60, nada, 60, {}, false},
        {"2", 40, nada, 60, {}, false},                    // the note's value binds only "3" and "4"
    };
    for (const Caso& c : casos) {
        // The cases have no names and several share a status, so the inputs themselves identify a
        // failing one.
        SCOPED_TRACE(std::string(c.tipo) + " " + c.valor.formatado().toStdString() + " " + c.novoValor.formatado().toStdString() + " " +
                     c.valorNota.formatado().toStdString());
        const std::optional<RecusaVenda> r = RecusaLiberacaoLimite(QString::fromLatin1(c.tipo), c.valor, c.novoValor, c.valorNota);
        if (c.recusa.isEmpty()) {
            // The message is built only when the check fails, which is exactly when `r` holds a
            // refusal, so reading through it here is valid.
            EXPECT_FALSE(r.has_value()) << r->mensagem.toStdString();
        } else {
            // Must be an ASSERT: the two checks below read through `r`, which would be empty if
            // the release had been accepted.
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->mensagem, c.recusa);
            EXPECT_EQ(r->aviso, c.aviso);
        }
    }
}

// The percentages are compared almost bit for bit, so the functions have to round to a fixed
// number of places; an unrounded 3.33333... would fail against 3.3333.
TEST(TotaisNota, PercentualEValorDoDesconto)
{
    // 100 of registered goods, 20 of unregistered goods (not discounted): 10 % is 8.00 and back.
    EXPECT_DOUBLE_EQ(DescontoDoPercentual(120, 20, 10).toDouble(), 10.0);
    // The first argument is the total of all goods and the second the part that takes no discount:
    // (100 - 20) × 10 % = 8.
    EXPECT_DOUBLE_EQ(DescontoDoPercentual(100, 20, 10).toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(PercentualDoDesconto(100, 20, 8), 10.0);
    // 10 / 300 is 3.33333... %, kept at four places here, unlike the six places of
    // PercentualDaNota.
    EXPECT_DOUBLE_EQ(PercentualDoDesconto(300, 0, 10), 3.3333);
    EXPECT_DOUBLE_EQ(PercentualDoDesconto(20, 20, 5), 0.0);   // no discountable goods
    // A raw unit is a ten-thousandth, so 1250 is 12.5 cents and 1350 is 13.5 cents. Both are ties
    // and go to the even neighbour, 12 and 14; rounding halves up would give 13 for the first.
    EXPECT_EQ(ArredondaMoeda(Currency::deRaw(1250)), Currency::deCentavos(12));   // ties to even
    EXPECT_EQ(ArredondaMoeda(Currency::deRaw(1350)), Currency::deCentavos(14));
    // The note's stored percentage of a discount over the whole goods, at the column's 6 places.
    EXPECT_DOUBLE_EQ(PercentualDaNota(Currency::deCentavos(102), Currency::deCentavos(2030)), 5.024631);
    EXPECT_DOUBLE_EQ(PercentualDaNota(1, 3), 33.333333);
    // With no goods value the percentage is 0, and nothing is divided by zero.
    EXPECT_DOUBLE_EQ(PercentualDaNota(5, 0), 0.0);
    EXPECT_DOUBLE_EQ(PercentualDaNota(0, 10), 0.0);
}

TEST(CreditoCliente, LimiteNotasAbertasEServico)
{
    AmbienteVenda a;
    const int venda = a.tipoNota(QStringLiteral("VENDA"));
    const int orc = a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    const int cli = a.cliente(QStringLiteral("MARIA"), 800);
    EXPECT_DOUBLE_EQ(LimiteCreditoCliente(cli).toDouble(), 800.0);
    EXPECT_DOUBLE_EQ(LimiteCreditoCliente(0).toDouble(), 0.0);

    // The id is kept because ValorNotasAbertas takes the note to leave out, so that a note being
    // edited is not counted among the others.
    const int n1 = a.nota(venda, cli, 100);
    a.nota(venda, cli, 50);
    a.nota(venda, cli, 70, QStringLiteral("E"));   // deleted
    a.nota(orc, cli, 999);                          // quote
    // Created open like the rest; setting DTFECHAMENTO below is what takes its 300 out of the open
    // total.
    const int fechada = a.nota(venda, cli, 300);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {fechada});
    EXPECT_DOUBLE_EQ(ValorNotasAbertas(cli, n1).toDouble(), 50.0);
    // Id 0 leaves no note out: 100 + 50 = 150. The deleted, quoted and closed notes stay out in
    // both calls.
    EXPECT_DOUBLE_EQ(ValorNotasAbertas(cli, 0).toDouble(), 150.0);

    // Automatic limit of a consignment customer: the last four closed consignment notes by issue date
    // (the 9000 issued first but closed last stays out), × 3.3333, at least 500; with VE_LIMITE_VBRUTO
    // the goods value counts. The customer register suggests the same limit.
    const int consig = a.tipoNota(QStringLiteral("CONSIGNADA"));
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(consig));
    a.executa(QStringLiteral("UPDATE CLF_CLIENTE SET TIPOLIMITE = 'A' WHERE ID_CLIFOR = ?"), {cli});
    // `emitidaHa` and `fechadaHa` count days back from today, so the order of the notes does not
    // depend on when the test runs.
    struct Consignacao {
        double valor, mercadorias;
        int emitidaHa, fechadaHa;
    };
    // Issue and closing order disagree on purpose. Picking the last four by closing date would
    // take 9000, 600, 300 and 200 and yield a limit of about 8416.58 instead of 999.99.
    for (const Consignacao& c : {Consignacao{9000, 9000, 50, 1}, Consignacao{100, 110, 4, 40}, Consignacao{200, 220, 3, 30},
                                 Consignacao{300, 330, 2, 20}, Consignacao{600, 660, 1, 10}}) {
        const int n = a.nota(consig, cli, c.valor);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = ?, DTFECHAMENTO = ?, VALORMERCADORIAS = ? WHERE ID_MOVIMENTO = ?"),
                  {QDate::currentDate().addDays(-c.emitidaHa), QDate::currentDate().addDays(-c.fechadaHa), c.mercadorias, n});
    }
    EXPECT_DOUBLE_EQ(LimiteCreditoCliente(cli).toDouble(), 800.0);   // not a consignment business
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (77, 'LOJA CONSIGNADA')"));
    // Customer, notes and parameter were already in place for the previous check, so the trade set
    // here is the only cause of the change from 800 to the automatic limit.
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("77"));
    EXPECT_DOUBLE_EQ(LimiteCreditoCliente(cli).toDouble(), 999.99);   // (100+200+300+600)/4 × 3.3333
    // The register's suggestion is a double, so it is rounded to cents before being compared with
    // the sale's figure.
    EXPECT_EQ(ArredondaMoeda(Currency::deDouble(RegrasCliFor::UltimasConsignacoes(cli).limiteSugerido)), Currency::deCentavos(99999));
    a.parametro(QStringLiteral("VE_LIMITE_VBRUTO"), QStringLiteral("S"));
    // 330 × 3.3333 is 1099.989, so the expected 1099.99 also shows that the limit comes back
    // rounded to cents.
    EXPECT_DOUBLE_EQ(LimiteCreditoCliente(cli).toDouble(), 1099.99);   // (110+220+330+660)/4 × 3.3333
    EXPECT_EQ(ArredondaMoeda(Currency::deDouble(RegrasCliFor::UltimasConsignacoes(cli).limiteSugerido)), Currency::deCentavos(109999));
}

} // namespace
