/*
 * Turns a secret into storable text and back, under a key that is read from its file at each call
 * and not kept in memory between calls. cifra and decifra share one path: both get the 32 bytes
 * from chave, which creates the file when it is absent, and both hand the work to OpenSSL's GCM
 * mode. The place of the key file is shared state behind a mutex. A text can be opened only while
 * the key file that was in use when it was written is still there, since nothing in the text tells
 * which key that was.
 */
#include "platform/security/CofreSegredos.h"

#include "platform/core/ArquivoAtomico.h"

#include "platform/security/ErroSeguranca.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// Guards g_arquivo and the whole read-or-create step in chave, so two threads of this process do
// not both create the key.
std::mutex g_trava;
QString g_arquivo;
const QLatin1String kPrefixo("enc1:");

QByteArray chave()
{
    // Held while arquivoChave runs, which must therefore not lock g_trava itself: std::mutex is
    // not recursive and the thread would block on its own lock.
    std::lock_guard<std::mutex> t(g_trava);
    const QString caminho = CofreSegredos::arquivoChave();
    QFile f(caminho);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw ErroSeguranca(QStringLiteral("Não foi possível ler a chave de segredos: ") + caminho);
        const QByteArray k = f.readAll();
        // A key of the wrong size stops here and is not replaced by a new one, because a new key
        // would make the secrets already stored unreadable.
        if (k.size() != 32)
            throw ErroSeguranca(QStringLiteral("Chave de segredos corrompida: ") + caminho);
        return k;
    }
    QByteArray k(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), 32) != 1)
        throw ErroSeguranca(QStringLiteral("Falha ao gerar a chave de segredos."));
    // Owner-only from the first byte; a key another process created meanwhile is the one used.
    try {
        ArquivoAtomico novo(caminho, ArquivoAtomico::Permissao::SoDono);
        novo.escreve(k);
        // A false answer means a key file appeared after the exists() test. That key replaces the
        // one just generated, so both processes encrypt with the same bytes.
        if (!novo.confirmaSemSubstituir()) {
            if (!f.open(QIODevice::ReadOnly) || (k = f.readAll()).size() != 32)
                throw ErroSeguranca(QStringLiteral("Chave de segredos corrompida: ") + caminho);
        }
    } catch (const ErroSeguranca&) {
        // Rethrown as it is; ErroSeguranca is also a std::exception, so the next handler would
        // otherwise wrap its message a second time.
        throw;
    } catch (const std::exception& e) {
        throw ErroSeguranca(QStringLiteral("Não foi possível criar a chave de segredos: ") + QString::fromUtf8(e.what()));
    }
    return k;
}

} // namespace

namespace CofreSegredos {

QString arquivoChave()
{
    // A place set by defineArquivoChave wins over the environment variable, which wins over the
    // configuration folder.
    if (!g_arquivo.isEmpty())
        return g_arquivo;
    const QByteArray env = qgetenv("BALCORA_CHAVE_SEGREDOS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Balcora/chave-segredos");
}

void defineArquivoChave(const QString& caminho)
{
    std::lock_guard<std::mutex> t(g_trava);
    // Takes effect at the next cifra or decifra, as no key is cached. Texts written under the
    // former file need that file again.
    g_arquivo = caminho;
}

bool cifrado(const QString& armazenado) { return armazenado.startsWith(kPrefixo); }

QString cifra(const QByteArray& segredo)
{
    if (segredo.isEmpty())
        return {};
    const QByteArray k = chave();
    // A fresh nonce for each call: GCM loses its protection when a nonce repeats under one key. It
    // also makes two encryptions of the same secret give different texts.
    unsigned char nonce[12];
    if (RAND_bytes(nonce, sizeof nonce) != 1)
        throw ErroSeguranca(QStringLiteral("Falha ao gerar o número único da cifra."));
    // GCM adds no padding, so the ciphertext is exactly as long as the secret.
    QByteArray saida(int(segredo.size()), Qt::Uninitialized);
    unsigned char tag[16];
    int n = 0, fim = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                       reinterpret_cast<const unsigned char*>(k.constData()), nonce) == 1
        && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(saida.data()), &n,
                             reinterpret_cast<const unsigned char*>(segredo.constData()), int(segredo.size())) == 1
        && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(saida.data()) + n, &fim) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw ErroSeguranca(QStringLiteral("Falha ao cifrar o segredo."));
    // decifra cuts the packet at these fixed offsets, so the order must not change. A 5-byte
    // secret gives 12 + 16 + 5 = 33 bytes, 44 Base64 characters and, with the prefix, a text of
    // 49.
    QByteArray pacote(reinterpret_cast<const char*>(nonce), 12);
    pacote.append(reinterpret_cast<const char*>(tag), 16);
    pacote.append(saida.left(n + fim));
    return kPrefixo + QString::fromLatin1(pacote.toBase64());
}

QByteArray decifra(const QString& armazenado)
{
    if (armazenado.isEmpty())
        return {};
    if (!cifrado(armazenado))
        throw ErroSeguranca(QStringLiteral("Segredo em formato desconhecido."));
    const QByteArray pacote = QByteArray::fromBase64(armazenado.mid(kPrefixo.size()).toLatin1());
    // Nonce and tag take 28 bytes; anything shorter could not be split below.
    if (pacote.size() < 28)
        throw ErroSeguranca(QStringLiteral("Segredo cifrado corrompido."));
    const QByteArray k = chave();
    const QByteArray cif = pacote.mid(28);
    QByteArray saida(cif.size() + 16, Qt::Uninitialized);
    int n = 0, fim = 0;
    QByteArray tag = pacote.mid(12, 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The tag must be set before EVP_DecryptFinal_ex, the call that checks it. Until that succeeds
    // the bytes in saida are unverified, so they are returned only when the whole chain gave 1.
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                       reinterpret_cast<const unsigned char*>(k.constData()),
                                       reinterpret_cast<const unsigned char*>(pacote.constData())) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(saida.data()), &n,
                             reinterpret_cast<const unsigned char*>(cif.constData()), int(cif.size())) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(saida.data()) + n, &fim) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw ErroSeguranca(QStringLiteral("Segredo cifrado inválido ou chave de segredos diferente."));
    return saida.left(n + fim);
}

} // namespace CofreSegredos
