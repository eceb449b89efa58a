#pragma once
// The engine's own time for a statement, printed beside a figure of ours as its reference: the
// statement run through the client library and its rows fetched, nothing of ours around it. The
// first run prepares it and brings its pages into the cache and is not counted; the median of the
// next `vezes`.

#include "platform/data/CursorFirebird.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

inline double motorMs(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {}, int vezes = 5)
{
    std::vector<double> tempos;
    for (int i = 0; i <= vezes; ++i) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<CursorFirebird> cursor = CursorFirebird::abre(db, sql, valores);
        QVector<QVariant> linha;
        while (cursor && cursor->proxima(linha)) {}
        if (i > 0) tempos.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

// Beside a contained search answered by the texts kept in memory, what the engine itself costs
// over the same rows (`linhas`: "FROM ... WHERE ..." of the rows the index reads, `coluna` their
// text): passing once over every text, and finding `termo` contained in them.
inline void imprimeReferenciaContido(const QSqlDatabase& db, const QString& linhas, const QString& coluna, const QString& termo)
{
    const double passar = motorMs(db, QStringLiteral("SELECT SUM(OCTET_LENGTH(%1)) %2").arg(coluna, linhas), {}, 3);
    const double procurar = motorMs(db, QStringLiteral("SELECT COUNT(*) %1 AND %2 CONTAINING ?").arg(linhas, coluna), {termo}, 3);
    std::printf("referência do motor nas mesmas linhas: passar por cada texto %.0f ms; achar nelas \"%s\" contido (CONTAINING) %.0f ms\n",
                passar, qPrintable(termo), procurar);
    std::fflush(stdout);
}
