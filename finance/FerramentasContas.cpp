/*
 * Brings a receivable's value and its cost-centre split in line with its exam lines, and reads and
 * stores a customer's collection reminder. The adjustment spans the editing of the exams: LeRateio
 * and TotalExames feed DeslocamentoExames before it, and AjustaContaPelosExames takes that offset
 * afterwards, reads the data again and writes what CalculaAjusteExames worked out. The calculation
 * itself touches no database. The two writers commit as their last step, so value and split change
 * together.
 */
#include "finance/FerramentasContas.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"

#include <QLocale>
#include <QSqlQuery>

namespace FerramentasContas {

Currency TotalExames(int idConta)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT QUANTIDADE, VALOR FROM CNT_CONTAEXAME WHERE ID_CONTA = ? AND TIPO = 'E'"), {idConta});
    // Each line is rounded to cents before it is added, ties going away from zero: 0.5 × 0.25 =
    // 0.125 counts as 0.13.
    Currency total;
    while (q.next()) total += Multiplica(MoedaDe(q.value(1)), q.value(0).toDouble(), 2, Desempate::LongeDoZero);
    return total;
}

QList<LinhaRateio> LeRateio(int idConta)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCENTROCUSTO, CODPLANOCONTA, VALOR, PERCENTUAL FROM CNT_CONTAPCCC WHERE ID_CONTA = ? "
                                                "ORDER BY CODCENTROCUSTO, CODPLANOCONTA"),
                                 {idConta});
    QList<LinhaRateio> r;
    while (q.next()) r.append({q.value(0).toInt(), q.value(1).toInt(), MoedaDe(q.value(2)), q.value(3).toDouble(), false});
    return r;
}

Currency DeslocamentoExames(const QList<LinhaRateio>& rateio, int planoExame, Currency totalAntes)
{
    Currency deslocamento;
    for (const LinhaRateio& l : rateio)
        if (l.codPlanoConta == planoExame && l.valor != totalAntes) deslocamento = totalAntes - l.valor;
    return deslocamento;
}

AjusteExames CalculaAjusteExames(QList<LinhaRateio> rateio, Currency valorConta, int planoExame, int ccPadrao, Currency deslocamento,
                                 Currency novoTotal)
{
    AjusteExames a;
    Currency parteAntiga;
    Currency novoValor;
    bool temNovoValor = false;
    for (LinhaRateio& l : rateio) {
        if (l.codPlanoConta != planoExame) continue;
        // What the exam part was worth before the edit. A row of 80.00 under an old exam total of
        // 100.00 has an offset of 20.00; with a new total of 130.00 the row becomes 110.00 and the
        // instalment grows by 30.00.
        parteAntiga = l.valor + deslocamento;
        if (!novoTotal.isZero()) {
            if (l.valor == novoTotal) continue;
            l.valor = novoTotal - deslocamento;
            valorConta += novoTotal - parteAntiga;
        } else {
            valorConta -= parteAntiga;
            l.valor = Currency();
        }
        novoValor = valorConta;
        temNovoValor = true;
    }
    if (parteAntiga.isZero() && novoTotal > Currency()) {
        // Percentage 0 is filled in by the pass below, and nova later selects INSERT instead of
        // UPDATE.
        rateio.append({ccPadrao, planoExame, novoTotal, 0, true});
        valorConta += novoTotal;
        novoValor = valorConta;
        temNovoValor = true;
    }
    // All rows are worked out again, not just the exam rows, because their common base changed:
    // 110.00 of 250.00 is 44 %. Without a positive base there is nothing to divide by, and the
    // percentages stay as read.
    if (temNovoValor && novoValor > Currency())
        for (LinhaRateio& l : rateio) l.percentual = PercentualDe(l.valor, novoValor, 4, Desempate::Par);
    a.rateio = rateio;
    a.valorConta = valorConta;
    a.alterado = temNovoValor;
    return a;
}

bool AjustaContaPelosExames(int idConta, int planoExame, int ccPadrao, Currency deslocamento)
{
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_CONTA = ?"), {idConta});
    if (!q.next()) return false;
    const AjusteExames a = CalculaAjusteExames(LeRateio(idConta), MoedaDe(q.value(0)), planoExame, ccPadrao, deslocamento, TotalExames(idConta));
    // Both early returns come before the first write.
    if (!a.alterado) return false;
    dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET VALOR = ? WHERE ID_CONTA = ?"), {a.valorConta.paraTextoSql(2), idConta});
    // An existing row is found again by instalment, cost centre and plan, so these three must name
    // a single row.
    for (const LinhaRateio& l : a.rateio) {
        if (l.nova)
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, VALOR, PERCENTUAL) "
                                          "VALUES (?, ?, ?, ?, ?)"),
                           {idConta, l.codCentroCusto, l.codPlanoConta, l.valor.paraTextoSql(2), l.percentual});
        else
            dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTAPCCC SET VALOR = ?, PERCENTUAL = ? WHERE ID_CONTA = ? AND CODCENTROCUSTO = ? "
                                          "AND CODPLANOCONTA = ?"),
                           {l.valor.paraTextoSql(2), l.percentual, idConta, l.codCentroCusto, l.codPlanoConta});
    }
    t.commit();
    return true;
}

QString TextoLembrete(int idCliFor)
{
    // The LEFT JOIN keeps the reminder of someone without a CLF_CLIENTE row; the date is then null
    // and no waiting text is added.
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT F.LEMBRETE, C.DTIGNORACOB FROM CLF_CLIFOR F LEFT JOIN CLF_CLIENTE C ON C.ID_CLIFOR = F.ID_CLIFOR "
                                                "WHERE F.ID_CLIFOR = ?"),
                                 {idCliFor});
    if (!c.next()) return QString();
    QString lembrete = c.value(0).toString().trimmed();
    if (!c.value(1).isNull()) lembrete += QStringLiteral(" - Aguardar até ") + c.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return lembrete;
}

void GravaLembrete(int idCliFor, const QString& lembrete, const QDate& ignorarAte)
{
    Transacao t(dmSYS->SQLConn);
    // An invalid date is bound as a null of type date, which clears the column.
    dmSYS->Executa(QStringLiteral("UPDATE CLF_CLIENTE SET DTIGNORACOB = ? WHERE ID_CLIFOR = ?"),
                   {ignorarAte.isValid() ? QVariant(ignorarAte) : QVariant(QMetaType(QMetaType::QDate)), idCliFor});
    // Trimming comes before the cut, so outer spaces don't use up the 100 characters.
    dmSYS->Executa(QStringLiteral("EXECUTE PROCEDURE SP_ALTERA_LEMBRETE(?, ?)"), {idCliFor, lembrete.trimmed().toUpper().left(100)});
    t.commit();
}

} // namespace FerramentasContas
