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

void AlteracoesRegistradas::recomeca(const QSqlDatabase& banco, qint64 versao)
{
    // The changes within the margin that are already written down count as taken: the register,
    // read after this, holds them.
    // The greatest version written down: when any lies within the margin below the sequence's
    // value, the greatest is there (rows are only ever added), found by the table's index; else
    // the whole table is asked (its index gives no greatest value).
    QVariant maior;
    if (versao >= 0) {
        QSqlQuery perto = ExecutaSql(banco, QStringLiteral("SELECT MAX(VERSAO) FROM %1 WHERE VERSAO > ?").arg(m_tabela),
                                     {versao - MargemAlteracoesRegistradas});
        if (perto.next()) maior = perto.value(0);
    }
    if (maior.isNull()) {
        QSqlQuery todas = ExecutaSql(banco, QStringLiteral("SELECT MAX(VERSAO) FROM ") + m_tabela);
        if (todas.next()) maior = todas.value(0);
    }
    m_ultima = maior.toLongLong();
    m_tomadas.clear();
    QSqlQuery u = ExecutaSql(banco, QStringLiteral("SELECT VERSAO FROM %1 WHERE VERSAO > ?").arg(m_tabela), {m_ultima - MargemAlteracoesRegistradas});
    while (u.next()) {
        const qint64 versao = u.value(0).toLongLong();
        m_ultima = std::max(m_ultima, versao);
        m_tomadas.insert(versao);
    }
}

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

AlteracoesRegistradas::Situacao AlteracoesRegistradas::situacao(const QSqlDatabase& banco, qint64 ultima, const QSet<qint64>& tomadas) const
{
    // One statement, the table's index reading only the rows within the margin; their count and
    // the sum of their versions, against those taken, tell whether one was written down late
    // (rows are only ever added).
    Situacao s;
    qint64 quantas = 0, soma = 0;
    PercorreSql(banco,
                QStringLiteral("SELECT FIRST %1 VERSAO, %2, COUNT(*) OVER (), SUM(VERSAO) OVER () FROM %3 WHERE VERSAO <= ? AND VERSAO > ? "
                               "ORDER BY VERSAO DESC")
                    .arg(MarcasAlteracoesRegistradas)
                    .arg(m_chave, m_tabela),
                {ultima, ultima - MargemAlteracoesRegistradas}, [&](const QVector<QVariant>& linha) {
                    s.marcas.append({linha[0].toLongLong(), linha[1].toLongLong()});
                    quantas = linha[2].toLongLong();
                    soma = linha[3].toLongLong();
                    return true;
                });
    s.inicio = escritaTarde(quantas, soma, ultima, tomadas) ? ultima - MargemAlteracoesRegistradas : ultima;
    return s;
}

bool AlteracoesRegistradas::escritaTarde(qint64 quantas, qint64 soma, qint64 ultima, const QSet<qint64>& tomadas)
{
    qint64 quantasTomadas = 0, somaTomadas = 0;
    for (qint64 v : tomadas)
        if (v <= ultima && v > ultima - MargemAlteracoesRegistradas) {
            ++quantasTomadas;
            somaTomadas += v;
        }
    return quantas != quantasTomadas || soma != somaTomadas;
}

std::optional<qint64> AlteracoesRegistradas::inicioDaLeitura(const QSqlDatabase& banco) const
{
    // The changes from the margin on counted by the table's index (only those rows are read): those
    // within the margin as `situacao` counts them, and those above the last change taken.
    qint64 quantas = 0, soma = 0, acima = 0;
    PercorreSql(banco,
                QStringLiteral("SELECT COUNT(*), SUM(IIF(VERSAO <= ?, VERSAO, 0)), SUM(IIF(VERSAO > ?, 1, 0)) FROM %1 WHERE VERSAO > ?").arg(m_tabela),
                {m_ultima, m_ultima, m_ultima - MargemAlteracoesRegistradas}, [&](const QVector<QVariant>& linha) {
                    acima = linha[2].toLongLong();
                    quantas = linha[0].toLongLong() - acima;
                    soma = linha[1].toLongLong();
                    return true;
                });
    if (escritaTarde(quantas, soma, m_ultima, m_tomadas)) return m_ultima - MargemAlteracoesRegistradas;
    if (acima > 0) return m_ultima;
    return std::nullopt;
}

AlteracoesRegistradas::Posicao AlteracoesRegistradas::posicao(const QSqlDatabase& banco) const
{
    return {m_ultima, m_tomadas.values(), situacao(banco, m_ultima, m_tomadas).marcas};
}

std::optional<qint64> AlteracoesRegistradas::retoma(const QSqlDatabase& banco, const Posicao& p)
{
    const QSet<qint64> tomadas(p.tomadas.begin(), p.tomadas.end());
    const Situacao s = situacao(banco, p.ultima, tomadas);
    if (s.marcas != p.marcas) return std::nullopt;
    m_ultima = p.ultima;
    m_tomadas = tomadas;
    return s.inicio;
}

QDataStream& operator<<(QDataStream& s, const AlteracoesRegistradas::Posicao& p) { return s << p.ultima << p.tomadas << p.marcas; }

QDataStream& operator>>(QDataStream& s, AlteracoesRegistradas::Posicao& p) { return s >> p.ultima >> p.tomadas >> p.marcas; }
