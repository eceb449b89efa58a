// Service lines of a service order: completeness, price per engine type, totals of the service
// order and the note, the commission split exact to the cent and the commission view.
#include "framework/dmSYS.h"
#include "sales/ServicosNota.h"
#include "tests/sales/AmbienteVenda.h"

#include <gtest/gtest.h>

namespace {

struct ServicosNota : ::testing::Test {
    AmbienteVenda a;
    int tipoOs = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    int cli = a.cliente(QStringLiteral("CLIENTE OFICINA"));
    int mecanico = a.criaUsuario(QStringLiteral("MECANICO"), QStringLiteral("mec-1"), 1);
    int ajudante = a.criaUsuario(QStringLiteral("AJUDANTE"), QStringLiteral("aju-1"), 1);
    int os = 0;

    void SetUp() override
    {
        a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {tipoOs});
        a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, ALIQUOTAISS, CODCENTROCUSTO, CODPLANOCONTA) "
                                 "VALUES (1, 'TROCA DE OLEO', 80, 5, 1, 1)"));
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICO_DETALHE (CODENSSERVICO, CODSERVICOMOTOR, VALOR) VALUES (1, 2, 120)"));
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICO_DETALHE (CODENSSERVICO, CODSERVICOMOTOR, VALOR) VALUES (1, 3, 0)"));
        a.executa(QStringLiteral("INSERT INTO ENS_TERCEIRO (CODTERCEIRO, NOME) VALUES (9, 'RETIFICA SILVA')"));
        a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET COMISSAOSERVICO = 10, COMISSAOPECA = 2 WHERE ID_FUNCIONARIO IN (?, ?)"), {mecanico, ajudante});
        os = a.nota(tipoOs, cli, 0);
    }
    LinhaServico linha(const QString& tipo, double valor, double qtde = 1)
    {
        LinhaServico l;
        l.idMovimento = os;
        l.codServico = 1;
        l.tipo = tipo;
        l.idFuncionario = mecanico;
        l.codTerceiro = 9;
        l.valor = Currency::deTextoOuZero(QString::number(valor, 'f', 2));
        l.quantidade = qtde;
        return l;
    }
    QString totais()
    {
        return a.texto(QStringLiteral("SELECT OS.VALORSERVICO || '|' || OS.VALOREXTERNO || '|' || OS.VALORDESCONTOSERVICO || '|' || M.VALORNOTA "
                                      "FROM ENS_ORDEMSERVICO OS JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = OS.ID_MOVIMENTO WHERE OS.ID_MOVIMENTO = ?"),
                       {os});
    }
};

} // namespace

// The engine type's price when its row has one, else the service's own.
TEST_F(ServicosNota, PrecoPeloTipoDeMotor)
{
    EXPECT_EQ(PrecoServicoMotor(1, 2), Currency(120));
    EXPECT_EQ(PrecoServicoMotor(1, 3), Currency(80));   // its row says 0
    EXPECT_EQ(PrecoServicoMotor(1, 4), Currency(80));   // no row
    EXPECT_EQ(PrecoServicoMotor(1, 0), Currency(80));   // no engine type
}

// A line incomplete for its type is refused with the panel's message and nothing written.
TEST_F(ServicosNota, LinhaIncompletaPorTipo)
{
    struct Caso {
        const char* tipo;
        bool cadastrado;
        bool semExecutor;
        double valor;
        double qtde;
        bool zerado;
        const char* mensagem;
    } casos[] = {
        {"I", true, true, 10, 1, false, "Dados incompletos!!!\rServiço, Funcionário, Valor, Qte são obrigatórios!"},
        {"X", true, true, 10, 1, false, "Dados incompletos!!!\rServiço, Terceirizada, Valor, Qte são obrigatórios!"},
        {"R", true, true, 10, 0, false, "Dados incompletos!!!\rServiço, Valor, Qte são obrigatórios!"},
        {"I", true, false, 0, 1, false, "Dados incompletos!!!\rServiço, Funcionário, Valor, Qte são obrigatórios!"},
        {"I", true, false, 0, 1, true, ""},   // VE_SERVICO_ZERADO: a line of 0 passes
        {"S", false, false, 10, 1, false, "Dados incompletos!!!\rServiço, Qte, Funcionário, Valor, C.Custo e Pl.Conta são obrigatórios!"},
        {"R", true, true, 10, 2, false, ""},   // an apportioned line needs no performer
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.mensagem);
        a.parametro(QStringLiteral("VE_SERVICO_ZERADO"), c.zerado ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
        LinhaServico l = linha(QString::fromLatin1(c.tipo), c.valor, c.qtde);
        l.cadastrado = c.cadastrado;
        l.nome = QStringLiteral("SERVIÇO AVULSO");
        if (c.semExecutor) {
            l.idFuncionario = 0;
            l.codTerceiro = 0;
        }
        const qlonglong antes = a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOSOS")).toLongLong();
        const RecusaVenda r = GravaServico(l, false);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOSOS")).toLongLong(), antes + (r.mensagem.isEmpty() ? 1 : 0));
    }
    // In a quote a walk-in service needs no cost centre nor account.
    LinhaServico l = linha(QStringLiteral("I"), 10);
    l.cadastrado = false;
    l.nome = QStringLiteral("REGULAGEM");
    EXPECT_TRUE(GravaServico(l, true).mensagem.isEmpty());
    EXPECT_EQ(a.texto(QStringLiteral("SELECT S.CADASTRADO || '|' || COALESCE(S.CODENSSERVICO, 0) || '|' || A.NOME FROM ENS_SERVICOSOS S "
                                     "JOIN ENS_SERVICOAVULSO A ON A.ID_SERVICOSOS = S.ID_SERVICOSOS WHERE S.ID_SERVICOSOS = ?"),
                      {l.idServicoOS}),
              QStringLiteral("N|0|REGULAGEM"));
}

// Totals: internal and outside values, the header discount by its percentage, the discount per line
// (type 2) summed with a 0 percentage, and the note's value; the unused performer column cleared.
TEST_F(ServicosNota, TotaisDaOrdemENota)
{
    LinhaServico interno = linha(QStringLiteral("I"), 33.33, 3);   // 99,99
    ASSERT_TRUE(GravaServico(interno, false).mensagem.isEmpty());
    LinhaServico externo = linha(QStringLiteral("X"), 50);
    externo.precoCusto = Currency(30);
    ASSERT_TRUE(GravaServico(externo, false).mensagem.isEmpty());
    EXPECT_EQ(totais(), QStringLiteral("99.99|50.00|0.00|149.99"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COALESCE(ID_FUNCIONARIO, 0) || '|' || CODTERCEIRO || '|' || PRECOCUSTO || '|' || ALIQUOTAISS "
                                     "FROM ENS_SERVICOSOS WHERE ID_SERVICOSOS = ?"),
                      {externo.idServicoOS}),
              QStringLiteral("0|9|30.00|5.00"));
    // 10 % of the internal services, ties to the even cent: 9,999 → 10,00.
    a.executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET DESCPERCENTUALSERV = 10, VALORDESCONTOSERVICO = 1 WHERE ID_MOVIMENTO = ?"), {os});
    AtualizaTotaisServicos(os);
    EXPECT_EQ(totais(), QStringLiteral("99.99|50.00|10.00|139.99"));
    // Discount per line.
    a.executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET TIPODESCONTO = 2 WHERE ID_MOVIMENTO = ?"), {os});
    interno.desconto = Currency::deTextoOuZero(QStringLiteral("4,99"));
    ASSERT_TRUE(GravaServico(interno, false).mensagem.isEmpty());
    EXPECT_EQ(totais(), QStringLiteral("99.99|50.00|4.99|145.00"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT DESCPERCENTUALSERV FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?"), {os}).toDouble(), 0.0);
    // Back to the first type: the lines' discounts cleared.
    a.executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET TIPODESCONTO = 1, VALORDESCONTOSERVICO = 0 WHERE ID_MOVIMENTO = ?"), {os});
    AtualizaTotaisServicos(os, true);
    EXPECT_EQ(totais(), QStringLiteral("99.99|50.00|0.00|149.99"));
    ExcluiServico(externo.idServicoOS);
    EXPECT_EQ(totais(), QStringLiteral("99.99|0.00|0.00|99.99"));
    interno.desconto = Currency(200);
    EXPECT_EQ(GravaServico(interno, false).mensagem, QStringLiteral("O desconto do serviço não pode passar do seu valor!"));
}

// The split of a value by percentages sums to the value when they make 100 %.
TEST_F(ServicosNota, RateioExatoAoCentavo)
{
    struct Caso {
        const char* total;
        QList<double> percentuais;
        QStringList partes;
    } casos[] = {
        {"100.00", {33.333333, 33.333333, 33.333334}, {"33.33", "33.33", "33.34"}},
        {"0.05", {50, 50}, {"0.02", "0.03"}},         // 0,025 → 0,02 (even), the last takes the rest
        {"99.99", {70, 30}, {"69.99", "30.00"}},
        {"10.00", {40, 40}, {"4.00", "4.00"}},        // not 100 %: shares as they fall
    };
    for (const Caso& c : casos) {
        const QList<Currency> r = RateiaValor(Currency::deTextoOuZero(QString::fromLatin1(c.total)), c.percentuais);
        QStringList t;
        for (const Currency& v : r) t << v.paraTextoSql(2);
        EXPECT_EQ(t, c.partes) << c.total;
    }
}

// "Rateado": the split written with its bases (gross and net of the line's discount) summing
// exactly to the line; refused unless the shares make 100 %; the commission view pays each share,
// the internal line its performer, and nothing for "S/Comis." and outside lines.
TEST_F(ServicosNota, RateioDeComissaoEVisaoDeComissao)
{
    LinhaServico r = linha(QStringLiteral("R"), 33.33, 3);   // 99,99
    r.desconto = Currency::deTextoOuZero(QStringLiteral("9,99"));
    ASSERT_TRUE(GravaServico(r, false).mensagem.isEmpty());
    QList<ParteComissao> partes{{mecanico, 50, 10, {}, {}}, {ajudante, 30, 5, {}, {}}};
    EXPECT_EQ(GravaRateioComissao(r.idServicoOS, partes).mensagem, QStringLiteral("A soma dos percentuais da base deve ser 100%!"));
    partes = {{mecanico, 66.666667, 10, {}, {}}, {ajudante, 33.333333, 5, {}, {}}};
    ASSERT_TRUE(GravaRateioComissao(r.idServicoOS, partes).mensagem.isEmpty());
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(BASECALCULO || '/' || BASELIQUIDA, ' ') FROM (SELECT * FROM ENS_SERVICOCOMISSAO "
                                     "WHERE ID_SERVICOSOS = ? ORDER BY CODSERVICOCOMISSAO)"),
                      {r.idServicoOS}),
              QStringLiteral("66.66/60.00 33.33/30.00"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SUM(BASECALCULO) || '' FROM ENS_SERVICOCOMISSAO WHERE ID_SERVICOSOS = ?"), {r.idServicoOS}),
              QStringLiteral("99.99"));
    // A change of the line's value works the bases out again.
    r.valor = Currency(40);
    ASSERT_TRUE(GravaServico(r, false).mensagem.isEmpty());
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SUM(BASECALCULO) || '|' || SUM(BASELIQUIDA) FROM ENS_SERVICOCOMISSAO WHERE ID_SERVICOSOS = ?"),
                      {r.idServicoOS}),
              QStringLiteral("120.00|110.01"));

    LinhaServico interno = linha(QStringLiteral("I"), 100);
    interno.desconto = Currency(10);
    ASSERT_TRUE(GravaServico(interno, false).mensagem.isEmpty());
    LinhaServico semComissao = linha(QStringLiteral("S"), 100);
    ASSERT_TRUE(GravaServico(semComissao, false).mensagem.isEmpty());
    LinhaServico externo = linha(QStringLiteral("X"), 100);
    ASSERT_TRUE(GravaServico(externo, false).mensagem.isEmpty());
    // 73,34 × 10 % + 36,67 × 5 % (the split, 7,33 + 1,83) + 90,00 × 10 % (internal).
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SUM(COMISSAOSERV) || '' FROM VW_COMISSAO WHERE ID_MOVIMENTO = ?"), {os}), QStringLiteral("18.16"));
    // Goods: 2 % of the line less the note's discount percentage.
    a.item(os, a.mercadoria(QStringLiteral("FILTRO"), 50), 2, 50);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_USRVENDEDOR = ?, DESCONTOPERCENTUAL = 10 WHERE ID_MOVIMENTO = ?"), {mecanico, os});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SUM(COMISSAOMERC) || '' FROM VW_COMISSAO WHERE ID_MOVIMENTO = ?"), {os}), QStringLiteral("1.80"));
    // Deleting the line takes its split.
    ExcluiServico(r.idServicoOS);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOCOMISSAO WHERE ID_SERVICOSOS = ?"), {r.idServicoOS}).toInt(), 0);
}
