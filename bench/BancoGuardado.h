#pragma once
// For the benchmarks whose load takes minutes: the test database replaced by a kept copy (or kept
// as one), the connection closed meanwhile and opened again.

#include <QFile>
#include <QSqlDatabase>
#include <QString>

#include <cstdio>
#include <cstdlib>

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
