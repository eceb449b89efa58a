/*
 * Drives the engine's service calls (number voiding, key query, registration and CSC queries,
 * document distribution, status) against a local test service and checks the outcome on the
 * engine's own objects. The fixture supplies motor, the engine, and servico, which keeps the
 * messages it received and the ones it rejected and can be told to fail. Calls expected to throw
 * run inside erroDe, which hands back the exception's text, empty when nothing was thrown. Answers
 * stay on the objects reached through WebServices(), so a status code can be read even after a
 * failed call. Compression is tested directly, without the engine.
 */
#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/ws/Compactacao.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/fiscal/nfe_ws/Ambiente.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace nfe;

TEST_F(MotorNFe, InutilizacaoAssinadaGuardadaERepetidaRecusada)
{
    auto& ws = motor.WebServices();
    // The CNPJ goes in punctuated and the year with four digits; the ID checked below shows both
    // reduced to the form the request needs.
    ws.Inutiliza(QStringLiteral("11.222.333/0001-81"), QStringLiteral("Numeracao pulada por falha no sistema"), 2024, 55, 1, 10, 20);
    // Checked ahead of the status so that, when the service refuses the message, its reasons are
    // printed with the failure.
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ws.Inutilizacao.cStat, 102);
    // Built from the arguments at fixed widths: state 35, year 24, CNPJ 11222333000181, model 55,
    // series 001, then 000000010 and 000000020 for the range 10 to 20. A change in padding or
    // order alters the signed identifier.
    EXPECT_EQ(ws.Inutilizacao.ID, QStringLiteral("ID35241122233300018155001000000010000000020"));
    ASSERT_TRUE(QFileInfo::exists(ws.Inutilizacao.NomeArquivo)) << ws.Inutilizacao.NomeArquivo.toStdString();
    QString saida;
    // An external tool verifies the signature, so the engine's signing is not judged by its own
    // code. It is told the element that carries the Id, infInut, to resolve the signature's
    // reference.
    EXPECT_TRUE(Xmlsec1Aceita(ws.Inutilizacao.NomeArquivo, QStringLiteral("infInut"), &saida)) << saida.toStdString();

    // The stored voiding file reads back with the request's data and the answer.
    TinutNFe lido;
    ASSERT_TRUE(lido.LeArquivoXml(ws.Inutilizacao.NomeArquivo));
    EXPECT_EQ(lido.ID, ws.Inutilizacao.ID);
    EXPECT_EQ(lido.RetInutNFe.cStat, 102);
    EXPECT_EQ(lido.RetInutNFe.nProt, ws.Inutilizacao.Protocolo);
    EXPECT_EQ(lido.Justificativa, QStringLiteral("Numeracao pulada por falha no sistema"));

    // The same range again: 563, the joined file is still written, and the call fails with the reason.
    EXPECT_EQ(erroDe([&] { ws.Inutiliza(QStringLiteral("11222333000181"), QStringLiteral("Numeracao pulada por falha no sistema"), 2024, 55, 1, 10, 20); }),
              QStringLiteral("Rejeicao: Ja existe pedido de Inutilizacao com a mesma faixa de inutilizacao"));
    // The exception does not wipe the answer: the refusal code remains readable on the object
    // after the call has thrown.
    EXPECT_EQ(ws.Inutilizacao.cStat, 563);
}

TEST_F(MotorNFe, InutilizacaoRecusadaAntesDeEnviar)
{
    auto& ws = motor.WebServices();
    struct Caso { QString cnpj, just; int modelo, ini, fim; QString erro; };
    // Each row breaks one rule and leaves the other arguments valid, so the expected text can come
    // from that rule alone. The short reason has 16 characters with its blanks but 12 once
    // trimmed, so it is refused only if trimming happens before the minimum of 15 is applied. The
    // blank reason gets the message for a missing text, not the one for a short text.
    const Caso casos[] = {
        {QStringLiteral("11.222.333/0001-80"), QStringLiteral("Justificativa suficiente"), 55, 1, 2, QStringLiteral("CNPJ: 11222333000180, inválido.")},
        {QStringLiteral("11222333000181"), QStringLiteral("   curta demais "), 55, 1, 2,
         QStringLiteral("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres")},
        {QStringLiteral("11222333000181"), QStringLiteral("  "), 55, 1, 2,
         QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica")},
        {QStringLiteral("11222333000181"), QStringLiteral("Justificativa suficiente"), 57, 1, 2, QStringLiteral("Modelo Inválido: 57")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.erro.toStdString());
        // The same object serves every row, so the reason is emptied to keep a text from one row
        // out of the next.
        ws.Inutilizacao.Justificativa.clear();
        EXPECT_EQ(erroDe([&] { ws.Inutiliza(c.cnpj, c.just, 24, c.modelo, 1, c.ini, c.fim); }), c.erro);
    }
    // A range running backwards is an alert of the request: nothing is sent.
    EXPECT_TRUE(erroDe([&] { ws.Inutiliza(QStringLiteral("11222333000181"), QStringLiteral("Justificativa suficiente"), 24, 55, 1, 20, 10); })
                    .contains(QStringLiteral("O numero final não pode ser menor que o inicial")));
    // Covers all five calls above, the four rows and the backward range: each must be refused
    // before anything reaches the service.
    EXPECT_TRUE(servico.mensagensRecebidas().isEmpty());
}

TEST_F(MotorNFe, ConsultaDeChaveAutorizadaEDesconhecida)
{
    NotaFiscal& nota = adicionaNFCe();
    ASSERT_TRUE(motor.Envia(QStringLiteral("1"), false, true));
    // Key and protocol are copied now because the query below empties the list of notes, after
    // which nota must no longer be read.
    const QString chave = nota.NumID();
    const QString protocolo = nota.NFe.procNFe.nProt;
    ASSERT_TRUE(motor.Consulta(chave));   // a given key empties the list first
    auto& c = motor.WebServices().Consulta;
    EXPECT_EQ(c.cStat, 100);
    EXPECT_EQ(c.Protocolo, protocolo);
    EXPECT_TRUE(motor.NotasFiscais.isEmpty());

    QString outra = chave;
    // Position 30 lies in the nine digits of the note's number. The choice between 9 and 8
    // guarantees a different digit, while the old check digit stays, so the key is refused when it
    // is set, before any query.
    outra[30] = outra[30] == QLatin1Char('9') ? QLatin1Char('8') : QLatin1Char('9');
    EXPECT_EQ(erroDe([&] { c.SetNFeChave(outra); }), QStringLiteral("Chave \"") + outra + QStringLiteral("\" inválida."));
    // A well-formed key for a note the service never received: 25 leading digits, a number of nine
    // nines, and the 9 digits from position 34 make 43, and the computed check digit completes the
    // 44. Without recomputing it, the key would fail validation and never reach the service.
    QString desconhecida = chave.left(25) + QStringLiteral("999999999") + chave.mid(34, 9);
    int dv = 0;
    CalcularDigitoChave(dv, desconhecida);
    c.SetNFeChave(desconhecida + QString::number(dv));
    // An unknown note is an answer, not a breakdown of the exchange: Executar returns false
    // without throwing, and the code tells why.
    EXPECT_FALSE(c.Executar());
    EXPECT_EQ(c.cStat, 217);
}

TEST_F(MotorNFe, ConsultaCadastroStatusECsc)
{
    auto& cad = motor.WebServices().ConsultaCadastro;
    cad.UF = QStringLiteral("SP");
    cad.IE = QStringLiteral("111111111111");
    // Defining the CNPJ clears the IE set just before, so the query carries a single identifier.
    // The order matters here: the IE has to be filled first for the clearing to be seen.
    cad.DefineCNPJ(QStringLiteral("11222333000181"));
    EXPECT_TRUE(cad.IE.isEmpty());
    ASSERT_TRUE(cad.Executar()) << cad.Msg.toStdString();
    EXPECT_EQ(cad.cStat, 111);
    ASSERT_EQ(cad.RetConsCad->InfCad.Count(), 1);
    EXPECT_EQ(cad.RetConsCad->InfCad[0].xNome, QStringLiteral("EMPRESA TESTE LTDA"));
    // The postal code is held as a number, so 01001-000 loses its leading zero and becomes
    // 1001000.
    EXPECT_EQ(cad.RetConsCad->InfCad[0].CEP, 1001000);

    auto& csc = motor.WebServices().AdministrarCSCNFCe;
    // The first eight digits of the CNPJ used elsewhere, 11222333000181, without branch and check
    // digits.
    csc.RaizCNPJ = QStringLiteral("11222333");
    ASSERT_TRUE(csc.Executar());
    EXPECT_EQ(csc.retAdmCSCNFCe->dadosCsc[0].idCsc, 1);
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
}

TEST_F(MotorNFe, DistribuicaoDescompactaEGuardaPorTipo)
{
    const QString chave = QStringLiteral("35240145997418000153550010000000071000000078");
    // The event's Id needs the sequence 01 right after the key, but "%101" in the template would
    // be read by arg() as marker %10 followed by 1. The key is therefore filled in first and the
    // 01 added by replace(), whose search text includes "ID210210" so that the other copies of the
    // key stay untouched.
    servico.defineDocumentosDistribuicao({
        {QStringLiteral("resNFe_v1.01.xsd"),
         QStringLiteral("<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>%1</chNFe><CNPJ>45997418000153</CNPJ>"
                        "<xNome>FORNECEDOR &amp; CIA</xNome><IE>123456789012</IE><dhEmi>2024-01-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF>"
                        "<vNF>150.00</vNF><digVal>abc=</digVal><dhRecbto>2024-01-10T10:00:05-03:00</dhRecbto><nProt>135240000000001</nProt>"
                        "<cSitNFe>1</cSitNFe></resNFe>").arg(chave).toUtf8()},
        {QStringLiteral("procEventoNFe_v1.00.xsd"),
         QStringLiteral("<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
                        "<infEvento Id=\"ID210210%1\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>%1</chNFe>"
                        "<dhEvento>2024-01-11T08:00:00-03:00</dhEvento><tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento>"
                        "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Ciencia da Operacao</descEvento></detEvento>"
                        "</infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN</verAplic><cOrgao>91</cOrgao>"
                        "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>%1</chNFe><tpEvento>210210</tpEvento>"
                        "<nSeqEvento>1</nSeqEvento><dhRegEvento>2024-01-11T08:00:01-03:00</dhRegEvento><nProt>891240000000002</nProt>"
                        "</infEvento></retEvento></procEventoNFe>").arg(chave).replace(QStringLiteral("ID210210") + chave, QStringLiteral("ID210210") + chave + QStringLiteral("01")).toUtf8()},
    });
    ASSERT_TRUE(motor.DistribuicaoDFe(35, QStringLiteral("11222333000181"), QStringLiteral("0"), QString(), QString()));
    auto& d = motor.WebServices().DistribuicaoDFe;
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
    // Stops the test on a wrong count, since the lines below index the documents.
    ASSERT_EQ(d.retDistDFeInt->docZip.Count(), 2);
    EXPECT_EQ(d.retDistDFeInt->docZip[0].resDFe.xNome, QStringLiteral("FORNECEDOR & CIA"));
    // The documents handed to the service have no XML declaration; the engine's stored text must
    // have one.
    EXPECT_TRUE(d.retDistDFeInt->docZip[0].XML.startsWith(QLatin1String("<?xml")));
    // The list names both documents, including the one not written to disk. The summary is named
    // by its key, the event by its type, key and two-digit sequence.
    EXPECT_EQ(d.ListaArqs, (QStringList{chave + QStringLiteral("-resNFe.xml"), QStringLiteral("210210") + chave + QStringLiteral("01-procEventoNFe.xml")}));
    // Events are saved only when asked: here only the document summary is on disk.
    QStringList gravados;
    // The patterns also match event files, so one saved without being asked for would appear in
    // the result and fail the comparison.
    for (QDirIterator it(caminho(QStringLiteral("docs")), {QStringLiteral("*-res*.xml"), QStringLiteral("*-procEventoNFe.xml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        gravados.append(QFileInfo(it.next()).fileName());
    EXPECT_EQ(gravados, QStringList{chave + QStringLiteral("-resNFe.xml")});

    servico.defineDocumentosDistribuicao({});
    // No documents found still counts as a successful call: the result is true and code 137
    // carries the news.
    EXPECT_TRUE(motor.DistribuicaoDFe(35, QStringLiteral("11222333000181"), QStringLiteral("2"), QString(), QString()));
    EXPECT_EQ(d.retDistDFeInt->cStat, 137);
}

TEST(Compactacao, LimiteDeTamanhoEDadosInvalidos)
{
    // Four mebibytes of one letter shrink to under 100 KiB, a ratio above 40. The round trip also
    // shows that the default ceiling admits at least this size, while the explicit limit of 1 MiB
    // must throw.
    const QByteArray grande(4 * 1024 * 1024, 'a');
    const QByteArray z = CompactaGzip(grande);
    EXPECT_LT(z.size(), 100 * 1024);
    EXPECT_EQ(Descompacta(z), grande);
    EXPECT_THROW(Descompacta(z, 1024 * 1024), std::runtime_error);   // a bomb stops at the ceiling
    // The two gzip signature bytes followed by junk: recognising the format is not enough, the
    // contents must decode too. The stream cut in half below must throw as well, not return the
    // part already expanded.
    EXPECT_THROW(Descompacta(QByteArray("\x1f\x8b lixo", 7)), std::runtime_error);
    EXPECT_THROW(Descompacta(z.left(z.size() / 2)), std::runtime_error);
}

// Each failure of the exchange ends in the engine's exception with the service's text in front.
TEST_F(MotorNFe, FalhasDaComunicacaoTemMensagemPropria)
{
    auto& s = motor.WebServices().StatusServico;
    const QString url = servico.url(QStringLiteral("NFeStatusServico4"));
    const QString inativo = QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n");

    // A short limit keeps the wait brief and also appears in the expected message.
    motor.Configuracoes().WebServices().SetTimeOut(300);
    servico.defineFalha(ServicoSefaz::Falha::TempoEsgotado);
    EXPECT_EQ(erroDe([&] { s.Executar(); }), inativo + QStringLiteral("Tempo limite de 300 ms esgotado aguardando a resposta de ") + url);

    // The long limit returns so that the next failures are reported for what they are and not as
    // timeouts.
    motor.Configuracoes().WebServices().SetTimeOut(30000);
    servico.defineFalha(ServicoSefaz::Falha::Http500);
    EXPECT_EQ(erroDe([&] { s.Executar(); }), inativo + QStringLiteral("Erro HTTP 500 ao acessar ") + url);

    servico.defineFalha(ServicoSefaz::Falha::SoapFault);
    const QString soap = erroDe([&] { s.Executar(); });
    // The raw reply follows the engine's text, which keeps the service's own fault readable in the
    // message.
    EXPECT_TRUE(soap.startsWith(inativo + QStringLiteral("Erro ao obter resposta do webservice.\r\n<?xml"))) << soap.toStdString();
    EXPECT_TRUE(soap.contains(QLatin1String("soap:Fault")));

    // A log handler that deals with the error turns the failure into a false result.
    QStringList log;
    // Only messages starting with "ERRO: " are marked as handled; ordinary entries, such as the
    // start of a call, pass through the same handler. The SOAP fault set earlier is still in
    // force, so the next call fails again, this time without throwing.
    motor.OnGerarLog = [&](const QString& m, bool& tratado) {
        log.append(m);
        tratado = m.startsWith(QLatin1String("ERRO: "));
    };
    EXPECT_FALSE(s.Executar());
    EXPECT_TRUE(log.contains(QStringLiteral("Inicio TNFeStatusServico")));
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("ERRO: ") + inativo));
}

TEST_F(MotorNFe, TentativasPedidasPeloTratadorSaoLimitadas)
{
    servico.defineFalha(ServicoSefaz::Falha::Http500);
    int chamadas = 0;
    motor.OnTransmitError = [&](long http, int, const QString&, const QString&, const QString&, bool& repetir, bool&) {
        EXPECT_EQ(http, 500);
        ++chamadas;
        repetir = true;   // a handler that always asks again
    };
    EXPECT_FALSE(erroDe([&] { motor.WebServices().StatusServico.Executar(); }).isEmpty());
    // The handler runs once per failed attempt, so its count equals the ceiling even though it
    // always asks to repeat; after that the error is thrown as usual.
    EXPECT_EQ(chamadas, motor.WebServices().StatusServico.MaximoTentativasEnvio);
}

TEST_F(MotorNFe, CertificadoVencidoNaoEnvia)
{
    motor.Configuracoes().Certificados().SetArquivoPFX(PkiTeste::instancia().pfxVencido);
    // The expected text uses yesterday's date, so the expired certificate must have been issued
    // with that end date relative to the day of the run.
    const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString erro = erroDe([&] { motor.WebServices().StatusServico.Executar(); });
    EXPECT_TRUE(erro.endsWith(QStringLiteral("Data de Validade do Certificado já expirou: ") + ontem)) << erro.toStdString();
    // The expiry check comes before sending: no message may have reached the service.
    EXPECT_TRUE(servico.mensagensRecebidas().isEmpty());
    motor.Configuracoes().Certificados().VerificarValidade = false;
    // Without the check the request goes; the service then judges the certificate itself.
    erroDe([&] { motor.WebServices().StatusServico.Executar(); });
}
