// Requisitions of a sale note: the working list kept line by line, the ordered checks of a line,
// kits at spread prices, and the confirmation under one number with returns spread over the
// earlier prices or sellers.
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/ui/Dialogos.h"
#include "platform/ui/DialogosRoteiro.h"
#include "sales/DescontoVenda.h"
#include "sales/Requisicao.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaEscolhePreco.h"
#include "sales/formVendaRequisitar.h"
#include "stock/RotinasEstoque.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/sales/CenarioJanelaVenda.h"

#include <QSqlQuery>

#include <QAction>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>

namespace {

struct Requisicao : ::testing::Test {
    AmbienteVenda a;
    int venda = a.tipoNota(QStringLiteral("VENDA"));
    int cli = a.cliente(QStringLiteral("OFICINA DO ZÉ"));
    int filtro = a.mercadoria(QStringLiteral("FILTRO DE OLEO"), 10, 100);
    int vela = a.mercadoria(QStringLiteral("VELA DE IGNICAO"), 12, 100);
    int nota = a.nota(venda, cli, 0);
    int joao = a.criaUsuario(QStringLiteral("JOAO"), QStringLiteral("j-1"), 1);
    int maria = a.criaUsuario(QStringLiteral("MARIA"), QStringLiteral("m-1"), 1);
    QStringList avisos;
    PerguntasRequisicao perguntas;

    void SetUp() override
    {
        perguntas.venda.mostra = [this](const RecusaVenda& r) { avisos << r.mensagem; };
    }
    ContextoRequisicao contexto(OperacaoRequisicao op = OperacaoRequisicao::Inclusao, int requisitante = -1)
    {
        ContextoRequisicao c;
        c.idMovimento = nota;
        c.operacao = op;
        c.idVendedor = a.usuario;
        c.idRequisitante = requisitante < 0 ? joao : requisitante;
        c.testaCredito = true;
        return c;
    }
    static LinhaRequisicao linha(int produto, double quantidade, const QString& preco)
    {
        LinhaRequisicao l;
        l.idMercadoria = produto;
        l.quantidade = quantidade;
        l.valor = Currency::deTextoOuZero(preco);
        return l;
    }
    ResultadoLinhaRequisicao salva(const ContextoRequisicao& c, EstadoRequisicao& e, LinhaRequisicao l) { return SalvaLinhaRequisicao(c, e, l, perguntas); }
    // The note's item lines as "quantity@price" (and total) in key order.
    QStringList itens(int requisicao = 0)
    {
        QStringList r;
        QSqlQuery q(a.db());
        q.prepare(QStringLiteral("SELECT QUANTIDADE, VALORMERCADORIA, VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                 "AND (? = 0 OR CODREQUISICAO = ?) ORDER BY ID_ITENSMOVIMENTO"));
        q.addBindValue(nota);
        q.addBindValue(requisicao);
        q.addBindValue(requisicao);
        q.exec();
        while (q.next())
            r << QStringLiteral("%1@%2=%3").arg(q.value(0).toDouble()).arg(q.value(1).toDouble(), 0, 'f', 2).arg(q.value(2).toDouble(), 0, 'f', 2);
        return r;
    }
    int linhasDeTrabalho() { return a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_MOVIMENTO = ?"), {nota}).toInt(); }
    void consignacao()
    {
        a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (77, 'VENDA CONSIGNADA')"));
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("77"));
        a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(venda));
    }
    // A kit of the given components (product, quantity per kit).
    int kit(const QString& nome, double preco, const QList<QPair<int, double>>& componentes)
    {
        if (!a.valor(QStringLiteral("SELECT COUNT(*) FROM EST_CLASSIFICACAO WHERE CODCLASSIFICACAOMER = 9")).toInt())
            a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, COMPONENTE) VALUES (9, 'KITS', 'S')"));
        a.parametro(QStringLiteral("ES_TRABALHA_KIT"), QStringLiteral("SIM"));
        const int id = a.mercadoria(nome, preco, 0);
        a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 9, PRECOCUSTO = 0 WHERE ID_MERCADORIA = ?"), {id});
        for (const auto& [comp, qt] : componentes)
            a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) VALUES (?, ?, ?, ?)"),
                      {a.sys.NovoCodigo(QStringLiteral("CODCOMPONENTE")), id, comp, qt});
        return id;
    }
};

} // namespace

// Confirmation: every line under one number, the working rows emptied, the note's totals updated;
// the same line as a return is written negative.
TEST_F(Requisicao, ConfirmacaoInclusaoEDevolucao)
{
    EstadoRequisicao e;
    const ContextoRequisicao inc = contexto();
    ASSERT_TRUE(salva(inc, e, linha(filtro, 2, QStringLiteral("10"))).gravada);
    ASSERT_TRUE(salva(inc, e, linha(vela, 4, QStringLiteral("12,5"))).gravada);
    EXPECT_EQ(TotaisDaRequisicao(inc).valor, Currency(70));
    const ResultadoRequisicao r = ConfirmaRequisicao(inc, e);
    ASSERT_GT(r.numero, 0) << r.recusa.mensagem.toStdString();
    EXPECT_EQ(itens(r.numero), (QStringList{QStringLiteral("2@10.00=20.00"), QStringLiteral("4@12.50=50.00")}));
    EXPECT_EQ(linhasDeTrabalho(), 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORMERCADORIAS || ' ' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}),
              QStringLiteral("70.00 70.00"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE CODREQUISICAO = ? AND ID_VENDEDOR = ? AND ID_REQUISITANTE = ?"),
                      {r.numero, a.usuario, joao})
                  .toInt(),
              2);

    const ContextoRequisicao dev = contexto(OperacaoRequisicao::Devolucao);
    ASSERT_TRUE(salva(dev, e, linha(filtro, 2, QStringLiteral("10"))).gravada);
    const ResultadoRequisicao d = ConfirmaRequisicao(dev, e);
    ASSERT_GT(d.numero, r.numero);
    EXPECT_EQ(itens(d.numero), QStringList{QStringLiteral("-2@10.00=-20.00")});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORNOTA || '' FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}), QStringLiteral("50.00"));
    // An empty list confirms nothing.
    EXPECT_EQ(ConfirmaRequisicao(dev, e).numero, 0);
}

// A consignment return is charged back at the earlier prices, highest first: 5 units over 3 at
// 12,00 and 4 at 10,00 give −3 at 12,00 (the row's key) and −2 at 10,00 (a new key). Operation 4
// marks every line as a withdrawal.
TEST_F(Requisicao, DevolucaoConsignadaEspalhadaPelosPrecos)
{
    consignacao();
    a.item(nota, filtro, 3, 12);
    a.item(nota, filtro, 4, 10);
    EstadoRequisicao e;
    ContextoRequisicao c = contexto(OperacaoRequisicao::Desistencia);
    c.testaCredito = false;
    LinhaRequisicao l = linha(filtro, 5, QStringLiteral("11"));
    ASSERT_TRUE(SalvaLinhaRequisicao(c, e, l, perguntas).gravada);
    const ResultadoRequisicao r = ConfirmaRequisicao(c, e);
    ASSERT_GT(r.numero, 0) << r.recusa.mensagem.toStdString();
    EXPECT_EQ(itens(r.numero), (QStringList{QStringLiteral("-3@12.00=-36.00"), QStringLiteral("-2@10.00=-20.00")}));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT MIN(ID_ITENSMOVIMENTO) FROM ENS_ITENSMOVIMENTO WHERE CODREQUISICAO = ?"), {r.numero}).toInt(), l.id);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE CODREQUISICAO = ? AND DESISTENCIA = 'S'"), {r.numero}).toInt(), 2);
}

// Outside a consignment business with VE_DEVOL_VEN_ORIG, a return goes back to each earlier
// seller at that seller's price, the window's seller as the requesting employee.
TEST_F(Requisicao, DevolucaoPeloVendedorOriginal)
{
    a.parametro(QStringLiteral("VE_DEVOL_VEN_ORIG"), QStringLiteral("SIM"));
    for (auto [vendedor, preco] : {std::pair{joao, 10.0}, std::pair{maria, 9.0}})
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                 "VALORMERCADORIA, VALORTOTAL, ID_VENDEDOR) VALUES (?, ?, ?, 2, 'M', ?, ?, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), nota, filtro, preco, preco * 2, vendedor});
    EstadoRequisicao e;
    const ContextoRequisicao c = contexto(OperacaoRequisicao::Devolucao);
    ASSERT_TRUE(salva(c, e, linha(filtro, 3, QStringLiteral("10"))).gravada);
    const ResultadoRequisicao r = ConfirmaRequisicao(c, e);
    ASSERT_GT(r.numero, 0);
    QSqlQuery q(a.db());
    q.prepare(QStringLiteral("SELECT ID_VENDEDOR, ID_REQUISITANTE, QUANTIDADE FROM ENS_ITENSMOVIMENTO WHERE CODREQUISICAO = ? ORDER BY ID_VENDEDOR"));
    q.addBindValue(r.numero);
    q.exec();
    QStringList linhas;
    while (q.next()) linhas << QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toDouble());
    QStringList esperado{QStringLiteral("%1/%2/-2").arg(joao).arg(a.usuario), QStringLiteral("%1/%2/-1").arg(maria).arg(a.usuario)};
    if (joao > maria) std::swap(esperado[0], esperado[1]);
    EXPECT_EQ(linhas, esperado);
}

// Kits: grouped, the kit row keeps its price and its components share it to the cent after their
// sale prices; a changed kit price re-spreads them; a kit not grouped leaves only its components.
TEST_F(Requisicao, KitsComPrecoEspalhadoAoCentavo)
{
    const int a30 = a.mercadoria(QStringLiteral("PECA A"), 30, 10);
    const int b70 = a.mercadoria(QStringLiteral("PECA B"), 70, 10);
    const int k = kit(QStringLiteral("KIT REVISAO"), 100, {{a30, 1}, {b70, 1}});
    perguntas.kitAgrupado = [] { return true; };
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET COMPORTAMENTO = 'P' WHERE ID_MERCADORIA = ?"), {k});
    EstadoRequisicao e;
    const ContextoRequisicao c = contexto();
    ASSERT_TRUE(salva(c, e, linha(k, 1, QStringLiteral("80"))).gravada);
    auto mostra = [&] {
        QStringList r;
        for (const LinhaRequisicao& l : LinhasRequisicao(c)) r << QStringLiteral("%1:%2:%3").arg(l.mercadoria, l.kit, l.total.formatado());
        return r;
    };
    EXPECT_EQ(mostra(), (QStringList{QStringLiteral("KIT REVISAO:S:80,00"), QStringLiteral("..........PECA A:I:24,00"),
                                     QStringLiteral("..........PECA B:I:56,00")}));
    // The kit's price changed to 120,00.
    LinhaRequisicao kitRow = LinhasRequisicao(c).first();
    kitRow.valor = Currency(120);
    ASSERT_TRUE(salva(c, e, kitRow).gravada);
    EXPECT_EQ(mostra().mid(1), (QStringList{QStringLiteral("..........PECA A:I:36,00"), QStringLiteral("..........PECA B:I:84,00")}));
    // Deleting one component: the kit row follows the other; deleting both deletes it.
    const QList<LinhaRequisicao> ls = LinhasRequisicao(c);
    ExcluiLinhaRequisicao(c, ls[1].id);
    EXPECT_EQ(mostra(), (QStringList{QStringLiteral("KIT REVISAO:S:84,00"), QStringLiteral("..........PECA B:I:84,00")}));
    ExcluiLinhaRequisicao(c, ls[2].id);
    EXPECT_TRUE(mostra().isEmpty());

    // Not grouped: only the components, three equal parts of 100,00 adding up to it.
    const int c1 = a.mercadoria(QStringLiteral("C1"), 10, 10), c2 = a.mercadoria(QStringLiteral("C2"), 10, 10),
              c3 = a.mercadoria(QStringLiteral("C3"), 10, 10);
    const int k3 = kit(QStringLiteral("KIT TRES"), 100, {{c1, 1}, {c2, 1}, {c3, 1}});
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET COMPORTAMENTO = 'P' WHERE ID_MERCADORIA = ?"), {k3});
    perguntas.kitAgrupado = [] { return false; };
    ASSERT_TRUE(salva(c, e, linha(k3, 1, QStringLiteral("100"))).gravada);
    EXPECT_EQ(mostra(), (QStringList{QStringLiteral("C1::33,34"), QStringLiteral("C2::33,33"), QStringLiteral("C3::33,33")}));
    EXPECT_EQ(TotaisDaRequisicao(c).valor, Currency(100));
    // Confirmed: the components' lines add up to the kit's price.
    const ResultadoRequisicao r = ConfirmaRequisicao(c, e);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SUM(VALORTOTAL) || '' FROM ENS_ITENSMOVIMENTO WHERE CODREQUISICAO = ?"), {r.numero}), QStringLiteral("100.00"));
}

TEST(RateioCentavos, PartesSomamOTotal)
{
    const struct {
        const char* total;
        QList<int> pesos;
        QStringList esperado;
    } casos[] = {
        {"80", {30, 70}, {"24,00", "56,00"}},
        {"100", {10, 10, 10}, {"33,34", "33,33", "33,33"}},
        {"0,05", {1, 1, 1}, {"0,02", "0,02", "0,01"}},
        {"10", {0, 0}, {"10,00", "0,00"}},
    };
    for (const auto& c : casos) {
        QList<Currency> pesos;
        for (int p : c.pesos) pesos << Currency(p);
        QStringList r;
        for (Currency v : RateiaEmCentavos(Currency::deTextoOuZero(QString::fromLatin1(c.total)), pesos)) r << v.formatado();
        EXPECT_EQ(r, c.esperado) << c.total;
    }
}

// The ordered checks of a line, each a refusal that stores nothing.
TEST_F(Requisicao, VerificacoesDaLinha)
{
    EstadoRequisicao e;
    // Repeated product.
    const ContextoRequisicao inc = contexto();
    ASSERT_TRUE(salva(inc, e, linha(filtro, 1, QStringLiteral("10"))).gravada);
    EXPECT_EQ(salva(inc, e, linha(filtro, 1, QStringLiteral("10"))).mensagem, QStringLiteral("Mercadoria já lançada!"));
    // …merged with VE_REQ_ACEITA_REP and VE_REQ_ACEITA_AGRU.
    a.parametro(QStringLiteral("VE_REQ_ACEITA_REP"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_REQ_ACEITA_AGRU"), QStringLiteral("SIM"));
    ASSERT_TRUE(salva(inc, e, linha(filtro, 2, QStringLiteral("10"))).gravada);
    ASSERT_EQ(LinhasRequisicao(inc).size(), 1);
    EXPECT_DOUBLE_EQ(LinhasRequisicao(inc).first().quantidade, 3);
    EXPECT_DOUBLE_EQ(LinhasRequisicao(inc).first().quantidadeAnterior, 1);
    AbandonaRequisicao(inc);

    // Below cost (cost is half the price): 4,99 for a cost of 5,00.
    EXPECT_EQ(salva(inc, e, linha(filtro, 1, QStringLiteral("4,99"))).mensagem, QStringLiteral("Preço de venda incompatível com o custo!"));
    // Classification not for sale.
    a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, TIPO) VALUES (3, 'C', 'C')"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 3 WHERE ID_MERCADORIA = ?"), {vela});
    a.parametro(QStringLiteral("ES_CLASSIFICACAO_F6"), QStringLiteral("AB"));
    a.parametro(QStringLiteral("VE_CLASSIF_SENHA"), QStringLiteral("*"));
    EXPECT_EQ(salva(inc, e, linha(vela, 1, QStringLiteral("12"))).mensagem, QStringLiteral("Classificação da mercadoria inválida para venda!!!"));
    // A return of 2 with a balance of 1.
    a.item(nota, filtro, 1, 12);
    const ResultadoLinhaRequisicao semSaldo = salva(contexto(OperacaoRequisicao::Devolucao), e, linha(filtro, 2, QStringLiteral("12")));
    EXPECT_TRUE(semSaldo.mensagem.startsWith(QStringLiteral("Não há Saldo desta Mercadoria para Devolução ou ")));
    EXPECT_TRUE(semSaldo.mensagem.endsWith(QStringLiteral("Saldo Máximo para devolução: 1")));
    EXPECT_EQ(linhasDeTrabalho(), 0);
}

// Consignment: a return cannot take back what is counted as sold; an inclusion above the product's
// maximum keeps the excess as sold, or is refused when the dialog is cancelled.
TEST_F(Requisicao, LimitesDaConsignacao)
{
    consignacao();
    EstadoRequisicao e;
    a.item(nota, filtro, 5, 10);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET QT_VENDIDA = 4 WHERE ID_MOVIMENTO = ?"), {nota});
    EXPECT_FALSE(salva(contexto(OperacaoRequisicao::Devolucao), e, linha(filtro, 3, QStringLiteral("10"))).gravada);
    ASSERT_FALSE(avisos.isEmpty());
    EXPECT_EQ(avisos.last(), QStringLiteral("Devolução ultrapassou o limite máximo permitido!\r\rQuantidade Máxima a ser devolvida: 1"));
    EXPECT_EQ(linhasDeTrabalho(), 0);

    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET MAXCONSIGNACAO = 6 WHERE ID_MERCADORIA = ?"), {vela});
    double excesso = 0;
    perguntas.maximoConsignacao = [&](double x) {
        excesso = x;
        return false;
    };
    EXPECT_FALSE(salva(contexto(), e, linha(vela, 10, QStringLiteral("12"))).gravada);
    EXPECT_EQ(excesso, 4);
    EXPECT_EQ(linhasDeTrabalho(), 0);
    perguntas.maximoConsignacao = [](double) { return true; };
    ASSERT_TRUE(salva(contexto(), e, linha(vela, 10, QStringLiteral("12"))).gravada);
    EXPECT_EQ(LinhasRequisicao(contexto()).first().qtVendida, 4);
}

// The discount check of a line below its list price (the product's own limit of 10 %): the minimum
// price taken, or the discount kept only with the right; a consignment return takes the price of
// the customer's last purchase.
TEST_F(Requisicao, DescontoDaLinhaEPrecoDaUltimaCompra)
{
    a.parametro(QStringLiteral("VE_DESCONTO_ITENS_VE"), QStringLiteral("1"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCONTO = 10 WHERE ID_MERCADORIA = ?"), {vela});
    EstadoRequisicao e;
    int resposta = 0;
    QStringList perguntas_;
    perguntas.venda.escolhe = [&](const QString& texto, const QStringList& botoes) {
        perguntas_ << texto + QLatin1Char('|') + botoes.value(1);
        return resposta;
    };
    const auto comLista = [](LinhaRequisicao l) {
        l.pvOriginal = Currency::deTextoOuZero(QStringLiteral("12"));
        return l;
    };
    resposta = 1;   // "Manter Desconto" without the right: refused, the list price back
    LinhaRequisicao l = comLista(linha(vela, 1, QStringLiteral("10")));
    EXPECT_FALSE(SalvaLinhaRequisicao(contexto(), e, l, perguntas).gravada);
    EXPECT_EQ(l.valor, Currency::deTextoOuZero(QStringLiteral("12")));
    EXPECT_EQ(linhasDeTrabalho(), 0);
    resposta = 2;   // the minimum price
    ASSERT_TRUE(salva(contexto(), e, comLista(linha(vela, 1, QStringLiteral("10")))).gravada);
    EXPECT_EQ(LinhasRequisicao(contexto()).first().valor, Currency::deTextoOuZero(QStringLiteral("10,80")));
    EXPECT_EQ(perguntas_.first(), QStringLiteral("Desconto máximo (10,00%) ultrapassado!|Pr.Mín.:10,80"));
    // Within the limit: no question.
    ASSERT_TRUE(salva(contexto(), e, comLista(linha(filtro, 1, QStringLiteral("12")))).gravada);
    EXPECT_EQ(perguntas_.size(), 2);
    AbandonaRequisicao(contexto());

    consignacao();
    a.parametro(QStringLiteral("VE_DESCONTO_ITENS_VE"), QString());
    a.parametro(QStringLiteral("VE_TIPONOTA_DEVOL"), QString::number(a.tipoNota(QStringLiteral("DEVOLUCAO"))));
    a.parametro(QStringLiteral("VE_PRC_DEV_ANT"), QStringLiteral("SIM"));
    for (const char* preco : {"9", "11"}) {
        const int antes = a.nota(venda, cli, 0);
        a.item(antes, vela, 2, QString::fromLatin1(preco).toDouble());
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE, DTEMISSAO = CURRENT_DATE - CAST(? AS INTEGER) WHERE ID_MOVIMENTO = ?"),
                  {preco[0] == '9' ? 10 : 2, antes});
    }
    a.item(nota, vela, 3, 12);
    const ContextoRequisicao dev = contexto(OperacaoRequisicao::Devolucao);
    ASSERT_TRUE(salva(dev, e, linha(vela, 1, QStringLiteral("12"))).gravada);
    EXPECT_EQ(LinhasRequisicao(dev).first().valor, Currency::deTextoOuZero(QStringLiteral("11")));
}

// Consignment: an inclusion of a product the customer bought before shows the purchases and asks
// (declined: nothing stored); a return shows the product's last launch on the note and whether the
// exchange period is over.
TEST_F(Requisicao, JaCompradoEUltimoLancamentoDaConsignacao)
{
    consignacao();
    a.parametro(QStringLiteral("VE_TESTAR_JAFOI"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PRAZO_TROCA2"), QStringLiteral("30"));
    const int antes = a.nota(venda, cli, 0);
    a.item(antes, vela, 2, 12);
    EstadoRequisicao e;
    QStringList perguntado;
    bool inclui = false;
    perguntas.jaComprado = [&](int c, int m, const QString& descricao) {
        EXPECT_EQ(c, cli);
        EXPECT_EQ(m, vela);
        perguntado << descricao;
        return inclui;
    };
    EXPECT_FALSE(salva(contexto(), e, linha(vela, 1, QStringLiteral("12"))).gravada);
    EXPECT_EQ(linhasDeTrabalho(), 0);
    inclui = true;
    EXPECT_TRUE(salva(contexto(), e, linha(vela, 1, QStringLiteral("12"))).gravada);
    EXPECT_TRUE(salva(contexto(), e, linha(filtro, 1, QStringLiteral("10"))).gravada);   // never bought: not asked
    EXPECT_EQ(perguntado, (QStringList{QStringLiteral("VELA DE IGNICAO"), QStringLiteral("VELA DE IGNICAO")}));
    AbandonaRequisicao(contexto());

    a.item(nota, filtro, 5, 10);
    const ContextoRequisicao dev = contexto(OperacaoRequisicao::Devolucao);
    const struct {
        int dias;
        QString prazo;
    } casos[] = {{40, QStringLiteral(" - 40dia(s) - Esgotado")}, {29, QStringLiteral(" - 29dia(s)")}, {0, QStringLiteral(" - hoje")}};
    for (const auto& c : casos) {
        a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTLANCAMENTO = CURRENT_DATE - CAST(? AS INTEGER) WHERE ID_MOVIMENTO = ?"), {c.dias, nota});
        ASSERT_TRUE(salva(dev, e, linha(filtro, 1, QStringLiteral("10"))).gravada) << c.dias;
        EXPECT_EQ(LinhasRequisicao(dev).first().prazo, QDate::currentDate().addDays(-c.dias).toString(QStringLiteral("dd/MM/yy")) + c.prazo);
        AbandonaRequisicao(dev);
    }
}

// The credit limit: 1000,00, open accounts 300,00, goods on the note 500,00 and a new line of 250,00
// pass it by 50,00; released by a password, the next lines ask no more and the confirmation
// records who released it.
TEST_F(Requisicao, LimiteDeCreditoLiberado)
{
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_INCABERTO_LIM"), QStringLiteral("SIM"));
    const int rico = a.cliente(QStringLiteral("CLIENTE COM LIMITE"), 1000);
    const int outra = a.nota(venda, rico, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {outra});
    a.conta(rico, outra, 300);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = 500, ID_CLIFOR = ? WHERE ID_MOVIMENTO = ?"), {rico, nota});
    EstadoRequisicao e;
    int pedidos = 0;
    perguntas.venda.direito = [&](const QString& d) {
        ++pedidos;
        EXPECT_EQ(d, QStringLiteral("Liberar compras acima do Limite"));
        sessao().TagFuncionario = maria;
        return true;
    };
    const ContextoRequisicao c = contexto();
    ASSERT_TRUE(salva(c, e, linha(vela, 20, QStringLiteral("12,5"))).gravada);
    ASSERT_FALSE(avisos.isEmpty());
    EXPECT_TRUE(avisos.last().startsWith(QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!\r")));
    EXPECT_TRUE(avisos.last().endsWith(QStringLiteral("(=)Valor Acima do Limite: 50,00"))) << avisos.last().toStdString();
    EXPECT_EQ(e.liberouCredito, maria);
    ASSERT_TRUE(salva(c, e, linha(filtro, 1, QStringLiteral("10"))).gravada);
    EXPECT_EQ(pedidos, 1);
    const ResultadoRequisicao r = ConfirmaRequisicao(c, e);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_OCORRENCIA WHERE DESCRICAO = ?"),
                      {QStringLiteral("LIBEROU REQUISIÇÃO Nº %1 ACIMA DO LIMITE DE CREDITO").arg(r.numero, 6, 10, QLatin1Char('0'))})
                  .toInt(),
              1);
}

// The checks of a line run in a fixed order: one consignment line that fails five of them is
// refused by each in turn as the cause before it is removed (classification, maximum consigned
// quantity, credit limit, below cost, grade stock). Released into a guaranteed sale, the line is
// stored with every unit counted as sold and the maximum consigned quantity is no longer asked.
TEST_F(Requisicao, VerificacoesEmOrdem)
{
    consignacao();
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PERGUNTA_LIM"), QStringLiteral("1"));
    a.parametro(QStringLiteral("ES_CLASSIFICACAO_F6"), QStringLiteral("AB"));
    a.parametro(QStringLiteral("VE_CLASSIF_SENHA"), QStringLiteral("*"));
    const int pouco = a.cliente(QStringLiteral("CLIENTE LIMITE 20"), 20);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = ? WHERE ID_MOVIMENTO = ?"), {pouco, nota});
    const int peca = a.mercadoria(QStringLiteral("PECA CONSIGNADA"), 12, 2);   // cost 6,00, 2 in stock
    a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, TIPO) VALUES (4, 'C', 'C')"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 4, MAXCONSIGNACAO = 2 WHERE ID_MERCADORIA = ?"), {peca});
    a.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), DireitoVendaSemEstoque, 1);

    QList<double> excessos;
    bool aceitaExcesso = false, liberaCredito = false;
    perguntas.maximoConsignacao = [&](double x) {
        excessos << x;
        return aceitaExcesso;
    };
    perguntas.venda.direito = [&](const QString&) {
        sessao().TagFuncionario = maria;
        return liberaCredito;
    };
    QStringList escolhas;
    perguntas.venda.escolhe = [&](const QString& texto, const QStringList&) {
        escolhas << texto;
        return 2;   // "Venda Garantida"
    };
    QString preco = QStringLiteral("5");
    // What each attempt said, first lines only: the warnings shown on the way, then the refusal.
    const auto tenta = [&](EstadoRequisicao& e) {
        avisos.clear();
        const int antes = int(a.dialogos.textos().size());
        const ResultadoLinhaRequisicao r = salva(contexto(), e, linha(peca, 5, preco));
        QStringList ditos = avisos + a.dialogos.textos().mid(antes);
        if (!r.mensagem.isEmpty()) ditos << r.mensagem;
        for (QString& d : ditos) d = d.section(QLatin1Char('\r'), 0, 0);
        return std::pair{r.gravada, ditos};
    };
    struct Passo {
        const char* causa;
        QStringList dito;
        std::function<void()> remove;
    };
    const Passo passos[] = {
        {"classificação", {QStringLiteral("Classificação da mercadoria inválida para venda!!!")},
         [&] { a.parametro(QStringLiteral("ES_CLASSIFICACAO_F6"), QStringLiteral("*")); }},
        {"máxima consignação", {}, [&] { aceitaExcesso = true; }},
        {"limite de crédito", {QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!"), QStringLiteral("Permissão para liberar compras acima do limite")},
         [&] { liberaCredito = true; }},
        // The limit is released on the way (the excess asked once more before it).
        {"abaixo do custo", {QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!"), QStringLiteral("Preço de venda incompatível com o custo!")},
         [&] { preco = QStringLiteral("12"); }},
        {"estoque da grade", {QStringLiteral("Estoque grade ficará negativo!"), QStringLiteral("Este perfil não tem permissão para lançar mercadorias cujo")},
         [&] { a.executa(QStringLiteral("UPDATE USR_ACESSO SET STATUS = 0 WHERE OPCAO = ?"), {DireitoVendaSemEstoque}); }},
    };
    EstadoRequisicao e;
    for (const Passo& p : passos) {
        const auto [gravada, dito] = tenta(e);
        EXPECT_FALSE(gravada) << p.causa;
        EXPECT_EQ(dito, p.dito) << p.causa;
        EXPECT_EQ(linhasDeTrabalho(), 0) << p.causa;
        p.remove();
    }
    // The excess over the maximum (5 − 2) was asked until the credit was released into a
    // guaranteed sale (the release asked how to add the lines), then no more.
    EXPECT_EQ(excessos, (QList<double>{3, 3, 3}));
    EXPECT_EQ(escolhas, QStringList{QStringLiteral("Adicionar ítens como:")});
    EXPECT_TRUE(e.vendaGarantida);
    EXPECT_EQ(e.liberouCredito, maria);

    const auto [gravada, dito] = tenta(e);
    ASSERT_TRUE(gravada);
    EXPECT_EQ(dito, QStringList{QStringLiteral("Estoque grade ficará negativo!")});   // warned, allowed by the right
    EXPECT_EQ(excessos.size(), 3);
    const LinhaRequisicao guardada = LinhasRequisicao(contexto()).value(0);
    EXPECT_EQ(guardada.quantidade, 5);
    EXPECT_EQ(guardada.qtVendida, 5);   // all of it a guaranteed sale, not only the excess
    EXPECT_EQ(guardada.valor, Currency(12));
}

// Kits by their behaviour: "D" of classification 3 always goes in as its components, "P" asks
// (grouped: the kit row and its components; not grouped: the components alone), any other goes
// grouped without asking. The components share the kit's price in every case.
TEST_F(Requisicao, KitPeloComportamento)
{
    const int pa = a.mercadoria(QStringLiteral("PECA A"), 30, 10), pb = a.mercadoria(QStringLiteral("PECA B"), 70, 10);
    const int k = kit(QStringLiteral("KIT"), 100, {{pa, 1}, {pb, 1}});
    a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, COMPONENTE) VALUES (3, 'KITS DESMEMBRADOS', 'S')"));
    struct Caso {
        int classificacao;
        const char* comportamento;
        bool agrupado;
        QStringList linhas;
        int perguntas;
    };
    const QStringList soItens{QStringLiteral("PECA A:24,00"), QStringLiteral("PECA B:56,00")};
    const QStringList agrupado{QStringLiteral("KIT:80,00"), QStringLiteral("..........PECA A:24,00"), QStringLiteral("..........PECA B:56,00")};
    const Caso casos[] = {{3, "D", true, soItens, 0}, {9, "D", true, agrupado, 0}, {9, "P", true, agrupado, 1},
                          {9, "P", false, soItens, 1}, {3, "N", false, agrupado, 0}};
    for (const Caso& c : casos) {
        a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = ?, COMPORTAMENTO = ? WHERE ID_MERCADORIA = ?"),
                  {c.classificacao, QString::fromLatin1(c.comportamento), k});
        int perguntado = 0;
        perguntas.kitAgrupado = [&] {
            ++perguntado;
            return c.agrupado;
        };
        EstadoRequisicao e;
        ASSERT_TRUE(salva(contexto(), e, linha(k, 1, QStringLiteral("80"))).gravada);
        QStringList linhas;
        for (const LinhaRequisicao& l : LinhasRequisicao(contexto())) linhas << l.mercadoria + QLatin1Char(':') + l.total.formatado();
        EXPECT_EQ(linhas, c.linhas) << c.classificacao << c.comportamento;
        EXPECT_EQ(perguntado, c.perguntas) << c.classificacao << c.comportamento;
        AbandonaRequisicao(contexto());
    }
}

// Rows left behind: listed for everyone, loaded only for their owner; leaving without saving
// deletes the owner's rows and frees the note's pending parts requests.
TEST_F(Requisicao, RecuperacaoEAbandono)
{
    EstadoRequisicao e;
    ASSERT_TRUE(salva(contexto(), e, linha(filtro, 1, QStringLiteral("10"))).gravada);
    const RecuperacaoRequisicao dono = RecuperacaoDaRequisicao(contexto());
    EXPECT_EQ(dono.aviso, QStringLiteral("Houve uma saída inesperada e alguns ítens não foram confirmados. A recuperação será automática "
                                         "através da senha do(s) requisitante(s):      JOAO"));
    EXPECT_TRUE(dono.semRecuperacao.isEmpty());
    const ContextoRequisicao outro = contexto(OperacaoRequisicao::Inclusao, maria);
    EXPECT_EQ(RecuperacaoDaRequisicao(outro).semRecuperacao,
              QStringLiteral("Não houve recuperação de ítens. Somente com a senha de um dos requisitantes: JOAO"));
    EXPECT_TRUE(LinhasRequisicao(outro).isEmpty());

    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_REQUISICAO2 (CODREQUISICAO2, CODITEMREQ, ID_MOVIMENTO, STATUS, ID_ITENSMOVIMENTO, "
                             "ID_MERCADORIA_LANC, QUANTIDADE_LANC) VALUES (1, 1, ?, 'P', ?, ?, 1)"),
              {nota, LinhasRequisicao(contexto()).first().id, filtro});
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_REQUISICAO2 (CODREQUISICAO2, CODITEMREQ, ID_MOVIMENTO, STATUS) VALUES (1, 2, ?, 'P')"), {nota});
    EXPECT_TRUE(AbandonaRequisicao(contexto()));
    EXPECT_EQ(linhasDeTrabalho(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_REQUISICAO2 WHERE ID_MOVIMENTO = ? AND STATUS = 'P' "
                                     "AND ID_ITENSMOVIMENTO IS NULL AND ID_MERCADORIA_LANC IS NULL"),
                      {nota})
                  .toInt(),
              2);
}

// A confirmation that cannot be written whole writes nothing: a return of goods another
// requisition took back meanwhile is refused and the working list stays to confirm again.
TEST_F(Requisicao, ConfirmacaoRecusadaDeixaAListaInteira)
{
    a.item(nota, filtro, 3, 10);
    EstadoRequisicao e;
    const ContextoRequisicao joaoDev = contexto(OperacaoRequisicao::Devolucao);
    const ContextoRequisicao mariaDev = contexto(OperacaoRequisicao::Devolucao, maria);
    ASSERT_TRUE(salva(joaoDev, e, linha(filtro, 2, QStringLiteral("10"))).gravada);
    EXPECT_FALSE(salva(joaoDev, e, linha(vela, 0, QStringLiteral("12"))).gravada);   // incomplete: not stored
    ASSERT_TRUE(salva(mariaDev, e, linha(filtro, 2, QStringLiteral("10"))).gravada);
    ASSERT_GT(ConfirmaRequisicao(mariaDev, e).numero, 0);
    const int antes = a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toInt();
    const ResultadoRequisicao r = ConfirmaRequisicao(joaoDev, e);
    EXPECT_EQ(r.numero, 0);
    EXPECT_TRUE(r.recusa.mensagem.endsWith(QStringLiteral("Saldo Máximo para devolução: 1"))) << r.recusa.mensagem.toStdString();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toInt(), antes);
    EXPECT_EQ(LinhasRequisicao(joaoDev).size(), 1);
}

// The price a typed product gets: the note kind's price type first (zero, the cost, the cost plus
// VE_MARGEM_PC), else the note's own price of the product (VE_MANTER_PRC_LANC, locked), the lowest
// price of the note's payment condition, the price type chosen before the requisition, the list
// price raised by the condition's rate; consumption material at its cost or list price.
TEST_F(Requisicao, PrecoDaLinhaDigitada)
{
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOCUSTO = 8 WHERE ID_MERCADORIA = ?"), {filtro});   // list price 10,00
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ATIVO, TIPO, TAXA) "
                             "VALUES (7, 'PRAZO', 1, 'S', 'A', 10)"));
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 7 WHERE ID_MOVIMENTO = ?"), {nota});
    const auto preco = [&](int produto, const QString& tipoItem = QStringLiteral("M"), int tipoPreco = 0) {
        ContextoRequisicao c = contexto();
        c.tipoItem = tipoItem;
        c.tipoPreco = tipoPreco;
        const PrecoLinhaRequisicao p = PrecoDaRequisicao(c, produto);
        return p.preco.formatado(2, false) + (p.travado ? QStringLiteral(" travado") : QString());
    };
    struct Caso {
        const char* tipoPreco;
        const char* margem;
        const char* esperado;
    };
    for (const Caso& k : {Caso{"V", "", "11,00"}, Caso{"Z", "30", "0,00"}, Caso{"C", "30", "8,00"}, Caso{"P", "25", "10,00"},
                          Caso{"P", "", "8,00"}, Caso{"P", "12,5", "9,00"}}) {
        a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPRECO = ? WHERE CODTIPONOTA = ?"), {QString::fromLatin1(k.tipoPreco), venda});
        a.parametro(QStringLiteral("VE_MARGEM_PC"), QString::fromLatin1(k.margem));
        EXPECT_EQ(preco(filtro), QString::fromUtf8(k.esperado)) << k.tipoPreco << " margem " << k.margem;
    }
    // Consumption material goes by its own rule, whatever the kind's price type.
    a.parametro(QStringLiteral("VE_MC_PRECOCUSTO"), QStringLiteral("SIM"));
    EXPECT_EQ(preco(filtro, QStringLiteral("S")), QStringLiteral("8,00"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPRECO = 'V' WHERE CODTIPONOTA = ?"), {venda});
    a.parametro(QStringLiteral("VE_MC_PRECOCUSTO"), QStringLiteral("NÃO"));
    EXPECT_EQ(preco(filtro, QStringLiteral("S")), QStringLiteral("10,00"));

    // The condition's price list, its lowest price; another condition's prices do not count.
    a.executa(QStringLiteral("INSERT INTO EST_TIPOPRECO (CODTIPOPRECO, NOME) VALUES (3, 'ATACADO')"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ATIVO, TIPO) VALUES (8, 'ATACADO', 1, 'S', 'V')"));
    for (const auto& [condicao, tipo, valor] : {std::tuple{7, 1, "13.40"}, std::tuple{7, 3, "12.90"}, std::tuple{8, 3, "9.90"}})
        a.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, ?, ?, ?)"),
                  {vela, condicao, tipo, QString::fromLatin1(valor)});
    EXPECT_EQ(preco(vela), QStringLiteral("12,90"));
    // The price type chosen before the requisition (VE_PRECO_AVULSO), for a product without a price
    // of the condition.
    a.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, 8, 3, 9.35)"),
              {filtro});
    EXPECT_EQ(preco(filtro, QStringLiteral("M"), 3), QStringLiteral("11,00"));
    a.parametro(QStringLiteral("VE_PRECO_AVULSO"), QStringLiteral("SIM"));
    EXPECT_EQ(preco(filtro, QStringLiteral("M"), 3), QStringLiteral("9,35"));
    EXPECT_EQ(preco(filtro), QStringLiteral("11,00"));
    // A product already on the note keeps its price there, locked.
    a.item(nota, filtro, 2, 9.75);
    EXPECT_EQ(preco(filtro), QStringLiteral("11,00"));
    a.parametro(QStringLiteral("VE_MANTER_PRC_LANC"), QStringLiteral("SIM"));
    EXPECT_EQ(preco(filtro), QStringLiteral("9,75 travado"));
    EXPECT_EQ(preco(vela), QStringLiteral("12,90"));
}

// The confirmation writes the note's changed figures to its audit, under the employee who
// authorised the requisition; a consignment note's accessories' total goes to its consignment row.
TEST_F(Requisicao, AuditoriaEAcessoriosDaConfirmacao)
{
    EstadoRequisicao e;
    ContextoRequisicao c = contexto();
    c.idAuditoria = maria;
    ASSERT_TRUE(salva(c, e, linha(filtro, 2, QStringLiteral("10"))).gravada);
    ASSERT_GT(ConfirmaRequisicao(c, e).numero, 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CAST(LIST(ALTERACAO, '|') AS VARCHAR(2000)) FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MOV' "
                                     "AND CODTABELA = ? AND CODUSUARIO = ?"),
                      {nota, maria}),
              QStringLiteral("VALORMERCADORIAS: 0,00 para 20,00\nVALORNOTA: 0,00 para 20,00"));

    consignacao();
    a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (55, 'ACESSORIOS')"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = 55 WHERE ID_MERCADORIA = ?"), {vela});
    a.parametro(QStringLiteral("VE_GRUPO_ACES"), QStringLiteral("55"));
    c.idAuditoria = 0;
    ASSERT_TRUE(salva(c, e, linha(vela, 3, QStringLiteral("12"))).gravada);
    ASSERT_GT(ConfirmaRequisicao(c, e).numero, 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORACESSORIO || '|' || DESCONTOACESSORIO FROM ENS_MOVIMENTO_CONSIGNACAO WHERE ID_MOVIMENTO = ?"), {nota}),
              QStringLiteral("36.00|0.00"));
    // No audit without an authorising employee.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO WHERE CODTABELA = ?"), {nota}).toInt(), 1);
}

namespace {

// The requisition window as the sale note's "Requisição" opens it.
struct JanelaRequisicao : CenarioJanelaVenda {
    int almox = a.criaUsuario(QStringLiteral("ALMOX"), QStringLiteral("alm-1"), 1);
    void SetUp() override
    {
        a.parametro(QStringLiteral("GE_TRABALHA_REQ"), QStringLiteral("SIM"));
        a.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Requisitar Peças"), 2);
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ATIVO, TIPO) VALUES (1, 'A VISTA', 1, 'S', 'V')"));
    }
    // A line typed in the entry panel: code, Enter, quantity, Enter, Enter through the price.
    static void digitaLinha(Tela& r, int produto, const QString& quantidade)
    {
        r.digita(QStringLiteral("edtCodigo"), QString::number(produto));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.focado(), QStringLiteral("edtQuantidade"));
        r.digita(QStringLiteral("edtQuantidade"), quantidade);
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
    }
    // Opens a stored note in the note window and presses "Requisição" with the store keeper's password.
    // `naAbertura` scripts what the requisition opens while it opens (before its own script runs).
    void requisita(int id, const std::function<void(Tela&)>& naRequisicao, const std::function<void()>& naAbertura = {})
    {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            a.dialogos.digita(QStringLiteral("alm-1"));
            a.dialogos.naJanela(Tela::roteiro(naRequisicao));
            if (naAbertura) naAbertura();
            t.clica(QStringLiteral("btnRequisicao"));
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
};

} // namespace

// From the main menu (F7): a new note saved without goods offers the requisition; the store
// keeper's password opens it, a line typed and confirmed reaches the note under its number, by the
// store keeper.
TEST_F(JanelaRequisicao, PeloMenuDaNota)
{
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("REQ.TXT"));
    a.parametro(QStringLiteral("VE_PORTA_REQ"), porta);
    a.parametro(QStringLiteral("VE_TIPO_IMP_REQ"), QStringLiteral("2"));
    PrincipalTeste principal(a);
    NovaNotaPelaLista(a.dialogos);   // F7 opens the sale list first
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("A VISTA"));
        a.dialogos.escolhe(1);   // "Requisitar mercadoria agora?"
        a.dialogos.digita(QStringLiteral("alm-1"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
            EXPECT_EQ(r.janela()->windowTitle(), QStringLiteral("Requisição de Mercadorias - Vendedor: ALMOX"));
            EXPECT_EQ(r.texto(QStringLiteral("lblCliente")), QStringLiteral("Cliente: JOÃO DA SILVA"));
            EXPECT_EQ(r.texto(QStringLiteral("lblOperacao")), QStringLiteral("Inclusão de Peças"));
            digitaLinha(r, caneta, QStringLiteral("4"));
            EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Produto")), QStringList{QStringLiteral("CANETA AZUL")});
            EXPECT_EQ(r.texto(QStringLiteral("lblVlrTotal")), QStringLiteral("Vlr.Total: R$ 10,00"));
            r.tecla(Qt::Key_Escape);   // the line being typed
            r.clica(QStringLiteral("btnConfirmar"));
        }));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Imprimir Requisição?"
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F7);
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT QUANTIDADE || '|' || VALORTOTAL || '|' || ID_REQUISITANTE || '|' || CODREQUISICAO "
                                     "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("4.00000|10.00|%1|%2").arg(almox).arg(a.sys.PegaCodigo(QStringLiteral("CODREQUISICAO")) - 1));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORNOTA || '' FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("10.00"));
    EXPECT_EQ(a.saldo(caneta), 96);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    // The confirmed requisition printed on the requisition printer after its question.
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Imprimir Requisição?")));
    QFile impresso(porta);
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(impresso.readAll());
    EXPECT_TRUE(texto.startsWith(QStringLiteral("REQUISICAO: %1").arg(a.sys.PegaCodigo(QStringLiteral("CODREQUISICAO")) - 1, 6, 10, QLatin1Char('0'))))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CANETA AZUL")));
}

// Lines typed and left behind (the program stopped): the next opening by the same employee
// says so and shows them; leaving without saving deletes them.
TEST_F(JanelaRequisicao, LinhasDeixadasVoltamAoMesmoRequisitante)
{
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    ContextoRequisicao c;
    c.idMovimento = id;
    c.idRequisitante = almox;
    for (int p : {caneta, caderno}) {
        LinhaRequisicao l;
        l.idMercadoria = p;
        l.mercadoria = p == caneta ? QStringLiteral("CANETA AZUL") : QStringLiteral("CADERNO UNIVERSITARIO");
        l.quantidade = 1;
        l.valor = Currency(2);
        GravaLinhaRequisicao(c, l);
    }
    a.dialogos.escolhe(1);   // the recovery message's "OK"
    requisita(id, [&](Tela& r) {
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Houve uma saída inesperada e alguns ítens não foram confirmados.")));
        EXPECT_TRUE(a.dialogos.textos().last().endsWith(QStringLiteral("ALMOX")));
        EXPECT_EQ(r.linhas(QStringLiteral("dbgProdutos")), 2);
        r.tecla(Qt::Key_Escape);   // the new line
        a.dialogos.escolhe(2);     // "Sair sem gravar"
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.textos().mid(a.dialogos.textos().size() - 1).value(0), QStringLiteral("Confirma ítens lançados nesta requisição?"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 0);
}

// The pickers before the window: with VE_REQ_VENDEDOR a seller must be chosen (cancelled:
// "Vendedor Obrigatório!" and nothing opens), and the one chosen names the window and sells the
// lines; with VE_PRECO_AVULSO the price type chosen prices the lines typed. The note's changed
// figures go to its audit under the store keeper whose password opened the requisition.
TEST_F(JanelaRequisicao, VendedorETipoDePrecoEscolhidosEAuditoria)
{
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    a.executa(QStringLiteral("INSERT INTO EST_TIPOPRECO (CODTIPOPRECO, NOME) VALUES (3, 'ATACADO')"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ATIVO, TIPO) VALUES (8, 'ATACADO', 1, 'S', 'V')"));
    a.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, 8, 3, 2.10)"),
              {caneta});
    a.parametro(QStringLiteral("VE_REQ_VENDEDOR"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PRECO_AVULSO"), QStringLiteral("SIM"));
    const int beto = a.criaUsuario(QStringLiteral("BETO"), QStringLiteral("b-1"), 1);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& v) { v.clica(QStringLiteral("btnCancelar")); }));
        t.clica(QStringLiteral("btnRequisicao"));
        EXPECT_EQ(a.dialogos.textos().value(a.dialogos.textos().size() - 1), QStringLiteral("Vendedor Obrigatório!"));
        EXPECT_FALSE(a.dialogos.janelas().contains(QStringLiteral("formVendaRequisitar")));

        a.dialogos.naJanela(Tela::roteiro([&](Tela& v) {
            const int b = v.coluna(QStringLiteral("grdVendedores"), QStringLiteral("Apelido")).indexOf(QStringLiteral("BETO"));
            v.clicaCelula(QStringLiteral("grdVendedores"), b, QStringLiteral("Apelido"));
            v.clica(QStringLiteral("btnConfirmar"));
        }));
        a.dialogos.digita(QStringLiteral("alm-1"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& p) {
            const int l = p.coluna(QStringLiteral("dbgTipoPreco"), QStringLiteral("Tipo de Preço")).indexOf(QStringLiteral("ATACADO"));
            p.clicaCelula(QStringLiteral("dbgTipoPreco"), l, QStringLiteral("Tipo de Preço"));
            p.tecla(Qt::Key_Return);
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
            EXPECT_EQ(r.janela()->windowTitle(), QStringLiteral("Requisição de Mercadorias - Vendedor: BETO"));
            digitaLinha(r, caneta, QStringLiteral("4"));
            EXPECT_EQ(r.texto(QStringLiteral("lblVlrTotal")), QStringLiteral("Vlr.Total: R$ 8,40"));
            r.tecla(Qt::Key_Escape);
            r.clica(QStringLiteral("btnConfirmar"));
        }));
        t.clica(QStringLiteral("btnRequisicao"));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    TipoPrecoEscolhido() = 0;
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORMERCADORIA || '|' || ID_VENDEDOR || '|' || ID_REQUISITANTE FROM ENS_ITENSMOVIMENTO "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("2.10000|%1|%2").arg(beto).arg(almox));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CAST(LIST(ALTERACAO, '|') AS VARCHAR(2000)) FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MOV' "
                                     "AND CODTABELA = ? AND CODUSUARIO = ?"),
                      {id, almox}),
              QStringLiteral("VALORMERCADORIAS: 0,00 para 8,40\nVALORNOTA: 0,00 para 8,40"));
}

// A consignment inclusion on a note whose balance date has passed: "Balanço vencido!", the release
// right asked with a password, the occurrence written under the employee who released it, then the
// requisition goes on; the release refused (no password typed) opens nothing.
TEST_F(JanelaRequisicao, ConsignacaoComBalancoVencido)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (77, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("77"));
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(venda));
    a.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Liberar Venda ou Devolução Bloqueada"), 2);
    const int gerente = a.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("g-1"), 1);
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1, DTBALANCO = CURRENT_DATE - 1 WHERE ID_MOVIMENTO = ?"), {id});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        a.dialogos.digita(QStringLiteral("alm-1"));
        a.dialogos.digita(std::nullopt);   // the release's password prompt cancelled
        t.clica(QStringLiteral("btnRequisicao"));
        EXPECT_FALSE(a.dialogos.janelas().contains(QStringLiteral("formVendaRequisitar")));

        a.dialogos.digita(QStringLiteral("alm-1"));
        a.dialogos.digita(QStringLiteral("g-1"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
            digitaLinha(r, caneta, QStringLiteral("2"));
            r.tecla(Qt::Key_Escape);
            r.clica(QStringLiteral("btnConfirmar"));
        }));
        t.clica(QStringLiteral("btnRequisicao"));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.dialogos.textos().count(QStringLiteral("Balanço vencido!")), 2);
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("A requisição de mercadorias foi liberada!")));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 1);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_OCORRENCIA WHERE CODTABELA = ? AND CODUSUARIO = ? AND "
                                     "DESCRICAO = 'LIBEROU REQUISIÇÃO COM BALANÇO VENCIDO'"),
                      {id, gerente})
                  .toInt(),
              1);
}

// Fast scanning (VE_GRADE_ALFA): only the code field; each label read (product id and grade name,
// 45UN read as 000045UN) is one unit stored at once at the note's price; a bad code or a product
// without that grade reads nothing; Esc asks to confirm the list.
TEST_F(JanelaRequisicao, LeituraRapidaPorEtiqueta)
{
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (950, 'UN', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (951, 'AZ', 'S')"));
    for (int g : {950, 951}) a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 10)"), {caneta, g});
    EXPECT_EQ(CodigoLeituraRapida(QStringLiteral("45UN")), QStringLiteral("000045UN"));
    EXPECT_EQ(CodigoLeituraRapida(QStringLiteral("000045AZ")), QStringLiteral("000045AZ"));
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    const QString codigo = QString::number(caneta).rightJustified(6, QLatin1Char('0'));
    a.dialogos.escolhe(1);   // Esc: "Confirmar"
    requisita(id, [&](Tela& r) {
        EXPECT_FALSE(r.visivel(QStringLiteral("edtQuantidade")));
        EXPECT_FALSE(r.visivel(QStringLiteral("btnSalvarProd")));
        for (const QString& lido : {QString::number(caneta) + QStringLiteral("UN"), codigo + QStringLiteral("UN"), codigo + QStringLiteral("AZ"),
                                    QStringLiteral("ABCUN"), QStringLiteral("999999UN"), codigo + QStringLiteral("VD")}) {
            r.digita(QStringLiteral("edtCodigo"), lido);
            r.tecla(Qt::Key_Return);
            EXPECT_TRUE(r.texto(QStringLiteral("edtCodigo")).isEmpty()) << lido.toStdString();
            EXPECT_EQ(r.focado(), QStringLiteral("edtCodigo"));
        }
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Produto")),
                  (QStringList{QStringLiteral("CANETA AZUL"), QStringLiteral("CANETA AZUL"), QStringLiteral("CANETA AZUL")}));
        EXPECT_EQ(r.texto(QStringLiteral("lblVlrTotal")), QStringLiteral("Vlr.Total: R$ 7,50"));
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    const QStringList t = a.dialogos.textos();
    EXPECT_TRUE(t.contains(QStringLiteral("Código Inválido!")));
    EXPECT_EQ(t.count(QStringLiteral("Código não encontrado!")), 2);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CODGRADE || ':' || QUANTIDADE || '@' || VALORMERCADORIA, ',') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {id}),
              QStringLiteral("950:1.00000@2.50000,950:1.00000@2.50000,951:1.00000@2.50000"));
}

// Goods scanned back on a return note that does not hold them: "Últimas Vendas" lists the sales of
// the product in the window of VE_PRZ_TROCA_TELA days (consignment notes only when ticked), the
// days since each; the sale picked becomes the unit's origin, at that sale's gross price. Esc there
// asks whether to go on without an origin.
TEST_F(JanelaRequisicao, DevolucaoPelaUltimaVenda)
{
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PRZ_TROCA_TELA"), QStringLiteral("30"));
    a.parametro(QStringLiteral("VE_PRAZO_TROCA"), QStringLiteral("7"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (950, 'UN', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, 950, 10)"), {caneta});
    const int consignada = a.tipoNota(QStringLiteral("CONSIGNADA"));
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(consignada));
    const int devolucao = a.tipoNota(QStringLiteral("DEVOLUCAO"));
    a.parametro(QStringLiteral("VE_TIPONOTA_DEVOL"), QString::number(devolucao));
    // Three earlier sales of the pen: 10 and 40 days ago, and a consignment 5 days ago.
    const auto venda_ = [&](int tipo, int dias, double preco) {
        const int n = a.nota(tipo, cli, 0);
        a.item(n, caneta, 1, preco);
        a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = ?, PRECOBRUTO = ? WHERE ID_MOVIMENTO = ?"),
                  {QDate::currentDate().addDays(-dias), QString::number(preco, 'f', 2), n});
        return n;
    };
    const int recente = venda_(venda, 10, 2.30);
    venda_(venda, 40, 2.10);
    venda_(consignada, 5, 2.40);
    const int id = a.nota(devolucao, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    const QString codigo = QString::number(caneta).rightJustified(6, QLatin1Char('0')) + QStringLiteral("UN");
    a.dialogos.escolhe(2);   // "&Devolver"
    requisita(id, [&](Tela& r) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& u) {
            EXPECT_EQ(u.janela()->windowTitle(), QStringLiteral("Últimas Vendas"));
            EXPECT_EQ(u.texto(QStringLiteral("sePrazo")), QStringLiteral("7"));
            EXPECT_EQ(u.coluna(QStringLiteral("dbgCardex"), QStringLiteral("Nº Dias Compra")), QStringList{QStringLiteral("10 dia(s)")});
            u.clica(QStringLiteral("chbCond"));
            EXPECT_EQ(u.linhas(QStringLiteral("dbgCardex")), 2);
            u.clica(QStringLiteral("chbCond"));
            u.digita(QStringLiteral("seDias"), QStringLiteral("60"));
            u.clica(QStringLiteral("sbFiltra"));
            EXPECT_EQ(u.coluna(QStringLiteral("dbgCardex"), QStringLiteral("Pr.Unitário")), (QStringList{QStringLiteral("2,10"), QStringLiteral("2,30")}));
            u.clicaCelula(QStringLiteral("dbgCardex"), 1, QStringLiteral("Nº Nota"));
            u.tecla(Qt::Key_Return);
        }));
        r.digita(QStringLiteral("edtCodigo"), codigo);
        r.tecla(Qt::Key_Return);
        // No sale picked: going on without an origin.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& u) { u.tecla(Qt::Key_Escape); }));
        a.dialogos.responde(Dialogos::Resposta::Sim);
        r.digita(QStringLiteral("edtCodigo"), codigo);
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.linhas(QStringLiteral("dbgProdutos")), 2);
        a.dialogos.escolhe(1);   // "Confirmar"
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Movimento de origem não localizado! Prosseguir?")));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(QUANTIDADE || '@' || VALORMERCADORIA || '<' || COALESCE(ID_MOVIMENTOORIGEM, 0), ',') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {id}),
              QStringLiteral("-1.00000@2.30000<%1,-1.00000@2.50000<0").arg(recente));
}

// Gift goods scanned back on a return note come back against the coupon of their gift note: a
// number of no gift note and a wrong security code are refused in "Cupom Desconto", the right
// coupon makes the gift note the line's origin; a second unit finds the coupon's only unit already
// in the requisition, and once confirmed the coupon has none left.
TEST_F(JanelaRequisicao, DevolucaoPeloCupomPresente)
{
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (950, 'UN', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, 950, 10)"), {caneta});
    a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (60, 'PRESENTES')"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = 60 WHERE ID_MERCADORIA = ?"), {caneta});
    a.parametro(QStringLiteral("ES_GRUPO_PRESENTE"), QStringLiteral("60"));
    const int presente = a.tipoNota(QStringLiteral("PRESENTE"));
    a.parametro(QStringLiteral("VE_TIPONOTA_PRESENTE"), QString::number(presente));
    const int devolucao = a.tipoNota(QStringLiteral("DEVOLUCAO"));
    a.parametro(QStringLiteral("VE_TIPONOTA_DEVOL"), QString::number(devolucao));
    const int notaPresente = a.nota(presente, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '004321' WHERE ID_MOVIMENTO = ?"), {notaPresente});
    a.item(notaPresente, caneta, 1, 2.5);
    const QString cupom = GeraCodigoCupom(QStringLiteral("004321"), cli);
    ASSERT_EQ(cupom.size(), 12);
    const QString outroCodigo = cupom.left(6) + (cupom.mid(6) == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000"));
    const int id = a.nota(devolucao, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    const QString codigo = QString::number(caneta).rightJustified(6, QLatin1Char('0')) + QStringLiteral("UN");
    const QString usado = QStringLiteral("Cupom desconto para esta mercadoria já utilizado!\r\r");
    a.dialogos.escolhe(2);   // "&Devolver"
    requisita(id, [&](Tela& r) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
            EXPECT_EQ(c.janela()->windowTitle(), QStringLiteral("Cupom Desconto"));
            c.digita(QStringLiteral("edtCodigo"), QStringLiteral("009999") + cupom.mid(6));
            c.clica(QStringLiteral("BitBtn1"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Número inválido!"));
            EXPECT_TRUE(c.janela()->isVisible());
            c.digita(QStringLiteral("edtCodigo"), outroCodigo);
            c.clica(QStringLiteral("BitBtn1"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Código Segurança inválido!"));
            c.digita(QStringLiteral("edtCodigo"), cupom);
            c.tecla(Qt::Key_Return);   // on to "Confirma"
            c.tecla(Qt::Key_Return);
        }));
        r.digita(QStringLiteral("edtCodigo"), codigo);
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.linhas(QStringLiteral("dbgProdutos")), 1);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
            c.digita(QStringLiteral("edtCodigo"), cupom);
            c.clica(QStringLiteral("BitBtn1"));
            EXPECT_EQ(a.dialogos.textos().last(), usado + QStringLiteral("- Mercadoria já inserida nesta requisição! \r\r"));
            c.clica(QStringLiteral("BitBtn2"));
        }));
        r.digita(QStringLiteral("edtCodigo"), codigo);
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.linhas(QStringLiteral("dbgProdutos")), 1);
        a.dialogos.escolhe(1);   // "Confirmar"
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(QUANTIDADE || '<' || COALESCE(ID_MOVIMENTOORIGEM, 0), ',') FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("-1.00000<%1").arg(notaPresente));
    EXPECT_EQ(VerificaCupomPresente(cupom, caneta, 0).recusa, usado);
    EXPECT_EQ(VerificaCupomPresente(cupom, caderno, 0).recusa, QStringLiteral("Produto não encontrado neste cupom desconto!"));
}

namespace {

// Whether the grid draws cell (linha, coluna) with some pixel of exactly `cor` (the text's own
// colour: anti-aliasing blends only the glyphs' edges), selected or not.
bool pintaCom(QAbstractItemView* grade, int linha, int coluna, const QColor& cor, bool selecionada)
{
    const QModelIndex i = grade->model()->index(linha, coluna);
    QStyleOptionViewItem opcao;
    opcao.initFrom(grade->viewport());
    opcao.rect = QRect(0, 0, 160, 24);
    opcao.state = QStyle::State_Enabled | QStyle::State_Active | (selecionada ? QStyle::State_Selected : QStyle::State_None);
    QImage imagem(opcao.rect.size(), QImage::Format_RGB32);
    imagem.fill(selecionada ? grade->palette().color(QPalette::Highlight) : Qt::white);
    {
        QPainter p(&imagem);
        grade->itemDelegateForIndex(i)->paint(&p, opcao, i);
    }
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (imagem.pixelColor(x, y) == cor) return true;
    return false;
}

} // namespace

// The list with grades: the product and grade code first, the grade instead of the requester, the
// vehicle and price columns; a kit row drawn in green, its component in 5963822, a plain line in
// neither, and a selected row white.
TEST_F(JanelaRequisicao, ColunasECoresDaLista)
{
    a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    ContextoRequisicao c;
    c.idMovimento = id;
    c.idRequisitante = almox;
    struct {
        int produto;
        const char* kit;
        int idKit;
        const char* codigoGrade;
    } linhas[] = {{caneta, "S", 0, "0000101"}, {caderno, "I", 1, "0000201"}, {caneta, "", 0, "0000102"}};
    for (const auto& d : linhas) {
        LinhaRequisicao l;
        l.idMercadoria = d.produto;
        l.mercadoria = d.produto == caneta ? QStringLiteral("CANETA AZUL") : QStringLiteral("CADERNO UNIVERSITARIO");
        l.codMerGrade = QLatin1String(d.codigoGrade);
        l.grade = QStringLiteral("AZUL");
        l.quantidade = 1;
        l.valor = Currency(2);
        l.kit = QLatin1String(d.kit);
        l.idKit = d.idKit;
        l.placa = QStringLiteral("ABC1D23");
        l.renavam = QStringLiteral("12345678901");
        GravaLinhaRequisicao(c, l);
    }
    a.dialogos.escolhe(1);   // the recovery message's "OK"
    requisita(id, [&](Tela& r) {
        EXPECT_EQ(r.titulos(QStringLiteral("dbgProdutos")),
                  (QStringList{QStringLiteral("Código"), QStringLiteral("Cód. Produto"), QStringLiteral("Produto"), QStringLiteral("Qte"),
                               QStringLiteral("Valor"), QStringLiteral("Total"), QStringLiteral("Grade"), QStringLiteral("Placa"),
                               QStringLiteral("Renavam"), QStringLiteral("Cidade"), QStringLiteral("DESCONTOMAX"), QStringLiteral("PVORIGINAL")}));
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Código")),
                  (QStringList{QStringLiteral("0000101"), QStringLiteral("0000201"), QStringLiteral("0000102")}));
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Placa")), QStringList(3, QStringLiteral("ABC1D23")));
        auto* g = r.widget<QAbstractItemView>(QStringLiteral("dbgProdutos"));
        ASSERT_NE(g, nullptr);
        const QColor verde(0, 128, 0), doKit(46, 0, 91);
        const struct {
            int linha;
            bool verde, doKit;
        } casos[] = {{0, true, false}, {1, false, true}, {2, false, false}};
        for (const auto& k : casos) {
            EXPECT_EQ(pintaCom(g, k.linha, 2, verde, false), k.verde) << k.linha;
            EXPECT_EQ(pintaCom(g, k.linha, 2, doKit, false), k.doKit) << k.linha;
            EXPECT_TRUE(pintaCom(g, k.linha, 2, Qt::white, true)) << k.linha;
        }
        r.tecla(Qt::Key_Escape);   // the new line
        a.dialogos.escolhe(2);     // "Sair sem gravar"
        r.tecla(Qt::Key_Escape);
    });
}

// "Preço Unitário" of a line on a note whose goods come by requisition: every line of the product
// gets the new price, the note's total follows and the change is audited.
TEST_F(JanelaRequisicao, PrecoUnitarioDaLinha)
{
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    a.item(id, caneta, 1, 2.5);
    a.item(id, caneta, 2, 2.5);
    a.item(id, caderno, 1, 20);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("Alterar"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& p) {
            EXPECT_EQ(p.janela()->windowTitle(), QStringLiteral("CANETA AZUL"));
            EXPECT_EQ(p.texto(QStringLiteral("dbeNovoPreco")), QStringLiteral("2,50"));
            p.digita(QStringLiteral("dbeNovoPreco"), QStringLiteral("3,00"));
            p.clica(QStringLiteral("btnConfirmaNovoPreco"));
        }));
        t.clica(QStringLiteral("sbGridAlteraProd"));
        // "A&grupar": one row per product; a double click on the notebook's row changes its price.
        t.clica(QStringLiteral("btnAgrupar"));
        EXPECT_EQ(t.texto(QStringLiteral("btnAgrupar")), QStringLiteral("Desagrupar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgAgrupado"), QStringLiteral("Saldo")), (QStringList{QStringLiteral("1,00"), QStringLiteral("3,00")}));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& p) {
            EXPECT_EQ(p.janela()->windowTitle(), QStringLiteral("CADERNO UNIVERSITARIO"));
            p.digita(QStringLiteral("dbeNovoPreco"), QStringLiteral("21,00"));
            p.clica(QStringLiteral("btnConfirmaNovoPreco"));
        }));
        t.clicaCelula(QStringLiteral("dbgAgrupado"), 0, QStringLiteral("Produto"));
        QTest::mouseDClick(t.widget<QTableView>(QStringLiteral("dbgAgrupado"))->viewport(), Qt::LeftButton, {},
                           t.widget<QTableView>(QStringLiteral("dbgAgrupado"))->visualRect(
                               t.widget<QTableView>(QStringLiteral("dbgAgrupado"))->model()->index(0, 2)).center());
        Tela::processa();
        t.clica(QStringLiteral("btnAgrupar"));
        EXPECT_FALSE(t.visivel(QStringLiteral("dbgAgrupado")));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(VALORTOTAL, ' ') FROM (SELECT VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                     "ORDER BY ID_ITENSMOVIMENTO)"),
                      {id}),
              QStringLiteral("3.00 6.00 21.00"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORNOTA || '' FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("30.00"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO WHERE CODTABELA = ? AND ALTERACAO = ?"),
                      {id, QStringLiteral("Pr.Mercadoria CANETA AZUL: 2,50 para 3,00")})
                  .toInt(),
              1);
    // Lowered below the condition's price without the right: refused, the minimum offered.
    PerguntasVenda semDireito;
    semDireito.direitoDoPerfil = [](const QString&) { return -1; };
    const int linha = a.valor(QStringLiteral("SELECT MIN(ID_ITENSMOVIMENTO) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt();
    const ResultadoNovoPreco r = GravaNovoPrecoLinha(id, linha, Currency(2), semDireito);
    EXPECT_FALSE(r.gravado);
    EXPECT_EQ(r.recusa.mensagem, QStringLiteral("Alteração de preço \"à menor\" bloqueada!"));
    EXPECT_EQ(r.minimo, Currency::deTextoOuZero(QStringLiteral("2,5")));
}

// The kinds of code a line is typed by (VE_CODIGO_PREFERIDO 4: barcodes under "Código", the
// product's number under "Cód.Alternativo", Space switching them; a short number read as the
// product's with VE_BARRA_MISTURADA; "3*code" three units), and a product found by the start of its
// description, its code shown by the product's number. Wrong codes are refused with the field kept.
TEST_F(JanelaRequisicao, TiposDeCodigoEBuscaPelaDescricao)
{
    a.parametro(QStringLiteral("VE_CODIGO_BARRA"), QString::number(a.tipoCodigoBarras));
    a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("4"));
    a.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("999999"));
    a.parametro(QStringLiteral("VE_REQ_ACEITA_REP"), QStringLiteral("SIM"));
    const int regua = a.mercadoria(QStringLiteral("REGUA 30CM"), 4, 10, QStringLiteral("7891000100"));
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    a.dialogos.escolhe(1);   // Esc: "Confirmar"
    requisita(id, [&](Tela& r) {
        EXPECT_EQ(r.texto(QStringLiteral("lblCodigo")), QStringLiteral("Código"));
        // A barcode that is not one, then the product's number read as a barcode.
        for (const QString& errado : {QStringLiteral("7890000"), QString::number(caneta)}) {
            r.digita(QStringLiteral("edtCodigo"), errado);
            r.tecla(Qt::Key_Return);
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Código de Barra Inválido!"));
            EXPECT_EQ(r.focado(), QStringLiteral("edtCodigo"));
        }
        r.digita(QStringLiteral("edtCodigo"), QStringLiteral("3*7891000100"));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("dbeProduto")), QStringLiteral("REGUA 30CM"));
        EXPECT_EQ(r.texto(QStringLiteral("edtQuantidade")), QStringLiteral("3"));
        EXPECT_EQ(r.texto(QStringLiteral("edtPreco")), QStringLiteral("4,00"));
        EXPECT_EQ(r.focado(), QStringLiteral("edtQuantidade"));
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        // Space: the product's number under "Cód.Alternativo", never typed into the code.
        r.digita(QStringLiteral("edtCodigo"), QString());
        r.tecla(Qt::Key_Space);
        EXPECT_EQ(r.texto(QStringLiteral("lblCodigo")), QStringLiteral("Cód.Alternativo"));
        EXPECT_EQ(r.texto(QStringLiteral("edtCodigo")), QString());
        r.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("dbeProduto")), QStringLiteral("CANETA AZUL"));
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("lblCodigo")), QStringLiteral("Código"));   // each line starts on the preferred kind
        // A description: the products it begins; none found says so.
        r.digita(QStringLiteral("dbeProduto"), QStringLiteral("LAPIS"));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Mercadoria não encontrada!"));
        EXPECT_EQ(r.focado(), QStringLiteral("edtCodigo"));
        r.digita(QStringLiteral("dbeProduto"), QStringLiteral("cader"));
        EXPECT_EQ(r.texto(QStringLiteral("dbeProduto")), QStringLiteral("CADER"));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("dbeProduto")), QStringLiteral("CADERNO UNIVERSITARIO"));
        EXPECT_EQ(r.texto(QStringLiteral("edtPreco")), QStringLiteral("20,00"));
        EXPECT_EQ(r.focado(), QStringLiteral("edtQuantidade"));
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        // Mixed codes: a short number is the product's even under "Código".
        a.parametro(QStringLiteral("VE_BARRA_MISTURADA"), QStringLiteral("SIM"));
        r.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("dbeProduto")), QStringLiteral("CANETA AZUL"));
        r.digita(QStringLiteral("edtQuantidade"), QStringLiteral("2"));
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qte")),
                  (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}));
        r.tecla(Qt::Key_Escape);
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || CAST(QUANTIDADE AS INTEGER), ',') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {id}),
              QStringLiteral("%1:3,%2:1,%3:1,%2:2").arg(regua).arg(caneta).arg(caderno));
}

// Grades (GE_TRABALHA_GRADE) typed by the product and grade code (VE_CODIGO_PREFERIDO 3): the grade
// of the code is chosen in the grade box and the code shows product and grade; a product of one
// grade takes it; a product of several typed without one waits in the grade box for the choice,
// and a line without a grade is refused.
TEST_F(JanelaRequisicao, GradePeloCodigoOuEscolhida)
{
    a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("3"));
    a.parametro(QStringLiteral("VE_REQ_ACEITA_REP"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (950, 'AZ', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (951, 'VD', 'S')"));
    for (int g : {950, 951}) a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 10)"), {caneta, g});
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, 951, 10)"), {caderno});
    a.executa(QStringLiteral("DELETE FROM EST_MERCADORIAGRADE WHERE CODGRADE = ?"), {a.gradeUnica});
    const QString codCaneta = QString::number(caneta).rightJustified(5, QLatin1Char('0'));
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    a.dialogos.escolhe(1);   // Esc: "Confirmar"
    requisita(id, [&](Tela& r) {
        EXPECT_TRUE(r.visivel(QStringLiteral("dblGrade")));
        r.digita(QStringLiteral("edtCodigo"), codCaneta + QStringLiteral("951"));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("dblGrade")), QStringLiteral("VD"));
        EXPECT_EQ(r.focado(), QStringLiteral("edtQuantidade"));
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        // One grade: taken, and the code shows it.
        r.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("dblGrade")), QStringLiteral("VD"));
        EXPECT_EQ(r.texto(QStringLiteral("edtCodigo")), QString::number(caderno).rightJustified(5, QLatin1Char('0')) + QStringLiteral("951"));
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        // Several grades, none in the code: the grade box waits; saved without one, refused.
        r.digita(QStringLiteral("edtCodigo"), codCaneta);
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.focado(), QStringLiteral("dblGrade"));
        EXPECT_EQ(r.itens(QStringLiteral("dblGrade")), (QStringList{QString(), QStringLiteral("AZ"), QStringLiteral("VD")}));
        r.clica(QStringLiteral("btnSalvarProd"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Grade obrigatória!!!"));
        r.escolhe(QStringLiteral("dblGrade"), QStringLiteral("AZ"));
        r.foca(QStringLiteral("dblGrade"));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("edtCodigo")), codCaneta + QStringLiteral("950"));
        EXPECT_EQ(r.focado(), QStringLiteral("edtQuantidade"));
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Grade")), (QStringList{QStringLiteral("VD"), QStringLiteral("VD"), QStringLiteral("AZ")}));
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Código")).value(2), codCaneta + QStringLiteral("950"));
        r.tecla(Qt::Key_Escape);
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || CODGRADE, ',') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {id}),
              QStringLiteral("%1:951,%2:951,%1:950").arg(caneta).arg(caderno));
}

// The product search from the line: F10 in the code opens "Cadastro de Mercadorias"; the product
// chosen there fills the line (its code, description and price) and the cursor waits in the
// description.
TEST_F(JanelaRequisicao, BuscaDeMercadoriasNaLinha)
{
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    requisita(id, [&](Tela& r) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
            const int linha = busca.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Descrição")).indexOf(QStringLiteral("CADERNO UNIVERSITARIO"));
            ASSERT_GE(linha, 0);
            busca.clicaCelula(QStringLiteral("dbgBusca"), linha, QStringLiteral("Descrição"));
            busca.tecla(Qt::Key_F10);
        }));
        r.foca(QStringLiteral("edtCodigo"));
        r.tecla(Qt::Key_F10);
        Tela::processa();
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formEstoqueBusca"));
        EXPECT_EQ(r.texto(QStringLiteral("edtCodigo")), QString::number(caderno));
        EXPECT_EQ(r.texto(QStringLiteral("dbeProduto")), QStringLiteral("CADERNO UNIVERSITARIO"));
        EXPECT_EQ(r.texto(QStringLiteral("edtPreco")), QStringLiteral("20,00"));
        EXPECT_EQ(r.focado(), QStringLiteral("dbeProduto"));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.focado(), QStringLiteral("edtQuantidade"));
        r.tecla(Qt::Key_Escape);
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
}

// The price by type offered for the product typed (VE_ESCOLHE_PRECO): the type chosen prices the
// line. With VE_REQ_AUTO_QTE and VE_REQ_AUTO_PRC a product typed goes past the quantity (one unit)
// and, having a price, is saved at once.
TEST_F(JanelaRequisicao, PrecoEscolhidoEAvancoAutomatico)
{
    a.executa(QStringLiteral("INSERT INTO EST_TIPOPRECO (CODTIPOPRECO, NOME) VALUES (3, 'ATACADO')"));
    a.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, 1, 3, 2.10)"), {caneta});
    a.parametro(QStringLiteral("VE_ESCOLHE_PRECO"), QStringLiteral("SIM"));
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    a.dialogos.escolhe(1);   // Esc: "Confirmar"
    requisita(id, [&](Tela& r) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& p) {
            EXPECT_EQ(p.coluna(QStringLiteral("dbgPreco"), QStringLiteral("Tipo de Preço")).value(1), QStringLiteral("ATACADO"));
            p.clicaCelula(QStringLiteral("dbgPreco"), 1, QStringLiteral("Preço"), 2);
        }));
        r.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formVendaEscolhePreco"));
        EXPECT_EQ(r.texto(QStringLiteral("edtPreco")), QStringLiteral("2,10"));
        r.digita(QStringLiteral("edtQuantidade"), QStringLiteral("4"));
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        a.parametro(QStringLiteral("VE_ESCOLHE_PRECO"), QStringLiteral("NÃO"));
        a.parametro(QStringLiteral("VE_REQ_AUTO_QTE"), QStringLiteral("SIM"));
        a.parametro(QStringLiteral("VE_REQ_AUTO_PRC"), QStringLiteral("SIM"));
        r.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Total")), (QStringList{QStringLiteral("8,40"), QStringLiteral("20,00")}));
        EXPECT_EQ(r.focado(), QStringLiteral("edtCodigo"));
        r.tecla(Qt::Key_Escape);
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 2);
}

// A kit's components in the list: changed or deleted only with VE_KIT_ALTERA / VE_KIT_EXCLUI; the
// insert-into-a-kit button (VE_KIT_INCLUI with kits) needs a kit row selected, and the line it
// starts goes under that kit, whose row then follows its components' total. Alt+V opens the lost
// sales' list over the requisition.
TEST_F(JanelaRequisicao, ItensDoKitNaLista)
{
    a.parametro(QStringLiteral("ES_TRABALHA_KIT"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_KIT_INCLUI"), QStringLiteral("SIM"));
    const int kit = a.mercadoria(QStringLiteral("KIT ESCOLAR"), 5);
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    ContextoRequisicao c;
    c.idMovimento = id;
    c.idRequisitante = almox;
    for (const auto& [produto, nome, quantidade, tipo] : {std::tuple{kit, "KIT ESCOLAR", 1.0, "S"}, std::tuple{caneta, "CANETA AZUL", 2.0, "I"}}) {
        LinhaRequisicao l;
        l.idMercadoria = produto;
        l.mercadoria = QLatin1String(nome);
        l.quantidade = quantidade;
        l.valor = produto == kit ? Currency(5) : Currency::deTextoOuZero(QStringLiteral("2,50"));
        l.kit = QLatin1String(tipo);
        l.idKit = produto == kit ? 0 : kit;
        GravaLinhaRequisicao(c, l);
    }
    a.dialogos.escolhe(1);   // the recovery message's "OK"
    requisita(id, [&](Tela& r) {
        r.tecla(Qt::Key_Escape);   // the new line
        r.clicaCelula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Produto"));
        for (const auto& [botao, aviso] : {std::pair{"sbAltera", "Alteração não permitida!"}, std::pair{"sbExclui", "Exclusão não permitida!"},
                                           std::pair{"sbInsereKit", "Selecione primeiramente o Kit!"}}) {
            r.clica(QLatin1String(botao));
            EXPECT_EQ(a.dialogos.textos().last(), QString::fromUtf8(aviso));
            EXPECT_FALSE(r.visivel(QStringLiteral("pnLinha")));
        }
        r.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
        r.clica(QStringLiteral("sbInsereKit"));
        r.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Total")),
                  (QStringList{QStringLiteral("25,00"), QStringLiteral("5,00"), QStringLiteral("20,00")}));
        // Alt+V: the lost sales' list, the requisition going on after it.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& lista) {
            EXPECT_EQ(lista.janela()->windowTitle(), QStringLiteral("Venda Perdida"));
            lista.clica(QStringLiteral("btnFechar"));
        }));
        r.tecla(Qt::Key_V, Qt::AltModifier);
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formCadGrid"));
        EXPECT_TRUE(r.visivel(QStringLiteral("pnLinha")));
        r.tecla(Qt::Key_Escape);   // the next line
        a.dialogos.escolhe(2);     // "Sair sem gravar"
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("0"));
}

// Products sold by measure (VE_LARGURA_COMPRIMEN): a key typed in the quantity asks for the width
// and the length, whose product to the cent is the quantity (1,5 × 2,25 = 3,38; 40 × 30 = 1200),
// both kept on the line. With VE_CHECA_OS_ORC a part the quote approved into the note does not
// hold is asked for; "Não" drops the line and starts a new one.
TEST_F(JanelaRequisicao, LarguraComprimentoEOrcamentoAprovado)
{
    a.parametro(QStringLiteral("VE_LARGURA_COMPRIMEN"), QStringLiteral("S"));
    a.parametro(QStringLiteral("VE_CHECA_OS_ORC"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_REQ_ACEITA_REP"), QStringLiteral("SIM"));
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    const int orcamento = a.nota(a.tipoNota(QStringLiteral("ORÇAMENTO"), true), cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTOAPROVACAO = ? WHERE ID_MOVIMENTO = ?"), {id, orcamento});
    a.item(orcamento, caneta, 5, 2.5);
    a.dialogos.escolhe(1);   // Esc: "Confirmar"
    requisita(id, [&](Tela& r) {
        const struct {
            const char *largura, *comprimento, *quantidade;
        } medidas[] = {{"1,5", "2,25", "3,38"}, {"40", "30", "1200"}};
        for (const auto& m : medidas) {
            r.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
            r.tecla(Qt::Key_Return);
            EXPECT_EQ(r.focado(), QStringLiteral("edtQuantidade"));   // in the quote: nothing asked
            EXPECT_FALSE(r.visivel(QStringLiteral("gbMedidas")));
            r.tecla(Qt::Key_5);
            EXPECT_TRUE(r.visivel(QStringLiteral("gbMedidas")));
            EXPECT_EQ(r.focado(), QStringLiteral("edtLargura"));
            r.digita(QStringLiteral("edtLargura"), QLatin1String(m.largura));
            r.tecla(Qt::Key_Return);
            r.digita(QStringLiteral("edtComprimento"), QLatin1String(m.comprimento));
            r.tecla(Qt::Key_Return);
            EXPECT_FALSE(r.visivel(QStringLiteral("gbMedidas")));
            EXPECT_EQ(r.texto(QStringLiteral("edtQuantidade")), QLatin1String(m.quantidade));
            EXPECT_EQ(r.focado(), QStringLiteral("edtPreco"));
            r.tecla(Qt::Key_Return);
        }
        // Outside the quote: asked, refused, the line dropped.
        a.dialogos.responde(Dialogos::Resposta::Nao);
        r.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Mercadoria não lançada no orçamento. Prosseguir?"));
        EXPECT_EQ(r.texto(QStringLiteral("edtCodigo")), QString());
        EXPECT_EQ(r.focado(), QStringLiteral("edtCodigo"));
        EXPECT_EQ(r.linhas(QStringLiteral("dbgProdutos")), 2);
        r.tecla(Qt::Key_Escape);
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(QUANTIDADE || '=' || LARGURA || 'x' || COMPRIMENTO, ',') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {id}),
              QStringLiteral("3.38000=1.50000x2.25000,1200.00000=40.00000x30.00000"));
}

// Unregistered goods (VE_ACEITAR_MERC_SC, inclusions only): the description and cost typed, past the
// cost the supplier (found by the start of its name) and its invoice, then quantity and price;
// confirmed, the line is unregistered goods with its own row naming the supplier and invoice.
TEST_F(JanelaRequisicao, MercadoriaSemCadastro)
{
    a.parametro(QStringLiteral("VE_ACEITAR_MERC_SC"), QStringLiteral("SIM"));
    const int fornecedor = a.cliente(QStringLiteral("DISTRIBUIDORA DE PARAFUSOS"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET TIPO = 'F' WHERE ID_CLIFOR = ?"), {fornecedor});
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    requisita(id, [&](Tela& r) {
        EXPECT_TRUE(r.habilitado(QStringLiteral("sbSemCadastro")));
        r.clica(QStringLiteral("sbSemCadastro"));
        EXPECT_EQ(r.focado(), QStringLiteral("dbeProdutoAvulso"));
        r.digita(QStringLiteral("dbeProdutoAvulso"), QStringLiteral("parafuso sextavado"));
        r.tecla(Qt::Key_Return);
        r.digita(QStringLiteral("dbeCustoProd"), QStringLiteral("3,10"));
        r.tecla(Qt::Key_Return);
        EXPECT_TRUE(r.visivel(QStringLiteral("gbAvulsa")));
        EXPECT_EQ(r.focado(), QStringLiteral("eCli"));
        r.digita(QStringLiteral("eCli"), QStringLiteral("DISTRIB"));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("eCli")), QStringLiteral("DISTRIBUIDORA DE PARAFUSOS"));
        // Or chosen in the suppliers' search.
        r.digita(QStringLiteral("eCli"), QString());
        a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
            EXPECT_EQ(busca.janela()->windowTitle(), QStringLiteral("Buscar Fornecedores"));
            busca.foca(QStringLiteral("eTexto"));
            busca.tecla(Qt::Key_Return);   // nothing typed: every supplier
            busca.tecla(Qt::Key_Return);   // and again: the row on the cursor is chosen
        }));
        r.clica(QStringLiteral("sbClifor"));
        Tela::processa();
        EXPECT_EQ(r.texto(QStringLiteral("eCli")), QStringLiteral("DISTRIBUIDORA DE PARAFUSOS"));
        r.digita(QStringLiteral("dbeNota"), QStringLiteral("NF-77"));
        r.tecla(Qt::Key_Return);
        EXPECT_FALSE(r.visivel(QStringLiteral("gbAvulsa")));
        EXPECT_EQ(r.focado(), QStringLiteral("edtQuantidade"));
        r.digita(QStringLiteral("edtQuantidade"), QStringLiteral("4"));
        r.tecla(Qt::Key_Return);
        r.digita(QStringLiteral("edtPreco"), QStringLiteral("5,50"));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Cód. Produto")), QStringList{QStringLiteral("SEM CADASTRO")});
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Produto")), QStringList{QStringLiteral("PARAFUSO SEXTAVADO")});
        EXPECT_EQ(r.texto(QStringLiteral("lblVlrTotal")), QStringLiteral("Vlr.Total: R$ 22,00"));
        r.tecla(Qt::Key_Escape);
        r.clica(QStringLiteral("btnConfirmar"));
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT I.TIPO || '|' || COALESCE(I.ID_MERCADORIA, 0) || '|' || I.QUANTIDADE || '|' || I.VALORCUSTO || '|' || "
                                     "A.DESCRICAO || '|' || A.NOTA || '|' || A.ID_CLIFOR FROM ENS_ITENSMOVIMENTO I JOIN ENS_MERCADORIAAVULSA A "
                                     "ON A.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO WHERE I.ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("A|0|4.00000|3.10000000|PARAFUSO SEXTAVADO|NF-77|%1").arg(fornecedor));
}

// The last-sale panel of a return on a return note in a consignment business: the customer's last
// purchase of the product typed (date, quantity, days) and "Prazo Esgotado" past VE_PRAZO_TROCA
// days; a product the customer never bought is "Não Encontrada". Unregistered goods are not offered
// on a return.
TEST_F(JanelaRequisicao, PainelDaUltimaVendaNaDevolucao)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (77, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("77"));
    a.parametro(QStringLiteral("VE_ACEITAR_MERC_SC"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PRAZO_TROCA"), QStringLiteral("7"));
    const int devolucao = a.tipoNota(QStringLiteral("DEVOLUÇÃO"));
    a.parametro(QStringLiteral("VE_TIPONOTA_DEVOL"), QString::number(devolucao));
    const QDate hoje = DataServidor();
    const int antiga = a.nota(venda, cli, 0);
    a.item(antiga, caneta, 6, 2.5);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = ?, DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ?"), {hoje.addDays(-10), hoje.addDays(-10), antiga});
    const int id = a.nota(devolucao, cli, 0);
    ContextoRequisicao c;
    c.idMovimento = id;
    c.operacao = OperacaoRequisicao::Devolucao;
    c.idRequisitante = almox;
    TformVendaRequisitar janela(nullptr, c, QStringLiteral("ALMOX"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
        EXPECT_TRUE(r.visivel(QStringLiteral("pnUltimaVenda")));
        EXPECT_FALSE(r.habilitado(QStringLiteral("sbSemCadastro")));
        r.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("lblUltimaVenda")), hoje.addDays(-10).toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(r.texto(QStringLiteral("lblQtdeUltimaVenda")), QStringLiteral("6"));
        EXPECT_EQ(r.texto(QStringLiteral("lblDias")), QStringLiteral("10 dia(s)"));
        EXPECT_EQ(r.texto(QStringLiteral("lblSituacao")), QStringLiteral("Prazo Esgotado"));
        EXPECT_EQ(r.texto(QStringLiteral("lblProdutoUltimaVenda")), QStringLiteral("CANETA AZUL"));
        r.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
        r.tecla(Qt::Key_Return);
        EXPECT_EQ(r.texto(QStringLiteral("lblUltimaVenda")), QString());
        EXPECT_EQ(r.texto(QStringLiteral("lblSituacao")), QStringLiteral("Não Encontrada"));
        EXPECT_EQ(r.texto(QStringLiteral("lblProdutoUltimaVenda")), QStringLiteral("CADERNO UNIVERSITARIO"));
        r.tecla(Qt::Key_Escape);
        r.tecla(Qt::Key_Escape);   // an empty list leaves without a question
    }));
    Dialogos::Modal(janela);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
}

// Fast scanning with prices by species (GE_CONDICAO_FORMA): a product of an outlet takes the
// outlet's price for the note's species (its discount rate, or its fixed value), any other the rate
// of the note's condition for that species.
TEST_F(JanelaRequisicao, LeituraRapidaPrecoDoOutlet)
{
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("GE_CONDICAO_FORMA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (950, 'UN', 'S')"));
    const int lapis = a.mercadoria(QStringLiteral("LAPIS PRETO"), 1, 10);
    for (int p : {caneta, caderno, lapis}) a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, 950, 10)"), {p});
    a.executa(QStringLiteral("INSERT INTO GER_ESPECIE (CODESPECIE, NOME) VALUES (94, 'CARTAO FIDELIDADE')"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (1, 94, 5)"));
    for (int o : {1, 2}) a.executa(QStringLiteral("INSERT INTO EST_OUTLET (CODOUTLET, DESCRICAO) VALUES (?, 'OUTLET')"), {o});
    a.executa(QStringLiteral("INSERT INTO EST_OUTLET_ESPECIE (CODOUTLET, CODESPECIE, TAXA, VALOR) VALUES (1, 94, 10, 0)"));
    a.executa(QStringLiteral("INSERT INTO EST_OUTLET_ESPECIE (CODOUTLET, CODESPECIE, TAXA, VALOR) VALUES (2, 94, 0, 15)"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODOUTLET = 1 WHERE ID_MERCADORIA = ?"), {caneta});
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODOUTLET = 2 WHERE ID_MERCADORIA = ?"), {caderno});
    const int id = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1, CODESPECIE = 94 WHERE ID_MOVIMENTO = ?"), {id});
    a.dialogos.escolhe(1);   // Esc: "Confirmar"
    requisita(id, [&](Tela& r) {
        for (int p : {caneta, caderno, lapis}) {
            r.digita(QStringLiteral("edtCodigo"), QString::number(p).rightJustified(6, QLatin1Char('0')) + QStringLiteral("UN"));
            r.tecla(Qt::Key_Return);
        }
        EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Valor")),
                  (QStringList{QStringLiteral("2,25"), QStringLiteral("15,00"), QStringLiteral("1,05")}));
        r.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SUM(VALORTOTAL) || '' FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("18.30"));
}

// The service order's consumption page: its "Requisição" says the goods are consumption material,
// the window names them so, a line is priced at the product's cost (VE_MC_PRECOCUSTO) and the
// confirmed line is consumption material of the note.
TEST_F(JanelaRequisicao, RequisicaoDaPaginaDeMaterialDeConsumo)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (7, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("7"));
    a.parametro(QStringLiteral("VE_EXIBIR_CONSUMO"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_MC_PRECOCUSTO"), QStringLiteral("SIM"));
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    const int id = a.nota(os, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {id});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.abreAba(QStringLiteral("4 - Material de Consumo"));
        a.dialogos.digita(QStringLiteral("alm-1"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
            EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Esta requisição será de Material de Consumo!")));
            EXPECT_TRUE(r.visivel(QStringLiteral("lblConsumo")));
            EXPECT_TRUE(r.texto(QStringLiteral("lblConsumo")).contains(QStringLiteral("Material de Consumo")));
            r.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
            r.tecla(Qt::Key_Return);
            EXPECT_EQ(r.texto(QStringLiteral("edtPreco")), QStringLiteral("10,00"));
            r.digita(QStringLiteral("Qte"), QStringLiteral("2"));
            r.tecla(Qt::Key_Return);
            r.tecla(Qt::Key_Return);
            // A service order's line names who asked for it.
            EXPECT_EQ(r.focado(), QStringLiteral("dblSolicitante"));
            r.escolhe(QStringLiteral("Solicitante"), QStringLiteral("ALMOX"));
            r.foca(QStringLiteral("dblSolicitante"));
            r.tecla(Qt::Key_Return);
            EXPECT_EQ(r.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Solicitante")), QStringList{QStringLiteral("ALMOX")});
            r.tecla(Qt::Key_Escape);
            r.clica(QStringLiteral("btnConfirmar"));
        }));
        t.clica(QStringLiteral("btnRequisicao"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")), QStringList{QStringLiteral("CADERNO UNIVERSITARIO")});
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TIPO || '|' || QUANTIDADE || '|' || VALORMERCADORIA || '|' || ID_SOLICITANTE FROM ENS_ITENSMOVIMENTO "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("S|2.00000|10.00000|%1").arg(almox));
}

namespace {

// The parts asked for an order before they are taken, and the goods drawn from an approved quote.
struct PecasDaOrdem : JanelaRequisicao {
    int mecanico = a.criaUsuario(QStringLiteral("MECANICO"), QStringLiteral("mec-1"), 1);
    int nota = 0;
    void SetUp() override
    {
        JanelaRequisicao::SetUp();
        nota = a.nota(venda, cli, 0);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 1 WHERE ID_MOVIMENTO = ?"), {nota});
    }
    QString pecas()
    {
        return a.texto(QStringLiteral("SELECT LIST(DESCRICAO || ':' || CAST(QUANTIDADE AS INTEGER) || ':' || STATUS || ':' || "
                                      "COALESCE(CAST(QUANTIDADE_LANC AS INTEGER), 0), '|') FROM (SELECT * FROM ENS_MOVIMENTO_REQUISICAO2 "
                                      "WHERE ID_MOVIMENTO = ? ORDER BY CODITEMREQ)"),
                       {nota});
    }
};

} // namespace

// A requisition line serves a pending part (picked before the line, its quantity proposed); the
// other part stays free; after the confirmation only the associated part is concluded; a part
// deleted leaves the list.
TEST_F(PecasDaOrdem, PendentesAssociadasEConcluidas)
{
    RecusaVenda recusa;
    ASSERT_GT(GravaPecasRequisitadas(nota, mecanico, {{QStringLiteral("CANETA"), 3}, {QStringLiteral("BORRACHA"), 1}, {QStringLiteral("LAPIS"), 2}}, recusa),
              0);
    requisita(
        nota,
        [&](Tela& r) {
            EXPECT_EQ(r.texto(QStringLiteral("lblRequisitado")), QStringLiteral("Requisitado: CANETA"));
            EXPECT_EQ(r.texto(QStringLiteral("edtQuantidade")), QStringLiteral("3"));
            r.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
            r.tecla(Qt::Key_Return);
            EXPECT_EQ(r.texto(QStringLiteral("edtQuantidade")), QStringLiteral("3"));
            // The next line asks again: the part served shows its product; one part deleted.
            a.dialogos.naJanela(Tela::roteiro([&](Tela& p) {
                EXPECT_EQ(p.coluna(QStringLiteral("DBGrid1"), QStringLiteral("Peça Requisitada")),
                          (QStringList{QStringLiteral("CANETA"), QStringLiteral("BORRACHA"), QStringLiteral("LAPIS")}));
                EXPECT_EQ(p.celula(QStringLiteral("DBGrid1"), 0, QStringLiteral("Descrição no Cadastro")), QStringLiteral("CANETA AZUL"));
                p.clicaCelula(QStringLiteral("DBGrid1"), 2, QStringLiteral("Peça Requisitada"));
                a.dialogos.responde(Dialogos::Resposta::Sim);   // "Deseja deletar esta requição ao estoque?"
                p.clica(QStringLiteral("btnExcluirRequisicao"));
                EXPECT_EQ(p.linhas(QStringLiteral("DBGrid1")), 2);
                p.clica(QStringLiteral("btnCancelar"));
            }));
            r.tecla(Qt::Key_Return);
            r.tecla(Qt::Key_Return);
            EXPECT_EQ(r.texto(QStringLiteral("lblRequisitado")), QString());
            r.tecla(Qt::Key_Escape);   // the new line
            a.dialogos.naJanela(Tela::roteiro([&](Tela& p) {
                EXPECT_FALSE(p.visivel(QStringLiteral("btnConfirmar")));
                a.dialogos.responde(Dialogos::Resposta::Sim);   // "Mudar o status das PEÇAS ASSOCIADAS para CONCLUÍDO?"
                p.clica(QStringLiteral("Concluir Associadas"));
            }));
            r.clica(QStringLiteral("btnConfirmar"));
        },
        [&] {
            a.dialogos.naJanela(Tela::roteiro([&](Tela& p) {   // opened by the first line
                EXPECT_EQ(p.janela()->windowTitle(), QStringLiteral("Requisição Pendente"));
                EXPECT_FALSE(p.visivel(QStringLiteral("btnTudo")));
                p.clicaCelula(QStringLiteral("DBGrid1"), 0, QStringLiteral("Peça Requisitada"));
                p.tecla(Qt::Key_Return);
            }));
        });
    EXPECT_EQ(pecas(), QStringLiteral("CANETA:3:C:3|BORRACHA:1:P:0|LAPIS:2:E:0"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_REQUISICAO2 R JOIN ENS_ITENSMOVIMENTO I ON I.ID_ITENSMOVIMENTO = "
                                     "R.ID_ITENSMOVIMENTO WHERE R.ID_MOVIMENTO = ? AND I.ID_MERCADORIA = ? AND R.ID_MERCADORIA_LANC = ?"),
                      {nota, caneta, caneta})
                  .toInt(),
              1);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // A working line deleted frees the part it served; "Concluir Tudo" concludes the rest.
    ContextoRequisicao c;
    c.idMovimento = nota;
    c.idRequisitante = almox;
    LinhaRequisicao l;
    l.idMercadoria = caderno;
    l.quantidade = 1;
    l.valor = Currency(20);
    l.codItemReq = a.valor(QStringLiteral("SELECT CODITEMREQ FROM ENS_MOVIMENTO_REQUISICAO2 WHERE DESCRICAO = 'BORRACHA'")).toInt();
    EstadoRequisicao e;
    ASSERT_TRUE(SalvaLinhaRequisicao(c, e, l, PerguntasRequisicao{}).gravada);
    EXPECT_EQ(PecasSemAssociacao(nota), 0);
    ExcluiLinhaRequisicao(c, l.id);
    EXPECT_EQ(PecasSemAssociacao(nota), 1);
    EXPECT_EQ(ConcluiPecas(nota, false), 1);
    EXPECT_TRUE(PecasPendentes(nota).isEmpty());
}

// "*" with VE_PEDE_ORCTO: the approved quote's goods less what an earlier note drew; "+" stops at
// the balance, a typed quantity above it is refused; the picked rows (only those) become one
// requisition and the window closes.
TEST_F(PecasDaOrdem, MercadoriasDoOrcamentoAprovado)
{
    a.parametro(QStringLiteral("VE_PEDE_ORCTO"), QStringLiteral("SIM"));
    const int orcamento = a.nota(a.tipoNota(QStringLiteral("ORCAMENTO"), true), cli, 0);
    a.item(orcamento, caneta, 5, 2);
    a.item(orcamento, caderno, 2, 18);
    const int anterior = a.nota(venda, cli, 0);
    a.item(anterior, caneta, 2, 2);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTOAPROVACAO = ? WHERE ID_MOVIMENTO IN (?, ?)"), {orcamento, anterior, nota});
    requisita(nota, [&](Tela& r) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& m) {
            EXPECT_EQ(m.janela()->windowTitle(), QStringLiteral("Mercadorias da Nota"));
            EXPECT_EQ(m.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Produto")),
                      (QStringList{QStringLiteral("CADERNO UNIVERSITARIO"), QStringLiteral("CANETA AZUL")}));
            EXPECT_EQ(m.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Saldo")), (QStringList{QStringLiteral("2,00"), QStringLiteral("3,00")}));
            m.clicaCelula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Produto"));
            for (int i = 0; i < 4; ++i) m.tecla(Qt::Key_Plus);
            m.tecla(Qt::Key_Minus);
            m.tecla(Qt::Key_Plus);
            EXPECT_EQ(m.celula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Qte")), QStringLiteral("3,00"));
            EXPECT_EQ(m.celula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Saldo")), QStringLiteral("0,00"));
            m.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
            m.digita(QStringLiteral("dbeQte"), QStringLiteral("3"));
            m.tecla(Qt::Key_Return);
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Saldo insuficiente para esta quantidade."));
            EXPECT_EQ(m.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Qte")), QStringLiteral("0,00"));
            m.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
            m.digita(QStringLiteral("dbeQte"), QStringLiteral("2"));
            m.tecla(Qt::Key_Return);
            EXPECT_EQ(m.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Saldo")), QStringLiteral("0,00"));
            m.clica(QStringLiteral("btnConfirmar"));
        }));
        r.digita(QStringLiteral("edtCodigo"), QStringLiteral("*"));
    });
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || CAST(QUANTIDADE AS INTEGER) || '@' || VALORMERCADORIA, '|') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {nota}),
              QStringLiteral("%1:2@18.00000|%2:3@2.00000").arg(caderno).arg(caneta));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(DISTINCT CODREQUISICAO) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toInt(), 1);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// A product of the plate classification asks for the vehicle's data when its line is saved; the
// plate sold before is shown. On the note, "Alterar" of a line with a plate opens the same data.
TEST_F(PecasDaOrdem, DadosAdicionaisDaPlaca)
{
    a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO1 (CODCLASSIFICACAO1, NOME) VALUES (7, 'PLACAS')"));
    a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (990011, 'CURITIBA TESTE', 'PR')"));
    a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (990012, 'CURITIBANOS TESTE', 'SC')"));
    a.parametro(QStringLiteral("VE_CLASSIF_PLACA"), QStringLiteral("7"));
    const int placa = a.mercadoria(QStringLiteral("PLACA MERCOSUL"), 150, 10);
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO1 = 7 WHERE ID_MERCADORIA = ?"), {placa});
    const int antes = a.nota(venda, cli, 150);
    a.item(antes, placa, 1, 150);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET PLACA = 'ABC1D23' WHERE ID_MOVIMENTO = ?"), {antes});
    // A later walk-in sale of the plate: listed after the first, under the name typed on it.
    const int avulsa = a.nota(venda, 0, 150);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CLIENTECADASTRADO = 'N', DTEMISSAO = CURRENT_DATE + 1 WHERE ID_MOVIMENTO = ?"), {avulsa});
    a.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME) VALUES (?, 'JOSE DE PASSAGEM')"), {avulsa});
    a.item(avulsa, placa, 1, 150);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET PLACA = 'ABC1D23' WHERE ID_MOVIMENTO = ?"), {avulsa});
    const QStringList anteriores {QString::number(antes), QString::number(avulsa)};   // oldest first
    requisita(nota, [&](Tela& r) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& d) {
            EXPECT_EQ(d.janela()->windowTitle(), QStringLiteral("Dados Adicionais"));
            d.digita(QStringLiteral("dbePlaca"), QStringLiteral("abc-1d23"));
            d.tecla(Qt::Key_Return);
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Placa já solicitada em outra venda, veja o resulta logo abaixo."));
            EXPECT_EQ(d.coluna(QStringLiteral("dbgPlaca"), QStringLiteral("Número")), anteriores);
            EXPECT_EQ(d.coluna(QStringLiteral("dbgPlaca"), QStringLiteral("Cliente")).last(), QStringLiteral("JOSE DE PASSAGEM"));
            d.digita(QStringLiteral("dbeRenavam"), QStringLiteral("12345678901"));
            d.digita(QStringLiteral("eCid"), QStringLiteral("XYZ"));
            d.foca(QStringLiteral("dbeRenavam"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Cidade não encontrada!"));
            d.digita(QStringLiteral("eCid"), QStringLiteral("ITIBA T"));
            d.clica(QStringLiteral("Confirma"));
        }));
        digitaLinha(r, placa, QStringLiteral("1"));
        r.tecla(Qt::Key_Escape);
        r.clica(QStringLiteral("btnConfirmar"));
    });
    EXPECT_EQ(a.texto(QStringLiteral("SELECT PLACA || '|' || RENAVAM || '|' || CODCIDADE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}),
              QStringLiteral("ABC1D23|12345678901|990011"));
    // The note's "Alterar" on that line: the data shown, changed and stored; the price dialog follows.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& d) {
            EXPECT_EQ(d.texto(QStringLiteral("dbePlaca")), QStringLiteral("ABC1D23"));
            EXPECT_EQ(d.texto(QStringLiteral("eCid")), QStringLiteral("CURITIBA TESTE"));
            d.digita(QStringLiteral("dbeRenavam"), QStringLiteral("99"));
            // The line being changed is not one of the plate's earlier sales.
            EXPECT_EQ(d.coluna(QStringLiteral("dbgPlaca"), QStringLiteral("Número")), anteriores);
            d.clica(QStringLiteral("Confirma"));
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& p) { p.tecla(Qt::Key_Escape); }));
        t.clica(QStringLiteral("Alterar"));
        t.clica(QStringLiteral("sbGridAlteraProd"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = nota;
    Dialogos::Modal(janela);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT RENAVAM FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}), QStringLiteral("99"));
}

// The line list's menu: the seller of one line changed through the seller picker (cancelling it
// changes nothing, the other line keeps its seller); the grade of one line, behind its right, with
// the grade balances following.
TEST_F(PecasDaOrdem, VendedorEGradeDeUmaLinhaPeloMenuDaLista)
{
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (901, 'P')"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (902, 'M')"));
    for (int g : {901, 902})
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 0)"), {caderno, g});
    a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));
    a.item(nota, caneta, 2, 15);
    a.item(nota, caderno, 1, 20);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_VENDEDOR = ?, CODGRADE = 901 WHERE ID_MOVIMENTO = ?"), {almox, nota});
    const auto vendedores = [&] {
        return a.texto(QStringLiteral("SELECT LIST(ID_VENDEDOR, ',') FROM (SELECT ID_VENDEDOR FROM ENS_ITENSMOVIMENTO "
                                      "WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                       {nota});
    };
    const auto gradeDoCaderno = [&] {
        return a.texto(QStringLiteral("SELECT CODGRADE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"), {nota, caderno});
    };
    const auto acao = [](Tela& t, const char* nome) { t.janela()->findChild<QAction*>(QLatin1String(nome))->trigger(); Tela::processa(); };
    a.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Alterar grade do ítem"), 1);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        const int linhaCaderno = t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")).indexOf(QStringLiteral("CADERNO UNIVERSITARIO"));
        ASSERT_GE(linhaCaderno, 0);
        t.clicaCelula(QStringLiteral("dbgProdutos"), linhaCaderno, QStringLiteral("Descrição"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& v) { v.clica(QStringLiteral("btnCancelar")); }));
        acao(t, "AlterarVendedordotemselecionado1");
        EXPECT_EQ(vendedores(), QStringLiteral("%1,%1").arg(almox));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& v) {
            const int m = v.coluna(QStringLiteral("grdVendedores"), QStringLiteral("Apelido")).indexOf(QStringLiteral("MECANICO"));
            v.clicaCelula(QStringLiteral("grdVendedores"), m, QStringLiteral("Apelido"));
            v.clica(QStringLiteral("btnConfirmar"));
        }));
        acao(t, "AlterarVendedordotemselecionado1");
        // Shown again on the same line.
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), t.linhaAtual(QStringLiteral("dbgProdutos")), QStringLiteral("Descrição")),
                  QStringLiteral("CADERNO UNIVERSITARIO"));

        // Refused right: no grade window, nothing changed; then allowed.
        acao(t, "AlteraraGradedoProduto1");
        EXPECT_EQ(gradeDoCaderno(), QStringLiteral("901"));
        a.executa(QStringLiteral("UPDATE USR_ACESSO SET STATUS = 0 WHERE OPCAO = 'Alterar grade do ítem'"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& g) {
            EXPECT_EQ(g.texto(QStringLiteral("lGradeAtual")), QStringLiteral("P"));
            g.escolhe(QStringLiteral("dblGrade"), QStringLiteral("M"));
            g.clica(QStringLiteral("btnConfirma"));
        }));
        acao(t, "AlteraraGradedoProduto1");
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = nota;
    Dialogos::Modal(janela);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    const QStringList v = vendedores().split(QLatin1Char(','));
    EXPECT_EQ(v, (QStringList{QString::number(almox), QString::number(mecanico)}));
    EXPECT_EQ(gradeDoCaderno(), QStringLiteral("902"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CODGRADE || ':' || CAST(SALDO AS INTEGER), ',') FROM (SELECT * FROM EST_MERCADORIAGRADE "
                                     "WHERE ID_MERCADORIA = ? ORDER BY CODGRADE)"),
                      {caderno}),
              QStringLiteral("1:3,901:0,902:-1"));   // grade 1: the stock the scene started with
}

// The grouped list's kit menu: the note's loose components of a kit ticked into it at a new price
// (30,00 and 20,00 into a kit of 45,00 become 27,00 and 18,00), the note's total the kit's; the
// kit hidden as one row without "Exibir ítens do Kit"; dissolved again; the total weight; the notes
// grouped into this one.
TEST_F(PecasDaOrdem, KitAgrupadoComOsItensDaNota)
{
    const int kit = a.mercadoria(QStringLiteral("KIT ESCOLAR"), 50, 0);
    for (int c : {caneta, caderno})
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) VALUES (?, ?, ?, 1)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODCOMPONENTE")), kit, c});
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PESO = 0.125 WHERE ID_MERCADORIA = ?"), {caneta});
    a.item(nota, caneta, 2, 15);
    a.item(nota, caderno, 1, 20);
    const int outra = a.nota(venda, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = 4321 WHERE ID_MOVIMENTO = ?"), {outra});
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTOAGRUPADO (ID_MOVIMENTO_ORIGEM, ID_MOVIMENTO_DESTINO) VALUES (?, ?)"), {outra, nota});
    const auto acao = [](Tela& t, const char* nome) { t.janela()->findChild<QAction*>(QLatin1String(nome))->trigger(); Tela::processa(); };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnAgrupar"));
        acao(t, "Verpesototal1");
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Peso Total: 0,250 Kg"));
        a.dialogos.digita(QString::number(kit));   // "Código do Kit:"
        a.dialogos.naJanela(Tela::roteiro([&](Tela& k) {
            EXPECT_EQ(k.texto(QStringLiteral("dbeKit")), QStringLiteral("%1 - KIT ESCOLAR").arg(kit));
            EXPECT_EQ(k.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Kit")), (QStringList{QStringLiteral("x"), QStringLiteral("x")}));
            EXPECT_EQ(k.texto(QStringLiteral("dbeSomaKit")), QStringLiteral("50,00"));
            // Space unticks and ticks again; the sum follows.
            k.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
            k.tecla(Qt::Key_Space);
            EXPECT_EQ(k.texto(QStringLiteral("dbeSomaKit")), QStringLiteral("30,00"));
            k.tecla(Qt::Key_Space);
            k.digita(QStringLiteral("dbePrecoKit"), QStringLiteral("45,00"));
            a.dialogos.escolhe(3);   // "Cancelar": the dialog stays
            k.tecla(Qt::Key_Escape);
            EXPECT_TRUE(k.janela()->isVisible());
            a.dialogos.escolhe(1);   // "Sim"
            k.clica(QStringLiteral("btnConKit"));
        }));
        acao(t, "AgrupartensdoKit1");
        EXPECT_EQ(t.coluna(QStringLiteral("dbgAgrupado"), QStringLiteral("Produto")).size(), 3);
        acao(t, "AgruparKit1");   // components hidden
        EXPECT_EQ(t.coluna(QStringLiteral("dbgAgrupado"), QStringLiteral("Produto")), QStringList{QStringLiteral("KIT ESCOLAR")});
        acao(t, "AgruparKit1");
        a.dialogos.naJanela(Tela::roteiro([&](Tela& g) {
            EXPECT_EQ(g.coluna(QStringLiteral("dbgDetalhes"), QStringLiteral("Nº Nota")), QStringList{QStringLiteral("4321")});
            g.tecla(Qt::Key_Escape);
        }));
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        t.clica(QStringLiteral("Movimento Relacionado"));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = nota;
        Dialogos::Modal(janela);
    }
    const auto linhas = [&] {
        return a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || VALORMERCADORIA || '=' || VALORTOTAL || ':' || COALESCE(ID_KIT, 0) || "
                                      "TRIM(COALESCE(KIT, '')), '|') FROM (SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                       {nota});
    };
    EXPECT_EQ(linhas(), QStringLiteral("%1:13.50000=27.00:%3|%2:18.00000=18.00:%3|%3:45.00000=45.00:0S").arg(caneta).arg(caderno).arg(kit));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORNOTA || '' FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}), QStringLiteral("45.00"));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);

    // Dissolved: the kit row gone, the components loose at their kit values.
    ASSERT_TRUE(DesagrupaKit(nota, kit));
    EXPECT_EQ(linhas(), QStringLiteral("%1:13.50000=27.00:0|%2:18.00000=18.00:0").arg(caneta).arg(caderno));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORNOTA || '' FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}), QStringLiteral("45.00"));
    // Three kits at the sum over three keep every value to the cent; an unticked component stays out.
    QList<ComponenteSolto> componentes = ComponentesSoltosDoKit(nota, kit);
    ASSERT_EQ(componentes.size(), 2);
    componentes[0].marcado = false;   // CADERNO
    ASSERT_GT(AgrupaKit(nota, kit, 3, SomaDoKit(componentes) / 3, componentes, 0), 0);
    EXPECT_EQ(linhas(), QStringLiteral("%1:13.50000=27.00:%3|%2:18.00000=18.00:0|%3:9.00000=27.00:0S").arg(caneta).arg(caderno).arg(kit));
}

// Spreading a kit's price over its components keeps each line's own total and the cents exact.
TEST_F(PecasDaOrdem, PrecoDoKitEspalhadoAoCentavo)
{
    const int kit = a.mercadoria(QStringLiteral("KIT"), 10, 0);
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) VALUES (?, ?, ?, 1)"),
              {a.sys.NovoCodigo(QStringLiteral("CODCOMPONENTE")), kit, caneta});
    a.item(nota, caneta, 1, 10);
    a.item(nota, caneta, 2, 10);
    ASSERT_GT(AgrupaKit(nota, kit, 1, Currency(10), ComponentesSoltosDoKit(nota, kit), 0), 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(VALORTOTAL, ' ') FROM (SELECT VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_KIT > 0 "
                                     "ORDER BY ID_ITENSMOVIMENTO)"),
                      {nota}),
              QStringLiteral("3.33 6.67"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORNOTA || '' FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}), QStringLiteral("10.00"));
}
