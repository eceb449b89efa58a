// Documents issued elsewhere (other states, both layouts, signed, some authorised) read from disk:
// saved, signed, sent and wrapped from the text read, so their signatures still hold; a document
// the program changes is written from the model without the rules of new documents.
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/lista/ProcNFe.h"
#include "tests/fiscal/nfe/Amostras.h"
#include "tests/fiscal/nfe_ws/Ambiente.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include <QRegularExpression>

using namespace nfe;

namespace {

// One sample issuer. emite turns it into a signed file, replacing the default offset with fuso and
// wrapping the result in a protocol when autorizado is set.
struct Emitido {
    const char* uf;
    int cUF;
    double versao;
    bool autorizado;
    const char* fuso;
};

// The four entries cover both layouts with and without a protocol. Tests pick entries by position:
// the first must stay authorised, the second and third must not, so a new sample belongs at the
// end.
const Emitido kEmitidos[] = {
    {"AM", 13, 4.00, true, "-04:00"},
    {"BA", 29, 3.10, false, "-03:00"},
    {"RS", 43, 4.00, false, "-02:00"},
    {"MT", 51, 3.10, true, "-04:00"},
};

// Opens without the text flag, so CR LF pairs are not translated. The byte-for-byte comparisons
// below depend on that.
QByteArray leBytes(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

struct DocumentoLido : MotorNFe {
    // An NF-e as another issuer's program writes it: its own UTC offset, accents kept, the real
    // recipient's name in homologation, a 12-digit CPF, a zero-valued optional total, quantities
    // without trailing zeros and its own line breaks; signed, and authorised when asked.
    QString emite(const Emitido& e)
    {
        // Leaves the engine with a single document and with accents kept, whatever an earlier call
        // did, so emite can be called repeatedly in one test.
        motor.NotasFiscais.Clear();
        motor.Configuracoes().Geral().RetirarAcentos = false;
        NotaFiscal& n = adicionaNFe(700 + e.cUF);
        n.NFe.infNFe.Versao = e.versao;
        n.NFe.ide.cUF = e.cUF;
        // The municipality code has to begin with the state code: 13 for AM gives 1300001. The
        // issuer's address repeats it so that the two agree.
        n.NFe.ide.cMunFG = e.cUF * 100000 + 1;
        n.NFe.Emit.enderEmit.cMun = n.NFe.ide.cMunFG;
        n.NFe.Emit.enderEmit.UF = QLatin1String(e.uf);
        // Fills XMLOriginal from the model. The edits below work on a copy of that text, so the
        // model n keeps the old values, such as the default offset.
        n.GerarXML();
        QString x = n.XMLOriginal;
        // All these replacements must come before the signing further down: they fall inside the
        // signed part, and a later edit would break the digest.
        x.replace(QStringLiteral("-03:00"), QLatin1String(e.fuso));
        x.replace(QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"), QStringLiteral("Cliente Atacadista São José S.A."));
        x.replace(QStringLiteral("<CNPJ>11444777000161</CNPJ>"), QStringLiteral("<CPF>014345733810</CPF>"));
        x.replace(QStringLiteral("</ICMSTot>"), QStringLiteral("<vFCPUFDest>0.00</vFCPUFDest></ICMSTot>"));
        // Only quantities with four zero decimals match: 10.0000 becomes 10, while 1.5000 stays as
        // it is.
        x.replace(QRegularExpression(QStringLiteral("<qCom>(\\d+)\\.0000</qCom>")), QStringLiteral("<qCom>\\1</qCom>"));
        // Puts a line break and indentation inside the signed element, so a reader that tidied
        // white space would be caught.
        x.replace(QStringLiteral("<det "), QStringLiteral("\r\n    <det "));
        QString assinado = motor.SSL()->Assinar(x, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        if (e.autorizado) {
            // Keeps only the digits of the identifier, which drops its letters and leaves the key
            // for chNFe.
            const QString chave = SoNumeros(n.NFe.infNFe.ID);
            TLeitor l;
            // The digest is taken from the text just signed, so the protocol built below refers to
            // this very document.
            l.Grupo = assinado;
            const QString prot = QStringLiteral("<protNFe versao=\"%1\"><infProt><tpAmb>2</tpAmb><verAplic>%2_NFE_PL009</verAplic><chNFe>%3</chNFe>"
                                                "<dhRecbto>2024-05-10T13:31:07%4</dhRecbto><nProt>%5</nProt><digVal>%6</digVal>"
                                                "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
                                     .arg(e.versao >= 4 ? QStringLiteral("4.00") : QStringLiteral("3.10"), QLatin1String(e.uf), chave,
                                          QLatin1String(e.fuso), QStringLiteral("1%1240000001234").arg(e.cUF), l.Texto(QStringLiteral("DigestValue")));
            assinado = MontarNFeProc(assinado, prot, e.versao >= 4 ? QStringLiteral("4.00") : QStringLiteral("3.10"));
        }
        const QString arquivo = caminho(QStringLiteral("emitido-%1.xml").arg(QLatin1String(e.uf)));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(assinado.toUtf8());
        f.close();
        // The sample is verified before use; a later signature failure then points to the reading
        // program and not to the sample.
        EXPECT_TRUE(Xmlsec1Aceita(arquivo, QStringLiteral("infNFe"))) << e.uf;
        return arquivo;
    }

    // The reading program: its own settings for new documents (accents removed, the workstation's
    // offset, homologation).
    void preparaLeitor(TFisNFe& leitor)
    {
        auto& c = leitor.Configuracoes();
        c.Geral().RetirarAcentos = true;
        c.WebServices().SetAmbiente(TTipoAmbiente::taHomologacao);
        // Manual mode makes the offset on the next line count instead of the machine's own zone.
        // +00:00 matches none of the samples, so an offset rewritten by the reader would be
        // noticed.
        c.WebServices().TimeZoneConf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr(QStringLiteral("+00:00"));
        c.Arquivos().SetPathSalvar(caminho(QStringLiteral("lidos")));
        // Uses the test company's certificate, because a document changed by the program has to be
        // signed again.
        c.Certificados().SetArquivoPFX(PkiTeste::instancia().pfxEmpresa);
        c.Certificados().SetSenha(QString::fromLatin1(PkiTeste::kSenha));
    }
};

TEST_F(DocumentoLido, SalvoGeradoEAssinadoDeNovoGuardaOTextoAssinado)
{
    for (const Emitido& e : kEmitidos) {
        SCOPED_TRACE(e.uf);
        const QString arquivo = emite(e);
        const QByteArray original = leBytes(arquivo);
        // The second argument asks for the XML to be generated while loading. With or without it
        // the text read must survive.
        for (bool gerar : {false, true}) {
            TFisNFe leitor;
            preparaLeitor(leitor);
            ASSERT_TRUE(leitor.NotasFiscais.LoadFromFile(arquivo, gerar));
            NotaFiscal& n = leitor.NotasFiscais[0];
            EXPECT_TRUE(n.OriginalLido());
            EXPECT_EQ(n.NomeArq, arquivo);
            // For a document read and not modified, GerarXML gives back the stored text instead of
            // writing the model, line breaks and protocol included.
            EXPECT_EQ(n.GerarXML().toUtf8(), original);
            // The flag becomes 0 or 1 in the name, as in salvo-AM-0.xml, so the two passes do not
            // overwrite each other.
            const QString salvo = caminho(QStringLiteral("salvo-%1-%2.xml").arg(QLatin1String(e.uf)).arg(gerar));
            ASSERT_TRUE(n.GravarXML(salvo));
            EXPECT_EQ(leBytes(salvo), original);
            QString saida;
            EXPECT_TRUE(Xmlsec1Aceita(salvo, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
            // Signing again keeps the issuer's signature.
            n.Assinar();
            EXPECT_EQ(n.XMLAssinado.toUtf8(), original);
        }
    }
}

// A file without the XML declaration (or with a byte-order mark before the document) is kept with
// the declaration in front of the issuer's text, byte for byte, and its signature still holds.
TEST_F(DocumentoLido, ArquivoSemDeclaracaoOuComMarcaDeOrdemGuardaOTextoDoEmissor)
{
    const QString emitido = emite(kEmitidos[0]);
    const QByteArray original = leBytes(emitido);
    // A fatal check, because the cut below looks for the end of the declaration and would start at
    // the wrong place without one.
    ASSERT_TRUE(original.startsWith("<?xml"));
    const QByteArray declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Skips the two characters of the closing mark and trims white space at both ends, leaving the
    // text from the root element on.
    const QByteArray corpo = original.mid(original.indexOf("?>") + 2).trimmed();
    // Reads the untouched file once to supply the expected model values, so the variants are
    // compared with a normal reading.
    TFisNFe referencia;
    preparaLeitor(referencia);
    ASSERT_TRUE(referencia.NotasFiscais.LoadFromFile(emitido));
    const NotaFiscal& esperada = referencia.NotasFiscais[0];
    int k = 0;
    // Three inputs: no declaration, a UTF-8 byte-order mark without a declaration, and a mark
    // followed by the declaration. All must end as the same text, with one declaration and no
    // mark.
    for (const QByteArray& bytes : {corpo, QByteArray("\xEF\xBB\xBF") + corpo, QByteArray("\xEF\xBB\xBF") + original}) {
        SCOPED_TRACE(k);
        // The counter moves on here, so the copy saved later in the same pass carries the next
        // number: input 0 is saved as 1.
        const QString arquivo = caminho(QStringLiteral("sem-declaracao-%1.xml").arg(k++));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        TFisNFe leitor;
        preparaLeitor(leitor);
        ASSERT_TRUE(leitor.NotasFiscais.LoadFromFile(arquivo));
        NotaFiscal& n = leitor.NotasFiscais[0];
        EXPECT_EQ(n.XMLOriginal.toUtf8(), declaracao + corpo);
        // Checks that the model was filled as well; keeping the text right would not be enough if
        // the parser had stumbled over the mark.
        EXPECT_EQ(n.NFe.infNFe.ID, esperada.NFe.infNFe.ID);
        EXPECT_EQ(n.NFe.dest.xNome, esperada.NFe.dest.xNome);
        EXPECT_EQ(n.NFe.det.Count(), esperada.NFe.det.Count());
        EXPECT_EQ(n.NFe.procNFe.nProt, esperada.NFe.procNFe.nProt);
        EXPECT_EQ(n.GerarXML().toUtf8(), declaracao + corpo);
        const QString salvo = caminho(QStringLiteral("sem-declaracao-salvo-%1.xml").arg(k));
        ASSERT_TRUE(n.GravarXML(salvo));
        QString saida;
        EXPECT_TRUE(Xmlsec1Aceita(salvo, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
    }
}

TEST_F(DocumentoLido, ProtocoloNovoEmbrulhaODocumentoLido)
{
    for (const Emitido& e : kEmitidos) {
        // Leaves BA in layout 3.10 and RS in layout 4.00, the samples that have no protocol yet.
        if (e.autorizado)
            continue;
        SCOPED_TRACE(e.uf);
        const QString arquivo = emite(e);
        TFisNFe leitor;
        preparaLeitor(leitor);
        ASSERT_TRUE(leitor.NotasFiscais.LoadFromFile(arquivo));
        NotaFiscal& n = leitor.NotasFiscais[0];
        // The protocol of a consultation: only the protocol changes, the NF-e stays as signed.
        TProcNFe& p = n.NFe.procNFe;
        p.tpAmb = TTipoAmbiente::taHomologacao;
        p.verAplic = QLatin1String(e.uf) + QStringLiteral("_NFE_PL009");
        p.chNFe = n.NumID();
        // The date carries no offset of its own. When written it takes the issuer's, so RS gives
        // 16:00:00-02:00 and not the +00:00 of the reader.
        p.dhRecbto = EncodeDateTime(2024, 5, 10, 16, 0, 0);
        p.nProt = QStringLiteral("129240000009999");
        p.digVal = n.NFe.signature.DigestValue;
        p.cStat = 100;
        p.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        const QString proc = n.GerarXML();
        // A protocol sits outside the signed element, so filling it does not count as changing the
        // document.
        EXPECT_TRUE(n.OriginalLido());
        EXPECT_TRUE(proc.contains(QStringLiteral("<nfeProc")));
        // The NF-e cut from the file has to appear unaltered inside the wrapper, which shows that
        // it was copied and not written again.
        EXPECT_TRUE(proc.contains(ElementoNFe(QString::fromUtf8(leBytes(arquivo)))));
        EXPECT_TRUE(proc.contains(QStringLiteral("<dhRecbto>2024-05-10T16:00:00%1</dhRecbto>").arg(QLatin1String(e.fuso))));
        const QString salvo = caminho(QStringLiteral("proc-%1.xml").arg(QLatin1String(e.uf)));
        ASSERT_TRUE(n.GravarXML(salvo));
        EXPECT_TRUE(Xmlsec1Aceita(salvo, QStringLiteral("infNFe")));
        // The stand-alone wrapping of the services takes the signed text as well.
        const QString montado = caminho(QStringLiteral("montado-%1.xml").arg(QLatin1String(e.uf)));
        QFile f(montado);
        f.open(QIODevice::WriteOnly);
        // The wrapper says 4.00 even around the 3.10 document. The signature covers only infNFe,
        // so what surrounds it does not affect the check.
        f.write(MontarNFeProc(n.XMLAssinado, QStringLiteral("<protNFe versao=\"4.00\"><infProt><nProt>1</nProt></infProt></protNFe>"),
                              QStringLiteral("4.00"))
                    .toUtf8());
        f.close();
        EXPECT_TRUE(Xmlsec1Aceita(montado, QStringLiteral("infNFe")));
    }
}

TEST_F(DocumentoLido, AlteradoPeloProgramaEEscritoDoModeloSemAsRegrasDeDocumentoNovo)
{
    const Emitido& e = kEmitidos[0];
    const QString arquivo = emite(e);
    TFisNFe leitor;
    preparaLeitor(leitor);
    ASSERT_TRUE(leitor.NotasFiscais.LoadFromFile(arquivo));
    NotaFiscal& n = leitor.NotasFiscais[0];
    // The first sample comes authorised. Its protocol belongs to the old number, so it is cleared
    // before the number changes.
    n.NFe.procNFe = TProcNFe();
    // This edit makes the model differ from the text read. GerarXML then writes from the model,
    // and OriginalLido turns false.
    n.NFe.ide.nNF = 9001;
    const QString xml = n.GerarXML();
    EXPECT_FALSE(n.OriginalLido());
    // Its own offset, accents and names; a new key for the new number.
    EXPECT_TRUE(xml.contains(QStringLiteral("<dhEmi>2024-05-10T14:30:00-04:00</dhEmi>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<xNome>Comércio de Utilidades Ltda</xNome>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<xNome>Cliente Atacadista São José S.A.</xNome>")));
    // The reader is set to homologation, where a new document would get the fixed recipient name;
    // a document read from elsewhere keeps its real one.
    EXPECT_FALSE(xml.contains(QStringLiteral("HOMOLOGACAO")));
    // The number takes nine digits of the key after the first 25 (state 2, year and month 4, CNPJ
    // 14, model 2, series 3), so 9001 appears as 000009001.
    EXPECT_TRUE(n.NumID().mid(25, 9) == QStringLiteral("000009001"));
    // The old signature no longer covers it: signed again by the program (same company).
    const QString antes = caminho(QStringLiteral("alterado.xml"));
    ASSERT_TRUE(n.GravarXML(antes));
    // Saving does not sign by itself. The file still carries the issuer's signature over the old
    // content, so the check has to fail until Assinar is called.
    EXPECT_FALSE(Xmlsec1Aceita(antes, QStringLiteral("infNFe")));
    n.Assinar();
    const QString depois = caminho(QStringLiteral("alterado-assinado.xml"));
    ASSERT_TRUE(n.GravarXML(depois));
    EXPECT_TRUE(Xmlsec1Aceita(depois, QStringLiteral("infNFe")));
}

TEST_F(DocumentoLido, LoteComEnvelopeGuardaCadaDocumentoSemOEnvelope)
{
    QString lote = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                  "<idLote>7</idLote><indSinc>0</indSinc>");
    QStringList elementos;
    // Takes the two samples without a protocol, so the files hold a bare NF-e, as a batch
    // requires.
    for (int i : {1, 2}) {
        const QString t = QString::fromUtf8(leBytes(emite(kEmitidos[i])));
        // Cuts out the NF-e element without its XML declaration, since a declaration is not
        // allowed in the middle of the batch.
        elementos << ElementoNFe(t);
        lote += elementos.last();
    }
    lote += QStringLiteral("</enviNFe>");
    TFisNFe leitor;
    preparaLeitor(leitor);
    ASSERT_TRUE(leitor.NotasFiscais.LoadFromString(lote));
    ASSERT_EQ(leitor.NotasFiscais.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        NotaFiscal& n = leitor.NotasFiscais[i];
        // Every document gets its own declaration and nothing of the envelope. The comparison by
        // index also shows that the order in the batch is kept.
        EXPECT_EQ(n.XMLOriginal, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + elementos[i]);
        const QString salvo = caminho(QStringLiteral("lote-%1.xml").arg(i));
        ASSERT_TRUE(n.GravarXML(salvo));
        EXPECT_TRUE(Xmlsec1Aceita(salvo, QStringLiteral("infNFe")));
    }
}

TEST_F(DocumentoLido, NFCeLidaSemAssinaturaEAssinadaComoFoiLida)
{
    // An unsigned NFC-e left by another program, with its own offset: signed as it stands, the QR
    // supplement put before the signature.
    NotaFiscal& nova = adicionaNFCe(31);
    // Only generates, without signing, so the text has neither a signature nor the QR supplement
    // that signing adds.
    nova.GerarXML();
    QString x = nova.XMLOriginal;
    // The offset now differs from what this engine writes, so a document rebuilt from the model
    // would show -03:00 again.
    x.replace(QStringLiteral("-03:00"), QStringLiteral("-02:00"));
    const QString arquivo = caminho(QStringLiteral("nfce-sem-assinatura.xml"));
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(x.toUtf8());
    f.close();
    // Removes the document just built, so that index 0 is the one read from disk.
    motor.NotasFiscais.Clear();
    ASSERT_TRUE(motor.NotasFiscais.LoadFromFile(arquivo));
    NotaFiscal& n = motor.NotasFiscais[0];
    n.Assinar();
    EXPECT_TRUE(n.OriginalLido());
    EXPECT_TRUE(n.XMLAssinado.contains(QStringLiteral("<dhEmi>2024-05-10T14:30:00-02:00</dhEmi>")));
    // The search joins the tag, the address and this document's key. If one of them is wrong the
    // position is -1, and the next comparison fails.
    const int supl = n.XMLAssinado.indexOf(QStringLiteral("<infNFeSupl><qrCode>https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + n.NumID());
    EXPECT_GT(supl, n.XMLAssinado.indexOf(QStringLiteral("</infNFe>")));
    EXPECT_LT(supl, n.XMLAssinado.indexOf(QStringLiteral("<Signature")));
    // An empty string means that nothing was thrown: the supplement inserted into text from
    // another program still fits the schema.
    EXPECT_TRUE(erroDe([&] { n.ValidaSchema(); }).isEmpty()) << n.ErroValidacaoCompleto.toStdString();
    ASSERT_TRUE(n.GravarXML(caminho(QStringLiteral("nfce-assinada.xml"))));
    EXPECT_TRUE(Xmlsec1Aceita(caminho(QStringLiteral("nfce-assinada.xml")), QStringLiteral("infNFe")));
    // Generating again keeps the signed text.
    EXPECT_EQ(n.GerarXML(), n.XMLAssinado);
}
