// Two workstations on the Firebird server printing overlapping runs of the occupational-medicine
// notes at once, each a process of its own (this program run again as a child): every pending
// note is printed once and the numbers given are consecutive, none twice.
#include "db/Conexao.h"
#include "framework/dmSYS.h"
#include "tests/medicina/Clinica.h"
#include "verticals/occupational/NfseMedicina.h"
#include "verticals/occupational/NotasMedicina.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// An unset variable and an empty one both count as not being a child.
bool filhoMedicina() { return !qEnvironmentVariable("BALCORA_FILHO_BANCO").isEmpty(); }

// Returns without waiting for the child, so two calls leave two processes running at once; the
// caller deletes the object. The arguments travel as one comma-separated string, so none of them,
// the file path included, may contain a comma.
QProcess* estacaoMedicina(const BancoTeste& banco, const QStringList& argumentos)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
    env.insert(QStringLiteral("BALCORA_FILHO_ARGUMENTOS"), argumentos.join(QLatin1Char(',')));
    p->setProcessEnvironment(env);
    // The filter confines the child to the one test that prints; without it the child would run
    // the whole program and start children of its own.
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ImpressaoMedicinaFilho.Imprime")});
    return p;
}

} // namespace

// Argument 0: the output file; then the notes of the run.
TEST(ImpressaoMedicinaFilho, Imprime)
{
    if (!filhoMedicina()) GTEST_SKIP() << "só roda chamado pelo teste de duas estações";
    const QStringList argumentos = qEnvironmentVariable("BALCORA_FILHO_ARGUMENTOS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    TdmSYS sys;
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    sys.Conecta(LocalBanco::interpreta(qEnvironmentVariable("BALCORA_FILHO_BANCO")), c);
    EmissaoLoteNota::Pedido p;
    for (int i = 1; i < argumentos.size(); ++i) p.notas << EmissaoLoteNota::NotaLote{argumentos.at(i).toInt(), QStringLiteral("EMITIR")};
    // EmissaoEmAndamento means waiting for a turn: 50 ms between attempts, so 200 attempts allow
    // about 10 seconds of pauses. Another standard exception ends the run at once.
    for (int tentativa = 0; tentativa < 200; ++tentativa) {
        try {
            const EmissaoLoteNota::Resultado r = NfseMedicina::Imprime(p, argumentos.at(0));
            std::printf("OK %d\n", int(r.emitidas.size()));
            return;
        } catch (const EmissaoLoteNota::EmissaoEmAndamento&) {
            QThread::msleep(50);
        } catch (const std::exception& x) {
            std::printf("ERRO %s\n", x.what());
            return;
        }
    }
    std::printf("ERRO sem vez\n");
}

TEST(ImpressaoMedicina, DuasEstacoesNumeramSemRepetirNemPular)
{
    Clinica c(BancoTeste::Modo::Servidor);
    QList<int> clientes;
    for (int i = 0; i < 10; ++i) {
        const int id = c.empresa(QStringLiteral("EMPRESA %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("%1000190").arg(i + 10, 8, 10, QLatin1Char('0')),
                                 "S", "N");
        c.parcela(id, "400.00");
    }
    const QList<int> notas = NotasMedicina::Gera(QDate(2025, 4, 1), QDate(2025, 4, 30)).notas;
    ASSERT_EQ(notas.size(), 10);
    // Read before either child starts, because the numbers expected at the end begin at exactly
    // this value.
    const int primeiro = c.m.a.sys.PegaCodigo(EmissaoLoteNota::ContadorNumero);
    const QString saidaA = c.m.pasta.filePath(QStringLiteral("a.prn")), saidaB = c.m.pasta.filePath(QStringLiteral("b.prn"));
    QStringList argA{saidaA}, argB{saidaB};
    // Run A takes notes 0 to 6 and run B notes 3 to 9, so notes 3 to 6 are asked for twice: 14
    // requests for 10 notes.
    for (int i = 0; i < 7; ++i) argA << QString::number(notas.at(i));
    for (int i = 3; i < 10; ++i) argB << QString::number(notas.at(i));
    QProcess* pa = estacaoMedicina(c.m.a.banco, argA);
    QProcess* pb = estacaoMedicina(c.m.a.banco, argB);
    int impressas = 0;
    for (QProcess* p : {pa, pb}) {
        EXPECT_TRUE(p->waitForFinished(300000));
        const QString s = QString::fromUtf8(p->readAllStandardOutput());
        // The child's own line precedes the test framework's result line, so the first match is
        // the right one; "OK 7" adds 7.
        const qsizetype ok = s.indexOf(QLatin1String("OK "));
        EXPECT_GE(ok, 0) << s.toStdString();
        if (ok >= 0) impressas += s.mid(ok + 3).section(QLatin1Char('\n'), 0, 0).toInt();
        delete p;
    }
    // How the shared notes split between the runs may vary, but the sum may not; printing them in
    // both would give 14.
    EXPECT_EQ(impressas, 10);
    // A repeated number would shrink this set below ten and a skipped one would put a value
    // outside the expected range, so one comparison catches both.
    QSet<int> numeros;
    for (int id : notas) numeros << c.m.numero(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id});
    QSet<int> esperados;
    for (int n = primeiro; n < primeiro + 10; ++n) esperados << n;
    EXPECT_EQ(numeros, esperados);
    // Each note takes 36 lines ending in CR LF, so a note printed twice shows here even if it kept
    // its number.
    int linhas = 0;
    for (const QString& arquivo : {saidaA, saidaB}) {
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly)) linhas += int(f.readAll().count("\r\n"));
    }
    EXPECT_EQ(linhas, 10 * 36);
}
