#include "platform/ui/Traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt 6 that Debian's translation file still lacks (it knows the class by its Qt 5 name).
class TextosQtFaltantes : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* contexto, const char* texto, const char* /*desambiguacao*/, int /*n*/) const override
    {
        if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0) return QString();
        if (qstrcmp(texto, "Folder") == 0) return QStringLiteral("Pasta");
        if (qstrcmp(texto, "Drive") == 0) return QStringLiteral("Unidade");
        if (qstrcmp(texto, "File") == 0) return QStringLiteral("Arquivo");
        if (qstrcmp(texto, "%1 File") == 0) return QStringLiteral("Arquivo %1");
        return QString();
    }
};

} // namespace

void PreparaLocalidadeQt()
{
    // Only the dates: the other categories stay as the machine has them. LC_ALL would hide LC_TIME,
    // so what it says becomes the default of every category instead.
    if (!qEnvironmentVariableIsEmpty("LC_ALL")) {
        qputenv("LANG", qgetenv("LC_ALL"));
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "pt_BR.UTF-8");
}

bool InstalaTraducoesQt(QCoreApplication& app)
{
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Dates, months and decimal commas of Qt's own widgets the Brazilian way too.
    QLocale::setDefault(brasil);
    bool carregou = false;
    for (const char* modulo : {"qtbase", "qt"}) {
        auto* t = new QTranslator(&app);
        if (t->load(brasil, QString::fromLatin1(modulo), QStringLiteral("_"), pasta) && app.installTranslator(t)) {
            carregou = true;
            break;   // "qt" only gathers the modules; qtbase holds the widgets' texts
        }
        delete t;
    }
    if (carregou) app.installTranslator(new TextosQtFaltantes(&app));
    return carregou;
}
