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

qint64 AlteracoesRegistradas::inicioDaLeitura(qint64 ultima) { return ultima - MargemAlteracoesRegistradas; }

std::optional<QSet<qint64>> AlteracoesRegistradas::novas(const Registradas& lidas, qsizetype limite)
{
    QSet<qint64> alterados;
    QList<qint64> tomadas;
    qint64 ultima = m_ultima;
    for (const auto& [versao, chave] : lidas) {
        if (versao <= m_ultima - MargemAlteracoesRegistradas || m_tomadas.contains(versao)) continue;
        ultima = std::max(ultima, versao);
        tomadas << versao;
        alterados.insert(chave);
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

namespace {

// The last changes up to `ultima` (within the margin), the latest first: what marks a position.
AlteracoesRegistradas::Registradas marcasDe(AlteracoesRegistradas::Registradas lidas, qint64 ultima)
{
    lidas.removeIf([ultima](const auto& l) { return l.first > ultima || l.first <= ultima - MargemAlteracoesRegistradas; });
    std::sort(lidas.begin(), lidas.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (lidas.size() > MarcasAlteracoesRegistradas) lidas.resize(MarcasAlteracoesRegistradas);
    return lidas;
}

} // namespace

AlteracoesRegistradas::Posicao AlteracoesRegistradas::posicao(const QSqlDatabase& banco) const
{
    // Within the margin: the table's index reads only those rows.
    QSqlQuery q = ExecutaSql(banco, QStringLiteral("SELECT VERSAO, %1 FROM %2 WHERE VERSAO <= ? AND VERSAO > ?").arg(m_chave, m_tabela),
                             {m_ultima, inicioDaLeitura(m_ultima)});
    Registradas lidas;
    while (q.next()) lidas.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    return {m_ultima, m_tomadas.values(), marcasDe(std::move(lidas), m_ultima)};
}

bool AlteracoesRegistradas::retoma(const Posicao& p, const Registradas& lidas)
{
    if (marcasDe(lidas, p.ultima) != p.marcas) return false;
    m_ultima = p.ultima;
    m_tomadas = QSet<qint64>(p.tomadas.begin(), p.tomadas.end());
    return true;
}

QDataStream& operator<<(QDataStream& s, const AlteracoesRegistradas::Posicao& p) { return s << p.ultima << p.tomadas << p.marcas; }

QDataStream& operator>>(QDataStream& s, AlteracoesRegistradas::Posicao& p) { return s >> p.ultima >> p.tomadas >> p.marcas; }
