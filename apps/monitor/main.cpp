// MonitorFiscalNF: the NF-e command monitor. Serves one monitor folder: the fixed "C:\MonitorFiscalNF\"
// (mapped under the data root), the folder of a user in "temp\USUARIOMONITOR.ini" (--usuario), or a
// folder given with --pasta. One monitor per folder: a second one for the same folder stops at once.

#include "fiscal/monitor/MonitorFiscal.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Sistema.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLockFile>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// The log lines go to standard output from a thread of their own: a reader that stops reading (a
// full pipe) delays only the log, never the commands. Lines beyond what is waiting are dropped.
class Saida {
public:
    Saida() { std::thread([this] { escreve(); }).detach(); }
    void linha(const QString& texto)
    {
        std::lock_guard<std::mutex> t(m_trava);
        if (m_fila.size() >= 1000) {
            ++m_perdidas;
            return;
        }
        m_fila.push_back((texto + QLatin1Char('\n')).toUtf8());
        m_sinal.notify_one();
    }

private:
    void escreve()
    {
        for (;;) {
            QByteArray b;
            {
                std::unique_lock<std::mutex> t(m_trava);
                m_sinal.wait(t, [this] { return !m_fila.empty(); });
                if (m_perdidas) {
                    b = QByteArray::number(qulonglong(m_perdidas)) + " linha(s) do registro perdida(s): saída cheia\n";
                    m_perdidas = 0;
                }
                b += m_fila.front();
                m_fila.pop_front();
            }
            for (qsizetype feito = 0; feito < b.size();) {
                const ssize_t n = ::write(STDOUT_FILENO, b.constData() + feito, size_t(b.size() - feito));
                if (n <= 0)
                    break;
                feito += n;
            }
        }
    }
    std::mutex m_trava;
    std::condition_variable m_sinal;
    std::deque<QByteArray> m_fila;
    size_t m_perdidas = 0;
};

} // namespace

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

    std::unique_ptr<monitor::MonitorFiscal> monitor;
    try {
        monitor = std::make_unique<monitor::MonitorFiscal>(pasta);
    } catch (const std::exception& e) {
        fprintf(stderr, "Monitor fiscal não iniciado: %s\n", e.what());
        return 4;
    }
    monitor::MonitorFiscal& m = *monitor;
    QLockFile trava(m.PastaLocal() + QStringLiteral("MonitorFiscalNF.lock"));
    trava.setStaleLockTime(0);
    if (!trava.tryLock(100)) {
        fprintf(stderr, "Já existe um monitor servindo a pasta %s\n", qPrintable(m.PastaWindows()));
        return 3;
    }
    if (linha.isSet(QStringLiteral("uma-vez"))) {
        printf("Monitor fiscal servindo %s (%s)\n", qPrintable(m.PastaWindows()), qPrintable(m.PastaLocal()));
        m.ProcessaEntradas();
        for (const QString& h : m.Historico())
            printf("%s\n", qPrintable(h));
        return 0;
    }
    static Saida saida;
    saida.linha(QStringLiteral("Monitor fiscal servindo %1 (%2)").arg(m.PastaWindows(), m.PastaLocal()));
    QTimer registro;
    qint64 mostradas = 0;
    QObject::connect(&registro, &QTimer::timeout, [&] {
        // The lines written since the last look (the log keeps the last ones only).
        const QStringList& h = m.Historico();
        const qint64 novas = std::min<qint64>(m.LinhasRegistradas() - mostradas, h.size());
        for (qsizetype i = h.size() - novas; i < h.size(); ++i)
            saida.linha(h[i]);
        mostradas = m.LinhasRegistradas();
    });
    registro.start(500);
    m.Inicia(linha.value(QStringLiteral("varredura")).toInt());
    return app.exec();
}
