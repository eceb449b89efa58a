/*
 * Probes the folder for the first free numbered picture name; the name is only returned, not
 * reserved.
 */
#include "framework/NomeImagem.h"

#include <QFileInfo>

QString NomeLivreImagem(const QString& pasta, const QString& prefixo, int dono, const QString& arquivoEscolhido)
{
    QString fim = QFileInfo(arquivoEscolhido).fileName().right(4);
    fim.remove(QLatin1Char('\\')).remove(QLatin1Char('/'));
    for (int n = 1; n <= 100; ++n) {
        // Owner 42, n = 3 and "foto.jpg" give the prefix followed by "000042-003.jpg".
        const QString nome = prefixo + QStringLiteral("%1-%2").arg(dono, 6, 10, QLatin1Char('0')).arg(n, 3, 10, QLatin1Char('0')) + fim;
        if (!QFileInfo::exists(pasta + QLatin1Char('/') + nome)) return nome;
    }
    return QString();
}
