/*
 * Creates the data modules in one fixed order, whatever the order in which they were registered.
 * Registra and RegistraEtapa only store factories and steps; CriaTodos later walks Ordem and runs
 * them, so everything must be registered before that call.
 */
#include "framework/ModulosDados.h"

#include <QHash>
#include <stdexcept>

namespace {
// Built on first use, so a registration made while other files' statics are being initialised
// finds it ready.
QHash<QString, ModulosDados::Fabrica>& fabricas()
{
    static QHash<QString, ModulosDados::Fabrica> f;
    return f;
}

struct Etapa {
    QString depoisDe;
    QString texto;
    std::function<void()> acao;
};

QList<Etapa>& etapas()
{
    static QList<Etapa> e;
    return e;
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
    // CriaTodos visits only the names in Ordem, so a factory under any other name would silently
    // never run. A second factory for the same name replaces the first.
    if (!Ordem().contains(nome)) throw std::invalid_argument("Módulo de dados desconhecido: " + nome.toStdString());
    fabricas().insert(nome, std::move(fabrica));
}

void RegistraEtapa(const QString& depoisDe, const QString& texto, std::function<void()> acao)
{
    if (!Ordem().contains(depoisDe)) throw std::invalid_argument("Módulo de dados desconhecido: " + depoisDe.toStdString());
    etapas().append({depoisDe, texto, std::move(acao)});
}

void CriaTodos(QObject* dono, const std::function<void(const QString&)>& aviso)
{
    for (const QString& nome : Ordem()) {
        auto it = fabricas().constFind(nome);
        if (it != fabricas().constEnd()) (*it)(dono);
        // Steps run even when their module has no factory, and those of one module run in the
        // order registered, each announced before it starts.
        for (const Etapa& e : etapas()) {
            if (e.depoisDe != nome) continue;
            if (aviso) aviso(e.texto);
            e.acao();
        }
    }
}

} // namespace ModulosDados
