// The point-of-sale account report: the day's movements by kind (a sale settled the day it was
// launched, a later receipt, other entries and exits), the employee's settlements on other accounts
// and credit sales, the balances; nothing of the instalments is rewritten.
#include "finance/RelatorioLivroCaixa.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <gtest/gtest.h>

namespace RelatorioLivroCaixa {

namespace {

struct DiaDoPDV {
    AmbienteFinanceiro a;
    int pdv = 0, outro = 0, cli = 0;
    QDate hoje = DataServidor();
    DiaDoPDV()
    {
        pdv = a.caixa(QStringLiteral("PDV 01"), 6);
        outro = a.caixa(QStringLiteral("CAIXA GERAL"));
        cli = a.cliente(QStringLiteral("MARIA"));
    }
    void movimento(const char* tipo, const char* valor, int idConta, const char* documento)
    {
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, VALOR, "
                                 "HISTORICO, DOCUMENTO, TIPOOPERACAO, ID_CONTA) VALUES (?, ?, 1, ?, ?, 'C', ?, 'AVULSO', ?, 0, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO")), pdv, hoje, QLatin1String(tipo), QLatin1String(valor),
                   QLatin1String(documento), idConta > 0 ? QVariant(idConta) : QVariant(QMetaType(QMetaType::Int))});
    }
    int paga(const char* valor, const QDate& lancamento, int caixa, int funcionario)
    {
        const int id = a.conta(cli, QStringLiteral("R"), QLatin1String(valor), hoje, hoje);
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTLANCAMENTO = ?, CODCAIXA = ?, ID_FUNC_BAIXA = ? WHERE ID_CONTA = ?"),
                  {lancamento, caixa, funcionario, id});
        return id;
    }
};

} // namespace

TEST(RelatorioPDV, DiaPorTipoComVendasAPrazoEOutrosCaixas)
{
    DiaDoPDV d;
    const int venda = d.paga("50.00", d.hoje, d.pdv, 0);
    const int recebimento = d.paga("30.00", d.hoje.addDays(-20), d.pdv, 0);
    d.movimento("E", "50.00", venda, "V1");
    d.movimento("E", "30.00", recebimento, "R1");
    d.movimento("E", "10.00", 0, "E1");
    d.movimento("S", "5.00", 0, "S1");
    d.paga("70.00", d.hoje.addDays(-3), d.outro, 7);   // settled by the employee in another account
    d.a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, ID_CLIFOR, DTFECHAMENTO, ID_FECHAMENTO, VALORNOTA) "
                               "VALUES (9001, '3', '777', ?, ?, 7, 120)"),
                {d.cli, d.hoje});
    d.a.conta(d.cli, QStringLiteral("R"), QStringLiteral("120.00"), d.hoje.addDays(30), QDate(), 9001);

    Opcoes o;
    o.filtro.codCaixa = d.pdv;
    o.nomeCaixa = QStringLiteral("PDV 01");
    o.inicio = o.fim = d.hoje;
    const DadosPDV r = PreparaPDV(o, 7);
    // By order, kind and species.
    QStringList linhas;
    for (const LinhaPDV& l : r.linhas) linhas << QStringLiteral("%1 %2 %3 %4").arg(l.ordem).arg(l.tipo, l.documento, l.valor.formatado(2, true));
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("1 VENDA V1 50,00"), QStringLiteral("2 VENDA 777 120,00"), 
                                   QStringLiteral("3 RECEBIMENTO %1-01 70,00").arg(d.a.texto(QStringLiteral("SELECT MAX(ID_CONTA) - 1 FROM CNT_CONTA"))),
                                   QStringLiteral("3 RECEBIMENTO R1 30,00"),
                                   QStringLiteral("4 OUTRAS ENTRADAS E1 10,00"), QStringLiteral("5 OUTRAS SAIDAS S1 -5,00")}));
    EXPECT_EQ(r.entrada, Currency(90));   // the other account's settlement is not an entry here
    EXPECT_EQ(r.saida, Currency(-5));
    EXPECT_EQ(r.saldo, r.saldoAnterior + Currency(85));
    EXPECT_EQ(r.legenda, QStringLiteral("Relatório Caixa - PDV 01 - %1 a %1").arg(d.hoje.toString(QStringLiteral("dd/MM/yyyy"))));
    // Printing does not make the printing user the one who settled.
    EXPECT_EQ(d.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_FUNC_BAIXA = 7")).toInt(), 1);
    const QStringList t = PaginaPDV(r, {}).paginas.at(0).textos();
    for (const char* x : {"VENDA - A PRAZO", "TOTAL:", "SALDO ATUAL:", "OUTRAS SAIDAS - "})
        EXPECT_TRUE(t.filter(QString::fromUtf8(x)).size() > 0) << x << " | " << t.join(QLatin1Char('|')).toStdString();
}

} // namespace RelatorioLivroCaixa
