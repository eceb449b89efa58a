#include "db/ScriptSql.h"
#include "finance/formContaRelApuracao.h"
#include "platform/report/SaidaGravada.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QFile>
#include <QSqlQuery>
#include <QSqlError>
#include <QMap>
#include <gtest/gtest.h>

// The result statement: the shares of the plan accounts summed up the account hierarchy and
// stored in the chart, the month columns, and the window as its menus open it.

using namespace Apuracao;

namespace {

// Chart: 1 DESPESAS > 101 ADMINISTRATIVAS > 10102 ALUGUEL, 1 > 102 COMBUSTIVEL (variable),
// 2 RECEITAS. Instalments with their split on one plan account and the cost centre 1.
struct Plano {
    AmbienteFinanceiro a;
    int cli = 0;
    Plano()
    {
        const struct {
            int cod;
            const char *codpc, *nome, *nivel, *classe;
        } contas[] = {{1, "1", "DESPESAS", "S", nullptr},       {2, "101", "ADMINISTRATIVAS", "S", "F"},
                      {3, "10102", "ALUGUEL", "A", "F"},         {4, "102", "COMBUSTIVEL", "A", "V"},
                      {5, "2", "RECEITAS", "A", nullptr}};
        for (const auto& c : contas)
            a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, NIVEL, ATIVO, CLASSIFICACAO) VALUES (?, ?, ?, ?, 'S', ?)"),
                      {c.cod, QLatin1String(c.nome), QLatin1String(c.codpc), QLatin1String(c.nivel),
                       c.classe ? QVariant(QLatin1String(c.classe)) : QVariant(QMetaType(QMetaType::QString))});
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, CODCC) VALUES (1, 'LOJA', '1')"));
        cli = a.cliente(QStringLiteral("FORNECEDOR"), QStringLiteral("F"));
        a.parametro(QStringLiteral("CO_TOT_DESPESAS"), QStringLiteral("1"));
        a.parametro(QStringLiteral("CO_TOT_RECEITAS"), QStringLiteral("5"));
    }
    // An instalment split 60/40 or whole on a plan account, emitted on `emissao`.
    void conta(const char* tipo, const char* valor, int plano, const QDate& emissao, const QDate& pago, int percentual = 100)
    {
        const int id = a.conta(cli, QLatin1String(tipo), QLatin1String(valor), emissao.addDays(10), pago);
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTEMISSAO = ? WHERE ID_CONTA = ?"), {emissao, id});
        a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, 1, ?, ?)"),
                  {id, plano, percentual});
    }
    QString saldo(int cod, const char* coluna = "SALDO")
    {
        return a.texto(QStringLiteral("SELECT CAST(%1 AS VARCHAR(20)) FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?").arg(QLatin1String(coluna)), {cod});
    }
};

Filtro Janeiro(TipoRelatorio t = TipoRelatorio::Geral)
{
    Filtro f;
    f.tipo = t;
    f.inicio = {2026, 1, 1};
    f.fim = {2026, 1, 31};
    return f;
}

} // namespace

TEST(ApuracaoResultado, SomaSobeAHierarquiaEGravaOsSaldos)
{
    Plano p;
    p.conta("P", "100.00", 3, {2026, 1, 5}, {2026, 1, 10});
    p.conta("P", "80.00", 4, {2026, 1, 6}, {2026, 1, 12}, 50);   // half of it on the plan account
    p.conta("R", "400.00", 5, {2026, 1, 7}, {2026, 1, 15});
    p.conta("P", "999.00", 3, {2026, 1, 8}, QDate());              // open: not in "Baixados"
    p.conta("P", "777.00", 3, {2026, 1, 8}, {2026, 2, 3});         // paid after the period
    const Filtro f = Janeiro();
    const QList<Rateio> r = Rateios(f);
    ASSERT_EQ(r.size(), 3);
    Resultado res = Apura(f, r, 1, 5);
    EXPECT_EQ(p.saldo(3), QStringLiteral("100.00"));
    EXPECT_EQ(p.saldo(2), QStringLiteral("100.00"));
    EXPECT_EQ(p.saldo(4), QStringLiteral("40.00"));
    EXPECT_EQ(p.saldo(1), QStringLiteral("140.00"));
    EXPECT_EQ(p.saldo(5), QStringLiteral("400.00"));
    EXPECT_EQ(p.saldo(1, "CLASSIFICACAO"), QStringLiteral("G"));   // no class: stored as both
    EXPECT_EQ(res.despesa, Currency(140));
    EXPECT_EQ(res.receita, Currency(400));
    QStringList codigos;
    for (const Linha& l : res.contas) codigos << l.codpc;
    EXPECT_EQ(codigos, (QStringList{"1", "101", "10102", "102", "2"}));

    // An inactive "101" gets nothing and drops out; its children still reach "1".
    p.a.executa(QStringLiteral("UPDATE GER_PLANOCONTA SET ATIVO = 'N' WHERE CODPLANOCONTA = 2"));
    res = Apura(f, Rateios(f), 1, 5);
    EXPECT_EQ(p.saldo(2), QStringLiteral("0.00"));
    EXPECT_EQ(p.saldo(1), QStringLiteral("140.00"));
    codigos.clear();
    for (const Linha& l : res.contas) codigos << l.codpc;
    EXPECT_EQ(codigos, (QStringList{"1", "10102", "102", "2"}));

    // Fixed expenses only: the variable account takes no part and ends at zero.
    Filtro fixa = f;
    fixa.classe = Classe::Fixa;
    Apura(fixa, Rateios(fixa), 1, 5);
    EXPECT_EQ(p.saldo(4), QStringLiteral("0.00"));
    EXPECT_EQ(p.saldo(1), QStringLiteral("100.00"));
}

TEST(ApuracaoResultado, MesesPelaEmissaoEMediaDe30Dias)
{
    Plano p;
    p.conta("P", "30.00", 3, {2025, 3, 2}, {2025, 3, 20});
    p.conta("P", "45.00", 3, {2026, 2, 27}, {2026, 3, 5});   // paid in March, emitted in February
    p.conta("P", "10.00", 3, {2026, 3, 1}, {2026, 3, 2});
    Filtro f = Janeiro(TipoRelatorio::MesAMes);
    f.inicio = {2025, 3, 1};
    f.fim = {2026, 3, 31};
    Apura(f, Rateios(f), 1, 5);
    EXPECT_EQ(p.saldo(3, "SALDO03"), QStringLiteral("40.00"));   // both Marches
    EXPECT_EQ(p.saldo(3, "SALDO02"), QStringLiteral("45.00"));
    EXPECT_EQ(p.saldo(1, "SALDO"), QStringLiteral("85.00"));

    struct Caso {
        int dias;
        std::optional<Currency> media;
    };
    for (const Caso& c : {Caso{31, Currency::deDouble(3100.0 / 31 * 30)}, Caso{30, std::nullopt}}) {
        Linha l;
        l.saldo = Currency(3100);
        Indices(l, Currency(6200), Currency(), c.dias, false);
        EXPECT_EQ(l.media, c.media) << c.dias;
        EXPECT_DOUBLE_EQ(l.pReceita, 50.0);
        EXPECT_EQ(l.pDespesa, 0.0);
    }
}

// The synthetic reports read the shares summed from the tables; each account's sum (and each
// month's) must be the split view's for the same conditions: situation, one or two periods on
// any date column, cost centre, active accounts, class, branch; instalments deleted, open and
// paid, cash movements counted or not.
TEST(ApuracaoResultado, SomasDasTabelasSaoAsDaVisao)
{
    Plano p;
    p.a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, CODCC) VALUES (2, 'OFICINA', '2')"));
    p.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, NIVEL, ATIVO, CLASSIFICACAO) VALUES (6, 'PARADA', '103', 'A', 'N', 'F')"));
    int k = 0;
    for (const char* tipo : {"P", "R"})
        for (int plano : {3, 4, 5, 6})
            for (int centro : {1, 2}) {
                ++k;
                const QDate emissao = QDate(2025, 12, 1).addDays(11 * k);
                const QDate pago = k % 3 == 0 ? QDate() : emissao.addDays(15 + k);
                const int id = p.a.conta(p.cli, QLatin1String(tipo), QStringLiteral("%1.%2").arg(100 + 7 * k).arg(k % 100, 2, 10, QLatin1Char('0')),
                                         emissao.addDays(20), pago);
                p.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTEMISSAO = ?, DTLANCAMENTO = ?, DTCOMPENSADO_CONTA = ?, STATUS = ?, "
                                           "VALORPAGO = IIF(DTPAGAMENTO IS NULL, NULL, VALOR + 1.11) WHERE ID_CONTA = ?"),
                            {emissao, emissao.addDays(2), k % 2 ? QVariant(emissao.addDays(30)) : QVariant(QMetaType(QMetaType::QDate)),
                             k % 7 == 0 ? QVariant(QStringLiteral("E")) : QVariant(QMetaType(QMetaType::QString)), id});
                p.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, ?, ?, 33.3333)"),
                            {id, centro, plano});
            }
    p.a.executa(QStringLiteral("UPDATE OR INSERT INTO CXA_CAIXA (CODCAIXA, NOME) VALUES (1, 'CAIXA') MATCHING (CODCAIXA)"));
    for (int m = 1; m <= 6; ++m) {
        p.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, TIPO, STATUS, VALOR, DTMOVIMENTO, DTCOMPENSACAO) "
                                   "VALUES (?, 1, ?, ?, ?, ?, ?)"),
                    {m, m % 2 ? QStringLiteral("S") : QStringLiteral("E"), m == 5 ? QStringLiteral("X") : m % 2 ? QStringLiteral("C") : QStringLiteral("N"),
                     10 * m + 0.25, QDate(2026, m, 3), QDate(2026, m, 9)});
        p.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAPCCC (ID_CAIXAMOVIMENTO, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, ?, ?, 66.6667)"),
                    {m, 1 + m % 2, m % 2 ? 3 : 4});
    }

    struct Caso {
        TipoRelatorio tipo;
        Situacao situacao;
        int data, data2, centro, plano, totRec;
        Classe classe;
    };
    const Caso casos[] = {
        {TipoRelatorio::Geral, Situacao::Baixados, Pagamento, -1, -1, -1, 0, Classe::Todas},
        {TipoRelatorio::Geral, Situacao::Todos, Emissao, -1, 2, -1, 0, Classe::Fixa},
        {TipoRelatorio::MediaMensal, Situacao::Aberto, Vencimento, -1, -1, -1, 0, Classe::Variavel},
        {TipoRelatorio::MesAMes, Situacao::Todos, Lancamento, Pagamento, -1, -1, 0, Classe::Todas},
        {TipoRelatorio::MesAMes, Situacao::Todos, Compensacao, -1, 1, 2, 1, Classe::Todas},
        {TipoRelatorio::Geral, Situacao::Baixados, Emissao, Vencimento, -1, 1, 1, Classe::Fixa},
    };
    static const char* const colunas[] = {"DTEMISSAO", "DTLANCAMENTO", "DTPAGAMENTO", "DTVENCIMENTO", "DTCOMPENSACAO"};
    int comValor = 0;
    for (const Caso& c : casos) {
        Filtro f = Janeiro(c.tipo);
        f.inicio = {2025, 12, 15};
        f.fim = {2026, 4, 30};
        f.situacao = c.situacao;
        f.data = c.data;
        f.data2 = c.data2;
        f.inicio2 = {2026, 1, 1};
        f.fim2 = {2026, 12, 31};
        f.codCentroCusto = c.centro;
        f.codPlanoConta = c.plano;
        f.totRec = c.totRec;
        f.classe = c.classe;
        // The report's statement over the view, with the classes as the run stores them.
        QStringList cond{QStringLiteral("%1 BETWEEN ? AND ?").arg(QLatin1String(colunas[c.data]))};
        QVariantList v{f.inicio, f.fim};
        if (c.data2 >= 0) {
            cond << QStringLiteral("%1 BETWEEN ? AND ?").arg(QLatin1String(colunas[c.data2]));
            v << f.inicio2 << f.fim2;
        }
        if (c.situacao == Situacao::Aberto) cond << QStringLiteral("DTPAGAMENTO IS NULL");
        if (c.situacao == Situacao::Baixados) cond << QStringLiteral("DTPAGAMENTO IS NOT NULL");
        if (c.centro > 0) cond << QStringLiteral("CODCENTROCUSTO = %1").arg(c.centro);
        cond << QStringLiteral("ATIVO = 'S'");
        if (c.classe == Classe::Fixa) cond << QStringLiteral("COALESCE(CLASSIFICACAO, 'G') IN ('F', 'G')");
        if (c.classe == Classe::Variavel) cond << QStringLiteral("COALESCE(CLASSIFICACAO, 'G') IN ('V', 'G')");
        if (c.totRec == 1 && c.plano > 0)
            cond << QStringLiteral("CODPC STARTING WITH (SELECT TRIM(CODPC) FROM GER_PLANOCONTA WHERE CODPLANOCONTA = %1)").arg(c.plano);
        const bool mensal = c.tipo == TipoRelatorio::MesAMes;
        QSqlQuery q(p.a.banco.db());
        q.prepare(QStringLiteral("SELECT TRIM(CODPC), %1, CAST(SUM(PVALORREAL) AS VARCHAR(30)), CAST(SUM(PVALOR) AS VARCHAR(30)) "
                                 "FROM VW_PCCC_COMPLETA WHERE %2 GROUP BY 1, 2")
                      .arg(mensal ? QStringLiteral("EXTRACT(MONTH FROM DTEMISSAO)") : QStringLiteral("0"), cond.join(QStringLiteral(" AND "))));
        for (const QVariant& x : v) q.addBindValue(x);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QMap<QString, QString> esperado, lido;
        while (q.next())
            esperado[q.value(0).toString() + QLatin1Char('/') + q.value(1).toString()] =
                Currency::deTexto(q.value(2).toString())->formatado() + QLatin1Char(' ') + Currency::deTexto(q.value(3).toString())->formatado();
        for (const Rateio& r : Rateios(f))
            lido[r.codpc + QLatin1Char('/') + QString::number(r.emissao.isValid() ? r.emissao.month() : 0)] =
                r.real.formatado() + QLatin1Char(' ') + r.valor.formatado();
        EXPECT_EQ(lido, esperado) << int(c.tipo) << "/" << c.data << "/" << c.data2 << "/" << c.centro << "/" << c.plano;
        comValor += int(esperado.size());
    }
    EXPECT_GE(comValor, 12);   // the cases compare real sums, not empty lists
}

// The shares summed by month follow every change of the instalments and shares (settled, reopened,
// dates, values, percentages, moved to another account, removed, deleted and brought back, the
// instalment deleted), folded or not; the version's data update rebuilds the same rows from the
// shares, and running it again changes nothing.
TEST(ApuracaoResultado, SomasDoMesAcompanhamAsParcelas)
{
    Plano p;
    p.a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, CODCC) VALUES (2, 'OFICINA', '2')"));
    // Per plan account, cost centre, date kind, month, emission month and settled: how many
    // shares and their sums, from the shares' view and from the stored rows.
    const auto somas = [&](bool guardadas) {
        static const char* const datas[] = {"DTEMISSAO", "DTLANCAMENTO", "DTPAGAMENTO", "DTVENCIMENTO", "DTCOMPENSACAO"};
        QStringList partes;
        for (int k = 0; k < 5; ++k)
            partes << QStringLiteral("SELECT CODPLANOCONTA, CODCENTROCUSTO, %1 AS TIPODATA, %2 - EXTRACT(DAY FROM %2) + 1 AS MES, "
                                     "COALESCE(EXTRACT(MONTH FROM DTEMISSAO), 0) AS MESEMISSAO, IIF(DTPAGAMENTO IS NULL, 0, 1) AS PAGA, "
                                     "1 AS QTD, PVALORREAL AS VALORREAL, PVALOR AS VALORFACE FROM VW_PCCC_COMPLETA "
                                     "WHERE FONTE = 'CT' AND %2 IS NOT NULL")
                          .arg(k)
                          .arg(QLatin1String(datas[k]));
        const QString colunas = QStringLiteral("CODPLANOCONTA, CODCENTROCUSTO, TIPODATA, MES, MESEMISSAO, PAGA, QTD, VALORREAL, VALORFACE");
        const QString fonte = guardadas ? QStringLiteral("SELECT %1 FROM CNT_RATEIO_MES UNION ALL SELECT %1 FROM CNT_RATEIO_MES_MOV").arg(colunas)
                                        : partes.join(QStringLiteral(" UNION ALL "));
        QSqlQuery q(p.a.banco.db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT CODPLANOCONTA, CODCENTROCUSTO, TIPODATA, MES, MESEMISSAO, PAGA, SUM(QTD), "
                                          "CAST(SUM(VALORREAL) AS VARCHAR(30)), CAST(SUM(VALORFACE) AS VARCHAR(30)) FROM (%1) "
                                          "GROUP BY 1, 2, 3, 4, 5, 6 HAVING SUM(QTD) <> 0 OR SUM(VALORREAL) <> 0 OR SUM(VALORFACE) <> 0")
                               .arg(fonte)))
            << q.lastError().text().toStdString();
        QStringList linhas;
        while (q.next()) {
            QStringList l;
            for (int i = 0; i < 9; ++i) l << q.value(i).toString().trimmed();
            linhas << l.join(QLatin1Char(' '));
        }
        return linhas;
    };
    const auto consolida = [&] { p.a.executa(QStringLiteral("EXECUTE PROCEDURE CNT_CONSOLIDA_RATEIOS")); };

    // Instalments over a year end, split 60/40 on two accounts and cost centres, some with an
    // entry or compensation date, one settled for more than its face value.
    QList<int> ids;
    for (int k = 0; k < 6; ++k) {
        const QDate vencimento = QDate(2025, 11, 20).addDays(23 * k);
        const int id = p.a.conta(p.cli, QLatin1String(k % 2 ? "R" : "P"), QStringLiteral("%1.37").arg(100 + 11 * k), vencimento,
                                 k % 3 == 0 ? vencimento.addDays(3) : QDate());
        p.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTLANCAMENTO = ?, DTCOMPENSADO_CONTA = ?, VALORPAGO = IIF(DTPAGAMENTO IS NULL, NULL, VALOR + 2.5) "
                                   "WHERE ID_CONTA = ?"),
                    {k % 2 ? QVariant(vencimento.addDays(-29)) : QVariant(QMetaType(QMetaType::QDate)),
                     k == 3 ? QVariant(vencimento.addDays(40)) : QVariant(QMetaType(QMetaType::QDate)), id});
        p.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, 1, 3, 60)"), {id});
        p.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, 2, 4, 33.3333)"), {id});
        ids << id;
    }
    const QStringList inicio = somas(false);
    ASSERT_GE(inicio.size(), 30);
    EXPECT_EQ(somas(true), inicio);

    struct Passo {
        const char* nome;
        QString sql;
        QVariantList valores;
        bool consolida;
    };
    const Passo passos[] = {
        {"baixa", QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = '2026-01-05', VALORPAGO = 99.99 WHERE ID_CONTA = ?"), {ids[1]}, false},
        {"estorno", QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = NULL, VALORPAGO = NULL WHERE ID_CONTA = ?"), {ids[0]}, true},
        {"vencimento", QStringLiteral("UPDATE CNT_CONTA SET DTVENCIMENTO = DTVENCIMENTO + 40, VALOR = 321.09 WHERE ID_CONTA = ?"), {ids[2]}, false},
        {"emissao", QStringLiteral("UPDATE CNT_CONTA SET DTEMISSAO = '2025-06-30', DTCOMPENSADO_CONTA = '2026-03-01' WHERE ID_CONTA = ?"), {ids[4]}, false},
        {"percentual", QStringLiteral("UPDATE CNT_CONTAPCCC SET PERCENTUAL = 40 WHERE ID_CONTA = ? AND CODPLANOCONTA = 3"), {ids[3]}, true},
        {"outra conta", QStringLiteral("UPDATE CNT_CONTAPCCC SET CODPLANOCONTA = 5, CODCENTROCUSTO = 1 WHERE ID_CONTA = ? AND CODPLANOCONTA = 4"), {ids[5]}, false},
        {"rateio removido", QStringLiteral("DELETE FROM CNT_CONTAPCCC WHERE ID_CONTA = ? AND CODPLANOCONTA = 3"), {ids[1]}, false},
        {"excluida", QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {ids[2]}, true},
        {"recuperada", QStringLiteral("UPDATE CNT_CONTA SET STATUS = NULL, DTPAGAMENTO = '2026-02-10', VALORPAGO = 50 WHERE ID_CONTA = ?"), {ids[2]}, false},
        {"apagada", QStringLiteral("DELETE FROM CNT_CONTA WHERE ID_CONTA = ?"), {ids[4]}, true},
    };
    for (const Passo& passo : passos) {
        p.a.executa(passo.sql, passo.valores);
        if (passo.consolida) consolida();
        EXPECT_EQ(somas(true), somas(false)) << passo.nome;
    }
    EXPECT_NE(somas(false), inicio);

    QFile f(QStringLiteral(":/atualizacoes/0084_rateios_por_mes.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList comandos = divideScriptSql(QString::fromUtf8(f.readAll()));
    for (int vez = 0; vez < 2; ++vez) {
        for (const QString& sql : comandos) p.a.executa(sql);
        EXPECT_EQ(somas(true), somas(false)) << "atualização " << vez;
        EXPECT_EQ(p.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_RATEIO_MES_MOV")).toInt(), 0);
    }
}

TEST(JanelaApuracaoResultado, DemonstrativoPeloMenuDeContas)
{
    Plano p;
    p.a.parametro(QStringLiteral("CO_TOT_REC"), QStringLiteral("2"));
    p.conta("P", "100.00", 3, {2026, 1, 5}, {2026, 1, 10});
    p.conta("R", "400.00", 5, {2026, 1, 7}, {2026, 1, 15});
    SaidaGravada saida;
    p.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.escolhe(QStringLiteral("rgTipoRel"), QStringLiteral("Relatório Sintético com Média Mensal"));
        t.widget<QDateEdit>(QStringLiteral("dbeDtInicial"))->setDate({2026, 1, 1});
        t.widget<QDateEdit>(QStringLiteral("dbDtFim"))->setDate({2026, 1, 31});
        t.escolhe(QStringLiteral("dblkcbPlanoConta"), QStringLiteral("DESPESAS"));
        t.clica(QStringLiteral("btnImprimir"));
        // A second period column without its dates is refused.
        t.escolhe(QStringLiteral("cbdatas2"), QStringLiteral("Vencimento"));
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    {
        PrincipalTeste pr(p.a);
        pr.menu({QStringLiteral("Contas"), QStringLiteral("Relatórios"), QStringLiteral("Apuração de Resultados")});
        EXPECT_TRUE(pr.temMenu({QStringLiteral("Gerencial"), QStringLiteral("Relatórios Gerenciais"), QStringLiteral("Apuração de Resultados")}));
    }
    EXPECT_TRUE(p.a.dialogos.textos().contains(QStringLiteral("Escolha a data inicial e final!")));
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    EXPECT_TRUE(t.contains(QStringLiteral("Apuração de Resultado - Dt.Pagamento: 01/01/2026 à 31/01/2026"))) << t.join(QLatin1Char('|')).toStdString();
    // Only the expense branch is listed; the revenue lines copy the first account with a balance
    // ("1", 100.00); the result is the gross profit less the expenses.
    for (const char* x : {"Média 30d", "TOTAL DAS RECEITAS:", "LUCRO BRUTO:", "TOTAL DAS DESPESAS:", "RESULTADO:", "ALUGUEL", "96,77", "25,00%"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x;
    EXPECT_FALSE(t.contains(QStringLiteral("RECEITAS")));
    EXPECT_EQ(p.saldo(5), QStringLiteral("400.00"));
}

TEST(JanelaApuracaoResultado, AnaliticoPeloMenuGerencial)
{
    Plano p;
    p.conta("P", "100.00", 3, {2026, 1, 5}, {2026, 1, 10}, 60);
    p.conta("R", "400.00", 5, {2026, 1, 7}, {2026, 1, 15});
    SaidaGravada saida;
    p.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.escolhe(QStringLiteral("rgTipoRel"), QStringLiteral("Relatório Analítico Simples"));
        t.widget<QDateEdit>(QStringLiteral("dbeDtInicial"))->setDate({2026, 1, 1});
        t.widget<QDateEdit>(QStringLiteral("dbDtFim"))->setDate({2026, 1, 31});
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    {
        PrincipalTeste pr(p.a);
        pr.menu({QStringLiteral("Gerencial"), QStringLiteral("Relatórios Gerenciais"), QStringLiteral("Apuração de Resultados")});
    }
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    for (const char* x : {"Lançamentos por Plano de Conta - Dt.Pagamento: 01/01/2026 à 31/01/2026", "ALUGUEL", "RECEITAS:", "DESPESAS:",
                          "REC-DESP:", "R$ 60,00", "R$ 400,00", "R$ 340,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x;
}
