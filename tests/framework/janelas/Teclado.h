/*
 * Sends key presses straight to a widget, one event for each character and no release, so tests
 * can type without a real keyboard.
 */
#pragma once
// Typing into widgets in offscreen tests.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

inline void teclaEm(QWidget* w, int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier, const QString& texto = QString())
{
    QKeyEvent e(QEvent::KeyPress, tecla, mod, texto);
    QApplication::sendEvent(w, &e);
}

inline void digitaEm(QWidget* w, const QString& texto)
{
    for (QChar c : texto) teclaEm(w, 0, Qt::NoModifier, QString(c));
}
