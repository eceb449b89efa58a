#include "framework/AlteracoesRegistradas.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// How far below the last change taken the changes are read again.
constexpr qint64 MargemAlteracoesRegistradas = 1000;

} // namespace

AlteracoesRegistradas::AlteracoesRegistradas(const QString& tabela, const QString& chave) : m_tabela(tabela), m_chave(chave) {}

void AlteracoesRegistradas::recomeca()
{
    recomeca(dmSYS->SQLConn);
}

void AlteracoesRegistradas::recomeca(const QSqlDatabase& banco)
{
    QSqlQuery u = ExecutaSql(banco, QStringLiteral("SELECT MAX(VERSAO) FROM ") + m_tabela);
    m_ultima = u.next() ? u.value(0).toLongLong() : 0;
    m_tomadas.clear();
}

std::optional<QSet<qint64>> AlteracoesRegistradas::novas(qsizetype limite)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VERSAO, %1 FROM %2 WHERE VERSAO > ?").arg(m_chave, m_tabela),
                                 {m_ultima - MargemAlteracoesRegistradas});
    QSet<qint64> alterados;
    QList<qint64> tomadas;
    qint64 ultima = m_ultima;
    while (q.next()) {
        const qint64 versao = q.value(0).toLongLong();
        if (m_tomadas.contains(versao)) continue;
        ultima = std::max(ultima, versao);
        tomadas << versao;
        alterados.insert(q.value(1).toLongLong());
        if (alterados.size() > limite) return std::nullopt;
    }
    // The changes taken, kept while they are within the margin: read again, they are passed over.
    for (qint64 v : tomadas) m_tomadas.insert(v);
    for (auto it = m_tomadas.begin(); it != m_tomadas.end();)
        it = *it <= ultima - MargemAlteracoesRegistradas ? m_tomadas.erase(it) : std::next(it);
    m_ultima = ultima;
    return alterados;
}
