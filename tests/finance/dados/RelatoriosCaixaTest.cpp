// The money text reports: the day's financial movement (receipts by kind, exits, balances by
// account type, the payments with their pages) and the receipts summary.
#include "finance/RelatoriosCaixa.h"
#include "framework/formRelVideo.h"
#include "framework/geFuncoes.h"
#include "framework/formgeImpressao.h"
#include "platform/devices/Portas.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace RelatoriosCaixa;

namespace {

// Parses amounts with a decimal point, as the SQL literals here use; the reports print them with a
// comma, so R("60.00") shows up as 60,00.
Currency R(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }
// A full-width rule, 80 columns like the report itself. U+00AF has the same value, 0xAF, as a
// single byte in Latin-1, which is why the byte comparisons further down can build the same rule
// from char(0xAF).
const QString Macron = QString(80, QChar(0x00AF));

// A one-day finance database with a customer and three accounts, plus the main window from which
// the reports are opened. Member order matters: `principal` is built on `a`, so `a` has to stay
// declared before it, and it is destroyed after it.
struct Dia {
    AmbienteFinanceiro a;
    PrincipalTeste principal{a};
    QDate hoje = DataServidor();
    int cliente = 0, loja = 0, banco = 0, pre = 0;
    // Last movement id handed out. `movimento` increments before use, so the first row gets 101;
    // the bulk inserts in the later tests start above 100000 and 200000 to stay clear of this
    // sequence.
    int proximo = 100;
    Dia()
    {
        // The company name is the first line of every report page checked below. The hook is
        // static, shared by the whole test program, so the destructor has to take it back.
        TformgeImpressao::NomeEmpresa = [] { return QStringLiteral("LOJA MODELO LTDA"); };
        cliente = a.cliente(QStringLiteral("JOSE PEREIRA"));
        // The last argument is the account type, and it decides the block in which the balance is
        // printed: 1 comes out under CAIXA, 2 under BANCO and 4 under CHEQUE-PRE, the last one
        // being listed as not available. DiaPeloMenuNaTela relies on all three.
        loja = a.caixa(QStringLiteral("Caixa Loja"), 1);
        banco = a.caixa(QStringLiteral("Banco do Brasil"), 2);
        pre = a.caixa(QStringLiteral("Cheques Pré"), 4);
    }
    ~Dia() { TformgeImpressao::NomeEmpresa = nullptr; }
    // Inserts one cash movement directly and returns its id, so that a test can afterwards set
    // what has no parameter here, such as DTCOMPENSACAO, VALORTROCO or ID_DEPOSITO. The defaults
    // are null integers, so a movement belongs to no instalment and no cheque unless told
    // otherwise. `historico` may be nullptr, which fromUtf8 turns into a null string.
    int movimento(int caixa, const char* tipo, const char* status, const char* valor, const QDate& data, int forma, QVariant operacao,
                  const char* historico, QVariant conta = QVariant(QMetaType(QMetaType::Int)), QVariant cheque = QVariant(QMetaType(QMetaType::Int)))
    {
        const int id = ++proximo;
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, TIPO, STATUS, VALOR, DTMOVIMENTO, CODFORMAPAGAMENTO, "
                                 "TIPOOPERACAO, HISTORICO, ID_CONTA, ID_CHEQUE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {id, caixa, QString::fromLatin1(tipo), QString::fromLatin1(status), QString::fromLatin1(valor), data, forma, operacao,
                   QString::fromUtf8(historico), conta, cheque});
        return id;
    }
    // A receivable paid in a form on a date; `avista` when it was issued on its due date.
    int recebida(const char* valor, int forma, bool avista, const QString& tipo = QStringLiteral("R"))
    {
        // Due today and paid today. No cash movement comes with it: a test that also wants the
        // money in an account's balance has to add one with `movimento` and pass this id as
        // `conta`.
        const int id = a.conta(cliente, tipo, QString::fromLatin1(valor), hoje, hoje);
        // Only the issue date separates the two kinds. Issued today and due today, the amount
        // counts as a cash sale; issued 30 days ago, it counts as a receipt. In DiaPeloMenuNaTela
        // the 100.00 goes to the first line of the report and the 40.00 to the second.
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODFORMAPAGAMENTO = ?, DTEMISSAO = ? WHERE ID_CONTA = ?"),
                  {forma, avista ? hoje : hoje.addDays(-30), id});
        return id;
    }
};

} // namespace

// The day's cheques, cards and other receipts, read together, are each the sum its own line of the
// report defines, over a day with every kind of movement and dead ones among them.
TEST(MovimentoFinanceiro, ChequesCartoesEOutrosDoDia)
{
    Dia d;
    // Type 3 is needed because the card total looks for '%CART%' in the account type, not in the
    // account's name.
    const int cartao = d.a.caixa(QStringLiteral("Cartoes"), 3);
    // The card total matches the payment form by this exact name, so both card movements below use
    // form 41.
    d.a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (41, 'DEB CONTA CORRENTE', 3)"));
    // Operation 5 reaches the cheque total through its operation name, DESCONTO CHEQUES, although
    // the account is a bank and the form is not a cheque.
    d.movimento(d.banco, "E", "C", "300.00", d.hoje, 1, 5, "DESCONTO");          // cheque discount
    d.movimento(d.pre, "E", "N", "55.00", d.hoje, 2, 6, "PG.CH.TERCEIROS");      // third-party cheques in
    d.movimento(d.pre, "S", "C", "66.00", d.hoje, 2, 6, "PG.CH.TERCEIROS");      // ... and out: not counted
    d.movimento(d.pre, "E", "X", "77.00", d.hoje, 2, 6, "EXCLUIDO");
    d.movimento(cartao, "E", "N", "120.00", d.hoje, 41, 0, "CARTAO");
    // Status E is a reversal. It sits on the same account and form as the 120.00 above, so only
    // the status keeps it out of the card total.
    d.movimento(cartao, "E", "E", "130.00", d.hoje, 41, 0, "ESTORNO CARTAO");
    d.movimento(d.loja, "E", "C", "25.00", d.hoje, 1, 0, "SUPRIMENTO");
    // Identical to the 25.00 above except for its history, which marks money merely moving between
    // accounts and is excluded by that text.
    d.movimento(d.loja, "E", "C", "9.00", d.hoje, 1, 0, "TRANSF.CHQ.ENTRE CAIXAS");
    d.movimento(d.loja, "E", "T", "500.00", d.hoje, 1, 0, "ESTORNADO");
    d.movimento(d.loja, "E", "C", "11.00", d.hoje.addDays(-1), 1, 0, "ONTEM");
    // Exits: paid, transferred, deposited, without an operation, dead; a cheque moved away today.
    d.movimento(d.loja, "S", "C", "13.00", d.hoje, 1, 1, "PAGTO");
    d.movimento(d.loja, "S", "C", "14.00", d.hoje, 1, 2, "TRANSFERENCIA");
    d.movimento(d.banco, "S", "N", "15.00", d.hoje, 1, 4, "DEPOSITO");
    // A null operation still counts as an exit. Compare the 14.00 and the 15.00 above, whose
    // operations 2 and 4 remove them.
    d.movimento(d.loja, "S", "C", "16.00", d.hoje, 1, QVariant(QMetaType(QMetaType::Int)), "SEM OPERACAO");
    d.movimento(d.loja, "S", "X", "17.00", d.hoje, 1, 1, "EXCLUIDO");
    // The movement itself is two days old, but the transfer row inserted next carries today's
    // date. Its 18.00 is expected among today's exits, so the date that counts for a moved cheque
    // is that of the transfer.
    const int movido = d.movimento(d.banco, "S", "N", "18.00", d.hoje.addDays(-2), 2, 1, "CHEQUE QUE SAIU");
    d.a.executa(QStringLiteral("INSERT INTO CXA_CAIXACHEQUETRANSF (ID_CAIXAMOVIMENTO, ID_CAIXAORIGEM, ID_CAIXADESTINO, DATA) VALUES (?, ?, ?, ?)"),
                {movido, d.pre, d.banco, d.hoje});
    const MovimentoFinanceiro m = LeMovimentoFinanceiro(d.hoje, d.hoje, true);
    // Recomputes a figure from the movements view with the condition written out in full, as an
    // independent reference for what LeMovimentoFinanceiro reads in one go. COALESCE turns the
    // null that SUM gives over no rows into zero.
    auto soma = [&](const char* condicao) {
        return Currency::deTextoOuZero(d.a.valor(QStringLiteral("SELECT COALESCE(SUM(VALORREAL), 0) FROM VW_CAIXAMOVIMENTOCOMPLETO "
                                                                "WHERE DTMOVIMENTO BETWEEN ? AND ? AND ") +
                                                     QString::fromLatin1(condicao),
                                                 {d.hoje, d.hoje})
                                           .toString());
    };
    // Three ways in: a cheque account with a transfer note, operation 6 as an entry, or a
    // discount. Here 300.00 comes by the discount and 55.00 by operation 6, giving the 355 checked
    // below. The 66.00 fails because it is an exit, the 77.00 because its status is X.
    EXPECT_EQ(m.cheques, soma("LETRASTATUS NOT IN ('X', 'T', 'E') AND ((TIPOCAIXA LIKE '%CHEQUE%' AND OBSTRANSF LIKE '%TRANSF.PARA%') "
                              "OR (TIPOOPERACAO = 6 AND TIPO = 'ENTRADA') OR NOMEOPERACAO = 'DESCONTO CHEQUES')"));
    EXPECT_EQ(m.cartoes, soma("FORMAPAGTO = 'DEB CONTA CORRENTE' AND TIPOCAIXA LIKE '%CART%' AND LETRASTATUS NOT IN ('X', 'T', 'E')"));
    // Other receipts are cash entries tied to neither an instalment nor a cheque. The history is
    // coalesced because a null compared with NOT IN is neither true nor false, and a movement
    // without history would drop out.
    EXPECT_EQ(m.outros, soma("ESPECIE = 'DINHEIRO' AND TIPO = 'ENTRADA' AND TIPOOPERACAO = 0 AND ID_CONTA IS NULL AND ID_CHEQUE IS NULL "
                             "AND COALESCE(HISTORICO, '') NOT IN ('TRANSF.CHQ.ENTRE CAIXAS', 'TRANSF.CARTAO ENTRE CAIXAS') "
                             "AND STATUS NOT CONTAINING 'ESTOR' AND STATUS NOT CONTAINING 'EXCLU'"));
    // The explicit IS NULL is required: in SQL a null operation makes NOT IN unknown, and the
    // 16.00 without an operation would be lost. The same condition is used for the sum and for the
    // number of payment lines, so the two cannot drift apart.
    const char* saidas = "TIPO = 'SAIDA' AND STATUS NOT CONTAINING 'ESTOR' AND STATUS NOT CONTAINING 'EXCLU' "
                         "AND (TIPOOPERACAO IS NULL OR TIPOOPERACAO NOT IN (0, 2, 4))";
    EXPECT_EQ(m.saidas, soma(saidas));
    // A fixed figure beside the computed one: if the view and the report both lost the same row,
    // the comparison above would still pass. The 14.00 and 15.00 are missing by operation, the
    // 17.00 by status.
    EXPECT_EQ(m.saidas, Currency(13 + 16 + 18 + 66));
    EXPECT_EQ(m.pagamentos.size(),
              d.a.valor(QStringLiteral("SELECT COUNT(*) FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE DTMOVIMENTO BETWEEN ? AND ? AND ") + QString::fromLatin1(saidas),
                        {d.hoje, d.hoje})
                  .toInt());
    EXPECT_EQ(m.cheques, Currency(355));
    EXPECT_EQ(m.cartoes, Currency(120));
    EXPECT_EQ(m.outros, Currency(25));
}

// Runs the report as a user would: menu, options dialog, choice of output, preview window. The
// answers for each window are queued first, in the order the windows appear, because the menu call
// returns only when all of them are done; the lines it captured are checked afterwards.
TEST(MovimentoFinanceiro, DiaPeloMenuNaTela)
{
    Dia d;
    const int venda = d.recebida("100.00", 1, true);
    const int parcela = d.recebida("40.00", 1, false);
    // Linked to an instalment, these two movements stay out of the other receipts and so are not
    // counted twice, yet they do enter the account's balance: 100 + 40 + 25 + 7 - 30 gives the
    // 142,00 expected for CAIXA LOJA.
    d.movimento(d.loja, "E", "C", "100.00", d.hoje, 1, 0, "RECEBIMENTO", venda);
    d.movimento(d.loja, "E", "C", "40.00", d.hoje, 1, 0, "RECEBIMENTO", parcela);
    d.movimento(d.loja, "E", "C", "25.00", d.hoje, 1, 0, "SUPRIMENTO");
    d.movimento(d.loja, "E", "C", "7.00", d.hoje, 1, 0, nullptr);   // no history: still another receipt
    // Status T keeps this out of both the day's totals and the balance; either would be off by
    // 500,00 if it were read.
    d.movimento(d.loja, "E", "T", "500.00", d.hoje, 1, 0, "LANCADO ERRADO");
    d.movimento(d.loja, "S", "C", "30.00", d.hoje, 1, 1, "PAGTO LUZ");
    // Dated before the period, so it adds nothing to the day's receipts, but balances accumulate
    // from earlier days and the bank must show 1.000,00.
    d.movimento(d.banco, "E", "C", "1000.00", d.hoje.addDays(-3), 1, 0, "DEPOSITO INICIAL");
    // Not compensated and without a cheque operation, it leaves the day's cheque total at zero and
    // appears only as the 200,00 of the balance not available.
    d.movimento(d.pre, "E", "N", "200.00", d.hoje, 2, 0, "CHEQUE PRE");
    QStringList linhas;
    QString modo;
    d.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Relatório: Movimento Financeiro"));
        t.marca(QStringLiteral("chkDetalhamento"), true);
        t.clica(QStringLiteral("btnImprimir"));
        // The payments are the last step reported in the progress box, and the button must be
        // usable again so that the same dialog can print once more.
        EXPECT_TRUE(t.texto(QStringLiteral("mmProcessamento")).endsWith(QStringLiteral("Filtrando Pagamentos...")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnImprimir")));
    }));
    d.a.dialogos.escolhe(2);   // "Vídeo"
    d.a.dialogos.naJanela([&](QDialog& j) {
        // The cast is not checked at run time, so this handler must be queued in the position of
        // the preview window. The lines are copied out because the window belongs to the menu
        // call.
        linhas = static_cast<TformRelVideo&>(j).Linhas;
        modo = static_cast<TformRelVideo&>(j).Modo;
        return 0;
    });
    d.principal.menu({QStringLiteral("Caixa"), QStringLiteral("Relatórios"), QStringLiteral("Movimento Financeiro")});
    EXPECT_EQ(modo, QStringLiteral("V"));
    const QString dia = d.hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // Name in 30 columns, two spaces, amount in 14: 46 columns altogether. `total` reaches the
    // same width with 28 + 4 + 14, so the amounts of accounts and totals line up on the right.
    auto conta = [](const char* nome, const char* valor) { return QString::fromUtf8(nome).leftJustified(30) + QStringLiteral("  ") + QString::fromUtf8(valor).rightJustified(14); };
    auto total = [](const char* rotulo, const char* valor) { return QString::fromUtf8(rotulo).rightJustified(28) + QStringLiteral("    ") + QString::fromUtf8(valor).rightJustified(14); };
    // The first page down to its last payment. Names come out in capitals and without accents
    // (Cheques Pré becomes CHEQUES PRE), each block heading is underlined to its own length, and
    // the general total appears once per group of blocks: 1.000,00 + 142,00 = 1.142,00. The
    // receipts add up to 100 + 40 + 32 = 172,00.
    const QStringList esperado = {
        QStringLiteral("LOJA MODELO LTDA"),
        QStringLiteral("MOVIMENTO FINANCEIRO: %1 a %1").arg(dia),
        Macron,
        QStringLiteral("Total de Vendas a Vista do dia..:        100,00"),
        QStringLiteral("Total de Recebimentos do dia....:         40,00"),
        QStringLiteral("Total de Cheques do dia.........:          0,00"),
        QStringLiteral("Total de Cartoes do dia.........:          0,00"),
        QStringLiteral("Total de Outros Recebimentos....:         32,00"),
        QStringLiteral("                           TOTAL:        172,00"),
        QStringLiteral(" "),
        QStringLiteral("Total Saida/Pagamentos do dia...:         30,00"),
        QStringLiteral(" "),
        QString(80, u'_'),
        QStringLiteral("SALDO A VISTA DISPONIVEL"),
        Macron,
        QStringLiteral("BANCO"),
        QString(5, QChar(0x00AF)),
        conta("BANCO DO BRASIL", "1.000,00"),
        total("TOTAL:", "1.000,00"),
        QStringLiteral("CAIXA"),
        QString(5, QChar(0x00AF)),
        conta("CAIXA LOJA", "142,00"),
        total("TOTAL:", "142,00"),
        total("TOTAL GERAL:", "1.142,00"),
        QString(80, u'_'),
        QStringLiteral("SALDO NAO DISPONIVEL"),
        Macron,
        QStringLiteral("CHEQUE-PRE"),
        QString(10, QChar(0x00AF)),
        conta("CHEQUES PRE", "200,00"),
        total("TOTAL:", "200,00"),
        total("TOTAL GERAL:", "200,00"),
        QString(80, u'_'),
        QStringLiteral("SAIDA/PAGAMENTOS EFETUADOS"),
        Macron,
        QStringLiteral("Cx Especie      Historico                                                Valor"),
        QStringLiteral("%1 DINHEIRO     ").arg(d.loja, 2, 10, QLatin1Char('0')) + QStringLiteral("PAGTO LUZ-").leftJustified(49) + QStringLiteral("          30,00"),
        QString(66 - 17, u' ') + QStringLiteral("TOTAL DAS SAIDAS:         30,00"),
    };
    // A page is 70 body lines, the footer and two more lines after it, also when the body is
    // mostly empty. The assertion stops the test here because the footer is read by index below.
    ASSERT_EQ(linhas.size(), 70 + 3);
    EXPECT_EQ(linhas.mid(0, esperado.size()), esperado);
    // The footer sits right after the 70 body lines and fills the 80 columns: 11 for the page, 50
    // blanks, 9 for the label and 10 for the date.
    EXPECT_EQ(linhas[70], QStringLiteral("Pagina: 1  ") + QString(50, u' ') + QStringLiteral("Emissao: ") + dia);
    // The file the preview reads holds the rules as byte 175 of the Windows code page.
    QFile f(Caminhos::mapeia(QStringLiteral("C:\\REL.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(QByteArray(80, char(0xAF)) + "\r\n"));
}

// Works on a hand-filled structure, without database or windows, because only the layout is under
// test: 60 payments are too many for one page in both page formats.
TEST(MovimentoFinanceiro, PagamentosQuebramPaginaComRodapeECabecalho)
{
    MovimentoFinanceiro m;
    for (int i = 0; i < 60; ++i) m.pagamentos.append({1, QStringLiteral("DINHEIRO"), QStringLiteral("PAGTO %1").arg(i + 1), QString(), R("1.00")});
    m.saidas = R("60.00");
    // The two page formats: 64 lines with two extra lines after the footer, and 70 lines with
    // none.
    for (const auto& [linhasPagina, extra] : {std::pair{64, true}, std::pair{70, false}}) {
        SCOPED_TRACE(linhasPagina);
        // The issue date is deliberately one day after the period, so a footer printing the
        // period's date by mistake would not pass.
        const QStringList l = LinhasMovimentoFinanceiro(m, QStringLiteral("LOJA"), QDate(2026, 5, 4), QDate(2026, 5, 4), QDate(2026, 5, 5), true,
                                                        linhasPagina, extra);
        // Body, footer and extra lines: 64 + 1 + 2 = 67 in the first format, 70 + 1 = 71 in the
        // second. It is also the index at which the second page starts.
        const int pagina = linhasPagina + 1 + (extra ? 2 : 0);
        ASSERT_EQ(l.size(), 2 * pagina);
        EXPECT_TRUE(l[linhasPagina].startsWith(QStringLiteral("Pagina: 1  ")));
        EXPECT_TRUE(l[linhasPagina].endsWith(QStringLiteral("Emissao: 05/05/2026")));
        // The payment that no longer fits starts the next page after the company and the block heading.
        EXPECT_EQ(l[pagina], QStringLiteral("LOJA"));
        EXPECT_EQ(l[pagina + 2], QStringLiteral("SAIDA/PAGAMENTOS EFETUADOS"));
        const int ultimaDaPrimeira = linhasPagina - 4;   // lines 0..60 (64) / 0..66 (70)
        EXPECT_TRUE(l[ultimaDaPrimeira].contains(QStringLiteral("PAGTO "))) << l[ultimaDaPrimeira].toStdString();
        EXPECT_TRUE(l[ultimaDaPrimeira + 1].isEmpty());
        EXPECT_TRUE(l[pagina + 5].contains(QStringLiteral("PAGTO ")));
        // The second footer, counted from the end: with extra lines it is third from last (2 * 67
        // - 3 = 131, which is 67 + 64), without them it is the last (2 * 71 - 1 = 141).
        EXPECT_TRUE(l[2 * pagina - (extra ? 3 : 1)].startsWith(QStringLiteral("Pagina: 2  ")));
        // Counting over both pages shows that the break neither drops the payment that did not fit
        // nor prints it twice.
        int pagamentos = 0;
        for (const QString& s : l) pagamentos += s.contains(QStringLiteral("PAGTO ")) ? 1 : 0;
        EXPECT_EQ(pagamentos, 60);
    }
    // Without payments and with balances summing to zero: one page, no grand total.
    MovimentoFinanceiro vazio;
    // An account whose balance is zero. It exercises the totals that are to be left out, which a
    // structure without accounts would not do.
    vazio.disponivel.append({QStringLiteral("CAIXA"), QStringLiteral("CAIXA"), 1, Currency()});
    const QStringList l = LinhasMovimentoFinanceiro(vazio, QStringLiteral("LOJA"), QDate(2026, 5, 4), QDate(2026, 5, 4), QDate(2026, 5, 4), false, 70, false);
    EXPECT_EQ(l.size(), 71);
    EXPECT_FALSE(l.join(u'\n').contains(QStringLiteral("TOTAL GERAL")));
    // On a list, `contains` compares whole lines, so this text has to reproduce the exact layout
    // of a block total: 28 columns with the label, 4 blanks, 14 for the amount. The check on TOTAL
    // GERAL above searches for a fragment in the joined text instead.
    EXPECT_FALSE(l.contains(QString(22, u' ') + QStringLiteral("TOTAL:    ") + QStringLiteral("0,00").rightJustified(14)));
    EXPECT_TRUE(l.last().startsWith(QStringLiteral("Pagina: 1")));
}

// Checks each rule of the summary with one item that counts and one that must not, and compares
// the printed bytes as a whole. Cash is 100 - 10 for the credit note = 90, cards 50, cheques 300 -
// 20 change = 280, in total 420.
TEST(ResumoRecebimento, DinheiroCartoesEChequesCompensados)
{
    Dia d;
    QTemporaryDir pasta;
    // The printer port is redirected to a file in the temporary folder, so that what would go to
    // the matrix printer can be read back.
    Portas::defineDestino(QStringLiteral("LPT1"), pasta.filePath(QStringLiteral("lpt1.prn")));
    constexpr int NotaCredito = 9;
    d.a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (?, 'NOTA DE CREDITO')"), {NotaCredito});
    // The report learns from this parameter which document type is a credit note; the code 9 is
    // arbitrary and only has to match the row inserted above.
    d.a.parametro(QStringLiteral("VE_NOTACREDITO"), QString::number(NotaCredito));
    d.recebida("100.00", 1, true);
    const int credito = d.recebida("10.00", 1, true, QStringLiteral("P"));   // a credit note paid in cash, even payable
    d.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODTIPODOCUMENTO = ? WHERE ID_CONTA = ?"), {NotaCredito, credito});
    const int cartao = d.recebida("50.00", 3, true);
    const int cartaoDepois = d.recebida("70.00", 4, true);
    // Received yesterday but compensated today, so it counts today: cards go by the compensation
    // date. The next movement is the reverse case, received today and compensated in 30 days, and
    // its 70.00 must not show.
    const int m1 = d.movimento(d.loja, "E", "C", "50.00", d.hoje.addDays(-1), 3, 0, "CARTAO", cartao);
    d.a.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET DTCOMPENSACAO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {d.hoje, m1});
    const int m2 = d.movimento(d.loja, "E", "C", "70.00", d.hoje, 4, 0, "CARTAO", cartaoDepois);
    d.a.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET DTCOMPENSACAO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {d.hoje.addDays(30), m2});
    // A cheque of 300,00 that gave 20,00 change, compensated today; its first movement reversed.
    const int cheque = d.a.cheque(d.cliente, QStringLiteral("000777"), QStringLiteral("300.00"));
    // For a cheque the compensation date lies on the cheque itself, not on its cash movement as
    // with the cards.
    d.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTCOMPENSADO = ? WHERE ID_CHEQUE = ?"), {d.hoje, cheque});
    const QVariant semConta(QMetaType(QMetaType::Int));
    // The reversed receipt and its reversal stay in the table beside the live movement. All three
    // point to the same cheque, so counting by movement would bring in the 300.00 more than once.
    d.movimento(d.loja, "E", "T", "300.00", d.hoje, 2, 0, "RECEBIMENTO COM CHEQUE", semConta, cheque);
    d.movimento(d.loja, "S", "E", "300.00", d.hoje, 2, 0, "ESTORNO", semConta, cheque);
    const int vivo = d.movimento(d.loja, "E", "N", "300.00", d.hoje, 2, 0, "RECEBIMENTO DE CHEQUE COM TROCO", semConta, cheque);
    // The change is recorded on the movement, not on the cheque, so the summary has to find the
    // live movement to get from 300,00 to 280,00.
    d.a.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET VALORTROCO = 20 WHERE ID_CAIXAMOVIMENTO = ?"), {vivo});

    // No dates are typed: the dialog is expected to open with today as both start and end, which
    // the second line of the output confirms.
    d.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Resumo do Recebimento"));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    d.a.dialogos.escolhe(1);   // "Imp.Matricial"
    d.principal.menu({QStringLiteral("Contas"), QStringLiteral("Relatórios"), QStringLiteral("Resumo Recebimento")});
    // Undone before the file is opened and before the temporary folder is deleted, so a failing
    // check below cannot leave the port pointing at a folder that no longer exists.
    Portas::defineDestino(QStringLiteral("LPT1"), QString());
    QFile f(pasta.filePath(QStringLiteral("lpt1.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString dia = d.hoje.toString(QStringLiteral("dd/MM/yyyy"));
    const QByteArray regua(80, char(0xAF));
    // Exact bytes, with CRLF line ends and rules of byte 0xAF. The separator lines hold one blank
    // each and are not empty.
    const QByteArray esperado = "LOJA MODELO LTDA\r\n"
                                "RESUMO RECEBIMENTO: " + dia.toLatin1() + " a " + dia.toLatin1() + "\r\n" + regua + "\r\n"
                                "RECEBIMENTO EM DINHEIRO:           90,00\r\n \r\n"
                                "CARTOES COMPENSADOS....:           50,00\r\n \r\n"
                                "CHEQUES COMPENSADOS....:          280,00\r\n \r\n"
                                "TOTAL DO RECEBIMENTO...:          420,00\r\n \r\n" + regua + "\r\n";
    EXPECT_EQ(f.readAll().toStdString(), esperado.toStdString());
}

namespace {

struct Fluxo : Dia {
    int funcionario = 0;
    // Both dates derive from `hoje`, which is ready here because the base class is built before
    // these members.
    QDate d1 = hoje.addDays(-10), d2 = hoje;
    Fluxo()
    {
        funcionario = a.caixa(QStringLiteral("Func Joao"), 5);
        a.executa(QStringLiteral("INSERT INTO CNT_TIPOFLUXOCAIXA (CODFLUXOCAIXA, NOME) VALUES (1, 'VENDAS')"));
        a.executa(QStringLiteral("INSERT INTO CNT_TIPOFLUXOCAIXA (CODFLUXOCAIXA, NOME) VALUES (2, 'DESPESAS')"));
        classe(movimento(loja, "E", "C", "100.00", d1.addDays(-1), 1, 0, "SALDO INICIAL"), 0);
        classe(movimento(loja, "E", "C", "50.00", d1.addDays(1), 1, 0, "VENDA BALCAO"), 1);
        // Status N: this one appears only when not compensated movements are asked for, and makes
        // the difference between entries of 50,00 and 80,00 in the tests below.
        classe(movimento(loja, "E", "N", "30.00", d1.addDays(2), 1, 0, "A COMPENSAR"), 1);
        classe(movimento(loja, "S", "C", "20.00", d1.addDays(3), 1, 1, "CAFE"), 2);
        classe(movimento(banco, "E", "C", "1000.00", d1.addDays(-5), 1, 0, "DEPOSITO"), 0);
        classe(movimento(banco, "S", "C", "200.00", d1.addDays(4), 1, 1, "ALUGUEL"), 2);
        classe(movimento(funcionario, "E", "C", "500.00", d1.addDays(5), 1, 0, "SALARIO"), 0);
        classe(movimento(funcionario, "S", "N", "600.00", d1.addDays(6), 1, 1, "VALE"), 0);
    }
    // Code 0 means no class and leaves the column as inserted, which lets the constructor pass
    // every movement through here in the same form.
    void classe(int movimento, int codigo)
    {
        if (codigo > 0) a.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET CODFLUXOCAIXA = ? WHERE ID_CAIXAMOVIMENTO = ?"), {codigo, movimento});
    }
    // Prints the flow through the menu and returns all its lines. `opcoes` runs after the dates
    // are typed and before the print button, so a test can change any option of the dialog. Both
    // window handlers hold references to locals, which is sound because the menu call finishes
    // before this method returns.
    QStringList imprime(std::function<void(Tela&)> opcoes)
    {
        QStringList linhas;
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.digita(QStringLiteral("dtpInicial"), d1.toString(QStringLiteral("dd/MM/yyyy")));
            t.digita(QStringLiteral("dtpFinal"), d2.toString(QStringLiteral("dd/MM/yyyy")));
            opcoes(t);
            t.clica(QStringLiteral("btnImprimir"));
        }));
        a.dialogos.naJanela([&](QDialog& j) {
            auto& v = static_cast<TformRelVideo&>(j);
            EXPECT_EQ(v.Modo, QStringLiteral("I"));
            // Checked before use, since calling an empty function would throw inside the window
            // instead of giving a readable failure.
            if (!v.Continuacao) {
                ADD_FAILURE() << "o fluxo não entregou suas linhas à prévia";
                return 0;
            }
            linhas = v.Linhas;
            // The preview opens with only the first lines; each call brings more into `linhas` and
            // returns false when the report is finished. Without this loop the totals at the end
            // would be missing.
            while (v.Continuacao(linhas)) {
            }
            return 0;
        });
        principal.menu({QStringLiteral("Caixa"), QStringLiteral("Relatórios"), QStringLiteral("Fluxo de Caixa")});
        return linhas;
    }
};

// Amounts in the flow report take 12 columns with one blank between them. A zero entry or exit is
// printed as blanks, which the expected lines write as 13 spaces: the empty cell and its
// separator.
QString v12(const char* t) { return QString::fromLatin1(t).rightJustified(12); }

} // namespace

// Each account gives one line where previous balance + entries - exits = balance. Type 5 is not
// ticked by default, so the staff account does not appear and the three accounts follow in name
// order.
TEST(FluxoCaixaConta, SinteticoComResumoPorClasse)
{
    Fluxo f;
    const QStringList l = f.imprime([](Tela& t) { t.clica(QStringLiteral("rbSintetico")); });
    ASSERT_GE(l.size(), 14);
    EXPECT_EQ(l[1], QStringLiteral("Fluxo de Caixa"));
    EXPECT_EQ(l[3], QStringLiteral("Descricao                             Sld.Anterior      Entrada        Saida        Saldo"));
    EXPECT_EQ(l[5], QStringLiteral("Banco do Brasil").leftJustified(37) + u' ' + v12("1.000,00") + u' ' + QString(13, u' ') + v12("200,00") + u' ' + v12("800,00"));
    // 100 + 50 - 20 = 130. The 30.00 not compensated is left out because the option for
    // compensated movements only is on by default.
    EXPECT_EQ(l[6], QStringLiteral("Caixa Loja").leftJustified(37) + u' ' + v12("100,00") + u' ' + v12("50,00") + u' ' + v12("20,00") + u' ' + v12("130,00"));
    // An account of a ticked type without movements still has its line.
    EXPECT_EQ(l[7], QStringLiteral("Cheques Pré").leftJustified(37) + u' ' + v12("0,00") + u' ' + QString(26, u' ') + v12("0,00"));
    EXPECT_EQ(l[8], QString(131, u'-'));
    // Column by column, the sum of the account lines: 1000 + 100 before, 50 in, 20 + 200 out,
    // leaving 930.
    EXPECT_EQ(l[9], QString(37, u' ') + v12("1.100,00") + u' ' + v12("50,00") + u' ' + v12("220,00") + u' ' + v12("930,00"));
    // The classes in the order met, compensated movements only.
    EXPECT_EQ(l[11], QStringLiteral("Descricao                                               Entrada        Saida        Saldo"));
    // DESPESAS comes first because the bank is read before the shop and its only movement in the
    // period, the rent, is of that class. The amount joins 200.00 from the bank and 20.00 from the
    // shop.
    EXPECT_EQ(l[13], QStringLiteral("DESPESAS").leftJustified(50) + u' ' + QString(13, u' ') + v12("220,00") + u' ' + v12("-220,00"));
    EXPECT_EQ(l[14], QStringLiteral("VENDAS").leftJustified(50) + u' ' + v12("50,00") + u' ' + QString(13, u' ') + v12("50,00"));
    EXPECT_EQ(l.last(), QString(51, u' ') + v12("50,00") + u' ' + v12("220,00") + u' ' + v12("-170,00"));
}

TEST(FluxoCaixaConta, AnaliticoDeUmaContaComNaoCompensados)
{
    Fluxo f;
    const QStringList l = f.imprime([](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbConta"), QStringLiteral("Caixa Loja"));
        t.marca(QStringLiteral("chkApenasCompensado"), false);
    });
    auto dia = [&f](int n) { return f.d1.addDays(n).toString(QStringLiteral("dd/MM/yy")); };
    // Builds a movement line by columns: date at 0, document at 9, class at 25, history and
    // customer at 38, then the value, the running balance and the mark. Later tests cut lines at
    // these same positions, so a change of layout affects them as well. The history ends in a dash
    // because the customer's name, empty here, follows it.
    auto mov = [&](int n, const char* historico, const char* fc, const char* valor, const char* saldo, const char* tp) {
        return dia(n) + u' ' + QString(15, u' ') + u' ' + QString::fromLatin1(fc).leftJustified(12) + u' ' +
               (QString::fromLatin1(historico) + u'-').leftJustified(65) + u' ' + QString::fromLatin1(valor).rightJustified(11) + u' ' + v12(saldo) + u' ' +
               QString::fromLatin1(tp);
    };
    ASSERT_GE(l.size(), 14);
    EXPECT_EQ(l[3], QStringLiteral("Data     Num.Conta       FC           Descricao                                                            Valor        Saldo Tp"));
    EXPECT_EQ(l[5], QStringLiteral("Caixa Loja").leftJustified(99) + QStringLiteral(" Saldo Anterior:") + QStringLiteral("100,00").rightJustified(13));
    // The running balance starts from the previous balance, not from zero: 100 + 50 = 150, then +
    // 30 = 180, then - 20 = 160. Exits carry a minus sign, and N at the end marks the movement not
    // compensated.
    EXPECT_EQ(l[7], mov(1, "VENDA BALCAO", "VENDAS", "50,00", "150,00", ""));
    EXPECT_EQ(l[8], mov(2, "A COMPENSAR", "VENDAS", "30,00", "180,00", "N"));
    EXPECT_EQ(l[9], mov(3, "CAFE", "DESPESAS", "-20,00", "160,00", ""));
    // The account name is filled with dashes up to 29 columns. Entries are now 50 + 30 = 80, since
    // the movement not compensated was asked for, and 100 + 80 - 20 = 160 agrees with the last
    // running balance.
    EXPECT_EQ(l[11], QStringLiteral("Caixa Loja-------------------") + QStringLiteral("-> SLD.ANTERIOR: ") + v12("100,00") + QStringLiteral("   ENTRADAS: ") +
                         v12("80,00") + QStringLiteral("   SAIDAS: ") + v12("20,00") + QStringLiteral("   TOTAL: ") + v12("160,00"));
    EXPECT_EQ(l[13], QStringLiteral("TOTAL GERAL ------------------> SLD.ANTERIOR: ") + v12("100,00") + QStringLiteral("   ENTRADAS: ") + v12("80,00") +
                         QStringLiteral("   SAIDAS: ") + v12("20,00") + QStringLiteral("   TOTAL: ") + v12("160,00"));
    // The class summary stays on compensated movements.
    EXPECT_TRUE(l.contains(QStringLiteral("VENDAS").leftJustified(50) + u' ' + v12("50,00") + u' ' + QString(13, u' ') + v12("50,00")));
}

TEST(FluxoCaixaConta, ReciboDeSalarioUmPorFolha)
{
    Fluxo f;
    const QStringList l = f.imprime([](Tela& t) {
        // With the staff type ticked and one account per page, the report changes into a salary
        // receipt: another title, a signature line and no class summary.
        t.marca(QStringLiteral("chkTipo5"), true);
        t.marca(QStringLiteral("chkUmPorFolha"), true);
        t.marca(QStringLiteral("chkSaldoAnterior"), false);
    });
    // Four accounts, each on its own page of 87 lines and a footer.
    ASSERT_GT(l.size(), 3 * 88);
    EXPECT_EQ(l[1], QStringLiteral("RECIBO DE SALÁRIO"));
    EXPECT_EQ(l[88 + 1], QStringLiteral("RECIBO DE SALÁRIO"));
    // Footers fall at 87, 88 + 87 and so on: every page is filled up to its full length even when
    // the account has only a few lines.
    EXPECT_TRUE(l[87].startsWith(QStringLiteral("Pagina: 1  ")));
    EXPECT_TRUE(l[88 + 87].startsWith(QStringLiteral("Pagina: 2  ")));
    // The staff account counts its not compensated advance; the previous balance is not read.
    const int func = 3 * 88;
    EXPECT_EQ(l[func + 5], QStringLiteral("Func Joao").leftJustified(99) + QStringLiteral(" Saldo Anterior:") + QStringLiteral("0,00").rightJustified(13));
    EXPECT_TRUE(l[func + 7].contains(QStringLiteral("SALARIO-")));
    EXPECT_EQ(l[func + 7].mid(25, 12), QString(12, u' '));   // no class column on a receipt
    // The advance has status N and the option for compensated movements only was left as it opens,
    // yet the 600,00 is deducted: 500 - 600 = -100.
    EXPECT_TRUE(l.contains(CentralizaTexto(QStringLiteral("TOTAL DE PROVENTOS: 500,00      TOTAL DE DESCONTOS: 600,00      SALDO A RECEBER: -100,00"), 131)));
    EXPECT_TRUE(l.contains(CentralizaTexto(QStringLiteral("Assinatura do Funcionario"), 131)));
    EXPECT_FALSE(l.contains(QStringLiteral("Descricao                                               Entrada        Saida        Saldo")));
}

namespace {

// The four figures of an account in the synthetic line and in the analytic account total, and the
// class summary lines, read from the report's text.
struct FigurasFluxo {
    // Parallel lists: the same index in each is the same account. They hold the printed text, so a
    // comparison also covers the formatting of the amounts.
    QStringList anterior, entradas, saidas, total;
    QStringList classes;
};

// Reads one 12-column amount. The synthetic line leaves a zero blank while the analytic total
// prints it, so a blank is read as 0,00 to make the two comparable.
QString figuraFluxo(const QString& l, int de) { return l.mid(de, 12).trimmed().isEmpty() ? QStringLiteral("0,00") : l.mid(de, 12).trimmed(); }

// Collects the figures in the order of `contas`, whatever the order of the report. An account that
// is not printed adds nothing and raises no failure, so the caller has to check the size of the
// lists.
FigurasFluxo figurasFluxo(const QStringList& linhas, const QStringList& contas, bool sintetico)
{
    FigurasFluxo f;
    for (const QString& nome : contas) {
        for (const QString& l : linhas) {
            if (sintetico && l.startsWith(nome.leftJustified(37) + u' ')) {
                // The name takes 37 columns and a blank, so the amounts begin at 38 and then every
                // 13 columns: 51, 64 and 77.
                f.anterior << figuraFluxo(l, 38);
                f.entradas << figuraFluxo(l, 51);
                f.saidas << figuraFluxo(l, 64);
                f.total << figuraFluxo(l, 77);
            } else if (!sintetico && l.startsWith((nome + QString(29, u'-')).left(29) + QStringLiteral("-> SLD.ANTERIOR: "))) {
                // Here labels stand between the amounts: 29 columns of name and 17 of label put
                // the first at 46, and the wider or narrower labels that follow give 71, 94 and
                // 116.
                f.anterior << figuraFluxo(l, 46);
                f.entradas << figuraFluxo(l, 71);
                f.saidas << figuraFluxo(l, 94);
                f.total << figuraFluxo(l, 116);
            }
        }
    }
    const qsizetype resumo = linhas.indexOf(QStringLiteral("Descricao                                               Entrada        Saida        Saldo"));
    // Skips the heading and the rule under it and takes everything to the end, the total of the
    // classes included. A report without this heading, such as the salary receipt, leaves
    // `classes` empty.
    if (resumo >= 0) f.classes = linhas.mid(resumo + 2);
    return f;
}

} // namespace

// The synthetic report sums on the movements table what the analytic one lists from the movements
// view: for every option the two give each account the same previous balance, entries, exits and
// total, and the same class summary in the same order. Cheques decide a bank account's dates while
// not compensated (a deleted cheque does not), not compensated movements due before the start are
// carried, and deleted, pending and grouped movements stay out.
TEST(FluxoCaixaConta, SinteticoSomaOQueOAnaliticoLista)
{
    Fluxo f;
    const QVariant semConta(QMetaType(QMetaType::Int));
    f.a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (1, 'BANCO', '001')"));
    const int itau = f.a.caixa(QStringLiteral("Banco Itau"), 2);
    f.a.executa(QStringLiteral("UPDATE CXA_CAIXA SET CODBANCO = 1 WHERE CODCAIXA = ?"), {itau});
    // A null status is a live cheque, 'E' a deleted one. The due date matters only for a live
    // cheque.
    const auto cheque = [&](const char* numero, const QDate& vencimento, const char* status) {
        const int id = f.a.cheque(f.cliente, QString::fromLatin1(numero), QStringLiteral("10.00"));
        f.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = ?, STATUS = ? WHERE ID_CHEQUE = ?"),
                    {vencimento, status ? QVariant(QString::fromLatin1(status)) : QVariant(QMetaType(QMetaType::QString)), id});
        return id;
    };
    // Entered before the start, due inside the range: in the range.
    f.classe(f.movimento(itau, "E", "N", "70.00", f.d1.addDays(-20), 2, 0, "CHEQUE NO PRAZO", semConta, cheque("000101", f.d1.addDays(2), nullptr)), 1);
    // Compensated but with no compensation date of its own, so the cheque's due date, the third
    // day of the period, brings in a movement entered 20 days before it.
    f.classe(f.movimento(itau, "E", "C", "45.00", f.d1.addDays(-20), 2, 0, "CHEQUE COMPENSADO", semConta, cheque("000102", f.d1.addDays(3), nullptr)), 2);
    // Entered inside, due after the end: out.
    f.movimento(itau, "E", "N", "33.00", f.d1.addDays(1), 2, 0, "CHEQUE PARA DEPOIS", semConta, cheque("000103", f.d2.addDays(10), nullptr));
    // A deleted cheque leaves the movement's own date.
    f.classe(f.movimento(itau, "E", "C", "12.00", f.d1.addDays(4), 2, 0, "CHEQUE EXCLUIDO", semConta, cheque("000104", f.d2.addDays(40), "E")), 1);
    // Not compensated, due before the start: carried. Compensated with its own date.
    f.movimento(itau, "S", "N", "15.00", f.d1.addDays(-3), 1, 1, "TARIFA ANTIGA");
    // Entered before the period but given a compensation date inside it, so its 8.00 belongs to
    // the exits of the period and not to the previous balance.
    const int compensado = f.movimento(itau, "S", "C", "8.00", f.d1.addDays(-2), 1, 1, "TARIFA COMPENSADA");
    f.a.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET DTCOMPENSACAO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {f.d1.addDays(5), compensado});
    f.classe(compensado, 2);
    // Out whatever the options: deleted, pending, a deposit's member.
    f.movimento(itau, "E", "X", "900.00", f.d1.addDays(2), 1, 0, "EXCLUIDO");
    f.movimento(f.loja, "E", "P", "900.00", f.d1.addDays(2), 1, 0, "PENDENTE");
    const int membro = f.movimento(f.loja, "E", "N", "900.00", f.d1.addDays(2), 1, 0, "NO DEPOSITO");
    // Any value in ID_DEPOSITO marks the movement as grouped; its own id is simply one that is at
    // hand.
    f.a.executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_DEPOSITO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {membro, membro});
    // Two classes first met on one day in two accounts.
    f.classe(f.movimento(f.loja, "S", "C", "5.00", f.d1.addDays(1), 1, 1, "TROCO"), 2);

    // Func Joao is named in all cases although it is printed only when type 5 is ticked, and
    // Cheques Pré is not compared, having no movements in this test.
    const QStringList contas{QStringLiteral("Banco do Brasil"), QStringLiteral("Banco Itau"), QStringLiteral("Caixa Loja"), QStringLiteral("Func Joao")};
    struct Caso {
        const char* nome;
        bool apenasCompensado, funcionario, saldoAnterior;
    };
    for (const Caso& c : {Caso{"apenas compensados", true, false, true}, Caso{"com não compensados", false, false, true},
                          Caso{"com funcionário", true, true, true}, Caso{"sem saldo anterior", false, true, false}}) {
        SCOPED_TRACE(c.nome);
        OpcoesFluxo o;
        o.inicio = f.d1;
        o.fim = f.d2;
        o.tipos = {1, 2, 4};
        if (c.funcionario) o.tipos << 5;
        o.apenasCompensado = c.apenasCompensado;
        o.saldoAnterior = c.saldoAnterior;
        o.emissao = f.hoje;
        // The same options object serves both reports and only this flag changes, so a difference
        // in the figures can come only from the two ways of reading.
        o.sintetico = true;
        const FigurasFluxo s = figurasFluxo(LinhasFluxoCaixa(o), contas, true);
        o.sintetico = false;
        const FigurasFluxo a = figurasFluxo(LinhasFluxoCaixa(o), contas, false);
        // Guards the comparisons below: if the line layout changed and nothing were recognised,
        // empty lists would compare equal and the test would pass without checking anything.
        ASSERT_EQ(s.total.size(), c.funcionario ? 4 : 3);
        EXPECT_EQ(s.anterior, a.anterior);
        EXPECT_EQ(s.entradas, a.entradas);
        EXPECT_EQ(s.saidas, a.saidas);
        EXPECT_EQ(s.total, a.total);
        EXPECT_EQ(s.classes, a.classes);
    }
    // Itaú's analytic lines: compensated first, then the not compensated, each by compensation
    // date (a cheque's due date while it is not compensated).
    OpcoesFluxo so;
    so.inicio = f.d1;
    so.fim = f.d2;
    so.tipos = {2};
    so.codCaixa = itau;
    so.apenasCompensado = false;
    so.emissao = f.hoje;
    QStringList ordem;
    // Each known history is looked for with the dash that follows it in the report, then noted
    // without the dash together with the date printed at the start of the line. CHEQUE PARA DEPOIS
    // is in the search so that it would be noticed if listed.
    for (const QString& l : LinhasFluxoCaixa(so))
        for (const char* h : {"CHEQUE COMPENSADO-", "CHEQUE EXCLUIDO-", "TARIFA COMPENSADA-", "TARIFA ANTIGA-", "CHEQUE NO PRAZO-", "CHEQUE PARA DEPOIS-"})
            if (l.contains(QString::fromLatin1(h))) ordem << QString::fromLatin1(h).chopped(1) + u'@' + l.left(8);
    const auto dia = [&f](int n) { return f.d1.addDays(n).toString(QStringLiteral("dd/MM/yy")); };
    // The last two show that order and printed date differ for movements not compensated. CHEQUE
    // NO PRAZO prints its movement date, 20 days before the start, but comes after TARIFA ANTIGA
    // because it is placed by the cheque's due date, the second day of the period.
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("CHEQUE COMPENSADO@") + dia(3), QStringLiteral("CHEQUE EXCLUIDO@") + dia(4),
                                  QStringLiteral("TARIFA COMPENSADA@") + dia(5), QStringLiteral("TARIFA ANTIGA@") + dia(-3),
                                  QStringLiteral("CHEQUE NO PRAZO@") + dia(-20)}));
    // The figures themselves, once: Itaú with only compensated movements has 45,00 in (its cheque
    // due inside), 12,00 in (the deleted cheque's movement) and 8,00 out.
    OpcoesFluxo o;
    o.inicio = f.d1;
    o.fim = f.d2;
    o.tipos = {2};
    o.sintetico = true;
    o.emissao = f.hoje;
    const FigurasFluxo s = figurasFluxo(LinhasFluxoCaixa(o), contas, true);
    // No single account is chosen, so both banks are read, in the order of `contas`: nothing in
    // and 200,00 out for Banco do Brasil, then 45 + 12 = 57,00 in and 8,00 out for Itaú.
    EXPECT_EQ(s.entradas, (QStringList{QStringLiteral("0,00"), QStringLiteral("57,00")}));
    EXPECT_EQ(s.saidas, (QStringList{QStringLiteral("200,00"), QStringLiteral("8,00")}));
}

// A bank account with more movements than one packet of keys: every movement is listed once, in
// order, and the running balance ends on the account's total.
// A bank account of many movements: each listed once, in date order, with the entries' total.
TEST(FluxoCaixaConta, AnaliticoDeContaBancariaListaCadaMovimentoUmaVez)
{
    Fluxo f;
    const int banco = f.a.caixa(QStringLiteral("Banco Grande"), 2);
    // Inserted by one block on the server instead of 1201 separate statements. MOD(I, 10) spreads
    // the rows over the ten days from the start, so insertion order is not date order, and LPAD
    // gives every row a distinct name of fixed length.
    f.a.executa(QStringLiteral("EXECUTE BLOCK (C INTEGER = ?, D DATE = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1201) DO BEGIN "
                               "INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, TIPO, STATUS, VALOR, DTMOVIMENTO, CODFORMAPAGAMENTO, HISTORICO) "
                               "VALUES (100000 + :I, :C, 'E', 'C', 1, :D + MOD(:I, 10), 1, 'LOTE ' || LPAD(:I, 4, '0')); I = I + 1; END END"),
                {banco, f.d1});
    OpcoesFluxo o;
    o.inicio = f.d1;
    o.fim = f.d2;
    o.tipos = {2};
    o.codCaixa = banco;
    o.emissao = f.hoje;
    o.saldoAnterior = false;
    QStringList lotes;
    QDate anterior;
    bool emOrdem = true;
    for (const QString& l : LinhasFluxoCaixa(o)) {
        if (!l.contains(QStringLiteral("LOTE "))) continue;
        // LOTE, a blank and four digits: nine characters that identify the row.
        lotes << l.mid(l.indexOf(QStringLiteral("LOTE ")), 9);
        // With a two-digit year QDate assumes the 1900s, so a century is added before comparing.
        const QDate dia = QDate::fromString(l.left(8), QStringLiteral("dd/MM/yy")).addYears(100);
        emOrdem = emOrdem && (!anterior.isValid() || anterior <= dia);
        anterior = dia;
    }
    EXPECT_EQ(lotes.size(), 1201);
    // The count alone could hide one row missing and another repeated; together with the number of
    // distinct names it proves that each of the 1201 came out once.
    EXPECT_EQ(QSet<QString>(lotes.begin(), lotes.end()).size(), 1201);
    EXPECT_TRUE(emOrdem);
    const QStringList l = LinhasFluxoCaixa(o);
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const QString& t) {
        // Each row is worth 1, so the entries equal the number of rows. The five blanks are the
        // one after the label and four that pad 1.201,00 to its 12 columns.
        return t.startsWith(QStringLiteral("Banco Grande")) && t.contains(QStringLiteral("ENTRADAS:     1.201,00"));
    }));
}

// The analytic lines name each movement as the movements view does: the live cheque's history and
// customer, else the movement's history and the instalment's customer; the instalment's number
// when the movement has no document; the class's name.
TEST(FluxoCaixaConta, AnaliticoNomeiaComoAVisaoDosMovimentos)
{
    Fluxo f;
    const int ch = f.a.cheque(f.cliente, QStringLiteral("000777"), QStringLiteral("40.00"));
    f.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET HISTORICO = 'CHEQUE DO JOSE', DTVENCIMENTO = ? WHERE ID_CHEQUE = ?"), {f.d1.addDays(2), ch});
    // A deleted cheque with a history of its own. The movement that points to it must fall back on
    // its own history, RECEBIMENTO.
    const int morto = f.a.cheque(f.cliente, QStringLiteral("000778"), QStringLiteral("15.00"));
    f.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET HISTORICO = 'NAO APARECE', STATUS = 'E' WHERE ID_CHEQUE = ?"), {morto});
    const int conta = f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("25.00"), f.hoje);
    // This number must stand in the document column of the movements below that have an instalment
    // and no document.
    f.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = '5501-01' WHERE ID_CONTA = ?"), {conta});
    QList<int> ids;
    auto mov = [&](const QVariant& cheque, const QVariant& idConta, const QVariant& documento, const char* valor) {
        const int id = f.a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        f.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, ID_CONTA, DOCUMENTO, TIPO, STATUS, VALOR, "
                                   "DTMOVIMENTO, CODFORMAPAGAMENTO, HISTORICO, CODFLUXOCAIXA) VALUES (?, ?, ?, ?, ?, 'E', 'N', ?, ?, 1, 'RECEBIMENTO', 1)"),
                    {id, f.banco, cheque, idConta, documento, QString::fromLatin1(valor), f.d1.addDays(1)});
        ids << id;
    };
    const QVariant nenhum(QMetaType(QMetaType::Int));
    // Three combinations: a live cheque together with an instalment, a deleted cheque with its own
    // document, and an instalment alone without a document.
    mov(ch, conta, QVariant(QMetaType(QMetaType::QString)), "40.00");
    mov(morto, nenhum, QStringLiteral("DOC-9"), "15.00");
    mov(nenhum, conta, QVariant(QMetaType(QMetaType::QString)), "25.00");
    OpcoesFluxo o;
    o.inicio = f.d1;
    o.fim = f.d2;
    o.tipos = {2};
    o.codCaixa = f.banco;
    o.emissao = f.hoje;
    o.apenasCompensado = false;
    const QStringList linhas = LinhasFluxoCaixa(o);
    for (int id : ids) {
        // The view serves as the reference for each line. Only the part after the date is
        // compared, from column 9: document in 15, class in 12, history and customer in 65.
        QSqlQuery v = f.a.sys.Executa(QStringLiteral("SELECT NUMDOCUMENTO, FLUXOCAIXA, HISTORICO, NOMECLIFOR FROM VW_CAIXAMOVIMENTOCOMPLETO "
                                                     "WHERE ID_CAIXAMOVIMENTO = ?"),
                                      {id});
        ASSERT_TRUE(v.next());
        // Not compensated lines show the movement date; the rest of the line as the view names it.
        const QString meio = v.value(0).toString().trimmed().leftJustified(15) + u' ' + v.value(1).toString().trimmed().leftJustified(12) + u' ' +
                             (v.value(2).toString().trimmed() + u'-' + v.value(3).toString().trimmed()).leftJustified(65);
        EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [&](const QString& l) { return l.mid(9, meio.size()) == meio; }))
            << meio.toStdString() << "\n" << linhas.join(u'\n').toStdString();
    }
    // Fixed texts beside the comparison with the view, which alone would not notice both sides
    // being wrong in the same way.
    EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.contains(QStringLiteral("CHEQUE DO JOSE-JOSE PEREIRA")); }));
    EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.contains(QStringLiteral("5501-01")); }));
}

// A long analytic flow opens its preview on the first page while later accounts are still to be
// read; the whole report reaches the preview and the report file once the preview takes the rest.
TEST(FluxoCaixaConta, AnaliticoAbreNaPrimeiraPaginaEnquantoLeAsOutrasContas)
{
    Fluxo f;
    f.a.executa(QStringLiteral("EXECUTE BLOCK (C INTEGER = ?, D DATE = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 400) DO BEGIN "
                               "INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, TIPO, STATUS, VALOR, DTMOVIMENTO, CODFORMAPAGAMENTO, HISTORICO) "
                               "VALUES (200000 + :I, :C, 'E', 'C', 1, :D + MOD(:I, 10), 1, 'LOTE ' || LPAD(:I, 4, '0')); I = I + 1; END END"),
                {f.banco, f.d1});
    // These two record the output and the preview instead of showing them, so they have to exist
    // before the menu call that prints.
    SaidaGravada saida;
    PreviaGravada previa;
    QPlainTextEdit* processamento = nullptr;
    QString naAbertura;
    // Called at the moment the preview opens. The layout must still be unfinished then, and the
    // progress text is copied at once because it goes on growing while the rest is read.
    previa.aoAbrir = [&](const Relatorio::DiagramacaoProgressiva& dg) {
        EXPECT_FALSE(dg.terminada());
        if (processamento) naAbertura = processamento->toPlainText();
    };
    f.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Found while the options dialog is open and used by the hook above, which runs during the
        // print click, when that dialog is still alive.
        processamento = t.janela()->findChild<QPlainTextEdit*>(QStringLiteral("mmProcessamento"));
        t.digita(QStringLiteral("dtpInicial"), f.d1.toString(QStringLiteral("dd/MM/yyyy")));
        t.digita(QStringLiteral("dtpFinal"), f.d2.toString(QStringLiteral("dd/MM/yyyy")));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    f.a.dialogos.naJanela([&](QDialog& j) {
        // The preview window as it shows itself.
        auto& v = static_cast<TformRelVideo&>(j);
        // The test replaces the running of the window, so the two events that load and show the
        // report are called by hand, in the order in which a real window receives them.
        v.FormShow();
        v.FormActivate();
        return 0;
    });
    f.principal.menu({QStringLiteral("Caixa"), QStringLiteral("Relatórios"), QStringLiteral("Fluxo de Caixa")});

    // One preview, opened when a single page was ready. If all accounts were read first, the
    // number here would be higher.
    ASSERT_EQ(previa.paginasNaAbertura, std::vector<int>{1});
    EXPECT_TRUE(naAbertura.contains(QStringLiteral("Verificando Conta: Banco do Brasil")));
    EXPECT_FALSE(naAbertura.contains(QStringLiteral("Verificando Conta: Func Joao"))) << naAbertura.toStdString();
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList arquivo = TformRelVideo::lerArquivoRelatorio();
    // The file must hold every row and, as checked below, the closing total, even though the
    // preview opened long before they were read.
    EXPECT_EQ(std::count_if(arquivo.begin(), arquivo.end(), [](const QString& l) { return l.contains(QStringLiteral("LOTE ")); }), 400);
    EXPECT_GT(saida.previas[0].quantidade(), 1);
    EXPECT_TRUE(std::any_of(arquivo.begin(), arquivo.end(), [](const QString& l) { return l.startsWith(QStringLiteral("TOTAL GERAL ---")); }));
}

// A bank account lists its compensated movements by compensation date, whichever date that is: the
// compensation's, the live cheque's due date or the movement's own. The lines are the movements
// view's compensated rows of the period, in the order of its compensation date, whatever the
// movement dates, and the not compensated ones follow.
TEST(FluxoCaixaConta, AnaliticoDeBancoPelaDataDeCompensacaoDeCadaTipo)
{
    Fluxo f;
    const int banco = f.a.caixa(QStringLiteral("Banco Datas"), 2);
    const QVariant nenhum(QMetaType(QMetaType::Int));
    const QVariant semData(QMetaType(QMetaType::QDate));
    // Unlike `movimento`, takes the compensation date as a parameter, since that date and its
    // absence are what is being tested.
    auto mov = [&](const char* historico, const char* status, const QDate& movimento, const QVariant& compensacao, const QVariant& cheque) {
        const int id = f.a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        f.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, TIPO, STATUS, VALOR, DTMOVIMENTO, DTCOMPENSACAO, "
                                   "CODFORMAPAGAMENTO, HISTORICO) VALUES (?, ?, ?, 'E', ?, 1, ?, ?, 1, ?)"),
                    {id, banco, cheque, QString::fromLatin1(status), movimento, compensacao, QString::fromLatin1(historico)});
    };
    auto cheque = [&](const char* numero, const QDate& vencimento, bool vivo) {
        const int ch = f.a.cheque(f.cliente, QString::fromLatin1(numero), QStringLiteral("1.00"));
        f.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = ?, STATUS = ? WHERE ID_CHEQUE = ?"),
                    {vencimento, vivo ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("E")), ch});
        return ch;
    };
    const QDate d1 = f.d1;
    // From here on each line covers one source of the date. Five fall in the period, in the order
    // 2, 4, 5, 6 and 10 days after its start, which differs from the order of insertion and of the
    // movement dates. The two DEPOIS lines fall after its end although they were moved inside it.
    mov("COMPENSADO NO FIM", "C", d1.addDays(-20), f.d2, nenhum);                  // moved long before, compensated in the period
    mov("COMPENSADO DEPOIS", "C", d1.addDays(1), f.d2.addDays(3), nenhum);         // moved in the period, compensated after it
    mov("DATA PROPRIA", "C", d1.addDays(4), semData, nenhum);
    mov("CHEQUE NO PERIODO", "C", d1.addDays(-40), semData, cheque("000901", d1.addDays(2), true));
    mov("CHEQUE VENCE DEPOIS", "C", d1.addDays(3), semData, cheque("000902", f.d2.addDays(30), true));
    mov("CHEQUE EXCLUIDO", "C", d1.addDays(6), semData, cheque("000903", f.d2.addDays(30), false));   // dated by the movement
    // Has both a compensation date, inside the period, and a live cheque due after it: the
    // movement's own compensation date wins.
    mov("CHEQUE COMPENSADO", "C", d1.addDays(-5), d1.addDays(5), cheque("000904", f.d2.addDays(9), true));
    mov("ESPERA ANTIGA", "N", d1.addDays(-30), semData, nenhum);
    mov("ESPERA NO PERIODO", "N", d1.addDays(1), semData, nenhum);
    OpcoesFluxo o;
    o.inicio = d1;
    o.fim = f.d2;
    o.tipos = {2};
    o.codCaixa = banco;
    o.emissao = f.hoje;
    o.apenasCompensado = false;
    QStringList listados;
    for (const QString& l : LinhasFluxoCaixa(o))
        if (l.size() > 100 && l.at(2) == u'/') listados << l.mid(38, 65).section(u'-', 0, 0) + u' ' + l.left(8);
    QStringList esperados;
    QSqlQuery v = f.a.sys.Executa(QStringLiteral("SELECT HISTORICO, DTCOMPENSACAO2 FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE CODCAIXA = ? AND LETRASTATUS = 'C' "
                                                 "AND DTCOMPENSACAO2 BETWEEN ? AND ? ORDER BY DTCOMPENSACAO2, ID_CAIXAMOVIMENTO"),
                                  {banco, d1, f.d2});
    while (v.next()) esperados << v.value(0).toString().trimmed() + u' ' + v.value(1).toDate().toString(QStringLiteral("dd/MM/yy"));
    // Movements not compensated are added by hand, because the query above reads only status C.
    // They print their movement date, and the older one is listed although it lies 30 days before
    // the start.
    esperados << QStringLiteral("ESPERA ANTIGA ") + d1.addDays(-30).toString(QStringLiteral("dd/MM/yy"))
              << QStringLiteral("ESPERA NO PERIODO ") + d1.addDays(1).toString(QStringLiteral("dd/MM/yy"));
    // Makes sure the reference itself is complete; otherwise a view that returned too little could
    // agree with a report that listed too little.
    EXPECT_EQ(esperados.size(), 7);   // the five compensated in the period, the two waiting
    EXPECT_EQ(listados, esperados);
}
