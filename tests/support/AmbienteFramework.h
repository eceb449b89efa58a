#pragma once
// A test database with the framework's system module on it, a private program folder (temp\,
// location file, registry) and scripted dialogs.

#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/ui/DialogosRoteiro.h"
#include "tests/support/BancoTeste.h"

#include <QTemporaryDir>

#include <memory>

class TformPrincipal;

class AmbienteFramework {
public:
    explicit AmbienteFramework(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado, BancoTeste::Dados dados = BancoTeste::Dados::Vazio);
    ~AmbienteFramework();

    BancoTeste banco;
    QTemporaryDir pastaPrograma;
    TdmSYS sys;
    DialogosRoteiro dialogos;

    QString lePasta(const QString& relativo) const;   // a file of the program folder, as text
    // A user with a profile; returns the employee id. `senha` empty = no password.
    int criaUsuario(const QString& apelido, const QString& senha, int perfil, bool ativo = true);
    void criaPerfil(int perfil, const QString& nome, double descontoMaximo = 0);
    void defineDireito(int perfil, const QString& formulario, const QString& grupo, const QString& item, int status);
};

// The main window as the signed-in user of the session sees it (menus by rights), shown offscreen,
// to open windows as the user does: from a menu entry or its key. The start-up work of its timer
// (splash, windows opened at start) is not run. Windows opened modally come to the scripted
// dialogs (amb.dialogos.naJanela(Tela::roteiro(...))). The areas' entries exist when the test
// program links their libraries whole (balcora_test(... WHOLE <libraries>)).
class PrincipalTeste {
public:
    explicit PrincipalTeste(AmbienteFramework& amb);
    ~PrincipalTeste();
    TformPrincipal& janela() { return *m_janela; }
    // Clicks the menu entry at the path of captions ("&" optional): {"Clientes", "Cadastro"}.
    // Fails the test when the user's menu has no such entry.
    void menu(const QStringList& caminho);
    bool temMenu(const QStringList& caminho) const;
    // A key pressed on the main window (F5, F8 ...).
    void tecla(int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier);

private:
    std::unique_ptr<TformPrincipal> m_janela;
};
