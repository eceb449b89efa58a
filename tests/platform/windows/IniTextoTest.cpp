#include "platform/windows/IniTexto.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(IniTexto, LeComoOWindowsLe)
{
    // An answer as the monitor writes it: status line, repeated section, repeated key, blank after
    // "=", a line without "=", CR LF.
    const IniTexto ini = IniTexto::deTexto(QStringLiteral("OK: Autorizado\r\n[NFe123]\r\ncStat=100\r\nxMotivo=\r\n[Transportador]\r\nmodFrete=9\r\n"
                                                          "[RETORNO]\r\nXMotivo=Lote processado\r\nXMotivo=outro\r\nsolta sem igual\r\n"
                                                          "[transportador]\r\nmodFrete=0\r\nxNome=TRANSPORTES\r\nvBC= 12.50 \r\n"));
    const QList<QStringList> casos = {
        {"nfe123", "CSTAT", "100"},             // sections and keys without letter case
        {"RETORNO", "xmotivo", "Lote processado"},   // the first occurrence wins
        {"Transportador", "modFrete", "9"},     // a section written twice is searched in order
        {"TRANSPORTADOR", "xNome", "TRANSPORTES"},
        {"Transportador", "vBC", "12.50"},      // blanks around the value dropped
        {"NFe123", "xMotivo", ""},
        {"NaoExiste", "x", ""},
    };
    for (const QStringList& c : casos)
        EXPECT_EQ(ini.valor(c[0], c[1]), c[2]) << c.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ini.valor(QStringLiteral("NaoExiste"), QStringLiteral("x"), QStringLiteral("padrão")), QStringLiteral("padrão"));
    EXPECT_TRUE(ini.temChave(QStringLiteral("NFe123"), QStringLiteral("xMotivo")));
    EXPECT_FALSE(ini.temChave(QStringLiteral("NFe123"), QStringLiteral("chDFe")));
    EXPECT_EQ(ini.linhasSoltas(QString()), QStringList{QStringLiteral("OK: Autorizado")});
    EXPECT_EQ(ini.linhasSoltas(QStringLiteral("retorno")), QStringList{QStringLiteral("solta sem igual")});
    EXPECT_EQ(ini.nomesSecoes().size(), 4);   // "", NFe123, Transportador, RETORNO
    // First value that is not empty: an empty key followed by a filled one.
    const IniTexto ie = IniTexto::deTexto(QStringLiteral("[Destinatario]\nIE=\nIE=0012345678\n"));
    EXPECT_EQ(ie.valor(QStringLiteral("Destinatario"), QStringLiteral("IE")), QString());
    EXPECT_EQ(ie.primeiroPreenchido(QStringLiteral("Destinatario"), QStringLiteral("IE")), QStringLiteral("0012345678"));
}

TEST(IniTexto, GravaWindows1252ComCrLfEUmaLinhaPorValor)
{
    QTemporaryDir pasta;
    IniTexto ini;
    ini.define(QStringLiteral("Arquivos"), QStringLiteral("PathNFe"), QStringLiteral("C:\\MonitorFiscalNF\\NFe"));
    ini.define(QStringLiteral("Email"), QStringLiteral("Assunto"), QStringLiteral("Nota fiscal eletrônica\r\n[Injetada]\r\nx=1"));
    ini.define(QStringLiteral("arquivos"), QStringLiteral("pathnfe"), QStringLiteral("D:\\Outra"));   // replaces, keeps its spelling
    const QString arquivo = pasta.filePath(QStringLiteral("MonitorFiscal.ini"));
    ini.grava(arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(b, QByteArray("[Arquivos]\r\nPathNFe=D:\\Outra\r\n[Email]\r\nAssunto=Nota fiscal eletr\xf4nica  [Injetada]  x=1\r\n"));
    const IniTexto lido = IniTexto::deArquivo(arquivo);
    EXPECT_FALSE(lido.temSecao(QStringLiteral("Injetada")));
    EXPECT_EQ(lido.valor(QStringLiteral("Email"), QStringLiteral("Assunto")), QStringLiteral("Nota fiscal eletrônica  [Injetada]  x=1"));
    EXPECT_TRUE(IniTexto::deArquivo(pasta.filePath(QStringLiteral("nao-existe.ini"))).secoes().isEmpty());
}
