/*
 * Runs a fiscal monitor in a temporary directory and talks to it through text files. The
 * constructor redirects process-wide settings (key file, data root, program folder, time zone,
 * waits), so a fixture must exist before any monitor is built. criaMonitor then writes the engine
 * settings and starts the monitor, and envia drops an entry file, runs one processing pass and
 * parses the answer. The free functions check an XML file against a schema with xmllint and read
 * or write raw bytes.
 */
#include "tests/fiscal/monitor/Ambiente.h"

#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Espera.h"
#include "platform/security/CofreSegredos.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

using namespace nfe;

AmbienteMonitor::AmbienteMonitor()
{
    CofreSegredos::defineArquivoChave(raiz.filePath(QStringLiteral("chave-segredos")));
    Espera::modoInstantaneo(true);
    // A fixed offset keeps results independent of the time zone of the machine running the tests.
    TimeZoneConfGlobal().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    TimeZoneConfGlobal().SetTimeZoneStr(QStringLiteral("-03:00"));
    Caminhos::defineRaizDados(raiz.filePath(QStringLiteral("dados")));
    Caminhos::definePastaPrograma(raiz.filePath(QStringLiteral("programa")));
    QDir().mkpath(raiz.filePath(QStringLiteral("programa/temp")));
}

AmbienteMonitor::~AmbienteMonitor()
{
    // Must come first: as a member, the monitor would otherwise be destroyed after this body, when
    // the paths it was built on have already been reset.
    monitor.reset();
    Espera::modoInstantaneo(false);
    Caminhos::defineRaizDados(QString());
    Caminhos::definePastaPrograma(QString());
    CofreSegredos::defineArquivoChave(QString());
}

void AmbienteMonitor::configuraMotor(const QString& pastaLocal, const ServicoSefaz& servico, const QString& raiz)
{
    ConfiguraMotorTeste(pastaLocal, servico, raiz);
}

monitor::MonitorFiscal& AmbienteMonitor::criaMonitor(const QString& pastaWindows)
{
    // The settings have to be in the mapped folder before the monitor is constructed on it. A
    // second call replaces the monitor, so references returned earlier become invalid.
    configuraMotor(Caminhos::mapeia(pastaWindows), servico, raiz.path());
    monitor = std::make_unique<monitor::MonitorFiscal>(pastaWindows);
    return *monitor;
}

Resposta AmbienteMonitor::envia(const QString& entrada, const QString& texto, monitor::MonitorFiscal* m)
{
    // Without an explicit monitor the fixture's own is used, so criaMonitor must have been called.
    if (!m)
        m = monitor.get();
    const QString pasta = m->PastaLocal();
    const QString saida = pasta + monitor::MonitorFiscal::NomeResposta(entrada);
    // Removes an answer left by an earlier call, so that existe is true only for a file written in
    // this pass.
    QFile::remove(saida);
    QFile f(pasta + entrada);
    f.open(QIODevice::WriteOnly);
    f.write(Codificacao::paraWindows1252(texto));
    f.close();
    // A file its writer has finished with (a young, visibly cut one waits for the next look).
    f.open(QIODevice::ReadWrite);
    // Set after the content has been closed, since a later write would bring the modification time
    // back to now.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime);
    f.close();
    m->ProcessaEntradas();
    Resposta r;
    QFile s(saida);
    if (!s.open(QIODevice::ReadOnly))
        return r;
    r.existe = true;
    r.texto = Codificacao::deWindows1252(s.readAll());
    // Accepts CR LF and bare LF; "A\r\nB\r\n" gives "A", "B" and a final empty line.
    for (QString l : r.texto.split(QLatin1Char('\n')))
        r.linhas << (l.endsWith(QLatin1Char('\r')) ? l.chopped(1) : l);
    r.ini = IniTexto::deTexto(r.texto);
    return r;
}

QString AmbienteMonitor::local(const QString& caminhoWindows) const { return Caminhos::mapeia(caminhoWindows); }

bool SchemaAceita(const QString& arquivo, const QString& schema, QString* saida)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                         QStringLiteral(BALCORA_SCHEMAS_MONITOR "/") + schema, arquivo});
    p.waitForFinished(60000);
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray bytesDe(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escreve(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    // A failed ASSERT leaves only this function, so the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    f.write(bytes);
}
