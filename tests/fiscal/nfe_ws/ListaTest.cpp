/*
 * Checks what the document list and its helpers do with a document once it exists: joining it with
 * its protocol, signing, validating, loading, exporting, mailing and building its contingency and
 * QR code data. The ProcNFe and Contingencia tests run without the MotorNFe fixture, while the
 * others use its engine, its test service and its working folder. Several tests load the result
 * into a second TFisNFe, so that what is read can come only from the text and not from the engine
 * that wrote it. Expected texts are mostly compared whole, so a change of wording or of field
 * order shows up here.
 */
#include "fiscal/nfe/lista/ProcNFe.h"
#include "tests/fiscal/nfe/Amostras.h"
#include "tests/fiscal/nfe_ws/Ambiente.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/support/ServidorSmtp.h"

#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>

using namespace nfe;

namespace {

// Returns the path of the new file. The local QFile is closed when the function ends, so the
// content is on disk before the caller reads it.
QString grava(const QTemporaryDir& d, const QString& nome, const QString& texto)
{
    QFile f(d.filePath(nome));
    f.open(QIODevice::WriteOnly);
    f.write(texto.toUtf8());
    return f.fileName();
}

// The smallest document the join needs: the key in its Id is what selects the protocol.
const QString kNFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                    "<infNFe Id=\"NFe35240111222333000181550010000000011000000017\" versao=\"4.00\"><ide/></infNFe></NFe>");

QString prot(const QString& chave, const QString& nProt)
{
    // Passing both values to one arg() call replaces the markers in a single pass, so neither
    // value can be mistaken for a marker.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><nProt>%2</nProt><cStat>100</cStat></infProt></protNFe>").arg(chave, nProt);
}

} // namespace

TEST(ProcNFe, ProtocoloDoReciboPelaChave)
{
    QTemporaryDir d;
    TProcNFe p;
    p.Versao = QStringLiteral("4.00");
    p.ArquivoNFe = grava(d, QStringLiteral("nfe.xml"), kNFe);
    // The first protocol belongs to another key and the second to this document, so taking the
    // first group without comparing keys would yield number 111.
    p.ArquivoRetConsReci = grava(d, QStringLiteral("rec.xml"),
                                 QStringLiteral("<retConsReciNFe>") + prot(QStringLiteral("352401112223330001815500100000000210000000X"), QStringLiteral("111"))
                                     + prot(QStringLiteral("35240111222333000181550010000000011000000017"), QStringLiteral("135240000000099"))
                                     + QStringLiteral("</retConsReciNFe>"));
    ASSERT_TRUE(GerarNFeProc(p)) << p.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    const QString proc = p.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(proc.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe xmlns")));
    // The chosen protocol is copied unchanged and stands last, straight after the document.
    EXPECT_TRUE(proc.endsWith(prot(QStringLiteral("35240111222333000181550010000000011000000017"), QStringLiteral("135240000000099")) + QStringLiteral("</nfeProc>")));

    // No protocol for the key: one alert per group passed over, and no output.
    TProcNFe q;
    q.ArquivoNFe = p.ArquivoNFe;
    // Neither key, 1 nor 2, is the document's, so both groups are passed over and two alerts
    // remain.
    q.ArquivoRetConsReci = grava(d, QStringLiteral("rec2.xml"), QStringLiteral("<r>") + prot(QStringLiteral("1"), QStringLiteral("1")) + prot(QStringLiteral("2"), QStringLiteral("2")) + QStringLiteral("</r>"));
    EXPECT_FALSE(GerarNFeProc(q));
    EXPECT_EQ(q.Gerador.ListaDeAlertas.size(), 2);
    EXPECT_TRUE(q.Gerador.ArquivoFormatoXML.isEmpty());
}

TEST(ProcNFe, ProtocoloDosProprioCamposEscapaOsTextos)
{
    QTemporaryDir d;
    // Dates are written below, so the time zone is fixed to keep the result the same on every
    // machine.
    amostras::fixaFusoHorario();
    TProcNFe p;
    p.ArquivoNFe = grava(d, QStringLiteral("nfe.xml"), kNFe);
    p.Versao = QStringLiteral("2.00");
    // No receipt file is given, so the protocol is built from these fields. The value already
    // starts with ID and goes into the Id attribute as it stands.
    p.nProt = QStringLiteral("ID135240000000001");
    p.verAplic = QStringLiteral("SP_NFE");
    p.dhRecbto = EncodeDateTime(2024, 1, 10, 10, 0, 0);
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado & conferido");
    ASSERT_TRUE(GerarNFeProc(p));
    const QString proc = p.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(proc.contains(QStringLiteral("<infProt Id=\"ID135240000000001\">")));
    EXPECT_TRUE(proc.contains(QStringLiteral("<dhRecbto>2024-01-10T10:00:00</dhRecbto>")));   // 2.00: no offset
    EXPECT_TRUE(proc.contains(QStringLiteral("<xMotivo>Autorizado &amp; conferido</xMotivo>")));
    // These two elements are written even though the test never sets them.
    EXPECT_TRUE(proc.contains(QStringLiteral("<cMsg>0</cMsg><xMsg></xMsg>")));

    TProcNFe semArquivo;
    semArquivo.ArquivoNFe = d.filePath(QStringLiteral("nao-ha.xml"));
    // A missing input file is answered with false, not with an exception.
    EXPECT_FALSE(GerarNFeProc(semArquivo));
}

TEST_F(MotorNFe, SchemaEAssinaturaDaListaDeDocumentos)
{
    NotaFiscal& nota = adicionaNFCe();
    // Signing comes first because both checks below examine the signed document.
    nota.Assinar();
    EXPECT_NO_THROW(nota.ValidaSchema());
    QString erros;
    EXPECT_TRUE(motor.NotasFiscais.ValidaAssinaturaTodas(erros)) << erros.toStdString();

    // One letter added after signing leaves the XML well formed but changes the signed content, so
    // the signature must no longer match.
    nota.SetXML(QString(nota.XMLAssinado).replace(QStringLiteral("<natOp>"), QStringLiteral("<natOp>Y")));
    EXPECT_FALSE(motor.NotasFiscais.ValidaAssinaturaTodas(erros));
    EXPECT_TRUE(erros.startsWith(QStringLiteral("Falha na validação da assinatura da nota: 1\r\n"))) << erros.toStdString();

    // 7 is outside the values that the schema allows for tpAmb.
    nota.SetXML(QString(nota.XMLAssinado).replace(QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb>7</tpAmb>")));
    // With this option off the exception carries only the short message, and the detail that names
    // the field is left in ErroValidacaoCompleto.
    motor.Configuracoes().Geral().ExibirErroSchema = false;
    EXPECT_EQ(erroDe([&] { nota.ValidaSchema(); }), QStringLiteral("Falha na validação dos dados da nota: 1\r\n"));
    EXPECT_TRUE(nota.ErroValidacaoCompleto.contains(QLatin1String("tpAmb")));

    motor.NotasFiscais.Clear();
    // An empty list counts as a failure, not as a list with nothing wrong. The reference nota is
    // no longer valid after Clear().
    EXPECT_FALSE(motor.NotasFiscais.ValidaAssinaturaTodas(erros));
    EXPECT_EQ(erros, QStringLiteral("Nenhuma NFCe carregada"));
}

TEST_F(MotorNFe, LoteDoMonitorCarregaCadaDocumento)
{
    // A batch file with three documents loads as three entries, keys from their infNFe.
    QStringList chaves;
    QString lote = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>");
    for (int i = 1; i <= 3; ++i) {
        NotaFiscal& n = adicionaNFe(100 + i);
        n.GerarXML();
        chaves.append(n.NumID());
        // Keeps the text from <NFe on, since an XML declaration may stand only at the very start
        // of the batch.
        lote += n.XMLOriginal.mid(n.XMLOriginal.indexOf(QLatin1String("<NFe")));
    }
    lote += QStringLiteral("</enviNFe>");
    // A second engine, so the three entries can come only from the batch text.
    TFisNFe leitor;
    ASSERT_TRUE(leitor.NotasFiscais.LoadFromString(lote));
    ASSERT_EQ(leitor.NotasFiscais.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(leitor.NotasFiscais[i].NumID(), chaves[i]);
        // Numbers were given as 100 + i with i from 1, so entry 0 must be 101: the order of the
        // file is kept.
        EXPECT_EQ(leitor.NotasFiscais[i].NFe.ide.nNF, 101 + i);
        EXPECT_EQ(leitor.NotasFiscais[i].NFe.det.Count(), motor.NotasFiscais[i].NFe.det.Count());
    }
    // A text without documents adds nothing but keeps the answer true for a list already filled.
    EXPECT_TRUE(leitor.NotasFiscais.LoadFromString(QStringLiteral("<nada/>")));
    EXPECT_EQ(leitor.NotasFiscais.Count(), 3);
    // Unlike a text without documents, a file that does not exist raises an exception.
    EXPECT_THROW(leitor.NotasFiscais.LoadFromFile(caminho(QStringLiteral("nao-existe.xml"))), EFisDFeException);
}

TEST_F(MotorNFe, ArquivoTxtDoEmissorGratuito)
{
    // With no documents loaded there is nothing to export, and the answer is false.
    EXPECT_FALSE(motor.NotasFiscais.GravaTxt());
    adicionaNFe(1);
    adicionaNFe(2);
    ASSERT_TRUE(motor.NotasFiscais.GravaTxt());
    QFile f(motor.Configuracoes().Arquivos().PathSalvar() + QStringLiteral("NFe.TXT"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    // The header gives the number of documents, here 2. Lines end in CRLF, so splitting at the
    // line feed leaves the carriage return on each.
    EXPECT_EQ(linhas.first(), QByteArray("NOTA FISCAL|2\r"));
    EXPECT_GT(linhas.size(), 10);
}

namespace {

// A printing component that writes a small PDF file and reports it.
struct DanfePdf : TFisDFeDANFeReport {
    // Where the test wants the PDF written; it must be set before the component is used.
    QString arquivo;
    TTipoImpressao TipoDANFE() const override { return TTipoImpressao::tiRetrato; }
    void ImprimirDANFE(NotaFiscal*) override {}
    QString ImprimirDANFEPDF(NotaFiscal* n) override
    {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        // The document's key goes into the content, so the test can tell that the attached PDF was
        // made for this very document.
        f.write("%PDF-1.4 DANFE " + n->NumID().toLatin1());
        return arquivo;
    }
    void ImprimirEVENTO() override {}
    void ImprimirINUTILIZACAO() override {}
};

// The decoded body of the MIME part whose headers contain `marca`.
QByteArray parte(const QByteArray& mensagem, const QByteArray& marca)
{
    const qsizetype i = mensagem.indexOf(marca);
    if (i < 0) return {};
    // Moves past the blank line that ends the part's headers; the 4 is the length of the two line
    // breaks.
    const qsizetype inicio = mensagem.indexOf("\r\n\r\n", i) + 4;
    // The Base64 alphabet has no hyphen, so the first "--" after the body can only be the start of
    // the next boundary. Line breaks are removed before decoding.
    return QByteArray::fromBase64(mensagem.mid(inicio, mensagem.indexOf("--", inicio) - inicio).replace("\r\n", ""));
}

} // namespace

TEST_F(MotorNFe, EmailDaNotaComXmlDanfeCopiasEResposta)
{
    NotaFiscal& nota = adicionaNFe(71);
    const QStringList mensagem{QStringLiteral("<p>Prezado cliente,</p>"), QStringLiteral("segue a <b>NF-e</b> 71.")};
    // Without a mail account the call fails at once with this message, so this check must come
    // before SetMAIL.
    EXPECT_EQ(erroDe([&] { nota.EnviaEmail(QStringLiteral("compras@cliente.com.br"), QStringLiteral("NF-e"), mensagem, true); }),
              QStringLiteral("Componente FisMail não associado"));

    ServidorSmtp smtp;
    Email::Conta conta;
    conta.servidor = QStringLiteral("127.0.0.1");
    conta.porta = smtp.porta();
    conta.usuario = conta.remetente = QStringLiteral("loja@balcora.com.br");
    conta.senha = QStringLiteral("senha-do-email");
    // The session is expected to be encrypted, as m.cifrada shows below, so the account needs the
    // CA folder that belongs to the test certificates.
    conta.pastaCertificadosCA = PkiTeste::instancia().pastaCA;
    motor.SetMAIL(&conta);
    DanfePdf danfe;
    danfe.arquivo = caminho(QStringLiteral("danfe.pdf"));
    motor.SetDANFE(&danfe);
    const QString extra = caminho(QStringLiteral("boleto.pdf"));
    QFile f(extra);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 BOLETO");
    // Closed before sending, so that the attachment is read complete from disk.
    f.close();
    QList<int> estados;
    // Notes each status change, so the test sees the passing state as well as the final one.
    motor.OnStatusChange = [&] { estados << motor.Status(); };

    nota.EnviaEmail(QStringLiteral("compras@cliente.com.br"), QStringLiteral("NF-e 71 emitida"), mensagem, true,
                    {QStringLiteral("fiscal@cliente.com.br")}, {extra}, {QStringLiteral("vendas@loja.com.br")});
    // The status goes to 9 for the sending and returns to 0 afterwards.
    EXPECT_EQ(estados, (QList<int>{9, 0}));
    ASSERT_EQ(smtp.mensagens().size(), 1);
    const ServidorSmtp::Mensagem m = smtp.mensagens().first();
    EXPECT_TRUE(m.cifrada);
    // The copy address must appear among the envelope's recipients as well as in the Cc header,
    // because the header alone delivers nothing.
    EXPECT_EQ(m.para, (QStringList{QStringLiteral("<compras@cliente.com.br>"), QStringLiteral("<fiscal@cliente.com.br>")}));
    EXPECT_TRUE(m.dados.contains("Cc: <fiscal@cliente.com.br>\r\n"));
    EXPECT_TRUE(m.dados.contains("Reply-To: <vendas@loja.com.br>\r\n"));
    EXPECT_TRUE(m.dados.contains("Subject: NF-e 71 emitida\r\n"));
    // The message lines are joined with CRLF, and the HTML is sent as given.
    EXPECT_EQ(parte(m.dados, "text/html"), QByteArray("<p>Prezado cliente,</p>\r\nsegue a <b>NF-e</b> 71."));
    // The plain version is derived from the same lines: tags are dropped and the closing </p>
    // becomes a line break, which together with the one between the lines gives an empty line.
    EXPECT_EQ(parte(m.dados, "text/plain"), QByteArray("Prezado cliente,\r\n\r\nsegue a NF-e 71."));
    // The XML first (the document as written), then the given file, then the DANFE.
    const QByteArray nomeXml = (nota.NumID() + QStringLiteral("-nfe.xml")).toLatin1();
    // The file name uses the bare 44-digit key, without the NFe prefix of the Id.
    ASSERT_EQ(nota.NumID().size(), 44);
    const QByteArray xml = parte(m.dados, "filename=\"" + nomeXml + "\"");
    EXPECT_TRUE(xml.contains("<nNF>71</nNF>")) << xml.left(300).toStdString();
    EXPECT_EQ(parte(m.dados, "filename=\"boleto.pdf\""), QByteArray("%PDF-1.4 BOLETO"));
    EXPECT_EQ(parte(m.dados, "filename=\"danfe.pdf\""), "%PDF-1.4 DANFE " + nota.NumID().toLatin1());
    // The position of each file name within the raw message shows the order of the parts.
    EXPECT_LT(m.dados.indexOf(nomeXml), m.dados.indexOf("boleto.pdf"));
    EXPECT_LT(m.dados.indexOf("boleto.pdf"), m.dados.indexOf("danfe.pdf"));

    // Without the PDF asked no DANFE goes; a copy address that would add a recipient, or a file
    // that cannot be read, sends nothing and leaves the status back at rest.
    nota.EnviaEmail(QStringLiteral("compras@cliente.com.br"), QStringLiteral("XML"), {}, false);
    ASSERT_EQ(smtp.mensagens().size(), 2);
    EXPECT_FALSE(smtp.mensagens()[1].dados.contains("danfe.pdf"));
    EXPECT_TRUE(smtp.mensagens()[1].dados.contains(nomeXml));
    // The line break inside the address would end the SMTP command and turn the rest into another
    // one, so the address is refused whole and quoted in the message as it was given.
    EXPECT_EQ(erroDe([&] { nota.EnviaEmail(QStringLiteral("compras@cliente.com.br"), QStringLiteral("x"), {}, false,
                                           {QStringLiteral("a@b.com>\r\nRCPT TO:<x@y.com")}); }),
              QStringLiteral("Endereço de cópia de e-mail inválido: a@b.com>\r\nRCPT TO:<x@y.com"));
    EXPECT_EQ(erroDe([&] { nota.EnviaEmail(QStringLiteral("compras@cliente.com.br"), QStringLiteral("x"), {}, false, {},
                                           {caminho(QStringLiteral("nao-existe.pdf"))}); }),
              QStringLiteral("Não foi possível ler o anexo ") + caminho(QStringLiteral("nao-existe.pdf")));
    // Still the two earlier messages, so neither of the refused calls delivered anything.
    EXPECT_EQ(smtp.mensagens().size(), 2);
    EXPECT_EQ(motor.Status(), 0);
    // The engine belongs to the fixture and outlives conta and danfe, which are locals here, so
    // its pointers are cleared before they go out of scope.
    motor.SetDANFE(nullptr);
    motor.SetMAIL(nullptr);
}

// A document written, read back and written again gives the same XML: every field the writer
// writes is read into its place.
TEST_F(MotorNFe, LidoEEscritoDeNovoDaOMesmoXml)
{
    for (bool nfce : {false, true}) {
        SCOPED_TRACE(nfce ? "NFC-e" : "NF-e");
        // Each pass starts from an empty list, so the NFC-e of the first does not mix with the
        // NF-e of the second.
        motor.NotasFiscais.Clear();
        NotaFiscal& original = nfce ? adicionaNFCe() : adicionaNFe();
        const QString xml = original.GerarXML();
        // An alert would mean that the sample itself is faulty, and the comparison would then
        // prove little.
        ASSERT_TRUE(original.Alertas.isEmpty()) << original.Alertas.toStdString();
        TFisNFe outro;
        outro.Configuracoes().Geral().SetModeloDF(nfce ? TModeloDF::moNFCe : TModeloDF::moNFe);
        outro.Configuracoes().Arquivos().SetPathSalvar(caminho(QStringLiteral("outro")));
        // Dates are written with their offset, so the second engine needs the same time zone
        // setting to reproduce the text.
        outro.Configuracoes().WebServices().TimeZoneConf.Assign(motor.Configuracoes().WebServices().TimeZoneConf);
        ASSERT_TRUE(outro.NotasFiscais.LoadFromString(xml));
        NotaFiscal& lido = outro.NotasFiscais[0];
        // Builds the XML again from the fields that were read, so a field lost or misplaced in
        // reading shows up as a difference.
        const QString reescrito = lido.GerarXML();
        EXPECT_EQ(reescrito, xml);
    }
}

TEST_F(MotorNFe, LeituraToleranteMasComIdEVersao)
{
    // Loads the text into an emptied list and returns the error message, or an empty string when
    // loading succeeds.
    auto le = [&](const QString& xml) {
        motor.NotasFiscais.Clear();
        return erroDe([&] {
            try {
                motor.NotasFiscais.LoadFromString(xml);
            } catch (const std::runtime_error& e) {
                // Rethrown as the engine's own exception type, so that erroDe reports the reader's
                // plain runtime errors too.
                throw EFisDFeException(QString::fromUtf8(e.what()));
            }
        });
    };
    // An Id with nothing after the NFe prefix counts as missing, and so does a versao that is not
    // a number.
    EXPECT_EQ(le(QStringLiteral("<NFe><infNFe Id=\"NFe\" versao=\"4.00\"></infNFe></NFe>")), QStringLiteral("Não encontrei o atributo: Id"));
    EXPECT_EQ(le(QStringLiteral("<NFe><infNFe Id=\"NFe123\" versao=\"x\"></infNFe></NFe>")), QStringLiteral("Não encontrei o atributo: versao"));
    EXPECT_TRUE(le(QStringLiteral("<NFe><infNFe Id=\"NFe123\" versao=\"4.00\"><ide><cNF>00000000</cNF></ide>"
                                  "<emit><enderEmit><xPais></xPais></enderEmit></emit></infNFe></NFe>")).isEmpty());
    const TNFe& n = motor.NotasFiscais[0].NFe;
    // A cNF made only of zeros is read as -2, which keeps it apart from an ordinary value.
    EXPECT_EQ(n.ide.cNF, -2);
    // An address with no country code and an empty country name is taken as Brazilian, with both
    // fields filled in.
    EXPECT_EQ(n.Emit.enderEmit.cPais, 1058);
    EXPECT_EQ(n.Emit.enderEmit.xPais, QStringLiteral("BRASIL"));
    // The text has no dest group at all, so this is the value given in its absence.
    EXPECT_EQ(n.dest.indIEDest, TIndicadorIEDest::inNaoContribuinte);
}

TEST(Contingencia, DadosDoCodigoDeBarrasDoDanfe)
{
    TFisNFe m;
    TNFe n;
    n.ide.tpNF = TTipoNF::tnSaida;
    n.ide.tpEmis = TTipoEmissao::teContingencia;
    n.ide.dEmi = EncodeDate(2024, 3, 5);
    n.dest.CNPJCPF = QStringLiteral("529.982.247-25");
    // The state in the result, 33, is the start of this municipality code.
    n.dest.enderDest.cMun = 3304557;
    // 999 cents are 9.99; the amount enters the code in cents, without a separator.
    n.total.ICMSTot.vNF = Currency::deCentavos(999);
    n.total.ICMSTot.vICMS = Currency::deCentavos(120);
    // state 33, form 2, CPF padded to 14, 999 cents padded to 14, ICMS yes, ST no, day 05, check digit
    const QString corpo = QStringLiteral("33") + QStringLiteral("2") + QStringLiteral("00052998224725") + QStringLiteral("00000000000999")
        + QStringLiteral("1") + QStringLiteral("2") + QStringLiteral("05");
    // Works out the expected check digit separately: from the right, the digits are multiplied by
    // weights 2 to 9, which then start again at 2. Here the sum is 490, the remainder by 11 is 6,
    // and the digit is 11 - 6 = 5.
    int soma = 0, peso = 2;
    for (int i = corpo.size() - 1; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1)
        soma += corpo.at(i).digitValue() * peso;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    const int dv = soma % 11 <= 1 ? 0 : 11 - soma % 11;
    EXPECT_EQ(m.MontaDadosContingencia(n), corpo + QString::number(dv));
    EXPECT_EQ(m.MontaDadosContingencia(n).size(), 36);
    // For a buyer abroad, 99 replaces the state although cMun is still filled, the form digit is 0
    // under normal emission, and the buyer's number becomes fourteen zeros.
    n.dest.enderDest.UF = QStringLiteral("EX");
    n.ide.tpEmis = TTipoEmissao::teNormal;
    EXPECT_TRUE(m.MontaDadosContingencia(n).startsWith(QStringLiteral("990") + QString(14, QLatin1Char('0'))));
}

TEST_F(MotorNFe, NFCeSemCscNaoEAssinadaEStatusAvisaOPrograma)
{
    // The CSC has to be removed before signing, because that is when its absence is reported.
    motor.Configuracoes().Geral().SetCSC(QString());
    NotaFiscal& nota = adicionaNFCe();
    EXPECT_TRUE(erroDe([&] { nota.Assinar(); }).startsWith(QStringLiteral("CSC e IdCSC não informados")));

    QList<int> estados;
    motor.OnStatusChange = [&] { estados.append(motor.Status()); };
    ASSERT_TRUE(motor.WebServices().StatusServico.Executar());
    // Status 1 during the query and 0 once it ends: the program is told of both changes.
    EXPECT_EQ(estados, (QList<int>{1, 0}));
}

TEST_F(MotorNFe, ProtocoloComOutroDigestFicaNaNotaMasNaoViraNfeProc)
{
    // Makes the service authorise the document but return another digest, so the reply is valid
    // while the protocol does not match the XML that was sent.
    servico.defineFalha(ServicoSefaz::Falha::DigestDiferente);
    NotaFiscal& nota = adicionaNFCe();
    const QString erro = erroDe([&] { motor.Envia(QStringLiteral("5"), false, true); });
    EXPECT_EQ(erro, QStringLiteral("\r\nDigestValue do documento ") + nota.NumID() + QStringLiteral(" não confere."));
    // Despite the error the protocol data stays in the document, so the authorisation is not lost;
    // only the joined nfeProc is withheld.
    EXPECT_EQ(nota.NFe.procNFe.cStat, 100);
    EXPECT_FALSE(nota.NFe.procNFe.nProt.isEmpty());
    EXPECT_FALSE(nota.XMLOriginal.contains(QLatin1String("<nfeProc")));
}

TEST_F(MotorNFe, EnderecoDoQrCodeNasVersoes1E2)
{
    auto& g = motor.Configuracoes().Geral();
    g.SetIdCSC(QStringLiteral("12"));
    const QString chave = QStringLiteral("35240111222333000181650010000000011000000017");
    const TDateTime dh = EncodeDateTime(2024, 1, 10, 10, 0, 0);
    // The QR code's hash is SHA-1 written as upper-case hexadecimal.
    auto sha1 = [](const QString& t) { return QString::fromLatin1(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper()); };

    // Version 2: the token without leading zeros.
    g.VersaoQRCode = TVersaoQrCode::veqr200;
    // After the key come the QR code version, 2, and the environment, also 2 for testing.
    const QString p2 = chave + QStringLiteral("|2|2|");
    // The hash covers the parameters, the token number and the CSC, but not the bar that separates
    // the token from the hash. The CSC itself does not appear in the address.
    EXPECT_EQ(motor.MontaURLQRCode(35, TTipoAmbiente::taHomologacao, 4.0, QStringLiteral("abc="), Currency(0), Currency(10), dh, QString(), chave),
              QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + p2 + QStringLiteral("12|")
                  + sha1(p2 + QStringLiteral("12") + QLatin1String(ServicoSefaz::kCsc)));

    // Version 1 (also chosen for 4.00 when "0" is set): six-digit token, hex in lower case for SP.
    g.VersaoQRCode = TVersaoQrCode::veqr000;
    const QString url = motor.MontaURLQRCode(35, TTipoAmbiente::taHomologacao, 4.0, QStringLiteral("abc="), Currency(0), Currency(10), dh,
                                             QStringLiteral("52998224725"), chave);
    // Version 1 carries the date as the hexadecimal codes of its text, offset included; the digest
    // is treated the same way, so abc= becomes 6162633d.
    const QString dhHex = QString::fromLatin1(QByteArray("2024-01-10T10:00:00-03:00").toHex());
    // Of the two amounts passed, the first is the ICMS and the second the document's total, the
    // reverse of their order in the address.
    const QString p1 = QStringLiteral("chNFe=") + chave + QStringLiteral("&nVersao=100&tpAmb=2&cDest=52998224725&dhEmi=") + dhHex
        + QStringLiteral("&vNF=10.00&vICMS=0.00&digVal=") + QString::fromLatin1(QByteArray("abc=").toHex()) + QStringLiteral("&cIdToken=");
    // The token 12 is padded to 000012 both in the address and in the hashed text, where the CSC
    // follows it directly.
    EXPECT_TRUE(url.endsWith(p1 + QStringLiteral("000012&cHashQRCode=") + sha1(p1 + QStringLiteral("000012") + QLatin1String(ServicoSefaz::kCsc))))
        << url.toStdString();
}

TEST_F(MotorNFe, ArquivoComUtf8InvalidoNaoECarregado)
{
    NotaFiscal& n = adicionaNFe();
    QByteArray xml = n.GerarXML().toUtf8();
    // The byte is inserted after the conversion to UTF-8, because going through QString would have
    // encoded it correctly.
    xml.replace("Rua Augusta", "Rua Augusta \xE1");
    const QString arquivo = caminho(QStringLiteral("latin1.xml"));
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(xml);
    f.close();
    // Emptied first, so the count at the end shows that the refused file added no entry.
    motor.NotasFiscais.Clear();
    const QString erro = erroDe([&] { motor.NotasFiscais.LoadFromFile(arquivo); });
    // indexOf counts from 0 and the message from 1, hence the + 1. Only the beginning is compared,
    // which leaves out the line and column that follow.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("O arquivo ") + arquivo + QStringLiteral(" não está em UTF-8 válido: byte 0xE1 inválido na posição ")
                                + QString::number(xml.indexOf('\xE1') + 1)))
        << erro.toStdString();
    EXPECT_EQ(motor.NotasFiscais.Count(), 0);
}
