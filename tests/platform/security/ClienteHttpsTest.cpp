#include "platform/security/Certificado.h"
#include "platform/security/ClienteHttps.h"
#include "platform/security/ErroSeguranca.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"

#include <QTemporaryDir>
#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

const QByteArray kStatus =
    "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
    "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
    "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>"
    "</nfeDadosMsg></soap12:Body></soap12:Envelope>";

struct ClienteHttps_ : ::testing::Test {
    ServicoSefaz servico{900};
    Certificado cert;
    RequisicaoHttps req;

    void SetUp() override
    {
        cert.carregaArquivoPfx(PkiTeste::instancia().pfxEmpresa, QString::fromLatin1(PkiTeste::kSenha));
        req.url = servico.url(QStringLiteral("NFeStatusServico4"));
        req.corpo = kStatus;
        req.certificado = &cert;
        req.pastaCertificadosCA = PkiTeste::instancia().pastaCA;
        req.tempoLimiteMs = 30000;   // generous: the machine may be busy; the time-out test sets its own
    }

    ErroTransporte falha()
    {
        try {
            ClienteHttps::envia(req);
        } catch (const ErroTransporte& e) {
            return e;
        }
        ADD_FAILURE() << "a troca deveria falhar";
        return ErroTransporte({}, 0, 0);
    }
};

} // namespace

TEST_F(ClienteHttps_, TlsMutuoComOCertificadoDoCliente)
{
    const RespostaHttps r = ClienteHttps::envia(req);
    EXPECT_EQ(r.codigoHttp, 200);
    EXPECT_TRUE(r.corpo.contains("<cStat>107</cStat>")) << r.corpo.constData();
}

TEST_F(ClienteHttps_, ConexaoMantidaSoServeAQuemAAbririaIgual)
{
    // Calls made the same way share one connection (one handshake for a batch).
    ASSERT_EQ(ClienteHttps::envia(req).codigoHttp, 200);
    ASSERT_EQ(ClienteHttps::envia(req).codigoHttp, 200);
    ASSERT_EQ(servico.portasClientes().size(), 2);
    EXPECT_EQ(servico.portasClientes().at(0), servico.portasClientes().at(1));

    // A request the kept connection would not have been opened for never rides on it: without a
    // client certificate, with a certificate the server does not trust, or trusting other roots.
    const RequisicaoHttps original = req;
    req.certificado = nullptr;
    EXPECT_NE(falha().codigoInterno(), 0);
    Certificado estranho;
    estranho.carregaArquivoPfx(PkiTeste::instancia().pfxOutraCA, QString::fromLatin1(PkiTeste::kSenha));
    req.certificado = &estranho;
    EXPECT_NE(falha().codigoInterno(), 0);
    QTemporaryDir vazia;
    req = original;
    req.pastaCertificadosCA = vazia.path();
    EXPECT_TRUE(falha().mensagem().startsWith(QStringLiteral("Nenhum certificado de autoridade certificadora")));

    // The original way still finds its connection.
    req = original;
    ASSERT_EQ(ClienteHttps::envia(req).codigoHttp, 200);
    EXPECT_EQ(servico.portasClientes().size(), 3);
    EXPECT_EQ(servico.portasClientes().last(), servico.portasClientes().first());
}

TEST_F(ClienteHttps_, ServidorNaoConfiavelOuClienteDeOutraACSaoRecusados)
{
    // Roots that do not include the server's CA: the server is not trusted (no silent fallback).
    QTemporaryDir vazia;
    req.pastaCertificadosCA = vazia.path();
    EXPECT_TRUE(falha().mensagem().startsWith(QStringLiteral("Nenhum certificado de autoridade certificadora")));
    req.pastaCertificadosCA = QString();   // system roots: the test CA is not among them
    EXPECT_NE(falha().codigoInterno(), 0);

    // A client certificate the server does not trust, or none at all.
    req.pastaCertificadosCA = PkiTeste::instancia().pastaCA;
    Certificado estranho;
    estranho.carregaArquivoPfx(PkiTeste::instancia().pfxOutraCA, QString::fromLatin1(PkiTeste::kSenha));
    req.certificado = &estranho;
    EXPECT_NE(falha().codigoInterno(), 0);
    req.certificado = nullptr;
    EXPECT_NE(falha().codigoInterno(), 0);
}

TEST_F(ClienteHttps_, TempoEsgotadoErroHttpEFalhaSoap)
{
    servico.defineFalha(ServicoSefaz::Falha::TempoEsgotado);
    req.tempoLimiteMs = 300;
    const ErroTransporte e = falha();
    EXPECT_TRUE(e.tempoEsgotado());
    EXPECT_EQ(e.mensagem(), QStringLiteral("Tempo limite de 300 ms esgotado aguardando a resposta de ") + req.url);

    req.tempoLimiteMs = 30000;
    servico.defineFalha(ServicoSefaz::Falha::Http500);
    const ErroTransporte h = falha();
    EXPECT_EQ(h.codigoHttp(), 500);
    EXPECT_EQ(h.mensagem(), QStringLiteral("Erro HTTP 500 ao acessar ") + req.url);

    // A SOAP fault is an answer (status 500 with an envelope): the caller reads it.
    servico.defineFalha(ServicoSefaz::Falha::SoapFault);
    const RespostaHttps r = ClienteHttps::envia(req);
    EXPECT_EQ(r.codigoHttp, 500);
    EXPECT_TRUE(r.corpo.contains("soap:Fault"));

    req.url = QStringLiteral("http://127.0.0.1:%1/ws/x").arg(servico.porta());   // plain HTTP is never used
    EXPECT_NE(falha().codigoInterno(), 0);
}

TEST_F(ClienteHttps_, RespostaGrandeDemaisEhRecusada)
{
    req.limiteResposta = 64;
    const ErroTransporte e = falha();
    EXPECT_EQ(e.mensagem(), QStringLiteral("A resposta de %1 passou do limite de 0 MB e foi recusada.").arg(req.url));
    req.limiteResposta = 1024 * 1024;
    EXPECT_EQ(ClienteHttps::envia(req).codigoHttp, 200);
}

TEST_F(ClienteHttps_, SenhaDoProxySoViajaCifradaOuComPermissao)
{
    // a proxy reached in clear: the password is not sent, nothing is even tried
    req.proxyHost = QStringLiteral("127.0.0.1");
    req.proxyPorta = QStringLiteral("9");
    req.proxyUsuario = QStringLiteral("usuario");
    req.proxySenha = QStringLiteral("segredo");
    ErroTransporte e = falha();
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("sem criptografia"))) << e.mensagem().toStdString();
    EXPECT_EQ(e.codigoInterno(), int(CURLE_LOGIN_DENIED));
    // allowed by the settings: it is tried (and fails here, no proxy listens on port 9)
    req.proxySenhaSemTls = true;
    e = falha();
    EXPECT_NE(e.codigoInterno(), int(CURLE_LOGIN_DENIED));
    EXPECT_FALSE(e.mensagem().contains(QStringLiteral("sem criptografia")));
    // without a user there is nothing to protect
    req.proxySenhaSemTls = false;
    req.proxyUsuario.clear();
    EXPECT_NE(falha().codigoInterno(), int(CURLE_LOGIN_DENIED));
}
