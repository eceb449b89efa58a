/*
 * Shows a statement with its values filled in on the main window's panel, then runs the original
 * with the values bound.
 */
#include "framework/PainelSql.h"

#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"

#include <QDate>
#include <QPlainTextEdit>

QString SqlLegivel(const QString& sql, const QVariantList& valores)
{
    QString r;
    qsizetype proximo = 0;
    bool entreAspas = false;
    for (const QChar ch : sql) {
        // A doubled quote inside a literal flips the flag twice, so the text after it still counts
        // as quoted.
        if (ch == QLatin1Char('\'')) entreAspas = !entreAspas;
        // A "?" left over once the values run out is copied as it stands.
        if (ch != QLatin1Char('?') || entreAspas || proximo >= valores.size()) {
            r += ch;
            continue;
        }
        const QVariant& v = valores[proximo++];
        // Two quotes in a Qt date format print one, so 5 March 2024 reads '03/05/2024'.
        if (v.isNull()) r += QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QDate) r += v.toDate().toString(QStringLiteral("''MM/dd/yyyy''"));
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) r += v.toString();
        else r += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    return r;
}

QSqlQuery ExecutaNoPainelSql(const QString& sql, const QVariantList& valores, bool limpa)
{
    if (formPrincipal && formPrincipal->memo1) {
        if (limpa) formPrincipal->memo1->clear();
        formPrincipal->memo1->appendPlainText(SqlLegivel(sql, valores));
    }
    return dmSYS->Executa(sql, valores);
}
