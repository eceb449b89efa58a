/*
 * Builds the web-service request messages, compares their XML with expected fragments or with the
 * XSD, and feeds canned replies to the response classes. Requests take field values, then
 * GerarXml() writes the text into Gerador.ArquivoFormatoXML and problems into
 * Gerador.ListaDeAlertas; replies take text in Leitor.Arquivo, then LerXml() fills the fields and
 * lists. The order matters: the output, the alerts and the derived identifiers are read after the
 * generating or reading call. The event test also closes the circle, reading its own generated XML
 * back with LeXml().
 */
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/ws/Eventos.h"
#include "fiscal/nfe/ws/Mensagens.h"
#include "platform/security/XmlSeguro.h"
#include "tests/fiscal/nfe/Amostras.h"

#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Completes a 43-digit access key base with its calculated check digit, giving the 44 digits of a
// full key, so the cases can spell out the readable parts and leave the last digit to
// CalcularDigitoChave.
QString chaveValida(const QString& base43)
{
    int dv = 0;
    CalcularDigitoChave(dv, base43);
    return base43 + QString::number(dv);
}

// Checks the XML as UTF-8 bytes against a schema file found under the BALCORA_SCHEMAS directory;
// on failure erro is what the assertions print.
bool valida(const QString& xml, const char* schema, QString& erro)
{
    return XmlSeguro::validaSchema(xml.toUtf8(), QStringLiteral(BALCORA_SCHEMAS "/") + QLatin1String(schema), erro);
}

} // namespace

TEST(Mensagens, PedidosSeguemOLeiauteEOSchema)
{
    QString erro;
    TConsStatServ st(QStringLiteral("4.00"), QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\""), QString(), true);
    st.cUF = 35;
    ASSERT_TRUE(st.GerarXml());
    EXPECT_EQ(st.Gerador.ArquivoFormatoXML, QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                                           "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>"));

    TConsCad cad;
    cad.Versao = QStringLiteral("2.00");
    cad.UF = QStringLiteral("SP");
    cad.IE = QStringLiteral("110042490114");
    cad.CNPJ = QStringLiteral("11222333000181");
    ASSERT_TRUE(cad.GerarXml());
    // The CNPJ is filled in too, yet </infCons> must follow the IE directly: when both are present
    // the IE wins.
    EXPECT_TRUE(cad.Gerador.ArquivoFormatoXML.contains(QLatin1String("<IE>110042490114</IE></infCons>")));   // only the IE
    EXPECT_TRUE(valida(cad.Gerador.ArquivoFormatoXML, "consCad_v2.00.xsd", erro)) << erro.toStdString();

    TDistDFeInt dist(QStringLiteral("1.01"), QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\""), QString(),
                     QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
    dist.cUFAutor = 35;
    dist.CNPJCPF = QStringLiteral("11222333000181");
    dist.ultNSU = QStringLiteral("123");
    ASSERT_TRUE(dist.GerarXml());
    // With neither NSU nor chDFe set, the request asks from ultNSU onwards, and "123" is
    // zero-filled to 15 digits.
    EXPECT_TRUE(dist.Gerador.ArquivoFormatoXML.contains(QLatin1String("<distNSU><ultNSU>000000000000123</ultNSU></distNSU>")));
    EXPECT_TRUE(valida(dist.Gerador.ArquivoFormatoXML, "distDFeInt_v1.01.xsd", erro)) << erro.toStdString();
    // All three search fields are now filled: ultNSU, NSU and chDFe. NSU must take precedence, so
    // the short key "123" never reaches the XML.
    dist.NSU = QStringLiteral("7");
    dist.chDFe = QStringLiteral("123");
    ASSERT_TRUE(dist.GerarXml());
    EXPECT_TRUE(dist.Gerador.ArquivoFormatoXML.contains(QLatin1String("<consNSU><NSU>000000000000007</NSU></consNSU>")));
    EXPECT_FALSE(dist.Gerador.ArquivoFormatoXML.contains(QLatin1String("consChNFe")));

    TAdmCSCNFCe csc;
    csc.versao = QStringLiteral("1.00");
    csc.raizCNPJ = QStringLiteral("11222333");
    csc.indOp = TIndicadorOperacaoCSC::ioRevogaCSC;
    csc.idCsc = 1;
    csc.codigoCsc = QStringLiteral("0123456789ABCDEF");
    ASSERT_TRUE(csc.GerarXml());
    // idCsc is written with six digits, so 1 becomes 000001.
    EXPECT_TRUE(csc.Gerador.ArquivoFormatoXML.contains(QLatin1String("<dadosCsc><idCsc>000001</idCsc>")));
}

TEST(Mensagens, InutilizacaoIdentificadorEAlertas)
{
    // One row per request; a null alerta means that generation must succeed, otherwise it is a
    // fragment that must appear among the alerts.
    struct Caso { int ano; const char* cnpj; int ini, fim; const char* just; const char* alerta; };
    const Caso casos[] = {
        {2024, "11222333000181", 10, 20, "Numeracao pulada por erro", nullptr},
        {24, "11222333000181", 10, 20, "Numeracao pulada por erro", nullptr},
        {2024, "52998224725", 10, 20, "Numeracao pulada por erro", "ID de inutilização inválido"},
        {2024, "11222333000181", 20, 10, "Numeracao pulada por erro", "O numero final não pode ser menor que o inicial"},
        {2024, "11222333000181", 10, 20, "curta", "Tamanho menor que o mínimo permitido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cnpj);
        TinutNFe i;
        i.Versao = QStringLiteral("4.00");
        i.cUF = 35;
        i.ano = c.ano;
        i.CNPJ = QLatin1String(c.cnpj);
        i.Modelo = 55;
        i.Serie = 1;
        i.nNFIni = c.ini;
        i.nNFFin = c.fim;
        i.Justificativa = QLatin1String(c.just);
        const bool ok = i.GerarXml();
        if (!c.alerta) {
            EXPECT_TRUE(ok) << i.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
            // The identifier is ID + 35 (state) + 24 (year) + CNPJ + 55 (model) + 001 (series) +
            // 000000010 + 000000020. Both 2024 and 24 as the year must give this same text, as the
            // year is cut to two digits.
            EXPECT_EQ(i.ID, QStringLiteral("ID35241122233300018155001000000010000000020"));
            EXPECT_TRUE(i.Gerador.ArquivoFormatoXML.contains(QLatin1String("<ano>24</ano>")));
        } else {
            EXPECT_FALSE(ok);
            // The expected alerts hold accented letters, so they are decoded as UTF-8; the ASCII
            // input columns can go through QLatin1String.
            EXPECT_TRUE(i.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.alerta)))
                << i.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(Mensagens, EventoIdentificadorAutorPelaSerieEDetalhes)
{
    // Must run before the events are generated: the expected dhEvento ends in -03:00, which
    // depends on the time zone in force.
    amostras::fixaFusoHorario();
    const QString cnpj = chaveValida(QStringLiteral("3524011122233300018155001000000001100000001"));
    // The emitter's 14 positions hold the CPF 52998224725 behind three zeros, and the series is
    // 920. The author tag is derived from the key, since no case sets an author.
    const QString serieCpf = chaveValida(QStringLiteral("3524010005299822472555920000000001100000001"));
    struct Caso { QString chave; TTipoEvento tipo; int seq; const char* autor; };
    const Caso casos[] = {
        {cnpj, TTipoEvento::teCCe, 1, "<CNPJ>11222333000181</CNPJ>"},
        {cnpj, TTipoEvento::teCCe, 12, "<CNPJ>11222333000181</CNPJ>"},
        {serieCpf, TTipoEvento::teCancelamento, 1, "<CPF>52998224725</CPF>"},          // series 920: a natural person
        {serieCpf, TTipoEvento::teManifDestConfirmacao, 1, "<CNPJ>00052998224725</CNPJ>"},   // manifest keeps 14 digits
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.autor);
        TEventoNFe lote;
        lote.idLote = 1;
        TInfEvento& ev = lote.Evento.New().InfEvento;
        ev.chNFe = c.chave;
        ev.tpEvento = c.tipo;
        ev.nSeqEvento = c.seq;
        ev.dhEvento = EncodeDateTime(2024, 1, 10, 10, 0, 0);
        // Details of both the correction and the cancellation are filled for every case; the event
        // type decides what is written.
        ev.detEvento.xCorrecao = QStringLiteral("Texto da correcao do documento");
        ev.detEvento.nProt = QStringLiteral("135240000000001");
        ev.detEvento.xJust = QStringLiteral("Justificativa do cancelamento");
        lote.GerarXml();
        // 54 characters are ID, the six-digit event type, the 44-digit key and the two-digit
        // sequence, so sequence 1 ends in 01 and 12 ends in 12.
        EXPECT_EQ(ev.Id.size(), 54);
        EXPECT_TRUE(ev.Id.endsWith(QStringLiteral("%1").arg(c.seq, 2, 10, QLatin1Char('0'))));
        EXPECT_TRUE(lote.Gerador.ArquivoFormatoXML.contains(QLatin1String(c.autor))) << lote.Gerador.ArquivoFormatoXML.toStdString();
        EXPECT_TRUE(lote.Gerador.ArquivoFormatoXML.contains(QLatin1String("<dhEvento>2024-01-10T10:00:00-03:00</dhEvento>")));
    }

    // A correction letter without conditions of use gets the fixed text; read back it keeps it.
    TEventoNFe lote;
    TInfEvento& ev = lote.Evento.New().InfEvento;
    ev.chNFe = cnpj;
    ev.tpEvento = TTipoEvento::teCCe;
    ev.nSeqEvento = 1;
    ev.detEvento.xCorrecao = QStringLiteral("Texto da correcao do documento");
    ASSERT_TRUE(lote.GerarXml()) << lote.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    TEventoNFe lido;
    ASSERT_TRUE(lido.LeXml(lote.Gerador.ArquivoFormatoXML));
    EXPECT_EQ(lido.Evento[0].InfEvento.detEvento.xCondUso(), kCondicaoUsoCCe);
    EXPECT_EQ(lido.Evento[0].InfEvento.detEvento.xCorrecao, QStringLiteral("Texto da correcao do documento"));
    // The issuing body was never set by the test; 35 equals the first two digits of the key.
    EXPECT_EQ(lido.Evento[0].InfEvento.GetcOrgao(), 35);
}

TEST(Mensagens, RespostasLidasComSuasListas)
{
    TRetConsReciDFe r(QStringLiteral("NFe"));
    r.Leitor.Arquivo = QStringLiteral("<retConsReciNFe versao=\"4.00\"><cStat>105</cStat><protNFe><infProt><cStat>100</cStat></infProt></protNFe></retConsReciNFe>");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.ProtDFe.Count(), 0);   // still in processing: protocols are not read

    TRetConsCad cad;
    // The query's own CNPJ and those inside the infCad groups share a tag name, so the reader must
    // keep the levels apart.
    cad.Leitor.Arquivo = QStringLiteral("<retConsCad versao=\"2.00\"><infCons><cStat>112</cStat><CNPJ>1222333000181</CNPJ>"
                                        "<infCad><CNPJ>11222333000181</CNPJ><xNome>A</xNome></infCad>"
                                        "<infCad><CNPJ>45997418000153</CNPJ><xNome>B</xNome></infCad></infCons></retConsCad>");
    ASSERT_TRUE(cad.LerXml());
    EXPECT_EQ(cad.CNPJ, QStringLiteral("01222333000181"));   // 13 digits read zero-filled
    ASSERT_EQ(cad.InfCad.Count(), 2);
    EXPECT_EQ(cad.InfCad[1].CNPJ, QStringLiteral("45997418000153"));
    EXPECT_EQ(cad.InfCad[1].xNome, QStringLiteral("B"));

    TRetAdmCSCNFCe csc;
    csc.Leitor.Arquivo = QStringLiteral("<retAdmCscNFCe versao=\"1.00\"><cStat>150</cStat></retAdmCscNFCe>");
    ASSERT_TRUE(csc.LerXml());
    // The reply has no dadosCsc group, and the list still holds one entry.
    EXPECT_EQ(csc.dadosCsc.Count(), 1);

    // A document with another root element is reported by a false return.
    TRetConsStatServ semRaiz;
    semRaiz.Leitor.Arquivo = QStringLiteral("<outro/>");
    EXPECT_FALSE(semRaiz.LerXml());

    // A docZip whose content is not valid base64 raises an exception, unlike the wrong root above,
    // so callers must be ready for both.
    TRetDistDFeInt dist;
    dist.Leitor.Arquivo = QStringLiteral("<retDistDFeInt versao=\"1.01\"><cStat>138</cStat><loteDistDFeInt>"
                                         "<docZip NSU=\"1\" schema=\"resNFe_v1.01.xsd\">nao*e*base64</docZip></loteDistDFeInt></retDistDFeInt>");
    EXPECT_THROW(dist.LerXml(), std::runtime_error);
}
