/*
 * Checks the calculator on two levels: a table of key strings fed straight to a fresh Calculadora,
 * and key events sent to the form that shows it. Both compare display text, so the formatting (dot
 * for thousands, comma for decimals) is checked along with the arithmetic.
 */
#include "framework/formCalculadora.h"

#include <QLineEdit>
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

void tecla(QWidget& w, int key, const QString& texto = {})
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(&w, &e);
}

TEST(Calculadora, Contas)
{
    // After + a percentage is taken of the first operand (200 + 20 = 220); after * it counts as
    // hundredths (50 * 0,1 = 5).
    const struct { const char* teclas; const char* visor; } casos[] = {
        {"", "0"},
        {"12+7=", "19"},
        {"1234567", "1.234.567"},
        {"1,5*4=", "6"},
        {"10/4=", "2,5"},
        {"1/3=", "0,3333333333"},
        {"2+3*4=", "20"},            // desk calculator: operations in the order typed
        {"5+=", "10"},               // "=" without a second operand uses the first
        {"2*3==", "18"},             // "=" again repeats the last operation
        {"200+10%=", "220"},
        {"50*10%=", "5"},
        {"12n+2=", "-10"},
        {"0,10", "0,10"},            // what was typed stays on the display
        {",5+,5=", "1"},
        {"123B", "12"},
        {"9+8E5=", "14"},            // CE clears only the entry
        {"9+8C", "0"},
        {"7/0=", "Não é possível dividir por zero"},
        {"7/0=5", "Não é possível dividir por zero"},
        {"7/0=C3", "3"},
        {"999999999999999999", "999.999.999.999.999"},   // at most 15 digits
        {"0,1+0,2=", "0,3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        Calculadora calc;
        calc.teclas(QString::fromUtf8(c.teclas));
        EXPECT_EQ(calc.visor().toStdString(), c.visor);
    }
}

TEST(Calculadora, JanelaPeloTeclado)
{
    TformCalculadora form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Calculadora"));
    // Key code 0 leaves the form only the event's text to go by. The typed dot must act as the
    // decimal separator: read as a thousands mark, the result would be 250, not 25.
    for (QChar c : QStringLiteral("12.5*2")) tecla(form, 0, QString(c));
    tecla(form, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(form.edtVisor->text(), QStringLiteral("25"));
    tecla(form, Qt::Key_Escape);
    EXPECT_EQ(form.edtVisor->text(), QStringLiteral("0"));
}

} // namespace
