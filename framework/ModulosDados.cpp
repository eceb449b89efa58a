#include "framework/ModulosDados.h"

#include <QHash>
#include <stdexcept>

namespace {
QHash<QString, ModulosDados::Fabrica>& fabricas()
{
    static QHash<QString, ModulosDados::Fabrica> f;
    return f;
}
} // namespace

namespace ModulosDados {

const QStringList& Ordem()
{
    static const QStringList ordem = {
        QStringLiteral("TdmSYS"), QStringLiteral("TdmGER"), QStringLiteral("TdmFIS"), QStringLiteral("TdmTRA"),
        QStringLiteral("TdmPRO"), QStringLiteral("TDMNFE"), QStringLiteral("TDMMDFE"), QStringLiteral("TdmRFID"),
        QStringLiteral("TdmASS"), QStringLiteral("TdmTEL"), QStringLiteral("TdmCNF"), QStringLiteral("TdmESC"),
        QStringLiteral("TdmRAC"), QStringLiteral("TdmSFT"), QStringLiteral("TdmVCL"), QStringLiteral("TdmCOP"),
        QStringLiteral("TdmCLF"), QStringLiteral("TdmEST"), QStringLiteral("TdmENT"), QStringLiteral("TdmCNT"),
        QStringLiteral("TdmUSR"), QStringLiteral("TdmCXA"), QStringLiteral("TdmENS"), QStringLiteral("TdmECF"),
        QStringLiteral("TdmTRB"), QStringLiteral("TdmLAT"), QStringLiteral("TdmAUD"), QStringLiteral("TdmPAT"),
        QStringLiteral("TdmVND"), QStringLiteral("TdmREL"),
    };
    return ordem;
}

void Registra(const QString& nome, Fabrica fabrica)
{
    if (!Ordem().contains(nome)) throw std::invalid_argument("Módulo de dados desconhecido: " + nome.toStdString());
    fabricas().insert(nome, std::move(fabrica));
}

void CriaTodos(QObject* dono, const std::function<void(const QString&)>& aviso)
{
    for (const QString& nome : Ordem()) {
        auto it = fabricas().constFind(nome);
        if (it == fabricas().constEnd()) continue;
        if (aviso) aviso(nome);
        (*it)(dono);
    }
}

} // namespace ModulosDados
