/*
 * Reads the data for the occupational-medicine reports and turns it into plain row lists, plus the
 * text lines of a delivery receipt. Each query function builds its SQL with question marks,
 * collects the values in the same order and runs it through consultaRelMedicina. The commission
 * report adds rate rules in code, through NumeroParcela and TaxaComissao. ClientesProtocolo groups
 * instalments by customer, and its result feeds both EtiquetasProtocolo and ProtocoloEntrega,
 * which touch no database. Nothing here writes data, and no state is kept between calls.
 */
#include "verticals/occupational/RelatoriosMedicina.h"

#include "framework/PainelSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/core/Arredondamento.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace RelatoriosMedicina {

namespace {

// The accounts whose receipts pay commission.
const QString ContasComissao = QStringLiteral("(121, 122, 123, 124, 359, 360, 361, 362)");

// Each report statement goes to the main window's SQL panel as it runs.
QSqlQuery consultaRelMedicina(const QString& sql, const QVariantList& v = {}) { return ExecutaNoPainelSql(sql, v); }

// Emission leaves the switch and shares the final return, which also covers a value outside the
// enumeration.
QString colunaData(DataExame d)
{
    switch (d) {
    case DataExame::Vencimento: return QStringLiteral("C.DTVENCIMENTO");
    case DataExame::Pagamento: return QStringLiteral("C.DTPAGAMENTO");
    case DataExame::Emissao: break;
    }
    return QStringLiteral("C.DTEMISSAO");
}

// The filter of the exam reports: exam rows of existing instalments, the period, the customer.
QString filtroExames(int idCliFor, DataExame data, QVariantList& v, const QDate& inicial, const QDate& final)
{
    // Only rows of type "E" are exams. The same table also holds the tax and gross-value rows ("I"
    // and "T") written when an instalment is invoiced, and these must not be counted as exams.
    QString w = QStringLiteral(" WHERE E.TIPO = 'E' AND (C.STATUS IS NULL OR C.STATUS <> 'E') AND ") + colunaData(data) +
                QStringLiteral(" BETWEEN ? AND ?");
    // The filter appends its values to the caller's list as it writes the question marks. A caller
    // that puts a marker of its own before this text must add its value first.
    v << inicial << final;
    // Zero or less means all customers.
    if (idCliFor > 0) {
        w += QStringLiteral(" AND C.ID_CLIFOR = ?");
        v << idCliFor;
    }
    return w;
}

// A text column as printed: empty when NULL.
QString textoProtocolo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

} // namespace

// Compares calendar months and ignores the day: with the first instalment on 15/01, one due on
// 03/02 is number 2. Any other month, earlier or later, gives 0, and so does an invalid date.
int NumeroParcela(const QDate& vencimento, const QDate& primeiraParcela)
{
    if (!vencimento.isValid() || !primeiraParcela.isValid()) return 0;
    if (vencimento.year() == primeiraParcela.year() && vencimento.month() == primeiraParcela.month()) return 1;
    // addMonths shortens the day when needed (31/01 becomes the last day of February), so the
    // month after the first is not skipped.
    const QDate seguinte = primeiraParcela.addMonths(1);
    if (vencimento.year() == seguinte.year() && vencimento.month() == seguinte.month()) return 2;
    return 0;
}

// A rate for all instalments wins over the other two, even when those are higher. With todas 0,
// parcela1 50 and parcela2 30, instalment 1 gets 50, instalment 2 gets 30 and the rest get 0 with
// no type.
double TaxaComissao(const Taxas& t, int n, QString* tipo)
{
    QString k;
    double r = 0;
    if (t.todas > 0) {
        r = t.todas;
        k = QStringLiteral("TODAS PARCELAS");
    } else if (t.parcela1 > 0 && n == 1) {
        r = t.parcela1;
        k = QStringLiteral("1ª PARCELA");
    } else if (t.parcela2 > 0 && n == 2) {
        r = t.parcela2;
        k = QStringLiteral("2ª PARCELA");
    }
    // The caller may pass null when it does not need the label.
    if (tipo) *tipo = k;
    return r;
}

// Works from the split rows of each instalment, so one instalment can give several lines, one for
// each row in a commission account. The rate comes from the contract's plan and the role. A
// supervisor's report gets a second group of lines, for courses and measurements, added after the
// first.
QList<LinhaComissao> Comissao(Papel papel, int idFuncionario, const QDate& inicial, const QDate& final, OrdemComissao ordem)
{
    // The prefix picks the plan's rate columns and the column picks the employee on the contract.
    // They must name the same role, or one person would be paid by another's rates.
    const QString prefixo = papel == Papel::Vendedor ? QStringLiteral("V_") : papel == Papel::Supervisor ? QStringLiteral("E_") : QStringLiteral("T_");
    const QString coluna = papel == Papel::Vendedor ? QStringLiteral("ID_VENDEDOR") : papel == Papel::Supervisor ? QStringLiteral("ID_ENGENHEIRO")
                                                                                                                   : QStringLiteral("ID_TECNICO");
    // The role's columns are fixed names chosen above, never typed text.
    QString sql = QStringLiteral("SELECT CO.NUMEROCONTRATO, C.CLIFOR, C.DTVENCIMENTO, C.DTPAGAMENTO, C.VALORPAGO, CC.VALOR, P.NOME, "
                                 "PC.%1COMISSAO_PARC1, PC.%1COMISSAO_PARC2, PC.%1COMISSAO_TODAS, CO.DTPARCELA1, F.NOME, CH.DTVENCIMENTO, C.ID_CHEQUE "
                                 "FROM VW_CONTAS C JOIN TRB_CONTRATO CO ON CO.ID_CLIFOR = C.ID_CLIFOR "
                                 "LEFT JOIN TRB_PLANO P ON P.CODPLANO = CO.CODPLANO "
                                 "LEFT JOIN TRB_PLANO_COMISSAO PC ON PC.CODPLANO = CO.CODPLANO "
                                 "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = CO.%2 "
                                 "JOIN CNT_CONTAPCCC CC ON CC.ID_CONTA = C.ID_CONTA "
                                 "LEFT JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = C.ID_CHEQUE "
                                 "WHERE C.TIPO = 'R' AND (C.STATUS IS NULL OR C.STATUS <> 'E') AND NOT CO.DTPARCELA1 IS NULL "
                                 "AND ((C.DTPAGAMENTO >= ? AND C.DTPAGAMENTO <= ? AND C.ID_CHEQUE IS NULL) "
                                 "OR (CH.DTVENCIMENTO >= ? AND CH.DTVENCIMENTO <= ? AND NOT C.ID_CHEQUE IS NULL)) "
                                 "AND CC.CODPLANOCONTA IN ")
                      .arg(prefixo, coluna) +
                  ContasComissao;
    // The period is bound twice: first for receipts without a cheque, tested by payment date, then
    // for those with one, tested by the cheque's due date. A cheque thus earns commission in the
    // period in which it falls due.
    QVariantList v{inicial, final, inicial, final};
    // Without an employee the report covers everyone in the role, sorted by name first.
    if (idFuncionario > 0) {
        sql += QStringLiteral(" AND CO.%1 = ?").arg(coluna);
        v << idFuncionario;
    }
    sql += QStringLiteral(" ORDER BY F.NOME, ") + (ordem == OrdemComissao::Contrato ? QStringLiteral("CO.NUMEROCONTRATO")
                                                   : ordem == OrdemComissao::Cliente ? QStringLiteral("C.CLIFOR")
                                                                                      : QStringLiteral("C.DTPAGAMENTO"));
    QList<LinhaComissao> r;
    QSqlQuery q = consultaRelMedicina(sql, v);
    while (q.next()) {
        // Commission is based on the split row's share, not on the amount paid, which is carried
        // along for display.
        const Currency base = MoedaDe(q.value(5));
        const bool cheque = !q.value(13).isNull();
        const QDate vencimento = q.value(2).toDate();
        QString tipo;
        // The instalment number comes from the instalment's own due date, not from the cheque's,
        // so a post-dated cheque does not turn a first instalment into a second.
        const double taxa = TaxaComissao(Taxas{q.value(7).toDouble(), q.value(8).toDouble(), q.value(9).toDouble()},
                                         NumeroParcela(vencimento, q.value(10).toDate()), &tipo);
        // Instalments from the third on are dropped here when the plan has no rate for all. So are
        // those of a plan without commission data, whose NULL rates read as 0.
        if (taxa <= 0 || base <= Currency()) continue;
        LinhaComissao l;
        l.numeroContrato = q.value(0).toString().trimmed();
        l.cliente = q.value(1).toString().trimmed();
        // For a cheque the line shows the cheque's due date, the one that placed it in the period,
        // and marks it "CH".
        l.vencimento = cheque ? q.value(12).toDate() : vencimento;
        l.ch = cheque ? QStringLiteral("CH") : QString();
        l.pagamento = q.value(3).toDate();
        l.valorPago = MoedaDe(q.value(4));
        l.valor = base;
        l.plano = q.value(6).toString().trimmed();
        l.percentual = taxa;
        // Rounded for each line with ties to the even cent: 250.50 at 5% is 12.525 and becomes
        // 12.52.
        l.comissao = Multiplica(base, taxa / 100.0, 2, Desempate::Par);
        l.tipo = tipo;
        l.funcionario = q.value(11).toString().trimmed();
        r << l;
    }
    q.finish();
    // These extra lines do not depend on idFuncionario. They are credited to the engineer named in
    // MT_ENGENHEIRO and are selected by payment date, with or without a cheque.
    if (papel == Papel::Supervisor) {
        const ParametrosLidos p({QStringLiteral("MT_PC_CURSO"), QStringLiteral("MT_PC_MEDICAO"), QStringLiteral("MT_ENGENHEIRO")});
        QSqlQuery e = dmSYS->Executa(QStringLiteral("SELECT NOME FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {p.Inteiro(QStringLiteral("MT_ENGENHEIRO"))});
        // An engineer that is not found leaves the name empty, and his lines then sort to the top.
        const QString engenheiro = e.next() ? e.value(0).toString().trimmed() : QString();
        e.finish();
        QSqlQuery c = consultaRelMedicina(QStringLiteral("SELECT CO.NUMEROCONTRATO, C.CLIFOR, C.DTVENCIMENTO, C.DTPAGAMENTO, C.VALOR, CC.PERCENTUAL, "
                                                    "PL.NOME FROM VW_CONTAS C JOIN CNT_CONTAPCCC CC ON CC.ID_CONTA = C.ID_CONTA "
                                                    "LEFT JOIN TRB_CONTRATO CO ON CO.ID_CLIFOR = C.ID_CLIFOR "
                                                    "LEFT JOIN GER_PLANOCONTA PL ON PL.CODPLANOCONTA = CC.CODPLANOCONTA "
                                                    "WHERE C.TIPO = 'R' AND (C.STATUS IS NULL OR C.STATUS <> 'E') AND C.DTPAGAMENTO >= ? "
                                                    "AND C.DTPAGAMENTO <= ? AND CC.CODPLANOCONTA IN (?, ?) ORDER BY C.DTPAGAMENTO"),
                                     {inicial, final, p.Inteiro(QStringLiteral("MT_PC_CURSO")), p.Inteiro(QStringLiteral("MT_PC_MEDICAO"))});
        while (c.next()) {
            LinhaComissao l;
            l.numeroContrato = c.value(0).toString().trimmed();
            l.cliente = c.value(1).toString().trimmed();
            l.vencimento = c.value(2).toDate();
            l.pagamento = c.value(3).toDate();
            // The base is the instalment's value times the percentage of its split row: 400.00 at
            // 25% gives 100.00, and a commission of 10.00. Both value fields receive this share.
            l.valor = l.valorPago = Multiplica(MoedaDe(c.value(4)), c.value(5).toDouble() / 100.0, 2, Desempate::Par);
            // The rate is a constant and not a plan setting. This number is what the report shows
            // and the 0.10 below is what computes, so change them together.
            l.percentual = 10;
            l.comissao = Multiplica(l.valor, 0.10, 2, Desempate::Par);
            l.tipo = c.value(6).toString().trimmed();
            l.funcionario = engenheiro;
            r << l;
        }
        // The extra lines were appended at the end and must move to their employee. The sort has
        // to be stable: within a name the first group keeps the order asked for and the extras
        // follow it by payment date.
        std::stable_sort(r.begin(), r.end(), [](const LinhaComissao& a, const LinhaComissao& b) { return a.funcionario < b.funcionario; });
    }
    return r;
}

QList<LinhaExame> ExamesDetalhados(int idCliFor, DataExame data, const QDate& inicial, const QDate& final)
{
    QVariantList v;
    // filtroExames fills v while this expression is built, so the list is complete only after the
    // statement ends. Run the query after it, not within it.
    const QString sql = QStringLiteral("SELECT CF.NOME, E.FUNCIONARIO, E.EXAME, E.QUANTIDADE, E.VALOR, C.DTEMISSAO, C.DTVENCIMENTO, C.DTPAGAMENTO "
                                       "FROM CNT_CONTAEXAME E JOIN CNT_CONTA C ON C.ID_CONTA = E.ID_CONTA "
                                       "JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR") +
                        filtroExames(idCliFor, data, v, inicial, final) + QStringLiteral(" ORDER BY CF.NOME, E.FUNCIONARIO, E.ID_CONTAEXAME");
    QSqlQuery q = consultaRelMedicina(sql, v);
    QList<LinhaExame> r;
    while (q.next()) {
        LinhaExame l;
        l.cliente = q.value(0).toString().trimmed();
        l.funcionario = q.value(1).toString().trimmed();
        l.exame = q.value(2).toString().trimmed();
        l.quantidade = q.value(3).toDouble();
        // The table holds the unit value, so the line shows it times the quantity: 2 exams at
        // 35.00 give 70.00.
        l.valor = Multiplica(MoedaDe(q.value(4)), l.quantidade, 2, Desempate::Par);
        l.emissao = q.value(5).toDate();
        l.vencimento = q.value(6).toDate();
        l.pagamento = q.value(7).toDate();
        r << l;
    }
    return r;
}

// One line for each pair of group and exam. porGrupo changes the order alone, not how the rows are
// summed. An exam linked to no group is kept, with its group left blank.
QList<LinhaResumoExame> ResumoExames(int idCliFor, DataExame data, const QDate& inicial, const QDate& final, bool porGrupo)
{
    QVariantList v;
    const QString sql = QStringLiteral("SELECT G.NOME, E.EXAME, SUM(E.QUANTIDADE), SUM(E.QUANTIDADE * E.VALOR) FROM CNT_CONTAEXAME E "
                                       "JOIN CNT_CONTA C ON C.ID_CONTA = E.ID_CONTA "
                                       "LEFT JOIN TRB_GRUPOEXAME GE ON GE.EXAME = E.EXAME LEFT JOIN EST_GRUPO G ON G.CODGRUPO = GE.CODGRUPO") +
                        filtroExames(idCliFor, data, v, inicial, final) + QStringLiteral(" GROUP BY G.NOME, E.EXAME") +
                        (porGrupo ? QStringLiteral(" ORDER BY G.NOME, E.EXAME") : QStringLiteral(" ORDER BY E.EXAME, G.NOME"));
    QSqlQuery q = consultaRelMedicina(sql, v);
    QList<LinhaResumoExame> r;
    Currency totalValor;
    double totalQtd = 0;
    while (q.next()) {
        LinhaResumoExame l;
        l.grupo = q.value(0).toString().trimmed();
        l.exame = q.value(1).toString().trimmed();
        l.quantidade = q.value(2).toDouble();
        // Rounded before it is added, so the total behind the percentages equals the sum of the
        // values shown.
        l.valor = MoedaDe(q.value(3)).arredondado(2);
        totalValor += l.valor;
        totalQtd += l.quantidade;
        r << l;
    }
    // A second pass is needed because the totals are known only after the last row. Lines of 30.00
    // and 90.00 get 25% and 75%. The tests also prevent a division by zero, and a line without a
    // positive value keeps the default percentage of its type.
    for (LinhaResumoExame& l : r) {
        if (l.valor > Currency() && totalValor > Currency()) l.percentualValor = l.valor.toDouble() / totalValor.toDouble() * 100.0;
        if (l.quantidade > 0 && totalQtd > 0) l.percentualQuantidade = l.quantidade / totalQtd * 100.0;
    }
    return r;
}

// Only contracts in situation "A" are listed. The filters add up, so a contract must meet each one
// that is set.
QList<LinhaContrato> Contratos(const FiltroContratos& f)
{
    QString sql = QStringLiteral("SELECT CO.NUMEROCONTRATO, CL.NOME, P.NOME, FV.APELIDO, FE.APELIDO, FL.APELIDO, FI.APELIDO, CO.DTINICIO, "
                                 "CO.DTFINAL, CO.DTREAJUSTE FROM TRB_CONTRATO CO JOIN CLF_CLIFOR CL ON CL.ID_CLIFOR = CO.ID_CLIFOR "
                                 "LEFT JOIN TRB_PLANO P ON P.CODPLANO = CO.CODPLANO "
                                 "LEFT JOIN USR_FUNCIONARIO FV ON FV.ID_FUNCIONARIO = CO.ID_VENDEDOR "
                                 "LEFT JOIN USR_FUNCIONARIO FE ON FE.ID_FUNCIONARIO = CO.ID_ENGENHEIRO "
                                 "LEFT JOIN USR_FUNCIONARIO FL ON FL.ID_FUNCIONARIO = CO.ID_FUNC_LEVANTAMENTO "
                                 "LEFT JOIN USR_FUNCIONARIO FI ON FI.ID_FUNCIONARIO = CO.ID_FUNC_IMPLANTACAO WHERE CO.SITUACAO = 'A'");
    QVariantList v;
    // Each filter is paired with its contract column; a value of zero or less means that filter is
    // not used. The column names are constants and go into the text, while the values are bound.
    const std::pair<int, const char*> filtros[] = {{f.plano, "CODPLANO"},
                                                   {f.vendedor, "ID_VENDEDOR"},
                                                   {f.engenheiro, "ID_ENGENHEIRO"},
                                                   {f.levantamento, "ID_FUNC_LEVANTAMENTO"},
                                                   {f.implantacao, "ID_FUNC_IMPLANTACAO"}};
    for (const auto& [valor, coluna] : filtros)
        if (valor > 0) {
            sql += QStringLiteral(" AND CO.%1 = ?").arg(QLatin1String(coluna));
            v << valor;
        }
    if (f.filtraData) {
        // Any choice other than start or end filters by the readjustment date.
        const char* coluna = f.data == DataContrato::Inicio ? "CO.DTINICIO" : f.data == DataContrato::Final ? "CO.DTFINAL" : "CO.DTREAJUSTE";
        sql += QStringLiteral(" AND %1 BETWEEN ? AND ?").arg(QLatin1String(coluna));
        v << f.inicial << f.final;
    }
    // The group's key first (3 the plan, 4-7 the staff nicknames), then the order asked for.
    static const char* const grupos[] = {"", "3, ", "4, ", "5, ", "7, ", "6, "};
    static const char* const ordens[] = {"CO.NUMEROCONTRATO", "CL.NOME", "CO.DTREAJUSTE", "CO.DTINICIO", "CO.DTFINAL"};
    // Both arrays are indexed by the enumeration's number, so a new enumerator needs an entry at
    // the same position. The digits in grupos are positions in the select list above: adding or
    // moving a column there changes what the report groups by. Position 7 is the implantation
    // employee and 6 the survey one, which is why they are not in ascending order.
    sql += QStringLiteral(" ORDER BY ") + QLatin1String(grupos[int(f.agrupamento)]) + QLatin1String(ordens[int(f.ordem)]);
    QSqlQuery q = consultaRelMedicina(sql, v);
    QList<LinhaContrato> r;
    while (q.next()) {
        auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
        // The fields are filled by position, so the select list and the members of LinhaContrato
        // must keep the same order.
        r << LinhaContrato{t(0), t(1), t(2), t(3), t(4), t(5), t(6), q.value(7).toDate(), q.value(8).toDate(), q.value(9).toDate()};
    }
    return r;
}

// Joins two sources, the contacts of the customer and the customer's own address, both limited to
// customers with an active contract. UNION ALL removes no duplicates, so an address registered in
// both places is listed twice.
QList<LinhaEmail> ClientesComEmail()
{
    QSqlQuery q = consultaRelMedicina(QStringLiteral(
        "SELECT C.NOME, J.NOMEFANTASIA, T.NOME, T.EMAIL FROM CLF_TELEFONEJURIDICA T "
        "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = T.ID_CLIFOR LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR "
        "WHERE C.TIPO IN ('C', 'A') AND TRIM(T.EMAIL) <> '' AND EXISTS (SELECT 1 FROM TRB_CONTRATO CO WHERE CO.ID_CLIFOR = C.ID_CLIFOR AND CO.SITUACAO = 'A') "
        "UNION ALL SELECT C.NOME, J.NOMEFANTASIA, CAST('' AS VARCHAR(50)), C.EMAIL FROM CLF_CLIFOR C "
        "LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR "
        "WHERE C.TIPO IN ('C', 'A') AND TRIM(C.EMAIL) <> '' AND EXISTS (SELECT 1 FROM TRB_CONTRATO CO WHERE CO.ID_CLIFOR = C.ID_CLIFOR AND CO.SITUACAO = 'A') "
        "ORDER BY 1, 3"));
    QList<LinhaEmail> r;
    while (q.next()) {
        auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
        r << LinhaEmail{t(0), t(1), t(2), t(3)};
    }
    return r;
}

// The query returns a row per instalment with the customer's data repeated, and the loop folds
// them into one entry per customer. In the usual case a customer without instalments in the period
// still appears, with an empty list.
QList<ClienteProtocolo> ClientesProtocolo(const QDate& inicial, const QDate& final, const QList<int>& selecao, const QString& ramo)
{
    // This line of business uses another rule: no contract is asked for, just an instalment with
    // the monitoring-fee history.
    const bool assistencia = ramo.toUpper().contains(QLatin1String("ASSISTENCIA TECNICA"));
    QString sql = QStringLiteral("SELECT CL.ID_CLIFOR, CL.NOME, V.NOMEFANTASIA, V.ENDERECO, V.NUMERORUA, V.COMPLEMENTO, V.BAIRRO, V.CIDADE, V.ESTADO, "
                                 "C.DUPLICATA, C.DTVENCIMENTO, C.VALOR, V.CEP FROM CLF_CLIFOR CL "
                                 "LEFT JOIN VW_CLIFORENDERECO V ON V.ID_CLIFOR = CL.ID_CLIFOR "
                                 "LEFT JOIN CNT_CONTA C ON C.ID_CLIFOR = CL.ID_CLIFOR AND C.TIPO = 'R' AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                 "AND C.DTVENCIMENTO BETWEEN ? AND ? ");
    // The period's markers stand in the join, ahead of the WHERE, so the dates come before the
    // selected customers. Moving them to the WHERE would lose the customers without instalments.
    QVariantList v{inicial, final};
    // In the first case the test is on the joined instalment, so customers without a matching one
    // fall out and their other instalments are not listed.
    sql += assistencia ? QStringLiteral("WHERE C.HISTORICO = 'TAXA DE MONITORAMENTO CONFORME CONTRATO'")
                       : QStringLiteral("WHERE CL.STATUS IS NULL AND EXISTS (SELECT 1 FROM TRB_CONTRATO CO WHERE CO.ID_CLIFOR = CL.ID_CLIFOR "
                                        "AND CO.SITUACAO = 'A')");
    // An empty selection means no restriction. Otherwise each id gets its own question mark, and
    // the values follow in the same order.
    if (!selecao.isEmpty()) {
        QStringList marcas;
        for (int id : selecao) {
            marcas << QStringLiteral("?");
            v << id;
        }
        sql += QStringLiteral(" AND CL.ID_CLIFOR IN (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The id after the name keeps two customers with equal names apart. The loop below compares
    // each row with the last entry only, so mixed rows would produce repeated customers.
    sql += QStringLiteral(" ORDER BY CL.NOME, CL.ID_CLIFOR, C.DTVENCIMENTO, C.ID_CONTA");
    QSqlQuery q = consultaRelMedicina(sql, v);
    QList<ClienteProtocolo> r;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (r.isEmpty() || r.last().idCliFor != id) {
            ClienteProtocolo c;
            c.idCliFor = id;
            c.nome = textoProtocolo(q.value(1));
            c.fantasia = textoProtocolo(q.value(2));
            c.endereco = textoProtocolo(q.value(3));
            c.numero = textoProtocolo(q.value(4));
            c.complemento = textoProtocolo(q.value(5));
            c.bairro = textoProtocolo(q.value(6));
            c.cidade = textoProtocolo(q.value(7));
            c.estado = textoProtocolo(q.value(8));
            c.cep = textoProtocolo(q.value(12));
            r << c;
        }
        // A NULL due date is what the outer join gives for a customer with nothing in the period,
        // so no instalment is added.
        if (!q.value(10).isNull()) r.last().parcelas << ParcelaProtocolo{textoProtocolo(q.value(9)), q.value(10).toDate(), MoedaDe(q.value(11))};
    }
    return r;
}

QList<EtiquetaProtocolo> EtiquetasProtocolo(const QList<ClienteProtocolo>& clientes, bool todos)
{
    QList<EtiquetaProtocolo> r;
    for (const ClienteProtocolo& c : clientes) {
        QStringList partes;
        // Blank parts are skipped so that a missing number or complement leaves no double space.
        for (const QString& x : {c.endereco, c.numero, c.complemento})
            if (!x.isEmpty()) partes << x;
        EtiquetaProtocolo e;
        e.nome = c.nome;
        e.endereco = partes.join(QLatin1Char(' '));
        e.bairro = c.bairro + QStringLiteral("  CEP:") + c.cep;
        e.cidade = c.cidade + QStringLiteral(", ") + c.estado;
        if (c.parcelas.isEmpty()) {
            if (todos) r << e;
            continue;
        }
        for (const ParcelaProtocolo& p : c.parcelas)
            if (todos || p.valor > Currency()) r << e;
    }
    return r;
}

// Builds the receipts as lines for a printer with a fixed page length. No page-break character is
// sent: usadas follows the lines filled on the current page, and a receipt that would not fit is
// pushed to the next page with blank lines. Each line added to a receipt must therefore be
// counted.
QStringList ProtocoloEntrega(const QList<ClienteProtocolo>& clientes, int linhasPagina, bool todos, bool medicina)
{
    QStringList r;
    int usadas = 0;
    const QString branco;
    for (const ClienteProtocolo& c : clientes) {
        int comValor = 0;
        for (const ParcelaProtocolo& p : c.parcelas)
            if (p.valor > Currency()) ++comValor;
        const int i = todos ? 0 : comValor;
        if (!todos && i == 0) continue;
        if (linhasPagina - 4 < i + usadas + 16) {
            for (; usadas < linhasPagina; ++usadas) r << branco;
            usadas = 0;
        }
        r << QStringLiteral("Recebemos nesta data, os documentos abaixo especificados:") << branco
          << (medicina ? QStringLiteral("* LISTA DE FUNCIONÁRIOS ATIVOS, CONVOCAÇÃO PARA EXAMES E INFORMATIVO ESOCIAL") : branco) << branco;
        // Counts all the fixed lines at once: the 4 just added and the 11 that follow the table. A
        // line added to or taken from either part must change this number.
        usadas += 15;
        // Instalments come ordered by due date, so it is the earliest one that decides whether the
        // table is printed.
        if (!c.parcelas.isEmpty() && c.parcelas.first().valor > Currency()) {
            r << QStringLiteral("Num.Conta                 Vencimento                   Valor");
            ++usadas;
            for (const ParcelaProtocolo& p : c.parcelas) {
                // The columns are 26, 10, 10 and 14 characters wide, so the amounts end at column
                // 60, under the heading's last word.
                r << PreencheEspacosDireita(p.duplicata, 26) + p.vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QString(10, QLatin1Char(' ')) +
                         PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#,##0.00"), p.valor), 14);
                ++usadas;
            }
        }
        r << branco << branco;
        r << QStringLiteral("Data: __/__/__  Ass.Cliente: ___________________________________________________");
        // The 29 spaces match the text before the signature rule, which centres the name beneath
        // it.
        r << QString(29, QLatin1Char(' ')) + CentralizaTexto(c.nome, 52);
        // A blank line takes the place of a trade name that is missing or equal to the name, so
        // the receipt keeps its height and the count of 15 stays right.
        r << (c.fantasia != c.nome && !c.fantasia.isEmpty() ? QString(29, QLatin1Char(' ')) + CentralizaTexto(c.fantasia, 52) : branco);
        r << branco;
        r << QStringLiteral("Endereco: ") + c.endereco + QLatin1Char(' ') + c.numero + QLatin1Char(' ') + c.complemento;
        r << QStringLiteral("Bairro..: ") + c.bairro + QStringLiteral("    Cidade: ") + c.cidade + QLatin1Char(' ') + c.estado;
        r << branco << QString(80, QLatin1Char('.')) << branco;
    }
    return r;
}

} // namespace RelatoriosMedicina
