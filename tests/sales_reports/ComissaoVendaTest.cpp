// The commission report over a seeded month: the three note models, the manager's rate, the base
// without the surcharge, the goods share of a note with services, the base rebuilt from the
// instalments with its per-30-day discount, the received-values mode and the days filter, the
// report's order across the packets it is read in; and the window opened from its menu, on its
// first page.
#include "platform/data/DataSet.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "sales/reports/ComissaoVenda.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

using ComissaoVenda::Linha;
using ComissaoVenda::Parcela;

struct ComissaoMes : ::testing::Test {
    MesVendas m;
    int n1 = 0, n2 = 0, n3 = 0, n5 = 0;
    int caneta = 0, caderno = 0;

    void SetUp() override
    {
        // N1: Ana, cash, 200.00 of goods (two products: one with its own 10 % rate).
        n1 = m.notaFechada({m.ana, m.avista, 200, 0, 0, 0, {}, m.dia(5)});
        caneta = m.mercadoria(QStringLiteral("CANETA"), 10);
        caderno = m.mercadoria(QStringLiteral("CADERNO"), 10);
        m.executa(QStringLiteral("UPDATE EST_MERCADORIA SET COMISSAO = 10 WHERE ID_MERCADORIA = ?"), {caneta});
        m.item(n1, caneta, 10, 10);
        m.item(n1, caderno, 10, 10);
        // N2: Ana, term, 300.00 with 20.00 of surcharge in it.
        n2 = m.notaFechada({m.ana, m.aprazo, 280, 0, 20, 0, {}, m.dia(6)});
        // N3: Bruno (no rate), term, 100.00.
        n3 = m.notaFechada({m.bruno, m.aprazo, 100, 0, 0, 0, {}, m.dia(7)});
        // Service only: never listed.
        m.notaFechada({m.ana, m.aprazo, 0, 0, 0, 150, {}, m.dia(8)});
        // Goods 100.00 and services 300.00: only the goods share counts.
        n5 = m.notaFechada({m.ana, m.aprazo, 100, 0, 0, 300, {}, m.dia(9)});
        // A quote, a note of April and an open note: left out.
        m.notaFechada({m.ana, m.avista, 500, 0, 0, 0, {}, m.dia(10), m.orcamento});
        m.notaFechada({m.ana, m.avista, 500, 0, 0, 0, {}, QDate(2026, 4, 1)});
        m.notaFechada({m.ana, m.avista, 500, 0, 0, 0, m.dia(11), {}});
        m.parametro(QStringLiteral("VE_PLANO_AVISTA"), QString::number(m.avista));
        m.parametro(QStringLiteral("VE_COMISSAO_AVISTA"), QStringLiteral("3"));
        m.parametro(QStringLiteral("VE_COMISSAO_APRAZO"), QStringLiteral("5"));
    }

    ComissaoVenda::Filtro marco() const
    {
        ComissaoVenda::Filtro f;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        return f;
    }
    std::vector<Linha> linhas(int modelo, const ComissaoVenda::Filtro& f)
    {
        m.parametro(QStringLiteral("VE_COMISSAO_TIPO"), QString::number(modelo));
        return ComissaoVenda::Linhas(f, ComissaoVenda::Parametros::Le());
    }
    // "movement: base / percent / commission" of every row, in the report's order.
    static QStringList resumo(const std::vector<Linha>& ls, const MesVendas& m)
    {
        Q_UNUSED(m);
        QStringList r;
        for (const Linha& l : ls)
            r << QStringLiteral("%1 %2 %3 %4").arg(l.vendedor, l.base.formatado(2, false),
                                                   l.percentual ? QString::number(*l.percentual) : QStringLiteral("-"),
                                                   l.comissao ? l.comissao->formatado(2, false) : QStringLiteral("-"));
        return r;
    }
};

TEST_F(ComissaoMes, ModelosDeNotaSobreOMesFechado)
{
    struct Caso {
        int modelo;
        double gerente;
        bool semAcrescimo;
        QStringList esperado;
    };
    const std::vector<Caso> casos = {
        // Cash rate for the cash condition, term rate for the others; the note with services earns on
        // its goods share (100.00 of 400.00).
        {1, 0, false, {"ANA 200,00 3 6,00", "ANA 300,00 5 15,00", "ANA 100,00 5 5,00", "BRUNO 100,00 5 5,00"}},
        // Without the surcharge the base of N2 is 280.00 and its commission recomputed on it.
        {1, 0, true, {"ANA 200,00 3 6,00", "ANA 280,00 5 14,00", "ANA 100,00 5 5,00", "BRUNO 100,00 5 5,00"}},
        // The seller's rate on the whole note value; no rate, no commission.
        {2, 0, false, {"ANA 200,00 2.5 5,00", "ANA 300,00 2.5 7,50", "ANA 100,00 2.5 10,00", "BRUNO 100,00 0 0,00"}},
        // Products' rates: 10 % on the pen, the seller's 2.5 % on the notebook; notes without lines earn nothing.
        {3, 0, false, {"ANA 200,00 0 12,50", "ANA 300,00 0 0,00", "ANA 100,00 0 0,00", "BRUNO 100,00 0 0,00"}},
        // The manager's 1.5 % on the base of every row, whatever the model.
        {1, 1.5, false, {"ANA 200,00 1.5 3,00", "ANA 300,00 1.5 4,50", "ANA 100,00 1.5 1,50", "BRUNO 100,00 1.5 1,50"}},
        {3, 1.5, false, {"ANA 200,00 1.5 3,00", "ANA 300,00 1.5 0,00", "ANA 100,00 1.5 0,00", "BRUNO 100,00 1.5 0,00"}},
        // A company without a model lists the notes with no commission.
        {0, 0, false, {"ANA 200,00 - -", "ANA 300,00 - -", "ANA 100,00 - -", "BRUNO 100,00 - -"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("modelo %1 gerente %2 sem acréscimo %3").arg(c.modelo).arg(c.gerente).arg(c.semAcrescimo).toStdString());
        m.parametro(QStringLiteral("VE_COMISSAO_SEMACRES"), c.semAcrescimo ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
        ComissaoVenda::Filtro f = marco();
        f.comissaoGerente = c.gerente;
        EXPECT_EQ(resumo(linhas(c.modelo, f), m), c.esperado);
    }
}

// Products' rates: the commission is summed over the products unrounded and rounded once when
// spread over the note value; rounded first to 4 places it would give the other cent.
TEST_F(ComissaoMes, ComissaoDosProdutosArredondadaUmaVez)
{
    struct Caso {
        const char* nome;
        double taxa, linha, desconto;
        const char* comissao;
    };
    const std::vector<Caso> casos = {
        {"1,3 % de 1,15 = 0,01495 (a 4 casas 0,0150: 0,02)", 1.3, 1.15, 0, "0,01"},
        {"0,54 % de 378,78 = 2,045412 sobre 313,89 de 378,78 = 1,695006 (a 4 casas 2,0454: 1,69)", 0.54, 378.78, 64.89, "1,70"},
    };
    int dia = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QDate d(2026, 5, dia++);
        const int nota = m.notaFechada({m.bruno, m.avista, c.linha, c.desconto, 0, 0, {}, d});
        const int produto = m.mercadoria(QString::fromUtf8(c.nome).left(30), 10);
        m.executa(QStringLiteral("UPDATE EST_MERCADORIA SET COMISSAO = ? WHERE ID_MERCADORIA = ?"), {QString::number(c.taxa, 'f', 2), produto});
        m.item(nota, produto, 1, c.linha);
        ComissaoVenda::Filtro f;
        f.inicio = f.fim = d;
        const std::vector<Linha> ls = linhas(3, f);
        ASSERT_EQ(ls.size(), 1u);
        ASSERT_TRUE(ls[0].comissao);
        EXPECT_EQ(ls[0].comissao->formatado(2, false), QString::fromLatin1(c.comissao));
    }
}

TEST_F(ComissaoMes, FiltrosDeVendedorEDataEPagina)
{
    ComissaoVenda::Filtro f = marco();
    f.vendedor = m.bruno;
    EXPECT_EQ(resumo(linhas(1, f), m), QStringList{QStringLiteral("BRUNO 100,00 5 5,00")});

    // The period on the emission date: N2 was issued in February and closed in March.
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = ? WHERE ID_MOVIMENTO = ?"), {QDate(2026, 2, 27), n2});
    f = marco();
    f.data = ComissaoVenda::TipoData::Emissao;
    EXPECT_EQ(linhas(1, f).size(), 3u);
    f.data = ComissaoVenda::TipoData::Fechamento;
    EXPECT_EQ(linhas(1, f).size(), 4u);
    // An emptied end date counts as 30/12/1899: nothing.
    f.fim = QDate();
    EXPECT_TRUE(linhas(1, f).empty());

    // The page: title, one group per seller with its totals, the grand totals.
    f = marco();
    const ComissaoVenda::Parametros p = ComissaoVenda::Parametros::Le();
    const auto doc = Relatorio::diagrama(ComissaoVenda::MontaRelatorio(linhas(1, f), f, p, {}));
    const QStringList textos = doc[0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Relatório da Comissão - 01/03/2026 à 31/03/2026")));
    EXPECT_TRUE(textos.contains(QStringLiteral("26,00")));   // Ana's commission
    EXPECT_TRUE(textos.contains(QStringLiteral("31,00")));   // everyone's
    EXPECT_TRUE(textos.contains(QStringLiteral("1.000,00")));  // total of the sales
    EXPECT_TRUE(textos.contains(QStringLiteral("3,00%")));
}

// The base rebuilt from instalments, one instalment per case.
TEST(BaseParcelasComissao, DescontoDaFormaPorTrintaDias)
{
    ComissaoVenda::Parametros p;
    p.formaCrediario = 1;
    p.formaDinheiro = 2;
    p.formaCartao = 3;
    p.descontoForma = {{1, 2}, {2, 0}, {3, 4}, {4, 10}};
    const QDate e(2026, 3, 1);
    struct Caso {
        const char* nome;
        Parcela parcela;
        const char* base;
    };
    const std::vector<Caso> casos = {
        {"em aberto, 60 dias, crediário 2 %", {e, e.addDays(60), {}, 2, false, Currency(100), {}}, "96,00"},
        {"em aberto, 45 dias: 1,5 mês", {e, e.addDays(45), {}, 2, false, Currency(100), {}}, "97,00"},
        {"dinheiro no dia da emissão: sem desconto", {e, e.addDays(60), e, 2, false, Currency(100), Currency(100)}, "100,00"},
        {"dinheiro depois da emissão conta como crediário", {e, e.addDays(60), e.addDays(5), 2, false, Currency(100), Currency(100)}, "96,00"},
        {"cartão: o desconto uma só vez", {e, e.addDays(90), e.addDays(90), 3, false, Currency(100), Currency(100)}, "96,00"},
        {"pagamento parcial conta o valor pago", {e, e.addDays(30), e.addDays(30), 4, true, Currency(100), Currency(50)}, "45,00"},
        {"meio centavo vai ao par", {e, e.addDays(30), e.addDays(30), 4, false, Currency::deCentavos(10025), {}}, "90,22"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ComissaoVenda::BaseDasParcelas({c.parcela}, p).formatado(2, true), QString::fromLatin1(c.base));
    }
}

TEST_F(ComissaoMes, BaseDasParcelasEValoresRecebidos)
{
    // A payment form with a 2 % base discount turns the rebuild on for every note.
    m.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, DESCONTOBASECOMISSAO) VALUES (71, 'CREDIARIO', 2)"));
    m.parametro(QStringLiteral("VE_FORMA_CREDIARIO"), QStringLiteral("71"));
    m.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, ID_MOVIMENTO, "
                             "ID_CONTAORIGINAL) VALUES (9001, ?, 'R', 'N3-1', ?, ?, 100, ?, 9001)"),
              {m.cliente_, m.dia(7), m.dia(7).addDays(60), n3});
    ComissaoVenda::Filtro f = marco();
    f.vendedor = m.bruno;
    EXPECT_EQ(resumo(linhas(1, f), m), QStringList{QStringLiteral("BRUNO 96,00 5 4,80")});

    // Paid within 30 days? Not while the instalment is open; once paid on the 20th (13 days), yes.
    f.diasPagamento = 30;
    EXPECT_TRUE(linhas(1, f).empty());
    m.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = ?, VALORPAGO = 100, CODFORMAPAGAMENTO = 71 WHERE ID_CONTA = 9001"),
              {m.dia(20)});
    EXPECT_EQ(linhas(1, f).size(), 1u);
    f.diasPagamento = 10;
    EXPECT_TRUE(linhas(1, f).empty());

    // Received values: one row per payment, dated by it, the amount paid as the note value.
    m.parametro(QStringLiteral("VE_COMISSAO_RV"), QStringLiteral("1"));
    f.diasPagamento.reset();
    const std::vector<Linha> r = linhas(2, f);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].data, m.dia(20));
    EXPECT_EQ(r[0].valorNota.formatado(2, true), QStringLiteral("100,00"));
    f.diasPagamento = 13;
    EXPECT_EQ(linhas(2, f).size(), 1u);
    f.diasPagamento = 12;
    EXPECT_TRUE(linhas(2, f).empty());
}

// More notes than are read together: each note, in every packet and the short last one, gets its
// own goods lines and instalments, and a note with none of them gets nothing.
TEST_F(ComissaoMes, MuitasNotasCadaUmaComSuasLinhasEParcelas)
{
    m.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, DESCONTOBASECOMISSAO) VALUES (71, 'CREDIARIO', 2)"));
    m.parametro(QStringLiteral("VE_FORMA_CREDIARIO"), QStringLiteral("71"));
    const QDate junho(2026, 6, 1);
    QStringList esperado;
    for (int i = 1; i <= 450; ++i) {
        const int nota = m.notaFechada({m.bruno, m.aprazo, double(i), 0, 0, 0, {}, junho});
        if (i % 7 != 0) m.item(nota, caneta, 1, i);   // 10 % of the line
        if (i % 5 != 0)   // 2 % off per 30 days, due in 60
            m.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, "
                                     "ID_MOVIMENTO, ID_CONTAORIGINAL) VALUES (?, ?, 'R', ?, ?, ?, ?, ?, ?)"),
                      {10000 + i, m.cliente_, QStringLiteral("P%1").arg(i), junho, junho.addDays(60), i, nota, 10000 + i});
        esperado << QStringLiteral("BRUNO %1 0 %2")
                        .arg(Currency::deCentavos(i % 5 != 0 ? i * 96 : 0).formatado(2, false),
                             Currency::deCentavos(i % 7 != 0 ? i * 10 : 0).formatado(2, false));
    }
    ComissaoVenda::Filtro f;
    f.inicio = f.fim = junho;
    EXPECT_EQ(resumo(linhas(3, f), m), esperado);
}

// The rows come by the seller's nickname as the engine compares it (by code point: capitals, small
// letters, then accented ones; a note without a seller first), then by date and note, whatever the
// order the notes were entered in and across the packets they are read in. On received values
// each payment is a row, dated by it.
TEST_F(ComissaoMes, OrdemPorVendedorDataENotaEntrePacotes)
{
    const int agata = m.funcionario(QStringLiteral("ÁGATA"), 1);
    const int bia = m.funcionario(QStringLiteral("bia"), 1);
    const QDate maio(2026, 5, 1);
    // In report order: no seller, "ANA", "BRUNO", "bia", "ÁGATA".
    const int vendedores[] = {0, m.ana, m.bruno, bia, agata};
    std::vector<std::pair<QDate, int>> porVendedor[5];
    for (int i = 0; i < 100; ++i) {
        const int v = (i * 3) % 5;
        const QDate dia = maio.addDays(29 - i % 30);   // later notes on earlier days
        porVendedor[v].emplace_back(dia, m.notaFechada({vendedores[v], m.avista, 10.0 + i, 0, 0, 0, {}, dia}));
    }
    QStringList esperado;
    for (auto& notas : porVendedor) {
        std::sort(notas.begin(), notas.end());
        for (const auto& [dia, id] : notas) esperado << QStringLiteral("%1 %2").arg(dia.day()).arg(id);
    }
    const auto ordem = [](const std::vector<Linha>& ls) {
        QStringList r;
        for (const Linha& l : ls) r << QStringLiteral("%1 %2").arg(l.data.day()).arg(l.idMovimento);
        return r;
    };
    ComissaoVenda::Filtro f;
    f.inicio = maio;
    f.fim = maio.addDays(29);
    const std::vector<Linha> ls = linhas(1, f);
    EXPECT_EQ(ordem(ls), esperado);
    ASSERT_EQ(ls.size(), 100u);
    EXPECT_EQ(ls.front().vendedor, QString());
    EXPECT_EQ(ls.back().vendedor, QStringLiteral("ÁGATA"));

    // Two payments of one note, the later one entered first, and one of another seller's note.
    const int n1 = porVendedor[2].front().second, n2 = porVendedor[1].front().second;
    int conta = 7000;
    for (const auto& [nota, dia] : {std::pair{n1, 25}, std::pair{n1, 12}, std::pair{n2, 20}}) {
        m.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, VALOR, VALORPAGO, "
                                 "ID_MOVIMENTO, ID_CONTAORIGINAL) VALUES (?, ?, 'R', ?, ?, ?, 5, 5, ?, ?)"),
                  {conta, m.cliente_, maio, maio.addDays(30), QDate(2026, 5, dia), nota, conta});
        ++conta;
    }
    m.parametro(QStringLiteral("VE_COMISSAO_RV"), QStringLiteral("1"));
    EXPECT_EQ(ordem(linhas(1, f)), (QStringList{QStringLiteral("20 %1").arg(n2), QStringLiteral("12 %1").arg(n1),
                                                QStringLiteral("25 %1").arg(n1)}));
}

// On received values a row per paid instalment of a note in force, read in packets or all at once:
// the amount paid (the value when none was recorded), dated by the payment; an open or deleted
// instalment, and the payments of a deleted note, are left out.
TEST_F(ComissaoMes, ValoresRecebidosSoParcelasPagasDeNotasEmVigor)
{
    const QDate maio(2026, 5, 4);
    const int emVigor = m.notaFechada({m.ana, m.avista, 90, 0, 0, 0, {}, maio});
    const int excluida = m.notaFechada({m.bruno, m.avista, 80, 0, 0, 0, {}, maio});
    struct Conta {
        int nota, dia;
        QVariant pago;
        const char* status;
    };
    int conta = 8000;
    for (const Conta& c : {Conta{emVigor, 10, 30, nullptr}, Conta{emVigor, 6, QVariant(), nullptr}, Conta{emVigor, 0, 30, nullptr},
                           Conta{emVigor, 12, 30, "E"}, Conta{excluida, 10, 80, nullptr}}) {
        m.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, VALOR, VALORPAGO, "
                                 "ID_MOVIMENTO, ID_CONTAORIGINAL, STATUS) VALUES (?, ?, 'R', ?, ?, ?, 45, ?, ?, ?, ?)"),
                  {conta, m.cliente_, maio, maio.addDays(30), c.dia ? QVariant(QDate(2026, 5, c.dia)) : QVariant(QMetaType(QMetaType::QDate)),
                   c.pago.isValid() ? c.pago : QVariant(QMetaType(QMetaType::Int)), c.nota, conta,
                   c.status ? QVariant(QString::fromLatin1(c.status)) : QVariant()});
        ++conta;
    }
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {excluida});
    m.parametro(QStringLiteral("VE_COMISSAO_RV"), QStringLiteral("1"));
    ComissaoVenda::Filtro f;
    f.inicio = f.fim = maio;
    const auto pagas = [](const std::vector<Linha>& ls) {
        QStringList r;
        for (const Linha& l : ls) r << QStringLiteral("%1 %2 %3").arg(l.idMovimento).arg(l.data.day()).arg(l.valorNota.formatado(2, false));
        return r;
    };
    const QStringList esperado{QStringLiteral("%1 6 45,00").arg(emVigor), QStringLiteral("%1 10 30,00").arg(emVigor)};
    EXPECT_EQ(pagas(linhas(1, f)), esperado);
    ComissaoVenda::Leitor leitor(f, ComissaoVenda::Parametros::Le());
    std::vector<Linha> lidas;
    while (leitor.proximo(lidas)) {}
    EXPECT_EQ(pagas(lidas), esperado);
}

// The notes of the seller nicknamed "SEM MOVIMENTO" are listed whatever their family, a quote too.
TEST_F(ComissaoMes, VendedorSemMovimentoListadoAteEmOrcamento)
{
    const int semMovimento = m.funcionario(QStringLiteral("SEM MOVIMENTO"), 0);
    const int orcamento = m.tipoNota(QStringLiteral("ORCAMENTO BALCAO"), true);
    const QDate maio(2026, 5, 4);
    const int listado = m.notaFechada({semMovimento, m.avista, 70, 0, 0, 0, {}, maio, orcamento});
    m.notaFechada({m.ana, m.avista, 80, 0, 0, 0, {}, maio, orcamento});
    ComissaoVenda::Filtro f;
    f.inicio = f.fim = maio;
    const std::vector<Linha> ls = linhas(1, f);
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(ls[0].idMovimento, listado);
    EXPECT_EQ(ls[0].vendedor, QStringLiteral("SEM MOVIMENTO"));
}

// The notes are read a packet at a time: the window opens its preview on the first page and the
// other packets are read as the pages reach them, every note in its place in the totals.
TEST_F(ComissaoMes, JanelaAbreNaPrimeiraPaginaELeAsOutrasNotasDepois)
{
    m.parametro(QStringLiteral("VE_COMISSAO_TIPO"), QStringLiteral("1"));
    m.parametro(QStringLiteral("VE_COMISSAO_NM"), QStringLiteral("1"));
    const QDate maio(2026, 5, 1);
    for (int i = 1; i <= 300; ++i) m.notaFechada({m.bruno, m.avista, double(i), 0, 0, 0, {}, maio});
    ComissaoVenda::Filtro f;
    f.inicio = f.fim = maio;
    ComissaoVenda::Leitor leitor(f, ComissaoVenda::Parametros::Le());
    std::vector<Linha> primeiras;
    EXPECT_TRUE(leitor.proximo(primeiras));
    EXPECT_LT(primeiras.size(), 100u);

    SaidaGravada saida;
    PreviaGravada previa;
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01052026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("01052026"));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Comissão")});
    EXPECT_EQ(previa.paginasNaAbertura, std::vector<int>{1});
    ASSERT_EQ(saida.previas.size(), 1u);
    const Relatorio::Documento& doc = saida.previas[0];
    ASSERT_GT(doc.quantidade(), 2);
    // 1 + 2 + ... + 300, and 3 % of it.
    const QStringList fim = doc[doc.quantidade() - 1].textos();
    EXPECT_TRUE(fim.contains(QStringLiteral("45.150,00")));
    EXPECT_TRUE(fim.contains(QStringLiteral("1.354,50")));
}

TEST_F(ComissaoMes, JanelaDoMenuMostraOuAvisa)
{
    m.parametro(QStringLiteral("VE_COMISSAO_TIPO"), QStringLiteral("1"));
    m.parametro(QStringLiteral("VE_COMISSAO_NM"), QStringLiteral("1"));   // "Comissão" opens this report
    SaidaGravada saida;
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.escolhe(QStringLiteral("lcbVendedor"), QStringLiteral("BRUNO VENDEDORA"));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Comissão")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("BRUNO")));
    EXPECT_FALSE(textos.contains(QStringLiteral("ANA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("5,00")));

    // A period without notes: the message, no preview.
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01012025"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31012025"));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Comissão")});
    EXPECT_EQ(saida.previas.size(), 1u);
    EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Não existem dados para as opções!")));

    // "Excel": the column-choice export over the rows, its first 16 fields by their labels.
    QStringList rotulos;
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.clica(QStringLiteral("btnExcel"));
    }));
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) { rotulos = t.coluna(QStringLiteral("grdCampos"), QStringLiteral("Campo")); }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Comissão")});
    EXPECT_EQ(rotulos.size(), 16);
    EXPECT_EQ(rotulos.value(0), QStringLiteral("NOME"));
    EXPECT_EQ(rotulos.value(15), QStringLiteral("VALOR COMISSAO"));
    EXPECT_EQ(m.dialogos.respostasPendentes(), 0);
}

} // namespace
