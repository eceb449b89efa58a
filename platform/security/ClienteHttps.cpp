/*
 * Sends one HTTPS POST through libcurl and returns the answer or throws ErroTransporte. envia
 * hashes the connection settings into a key, takes a handle kept under that key by the calling
 * thread, configures it, runs the transfer and gives the handle back. During the transfer libcurl
 * calls recebe for body data and preparaSsl for TLS setup; both report problems through structs on
 * envia's stack, which turns them into messages afterwards. The handle cache is per thread, so it
 * needs no lock.
 */
#include "platform/security/ClienteHttps.h"

#include "platform/security/Certificado.h"
#include "platform/security/ErroSeguranca.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <list>
#include <mutex>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

// Works because envia passes libcurl's result code as the internal code of the exception.
bool ErroTransporte::tempoEsgotado() const { return m_codigoInterno == CURLE_OPERATION_TIMEDOUT; }

namespace {

// Carries the request into preparaSsl and an error text back out. It lives on envia's stack, so it
// is valid only while that call runs.
struct Contexto {
    const RequisicaoHttps* req;
    QString erro;
};

// State of the body being received. excedeu lets envia tell an oversized answer from other write
// failures, which libcurl reports with the same code.
struct Recepcao {
    QByteArray* corpo;
    qint64 limite;
    bool excedeu = false;
};

size_t recebe(char* p, size_t tam, size_t n, void* destino)
{
    auto* r = static_cast<Recepcao*>(destino);
    // Checked before appending, so the body never grows past the limit. With a limit of 10 and 8
    // bytes held, a block of 2 fits exactly, while a block of 3 stops the transfer and leaves 8.
    if (r->corpo->size() + qint64(tam * n) > r->limite) {
        r->excedeu = true;
        return 0;   // stops the transfer
    }
    r->corpo->append(p, qsizetype(tam * n));
    return tam * n;
}

// Adds every certificate of the folder's files to the store; returns how many were read.
int carregaCAs(X509_STORE* store, const QString& pasta)
{
    int lidos = 0;
    const QFileInfoList arquivos = QDir(pasta).entryInfoList(QDir::Files);
    for (const QFileInfo& fi : arquivos) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray dados = f.readAll();
        BIO* bio = BIO_new_mem_buf(dados.constData(), int(dados.size()));
        X509* c = nullptr;
        bool algum = false;
        // A PEM file may hold several certificates; the loop ends when no further one can be read.
        while ((c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))) {
            // The store takes its own reference, so ours is released right after.
            X509_STORE_add_cert(store, c);
            X509_free(c);
            ++lidos;
            algum = true;
        }
        BIO_free(bio);
        // DER has no text markers, so it is tried only when the file yielded no PEM certificate.
        // Files that are neither are skipped without an error.
        if (!algum) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.constData());
            if ((c = d2i_X509(nullptr, &p, long(dados.size())))) {
                X509_STORE_add_cert(store, c);
                X509_free(c);
                ++lidos;
            }
        }
    }
    // The PEM loop ends by failing to find another certificate, which leaves an entry in the error
    // queue. Left there, it could be mistaken for an error of the TLS handshake that follows.
    ERR_clear_error();
    return lidos;
}

// libcurl calls this when it sets up TLS for a new connection, before the handshake; a reused
// connection does not come through here. Any result other than CURLE_OK aborts the transfer, and
// the text left in erro becomes the exception's message.
CURLcode preparaSsl(CURL*, void* sslctx, void* dado)
{
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    auto* c = static_cast<Contexto*>(dado);
    const RequisicaoHttps& r = *c->req;
    if (!r.pastaCertificadosCA.isEmpty()) {
        X509_STORE* store = X509_STORE_new();
        // An empty or unreadable folder fails here with a clear message, instead of letting every
        // server be rejected later for lack of roots.
        if (carregaCAs(store, r.pastaCertificadosCA) == 0) {
            X509_STORE_free(store);
            c->erro = QStringLiteral("Nenhum certificado de autoridade certificadora na pasta: ") + r.pastaCertificadosCA;
            return CURLE_SSL_CACERT_BADFILE;
        }
        // The context takes ownership of the store and frees the one it had, so the store must not
        // be freed here after this point.
        SSL_CTX_set_cert_store(ctx, store);
    }
    if (r.certificado) {
        // The certificate goes first: OpenSSL then compares the private key with it and refuses a
        // key that does not match.
        if (SSL_CTX_use_certificate(ctx, r.certificado->x509()) != 1
            || SSL_CTX_use_PrivateKey(ctx, r.certificado->chavePrivada()) != 1) {
            c->erro = QStringLiteral("Certificado do cliente não pôde ser usado na conexão.");
            return CURLE_SSL_CERTPROBLEM;
        }
        if (auto* cadeia = reinterpret_cast<STACK_OF(X509)*>(r.certificado->cadeia()))
            for (int i = 0; i < sk_X509_num(cadeia); ++i) {
                X509* x = sk_X509_value(cadeia, i);
                // SSL_CTX_add_extra_chain_cert takes over the reference it is given, while the
                // Certificado still frees its own. Without the extra reference the same object
                // would be freed twice.
                X509_up_ref(x);
                SSL_CTX_add_extra_chain_cert(ctx, x);
            }
    }
    return CURLE_OK;
}

// What a connection was opened with, beyond its address: the trusted roots, the client
// certificate, the TLS floor and the proxy. A kept connection is only used again for a request
// that would have opened it the same way (another company's certificate never rides on it).
QByteArray chaveConexao(const RequisicaoHttps& r)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(r.pastaCertificadosCA.toUtf8());
    // The separators keep neighbouring values apart: host "ab" with port "c" must not hash like
    // host "a" with port "bc".
    h.addData(QByteArrayView("\n"));
    if (r.certificado && r.certificado->x509()) {
        unsigned char der[EVP_MAX_MD_SIZE];
        unsigned int tam = 0;
        // The fingerprint identifies the certificate by content, so the same certificate loaded
        // into two objects gives the same bytes here.
        X509_digest(r.certificado->x509(), EVP_sha256(), der, &tam);
        h.addData(QByteArrayView(reinterpret_cast<const char*>(der), qsizetype(tam)));
        // The key object too: the same certificate loaded with another key is another identity.
        h.addData(QByteArray::number(quintptr(r.certificado->chavePrivada())));
    }
    // Every setting that changes how a connection is opened must enter this hash. One left out
    // would let a request run on a connection opened under different terms.
    h.addData(r.tls13Minimo ? "\n13" : "\n12");
    for (const QString* s : {&r.proxyHost, &r.proxyPorta, &r.proxyUsuario, &r.proxySenha}) {
        h.addData(QByteArrayView("\n"));
        h.addData(s->toUtf8());
    }
    h.addData(r.proxySenhaSemTls ? "\n1" : "\n0");
    return h.result();
}

// libcurl keeps the connections of a handle open between transfers; each thread keeps a few
// handles, one per way of connecting, so a batch of calls to one service makes one TLS handshake
// (with its loading of the trusted roots) instead of one per call.
class Conexoes {
public:
    // Runs when the owning thread ends, closing whatever connections it still keeps.
    ~Conexoes() { encerra(); }
    // Closes only the handles in the list; one handed out by toma is not there until devolve puts
    // it back.
    void encerra()
    {
        for (auto& [chave, h] : m_lista)
            curl_easy_cleanup(h);
        m_lista.clear();
    }
    // The handle leaves the list while in use, so the caller owns it until devolve. When none
    // matches the key a new one is created, which may be null if libcurl cannot allocate it.
    CURL* toma(const QByteArray& chave)
    {
        for (auto it = m_lista.begin(); it != m_lista.end(); ++it)
            if (it->first == chave) {
                // Copied before erase, which destroys the list entry that it refers to.
                CURL* h = it->second;
                m_lista.erase(it);
                curl_easy_reset(h);   // options cleared; live connections and sessions kept
                return h;
            }
        return curl_easy_init();
    }
    // Back after a transfer; the oldest handle beyond the limit is closed.
    void devolve(const QByteArray& chave, CURL* h, bool reaproveitavel)
    {
        // A handle that is not to be reused never enters the list, so toma cannot hand it out
        // again.
        if (!reaproveitavel) {
            curl_easy_cleanup(h);
            return;
        }
        // Returned handles go to the front, so the back is the one unused for longest. With four
        // kept, a fifth makes the size 5 and the back one is closed.
        m_lista.emplace_front(chave, h);
        while (m_lista.size() > kMaximo) {
            curl_easy_cleanup(m_lista.back().second);
            m_lista.pop_back();
        }
    }

private:
    static constexpr std::size_t kMaximo = 4;
    std::list<std::pair<QByteArray, CURL*>> m_lista;
};

Conexoes& conexoesDaLinha()
{
    // One cache per thread: a libcurl handle must not be used by two threads at once, and this way
    // none is shared.
    thread_local Conexoes c;
    return c;
}

} // namespace

namespace ClienteHttps {

RespostaHttps envia(const RequisicaoHttps& req)
{
    // Global setup happens once per process, before the first handle is created; std::call_once
    // makes other threads wait until it is done.
    static std::once_flag uma;
    std::call_once(uma, [] {
        Certificado::iniciaOpenSsl();
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
    // Refused before any connection is made. The private key is needed to prove possession of the
    // certificate in the handshake.
    if (req.certificado && !req.certificado->temChavePrivada())
        throw ErroTransporte(QStringLiteral("Certificado do cliente sem chave privada."), CURLE_SSL_CERTPROBLEM, 0);

    const bool proxyCifrado = req.proxyHost.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!req.proxyHost.isEmpty() && !req.proxyUsuario.isEmpty() && !proxyCifrado && !req.proxySenhaSemTls)
        throw ErroTransporte(QStringLiteral("O proxy %1 é acessado sem criptografia: a senha do proxy não foi enviada.\n"
                                            "Informe o proxy como https://servidor ou permita nas configurações o envio da "
                                            "senha sem criptografia.")
                                 .arg(req.proxyHost),
                             CURLE_LOGIN_DENIED, 0);

    RespostaHttps resp;
    // A zero or negative limit falls back to 32 << 20, that is 33554432 bytes.
    Recepcao recepcao{&resp.corpo, req.limiteResposta > 0 ? req.limiteResposta : (qint64(32) << 20)};
    Contexto ctx{&req, {}};
    char erroCurl[CURL_ERROR_SIZE] = {0};
    // The target address is not part of the key, so one handle may serve several hosts; libcurl
    // itself picks a kept connection that fits the URL.
    const QByteArray chave = chaveConexao(req);
    CURL* h = conexoesDaLinha().toma(chave);
    if (!h)
        throw ErroTransporte(QStringLiteral("Não foi possível iniciar a comunicação com %1.").arg(req.url), CURLE_OUT_OF_MEMORY, 0);
    const QByteArray url = req.url.toUtf8();
    QByteArray tipo = (req.mimeType.isEmpty() ? QStringLiteral("application/soap+xml; charset=utf-8") : req.mimeType).toUtf8();
    // The SOAP 1.2 action travels inside the content type, giving for example:
    // application/soap+xml; charset=utf-8; action="x".
    if (!req.soapAction.isEmpty())
        tipo += "; action=\"" + req.soapAction.toUtf8() + '"';
    curl_slist* cab = curl_slist_append(nullptr, ("Content-Type: " + tipo).constData());
    // A header name with nothing after the colon removes it. Otherwise libcurl may announce a
    // larger body with "Expect: 100-continue" and wait for the server's reply before sending.
    cab = curl_slist_append(cab, "Expect:");
    if (!req.soapAction11.isEmpty())
        cab = curl_slist_append(cab, ("SOAPAction: \"" + req.soapAction11.toUtf8() + '"').constData());

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Any other scheme in the URL makes the transfer fail instead of going out unencrypted.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps only this pointer, so req.corpo must stay unchanged until the transfer ends.
    // The explicit size below lets the body contain zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.corpo.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.corpo.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cab);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, recebe);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &recepcao);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erroCurl);
    // Keeps libcurl from using signals for time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Covers the whole exchange, from name resolution and connection to the last byte of the
    // answer.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(req.tempoLimiteMs > 0 ? req.tempoLimiteMs : 5000));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name; the line above checks only its
    // chain of trust.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(req.tls13Minimo ? CURL_SSLVERSION_TLSv1_3 : CURL_SSLVERSION_TLSv1_2));
    if (!req.pastaCertificadosCA.isEmpty()) {
        // The folder's roots replace the system's: the system bundle is not loaded at all.
        curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    // No TLS session resumption: a server that checks client certificates may refuse a resumed
    // session (an "internal error" alert); a live connection is reused instead.
    curl_easy_setopt(h, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, preparaSsl);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &ctx);
    QByteArray proxy, proxyUsuario, proxySenha;
    if (!req.proxyHost.isEmpty()) {
        proxy = (req.proxyHost + (req.proxyPorta.isEmpty() ? QString() : QLatin1Char(':') + req.proxyPorta)).toUtf8();
        curl_easy_setopt(h, CURLOPT_PROXY, proxy.constData());
        if (!req.proxyUsuario.isEmpty()) {
            proxyUsuario = req.proxyUsuario.toUtf8();
            proxySenha = req.proxySenha.toUtf8();
            curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxyUsuario.constData());
            curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxySenha.constData());
        }
    }

    const CURLcode rc = curl_easy_perform(h);
    // Must be read before devolve, which may destroy the handle. It stays 0 when no HTTP response
    // arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &resp.codigoHttp);
    // The header list is freed below and erroCurl dies with this call, while the handle may live
    // on in the cache; both pointers are cleared so that it keeps no dangling ones.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(cab);
    // A handle whose transfer failed is closed with its connections.
    conexoesDaLinha().devolve(chave, h, rc == CURLE_OK);
    resp.codigoInterno = int(rc);

    if (rc != CURLE_OK) {
        QString msg;
        // Tested first because libcurl sees only a failed write here. The messages run from the
        // specific cause to the general one, ending with erroCurl or, when that is empty,
        // libcurl's standard text for the code.
        if (recepcao.excedeu)
            msg = QStringLiteral("A resposta de %1 passou do limite de %2 MB e foi recusada.")
                      .arg(req.url)
                      .arg(recepcao.limite / (1024 * 1024));
        else if (rc == CURLE_OPERATION_TIMEDOUT)
            msg = QStringLiteral("Tempo limite de %1 ms esgotado aguardando a resposta de %2")
                      .arg(req.tempoLimiteMs).arg(req.url);
        else if (!ctx.erro.isEmpty())
            msg = ctx.erro;
        else
            msg = QStringLiteral("Erro de comunicação com %1: %2").arg(req.url, QString::fromUtf8(erroCurl[0] ? erroCurl : curl_easy_strerror(rc)));
        throw ErroTransporte(msg, resp.codigoInterno, resp.codigoHttp);
    }
    // SOAP 1.2 answers a fault with status 500 and an envelope: that envelope is the answer.
    if (resp.codigoHttp >= 400 && !resp.corpo.contains(":Envelope") && !resp.corpo.contains("<Envelope"))
        throw ErroTransporte(QStringLiteral("Erro HTTP %1 ao acessar %2").arg(resp.codigoHttp).arg(req.url),
                             resp.codigoInterno, resp.codigoHttp);
    // Also reached with a status of 400 or more when the body holds an envelope, so the caller
    // must still look at codigoHttp or at the fault inside.
    return resp;
}

// Connections kept by other threads are untouched; each thread closes its own by calling this or
// by ending.
void encerraConexoes() { conexoesDaLinha().encerra(); }

} // namespace ClienteHttps
