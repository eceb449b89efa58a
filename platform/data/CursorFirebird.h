#pragma once
// A SELECT read row by row through the Firebird client library, in a read-only read-committed
// transaction of its own (the transaction lives exactly as long as the cursor: it ends when the
// last row is read, or when the cursor is closed or destroyed).
//
// Qt's driver runs a SELECT in a snapshot read-write transaction that it keeps open for as long as
// the query object lives; a list that keeps its query to read more rows later would hide what was
// saved meanwhile and hold the server's garbage collection back. This cursor is what a dataset
// keeps instead. It never writes: changes are saved in transactions of their own.
//
// Rows come back as Qt's driver hands them (text blobs as bytes), except exact decimals
// (NUMERIC/DECIMAL with places): those come as their scaled integer (DecimalEscalado), which reads
// as the exact decimal's text or the nearest double when asked. The columns are described as the
// driver describes them, so the dataset treats both alike.

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

class CursorFirebird {
public:
    // Prepares and runs the statement with its "?" markers bound to `valores`, in order. Returns
    // nothing when the statement cannot be read this way (not a Firebird connection, not a
    // SELECT, a blob or array parameter): the caller then reads it through Qt's driver. Throws
    // ErroBanco with the database's message when the statement fails.
    static std::unique_ptr<CursorFirebird> abre(const QSqlDatabase& db, const QString& sql, const QVariantList& valores);
    // A connection as the client library knows it, taken in the connection's own thread. Cursors
    // opened from it call only the client library, so another thread may open and read them (the
    // library takes the calls made on one connection one at a time); the connection must stay open
    // meanwhile. Nothing where `abre` would return nothing.
    class Anexo {
    public:
        static std::optional<Anexo> de(const QSqlDatabase& db);

    private:
        friend class CursorFirebird;
        quintptr m_handle = 0;
    };
    // As `abre` above, from a connection taken before (a statement the cursor cannot read also gives nothing).
    static std::unique_ptr<CursorFirebird> abre(const Anexo& anexo, const QString& sql, const QVariantList& valores);
    // Prepares the statement without running it and keeps it prepared for the next cursor of the
    // same text, as a cursor read to its end leaves it: a window prepares the statements its user
    // is about to run while it opens (preparing a long SELECT costs far more than running it).
    // Nothing happens where `abre` would return nothing; throws as `abre` does.
    static void prepara(const QSqlDatabase& db, const QString& sql);
    ~CursorFirebird();
    CursorFirebird(const CursorFirebird&) = delete;
    CursorFirebird& operator=(const CursorFirebird&) = delete;

    const QSqlRecord& registro() const;
    // The next row into `valores` (one value per column); false at the end, when the statement
    // is freed and the transaction ended. Throws ErroBanco (the cursor is then closed).
    bool proxima(QVector<QVariant>& valores);
    // The same fetch, the row left in the cursor to be taken column by column (coluna, valor) by a
    // caller that makes its own values of them straight from what was read.
    bool avanca();
    // A column of the row fetched, as read: a text as its UTF-8 bytes (CHAR with its trailing
    // spaces) and an integer with its places after the point (NUMERIC/DECIMAL), without a value made.
    struct Coluna {
        enum class Forma { Nula, Texto, Inteiro, Outra };
        Forma forma = Forma::Outra;
        const char* bytes = nullptr;   // Texto
        qsizetype tamanho = 0;         // Texto
        qint64 inteiro = 0;            // Inteiro: the scaled integer
        int casas = 0;                 // Inteiro: places after the point (0: a plain integer)
    };
    Coluna coluna(int i) const;
    // The value of column `i` of the row fetched, as proxima gives it (a blob is read now).
    QVariant valor(int i);
    // How column `i` comes, as the statement describes it: its form when not null (Texto: VARCHAR or
    // CHAR; Inteiro: an integer, with its places), its type as a value, and for a text the most
    // bytes it takes, whether it is a CHAR (padded with spaces to those bytes) and whether it
    // comes in UTF-8.
    struct Descricao {
        Coluna::Forma forma = Coluna::Forma::Outra;
        QMetaType tipo;
        bool anulavel = true;
        qsizetype bytes = 0;
        bool fixo = false;
        bool utf8 = false;
        int casas = 0;
    };
    Descricao descricao(int i) const;
    // The value `valor` gives for a column fetched as `c` (not Outra), of type `tipo`.
    static QVariant valor(const Coluna& c, QMetaType tipo);
    bool aberto() const;
    void fecha();

    // Transactions this program holds open for cursors right now (all connections).
    static int abertos();

    // A statement read to its end (or closed) stays prepared for the next cursor of the same text
    // on the same connection. Its columns are those of when it was prepared: after the tables
    // change (a schema update) the connection's kept statements are dropped here.
    static void descartaPreparados(const QSqlDatabase& db);

    // What tells an open database apart, asked of the client library: its file as the server
    // names it and when it was created ("file|creation"); empty where the connection is not an
    // open Firebird one or the library does not say.
    static QByteArray identidade(const QSqlDatabase& db);

private:
    CursorFirebird();
    static std::unique_ptr<CursorFirebird> abre(const Anexo& anexo, const QString& sql, const QVariantList& valores, bool executa);
    struct Dados;
    std::unique_ptr<Dados> d;
};
