// The sales summaries over a seeded month: by group and subgroup (with a group named with an
// apostrophe, lines without a cost, the groupings and orders, by quantity), by seller (cash and
// term, share of the total, local sales, a seller limited to his own lines), by payment condition,
// day and species from the notes (each note's cost as the database keeps it, following its lines);
// and the daily window from its menu with its export.
#include "platform/windows/Caminhos.h"
#include "sales/reports/ResumoVendas.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include "platform/report/SaidaGravada.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

using ResumoVendas::Linha;
using ResumoVendas::Membro;

struct ResumoMes : ::testing::Test {
    MesVendas m;
    int n1 = 0, n2 = 0, n3 = 0;

    void SetUp() override
    {
        const int escrita = m.grupo(QStringLiteral("ESCRITA")), papel = m.grupo(QStringLiteral("PAPEL")), agua = m.grupo(QStringLiteral("D'AGUA"));
        const int caneta = m.produto(QStringLiteral("CANETA"), escrita), caderno = m.produto(QStringLiteral("CADERNO"), papel),
                  garrafa = m.produto(QStringLiteral("GARRAFA"), agua);
        // Ana, cash, day 5: pens 100.00 at cost 5.00 each, notebooks 200.00 without a cost.
        n1 = m.notaFechada({m.ana, m.avista, 300, 0, 0, 0, {}, m.dia(5), 0, 1});
        m.itemCusto(n1, caneta, 10, 10, 5);
        m.itemCusto(n1, caderno, 20, 10, std::nullopt);
        // Bruno, term, day 6: pens 40.00 at cost 5.00, water bottles 60.00 at cost 3.00.
        n2 = m.notaFechada({m.bruno, m.aprazo, 100, 0, 0, 0, {}, m.dia(6), 0, 2});
        m.itemCusto(n2, caneta, 4, 10, 5);
        m.itemCusto(n2, garrafa, 6, 10, 3);
        // A quote and an open note: never counted.
        const int q = m.notaFechada({m.ana, m.avista, 100, 0, 0, 0, {}, m.dia(7), m.orcamento});
        m.itemCusto(q, caneta, 10, 10, 5);
        const int aberta = m.notaFechada({m.ana, m.avista, 100, 0, 0, 0, m.dia(7), {}});
        m.itemCusto(aberta, caneta, 10, 10, 5);
        // A note of value 0, day 6, in cash: its key is listed with no profit percentage.
        n3 = m.notaFechada({m.bruno, m.avista, 0, 0, 0, 0, {}, m.dia(6), 0, 3});
    }

    ResumoVendas::Filtro filtro(Membro membro) const
    {
        ResumoVendas::Filtro f;
        f.membro = membro;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        return f;
    }
    static QStringList resumo(const std::vector<Linha>& ls)
    {
        QStringList r;
        for (const Linha& l : ls) {
            QString s = l.chave;
            if (!l.chave2.isEmpty()) s += QLatin1Char('/') + l.chave2;
            r << s + QStringLiteral(" %1 %2 %3 mk%4 pl%5 sh%6 q%7 av%8 ap%9")
                         .arg(l.venda.formatado(2, false), l.custo.formatado(2, false), l.lucro.formatado(2, false))
                         .arg(l.markup, 0, 'f', 2)
                         .arg(l.plucro ? QString::number(*l.plucro, 'f', 2) : QStringLiteral("-"))
                         .arg(l.vendap, 0, 'f', 2)
                         .arg(l.quantidade)
                         .arg(l.avista.formatado(2, false), l.aprazo.formatado(2, false));
        }
        return r;
    }
};

TEST_F(ResumoMes, PorGrupoEVendedorDosItens)
{
    ResumoVendas::Filtro f = filtro(Membro::Grupo);
    f.agrupar = 1;   // "Somente Grupo"
    // The group is also delivered as the subgroup; lines without a cost count in full as profit.
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)),
              (QStringList{"D'AGUA/D'AGUA 60,00 18,00 42,00 mk233.33 pl70.00 sh0.00 q6 av0,00 ap60,00",
                           "ESCRITA/ESCRITA 140,00 70,00 70,00 mk100.00 pl50.00 sh0.00 q14 av100,00 ap40,00",
                           "PAPEL/PAPEL 200,00 0,00 200,00 mk0.00 pl100.00 sh0.00 q20 av200,00 ap0,00"}));
    f.ordem = 1;   // "Valor Venda", highest first
    EXPECT_EQ(ResumoVendas::Linhas(f).front().chave, QStringLiteral("PAPEL"));
    // A name with an apostrophe is matched as it stands.
    f.ordem = 0;
    f.grupo = QStringLiteral("D'AGUA");
    const auto agua = ResumoVendas::Linhas(f);
    ASSERT_EQ(agua.size(), 1u);
    EXPECT_EQ(agua[0].chave, QStringLiteral("D'AGUA"));
    EXPECT_TRUE(ResumoVendas::Titulo(f).endsWith(QStringLiteral(" - Grupo: D'AGUA")));

    // By seller: cash and term, the share of the month's total.
    f = filtro(Membro::Vendedor);
    f.ordem = 3;
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)),
              (QStringList{"ANA 300,00 50,00 50,00 mk500.00 pl16.67 sh75.00 q30 av300,00 ap0,00",
                           "BRUNO 100,00 38,00 62,00 mk163.16 pl62.00 sh25.00 q10 av0,00 ap100,00"}));
    // A seller without the right sees his own line, his share still of everyone's total.
    f.somenteVendedor = QStringLiteral("BRUNO");
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)), QStringList{"BRUNO 100,00 38,00 62,00 mk163.16 pl62.00 sh100.00 q10 av0,00 ap100,00"});
    // Local sales: customers without a city count as local; none is outside.
    f.somenteVendedor.clear();
    m.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("4106902"));
    f.cidade = 0;
    EXPECT_EQ(ResumoVendas::Linhas(f).size(), 2u);
    f.cidade = 1;
    EXPECT_TRUE(ResumoVendas::Linhas(f).empty());
}

TEST_F(ResumoMes, VendedorSoDeServicosContaNaParteSemLinhaPropria)
{
    // Services make no seller row but count in the total the shares are of: Carla sold a service
    // alone (no row), Ana a service beside her goods (her row keeps her goods only).
    const int carla = m.funcionario(QStringLiteral("CARLA"), 0);
    const int instalacao = m.produto(QStringLiteral("INSTALACAO"), m.grupo(QStringLiteral("SERVICOS")));
    for (const auto& [vendedor, valor] : {std::pair{carla, 60.0}, {m.ana, 40.0}}) {
        const int n = m.notaFechada({vendedor, m.avista, valor, 0, 0, 0, {}, m.dia(8), 0, 1});
        m.itemCusto(n, instalacao, 1, valor, std::nullopt);
        m.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET TIPO = 'S' WHERE ID_MOVIMENTO = ?"), {n});
    }
    ResumoVendas::Filtro f = filtro(Membro::Vendedor);
    f.ordem = 3;
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)),
              (QStringList{"ANA 300,00 50,00 50,00 mk500.00 pl16.67 sh60.00 q30 av300,00 ap0,00",
                           "BRUNO 100,00 38,00 62,00 mk163.16 pl62.00 sh20.00 q10 av0,00 ap100,00"}));
    // Limited to one seller, the total is of that seller's lines, services included.
    f.somenteVendedor = QStringLiteral("ANA");
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)), QStringList{"ANA 300,00 50,00 50,00 mk500.00 pl16.67 sh88.24 q30 av300,00 ap0,00"});
    f.somenteVendedor = QStringLiteral("CARLA");
    EXPECT_TRUE(ResumoVendas::Linhas(f).empty());
}

TEST_F(ResumoMes, PorCondicaoDiaEEspecieDasNotas)
{
    ResumoVendas::Filtro f = filtro(Membro::Condicao);
    // The cash condition has the zero note: listed, with no profit percentage of its own.
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)),
              (QStringList{"30/60/90 100,00 38,00 62,00 mk163.16 pl62.00 sh25.00 q0 av0,00 ap100,00",
                           "A VISTA 300,00 50,00 250,00 mk500.00 pl83.33 sh75.00 q0 av300,00 ap0,00"}));
    f = filtro(Membro::Diario);
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)),
              (QStringList{"05/03/26 300,00 50,00 250,00 mk500.00 pl83.33 sh75.00 q0 av300,00 ap0,00",
                           "06/03/26 100,00 38,00 62,00 mk163.16 pl62.00 sh25.00 q0 av0,00 ap100,00"}));
    f = filtro(Membro::Especie);
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)),
              (QStringList{"CARTAO DÉBITO 0,00 0,00 0,00 mk0.00 pl- sh0.00 q0 av0,00 ap0,00",
                           "CHEQUE 100,00 38,00 62,00 mk163.16 pl62.00 sh25.00 q0 av0,00 ap100,00",
                           "DINHEIRO 300,00 50,00 250,00 mk500.00 pl83.33 sh75.00 q0 av300,00 ap0,00"}));
    // An emptied end date selects nothing.
    f.fim = QDate();
    EXPECT_TRUE(ResumoVendas::Linhas(f).empty());
}

// The cost the database keeps per note follows its lines as they are written, changed, moved to
// another note and deleted: after every step each note's kept cost is its lines' cost summed anew
// (quantity times unit cost, both to four decimals; kit parts and production components left out),
// and so is the cost of its lines that carry stock (services left out, kit parts counted).
TEST_F(ResumoMes, CustoGuardadoDaNotaAcompanhaAsLinhas)
{
    const auto divergentes = [&] {
        const QString custo = QStringLiteral("CAST(COALESCE(I.QUANTIDADE, 0) AS NUMERIC(18,4)) * CAST(COALESCE(I.VALORCUSTO, 0) AS NUMERIC(18,4))");
        return m.texto(QStringLiteral(
            "SELECT LIST(M.ID_MOVIMENTO || ': ' || COALESCE(C.CUSTOITENS, 0) || ' <> ' || COALESCE(L.CUSTO, 0) || ', ' || "
            "COALESCE(C.CUSTOESTOQUE, 0) || ' <> ' || COALESCE(L.ESTOQUE, 0)) FROM ENS_MOVIMENTO M "
            "LEFT JOIN ENS_MOVIMENTO_CUSTO C ON C.ID_MOVIMENTO = M.ID_MOVIMENTO "
            "LEFT JOIN (SELECT I.ID_MOVIMENTO, SUM(IIF(I.TIPO IN ('M', 'A', 'S', 'V') AND COALESCE(I.KIT, '') = '', %1, 0)) AS CUSTO, "
            "SUM(IIF(COALESCE(I.TIPO, '') NOT IN ('S', 'V'), %1, 0)) AS ESTOQUE "
            "FROM ENS_ITENSMOVIMENTO I GROUP BY 1) L ON L.ID_MOVIMENTO = M.ID_MOVIMENTO "
            "WHERE COALESCE(C.CUSTOITENS, 0) <> COALESCE(L.CUSTO, 0) OR COALESCE(C.CUSTOESTOQUE, 0) <> COALESCE(L.ESTOQUE, 0)")
                           .arg(custo));
    };
    ASSERT_EQ(divergentes(), QString());
    const auto linhas = [&](int nota) {
        QList<int> r;
        QSqlQuery q(m.db());
        q.prepare(QStringLiteral("SELECT ID_ITENSMOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY 1"));
        q.addBindValue(nota);
        q.exec();
        while (q.next()) r << q.value(0).toInt();
        return r;
    };
    const QList<int> de1 = linhas(n1), de2 = linhas(n2);
    ASSERT_EQ(de1.size(), 2);
    ASSERT_EQ(de2.size(), 2);
    const int caneta = m.valor(QStringLiteral("SELECT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {de1[0]}).toInt();
    const std::pair<const char*, QVariantList> passos[] = {
        {"UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = 7 WHERE ID_ITENSMOVIMENTO = ?", {de1[0]}},
        {"UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = 0.33335 WHERE ID_ITENSMOVIMENTO = ?", {de1[1]}},   // four decimals: 0.3334
        {"UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = NULL WHERE ID_ITENSMOVIMENTO = ?", {de1[0]}},
        {"UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = 5 WHERE ID_ITENSMOVIMENTO = ?", {de1[0]}},
        {"UPDATE ENS_ITENSMOVIMENTO SET KIT = 'S' WHERE ID_ITENSMOVIMENTO = ?", {de2[0]}},
        {"UPDATE ENS_ITENSMOVIMENTO SET TIPO = 'P' WHERE ID_ITENSMOVIMENTO = ?", {de2[1]}},
        {"UPDATE ENS_ITENSMOVIMENTO SET TIPO = 'M', QUANTIDADE = 2 WHERE ID_ITENSMOVIMENTO = ?", {de2[1]}},
        {"UPDATE ENS_ITENSMOVIMENTO SET ID_MOVIMENTO = ? WHERE ID_ITENSMOVIMENTO = ?", {n3, de2[1]}},   // moved to another note
        {"UPDATE ENS_ITENSMOVIMENTO SET ID_MOVIMENTO = ?, VALORCUSTO = 1 WHERE ID_ITENSMOVIMENTO = ?", {n1, de2[1]}},
        {"UPDATE ENS_ITENSMOVIMENTO SET TIPO = 'S' WHERE ID_ITENSMOVIMENTO = ?", {de1[0]}},   // a service: no stock
        {"DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?", {de1[1]}},
        {"UPDATE ENS_ITENSMOVIMENTO SET SINALSALDO = 0 WHERE ID_MOVIMENTO = ?", {n1}},
    };
    for (const auto& [sql, valores] : passos) {
        m.executa(QString::fromUtf8(sql), valores);
        EXPECT_EQ(divergentes(), QString()) << sql;
    }
    // A return line (negative quantity) takes its cost back.
    m.itemCusto(n3, caneta, -2, 10, 5);
    EXPECT_EQ(divergentes(), QString());
    EXPECT_EQ(m.valor(QStringLiteral("SELECT CUSTOITENS FROM ENS_MOVIMENTO_CUSTO WHERE ID_MOVIMENTO = ?"), {n3}).toDouble(), -10.0);
    // A note deleted takes its row along.
    m.executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {n3});
    EXPECT_EQ(m.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_CUSTO WHERE ID_MOVIMENTO = ?"), {n3}).toInt(), 0);
}

// The sold lines the database keeps summed per day and key follow the lines and their notes: after
// every change (lines written, changed, moved to another note, deleted; notes closed, reopened,
// redated, deleted and restored, given another discount, condition, seller, kind or value), with
// the changes folded or not, the kept sums are the lines' summed anew.
TEST_F(ResumoMes, VendasGuardadasPorDiaAcompanhamLinhasENotas)
{
    const QString chave = QStringLiteral("DTFECHAMENTO, DTEMISSAO, CODTIPONOTA, CODCONDICAOPAGAMENTO, NOTAVALOR, ID_MERCADORIA, ID_VENDEDOR, "
                                         "TIPOMERCADORIA");
    const auto linhasSql = [&](const QString& sql) {
        QStringList r;
        QSqlQuery q(m.db());
        if (!q.exec(sql)) ADD_FAILURE() << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i) campos << q.value(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    };
    const auto guardadas = [&] {
        return linhasSql(QStringLiteral("SELECT %1, SUM(QTD), SUM(QTSAIDA), SUM(VALORLIQUIDO), SUM(VALORCUSTO), SUM(LIQUIDOCUSTEADO) FROM "
                                        "(SELECT * FROM ENS_VENDA_DIA UNION ALL SELECT * FROM ENS_VENDA_DIA_MOV) GROUP BY %1 "
                                        "HAVING SUM(QTD) <> 0 OR SUM(QTSAIDA) <> 0 OR SUM(VALORLIQUIDO) <> 0 OR SUM(VALORCUSTO) <> 0 "
                                        "OR SUM(LIQUIDOCUSTEADO) <> 0 ORDER BY %1")
                             .arg(chave));
    };
    const auto refeitas = [&] {
        return linhasSql(QStringLiteral(
            "SELECT %1, COUNT(*), SUM(QTSAIDA), SUM(LIQUIDO), SUM(COALESCE(CUSTO, 0)), SUM(IIF(CUSTO IS NULL, 0, LIQUIDO)) FROM "
            "(SELECT M.DTFECHAMENTO, M.DTEMISSAO, M.CODTIPONOTA, M.CODCONDICAOPAGAMENTO, "
            "IIF(M.VALORNOTA IS NULL, NULL, IIF(M.VALORNOTA <> 0, 1, 0)) AS NOTAVALOR, I.ID_MERCADORIA, "
            "COALESCE(I.ID_VENDEDOR, M.ID_USRVENDEDOR) AS ID_VENDEDOR, I.TIPO AS TIPOMERCADORIA, COALESCE(I.QUANTIDADE, 0) AS QTSAIDA, "
            "CAST(COALESCE(I.VALORTOTAL, 0) * (100 - COALESCE(M.DESCONTOPERCENTUAL, 0)) / 100 AS NUMERIC(18,6)) AS LIQUIDO, "
            "CAST(CAST(COALESCE(I.QUANTIDADE, 0) AS NUMERIC(18,4)) * CAST(I.VALORCUSTO AS NUMERIC(18,4)) AS NUMERIC(18,6)) AS CUSTO "
            "FROM ENS_MOVIMENTO M JOIN ENS_ITENSMOVIMENTO I ON I.ID_MOVIMENTO = M.ID_MOVIMENTO "
            "WHERE M.TIPO = '3' AND M.STATUS IS DISTINCT FROM 'E' AND M.DTFECHAMENTO IS NOT NULL "
            "AND I.TIPO IN ('M', 'A', 'S', 'V') AND COALESCE(I.KIT, '') = '') L GROUP BY %1 ORDER BY %1")
                             .arg(chave));
    };
    const QStringList inicio = refeitas();
    ASSERT_EQ(inicio.size(), 5);   // the lines of the two notes and of the quote (the open note's do not count)
    ASSERT_EQ(guardadas(), inicio);
    const int linha1 = m.valor(QStringLiteral("SELECT MIN(ID_ITENSMOVIMENTO) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {n1}).toInt();
    const int linha2 = m.valor(QStringLiteral("SELECT MAX(ID_ITENSMOVIMENTO) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {n2}).toInt();
    const std::pair<const char*, QVariantList> passos[] = {
        {"UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = 7, VALORTOTAL = 70 WHERE ID_ITENSMOVIMENTO = ?", {linha1}},
        {"UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = NULL WHERE ID_ITENSMOVIMENTO = ?", {linha1}},
        {"UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = 0.33335 WHERE ID_ITENSMOVIMENTO = ?", {linha1}},
        {"UPDATE ENS_ITENSMOVIMENTO SET ID_VENDEDOR = ? WHERE ID_ITENSMOVIMENTO = ?", {m.bruno, linha1}},
        {"UPDATE ENS_ITENSMOVIMENTO SET KIT = 'S' WHERE ID_ITENSMOVIMENTO = ?", {linha2}},
        {"UPDATE ENS_ITENSMOVIMENTO SET KIT = NULL, TIPO = 'S' WHERE ID_ITENSMOVIMENTO = ?", {linha2}},
        {"UPDATE ENS_ITENSMOVIMENTO SET ID_MOVIMENTO = ? WHERE ID_ITENSMOVIMENTO = ?", {n3, linha2}},   // moved to another note
        {"UPDATE ENS_MOVIMENTO SET DESCONTOPERCENTUAL = 12.5 WHERE ID_MOVIMENTO = ?", {n1}},
        {"UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ?, DTEMISSAO = ? WHERE ID_MOVIMENTO = ?", {m.dia(20), m.dia(19), n1}},
        {"UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = ?, ID_USRVENDEDOR = ? WHERE ID_MOVIMENTO = ?", {m.aprazo, m.bruno, n1}},
        {"UPDATE ENS_MOVIMENTO SET VALORNOTA = 0 WHERE ID_MOVIMENTO = ?", {n1}},
        {"UPDATE ENS_MOVIMENTO SET CODTIPONOTA = ? WHERE ID_MOVIMENTO = ?", {m.orcamento, n2}},
        {"UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = NULL WHERE ID_MOVIMENTO = ?", {n1}},   // reopened
        {"UPDATE ENS_ITENSMOVIMENTO SET VALORTOTAL = 90 WHERE ID_ITENSMOVIMENTO = ?", {linha1}},
        {"UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ?", {m.dia(21), n1}},   // closed again
        {"UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?", {n2}},
        {"UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = 3 WHERE ID_MOVIMENTO = ?", {n2}},
        {"UPDATE ENS_MOVIMENTO SET STATUS = NULL WHERE ID_MOVIMENTO = ?", {n2}},
        {"DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?", {linha1}},
        {"DELETE FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?", {n3}},   // a note deleted with its lines
    };
    bool dobra = false;
    for (const auto& [sql, valores] : passos) {
        m.executa(QString::fromUtf8(sql), valores);
        // Every other step, the changes are folded into their rows first.
        if ((dobra = !dobra)) m.executa(QStringLiteral("EXECUTE PROCEDURE ENS_CONSOLIDA_VENDA_DIA"));
        EXPECT_EQ(guardadas(), refeitas()) << sql;
    }
    EXPECT_NE(refeitas(), inicio);
    m.executa(QStringLiteral("EXECUTE PROCEDURE ENS_CONSOLIDA_VENDA_DIA"));
    EXPECT_EQ(m.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_VENDA_DIA_MOV")).toInt(), 0);
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT %1, QTD, QTSAIDA, VALORLIQUIDO, VALORCUSTO, LIQUIDOCUSTEADO FROM ENS_VENDA_DIA ORDER BY %1").arg(chave)),
              refeitas());
}

// The summaries by group and product type read the product's classes as they are now: a product
// moved to another group takes its sales along; a seller's local sales still come from the lines.
TEST_F(ResumoMes, ProdutoEmOutroGrupoLevaSuasVendas)
{
    ResumoVendas::Filtro f = filtro(Membro::Grupo);
    f.agrupar = 1;
    const int papel = m.valor(QStringLiteral("SELECT CODGRUPO FROM EST_GRUPO WHERE NOME = 'PAPEL'")).toInt();
    m.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = ? WHERE DESCRICAO = 'CANETA'"), {papel});
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)),
              (QStringList{"D'AGUA/D'AGUA 60,00 18,00 42,00 mk233.33 pl70.00 sh0.00 q6 av0,00 ap60,00",
                           "PAPEL/PAPEL 340,00 70,00 70,00 mk385.71 pl20.59 sh0.00 q34 av300,00 ap40,00"}));
    // A line written after the last fold counts at once.
    m.itemCusto(n2, m.valor(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE DESCRICAO = 'GARRAFA'")).toInt(), 1, 10, 3);
    EXPECT_EQ(resumo(ResumoVendas::Linhas(f)).value(0), QStringLiteral("D'AGUA/D'AGUA 70,00 21,00 49,00 mk233.33 pl70.00 sh0.00 q7 av0,00 ap70,00"));
}

// The note summaries round each note's cost to the cent before summing it, count the goods less
// discount plus surcharge, and leave out deleted notes and kit parts.
TEST_F(ResumoMes, CustoDasNotasArredondadoNotaANota)
{
    const int lapis = m.produto(QStringLiteral("LAPIS"), m.grupo(QStringLiteral("MIUDEZAS")));
    const int a = m.notaFechada({m.ana, m.avista, 50, 10, 5, 0, {}, m.dia(9), 0, 1});
    const int b = m.notaFechada({m.bruno, m.aprazo, 20, 0, 0, 0, {}, m.dia(9), 0, 2});
    const int excluida = m.notaFechada({m.bruno, m.avista, 70, 0, 0, 0, {}, m.dia(9), 0, 1});
    for (const int n : {a, b, excluida}) {
        m.itemCusto(n, lapis, 1, 10, 0);
        m.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = 0.005 WHERE ID_MOVIMENTO = ?"), {n});
    }
    const int kit = m.mercadoria(QStringLiteral("KIT"), 10);
    m.itemCusto(b, kit, 1, 10, 100);
    m.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET KIT = 'S' WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"), {b, kit});
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {excluida});
    const auto dia = ResumoVendas::Linhas(filtro(Membro::Diario));
    ASSERT_EQ(dia.size(), 3u);
    EXPECT_EQ(dia[2].chave, QStringLiteral("09/03/26"));
    // 0.005 on each note is 0.01: 0.02 for the day (0.01 had the day's lines been summed first).
    EXPECT_EQ(dia[2].custo.formatado(2, false), QStringLiteral("0,02"));
    EXPECT_EQ(dia[2].venda.formatado(2, false), QStringLiteral("65,00"));
    EXPECT_EQ(dia[2].avista.formatado(2, false), QStringLiteral("45,00"));
    EXPECT_EQ(dia[2].aprazo.formatado(2, false), QStringLiteral("20,00"));
}

TEST_F(ResumoMes, DiariasDoMenuComExportacao)
{
    SaidaGravada saida;
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    m.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Resumo"), QStringLiteral("Diárias")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Resumo das Vendas Diárias")));
    EXPECT_TRUE(textos.contains(QStringLiteral("01/03/2026 à 31/03/2026")));
    EXPECT_TRUE(textos.contains(QStringLiteral("400,00")));   // total of the sales
    EXPECT_TRUE(textos.contains(QStringLiteral("78,00%")));   // profit of the month: 312.00 of 400.00
    QFile arquivo(Caminhos::mapeia(QStringLiteral("C:\\VendaDiaria.xls")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(arquivo.readAll()).contains(QStringLiteral("05/03/26")));
    EXPECT_EQ(m.dialogos.respostasPendentes(), 0);
}

} // namespace
