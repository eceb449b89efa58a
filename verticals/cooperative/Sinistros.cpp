/*
 * Writes claims and their expense invoices to the database and looks up the payables that belong
 * to an invoice. Each saving function opens a Transacao on the shared connection, makes its
 * checks, writes and commits last, so a refusal thrown as RecusaCooperativa leaves before the
 * commit. Changes and deletions of a claim first go through situacao(), which locks the row and
 * hands back the state that decides whether they may go on. Invoices and payables are joined by
 * the text OrigemNotaSinistro builds. Small helpers turn empty keys, dates and texts into nulls
 * before they are bound.
 */
#include "verticals/cooperative/Sinistros.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "verticals/cooperative/Rateio.h"

#include <QSqlQuery>

namespace Cooperativa {

const QString MsgSomenteSemRateio = QStringLiteral("Somente para situação \"SEM RATEIO\"!");
const QString MsgJaFaturado = QStringLiteral("Impossível! Lançamento já faturado!");
const QString MsgParcelasNovamente = QStringLiteral("Houve mudança no valor ou fornecedor.\rAs parcelas terão que ser geradas novamente.");

namespace {

// Keys of 0 or below stand for "none chosen" in the structs; they are bound as a typed null, so
// the column never receives 0 as if it were a real key.
QVariant chaveOuNulo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }
QVariant dataOuNula(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// Trims before cutting, so outer blanks don't use up the column's width: " ABC " with a max of 2
// gives "AB". Text that is blank after trimming becomes null, and longer text is shortened without
// notice.
QVariant texto(const QString& s, int max)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t.left(max));
}
Currency moeda(const QVariant& v) { return Currency::deTextoOuZero(v.toString()); }

// The row's situation, locked to the commit.
QString situacao(int idSinistro)
{
    // Call this with a transaction already open, since the lock has to last until the caller's
    // write. A row of TIPO "X" is treated as absent, so a deleted claim can be neither changed nor
    // deleted a second time.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SITUACAO, TIPO FROM COP_SINISTRO WHERE ID_SINISTRO = ? WITH LOCK"), {idSinistro});
    if (!q.next() || q.value(1).toString() == QLatin1String("X")) throw RecusaCooperativa(QStringLiteral("Sinistro não encontrado!"));
    return q.value(0).toString().trimmed();
}

} // namespace

QList<int> RegistraSinistro(const DadosSinistro& d, int parcelas)
{
    if (d.idCliFor <= 0) throw RecusaCooperativa(QStringLiteral("Nome do cliente inválido!"));
    if (d.valorTotal <= Currency() || parcelas < 1) throw RecusaCooperativa(QStringLiteral("Valor do sinistro ou parcela inválido!"));
    // Each instalment the value divided, in cents; the last one takes what is left.
    const int64_t centavos = d.valorTotal.centavos();
    // Whole-number division drops the fraction: 100.00 in 3 is 10000 / 3 = 3333 cents, so two rows
    // get 33.33 and the last gets 10000 - 3333 * 2 = 3334 cents, 33.34. The check for at least one
    // instalment above also keeps this from dividing by zero.
    const int64_t parte = centavos / parcelas;
    // Read once, so that all the instalments carry the same registration date and time.
    const QDateTime agora = MomentoServidor();
    QList<int> ids;
    Transacao t(dmSYS->SQLConn);
    // Drawn once outside the loop: the instalments share NUMSINISTRO and differ in NUMPARCELA,
    // while each row still draws its own ID_SINISTRO.
    const int numero = dmSYS->NovoCodigo(ContadorNumero(QStringLiteral("S")));
    for (int i = 1; i <= parcelas; ++i) {
        const Currency valor = Currency::deCentavos(i == parcelas ? centavos - parte * (parcelas - 1) : parte);
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_SINISTRO"));
        // SITUACAO and TIPO are literals, so the budget is the last value bound although it sits
        // between them. Each row repeats the whole value in VALORTOTAL and holds its own part in
        // VALORPARCELA. Due dates are counted from the first one, not from the previous row: 31
        // January gives the last day of February and then 31 March again. Without a valid first
        // date they are all null.
        dmSYS->Executa(QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, ID_CLIFOR, CODVEICULO, MOTIVO, LOCAL, NUMERO_BO, NUMSINISTRO, NUMPARCELA, "
                                      "DTEMISSAO, DTCADASTRO, HRCADASTRO, VALORTOTAL, VALORPARCELA, TERCEIRO, PLACATERCEIRO, DTVENCIMENTO, "
                                      "SITUACAO, VALORORCAMENTO, TIPO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?, 'S')"),
                       {id, d.idCliFor, chaveOuNulo(d.codVeiculo), texto(d.motivo.toUpper(), 80), texto(d.local.toUpper(), 80), texto(d.bo, 30),
                        numero, i, dataOuNula(d.ocorrencia), agora.date(), agora.time(), d.valorTotal.paraTextoSql(2), valor.paraTextoSql(2),
                        texto(d.terceiro, 50), texto(d.placaTerceiro, 8), dataOuNula(d.vencimento.isValid() ? d.vencimento.addMonths(i - 1) : QDate()),
                        d.valorOrcamento.paraTextoSql(2)});
        ids << id;
    }
    t.commit();
    return ids;
}

// Works on a single instalment row: the others of the same claim number keep their values, and
// valorParcela is stored as given, not recalculated from the total.
void AlteraSinistro(int idSinistro, const DadosSinistro& d)
{
    if (d.valorTotal <= Currency() || d.valorParcela <= Currency()) throw RecusaCooperativa(QStringLiteral("Valor do sinistro ou parcela inválido!"));
    Transacao t(dmSYS->SQLConn);
    // Checked inside the transaction, so the locked situation can't change between this test and
    // the update.
    if (situacao(idSinistro) != QLatin1String("S")) throw RecusaCooperativa(MsgSomenteSemRateio);
    dmSYS->Executa(QStringLiteral("UPDATE COP_SINISTRO SET ID_CLIFOR = ?, CODVEICULO = ?, MOTIVO = ?, LOCAL = ?, NUMERO_BO = ?, DTEMISSAO = ?, "
                                  "DTVENCIMENTO = ?, VALORTOTAL = ?, VALORPARCELA = ?, VALORORCAMENTO = ?, TERCEIRO = ?, PLACATERCEIRO = ? "
                                  "WHERE ID_SINISTRO = ?"),
                   {chaveOuNulo(d.idCliFor), chaveOuNulo(d.codVeiculo), texto(d.motivo.toUpper(), 80), texto(d.local.toUpper(), 80), texto(d.bo, 30),
                    dataOuNula(d.ocorrencia), dataOuNula(d.vencimento), d.valorTotal.paraTextoSql(2), d.valorParcela.paraTextoSql(2),
                    d.valorOrcamento.paraTextoSql(2), texto(d.terceiro, 50), texto(d.placaTerceiro, 8), idSinistro});
    t.commit();
}

void ExcluiSinistro(int idSinistro)
{
    Transacao t(dmSYS->SQLConn);
    const QString s = situacao(idSinistro);
    // Only "A" and "S" may be deleted; any other situation, an empty one included, is refused as
    // billed.
    if (s != QLatin1String("A") && s != QLatin1String("S")) throw RecusaCooperativa(MsgJaFaturado);
    dmSYS->Executa(QStringLiteral("UPDATE COP_SINISTRO SET TIPO = 'X' WHERE ID_SINISTRO = ?"), {idSinistro});
    t.commit();
}

// Invoice 42 gives "IDNF:000042"; a key longer than six digits is kept whole. PagaveisDaNota
// searches ID_LIVRE for exactly this text, so a change of format would lose the payables already
// stored.
QString OrigemNotaSinistro(int idNota) { return QStringLiteral("IDNF:") + QString::number(idNota).rightJustified(6, QLatin1Char('0')); }

QList<PagavelNota> PagaveisDaNota(int idNota)
{
    // The separate null test is needed because in SQL a comparison with null is not true, and rows
    // without a STATUS would drop out. A null DTPAGAMENTO becomes an invalid date, which
    // GravaNotaSinistro reads as not paid.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA, DUPLICATA, DTVENCIMENTO, DTPAGAMENTO, VALOR FROM CNT_CONTA WHERE ID_LIVRE = ? "
                                                "AND (STATUS <> 'E' OR STATUS IS NULL) ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {OrigemNotaSinistro(idNota)});
    QList<PagavelNota> r;
    while (q.next()) r << PagavelNota{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toDate(), q.value(3).toDate(), moeda(q.value(4))};
    return r;
}

NotaSinistro LeNotaSinistro(int idNota)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMSINISTRO, ID_CLIFOR, DATA, NUMNF, SERIE, OBSERVACAO, VALOR FROM COP_SINISTRO_NF "
                                                "WHERE ID_SINISTRO_NF = ?"),
                                 {idNota});
    NotaSinistro n;
    // An invoice that isn't found comes back with id 0, which GravaNotaSinistro would take as a
    // new one.
    if (!q.next()) return n;
    n.id = idNota;
    n.numSinistro = q.value(0).toInt();
    n.idFornecedor = q.value(1).toInt();
    n.data = q.value(2).toDate();
    n.numero = q.value(3).toString().trimmed();
    n.serie = q.value(4).toString().trimmed();
    n.observacao = q.value(5).toString();
    n.valor = moeda(q.value(6));
    return n;
}

int GravaNotaSinistro(const NotaSinistro& n, bool* pagaveisExcluidos)
{
    // Cleared first, so it stays false for a new invoice, an unchanged one or a refusal.
    if (pagaveisExcluidos) *pagaveisExcluidos = false;
    Transacao t(dmSYS->SQLConn);
    int id = n.id;
    // Both statements below share this order of values. The key goes in front of it for the insert
    // and behind it for the update, so a new column must be added here and in both texts at the
    // same position.
    const QVariantList valores = {n.numSinistro, chaveOuNulo(n.idFornecedor), texto(n.serie.toUpper(), 3), dataOuNula(n.data), n.valor.paraTextoSql(2),
                                  n.observacao, texto(n.numero.toUpper(), 10)};
    if (id <= 0) {
        id = dmSYS->NovoCodigo(QStringLiteral("ID_SINISTRO_NF"));
        QVariantList v = {id};
        v << valores;
        dmSYS->Executa(QStringLiteral("INSERT INTO COP_SINISTRO_NF (ID_SINISTRO_NF, NUMSINISTRO, ID_CLIFOR, SERIE, DATA, VALOR, OBSERVACAO, NUMNF) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       v);
    } else {
        QSqlQuery antes = dmSYS->Executa(QStringLiteral("SELECT VALOR, ID_CLIFOR FROM COP_SINISTRO_NF WHERE ID_SINISTRO_NF = ? WITH LOCK"), {id});
        if (!antes.next()) throw RecusaCooperativa(QStringLiteral("Nota fiscal não encontrada!"));
        // A null supplier reads as 0 and so equals an invoice without one. Changes to the number,
        // series, date or note alone leave the payables as they are.
        const bool mudou = moeda(antes.value(0)) != n.valor || antes.value(1).toInt() != n.idFornecedor;
        const QList<PagavelNota> pagaveis = PagaveisDaNota(id);
        if (mudou && !pagaveis.isEmpty()) {
            // The whole list is checked before the first deletion: with three payables of which
            // only the last is paid, none is touched.
            for (const PagavelNota& p : pagaveis)
                if (p.pagamento.isValid())
                    throw RecusaCooperativa(QStringLiteral("Há parcela paga desta nota: o valor e o fornecedor não podem ser alterados!"));
            for (const PagavelNota& p : pagaveis) dmSYS->ExcluirTupla(p.idConta, 0, QStringLiteral("CNA"));
            if (pagaveisExcluidos) *pagaveisExcluidos = true;
        }
        QVariantList v = valores;
        v << id;
        dmSYS->Executa(QStringLiteral("UPDATE COP_SINISTRO_NF SET NUMSINISTRO = ?, ID_CLIFOR = ?, SERIE = ?, DATA = ?, VALOR = ?, OBSERVACAO = ?, "
                                      "NUMNF = ? WHERE ID_SINISTRO_NF = ?"),
                       v);
    }
    t.commit();
    return id;
}

} // namespace Cooperativa
