/*
 * Resolves a printer port or file name to its real target and delivers a job's bytes there.
 * ehPorta decides which of the two a name is, and destino then finds the target from the registry,
 * a default file or the path mapping. Registry lookups go through normaliza and chaveRegistro, so
 * "lpt1:" and "LPT1" share one entry. envia picks the delivery from the target and reports
 * failures through falha.
 */
#include "platform/devices/Portas.h"

#include "platform/core/ArquivoAtomico.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Registro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <stdexcept>

namespace Portas {
namespace {

const QString kChave = QStringLiteral("SOFTWARE\\Corvane Software\\Balcora\\Portas");
const QString kChaveCodificacao = QStringLiteral("SOFTWARE\\Corvane Software\\Balcora\\Portas\\Codificacao");

[[noreturn]] void falha(const QString& nome)
{
    throw std::runtime_error(QStringLiteral("Erro de entrada/saída: não foi possível imprimir em \"%1\". "
                                            "Verifique se a impressora está ligada e conectada.")
                                 .arg(nome).toStdString());
}

QString chaveRegistro(const QString& porta)
{
    // registry value names cannot hold backslashes in the settings file: keep them readable
    QString v = normaliza(porta);
    v.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return v;
}

} // namespace

// Shared printers are recognised by the two leading backslashes alone, with at least one more
// character after them; host and share are not checked.
bool ehPorta(const QString& nome)
{
    static const QRegularExpression porta(QStringLiteral("^\\s*(LPT[1-9]|COM[1-9]|PRN)\\s*:?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString n = nome.trimmed();
    return porta.match(n).hasMatch() || (n.startsWith(QLatin1String("\\\\")) && n.size() > 2);
}

// The last trim matters for "lpt1 :", where dropping the colon leaves a space at the end.
QString normaliza(const QString& porta)
{
    QString n = porta.trimmed();
    if (n.startsWith(QLatin1String("\\\\"))) return n;
    if (n.endsWith(QLatin1Char(':'))) n.chop(1);
    return n.trimmed().toUpper();
}

QString destino(const QString& nome)
{
    if (!ehPorta(nome)) return Caminhos::mapeia(nome);
    const QString configurado = Registro::le(kChave, chaveRegistro(nome)).toString().trimmed();
    // A configured target is used as written, without the path mapping that plain file names get.
    if (!configurado.isEmpty()) return configurado;
    QString arquivo = chaveRegistro(nome);
    // Each run of other characters becomes one underscore: "\\srv\imp" has the key "//srv/imp" and
    // ends up in "portas/_srv_imp.prn".
    arquivo.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return QDir(Caminhos::raizDados()).filePath(QStringLiteral("portas/") + arquivo + QStringLiteral(".prn"));
}

// Blank text removes the registry value, which is what makes destino fall back to the default
// file.
void defineDestino(const QString& porta, const QString& d)
{
    if (d.trimmed().isEmpty()) Registro::apaga(kChave, chaveRegistro(porta));
    else Registro::grava(kChave, chaveRegistro(porta), d.trimmed());
}

QByteArray codificacao(const QString& porta)
{
    const QString c = Registro::le(kChaveCodificacao, chaveRegistro(porta)).toString().trimmed();
    return c.isEmpty() ? QByteArrayLiteral("CP1252") : c.toLatin1();
}

void defineCodificacao(const QString& porta, const QByteArray& c)
{
    if (c.isEmpty()) Registro::apaga(kChaveCodificacao, chaveRegistro(porta));
    else Registro::grava(kChaveCodificacao, chaveRegistro(porta), QString::fromLatin1(c));
}

void envia(const QString& nome, const QByteArray& bytes)
{
    const QString alvo = destino(nome);
    if (!ehPorta(nome)) {
        QDir().mkpath(QFileInfo(alvo).absolutePath());
        try {
            ArquivoAtomico arquivo(alvo);
            arquivo.abre();
            arquivo.escreve(bytes);
            arquivo.confirma();
        } catch (const std::exception&) {
            // Whatever went wrong becomes the one message of falha, which names the file as the
            // caller wrote it rather than the mapped path.
            falha(nome);
        }
        return;
    }
    if (alvo.startsWith(QLatin1String("cups:"))) {
        QProcess lp;
        lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), alvo.mid(5), QStringLiteral("-o"), QStringLiteral("raw"),
                                        QStringLiteral("-t"), QStringLiteral("Balcora")});
        if (!lp.waitForStarted(10000)) falha(nome);
        lp.write(bytes);
        // lp reads the job from its standard input, so closing the channel is what tells it the
        // job has ended; without this the wait below would run out.
        lp.closeWriteChannel();
        // Waits up to 60 seconds and blocks the caller meanwhile. On a timeout falha throws, and
        // the QProcess destructor kills the lp still running.
        if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) falha(nome);
        return;
    }
    // The result is not tested: if the folder could not be made, opening the file fails and falha
    // reports it.
    QDir().mkpath(QFileInfo(alvo).absolutePath());
    QFile f(alvo);
    // Something that exists but is not a regular file, such as /dev/usb/lp0, has no end to append
    // to and is opened for plain writing.
    const bool dispositivo = QFileInfo(alvo).exists() && !QFileInfo(alvo).isFile();
    if (!f.open(dispositivo ? QIODevice::WriteOnly : QIODevice::Append)) falha(nome);
    // QFile buffers writes, so the flush brings out errors that would otherwise surface after the
    // function had returned.
    if (f.write(bytes) != bytes.size() || !f.flush()) falha(nome);
}

} // namespace Portas
