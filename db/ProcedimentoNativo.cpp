/*
 * Prepares one SQL statement through the Firebird client library and runs it repeatedly on a
 * connection that Qt opened. The constructor borrows the driver's attachment handle, prepares the
 * statement in a short read-only transaction, describes its inputs and outputs, and points their
 * descriptors at buffers held in Dados. executa then copies the values into those buffers, runs
 * the statement in a fresh transaction, commits, and builds the result from the output buffers.
 * Calls on one object share these buffers, so one call must end before the next starts.
 */
#include "db/ProcedimentoNativo.h"

#include <QSqlDriver>

#include "platform/data/ErroFirebird.h"

#include <ibase.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {


[[noreturn]] void falha(const char* onde, const ISC_STATUS* status)
{
    throw std::runtime_error(std::string(onde) + ": " + mensagemFirebird(status).toStdString());
}

// calloc leaves every field zero, and the area is later released with free, so the two must stay
// paired. sqln is the capacity offered to the engine; sqld, filled by a describe, is the number of
// columns found.
XSQLDA* novaArea(int n)
{
    auto* a = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    a->version = SQLDA_VERSION1;
    a->sqln = short(n);
    return a;
}

bool ehTexto(short tipo) { return tipo == SQL_TEXT || tipo == SQL_VARYING; }

// One input or output column: its buffer, null flag and the coerced type.
struct Coluna {
    // Holds either a raw 64-bit integer or a two-byte length followed by the text, depending on
    // the type preparaColunas chose.
    std::vector<char> dados;
    short nulo = 0;
};

// Narrows the columns to two kinds, 64-bit integer or varying text, so executa needs just two
// branches. The low bit of sqltype marks a column as nullable and is set on each one. The
// descriptors keep raw pointers into colunas, which therefore must not be resized afterwards.
void preparaColunas(XSQLDA* area, std::vector<Coluna>& colunas)
{
    colunas.resize(size_t(area->sqld));
    for (int i = 0; i < area->sqld; ++i) {
        XSQLVAR& v = area->sqlvar[i];
        const short tipo = short(v.sqltype & ~1);
        if (ehTexto(tipo)) {
            v.sqltype = SQL_VARYING | 1;
            // Two bytes are added for the length prefix: an sqllen of 40 gives a 42-byte buffer.
            colunas[size_t(i)].dados.resize(size_t(v.sqllen) + 2);
        } else if ((tipo == SQL_SHORT || tipo == SQL_LONG || tipo == SQL_INT64) && v.sqlscale == 0) {
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = sizeof(ISC_INT64);
            colunas[size_t(i)].dados.resize(sizeof(ISC_INT64));
        } else {
            // Anything else travels as text (the server converts it).
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = 64;
            v.sqlsubtype = 0;
            colunas[size_t(i)].dados.resize(66);
        }
        v.sqldata = colunas[size_t(i)].dados.data();
        v.sqlind = &colunas[size_t(i)].nulo;
    }
}

} // namespace

struct ProcedimentoNativo::Dados {
    isc_db_handle banco = 0;
    isc_stmt_handle comando = 0;
    XSQLDA* entrada = nullptr;
    XSQLDA* saida = nullptr;
    std::vector<Coluna> colunasEntrada;
    std::vector<Coluna> colunasSaida;

    // Runs also when the constructor throws, since d is already built by then; a handle or area
    // not yet obtained is still zero or null and needs no release.
    ~Dados()
    {
        ISC_STATUS_ARRAY status{};
        if (comando) isc_dsql_free_statement(status, &comando, DSQL_drop);
        std::free(entrada);
        std::free(saida);
    }
};

ProcedimentoNativo::ProcedimentoNativo(const QSqlDatabase& db, const QString& sql) : d(std::make_unique<Dados>())
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The Firebird driver hands its attachment out as the plain integer handle.
    if (db.driverName() != QLatin1String("QIBASE") || !db.isOpen() || !h.isValid() || h.metaType().sizeOf() != sizeof(isc_db_handle))
        throw std::runtime_error("A conexão não é um banco Firebird aberto.");
    // The attachment stays Qt's: it is copied here and not detached, so the connection must stay
    // open as long as this object is used.
    d->banco = *static_cast<const isc_db_handle*>(h.constData());

    ISC_STATUS_ARRAY status{};
    if (isc_dsql_allocate_statement(status, &d->banco, &d->comando)) falha("Preparando comando", status);

    // Preparing needs a transaction; a short one is enough.
    isc_tr_handle tr = 0;
    static char tpbLeitura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
    if (isc_start_transaction(status, &tr, 1, &d->banco, short(sizeof tpbLeitura), tpbLeitura))
        falha("Preparando comando", status);
    d->saida = novaArea(8);
    const QByteArray texto = sql.toUtf8();
    if (isc_dsql_prepare(status, &tr, &d->comando, 0, texto.constData(), SQL_DIALECT_V6, d->saida)) {
        // A second status array keeps the rollback from overwriting the prepare error held in
        // status.
        ISC_STATUS_ARRAY s2{};
        isc_rollback_transaction(s2, &tr);
        falha("Preparando comando", status);
    }
    isc_commit_transaction(status, &tr);
    // More columns than the area holds: with 8 places and 12 columns, sqld is 12 and sqln 8, so a
    // larger area is allocated and described again.
    if (d->saida->sqld > d->saida->sqln) {
        const int n = d->saida->sqld;
        std::free(d->saida);
        d->saida = novaArea(n);
        if (isc_dsql_describe(status, &d->comando, 1, d->saida)) falha("Preparando comando", status);
    }
    d->entrada = novaArea(8);
    if (isc_dsql_describe_bind(status, &d->comando, 1, d->entrada)) falha("Preparando comando", status);
    if (d->entrada->sqld > d->entrada->sqln) {
        const int n = d->entrada->sqld;
        std::free(d->entrada);
        d->entrada = novaArea(n);
        if (isc_dsql_describe_bind(status, &d->comando, 1, d->entrada)) falha("Preparando comando", status);
    }
    // Comes after the last describe, which would otherwise overwrite the types and lengths set
    // here.
    preparaColunas(d->entrada, d->colunasEntrada);
    preparaColunas(d->saida, d->colunasSaida);
}

ProcedimentoNativo::~ProcedimentoNativo() = default;

QVariantList ProcedimentoNativo::executa(const QVariantList& entradas)
{
    if (entradas.size() != d->entrada->sqld)
        throw std::invalid_argument("Número de parâmetros diferente do comando.");
    for (int i = 0; i < d->entrada->sqld; ++i) {
        XSQLVAR& v = d->entrada->sqlvar[i];
        Coluna& c = d->colunasEntrada[size_t(i)];
        const QVariant& valor = entradas[i];
        c.nulo = valor.isNull() ? -1 : 0;
        if (c.nulo) continue;
        if ((v.sqltype & ~1) == SQL_INT64) {
            const ISC_INT64 n = valor.toLongLong();
            std::memcpy(c.dados.data(), &n, sizeof n);
        } else {
            const QByteArray bytes = valor.toString().toUtf8();
            // Cut, a longer text could equal another value: refused, as the server refuses it.
            if (bytes.size() > v.sqllen) throw std::runtime_error("Texto maior que o campo do banco de dados.");
            const short tamanho = short(bytes.size());
            std::memcpy(c.dados.data(), &tamanho, 2);
            std::memcpy(c.dados.data() + 2, bytes.constData(), size_t(bytes.size()));
        }
    }

    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    if (isc_start_transaction(status, &tr, 1, &d->banco, short(sizeof tpb), tpb)) falha("Executando comando", status);
    if (isc_dsql_execute2(status, &tr, &d->comando, SQL_DIALECT_V6, d->entrada, d->saida)) {
        ISC_STATUS_ARRAY s2{};
        isc_rollback_transaction(s2, &tr);
        throw std::runtime_error(mensagemFirebird(status).toStdString());
    }
    if (isc_commit_transaction(status, &tr)) {
        ISC_STATUS_ARRAY s2{};
        isc_rollback_transaction(s2, &tr);
        throw std::runtime_error(mensagemFirebird(status).toStdString());
    }

    // The buffers belong to this object, not to the transaction, so they can be read after the
    // commit.
    QVariantList saida;
    for (int i = 0; i < d->saida->sqld; ++i) {
        const XSQLVAR& v = d->saida->sqlvar[i];
        const Coluna& c = d->colunasSaida[size_t(i)];
        if (c.nulo) {
            saida << QVariant();
        } else if ((v.sqltype & ~1) == SQL_INT64) {
            ISC_INT64 n;
            std::memcpy(&n, c.dados.data(), sizeof n);
            saida << QVariant(qlonglong(n));
        } else {
            short tamanho;
            std::memcpy(&tamanho, c.dados.data(), 2);
            saida << QString::fromUtf8(c.dados.data() + 2, tamanho);
        }
    }
    return saida;
}
