#pragma once
// Rights per profile (USR_ACESSO): STATUS 1 blocked; 2 or 3 ask for an authorising password;
// any other status, or no row, allowed.

#include <QString>

#include <functional>
#include <optional>

class QObject;

// Where the rights of the following checks are read: the form name (up to 30 characters).
void DefineFormularioAcesso(const QString& formulario);
QString FormularioAcesso();

// STATUS of the signed-in profile for (form, group, item), 0 when there is no row.
int StatusAcesso(int perfil, const QString& formulario, const QString& grupo, const QString& item);
// The same for the form set by DefineFormularioAcesso.
int PegaStatusAcesso(const QString& grupo, const QString& item);

// The rights check of menus and buttons. Leaves in sessao().TagFuncionario: UsuarioMestre when no
// password was asked, 0 when the prompt was cancelled, else the id of the authorising employee.
// An empty item gives false at once, without a prompt.
bool TemAcesso(QObject* componente, const QString& formulario, const QString& grupo, const QString& item);
// The same test with no prompt and no message: false only for STATUS 1.
bool AcessoLiberado(QObject* componente, const QString& formulario, const QString& grupo, const QString& item);
// The id of the employee who authorised the right (the signed-in user when no password was needed),
// -1 when refused.
int VerificaAcessoFuncionario(int perfil, const QString& formulario, const QString& grupo, const QString& item);

// Asks for a password alone and returns the id of the active user it belongs to, 0 when cancelled
// or when it matches nobody. On success sessao().TagFuncionario holds that id.
int PedeSenha();

// True when the user is an administrator (of the profile "ADMINISTRADOR", which the first
// administrator gets, or the master user).
bool UsuarioAdministrador(int idFuncionario);
// The administrator's right, for settings only an administrator may change: granted at once to an
// administrator; for anyone else an administrator's password is asked (false when cancelled, or
// after "Somente o administrador pode ..." + `acao` when the password is not an administrator's).
bool AutorizaAdministrador(const QString& acao);

// The id of the active user whose password this is (every active user's hash is tested), 0 if none.
int IdentificaPorSenha(const QString& senha);

// The password prompt. The program installs its window here; by default it is a masked input box.
// Returns the typed password, or nullopt when cancelled.
using PromptSenha = std::function<std::optional<QString>(const QString& titulo)>;
void DefinePromptSenha(PromptSenha prompt);
