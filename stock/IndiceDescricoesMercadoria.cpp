#include "stock/IndiceDescricoesMercadoria.h"

#include "framework/dmSYS.h"
#include "platform/core/Texto.h"

#include <QSqlQuery>

#include <algorithm>

IndiceDescricoesMercadoria& IndiceDescricoesMercadoria::instancia()
{
    static IndiceDescricoesMercadoria i;
    return i;
}

void IndiceDescricoesMercadoria::Invalida()
{
    m_descricoes.limpa();
    m_versao = -1;
}

namespace {

// Products with a description (the others are never found), with the description as ChaveBusca
// writes it (the database's order of descriptions, case and accents ignored).
template <class Produto>
std::vector<typename TextosOrdenados<Produto>::Entrada> leDescricoes(const QString& sql, const QVariantList& valores = {})
{
    std::vector<typename TextosOrdenados<Produto>::Entrada> lidas;
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) lidas.push_back({Produto{q.value(0).toLongLong()}, ChaveBusca(q.value(1).toString())});
    return lidas;
}

} // namespace

void IndiceDescricoesMercadoria::atualiza()
{
    const QString banco = dmSYS->SQLConn.connectionName() + QLatin1Char('|') + dmSYS->SQLConn.databaseName();
    QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT GEN_ID(SEQ_EST_DESCRICOES, 0) FROM RDB$DATABASE"));
    const qint64 versao = v.next() ? v.value(0).toLongLong() : 0;
    v = QSqlQuery();
    if (versao == m_versao && banco == m_banco) return;
    if (banco == m_banco && m_versao >= 0 && atualizaAlterados()) {
        m_versao = versao;
        return;
    }
    // Read whole: the changes written down so far count as read first, so that a change made while
    // it is read is taken again by the next update.
    m_alteracoes.recomeca();
    m_descricoes.recomeca(leDescricoes<Produto>(QStringLiteral("SELECT ID_MERCADORIA, DESCRICAO FROM EST_MERCADORIA WHERE DESCRICAO IS NOT NULL")));
    m_versao = versao;
    m_banco = banco;
}

bool IndiceDescricoesMercadoria::atualizaAlterados()
{
    // The products changed since the last update, as they are now: a product removed or left
    // without a description leaves the index, the others take their place by description. Many
    // changes (an import): reading everything again costs no more.
    const std::optional<QSet<qint64>> alterados = m_alteracoes.novas(qsizetype(std::max<qsizetype>(5000, m_descricoes.quantidade() / 10)));
    if (!alterados) return false;
    if (alterados->isEmpty()) return true;
    // As they are now, through the log joined to the register from the first of these changes on
    // (the log's key finds them): one short statement, where lists of their keys cost the database
    // more to prepare than to read.
    m_descricoes.aplica(*alterados, leDescricoes<Produto>(QStringLiteral("SELECT M.ID_MERCADORIA, M.DESCRICAO FROM EST_DESCRICOES_ALTERADAS A "
                                                                         "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = A.ID_MERCADORIA "
                                                                         "WHERE A.VERSAO >= ? AND M.DESCRICAO IS NOT NULL"),
                                                          {m_alteracoes.primeiraDasNovas()}));
    return true;
}

QList<qint64> IndiceDescricoesMercadoria::Procura(const QStringList& termos, bool todos)
{
    atualiza();
    QList<qint64> ids;
    for (const Produto& p : m_descricoes.Procura(termos, todos, [](const Produto&) { return true; })) ids << p.id;
    return ids;
}
