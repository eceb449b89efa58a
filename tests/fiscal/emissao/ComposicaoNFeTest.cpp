// The NF-e / NFC-e document composed from the fixture movements: golden files (values checked
// against the NF-e layout 4.00: codes of tpImp, idDest, indPres, modFrete, tPag, CST/CSOSN, finNFe),
// the apportioned discount and freight, the stop messages, and the document accepted by the real
// command monitor (which builds the XML and validates it against the official schema).

#include "fiscal/issuing/DadosNFe.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QStringList golden(const QString& nome)
{
    QFile f(QStringLiteral(BALCORA_GOLDEN_NFE "/") + nome);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

void comparaGolden(const QStringList& linhas, const QString& nome)
{
    const QStringList esperado = golden(nome);
    if (qEnvironmentVariableIsSet("BALCORA_GRAVA_GOLDEN")) {
        QFile f(QStringLiteral(BALCORA_GOLDEN_NFE "/") + nome);
        f.open(QIODevice::WriteOnly);
        f.write((linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    EXPECT_EQ(linhas.join(QLatin1Char('\n')).toStdString(), esperado.join(QLatin1Char('\n')).toStdString());
}

OpcoesNFe opcoesVenda()
{
    OpcoesNFe o;
    o.dataHoraEmissao = QStringLiteral("10/03/2026 10:30:15");
    o.indicadorIE = 9;
    return o;
}

OpcoesNFe opcoesNota()
{
    OpcoesNFe o = opcoesVenda();
    o.modoNota = true;
    o.frete = 0;
    o.indicadorIE = 1;
    o.destacarIcms = false;
    o.formaPagamento = FormaPagamentoNFe::MaisFormas;
    o.totais.dinheiro = 10;
    o.totais.cartaoDebito = 20;
    o.numeroEmpenho = QStringLiteral("2026NE000123");
    o.textoEmpenho = QStringLiteral("Contrato (2026), lote 4");
    return o;
}

TEST(ComposicaoNFe, NFCeDeUmaVendaNoSimplesNacional)
{
    AmbienteEmissao amb;
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("1"));
    OrigemNFe origem;
    origem.idNota = amb.nfce;
    origem.idMovimento = amb.venda;
    const ComposicaoNFe c = ComponheDocumentoNFe(CarregaDadosNFe(origem), opcoesVenda());
    ASSERT_TRUE(c.erro.isEmpty()) << c.erro.toStdString();
    comparaGolden(c.linhas, QStringLiteral("nfce-venda.txt"));
    // Sale mode stores no payment split of the form's list unless a form was chosen.
    EXPECT_TRUE(c.totaisPagamento.isEmpty());
}

TEST(ComposicaoNFe, NotaFiscalComDescontoFreteParcelasECidadeSemIbge)
{
    AmbienteEmissao amb;
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    amb.parametro(QStringLiteral("ES_AUT_XML"), QStringLiteral("CNPJ/CPF"));
    OrigemNFe origem;
    origem.idNota = amb.nota;
    origem.idMovimento = amb.nota;
    origem.modoNota = true;
    origem.observacao = {QStringLiteral("Entrega no balcão"), QStringLiteral("Pedido 55")};
    QStringList perguntadas;
    const ComposicaoNFe c = ComponheDocumentoNFe(CarregaDadosNFe(origem), opcoesNota(), [&](const QString& cidade) {
        perguntadas << cidade;
        return QStringLiteral("3543402");
    });
    ASSERT_TRUE(c.erro.isEmpty()) << c.erro.toStdString();
    EXPECT_EQ(perguntadas, QStringList{QStringLiteral("RIBEIRAO PRETO")});
    EXPECT_EQ(c.avisos, QStringList{MensagensNFe::DestinatarioSemIbge});
    comparaGolden(c.linhas, QStringLiteral("nfe-nota.txt"));
    // Discount 10.00 over three items of 10.00: 3.33, 3.33 and the rest 3.34; freight likewise.
    EXPECT_EQ(c.linhas.filter(QStringLiteral("vDesc=3.")),
              (QStringList{QStringLiteral("vDesc=3.3300"), QStringLiteral("vDesc=3.3300"), QStringLiteral("vDesc=3.3400")}));
    EXPECT_EQ(c.linhas.filter(QStringLiteral("vFrete=3.")),
              (QStringList{QStringLiteral("vFrete=3.3300"), QStringLiteral("vFrete=3.3300"), QStringLiteral("vFrete=3.3400")}));
    const QList<QPair<QString, double>> split{{QStringLiteral("TOTAL_DINHEIRO"), 10.0}, {QStringLiteral("TOTAL_CARTAO_D"), 20.0}};
    EXPECT_EQ(c.totaisPagamento, split);
}

TEST(ComposicaoNFe, MonitorCriaOXmlDaNotaDentroDoSchema)
{
    AmbienteEmissao amb;
    ServicoSefaz servico{1200};
    ConfiguraMotorTeste(amb.local(QString()), servico, amb.raiz.path());
    monitor::MonitorFiscal monitor;
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    OrigemNFe origem;
    origem.idNota = amb.nota;
    origem.idMovimento = amb.nota;
    origem.modoNota = true;
    OpcoesNFe o = opcoesNota();
    o.formaEmissao = 1;
    ComposicaoNFe c = ComponheDocumentoNFe(CarregaDadosNFe(origem), o, [](const QString&) { return QStringLiteral("3543402"); });
    ASSERT_TRUE(c.erro.isEmpty());
    c.linhas[0] = QStringLiteral("NFe.CriarNFe([Identificacao]");
    const QString resposta = monitor.Executa(c.linhas.join(QStringLiteral("\r\n")));
    EXPECT_TRUE(resposta.startsWith(QStringLiteral("OK: "))) << resposta.toStdString();
}

TEST(ComposicaoNFe, MensagensQueParamOEnvio)
{
    struct Caso {
        const char* nome;
        const char* sql;
        QString mensagem;
    };
    const QList<Caso> casos{
        {"emitente sem IBGE", "UPDATE ECF_CONFIGURACAO SET CODIBGE = NULL", MensagensNFe::EmitenteSemIbge},
        {"cliente sem número", "UPDATE CLF_CLIFORENDERECO SET NUMERO = NULL", MensagensNFe::ClienteSemNumero},
        {"NCM curto", "UPDATE EST_GRUPO SET NCM = '7318'", MensagensNFe::VerifiqueNcm + QStringLiteral("Parafuso sextavado ½\"")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        AmbienteEmissao amb;
        amb.executa(QString::fromUtf8(caso.sql));
        OrigemNFe origem;
        origem.idNota = amb.nfce;
        origem.idMovimento = amb.venda;
        const ComposicaoNFe c = ComponheDocumentoNFe(CarregaDadosNFe(origem), opcoesVenda());
        EXPECT_EQ(c.erro, caso.mensagem);
        EXPECT_TRUE(c.linhas.isEmpty());
    }
}

TEST(ComposicaoNFe, TextosLivresNaoFechamOComando)
{
    const QString t = TextoMonitor(QStringLiteral("Av. São João, (fundos)\r\n[x]=\"y\""));
    EXPECT_TRUE(t.startsWith(QStringLiteral("AV. SAO JOAO"))) << t.toStdString();
    for (QChar c : {QChar(u'('), QChar(u')'), QChar(u','), QChar(u'"'), QChar(u'\r'), QChar(u'\n')}) EXPECT_FALSE(t.contains(c));
}

} // namespace
