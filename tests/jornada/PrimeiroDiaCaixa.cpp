// The counter at the end of the day: the point-of-sale program, started as the cashier starts it
// (a process of its own, its connection through cvc.ini: tests/pos/jornada) on the shop's database
// on the server while the main program stays connected; what it recorded is read back here.
#include "tests/jornada/PrimeiroDia.h"
#include "tests/support/BancoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

void caixaNoServidor(PrimeiroDia& a)
{
    // The terminal's folder: cvc.ini names the shop's database on the server and its user; the
    // password is the workstation's (here the environment's).
    const QString pasta = a.raiz.filePath(QStringLiteral("ECF"));
    QDir().mkpath(pasta);
    QFile cvc(pasta + QStringLiteral("/cvc.ini"));
    ASSERT_TRUE(cvc.open(QIODevice::WriteOnly));
    cvc.write("Database=" + a.banco.local().texto().toUtf8() + "\r\nUser_Name=SYSDBA\r\n");
    cvc.close();
    QProcess caixa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BALCORA_JORNADA_CAIXA"), pasta);
    env.insert(QStringLiteral("BALCORA_JORNADA_LOGIN"), QStringLiteral("dono"));
    env.insert(QStringLiteral("BALCORA_JORNADA_SENHA"), kSenha);
    env.insert(QStringLiteral("BALCORA_SENHA_BANCO"), BancoTeste::senhaServidor());
    env.insert(QStringLiteral("BALCORA_SENHAS_BANCO"), pasta + QStringLiteral("/senhas-banco.ini"));
    caixa.setProcessEnvironment(env);
    caixa.start(QStringLiteral(BALCORA_JORNADA_CAIXA), {});
    if (!caixa.waitForFinished(120000)) caixa.kill();
    caixa.waitForFinished();
    const QString saida = QString::fromUtf8(caixa.readAllStandardOutput());
    ASSERT_EQ(caixa.exitCode(), 0) << saida.toStdString() << caixa.readAllStandardError().toStdString();
    const int venda = saida.section(QStringLiteral("VENDA "), 1).section(QLatin1Char('\n'), 0, 0).toInt();
    ASSERT_GT(venda, 0) << saida.toStdString();

    // What the counter left in the shop's books, read by the main program's connection: the
    // NFC-e authorised under the emitter's key (model 65), the cash taken.
    const auto daNota = [&](const char* coluna) {
        return valorSql(a.banco.db(), QStringLiteral("SELECT %1 FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?").arg(QLatin1String(coluna)), {venda});
    };
    EXPECT_EQ(daNota("STATUS_NFE_NFCE").toString(), QStringLiteral("A"));
    const QString chave = daNota("CHAVE").toString();
    EXPECT_EQ(chave.mid(6, 16), QStringLiteral("1122233300018165")) << chave.toStdString();
    EXPECT_EQ(daNota("TOTAL_DINHEIRO").toDouble(), 50.0);
    EXPECT_EQ(QString::number(valorSql(a.banco.db(), QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toDouble(), 'f', 2),
              QStringLiteral("19.90"));
    EXPECT_EQ(valorSql(a.banco.db(), QStringLiteral("SELECT C.NOME FROM ENS_MOVIMENTO M JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                                     "WHERE M.ID_MOVIMENTO = ?"),
                       {venda})
                  .toString(),
              QStringLiteral("A VISTA"));
    // The walk-in customer of a new database has no document: the NFC-e has no recipient.
    EXPECT_FALSE(daNota("XML_ARQUIVO").toString().contains(QStringLiteral("<dest>")));
}
