/*
 * Builds the cash book report of one account over a period, as receipt-printer text and as a page
 * layout, plus transfer slips, an advance receipt and a point-of-sale closing. A Leitura works out
 * the balances and summary texts, then runs the rows' statement; leMais reads it in packets,
 * carrying the running balance and the entry and exit totals. Prepara reads to the end and returns
 * finished data, while one DefinicaoPagina keeps the reading open and feeds the layout packet by
 * packet. The first sort field sets the mode: "Dt.Movto" shows entries and exits by movement date,
 * another field shows value and running balance by compensation date. PreparaPDV and PaginaPDV
 * follow a path of their own, without Leitura.
 */
#include "finance/RelatorioLivroCaixa.h"

#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/FontePacotes.h"

#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

namespace RelatorioLivroCaixa {

// These labels are also the keys that colunaDoCampo, Ordem and Leitura compare as exact text. A
// label reworded here alone would fall to the history columns, and a changed "Dt.Movto" would also
// switch the report's mode.
const QStringList CamposOrdem = {QStringLiteral("Dt.Movto"),        QStringLiteral("Dt.Vencto"),    QStringLiteral("Entrada/Saida"),
                                 QStringLiteral("Forma Pagamento"), QStringLiteral("Nº Documento"), QStringLiteral("Status"),
                                 QStringLiteral("Valor"),           QStringLiteral("Histórico")};

namespace {

// Printer control characters: SI turns condensed print on and DC2 turns it off, which is why
// Bobina pads some lines to 58 columns and others to 39.
const QChar DC2(18), SI(15), Esc(27);

QString m2(Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); }
QString m0(Currency v) { return FormataFloat(QStringLiteral("#0.00"), v); }
// Pads on the right, so the text stands at the left of its column; dir pads on the left and lines
// amounts up at the right.
QString esq(const QString& t, int n) { return PreencheEspacosDireita(t, n); }
QString dir(const QString& t, int n) { return PreencheEspacosEsquerda(t, n); }

// Turns a sort label into the column name that goes into the statement. Since the result is joined
// into SQL text, it must stay one of these fixed names and never the label itself.
QString colunaDoCampo(const QString& campo, bool porVencimento)
{
    // Both date labels give the same column, the date of the current mode, so choosing the two
    // together yields one sort key, which Ordem then writes once.
    if (campo == QLatin1String("Dt.Movto") || campo == QLatin1String("Dt.Vencto"))
        return porVencimento ? QStringLiteral("DTCOMPENSACAO2") : QStringLiteral("DTMOVIMENTO");
    if (campo == QLatin1String("Entrada/Saida")) return QStringLiteral("TIPO");
    if (campo == QLatin1String("Forma Pagamento")) return QStringLiteral("FORMAPAGTO");
    // The label has a non-ASCII character, so it is compared as a QString; a Latin-1 view of its
    // UTF-8 bytes would not match.
    if (campo == QStringLiteral("Nº Documento")) return QStringLiteral("NUMDOCUMENTO");
    if (campo == QLatin1String("Status")) return QStringLiteral("STATUS");
    if (campo == QLatin1String("Valor")) return QStringLiteral("VALOR");
    // "Histórico" ends here, and so does a label not listed above. The result is two columns in
    // one string, which still joins correctly in the ORDER BY list.
    return QStringLiteral("OBSTRANSF,HISTORICO");
}

// The instalments a received cheque paid: "REF: " with each one, the only one's number, or none.
void referencias(Linha& l, int idCheque)
{
    // Runs once per matching cheque row, while the rows' own statement is still open. The order by
    // ID_CONTA keeps the reference text the same from one run to the next.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.DUPLICATA, C.VALORPAGO FROM CNT_CONTACHEQUE L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA "
                                                "LEFT JOIN CLF_CLIFOR F ON F.ID_CLIFOR = C.ID_CLIFOR WHERE L.ID_CHEQUE = ? ORDER BY C.ID_CONTA"),
                                 {idCheque});
    QStringList dup;
    QString contas = QStringLiteral("REF: ");
    while (q.next()) {
        dup << q.value(0).toString().trimmed();
        contas += dup.last() + QStringLiteral(" R$") + m2(MoedaDe(q.value(1))) + QStringLiteral(" - ");
    }
    // With two or more instalments the row keeps its document number and the list goes to contas.
    // With one, that instalment's number replaces the document number; with none, value(0) gives
    // an empty string and the document number is blanked.
    if (dup.size() >= 2)
        l.contas = contas;
    else
        l.numDocumento = dup.value(0);
}

} // namespace

// Builds the ORDER BY clause, which also fixes the sequence in which leMais accumulates the
// balance. "Dt.Vencto" with "Valor" gives " ORDER BY LETRASTATUS,DTCOMPENSACAO2,VALOR"; "Dt.Movto"
// with "Dt.Vencto" gives " ORDER BY DTMOVIMENTO".
QString Ordem(const QString& campo1, const QString& campo2)
{
    // A first field such as "Valor" also counts as compensation mode, because the test is for
    // anything other than "Dt.Movto". The Leitura constructor makes the same test, and the two
    // must agree or the rows would be sorted by one date and shown by the other.
    const bool porVencimento = campo1 != QLatin1String("Dt.Movto");
    QString primeiro = colunaDoCampo(campo1, porVencimento);
    const QString segundo = colunaDoCampo(campo2, porVencimento);
    // Compared before the status letter is put in front of the first key; afterwards the two
    // strings could no longer be equal and the column would be listed twice.
    const bool iguais = primeiro == segundo;
    if (porVencimento) primeiro = QStringLiteral("LETRASTATUS,") + primeiro;
    return QStringLiteral(" ORDER BY ") + primeiro + (iguais ? QString() : QLatin1Char(',') + segundo);
}

// Does everything that does not depend on the rows: balances, payment-form detail, counted money,
// transfers, signatures and legend. Then it runs the rows' statement without reading from it, so
// these texts are ready before the first leMais.
Leitura::Leitura(const Opcoes& o)
{
    Dados& r = m_dados;
    r.porVencimento = o.campo1 != QLatin1String("Dt.Movto");
    const int codCaixa = o.filtro.codCaixa;
    // Both balances are asked for in the report's own date mode, so that the opening figure fits
    // the rows added to it.
    const SaldosPeriodo saldos = SaldosDoPeriodo(codCaixa, o.inicio, o.fim, r.porVencimento);
    r.saldoAnterior = saldos.anterior;
    r.saldoAtual = saldos.atual;
    // The running balance starts from the opening balance, so the first row's saldo already
    // includes what came before the period.
    m_corrente = r.saldoAnterior;
    // The balance per payment form at the end.
    Currency tc, tn;
    for (const SaldoForma& s : SaldosPorForma(o.fim, codCaixa)) {
        // The columns take 16 + 1 + 11 + 1 + 11 + 1 + 11 = 52 characters, the length of the dashed
        // rule below. A changed width has to be carried to that rule, the total line and the
        // headings in Bobina and definicaoPagina.
        r.detalhe << esq(s.forma, 16) + QLatin1Char(' ') + dir(m2(s.compensado), 11) + QLatin1Char(' ') + dir(m2(s.naoCompensado), 11) + QLatin1Char(' ') +
                         dir(m2(s.compensado + s.naoCompensado), 11);
        tc += s.compensado;
        tn += s.naoCompensado;
    }
    r.detalhe << QString(52, u'-');
    r.detalhe << esq(QStringLiteral("SALDO FINAL"), 16) + QLatin1Char(' ') + dir(m2(tc), 11) + QLatin1Char(' ') + dir(m2(tn), 11) + QLatin1Char(' ') +
                     dir(m2(tc + tn), 11);
    if (o.totalizador) {
        const Contados& k = o.contados;
        // The labels hold accented letters in UTF-8, hence fromUtf8. They are padded with dots to
        // one length so that the amounts line up in fixed-width print.
        auto v = [](const char* rotulo, Currency c) { return QString::fromUtf8(rotulo) + dir(m2(c), 11); };
        r.resumo << v("Dinheiro....: ", k.dinheiro) + QStringLiteral("  ") + v("Ch.à Vista..: ", k.chequeVista);
        r.resumo << v("Cheque Pré..: ", k.chequePre) + QStringLiteral("  ") + v("Ch.Devolvido: ", k.chDevolvido);
        r.resumo << v("Vale........: ", k.vale) + QStringLiteral("  ") + v("Boleto......: ", k.boleto);
        r.resumo << v("Troco.......: ", k.troco) + QStringLiteral("  ") + v("Cartão......: ", k.cartao);
        r.resumo << v("Dolar.......: ", k.dolar);
        // The difference is the book balance less the money counted: with 500.00 in the book and
        // 480.00 counted it shows 20.00, and a surplus in the drawer shows as negative.
        r.resumo << v("TOTAL.......: ", k.total()) + QStringLiteral("  ") + v("DIFERENÇA...: ", r.saldoAtual - k.total());
        r.resumo << QStringLiteral(" ");
    }
    // What left the account by transfer in the period, by payment form: the exits by transfer and
    // the cheques and cards moved away from it (dated by the move), whatever the report's filter.
    QSqlQuery t = dmSYS->Executa(
        QStringLiteral("SELECT FP.NOME, SUM(X.VALOR) FROM (SELECT M.CODFORMAPAGAMENTO, M.VALOR FROM CXA_CAIXAMOVIMENTO M WHERE M.CODCAIXA = ? "
                       "AND M.DTMOVIMENTO BETWEEN ? AND ? AND M.STATUS NOT IN ('X', 'T', 'E') "
                       "AND (M.STATUS = 'F' OR (M.TIPO IS DISTINCT FROM 'E' AND M.TIPOOPERACAO = 2)) "
                       "UNION ALL SELECT M.CODFORMAPAGAMENTO, M.VALOR FROM CXA_CAIXACHEQUETRANSF T "
                       "JOIN CXA_CAIXAMOVIMENTO M ON M.ID_CAIXAMOVIMENTO = T.ID_CAIXAMOVIMENTO "
                       "WHERE T.ID_CAIXAORIGEM = ? AND COALESCE(T.DATA, M.DTMOVIMENTO) BETWEEN ? AND ?) X "
                       "LEFT JOIN GER_FORMAPAGAMENTO FP ON FP.CODFORMAPAGAMENTO = X.CODFORMAPAGAMENTO GROUP BY FP.NOME ORDER BY FP.NOME"),
        {codCaixa, o.inicio, o.fim, codCaixa, o.inicio, o.fim});
    QStringList transf;
    Currency totalTransf;
    bool primeiro = true;
    while (t.next()) {
        const Currency v = MoedaDe(t.value(1));
        if (primeiro && v <= Currency()) break;
        if (primeiro) transf << QStringLiteral("Transferências no período            Valor");
        primeiro = false;
        transf << esq(t.value(0).toString().trimmed(), 30) + QLatin1Char(' ') + dir(m2(v), 11);
        totalTransf += v;
    }
    // The label and amount take 30 + 1 + 11 = 42 characters, so the total ends in the same column
    // as the lines above it and as the word "Valor" in the heading.
    if (!transf.isEmpty() && totalTransf > Currency()) transf << esq(QStringLiteral("Total transferências.........:"), 30) + QLatin1Char(' ') + dir(m2(totalTransf), 11);
    // The transfers go to both outputs before the signatures are added, because the receipt
    // printer and the page each have signature lines with their own spacing.
    r.resumo << transf;
    r.transferenciasBobina = transf;
    if (o.assinatura) {
        r.transferenciasBobina << QString() << QStringLiteral("___________________________  ____________________________")
                               << QStringLiteral("        Ass.Caixa                    Ass.Gerente");
        r.resumo << QString() << QStringLiteral("____________________________   _____________________________")
                 << QStringLiteral("        Ass.Caixa                      Ass.Gerente");
    }
    r.legenda = QStringLiteral("Relatório do Caixa: ") + o.nomeCaixa + QStringLiteral(" - Período: ") + o.inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                QStringLiteral(" à ") + o.fim.toString(QStringLiteral("dd/MM/yyyy"));
    // The rows' statement: the engine orders the period, the rows come a packet at a time.
    FiltroLivro f = o.filtro;
    // The period and mode of the options replace whatever the copied filter held, so the rows
    // cover the same period as the balances and the transfers.
    f.inicio = o.inicio;
    f.fim = o.fim;
    f.porVencimento = r.porVencimento;
    f.abertosAnteriores = r.porVencimento;   // not compensated ones due before the start are carried in
    const ComandoLivro c = MontaFiltroLivro(f);
    // leMais reads the columns by position, from 0 for DTMOVIMENTO to 13 for TIPO. A column added
    // in the middle of this list would shift the indexes there.
    m_consulta = std::make_unique<QSqlQuery>(
        dmSYS->Executa(QStringLiteral("SELECT DTMOVIMENTO, DTCOMPENSACAO2, NUMDOCUMENTO, HISTORICO, NOMECLIFOR, FORMAPAGTO, VALORENTRADA, "
                                      "VALORSAIDA, VALOR, OBSTRANSF, OBSCHEQUE, LETRASTATUS, ID_CHEQUE, TIPO") +
                           c.de() + Ordem(o.campo1, o.campo2),
                       c.valores));
    m_consulta->setForwardOnly(true);
}

Leitura::~Leitura() = default;

// Appends up to `quantas` rows to the data and returns false once the statement has ended. Rows
// may have been appended even when it returns false, so a caller must use them before it stops.
bool Leitura::leMais(int quantas)
{
    // A call after the end is harmless: the statement was released with the last row, and the
    // answer is again false.
    if (!m_consulta) return false;
    QSqlQuery& q = *m_consulta;
    Dados& r = m_dados;
    for (int i = 0; i < quantas; ++i) {
        // The end is noticed only when a row is asked for and none comes. With exactly 1000 rows
        // and packets of 1000, the first call returns true and the second returns false with
        // nothing added.
        if (!q.next()) {
            m_consulta.reset();   // the statement (and its cursor) goes as soon as the last row is in
            return false;
        }
        Linha l;
        l.dtMovimento = q.value(0).toDate();
        l.dtCompensacao2 = q.value(1).toDate();
        l.numDocumento = q.value(2).toString().trimmed();
        l.historico = q.value(3).toString().trimmed();
        l.nomeCliFor = q.value(4).toString().trimmed();
        l.formaPagto = q.value(5).toString().trimmed();
        l.entrada = MoedaDe(q.value(6));
        l.saida = MoedaDe(q.value(7));
        l.valor = MoedaDe(q.value(8));
        l.obsTransf = q.value(9).toString().trimmed();
        l.obsCheque = q.value(10).toString().trimmed();
        l.letraStatus = q.value(11).toString().trimmed();
        (q.value(13).toString().trimmed() == QLatin1String("ENTRADA") ? r.entradas : r.saidas) += l.valor;
        // A null cheque number reads as 0 and is skipped. The history must match one of these two
        // texts exactly for the paid instalments to be looked up.
        if (q.value(12).toInt() > 0 &&
            (l.historico == QLatin1String("RECEBIMENTO COM CHEQUE") || l.historico == QLatin1String("RECEBIMENTO DE CHEQUE COM TROCO")))
            referencias(l, q.value(12).toInt());
        // The value is added whatever the row's type, so an exit must carry a negative VALOR for
        // the balance to fall: 100.00, then +50.00 and -30.00, gives 150.00 and 120.00. The sum
        // lives in the object, not in the rows, so it carries on across packets and survives the
        // clearing of the list.
        m_corrente += l.valor;
        l.saldo = m_corrente;
        r.linhas << l;
    }
    return true;
}

// Reads the whole period into memory. The packet size does not affect the result, since rows and
// totals add up in the same Dados.
Dados Prepara(const Opcoes& o)
{
    Leitura l(o);
    while (l.leMais(1000)) {}
    // The reading is local and ends here, so its data is moved out rather than copied with its
    // rows.
    return std::move(l.dados());
}

// Lays the finished data out as receipt-printer lines. It needs the entries and exits complete,
// and the rows still in the list, so it works on what Prepara returns.
QStringList Bobina(const Dados& r, const Empresa& e)
{
    QStringList l;
    l << DC2 + CentralizaTexto(e.nome, 39);
    l << SI + CentralizaTexto(e.endereco, 58) + DC2;
    l << CentralizaTexto(e.cidade, 39);
    l << CentralizaTexto(QStringLiteral("Fone: ") + e.fone, 39);
    // Condensed print starts here and stays on through the rows; the rule that closes them
    // switches it off again.
    l << QString(Esc) + SI + QString(58, u'-');
    l << (r.porVencimento ? QStringLiteral("Data     Conta           Especie         Valor     Saldo")
                          : QStringLiteral("Data     Conta           Especie       Entrada     Saída"));
    l << QString(58, u'-');
    if (r.porVencimento) l << QStringLiteral("                            Saldo Anterior: ") + dir(m0(r.saldoAnterior), 12);
    for (const Linha& k : r.linhas) {
        // The heading above and these three choices turn on the same flag: date, value and balance
        // by compensation, or date, entry and exit by movement.
        const QDate data = r.porVencimento ? k.dtCompensacao2 : k.dtMovimento;
        const Currency v1 = r.porVencimento ? k.valor : k.entrada;
        const Currency v2 = r.porVencimento ? k.saldo : k.saida;
        // The fields take 8 + 1 + 15 + 1 + 11 + 1 + 9 + 1 + 9 + 1 = 57 columns, which leaves one
        // for the status letter in the 58 of condensed print.
        l << data.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ') + esq(k.numDocumento, 15) + QLatin1Char(' ') + esq(k.formaPagto, 11) +
                 QLatin1Char(' ') + dir(m0(v1), 9) + QLatin1Char(' ') + dir(m0(v2), 9) + QLatin1Char(' ') + k.letraStatus;
        l << esq(k.historico + QLatin1Char(' ') + k.nomeCliFor, 58);
        const QString obs = k.obsCheque + QLatin1Char(' ') + k.obsTransf;
        // The two notes are joined with a space, so the text is not empty even when both are; the
        // trimmed test keeps a blank line from being printed.
        if (!obs.trimmed().isEmpty()) l << esq(obs, 58);
        l << QString(58, u'.');
    }
    l << QString(58, u'-') + Esc + DC2;
    l << QStringLiteral("Sl.Anterior   Entrada       Saída         Saldo Atual");
    l << dir(m2(r.saldoAnterior), 13) + QLatin1Char(' ') + dir(m2(r.entradas), 13) + QLatin1Char(' ') + dir(m2(r.saidas), 13) + QLatin1Char(' ') +
             dir(m2(r.saldoAtual), 13);
    l << QStringLiteral(" ");
    l << r.transferenciasBobina;
    l << QStringLiteral(" ");
    l << QStringLiteral("Detalhamento      Compensado   Não Comp.       Total");
    l << r.detalhe;
    return l;
}

::Relatorio::Documento Pagina(const Dados& r, const Empresa& e, const QDateTime& impresso) { return ::Relatorio::diagrama(DefinicaoPagina(r, e, impresso)); }

namespace {

// The names that the page's fields ask for, in the order in which acrescentaLinha supplies the
// values; both lists must change together.
const QStringList ColunasPagina = {QStringLiteral("DATA"),       QStringLiteral("NUMDOCUMENTO"), QStringLiteral("HISTORICO"), QStringLiteral("NOMECLIFOR"),
                                   QStringLiteral("FORMAPAGTO"), QStringLiteral("LETRASTATUS"),  QStringLiteral("V1"),        QStringLiteral("V2"),
                                   QStringLiteral("OBS"),        QStringLiteral("CONTAS")};

// Turns a row into display text for the page. V1 and V2 hold value and balance in compensation
// mode, entry and exit otherwise, so the layout can use the same two fields for both.
void acrescentaLinha(::Relatorio::TabelaMemoria& t, const Linha& k, bool porVencimento)
{
    const QString obs = (k.obsCheque + QLatin1Char(' ') + k.obsTransf).trimmed();
    t.acrescenta({(porVencimento ? k.dtCompensacao2 : k.dtMovimento).toString(QStringLiteral("dd/MM/yyyy")), k.numDocumento, k.historico, k.nomeCliFor,
                  k.formaPagto, k.letraStatus, m2(porVencimento ? k.valor : k.entrada),
                  porVencimento ? FormataFloat(QStringLiteral("#,###0.00"), k.saldo) : m2(k.saida), obs, k.contas});
}

// The page report over its rows; `r` gives the balances and summary texts (known before the first
// row) and, when the summary is laid out, the entries and exits (whole once the last row is read).
::Relatorio::Definicao definicaoPagina(std::shared_ptr<const Dados> r, std::shared_ptr<const ::Relatorio::FonteDados> dados, const Empresa& e,
                                       const QDateTime& impresso)
{
    using namespace ::Relatorio;
    Definicao d;
    d.titulo = QStringLiteral("Relatório de Caixa");
    d.dados = dados;
    d.emissao = impresso;
    d.cabecalhoPagina.altura = 16;
    d.cabecalhoPagina.texto({0, 0, 190, 6}, e.nome).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, 190, 6}, r->legenda).negrito().tamanho(9);
    // The taller band makes room for the opening balance, which is written at height 6 below the
    // titles in compensation mode.
    d.cabecalhoColunas.altura = r->porVencimento ? 12 : 6;
    struct Coluna {
        const char* titulo;
        const char* campo;
        double de, largura;
        bool direita;
    };
    // The columns follow one another without gaps, each starting where the one before ends, and
    // the widths add up to the 190 of the page's content. The status letter has no title.
    const Coluna colunas[] = {{"Data", "DATA", 0, 17, false},          {"Nº Conta", "NUMDOCUMENTO", 17, 24, false},
                              {"Descrição do Lançamento", "HISTORICO", 41, 45, false}, {"Complemento", "NOMECLIFOR", 86, 35, false},
                              {"Espécie", "FORMAPAGTO", 121, 22, false}, {"", "LETRASTATUS", 143, 4, false},
                              {r->porVencimento ? "Valor" : "Entrada", "V1", 147, 21, true}, {r->porVencimento ? "Saldo" : "Saída", "V2", 168, 22, true}};
    for (const Coluna& c : colunas) {
        auto& t = d.cabecalhoColunas.texto({c.de, 0, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(7);
        auto& v = d.detalhe.campo({c.de, 0, c.largura, 4.5}, QLatin1String(c.campo)).tamanho(7);
        if (c.direita) t.alinha(Alinhamento::Direita), v.alinha(Alinhamento::Direita);
    }
    if (r->porVencimento)
        d.cabecalhoColunas.texto({120, 6, 70, 5}, QStringLiteral("Saldo Anterior: ") + FormataFloat(QStringLiteral("#,###0.00"), r->saldoAnterior))
            .tamanho(7)
            .alinha(Alinhamento::Direita);
    d.detalhe.altura = 4.5;
    // The height follows the lowest line that has text: 4.5 for the row alone, 9 with a note, 13.5
    // with the paid instalments, whose field starts at 9. Instalments without a note still take
    // 13.5. The returns must all be double, as the lambda's type is deduced from them.
    d.detalhe.alturaDe = [](const Contexto& c) {
        const QString contas = c.valor(QStringLiteral("CONTAS")).toString();
        if (contas.size() >= 2) return 13.5;
        return c.valor(QStringLiteral("OBS")).toString().size() >= 2 ? 9.0 : 4.5;
    };
    d.detalhe.campo({41, 4.5, 149, 4.5}, QStringLiteral("OBS")).tamanho(6).italico();
    d.detalhe.campo({41, 9, 149, 4.5}, QStringLiteral("CONTAS")).tamanho(6).quebra();
    double y = 2;
    d.resumo.linha({0, 1}, {190, 1});
    // The amounts as the summary is laid out, after the last row.
    auto par = [&](const QString& rotulo, Currency Dados::*valor, double x) {
        d.resumo.texto({x, y, 28, 5}, rotulo).negrito().tamanho(8);
        // The lambda holds its own share of the data and a pointer to the member, and reads the
        // amount when it is called. Text formatted here would show the entries and exits as they
        // stood before the rows were read.
        d.resumo.expressao({x + 28, y, 32, 5}, [r, valor](const Contexto&) { return QStringLiteral("R$ ") + m2((*r).*valor); })
            .tamanho(8)
            .alinha(Alinhamento::Direita);
    };
    par(QStringLiteral("Entradas"), &Dados::entradas, 0);
    par(QStringLiteral("Saídas"), &Dados::saidas, 65);
    y += 6;
    par(QStringLiteral("Saldo Anterior"), &Dados::saldoAnterior, 0);
    par(QStringLiteral("Saldo Atual"), &Dados::saldoAtual, 65);
    y += 8;
    QStringList texto = {QStringLiteral("Detalhamento   Compensado  Não Comp.    Total")};
    // These lists can be copied at once, since the Leitura constructor fills them before the first
    // row is read.
    texto << r->detalhe << QString() << r->resumo;
    for (const QString& s : texto) {
        d.resumo.texto({0, y, 190, 4}, s).familia(QStringLiteral("Courier New")).tamanho(7);
        y += 4;
    }
    // The band's height is known only after the text lines are placed. They start at 2 + 6 + 8 =
    // 16 and take 4 each, so ten lines end at 56 and the band is 58 high.
    d.resumo.altura = y + 2;
    d.rodapePagina.altura = 6;
    d.rodapePagina.texto({0, 0, 90, 5}, e.rodape).tamanho(7);
    d.rodapePagina.sistema({90, 0, 50, 5}, QStringLiteral("Página - {pagina}")).tamanho(7);
    d.rodapePagina.sistema({140, 0, 50, 5}, QStringLiteral("Impresso em: {data} {hora}")).tamanho(7).alinha(Alinhamento::Direita);
    return d;
}

} // namespace

::Relatorio::Definicao DefinicaoPagina(const Dados& r, const Empresa& e, const QDateTime& impresso)
{
    auto dados = std::make_shared<::Relatorio::TabelaMemoria>(ColunasPagina);
    for (const Linha& k : r.linhas) acrescentaLinha(*dados, k, r.porVencimento);
    auto resumo = std::make_shared<Dados>(r);
    // The rows are already in the table; the summary needs just the balances, totals and texts.
    resumo->linhas.clear();
    return definicaoPagina(std::move(resumo), std::move(dados), e, impresso);
}

::Relatorio::Definicao DefinicaoPagina(const Opcoes& o, const Empresa& e, const QDateTime& impresso)
{
    auto leitura = std::make_shared<Leitura>(o);
    const bool porVencimento = leitura->dados().porVencimento;
    // A packet is about four pages of rows; each packet's rows leave the reading once in the table.
    auto dados = std::make_shared<::Relatorio::FontePacotes>(ColunasPagina, [leitura, porVencimento](::Relatorio::TabelaMemoria& t) {
        // The answer is kept and returned after the rows are copied, because the last packet can
        // bring rows together with false.
        const bool mais = leitura->leMais(200);
        for (const Linha& k : leitura->dados().linhas) acrescentaLinha(t, k, porVencimento);
        // Without this, the next call would add the earlier rows to the table again. The totals
        // and running balance are held apart from the list and are not affected.
        leitura->dados().linhas.clear();
        return mais;
    });
    // This pointer shares ownership of the whole reading while pointing at its data. The summary
    // therefore sees the totals that leMais goes on updating, and the data lives as long as the
    // definition uses it.
    return definicaoPagina(std::shared_ptr<const Dados>(leitura, &leitura->dados()), std::move(dados), e, impresso);
}

// The text of a transfer slip, padded to `largura`. ComprovanteDuasVias picks these lines by
// index, so their order and number matter there.
QStringList LinhasComprovante(const LinhaLivro& l, const QString& historico, int largura)
{
    const QStringList t = {QStringLiteral("EXTRATO DE CAIXA"),
                           QStringLiteral("Transferência"),
                           QStringLiteral("Caixa de Origem.: ") + l.nomeCaixa,
                           QStringLiteral("Para o Caixa....: ") + l.cxOrigemDestino,
                           QStringLiteral("Valor do Extrato: ") + m0(l.valor),
                           QStringLiteral("Data do Extrato.: ") + l.dtMovimento.toString(QStringLiteral("dd/MM/yyyy")),
                           historico,
                           QStringLiteral("Ass:_________________________________")};
    QStringList r;
    for (const QString& s : t) r << esq(s, largura);
    return r;
}

// Prints two copies side by side on a form of 17 lines. The lines come padded to 46 characters, so
// repeating a line starts the second copy at column 46.
QStringList ComprovanteDuasVias(const LinhaLivro& l, const QString& historico, const QDateTime& emitido)
{
    const QStringList t = LinhasComprovante(l, historico, 46);
    QStringList r(17);
    const int posicoes[] = {0, 1, 3, 5, 7, 9, 11};
    for (int i = 0; i < 7; ++i) r[posicoes[i]] = t[i] + t[i];
    // The signature is written here instead of being doubled from the slip, because the right-hand
    // copy has a longer rule.
    r[14] = esq(QStringLiteral("Ass:_________________________________"), 46) + QStringLiteral("Ass:_______________________________________");
    const QString emissao = QStringLiteral("Emitido em ") + emitido.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" às ") +
                            emitido.time().toString(QStringLiteral("hh:mm"));
    r[16] = esq(emissao, 46) + emissao;
    return r;
}

QStringList ReciboAdiantamento(const QString& empresa, const QString& funcionario, const QDate& data, Currency valor)
{
    // The receipt shows the amount without its sign, so an advance booked as -200.00 is printed as
    // 200.00.
    const Currency positivo = valor < Currency() ? -valor : valor;
    return {QString(61, u'-'),
            QStringLiteral("               RECIBO DE ADIANTAMENTO"),
            QString(61, u'-'),
            QStringLiteral(" "),
            QStringLiteral("NOME DA EMPRESA....: ") + empresa,
            QStringLiteral(" "),
            QStringLiteral("NOME DO FUNCIONARIO: ") + funcionario,
            QStringLiteral(" "),
            QStringLiteral("DATA ADIANTAMENTO..: ") + data.toString(QStringLiteral("dd/MM/yyyy")),
            QStringLiteral(" "),
            QStringLiteral("VALOR ADIANTAMENTO.: ") + FormataFloat(QStringLiteral("R$ #0.00"), positivo),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QString(61, u'_'),
            QStringLiteral("                ASSINATURA DO FUNCIONARIO")};
}

// Gathers the closing's lines from three sources: the account's movements, the employee's
// settlements on other accounts, and the sales left open. Only the movements enter the totals; the
// other two are listed for information. The period applies to the movements, while the two
// employee queries look at the start day alone.
DadosPDV PreparaPDV(const Opcoes& o, int idFuncionario)
{
    DadosPDV d;
    const auto br = [](const QDate& x) { return x.toString(QStringLiteral("dd/MM/yyyy")); };
    d.legenda = QStringLiteral("Relatório Caixa - ") + o.nomeCaixa + QStringLiteral(" - ") + br(o.inicio) + QStringLiteral(" a ") + br(o.fim);
    FiltroLivro f = o.filtro;
    f.inicio = o.inicio;
    f.fim = o.fim;
    const ComandoLivro c = MontaFiltroLivro(f);
    // The book's movements: with an instalment, a sale when it was settled the day it was launched.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMDOCUMENTO, HISTORICO, NOMECLIFOR, ESPECIE, VALOR, TIPO, ID_CONTA") + c.de(), c.valores);
    q.setForwardOnly(true);
    QSqlQuery datas(dmSYS->SQLConn);
    // Prepared once and run for each entry that has an instalment, with just the number bound
    // anew.
    datas.prepare(QStringLiteral("SELECT DTLANCAMENTO, DTPAGAMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"));
    while (q.next()) {
        LinhaPDV l;
        l.documento = q.value(0).toString().trimmed();
        const QString cliente = q.value(2).toString().trimmed();
        // The customer's name takes the place of the history when there is one.
        l.historico = cliente.isEmpty() ? q.value(1).toString().trimmed() : cliente;
        l.especie = q.value(3).toString().trimmed();
        l.valor = MoedaDe(q.value(4));
        const bool conta = !q.value(6).isNull();
        if (q.value(5).toString().trimmed() == QLatin1String("ENTRADA")) {
            d.entrada += l.valor;
            if (!conta) l.tipo = QStringLiteral("OUTRAS ENTRADAS"), l.ordem = QLatin1Char('4');
            else {
                datas.addBindValue(q.value(6).toInt());
                const bool lida = datas.exec() && datas.next();
                // An instalment launched on the 3rd and paid on the 10th is a RECEBIMENTO;
                // launched and paid on the same day it is a VENDA. If its dates cannot be read,
                // the entry also counts as a VENDA.
                if (lida && datas.value(0).toDate() != datas.value(1).toDate()) l.tipo = QStringLiteral("RECEBIMENTO"), l.ordem = QLatin1Char('3');
                else l.tipo = QStringLiteral("VENDA"), l.ordem = QLatin1Char('1');
            }
        } else {
            d.saida += l.valor;
            l.tipo = conta ? QStringLiteral("PAGAMENTO DE CONTA") : QStringLiteral("OUTRAS SAIDAS");
            // `ordem` places the groups on the page: 1 sales, 2 sales left open and returns, 3
            // receipts, 4 other entries, 5 exits.
            l.ordem = QLatin1Char('5');
        }
        d.linhas << l;
    }
    // The employee's settlements of the day on other accounts (not counted as entries).
    q = dmSYS->Executa(QStringLiteral("SELECT C.VALOR, C.CLIFOR, C.DUPLICATA, C.ESPECIE, C.CODESPECIE, C.DTLANCAMENTO, C.DTPAGAMENTO, "
                                      "CH.DTEMISSAO, CH.DTVENCIMENTO FROM VW_CONTAS C LEFT JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = C.ID_CHEQUE "
                                      "WHERE C.ID_FUNC_BAIXA = ? AND C.DTPAGAMENTO = ? AND C.CODCAIXA IS DISTINCT FROM ?"),
                       {idFuncionario, o.inicio, f.codCaixa});
    while (q.next()) {
        LinhaPDV l;
        l.valor = MoedaDe(q.value(0));
        l.historico = q.value(1).toString().trimmed();
        l.documento = q.value(2).toString().trimmed();
        l.especie = q.value(3).toString().trimmed();
        // For this kind the cheque's own dates decide the text. The cheque is joined with a LEFT
        // JOIN, so without one both dates are null, compare equal and give "CHEQUE À VISTA".
        if (q.value(4).toInt() == 2)
            l.especie = q.value(7).toDate() != q.value(8).toDate() ? QStringLiteral("CHEQUE PRÉ-DATADO") : QStringLiteral("CHEQUE À VISTA");
        const bool venda = q.value(5).toDate() == q.value(6).toDate();
        l.tipo = venda ? QStringLiteral("VENDA") : QStringLiteral("RECEBIMENTO");
        l.ordem = venda ? QLatin1Char('1') : QLatin1Char('3');
        d.linhas << l;
    }
    // The day's sales closed by the employee that left instalments open; a negative note is a return.
    q = dmSYS->Executa(QStringLiteral("SELECT N.NOME, N.NUMERO, N.VALORNOTA, (SELECT SUM(C.VALOR) FROM VW_CONTAS C WHERE C.ID_MOVIMENTO = N.ID_MOVIMENTO "
                                      "AND C.DTPAGAMENTO IS NULL) FROM VW_NOTAFISCAL N WHERE N.TIPO = 'ORCAMENTO' AND N.ID_FECHAMENTO = ? "
                                      "AND N.DTFECHAMENTO = ?"),
                       {idFuncionario, o.inicio});
    while (q.next()) {
        const Currency aberto = MoedaDe(q.value(3));
        // A note whose instalments leave nothing open has no place in this group.
        if (aberto <= Currency()) continue;
        LinhaPDV l;
        l.valor = aberto;
        l.historico = q.value(0).toString().trimmed();
        l.documento = q.value(1).toString().trimmed();
        l.ordem = QLatin1Char('2');
        const bool devolucao = MoedaDe(q.value(2)) < Currency();
        l.especie = devolucao ? QStringLiteral("DE VENDA") : QStringLiteral("A PRAZO");
        l.tipo = devolucao ? QStringLiteral("DEVOLUÇÃO") : QStringLiteral("VENDA");
        d.linhas << l;
    }
    // PaginaPDV breaks its groups on type and kind, so equal pairs must stand together here or one
    // group would be printed in pieces with partial totals. The stable sort keeps the reading
    // order inside a group.
    std::stable_sort(d.linhas.begin(), d.linhas.end(), [](const LinhaPDV& a, const LinhaPDV& b) {
        return std::tie(a.ordem, a.tipo, a.especie) < std::tie(b.ordem, b.tipo, b.especie);
    });
    // The opening balance is taken at the end of the day before the start, so the movements of the
    // first day are not counted twice.
    d.saldoAnterior = SaldoAte(f.codCaixa, o.inicio.addDays(-1), false);
    // Exits are added, not subtracted, because they keep their negative sign: 100.00 + 50.00 +
    // (-30.00) = 120.00.
    d.saldo = d.saldoAnterior + d.entrada + d.saida;
    return d;
}

::Relatorio::Documento PaginaPDV(const DadosPDV& d, const Empresa& e)
{
    using namespace ::Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("GRUPO"), QStringLiteral("DOCUMENTO"), QStringLiteral("HISTORICO"),
                                                            QStringLiteral("VALOR"), QStringLiteral("VALOR2")});
    // The amount goes in twice: as formatted text for the VALOR column, and as a number in VALOR2
    // for the group's sum.
    for (const LinhaPDV& l : d.linhas)
        dados->acrescenta({l.tipo + QStringLiteral(" - ") + l.especie, l.documento, l.historico, l.valor.formatado(2, true), QVariant::fromValue(l.valor)});
    Definicao def;
    def.titulo = d.legenda;
    def.papel.tamanho = QPageSize::Letter;
    def.dados = dados;
    def.cabecalhoPagina.altura = 14;
    def.cabecalhoPagina.texto({0, 0, 196, 6}, e.nome).negrito().tamanho(11);
    def.cabecalhoPagina.texto({0, 7, 196, 5}, d.legenda).negrito().tamanho(10);
    def.cabecalhoColunas.altura = 6;
    def.cabecalhoColunas.texto({0, 0, 30, 5}, QStringLiteral("Nº Doc.")).negrito().tamanho(8);
    def.cabecalhoColunas.texto({32, 0, 130, 5}, QStringLiteral("Histórico")).negrito().tamanho(8);
    def.cabecalhoColunas.texto({164, 0, 32, 5}, QStringLiteral("Valor")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    def.cabecalhoColunas.linha({0, 5.5}, {196, 5.5});
    def.detalhe.altura = 4.5;
    def.detalhe.campo({0, 0, 30, 4.5}, QStringLiteral("DOCUMENTO")).tamanho(8);
    def.detalhe.campo({32, 0, 130, 4.5}, QStringLiteral("HISTORICO")).tamanho(8);
    def.detalhe.campo({164, 0, 32, 4.5}, QStringLiteral("VALOR")).tamanho(8).alinha(Alinhamento::Direita);
    Grupo g;
    // A new group starts when this text changes from one row to the next, which relies on the
    // order left by PreparaPDV.
    g.campoQuebra = QStringLiteral("GRUPO");
    g.cabecalho.altura = 6;
    g.cabecalho.campo({0, 0.5, 196, 5}, QStringLiteral("GRUPO")).negrito().tamanho(9);
    g.rodape.altura = 6;
    g.rodape.texto({120, 0.5, 40, 5}, QStringLiteral("TOTAL:")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.soma({164, 0.5, 32, 5}, QStringLiteral("VALOR2"), Escopo::Grupo, QStringLiteral("#,##0.00")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    def.grupos.push_back(g);
    def.resumo.altura = 26;
    double y = 2;
    // Four lines at 2, 8, 14 and 20, each 5 high, end at 25 and fit the band of 26; a fifth line
    // would need a taller band.
    for (auto [rotulo, valor] : {std::pair{"SALDO ANTERIOR:", d.saldoAnterior}, std::pair{"ENTRADA:", d.entrada}, std::pair{"SAIDA:", d.saida},
                                 std::pair{"SALDO ATUAL:", d.saldo}}) {
        def.resumo.texto({100, y, 60, 5}, QString::fromUtf8(rotulo)).negrito().tamanho(9).alinha(Alinhamento::Direita);
        def.resumo.texto({164, y, 32, 5}, valor.formatado(2, true)).tamanho(9).alinha(Alinhamento::Direita);
        y += 6;
    }
    def.rodapePagina.altura = 5;
    def.rodapePagina.texto({0, 0, 100, 4}, e.nome).tamanho(7);
    def.rodapePagina.sistema({100, 0, 96, 4}, QStringLiteral("Impresso em: {data} {hora}   Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return diagrama(def);
}

} // namespace RelatorioLivroCaixa
