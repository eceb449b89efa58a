#pragma once
// Rights on the buttons of a window. Buttons whose Tag is 1 are rights items: form = the window's
// form name, group "BOTAO", item = the button's hint.

#include <QString>
#include <QStringList>

#include <initializer_list>

class QAbstractButton;
class QKeyEvent;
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

// Marks buttons as rights items of their window (Tag 1; the hint is the item).
void MarcaBotoesDeDireito(std::initializer_list<QAbstractButton*> botoes);
// Ctrl+P in a window: for a user with the right "Usuários"/"Cadastro do Perfil" of the main window,
// opens the rights editor of the window's buttons. True when the key was Ctrl+P (then handled).
bool TeclaPerfilBotoes(const QKeyEvent& tecla, const QString& formulario, QWidget* form);
// The sentence added to a refusal that needs a button set to "Pedir Senha": how to set it.
QString ComoConfigurarPedirSenha();
// The same for a menu item set to "Pedir Senha".
QString ComoConfigurarMenuPedirSenha();
