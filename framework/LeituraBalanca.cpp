/*
 * Takes a weight from the scale as text and turns such text into kilograms. LePesoBalanca sets up,
 * opens, reads and closes the port on each call; PesoEmQuilos needs no device and gives 0 for text
 * without digits, so the error words pass through it as no weight.
 */
#include "framework/LeituraBalanca.h"

#include "framework/Parametros.h"
#include "platform/devices/Balanca.h"
#include "platform/ui/Dialogos.h"

#include <QRegularExpression>

QString LePesoBalanca()
{
    QString resultado = QStringLiteral("ERRO");
    if (PegaParametro(QStringLiteral("TL_FECHAPORTAANTES")).Ligado()) Balanca::FechaPorta();
    if (PegaParametro(QStringLiteral("TL_STOPBIT1")).Ligado()) Balanca::DeterminaUmStopBit();
    // The port number goes as stored, while the other three settings count from 1 and are passed
    // from 0: a stored 1 becomes 0.
    const int aberta = Balanca::AbrePorta(PegaParametro(QStringLiteral("TL_PORTA")).Inteiro(1),
                                          PegaParametro(QStringLiteral("TL_BAUDRATE")).Inteiro(1) - 1,
                                          PegaParametro(QStringLiteral("TL_DATABITS")).Inteiro(1) - 1,
                                          PegaParametro(QStringLiteral("TL_PARIDADE")).Inteiro(1) - 1);
    if (aberta != 1) {
        Dialogos::Mensagem(QStringLiteral("Falha na Abertura da Porta!!!"));
        return resultado;
    }
    resultado.clear();
    const int tipo = PegaParametro(QStringLiteral("TL_TIPOLEITURA")).Inteiro(1);
    const QByteArray pasta = PegaParametro(QStringLiteral("TL_PASTA")).Texto().trimmed().toLocal8Bit();
    char buffer[15] = {};
    if (tipo == 1) {
        resultado = Balanca::PegaPeso(0, buffer, pasta.constData()) == 1 ? QString::fromLatin1(buffer) : QStringLiteral("Erro!");
    } else {
        // Types from 2 up select the variant from 0, so 2 gives 0 and 3 gives 1.
        resultado = Balanca::PegaPesoP05B(0, tipo - 2, buffer, pasta.constData()) == 1 ? QString::fromLatin1(buffer, 7).trimmed()
                                                                                        : QStringLiteral("Erro!");
    }
    if (Balanca::FechaPorta() != 1) Dialogos::Mensagem(QStringLiteral("Falha no Fechamento da Porta!!!"));
    return resultado;
}

double PesoEmQuilos(const QString& textoPeso, int pesoMinimo)
{
    static const QRegularExpression naoDigito(QStringLiteral("[^0-9]"));
    const QString digitos = QString(textoPeso).remove(naoDigito);
    if (digitos.isEmpty()) return 0;
    const qint64 gramas = digitos.toLongLong();
    if (gramas <= 0) return 0;
    // The minimum matters only under 1000 g: with pesoMinimo 50, 40 gives 0 and 50 gives 0.05;
    // with 2000, 999 gives 0 but 1000 gives 1.0.
    if (gramas < 1000 && gramas < pesoMinimo) return 0;
    return double(gramas) / 1000.0;
}
