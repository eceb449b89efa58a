/*
 * Checks the rules behind a customer's record: the automatic credit limit, the search for a
 * duplicate document, the count of movements and the quotas of a cooperative's vehicle. The limit
 * and the quotas are plain calculations on values filled in here. The document and movement rules
 * take no connection as an argument, so those tests create an AmbienteClientes first and write the
 * rows through it before asking.
 */
#include "registers/clientes/RegrasCliFor.h"
#include "tests/registers/AmbienteClientes.h"

#include <gtest/gtest.h>

using namespace RegrasCliFor;

TEST(LimiteAutomatico, VeiculosECategorias)
{
    ParametrosLimite p;
    p.percManutencao10 = Currency(5);
    p.percManutencaoMais10 = Currency(10);
    p.percDF = Currency(20);
    p.percLimiteSaldo = Currency(50);
    p.meses = Currency(3);
    // The defaults describe a vehicle with nothing financed and a known category, so a case spells
    // out these two only when it is about them.
    auto veiculo = [](int ano, int fat, int fatApos10, int financiado = 0, bool achou = true) {
        VeiculoLimite v;
        v.ano = ano;
        v.faturamento = Currency(fat);
        v.faturamentoApos10 = Currency(fatApos10);
        v.financiado = Currency(financiado);
        v.categoriaEncontrada = achou;
        return v;
    };
    struct Caso {
        const char* nome;
        QList<VeiculoLimite> veiculos;
        Currency aluguel;
        Currency esperado;
    };
    // The year passed below is 2026, so 2014 means twelve years and 2016 ten. Financed amount and
    // rent come off before the percentage and the months: 700 - 300 - 100 = 300, and 300 x 50% x 3
    // = 450. The result is not held at zero: 700 - 900 = -200 gives -300.
    const Caso casos[] = {
        // 12 years old: billing after 10 years 1000, maintenance 10%, DF 20%: 1000-200-100 = 700; 700 x 50% x 3.
        {"doze anos", {veiculo(2014, 500, 1000)}, Currency(), Currency(1050)},
        // Exactly ten years counts as "up to 10": billing 500, maintenance 5%: 500-100-25 = 375 -> 562.5.
        {"dez anos exatos", {veiculo(2016, 500, 1000)}, Currency(), Currency::deCentavos(56250)},
        {"categoria ausente nada soma", {veiculo(2014, 500, 1000, 0, false)}, Currency(), Currency()},
        {"financiado e aluguel descontam", {veiculo(2014, 500, 1000, 300)}, Currency(100), Currency(450)},
        {"negativo", {veiculo(2014, 500, 1000, 900)}, Currency(), Currency(-300)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(LimiteAutomatico(c.veiculos, p, c.aluguel, 2026), c.esperado);
    }
}

TEST(RegrasCliFor, DocumentoDuplicadoSoDoMesmoTipo)
{
    AmbienteClientes a;
    const int cliente = a.criaCliFor(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("52998224725"));
    a.criaCliFor(QStringLiteral("ANA FORNECEDORA"), QStringLiteral("F"), QStringLiteral("11144477735"));
    a.criaCliFor(QStringLiteral("AMBOS"), QStringLiteral("A"), QStringLiteral("39053344705"));
    a.criaCliFor(QStringLiteral("EMPRESA"), QStringLiteral("C"), QStringLiteral("11222333000181"), QStringLiteral("J"));

    // The first argument is the record to leave out of the search, 0 for one not saved yet. The
    // result is the id of the record that has the document, or 0 when there is none.
    EXPECT_EQ(IdDocumentoDuplicado(0, QStringLiteral("52998224725"), QStringLiteral("C")), cliente);
    EXPECT_EQ(IdDocumentoDuplicado(cliente, QStringLiteral("52998224725"), QStringLiteral("C")), 0);   // the record itself
    EXPECT_EQ(IdDocumentoDuplicado(0, QStringLiteral("11144477735"), QStringLiteral("C")), 0);          // a supplier's CPF
    EXPECT_EQ(IdDocumentoDuplicado(0, QStringLiteral("39053344705"), QStringLiteral("C")), 0);          // kind "A" never
    EXPECT_GT(IdDocumentoDuplicado(0, QStringLiteral("11222333000181"), QStringLiteral("C")), 0);
    // The quotes are part of the value searched for. Joined into the statement as text, this
    // condition would be true for every row and an id would come back.
    EXPECT_EQ(IdDocumentoDuplicado(0, QStringLiteral("1' OR '1'='1"), QStringLiteral("C")), 0);
}

TEST(RegrasCliFor, MovimentoContaSoVisoesExistentes)
{
    AmbienteClientes a;
    const int id = a.criaCliFor(QStringLiteral("COM CHEQUE"));
    EXPECT_EQ(ContaMovimento(id), 0);
    executaSql(a.db(), QStringLiteral("INSERT INTO CNT_CHEQUE (ID_CHEQUE, ID_CLIFOR, TIPO, NUMERO, VALOR) VALUES (1, ?, 'R', '000001', 10)"),
               {id});
    EXPECT_EQ(ContaMovimento(id), 1);
    // An id without any movement counts 0 and is not an error.
    EXPECT_EQ(ContaMovimento(id + 1), 0);
    // A view registered by an area whose schema is not there yet counts nothing.
    RegistraMovimento(QStringLiteral("VW_TESTE_INEXISTENTE"));
    EXPECT_EQ(ContaMovimento(id), 1);
}

TEST(RegrasCliFor, NotaVivaImpedeExclusaoNotaExcluidaNao)
{
    AmbienteClientes a;
    const int comNota = a.criaCliFor(QStringLiteral("COM NOTA"));
    const int notaExcluida = a.criaCliFor(QStringLiteral("NOTA EXCLUIDA"));
    executaSql(a.db(), QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, ID_CLIFOR) VALUES (1, '3', ?)"), {comNota});
    // Same kind of movement as the one above, but with STATUS 'E': the row is still in the table
    // and must not count.
    executaSql(a.db(), QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, ID_CLIFOR, STATUS) VALUES (2, '3', ?, 'E')"),
               {notaExcluida});
    EXPECT_EQ(ContaMovimento(comNota), 1);
    EXPECT_EQ(ContaMovimento(notaExcluida), 0);
}

// A member vehicle's quotas in the cooperative's bands, by the two ways of counting, and the fixed
// part of its monthly fee.
TEST(CotasVeiculoCooperativa, FaixasModosEValorFixo)
{
    RegraCotas r;
    // The second band starts one cent after the first ends, so the bands neither overlap nor leave
    // a gap: 10000.00 earns 2 quotas and 10000.01 earns 3.
    r.faixas = {{Currency(0), Currency(10000), Currency(2)}, {Currency::deCentavos(1000001), Currency(30000), Currency(3)}};
    struct Caso {
        const char* nome;
        int modo;
        Currency valor, agregado, cotas;
    };
    // Mode 1 looks up the sum: 8000 + 4000 = 12000 is in the second band, 3 quotas. Mode 2 looks
    // up the two amounts apart and adds: 2 + 2 = 4. An amount above the last band, or another
    // mode, earns zero.
    const Caso casos[] = {
        {"soma na segunda faixa", 1, Currency(8000), Currency(4000), Currency(3)},
        {"valor e agregado na primeira, cada um", 2, Currency(8000), Currency(4000), Currency(4)},
        {"fim da faixa conta nela", 1, Currency(10000), Currency(), Currency(2)},
        {"um centavo acima do fim vai à faixa seguinte", 1, Currency(10000), Currency::deCentavos(1), Currency(3)},
        {"acima de todas", 1, Currency(40000), Currency(), Currency()},
        {"outro modo nenhuma", 9, Currency(8000), Currency(4000), Currency()},
    };
    for (const Caso& c : casos) {
        r.modo = c.modo;
        EXPECT_EQ(r.cotas(c.valor, c.agregado), c.cotas) << c.nome;
    }
    r.percFixo = Currency(2);
    // 2% of 30000 is 600. Without a value or without a percentage the result is nullopt, not an
    // amount of zero, so callers must test for it before using it.
    EXPECT_EQ(r.valorFixo(Currency(30000)), std::optional<Currency>(Currency(600)));
    EXPECT_EQ(r.valorFixo(Currency()), std::nullopt);
    r.percFixo = Currency();
    EXPECT_EQ(r.valorFixo(Currency(30000)), std::nullopt);
}
