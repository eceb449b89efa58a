/*
 * Searches CLF_CLIFOR names through an index held in IndiceGuardado, to which Forma supplies the
 * queries, the row conversion and the byte layout. One shared instance serves the program, its
 * preparation registered as a start-up action. Chaves filters the matches by type and category and
 * hands out keys in batches; Procura drains that same list into plain ids.
 */
#include "registers/clientes/IndiceNomesCliFor.h"

#include "framework/formPrincipal.h"

#include <algorithm>
#include <limits>
#include <memory>

IndiceNomesCliFor& IndiceNomesCliFor::instancia()
{
    static IndiceNomesCliFor i;
    return i;
}

namespace {

// The main program begins reading the index once the user is in (its main window's start-up work),
// so that a search typed in the first seconds finds it ready or nearly; the search window joins
// the read under way.
const bool lidoAoEntrar = (TformPrincipal::RegistraAcaoInicial([](TformPrincipal&) { IndiceNomesCliFor::instancia().Prepara(); }), true);

} // namespace

QString IndiceNomesCliFor::Forma::NomeArquivo() { return QStringLiteral("nomes-clifor"); }
QString IndiceNomesCliFor::Forma::Tabela() { return QStringLiteral("CLF_NOMES_ALTERADOS"); }
QString IndiceNomesCliFor::Forma::Chave() { return QStringLiteral("ID_CLIFOR"); }
QString IndiceNomesCliFor::Forma::SqlVersao() { return QStringLiteral("SELECT GEN_ID(SEQ_CLF_NOMES, 0) FROM RDB$DATABASE"); }

QString IndiceNomesCliFor::Forma::SqlTodos()
{
    return QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE NOME IS NOT NULL "
                          "AND (STATUS IS NULL OR STATUS <> 'E')");
}

// The range can be appended because SqlTodos ends in its WHERE clause with the STATUS alternatives
// in parentheses; without them AND would bind to the last one alone.
QString IndiceNomesCliFor::Forma::SqlTodosEntre()
{
    return SqlTodos() + QStringLiteral(" AND ID_CLIFOR BETWEEN CAST(? AS BIGINT) AND CAST(? AS BIGINT)");
}

QString IndiceNomesCliFor::Forma::SqlChaveSeguinte()
{
    return QStringLiteral("SELECT MIN(ID_CLIFOR) FROM CLF_CLIFOR WHERE ID_CLIFOR >= CAST(? AS BIGINT)");
}

// The NOME and STATUS tests sit in the join, not in WHERE, so a changed key whose record is gone,
// unnamed or marked 'E' still returns a row, with nulls in the C columns.
QString IndiceNomesCliFor::Forma::SqlAlterados()
{
    return QStringLiteral("SELECT A.VERSAO, A.ID_CLIFOR, C.ID_CLIFOR, C.TIPO, C.CODCATEGORIA, C.NOME FROM CLF_NOMES_ALTERADOS A "
                          "LEFT JOIN CLF_CLIFOR C ON A.VERSAO > ? AND C.ID_CLIFOR = A.ID_CLIFOR AND C.NOME IS NOT NULL "
                          "AND (C.STATUS IS NULL OR C.STATUS <> 'E') WHERE A.VERSAO > ?");
}

IndiceNomesCliFor::Nome IndiceNomesCliFor::Forma::registro(const QVector<QVariant>& linha)
{
    return {linha[0].toInt(), linha[1].toString().trimmed().front(), linha[2].toInt()};
}

// Writes by column: ids, then types, then categories, at 4, 2 and 4 bytes in the machine's byte
// order, so three records take 12 + 6 + 12 = 30 bytes.
void IndiceNomesCliFor::Forma::escreve(const std::vector<Registro>& registros, QByteArray& bytes)
{
    for (const Registro& r : registros) {
        const qint32 id = r.id;
        bytes.append(reinterpret_cast<const char*>(&id), 4);
    }
    for (const Registro& r : registros) {
        const char16_t tipo = r.tipo.unicode();
        bytes.append(reinterpret_cast<const char*>(&tipo), 2);
    }
    for (const Registro& r : registros) {
        const qint32 categoria = r.categoria;
        bytes.append(reinterpret_cast<const char*>(&categoria), 4);
    }
}

QString IndiceNomesCliFor::Arquivo() { return IndiceGuardado<Forma>::Arquivo(); }

ListaChaves IndiceNomesCliFor::Chaves(const QStringList& termos, bool todos, const QString& tipo, int categoriaInativa,
                                      bool somenteDesativados, int limite)
{
    // An empty tipo becomes 'A' and so admits only type 'A' records, which pass for any other tipo
    // too.
    const QChar t = tipo.isEmpty() ? QLatin1Char('A') : tipo.at(0);
    auto aceita = [t, categoriaInativa, somenteDesativados](const Nome& n) {
        if (n.tipo != QLatin1Char('A') && n.tipo != t) return false;
        // With categoriaInativa 7, category 7 passes only if somenteDesativados is true, category
        // 3 only if it is false; 0 or less turns the test off.
        return categoriaInativa <= 0 || (n.categoria == categoriaInativa) == somenteDesativados;
    };
    auto achados = std::make_shared<IndiceGuardado<Forma>::Achados>(m_indice.Busca(termos, todos, aceita));
    // Shared so that the count survives this call and carries over between batches: limit 50 asked
    // for 30 at a time allows 30, 20, then 0.
    auto restam = std::make_shared<qsizetype>(limite > 0 ? limite : std::numeric_limits<qsizetype>::max());
    return ListaChaves([achados, restam](qsizetype n, QList<qint64>& destino) {
        for (const Nome& r : achados->proximos(std::min(n, *restam))) destino << r.id;
        *restam -= std::min(n, *restam);
    });
}

QList<int> IndiceNomesCliFor::Procura(const QStringList& termos, bool todos, const QString& tipo, int categoriaInativa,
                                      bool somenteDesativados, int limite)
{
    QList<int> ids;
    for (qint64 id : Chaves(termos, todos, tipo, categoriaInativa, somenteDesativados, limite).todas()) ids << int(id);
    return ids;
}
