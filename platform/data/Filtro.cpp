/*
 * Compiles a filter text into a function that tells whether a row passes. separa() cuts the text
 * into tokens, and Analisador walks them by recursive descent, one method per level of precedence:
 * OR, AND, NOT, then a comparison. Each level returns a closure with its own copies of its
 * operands, so the result outlives the parser. The row is seen only through the Leitor given at
 * evaluation, which turns a field name into a value. Syntax errors throw ErroDados during
 * compilation.
 */
#include "platform/data/Filtro.h"

#include "platform/data/ErroDados.h"
#include "platform/data/Formatos.h"

#include <QDate>
#include <QRegularExpression>
#include <memory>
#include <vector>

namespace {

// Fim closes the token list, so the parser can look at the current token, and at the one after a
// name, with no bounds test.
enum class TipoToken { Nome, Texto, Numero, Simbolo, Fim };

struct Token {
    // The type keeps constants apart from keywords: a quoted 'OR' is Texto, the bare word OR is
    // Nome.
    TipoToken tipo;
    QString texto;
};

std::vector<Token> separa(const QString& s)
{
    std::vector<Token> r;
    int i = 0;
    const int n = int(s.size());
    auto erro = [&](const QString& m) { throw ErroDados(QStringLiteral("Filtro inválido: ") + m + QStringLiteral(" em \"") + s + QStringLiteral("\"")); };
    while (i < n) {
        QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == QLatin1Char('\'')) {
            QString t;
            ++i;
            bool fechou = false;
            while (i < n) {
                if (s[i] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the text: 'D''Agua' gives
                    // D'Agua.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) { t += QLatin1Char('\''); i += 2; continue; }
                    ++i;
                    fechou = true;
                    break;
                }
                t += s[i++];
            }
            // The loop also ends when the text runs out; only the flag tells that from a closing
            // quote.
            if (!fechou) erro(QStringLiteral("texto sem aspas de fechamento"));
            r.push_back({TipoToken::Texto, t});
            continue;
        }
        // A minus belongs to a number only at the start or after a symbol: A = -5 gives the number
        // -5, while in A -5 the minus is an unexpected character.
        if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < n && s[i + 1].isDigit() &&
                            (r.empty() || r.back().tipo == TipoToken::Simbolo))) {
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            r.push_back({TipoToken::Numero, s.mid(i, j - i)});
            i = j;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            // The point is part of a name, so TABELA.CAMPO is one token and reaches the reader
            // whole.
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('$') || s[j] == QLatin1Char('.'))) ++j;
            r.push_back({TipoToken::Nome, s.mid(i, j - i)});
            i = j;
            continue;
        }
        // Brackets let a field name hold spaces or other characters; they are not kept in the
        // token.
        if (c == QLatin1Char('[')) {
            int j = int(s.indexOf(QLatin1Char(']'), i));
            if (j < 0) erro(QStringLiteral("colchete sem fechamento"));
            r.push_back({TipoToken::Nome, s.mid(i + 1, j - i - 1)});
            i = j + 1;
            continue;
        }
        static const QStringList duplos = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!=")};
        QString dois = s.mid(i, 2);
        // Pairs are tried before single characters, or <= would come out as < and =. The !=
        // spelling is stored as <>, so the parser knows just one.
        if (duplos.contains(dois)) { r.push_back({TipoToken::Simbolo, dois == QLatin1String("!=") ? QStringLiteral("<>") : dois}); i += 2; continue; }
        if (QStringLiteral("=<>(),").contains(c)) { r.push_back({TipoToken::Simbolo, QString(c)}); ++i; continue; }
        erro(QStringLiteral("caractere inesperado '") + c + QStringLiteral("'"));
    }
    r.push_back({TipoToken::Fim, QString()});
    return r;
}

// A term: a field read from the row, or a constant.
struct Termo {
    bool ehCampo = false;
    QString campo;
    QVariant constante;
    // Marks the literal NULL, so that comparacao() can turn = NULL into a null test.
    bool ehNulo = false;
    std::function<QVariant(const Filtro::Leitor&)> funcao;   // YEAR(x), UPPER(x) ...
    QVariant valor(const Filtro::Leitor& l) const
    {
        // A term made from a call has only funcao set, so it is tried first.
        if (funcao) return funcao(l);
        return ehCampo ? l(campo) : constante;
    }
};

// The functions filters may use on a field: YEAR, MONTH, DAY of a date; UPPER, LOWER, TRIM of a text.
std::function<QVariant(const QVariant&)> funcaoDeFiltro(const QString& nome)
{
    const QString n = nome.toUpper();
    auto data = [](const QVariant& v) { return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate(); };
    // NULL passes through as NULL. Without the test an invalid date would give year 0 and could
    // match a comparison.
    if (n == QLatin1String("YEAR")) return [data](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(data(v).year()); };
    if (n == QLatin1String("MONTH")) return [data](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(data(v).month()); };
    if (n == QLatin1String("DAY")) return [data](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(data(v).day()); };
    if (n == QLatin1String("UPPER")) return [](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toString().toUpper()); };
    if (n == QLatin1String("LOWER")) return [](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toString().toLower()); };
    if (n == QLatin1String("TRIM")) return [](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toString().trimmed()); };
    // An empty function tells termo() that the name is unknown.
    return {};
}

bool ehNumerico(const QVariant& v)
{
    // Judged by type, not content: text holding digits is not numeric. Two texts '10' and '9'
    // therefore compare as text, with '10' the smaller.
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::Long:
        return true;
    default: return false;
    }
}

std::optional<QDate> comoData(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    // Text is tried through Formatos::leData first, then as an ISO date.
    QString t = v.toString();
    if (auto d = Formatos::leData(t)) return d;
    QDate iso = QDate::fromString(t, Qt::ISODate);
    if (iso.isValid()) return iso;
    return std::nullopt;
}

// -1, 0, 1; nullopt when either side is NULL or they cannot be compared.
std::optional<int> compara(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid() || a.isNull() || b.isNull()) return std::nullopt;
    bool dataA = a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime;
    bool dataB = b.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDateTime;
    // One date is enough to compare both sides as dates. The time of day is dropped, so two
    // moments of the same day are equal; a side that is no date gives nullopt.
    if (dataA || dataB) {
        auto x = comoData(a), y = comoData(b);
        if (!x || !y) return std::nullopt;
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    // One numeric side is enough: the text '10' against the number 9 compares as 10 against 9.
    if (ehNumerico(a) || ehNumerico(b)) {
        bool okA = false, okB = false;
        // A decimal comma is accepted: '1,5' equals 1.5.
        double x = a.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okA);
        double y = b.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okB);
        if (okA && okB) {
            // Absorbs binary rounding, so 0.30000000000000004 equals 0.3.
            if (std::abs(x - y) < 1e-9) return 0;
            return x < y ? -1 : 1;
        }
    }
    // Also reached when a number meets text that does not parse as one. Case counts here; UPPER or
    // LOWER in the filter evens it out.
    int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// m_pos is the next token to take, and each parsing method leaves it just after what it consumed.
// It is not rewound, so an instance parses its text once.
class Analisador {
public:
    explicit Analisador(const QString& texto) : m_texto(texto), m_tokens(separa(texto)) {}

    Filtro::Expressao expressao()
    {
        Filtro::Expressao e = ou();
        // A complete expression followed by more is refused: A = 1 B = 2 stops at B.
        if (atual().tipo != TipoToken::Fim) erro(QStringLiteral("sobra \"") + atual().texto + QStringLiteral("\""));
        return e;
    }

private:
    // Stays in range because Fim is not stepped over: the position moves only past tokens of other
    // types.
    const Token& atual() const { return m_tokens[m_pos]; }
    bool palavra(const char* p) const
    {
        return atual().tipo == TipoToken::Nome && atual().texto.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    }
    bool simbolo(const char* p) const { return atual().tipo == TipoToken::Simbolo && atual().texto == QLatin1String(p); }
    [[noreturn]] void erro(const QString& m) const
    {
        throw ErroDados(QStringLiteral("Filtro inválido: ") + m + QStringLiteral(" em \"") + m_texto + QStringLiteral("\""));
    }
    void espera(const char* p)
    {
        // The position moves only when the symbol is there; otherwise erro() throws.
        if (!simbolo(p)) erro(QStringLiteral("esperado \"") + QLatin1String(p) + QStringLiteral("\""));
        ++m_pos;
    }

    Filtro::Expressao ou()
    {
        Filtro::Expressao e = e_();
        while (palavra("OR")) {
            ++m_pos;
            Filtro::Expressao d = e_();
            // The capture copies the expression built so far before e is replaced, so a chain
            // groups from the left. The right side is not evaluated when the left is true.
            e = [e, d](const Filtro::Leitor& l) { return e(l) || d(l); };
        }
        return e;
    }

    // Binds tighter than ou(): A = 1 OR B = 2 AND C = 3 reads as A = 1 OR (B = 2 AND C = 3).
    Filtro::Expressao e_()
    {
        Filtro::Expressao e = nao();
        while (palavra("AND")) {
            ++m_pos;
            Filtro::Expressao d = nao();
            e = [e, d](const Filtro::Leitor& l) { return e(l) && d(l); };
        }
        return e;
    }

    Filtro::Expressao nao()
    {
        if (palavra("NOT")) {
            ++m_pos;
            // Calls itself, so NOT may repeat. It takes in the whole comparison that follows: NOT
            // A = 1 negates A = 1.
            Filtro::Expressao e = nao();
            // Plain true or false, without SQL's unknown: with A NULL, A = 1 is false and NOT A =
            // 1 is true.
            return [e](const Filtro::Leitor& l) { return !e(l); };
        }
        return comparacao();
    }

    Termo termo()
    {
        Termo t;
        // The reference stays valid while m_pos moves, since the token list does not change after
        // construction.
        const Token& k = atual();
        switch (k.tipo) {
        case TipoToken::Texto: t.constante = k.texto; break;
        case TipoToken::Numero:
            // A point makes the constant a double; without one it is a 64-bit integer.
            if (k.texto.contains(QLatin1Char('.'))) t.constante = k.texto.toDouble();
            else t.constante = k.texto.toLongLong();
            break;
        case TipoToken::Nome:
            if (k.texto.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) t.ehNulo = true;
            else if (k.texto.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) t.constante = true;
            else if (k.texto.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) t.constante = false;
            else if (m_tokens[m_pos + 1].tipo == TipoToken::Simbolo && m_tokens[m_pos + 1].texto == QLatin1String("(")) {
                auto f = funcaoDeFiltro(k.texto);
                if (!f) erro(QStringLiteral("função desconhecida \"") + k.texto + QStringLiteral("\""));
                // Steps over the name and its opening parenthesis. The argument is itself a term,
                // so calls nest, as in UPPER(TRIM(NOME)).
                m_pos += 2;
                Termo argumento = termo();
                espera(")");
                t.funcao = [f, argumento](const Filtro::Leitor& l) { return f(argumento.valor(l)); };
                // Returns here because espera() is already past the closing parenthesis; the
                // common step below would skip one more token.
                return t;
            } else {
                t.ehCampo = true;
                t.campo = k.texto;
            }
            break;
        default: erro(QStringLiteral("esperado um campo ou valor"));
        }
        ++m_pos;
        return t;
    }

    Filtro::Expressao comparacao()
    {
        // Parentheses here group whole conditions, not values: (A) = 1 is refused, since a
        // condition is expected inside.
        if (simbolo("(")) {
            ++m_pos;
            Filtro::Expressao e = ou();
            espera(")");
            return e;
        }
        Termo a = termo();
        if (palavra("IS")) {
            ++m_pos;
            bool negado = false;
            if (palavra("NOT")) { negado = true; ++m_pos; }
            if (!palavra("NULL")) erro(QStringLiteral("esperado NULL"));
            ++m_pos;
            return [a, negado](const Filtro::Leitor& l) {
                QVariant v = a.valor(l);
                // Only a true NULL counts: an empty text is not null for IS NULL, though it is for
                // = NULL below.
                bool nulo = !v.isValid() || v.isNull();
                return negado ? !nulo : nulo;
            };
        }
        bool negado = false;
        // This NOT stands after the term, as in A NOT LIKE or A NOT IN; the one before a condition
        // is taken by nao().
        if (palavra("NOT")) { negado = true; ++m_pos; }
        if (palavra("LIKE")) {
            ++m_pos;
            Termo p = termo();
            // The pattern becomes a regular expression once, during compilation, so it cannot come
            // from a field of the row.
            if (p.ehCampo) erro(QStringLiteral("LIKE espera um texto"));
            QString padrao;
            for (QChar c : p.constante.toString()) {
                // % matches any run of characters and _ exactly one; the rest is escaped to stand
                // for itself: 'A.%' becomes A\..*
                if (c == QLatin1Char('%')) padrao += QLatin1String(".*");
                else if (c == QLatin1Char('_')) padrao += QLatin1Char('.');
                else padrao += QRegularExpression::escape(QString(c));
            }
            // Anchored, so the whole value has to match, and the dot option lets % run across line
            // breaks.
            QRegularExpression re(QRegularExpression::anchoredPattern(padrao), QRegularExpression::DotMatchesEverythingOption);
            return [a, re, negado](const Filtro::Leitor& l) {
                QVariant v = a.valor(l);
                // NULL fails LIKE and NOT LIKE alike.
                if (!v.isValid() || v.isNull()) return false;
                return re.match(v.toString()).hasMatch() != negado;
            };
        }
        if (palavra("IN")) {
            ++m_pos;
            espera("(");
            std::vector<Termo> lista;
            lista.push_back(termo());
            while (simbolo(",")) { ++m_pos; lista.push_back(termo()); }
            espera(")");
            return [a, lista, negado](const Filtro::Leitor& l) {
                QVariant v = a.valor(l);
                for (const Termo& t : lista) {
                    // List items are evaluated for each row, as they may be fields. A NULL value
                    // equals none of them, so it fails IN and passes NOT IN.
                    auto c = compara(v, t.valor(l));
                    if (c && *c == 0) return !negado;
                }
                return negado;
            };
        }
        if (negado) erro(QStringLiteral("NOT fora de lugar"));
        if (atual().tipo != TipoToken::Simbolo) erro(QStringLiteral("esperado um operador"));
        // Copied, since the closure needs the operator after the parser is gone.
        QString op = atual().texto;
        if (op != QLatin1String("=") && op != QLatin1String("<>") && op != QLatin1String("<") &&
            op != QLatin1String(">") && op != QLatin1String("<=") && op != QLatin1String(">="))
            erro(QStringLiteral("operador \"") + op + QStringLiteral("\""));
        ++m_pos;
        Termo b = termo();
        if (a.ehNulo || b.ehNulo) {
            // NULL may stand on either side; the other term is the one tested.
            Termo campo = a.ehNulo ? b : a;
            bool igual = op == QLatin1String("=");
            return [campo, igual](const Filtro::Leitor& l) {
                QVariant v = campo.valor(l);
                // An empty text counts as null here: with A holding '', A = NULL is true and A <>
                // NULL is false.
                bool nulo = !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
                return igual ? nulo : !nulo;
            };
        }
        return [a, b, op](const Filtro::Leitor& l) {
            auto c = compara(a.valor(l), b.valor(l));
            // A NULL field or values that cannot be compared fail every operator, <> included: A
            // <> 5 leaves out the rows where A is NULL.
            if (!c) return false;
            if (op == QLatin1String("=")) return *c == 0;
            if (op == QLatin1String("<>")) return *c != 0;
            if (op == QLatin1String("<")) return *c < 0;
            if (op == QLatin1String(">")) return *c > 0;
            if (op == QLatin1String("<=")) return *c <= 0;
            // The operator was checked during compilation, so only >= is left here.
            return *c >= 0;
        };
    }

    // Kept to quote the whole filter in error messages.
    QString m_texto;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

} // namespace

namespace Filtro {

Expressao compila(const QString& texto)
{
    // A blank filter lets every row through.
    if (texto.trimmed().isEmpty()) return [](const Leitor&) { return true; };
    // The parsing is done once here; the returned function can then be applied to row after row.
    return Analisador(texto).expressao();
}

} // namespace Filtro
