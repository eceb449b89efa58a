#include "platform/ui/Traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
    return carregou;
}
