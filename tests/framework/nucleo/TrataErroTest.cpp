/*
 * Checks how raw database errors become messages for the user. TraduzErroBanco returns the
 * translated text, but it also raises the error counter and adds the raw text to a log file;
 * TrataErroGravacao and TrataErroReconciliacao end the operation by throwing EAbort. The inputs
 * are a table of raw texts, a real duplicate key raised by the database, and one text that aborts
 * without a dialog.
 */
#include "framework/TrataErro.h"
#include "platform/core/Abort.h"
#include "platform/core/Espera.h"
#include "tests/support/AmbienteFramework.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(TraduzErroBanco, TabelaDeErrosBrutos)
{
    AmbienteFramework amb;
    const QString estrangeira = QStringLiteral(
        "V I O L A Ç Ã O   D E   C H A V E   E S T R A N G E I R A ! ! !\n\nPossíveis motivos:\n"
        " 1) Existem lançamentos relacionadas a este registro;\n 2) Tentativa de inclusão de registro já cadastrado;\n"
        " 3) Duplicidade de campo único.\nSua tentativa de alteração, exclusão ou inclusão não obteve sucesso!");
    struct Caso { QString bruto; QString esperado; };
    // The wording decides the message: a named PRIMARY or UNIQUE constraint and the bare "Key
    // violation." give different texts. The last row matches no rule and must come back unchanged.
    const Caso casos[] = {
        {"violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"X\"", "Duplicidade de campo único! Verifique o conteúdo dos campos!"},
        {"Field 'NOME' must have a value", "Campo obrigatório em branco!"},
        {"validation error for column \"X\".\"NOME\", value \"*** null ***\"", "Campo obrigatório em branco!"},
        {"Key violation.", "Registro duplicado!"},
        {"violation of FOREIGN KEY constraint \"FK_A\" on table \"B\"", estrangeira},
        {"Field value required", "Campo obrigatório em branco!"},
        {"Cannot perform this operation on an empty database", "A tabela está vazia!"},
        {"Must apply updates before refreshing data", "Não foi possível efetivar as alterações!"},
        {"Record not found or changed by another user",
         "Registro não existe ou foi modificado por outro usuário!\nClique em 'Alterar' e em seguida 'Salvar' para obter "
         "as modificações realizadas.\nCaso essa mensagem de erro continue, feche o formulário e abrá-o novamente!"},
        {"arithmetic exception, numeric overflow", "arithmetic exception, numeric overflow"},
    };
    int contador = amb.sys.qt_erro;
    for (const Caso& c : casos) {
        EXPECT_EQ(TraduzErroBanco(c.bruto), c.esperado) << c.bruto.toStdString();
        // Each call must add exactly one, including the call whose text is left untranslated.
        EXPECT_EQ(amb.sys.qt_erro, ++contador);
    }
}

TEST(TrataErroGravacao, DuplicidadeReal_MostraMensagemAbortaERegistraNoLog)
{
    AmbienteFramework amb;
    Espera::fixaAgora(QDateTime(QDate(2026, 3, 9), QTime(8, 30)));
    executaSql(amb.banco.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (1, 'COMERCIO')"));
    QSqlQuery q(amb.banco.db());
    // The second insert repeats key 1 and has to fail, so the text handled below is the engine's
    // own.
    ASSERT_FALSE(q.exec(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (1, 'OUTRO')")));
    const QString bruto = q.lastError().text();

    EXPECT_THROW(TrataErroGravacao(bruto), EAbort);
    // Releases the fixed clock before the ASSERT checks below, which would leave the test early on
    // failure.
    Espera::fixaAgora(QDateTime());

    ASSERT_EQ(amb.dialogos.mensagens().size(), 1);
    EXPECT_EQ(amb.dialogos.mensagens()[0].texto, QStringLiteral("Duplicidade de campo único! Verifique o conteúdo dos campos!"));
    EXPECT_EQ(amb.dialogos.mensagens()[0].icone, Dialogos::Icone::Erro);

    // An empty line, the date and server time, the raw text — appended, never overwritten.
    const QString log = amb.lePasta(QStringLiteral("temp/mensagem.txt"));
    // The date is compared exactly because the clock was fixed, while the time is checked only for
    // its shape. The dot must also match line breaks, since a raw error can span several lines.
    const QRegularExpression re(QStringLiteral("^\r\nData: 09/03/26  -  Hora: \\d\\d:\\d\\d\r\n(.*)\r\n$"),
                                QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m = re.match(log);
    ASSERT_TRUE(m.hasMatch()) << log.toStdString();
    EXPECT_EQ(m.captured(1), bruto);

    // Translation alone writes to the log; the old content must remain as the beginning of the
    // file.
    TraduzErroBanco(QStringLiteral("segundo erro"));
    EXPECT_TRUE(amb.lePasta(QStringLiteral("temp/mensagem.txt")).startsWith(log));
    // raw errors carry key values: the log is readable by its owner only
    EXPECT_EQ(QFile::permissions(amb.pastaPrograma.path() + QStringLiteral("/temp/mensagem.txt"))
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              0);
}

TEST(TrataErroGravacao, AvisoDeArrayVariantNaoEhMostradoMasAborta)
{
    AmbienteFramework amb;
    // The operation still stops with EAbort, so callers cannot take the missing dialog as success.
    EXPECT_THROW(TrataErroReconciliacao(QStringLiteral("Tipo de array variant está bloqueado.")), EAbort);
    EXPECT_TRUE(amb.dialogos.mensagens().isEmpty());
}
