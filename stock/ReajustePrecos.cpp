/*
 * Raises or lowers one price column of the chosen products and leaves an audit text of the run.
 * ExecutaReajuste turns the chosen column into a database column name, reads the matching products
 * from the view, works out the new prices through ReajustaPreco or ReajustaCusto and writes them
 * to the product table. The reading, the updates and the audit line share one transaction, so they
 * are committed together.
 */
#include "stock/ReajustePrecos.h"

#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "stock/RegrasPreco.h"

#include <QSqlQuery>

#include <vector>

QString NomeColunaReajuste(PedidoReajuste::Coluna c)
{
    switch (c) {
    case PedidoReajuste::Coluna::PrecoCusto: return QStringLiteral("PRECOCUSTO");
    case PedidoReajuste::Coluna::PrecoCompra: return QStringLiteral("PRECOCOMPRA");
    case PedidoReajuste::Coluna::PrecoVenda: break;
    }
    return QStringLiteral("PRECOVENDA");
}

QString TextoAuditoriaReajuste(const PedidoReajuste& p)
{
    QString texto = QStringLiteral("REAJUSTE DO PR.") + NomeColunaReajuste(p.coluna).mid(5, 5);
    if (p.grupo <= 0 && p.subgrupo <= 0) texto += QStringLiteral(" DE TODOS OS ÍTENS - ");
    if (p.grupo > 0) texto += QStringLiteral(" DO GRUPO: ") + p.nomeGrupo + QStringLiteral(" - ");
    if (p.subgrupo > 0) texto += QStringLiteral(" DO SUBGRUPO: ") + p.nomeSubgrupo + QStringLiteral(" - ");
    return texto + QStringLiteral("PERCENTUAL: ") + FormataFloat(QStringLiteral("#0.00%"), p.percentual);
}

int ExecutaReajuste(const PedidoReajuste& p, const std::function<void(const QString&)>& progresso)
{
    const QString coluna = NomeColunaReajuste(p.coluna);
    const bool venda = p.coluna == PedidoReajuste::Coluna::PrecoVenda;
    const int casas = p.coluna == PedidoReajuste::Coluna::PrecoCusto
                          ? PegaParametro(QStringLiteral("GE_CASAS_PC")).Inteiro(2)
                          : 2;
    // The column name can be joined into the statement because NomeColunaReajuste returns one of
    // three fixed names; group and subgroup numbers are bound instead. The "> 0" test leaves out
    // prices that are zero, negative or null.
    QString sql = QStringLiteral("SELECT ID_MERCADORIA, DESCRICAO, ") + coluna + QStringLiteral(" FROM VW_MERCADORIA WHERE ") +
                  coluna + QStringLiteral(" > 0");
    QVariantList valores;
    if (p.grupo > 0) {
        sql += QStringLiteral(" AND CODGRUPO = ?");
        valores << p.grupo;
    }
    if (p.subgrupo > 0) {
        sql += QStringLiteral(" AND CODSUBGRUPO = ?");
        valores << p.subgrupo;
    }
    sql += QStringLiteral(" ORDER BY DESCRICAO, ID_MERCADORIA");

    Transacao t(dmSYS->SQLConn);
    struct Linha {
        int id;
        QString descricao;
        QVariant preco;   // as stored: money for the sale price, 8 decimals for the cost columns
    };
    // The rows are copied and the query closed before the first update, so the run works on the
    // prices as they were read.
    std::vector<Linha> linhas;
    {
        QSqlQuery q = dmSYS->Executa(sql, valores);
        while (q.next()) linhas.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2)});
    }
    // With nothing to adjust the run ends before the audit line is written.
    if (linhas.empty()) return 0;
    const QString update = QStringLiteral("UPDATE EST_MERCADORIA SET ") + coluna +
                           QStringLiteral(" = ?, DT_INC_ALT = CURRENT_DATE, HR_INC_ALT = CAST(LOCALTIME AS TIME) "
                                          "WHERE ID_MERCADORIA = ?");
    for (const Linha& l : linhas) {
        if (progresso) progresso(l.descricao);
        // The new price travels as decimal text: a cost of 10 raised by 10 % at 2 places is sent
        // as 11.00.
        const QString novo = venda ? ReajustaPreco(MoedaDe(l.preco), p.percentual).paraTextoSql(2)
                                   : QString::number(ReajustaCusto(l.preco.toDouble(), p.percentual, casas), 'f', casas);
        dmSYS->Executa(update, {novo, l.id});
    }
    dmSYS->AlterarTupla(0, p.funcionario, QStringLiteral("MER"), TextoAuditoriaReajuste(p));
    t.commit();
    return int(linhas.size());
}
