/*
 * Copies pending sales coupons, cancellations and fiscal reductions from the Chart or Digisat
 * front-end databases into the system's movement, receivable and reduction tables. Passada walks
 * the configured databases, connects to one through the shared dmECF module and then runs coupons
 * before reductions. A captured record is looked up, looked up again after TomaVez inside a
 * transaction, written, committed, and then marked in the front end. Because the mark comes last,
 * an interrupted pass leaves the record pending, and the next pass finds it written and just marks
 * it. PreparaVez has to run before the first TomaVez.
 */
#include "fiscal/frente/CapturaFrente.h"

#include "finance/RotinasCaixa.h"
#include "fiscal/ecf/dmECF.h"
#include "fiscal/frente/ImportacaoFrente.h"
#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasEstoque.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace CapturaFrente {

namespace {

// Turns a key of zero or less into a typed integer null, so "none" lookups, which return 0, reach
// foreign-key columns as NULL instead of as a key that does not exist.
QVariant nulo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>()); }
// A null amount counts as zero, so sums and comparisons downstream need no null test of their own.
double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
int inteiro(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Inteiro(); }

// The range test comes before the query: zero, negatives and values beyond a 32-bit integer answer
// false without touching the database, and toInt cannot truncate what is left.
bool existe(const QString& sql, const QVariant& v) { return v.toLongLong() > 0 && v.toLongLong() <= 2147483647 && dmSYS->Executa(sql, {v.toInt()}).next(); }

// The product of an outside item (code and reference) by EC_CODIGO_PREFERIDO; 0 when none.
int produtoDoItem(const QString& codigo, const QString& referencia)
{
    // EC_CODIGO_PREFERIDO chooses how the code is read: 1 takes it as the product key itself, 2
    // searches the product code table and falls back to the reference, and other values find
    // nothing unless EC_PROG_ECF is 2.
    const int preferido = inteiro("EC_CODIGO_PREFERIDO");
    const QString idProduto = QStringLiteral("SELECT 1 FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?");
    const auto comoId = [&](const QString& t) -> int {
        bool ok = false;
        // Parsed as 64 bits so that a long code, such as a 13-digit one, is still a number here
        // and is then turned down by the range test in existe, giving 0.
        const qint64 id = t.trimmed().toLongLong(&ok);
        return ok && existe(idProduto, id) ? int(id) : 0;
    };
    if (preferido == 1 || inteiro("EC_PROG_ECF") == 2) return comoId(codigo);
    if (preferido != 2) return 0;
    QString c = codigo.trimmed();
    // With grouped codes on, a dash goes after the third character: "0010023" becomes "001-0023".
    // At most four characters are kept after the dash.
    if (PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado()) c = c.mid(0, 3) + QLatin1Char('-') + c.mid(3, 4);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CM.ID_MERCADORIA FROM EST_CODIGOMERCADORIA CM WHERE CM.CODIGO = ? AND "
                                                "CM.CODTIPOCODIGOMERCADORIA = ?"),
                                 {c, inteiro("ES_COD_PADRAO")});
    if (q.next()) return q.value(0).toInt();
    // Last resort under setting 2: the reference is tried as a product key, and 0 comes back if it
    // is not numeric or no such product exists.
    return comoId(referencia);
}

// The products of one capture pass: an outside code's product and a product's tax-rate code are
// looked up once per pass (a day's coupons repeat the same goods).
class ProdutosDaCaptura {
public:
    int produto(const QString& codigo, const QString& referencia)
    {
        // The unit separator keeps code and reference apart in the key, so "12" with "3" and "1"
        // with "23" do not share an entry.
        const QString chave = codigo + QLatin1Char('\x1f') + referencia;
        auto it = m_porCodigo.constFind(chave);
        // A result of 0 is stored too, so a code with no product is searched once and then
        // answered from memory for the rest of the pass.
        if (it == m_porCodigo.constEnd()) it = m_porCodigo.insert(chave, produtoDoItem(codigo, referencia));
        return *it;
    }
    int aliquota(int produto)
    {
        auto it = m_aliquotas.constFind(produto);
        if (it == m_aliquotas.constEnd()) {
            QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT CODALIQUOTA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {produto});
            // A missing product and a null tax-rate code both come out as 0, which the callers
            // pass through nulo before writing.
            it = m_aliquotas.insert(produto, a.next() ? a.value(0).toInt() : 0);
        }
        return *it;
    }

private:
    // Keyed by code and reference together, because the reference can decide the product when the
    // code is not found.
    QHash<QString, int> m_porCodigo;
    QHash<int, int> m_aliquotas;
};

// The system's movement of a coupon (identification and date), not deleted; 0 when none.
int movimentoExistente(const QString& numero, const QDate& data)
{
    // The lowest key wins if several movements share number and date. Status 'E' is what the
    // cancellation steps write, so a cancelled coupon no longer counts as existing.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE (STATUS IS NULL OR STATUS <> 'E') AND "
                                                "NUMERO = ? AND DTEMISSAO = ? ORDER BY ID_MOVIMENTO"),
                                 {numero, data});
    return q.next() ? q.value(0).toInt() : 0;
}

// Marks rows of the front end's database (captured, retried). Two passes marking the same coupon
// at once: the later one stops as when it meets the other's turn; the coupon is written once.
void marcaNaFrente(const QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    try {
        ExecutaSql(db, sql, valores);
    } catch (const std::exception& e) {
        // A write conflict becomes the same exception TomaVez throws, so callers see one "capture
        // in progress" error. Other failures go on unchanged. The coupon's own transaction is
        // already committed at this point.
        if (ConflitoDeGravacao(e)) throw CapturaEmAndamento();
        throw;
    }
}

// A coupon's movement as the pass looks it up: identification and date. NUMERO is a CHAR column,
// compared without its trailing blanks as the database compares it.
QString chaveExistente(const QString& numero, const QDate& data) { return numero.trimmed() + QLatin1Char('|') + data.toString(Qt::ISODate); }

// Of the identifications given, those whose movement of that date exists (not deleted), by
// chaveExistente: the existing-movement test of a whole pass, in packets of 200.
QSet<QString> movimentosExistentes(const QList<std::pair<QString, QDate>>& cupons)
{
    // Limits the number of placeholders in one IN list; 450 distinct numbers, for example, take
    // three statements of 200, 200 and 50.
    constexpr int Pacote = 200;
    const auto chave = chaveExistente;
    QSet<QString> procurados, achados;
    QStringList numeros;
    for (const auto& [numero, data] : cupons) {
        // The wanted pairs are kept with their dates because the SQL below filters by number
        // alone.
        procurados.insert(chave(numero, data));
        // One number can occur on several dates, so it is sent once and the dates are sorted out
        // afterwards.
        if (!numeros.contains(numero)) numeros << numero;
    }
    for (qsizetype i = 0; i < numeros.size(); i += Pacote) {
        const QStringList pacote = numeros.mid(i, Pacote);
        QVariantList valores;
        for (const QString& n : pacote) valores << n;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO, DTEMISSAO FROM ENS_MOVIMENTO WHERE (STATUS IS NULL OR STATUS <> 'E') AND "
                                                    "NUMERO IN (%1)")
                                         .arg(QStringList(QList<QString>(pacote.size(), QStringLiteral("?"))).join(QLatin1Char(','))),
                                     valores);
        while (q.next()) {
            const QString k = chave(q.value(0).toString(), q.value(1).toDate());
            // A movement with a wanted number but another date is dropped here, so a repeated
            // coupon number does not pass for an already captured coupon.
            if (procurados.contains(k)) achados.insert(k);
        }
    }
    return achados;
}

// The counter whose row the coupon and reduction writers hold in turn.
const QString ContadorCaptura = QStringLiteral("CAPTURA_CUPOM_FRENTE");

// Builds the movement number from the coupon number padded to six digits and the second character
// of the terminal code: 123 on terminal "010" gives "CF000123-1". Capture and cancellation both
// use it, so a change here must hold for movements already stored.
QString identificacaoChart(const QVariant& numCupom, const QString& caCodigo)
{
    return QStringLiteral("CF") + QString::number(numCupom.toLongLong()).rightJustified(6, QLatin1Char('0')) + QLatin1Char('-') +
           caCodigo.mid(1, 1);
}

// One sold item as the front end holds it, before its code is matched to a product. Null columns
// have become empty text or zero by the time it is filled.
struct ItemChart {
    QString codigo, referencia;
    double quantidade = 0, unitario = 0, total = 0;
};

// Reads the items of one coupon directly. The cancellation step needs this because pendentesChart
// covers coupons with an empty FLAGTRANS, and a captured coupon carries 'S'.
QList<ItemChart> itensChart(const QSqlDatabase& db, const QVariant& vd, const QVariant& ca)
{
    QList<ItemChart> r;
    QSqlQuery q = ExecutaSql(db, QStringLiteral("SELECT MFCODIGO, REFERENCI, QTDITEM, PRCUNIT, VALITEM FROM ITEMVPDV WHERE VDCODIGO = ? AND "
                                                "CACODIGO = ?"),
                             {vd, ca});
    while (q.next()) r.append({texto(q.value(0)), texto(q.value(1)), num(q.value(2)), num(q.value(3)), num(q.value(4))});
    return r;
}

// What a pass needs of its pending Chart coupons (FLAGTRANS empty), read once at its start in three
// statements instead of five per coupon: their items, payments and instalments, by coupon.
struct PagamentoChart {
    // "T" or "V" are the values pagamentosChart acts on; forma then tells 1, 2 and 3 apart for the
    // "V" rows.
    QString tipo;
    int forma = 0;
    double valor = 0;
};
struct ParcelaChart {
    QString vd;
    double valor = 0;
    QDate data, lancamento;
    // Together with quitada this decides whether pagamentosChart opens a receivable for the
    // instalment.
    bool aTransmitir = false;   // FLAGTRANS empty or "N"
    bool quitada = false;       // SITUACAO "Q"
};
// The three maps share the chaveChart key. A coupon without rows has no entry, which the
// completeness test reads through contains().
struct PendentesChart {
    QHash<QString, QList<ItemChart>> itens;
    QHash<QString, QList<PagamentoChart>> pagamentos;
    QHash<QString, QList<ParcelaChart>> parcelas;
};

// Terminal code and sale code together identify a coupon; the separator stops two different pairs
// from running into the same text.
QString chaveChart(const QVariant& ca, const QVariant& vd) { return texto(ca) + QLatin1Char('\x1f') + texto(vd); }

PendentesChart pendentesChart(const QSqlDatabase& db)
{
    PendentesChart r;
    // Shared by the three statements so that they select by the same condition as the coupon list,
    // an empty FLAGTRANS in VENDAPDV.
    const QString doCupom = QStringLiteral(" JOIN VENDAPDV V ON V.VDCODIGO = X.VDCODIGO AND V.CACODIGO = X.CACODIGO WHERE V.FLAGTRANS IS NULL");
    QSqlQuery i = ExecutaSql(db, QStringLiteral("SELECT V.CACODIGO, V.VDCODIGO, X.MFCODIGO, X.REFERENCI, X.QTDITEM, X.PRCUNIT, X.VALITEM FROM ITEMVPDV X") +
                                     doCupom);
    while (i.next())
        r.itens[chaveChart(i.value(0), i.value(1))].append({texto(i.value(2)), texto(i.value(3)), num(i.value(4)), num(i.value(5)), num(i.value(6))});
    QSqlQuery m = ExecutaSql(db, QStringLiteral("SELECT V.CACODIGO, V.VDCODIGO, X.TIPO, X.FPCODIGO, X.VALOR FROM MVCAIPDV X") + doCupom);
    while (m.next()) r.pagamentos[chaveChart(m.value(0), m.value(1))].append({texto(m.value(2)).trimmed(), m.value(3).toInt(), num(m.value(4))});
    QSqlQuery l = ExecutaSql(db, QStringLiteral("SELECT V.CACODIGO, V.VDCODIGO, X.VDCODIGO, X.VALOR, X.DATA, X.DATALANC, X.SITUACAO, X.FLAGTRANS "
                                                "FROM LACAIPDV X") +
                                     doCupom);
    while (l.next()) {
        const QString marca = texto(l.value(7)).trimmed();
        // An instalment is still to be transmitted when its flag is null or, once trimmed, "N". An
        // empty but non-null flag does not qualify.
        r.parcelas[chaveChart(l.value(0), l.value(1))].append({texto(l.value(2)), num(l.value(3)), l.value(4).toDate(), l.value(5).toDate(),
                                                               l.value(7).isNull() || marca == QLatin1String("N"),
                                                               texto(l.value(6)).trimmed() == QLatin1String("Q")});
    }
    return r;
}

// The cash account of a terminal's receipts (EC_CAIXA1 to EC_CAIXA9); 0 when none.
int caixaDoTerminal(const QString& digito)
{
    static const char* const chaves[] = {"EC_CAIXA1", "EC_CAIXA2", "EC_CAIXA3", "EC_CAIXA4", "EC_CAIXA5",
                                         "EC_CAIXA6", "EC_CAIXA7", "EC_CAIXA8", "EC_CAIXA9"};
    // Text that is not a number converts to 0 and falls outside 1 to 9, so it yields no account;
    // "3" reads EC_CAIXA3, the entry at index 2.
    const int d = digito.toInt();
    return d >= 1 && d <= 9 ? inteiro(chaves[d - 1]) : 0;
}

// A receivable of a captured coupon with its cost split, entered on `lancamento` (the server's date
// the coupon was written on); its key.
int contaAReceber(int idMovimento, int idCliFor, double valor, bool paga, const QString& duplicata, const QString& documento,
                  const QDate& emissao, const QDate& vencimento, int forma, const QDate& lancamento)
{
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
    // For a paid receivable the same amount fills both the paid value and the net total, and the
    // issue date becomes the payment date. An open one gets nulls in those columns, no payment
    // method, and ABERTA 1.
    const QVariant pago = paga ? QVariant(valor) : QVariant(QMetaType::fromType<double>());
    const QVariant dataPagamento = paga ? QVariant(emissao) : QVariant(QMetaType::fromType<QDate>());
    // A paid one carries its net total as every settlement does: receipts, the accounts browser and
    // the collection figures read a paid instalment's value with charges from it.
    dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_MOVIMENTO, ID_CLIFOR, CODBANCO, VALOR, VALORPAGO, TOTALLIQUIDO, DUPLICATA, "
                                  "DOCORIGINAL, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, DTLANCAMENTO, CODFORMAPAGAMENTO, HISTORICO, TIPO, CATEGORIA, "
                                  "ABERTA, CODCLASSIFICACAO, TIPOCONTABIL, CODMOEDA, CODTIPODOCUMENTO) "
                                  "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'VENDA CHART', 'R', 'C', ?, ?, 0, ?, ?)"),
                   {id, idMovimento, nulo(idCliFor), valor, pago, pago, duplicata.left(15), documento.left(15), emissao, vencimento,
                    dataPagamento, lancamento, paga ? nulo(forma) : QVariant(QMetaType::fromType<int>()), paga ? 0 : 1,
                    nulo(inteiro("CO_CLASSIF_PADRAO")), nulo(inteiro("CO_MOEDA_PADRAO")), nulo(inteiro("CO_DOC_PADRAO"))});
    // One split row carries the whole amount, 100 percent on a single cost centre and account, so
    // the split adds up to the receivable without rounding.
    dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR, JUROMULTADESCONTO) "
                                  "VALUES (?, ?, ?, 100, ?, 0)"),
                   {id, inteiro("CO_CC_PARAO"), inteiro("VE_PC_MERC_AVULSA"), valor});
    return id;
}

// Payments and instalments of a Chart coupon, within the coupon's transaction.
void pagamentosChart(const PendentesChart& pendentes, const QVariantMap& cupom, int idMovimento, int idCliFor, int usuario, const QDate& data,
                     const QDate& hoje)
{
    // Works from the rows read at the start of the pass, not from a new query. Payments become
    // paid receivables with a cash entry; unsettled instalments become open receivables.
    const QVariant vd = cupom.value(QStringLiteral("VDCODIGO")), ca = cupom.value(QStringLiteral("CACODIGO"));
    const QString chave = chaveChart(ca, vd);
    double dinheiro = 0, cartao = 0, cheque = 0;
    for (const PagamentoChart& m : pendentes.pagamentos.value(chave)) {
        const QString& tipo = m.tipo;
        const int fp = m.forma;
        const double v = m.valor;
        // "T" rows reduce the cash total while "V" rows add to the total of their form: a cash "V"
        // of 100.00 with a "T" of 13.50 leaves 86.50. Other types and forms add to none of the
        // three totals.
        if (tipo == QLatin1String("T")) dinheiro -= v;
        else if (tipo == QLatin1String("V") && fp == 1) dinheiro += v;
        else if (tipo == QLatin1String("V") && fp == 2) cartao += v;
        else if (tipo == QLatin1String("V") && fp == 3) cheque += v;
    }
    const QString numCupom = QString::number(cupom.value(QStringLiteral("NUMCUPOM")).toLongLong()).rightJustified(6, QLatin1Char('0'));
    const QString terminal = texto(ca).mid(1, 1);
    // Numbers the receivables of the coupon across both loops, so suffixes run on: with cash and
    // card paid as 01 and 02, the first instalment gets 03. Skipped amounts use up no number.
    int k = 0;
    struct Forma {
        double valor;
        const char* chave;
        bool cartao;
    };
    for (const Forma& f : {Forma{dinheiro, "EC_FORMA_DINHEIRO", false}, Forma{cartao, "EC_FORMA_CARTAO", true},
                           Forma{cheque, "EC_FORMA_CHEQUE", false}}) {
        // Rounded to cents before the test, so a floating-point remainder such as 0.004 becomes 0
        // and creates no receivable. A total the "T" rows brought to zero or below is dropped as
        // well.
        const double valor = std::round(f.valor * 100.0) / 100.0;
        if (valor <= 0) continue;
        ++k;
        const int forma = inteiro(f.chave);
        // Entered as paid on the coupon's date, with issue and due date equal; the key returned
        // ties the cash entry below to this receivable.
        const int conta = contaAReceber(idMovimento, idCliFor, valor, true,
                                        QStringLiteral("CF-") + numCupom + QLatin1Char('-') + QString::number(k).rightJustified(2, QLatin1Char('0')),
                                        QStringLiteral("VD-") + texto(vd), data, data, forma, hoje);
        TCaixaMovimento c;
        // A terminal without a configured account leaves the column null, since caixaDoTerminal
        // answers 0 and nulo turns that into NULL.
        c.CODCAIXA = nulo(caixaDoTerminal(terminal));
        c.ID_CONTA = conta;
        c.CODFORMAPAGAMENTO = nulo(forma);
        c.DTMOVIMENTO = data;
        // Card receipts are entered without a clearing date and with status "N"; cash and cheque
        // are cleared on the coupon's date with status "C".
        c.DTCOMPENSACAO = f.cartao ? QVariant() : QVariant(data);
        c.TIPO = QStringLiteral("E");
        c.STATUS = f.cartao ? QStringLiteral("N") : QStringLiteral("C");
        c.HISTORICO = QStringLiteral("RECEBIMENTO (A VISTA)");
        c.VALOR = Currency::deDouble(valor);
        // The cash entry is the coupon's operator's.
        const int antes = sessao().FuncionarioBaixa;
        // The operator is handed over through the session, which outlives this call. The previous
        // value is put back on both the normal and the exception path; otherwise later entries
        // would be booked to the coupon's operator.
        sessao().FuncionarioBaixa = usuario;
        try {
            LancaMovimentoCaixa(c);
        } catch (...) {
            sessao().FuncionarioBaixa = antes;
            throw;
        }
        sessao().FuncionarioBaixa = antes;
    }
    double parcelas = 0;
    for (const ParcelaChart& l : pendentes.parcelas.value(chave)) {
        // Instalments already transmitted or already settled in the front end get no receivable
        // and do not count in the sum that lowers the down payment.
        if (!l.aTransmitir || l.quitada) continue;
        ++k;
        const double valor = l.valor;
        contaAReceber(idMovimento, idCliFor, valor, false,
                      QStringLiteral("CF-") + l.vd + QLatin1Char('-') + QString::number(k).rightJustified(2, QLatin1Char('0')),
                      QStringLiteral("CF-") + l.vd, l.data, l.lancamento, 0, hoje);
        parcelas += valor;
    }
    // The down payment is the sale less the instalments opened above: a sale of 300.00 with two
    // open instalments of 100.00 gives 100.00. With no instalments it equals the whole sale.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORENTRADA = ? WHERE ID_MOVIMENTO = ?"),
                   {num(cupom.value(QStringLiteral("VALVENDA"))) - parcelas, idMovimento});
}

} // namespace

// Gets the plain number back from a movement's identification by dropping "CF" and a terminal
// suffix of -1 to -5: "CF000123-1" gives 123. What is left must be a whole number, otherwise the
// result is 0, which cuponsDoDia skips.
int NumeroDoCupom(const QString& numeroMovimento)
{
    static const QRegularExpression terminal(QStringLiteral("-[1-5]"));
    QString t = numeroMovimento.trimmed();
    t.remove(QStringLiteral("CF"), Qt::CaseInsensitive);
    t.remove(terminal);
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Runs cancellations first and then pending coupons, with a separate transaction for a coupon's
// writes. An exception stops the pass but leaves coupons already committed in place, so running it
// again continues with the ones still unmarked.
void CapturaCuponsChart(const Progresso& progresso)
{
    // The settings are read once for the whole run.
    const ParametrosDaOperacao parametrosDaPassada;
    ParametrosDaOperacao::leTodos();
    ProdutosDaCaptura cadastro;
    // Done here, before a transaction is open, so that the counter TomaVez locks has been asked
    // for once beforehand.
    PreparaVez();
    const QSqlDatabase db = dmECF->SQLChart();
    const int avulso = inteiro("VE_CLIENTE_AVULSO");
    const bool parcelas = PegaParametro(QStringLiteral("EC_TRANSMITE_PARC")).Ligado();
    const int maxTentativas = inteiro("EC_MAX_TENTATIVA");

    // Cancellations.
    QSqlQuery c = ExecutaSql(db, QStringLiteral("SELECT CACODIGO, VDCODIGO, NUMCUPOM, DATA FROM VDACAPDV WHERE FLAGTRANS IS NULL OR "
                                                "FLAGTRANS = 'N' ORDER BY CACODIGO, VDCODIGO"));
    // The rows are copied out before the loop starts, because the loop updates the same table the
    // query reads.
    QList<QVariantMap> cancelados;
    while (c.next()) cancelados << LinhaComoMapa(c);
    for (const QVariantMap& r : cancelados) {
        const QString ca = texto(r.value(QStringLiteral("CACODIGO")));
        progresso(QStringLiteral("Cancelando cupom ") + QString::number(r.value(QStringLiteral("NUMCUPOM")).toLongLong()).rightJustified(6, QLatin1Char('0')));
        // Searched by the identification and date the capture step writes, so both have to be
        // built in the same way.
        const int id = movimentoExistente(identificacaoChart(r.value(QStringLiteral("NUMCUPOM")), ca), r.value(QStringLiteral("DATA")).toDate());
        if (id > 0) {
            Transacao t(dmSYS->SQLConn);
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET OBSERVACAO = 'CANCELAMENTO AUTOMATICO', STATUS = 'E', DT_INC_ALT = ?, "
                                          "HR_INC_ALT = ? WHERE ID_MOVIMENTO = ?"),
                           {DataServidor(), HoraServidor(), id});
            // Products are gathered without repeats from the front end's items, so a product sold
            // on three lines is reprocessed once. Codes with no product are left out.
            QList<int> produtos;
            for (const ItemChart& i : itensChart(db, r.value(QStringLiteral("VDCODIGO")), r.value(QStringLiteral("CACODIGO")))) {
                const int p = cadastro.produto(i.codigo, i.referencia);
                if (p > 0 && !produtos.contains(p)) produtos << p;
            }
            ReprocessaSaldos(produtos);
            t.commit();
        }
        // Also marked when no movement was found, so the same cancellation is not read again until
        // PreparaCancelamentos resets its flag to 'N'.
        marcaNaFrente(db, QStringLiteral("UPDATE VDACAPDV SET FLAGTRANS = 'S' WHERE CACODIGO = ? AND VDCODIGO = ?"),
                   {r.value(QStringLiteral("CACODIGO")), r.value(QStringLiteral("VDCODIGO"))});
    }

    // Coupons.
    QHash<int, int> funcionarios;   // FUCODIGO → CODINTERN
    QSqlQuery f = ExecutaSql(db, QStringLiteral("SELECT FUCODIGO, CODINTERN FROM FUNCIONA"));
    while (f.next()) funcionarios.insert(f.value(0).toInt(), f.value(1).toInt());
    QSqlQuery n = ExecutaSql(db, QStringLiteral("SELECT CACODIGO, VDCODIGO, NUMCUPOM, DATAHORACUP, VALVENDA, DESCONTO, ACRESCIMO, FUCODIGO, "
                                                "CLCODIGO, KM FROM VENDAPDV WHERE FLAGTRANS IS NULL ORDER BY CACODIGO, VDCODIGO"));
    QList<QVariantMap> cupons;
    while (n.next()) cupons << LinhaComoMapa(n);
    // Read after the coupon list. A coupon whose items are not there yet sums to zero, and unless
    // its total is near zero too, it goes through the retry path below.
    const PendentesChart pendentes = pendentesChart(db);
    // Coupons already written are only marked; this first test covers the whole list at once (the
    // test under the writers' turn, below, still decides).
    QList<std::pair<QString, QDate>> identificacoes;
    for (const QVariantMap& r : cupons)
        identificacoes.append({identificacaoChart(r.value(QStringLiteral("NUMCUPOM")), texto(r.value(QStringLiteral("CACODIGO")))),
                               r.value(QStringLiteral("DATAHORACUP")).toDateTime().date()});
    // Spares a lookup per coupon. The answer may be out of date by the time a coupon is reached,
    // so it is used to skip work and not as permission to write.
    const QSet<QString> jaEscritos = movimentosExistentes(identificacoes);
    const QString marca = QStringLiteral("UPDATE VENDAPDV SET FLAGTRANS = ? WHERE CACODIGO = ? AND VDCODIGO = ?");
    QHash<QString, int> ecfDoTerminal;   // each terminal's fiscal register, looked up once per pass
    for (const QVariantMap& r : cupons) {
        const QVariant ca = r.value(QStringLiteral("CACODIGO")), vd = r.value(QStringLiteral("VDCODIGO"));
        const QString numCupom = QString::number(r.value(QStringLiteral("NUMCUPOM")).toLongLong());
        progresso(QStringLiteral("Capturando cupom ") + numCupom.rightJustified(6, QLatin1Char('0')));
        const QString numero = identificacaoChart(r.value(QStringLiteral("NUMCUPOM")), texto(ca));
        const QDate data = r.value(QStringLiteral("DATAHORACUP")).toDateTime().date();
        if (jaEscritos.contains(chaveExistente(numero, data))) {
            // The earlier pass wrote the movement but its mark did not reach the front end;
            // marking it now is the step that was left.
            marcaNaFrente(db, marca, {QStringLiteral("S"), ca, vd});
            continue;
        }
        const QString chave = chaveChart(ca, vd);
        const QList<ItemChart> itens = pendentes.itens.value(chave);
        double soma = 0;
        for (const ItemChart& i : itens) soma += i.total;
        const double venda = num(r.value(QStringLiteral("VALVENDA"))), desconto = num(r.value(QStringLiteral("DESCONTO"))),
                     acrescimo = num(r.value(QStringLiteral("ACRESCIMO")));
        // The items must add up to the sale with its discount put back and its surcharge taken
        // off, within 50 cents. A sale of 90.00 with a 10.00 discount expects 100.00: items of
        // 99.60 pass, 99.40 do not. The 1e-9 keeps a difference of exactly 0.50 from failing
        // through floating-point noise.
        bool incompleto = std::fabs(soma - (venda + desconto - acrescimo)) > 0.5 + 1e-9;
        if (!incompleto && parcelas) {
            // When instalments are transmitted, a coupon with neither payment nor instalment rows
            // is treated as not fully recorded yet, even if its items add up.
            incompleto = !pendentes.pagamentos.contains(chave) && !pendentes.parcelas.contains(chave);
        }
        if (incompleto) {
            // The KM column of the coupon serves as the attempt counter, so the count survives
            // between passes and stations.
            const int tentativas = r.value(QStringLiteral("KM")).toInt() + 1;
            // With a limit of 3, a coupon whose KM is 2 reaches 3 here and is given up. A limit of
            // 0 means it is retried without end.
            const bool desiste = maxTentativas > 0 && tentativas >= maxTentativas;
            if (desiste)
                Dialogos::MostraErro(QStringLiteral("As %1 tentativas de capturar o cupom %2 não foram bem sucedidas!\r\r"
                                                    "Anote o número do cupom e entre em contato com a Corvane Software!!!")
                                         .arg(maxTentativas)
                                         .arg(numCupom));
            // A null flag leaves the coupon pending for the next pass; "*" takes it out, since the
            // coupon query selects null flags.
            marcaNaFrente(db, QStringLiteral("UPDATE VENDAPDV SET KM = ?, FLAGTRANS = ? WHERE CACODIGO = ? AND VDCODIGO = ?"),
                       {tentativas, desiste ? QVariant(QStringLiteral("*")) : QVariant(QMetaType::fromType<QString>()), ca, vd});
            continue;
        }

        int usuario = 0;
        const int fu = r.value(QStringLiteral("FUCODIGO")).toInt();
        // An operator code absent from the map gives 0, which existe rejects, so the movement is
        // then written without a user instead of with a broken key.
        if (fu > 0 && existe(QStringLiteral("SELECT 1 FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), funcionarios.value(fu)))
            usuario = funcionarios.value(fu);
        int cliente = r.value(QStringLiteral("CLCODIGO")).toInt();
        // A coupon without a customer, or with one unknown here, goes to the default customer of
        // VE_CLIENTE_AVULSO.
        if (cliente < 1 || !existe(QStringLiteral("SELECT 1 FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), cliente)) cliente = avulso;
        // Server date and time are read once per coupon, so its header, items and receivables
        // carry the same entry date.
        const QDate hoje = DataServidor();
        const QTime agora = HoraServidor();

        Transacao t(dmSYS->SQLConn);
        // Taken inside the transaction and before the second lookup. Without this order two
        // stations could both find no movement and both write the coupon.
        TomaVez();
        if (movimentoExistente(numero, data) > 0) {   // written meanwhile by another pass
            t.commit();
            marcaNaFrente(db, marca, {QStringLiteral("S"), ca, vd});
            continue;
        }
        const QString digito = texto(ca).mid(1, 1);
        // The terminal digit is looked up at its first coupon and then kept, including a result of
        // 0.
        if (!ecfDoTerminal.contains(digito)) ecfDoTerminal.insert(digito, ImportacaoFrente::CodigoEcfDoTerminal(digito));
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        // The goods value is the sale plus discount minus surcharge: 90.00 + 10.00 - 0 gives
        // 100.00. TIPO '5' is the value cuponsDoDia searches for when it works out the coupon
        // range of a day.
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, NUMERO, TIPO, CODTIPONOTA, VALORNOTA, VALORDESCONTO, VALORACRESCIMO, "
                                      "VALORMERCADORIAS, DTEMISSAO, DTENTRADA, DTFECHAMENTO, DTCADASTRO, HORA_ABRIU, HORA_FECHOU, ID_USRABRIU, "
                                      "ID_USRVENDEDOR, CODECF, ID_CLIFOR, DT_INC_ALT, HR_INC_ALT) "
                                      "VALUES (?, ?, '5', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {id, numero, nulo(inteiro("EC_TIPONT_IMPORTA_CF")), venda, desconto, acrescimo, venda + desconto - acrescimo, data,
                        data, data, hoje, agora, agora, nulo(usuario), nulo(usuario), nulo(ecfDoTerminal.value(digito)), nulo(cliente),
                        hoje, agora});
        // Items without a product do not stop the coupon. They are listed in text form and saved
        // as the movement's observation, while the header keeps the full sale value.
        QString faltantes;
        QList<int> produtos;
        // Holds pointers into itens, which is constant and lives until the end of this iteration;
        // the list must not be changed while these are in use.
        QList<std::pair<const ItemChart*, int>> achados;   // item, product
        for (const ItemChart& i : itens) {
            const int p = cadastro.produto(i.codigo, i.referencia);
            if (p > 0) achados.append({&i, p});
            else
                faltantes += QStringLiteral("Código não localizado: ") + i.codigo + QStringLiteral("  Qte: ") + QString::number(i.quantidade) +
                             QStringLiteral("  Vlr: ") + FormataFloat(QStringLiteral("#0.00"), i.total) + QLatin1Char('\n');
        }
        if (!achados.isEmpty()) {
            // The coupon's item keys in one trip to the counter, one insert prepared for them all.
            const int cfop = inteiro("EC_CFOP_IMPORTA_CF");
            // The call returns the first key of a run as long as the list, and the loop counts up
            // from it: three items starting at 500 take 500, 501 and 502. One key per matched item
            // is reserved, so the count and the loop must cover the same list.
            int chave = dmSYS->NovosCodigos(QStringLiteral("ID_ITENSMOVIMENTO"), int(achados.size()));
            ComandoPreparado insereItem(dmSYS->SQLConn,
                                        QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, CODCFOP, ID_MERCADORIA, TIPO, "
                                                       "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO, CODALIQUOTA) "
                                                       "VALUES (?, ?, ?, ?, 'M', ?, ?, ?, ?, ?, ?, ?)"));
            for (const auto& [i, p] : achados) {
                insereItem.executa({chave++, id, nulo(cfop), p, i->quantidade, i->unitario, i->total, data, hoje, agora, nulo(cadastro.aliquota(p))});
                if (!produtos.contains(p)) produtos << p;
            }
        }
        if (!faltantes.isEmpty())
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET OBSERVACAO = ? WHERE ID_MOVIMENTO = ?"), {faltantes, id});
        // Called within the open transaction, so the receivables and cash entries are committed
        // together with the movement they refer to.
        if (parcelas) pagamentosChart(pendentes, r, id, cliente, usuario, data, hoje);
        ReprocessaSaldos(produtos);
        t.commit();
        // Marked after the commit on purpose: if this update fails, the next pass finds the
        // movement and repeats just the mark. Marking first could leave a coupon flagged as
        // captured with nothing written.
        marcaNaFrente(db, marca, {QStringLiteral("S"), ca, vd});
    }
}

namespace {

// The employee marked with the front end's operator or seller code; 0 when none.
int funcionarioDigisat(const char* coluna, const QVariant& codigo)
{
    // An empty code and "0" both mean that no employee was given, so they skip the query instead
    // of matching rows with such a value.
    const QString c = texto(codigo).trimmed();
    if (c.isEmpty() || c == QLatin1String("0")) return 0;
    // The column name is joined into the SQL text, so it has to be a constant from the code, as
    // the two callers pass it. If several employees share a code, the lowest key is taken.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO FROM USR_FUNCIONARIO WHERE ") + QLatin1String(coluna) +
                                     QStringLiteral(" = ? ORDER BY ID_FUNCIONARIO"),
                                 {c});
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

// Captures coupons first and cancellations afterwards. Two local lambdas serve both loops: one
// builds the movement number, the other reads the items and, if told to, writes them.
void CapturaCuponsDigisat(const QString& identificacao, int codEcf, const Progresso& progresso)
{
    // The settings are read once for the whole run.
    const ParametrosDaOperacao parametrosDaPassada;
    ParametrosDaOperacao::leTodos();
    ProdutosDaCaptura cadastro;
    PreparaVez();
    const QSqlDatabase db = dmECF->sqlDigisat();
    // Keeps the digits of the identification as the terminal suffix: "ECF-001" gives "001".
    QString terminal;
    for (QChar c : identificacao)
        if (c.isDigit()) terminal += c;
    const int avulso = inteiro("VE_CLIENTE_AVULSO");
    const int cfop = inteiro("EC_CFOP_IMPORTA_CF");
    // The CCF recorded for the coupon's date and COO is preferred as its number, with the coupon
    // number itself as fallback. No padding is added: CCF 123 on terminal "001" gives "CF123-001".
    // Cancellations go through the same lambda in order to find what the capture wrote.
    const auto identificacaoDe = [&](const QVariantMap& r) {
        QSqlQuery f = ExecutaSql(db, QStringLiteral("SELECT F.CCF FROM FRENTE_FISCO_R07 F WHERE F.DATA = ? AND F.COO = ?"),
                                 {r.value(QStringLiteral("DATA")), r.value(QStringLiteral("CUPOM"))});
        const QString numero = f.next() ? texto(f.value(0)).trimmed() : texto(r.value(QStringLiteral("CUPOM"))).trimmed();
        return std::pair{numero, QStringLiteral("CF") + numero + QLatin1Char('-') + terminal};
    };
    // Returns the distinct products of the coupon. With grava set it also inserts the items under
    // id, which needs an open transaction; without it, id and data are not used. A null faltantes
    // turns off the list of unmatched codes.
    const auto produtosDosItens = [&](const QVariantMap& r, bool grava, int id, const QDate& data, QString* faltantes) {
        QList<int> produtos;
        QSqlQuery i = ExecutaSql(db, QStringLiteral("SELECT CODIGO, QTD, PRECO, CANCELADO FROM ITEVENDAS_ECF WHERE CUPOM = ? AND N_CAIXA = ?"),
                                 {r.value(QStringLiteral("CUPOM")), r.value(QStringLiteral("N_CAIXA"))});
        const QDate hoje = DataServidor();
        const QTime agora = HoraServidor();
        while (i.next()) {
            // An item cancelled within a valid coupon is neither written nor reported as missing.
            if (i.value(3).toInt() == 1) continue;
            const QString codigo = texto(i.value(0));
            // This front end's items are read without a reference, so an empty one is passed and
            // the code alone decides the product.
            const int p = cadastro.produto(codigo, QString());
            const double qtd = num(i.value(1)), preco = num(i.value(2));
            if (p <= 0) {
                if (faltantes)
                    *faltantes += QStringLiteral("Código não localizado: ") + codigo + QStringLiteral("  Qte: ") + QString::number(qtd) +
                                  QStringLiteral("  Vlr: ") + FormataFloat(QStringLiteral("#0.00"), preco) + QLatin1Char('\n');
                continue;
            }
            if (grava) {
                const int aliquota = cadastro.aliquota(p);
                // The line total is calculated, not read: a quantity of 3 at 2.50 is stored as
                // 7.50.
                dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, CODCFOP, ID_MERCADORIA, TIPO, "
                                              "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO, CODALIQUOTA) "
                                              "VALUES (?, ?, ?, ?, 'M', ?, ?, ?, ?, ?, ?, ?)"),
                               {dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, nulo(cfop), p, qtd, preco, qtd * preco, data, hoje,
                                agora, nulo(aliquota)});
            }
            if (!produtos.contains(p)) produtos << p;
        }
        return produtos;
    };

    // Three flag values bring a coupon in: null, 'N', and 'I', which asks for a re-import. Coupons
    // marked as cancelled are kept out here and handled by the second loop.
    QSqlQuery n = ExecutaSql(db, QStringLiteral("SELECT CUPOM, N_CAIXA, DATA, TOT_VENDA, TOT_PRODUTOS, TOT_SERVICOS, DESCONTO, ACRESCIMO, "
                                                "OPERADOR, VENDEDOR, CLIENTE, FLAGTRANS FROM VENDAS_ECF WHERE (FLAGTRANS IS NULL OR "
                                                "FLAGTRANS = 'N' OR FLAGTRANS = 'I') AND COALESCE(CANCELADO, 0) <> 1 ORDER BY N_CAIXA, CUPOM"));
    QList<QVariantMap> cupons;
    while (n.next()) cupons << LinhaComoMapa(n);
    bool reimportou = false;
    for (const QVariantMap& r : cupons) {
        const auto [cupom, numero] = identificacaoDe(r);
        progresso(QStringLiteral("Capturando cupom ") + cupom);
        const QDate data = r.value(QStringLiteral("DATA")).toDate();
        const bool reimporta = texto(r.value(QStringLiteral("FLAGTRANS"))).trimmed() == QLatin1String("I");
        int id = movimentoExistente(numero, data);
        const QVariantList chave{r.value(QStringLiteral("CUPOM")), r.value(QStringLiteral("N_CAIXA"))};
        const QString marca = QStringLiteral("UPDATE VENDAS_ECF SET FLAGTRANS = 'S' WHERE CUPOM = ? AND N_CAIXA = ?");
        // An existing movement ends the work at once except for a re-import, which has to go on in
        // order to replace its items.
        if (id > 0 && !reimporta) {
            marcaNaFrente(db, marca, chave);
            continue;
        }
        const QDate hoje = DataServidor();
        const QTime agora = HoraServidor();
        Transacao t(dmSYS->SQLConn);
        TomaVez();
        // Looked up again once the turn is held, because another station may have written the
        // coupon since the first lookup.
        const int escrito = movimentoExistente(numero, data);
        if (escrito > 0 && !reimporta) {   // written meanwhile by another pass
            t.commit();
            marcaNaFrente(db, marca, chave);
            continue;
        }
        // The value read under the turn replaces the earlier one. A coupon flagged 'I' whose
        // movement no longer exists therefore gets 0 here and is inserted as new.
        id = escrito;
        QList<int> produtos;
        if (id > 0) {
            // A re-import replaces the movement's items; its header stays as it is.
            reimportou = true;
            // The old products are collected before their rows are deleted, so one that is no
            // longer on the coupon still has its balance reprocessed.
            QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND "
                                                        "ID_MERCADORIA IS NOT NULL"),
                                         {id});
            while (v.next()) produtos << v.value(0).toInt();
            dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id});
        } else {
            const double venda = num(r.value(QStringLiteral("TOT_VENDA"))), produtosTotal = num(r.value(QStringLiteral("TOT_PRODUTOS"))),
                         desconto = num(r.value(QStringLiteral("DESCONTO")));
            // If the goods total equals the sale although there is a discount, it is taken as
            // already net and the discount is added back: sale 90.00, goods 90.00, discount 10.00
            // gives 100.00. Goods of 100.00 with a sale of 90.00 stay at 100.00.
            const double mercadorias = desconto > 0 && std::fabs(venda - produtosTotal) < 0.005 ? produtosTotal + desconto : produtosTotal;
            int cliente = r.value(QStringLiteral("CLIENTE")).toInt();
            if (cliente < 1 || !existe(QStringLiteral("SELECT 1 FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), cliente)) cliente = avulso;
            id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
            // The header is written just for a new movement. TIPO '5' makes it count as a fiscal
            // coupon of its day, and unknown operators, sellers or registers are stored as null.
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, NUMERO, TIPO, CODTIPONOTA, VALORNOTA, VALORDESCONTO, "
                                          "VALORACRESCIMO, VALORMERCADORIAS, DTEMISSAO, DTENTRADA, DTFECHAMENTO, DTCADASTRO, HORA_ABRIU, "
                                          "HORA_FECHOU, ID_USRABRIU, ID_USRVENDEDOR, CODECF, ID_CLIFOR, DT_INC_ALT, HR_INC_ALT) "
                                          "VALUES (?, ?, '5', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {id, numero.left(10), nulo(inteiro("EC_TIPONT_IMPORTA_CF")), venda, desconto, num(r.value(QStringLiteral("ACRESCIMO"))),
                            mercadorias, data, data, data, hoje, agora, agora,
                            nulo(funcionarioDigisat("OPERADOR_ECF", r.value(QStringLiteral("OPERADOR")))),
                            nulo(funcionarioDigisat("VENDEDOR_ECF", r.value(QStringLiteral("VENDEDOR")))), nulo(codEcf), nulo(cliente), hoje,
                            agora});
        }
        const double servicos = num(r.value(QStringLiteral("TOT_SERVICOS")));
        // Matched by movement, so a re-import updates the services base already there instead of
        // adding a second row. With no services, nothing is written.
        if (servicos > 0)
            dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, BASECALCULOISS) VALUES (?, ?) MATCHING (ID_MOVIMENTO)"),
                           {id, servicos});
        QString faltantes;
        // Merges the products just written with those of the deleted items, without repeats,
        // before the balances are reprocessed.
        for (int p : produtosDosItens(r, true, id, data, &faltantes))
            if (!produtos.contains(p)) produtos << p;
        if (!faltantes.isEmpty())
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET OBSERVACAO = ? WHERE ID_MOVIMENTO = ?"), {faltantes, id});
        ReprocessaSaldos(produtos);
        t.commit();
        marcaNaFrente(db, marca, chave);
    }

    // Cancellations have their own flag, FLAGTRANSC, so a coupon already captured with FLAGTRANS
    // 'S' is still picked up when it is cancelled later.
    QSqlQuery c = ExecutaSql(db, QStringLiteral("SELECT CUPOM, N_CAIXA, DATA FROM VENDAS_ECF WHERE (FLAGTRANSC IS NULL OR FLAGTRANSC = 'N') "
                                                "AND CANCELADO = 1 ORDER BY N_CAIXA, CUPOM"));
    QList<QVariantMap> cancelados;
    while (c.next()) cancelados << LinhaComoMapa(c);
    for (const QVariantMap& r : cancelados) {
        const auto [cupom, numero] = identificacaoDe(r);
        progresso(QStringLiteral("Cancelando cupom ") + cupom);
        const int id = movimentoExistente(numero, r.value(QStringLiteral("DATA")).toDate());
        if (id > 0) {
            Transacao t(dmSYS->SQLConn);
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET OBSERVACAO = 'CANCELAMENTO AUTOMATICO', STATUS = 'E', DT_INC_ALT = ?, "
                                          "HR_INC_ALT = ? WHERE ID_MOVIMENTO = ?"),
                           {DataServidor(), HoraServidor(), id});
            // The items are read just for their products: nothing is inserted, so the empty date
            // and the null text pointer are not used.
            ReprocessaSaldos(produtosDosItens(r, false, id, QDate(), nullptr));
            t.commit();
        }
        marcaNaFrente(db, QStringLiteral("UPDATE VENDAS_ECF SET FLAGTRANSC = 'S' WHERE CUPOM = ? AND N_CAIXA = ?"),
                   {r.value(QStringLiteral("CUPOM")), r.value(QStringLiteral("N_CAIXA"))});
    }
    // Shown once at the end, however many movements had their items replaced.
    if (reimportou)
        Dialogos::Mensagem(QStringLiteral("1) Reprocesse o saldo das mercadorias!\r\r2) Atualize os produtos no DIGISAT manualmente"));
}

namespace {

// The lowest or highest coupon number of the day's fiscal-coupon movements (0 when none).
std::pair<int, int> cuponsDoDia(const QDate& dia)
{
    // Cancelled movements are not filtered out, so their numbers still count towards the range of
    // the day.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE DTEMISSAO = ? AND TIPO = '5'"), {dia});
    int menor = 0, maior = 0;
    while (q.next()) {
        const int n = NumeroDoCupom(q.value(0).toString());
        if (n <= 0) continue;
        // Zero stands for "no number yet", so the first valid number always sets the minimum.
        // Numbers 140, 101 and 120 give 101 and 140.
        if (menor == 0 || n < menor) menor = n;
        if (n > maior) maior = n;
    }
    return {menor, maior};
}

// Writes one detail line per reduction and type. A second call with the same pair replaces the
// value instead of adding to it, so a caller must not split one type over several calls.
void detalhe(int reducao, int tipo, double valor, const QVariant& percentual = QVariant(), const QVariant& tipoPs = QVariant())
{
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ECF_REDUCAODETALHE (CODREDUCAO, CODTIPOREDUCAO, VALORVENDA, PERCENTUAL, TIPO_PS) "
                                  "VALUES (?, ?, ?, ?, ?) MATCHING (CODREDUCAO, CODTIPOREDUCAO)"),
                   {reducao, tipo, valor, percentual, tipoPs});
}

// Reads a tax code as hundredths of a percent: "1800" gives 1800, which the caller divides by 100
// to get 18.0. Text that is not a whole number raises Recusa; since that happens before the
// commit, the pass stops without committing that reduction.
int percentualDoCodigo(const QString& codigo)
{
    bool ok = false;
    const int v = codigo.trimmed().toInt(&ok);
    if (!ok)
        throw ImportacaoFrente::Recusa(QStringLiteral("Código de alíquota inválido na redução: \"%1\". A redução não foi capturada.").arg(codigo));
    return v;
}

// Compares the reduction number and first coupon as the front end supplies them. It is asked once
// without the turn, to skip work, and again with it before writing.
bool reducaoCapturada(const QVariant& numero, const QVariant& cupomInicial)
{
    return dmSYS->Executa(QStringLiteral("SELECT 1 FROM ECF_REDUCAO WHERE NUM_REDUCAOZ = ? AND CUPOM_INICIAL = ?"), {numero, cupomInicial}).next();
}

} // namespace

// Writes a header per reduction, then a detail line per positive total. The coupon range can be
// filled in from movements, so the coupons of the day should be captured before this runs.
void CapturaReducoesChart(const Progresso& progresso)
{
    // The settings are read once for the whole run.
    const ParametrosDaOperacao parametrosDaPassada;
    ParametrosDaOperacao::leTodos();
    PreparaVez();
    const QSqlDatabase db = dmECF->SQLChart();
    // The full row is selected because the tax columns are read below by names built at run time,
    // such as TRIB1 and TOTPARC1.
    QSqlQuery q = ExecutaSql(db, QStringLiteral("SELECT * FROM REDUZPDV WHERE FLAGTRANS IS NULL OR FLAGTRANS = 'N'"));
    QList<QVariantMap> linhas;
    while (q.next()) linhas << LinhaComoMapa(q);
    // The position gives the type code, index plus one: CANCELADO is 1, ISENTO is 11 and NAOTRIBUT
    // is 12. Reordering or inserting a name would store values under the wrong type; the Digisat
    // list uses the same codes.
    static const char* const especiais[14] = {"CANCELADO", "ACRESCIMO", "DESCONTOS", "SUBSTITUI", "SANGRIA", "RESUPRIME", "DESPESA",
                                              "RECEBIMEN", "CONTRAVAL", "ACREFINAC", "ISENTO", "NAOTRIBUT", "CANCEISS", "DESISSQN"};
    for (const QVariantMap& r : linhas) {
        progresso(QStringLiteral("Capturando Redução..."));
        const QVariant numero = r.value(QStringLiteral("NUMREDUCZ")), inicial = r.value(QStringLiteral("NUMCUPINI"));
        if (!reducaoCapturada(numero, inicial)) {
            const QDate dia = r.value(QStringLiteral("DATADAMOV")).toDate();
            int cupomIni = inicial.toInt(), cupomFim = r.value(QStringLiteral("NUMCUPFIM")).toInt();
            const auto [menor, maior] = cuponsDoDia(dia);
            if (cupomIni == 0 && menor > 0) cupomIni = menor;
            // Fills in a missing range. With movements 101 to 140 on the day and both counters at
            // 0, the result is 101 and 140.
            if (cupomFim == 0) {
                if (maior > 0) {
                    cupomFim = maior;
                } else {
                    // A day without numbered movements takes the last coupon of the day before as
                    // both first and last, which replaces a first coupon the front end did supply.
                    // If that day has none either, both become 0.
                    cupomFim = cuponsDoDia(dia.addDays(-1)).second;
                    cupomIni = cupomFim;
                }
            }
            Transacao t(dmSYS->SQLConn);
            TomaVez();
            if (!reducaoCapturada(numero, inicial)) {   // not written meanwhile by another pass
                // Called before the details are written, since those refer to the fixed types by
                // number.
                ImportacaoFrente::GaranteTiposFixosReducao();
                const int cod = dmSYS->NovoCodigo(QStringLiteral("CODREDUCAO"));
                dmSYS->Executa(QStringLiteral("INSERT INTO ECF_REDUCAO (CODREDUCAO, DATA, CODECF, GRANDETOTAL, CUPOM_INICIAL, CUPOM_FINAL, VENDA_LIQUIDA, "
                                              "VENDA_BRUTA, NUM_REDUCAOZ, CONTADOR_REINICIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {cod, dia, PegaCodigoECF(texto(r.value(QStringLiteral("SERIEECF"))), texto(r.value(QStringLiteral("CACODIGO")))),
                                num(r.value(QStringLiteral("GTOTAL"))), cupomIni, cupomFim, num(r.value(QStringLiteral("VENDALIQU"))),
                                num(r.value(QStringLiteral("VENDABRUT"))), numero, r.value(QStringLiteral("CONTREIN"))});
                for (int k = 0; k < 14; ++k) {
                    const double v = num(r.value(QString::fromLatin1(especiais[k])));
                    if (v > 0) detalhe(cod, k + 1, v);
                }
                // Sixteen tax slots, each spread over three columns with the same number: TRIB3
                // holds the code, TOTPARC3 the total and IDPRSE3 the TIPO_PS letter.
                for (int j = 1; j <= 16; ++j) {
                    const QString codigo = texto(r.value(QStringLiteral("TRIB%1").arg(j))).trimmed();
                    if (codigo.isEmpty() || codigo == QLatin1String("0000")) continue;
                    // Checked before the total is looked at, so an invalid code refuses the
                    // reduction even when that slot sold nothing.
                    const int percentual = percentualDoCodigo(codigo);
                    const int tipo = ImportacaoFrente::TipoReducaoDaAliquota(codigo);
                    const double v = num(r.value(QStringLiteral("TOTPARC%1").arg(j)));
                    if (v > 0) detalhe(cod, tipo, v, percentual / 100.0, texto(r.value(QStringLiteral("IDPRSE%1").arg(j))).left(1));
                }
            }
            t.commit();
        }
        // Runs for reductions already present as well, so they leave the pending list. The date is
        // part of the condition along with terminal and number.
        marcaNaFrente(db, QStringLiteral("UPDATE REDUZPDV SET FLAGTRANS = 'S' WHERE CACODIGO = ? AND NUMREDUCZ = ? AND DATADAMOV = ?"),
                   {r.value(QStringLiteral("CACODIGO")), numero, r.value(QStringLiteral("DATADAMOV"))});
    }
}

// Does the same job for Digisat, where a terminal has a table of its own and the tax rate is part
// of the column name instead of a value in the row.
void CapturaReducoesDigisat(const QString& identificacao, int codEcf, const Progresso& progresso)
{
    // The settings are read once for the whole run.
    const ParametrosDaOperacao parametrosDaPassada;
    ParametrosDaOperacao::leTodos();
    PreparaVez();
    QString digitos;
    for (QChar c : identificacao)
        if (c.isDigit()) digitos += c;
    // Without digits there is no table name to build, so the call ends without capturing
    // reductions.
    if (digitos.isEmpty()) return;
    // The table name holds only the digits of the terminal's identification.
    const QString tabela = QStringLiteral("FRENTE_MAPA_000") + digitos;
    const QSqlDatabase db = dmECF->sqlDigisat();
    QSqlQuery q = ExecutaSql(db, QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" WHERE FLAGTRANS IS NULL OR FLAGTRANS = 'N'"));
    // Kept as records, not maps, because the tax columns are found by going through the field
    // names by position.
    QList<QSqlRecord> linhas;
    while (q.next()) linhas << q.record();
    // Pairs the type codes of the Chart list with the columns that hold them here; types without a
    // pair are not written.
    static const std::pair<int, const char*> especiais[] = {{1, "TRIBC"}, {2, "TRIBA"}, {3, "TRIBD"}, {4, "TRIBF"}, {11, "TRIBI"}, {12, "TRIBN"}};
    static const QRegularExpression aliquota(QStringLiteral("^[A-Z][0-9]{4}$"));
    for (const QSqlRecord& r : linhas) {
        progresso(QStringLiteral("Capturando Redução..."));
        const QVariant numero = r.value(QStringLiteral("CONTADOR_REDUCAO")), inicial = r.value(QStringLiteral("PRIMEIRO_CUPOM"));
        if (!reducaoCapturada(numero, inicial)) {
            Transacao t(dmSYS->SQLConn);
            TomaVez();
            if (!reducaoCapturada(numero, inicial)) {   // not written meanwhile by another pass
                ImportacaoFrente::GaranteTiposFixosReducao();
                const int cod = dmSYS->NovoCodigo(QStringLiteral("CODREDUCAO"));
                const double bruta = num(r.value(QStringLiteral("VENDA_BRUTA")));
                // The gross sale fills both the net and the gross column, as one value is read for
                // the two.
                dmSYS->Executa(QStringLiteral("INSERT INTO ECF_REDUCAO (CODREDUCAO, DATA, CODECF, GRANDETOTAL, CUPOM_INICIAL, CUPOM_FINAL, VENDA_LIQUIDA, "
                                              "VENDA_BRUTA, NUM_REDUCAOZ, CONTADOR_REINICIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {cod, r.value(QStringLiteral("DATA")).toDate(), codEcf, num(r.value(QStringLiteral("VALOR_FINAL_DIA"))), inicial,
                                r.value(QStringLiteral("ULTIMO_CUPOM")), bruta, bruta, numero, r.value(QStringLiteral("CONTADOR_REINICIO"))});
                for (const auto& [tipo, coluna] : especiais) {
                    const double v = num(r.value(QString::fromLatin1(coluna)));
                    if (v > 0) detalhe(cod, tipo, v);
                }
                // Rate columns are recognised by shape, one letter and four digits: "T1800" gives
                // code "1800" and 18.0 percent. A new rate column is therefore picked up without a
                // change here.
                for (int i = 0; i < r.count(); ++i) {
                    const QString nome = r.fieldName(i).toUpper();
                    const bool iss = nome == QLatin1String("TRIBS");
                    if (!iss && !aliquota.match(nome).hasMatch()) continue;
                    // TRIBS carries no rate in its name, so it gets the code "ISS" and a fixed 3.0
                    // percent further down.
                    const QString codigo = iss ? QStringLiteral("ISS") : nome.mid(1, 4);
                    if (codigo == QLatin1String("0000")) continue;
                    const int tipo = ImportacaoFrente::TipoReducaoDaAliquota(codigo);
                    const double v = num(r.value(i));
                    if (v > 0) detalhe(cod, tipo, v, iss ? 3.0 : codigo.toInt() / 100.0, QStringLiteral("P"));
                }
            }
            t.commit();
        }
        marcaNaFrente(db, QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET FLAGTRANS = 'S' WHERE DATA = ? AND CONTADOR_REDUCAO = ?"),
                   {r.value(QStringLiteral("DATA")), numero});
    }
}

// Lists the databases to capture, in register order, from active printers with an import path. The
// printer's identification becomes the terminal suffix and table name for Digisat.
QList<BancoFrente> BancosDasFrentes()
{
    QList<BancoFrente> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CAMINHO_IMPORTACAO, IDENTIFICACAO, CODECF FROM ECF_IMPRESSORA WHERE ATIVO = 'S' AND "
                                                "TRIM(COALESCE(CAMINHO_IMPORTACAO, '')) <> '' ORDER BY CODECF"));
    while (q.next()) r.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toInt(), false});
    // With no printer path configured, Chart falls back to the single path in the settings. The
    // final true marks that origin so that Conecta can point the user to the right place; Digisat
    // has no such fallback and gets an empty list.
    if (r.isEmpty() && inteiro("EC_PROG_ECF") != 2)
        r.append({PegaParametro(QStringLiteral("EC_LOCAL_BCO_CHART")).Texto().trimmed(), QString(), 0, true});
    return r;
}

// Opens the database in the shared dmECF module, from which the capture functions then take their
// connection, so it must succeed before they run. Failure is shown to the user and returned as
// false, not thrown.
bool Conecta(const BancoFrente& banco)
{
    try {
        if (inteiro("EC_PROG_ECF") == 2) dmECF->ConectaDigisat(banco.caminho);
        else dmECF->ConectaChart(banco.caminho);
        return true;
    } catch (const std::exception&) {
    }
    Dialogos::MostraErro(banco.doParametro ? QStringLiteral("Erro de conexão com o Banco de Dados do Cupom Fiscal!\rConfira o parâmetro 551.")
                                           : QStringLiteral("Erro de conexão com o Banco de Dados do Cupom Fiscal!\rConfira o caminho %1 no "
                                                            "cadastro de impressoras do ECF.")
                                                 .arg(banco.caminho));
    return false;
}

// Stops at the first database that does not connect; what earlier ones delivered stays captured.
// Coupons go before reductions because the Chart reductions may take their coupon range from the
// movements just written.
void Passada(const Progresso& progresso)
{
    const bool digisat = inteiro("EC_PROG_ECF") == 2;
    for (const BancoFrente& b : BancosDasFrentes()) {
        if (!Conecta(b)) return;
        if (digisat) {
            CapturaCuponsDigisat(b.identificacao, b.codEcf, progresso);
            CapturaReducoesDigisat(b.identificacao, b.codEcf, progresso);
        } else {
            CapturaCuponsChart(progresso);
            CapturaReducoesChart(progresso);
        }
    }
}

// Flags the cancellations of a date range as pending again and returns how many rows were touched;
// a later pass carries them out. If a database does not connect, the count reached so far is
// returned and the remaining ones are left alone.
int PreparaCancelamentos(const QDate& de, const QDate& ate)
{
    const bool digisat = inteiro("EC_PROG_ECF") == 2;
    int marcados = 0;
    for (const BancoFrente& b : BancosDasFrentes()) {
        if (!Conecta(b)) return marcados;
        // The whole last day counts, whatever the time of the cancellation.
        QSqlQuery q = digisat ? ExecutaSql(dmECF->sqlDigisat(), QStringLiteral("UPDATE VENDAS_ECF SET FLAGTRANSC = 'N' WHERE CANCELADO = 1 AND "
                                                                                "DATA >= ? AND DATA < ?"),
                                           {de, ate.addDays(1)})
                              : ExecutaSql(dmECF->SQLChart(), QStringLiteral("UPDATE VDACAPDV SET FLAGTRANS = 'N' WHERE DATA >= ? AND DATA < ?"),
                                           {QDateTime(de, QTime(0, 0)), QDateTime(ate.addDays(1), QTime(0, 0))});
        // Added up over the databases, so the result covers the front ends processed and not just
        // the last one.
        marcados += q.numRowsAffected();
    }
    return marcados;
}

// Asks for a code from the capture counter and ignores the number; the capture functions do this
// before opening their transactions.
void PreparaVez() { dmSYS->PegaCodigo(ContadorCaptura); }

// Locks the counter's row so that one station writes at a time. It is called right after a
// transaction is opened, and the existence test must follow it, not precede it. A failed lock ends
// the pass with CapturaEmAndamento instead of going on unprotected.
void TomaVez()
{
    if (!dmSYS->TravaContador(ContadorCaptura)) throw CapturaEmAndamento();
}

// One exception type with a ready message for the user, raised both by a refused turn and by a
// write conflict while marking the front end.
CapturaEmAndamento::CapturaEmAndamento()
    : std::runtime_error("Outra estação está capturando os cupons do frente de loja neste momento. Aguarde o término e tente novamente.")
{
}

} // namespace CapturaFrente
