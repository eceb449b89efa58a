/*
 * Converts a progress record to bytes and back, and makes file names for new records. The format
 * is a header of key=value lines, a blank line, then the free text. The record's own file name is
 * not stored; the reader takes it from its caller.
 */
#include "fiscal/monitor/Andamento.h"

#include <QDateTime>
#include <QStringList>
#include <stdexcept>

namespace monitor {

namespace {

// Indexed by the numeric value of Etapa and written to the records, so renaming or reordering
// entries changes how existing records are read.
const char* const kEtapas[] = {"recebido", "chave", "enviado", "respondido"};

} // namespace

QByteArray Andamento::serializa() const
{
    QByteArray r;
    // Percent-encoding keeps line breaks out of the value, so the first blank line always ends the
    // header.
    r += "Entrada=" + entrada.toUtf8().toPercentEncoding() + "\n";
    r += QByteArray("Etapa=") + kEtapas[int(etapa)] + "\n";
    r += "Chave=" + chave.toLatin1() + "\n";
    r += "Temporario=" + temporario.toUtf8().toPercentEncoding() + "\n\n";
    r += texto.toUtf8();
    return r;
}

Andamento Andamento::de(const QString& arquivo, const QByteArray& bytes)
{
    const qsizetype fim = bytes.indexOf("\n\n");
    if (fim < 0)
        throw std::runtime_error(("Registro de andamento ilegível: " + arquivo).toStdString());
    Andamento a;
    a.arquivo = arquivo;
    a.texto = QString::fromUtf8(bytes.mid(fim + 2));
    bool temEtapa = false;
    for (const QByteArray& linha : bytes.left(fim).split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        const QByteArray chave = linha.left(igual), valor = linha.mid(igual + 1);
        if (chave == "Entrada")
            a.entrada = QString::fromUtf8(QByteArray::fromPercentEncoding(valor));
        else if (chave == "Chave")
            a.chave = QString::fromLatin1(valor);
        else if (chave == "Temporario")
            a.temporario = QString::fromUtf8(QByteArray::fromPercentEncoding(valor));
        else if (chave == "Etapa")
            for (int i = 0; i < 4; ++i)
                if (valor == kEtapas[i]) {
                    a.etapa = Etapa(i);
                    temEtapa = true;
                }
    }
    // Entrada and a known Etapa are required; Chave and Temporario may be empty.
    if (a.entrada.isEmpty() || !temEtapa)
        throw std::runtime_error(("Registro de andamento ilegível: " + arquivo).toStdString());
    return a;
}

QString Andamento::novoNome()
{
    static int sequencia = 0;
    // Zero padding makes names sort by time, then by sequence: 1700000000000 gives
    // 001700000000000-000001.cmd on the first call.
    return QStringLiteral("%1-%2.cmd").arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0')).arg(++sequencia, 6, 10, QLatin1Char('0'));
}

} // namespace monitor
