// Time-keeping on service orders: worked time against the estimate per worker or per order and
// service (an entry past midnight counted whole, open entries as zero, the period on the start
// date), the signed differences and totals, and the window the time-entry grid opens.
#include "platform/report/SaidaGravada.h"
#include "sales/reports/ApontamentoServico.h"
#include "sales/reports/formVendaRelApontamento.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

using namespace ApontamentoServico;

// Builds one service order with two services and five time entries, then checks the rows computed
// from them and the report printed through its window. Each test starts from the same March data:
// SetUp creates the order first, then its service lines, then the entries that point at those
// lines. The first two tests call the calculation directly and compare rows flattened to text,
// while the last drives the window with a script and reads the recorded previews. Worked times are
// compared in seconds and differences as signed hours and minutes.
struct ApontamentoMes : ::testing::Test {
    MesVendas m;
    // Filled by SetUp. troca and revisao hold ID_SERVICOSOS, the service's line on the order, not
    // its CODENSSERVICO. servico and entrada both write os into their rows, so os must be set
    // before either is called.
    int os = 0, troca = 0, revisao = 0;

    int servico(const char* nome, double horas)
    {
        const int cod = m.sys.NovoCodigo(QStringLiteral("CODENSSERVICO"));
        m.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME) VALUES (?, ?)"), {cod, QString::fromLatin1(nome)});
        const int id = m.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS"));
        // The estimate is stored in hours as text with two decimals, so 1 goes in as "1.00" and
        // comes back from Linhas as 3600 seconds.
        m.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, TEMPOSERVICO) VALUES (?, ?, ?, ?)"),
                  {id, os, cod, QString::number(horas, 'f', 2)});
        return id;
    }
    // Leaving out ate gives an invalid QDateTime, which is stored as an open entry: DTFINAL and
    // HRFINAL are both bound as nulls typed as date and time.
    void entrada(int linha, int funcionario, const QDateTime& de, const QDateTime& ate = {})
    {
        m.executa(QStringLiteral("INSERT INTO ENS_APONTAMENTO (ID_APONTAMENTO, ID_MOVIMENTO, ID_FUNCIONARIO, ID_SERVICOSOS, DTINICIO, "
                                 "HRINICIO, DTFINAL, HRFINAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {m.sys.NovoCodigo(QStringLiteral("ID_APONTAMENTO")), os, funcionario, linha, de.date(), de.time(),
                   ate.isValid() ? QVariant(ate.date()) : QVariant(QMetaType(QMetaType::QDate)),
                   ate.isValid() ? QVariant(ate.time()) : QVariant(QMetaType(QMetaType::QTime))});
    }
    QDateTime em(int dia, int h, int min) const { return QDateTime(m.dia(dia), QTime(h, min)); }

    void SetUp() override
    {
        os = m.notaFechada({m.ana, m.avista, 0, 0, 0, 300, {}, m.dia(3)});
        // A fixed number makes the "OS: 000501" group text and the filter on the order number
        // predictable.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000501' WHERE ID_MOVIMENTO = ?"), {os});
        troca = servico("TROCA OLEO", 1);
        revisao = servico("REVISAO", 2);
        entrada(troca, m.ana, em(3, 8, 0), em(3, 9, 30));
        entrada(troca, m.bruno, em(3, 10, 0), em(3, 10, 45));
        entrada(revisao, m.ana, em(4, 23, 30), em(5, 0, 30));        // past midnight: one hour
        entrada(revisao, m.bruno, em(5, 14, 0));                     // still open
        entrada(troca, m.ana, QDateTime(QDate(2026, 2, 28), QTime(17, 0)), em(1, 9, 0));   // started before the period
    }
    static QStringList resumo(const std::vector<Linha>& ls)
    {
        QStringList r;
        // Each row reads group, service, worked seconds, signed difference. Ana's 5400 seconds
        // against an estimate of 3600 become "ANA|TROCA OLEO|5400|+00:30".
        for (const Linha& l : ls)
            r << QStringLiteral("%1|%2|%3|%4").arg(l.grupo, l.servico).arg(l.tempoReal).arg(TextoDiferenca(l.tempoOS, l.tempoReal));
        return r;
    }
    Filtro marco(Agrupamento a = Agrupamento::Funcionario) const
    {
        // encerrados keeps its default, under which Bruno's open entry on REVISAO yields no row.
        Filtro f;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        f.agrupamento = a;
        return f;
    }
};

TEST_F(ApontamentoMes, DiferencaComSinal)
{
    EXPECT_EQ(TextoDiferenca(3600, 5400), QStringLiteral("+00:30"));
    EXPECT_EQ(TextoDiferenca(3600, 2700), QStringLiteral("-00:15"));
    // Only time over the estimate gets a plus; an exact match carries the minus sign.
    EXPECT_EQ(TextoDiferenca(3600, 3600), QStringLiteral("-00:00"));
}

TEST_F(ApontamentoMes, AgrupamentosESituacao)
{
    // The 16 hours begun on 28 February are absent from Ana's 5400 seconds, although that entry
    // ends on 1 March, inside the period.
    EXPECT_EQ(resumo(Linhas(marco())), (QStringList{"ANA|REVISAO|3600|-01:00", "ANA|TROCA OLEO|5400|+00:30", "BRUNO|TROCA OLEO|2700|-00:15"}));
    // By order and service: both workers' time on one line, the estimate once.
    EXPECT_EQ(resumo(Linhas(marco(Agrupamento::OrdemServico))),
              (QStringList{"OS: 000501|REVISAO|3600|-01:00", "OS: 000501|TROCA OLEO|8100|+01:15"}));
    Filtro ativos = marco(Agrupamento::OrdemFuncionario);
    // With encerrados off only the open entry counts. It adds zero worked time, so the whole
    // two-hour estimate shows as -02:00.
    ativos.encerrados = false;
    EXPECT_EQ(resumo(Linhas(ativos)), QStringList{"OS: 000501|REVISAO|0|-02:00"});
    Filtro outra = marco();
    outra.numeroOS = QStringLiteral("000502");
    EXPECT_TRUE(Linhas(outra).empty());
}

TEST_F(ApontamentoMes, JanelaTotalizaPorOrdemEServico)
{
    SaidaGravada saida;
    PrincipalTeste principal(m);
    // The script is registered before the window is opened, and the previews are checked as soon
    // as that call returns.
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.escolhe(QStringLiteral("cbAgrupar"), QStringLiteral("Ordem Serviço/Serviço"));
        t.clica(QStringLiteral("btnImprimir"));
        // The second print changes only the order number and worker; dates and grouping stay as
        // entered for the first.
        t.digita(QStringLiteral("edNumeroOS"), QStringLiteral("000501"));
        t.escolhe(QStringLiteral("cbProdutivo"), QStringLiteral("ANA"));
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    AbreRelatorioApontamento(nullptr);
    // Stops the test here if a print is missing, since the lines below index both previews.
    ASSERT_EQ(saida.previas.size(), 2u);
    const QStringList todos = saida.previas[0][0].textos();
    EXPECT_TRUE(todos.contains(QStringLiteral("Relação do Apontamento - 01/03/2026 a 31/03/2026")));
    EXPECT_TRUE(todos.contains(QStringLiteral("OS: 000501")));
    EXPECT_FALSE(todos.contains(QStringLiteral("Nº OS")));
    // Order total: 3:15 worked, 3:00 estimated, an overrun of 0:15 printed positive.
    for (const char* s : {"02:15", "+01:15", "03:15", "03:00", "00:15"}) EXPECT_TRUE(todos.contains(QString::fromLatin1(s))) << s;
    const QStringList ana = saida.previas[1][0].textos();
    EXPECT_TRUE(ana.contains(QStringLiteral("Relação do Apontamento - 01/03/2026 a 31/03/2026 (ANA)")));
    EXPECT_TRUE(ana.contains(QStringLiteral("+00:30")));
    // Ana's total is 1:30 on TROCA OLEO plus 1:00 on REVISAO; Bruno's 0:45 is left out.
    EXPECT_TRUE(ana.contains(QStringLiteral("02:30")));
}

} // namespace
