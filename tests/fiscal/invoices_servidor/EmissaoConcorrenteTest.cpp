// Two workstations on the Firebird server at once, each a process of its own (this program run
// again as a child): printing or exporting overlapping runs of the emission batch never gives two
// notes one number nor emits a note twice, and the numbers stay consecutive; billing the same
// queued sale makes one invoice.
#include "fiscal/invoices/EmissaoLoteNota.h"
#include "fiscal/invoices/FilaFaturamento.h"
#include "tests/sales/AmbienteVenda.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

QProcess* estacao(const BancoTeste& banco, const QString& filho, const QStringList& argumentos)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
    env.insert(QStringLiteral("BALCORA_FILHO_ARGUMENTOS"), argumentos.join(QLatin1Char(',')));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EmissaoConcorrenteFilho.") + filho});
    return p;
}

QStringList saida(QProcess* p)
{
    EXPECT_TRUE(p->waitForFinished(300000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    QStringList linhas;
    for (const QString& l : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("OK")) || l.startsWith(QLatin1String("ERRO")) || l.startsWith(QLatin1String("RECUSA")))
            linhas << l.trimmed();
    delete p;
    return linhas;
}

bool filho() { return !qEnvironmentVariable("BALCORA_FILHO_BANCO").isEmpty(); }

struct Estacao {
    TdmSYS sys;
    QStringList argumentos = qEnvironmentVariable("BALCORA_FILHO_ARGUMENTOS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    Estacao()
    {
        CredenciaisBanco c;
        c.senha = BancoTeste::senhaServidor();
        sys.Conecta(LocalBanco::interpreta(qEnvironmentVariable("BALCORA_FILHO_BANCO")), c);
    }
};

void imprime(const QString& linha)
{
    std::printf("%s\n", linha.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

// Runs `emite` over the notes given (from argument 1 on), trying again while the other
// workstation holds the counter, as the user told to try again would.
void emiteTentando(const Estacao& e, const std::function<EmissaoLoteNota::Resultado(const EmissaoLoteNota::Pedido&)>& emite)
{
    EmissaoLoteNota::Pedido p;
    for (int i = 1; i < e.argumentos.size(); ++i) p.notas << EmissaoLoteNota::NotaLote{e.argumentos.at(i).toInt(), QStringLiteral("EMITIR")};
    for (int tentativa = 0; tentativa < 200; ++tentativa) {
        try {
            const EmissaoLoteNota::Resultado r = emite(p);
            imprime(QStringLiteral("OK %1 %2").arg(r.emitidas.size()).arg(r.arquivo));
            return;
        } catch (const EmissaoLoteNota::EmissaoEmAndamento&) {
            QThread::msleep(50);
        } catch (const std::exception& x) {
            imprime(QStringLiteral("ERRO ") + QString::fromUtf8(x.what()).simplified());
            return;
        }
    }
    imprime(QStringLiteral("ERRO sem vez"));
}

// Argument 0: the output file.
TEST(EmissaoConcorrenteFilho, Imprime)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    emiteTentando(e, [&](const EmissaoLoteNota::Pedido& p) { return EmissaoLoteNota::ImprimeLote(p, e.argumentos.at(0)); });
}

// Argument 0: the folder of the batch file.
TEST(EmissaoConcorrenteFilho, Exporta)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    emiteTentando(e, [&](const EmissaoLoteNota::Pedido& p) { return EmissaoLoteNota::ExportaLote(p, e.argumentos.at(0), QDate(2026, 12, 15)); });
}

TEST(EmissaoConcorrenteFilho, Fatura)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    FilaFaturamento::Linha l;
    l.idMovimento = e.argumentos.at(0).toInt();
    l.idCliFor = e.argumentos.at(1).toInt();
    try {
        imprime(QStringLiteral("OK %1").arg(FilaFaturamento::Fatura(l, false)));
    } catch (const FilaFaturamento::JaFaturada&) {
        imprime(QStringLiteral("RECUSA"));
    } catch (const std::exception& x) {
        imprime(QStringLiteral("ERRO ") + QString::fromUtf8(x.what()).simplified());
    }
}

namespace {

// Twelve pending notes in the batch; the two workstations get overlapping runs (notes 1-8 and
// 5-12) and each note must come out once, with the next twelve numbers between them.
struct LoteDisputado {
    AmbienteVenda a{BancoTeste::Modo::Servidor};
    QList<int> notas;
    int primeiro = 0;
    LoteDisputado()
    {
        const int tipo = a.tipoNota(QStringLiteral("NF"));
        const int cli = a.cliente(QStringLiteral("CLIENTE"));
        for (int i = 0; i < 12; ++i) {
            const int id = a.nota(tipo, cli, 10 + i);
            a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = 'PENDENTE' WHERE ID_MOVIMENTO = ?"), {id});
            a.executa(QStringLiteral("INSERT INTO ENS_LOTENOTA (ID_MOVIMENTO, STATUS) VALUES (?, 'E')"), {id});
            notas << id;
        }
        primeiro = a.sys.PegaCodigo(EmissaoLoteNota::ContadorNumero);
    }
    // Runs both workstations; their "OK <count> <file>" lines.
    QStringList disputa(const QString& filho, const QString& saidaA, const QString& saidaB)
    {
        QStringList argA{saidaA}, argB{saidaB};
        for (int i = 0; i < 8; ++i) argA << QString::number(notas.at(i));
        for (int i = 4; i < 12; ++i) argB << QString::number(notas.at(i));
        QProcess* pa = estacao(a.banco, filho, argA);
        QProcess* pb = estacao(a.banco, filho, argB);
        const QStringList r = saida(pa) + saida(pb);
        EXPECT_EQ(r.size(), 2);
        int emitidas = 0;
        for (const QString& l : r) {
            EXPECT_TRUE(l.startsWith(QLatin1String("OK"))) << l.toStdString();
            emitidas += l.section(QLatin1Char(' '), 1, 1).toInt();
        }
        EXPECT_EQ(emitidas, 12);   // each note emitted once
        QSet<int> numeros;
        for (int id : notas) {
            EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM ENS_LOTENOTA WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("J"));
            numeros << a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt();
        }
        QSet<int> esperados;
        for (int n = primeiro; n < primeiro + 12; ++n) esperados << n;
        EXPECT_EQ(numeros, esperados);   // no number twice, none skipped
        return r;
    }
};

} // namespace

TEST(EmissaoConcorrente, DuasEstacoesImprimindoOMesmoLote)
{
    LoteDisputado l;
    const QString a = l.a.pastaPrograma.filePath(QStringLiteral("a.prn")), b = l.a.pastaPrograma.filePath(QStringLiteral("b.prn"));
    l.disputa(QStringLiteral("Imprime"), a, b);
    int linhas = 0;
    for (const QString& arquivo : {a, b}) {
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly)) linhas += f.readAll().count("\r\n");
    }
    EXPECT_EQ(linhas, 12 * 52);
}

// Exporting: each workstation writes a file of its own (the second of the day takes the next
// suffix), and between them every note has exactly one detail record.
TEST(EmissaoConcorrente, DuasEstacoesExportandoOMesmoLote)
{
    LoteDisputado l;
    const QString pasta = l.a.pastaPrograma.filePath(QStringLiteral("lote"));
    const QStringList r = l.disputa(QStringLiteral("Exporta"), pasta, pasta);
    QList<int> registradas;
    QSet<QString> arquivos;
    for (const QString& linha : r) {
        const QString arquivo = linha.section(QLatin1Char(' '), 2);
        if (arquivo.isEmpty()) continue;   // a run that found all its notes already exported writes nothing
        arquivos << arquivo;
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        for (const QByteArray& reg : f.readAll().split('\n'))
            if (reg.startsWith('2')) registradas << reg.mid(1, 12).toInt();
    }
    EXPECT_EQ(arquivos.size(), r.size());
    std::sort(registradas.begin(), registradas.end());
    QList<int> esperadas = l.notas;
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(registradas, esperadas);
}

TEST(EmissaoConcorrente, DuasEstacoesFaturandoAMesmaVenda)
{
    AmbienteVenda a(BancoTeste::Modo::Servidor);
    const int cli = a.cliente(QStringLiteral("CLIENTE"));
    const int venda = a.nota(a.tipoNota(QStringLiteral("VENDA")), cli, 90);
    a.executa(QStringLiteral("INSERT INTO ENS_FATURAMENTO (ID_MOVIMENTO) VALUES (?)"), {venda});
    const QStringList arg{QString::number(venda), QString::number(cli)};
    QProcess* pa = estacao(a.banco, QStringLiteral("Fatura"), arg);
    QProcess* pb = estacao(a.banco, QStringLiteral("Fatura"), arg);
    QStringList todas = saida(pa) + saida(pb);
    todas.sort();
    ASSERT_EQ(todas.size(), 2);
    EXPECT_TRUE(todas.at(0).startsWith(QLatin1String("OK"))) << todas.join('|').toStdString();
    EXPECT_EQ(todas.at(1), QStringLiteral("RECUSA"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {venda}).toInt(), 1);
}
