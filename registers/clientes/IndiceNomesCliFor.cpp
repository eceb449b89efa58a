#include "registers/clientes/IndiceNomesCliFor.h"

#include "platform/core/Texto.h"

#include "framework/dmSYS.h"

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

void IndiceNomesCliFor::atualiza()
{
    const QString banco = dmSYS->SQLConn.connectionName() + QLatin1Char('|') + dmSYS->SQLConn.databaseName();
    QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT GEN_ID(SEQ_CLF_NOMES, 0) FROM RDB$DATABASE"));
    const qint64 versao = v.next() ? v.value(0).toLongLong() : 0;
    if (versao == m_versao && banco == m_banco) return;
    std::vector<Nome> nomes;
    QSqlQuery q(dmSYS->SQLConn);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE NOME IS NOT NULL "
                          "AND (STATUS IS NULL OR STATUS <> 'E')"));
    while (q.next())
        nomes.push_back({q.value(0).toInt(), q.value(1).toString().trimmed().front(), q.value(2).toInt(),
                         ChaveBusca(q.value(3).toString())});
    // The database's order of names (case and accents ignored), ties by key.
    std::sort(nomes.begin(), nomes.end(), [](const Nome& a, const Nome& b) {
        const int c = QString::compare(a.nome, b.nome, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    m_nomes = std::move(nomes);
    m_versao = versao;
    m_banco = banco;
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
