/*
 * Checks the settings objects and the table of service addresses. Settings are written to an INI
 * file by one engine and read by a fresh one, so the values compared can come only from the file;
 * other tests feed the setters bad input, build folder paths, and look up addresses by model,
 * state, environment and version. The key file used for the secrets is set through a static call,
 * so the tests that save secrets must define it before writing and reset it at the end.
 */
#include "fiscal/nfe/config/ConfiguracoesNFe.h"
#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/security/CofreSegredos.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

TEST(Configuracoes, IniGuardaSegredosCifradosELeDeVolta)
{
    QTemporaryDir dir;
    // Has to come before GravarIni and stay the same until LerIni, since both engines must use one
    // key. The file lives in the temporary folder and disappears with it.
    CofreSegredos::defineArquivoChave(dir.filePath(QStringLiteral("chave")));
    const QString ini = dir.filePath(QStringLiteral("nfe.ini"));
    {
        TFisNFe a;
        auto& c = a.Configuracoes();
        // Backslashes go in and forward slashes are expected back, so the path is normalised on
        // the way.
        c.Certificados().SetArquivoPFX(QStringLiteral("C:\\certificados\\empresa.pfx"));
        c.Certificados().SetSenha(QStringLiteral("s3nh@-do-pfx"));
        // The length is given because the content is binary: 4 raw bytes, a space and zqxv7 make
        // 10. The readable tail is the marker searched for in the saved file.
        c.Certificados().SetDadosPFX(QByteArray("\x30\x82\x01\x02 zqxv7", 10));
        c.WebServices().SetProxyHost(QStringLiteral("proxy.local"));
        c.WebServices().SetProxyPass(QStringLiteral("senha-proxy"));
        c.WebServices().SetUF(QStringLiteral("MG"));
        c.WebServices().SetAmbiente(TTipoAmbiente::taProducao);
        c.WebServices().SetTentativas(8);
        c.Geral().SetModeloDF(TModeloDF::moNFCe);
        c.Geral().SetIdCSC(QStringLiteral("12"));
        // The surrounding spaces are deliberate test input: the value read back has none.
        c.Geral().SetCSC(QStringLiteral(" CSC-SECRETO-123 "));
        c.RespTec().IdCSRT = 2;
        c.RespTec().CSRT = QStringLiteral("CSRT-SECRETO");
        // Separating by day switches on separating by month as well, which is what the check on
        // SepararPorMes confirms after reading.
        c.Arquivos().SetSepararPorDia(true);
        // QSettings may hold its values in memory; its destructor at the end of this block writes
        // them out, so the raw read of the file below sees them.
        QSettings s(ini, QSettings::IniFormat);
        c.GravarIni(s);
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    // Searches for fragments, so a secret left only partly readable would also be caught.
    for (const char* segredo : {"s3nh@", "senha-proxy", "CSC-SECRETO", "CSRT-SECRETO", "zqxv7"})
        EXPECT_FALSE(texto.contains(segredo)) << segredo;
    EXPECT_TRUE(texto.contains("enc1:"));

    TFisNFe b;
    QSettings s(ini, QSettings::IniFormat);
    auto& c = b.Configuracoes();
    c.LerIni(s);
    EXPECT_EQ(c.Certificados().Senha(), QStringLiteral("s3nh@-do-pfx"));
    EXPECT_EQ(c.Certificados().ArquivoPFX(), QStringLiteral("C:/certificados/empresa.pfx"));
    EXPECT_EQ(c.Certificados().DadosPFX(), QByteArray("\x30\x82\x01\x02 zqxv7", 10));
    EXPECT_EQ(c.WebServices().ProxyPass(), QStringLiteral("senha-proxy"));
    EXPECT_EQ(c.WebServices().UF(), QStringLiteral("MG"));
    // The numeric code is not set anywhere: it is derived from the state, MG giving 31.
    EXPECT_EQ(c.WebServices().UFCodigo(), 31);
    EXPECT_EQ(c.WebServices().Ambiente(), TTipoAmbiente::taProducao);
    EXPECT_EQ(c.WebServices().Tentativas(), 8);
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 65);
    // The identifier is padded with zeros to six digits: 12 becomes 000012.
    EXPECT_EQ(c.Geral().IdCSC(), QStringLiteral("000012"));
    EXPECT_EQ(c.Geral().CSC(), QStringLiteral("CSC-SECRETO-123"));
    EXPECT_EQ(c.RespTec().CSRT, QStringLiteral("CSRT-SECRETO"));
    EXPECT_TRUE(c.Arquivos().SepararPorMes());
    // The settings reach the security object.
    EXPECT_EQ(b.SSL()->ProxyPass, QStringLiteral("senha-proxy"));
    EXPECT_EQ(b.SSL()->ArquivoPFX(), QStringLiteral("C:/certificados/empresa.pfx"));
    // The setting outlives this test while the temporary folder does not, so it is cleared to keep
    // later tests from pointing at a deleted file.
    CofreSegredos::defineArquivoChave(QString());
}

TEST(Configuracoes, SegredosDigitadosEmClaroSaoLidosComoEstao)
{
    QTemporaryDir dir;
    CofreSegredos::defineArquivoChave(dir.filePath(QStringLiteral("chave")));
    const QString ini = dir.filePath(QStringLiteral("digitado.ini"));
    {
        // Writes the file by hand, as a person editing it would, without the enc1: mark. The block
        // makes QSettings flush and close before the engine reads.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Proxy/Servidor"), QStringLiteral("proxy"));
        s.setValue(QStringLiteral("Proxy/Senha"), QStringLiteral("abc123"));
        s.setValue(QStringLiteral("DFe/Senha"), QStringLiteral("abcd1234"));   // valid Base64, still the password typed
        s.setValue(QStringLiteral("NFe/CSC"), QStringLiteral("CSC-EM-CLARO"));
        s.setValue(QStringLiteral("NFe/CSRT"), QStringLiteral("CSRT-EM-CLARO"));
    }
    TFisNFe m;
    QSettings s(ini, QSettings::IniFormat);
    m.Configuracoes().LerIni(s);
    // A value without the mark is taken literally; nothing tries to decipher it, and reading does
    // not fail.
    EXPECT_EQ(m.Configuracoes().WebServices().ProxyPass(), QStringLiteral("abc123"));
    EXPECT_EQ(m.Configuracoes().Certificados().Senha(), QStringLiteral("abcd1234"));
    EXPECT_EQ(m.Configuracoes().Geral().CSC(), QStringLiteral("CSC-EM-CLARO"));
    EXPECT_EQ(m.Configuracoes().RespTec().CSRT, QStringLiteral("CSRT-EM-CLARO"));
    // Saved again: encrypted, and read back the same.
    m.Configuracoes().GravarIni(s);
    // GravarIni leaves the values in the QSettings object, and sync pushes them to disk; without
    // it the QFile read below could still find the text typed by hand.
    s.sync();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("abcd1234"));
    // A third engine reads the rewritten values, now encrypted, so equality here proves the full
    // path from plain text to encrypted and back.
    TFisNFe outro;
    outro.Configuracoes().LerIni(s);
    EXPECT_EQ(outro.Configuracoes().Certificados().Senha(), QStringLiteral("abcd1234"));
    EXPECT_EQ(outro.Configuracoes().WebServices().ProxyPass(), QStringLiteral("abc123"));
    CofreSegredos::defineArquivoChave(QString());
}

TEST(Configuracoes, ValoresForaDaFaixaSaoCorrigidos)
{
    TConfiguracoesNFe c;
    auto& ws = c.WebServices();
    // Lower case, unknown and empty input all end as SP with code 35, so the text and the code
    // never disagree and neither is left blank.
    for (const char* uf : {"sp", "XX", ""}) {
        ws.SetUF(QLatin1String(uf));
        EXPECT_EQ(ws.UF(), QStringLiteral("SP"));
        EXPECT_EQ(ws.UFCodigo(), 35);
    }
    // Zero attempts is replaced by the default of 5, whereas an interval that is too short, 200,
    // is raised to 1000.
    ws.SetTentativas(0);
    EXPECT_EQ(ws.Tentativas(), 5);
    ws.SetIntervaloTentativas(200);
    EXPECT_EQ(ws.IntervaloTentativas(), 1000);
    // A format with none of the placeholders would lose the message itself, so the default format
    // takes its place.
    c.Geral().SetFormatoAlerta(QStringLiteral("erro"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    // No digits can be taken from this text, so the padded result is all zeros.
    c.Geral().SetIdCSC(QStringLiteral("abc"));
    EXPECT_EQ(c.Geral().IdCSC(), QStringLiteral("000000"));
    c.Arquivos().SetSepararPorDia(true);
    // A day folder depends on the month being on, so turning the month off turns the day off too.
    // This is the reverse of the rule seen when the day is turned on.
    c.Arquivos().SetSepararPorMes(false);
    EXPECT_FALSE(c.Arquivos().SepararPorDia());
    // SSLLib sums up three separate choices. After this one alone the combination matches no
    // preset and reads as custom; once the HTTP and signing choices below complete the set, it
    // reads as OpenSSL.
    c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libCustom);
    c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libOpenSSL);
}

TEST(Configuracoes, PastasPorCnpjDataELiteral)
{
    QTemporaryDir dir;
    TConfiguracoesNFe c;
    auto& a = c.Arquivos();
    a.SetPathSalvar(dir.path());
    a.SepararPorCNPJ = true;
    a.SetSepararPorMes(true);
    a.AdicionarLiteral = true;
    const TDateTime marco = EncodeDate(2024, 3, 15);
    // An empty first argument means the PathSalvar folder. The CNPJ is reduced to its digits, the
    // month of 15 March 2024 gives 202403, and the literal comes last.
    EXPECT_EQ(a.GetPath(QString(), QStringLiteral("NFe"), QStringLiteral("11.222.333/0001-81"), QString(), marco),
              dir.path() + QStringLiteral("/11222333000181/202403/NFe"));
    // The order is fixed on first use; later switches do not change it.
    a.SepararPorCNPJ = false;
    a.SepararPorAno = true;
    // The CNPJ part remains although its switch is now off, while the year switch does take effect
    // within the date part: 2024/03 instead of 202403.
    EXPECT_EQ(a.GetPath(dir.path() + QStringLiteral("/x/NFe"), QStringLiteral("NFe"), QStringLiteral("1"), QString(), marco),
              dir.path() + QStringLiteral("/x/NFe/1/2024/03/NFe"));
    // Asking for a path also creates it on disk.
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/11222333000181/202403/NFe")).exists());
}

TEST(TabelaServicos, VersoesRedirecionamentosEErros)
{
    TTabelaServicos t;
    // Each section covers one case: SP has old versions and passes the rest on through Usar, SVRS
    // holds the target, AC points to itself, AM points to a section that does not exist, and BA is
    // empty.
    t.Carrega(QStringLiteral("; comentario\n[NFe_SP_H]\nNfeStatusServico_3.10=https://a/310\nNfeStatusServico_2.00=https://a/200\n"
                             "Usar=NFe_SVRS_H\n[NFe_SVRS_H]\nNfeAutorizacao_4.00=https://rs/aut\n[NFe_AC_H]\nUsar=NFe_AC_H\n[NFe_AM_H]\n"
                             "Usar=NFe_XX_H\n[NFe_BA_H]\n"),
              QStringLiteral("FisNFeServicos"));
    // The version goes in as the one wanted and comes out as the one found: asked for 4.00, the
    // table has 3.10 and 2.00, so 3.10 is chosen and written back.
    double v = 4.00;
    QString url, wsdl, acao;
    t.LocalizarServico(QStringLiteral("NFe"), QStringLiteral("SP"), TTipoAmbiente::taHomologacao, QStringLiteral("NfeStatusServico"), v, url, wsdl, acao);
    EXPECT_EQ(url, QStringLiteral("https://a/310"));
    EXPECT_DOUBLE_EQ(v, 3.10);
    // Must be set again, because the lookup above left 3.10 in it.
    v = 4.00;
    // Model and service are matched without regard to case, and the address comes from the section
    // named by Usar because SP has no entry for this service.
    t.LocalizarServico(QStringLiteral("nfe"), QStringLiteral("SP"), TTipoAmbiente::taHomologacao, QStringLiteral("NFEAUTORIZACAO"), v, url, wsdl, acao);
    EXPECT_EQ(url, QStringLiteral("https://rs/aut"));

    // Returns the exception text, or an empty string when the lookup succeeds. The version is
    // local, so a call always starts from 4.00.
    auto erro = [&](const QString& uf, const QString& servico) {
        double versao = 4.00;
        try {
            t.LocalizarServico(QStringLiteral("NFe"), uf, TTipoAmbiente::taHomologacao, servico, versao, url, wsdl, acao);
        } catch (const EFisDFeException& e) {
            return e.Mensagem();
        }
        return QString();
    };
    EXPECT_EQ(erro(QStringLiteral("AC"), QStringLiteral("NfeStatusServico")),
              QStringLiteral("Redirecionamento circular detectado: Sessão \"NFe_AC_H\" no arquivo \"FisNFeServicos\""));
    EXPECT_EQ(erro(QStringLiteral("AM"), QStringLiteral("NfeStatusServico")),
              QStringLiteral("Sessão \"NFe_XX_H\", não encontrada no arquivo \"FisNFeServicos\""));
    EXPECT_EQ(erro(QStringLiteral("BA"), QStringLiteral("NfeStatusServico")),
              QStringLiteral("URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_BA_H\" no arquivo \"FisNFeServicos\""));
    // The service name is unknown as well, but the empty state is the error reported.
    EXPECT_EQ(erro(QString(), QStringLiteral("x")), QStringLiteral("UF não pode ser vazia"));
}

TEST(TabelaServicos, TabelaEmbutidaAtendeTodosOsEstados)
{
    TFisNFe m;
    m.Configuracoes().Arquivos().SetPathSchemas(QStringLiteral(BALCORA_SCHEMAS));
    // 26 states and the federal district, 27 entries; with two models and two environments that
    // makes 108 lookups.
    const char* ufs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI",
                         "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    for (const char* modelo : {"NFe", "NFCe"})
        for (const char* uf : ufs)
            for (TTipoAmbiente amb : {TTipoAmbiente::taProducao, TTipoAmbiente::taHomologacao}) {
                // Declared inside the innermost loop because a lookup can lower it, which would
                // change what the next one asks for.
                double v = 4.00;
                QString url, wsdl, acao;
                m.LocalizarServico(QLatin1String(modelo), QLatin1String(uf), amb, QStringLiteral("NfeAutorizacao"), v, url, wsdl, acao);
                EXPECT_TRUE(url.startsWith(QLatin1String("https://"))) << modelo << uf;
            }
}
