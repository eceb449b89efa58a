/*
 * Sends an e-mail with a plain text body and attachments over SMTP through libcurl. EnviaEmail
 * checks the account and the addresses, has MontaMensagem build the whole message in memory, and
 * lets curl fetch it piece by piece through le. The call blocks until the server has answered or a
 * time limit is reached, and failures come out as std::runtime_error with a text for the operator.
 */
#include "fiscal/monitor/EnvioEmail.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <curl/curl.h>
#include <stdexcept>

namespace monitor {

namespace {

// Printable ASCII stays as it is; any other character, line breaks included, makes the whole text
// a base64 encoded word, so "São" becomes "=?UTF-8?B?U8Ojbw==?=".
QByteArray cabecalho(const QString& texto)
{
    bool ascii = true;
    for (QChar c : texto)
        if (c.unicode() > 126 || c.unicode() < 32)
            ascii = false;
    return ascii ? texto.toUtf8() : "=?UTF-8?B?" + texto.toUtf8().toBase64() + "?=";
}

// MIME allows 76 characters a line in base64, so 100 characters give lines of 76 and 24. The last
// line also ends in a line break, which the boundary after it needs.
QByteArray quebra76(const QByteArray& b64)
{
    QByteArray r;
    for (int i = 0; i < b64.size(); i += 76)
        r += b64.mid(i, 76) + "\r\n";
    return r;
}

// The message and how much of it curl has taken. It must live until curl_easy_perform returns.
struct Leitura {
    QByteArray dados;
    qsizetype pos = 0;
};

// Hands over as much as fits: 40000 bytes with room for 16384 go as 16384, 16384 and 7232. The 0
// returned after that tells curl the message has ended.
size_t le(char* destino, size_t tamanho, size_t n, void* u)
{
    auto* l = static_cast<Leitura*>(u);
    const size_t max = tamanho * n;
    const size_t resto = size_t(l->dados.size() - l->pos);
    const size_t k = std::min(max, resto);
    memcpy(destino, l->dados.constData() + l->pos, k);
    l->pos += qsizetype(k);
    return k;
}

// A check of form only: something on both sides of the first "@", and none of the characters that
// would break the "<...>" the address is put into.
bool enderecoValido(const QString& e)
{
    const int a = e.indexOf(QLatin1Char('@'));
    return a > 0 && a < e.size() - 1 && !e.contains(QLatin1Char(' ')) && !e.contains(QLatin1Char('<')) && !e.contains(QLatin1Char('>'))
        && !e.contains(QLatin1Char('\r')) && !e.contains(QLatin1Char('\n'));
}

// The trusted roots: a PEM file, or every PEM file of a folder.
QByteArray certificadosCA(const QString& local)
{
    // With no location set, the result is empty and EnviaEmail leaves curl its default roots.
    if (local.isEmpty())
        return {};
    QByteArray r;
    const QFileInfo fi(local);
    const QStringList arquivos = fi.isDir() ? QDir(local).entryList({QStringLiteral("*.pem"), QStringLiteral("*.crt"), QStringLiteral("*.cer")}, QDir::Files)
                                            : QStringList{fi.fileName()};
    for (const QString& a : arquivos) {
        QFile f((fi.isDir() ? QDir(local) : fi.dir()).filePath(a));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray b = f.readAll();
            // Files without the PEM marker, such as binary certificates, are skipped. The added
            // line break keeps one file's end apart from the next one's start.
            if (b.contains("-----BEGIN CERTIFICATE-----"))
                r += b + "\n";
        }
    }
    // A location that was set but yields nothing is an error, not a silent return to curl's
    // defaults.
    if (r.isEmpty())
        throw std::runtime_error(("Nenhum certificado de autoridade certificadora em " + local).toStdString());
    return r;
}

} // namespace

QByteArray MontaMensagem(const ContaEmail& conta, const QString& para, const QString& assunto, const QString& corpo,
                         const QList<Anexo>& anexos)
{
    // The "_" is not in the base64 alphabet, so the boundary cannot turn up inside the encoded
    // body or attachments.
    const QByteArray fronteira = "=_balcora_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: " + (conta.nomeRemetente.isEmpty() ? QByteArray() : cabecalho(conta.nomeRemetente) + " ") + "<" + conta.remetente.toUtf8() + ">\r\n";
    m += "To: <" + para.toUtf8() + ">\r\n";
    m += "Subject: " + cabecalho(assunto) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    m += "--" + fronteira + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += quebra76(corpo.toUtf8().toBase64());
    for (const Anexo& a : anexos) {
        m += "--" + fronteira + "\r\nContent-Type: " + a.tipo.toLatin1() + "; name=\"" + cabecalho(a.nome) + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + cabecalho(a.nome) + "\"\r\n\r\n";
        m += quebra76(a.conteudo.toBase64());
    }
    // The two hyphens after the boundary mark the end of the last part.
    m += "--" + fronteira + "--\r\n";
    return m;
}

void EnviaEmail(const ContaEmail& conta, const QString& para, const QString& assunto, const QString& corpo,
                const QList<Anexo>& anexos)
{
    if (conta.servidor.isEmpty() || conta.remetente.isEmpty())
        throw std::runtime_error("Envio de e-mail não configurado: informe Servidor e Remetente na seção [Email] de MonitorFiscal.ini");
    if (!enderecoValido(para))
        throw std::runtime_error(("Endereço de e-mail inválido: " + para).toStdString());
    if (!enderecoValido(conta.remetente))
        throw std::runtime_error(("Remetente de e-mail inválido: " + conta.remetente).toStdString());
    CURL* c = curl_easy_init();
    if (!c)
        throw std::runtime_error("Não foi possível iniciar o envio de e-mail");
    Leitura leitura{MontaMensagem(conta, para, assunto, corpo, anexos)};
    // Direct TLS encrypts from the first byte (smtps); otherwise the session opens in plain text
    // and may be upgraded below.
    const bool direto = conta.seguranca == ContaEmail::Seguranca::TlsDireto;
    const QByteArray url = (direto ? "smtps://" : "smtp://") + conta.servidor.toUtf8() + ":" + QByteArray::number(conta.porta);
    const QByteArray de = "<" + conta.remetente.toUtf8() + ">";
    const QByteArray ate = "<" + para.toUtf8() + ">";
    const QByteArray usuario = conta.usuario.toUtf8(), senha = conta.senha.toUtf8();
    const QByteArray cas = certificadosCA(conta.pastaCertificadosCA);
    curl_slist* destinatarios = curl_slist_append(nullptr, ate.constData());
    // Starts zeroed, so a first character other than zero means curl wrote a message of its own.
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinatarios);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &le);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // In seconds: 15 to connect, 120 for the whole sending, attachments included.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (conta.seguranca != ContaEmail::Seguranca::Nenhuma) {
        // On a plain smtp address this demands the upgrade to TLS; a server that does not offer it
        // makes the sending fail.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (!cas.isEmpty()) {
            // Curl makes its own copy, so the blob may go out of scope before the sending starts.
            curl_blob blob{const_cast<char*>(cas.constData()), size_t(cas.size()), CURL_BLOB_COPY};
            curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
        }
    }
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    // The recipient list is not copied by curl, so it is freed only after this call; both releases
    // come before the throw.
    const CURLcode r = curl_easy_perform(c);
    curl_slist_free_all(destinatarios);
    curl_easy_cleanup(c);
    if (r != CURLE_OK) {
        const QString motivo = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(r));
        throw std::runtime_error(("Falha no envio do e-mail: " + motivo).toStdString());
    }
}

} // namespace monitor
