#pragma once
// Where the database is. First the location file CVBanco.dll (plain text, in the program's temp
// folder or in C:\CV\), else the settings that stand in for the registry key
// SOFTWARE\Corvane Software\Balcora.
//
// The location file holds, one per line:
//   - the database: a plain path (embedded engine) or "host:path" (the Firebird server);
//   - "*PRI" or "*SEG": which of the two configured database passwords to use;
//   - "MP:" company name ":MP" path: one line per company for the multi-company choice.
// Passwords are never in that file: they are settings of the user's own, in a file only the user
// can read (see SenhaBanco).

#include "db/Conexao.h"

#include <QList>
#include <QString>

#include <optional>

enum class OpcaoSenha { Padrao, Principal, Secundaria };

struct EmpresaBanco {
    QString nome;
    QString caminho;
};

struct LocalizacaoBanco {
    QString caminho;                 // "host:path" or a plain path
    OpcaoSenha senha = OpcaoSenha::Padrao;
    QList<EmpresaBanco> empresas;    // "MP:" lines
    QString caminhoBackup;           // CaminhoBackup (registry)
    QString origem;                  // the file it came from, or "registro"

    // Reads a location file's text. Returns nullopt when it names no database.
    static std::optional<LocalizacaoBanco> interpretaArquivo(const QString& texto);
    // Looks for the location file, then the registry values. nullopt when neither names a database.
    static std::optional<LocalizacaoBanco> localiza();
    // The paths where the location file is looked for, in order.
    static QStringList arquivosProcurados();
};

// The database user and password for a location's password option (settings Banco/Usuario,
// Banco/SenhaPrincipal, Banco/SenhaSecundaria, Banco/SenhaPadrao in the user's private settings
// file; environment BALCORA_SENHA_BANCO overrides the password). A server is used as the
// application's user (BALCORA unless Banco/Usuario names another); the embedded engine as SYSDBA
// with no password.
CredenciaisBanco CredenciaisPara(const LocalBanco& local, OpcaoSenha opcao);
// The user's private settings file for the database passwords (created readable by the user only).
QString ArquivoSenhasBanco();
void DefineSenhaBanco(OpcaoSenha opcao, const QString& senha);

// The message shown when another copy of the program holds the embedded database.
inline QString MensagemBancoEmUso()
{
    return QStringLiteral("O banco de dados está em uso por outra cópia do programa neste computador.\n"
                          "O banco embarcado atende a um programa por vez: para usar o sistema em várias estações "
                          "(ou o ECF ao mesmo tempo), instale o servidor Firebird e informe o banco como "
                          "servidor:caminho, como explica o README.");
}

// The message shown when the database cannot be found or opened.
inline QString MensagemCaminhoBanco()
{
    return QStringLiteral("O caminho do banco de dados não foi informado corretamente!");
}
