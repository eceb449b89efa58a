// Two counter terminals and the main program drawing NFC-e numbers ("CODNFCE") and movement keys
// at once on the Firebird server: every sale gets its own number and key, none is handed out twice.
#include "pos/VendaECF.h"
#include "tests/pos/comum/AmbienteECF.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
constexpr int VendasPorTerminal = 150;
constexpr int NumerosDoBalcora = 150;
} // namespace

// Run only as a child of the test below: a terminal ("ECF") writing sales, or the main program
// ("BALCORA") drawing NFC-e numbers for its fiscal copies.
TEST(ContadorECFFilho, Sorteia)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelo teste de vários processos";
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), c);
    if (qEnvironmentVariable("BALCORA_FILHO_PAPEL") == QLatin1String("ECF")) {
        Ecf::CabecalhoVenda cab;
        cab.idCliFor = 1;
        cab.codCondicao = 1;
        cab.idUsuario = 1;
        for (int i = 0; i < VendasPorTerminal; ++i) {
            const Ecf::VendaCriada v = Ecf::InsereVenda(cab);
            std::printf("V %d %s\n", v.idMovimento, qPrintable(v.numero));
        }
    } else {
        for (int i = 0; i < NumerosDoBalcora; ++i) std::printf("N 0 %d\n", sys.NovoCodigo(QStringLiteral("CODNFCE")));
    }
    std::fflush(stdout);
}

TEST(ContadorECFServidor, DoisTerminaisEOBalcoraSemNumeroRepetido)
{
    AmbienteECF a(BancoTeste::Modo::Servidor);
    QList<QProcess*> filhos;
    for (const char* papel : {"ECF", "ECF", "BALCORA"}) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), a.banco.local().texto());
        env.insert(QStringLiteral("BALCORA_FILHO_PAPEL"), QString::fromLatin1(papel));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ContadorECFFilho.Sorteia")});
        filhos << p;
    }
    QList<int> numeros, movimentos;
    for (QProcess* p : filhos) {
        ASSERT_TRUE(p->waitForFinished(180000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& l : p->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> partes = l.split(' ');
            if (partes.size() != 3 || (partes[0] != "V" && partes[0] != "N")) continue;
            if (partes[0] == "V") movimentos << partes[1].toInt();
            numeros << partes[2].toInt();
        }
        delete p;
    }
    ASSERT_EQ(numeros.size(), 2 * VendasPorTerminal + NumerosDoBalcora);
    EXPECT_EQ(QSet<int>(numeros.begin(), numeros.end()).size(), numeros.size()) << "número de NFC-e repetido";
    EXPECT_EQ(QSet<int>(movimentos.begin(), movimentos.end()).size(), 2 * VendasPorTerminal);
    // Every sale is in the database with its fiscal-note row, numbers all different there too.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM ENS_MOVIMENTO WHERE TIPO = '1'")).toInt(),
              2 * VendasPorTerminal);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL")).toInt(), 2 * VendasPorTerminal);
}
