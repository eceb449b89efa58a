#pragma once
// A test database with the framework's system module on it, a private program folder (temp\,
// location file, registry) and scripted dialogs.

#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/ui/DialogosRoteiro.h"
#include "tests/support/BancoTeste.h"

#include <QTemporaryDir>

class AmbienteFramework {
public:
    explicit AmbienteFramework(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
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
