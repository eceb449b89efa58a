#pragma once
// For the benchmarks whose load takes minutes: the test database replaced by a kept copy (or kept
// as one), the connection closed meanwhile and opened again.

#include <QFile>
#include <QSqlDatabase>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>

inline void trocaArquivoBanco(QSqlDatabase& db, const QString& origem, const QString& destino)
{
    db.close();
    QFile::remove(destino);
    if (!QFile::copy(origem, destino)) {
        std::fprintf(stderr, "Não foi possível copiar %s para %s\n", qPrintable(origem), qPrintable(destino));
        std::exit(1);
    }
    QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!db.open()) {
        std::fprintf(stderr, "Não foi possível abrir o banco de novo\n");
        std::exit(1);
    }
}

// BENCH_BANCO names a file that keeps a loaded database for the next runs: when it exists, the test
// database at `local` is replaced by it (true); otherwise `carrega` loads the test database, which
// is then written to that file when one is named (false).
inline bool tomaOuCarrega(QSqlDatabase& db, const QString& local, const std::function<void()>& carrega)
{
    const QString guardado = qEnvironmentVariable("BENCH_BANCO");
    if (!guardado.isEmpty() && QFile::exists(guardado)) {
        trocaArquivoBanco(db, guardado, local);
        return true;
    }
    carrega();
    if (!guardado.isEmpty()) trocaArquivoBanco(db, local, guardado);
    return false;
}
