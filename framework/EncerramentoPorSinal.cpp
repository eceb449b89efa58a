#include "framework/EncerramentoPorSinal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace EncerramentoPorSinal {

namespace {

int g_par[2] = {-1, -1};
std::atomic_bool g_pedido{false};

// Runs inside the signal: only writes one byte; the program's thread does the rest.
void aoSinal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_par[0], &b, 1);
}

} // namespace

void instala()
{
    if (g_par[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_par) != 0) return;
    auto* aviso = new QSocketNotifier(g_par[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(aviso, &QSocketNotifier::activated, aviso, [] {
        char b = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_par[1], &b, 1);
        g_pedido = true;
        // Ends every loop running now (each window's, the program's) and any started later.
        QCoreApplication::exit(0);
    });
    struct sigaction sa {};
    sa.sa_handler = aoSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
}

bool pedido() { return g_pedido; }

} // namespace EncerramentoPorSinal
