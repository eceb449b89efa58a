// MonitorFiscalNF: the NF-e command monitor. Serves one monitor folder: the fixed "C:\MonitorFiscalNF\"
// (mapped under the data root), the folder of a user in "temp\USUARIOMONITOR.ini" (--usuario), or a
// folder given with --pasta. One monitor per folder: a second one for the same folder stops at once.

#include "fiscal/monitor/MonitorFiscal.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Sistema.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLockFile>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    // The printouts need a GUI application; without a display it runs offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("MonitorFiscalNF"));
    QGuiApplication::setOrganizationName(QStringLiteral("Balcora"));

    QCommandLineParser linha;
    linha.setApplicationDescription(QStringLiteral("Monitor de comandos de NF-e e NFC-e do Balcora"));
    linha.addHelpOption();
    linha.addOption({QStringLiteral("pasta"), QStringLiteral("Pasta do monitor (caminho Windows, padrão C:\\MonitorFiscalNF\\)."),
                     QStringLiteral("pasta")});
    linha.addOption({QStringLiteral("usuario"),
                     QStringLiteral("Usa a pasta deste usuário em temp\\USUARIOMONITOR.ini (\"-\" = o usuário do sistema)."),
                     QStringLiteral("usuario")});
    linha.addOption({QStringLiteral("uma-vez"), QStringLiteral("Executa os comandos que aguardam e termina.")});
    linha.addOption({QStringLiteral("varredura"), QStringLiteral("Intervalo da varredura de segurança em ms (padrão 2000)."),
                     QStringLiteral("ms"), QStringLiteral("2000")});
    linha.process(app);

    QTextStream saida(stdout);
    QString pasta = linha.value(QStringLiteral("pasta"));
    if (linha.isSet(QStringLiteral("usuario"))) {
        QString usuario = linha.value(QStringLiteral("usuario"));
        if (usuario == QLatin1String("-") || usuario.isEmpty())
            usuario = Sistema::PegaUsuarioWindows();
        pasta = monitor::MonitorFiscal::PastaDoUsuario(usuario);
        if (pasta.isEmpty()) {
            fprintf(stderr, "Usuário %s sem pasta do monitor em temp\\USUARIOMONITOR.ini (seção Usuarios)\n", qPrintable(usuario));
            return 2;
        }
    }
    if (pasta.isEmpty())
        pasta = QString::fromLatin1(monitor::MonitorFiscal::kPastaPadrao);

    monitor::MonitorFiscal m(pasta);
    QLockFile trava(m.PastaLocal() + QStringLiteral("MonitorFiscalNF.lock"));
    trava.setStaleLockTime(0);
    if (!trava.tryLock(100)) {
        fprintf(stderr, "Já existe um monitor servindo a pasta %s\n", qPrintable(m.PastaWindows()));
        return 3;
    }
    saida << "Monitor fiscal servindo " << m.PastaWindows() << " (" << m.PastaLocal() << ")" << Qt::endl;
    if (linha.isSet(QStringLiteral("uma-vez"))) {
        m.ProcessaEntradas();
        for (const QString& h : m.Historico())
            saida << h << Qt::endl;
        return 0;
    }
    int mostrados = 0;
    QTimer registro;
    QObject::connect(&registro, &QTimer::timeout, [&] {
        const QStringList& h = m.Historico();
        for (; mostrados < h.size(); ++mostrados)
            saida << h[mostrados] << Qt::endl;
        if (h.size() >= 200)
            mostrados = int(h.size());
    });
    registro.start(500);
    m.Inicia(linha.value(QStringLiteral("varredura")).toInt());
    return app.exec();
}
