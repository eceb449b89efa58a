#pragma once
// Secrets written to settings files (certificate password and data, proxy password, CSC, CSRT) are
// encrypted with AES-256-GCM under a key kept outside those files: a 32-byte key file created on
// first use with owner-only permissions. Its place is $BALCORA_CHAVE_SEGREDOS when set, else
// "chave-segredos" in the user's configuration folder for Balcora.
// Stored form: "enc1:" + Base64(nonce 12 | tag 16 | ciphertext).

#include <QByteArray>
#include <QString>

namespace CofreSegredos {

QString arquivoChave();
void defineArquivoChave(const QString& caminho);   // tests and installers; empty = default place

bool cifrado(const QString& armazenado);           // has the "enc1:" form
QString cifra(const QByteArray& segredo);          // empty secret gives empty text
// Throws ErroSeguranca when the text was altered or the key is not the one it was written with.
QByteArray decifra(const QString& armazenado);

} // namespace CofreSegredos
