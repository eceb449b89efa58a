/*
 * Searches a folder of PKCS#12 files for certificates. Both public functions go through percorre,
 * which opens the files one at a time and lets a callback decide when to stop: lista visits them
 * all, carrega stops at the first matching serial number and then loads that file into the
 * caller's object. Files that no password opens are skipped without an error.
 */
#include "platform/security/RepositorioCertificados.h"

#include "platform/security/Certificado.h"
#include "platform/security/ErroSeguranca.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace RepositorioCertificados {

namespace {

// Makes differently written serial numbers comparable: "0a:1b 2c" becomes "0A1B2C". Leading zeros
// are kept and count in the comparison.
QString normaliza(const QString& serie) { return serie.simplified().remove(QLatin1Char(' ')).remove(QLatin1Char(':')).toUpper(); }

// Opens each file of the store with the password (then with none) and hands the certificate to
// `visita` until it answers true.
void percorre(const QString& pasta, const QString& senha, const std::function<bool(Certificado&, const QString&)>& visita)
{
    if (pasta.isEmpty()) return;
    const QDir dir(pasta);
    // Sorted by name, so when two files hold the same serial number the first by name is the one
    // chosen.
    const QStringList arquivos = dir.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12"), QStringLiteral("*.PFX"),
                                                QStringLiteral("*.P12")},
                                               QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& nome : arquivos) {
        const QString caminho = dir.filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray dados = f.readAll();
        Certificado c;
        bool aberto = false;
        // An empty password means a single attempt, so the same file is not tried twice with no
        // password.
        for (const QString& s : senha.isEmpty() ? QStringList{QString()} : QStringList{senha, QString()}) {
            try {
                c.carregaPfx(dados, s);
                aberto = true;
                break;
            } catch (const ErroSeguranca&) {
            }
        }
        // The certificate lives only for this turn of the loop; a visitor must copy what it wants
        // to keep.
        if (aberto && visita(c, caminho)) return;
    }
}

} // namespace

QList<CertificadoDoRepositorio> lista(const QString& pasta, const QString& senha)
{
    QList<CertificadoDoRepositorio> r;
    percorre(pasta, senha, [&r](Certificado& c, const QString& arquivo) {
        r.append({c.numeroSerie(), c.razaoSocial(), c.cnpj(), c.validade(), c.nomeEmissor(), arquivo});
        return false;
    });
    return r;
}

void carrega(Certificado& cert, const QString& pasta, const QString& numeroSerie, const QString& senha)
{
    const QString procurado = normaliza(numeroSerie);
    QString achado;
    percorre(pasta, senha, [&](Certificado& c, const QString& arquivo) {
        if (normaliza(c.numeroSerie()) != procurado) return false;
        achado = arquivo;
        return true;
    });
    // Also reached when the file exists but did not open with either password, since percorre
    // skipped it.
    if (achado.isEmpty())
        throw ErroSeguranca(QStringLiteral("Certificado de número de série %1 não encontrado no repositório de certificados (%2).")
                                .arg(numeroSerie.trimmed(), pasta.isEmpty() ? QStringLiteral("pasta não configurada") : pasta));
    // Loaded again from the file, because the certificate seen during the search is gone. The
    // passwords are tried in the same order as in percorre; a failure of the second attempt
    // reaches the caller.
    try {
        cert.carregaArquivoPfx(achado, senha);
    } catch (const ErroSeguranca&) {
        cert.carregaArquivoPfx(achado, QString());
    }
}

} // namespace RepositorioCertificados
