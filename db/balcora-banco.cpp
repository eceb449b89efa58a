// Creates a new Balcora database from the project's schema.
//   balcora-banco <path | host:path> [--usuario SYSDBA] [--senha-env VARIAVEL]
// The password is never taken on the command line (other users could read it from the process
// list): it comes from the environment variable named by --senha-env (default ISC_PASSWORD).

#include "db/ConstrutorBanco.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString local;
    CredenciaisBanco credenciais;
    QString variavelSenha = QStringLiteral("ISC_PASSWORD");
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--usuario") && i + 1 < args.size()) credenciais.usuario = args[++i];
        else if (args[i] == QLatin1String("--senha-env") && i + 1 < args.size()) variavelSenha = args[++i];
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
        std::fprintf(stderr, "Uso: balcora-banco <caminho | servidor:caminho> [--usuario NOME] [--senha-env VARIAVEL]\n");
        return 2;
    }
    LocalBanco lb = LocalBanco::interpreta(local);
    if (!lb.embarcado()) credenciais.senha = qEnvironmentVariable(qPrintable(variavelSenha));
    try {
        ConstrutorBanco::criaBanco(lb, credenciais);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("Banco de dados criado em %s\n", qPrintable(lb.texto()));
    return 0;
}
