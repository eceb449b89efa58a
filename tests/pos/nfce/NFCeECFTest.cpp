// Closing a sale at the point of sale as the cashier meets it: F8 on the sale screen, the payment
// closing driven through its widgets, the NFC-e composed from the database, signed, sent to the
// local tax-authority test service (mutual TLS) and recorded; the DANFC-e printed; the form of
// issue following the service status; the settings file ECF.ini.
#include "fiscal/issuing/dmNFE.h"
#include "fiscal/nfe/danfe/DANFCeRelatorio.h"
#include "fiscal/nfe/danfe/DANFeESCPOS.h"
#include "fiscal/nfe/danfe/MotorFisNFe.h"
#include "fiscal/nfe/danfe/QRCode.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/Espera.h"
#include "platform/devices/PosPrinter.h"
#include "platform/report/SaidaGravada.h"
#include "platform/security/CofreSegredos.h"
#include "platform/security/XmlSeguro.h"
#include "platform/windows/Caminhos.h"
#include "pos/ConfiguracaoECF.h"
#include "pos/GanchosECF.h"
#include "pos/NFCeECF.h"
#include "pos/VendaECF.h"
#include "pos/formPrincipal.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"
#include "tests/pos/comum/AmbienteNFCe.h"
#include "tests/support/Tela.h"

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Ecf;

namespace {

QString leArquivo(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

void gravaArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

// The text of the first element of that name.
QString tag(const QString& xml, const QString& nome)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(nome));
    return re.match(xml).captured(1);
}

std::function<int(QDialog&)> esperaFechar() { return AmbienteNFCe::esperaFechar(); }

struct FechamentoECF : ::testing::Test {
    AmbienteNFCe a;
    QTemporaryDir& pasta = a.pasta;
    ServicoSefaz& servico = a.servico;
    SaidaGravada& saida = a.saida;
    int pano = a.pano, balde = a.balde, rodo = a.rodo;

    std::unique_ptr<Ecf::TformPrincipal> abreTela() { return a.abreTelaComStatus(); }
    int vendaNaTela(Ecf::TformPrincipal& tela, const QList<QPair<int, double>>& linhas, int cliente = 0)
    {
        return a.vendaNaTela(tela, linhas, cliente);
    }
    void mudaConfiguracao(const QString& chave, const QString& valor) { a.mudaConfiguracao(chave, valor); }

    QVariant nota(int id, const char* coluna)
    {
        return a.valor(QStringLiteral("SELECT %1 FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?").arg(QLatin1String(coluna)), {id});
    }
    QVariant movimento(int id, const char* coluna)
    {
        return a.valor(QStringLiteral("SELECT %1 FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?").arg(QLatin1String(coluna)), {id});
    }
    // A customer identified by a valid CPF.
    int clienteComCpf(const QString& nome, bool comEndereco)
    {
        const int id = a.cliente(nome, comEndereco);
        a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET CPF = '529.982.247-25' WHERE ID_CLIFOR = ?"), {id});
        return id;
    }
    bool pendenteNoPainel(int id)
    {
        TDMNFE nfe;
        nfe.cdsNFCeOffLine->Open();
        return nfe.cdsNFCeOffLine->Locate(QStringLiteral("ID_MOVIMENTO"), id);
    }
};

TEST_F(FechamentoECF, DinheiroComTrocoAutorizadaAssinadaGravadaImpressaComEstoque)
{
    auto janela = abreTela();
    Tela t(janela.get());
    EXPECT_EQ(t.texto(QStringLiteral("lblStatus")), QStringLiteral("Serviço em Operação"));
    const int venda = vendaNaTela(*janela, {{pano, 2}, {balde, 1}});   // 20,00 + 22,50
    const double saldoPano = a.saldo(pano);

    a.dialogos.naJanela(Tela::roteiro([](Tela& f) {
        EXPECT_EQ(f.janela()->windowTitle(), QStringLiteral("Fechamento da NFCe"));
        EXPECT_EQ(f.texto(QStringLiteral("editTotalDinheiro")), QStringLiteral("42,50"));
        EXPECT_EQ(f.itens(QStringLiteral("dbFormasPagamento")).size(), 5);
        f.clica(QStringLiteral("btnCartao"));
        EXPECT_EQ(f.texto(QStringLiteral("editTotalCartao")), QStringLiteral("42,50"));
        f.clica(QStringLiteral("btnDinheiro"));
        EXPECT_EQ(f.texto(QStringLiteral("editTotalCartao")), QStringLiteral("0,00"));
        f.digita(QStringLiteral("editTotalDinheiro"), QStringLiteral("50,00"));
        f.tecla(Qt::Key_F8);
    }));
    a.dialogos.naJanela(esperaFechar());   // the NFC-e form
    a.dialogos.naJanela(esperaFechar());   // its stock window (authorised)
    a.dialogos.naJanela(esperaFechar());   // the closing's stock window
    t.tecla(Qt::Key_F8);
    EXPECT_EQ(a.dialogos.janelas(), (QStringList{QStringLiteral("formConfiguracaoNFCe"), QStringLiteral("formFechamentoVenda"),
                                                 QStringLiteral("formConfiguracaoNFCe"), QStringLiteral("formEstoqueReprocessaSaldoECF"),
                                                 QStringLiteral("formEstoqueReprocessaSaldoECF")}));
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("TROCO: 7,50"))) << a.dialogos.textos().join(QLatin1Char('\n')).toStdString();

    // Recorded: authorised, key, file and XML, closing date; the screen is ready for the next sale.
    EXPECT_EQ(nota(venda, "STATUS_NFE_NFCE").toString(), QStringLiteral("A"));
    const QString chave = nota(venda, "CHAVE").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^35\\d{4}") + QLatin1String(PkiTeste::kCnpjEmpresa) + QStringLiteral("65001\\d{9}1\\d{9}$"))
                    .match(chave)
                    .hasMatch())
        << chave.toStdString();
    EXPECT_EQ(movimento(venda, "DTFECHAMENTO").toDate(), QDate::currentDate());
    EXPECT_EQ(nota(venda, "TOTAL_DINHEIRO").toDouble(), 50.0);
    const QString xml = nota(venda, "XML_ARQUIVO").toString();
    EXPECT_EQ(leArquivo(nota(venda, "ARQUIVO").toString()), xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc"))) << xml.left(300).toStdString();
    EXPECT_EQ(tag(xml, QStringLiteral("cStat")), QStringLiteral("100"));
    EXPECT_EQ(tag(xml, QStringLiteral("tpEmis")), QStringLiteral("1"));
    EXPECT_EQ(tag(xml, QStringLiteral("vNF")), QStringLiteral("42.50"));
    EXPECT_EQ(tag(xml, QStringLiteral("tPag")), QStringLiteral("01"));
    EXPECT_EQ(tag(xml, QStringLiteral("vPag")), QStringLiteral("50.00"));
    EXPECT_EQ(tag(xml, QStringLiteral("vTroco")), QStringLiteral("7.50"));
    EXPECT_EQ(tag(xml, QStringLiteral("CEST")), QStringLiteral("0101001"));
    EXPECT_EQ(tag(xml, QStringLiteral("CSOSN")), QStringLiteral("102"));
    EXPECT_EQ(janela->IdMovimento(), 0);
    EXPECT_EQ(a.saldo(pano), saldoPano - 2);

    // Against the official schema and xmlsec1; the QR code decodes to the consultation address.
    QString erro;
    EXPECT_TRUE(XmlSeguro::validaSchema(xml.toUtf8(), QStringLiteral(BALCORA_SCHEMAS "/procNFe_v4.00.xsd"), erro)) << erro.toStdString();
    const QString arquivoXml = pasta.filePath(QStringLiteral("nfce.xml"));
    gravaArquivo(arquivoXml, xml.toUtf8());
    EXPECT_TRUE(Xmlsec1Aceita(arquivoXml, QStringLiteral("infNFe"), &erro)) << erro.toStdString();
    const QString qr = QRegularExpression(QStringLiteral("<qrCode>(?:<!\\[CDATA\\[)?(.*?)(?:\\]\\]>)?</qrCode>")).match(xml).captured(1);
    EXPECT_TRUE(qr.contains(chave + QStringLiteral("|2|2|1|"))) << qr.toStdString();
    QImage imagem;
    ASSERT_TRUE(nfe::danfe::DesenharQRCode(qr, imagem, nfe::danfe::TOpcaoQRCode::Utf8));
    const QString png = pasta.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(imagem.scaled(imagem.size() * 8).save(png));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    ASSERT_TRUE(zbar.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), qr);

    // The DANFC-e went to the printer; the stored XML also gives its PDF and its ESC/POS bytes.
    ASSERT_EQ(saida.impressoes.size(), 1u);
    nfe::TFisNFe motor;
    ASSERT_TRUE(motor.NotasFiscais.LoadFromString(xml));
    nfe::danfe::TFisNFeDANFCeRelatorio cupom;
    cupom.SetPathPDF(pasta.filePath(QStringLiteral("pdf")));
    {
        nfe::danfe::MotorFisNFe ligacao(motor, cupom);
        cupom.ImprimirDANFEPDF();
    }
    EXPECT_TRUE(leArquivo(nfe::danfe::TFisDFeReport::CaminhoLocal(cupom.ArquivoPDF())).startsWith(QStringLiteral("%PDF")));
    TFisPosPrinter impressora;
    impressora.Porta = pasta.filePath(QStringLiteral("escpos.bin"));
    impressora.Ativar();
    nfe::danfe::TFisNFeDANFeESCPOS escpos;
    escpos.PosPrinter = &impressora;
    {
        nfe::danfe::MotorFisNFe ligacao(motor, escpos);
        escpos.ImprimirDANFE();
    }
    QFile bytes(impressora.Porta);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    const QByteArray b = bytes.readAll();
    EXPECT_TRUE(b.startsWith("\x1b@"));
    EXPECT_TRUE(b.contains(QByteArray("\x1d(k")));              // the QR code
    EXPECT_TRUE(b.contains("BALDE 10L"));
}

// Discount and surcharge confirmed in the closing: what each writes in the lines and the header.
TEST_F(FechamentoECF, DescontoEAcrescimoEspalhadosNasLinhasENoCabecalho)
{
    struct Caso {
        const char* nome;
        bool desconto;
        bool percentual;
        const char* valor;
        const char* caixa;             // the cash shown afterwards
        double pano, balde, rodo;      // the lines' totals afterwards
        double ajustePano;             // DESCONTO or ACRESCIMO of the cloth line
        double valorNota;
    };
    // Lines: cloth 2 × 10,00 = 20,00; bucket 1 × 22,50; squeegee 1 × 7,90; sale 50,40.
    const Caso casos[] = {
        {"10 % de desconto", true, true, "10", "45,36", 18.0, 20.25, 7.11, 2.0, 45.36},
        {"5,00 de desconto no maior item", true, false, "5", "45,40", 20.0, 17.5, 7.9, 0, 45.4},
        {"10 % de acréscimo", false, true, "10", "55,44", 22.0, 24.75, 8.69, 2.0, 55.44},
        {"5,04 de acréscimo proporcional", false, false, "5,04", "55,44", 22.0, 24.75, 8.69, 2.0, 55.44},
    };
    auto janela = abreTela();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int venda = vendaNaTela(*janela, {{pano, 2}, {balde, 1}, {rodo, 1}});
        a.dialogos.naJanela(Tela::roteiro([&c](Tela& f) {
            f.clica(QLatin1String(c.desconto ? "btnDesconto" : "btnAcrescimo"));
            f.clica(QLatin1String(c.desconto ? (c.percentual ? "rbDescontoPercentual" : "rbDescontoValor")
                                             : (c.percentual ? "rbAcrescimoPercentual" : "rbAcrescimoValor")));
            f.digita(QLatin1String(c.desconto ? "editDesconto" : "editAcrescimo"), QLatin1String(c.valor));
            f.tecla(Qt::Key_Return);   // preview: nothing written
            f.clica(QLatin1String(c.desconto ? "btnConfirmarDesconto" : "btnConfirmarAcrescimo"));
            EXPECT_EQ(f.texto(QStringLiteral("editTotalDinheiro")), QLatin1String(c.caixa));
            f.tecla(Qt::Key_Escape);
        }));
        Tela(janela.get()).tecla(Qt::Key_F8);
        const auto total = [&](int produto) {
            return a.valor(QStringLiteral("SELECT VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                           {venda, produto})
                .toDouble();
        };
        EXPECT_DOUBLE_EQ(total(pano), c.pano);
        EXPECT_DOUBLE_EQ(total(balde), c.balde);
        EXPECT_NEAR(total(rodo), c.rodo, 0.005);
        EXPECT_NEAR(a.valor(QStringLiteral("SELECT %1 FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?")
                                .arg(QLatin1String(c.desconto ? "COALESCE(DESCONTO, 0)" : "COALESCE(ACRESCIMO, 0)")),
                            {venda, pano})
                        .toDouble(),
                    c.ajustePano, 0.005);
        EXPECT_NEAR(movimento(venda, "VALORNOTA").toDouble(), c.valorNota, 0.005);
        EXPECT_NEAR(movimento(venda, c.desconto ? "VALORDESCONTO" : "VALORACRESCIMO").toDouble(),
                    c.desconto ? 50.4 - c.valorNota : c.valorNota - 50.4, 0.005);
        // Esc kept the sale on the screen; a new opening takes back what this one spread.
        EXPECT_EQ(janela->IdMovimento(), venda);
        a.dialogos.naJanela(Tela::roteiro([](Tela& f) { f.tecla(Qt::Key_Escape); }));
        Tela(janela.get()).tecla(Qt::Key_F8);
        EXPECT_DOUBLE_EQ(total(pano), 20.0);
        janela->CancelaCupom();
    }
}

// Card payment with a value discount and a surcharge added at the conclusion, authorised.
TEST_F(FechamentoECF, CartaoComDescontoEAcrescimoNaNFCe)
{
    auto janela = abreTela();
    const int venda = vendaNaTela(*janela, {{pano, 2}, {balde, 1}, {rodo, 1}});   // 50,40
    a.dialogos.naJanela(Tela::roteiro([](Tela& f) {
        f.clica(QStringLiteral("btnDesconto"));
        f.digita(QStringLiteral("editDesconto"), QStringLiteral("5"));
        f.clica(QStringLiteral("btnConfirmarDesconto"));
        f.digita(QStringLiteral("editAdicionarAcrescimo"), QStringLiteral("2"));
        f.clica(QStringLiteral("btnCartao"));
        f.clica(QStringLiteral("btnConcluirVenda"));
    }));
    for (int i = 0; i < 3; ++i) a.dialogos.naJanela(esperaFechar());
    Tela(janela.get()).tecla(Qt::Key_F8);
    ASSERT_EQ(nota(venda, "STATUS_NFE_NFCE").toString(), QStringLiteral("A")) << a.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(nota(venda, "TOTAL_CARTAO_C").toDouble(), 45.4);
    EXPECT_EQ(nota(venda, "VALOROUTRASDESP").toDouble(), 2.0);
    EXPECT_EQ(movimento(venda, "VALORACRESCIMO").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(movimento(venda, "VALORNOTA").toDouble(), 47.4);
    const QString xml = nota(venda, "XML_ARQUIVO").toString();
    EXPECT_EQ(tag(xml, QStringLiteral("tPag")), QStringLiteral("03"));
    EXPECT_EQ(tag(xml, QStringLiteral("tpIntegra")), QStringLiteral("2"));
    EXPECT_EQ(tag(xml, QStringLiteral("tBand")), QStringLiteral("99"));
    EXPECT_EQ(tag(xml, QStringLiteral("cAut")), QStringLiteral("067522"));
    EXPECT_EQ(tag(xml, QStringLiteral("vNF")), QStringLiteral("47.40"));
    // The discount on the bucket (the largest line), the surcharge on the last line.
    const auto item = [&xml](int n) {
        return QRegularExpression(QStringLiteral("<det nItem=\"%1\">(.*?)</det>").arg(n)).match(xml).captured(1);
    };
    EXPECT_EQ(tag(item(2), QStringLiteral("vDesc")), QStringLiteral("5.00"));
    EXPECT_EQ(tag(item(3), QStringLiteral("vOutro")), QStringLiteral("2.00"));
    EXPECT_EQ(tag(item(1), QStringLiteral("vOutro")), QString());
}

// A rejection, no answer, or a composition stopped by its checks: the sale stays pending ("N",
// no closing date), the operator is told, and the main program's pending panel lists it.
// An NFC-e that is not issued (rejection, no answer, a check of the composition, a document the
// schema refuses) leaves the sale pending and on the screen, with the reason in Portuguese and no
// change told; concluded again once put right, it is issued and the change is told then.
TEST_F(FechamentoECF, NFCeNaoEmitidaDeixaAVendaNaTelaPendenteESemTroco)
{
    struct Caso {
        const char* nome;
        std::function<void(FechamentoECF&)> prepara;
        bool semEndereco;
        bool semCst;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"rejeição (código de segurança do QR code errado)",
         [](FechamentoECF& f) { f.mudaConfiguracao(QStringLiteral("Geral/Token"), QStringLiteral("FFFF0000FFFF0000FFFF0000FFFF0000")); },
         false, false, "Rejeicao: Codigo de Hash no QR-Code difere do calculado"},
        {"sem resposta", [](FechamentoECF& f) { f.servico.defineFalha(ServicoSefaz::Falha::Http500); }, false, false,
         "Verifique a emissao de NFC-e pelo retaguarda, detalhes do erro:"},
        {"cliente com CPF sem CEP", [](FechamentoECF&) {}, true, false, "Cliente esta sem a informação do CEP"},
        {"mercadoria sem CST", [](FechamentoECF&) {}, false, true, "campo "},
    };
    auto janela = abreTela();
    Tela t(janela.get());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara(*this);
        const int cliente = c.semEndereco ? clienteComCpf(QStringLiteral("SEM ENDERECO"), false) : 0;
        const int produto = c.semCst ? a.mercadoria(QStringLiteral("BALDE SEM CST"), 7.9, QStringLiteral("999"), 1, 10) : rodo;
        const int venda = vendaNaTela(*janela, {{produto, 1}}, cliente);   // 7,90
        const int antes = int(a.dialogos.mensagens().size());
        const auto paga = [](Tela& f) {
            f.digita(QStringLiteral("editTotalDinheiro"), QStringLiteral("10,00"));
            f.tecla(Qt::Key_F8);
        };
        a.dialogos.naJanela(Tela::roteiro(paga));
        a.dialogos.naJanela(esperaFechar());   // the NFC-e form
        t.tecla(Qt::Key_F8);
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
        EXPECT_EQ(nota(venda, "STATUS_NFE_NFCE").toString(), QStringLiteral("N"));
        EXPECT_TRUE(movimento(venda, "DTFECHAMENTO").isNull());
        EXPECT_TRUE(pendenteNoPainel(venda));
        const QStringList novas = a.dialogos.textos().mid(antes);
        ASSERT_EQ(novas.size(), 1) << novas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(novas.first().contains(QString::fromUtf8(c.mensagem))) << novas.first().toStdString();
        EXPECT_TRUE(novas.first().contains(QStringLiteral("A venda continua na tela"))) << novas.first().toStdString();
        EXPECT_FALSE(novas.first().contains(QStringLiteral("{http"))) << novas.first().toStdString();
        // The sale is still the screen's, with its line.
        EXPECT_EQ(janela->IdMovimento(), venda);
        EXPECT_EQ(t.linhas(QStringLiteral("dbGridItens")), 1);
        EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("7,90"));

        servico.defineFalha(ServicoSefaz::Falha::Nenhuma);
        mudaConfiguracao(QStringLiteral("Geral/Token"), QString::fromLatin1(ServicoSefaz::kCsc));
        if (c.semEndereco || c.semCst) {
            t.clica(QStringLiteral("Novo NFC-e"));   // the sale was put on the screen without typing
            t.clica(QStringLiteral("Cancelar cupom"));
            continue;
        }
        // Put right, concluded again: issued, the change told, the screen empty.
        a.dialogos.naJanela(Tela::roteiro(paga));
        a.dialogos.naJanela(esperaFechar());   // the NFC-e form
        a.dialogos.naJanela(esperaFechar());   // its stock window (authorised)
        a.dialogos.naJanela(esperaFechar());   // the closing's stock window
        t.tecla(Qt::Key_F8);
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
        EXPECT_EQ(nota(venda, "STATUS_NFE_NFCE").toString(), QStringLiteral("A"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("TROCO: 2,10"));
        EXPECT_EQ(janela->IdMovimento(), 0);
    }
    EXPECT_EQ(saida.impressoes.size(), 2u);   // the two DANFC-e of the sales issued at last
}

// The walk-in customer of a new database has neither a document nor an address: the NFC-e goes
// without a recipient. A customer with a CPF is the recipient, with the address.
TEST_F(FechamentoECF, ClienteSemDocumentoSemDestinatarioComCpfIdentificado)
{
    struct Caso {
        const char* nome;
        bool comCpf;
        const char* destinatario;   // the recipient group expected, empty for none
    };
    const Caso casos[] = {
        {"avulso sem documento nem endereço", false, ""},
        {"cliente com CPF e endereço", true, "<CPF>52998224725</CPF>"},
    };
    auto janela = abreTela();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int cliente = c.comCpf ? clienteComCpf(QStringLiteral("MARIA COM CPF"), true) : a.cliente(QStringLiteral("A VISTA"), false);
        const int venda = vendaNaTela(*janela, {{rodo, 1}}, cliente);
        a.dialogos.naJanela(Tela::roteiro([](Tela& f) {
            f.digita(QStringLiteral("editTotalDinheiro"), QStringLiteral("10,00"));
            f.tecla(Qt::Key_F8);
        }));
        for (int i = 0; i < 3; ++i) a.dialogos.naJanela(esperaFechar());
        Tela(janela.get()).tecla(Qt::Key_F8);
        ASSERT_EQ(nota(venda, "STATUS_NFE_NFCE").toString(), QStringLiteral("A")) << a.dialogos.textos().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("TROCO: 2,10"));
        const QString xml = nota(venda, "XML_ARQUIVO").toString();
        const QString dest = QRegularExpression(QStringLiteral("<dest>.*</dest>")).match(xml).captured(0);
        if (*c.destinatario) {
            EXPECT_TRUE(dest.contains(QLatin1String(c.destinatario))) << dest.toStdString();
            EXPECT_EQ(tag(dest, QStringLiteral("CEP")), QStringLiteral("88010000"));
        } else {
            EXPECT_EQ(dest, QString()) << dest.toStdString();
        }
        QString erro;
        EXPECT_TRUE(XmlSeguro::validaSchema(xml.toUtf8(), QStringLiteral(BALCORA_SCHEMAS "/procNFe_v4.00.xsd"), erro)) << erro.toStdString();
    }
}

// The status check sets the form of issue: 108 → offline (the next NFC-e in contingency, kept
// pending even when authorised), 107 → normal again.
TEST_F(FechamentoECF, Status108PassaParaOffLineE107Volta)
{
    servico.defineStatusServico(108);
    auto janela = abreTela();
    Tela t(janela.get());
    EXPECT_EQ(t.texto(QStringLiteral("lblStatus")), QStringLiteral("Serviço em Off-Line"));
    EXPECT_TRUE(a.dialogos.textos().contains(MensagemServicoOffLine()));
    EXPECT_EQ(LeIni(ArquivoECFIni(), QStringLiteral("Geral"), QStringLiteral("FormaEmissao"), QString()), QStringLiteral("8"));

    const int venda = vendaNaTela(*janela, {{balde, 1}});
    a.dialogos.naJanela(Tela::roteiro([](Tela& f) { f.tecla(Qt::Key_F8); }));
    for (int i = 0; i < 3; ++i) a.dialogos.naJanela(esperaFechar());
    t.tecla(Qt::Key_F8);
    const QString xml = nota(venda, "XML_ARQUIVO").toString();
    EXPECT_EQ(tag(xml, QStringLiteral("tpEmis")), QStringLiteral("9"));
    EXPECT_EQ(tag(xml, QStringLiteral("xJust")), QStringLiteral("Sistema fora do ar"));
    EXPECT_TRUE(tag(xml, QStringLiteral("dhCont")).startsWith(QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00")));
    EXPECT_EQ(nota(venda, "STATUS_NFE_NFCE").toString(), QStringLiteral("N"));
    EXPECT_TRUE(movimento(venda, "DTFECHAMENTO").isNull());

    servico.defineStatusServico(107);
    a.dialogos.naJanela(esperaFechar());
    janela->btnVerificarWS->click();
    EXPECT_EQ(t.texto(QStringLiteral("lblStatus")), QStringLiteral("Serviço em Operação"));
    EXPECT_EQ(LeIni(ArquivoECFIni(), QStringLiteral("Geral"), QStringLiteral("FormaEmissao"), QString()), QStringLiteral("0"));
}

// ECF.ini: secrets never in clear text (also one typed into the file by hand), and the settings
// reach the engine.
TEST_F(FechamentoECF, ConfiguracaoCifraSegredosEChegaAoMotor)
{
    const QString texto = leArquivo(ArquivoECFIni());
    EXPECT_FALSE(texto.contains(QLatin1String(PkiTeste::kSenha)));
    EXPECT_FALSE(texto.contains(QLatin1String(ServicoSefaz::kCsc)));
    EXPECT_TRUE(texto.contains(QStringLiteral("enc1:")));

    const QString manual = pasta.filePath(QStringLiteral("manual.ini"));
    gravaArquivo(manual, QByteArray("[Certificado]\nSenha=abc123\n[Proxy]\nPass=px-9\n[WebService]\nAguardar=15\nIntervalo=1500\n"
                                    "Tentativas=\nUF=XX\nAmbiente=7\n"));
    ValoresECF v = LeConfiguracaoECF(manual);
    EXPECT_EQ(v.value(QStringLiteral("Certificado/Senha")), QStringLiteral("abc123"));
    const QString regravado = leArquivo(manual);
    EXPECT_FALSE(regravado.contains(QStringLiteral("abc123")));
    EXPECT_FALSE(regravado.contains(QStringLiteral("px-9")));
    EXPECT_EQ(LeConfiguracaoECF(manual).value(QStringLiteral("Proxy/Pass")), QStringLiteral("px-9"));
    EXPECT_EQ(v.value(QStringLiteral("WebService/Ambiente")), QStringLiteral("1"));   // not a position: the default (homologation)

    nfe::TFisNFe motor;
    AplicaConfiguracao(motor, v);
    auto& w = motor.Configuracoes().WebServices();
    EXPECT_EQ(motor.Configuracoes().Certificados().Senha(), QStringLiteral("abc123"));
    EXPECT_EQ(w.ProxyPass(), QStringLiteral("px-9"));
    EXPECT_EQ(w.AguardarConsultaRet, 15000);          // below 1000: seconds
    EXPECT_EQ(w.IntervaloTentativas(), 1500);
    EXPECT_EQ(v.value(QStringLiteral("WebService/Tentativas")), QString::number(w.Tentativas()));   // empty: the engine's value
    EXPECT_EQ(w.UF(), QStringLiteral("SP"));          // not a state: left as it was

    // "F10 - ADM": the settings pages; saving rewrites the file with the secrets encrypted.
    auto janela = abreTela();
    a.dialogos.naJanela(Tela::roteiro([](Tela& f) {
        EXPECT_TRUE(f.visivel(QStringLiteral("Panel1")));
        EXPECT_EQ(f.widget<QLineEdit>(QStringLiteral("edtSenha"))->text(), QLatin1String(PkiTeste::kSenha));
        f.widget<QTabWidget>(QStringLiteral("PageControl4"))->setCurrentIndex(2);   // "WebService"
        EXPECT_EQ(f.texto(QStringLiteral("cbUF")), QStringLiteral("SP"));
        f.escolhe(QStringLiteral("rgTipoAmb"), QStringLiteral("Produção"));
        f.widget<QTabWidget>(QStringLiteral("PageControl4"))->setCurrentIndex(1);   // "Geral"
        f.digita(QStringLiteral("edtToken"), QStringLiteral("NOVO-CSC-0001"));
        f.clica(QStringLiteral("btnSalvarConfig"));
        f.tecla(Qt::Key_Escape);
    }));
    janela->sButton2->click();
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Configurações gravadas")));
    const QString salvo = leArquivo(ArquivoECFIni());
    EXPECT_FALSE(salvo.contains(QStringLiteral("NOVO-CSC-0001")));
    EXPECT_EQ(LeConfiguracaoECF(ArquivoECFIni()).value(QStringLiteral("Geral/Token")), QStringLiteral("NOVO-CSC-0001"));
    EXPECT_EQ(LeIni(ArquivoECFIni(), QStringLiteral("WebService"), QStringLiteral("Ambiente"), QString()), QStringLiteral("0"));
}

} // namespace
