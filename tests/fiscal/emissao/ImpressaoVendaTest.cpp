// The sale print form as the user meets it: "NFC-e" → "Gerar NFC-e" makes the sale's fiscal copy,
// hands its document to the command monitor (the real one, on the local test service) and
// records the monitor's answers; "DAV" prints the text receipt on the receipt port; the receipt
// printer window prints on the port of temp\PortaCV.ini.

#include "fiscal/issuing/MonitorNFe.h"
#include "fiscal/issuing/PendentesNFe.h"
#include "fiscal/issuing/dmNFE.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "framework/dmSYS.h"
#include "framework/formImpressaoCupom.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Espera.h"
#include "platform/data/Transacao.h"
#include "platform/devices/PortaRecibo.h"
#include "platform/devices/Portas.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "sales/NFCeVenda.h"
#include "sales/formVendaBusca.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaImpVenda.h"
#include "stock/formEstoqueReprocessaSaldo.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"
#include "tests/support/Tela.h"

#include <QScreen>
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

namespace {

// The emitter, customers and products of AmbienteEmissao, the NFC-e settings and sales of three
// goods lines: 10.00 each (discount 10.00), of CST 060, none and 102.
struct AmbienteVendaNFCe : AmbienteEmissao {
    // The base environment is built before this body runs, so `consumidor` and the database can
    // already be used here. The later tests lean on the exact values below: settings, codes and
    // products together decide which CST and CFOP a copied line receives.
    AmbienteVendaNFCe()
    {
        // VE_CFOP_NFCE and VE_CST_NFCE hold row codes, not the printed CFOP: "1" is CODCFOP 1,
        // which the form shows as "5102 - Venda de mercadoria". The ES_ pairs feed the CST rule,
        // so a line of CST 060 ends with CST 500 and CODCFOP 2.
        for (const auto& [k, v] : std::initializer_list<std::pair<const char*, QString>>{
                 {"GE_NFC-E", QStringLiteral("SIM")},         {"VE_CFOP_NFCE", QStringLiteral("1")},
                 {"VE_MODELO_NFCE", QStringLiteral("2")},     {"VE_CONDICAO_PGTO_NFC", QStringLiteral("1")},
                 {"VE_CST_NFCE", QStringLiteral("102")},      {"ES_CST_PADRAO_500", QStringLiteral("500")},
                 {"ES_CFOP_PADRAO_060", QStringLiteral("2")}, {"ES_CST_PADRAO_102", QStringLiteral("102")},
                 {"ES_CFOP_PADRAO_000", QStringLiteral("1")}, {"ES_NFE_CRT", QStringLiteral("1")},
                 {"ES_NF_CANCELADA", QStringLiteral("9")}})
            parametro(QString::fromLatin1(k), v);
        // Set apart from the list above because the customer's id is known only at run time.
        parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString::number(consumidor));
        // CODCFOP 2 has to exist because ES_CFOP_PADRAO_060 points to it. UPDATE OR INSERT lets
        // the row be written whether or not the base environment already has it.
        executa(QStringLiteral("UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (2, '5405', 'Venda com ST')"));
        for (const char* c : {"060", "102", "500"})
            executa(QStringLiteral("UPDATE OR INSERT INTO EST_CST (CODCST, DESCRICAO) VALUES (?, 'CST')"), {QString::fromLatin1(c)});
        // The three products take three different ways through the CST rule: 201 has CST 060 and
        // is replaced by 500, 202 has no CST and falls back on the NFC-e settings, and 203 has 102
        // and keeps it.
        executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODUNIDADE, CODGRUPO, CODCST, CODALIQUOTA, ATIVO) "
                               "VALUES (201, 'Arruela lisa', 1, 1, '060', 1, 1)"));
        executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODUNIDADE, CODGRUPO, ATIVO) "
                               "VALUES (202, 'Bucha de nylon', 1, 1, 1)"));
        executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODUNIDADE, CODGRUPO, CODCST, CODALIQUOTA, ATIVO) "
                               "VALUES (203, 'Parafuso sextavado', 1, 1, '102', 1, 1)"));
        executa(QStringLiteral("UPDATE OR INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, MODULO) VALUES (1, 'VENDA', 'V')"));
        // The rejection tests answer with status 778 and expect that code in the note's
        // COD_ERRO_NFE, so the catalogue needs this row.
        executa(QStringLiteral("INSERT INTO ENS_ERROS_NFE (COD_ERRO_NFE, DESCRICAO, COMO_RESOLVER) VALUES (778, "
                               "'Informado NCM inexistente', 'Corrija o NCM')"));
    }

    // A closed sale with the given lines (product, quantity, unit value) and discount.
    int novaVenda(const QList<std::tuple<int, double, double>>& linhas, double desconto, int cliente = -1)
    {
        // The movement's id also becomes its NUMERO, which is why the sale list test can find a
        // sale by typing its id in the number search.
        const int id = sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        // The header totals are worked out from the lines so that both agree. For the standard
        // sale that is 3 x 10.00 = 30.00 of goods, less the discount of 10.00, giving a VALORNOTA
        // of 20.00. A negative `cliente` stands for the environment's `consumidor`.
        double mercadorias = 0;
        for (const auto& [p, q, v] : linhas) mercadorias += q * v;
        executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTFECHAMENTO, "
                               "VALORMERCADORIAS, VALORDESCONTO, VALORACRESCIMO, VALORNOTA, CODCONDICAOPAGAMENTO) VALUES "
                               "(?, '3', 1, ?, ?, '2026-03-10', '2026-03-10', ?, ?, 0, ?, 1)"),
                {id, QString::number(id), cliente < 0 ? consumidor : cliente, mercadorias, desconto, mercadorias - desconto});
        // Lines are inserted in the order of the list, each under a new id, and with CODCFOP 1
        // whatever the product. A copied line with CODCFOP 2 therefore shows that the fiscal copy
        // worked out its own codes instead of taking over those of the sale.
        for (const auto& [p, q, v] : linhas)
            executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, QUANTIDADE, "
                                   "VALORMERCADORIA, VALORTOTAL) VALUES (?, ?, ?, 'M', 1, ?, ?, ?)"),
                    {sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, p, q, v, q * v});
        return id;
    }
    // Its net value of 20.00 is what the payment checks count on: 5,00 in cash plus 15,00 by card,
    // or a single vPag=20.00.
    int vendaPadrao() { return novaVenda({{201, 1, 10}, {202, 1, 10}, {203, 1, 10}}, 10); }

    // A sale whose link is NULL yields 0, because converting a null value to int gives 0. The
    // tests read 0 as "no fiscal copy" and a positive value as the copy's id.
    int copia(int venda) { return valor(QStringLiteral("SELECT ID_MOVIMENTO_CF FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(); }
};

// Joins the test service and the monitor for one test. `servico` is declared before `monitor`, so
// the monitor is destroyed first and does not outlive the service it talks to. Commands are
// handled when a test calls ProcessaEntradas, which gives the test a chance to look at the command
// file beforehand.
struct ComMonitor {
    ServicoSefaz servico{1200};
    std::unique_ptr<monitor::MonitorFiscal> monitor;
    explicit ComMonitor(AmbienteEmissao& amb)
    {
        // The engine has to be configured for the monitor folder, the service and the test's root
        // before the monitor is built. That is why `monitor` is a pointer filled in afterwards and
        // not a plain member.
        ConfiguraMotorTeste(Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\")), servico, amb.raiz.path());
        monitor = std::make_unique<monitor::MonitorFiscal>();
    }
};

// Runs the event loop until the window's Timer1 stops, which is how the forms show that they no
// longer wait for an answer. Running out of the 5 seconds is not reported here, so callers must
// check the label, the button or the timer afterwards. The window must own a Timer1, as the
// pointer is used without a check.
void aguardaRespostas(Tela& t)
{
    auto* timer = t.janela()->findChild<QTimer*>(QStringLiteral("Timer1"));
    QElapsedTimer relogio;
    relogio.start();
    // Events are handled at least once, even when the timer is already stopped on entry.
    do {
        Tela::processa();
    } while (timer->isActive() && relogio.elapsed() < 5000);
}

// Opens the print form of a sale from the sale entry and runs `passos` in it.
void abre(AmbienteVendaNFCe& amb, int venda, std::function<void(Tela&)> passos)
{
    // The script is queued before the form is opened because the opening call runs the form
    // modally: the steps can only be played while that call is still in progress.
    amb.dialogos.naJanela(Tela::roteiro(std::move(passos)));
    TformVendaImpVenda::AbreDaVenda(nullptr, venda);
}

// Selects the NFC-e and checks the panel it reveals. It expects the CFOP and CST of the
// environment's settings, so a test that changes VE_CFOP_NFCE has to choose the document type
// itself.
void escolheNFCe(Tela& t)
{
    // A form near the screen's right edge, widened for the NFC-e, comes back within the screen.
    const QRect area = t.janela()->screen()->availableGeometry();
    // Leaves about 200 pixels between the window's left edge and the screen's right edge. This
    // must come before the choice, since it is the widening for the NFC-e that should bring the
    // window back.
    t.janela()->move(area.right() - 200, area.top());
    t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("NFC-e"));
    EXPECT_TRUE(t.visivel(QStringLiteral("groupNFCE")));
    const QRect g = t.janela()->frameGeometry();
    EXPECT_GE(g.left(), area.left());
    // The second half of the condition covers a screen narrower than the form: the right edge may
    // then stick out, provided the left edge sits exactly on the screen's left border.
    EXPECT_TRUE(g.right() <= area.right() || g.left() == area.left()) << g.left() << " " << g.width() << " " << area.width();
    EXPECT_EQ(t.texto(QStringLiteral("cbCFOP")), QStringLiteral("5102 - Venda de mercadoria"));
    EXPECT_EQ(t.texto(QStringLiteral("cbCST")), QStringLiteral("102 - CST"));
}

// Enters the amounts without checking their sum. The callers choose it: 5,00 and 15,00 make up the
// 20.00 of the standard sale, while 0 and 0 lead to the refusal when the NFC-e is sent.
void maisFormas(Tela& t, const QString& dinheiro, const QString& credito)
{
    t.escolhe(QStringLiteral("cbFormaPagamento"), QStringLiteral("Mais formas de PGTO"));
    EXPECT_TRUE(t.visivel(QStringLiteral("pnlFormasPagamento")));
    t.digita(QStringLiteral("editTotalDinheiro"), dinheiro);
    t.digita(QStringLiteral("editTotalCartaoCredito"), credito);
    t.clica(QStringLiteral("btnConfirmar"));
}

// Reads an expected document and decodes it from Windows-1252, so that accented text can be
// compared as QString. A file that will not open is recorded as a failure, and the empty text
// returned then makes the comparison fail too.
QString golden(const QString& nome)
{
    QFile f(QStringLiteral(BALCORA_GOLDEN_NFE "/") + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return Codificacao::deWindows1252(f.readAll());
}

// The stock window after an authorisation works on its first tick and closes.
std::function<int(QDialog&)> baixaEstoque()
{
    // The cast is not checked, so this handler must be queued only where the stock window is the
    // next to open. It calls the timer's method directly instead of waiting for the tick, and
    // returns 1, the value of QDialog::Accepted.
    return [](QDialog& d) {
        static_cast<TformEstoqueReprocessaSaldo&>(d).TimerTimer();
        return 1;
    };
}

} // namespace

// Checks the rule by itself, without a sale. The second argument, 7, is the CFOP to fall back on,
// and it differs from the configured codes 1 and 2, so the result tells which source was used. For
// example, "060" gives 500 with 2, "000" gives 102 with 1, while "040" stays 040 and keeps the 7.
TEST(NFCeVenda, RegraDoCstDaCopia)
{
    // The rule takes its codes from the shop's settings, so the environment has to exist although
    // the test does not touch it again.
    AmbienteVendaNFCe amb;
    struct Caso {
        const char* cstProduto;
        const char* cst;
        int cfop;
    } casos[] = {{"", "102", 7}, {"060", "500", 2}, {"500", "500", 2}, {"000", "102", 1}, {"102", "102", 1}, {"040", "040", 7}};
    for (const Caso& c : casos) {
        const CodigosItemNFCe r = RegraCstNFCe(QString::fromLatin1(c.cstProduto), 7);
        EXPECT_EQ(r.cst, QString::fromLatin1(c.cst)) << c.cstProduto;
        EXPECT_EQ(r.codCfop, c.cfop) << c.cstProduto;
    }
}

// Follows one sale through the whole exchange: the click writes the command, the monitor is run by
// hand, the form's timer reads the answer, the stock window opens and the DANFC-e is requested.
// The database is checked after the window has closed, and a second attempt on the same sale must
// be refused.
TEST(NFCeVenda, GerarNFCeComOMonitorRealAteODanfce)
{
    AmbienteVendaNFCe amb;
    ComMonitor m(amb);
    const int venda = amb.vendaPadrao();
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 99 WHERE ID_MERCADORIA = 201"));   // a stale balance
    amb.executa(QStringLiteral("UPDATE OR INSERT INTO CLF_TIPOTELEFONE (CODTIPOTELEFONE, NOME) VALUES (1, 'Celular')"));
    amb.executa(QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (1, ?, 1, '11', "
                               "'98765-4321', 'S')"),
                {amb.consumidor});
    // Declared outside the script because the script fills it while the form is open and the
    // database checks use it after the form has closed.
    int nota = 0;
    // Two windows open during this run, and their handlers are queued in the order of opening: the
    // print form first, then the stock window, which appears while the form is dealing with the
    // authorisation. Both must be queued before AbreDaVenda, which returns once the form is
    // closed.
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        escolheNFCe(t);
        maisFormas(t, QStringLiteral("5,00"), QStringLiteral("15,00"));
        t.clica(QStringLiteral("btnNFCE"));
        // The copy and its link are already stored when the click returns, before the monitor has
        // seen anything.
        nota = amb.copia(venda);
        // ASSERT leaves just this script, not the whole test; the checks after the window still
        // run, with `nota` at 0.
        ASSERT_GT(nota, 0);
        // The document reached the monitor whole, as the golden INI written from the layout.
        const QString numero = amb.valor(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toString().trimmed();
        // The golden file leaves open the two values that depend on the database. {cNF} is the
        // copy's id padded to eight digits, so id 57 becomes 00000057; {numero} is the number
        // stored on the copy.
        QString esperado = golden(QStringLiteral("nfce-venda.ini"));
        esperado.replace(QStringLiteral("{cNF}"), QStringLiteral("%1").arg(nota, 8, 10, QLatin1Char('0')));
        esperado.replace(QStringLiteral("{numero}"), numero);
        // Compared before the monitor is run, while ent.txt still stands as the form wrote it.
        EXPECT_EQ(amb.le(QStringLiteral("ent.txt")), esperado);
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Enviando NF-e..."));
        // The button stays off while an answer is awaited, so a second click cannot send the copy
        // twice.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnNFCE")));
        // The return value counts the commands handled. Exactly 1 shows that the form left one
        // command and nothing else in the folder.
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        // The form's own timer picks up the answer here, and the stock window opens from within
        // this call.
        aguardaRespostas(t);
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Ultima NF emitida ") + numero);
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Emissao de NF-e *"));
        // The DANFC-e request, and the monitor prints it.
        const QString danfce = amb.le(QStringLiteral("entImprimeNFC-e.txt"));
        EXPECT_TRUE(danfce.startsWith(QStringLiteral(" \r\nNFe.ImprimirDanfe(\"C:\\MonitorFiscalNF\\"))) << danfce.toStdString();
        // The print request travels in its own pair of files, entImprimeNFC-e.txt and
        // saiImprimeNFC-e.txt, apart from the ent.txt and sai.txt of the issue.
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        const QString impresso = amb.le(QStringLiteral("saiImprimeNFC-e.txt"));
        EXPECT_TRUE(impresso.startsWith(QStringLiteral("OK"))) << impresso.toStdString();
        EXPECT_TRUE(impresso.contains(QStringLiteral(".pdf"), Qt::CaseInsensitive)) << impresso.toStdString();
        t.clica(QStringLiteral("btnCanImp"));
    }));
    amb.dialogos.naJanela(baixaEstoque());
    TformVendaImpVenda::AbreDaVenda(nullptr, venda);

    // The fiscal copy: TIPO "1", kind 3, its own NFC-e number, the sale linked, the lines with the
    // NFC-e's codes in the item source's order.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TIPO || '|' || CODTIPONOTA || '|' || VALORNOTA || '|' || ID_CLIFOR FROM ENS_MOVIMENTO "
                                       "WHERE ID_MOVIMENTO = ?"),
                        {nota})
                  .toString(),
              QStringLiteral("1|3|20.00|%1").arg(amb.consumidor));
    // The inner query sorts the lines by id so that LIST joins them in the order of insertion.
    // Product 201 went from CST 060 to 500 with CODCFOP 2; 202 had no CST and took 102 with
    // CODCFOP 1; 203 kept 102 and has CODCFOP 1.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || CODCST || ':' || CODCFOP, ' ') FROM "
                                       "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                        {nota})
                  .toString(),
              QStringLiteral("201:500:2 202:102:1 203:102:1"));
    EXPECT_EQ(amb.campoNota(nota, QStringLiteral("TOTAL_DINHEIRO")).toDouble(), 5.0);
    EXPECT_EQ(amb.campoNota(nota, QStringLiteral("TOTAL_CARTAO_C")).toDouble(), 15.0);
    // The authorisation recorded: key, file, "A", the closing date; the stock brought up to date.
    const QString chave = amb.campoNota(nota, QStringLiteral("CHAVE"));
    EXPECT_EQ(chave.size(), 44);
    // In the access key the model follows 2 digits of state, 4 of year and month and 14 of CNPJ,
    // that is, at offset 20. 65 is the NFC-e.
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("65"));
    EXPECT_TRUE(amb.campoNota(nota, QStringLiteral("ARQUIVO")).endsWith(chave + QStringLiteral("-nfe.xml")));
    EXPECT_EQ(amb.campoNota(nota, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("A"));
    EXPECT_FALSE(amb.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).isNull());
    EXPECT_TRUE(amb.dialogos.janelas().contains(QStringLiteral("formEstoqueReprocessaSaldo")));
    // Checks merely that the stale 99 is gone; what the right balance is does not matter to this
    // test.
    EXPECT_NE(amb.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = 201")).toDouble(), 99.0);
    // The form must remove the answer once it has read it, or the next wait would take it for its
    // own.
    EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("sai.txt"))));
    EXPECT_TRUE(OrigemImpressao().isEmpty());

    // A linked sale gets no second NFC-e.
    abre(amb, venda, [&](Tela& t) {
        // The refusal comes on the send button; the document type can still be chosen on a sale
        // that has its copy.
        escolheNFCe(t);
        t.clica(QStringLiteral("btnNFCE"));
        t.clica(QStringLiteral("btnCanImp"));
    });
    EXPECT_TRUE(amb.dialogos.textos().contains(MensagensNFCe::JaEmitido));
    // Ids grow with each movement, so a second fiscal copy would have an id above `nota` and be
    // counted here.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE TIPO = '1' AND NUMERO IS NOT NULL AND ID_MOVIMENTO > ?"), {nota})
                  .toInt(),
              0);
}

// A customer without an address number stops the document from being made. The test shows that
// such a failure leaves the sale as it was, without copy or link, so that it can be issued
// normally once the data is put right.
TEST(NFCeVenda, CadastroIncompletoNaoDeixaCopiaNemVinculo)
{
    AmbienteVendaNFCe amb;
    const int venda = amb.vendaPadrao();
    amb.executa(QStringLiteral("UPDATE CLF_CLIFORENDERECO SET NUMERO = NULL WHERE ID_CLIFOR = ?"), {amb.consumidor});
    // Taken before the attempt. An equal count afterwards proves that no movement was left behind,
    // even one not linked to the sale, which copia() alone would not show.
    const int movimentos = amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    abre(amb, venda, [&](Tela& t) {
        escolheNFCe(t);
        t.clica(QStringLiteral("btnNFCE"));
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("NFC-e não enviada"));
        // Nothing was sent, so there is no answer to wait for and the button has to be available
        // again.
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnNFCE")));
        t.clica(QStringLiteral("btnCanImp"));
    });
    EXPECT_TRUE(amb.dialogos.textos().contains(MensagensNFe::ClienteSemNumero));
    EXPECT_EQ(amb.copia(venda), 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), movimentos);
    EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("ent.txt"))));

    // Put right, the same sale is issued, and "Mais formas de PGTO" without amounts is refused.
    amb.executa(QStringLiteral("UPDATE CLF_CLIFORENDERECO SET NUMERO = 10 WHERE ID_CLIFOR = ?"), {amb.consumidor});
    abre(amb, venda, [&](Tela& t) {
        escolheNFCe(t);
        maisFormas(t, QStringLiteral("0"), QStringLiteral("0"));
        t.clica(QStringLiteral("btnNFCE"));
        // Zero amounts are refused before a copy is made, so the same window can go on with
        // another form of payment.
        EXPECT_EQ(amb.copia(venda), 0);
        t.escolhe(QStringLiteral("cbFormaPagamento"), QStringLiteral("01-Dinheiro"));
        t.clica(QStringLiteral("btnNFCE"));
        t.clica(QStringLiteral("btnCanImp"));
    });
    EXPECT_TRUE(amb.dialogos.textos().contains(MensagensNFCe::SemFormas));
    EXPECT_GT(amb.copia(venda), 0);
    // With one form of payment the whole net value goes into a single group: "01-Dinheiro" gives
    // tpag=01, and 30.00 less 10.00 gives vPag=20.00.
    EXPECT_TRUE(amb.le(QStringLiteral("ent.txt")).contains(QStringLiteral("[PAG001]\r\ntpag=01\r\nvPag=20.00\r\n")));
}

// Sends a fresh sale's NFC-e, puts the monitor's answer in place and lets the timer read it.
TEST(NFCeVenda, RespostasDoMonitor)
{
    // No monitor is created here. The answers are written by hand into sai.txt, so each case
    // controls its exact wording, and ent.txt keeps whatever command the form wrote last.
    AmbienteVendaNFCe amb;
    // PathNFe is the root under which the form is expected to place event files, as seen in the
    // C:\NFe paths of the correction letter and the cancellation.
    amb.grava(QStringLiteral("MonitorFiscal.ini"), QStringLiteral("[Arquivos]\nPathNFe=C:\\NFe\n"));
    // An access key belonging to none of the notes made here. When it turns up in a note's fields,
    // it can only have come from the answer.
    const QString outra = QStringLiteral("35260311222333000181650010000009991000000011");
    struct Caso {
        QString nome;
        QString resposta;   // "{n}" = the note's number
        std::function<void(AmbienteVendaNFCe&, Tela&, int nota)> confere;
    };
    // Each entry pairs an answer with the checks to run once the timer has read it. The key is put
    // in by arg() here, at all places marked %1, while {n} stays in the text until the loop knows
    // the note's number. The lambdas hold the key by value.
    const QList<Caso> casos{
        {QStringLiteral("rejeição catalogada"), QStringLiteral("ERRO: Rejeicao: Informado NCM inexistente\n[RETORNO]\nCStat=778\nXMotivo=Rejeicao: "
                                                              "Informado NCM inexistente\n[NFe{n}]\ncStat=778\nxMotivo=Rejeicao: Informado NCM inexistente\n"),
         [](AmbienteVendaNFCe& a, Tela& t, int nota) {
             // The label joins the status and the reason without the leading "Rejeicao: " of the
             // answer.
             EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("778-Informado NCM inexistente"));
             EXPECT_EQ(a.campoNota(nota, QStringLiteral("COD_ERRO_NFE")), QStringLiteral("778"));
             EXPECT_EQ(a.campoNota(nota, QStringLiteral("ERRO_MONITOR")), QStringLiteral("Cód Rejeição:778 Descrição:Informado NCM inexistente"));
             // Not authorised: pending, and the sale can send it again.
             EXPECT_EQ(a.campoNota(nota, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("N"));
             EXPECT_TRUE(t.habilitado(QStringLiteral("btnNFCE")));
         }},
        {QStringLiteral("contingência"), QStringLiteral("ERRO: Sem resposta do servico\n[Envio]\nCStat=0\n"),
         [](AmbienteVendaNFCe& a, Tela& t, int) {
             EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Serviço em contigencia")));
             EXPECT_EQ(t.texto(QStringLiteral("cbFormaEmissao")), QStringLiteral("9-OffLine"));
             // The form of issue is kept outside the window, in the value FormaEmissaoNFCe()
             // refers to, so the switch to offline outlasts the form.
             EXPECT_EQ(FormaEmissaoNFCe(), IndiceOffLine);
             EXPECT_NE(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Enviando NF-e..."));
             EXPECT_TRUE(t.habilitado(QStringLiteral("btnNFCE")));
         }},
        {QStringLiteral("duplicidade 539"),
         QStringLiteral("ERRO: Rejeicao: Duplicidade\n[RETORNO]\nCStat=539\nXMotivo=Rejeicao: Duplicidade de NF-e com diferenca na Chave de "
                        "Acesso [%1]\n")
             .arg(outra),
         [outra](AmbienteVendaNFCe& a, Tela& t, int nota) {
             // A duplicate means that the service already holds a note under another key. The key
             // between brackets in the reason is taken over by the note, its file is named after
             // it, and the print request follows as for an issued note.
             EXPECT_EQ(a.campoNota(nota, QStringLiteral("CHAVE")), outra);
             EXPECT_EQ(a.campoNota(nota, QStringLiteral("ARQUIVO")), QStringLiteral("C:\\MonitorFiscalNF\\Arqs\\") + outra + QStringLiteral("-nfe.xml"));
             EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Chave NFE:") + outra));
             EXPECT_TRUE(a.le(QStringLiteral("ent.txt")).contains(QStringLiteral("NFe.ImprimirDanfe(\"C:\\MonitorFiscalNF\\Arqs\\") + outra));
             EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Emissao de NF-e *"));
         }},
        {QStringLiteral("lote em processamento"), QStringLiteral("OK: Lote em processamento\n[RETORNO]\nCStat=105\nXMotivo=Lote em processamento\n"),
         [](AmbienteVendaNFCe& a, Tela& t, int nota) {
             EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Lote em processamento, aguarde a autorização"));
             // This answer carries no key. The 44 digits come from the batch file the loop writes
             // into Logs, where the form finds this note's document; the path made from the key is
             // then used to ask the monitor for the note's situation.
             const QString chave = a.campoNota(nota, QStringLiteral("CHAVE"));
             const QString arquivo = QStringLiteral("C:\\MonitorFiscalNF\\Logs\\") + chave + QStringLiteral("-nfe.xml");
             EXPECT_EQ(chave.size(), 44);
             EXPECT_EQ(a.campoNota(nota, QStringLiteral("ARQUIVO")), arquivo);
             EXPECT_EQ(a.le(QStringLiteral("ent.txt")), QStringLiteral(" \r\nNFe.CONSULTARNFE(\"%1\")\r\n \r\n").arg(arquivo));
         }},
        {QStringLiteral("carta de correção"), QStringLiteral("OK: Evento registrado\n[EVENTO001]\ncStat=135\nnSeqEvento=1\nchNFe=%1\n").arg(outra),
         [outra](AmbienteVendaNFCe& a, Tela& t, int nota) {
             EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Carta de Correção recebida"));
             // The file name is the event code 110110, the key and the sequence in two digits, so
             // nSeqEvento=1 ends in "01".
             const QString caminho = QStringLiteral("C:\\NFe\\11222333000181\\NFe\\202603\\Evento\\CCe\\110110") + outra +
                                     QStringLiteral("01-procEventoNFe.xml");
             EXPECT_EQ(a.valor(QStringLiteral("SELECT CAMINHO_XML FROM ENS_NOTAFISCAL_CC WHERE ID_MOVIMENTO = ?"), {nota}).toString(), caminho);
             EXPECT_EQ(a.le(QStringLiteral("ent.txt")), QStringLiteral(" \r\nNFe.ImprimirEvento(%1)\r\n \r\n").arg(caminho));
         }},
        {QStringLiteral("autorizada na consulta"),
         QStringLiteral("OK: Autorizado o uso da NF-e\n[CONSULTA]\nXMotivo=Autorizado o uso da NF-e\n[NFe{n}]\ncStat=100\nChNFe=%1\n"
                        "[NFe_Arq{n}]\nArquivo=C:\\MonitorFiscalNF\\Arqs\\%1-nfe.xml\n")
             .arg(outra),
         [outra](AmbienteVendaNFCe& a, Tela& t, int nota) {
             EXPECT_EQ(a.campoNota(nota, QStringLiteral("CHAVE")), outra);
             EXPECT_EQ(a.campoNota(nota, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("A"));
             // The stored XML comes from the file the answer names under Arqs, which is written
             // before the loop. Storing it in the database depends on UT_GRAVAR_XML_BANCO being
             // SIM.
             EXPECT_TRUE(a.campoNota(nota, QStringLiteral("XML_ARQUIVO")).contains(QStringLiteral("<nfeProc")));
             EXPECT_TRUE(a.le(QStringLiteral("ent.txt")).contains(QStringLiteral("NFe.ImprimirDanfe(\"C:\\MonitorFiscalNF\\Arqs\\") + outra));
             EXPECT_TRUE(t.texto(QStringLiteral("lblRespostaServidor")).startsWith(QStringLiteral("Ultima NF emitida ")));
         }},
        {QStringLiteral("cancelamento"),
         QStringLiteral("OK: Evento registrado\n[CANCELAMENTO]\nXMotivo=Evento registrado e vinculado a NF-e.\nChNFe=%1\n").arg(outra),
         [outra](AmbienteVendaNFCe& a, Tela& t, int nota) {
             EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Cancelamento recebido"));
             // A cancellation goes into fields of its own, apart from the CHAVE and ARQUIVO of the
             // issue. Only the start of the file's path is compared, up to the event code 110111.
             EXPECT_EQ(a.campoNota(nota, QStringLiteral("CHAVE_NFE_CANCELADA")), outra);
             EXPECT_TRUE(a.campoNota(nota, QStringLiteral("ARQUIVO_CANCELADO"))
                             .startsWith(QStringLiteral("C:\\NFe\\11222333000181\\NFe\\202603\\Evento\\Cancelamento\\110111")));
             EXPECT_TRUE(a.le(QStringLiteral("ent.txt")).contains(QStringLiteral("NFe.ImprimirEvento(C:\\NFe\\")));
         }},
    };
    amb.parametro(QStringLiteral("UT_GRAVAR_XML_BANCO"), QStringLiteral("SIM"));
    QDir().mkpath(amb.local(QStringLiteral("Arqs")));
    amb.grava(QStringLiteral("Arqs\\") + outra + QStringLiteral("-nfe.xml"),
              QStringLiteral("<?xml version=\"1.0\"?><nfeProc versao=\"4.00\"><NFe/></nfeProc>"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        const int venda = amb.vendaPadrao();
        // The contingency case leaves the form of issue at offline. Without this reset the cases
        // after it would start offline as well.
        FormaEmissaoNFCe() = 0;
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            escolheNFCe(t);
            t.clica(QStringLiteral("btnNFCE"));
            const int nota = amb.copia(venda);
            ASSERT_GT(nota, 0);
            if (c.nome.startsWith(QLatin1String("lote"))) {
                // The batch the monitor was sending, with this note's document.
                const QString chave = QStringLiteral("3526031122233300018165001%1").arg(
                    amb.valor(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toString().trimmed().toInt(), 9, 10,
                    QLatin1Char('0')) + QStringLiteral("1000000017");
                // The key is 25 fixed digits, the copy's number in 9 and 10 closing digits, 44 in
                // all; number 12 is written as 000000012. It must hold this copy's number, or the
                // batch would not be about this note.
                amb.grava(QStringLiteral("Logs\\1-env-lot.xml"),
                          QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe%1\"/></NFe></enviNFe>").arg(chave));
            }
            // Going through a number drops leading zeros and blanks, so the section becomes, for
            // example, [NFe12] and not [NFe000012].
            const QString numero = QString::number(t.texto(QStringLiteral("editPesquisa")).toLongLong());
            // replace() changes the string it is called on, so it works on a copy and leaves the
            // case's text as it is.
            amb.grava(QStringLiteral("sai.txt"), QString(c.resposta).replace(QStringLiteral("{n}"), numero));
            aguardaRespostas(t);
            c.confere(amb, t, nota);
            t.clica(QStringLiteral("btnCanImp"));
        }));
        // Of these answers, just the authorisation brings up the stock window. Queued for another
        // case, the handler would be left over and its unchecked cast could meet the next print
        // form.
        if (c.nome.startsWith(QLatin1String("autorizada"))) amb.dialogos.naJanela(baixaEstoque());
        TformVendaImpVenda::AbreDaVenda(nullptr, venda);
        // Removes the last command so that the next case cannot pass its check on text left by
        // this one.
        QFile::remove(amb.local(QStringLiteral("ent.txt")));
    }
}

namespace {

bool pendente(int nota)
{
    // The pending list is a dataset held in memory and must be refreshed before the search, or it
    // would show the state before the last answer. Locate also leaves the dataset positioned on
    // the note when it is found.
    AtualizaPainelPendentes();
    return DMNFE->cdsNFCeOffLine->Locate(QStringLiteral("ID_MOVIMENTO"), nota);
}

} // namespace

// Through the real monitor: a command it refuses ("ERRO:", here a line without CFOP) is shown and
// ends the wait; the copy stays pending and "Gerar NFC-e" sends that same copy again once the
// settings are put right. A service that does not answer turns the form of issue to offline: the
// copy is then issued offline, under its number, and stays pending for the later send.
TEST(NFCeVenda, CopiaNaoAutorizadaFicaPendenteEPodeSerEnviadaDeNovo)
{
    AmbienteVendaNFCe amb;
    ComMonitor m(amb);
    // The form of issue is shared by the whole process, so the test sets its own starting value
    // and puts it back at the end.
    FormaEmissaoNFCe() = 0;
    const int movimentos = amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    const int venda = amb.vendaPadrao();
    amb.parametro(QStringLiteral("VE_CFOP_NFCE"), QStringLiteral("99"));   // no such CFOP: the second line has none
    int nota = 0;
    QString numero;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // escolheNFCe is not used because it expects "5102 - Venda de mercadoria" in cbCFOP, and
        // the setting has just been pointed at a CFOP that does not exist.
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("NFC-e"));
        t.clica(QStringLiteral("btnNFCE"));
        nota = amb.copia(venda);
        ASSERT_GT(nota, 0);
        numero = amb.valor(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toString().trimmed();
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        aguardaRespostas(t);
        // aguardaRespostas also returns when its time runs out; a stopped timer shows that the
        // answer itself ended the wait.
        EXPECT_FALSE(t.janela()->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        const QString situacao = t.texto(QStringLiteral("lblRespostaServidor"));
        EXPECT_TRUE(situacao.startsWith(QStringLiteral("ERRO:"))) << situacao.toStdString();
        EXPECT_TRUE(situacao.contains(QStringLiteral("CFOP"))) << situacao.toStdString();
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnNFCE")));
        EXPECT_EQ(amb.campoNota(nota, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("N"));
        EXPECT_TRUE(pendente(nota));

        // Put right, the same copy goes again and is authorised.
        amb.parametro(QStringLiteral("VE_CFOP_NFCE"), QStringLiteral("1"));
        t.clica(QStringLiteral("btnNFCE"));
        // The same id and the same number show that the sending was repeated with the existing
        // copy, so the refused attempt uses up neither a new movement nor a second number.
        EXPECT_EQ(amb.copia(venda), nota);
        EXPECT_TRUE(amb.le(QStringLiteral("ent.txt")).contains(QStringLiteral("\r\nNumero=") + numero + QStringLiteral("\r\n")));
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        aguardaRespostas(t);
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Ultima NF emitida ") + numero);
        t.clica(QStringLiteral("btnCanImp"));
    }));
    amb.dialogos.naJanela(baixaEstoque());
    TformVendaImpVenda::AbreDaVenda(nullptr, venda);
    EXPECT_EQ(amb.campoNota(nota, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("A"));
    EXPECT_FALSE(pendente(nota));
    // Together with the count below, this shows that the copy's lines received the corrected CFOP
    // and were neither doubled nor lost: still three, none without a code.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND CODCFOP IS NULL"), {nota}).toInt(), 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toInt(), 3);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), movimentos + 2);   // the sale and one copy

    // The service fails: contingency, then the offline issue of the same copy.
    EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);   // the DANFC-e
    const int outra = amb.vendaPadrao();
    // The fault is set before the click and stays in force until it is cleared in the script, so
    // the first sending of this copy fails and the second finds the service working.
    m.servico.defineFalha(ServicoSefaz::Falha::Http500);
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("NFC-e"));
        t.clica(QStringLiteral("btnNFCE"));
        nota = amb.copia(outra);
        numero = amb.valor(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toString().trimmed();
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        aguardaRespostas(t);
        EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Serviço em contigencia")));
        EXPECT_EQ(t.texto(QStringLiteral("cbFormaEmissao")), QStringLiteral("9-OffLine"));
        EXPECT_FALSE(t.janela()->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        EXPECT_NE(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Enviando NF-e..."));
        EXPECT_TRUE(pendente(nota));
        m.servico.defineFalha(ServicoSefaz::Falha::Nenhuma);
        t.clica(QStringLiteral("btnNFCE"));
        EXPECT_EQ(amb.copia(outra), nota);
        // Offline issue uses another command: CriarNFe, which makes the document, in place of the
        // CriarEnviarNFe of normal issue. The number must still be the one the copy had before.
        const QString comando = amb.le(QStringLiteral("ent.txt"));
        EXPECT_TRUE(comando.startsWith(QStringLiteral("NFe.CriarNFe([Identificacao]"))) << comando.left(40).toStdString();
        EXPECT_TRUE(comando.contains(QStringLiteral("\r\nNumero=") + numero + QStringLiteral("\r\n")));
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        aguardaRespostas(t);
        // Now the copy has been issued, so the button stays off, unlike after the refusal and the
        // contingency answer.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnNFCE")));
        t.clica(QStringLiteral("btnCanImp"));
    }));
    // No stock handler is queued this time, because an offline issue is not an authorisation.
    TformVendaImpVenda::AbreDaVenda(nullptr, outra);
    // Issued offline: the key stands, the copy is no longer sent from the sale.
    abre(amb, outra, [](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("NFC-e"));
        t.clica(QStringLiteral("btnNFCE"));
        t.clica(QStringLiteral("btnCanImp"));
    });
    EXPECT_EQ(amb.campoNota(nota, QStringLiteral("CHAVE")).size(), 44);
    // CONTIGENCIA "S" and a full key mark the note as issued offline, while STATUS_NFE_NFCE "N"
    // keeps it in the pending list. The key is what stops a second issue; the status is what keeps
    // the later send possible.
    EXPECT_EQ(amb.campoNota(nota, QStringLiteral("CONTIGENCIA")), QStringLiteral("S"));
    EXPECT_EQ(amb.campoNota(nota, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("N"));
    EXPECT_TRUE(pendente(nota));
    EXPECT_TRUE(amb.dialogos.textos().contains(MensagensNFCe::JaEmitido));
    FormaEmissaoNFCe() = 0;
}

// The sale list's "Gerar NFC-e": a sale without its fiscal copy is refused; the copy's document goes
// to the monitor in its fixed folder with the panel's form of payment; a contingency answer turns
// the panel to "9-OffLine" and the copy then goes offline; the answer records the key, the file and
// the contingency only (the issuing status and closing date are the print form's) and asks for the
// DANFC-e; the same sale again only gets its DANFC-e printed.
TEST(NFCeVenda, ListaDeVendasEnviaACopiaPeloMonitor)
{
    AmbienteVendaNFCe amb;
    ComMonitor m(amb);
    const int semCopia = amb.vendaPadrao();
    const int venda = amb.vendaPadrao();
    int nota = 0;
    {
        // The copy is made by calling the functions directly, without the print form, so the sale
        // starts out linked to a copy that has not been sent. It is committed before the sale list
        // opens.
        Transacao t(dmSYS->SQLConn);
        nota = GravaCopiaFiscal(LeVendaCopiaFiscal(venda, QStringLiteral("F7"), 1)).idMovimento;
        t.commit();
    }
    const QString numero = amb.valor(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toString().trimmed();
    // Finds one sale by its number, which novaVenda makes equal to its id, and triggers the "Gerar
    // NFC-e" action. Requiring exactly one row ensures that the action works on the intended sale.
    const auto naLista = [&](Tela& t, int id) {
        t.clica(QStringLiteral("rbTodas"));
        t.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("NÚMERO"));
        t.digita(QStringLiteral("eTexto"), QString::number(id));
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Número")), QStringList{QString::number(id)});
        t.janela()->findChild<QAction*>(QStringLiteral("GerarNFCe1"))->trigger();
        Tela::processa();
    };
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        naLista(t, semCopia);
        EXPECT_EQ(amb.dialogos.textos().last(), MensagemVendaSemCopiaFiscal);
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlLogSEFAZ")));

        naLista(t, venda);
        ASSERT_TRUE(t.visivel(QStringLiteral("pnlLogSEFAZ")));
        // A document that cannot be made: nothing reaches the monitor, the send can be tried again.
        amb.executa(QStringLiteral("UPDATE CLF_CLIFORENDERECO SET NUMERO = NULL WHERE ID_CLIFOR = ?"), {amb.consumidor});
        t.clica(QStringLiteral("btnEnviarNFCe"));
        EXPECT_EQ(amb.dialogos.textos().last(), MensagensNFe::ClienteSemNumero);
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("NFC-e não enviada"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnEnviarNFCe")));
        // The document failed before anything was written, so the monitor has no command waiting.
        EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("ent.txt"))));
        amb.executa(QStringLiteral("UPDATE CLF_CLIFORENDERECO SET NUMERO = 10 WHERE ID_CLIFOR = ?"), {amb.consumidor});

        // The service down: the answer tells contingency and the panel turns to "9-OffLine".
        m.servico.defineFalha(ServicoSefaz::Falha::Http500);
        t.clica(QStringLiteral("btnEnviarNFCe"));
        EXPECT_TRUE(amb.le(QStringLiteral("ent.txt")).startsWith(QStringLiteral("NFe.CriarEnviarNFe([Identificacao]")));
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        aguardaRespostas(t);
        EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Serviço em contigencia")));
        EXPECT_EQ(t.texto(QStringLiteral("cbFormaEmissao")), QStringLiteral("9-OffLine"));
        // With no key recorded, the copy does not yet count as issued, and the next "Gerar NFC-e"
        // opens the panel for sending instead of asking for a reprint.
        EXPECT_TRUE(amb.campoNota(nota, QStringLiteral("CHAVE")).isEmpty());
        m.servico.defineFalha(ServicoSefaz::Falha::Nenhuma);

        // "Gerar NFC-e" again: the copy goes in the offline form.
        naLista(t, venda);
        // The form of payment is chosen after "Gerar NFC-e" has opened the panel again; its
        // leading digits reach the document as tpag=03.
        t.escolhe(QStringLiteral("cbFormaPagamento"), QStringLiteral("03-Cartão de Crédito"));
        t.clica(QStringLiteral("btnEnviarNFCe"));
        const QString documento = amb.le(QStringLiteral("ent.txt"));
        EXPECT_TRUE(documento.startsWith(QStringLiteral("NFe.CriarNFe([Identificacao]"))) << documento.left(40).toStdString();
        EXPECT_TRUE(documento.contains(QStringLiteral("\r\nNumero=") + numero + QStringLiteral("\r\n")));
        EXPECT_TRUE(documento.contains(QStringLiteral("[PAG001]\r\ntpag=03\r\n"))) << documento.toStdString();
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnEnviarNFCe")));
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        aguardaRespostas(t);
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Ultima NF emitida ") + numero);
        const QString danfce = amb.le(QStringLiteral("entImprimeNFC-e.txt"));
        EXPECT_TRUE(danfce.startsWith(QStringLiteral(" \r\nNFe.ImprimirDanfe(\"C:\\MonitorFiscalNF\\"))) << danfce.toStdString();

        // Once more: the DANFC-e of the note asked for again, nothing sent.
        QFile::remove(amb.local(QStringLiteral("entImprimeNFC-e.txt")));
        // Both command files are removed so that what is found afterwards was written by the third
        // request alone.
        QFile::remove(amb.local(QStringLiteral("ent.txt")));
        naLista(t, venda);
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Essa Venda já tem uma NFC-e vinculada"));
        // The reprint names the file recorded on the note, so it depends on the answer having
        // stored ARQUIVO.
        EXPECT_TRUE(amb.le(QStringLiteral("entImprimeNFC-e.txt")).contains(amb.campoNota(nota, QStringLiteral("ARQUIVO"))));
        EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("ent.txt"))));
        t.clica(QStringLiteral("btnFecharLogSEFAZ"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlLogSEFAZ")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    // Blocks until the script presses btnFechar, so the database checks below see the state after
    // the list has closed.
    AbreFormModal<TformVendaBusca>(nullptr, ModoBuscaVenda::Vendas);
    // Every queued handler was used: the list was opened and no expected window failed to appear.
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);

    const QString chave = amb.campoNota(nota, QStringLiteral("CHAVE"));
    EXPECT_EQ(chave.size(), 44);
    EXPECT_TRUE(amb.campoNota(nota, QStringLiteral("ARQUIVO")).endsWith(chave + QStringLiteral("-nfe.xml")));
    EXPECT_EQ(amb.campoNota(nota, QStringLiteral("CONTIGENCIA")), QStringLiteral("S"));
    // These two checks mark the difference from the print form, where an authorisation sets status
    // "A" and fills in DTFECHAMENTO.
    EXPECT_NE(amb.campoNota(nota, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("A"));
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).isNull());
    EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("sai.txt"))));
    FormaEmissaoNFCe() = 0;
}

// A catalogued rejection the monitor gives for the batch alone is stored on the note; a later
// correction letter is kept under its own event file.
TEST(NFCeVenda, RejeicaoDoLoteECartaDeCorrecaoSeguinte)
{
    AmbienteVendaNFCe amb;
    amb.grava(QStringLiteral("MonitorFiscal.ini"), QStringLiteral("[Arquivos]\nPathNFe=C:\\NFe\n"));
    const QString chave = QStringLiteral("35260311222333000181650010000009991000000011");
    // There is no [NFe{n}] section here, so the status and the reason can be found only under
    // [RETORNO].
    const QString rejeicao = QStringLiteral("ERRO: Rejeicao: Informado NCM inexistente\n[RETORNO]\nCStat=778\nXMotivo=Rejeicao: Informado NCM inexistente\n");
    // Sequence 2 must end up as "02" in the event's file name, which keeps it apart from the first
    // letter's "01".
    const QString carta = QStringLiteral("OK: Evento registrado\n[EVENTO001]\ncStat=135\nnSeqEvento=2\nchNFe=%1\n").arg(chave);
    for (const QString& resposta : {rejeicao, carta}) {
        SCOPED_TRACE(resposta.left(20).toStdString());
        const int venda = amb.vendaPadrao();
        FormaEmissaoNFCe() = 0;
        int nota = 0;
        abre(amb, venda, [&](Tela& t) {
            escolheNFCe(t);
            t.clica(QStringLiteral("btnNFCE"));
            nota = amb.copia(venda);
            // The answer is put in place by hand right after the send, while the form's timer is
            // waiting for it.
            amb.grava(QStringLiteral("sai.txt"), resposta);
            aguardaRespostas(t);
            EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("sai.txt"))));
            t.clica(QStringLiteral("btnCanImp"));
        });
        // Placed after the window has closed, so a failure here ends the test without leaving a
        // form open.
        ASSERT_GT(nota, 0);
        if (resposta == rejeicao) {
            EXPECT_EQ(amb.campoNota(nota, QStringLiteral("ERRO_MONITOR")), QStringLiteral("Cód Rejeição:778 Descrição:Informado NCM inexistente"));
            EXPECT_EQ(amb.campoNota(nota, QStringLiteral("COD_ERRO_NFE")), QStringLiteral("778"));
        } else {
            EXPECT_EQ(amb.valor(QStringLiteral("SELECT CAMINHO_XML FROM ENS_NOTAFISCAL_CC WHERE ID_MOVIMENTO = ?"), {nota}).toString(),
                      QStringLiteral("C:\\NFe\\11222333000181\\NFe\\202603\\Evento\\CCe\\110110") + chave + QStringLiteral("02-procEventoNFe.xml"));
        }
    }
}

namespace {

// Returns the raw bytes, without decoding, so control codes can be compared. A file that cannot be
// opened yields an empty array, which makes the comparisons fail rather than the helper.
QByteArray leBytes(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// "DAV" on the dot-matrix print type: the receipt reaches the port whole, byte for byte as the
// layout gives it (control bytes, centring, columns, totals), in 48 and 58 columns.
TEST(CupomTexto, ReciboNaPortaEm48E58Colunas)
{
    AmbienteVendaNFCe amb;
    // Fractional prices and quantities above one exercise the columns: 2 x 1.50 plus 3 x 2.00 is
    // 9.00, less the discount of 1.00 gives 8.00.
    const int venda = amb.novaVenda({{203, 2, 1.5}, {202, 3, 2.0}}, 1);
    // The number is part of the compared bytes, so it is fixed here; novaVenda would otherwise
    // leave the generated id in it.
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000777' WHERE ID_MOVIMENTO = ?"), {venda});
    amb.executa(QStringLiteral("UPDATE OR INSERT INTO CLF_TIPOTELEFONE (CODTIPOTELEFONE, NOME) VALUES (1, 'Celular')"));
    amb.executa(QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (1, ?, 1, '11', "
                               "'987654321', 'S')"),
                {amb.consumidor});
    amb.parametro(QStringLiteral("VE_PORTA_CUPOM"), QStringLiteral("LPT1"));
    amb.parametro(QStringLiteral("VE_MENSAGEM1"), QStringLiteral("OBRIGADO PELA PREFERENCIA"));
    for (const auto& [tamanho, arquivo] : {std::pair{"1", "cupom-48.prn"}, std::pair{"2", "cupom-58.prn"}}) {
        SCOPED_TRACE(arquivo);
        // Each width writes to a file of its own, so the second receipt cannot be mixed with the
        // first.
        const QString porta = amb.raiz.filePath(QStringLiteral("lpt1-%1.prn").arg(QString::fromLatin1(tamanho)));
        Portas::defineDestino(QStringLiteral("LPT1"), porta);
        amb.parametro(QStringLiteral("VE_TAM_CUPOM"), QString::fromLatin1(tamanho));
        abre(amb, venda, [](Tela& t) {
            t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("DAV"));
            EXPECT_FALSE(t.habilitado(QStringLiteral("rbMatricial")));
            t.clica(QStringLiteral("btnImprimir"));
        });
        QFile esperado(QStringLiteral(BALCORA_GOLDEN_NFE "/") + QString::fromLatin1(arquivo));
        ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
        // Compared as bytes and not as text, because the golden files include the printer's
        // control bytes.
        EXPECT_EQ(leBytes(porta), esperado.readAll());
    }
    // The redirection is not tied to `amb`, so it is cleared with an empty destination before the
    // next part.
    Portas::defineDestino(QStringLiteral("LPT1"), QString());

    // A port naming a ".txt" file: plain text with the heading across the whole width and the
    // delivery place instead of the signature; an empty port setting is told, not ignored.
    const QString arquivo = QStringLiteral("C:\\CUPOM.txt");
    // Must exist before the printing starts, since it records what goes to the default printer.
    SaidaGravada saida;
    amb.parametro(QStringLiteral("VE_PORTA_CUPOM"), arquivo);
    amb.parametro(QStringLiteral("VE_TAM_CUPOM"), QStringLiteral("1"));
    abre(amb, venda, [](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("DAV"));
        t.clica(QStringLiteral("btnImprimir"));
    });
    const QString texto = Codificacao::deWindows1252(leBytes(Caminhos::mapeia(arquivo)));
    // The name has 16 characters, so centring it in 48 columns takes (48 - 16) / 2 = 16 blanks on
    // the left.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("                LOJA MODELO LTDA\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\nLocal de Entrega:\r\n")));
    EXPECT_FALSE(texto.contains(QChar(0x12)));
    EXPECT_FALSE(texto.contains(QStringLiteral("Qte.Total")));
    EXPECT_EQ(saida.impressoes.size(), 1u);   // printed at once on the default printer
    amb.parametro(QStringLiteral("VE_PORTA_CUPOM"), QString());
    abre(amb, venda, [](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("DAV"));
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnCanImp"));
    });
    // Looks just for the name of the setting in the messages, so their wording may change without
    // breaking the test.
    EXPECT_TRUE(amb.dialogos.textos().join(QLatin1Char('|')).contains(QStringLiteral("VE_PORTA_CUPOM")));
}

// The receipt printer window prints its text on the port of temp\PortaCV.ini by itself and
// closes; a printer that does not answer keeps the window and its text.
TEST(ImpressaoCupom, ImprimeNaPortaDoPortaCVIni)
{
    AmbienteVendaNFCe amb;
    // The port is sent to a file under the test's root, and its name is stored before the window
    // opens, as the window fills editPorta from it.
    const QString destino = amb.raiz.filePath(QStringLiteral("com9.prn"));
    Portas::defineDestino(QStringLiteral("COM9"), destino);
    PortaRecibo::grava(QStringLiteral("COM9"));
    bool fechou = false;
    amb.dialogos.naJanela([&](QDialog& d) {
        auto& j = static_cast<TformImpressaoCupom&>(d);
        EXPECT_EQ(j.editPorta->text(), QStringLiteral("COM9"));
        QElapsedTimer relogio;
        // Nothing is clicked: the loop only handles events and gives the window 3 seconds to print
        // and close by itself. If it does not, `fechou` stays false and the check after the call
        // fails.
        relogio.start();
        while (j.isVisible() && relogio.elapsed() < 3000) Tela::processa();
        fechou = !j.isVisible();
        return j.result();
    });
    ImprimeNoCupomNaoFiscal(nullptr, {QStringLiteral("RECIBO 123"), QStringLiteral("Valor: 10,00")});
    EXPECT_TRUE(fechou);
    const QByteArray impresso = leBytes(destino);
    EXPECT_TRUE(impresso.contains("RECIBO 123")) << impresso.toStdString();
    EXPECT_TRUE(impresso.contains("Valor: 10,00"));
    EXPECT_EQ(impresso.count(". "), 5);

    // A port that cannot be written: the message stays on the window with the text.
    Portas::defineDestino(QStringLiteral("COM9"), amb.raiz.path());
    // The destination is now the root folder itself, and a folder cannot be opened for writing as
    // a file, which brings about the printer error.
    amb.dialogos.naJanela([&](QDialog& d) {
        auto& j = static_cast<TformImpressaoCupom&>(d);
        QElapsedTimer relogio;
        relogio.start();
        while (j.lblRetornoImpressora->text() == QLatin1String("Mensagem Impressora") && relogio.elapsed() < 3000) Tela::processa();
        // One more turn of the event loop after the message appears gives a wrongly scheduled
        // close the chance to happen before the window is checked.
        Tela::processa();
        EXPECT_TRUE(j.isVisible());
        EXPECT_EQ(j.lblRetornoImpressora->text(), QStringLiteral("Erro na comunicação com a impressora"));
        EXPECT_TRUE(j.Memo1->toPlainText().startsWith(QStringLiteral("RECIBO 123")));
        return 0;
    });
    ImprimeNoCupomNaoFiscal(nullptr, {QStringLiteral("RECIBO 123")});
    Portas::defineDestino(QStringLiteral("COM9"), QString());
}

// How the window opens with the settings of the shop, and the refusals of its print button.
TEST(JanelaImpVenda, AberturaPelosParametrosERecusas)
{
    AmbienteVendaNFCe amb;
    const int venda = amb.vendaPadrao();
    // VE_MODELO_NOTA decides the document preselected and whether the print type can be changed;
    // an empty value behaves like "1". VE_CODIGO_PREFERIDO marks the manufacturer's code for "2",
    // and not for an empty value, "1" or "3".
    struct Caso {
        const char* modelo;
        const char* preferido;
        const char* documento;
        bool tipoLivre;
        bool codFabricante;
    } casos[] = {{"", "", "Nota/OS", true, false},
                 {"2", "2", "Cupom", false, true},
                 {"4", "3", "Carnê", false, false},
                 {"1", "1", "Nota/OS", true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        amb.parametro(QStringLiteral("VE_MODELO_NOTA"), QString::fromLatin1(c.modelo));
        amb.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QString::fromLatin1(c.preferido));
        // The sale entry's print command opens the window on the note.
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            // Read as UTF-8 because "Carnê" has an accent; the settings above are plain ASCII, for
            // which Latin-1 is enough.
            EXPECT_EQ(t.texto(QStringLiteral("cbImpressao")), QString::fromUtf8(c.documento));
            EXPECT_EQ(t.habilitado(QStringLiteral("rbMatricial")), c.tipoLivre);
            EXPECT_EQ(t.widget<QRadioButton>(QStringLiteral("rbCodFabricante"))->isChecked(), c.codFabricante);
            EXPECT_FALSE(t.visivel(QStringLiteral("groupNFCE")));
            t.clica(QStringLiteral("btnCanImp"));
        }));
        ImprimeNotaVenda(venda);
    }
    EXPECT_EQ(amb.dialogos.janelas().count(QStringLiteral("formVendaImpVenda")), 4);

    // A walk-in customer's note is printed with the name typed on it; printed from a quote where
    // quotes are asked per note, the window offers the order/sale reconciliation.
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CLIENTECADASTRADO = 'N' WHERE ID_MOVIMENTO = ?"), {venda});
    amb.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME) VALUES (?, 'MARIA AVULSA')"), {venda});
    amb.parametro(QStringLiteral("VE_PEDE_ORCTO"), QStringLiteral("SIM"));
    amb.dialogos.naJanela([](QDialog& janela) {
        auto& impressao = static_cast<TformVendaImpVenda&>(janela);
        EXPECT_EQ(impressao.NomeCliente.trimmed(), QStringLiteral("MARIA AVULSA"));
        // The name is padded with blanks to a fixed width: the 12 characters of "MARIA AVULSA" are
        // followed by 25 blanks, 37 in all. This is why the check above trims it.
        EXPECT_EQ(impressao.NomeCliente.size(), 37);
        EXPECT_EQ(impressao.Tag, 2);
        return int(QDialog::Rejected);
    });
    ImprimeNotaVenda(venda, ModoNota::Orcamento);
    // The setting, the typed name and the customer mark are put back, so the refusals below run on
    // an ordinary sale again.
    amb.parametro(QStringLiteral("VE_PEDE_ORCTO"), QString());
    amb.executa(QStringLiteral("DELETE FROM ENS_CLIENTEAVULSO WHERE ID_MOVIMENTO = ?"), {venda});
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CLIENTECADASTRADO = 'S' WHERE ID_MOVIMENTO = ?"), {venda});

    // "Cupom" without the pre-sale front end prints nothing and closes; the security code of a
    // sale that is not a gift card is refused and the window stays; NFC-e without the issuer set up
    // is told.
    amb.parametro(QStringLiteral("VE_MODELO_NOTA"), QStringLiteral("2"));
    amb.parametro(QStringLiteral("GE_NFC-E"), QStringLiteral("NÃO"));
    // All three choices are tried in one opening of the window. "Cupom" has to come last, because
    // it closes the window, while the other two leave it open.
    abre(amb, venda, [](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Código Segurança"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.janela()->isVisible());
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("NFC-e"));
        EXPECT_FALSE(t.visivel(QStringLiteral("groupNFCE")));
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Cupom"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_FALSE(t.janela()->isVisible());
    });
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Nota não fechada ou não é cupom presente!")));
    EXPECT_TRUE(amb.dialogos.textos().contains(MensagensNFCe::NaoConfigurado));
}
