#pragma once
// For the monitor benchmarks: one command delivered as the main program delivers it (written to a
// scratch file, renamed onto the entry file) and timed until its answer file is there.

#include "platform/core/Codificacao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cstdio>

struct EntregaMedida {
    qint64 ms = 0;
    QString resposta;
};

inline EntregaMedida EntregaAoMonitor(const QString& pasta, const QString& entrada, const QString& saida, const QString& comando)
{
    QFile::remove(pasta + saida);
    QFile f(pasta + QStringLiteral("provisorio.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(Codificacao::paraWindows1252(comando));
    f.close();
    QElapsedTimer t;
    t.start();
    QFile::rename(f.fileName(), pasta + entrada);
    while (!QFile::exists(pasta + saida) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    EntregaMedida r;
    r.ms = t.elapsed();
    QFile s(pasta + saida);
    s.open(QIODevice::ReadOnly);
    r.resposta = QString::fromLatin1(s.readAll());
    return r;
}
