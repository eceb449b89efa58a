/*
 * Checks how dates, numbers and document masks are written in Brazilian form and read back. Each
 * test runs a table of cases, and since a failed EXPECT lets the loop go on, SCOPED_TRACE tells
 * which case broke.
 */
#include "platform/data/Formatos.h"

#include <gtest/gtest.h>

TEST(Formatos, DatasENumerosBrasileiros)
{
    // Qt's own output is the reference, so years of three and five digits (999, 12345) must come
    // out just as Qt writes them.
    for (const QDate& d : {QDate(2024, 2, 9), QDate(2024, 12, 31), QDate(1000, 1, 1), QDate(9999, 12, 31), QDate(999, 7, 4), QDate(12345, 1, 1)})
        EXPECT_EQ(Formatos::data(d), d.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(Formatos::data(QDate(2024, 2, 9)), QStringLiteral("09/02/2024"));
    EXPECT_EQ(Formatos::data(QDate()), QString());
    struct CasoData { const char* texto; QDate esperada; };
    const CasoData datas[] = {
        {"09/02/2024", QDate(2024, 2, 9)}, {"9/2/24", QDate(2024, 2, 9)}, {"09022024", QDate(2024, 2, 9)},
        {"31/02/2024", QDate()}, {"2024-02-09", QDate()}, {"", QDate()},
    };
    for (const CasoData& c : datas) {
        SCOPED_TRACE(c.texto);
        // A refused text comes back as an empty optional, turned here into the null QDate that
        // marks refusals in the table.
        EXPECT_EQ(Formatos::leData(QString::fromLatin1(c.texto)).value_or(QDate()), c.esperada);
    }
    struct CasoNumero { double v; const char* formato; const char* texto; };
    // The pattern has comma for thousands and point for decimals, the result the reverse; extra
    // places are rounded, 3.14159 under 0.000 giving 3,142.
    const CasoNumero numeros[] = {
        {1234567.891, "#,##0.00", "1.234.567,89"}, {-0.5, "#,##0.00", "-0,50"}, {42, "000000", "000042"},
        {3.14159, "0.000", "3,142"}, {0, "#,##0.00", "0,00"},
    };
    for (const CasoNumero& c : numeros) {
        SCOPED_TRACE(c.formato);
        EXPECT_EQ(Formatos::numeroFormatado(c.v, QString::fromLatin1(c.formato)), QString::fromUtf8(c.texto));
    }
    EXPECT_EQ(Formatos::numeroFormatado(*Currency::deTexto(QStringLiteral("98765432109.99")), QStringLiteral("#,##0.00")),
              QStringLiteral("98.765.432.109,99"));
}

TEST(Formatos, MascarasDeDocumentos)
{
    struct Caso { QString mascara; const char* guardado; const char* mostrado; const char* qt; };
    // The date mask, with 1 in its second field, stores the separators too; the others store
    // digits alone. In a Qt mask 9 is a required digit and 0 an optional one, hence the date's 0
    // becoming 9.
    const Caso casos[] = {
        {Formatos::MascaraCPF, "12345678909", "123.456.789-09", "000.000.000-00;_"},
        {Formatos::MascaraCNPJ, "11222333000181", "11.222.333/0001-81", "00.000.000/0000-00;_"},
        {Formatos::MascaraCEP, "38400000", "38400-000", "00000-000;_"},
        {Formatos::MascaraTelefone, "34999998888", "(34)99999-8888", "(00)00000-0000;_"},
        {QStringLiteral("!00/00/0000;1;_"), "01/02/2024", "01/02/2024", "!99/99/9999;_"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mascara.toStdString());
        auto m = Formatos::Mascara::interpreta(c.mascara);
        EXPECT_EQ(m.aplica(QString::fromLatin1(c.guardado)), QString::fromLatin1(c.mostrado));
        // The way back must undo aplica: 38400-000 returns to 38400000.
        EXPECT_EQ(m.valorGuardado(QString::fromLatin1(c.mostrado)), QString::fromLatin1(c.guardado));
        EXPECT_EQ(m.mascaraQt(), QString::fromLatin1(c.qt));
    }
    // Nothing typed stores nothing.
    EXPECT_EQ(Formatos::Mascara::interpreta(Formatos::MascaraCEP).valorGuardado(QStringLiteral("_____-___")), QString());
}
