/*
 * Brings an existing Firebird database up to the structure that a set of SQL scripts declares,
 * then records the version reached. Each script statement is cut into tokens and classified, and
 * the database's dictionary is read into one structure written in the same normal form, so the two
 * sides compare as plain strings. The commands are then walked in script order; each kind has its
 * own handling, which runs SQL when something is missing or different and updates the in-memory
 * picture, so later commands see the result. Structure comes first, then the numbered data
 * updates, then the grants, and the version row last. Steps are committed as they go: after a
 * failure the finished ones stay, and the next run compares again from there.
 */
#include "db/AtualizacaoEsquema.h"

#include "db/ConstrutorBanco.h"
#include "db/ScriptSql.h"
#include "db/UsuarioAplicacao.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

namespace AtualizacaoEsquema {

namespace {

// ---------------------------------------------------------------------------------------------
// Statements as tokens

struct Token {
    // Palavra and NomeAspas are kept apart so that a quoted name spelled like a keyword is not
    // taken for one: the helper palavra() answers only for the first, nome() for both.
    enum Tipo { Palavra, NomeAspas, Texto, Numero, Simbolo } tipo;
    QString texto;   // words in upper case; quoted names without their quotes; literals as written
    // Offsets into the statement the token came from, fim being one past the last character. They
    // let later code cut the original text, with its case and layout, instead of rebuilding it
    // from tokens.
    int inicio = 0;
    int fim = 0;
};

// Comments and spaces leave no token. A character that starts nothing else becomes a symbol of its
// own, so "<=" gives two tokens; that does no harm, because scripts and dictionary sources both
// pass through here and are cut the same way.
QList<Token> tokeniza(const QString& s)
{
    QList<Token> t;
    const int n = s.size();
    int i = 0;
    auto letra = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) { ++i; continue; }
        if (const int f = fimComentarioSql(s, i); f != i) {
            i = f;
            continue;
        }
        const int inicio = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // The end returned is one past the closing quote. For "AB" starting at 0 it is 4, and
            // mid(1, 2) takes AB without its quotes. Text literals keep theirs, so the literal
            // 'NULL' and the word NULL stay different once normalised.
            i = fimAspasSql(s, i);
            if (c == QLatin1Char('"'))
                t.append({Token::NomeAspas, s.mid(inicio + 1, i - inicio - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")), inicio, i});
            else
                t.append({Token::Texto, s.mid(inicio, i - inicio), inicio, i});
            continue;
        }
        // Unquoted names are case-insensitive in Firebird and held in upper case, so upper-casing
        // here makes script names match the dictionary's. The $ is accepted inside a word but does
        // not start one.
        if (letra(c)) {
            while (i < n && (letra(s.at(i)) || s.at(i).isDigit() || s.at(i) == QLatin1Char('$'))) ++i;
            t.append({Token::Palavra, s.mid(inicio, i - inicio).toUpper(), inicio, i});
            continue;
        }
        if (c.isDigit()) {
            while (i < n && (s.at(i).isDigit() || s.at(i) == QLatin1Char('.'))) ++i;
            t.append({Token::Numero, s.mid(inicio, i - inicio), inicio, i});
            continue;
        }
        ++i;
        t.append({Token::Simbolo, QString(c), inicio, i});
    }
    return t;
}

// A text with its layout, comments and the case of its words set aside: two sources compare equal
// when only those differ.
QString normaliza(const QList<Token>& t, int de = 0, int ate = -1)
{
    // A negative end means up to the last token. Tokens are joined by a single space, so
    // "numeric(15,2)" becomes "NUMERIC ( 15 , 2 )"; strings built by hand for comparison, such as
    // column lists, have to use these same spaces.
    if (ate < 0) ate = int(t.size());
    QStringList partes;
    for (int i = de; i < ate; ++i)
        partes << (t[i].tipo == Token::NomeAspas ? QLatin1Char('"') + t[i].texto + QLatin1Char('"') : t[i].texto);
    return partes.join(QLatin1Char(' '));
}

QString normaliza(const QString& texto) { return normaliza(tokeniza(texto)); }

// ---------------------------------------------------------------------------------------------
// What a statement creates or changes

enum class Tipo {
    Tabela, Indice, Sequencia, AjusteSequencia, Visao, Procedimento, Funcao, Gatilho, Dominio, Excecao, Papel,
    FuncaoExterna, Concessao, Comentario, AlteraTabela, Insercao, Dados, Outro
};

// The tokens in t hold offsets into sql, so the two belong together: changing sql after classifica
// would make every later cut land in the wrong place. Names are kept without quotes, and in upper
// case when they were written unquoted.
struct Comando {
    QString arquivo;
    QString sql;
    QList<Token> t;
    Tipo tipo = Tipo::Outro;
    QString nome;      // the object created (or the sequence / table changed)
    QString tabela;    // of an index or a trigger
    // Also the point from which a statement is cut to give it a new beginning, such as CREATE OR
    // ALTER.
    int posTipo = 0;   // token of the object kind ("VIEW", "PROCEDURE" ...)
};

// The grammatical gender of the Portuguese noun, which chooses the article and the participle in
// messages: "a tabela", "criada" against "o gatilho", "criado".
struct Genero {
    const char* palavra;
    bool feminino;
};

Genero genero(Tipo tipo)
{
    switch (tipo) {
    case Tipo::Tabela: case Tipo::AlteraTabela: case Tipo::Insercao: case Tipo::Dados: return {"tabela", true};
    case Tipo::Indice: return {"índice", false};
    case Tipo::Sequencia: case Tipo::AjusteSequencia: return {"sequência", true};
    case Tipo::Visao: return {"visão", true};
    case Tipo::Procedimento: return {"procedimento", false};
    case Tipo::Funcao: case Tipo::FuncaoExterna: return {"função", true};
    case Tipo::Gatilho: return {"gatilho", false};
    case Tipo::Dominio: return {"domínio", false};
    case Tipo::Excecao: return {"exceção", true};
    case Tipo::Papel: return {"papel", false};
    default: return {"comando", false};
    }
}

// "a tabela X", "o índice Y"
QString objeto(Tipo tipo, const QString& nome)
{
    const Genero g = genero(tipo);
    return QStringLiteral("%1 %2 %3").arg(g.feminino ? QStringLiteral("a") : QStringLiteral("o"), QString::fromUtf8(g.palavra), nome);
}

// An index past the end gives an empty string, as does a token that is not an unquoted word.
// Callers can therefore look several tokens ahead without checking the size, as long as the index
// is not negative.
QString palavra(const QList<Token>& t, int i) { return i < t.size() && t[i].tipo == Token::Palavra ? t[i].texto : QString(); }

// Accepts quoted names too. An empty answer means there is no name at that place, which classifica
// turns into Tipo::Outro.
QString nome(const QList<Token>& t, int i)
{
    if (i >= t.size()) return {};
    return t[i].tipo == Token::Palavra || t[i].tipo == Token::NomeAspas ? t[i].texto : QString();
}

// The first "AS" outside parentheses after token `de` (the start of a view's query or a routine's body).
int posicaoAs(const QList<Token>& t, int de)
{
    // The depth count skips an AS inside parentheses, such as the one in CAST(X AS INTEGER).
    // Stopping at the first one outside keeps column aliases in the query that follows from being
    // taken for it. The answer is -1 when there is none, as in ALTER TRIGGER X INACTIVE, and
    // rotina relies on that to know the statement has no body.
    int nivel = 0;
    for (int i = de; i < t.size(); ++i) {
        if (t[i].tipo == Token::Simbolo) {
            if (t[i].texto == QLatin1String("(")) ++nivel;
            else if (t[i].texto == QLatin1String(")")) --nivel;
        } else if (nivel == 0 && t[i].tipo == Token::Palavra && t[i].texto == QLatin1String("AS")) {
            return i;
        }
    }
    return -1;
}

// Looks only at the leading tokens to settle the kind and the name. A statement that fits none of
// the branches, or whose name cannot be read, stays Tipo::Outro, and aplica passes over those.
Comando classifica(const QString& arquivo, const QString& sql)
{
    Comando c;
    c.arquivo = arquivo;
    c.sql = sql;
    c.t = tokeniza(sql);
    const QList<Token>& t = c.t;
    const QString w0 = palavra(t, 0);
    // Takes the index of the word that names the kind: 1 in CREATE VIEW, 3 in CREATE OR ALTER
    // VIEW. The name is the next token, except after GLOBAL TEMPORARY TABLE, where it is three
    // further on.
    auto objetoCriado = [&](int i) {
        const QString k = palavra(t, i);
        c.posTipo = i;
        if (k == QLatin1String("TABLE")) { c.tipo = Tipo::Tabela; c.nome = nome(t, i + 1); }
        else if (k == QLatin1String("GLOBAL") && palavra(t, i + 2) == QLatin1String("TABLE")) { c.tipo = Tipo::Tabela; c.nome = nome(t, i + 3); }
        else if (k == QLatin1String("SEQUENCE") || k == QLatin1String("GENERATOR")) { c.tipo = Tipo::Sequencia; c.nome = nome(t, i + 1); }
        else if (k == QLatin1String("VIEW")) { c.tipo = Tipo::Visao; c.nome = nome(t, i + 1); }
        else if (k == QLatin1String("PROCEDURE")) { c.tipo = Tipo::Procedimento; c.nome = nome(t, i + 1); }
        else if (k == QLatin1String("FUNCTION")) { c.tipo = Tipo::Funcao; c.nome = nome(t, i + 1); }
        else if (k == QLatin1String("TRIGGER")) {
            c.tipo = Tipo::Gatilho;
            c.nome = nome(t, i + 1);
            for (int j = i + 2; j + 1 < t.size() && palavra(t, j) != QLatin1String("AS"); ++j)
                if (palavra(t, j) == QLatin1String("FOR") || palavra(t, j) == QLatin1String("ON")) { c.tabela = nome(t, j + 1); break; }
        }
        else if (k == QLatin1String("EXCEPTION")) { c.tipo = Tipo::Excecao; c.nome = nome(t, i + 1); }
        else if (k == QLatin1String("DOMAIN")) { c.tipo = Tipo::Dominio; c.nome = nome(t, i + 1); }
        else if (k == QLatin1String("ROLE")) { c.tipo = Tipo::Papel; c.nome = nome(t, i + 1); }
        else {
            // [UNIQUE] [ASC | DESC] INDEX name ON table
            int j = i;
            while (j < i + 3 && palavra(t, j) != QLatin1String("INDEX")) ++j;
            // UNIQUE and the direction may both come before INDEX, so up to three tokens ahead are
            // searched. In CREATE UNIQUE DESC INDEX I ON T the search starts at 1 and finds INDEX
            // at 3, so the name is token 4, ON is token 5 and the table token 6.
            if (palavra(t, j) == QLatin1String("INDEX") && palavra(t, j + 2) == QLatin1String("ON")) {
                c.tipo = Tipo::Indice;
                c.nome = nome(t, j + 1);
                c.tabela = nome(t, j + 3);
            }
        }
    };
    if (w0 == QLatin1String("CREATE")) {
        // RECREATE and ALTER of a routine go the same way as CREATE, because rotina writes its own
        // CREATE OR ALTER whatever the script used.
        objetoCriado(palavra(t, 1) == QLatin1String("OR") && palavra(t, 2) == QLatin1String("ALTER") ? 3 : 1);
    } else if (w0 == QLatin1String("RECREATE")) {
        objetoCriado(1);
    } else if (w0 == QLatin1String("ALTER") &&
               QStringList({QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"), QStringLiteral("TRIGGER"),
                            QStringLiteral("EXCEPTION")}).contains(palavra(t, 1))) {
        // A routine redefined by a later script: the same as CREATE OR ALTER.
        objetoCriado(1);
    } else if (w0 == QLatin1String("ALTER") && (palavra(t, 1) == QLatin1String("SEQUENCE") || palavra(t, 1) == QLatin1String("GENERATOR"))) {
        // Kept apart from creating a sequence: setting a value is safe only on a counter this run
        // has just made, a decision aplica takes.
        c.tipo = Tipo::AjusteSequencia;
        c.nome = nome(t, 2);
    } else if (w0 == QLatin1String("SET") && palavra(t, 1) == QLatin1String("GENERATOR")) {
        c.tipo = Tipo::AjusteSequencia;
        c.nome = nome(t, 2);
    } else if (w0 == QLatin1String("ALTER") && palavra(t, 1) == QLatin1String("TABLE")) {
        c.tipo = Tipo::AlteraTabela;
        c.nome = nome(t, 2);
    } else if (w0 == QLatin1String("DECLARE") && palavra(t, 1) == QLatin1String("EXTERNAL") && palavra(t, 2) == QLatin1String("FUNCTION")) {
        c.tipo = Tipo::FuncaoExterna;
        c.nome = nome(t, 3);
    } else if (w0 == QLatin1String("INSERT") && palavra(t, 1) == QLatin1String("INTO")) {
        c.tipo = Tipo::Insercao;
        c.nome = nome(t, 2);
    } else if (w0 == QLatin1String("UPDATE") && palavra(t, 1) == QLatin1String("OR")) {
        // This is UPDATE OR INSERT INTO T, where the table is token 4. It must be tested before
        // the plain UPDATE, which would read OR as the table's name.
        c.tipo = Tipo::Dados;
        c.nome = nome(t, 4);
    } else if (w0 == QLatin1String("UPDATE")) {
        c.tipo = Tipo::Dados;
        c.nome = nome(t, 1);
    } else if ((w0 == QLatin1String("DELETE") && palavra(t, 1) == QLatin1String("FROM")) ||
               (w0 == QLatin1String("MERGE") && palavra(t, 1) == QLatin1String("INTO"))) {
        c.tipo = Tipo::Dados;
        c.nome = nome(t, 2);
    } else if (w0 == QLatin1String("GRANT")) {
        c.tipo = Tipo::Concessao;
    } else if (w0 == QLatin1String("COMMENT")) {
        c.tipo = Tipo::Comentario;
    }
    // Grants and comments are run whole and need no name. For the other kinds the name is the key
    // for every comparison, so without one the statement is set aside.
    if (c.nome.isEmpty() && c.tipo != Tipo::Concessao && c.tipo != Tipo::Comentario) c.tipo = Tipo::Outro;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Columns: as declared in a CREATE TABLE, and as the system tables hold them

// Firebird's own type names, one spelling per type, so a declaration and the system tables can
// be compared. Empty when the declaration is not understood (it is then left as it is).
QString tipoDeclarado(const QList<Token>& t)
{
    // Walks the type with i as the number of tokens consumed, and answers only if all of them
    // were. Callers must treat an empty answer as "do not compare", not as a type that differs.
    if (t.isEmpty()) return {};
    int i = 0;
    auto w = [&](int k) { return palavra(t, k); };
    // Collects the numbers between parentheses and leaves k after the closing one. Without an
    // opening parenthesis at k nothing moves and the list stays empty.
    auto numeros = [&](int& k, QList<int>& v) {
        if (k >= t.size() || t[k].texto != QLatin1String("(")) return;
        ++k;
        while (k < t.size() && t[k].texto != QLatin1String(")")) {
            if (t[k].tipo == Token::Numero) v << t[k].texto.toInt();
            ++k;
        }
        ++k;
    };
    QString tipo;
    const QString w0 = w(0);
    i = 1;
    if (w0 == QLatin1String("SMALLINT") || w0 == QLatin1String("INTEGER") || w0 == QLatin1String("BIGINT") ||
        w0 == QLatin1String("FLOAT") || w0 == QLatin1String("DATE") || w0 == QLatin1String("TIME") ||
        w0 == QLatin1String("TIMESTAMP") || w0 == QLatin1String("BOOLEAN")) {
        tipo = w0;
    } else if (w0 == QLatin1String("INT")) {
        tipo = QStringLiteral("INTEGER");
    } else if (w0 == QLatin1String("REAL")) {
        tipo = QStringLiteral("FLOAT");
    } else if (w0 == QLatin1String("DOUBLE") && w(1) == QLatin1String("PRECISION")) {
        tipo = QStringLiteral("DOUBLE PRECISION");
        i = 2;
    } else if (w0 == QLatin1String("VARCHAR") || w0 == QLatin1String("CHAR") || w0 == QLatin1String("CHARACTER")) {
        bool variavel = w0 == QLatin1String("VARCHAR");
        if (w0 == QLatin1String("CHARACTER") && w(1) == QLatin1String("VARYING")) { variavel = true; i = 2; }
        QList<int> v;
        numeros(i, v);
        // A VARCHAR without a length is not understood, while a CHAR without one is CHAR(1), the
        // SQL default.
        if (v.isEmpty() && variavel) return {};
        tipo = QStringLiteral("%1(%2)").arg(variavel ? QStringLiteral("VARCHAR") : QStringLiteral("CHAR")).arg(v.value(0, 1));
    } else if (w0 == QLatin1String("NUMERIC") || w0 == QLatin1String("DECIMAL")) {
        QList<int> v;
        numeros(i, v);
        if (v.isEmpty()) return {};
        // A scale left out counts as 0, so NUMERIC(15) is written NUMERIC(15,0), which is how
        // tipoDoSistema writes a scale of 0.
        tipo = QStringLiteral("%1(%2,%3)").arg(w0).arg(v.value(0)).arg(v.value(1, 0));
    } else if (w0 == QLatin1String("BLOB")) {
        // SUB_TYPE 1 and TEXT are one type, as are 0, BINARY and no subtype at all. The segment
        // size is stepped over, so a difference in it alone does not cause a change.
        QString sub = QStringLiteral("BINARY");
        while (i < t.size()) {
            if (w(i) == QLatin1String("SUB_TYPE") && i + 1 < t.size()) {
                const QString s = t[i + 1].texto;
                sub = s == QLatin1String("1") || s == QLatin1String("TEXT") ? QStringLiteral("TEXT")
                    : s == QLatin1String("0") || s == QLatin1String("BINARY") ? QStringLiteral("BINARY") : s;
                i += 2;
            } else if (w(i) == QLatin1String("SEGMENT") && w(i + 1) == QLatin1String("SIZE")) {
                i += 3;
            } else {
                break;
            }
        }
        tipo = QStringLiteral("BLOB SUB_TYPE ") + sub;
    } else if (t.size() == 1 && (t[0].tipo == Token::Palavra || t[0].tipo == Token::NomeAspas)) {
        // The built-in types were tried before this, so a single word left over is taken as the
        // name of a domain. The prefix keeps it apart from type names and matches what leBanco
        // writes for a column based on a domain.
        return QStringLiteral("DOMINIO ") + t[0].texto;
    } else {
        return {};
    }
    if (w(i) == QLatin1String("CHARACTER") && w(i + 1) == QLatin1String("SET")) {
        const QString cs = nome(t, i + 2);
        // UTF8 is left unwritten here and in tipoDoSistema, so a column that names it and one that
        // does not compare equal. Both functions have to keep the same convention.
        if (cs != QLatin1String("UTF8")) tipo += QStringLiteral(" CHARACTER SET ") + cs;
        i += 3;
    }
    // Tokens left over mean the declaration holds something not covered above, for example TIME
    // WITH TIME ZONE. Answering with the part understood would make the column look different and
    // start a type change, so the answer is empty.
    return i == t.size() ? tipo : QString();
}

// A default-constructed value, with an empty tipo, stands for a column added by this run: tabela()
// knows it by name and skips its comparisons.
struct ColunaBanco {
    QString tipo;        // as tipoDeclarado writes it
    QString colacao;     // the collation in force (text columns)
    QString padrao;      // normalised "DEFAULT ..." of the column itself
    bool naoNulo = false;
    // True when the column is based on a named domain. Such a column's NOT NULL may come from the
    // domain, so tabela() does not compare it.
    bool dominio = false;
    bool calculada = false;
    int posicao = 0;
};

// Must spell each type exactly as tipoDeclarado does, as the two strings are compared directly. A
// BIGINT-based column with subtype 1, precision 15 and scale -3 gives NUMERIC(15,3), the scale
// being stored negative. An unlisted type code gives an empty string, and the column's type is
// then left alone.
QString tipoDoSistema(int tipo, int subtipo, int tamanho, int precisao, int escala, const QString& conjunto)
{
    QString r;
    switch (tipo) {
    case 7: case 8: case 16:
        // A negative scale marks an exact decimal even when the subtype is not set, and is then
        // written as NUMERIC.
        if (subtipo == 1 || subtipo == 2 || escala < 0)
            r = QStringLiteral("%1(%2,%3)").arg(subtipo == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC")).arg(precisao).arg(-escala);
        else
            r = tipo == 7 ? QStringLiteral("SMALLINT") : tipo == 8 ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
        return r;
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 23: return QStringLiteral("BOOLEAN");
    case 14: r = QStringLiteral("CHAR(%1)").arg(tamanho); break;
    case 37: r = QStringLiteral("VARCHAR(%1)").arg(tamanho); break;
    case 261:
        r = QStringLiteral("BLOB SUB_TYPE ") + (subtipo == 1 ? QStringLiteral("TEXT") : subtipo == 0 ? QStringLiteral("BINARY") : QString::number(subtipo));
        // Only text has a character set, so the other blobs return before it could be added.
        if (subtipo != 1) return r;
        break;
    default: return {};
    }
    if (!conjunto.isEmpty() && conjunto != QLatin1String("UTF8")) r += QStringLiteral(" CHARACTER SET ") + conjunto;
    return r;
}

// One item of a CREATE TABLE: a column or a table constraint.
struct Item {
    // The item exactly as written, ready to follow ALTER TABLE ... ADD, so a missing column or
    // constraint is added with everything the script says about it.
    QString texto;
    QList<Token> t;
    bool restricao = false;
    // columns
    QString coluna;
    QString tipo;          // tipoDeclarado; empty when not understood
    QString tipoTexto;     // as written
    // Kept twice on purpose: this form is for comparing with the dictionary, padraoValor for
    // writing the SET DEFAULT, where the script's own text is wanted.
    QString padrao;        // normalised "DEFAULT ..."; empty = none
    QString padraoValor;   // the value as written
    QString colacao;       // COLLATE; empty = the character set's own
    bool naoNulo = false;
    bool calculada = false;
    bool temRestricao = false;   // an inline constraint (PRIMARY KEY, REFERENCES ...)
};

// These words end a column's type or default value when they stand outside parentheses. leItem and
// parametrosDeclarados both use the list, so a word added here changes how tables and procedure
// parameters are read.
bool palavraDeParada(const QString& w)
{
    static const QSet<QString> paradas{QStringLiteral("DEFAULT"), QStringLiteral("NOT"), QStringLiteral("NULL"),
                                       QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                       QStringLiteral("REFERENCES"), QStringLiteral("CHECK"), QStringLiteral("COLLATE"),
                                       QStringLiteral("COMPUTED"), QStringLiteral("GENERATED")};
    return paradas.contains(w);
}

// Expects at least one token; itensDaTabela drops empty items before calling. For "TOTAL
// NUMERIC(15,2) DEFAULT 0 NOT NULL" the type runs from NUMERIC to the closing parenthesis, the
// default is "DEFAULT 0" and naoNulo is set.
Item leItem(const QString& sql, const QList<Token>& t)
{
    Item it;
    it.t = t;
    it.texto = sql.mid(t.first().inicio, t.last().fim - t.first().inicio);
    const QString w0 = palavra(t, 0);
    if (t.first().tipo == Token::Palavra &&
        (w0 == QLatin1String("CONSTRAINT") || w0 == QLatin1String("PRIMARY") || w0 == QLatin1String("UNIQUE") ||
         w0 == QLatin1String("FOREIGN") || w0 == QLatin1String("CHECK"))) {
        it.restricao = true;
        return it;
    }
    it.coluna = nome(t, 0);
    int i = 1;
    int nivel = 0;
    // Stop words inside parentheses do not count, which is why nivel is followed while the type
    // and the default are read.
    auto parada = [&](int k) { return nivel == 0 && t[k].tipo == Token::Palavra && palavraDeParada(t[k].texto); };
    const int inicioTipo = i;
    while (i < t.size()) {
        if (t[i].texto == QLatin1String("(")) ++nivel;
        else if (t[i].texto == QLatin1String(")")) --nivel;
        if (parada(i)) break;
        ++i;
    }
    if (i > inicioTipo) {
        it.tipoTexto = sql.mid(t[inicioTipo].inicio, t[i - 1].fim - t[inicioTipo].inicio);
        it.tipo = tipoDeclarado(t.mid(inicioTipo, i - inicioTipo));
    }
    while (i < t.size()) {
        const QString w = palavra(t, i);
        if (w == QLatin1String("DEFAULT")) {
            const int de = ++i;
            // The first token is taken without testing it, because NULL is itself a stop word: in
            // DEFAULT NULL the value would otherwise come out empty.
            if (i < t.size()) ++i;   // the value's first token may itself be NULL
            nivel = 0;
            while (i < t.size()) {
                if (t[i].texto == QLatin1String("(")) ++nivel;
                else if (t[i].texto == QLatin1String(")")) --nivel;
                if (parada(i)) break;
                ++i;
            }
            if (i > de) {
                it.padraoValor = sql.mid(t[de].inicio, t[i - 1].fim - t[de].inicio);
                it.padrao = QStringLiteral("DEFAULT ") + normaliza(t, de, i);
            }
        } else if (w == QLatin1String("NOT") && palavra(t, i + 1) == QLatin1String("NULL")) {
            it.naoNulo = true;
            i += 2;
        } else if (w == QLatin1String("COLLATE")) {
            it.colacao = nome(t, i + 1);
            i += 2;
        } else if (w == QLatin1String("COMPUTED") || w == QLatin1String("GENERATED")) {
            // What follows is the expression, and tabela() does not compare computed columns, so
            // the rest need not be read.
            it.calculada = true;
            break;
        } else {
            if (w == QLatin1String("CONSTRAINT") || w == QLatin1String("PRIMARY") || w == QLatin1String("UNIQUE") ||
                w == QLatin1String("REFERENCES") || w == QLatin1String("CHECK"))
                it.temRestricao = true;
            ++i;
        }
    }
    return it;
}

// The items between the outer parentheses of a CREATE TABLE.
QList<Item> itensDaTabela(const Comando& c)
{
    // Only commas at depth 1 separate items: in (A NUMERIC(15,2), B INTEGER) the comma in 15,2 is
    // at depth 2 and stays within the first item. Reading ends at the parenthesis that closes the
    // list, so clauses after it, such as ON COMMIT, are not taken for columns.
    QList<Item> itens;
    const QList<Token>& t = c.t;
    int i = 0;
    while (i < t.size() && t[i].texto != QLatin1String("(")) ++i;
    int nivel = 0;
    int inicio = i + 1;
    for (; i < t.size(); ++i) {
        if (t[i].texto == QLatin1String("(")) {
            ++nivel;
        } else if (t[i].texto == QLatin1String(")")) {
            if (--nivel == 0) {
                if (i > inicio) itens << leItem(c.sql, t.mid(inicio, i - inicio));
                break;
            }
        } else if (nivel == 1 && t[i].texto == QLatin1String(",")) {
            if (i > inicio) itens << leItem(c.sql, t.mid(inicio, i - inicio));
            inicio = i + 1;
        }
    }
    return itens;
}

// ---------------------------------------------------------------------------------------------
// The database as it stands

struct Banco {
    // Names are stored trimmed and without quotes, the same form as Comando::nome, so a lookup
    // needs no conversion. The whole structure is read at the start of aplica; from then on each
    // step that changes the database must change it here too, or a later command would decide on
    // an old state.
    QSet<QString> tabelas, visoes, indices, sequencias, dominios, excecoes, papeis, funcoesExternas;
    QHash<QString, QString> fonteVisao, fonteProcedimento, fonteFuncao, fonteGatilho, mensagemExcecao;
    QHash<QString, QHash<QString, ColunaBanco>> colunas;
    QHash<QString, QStringList> ordem;                 // columns of each table by position
    QHash<QString, QSet<QString>> restricoes;          // constraint names per table
    // Kept separately because a primary key written without a name cannot be looked up by one.
    QSet<QString> comChavePrimaria;
    QHash<QString, QSet<QString>> dependenciasVisao;   // relations each view reads
    QHash<QString, QString> definicaoIndice;
    QHash<QString, QString> definicaoRestricao;
    // "?" marks a procedure with a parameter whose type could not be written, which is then not
    // compared; an empty string is a procedure without parameters.
    QHash<QString, QString> parametrosProcedimento;   // "IN A INTEGER | OUT X VARCHAR(10)"
    QHash<QString, QString> cabecalhoGatilho;         // "ACTIVE BEFORE INSERT OR UPDATE POSITION 0"
};

// A table trigger's header as Banco::cabecalhoGatilho writes it, from the tokens between its name
// and AS; empty when not a plain table trigger.
QString cabecalhoDeclarado(const QList<Token>& t, int de, int ate)
{
    // Starts from ACTIVE and position 0, the values that hold when the script leaves them out.
    // "FOR T BEFORE INSERT OR UPDATE" therefore gives "ACTIVE BEFORE INSERT OR UPDATE POSITION 0",
    // the same text cabecalhoDoSistema builds.
    QString ativo = QStringLiteral("ACTIVE"), momento;
    QStringList eventos;
    int posicao = 0;
    for (int i = de; i < ate; ++i) {
        const QString w = palavra(t, i);
        // The table's name is stepped over so that it is not read as an unknown word, which would
        // give up on the whole header.
        if (w == QLatin1String("FOR") || w == QLatin1String("ON")) ++i;
        else if (w == QLatin1String("ACTIVE") || w == QLatin1String("INACTIVE")) ativo = w;
        else if (w == QLatin1String("BEFORE") || w == QLatin1String("AFTER")) momento = w;
        else if (w == QLatin1String("INSERT") || w == QLatin1String("UPDATE") || w == QLatin1String("DELETE")) eventos << w;
        else if (w == QLatin1String("POSITION") && i + 1 < ate) posicao = t[++i].texto.toInt();
        else if (w != QLatin1String("OR")) return {};
    }
    if (momento.isEmpty() || eventos.isEmpty()) return {};
    return QStringLiteral("%1 %2 %3 POSITION %4").arg(ativo, momento, eventos.join(QStringLiteral(" OR "))).arg(posicao);
}

// The same from the system tables (the events are packed two bits each after the moment's bit).
QString cabecalhoDoSistema(qint64 tipo, int posicao, bool inativo)
{
    // Types from 8192 up are not table triggers. For the others, one is added first: type 1
    // becomes 2 (binary 10), whose lowest bit 0 means BEFORE and whose next two bits, 01, mean
    // INSERT. Type 17 becomes 18 (10010): BEFORE, first slot 01 INSERT, second slot 10 UPDATE, so
    // BEFORE INSERT OR UPDATE. An unused slot is 0 and adds nothing.
    if (tipo <= 0 || tipo >= 8192) return {};
    const qint64 v = tipo + 1;
    QStringList eventos;
    for (int slot = 1; slot <= 3; ++slot) {
        const int e = int((v >> (slot * 2 - 1)) & 3);
        if (e == 1) eventos << QStringLiteral("INSERT");
        else if (e == 2) eventos << QStringLiteral("UPDATE");
        else if (e == 3) eventos << QStringLiteral("DELETE");
    }
    return QStringLiteral("%1 %2 %3 POSITION %4")
        .arg(inativo ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE"), (v & 1) ? QStringLiteral("AFTER") : QStringLiteral("BEFORE"),
             eventos.join(QStringLiteral(" OR ")))
        .arg(posicao);
}

// A procedure's parameters as Banco::parametrosProcedimento writes them, from the tokens between
// its name and AS; empty when a type is not understood.
QString parametrosDeclarados(const QList<Token>& t, int de, int ate)
{
    // "(ID INTEGER, NOME VARCHAR(10) = '') RETURNS (X DATE)" gives "IN ID INTEGER | IN NOME
    // VARCHAR(10) | OUT X DATE". Defaults, NOT NULL and COLLATE are left out, so a change in them
    // alone is not seen as a changed header.
    QStringList r;
    QString direcao = QStringLiteral("IN");
    int i = de;
    while (i < ate) {
        if (palavra(t, i) == QLatin1String("RETURNS")) {
            direcao = QStringLiteral("OUT");
            ++i;
            continue;
        }
        if (t[i].texto != QLatin1String("(")) return {};
        ++i;
        while (i < ate && t[i].texto != QLatin1String(")")) {
            const QString parametro = nome(t, i++);
            const int inicioTipo = i;
            int nivel = 0;
            while (i < ate) {
                // At depth 0 a closing parenthesis ends the parameter list; deeper, the same test
                // lowers the depth by one. In NUMERIC(15,2) the parenthesis after 2 brings the
                // depth from 1 back to 0 and reading goes on.
                if (t[i].texto == QLatin1String("(")) ++nivel;
                else if (t[i].texto == QLatin1String(")") && nivel-- == 0) break;
                if (nivel == 0 && (t[i].texto == QLatin1String(",") || t[i].texto == QLatin1String("=") ||
                                   (t[i].tipo == Token::Palavra && palavraDeParada(t[i].texto))))
                    break;
                ++i;
            }
            const QString tipo = tipoDeclarado(t.mid(inicioTipo, i - inicioTipo));
            // One type not understood empties the whole answer: a partial list would look like a
            // changed header and have the procedure altered on every run.
            if (parametro.isEmpty() || tipo.isEmpty()) return {};
            r << direcao + QLatin1Char(' ') + parametro + QLatin1Char(' ') + tipo;
            // the rest of the parameter (default, NOT NULL, COLLATE) up to the next one
            nivel = 0;
            while (i < ate) {
                if (t[i].texto == QLatin1String("(")) ++nivel;
                else if (t[i].texto == QLatin1String(")") && nivel-- == 0) break;
                if (nivel == 0 && t[i].texto == QLatin1String(",")) { ++i; break; }
                ++i;
            }
        }
        ++i;
    }
    return r.join(QStringLiteral(" | "));
}

// A named table constraint ("CONSTRAINT X ...") written as Banco::definicaoRestricao writes the
// system tables' one; empty when not understood.
QString definicaoRestricao(const QList<Token>& t)
{
    // The text has to match, space by space, what leBanco builds from the constraint tables, since
    // tabela() drops and adds the constraint again when they differ.
    int i = 2;   // after CONSTRAINT name
    auto lista = [&](int& k) {
        // "( A , B )" from the parentheses at k, leaving k after them
        if (k >= t.size() || t[k].texto != QLatin1String("(")) return QString();
        const int de = k;
        while (k < t.size() && t[k].texto != QLatin1String(")")) ++k;
        ++k;
        return normaliza(t, de, qMin(k, int(t.size())));
    };
    const QString w = palavra(t, i);
    if (w == QLatin1String("PRIMARY") && palavra(t, i + 1) == QLatin1String("KEY")) {
        i += 2;
        return QStringLiteral("PRIMARY KEY ") + lista(i);
    }
    if (w == QLatin1String("UNIQUE")) {
        ++i;
        return QStringLiteral("UNIQUE ") + lista(i);
    }
    if (w == QLatin1String("CHECK")) return normaliza(t, i);
    if (w != QLatin1String("FOREIGN") || palavra(t, i + 1) != QLatin1String("KEY")) return {};
    i += 2;
    const QString de = lista(i);
    if (palavra(t, i) != QLatin1String("REFERENCES")) return {};
    const QString tabela = nome(t, i + 1);
    i += 2;
    const QString para = lista(i);
    if (para.isEmpty()) return {};   // the referenced table's key, not written: left as it is
    // Rules left out count as RESTRICT, the value the dictionary side is compared with. Each ON
    // clause then replaces its own: "ON DELETE CASCADE" is three tokens long, "ON DELETE SET NULL"
    // and "ON DELETE NO ACTION" four, hence the different steps.
    QString atualiza = QStringLiteral("RESTRICT"), apaga = QStringLiteral("RESTRICT");
    while (palavra(t, i) == QLatin1String("ON")) {
        QString& regra = palavra(t, i + 1) == QLatin1String("DELETE") ? apaga : atualiza;
        const QString a = palavra(t, i + 2);
        if (a == QLatin1String("SET")) {
            regra = QStringLiteral("SET ") + palavra(t, i + 3);
            i += 4;
        } else if (a == QLatin1String("NO")) {
            regra = QStringLiteral("RESTRICT");
            i += 4;
        } else {
            regra = a;
            i += 3;
        }
    }
    return QStringLiteral("FOREIGN KEY %1 REFERENCES %2 %3 ON UPDATE %4 ON DELETE %5").arg(de, tabela, para, atualiza, apaga);
}

// An index statement written as Banco::definicaoIndice writes the system tables' one.
QString definicaoIndice(const Comando& c)
{
    const QList<Token>& t = c.t;
    QString r;
    // "CREATE UNIQUE INDEX I ON T (A, B)" gives "UNIQUE ON T ( A , B )". ASC is the default
    // direction and is left unwritten, so naming it does not make the index look different. The
    // index's own name is not part of the text.
    int i = 1;
    for (; i < t.size() && palavra(t, i) != QLatin1String("INDEX"); ++i) {
        const QString w = palavra(t, i);
        if (w == QLatin1String("UNIQUE")) r += QStringLiteral("UNIQUE ");
        else if (w == QLatin1String("DESC") || w == QLatin1String("DESCENDING")) r += QStringLiteral("DESC ");
    }
    i += 2;   // INDEX name
    r += QStringLiteral("ON ") + nome(t, i + 1) + QLatin1Char(' ');
    i += 2;   // ON table
    if (palavra(t, i) == QLatin1String("COMPUTED")) {
        ++i;
        if (palavra(t, i) == QLatin1String("BY")) ++i;
        return r + QStringLiteral("COMPUTED BY ") + normaliza(t, i);
    }
    return r + normaliza(t, i);
}

// Text blobs such as the source columns may come from the driver as raw bytes; these are decoded
// as UTF-8. NULL gives an empty string, which callers use to mean "none".
QString texto(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Calls linha for each row and throws a plain runtime_error if the query fails. Going on with part
// of the dictionary would make existing objects look missing.
void consulta(QSqlDatabase& db, const QString& sql, const std::function<void(const QSqlQuery&)>& linha)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) throw std::runtime_error(("Erro ao ler o dicionário do banco: " + q.lastError().text()).toStdString());
    while (q.next()) linha(q);
}

Banco leBanco(QSqlDatabase& db)
{
    Banco b;
    // One transaction covers all the reads, closed by the commit at the end before any change is
    // made.
    db.transaction();
    // The trim removes the padding of fixed-length dictionary names; without it no lookup by a
    // script's name would match.
    auto nomeDe = [](const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); };
    // Views and tables share this dictionary table; the compiled query, present only in views,
    // tells them apart.
    consulta(db, QStringLiteral("SELECT RDB$RELATION_NAME, RDB$VIEW_SOURCE, RDB$VIEW_BLR IS NOT NULL FROM RDB$RELATIONS "
                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             [&](const QSqlQuery& q) {
                 if (q.value(2).toBool()) {
                     b.visoes << nomeDe(q, 0);
                     b.fonteVisao.insert(nomeDe(q, 0), normaliza(texto(q.value(1))));
                 } else {
                     b.tabelas << nomeDe(q, 0);
                 }
             });
    consulta(db, QStringLiteral(
                     "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, RF.RDB$FIELD_SOURCE, "
                     "RF.RDB$NULL_FLAG, RF.RDB$DEFAULT_SOURCE, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                     "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, "
                     "CS.RDB$CHARACTER_SET_NAME, F.RDB$COMPUTED_BLR IS NOT NULL, CO.RDB$COLLATION_NAME "
                     "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                     "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                     "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                     "AND CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) "
                     "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"),
             [&](const QSqlQuery& q) {
                 ColunaBanco c;
                 const QString fonte = nomeDe(q, 3);
                 // A column declared with a plain type gets a domain of its own named RDB$..., so
                 // any other name here is a domain someone created.
                 c.dominio = !fonte.startsWith(QLatin1String("RDB$"));
                 c.tipo = c.dominio ? QStringLiteral("DOMINIO ") + fonte
                                    : tipoDoSistema(q.value(6).toInt(), q.value(7).toInt(), q.value(8).toInt(), q.value(9).toInt(),
                                                    q.value(10).toInt(), nomeDe(q, 11));
                 c.naoNulo = q.value(4).toInt() == 1;
                 const QString padrao = texto(q.value(5));
                 c.padrao = padrao.isEmpty() ? QString() : normaliza(padrao);
                 c.calculada = q.value(12).toBool();
                 c.colacao = nomeDe(q, 13);
                 c.posicao = q.value(2).toInt();
                 b.colunas[nomeDe(q, 0)].insert(nomeDe(q, 1), c);
                 // Relies on the query's ordering by position: the list is built by appending.
                 b.ordem[nomeDe(q, 0)] << nomeDe(q, 1);
             });
    // Indexes as "UNIQUE DESC ON table (A, B)" or "... COMPUTED BY (expression)", to compare with the scripts'.
    QHash<QString, QStringList> segmentos;
    // Read before the indexes and the constraints, as both take their column lists from it.
    consulta(db, QStringLiteral("SELECT S.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S ORDER BY S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"),
             [&](const QSqlQuery& q) { segmentos[nomeDe(q, 0)] << nomeDe(q, 1); });
    consulta(db, QStringLiteral("SELECT RDB$INDEX_NAME, RDB$RELATION_NAME, COALESCE(RDB$UNIQUE_FLAG, 0), COALESCE(RDB$INDEX_TYPE, 0), "
                                "RDB$EXPRESSION_SOURCE FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             [&](const QSqlQuery& q) {
                 b.indices << nomeDe(q, 0);
                 const QString expressao = texto(q.value(4));
                 b.definicaoIndice.insert(nomeDe(q, 0), QStringLiteral("%1%2ON %3 %4")
                                                            .arg(q.value(2).toInt() == 1 ? QStringLiteral("UNIQUE ") : QString(),
                                                                 q.value(3).toInt() == 1 ? QStringLiteral("DESC ") : QString(), nomeDe(q, 1),
                                                                 expressao.isEmpty() ? QStringLiteral("( ") + segmentos.value(nomeDe(q, 0)).join(QStringLiteral(" , ")) + QStringLiteral(" )")
                                                                                     : QStringLiteral("COMPUTED BY ") + normaliza(expressao)));
             });
    consulta(db, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             [&](const QSqlQuery& q) { b.sequencias << nomeDe(q, 0); });
    consulta(db, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                "AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'"),
             [&](const QSqlQuery& q) { b.dominios << nomeDe(q, 0); });
    consulta(db, QStringLiteral("SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             [&](const QSqlQuery& q) {
                 b.excecoes << nomeDe(q, 0);
                 b.mensagemExcecao.insert(nomeDe(q, 0), q.value(1).toString());
             });
    consulta(db, QStringLiteral("SELECT RDB$ROLE_NAME FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             [&](const QSqlQuery& q) { b.papeis << nomeDe(q, 0); });
    consulta(db, QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL"),
             [&](const QSqlQuery& q) {
                 b.fonteProcedimento.insert(nomeDe(q, 0), normaliza(texto(q.value(1))));
                 // Entered empty for each procedure, so one without parameters still has an entry;
                 // the block that follows replaces it for those that have some.
                 b.parametrosProcedimento.insert(nomeDe(q, 0), QString());
             });
    {
        QHash<QString, QStringList> parametros;
        QSet<QString> desconhecidos;
        consulta(db, QStringLiteral("SELECT P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_NAME, P.RDB$PARAMETER_TYPE, P.RDB$FIELD_SOURCE, "
                                    "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
                                    "F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, CS.RDB$CHARACTER_SET_NAME, P.RDB$RELATION_NAME "
                                    "FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                                    "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                                    "WHERE P.RDB$PACKAGE_NAME IS NULL AND COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 "
                                    "ORDER BY P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER"),
                 [&](const QSqlQuery& q) {
                     const QString fonte = nomeDe(q, 3);
                     // A parameter declared by TYPE OF COLUMN names a relation here. Its type is
                     // treated as unknown, which marks the whole procedure "?" instead of
                     // comparing it by a type the script does not write.
                     const QString tipo = !nomeDe(q, 10).isEmpty() ? QString()   // TYPE OF COLUMN
                                        : fonte.startsWith(QLatin1String("RDB$"))
                                            ? tipoDoSistema(q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(), q.value(7).toInt(),
                                                            q.value(8).toInt(), nomeDe(q, 9))
                                            : QStringLiteral("DOMINIO ") + fonte;
                     if (tipo.isEmpty()) desconhecidos << nomeDe(q, 0);
                     parametros[nomeDe(q, 0)] << QStringLiteral("%1 %2 %3").arg(q.value(2).toInt() == 0 ? QStringLiteral("IN") : QStringLiteral("OUT"),
                                                                                  nomeDe(q, 1), tipo);
                 });
        for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
            b.parametrosProcedimento.insert(it.key(), desconhecidos.contains(it.key()) ? QStringLiteral("?") : it.value().join(QStringLiteral(" | ")));
    }
    consulta(db, QStringLiteral("SELECT RDB$FUNCTION_NAME, RDB$FUNCTION_SOURCE, RDB$MODULE_NAME IS NOT NULL FROM RDB$FUNCTIONS "
                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL"),
             [&](const QSqlQuery& q) {
                 // Functions that live in an external module have no source to compare and are
                 // only created when missing, so they are kept in a set of their own.
                 if (q.value(2).toBool()) b.funcoesExternas << nomeDe(q, 0);
                 else b.fonteFuncao.insert(nomeDe(q, 0), normaliza(texto(q.value(1))));
             });
    consulta(db, QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE, RDB$TRIGGER_TYPE, COALESCE(RDB$TRIGGER_SEQUENCE, 0), "
                                "COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             [&](const QSqlQuery& q) {
                 b.fonteGatilho.insert(nomeDe(q, 0), normaliza(texto(q.value(1))));
                 b.cabecalhoGatilho.insert(nomeDe(q, 0), cabecalhoDoSistema(q.value(2).toLongLong(), q.value(3).toInt(), q.value(4).toInt() == 1));
             });
    // Constraints as "PRIMARY KEY ( A , B )", "FOREIGN KEY ( A ) REFERENCES T ( B ) ON UPDATE RESTRICT
    // ON DELETE CASCADE", "CHECK ( ... )", to compare with the scripts' (definicaoRestricao).
    QHash<QString, QString> verificacoes;
    // Firebird enforces a CHECK through triggers that carry its source; taking only type 1 (BEFORE
    // INSERT) gives the condition once per constraint.
    consulta(db, QStringLiteral("SELECT K.RDB$CONSTRAINT_NAME, T.RDB$TRIGGER_SOURCE FROM RDB$CHECK_CONSTRAINTS K "
                                "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = K.RDB$TRIGGER_NAME WHERE T.RDB$TRIGGER_TYPE = 1"),
             [&](const QSqlQuery& q) { verificacoes.insert(nomeDe(q, 0), normaliza(texto(q.value(1)))); });
    auto colunas = [&](const QString& indice) { return QStringLiteral("( ") + segmentos.value(indice).join(QStringLiteral(" , ")) + QStringLiteral(" )"); };
    // The last join reaches the unique or primary key a foreign key points to, and that key's
    // index gives the referenced columns through segmentos.
    consulta(db, QStringLiteral("SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME, C.RDB$CONSTRAINT_TYPE, C.RDB$INDEX_NAME, "
                                "R.RDB$UPDATE_RULE, R.RDB$DELETE_RULE, U.RDB$RELATION_NAME, U.RDB$INDEX_NAME "
                                "FROM RDB$RELATION_CONSTRAINTS C "
                                "LEFT JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                                "LEFT JOIN RDB$RELATION_CONSTRAINTS U ON U.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ"),
             [&](const QSqlQuery& q) {
                 const QString tipo = nomeDe(q, 2);
                 b.restricoes[nomeDe(q, 0)] << nomeDe(q, 1);
                 if (tipo == QLatin1String("PRIMARY KEY")) b.comChavePrimaria << nomeDe(q, 0);
                 QString definicao;
                 if (tipo == QLatin1String("PRIMARY KEY") || tipo == QLatin1String("UNIQUE"))
                     definicao = tipo + QLatin1Char(' ') + colunas(nomeDe(q, 3));
                 else if (tipo == QLatin1String("FOREIGN KEY"))
                     definicao = QStringLiteral("FOREIGN KEY %1 REFERENCES %2 %3 ON UPDATE %4 ON DELETE %5")
                                     .arg(colunas(nomeDe(q, 3)), nomeDe(q, 6), colunas(nomeDe(q, 7)), nomeDe(q, 4), nomeDe(q, 5));
                 else if (tipo == QLatin1String("CHECK"))
                     definicao = verificacoes.value(nomeDe(q, 1));
                 // Constraints of other types, such as NOT NULL, are known by name but get no
                 // definition, and tabela() compares only those that have one.
                 if (!definicao.isEmpty()) b.definicaoRestricao.insert(nomeDe(q, 1), definicao);
             });
    consulta(db, QStringLiteral("SELECT RDB$DEPENDENT_NAME, RDB$DEPENDED_ON_NAME FROM RDB$DEPENDENCIES "
                                "WHERE RDB$DEPENDENT_TYPE = 1 AND RDB$DEPENDED_ON_TYPE IN (0, 1)"),
             [&](const QSqlQuery& q) { b.dependenciasVisao[nomeDe(q, 0)] << nomeDe(q, 1); });
    db.commit();
    return b;
}

// ---------------------------------------------------------------------------------------------
// Running the steps

class Atualizador {
public:
    Atualizador(QSqlDatabase& db, const std::function<void(const QString&)>& progresso) : m_db(db), m_progresso(progresso) {}

    void aplica(const QList<Comando>& comandos);
    // The lines reported to the caller, one for each recorded step; silent steps leave none.
    QStringList feito;

private:
    QSqlDatabase& m_db;
    std::function<void(const QString&)> m_progresso;
    Banco m_banco;
    // Decides what may be done freely: a table or sequence made by this run holds no user data
    // yet, so rows, data changes and counter values from the scripts are applied to it as written.
    QSet<QString> m_criadas;   // tables and sequences created by this run
    QSet<QString> m_mudadas;   // tables whose column types or collations changed, and views redone

    void passo(const QString& verbo, const QString& feitoTexto, const QString& obj, const QString& arquivo,
               const QStringList& sqls, bool registra = true);
    int executaLinhas(const QString& sql, const QString& obj, const QString& arquivo);
    void tabela(const Comando& c);
    void alteraTabela(const Comando& c);
    void alteraTipo(const Comando& c, const Item& it, ColunaBanco& b);
    void ativaGatilhos(const QString& tabela, const QStringList& gatilhos, bool ativos);
    void rotina(const Comando& c, QHash<QString, QString>& fontes, bool incluiAs);
    void refazVisao(const QString& verbo, const QString& feitoTexto, const Comando& c, const QString& sql);
    QStringList leitorasDe(const QString& visao);
    // Views dropped so that a view they read could change, with the statement that makes each
    // again, in the order they were dropped: the scripts' own are made again when the scripts
    // reach them, the rest (a shop's own views) at the end of the run.
    QList<QPair<QString, QString>> m_derrubadas;
    bool cabecalhoMudou(const Comando& c, int as) const;
    void insercoes(const QList<Comando>& grupo);
};

QString maiuscula(const QString& s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

void Atualizador::passo(const QString& verbo, const QString& feitoTexto, const QString& obj, const QString& arquivo,
                        const QStringList& sqls, bool registra)
{
    // With registra false the step is silent: no progress message and no line in feito. That suits
    // steps which repeat on every run or are only part of a larger one.
    if (registra && m_progresso) m_progresso(maiuscula(QStringLiteral("%1 %2...").arg(verbo, obj)));
    for (const QString& sql : sqls) {
        // Each statement has its own transaction because Firebird makes a DDL change usable by
        // later statements only once it is committed, as with a domain that is created and then
        // used. If the third statement of a list fails, the first two remain in the database.
        m_db.transaction();
        QSqlQuery q(m_db);
        if (!q.exec(sql)) {
            const QString erro = q.lastError().text();
            // The query is released before the transaction ends, here and after success, so that
            // no open statement is still tied to it.
            q = QSqlQuery();
            m_db.rollback();
            throw Erro(verbo, obj, arquivo, erro);
        }
        q = QSqlQuery();
        // The commit is checked as well, since Firebird does part of the work of a DDL statement
        // there and may refuse it only then.
        if (!m_db.commit()) throw Erro(verbo, obj, arquivo, m_db.lastError().text());
    }
    if (registra) feito << maiuscula(QStringLiteral("%1 %2").arg(feitoTexto, obj));
}

void Atualizador::tabela(const Comando& c)
{
    if (!m_banco.tabelas.contains(c.nome)) {
        QString sql = c.sql;
        // The table is known to be missing here, so a plain CREATE is enough. The rest of the
        // statement is kept as written from the end of its first word.
        if (palavra(c.t, 0) == QLatin1String("RECREATE")) sql = QStringLiteral("CREATE") + sql.mid(c.t[0].fim);
        passo(QStringLiteral("criar"), QStringLiteral("criada"), objeto(Tipo::Tabela, c.nome), c.arquivo, {sql});
        m_banco.tabelas << c.nome;
        m_criadas << c.nome;
        for (const Item& it : itensDaTabela(c))
            if (!it.restricao) m_banco.colunas[c.nome].insert(it.coluna, {});
        return;
    }
    // A table made by this run already has the scripts' shape and needs no comparison.
    if (m_criadas.contains(c.nome)) return;
    const QList<Item> itens = itensDaTabela(c);
    QHash<QString, ColunaBanco>& existentes = m_banco.colunas[c.nome];
    QStringList declaradas;
    for (const Item& it : itens) {
        if (it.restricao) continue;
        declaradas << it.coluna;
        const QString obj = QStringLiteral("a coluna %1.%2").arg(c.nome, it.coluna);
        auto coluna = existentes.constFind(it.coluna);
        if (coluna == existentes.constEnd()) {
            passo(QStringLiteral("incluir"), QStringLiteral("incluída"), obj, c.arquivo,
                  {QStringLiteral("ALTER TABLE %1 ADD %2").arg(c.nome, it.texto)});
            // The new column came with its default, NOT NULL and collation from the script. The
            // empty entry makes any later declaration skip the comparisons, and the name goes last
            // in ordem because that is where ADD puts the column.
            existentes.insert(it.coluna, {});
            m_banco.ordem[c.nome] << it.coluna;
            continue;
        }
        // A copy, because alteraTipo changes it and writes it back into the same hash; the
        // comparisons that follow must see the column as it then stands.
        ColunaBanco b = *coluna;
        if (it.calculada || b.calculada || it.tipo.isEmpty() || b.tipo.isEmpty()) continue;
        // The type goes first. When alteraTipo has to rebuild the column it loses its default and
        // NOT NULL and moves to the end, and the later steps of this method put these back.
        if (it.tipo != b.tipo) {
            m_mudadas << c.nome;
            alteraTipo(c, it, b);
        }
        if (it.padrao != b.padrao)
            passo(QStringLiteral("alterar"), QStringLiteral("alterado"), QStringLiteral("o valor padrão da coluna %1.%2").arg(c.nome, it.coluna),
                  c.arquivo,
                  {it.padrao.isEmpty() ? QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT").arg(c.nome, it.coluna)
                                       : QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3").arg(c.nome, it.coluna, it.padraoValor)});
        // Firebird changes a column's collation only through a domain: the column goes to a
        // domain of the new collation and back to its plain type, which keeps the collation.
        const bool textual = it.tipo.startsWith(QLatin1String("CHAR(")) || it.tipo.startsWith(QLatin1String("VARCHAR(")) ||
                             it.tipo.startsWith(QLatin1String("BLOB SUB_TYPE TEXT"));
        const int conjunto = it.tipo.indexOf(QLatin1String(" CHARACTER SET "));
        // Without COLLATE, a column's collation is the one named after its character set. The 15
        // is the length of " CHARACTER SET ": from "VARCHAR(60) CHARACTER SET WIN1252" the cut
        // leaves WIN1252, and with no set written it is UTF8.
        const QString colacao = !it.colacao.isEmpty() ? it.colacao : conjunto < 0 ? QStringLiteral("UTF8") : it.tipo.mid(conjunto + 15);
        if (textual && !b.colacao.isEmpty() && colacao != b.colacao) {
            m_mudadas << c.nome;
            const QString dominio = QStringLiteral("TMP_ATUALIZACAO_COLACAO");
            passo(QStringLiteral("alterar"), QStringLiteral("alterada"), QStringLiteral("a ordenação (COLLATE) da coluna %1.%2").arg(c.nome, it.coluna),
                  c.arquivo,
                  {QStringLiteral("CREATE DOMAIN %1 AS %2 COLLATE %3").arg(dominio, it.tipoTexto, colacao),
                   QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(c.nome, it.coluna, dominio),
                   QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(c.nome, it.coluna, it.tipoTexto),
                   QStringLiteral("DROP DOMAIN %1").arg(dominio)});
        }
        // The database's value comes from the column itself, while a column on a domain may be
        // bound by the domain, so only plain columns are compared.
        if (!b.dominio && it.naoNulo != b.naoNulo)
            passo(it.naoNulo ? QStringLiteral("tornar obrigatória") : QStringLiteral("tornar opcional"),
                  it.naoNulo ? QStringLiteral("tornada obrigatória") : QStringLiteral("tornada opcional"), obj, c.arquivo,
                  {QStringLiteral("ALTER TABLE %1 ALTER %2 %3 NOT NULL").arg(c.nome, it.coluna, it.naoNulo ? QStringLiteral("SET") : QStringLiteral("DROP"))});
    }
    // The columns in the scripts' order (columns the scripts do not know stay after them).
    QStringList desejada = declaradas;
    for (const QString& col : m_banco.ordem.value(c.nome))
        if (!desejada.contains(col)) desejada << col;
    // With A, B, C declared and A, C, X, B in the table, the wanted order is A, B, C, X. Positions
    // count from 1 and are set from the first declared column to the last, which leaves X behind
    // them without its being named.
    if (desejada != m_banco.ordem.value(c.nome)) {
        QStringList sqls;
        for (int i = 0; i < declaradas.size(); ++i)
            sqls << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3").arg(c.nome, declaradas[i]).arg(i + 1);
        passo(QStringLiteral("ordenar"), QStringLiteral("ordenadas"), QStringLiteral("as colunas da tabela %1").arg(c.nome), c.arquivo, sqls);
        m_banco.ordem[c.nome] = desejada;
    }
    // Constraints: named ones by name; an unnamed primary key when the table has none.
    for (const Item& it : itens) {
        // Constraints come after the columns, so they can name columns that were just added. An
        // unnamed UNIQUE, FOREIGN KEY or CHECK is passed over, as it has no name to look for in
        // the database.
        if (!it.restricao) continue;
        const QString w0 = palavra(it.t, 0);
        if (w0 == QLatin1String("CONSTRAINT")) {
            const QString restricao = nome(it.t, 1);
            const QString obj = QStringLiteral("a restrição %1 da tabela %2").arg(restricao, c.nome);
            if (!m_banco.restricoes.value(c.nome).contains(restricao)) {
                passo(QStringLiteral("incluir"), QStringLiteral("incluída"), obj, c.arquivo, {QStringLiteral("ALTER TABLE %1 ADD %2").arg(c.nome, it.texto)});
                m_banco.restricoes[c.nome] << restricao;
                continue;
            }
            // Changed (other columns, rules or condition): made again, checked against the rows.
            const QString definicao = definicaoRestricao(it.t);
            // Both definitions must be known before they are compared; an empty one on the
            // script's side or none on the database's leaves the constraint as it is.
            if (!definicao.isEmpty() && m_banco.definicaoRestricao.contains(restricao) && definicao != m_banco.definicaoRestricao.value(restricao))
                passo(QStringLiteral("refazer"), QStringLiteral("refeita"), obj, c.arquivo,
                      {QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(c.nome, restricao),
                       QStringLiteral("ALTER TABLE %1 ADD %2").arg(c.nome, it.texto)});
        } else if (w0 == QLatin1String("PRIMARY") && !m_banco.comChavePrimaria.contains(c.nome)) {
            passo(QStringLiteral("incluir"), QStringLiteral("incluída"), QStringLiteral("a chave primária da tabela %1").arg(c.nome),
                  c.arquivo, {QStringLiteral("ALTER TABLE %1 ADD %2").arg(c.nome, it.texto)});
            m_banco.comChavePrimaria << c.nome;
        }
    }
}

// A column's new type. Firebird changes it in place only when every value the old type can hold
// fits the new one (a NUMERIC(15,3) needs 21 characters of text, a VARCHAR(15) is refused even when
// all the stored values are short); otherwise the stored values are carried over through a new
// column: each one converted (one that does not fit stops the upgrade with the column as it was),
// the old column dropped and the new one given its name. The table's triggers are off while the
// values are copied, so no row is stamped or rewritten by them. The column then stands last, with
// no default, NULL allowed and its collation as declared; the caller's later steps put back the
// default, NOT NULL and the position the scripts declare (`b` is updated to say so).
void Atualizador::alteraTipo(const Comando& c, const Item& it, ColunaBanco& b)
{
    const QString obj = QStringLiteral("o tipo da coluna %1.%2").arg(c.nome, it.coluna);
    const QString alterar = QStringLiteral("alterar");
    // A refusal here is expected and only means that the longer way is needed, so the error is
    // dropped; passo has already rolled back.
    try {
        passo(alterar, QStringLiteral("alterado"), obj, c.arquivo,
              {QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(c.nome, it.coluna, it.tipoTexto)});
        return;
    } catch (const Erro&) {
    }
    const QString nova = QStringLiteral("TMP_ATUALIZACAO_TIPO");
    // Only the triggers active now are listed, so one that was switched off stays off when the
    // others are switched on again.
    QStringList gatilhos;
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = ? "
                                 "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"));
        q.addBindValue(c.nome);
        if (q.exec())
            while (q.next()) gatilhos << q.value(0).toString().trimmed();
    }
    const QString colacao = it.colacao.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + it.colacao;
    try {
        passo(alterar, QString(), obj, c.arquivo, {QStringLiteral("ALTER TABLE %1 ADD %2 %3%4").arg(c.nome, nova, it.tipoTexto, colacao)}, false);
        // Whatever stops the copy, the triggers are switched back on first and the error then goes
        // on to the outer handler, which removes the temporary column.
        try {
            ativaGatilhos(c.nome, gatilhos, false);
            // Rows with NULL need no update, as the new column starts as NULL. A value the CAST
            // refuses undoes the whole UPDATE.
            passo(alterar, QString(), obj, c.arquivo,
                  {QStringLiteral("UPDATE %1 SET %2 = CAST(%3 AS %4) WHERE %3 IS NOT NULL").arg(c.nome, nova, it.coluna, it.tipoTexto)}, false);
        } catch (...) {
            ativaGatilhos(c.nome, gatilhos, true);
            throw;
        }
        ativaGatilhos(c.nome, gatilhos, true);
        passo(alterar, QString(), obj, c.arquivo, {QStringLiteral("ALTER TABLE %1 DROP %2").arg(c.nome, it.coluna)}, false);
    } catch (const Erro&) {
        QSqlQuery q(m_db);
        // The result is not looked at, because the error to report is the one already caught. As
        // long as the old column has not been dropped, the temporary one holds nothing that would
        // be lost.
        q.exec(QStringLiteral("ALTER TABLE %1 DROP %2").arg(c.nome, nova));   // gone already when the ADD failed
        q = QSqlQuery();
        m_db.commit();
        throw;
    }
    // Kept outside the try on purpose: the old column is gone and the temporary one now holds the
    // only copy of the values, so a failed rename must not reach the handler that drops it.
    passo(alterar, QString(), obj, c.arquivo, {QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TO %3").arg(c.nome, nova, it.coluna)}, false);
    feito << maiuscula(QStringLiteral("alterado %1").arg(obj));
    QStringList& ordem = m_banco.ordem[c.nome];
    ordem.removeAll(it.coluna);
    ordem << it.coluna;
    // Tells the caller what the rebuilt column lacks: a declared default or NOT NULL now differs
    // and is applied again. The empty collation makes the collation step skip the column, which
    // was created with the declared one.
    b.padrao.clear();
    b.naoNulo = false;
    b.colacao.clear();
    b.tipo = it.tipo;
    m_banco.colunas[c.nome][it.coluna] = b;
}

// Silent steps, part of a type change. An error in one of them throws like any other step, so the
// callers place these calls where that is handled.
void Atualizador::ativaGatilhos(const QString& tabela, const QStringList& gatilhos, bool ativos)
{
    for (const QString& g : gatilhos)
        passo(QStringLiteral("alterar"), QString(), QStringLiteral("o gatilho %1 da tabela %2").arg(g, tabela), QString(),
              {QStringLiteral("ALTER TRIGGER %1 %2").arg(g, ativos ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"))}, false);
}

// ALTER TABLE in a script: a column or a named constraint is added when missing; any other change
// runs only on a table created by this run.
void Atualizador::alteraTabela(const Comando& c)
{
    if (m_criadas.contains(c.nome)) {
        passo(QStringLiteral("alterar"), QStringLiteral("alterada"), objeto(Tipo::Tabela, c.nome), c.arquivo, {c.sql}, false);
        return;
    }
    const QList<Token>& t = c.t;
    // The tokens are ALTER, TABLE, the name, ADD and then the item, so ADD C INTEGER makes six,
    // the fewest that can name something and say what it is.
    if (palavra(t, 3) != QLatin1String("ADD") || t.size() < 6) return;
    if (palavra(t, 4) == QLatin1String("CONSTRAINT")) {
        const QString restricao = nome(t, 5);
        // Known by name only: unlike in tabela(), a constraint that exists is not compared with
        // the script's definition.
        if (m_banco.restricoes.value(c.nome).contains(restricao)) return;
        passo(QStringLiteral("incluir"), QStringLiteral("incluída"), QStringLiteral("a restrição %1 da tabela %2").arg(restricao, c.nome),
              c.arquivo, {c.sql});
        m_banco.restricoes[c.nome] << restricao;
        return;
    }
    static const QSet<QString> restricoes{QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"), QStringLiteral("CHECK")};
    const QString coluna = nome(t, 4);
    // An unnamed constraint cannot be looked up, so running it again on each upgrade would add it
    // again; it is left out, as is a column that already exists.
    if (restricoes.contains(palavra(t, 4)) || coluna.isEmpty() || m_banco.colunas.value(c.nome).contains(coluna)) return;
    passo(QStringLiteral("incluir"), QStringLiteral("incluída"), QStringLiteral("a coluna %1.%2").arg(c.nome, coluna), c.arquivo, {c.sql});
    m_banco.colunas[c.nome].insert(coluna, {});
}

// fontes is one of the source maps of m_banco, so an entry written here is what a later definition
// of the same routine is compared with. It is written only after the step succeeded.
void Atualizador::rotina(const Comando& c, QHash<QString, QString>& fontes, bool incluiAs)
{
    const QString obj = objeto(c.tipo, c.nome);
    const int as = posicaoAs(c.t, c.posTipo + 2);
    auto existente = fontes.constFind(c.nome);
    if (as < 0) {
        // ALTER TRIGGER x ACTIVE / INACTIVE / POSITION n: the header only, the same every time.
        if (existente != fontes.constEnd() && palavra(c.t, 0) == QLatin1String("ALTER"))
            passo(QStringLiteral("alterar"), QString(), obj, c.arquivo, {c.sql}, false);
        return;
    }
    // The dictionary keeps a trigger's source with its AS and the other sources without it;
    // incluiAs makes the script's side start at the same token.
    const QString fonte = normaliza(c.t, incluiAs ? as : as + 1);
    // Cut from the kind word on, so CREATE, RECREATE and ALTER all become CREATE OR ALTER, and
    // "RECREATE VIEW V AS ..." is run as "CREATE OR ALTER VIEW V AS ...". That way the object is
    // not dropped, which would fail or lose its grants.
    const QString sql = QStringLiteral("CREATE OR ALTER ") + c.sql.mid(c.t[c.posTipo].inicio);
    const bool feminino = genero(c.tipo).feminino;
    if (existente == fontes.constEnd()) {
        // A view dropped by this run because it read a changed view is made again.
        const auto derrubada = std::find_if(m_derrubadas.begin(), m_derrubadas.end(), [&](const auto& d) { return d.first == c.nome; });
        const bool refeita = c.tipo == Tipo::Visao && derrubada != m_derrubadas.end();
        // Taken off the list so that the end of the run does not make it a second time.
        if (refeita) m_derrubadas.erase(derrubada);
        passo(refeita ? QStringLiteral("refazer") : QStringLiteral("criar"),
              refeita ? QStringLiteral("refeita") : feminino ? QStringLiteral("criada") : QStringLiteral("criado"), obj, c.arquivo, {sql});
    } else if (fonte != *existente || cabecalhoMudou(c, as)) {
        if (c.tipo == Tipo::Visao) {
            // This removes views from the very map existente points into, so existente must not be
            // read after this call.
            refazVisao(QStringLiteral("alterar"), QStringLiteral("alterada"), c, sql);
            // Marked as changed so that the views reading this one are made again when the scripts
            // reach them.
            m_mudadas << c.nome;
        } else {
            passo(QStringLiteral("alterar"), feminino ? QStringLiteral("alterada") : QStringLiteral("alterado"), obj, c.arquivo, {sql});
        }
    } else if (c.tipo == Tipo::Visao && m_banco.dependenciasVisao.value(c.nome).intersects(m_mudadas)) {
        // A view takes its columns' types and collations when it is made: made again after the
        // columns it reads changed.
        refazVisao(QStringLiteral("refazer"), QStringLiteral("refeita"), c, sql);
        m_mudadas << c.nome;
    }
    fontes.insert(c.nome, fonte);
    if (c.tipo == Tipo::Procedimento) m_banco.parametrosProcedimento.insert(c.nome, parametrosDeclarados(c.t, c.posTipo + 2, as));
    if (c.tipo == Tipo::Gatilho) m_banco.cabecalhoGatilho.insert(c.nome, cabecalhoDeclarado(c.t, c.posTipo + 2, as));
}

// A view changed while other views read it: Firebird keeps each reading view's columns tied to
// the columns they read, and refuses the change when one of them goes (a column that was an
// expression and is now a table's column) — refused only when the change is committed, which
// leaves the failed transaction behind. So the views that read it, and those that read them, are
// dropped first, the deepest first; each is made again from the scripts when they reach it (it
// comes after the view it reads), or from its own definition at the end of the run.
void Atualizador::refazVisao(const QString& verbo, const QString& feitoTexto, const Comando& c, const QString& sql)
{
    const QString obj = objeto(c.tipo, c.nome);
    QStringList ordem;
    QSet<QString> vistas;
    // A view is added after all the views that read it. If B reads A and C reads B, visiting A
    // gives C, then B, an order in which each can be dropped. vistas keeps a view reached by two
    // paths from being listed twice.
    std::function<void(const QString&)> visita = [&](const QString& v) {
        for (const QString& leitora : leitorasDe(v)) {
            if (vistas.contains(leitora)) continue;
            vistas << leitora;
            visita(leitora);
            ordem << leitora;
        }
    };
    visita(c.nome);
    for (const QString& v : std::as_const(ordem)) {
        QString fonte;
        QStringList colunas;
        {
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
            q.addBindValue(v);
            // Read before the DROP, which removes the definition from the dictionary. The braces
            // close the query before the next step begins its transaction.
            if (q.exec() && q.next()) fonte = q.value(0).toString().trimmed();
            q.prepare(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"));
            q.addBindValue(v);
            if (q.exec())
                while (q.next()) colunas << QStringLiteral("\"%1\"").arg(q.value(0).toString().trimmed());
        }
        // A view that could not be made again is not dropped; the upgrade stops here instead.
        if (fonte.isEmpty() || colunas.isEmpty())
            throw Erro(verbo, obj, c.arquivo, QStringLiteral("a definição da visão %1, que a lê, não foi encontrada").arg(v));
        passo(QStringLiteral("excluir"), QString(), objeto(Tipo::Visao, v), c.arquivo, {QStringLiteral("DROP VIEW \"%1\"").arg(v)}, false);
        // With no entry left, rotina takes the view as missing when its script comes and makes it
        // again.
        m_banco.fonteVisao.remove(v);
        m_derrubadas << qMakePair(v, QStringLiteral("CREATE VIEW \"%1\" (%2) AS\n%3").arg(v, colunas.join(QStringLiteral(", ")), fonte));
    }
    passo(verbo, feitoTexto, obj, c.arquivo, {sql});
}

// The views that read a view directly.
QStringList Atualizador::leitorasDe(const QString& visao)
{
    QStringList r;
    {
        // Asks the database instead of using Banco::dependenciasVisao, which was read at the start
        // and does not follow the views dropped or remade since.
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT DISTINCT D.RDB$DEPENDENT_NAME FROM RDB$DEPENDENCIES D "
                                 "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = D.RDB$DEPENDENT_NAME AND R.RDB$VIEW_BLR IS NOT NULL "
                                 "WHERE D.RDB$DEPENDED_ON_NAME = ? AND D.RDB$DEPENDENT_TYPE = 1 AND D.RDB$DEPENDED_ON_TYPE = 1"));
        q.addBindValue(visao);
        if (q.exec())
            while (q.next()) {
                const QString v = q.value(0).toString().trimmed();
                if (v != visao) r << v;
            }
    }
    return r;
}

// A procedure whose parameters (names, order, types), or a trigger whose moment, events, position
// or activity differ from the database's, its body the same.
bool Atualizador::cabecalhoMudou(const Comando& c, int as) const
{
    if (c.tipo == Tipo::Gatilho) {
        const QString declarado = cabecalhoDeclarado(c.t, c.posTipo + 2, as);
        const QString existente = m_banco.cabecalhoGatilho.value(c.nome);
        // An empty text on either side means the header could not be expressed, and then it counts
        // as unchanged. The same holds below for parameters, where "?" plays that part.
        return !declarado.isEmpty() && !existente.isEmpty() && declarado != existente;
    }
    if (c.tipo != Tipo::Procedimento) return false;
    const QString declarados = parametrosDeclarados(c.t, c.posTipo + 2, as);
    const QString existentes = m_banco.parametrosProcedimento.value(c.nome);
    return !declarados.isEmpty() && existentes != QLatin1String("?") && declarados != existentes;
}

int Atualizador::executaLinhas(const QString& sql, const QString& obj, const QString& arquivo)
{
    m_db.transaction();
    QSqlQuery q(m_db);
    int n = 0;
    if (!q.exec(sql)) {
        const QString erro = q.lastError().text();
        q = QSqlQuery();
        m_db.rollback();
        throw Erro(QStringLiteral("incluir"), obj, arquivo, erro);
    }
    // The block's single row is read before the commit, which would close the cursor.
    if (q.next()) n = q.value(0).toInt();
    q = QSqlQuery();
    if (!m_db.commit()) throw Erro(QStringLiteral("incluir"), obj, arquivo, m_db.lastError().text());
    return n;
}

// The rows a script inserts into a table that already existed: each row whose key is already
// there is left as it stands (the user may have changed it); the others are added.
void Atualizador::insercoes(const QList<Comando>& grupo)
{
    const QString tabela = grupo.first().nome;
    const QString obj = QStringLiteral("as linhas iniciais da tabela %1").arg(tabela);
    if (m_progresso) m_progresso(maiuscula(QStringLiteral("conferir %1...").arg(obj)));
    int incluidas = 0;
    // Rows go in blocks of 100, each one statement in one transaction: 250 rows take three, of
    // 100, 100 and 50. If the third fails, the first 200 have already been dealt with.
    constexpr int Lote = 100;
    for (int i = 0; i < grupo.size(); i += Lote) {
        QString bloco = QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS\nBEGIN\n  N = 0;\n");
        // Each INSERT has its own BEGIN ... END, so SQLCODE -803, a duplicate in a unique index,
        // skips that row alone. ROW_COUNT adds 1 to N for a row that went in and is passed by for
        // one that did not. Any other error ends the whole block.
        for (int j = i; j < qMin(i + Lote, int(grupo.size())); ++j)
            bloco += QStringLiteral("  BEGIN\n    %1;\n    N = N + ROW_COUNT;\n    WHEN SQLCODE -803 DO BEGIN END\n  END\n").arg(grupo[j].sql);
        bloco += QStringLiteral("  SUSPEND;\nEND");
        incluidas += executaLinhas(bloco, obj, grupo.first().arquivo);
    }
    if (incluidas > 0) feito << QStringLiteral("Incluídas %1 linhas iniciais na tabela %2").arg(incluidas).arg(tabela);
}

void Atualizador::aplica(const QList<Comando>& comandos)
{
    m_banco = leBanco(m_db);
    // A routine defined more than once (an empty body first, the real one in a later script) is
    // compared only at its last definition; the earlier ones create it when it is missing.
    QHash<QString, int> ultima;
    // The key joins the kind and the name, so a view and a trigger of the same name do not hide
    // one another. Later definitions overwrite earlier ones, which leaves the last index.
    for (int i = 0; i < comandos.size(); ++i) {
        const Tipo t = comandos[i].tipo;
        if (t == Tipo::Visao || t == Tipo::Procedimento || t == Tipo::Funcao || t == Tipo::Gatilho)
            ultima.insert(QString::number(int(t)) + QLatin1Char(' ') + comandos[i].nome, i);
    }
    auto redefinida = [&](int i) { return ultima.value(QString::number(int(comandos[i].tipo)) + QLatin1Char(' ') + comandos[i].nome) != i; };
    for (int i = 0; i < comandos.size(); ++i) {
        const Comando& c = comandos[i];
        // With P defined empty at 3 and in full at 40, a database that has P skips 3 and compares
        // 40. Without P, 3 creates it and 40 then alters it, so routines in between that call P
        // find it.
        if (redefinida(i)) {
            const QHash<QString, QString>& fontes = c.tipo == Tipo::Visao ? m_banco.fonteVisao
                                                  : c.tipo == Tipo::Procedimento ? m_banco.fonteProcedimento
                                                  : c.tipo == Tipo::Funcao ? m_banco.fonteFuncao : m_banco.fonteGatilho;
            if (fontes.contains(c.nome)) continue;
        }
        switch (c.tipo) {
        case Tipo::Tabela: tabela(c); break;
        case Tipo::AlteraTabela: alteraTabela(c); break;
        case Tipo::Indice:
            if (!m_banco.indices.contains(c.nome)) {
                passo(QStringLiteral("criar"), QStringLiteral("criado"), objeto(c.tipo, c.nome), c.arquivo, {c.sql});
                m_banco.indices << c.nome;
            } else if (definicaoIndice(c) != m_banco.definicaoIndice.value(c.nome)) {
                // An index holds no data of its own: changed columns or order, it is made again.
                passo(QStringLiteral("refazer"), QStringLiteral("refeito"), objeto(c.tipo, c.nome), c.arquivo,
                      {QStringLiteral("DROP INDEX ") + c.nome, c.sql});
            }
            // Stored in both cases, so that a further statement for the same index is compared
            // with what now exists.
            m_banco.definicaoIndice.insert(c.nome, definicaoIndice(c));
            break;
        case Tipo::Sequencia:
            if (m_banco.sequencias.contains(c.nome)) break;
            passo(QStringLiteral("criar"), QStringLiteral("criada"), objeto(c.tipo, c.nome), c.arquivo, {c.sql});
            m_banco.sequencias << c.nome;
            // Lets a later SET GENERATOR or ALTER SEQUENCE give the new counter its starting
            // value.
            m_criadas << c.nome;
            break;
        case Tipo::AjusteSequencia:
            // A counter in use is never moved back.
            if (m_criadas.contains(c.nome)) passo(QStringLiteral("ajustar"), QString(), objeto(c.tipo, c.nome), c.arquivo, {c.sql}, false);
            break;
        case Tipo::Dominio:
        case Tipo::Papel:
        case Tipo::FuncaoExterna: {
            // These three kinds are created when missing and otherwise left as they are; a changed
            // definition is not looked for.
            QSet<QString>& existentes = c.tipo == Tipo::Dominio ? m_banco.dominios : c.tipo == Tipo::Papel ? m_banco.papeis : m_banco.funcoesExternas;
            if (existentes.contains(c.nome)) break;
            passo(QStringLiteral("criar"), genero(c.tipo).feminino ? QStringLiteral("criada") : QStringLiteral("criado"), objeto(c.tipo, c.nome),
                  c.arquivo, {c.sql});
            existentes << c.nome;
            break;
        }
        case Tipo::Excecao: {
            // The dictionary holds the plain message, so the outer quotes go and doubled ones
            // become single: 'D''agua' is compared as D'agua. Without this a message with an
            // apostrophe would be altered on every run.
            const QString mensagem = c.t.size() > c.posTipo + 2 && c.t[c.posTipo + 2].tipo == Token::Texto
                                         ? c.t[c.posTipo + 2].texto.mid(1, c.t[c.posTipo + 2].texto.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"))
                                         : QString();
            auto existente = m_banco.mensagemExcecao.constFind(c.nome);
            if (existente != m_banco.mensagemExcecao.constEnd() && *existente == mensagem) break;
            const bool nova = existente == m_banco.mensagemExcecao.constEnd();
            passo(nova ? QStringLiteral("criar") : QStringLiteral("alterar"), nova ? QStringLiteral("criada") : QStringLiteral("alterada"),
                  objeto(c.tipo, c.nome), c.arquivo, {QStringLiteral("CREATE OR ALTER ") + c.sql.mid(c.t[c.posTipo].inicio)});
            m_banco.mensagemExcecao.insert(c.nome, mensagem);
            break;
        }
        case Tipo::Visao: rotina(c, m_banco.fonteVisao, false); break;
        case Tipo::Procedimento: rotina(c, m_banco.fonteProcedimento, false); break;
        case Tipo::Funcao: rotina(c, m_banco.fonteFuncao, false); break;
        case Tipo::Gatilho: rotina(c, m_banco.fonteGatilho, true); break;
        case Tipo::Concessao:
        case Tipo::Comentario:
            // Run on every upgrade without comparing, since repeating a grant or a comment changes
            // nothing. Only the first 80 characters go into the error text.
            passo(QStringLiteral("aplicar"), QString(), QStringLiteral("o comando \"%1\"").arg(c.sql.left(80)), c.arquivo, {c.sql}, false);
            break;
        case Tipo::Insercao: {
            // Consecutive inserts into one table are taken together and i moves past them, so the
            // outer loop does not see them again. An insert into another table in between starts a
            // new group, which keeps the scripts' order.
            QList<Comando> grupo{c};
            while (i + 1 < comandos.size() && comandos[i + 1].tipo == Tipo::Insercao && comandos[i + 1].nome == c.nome) grupo << comandos[++i];
            // In a new table a duplicate key is a mistake in the scripts and stops the run; in an
            // existing one it only means the row is already there, which insercoes allows for.
            if (m_criadas.contains(c.nome)) {
                QStringList sqls;
                for (const Comando& g : grupo) sqls << g.sql;
                passo(QStringLiteral("incluir"), QString(), QStringLiteral("as linhas iniciais da tabela %1").arg(c.nome), c.arquivo, sqls, false);
            } else {
                insercoes(grupo);
            }
            break;
        }
        case Tipo::Dados:
            // Changes to rows of a table that already existed are left out: they belong to its
            // first filling, and here they could overwrite the user's data.
            if (m_criadas.contains(c.nome)) passo(QStringLiteral("preencher"), QString(), objeto(c.tipo, c.nome), c.arquivo, {c.sql}, false);
            break;
        case Tipo::Outro:
            break;
        }
    }
    // Views dropped on the way that the scripts do not make (a shop's own), made again as they
    // were: the last dropped first, as it reads none of the others.
    for (auto d = m_derrubadas.crbegin(); d != m_derrubadas.crend(); ++d)
        passo(QStringLiteral("refazer"), QStringLiteral("refeita"), objeto(Tipo::Visao, d->first), QString(), {d->second});
    m_derrubadas.clear();
}

Versao lidaDoArquivo()
{
    Versao v;
    QFile f(QStringLiteral(":/versao-esquema/versao-esquema.txt"));
    if (f.open(QIODevice::ReadOnly)) {
        // The multiline option lets the setting stand on any line: "versao = 12" gives 12. If the
        // resource cannot be opened or has no such line, the number keeps its default.
        static const QRegularExpression re(QStringLiteral("^versao\\s*=\\s*(\\d+)"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(f.readAll()));
        if (m.hasMatch()) v.numero = m.captured(1).toInt();
    }
    return v;
}

} // namespace

// The action is an infinitive and the object carries its article, so the message reads as one
// sentence: "Não foi possível criar a tabela X". The parts are also kept as fields, with the
// detail untrimmed there.
Erro::Erro(const QString& acao, const QString& objeto_, const QString& arquivo_, const QString& detalhe_)
    : std::runtime_error(QStringLiteral("Não foi possível %1 %2 (arquivo %3):\n%4").arg(acao, objeto_, arquivo_, detalhe_.trimmed()).toStdString()),
      objeto(objeto_), arquivo(arquivo_), detalhe(detalhe_)
{
}

Versao versaoDoPrograma()
{
    Versao v = lidaDoArquivo();
    v.assinatura = ConstrutorBanco::assinaturaEsquema();
    return v;
}

Versao versaoDoBanco(QSqlDatabase& db)
{
    Versao v;
    {
        // The table's presence is checked first, because selecting from a missing table is an
        // error. A database without it gets a default Versao. The inner block closes this query
        // before the next one opens.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SYS_VERSAO'")) || !q.next() ||
            q.value(0).toInt() == 0)
            return v;
    }
    QSqlQuery q(db);
    // Rows are added and not replaced, so the highest ID_VERSAO is the current version.
    if (q.exec(QStringLiteral("SELECT FIRST 1 VERSAO, ASSINATURA FROM SYS_VERSAO ORDER BY ID_VERSAO DESC")) && q.next()) {
        v.numero = q.value(0).toInt();
        v.assinatura = q.value(1).toString().trimmed();
    }
    return v;
}

Situacao compara(const Versao& banco, const Versao& programa)
{
    // The number decides first. At the same number a different signature still means Anterior:
    // database 12 with signature A against program 12 with B calls for an upgrade, while database
    // 13 against program 12 is Posterior.
    if (banco.numero > programa.numero) return Situacao::Posterior;
    if (banco.numero < programa.numero || banco.assinatura != programa.assinatura) return Situacao::Anterior;
    return Situacao::Atual;
}

void registraVersao(QSqlDatabase& db, const Versao& versao, const QString& origem)
{
    db.transaction();
    QSqlQuery q(db);
    // MAX without GROUP BY returns one row even from an empty table, so the first record gets 0 +
    // 1 = 1 and the INSERT always has a row to store.
    q.prepare(QStringLiteral("INSERT INTO SYS_VERSAO (ID_VERSAO, VERSAO, ASSINATURA, DT_HR, ORIGEM) "
                             "SELECT COALESCE(MAX(ID_VERSAO), 0) + 1, ?, ?, CURRENT_TIMESTAMP, ? FROM SYS_VERSAO"));
    q.addBindValue(versao.numero);
    q.addBindValue(versao.assinatura);
    q.addBindValue(origem);
    if (!q.exec()) {
        const QString erro = q.lastError().text();
        q = QSqlQuery();
        db.rollback();
        throw std::runtime_error(QStringLiteral("Não foi possível gravar a versão do banco de dados: %1").arg(erro).toStdString());
    }
    q = QSqlQuery();
    db.commit();
}

QStringList atualiza(QSqlDatabase& db, const Scripts& scripts, const Versao& versao, const std::function<void(const QString&)>& progresso,
                     const Scripts& atualizacoesDeDados)
{
    // All scripts are classified before anything runs, because aplica has to know which definition
    // of a routine is the last.
    QList<Comando> comandos;
    for (const auto& [arquivo, texto] : scripts)
        for (const QString& sql : divideScriptSql(texto)) comandos << classifica(arquivo, sql);
    // Read before the structure changes, so the data updates start from the version the database
    // arrived with.
    const Versao anterior = versaoDoBanco(db);
    Atualizador a(db, progresso);
    a.aplica(comandos);

    // The data updates of the versions after the database's, each file in one transaction.
    static const QRegularExpression numero(QStringLiteral("^(\\d+)_"));
    for (const auto& [arquivo, texto] : atualizacoesDeDados) {
        // The number is the one that opens the file's name. From version 10 to 12, 10_ is skipped,
        // 11_ and 12_ run and 13_ waits. The files run in the order they are given; nothing here
        // sorts them.
        const int n = numero.match(arquivo).captured(1).toInt();
        if (n <= anterior.numero || n > versao.numero) continue;
        const QString obj = QStringLiteral("a atualização de dados %1").arg(arquivo);
        if (progresso) progresso(QStringLiteral("Aplicar %1...").arg(obj));
        // A failing statement undoes its whole file. The version is written only after all of
        // them, so a run that stops later will repeat files already committed, and their
        // statements have to bear that.
        db.transaction();
        for (const QString& sql : divideScriptSql(texto)) {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                const QString erro = q.lastError().text();
                q = QSqlQuery();
                db.rollback();
                throw Erro(QStringLiteral("aplicar"), obj, arquivo, erro);
            }
        }
        if (!db.commit()) throw Erro(QStringLiteral("aplicar"), obj, arquivo, db.lastError().text());
        a.feito << QStringLiteral("Aplicada a atualização de dados %1").arg(arquivo);
    }

    // What the scripts added is usable by the application's user too.
    UsuarioAplicacao::concedeDireitos(db);

    // Last on purpose: a run that failed before this point leaves the old version in place, so the
    // database still compares as Anterior and is upgraded again.
    if (anterior.numero != versao.numero || anterior.assinatura != versao.assinatura) {
        registraVersao(db, versao, QStringLiteral("ATUALIZACAO"));
        a.feito << QStringLiteral("Banco de dados na versão %1").arg(versao.numero);
    }
    return a.feito;
}

} // namespace AtualizacaoEsquema
