/*
 * Reads and updates the parts requested for a movement, the goods of a quote and the vehicle data
 * of a sale item, in direct SQL through dmSYS. A requested part starts pending with STATUS 'P' and
 * leaves that state either concluded, 'C', or deleted, 'E'; the updates touch pending rows only.
 * The functions keep no state between calls, and each one that writes commits its own transaction.
 */
#include "sales/PecasRequisitadas.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QSqlQuery>

QList<PecaPendente> PecasPendentes(int idMovimento)
{
    QList<PecaPendente> r;
    // The values are read below by position, so a change in this column order must be made there
    // too. The first DESCRICAO is the text requested, the second the product entered for it. The
    // left joins keep parts that have no product or requester yet, with those texts empty.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT R.CODITEMREQ, R.DESCRICAO, R.QUANTIDADE, E.DESCRICAO, R.QUANTIDADE_LANC, R.STATUS, "
                                                "F.APELIDO, R.DATA, R.HORA, R.ID_ITENSMOVIMENTO FROM ENS_MOVIMENTO_REQUISICAO2 R "
                                                "LEFT JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = R.ID_MERCADORIA_LANC "
                                                "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = R.ID_SOLICITANTE "
                                                "WHERE R.STATUS = 'P' AND R.ID_MOVIMENTO = ? ORDER BY R.CODITEMREQ"),
                                 {idMovimento});
    while (q.next()) {
        PecaPendente p;
        p.codItemReq = q.value(0).toInt();
        p.descricao = q.value(1).toString().trimmed();
        p.quantidade = q.value(2).toDouble();
        p.descricaoLancada = q.value(3).toString().trimmed();
        p.quantidadeLancada = q.value(4).toDouble();
        p.status = q.value(5).toString().trimmed();
        p.apelido = q.value(6).toString().trimmed();
        p.data = q.value(7).toDate();
        p.hora = q.value(8).toTime();
        p.idItem = q.value(9).toInt();
        r << p;
    }
    return r;
}

// Goes by the missing product, while ConcluiPecas goes by the missing item of the movement; the
// two columns are separate tests.
int PecasSemAssociacao(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_REQUISICAO2 WHERE STATUS = 'P' AND ID_MOVIMENTO = ? "
                                                "AND ID_MERCADORIA_LANC IS NULL"),
                                 {idMovimento});
    return q.next() ? q.value(0).toInt() : 0;
}

int ConcluiPecas(int idMovimento, bool somenteAssociadas)
{
    Transacao t(dmSYS->SQLConn);
    // The flag switches the filter inside the statement. With 0 its first half is true and every
    // pending part of the movement is concluded; with 1 only those tied to an item are.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_REQUISICAO2 SET STATUS = 'C' WHERE STATUS = 'P' AND ID_MOVIMENTO = ? "
                                                "AND (? = 0 OR ID_ITENSMOVIMENTO IS NOT NULL)"),
                                 {idMovimento, somenteAssociadas ? 1 : 0});
    // The number of parts concluded, which is the function's result.
    const int n = q.numRowsAffected();
    t.commit();
    return n;
}

void ExcluiPeca(int codItemReq)
{
    Transacao t(dmSYS->SQLConn);
    // The row stays in the table, only marked. A part no longer pending is left as it is, without
    // any notice to the caller.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_REQUISICAO2 SET STATUS = 'E' WHERE CODITEMREQ = ? AND STATUS = 'P'"), {codItemReq});
    t.commit();
}

QList<MercadoriaOrcamento> MercadoriasDoOrcamento(int idOrcamento)
{
    // One row for each product and grade of the quote, returns deducted. A null grade counts as 0
    // here and in the second query, so that both give the same key.
    QList<MercadoriaOrcamento> r;
    if (idOrcamento <= 0) return r;
    // Registered goods only: a picked row becomes a goods line of a product.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT I.ID_MERCADORIA, COALESCE(I.CODGRADE, 0), MAX(I.GRUPO), MAX(I.MERCADORIA), MAX(I.CODIGO_PADRAO), "
                       "SUM(I.SAIDA - I.ENTRADA), CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(18,2)) "
                       "FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ? AND I.TIPO = 'M' AND I.ID_MERCADORIA > 0 "
                       "GROUP BY I.ID_MERCADORIA, COALESCE(I.CODGRADE, 0) ORDER BY 3, 4"),
        {idOrcamento});
    while (q.next()) {
        MercadoriaOrcamento m;
        m.idMercadoria = q.value(0).toInt();
        m.codGrade = q.value(1).toInt();
        m.grupo = q.value(2).toString().trimmed();
        m.mercadoria = q.value(3).toString().trimmed();
        m.codigoPadrao = q.value(4).toString().trimmed();
        m.saida = q.value(5).toDouble();
        const Currency total = MoedaDe(q.value(6));
        // The average price, weighted by quantity: 2 units at 10.00 and 1 at 13.00 total 33.00
        // over 3, giving 11.00. When returns cancel the quantity out, the price is zero instead of
        // a division by zero.
        m.valor = m.saida != 0 ? (total * (1.0 / m.saida)).arredondado(2) : Currency();
        r << m;
    }
    // What the notes made from the quote drew of each product and grade.
    QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT I.ID_MERCADORIA, COALESCE(I.CODGRADE, 0), SUM(I.SAIDA - I.ENTRADA) FROM VW_ITENS_VENDA I "
                                                "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                                "WHERE M.ID_MOVIMENTOAPROVACAO = ? AND I.TIPO = 'M' AND I.ID_MERCADORIA > 0 "
                                                "AND COALESCE(M.STATUS, '') <> 'E' GROUP BY 1, 2"),
                                 {idOrcamento});
    // Keyed by product and grade together, since the same product may be sold in several grades.
    // The grouping gives each pair once, so no insert replaces another.
    QHash<QPair<int, int>, double> vendido;
    while (v.next()) vendido.insert({v.value(0).toInt(), v.value(1).toInt()}, v.value(2).toDouble());
    // A product no note has drawn from gets 0. The quote's own quantity is not reduced; the caller
    // receives both figures.
    for (MercadoriaOrcamento& m : r) m.vendido = vendido.value({m.idMercadoria, m.codGrade});
    return r;
}

DadosVeiculoItem DadosVeiculoDoItem(int idMovimento, int idItem)
{
    DadosVeiculoItem d;
    // The item must also belong to the movement given; otherwise the structure comes back as
    // constructed. The left join still returns the plate and Renavam of an item without a city.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.PLACA, I.RENAVAM, I.CODCIDADE, C.NOME FROM ENS_ITENSMOVIMENTO I "
                                                "LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = I.CODCIDADE "
                                                "WHERE I.ID_ITENSMOVIMENTO = ? AND I.ID_MOVIMENTO = ?"),
                                 {idItem, idMovimento});
    if (q.next()) {
        d.placa = q.value(0).toString().trimmed();
        d.renavam = q.value(1).toString().trimmed();
        d.codCidade = q.value(2).toInt();
        d.cidade = q.value(3).toString().trimmed();
    }
    return d;
}

void GravaDadosVeiculoItem(int idMovimento, int idItem, const DadosVeiculoItem& dados)
{
    Transacao t(dmSYS->SQLConn);
    // Empty texts and a city code of 0 or less are written as NULL, which DadosVeiculoDoItem reads
    // back as empty and 0. The plate is cut to 7 characters and the Renavam to 11. An item of
    // another movement is not changed.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET PLACA = ?, RENAVAM = ?, CODCIDADE = ? WHERE ID_ITENSMOVIMENTO = ? AND ID_MOVIMENTO = ?"),
                   {dados.placa.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(dados.placa.left(7)),
                    dados.renavam.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(dados.renavam.left(11)),
                    dados.codCidade > 0 ? QVariant(dados.codCidade) : QVariant(QMetaType(QMetaType::Int)), idItem, idMovimento});
    t.commit();
}

QList<CidadeEncontrada> CidadesComONome(const QString& texto)
{
    QList<CidadeEncontrada> r;
    // CONTAINING finds the text anywhere in the name, whatever its case, so "paulo" finds "São
    // Paulo". The number of rows is not limited.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCIDADE, NOME FROM CLF_CIDADE WHERE NOME CONTAINING ? ORDER BY NOME"), {texto.trimmed()});
    while (q.next()) r << CidadeEncontrada{q.value(0).toInt(), q.value(1).toString().trimmed()};
    return r;
}
