/*
 * Keeps the record of sales lost, from a prefilled new entry through reading and saving to
 * deletion. An entry names a registered product or just a typed description. A code, client or
 * product of 0 means none in memory, and saving stores a missing client or product as null.
 */
#include "sales/VendaPerdida.h"

#include "framework/dmSYS.h"

#include <QSqlQuery>
#include <QVariant>

VendaPerdida NovaVendaPerdida(int idMercadoria, double quantidade)
{
    VendaPerdida v;
    v.data = DataServidor();
    v.quantidade = quantidade > 0 ? quantidade : 1;
    if (idMercadoria > 0) CarregaProdutoVendaPerdida(v, idMercadoria);
    return v;
}

// An unknown product leaves the entry untouched; a known one overwrites its description and
// reference.
void CarregaProdutoVendaPerdida(VendaPerdida& v, int idMercadoria)
{
    // FIRST 1 keeps the subquery to one row, since a product with several codes would otherwise
    // make the statement fail. A product without a code gets an empty reference.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.DESCRICAO, (SELECT FIRST 1 TRIM(COALESCE(C.PREFIXO, '') || ' ' || C.CODIGO_PADRAO "
                                                "|| ' ' || COALESCE(C.SUFIXO, '')) FROM VW_MERCADORIA_CODIGO_PADRAO C WHERE C.CODIGO = M.ID_MERCADORIA) "
                                                "FROM EST_MERCADORIA M WHERE M.ID_MERCADORIA = ?"),
                                 {idMercadoria});
    if (!q.next()) return;
    v.idMercadoria = idMercadoria;
    v.descricao = q.value(0).toString().trimmed();
    v.referencia = q.value(1).toString().simplified();
}

std::optional<VendaPerdida> LeVendaPerdida(int codigo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODVENDAPERDIDA, ID_CLIFOR, ID_MERCADORIA, DESCRICAO, REFERENCIA, QUANTIDADE, DATA, MOTIVO "
                                                "FROM ENS_VENDAPERDIDA WHERE CODVENDAPERDIDA = ?"),
                                 {codigo});
    if (!q.next()) return std::nullopt;
    VendaPerdida v;
    v.codigo = q.value(0).toInt();
    v.idCliFor = q.value(1).toInt();
    v.idMercadoria = q.value(2).toInt();
    v.descricao = q.value(3).toString().trimmed();
    v.referencia = q.value(4).toString().trimmed();
    v.quantidade = q.value(5).toDouble();
    v.data = q.value(6).toDate();
    v.motivo = q.value(7).toString().trimmed();
    return v;
}

// Both refusals come before a code is taken, so a refused entry uses none up.
RecusaVenda GravaVendaPerdida(VendaPerdida& v)
{
    if (v.idMercadoria <= 0 && v.descricao.trimmed().isEmpty()) return {QStringLiteral("Informe a mercadoria!")};
    if (v.quantidade <= 0) return {QStringLiteral("Informe a quantidade!")};
    const QVariant nulo(QMetaType(QMetaType::Int));
    const bool nova = v.codigo <= 0;
    // The new code stays in the caller's entry, so saving it again updates the same row instead of
    // adding another.
    if (nova) v.codigo = dmSYS->NovoCodigo(QStringLiteral("CODVENDAPERDIDA"));
    // Texts are cut to 50, 60 and 30 characters, and an invalid date becomes the server's.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_VENDAPERDIDA (CODVENDAPERDIDA, ID_CLIFOR, ID_MERCADORIA, DESCRICAO, REFERENCIA, "
                                  "QUANTIDADE, DATA, MOTIVO) VALUES (?, ?, ?, ?, ?, ?, ?, ?) MATCHING (CODVENDAPERDIDA)"),
                   {v.codigo, v.idCliFor > 0 ? QVariant(v.idCliFor) : nulo, v.idMercadoria > 0 ? QVariant(v.idMercadoria) : nulo,
                    v.descricao.trimmed().left(50), v.referencia.left(60), QString::number(v.quantidade, 'f', 2),
                    v.data.isValid() ? v.data : DataServidor(), v.motivo.trimmed().left(30)});
    return {};
}

// The row is removed outright, not marked; a code with no row changes nothing.
void ExcluiVendaPerdida(int codigo)
{
    dmSYS->Executa(QStringLiteral("DELETE FROM ENS_VENDAPERDIDA WHERE CODVENDAPERDIDA = ?"), {codigo});
}
