#pragma once
// Builds the statements that windows compose at run time (numbered lines replaced, conditions
// appended from what the user typed or picked, a clicked column as the order) out of fixed SQL
// text, values bound as ":NAME" parameters, and column names checked against a fixed list.
// Nothing the user types ever becomes SQL text.

#include "platform/data/ListaChaves.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class ConsultaSql {
public:
    enum class Busca { ComecaCom, Contem };

    ConsultaSql() = default;
    explicit ConsultaSql(const QString& textoFixo);
    // The statement as numbered lines (the design text of a query, line 0 first).
    static ConsultaSql deLinhas(const QStringList& linhas);

    // Replaces line n (0-based) with fixed text; the text's ":NAME" markers take `valores`.
    ConsultaSql& linha(int n, const QString& textoFixo, const QVariantMap& valores = {});
    // Appends a fixed condition: " WHERE (...)" or " AND (...)" before any GROUP BY/ORDER BY.
    ConsultaSql& onde(const QString& condicaoFixa, const QVariantMap& valores = {});
    // Binds one value.
    ConsultaSql& valor(const QString& nome, const QVariant& v);
    // A text search on a column from `permitidas`: case-insensitive, the text taken literally
    // (quotes, "%" and "_" are plain characters). Empty text adds nothing.
    ConsultaSql& buscaTexto(const QString& coluna, const QStringList& permitidas, const QString& texto,
                            Busca modo = Busca::ComecaCom);
    // Replaces the ORDER BY with columns from `permitidas` (a column may be "NOME DESC").
    ConsultaSql& ordem(const QStringList& colunas, const QStringList& permitidas);
    ConsultaSql& ordem(const QString& coluna, const QStringList& permitidas) { return ordem(QStringList{coluna}, permitidas); }

    // The rows of these keys, in this order: the statement holds the keys' place as ":CHAVES"
    // (e.g. "WHERE CODIGO IN (:CHAVES) AND ..."), `campo` is the result column of the key, and
    // the dataset reads the rows a packet of keys at a time (a key the statement does not return
    // is left out). For lists whose order and selection were found outside the database; the keys
    // may be found as the list is read.
    ConsultaSql& porChaves(const QString& campo, const ListaChaves& chaves);
    bool lidaPorChaves() const { return !m_campoChave.isEmpty(); }
    const QString& campoChave() const { return m_campoChave; }
    const ListaChaves& chaves() const { return m_chaves; }

    QString texto() const { return m_linhas.join(QLatin1Char('\n')); }
    const QStringList& linhas() const { return m_linhas; }
    const QVariantMap& valores() const { return m_valores; }

    // A column name from `permitidas` (case-insensitive, returned as listed); throws ErroDados
    // "Coluna não permitida: X" otherwise.
    static QString colunaPermitida(const QString& coluna, const QStringList& permitidas);

    // The table a statement reads, upper case (a quoted name as written): the first named after the
    // statement's own FROM, not a sub-select's (of its select list or its conditions); where that
    // FROM reads a derived table, the one its statement reads, and so on; in joins, the first.
    // Texts and quoted names are not looked into. Empty without a FROM.
    static QString tabelaLida(const QString& sql);

private:
    // Index in the joined text where appended conditions go, and whether a WHERE exists.
    void localizaClausulas(int& posCorte, bool& temWhere) const;
    QStringList m_linhas;
    QVariantMap m_valores;
    int m_contador = 0;
    QString m_campoChave;
    ListaChaves m_chaves;
};
