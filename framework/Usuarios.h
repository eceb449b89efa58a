#pragma once
// Signing in and the users' register: every login is a staff row (USR_FUNCIONARIO) with a
// profile (USR_PERFIL); passwords are kept only as salted hashes.

#include <QString>

#include <optional>

struct UsuarioAutenticado {
    int id = 0;
    QString apelido;
    QString nome;
    int perfil = 0;
    QString nomePerfil;
};

// The active user with this login (any letter case) and password. A failure is counted for this
// login and workstation; while the growing wait after repeated failures lasts nothing is checked
// (TentativasAcesso). A hash made with an older work factor is rewritten on success.
std::optional<UsuarioAutenticado> AutenticaUsuario(const QString& apelido, const QString& senha);
// The active user whose password this is (identification by password alone), 0 when none. Counted
// and delayed like a login under the name "*SENHA*".
int IdentificaUsuarioPorSenha(const QString& senha);
// Login under which failed identifications by password alone are counted.
QString LoginSomenteSenha();

// Stores a user's new password (hash and identification key).
void GravaSenhaUsuario(int id, const QString& senha);
// Puts the user in the session (sessao()).
void IniciaSessao(const UsuarioAutenticado& u);

// True when no user exists yet (a new database).
bool NenhumUsuarioCadastrado();
// Creates the first administrator: a profile "ADMINISTRADOR" (everything allowed; the buttons that
// record who did the operation ask for a password) and the user. Returns the user's id. Throws std::runtime_error with a Portuguese message when the
// login or password is unusable.
int CriaPrimeiroAdministrador(const QString& apelido, const QString& nome, const QString& senha);

// Creates or changes a user; an empty `senha` keeps the current password. Returns the id.
int GravaUsuario(int id, const QString& apelido, const QString& nome, int perfil, const QString& senha, bool ativo);
// Minimum rules for a password, "" when acceptable or the message saying what is wrong.
QString ValidaSenhaNova(const QString& senha);
