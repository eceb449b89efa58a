/*
 * Works out the income statement of a period, shows it in a print preview and registers the menu
 * entries that lead to it. The window turns its controls into an Opcoes, Apura gathers the figures
 * and returns a Demonstrativo, and Relatorio lays that out as a document. Inside Apura the chart
 * of accounts is the shared working list: its balances are filled, stored, and then read again to
 * build the lines. Groups are handled in identifier order throughout, which decides which group is
 * the revenue and which totals a formula can use. Group totals must exist before percentages, and
 * both must exist before the empty lines are dropped.
 */
#include "finance/formRelDRE.h"

#include "finance/CadastrosFinanceiros.h"
#include "finance/SomasRateios.h"
#include "finance/VendasApuradas.h"
#include "framework/Depreciacao.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmGER.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Conflito.h"
#include "platform/data/ErroDados.h"
#include "platform/data/Transacao.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVBoxLayout>

#include <memory>

namespace DemonstrativoResultado {

namespace {

// Removes blanks at the end only. Account codes are compared by prefix, so padding would break the
// match: "1.01.002" does not start with "1.01" followed by two blanks.
QString SemBrancosFinaisDRE(QString s)
{
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// One account of the chart. codDre is the statement group it is assigned to, 0 when there is none;
// saldo does not come from the table but is filled by SomaDespesas.
struct ContaDoPlano {
    int cod = 0;
    QString codpc, nome, ativo;
    int codDre = 0;
    Currency saldo;
};

// One group of the statement. A tipo of "F" means its total comes from formula; with another tipo
// the total is the sum of the group's own lines.
struct GrupoDRE {
    int cod = 0;
    QString id, nome, tipo, formula;
};

// Runs a query that yields a single amount and reads the first column of its first row; a query
// without rows counts as zero.
Currency Soma(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q = dmSYS->Executa(sql, valores);
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

QList<ContaDoPlano> PlanoDeContas()
{
    // The order by code matters beyond display: when the statement runs on total receipts, Apura
    // takes the first account of this list as the revenue.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, CODPC, NOME, ATIVO, COD_DRE FROM GER_PLANOCONTA ORDER BY CODPC"));
    QList<ContaDoPlano> r;
    while (q.next()) {
        ContaDoPlano c;
        c.cod = q.value(0).toInt();
        c.codpc = SemBrancosFinaisDRE(q.value(1).toString());
        c.nome = q.value(2).toString().trimmed();
        c.ativo = q.value(3).toString().trimmed();
        c.codDre = q.value(4).isNull() ? 0 : q.value(4).toInt();
        r << c;
    }
    return r;
}

QList<GrupoDRE> Grupos()
{
    // The identifier order is also the calculation order. The first row becomes the revenue group,
    // and a formula can only draw on groups that sort before its own.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COD_DRE, IDENTIFICADOR, NOME, TIPO, FORMULA FROM GER_DRE ORDER BY IDENTIFICADOR"));
    QList<GrupoDRE> r;
    while (q.next()) {
        GrupoDRE g;
        g.cod = q.value(0).toInt();
        g.id = q.value(1).toString().trimmed();
        g.nome = q.value(2).toString().trimmed();
        g.tipo = q.value(3).toString().trimmed().toUpper();
        g.formula = q.value(4).toString().trimmed().toUpper();
        r << g;
    }
    return r;
}

// Sums the period's plan-account shares up the hierarchy: an account gets its own code's rows and
// those of every code that begins with it (an account without a code gets nothing of others).
void SomaDespesas(QList<ContaDoPlano>& plano, const Opcoes& o, int contaAcrescimos, Currency acrescimos)
{
    // Every balance is reset first, so nothing carries over. The account set up for sale
    // surcharges starts from their amount instead of zero, and its movement is added on top.
    for (ContaDoPlano& c : plano) c.saldo = c.cod == contaAcrescimos ? acrescimos : Currency();
    // Indexed by Opcoes::dataDespesas, so the order must stay that of the DataDespesas enum and of
    // the window's second date list. The index must be 0 to 3, as nothing checks it here.
    static const SomasRateios::Data datas[] = {SomasRateios::Data::Emissao, SomasRateios::Data::Vencimento, SomasRateios::Data::Pagamento,
                                               SomasRateios::Data::Lancamento};
    SomasRateios::Filtro f;
    f.periodos = {{datas[o.dataDespesas], o.inicio, o.fim}};
    QHash<int, Currency> porConta;
    for (const SomasRateios::Soma& s : SomasRateios::Somas(f)) porConta[s.codPlanoConta] += s.real;
    QHash<int, QString> codigos;
    for (const ContaDoPlano& c : plano) codigos.insert(c.cod, c.codpc);
    // Each amount goes to the account it was posted on and to its ancestors by code: 100 posted on
    // "1.01.002" is added to "1", "1.01" and "1.01.002". An account missing from the chart or
    // lacking a code yields an empty codigo, which starts with no other code, so its amount is
    // added nowhere.
    for (auto it = porConta.constBegin(); it != porConta.constEnd(); ++it) {
        const QString codigo = codigos.value(it.key());
        for (ContaDoPlano& c : plano)
            if (!c.codpc.isEmpty() && codigo.startsWith(c.codpc)) c.saldo += it.value();
    }
}

// Every account's balance in one transaction; another workstation storing its own run meanwhile
// makes ours wait and try again on what it left, so the stored figures are one run's.
void GravaSaldos(const QList<ContaDoPlano>& plano)
{
    // The whole block may run more than once, so the transaction and the prepared query are
    // created inside it and each attempt writes all the balances afresh. A failed update throws
    // before the commit is reached.
    ComNovaTentativa([&] {
        Transacao t(dmSYS->SQLConn);
        QSqlQuery q(dmSYS->SQLConn);
        q.prepare(QStringLiteral("UPDATE GER_PLANOCONTA SET SALDO = ? WHERE CODPLANOCONTA = ?"));
        for (const ContaDoPlano& c : plano) {
            q.addBindValue(c.saldo.paraTextoSql(2));
            q.addBindValue(c.cod);
            if (!q.exec()) throw ErroBanco(q.lastError().text());
        }
        t.commit();
        return true;
    });
}

Currency DepreciacaoDoMes(const QDate& hoje)
{
    // Only assets without a write-off date take part. TEMPO and DEPRECIACAO are passed to the
    // calculation in the opposite order to the one they are selected in.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALOR, DTAQUISICAO, TEMPO, DEPRECIACAO FROM VW_PATRIMONIO WHERE DTBAIXA IS NULL ORDER BY NOME"));
    Currency d;
    while (q.next()) {
        const Depreciacao x = CalculaDepreciacao(MoedaDe(q.value(0)), q.value(1).toDate(), MoedaDe(q.value(3)), q.value(2).toInt(), hoje);
        // An asset for which the calculation gives no amount for the month adds nothing.
        if (x.doMes) d += *x.doMes;
    }
    return d;
}

// The text itself marks a subtotal: two leading blanks or a colon keep a line out of its group's
// total. Rewording a subtotal line without either would make its amount count twice.
bool ContaNoTotal(const Linha& l) { return !l.planoConta.startsWith(QLatin1String("  ")) && !l.planoConta.contains(QLatin1Char(':')); }

// Every line of the statement is made here, so contada always follows from the text given. No
// valor means a row that only holds its group's place, which is not the same as a value of zero.
Linha NovaLinha(const GrupoDRE& g, const QString& texto, std::optional<Currency> valor)
{
    Linha l;
    l.idDre = g.id;
    l.nomeDre = g.nome;
    l.tipoDre = g.tipo;
    l.planoConta = texto;
    l.valor = valor;
    l.contada = ContaNoTotal(l);
    return l;
}

// Group totals: a group of lines sums its own counted lines (the last one carries the total); a
// formula sums, with the sign written before each identifier, the counted lines of the groups it
// names that come before it.
void TotalizaGrupos(QList<Linha>& linhas, const QList<GrupoDRE>& grupos)
{
    for (const GrupoDRE& g : grupos) {
        Currency a;
        if (g.tipo != QLatin1String("F")) {
            // Writes a running total on each counted line: values 100 and 50 leave 100 and 150.
            // That is why totalDoGrupo reads the last one.
            for (Linha& l : linhas)
                if (l.idDre == g.id && l.contada) {
                    a += l.valor.value_or(Currency());
                    l.valorTotal = a;
                }
            continue;
        }
        // Walks the statement from the top and stops at the formula's own row, where the sum is
        // stored. With lines of 100 and 50 in group A and 30 in group B, "A-B" gives 100 + 50 - 30
        // = 120.
        for (Linha& l : linhas) {
            if (l.idDre == g.id) {
                l.valorTotal = a;
                break;
            }
            // An empty identifier has to be ruled out first, because searching for an empty text
            // succeeds at position 0 and would pull the line into every formula.
            const qsizetype pos = l.idDre.isEmpty() ? -1 : g.formula.indexOf(l.idDre);
            if (pos < 0 || !l.contada) continue;
            // Only the character right before the identifier sets the sign. In "A-B", B is at
            // position 2 with a minus at 1 and is subtracted; A is at position 0 with nothing
            // before it and is added.
            const bool menos = pos > 0 && g.formula.at(pos - 1) == QLatin1Char('-');
            // Ordinary lines bring their own value. The row of an earlier formula has none, so its
            // total is used, which lets one formula build on another.
            const Currency v = l.valor ? *l.valor : l.valorTotal.value_or(Currency());
            a += menos ? -v : v;
        }
    }
}

} // namespace

// Keeps the last total found on the group's counted lines, since the earlier ones may hold partial
// sums. It gives zero for an unknown group or before TotalizaGrupos has run.
Currency Demonstrativo::totalDoGrupo(const QString& idDre) const
{
    std::optional<Currency> t;
    for (const Linha& l : linhas)
        if (l.idDre == idDre && l.contada && l.valorTotal) t = l.valorTotal;
    return t.value_or(Currency());
}

// Gives no percentage, rather than 0, when there is no positive revenue to divide by; the report
// then leaves the cell blank.
std::optional<double> Demonstrativo::percentualDoGrupo(const QString& idDre) const
{
    if (receitaBruta <= Currency()) return std::nullopt;
    return PercentualDe(totalDoGrupo(idDre), receitaBruta, 2, Desempate::Par);
}

// The steps depend on each other: balances are rolled up before they are stored and listed, lines
// are complete before totals, and totals come before percentages. Only then are lines without a
// value removed.
Demonstrativo Apura(const Opcoes& o, const QDate& hoje, const std::function<void(const QString&)>& progresso)
{
    // Reports a step to the caller, with the current time unless hora is false. Without a callback
    // it does nothing.
    const auto passo = [&](const char* texto, bool hora = true) {
        if (progresso)
            progresso(QString::fromUtf8(texto) + (hora ? QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : QString()));
    };
    const ParametrosLidos p({QStringLiteral("CO_TOT_REC"), QStringLiteral("GR_DIAS_DEV_DUV"), QStringLiteral("GR_PC_DEV_DUV"),
                             QStringLiteral("GR_PC_REC_DEV_DUV"), QStringLiteral("GR_PC_DEPRECIACAO"), QStringLiteral("VE_PC_ACRESCIMOS_NV")});
    // In this mode the revenue is an account balance instead of the sales. It overrides two of the
    // caller's choices: no split between cash and credit, and service cost from consumed material
    // only.
    const bool totalDasReceitas = p.Inteiro(QStringLiteral("CO_TOT_REC")) == 2;
    const bool vistaEPrazo = o.vistaEPrazo && !totalDasReceitas;
    const CustoServico custoServico = totalDasReceitas ? CustoServico::MaterialConsumo : o.custoServico;
    const int diasDuvidoso = p.Inteiro(QStringLiteral("GR_DIAS_DEV_DUV"));

    passo("Aguarde! Filtrando dados...");
    const QList<GrupoDRE> grupos = Grupos();
    // Service lines are a workshop's or a technical assistance's.
    const QString ramo = PegaRamoAtividade().toUpper();
    const bool ramoDeServico = ramo.contains(QLatin1String("ASSISTENCIA TECNICA")) || ramo.contains(QLatin1String("OFICINA MECANICA"));
    passo("Aguarde! Filtrando Receitas...");
    const QList<VendasApuradas::Soma> vendas =
        VendasApuradas::Somas(o.inicio, o.fim, o.vendasPorEmissao, ramoDeServico, custoServico == CustoServico::ConsumoETerceiros);
    // Service cost depends on the option. With 30 of consumed material and 50 of custoServico it
    // is 30 for MaterialConsumo, 80 for ConsumoETerceiros and 0 for Nenhum.
    Currency servicos, custoDosServicos;
    for (const VendasApuradas::Soma& v : vendas) {
        servicos += v.servico + v.externo;
        if (custoServico != CustoServico::Nenhum) custoDosServicos += v.consumo;
        if (custoServico == CustoServico::ConsumoETerceiros) custoDosServicos += v.custoServico;
    }
    passo("Aguarde! Totalizando acréscimos na venda...");
    // Surcharges of the sale-side notes closed in the period whose kind is not a plain quote (a kind
    // that neither moves stock nor makes instalments), as the note view reads them.
    const Currency acrescimos = Soma(QStringLiteral("SELECT SUM(M.VALORACRESCIMO) FROM ENS_MOVIMENTO M "
                                                    "LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                                    "WHERE M.DTFECHAMENTO BETWEEN ? AND ? AND M.TIPO = '3' AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
                                                    "AND NOT (COALESCE(T.BAIXASALDO, '') = 'N' AND COALESCE(T.BAIXAGRADE, '') = 'N' AND COALESCE(T.GERAPARCELA, '') = 'N')"),
                                     {o.inicio, o.fim});
    passo("Aguarde! Totalizando despesas...");
    QList<ContaDoPlano> plano = PlanoDeContas();
    SomaDespesas(plano, o, p.Inteiro(QStringLiteral("VE_PC_ACRESCIMOS_NV")), acrescimos);
    passo("Aguarde! Atualizando saldos...");
    // Stored at this point, SALDO holds the rolled-up shares and the surcharges. The doubtful
    // debts, their recovery and the depreciation are added further down to the printed lines only.
    GravaSaldos(plano);
    passo("Aguarde! Totalizando devedores duvidosos...");
    // Both end days count: a period from the 1st to the 31st has 30 days between its ends and
    // gives 31.
    const int dias = int(o.inicio.daysTo(o.fim)) + 1;
    // Receivables due between the threshold and the threshold plus the period's days before its
    // end, open at its end; and those already past the threshold that were paid in the period. The
    // days before the end are turned into due dates, so that the due-date index serves.
    const QString contasDoPeriodo = QStringLiteral(
        "SELECT SUM(C.VALOR) FROM CNT_CONTA C LEFT JOIN ENS_MOVIMENTO MV ON MV.ID_MOVIMENTO = C.ID_MOVIMENTO "
        "WHERE C.TIPO = 'R' AND (C.STATUS IS NULL OR C.STATUS <> 'E') AND (MV.STATUS IS NULL OR MV.STATUS <> 'E') AND ");
    // With a threshold of 60 days and a period of 31, this takes due dates from 91 to 60 days
    // before the period's end. A payment made after that end still leaves the title open for this
    // statement.
    const Currency duvidosos = Soma(contasDoPeriodo + QStringLiteral("C.DTVENCIMENTO BETWEEN ? AND ? AND (C.DTPAGAMENTO IS NULL OR C.DTPAGAMENTO > ?)"),
                                    {o.fim.addDays(-(diasDuvidoso + dias)), o.fim.addDays(-diasDuvidoso), o.fim});
    passo("Aguarde! Totalizando recuperação dev.duvidosos...");
    // The comparison is strict: a title due exactly the threshold number of days before the end is
    // not yet past it and does not count as recovered.
    const Currency recuperados = Soma(contasDoPeriodo + QStringLiteral("C.DTPAGAMENTO BETWEEN ? AND ? AND C.DTVENCIMENTO < ?"),
                                      {o.inicio, o.fim, o.fim.addDays(-diasDuvidoso)});
    passo("Aguarde! Totalizando depreciação...");
    // Depends on the date handed in as hoje, not on the period, so the same period can show
    // another depreciation when run in a different month.
    const Currency depreciacao = DepreciacaoDoMes(hoje);

    passo("Aguarde! Atualizando dados...");
    const bool linhasDeServico = ramoDeServico && servicos > Currency();
    const int pcDuvidoso = p.Inteiro(QStringLiteral("GR_PC_DEV_DUV")), pcRecuperado = p.Inteiro(QStringLiteral("GR_PC_REC_DEV_DUV")),
              pcDepreciacao = p.Inteiro(QStringLiteral("GR_PC_DEPRECIACAO"));
    Demonstrativo d;
    QList<Linha>& linhas = d.linhas;
    for (qsizetype i = 0; i < grupos.size(); ++i) {
        const GrupoDRE& g = grupos[i];
        if (progresso) progresso(g.nome);
        // These two groups are filled from the sales figures and never list the accounts assigned
        // to them. Position is tested before code, so a first group with code 5 would be treated
        // as revenue.
        if (i == 0 || g.cod == 5) {
            const bool receita = i == 0;
            Currency v1, v2;
            // Whatever is not marked "A VISTA" falls into the credit sum v2. The same loop adds up
            // sales for the revenue group and costs for the other.
            for (const VendasApuradas::Soma& v : vendas) (v.plano == QLatin1String("A VISTA") ? v1 : v2) += receita ? v.venda : v.custo;
            if (receita && totalDasReceitas) {
                // The first account by code stands for all receipts, its balance already including
                // the accounts below it. An empty chart gives zero.
                v1 = plano.isEmpty() ? Currency() : plano.first().saldo;
                v2 = Currency();
            }
            if (vistaEPrazo) linhas << NovaLinha(g, receita ? QStringLiteral("VENDA A VISTA") : QStringLiteral("CUSTO DA VENDA A VISTA"), v1);
            if (receita && totalDasReceitas) linhas << NovaLinha(g, QStringLiteral("TOTAL DAS RECEITAS"), v1 + v2);
            else if (vistaEPrazo) linhas << NovaLinha(g, receita ? QStringLiteral("VENDA A PRAZO") : QStringLiteral("CUSTO DA VENDA A PRAZO"), v2);
            else linhas << NovaLinha(g, receita ? QStringLiteral("VENDAS DE MERCADORIAS") : QStringLiteral("CUSTO DAS MERCADORIAS"), v1 + v2);
            if (linhasDeServico) {
                // The subtotal is needed only when the split gave two lines and a service line
                // follows. It is not counted: with 70 cash, 30 credit and 20 of services the group
                // totals 120, not 220.
                if (vistaEPrazo)
                    linhas << NovaLinha(g, QString(24, QLatin1Char(' ')) + (receita ? QStringLiteral("Total das Vendas:") : QStringLiteral("Total dos Custos:")),
                                        v1 + v2);
                if (receita) linhas << NovaLinha(g, QStringLiteral("VENDA DE SERVICOS"), servicos);
                else if (custoServico != CustoServico::Nenhum) linhas << NovaLinha(g, QStringLiteral("CUSTO DE SERVICOS"), custoDosServicos);
            }
            continue;
        }
        bool temContas = false;
        // Holds pointers into plano, so the chart must not be changed while they are in use.
        QList<const ContaDoPlano*> contas;
        // Accounts without a group carry codDre 0; the second test stops a group of code 0 from
        // collecting them all.
        for (const ContaDoPlano& c : plano)
            if (c.codDre == g.cod && g.cod != 0) contas << &c;
        // A stable sort keeps accounts of the same name in code order.
        std::stable_sort(contas.begin(), contas.end(), [](const ContaDoPlano* a, const ContaDoPlano* b) { return a->nome < b->nome; });
        for (const ContaDoPlano* c : contas) {
            // Set before the skip below, so a group whose accounts are all inactive and at zero
            // still counts as having accounts and gets no placeholder row.
            temContas = true;
            if (c->ativo == QLatin1String("N") && c->saldo == Currency()) continue;
            Currency v = c->saldo;
            // The three extra amounts are independent tests, so an account named by more than one
            // parameter receives each of them.
            if (c->cod == pcDuvidoso) v += duvidosos;
            if (c->cod == pcRecuperado) v += recuperados;
            if (c->cod == pcDepreciacao) v += depreciacao;
            Linha l = NovaLinha(g, c->nome, v);
            l.codpc = c->codpc;
            linhas << l;
        }
        // A group without accounts gets one row with neither text nor value. A formula group needs
        // it as the place where its total is stored; for other groups it is dropped at the end.
        if (!temContas) linhas << NovaLinha(g, QString(), std::nullopt);
    }

    passo("Aguarde! Totalizando valores...");
    TotalizaGrupos(linhas, grupos);

    passo("Aguarde! Calculando Percentuais...", false);
    std::optional<Currency> receitaBruta;
    // percentual1 is the share of the line's own group, percentual2 that of the gross revenue: 30
    // in a group of 120 with a revenue of 200 gives 25 and 15. Groups and lines that are not above
    // zero keep 0. The revenue comes from the first group, so the later ones find it already set.
    for (qsizetype i = 0; i < grupos.size(); ++i) {
        const Currency b = d.totalDoGrupo(grupos[i].id);
        if (b <= Currency()) continue;
        if (i == 0) receitaBruta = b;
        for (Linha& l : linhas) {
            if (l.idDre != grupos[i].id || !l.valor || *l.valor <= Currency()) continue;
            l.percentual1 = PercentualDe(*l.valor, b, 2, Desempate::Par);
            if (receitaBruta) l.percentual2 = PercentualDe(*l.valor, *receitaBruta, 2, Desempate::Par);
        }
    }
    d.receitaBruta = receitaBruta.value_or(Currency());
    // Lines without a value leave the statement; a formula group keeps its row for its total.
    QList<Linha> mantidas;
    for (const Linha& l : linhas)
        if (l.tipoDre == QLatin1String("F") || (l.valor && *l.valor != Currency())) mantidas << l;
    // The total of a group whose last counted line left stays with the group.
    for (const GrupoDRE& g : grupos) {
        const Currency total = d.totalDoGrupo(g.id);
        Linha* ultima = nullptr;
        for (Linha& l : mantidas)
            if (l.idDre == g.id && l.contada) ultima = &l;
        if (ultima) ultima->valorTotal = total;
    }
    // linhas refers to d.linhas, so this replaces the lines of the returned statement. It must
    // come after the loop above, which still reads the totals from the complete list.
    linhas = mantidas;
    return d;
}

} // namespace DemonstrativoResultado


// Builds the controls in code and starts both dates at the server's current date. btnImprimirClick
// reads the lists by position, so the order of their items is part of the logic.
TformRelDRE::TformRelDRE(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formRelDRE"));
    setWindowTitle(QStringLiteral("Demonstrativo de Resultado"));
    const QDate hoje = DataServidor();
    dtpDatai = Nomeado(new QDateEdit(hoje, this), "dtpDatai");
    dtpDataf = Nomeado(new QDateEdit(hoje, this), "dtpDataf");
    for (QDateEdit* d : {dtpDatai, dtpDataf}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    cbData = Nomeado(new QComboBox(this), "cbData");
    cbData->addItems({QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Fechamento")});
    cbData->setCurrentIndex(1);
    cbData2 = Nomeado(new QComboBox(this), "cbData2");
    // Same order as the DataDespesas enum; inserting or moving an item here shifts the date column
    // used for the expenses.
    cbData2->addItems({QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Pagamento"), QStringLiteral("Dt.Plano Contas")});
    rgVen = Nomeado(new QComboBox(this), "rgVen");
    rgVen->addItems({QStringLiteral("Total geral de Vendas"), QStringLiteral("Total à vista e à prazo")});
    rgCS = Nomeado(new QComboBox(this), "rgCS");
    // The position is cast directly to CustoServico, so the items must follow that enum.
    rgCS->addItems({QStringLiteral("Material de consumo"), QStringLiteral("Material consumo + Custo serv.terceiro"), QStringLiteral("Nenhum")});
    chbLogo = Nomeado(new QCheckBox(QStringLiteral("Sair Logomarca"), this), "chbLogo");
    chbLogo->setChecked(true);
    meProc = Nomeado(new QPlainTextEdit(this), "meProc");
    meProc->setReadOnly(true);
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // Apura ignores both choices in this mode, so the lists are disabled to show that they have no
    // effect.
    if (ParametrosLidos({QStringLiteral("CO_TOT_REC")}).Inteiro(QStringLiteral("CO_TOT_REC")) == 2) {
        rgVen->setEnabled(false);
        rgCS->setEnabled(false);
    }

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(dtpDatai);
    periodo->addWidget(new QLabel(QStringLiteral("à"), this));
    periodo->addWidget(dtpDataf);
    periodo->addStretch();
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Dt.Inicial"), periodo);
    f->addRow(QStringLiteral("Tipo Dt.Vendas"), cbData);
    f->addRow(QStringLiteral("Tipo Dt.Despesas"), cbData2);
    f->addRow(QStringLiteral("Formato dos totais das Vendas"), rgVen);
    f->addRow(QStringLiteral("Totalizador do custo de serviço"), rgCS);
    f->addRow(QString(), chbLogo);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addWidget(meProc, 1);
    l->addLayout(b);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    EnterComoTab(this);
    resize(560, 360);
}

// Takes the options from the controls once, runs the calculation while logging its steps in
// meProc, and then opens the preview.
void TformRelDRE::btnImprimirClick()
{
    DemonstrativoResultado::Opcoes o;
    o.inicio = dtpDatai->date();
    o.fim = dtpDataf->date();
    o.vendasPorEmissao = cbData->currentIndex() == 0;
    // A list with nothing selected reports -1, which is raised to 0, the first choice, because the
    // value is later used as an array index.
    o.dataDespesas = std::max(cbData2->currentIndex(), 0);
    o.vistaEPrazo = rgVen->isEnabled() && rgVen->currentIndex() == 1;
    o.custoServico = DemonstrativoResultado::CustoServico(std::max(rgCS->currentIndex(), 0));
    meProc->clear();
    btnImprimir->setEnabled(false);
    // Enables the button again however the function ends, including when the calculation throws.
    // The button stays disabled until the preview call has returned.
    struct Volta {
        QPushButton* b;
        ~Volta() { b->setEnabled(true); }
    } volta{btnImprimir};
    const DemonstrativoResultado::Demonstrativo d = DemonstrativoResultado::Apura(o, DataServidor(), [this](const QString& t) {
        meProc->appendPlainText(t);
        // Lets the progress text repaint during the run but holds back clicks and keys, so the
        // window cannot be closed or the report started again halfway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Before "::" the compiler looks for a namespace or type, so the first Relatorio is the
    // namespace; the one called with d and o is this class's method.
    Relatorio::Saida::previa(Relatorio(d, o), windowTitle());
}

// Copies the statement into a table in memory, one row per line, and describes a page that groups
// those rows. Amounts and percentages are turned into text here; a line without a value gets empty
// cells instead of zeros.
Relatorio::Documento TformRelDRE::Relatorio(const DemonstrativoResultado::Demonstrativo& d, const DemonstrativoResultado::Opcoes& o) const
{
    using namespace ::Relatorio;
    const auto dataBr = [](const QDate& x) { return x.toString(QStringLiteral("dd/MM/yyyy")); };
    // Two decimals with a comma, whatever the system's locale: 12.5 becomes "12,50%".
    const auto porcento = [](double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%'); };
    // The cells added below must follow this column order, and the layout finds them by these
    // names.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ID_DRE"), QStringLiteral("NOME_DRE"), QStringLiteral("CODPC"),
                                                             QStringLiteral("PLANOCONTA"), QStringLiteral("VALOR"), QStringLiteral("PERCENTUAL1"),
                                                             QStringLiteral("PERCENTUAL2"), QStringLiteral("TOTALGRUPO"),
                                                             QStringLiteral("PERCGRUPO")});
    for (const DemonstrativoResultado::Linha& l : d.linhas) {
        // The group's total and share are repeated on each of its rows, so that the group footer
        // can print them as ordinary fields.
        const std::optional<double> pg = d.percentualDoGrupo(l.idDre);
        dados->acrescenta({l.idDre, l.nomeDre, l.codpc, l.planoConta, l.valor ? QVariant(l.valor->formatado(2, true)) : QVariant(),
                           l.valor ? QVariant(porcento(l.percentual1)) : QVariant(), l.valor ? QVariant(porcento(l.percentual2)) : QVariant(),
                           d.totalDoGrupo(l.idDre).formatado(2, true), pg ? QVariant(porcento(*pg)) : QVariant()});
    }
    Definicao def;
    def.dados = dados;
    def.titulo = QStringLiteral("Demonstrativo de Resultado - ") + dataBr(o.inicio) + QStringLiteral(" à ") + dataBr(o.fim);
    def.cabecalhoPagina.altura = 22;
    // Left edge of the heading texts. With a logo 30 wide it moves to 32 and the texts narrow from
    // 190 to 158; without a logo, or with an image that cannot be loaded, they start at 0.
    double x = 0;
    if (chbLogo->isChecked()) {
        const QString logo = PegaLogomarca();
        const QImage imagem = logo.isEmpty() ? QImage() : QImage(logo);
        if (!imagem.isNull()) {
            def.cabecalhoPagina.imagem({0, 0, 30, 15}, imagem);
            x = 32;
        }
    }
    // NomeEmpresa is tested before it is called, as it may not be set; the heading is then left
    // empty.
    def.cabecalhoPagina.texto({x, 0, 190 - x, 6}, TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString()).negrito().tamanho(11);
    def.cabecalhoPagina.texto({x, 7, 190 - x, 5}, def.titulo).negrito().tamanho(10);
    def.cabecalhoPagina.texto({0, 16, 22, 5}, QStringLiteral("Nº Conta")).negrito().tamanho(8);
    def.cabecalhoPagina.texto({23, 16, 95, 5}, QStringLiteral("Plano de Conta")).negrito().tamanho(8);
    def.cabecalhoPagina.texto({119, 16, 28, 5}, QStringLiteral("Valor")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    def.cabecalhoPagina.texto({148, 16, 20, 5}, QStringLiteral("Grupo")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    def.cabecalhoPagina.texto({169, 16, 21, 5}, QStringLiteral("Receita")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    def.cabecalhoPagina.linha({0, 21.5}, {190, 21.5});
    // A row without text (a formula group's) takes almost no room: the group shows its heading and
    // its total only.
    def.detalhe.altura = 4.5;
    def.detalhe.alturaDe = [](const Contexto& c) { return c.valor(QStringLiteral("PLANOCONTA")).toString().isEmpty() ? 0.5 : 4.5; };
    // These positions repeat those of the page heading, and the group footer uses the same ones
    // for the amount and the revenue share, so a column has to be moved in all three.
    def.detalhe.campo({0, 0, 22, 4.5}, QStringLiteral("CODPC")).tamanho(8);
    def.detalhe.campo({23, 0, 95, 4.5}, QStringLiteral("PLANOCONTA")).tamanho(8);
    def.detalhe.campo({119, 0, 28, 4.5}, QStringLiteral("VALOR")).tamanho(8).alinha(Alinhamento::Direita);
    def.detalhe.campo({148, 0, 20, 4.5}, QStringLiteral("PERCENTUAL1")).tamanho(8).alinha(Alinhamento::Direita);
    def.detalhe.campo({169, 0, 21, 4.5}, QStringLiteral("PERCENTUAL2")).tamanho(8).alinha(Alinhamento::Direita);
    Grupo g;
    // A new group starts when ID_DRE changes from one row to the next. That works because Apura
    // adds the lines group by group.
    g.campoQuebra = QStringLiteral("ID_DRE");
    g.cabecalho.altura = 6;
    g.cabecalho.campo({0, 0.5, 150, 5}, QStringLiteral("NOME_DRE")).negrito().tamanho(9);
    g.rodape.altura = 6;
    g.rodape.texto({90, 0.5, 28, 5}, QStringLiteral("Total:")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.campo({119, 0.5, 28, 5}, QStringLiteral("TOTALGRUPO")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.campo({169, 0.5, 21, 5}, QStringLiteral("PERCGRUPO")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.linha({119, 0.2}, {190, 0.2});
    def.grupos.push_back(g);
    def.rodapePagina.altura = 5;
    def.rodapePagina.texto({0, 0, 100, 4}, TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString()).tamanho(7);
    def.rodapePagina.sistema({100, 0, 90, 4}, QStringLiteral("Impresso em: {data} {hora}   Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return diagrama(def);
}

namespace {

// The constant exists only so that its initializer runs when the program starts and registers the
// menu entries. formPrincipal and dmGER are named inside the callbacks, so they are read when an
// entry is chosen and not during start-up.
const bool menuDRE = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Gerencial"), QStringLiteral("Relatórios Gerenciais"), QStringLiteral("DRE")},
                             QStringLiteral("Relatórios Gerenciais"), QStringLiteral("DRE"), [] { AbreFormModal<TformRelDRE>(formPrincipal); }, {}, {},
                             QStringLiteral("actRelDREExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Gerencial"), QStringLiteral("Cadastro de Grupos DRE")}, QStringLiteral("Gerencial"),
                             QStringLiteral("Cadastro de Grupos DRE"),
                             [] { CadastrosFinanceiros::AbreGrade(QStringLiteral("Grupos do DRE"), dmGER->cdsGrupoDRE, false); }, {}, {},
                             QStringLiteral("actGerCadGrupoDREExecute")});
    return true;
}();

} // namespace
