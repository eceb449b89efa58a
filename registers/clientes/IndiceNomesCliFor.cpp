#include "registers/clientes/IndiceNomesCliFor.h"

#include "platform/core/Texto.h"

#include "framework/dmSYS.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

IndiceNomesCliFor& IndiceNomesCliFor::instancia()
{
    static IndiceNomesCliFor i;
    return i;
}

void IndiceNomesCliFor::Invalida()
{
    m_nomes.limpa();
    m_versao = -1;
}

namespace {

// The records a statement reads (ID_CLIFOR, TIPO, CODCATEGORIA, NOME), each with its name as
// ChaveBusca writes it (the database's order of names, case and accents ignored).
template <class Nome>
void leNomesCliFor(QSqlQuery& q, std::vector<typename TextosOrdenados<Nome>::Entrada>& lidos)
{
    while (q.next())
        lidos.push_back({Nome{q.value(0).toInt(), q.value(1).toString().trimmed().front(), q.value(2).toInt()}, ChaveBusca(q.value(3).toString())});
}

} // namespace

void IndiceNomesCliFor::atualiza()
{
    const QString banco = dmSYS->SQLConn.connectionName() + QLatin1Char('|') + dmSYS->SQLConn.databaseName();
    QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT GEN_ID(SEQ_CLF_NOMES, 0) FROM RDB$DATABASE"));
    const qint64 versao = v.next() ? v.value(0).toLongLong() : 0;
    if (versao == m_versao && banco == m_banco) return;
    if (banco == m_banco && m_versao >= 0 && atualizaAlterados()) {
        m_versao = versao;
        return;
    }
    // Read whole: the changes written down so far count as read first, so that a change made while
    // it is read is taken again by the next update.
    m_alteracoes.recomeca();
    std::vector<TextosOrdenados<Nome>::Entrada> lidos;
    QSqlQuery q(dmSYS->SQLConn);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE NOME IS NOT NULL "
                          "AND (STATUS IS NULL OR STATUS <> 'E')"));
    leNomesCliFor<Nome>(q, lidos);
    m_nomes.recomeca(std::move(lidos));
    m_versao = versao;
    m_banco = banco;
}

bool IndiceNomesCliFor::atualizaAlterados()
{
    // The records changed since the last update, as they are now: a record removed or marked
    // deleted leaves the index, the others take their place by name. Many changes (an import):
    // reading everything again costs no more.
    const std::optional<QSet<qint64>> alterados = m_alteracoes.novas(qsizetype(std::max<qsizetype>(5000, m_nomes.quantidade() / 10)));
    if (!alterados) return false;
    if (alterados->isEmpty()) return true;
    std::vector<TextosOrdenados<Nome>::Entrada> novos;
    const QList<qint64> ids = alterados->values();
    for (qsizetype i = 0; i < ids.size(); i += 500) {
        QStringList marcas;
        QVariantList valores;
        for (qint64 id : ids.mid(i, 500)) {
            marcas << QStringLiteral("?");
            valores << int(id);
        }
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE ID_CLIFOR IN (") +
                                         marcas.join(QStringLiteral(", ")) +
                                         QStringLiteral(") AND NOME IS NOT NULL AND (STATUS IS NULL OR STATUS <> 'E')"),
                                     valores);
        leNomesCliFor<Nome>(c, novos);
    }
    m_nomes.aplica(*alterados, std::move(novos));
    return true;
}

QList<int> IndiceNomesCliFor::Procura(const QStringList& termos, bool todos, const QString& tipo, int categoriaInativa,
                                      bool somenteDesativados, int limite)
{
    atualiza();
    const QChar t = tipo.isEmpty() ? QLatin1Char('A') : tipo.at(0);
    auto aceita = [&](const Nome& n) {
        if (n.tipo != QLatin1Char('A') && n.tipo != t) return false;
        return categoriaInativa <= 0 || (n.categoria == categoriaInativa) == somenteDesativados;
    };
    QList<int> ids;
    for (const Nome& n : m_nomes.Procura(termos, todos, aceita, limite)) ids << n.id;
    return ids;
}
