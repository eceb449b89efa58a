#include "tests/support/EmuladorBalanca.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

EmuladorBalanca::EmuladorBalanca()
{
    m_mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_mestre < 0 || ::grantpt(m_mestre) != 0 || ::unlockpt(m_mestre) != 0) throw std::runtime_error("pseudo-terminal indisponível");
    m_escravo = QString::fromLocal8Bit(::ptsname(m_mestre));
    // raw on the master side as well, so bytes pass unchanged both ways
    termios t {};
    if (::tcgetattr(m_mestre, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m_mestre, TCSANOW, &t);
    }
    m_thread = std::thread([this] { atende(); });
}

EmuladorBalanca::~EmuladorBalanca()
{
    m_fim = true;
    m_thread.join();
    ::close(m_mestre);
}

void EmuladorBalanca::respondeP05(const QByteArray& peso) { respondeBytes('\x02' + peso + '\x03'); }

void EmuladorBalanca::respondeP05B(const QByteArray& liquido, const QByteArray& tara) { respondeBytes('\x02' + liquido + tara + '\x03'); }

void EmuladorBalanca::respondeBytes(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> l(m_trava);
    m_resposta = bytes;
    m_silencio = false;
}

void EmuladorBalanca::silencia()
{
    std::lock_guard<std::mutex> l(m_trava);
    m_silencio = true;
}

namespace {

// The line the program set (the pair shares one set of settings, read from the master): its speed
// in baud (0 another) and the microseconds one character takes on it (start bit, data bits,
// parity, stop bits).
struct Linha {
    int baud = 0;
    long microsPorCaractere = 0;
};
Linha linhaDoPrograma(int mestre)
{
    termios t {};
    if (::tcgetattr(mestre, &t) != 0) return {};
    Linha l;
    switch (::cfgetospeed(&t)) {
    case B1200: l.baud = 1200; break;
    case B2400: l.baud = 2400; break;
    case B4800: l.baud = 4800; break;
    case B9600: l.baud = 9600; break;
    case B19200: l.baud = 19200; break;
    default: return l;
    }
    const int dados = (t.c_cflag & CSIZE) == CS7 ? 7 : 8;
    const int bits = 1 + dados + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    l.microsPorCaractere = bits * 1000000L / l.baud;
    return l;
}

} // namespace

void EmuladorBalanca::atende()
{
    while (!m_fim) {
        pollfd p {m_mestre, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r <= 0) continue;
        char bloco[64];
        const ssize_t n = ::read(m_mestre, bloco, sizeof bloco);
        if (n <= 0) {
            // nobody holds the slave open (EIO): wait for the next opening
            ::usleep(5000);
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (bloco[i] != '\x05') continue;
            const Linha linha = linhaDoPrograma(m_mestre);
            m_velocidade = linha.baud;
            ++m_pedidos;
            QByteArray resposta;
            {
                std::lock_guard<std::mutex> l(m_trava);
                if (m_silencio) continue;
                resposta = m_resposta;
            }
            if (m_ritmo) {
                // The request's own character on the wire, then the answer byte by byte.
                ::usleep(useconds_t(linha.microsPorCaractere));
                for (char c : resposta) {
                    ::usleep(useconds_t(linha.microsPorCaractere));
                    if (::write(m_mestre, &c, 1) != 1) break;
                }
                continue;
            }
            qsizetype feito = 0;
            while (feito < resposta.size()) {
                const ssize_t w = ::write(m_mestre, resposta.constData() + feito, size_t(resposta.size() - feito));
                if (w <= 0) break;
                feito += w;
            }
        }
    }
}
