// The program MonitorFiscalNF itself: killed while the authority is answering a send, it answers the
// command after its restart; under a trace of its file access, hostile entries and planted links
// make it read and write nothing outside its folders.

#include "tests/fiscal/monitor/Ambiente.h"

#include "platform/core/Codificacao.h"
#include "platform/windows/Caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As the program delivers a command: written aside, renamed in.
void entrega(const QString& pasta, const QString& nome, const QString& texto)
{
    // Renaming inside one folder means the monitor can't meet a half-written command.
    // QFile::rename refuses to replace an existing file, so delivering under a name that is still
    // waiting fails the assertion, which leaves this helper but not the calling test.
    escreve(pasta + QStringLiteral("provisorio.txt"), Codificacao::paraWindows1252(texto));
    ASSERT_TRUE(QFile::rename(pasta + QStringLiteral("provisorio.txt"), pasta + nome));
}

// The condition is tried before the clock is read, so one that already holds returns at once. On
// timeout the result is false and the caller decides what to report.
bool espera(const std::function<bool()>& condicao, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > ms)
            return false;
        // Qt events of this thread must keep flowing during the wait, or process notifications
        // would stall; the sleep keeps the loop from spinning when nothing is pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

} // namespace

struct ProgramaMonitor : AmbienteMonitor {
    // One folder in two forms: the program receives the Windows path in --pasta, while pasta is
    // where it lies on this machine, ending in a slash so that file names can be appended
    // directly.
    const QString pastaWindows = QStringLiteral("C:\\MonitorFiscalNF\\");
    QString pasta;

    void SetUp() override
    {
        pasta = local(pastaWindows) + QLatin1Char('/');
        for (const char* p : {"tmp", "casa/.cache", "casa/.config"})
            QDir().mkpath(raiz.filePath(QLatin1String(p)));
        QDir().mkpath(raiz.filePath(QStringLiteral("casa/run")));
        // A runtime directory must be open to its owner alone, and mkpath leaves the mode to the
        // umask.
        QFile::setPermissions(raiz.filePath(QStringLiteral("casa/run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The program's environment: this test's folders, its secrets key, its own private folders.
    void prepara(QProcess& p) const
    {
        // Starting from the system environment keeps PATH and the library settings; the inserts
        // replace what would lead to the real user's folders.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("BALCORA_RAIZ"), raiz.filePath(QStringLiteral("dados")));
        e.insert(QStringLiteral("BALCORA_PASTA_PROGRAMA"), raiz.filePath(QStringLiteral("programa")));
        e.insert(QStringLiteral("BALCORA_CHAVE_SEGREDOS"), raiz.filePath(QStringLiteral("chave-segredos")));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("TMPDIR"), raiz.filePath(QStringLiteral("tmp")));
        e.insert(QStringLiteral("HOME"), raiz.filePath(QStringLiteral("casa")));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), raiz.filePath(QStringLiteral("casa/.cache")));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), raiz.filePath(QStringLiteral("casa/.config")));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), raiz.filePath(QStringLiteral("casa/run")));
        p.setProcessEnvironment(e);
        // The trace test resolves relative paths against this directory, so the two have to change
        // together.
        p.setWorkingDirectory(raiz.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
    }
};

TEST_F(ProgramaMonitor, MortoDuranteOEnvioRespondeDepoisDeReiniciado)
{
    // An authority slow to answer: the monitor is killed while it waits.
    ServicoSefaz lento{4000};
    configuraMotor(pasta, lento, raiz.path());
    lento.defineFalha(ServicoSefaz::Falha::TempoEsgotado);
    const QStringList args = {QStringLiteral("--pasta"), pastaWindows, QStringLiteral("--varredura"), QStringLiteral("500")};
    QProcess primeiro;
    prepara(primeiro);
    primeiro.start(QStringLiteral(BALCORA_MONITOR_EXE), args);
    ASSERT_TRUE(primeiro.waitForStarted());
    Documento doc;
    doc.numero = 4100;
    doc.cNF = 4100;
    entrega(pasta, QStringLiteral("ent.txt"), ComandoDocumento(doc));
    // The kill has to wait until the request has reached the authority; any sooner, the command
    // would be at an earlier stage and the restart would prove something else.
    ASSERT_TRUE(espera([&] { return lento.ultimoServico().contains(QStringLiteral("Autorizacao")); }, 30000)) << primeiro.readAll().toStdString();
    const QStringList registros = QDir(pasta + QStringLiteral("Andamento")).entryList({QStringLiteral("*.cmd")}, QDir::Files);
    ASSERT_EQ(registros.size(), 1);
    // The record must say enviado while the reply is still outstanding, since the restarted
    // program has to know that a send may already have taken effect.
    EXPECT_TRUE(bytesDe(pasta + QStringLiteral("Andamento/") + registros[0]).contains("Etapa=enviado"));
    // On Unix this is SIGKILL, so the program gets no chance to tidy up. Waiting for its end keeps
    // two monitors from working in the folder at once.
    primeiro.kill();
    primeiro.waitForFinished();
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("ent.txt")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("sai.txt")));

    // Meanwhile the authority authorised the document it had received.
    lento.defineFalha(ServicoSefaz::Falha::Nenhuma);
    // Counts sends by their XML element, because status queries arrive in the same list. The list
    // is read again at each call, so the count serves both before and after the restart.
    auto envios = [&] {
        int n = 0;
        for (const QString& m : lento.mensagensRecebidas())
            n += m.contains(QStringLiteral("<enviNFe")) ? 1 : 0;
        return n;
    };
    // The first send must be counted before the restart, or the final count couldn't tell a
    // repeated send from a late first one.
    ASSERT_TRUE(espera([&] { return envios() == 1; }, 10000));

    QProcess segundo;
    prepara(segundo);
    segundo.start(QStringLiteral(BALCORA_MONITOR_EXE), args);
    ASSERT_TRUE(segundo.waitForStarted());
    ASSERT_TRUE(espera([&] { return QFile::exists(pasta + QStringLiteral("sai.txt")); }, 30000)) << segundo.readAll().toStdString();
    // Nothing left to answer once the answer is in place.
    EXPECT_TRUE(espera([&] { return QDir(pasta + QStringLiteral("Andamento")).entryList(QDir::Files).isEmpty(); }, 10000));
    segundo.terminate();
    segundo.waitForFinished();
    const IniTexto r = IniTexto::deTexto(Codificacao::deWindows1252(bytesDe(pasta + QStringLiteral("sai.txt"))));
    // The outcome stands on the first line, ahead of the sections, so the text is cut at the first
    // CRLF.
    EXPECT_EQ(r.texto().section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("OK: Autorizado o uso da NF-e")) << r.texto().toStdString();
    // The section name ends in the document's number, 4100, and status 100 is the authority's code
    // for an authorised NF-e.
    EXPECT_EQ(r.valor(QStringLiteral("NFe4100"), QStringLiteral("cStat")), QStringLiteral("100"));
    const QString arquivo = r.valor(QStringLiteral("NFe_Arq4100"), QStringLiteral("Arquivo"));
    EXPECT_FALSE(arquivo.contains(QStringLiteral("Logs")));
    // The answer names the file by its Windows path, so local has to translate it before it can be
    // opened here. The protocol number inside is the proof of authorisation.
    EXPECT_TRUE(bytesDe(local(arquivo)).contains("<nProt>"));
    // Asked about, not sent twice; nothing left to answer.
    EXPECT_EQ(envios(), 1);
    EXPECT_TRUE(lento.mensagensRecebidas().last().contains(QStringLiteral("<consSitNFe")));

    // Stopped after its answer was written aside and recorded, before the answer was put in place:
    // the next start puts it there; once in place it is never written again.
    QFile::remove(pasta + QStringLiteral("sai.txt"));
    QDir().mkpath(pasta + QStringLiteral("Andamento"));
    escreve(pasta + QStringLiteral(".sai.txt.1.x.tmp"), "OK: Resposta guardada\r\n");
    // The record is made of key=value lines, an empty line and the answer text; Temporario names
    // the file written just above.
    escreve(pasta + QStringLiteral("Andamento/000000000000001-000001.cmd"),
            "Entrada=ent.txt\nEtapa=respondido\nChave=\nTemporario=.sai.txt.1.x.tmp\n\nOK: Resposta guardada\r\n");
    QProcess terceiro;
    prepara(terceiro);
    // With --uma-vez the program ends by itself, so its exit marks the moment when the folder can
    // be inspected.
    terceiro.start(QStringLiteral(BALCORA_MONITOR_EXE), {QStringLiteral("--uma-vez"), QStringLiteral("--pasta"), pastaWindows});
    ASSERT_TRUE(terceiro.waitForFinished(30000));
    EXPECT_EQ(bytesDe(pasta + QStringLiteral("sai.txt")), "OK: Resposta guardada\r\n");
    EXPECT_TRUE(QDir(pasta + QStringLiteral("Andamento")).entryList(QDir::Files).isEmpty());
    // This record still carries the whole answer, but the temporary file is not written again
    // here. Rebuilding sai.txt from the record would hand the caller an answer it has already
    // consumed.
    escreve(pasta + QStringLiteral("Andamento/000000000000002-000001.cmd"),
            "Entrada=ent.txt\nEtapa=respondido\nChave=\nTemporario=.sai.txt.1.x.tmp\n\nOK: Resposta guardada\r\n");
    QFile::remove(pasta + QStringLiteral("sai.txt"));   // read and removed by the program meanwhile
    terceiro.start(QStringLiteral(BALCORA_MONITOR_EXE), {QStringLiteral("--uma-vez"), QStringLiteral("--pasta"), pastaWindows});
    ASSERT_TRUE(terceiro.waitForFinished(30000));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("sai.txt")));
    EXPECT_TRUE(QDir(pasta + QStringLiteral("Andamento")).entryList(QDir::Files).isEmpty());
}

TEST_F(ProgramaMonitor, SobRastreioNadaELidoNemGravadoForaDasPastas)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace não instalado";
    configuraMotor(pasta, servico, raiz.path());
    IniTexto ini;
    // The bank settings let the two BOLETO commands get as far as their output folders, where the
    // expected refusals arise.
    ini.define(QStringLiteral("Boleto"), QStringLiteral("Banco"), QStringLiteral("237"));
    ini.define(QStringLiteral("Boleto"), QStringLiteral("Agencia"), QStringLiteral("01234"));
    ini.define(QStringLiteral("Boleto"), QStringLiteral("Conta"), QStringLiteral("0012345"));
    ini.define(QStringLiteral("Boleto"), QStringLiteral("DigitoConta"), QStringLiteral("6"));
    ini.define(QStringLiteral("Boleto"), QStringLiteral("Cedente"), QStringLiteral("COMERCIAL BALCORA LTDA"));
    ini.grava(pasta + QStringLiteral("MonitorFiscal.ini"));

    // The user's files outside, and links to them planted where the monitor reads and writes.
    const QString fora = QFileInfo(raiz.path()).canonicalFilePath() + QStringLiteral("/fora");
    QDir().mkpath(fora + QStringLiteral("/pasta"));
    escreve(fora + QStringLiteral("/segredo.txt"), "SEGREDO\n");
    // Opening a pipe for reading blocks until a writer comes, and none does here, so a monitor
    // that followed the link would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fora + QStringLiteral("/pipe")).constData(), 0600), 0);
    auto liga = [](const QString& alvo, const QString& nome) {
        ASSERT_EQ(::symlink(QFile::encodeName(alvo).constData(), QFile::encodeName(nome).constData()), 0) << nome.toStdString();
    };
    // All four links lead to the same outside folder, so a single check that it is still empty
    // covers them together.
    for (const char* nome : {"Logs", "Arqs", "PDF", "remessa"})
        liga(fora + QStringLiteral("/pasta"), pasta + QLatin1String(nome));
    // This link sits where the answer to ent1.txt belongs: writing through it would overwrite the
    // user's file, whereas renaming an answer over it replaces the link itself.
    liga(fora + QStringLiteral("/segredo.txt"), pasta + QStringLiteral("sai1.txt"));
    liga(fora + QStringLiteral("/segredo.txt"), pasta + QStringLiteral("ent1.txt"));
    liga(QStringLiteral("/dev/zero"), pasta + QStringLiteral("ent2.txt"));
    liga(fora + QStringLiteral("/pipe"), pasta + QStringLiteral("ent3.txt"));
    // A hard link looks like an ordinary file; its link count of 2 is what gives it away.
    ASSERT_EQ(::link(QFile::encodeName(fora + QStringLiteral("/segredo.txt")).constData(), QFile::encodeName(pasta + QStringLiteral("ent4.txt")).constData()), 0);
    Documento doc;
    doc.numero = 63;
    escreve(pasta + QStringLiteral("ent5.txt"), Codificacao::paraWindows1252(ComandoDocumento(doc)));
    escreve(pasta + QStringLiteral("ent6.txt"),
            "BOLETO.IncluirTitulos(\"[Titulo1]\r\nNumeroDocumento=000123-1\r\nNossoNumero=500\r\nCarteira=09\r\nValorDocumento=150,00\r\n"
            "Sacado.NomeSacado=JOSE DA SILVA\r\nSacado.Pessoa=0\r\nSacado.CNPJCPF=529.982.247-25\r\nSacado.Logradouro=RUA DAS FLORES\r\n"
            "Sacado.Numero=10\r\nSacado.Bairro=CENTRO\r\nSacado.Cidade=SAO PAULO\r\nSacado.UF=SP\r\nSacado.CEP=01001-000\r\n"
            "Vencimento=10/05/2030\", \"I\")");
    escreve(pasta + QStringLiteral("ent7.txt"), "BOLETO.GerarRemessa(\"C:\\MonitorFiscalNF\\remessa\\\", 15,000015.rem )");
    // Oldest first: the entries in the order above.
    for (int i = 1; i <= 7; ++i) {
        const QByteArray nome = QFile::encodeName(pasta + QStringLiteral("ent%1.txt").arg(i));
        // AT_SYMLINK_NOFOLLOW stamps the link itself; without it the time would go to the target.
        // The seconds run from 1700000001 to 1700000007, so no two entries tie.
        const struct timespec tempos[2] = {{1700000000 + i, 0}, {1700000000 + i, 0}};
        ::utimensat(AT_FDCWD, nome.constData(), tempos, AT_SYMLINK_NOFOLLOW);
    }

    const QString rastro = raiz.filePath(QStringLiteral("rastro.txt"));
    QProcess p;
    prepara(p);
    // The later parsing depends on these options: -f with -o puts the process number at the start
    // of each line, -y adds the path behind a descriptor, and %file keeps the calls that take a
    // file name.
    p.start(strace, {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-qq"), QStringLiteral("-s"), QStringLiteral("512"),
                     QStringLiteral("-e"), QStringLiteral("trace=%file"), QStringLiteral("-o"), rastro, QStringLiteral(BALCORA_MONITOR_EXE),
                     QStringLiteral("--uma-vez"), QStringLiteral("--pasta"), pastaWindows});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString saida = QString::fromUtf8(p.readAll());
    // strace passes on the exit code of the program it ran, so this checks the monitor too.
    ASSERT_EQ(p.exitCode(), 0) << saida.toStdString();

    // Every entry answered, each with its refusal.
    const QStringList esperadas = {"ERRO: Arquivo ent1.txt recusado: é uma ligação simbólica", "ERRO: Arquivo ent2.txt recusado: é uma ligação simbólica",
                                   "ERRO: Arquivo ent3.txt recusado: é uma ligação simbólica", "ERRO: Arquivo ent4.txt recusado: tem mais de um nome",
                                   "ERRO: Logs é uma ligação simbólica: recusado", "ERRO: PDF é uma ligação simbólica: recusado",
                                   "ERRO: remessa é uma ligação simbólica: recusado"};
    for (int i = 1; i <= 7; ++i) {
        const QString resposta = Codificacao::deWindows1252(bytesDe(pasta + QStringLiteral("sai%1.txt").arg(i)));
        EXPECT_TRUE(resposta.startsWith(esperadas[i - 1])) << i << ": " << resposta.toStdString() << "\n" << saida.toStdString();
    }
    EXPECT_FALSE(QFileInfo(pasta + QStringLiteral("sai1.txt")).isSymLink());
    EXPECT_EQ(bytesDe(fora + QStringLiteral("/segredo.txt")), "SEGREDO\n");
    EXPECT_TRUE(QDir(fora + QStringLiteral("/pasta")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // The trace: no call reached the user's files, and every file created, changed, renamed or
    // removed lies in the monitor folder or the program's own private folders.
    QFile f(rastro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The closing slash keeps a sibling such as tmp2 from passing as tmp.
    const QStringList permitidas = {QFileInfo(pasta).canonicalFilePath() + QLatin1Char('/'), QFileInfo(raiz.filePath(QStringLiteral("tmp"))).canonicalFilePath() + QLatin1Char('/'),
                                    QFileInfo(raiz.filePath(QStringLiteral("casa"))).canonicalFilePath() + QLatin1Char('/')};
    static const QRegularExpression escrita(QStringLiteral("^\\d+\\s+(open|openat|creat|rename|renameat2?|mkdir|mkdirat|unlink|unlinkat|link|linkat|symlink|"
                                                            "symlinkat|truncate|chmod|fchmodat|utimensat)\\("));
    // Groups 2 and 3 hold a descriptor's folder and the name given with it; AT_FDCWD leaves group
    // 2 empty. Group 4 holds a path that comes first in the call, as in unlink("a").
    static const QRegularExpression caminho(QStringLiteral("(?:(\\d+)<([^>]*)>|AT_FDCWD), \"([^\"]*)\"|\\(\"([^\"]*)\""));
    int escritas = 0;
    QStringList fora_;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // This comes before the filters below, so plain reads and failed calls that name the
        // outside folder count as well.
        if (linha.contains(fora) || linha.contains(QStringLiteral("</dev/zero>")))
            fora_ << linha;   // a user's file, or the device a link pointed at, was opened
        const auto m = escrita.match(linha);
        if (!m.hasMatch() || linha.contains(QStringLiteral("= -1")))
            continue;
        const QString chamada = m.captured(1);
        // An open without a write or create flag changes nothing, so it is left out of the write
        // check.
        if (chamada.startsWith(QLatin1String("open")) && !linha.contains(QStringLiteral("O_WRONLY")) && !linha.contains(QStringLiteral("O_RDWR"))
            && !linha.contains(QStringLiteral("O_CREAT")))
            continue;
        // Calls such as renameat take two paths, each with its own folder, hence the loop over
        // matches.
        auto it = caminho.globalMatch(linha);
        while (it.hasNext()) {
            const auto c = it.next();
            QString alvo = c.captured(4).isEmpty() ? c.captured(3) : c.captured(4);
            // A relative name belongs to the descriptor's folder, or to the working directory if
            // there is none: 5</x/y>, "a.txt" becomes /x/y/a.txt.
            if (!alvo.startsWith(QLatin1Char('/')))
                alvo = (c.captured(2).isEmpty() ? raiz.path() : c.captured(2)) + QLatin1Char('/') + alvo;
            // Without collapsing the dots, a path like tmp/../fora would pass the prefix test.
            alvo = QDir::cleanPath(alvo);
            ++escritas;
            // The slash added to the path lets an allowed folder match itself, as when the program
            // creates it.
            const bool dentro = std::any_of(permitidas.begin(), permitidas.end(), [&](const QString& b) { return (alvo + QLatin1Char('/')).startsWith(b); })
                || alvo == QLatin1String("/dev/null");
            EXPECT_TRUE(dentro) << linha.toStdString();
        }
    }
    EXPECT_TRUE(fora_.isEmpty()) << fora_.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(escritas, 7);   // the trace did see the answers being written
}

TEST_F(ProgramaMonitor, SaidaPadraoCheiaNaoSeguraOsComandos)
{
    configuraMotor(pasta, servico, raiz.path());
    // Its log goes into a pipe nobody reads: it fills after some hundred lines.
    QProcess leitorParado;
    QProcess p;
    prepara(p);
    // Replaces the merged mode set by prepara, so that only standard output goes into the pipe.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardOutputProcess(&leitorParado);
    p.start(QStringLiteral(BALCORA_MONITOR_EXE), {QStringLiteral("--pasta"), pastaWindows, QStringLiteral("--varredura"), QStringLiteral("200")});
    // sleep holds the pipe's read end open without reading, so a blocking write to the full pipe
    // would wait instead of failing. Its 600 seconds outlast the longest wait below.
    leitorParado.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(p.waitForStarted());
    const QString longo(200, QLatin1Char('x'));
    const int total = 400;   // 400 lines of some 230 bytes: more than a pipe's 64 KiB
    // The distinct numbers keep deliveries from colliding. The longest name has 3 + 200 + 3 + 4 =
    // 210 characters, below the usual limit of 255 bytes.
    for (int i = 0; i < total; ++i)
        entrega(pasta, QStringLiteral("ent%1%2.txt").arg(longo).arg(i), QStringLiteral("NFe.Inexistente()"));
    // An unknown command is answered too, so counting the answer files is enough to follow
    // progress.
    auto respondidas = [&] { return QDir(pasta).entryList({QStringLiteral("sai*.txt")}, QDir::Files).size(); };
    // Every answer is made durable on disk before the next command: on a busy machine that alone
    // takes tens of seconds, so the wait only tells a monitor that stopped from a slow one.
    EXPECT_TRUE(espera([&] { return respondidas() == total; }, 180000)) << respondidas();
    p.kill();
    p.waitForFinished();
    leitorParado.kill();
    leitorParado.waitForFinished();
}
