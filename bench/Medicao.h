#pragma once
// For the benchmarks: wall and processor time with the machine's load beside them, and the
// process's resident memory (the embedded engine runs in it) with a peak that can be reset, so a
// step's figure is not the peak of the steps before it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <ctime>

// The machine's load average over the last minute, "5.2".
inline QByteArray cargaDaMaquina()
{
    double carga[1] = {0};
    getloadavg(carga, 1);
    return QByteArray::number(carga[0], 'f', 1);
}

// Wall time and this process's processor time since the last start, with the load average:
// "1234 ms (processador 987 ms, carga 5.2)".
class Cronometro {
public:
    Cronometro() { start(); }
    void start()
    {
        m_parede.start();
        m_cpu = cpuMs();
    }
    qint64 elapsed() const { return m_parede.elapsed(); }
    QByteArray texto() const
    {
        return QStringLiteral("%1 ms (processador %2 ms, carga %3)")
            .arg(m_parede.elapsed())
            .arg(cpuMs() - m_cpu)
            .arg(QString::fromLatin1(cargaDaMaquina()))
            .toUtf8();
    }

    // This process's processor time so far.
    static qint64 processadorMs() { return cpuMs(); }

private:
    static qint64 cpuMs()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    QElapsedTimer m_parede;
    qint64 m_cpu = 0;
};

namespace Memoria {

inline long doStatusMb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray nome = QByteArray(campo) + ':';
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith(nome)) return linha.mid(nome.size()).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

// The resident peak starts again from the memory resident now (Linux: VmHWM, reset through clear_refs).
inline void zeraPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
inline long picoMb() { return doStatusMb("VmHWM"); }
inline long atualMb() { return doStatusMb("VmRSS"); }

// Resets the peak and, on texto(), tells the memory resident then and the peak since:
// "memória 410 MB antes, pico 455 MB (+45 MB)".
class Pico {
public:
    Pico()
    {
        zeraPico();
        m_antes = atualMb();
    }
    QByteArray texto() const
    {
        const long pico = picoMb();
        return QStringLiteral("memória %1 MB antes, pico %2 MB (+%3 MB)").arg(m_antes).arg(pico).arg(pico - m_antes).toUtf8();
    }

private:
    long m_antes = 0;
};

} // namespace Memoria
