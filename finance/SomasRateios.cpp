/*
 * Builds grouped SELECTs over the share tables and merges their rows in memory under one key of
 * account, cost centre and month. Somas picks the sources: a single period that holds at least one
 * whole month takes those months from the monthly tables and its edge days from the instalments,
 * and other filters read the instalments alone. Cash movements that settle no instalment are added
 * in both cases. Both statement builders return account, centre, month, real value and face value
 * in that order, and the accumulation reads them by position.
 */
#include "finance/SomasRateios.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace SomasRateios {

namespace {

struct ChaveSoma {
    int plano, centro, mes;
    bool operator==(const ChaveSoma&) const = default;
};

size_t qHash(const ChaveSoma& c, size_t semente = 0) { return qHashMulti(semente, c.plano, c.centro, c.mes); }

// The columns of each source for the view's dates: instalments, cash movements.
QString colunaDaParcela(Data d)
{
    // Indexed by the value of Data, so the order here must follow the enum's declaration.
    static const char* const c[] = {"C.DTEMISSAO", "C.DTLANCAMENTO", "C.DTPAGAMENTO", "C.DTVENCIMENTO", "C.DTCOMPENSADO_CONTA"};
    return QLatin1String(c[int(d)]);
}

QString colunaDoCaixa(Data d) { return d == Data::Compensacao ? QStringLiteral("M.DTCOMPENSACAO") : QStringLiteral("M.DTMOVIMENTO"); }

// One source's statement: its date and situation conditions, the cost centre, the sums.
QSqlQuery somaDaFonte(const Filtro& f, const QString& tabelas, const QString& fonte, QString (*coluna)(Data), const QString& pagamento,
                      const QString& emissao, const QStringList& valores)
{
    // Conditions and values grow side by side: the markers are positional, so each value must be
    // appended in the order its "?" joins the text.
    QStringList cond{fonte};
    QVariantList v;
    for (const Periodo& p : f.periodos) {
        cond << coluna(p.data) + QStringLiteral(" BETWEEN ? AND ?");
        v << p.inicio << p.fim;
    }
    // For cash movements the caller passes M.DTMOVIMENTO as `pagamento`, so a dated movement
    // counts as settled and drops out of Aberto.
    if (f.situacao == Situacao::Aberto) cond << pagamento + QStringLiteral(" IS NULL");
    else if (f.situacao == Situacao::Baixados) cond << pagamento + QStringLiteral(" IS NOT NULL");
    if (f.codCentroCusto > 0) {
        cond << QStringLiteral("P.CODCENTROCUSTO = ?");
        v << f.codCentroCusto;
    }
    // The constant 0 keeps a third column in place, so GROUP BY 1, 2, 3 and the positions read
    // later hold with or without the month split.
    const QString mes = f.porMes ? QStringLiteral("EXTRACT(MONTH FROM %1)").arg(emissao) : QStringLiteral("CAST(0 AS INTEGER)");
    QStringList somas;
    // The cast is inside the SUM, so each share is rounded before it is added: 10.00 at 33.33 per
    // cent gives 3.33, and three such shares give 9.99.
    for (const QString& x : valores) somas << QStringLiteral("SUM(CAST(%1 * P.PERCENTUAL / 100 AS NUMERIC(15,2)))").arg(x);
    return dmSYS->Executa(QStringLiteral("SELECT P.CODPLANOCONTA, P.CODCENTROCUSTO, %1, %2 FROM %3 WHERE %4 GROUP BY 1, 2, 3")
                              .arg(mes, somas.join(QStringLiteral(", ")), tabelas, cond.join(QStringLiteral(" AND "))),
                          v);
}

// The instalments' shares of the whole months from `de` to `ate` (first days of months) for one
// date kind, from the monthly sums.
QSqlQuery somaDosMeses(const Filtro& f, Data data, const QDate& de, const QDate& ate)
{
    // TIPODATA is compared with the enum's number, so renumbering Data would select other rows.
    QStringList cond{QStringLiteral("TIPODATA = ?"), QStringLiteral("MES BETWEEN ? AND ?")};
    QVariantList v{int(data), de, ate};
    if (f.situacao == Situacao::Aberto) cond << QStringLiteral("PAGA = 0");
    else if (f.situacao == Situacao::Baixados) cond << QStringLiteral("PAGA = 1");
    if (f.codCentroCusto > 0) {
        cond << QStringLiteral("CODCENTROCUSTO = ?");
        v << f.codCentroCusto;
    }
    const QString colunas = QStringLiteral("CODPLANOCONTA, CODCENTROCUSTO, TIPODATA, MES, MESEMISSAO, PAGA, VALORREAL, VALORFACE");
    const QString onde = cond.join(QStringLiteral(" AND "));
    // UNION ALL adds the rows standing in CNT_RATEIO_MES_MOV to those of CNT_RATEIO_MES; a plain
    // UNION would drop equal rows and lose money. The condition appears in both halves, hence the
    // values bound twice (v + v).
    return dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, CODCENTROCUSTO, %1, SUM(VALORREAL), SUM(VALORFACE) FROM "
                                         "(SELECT %2 FROM CNT_RATEIO_MES WHERE %3 UNION ALL SELECT %2 FROM CNT_RATEIO_MES_MOV WHERE %3) "
                                         "GROUP BY 1, 2, 3")
                              .arg(f.porMes ? QStringLiteral("MESEMISSAO") : QStringLiteral("CAST(0 AS SMALLINT)"), colunas, onde),
                          v + v);
}

} // namespace

// The result comes in the order in which the keys were first met, not sorted by account, and a key
// without rows is absent.
QList<Soma> Somas(const Filtro& f)
{
    // Existence is tested against these two sets as rows arrive, which spares every statement the
    // joins to the register tables.
    QSet<int> planos, centros;
    for (QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA FROM GER_PLANOCONTA")); q.next();) planos << q.value(0).toInt();
    for (QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCENTROCUSTO FROM GER_CENTROCUSTO")); q.next();) centros << q.value(0).toInt();

    QHash<ChaveSoma, Soma> somas;
    QList<ChaveSoma> ordem;
    // Adds to a key already present, so the monthly sums, both edges and the cash movements end in
    // one Soma per key.
    const auto acumula = [&](QSqlQuery q) {
        while (q.next()) {
            const ChaveSoma k{q.value(0).toInt(), q.value(1).toInt(), q.value(2).isNull() ? 0 : q.value(2).toInt()};
            if (!planos.contains(k.plano) || !centros.contains(k.centro)) continue;
            auto it = somas.find(k);
            if (it == somas.end()) {
                it = somas.insert(k, Soma{k.plano, k.centro, k.mes, {}, {}});
                ordem << k;
            }
            it->real += MoedaDe(q.value(3));
            it->valor += MoedaDe(q.value(4));
        }
    };
    // An open instalment counts its face value as real, a settled one its paid value, or 0 when
    // that is null. IS DISTINCT FROM also keeps instalments with a null status, which a plain <>
    // would drop.
    const auto parcelas = [&](const Filtro& g) {
        acumula(somaDaFonte(g, QStringLiteral("CNT_CONTA C JOIN CNT_CONTAPCCC P ON P.ID_CONTA = C.ID_CONTA"),
                            QStringLiteral("C.STATUS IS DISTINCT FROM 'E'"), colunaDaParcela, QStringLiteral("C.DTPAGAMENTO"),
                            QStringLiteral("C.DTEMISSAO"),
                            {QStringLiteral("IIF(C.DTPAGAMENTO IS NULL, C.VALOR, COALESCE(C.VALORPAGO, 0))"), QStringLiteral("C.VALOR")}));
    };
    // One period: its whole months from the monthly sums, the days before the first whole month
    // and after the last one from the shares themselves. Two periods at once: the shares.
    const Periodo* p = f.periodos.size() == 1 ? &f.periodos.first() : nullptr;
    // First days of the first and last whole months: 10/03 to 15/06 gives 01/04 and 01/05, while a
    // start on day 1 or an end on a month's last day keeps its own month.
    const QDate primeiroMes = !p ? QDate() : p->inicio.day() == 1 ? p->inicio : QDate(p->inicio.year(), p->inicio.month(), 1).addMonths(1);
    const QDate ultimoMes = !p ? QDate() : p->fim.day() == p->fim.daysInMonth() ? QDate(p->fim.year(), p->fim.month(), 1)
                                                                                : QDate(p->fim.year(), p->fim.month(), 1).addMonths(-1);
    // From 10/03 to 20/04 the first whole month would be April and the last March, so the test
    // fails and the instalments are read directly, as they are for an invalid date.
    if (p && p->inicio.isValid() && p->fim.isValid() && primeiroMes <= ultimoMes) {
        ConsolidaPendentes(dmSYS->SQLConn, QStringLiteral("CNT_RATEIO_MES_MOV"), QStringLiteral("CNT_CONSOLIDA_RATEIOS"));
        acumula(somaDosMeses(f, p->data, primeiroMes, ultimoMes));
        // The copy keeps situation, cost centre and month split; only the period changes. For
        // 10/03 to 15/06 the edges are 10/03 to 31/03 and 01/06 to 15/06, so no day is counted
        // twice.
        Filtro borda = f;
        if (p->inicio < primeiroMes) {
            borda.periodos = {{p->data, p->inicio, primeiroMes.addDays(-1)}};
            parcelas(borda);
        }
        if (ultimoMes.addMonths(1) <= p->fim) {
            borda.periodos = {{p->data, ultimoMes.addMonths(1), p->fim}};
            parcelas(borda);
        }
    } else {
        parcelas(f);
    }
    // ID_CONTA IS NULL leaves out movements that settle an instalment, whose money is already
    // counted there. The full filter `f` applies here, not the edges.
    acumula(somaDaFonte(f, QStringLiteral("CXA_CAIXAMOVIMENTO M JOIN CXA_CAIXAPCCC P ON P.ID_CAIXAMOVIMENTO = M.ID_CAIXAMOVIMENTO"),
                        QStringLiteral("M.ID_CONTA IS NULL AND M.STATUS IN ('C', 'N')"), colunaDoCaixa, QStringLiteral("M.DTMOVIMENTO"),
                        QStringLiteral("M.DTMOVIMENTO"),
                        {QStringLiteral("M.VALOR"), QStringLiteral("M.VALOR")}));
    QList<Soma> r;
    r.reserve(ordem.size());
    for (const ChaveSoma& k : ordem) r << somas.value(k);
    return r;
}

} // namespace SomasRateios
