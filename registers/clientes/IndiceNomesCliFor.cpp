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
    m_textos.limpa();
    m_versao = -1;
}

namespace {

// A record as read from the register, before it takes its place in the text.
struct NomeLidoCliFor {
    int id;
    QChar tipo;
    int categoria;
    QString nome;
};

NomeLidoCliFor nomeLidoCliFor(const QSqlQuery& q)
{
    return {q.value(0).toInt(), q.value(1).toString().trimmed().front(), q.value(2).toInt(), ChaveBusca(q.value(3).toString())};
}

// The index order: the name as ChaveBusca writes it (the database's order of names, case and
// accents ignored), ties by key.
bool antesNaOrdemDosNomes(QStringView a, int idA, QStringView b, int idB)
{
    const int c = a.compare(b, Qt::CaseSensitive);
    return c != 0 ? c < 0 : idA < idB;
}

void ordenaNomesLidos(std::vector<NomeLidoCliFor>& nomes)
{
    std::sort(nomes.begin(), nomes.end(),
              [](const NomeLidoCliFor& a, const NomeLidoCliFor& b) { return antesNaOrdemDosNomes(a.nome, a.id, b.nome, b.id); });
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
    std::vector<NomeLidoCliFor> lidos;
    QSqlQuery q(dmSYS->SQLConn);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE NOME IS NOT NULL "
                          "AND (STATUS IS NULL OR STATUS <> 'E')"));
    while (q.next()) lidos.push_back(nomeLidoCliFor(q));
    ordenaNomesLidos(lidos);
    std::vector<Nome> nomes;
    nomes.reserve(lidos.size());
    TextosIndexados textos;
    qsizetype tamanho = 0;
    for (const NomeLidoCliFor& l : lidos) tamanho += l.nome.size();
    textos.reserva(qsizetype(lidos.size()), tamanho);
    for (const NomeLidoCliFor& l : lidos) {
        nomes.push_back({l.id, l.tipo, l.categoria});
        textos.acrescenta(l.nome);
    }
    m_nomes = std::move(nomes);
    m_textos = std::move(textos);
    m_versao = versao;
    m_banco = banco;
}

bool IndiceNomesCliFor::atualizaAlterados()
{
    // The records changed since the last update, as they are now: a record removed or marked
    // deleted leaves the index, the others take their place by name. Many changes (an import):
    // reading everything again costs no more.
    const std::optional<QSet<qint64>> mudados = m_alteracoes.novas(qsizetype(std::max<size_t>(5000, m_nomes.size() / 10)));
    if (!mudados) return false;
    QSet<int> alterados;
    for (qint64 id : *mudados) alterados.insert(int(id));
    if (!alterados.isEmpty()) {
        std::vector<NomeLidoCliFor> novos;
        const QList<int> ids = alterados.values();
        for (qsizetype i = 0; i < ids.size(); i += 500) {
            const QList<int> parte = ids.mid(i, 500);
            QStringList marcas;
            QVariantList valores;
            for (int id : parte) {
                marcas << QStringLiteral("?");
                valores << id;
            }
            QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE ID_CLIFOR IN (") +
                                             marcas.join(QStringLiteral(", ")) +
                                             QStringLiteral(") AND NOME IS NOT NULL AND (STATUS IS NULL OR STATUS <> 'E')"),
                                         valores);
            while (c.next()) novos.push_back(nomeLidoCliFor(c));
        }
        ordenaNomesLidos(novos);
        // The text laid out again in the new order: the unchanged names copied, the changed ones
        // placed among them.
        std::vector<Nome> nomes;
        nomes.reserve(m_nomes.size() + novos.size());
        TextosIndexados textos;
        textos.reserva(qsizetype(m_nomes.size() + novos.size()), m_textos.caracteres() + 64 * qsizetype(novos.size()));
        auto acrescenta = [&](const Nome& registro, QStringView nome) {
            nomes.push_back(registro);
            textos.acrescenta(nome);
        };
        auto n = novos.begin();
        for (size_t i = 0; i < m_nomes.size(); ++i) {
            const Nome& atual = m_nomes[i];
            if (alterados.contains(atual.id)) continue;
            const QStringView nomeAtual = m_textos.texto(qsizetype(i));
            for (; n != novos.end() && antesNaOrdemDosNomes(n->nome, n->id, nomeAtual, atual.id); ++n)
                acrescenta({n->id, n->tipo, n->categoria}, n->nome);
            acrescenta(atual, nomeAtual);
        }
        for (; n != novos.end(); ++n) acrescenta({n->id, n->tipo, n->categoria}, n->nome);
        m_nomes = std::move(nomes);
        m_textos = std::move(textos);
    }
    return true;
}

QList<int> IndiceNomesCliFor::Procura(const QStringList& termos, bool todos, const QString& tipo, int categoriaInativa,
                                      bool somenteDesativados, int limite)
{
    atualiza();
    const QChar t = tipo.isEmpty() ? QLatin1Char('A') : tipo.at(0);
    auto aceita = [&](qsizetype i) {
        const Nome& n = m_nomes[size_t(i)];
        if (n.tipo != QLatin1Char('A') && n.tipo != t) return false;
        return categoriaInativa <= 0 || (n.categoria == categoriaInativa) == somenteDesativados;
    };
    QList<int> ids;
    for (qsizetype i : m_textos.Procura(termos, todos, aceita, limite)) ids << m_nomes[size_t(i)].id;
    return ids;
}
