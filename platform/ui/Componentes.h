#pragma once
// What windows keep on their components, as the desktop platform did: the integer Tag (a signal
// between windows, a rights mark on buttons) and the hint (the tool tip; rights are looked up by
// it). And the runner of the actions of buttons and keys.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The component's Tag; 0 when never set.
int Tag(const QObject* componente);
void SetTag(QObject* componente, int tag);

QString Hint(const QWidget* componente);
void SetHint(QWidget* componente, const QString& hint);

// The component given its object name (the name tests and other windows address it by).
template <class T>
T* Nomeado(T* componente, const char* nome)
{
    componente->setObjectName(QString::fromLatin1(nome));
    return componente;
}

// Runs the action of a button or a key. The silent abort (the user was already told) ends it
// quietly; any other failure is shown in an error box. Returns false when the action stopped.
bool ExecutaAcao(const std::function<void()>& acao);

// Enter in a field of the window moves to the next control, as Tab does, instead of pressing the
// window's default button; a button with the focus is still pressed by Enter. A widget with the
// property "enterProprio" set handles its Enter itself.
void EnterComoTab(QWidget* janela);
