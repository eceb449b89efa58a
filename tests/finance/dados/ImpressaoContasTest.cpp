// What the accounts browser prints: the matrix receipt to the printer port byte for byte, the
// two-copy text receipt with its blocks, the text statement beyond one page, the receipt-printer
// statement in 48 and 58 columns and the promissory notes with amounts in words.
#include "finance/Doccob.h"
#include "finance/ImpressaoContas.h"
#include "finance/dmCNT.h"
#include "finance/formContaCadastro.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "platform/devices/Portas.h"
#include "platform/report/SaidaGravada.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ImpressaoContas;

namespace {

Currency R(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }

// Shared ground for the printing tests: an environment with one customer, company data for the
// headings, and printer ports that write to files in a temporary folder. Members are built in the
// order they are declared, so the environment exists before hoje asks for the server date.
struct Impressos : ::testing::Test {
    AmbienteFinanceiro a;
    QTemporaryDir pasta;
    int cliente = 0;
    QDate hoje = DataServidor();
    void SetUp() override
    {
        // These are static hooks of the print form, not state of one window, so they stay in force
        // until TearDown clears them.
        TformgeImpressao::NomeEmpresa = [] { return QStringLiteral("LOJA MODELO LTDA"); };
        TformgeImpressao::EnderecoEmpresa = [] { return QStringLiteral("RUA DIREITA, 100 - CENTRO"); };
        TformgeImpressao::CidadeEmpresa = [] { return QStringLiteral("ITAJUBA - MG"); };
        TformgeImpressao::TelefoneEmpresa = [] { return QStringLiteral("(35) 3622-0000"); };
        // What the code sends to LPT1 or COM2 lands in a file, where a test can compare it byte
        // for byte.
        Portas::defineDestino(QStringLiteral("LPT1"), pasta.filePath(QStringLiteral("lpt1.prn")));
        Portas::defineDestino(QStringLiteral("COM2"), pasta.filePath(QStringLiteral("com2.prn")));
        cliente = a.cliente(QStringLiteral("JOSE PEREIRA"));
    }
    // Hooks and port destinations outlive the fixture, so they are cleared here; otherwise later
    // tests would print with this company's data or into a folder that is gone.
    void TearDown() override
    {
        TformgeImpressao::NomeEmpresa = nullptr;
        TformgeImpressao::EnderecoEmpresa = nullptr;
        TformgeImpressao::CidadeEmpresa = nullptr;
        TformgeImpressao::TelefoneEmpresa = nullptr;
        Portas::defineDestino(QStringLiteral("LPT1"), QString());
        Portas::defineDestino(QStringLiteral("COM2"), QString());
    }
    // Reads a port file without text translation, which keeps line ends and control bytes as they
    // were sent. A file that does not open gives an empty array, so a printing that wrote nothing
    // shows up as a failed comparison.
    QByteArray porta(const char* arquivo)
    {
        QFile f(pasta.filePath(QLatin1String(arquivo)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A settled instalment with its number, value, what was paid and how.
    int paga(const char* duplicata, const char* valor, const char* pago, const QDate& vencimento, const QDate& pagamento, const char* tipo)
    {
        const int id = a.conta(cliente, QStringLiteral("R"), QString::fromLatin1(valor), vencimento, pagamento);
        // The environment's conta call records the instalment, its dates and its value; the rest
        // of the settlement is written straight to the table. The amount paid goes to both
        // VALORPAGO and TOTALLIQUIDO.
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = ?, VALORPAGO = ?, TOTALLIQUIDO = ?, TIPOPAGAMENTO = ? WHERE ID_CONTA = ?"),
                  {QString::fromLatin1(duplicata), QString::fromLatin1(pago), QString::fromLatin1(pago), QString::fromLatin1(tipo), id});
        return id;
    }
    // Opens the accounts browser for the fixture's customer and plays the steps in it. The script
    // for the browser is queued first and those in depois after it, matching the order in which
    // the windows open. Answers to questions must be queued by the test before this call.
    void navegador(std::function<void(Tela&)> passos, QList<DialogosRoteiro::AcaoModal> depois = {})
    {
        a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
        for (auto& d : depois) a.dialogos.naJanela(d);
        TformContaCadastro::AbreContas(nullptr, QStringLiteral("R"), QStringLiteral("CLF"), cliente);
    }
    static QString d8(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yy")); }
    static QString d10(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
};

// Makes n settled instalments of 10.00, numbered from 000123-01 and due one month apart from
// 10/01/2026, each paid on its due date. Number 20 is therefore dated 10/08/2027. Tests change
// single entries afterwards to get balances, cheques or open instalments.
QList<ContaImpressa> parcelas(int n)
{
    QList<ContaImpressa> l;
    for (int i = 1; i <= n; ++i) {
        ContaImpressa c;
        // The number is padded with zeros to two digits: 1 gives 000123-01.
        c.duplicata = QStringLiteral("000123-%1").arg(i, 2, 10, QLatin1Char('0'));
        c.valor = c.valorAtraso = c.valorPago = R("10.00");
        c.dtVencimento = c.dtPagamento = QDate(2026, 1, 10).addMonths(i - 1);
        c.pgTotal = QStringLiteral("TOTAL");
        l << c;
    }
    return l;
}

} // namespace

TEST_F(Impressos, ReciboMatricialNaPortaByteAByte)
{
    const QDate v1 = hoje.addDays(-10), v2 = hoje.addDays(-3);
    // Recorded before 1001-01 although it falls due later; the receipt still has to list 1001-01
    // first.
    const int parcial = paga("1002-01", "50.00", "20.00", v2, hoje, "P");
    paga("1001-01", "100.00", "100.00", v1, hoje, "T");
    // The part left unpaid of 1002-01 is an instalment of its own, tied to the settled one through
    // ID_CONTAPARCIAL. Its 30.00 is what the receipt shows in the SALDO column, while the VALOR
    // column shows the 20,00 paid and not the original 50.00.
    const int resto = a.conta(cliente, QStringLiteral("R"), QStringLiteral("30.00"), v2);
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_CONTAPARCIAL = ? WHERE ID_CONTA = ?"), {parcial, resto});
    a.parametro(QStringLiteral("CO_IMPRESSAO_RECIBO"), QStringLiteral("1"));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Emitir Recibo agora?"
    navegador([](Tela& t) {
        t.clica("rbBaixados");
        // The selection by Ctrl+T must come before btnRecibo; both settled instalments then appear
        // on the receipt.
        t.tecla(Qt::Key_T, Qt::ControlModifier);
        t.clica("btnRecibo");
    });
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Emitir Recibo agora?")));
    // ESC E and ESC F switch bold on and off in the ESC/P printer language. The literals are split
    // after \x1b because E and F are hexadecimal digits and would otherwise be read as part of the
    // escape. The total is what was paid, 100 + 20 = 120.
    QStringList linhas = {
        QStringLiteral("\x1b" "ELOJA MODELO LTDA"),
        QStringLiteral("Comprovante de Pagamento\x1b" "F      Impresso em: ") + d10(hoje),
        QString(),
        QStringLiteral("Declaramos haver recebido de JOSE PEREIRA as contas abaixo referidas:"),
        QString(),
        QStringLiteral("CONTA                VALOR  DT.VENC.   VLR PAGO      SALDO   DT.PAGTO   TIPO PG."),
        QString(80, u'-'),
        QStringLiteral("1001-01             100,00  %1     100,00             %2  TOTAL").arg(d8(v1), d10(hoje)),
        QStringLiteral("1002-01              20,00  %1      20,00      30,00  %2  PARCIAL").arg(d8(v2), d10(hoje)),
        QString(80, u'-'),
        QStringLiteral("TOTAL PAGO: 120,00"),
        QString(), QString(), QString(),
        QString(16, u' ') + QString(48, u'_'),
        QString(32, u' ') + QStringLiteral("LOJA MODELO LTDA"),
    };
    while (linhas.size() < 33) linhas << QString();
    // The text is filled up with empty lines to 33, and the last line also ends with a line break,
    // so the form advances by exactly 33 lines.
    EXPECT_EQ(QString::fromLatin1(porta("lpt1.prn")), linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST_F(Impressos, ReciboMatricialMeiaFolhaOuFolhaInteira)
{
    Cabecalho c;
    c.empresa = QStringLiteral("LOJA");
    // The pairs sit at the limits of the form: 17 instalments still fit 33 lines and 18 need 66;
    // 52 still fit 66 and 53 need 132.
    for (const auto& [contas, linhas] : {std::pair{1, 33}, {17, 33}, {18, 66}, {52, 66}, {53, 132}}) {
        SCOPED_TRACE(contas);
        EXPECT_EQ(ReciboMatricial(c, parcelas(contas)).size(), linhas);
    }
    // The negotiated date's line is not counted in the form.
    c.dataCalculo = QDate(2026, 3, 1);
    // The limit of 17 is kept with the calculation date present, and the result is one line longer
    // than the form: 33 + 1 = 34.
    const QStringList r = ReciboMatricial(c, parcelas(17));
    EXPECT_EQ(r.size(), 34);
    EXPECT_EQ(r[7], QStringLiteral("CALCULO PARA O DIA: 01/03/2026"));
}

TEST_F(Impressos, ReciboEmDuasViasEmBlocosDeSeisETreze)
{
    Cabecalho c;
    c.empresa = QStringLiteral("LOJA MODELO LTDA");
    c.fone = QStringLiteral("3622-0000");
    c.cliente = QStringLiteral("JOSE PEREIRA");
    c.codigoCliente = 42;
    c.hoje = QDate(2026, 5, 20);
    QList<ContaImpressa> contas = parcelas(20);
    // A balance adds a line of its own below the instalment, so this one moves the rest of the
    // first block down by one line.
    contas[2].valorSaldo = R("5.50");
    contas[2].pgTotal = QStringLiteral("PARCIAL");
    // A cheque on one instalment is enough to bring the closing note about clearance.
    contas[19].idCheque = 9;
    // The last argument is the left margin, 3 spaces here, which linha repeats in the expected
    // lines.
    const QStringList r = ReciboCarne(c, contas, 3);
    // Both copies share one line: the left one is padded to 46 columns and the right one follows
    // directly. Separator lines are written out in the checks because they have one more space
    // between the copies.
    auto linha = [](const QString& e, const QString& d) { return QStringLiteral("   ") + e.leftJustified(46) + d; };
    EXPECT_EQ(r[0], linha(QStringLiteral("LOJA MODELO LTDA"), QStringLiteral("LOJA MODELO LTDA")));
    EXPECT_EQ(r[4], linha(QStringLiteral("R E C I B O     Emissao: 20/05/2026"), QStringLiteral("R E C I B O                  Emissao: 20/05/2026")));
    EXPECT_EQ(r[6], linha(QStringLiteral("Cliente: 000042"), QStringLiteral("Cliente: 000042")));
    EXPECT_EQ(r[12], linha(QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG"), QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG  PAGTO   PG")));
    // The left copy stops at the amount paid; the right one adds the payment date and the first
    // letter of TOTAL or PARCIAL.
    EXPECT_EQ(r[13], linha(QStringLiteral("000123-01    10,00 10/01/26   10,00"), QStringLiteral("000123-01    10,00 10/01/26   10,00 10/01/26 T")));
    EXPECT_EQ(r[16], linha(QStringLiteral("                   SALDO...:   5,50"), QStringLiteral("                   SALDO...:   5,50")));
    // Six instalments (and the balance line), then the subtotal and the heading again.
    EXPECT_EQ(r[20], QStringLiteral("   ") + QString(46, u'-') + QLatin1Char(' ') + QString(48, u'-'));
    // The subtotal runs on from block to block: 6 x 10 = 60 here and 19 x 10 = 190 at the end of
    // the second block, not 130.
    EXPECT_EQ(r[21], linha(QStringLiteral("Subtotal:       60,00"), QStringLiteral("Subtotal:       60,00")));
    EXPECT_EQ(r[22], linha(QStringLiteral("LOJA MODELO LTDA - Pág:2"), QStringLiteral("LOJA MODELO LTDA - Pág:2")));
    EXPECT_EQ(r[26], linha(QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG"), QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG  PAGTO   PG")));
    EXPECT_TRUE(r[27].contains(QStringLiteral("000123-07")));
    // The next block after thirteen more; the last one ends with the totals and the cheque note.
    EXPECT_EQ(r[27 + 13], QStringLiteral("   ") + QString(46, u'-') + QLatin1Char(' ') + QString(48, u'-'));
    EXPECT_EQ(r[27 + 14], linha(QStringLiteral("Subtotal:      190,00"), QStringLiteral("Subtotal:      190,00")));
    EXPECT_TRUE(r[27 + 15].endsWith(QStringLiteral("Pág:3")));
    // Counted from the top: 27 lines up to instalment 7, 13 instalments, 7 lines of separator,
    // subtotal and new heading, instalment 20, 2 lines up to the total, and the cheque note, 51 in
    // all.
    EXPECT_EQ(r.size(), 27 + 13 + 7 + 1 + 2 + 1);
    // The payment date stands in the left copy only, whose rows do not show one. It is that of
    // instalment 20, not the issue date.
    EXPECT_EQ(r[r.size() - 2], linha(QStringLiteral("TOTAL PAGO: 200,00    Pgto:10/08/27"), QStringLiteral("TOTAL PAGO: 200,00")));
    EXPECT_EQ(r.last(), linha(QStringLiteral("Pg.c/cheq.quitado após compensação"), QStringLiteral("Pagto c/cheque quitado somente após compensação")));
}

TEST_F(Impressos, ReciboEmDuasViasPelaJanela)
{
    paga("1001-01", "100.00", "100.00", hoje.addDays(-10), hoje, "T");
    a.parametro(QStringLiteral("CO_IMPRESSAO_RECIBO"), QStringLiteral("4"));
    a.parametro(QStringLiteral("VE_ESPACO_CARNE"), QStringLiteral("2"));
    // The choice is queued before the browser opens, since the question appears while its script
    // is still running.
    a.dialogos.escolhe(2);   // "Jato Tinta/Laser"
    QStringList linhas;
    QString modo;
    navegador(
        [](Tela& t) {
            t.clica("rbBaixados");
            t.tecla(Qt::Key_T, Qt::ControlModifier);
            t.clica("btnRecibo");
        },
        {[&](QDialog& d) {
            // The cast is not checked at run time and relies on the report window being the next
            // one to open after the browser. Lines and mode are copied out here because the window
            // does not outlive the handler's caller.
            auto& video = static_cast<TformRelVideo&>(d);
            linhas = video.Linhas;
            modo = video.Modo;
            return 0;
        }});
    EXPECT_EQ(modo, QStringLiteral("P"));
    ASSERT_GT(linhas.size(), 15);
    // With VE_ESPACO_CARNE at 2 the text starts after five spaces, and the second copy begins 46
    // columns after the first.
    EXPECT_EQ(linhas[0], QStringLiteral("     LOJA MODELO LTDA                              LOJA MODELO LTDA"));
    EXPECT_EQ(linhas[7], QStringLiteral("     JOSE PEREIRA                                  JOSE PEREIRA"));
    // Cutting to 18 characters keeps just the total of the left copy, without its payment date and
    // the second copy.
    EXPECT_EQ(linhas.last().trimmed().left(18), QStringLiteral("TOTAL PAGO: 100,00"));
}

TEST_F(Impressos, FichaTextoPassaDeUmaPagina)
{
    Cabecalho c;
    c.empresa = QStringLiteral("LOJA");
    c.fone = QStringLiteral("3622-0000");
    c.cliente = QStringLiteral("JOSE");
    c.hoje = QDate(2026, 5, 20);
    QList<ContaImpressa> contas = parcelas(95);
    // A paid amount of zero makes the first five instalments open ones. Their late value of
    // 1234.50 differs from the nominal 10.00, so the two open totals can be told apart.
    for (int i = 0; i < 5; ++i) contas[i].valorPago = Currency(), contas[i].diasAtraso = 1200, contas[i].valorAtraso = R("1234.5");
    const QStringList r = FichaTexto(c, contas);
    // Lines are padded to a fixed width of 91, which is why most comparisons below trim them
    // first.
    for (const QString& l : r) ASSERT_EQ(l.size(), 91);
    EXPECT_EQ(r[2].trimmed(), QStringLiteral("FICHA FINANCEIRA - CALCULO PARA O DIA: 20/05/2026") + QString(23, u' ') + QStringLiteral("Emissao: 20/05/2026"));
    // An open instalment leaves the payment columns empty; days late and amounts carry a thousands
    // separator, as in 1.200 and 1.234,50.
    EXPECT_EQ(r[7].trimmed(), QStringLiteral("000123-01") + QString(13, u' ') + QStringLiteral("10,00 10/01/2026      1.200      1.234,50"));
    EXPECT_EQ(r[12].trimmed(), QStringLiteral("000123-06") + QString(13, u' ') + QStringLiteral("10,00 10/06/2026          0         10,00  10/06/2026       10,00"));
    // 91 instalments fill the first page of 100 lines; the rest go on under the heading again.
    EXPECT_TRUE(r[97].startsWith(QStringLiteral("000123-91")));
    EXPECT_EQ(r[100].trimmed(), QStringLiteral("LOJA  Fone: 3622-0000"));
    EXPECT_TRUE(r[107].startsWith(QStringLiteral("000123-92")));
    // The first page has 100 lines; the second has 7 of heading, instalments 92 to 95 and 2
    // closing lines, 113 in all.
    EXPECT_EQ(r.size(), 100 + 7 + 4 + 2);
    // Open is 5 x 10 = 50, with interest 5 x 1234.50 = 6172.50, and paid 90 x 10 = 900. Unlike the
    // rows, the totals have no thousands separator.
    EXPECT_EQ(r.last().trimmed(), QStringLiteral("Em aberto s/juros: 50,00   Em aberto c/juros: 6172,50   Total Pago: 900,00"));
}

TEST_F(Impressos, ExtratoNaImpressoraDeCupomEm58E48Colunas)
{
    a.conta(cliente, QStringLiteral("R"), QStringLiteral("80.00"), hoje.addDays(20));
    paga("1001-01", "100.00", "100.00", hoje.addDays(-10), hoje, "T");
    a.parametro(QStringLiteral("CO_IMPRESSAO_EXTRATO"), QStringLiteral("3"));
    a.parametro(QStringLiteral("VE_PORTA_CUPOM"), QStringLiteral("COM2"));
    // An empty size gives 58 columns and "1" gives 48. The database keeps its two instalments
    // between the rounds, while the replies are used up and must be queued again in each.
    for (const char* tamanho : {"", "1"}) {
        SCOPED_TRACE(tamanho);
        const int largura = QLatin1String(tamanho) == QLatin1String("1") ? 48 : 58;
        a.parametro(QStringLiteral("VE_TAM_CUPOM"), QString::fromLatin1(tamanho));
        // Removes the text of the previous round, so that what is read afterwards can only come
        // from this one.
        QFile::remove(pasta.filePath(QStringLiteral("com2.prn")));
        a.dialogos.escolhe(1);                          // "Imprimir Tudo"
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Emitir Extrato agora?"
        a.dialogos.responde(Dialogos::Resposta::Nao);   // "Imprimir mercadoria?"
        navegador([](Tela& t) {
            t.clica("rbTodos");
            t.clica("btnExtrato");
        });
        const QString texto = QString::fromLatin1(porta("com2.prn"));
        const QStringList l = texto.split(QStringLiteral("\r\n"));
        ASSERT_GT(l.size(), 20);
        // Name and title both have 16 characters: they are centred after (58 - 16) / 2 = 21 spaces
        // or (48 - 16) / 2 = 16.
        EXPECT_EQ(l[0], QString((largura - 16) / 2, u' ') + QStringLiteral("LOJA MODELO LTDA"));
        // The byte 0x0F turns on condensed print in ESC/P. The 0x12 checked at the end turns it
        // off again, so the next job on the printer starts in normal width.
        EXPECT_EQ(l[4], QStringLiteral("\x0f") + QString(largura, u'-'));
        EXPECT_EQ(l[6], QString((largura - 16) / 2, u' ') + QStringLiteral("Ficha financeira"));
        // The instalment columns are the same in both widths; the rule and the centring are what
        // follow the paper size.
        EXPECT_EQ(l[8], QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG  PAGTO   PG"));
        EXPECT_TRUE(l.contains(QStringLiteral("1001-01     100,00 %1  100,00 %2 T").arg(d8(hoje.addDays(-10)), d8(hoje))));
        EXPECT_TRUE(l.contains(QStringLiteral("VALOR EM ABERTO: 80,00")));
        EXPECT_TRUE(l.contains(QStringLiteral("TOTAL PAGO.....: 100,00")));
        EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x12\r\n")));
    }
}

TEST_F(Impressos, PortaQueNaoGravaAvisaEmPortugues)
{
    a.conta(cliente, QStringLiteral("R"), QStringLiteral("80.00"), hoje.addDays(20));
    // This replaces the file set up by the fixture for COM2, and TearDown clears it like the other
    // one.
    Portas::defineDestino(QStringLiteral("COM2"), pasta.path());   // a folder: cannot be written as a file
    a.parametro(QStringLiteral("CO_IMPRESSAO_EXTRATO"), QStringLiteral("3"));
    a.parametro(QStringLiteral("VE_PORTA_CUPOM"), QStringLiteral("COM2"));
    a.dialogos.escolhe(1);
    a.dialogos.responde(Dialogos::Resposta::Sim);
    a.dialogos.responde(Dialogos::Resposta::Nao);
    navegador([](Tela& t) { t.clica("btnExtrato"); });
    // The message names the port as configured, COM2, and not the path behind it. It has to be the
    // last text shown, after the questions answered above.
    EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Não foi possível imprimir em COM2:"))) << a.dialogos.textos().last().toStdString();
}

TEST_F(Impressos, PromissoriasComValorEDataPorExtenso)
{
    const int p1 = a.conta(cliente, QStringLiteral("R"), QStringLiteral("1234.56"), QDate(2026, 3, 5));
    a.conta(cliente, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2026, 4, 5));
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = 'NP-1' WHERE ID_CONTA = ?"), {p1});
    // Reads the notes from the dataset left filled after the printing, one text per note: number,
    // due date, amount in words and issuer, separated by bars.
    auto notas = [this] {
        QStringList r;
        DataSet* ds = a.cnt->cdsPromissoria;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QStringLiteral("NUMERO")).AsString() + QLatin1Char('|') + ds->FieldByName(QStringLiteral("VENCIMENTO1")).AsString() +
                     QLatin1Char('|') + ds->FieldByName(QStringLiteral("VALOR1")).AsString() + QLatin1Char('|') +
                     ds->FieldByName(QStringLiteral("EMITENTE")).AsString();
        return r;
    };
    // Returns 0 for a report window in the promissory mode "PRO" and -1 for another mode.
    auto previa = [](QDialog& d) { return static_cast<TformRelVideo&>(d).Modo == QLatin1String("PRO") ? 0 : -1; };
    // The open total of the list, in words.
    a.dialogos.escolhe(1);
    navegador([](Tela& t) { t.clica("btnPromissoria"); }, {previa});
    // The single note covers 1234.56 + 100.00 = 1334.56. Its number is one space and its due date
    // is empty, since a total over several instalments has neither.
    EXPECT_EQ(notas(), QStringList{QStringLiteral(" |||JOSE PEREIRA")}.replaceInStrings(
                           QStringLiteral("|||"), QStringLiteral("||Um Mil, Trezentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos|")));
    // One note per selected instalment, with its due date in words.
    a.dialogos.escolhe(4);
    // Answering no keeps number and due date on the note, which the comparison below depends on.
    a.dialogos.responde(Dialogos::Resposta::Nao);   // "Dt.Vencimento e Número em branco?"
    navegador(
        [](Tela& t) {
            // Clicking the cell picks the instalment in the first row, the one due on 05/03/2026.
            // The second instalment must not get a note.
            t.clicaCelula("dbgConta", 0, QStringLiteral("Valor"));
            t.clica("btnPromissoria");
        },
        {previa});
    EXPECT_EQ(notas(), QStringList{QStringLiteral("NP-1|05 de Março de 2026|Um Mil, Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos|"
                                                  "JOSE PEREIRA")});
    // Without a customer the total note is refused.
    a.dialogos.escolhe(1);
    // The customer field is emptied and then left with Tab before the button is pressed, so the
    // browser works with no customer at that point.
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.digita("eCli", QString());
        t.tecla(Qt::Key_Tab);
        t.clica("btnPromissoria");
    }));
    // Called directly rather than through navegador, which would open the browser with the
    // fixture's customer.
    TformContaCadastro::AbreContas(nullptr, QStringLiteral("R"), QString());
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Na impressão da promissória pelo valor total, o cliente é obrigatório."));
}

// Page receipt (CO_MOD_RECIBO_JT = 1) from "&Recibo": the history under its instalment when the
// user asks for it, the paid total and the customer's line under the company's signature.
TEST_F(Impressos, ReciboEmPaginaComHistorico)
{
    const int id = paga("1001-01", "100.00", "100.00", hoje.addDays(-10), hoje, "T");
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET HISTORICO = 'PARCELA DO SOFA' WHERE ID_CONTA = ?"), {id});
    // Paid in part: the receipt must mark it PARCIAL and add the 30.00 paid, not the 80.00 due,
    // which gives 100 + 30 = 130.
    paga("1001-02", "80.00", "30.00", hoje.addDays(-5), hoje, "P");
    a.parametro(QStringLiteral("CO_IMPRESSAO_RECIBO"), QStringLiteral("2"));
    a.parametro(QStringLiteral("CO_MOD_RECIBO_JT"), QStringLiteral("1"));
    a.parametro(QStringLiteral("CO_IMP_HISTORICO"), QStringLiteral("SIM"));
    // The replies are used in the order they are chained, so the one about the history has to come
    // first.
    a.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Sim);   // history, "Emitir Recibo agora?"
    // Must exist before the browser opens, as it records the previews that the button produces.
    SaidaGravada saida;
    navegador([](Tela& t) {
        t.clica("rbBaixados");
        t.tecla(Qt::Key_T, Qt::ControlModifier);
        t.clica("btnRecibo");
    });
    // Stops the test before the first preview and its first page are indexed below.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    // contains compares whole entries, so each of these must be printed as one text and not as
    // part of a longer one.
    for (const char* x : {"Comprovante de Pagamento", "Declaramos haver recebido de JOSE PEREIRA as contas abaixo referidas:", "1001-01",
                          "PARCELA DO SOFA", "PARCIAL", "Total Pago: 130,00", "LOJA MODELO LTDA",
                          "Cliente: JOSE PEREIRA  -  Endereço: RUA DIREITA, 100 - CENTRO"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x << " | " << t.join(QLatin1Char('|')).toStdString();
}

// Page statement of everything: the plate of the sale, open totals only over the open instalments,
// the settled total; in a transport company "Conhecimento Frete" lists the bills of lading with
// the protocol after the payment forecast.
TEST_F(Impressos, ExtratoEmPaginaEDeConhecimentos)
{
    paga("1001-01", "100.00", "100.00", hoje.addDays(-10), hoje, "T");
    const int aberta = a.conta(cliente, QStringLiteral("R"), QStringLiteral("40.00"), hoje.addDays(20));
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO) VALUES (7001, '3')"));
    a.executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA) VALUES (7001, 'ABC1234')"));
    // The movement link leads to the plate of the sale. The '55' in ID_LIVRE plays no part in the
    // first statement; the second one uses it to look up the bill of lading.
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_MOVIMENTO = 7001, DUPLICATA = '1002-01', ID_LIVRE = '55' WHERE ID_CONTA = ?"), {aberta});
    a.parametro(QStringLiteral("CO_IMPRESSAO_EXTRATO"), QStringLiteral("2"));
    a.parametro(QStringLiteral("CO_MOD_RECIBO_JT"), QStringLiteral("1"));
    SaidaGravada saida;
    a.dialogos.escolhe(1).responde(Dialogos::Resposta::Sim);   // "Imprimir Tudo", "Emitir Extrato agora?"
    navegador([](Tela& t) {
        t.clica("rbTodos");
        t.clica("btnExtrato");
    });
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    // The stored plate ABC1234 is printed with a hyphen. The open total is 40,00 and not 140,00,
    // because the settled 100.00 is added up separately.
    for (const char* x : {"Rel.Contas - Referente à: JOSE PEREIRA", "Placa", "ABC-1234", "Em Aberto: 40,00", "Quitado: 100,00", "Vlr.c/Juros"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x << " | " << t.join(QLatin1Char('|')).toStdString();

    // The parameter points to this line of business, and from here on the statement button brings
    // up the extra choice and the protocol prompt answered below.
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (41, 'TRANSPORTE DE CARGAS')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("41"));
    // Stands in for the freight module: it knows code 55, the value put in ID_LIVRE, and returns
    // nothing for other codes.
    FonteFreteDoccob::Define([](int codFrete) -> std::optional<Conhecimento> {
        if (codFrete != 55) return std::nullopt;
        Conhecimento k;
        k.codFrete = 55;
        k.senha = QStringLiteral("X9");
        k.notas = {NotaConhecimento{QStringLiteral("1"), QStringLiteral("4455"), {}, 0, {}}, NotaConhecimento{QStringLiteral("1"), QStringLiteral("4456"), {}, 0, {}}};
        return k;
    });
    // Four replies for one printing, queued in the order of the prompts; the typed 778 comes out
    // as the protocol number.
    a.dialogos.escolhe(1).responde(Dialogos::Resposta::Sim).escolhe(1).digita(QStringLiteral("778"));
    navegador([](Tela& t) {
        t.clica("rbAberto");
        t.clica("btnExtrato");
    });
    // The source is global, so it is removed before the first assertion that could leave the test
    // early; later tests must not find it.
    FonteFreteDoccob::Define({});
    // The recorder still holds the page statement, so the list of bills of lading is the second
    // preview, at index 1.
    ASSERT_EQ(saida.previas.size(), 2u);
    const QStringList c = saida.previas[1][0].textos();
    // The forecast date is the due date of the open instalment, today + 20. The two invoices of
    // the bill are joined with a slash, and its password X9 is printed as well.
    for (QString x : {QStringLiteral("CONHECIMENTOS"), QStringLiteral("PREVISÃO DE PAGAMENTO: %1  -  Nº PROTOCOLO: 778").arg(d10(hoje.addDays(20))),
                      QStringLiteral("4455/4456"), QStringLiteral("X9"), QStringLiteral("Total à Receber: 40,00")})
        EXPECT_TRUE(c.contains(x)) << x.toStdString() << " | " << c.join(QLatin1Char('|')).toStdString();
}
