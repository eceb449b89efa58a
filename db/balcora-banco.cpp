// Creates a new Balcora database from the project's schema, or brings an existing one up to it.
//   balcora-banco <path | host:path> [--usuario SYSDBA] [--senha-env VARIAVEL] [--usuario-aplicacao NOME]
//   balcora-banco --atualiza <path | host:path> [--backup PASTA] [--usuario SYSDBA] [--senha-env VARIAVEL]
//                 [--usuario-aplicacao NOME]
// The password is never taken on the command line (other users could read it from the process
// list): it comes from the environment variable named by --senha-env (default ISC_PASSWORD).
// The upgrade backs the database up first (into --backup, default the "backup" folder beside an
// embedded database, or the current folder for a server) and puts the backup back if it fails. It
// also writes the page cache into a header that has none (see ConstrutorBanco::PaginasEmCache),
// even when the schema is already current.
// Both grant the application's role its rights on the database; on a server they also create the
// application's user (default BALCORA), or change its password, when BALCORA_SENHA_APLICACAO
// holds one.

#include "db/ConstrutorBanco.h"
#include "db/UsuarioAplicacao.h"
#include "framework/AtualizacaoBanco.h"
#include "framework/dmSYS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace {

// Grants the role its rights and, on a server, sets up the application's user. False (with the
// reason printed) on failure.
bool preparaUsuarioAplicacao(const LocalBanco& lb, const CredenciaisBanco& credenciais, const QString& usuario)
{
    const QString nomeConexao = QStringLiteral("usuario-aplicacao");
    bool ok = true;
    try {
        QSqlDatabase db = abreConexao(nomeConexao, lb, credenciais);
        UsuarioAplicacao::concedeDireitos(db);
        if (!lb.embarcado()) {
            const QString senha = qEnvironmentVariable("BALCORA_SENHA_APLICACAO");
            if (senha.isEmpty()) {
                std::printf("O usuário do sistema %s não foi criado nem teve a senha trocada: informe a senha dele na variável de "
                            "ambiente BALCORA_SENHA_APLICACAO e execute \"balcora-banco --atualiza %s\".\n",
                            qPrintable(usuario.toUpper()), qPrintable(lb.texto()));
            } else {
                UsuarioAplicacao::defineUsuario(db, usuario, senha);
                std::printf("Usuário do sistema %s pronto no servidor (papel %s).\n", qPrintable(usuario.toUpper()),
                            qPrintable(UsuarioAplicacao::Papel));
            }
        }
        db.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        ok = false;
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    return ok;
}

int atualiza(const LocalBanco& lb, const CredenciaisBanco& credenciais, QString pastaBackup)
{
    if (lb.embarcado() && !QFileInfo::exists(lb.caminho)) {
        std::fprintf(stderr, "Banco de dados não encontrado: %s\n", qPrintable(lb.caminho));
        return 1;
    }
    if (pastaBackup.isEmpty())
        pastaBackup = lb.embarcado() ? QFileInfo(lb.caminho).absolutePath() + QStringLiteral("/backup") : QDir::currentPath();
    TdmSYS sys;
    try {
        sys.Conecta(lb, credenciais);
        const AtualizacaoBanco::Comparacao c = AtualizacaoBanco::Compara(sys);
        if (c.situacao == AtualizacaoEsquema::Situacao::Atual) {
            std::printf("O banco de dados %s já está na versão %d.\n", qPrintable(lb.texto()), c.programa.numero);
            // A database built before the builder wrote the page cache gets it here too.
            if (const QString cache = AtualizacaoBanco::DefineCacheDePaginas(sys); !cache.isEmpty())
                std::printf("%s\n", qPrintable(cache));
            return 0;
        }
        const AtualizacaoBanco::Resultado r = AtualizacaoBanco::Atualiza(sys, pastaBackup, {}, [](const QString& passo) {
            std::printf("%s\n", qPrintable(passo));
            std::fflush(stdout);
        });
        std::printf("Backup feito antes da atualização: %s\n", qPrintable(r.backup));
        std::printf("Banco de dados %s atualizado da versão %d para a versão %d.\n", qPrintable(lb.texto()), c.banco.numero,
                    c.programa.numero);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString local;
    QString pastaBackup;
    bool atualizar = false;
    CredenciaisBanco credenciais;
    QString variavelSenha = QStringLiteral("ISC_PASSWORD");
    QString usuarioAplicacao = UsuarioAplicacao::UsuarioPadrao;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--usuario") && i + 1 < args.size()) credenciais.usuario = args[++i];
        else if (args[i] == QLatin1String("--usuario-aplicacao") && i + 1 < args.size()) usuarioAplicacao = args[++i];
        else if (args[i] == QLatin1String("--senha-env") && i + 1 < args.size()) variavelSenha = args[++i];
        else if (args[i] == QLatin1String("--backup") && i + 1 < args.size()) pastaBackup = args[++i];
        else if (args[i] == QLatin1String("--atualiza")) atualizar = true;
        else if (args[i] == QLatin1String("--assinatura")) {
            std::printf("%s\n", qPrintable(ConstrutorBanco::assinaturaEsquema()));
            return 0;
        } else if (local.isEmpty() && !args[i].startsWith(QLatin1String("--"))) local = args[i];
        else {
            std::fprintf(stderr, "Argumento desconhecido: %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    if (local.isEmpty()) {
        std::fprintf(stderr, "Uso: balcora-banco [--atualiza] <caminho | servidor:caminho> [--backup PASTA] [--usuario NOME] "
                             "[--senha-env VARIAVEL] [--usuario-aplicacao NOME]\n");
        return 2;
    }
    LocalBanco lb = LocalBanco::interpreta(local);
    if (!lb.embarcado()) credenciais.senha = qEnvironmentVariable(qPrintable(variavelSenha));
    if (atualizar) {
        const int r = atualiza(lb, credenciais, pastaBackup);
        return r != 0 ? r : (preparaUsuarioAplicacao(lb, credenciais, usuarioAplicacao) ? 0 : 1);
    }
    try {
        ConstrutorBanco::criaBanco(lb, credenciais);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("Banco de dados criado em %s\n", qPrintable(lb.texto()));
    return preparaUsuarioAplicacao(lb, credenciais, usuarioAplicacao) ? 0 : 1;
}
