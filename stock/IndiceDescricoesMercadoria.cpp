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
    m_ids.clear();
    m_descricoes.limpa();
    m_versao = -1;
}

namespace {

// A product as read from the register, before it takes its place in the text.
struct DescricaoLida {
    qint64 id;
    QString descricao;
};

// The index order: the description as ChaveBusca writes it (the database's order of descriptions,
// case and accents ignored), ties by id.
bool antesNaOrdemDasDescricoes(QStringView a, qint64 idA, QStringView b, qint64 idB)
{
    const int c = a.compare(b, Qt::CaseSensitive);
    return c != 0 ? c < 0 : idA < idB;
}

// Products with a description (the others are never found), in the index order.
std::vector<DescricaoLida> leDescricoes(const QString& sql, const QVariantList& valores = {})
{
    std::vector<DescricaoLida> lidas;
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) lidas.push_back({q.value(0).toLongLong(), ChaveBusca(q.value(1).toString())});
    std::sort(lidas.begin(), lidas.end(), [](const DescricaoLida& a, const DescricaoLida& b) {
        return antesNaOrdemDasDescricoes(a.descricao, a.id, b.descricao, b.id);
    });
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
    const std::vector<DescricaoLida> lidas =
        leDescricoes(QStringLiteral("SELECT ID_MERCADORIA, DESCRICAO FROM EST_MERCADORIA WHERE DESCRICAO IS NOT NULL"));
    std::vector<qint64> ids;
    ids.reserve(lidas.size());
    TextosIndexados descricoes;
    qsizetype tamanho = 0;
    for (const DescricaoLida& l : lidas) tamanho += l.descricao.size();
    descricoes.reserva(qsizetype(lidas.size()), tamanho);
    for (const DescricaoLida& l : lidas) {
        ids.push_back(l.id);
        descricoes.acrescenta(l.descricao);
    }
    m_ids = std::move(ids);
    m_descricoes = std::move(descricoes);
    m_versao = versao;
    m_banco = banco;
}

bool IndiceDescricoesMercadoria::atualizaAlterados()
{
    // The products changed since the last update, as they are now: a product removed or left
    // without a description leaves the index, the others take their place by description. Many
    // changes (an import): reading everything again costs no more.
    const std::optional<QSet<qint64>> alterados = m_alteracoes.novas(qsizetype(std::max<size_t>(5000, m_ids.size() / 10)));
    if (!alterados) return false;
    if (alterados->isEmpty()) return true;
    std::vector<DescricaoLida> novas;
    const QList<qint64> chaves = alterados->values();
    for (qsizetype i = 0; i < chaves.size(); i += 500) {
        QStringList marcas;
        QVariantList valores;
        for (qint64 id : chaves.mid(i, 500)) {
            marcas << QStringLiteral("?");
            valores << id;
        }
        for (DescricaoLida& d : leDescricoes(QStringLiteral("SELECT ID_MERCADORIA, DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA IN (") +
                                                 marcas.join(QStringLiteral(", ")) + QStringLiteral(") AND DESCRICAO IS NOT NULL"),
                                             valores))
            novas.push_back(std::move(d));
    }
    std::sort(novas.begin(), novas.end(), [](const DescricaoLida& a, const DescricaoLida& b) {
        return antesNaOrdemDasDescricoes(a.descricao, a.id, b.descricao, b.id);
    });
    // The text laid out again in the new order: the unchanged descriptions copied, the changed ones
    // placed among them.
    std::vector<qint64> ids;
    ids.reserve(m_ids.size() + novas.size());
    TextosIndexados descricoes;
    descricoes.reserva(qsizetype(m_ids.size() + novas.size()), m_descricoes.caracteres() + 64 * qsizetype(novas.size()));
    auto acrescenta = [&](qint64 id, QStringView descricao) {
        ids.push_back(id);
        descricoes.acrescenta(descricao);
    };
    auto n = novas.begin();
    for (size_t i = 0; i < m_ids.size(); ++i) {
        const qint64 atual = m_ids[i];
        if (alterados->contains(atual)) continue;
        const QStringView descricaoAtual = m_descricoes.texto(qsizetype(i));
        for (; n != novas.end() && antesNaOrdemDasDescricoes(n->descricao, n->id, descricaoAtual, atual); ++n)
            acrescenta(n->id, n->descricao);
        acrescenta(atual, descricaoAtual);
    }
    for (; n != novas.end(); ++n) acrescenta(n->id, n->descricao);
    m_ids = std::move(ids);
    m_descricoes = std::move(descricoes);
    return true;
}

QList<qint64> IndiceDescricoesMercadoria::Procura(const QStringList& termos, bool todos)
{
    atualiza();
    QList<qint64> ids;
    for (qsizetype i : m_descricoes.Procura(termos, todos, [](qsizetype) { return true; })) ids << m_ids[size_t(i)];
    return ids;
}
