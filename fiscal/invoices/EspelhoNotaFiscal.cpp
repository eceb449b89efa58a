/*
 * Builds, as a list of text lines, a report of one movement: a heading, its goods lines and its
 * instalments. MontaEspelhoNota reads the database in that order and appends each section to the
 * EspelhoNota it returns, so the order of the queries is the order on paper. The flag modelo2
 * shortens the heading to one line and swaps the goods columns for ones centred on codes and
 * prices. Goods and instalments are gathered in lists of their own first, so a section without
 * rows leaves no heading or rule behind. The columns line up only in a fixed-width font.
 */
#include "fiscal/invoices/EspelhoNotaFiscal.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString pad(const QString& t, int w) { return PreencheEspacosDireita(t, w); }
QString dir(double v, int w) { return PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#,##0.00"), v), w); }
// A null date gives an empty string, not ten blanks, so a caller that needs the column kept must
// fill it itself, as the payment date of the instalments does.
QString data(const QVariant& v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

EspelhoNota MontaEspelhoNota(int idMovimento, bool modelo2)
{
    EspelhoNota e;
    // Columns are read below by position, so a field added in the middle shifts every later index.
    // The joins are LEFT so that a movement without invoice, customer or CFOP row still prints.
    // COALESCE wraps both parts of the two sums because in SQL null plus a number is null: freight
    // 10.00 with a null second part must give 10.00.
    QSqlQuery c = dmSYS->Executa(
        QStringLiteral("SELECT C.NOME, M.NUMERO, M.DTFECHAMENTO, M.DTEMISSAO, M.DTENTRADA, M.VALORMERCADORIAS, N.BASECALCICM, N.VALORICM, "
                       "M.VALORNOTA, N.BASECALCST, COALESCE(N.VALORST, 0) + COALESCE(N.VALORSTFORANOTA, 0), N.VALORIPI, N.VALOROUTRASDESP, "
                       "N.VALORSEGURO, COALESCE(N.VALORFRETE, 0) + COALESCE(N.VALORFRETEFORANOTA, 0), M.VALORDESCONTO, N.BASECALCULOISS, "
                       "M.COMPRADOR, CF.CFOP, CF.NATUREZA FROM ENS_MOVIMENTO M LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                       "LEFT JOIN ENS_NOTAFISCAL N ON N.ID_MOVIMENTO = M.ID_MOVIMENTO LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = N.CODCFOP "
                       "WHERE M.ID_MOVIMENTO = ?"),
        {idMovimento});
    // An unknown movement returns the report with nothing appended, before the goods and
    // instalment queries run.
    if (!c.next()) return e;
    // Reads the current row of c; a null column becomes 0 and prints as 0,00.
    auto d = [&](int i) { return c.value(i).toDouble(); };
    auto t = [&](int i) { return c.value(i).toString().trimmed(); };
    // The status depends only on the closing date DTFECHAMENTO: null is "Ativa", any date is
    // "Encerrada".
    const QString linha1 = pad(QStringLiteral("Nome/Razao: ") + t(0), 56) + QStringLiteral("N.Fiscal...: ") + t(1) +
                           (c.value(2).isNull() ? QStringLiteral("  Status: Ativa") : QStringLiteral("  Status: Encerrada"));
    if (modelo2) {
        e.linhas << linha1;
    } else {
        e.linhas << QString(132, QLatin1Char('-')) << linha1
                 << pad(QStringLiteral("Dt.Emissao: ") + data(c.value(3)) + QStringLiteral("  Dt.Mov.:") + data(c.value(4)), 56) +
                        QStringLiteral("Vl.Produtos:") + dir(d(5), 12)
                 << pad(QStringLiteral("Base ICMS.: ") + dir(d(6), 10) + QStringLiteral("  Vl.ICMS:") + dir(d(7), 10), 56) +
                        QStringLiteral("Vl.Nota....:") + dir(d(8), 12)
                 << pad(QStringLiteral("Base ST...: ") + dir(d(9), 10) + QStringLiteral("  Vl.ST..:") + dir(d(10), 10), 56) +
                        QStringLiteral("Vl.IPI.....:") + dir(d(11), 12)
                 << pad(QStringLiteral("Despesas..: ") + dir(d(12), 10) + QStringLiteral("  Seguro.:") + dir(d(13), 10), 56) +
                        QStringLiteral("Vl.Frete...:") + dir(d(14), 12)
                 << pad(QStringLiteral("Desconto..: ") + dir(d(15), 10) + QStringLiteral("  Servico:") + dir(d(16), 10), 56)
                 << pad(QStringLiteral("Observacao: ") + t(17), 80) << pad(QStringLiteral("CFOP......: ") + t(18) + QLatin1Char(' ') + t(19), 80);
    }

    const QString ncm = PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Texto().trimmed();
    const QString padrao = PegaParametro(QStringLiteral("ES_COD_PADRAO")).Texto().trimmed();
    // The first placeholder sits in the subselect, so ncm must be bound before idMovimento. FIRST
    // 1 keeps that subselect to one value when a product has several codes of the type. The type
    // is cast to text because the parameter is compared as text. Only rows of TIPO 'M' are listed.
    QSqlQuery it = dmSYS->Executa(
        QStringLiteral("SELECT I.ID_MERCADORIA, V.CODIGO_PADRAO, M.DESCRICAO, I.QUANTIDADE, I.VALORIPI, I.VALORMERCADORIA, I.VALORTOTAL, "
                       "CF.CFOP, A.ABREVIACAO, M.PRECOCUSTO, M.PRECOVENDA, P.PRECOCUSTOANTERIOR, "
                       "(SELECT FIRST 1 N.CODIGO FROM EST_CODIGOMERCADORIA N WHERE N.ID_MERCADORIA = I.ID_MERCADORIA AND "
                       "CAST(N.CODTIPOCODIGOMERCADORIA AS VARCHAR(10)) = ?) "
                       "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                       "LEFT JOIN VW_MERCADORIA_CODIGO_PADRAO V ON V.CODIGO = I.ID_MERCADORIA "
                       "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = I.CODCFOP LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA "
                       "LEFT JOIN ENS_MOVIMENTO_PRECOMERC P ON P.ID_MOVIMENTO = I.ID_MOVIMENTO AND P.ID_MERCADORIA = I.ID_MERCADORIA "
                       "WHERE I.ID_MOVIMENTO = ? AND I.TIPO = 'M' ORDER BY I.ID_ITENSMOVIMENTO"),
        {ncm, idMovimento});
    QStringList itens;
    while (it.next()) {
        auto v = [&](int i) { return it.value(i).toDouble(); };
        auto s = [&](int i) { return it.value(i).toString().trimmed(); };
        // Zero-filled to six digits: 42 becomes 000042; a longer id is not cut.
        const QString id = QStringLiteral("%1").arg(it.value(0).toInt(), 6, 10, QLatin1Char('0'));
        if (!modelo2) {
            const double custo = v(9), venda = v(10);
            // Markup is on cost: cost 10 and sale 15 give 50%. A sale price not above cost, or a
            // missing or zero price, shows 0, which also avoids dividing by zero.
            const double markup = venda - custo > 0 && venda > 0 && custo > 0 ? (venda - custo) / custo * 100 : 0;
            // These widths, joined by single blanks, must stay in step with the heading literal
            // further down.
            itens << QStringList{id, pad(s(1), 12), pad(s(2), 35), PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#0.00"), v(3)), 7),
                                 PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#0.00"), v(4)), 7), dir(v(5), 10), dir(v(6), 11), pad(s(7), 4),
                                 pad(s(8), 4), dir(custo, 9), dir(venda, 9),
                                 PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#,##0.00"), markup) + QLatin1Char('%'), 8)}
                         .join(QLatin1Char(' '));
        } else {
            // The product's other codes (neither the NCM nor the standard code).
            QStringList outros;
            // Runs once for each goods line. COALESCE keeps a code whose prefix or suffix is null,
            // since concatenating null would lose the whole text. A code with a null type is left
            // out too, because NOT IN is then unknown.
            QSqlQuery o = dmSYS->Executa(QStringLiteral("SELECT DISTINCT TRIM(COALESCE(PREFIXO, '') || ' ' || COALESCE(CODIGO, '') || ' ' || "
                                                        "COALESCE(SUFIXO, '')) FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? AND "
                                                        "CAST(CODTIPOCODIGOMERCADORIA AS VARCHAR(10)) NOT IN (?, ?)"),
                                         {it.value(0), ncm, padrao});
            while (o.next()) outros << o.value(0).toString().trimmed();
            // The last column is a blank rule to be filled in by hand, under the heading "Novo
            // Prc".
            itens << QStringList{id, pad(s(1), 18), pad(outros.join(QStringLiteral(", ")), 60), pad(s(12), 10), pad(s(2), 36), dir(v(11), 10),
                                 dir(v(9), 9), dir(v(10), 9), QStringLiteral("_________")}
                         .join(QLatin1Char(' '));
        }
    }
    if (!itens.isEmpty()) {
        const QString cabecalho =
            modelo2 ? QStringLiteral("Codigo Referencia         Original                                                     NCM        Produto    "
                                     "                             PC Ant.  PC Atual  PV Atual  Novo Prc")
                    : QStringLiteral("Codigo Referencia   Produto                               Quant     IPI    P.Unit.     P.Total CFOP ICMS  PC "
                                     "Atual  PV Atual   Markup");
        e.linhas << QStringLiteral(" ");
        // Taken after the blank line and before the heading, so it is the zero-based index of the
        // heading line. With modelo2 the first line is 0 and the blank is 1, giving 2.
        e.condensaAntes = int(e.linhas.size());
        e.linhas << cabecalho << QString(cabecalho.size(), QLatin1Char('-')) << itens << QString(cabecalho.size(), QLatin1Char('-'))
                 << Espacos(107) + QStringLiteral("PC = p.custo PV = p.venda");
        // Index of the legend, the block's last line. With modelo2 and three goods lines the block
        // runs from 2 to 8, so this is 8. Both marks keep their initial values when there are no
        // goods, and lines inserted above the block later would make them wrong.
        e.normalDepois = int(e.linhas.size()) - 1;
    }

    // The null test is needed because NULL <> 'E' is unknown in SQL and would drop instalments
    // without a status. ID_CONTA settles the order of those due on the same day.
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT C.DUPLICATA, C.VALOR, C.DTVENCIMENTO, C.DTPAGAMENTO, C.VALORPAGO, B.NOME FROM CNT_CONTA C "
                                                "LEFT JOIN CLF_BANCO B ON B.CODBANCO = C.CODBANCO WHERE C.ID_MOVIMENTO = ? AND "
                                                "(C.STATUS IS NULL OR C.STATUS <> 'E') ORDER BY C.DTVENCIMENTO, C.ID_CONTA"),
                                 {idMovimento});
    QStringList parcelas;
    while (p.next())
        parcelas << pad(p.value(0).toString().trimmed(), 15) + QLatin1Char(' ') + dir(p.value(1).toDouble(), 11) + QStringLiteral("  ") +
                        data(p.value(2)) + QLatin1Char(' ') + (p.value(3).isNull() ? Espacos(10) : data(p.value(3))) + QLatin1Char(' ') +
                        dir(p.value(4).toDouble(), 11) + QStringLiteral("  ") + pad(p.value(5).toString().trimmed(), 16);
    if (!parcelas.isEmpty())
        e.linhas << QStringLiteral(" ") << QStringLiteral("Parcela               Valor  Vencimento  Dt.Pagto      Vl.Pago  Local Cobranca")
                 << QString(80, QLatin1Char('-')) << parcelas << QString(80, QLatin1Char('-'));
    return e;
}
