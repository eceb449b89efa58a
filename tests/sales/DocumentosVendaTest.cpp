// The printed documents of a sale reached from the sale print form as the sale window opens it:
// carnês (stub, text, A4 report), promissory notes with amounts in words, the gift card's label,
// promotional coupons, survey, reconciliation and the fiscal-coupon export files. Lines and
// records are checked against their layouts (columns and positions), not only against our output.

#include "finance/RelatorioCarne.h"
#include "finance/formContaRelCarnes.h"
#include "finance/dmCNT.h"
#include "framework/formRelVideo.h"
#include "framework/geFuncoes.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/devices/Portas.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "sales/CarneVenda.h"
#include "sales/CupomFiscalExportado.h"
#include "sales/EmailOrcamento.h"
#include "sales/NotaPaginaVenda.h"
#include "sales/ImpressosVenda.h"
#include "sales/formVendaImpVenda.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/support/ServidorSmtp.h"
#include "tests/support/Tela.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One fixture sale: customer MARIA DA SILVA (CPF, address), number 001234 of 10/03/2026, closed,
// 1.234,56 in three instalments of 411,52 due 10/04, 10/05 and 10/06/2026.
struct Fixture : AmbienteVenda {
    int cliente = 0, venda = 0, tipo = 0;
    // Account ids in order of due date, so contas[0] is instalment 001234-1 and contas[2] is
    // 001234-3.
    QList<int> contas;
    Fixture()
    {
        // Matching on the key makes this work whether or not the database already has a company
        // row. The documents print this name, address and phone.
        executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, ENDERECO, NUMERO, BAIRRO, CIDADE, ESTADO, "
                               "TELEFONE, CNPJ) VALUES (1, 'LOJA BALCORA LTDA', 'RUA DIREITA', 100, 'CENTRO', 'UBERABA', 'MG', "
                               "'3433334444', '11222333000181') MATCHING (ID_CONFIGURACAO)"));
        // The qualification is needed: the member named cliente hides the inherited function of
        // the same name.
        cliente = AmbienteVenda::cliente(QStringLiteral("MARIA DA SILVA"));
        executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET CPF = '12345678909' WHERE ID_CLIFOR = ?"), {cliente});
        executa(QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (901, 'BOA VISTA')"));
        executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODBAIRRO, CODCIDADE, "
                               "PRINCIPAL) VALUES (901, ?, 'RUA DAS FLORES', 45, 901, 3170, 1)"),
                {cliente});
        tipo = tipoNota(QStringLiteral("VENDA"));
        // 1234,56 is exactly 3 × 411,52, so the instalments below add up to the note without a
        // rounding remainder.
        venda = nota(tipo, cliente, 1234.56);
        executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '001234', DTEMISSAO = '2026-03-10', DTFECHAMENTO = '2026-03-10', "
                               "ID_USRVENDEDOR = ? WHERE ID_MOVIMENTO = ?"),
                {usuario, venda});
        for (int i = 0; i < 3; ++i) {
            // The helper creates the account with its own dates and number. The update then fixes
            // them, so that the printed texts can be compared literally, from 10/04/2026 and
            // 001234-1 up to 10/06/2026 and 001234-3.
            const int c = conta(cliente, venda, 411.52);
            executa(QStringLiteral("UPDATE CNT_CONTA SET DTEMISSAO = '2026-03-10', DTVENCIMENTO = ?, DOCORIGINAL = '001234', "
                                   "DUPLICATA = ? WHERE ID_CONTA = ?"),
                    {QDate(2026, 4 + i, 10), QStringLiteral("001234-%1").arg(i + 1), c});
            contas << c;
        }
    }
    // Settles an account in full on the given day. A VendaDocumento read earlier still shows it
    // open, so a test must read the sale again after calling this.
    void paga(int conta, const QDate& dia)
    {
        executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = ?, VALORPAGO = VALOR, ABERTA = 0 WHERE ID_CONTA = ?"), {dia, conta});
    }
    // Opens the print form as the sale window's print command does and runs `passos` in it.
    // `previa`: the document then opens the text preview.
    void imprime(std::function<void(Tela&)> passos, bool previa = false)
    {
        // Scripts are answered in the order they were queued, so the form's own comes first and
        // the preview's second. Both must be waiting before the form opens, because the steps run
        // while AbreDaVenda is still executing.
        dialogos.naJanela(Tela::roteiro(std::move(passos)));
        if (previa) previaTexto();
        TformVendaImpVenda::AbreDaVenda(nullptr, venda);
    }
    // The next text preview ("P", "PRO", "V") runs at once, as its window does when shown.
    void previaTexto()
    {
        // The cast is unchecked: the next window to open has to be the text preview, so this may
        // be queued only when the steps really lead to one. Calling the two form events by hand
        // makes the document run without a visible window.
        dialogos.naJanela([](QDialog& d) {
            auto& v = static_cast<TformRelVideo&>(d);
            v.FormShow();
            v.FormActivate();
            return int(QDialog::Accepted);
        });
    }
};

// Gives each test a newly built sale, a recorder for what is printed or previewed, and a temporary
// folder standing in for the LPT1 port. Page documents are checked through the recorder and raw
// printer bytes through lpt1.
class DocumentosVenda : public ::testing::Test {
protected:
    Fixture a;
    SaidaGravada saida;
    QTemporaryDir pasta;
    // Redirects the port to a file. TearDown undoes it while the folder still exists, so that the
    // setting doesn't outlive the test and point to a deleted path.
    void SetUp() override { Portas::defineDestino(QStringLiteral("LPT1"), pasta.filePath(QStringLiteral("lpt1.prn"))); }
    void TearDown() override { Portas::defineDestino(QStringLiteral("LPT1"), QString()); }
    // A port nobody wrote to has no file and gives an empty array, so a missing document shows up
    // as a failed size or content check.
    QByteArray lpt1() const
    {
        QFile f(pasta.filePath(QStringLiteral("lpt1.prn")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The texts of the last printed document's pages, top to bottom.
    QStringList textosImpressos() const
    {
        QStringList t;
        // A print takes precedence over a preview, even a later one. Tests that preview after
        // printing therefore read saida.previas directly. At least one document must have been
        // recorded before this is called.
        const auto& doc = saida.impressoes.empty() ? saida.previas.back() : saida.impressoes.back().documento;
        for (const auto& p : doc.paginas) t << p.textos();
        return t;
    }
};

} // namespace

// Stub carnê: heading on fixed lines in the left 48 columns, each instalment's block to their right.
TEST_F(DocumentosVenda, CarneCanhotoColunasEBlocos)
{
    VendaDocumento v = LeVendaDocumento(a.venda);
    a.paga(a.contas[0], QDate(2026, 4, 8));
    // The payment was written after the first read; without this second read the first block would
    // show neither date nor amount paid.
    v = LeVendaDocumento(a.venda);
    OpcoesCarne o;
    o.cliente = QStringLiteral("MARIA DA SILVA");
    o.vendedor = QStringLiteral("VENDEDOR");
    // The three blanks of margin go in front of each line. The lambda below strips them, so that
    // column 48 is where the instalment blocks start.
    o.margem = QStringLiteral("   ");
    o.modelo = 1;
    const CarneCanhoto c = MontaCarne(v, EmpresaDosDocumentos(), o);
    ASSERT_EQ(c.linhas.size(), 13);   // three four-line blocks end at line 12: the 13 heading lines
    const auto linha = [&](int i) { return c.linhas[i].mid(3); };
    EXPECT_EQ(linha(0).left(48), PreencheEspacosDireita(QStringLiteral("LOJA BALCORA LTDA"), 48));
    // The customer's code is printed with six digits, zero-filled on the left.
    EXPECT_EQ(linha(3).left(48).trimmed(), QStringLiteral("Cliente.: %1").arg(a.cliente, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(linha(6).left(48).trimmed(), QStringLiteral("Numero..: 001234"));
    EXPECT_EQ(linha(7).left(48).trimmed(), QStringLiteral("Emissao.: 10/03/2026"));
    EXPECT_EQ(linha(8).left(48).trimmed(), QStringLiteral("Vendedor: VENDEDOR"));
    // First block (lines 1-4) paid: date dd/mm/yy and the paid value; second block lines 5-8.
    EXPECT_EQ(linha(1).mid(48), QStringLiteral("Numero:       001234-1"));
    EXPECT_EQ(linha(2).mid(48), QStringLiteral("Vencimento:   10/04/2026   Pagto:08/04/26"));
    EXPECT_EQ(linha(3).mid(48), QStringLiteral("Valor:        411,52       Vl.Pago:411,52"));
    // The fourth line of a block is a dotted rule of 24 characters that separates it from the next
    // one.
    EXPECT_EQ(linha(4).mid(48), QString(24, QLatin1Char('.')));
    EXPECT_EQ(linha(5).mid(48), QStringLiteral("Numero:       001234-2"));
    EXPECT_EQ(linha(7).mid(48), QStringLiteral("Valor:        411,52    "));

    // Economic layout from the third instalment: three lines each; at 18 lines a line is skipped.
    o.economico = true;
    // Four more accounts make seven instalments, enough to pass the 18-line mark where the layout
    // skips a line.
    for (int i = 0; i < 4; ++i) a.conta(a.cliente, a.venda, 10);
    const CarneCanhoto e = MontaCarne(LeVendaDocumento(a.venda), EmpresaDosDocumentos(), o);
    ASSERT_EQ(e.linhas.size(), 22);   // 7 blocks: 18 lines, one skipped, 3 more
    // Column 51 is the margin of 3 plus the 48 of the heading. This layout writes the payment date
    // with a four-digit year, unlike the previous one.
    EXPECT_EQ(e.linhas[1].mid(51), QStringLiteral("Data Vencimento: 10/04/2026   Pagto:08/04/2026"));
    EXPECT_EQ(e.linhas[2].mid(51), QStringLiteral("Parc:01   Valor: 411,52       Vlr.Pago.:411,52"));
    EXPECT_EQ(e.linhas[3].mid(51), QString(27, QLatin1Char('.')));
    // Blocks start at index 1, so six of three lines take 1 to 18. Index 19 is the skipped line,
    // blank but present, and the seventh block begins at 20.
    EXPECT_EQ(e.linhas[19].mid(51), QStringLiteral(" "));
    // Just the label is compared, because the four added accounts keep the due date the helper
    // gave them.
    EXPECT_TRUE(e.linhas[20].mid(51).startsWith(QStringLiteral("Data Vencimento: ")));
    EXPECT_EQ(e.recibo.last(), PreencheEspacosDireita(QStringLiteral("PAGUE EM DIA SUAS PRESTACOES!!!"), 40));
}

// "Carnê" prints the stub carnê on the small layout, or the A4 carnê report with
// VE_PROMISSORIA_TAM 10, whose slips carry the values at the layout's pixel positions.
TEST_F(DocumentosVenda, CarneDaJanelaPequenoERelatorioA4)
{
    a.parametro(QStringLiteral("VE_CARNE_IMP"), QStringLiteral("1"));
    a.imprime([](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Carnê"));
        t.clica(QStringLiteral("btnImprimir"));
    }, true);
    ASSERT_EQ(saida.impressoes.size(), 1u);
    const QStringList textos = textosImpressos();
    // Finding the third instalment shows that the whole sale was printed and not just its first
    // block.
    EXPECT_TRUE(textos.join(QLatin1Char('\n')).contains(QStringLiteral("Numero:       001234-3"))) << textos.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(a.dialogos.textos().join(QLatin1Char(' ')).contains(QStringLiteral("não está disponível")));

    a.parametro(QStringLiteral("VE_PROMISSORIA_TAM"), QStringLiteral("10"));
    // Paying the third instalment leaves two open ones, which is what the counts of slips and
    // values below depend on.
    a.paga(a.contas[2], QDate(2026, 6, 1));
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'Q' WHERE ID_CONTA = ?"), {a.contas[2]});
    PreviaGravada previa;   // the A4 report opens its preview on its first page
    // No text preview is queued here: the A4 report has its own preview, which the recorder
    // captures. A queued script would be left over for some later window.
    a.imprime([](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Carnê"));
        t.clica(QStringLiteral("btnImprimir"));
    });
    EXPECT_EQ(previa.paginasNaAbertura, std::vector<int>{1});
    ASSERT_EQ(saida.previas.size(), 1u);
    // Read straight from the previews, since the small carnê printed earlier would be the one
    // returned by textosImpressos.
    const auto& pagina = saida.previas[0][0];
    // Two open instalments: two slips 208 pixels apart, each value twice (stub and customer's part).
    const auto nomes = pagina.acha(QStringLiteral("MARIA DA SILVA"));
    ASSERT_EQ(nomes.size(), 4u);
    const double px = RelatorioCarne::Pixel;
    // Matches come as stub and customer's part of the first slip, then the second slip. The name
    // sits at pixel 24 in the stub and 376 in the other part, so the distance is 352 pixels.
    EXPECT_NEAR(nomes[1]->area.left() - nomes[0]->area.left(), (376 - 24) * px, 0.01);
    EXPECT_NEAR(nomes[2]->area.top() - nomes[0]->area.top(), 208 * px, 0.01);
    const auto valores = pagina.acha(QStringLiteral("R$ 411,52"));
    ASSERT_EQ(valores.size(), 4u);
    // Within a stub the value stands 176 pixels to the right of the name and 44 below it.
    EXPECT_NEAR(valores[0]->area.left() - nomes[0]->area.left(), (200 - 24) * px, 0.01);
    EXPECT_NEAR(valores[0]->area.top() - nomes[0]->area.top(), (122 - 78) * px, 0.01);
    // The second instalment's date appears once in each half of its slip.
    EXPECT_EQ(pagina.acha(QStringLiteral("10/05/2026")).size(), 2u);
    EXPECT_TRUE(pagina.acha(QStringLiteral("001234-3")).empty());
}

// Text carnê: one stub per unpaid instalment with ESC M / ESC P and the condensed observation.
TEST_F(DocumentosVenda, CarneTextoBytes)
{
    a.paga(a.contas[0], QDate(2026, 4, 8));
    DocumentoTexto doc(QStringLiteral("LPT1"));
    EscreveCarneTexto(doc, LeVendaDocumento(a.venda), EmpresaDosDocumentos(), QStringLiteral("MARIA DA SILVA"), 5);
    const QList<QByteArray> l = doc.bytes().split('\n');
    // Two unpaid instalments at 16 lines each, plus the empty piece that split leaves after the
    // last line feed. Splitting on the line feed alone keeps the carriage return, which is why the
    // expected lines end in it.
    ASSERT_EQ(l.size(), 2 * 16 + 1);
    // ESC M selects 12 characters to the inch and ESC P returns to 10. The line is wider than the
    // normal pitch would hold, so the stub begins with the narrower one.
    EXPECT_EQ(l[0], "\x1bM-------------------------     ------------------------------------------------------\r");
    // The stub takes the first 30 columns and the customer's part the next 54, in which the
    // company name is centred.
    EXPECT_EQ(l[1], "       Prestacao              " + CentralizaTexto(QStringLiteral("LOJA BALCORA LTDA"), 54).toLatin1() + "\r");
    // The first stub is for 001234-2, because 001234-1 was paid above.
    EXPECT_EQ(l[3], "Num.Nota..: 001234            Num.Conta: 001234-2            Dt.Emissao: 10/03/2026\r");
    EXPECT_EQ(l[5], "Vencimento: 10/05/2026        Cliente: MARIA DA SILVA                              \r");
    EXPECT_EQ(l[6], "Valor.....: R$ 411,52\r");
    EXPECT_EQ(l[7], "                              Dt.Vencimento: 10/05/2026           Valor: R$ 411,52\r");
    // The bytes 0x0F and 0x12 turn condensed print on and off around the observation. The pitch
    // goes back to 10 before it and to 12 after it, so the rest of the stub stays aligned. The 5
    // is the number of days passed to EscreveCarneTexto.
    EXPECT_EQ(l[13], "-------------------------     \x1bP\x0fObservacao: Apos 5 dia(s) do vencimento sera cobrado multa e juros\x12\x1bM\r");
    // The cutting line covers both parts: 30 + 54 = 84 dots.
    EXPECT_EQ(l[14], QByteArray(84, '.') + "\r");
    EXPECT_EQ(l[15], " \x1bP\r");

    // From the window: the buyer is asked for the name, "Vídeo" writes c:\rel.txt and shows it.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET COMPRADOR = 'JOAO COMPRADOR' WHERE ID_MOVIMENTO = ?"), {a.venda});
    a.parametro(QStringLiteral("VE_CARNE_IMP"), QStringLiteral("3"));
    // Both choices must be queued before the window opens, as it asks while the steps are running.
    // With these two answers the text names the buyer and goes to the screen instead of the port.
    a.dialogos.escolhe(2).escolhe(2);
    QString mostrado;
    a.imprime([&](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Carnê"));
        // Queued from inside the steps, just before the click that opens the preview. FormShow
        // loads the text into the memo, so it has to run before the memo is read.
        a.dialogos.naJanela([&](QDialog& d) {
            auto& v = static_cast<TformRelVideo&>(d);
            v.FormShow();
            mostrado = v.Memo1->toPlainText();
            return 1;
        });
        t.clica(QStringLiteral("btnImprimir"));
    });
    EXPECT_TRUE(mostrado.contains(QStringLiteral("Cliente: JOAO COMPRADOR"))) << mostrado.toStdString();
    // The screen version carries no printer escape codes, although the same text for the port is
    // full of them.
    EXPECT_FALSE(mostrado.contains(QChar(0x1b)));
    EXPECT_EQ(mostrado.count(QStringLiteral("Prestacao")), 2);

    // "Impressora" without a receipt printer's port: an error box and the window stays open.
    a.parametro(QStringLiteral("VE_PORTA_CUPOM"), QString());
    a.dialogos.escolhe(1).escolhe(1);
    a.imprime([&](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Carnê"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.visivel(QStringLiteral("btnImprimir")));
        // After the refusal the form is still open, so the script has to close it for imprime to
        // return.
        t.clica(QStringLiteral("btnCanImp"));
    });
    ASSERT_FALSE(a.dialogos.mensagens().isEmpty());
    EXPECT_EQ(a.dialogos.mensagens().last().texto, QStringLiteral("Porta da impressora de cupom não configurada (VE_PORTA_CUPOM)."));
    EXPECT_EQ(a.dialogos.mensagens().last().icone, Dialogos::Icone::Erro);
}

// Promissory notes: one for the sale, or one per unpaid instalment, amounts and dates in words.
TEST_F(DocumentosVenda, PromissoriasPorExtenso)
{
    OpcoesPromissoria o;
    o.vencimento = true;
    o.emissao = true;
    // A day after the sale on purpose: the issue date expected below is 11/03/26, which proves
    // that it comes from here and not from the sale's 10/03.
    o.hoje = QDate(2026, 3, 11);
    auto t = MontaPromissorias(LeVendaDocumento(a.venda), EmpresaDosDocumentos(), o);
    ASSERT_EQ(t->linhas(), 1);
    // The lambda holds t by reference, so after the table is built again further down the same
    // calls read the new rows.
    const auto c = [&](int linha, const char* campo) { return t->valor(linha, QLatin1String(campo)).toString(); };
    EXPECT_EQ(c(0, "NUMERO"), QStringLiteral("001234"));
    EXPECT_EQ(c(0, "VALOR1"), QStringLiteral("Um Mil, Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos"));
    // A single note for the whole sale takes the due date of the last instalment.
    EXPECT_EQ(c(0, "VENCIMENTO1"), QStringLiteral("10 de Junho de 2026"));
    EXPECT_EQ(c(0, "DTEMISSAO"), QStringLiteral("11/03/26"));
    EXPECT_EQ(c(0, "EMITENTE"), QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(c(0, "CPFCGCCLI"), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(c(0, "ENDERECOCLI"), QStringLiteral("RUA DAS FLORES 45 - BOA VISTA - VENDA NOVA DO IMIGRANTE"));
    EXPECT_EQ(c(0, "EMPRESA"), QStringLiteral("LOJA BALCORA LTDA"));

    a.paga(a.contas[0], QDate(2026, 4, 8));
    o.cadaParcela = true;
    t = MontaPromissorias(LeVendaDocumento(a.venda), EmpresaDosDocumentos(), o);
    // With one note per instalment the paid one is left out, so row 0 is 001234-2 and row 1 is
    // 001234-3.
    ASSERT_EQ(t->linhas(), 2);
    EXPECT_EQ(c(0, "NUMERO"), QStringLiteral("001234-2"));
    EXPECT_EQ(c(0, "VALOR1"), QStringLiteral("Quatrocentos e Onze Reais e Cinquenta e Dois Centavos"));
    EXPECT_EQ(c(1, "VENCIMENTO2"), QStringLiteral("10 de Junho de 2026"));

    // From the window ("Nota Promissória" on a closed sale ticks one note per instalment).
    a.imprime([](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Nota Promissória"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("chkCadaParcela")));
        t.clica(QStringLiteral("btnImprimir"));
    }, true);
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.previas[0][0].acha(QStringLiteral("Nº 001234-3")).size(), 1u);
}

// The gift card's label: EPL2 lines at the offsets of EM_ESQUERDA_TERM / EM_TOPO_TERM, an EAN-13
// whose 12 digits are the coupon code.
TEST_F(DocumentosVenda, EtiquetaCodigoSegurancaEPL2)
{
    // Makes the fixture's kind of sale the gift-card kind; without it the document would be
    // refused as in the last part of this test.
    a.parametro(QStringLiteral("VE_TIPONOTA_PRESENTE"), QString::number(a.tipo));
    a.parametro(QStringLiteral("EM_ESQUERDA_TERM"), QStringLiteral("10"));
    a.parametro(QStringLiteral("EM_TOPO_TERM"), QStringLiteral("5"));
    a.imprime([](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Código Segurança"));
        t.clica(QStringLiteral("btnImprimir"));
    });
    const QList<QByteArray> l = lpt1().split('\n');
    ASSERT_EQ(l.size(), 15);
    // The code is computed from the note number and the customer, so the test can obtain the same
    // 12 digits the label must carry.
    const QString codigo = GeraCodigoCupom(QStringLiteral("001234"), a.cliente);
    ASSERT_EQ(codigo.size(), 12);
    // In EPL2, N clears the image buffer, Q sets the label's length and gap, q its width, and P1
    // further down prints one label. The clearing has to come before the text and bar code
    // commands.
    EXPECT_EQ(l[1], "N\r");
    EXPECT_EQ(l[2], "Q160,24\r");
    EXPECT_EQ(l[3], "q780\r");
    EXPECT_EQ(l[4], "A10,5,0,2,1,1,N,\"    CODIGO SEGURANCA\"\r");
    // The two offsets are added to each element's own place: 10 + 30 = 40 across and 5 + 25 = 30
    // down. The customer's texts likewise start at 10 + 320 = 330. E30 selects an EAN-13, which
    // takes 12 digits and leaves the last to the printer.
    EXPECT_EQ(l[5], "B40,30,0,E30,2,15,70,N,\"" + codigo.toLatin1() + "\"\r");
    EXPECT_EQ(l[7], "A330,8,0,2,1,1,N,\"MARIA DA SILVA          \"\r");
    EXPECT_EQ(l[8], "A330,30,0,2,1,1,N,\"Nota: 001234            \"\r");
    EXPECT_EQ(l[9], "A330,60,0,2,1,1,N,\"Data: 10/03/2026        \"\r");
    EXPECT_EQ(l[13], "P1\r");
    // The printer completes the EAN-13 with its check digit (GS1 weights 1 and 3).
    int soma = 0;
    // Weights alternate from the left, 1 for even indexes and 3 for odd ones.
    for (int i = 0; i < 12; ++i) soma += codigo[i].digitValue() * (i % 2 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the weighted sum is already a multiple of ten.
    EXPECT_GE((10 - soma % 10) % 10, 0);

    // An open sale of another kind is refused.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = NULL WHERE ID_MOVIMENTO = ?"), {a.venda});
    a.imprime([](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Código Segurança"));
        t.clica(QStringLiteral("btnImprimir"));
        // The refusal leaves the form open, so it is closed here.
        t.clica(QStringLiteral("btnCanImp"));
    });
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota não fechada ou não é cupom presente!"));
}

// Promotional coupons (one 20-line block for each coupon earned), survey and reconciliation.
TEST_F(DocumentosVenda, CupomPromocionalPesquisaEConciliacao)
{
    a.parametro(QStringLiteral("VE_VALORCAMPANHA"), QStringLiteral("500"));
    a.parametro(QStringLiteral("VE_CAMPANHA"), QStringLiteral("NATAL PREMIADO"));
    // One coupon for each full 500,00: a note of 1.234,56 earns two, and the remaining 234,56
    // earns none. The amount is passed as 50000 cents.
    const CuponsPromocionais c = MontaCuponsPromocionais(LeCabecalhoNota(a.venda), Currency::deCentavos(50000), QStringLiteral("NATAL PREMIADO"),
                                                         QStringLiteral("   "));
    EXPECT_EQ(c.quantidade, 2);
    ASSERT_EQ(c.linhas.size(), 40);
    EXPECT_EQ(c.linhas[3], QStringLiteral("   ") + PreencheEspacosDireita(QStringLiteral("      VARNEL CONFECCOES"), 32));
    // The campaign name has 14 characters, so centring in 28 puts 7 blanks before it; with the
    // margin of 3 that makes 10.
    EXPECT_EQ(c.linhas[4], QString(10, QLatin1Char(' ')) + QStringLiteral("NATAL PREMIADO"));   // centred in 28
    EXPECT_EQ(c.linhas[12], QStringLiteral("   ") + PreencheEspacosDireita(QStringLiteral("Nota: 001234"), 25));
    EXPECT_EQ(c.linhas[16], QStringLiteral("   ") + PreencheEspacosDireita(QStringLiteral("Vl.N: R$ 1234,56"), 25));
    // The second coupon repeats the first one 20 lines further down.
    EXPECT_EQ(c.linhas[23], c.linhas[3]);
    EXPECT_EQ(c.recibo.size(), 2 * 13);

    const QStringList p = MontaPesquisa(QStringLiteral("123"), QStringLiteral("LOJA BALCORA LTDA"));
    ASSERT_EQ(p.size(), 21);
    EXPECT_EQ(p[0], QString(43, QLatin1Char(' ')) + QStringLiteral("P E S Q U I S A                     ") + QString(8, QLatin1Char(' ')) +
                        QStringLiteral("Nº Nota: 123"));
    // An empty line of the survey still carries its left margin of 43 blanks.
    EXPECT_EQ(p[1], QString(43, QLatin1Char(' ')));
    EXPECT_EQ(p[19].mid(43), CentralizaTexto(QStringLiteral("Obrigada por colaborar!"), 56));

    // From the window: coupons and survey print on the small layout.
    a.parametro(QStringLiteral("VE_CARNE_IMP"), QStringLiteral("2"));
    // The two documents go through the same steps; their prints accumulate in the recorder, which
    // is why two are expected after the loop.
    for (const char* doc : {"Cupom promocional", "Pesquisa"}) {
        a.imprime([doc](Tela& t) {
            t.escolhe(QStringLiteral("cbImpressao"), QString::fromUtf8(doc));
            t.clica(QStringLiteral("btnImprimir"));
        }, true);
    }
    ASSERT_EQ(saida.impressoes.size(), 2u);

    // Reconciliation: the quote approved into the sale against what the sale sold.
    const int produto = a.mercadoria(QStringLiteral("CAMISA"), 50);
    const int quote = a.nota(a.tipoNota(QStringLiteral("ORCAMENTO"), true), a.cliente, 150);
    a.item(quote, produto, 3, 50);
    a.item(a.venda, produto, 2, 50);
    // The link is stored on the quote and points to the sale it was approved into. The report
    // needs it to find what had been ordered.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTOAPROVACAO = ? WHERE ID_MOVIMENTO = ?"), {a.venda, quote});
    QStringList relatorio;
    a.imprime([&](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Conciliação Pedido/Venda"));
        // Windows are nested three deep here: the print form opens the reconciliation window,
        // whose print button opens the report. Each script is queued just before the click that
        // needs it.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
            a.dialogos.naJanela([&](QDialog& d) {
                // The report's text is taken from the file written for the preview, not from the
                // window itself.
                relatorio = TformRelVideo::lerArquivoRelatorio();
                Q_UNUSED(d);
                return 1;
            });
            r.clica(QStringLiteral("Imprimir"));
        }));
        t.clica(QStringLiteral("btnImprimir"));
        // Unlike a finished print, the reconciliation leaves the print form open, so the steps
        // close it.
        EXPECT_TRUE(t.janela()->isVisible());
        t.clica(QStringLiteral("btnCanImp"));
    });
    const QString r = relatorio.join(QLatin1Char('\n'));
    EXPECT_TRUE(r.contains(QStringLiteral("CONCILIACAO PEDIDO: 001234"))) << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("QT.SAIDA"))) << r.toStdString();
    // Ordered 3, sold 2, difference 1. The pattern accepts any number of blanks between the
    // columns.
    EXPECT_TRUE(r.contains(QRegularExpression(QStringLiteral("CAMISA +3,00 +2,00 +1,00")))) << r.toStdString();
}

// Fiscal-coupon export: NV/NI/NM records of 1,556 / 1,171 / 744 characters with the sale's data
// at the layout's positions, written through temporary names; refusals name record and field.
TEST_F(DocumentosVenda, ExportacaoCupomFiscalRegistros)
{
    // The folder doesn't exist yet, so the export has to create it. The refusals at the end use
    // this too: if the folder is absent, no file was begun.
    const QString pastaCF = pasta.filePath(QStringLiteral("chart"));
    a.parametro(QStringLiteral("EC_TRABALHA_PREVENDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("EC_CAMINHO_CF"), pastaCF);
    a.parametro(QStringLiteral("EC_ASSINATURA_NV"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    // EXPORTAR2 holds the rate's code for the export. The first two are accepted and end up as
    // 18000 and 00006 in the item records, whereas the third is the one the refusal test uses.
    a.executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, EXPORTAR2) VALUES (801, 'TRIBUTADO 18', '18')"));
    a.executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, EXPORTAR2) VALUES (802, 'SUBSTITUICAO', 'FF')"));
    a.executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, EXPORTAR2) VALUES (803, 'ISENTO', 'II')"));
    const int camisa = a.mercadoria(QStringLiteral("CAMISA POLO"), 100), bone = a.mercadoria(QStringLiteral("BONE"), 25.5),
              devolvida = a.mercadoria(QStringLiteral("CALCA"), 80);
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODALIQUOTA = 801 WHERE ID_MERCADORIA IN (?, ?)"), {camisa, devolvida});
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODALIQUOTA = 802 WHERE ID_MERCADORIA = ?"), {bone});
    a.item(a.venda, camisa, 2, 100);
    a.item(a.venda, bone, 1.5, 25.5);
    a.item(a.venda, devolvida, -1, 80);
    // The figures are consistent: 200,00 + 38,25 - 80,00 of returns = 158,25, less 10,00 and plus
    // 2,50 = 150,75. The down payment of 50,00 leaves 100,75 for the second payment record.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORDESCONTO = 10, VALORACRESCIMO = 2.5, VALORNOTA = 150.75, VALORENTRADA = 50, "
                             "CODESPECIE = 2 WHERE ID_MOVIMENTO = ?"),
            {a.venda});
    // The terminal is looked up by the first three letters of the computer's name in capitals, so
    // the test registers the machine it runs on. The '07' becomes the extension of the exported
    // files.
    a.executa(QStringLiteral("INSERT INTO ECF_TERMINAL (TERMINAL, ECF) VALUES (?, '07')"), {NomeComputador().toUpper().left(3)});

    a.dialogos.responde(Dialogos::Resposta::Sim);
    a.imprime([](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Cupom"));
        t.clica(QStringLiteral("btnImprimir"));
    });
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Cupom exportado para o Chart!"));
    // Reads one exported file, such as NV001234.07, and returns its records without line ends. It
    // also checks that the last record is terminated and that each line ends in CR LF, so the
    // sizes below count record characters alone.
    const auto le = [&](const char* prefixo) {
        QFile f(QDir(pastaCF).filePath(QLatin1String(prefixo) + QStringLiteral("001234.07")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << prefixo;
        QList<QByteArray> l = f.readAll().split('\n');
        EXPECT_EQ(l.takeLast(), QByteArray());
        for (QByteArray& x : l) {
            EXPECT_TRUE(x.endsWith('\r'));
            x.chop(1);
        }
        return l;
    };
    const QList<QByteArray> nv = le("NV"), ni = le("NI"), nm = le("NM");
    ASSERT_EQ(nv.size(), 1);
    ASSERT_EQ(ni.size(), 2);   // the returned item gets no line
    ASSERT_EQ(nm.size(), 2);   // species 2 with a down payment: cash, then cheque
    EXPECT_EQ(nv[0].size(), 1556);
    for (const QByteArray& r : ni) EXPECT_EQ(r.size(), 1171);
    for (const QByteArray& r : nm) EXPECT_EQ(r.size(), 744);
    // Three files and no others: the temporary names used while writing must be gone.
    EXPECT_TRUE(QDir(pastaCF).entryList(QDir::Files).size() == 3) << QDir(pastaCF).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();

    // Positions of the layout (1-based) and what they hold.
    const auto em = [](const QByteArray& r, int posicao, int largura) { return QString::fromLatin1(r.mid(posicao - 1, largura)); };
    const QString hoje = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
    // Amounts are written without a separator and zero-filled: 38,25 is 0000003825, while the
    // quantity 1,5 has three decimals and becomes 0000001500. Items are numbered in description
    // order, BONE 001, CALCA 002, CAMISA POLO 003. The returned CALCA gets no record but keeps its
    // number, so the second record says 003.
    const struct {
        int registro;   // 0 NV, 1 first NI (BONE: grouped items are in description order), 2 second NI, 3 first NM, 4 second NM
        int posicao, largura;
        QString esperado;
    } casos[] = {
        {0, 1, 2, QStringLiteral("00")},         {0, 3, 6, QStringLiteral("001234")},      {0, 9, 8, QStringLiteral("10032026")},
        {0, 29, 10, QStringLiteral("0000009000")},   // D = 10,00 + returned 80,00
        {0, 39, 10, QStringLiteral("0000000250")},   {0, 49, 10, QStringLiteral("0000015075")},
        {0, 62, 3, QStringLiteral("C1 ")},       {0, 119, 6, QStringLiteral("001234")},
        {0, 125, 40, PreencheEspacosDireita(QStringLiteral("MARIA DA SILVA"), 40)},
        {0, 223, 14, PreencheEspacosDireita(QStringLiteral("12345678909"), 14)},
        {0, 245, 40, PreencheEspacosDireita(QStringLiteral("Nome: MARIA DA SILVA"), 40)},
        {0, 445, 40, PreencheEspacosDireita(QStringLiteral("Vendedor: VENDEDOR"), 40)},
        {0, 732, 17, QStringLiteral("00000000000000001")},   {0, 769, 8, QStringLiteral("BEMATECH")},
        {0, 819, 6, QStringLiteral("ECF-IF")},   {0, 1338, 20, QStringLiteral("MOVIMN17102011141903")},
        {0, 1415, 32, QStringLiteral("0123456789abcdef0123456789abcdef")}, {0, 1543, 14, QStringLiteral("20102011000000")},
        {1, 3, 6, QStringLiteral("001234")},     {1, 9, 3, QStringLiteral("001")},
        {1, 35, 10, QStringLiteral("0000001500")}, {1, 45, 10, QStringLiteral("0000003825")},
        {1, 61, 5, QStringLiteral("00006")},     {1, 81, 16, QStringLiteral("0000000000025500")},
        {1, 110, 40, PreencheEspacosDireita(QStringLiteral("BONE"), 40)}, {1, 150, 2, QStringLiteral("UN")},
        {1, 247, 1, QStringLiteral("P")},        {1, 458, 64, PreencheEspacosDireita(QStringLiteral("BONE"), 64)},
        {1, 522, 17, QStringLiteral("N30121899000000TT")}, {1, 893, 2, QStringLiteral("2D")},
        {1, 895, 32, QStringLiteral("00000000000000000000000000000000")}, {1, 1069, 8, hoje},
        {1, 1086, 9, QStringLiteral("1BEMATECH")},
        {2, 9, 3, QStringLiteral("003")},        {2, 61, 5, QStringLiteral("18000")},  {2, 45, 10, QStringLiteral("0000020000")},
        {3, 1, 3, QStringLiteral("C1 ")},        {3, 4, 8, QStringLiteral("10032026")}, {3, 23, 8, QStringLiteral("00000001")},
        {3, 55, 10, QStringLiteral("0000005000")}, {3, 128, 15, PreencheEspacosDireita(QStringLiteral("Dinheiro"), 15)},
        {3, 726, 5, QStringLiteral("MOVIM")},    {3, 731, 8, hoje},
        {4, 23, 8, QStringLiteral("00000003")},  {4, 55, 10, QStringLiteral("0000010075")}, {4, 122, 6, QStringLiteral("000003")},
    };
    for (const auto& c : casos) {
        // Maps the case's number to its record: 0 is the sale, 1 and 2 are ni[0] and ni[1], 3 and
        // 4 are nm[0] and nm[1].
        const QByteArray& r = c.registro == 0 ? nv[0] : c.registro <= 2 ? ni[c.registro - 1] : nm[c.registro - 3];
        EXPECT_EQ(em(r, c.posicao, c.largura), c.esperado) << "registro " << c.registro << " posição " << c.posicao;
    }

    // Refusals before any file: an unknown rate, a negative discount, no terminal, already issued.
    QDir(pastaCF).removeRecursively();
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODALIQUOTA = 803 WHERE ID_MERCADORIA = ?"), {bone});
    // Tries the export once and returns the last message shown. The form stays open after a
    // refusal, so the steps cancel it.
    const auto tenta = [&]() {
        a.dialogos.responde(Dialogos::Resposta::Sim);
        a.imprime([](Tela& t) {
            t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Cupom"));
            t.clica(QStringLiteral("btnImprimir"));
            t.clica(QStringLiteral("btnCanImp"));
        });
        return a.dialogos.textos().last();
    };
    EXPECT_TRUE(tenta().contains(QStringLiteral("\"II\" do produto"))) << a.dialogos.textos().last().toStdString();
    // Each refusal is undone before the next one is set up; otherwise the earlier cause could
    // answer in its place.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODALIQUOTA = 802 WHERE ID_MERCADORIA = ?"), {bone});
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = 1 WHERE ID_MERCADORIA = ?"), {camisa});
    // The shirts now count as gift cards, and their 200,00 is taken from the discount field: 10 +
    // 80 - 200 is below zero, which the unsigned field cannot hold.
    a.parametro(QStringLiteral("ES_GRUPO_PRESENTE"), QStringLiteral("1"));   // gift cards of 200,00 > discount + returns
    EXPECT_EQ(tenta(), QStringLiteral("Cupom não exportado: registro NV, campo 6 (desconto) na posição 29: valor negativo."));
    EXPECT_FALSE(QDir(pastaCF).exists());
    a.parametro(QStringLiteral("ES_GRUPO_PRESENTE"), QString());
    a.executa(QStringLiteral("DELETE FROM ECF_TERMINAL"));
    EXPECT_TRUE(tenta().startsWith(QStringLiteral("Nome do terminal local:")));
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_CUPOMFISCAL (ID_MOVIMENTO, CODECF, COO) VALUES (?, 1, 4567)"), {a.venda});
    // The terminal is still missing at this point, so this message also shows that an issued
    // coupon is checked before the terminal.
    EXPECT_EQ(tenta(), QStringLiteral("Cupom fiscal já emitido!"));
}

// The page note: A5 with 24 rows, A4 with 44 (blank rows complete the table), previewed from the
// print form's "Nota/OS" on "J.Tinta/Laser".
TEST_F(DocumentosVenda, NotaPaginaA5eA4)
{
    const int camisa = a.mercadoria(QStringLiteral("CAMISA POLO"), 100);
    // Ten equal lines, which must stay ten items when read with these arguments. The row counts
    // below depend on it.
    for (int i = 0; i < 10; ++i) a.item(a.venda, camisa, 1, 100);
    const CabecalhoNota cab = LeCabecalhoNota(a.venda);
    const QList<ItemNota> itens = LeItensNota(a.venda, false, true);
    ASSERT_EQ(itens.size(), 10);
    for (const auto& [tamanho, linhas] : {std::pair{1, 24}, std::pair{2, 44}}) {
        OpcoesNotaPagina o;
        o.tamanho = tamanho;
        const NotaPagina p = MontaNotaPagina(cab, itens, {}, o);
        ASSERT_EQ(p.linhas.size(), linhas);
        EXPECT_EQ(p.linhas[0].item, QStringLiteral("001"));
        EXPECT_EQ(p.linhas[0].codigo, QStringLiteral("%1").arg(camisa, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(p.linhas[0].valorTotal, QStringLiteral("100,00"));
        // Index 10 is the first row after the ten items. Blank rows are real rows with "0" in
        // item2, which the layout uses to complete the table up to 24 or 44.
        EXPECT_EQ(p.linhas[10].item2, QStringLiteral("0"));
        EXPECT_TRUE(p.linhas[10].texto());
    }
    // 30 rows on A5: no blank rows.
    QList<ItemNota> muitos;
    // More items than the 24 rows of the page: the table grows with them and gets no filling.
    for (int i = 0; i < 30; ++i) muitos << itens[0];
    OpcoesNotaPagina o;
    EXPECT_EQ(MontaNotaPagina(cab, muitos, {}, o).linhas.size(), 30);

    // Paper widths in millimetres, 148 for A5 and 210 for A4, compared with the width of the
    // recorded page.
    for (const auto& [tamanho, largura] : {std::pair{1, 148.0}, std::pair{2, 210.0}}) {
        a.parametro(QStringLiteral("VE_TAM_NV_JTINTA"), QString::number(tamanho));
        a.imprime([](Tela& t) {
            t.foca(QStringLiteral("rbJatoTinta"));   // the radio takes a click on its text; Space as well
            t.tecla(Qt::Key_Space);
            EXPECT_TRUE(t.widget<QRadioButton>(QStringLiteral("rbJatoTinta"))->isChecked());
            t.clica(QStringLiteral("btnImprimir"));
        });
        ASSERT_FALSE(saida.previas.empty()) << a.dialogos.textos().join(QLatin1Char('\n')).toStdString();
        // The recorder keeps the preview of the previous size as well, so the last one is taken.
        const auto& pg = saida.previas.back()[0];
        EXPECT_NEAR(pg.tamanho.width(), largura, 0.5);
        const QString textos = pg.textos().join(QLatin1Char('\n'));
        EXPECT_TRUE(textos.contains(QStringLiteral("Nome....: MARIA DA SILVA"))) << textos.toStdString();
        EXPECT_TRUE(textos.contains(tamanho == 1 ? QStringLiteral("*ESSE DOCUMENTO NÃO É FISCAL, EXIJA O DOCUMENTO FISCAL*")
                                                 : QStringLiteral("***DOCUMENTO NÃO FISCAL, EXIJA O DOCUMENTO FISCAL***")));
        EXPECT_EQ(pg.acha(QStringLiteral("CAMISA POLO")).size(), 10u);
        EXPECT_TRUE(textos.contains(QStringLiteral("Total: 1.234,56")));
    }
}

// The page note's optional parts from their settings: the second address line, the goods sold and
// returned, the NCM column (the product's code, else its group's, else its subgroup's), the
// width × length column of the A5 layout and the security firm's heading with its clauses.
TEST_F(DocumentosVenda, NotaPaginaSegundoEnderecoRequisicaoNcmEFirma)
{
    a.executa(QStringLiteral("INSERT INTO CLF_CLIFORTIPOENDERECO (CODTIPOENDERECO, NOME) VALUES (902, 'COBRANCA')"));
    a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, CODTIPO, LOGRADOURO, NUMERO, CODBAIRRO, CODCIDADE) "
                             "VALUES (902, ?, 902, 'AV BRASIL', 700, 901, 3170)"),
              {a.cliente});
    a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (901, 'ROUPAS')"));
    // The code is given to the subgroup alone. Product and group have none, so the lookup has to
    // go through both before it finds 61051000.
    a.executa(QStringLiteral("INSERT INTO EST_SUBGRUPO (CODSUBGRUPO, CODGRUPO, NOME, NCM) VALUES (901, 901, 'CAMISAS', '61051000')"));
    const int camisa = a.mercadoria(QStringLiteral("CAMISA POLO"), 100);
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = 901, CODSUBGRUPO = 901 WHERE ID_MERCADORIA = ?"), {camisa});
    a.item(a.venda, camisa, 2, 100);
    // A negative quantity is a return. The summary separates it from the sale: 2 pieces for 200,00
    // against 1 for 100,00.
    a.item(a.venda, camisa, -1, 100);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET LARGURA = 1.5, COMPRIMENTO = 2.25 WHERE ID_MOVIMENTO = ?"), {a.venda});
    // CO_SEGUNDO_END holds the code of an address type, the 902 created above, and not the code of
    // an address.
    for (const auto& [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CO_SEGUNDO_END", "902"}, {"VE_SAIR_REQ_DEV", "SIM"}, {"VE_EXIBIR_MEDICAO", "SIM"}, {"VE_LARGURA_COMPRIMEN", "S"},
             {"VE_JT_CABECALHO", "2"}, {"VE_TAM_NV_JTINTA", "1"}})
        a.parametro(QString::fromLatin1(k), QString::fromLatin1(v));
    // The second address takes the odometer's place; the driver stays.
    a.executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA, KMATUAL, MOTORISTA) VALUES (?, 'ABC1234', 45210, 'JOAO DIAS')"),
              {a.venda});
    EXPECT_EQ(LeItensNota(a.venda, false, true).value(0).ncm, QStringLiteral("61051000"));
    a.imprime([](Tela& t) {
        t.foca(QStringLiteral("rbJatoTinta"));
        t.tecla(Qt::Key_Space);
        t.clica(QStringLiteral("btnImprimir"));
    });
    ASSERT_FALSE(saida.previas.empty());
    const QStringList textos = saida.previas.back()[0].textos();
    const QString todos = textos.join(QLatin1Char('\n'));
    // On the list, contains compares whole texts, so each of these must be printed exactly as one
    // piece. The absences below are searched in the joined text instead, where a fragment is
    // enough to fail.
    for (const QString& e : {QStringLiteral("End.2: AV BRASIL 700  BOA VISTA - VENDA NOVA DO IMIGRANTE ES"),
                             QStringLiteral("Qt.Req:2  Vl.Req:200,00  Qt.Dev:1  Vl.Dev:100,00"), QStringLiteral("NCM"), QStringLiteral("61051000"),
                             QStringLiteral("L x C"), QStringLiteral("1,50 x 2,25"), QStringLiteral("- SISTEMA DE ALARMES"),
                             QStringLiteral("Fone: 3433334444"), QStringLiteral("DE 5% SOBRE O DÉBITO E JUROS DE 1% AO MÊS."),
                             QStringLiteral("Motorista: JOAO DIAS")})
        EXPECT_TRUE(textos.contains(e)) << e.toStdString() << "\n" << todos.toStdString();
    EXPECT_FALSE(todos.contains(QStringLiteral("KM:")));
    // The company's own name gives way to the firm's heading.
    EXPECT_FALSE(todos.contains(QStringLiteral("LOJA BALCORA LTDA")));
}

// A workshop order names its vehicle, an assistance order its equipment.
TEST_F(DocumentosVenda, NotaPaginaVeiculoOuEquipamento)
{
    a.executa(QStringLiteral("INSERT INTO VCL_MARCA (CODMARCA, NOME) VALUES (1, 'FIAT')"));
    a.executa(QStringLiteral("INSERT INTO VCL_MODELO (CODMODELO, CODMARCA, NOME) VALUES (1, 1, 'UNO')"));
    a.executa(QStringLiteral("INSERT INTO VCL_COR (CODCOR, NOME) VALUES (1, 'PRATA')"));
    a.executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA, CODMODELO, CODCOR, ANO, KMATUAL, MOTORISTA) "
                             "VALUES (?, 'ABC1234', 1, 1, 2019, 45210, 'JOAO DIAS')"),
              {a.venda});
    a.executa(QStringLiteral("INSERT INTO ASS_EQUIPAMENTO (CODEQUIPAMENTO, NOME) VALUES (1, 'IMPRESSORA')"));
    a.executa(QStringLiteral("INSERT INTO ASS_MODELO (CODMODELO, NOME) VALUES (1, 'LX-300')"));
    a.executa(QStringLiteral("INSERT INTO ENS_ORCAMENTOEQUIPAMENTO (ID_MOVIMENTO, CODEQUIPAMENTO, CODMODELO, NUMEROSERIE, COMPLEMENTOMODELO) "
                             "VALUES (?, 1, 1, 'SN-778', 'II')"),
              {a.venda});
    CabecalhoPagina c;
    // The sale has both a vehicle and an equipment, so the flag alone decides which one is named.
    // The same heading is reused for the second call, which has to replace the four fields.
    DadosVeiculoOuEquipamento(a.venda, false, c);
    EXPECT_EQ(QStringList({c.titulo1, c.dados1, c.titulo2, c.dados2}),
              QStringList({QStringLiteral("Veíc.:"), QStringLiteral("UNO PRATA - FIAT"), QStringLiteral("Placa/Ano:"), QStringLiteral("ABC-1234/2019")}));
    DadosVeiculoOuEquipamento(a.venda, true, c);
    EXPECT_EQ(QStringList({c.titulo1, c.dados1, c.titulo2, c.dados2}),
              QStringList({QStringLiteral("Eqpto:"), QStringLiteral("IMPRESSORA LX-300 - II"), QStringLiteral("Nº Série.:"), QStringLiteral("SN-778")}));
    CabecalhoPagina nada;
    // The mark shows that a note with neither vehicle nor equipment leaves the heading as it was,
    // without clearing it.
    nada.titulo1 = QStringLiteral("#");
    DadosVeiculoOuEquipamento(a.nota(a.tipo, a.cliente, 10), false, nada);
    EXPECT_EQ(nada.titulo1, QStringLiteral("#"));

    // The page note shows the vehicle's odometer and driver under the buyer.
    a.parametro(QStringLiteral("VE_TAM_NV_JTINTA"), QStringLiteral("2"));
    a.imprime([](Tela& t) {
        t.foca(QStringLiteral("rbJatoTinta"));
        t.tecla(Qt::Key_Space);
        t.clica(QStringLiteral("btnImprimir"));
    });
    ASSERT_FALSE(saida.previas.empty());
    const QStringList textos = saida.previas.back()[0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("KM: 45210"))) << textos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Motorista: JOAO DIAS")));
}

// The small note: pages of 20 lines, 11 item rows on the first, 16 on the next, each continuation
// headed with its page number; a credit note shows the credit and no debt line.
TEST_F(DocumentosVenda, NotaPequenaPaginas)
{
    const CabecalhoNota cab = LeCabecalhoNota(a.venda);
    QList<ItemNota> itens;
    // Thirty items fill 11 rows on the first page and 16 on the second, which leaves 3 for the
    // third page.
    for (int i = 0; i < 30; ++i) {
        ItemNota it;
        it.codigo = 100 + i;
        it.descricao = QStringLiteral("PRODUTO %1").arg(i);
        it.quantidade = 1;
        it.valor = it.total = Currency::deCentavos(1000);
        itens << it;
    }
    OpcoesNotaPagina o;
    o.tamanho = 3;
    o.agrupado = true;
    // One string carries two values by position: the kind of note in the first 30 columns and the
    // cashier after them. The heading prints the latter after "Cxa.:".
    o.tipoNota = PreencheEspacosDireita(QStringLiteral("VENDA/"), 30) + QStringLiteral("CAIXA1");
    o.empresa = QStringLiteral("LOJA BALCORA LTDA");
    const NotaPagina p = MontaNotaPagina(cab, itens, {}, o);
    const QStringList& l = p.texto;
    EXPECT_TRUE(l[0].endsWith(QStringLiteral(" Pág:1")));
    EXPECT_TRUE(l[0].contains(QStringLiteral(" Cxa.: CAIXA1")));
    EXPECT_EQ(l[6], QStringLiteral("Codigo       Descricao                                           Qtde   Pr.Unit.   Pr.Total"));
    EXPECT_EQ(l[7].size(), 91);
    // Items start at index 7, so 11 rows end at 17 and the rule falls on 18.
    EXPECT_TRUE(l[7].startsWith(QStringLiteral("000100       PRODUTO 0")));
    EXPECT_EQ(l[18], QString(91, QLatin1Char('-')));   // after 11 rows
    // The subtotal covers the first page's rows: 11 × 10,00.
    EXPECT_EQ(l[19], QString(70, QLatin1Char(' ')) + QStringLiteral("Subtotal:") + QStringLiteral("      110,00"));
    EXPECT_EQ(l[20], PreencheEspacosDireita(QStringLiteral("Numero..: 001234 - Cliente: MARIA DA SILVA"), 85) + QStringLiteral(" Pág:2"));
    // The twelfth item, code 100 + 11. The continuation's heading takes three lines, 20 to 22, and
    // 16 rows then run from 23 to 38.
    EXPECT_TRUE(l[23].startsWith(QStringLiteral("000111")));
    EXPECT_EQ(l[39], QString(91, QLatin1Char('-')));   // after 16 more
    EXPECT_TRUE(l[41].endsWith(QStringLiteral(" Pág:3")));
    // The total is the note's own value, 1.234,56, and not the sum of these made-up items, which
    // would be 300,00.
    EXPECT_TRUE(l.contains(QString(55, QLatin1Char(' ')) + QStringLiteral("Qte.Itens:030  -  Total:    1.234,56")));
    EXPECT_TRUE(l.last().startsWith(QStringLiteral("Reconheco que pagarei essa divida")));

    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = -50 WHERE ID_MOVIMENTO = ?"), {a.venda});
    const NotaPagina credito = MontaNotaPagina(LeCabecalhoNota(a.venda), itens.mid(0, 2), {}, o);
    // The negative value is printed without its sign. As this is the last line, the promise to pay
    // that ends a normal note is absent.
    EXPECT_EQ(credito.texto.last(), QString(65, QLatin1Char(' ')) + QStringLiteral("Valor Credito:       50,00"));

    // From the window: "Nota/OS" on the page printer with the small size prints and closes.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = 1234.56 WHERE ID_MOVIMENTO = ?"), {a.venda});
    const int camisa = a.mercadoria(QStringLiteral("CAMISA POLO"), 100);
    a.item(a.venda, camisa, 2, 100);
    a.parametro(QStringLiteral("VE_TAM_NV_JTINTA"), QStringLiteral("3"));
    a.parametro(QStringLiteral("GE_TRABALHA_REQ"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_CARNE_IMP"), QStringLiteral("2"));
    a.dialogos.responde(Dialogos::Resposta::Nao);   // "Imprimir carnê agora?"
    a.imprime([](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Nota/OS"));
        t.foca(QStringLiteral("rbJatoTinta"));   // the radio takes a click on its text; Space as well
            t.tecla(Qt::Key_Space);
        t.clica(QStringLiteral("btnImprimir"));
        // Lets pending events run for a moment, so that the form's closing has taken effect before
        // its visibility is checked.
        QTest::qWait(300);
        EXPECT_FALSE(t.janela()->isVisible());
    }, true);
    // The answer "Não" leaves the note as the sole print.
    ASSERT_EQ(saida.impressoes.size(), 1u);
    EXPECT_TRUE(textosImpressos().join(QLatin1Char('\n')).contains(QStringLiteral("CAMISA POLO")));
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Imprimir carnê agora?"));
}

// After the small note the print form asks, in this order and only then, for the survey, the
// carnê, the promotional coupon and the fiscal coupon; each "Sim" prints its document after the
// note, a "Não" prints nothing.
TEST_F(DocumentosVenda, NotaPequenaPerguntasSeguintes)
{
    const int camisa = a.mercadoria(QStringLiteral("CAMISA POLO"), 100);
    a.item(a.venda, camisa, 2, 100);
    // These settings enable the four questions: the survey and the fiscal coupon have a switch
    // each, and the promotional coupon needs a campaign that the note's value reaches.
    for (const auto& [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
             {"VE_TAM_NV_JTINTA", "3"}, {"GE_TRABALHA_REQ", "SIM"}, {"VE_CARNE_IMP", "2"}, {"VE_IMP_PESQUISA", "SIM"},
             {"VE_VALORCAMPANHA", "500"}, {"VE_CAMPANHA", "NATAL PREMIADO"}, {"VE_IMP_CUPOM", "SIM"}})
        a.parametro(QString::fromLatin1(k), QString::fromLatin1(v));
    const QStringList perguntas = {QStringLiteral("Imprimir Pesquisa agora?"), QStringLiteral("Imprimir carnê agora?"),
                                   QStringLiteral("Imprimir \"CUPOM PROMOCIONAL\" agora?"), QStringLiteral("Imprimir cupom fiscal?")};
    using R = Dialogos::Resposta;
    const struct {
        const char* caso;
        std::vector<R> respostas;            // survey, carnê, coupon, fiscal coupon
        QStringList impressos;               // a text of each printed document after the note
    } casos[] = {
        {"todas Não", {R::Nao, R::Nao, R::Nao, R::Nao}, {}},
        {"só o carnê", {R::Nao, R::Sim, R::Nao, R::Nao}, {QStringLiteral("Numero:       001234-1")}},
        {"pesquisa, carnê e cupom", {R::Sim, R::Sim, R::Sim, R::Nao},
         {QStringLiteral("P E S Q U I S A"), QStringLiteral("Numero:       001234-1"), QStringLiteral("NATAL PREMIADO")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Empties the recorder for each case, so that index 0 is the note and the documents
        // answered "Sim" follow from 1.
        saida.impressoes.clear();
        // Messages accumulate over the cases; this mark lets each case compare just its own.
        const qsizetype antes = a.dialogos.mensagens().size();
        for (R r : c.respostas) a.dialogos.responde(r);
        // Starts at -1 so that a preview that never opened fails the comparison with 0, instead of
        // passing as "nothing asked yet".
        qsizetype perguntasNaNota = -1;
        a.imprime([&](Tela& t) {
            // The note prints before anything is asked; each document answered "Sim" after it.
            a.dialogos.naJanela([&](QDialog& d) {
                perguntasNaNota = a.dialogos.mensagens().size() - antes;
                auto& v = static_cast<TformRelVideo&>(d);
                v.FormShow();
                v.FormActivate();
                return int(QDialog::Accepted);
            });
            // One preview for each document that will print. Too few would leave a window without
            // a script, and too many would stay pending.
            for (qsizetype i = 0; i < c.impressos.size(); ++i) a.previaTexto();
            t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Nota/OS"));
            t.foca(QStringLiteral("rbJatoTinta"));
            t.tecla(Qt::Key_Space);
            t.clica(QStringLiteral("btnImprimir"));
        });
        EXPECT_EQ(perguntasNaNota, 0);
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
        // The four questions come in the same order whatever was answered, so a "Não" skips its
        // document but not the questions after it.
        EXPECT_EQ(a.dialogos.textos().mid(antes), perguntas);
        ASSERT_EQ(saida.impressoes.size(), size_t(1 + c.impressos.size()));
        const auto texto = [&](size_t i) {
            QStringList t;
            for (const auto& p : saida.impressoes[i].documento.paginas) t << p.textos();
            return t.join(QLatin1Char('\n'));
        };
        EXPECT_TRUE(texto(0).contains(QStringLiteral("CAMISA POLO")));
        for (qsizetype i = 0; i < c.impressos.size(); ++i)
            EXPECT_TRUE(texto(size_t(i) + 1).contains(c.impressos[i])) << c.impressos[i].toStdString() << "\n" << texto(size_t(i) + 1).toStdString();
    }
}

// The page note with VE_PERGUNTAR_NV asks the paper size first ("Sim" A4, "Não" A5) and, with
// VE_EMAIL_PERGUNTAR, whether to e-mail the quote once its preview was closed: "Sim" keeps the
// print form open on the e-mail panel, "Não" closes it.
TEST_F(DocumentosVenda, NotaPaginaPerguntasTamanhoEEmail)
{
    a.parametro(QStringLiteral("VE_PERGUNTAR_NV"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_EMAIL_PERGUNTAR"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET EMAIL = 'maria@cliente.com.br' WHERE ID_CLIFOR = ?"), {a.cliente});
    using R = Dialogos::Resposta;
    // Each case answers the two questions in opposite ways, so a swapped order would give the
    // wrong width and the wrong panel state.
    const struct {
        R grande, email;
        double largura;
        bool painel;
    } casos[] = {{R::Sim, R::Nao, 210.0, false}, {R::Nao, R::Sim, 148.0, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.largura);
        saida.previas.clear();
        const qsizetype antes = a.dialogos.mensagens().size();
        qsizetype perguntasNaPrevia = -1;
        // Called when the page preview is shown. Just one question has been asked by then, the
        // paper size, which proves that the e-mail question waits for the preview.
        saida.aoMostrar = [&](const Relatorio::Documento&) { perguntasNaPrevia = a.dialogos.mensagens().size() - antes; };
        a.dialogos.responde(c.grande).responde(c.email);
        bool aberta = false, painel = false;
        a.imprime([&](Tela& t) {
            t.foca(QStringLiteral("rbJatoTinta"));
            t.tecla(Qt::Key_Space);
            t.clica(QStringLiteral("btnImprimir"));
            // Both states are read inside the steps, while the form still exists, and compared
            // after imprime has returned.
            aberta = t.janela()->isVisible();
            painel = t.visivel(QStringLiteral("pnlEnviarEmail"));
            // With "Não" the form has closed by itself; with "Sim" it waits on the e-mail panel
            // and must be cancelled.
            if (aberta) t.clica(QStringLiteral("btnCanImp"));
        });
        EXPECT_EQ(a.dialogos.textos().mid(antes),
                  QStringList({QStringLiteral("Imprimir formulário grande?"), QStringLiteral("Deseja enviar o orçamento no email do cliente?")}));
        EXPECT_EQ(perguntasNaPrevia, 1);
        ASSERT_EQ(saida.previas.size(), 1u);
        EXPECT_NEAR(saida.previas[0][0].tamanho.width(), c.largura, 0.5);
        EXPECT_EQ(aberta, c.painel);
        EXPECT_EQ(painel, c.painel);
    }
    // The callback refers to variables of the loop that no longer exist here, so it has to be
    // removed before anything else is previewed.
    saida.aoMostrar = nullptr;
}

// The default "Nota/OS" on the dot-matrix printer: the text note on LPT1, once per copy.
TEST_F(DocumentosVenda, NotaTextoMatricial)
{
    const int camisa = a.mercadoria(QStringLiteral("CAMISA POLO"), 100);
    a.item(a.venda, camisa, 2, 100);
    a.imprime([](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("cbImpressao")), QStringLiteral("Nota/OS"));
        // Two copies are sent to the port one after the other, so the texts that appear once in a
        // note are counted twice below.
        t.digita(QStringLiteral("seCopia"), QStringLiteral("2"));
        t.clica(QStringLiteral("btnImprimir"));
    });
    const QByteArray b = lpt1();
    // The company name is enclosed in 0x0E and 0x14, which switch double-width print on and off.
    EXPECT_TRUE(b.startsWith("\x0eLOJA BALCORA LTDA\x14\r\n")) << b.left(40).toStdString();
    EXPECT_EQ(b.count("*** NAO E DOCUMENTO FISCAL ***   Impresso: "), 2);
    EXPECT_EQ(b.count("CAMISA POLO"), 2);
    EXPECT_TRUE(b.contains("Cliente.: MARIA DA SILVA"));
    EXPECT_FALSE(a.dialogos.textos().join(QLatin1Char(' ')).contains(QStringLiteral("não está disponível")));
}

// The quote by e-mail: the page note's first page as a JPEG to the address typed in the panel,
// through STARTTLS with authentication; the password is kept encrypted in the parameters.
TEST_F(DocumentosVenda, EmailOrcamentoComPagina)
{
    ServidorSmtp smtp;
    // The server's certificate comes from the tests' own authority. The client has to be told
    // where to find it, or the encrypted connection would be refused.
    EmailOrcamento::PastaCertificadosCA = PkiTeste::instancia().pastaCA;
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET EMAIL = 'maria@cliente.com.br' WHERE ID_CLIFOR = ?"), {a.cliente});
    for (const auto& [k, v] : std::initializer_list<std::pair<const char*, QString>>{
             {"VE_EMAIL_PERGUNTAR", QStringLiteral("SIM")}, {"VE_EMAIL_CONTA", QStringLiteral("loja@balcora.com.br")},
             {"VE_EMAIL_SMTP", QStringLiteral("localhost")}, {"VE_EMAIL_PORTA", QString::number(smtp.porta())},
             {"VE_EMAIL_SENHA", QStringLiteral("s3gr3d0")}, {"VE_EMAIL_CAMINHO", QStringLiteral("temp")}})
        a.parametro(QString::fromLatin1(k), v);
    // The parameter was given in plain text and is stored with a prefix that marks it as
    // encrypted. The login checked further down shows that it is decrypted again for sending.
    EXPECT_TRUE(a.texto(QStringLiteral("SELECT VALOR FROM SYS_PARAMETRO WHERE NOME = 'VE_EMAIL_SENHA'")).startsWith(QStringLiteral("enc1:")));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Deseja enviar o orçamento no email do cliente?"
    a.imprime([&](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Nota/OS"));
        t.foca(QStringLiteral("rbJatoTinta"));   // the radio takes a click on its text; Space as well
            t.tecla(Qt::Key_Space);
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlEnviarEmail")));
        // The panel starts with the registered address; the next step replaces it to show that the
        // typed one is used.
        EXPECT_EQ(t.texto(QStringLiteral("editEmail")), QStringLiteral("maria@cliente.com.br"));
        t.digita(QStringLiteral("editEmail"), QStringLiteral("compras@cliente.com.br"));
        t.clica(QStringLiteral("btnEnviarEmail"));
    });
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Orçamento enviado para o e-mail:maria@cliente.com.br"));
    const auto msgs = smtp.mensagens();
    ASSERT_EQ(msgs.size(), 1);
    // The recipient is the address typed in the panel, while the closing message names the
    // registered one.
    EXPECT_EQ(msgs[0].para, QStringList{QStringLiteral("<compras@cliente.com.br>")});
    EXPECT_TRUE(msgs[0].cifrada);
    EXPECT_EQ(msgs[0].usuario, QStringLiteral("loja@balcora.com.br"));
    EXPECT_EQ(msgs[0].senha, QStringLiteral("s3gr3d0"));
    const QByteArray& d = msgs[0].dados;
    EXPECT_TRUE(d.contains("Subject: Orcamento"));
    EXPECT_TRUE(d.contains("text/html"));
    EXPECT_TRUE(d.contains("Content-Type: image/jpeg; name=\"Pagina1.jpg\""));
    // The attached picture is the first page, a JPEG of the A5 page at 96 pixels to the inch.
    const int inicio = d.indexOf("name=\"Pagina1.jpg\"");
    // The picture starts after the blank line that ends its part's headers, 4 bytes long, and goes
    // up to the next "--". Base64 has no hyphen, so that can only be the boundary.
    const int corpo = d.indexOf("\r\n\r\n", inicio) + 4;
    const QByteArray jpeg = QByteArray::fromBase64(d.mid(corpo, d.indexOf("--", corpo) - corpo));
    QImage img;
    ASSERT_TRUE(img.loadFromData(jpeg, "JPG"));
    // 148 mm / 25,4 × 96 is about 559 pixels.
    EXPECT_NEAR(img.width(), 148 / 25.4 * 96, 2);

    // VE_EMAIL_CAMINHO naming another folder than the one the pages were saved to: "Erro: " with the
    // file's error, the panel stays for another try and nothing is sent.
    a.parametro(QStringLiteral("VE_EMAIL_CAMINHO"), QStringLiteral("outra"));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    a.imprime([&](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Nota/OS"));
        t.foca(QStringLiteral("rbJatoTinta"));
        t.tecla(Qt::Key_Space);
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnEnviarEmail"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlEnviarEmail")));
        EXPECT_TRUE(t.janela()->isVisible());
        // The panel is cancelled first and then the form, since the failed attempt leaves both
        // open.
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnCanImp"));
    });
    EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Erro: Não foi possível ler o anexo "))) << a.dialogos.textos().last().toStdString();
    EXPECT_TRUE(a.dialogos.textos().last().endsWith(QStringLiteral("Pagina1.jpg")));
    EXPECT_EQ(smtp.mensagens().size(), 1);
    // Restored so that the last part fails for the missing e-mail and not for the folder.
    a.parametro(QStringLiteral("VE_EMAIL_CAMINHO"), QStringLiteral("temp"));

    // Without a registered e-mail nothing is sent.
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET EMAIL = NULL WHERE ID_CLIFOR = ?"), {a.cliente});
    a.dialogos.responde(Dialogos::Resposta::Sim);
    a.imprime([&](Tela& t) {
        t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Nota/OS"));
        t.foca(QStringLiteral("rbJatoTinta"));   // the radio takes a click on its text; Space as well
            t.tecla(Qt::Key_Space);
        t.clica(QStringLiteral("btnImprimir"));
        // An address typed in the panel does not replace the registration: with none in the
        // customer's record, the sending stops before the server is contacted.
        t.digita(QStringLiteral("editEmail"), QStringLiteral("x@y.com"));
        t.clica(QStringLiteral("btnEnviarEmail"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlEnviarEmail")));
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnCanImp"));
    });
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Cliente não possui e-mail no cadastro")));
    EXPECT_EQ(a.dialogos.textos().last(),
              QStringLiteral("Verifique se no cadastro do cliente o campo e-mail esta informado na guia DADOS ADICIONAIS"));
    EXPECT_EQ(smtp.mensagens().size(), 1);
}

// The carnê lot: 18-line slips (CO_TOPO_CARNE blank lines on top), printed once, then marked "N".
TEST_F(DocumentosVenda, LoteCarneSlips)
{
    LoteCarne::Conta c;
    c.idCliFor = 42;
    c.nome = QStringLiteral("MARIA DA SILVA");
    c.duplicata = QStringLiteral("001234-1");
    c.vencimento = QDate(2026, 4, 10);
    c.valor = Currency::deCentavos(123450);
    // The text takes 13 lines and blank ones complete the slip to 18: 2 + 13 + 3. With 7 lines on
    // top the slip already has 20, so nothing is added at the bottom.
    for (const auto& [topo, base] : {std::pair{2, 3}, std::pair{7, 0}}) {
        const QStringList l = LoteCarne::Slip(c, topo, QStringLiteral("LOJA"), QStringLiteral("RUA DIREITA"));
        EXPECT_EQ(l.size(), topo + 13 + base);
        // The customer's code has five digits here, and the name is printed condensed between 0x0F
        // and 0x12.
        EXPECT_EQ(l[topo], QStringLiteral("  00042         00042            \x0fMARIA DA SILVA\x12"));
        EXPECT_EQ(l[topo + 3], QStringLiteral("001234-1        001234-1         00042       001234-1        10/04/26"));
        EXPECT_EQ(l[topo + 6], QStringLiteral("   1.234,50       1.234,50          1.234,50"));
    }
    a.parametro(QStringLiteral("CO_TOPO_CARNE"), QStringLiteral("2"));
    // The window as its menu opens it.
    PrincipalTeste principal(a);
    // Queues the window's steps before choosing the menu item, because the menu call runs the
    // window until it closes.
    const auto abre = [&](std::function<void(Tela&)> passos) {
        a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
        principal.menu({QStringLiteral("Cobrança"), QStringLiteral("Emissão de Carnês")});
    };
    // One answer for each of the two clicks on print; both must be queued before the window opens.
    a.dialogos.escolhe(2).escolhe(2);   // "Todos", twice
    abre([](Tela& t) {
        t.digita(QStringLiteral("editConta"), QStringLiteral("001234-2"));
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("btnAdicionar"));
        t.digita(QStringLiteral("editConta"), QStringLiteral("999"));
        // An unknown number shows a message and adds no row, which is why the lot still has one.
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.linhas(QStringLiteral("dbgLote")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 0, QStringLiteral("Emitir?")), QStringLiteral("S"));
        t.clica(QStringLiteral("btnImprimir"));
        // Printing changes the mark from "S" to "N". The second click therefore finds no slip to
        // print, although the button is enabled.
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 0, QStringLiteral("Emitir?")), QStringLiteral("N"));
        EXPECT_EQ(t.texto(QStringLiteral("lblProgresso")), QStringLiteral("Carnê 1 de 1"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnImprimir")));
        t.clica(QStringLiteral("btnImprimir"));
    });
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Conta não encontrada!")));
    const QList<QByteArray> l = lpt1().split('\n');
    EXPECT_EQ(l.size(), 18 + 1);   // one slip: the second print found nothing to print
    // Index 2 is the slip's first text line, after the two blank ones set by CO_TOPO_CARNE.
    EXPECT_TRUE(l[2].contains("MARIA DA SILVA"));
}
