// Cargo manifests through the monitor: the program's document (as the issuing window writes it)
// created, signed, checked on the official schemas and sent to the local MDF-e service, which checks
// envelope, schema, signature and certificate; the authorised manifest filed; the closing event; the
// refusals before anything leaves, and the authority's rejections.
#include "tests/fiscal/monitor/Ambiente.h"

#include "fiscal/monitor/DAMDFE.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "platform/core/Espera.h"

#include <QDate>
#include <QFile>
#include <QProcess>

namespace {

QString leUtf8(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The document the issuing window delivers (its golden file), with `numero`; the first unloading city
// has no IBGE code there, so a good manifest gets one.
QString documentoDoPrograma(int numero, bool cidadeComCodigo = true)
{
    QString d = leUtf8(QStringLiteral(BALCORA_GOLDEN_MDFE)).arg(numero);   // CR LF, as delivered
    if (cidadeComCodigo)
        d.replace(QStringLiteral("cMunDescarga=\r\n"), QStringLiteral("cMunDescarga=3543402\r\n"));
    return d;
}

bool SchemaMDFeAceita(const QString& arquivo, const QString& schema, QString* saida)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                         QStringLiteral(BALCORA_SCHEMAS_MDFE "/") + schema, arquivo});
    p.waitForFinished(60000);
    *saida = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString encerramento(const QString& chave, const QString& data, const QString& protocolo)
{
    // As the issuing window writes it: one value per line, no closing parenthesis.
    return QStringLiteral("MDFE.ENCERRARMDFE(\r\n\"%1\",\r\n\"%2\",\r\n\"3106200\",\r\n\"11222333000181\",\r\n\"%3\"\r\n").arg(chave, data, protocolo);
}

} // namespace

TEST_F(AmbienteMonitor, MDFeAutorizadoArquivadoEEncerrado)
{
    criaMonitor();
    // A key opened by another state than the emitter's is the authority's rejection.
    Resposta r = envia(QStringLiteral("ENT_MDFe.txt"), documentoDoPrograma(34).replace(QStringLiteral("cUF=35"), QStringLiteral("cUF=31")));
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("ERRO: Rejeicao: Codigo da UF do Emitente diverge da UF autorizadora"));
    EXPECT_EQ(r.valor(QStringLiteral("MDFe34"), QStringLiteral("CStat")), QStringLiteral("226"));

    r = envia(QStringLiteral("ENT_MDFe.txt"), documentoDoPrograma(35));
    ASSERT_TRUE(r.existe);
    const QString chave = r.valor(QStringLiteral("MDFe35"), QStringLiteral("ChMDFe"));
    const QString protocolo = r.valor(QStringLiteral("MDFe35"), QStringLiteral("NProt"));
    EXPECT_EQ(r.valor(QStringLiteral("MDFe35"), QStringLiteral("CStat")), QStringLiteral("100")) << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("MDFe35"), QStringLiteral("XMotivo")), QStringLiteral("Autorizado o uso do MDF-e"));
    EXPECT_EQ(protocolo.size(), 15);
    // The key: the emitter's state (35), issue month, emitter, model 58, series 1, number 35, normal
    // issue, the document's numeric code, and a good check digit.
    EXPECT_TRUE(nfe::ValidarChave(chave)) << chave.toStdString();
    EXPECT_EQ(chave.left(43), QStringLiteral("3526031122233300018158001000000035115468547"));
    const QString arquivo = QStringLiteral("C:\\MonitorFiscalNF\\NFe\\11222333000181\\MDFe\\202603\\MDFe\\%1-mdfe.xml").arg(chave);
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("OK: ") + arquivo);
    EXPECT_EQ(r.valor(QStringLiteral("MDFe35"), QStringLiteral("Arquivo")), arquivo);

    // Filed with its protocol, valid as the authority's distribution file; nothing left in Logs.
    QString saida;
    EXPECT_TRUE(SchemaMDFeAceita(local(arquivo), QStringLiteral("procMDFe_v3.00.xsd"), &saida)) << saida.toStdString();
    const QString xml = leUtf8(local(arquivo));
    EXPECT_TRUE(xml.contains(QStringLiteral("<nProt>%1</nProt>").arg(protocolo)));
    EXPECT_FALSE(QFile::exists(monitor->PastaLocal() + QStringLiteral("Logs/") + chave + QStringLiteral("-mdfe.xml")));
    // What the document said, as the layout wants it: the monitor's environment (not the fixed
    // tpAmb=1), no carrier kind for "0", numbers in the layout's form, the QR code of the key.
    const QString enviado = servico.mensagensRecebidas().value(1);
    for (const QString& trecho :
         {QStringLiteral("<tpAmb>2</tpAmb><tpEmit>2</tpEmit><mod>58</mod>"), QStringLiteral("<modal>1</modal><dhEmi>2026-03-10T10:30:15-03:00</dhEmi>"),
          QStringLiteral("<infPercurso><UFPer>SP</UFPer></infPercurso><infPercurso><UFPer>MG</UFPer></infPercurso><infPercurso><UFPer>RJ</UFPer></infPercurso>"),
          QStringLiteral("<xMunCarrega>São Paulo</xMunCarrega>"), QStringLiteral("<condutor><xNome>JOAO CARRETEIRO</xNome><CPF>52998224725</CPF></condutor><tpRod>06</tpRod><tpCar>00</tpCar><UF>SP</UF>"),
          QStringLiteral("<infMunDescarga><cMunDescarga>3543402</cMunDescarga><xMunDescarga>Ribeirão Preto</xMunDescarga><infCTe><chCTe>35260311222333000181570010000000011000000011</chCTe></infCTe>"
                         "<infCTe><chCTe>35260311222333000181570010000000021000000027</chCTe></infCTe><infNFe><chNFe>35260311222333000181550010000001231000001234</chNFe></infNFe></infMunDescarga>"),
          QStringLiteral("<tot><qCTe>2</qCTe><qNFe>2</qNFe><vCarga>1234.50</vCarga><cUnid>01</cUnid><qCarga>850.5000</qCarga></tot>"),
          QStringLiteral("<fone>1133334444</fone></infRespTec></infMDFe><infMDFeSupl><qrCodMDFe>https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=%1&amp;tpAmb=2</qrCodMDFe>").arg(chave)})
        EXPECT_TRUE(enviado.contains(trecho)) << trecho.toStdString();
    EXPECT_FALSE(enviado.contains(QStringLiteral("tpTransp"))) << enviado.toStdString();
    EXPECT_EQ(servico.rejeicoes().size(), 1) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();

    // The DAMDFE of the filed manifest: a PDF in the monitor's PDF folder, with the key as bar code
    // and digits, the authorisation and the homologation warning.
    r = envia(QStringLiteral("ENT_IMPRESSAO.txt"), QStringLiteral("MDFE.IMPRIMIRDAMDFE(\"%1\")\r\n").arg(arquivo));
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("OK: C:\\MonitorFiscalNF\\PDF\\%1-mdfe.pdf").arg(chave));
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), local(r.linhas.value(0).mid(4)), QStringLiteral("-")});
    texto.waitForFinished(30000);
    const QString pdf = QString::fromUtf8(texto.readAllStandardOutput());
    QStringList grupos;
    for (int i = 0; i < 44; i += 4)
        grupos << chave.mid(i, 4);
    for (const QString& trecho : {grupos.join(QLatin1Char(' ')), protocolo, QStringLiteral("ABC1D23"), QStringLiteral("JOAO CARRETEIRO"),
                                  QStringLiteral("SEM VALOR FISCAL"), QStringLiteral("1.234,50"), QStringLiteral("Entrega"),
                                  QStringLiteral("NF-e 3526 0311 2223 3300 0181 5500 1000 0001 2410 0000 1240")})
        EXPECT_TRUE(pdf.contains(trecho)) << trecho.toStdString() << "\n" << pdf.toStdString();
    const Relatorio::Documento damdfe = monitor::DamdfeDe(xml);
    int barras = 0;
    for (const auto& item : damdfe[0].itens)
        barras += item.tipo == Relatorio::ItemPagina::Tipo::Barras;
    EXPECT_EQ(barras, 2);   // the key's Code 128 and the QR code

    // The same command again (its answer lost, a restart): the authority holds this very document,
    // so the answer is its authorisation. Another document under the same key is a duplicate.
    r = envia(QStringLiteral("ENT_MDFe.txt"), documentoDoPrograma(35));
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("OK: ") + arquivo);
    EXPECT_EQ(r.valor(QStringLiteral("MDFe35"), QStringLiteral("NProt")), protocolo);
    r = envia(QStringLiteral("ENT_MDFe.txt"), documentoDoPrograma(35).replace(QStringLiteral("10:30:15"), QStringLiteral("10:45:00")));
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("ERRO: Rejeicao: Duplicidade de MDF-e"));
    EXPECT_EQ(r.valor(QStringLiteral("MDFe35"), QStringLiteral("CStat")), QStringLiteral("204"));
    EXPECT_TRUE(r.valor(QStringLiteral("MDFe35"), QStringLiteral("NProt")).isEmpty());

    // Closing: a wrong protocol is the authority's rejection; the right one registers the event, once.
    r = envia(QStringLiteral("ent_enc.txt"), encerramento(chave, QStringLiteral("12/03/2026"), QStringLiteral("943000000000999")));
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("ERRO: Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado"));
    r = envia(QStringLiteral("ent_enc.txt"), encerramento(chave, QStringLiteral("12/03/2026"), protocolo));
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("OK: Evento registrado e vinculado a MDF-e")) << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("ENCERRAMENTO"), QStringLiteral("CStat")), QStringLiteral("135"));
    const QString evento = r.valor(QStringLiteral("ENCERRAMENTO"), QStringLiteral("Arquivo"));
    EXPECT_TRUE(evento.endsWith(QStringLiteral("\\Evento\\Encerramento\\110112") + chave + QStringLiteral("01-procEventoMDFe.xml"))) << evento.toStdString();
    EXPECT_TRUE(SchemaMDFeAceita(local(evento), QStringLiteral("procEventoMDFe_v3.00.xsd"), &saida)) << saida.toStdString();
    EXPECT_TRUE(servico.mensagensRecebidas().last().contains(
        QStringLiteral("<evEncMDFe><descEvento>Encerramento</descEvento><nProt>%1</nProt><dtEnc>2026-03-12</dtEnc><cUF>31</cUF><cMun>3106200</cMun></evEncMDFe>")
            .arg(protocolo)));
    r = envia(QStringLiteral("ent_enc.txt"), encerramento(chave, QStringLiteral("12/03/2026"), protocolo));
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("ERRO: Rejeicao: Duplicidade de evento"));
}

// Refused before anything is sent: the message names what is wrong; the service sees nothing and
// no answer claims a key.
TEST_F(AmbienteMonitor, MDFeRecusadoAntesDeEnviar)
{
    criaMonitor();
    struct Caso {
        QString doc;
        QString inicio;
    };
    const QString bom = documentoDoPrograma(36);
    const QList<Caso> casos = {
        // The register's city without an IBGE code: the schema check names the field.
        {documentoDoPrograma(36, false), QStringLiteral("ERRO: MDF-e 36 recusado pela validação do schema: linha 1: campo cMunDescarga: valor '' não permitido")},
        {QString(bom).replace(QStringLiteral("nMDF=36"), QStringLiteral("nMDF=")), QStringLiteral("ERRO: Valor inválido em [ide] nMDF")},
        {QString(bom).replace(QStringLiteral("qCarga=850.5"), QStringLiteral("qCarga=muito")), QStringLiteral("ERRO: Valor inválido em [tot] qCarga")},
        {QString(bom).replace(QStringLiteral("dhemi=10/03/2026"), QStringLiteral("dhemi=31/02/2026")), QStringLiteral("ERRO: Data inválida em [ide] dhEmi")},
        // Another company's manifest is not signed with this one's certificate.
        {QString(bom).replace(QStringLiteral("[emit]\r\nCNPJ=11222333000181"), QStringLiteral("[emit]\r\nCNPJ=45997418000153")),
         QStringLiteral("ERRO: O CNPJ do Documento é diferente do CNPJ do Certificado Digital")},
    };
    for (const Caso& c : casos) {
        const Resposta r = envia(QStringLiteral("ENT_MDFe.txt"), c.doc);
        EXPECT_TRUE(r.linhas.value(0).startsWith(c.inicio)) << c.inicio.toStdString() << "\n -> " << r.linhas.value(0).toStdString();
        EXPECT_TRUE(r.valor(QStringLiteral("MDFe36"), QStringLiteral("ChMDFe")).isEmpty());
    }
    EXPECT_TRUE(servico.mensagensRecebidas().isEmpty());
    // A closing without the manifest's key or city is refused the same way.
    const Resposta r = envia(QStringLiteral("ent_enc.txt"), encerramento(QStringLiteral("123"), QStringLiteral("12/03/2026"), QStringLiteral("1")));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: Chave de acesso do MDF-e inválida"))) << r.linhas.value(0).toStdString();
    EXPECT_TRUE(servico.mensagensRecebidas().isEmpty());
}

// The service out of the air: the answer says so and holds no protocol; the signed manifest stays in
// Logs, and the same command sent later is authorised.
TEST_F(AmbienteMonitor, MDFeSemRespostaDoServico)
{
    criaMonitor();
    servico.para();
    Resposta r = envia(QStringLiteral("ENT_MDFe.txt"), documentoDoPrograma(37));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: "))) << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("MDFe37"), QStringLiteral("CStat")), QStringLiteral("0"));
    EXPECT_TRUE(r.valor(QStringLiteral("MDFe37"), QStringLiteral("NProt")).isEmpty());
    const QString chave = r.valor(QStringLiteral("MDFe37"), QStringLiteral("ChMDFe"));
    EXPECT_TRUE(QFile::exists(monitor->PastaLocal() + QStringLiteral("Logs/") + chave + QStringLiteral("-mdfe.xml")));
    servico.retoma();
    r = envia(QStringLiteral("ENT_MDFe.txt"), documentoDoPrograma(37));
    EXPECT_EQ(r.valor(QStringLiteral("MDFe37"), QStringLiteral("CStat")), QStringLiteral("100")) << r.texto.toStdString();
}

// A manifest of many documents goes on over further sheets: each sheet says which it is of how many.
TEST(DAMDFE, FolhasNumeradasDoTotal)
{
    const QString chave = QStringLiteral("31260311222333000181580010000000351000000350");
    const auto manifesto = [&chave](int notas) {
        QString docs;
        for (int i = 0; i < notas; ++i)
            docs += QStringLiteral("<infNFe><chNFe>3126031122233300018155001%1</chNFe></infNFe>").arg(i, 19, 10, QLatin1Char('0'));
        return QStringLiteral("<MDFe><infMDFe Id=\"MDFe%1\" versao=\"3.00\"><ide><mod>58</mod><serie>1</serie><nMDF>35</nMDF>"
                              "<dhEmi>2026-03-10T10:30:15-03:00</dhEmi><UFIni>MG</UFIni><UFFim>SP</UFFim></ide><emit><xNome>AUTO PECAS</xNome></emit>"
                              "<infDoc><infMunDescarga>%2</infMunDescarga></infDoc><tot><qNFe>%3</qNFe></tot></infMDFe></MDFe>")
            .arg(chave, docs)
            .arg(notas);
    };
    const auto textos = [](const Relatorio::Pagina& p) {
        QStringList r;
        for (const auto& item : p.itens) r << item.texto;
        return r;
    };
    const Relatorio::Documento um = monitor::DamdfeDe(manifesto(3));
    ASSERT_EQ(um.paginas.size(), 1u);
    EXPECT_TRUE(textos(um[0]).contains(QStringLiteral("1/1")));

    const Relatorio::Documento varios = monitor::DamdfeDe(manifesto(300));
    const int total = int(varios.paginas.size());
    ASSERT_GE(total, 2);
    EXPECT_TRUE(textos(varios[0]).contains(QStringLiteral("1/%1").arg(total)));
    for (int i = 1; i < total; ++i) EXPECT_TRUE(textos(varios[i]).contains(QStringLiteral("FOLHA %1/%2").arg(i + 1).arg(total))) << i;
}
