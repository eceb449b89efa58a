#include "stock/IndiceDescricoesMercadoria.h"

#include "framework/dmSYS.h"
#include "platform/core/Texto.h"

#include <QSqlQuery>

IndiceDescricoesMercadoria& IndiceDescricoesMercadoria::instancia()
{
    static IndiceDescricoesMercadoria i;
    return i;
}

void IndiceDescricoesMercadoria::Invalida()
{
    m_ids.clear();
    m_nulas.clear();
    m_descricoes.limpa();
    m_versao = -1;
}

void IndiceDescricoesMercadoria::atualiza()
{
    const QString banco = dmSYS->SQLConn.connectionName() + QLatin1Char('|') + dmSYS->SQLConn.databaseName();
    QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT GEN_ID(SEQ_EST_DESCRICOES, 0) FROM RDB$DATABASE"));
    const qint64 versao = v.next() ? v.value(0).toLongLong() : 0;
    v = QSqlQuery();
    if (versao == m_versao && banco == m_banco) return;
    // In the database's own order of descriptions (its collation ignores case and accents; no
    // description first), ties by id; kept as ChaveBusca writes them, for matching.
    std::vector<qint64> ids;
    std::vector<bool> nulas;
    TextosIndexados descricoes;
    {
        QSqlQuery q(dmSYS->SQLConn);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT ID_MERCADORIA, DESCRICAO FROM EST_MERCADORIA ORDER BY DESCRICAO, ID_MERCADORIA"));
        while (q.next()) {
            ids.push_back(q.value(0).toLongLong());
            nulas.push_back(q.value(1).isNull());
            descricoes.acrescenta(ChaveBusca(q.value(1).toString()));
        }
    }
    m_ids = std::move(ids);
    m_nulas = std::move(nulas);
    m_descricoes = std::move(descricoes);
    m_versao = versao;
    m_banco = banco;
}

QList<qint64> IndiceDescricoesMercadoria::Procura(const QStringList& termos, bool todos)
{
    atualiza();
    QList<qint64> ids;
    for (qsizetype i : m_descricoes.Procura(termos, todos, [this](qsizetype i) { return !m_nulas[size_t(i)]; })) ids << m_ids[size_t(i)];
    return ids;
}
