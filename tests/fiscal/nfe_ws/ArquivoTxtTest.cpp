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
