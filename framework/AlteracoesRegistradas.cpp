#include "framework/AlteracoesRegistradas.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// How far below the last change taken the changes are read again.
constexpr qint64 MargemAlteracoesRegistradas = 1000;
// How many of the last changes mark a position.
constexpr int MarcasAlteracoesRegistradas = 16;

} // namespace

AlteracoesRegistradas::AlteracoesRegistradas(const QString& tabela, const QString& chave) : m_tabela(tabela), m_chave(chave) {}

void AlteracoesRegistradas::recomeca()
{
    recomeca(dmSYS->SQLConn);
}

void AlteracoesRegistradas::recomeca(const QSqlDatabase& banco)
{
    // The changes within the margin that are already written down count as taken: the register,
    // read after this, holds them.
    QSqlQuery maior = ExecutaSql(banco, QStringLiteral("SELECT MAX(VERSAO) FROM ") + m_tabela);
    m_ultima = maior.next() ? maior.value(0).toLongLong() : 0;
    m_tomadas.clear();
    QSqlQuery u = ExecutaSql(banco, QStringLiteral("SELECT VERSAO FROM %1 WHERE VERSAO > ?").arg(m_tabela), {m_ultima - MargemAlteracoesRegistradas});
    while (u.next()) {
        const qint64 versao = u.value(0).toLongLong();
        m_ultima = std::max(m_ultima, versao);
        m_tomadas.insert(versao);
    }
}

std::optional<QSet<qint64>> AlteracoesRegistradas::novas(qsizetype limite)
{
    return novas(dmSYS->SQLConn, limite);
}

std::optional<QSet<qint64>> AlteracoesRegistradas::novas(const QSqlDatabase& banco, qsizetype limite)
{
    QSqlQuery q = ExecutaSql(banco, QStringLiteral("SELECT VERSAO, %1 FROM %2 WHERE VERSAO > ?").arg(m_chave, m_tabela),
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
    m_primeiraNova = tomadas.isEmpty() ? ultima : *std::min_element(tomadas.begin(), tomadas.end());
    for (auto it = m_tomadas.begin(); it != m_tomadas.end();)
        it = *it <= ultima - MargemAlteracoesRegistradas ? m_tomadas.erase(it) : std::next(it);
    m_ultima = ultima;
    return alterados;
}

QList<QPair<qint64, qint64>> AlteracoesRegistradas::marcas(const QSqlDatabase& banco) const
{
    // Within the margin: the table's index reads only those rows.
    QSqlQuery q = ExecutaSql(banco, QStringLiteral("SELECT FIRST %1 VERSAO, %2 FROM %3 WHERE VERSAO <= ? AND VERSAO > ? ORDER BY VERSAO DESC")
                                        .arg(MarcasAlteracoesRegistradas)
                                        .arg(m_chave, m_tabela),
                             {m_ultima, m_ultima - MargemAlteracoesRegistradas});
    QList<QPair<qint64, qint64>> m;
    while (q.next()) m.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    return m;
}

AlteracoesRegistradas::Posicao AlteracoesRegistradas::posicao(const QSqlDatabase& banco) const
{
    return {m_ultima, m_tomadas.values(), marcas(banco)};
}

bool AlteracoesRegistradas::retoma(const QSqlDatabase& banco, const Posicao& p)
{
    AlteracoesRegistradas r(m_tabela, m_chave);
    r.m_ultima = p.ultima;
    if (r.marcas(banco) != p.marcas) return false;
    for (qint64 v : p.tomadas) r.m_tomadas.insert(v);
    m_ultima = r.m_ultima;
    m_tomadas = std::move(r.m_tomadas);
    return true;
}

QDataStream& operator<<(QDataStream& s, const AlteracoesRegistradas::Posicao& p) { return s << p.ultima << p.tomadas << p.marcas; }

QDataStream& operator>>(QDataStream& s, AlteracoesRegistradas::Posicao& p) { return s >> p.ultima >> p.tomadas >> p.marcas; }
