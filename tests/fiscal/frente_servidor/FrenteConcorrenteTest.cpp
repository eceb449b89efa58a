// Two workstations on the Firebird server at once, each a process of its own (this program run
// again as a child), over one front end: two capture passes of the same front-end database write
// every coupon, its items, payments and cash entries once; two imports of the same day's exchange
// files write each coupon and reduction once, the later one told "REPETIDO".
#include "fiscal/frente/CapturaFrente.h"
#include "fiscal/frente/ImportacaoFrente.h"
#include "platform/security/CofreSegredos.h"
#include "platform/windows/Registro.h"
#include "tests/fiscal/frente/AmbienteFrente.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Tests two processes working on one database at the same moment. A parent test seeds the data and
// starts this program twice through estacao; each copy runs a single FrenteConcorrenteFilho test,
// builds its own Estacao and reports one OK or ERRO line, which the parent collects with saida
// before counting rows. Both copies must be started before either is waited for, or they would run
// one after the other. The environment variable read here tells the sides apart: without it the
// child tests skip themselves.
bool filho() { return !qEnvironmentVariable("BALCORA_FILHO_BANCO").isEmpty(); }

// Returns as soon as the process is launched, without waiting for it. The caller owns the pointer
// and must pass it once to saida, which deletes it.
QProcess* estacao(const BancoTeste& banco, const QString& filho, const QString& frente = QString())
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
    // Empty when the caller gives no front end; Estacao takes an empty value as no connection to
    // make.
    env.insert(QStringLiteral("BALCORA_FILHO_FRENTE"), frente);
    p->setProcessEnvironment(env);
    // The filter names one child test exactly, so a copy never runs the parent tests and cannot
    // start further copies.
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FrenteConcorrenteFilho.") + filho});
    return p;
}

// The result lines of a workstation ("OK ...", "ERRO ...").
QStringList saida(QProcess* p)
{
    // Waits up to five minutes.
    EXPECT_TRUE(p->waitForFinished(300000));
    // An exit code of 0 does not mean the work succeeded: a child that catches an exception prints
    // ERRO and still ends normally. Callers have to look at the lines as well.
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    QStringList linhas;
    // The test framework writes to the same output, but its own OK lines start with a bracket and
    // are left out. Trimming also removes a carriage return at the end.
    for (const QString& l : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("OK")) || l.startsWith(QLatin1String("ERRO"))) linhas << l.trimmed();
    delete p;
    return linhas;
}

void imprime(const QString& linha)
{
    std::printf("%s\n", linha.toUtf8().constData());
    std::fflush(stdout);
}

// A workstation of its own: the system's database, its own settings file and secrets key, and the
// front end's connection when given.
struct Estacao {
    // Declared first so that it is destroyed last: the folder with the settings and key files
    // outlives the two data modules.
    QTemporaryDir pasta;
    TdmSYS sys;
    // A pointer, because it is created only after sys has connected; being declared after sys, it
    // is also destroyed before it.
    std::unique_ptr<TdmECF> ecf;
    Estacao()
    {
        // Each process points to files in its own temporary folder before connecting, so the two
        // stations share the database but not their settings.
        Registro::defineArquivo(pasta.filePath(QStringLiteral("registro.ini")));
        CofreSegredos::defineArquivoChave(pasta.filePath(QStringLiteral("chave")));
        CredenciaisBanco c;
        c.senha = BancoTeste::senhaServidor();
        sys.Conecta(LocalBanco::interpreta(qEnvironmentVariable("BALCORA_FILHO_BANCO")), c);
        ecf = std::make_unique<TdmECF>();
        const QString frente = qEnvironmentVariable("BALCORA_FILHO_FRENTE");
        if (!frente.isEmpty()) {
            // The front end's password has to be known before ConectaChart uses it.
            TdmECF::DefineSenhaFrenteCaixa(c.senha);
            ecf->ConectaChart(frente);
        }
    }
    // Runs before the members are destroyed, so the settings no longer point into the folder when
    // it is removed.
    ~Estacao() { Registro::defineArquivo(QString()); }
};

} // namespace

// Captures the front end's coupons, trying again while the other workstation has the turn, as the
// main window's timer does on its next tick.
TEST(FrenteConcorrenteFilho, Captura)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    int esperas = 0;
    // At most 400 tries with 20 ms between them, about 8 seconds of waiting on top of the time the
    // tries take.
    for (int tentativa = 0; tentativa < 400; ++tentativa) {
        try {
            // Both captures share one try. If the turn is lost at the reductions, the next round
            // goes through the coupons again, so a repeated pass must not write them twice.
            CapturaFrente::CapturaCuponsChart([](const QString&) {});
            CapturaFrente::CapturaReducoesChart([](const QString&) {});
            // The number of waits depends on timing, so the parent checks only that the line
            // starts with OK.
            imprime(QStringLiteral("OK %1").arg(esperas));
            return;
        } catch (const CapturaFrente::CapturaEmAndamento&) {
            ++esperas;
            QThread::msleep(20);
        } catch (const std::exception& x) {
            // simplified() turns line breaks in the message into spaces; saida reads line by line
            // and would lose the rest.
            imprime(QStringLiteral("ERRO ") + QString::fromUtf8(x.what()).simplified());
            return;
        }
    }
    imprime(QStringLiteral("ERRO sem vez"));
}

// Imports one day's coupon and reduction files of the exchange folder.
TEST(FrenteConcorrenteFilho, Importa)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    QStringList linhas;
    // One collector serves all three message channels, since the counts below do not depend on
    // which channel a message came through.
    const auto guarda = [&](const QString& l) { linhas << l; };
    try {
        const QDate dia(2026, 3, 10);
        ImportacaoFrente::ImportaCupons(dia, dia, {guarda, guarda, guarda});
        // Starts a day early, on the 9th, for which the parent writes no reduction file; the run
        // has to get past it to reach the 10th.
        ImportacaoFrente::ImportaReducoes(dia.addDays(-1), dia, {guarda, guarda, guarda});
        // Two counts of lines: coupons reported as repeated, then reductions already imported. The
        // station that finds all 300 coupons and the reduction written prints OK 300 1.
        imprime(QStringLiteral("OK ") + QString::number(linhas.filter(QStringLiteral("REPETIDO")).size()) + QLatin1Char(' ') +
                QString::number(linhas.filter(QStringLiteral("já importada")).size()));
    } catch (const std::exception& x) {
        imprime(QStringLiteral("ERRO ") + QString::fromUtf8(x.what()).simplified());
    }
}

TEST(FrenteConcorrente, DuasEstacoesCapturandoOMesmoFrente)
{
    AmbienteCaptura a(BancoTeste::Modo::Servidor);
    const QString p = QString::number(a.parafuso), q = QString::number(a.porca);
    const int cupons = 60;
    for (int vd = 1; vd <= cupons; ++vd) {
        // The minute is vd % 60, so coupon 60 gets 09:00 and the time stays valid. The items, 8
        // and 5, add up to the total of 13, which is also the payment inserted next.
        a.cupom(vd, 1000 + vd, QStringLiteral("2026-03-10T09:%1:00").arg(vd % 60, 2, 10, QLatin1Char('0')), 13, 0, {{p, 1, 8}, {q, 1, 5}});
        a.executaChart(QStringLiteral("INSERT INTO MVCAIPDV (CACODIGO, VDCODIGO, TIPO, FPCODIGO, VALOR) VALUES ('C1', ?, 'V', 1, 13)"), {vd});
    }
    a.parametro(QStringLiteral("EC_TRANSMITE_PARC"), QStringLiteral("SIM"));
    // The literals follow from the loop: 60 coupons of 13 make 780, numbered 1001 to 1060.
    // Changing cupons means changing them too.
    a.executaChart(QStringLiteral("INSERT INTO REDUZPDV (CACODIGO, SERIEECF, DATADAMOV, GTOTAL, NUMCUPINI, NUMCUPFIM, VENDALIQU, VENDABRUT, "
                                  "NUMREDUCZ, CONTREIN, TRIB1, TOTPARC1, IDPRSE1) VALUES ('C1', 'BE0001', '2026-03-10', 780, 1001, 1060, 780, 780, "
                                  "41, 1, '1800', 780, 'T')"));
    const QString frente = a.bancoChart();
    QProcess* pa = estacao(a.amb.banco, QStringLiteral("Captura"), frente);
    QProcess* pb = estacao(a.amb.banco, QStringLiteral("Captura"), frente);
    const QStringList sa = saida(pa), sb = saida(pb);
    // Exactly one line from each station; this also guards the first() calls below.
    ASSERT_EQ(sa.size(), 1);
    ASSERT_EQ(sb.size(), 1);
    EXPECT_TRUE(sa.first().startsWith(QLatin1String("OK"))) << sa.first().toStdString();
    EXPECT_TRUE(sb.first().startsWith(QLatin1String("OK"))) << sb.first().toStdString();

    // Every coupon once, whole, and marked captured.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")), cupons);
    // Together with the plain count this rules out one coupon written twice hiding another that is
    // absent.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM ENS_MOVIMENTO")), cupons);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")), 2 * cupons);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), cupons);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")), cupons);
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT COUNT(*) FROM VENDAPDV WHERE FLAGTRANS = 'S'")).toInt(), cupons);
    // Each coupon sells one unit, so the balance is -60; a coupon captured twice would push it
    // lower.
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {a.parafuso}).toDouble(), -cupons);
    // The reduction once.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ECF_REDUCAO")), 1);
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT FLAGTRANS FROM REDUZPDV")).toString(), QStringLiteral("S"));
}

TEST(FrenteConcorrente, DuasEstacoesImportandoOMesmoDia)
{
    using namespace ArquivosTroca;
    AmbienteFrente a(BancoTeste::Modo::Servidor);
    const QString troca = a.pasta(QStringLiteral("troca"));
    a.parametro(QStringLiteral("EC_PASTA_IMPORTA_CF"), troca);
    a.parametro(QStringLiteral("EC_RELACAO_ECF"), QStringLiteral("01"));
    a.parametro(QStringLiteral("EC_CODIGO_PREFERIDO"), QStringLiteral("1"));
    a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (5, 'CUPOM FISCAL', 'S', 'S', 'N')"));
    a.parametro(QStringLiteral("EC_TIPONT_IMPORTA_CF"), QStringLiteral("5"));
    a.parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString::number(a.cli.criaCliFor(QStringLiteral("CONSUMIDOR"))));
    const QString parafuso = QString::number(a.mercadoria(QStringLiteral("PARAFUSO"), 0.5, 0));
    a.impressora(QStringLiteral("C1"), QStringLiteral("C1"), QString());
    const QDate dia(2026, 3, 10);
    const int cupons = 300;
    QStringList vd, it;
    for (int c = 1; c <= cupons; ++c) {
        vd << cupom(c, dia, 0, 0, 0, 100, QLatin1Char('1'));
        // Two units in each coupon, which gives the final balance of -2 x 300 = -600.
        it << item(c, parafuso, 2, 0, 0, 500, false, QLatin1Char('1'));
    }
    grava(ImportacaoFrente::NomeArquivo(troca, QStringLiteral("VD"), dia, QStringLiteral("01")), vd);
    grava(ImportacaoFrente::NomeArquivo(troca, QStringLiteral("IT"), dia, QStringLiteral("01")), it);
    // Agrees with the coupons above: 300 of 100 make 30000, numbered 1 to 300.
    grava(ImportacaoFrente::NomeArquivo(troca, QStringLiteral("RZ"), dia, QStringLiteral("01")),
          {reducao(dia, 30000, {{1, 30000}}, {}, 1, cupons, 41, QStringLiteral("BE0001"))});

    QProcess* pa = estacao(a.amb.banco, QStringLiteral("Importa"));
    QProcess* pb = estacao(a.amb.banco, QStringLiteral("Importa"));
    QStringList todas = saida(pa) + saida(pb);
    // Either station may come first, so the lines are sorted: OK 0 0 goes before OK 300 1. The
    // comparison also fails if the day was shared out, say with 120 repeated coupons in one
    // station and 180 in the other.
    todas.sort();
    ASSERT_EQ(todas.size(), 2) << todas.join(QLatin1Char('|')).toStdString();
    // One workstation imported the day; the other found every coupon and the reduction written.
    EXPECT_EQ(todas, (QStringList{QStringLiteral("OK 0 0"), QStringLiteral("OK %1 1").arg(cupons)}));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), cupons);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")).toInt(), cupons);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ECF_REDUCAO")).toInt(), 1);
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE DESCRICAO = 'PARAFUSO'")).toDouble(), -2.0 * cupons);
}
