/*
 * Edits SQL kept as a list of lines, with the bound values in a separate map. Most edits join the
 * lines, find the place to change and split the result again. Keywords are searched in a blanked
 * copy of the text whose positions match the original, so an index found in one cuts the other.
 * User text goes only into the value map, and column names are replaced by their entry in the
 * permitted list. Since onde and ordem split the text anew, replace lines by number before calling
 * them.
 */
#include "platform/data/ConsultaSql.h"

#include "platform/data/ErroDados.h"

#include <QRegularExpression>

namespace {

// The text in upper case with what is inside string literals and quoted names blanked out (the
// quotes kept, every character in its place), so keywords are found only in SQL.
QString semLiterais(const QString& s)
{
    QString r = s;
    QChar aspas;   // the quote of the literal or name being read, none outside them
    for (int i = 0; i < r.size(); ++i) {
        if (aspas.isNull()) {
            if (r[i] == QLatin1Char('\'') || r[i] == QLatin1Char('"')) aspas = r[i];
        } else if (r[i] == aspas) {
            // A doubled quote closes the literal and reopens it at the next character, so the
            // content of 'A''B' is blanked on both sides.
            aspas = QChar();
        } else {
            r[i] = QLatin1Char(' ');
        }
    }
    return r.toUpper();
}

// Position of a top-level keyword (outside parentheses), last occurrence; -1 when absent.
int posicaoPalavra(const QString& limpo, const QString& palavra)
{
    // The keyword is a piece of regular expression, which lets GROUP and BY be separated by any
    // run of spaces or line breaks.
    QRegularExpression re(QStringLiteral("\\b") + palavra + QStringLiteral("\\b"));
    int achado = -1;
    auto it = re.globalMatch(limpo);
    while (it.hasNext()) {
        auto m = it.next();
        int nivel = 0;
        for (int i = 0; i < m.capturedStart(); ++i) {
            if (limpo[i] == QLatin1Char('(')) ++nivel;
            else if (limpo[i] == QLatin1Char(')')) --nivel;
        }
        // Depth 0 means outside all parentheses. In "SELECT (SELECT X FROM Y WHERE A = 1) FROM Z
        // WHERE B = 2" the first WHERE is at depth 1 and is skipped, so the second is returned.
        if (nivel == 0) achado = int(m.capturedStart());
    }
    return achado;
}

bool letraDeNome(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Whether the word `palavra` stands at `i` of the blanked text.
bool palavraEm(const QString& limpo, int i, QLatin1String palavra)
{
    const int fim = i + int(palavra.size());
    return QStringView(limpo).mid(i).startsWith(palavra) && (i == 0 || !letraDeNome(limpo[i - 1])) &&
           (fim >= limpo.size() || !letraDeNome(limpo[fim]));
}

// Position of the FROM that opens the FROM clause of the statement in limpo[ini, fim): the first
// one outside parentheses (not a sub-select's, nor the one of EXTRACT(... FROM ...) or
// SUBSTRING(... FROM ...)) that does not follow DISTINCT (IS [NOT] DISTINCT FROM); -1 if none.
int fromDoComando(const QString& limpo, int ini, int fim)
{
    int nivel = 0;
    for (int i = ini; i < fim; ++i) {
        if (limpo[i] == QLatin1Char('(')) ++nivel;
        else if (limpo[i] == QLatin1Char(')')) --nivel;
        else if (nivel == 0 && palavraEm(limpo, i, QLatin1String("FROM"))) {
            int antes = i;
            while (antes > ini && limpo[antes - 1].isSpace()) --antes;
            // DISTINCT has 8 letters: after stepping back over the spaces before FROM, the word
            // ending there is compared. In "A IS DISTINCT FROM B" this FROM is passed over and the
            // search goes on.
            if (antes - 8 < ini || !palavraEm(limpo, antes - 8, QLatin1String("DISTINCT"))) return i;
        }
    }
    return -1;
}

} // namespace

QString ConsultaSql::tabelaLida(const QString& sql)
{
    const QString limpo = semLiterais(sql);
    int fim = int(limpo.size());
    int i = fromDoComando(limpo, 0, fim);
    if (i < 0) return {};
    i += 4;
    // Each turn either returns a name or goes one parenthesis deeper. For "SELECT * FROM (SELECT A
    // FROM T) X" the first turn meets the parenthesis and moves past the inner FROM; the second
    // returns "T".
    for (;;) {
        while (i < fim && limpo[i].isSpace()) ++i;
        if (i >= fim) return {};
        if (limpo[i] == QLatin1Char('"')) {
            const int fecha = int(limpo.indexOf(QLatin1Char('"'), i + 1));
            // Cut from the original text, since the blanked copy has only spaces between the
            // quotes.
            return fecha < 0 ? QString() : sql.mid(i + 1, fecha - i - 1);
        }
        if (limpo[i] != QLatin1Char('(')) {
            int j = i;
            while (j < fim && letraDeNome(limpo[j])) ++j;
            return limpo.mid(i, j - i);
        }
        // A derived table (the table its own statement reads) or joins in parentheses (the first).
        int fecha = i + 1;
        for (int nivel = 1; fecha < fim; ++fecha) {
            if (limpo[fecha] == QLatin1Char('(')) ++nivel;
            else if (limpo[fecha] == QLatin1Char(')') && --nivel == 0) break;
        }
        int inicio = i + 1;
        while (inicio < fecha && limpo[inicio].isSpace()) ++inicio;
        // Narrowing the end to the matching parenthesis keeps the next search from picking up a
        // FROM of the outer statement.
        fim = fecha;
        i = inicio;
        if (palavraEm(limpo, inicio, QLatin1String("SELECT"))) {
            i = fromDoComando(limpo, inicio, fim);
            if (i < 0) return {};
            i += 4;
        }
    }
}

ConsultaSql::ConsultaSql(const QString& textoFixo) : m_linhas(textoFixo.split(QLatin1Char('\n'))) {}

ConsultaSql ConsultaSql::deLinhas(const QStringList& linhas)
{
    ConsultaSql c;
    c.m_linhas = linhas;
    return c;
}

// Missing lines up to n are added empty; n must not be negative. Values bound for the text being
// replaced stay in the map, as nothing here removes them.
ConsultaSql& ConsultaSql::linha(int n, const QString& textoFixo, const QVariantMap& valores)
{
    while (m_linhas.size() <= n) m_linhas.append(QString());
    m_linhas[n] = textoFixo;
    for (auto it = valores.begin(); it != valores.end(); ++it) valor(it.key(), it.value());
    return *this;
}

void ConsultaSql::localizaClausulas(int& posCorte, bool& temWhere) const
{
    QString limpo = semLiterais(texto());
    int group = posicaoPalavra(limpo, QStringLiteral("GROUP\\s+BY"));
    int order = posicaoPalavra(limpo, QStringLiteral("ORDER\\s+BY"));
    int having = posicaoPalavra(limpo, QStringLiteral("HAVING"));
    posCorte = int(limpo.size());
    // The earliest of the three clauses marks the cut, or the end of the text when none is
    // present.
    for (int p : {group, having, order})
        if (p >= 0 && p < posCorte) posCorte = p;
    int where = posicaoPalavra(limpo, QStringLiteral("WHERE"));
    temWhere = where >= 0 && where < posCorte;
}

ConsultaSql& ConsultaSql::onde(const QString& condicaoFixa, const QVariantMap& valores)
{
    int corte = 0;
    bool temWhere = false;
    localizaClausulas(corte, temWhere);
    QString t = texto();
    QString antes = t.left(corte).trimmed();
    QString depois = t.mid(corte);
    // The parentheses keep an OR inside the condition from mixing with the others. Adding "B = :B"
    // to "SELECT A FROM T ORDER BY A" puts " WHERE (B = :B)" before the ORDER BY; a further
    // condition then joins with AND.
    QString junta = (temWhere ? QStringLiteral(" AND (") : QStringLiteral(" WHERE (")) + condicaoFixa + QStringLiteral(")");
    QString novo = antes + junta + (depois.isEmpty() ? QString() : QStringLiteral("\n") + depois);
    m_linhas = novo.split(QLatin1Char('\n'));
    for (auto it = valores.begin(); it != valores.end(); ++it) valor(it.key(), it.value());
    return *this;
}

ConsultaSql& ConsultaSql::valor(const QString& nome, const QVariant& v)
{
    // Names are stored in upper case, so binding ":cod" and ":COD" sets the same entry and the
    // last value wins.
    m_valores.insert(nome.toUpper(), v);
    return *this;
}

QString ConsultaSql::colunaPermitida(const QString& coluna, const QStringList& permitidas)
{
    // Returns the list's own spelling and not the caller's, so the text put into the statement
    // comes from the fixed list.
    for (const QString& p : permitidas)
        if (p.compare(coluna.trimmed(), Qt::CaseInsensitive) == 0) return p;
    throw ErroDados(QStringLiteral("Coluna não permitida: ") + coluna);
}

ConsultaSql& ConsultaSql::buscaTexto(const QString& coluna, const QStringList& permitidas, const QString& texto,
                                     Busca modo)
{
    // Checked before the empty-text exit, so a column outside the list throws even when there is
    // nothing to search for.
    QString col = colunaPermitida(coluna, permitidas);
    if (texto.isEmpty()) return *this;
    // Each search gets its own number, PBUSCA_1, PBUSCA_2 and so on; with a shared name the second
    // value would overwrite the first.
    QString nome = QStringLiteral("PBUSCA_%1").arg(++m_contador);
    // CONTAINING and STARTING WITH take the text literally: no wildcard needs escaping.
    QString condicao = modo == Busca::Contem
                           ? col + QStringLiteral(" CONTAINING :") + nome
                           : QStringLiteral("UPPER(") + col + QStringLiteral(") STARTING WITH :") + nome;
    // STARTING WITH distinguishes case, so both column and text are put in upper case; CONTAINING
    // ignores case by itself.
    return onde(condicao, {{nome, modo == Busca::Contem ? texto : texto.toUpper()}});
}

ConsultaSql& ConsultaSql::ordem(const QStringList& colunas, const QStringList& permitidas)
{
    QStringList partes;
    for (const QString& c : colunas) {
        QString nome = c.trimmed();
        QString sentido;
        static const QRegularExpression reSentido(QStringLiteral("\\s+(ASC|DESC)$"), QRegularExpression::CaseInsensitiveOption);
        auto m = reSentido.match(nome);
        if (m.hasMatch()) {
            // The direction is split off before the name is checked: "NOME desc" is looked up as
            // "NOME" and gets " DESC" back.
            sentido = QLatin1Char(' ') + m.captured(1).toUpper();
            nome = nome.left(m.capturedStart()).trimmed();
        }
        partes << colunaPermitida(nome, permitidas) + sentido;
    }
    QString t = texto();
    int order = posicaoPalavra(semLiterais(t), QStringLiteral("ORDER\\s+BY"));
    // Reached only after every column passed the check, so a refused one leaves the statement
    // unchanged. An empty column list just removes the ORDER BY.
    QString base = (order >= 0 ? t.left(order) : t).trimmed();
    if (!partes.isEmpty()) base += QStringLiteral("\nORDER BY ") + partes.join(QStringLiteral(", "));
    m_linhas = base.split(QLatin1Char('\n'));
    return *this;
}

ConsultaSql& ConsultaSql::porChaves(const QString& campo, const ListaChaves& chaves)
{
    // Only records the request; the ":CHAVES" marker stays in the text. Upper case matches the
    // names Campo stores, and a blank name makes lidaPorChaves() false.
    m_campoChave = campo.trimmed().toUpper();
    m_chaves = chaves;
    return *this;
}
