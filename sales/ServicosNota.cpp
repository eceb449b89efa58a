/*
 * Saves, deletes and prices the service lines of a note and keeps the amounts that depend on them
 * in step. A change to a line flows upwards: the line is written, AtualizaTotaisServicos adds the
 * lines into the service order, and TotalizaNotaGravada adds the order and the goods into the
 * note. Each step reads back what the one before it stored, so they must run in that order. Each
 * of them opens a Transacao on the same connection, with the caller's committed last. Apportioned
 * lines also carry a commission split, worked out from the stored value of the line.
 */
#include "sales/ServicosNota.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QSqlQuery>

#include <cmath>

namespace {

QVariant nuloInt() { return QVariant(QMetaType(QMetaType::Int)); }
// A code that was not chosen arrives as 0 or less and is stored as NULL, so the column does not
// hold a code that points at nothing.
QVariant chave(int v) { return v > 0 ? QVariant(v) : nuloInt(); }

} // namespace

// The item is a position in a list, and a position outside 1 to 3 counts as Interno. Item() is the
// way back: Externo is 2 in both directions.
QString TipoServico::DoItem(int item)
{
    switch (item) {
    case 1: return SemComissao;
    case 2: return Externo;
    case 3: return Rateado;
    default: return Interno;
    }
}

int TipoServico::Item(const QString& tipo)
{
    const QString t = tipo.trimmed();
    // An empty or unknown text gives 0, the position that DoItem turns into Interno.
    return t == SemComissao ? 1 : t == Externo ? 2 : t == Rateado ? 3 : 0;
}

// A code not found leaves existe unset. The ISS rate stays a QVariant so that "no rate" can be
// told from a rate of 0, which GravaServico relies on when it fills in a missing one.
ServicoCadastrado LeServico(int codServico)
{
    ServicoCadastrado s;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, VALOR, ALIQUOTAISS, CODCENTROCUSTO, CODPLANOCONTA, QT_MESES_AGENDAMENTO, "
                                                "QT_KM_AGENDAMENTO, EXECUTAR_AGENDAMENTO FROM ENS_SERVICO WHERE CODENSSERVICO = ?"),
                                 {codServico});
    if (!q.next()) return s;
    s.existe = true;
    s.nome = q.value(0).toString().trimmed();
    s.valor = MoedaDe(q.value(1));
    s.aliquotaIss = q.value(2);
    s.codCentroCusto = q.value(3).toInt();
    s.codPlanoConta = q.value(4).toInt();
    s.mesesAgendamento = q.value(5).toInt();
    s.kmAgendamento = q.value(6).toInt();
    s.agenda = q.value(7).toString().trimmed() == QStringLiteral("S");
    return s;
}

Currency PrecoServicoMotor(int codServico, int codMotor)
{
    if (codMotor >= 1) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM ENS_SERVICO_DETALHE WHERE CODENSSERVICO = ? AND CODSERVICOMOTOR = ?"),
                                     {codServico, codMotor});
        if (q.next() && !MoedaDe(q.value(0)).isZero()) return MoedaDe(q.value(0));
    }
    return LeServico(codServico).valor;
}

// The goods total is written first and the note is then read back, so the sum is built from stored
// figures. Goods of 100, a discount of 10 and an increase of 5 give 95; services of 200 and 50
// with a discount of 20 bring the note to 325.
void TotalizaNotaGravada(int idMovimento)
{
    Transacao t(dmSYS->SQLConn);
    const TdmENS::SomaItens soma = dmENS->qrySomaItens(idMovimento);
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = ? WHERE ID_MOVIMENTO = ?"),
                   {soma.totalProduto.paraTextoSql(2), idMovimento});
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT M.VALORMERCADORIAS, M.VALORDESCONTO, M.VALORACRESCIMO, M.CODTIPONOTA, "
                                                "OS.VALORSERVICO, OS.VALOREXTERNO, OS.VALORDESCONTOSERVICO, OS.ID_MOVIMENTO "
                                                "FROM ENS_MOVIMENTO M LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (m.next()) {
        Currency total = MoedaDe(m.value(0)) - MoedaDe(m.value(1)) + MoedaDe(m.value(2));
        // The order comes from a left join, so a null movement id means that the note has none.
        // Its services are added only when the note's kind is one that provides services.
        if (!m.value(7).isNull() && !m.value(4).isNull() && NotaPrestacaoServico(m.value(3).toInt()))
            total += MoedaDe(m.value(4)) + MoedaDe(m.value(5)) - MoedaDe(m.value(6));
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = ? WHERE ID_MOVIMENTO = ?"), {total.paraTextoSql(2), idMovimento});
    }
    t.commit();
}

// The lines are the source and the order's amounts are derived from them, so this has to run after
// every change to a line. It ends by bringing the note's total up to date as well.
void AtualizaTotaisServicos(int idMovimento, bool zeraDescontos)
{
    Transacao t(dmSYS->SQLConn);
    // The order's row is created when missing, because the discount read and the final UPDATE
    // below both count on finding it.
    if (!dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?"), {idMovimento}).next())
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, VALOREXTERNO, DESCPERCENTUALSERV, "
                                      "VALORDESCONTOSERVICO) VALUES (?, 0, 0, 0, 0)"),
                       {idMovimento});
    // The discounts are cleared before the lines are read, so the sums below already see them as
    // zero.
    if (zeraDescontos) dmSYS->Executa(QStringLiteral("UPDATE ENS_SERVICOSOS SET DESCONTO = 0 WHERE ID_MOVIMENTO = ?"), {idMovimento});
    Currency interno, externo, descontos;
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT TIPO, VALOR, QUANTIDADE, DESCONTO FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ?"), {idMovimento});
    while (s.next()) {
        // A line enters at its gross value, with its discount added up apart. Only Externo goes to
        // the external total; apportioned lines and those without commission count as internal.
        const Currency v = MoedaVezes(MoedaDe(s.value(1)), s.value(2).toDouble());
        (s.value(0).toString().trimmed() == TipoServico::Externo ? externo : interno) += v;
        descontos += MoedaDe(s.value(3));
    }
    QSqlQuery o = dmSYS->Executa(QStringLiteral("SELECT TIPODESCONTO, DESCPERCENTUALSERV, VALORDESCONTOSERVICO FROM ENS_ORDEMSERVICO "
                                                "WHERE ID_MOVIMENTO = ?"),
                                 {idMovimento});
    o.next();
    double percentual = o.value(1).toDouble();
    Currency desconto = MoedaDe(o.value(2));
    if (o.value(0).toInt() > 1) {
        // From discount type 2 upwards the lines' own discounts rule, so the order takes their sum
        // and its percentage is cleared.
        desconto = descontos;
        percentual = 0;
    } else if (desconto > Currency()) {
        // For the other types a discount already present is worked out again from the percentage,
        // over the internal services only: 10 percent of 300.00 gives 30.00, whatever the external
        // ones add up to. A stored discount of zero stays zero.
        desconto = Multiplica(interno, percentual / 100, 2, Desempate::Par);
    }
    dmSYS->Executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET VALORSERVICO = ?, VALOREXTERNO = ?, VALORDESCONTOSERVICO = ?, "
                                  "DESCPERCENTUALSERV = ? WHERE ID_MOVIMENTO = ?"),
                   {interno.paraTextoSql(2), externo.paraTextoSql(2), desconto.paraTextoSql(2), percentual, idMovimento});
    // This must follow the UPDATE, since the note's total is built from the amounts just stored in
    // the order.
    TotalizaNotaGravada(idMovimento);
    t.commit();
}

// Both refusals come before the transaction, so a refused line leaves the database and the
// caller's object untouched. When a new line is saved, its id is put into the object, and an empty
// refusal means success.
RecusaVenda GravaServico(LinhaServico& l, bool orcamento)
{
    const bool zerado = PegaParametro(QStringLiteral("VE_SERVICO_ZERADO")).Ligado();
    const QString tipo = l.tipo.trimmed();
    const bool nome = l.cadastrado ? l.codServico > 0 : !l.nome.trimmed().isEmpty();
    // Only a loose service outside a quotation must bring its own cost centre and account.
    const bool contas = l.cadastrado || orcamento || (l.codCentroCusto > 0 && l.codPlanoConta > 0);
    // An apportioned line needs no single performer, because its people are in the commission
    // split. An external one needs the third party, and the other types need an employee.
    const bool executor = tipo == TipoServico::Rateado ? true : tipo == TipoServico::Externo ? l.codTerceiro > 0 : l.idFuncionario > 0;
    // The parameter admits a value of zero but not a negative one.
    const bool valor = zerado ? l.valor >= Currency() : l.valor > Currency();
    if (!(nome && contas && executor && valor && l.quantidade > 0)) {
        // The message lists what this kind of line requires, not just what is missing. A
        // registered external service reads "Serviço, Terceirizada, Valor, Qte são obrigatórios!"
        // after its heading.
        QString m = l.cadastrado ? QStringLiteral("Dados incompletos!!!\rServiço, ") : QStringLiteral("Dados incompletos!!!\rServiço, Qte, ");
        if (tipo == TipoServico::Externo) m += QStringLiteral("Terceirizada, ");
        else if (tipo != TipoServico::Rateado) m += QStringLiteral("Funcionário, ");
        if (!zerado) m += QStringLiteral("Valor, ");
        m += l.cadastrado ? QStringLiteral("Qte são obrigatórios!") : QStringLiteral("C.Custo e Pl.Conta são obrigatórios!");
        return {m, true};
    }
    // A discount equal to the whole value is accepted: with a value of 50.00 and a quantity of 2
    // it may reach 100.00.
    if (l.desconto < Currency() || l.desconto > MoedaVezes(l.valor, l.quantidade))
        return {QStringLiteral("O desconto do serviço não pode passar do seu valor!"), true};
    Transacao t(dmSYS->SQLConn);
    const bool nova = l.idServicoOS <= 0;
    if (nova) l.idServicoOS = dmSYS->NovoCodigo(QStringLiteral("ID_SERVICOSOS"));
    QVariant aliquota = l.aliquotaIss;
    // A rate given on the line wins, even a rate of 0. Only a missing one is taken from the
    // registered service.
    if (aliquota.isNull() && l.cadastrado) aliquota = LeServico(l.codServico).aliquotaIss;
    // One list serves both statements, so its order must match the columns of each. The line's id
    // comes last because the UPDATE uses it in its WHERE clause, and the INSERT adds the date
    // after it. Employee and third party exclude each other, and an apportioned line stores
    // neither.
    const QVariantList valores{l.idMovimento,
                               l.cadastrado ? QVariant(l.codServico) : nuloInt(),
                               tipo,
                               l.cadastrado ? QStringLiteral("S") : QStringLiteral("N"),
                               tipo == TipoServico::Interno || tipo == TipoServico::SemComissao ? chave(l.idFuncionario) : nuloInt(),
                               tipo == TipoServico::Externo ? chave(l.codTerceiro) : nuloInt(),
                               l.valor.paraTextoSql(2),
                               l.quantidade,
                               l.desconto.paraTextoSql(2),
                               aliquota,
                               l.precoCusto ? QVariant(l.precoCusto->paraTextoSql(2)) : QVariant(QMetaType(QMetaType::QString)),
                               chave(l.idLancou),
                               l.idServicoOS};
    if (nova) {
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_MOVIMENTO, CODENSSERVICO, TIPO, CADASTRADO, ID_FUNCIONARIO, CODTERCEIRO, "
                                      "VALOR, QUANTIDADE, DESCONTO, ALIQUOTAISS, PRECOCUSTO, ID_LANCOU, ID_SERVICOSOS, DTLANCAMENTO, HRLANCAMENTO) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIME)"),
                       valores + QVariantList{l.data.isValid() ? l.data : DataServidor()});
    } else {
        // COALESCE keeps the stored cost price and the stored author when the caller gives none.
        // The entry date and time are not touched by a change.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_SERVICOSOS SET ID_MOVIMENTO = ?, CODENSSERVICO = ?, TIPO = ?, CADASTRADO = ?, ID_FUNCIONARIO = ?, "
                                      "CODTERCEIRO = ?, VALOR = ?, QUANTIDADE = ?, DESCONTO = ?, ALIQUOTAISS = ?, "
                                      "PRECOCUSTO = COALESCE(?, PRECOCUSTO), ID_LANCOU = COALESCE(?, ID_LANCOU) WHERE ID_SERVICOSOS = ?"),
                       valores);
    }
    // The loose service's data is removed and written again on each save, so saving twice leaves
    // one row and a line that became registered leaves none.
    dmSYS->Executa(QStringLiteral("DELETE FROM ENS_SERVICOAVULSO WHERE ID_SERVICOSOS = ?"), {l.idServicoOS});
    if (!l.cadastrado)
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOAVULSO (ID_SERVICOSOS, ID_MOVIMENTO, NOME, CODCENTROCUSTO, CODPLANOCONTA) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {l.idServicoOS, l.idMovimento, l.nome.trimmed().left(50), chave(l.codCentroCusto), chave(l.codPlanoConta)});
    // A line no longer apportioned keeps no split; an apportioned one has its bases worked out again.
    if (tipo != TipoServico::Rateado) {
        dmSYS->Executa(QStringLiteral("DELETE FROM ENS_SERVICOCOMISSAO WHERE ID_SERVICOSOS = ?"), {l.idServicoOS});
    } else {
        // The split is saved again because its amounts depend on the line's value, which may have
        // just changed. It must come after the line is written, as GravaRateioComissao reads the
        // value from the table. A line with no parts yet stays without them.
        QList<ParteComissao> partes = RateioComissao(l.idServicoOS);
        if (!partes.isEmpty()) GravaRateioComissao(l.idServicoOS, partes);
    }
    AtualizaTotaisServicos(l.idMovimento);
    t.commit();
    return {};
}

void ExcluiServico(int idServicoOS)
{
    Transacao t(dmSYS->SQLConn);
    // The note's id is read before the deletion, since afterwards nothing would tell which note to
    // total again. An unknown line changes nothing.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_SERVICOSOS WHERE ID_SERVICOSOS = ?"), {idServicoOS});
    if (!q.next()) return;
    const int id = q.value(0).toInt();
    // The line's own row is deleted last, so that at no step do the split or the loose data point
    // at a line already gone.
    for (const char* tabela : {"ENS_SERVICOCOMISSAO", "ENS_SERVICOAVULSO", "ENS_SERVICOSOS"})
        dmSYS->Executa(QStringLiteral("DELETE FROM %1 WHERE ID_SERVICOSOS = ?").arg(QLatin1String(tabela)), {idServicoOS});
    AtualizaTotaisServicos(id);
    t.commit();
}

QList<Currency> RateiaValor(Currency total, const QList<double>& percentuais)
{
    QList<Currency> partes;
    double soma = 0;
    for (double p : percentuais) {
        partes << Multiplica(total, p / 100, 2, Desempate::Par);
        soma += p;
    }
    // The tolerance allows for the floating point sum. Percentages that do not make 100 keep their
    // rounded parts, because the rest then belongs to nobody.
    if (!partes.isEmpty() && std::abs(soma - 100) < 1e-6) {
        Currency outras;
        for (qsizetype i = 0; i + 1 < partes.size(); ++i) outras += partes[i];
        partes.last() = total - outras;
    }
    return partes;
}

QList<ParteComissao> RateioComissao(int idServicoOS)
{
    QList<ParteComissao> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, PERCBASECALCULO, COMISSAO, BASECALCULO, BASELIQUIDA FROM ENS_SERVICOCOMISSAO "
                                                "WHERE ID_SERVICOSOS = ? ORDER BY CODSERVICOCOMISSAO"),
                                 {idServicoOS});
    while (q.next()) r << ParteComissao{q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(), MoedaDe(q.value(3)), MoedaDe(q.value(4))};
    return r;
}

// The split is replaced as a whole, and the parts handed in receive their calculated bases. An
// empty list adds up to 0 and is refused, so this cannot be used to clear a split.
RecusaVenda GravaRateioComissao(int idServicoOS, QList<ParteComissao>& partes)
{
    double soma = 0;
    QList<double> percentuais;
    for (const ParteComissao& p : partes) {
        if (p.idFuncionario <= 0 || p.percentualBase <= 0) return {QStringLiteral("Informe o funcionário e o percentual da base de cada parte!"), true};
        soma += p.percentualBase;
        percentuais << p.percentualBase;
    }
    // This is the same tolerance as in RateiaValor, so whatever passes here gets the exact closing
    // of the last part there.
    if (std::abs(soma - 100) > 1e-6) return {QStringLiteral("A soma dos percentuais da base deve ser 100%!"), true};
    Transacao t(dmSYS->SQLConn);
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT ID_MOVIMENTO, VALOR, QUANTIDADE, DESCONTO FROM ENS_SERVICOSOS WHERE ID_SERVICOSOS = ?"),
                                 {idServicoOS});
    if (!s.next()) return {QStringLiteral("Serviço não encontrado!"), true};
    const int id = s.value(0).toInt();
    // The gross base ignores the line's discount and the net base takes it off. A line of 200.00
    // with a discount of 20.00, split 60 and 40, gives bases of 120.00 and 80.00 and net bases of
    // 108.00 and 72.00.
    const Currency bruto = MoedaVezes(MoedaDe(s.value(1)), s.value(2).toDouble());
    const QList<Currency> bases = RateiaValor(bruto, percentuais);
    const QList<Currency> liquidas = RateiaValor(bruto - MoedaDe(s.value(3)), percentuais);
    // The old parts go before the new ones are inserted, each with a new code, so no earlier part
    // remains beside them.
    dmSYS->Executa(QStringLiteral("DELETE FROM ENS_SERVICOCOMISSAO WHERE ID_SERVICOSOS = ?"), {idServicoOS});
    for (qsizetype i = 0; i < partes.size(); ++i) {
        partes[i].base = bases[i];
        partes[i].baseLiquida = liquidas[i];
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOCOMISSAO (CODSERVICOCOMISSAO, ID_MOVIMENTO, ID_SERVICOSOS, ID_FUNCIONARIO, "
                                      "PERCBASECALCULO, BASECALCULO, BASELIQUIDA, COMISSAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {dmSYS->NovoCodigo(QStringLiteral("CODSERVICOCOMISSAO")), id, idServicoOS, partes[i].idFuncionario, partes[i].percentualBase,
                        bases[i].paraTextoSql(2), liquidas[i].paraTextoSql(2), partes[i].comissao});
    }
    t.commit();
    return {};
}
