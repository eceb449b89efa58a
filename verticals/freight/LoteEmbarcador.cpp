/*
 * Keeps the shipper's two send queues, CT-e entries and delivery occurrences, directly in their
 * tables through dmSYS. Entries start in state 'P', are listed while pending, and leave the list
 * when a finalizing call writes another state. For the CT-e entries STATUS is the entry kind and
 * STATUSENVIO the send state, while for occurrences STATUS itself is the send state. Nothing is
 * cached, so a screen has to list again after a change.
 */
#include "verticals/freight/LoteEmbarcador.h"

#include "framework/dmSYS.h"
#include "platform/core/Texto.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>

namespace Frete {

// A valid date switches from the pending entries to those stamped with exactly that date and time,
// whatever their send state; the time is ignored without a date. LotesEnviados supplies such
// pairs.
QList<LinhaLote> ListaLote(const QDate& dataArquivo, const QTime& horaArquivo)
{
    const bool anterior = dataArquivo.isValid();
    // The text put in for %1 is one of two fixed conditions; the date and time go in as bound
    // values, and their count must match the condition chosen.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT L.COD_LOTE_CTE, F.CODFRETE, F.CTRC, F.NUMERO, F.DATA, F.VALORTOTAL, C1.NOME, C2.NOME, V1.PLACA, V2.PLACA, "
                       "L.STATUS, L.DATA, L.HORA FROM TRA_LOTE_CTE L LEFT JOIN TRA_FRETE F ON F.CODFRETE = L.CODFRETE "
                       "LEFT JOIN CLF_CLIFOR C1 ON C1.ID_CLIFOR = F.CODPROPRIETARIO LEFT JOIN CLF_CLIFOR C2 ON C2.ID_CLIFOR = F.CODMOTORISTA "
                       "LEFT JOIN TRA_VEICULO V1 ON V1.CODVEICULO = F.CODVEICULO1 LEFT JOIN TRA_VEICULO V2 ON V2.CODVEICULO = F.CODVEICULO2 "
                       "%1 ORDER BY F.NUMERO, F.DATA, L.COD_LOTE_CTE")
            .arg(anterior ? QStringLiteral("WHERE L.DATA = ? AND L.HORA = ?") : QStringLiteral("WHERE L.STATUSENVIO = 'P'")),
        anterior ? QVariantList{dataArquivo, horaArquivo} : QVariantList{});
    QList<LinhaLote> r;
    while (q.next()) {
        LinhaLote l;
        l.codLote = q.value(0).toInt();
        l.codFrete = q.value(1).toInt();
        l.ctrc = q.value(2).toInt();
        l.numero = q.value(3).toInt();
        l.data = q.value(4).toDate();
        // The freight is joined loosely, so an entry whose freight is gone still shows, with zero
        // amounts and empty texts.
        l.valorTotal = q.value(5).isNull() ? Currency() : Currency::deTextoOuZero(q.value(5).toString());
        l.proprietario = q.value(6).toString().trimmed();
        l.motorista = q.value(7).toString().trimmed();
        l.placa1 = q.value(8).toString().trimmed();
        l.placa2 = q.value(9).toString().trimmed();
        l.status = q.value(10).toString().trimmed();
        l.dtGeracao = q.value(11).toDate();
        l.hrGeracao = q.value(12).toTime();
        r << l;
    }
    return r;
}

int FreteDoCte(const QString& texto)
{
    const QString digitos = SoNumeros(texto);
    if (digitos.isEmpty()) throw RecusaArquivo(QStringLiteral("CTE inválido!"));
    bool ok = false;
    // Digits too long for an int, such as 3000000000, fail here and give the same message as no
    // digits at all.
    const int numero = digitos.toInt(&ok);
    if (!ok) throw RecusaArquivo(QStringLiteral("CTE inválido!"));
    // When several freights carry the number, the one with the lowest key is taken.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODFRETE FROM TRA_FRETE WHERE CTRC = ? ORDER BY CODFRETE"), {numero});
    if (!q.next()) throw RecusaArquivo(QStringLiteral("CTE não encontrado!"));
    return q.value(0).toInt();
}

// The key is drawn before the insert so that it can be returned. Only the first character of the
// kind is stored, and the entry starts pending.
int IncluiEntradaLote(int codFrete, const QString& tipo)
{
    const int cod = dmSYS->NovoCodigo(QStringLiteral("COD_LOTE_CTE"));
    dmSYS->Executa(QStringLiteral("INSERT INTO TRA_LOTE_CTE (COD_LOTE_CTE, CODFRETE, STATUS, STATUSENVIO) VALUES (?, ?, ?, 'P')"),
                   {cod, codFrete, tipo.left(1)});
    return cod;
}

// Removes the entry whatever its send state; the freight itself is untouched.
void ExcluiEntradaLote(int codLote) { dmSYS->Executa(QStringLiteral("DELETE FROM TRA_LOTE_CTE WHERE COD_LOTE_CTE = ?"), {codLote}); }

// An earlier file has no record of its own: it is the set of entries sharing a date, time and send
// state. A stamp whose entries differ in state therefore appears once per state.
QList<LoteEnviado> LotesEnviados()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT L.DATA, L.HORA, L.STATUSENVIO FROM TRA_LOTE_CTE L WHERE NOT L.DATA IS NULL "
                                                "GROUP BY L.DATA, L.HORA, L.STATUSENVIO ORDER BY L.DATA DESCENDING, L.HORA DESCENDING"));
    QList<LoteEnviado> r;
    while (q.next()) r << LoteEnviado{q.value(0).toDate(), q.value(1).toTime(), q.value(2).toString().trimmed()};
    return r;
}

// Changes only the send state. The date and time LotesEnviados groups by are not written here, so
// entries without them stay out of that list even after being finalized.
void FinalizaLote(const QList<int>& codLotes, const QString& situacao)
{
    Transacao t(dmSYS->SQLConn);
    for (int cod : codLotes)
        dmSYS->Executa(QStringLiteral("UPDATE TRA_LOTE_CTE SET STATUSENVIO = ? WHERE COD_LOTE_CTE = ?"), {situacao, cod});
    // The commit comes once, after the whole list, so the entries change state together.
    t.commit();
}

// A code outside 1 to 3 gives a null string, not an error.
QString TextoObsEntrada(int codObs)
{
    switch (codObs) {
    case 1: return QStringLiteral("01 = Devolução/recusa total");
    case 2: return QStringLiteral("02 = Devolução/recusa parcial");
    case 3: return QStringLiteral("03 = Aceite/entrega por acordo");
    default: return QString();
    }
}

// Lists only pending occurrences, in the order they were keyed in; finalized ones drop out.
QList<LinhaOcorrencia> ListaOcorrencias()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OC.CODOCORRENCIA, OC.CODTIPOOCORRENCIA, OC.CODOBS, OC.NUMERONF, OC.SERIENF, OC.DTOCORRENCIA, "
                                                "OC.HROCORRENCIA, OC.OBSERVACAO, TOC.NOME, OC.STATUS, OC.DTARQUIVO, OC.HRARQUIVO "
                                                "FROM TRA_OCORRENCIA OC LEFT JOIN TRA_TIPOOCORRENCIA TOC ON TOC.CODTIPOOCORRENCIA = OC.CODTIPOOCORRENCIA "
                                                "WHERE OC.STATUS = 'P' ORDER BY OC.CODOCORRENCIA"));
    QList<LinhaOcorrencia> r;
    while (q.next()) {
        LinhaOcorrencia l;
        l.o.codigo = q.value(0).toInt();
        l.o.codTipo = q.value(1).toInt();
        // The observation code stays unset when the column is null, so that GravaOcorrencia writes
        // it back as null and not as 0.
        if (!q.value(2).isNull()) l.o.codObs = q.value(2).toInt();
        l.o.numeroNf = q.value(3).toInt();
        l.o.serieNf = q.value(4).toString().trimmed();
        l.o.data = q.value(5).toDate();
        l.o.hora = q.value(6).toTime();
        l.o.observacao = q.value(7).toString();
        l.tipoNome = q.value(8).toString().trimmed();
        l.status = q.value(9).toString().trimmed();
        l.dtArquivo = q.value(10).toDate();
        l.hrArquivo = q.value(11).toTime();
        r << l;
    }
    return r;
}

// Sorted by name, for choosing from a list.
QList<TipoOcorrencia> TiposOcorrencia()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPOOCORRENCIA, NOME FROM TRA_TIPOOCORRENCIA ORDER BY NOME"));
    QList<TipoOcorrencia> r;
    while (q.next()) r << TipoOcorrencia{q.value(0).toInt(), q.value(1).toString().trimmed()};
    return r;
}

// A positive code updates that row, anything else inserts a new one.
int GravaOcorrencia(const Ocorrencia& o)
{
    // The order must match the placeholders of both statements below. Missing values go in as
    // nulls of the column's type: a type or invoice number of 0 or less, an unset observation
    // code, and an invalid date or time. The observation is cut to 70 characters.
    const QVariantList v = {o.codTipo > 0 ? QVariant(o.codTipo) : QVariant(QMetaType(QMetaType::Int)),
                            o.codObs ? QVariant(*o.codObs) : QVariant(QMetaType(QMetaType::Int)),
                            o.numeroNf > 0 ? QVariant(o.numeroNf) : QVariant(QMetaType(QMetaType::Int)),
                            o.serieNf,
                            o.data.isValid() ? QVariant(o.data) : QVariant(QMetaType(QMetaType::QDate)),
                            o.hora.isValid() ? QVariant(o.hora) : QVariant(QMetaType(QMetaType::QTime)),
                            o.observacao.left(70)};
    if (o.codigo > 0) {
        // The key goes last because it is the final placeholder here, in the WHERE, and also in
        // the INSERT.
        QVariantList w = v;
        w << o.codigo;
        // STATUS is not among the columns set, so editing an occurrence never puts it back among
        // the pending ones.
        dmSYS->Executa(QStringLiteral("UPDATE TRA_OCORRENCIA SET CODTIPOOCORRENCIA = ?, CODOBS = ?, NUMERONF = ?, SERIENF = ?, DTOCORRENCIA = ?, "
                                      "HROCORRENCIA = ?, OBSERVACAO = ? WHERE CODOCORRENCIA = ?"),
                       w);
        return o.codigo;
    }
    const int cod = dmSYS->NovoCodigo(QStringLiteral("CODOCORRENCIA"));
    QVariantList w = v;
    w << cod;
    dmSYS->Executa(QStringLiteral("INSERT INTO TRA_OCORRENCIA (CODTIPOOCORRENCIA, CODOBS, NUMERONF, SERIENF, DTOCORRENCIA, HROCORRENCIA, "
                                  "OBSERVACAO, CODOCORRENCIA, STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'P')"),
                   w);
    return cod;
}

// Deletes the row for good, with no check of its state.
void ExcluiOcorrencia(int codOcorrencia)
{
    dmSYS->Executa(QStringLiteral("DELETE FROM TRA_OCORRENCIA WHERE CODOCORRENCIA = ?"), {codOcorrencia});
}

// Works like FinalizaLote, but on STATUS, the column ListaOcorrencias filters by; any state other
// than 'P' takes the occurrence off the list.
void FinalizaOcorrencias(const QList<int>& codigos, const QString& situacao)
{
    Transacao t(dmSYS->SQLConn);
    for (int cod : codigos) dmSYS->Executa(QStringLiteral("UPDATE TRA_OCORRENCIA SET STATUS = ? WHERE CODOCORRENCIA = ?"), {situacao, cod});
    t.commit();
}

} // namespace Frete
