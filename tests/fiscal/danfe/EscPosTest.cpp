// The DANFC-e on a receipt printer: the tag lines and the ESC/POS bytes they become, compared with
// reviewed byte streams of the normal and the side-by-side layouts.
#include "fiscal/nfe/danfe/DANFeESCPOS.h"
#include "fiscal/nfe/danfe/Formatacao.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"

#include "Amostras.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;
using namespace nfe::danfe;

namespace {

// A file that cannot be opened comes back as an empty array, so a receipt that was not written
// shows up as a failed content check in the test and not as an error here.
QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Prints the sample NFC-e to a printer whose port is a file in the folder and returns the bytes
// found there. The flag moves the QR code and the logo to the side together, and it also picks the
// file name, so two runs in one folder stay apart.
QByteArray imprime(bool lateral, const QString& pasta)
{
    amostras::Motor motor;
    amostras::preencheNFCe(motor.nova());
    TFisPosPrinter impressora;
    impressora.Porta = pasta + (lateral ? QStringLiteral("/lateral.prn") : QStringLiteral("/normal.prn"));
    TFisNFeDANFeESCPOS d;
    d.PosPrinter = &impressora;
    d.SetFisNFe(&motor);
    d.ImprimeQRCodeLateral = lateral;
    d.ImprimeLogoLateral = lateral;
    d.Sistema = QStringLiteral("Balcora");
    d.ImprimirDANFE();
    // Bytes still waiting in the buffer would be missing from the file that is read next.
    EXPECT_TRUE(impressora.Buffer.isEmpty());
    return le(impressora.Porta);
}

} // namespace

TEST(EscPos, DANFCeNormalELateralIguaisAosArquivosRevisados)
{
    QTemporaryDir pasta;
    const QByteArray normal = imprime(false, pasta.path());
    const QByteArray lateral = imprime(true, pasta.path());
    // condensed lines, QR model 2 with error level 0, the cut at the end
    EXPECT_TRUE(normal.contains(QByteArray("\x1b!\x01", 3)));
    // The explicit length is needed because the command holds zero bytes, which would end a plain
    // C string. The two bytes after "(k" count what follows, low byte first: 4 for "1A2" and its
    // zero, 3 for "1E0" in the next check. The literal is split so that "1A" is not read as part
    // of the hex escape.
    EXPECT_TRUE(normal.contains(QByteArray("\x1d(k\x04\x00" "1A2\x00", 9)));
    EXPECT_TRUE(normal.contains(QByteArray("\x1d(k\x03\x00" "1E0", 8)));
    // ESC d 3 feeds three lines before GS V 1 makes the partial cut. As the stream must end here,
    // nothing may be sent after the cut.
    EXPECT_TRUE(normal.endsWith(QByteArray("\x1b" "d\x03\x1dV\x01", 6)));
    EXPECT_FALSE(normal.contains(QByteArray("\x1bL", 2)));
    EXPECT_TRUE(lateral.contains(QByteArray("\x1bL", 2)));   // page mode for the QR code beside the texts
    EXPECT_TRUE(lateral.contains(QByteArray("\x1bW", 2)));
    const QString dados = QStringLiteral(BALCORA_FONTES "/tests/fiscal/danfe/dados/");
    // With this variable set the reference files are rewritten from the current output first, so
    // the comparisons below then match whatever was printed. Set it just to renew the files after
    // a wanted change of layout, and look the new ones over.
    if (qEnvironmentVariableIsSet("DANFE_GRAVA_REVISADOS")) {
        // Leaving the block closes both files and so flushes them before they are opened again by
        // name.
        QFile a(dados + QStringLiteral("danfce-normal.prn")); a.open(QIODevice::WriteOnly); a.write(normal);
        QFile b(dados + QStringLiteral("danfce-lateral.prn")); b.open(QIODevice::WriteOnly); b.write(lateral);
    }
    EXPECT_EQ(normal, le(dados + QStringLiteral("danfce-normal.prn")));
    EXPECT_EQ(lateral, le(dados + QStringLiteral("danfce-lateral.prn")));
}

TEST(EscPos, LinhasDoRecibo)
{
    amostras::Motor motor;
    TNFe& n = motor.nova();
    amostras::preencheNFCe(n);
    // Offline emission in production without a protocol number: the receipt must show the
    // contingency, the pending authorisation and the company's copy, and no protocol line.
    n.ide.tpEmis = TTipoEmissao::teOffLine;
    n.ide.tpAmb = TTipoAmbiente::taProducao;
    n.procNFe.nProt.clear();
    TFisPosPrinter impressora;
    QTemporaryDir pasta;
    impressora.Porta = pasta.path() + QStringLiteral("/r.prn");
    TFisNFeDANFeESCPOS d;
    d.PosPrinter = &impressora;
    d.SetFisNFe(&motor);
    // Here the printer is activated before the print call, while the helper above leaves that out.
    // Both ways must deliver the receipt.
    impressora.Ativar();
    d.ImprimirDANFE();
    // Latin-1 turns each byte into one character whatever the printer's code page is, but accented
    // letters may come out as others. The texts looked for therefore stop before the first accent,
    // as in "CONTING".
    const QString texto = QString::fromLatin1(le(impressora.Porta));
    EXPECT_TRUE(texto.contains(QStringLiteral("EMITIDA EM CONTING")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Pendente de autoriza")));
    // The mid(1) drops the bar, so the text searched for is "Via Empresa".
    EXPECT_TRUE(texto.contains(QStringLiteral("|Via Empresa").mid(1)));
    EXPECT_FALSE(texto.contains(QStringLiteral("Protocolo de Autoriza")));
    EXPECT_TRUE(texto.contains(QStringLiteral("CONSUMIDOR - CPF 123.456.789-09")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Valor a Pagar R$")));

    TFisNFeDANFeESCPOS semImpressora;
    // The note is passed directly, so the lack of an engine is not what stops this call: the
    // object has no printer.
    EXPECT_THROW(semImpressora.ImprimirDANFE(&n), std::runtime_error);
    try {
        // This output has no PDF form. The call must throw, with the class named in the message,
        // and FAIL ends the test if it returns.
        d.ImprimirDANFEPDF();
        FAIL();
    } catch (const EFisNFeException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("ImprimirDANFEPDF não implementado em: TFisNFeDANFeESCPOS"));
    }
}

TEST(EscPos, RecibosDeEventoEDeInutilizacao)
{
    amostras::Motor motor;
    TNFe& n = motor.nova();
    amostras::preencheNFCe(n);
    TFisPosPrinter impressora;
    QTemporaryDir pasta;
    impressora.Porta = pasta.path() + QStringLiteral("/r.prn");
    TFisNFeDANFeESCPOS d;
    d.PosPrinter = &impressora;
    d.SetFisNFe(&motor);
    EXPECT_THROW(d.ImprimirEVENTO(), EFisNFeException);   // no event batch
    motor.temEventos = true;
    EventoImpresso e;
    // The event names its note by the access key, which is the digits of the note's ID.
    e.chNFe = SoNumeros(n.infNFe.ID);
    e.tpEvento = QStringLiteral("110111");
    e.xJust = QStringLiteral("DESISTENCIA DO COMPRADOR");
    e.xMotivo = QStringLiteral("Evento registrado");
    motor.eventos.push_back(e);
    d.ImprimirDANFECancelado();
    QString t = Codificacao::deCodificacao(le(impressora.Porta), "CP850");
    for (const char* s : {"Nota Fiscal para Consumidor Final", "Evento:    110111", "Descrição: Cancelamento", "JUSTIFICATIVA",
                          "DESISTENCIA DO COMPRADOR", "Consulta via leitor de QR Code"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;

    // The engine returns null until the record below is set, and the call must refuse that.
    EXPECT_THROW(d.ImprimirINUTILIZACAO(), EFisNFeException);
    motor.inutilizacao = std::make_unique<InutilizacaoImpressa>();
    // The environment is left at its default, which the receipt must show as PRODUÇÃO.
    motor.inutilizacao->nNFIni = 10;
    motor.inutilizacao->nNFFin = 15;
    d.ImprimirINUTILIZACAO();
    t = Codificacao::deCodificacao(le(impressora.Porta), "CP850");
    for (const char* s : {"INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E", "NUM. INUTILIZADA: 10 a 15", "AMBIENTE:         PRODUÇÃO"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
}

TEST(EscPos, ItensNumaLinhaConsumidorETroco)
{
    amostras::Motor motor;
    TNFe& n = motor.nova();
    amostras::preencheNFCe(n);
    // Without a recipient number the receipt must say so. The note's own change and both
    // discounts, of the total and of the first item, are cleared too, so that they do not add
    // lines of their own.
    n.dest.CNPJCPF.clear();
    n.pag.vTroco = Currency();
    n.total.ICMSTot.vDesc = Currency();
    n.det[0].Prod.vDesc = Currency();
    TFisPosPrinter impressora;
    QTemporaryDir pasta;
    impressora.Porta = pasta.path() + QStringLiteral("/r.prn");
    TFisNFeDANFeESCPOS d;
    d.PosPrinter = &impressora;
    d.SetFisNFe(&motor);
    d.SetImprimeEmUmaLinha(true);
    // 250 cents print as 2,50. The note's own change is zero, so the change line has to come from
    // this property.
    d.ValorTroco = Currency::deCentavos(250);
    d.SuportaCondensado = false;
    d.ImprimirDANFE();
    const QString t = Codificacao::deCodificacao(le(impressora.Porta), "CP850");
    EXPECT_TRUE(t.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")));
    EXPECT_FALSE(t.contains(QStringLiteral("CONSUMIDOR FINAL")));
    EXPECT_FALSE(t.contains(QStringLiteral("\x1b!\x01")));            // no condensed font anywhere
    EXPECT_FALSE(t.contains(QStringLiteral("Valor a Pagar R$")));      // nothing adjusted: the total in large type only
    // GS ! with 0x10 selects double width at normal height, and the label must follow it directly.
    EXPECT_TRUE(t.contains(QStringLiteral("\x1d!\x10") + QStringLiteral("Valor total R$")));
    // one line per item, 48 columns: number, code, the description cut to what is left, quantity to total
    int linhasDoItem = 0;
    for (const QString& linha : t.split(QLatin1Char('\n'))) {
        if (!linha.contains(QStringLiteral("001 P0001"))) continue;
        ++linhasDoItem;
        // Measured from the item number, since control codes may stand before it on the same line.
        EXPECT_EQ(linha.size() - linha.indexOf(QStringLiteral("001 P0001")), 48);
    }
    // The width check above would pass unnoticed if no line matched, and a second match would mean
    // an item spread over two lines.
    EXPECT_EQ(linhasDoItem, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("Troco R$")));
    EXPECT_TRUE(t.contains(QStringLiteral("2,50")));
}

// The tags of the collection statement: a double rule, line feeds inside one buffer line, bold
// closed in capitals, the full cut.
TEST(EscPos, TagsDoExtratoDeCobranca)
{
    TFisPosPrinter p;
    p.ColunasFonteNormal = 4;
    // With four columns the double rule is four equal signs. The expected bytes are 5 for the rule
    // and its line feed, 2 for A and its line feed, 3 for bold on, 1 for B, 3 for bold off, 3 for
    // the feed and 3 for the cut, 20 in all.
    p.Buffer = {QStringLiteral("</linha_dupla>A</lf><n>B</N></corte_total>")};
    EXPECT_EQ(p.Traduz(), QByteArray("====\nA\n\x1b" "E\x01" "B\x1b" "E\x00" "\x1b" "d\x03\x1dV\x00", 20));
}
