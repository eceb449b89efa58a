/*
 * Builds three cash reports as lists of text lines (daily financial movement, receipts summary,
 * cash flow) and sends such lists to the printer port or to the on-screen viewer. The first two
 * work in two steps: a function that queries and sums into a plain structure, then one that lays
 * the structure out without touching the database. The cash flow is produced in packets instead:
 * FluxoCaixa keeps its position in an Estado between calls, opening an account, listing its
 * movements and closing it before the next, with the totals last. Its lines gather in a
 * TextoFluxo, which counts them to break pages, and the caller takes them away after each call.
 * That form suits MostraArquivoEmPacotes, whose reader adds lines and tells whether more will
 * follow.
 */
#include "finance/RelatoriosCaixa.h"

#include "finance/LivroCaixa.h"
#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formRelVideo.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Formatacao.h"
#include "platform/core/Texto.h"
#include "platform/devices/Portas.h"
#include "platform/ui/Dialogos.h"

#include <QHash>
#include <QPlainTextEdit>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace RelatoriosCaixa {

namespace {

const QChar Macron(0x00AF);   // character 175 of the Windows code page

QString valor(Currency v, int largura) { return PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#,##0.00"), v), largura); }

Currency soma(const QString& sql, const QVariantList& valores)
{
    // The statement must give its sum in the first column of the first row; a statement that
    // returns no row counts as zero.
    QSqlQuery q = dmSYS->Executa(sql, valores);
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

// The statements also go to the main window's query log, as the support staff read them there.
void registra(const QString& sql)
{
    // Nothing is logged when the main window or its memo does not exist, so the reports can run
    // without them.
    if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->appendPlainText(sql + QStringLiteral("\n---------------------"));
}

void avisa(const std::function<void(const QString&)>& passo, const char* texto)
{
    // The progress callback is optional, and calling an empty std::function would throw.
    if (passo) passo(QString::fromUtf8(texto));
}

} // namespace

int EscolheSaida()
{
    // The answer is the position of the chosen button: 1 for the matrix printer, 2 for the screen,
    // 3 for the inkjet or laser.
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"), QStringLiteral("Imp.Matricial"),
                                     QStringLiteral("Vídeo"), QStringLiteral("J.Tinta/Laser"));
    // Other answers become 0, meaning no choice. Imprime takes whatever is neither 1 nor 2 as the
    // third button, so a caller has to stop on 0 itself.
    return r >= 1 && r <= 3 ? r : 0;
}

bool Imprime(QWidget* dono, int saida, const QStringList& linhas)
{
    // Two of the three outputs go through the viewer and differ only in its mode: 2 gives "V", 3
    // gives "I80". Only 1 writes straight to the port.
    if (saida != 1) return MostraArquivo(dono, linhas, saida == 2 ? QStringLiteral("V") : QStringLiteral("I80"));
    try {
        QByteArray bytes;
        // The whole text is encoded into one buffer before the port is touched, with CR LF after
        // each line, the last one included.
        for (const QString& l : linhas) bytes += Codificacao::paraWindows1252(l) + "\r\n";
        Portas::envia(QStringLiteral("LPT1"), bytes);
        return true;
    } catch (const std::runtime_error& e) {
        Dialogos::MostraErro(QStringLiteral("Não foi possível gravar em LPT1:\n%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

bool MostraArquivo(QWidget* dono, const QStringList& linhas, const QString& modo)
{
    // The file is written before the viewer opens. If that fails, the user gets the message, the
    // viewer is not shown and the result is false.
    const QString destino = QStringLiteral("C:\\REL.TXT");
    try {
        QByteArray bytes;
        for (const QString& l : linhas) bytes += Codificacao::paraWindows1252(l) + "\r\n";
        Portas::envia(destino, bytes);
    } catch (const std::runtime_error& e) {
        Dialogos::MostraErro(QStringLiteral("Não foi possível gravar em %1:\n%2").arg(destino, QString::fromUtf8(e.what())));
        return false;
    }
    TformRelVideo video(dono);
    video.Modo = modo;
    video.Linhas = linhas;
    Dialogos::Modal(video);
    return true;
}

void MostraArquivoEmPacotes(QWidget* dono, std::function<bool(QStringList&)> leitor, int largura, const QString& modo)
{
    const QString destino = QStringLiteral("C:\\REL.TXT");
    // A std::function needs a copyable callable, and its copies must all add to the same text; the
    // shared pointer gives both.
    auto bytes = std::make_shared<QByteArray>();
    TformRelVideo video(dono);
    video.Modo = modo;
    video.LarguraContinuacao = largura;
    video.Continuacao = [leitor = std::move(leitor), bytes, destino](QStringList& linhas) {
        // The reader appends to the list it is given, which may already hold earlier lines. Only
        // those from this index on are new, so no line is encoded twice.
        const qsizetype antes = linhas.size();
        const bool mais = leitor(linhas);
        for (qsizetype i = antes; i < linhas.size(); ++i) *bytes += Codificacao::paraWindows1252(linhas[i]) + "\r\n";
        // The file needs the whole report, so it is written in the call where the reader reports
        // the end. The last packet is already in the buffer by then, because its lines are encoded
        // before this test.
        if (!mais) {
            try {
                Portas::envia(destino, *bytes);
            } catch (const std::runtime_error& e) {
                // A failed write is only reported: the lines stay in the list and the end of the
                // report is still returned to the viewer.
                Dialogos::MostraErro(QStringLiteral("Não foi possível gravar em %1:\n%2").arg(destino, QString::fromUtf8(e.what())));
            }
            bytes->clear();
        }
        return mais;
    };
    Dialogos::Modal(video);
}

// --- daily financial movement ---------------------------------------------------------------------

MovimentoFinanceiro LeMovimentoFinanceiro(const QDate& s, const QDate& e, bool comPagamentos, const std::function<void(const QString&)>& passo)
{
    // The parameter's second family of views; the payments always read the first.
    // The parameter's second family of views; the payments always read the first.
    const bool segunda = PegaParametroOuVazio(QStringLiteral("CX_CAIXAMOVIMENTO")).Texto().trimmed() == QLatin1String("2");
    // Within this function the chosen view serves only the extra sum for account 5 near the end.
    const QString completo = segunda ? QStringLiteral("VW_CAIXAMOVIMENTOCOMPLETO2") : QStringLiteral("VW_CAIXAMOVIMENTOCOMPLETO");
    MovimentoFinanceiro m;
    avisa(passo, "Totalizando Venda à vista...");
    // One pass splits the cash received by comparing issue and due dates: 100.00 issued and due on
    // the same day goes to the first sum, 40.00 due on another day to the second. A row missing
    // either date makes both comparisons unknown and enters neither sum.
    QSqlQuery contas = dmSYS->Executa(QStringLiteral("SELECT SUM(IIF(DTEMISSAO = DTVENCIMENTO, VALORPAGO, 0)), SUM(IIF(DTEMISSAO <> DTVENCIMENTO, VALORPAGO, 0)) "
                                                     "FROM VW_CONTAS WHERE TIPO = 'R' AND ESPECIE = 'DINHEIRO' AND DTPAGAMENTO BETWEEN ? AND ?"),
                                      {s, e});
    if (contas.next()) {
        m.vendasVista = MoedaDe(contas.value(0));
        m.recebimentos = MoedaDe(contas.value(1));
    }
    avisa(passo, "Totalizando Recebimentos...");
    // The period's movements read once from the tables (the movements view joins a dozen tables
    // for every row): cheques, cards, other receipts, exits and the payments' lines are each the
    // sum or the list of the rows its line of the report defines.
    QHash<int, QString> tipoDaConta;
    // The type names are loaded once, so the loop below needs no join. An account without a type
    // gets an empty name, which fails the "CHEQUE" and "CART" tests.
    QSqlQuery tipos = dmSYS->Executa(QStringLiteral("SELECT C.CODCAIXA, T.NOME FROM CXA_CAIXA C LEFT JOIN CXA_TIPOCAIXA T ON T.CODTIPOCAIXA = C.CODTIPOCAIXA"));
    while (tipos.next()) tipoDaConta.insert(tipos.value(0).toInt(), tipos.value(1).toString().trimmed());
    const ComandoLivro dia = LinhasDoPeriodo(s, e);
    // LinhasDoPeriodo supplies both the FROM part and its values, and this statement adds no
    // parameter of its own. The row order matters too: the payments are stored and later printed
    // in the order read.
    QSqlQuery linhas = dmSYS->Executa(QStringLiteral("SELECT LETRASTATUS, CODCAIXA, OBSTRANSF, TIPOOPERACAO, TIPO, FORMAPAGTO, ESPECIE, ID_CONTA, ID_CHEQUE, "
                                                "HISTORICO, VALORREAL, NOMECLIFOR") +
                                     dia.de() + QStringLiteral(" ORDER BY DTMOVIMENTO, ID_CAIXAMOVIMENTO"),
                                 dia.valores);
    linhas.setForwardOnly(true);
    avisa(passo, "Totalizando Cheques do dia...");
    while (linhas.next()) {
        const QString letra = linhas.value(0).toString().trimmed();
        // A movement with the letter X, T or E adds to none of the sums below.
        const bool viva = letra != QLatin1String("X") && letra != QLatin1String("T") && letra != QLatin1String("E");
        const QString tipoCaixa = tipoDaConta.value(linhas.value(1).toInt());
        // Null is tested apart because toInt() turns it into 0, which is itself an operation code.
        // The tests below treat them differently: an exit without operation is a payment, one with
        // operation 0 is not.
        const bool semOperacao = linhas.value(3).isNull();
        const int operacao = linhas.value(3).toInt();
        const bool entrada = linhas.value(4).toString().trimmed() == QLatin1String("ENTRADA");
        const Currency valor = MoedaDe(linhas.value(10));
        // Any one of the three conditions makes it a cheque, and the row is added once even if
        // several hold. This and the following tests are independent, so the same movement may
        // also count on another line of the report.
        if (viva && ((tipoCaixa.contains(QLatin1String("CHEQUE")) && linhas.value(2).toString().contains(QLatin1String("TRANSF.PARA"))) ||
                     (!semOperacao && operacao == 6 && entrada) || (!semOperacao && operacao == OperacaoCaixa::DescontoCheques)))
            m.cheques += valor;
        if (viva && linhas.value(5).toString().trimmed() == QLatin1String("DEB CONTA CORRENTE") && tipoCaixa.contains(QLatin1String("CART")))
            m.cartoes += valor;
        const QString historico = linhas.value(9).toString().trimmed();
        // Other receipts are cash entries of operation 0 tied to neither a bill nor a cheque. The
        // two transfer histories are left out because they move money between accounts and bring
        // none in.
        if (viva && entrada && !semOperacao && operacao == 0 && linhas.value(6).toString().trimmed() == QLatin1String("DINHEIRO") && linhas.value(7).isNull() &&
            linhas.value(8).isNull() && historico != QLatin1String("TRANSF.CHQ.ENTRE CAIXAS") && historico != QLatin1String("TRANSF.CARTAO ENTRE CAIXAS"))
            m.outros += valor;
        // Exits with no operation count, and so do those with a code other than 0, 2 and 4: null
        // and 6 are added, 0 is not. The payment list is filled under this same condition, so its
        // values add up to m.saidas.
        if (viva && !entrada && (semOperacao || (operacao != 0 && operacao != 2 && operacao != 4))) {
            m.saidas += valor;
            if (comPagamentos)
                m.pagamentos.append({linhas.value(1).toInt(), linhas.value(6).toString().trimmed(), historico, linhas.value(11).toString().trimmed(), valor});
        }
    }
    // The single pass above has already produced these figures, so the three messages follow each
    // other with no work between them.
    avisa(passo, "Totalizando Cartões do dia...");
    avisa(passo, "Totalizando Outros Recebimentos...");
    avisa(passo, "Totalizando Pagamentos...");
    // The balances: compensated and not compensated movements up to the end date, account by
    // account on the movements table (the view would join a dozen tables for every movement ever
    // made). An account whose movements up to the date are all dead still has its line, at zero.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.NOME, C.CODCAIXA, C.NOME, C.CODBANCO FROM CXA_CAIXA C "
                                                "LEFT JOIN CXA_TIPOCAIXA T ON T.CODTIPOCAIXA = C.CODTIPOCAIXA "
                                                "WHERE C.ATIVO = 'S' AND C.MOVIMENTOFINANCEIRO = 'S' ORDER BY T.NOME, C.NOME"));
    avisa(passo, "Totalizando Saldos Caixa/Banco...");
    QList<SaldoConta> todas;
    while (q.next()) {
        const SaldoVivo saldo = SaldoVivoAte(q.value(1).toInt(), !q.value(3).isNull(), e);
        // An account with no movement at all up to the end date gets no line. The query's order by
        // type and name is kept, and the layout relies on it to print each type as one group.
        if (saldo.movimentos > 0) todas.append({q.value(0).toString().trimmed(), q.value(2).toString().trimmed(), q.value(1).toInt(), saldo.saldo});
    }
    avisa(passo, "Totalizando Saldos Cartão/Cheques...");
    for (SaldoConta& c : todas) {
        // The account goes to one of two lists by the exact name of its type; an account of
        // another type appears in neither.
        if (c.tipo == QLatin1String("BANCO") || c.tipo == QLatin1String("CAIXA")) {
            m.disponivel << c;
        } else if (c.tipo == QStringLiteral("CHEQUE-PRÉ") || c.tipo == QStringLiteral("CARTÃO")) {
            // For this account the movements with the letter F dated after the end of the period
            // are added on top of the balance up to that date.
            if (c.codCaixa == 5)
                c.saldo += soma(QStringLiteral("SELECT SUM(VALORREAL) FROM %1 WHERE CODCAIXA = 5 AND DTMOVIMENTO > ? AND LETRASTATUS = 'F'").arg(completo),
                                {e});
            m.naoDisponivel << c;
        }
    }
    if (comPagamentos) avisa(passo, "Filtrando Pagamentos...");
    return m;
}

QStringList LinhasMovimentoFinanceiro(const MovimentoFinanceiro& m, const QString& empresa, const QDate& s, const QDate& e, const QDate& emissao,
                                      bool comPagamentos, int linhasPagina, bool rodapeExtra)
{
    auto d10 = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    auto v = [](Currency c) { return valor(c, 14); };
    QStringList l;
    int pagina = 1;
    // Lines of the current page, the footer closing it.
    int naPagina = 0;
    // The height of the current page is known only through this counter, so every line that takes
    // room on the page goes through here.
    auto poe = [&](const QString& t) {
        l << t;
        ++naPagina;
    };
    // Fills the page with blank lines and adds the footer after them, outside the count. With
    // linhasPagina at 60 and 57 lines written, 3 blanks and the footer follow, 61 lines in all, or
    // 63 with the extra footer. The counter is left as it is: whoever starts another page resets
    // it.
    auto fechaPagina = [&] {
        while (naPagina < linhasPagina) poe(QString());
        l << QStringLiteral("Pagina: ") + PreencheEspacosDireita(QString::number(pagina), 3) + QString(50, u' ') + QStringLiteral("Emissao: ") + d10(emissao);
        if (rodapeExtra) l << QStringLiteral(" ") << QStringLiteral(" ");
    };
    poe(empresa);
    poe(QStringLiteral("MOVIMENTO FINANCEIRO: ") + d10(s) + QStringLiteral(" a ") + d10(e));
    poe(QString(80, Macron));
    poe(QStringLiteral("Total de Vendas a Vista do dia..:") + v(m.vendasVista));
    poe(QStringLiteral("Total de Recebimentos do dia....:") + v(m.recebimentos));
    poe(QStringLiteral("Total de Cheques do dia.........:") + v(m.cheques));
    poe(QStringLiteral("Total de Cartoes do dia.........:") + v(m.cartoes));
    poe(QStringLiteral("Total de Outros Recebimentos....:") + v(m.outros));
    poe(QStringLiteral("                           TOTAL:") + v(m.totalEntradas()));
    poe(QStringLiteral(" "));
    poe(QStringLiteral("Total Saida/Pagamentos do dia...:") + v(m.saidas));
    poe(QStringLiteral(" "));
    // Prints one list of balances with a total per type. Accounts of 100 and 50 under BANCO and 30
    // under CAIXA give a total of 150, a total of 30 and a general total of 180. The accounts of a
    // type must be adjacent, as a change of type is what closes a group.
    auto lista = [&](const char* titulo, const QList<SaldoConta>& contas) {
        poe(QString(80, u'_'));
        poe(QString::fromLatin1(titulo));
        poe(QString(80, Macron));
        QString grupo;
        Currency doGrupo, daLista;
        bool primeiro = true;
        for (const SaldoConta& c : contas) {
            if (primeiro || c.tipo != grupo) {
                // A new group first closes the one before it; the first group has none to close.
                if (!primeiro) poe(QStringLiteral("                      TOTAL:    ") + v(doGrupo));
                // Groups are compared by the stored type and printed without accents, in capitals.
                // The underline takes the length of the printed name.
                const QString nome = TiraAcentos(c.tipo).toUpper();
                poe(nome);
                poe(QString(nome.size(), Macron));
                grupo = c.tipo;
                doGrupo = Currency();
                primeiro = false;
            }
            poe(PreencheEspacosDireita(TiraAcentos(c.nome).toUpper(), 30) + QStringLiteral("  ") + v(c.saldo));
            doGrupo += c.saldo;
            daLista += c.saldo;
        }
        // The last group is closed here, as no later type closes it. An empty list sums to zero
        // and shows just its heading.
        if (!daLista.isZero()) {
            poe(QStringLiteral("                      TOTAL:    ") + v(doGrupo));
            poe(QStringLiteral("                TOTAL GERAL:    ") + v(daLista));
        }
    };
    lista("SALDO A VISTA DISPONIVEL", m.disponivel);
    lista("SALDO NAO DISPONIVEL", m.naoDisponivel);
    if (comPagamentos) {
        auto bloco = [&] {
            poe(QString(80, u'_'));
            poe(QStringLiteral("SAIDA/PAGAMENTOS EFETUADOS"));
            poe(QString(80, Macron));
            poe(QStringLiteral("Cx Especie      Historico                                                Valor"));
        };
        bloco();
        for (const Pagamento& p : m.pagamentos) {
            // Pages are broken in this loop alone. With 60 lines per page, the break comes once 57
            // are written, so after the last payment there is still room for the total of the
            // exits.
            if (naPagina > linhasPagina - 4) {
                fechaPagina();
                ++pagina;
                // The footer is not part of the count, and the new page starts again with the
                // company and the column headings.
                naPagina = 0;
                poe(empresa);
                bloco();
            }
            // The widths are 2, 12, 49 and 14 with three single spaces, 80 columns in all. The
            // history and the name share one field.
            poe(QStringLiteral("%1").arg(p.codCaixa, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') + PreencheEspacosDireita(p.especie, 12) +
                QLatin1Char(' ') + PreencheEspacosDireita(p.historico + QLatin1Char('-') + p.nomeCliFor, 49) + QLatin1Char(' ') + v(p.valor));
        }
        // The label is padded to 66 columns so that the 14 of the amount end at column 80, under
        // the values of the list.
        if (!m.saidas.isZero()) poe(PreencheEspacosEsquerda(QStringLiteral("TOTAL DAS SAIDAS:"), 66) + v(m.saidas));
    }
    fechaPagina();
    return l;
}

// --- receipts summary ----------------------------------------------------------------------------

ResumoRecebimento LeResumoRecebimento(const QDate& s, const QDate& e, const std::function<void(const QString&)>& passo)
{
    ResumoRecebimento r;
    // This text ends in AND on purpose: the two statements below complete it with different
    // conditions and take the same two dates first.
    const QString dinheiro = QStringLiteral("SELECT SUM(C.VALORPAGO) AS TOTAL FROM VW_CONTAS C WHERE C.DTPAGAMENTO >= ? AND C.DTPAGAMENTO <= ? "
                                            "AND C.ESPECIE = 'DINHEIRO' AND NOT C.DTPAGAMENTO IS NULL AND ");
    avisa(passo, "Totalizando recebimento em dinheiro...");
    const QString a = dinheiro + QStringLiteral("TIPO = 'R'");
    const QString b = dinheiro + QStringLiteral("(C.CODTIPODOCUMENTO = ?)");
    const int notaCredito = PegaParametroInteiro(QStringLiteral("VE_NOTACREDITO"));
    // Cash receipts less the cash paid under the document type set in VE_NOTACREDITO: 1,000.00
    // received with 150.00 of that type gives 850.00.
    r.dinheiro = soma(a, {s, e}) - soma(b, {s, e, notaCredito});
    avisa(passo, "Totalizando cartões compensados...");
    const QString cartoes = QStringLiteral("SELECT SUM(C.VALORPAGO) AS TOTAL FROM VW_CONTAS C "
                                           "LEFT OUTER JOIN CXA_CAIXAMOVIMENTO CX ON CX.ID_CONTA = C.ID_CONTA AND CX.STATUS = 'C' "
                                           "WHERE CX.DTCOMPENSACAO >= ? AND CX.DTCOMPENSACAO <= ? AND (C.CODESPECIE = 3 OR C.CODESPECIE = 4) AND C.TIPO = 'R'");
    // Cards are dated by the compensation of their cash movement and not by the payment of the
    // bill, so a card paid before the period but compensated within it is included.
    r.cartoes = soma(cartoes, {s, e});
    avisa(passo, "Totalizando cheques compensados...");
    // Reversed movements (and their reversals) leave the cheque counted once, as its live movement.
    const QString cheques = QStringLiteral("SELECT SUM(CH.VALOR) AS TOTAL, SUM(CXA.VALORTROCO) AS TROCO FROM VW_CHEQUES CH "
                                           "LEFT OUTER JOIN CXA_CAIXAMOVIMENTO CXA ON CXA.ID_CHEQUE = CH.ID_CHEQUE AND CXA.STATUS NOT IN ('T', 'E', 'X') "
                                           "WHERE (CH.DTCOMPENSADO >= ? AND CH.DTCOMPENSADO <= ? AND NOT CH.DTCOMPENSADO IS NULL) AND CH.TIPO = 'R'");
    QSqlQuery q = dmSYS->Executa(cheques, {s, e});
    // The change recorded on the movement is taken off the cheque's value: a cheque of 100.00 with
    // 20.00 of change counts as 80.00. The state test sits in the join, so a cheque without a live
    // movement still counts, with nothing taken off.
    if (q.next()) r.cheques = MoedaDe(q.value(0)) - MoedaDe(q.value(1));
    // The log receives the text with its parameter marks, without the values bound to them.
    for (const QString& sql : {a, b, cartoes, cheques}) registra(sql);
    return r;
}

QStringList LinhasResumoRecebimento(const ResumoRecebimento& r, const QString& empresa, const QDate& s, const QDate& e)
{
    auto d10 = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    auto v = [](Currency c) { return valor(c, 15); };
    // The summary is a fixed list of twelve lines with no paging or footer; amounts at zero are
    // printed too.
    return {empresa,
            QStringLiteral("RESUMO RECEBIMENTO: ") + d10(s) + QStringLiteral(" a ") + d10(e),
            QString(80, Macron),
            QStringLiteral("RECEBIMENTO EM DINHEIRO: ") + v(r.dinheiro),
            QStringLiteral(" "),
            QStringLiteral("CARTOES COMPENSADOS....: ") + v(r.cartoes),
            QStringLiteral(" "),
            QStringLiteral("CHEQUES COMPENSADOS....: ") + v(r.cheques),
            QStringLiteral(" "),
            QStringLiteral("TOTAL DO RECEBIMENTO...: ") + v(r.total()),
            QStringLiteral(" "),
            QString(80, Macron)};
}

} // namespace RelatoriosCaixa

namespace RelatoriosCaixa {

namespace {

// The report as it is written, with its page count and footers.
class TextoFluxo {
public:
    // Lines of a page before its footer. The footer is added outside the count, so a full page
    // takes one line more.
    static constexpr int Pagina = 87;
    TextoFluxo(const OpcoesFluxo& o) : m_o(o) {}
    QStringList linhas;
    bool dentroDaConta = false;   // a salary receipt's page breaks without the footer
    void poe(const QString& t)
    {
        linhas << t;
        ++m_conta;
    }
    int conta() const { return m_conta; }
    // Opens a new page when the current one is nearly full, and must be called before the line
    // that needs the room. At 84 lines it adds 3 blanks up to 87, then the footer, then the five
    // heading lines, leaving the count at 5.
    void confere()
    {
        if (m_conta <= Pagina - 4) return;
        // The first call finds no page open and writes only the heading. Later calls close the
        // page with the number it was given when it was opened.
        if (m_pagina > 0) {
            while (m_conta < Pagina) poe(QString());
            // The blank line takes the footer's place, so the sheets keep the same height.
            if (m_o.umPorFolha && dentroDaConta)
                linhas << QStringLiteral(" ");
            else
                linhas << QStringLiteral("Pagina: ") + PreencheEspacosDireita(QString::number(m_pagina), 3) + QString(50, u' ') +
                              QStringLiteral("Emissao: ") + m_o.emissao.toString(QStringLiteral("dd/MM/yyyy"));
        }
        // The count restarts before the heading because the heading's own lines are part of the
        // new page.
        m_conta = 0;
        poe(m_o.empresa);
        poe(m_o.umPorFolha ? QStringLiteral("RECIBO DE SALÁRIO") : QStringLiteral("Fluxo de Caixa"));
        poe(QStringLiteral(" "));
        poe(m_o.sintetico ? QStringLiteral("Descricao                             Sld.Anterior      Entrada        Saida        Saldo")
                          : QStringLiteral("Data     Num.Conta       FC           Descricao                                                            Valor        Saldo Tp"));
        poe(QStringLiteral("   "));
        ++m_pagina;
    }

private:
    // A reference and not a copy: the options must outlive this object.
    const OpcoesFluxo& m_o;
    int m_conta = 1000;   // above the page: the first account opens a page
    int m_pagina = 0;
};

QString dir(Currency v, int n) { return PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#,##0.00"), v), n); }
QString esq(const QString& t, int n) { return PreencheEspacosDireita(t, n); }
// Exits are summed with their negative sign throughout the cash flow; this gives the positive
// amount to print or subtract.
Currency abs(Currency v) { return v < Currency() ? -v : v; }

// One class's totals over all the accounts listed. The exits keep their negative sign here until
// they are printed.
struct Classe {
    int codigo = 0;
    QString descricao;
    Currency entrada, saida;
};

// A synthetic line needs only sums: the account's movements of the range summed on the movements
// table by state, class and sign, with each group's first date. The analytic listing reads them
// compensated first, by date (cash accounts by movement date alone), so a class is met at the first
// date of its compensated movements.
struct SomaFluxoCaixa {
    bool compensado = false;
    int classe = 0;
    bool positiva = false;
    Currency soma;
    // Serves only to put the classes of an account in order.
    QDate primeira;
};

// Returns an account's sums by state, class and sign, from one or two statements. With two, the
// first takes the state C and the second the state N, so no movement is counted in both.
QList<SomaFluxoCaixa> somasFluxoCaixa(int codCaixa, bool caixa, bool contaComBanco, const QDate& inicio, const QDate& fim)
{
    QList<std::pair<QString, QVariantList>> comandos;
    // From the day balances: the range by the listing's date; for a bank account also the not
    // compensated movements that counted before the start (their balance date is the listing's).
    // An account without bank that is not a cash account dates its waiting movements otherwise:
    // those are summed on the movements table (by account and state), the compensated ones here.
    QString condicao = QStringLiteral("CODCAIXA = ? AND BASE = ? AND ");
    // The values must follow the order of the marks in the condition; each branch below adds its
    // text and its values together.
    QVariantList v{codCaixa, BaseSaldo(!caixa)};
    if (caixa) {
        condicao += QStringLiteral("STATUS IN ('C', 'N') AND DIA BETWEEN ? AND ?");
        v << inicio << fim;
    } else if (contaComBanco) {
        condicao += QStringLiteral("STATUS IN ('C', 'N') AND (DIA BETWEEN ? AND ? OR (STATUS = 'N' AND DIA < ?))");
        // The start date is bound a second time for the last mark. With a start on 10 June, a
        // waiting movement of 3 June is included, while a compensated one of that day is not, as
        // it belongs to the previous balance.
        v << inicio << fim << inicio;
    } else {
        condicao += QStringLiteral("STATUS = 'C' AND DIA BETWEEN ? AND ?");
        v << inicio << fim;
    }
    // A class's first date is the first day on which one of its movements is still there.
    comandos.append({QStringLiteral("SELECT STATUS, CODFLUXOCAIXA, ENTRADA, SUM(VALOR), MIN(DIA) FROM (SELECT S.STATUS, S.CODFLUXOCAIXA, S.ENTRADA, "
                                    "S.DIA, SUM(S.VALOR) AS VALOR FROM ") +
                         SaldosGuardados(QStringLiteral("STATUS, CODFLUXOCAIXA, ENTRADA, DIA, QTD, VALOR"), condicao) +
                         QStringLiteral(" GROUP BY 1, 2, 3, 4 HAVING SUM(S.QTD) <> 0) GROUP BY 1, 2, 3"),
                     ValoresSaldosGuardados(v)});
    if (!caixa && !contaComBanco) {
        const QString data = DataCompensacaoMovimento();
        // Entries count as positive and exits as negative; the sign of this same expression also
        // decides the third column.
        const QString valor = QStringLiteral("IIF(M.TIPO = 'E', M.VALOR, -M.VALOR)");
        // The five columns match those of the first statement in order and meaning, so one loop
        // can read both.
        comandos.append({QStringLiteral("SELECT M.STATUS, COALESCE(M.CODFLUXOCAIXA, 0), IIF(") + valor + QStringLiteral(" > 0, 1, 0), SUM(") + valor +
                             QStringLiteral("), MIN(") + data + QStringLiteral(") FROM CXA_CAIXAMOVIMENTO M ") + ChequeDoMovimento() +
                             QStringLiteral(" WHERE M.CODCAIXA = ? AND M.STATUS = 'N' AND M.ID_DEPOSITO + 0 IS NULL AND (") + data +
                             QStringLiteral(" BETWEEN ? AND ? OR ") + DataSaldoMovimento(false) + QStringLiteral(" <= ?) GROUP BY 1, 2, 3"),
                         {codCaixa, inicio, fim, inicio}});
    }
    QList<SomaFluxoCaixa> r;
    for (const auto& [sql, valores] : comandos) {
        registra(sql);
        QSqlQuery q = dmSYS->Executa(sql, valores);
        while (q.next())
            r.append({q.value(0).toString().trimmed() == QLatin1String("C"), q.value(1).toInt(), q.value(2).toInt() == 1, MoedaDe(q.value(3)),
                      q.value(4).toDate()});
    }
    return r;
}

// One movement of the analytic listing, as the movements view gives it.
struct LinhaFluxoCaixa {
    QDate dtMovimento, dtCompensacao2;
    QString letra, documento, classe, historico, nome;
    int codClasse = 0;
    Currency valor;
};

LinhaFluxoCaixa linhaFluxoCaixa(const QSqlQuery& m)
{
    // The positions are those of the list in MovimentosFluxo::colunas. The class code is column 5
    // but comes near the end of the structure, hence the jump from 4 to 6; column 9 serves only
    // for sorting.
    return {m.value(0).toDate(),
            m.value(1).toDate(),
            m.value(2).toString().trimmed(),
            m.value(3).toString().trimmed(),
            m.value(4).toString().trimmed(),
            m.value(6).toString().trimmed(),
            m.value(7).toString().trimmed(),
            m.value(5).toInt(),
            MoedaDe(m.value(8))};
}

// The account's compensated and not compensated movements of the range in the listing's order: a
// cash account's by movement date; the others' compensated ones by compensation date, then the
// not compensated ones, older ones still waiting among them. Read from the movements table with
// only the tables the listing shows (the movements view joins a dozen for every row): the live
// cheque gives the due date, history and name as the view does, the instalment its number and
// customer. The dated rows are read a window of days at a time, each window through the indexes
// of its dates, so the first lines come before the whole range is read and sorted.
class MovimentosFluxo {
public:
    MovimentosFluxo(int cod, bool caixa, bool contaComBanco, const QDate& inicio, const QDate& fim)
        : m_cod(cod), m_caixa(caixa), m_comBanco(contaComBanco), m_inicio(inicio), m_fim(fim), m_de(inicio)
    {
    }
    // The next movement; false after the last.
    bool proximo(LinhaFluxoCaixa& l)
    {
        // A window of days without movements is not the end, so the loop goes on to the next one
        // until abreProxima has nothing left to open.
        for (;;) {
            if (m_q && m_q->next()) {
                l = linhaFluxoCaixa(*m_q);
                return true;
            }
            if (!abreProxima()) return false;
        }
    }

private:
    static QString colunas()
    {
        // The parts of the UNION ALL share these ten columns, and its ORDER BY refers to the
        // second and tenth by number: a column added or moved here changes both that order and the
        // reading in linhaFluxoCaixa.
        return QStringLiteral("SELECT M.DTMOVIMENTO, ") + DataCompensacaoMovimento() +
               QStringLiteral(", M.STATUS, COALESCE(M.DOCUMENTO, CT.DUPLICATA), FC.NOME, M.CODFLUXOCAIXA, COALESCE(CH.HISTORICO, M.HISTORICO), "
                              "COALESCE(CHF.NOME, CF.NOME), IIF(M.TIPO = 'E', M.VALOR, -M.VALOR), M.ID_CAIXAMOVIMENTO ");
    }
    static QString junta(bool comCheque)
    {
        // The state test belongs to the join, so a movement whose cheque has the state E stays in
        // the listing, just without the cheque's data.
        const QString cheque = QStringLiteral("CNT_CHEQUE CH ON CH.ID_CHEQUE = M.ID_CHEQUE AND (CH.STATUS IS NULL OR CH.STATUS <> 'E') ");
        // With comCheque the statement already starts from the cheque table under the alias CH,
        // and joining it again would repeat the alias.
        return (comCheque ? QString() : QStringLiteral("LEFT JOIN ") + cheque) +
               QStringLiteral("LEFT JOIN CLF_CLIFOR CHF ON CHF.ID_CLIFOR = CH.ID_CLIFOR "
                              "LEFT JOIN CNT_CONTA CT ON CT.ID_CONTA = M.ID_CONTA "
                              "LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = CT.ID_CLIFOR "
                              "LEFT JOIN CNT_TIPOFLUXOCAIXA FC ON FC.CODFLUXOCAIXA = M.CODFLUXOCAIXA ");
    }
    void executa(const QString& sql, const QVariantList& valores)
    {
        registra(sql);
        // Replaces the query of the previous window, which proximo has read to its end by then.
        m_q.emplace(dmSYS->Executa(sql, valores));
        m_q->setForwardOnly(true);
    }
    // The next window of days (one day first, then twice as many each time), or the not
    // compensated movements once the dated ones are read; false when everything was read.
    bool abreProxima()
    {
        // The dated windows are exhausted. A cash account ends here, since its windows already
        // include the waiting movements; the others get one more query, and the flag keeps it from
        // being opened twice.
        if (m_de > m_fim) {
            if (m_caixa || m_pendentesLidos) return false;
            m_pendentesLidos = true;
            const QString data = DataCompensacaoMovimento();
            executa(colunas() + QStringLiteral("FROM CXA_CAIXAMOVIMENTO M ") + junta(false) +
                        QStringLiteral("WHERE M.CODCAIXA = ? AND M.STATUS = 'N' AND M.ID_DEPOSITO + 0 IS NULL AND (") + data +
                        QStringLiteral(" BETWEEN ? AND ? OR ") + DataSaldoMovimento(m_comBanco) + QStringLiteral(" <= ?) ORDER BY ") + data +
                        QStringLiteral(", M.ID_CAIXAMOVIMENTO"),
                    {m_cod, m_inicio, m_fim, m_inicio});
            // Returns true even if the query has no rows; proximo finds that out and comes back,
            // and the flag then ends the reading.
            return true;
        }
        // The window never passes the end date. For 1 to 31 January the windows are the 1st, 2 to
        // 3, 4 to 7, 8 to 15 and 16 to 31. As they do not overlap and each is sorted, the listing
        // as a whole is in order.
        const QDate ate = std::min(m_fim, m_de.addDays(m_dias - 1));
        if (m_caixa) {
            executa(colunas() + QStringLiteral("FROM CXA_CAIXAMOVIMENTO M ") + junta(false) +
                        QStringLiteral("WHERE M.CODCAIXA = ? AND M.DTMOVIMENTO BETWEEN ? AND ? AND M.STATUS IN ('C', 'N') AND M.ID_DEPOSITO + 0 IS NULL "
                                       "ORDER BY M.DTMOVIMENTO, M.ID_CAIXAMOVIMENTO"),
                    {m_cod, m_de, ate});
        } else {
            // A compensated movement is dated by its compensation, else by its live cheque's due
            // date, else by the movement's own date: each of the three read through its own index.
            const QString comum = QStringLiteral("M.STATUS || '' = 'C' AND M.ID_DEPOSITO + 0 IS NULL ");
            // Adding zero to a column, or an empty string to the state, leaves its value alone but
            // keeps an index on it out of the plan, so the date's index is the one used.
            const QString semCompensacao = QStringLiteral("M.DTCOMPENSACAO + 0 IS NULL AND ");
            // The three parts exclude each other: compensation date present; no compensation date
            // and no live cheque with a due date; no compensation date but such a cheque. UNION
            // ALL removes no duplicates, so a movement fitting two parts would be listed twice. In
            // the third part the dates come before the account, and the bound values follow that
            // order.
            executa(colunas() + QStringLiteral("FROM CXA_CAIXAMOVIMENTO M ") + junta(false) +
                        QStringLiteral("WHERE M.CODCAIXA = ? AND M.DTCOMPENSACAO BETWEEN ? AND ? AND ") + comum +
                        QStringLiteral("UNION ALL ") + colunas() + QStringLiteral("FROM CXA_CAIXAMOVIMENTO M ") + junta(false) +
                        QStringLiteral("WHERE M.CODCAIXA = ? AND M.DTMOVIMENTO BETWEEN ? AND ? AND ") + semCompensacao +
                        QStringLiteral("(CH.ID_CHEQUE IS NULL OR CH.DTVENCIMENTO IS NULL) AND ") + comum + QStringLiteral("UNION ALL ") + colunas() +
                        QStringLiteral("FROM CNT_CHEQUE CH JOIN CXA_CAIXAMOVIMENTO M ON M.ID_CHEQUE = CH.ID_CHEQUE AND (CH.STATUS IS NULL OR CH.STATUS <> 'E') ") +
                        junta(true) + QStringLiteral("WHERE CH.DTVENCIMENTO BETWEEN ? AND ? AND M.CODCAIXA + 0 = ? AND ") + semCompensacao + comum +
                        QStringLiteral("ORDER BY 2, 10"),
                    {m_cod, m_de, ate, m_cod, m_de, ate, m_de, ate, m_cod});
        }
        m_de = ate.addDays(1);
        // Growing windows give the first lines quickly without costing a query per day over long
        // periods; 64 days is the limit.
        m_dias = std::min(m_dias * 2, 64);
        return true;
    }

    int m_cod;
    bool m_caixa, m_comBanco;
    QDate m_inicio, m_fim, m_de;
    int m_dias = 1;
    bool m_pendentesLidos = false;
    std::optional<QSqlQuery> m_q;
};

struct ContaFluxo {
    int cod = 0;
    QString nome;
    int tipo = 0;
    bool financeiro = false, comBanco = false;
};

} // namespace

struct FluxoCaixa::Estado {
    Estado(const OpcoesFluxo& opcoes, std::function<void(const QString&)> p) : o(opcoes), passo(std::move(p)), t(o) {}
    // Must stay declared before the text, which is built with a reference to it. The state lives
    // behind a pointer and is not moved, so the reference stays good.
    OpcoesFluxo o;
    std::function<void(const QString&)> passo;
    TextoFluxo t;
    bool funcionario = false;
    // A list and not a hash, because the classes are printed in the order in which they were first
    // met.
    QList<Classe> classes;
    // Filled for the synthetic report alone: its sums carry only the class code, while the
    // analytic rows bring the name.
    QHash<int, QString> nomesClasses;
    // Report totals of previous balances, entries and exits, the exits negative, and the sum of
    // the employees' negative balances as a positive amount.
    Currency somaP, somaE, somaS, debitoFuncionarios;
    QList<ContaFluxo> contas;
    int proxima = 0;
    bool iniciado = false, terminado = false;
    // The account being listed (analytic), its movements still to be read.
    ContaFluxo conta;
    // Holds a value only while an account is being listed; proximas looks at this to choose
    // between going on with the account and opening the next.
    std::optional<MovimentosFluxo> movimentos;
    // The current account's previous balance, entries, exits (negative) and running balance.
    Currency p, e, s, b;

    void inicia();
    void abreConta(const ContaFluxo& c);
    void listaMovimentos(int quantas);
    void fechaConta();
    void fecha();
};

void FluxoCaixa::Estado::inicia()
{
    // Runs once per report, ahead of the balances and sums that abreConta reads.
    ConsolidaSaldosCaixa();
    funcionario = o.tipos.contains(5);
    if (o.sintetico) {
        QSqlQuery k = dmSYS->Executa(QStringLiteral("SELECT CODFLUXOCAIXA, NOME FROM CNT_TIPOFLUXOCAIXA"));
        while (k.next()) nomesClasses.insert(k.value(0).toInt(), k.value(1).toString().trimmed());
    }
    // The active accounts (VW_CAIXA_ATIVO's), with their bank; read whole, as the listing of one
    // account reads its movements while the next ones wait.
    const QString ativas = QStringLiteral("SELECT CODCAIXA, NOME, CODTIPOCAIXA, MOVIMENTOFINANCEIRO, CODBANCO FROM CXA_CAIXA WHERE ATIVO = 'S'");
    // A single account must be active as well; if it is not, the list stays empty and the report
    // has no lines.
    QSqlQuery q = o.codCaixa > 0 ? dmSYS->Executa(ativas + QStringLiteral(" AND CODCAIXA = ?"), {o.codCaixa})
                                 : dmSYS->Executa(ativas + QStringLiteral(" ORDER BY NOME"));
    while (q.next())
        contas.append({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toInt(), q.value(3).toString().trimmed() == QLatin1String("S"),
                       !q.value(4).isNull()});
}

void FluxoCaixa::Estado::abreConta(const ContaFluxo& c)
{
    if (passo) passo(QStringLiteral("Verificando Conta: ") + c.nome);
    // This comes before the filter, so the first active account opens the page even if it is not
    // listed itself.
    t.confere();
    // An account outside the financial movement or the chosen types leaves no line and no total.
    if (!c.financeiro || !o.tipos.contains(c.tipo)) return;
    conta = c;
    t.dentroDaConta = true;
    // The previous balance: compensated values only, up to the day before the start.
    p = o.saldoAnterior ? SaldoAte(c.cod, o.inicio.addDays(-1), c.tipo == 2 || c.tipo == 3) : Currency();
    // The sums restart for each account, and the running balance starts from the previous one.
    e = s = Currency();
    b = p;
    // The movements: a cash account's by movement date; the others' by status letter and
    // compensation date, with older not compensated ones still waiting.
    const bool caixa = c.tipo == 1;
    if (o.sintetico) {
        QList<SomaFluxoCaixa> daConta;
        for (const SomaFluxoCaixa& g : somasFluxoCaixa(c.cod, caixa, c.comBanco, o.inicio, o.fim)) {
            // Waiting movements are left out when only compensated ones are wanted, unless
            // employee accounts are among the types. listaMovimentos applies the same rule, so
            // both forms of the report reach the same totals.
            if (g.compensado || !o.apenasCompensado || funcionario) (g.positiva ? e : s) += g.soma;
            if (g.compensado && g.classe > 0) daConta << g;
        }
        // Puts the classes in the order in which the analytic listing would meet them: class 7
        // first seen on the 2nd comes before class 3 first seen on the 5th, and on the same day
        // the lower code comes first.
        std::stable_sort(daConta.begin(), daConta.end(), [](const SomaFluxoCaixa& a, const SomaFluxoCaixa& z) {
            return a.primeira != z.primeira ? a.primeira < z.primeira : a.classe < z.classe;
        });
        for (const SomaFluxoCaixa& g : daConta) {
            auto k = std::find_if(classes.begin(), classes.end(), [&g](const Classe& x) { return x.codigo == g.classe; });
            if (k == classes.end()) {
                classes.append({g.classe, nomesClasses.value(g.classe), {}, {}});
                // Taken again because appending may move the list and leave the earlier iterator
                // invalid.
                k = classes.end() - 1;
            }
            (g.positiva ? k->entrada : k->saida) += g.soma;
        }
        // A synthetic account is a single line, so it is closed at once and no movements are left
        // pending for proximas.
        fechaConta();
        return;
    }
    t.poe(esq(c.nome, 99) + QStringLiteral(" Saldo Anterior:") + dir(p, 13));
    t.poe(QString(131, u'-'));
    // Nothing is read yet; the first query runs when listaMovimentos asks for a movement.
    movimentos.emplace(c.cod, caixa, c.comBanco, o.inicio, o.fim);
}

// The next movements of the analytic listing with the running balance; their entries, exits and
// classes are added to the account's and the report's. The account is closed after its last one.
void FluxoCaixa::Estado::listaMovimentos(int quantas)
{
    // The limit is on movements read, not on lines written: a movement that is not shown counts,
    // and a page break adds lines of its own.
    for (int lidas = 0; lidas < quantas; ++lidas) {
        LinhaFluxoCaixa m;
        if (!movimentos->proximo(m)) {
            // Without movements pending, proximas goes on to the next account.
            movimentos.reset();
            fechaConta();
            return;
        }
        const QString& letra = m.letra;
        const Currency valor = m.valor;
        const bool mostra = !o.apenasCompensado || letra == QLatin1String("C");
        // With employee accounts selected, a movement that is not shown still enters the sums and
        // the running balance.
        if (mostra || funcionario) {
            (valor > Currency() ? e : s) += valor;
            b += valor;
        }
        if (mostra) {
            // Checked before each movement, so a long account goes on under a new heading.
            t.confere();
            // A waiting movement shows its own date, a compensated one the date of its
            // compensation.
            const QDate data = letra == QLatin1String("N") ? m.dtMovimento : m.dtCompensacao2;
            t.poe(data.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ') + esq(m.documento, 15) + QLatin1Char(' ') +
                  (o.umPorFolha ? QString(12, u' ') : esq(m.classe, 12)) + QLatin1Char(' ') + esq(m.historico + QLatin1Char('-') + m.nome, 65) +
                  QLatin1Char(' ') + dir(valor, 11) + QLatin1Char(' ') + dir(b, 12) + QLatin1Char(' ') +
                  (letra == QLatin1String("N") ? QStringLiteral("N") : QString()));
        }
        const int codClasse = m.codClasse;
        // Just the compensated movements with a class enter the table of classes, as in the
        // synthetic sums.
        if (letra == QLatin1String("C") && codClasse > 0) {
            auto k = std::find_if(classes.begin(), classes.end(), [codClasse](const Classe& x) { return x.codigo == codClasse; });
            if (k == classes.end()) {
                classes.append({codClasse, m.classe, {}, {}});
                k = classes.end() - 1;
            }
            (valor > Currency() ? k->entrada : k->saida) += valor;
        }
    }
}

void FluxoCaixa::Estado::fechaConta()
{
    // The exits are negative, so their positive amount is subtracted: 100 before, 50 in and -30
    // out give 120, the figure the running balance also ends on.
    const Currency total = p + e - abs(s);
    if (o.sintetico) {
        // A zero amount becomes 13 spaces, the width of an amount with its separator, so the later
        // columns stay in line.
        t.poe(esq(conta.nome, 37) + QLatin1Char(' ') + dir(p, 12) + QLatin1Char(' ') + (e.isZero() ? QString(13, u' ') : dir(e, 12) + QLatin1Char(' ')) +
              (s.isZero() ? QString(13, u' ') : dir(abs(s), 12) + QLatin1Char(' ')) + dir(total, 12));
    } else {
        t.poe(QStringLiteral(" "));
        t.poe((conta.nome + QString(29, u'-')).left(29) + QStringLiteral("-> SLD.ANTERIOR: ") + dir(p, 12) + QStringLiteral("   ENTRADAS: ") + dir(e, 12) +
              QStringLiteral("   SAIDAS: ") + dir(abs(s), 12) + QStringLiteral("   TOTAL: ") + dir(total, 12));
    }
    somaP += p;
    somaE += e;
    somaS += s;
    // Kept apart so that the synthetic grand total can leave out what employees owe: balances of
    // 200 and -50 add up to 150, and adding back 50 gives 200.
    if (funcionario && total < Currency()) debitoFuncionarios += abs(total);
    if (!o.sintetico) {
        const QString proventos = QStringLiteral("TOTAL DE PROVENTOS: ") + FormataFloat(QStringLiteral("#,##0.00"), e) +
                                  QStringLiteral("      TOTAL DE DESCONTOS: ") + FormataFloat(QStringLiteral("#,##0.00"), abs(s)) +
                                  QStringLiteral("      SALDO A RECEBER: ") + FormataFloat(QStringLiteral("#,##0.00"), total);
        if (o.umPorFolha) {
            t.poe(QString());
            t.poe(QString());
            t.poe(CentralizaTexto(proventos, 131));
            t.poe(QString());
            t.poe(QString());
            t.poe(CentralizaTexto(o.cidade + QStringLiteral(", ___ de ___________ de _____"), 131));
            for (int i = 0; i < 3; ++i) t.poe(QString());
            t.poe(CentralizaTexto(QString(50, u'-'), 131));
            t.poe(CentralizaTexto(QStringLiteral("Assinatura do Funcionario"), 131));
            while (t.conta() < TextoFluxo::Pagina - 2) t.poe(QString());
        } else if (funcionario) {
            t.poe(CentralizaTexto(proventos, 131));
        }
        t.poe(QStringLiteral("   "));
    }
    // From here on a page break prints the numbered footer again, even for salary receipts.
    t.dentroDaConta = false;
}

void FluxoCaixa::Estado::fecha()
{
    // The grand total needs at least one entry or exit; previous balances alone do not bring it
    // out.
    if (!somaE.isZero() || !somaS.isZero()) {
        if (o.sintetico) {
            t.poe(QString(131, u'-'));
            t.poe(QString(37, u' ') + dir(somaP, 12) + QLatin1Char(' ') + dir(somaE, 12) + QLatin1Char(' ') + dir(abs(somaS), 12) + QLatin1Char(' ') +
                  dir(somaP + somaE - abs(somaS) + debitoFuncionarios, 12));
        } else {
            t.poe(QStringLiteral("TOTAL GERAL ------------------> SLD.ANTERIOR: ") + dir(somaP, 12) + QStringLiteral("   ENTRADAS: ") + dir(somaE, 12) +
                  QStringLiteral("   SAIDAS: ") + dir(abs(somaS), 12) + QStringLiteral("   TOTAL: ") + dir(somaP + somaE - abs(somaS), 12));
        }
    }
    // The table of classes covers all the accounts and is left out of salary receipts.
    if (!o.umPorFolha && !classes.isEmpty()) {
        t.poe(QStringLiteral("   "));
        t.poe(QStringLiteral("Descricao                                               Entrada        Saida        Saldo"));
        t.poe(QString(90, u'-'));
        Currency entradas, saidas;
        for (const Classe& c : classes) {
            t.poe(esq(c.descricao, 50) + QLatin1Char(' ') + (c.entrada.isZero() ? QString(13, u' ') : dir(c.entrada, 12) + QLatin1Char(' ')) +
                  (c.saida.isZero() ? QString(13, u' ') : dir(abs(c.saida), 12) + QLatin1Char(' ')) + dir(c.entrada - abs(c.saida), 12));
            entradas += c.entrada;
            saidas += c.saida;
        }
        if (!entradas.isZero() || !saidas.isZero()) {
            t.poe(QString(90, u'-'));
            // The 51 spaces stand for the 50 columns of the description and its separator.
            t.poe(QString(51, u' ') + dir(entradas, 12) + QLatin1Char(' ') + dir(abs(saidas), 12) + QLatin1Char(' ') + dir(entradas - abs(saidas), 12));
        }
    }
}

// The options are copied into the state and no query runs here; the reading begins with the first
// call to proximas.
FluxoCaixa::FluxoCaixa(const OpcoesFluxo& o, std::function<void(const QString&)> passo) : m(std::make_unique<Estado>(o, std::move(passo))) {}

// Defined here because destroying the unique_ptr needs the complete Estado, which the header does
// not have.
FluxoCaixa::~FluxoCaixa() = default;

// Appends the next lines and tells whether more will follow. The call that returns false may still
// have added the last packet, so its lines must be used; later calls add nothing.
bool FluxoCaixa::proximas(QStringList& linhas, int quantas)
{
    if (m->terminado) return false;
    if (!m->iniciado) {
        m->iniciado = true;
        m->inicia();
    }
    // The number asked for is a target, not a limit: opening or closing an account writes several
    // lines at once. It must be above zero, or the call makes no progress and still returns true.
    while (m->t.linhas.size() < quantas && !m->terminado) {
        if (m->movimentos)
            m->listaMovimentos(quantas - int(m->t.linhas.size()));
        else if (m->proxima < m->contas.size())
            m->abreConta(m->contas[m->proxima++]);
        else {
            // The totals come once all accounts are closed, and they mark the end of the report.
            m->fecha();
            m->terminado = true;
        }
    }
    linhas += m->t.linhas;
    // The lines handed over are dropped, so memory holds one packet at a time; the page count
    // lives apart from them and goes on.
    m->t.linhas.clear();
    return !m->terminado;
}

QStringList LinhasFluxoCaixa(const OpcoesFluxo& o, const std::function<void(const QString&)>& passo)
{
    FluxoCaixa f(o, passo);
    QStringList linhas;
    // The body is empty because the call itself appends to the list, the last packet included.
    while (f.proximas(linhas, 1000)) {
    }
    return linhas;
}

} // namespace RelatoriosCaixa
