/*
 * Drives the engine end to end against the fixture's test service: status query, synchronous,
 * asynchronous and zipped batches, refusals, kept envelopes and printing. A test adds documents
 * with the fixture helpers, makes a call on the engine, then compares the status fields of the web
 * service objects with what the service recorded as received and rejected. The file checks count
 * names under the docs folder, so they rely on that folder holding no matching copies when the
 * test starts. Error cases go through erroDe, which turns the thrown message into a string to
 * compare.
 */
#include "fiscal/nfe/codes/CodigosEvento.h"
#include "platform/core/ArquivoAtomico.h"
#include "tests/fiscal/nfe_ws/Ambiente.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace nfe;

namespace {

// Walks the whole tree below pasta, since the engine may file copies in subfolders. QDirIterator
// promises no order, so callers compare the size, or take the first entry where a single match is
// expected.
QStringList arquivos(const QString& pasta, const QString& filtro)
{
    QStringList r;
    QDirIterator it(pasta, {filtro}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        r.append(it.next());
    return r;
}

} // namespace

TEST_F(MotorNFe, StatusDoServicoEmOperacao)
{
    auto& s = motor.WebServices().StatusServico;
    ASSERT_TRUE(s.Executar()) << s.Msg.toStdString();
    EXPECT_EQ(s.cStat, 107);
    EXPECT_EQ(s.cUF, 35);
    EXPECT_EQ(servico.ultimoServico(), QStringLiteral("NFeStatusServico4"));
    // The request and the answer are kept, named by the time stamp and the service's prefixes.
    EXPECT_EQ(arquivos(caminho(QStringLiteral("docs")), QStringLiteral("*-ped-sta.xml")).size(), 1);
    // The wildcard also matches the request, because a name ending in -ped-sta.xml ends in
    // -sta.xml too: one request plus one answer makes 2.
    EXPECT_EQ(arquivos(caminho(QStringLiteral("docs")), QStringLiteral("*-sta.xml")).size(), 2);
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
}

TEST_F(MotorNFe, NFCeAutorizadaDeFormaSincronaGuardaONfeProc)
{
    // Needed for the counts below: with this switch on, the SOAP envelopes are stored beside the
    // plain messages, so each of the two patterns finds 2 files instead of 1.
    motor.Configuracoes().WebServices().Salvar = true;
    NotaFiscal& nota = adicionaNFCe();
    // The counter is not tied to this engine, so files written earlier would be included. Only the
    // difference across the call says something about this document.
    const qint64 sincronizadosAntes = ArquivoAtomico::ArquivosSincronizados();
    // The arguments after the batch number ask for printing and for a synchronous answer; a fourth
    // one, used further down, asks for the zipped form.
    ASSERT_TRUE(motor.Envia(QStringLiteral("1"), false, true)) << motor.WebServices().Enviar.Msg.toStdString();
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(nota.NFe.procNFe.cStat, 100);
    // The exchange copies (batch, answer and their envelopes) are kept but not forced to disk;
    // the document is, each time it is written (signed, then authorised).
    EXPECT_EQ(arquivos(caminho(QStringLiteral("docs")), QStringLiteral("*-env-lot*.xml")).size(), 2);
    EXPECT_EQ(arquivos(caminho(QStringLiteral("docs")), QStringLiteral("*-pro-lot*.xml")).size(), 2);
    EXPECT_EQ(ArquivoAtomico::ArquivosSincronizados() - sincronizadosAntes, 2);
    EXPECT_FALSE(nota.NFe.procNFe.nProt.isEmpty());
    // The digest returned in the protocol has to be the one in the signature, which ties the
    // authorisation to exactly the text that was signed.
    EXPECT_EQ(nota.NFe.procNFe.digVal, nota.NFe.signature.DigestValue);
    EXPECT_TRUE(nota.NFe.infNFeSupl.qrCode.contains(nota.NumID() + QStringLiteral("|2|2|")));
    // One synchronous exchange: no receipt query.
    EXPECT_EQ(servico.mensagensRecebidas().size(), 1);

    const QString arquivo = nota.CalcularNomeArquivoCompleto();
    ASSERT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();
    const QString proc = LeArquivo(arquivo);
    EXPECT_TRUE(proc.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\"")));
    EXPECT_TRUE(proc.contains(QStringLiteral("<nProt>") + nota.NFe.procNFe.nProt + QStringLiteral("</nProt>")));
    // Joining a closing and an opening tag in one search string proves that the parts touch:
    // infNFe, then the supplement, then the signature. A missing pair gives -1 and fails the test
    // on > 0.
    EXPECT_TRUE(proc.indexOf(QLatin1String("</infNFe><infNFeSupl>")) > 0 && proc.indexOf(QLatin1String("</infNFeSupl><Signature")) > 0);
    QString saida;
    // The saved file is checked, not the text in memory, so a change made while wrapping or
    // writing would show here. saida holds the checker's output for the failure message.
    EXPECT_TRUE(Xmlsec1Aceita(arquivo, QStringLiteral("infNFe"), &saida)) << saida.toStdString();

    // Read back from the file, the authorised document gives its protocol and key.
    TFisNFe leitor;
    ASSERT_TRUE(leitor.NotasFiscais.LoadFromFile(arquivo));
    EXPECT_EQ(leitor.NotasFiscais[0].NumID(), nota.NumID());
    EXPECT_EQ(leitor.NotasFiscais[0].NFe.procNFe.cStat, 100);
    EXPECT_EQ(leitor.NotasFiscais[0].NFe.total.ICMSTot.vNF, nota.NFe.total.ICMSTot.vNF);
    EXPECT_EQ(leitor.NotasFiscais[0].NomeArq, arquivo);
}

TEST_F(MotorNFe, NFeAssincronaRecebidaEmProcessamentoEAutorizada)
{
    // One answer of "still processing" comes before the result, which forces the engine to repeat
    // the receipt query: 1 batch + 2 queries = 3 messages.
    servico.defineConsultasEmProcessamento(1);
    NotaFiscal& nota = adicionaNFe();
    ASSERT_TRUE(motor.Envia(QStringLiteral("2"), false, false)) << motor.WebServices().Retorno.Msg.toStdString();
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
    // In asynchronous mode the sending step ends with a receipt number and no verdict on the
    // document; the outcome arrives later in Retorno.
    EXPECT_EQ(motor.WebServices().Enviar.cStat, 103);
    EXPECT_FALSE(motor.WebServices().Enviar.Recibo.isEmpty());
    // enviNFe, then the receipt twice: 105 (in processing), then 104 with the protocol.
    const QStringList msgs = servico.mensagensRecebidas();
    ASSERT_EQ(msgs.size(), 3);
    EXPECT_TRUE(msgs[0].startsWith(QLatin1String("<enviNFe")));
    EXPECT_TRUE(msgs[1].startsWith(QLatin1String("<consReciNFe")) && msgs[2].startsWith(QLatin1String("<consReciNFe")));
    // The batch answer is 104, yet Retorno ends with the status of the document itself, 100, so a
    // caller can test this one field.
    EXPECT_EQ(motor.WebServices().Retorno.cStat, 100);
    EXPECT_EQ(nota.NFe.procNFe.cStat, 100);
    EXPECT_TRUE(QFileInfo::exists(nota.CalcularNomeArquivoCompleto()));
    QString saida;
    EXPECT_TRUE(Xmlsec1Aceita(nota.CalcularNomeArquivoCompleto(), QStringLiteral("infNFe"), &saida)) << saida.toStdString();
}

TEST_F(MotorNFe, LoteAindaEmProcessamentoDepoisDasTentativas)
{
    // Far more pending answers than the attempts allowed, so the query loop can end only by its
    // own limit.
    servico.defineConsultasEmProcessamento(100);
    motor.Configuracoes().WebServices().SetTentativas(2);
    adicionaNFe();
    auto& ws = motor.WebServices();
    ws.Enviar.Lote = QStringLiteral("3");
    ASSERT_TRUE(ws.Enviar.Executar());
    // The two steps are run by hand here, so the receipt has to be carried from Enviar to Retorno
    // before the query; it identifies the batch being asked about.
    ws.Retorno.Recibo = ws.Enviar.Recibo;
    EXPECT_FALSE(ws.Retorno.Executar());
    EXPECT_EQ(ws.Retorno.cStat, 105);
    EXPECT_EQ(servico.mensagensRecebidas().size(), 1 + 3);   // Tentativas + 1 queries
}

TEST_F(MotorNFe, DocumentoAlteradoDepoisDeAssinadoERejeitado)
{
    NotaFiscal& nota = adicionaNFCe();
    nota.Assinar();
    // The signed text is changed (a value inside infNFe): the service must refuse it.
    nota.SetXML(nota.XMLAssinado.replace(QStringLiteral("<natOp>"), QStringLiteral("<natOp>X")));
    const QString erro = erroDe([&] { motor.WebServices().Envia(QStringLiteral("4"), true); });
    // The service's refusal reaches the caller as an exception whose text is the reason; the
    // numeric code stays readable in Enviar.cStat afterwards.
    EXPECT_EQ(erro, QStringLiteral("Rejeicao: Assinatura difere do calculado"));
    EXPECT_EQ(motor.WebServices().Enviar.cStat, 297);
    EXPECT_NE(nota.NFe.procNFe.cStat, 100);
    ASSERT_EQ(servico.rejeicoes().size(), 1);
    EXPECT_TRUE(servico.rejeicoes().first().startsWith(QLatin1String("297")));
}

TEST_F(MotorNFe, CertificadoDeOutraEmpresaNaoAssina)
{
    NotaFiscal& nota = adicionaNFCe();
    // This number has correct check digits, so it is refused for not matching the certificate. The
    // next one ends in 80 where the check digit arithmetic for 112223330001 gives 81, so it is
    // refused as an invalid number, with a different message.
    nota.NFe.Emit.CNPJCPF = QStringLiteral("45997418000153");
    EXPECT_EQ(erroDe([&] { nota.Assinar(); }), QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
    nota.NFe.Emit.CNPJCPF = QStringLiteral("11222333000180");
    EXPECT_TRUE(erroDe([&] { nota.Assinar(); }).startsWith(QStringLiteral("Erro CNPJ Documento: ")));
}

TEST_F(MotorNFe, LoteVazioOuGrandeDemaisNaoEEnviado)
{
    EXPECT_EQ(erroDe([&] { motor.Envia(QStringLiteral("1")); }), QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    // One more than the limit of 50. The documents are blank, and the error is still the one about
    // the quantity, not about their content.
    for (int i = 0; i < 51; ++i)
        motor.NotasFiscais.Add();
    EXPECT_EQ(erroDe([&] { motor.Envia(QStringLiteral("1")); }),
              QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51"));
    // Both refusals happen locally: no message has reached the service.
    EXPECT_TRUE(servico.mensagensRecebidas().isEmpty());
}

TEST_F(MotorNFe, LoteCompactadoEEnvioGenerico)
{
    NotaFiscal& nota = adicionaNFe();
    ASSERT_TRUE(motor.Envia(QStringLiteral("6"), false, true, true)) << motor.WebServices().Enviar.Msg.toStdString();
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(nota.NFe.procNFe.cStat, 100);
    // The zipped form goes to another operation of the service, so the action has to change along
    // with the content.
    EXPECT_TRUE(motor.WebServices().Enviar.SoapAction.endsWith(QLatin1String("/nfeAutorizacaoLoteZIP")));

    // A ready message to a given address and action: the SOAP body of the answer comes back.
    auto& g = motor.WebServices().EnvioWebService;
    // The address, the action and the message must all be set before Executar, as this object
    // builds none of them from the settings here.
    g.URLEnvio = servico.url(QStringLiteral("NFeStatusServico4"));
    g.SoapActionEnvio = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
    g.XMLEnvio = QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                                "<xServ>STATUS</xServ></consStatServ>");
    ASSERT_TRUE(g.Executar());
    // The test never sets versao; the same value stands in the versao attribute of the message.
    EXPECT_EQ(g.versao, QStringLiteral("4.00"));
    EXPECT_TRUE(g.RetWS.contains(QLatin1String("<cStat>107</cStat>")));
}

TEST_F(MotorNFe, EnvelopesGuardadosQuandoPedido)
{
    motor.Configuracoes().WebServices().Salvar = true;
    ASSERT_TRUE(motor.WebServices().StatusServico.Executar());
    // As with the plain copies, this pattern also takes in the -ped-sta-soap.xml name, hence 2
    // here and 1 for the narrower pattern.
    EXPECT_EQ(arquivos(caminho(QStringLiteral("docs")), QStringLiteral("*-sta-soap.xml")).size(), 2);   // request and answer
    EXPECT_EQ(arquivos(caminho(QStringLiteral("docs")), QStringLiteral("*-ped-sta-soap.xml")).size(), 1);
    const QString envelope = LeArquivo(arquivos(caminho(QStringLiteral("docs")), QStringLiteral("*-ped-sta-soap.xml")).first());
    // Layout 4.00: no SOAP header, the body element in the service's namespace.
    EXPECT_TRUE(envelope.contains(QLatin1String("\"><soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">")))
        << envelope.toStdString();
    EXPECT_FALSE(envelope.contains(QLatin1String("Header")));

    // Two switches are involved: Geral covers the plain messages and WebServices the envelopes.
    // Both have to be off before a call leaves no file behind.
    motor.Configuracoes().Geral().Salvar = false;
    motor.Configuracoes().WebServices().Salvar = false;
    // Copies from the first call are still in the folder, so the count is compared with this
    // baseline and not with zero.
    const int antes = arquivos(caminho(QStringLiteral("docs")), QStringLiteral("*.xml")).size();
    ASSERT_TRUE(motor.WebServices().StatusServico.Executar());
    EXPECT_EQ(arquivos(caminho(QStringLiteral("docs")), QStringLiteral("*.xml")).size(), antes);
}

namespace {

// A printing component that records what it was asked to print.
struct DanfeRegistro : TFisDFeDANFeReport {
    // Entries are kept in call order: the document key, a fixed word for the other reports, or
    // "todas" when the engine passes no document.
    QStringList impressos;
    TTipoImpressao TipoDANFE() const override { return TTipoImpressao::tiNFCe; }
    void ImprimirDANFE(NotaFiscal* n) override { impressos.append(n ? n->NumID() : QStringLiteral("todas")); }
    QString ImprimirDANFEPDF(NotaFiscal*) override { return QStringLiteral("x.pdf"); }
    void ImprimirEVENTO() override { impressos.append(QStringLiteral("evento")); }
    void ImprimirINUTILIZACAO() override { impressos.append(QStringLiteral("inutilizacao")); }
};

} // namespace

TEST_F(MotorNFe, ImpressaoPeloComponenteLigado)
{
    NotaFiscal& semDanfe = adicionaNFCe();
    // With no component linked, printing raises an error instead of doing nothing, and the wording
    // follows the kind of print: DANFCe for this NFC-e, DANFE for the event.
    EXPECT_EQ(erroDe([&] { semDanfe.ImprimeDanfe(); }), QStringLiteral("Componente DANFCe não associado."));
    EXPECT_EQ(erroDe([&] { motor.ImprimeEvento(); }), QStringLiteral("Componente DANFE não associado."));
    {
        // The inner block ends the component's life before the engine's, which is what the check
        // after it depends on.
        DanfeRegistro danfe;
        motor.SetDANFE(&danfe);
        // Linking works both ways: setting the component on the engine also gives the component
        // its pointer back to the engine.
        EXPECT_EQ(danfe.FisNFe(), &motor);
        ASSERT_TRUE(motor.Envia(QStringLiteral("8"), true, true));
        EXPECT_EQ(danfe.impressos, QStringList{semDanfe.NumID()});   // printed once authorised
        motor.ImprimeInutilizacao();
        EXPECT_EQ(danfe.impressos.last(), QStringLiteral("inutilizacao"));
    }
    EXPECT_EQ(motor.DANFE(), nullptr);   // the component went away: the link is cleared
}
