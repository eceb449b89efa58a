/*
 * Lists the instalments to pay and receive, works out their charges, settles them and undoes
 * settlements. For the list, MontaComandoContas builds the statement with its values and
 * CarregaContas runs it, adding to each row the days, value and icon number derived from the rates
 * in TaxasEncargo. For a settlement, RateiaQuitacao shares the payment among the instalments,
 * QuitaConta writes each part, and LancaChequeQuitacao posts the cash movement when a cheque is
 * involved. DesfazBaixas goes the other way. The writing functions work on dmSYS's connection
 * inside a Transacao and commit only when their steps have succeeded.
 */
#include "finance/BaixaContas.h"

#include "finance/RotinasCaixa.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// A cheque deleted with audit keeps its row with STATUS "E".
const bool exclusaoCheque = (TdmSYS::RegistraExclusaoLogica(
                                 QStringLiteral("CHE"),
                                 [](QSqlDatabase&, int chave) {
                                     // Marks the cheque while its row stays; dmSYS is read when
                                     // the lambda runs, not when it is registered at start-up.
                                     dmSYS->Executa(QStringLiteral("UPDATE CNT_CHEQUE SET STATUS = 'E' WHERE ID_CHEQUE = ?"), {chave});
                                 },
                                 [](QSqlDatabase&, int chave) {
                                     dmSYS->Executa(QStringLiteral("UPDATE CNT_CHEQUE SET STATUS = NULL WHERE ID_CHEQUE = ?"), {chave});
                                 }),
                             true);

// Zero or a negative number stands for no reference and is sent as a typed NULL, which also lets
// COALESCE(?, column) keep the stored value.
QVariant chave(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }

// Accepts a decimal comma: "2,5" becomes 2.5. Text that is empty or no number counts as 0, which
// for a rate means no charge.
double parametroNumero(const ValorParametro& parametro)
{
    QString t = parametro.Texto().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// n / d rounded to the nearest integer, ties to even.
__int128 divideParaPar(__int128 n, __int128 d)
{
    // The sign moves to n so that d is positive; the quotient is then floored and the remainder
    // made non-negative. For -5 / 2, q is -2 with r -1, then -3 with r 1; twice r equals d and q
    // is odd, so the result is -2.
    if (d < 0) n = -n, d = -d;
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) r += d, q -= 1;
    const __int128 dobro = r * 2;
    if (dobro > d || (dobro == d && (q % 2 != 0))) q += 1;
    return q;
}

// Rounded to cents, ties to the even cent.
Currency r2(Currency v) { return Currency::deRaw(int64_t(divideParaPar(v.raw(), 100) * 100)); }

Currency moeda(const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); }

// The master user is not recorded as the employee of a settlement: it becomes 0, which chave turns
// into NULL.
int funcionarioValido(int f) { return f > 0 && f != UsuarioMestre ? f : 0; }

} // namespace

// --- charges -----------------------------------------------------------------------------------

TaxasEncargo TaxasDosParametros(const QDate& d)
{
    (void)exclusaoCheque;
    TaxasEncargo t;
    // The reference date travels with the rates, so everything computed from one TaxasEncargo uses
    // the same day.
    const ParametrosLidos p({QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("CO_TAXA_MULTA"), QStringLiteral("CO_TX_ANTECIPACAO"),
                             QStringLiteral("CO_CARENCIA")});
    t.juros = parametroNumero(p[QStringLiteral("CO_TAXA_JUROS")]);
    t.multa = parametroNumero(p[QStringLiteral("CO_TAXA_MULTA")]);
    t.antecipacao = parametroNumero(p[QStringLiteral("CO_TX_ANTECIPACAO")]);
    t.carencia = int(parametroNumero(p[QStringLiteral("CO_CARENCIA")]));
    t.data = d;
    return t;
}

// Charge for one instalment at the date in t, kept to four decimals. MULTA applies once and JUROS
// per day, both only when the delay exceeds the grace period; DESCONTO counts zero or negative
// days, so a positive rate gives an amount of zero or below that callers add. A missing date, an
// unknown tipo or a zero rate yields zero.
Currency CalculaEncargo(const QString& tipo, Currency valor, const QDate& vencimento, const TaxasEncargo& t)
{
    if (!vencimento.isValid() || !t.data.isValid()) return Currency();
    const int dias = int(vencimento.daysTo(t.data));
    double taxa = 0;
    int fator = 0;
    if (tipo == QLatin1String("MULTA")) {
        taxa = t.multa;
        fator = dias > t.carencia ? 1 : 0;
    } else if (tipo == QLatin1String("JUROS")) {
        taxa = t.juros;
        // Past the grace period the interest covers the whole delay: with 5 days of grace, 5 days
        // late costs nothing and 6 days late costs 6 days.
        fator = dias > t.carencia ? dias : 0;
    } else if (tipo == QLatin1String("DESCONTO")) {
        taxa = t.antecipacao;
        fator = dias <= 0 ? dias : 0;
    }
    if (fator == 0 || taxa == 0) return Currency();
    // valor × rate / 100 × factor, with the rate as a four-place decimal: exact before rounding.
    const __int128 taxaRaw = Currency::deDouble(taxa).raw();
    // 100.00 at 0.5 for 10 days is 1,000,000 × 5,000 × 10 = 50,000,000,000 in raw units; divided
    // by 10,000 × 100 it is 50,000 raw, or 5.00. The 128-bit product leaves room for amounts whose
    // three factors exceed 64 bits.
    const __int128 n = __int128(valor.raw()) * taxaRaw * fator;
    return Currency::deRaw(int64_t(divideParaPar(n, __int128(Currency::Escala) * 100)));
}

// --- the list ----------------------------------------------------------------------------------

int DiasAtrasoConta(const LinhaConta& l, const TaxasEncargo& t)
{
    // Negative when paid early; QDate::daysTo gives 0 when the due date is missing, so that case
    // needs no test before this line.
    if (l.dtPagamento.isValid()) return int(l.dtVencimento.daysTo(l.dtPagamento));
    if (!l.dtVencimento.isValid()) return 0;
    const int dias = int(l.dtVencimento.daysTo(t.data));
    if (dias > 0) return dias;
    // An instalment not yet due shows its remaining days as a negative number when there is an
    // anticipation rate, and 0 otherwise.
    if (dias < 0 && t.antecipacao > 0) return dias;
    return 0;
}

// What the instalment costs at t.data. A settled one keeps its recorded net total, and credit
// notes or instalments without a due date carry no charges. For 100.00 due 10 days ago, with 5
// days of grace, interest 0.1 and fine 2, the result is 100.00 + 1.00 + 2.00 = 103.00.
Currency ValorAtrasoConta(const LinhaConta& l, const TaxasEncargo& t, int codNotaCredito)
{
    if (l.dtPagamento.isValid()) return l.totalLiquido;
    if (codNotaCredito > 0 && l.codTipoDocumento == codNotaCredito) return l.valor;
    if (!l.dtVencimento.isValid()) return l.valor;
    const int dias = int(l.dtVencimento.daysTo(t.data));
    if (dias > t.carencia)
        return (l.valor + CalculaEncargo(QStringLiteral("JUROS"), l.valor, l.dtVencimento, t)
                + CalculaEncargo(QStringLiteral("MULTA"), l.valor, l.dtVencimento, t))
            .arredondado(2);
    // The discount comes back negative, so adding it lowers the value: 100.00 due in 10 days at
    // 0.1 gives 99.00. From the due date to the end of the grace period the plain value stands.
    if (dias < 0) return (l.valor + CalculaEncargo(QStringLiteral("DESCONTO"), l.valor, l.dtVencimento, t)).arredondado(2);
    return l.valor;
}

// The number returned is the one LegendaImagemConta turns into a text, so the two must change
// together. A credit note wins over all other cases, then the credit-bureau or loss mark, which
// applies to open instalments alone.
int ImagemConta(const LinhaConta& l, const QDate& hoje, int codNotaCredito, int codPrejuizo)
{
    if (codNotaCredito > 0 && l.codTipoDocumento == codNotaCredito) return 42;
    if (l.aberta && (l.spc || (codPrejuizo > 0 && l.codClassificacao == codPrejuizo))) return 43;
    const bool cheque = l.idCheque > 0;
    const bool parcial = l.idContaParcial > 0 || l.tipoPagamento == QLatin1String("P");
    const bool cartao = l.codEspecie == 3 || l.codEspecie == 4;
    // Due today is not overdue yet, nor is an instalment without a due date.
    const bool vencida = l.dtVencimento.isValid() && l.dtVencimento < hoje;
    // Codes of the ordinary instalments; agreements and duplicates follow the same pattern.
    auto codigo = [&](const int quitada[6], const int atraso[4], const int aVencer[4]) {
        if (!l.aberta) {
            // The combined cases come before the single ones, or a partial instalment with a
            // cheque would be taken for a plain one with a cheque. The card matters for settled
            // instalments alone.
            if (cheque && parcial) return quitada[0];
            if (cheque) return quitada[1];
            if (parcial && cartao) return quitada[2];
            if (parcial) return quitada[3];
            if (cartao) return quitada[4];
            return quitada[5];
        }
        const int* t = vencida ? atraso : aVencer;
        if (cheque && parcial) return t[0];
        if (cheque) return t[1];
        if (parcial) return t[2];
        return t[3];
    };
    if (l.categoria == QLatin1String("A")) {
        // These numbers are those of the ordinary instalments plus 28, and the ones for duplicates
        // below are plus 14: a settled instalment without other marks is 1, 29 or 15.
        static const int q[6] = {36, 31, 40, 37, 41, 29}, a[4] = {38, 33, 39, 32}, v[4] = {34, 30, 35, 28};
        return codigo(q, a, v);
    }
    if (l.categoria == QLatin1String("D")) {
        static const int q[6] = {22, 17, 26, 23, 27, 15}, a[4] = {24, 19, 25, 18}, v[4] = {20, 16, 21, 14};
        return codigo(q, a, v);
    }
    static const int q[6] = {8, 3, 12, 9, 13, 1}, a[4] = {10, 5, 11, 4}, v[4] = {6, 2, 7, 0};
    return codigo(q, a, v);
}

QString LegendaImagemConta(int codigo)
{
    // The position in the array is the code, so entries may be reworded but not moved.
    static const char* const legendas[] = {
        "Conta em aberto no vencimento", "Conta quitada", "Conta com cheque vinculado", "Conta quitada com cheque vinculado",
        "Conta em atraso", "Conta com cheque vinculado em atraso", "Conta parcial com cheque vinculado", "Conta parcial",
        "Conta parcial quitada com cheque vinculado", "Conta parcial quitada", "Conta parcial vencida com cheque vinculado",
        "Conta parcial vencida", "Conta parcial quitada com cartão", "Conta quitada com cartão", "Duplicata", "Duplicata quitada",
        "Duplicata com cheque vinculado", "Duplicata quitada com cheque", "Duplicata vencida", "Duplicata vencida com cheque vinculado",
        "Duplicata parcial com cheque vinculado", "Duplicata parcial", "Duplicata parcial quitada com cheque",
        "Duplicata parcial quitada", "Duplicata parcial vencida com cheque vinculado", "Duplicata parcial vencida",
        "Duplicata parcial quitada com cartão", "Duplicata quitada com cartão", "Acordo", "Acordo quitado",
        "Acordo com cheque vinculado", "Acordo quitado com cheque", "Acordo vencido", "Acordo vencido com cheque vinculado",
        "Acordo parcial com cheque vinculado", "Acordo parcial", "Acordo parcial quitado com cheque", "Acordo parcial quitado",
        "Acordo parcial vencido com cheque vinculado", "Acordo parcial vencido", "Acordo parcial quitado com cartão",
        "Acordo quitado com cartão", "Nota de crédito", "Prejuízo ou SPC"};
    if (codigo < 0 || codigo >= int(sizeof legendas / sizeof *legendas)) return QString();
    return QString::fromUtf8(legendas[codigo]);
}

// Independent flags, several of which may be true at once, unlike the single number of
// ImagemConta. Cartao follows the payment forms set up for cards (pgCartao), while ImagemConta
// goes by codEspecie.
TSituacaoConta SituacaoConta(const LinhaConta& l, const QDate& hoje, int codNotaCredito)
{
    TSituacaoConta s;
    s.Cheque = l.idCheque > 0;
    s.Vencida = l.dtVencimento.isValid() && l.dtVencimento < hoje && l.aberta;
    s.Quitada = !l.aberta;
    s.Parcial = l.idContaParcial > 0 || l.tipoPagamento == QLatin1String("P");
    s.Cartao = l.pgCartao;
    s.Normal = l.categoria == QLatin1String("C");
    s.Acordo = l.categoria == QLatin1String("A");
    s.Duplicata = l.categoria == QLatin1String("D");
    s.NotaCredito = codNotaCredito > 0 && l.codTipoDocumento == codNotaCredito;
    return s;
}

namespace {

// The list's columns; the customer's credit-bureau entries and the cheque's use count are read
// per row (both by index).
const char* const ColunasLista =
    "SELECT C.ID_CONTA, C.ID_MOVIMENTO, C.ID_CLIFOR, L.ID_CHEQUE, C.ID_CONTAPARCIAL, C.ID_CONTAORIGINAL, "
    "C.CODTIPODOCUMENTO, C.CODCLASSIFICACAO, C.CODFORMAPAGAMENTO, FP.CODESPECIE, C.CODCAIXA, "
    "CASE WHEN L.ID_CHEQUE IS NULL THEN 0 ELSE (SELECT COUNT(*) FROM VW_CONTACHEQUE2 V WHERE V.ID_CHEQUE = L.ID_CHEQUE) END AS CONTASQUITADAS, "
    "C.ABERTA, C.TIPO, C.CATEGORIA, C.TIPOPAGAMENTO, CF.NOME AS CLIFOR, MV.COMPRADOR, C.DUPLICATA, C.DOCORIGINAL, "
    "C.HISTORICO, C.NOSSONUMERO, TD.NOME AS TIPODOCUMENTO, CL.NOME AS CLASSIFICACAO, B.NOME AS LOCALCOBRANCA, "
    "CX.NOME AS CAIXA, FP.NOME AS FORMAPAGAMENTO, CH.HISTORICO AS HISCHEQUE, CH.OBSERVACAO AS OBSCHEQUE, "
    "C.DTEMISSAO, C.DTVENCIMENTO, C.DTPAGAMENTO, C.DTLANCAMENTO, CH.DTCOMPENSADO, "
    "C.VALOR, C.JUROS, C.MULTA, C.DESCONTO, C.TOTALLIQUIDO, C.VALORPAGO, "
    "(SELECT COUNT(*) FROM CLF_SPC S WHERE S.ID_CLIFOR = C.ID_CLIFOR AND S.INCEXC = 'I' AND S.DTEXCLUSAO IS NULL) AS QTESPC "
    "FROM CNT_CONTA C "
    "LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR "
    "LEFT JOIN CNT_CLASSIFICACAO CL ON CL.CODCLASSIFICACAO = C.CODCLASSIFICACAO "
    "LEFT JOIN CLF_BANCO B ON B.CODBANCO = C.CODBANCO "
    "LEFT JOIN GER_FORMAPAGAMENTO FP ON FP.CODFORMAPAGAMENTO = C.CODFORMAPAGAMENTO "
    "LEFT JOIN GER_TIPODOCUMENTO TD ON TD.CODTIPODOCUMENTO = C.CODTIPODOCUMENTO "
    "LEFT JOIN CXA_CAIXA CX ON CX.CODCAIXA = C.CODCAIXA "
    "LEFT JOIN ENS_MOVIMENTO MV ON MV.ID_MOVIMENTO = C.ID_MOVIMENTO "
    "LEFT JOIN CNT_CONTACHEQUE L ON L.ID_CONTA = C.ID_CONTA AND NOT EXISTS (SELECT 1 FROM SYS_AUDITORIAEXCLUSAO A "
    "WHERE A.SIGLATABELA = 'CHE' AND A.CODTABELA = L.ID_CHEQUE) "
    "LEFT JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = L.ID_CHEQUE "
    "WHERE (C.STATUS <> 'E' OR C.STATUS IS NULL) AND (MV.STATUS <> 'E' OR MV.STATUS IS NULL)";

// The list's statement cut into lines, kept for the life of the program and handed out by
// reference, so a change by TrocaTextoSQLBuscaConta reaches each later MontaComandoContas. Each
// newline takes the place of a blank, and joining the lines with a blank restores the same
// statement.
QStringList& modeloBusca()
{
    static QStringList linhas = QString::fromLatin1(ColunasLista).replace(QStringLiteral(" FROM "), QStringLiteral("\nFROM "))
                                    .replace(QStringLiteral(" LEFT JOIN "), QStringLiteral("\nLEFT JOIN "))
                                    .replace(QStringLiteral(" WHERE (C.STATUS"), QStringLiteral("\nWHERE (C.STATUS"))
                                    .split(QLatin1Char('\n'));
    return linhas;
}

} // namespace

const QStringList& SqlBuscaContas() { return modeloBusca(); }

// Edits the shared statement line by line, so a text that spans two lines is not found. The
// columns must keep their number and order, because CarregaContas reads them by position.
void TrocaTextoSQLBuscaConta(const QString& antigo, const QString& novo)
{
    // QString::replace with an empty search text would insert novo throughout the line.
    if (antigo.isEmpty()) return;
    for (QString& linha : modeloBusca()) linha.replace(antigo, novo);
}

// Adds conditions and sorting behind the fixed statement, which already ends in a WHERE, so each
// condition starts with AND. Values are bound by position: a new condition has to append its value
// where its question mark stands in the text.
ComandoContas MontaComandoContas(const FiltroContas& f, int codNotaCredito)
{
    ComandoContas c;
    c.sql = modeloBusca().join(QLatin1Char(' '));
    // A movement's number is enough by itself: the other filters and the sorting are skipped.
    if (f.idMovimento > 0) {
        c.sql += QStringLiteral(" AND C.ID_MOVIMENTO = ?");
        c.valores << f.idMovimento;
        return c;
    }
    c.sql += QStringLiteral(" AND (C.TIPO = ?");
    c.valores << f.tipo;
    // The receivables list also brings the credit notes, whatever their TIPO; the parentheses keep
    // this OR from bypassing the other conditions.
    if (f.tipo == QLatin1String("R") && codNotaCredito > 0) {
        c.sql += QStringLiteral(" OR C.CODTIPODOCUMENTO = ?");
        c.valores << codNotaCredito;
    }
    c.sql += QLatin1Char(')');
    // C wants instalments with a checker recorded, N those without, and both let agreements and
    // duplicates through regardless; A wants just those two categories. Other values filter
    // nothing.
    if (f.conferencia == QLatin1String("C"))
        c.sql += QStringLiteral(" AND ((C.ID_CONFERENTE IS NOT NULL) OR (C.CATEGORIA = 'D') OR (C.CATEGORIA = 'A'))");
    else if (f.conferencia == QLatin1String("N"))
        c.sql += QStringLiteral(" AND ((C.ID_CONFERENTE IS NULL) OR (C.CATEGORIA = 'D') OR (C.CATEGORIA = 'A'))");
    else if (f.conferencia == QLatin1String("A"))
        c.sql += QStringLiteral(" AND (C.CATEGORIA = 'D' OR C.CATEGORIA = 'A')");
    if (!f.idLivre.isEmpty()) {
        c.sql += QStringLiteral(" AND C.ID_LIVRE = ?");
        c.valores << f.idLivre;
    }
    // Order 0 asks for an empty list: no numbered instalment has a NULL key, yet the statement
    // still returns its columns.
    if (f.ordem == 0) {
        c.sql += QStringLiteral(" AND C.ID_CONTA IS NULL");
        return c;
    }
    // One mark per number: instalments 7 and 9 give "IN (?,?)" with 7 and 9 as values. An empty
    // list adds no condition.
    if (!f.contas.isEmpty()) {
        QStringList marcas;
        for (int id : f.contas) {
            marcas << QStringLiteral("?");
            c.valores << id;
        }
        c.sql += QStringLiteral(" AND C.ID_CONTA IN (%1)").arg(marcas.join(QLatin1Char(',')));
    }
    if (f.idCliFor > 0) {
        c.sql += QStringLiteral(" AND C.ID_CLIFOR = ?");
        c.valores << f.idCliFor;
    }
    // The index is tipoData, so place 0 stays unused. The range applies when both dates are valid,
    // and BETWEEN includes both ends.
    static const char* const datas[] = {nullptr, "DTEMISSAO", "DTLANCAMENTO", "DTPAGAMENTO", "DTVENCIMENTO"};
    if (f.tipoData >= 1 && f.tipoData <= 4 && f.inicio.isValid() && f.fim.isValid()) {
        c.sql += QStringLiteral(" AND C.%1 BETWEEN ? AND ?").arg(QLatin1String(datas[f.tipoData]));
        c.valores << f.inicio << f.fim;
    }
    // Case 1 compares with the server's current date, not with the reference date of TaxasEncargo;
    // values other than 0, 1 and 2 do not restrict.
    switch (f.situacao) {
    case 0: c.sql += QStringLiteral(" AND C.DTPAGAMENTO IS NULL"); break;
    case 1: c.sql += QStringLiteral(" AND C.DTPAGAMENTO IS NULL AND C.DTVENCIMENTO < CURRENT_DATE"); break;
    case 2: c.sql += QStringLiteral(" AND C.DTPAGAMENTO IS NOT NULL"); break;
    default: break;
    }
    // Sort columns come from the window's own list of fields, never from typed text.
    static const QSet<QString> ordenaveis = {
        QStringLiteral("CLIFOR"), QStringLiteral("DUPLICATA"), QStringLiteral("DOCORIGINAL"), QStringLiteral("DTEMISSAO"),
        QStringLiteral("DTVENCIMENTO"), QStringLiteral("VALOR"), QStringLiteral("DTPAGAMENTO"), QStringLiteral("TOTALLIQUIDO"),
        QStringLiteral("VALORPAGO"), QStringLiteral("NOSSONUMERO"), QStringLiteral("TIPODOCUMENTO"), QStringLiteral("CLASSIFICACAO"),
        QStringLiteral("LOCALCOBRANCA"), QStringLiteral("HISTORICO"), QStringLiteral("ID_CONTA"), QStringLiteral("ID_MOVIMENTO")};
    switch (f.ordem) {
    case 1:
        if (ordenaveis.contains(f.coluna)) {
            // The instalment's own fields get the prefix C., because names such as HISTORICO also
            // exist in joined tables; the others are aliases of the SELECT, and CLIFOR becomes
            // CF.NOME. Sorting by VALOR gives "ORDER BY C.VALOR, C.DTLANCAMENTO, CF.NOME,
            // C.DTVENCIMENTO".
            const bool daConta = !f.coluna.contains(QLatin1String("CLIFOR")) && !f.coluna.startsWith(QLatin1String("TIPODOC"))
                                 && f.coluna != QLatin1String("CLASSIFICACAO") && f.coluna != QLatin1String("LOCALCOBRANCA");
            c.sql += QStringLiteral(" ORDER BY %1%2, C.DTLANCAMENTO, CF.NOME, C.DTVENCIMENTO")
                         .arg(daConta ? QStringLiteral("C.") : QString(), f.coluna == QLatin1String("CLIFOR") ? QStringLiteral("CF.NOME") : f.coluna);
            break;
        }
        // A column not in the set falls back to the order by posting date.
        [[fallthrough]];
    case 2:
    case 3: c.sql += QStringLiteral(" ORDER BY C.DTLANCAMENTO, CF.NOME, C.DTVENCIMENTO"); break;
    case 5: c.sql += QStringLiteral(" ORDER BY C.DUPLICATA, CF.NOME"); break;
    default: c.sql += QStringLiteral(" ORDER BY C.DTVENCIMENTO, CF.NOME, C.ID_CONTA"); break;
    }
    return c;
}

// Runs the statement and turns each row into a LinhaConta. The values are read with a running
// index, so this sequence and the column list of the SELECT must change together.
QList<LinhaConta> CarregaContas(const ComandoContas& c, const TaxasEncargo& t, const QDate& hoje, int codNotaCredito, int codPrejuizo)
{
    QList<LinhaConta> linhas;
    QSqlQuery q = dmSYS->Executa(c.sql, c.valores);
    const ParametrosLidos formas({QStringLiteral("CO_FORMA_PG_CD"), QStringLiteral("CO_FORMA_PG_CC")});
    const int formaCD = formas.Inteiro(QStringLiteral("CO_FORMA_PG_CD"));
    const int formaCC = formas.Inteiro(QStringLiteral("CO_FORMA_PG_CC"));
    while (q.next()) {
        LinhaConta l;
        int i = 0;
        l.idConta = q.value(i++).toInt();
        l.idMovimento = q.value(i++).toInt();
        l.idCliFor = q.value(i++).toInt();
        l.idCheque = q.value(i++).toInt();
        l.idContaParcial = q.value(i++).toInt();
        l.idContaOriginal = q.value(i++).toInt();
        l.codTipoDocumento = q.value(i++).toInt();
        l.codClassificacao = q.value(i++).toInt();
        l.codFormaPagamento = q.value(i++).toInt();
        l.codEspecie = q.value(i++).toInt();
        l.codCaixa = q.value(i++).toInt();
        l.contasQuitadas = q.value(i++).toInt();
        // NULL counts as open: an explicit 0 is needed to close the instalment. The column is
        // looked at twice, so the index moves on separately.
        l.aberta = q.value(i).isNull() || q.value(i).toInt() != 0;
        ++i;
        l.tipo = q.value(i++).toString().trimmed();
        l.categoria = q.value(i++).toString().trimmed();
        l.tipoPagamento = q.value(i++).toString().trimmed();
        l.cliFor = q.value(i++).toString().trimmed();
        const QString comprador = q.value(i++).toString().trimmed();
        l.duplicata = q.value(i++).toString().trimmed();
        l.docOriginal = q.value(i++).toString().trimmed();
        l.historico = q.value(i++).toString().trimmed();
        l.nossoNumero = q.value(i++).toString().trimmed();
        l.tipoDocumento = q.value(i++).toString().trimmed();
        l.classificacao = q.value(i++).toString().trimmed();
        l.localCobranca = q.value(i++).toString().trimmed();
        l.caixa = q.value(i++).toString().trimmed();
        l.formaPagamento = q.value(i++).toString().trimmed();
        l.hisCheque = q.value(i++).toString().trimmed();
        l.obsCheque = q.value(i++).toString().trimmed();
        l.dtEmissao = q.value(i++).toDate();
        l.dtVencimento = q.value(i++).toDate();
        l.dtPagamento = q.value(i++).toDate();
        l.dtLancamento = q.value(i++).toDate();
        l.dtCompensado = q.value(i++).toDate();
        l.valor = moeda(q.value(i++));
        l.juros = moeda(q.value(i++));
        l.multa = moeda(q.value(i++));
        l.desconto = moeda(q.value(i++));
        l.totalLiquido = moeda(q.value(i++));
        l.valorPago = moeda(q.value(i++));
        l.spc = q.value(i++).toInt() > 0;
        // The form must be above 0, otherwise an instalment with no payment form would match a
        // card parameter left at 0.
        l.pgCartao = l.codFormaPagamento > 0 && (l.codFormaPagamento == formaCD || l.codFormaPagamento == formaCC);
        // The buyer's name comes from the movement, else from the history unless that holds the
        // marks BRUTO: or ID:; failing both, "O MESMO" is used.
        if (!comprador.isEmpty())
            l.nomeComprador = comprador;
        else if (!l.historico.isEmpty() && !l.historico.contains(QLatin1String("BRUTO:")) && !l.historico.contains(QLatin1String("ID:")))
            l.nomeComprador = l.historico;
        else
            l.nomeComprador = QStringLiteral("O MESMO");
        // These three read fields filled above, such as dtPagamento, idCheque and spc, so they
        // stay at the end of the row.
        l.diasAtraso = DiasAtrasoConta(l, t);
        l.valorAtraso = ValorAtrasoConta(l, t, codNotaCredito);
        l.imagem = ImagemConta(l, hoje, codNotaCredito, codPrejuizo);
        linhas.append(l);
    }
    return linhas;
}

// Counts the customer's entries with INCEXC 'I' and no exclusion date, the same condition as
// QTESPC in the list.
int ContaSPC(int idCliFor)
{
    if (idCliFor <= 0) return 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM CLF_SPC WHERE ID_CLIFOR = ? AND INCEXC = 'I' AND DTEXCLUSAO IS NULL"),
                                 {idCliFor});
    return q.next() ? q.value(0).toInt() : 0;
}

Currency TotaisContas::encargos() const { return r2(juros) + r2(multa) + r2(antecipacao); }

// Totals the chosen instalments at t.data. A settled one adds its paid value to pago and nothing
// else; open ones go into aberto, from which credit notes are taken off, and then by due date into
// vencido and the charges.
TotaisContas SomaContas(const QList<const LinhaConta*>& linhas, const TaxasEncargo& t, int codNotaCredito)
{
    TotaisContas s;
    s.contas = int(linhas.size());
    for (const LinhaConta* l : linhas) {
        if (!l->aberta) {
            s.pago += l->valorPago;
            continue;
        }
        if (codNotaCredito > 0 && l->codTipoDocumento == codNotaCredito)
            s.aberto -= l->valor;
        else
            s.aberto += l->valor;
        if (!l->dtVencimento.isValid()) continue;
        // Due on the day itself, the value is already in vencido but brings neither discount nor
        // charges.
        if (l->dtVencimento == t.data) {
            s.vencido += l->valor;
        } else if (l->dtVencimento > t.data) {
            s.antecipacao += CalculaEncargo(QStringLiteral("DESCONTO"), l->valor, l->dtVencimento, t);
        } else {
            s.multa += CalculaEncargo(QStringLiteral("MULTA"), l->valor, l->dtVencimento, t);
            s.juros += CalculaEncargo(QStringLiteral("JUROS"), l->valor, l->dtVencimento, t);
            s.vencido += l->valor;
        }
    }
    return s;
}

// --- settlement --------------------------------------------------------------------------------

QList<ParteQuitacao> RateiaQuitacao(const QList<ContaAQuitar>& contas, const RegistroQuitacao& r)
{
    // Shares one payment among the instalments, giving one part per instalment in the same order,
    // and writes nothing to the database. In a partial payment the list's order decides who is
    // paid first. QuitaConta later writes each part and leaves out those marked pular.
    QList<ParteQuitacao> partes;
    const Currency valor = r2(r.valor), multa = r2(r.multa), juros = r2(r.juros), antecipacao = r2(r.antecipacao);
    const Currency liquido = r2(r.totalLiquido), pago = r2(r.valorPago);
    if (contas.size() == 1) {
        ParteQuitacao p;
        p.idConta = contas.first().idConta;
        p.juros = juros;
        p.multa = multa;
        p.total = liquido;
        p.pago = pago;
        p.falta = r2(liquido - pago);
        p.descontoAntecipacao = antecipacao < Currency() ? -antecipacao : antecipacao;
        p.tipoPagamento = r.tipoPagamento;
        // A partial payment that covers the total is in fact a full one, so QuitaConta opens no
        // rest instalment for it.
        if (p.tipoPagamento == QLatin1String("P") && p.falta <= Currency()) p.tipoPagamento = QStringLiteral("T");
        partes.append(p);
        return partes;
    }
    (void)valor;
    Currency aColocar = pago, aplicado;
    bool esgotado = false;
    for (int i = 0; i < contas.size(); ++i) {
        const ContaAQuitar& c = contas[i];
        ParteQuitacao p;
        p.idConta = c.idConta;
        if (esgotado) {
            p.pular = true;
            partes.append(p);
            continue;
        }
        const bool ultima = i + 1 == contas.size();
        // The register's totals act as switches: with a total fine or interest of zero, the
        // instalments' own charges are dropped as well.
        p.multa = multa > Currency() ? r2(c.multa) : Currency();
        p.juros = juros > Currency() ? r2(c.juros) : Currency();
        // It is added to the total, so a discount has to be a negative number here, the sign
        // CalculaEncargo gives it.
        const Currency antec = antecipacao.isZero() ? Currency() : r2(c.antecipacao);
        p.total = r2(c.valor + p.juros + p.multa + antec);
        if (r.tipoPagamento == QLatin1String("P")) {
            // Instalments are filled in order. With 150.00 for three of 100.00, the first is paid
            // in full, the second gets 50.00 and keeps 50.00 owing, and the third is left out.
            if (!ultima && aColocar >= p.total) {
                p.pago = p.total;
                p.falta = Currency();
                p.tipoPagamento = QStringLiteral("T");
                aColocar -= p.total;
            } else {
                p.pago = aColocar;
                p.falta = r2(p.total - p.pago);
                p.tipoPagamento = p.falta > Currency() ? QStringLiteral("P") : QStringLiteral("T");
                esgotado = true;
                // Nothing left to pay this one with: it stays open and untouched.
                if (p.pago <= Currency()) p.pular = true;
            }
        } else {
            if (ultima) {
                // The last one takes the payment minus what was given out, so the parts add up to
                // the payment despite the rounding of the earlier ones.
                p.pago = r2(pago - aplicado);
                p.falta = r2(p.total - p.pago);
            } else {
                // Shared in proportion to the totals: 149.00 paid on 100.00 and 50.00 (net 150.00)
                // leaves the first 0.67 short with 99.33 paid, and the last 0.33 short with 49.67.
                // The test for a net total of zero avoids a division by zero.
                p.falta = r2(p.total - (liquido.isZero() ? Currency() : p.total * pago / liquido));
                p.pago = r2(p.total - p.falta);
            }
            aplicado += p.pago;
            p.tipoPagamento = QStringLiteral("T");
            // With a valor of 100.00 and a valorAtraso of 97.00, the discount is 3.00.
            if (!antecipacao.isZero() && c.valorAtraso < c.valor) p.descontoAntecipacao = c.valor - c.valorAtraso;
        }
        partes.append(p);
    }
    return partes;
}

ContaJaQuitada::ContaJaQuitada(const QString& d)
    : std::runtime_error(QStringLiteral("A conta %1 já foi quitada ou excluída em outra estação! Nenhuma conta foi quitada.")
                             .arg(d)
                             .toStdString()),
      duplicata(d)
{
}

// Settles one part: closes the instalment, opens a new one for any rest still owed, and posts the
// cash movement unless a cheque pays. Throws ContaJaQuitada when the instalment is gone or no
// longer open.
void QuitaConta(const ParteQuitacao& p, const PagamentoQuitacao& pg)
{
    if (p.pular) return;
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TIPO, DTEMISSAO, DTVENCIMENTO, DUPLICATA, CODTIPODOCUMENTO, ID_CONTAORIGINAL "
                                                "FROM CNT_CONTA WHERE ID_CONTA = ?"),
                                 {p.idConta});
    if (!q.next()) throw ContaJaQuitada(QString::number(p.idConta));
    const QString tipo = q.value(0).toString().trimmed();
    const bool aVista = q.value(1).toDate() == q.value(2).toDate();
    const QString duplicata = q.value(3).toString().trimmed();
    // A negative code means the caller did not supply the parameter, so it is read here.
    const int codNotaCredito = pg.codNotaCredito >= 0 ? pg.codNotaCredito : PegaParametroInteiro(QStringLiteral("VE_NOTACREDITO"));
    const bool notaCredito = pg.notaCredito || (codNotaCredito > 0 && q.value(4).toInt() == codNotaCredito);
    // The first instalment of a chain has no original, so its own number becomes the original of
    // the rests that follow.
    const int original = q.value(5).isNull() ? p.idConta : q.value(5).toInt();
    const QString cartao = pg.cartao.trimmed();

    // Only an instalment still open is settled: another workstation's settlement wins.
    int alteradas = 0;
    try {
        // The checks on ABERTA, DTPAGAMENTO and STATUS sit in the UPDATE itself, so testing and
        // closing are one step. DESCONTO receives what was not paid plus the anticipation
        // discount. COALESCE keeps the stored employee, CODPLANOCONTA and NOSSONUMERO when NULL is
        // passed.
        QSqlQuery u = dmSYS->Executa(
            QStringLiteral("UPDATE CNT_CONTA SET CODCAIXA = ?, CODFORMAPAGAMENTO = ?, TIPOPAGAMENTO = ?, DTPAGAMENTO = ?, "
                           "ID_FUNC_BAIXA = COALESCE(?, ID_FUNC_BAIXA), CODPLANOCONTA = COALESCE(?, CODPLANOCONTA), JUROS = ?, MULTA = ?, "
                           "DESCONTO = ?, TOTALLIQUIDO = ?, VALORPAGO = ?, ABERTA = 0, NOSSONUMERO = COALESCE(?, NOSSONUMERO) "
                           "WHERE ID_CONTA = ? AND ABERTA = 1 AND DTPAGAMENTO IS NULL AND (STATUS IS NULL OR STATUS <> 'E')"),
            {chave(pg.codCaixa), chave(pg.codFormaPagamento), p.tipoPagamento, pg.dtPagamento, chave(funcionarioValido(pg.idFuncBaixa)),
             chave(pg.codPlanoConta), p.juros.paraTextoSql(2), p.multa.paraTextoSql(2), (p.falta + p.descontoAntecipacao).paraTextoSql(2),
             p.total.paraTextoSql(2), p.pago.paraTextoSql(2),
             cartao.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cartao.left(15)), p.idConta});
        alteradas = u.numRowsAffected();
    } catch (const std::runtime_error& e) {
        // A write conflict means another transaction is changing the same row, which for the user
        // is the same case as an instalment already settled.
        if (ConflitoDeGravacao(e)) throw ContaJaQuitada(duplicata);
        throw;
    }
    if (alteradas != 1) throw ContaJaQuitada(duplicata);

    // The rest still owed stays on a new open instalment tied to this one.
    if (p.tipoPagamento == QLatin1String("P") && p.falta > Currency()) {
        // 100.00 paid with 60.00 leaves a new open instalment of 40.00 with the same due date.
        // ID_CONTAPARCIAL points to the one just paid and ID_CONTAORIGINAL to the first of the
        // chain; DesfazBaixas relies on both.
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAPARCIAL, ID_CONTAORIGINAL, ID_MOVIMENTO, ID_CLIFOR, CODMOEDA, "
                                      "CODBANCO, CODCONDICAOPAGAMENTO, CODTIPODOCUMENTO, ID_MOVIMENTOESCOLA, ID_ACORDODUPLICATA, TIPO, "
                                      "CATEGORIA, DOCORIGINAL, DUPLICATA, DTVENCIMENTO, DTLANCAMENTO, DTEMISSAO, VALOR, HISTORICO, "
                                      "REFERENCIA, TIPOCONTABIL, ABERTA, CODFLUXOCAIXA, CODCENTROCUSTO) "
                                      "SELECT ?, ID_CONTA, ?, ID_MOVIMENTO, ID_CLIFOR, CODMOEDA, CODBANCO, CODCONDICAOPAGAMENTO, "
                                      "CODTIPODOCUMENTO, ID_MOVIMENTOESCOLA, ID_ACORDODUPLICATA, TIPO, CATEGORIA, DOCORIGINAL, DUPLICATA, "
                                      "DTVENCIMENTO, ?, DTEMISSAO, ?, HISTORICO, REFERENCIA, TIPOCONTABIL, 1, CODFLUXOCAIXA, CODCENTROCUSTO "
                                      "FROM CNT_CONTA WHERE ID_CONTA = ?"),
                       {id, original, pg.dtPagamento, p.falta.paraTextoSql(2), p.idConta});
    }

    // With a cheque, LancaChequeQuitacao posts one movement for all parts instead; posting here
    // too would count the money twice.
    if (pg.idCheque == 0) {
        TCaixaMovimento m;
        m.CODCAIXA = chave(pg.codCaixa);
        m.ID_CONTA = p.idConta;
        m.ID_CHEQUE = QVariant(QMetaType(QMetaType::Int));
        m.ID_CHEQUETROCO = QVariant(QMetaType(QMetaType::Int));
        m.ID_MOVIMENTOORIGEMDESTINO = QVariant(QMetaType(QMetaType::Int));
        m.CODFORMAPAGAMENTO = chave(pg.codFormaPagamento);
        m.DTMOVIMENTO = pg.dtPagamento;
        // When cartao is filled the compensation date stays open; otherwise the movement
        // compensates on the payment day.
        m.DTCOMPENSACAO = cartao.isEmpty() ? QVariant(pg.dtPagamento) : QVariant(QMetaType(QMetaType::QDate));
        m.STATUS = EspecieACompensar(pg.codFormaPagamento) ? QStringLiteral("N") : QStringLiteral("C");
        m.VALOR = p.pago;
        // The credit note is tested first, because it is paid out (S) whatever the instalment's
        // own TIPO.
        if (notaCredito) {
            m.TIPO = QStringLiteral("S");
            m.HISTORICO = QStringLiteral("PAGAMENTO DE NOTA DE CRÉDITO");
        } else if (tipo == QLatin1String("P")) {
            m.TIPO = QStringLiteral("S");
            m.HISTORICO = QStringLiteral("PAGAMENTO DE CONTA");
        } else {
            m.TIPO = QStringLiteral("E");
            m.HISTORICO = aVista ? QStringLiteral("RECEBIMENTO (A VISTA)") : QStringLiteral("RECEBIMENTO DE CONTA");
        }
        LancaMovimentoCaixa(m);
    }
    t.commit();
}

// Posts the cash side of a settlement paid by cheque: links the cheque to the paid parts, posts
// one movement for all of them and a second one for change, and closes the held cheques that are
// handed on. The instalments themselves are closed by QuitaConta.
void LancaChequeQuitacao(const QList<ParteQuitacao>& partes, const PagamentoQuitacao& pg, const ChequeQuitacao& ch,
                         const QString& tipoConta, const QString& nomeCliFor)
{
    Transacao t(dmSYS->SQLConn);
    for (const ParteQuitacao& p : partes)
        if (!p.pular && p.pago > Currency() && ch.idCheque > 0)
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"), {p.idConta, ch.idCheque});

    Currency pago;
    for (const ParteQuitacao& p : partes)
        if (!p.pular) pago += p.pago;
    TCaixaMovimento m;
    m.CODCAIXA = chave(pg.codCaixa);
    m.ID_CONTA = QVariant(QMetaType(QMetaType::Int));
    m.ID_CHEQUETROCO = QVariant(QMetaType(QMetaType::Int));
    m.ID_MOVIMENTOORIGEMDESTINO = QVariant(QMetaType(QMetaType::Int));
    m.DTCOMPENSACAO = QVariant(QMetaType(QMetaType::QDate));
    m.ID_CHEQUE = chave(ch.idCheque);
    m.CODFORMAPAGAMENTO = chave(pg.codFormaPagamento);
    m.DTMOVIMENTO = pg.dtPagamento;
    // A registered cheque goes in with its full value, change included; without a cheque number
    // the sum of the paid parts is used.
    m.VALOR = ch.idCheque > 0 ? ch.valor : pago;
    m.VALORTROCO = ch.troco;
    m.STATUS = ch.terceiros ? QStringLiteral("C") : QStringLiteral("N");
    if (ch.terceiros) {
        m.DTCOMPENSACAO = pg.dtPagamento;
        m.TIPO = QStringLiteral("S");
        m.HISTORICO = QStringLiteral("PG.CH.TERCEIROS A ") + nomeCliFor;
    } else if (pg.notaCredito) {
        m.TIPO = QStringLiteral("S");
        m.HISTORICO = QStringLiteral("PAGAMENTO COM CHEQUE - NOTA DE CRÉDITO");
    } else if (tipoConta == QLatin1String("R")) {
        m.TIPO = QStringLiteral("E");
        m.HISTORICO = ch.troco > Currency() ? QStringLiteral("RECEBIMENTO DE CHEQUE COM TROCO") : QStringLiteral("RECEBIMENTO COM CHEQUE");
    } else {
        m.TIPO = QStringLiteral("S");
        m.HISTORICO = QStringLiteral("PAGAMENTO COM CHEQUE");
    }
    m.HISTORICO = m.HISTORICO.left(50);
    // The change movement and the held cheques below refer to this number, so this movement must
    // be posted first.
    const int idMovimento = LancaMovimentoCaixa(m);

    // The change leaves as a movement of its own: a cheque of 120.00 received for a debt of 100.00
    // gives an entry of 120.00 and an exit of 20.00, so the cash box gains 100.00.
    if (ch.troco > Currency()) {
        TCaixaMovimento tr;
        tr.CODCAIXA = chave(pg.codCaixa);
        tr.ID_CONTA = QVariant(QMetaType(QMetaType::Int));
        tr.ID_CHEQUE = QVariant(QMetaType(QMetaType::Int));
        tr.ID_CHEQUETROCO = chave(ch.idCheque);
        tr.CODFORMAPAGAMENTO = 1;
        tr.ID_MOVIMENTOORIGEMDESTINO = idMovimento;
        tr.DTMOVIMENTO = pg.dtPagamento;
        tr.DTCOMPENSACAO = QVariant(QMetaType(QMetaType::QDate));
        tr.STATUS = QStringLiteral("C");
        tr.VALOR = ch.troco;
        tr.TIPO = QStringLiteral("S");
        tr.HISTORICO = QStringLiteral("PAGAMENTO TROCO/CH: ") + ch.numero;
        LancaMovimentoCaixa(tr);
    }
    if (ch.troco > Currency() || ch.terceiros) {
        const QString historico = (ch.terceiros ? QStringLiteral("PG.CH.TERCEIROS A ") + nomeCliFor : QStringLiteral("CH/TROCO DO CH:") + ch.rotulo).left(50);
        // Each held cheque given away, as payment or as change, is tied to the new movement, and
        // its own movement and cheque row are closed with the payment date.
        for (int entrada : ch.movimentosTerceiros) {
            dmSYS->Executa(QStringLiteral("INSERT INTO CXA_CAIXACHEQUETROCO (ID_CAIXAMOVIMENTO, ID_BAIXA) VALUES (?, ?)"), {entrada, idMovimento});
            // The status test in the WHERE lets a movement be handed on once: a second attempt
            // finds it already 'C' and changes no row.
            QSqlQuery u = dmSYS->Executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'C', DTCOMPENSACAO = ?, DTMOVIMENTO = ? "
                                                        "WHERE ID_CAIXAMOVIMENTO = ? AND STATUS IN ('N', 'P')"),
                                         {pg.dtPagamento, pg.dtPagamento, entrada});
            // A held cheque passed on by another workstation meanwhile: nothing of this settlement is kept.
            if (u.numRowsAffected() != 1) throw ContaJaQuitada(QStringLiteral("(cheque de terceiros)"));
            dmSYS->Executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTBAIXA = ?, DTCOMPENSADO = ?, HISTORICO = ? WHERE ID_CHEQUE = "
                                          "(SELECT ID_CHEQUE FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?)"),
                           {pg.dtPagamento, pg.dtPagamento, historico, entrada});
        }
    }
    t.commit();
}

// Settles or reopens the instalments tied to a cheque, leaving out those marked as deleted. With
// idConta the cheques are looked up from that instalment, so others on the same cheque are
// affected too; with idConta 0, idCheque is used. dia matters for settling; for reopening an empty
// date will do.
void QuitaContasCheque(int idCheque, int idConta, bool quitar, const QDate& dia)
{
    Transacao t(dmSYS->SQLConn);
    QList<int> cheques;
    {
        QSqlQuery q = idConta != 0 ? dmSYS->Executa(QStringLiteral("SELECT ID_CHEQUE FROM VW_CONTACHEQUE WHERE ID_CONTA = ?"), {idConta})
                                   : dmSYS->Executa(QStringLiteral("SELECT ID_CHEQUE FROM VW_CONTACHEQUE WHERE ID_CHEQUE = ?"), {idCheque});
        while (q.next())
            if (!cheques.contains(q.value(0).toInt())) cheques << q.value(0).toInt();
    }
    const TaxasEncargo taxas = TaxasDosParametros(dia);
    for (int cheque : cheques) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_CONTA, C.VALOR, C.DTVENCIMENTO FROM CNT_CONTACHEQUE L "
                                                    "JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA WHERE L.ID_CHEQUE = ? "
                                                    "AND (C.STATUS IS NULL OR C.STATUS <> 'E')"),
                                     {cheque});
        // The rows are collected first, so the query has been read to its end before the same
        // table is updated.
        QList<std::tuple<int, Currency, QDate>> contas;
        while (q.next()) contas.append({q.value(0).toInt(), moeda(q.value(1)), q.value(2).toDate()});
        for (const auto& [id, valor, vencimento] : contas) {
            if (quitar) {
                // The charges are worked out anew for dia and rounded to cents before adding, so
                // the total agrees with the JUROS and MULTA stored beside it.
                const Currency juros = r2(CalculaEncargo(QStringLiteral("JUROS"), valor, vencimento, taxas));
                const Currency multa = r2(CalculaEncargo(QStringLiteral("MULTA"), valor, vencimento, taxas));
                const Currency total = valor + juros + multa;
                // ABERTA = 1 leaves instalments settled earlier with their own amounts.
                dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = ?, TIPOPAGAMENTO = 'T', JUROS = ?, MULTA = ?, DESCONTO = 0, "
                                              "TOTALLIQUIDO = ?, VALORPAGO = ?, ABERTA = 0 WHERE ID_CONTA = ? AND ABERTA = 1"),
                               {dia, juros.paraTextoSql(2), multa.paraTextoSql(2), total.paraTextoSql(2), total.paraTextoSql(2), id});
            } else {
                dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = NULL, TIPOPAGAMENTO = NULL, JUROS = NULL, MULTA = NULL, "
                                              "DESCONTO = NULL, TOTALLIQUIDO = NULL, VALORPAGO = NULL, ABERTA = 1 WHERE ID_CONTA = ?"),
                               {id});
            }
        }
        // The cheque's movements go from not compensated to compensated, or back.
        if (quitar)
            dmSYS->Executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'C', DTCOMPENSACAO = ? WHERE ID_CHEQUE = ? AND STATUS = 'N'"),
                           {dia, cheque});
        else
            dmSYS->Executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'N', DTCOMPENSACAO = NULL WHERE ID_CHEQUE = ? AND STATUS = 'C'"),
                           {cheque});
    }
    t.commit();
}

// Gives the rest instalments of partial payments the default classification when they have none,
// and copies ID_LIVRE from the instalment they came from. QuitaConta's INSERT leaves both columns
// out.
void AjustaClassificacaoContas()
{
    const int classificacao = PegaParametroInteiro(QStringLiteral("CO_CLASSIF_PADRAO"));
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_CONTA, P.ID_LIVRE FROM CNT_CONTA C LEFT JOIN CNT_CONTA P "
                                                "ON P.ID_CONTA = C.ID_CONTAPARCIAL WHERE C.ID_CONTAPARCIAL IS NOT NULL "
                                                "AND C.CODCLASSIFICACAO IS NULL"));
    QList<std::pair<int, QVariant>> contas;
    while (q.next()) contas.append({q.value(0).toInt(), q.value(1)});
    // A parent with no ID_LIVRE passes NULL, and COALESCE then keeps the row's own value. With no
    // default classification set, chave writes NULL and the instalment is picked up again on the
    // next run.
    for (const auto& [id, livre] : contas)
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET CODCLASSIFICACAO = ?, ID_LIVRE = COALESCE(?, ID_LIVRE) WHERE ID_CONTA = ?"),
                       {chave(classificacao), livre.isNull() ? QVariant(QMetaType(QMetaType::QString)) : livre, id});
    t.commit();
}

// Reopens one instalment by reversing its cash movement and clearing the payment columns. False
// means the instalment does not exist or the reversal returned false; the payment columns are then
// left alone.
bool DesquitaConta(int idConta)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALORPAGO FROM CNT_CONTA WHERE ID_CONTA = ?"), {idConta});
    if (!q.next()) return false;
    // Read before the UPDATE below clears it, as the reversal needs the amount.
    const Currency pago = moeda(q.value(0));
    Transacao t(dmSYS->SQLConn);
    if (!EstornaMovimentoCaixa(idConta, QStringLiteral("CANCELAMENTO"), pago, false)) return false;
    dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET TIPOPAGAMENTO = NULL, DTPAGAMENTO = NULL, JUROS = NULL, MULTA = NULL, DESCONTO = NULL, "
                                  "TOTALLIQUIDO = NULL, VALORPAGO = NULL, ABERTA = 1 WHERE ID_CONTA = ?"),
                   {idConta});
    t.commit();
    return true;
}

// Returns the documents of the instalments that have a compensated cheque. FIRST 1 keeps an
// instalment with several such cheques to one entry.
QStringList ContasChequeCompensado(const QList<int>& idsConta)
{
    QStringList duplicatas;
    for (int id : idsConta) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 C.DUPLICATA FROM CNT_CONTACHEQUE L JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = L.ID_CHEQUE "
                                                    "JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA WHERE L.ID_CONTA = ? AND CH.DTCOMPENSADO IS NOT NULL"),
                                     {id});
        if (q.next()) duplicatas << q.value(0).toString().trimmed();
    }
    return duplicatas;
}

// Reads the links alone, so instalments marked as deleted are included, unlike in
// QuitaContasCheque.
QList<int> ContasDoCheque(int idCheque)
{
    QList<int> ids;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTACHEQUE WHERE ID_CHEQUE = ? ORDER BY ID_CONTA"), {idCheque});
    while (q.next()) ids << q.value(0).toInt();
    return ids;
}

namespace {

struct ContaDesfazer {
    int id = 0;
    int idCheque = 0;
    int original = 0;
    bool parcial = false;
    Currency pago;
    QString duplicata;
};

ContaDesfazer leContaDesfazer(int id)
{
    ContaDesfazer c;
    // ABERTA = 0 finds settled instalments alone; otherwise the result keeps id 0, which
    // DesfazBaixas skips. The original falls back to the instalment's own number, the same rule
    // QuitaConta uses.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_CONTA, (SELECT FIRST 1 L.ID_CHEQUE FROM CNT_CONTACHEQUE L WHERE L.ID_CONTA = C.ID_CONTA), "
                                                "COALESCE(C.ID_CONTAORIGINAL, C.ID_CONTA), C.ID_CONTAPARCIAL, C.TIPOPAGAMENTO, C.VALORPAGO, C.DUPLICATA "
                                                "FROM CNT_CONTA C WHERE C.ID_CONTA = ? AND C.ABERTA = 0"),
                                 {id});
    if (!q.next()) return c;
    c.id = q.value(0).toInt();
    c.idCheque = q.value(1).toInt();
    c.original = q.value(2).toInt();
    // Both sides of a partial payment count: the rest of an earlier instalment, and one that was
    // itself paid in part.
    c.parcial = !q.value(3).isNull() || q.value(4).toString().trimmed() == QLatin1String("P");
    c.pago = moeda(q.value(5));
    c.duplicata = q.value(6).toString().trimmed();
    return c;
}

} // namespace

// Reverses the cheque's cash movement and then deletes the cheque under CHE, the code registered
// at the top with its status mark. When the reversal returns false the cheque is not deleted.
bool EstornaEExcluiCheque(int idCheque, Currency valor)
{
    Transacao t(dmSYS->SQLConn);
    if (!EstornaMovimentoCaixa(idCheque, QStringLiteral("EXCLUSÃO"), valor, true)) return false;
    dmSYS->ExcluirTupla(idCheque, 0, QStringLiteral("CHE"));
    t.commit();
    return true;
}

// Undoes settlements one instalment at a time, each in its own transaction, so a refused one does
// not hold back the others, and returns the numbers that were reopened. A chequeMultiplo above 0
// is a cheque shared by the instalments: it is not reversed in the loop but once at the end.
QList<int> DesfazBaixas(const QList<int>& idsConta, int chequeMultiplo, int idFuncionario)
{
    QList<int> reabertas;
    for (int id : idsConta) {
        const ContaDesfazer c = leContaDesfazer(id);
        if (c.id == 0) continue;   // reopened meanwhile
        Transacao t(dmSYS->SQLConn);
        int restoAExcluir = 0;
        // Partial payments are undone from the newest backwards. If 10 was paid in part it left
        // 11, and paying 11 in part left 12: 12 is open and comes from 11, so 11 can be undone and
        // 10 is refused.
        if (c.parcial) {
            // The highest number in the chain is taken as the latest instalment; deleted ones are
            // left out.
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 C.ID_CONTA, C.ABERTA, C.ID_CONTAPARCIAL, "
                                                        "(SELECT COUNT(*) FROM CNT_CONTACHEQUE L WHERE L.ID_CONTA = C.ID_CONTA) "
                                                        "FROM CNT_CONTA C WHERE COALESCE(C.ID_CONTAORIGINAL, C.ID_CONTA) = ? "
                                                        "AND (C.STATUS IS NULL OR C.STATUS <> 'E') ORDER BY C.ID_CONTA DESC"),
                                         {c.original});
            if (q.next()) {
                const int ultima = q.value(0).toInt();
                const bool aberta = q.value(1).toInt() != 0;
                if (aberta) {
                    if (q.value(2).toInt() != c.id) {
                        Dialogos::MostraAviso(QStringLiteral("Não é possível cancelar a quitação desta conta, pois não é a ultima conta parcial quitada."));
                        continue;
                    }
                    if (q.value(3).toInt() > 0) {
                        Dialogos::MostraAviso(QStringLiteral("Não é possível cancelar a quitação desta conta, pois a ultima conta possui cheque vinculado. \n"
                                                             "Para cancelar essa quitação, antes é necessário excluir o cheque vinculado com a conta!"));
                        continue;
                    }
                    restoAExcluir = ultima;
                } else if (ultima != c.id) {
                    Dialogos::MostraAviso(QStringLiteral("Não é possível cancelar a quitação desta conta, pois não é a ultima conta parcial quitada."));
                    continue;
                }
            }
        }
        bool ok = true;
        if (c.idCheque > 0) {
            // Runs while the links are still there, for QuitaContasCheque reaches the instalments
            // through CNT_CONTACHEQUE; the link is deleted afterwards.
            QuitaContasCheque(0, c.id, false, QDate());
            // Without a shared cheque, the instalment's own is reversed and deleted here. A shared
            // one would be reversed once per instalment, so it waits until after the loop.
            if (chequeMultiplo == 0) ok = EstornaEExcluiCheque(c.idCheque, c.pago);
            if (ok) dmSYS->Executa(QStringLiteral("DELETE FROM CNT_CONTACHEQUE WHERE ID_CONTA = ?"), {c.id});
        } else {
            ok = DesquitaConta(c.id);
        }
        if (!ok) continue;   // the transaction is left without commit: nothing of this row changes
        // The rest is deleted because its amount is owed again on the reopened instalment.
        if (restoAExcluir > 0) dmSYS->ExcluirTupla(restoAExcluir, idFuncionario, QStringLiteral("CNA"));

        // Audit of the undo, one row per instalment.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CF.NOME, C.VALOR, CX.NOME, C.DTPAGAMENTO FROM CNT_CONTA C "
                                                    "LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR "
                                                    "LEFT JOIN CXA_CAIXA CX ON CX.CODCAIXA = C.CODCAIXA WHERE C.ID_CONTA = ?"),
                                     {c.id});
        q.next();
        QString apelido;
        QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {idFuncionario});
        if (f.next()) apelido = f.value(0).toString().trimmed();
        const QString alteracao = QStringLiteral("CONTA DESQUITADA:%1 VALOR:%2 Pelo usuário:%3 %4 CAIXA:%5 Dt.Pagamento:%6")
                                      .arg(q.value(0).toString().trimmed(), moeda(q.value(1)).formatado(2, false), QString::number(idFuncionario),
                                           apelido, q.value(2).toString().trimmed(), q.value(3).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        dmSYS->Executa(QStringLiteral("INSERT INTO SYS_AUDITORIAALTERACAO (CODALTERACAO, SIGLATABELA, CODUSUARIO, CODTABELA, DTALTERACAO, "
                                      "HRALTERACAO, ALTERACAO) VALUES (?, 'CNT', ?, ?, CURRENT_DATE, CAST(LOCALTIME AS TIME), ?)"),
                       {dmSYS->NovoCodigo(QStringLiteral("CODALTERACAO")), idFuncionario, c.id, alteracao});
        t.commit();
        reabertas << c.id;
    }
    // The shared cheque is reversed for its own full value, and only when at least one instalment
    // was reopened.
    if (chequeMultiplo > 0 && !reabertas.isEmpty()) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"), {chequeMultiplo});
        if (q.next()) {
            Transacao t(dmSYS->SQLConn);
            if (EstornaEExcluiCheque(chequeMultiplo, moeda(q.value(0)))) t.commit();
        }
    }
    return reabertas;
}
