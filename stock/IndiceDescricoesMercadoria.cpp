/*
 * Gives the generic index IndiceGuardado the SQL and record layout for product descriptions, and
 * turns its search results into product ids. Chaves runs the search and hands the ids over in
 * portions; Procura takes the whole list from it. All callers share the one instance, which the
 * start-up action also prepares.
 */
#include "stock/IndiceDescricoesMercadoria.h"

#include "framework/formPrincipal.h"

#include <memory>

IndiceDescricoesMercadoria& IndiceDescricoesMercadoria::instancia()
{
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised.
    static IndiceDescricoesMercadoria i;
    return i;
}

namespace {

// The main program begins reading the index once the user is in (its main window's start-up work),
// so that a search typed in the first seconds finds it ready or nearly; the search window joins
// the read under way.
const bool lidoAoEntrar = (TformPrincipal::RegistraAcaoInicial([](TformPrincipal&) { IndiceDescricoesMercadoria::instancia().Prepara(); }), true);

} // namespace

QString IndiceDescricoesMercadoria::Forma::NomeArquivo() { return QStringLiteral("descricoes-mercadoria"); }
QString IndiceDescricoesMercadoria::Forma::Tabela() { return QStringLiteral("EST_DESCRICOES_ALTERADAS"); }
QString IndiceDescricoesMercadoria::Forma::Chave() { return QStringLiteral("ID_MERCADORIA"); }
// A step of 0 reads the sequence without moving it; any other step would itself look like a change
// of descriptions.
QString IndiceDescricoesMercadoria::Forma::SqlVersao() { return QStringLiteral("SELECT GEN_ID(SEQ_EST_DESCRICOES, 0) FROM RDB$DATABASE"); }

// Products with a description (the others are never found).
QString IndiceDescricoesMercadoria::Forma::SqlTodos()
{
    return QStringLiteral("SELECT ID_MERCADORIA, DESCRICAO FROM EST_MERCADORIA WHERE DESCRICAO IS NOT NULL");
}

QString IndiceDescricoesMercadoria::Forma::SqlTodosEntre()
{
    // The condition can be appended because SqlTodos ends inside its WHERE. Both ends of the range
    // are included.
    return SqlTodos() + QStringLiteral(" AND ID_MERCADORIA BETWEEN CAST(? AS BIGINT) AND CAST(? AS BIGINT)");
}

QString IndiceDescricoesMercadoria::Forma::SqlChaveSeguinte()
{
    // Jumps over gaps in the ids; the result is NULL when no product is left at or above the given
    // id.
    return QStringLiteral("SELECT MIN(ID_MERCADORIA) FROM EST_MERCADORIA WHERE ID_MERCADORIA >= CAST(? AS BIGINT)");
}

QString IndiceDescricoesMercadoria::Forma::SqlAlterados()
{
    // A product deleted or left without a description still returns its row, with the M columns
    // NULL, so its removal can be noticed. The test on M.DESCRICAO must stay in the ON: in the
    // WHERE it would drop those rows. The version is bound twice.
    return QStringLiteral("SELECT A.VERSAO, A.ID_MERCADORIA, M.ID_MERCADORIA, M.DESCRICAO FROM EST_DESCRICOES_ALTERADAS A "
                          "LEFT JOIN EST_MERCADORIA M ON A.VERSAO > ? AND M.ID_MERCADORIA = A.ID_MERCADORIA AND M.DESCRICAO IS NOT NULL "
                          "WHERE A.VERSAO > ?");
}

IndiceDescricoesMercadoria::Produto IndiceDescricoesMercadoria::Forma::registro(const QVector<QVariant>& linha)
{
    return {linha[0].toLongLong()};
}

void IndiceDescricoesMercadoria::Forma::escreve(const std::vector<Registro>& registros, QByteArray& bytes)
{
    // Must stay in step with le and BytesPorRegistro: le reads record 2 from byte 16. The bytes
    // are in the machine's own order.
    for (const Registro& r : registros) bytes.append(reinterpret_cast<const char*>(&r.id), 8);
}

QString IndiceDescricoesMercadoria::Arquivo() { return IndiceGuardado<Forma>::Arquivo(); }

ListaChaves IndiceDescricoesMercadoria::Chaves(const QStringList& termos, bool todos)
{
    // The results are held by a shared pointer because the list calls the function after this
    // method has returned; each call takes the next portion.
    auto achados = std::make_shared<IndiceGuardado<Forma>::Achados>(m_indice.Busca(termos, todos, [](const Produto&) { return true; }));
    return ListaChaves([achados](qsizetype n, QList<qint64>& destino) {
        for (const Produto& p : achados->proximos(n)) destino << p.id;
    });
}

QList<qint64> IndiceDescricoesMercadoria::Procura(const QStringList& termos, bool todos) { return Chaves(termos, todos).todas(); }
