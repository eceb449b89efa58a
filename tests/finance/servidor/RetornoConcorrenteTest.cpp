// Bank return files read on several workstations at once: each workstation's reading is its own,
// and "Tratar" settles the titles of the file its window read.
#include "finance/LoteBoleta.h"
#include "finance/formContaRetCob.h"
#include "tests/finance/cobranca/RetornosManuais.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A Bradesco return paying our-numbers 00000000100 + i for i in [primeiro, primeiro + n), 10,00 each.
QByteArray retorno(int primeiro, int n)
{
    using namespace RetornosManuais;
    QList<QByteArray> l{header400("237", "BRADESCO").b};
    int seq = 2;
    for (int i = primeiro; i < primeiro + n; ++i) {
        // the twelfth digit is the check digit the file carries; the reader matches the first eleven
        const QByteArray nn = QByteArray::number(100 + i).rightJustified(11, '0') + '0';
        l << detalheBradesco(nn, seq++, 1000, 0, "00").b;
    }
    l << trailer400(seq).b;
    return junta(l);
}

QProcess* estacao(const BancoTeste& banco, const QString& arquivo)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
    env.insert(QStringLiteral("BALCORA_FILHO_ARQUIVO"), arquivo);
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RetornoConcorrenteFilho.Le")});
    return p;
}

// "OK <titles read> <rows of the reading>" or "ERRO …", once the workstation ended.
QString resposta(QProcess* p)
{
    EXPECT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    QString r;
    for (const QByteArray& l : p->readAllStandardOutput().split('\n'))
        if (l.startsWith("OK ") || l.startsWith("ERRO ")) r = QString::fromUtf8(l).trimmed();
    delete p;
    return r;
}

struct Retornos {
    AmbienteFinanceiro a{BancoTeste::Modo::Servidor};
    QTemporaryDir pasta;
    int ana = a.cliente(QStringLiteral("ANA"));
    QList<int> contas;
    Retornos()
    {
        a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (30, 'BRADESCO')"));
        a.parametro(QStringLiteral("BD_BANCO"), QStringLiteral("30"));
        a.parametro(QStringLiteral("BD_CXA_COBRANCA"), QString::number(a.caixa(QStringLiteral("COBRANCA"))));
        a.parametro(QStringLiteral("BD_HIS_COBRANCA"), QStringLiteral("COBRANCA BRADESCO"));
        for (int i = 0; i < 12; ++i) {
            contas << a.conta(ana, QStringLiteral("R"), QStringLiteral("10.00"), QDate(2024, 6, 10));
            a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = ? WHERE ID_CONTA = ?"),
                      {QString::number(100 + i).rightJustified(11, QLatin1Char('0')), contas.last()});
        }
    }
    QString arquivo(const QString& nome, int primeiro, int n)
    {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(retorno(primeiro, n));
        return f.fileName();
    }
    int abertas() { return a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ABERTA = 1")).toInt(); }
};

} // namespace

// Run only as a child of the tests below: a workstation reading a return file.
TEST(RetornoConcorrenteFilho, Le)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), c);
    QFile f(qEnvironmentVariable("BALCORA_FILHO_ARQUIVO"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    try {
        const LoteBoleta::LeituraRetorno l = LoteBoleta::ImportaRetorno(Cobranca::LeiauteRetorno::Bradesco, f.readAll());
        QSqlQuery q = sys.Executa(QStringLiteral("SELECT COUNT(*) FROM CNT_RETORNO_COBRANCA WHERE LEITURA = ?"), {l.leitura});
        q.next();
        std::printf("OK %d %d\n", l.titulos, q.value(0).toInt());
    } catch (const std::exception& e) {
        std::printf("ERRO %s\n", e.what());
    }
    std::fflush(stdout);
}

// Workstation A reads its file in the window; B reads another file meanwhile; A's "Tratar"
// settles A's titles, A's grid shows A's titles; a second "Tratar" that settles nothing says so.
TEST(RetornoConcorrente, CadaEstacaoTrataOQueLeu)
{
    Retornos r;
    const QString deA = r.arquivo(QStringLiteral("A.RET"), 0, 3);
    const QString deB = r.arquivo(QStringLiteral("B.RET"), 3, 4);
    QStringList nossosNumeros;
    r.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("cbBanco"), QStringLiteral("Bradesco"));
        t.digita(QStringLiteral("eArquivo"), deA);
        t.clica(QStringLiteral("btnLer"));
        EXPECT_EQ(resposta(estacao(r.a.banco, deB)), QStringLiteral("OK 4 4"));
        // "Tratar" asks before settling, also when its rows were settled already.
        r.a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnTratar"));
        nossosNumeros = t.coluna(QStringLiteral("DBGrid1"), QStringLiteral("Nosso nº"));
        r.a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnTratar"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    AbreFormModal<TformContaRetCob>(nullptr);
    EXPECT_EQ(nossosNumeros.size(), 3);
    EXPECT_EQ(r.abertas(), 12 - 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.a.valor(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {r.contas[i]}).toInt(), 0);
    EXPECT_TRUE(r.a.dialogos.textos().contains(QStringLiteral("Nenhum título foi baixado (veja a coluna \"Retorno após tratamento\").")))
        << r.a.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    // B's reading is still there for B; A's went with its window.
    EXPECT_EQ(r.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_RETORNO_COBRANCA")).toInt(), 4);
}

// Three workstations read their files at the same moment: each gets its own titles, none an error.
TEST(RetornoConcorrente, TresEstacoesLendoAoMesmoTempo)
{
    Retornos r;
    QList<QProcess*> estacoes;
    for (int e = 0; e < 3; ++e)
        estacoes << estacao(r.a.banco, r.arquivo(QStringLiteral("%1.RET").arg(e), e * 4, e + 2));
    QStringList respostas;
    for (QProcess* p : estacoes) respostas << resposta(p);
    EXPECT_EQ(respostas, (QStringList{QStringLiteral("OK 2 2"), QStringLiteral("OK 3 3"), QStringLiteral("OK 4 4")}));
    EXPECT_EQ(r.a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_RETORNO_COBRANCA")).toInt(), 9);
}
