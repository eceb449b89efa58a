/*
 * Builds a MIME message and hands it to an SMTP server through libcurl. Envia checks the account
 * and the addresses first, has Monta write the whole message in memory, and then lets libcurl pull
 * it piece by piece through a read callback. Text parts and attachments travel as Base64, which
 * keeps the lines short and the boundaries unambiguous. Failures reach the caller as
 * std::runtime_error.
 */
#include "platform/security/EnvioEmail.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <curl/curl.h>
#include <cstring>
#include <stdexcept>

namespace Email {

namespace {

// Text with a character outside 32 to 126 becomes one Base64 encoded word; "João" gives
// =?UTF-8?B?Sm/Do28=?=. CR and LF fall outside that range too, so a line break in a subject or
// name cannot start a new header.
QByteArray cabecalho(const QString& texto)
{
    bool ascii = true;
    for (QChar c : texto)
        if (c.unicode() > 126 || c.unicode() < 32)
            ascii = false;
    return ascii ? texto.toUtf8() : "=?UTF-8?B?" + texto.toUtf8().toBase64() + "?=";
}

// MIME limits Base64 lines to 76 characters: 100 characters give a line of 76 and one of 24. Each
// line, the last included, ends in CR LF, so a boundary can follow directly; empty input gives no
// line.
QByteArray quebra76(const QByteArray& b64)
{
    QByteArray r;
    for (int i = 0; i < b64.size(); i += 76)
        r += b64.mid(i, 76) + "\r\n";
    return r;
}

// The "=_" at the start cannot occur in Base64, so no encoded body can contain a boundary. The
// random number keeps the nested boundaries of one message apart.
QByteArray fronteiraNova()
{
    return "=_balcora_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

QByteArray parteTexto(const QByteArray& tipo, const QString& texto)
{
    return "Content-Type: " + tipo + "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" + quebra76(texto.toUtf8().toBase64());
}

QByteArray listaEnderecos(const QStringList& enderecos)
{
    QByteArrayList r;
    for (const QString& e : enderecos)
        r << "<" + e.toUtf8() + ">";
    return r.join(", ");
}

// Read position over the message; pos stays between 0 and the size of dados, and only le moves it.
struct Leitura {
    QByteArray dados;
    qsizetype pos = 0;
};

// Called by libcurl until it returns 0, which marks the end of the message. With 100 bytes left
// and room for 64, successive calls give 64, 36 and 0.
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

// A narrow test and not a full address grammar: something on both sides of the first "@", and none
// of the characters that could close the angle brackets, add a recipient or begin another header
// line.
bool enderecoValido(const QString& e)
{
    const int a = e.indexOf(QLatin1Char('@'));
    return a > 0 && a < e.size() - 1 && !e.contains(QLatin1Char(' ')) && !e.contains(QLatin1Char('<')) && !e.contains(QLatin1Char('>'))
        && !e.contains(QLatin1Char(',')) && !e.contains(QLatin1Char('\r')) && !e.contains(QLatin1Char('\n'));
}

void exigeEndereco(const QString& e, const char* papel)
{
    if (!enderecoValido(e))
        throw std::runtime_error((QString::fromUtf8(papel) + QStringLiteral(" de e-mail inválido: ") + e).toStdString());
}

// The trusted roots: a PEM file, or every PEM file of a folder.
QByteArray certificadosCA(const QString& local)
{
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
            // Only PEM text is joined; a file in binary form is passed over even when its
            // extension matches.
            if (b.contains("-----BEGIN CERTIFICATE-----"))
                r += b + "\n";
        }
    }
    // A configured place without certificates must fail: an empty result would make Envia fall
    // back to the default roots, which is not what was configured.
    if (r.isEmpty())
        throw std::runtime_error(("Nenhum certificado de autoridade certificadora em " + local).toStdString());
    return r;
}

} // namespace

Anexo AnexoDeArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Não foi possível ler o anexo " + arquivo).toStdString());
    // Lower case first, so "NOTA.PDF" is recognised as a PDF. An unlisted extension gets the
    // generic binary type.
    const QString ext = QFileInfo(arquivo).suffix().toLower();
    const QString tipo = ext == QLatin1String("pdf") ? QStringLiteral("application/pdf")
                       : ext == QLatin1String("xml") ? QStringLiteral("application/xml")
                       : ext == QLatin1String("txt") ? QStringLiteral("text/plain")
                       : ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ? QStringLiteral("image/jpeg")
                                                     : QStringLiteral("application/octet-stream");
    return {QFileInfo(arquivo).fileName(), f.readAll(), tipo};
}

QString TextoSemMarcacao(const QString& html)
{
    // The \b keeps a longer tag from matching a shorter name: </pre> is not taken for </p>.
    static const QRegularExpression quebra(QStringLiteral("<\\s*(br|/p|/div|/tr|/li)\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression marca(QStringLiteral("<[^>]*>"));
    QString t = html;
    // Order matters: line-breaking tags are turned into CR LF before the other tags are removed,
    // and entities are decoded after that, so an escaped "&lt;b&gt;" survives as the text "<b>".
    t.replace(quebra, QStringLiteral("\r\n"));
    t.remove(marca);
    t.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // Must come last: "&amp;lt;" stands for the text "&lt;", and decoding the ampersand earlier
    // would turn it into "<".
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t;
}

// The outer level is multipart/mixed, with the text first and the attachments after it. Addresses
// are written as given; Envia has checked them before calling.
QByteArray Monta(const Conta& conta, const Mensagem& msg)
{
    const QByteArray fronteira = fronteiraNova();
    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: " + (conta.nomeRemetente.isEmpty() ? QByteArray() : cabecalho(conta.nomeRemetente) + " ") + "<" + conta.remetente.toUtf8() + ">\r\n";
    m += "To: <" + msg.para.toUtf8() + ">\r\n";
    if (!msg.copias.isEmpty())
        m += "Cc: " + listaEnderecos(msg.copias) + "\r\n";
    if (!msg.responderPara.isEmpty())
        m += "Reply-To: " + listaEnderecos(msg.responderPara) + "\r\n";
    m += "Subject: " + cabecalho(msg.assunto) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    m += "--" + fronteira + "\r\n";
    if (msg.corpoHtml.isEmpty()) {
        m += parteTexto("text/plain", msg.corpo);
    } else {
        // The two texts need a boundary of their own inside the outer one. Plain text goes first
        // because mail readers prefer the last alternative they can show, here the HTML.
        const QByteArray alternativa = fronteiraNova();
        m += "Content-Type: multipart/alternative; boundary=\"" + alternativa + "\"\r\n\r\n";
        m += "--" + alternativa + "\r\n" + parteTexto("text/plain", msg.corpo);
        m += "--" + alternativa + "\r\n" + parteTexto("text/html", msg.corpoHtml);
        m += "--" + alternativa + "--\r\n";
    }
    for (const Anexo& a : msg.anexos) {
        m += "--" + fronteira + "\r\nContent-Type: " + a.tipo.toLatin1() + "; name=\"" + cabecalho(a.nome) + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + cabecalho(a.nome) + "\"\r\n\r\n";
        m += quebra76(a.conteudo.toBase64());
    }
    // The trailing "--" closes the outer level; without it a reader may take the message as cut
    // short.
    m += "--" + fronteira + "--\r\n";
    return m;
}

void Envia(const Conta& conta, const Mensagem& msg)
{
    if (conta.servidor.isEmpty() || conta.remetente.isEmpty())
        throw std::runtime_error("Envio de e-mail não configurado: informe o servidor e o remetente");
    // Addresses are checked before libcurl is started, so one bad copy address stops the message
    // for all recipients.
    exigeEndereco(msg.para, "Endereço");
    for (const QString& e : msg.copias)
        exigeEndereco(e, "Endereço de cópia");
    for (const QString& e : msg.responderPara)
        exigeEndereco(e, "Endereço de resposta");
    exigeEndereco(conta.remetente, "Remetente");
    CURL* c = curl_easy_init();
    if (!c)
        throw std::runtime_error("Não foi possível iniciar o envio de e-mail");
    // libcurl keeps only a pointer to this object, so it must live until curl_easy_perform
    // returns.
    Leitura leitura{Monta(conta, msg)};
    const bool direto = conta.seguranca == Conta::Seguranca::TlsDireto;
    const QByteArray url = (direto ? "smtps://" : "smtp://") + conta.servidor.toUtf8() + ":" + QByteArray::number(conta.porta);
    const QByteArray de = "<" + conta.remetente.toUtf8() + ">";
    // Delivery follows this envelope list and not the To and Cc headers, so the copies have to be
    // added here as well. Reply-to addresses receive nothing.
    QByteArrayList destinos{"<" + msg.para.toUtf8() + ">"};
    for (const QString& e : msg.copias)
        destinos << "<" + e.toUtf8() + ">";
    const QByteArray usuario = conta.usuario.toUtf8(), senha = conta.senha.toUtf8();
    const QByteArray cas = certificadosCA(conta.pastaCertificadosCA);
    curl_slist* destinatarios = nullptr;
    for (const QByteArray& d : destinos)
        destinatarios = curl_slist_append(destinatarios, d.constData());
    // Starts empty so that the code after the transfer can tell whether libcurl wrote a detailed
    // reason.
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinatarios);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &le);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // At most 15 seconds to connect and 120 for the whole transfer, attachments included.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (conta.seguranca != Conta::Seguranca::Nenhuma) {
        // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of
        // carrying on in clear with the password.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 requires the certificate to match the host name; the line above checks only that its
        // chain is trusted.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (!cas.isEmpty()) {
            // CURL_BLOB_COPY has libcurl take its own copy, since the blob structure goes away at
            // the end of this block.
            curl_blob blob{const_cast<char*>(cas.constData()), size_t(cas.size()), CURL_BLOB_COPY};
            curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
        }
    }
    // Without a user name no login is attempted, as with a relay that asks for none.
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    const CURLcode r = curl_easy_perform(c);
    // libcurl uses the recipient list without copying it, so it can be freed only after the
    // transfer.
    curl_slist_free_all(destinatarios);
    curl_easy_cleanup(c);
    if (r != CURLE_OK) {
        const QString motivo = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(r));
        throw std::runtime_error(("Falha no envio do e-mail: " + motivo).toStdString());
    }
}

} // namespace Email
