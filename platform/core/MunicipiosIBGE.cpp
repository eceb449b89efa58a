#include "platform/core/MunicipiosIBGE.h"

#include <QFile>
#include <QHash>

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

} // namespace MunicipiosIBGE
