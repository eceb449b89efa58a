/*
 * Records milk deliveries, production and milk types, closes a period's deliveries into totals by
 * supplier, turns those into payable accounts, and lays out receipts and statements as fixed-width
 * text. GravaEntrega supplies the rows that NovoFechamento adds up; AjustaFornecedor may then
 * change price, discount and freight before Encerra creates the accounts and marks the closing as
 * ended. Detalhe reads the closing's rows for Encerra, and the receipt and statement layouts take
 * rows of the same type. State lives in the database behind dmSYS, changes are committed through a
 * Transacao, and broken rules are reported by throwing Recusa.
 */
#include "verticals/dairy/Laticinio.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

namespace Laticinio {

namespace {

// Turns a missing key, zero or negative, into a typed NULL, so an optional reference is stored as
// absent and not as a row numbered 0.
QVariant chaveLat(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }
// An invalid date is stored as NULL.
QVariant dataLat(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// Empty text is stored as NULL; text made of blanks is not empty and is kept.
QVariant textoLat(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }

// Ends in a blank because callers append an AND condition or ORDER BY. The NULL test on STATUS is
// needed because NULL <> 'E' is not true in SQL, and rows without a status would drop out. The
// inner join leaves out anyone without a dairy record.
const QString SelectFornecedores = QStringLiteral(
    "SELECT C.ID_CLIFOR, LA.MATRICULA, C.NOME FROM CLF_CLIFOR C JOIN CLF_LATICINIO LA ON LA.ID_CLIFOR = C.ID_CLIFOR "
    "WHERE (C.STATUS IS NULL OR C.STATUS <> 'E') AND C.TIPO IN ('F', 'A') AND LA.MATRICULA > 0 ");

// Reads by position, so the order of the columns in SelectFornecedores must not change without
// this.
Fornecedor fornecedorDe(const QSqlQuery& q)
{
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed()};
}

// Litres and value come from subselects, so a closing without detail rows still appears and the
// two sums cannot multiply each other's rows. The outer join keeps closings without a category.
// Marked deletions, status 'E', are left out for both callers.
const QString SelectFechamentos = QStringLiteral(
    "SELECT F.ID_FECHAMENTO, F.DATAINICIAL, F.DATAFINAL, F.CODCATEGORIA, CA.NOME, F.STATUS, "
    "(SELECT SUM(D.TOTLITROS) FROM LAT_FECHAMENTODETALHE D WHERE D.ID_FECHAMENTO = F.ID_FECHAMENTO), "
    "(SELECT SUM(V.SUBTOTAL) FROM VW_FECHAMENTODETALHE V WHERE V.ID_FECHAMENTO = F.ID_FECHAMENTO) "
    "FROM LAT_FECHAMENTO F LEFT OUTER JOIN CLF_CATEGORIA CA ON CA.CODCATEGORIA = F.CODCATEGORIA "
    "WHERE (F.STATUS IS NULL OR F.STATUS <> 'E') ");

// Reads by position in the order of SelectFechamentos. A NULL category becomes 0, which the code
// here treats as no category chosen.
Fechamento fechamentoDe(const QSqlQuery& q)
{
    Fechamento f;
    f.id = q.value(0).toInt();
    f.inicial = q.value(1).toDate();
    f.final = q.value(2).toDate();
    f.codCategoria = q.value(3).toInt();
    f.rota = q.value(4).toString().trimmed();
    f.status = q.value(5).toString().trimmed();
    f.litros = MoedaDe(q.value(6));
    f.valor = MoedaDe(q.value(7));
    return f;
}

QString dataBr(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
// "#0.00" with the decimal comma.
QString valorLat(Currency v) { return v.formatado(2, false); }
// Adds the blanks on the right, so the text itself stands at the left: "ab" with width 4 gives
// "ab" and two blanks. Longer text is not cut and would push the following columns along.
QString direita(const QString& t, int n) { return t.leftJustified(n, QLatin1Char(' ')); }
// Adds the blanks on the left, which lines up figures at their last digit: "12,50" with width 10
// gets five blanks in front.
QString esquerda(const QString& t, int n) { return t.rightJustified(n, QLatin1Char(' ')); }
// Centred in 80 columns (blanks in front only, as the printed page needs).
QString centro80(const QString& t) { return CentralizaTexto(t, 80); }

// "Recebi de ..." cut into lines of at most 72 characters at blanks.
QStringList quebraLinhas(const QString& texto, int largura)
{
    QStringList linhas;
    QString atual;
    // Skipping empty parts turns a run of blanks into one.
    for (const QString& palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank between words. With a width of 10, "abcd" and "efghi" share a line,
        // since 4 + 1 + 5 is 10; one more letter starts a new line. A word longer than the width
        // gets a line of its own, uncut.
        if (!atual.isEmpty() && atual.size() + 1 + palavra.size() > largura) {
            linhas << atual;
            atual.clear();
        }
        atual += (atual.isEmpty() ? QString() : QStringLiteral(" ")) + palavra;
    }
    // Adds the last, unfinished line; empty text gives an empty list.
    if (!atual.isEmpty()) linhas << atual;
    return linhas;
}

} // namespace

// ---- Collection ------------------------------------------------------------------------------

QList<Fornecedor> Fornecedores()
{
    QSqlQuery q = dmSYS->Executa(SelectFornecedores + QStringLiteral("ORDER BY C.NOME"));
    QList<Fornecedor> r;
    while (q.next()) r << fornecedorDe(q);
    return r;
}

std::optional<Fornecedor> FornecedorPorMatricula(int matricula)
{
    // The base query requires a number above zero, so these values could find nothing and the
    // query is spared.
    if (matricula <= 0) return std::nullopt;
    QSqlQuery q = dmSYS->Executa(SelectFornecedores + QStringLiteral("AND LA.MATRICULA = ? ORDER BY C.NOME"), {matricula});
    // If several suppliers had the same number, the first by name would be returned.
    if (!q.next()) return std::nullopt;
    return fornecedorDe(q);
}

QList<Entrega> EntregasDoDia(const QDate& dia)
{
    // The outer joins keep a delivery whose supplier or dairy record is missing; it then shows
    // number 0 or an empty name and does not disappear from the day's list.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT L.ID_LANCAMENTO, L.ID_CLIFOR, LA.MATRICULA, C.NOME, L.QUANTIDADE FROM LAT_FORNECIMENTO L "
                                                "LEFT OUTER JOIN CLF_CLIFOR C ON C.ID_CLIFOR = L.ID_CLIFOR "
                                                "LEFT OUTER JOIN CLF_LATICINIO LA ON LA.ID_CLIFOR = L.ID_CLIFOR "
                                                "WHERE L.DTLANCAMENTO = ? AND L.TIPO = ? ORDER BY LA.MATRICULA, L.ID_LANCAMENTO"),
                                 {dia, TipoColeta});
    QList<Entrega> r;
    while (q.next())
        r << Entrega{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString().trimmed(), MoedaDe(q.value(4))};
    return r;
}

// Updates the delivery when idLancamento is positive and otherwise inserts one under a new id.
// Returns the id in both cases, so the caller can go on editing the same row.
int GravaEntrega(int idLancamento, int idCliFor, const QDate& dia, Currency quantidade)
{
    if (idCliFor <= 0) throw Recusa(QStringLiteral("Informe o fornecedor."));
    if (!dia.isValid()) throw Recusa(QStringLiteral("Informe a data da coleta."));
    Transacao t(dmSYS->SQLConn);
    // A supplier may have one delivery of this type in a day. The last condition leaves out the
    // row being edited, which would otherwise be found as its own duplicate when just the quantity
    // changes.
    const bool lancado = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM LAT_FORNECIMENTO WHERE ID_CLIFOR = ? AND DTLANCAMENTO = ? "
                                                       "AND TIPO = ? AND ID_LANCAMENTO <> ?"),
                                        {idCliFor, dia, TipoColeta, idLancamento})
                             .next();
    if (lancado) throw Recusa(QStringLiteral("Fornecedor já lançado!!!"));
    int id = idLancamento;
    if (id > 0) {
        dmSYS->Executa(QStringLiteral("UPDATE LAT_FORNECIMENTO SET ID_CLIFOR = ?, DTLANCAMENTO = ?, QUANTIDADE = ? WHERE ID_LANCAMENTO = ?"),
                       {idCliFor, dia, quantidade.paraTextoSql(2), id});
    } else {
        // The new id is taken after the duplicate check, so a refused delivery does not ask for
        // one.
        id = dmSYS->NovoCodigo(QStringLiteral("ID_LANCAMENTO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO LAT_FORNECIMENTO (ID_LANCAMENTO, ID_CLIFOR, DTLANCAMENTO, QUANTIDADE, TIPO) VALUES (?, ?, ?, ?, ?)"),
                       {id, idCliFor, dia, quantidade.paraTextoSql(2), TipoColeta});
    }
    t.commit();
    return id;
}

void ExcluiEntrega(int idLancamento)
{
    Transacao t(dmSYS->SQLConn);
    // Removes the row itself, unlike a closing, which is only marked. An id that does not exist
    // deletes nothing and raises no error.
    dmSYS->Executa(QStringLiteral("DELETE FROM LAT_FORNECIMENTO WHERE ID_LANCAMENTO = ?"), {idLancamento});
    t.commit();
}

// ---- Production and milk types --------------------------------------------------------------

QList<Producao> Producoes()
{
    // Newest day first; the id settles the order of productions on the same day.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_PRODUCAO, ID_MERCADORIA, DATA, LITROS, QUANTIDADE, PESOTOTAL, MERCADORIA FROM VW_LAT_PRODUCAO "
                                                "ORDER BY DATA DESC, ID_PRODUCAO DESC"));
    QList<Producao> r;
    while (q.next())
        r << Producao{q.value(0).toInt(),   q.value(1).toInt(),   q.value(2).toDate(), MoedaDe(q.value(3)),
                      MoedaDe(q.value(4)), MoedaDe(q.value(5)), q.value(6).toString().trimmed()};
    return r;
}

// Follows the same pattern as GravaEntrega: a positive id updates, any other inserts, and the id
// in use is returned.
int GravaProducao(const Producao& p)
{
    if (p.idMercadoria <= 0) throw Recusa(QStringLiteral("Informe o produto final."));
    if (!p.data.isValid()) throw Recusa(QStringLiteral("Informe a data da produção."));
    Transacao t(dmSYS->SQLConn);
    int id = p.id;
    // Both statements share these five values and then append the id. That is why the INSERT names
    // ID_PRODUCAO last; moving it would shift the values into the wrong columns.
    const QVariantList v{p.idMercadoria, p.data, p.litros.paraTextoSql(2), p.quantidade.paraTextoSql(2), p.peso.paraTextoSql(2)};
    if (id > 0) {
        dmSYS->Executa(QStringLiteral("UPDATE LAT_PRODUCAO SET ID_MERCADORIA = ?, DATA = ?, LITROS = ?, QUANTIDADE = ?, PESOTOTAL = ? WHERE ID_PRODUCAO = ?"),
                       QVariantList(v) << id);
    } else {
        id = dmSYS->NovoCodigo(QStringLiteral("ID_PRODUCAO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO LAT_PRODUCAO (ID_MERCADORIA, DATA, LITROS, QUANTIDADE, PESOTOTAL, ID_PRODUCAO) VALUES (?, ?, ?, ?, ?, ?)"),
                       QVariantList(v) << id);
    }
    t.commit();
    return id;
}

void ExcluiProducao(int id)
{
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("DELETE FROM LAT_PRODUCAO WHERE ID_PRODUCAO = ?"), {id});
    t.commit();
}

QString TituloProducao(const QDate& de, const QDate& ate)
{
    return QStringLiteral("RELATORIO DA PRODUCAO") + dataBr(de) + QStringLiteral(" A ") + dataBr(ate);
}

QList<TipoLeite> TiposLeite()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODLEITE, NOME FROM CLF_TIPOLEITE ORDER BY NOME"));
    QList<TipoLeite> r;
    while (q.next()) r << TipoLeite{q.value(0).toInt(), q.value(1).toString().trimmed()};
    return r;
}

int GravaTipoLeite(const TipoLeite& tl)
{
    // Tests the trimmed name, so a name made of blanks is refused as well.
    if (tl.nome.trimmed().isEmpty()) throw Recusa(QStringLiteral("Informe o nome do tipo de leite."));
    Transacao t(dmSYS->SQLConn);
    int id = tl.codigo;
    if (id > 0) {
        // Both branches store the name trimmed, in upper case and cut to 30 characters; a change
        // to this rule must be made in the two statements alike.
        dmSYS->Executa(QStringLiteral("UPDATE CLF_TIPOLEITE SET NOME = ? WHERE CODLEITE = ?"), {tl.nome.trimmed().toUpper().left(30), id});
    } else {
        id = dmSYS->NovoCodigo(QStringLiteral("CODLEITE"));
        dmSYS->Executa(QStringLiteral("INSERT INTO CLF_TIPOLEITE (CODLEITE, NOME) VALUES (?, ?)"), {id, tl.nome.trimmed().toUpper().left(30)});
    }
    t.commit();
    return id;
}

void ExcluiTipoLeite(int codigo)
{
    Transacao t(dmSYS->SQLConn);
    // A type that a supplier's dairy record still refers to is refused. The check and the delete
    // share one transaction.
    if (dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM CLF_LATICINIO WHERE CODLEITE = ?"), {codigo}).next())
        throw Recusa(QStringLiteral("Há fornecedores com este tipo de leite: ele não pode ser excluído."));
    dmSYS->Executa(QStringLiteral("DELETE FROM CLF_TIPOLEITE WHERE CODLEITE = ?"), {codigo});
    t.commit();
}

// ---- Closings --------------------------------------------------------------------------------

QList<Fechamento> Fechamentos()
{
    QSqlQuery q = dmSYS->Executa(SelectFechamentos + QStringLiteral("ORDER BY F.DATAINICIAL DESC, F.ID_FECHAMENTO DESC"));
    QList<Fechamento> r;
    while (q.next()) r << fechamentoDe(q);
    return r;
}

std::optional<Fechamento> FechamentoPorId(int id)
{
    // A closing marked as deleted gives nullopt, just like an unknown id, because the base query
    // filters it out.
    QSqlQuery q = dmSYS->Executa(SelectFechamentos + QStringLiteral("AND F.ID_FECHAMENTO = ?"), {id});
    if (!q.next()) return std::nullopt;
    return fechamentoDe(q);
}

// Creates a closing and fills its detail rows from the deliveries of the period. Refuses a period
// that overlaps a live closing covering the same route, so a delivery is not paid twice. A code of
// 0 stands for all categories.
int NovoFechamento(const QDate& inicial, const QDate& final, int codCategoria)
{
    if (!inicial.isValid() || !final.isValid()) throw Recusa(QStringLiteral("Informe as datas do período."));
    // A period of a single day, with equal dates, is accepted.
    if (final < inicial) throw Recusa(QStringLiteral("A data final não pode ser anterior à data inicial."));
    const QString contador = QStringLiteral("ID_FECHAMENTO");
    dmSYS->PegaCodigo(contador);   // the counter exists before the lock below
    // The whole work sits in the lambda, so a repeated call starts with its own transaction and
    // checks for overlap again instead of relying on an earlier answer.
    return ComNovaTentativa([&] {
        Transacao t(dmSYS->SQLConn);
        // Two workstations closing at once take turns: the second sees the first's period.
        if (!dmSYS->TravaContador(contador)) throw std::runtime_error("lock conflict");
        // Two periods overlap when the old one starts by the new end and ends no earlier than the
        // new start, hence the end date is bound first. Against a closing from the 1st to the
        // 15th, a new one from the 15th to the 31st is refused, while one from the 16th passes. A
        // closing without a category conflicts with any category, and so does a new one with code
        // 0; otherwise the categories must be equal.
        QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 DATAINICIAL, DATAFINAL FROM LAT_FECHAMENTO "
                                                    "WHERE (STATUS IS NULL OR STATUS <> 'E') AND TIPO = ? AND DATAINICIAL <= ? AND DATAFINAL >= ? "
                                                    "AND (CODCATEGORIA IS NULL OR CAST(? AS INTEGER) = 0 OR CODCATEGORIA = ?) "
                                                    "ORDER BY DATAINICIAL"),
                                     {TipoColeta, final, inicial, codCategoria, codCategoria});
        if (s.next())
            throw Recusa(QStringLiteral("O período coincide com o fechamento de %1 a %2: as coletas desses dias já foram fechadas.")
                             .arg(dataBr(s.value(0).toDate()), dataBr(s.value(1).toDate())));
        const int id = dmSYS->NovoCodigo(contador);
        // Code 0 is stored as NULL, which is the form the overlap test above recognises as
        // covering every category.
        dmSYS->Executa(QStringLiteral("INSERT INTO LAT_FECHAMENTO (ID_FECHAMENTO, TIPO, DATAINICIAL, DATAFINAL, CODCATEGORIA) VALUES (?, ?, ?, ?, ?)"),
                       {id, TipoColeta, inicial, final, chaveLat(codCategoria)});
        // Deliveries of 100,00 and 120,50 litres from one supplier become a row of 220,50. The
        // supplier's current price is copied, so a later change in CLF_LATICINIO does not alter
        // this closing. Discount and freight begin at zero. The CAST gives the parameter a type,
        // which a bare ? in a select list lacks.
        QString sql = QStringLiteral("INSERT INTO LAT_FECHAMENTODETALHE (ID_FECHAMENTO, ID_CLIFOR, TOTLITROS, PRUNIT, DESCONTO, FRETE) "
                                     "SELECT CAST(? AS INTEGER), L.ID_CLIFOR, SUM(L.QUANTIDADE), LA.PRECOLEITE, 0, 0 FROM LAT_FORNECIMENTO L "
                                     "LEFT OUTER JOIN CLF_LATICINIO LA ON LA.ID_CLIFOR = L.ID_CLIFOR "
                                     "LEFT OUTER JOIN CLF_CLIFOR CL ON CL.ID_CLIFOR = L.ID_CLIFOR "
                                     "WHERE L.DTLANCAMENTO >= ? AND L.DTLANCAMENTO <= ? AND L.TIPO = ? AND L.ID_CLIFOR IS NOT NULL ");
        // The values must follow the order of the question marks, with the category added at the
        // end to match the condition appended below.
        QVariantList v{id, inicial, final, TipoColeta};
        if (codCategoria > 0) {
            sql += QStringLiteral("AND CL.CODCATEGORIA = ? ");
            v << codCategoria;
        }
        // The price is in the GROUP BY because it is selected without an aggregate. If the period
        // has no deliveries, the closing is still created, without detail rows.
        dmSYS->Executa(sql + QStringLiteral("GROUP BY L.ID_CLIFOR, LA.PRECOLEITE"), v);
        t.commit();
        return id;
    });
}

namespace {
// Locks the closing's row for the rest of the transaction; refuses a deleted or ended one.
Fechamento travaPendente(int id)
{
    // Must be called with a Transacao already open. The status is read together with the lock, so
    // a second Encerra or ExcluiFechamento cannot pass the same check while this one is at work.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT STATUS FROM LAT_FECHAMENTO WHERE ID_FECHAMENTO = ? WITH LOCK"), {id});
    // A NULL status reads as empty text, which passes both tests and means the closing is pending.
    if (!q.next() || q.value(0).toString().trimmed() == QLatin1String("E")) throw Recusa(QStringLiteral("Fechamento não encontrado."));
    if (q.value(0).toString().trimmed() == QLatin1String("F")) throw Recusa(QStringLiteral("Fechamento já encerrado!"));
    // The dereference holds because the locked row exists and is not marked 'E', which are the
    // conditions FechamentoPorId asks for.
    return *FechamentoPorId(id);
}
} // namespace

void ExcluiFechamento(int id, int usuario)
{
    Transacao t(dmSYS->SQLConn);
    travaPendente(id);
    // Marks the closing and leaves its detail rows and the deliveries alone. NovoFechamento
    // ignores status 'E', so the period can be closed again.
    dmSYS->Executa(QStringLiteral("UPDATE LAT_FECHAMENTO SET STATUS = 'E' WHERE ID_FECHAMENTO = ?"), {id});
    dmSYS->ExcluirTupla(id, usuario, QStringLiteral("PRO"));
    t.commit();
}

// Reads a closing's rows, by supplier name, from the view that also works out subtotal and total.
// Columns are taken by position, so the SELECT list and the assignments below must change
// together. NULL keys become 0, NULL texts empty and NULL dates invalid.
QList<LinhaDetalhe> Detalhe(int idFechamento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FECHAMENTO, ID_CLIFOR, MATRICULA, ID_CONTA, NOME, TIPOLEITE, NUMCHEQUE, DUPLICATA, "
                                                "FORMAPAGAMENTO, TIPOPAGAMENTO, TOTLITROS, PRUNIT, SUBTOTAL, DESCONTO, FRETE, TOTAL, "
                                                "VENCHEQUE, DTPAGAMENTO FROM VW_FECHAMENTODETALHE WHERE ID_FECHAMENTO = ? ORDER BY NOME, ID_CLIFOR"),
                                 {idFechamento});
    QList<LinhaDetalhe> r;
    while (q.next()) {
        LinhaDetalhe l;
        l.idFechamento = q.value(0).toInt();
        l.idCliFor = q.value(1).toInt();
        l.matricula = q.value(2).toInt();
        l.idConta = q.value(3).toInt();
        l.nome = q.value(4).toString().trimmed();
        l.tipoLeite = q.value(5).toString().trimmed();
        l.numeroCheque = q.value(6).toString().trimmed();
        l.duplicata = q.value(7).toString().trimmed();
        l.formaPagamento = q.value(8).toString().trimmed();
        l.tipoPagamento = q.value(9).toString().trimmed();
        l.litros = MoedaDe(q.value(10));
        l.precoUnitario = MoedaDe(q.value(11));
        l.subtotal = MoedaDe(q.value(12));
        l.desconto = MoedaDe(q.value(13));
        l.frete = MoedaDe(q.value(14));
        l.total = MoedaDe(q.value(15));
        l.vencimentoCheque = q.value(16).toDate();
        l.pagamento = q.value(17).toDate();
        r << l;
    }
    return r;
}

// Overwrites the price, discount, freight and payment fields of one supplier's row together. The
// caller must pass the values it wants to keep, since an empty text or invalid date in the Ajuste
// is written as NULL.
void AjustaFornecedor(int idFechamento, int idCliFor, const Ajuste& a)
{
    // The empty type passes on purpose: it is stored as NULL, meaning no type chosen.
    if (!a.tipoPagamento.isEmpty() && !QStringList{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("N")}.contains(a.tipoPagamento))
        throw Recusa(QStringLiteral("Forma de pagamento inválida."));
    Transacao t(dmSYS->SQLConn);
    // The cheque number is cut to ten characters, and amounts are sent as text with two decimals.
    const int n = dmSYS->Executa(QStringLiteral("UPDATE LAT_FECHAMENTODETALHE SET PRUNIT = ?, DESCONTO = ?, FRETE = ?, NUMEROCHEQUE = ?, "
                                                "VENCIMENTO_CHEQUE = ?, TIPOPAGAMENTO = ? WHERE ID_FECHAMENTO = ? AND ID_CLIFOR = ?"),
                                 {a.precoUnitario.paraTextoSql(2), a.desconto.paraTextoSql(2), a.frete.paraTextoSql(2),
                                  textoLat(a.numeroCheque.left(10)), dataLat(a.vencimentoCheque), textoLat(a.tipoPagamento), idFechamento, idCliFor})
                      .numRowsAffected();
    // No affected row means the supplier is not in this closing; the throw comes before the
    // commit.
    if (n < 1) throw Recusa(QStringLiteral("Fornecedor não encontrado no fechamento."));
    t.commit();
}

// Gives one entry for each day of the closing, with or without a delivery, which Extrato needs to
// print the calendar without gaps. The litres are added up from the deliveries again and not taken
// from the closing's stored total.
QList<Dia> LitrosPorDia(const Fechamento& f, int idCliFor)
{
    QHash<QDate, Currency> porDia;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTLANCAMENTO, SUM(QUANTIDADE) FROM LAT_FORNECIMENTO WHERE DTLANCAMENTO >= ? "
                                                "AND DTLANCAMENTO <= ? AND TIPO = ? AND ID_CLIFOR = ? GROUP BY DTLANCAMENTO"),
                                 {f.inicial, f.final, TipoColeta, idCliFor});
    while (q.next()) porDia.insert(q.value(0).toDate(), MoedaDe(q.value(1)));
    QList<Dia> r;
    // Both ends count, so the 1st to the 15th gives 15 entries. An invalid start date gives an
    // empty list.
    for (QDate d = f.inicial; d.isValid() && d <= f.final; d = d.addDays(1)) {
        Dia dia{d, std::nullopt};
        // A day without a row keeps nullopt, which is different from a recorded zero: Extrato
        // leaves the first blank and prints "0,00" for the second.
        if (porDia.contains(d)) dia.litros = porDia.value(d);
        r << dia;
    }
    return r;
}

QString DocumentoPagar(int matricula, const QDate& inicial)
{
    // Number 42 in a closing that starts in March 2024 gives "00042-0324"; the day of the month is
    // not part of it.
    return QString::number(matricula).rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') + inicial.toString(QStringLiteral("MMyy"));
}

// Creates one payable account for each detail row, links it to that row and marks the closing as
// ended, all in one transaction, so a failure halfway commits no accounts. Returns the number of
// accounts created.
int Encerra(int idFechamento, const QDate& emissao, const QDate& vencimento)
{
    if (!emissao.isValid() || !vencimento.isValid()) throw Recusa(QStringLiteral("Informe as datas de emissão e de vencimento."));
    // The parameter names are lookup keys, so CO_CC_PARAO must keep this spelling here, below and
    // in the message.
    const ParametrosLidos p({QStringLiteral("LT_BANCO"), QStringLiteral("LT_PLANOCONTA"), QStringLiteral("CO_CC_PARAO"),
                             QStringLiteral("CO_MOEDA_PADRAO"), QStringLiteral("CO_DOC_PADRAO")});
    const int centro = p.Inteiro(QStringLiteral("CO_CC_PARAO")), plano = p.Inteiro(QStringLiteral("LT_PLANOCONTA"));
    // Cost centre and account plan are required because each account gets an apportionment row
    // naming both. Bank, currency and document type may be unset; chaveLat then stores them as
    // NULL.
    if (centro <= 0 || plano <= 0)
        throw Recusa(QStringLiteral("Configure o centro de custo padrão (CO_CC_PARAO) e o plano de contas do laticínio (LT_PLANOCONTA) "
                                    "antes de encerrar o fechamento."));
    const QDate hoje = DataServidor();
    Transacao t(dmSYS->SQLConn);
    // Locks the closing before its rows are read, so a second run is refused as already ended and
    // does not create the accounts twice.
    const Fechamento f = travaPendente(idFechamento);
    int geradas = 0;
    for (const LinhaDetalhe& l : Detalhe(idFechamento)) {
        // The new id is written as ID_CONTA and as ID_CONTAORIGINAL, so the account counts as its
        // own original.
        const int idConta = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
        const QString doc = DocumentoPagar(l.matricula, f.inicial);
        // The amount is the view's total, and so includes what AjustaFornecedor changed. The
        // document number goes into both DUPLICATA and DOCORIGINAL.
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, DTLANCAMENTO, ID_CLIFOR, CODBANCO, VALOR, DUPLICATA, "
                                      "DOCORIGINAL, DTEMISSAO, DTVENCIMENTO, TIPO, CATEGORIA, ABERTA, CODCLASSIFICACAO, TIPOCONTABIL, "
                                      "CODMOEDA, CODTIPODOCUMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'P', 'C', 1, 1, 0, ?, ?)"),
                       {idConta, idConta, hoje, l.idCliFor, chaveLat(p.Inteiro(QStringLiteral("LT_BANCO"))), l.total.paraTextoSql(2), doc, doc,
                        emissao, vencimento, chaveLat(p.Inteiro(QStringLiteral("CO_MOEDA_PADRAO"))),
                        chaveLat(p.Inteiro(QStringLiteral("CO_DOC_PADRAO")))});
        // The whole amount goes to a single cost centre and plan, which is why the share is fixed
        // at 100 percent and the value equals the account's.
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, VALOR, PERCENTUAL, JUROMULTADESCONTO) "
                                      "VALUES (?, ?, ?, ?, 100, 0)"),
                       {idConta, centro, plano, l.total.paraTextoSql(2)});
        // Ties the detail row to its account, so the payable can be found from the closing.
        dmSYS->Executa(QStringLiteral("UPDATE LAT_FECHAMENTODETALHE SET ID_CONTA = ? WHERE ID_FECHAMENTO = ? AND ID_CLIFOR = ?"),
                       {idConta, idFechamento, l.idCliFor});
        ++geradas;
    }
    // A closing without detail rows is marked as ended too, and the method then returns 0.
    dmSYS->Executa(QStringLiteral("UPDATE LAT_FECHAMENTO SET STATUS = 'F' WHERE ID_FECHAMENTO = ?"), {idFechamento});
    t.commit();
    return geradas;
}

// ---- Receipts and statements -----------------------------------------------------------------

QStringList Recibos(const Fechamento& f, const QList<LinhaDetalhe>& linhas, const Empresa& empresa, const QDate& hoje, bool jatoTinta)
{
    // Collects the lines of the receipts in the order of the rows given; no page break is written,
    // so page position depends on the number of lines alone.
    QStringList r;
    const QString pontos(80, QLatin1Char('.'));
    // With jatoTinta, both fill targets move by three lines, from 32 and 66 to 35 and 69.
    const int deslocamento = jatoTinta ? 3 : 0;
    // Counts the lines used on the current page and carries over from one receipt to the next,
    // which is how the code knows whether it is in the upper or lower half.
    int naPagina = 0;
    for (const LinhaDetalhe& l : linhas) {
        QStringList t;
        t << pontos << centro80(QStringLiteral("RECIBO PROVENIENTE DE PAGAMENTO DE LEITE")) << centro80(empresa.nome)
          << centro80(empresa.endereco + QStringLiteral(" - Fone: ") + empresa.telefone) << centro80(empresa.cidade) << pontos << QString();
        // Label and value take 12 and 28 columns, so the second label starts in column 41 and the
        // line fills 80.
        t << QStringLiteral("Periodo...: ") + direita(dataBr(f.inicial) + QStringLiteral(" a ") + dataBr(f.final), 28) + QStringLiteral("Rota......: ") +
                 direita(f.rota, 28)
          << QString();
        t << QStringLiteral("Fornecedor: ") + QString::number(l.matricula) + QLatin1Char(' ') + l.nome << QString();
        // The figure is first aligned right in 10 columns and then filled to 28: "1234,50" gets
        // three blanks in front and eighteen behind.
        t << QStringLiteral("Qte.Litros: ") + direita(esquerda(valorLat(l.litros), 10), 28) + QStringLiteral("P.Unitario: ") +
                 direita(esquerda(valorLat(l.precoUnitario), 10), 28)
          << QString();
        t << QStringLiteral("Desc.Frete: ") + direita(esquerda(valorLat(l.frete), 10), 28) + QStringLiteral("Subtotal..: ") +
                 direita(esquerda(valorLat(l.subtotal), 10), 28)
          << QString();
        t << QStringLiteral("Descontos.: ") + direita(esquerda(valorLat(l.desconto), 10), 28) + QStringLiteral("Total.....: ") +
                 direita(esquerda(valorLat(l.total), 10), 28)
          << QString() << QString();
        // The amount in words varies in length, so this is the one part of a receipt whose number
        // of lines is not fixed.
        const QStringList recebi = quebraLinhas(QStringLiteral("Recebi de ") + empresa.nome + QStringLiteral(" a importancia de ") +
                                                    ValorExtenso(l.total, QStringLiteral("Real"), QStringLiteral("Reais"), QStringLiteral("Centavo"),
                                                                 QStringLiteral("Centavos")) +
                                                    QLatin1Char('.'),
                                                72);
        // The last line is left as it is; the lines before it go through JustificaTexto with the
        // full width of 80.
        for (int i = 0; i < recebi.size(); ++i) t << (i + 1 < recebi.size() ? JustificaTexto(recebi[i], 80) : recebi[i]);
        t << QString() << QString() << QString();
        t << empresa.cidade + QStringLiteral(", ") + DataExtenso(hoje);
        t << QString() << QString() << QString() << QString();
        t << centro80(QString(48, QLatin1Char('_'))) << centro80(l.nome);
        // A receipt has 28 fixed lines plus those of the text above. With two of these it takes 30
        // and is filled to 32; a second one of the same size reaches 62 and is filled to 66.
        naPagina += int(t.size());
        // Two receipts to a 66-line page: the next one begins on line 33, or on the next page's
        // first line when this one ran past line 31.
        const int alvo = (naPagina > 31 ? 66 : 32) + deslocamento;
        // Only adds lines: a receipt already past the target is not cut.
        while (naPagina < alvo) {
            t << QString();
            ++naPagina;
        }
        // The page is full, so the next receipt starts counting from the top again.
        if (naPagina >= 66 + deslocamento) naPagina = 0;
        r << t;
    }
    return r;
}

// Lays out one supplier's statement: a heading, the amounts and a calendar of daily litres. The
// calendar has a fixed number of rows, so the statement's length does not depend on the number of
// days.
QStringList Extrato(const Fechamento& f, const LinhaDetalhe& l, const QList<Dia>& dias, const QString& empresa, bool jatoTinta)
{
    QStringList t;
    t << centro80(empresa) << centro80(QStringLiteral("Periodo: ") + dataBr(f.inicial) + QStringLiteral(" a ") + dataBr(f.final)) << QString();
    t << QStringLiteral("Fornecedor: ") + l.nome;
    t << QStringLiteral("Rota......: ") + direita(f.rota, 46) + QStringLiteral("Matricula.: ") + QString::number(l.matricula);
    // Columns of 12, 46, 12 and 10 make up the 80 of the line.
    t << QStringLiteral("Qte.Litros: ") + direita(esquerda(valorLat(l.litros), 10), 46) + QStringLiteral("P.Unitario: ") +
             direita(esquerda(valorLat(l.precoUnitario), 10), 10);
    t << QStringLiteral("Desc.Frete: ") + direita(esquerda(valorLat(l.frete), 10), 46) + QStringLiteral("Subtotal..: ") +
             direita(esquerda(valorLat(l.subtotal), 10), 10);
    t << QStringLiteral("Descontos.: ") + direita(esquerda(valorLat(l.desconto), 10), 46) + QStringLiteral("Total.....: ") +
             direita(esquerda(valorLat(l.total), 10), 10);
    t << QString() << QString(80, QLatin1Char('-'))
      << QStringLiteral("Data       Litros    Data       Litros    Data       Litros    Data       Litros") << QString(80, QLatin1Char('-'));
    // The days down the eight rows, then across; the total in the cell after the last day.
    QStringList celulas;
    // A cell takes 21 columns: 8 for the date, 2 blanks, 7 for the litres and 4 blanks. Four cells
    // without the last blanks make 80, matching the heading above. A day without a delivery keeps
    // its date and blank litres.
    for (const Dia& d : dias)
        celulas << d.data.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("  ") + esquerda(d.litros ? valorLat(*d.litros) : QString(), 7) +
                       QStringLiteral("    ");
    // The label with its blanks is 10 characters long, like a date with its two, so the total
    // lines up under the litres.
    celulas << QStringLiteral("Total..:  ") + esquerda(valorLat(l.litros), 7);
    QStringList linhas(8);
    // The remainder picks the row: the first day goes to row 0, the ninth starts the second column
    // there. A period of 31 days gives 32 cells with the total, which fills the four columns
    // exactly.
    for (int i = 0; i < celulas.size(); ++i) linhas[i % 8] += celulas[i];
    for (int i = 0; i < 8; ++i) {
        if (i > 0) t << QString();
        // The last cell of a row may end in separator blanks, which are removed so that the line
        // stays within the page.
        QString s = linhas[i];
        while (s.endsWith(QLatin1Char(' '))) s.chop(1);
        t << s;
    }
    t << QString(80, QLatin1Char('-'));
    // The statement has 28 lines up to here, so it ends at 33, half of a 66-line page, or at 36
    // with jatoTinta.
    for (int i = 0; i < (jatoTinta ? 8 : 5); ++i) t << QString();
    return t;
}

QString TituloColeta(const Fechamento& f)
{
    // For a closing without a category the route is empty, and the title ends after its label.
    return QStringLiteral("RELATORIO DA COLETA DE LEITE - ") + dataBr(f.inicial) + QStringLiteral(" a ") + dataBr(f.final) + QStringLiteral("  Rota: ") +
           f.rota;
}

} // namespace Laticinio
