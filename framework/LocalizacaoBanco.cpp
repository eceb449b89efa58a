/*
 * Finds the database and the user and password to open it with. localiza hands the text of the
 * first location file that exists to interpretaArquivo, and turns to the registry values only when
 * no such file exists. The password option found on the way selects, in CredenciaisPara, one of
 * the keys that DefineSenhaBanco writes; both take the key from nomeSenha and the file from
 * ArquivoSenhasBanco, so what one saves the other finds.
 */
#include "framework/LocalizacaoBanco.h"

#include "db/UsuarioAplicacao.h"

#include "platform/windows/Caminhos.h"
#include "platform/windows/Registro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString ChaveRegistro = QStringLiteral("SOFTWARE\\Corvane Software\\Balcora");

// Padrao leaves the switch to share the last return, so a value outside the enumeration also gets
// the default key.
QString nomeSenha(OpcaoSenha opcao)
{
    switch (opcao) {
    case OpcaoSenha::Principal: return QStringLiteral("Banco/SenhaPrincipal");
    case OpcaoSenha::Secundaria: return QStringLiteral("Banco/SenhaSecundaria");
    case OpcaoSenha::Padrao: break;
    }
    return QStringLiteral("Banco/SenhaPadrao");
}

// The file exists owner-only before the first password is written to it (the settings writer
// keeps an existing file's permissions when it replaces it).
void criaSoDoUsuario(const QString& arquivo)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    // NewOnly makes the open fail if the file has appeared since the test, so passwords already in
    // it are not truncated.
    if (!f.exists()) f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.close();
    // Also narrows a file that existed before with wider permissions.
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// Trimming each line also drops the "\r" of Windows line ends. The first plain line is the
// database and later ones are ignored, while the last "*PRI" or "*SEG" wins.
std::optional<LocalizacaoBanco> LocalizacaoBanco::interpretaArquivo(const QString& texto)
{
    LocalizacaoBanco l;
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString linha : linhas) {
        linha = linha.trimmed();
        if (linha.isEmpty()) continue;
        const QString maiuscula = linha.toUpper();
        if (maiuscula == QLatin1String("*PRI")) { l.senha = OpcaoSenha::Principal; continue; }
        if (maiuscula == QLatin1String("*SEG")) { l.senha = OpcaoSenha::Secundaria; continue; }
        if (maiuscula.startsWith(QLatin1String("MP:"))) {
            // The search starts after the opening "MP:". In "MP:Loja:MPc:\a.fdb" it finds 7, so
            // the name is the 4 characters from 3, "Loja", and the path starts at 10, "c:\a.fdb".
            // It runs on the line itself because upper-casing can change a text's length.
            const int fim = linha.indexOf(QLatin1String(":MP"), 3, Qt::CaseInsensitive);
            if (fim < 0) continue;
            EmpresaBanco e{linha.mid(3, fim - 3).trimmed(), linha.mid(fim + 3).trimmed()};
            if (!e.nome.isEmpty() && !e.caminho.isEmpty()) l.empresas.append(e);
            continue;
        }
        if (l.caminho.isEmpty()) l.caminho = linha;
    }
    // With company lines only, the first company is the database used.
    if (l.caminho.isEmpty() && !l.empresas.isEmpty()) l.caminho = l.empresas.first().caminho;
    if (l.caminho.isEmpty()) return std::nullopt;
    return l;
}

QStringList LocalizacaoBanco::arquivosProcurados()
{
    return {Caminhos::mapeia(QStringLiteral("temp\\CVBanco.dll")), Caminhos::mapeia(QStringLiteral("c:\\CV\\CVBanco.dll"))};
}

std::optional<LocalizacaoBanco> LocalizacaoBanco::localiza()
{
    for (const QString& arquivo : arquivosProcurados()) {
        QFile f(arquivo);
        if (!f.exists()) continue;
        // The first file that exists decides: if it cannot be opened or names no database, neither
        // the next file nor the registry is tried.
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        std::optional<LocalizacaoBanco> l = interpretaArquivo(QString::fromUtf8(f.readAll()));
        if (l) {
            l->origem = arquivo;
            l->caminhoBackup = Registro::le(ChaveRegistro, QStringLiteral("CaminhoBackup")).toString();
        }
        return l;
    }
    // No location file: the registry.
    LocalizacaoBanco l;
    l.origem = QStringLiteral("registro");
    const QString endereco = Registro::le(ChaveRegistro, QStringLiteral("EnderecoBanco")).toString().trimmed();
    const QString servidor = Registro::le(ChaveRegistro, QStringLiteral("ServerBanco")).toString().trimmed();
    const QString caminho = Registro::le(ChaveRegistro, QStringLiteral("CaminhoBanco")).toString().trimmed();
    l.caminhoBackup = Registro::le(ChaveRegistro, QStringLiteral("CaminhoBackup")).toString().trimmed();
    // EnderecoBanco is taken whole and wins over the other two. Otherwise ServerBanco "srv" with
    // CaminhoBanco "/d/b.fdb" gives "srv:/d/b.fdb"; a server without a path names no database.
    if (!endereco.isEmpty()) l.caminho = endereco;
    else if (!caminho.isEmpty()) l.caminho = servidor.isEmpty() ? caminho : servidor + QLatin1Char(':') + caminho;
    if (l.caminho.isEmpty()) return std::nullopt;
    return l;
}

QString ArquivoSenhasBanco()
{
    QString ambiente = qEnvironmentVariable("BALCORA_SENHAS_BANCO");
    if (!ambiente.isEmpty()) return ambiente;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Balcora/senhas-banco.ini");
}

CredenciaisBanco CredenciaisPara(const LocalBanco& local, OpcaoSenha opcao)
{
    CredenciaisBanco c;
    QSettings s(ArquivoSenhasBanco(), QSettings::IniFormat);
    // A server is used through the application's own user; the embedded engine checks no password.
    const QString usuarioPadrao = local.embarcado() ? QStringLiteral("SYSDBA") : UsuarioAplicacao::UsuarioPadrao;
    c.usuario = s.value(QStringLiteral("Banco/Usuario"), usuarioPadrao).toString().trimmed();
    // The default given to value() covers only a missing key; this covers one stored blank.
    if (c.usuario.isEmpty()) c.usuario = usuarioPadrao;
    if (local.embarcado()) return c;
    const QString ambiente = qEnvironmentVariable("BALCORA_SENHA_BANCO");
    // Only SYSDBA has a factory password ("masterkey", as server installers leave it); the
    // application user's is whatever the installer set.
    const QString senhaPadrao = UsuarioAplicacao::administrador(c.usuario) ? QStringLiteral("masterkey") : QString();
    // The environment wins, then the stored password, then the default. A password stored empty
    // counts as stored, so the default does not replace it.
    c.senha = !ambiente.isEmpty() ? ambiente : s.value(nomeSenha(opcao), senhaPadrao).toString();
    return c;
}

void DefineSenhaBanco(OpcaoSenha opcao, const QString& senha)
{
    const QString arquivo = ArquivoSenhasBanco();
    criaSoDoUsuario(arquivo);
    QSettings s(arquivo, QSettings::IniFormat);
    s.setValue(nomeSenha(opcao), senha);
    // Writes the file now, not when s is destroyed, so that the permissions set next apply to the
    // file as written.
    s.sync();
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
