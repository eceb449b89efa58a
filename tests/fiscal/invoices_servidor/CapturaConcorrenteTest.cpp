// Two workstations on the Firebird server, each a process of its own (this program run again as a
// child), capture the same closed sale note into two invoices at once: both have the goods on
// screen, but only one invoice is stored with them; the other workstation is told the sale was
// invoiced and its invoice keeps nothing of the capture.
#include "fiscal/invoices/CapturaOS.h"
#include "platform/data/Conflito.h"
#include "platform/ui/DialogosRoteiro.h"
#include "tests/sales/AmbienteVenda.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

bool filhoCaptura() { return !qEnvironmentVariable("BALCORA_FILHO_CAPTURA").isEmpty(); }

QProcess* estacaoCaptura(const BancoTeste& banco, const QStringList& argumentos)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BALCORA_FILHO_CAPTURA"), banco.local().texto());
    env.insert(QStringLiteral("BALCORA_FILHO_ARGUMENTOS"), argumentos.join(QLatin1Char(',')));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CapturaConcorrenteFilho.*")});
    return p;
}

QString resultadoCaptura(QProcess* p)
{
    EXPECT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    QString r;
    for (const QString& l : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("OK")) || l.startsWith(QLatin1String("RECUSA")) || l.startsWith(QLatin1String("ERRO"))) r = l.trimmed();
    delete p;
    return r;
}

} // namespace

// One workstation: its invoice put in edit, the sale captured, then (once both have captured) stored.
TEST(CapturaConcorrenteFilho, CapturaEGrava)
{
    if (!filhoCaptura()) GTEST_SKIP() << "só roda chamado pelo teste de duas estações";
    const QStringList arg = qEnvironmentVariable("BALCORA_FILHO_ARGUMENTOS").split(QLatin1Char(','));
    const int nota = arg.at(0).toInt(), venda = arg.at(1).toInt();
    const QString pasta = arg.at(2);
    TdmSYS sys;
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    sys.Conecta(LocalBanco::interpreta(qEnvironmentVariable("BALCORA_FILHO_CAPTURA")), c);
    DialogosRoteiro dialogos;
    TdmEST est;
    TdmENS ens;
    NotaFiscal n(QStringLiteral("C"));
    n.Carrega(nota);
    n.dataJanela = DataServidor();
    std::string resultado;
    try {
        if (!n.Alterar()) throw std::runtime_error("nota não entrou em edição");
        CapturaOS::Captura(n, {venda}, false, 20);
        QFile(pasta + QStringLiteral("/capturou-%1").arg(nota)).open(QIODevice::WriteOnly);
        for (int i = 0; i < 600 && QDir(pasta).entryList({QStringLiteral("capturou-*")}).size() < 2; ++i) QThread::msleep(20);
        resultado = n.Salvar() == NotaFiscal::RecusaSalvar::Nenhuma ? "OK" : "RECUSA " + dialogos.textos().join(QLatin1Char('|')).toStdString();
    } catch (const std::exception& e) {
        resultado = std::string("ERRO ") + e.what();
    }
    std::printf("%s\n", resultado.c_str());
    std::fflush(stdout);
}

TEST(CapturaConcorrente, DuasEstacoesCapturandoAMesmaVenda)
{
    AmbienteVenda a(BancoTeste::Modo::Servidor);
    const int tipo = a.tipoNota(QStringLiteral("VENDA"));
    const int cli = a.cliente(QStringLiteral("CLIENTE"));
    const int caneta = a.mercadoria(QStringLiteral("CANETA AZUL"), 2.5, 100);
    const int cfop = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
    a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, '5102', 'VENDA')"), {cfop});
    const int venda = a.nota(tipo, cli, 30);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '9201', DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {venda});
    a.item(venda, caneta, 3, 10);
    QList<int> notas;
    for (const char* numero : {"000501", "000502"}) {
        const int id = a.nota(tipo, cli, 0);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = ? WHERE ID_MOVIMENTO = ?"), {QLatin1String(numero), id});
        a.executa(QStringLiteral("UPDATE OR INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (?, ?, '001') MATCHING (ID_MOVIMENTO)"),
                  {id, cfop});
        notas << id;
    }
    const QString pasta = a.pastaPrograma.path();
    QProcess* pa = estacaoCaptura(a.banco, {QString::number(notas[0]), QString::number(venda), pasta});
    QProcess* pb = estacaoCaptura(a.banco, {QString::number(notas[1]), QString::number(venda), pasta});
    QStringList r{resultadoCaptura(pa), resultadoCaptura(pb)};
    r.sort();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0), QStringLiteral("OK")) << r.join('|').toStdString();
    // Told while the other store is under way, or after it with the other invoice's number.
    EXPECT_TRUE(r.at(1) == QStringLiteral("RECUSA Esta nota já foi faturada em outra estação.") ||
                r.at(1).startsWith(QStringLiteral("RECUSA Nota já faturada! Nota Fiscal nº 00050")))
        << r.join('|').toStdString();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {venda}).toInt(), 1);
    const int faturada = a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {venda}).toInt();
    // The goods are in the invoice that got the sale, none in the other.
    for (int id : notas)
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), id == faturada ? 1 : 0);
}
