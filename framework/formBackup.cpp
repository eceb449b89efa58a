/*
 * Collects a folder and a backup kind, gets the administrator's password when the connection calls
 * for it, and hands the work to the Backup functions. Backup and restore both pass through
 * PedeAdministrador first, and the credentials live in a local variable of the operation, never in
 * the window. Failures arrive as exceptions and end as a message and a false result; gbak's go
 * through TraduzErroGbak on the way.
 */
#include "framework/formBackup.h"

#include "db/UsuarioAplicacao.h"
#include "framework/Backup.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Registro.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds three parts: a fixed heading, at most one explanation from the table, and the original
// message. An unknown error simply lacks the middle part.
QString TraduzErroGbak(const QString& erro)
{
    struct Caso {
        const char* chave;
        const char* texto;
    };
    // The first match wins, so the order matters: "I/O error ... No such file or directory"
    // contains two of the keys and must meet "no such file" before the general "i/o error". Keys
    // are written in lower case because the message is lowered before the search.
    static const Caso casos[] = {
        {"unable to complete network request", "O servidor Firebird não respondeu. Verifique se ele está em execução."},
        {"connection refused", "O servidor Firebird não respondeu. Verifique se ele está em execução."},
        {"user name and password are not defined", "O servidor Firebird recusou o usuário ou a senha do banco de dados."},
        {"cannot open backup file", "O servidor Firebird não conseguiu gravar o arquivo de backup nesta pasta "
                                    "(a pasta precisa existir no servidor e aceitar gravação pelo Firebird)."},
        {"permission denied", "O servidor Firebird não tem permissão para gravar o arquivo de backup nesta pasta."},
        {"no space left", "Não há espaço em disco para o arquivo de backup."},
        {"no such file", "O servidor Firebird não encontrou o arquivo do banco de dados."},
        {"i/o error", "Erro de leitura ou gravação de arquivo no servidor Firebird."},
        {"is in use", "O banco de dados está em uso e não pôde ser copiado pelo servidor."},
    };
    const QString minusculo = erro.toLower();
    QString texto = QStringLiteral("O backup pelo servidor não foi feito.");
    for (const Caso& c : casos)
        if (minusculo.contains(QLatin1String(c.chave))) {
            texto += QLatin1Char('\n') + QString::fromUtf8(c.texto);
            break;
        }
    return texto + QStringLiteral("\n\nMensagem do Firebird: ") + erro.trimmed();
}

QString PastaBackup()
{
    // Trimmed, so a value made only of blanks counts as not set and the default folder is used.
    const QString registro =
        Registro::le(QStringLiteral("SOFTWARE\\Corvane Software\\Balcora"), QStringLiteral("CaminhoBackup")).toString().trimmed();
    // Only the registry's path goes through mapeia; the default is already built on the data root.
    return registro.isEmpty() ? Caminhos::raizDados() + QStringLiteral("/backup") : Caminhos::mapeia(registro);
}

TformBackup::TformBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formBackup"));
    setWindowTitle(QStringLiteral("Backup do Sistema"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The registry only gives the starting value: a folder typed here serves this window and is
    // not written back.
    edtPasta = new QLineEdit(PastaBackup(), this);
    form->addRow(QStringLiteral("&Pasta:"), edtPasta);
    rbArquivo = new QRadioButton(QStringLiteral("Cópia compactada do banco de dados"), this);
    rbGbak = new QRadioButton(QStringLiteral("Backup pelo servidor (gbak)"), this);
    // Checked from the start, so the file copy is the choice when the gbak option is hidden. Both
    // buttons share a parent, which makes them exclude each other.
    rbArquivo->setChecked(true);
    edtPasta->setObjectName(QStringLiteral("edtPasta"));
    rbArquivo->setObjectName(QStringLiteral("rbArquivo"));
    rbGbak->setObjectName(QStringLiteral("rbGbak"));
    // gbak works through the server: an embedded database (a plain path) is copied by the program.
    rbGbak->setVisible(dmSYS && !dmSYS->SQLConn.hostName().isEmpty());
    form->addRow(QStringLiteral("Tipo:"), rbArquivo);
    form->addRow(QString(), rbGbak);
    layout->addLayout(form);
    auto* botoes = new QHBoxLayout;
    btnBackup = new QPushButton(QStringLiteral("&Fazer Backup"), this);
    btnRestaurar = new QPushButton(QStringLiteral("&Restaurar Backup..."), this);
    auto* btnFechar = new QPushButton(QStringLiteral("Fe&char"), this);
    botoes->addWidget(btnBackup);
    botoes->addWidget(btnRestaurar);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnRestaurar->setObjectName(QStringLiteral("btnRestaurar"));
    connect(btnBackup, &QPushButton::clicked, this, [this] { btnBackupClick(); });
    connect(btnRestaurar, &QPushButton::clicked, this, [this] {
        const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Restaurar Backup"), edtPasta->text(),
                                                             QStringLiteral("Backup do Balcora (*.bkp)"));
        // The file dialog returns an empty string when cancelled.
        if (!arquivo.isEmpty()) Restaura(arquivo);
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

// True means "go on", not "a password was given": administrador stays empty when none is needed,
// and both callers pass it along as it is.
bool TformBackup::PedeAdministrador(std::optional<CredenciaisBanco>& administrador)
{
    administrador.reset();
    // No password is asked without a host name (embedded database) or when the connected user is
    // already an administrator.
    if (!dmSYS || dmSYS->SQLConn.hostName().isEmpty() || UsuarioAplicacao::administrador(dmSYS->SQLConn.userName())) return true;
    const std::optional<QString> senha =
        Dialogos::InputBox(windowTitle(), QStringLiteral("Backup e restauração são feitos pelo administrador do servidor.\n"
                                                         "Senha do usuário SYSDBA do servidor Firebird:"),
                           QString(), true);
    // Cancelling and confirming an empty password count the same: the caller stops without a
    // message.
    if (!senha || senha->isEmpty()) return false;
    administrador = CredenciaisBanco{QStringLiteral("SYSDBA"), *senha};
    return true;
}

bool TformBackup::btnBackupClick()
{
    const QString pasta = edtPasta->text().trimmed();
    // mkpath creates the missing folders and also succeeds when the path already exists. Checking
    // here keeps a bad folder from costing the user a password prompt.
    if (pasta.isEmpty() || !QDir().mkpath(pasta)) {
        Dialogos::MostraAviso(QStringLiteral("Informe uma pasta válida para o backup!"));
        return false;
    }
    const QString destino = Backup::NomeSugerido(pasta);
    // The choice counts only while the option is on screen. isVisible is also false while the
    // window itself is not shown, so a call made then takes the file copy.
    const bool gbak = rbGbak->isChecked() && rbGbak->isVisible();
    std::optional<CredenciaisBanco> administrador;
    if (!PedeAdministrador(administrador)) return false;
    try {
        // Relies on the suggested name ending in a dot and three letters: "dia.bkp" has 7
        // characters, the first 3 are kept, and the result is "dia.fbk".
        if (gbak) Backup::FazBackupGbak(*dmSYS, destino.left(destino.size() - 4) + QStringLiteral(".fbk"), administrador);
        else Backup::FazBackup(*dmSYS, destino, administrador);
    } catch (const std::exception& e) {
        // The table knows only the words of gbak and the server, so errors of the file copy are
        // shown as they come.
        Dialogos::MostraErro(gbak ? TraduzErroGbak(QString::fromUtf8(e.what())) : QString::fromUtf8(e.what()));
        return false;
    }
    Dialogos::Mensagem(QStringLiteral("Backup realizado com sucesso!"));
    // Reached only after a successful backup, so a failed one leaves the reminder as it was.
    if (formPrincipal) formPrincipal->AtualizaLembreteBackup();
    return true;
}

bool TformBackup::Restaura(const QString& arquivo)
{
    std::optional<CredenciaisBanco> administrador;
    if (!PedeAdministrador(administrador)) return false;
    try {
        // The confirmation is a callback because its text needs the date in the backup's header,
        // which RestauraBackup supplies. The success message sits to the right of &&, so it
        // appears only when the restore returned true; the comma then makes the whole expression
        // true. A false result is passed on silently.
        return Backup::RestauraBackup(*dmSYS, arquivo, [](const Backup::Cabecalho& c) {
            return Dialogos::Confirma(QStringLiteral("O banco de dados atual será substituído pelo backup de %1.\n"
                                                     "Deseja continuar?")
                                          .arg(c.data.toString(QStringLiteral("dd/MM/yyyy hh:mm"))));
        }, administrador) && (Dialogos::Mensagem(QStringLiteral("Backup restaurado com sucesso!")), true);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return false;
    }
}
