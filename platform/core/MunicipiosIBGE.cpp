/*
 * Looks municipalities up by code or by name in a table read once, on first use, from the embedded
 * CSV. The name search keeps its own index, built from that table. Stored and searched names pass
 * through the same normalisation, so they match only if both sides keep using it.
 */
#include "platform/core/MunicipiosIBGE.h"

#include <QFile>
#include <QHash>
#include <QMultiHash>

#include <algorithm>

namespace {

struct Municipio {
    QString nome;
    QString uf;
};

const QHash<int, Municipio>& tabela()
{
    static const QHash<int, Municipio> t = [] {
        QHash<int, Municipio> h;
        QFile f(QStringLiteral(":/ibge/municipios.csv"));
        // An unopened resource leaves the table empty for the whole run: every look-up then
        // answers "unknown".
        if (!f.open(QIODevice::ReadOnly)) return h;
        f.readLine();   // header
        while (!f.atEnd()) {
            const QList<QByteArray> campos = f.readLine().trimmed().split(';');
            if (campos.size() < 3) continue;
            h.insert(campos[0].toInt(), {QString::fromUtf8(campos[1]), QString::fromUtf8(campos[2])});
        }
        return h;
    }();
    return t;
}

} // namespace

namespace MunicipiosIBGE {

bool existe(int codigo) { return tabela().contains(codigo); }
QString nome(int codigo) { return tabela().value(codigo).nome; }
QString uf(int codigo) { return tabela().value(codigo).uf; }

QString nomeComparavel(const QString& nome)
{
    QString r;
    // Form D splits "ã" into "a" and a combining tilde; dropping the marks leaves the bare letter.
    for (QChar c : nome.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            r += c;
    r = r.toUpper();
    r.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('\''), QLatin1Char(' '));
    return r.simplified();
}

QList<int> buscaPorNome(const QString& nome)
{
    // A multi-hash, because towns in different states can share a name.
    static const QMultiHash<QString, int> indice = [] {
        QMultiHash<QString, int> h;
        for (auto it = tabela().cbegin(); it != tabela().cend(); ++it)
            h.insert(nomeComparavel(it->nome), it.key());
        return h;
    }();
    QList<int> r = indice.values(nomeComparavel(nome));
    std::sort(r.begin(), r.end());
    return r;
}

} // namespace MunicipiosIBGE
