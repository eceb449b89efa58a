/*
 * Turns the shares of the chart of accounts into result reports for a chosen period. The dialog's
 * executa reads the fields into a Filtro and gets the shares from Rateios; the analytic report
 * goes straight from there to the page layout. For the synthetic reports Apura rolls the shares up
 * the chart and stores the balances in GER_PLANOCONTA, VendasDoPeriodo brings the sales figures
 * where they are needed, and MontaDemonstrativo works out totals, percentages and averages. Its
 * totals stay in m_demonstrativo, which Sintetico and MesAMes read, so it has to run before them.
 */
#include "finance/formContaRelApuracao.h"

#include "finance/ListasRelatorio.h"
#include "finance/SomasRateios.h"
#include "finance/VendasApuradas.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Conflito.h"
#include "platform/data/ErroDados.h"
#include "platform/data/Transacao.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QMap>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace Apuracao {

namespace {

// Indexed by Filtro's data and data2, which are positions in the date combos. The table of dates
// in RateiosSomados, the labels in executa and the items of cbDatas have to keep this same order,
// or the filter would use another date than the one printed in the heading.
const char* const ColunasData[] = {"DTEMISSAO", "DTLANCAMENTO", "DTPAGAMENTO", "DTVENCIMENTO", "DTCOMPENSACAO"};

// Removes blanks at the end and keeps those at the start. Ancestors are found by comparing the
// start of codes, and a padded "1.1 " would no longer be the beginning of "1.1.01".
QString SemBrancosFinais(QString s)
{
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// Gives an empty string when the account does not exist. An empty prefix matches any code, so the
// caller's branch test then excludes nothing.
QString CodigoDaConta(int codPlanoConta)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPC FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?"), {codPlanoConta});
    return q.next() ? SemBrancosFinais(q.value(0).toString()) : QString();
}

// The synthetic reports need each account's sum only (by the emission month for the month
// report): the shares come summed from the database and the chart's conditions (active accounts,
// the class, the branch) are applied to the sums, with the classes as the run stores them.
QList<Rateio> RateiosSomados(const Filtro& f)
{
    // Same order as ColunasData, since the same index picks from both.
    static const SomasRateios::Data datas[] = {SomasRateios::Data::Emissao, SomasRateios::Data::Lancamento, SomasRateios::Data::Pagamento,
                                               SomasRateios::Data::Vencimento, SomasRateios::Data::Compensacao};
    SomasRateios::Filtro s;
    s.periodos << SomasRateios::Periodo{datas[f.data], f.inicio, f.fim};
    // data2 is -1 when the second date combo is on its blank entry; the second period is then left
    // out and its dates are not looked at.
    if (f.data2 >= 0) s.periodos << SomasRateios::Periodo{datas[f.data2], f.inicio2, f.fim2};
    s.situacao = f.situacao == Situacao::Aberto ? SomasRateios::Situacao::Aberto
                 : f.situacao == Situacao::Baixados ? SomasRateios::Situacao::Baixados
                                                    : SomasRateios::Situacao::Todos;
    s.codCentroCusto = f.codCentroCusto;
    s.porMes = f.tipo == TipoRelatorio::MesAMes;
    // The branch narrows the sums only when totRec is 1 and an account is chosen. Otherwise ramo
    // stays empty and the startsWith test below lets all codes through.
    const QString ramo = f.totRec == 1 && f.codPlanoConta > 0 ? CodigoDaConta(f.codPlanoConta) : QString();
    struct ContaSomada {
        QString codpc, nome;
        bool entra = false;
    };
    QHash<int, ContaSomada> contas;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, CODPC, NOME, ATIVO, CLASSIFICACAO FROM GER_PLANOCONTA"));
    while (q.next()) {
        ContaSomada c{SemBrancosFinais(q.value(1).toString()), q.value(2).toString().trimmed()};
        const QString classe = q.value(4).toString().trimmed();
        // The test is by exclusion: a blank or unknown classification passes for both the fixed
        // and the variable class. That agrees with Apura, which turns anything other than F and V
        // into G.
        const bool daClasse = f.classe == Classe::Fixa ? classe != QLatin1String("V") : f.classe == Classe::Variavel ? classe != QLatin1String("F") : true;
        c.entra = q.value(3).toString().trimmed() == QLatin1String("S") && daClasse && c.codpc.startsWith(ramo);
        contas.insert(q.value(0).toInt(), c);
    }
    // The map's order is the order of the returned list, so the shares come out sorted by account
    // code.
    QMap<std::pair<QString, int>, Rateio> somas;   // by code, account and month
    for (const SomasRateios::Soma& x : SomasRateios::Somas(s)) {
        // An account number absent from the chart yields a default entry, whose entra is false, so
        // its sums are dropped here like those of an account filtered out.
        const ContaSomada c = contas.value(x.codPlanoConta);
        if (!c.entra) continue;
        // The \x01 sorts before any printable character, so the key of account "1" comes before
        // that of "1.1". The account number after it keeps two accounts with the same code apart,
        // and the month gives each month its own entry.
        Rateio& r = somas[{c.codpc + QLatin1Char('\x01') + QString::number(x.codPlanoConta), x.mes}];
        r.codpc = c.codpc;
        r.planoConta = c.nome;
        r.codPlanoConta = x.codPlanoConta;
        // The month's first day stands for the emission month of the shares summed.
        if (x.mes >= 1 && x.mes <= 12) r.emissao = QDate(2000, x.mes, 1);
        // A month outside 1 to 12 leaves the emission date unset. Apura then still adds the share
        // to the account's total, but to none of the month columns.
        r.real += x.real;
        r.valor += x.valor;
    }
    return somas.values();
}

} // namespace

// Fetches the shares that match the filter. The synthetic reports get sums from RateiosSomados;
// the analytic one gets one entry per row of VW_PCCC_COMPLETA, with document, dates and amounts.
QList<Rateio> Rateios(const Filtro& f)
{
    // Conditions and values grow side by side: the placeholders are positional, so a value has to
    // be appended to v in the same order as its question mark enters cond.
    QStringList cond;
    QVariantList v;
    if (f.situacao == Situacao::Aberto) cond << QStringLiteral("DTPAGAMENTO IS NULL");
    else if (f.situacao == Situacao::Baixados) cond << QStringLiteral("DTPAGAMENTO IS NOT NULL");
    // A column name cannot be a bound parameter, so it is put into the text from the fixed table;
    // the dates themselves are bound. BETWEEN includes both end dates.
    cond << QStringLiteral("%1 BETWEEN ? AND ?").arg(QLatin1String(ColunasData[f.data]));
    v << f.inicio << f.fim;
    if (f.data2 >= 0) {
        cond << QStringLiteral("%1 BETWEEN ? AND ?").arg(QLatin1String(ColunasData[f.data2]));
        v << f.inicio2 << f.fim2;
    }
    if (f.codCentroCusto > 0) {
        cond << QStringLiteral("CODCENTROCUSTO = ?");
        v << f.codCentroCusto;
    }
    if (f.sintetico()) {
        cond << QStringLiteral("ATIVO = 'S'");
        if (f.classe == Classe::Fixa) cond << QStringLiteral("CLASSIFICACAO IN ('F', 'G')");
        else if (f.classe == Classe::Variavel) cond << QStringLiteral("CLASSIFICACAO IN ('V', 'G')");
    }
    if ((f.totRec == 1 || !f.sintetico()) && f.codPlanoConta > 0) {
        cond << QStringLiteral("CODPC STARTING WITH ?");
        v << CodigoDaConta(f.codPlanoConta);
    }
    QList<Rateio> r;
    // The synthetic entries carry code, name, account, month and the sums real and valor.
    // Document, paid and open amounts stay at their defaults, so code that serves both kinds of
    // report must not rely on them.
    if (f.sintetico()) return RateiosSomados(f);
    QString sql = QStringLiteral("SELECT CODPC, PLANOCONTA, TIPO, NUMERODOCUMENTO, HISTORICO, CLIFOR, FONTE, CODPLANOCONTA, PVALORREAL, "
                                 "PVALORPAGO, PVALORABERTO, PVALOR, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, DTCOMPENSACAO "
                                 "FROM VW_PCCC_COMPLETA WHERE ") + cond.join(QStringLiteral(" AND "));
    // ordem is -1 when cbOrdem has nothing selected, which happens when the compensation date is
    // chosen; the query then has no ORDER BY. The listed orders all begin with PLANOCONTA because
    // Analitico breaks its groups on that column.
    if (f.ordem >= 0 && f.ordem <= Vencimento) {
        static const char* const ordens[] = {"PLANOCONTA, DTEMISSAO", "PLANOCONTA, DTLANCAMENTO",
                                             "PLANOCONTA, DTPAGAMENTO, DTVENCIMENTO", "PLANOCONTA, DTVENCIMENTO"};
        sql += QStringLiteral(" ORDER BY ") + QLatin1String(ordens[f.ordem]);
    }
    QSqlQuery q = dmSYS->Executa(sql, v);
    while (q.next()) {
        Rateio x;
        x.codpc = SemBrancosFinais(q.value(0).toString());
        x.planoConta = q.value(1).toString().trimmed();
        x.tipo = q.value(2).toString().trimmed();
        x.numeroDocumento = q.value(3).toString().trimmed();
        x.historico = q.value(4).toString().trimmed();
        x.cliFor = q.value(5).toString().trimmed();
        x.fonte = q.value(6).toString().trimmed();
        x.codPlanoConta = q.value(7).toInt();
        x.real = MoedaDe(q.value(8));
        x.pago = MoedaDe(q.value(9));
        x.aberto = MoedaDe(q.value(10));
        x.valor = MoedaDe(q.value(11));
        x.emissao = q.value(12).toDate();
        x.vencimento = q.value(13).toDate();
        x.pagamento = q.value(14).toDate();
        x.compensacao = q.value(15).toDate();
        r << x;
    }
    return r;
}

// Fills the line's share of revenue, share of expense and 30-day average from its balance. With a
// balance of 500, a revenue of 2000 and 60 days, pReceita is 25 and the average is 500 / 60 * 30 =
// 250. A revenue or expense of zero or less gives 0 percent, which also avoids dividing by zero.
void Indices(Linha& l, Currency receita, Currency despesa, int dias, bool mediaSempre)
{
    const bool temSaldo = l.saldo != Currency();
    l.pReceita = receita > Currency() && temSaldo ? l.saldo.toDouble() / receita.toDouble() * 100 : 0;
    l.pDespesa = despesa > Currency() && temSaldo ? l.saldo.toDouble() / despesa.toDouble() * 100 : 0;
    // Up to 30 days, or with a zero balance, there is nothing to average: mediaSempre decides
    // between repeating the balance and leaving the average empty, which prints as a blank cell.
    if (temSaldo && dias > 30) l.media = Currency::deDouble(l.saldo.toDouble() / dias * 30);
    else l.media = mediaSempre ? std::optional<Currency>(l.saldo) : std::nullopt;
}

// Rolls the shares up the chart of accounts, stores the resulting balances and returns the
// accounts to print with the revenue and expense totals. It writes to the database even when
// rateios is empty, setting the balances to zero.
Resultado Apura(const Filtro& f, const QList<Rateio>& rateios, int totDespesas, int totReceitas)
{
    const bool mensal = f.tipo == TipoRelatorio::MesAMes;
    QList<Linha> plano;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, CODPC, NOME, NIVEL, ATIVO, CLASSIFICACAO FROM GER_PLANOCONTA ORDER BY CODPC"));
    while (q.next()) {
        Linha l;
        l.codPlanoConta = q.value(0).toInt();
        l.codpc = SemBrancosFinais(q.value(1).toString());
        l.nome = q.value(2).toString().trimmed();
        l.nivel = q.value(3).toString().trimmed();
        l.ativo = q.value(4).toString().trimmed();
        l.classificacao = q.value(5).toString().trimmed();
        // The normalised class is more than a working value: the UPDATE below writes it back, so a
        // blank or unknown CLASSIFICACAO becomes G in the table.
        if (l.classificacao != QLatin1String("F") && l.classificacao != QLatin1String("V")) l.classificacao = QStringLiteral("G");
        plano << l;
    }
    // Only the accounts of the chosen class take part in the roll-up; every other ends at zero.
    const auto daClasse = [&](const Linha& l) {
        // G accounts pass both this test and the next one, so general accounts appear under fixed
        // as well as variable expenses.
        if (f.classe == Classe::Fixa) return l.classificacao != QLatin1String("V");
        if (f.classe == Classe::Variavel) return l.classificacao != QLatin1String("F");
        return true;
    };
    // The shares summed by code first, then each code's sums carried to its account and ancestors.
    struct SomaDoCodigo {
        Currency saldo;
        std::array<Currency, 12> meses{};
    };
    // Summing by code first means the chart is walked once per distinct code instead of once per
    // share, which matters when many shares fall on the same account.
    QHash<QString, SomaDoCodigo> porCodigo;
    for (const Rateio& r : rateios) {
        SomaDoCodigo& s = porCodigo[r.codpc];
        s.saldo += r.real;
        // Months are stored from zero, so a share issued in March goes to meses[2]. Without a
        // valid emission date it counts in the total alone.
        if (mensal && r.emissao.isValid()) s.meses[size_t(r.emissao.month() - 1)] += r.real;
    }
    // An account is an ancestor when its code begins the share's code, and an account also matches
    // itself. A share of 300 on 2.1.03 is therefore added to 2, 2.1 and 2.1.03.
    for (auto it = porCodigo.constBegin(); it != porCodigo.constEnd(); ++it)
        for (Linha& l : plano) {
            // An account without a code is no ancestor of anything.
            if (l.codpc.isEmpty() || !daClasse(l) || !it.key().startsWith(l.codpc)) continue;
            // An inactive account stays at zero, but this does not cut the chain: accounts above
            // it are matched on their own and still receive the amount.
            if (l.ativo == QLatin1String("N")) continue;
            l.saldo += it->saldo;
            if (mensal)
                for (size_t m = 0; m < 12; ++m) l.meses[m] += it->meses[m];
        }
    // Every account's balances in one transaction; another workstation storing its own run
    // meanwhile makes ours wait and try again on what it left, so the stored figures are one run's.
    ComNovaTentativa([&] {
        // The block only reads plano, so a repeated attempt writes the same figures. Keep
        // calculations out of it, or a retry would apply them twice.
        Transacao t(dmSYS->SQLConn);
        QSqlQuery u(dmSYS->SQLConn);
        // The shorter statement leaves SALDO01 to SALDO12 as they are, so after a run of another
        // report type those columns do not belong to the new SALDO.
        u.prepare(mensal ? QStringLiteral("UPDATE GER_PLANOCONTA SET CLASSIFICACAO = ?, SALDO = ?, SALDO01 = ?, SALDO02 = ?, "
                                          "SALDO03 = ?, SALDO04 = ?, SALDO05 = ?, SALDO06 = ?, SALDO07 = ?, SALDO08 = ?, "
                                          "SALDO09 = ?, SALDO10 = ?, SALDO11 = ?, SALDO12 = ? WHERE CODPLANOCONTA = ?")
                         : QStringLiteral("UPDATE GER_PLANOCONTA SET CLASSIFICACAO = ?, SALDO = ? WHERE CODPLANOCONTA = ?"));
        for (const Linha& l : plano) {
            // Binding is positional: class, balance, the twelve months when present, and the
            // account number last for the WHERE. Any change to the statement's columns must be
            // made in the same place here.
            u.addBindValue(l.classificacao);
            u.addBindValue(l.saldo.paraTextoSql(2));
            if (mensal)
                for (const Currency& m : l.meses) u.addBindValue(m.paraTextoSql(2));
            u.addBindValue(l.codPlanoConta);
            // The exception leaves before the commit below, so a failure halfway through the chart
            // does not commit the rows already updated.
            if (!u.exec()) throw ErroBanco(u.lastError().text());
        }
        t.commit();
        return true;
    });
    // The totals are the balances of the two accounts named by the parameters. If one is not in
    // the chart, or its class was filtered out, its total remains zero and Indices gives 0 percent
    // against it.
    Resultado res;
    for (const Linha& l : plano) {
        if (l.codPlanoConta == totDespesas) res.despesa = l.saldo;
        if (l.codPlanoConta == totReceitas) res.receita = l.saldo;
    }
    // The statement form, with revenue, profit and result lines, applies only when the chosen
    // account is the configured total of expenses. The test above zero keeps two unset values of 0
    // from passing as a match.
    res.demonstrativo = f.codPlanoConta > 0 && f.codPlanoConta == totDespesas;
    QString ramo;
    for (const Linha& l : plano)
        if (res.demonstrativo && l.codPlanoConta == f.codPlanoConta) ramo = l.codpc;
    for (const Linha& l : plano) {
        if (l.saldo == Currency() || !daClasse(l)) continue;
        // The month report also lists accounts whose ATIVO is not S, provided they have a balance;
        // the other synthetic reports require S.
        if (!mensal && l.ativo != QLatin1String("S")) continue;
        res.contas << l;
    }
    // Must be taken before the list is cut to the branch below. MontaDemonstrativo may use this
    // account as the revenue line, and after the cut the first entry would belong to the expenses
    // branch.
    if (!res.contas.isEmpty()) res.primeira = res.contas.first();
    if (res.demonstrativo) {
        QList<Linha> doRamo;
        for (const Linha& l : res.contas)
            if (l.codpc.startsWith(ramo)) doRamo << l;
        res.contas = doRamo;
    }
    return res;
}

// Adds up revenue and gross profit by month from the sales sums. custoServico chooses what is
// deducted from services: 1 takes off the consumed material, 2 also the service cost, any other
// value nothing.
Vendas VendasDoPeriodo(const QDate& inicio, const QDate& fim, int custoServico)
{
    Vendas v;
    for (const VendasApuradas::Soma& s : VendasApuradas::Somas(inicio, fim, false, true, true)) {
        // The arrays have twelve places, so a sum without a valid month is skipped rather than
        // written outside them.
        if (s.mes < 1 || s.mes > 12) continue;
        // With venda 1000, custo 600, servico 300, consumo 50 and service cost 40, revenue is
        // 1300. Profit is 400 + 300 = 700 without deductions, 650 with option 1 and 610 with
        // option 2.
        Currency x = s.servico + s.externo;
        if (custoServico == 1 || custoServico == 2) x -= s.consumo;
        if (custoServico == 2) x -= s.custoServico;
        v.receita[size_t(s.mes - 1)] += s.venda + s.servico + s.externo;
        v.lucro[size_t(s.mes - 1)] += s.venda - s.custo + x;
    }
    return v;
}

// Completes what Apura returned: the statement lines go into d, the percentages and averages into
// d and the accounts of r. When r is not a statement d is not touched and may hold an earlier
// run's figures, so readers have to test r.demonstrativo first.
void MontaDemonstrativo(Demonstrativo& d, Resultado& r, const Filtro& f, const Vendas& v)
{
    const int n = f.dias();
    const auto nova = [](const char* nome) {
        Linha l;
        l.nome = QString::fromUtf8(nome);
        return l;
    };
    if (r.demonstrativo && f.totRec == 1) {
        d.receita = nova("TOTAL DAS RECEITAS:");
        d.lucro = nova("LUCRO BRUTO:");
        for (size_t m = 0; m < 12; ++m) {
            d.receita.meses[m] = v.receita[m];
            d.receita.saldo += v.receita[m];
            d.lucro.meses[m] = v.lucro[m];
            d.lucro.saldo += v.lucro[m];
        }
        // The revenue from sales replaces the one read from the chart. It has to happen before the
        // Indices calls below, which divide by it.
        r.receita = d.receita.saldo;
    }
    if (r.demonstrativo) {
        d.despesa = nova("TOTAL DAS DESPESAS:");
        // The expense total is the chosen account's own line, which already contains its
        // descendants; adding up the branch would count them several times. If the account is not
        // listed, the total stays zero.
        for (const Linha& l : r.contas)
            if (l.codPlanoConta == f.codPlanoConta) {
                d.despesa.saldo = l.saldo;
                d.despesa.meses = l.meses;
            }
    }
    // Ordinary accounts pass false, so their average is blank for periods of 30 days or less; the
    // statement lines pass true and repeat the balance instead.
    for (Linha& l : r.contas) Indices(l, r.receita, r.despesa, n, false);
    if (r.demonstrativo) {
        if (f.totRec == 1) {
            Indices(d.receita, r.receita, r.despesa, n, true);
            Indices(d.lucro, r.receita, r.despesa, n, true);
        } else if (f.totRec == 2 && r.primeira) {
            // This copy was made in Apura, before the loop above filled the percentages of the
            // listed accounts, so it needs its own call to Indices.
            Linha primeira = *r.primeira;
            Indices(primeira, r.receita, r.despesa, n, false);
            // With totRec 2 both lines take the figures of the same account, so revenue and gross
            // profit show equal amounts. Number and code are cleared so that they print as totals
            // and not as that account.
            for (auto [linha, nome] : {std::pair{&d.receita, "TOTAL DAS RECEITAS:"}, std::pair{&d.lucro, "LUCRO BRUTO:"}}) {
                *linha = primeira;
                linha->codPlanoConta = 0;
                linha->codpc.clear();
                linha->nome = QString::fromUtf8(nome);
            }
        }
        Indices(d.despesa, r.receita, r.despesa, n, true);
        d.resultado = nova("RESULTADO:");
        // The result needs the profit and expense lines ready. A profit of 650 less expenses of
        // 400 gives 250, and its share of a revenue of 1300 is 19.23 percent. The months are
        // subtracted in the same way.
        d.resultado.saldo = d.lucro.saldo - d.despesa.saldo;
        for (size_t m = 0; m < 12; ++m) d.resultado.meses[m] = d.lucro.meses[m] - d.despesa.meses[m];
        Indices(d.resultado, r.receita, r.despesa, n, true);
    }
}

} // namespace Apuracao

using namespace Apuracao;

namespace {

const QString Moeda = QStringLiteral("#,###,##0.00");

// Replacing the point gives the decimal comma: 19.2308 prints as "19,23%". No thousands separator
// is inserted, so the single point in the text is the decimal one.
QString Porcento(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%'); }
QString Valor(const Currency& c) { return c.formatado(2, true); }
// An empty average becomes an empty cell, which keeps "no average" distinct from an average of
// zero.
QString Valor(const std::optional<Currency>& c) { return c ? c->formatado(2, true) : QString(); }

// Empty row before an account whose code is shorter than the previous line's, and before a
// synthetic account that follows a shorter synthetic one.
bool Espaco(const Linha& l, int& tamanhoAnterior, QString& nivelAnterior)
{
    const int tam = int(l.codpc.size());
    // For codes 1, 1.1, 1.1.01 and 1.2, with 1 and 1.1 synthetic, the blank rows fall before 1.1
    // and before 1.2. The two references carry the previous line's state, so the function must be
    // called once per account, in printing order.
    const bool espaco = tam < tamanhoAnterior || (l.nivel == QLatin1String("S") && nivelAnterior == QLatin1String("S") && tamanhoAnterior < tam);
    tamanhoAnterior = tam;
    nivelAnterior = l.nivel;
    return espaco;
}

// Sets the title, page header and footer common to the three reports. largura is the width the
// texts span: 190 on the synthetic report, 277 on the two landscape A4 ones.
void Cabecalho(Relatorio::Definicao& d, const QString& titulo, double largura)
{
    d.titulo = titulo;
    d.cabecalhoPagina.altura = 14;
    // The company name comes from a callable that may not be set; the heading then prints an empty
    // line in its place.
    d.cabecalhoPagina.texto({0, 0, largura, 6}, TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString()).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, largura, 5}, titulo).negrito().tamanho(10);
    d.rodapePagina.altura = 5;
    d.rodapePagina.sistema({0, 0, largura, 4}, QStringLiteral("Impresso em: {data} {hora}  -  Página {pagina}")).tamanho(7);
}

// One printed column. campo has to be a field name of the report's data table, and x and w serve
// both the title and the value.
struct Coluna {
    QString titulo, campo;
    double x, w;
    bool direita;
};

// Creates a title and a detail field for each column at the same position and with the same
// alignment, so headings and values line up. Changes to the detail elements, such as font or mask,
// can be made only after this call.
void Colunas(Relatorio::Definicao& d, const std::vector<Coluna>& colunas, double largura)
{
    d.cabecalhoColunas.altura = 6;
    d.cabecalhoColunas.linha({0, 5.5}, {largura, 5.5});
    d.detalhe.altura = 4.5;
    for (const Coluna& c : colunas) {
        auto& cab = d.cabecalhoColunas.texto({c.x, 0, c.w, 5}, c.titulo).negrito().tamanho(8);
        auto& det = d.detalhe.campo({c.x, 0, c.w, 4.5}, c.campo).tamanho(8);
        if (c.direita) {
            cab.alinha(Relatorio::Alinhamento::Direita);
            det.alinha(Relatorio::Alinhamento::Direita);
        }
    }
}

// The rows of the synthetic and month-by-month reports: the accounts with a blank row between
// branches, after the statement's revenue and profit and before its expenses and result.
std::shared_ptr<Relatorio::TabelaMemoria> LinhasDoRelatorio(const QStringList& campos, const Resultado& r,
                                                            const Demonstrativo& dem,
                                                            const std::function<QVariantList(const Linha&)>& valores)
{
    // valores must return its values in the order of campos, since the rows carry no field names
    // of their own.
    auto dados = std::make_shared<Relatorio::TabelaMemoria>(campos);
    // No code is 999 characters long, so the first account counts as shorter than its predecessor
    // and also gets a blank row before it, which sets it off from the revenue and profit lines.
    int tam = 999;
    QString nivel = QStringLiteral("*");
    if (r.demonstrativo)
        for (const Linha* l : {&dem.receita, &dem.lucro}) dados->acrescenta(valores(*l));
    for (const Linha& l : r.contas) {
        // A list of empty values with one entry per field makes a row that prints as blank.
        if (Espaco(l, tam, nivel)) dados->acrescenta(QVariantList(campos.size()));
        dados->acrescenta(valores(l));
    }
    if (r.demonstrativo) {
        dados->acrescenta(QVariantList(campos.size()));
        for (const Linha* l : {&dem.despesa, &dem.resultado}) dados->acrescenta(valores(*l));
    }
    return dados;
}

} // namespace

// Builds the fields and their starting values. executa converts combo positions directly into enum
// values and indexes, so inserting or reordering items here changes what a choice means there.
TformContaRelApuracao::TformContaRelApuracao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContaRelApuracao"));
    setWindowTitle(QStringLiteral("Apuração de Resultado"));
    rgTipoRel = Nomeado(new QComboBox(this), "rgTipoRel");
    rgTipoRel->addItems({QStringLiteral("Relatório Sintético Geral"), QStringLiteral("Relatório Sintético com Média Mensal"),
                         QStringLiteral("Relatório Sintético Mês à Mês"), QStringLiteral("Relatório Analítico Simples")});
    const QDate hoje = DataServidor();
    dbeDtInicial = Nomeado(new QDateEdit(hoje, this), "dbeDtInicial");
    dbDtFim = Nomeado(new QDateEdit(hoje, this), "dbDtFim");
    dbeini = Nomeado(new QDateEdit(this), "dbeini");
    dbefim = Nomeado(new QDateEdit(this), "dbefim");
    for (QDateEdit* d : {dbeDtInicial, dbDtFim, dbeini, dbefim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    // The second period starts empty.
    for (QDateEdit* d : {dbeini, dbefim}) {
        // Qt shows the special text when the field holds its minimum date, and an empty special
        // text would switch that off, hence the single blank. executa recognises an unfilled date
        // by the same minimum.
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(d->minimumDate());
    }
    const QStringList datas{QStringLiteral("Emissao"), QStringLiteral("Lançamento"), QStringLiteral("Pagamento"), QStringLiteral("Vencimento")};
    cbDatas = Nomeado(new QComboBox(this), "cbDatas");
    cbDatas->addItems(datas + QStringList{QStringLiteral("DTCOMPENSACAO")});
    cbdatas2 = Nomeado(new QComboBox(this), "cbdatas2");
    // The blank first entry means no second period. It shifts the others by one, which executa
    // undoes by subtracting 1.
    cbdatas2->addItem(QString());
    cbdatas2->addItems(datas);
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    cbOrdem->addItems(datas);
    // The order follows the chosen date. cbDatas has five entries and cbOrdem four, so choosing
    // DTCOMPENSACAO, position 4, gives -1, which clears the order and leaves the query unsorted.
    connect(cbDatas, &QComboBox::currentIndexChanged, this, [this](int i) { cbOrdem->setCurrentIndex(i < cbOrdem->count() ? i : -1); });
    cbDatas->setCurrentIndex(Pagamento);
    cbOrdem->setCurrentIndex(Pagamento);
    rgSituacao = Nomeado(new QComboBox(this), "rgSituacao");
    rgSituacao->addItems({QStringLiteral("Em Aberto"), QStringLiteral("Baixados"), QStringLiteral("Todos")});
    rgSituacao->setCurrentIndex(1);
    dblkcbPlanoConta = ListasRelatorio::Lista(this, "dblkcbPlanoConta",
                                              QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE ATIVO = 'S' ORDER BY NOME"));
    dblkcbCentroCusto = ListasRelatorio::Lista(this, "dblkcbCentroCusto",
                                               QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO ORDER BY NOME"));
    for (QComboBox* c : {dblkcbPlanoConta, dblkcbCentroCusto}) ListasRelatorio::LimpaComTeclas(c, false);
    rbFixa = Nomeado(new QRadioButton(QStringLiteral("Despesas Fixas"), this), "rbFixa");
    rbVariavel = Nomeado(new QRadioButton(QStringLiteral("Desp.Variáveis"), this), "rbVariavel");
    rbGeral = Nomeado(new QRadioButton(QStringLiteral("Todas"), this), "rbGeral");
    rbGeral->setChecked(true);
    lbAguarde = Nomeado(new QLabel(QStringLiteral("Aguarde!!! Selecionando dados..."), this), "lbAguarde");
    lbAguarde->hide();
    meProgresso = Nomeado(new QPlainTextEdit(this), "meProgresso");
    meProgresso->setReadOnly(true);
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btnCancelar");

    const ParametrosLidos p({QStringLiteral("CX_CAIXA_COM_FC"), QStringLiteral("CO_TOT_DESPESAS")});
    // With this parameter on, the form opens ready for the statement: all situations, emission
    // date and the expenses total as the account. Changing cbDatas also moves cbOrdem, because the
    // connection above is already in place.
    if (p[QStringLiteral("CX_CAIXA_COM_FC")].Ligado()) {
        rgSituacao->setCurrentIndex(2);
        cbDatas->setCurrentIndex(Emissao);
        // findData gives -1 when the account is not in the list, for example because it is
        // inactive; the selection is then left alone.
        const int i = dblkcbPlanoConta->findData(p.Inteiro(QStringLiteral("CO_TOT_DESPESAS")));
        if (i > 0) dblkcbPlanoConta->setCurrentIndex(i);
    }

    const auto periodo = [this](QDateEdit* a, QDateEdit* b, QComboBox* c) {
        auto* h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(new QLabel(QStringLiteral(" Dt. Final "), this));
        h->addWidget(b);
        h->addWidget(new QLabel(QStringLiteral(" Dt. Busca "), this));
        h->addWidget(c);
        h->addStretch();
        return h;
    };
    auto* classes = new QHBoxLayout;
    for (QRadioButton* r : {rbFixa, rbVariavel, rbGeral}) classes->addWidget(r);
    classes->addStretch();
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Tipo de Relatório"), rgTipoRel);
    f->addRow(QStringLiteral("Dt. Inicial"), periodo(dbeDtInicial, dbDtFim, cbDatas));
    f->addRow(QStringLiteral("Dt. Inicial"), periodo(dbeini, dbefim, cbdatas2));
    f->addRow(QStringLiteral(" Situação "), rgSituacao);
    f->addRow(QStringLiteral("Plano de Conta"), dblkcbPlanoConta);
    f->addRow(QStringLiteral("Centro de Custo"), dblkcbCentroCusto);
    f->addRow(QString(), classes);
    f->addRow(QStringLiteral("Ordem dos Dados\n(Somente Relatório Analítico)"), cbOrdem);
    auto* b = new QHBoxLayout;
    b->addWidget(lbAguarde);
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addWidget(meProgresso, 1);
    l->addLayout(b);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    EnterComoTab(this);
    resize(620, 520);
}

void TformContaRelApuracao::btnImprimirClick()
{
    btnImprimir->hide();
    btnCancelar->hide();
    lbAguarde->show();
    // The destructor puts the buttons back however executa ends: at one of its early returns, at
    // its end or through an exception. The guard needs a name, since an unnamed temporary would be
    // destroyed at once, before the work began.
    struct Volta {
        TformContaRelApuracao* j;
        ~Volta()
        {
            j->btnImprimir->show();
            j->btnCancelar->show();
            j->lbAguarde->hide();
        }
    } volta{this};
    executa();
}

// Runs one report from the fields to the preview. Checks and questions come first, so giving up
// there costs nothing; from Apura onwards the balances in GER_PLANOCONTA have been rewritten.
void TformContaRelApuracao::executa()
{
    Filtro f;
    f.tipo = TipoRelatorio(rgTipoRel->currentIndex());
    f.situacao = Situacao(rgSituacao->currentIndex());
    f.data = cbDatas->currentIndex();
    f.inicio = dbeDtInicial->date();
    f.fim = dbDtFim->date();
    // The blank entry at position 0 becomes -1, no second period; position 3, Pagamento, becomes
    // 2, its index in ColunasData.
    f.data2 = cbdatas2->currentIndex() - 1;
    f.inicio2 = dbeini->date();
    f.fim2 = dbefim->date();
    f.codCentroCusto = ListasRelatorio::Chave(dblkcbCentroCusto);
    f.codPlanoConta = ListasRelatorio::Chave(dblkcbPlanoConta);
    f.classe = rbFixa->isChecked() ? Classe::Fixa : rbVariavel->isChecked() ? Classe::Variavel : Classe::Todas;
    f.ordem = cbOrdem->currentIndex();
    // Both dates of the second period are required once its date field is chosen; without a date
    // field whatever they hold is ignored.
    if (f.data2 >= 0 && (f.inicio2 == dbeini->minimumDate() || f.fim2 == dbefim->minimumDate())) {
        Dialogos::MostraAviso(QStringLiteral("Escolha a data inicial e final!"));
        dbeini->setFocus();
        return;
    }
    const ParametrosLidos p({QStringLiteral("CO_TOT_DESPESAS"), QStringLiteral("CO_TOT_RECEITAS"), QStringLiteral("CO_TOT_REC")});
    const int totDespesas = p.Inteiro(QStringLiteral("CO_TOT_DESPESAS"));
    f.totRec = p.Inteiro(QStringLiteral("CO_TOT_REC"));
    int custoServico = 0;
    // The question is put only if the services report is in the menu and visible, an entry without
    // a visibility test counting as visible, and only for a synthetic report on the expenses
    // total. Otherwise custoServico stays 0 and no service cost is deducted.
    for (const EntradaMenu& e : MenuPrincipal::Entradas())
        if (e.nome == QLatin1String("actRelServicosExecute") && (!e.visivel || e.visivel()) && f.sintetico() && f.codPlanoConta > 0 &&
            f.codPlanoConta == totDespesas)
            custoServico = Dialogos::Pergunta(QStringLiteral("Confirmação!"),
                                              QStringLiteral("Base cálculo do custo do serviço: (MC)=Material de Consumo e/ou (CST)=Custo Serv.Terceiro"),
                                              QStringLiteral("Somente MC"), QStringLiteral("MC + CST"), QStringLiteral("Nenhum"));
    if (f.data == Compensacao) {
        const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Filtro da compensação em caso de cheques e cartões:"),
                                         QStringLiteral("Só compensados"), QStringLiteral("Incluir à Compensar"));
        // 0 means that neither option was chosen; the run ends before any share is selected or
        // balance stored.
        if (r == 0) return;
        if (r == 2) Dialogos::Mensagem(QStringLiteral("Cheques e cartões \"não compensados\" sairão pelo data do vencimento!"));
    }
    static const char* const rotulos[] = {"Dt.Emissão: ", "Dt.Lançamento: ", "Dt.Pagamento: ", "Dt.Vencimento: ", "Dt.Compensação: "};
    const auto data = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    QString periodo = QString::fromUtf8(rotulos[f.data]) + data(f.inicio) + QStringLiteral(" à ") + data(f.fim);
    if (f.data2 >= 0)
        periodo += QStringLiteral(" e ") + QString::fromUtf8(rotulos[f.data2]) + data(f.inicio2) + QStringLiteral(" à ") + data(f.fim2);

    meProgresso->clear();
    if (f.sintetico()) meProgresso->appendPlainText(QStringLiteral("Aguarde...\nSelecionando Despesas..."));
    const QList<Rateio> rateios = Rateios(f);
    // The analytic report ends inside this block. It never reaches Apura, so it leaves the stored
    // balances as they were.
    if (!f.sintetico()) {
        if (rateios.isEmpty()) {
            Dialogos::MostraAviso(QStringLiteral("Não existem dados para as opções!"));
            return;
        }
        Relatorio::Saida::previa(Analitico(rateios, periodo), windowTitle());
        return;
    }
    if (f.tipo == TipoRelatorio::MesAMes) {
        meProgresso->appendPlainText(QStringLiteral("Iniciando totais..."));
        QStringList linhas;
        for (const Rateio& r : rateios) linhas << r.planoConta + QStringLiteral(" - ") + r.valor.formatado(2, false);
        meProgresso->appendPlainText(linhas.join(QLatin1Char('\n')));
    }
    Resultado res = Apura(f, rateios, totDespesas, p.Inteiro(QStringLiteral("CO_TOT_RECEITAS")));
    Vendas vendas;
    if (res.demonstrativo) {
        meProgresso->appendPlainText(QStringLiteral("Selecionando vendas..."));
        // The sales are searched by the first period's dates, whichever date field was chosen for
        // the shares. With other values of totRec, MontaDemonstrativo does not read vendas, so the
        // query is spared.
        if (f.totRec == 1) vendas = VendasDoPeriodo(f.inicio, f.fim, custoServico);
    }
    MontaDemonstrativo(m_demonstrativo, res, f, vendas);
    // This check comes after Apura, so a run that finds no shares still stores zero balances
    // before the warning appears.
    if (rateios.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não existem dados para as opções!"));
        return;
    }
    if (f.classe == Classe::Fixa) periodo += QStringLiteral(" - DESPESAS FIXAS");
    else if (f.classe == Classe::Variavel) periodo += QStringLiteral(" - DESPESAS VARIAVEIS");
    Relatorio::Saida::previa(f.tipo == TipoRelatorio::MesAMes ? MesAMes(f, res, periodo) : Sintetico(f, res, periodo), windowTitle());
}

// Lays out the account totals with their percentages. MEDIA is part of the data in both synthetic
// variants; the variant with the monthly average merely adds a column that shows it.
Relatorio::Documento TformContaRelApuracao::Sintetico(const Filtro& f, const Resultado& r, const QString& periodo) const
{
    using namespace ::Relatorio;
    const bool media = f.tipo == TipoRelatorio::MediaMensal;
    const QStringList campos{QStringLiteral("CODPC"), QStringLiteral("NOME"), QStringLiteral("SALDO"), QStringLiteral("PRECEITA"),
                             QStringLiteral("PDESPESA"), QStringLiteral("MEDIA")};
    const auto valores = [](const Linha& l) {
        return QVariantList{l.codpc, l.nome, Valor(l.saldo), Porcento(l.pReceita), Porcento(l.pDespesa), Valor(l.media)};
    };
    auto dados = LinhasDoRelatorio(campos, r, m_demonstrativo, valores);
    Definicao d;
    d.dados = dados;
    Cabecalho(d, QStringLiteral("Apuração de Resultado - ") + periodo, 190);
    std::vector<Coluna> colunas{{QStringLiteral("Nº Conta"), QStringLiteral("CODPC"), 0, 22, false},
                                {QStringLiteral("Nome"), QStringLiteral("NOME"), 23, 70, false},
                                {QStringLiteral("Saldo"), QStringLiteral("SALDO"), 94, 26, true},
                                {QStringLiteral("% Receita"), QStringLiteral("PRECEITA"), 121, 20, true},
                                {QStringLiteral("% Despesa"), QStringLiteral("PDESPESA"), 142, 20, true}};
    // The column starts after % Despesa, which ends at 162, and itself ends at 189, within the
    // width of 190.
    if (media) colunas.push_back({QStringLiteral("Média 30d"), QStringLiteral("MEDIA"), 163, 26, true});
    Colunas(d, colunas, 190);
    return diagrama(d);
}

// Lays out one column per month plus the total, on landscape paper. The filter is not needed,
// because Apura has already filled the months and the selection of accounts.
Relatorio::Documento TformContaRelApuracao::MesAMes(const Filtro&, const Resultado& r, const QString& periodo) const
{
    using namespace ::Relatorio;
    static const char* const meses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    QStringList campos{QStringLiteral("CODPC"), QStringLiteral("NOME")};
    // Two digits with a leading zero: month 3 gives SALDO03. The twelve names sit between NOME and
    // SALDO, in the same order in which valores appends the months.
    for (int m = 1; m <= 12; ++m) campos << QStringLiteral("SALDO%1").arg(m, 2, 10, QLatin1Char('0'));
    campos << QStringLiteral("SALDO");
    const auto valores = [](const Linha& l) {
        QVariantList v{l.codpc, l.nome};
        for (const Currency& m : l.meses) v << Valor(m);
        v << Valor(l.saldo);
        return v;
    };
    auto dados = LinhasDoRelatorio(campos, r, m_demonstrativo, valores);
    Definicao d;
    d.papel = Papel::a4Paisagem();
    d.dados = dados;
    Cabecalho(d, QStringLiteral("Apuração de Resultado - ") + periodo, 277);
    std::vector<Coluna> colunas{{QStringLiteral("Nº Cta"), QStringLiteral("CODPC"), 0, 14, false},
                                {QStringLiteral("Nome"), QStringLiteral("NOME"), 15, 40, false}};
    // The +2 skips CODPC and NOME in campos. Columns are 17 apart and 16.5 wide, so December
    // starts at 56 + 11 * 17 = 243 and ends at 259.5, just before the total at 260.
    for (int m = 0; m < 12; ++m) colunas.push_back({QLatin1String(meses[m]), campos[m + 2], 56 + m * 17.0, 16.5, true});
    colunas.push_back({QStringLiteral("TOTAL"), QStringLiteral("SALDO"), 260, 17, true});
    Colunas(d, colunas, 277);
    // Colunas creates the detail fields at size 8; the smaller size lets amounts fit the narrow
    // month columns and has to be set after it.
    for (auto& e : d.detalhe.elementos) e.fonte.pontos = 6.5;
    return diagrama(d);
}

// Lists the individual shares grouped by account, with totals per group and a closing summary of
// revenue, expenses and their difference. The summary is added up here while the rows are copied;
// the group totals are left to the report's own sums.
Relatorio::Documento TformContaRelApuracao::Analitico(const QList<Rateio>& rateios, const QString& periodo) const
{
    using namespace ::Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(
        QStringList{QStringLiteral("CODPC"), QStringLiteral("PLANOCONTA"), QStringLiteral("NUMERODOCUMENTO"), QStringLiteral("HISTORICO"),
                    QStringLiteral("PVALORREAL"), QStringLiteral("DTEMISSAO"), QStringLiteral("DTVENCIMENTO"), QStringLiteral("DTPAGAMENTO"),
                    QStringLiteral("PVALORPAGO"), QStringLiteral("CLIFOR"), QStringLiteral("FONTE"), QStringLiteral("DTCOMPENSACAO"),
                    QStringLiteral("VALORABERTO2")});
    struct Soma {
        Currency real, pago, aberto;
    } receitas, despesas;
    const auto data = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    for (const Rateio& r : rateios) {
        // Anything whose type is not R is added to the expenses, including a blank type.
        Soma& s = r.tipo == QLatin1String("R") ? receitas : despesas;
        s.real += r.real;
        s.pago += r.pago;
        s.aberto += r.aberto;
        // The amounts go in as Currency values rather than text, because the group footers add up
        // these fields. The values have to follow the order of the field names given to the table
        // above.
        dados->acrescenta({r.codpc, r.planoConta, r.numeroDocumento, r.historico, QVariant::fromValue(r.real), data(r.emissao),
                           data(r.vencimento), data(r.pagamento), QVariant::fromValue(r.pago), r.cliFor, r.fonte, data(r.compensacao),
                           QVariant::fromValue(r.aberto)});
    }
    Definicao d;
    d.papel = Papel::a4Paisagem();
    d.dados = dados;
    Cabecalho(d, QStringLiteral("Lançamentos por Plano de Conta - ") + periodo, 277);
    Colunas(d, {{QStringLiteral("Nº Documento"), QStringLiteral("NUMERODOCUMENTO"), 0, 24, false},
                {QStringLiteral("Histórico"), QStringLiteral("HISTORICO"), 25, 60, false},
                {QStringLiteral("Valor"), QStringLiteral("PVALORREAL"), 86, 22, true},
                {QStringLiteral("Emissão"), QStringLiteral("DTEMISSAO"), 110, 18, false},
                {QStringLiteral("Vencto"), QStringLiteral("DTVENCIMENTO"), 129, 18, false},
                {QStringLiteral("Pagto"), QStringLiteral("DTPAGAMENTO"), 148, 18, false},
                {QStringLiteral("Vlr.Pago"), QStringLiteral("PVALORPAGO"), 167, 22, true},
                {QStringLiteral("Complemento"), QStringLiteral("CLIFOR"), 191, 50, false},
                {QStringLiteral("Fonte"), QStringLiteral("FONTE"), 242, 10, false},
                {QStringLiteral("Compens."), QStringLiteral("DTCOMPENSACAO"), 253, 24, false}},
            277);
    // The amounts reach the detail line unformatted, so they get their mask here, on the elements
    // that Colunas has just created.
    for (auto& e : d.detalhe.elementos)
        if (e.campo == QLatin1String("PVALORREAL") || e.campo == QLatin1String("PVALORPAGO")) e.mascara = Moeda;
    Grupo g;
    // A group ends when the account name changes from one row to the next, so rows of the same
    // account have to arrive together for it to have a single total.
    g.campoQuebra = QStringLiteral("PLANOCONTA");
    g.cabecalho.altura = 6;
    g.cabecalho.campo({0, 0.5, 30, 5}, QStringLiteral("CODPC")).negrito().tamanho(9);
    g.cabecalho.campo({31, 0.5, 120, 5}, QStringLiteral("PLANOCONTA")).negrito().tamanho(9);
    g.rodape.altura = 6;
    const QString rs = QStringLiteral("R$ #,##0.00");
    g.rodape.texto({0, 0.5, 30, 5}, QStringLiteral("Total em Aberto:")).negrito().tamanho(8);
    // VALORABERTO2 has no column of its own; it is in the data for this footer's sum of open
    // amounts.
    g.rodape.soma({31, 0.5, 30, 5}, QStringLiteral("VALORABERTO2"), Escopo::Grupo, rs).tamanho(8);
    g.rodape.texto({70, 0.5, 25, 5}, QStringLiteral("Total Pago:")).negrito().tamanho(8);
    g.rodape.soma({96, 0.5, 30, 5}, QStringLiteral("PVALORPAGO"), Escopo::Grupo, rs).tamanho(8);
    g.rodape.texto({135, 0.5, 15, 5}, QStringLiteral("Total:")).negrito().tamanho(8);
    g.rodape.soma({151, 0.5, 30, 5}, QStringLiteral("PVALORREAL"), Escopo::Grupo, rs).tamanho(8);
    d.grupos.push_back(g);
    d.resumo.altura = 20;
    double y = 1;
    // Prints one summary line and moves y down by 6 for the next. The three calls land at 1, 7 and
    // 13, and the last text ends at 18, inside the band's height of 20; a fourth line would need a
    // taller band.
    const auto linha = [&](const QString& rotulo, const Currency& real, const Currency& aberto, const Currency& pago) {
        d.resumo.texto({0, y, 30, 5}, rotulo).negrito().tamanho(9);
        d.resumo.texto({31, y, 35, 5}, QStringLiteral("R$ ") + Valor(real)).tamanho(9);
        d.resumo.texto({70, y, 30, 5}, QStringLiteral("Total em Aberto:")).tamanho(8);
        d.resumo.texto({101, y, 35, 5}, QStringLiteral("R$ ") + Valor(aberto)).tamanho(9);
        d.resumo.texto({140, y, 25, 5}, QStringLiteral("Total Pago:")).tamanho(8);
        d.resumo.texto({166, y, 35, 5}, QStringLiteral("R$ ") + Valor(pago)).tamanho(9);
        y += 6;
    };
    linha(QStringLiteral("RECEITAS:"), receitas.real, receitas.aberto, receitas.pago);
    linha(QStringLiteral("DESPESAS:"), despesas.real, despesas.aberto, despesas.pago);
    // The difference is taken separately for the total, open and paid amounts, so a negative
    // figure shows where expenses exceed revenue.
    linha(QStringLiteral("REC-DESP:"), receitas.real - despesas.real, receitas.aberto - despesas.aberto, receitas.pago - despesas.pago);
    return diagrama(d);
}

namespace {

// Registers the form in two menus while the program's static objects are initialised; the constant
// exists just to make the lambda run. formPrincipal is read inside the inner lambda, when the
// entry is chosen, so the main window need not exist yet at registration. Each path gets its own
// action name.
const bool menu = [] {
    for (const QStringList& caminho : {QStringList{QStringLiteral("&Contas"), QStringLiteral("Relatórios"), QStringLiteral("Apuração de Resultados")},
                                       QStringList{QStringLiteral("&Gerencial"), QStringLiteral("Relatórios Gerenciais"), QStringLiteral("Apuração de Resultados")}})
        MenuPrincipal::Registra({caminho, QStringLiteral("Relatórios"), QStringLiteral("Apuração de Resultados"),
                                 [] { AbreFormModal<TformContaRelApuracao>(formPrincipal); }, {}, {},
                                 caminho.first() == QLatin1String("&Contas") ? QStringLiteral("actApuracaoResultadoExecute")
                                                                              : QStringLiteral("actGerApuracaoResultadoExecute")});
    return true;
}();

} // namespace
