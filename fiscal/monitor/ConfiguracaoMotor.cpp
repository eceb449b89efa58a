#include "fiscal/monitor/ConfiguracaoMotor.h"

#include "fiscal/nfe/config/Configuracoes.h"

#include <QHash>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace monitor {

namespace {

// The engine's QSettings over a private scratch file, never over the folder's own file.
struct Ponte {
    QTemporaryDir pasta;
    std::unique_ptr<QSettings> s;
    Ponte()
    {
        if (!pasta.isValid())
            throw std::runtime_error("Não foi possível criar a pasta temporária das configurações do monitor");
        s = std::make_unique<QSettings>(pasta.filePath(QStringLiteral("motor.ini")), QSettings::IniFormat);
    }
};

QString secaoDe(const QString& chave) { return chave.contains(QLatin1Char('/')) ? chave.section(QLatin1Char('/'), 0, 0) : QString(); }
QString nomeDe(const QString& chave) { return chave.section(QLatin1Char('/'), -1); }

} // namespace

void LeConfiguracaoMotor(nfe::TConfiguracoes& conf, const IniTexto& ini)
{
    Ponte p;
    // The names as the engine spells them, for a file typed with other letter case.
    conf.GravarIni(*p.s);
    QHash<QString, QString> grafia;
    for (const QString& k : p.s->allKeys())
        grafia.insert(k.toLower(), k);
    p.s->clear();
    QSet<QString> lidas;
    for (const IniTexto::Secao& s : ini.secoes())
        for (const IniTexto::Linha& l : s.linhas) {
            if (!l.temIgual || l.chave.isEmpty())
                continue;
            const QString nome = s.nome.isEmpty() ? l.chave : s.nome + QLatin1Char('/') + l.chave;
            const QString chave = grafia.value(nome.toLower(), nome);
            if (lidas.contains(chave.toLower()))
                continue;   // the first occurrence wins, as everywhere in these files
            lidas.insert(chave.toLower());
            p.s->setValue(chave, l.valor);
        }
    conf.LerIni(*p.s);
}

void GravaConfiguracaoMotor(const nfe::TConfiguracoes& conf, IniTexto& ini)
{
    Ponte p;
    conf.GravarIni(*p.s);
    for (const QString& k : p.s->allKeys()) {
        const QString novo = p.s->value(k).toString();
        // The engine keeps paths with "/": a value typed with "\" that means the same stays as typed.
        if (ini.temChave(secaoDe(k), nomeDe(k)) && QString(ini.valor(secaoDe(k), nomeDe(k))).replace(QLatin1Char('\\'), QLatin1Char('/')) == novo)
            continue;
        ini.define(secaoDe(k), nomeDe(k), novo);
    }
}

} // namespace monitor
