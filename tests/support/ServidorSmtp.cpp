/*
 * Answers SMTP on the loopback address from one background thread, so a test can send mail and
 * then look at what arrived. The constructor opens the listening socket and starts the thread,
 * which takes connections one after another and leads each through greeting, STARTTLS, login,
 * envelope and body. A message finished with DATA joins a list guarded by a mutex, and the test's
 * thread reads a copy of that list.
 */
#include "tests/support/ServidorSmtp.h"

#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

struct ServidorSmtp::Dados {
    int escuta = -1;
    int porta = 0;
    SSL_CTX* ctx = nullptr;
    std::thread linha;
    mutable std::mutex trava;
    QList<Mensagem> mensagens;
    bool parar = false;

    struct Conexao {
        int fd;
        SSL* ssl = nullptr;
        QByteArray buffer;
        // MSG_NOSIGNAL makes a plain write to a client that has gone return an error instead of
        // raising SIGPIPE, which would end the test process.
        bool escreve(const QByteArray& b) { return ssl ? SSL_write(ssl, b.constData(), int(b.size())) > 0 : ::send(fd, b.constData(), b.size(), MSG_NOSIGNAL) > 0; }
        // Gives the next line without its CRLF and keeps the rest for later calls: if one read
        // brings "EHLO a\r\nQUIT\r\n", the first call gives "EHLO a" and the second gives "QUIT"
        // without reading the socket. False means the peer closed or the read failed.
        bool linha(QByteArray& l)
        {
            for (;;) {
                const int p = buffer.indexOf("\r\n");
                if (p >= 0) {
                    l = buffer.left(p);
                    buffer.remove(0, p + 2);
                    return true;
                }
                char b[4096];
                const int n = ssl ? SSL_read(ssl, b, sizeof b) : int(::recv(fd, b, sizeof b, 0));
                if (n <= 0)
                    return false;
                buffer.append(b, n);
            }
        }
    };

    void atende(int fd)
    {
        Conexao c{fd, nullptr, {}};
        Mensagem m;
        c.escreve("220 localhost ESMTP teste\r\n");
        QByteArray l;
        while (c.linha(l)) {
            const QByteArray cmd = l.left(4).toUpper();
            if (cmd == "EHLO" || cmd == "HELO") {
                c.escreve(c.ssl ? "250-localhost\r\n250 AUTH PLAIN LOGIN\r\n" : "250-localhost\r\n250 STARTTLS\r\n");
            } else if (l.toUpper() == "STARTTLS") {
                c.escreve("220 pronto\r\n");
                c.ssl = SSL_new(ctx);
                SSL_set_fd(c.ssl, fd);
                if (SSL_accept(c.ssl) <= 0)
                    break;
                m.cifrada = true;
                // Bytes that came in plain text before the handshake must not be taken for
                // commands sent over TLS.
                c.buffer.clear();
            } else if (!c.ssl && cmd != "QUIT") {
                c.escreve("530 Must issue a STARTTLS command first\r\n");
            } else if (l.toUpper().startsWith("AUTH PLAIN")) {
                QByteArray b = l.mid(11).trimmed();
                if (b.isEmpty()) {
                    c.escreve("334 \r\n");
                    c.linha(b);
                }
                // Zero bytes separate the decoded fields, user second and password third:
                // "\0ana\0x1" splits into "", "ana" and "x1". value() gives an empty array for a
                // missing part.
                const QList<QByteArray> partes = QByteArray::fromBase64(b).split('\0');
                m.usuario = QString::fromUtf8(partes.value(1));
                m.senha = QString::fromUtf8(partes.value(2));
                c.escreve("235 ok\r\n");
            } else if (l.toUpper().startsWith("AUTH LOGIN")) {
                QByteArray u, s;
                c.escreve("334 VXNlcm5hbWU6\r\n");
                c.linha(u);
                c.escreve("334 UGFzc3dvcmQ6\r\n");
                c.linha(s);
                m.usuario = QString::fromUtf8(QByteArray::fromBase64(u));
                m.senha = QString::fromUtf8(QByteArray::fromBase64(s));
                c.escreve("235 ok\r\n");
            } else if (cmd == "MAIL") {
                m.de = QString::fromUtf8(l.mid(10)).trimmed();
                c.escreve("250 ok\r\n");
            } else if (cmd == "RCPT") {
                m.para << QString::fromUtf8(l.mid(8)).trimmed();
                c.escreve("250 ok\r\n");
            } else if (cmd == "DATA") {
                c.escreve("354 fim com <CRLF>.<CRLF>\r\n");
                QByteArray dados, x;
                while (c.linha(x) && x != ".")
                    dados += x + "\r\n";
                m.dados = dados;
                {
                    // The message is stored before the reply goes out, so a client that has read
                    // the acceptance finds it in mensagens().
                    std::lock_guard<std::mutex> g(trava);
                    mensagens.append(m);
                }
                c.escreve("250 aceita\r\n");
            } else if (cmd == "QUIT") {
                c.escreve("221 tchau\r\n");
                break;
            } else {
                c.escreve("250 ok\r\n");
            }
        }
        if (c.ssl) {
            SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
        }
        ::close(fd);
    }
};

ServidorSmtp::ServidorSmtp() : d(std::make_unique<Dados>())
{
    const PkiTeste& pki = PkiTeste::instancia();
    d->ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(d->ctx, pki.servidorPem.toLocal8Bit().constData());
    SSL_CTX_use_PrivateKey_file(d->ctx, pki.servidorChavePem.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
    d->escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(d->escuta, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(d->escuta, 4);
    // The port was left at zero, so bind picked a free one, which has to be read back for porta().
    socklen_t t = sizeof a;
    ::getsockname(d->escuta, reinterpret_cast<sockaddr*>(&a), &t);
    d->porta = ntohs(a.sin_port);
    d->linha = std::thread([this] {
        for (;;) {
            const int fd = ::accept(d->escuta, nullptr, nullptr);
            if (fd < 0 || d->parar) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            d->atende(fd);
        }
    });
}

ServidorSmtp::~ServidorSmtp()
{
    // The flag goes first so that the accept woken by shutdown ends the loop. join then waits for
    // a connection still being served, until its client quits or disconnects, and only after that
    // may the TLS context go, since the thread uses it.
    d->parar = true;
    ::shutdown(d->escuta, SHUT_RDWR);
    ::close(d->escuta);
    d->linha.join();
    SSL_CTX_free(d->ctx);
}

int ServidorSmtp::porta() const { return d->porta; }

QList<ServidorSmtp::Mensagem> ServidorSmtp::mensagens() const
{
    std::lock_guard<std::mutex> g(d->trava);
    return d->mensagens;
}
