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
            ++m_pedidos;
            QByteArray resposta;
            {
                std::lock_guard<std::mutex> l(m_trava);
                if (m_silencio) continue;
                resposta = m_resposta;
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
