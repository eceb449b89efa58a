// The monitor folder as a file server others can write to: entries that are links, devices, pipes,
// too large, half-written, in UTF-8, or oddly named; links planted where the monitor writes.

#include "tests/fiscal/monitor/Ambiente.h"
#include "tests/support/Tempo.h"

#include "platform/core/Codificacao.h"
#include "platform/windows/Caminhos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using monitor::MonitorFiscal;

namespace {

const QByteArray kSegredo = "SEGREDO-QUE-NAO-PODE-VAZAR\n";

} // namespace

struct EntradasHostis : AmbienteMonitor {
    QString fora;   // files of the user outside the monitor folder
    QString pasta;

    void SetUp() override
    {
        criaMonitor();
        pasta = monitor->PastaLocal();
        fora = raiz.filePath(QStringLiteral("fora"));
        QDir().mkpath(fora + QStringLiteral("/pasta"));
        escreve(fora + QStringLiteral("/segredo.txt"), kSegredo);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fora + QStringLiteral("/pipe")).constData(), 0600), 0);
    }
};

TEST_F(EntradasHostis, CadaEntradaHostilRecebeSuaRecusaSemBloquearNemVazar)
{
    struct Caso {
        const char* nome;
        std::function<void(const QString& entrada)> prepara;
        QString resposta;   // how the answer begins, after "ERRO: Arquivo <entry> recusado: "
    };
    const auto liga = [](const QString& alvo) {
        return [alvo](const QString& entrada) { ASSERT_EQ(::symlink(QFile::encodeName(alvo).constData(), QFile::encodeName(entrada).constData()), 0); };
    };
    const QList<Caso> casos = {
        {"ligação para um arquivo de fora", liga(fora + QStringLiteral("/segredo.txt")), QStringLiteral("é uma ligação simbólica")},
        {"ligação para um arquivo da pasta", liga(pasta + QStringLiteral("MonitorFiscalNFe.ini")), QStringLiteral("é uma ligação simbólica")},
        {"ligação relativa para fora", liga(QStringLiteral("../../../fora/segredo.txt")), QStringLiteral("é uma ligação simbólica")},
        {"ligação para dispositivo", liga(QStringLiteral("/dev/zero")), QStringLiteral("é uma ligação simbólica")},
        {"ligação para pipe sem escritor", liga(fora + QStringLiteral("/pipe")), QStringLiteral("é uma ligação simbólica")},
        {"ligação para pasta", liga(fora + QStringLiteral("/pasta")), QStringLiteral("é uma ligação simbólica")},
        {"ligação quebrada", liga(fora + QStringLiteral("/nao-existe")), QStringLiteral("é uma ligação simbólica")},
        {"ligação física", [this](const QString& e) { ASSERT_EQ(::link(QFile::encodeName(fora + QStringLiteral("/segredo.txt")).constData(), QFile::encodeName(e).constData()), 0); },
         QStringLiteral("tem mais de um nome")},
        {"pipe na pasta", [](const QString& e) { ASSERT_EQ(::mkfifo(QFile::encodeName(e).constData(), 0600), 0); }, QStringLiteral("é um pipe")},
        {"dispositivo na pasta (como /dev/zero)", [](const QString& e) {
             // Only a privileged user can make one; a link to one is the case above otherwise.
             if (::mknod(QFile::encodeName(e).constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
                 ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(e).constData()), 0);
             }
         },
         QString()},
        {"acima do limite", [](const QString& e) { escreve(e, "IBGE.BuscarPorNome(\"" + QByteArray(MonitorFiscal::kLimiteEntrada, 'A') + "\")"); },
         QStringLiteral("tem %1 bytes, acima do limite").arg(MonitorFiscal::kLimiteEntrada + 22)},
        {"UTF-16", [](const QString& e) { escreve(e, QByteArray("\xFF\xFE", 2) + QByteArray("I\0B\0G\0E\0", 8)); }, QStringLiteral("arquivo em UTF-16")},
        {"marcado UTF-8 sem ser", [](const QString& e) { escreve(e, "\xEF\xBB\xBFIBGE.BuscarPorNome(\"S\xC3O PAULO\")"); },
         QStringLiteral("arquivo marcado como UTF-8")},
        {"binário", [](const QString& e) { escreve(e, QByteArray("IBGE\0\x01\x02", 7)); }, QStringLiteral("o arquivo contém bytes nulos")},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString nome = QStringLiteral("entHostil%1.txt").arg(++n);
        c.prepara(pasta + nome);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(monitor->ProcessaEntradas(), 1) << c.nome;
        EXPECT_LT(t.elapsed(), limiteTempo(5000)) << c.nome;   // nothing read without end, nothing waited for
        const QByteArray resposta = bytesDe(pasta + MonitorFiscal::NomeResposta(nome));
        const QString esperado = QStringLiteral("ERRO: Arquivo %1 recusado: %2").arg(nome, c.resposta.isEmpty() ? QStringLiteral("é ") : c.resposta);
        EXPECT_TRUE(Codificacao::deWindows1252(resposta).startsWith(esperado)) << c.nome << ": " << resposta.left(200).toStdString();
        EXPECT_TRUE(resposta.endsWith("\r\n")) << c.nome;
        EXPECT_FALSE(resposta.contains("SEGREDO")) << c.nome;
        EXPECT_FALSE(QFileInfo(pasta + nome).exists() || QFileInfo(pasta + nome).isSymLink()) << c.nome << ": the entry stays";
    }
    // What the links pointed at is untouched.
    EXPECT_EQ(bytesDe(fora + QStringLiteral("/segredo.txt")), kSegredo);
    EXPECT_TRUE(QFileInfo(fora + QStringLiteral("/pasta")).isDir());
    EXPECT_TRUE(QDir(pasta + QStringLiteral("Andamento")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(EntradasHostis, EntradaEmUtf8ComOuSemMarcaLidaComoUtf8)
{
    Documento doc;
    doc.numero = 61;
    const QString texto = ComandoDocumento(doc)
                              .replace(QStringLiteral("NFe.CriarEnviarNFe("), QStringLiteral("NFe.CriarNFe("))
                              .replace(QStringLiteral("Razao=COMERCIAL BALCORA LTDA"), QStringLiteral("Razao=COMÉRCIO JOSÉ CONCEIÇÃO LTDA"));
    for (const QByteArray& marca : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        escreve(pasta + QStringLiteral("ent.txt"), marca + texto.toUtf8());
        ASSERT_EQ(monitor->ProcessaEntradas(), 1);
        const QString resposta = Codificacao::deWindows1252(bytesDe(pasta + QStringLiteral("sai.txt")));
        ASSERT_TRUE(resposta.startsWith(QStringLiteral("OK: C:\\MonitorFiscalNF\\Logs\\"))) << resposta.toStdString();
        const QString xml = QString::fromUtf8(bytesDe(local(resposta.section(QStringLiteral("\r\n"), 0, 0).mid(4))));
        // Read as the letters they are (the engine writes names without accents).
        EXPECT_TRUE(xml.contains(QStringLiteral("<xNome>COMERCIO JOSE CONCEICAO LTDA</xNome>"))) << xml.left(800).toStdString();
    }
    // The program's own ANSI files are still read as Windows-1252.
    escreve(pasta + QStringLiteral("ent.txt"), Codificacao::paraWindows1252(texto));
    ASSERT_EQ(monitor->ProcessaEntradas(), 1);
    const QString resposta = Codificacao::deWindows1252(bytesDe(pasta + QStringLiteral("sai.txt")));
    EXPECT_TRUE(QString::fromUtf8(bytesDe(local(resposta.section(QStringLiteral("\r\n"), 0, 0).mid(4)))).contains(QStringLiteral("<xNome>COMERCIO JOSE CONCEICAO LTDA")));
}

TEST_F(EntradasHostis, NomesEstranhosERespostaOcupadaPorPasta)
{
    // A line break in the name: taken and answered under the matching name.
    const QString comQuebra = QStringLiteral("ent\nlinha.txt");
    escreve(pasta + comQuebra, "IBGE.BuscarPorNome(\"SAO PAULO\")");
    EXPECT_EQ(monitor->ProcessaEntradas(), 1);
    EXPECT_TRUE(bytesDe(pasta + QStringLiteral("sai\nlinha.txt")).contains("3550308"));
    EXPECT_FALSE(QFile::exists(pasta + comQuebra));
    EXPECT_TRUE(monitor->Historico().last().startsWith(QStringLiteral("ent\\x0alinha.txt: OK")));   // one log line

    // The answer's name taken by a folder: the entry waits, whole, until the name is free.
    QDir().mkpath(pasta + QStringLiteral("saiOcupada.txt"));
    escreve(pasta + QStringLiteral("entOcupada.txt"), "IBGE.BuscarPorNome(\"SAO PAULO\")");
    EXPECT_EQ(monitor->ProcessaEntradas(), 0);
    EXPECT_EQ(monitor->ProcessaEntradas(), 0);
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("entOcupada.txt")));
    EXPECT_TRUE(monitor->Historico().last().contains(QStringLiteral("é de uma pasta")));
    QDir(pasta + QStringLiteral("saiOcupada.txt")).removeRecursively();
    EXPECT_EQ(monitor->ProcessaEntradas(), 1);
    EXPECT_TRUE(bytesDe(pasta + QStringLiteral("saiOcupada.txt")).contains("3550308"));

    // An answer name that is a link is replaced by the answer; the link's target is untouched.
    ASSERT_EQ(::symlink(QFile::encodeName(fora + QStringLiteral("/segredo.txt")).constData(), QFile::encodeName(pasta + QStringLiteral("saiLigada.txt")).constData()), 0);
    escreve(pasta + QStringLiteral("entLigada.txt"), "NFe.Inexistente()");
    EXPECT_EQ(monitor->ProcessaEntradas(), 1);
    EXPECT_FALSE(QFileInfo(pasta + QStringLiteral("saiLigada.txt")).isSymLink());
    EXPECT_EQ(bytesDe(pasta + QStringLiteral("saiLigada.txt")), "ERRO: Comando desconhecido: NFe.Inexistente\r\n");
    EXPECT_EQ(bytesDe(fora + QStringLiteral("/segredo.txt")), kSegredo);
}

TEST_F(EntradasHostis, EntradaMeioEscritaPorOutroProcessoEsperaOFim)
{
    // A writer that pauses between the halves of the command, holding the file open.
    QProcess escritor;
    escritor.setWorkingDirectory(pasta);
    escritor.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3>ent.txt; printf 'IBGE.BuscarPorNome(\"SAO ' >&3; "
                                                                                "touch -d '1 hour ago' ent.txt; sleep 3; printf 'PAULO\")' >&3")});
    ASSERT_TRUE(escritor.waitForStarted());
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(pasta + QStringLiteral("ent.txt")) && t.elapsed() < 5000)
        QThread::msleep(20);
    QThread::msleep(300);
    EXPECT_EQ(monitor->ProcessaEntradas(), 0);
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("sai.txt")));
    ASSERT_TRUE(escritor.waitForFinished(10000));
    EXPECT_EQ(monitor->ProcessaEntradas(), 1);
    EXPECT_TRUE(bytesDe(pasta + QStringLiteral("sai.txt")).contains("3550308")) << bytesDe(pasta + QStringLiteral("sai.txt")).toStdString();
}

TEST_F(EntradasHostis, LigacoesPlantadasNaoLevamAsGravacoesParaFora)
{
    const QString alvo = fora + QStringLiteral("/pasta");
    for (const char* nome : {"Logs", "Arqs", "PDF", "remessa", "Andamento"}) {
        QDir(pasta + QLatin1String(nome)).removeRecursively();
        ASSERT_EQ(::symlink(QFile::encodeName(alvo).constData(), QFile::encodeName(pasta + QLatin1String(nome)).constData()), 0);
    }
    // Taken with its record in the linked "Andamento": not taken at all, it waits.
    escreve(pasta + QStringLiteral("ent.txt"), "IBGE.BuscarPorNome(\"SAO PAULO\")");
    EXPECT_EQ(monitor->ProcessaEntradas(), 0);
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("ent.txt")));
    QFile::remove(pasta + QStringLiteral("Andamento"));

    Documento doc;
    doc.numero = 62;
    const Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: Logs é uma ligação simbólica: recusado"))) << r.texto.toStdString();
    EXPECT_TRUE(servico.mensagensRecebidas().isEmpty());   // nothing sent that could not be kept
    EXPECT_TRUE(QDir(alvo).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(EntradasHostis, LeituraCresceNaMedidaDaEntrada)
{
    // Documents of 2 500 and 7 500 items (about 1 and 3 MB): read whole, then refused for their
    // number of items. Three times the text may not cost much more than three times the time.
    auto tempo = [&](int itens, qint64* tamanho) {
        Documento doc;
        doc.itens = itens;
        const QByteArray texto = Codificacao::paraWindows1252(ComandoDocumento(doc).replace(QStringLiteral("NFe.CriarEnviarNFe("), QStringLiteral("NFe.CriarNFe(")));
        *tamanho = texto.size();
        escreve(pasta + QStringLiteral("ent.txt"), texto);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(monitor->ProcessaEntradas(), 1);
        const qint64 ms = t.elapsed();
        EXPECT_TRUE(bytesDe(pasta + QStringLiteral("sai.txt")).startsWith("ERRO: Documento com mais de 990 itens")) << bytesDe(pasta + QStringLiteral("sai.txt")).left(200).toStdString();
        return ms;
    };
    // The best of three for each size, so that a moment of load on the machine does not pass for growth.
    auto melhor = [&](int itens, qint64* tamanho) {
        qint64 m = tempo(itens, tamanho);
        for (int i = 0; i < 2; ++i)
            m = std::min(m, tempo(itens, tamanho));
        return m;
    };
    qint64 pequeno = 0, grande = 0;
    const qint64 t1 = melhor(2500, &pequeno);
    const qint64 t3 = melhor(7500, &grande);
    std::cout << "Leitura: " << pequeno << " bytes em " << t1 << " ms, " << grande << " bytes em " << t3 << " ms\n";
    EXPECT_GT(pequeno, 1000000);
    EXPECT_LT(t1, limiteTempo(6000));
    EXPECT_LT(t3, 6 * std::max<qint64>(t1, 50));
}
