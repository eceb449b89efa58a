/*
 * Turns raw database errors into messages for the user. TraduzErroBanco appends the raw text to
 * the log, raises the error counter, then returns the first table entry whose key occurs in the
 * text. The two TrataErro functions share one path that also shows the result and ends in Abort,
 * so nothing after a call to them runs.
 */
#include "framework/TrataErro.h"

#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/core/Espera.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QFile>
#include <QStringList>

namespace {

struct Traducao {
    // Must be upper case, because it is searched for in the upper-cased error.
    const char* chave;
    QStringList linhas;
};

// The order matters, since the first match wins: UNIQUE and KEY VIOLATION stand before VIOLATION,
// which would otherwise take errors such as "violation of PRIMARY or UNIQUE KEY constraint". A
// "violation of FOREIGN KEY constraint" contains neither of those two and so reaches the foreign
// key message.
const QList<Traducao>& traducoes()
{
    static const QList<Traducao> lista = {
        {"UNIQUE", {QStringLiteral("Duplicidade de campo único! Verifique o conteúdo dos campos!")}},
        {"MUST HAVE A VALUE", {QStringLiteral("Campo obrigatório em branco!")}},
        // Firebird's own words for a required column left empty.
        {"*** NULL ***", {QStringLiteral("Campo obrigatório em branco!")}},
        {"KEY VIOLATION", {QStringLiteral("Registro duplicado!")}},
        {"VIOLATION",
         {QStringLiteral("V I O L A Ç Ã O   D E   C H A V E   E S T R A N G E I R A ! ! !"), QString(),
          QStringLiteral("Possíveis motivos:"), QStringLiteral(" 1) Existem lançamentos relacionadas a este registro;"),
          QStringLiteral(" 2) Tentativa de inclusão de registro já cadastrado;"),
          QStringLiteral(" 3) Duplicidade de campo único."),
          QStringLiteral("Sua tentativa de alteração, exclusão ou inclusão não obteve sucesso!")}},
        {"FIELD VALUE REQUIRED", {QStringLiteral("Campo obrigatório em branco!")}},
        {"EMPTY DATABASE", {QStringLiteral("A tabela está vazia!")}},
        {"MUST APPLY UPDATES BEFORE REFRESHING DATA", {QStringLiteral("Não foi possível efetivar as alterações!")}},
        {"RECORD NOT FOUND OR CHANGED BY ANOTHER USER",
         {QStringLiteral("Registro não existe ou foi modificado por outro usuário!"),
          QStringLiteral("Clique em 'Alterar' e em seguida 'Salvar' para obter as modificações realizadas."),
          QStringLiteral("Caso essa mensagem de erro continue, feche o formulário e abrá-o novamente!")}},
    };
    return lista;
}

QString horaParaLog()
{
    // The server's time when it answers; the workstation's when the database is what failed.
    try {
        // A failure while asking for the time is swallowed below, so that it cannot replace the
        // error being logged.
        if (dmSYS && dmSYS->Conectado()) {
            QTime t = HoraServidor();
            if (t.isValid()) return t.toString(QStringLiteral("hh:mm"));
        }
    } catch (...) {
    }
    return Espera::agora().time().toString(QStringLiteral("hh:mm"));
}

void registraNoLog(const QString& erroBruto)
{
    QFile log(Caminhos::mapeia(QStringLiteral("temp\\mensagem.txt")));
    Caminhos::pastaTemp();
    // raw database errors carry key values: the log is the user's own
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return;
    // The permissions given to open apply only when it creates the file; this call narrows a file
    // that already existed.
    log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString texto = QStringLiteral("\r\nData: %1  -  Hora: %2\r\n%3\r\n")
                              .arg(Espera::agora().date().toString(QStringLiteral("dd/MM/yy")), horaParaLog(), erroBruto);
    log.write(texto.toUtf8());
}

[[noreturn]] void mostraEAborta(const QString& erroBruto, const QString& campo)
{
    const QString traduzido = TraduzErroBanco(erroBruto, campo).trimmed();
    // The comparison works on the translated text because an error matching no key comes back
    // unchanged. The notice skips only the box: it has already been logged and counted, and the
    // action still aborts.
    if (traduzido != QStringLiteral("Tipo de array variant está bloqueado."))
        Dialogos::MostraErro(traduzido, QStringLiteral("Erro"));
    Abort();
}

} // namespace

QString TraduzErroBanco(const QString& erroBruto, const QString& campo)
{
    registraNoLog(erroBruto);
    if (dmSYS) ++dmSYS->qt_erro;
    const QString maiusculo = erroBruto.toUpper();
    for (const Traducao& t : traducoes()) {
        if (!maiusculo.contains(QLatin1String(t.chave))) continue;
        QString texto = t.linhas.join(QLatin1Char('\n'));
        // Tests the wording that three table entries share, so a change to that text must be made
        // here too. With campo "Nome" the message gains a second line, "Campo: Nome".
        if (!campo.isEmpty() && texto == QStringLiteral("Campo obrigatório em branco!")) texto += QStringLiteral("\nCampo: ") + campo;
        return texto;
    }
    // An error without a table entry reaches the caller in its raw wording.
    return erroBruto;
}

void TrataErroGravacao(const QString& erroBruto, const QString& campo) { mostraEAborta(erroBruto, campo); }

void TrataErroReconciliacao(const QString& erroBruto, const QString& campo) { mostraEAborta(erroBruto, campo); }
