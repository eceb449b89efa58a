#pragma once
// Users' passwords are stored only as salted hashes (PBKDF2-HMAC-SHA256 at the work factor
// recommended today): "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
//
// Identification by password alone (the authorising password prompts) would have to test every
// active user's hash; each user therefore also keeps a second derivation of the password under
// one salt of the database (USR_SEGURANCA), looked up by index: two derivations per prompt
// whatever the number of users.

#include <QByteArray>
#include <QString>

// Iterations of new hashes (and of the identification key): IteracoesSenhaPrograma, today's
// recommendation. A test program gives a lower figure through its main() (tests/support), so that
// the hundreds of logins and authorising prompts of a test run are not spent hashing; the programs
// have no such hook.
constexpr int IteracoesSenhaPrograma = 600000;
int IteracoesSenha();

// A new hash of the password, with a fresh random salt.
QString CodificaSenha(const QString& senha);
// True when the password matches the stored hash (constant-time comparison).
bool ConfereSenha(const QString& senha, const QString& hashGuardado);
// True when the stored hash was made with fewer iterations than today's (rewrite it on the next
// successful login).
bool SenhaDesatualizada(const QString& hashGuardado);
// A new random salt of `bytes` bytes (for hashes and for the database's identification salt).
QByteArray NovoSal(int bytes);
// The password's derivation under the database's identification salt (Base64).
QString ChaveIdentificacaoSenha(const QString& senha, const QByteArray& salBanco);
