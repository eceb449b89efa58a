#pragma once
// Users' passwords are stored only as salted hashes (PBKDF2-HMAC-SHA256):
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".

#include <QString>

// A new hash of the password, with a fresh random salt.
QString CodificaSenha(const QString& senha);
// True when the password matches the stored hash (constant-time comparison).
bool ConfereSenha(const QString& senha, const QString& hashGuardado);
