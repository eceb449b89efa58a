#pragma once
// Rights on the buttons of a window. Buttons whose Tag is 1 are rights items: form = the window's
// form name, group "BOTAO", item = the button's hint.

#include <QString>
#include <QStringList>

class QWidget;

// Enables or disables each Tag 1 button by the signed-in profile's rights; for the profile named
// in UT_PERFIL_INVISIVEL a blocked button is hidden instead. A blocked button's hint gets a
// leading blank (DesabilitaBotoesBloqueados reads it).
void AplicaAcessoBotoes(const QString& formulario, QWidget* form);
// Disables the buttons whose hint begins with a blank.
void DesabilitaBotoesBloqueados(QWidget* form);

// The trimmed hints of the window's Tag 1 buttons, in the window's order.
QStringList ItensPerfilBotoes(QWidget* form);
// Opens the profile window (TformusCadPerfil) on those items, to set their rights.
void AbrePerfilBotoes(const QString& formulario, QWidget* form);
