// The "Certificado" page of the NFC-e settings ("F10 - ADM") as the supervisor meets it: the
// terminal's certificate store listed and a certificate chosen by its serial number, the loaded
// certificate's details, SHA-256 with and without signature, X.509 reading, the HTTPS request
// without client certificate, and the folder and file pickers.
#include "framework/Sessao.h"
#include "platform/security/Certificado.h"
#include "pos/ConfiguracaoECF.h"
#include "pos/formConfiguracaoNFCe.h"
#include "pos/formPrincipal.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/pos/comum/AmbienteNFCe.h"
#include "tests/support/Tela.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

using namespace Ecf;

namespace {

struct CertificadoECF : ::testing::Test {
    AmbienteNFCe a;
    const PkiTeste& pki = PkiTeste::instancia();

    // "F10 - ADM" with these steps on the settings window (further modal windows follow in order).
    void noPainel(std::function<void(Tela&)> passos, QList<std::function<int(QDialog&)>> depois = {})
    {
        auto tela = a.abreTelaComStatus();
        a.dialogos.naJanela(Tela::roteiro([passos](Tela& f) {
            f.widget<QTabWidget>(QStringLiteral("PageControl4"))->setCurrentIndex(0);   // "Certificado"
            passos(f);
        }));
        for (auto& d : depois) a.dialogos.naJanela(d);
        tela->sButton2->click();
    }
    static QString respostas(Tela& f) { return f.widget<QPlainTextEdit>(QStringLiteral("MemoResp"))->toPlainText(); }
    static void carrega(Certificado& c, const QString& pfx) { c.carregaArquivoPfx(pfx, QString::fromLatin1(PkiTeste::kSenha)); }
};

// The store: the certificates that open, one row each; the chosen serial is the one the engine loads.
TEST_F(CertificadoECF, RepositorioListadoEEscolhidoPeloNumeroDeSerie)
{
    QDir().mkpath(PastaCertificadosECF());
    QFile::copy(pki.pfxEmpresa, PastaCertificadosECF() + QStringLiteral("/empresa.pfx"));
    QFile::copy(pki.pfxOutraEmpresa, PastaCertificadosECF() + QStringLiteral("/outra.p12"));
    QFile lixo(PastaCertificadosECF() + QStringLiteral("/lixo.pfx"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("não é um certificado");
    lixo.close();
    Certificado outra;
    carrega(outra, pki.pfxOutraEmpresa);
    a.mudaConfiguracao(QStringLiteral("Certificado/Caminho"), QString());

    noPainel(
        [](Tela& f) {
            f.clica(QStringLiteral("SpeedButton1"));
            f.clica(QStringLiteral("btnSalvarConfig"));
            f.clica(QStringLiteral("btnCNPJ"));
            f.tecla(Qt::Key_Escape);
        },
        {Tela::roteiro([&outra](Tela& lista) {
            EXPECT_EQ(lista.titulos(QStringLiteral("StringGrid1")),
                      (QStringList{"Num.Série", "Razão Social", "CNPJ", "Validade", "Certificadora"}));
            EXPECT_EQ(lista.coluna(QStringLiteral("StringGrid1"), QStringLiteral("CNPJ")),
                      (QStringList{PkiTeste::kCnpjEmpresa, PkiTeste::kCnpjOutra}));
            EXPECT_EQ(lista.celula(QStringLiteral("StringGrid1"), 1, QStringLiteral("Validade")),
                      outra.validade().toString(QStringLiteral("dd/MM/yyyy")));
            lista.clicaCelula(QStringLiteral("StringGrid1"), 1, QStringLiteral("Razão Social"));
            lista.clica(QStringLiteral("OK"));
        })});
    EXPECT_EQ(LeConfiguracaoECF(ArquivoECFIni()).value(QStringLiteral("Certificado/NumSerie")), outra.numeroSerie());
    EXPECT_TRUE(a.dialogos.textos().contains(QLatin1String(PkiTeste::kCnpjOutra)));

    // Nothing of the serial in the store: the security layer says so.
    a.mudaConfiguracao(QStringLiteral("Certificado/NumSerie"), QStringLiteral("ABCDEF01"));
    noPainel([](Tela& f) {
        f.clica(QStringLiteral("btnCNPJ"));
        f.tecla(Qt::Key_Escape);
    });
    EXPECT_TRUE(a.dialogos.textos().last().contains(QStringLiteral("ABCDEF01 não encontrado no repositório")))
        << a.dialogos.textos().last().toStdString();

    // The store's certificate signs and speaks mutual TLS: the service status answers through it.
    Certificado empresa;
    carrega(empresa, pki.pfxEmpresa);
    a.mudaConfiguracao(QStringLiteral("Certificado/NumSerie"), empresa.numeroSerie().toLower());
    auto tela = a.abreTelaComStatus();
    EXPECT_EQ(tela->lblStatus->text(), QStringLiteral("Serviço em Operação"));
    EXPECT_FALSE(a.dialogos.textos().join(QLatin1Char('\n')).contains(QLatin1String(PkiTeste::kSenha)));
}

// The loaded certificate's details, the hashes and X.509 reading; the password appears nowhere.
TEST_F(CertificadoECF, DadosDoCertificadoHashEX509)
{
    Certificado c;
    carrega(c, pki.pfxEmpresa);
    QString assinado, resposta;
    noPainel([&](Tela& f) {
        for (const char* b : {"btnDataValidade", "btnNumSerie", "btnSubName", "btnCNPJ", "btnIssuerName"}) f.clica(QLatin1String(b));
        f.digita(QStringLiteral("edtHash"), QStringLiteral("abc"));
        f.marca(QStringLiteral("cbAssinar"), false);
        f.clica(QStringLiteral("btnSha256"));
        f.marca(QStringLiteral("cbAssinar"), true);
        f.clica(QStringLiteral("btnSha256"));
        assinado = respostas(f).split(QLatin1Char('\n')).value(1);
        f.widget<QPlainTextEdit>(QStringLiteral("memoDados"))->setPlainText(QString::fromLatin1(c.derBase64()));
        f.clica(QStringLiteral("btnX509"));
        resposta = respostas(f);
        f.tecla(Qt::Key_Escape);
    });
    const QStringList mostrados = a.dialogos.textos().mid(a.dialogos.textos().size() - 5);
    EXPECT_EQ(mostrados, (QStringList{c.validade().toString(QStringLiteral("dd/MM/yyyy")), c.numeroSerie(),
                                      c.nomeSujeito() + QStringLiteral("\n\nRazão Social: ") + c.razaoSocial(), PkiTeste::kCnpjEmpresa,
                                      c.emissor() + QStringLiteral("\n\nCertificadora: ") + c.nomeEmissor()}));
    EXPECT_TRUE(c.nomeSujeito().contains(c.razaoSocial()));
    const QStringList linhas = resposta.split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.size(), 7);
    EXPECT_EQ(linhas[0], QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));   // SHA-256("abc")
    EXPECT_EQ(linhas.mid(2), (QStringList{c.nomeEmissor(), c.razaoSocial(), PkiTeste::kCnpjEmpresa, c.nomeSujeito(), c.numeroSerie()}));

    // The signature is RSA over SHA-256 of the text, verified with the certificate's public key.
    const QByteArray assinatura = QByteArray::fromHex(assinado.toLatin1());
    ASSERT_EQ(assinatura.size(), EVP_PKEY_get_size(X509_get0_pubkey(c.x509())));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(c.x509()));
    EXPECT_EQ(EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(assinatura.constData()), size_t(assinatura.size()),
                               reinterpret_cast<const unsigned char*>("abc"), 3),
              1);
    EVP_MD_CTX_free(ctx);
    EXPECT_FALSE((a.dialogos.textos().join(QLatin1Char('\n')) + resposta).contains(QLatin1String(PkiTeste::kSenha)));
}

// No certificate: each tool shows the security layer's error. The HTTPS test goes without the
// client certificate (the mutual-TLS service refuses it) and the engine gets it back afterwards.
TEST_F(CertificadoECF, SemCertificadoEHttpsSemCertificadoDevolveOCertificado)
{
    const int antes = a.servico.mensagensRecebidas().size();
    noPainel([this](Tela& f) {
        static_cast<TformConfiguracaoNFCe*>(f.janela())->UrlTesteHttps = a.servico.url(QStringLiteral("NFeStatusServico4"));
        f.clica(QStringLiteral("btnHTTPS"));
        EXPECT_TRUE(respostas(f).isEmpty());
        f.clica(QStringLiteral("btnStatusServ"));   // the panel closes itself afterwards
    });
    EXPECT_EQ(a.dialogos.mensagens().size() >= 2 ? a.dialogos.mensagens()[a.dialogos.mensagens().size() - 2].icone : Dialogos::Icone::Nenhum,
              Dialogos::Icone::Erro);
    // The sale screen's status check and the panel's, both with the certificate; nothing without it.
    EXPECT_EQ(a.servico.mensagensRecebidas().size(), antes + 2);
    EXPECT_EQ(a.servico.ultimoServico(), QStringLiteral("NFeStatusServico4"));
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Configurações gravadas"));

    a.mudaConfiguracao(QStringLiteral("Certificado/Caminho"), QString());
    noPainel([](Tela& f) {
        for (const char* b : {"btnDataValidade", "btnSha256"}) f.clica(QLatin1String(b));
        f.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.textos().mid(a.dialogos.textos().size() - 2),
              (QStringList{QStringLiteral("Certificado digital não informado."), QStringLiteral("Certificado digital não informado.")}));
}

// The pickers: a folder typed that does not exist is created when the user agrees; the chosen
// folder and the certificate file go into their edits.
TEST_F(CertificadoECF, SeletoresDePastaEDeArquivo)
{
    const QString nova = a.pasta.filePath(QStringLiteral("xml/nfce"));
    const QString recusada = a.pasta.filePath(QStringLiteral("nao/criar"));
    const QString pfx = a.pasta.filePath(QStringLiteral("loja.pfx"));
    QFile::copy(pki.pfxEmpresa, pfx);
    const auto escolhe = [](const QString& caminho) {
        return Tela::roteiro([caminho](Tela& d) {
            d.digita(QStringLiteral("fileNameEdit"), caminho);
            d.tecla(Qt::Key_Return);
        });
    };
    a.dialogos.responde(Dialogos::Resposta::Nao).responde(Dialogos::Resposta::Sim);
    noPainel(
        [&](Tela& f) {
            f.widget<QTabWidget>(QStringLiteral("PageControl4"))->setCurrentIndex(4);   // "Arquivos"
            f.digita(QStringLiteral("edtPathEvento"), recusada);
            f.clica(QStringLiteral("sbtnPathEvento"));
            EXPECT_EQ(f.texto(QStringLiteral("edtPathEvento")), recusada);
            f.digita(QStringLiteral("edtPathNFe"), nova);
            f.clica(QStringLiteral("sbtnPathNFe"));
            EXPECT_EQ(f.texto(QStringLiteral("edtPathNFe")), nova);
            f.widget<QTabWidget>(QStringLiteral("PageControl4"))->setCurrentIndex(0);
            f.clica(QStringLiteral("sbtnCaminho"));
            EXPECT_EQ(f.texto(QStringLiteral("edtCaminho")), pfx);
            f.tecla(Qt::Key_Escape);
        },
        {[&nova](QDialog& d) {
             EXPECT_EQ(QDir(static_cast<QFileDialog&>(d).directory()).absolutePath(), QDir(nova).absolutePath());
             return Tela::roteiro([nova](Tela& t) {
                 t.digita(QStringLiteral("fileNameEdit"), nova);
                 t.tecla(Qt::Key_Return);
             })(d);
         },
         escolhe(pfx)});
    EXPECT_TRUE(QDir(nova).exists());
    EXPECT_FALSE(QDir(recusada).exists());
    EXPECT_EQ(a.dialogos.janelas().mid(a.dialogos.janelas().size() - 2), (QStringList{"dlgEscolha", "dlgEscolha"}));
}

// "F10 - ADM" holds the certificate, the CSC and the environment: a cashier signed in gets it only
// with an administrator's password; their own password is refused, a cancelled prompt opens nothing.
TEST_F(CertificadoECF, AdministracaoPedeASenhaDoAdministradorAoCaixa)
{
    sessao().IdUsuario = a.operador;
    auto tela = a.abreTelaComStatus();
    const auto paineis = [this] { return a.dialogos.janelas().count(QStringLiteral("formConfiguracaoNFCe")); };
    const auto antes = paineis();
    a.dialogos.digita(QStringLiteral("Caixa-2024"));
    tela->sButton2->click();
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Somente o administrador pode abrir a administração da NFC-e (F10 - ADM).")));
    a.dialogos.digita(std::nullopt);
    Tela(tela.get()).tecla(Qt::Key_F10);
    EXPECT_EQ(paineis(), antes);

    a.dialogos.digita(QStringLiteral("Gerente-2024"));
    a.dialogos.naJanela(Tela::roteiro([](Tela& f) {
        EXPECT_TRUE(f.visivel(QStringLiteral("Panel1")));
        f.tecla(Qt::Key_Escape);
    }));
    tela->sButton2->click();
    EXPECT_EQ(paineis(), antes + 1);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// A terminal without settings: "F10 - ADM" offers the NFC-e of layout 4.00 in homologation, the
// lists say what each choice is, and the schema folder follows the version until one is picked.
TEST_F(CertificadoECF, PadroesDeUmTerminalNovoENomesEmPortugues)
{
    QFile::remove(ArquivoECFIni());
    noPainel([](Tela& f) {
        EXPECT_EQ(f.texto(QStringLiteral("cbSSLLib")), QStringLiteral("Nenhuma"));
        f.widget<QTabWidget>(QStringLiteral("PageControl4"))->setCurrentIndex(1);   // "Geral"
        EXPECT_EQ(f.texto(QStringLiteral("cbModeloDF")), QStringLiteral("NFC-e (modelo 65)"));
        EXPECT_EQ(f.texto(QStringLiteral("cbVersaoDF")), QStringLiteral("4.00"));
        EXPECT_EQ(f.texto(QStringLiteral("cbFormaEmissao")), QStringLiteral("1 - Normal"));
        EXPECT_EQ(f.itens(QStringLiteral("cbFormaEmissao")).last(), QStringLiteral("9 - Contingência off-line"));
        const auto pasta = [&f] { return QDir::fromNativeSeparators(f.texto(QStringLiteral("edtPathSchemas"))); };
        EXPECT_EQ(QDir::cleanPath(pasta()), QDir::cleanPath(PastaSchemasPadrao(3)));
        EXPECT_TRUE(pasta().endsWith(QStringLiteral("Schemas/ve400")));
        f.escolhe(QStringLiteral("cbVersaoDF"), QStringLiteral("3.10"));
        EXPECT_TRUE(pasta().endsWith(QStringLiteral("Schemas/ve310"))) << pasta().toStdString();
        f.digita(QStringLiteral("edtPathSchemas"), QStringLiteral("/opt/schemas"));
        f.escolhe(QStringLiteral("cbVersaoDF"), QStringLiteral("4.00"));
        EXPECT_EQ(pasta(), QStringLiteral("/opt/schemas"));
        f.widget<QTabWidget>(QStringLiteral("PageControl4"))->setCurrentIndex(2);   // "WebService"
        EXPECT_EQ(f.texto(QStringLiteral("rgTipoAmb")), QStringLiteral("Homologação"));
        EXPECT_EQ(f.texto(QStringLiteral("cbSSLType")), QStringLiteral("Qualquer"));
        f.tecla(Qt::Key_Escape);
    });
    const ValoresECF v = LeConfiguracaoECF(ArquivoECFIni());
    EXPECT_EQ(Posicao(v, QStringLiteral("Geral"), QStringLiteral("ModeloDF")), 1);
    EXPECT_EQ(Posicao(v, QStringLiteral("Geral"), QStringLiteral("VersaoDF")), 3);
    EXPECT_EQ(Posicao(v, QStringLiteral("WebService"), QStringLiteral("Ambiente")), 1);
}

} // namespace
