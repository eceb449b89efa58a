// The free issuer's TXT file: written from the document's XML by the layout table of its version,
// read back into the model; XML → TXT → XML keeps every field the layout carries.
#include "fiscal/nfe/document/ArquivoTXT.h"
#include "fiscal/nfe/document/LayoutTXT.h"
#include "tests/fiscal/nfe/Amostras.h"
#include "tests/fiscal/nfe_ws/Ambiente.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace nfe;

namespace {

// Leaf elements of infNFe as "path=value" (path of element names, occurrences numbered).
QStringList folhas(const QString& xml)
{
    QStringList r, caminho;
    QXmlStreamReader x(xml);
    QString texto;
    bool dentro = false;
    QHash<QString, int> vistos;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QString n = x.name().toString();
            if (n == QLatin1String("infNFe")) dentro = true;
            if (n == QLatin1String("infNFeSupl") || n == QLatin1String("Signature") || n == QLatin1String("protNFe")) dentro = false;
            const QString base = caminho.join(QLatin1Char('/')) + QLatin1Char('/') + n;
            caminho << n + QLatin1Char('#') + QString::number(vistos[base]++);
            texto.clear();
        } else if (t == QXmlStreamReader::Characters) {
            texto += x.text();
        } else if (t == QXmlStreamReader::EndElement) {
            if (dentro && !texto.trimmed().isEmpty()) r << caminho.join(QLatin1Char('/')) + QLatin1Char('=') + texto.trimmed();
            texto.clear();
            if (x.name() == QLatin1String("infNFe")) dentro = false;
            caminho.removeLast();
        }
    }
    return r;
}

} // namespace

TEST_F(MotorNFe, TxtIdaEVoltaGuardaOQueOLeiauteTem)
{
    struct Caso {
        const char* nome;
        bool nfce;
        double versao;
        QStringList fora;   // fields of the document the layout of its version has no slot for
    };
    const Caso casos[] = {
        {"NF-e 4.00", false, 4.00, {}},
        {"NFC-e 4.00", true, 4.00, {QStringLiteral("pag#0/detPag#1/card#0/tpIntegra#0=2")}},
        {"NF-e 3.10", false, 3.10,
         {QStringLiteral("entrega#0/xNome#0=Recebedor da Silva"), QStringLiteral("ICMS60#0/vBCSTDest#0=80.00"),
          QStringLiteral("ICMS60#0/vICMSSTDest#0=4.80")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        motor.NotasFiscais.Clear();
        NotaFiscal& n = c.nfce ? adicionaNFCe() : adicionaNFe();
        n.NFe.infNFe.Versao = c.versao;
        const QString xml = n.GerarXML();
        const QString txt = n.GeraTxt();
        TFisNFe outro;
        outro.Configuracoes().WebServices().TimeZoneConf.Assign(motor.Configuracoes().WebServices().TimeZoneConf);
        ASSERT_TRUE(outro.NotasFiscais.LoadFromTXT(QStringLiteral("NOTAFISCAL|1\r\n") + txt));
        ASSERT_EQ(outro.NotasFiscais.Count(), 1);
        const QStringList antes = folhas(xml), depois = folhas(outro.NotasFiscais[0].XMLOriginal);
        QStringList faltam, sobram;
        for (const QString& f : antes)
            if (!depois.contains(f)) faltam << f;
        for (const QString& f : depois)
            if (!antes.contains(f)) sobram << f;
        EXPECT_TRUE(sobram.isEmpty()) << sobram.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(faltam.size(), c.fora.size()) << faltam.join(QLatin1Char('\n')).toStdString();
        for (const QString& f : c.fora)
            EXPECT_TRUE(std::any_of(faltam.cbegin(), faltam.cend(), [&](const QString& x) { return x.endsWith(f); })) << f.toStdString();
        EXPECT_EQ(outro.NotasFiscais[0].NumID(), n.NumID());
    }
}

// Records as the layout table of 4.00 lists their fields: the emitter's registrations and regime,
// the recipient's indicator, the ICMS record without fields and the destination-state sharing.
TEST_F(MotorNFe, TxtEscreveOsCamposDoLeiaute)
{
    NotaFiscal& n = adicionaNFe();
    n.NFe.Emit.IM = QStringLiteral("12345");
    n.NFe.Emit.CNAE = QStringLiteral("4713002");
    n.GerarXML();
    const QStringList linhas = n.GeraTxt().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    auto registro = [&](const QString& codigo) {
        for (const QString& l : linhas)
            if (l.section(QLatin1Char('|'), 0, 0) == codigo) return l;
        return QString();
    };
    EXPECT_EQ(linhas.value(0), QStringLiteral("A|4.00|") + n.NFe.infNFe.ID);
    // C: XNome, XFant, IE, IEST, IM, CNAE, CRT
    EXPECT_EQ(registro(QStringLiteral("C")), QStringLiteral("C|Comercio de Utilidades Ltda|Utilidades & Cia|110042490114||12345|4713002|3"));
    EXPECT_EQ(registro(QStringLiteral("C02")), QStringLiteral("C02|11222333000181"));
    // E: XNome, indIEDest, IE, ISUF, IM, EMAIL
    EXPECT_EQ(registro(QStringLiteral("E")).section(QLatin1Char('|'), 2, 3), QStringLiteral("1|99999993"));
    EXPECT_EQ(registro(QStringLiteral("N")), QStringLiteral("N|"));
    EXPECT_EQ(registro(QStringLiteral("NA")).count(QLatin1Char('|')), 9);
    EXPECT_EQ(registro(QStringLiteral("W")), QStringLiteral("W"));
    EXPECT_FALSE(registro(QStringLiteral("N10a")).isEmpty());
    // every record written is one of the layout, with its number of fields
    const QString leiaute = LayoutTXTNFe(QStringLiteral("4.00"));
    for (const QString& l : linhas) {
        const QString codigo = l.section(QLatin1Char('|'), 0, 0).toUpper();
        const QRegularExpression linha(QStringLiteral("> *") + QRegularExpression::escape(codigo) + QStringLiteral("(\\|[^\r\n]*)?[\r\n]"));
        const QRegularExpressionMatch m = linha.match(leiaute);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        EXPECT_EQ(l.count(QLatin1Char('|')), m.captured(1).count(QLatin1Char('|'))) << l.toStdString();
    }
    // a record outside the layout is refused with its line
    EXPECT_EQ(erroDe([] { TxtParaXml(QStringLiteral("NOTAFISCAL|1\nA|4.00|NFe1\nB|35\nXYZ|1\n")); }),
              QStringLiteral("Arquivo TXT: registro XYZ fora do leiaute, na linha 4."));
}

// A return note as the free issuer writes it: every line ends in "|", and each referenced document
// is opened by a "BA|" line before its own record.
TEST_F(MotorNFe, TxtDoEmissorGratuitoComDocumentosReferenciados)
{
    const QString txt = QStringLiteral(
        "NOTAFISCAL|1|\r\n"
        "A|4.00|NFe35241211222333000181550010000004521000004525|\r\n"
        "B|35|00000452|DEVOLUCAO DE COMPRA|55|1|452|2024-12-10T09:15:00-03:00|2024-12-10T09:15:00-03:00|1|1|3550308|1|1|5|2|4|0|1|0|4.01_b026|||\r\n"
        "BA|\r\n"
        "BA02|35241111444777000161550010000001231000001230|\r\n"
        "BA|\r\n"
        "BA03|35|2411|11444777000161|01|1|998|\r\n"
        "C|COMERCIAL BALCORA LTDA|BALCORA|110042490114||||3|\r\n"
        "C02|11222333000181|\r\n"
        "C05|RUA AUGUSTA|1500|LOJA 2|CONSOLACAO|3550308|SAO PAULO|SP|01305100|1058|BRASIL|1132567890|\r\n"
        "E|FORNECEDOR ATACADISTA SA|1|110042490114|||compras@fornecedor.com.br|\r\n"
        "E02|11444777000161|\r\n"
        "E05|PRACA DA SE|10|SALA 2|SE|3550308|SAO PAULO|SP|01001000|1058|BRASIL|1122223333|\r\n"
        "H|1||\r\n"
        "I|1001|SEM GTIN|PRODUTO DE TESTE 1|22021000||5202|UN|2.0000|11.0000000000|22.00|SEM GTIN|UN|2.0000|11.0000000000|||||1||||||\r\n"
        "M||\r\n"
        "N|\r\n"
        "N02|0|00|3|22.00|18.00|3.96||||\r\n"
        "Q|\r\n"
        "Q04|07|\r\n"
        "S|\r\n"
        "S04|07|\r\n"
        "W|\r\n"
        "W02|22.00|3.96|0.00|0.00|0.00|0.00|0.00|0.00|22.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|22.00||\r\n"
        "X|9|\r\n"
        "YA|\r\n"
        "YA01|0|90|0.00|\r\n"
        "Z||DEVOLUCAO DA NF 123 DE 05/11/2024|\r\n");
    ASSERT_TRUE(motor.NotasFiscais.LoadFromTXT(txt));
    ASSERT_EQ(motor.NotasFiscais.Count(), 1);
    const TNFe& nfe = motor.NotasFiscais[0].NFe;
    EXPECT_EQ(motor.NotasFiscais[0].NumID(), QStringLiteral("35241211222333000181550010000004521000004525"));
    ASSERT_EQ(nfe.ide.NFref.Count(), 2);
    EXPECT_EQ(nfe.ide.NFref[0].refNFe, QStringLiteral("35241111444777000161550010000001231000001230"));
    EXPECT_EQ(nfe.ide.NFref[1].RefNF.nNF, 998);
    EXPECT_EQ(nfe.ide.NFref[1].RefNF.CNPJ, QStringLiteral("11444777000161"));
    EXPECT_EQ(nfe.Emit.CNPJCPF, QStringLiteral("11222333000181"));
    ASSERT_EQ(nfe.det.Count(), 1);
    EXPECT_EQ(nfe.det[0].Prod.CFOP, QStringLiteral("5202"));
    EXPECT_EQ(nfe.total.ICMSTot.vNF, Currency(22));
    EXPECT_EQ(nfe.infAdic.infCpl, QStringLiteral("DEVOLUCAO DA NF 123 DE 05/11/2024"));
    // The opening line carries nothing: one with a value is not of the layout.
    EXPECT_EQ(erroDe([&] { TxtParaXml(QString(txt).replace(QStringLiteral("BA|\r\nBA03"), QStringLiteral("BA|35|\r\nBA03"))); }),
              QStringLiteral("Arquivo TXT: registro BA fora do leiaute, na linha 6."));
}

// The reading forgives what other writers of the layout do: record codes in lower case, decimals
// with a thousands separator and a decimal comma, an empty country (Brazil); a layout version the
// table does not know is refused.
TEST_F(MotorNFe, TxtComCodigosMinusculosEDecimaisComVirgula)
{
    const QString txt = QStringLiteral(
        "NOTA FISCAL|1|\r\n"
        "A|4.00|NFe35241211222333000181550010000004521000004525|\r\n"
        "B|35|00000452|VENDA|55|1|452|2024-12-10T09:15:00-03:00||1|1|3550308|1|1|5|2|1|0|1|0|4.01_b026|||\r\n"
        "C|COMERCIAL BALCORA LTDA|BALCORA|110042490114||||3|\r\n"
        "c02|11222333000181|\r\n"
        "C05|RUA AUGUSTA|1500||CONSOLACAO|3550308|SAO PAULO|SP|01305100|||1132567890|\r\n"
        "E|FORNECEDOR ATACADISTA SA|1|110042490114||||\r\n"
        "e02|11444777000161|\r\n"
        "H|1||\r\n"
        "I|1001|SEM GTIN|PRODUTO|22021000||5102|UN|1.0000|1234.5600000000|1.234,56|SEM GTIN|UN|1.0000|1234.5600000000|||||1||||||\r\n"
        "M||\r\n"
        "N02|0|00|3|1.234,56|18.00|222.22||||\r\n"
        "Q04|07|\r\n"
        "S04|07|\r\n"
        "W02|1234.56|222.22|0.00|0.00|0.00|0.00|0.00|0.00|1.234,56|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|1234,56||\r\n"
        "X|9|\r\n"
        "YA01|0|01|1234.56|\r\n");
    ASSERT_TRUE(motor.NotasFiscais.LoadFromTXT(txt));
    const TNFe& nfe = motor.NotasFiscais[0].NFe;
    EXPECT_EQ(nfe.Emit.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(nfe.dest.CNPJCPF, QStringLiteral("11444777000161"));
    EXPECT_EQ(nfe.Emit.enderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.enderEmit.xPais, QStringLiteral("BRASIL"));
    ASSERT_EQ(nfe.det.Count(), 1);
    EXPECT_EQ(nfe.det[0].Prod.vProd, Currency::deCentavos(123456));
    EXPECT_EQ(nfe.det[0].Imposto.ICMS.vBC, Currency::deCentavos(123456));
    EXPECT_EQ(nfe.total.ICMSTot.vProd, Currency::deCentavos(123456));
    EXPECT_EQ(nfe.total.ICMSTot.vNF, Currency::deCentavos(123456));

    motor.NotasFiscais.Clear();
    EXPECT_FALSE(erroDe([&] { motor.NotasFiscais.LoadFromTXT(QString(txt).replace(QStringLiteral("A|4.00|"), QStringLiteral("A|5.00|"))); })
                     .isEmpty());
    EXPECT_EQ(motor.NotasFiscais.Count(), 0);
}
