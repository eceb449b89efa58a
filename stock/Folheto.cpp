/*
 * Keeps promotion leaflets and their items in EST_FOLHETO and EST_FOLHETO_ITENS, and searches the
 * products to put in them. GravaFolheto does not call ValidaFolheto, so the caller validates first
 * and saves afterwards. A new leaflet has to be saved before IncluiItemFolheto is called, because
 * the item is stored under the leaflet's id.
 */
#include "stock/Folheto.h"

#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>

namespace {
// A NULL price becomes a default Currency; any other value is handed over as text.
Currency moeda(const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); }
// An invalid date is bound as an empty QVariant, which reaches the database as NULL.
QVariant data(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
} // namespace

QList<Folheto> FolhetosAtivos()
{
    QList<Folheto> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FOLHETO, NOME, DATA_INICIO, DATA_FIM, STATUS FROM EST_FOLHETO WHERE STATUS = 'S' "
                                                "ORDER BY NOME"));
    while (q.next())
        r << Folheto {q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toDate(), q.value(3).toDate(),
                      q.value(4).toString().trimmed()};
    return r;
}

RecusaFolheto ValidaFolheto(const Folheto& f)
{
    // The tests stop at the first failure, so one refusal is reported at a time. A name made only
    // of spaces counts as missing.
    if (f.nome.trimmed().isEmpty()) return {QStringLiteral("Informe um nome para a promoção"), QStringLiteral("NOME")};
    if (!f.inicio.isValid()) return {QStringLiteral("Informe um nome data inicial para a promoção"), QStringLiteral("DATA_INICIO")};
    if (!f.fim.isValid()) return {QStringLiteral("Informe um nome data final para a promoção"), QStringLiteral("DATA_FIM")};
    return {};
}

void GravaFolheto(Folheto& f)
{
    // The caller's object is changed too, so it shows the name as stored. Trimming comes before
    // the cut, so leading spaces do not use up the 50 characters.
    f.nome = f.nome.trimmed().toUpper().left(50);
    if (f.id == 0) {
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_FOLHETO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO EST_FOLHETO (ID_FOLHETO, NOME, DATA_INICIO, DATA_FIM, STATUS) VALUES (?, ?, ?, ?, ?)"),
                       {id, f.nome, data(f.inicio), data(f.fim), f.status});
        // The id is set only after the INSERT has gone through; if that throws, the leaflet still
        // has id 0 and the next save inserts it again.
        f.id = id;
        return;
    }
    // Only the leaflet's own row is written: items already added keep the dates they were stored
    // with.
    dmSYS->Executa(QStringLiteral("UPDATE EST_FOLHETO SET NOME = ?, DATA_INICIO = ?, DATA_FIM = ?, STATUS = ? WHERE ID_FOLHETO = ?"),
                   {f.nome, data(f.inicio), data(f.fim), f.status, f.id});
}

void ExcluiFolheto(int id)
{
    Transacao t(dmSYS->SQLConn);
    // The items go first, because they refer to the leaflet by its id.
    dmSYS->Executa(QStringLiteral("DELETE FROM EST_FOLHETO_ITENS WHERE ID_FOLHETO = ?"), {id});
    dmSYS->Executa(QStringLiteral("DELETE FROM EST_FOLHETO WHERE ID_FOLHETO = ?"), {id});
    t.commit();
}

QList<ItemFolheto> ItensFolheto(int idFolheto)
{
    QList<ItemFolheto> r;
    // The three prices from M are the product's current ones, while PRECO_PRODUTO is the item's
    // promotional price. The inner join leaves out an item whose product no longer exists.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_FOLHETO_ITENS, M.DESCRICAO, M.PRECOCOMPRA, M.PRECOCUSTO, M.PRECOVENDA, "
                                                "I.PRECO_PRODUTO, I.DATA_INICIO, I.DATA_FIM FROM EST_FOLHETO_ITENS I "
                                                "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "WHERE I.ID_FOLHETO = ? ORDER BY M.DESCRICAO"),
                                 {idFolheto});
    while (q.next())
        r << ItemFolheto {q.value(0).toInt(), q.value(1).toString().trimmed(), moeda(q.value(2)), moeda(q.value(3)), moeda(q.value(4)),
                          moeda(q.value(5)), q.value(6).toDate(), q.value(7).toDate()};
    return r;
}

void IncluiItemFolheto(const Folheto& f, int idMercadoria, Currency preco)
{
    dmSYS->Executa(QStringLiteral("INSERT INTO EST_FOLHETO_ITENS (ID_FOLHETO_ITENS, ID_FOLHETO, ID_MERCADORIA, PRECO_PRODUTO, DATA_INICIO, "
                                  "DATA_FIM) VALUES (?, ?, ?, ?, ?, ?)"),
                   {dmSYS->NovoCodigo(QStringLiteral("ID_FOLHETO_ITENS")), f.id, idMercadoria, preco.paraTextoSql(), data(f.inicio),
                    data(f.fim)});
}

void ExcluiItemFolheto(int idItem)
{
    dmSYS->Executa(QStringLiteral("DELETE FROM EST_FOLHETO_ITENS WHERE ID_FOLHETO_ITENS = ?"), {idItem});
}

QList<ProdutoPesquisado> PesquisaProdutosFolheto(int campo, const QString& texto)
{
    QList<ProdutoPesquisado> r;
    const QString t = texto.trimmed();
    const QString colunas = QStringLiteral("SELECT CODIGO, CODIGO_PADRAO, DESCRICAO, UNIDADE, SALDO, PRECOVENDA, PRECOCUSTO, PRECOCOMPRA "
                                           "FROM VW_MERCADORIA_CODIGO_PADRAO ");
    QSqlQuery q;
    if (campo == 0) {
        bool ok = false;
        const int codigo = t.toInt(&ok);
        // A text that is not a whole number, such as "12a" or an empty one, gives an empty list
        // without a query.
        if (!ok) return r;
        q = dmSYS->Executa(colunas + QStringLiteral("WHERE CODIGO = ?"), {codigo});
    } else if (campo == 1) {
        q = dmSYS->Executa(colunas + QStringLiteral("WHERE CODIGO_PADRAO = ?"), {t});
    } else {
        // Any campo other than 0 and 1 comes here. An empty text is the beginning of every
        // description, so it brings all products that have one.
        q = dmSYS->Executa(colunas + QStringLiteral("WHERE DESCRICAO STARTING WITH ? ORDER BY DESCRICAO"), {t});
    }
    while (q.next())
        r << ProdutoPesquisado {q.value(0).toInt(),     q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                                q.value(3).toString().trimmed(), q.value(4).toDouble(), moeda(q.value(5)),
                                moeda(q.value(6)),      moeda(q.value(7))};
    return r;
}
