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
    m_nomes.clear();
    m_versao = -1;
}

namespace {

// The index order: the name as ChaveBusca writes it (the database's order of names, case and
// accents ignored), ties by key.
bool antesNaOrdemDosNomes(const QString& a, int idA, const QString& b, int idB)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c != 0 ? c < 0 : idA < idB;
}

// Changes are re-read from this many numbers below the last one read: a workstation's change whose
// transaction drew its number earlier but committed later is still taken.
constexpr qint64 MargemNomesAlterados = 1000;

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
    // Read whole: the last change written down first, so that a change made while it is read is
    // taken again by the next update.
    QSqlQuery u = dmSYS->Executa(QStringLiteral("SELECT MAX(VERSAO) FROM CLF_NOMES_ALTERADOS"));
    const qint64 ultima = u.next() ? u.value(0).toLongLong() : 0;
    std::vector<Nome> nomes;
    QSqlQuery q(dmSYS->SQLConn);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE NOME IS NOT NULL "
                          "AND (STATUS IS NULL OR STATUS <> 'E')"));
    while (q.next())
        nomes.push_back({q.value(0).toInt(), q.value(1).toString().trimmed().front(), q.value(2).toInt(),
                         ChaveBusca(q.value(3).toString())});
    std::sort(nomes.begin(), nomes.end(), [](const Nome& a, const Nome& b) { return antesNaOrdemDosNomes(a.nome, a.id, b.nome, b.id); });
    m_nomes = std::move(nomes);
    m_versao = versao;
    m_banco = banco;
    m_ultimaAlteracao = ultima;
}

bool IndiceNomesCliFor::atualizaAlterados()
{
    // The records written down since the last update (and a margin below it), as they are now: a
    // record removed or marked deleted leaves the index, the others take their place by name.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT A.VERSAO, A.ID_CLIFOR, C.TIPO, C.CODCATEGORIA, C.NOME, C.STATUS "
                                                "FROM CLF_NOMES_ALTERADOS A LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = A.ID_CLIFOR "
                                                "WHERE A.VERSAO > ?"),
                                 {m_ultimaAlteracao - MargemNomesAlterados});
    QSet<int> alterados;
    std::vector<Nome> novos;
    qint64 ultima = m_ultimaAlteracao;
    while (q.next()) {
        ultima = std::max(ultima, q.value(0).toLongLong());
        const int id = q.value(1).toInt();
        if (alterados.contains(id)) continue;
        alterados.insert(id);
        const bool existe = !q.value(4).isNull() && q.value(5).toString().trimmed() != QLatin1String("E");
        if (existe) novos.push_back({id, q.value(2).toString().trimmed().front(), q.value(3).toInt(), ChaveBusca(q.value(4).toString())});
        // Many changes (an import): reading everything again costs no more.
        if (size_t(alterados.size()) > std::max<size_t>(5000, m_nomes.size() / 10)) return false;
    }
    if (alterados.isEmpty()) return true;
    std::sort(novos.begin(), novos.end(), [](const Nome& a, const Nome& b) { return antesNaOrdemDosNomes(a.nome, a.id, b.nome, b.id); });
    std::vector<Nome> nomes;
    nomes.reserve(m_nomes.size() + novos.size());
    auto n = novos.begin();
    for (Nome& atual : m_nomes) {
        if (alterados.contains(atual.id)) continue;
        while (n != novos.end() && antesNaOrdemDosNomes(n->nome, n->id, atual.nome, atual.id)) nomes.push_back(std::move(*n++));
        nomes.push_back(std::move(atual));
    }
    while (n != novos.end()) nomes.push_back(std::move(*n++));
    m_nomes = std::move(nomes);
    m_ultimaAlteracao = ultima;
    return true;
}

QList<int> IndiceNomesCliFor::Procura(const std::function<bool(const QString&)>& casa, const QString& tipo,
                                      int categoriaInativa, bool somenteDesativados, int limite)
{
    atualiza();
    QList<int> ids;
    const QChar t = tipo.isEmpty() ? QLatin1Char('A') : tipo.at(0);
    for (const Nome& n : m_nomes) {
        if (n.tipo != QLatin1Char('A') && n.tipo != t) continue;
        if (categoriaInativa > 0 && (n.categoria == categoriaInativa) != somenteDesativados) continue;
        if (!casa(n.nome)) continue;
        ids << n.id;
        if (limite > 0 && ids.size() >= limite) break;
    }
    return ids;
}
