// Collection statements on the real engine: the lot filled from a due-date range and kept, the
// amounts due with interest and fine, the 40-column statement on the receipt port, and the same
// statement handed to the real command monitor, which prints it on its receipt printer.

#include "finance/MonitorBoleto.h"
#include "finance/acompanhamento/ExtratoCobranca.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "framework/Parametros.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"
#include "platform/windows/Caminhos.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace ExtratoCobranca;

namespace {

struct Extratos {
    AmbienteFinanceiro a;
    QTemporaryDir raiz;
    QDate hoje = DataServidor();
    Extratos()
    {
        Caminhos::defineRaizDados(raiz.path());
        TformgeImpressao::NomeEmpresa = [] { return QStringLiteral("LOJA MODELO"); };
        TformgeImpressao::EnderecoEmpresa = [] { return QStringLiteral("RUA DAS FLORES, 10"); };
        TformgeImpressao::CidadeEmpresa = [] { return QStringLiteral("UBERABA - MG"); };
        TformgeImpressao::TelefoneEmpresa = [] { return QStringLiteral("(34) 3333-4444"); };
        a.parametro(QStringLiteral("CO_CARENCIA"), QStringLiteral("3"));
        a.parametro(QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("0,1"));
        a.parametro(QStringLiteral("CO_TAXA_MULTA"), QStringLiteral("2"));
        a.parametro(QStringLiteral("VE_PORTA_CUPOM"), QStringLiteral("C:\\CUPOM.TXT"));
    }
    ~Extratos()
    {
        Caminhos::defineRaizDados(QString());
        TformgeImpressao::NomeEmpresa = {};
        TformgeImpressao::EnderecoEmpresa = {};
        TformgeImpressao::CidadeEmpresa = {};
        TformgeImpressao::TelefoneEmpresa = {};
    }
    int conta(int cli, int diasAtraso, const QString& valor = QStringLiteral("100.00"))
    {
        const int id = a.conta(cli, QStringLiteral("R"), valor, hoje.addDays(-diasAtraso));
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = ? WHERE ID_CONTA = ?"), {QStringLiteral("D%1").arg(id), id});
        return id;
    }
    QString arquivo(const QString& windows) const
    {
        QFile f(Caminhos::mapeia(windows));
        return f.open(QIODevice::ReadOnly) ? Codificacao::deWindows1252(f.readAll()) : QString();
    }
    int marcados() { return a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_EXTRATOCOB WHERE IMPRIMIR = 'S'")).toInt(); }
};

QString dm(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yy")); }

} // namespace

// The amount due and the days late of one account, by the rules' order: grace days, interest a
// day plus the fine, the discount ahead of the due date, a paid account, a credit note.
TEST(ExtratoCobrancaDevido, JurosMultaCarenciaAntecipacao)
{
    TaxasEncargo t;
    t.juros = 0.1;
    t.multa = 2;
    t.carencia = 3;
    const QDate hoje(2026, 5, 20);
    struct Caso {
        const char* nome;
        int dias;          // due date = hoje - dias
        double antecipacao;
        bool paga;
        bool credito;
        const char* aPagar;
        int atraso;
    };
    const Caso casos[] = {
        {"within the grace days", 3, 0, false, false, "100.00", 3},
        {"one day past the grace", 4, 0, false, false, "102.40", 4},
        {"thirty days late", 30, 0, false, false, "105.00", 30},
        {"due today", 0, 0, false, false, "100.00", 0},
        {"not due, no discount rate", -10, 0, false, false, "100.00", 0},
        {"not due, discount rate 1", -10, 1, false, false, "99.90", -10},
        {"paid five days late", 5, 0, true, false, "98.00", 5},
        {"credit note late", 30, 0, false, true, "100.00", 30},
    };
    for (const Caso& c : casos) {
        t.antecipacao = c.antecipacao;
        ContaLote conta;
        conta.valor = Currency(100);
        conta.vencimento = hoje.addDays(-c.dias);
        conta.codTipoDocumento = c.credito ? 9 : 1;
        if (c.paga) {
            conta.pagamento = conta.vencimento.addDays(5);
            conta.totalLiquido = Currency::deTextoOuZero(QStringLiteral("98,00"));
        }
        const Devido d = CalculaDevido(conta, hoje, t, 9);
        EXPECT_EQ(d.aPagar, Currency::deTextoOuZero(QString::fromLatin1(c.aPagar).replace(QLatin1Char('.'), QLatin1Char(',')))) << c.nome;
        EXPECT_EQ(d.atraso, c.atraso) << c.nome;
    }
    // The interest date: the account's own when later than today, else the start date.
    EXPECT_EQ(DataJuros(hoje.addDays(5), hoje, hoje), hoje.addDays(5));
    EXPECT_EQ(DataJuros(hoje.addDays(-1), hoje, hoje), hoje);
    EXPECT_EQ(DataJuros(QDate(), hoje, hoje), hoje);
}

// Filling from a due-date range takes the unpaid receivables once (a second fill adds nothing),
// leaves out a customer whom collection ignores until a later day (taken by "Adicionar"), and the
// upkeep works on whole customers: status, interest date (yesterday stored empty), paid accounts.
TEST(ExtratoCobrancaLote, PreencheAdicionaEMantem)
{
    Extratos e;
    const int ana = e.a.cliente(QStringLiteral("ANA"));
    const int bia = e.a.cliente(QStringLiteral("BIA"));
    const int caio = e.a.cliente(QStringLiteral("CAIO"));
    e.a.executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, DTIGNORACOB) VALUES (?, ?)"), {caio, e.hoje.addDays(10)});
    const int a1 = e.conta(ana, 10), a2 = e.conta(ana, 40);
    e.conta(bia, 5);
    e.a.conta(bia, QStringLiteral("R"), QStringLiteral("50.00"), e.hoje.addDays(-20), e.hoje.addDays(-2));   // paid: out
    e.a.conta(bia, QStringLiteral("P"), QStringLiteral("50.00"), e.hoje.addDays(-20));                       // payable: out
    e.conta(ana, 400);                                                                                        // outside the range
    e.conta(caio, 15);
    QStringList passos;
    EXPECT_EQ(Preenche(e.hoje.addDays(-60), e.hoje, 0, [&](const QString& l) { passos << l; }), 3);
    EXPECT_EQ(passos, (QStringList{"Aguarde...", "ANA", "BIA"}));
    EXPECT_EQ(Preenche(e.hoje.addDays(-60), e.hoje), 0);
    QList<LinhaLote> lote = Lote();
    ASSERT_EQ(lote.size(), 2);
    EXPECT_EQ(lote[0].nome, QStringLiteral("ANA"));
    EXPECT_EQ(lote[0].saldoDevedor, Currency(200));
    EXPECT_EQ(lote[1].ultimoPagamento, e.hoje.addDays(-2));   // BIA paid the other account two days ago
    EXPECT_EQ(Preenche(e.hoje.addDays(-60), e.hoje, caio), 1);
    EXPECT_EQ(Lote().size(), 3);

    AlternaImpressao({a1, a2});
    EXPECT_EQ(e.a.texto(QStringLiteral("SELECT LIST(IMPRIMIR) FROM CNT_EXTRATOCOB WHERE ID_CONTA IN (?, ?)"), {a1, a2}), QStringLiteral("N,N"));
    DefineDataJuros({a1, a2}, e.hoje.addDays(-1));
    EXPECT_EQ(e.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_EXTRATOCOB WHERE DTCALCULOJUROS IS NOT NULL")).toInt(), 0);
    DefineDataJuros({a1, a2}, e.hoje.addDays(5));
    EXPECT_EQ(e.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_EXTRATOCOB WHERE DTCALCULOJUROS = ?"), {e.hoje.addDays(5)}).toInt(), 2);

    e.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = CURRENT_DATE WHERE ID_CONTA = ?"), {a1});
    EXPECT_EQ(RemovePagas(), 1);
    EXPECT_EQ(ContasDoCliente(ana).size(), 1);
    Esvazia();
    EXPECT_TRUE(Lote().isEmpty());
}

// The credit-bureau inclusion of the statement window: a real employee only, once.
TEST(ExtratoCobrancaLote, InclusaoNoSPC)
{
    Extratos e;
    const int ana = e.a.cliente(QStringLiteral("ANA"));
    e.a.criaPerfil(1, QStringLiteral("CAIXA"));
    const int f = e.a.criaUsuario(QStringLiteral("joao"), QStringLiteral("x"), 1);
    for (int invalido : {0, -1, 999999}) {
        try {
            IncluiSPC(ana, invalido);
            ADD_FAILURE() << invalido;
        } catch (const std::runtime_error& x) {
            EXPECT_STREQ(x.what(), "Senha inválida!");
        }
    }
    IncluiSPC(ana, f);
    EXPECT_EQ(e.a.texto(QStringLiteral("SELECT INCEXC || COMFIA || IMPRIMIR || USR_INCLUSAO FROM CLF_SPC WHERE ID_CLIFOR = ?"), {ana}),
              QStringLiteral("ICS%1").arg(f));
    EXPECT_THROW(IncluiSPC(ana, f), std::runtime_error);
    EXPECT_EQ(e.a.valor(QStringLiteral("SELECT COUNT(*) FROM CLF_SPC")).toInt(), 1);
    Preenche(e.hoje.addDays(-60), e.hoje);
    e.conta(ana, 4);
    Preenche(e.hoje.addDays(-60), e.hoje);
    EXPECT_TRUE(Lote().value(0).spc);
}

// "Marcados" on the receipt port: the statement of the marked customer with the company heading,
// the account lines (amount due, days late), the rate line and the totals; its accounts turn "N"
// with the print date, so a second run prints nothing; on the screen the marks stay.
TEST(ExtratoCobrancaImpressao, MarcadosNaPortaDeCupom)
{
    Extratos e;
    const int ana = e.a.cliente(QStringLiteral("ANA"));
    const int bia = e.a.cliente(QStringLiteral("BIA"));
    e.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET LEMBRETE = 'LIGAR ANTES DAS 18H' WHERE ID_CLIFOR = ?"), {ana});
    const int d3 = e.conta(ana, 3), d4 = e.conta(ana, 4);
    const int futura = e.conta(ana, -10, QStringLiteral("50.00"));
    const int b = e.conta(bia, 4);
    Preenche(e.hoje.addDays(-60), e.hoje.addDays(30));
    AlternaImpressao({b});

    Impressao p;
    p.selecao = Selecao::Marcados;
    p.vias = 1;
    p.recibo = false;
    p.saida = Saida::Video;
    EXPECT_EQ(Imprime(p), 1);
    EXPECT_EQ(e.marcados(), 3);   // on screen nothing changes

    p.saida = Saida::Impressora;
    EXPECT_EQ(Imprime(p), 1);
    const QStringList linhas = e.arquivo(QStringLiteral("C:\\CUPOM.TXT")).split(QStringLiteral("\r\n"));
    const QString esc = QString(QChar(27));
    ASSERT_GT(linhas.size(), 20);
    EXPECT_EQ(linhas[0], esc + QStringLiteral("M") + QChar(15) + QStringLiteral("              LOJA MODELO"));
    EXPECT_EQ(linhas[3], QStringLiteral("          Fone: (34) 3333-4444"));
    EXPECT_EQ(linhas[7], esc + QStringLiteral("WCliente.: %1 - ANA").arg(ana, 5, 10, QLatin1Char('0')));
    const int cab = int(linhas.indexOf(QStringLiteral("CONTA      COMPRADOR         VALOR  VENCTO  ATR     A PAGAR")));
    ASSERT_GT(cab, 0);
    // number in 11, buyer in 14, value in 9, due date, days late in 4, amount due in 10
    auto linha = [&](int id, const char* valor, int dias, const char* atraso, const char* aPagar) {
        return QStringLiteral("D%1").arg(id).leftJustified(25) + QString::fromLatin1(valor).rightJustified(9) + QLatin1Char(' ')
            + dm(e.hoje.addDays(-dias)) + QLatin1Char(' ') + QString::fromLatin1(atraso).rightJustified(4) + QLatin1Char(' ')
            + QString::fromLatin1(aPagar).rightJustified(10);
    };
    EXPECT_EQ(linhas[cab + 2], linha(d4, "100,00", 4, "4", "102,40"));
    EXPECT_EQ(linhas[cab + 3], linha(d3, "100,00", 3, "3", "100,00"));
    EXPECT_EQ(linhas[cab + 4], linha(futura, "50,00", -10, "", "50,00"));
    EXPECT_EQ(linhas[cab + 6], QStringLiteral("TAXA DE JUROS.: 3,00% ao mes"));
    EXPECT_EQ(linhas[cab + 7], QStringLiteral("VALOR VENCIDO.: 202,40"));
    EXPECT_EQ(linhas[cab + 8], QStringLiteral("VALOR A VENCER: 50,00"));
    EXPECT_EQ(linhas[cab + 9], QStringLiteral("TOTAL GERAL...: 252,40"));
    EXPECT_EQ(linhas[cab + 11], QStringLiteral("LIGAR ANTES DAS 18H"));
    EXPECT_FALSE(linhas.join(QLatin1Char('\n')).contains(QLatin1String("BIA")));
    EXPECT_EQ(e.marcados(), 0);
    EXPECT_EQ(e.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_EXTRATOCOB WHERE DTIMPRESSAO = ?"), {e.hoje}).toInt(), 3);
    EXPECT_EQ(Imprime(p), 0);

    // An interest date set to a later day computes up to it and names it.
    DefineDataJuros({d3, d4, futura}, e.hoje.addDays(6));
    const Extrato ex = Carrega(ana, QStringLiteral("ANA"), true);
    const QStringList l2 = LinhasTexto(ex);
    EXPECT_TRUE(l2.contains(QStringLiteral("TAXA DE JUROS.: 3,00% ao mes  -  Calculo até: ") + dm(e.hoje.addDays(6))));
    EXPECT_TRUE(l2.contains(QStringLiteral("VALOR VENCIDO.: 205,90")));   // 102,90 + 103,00; the one not due yet is not overdue
    EXPECT_TRUE(l2.contains(QStringLiteral("DT.PAGAMENTO..: ____/____/____    VALOR PAGO: _____________")));
}

// With the receipt printer of the command monitor, each statement is handed to the real monitor
// (one command per copy, each waited for), which prints it on the receipt port of its settings;
// the accounts are marked only once the monitor took the command. A customer's double quote or
// tag cannot end the command. Without the monitor the run fails and nothing is marked.
TEST(ExtratoCobrancaImpressao, ImpressoraDeCupomDoMonitor)
{
    Extratos e;
    e.a.parametro(QStringLiteral("CO_BEMATECH_TERMICA"), QStringLiteral("SIM"));
    const QString pasta = Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\"));
    QDir().mkpath(pasta);
    const QString porta = e.raiz.filePath(QStringLiteral("cupom.prn"));
    {
        QFile ini(QDir(pasta).filePath(QStringLiteral("MonitorFiscal.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArrayLiteral("[ESCPOS]\r\nPorta=COM5\r\n"));
    }
    Portas::defineDestino(QStringLiteral("COM5"), porta);   // the printer's port: jobs appended
    const int ana = e.a.cliente(QStringLiteral("ANA \"X\") <corte_total>"));
    const int bia = e.a.cliente(QStringLiteral("BIA"));
    e.conta(ana, 4);
    e.conta(bia, 10);
    Preenche(e.hoje.addDays(-60), e.hoje);

    monitor::MonitorFiscal m(QStringLiteral("C:\\MonitorFiscalNF\\"));
    MonitorBoleto::Dorme = [&](int) { m.ProcessaEntradas(); };
    AtivaImpressoraMonitor();
    EXPECT_EQ(m.ProcessaEntradas(), 1);
    Impressao p;
    p.selecao = Selecao::Marcados;
    p.vias = 2;
    EXPECT_EQ(Imprime(p), 2);
    EXPECT_EQ(e.marcados(), 0);
    QFile f(porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray impresso = f.readAll();
    EXPECT_EQ(impresso.count("Ficha financeira - Impresso em: "), 4);   // two customers, two copies each
    EXPECT_EQ(impresso.count(QByteArray("\x1d" "V\x00", 3)), 4);          // each copy cut off
    EXPECT_TRUE(impresso.contains("VALOR VENCIDO.: 102,40"));
    EXPECT_TRUE(impresso.contains("Cliente.: "));
    EXPECT_FALSE(impresso.contains("\"X\""));
    const QString comando = e.arquivo(QStringLiteral("C:\\MonitorFiscalNF\\Cobranca.txt"));
    EXPECT_TRUE(comando.startsWith(QStringLiteral("ESCPOS.Imprimir(\"</zera></linha_dupla></lf></ce></e><c>LOJA MODELO</lf>")));
    EXPECT_TRUE(comando.contains(QStringLiteral("<n>Cliente.: %1 - BIA").arg(bia, 5, 10, QLatin1Char('0'))));
    EXPECT_TRUE(comando.trimmed().endsWith(QStringLiteral("</corte_total>\")")));
    EXPECT_EQ(comando.count(QLatin1Char('"')), 2);

    // The monitor stopped: the statement is not handed over and stays marked to print.
    e.a.executa(QStringLiteral("UPDATE CNT_EXTRATOCOB SET IMPRIMIR = 'S'"));
    int esperas = 0;
    MonitorBoleto::Dorme = [&](int) { ++esperas; };
    EXPECT_THROW(Imprime(p), std::runtime_error);
    EXPECT_EQ(e.marcados(), 2);
    EXPECT_GT(esperas, 0);
    MonitorBoleto::Dorme = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}
