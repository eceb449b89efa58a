/*
 * Reads weights from a scale on a serial port through a non-blocking descriptor. AbrePorta turns
 * the port number into a device path, opens it and sets the line; the two reading calls share
 * pergunta() for the exchange and then check the field's size and digits before touching the
 * caller's buffer. The descriptor, the stop bit choice and the wait are kept for the whole
 * program, so DeterminaUmStopBit has to come before the AbrePorta it is meant for.
 */
#include "platform/devices/Balanca.h"

#include "platform/core/ArquivoAtomico.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Registro.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <optional>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace Balanca {
namespace {

const QString kChave = QStringLiteral("SOFTWARE\\Corvane Software\\Balcora\\Balanca");
constexpr char ENQ = 0x05, STX = 0x02, ETX = 0x03;

int g_fd = -1;
bool g_umStopBit = false;
int g_esperaMs = 1000;

// The codes don't follow the order of the speeds (1200 is code 3), and an unknown code gets 2400.
speed_t velocidade(int baud)
{
    switch (baud) {
    case Baud4800: return B4800;
    case Baud9600: return B9600;
    case Baud1200: return B1200;
    case Baud19200: return B19200;
    default: return B2400;
    }
}

bool configura(int fd, int baud, int bits, int paridade)
{
    termios t {};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    cfsetispeed(&t, velocidade(baud));
    cfsetospeed(&t, velocidade(baud));
    // Cleared before the new choices are set, since bits left from the device's earlier settings
    // would mix with them, above all in the CSIZE mask.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR | CRTSCTS);
    t.c_cflag |= (bits == Sete ? CS7 : CS8) | CLOCAL | CREAD;
    // CSTOPB means two stop bits, the default here.
    if (!g_umStopBit) t.c_cflag |= CSTOPB;
    if (paridade == Impar) t.c_cflag |= PARENB | PARODD;
    else if (paridade == Par) t.c_cflag |= PARENB;
    else if (paridade == Espaco) t.c_cflag |= PARENB | CMSPAR;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // read() returns at once with what is there; the waiting is done by poll in pergunta().
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Asks the scale for its weight and returns the field between STX and ETX (nullopt: no answer
// in time, or an answer without its frame).
std::optional<QByteArray> pergunta()
{
    if (g_fd < 0) return std::nullopt;
    // Drops bytes of an earlier answer that came too late, which could otherwise pass for the
    // answer to this request.
    tcflush(g_fd, TCIFLUSH);
    if (::write(g_fd, &ENQ, 1) != 1) return std::nullopt;
    QByteArray recebido;
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        // The limit covers the whole answer and not each piece: with a wait of 1000 ms and 400
        // gone, poll gets 600.
        const qint64 resta = g_esperaMs - relogio.elapsed();
        if (resta <= 0) return std::nullopt;
        pollfd p {g_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(resta));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        if (p.revents & (POLLERR | POLLNVAL)) return std::nullopt;
        char bloco[64];
        const ssize_t n = ::read(g_fd, bloco, sizeof bloco);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            // A hang-up ends the reading only when no bytes are left, so an answer that arrived
            // before it is still used.
            if (p.revents & POLLHUP) return std::nullopt;
            continue;
        }
        recebido.append(bloco, n);
        const qsizetype inicio = recebido.indexOf(STX);
        if (inicio < 0) {
            recebido.clear();   // noise before the frame
            continue;
        }
        const qsizetype fim = recebido.indexOf(ETX, inicio + 1);
        // The frame may come in pieces: STX "012" finds no ETX and waits, then "50" ETX completes
        // it and "01250" is returned.
        if (fim > inicio) return recebido.mid(inicio + 1, fim - inicio - 1);
    }
}

bool digitos(const QByteArray& b)
{
    for (char c : b)
        if (c < '0' || c > '9') return false;
    return !b.isEmpty();
}

void escreveArquivo(int saida, const char* pasta, const QByteArray& texto)
{
    if (saida != 0 || !pasta || !*pasta) return;
    try {
        ArquivoAtomico arquivo(QDir(Caminhos::mapeia(QString::fromLocal8Bit(pasta))).filePath(QStringLiteral("PESO.TXT")));
        arquivo.abre();
        arquivo.escreve(texto);
        arquivo.confirma();
    } catch (const std::exception&) {
        // the weight file is a courtesy to other programs: the reading stands without it
    }
}

} // namespace

QString dispositivo(int porta)
{
    const QString configurado = Registro::le(kChave, QStringLiteral("COM%1").arg(porta)).toString().trimmed();
    if (!configurado.isEmpty()) return configurado;
    return QStringLiteral("/dev/ttyS%1").arg(porta - 1);
}

void defineDispositivo(int porta, const QString& caminho)
{
    if (caminho.isEmpty()) Registro::apaga(kChave, QStringLiteral("COM%1").arg(porta));
    else Registro::grava(kChave, QStringLiteral("COM%1").arg(porta), caminho);
}

int esperaMs() { return g_esperaMs; }
// At least 1 ms, because with zero or less pergunta() would give up before its first poll.
void defineEsperaMs(int ms) { g_esperaMs = ms > 0 ? ms : 1; }

int AbrePorta(int porta, int baud, int bits, int paridade)
{
    FechaPorta();
    if (porta < 1) return 0;
    const QByteArray caminho = QFile::encodeName(dispositivo(porta));
    // O_NOCTTY keeps the line from becoming the program's controlling terminal, O_NONBLOCK keeps
    // open from waiting for a carrier, and O_CLOEXEC keeps the port out of programs started from
    // this one.
    const int fd = ::open(caminho.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    if (!configura(fd, baud, bits, paridade)) {
        ::close(fd);
        return 0;
    }
    g_fd = fd;
    // Used up by a successful opening; after a failed one the choice still holds for the next try.
    g_umStopBit = false;
    return 1;
}

int FechaPorta()
{
    if (g_fd >= 0) {
        const int fd = g_fd;
        // Forgotten before close, so the port counts as closed even when close reports an error,
        // and the number isn't closed twice.
        g_fd = -1;
        if (::close(fd) != 0) return 0;
    }
    return 1;
}

int DeterminaUmStopBit()
{
    g_umStopBit = true;
    return 1;
}

bool portaAberta() { return g_fd >= 0; }

int PegaPeso(int saida, char* buffer, const char* pasta)
{
    const std::optional<QByteArray> campo = pergunta();
    // The digit check also refuses the letter fields such as "IIIII", which have the right size.
    if (!campo || campo->size() != 5 || !digitos(*campo)) return 0;
    std::memcpy(buffer, campo->constData(), 5);
    buffer[5] = '\0';
    escreveArquivo(saida, pasta, *campo);
    return 1;
}

int PegaPesoP05B(int saida, int tara, char* buffer, const char* pasta)
{
    const std::optional<QByteArray> campo = pergunta();
    if (!campo || campo->size() != 12 || !digitos(*campo)) return 0;
    // Comes to 1 + 6 + 1 + 6 = 14 characters either way: "001250000050" gives " 001250 000050"
    // with `tara` 1, and six blanks in place of the tare otherwise.
    QByteArray texto = ' ' + campo->left(6) + ' ' + (tara == 1 ? campo->mid(6, 6) : QByteArray(6, ' '));
    std::memcpy(buffer, texto.constData(), 14);
    buffer[14] = '\0';
    escreveArquivo(saida, pasta, texto);
    return 1;
}

} // namespace Balanca
