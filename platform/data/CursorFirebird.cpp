/*
 * Runs a SELECT through the Firebird client library, in a transaction of its own, and turns the
 * fetched columns into Qt values. Opening starts the transaction, takes a kept statement or
 * prepares a new one, points the parameter and column descriptors at buffers owned by the cursor,
 * and executes. Fetches overwrite those column buffers, and the reading methods decode whatever
 * row is in them. Reaching the end, closing or failing goes through one release routine, which
 * ends the transaction. A statement that ran well goes back to a list shared by the cursors of all
 * connections, under a lock.
 */
#include "platform/data/CursorFirebird.h"

#include "platform/data/DecimalEscalado.h"
#include "platform/data/ErroDados.h"
#include "platform/data/ErroFirebird.h"

#include <QDateTime>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlField>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <vector>

namespace {

// Goes up once a cursor's transaction has started and down in libera. Atomic, because cursors may
// be opened and closed in several threads.
std::atomic<int> g_abertos{0};

// Day zero of the engine's dates: an ISC_DATE counts days from here, so 1858-11-18 is 1 and
// 1858-11-16 is -1.
const QDate BaseDatas(1858, 11, 17);

// The engine's number of the UTF8 character set (a text's sub-type, low byte).
constexpr int ConjuntoUtf8 = 4;

// The client library's handle of a connection of Qt's Firebird driver; nothing for any other.
std::optional<isc_db_handle> anexo(const QSqlDatabase& db)
{
    // The driver hands its handle over inside a QVariant of the client library's own type. The
    // size is compared before the bytes are read as isc_db_handle, so a handle of another shape
    // gives nothing instead of a wrong number.
    if (db.driverName() != QLatin1String("QIBASE") || !db.driver()) return std::nullopt;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || h.metaType().sizeOf() != sizeof(isc_db_handle)) return std::nullopt;
    return *static_cast<const isc_db_handle*>(h.constData());
}

// An XSQLDA ends in an array of descriptors, so its size depends on n. Zero-filled memory leaves
// the data and null-flag pointers empty until binding. sqln is the room there is; the library
// writes the number it needs to sqld, which may be larger.
XSQLDA* novaArea(int n)
{
    auto* a = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    a->version = SQLDA_VERSION1;
    a->sqln = short(n);
    return a;
}

// Owns the descriptor area, which comes from calloc or malloc and so goes back with free. Code
// that puts another area in `a` must free the old one first.
struct Area {
    XSQLDA* a = nullptr;
    ~Area() { std::free(a); }
};

// Storage of one column or parameter (8-byte aligned).
struct Buffer {
    std::vector<qint64> dados;
    // What a descriptor's sqlind points to: -1 for null, 0 for a value. A Buffer must therefore
    // stay where it is once bound.
    short nulo = 0;
    char* reserva(size_t bytes)
    {
        // Rounds up to whole 8-byte words and adds one, so even a request of 0 bytes gives a
        // usable pointer: 10 bytes become 3 words. The zero fill clears what an earlier use left.
        // The pointer holds until the next reserva.
        dados.assign((bytes + 7) / 8 + 1, 0);
        return reinterpret_cast<char*>(dados.data());
    }
};

QDate deDataIsc(ISC_DATE d) { return BaseDatas.addDays(d); }
// The engine counts time in ten-thousandths of a second, Qt in milliseconds: 15000 units are 1500
// ms, or 00:00:01.500. A remainder below one millisecond is dropped.
QTime deHoraIsc(ISC_TIME t) { return QTime(0, 0).addMSecs(int(t / 10)); }
ISC_DATE paraDataIsc(const QDate& d) { return ISC_DATE(BaseDatas.daysTo(d)); }
ISC_TIME paraHoraIsc(const QTime& t) { return ISC_TIME(QTime(0, 0).msecsTo(t)) * 10; }

// The lowest bit of sqltype says whether the column may be null, so it is masked off before
// comparing. A negative scale marks a decimal kept as an integer (-2: two places), described here
// as Double although its values come as DecimalEscalado. An unknown type gives an invalid
// QMetaType.
QMetaType tipoQt(const XSQLVAR& v)
{
    const bool escala = v.sqlscale < 0;
    switch (v.sqltype & ~1) {
    case SQL_VARYING: case SQL_TEXT: return QMetaType(QMetaType::QString);
    case SQL_SHORT: case SQL_LONG: return QMetaType(escala ? QMetaType::Double : QMetaType::Int);
    case SQL_INT64: return QMetaType(escala ? QMetaType::Double : QMetaType::LongLong);
    case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT: return QMetaType(QMetaType::Double);
    case SQL_TIMESTAMP: return QMetaType(QMetaType::QDateTime);
    case SQL_TYPE_TIME: return QMetaType(QMetaType::QTime);
    case SQL_TYPE_DATE: return QMetaType(QMetaType::QDate);
    case SQL_BLOB: return QMetaType(QMetaType::QByteArray);
    case SQL_BOOLEAN: return QMetaType(QMetaType::Bool);
    default: return QMetaType();
    }
}

// Bytes the library may write for one value. A VARYING has a 2-byte length before its text, so
// sqllen 10 needs 12. Null parameters get their storage by the same sizes.
size_t tamanhoSaida(const XSQLVAR& v)
{
    switch (v.sqltype & ~1) {
    case SQL_VARYING: return size_t(v.sqllen) + 2;
    case SQL_TEXT: return size_t(v.sqllen);
    case SQL_SHORT: return 2;
    case SQL_LONG: case SQL_FLOAT: case SQL_TYPE_DATE: case SQL_TYPE_TIME: return 4;
    case SQL_BOOLEAN: return 1;
    default: return 8;   // INT64, DOUBLE, TIMESTAMP, BLOB and ARRAY ids
    }
}

// Asks the library what kind of statement was prepared. The answer is the item's byte, a 2-byte
// length and then the number in that many bytes. A failure gives -1, which matches neither kind of
// SELECT, so the statement is treated as one the cursor does not read.
int tipoComando(isc_stmt_handle& comando)
{
    ISC_STATUS_ARRAY status{};
    char pedido[] = {isc_info_sql_stmt_type};
    char resposta[16]{};
    if (isc_dsql_sql_info(status, &comando, sizeof pedido, pedido, sizeof resposta, resposta)) return -1;
    if (resposta[0] != isc_info_sql_stmt_type) return -1;
    const short n = short(isc_vax_integer(resposta + 1, 2));
    return int(isc_vax_integer(resposta + 3, n));
}

// A prepared SELECT with its columns and parameters as the database described them.
struct Preparado {
    // Connection and text together are the key a kept statement is found by. While a cursor holds
    // the statement, `comando` here is 0 and the cursor's own handle is the one in use; libera
    // puts it back before the statement is kept.
    isc_db_handle banco = 0;
    QByteArray texto;
    isc_stmt_handle comando = 0;
    QByteArray saida, entrada;   // the XSQLDAs as described, before any binding
};

// Copies the whole area by its capacity (sqln). Taken before binding, so it holds no pointers into
// a cursor's buffers.
QByteArray copiaArea(const XSQLDA* a) { return QByteArray(reinterpret_cast<const char*>(a), qsizetype(XSQLDA_LENGTH(a->sqln))); }

// Gives a new cursor its own area to bind, leaving the kept copy as it was. malloc, because Area
// releases it with free.
XSQLDA* areaDe(const QByteArray& copia)
{
    auto* a = static_cast<XSQLDA*>(std::malloc(size_t(copia.size())));
    std::memcpy(a, copia.constData(), size_t(copia.size()));
    return a;
}

// Drops the statement for good, prepared form included. The handle ends as 0 whatever the library
// answers, so a second call does nothing.
void largaComando(isc_stmt_handle& comando)
{
    ISC_STATUS_ARRAY status{};
    if (comando) isc_dsql_free_statement(status, &comando, DSQL_drop);
    comando = 0;
}

// Statements prepared before and free now, per connection and text: preparing a long SELECT costs
// the engine far more than running it again (a list read anew, the row just written read back).
// The handle of a connection closed meanwhile is refused by the client library (handles are never
// given out twice), and the cursor then prepares the statement again.
class Preparados {
public:
    // Free statements kept in all, counted over every connection together.
    static constexpr size_t Limite = 64;
    // The statement leaves the list while in use, so two cursors never share one handle. A second
    // cursor of the same text, opened meanwhile, prepares its own, and both may be in the list
    // later. Texts are compared byte by byte: one more space makes another statement.
    std::optional<Preparado> retira(isc_db_handle banco, const QByteArray& texto)
    {
        QMutexLocker l(&m_trava);
        for (auto it = m_livres.begin(); it != m_livres.end(); ++it) {
            if (it->banco != banco || it->texto != texto) continue;
            Preparado p = std::move(*it);
            m_livres.erase(it);
            return p;
        }
        return std::nullopt;
    }
    // Reaches the statements in the list only. One held by an open cursor is not there, and comes
    // back to the list when that cursor is done.
    void descarta(isc_db_handle banco)
    {
        QMutexLocker l(&m_trava);
        for (auto it = m_livres.begin(); it != m_livres.end();) {
            if (it->banco != banco) {
                ++it;
                continue;
            }
            largaComando(it->comando);
            it = m_livres.erase(it);
        }
    }
    // Takes over the handle in `p`. Putting it in front and dropping from the back removes the
    // statements that have gone unused longest: the 65th to come in pushes out the last one.
    void guarda(Preparado p)
    {
        QMutexLocker l(&m_trava);
        m_livres.push_front(std::move(p));
        while (m_livres.size() > Limite) {
            largaComando(m_livres.back().comando);
            m_livres.pop_back();
        }
    }

private:
    QMutex m_trava;
    std::list<Preparado> m_livres;   // most recently used first
};

// Lives as long as the program: at its end the client library may be gone before static objects.
Preparados& preparados()
{
    static auto* p = new Preparados;
    return *p;
}

} // namespace

// All that one cursor holds. A handle of 0 means there is nothing to release, which is what makes
// libera harmless when called again.
struct CursorFirebird::Dados {
    // Borrowed from Qt's driver: the cursor never closes the connection.
    isc_db_handle banco = 0;
    isc_tr_handle transacao = 0;
    isc_stmt_handle comando = 0;
    // Descriptors of the parameters and of the columns. Their data and null-flag pointers lead
    // into `parametros` and `colunas`, so those vectors must not be resized between binding and
    // the last fetch.
    Area entrada, saida;
    std::vector<Buffer> parametros, colunas;
    QSqlRecord registro;
    std::vector<QMetaType> tipos;   // the columns' types, for their null values (the record gives copies of its fields)
    // Whether this cursor is in g_abertos. A transaction that failed to start was not counted, and
    // so must not be subtracted.
    bool contado = false;
    // A SELECT that ran: kept for the next cursor of the same text once this one is done with it.
    std::optional<Preparado> preparado;

    // The one way out for a cursor, called at the end of the rows, on closing, on failure and on
    // destruction. The statement is dealt with before the transaction it ran in ends. With
    // `preparado` set it is kept for later; without it, it is dropped.
    void libera()
    {
        ISC_STATUS_ARRAY status{};
        if (comando && preparado) {
            // Only the open cursor is closed; the statement stays prepared.
            isc_dsql_free_statement(status, &comando, DSQL_close);
            // The handle moves to the kept entry and is zeroed here, or largaComando below would
            // drop a statement another cursor may already be using.
            preparado->comando = comando;
            preparados().guarda(std::move(*preparado));
            comando = 0;
        }
        // An optional that was moved from still counts as filled, so it is emptied explicitly.
        preparado.reset();
        largaComando(comando);
        // A read-only transaction: its end has nothing to write.
        if (transacao && isc_commit_transaction(status, &transacao)) isc_rollback_transaction(status, &transacao);
        transacao = 0;
        if (contado) --g_abertos;
        contado = false;
    }
    // Releases everything before throwing, so the caller is left with a closed cursor. It does not
    // return: code after a call to it runs only on success.
    [[noreturn]] void falha(const ISC_STATUS* status)
    {
        const QString texto = mensagemFirebird(status);
        preparado.reset();   // a statement that failed is not kept
        libera();
        throw ErroBanco(texto);
    }
    // Reads a whole blob from its id. This needs the cursor's transaction, so it must happen
    // before the fetch that finds the end of the rows. An error closes the cursor, as any other
    // does.
    QByteArray leBlob(ISC_QUAD id)
    {
        ISC_STATUS_ARRAY status{};
        isc_blob_handle blob = 0;
        if (isc_open_blob2(status, &banco, &transacao, &blob, &id, 0, nullptr)) falha(status);
        QByteArray r;
        char pedaco[32768];
        for (;;) {
            unsigned short lidos = 0;
            // isc_segment is no error: the segment was larger than the buffer and the rest comes
            // with the next call. A segment of 40000 bytes arrives as 32768 and then 7232, and
            // both parts are appended.
            const ISC_STATUS s = isc_get_segment(status, &blob, &lidos, sizeof pedaco, pedaco);
            if (s != 0 && s != isc_segment) {
                if (s == isc_segstr_eof) break;
                // A status array of its own, so that closing the blob does not overwrite the error
                // about to be reported.
                ISC_STATUS_ARRAY s2{};
                isc_close_blob(s2, &blob);
                falha(status);
            }
            r.append(pedaco, lidos);
        }
        isc_close_blob(status, &blob);
        return r;
    }
};

CursorFirebird::CursorFirebird() : d(std::make_unique<Dados>()) {}

// Closing here also hands the statement back for reuse when the rows were not read to their end.
CursorFirebird::~CursorFirebird() { fecha(); }

int CursorFirebird::abertos() { return g_abertos.load(); }

void CursorFirebird::descartaPreparados(const QSqlDatabase& db)
{
    if (const std::optional<isc_db_handle> h = anexo(db)) preparados().descarta(*h);
}

QByteArray CursorFirebird::identidade(const QSqlDatabase& db)
{
    std::optional<isc_db_handle> h = db.isOpen() ? anexo(db) : std::nullopt;
    if (!h) return {};
    static const char itens[] = {isc_info_db_id, isc_info_creation_date};
    char resposta[1024];
    ISC_STATUS_ARRAY status{};
    if (isc_database_info(status, &*h, short(sizeof itens), itens, short(sizeof resposta), resposta) != 0) return {};
    // Each answer: its item, its length (2 bytes) and its bytes (the database's file and the
    // server's name; when it was created).
    QByteArray nome, criacao;
    // Goes on only while an item's 3-byte head fits in the buffer; the length read from it is then
    // checked against the end before its bytes are taken.
    for (const char* p = resposta; p + 3 <= resposta + sizeof resposta && *p != isc_info_end;) {
        const char item = *p;
        const auto tamanho = qsizetype(isc_vax_integer(p + 1, 2));
        p += 3;
        if (tamanho < 0 || p + tamanho > resposta + sizeof resposta) break;
        if (item == isc_info_db_id) nome = QByteArray(p, tamanho);
        else if (item == isc_info_creation_date) criacao = QByteArray(p, tamanho).toHex();
        else break;   // truncated, or an error
        p += tamanho;
    }
    if (nome.isEmpty() || criacao.isEmpty()) return {};
    // The name is the library's answer as it came, and the creation date its bytes in hexadecimal,
    // so the result serves for comparing rather than for showing.
    return nome + '|' + criacao;
}

const QSqlRecord& CursorFirebird::registro() const { return d->registro; }

bool CursorFirebird::aberto() const { return d->comando != 0; }

void CursorFirebird::fecha() { d->libera(); }

std::optional<CursorFirebird::Anexo> CursorFirebird::Anexo::de(const QSqlDatabase& db)
{
    const std::optional<isc_db_handle> h = db.isOpen() ? anexo(db) : std::nullopt;
    if (!h) return std::nullopt;
    Anexo a;
    // Kept as a plain integer, which spares the header the client library's types; abre turns it
    // back into a handle.
    a.m_handle = quintptr(*h);
    return a;
}

std::unique_ptr<CursorFirebird> CursorFirebird::abre(const QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    const std::optional<Anexo> a = Anexo::de(db);
    return a ? abre(*a, sql, valores, true) : nullptr;
}

std::unique_ptr<CursorFirebird> CursorFirebird::abre(const Anexo& anexo, const QString& sql, const QVariantList& valores)
{
    return abre(anexo, sql, valores, true);
}

void CursorFirebird::prepara(const QSqlDatabase& db, const QString& sql)
{
    const std::optional<Anexo> a = Anexo::de(db);
    if (!a) return;
    // With no values given, the markers are still counted and described by the database. Closing
    // is what puts the statement in the list; if it was there already, it is taken out and put
    // back in front.
    if (std::unique_ptr<CursorFirebird> c = abre(*a, sql, {}, false)) c->fecha();   // kept prepared
}

std::unique_ptr<CursorFirebird> CursorFirebird::abre(const Anexo& anexo, const QString& sql, const QVariantList& valores, bool executa)
{
    DecimalEscalado::registraConversoes();
    std::unique_ptr<CursorFirebird> c(new CursorFirebird);
    Dados& d = *c->d;
    d.banco = isc_db_handle(anexo.m_handle);

    ISC_STATUS_ARRAY status{};
    // Read-only and read committed. With rec_version a row being changed by someone else is read
    // in its last committed version, and with nowait the transaction does not wait on locks.
    static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    if (isc_start_transaction(status, &d.transacao, 1, &d.banco, short(sizeof tpb), tpb)) d.falha(status);
    ++g_abertos;
    d.contado = true;
    // The same bytes are the key for reuse and the text sent. The length given to the prepare call
    // is 0, which makes the library read up to the closing zero byte.
    const QByteArray texto = sql.toUtf8();
    Preparado descrito{d.banco, texto, 0, {}, {}};
    // false: not a statement this cursor reads (it is then released).
    auto prepara = [&]() -> bool {
        if (isc_dsql_allocate_statement(status, &d.banco, &d.comando)) d.falha(status);
        // Room for 32 columns fits many statements at the first try. A SELECT of 40 sets sqld to
        // 40 against sqln 32, and below is described again into an area of 40, without being
        // prepared again.
        d.saida.a = novaArea(32);
        if (isc_dsql_prepare(status, &d.transacao, &d.comando, 0, texto.constData(), SQL_DIALECT_V6, d.saida.a)) d.falha(status);
        const int tipo = tipoComando(d.comando);
        if (tipo != isc_info_sql_stmt_select && tipo != isc_info_sql_stmt_select_for_upd) {
            d.libera();
            return false;
        }
        if (d.saida.a->sqld > d.saida.a->sqln) {
            const int n = d.saida.a->sqld;
            std::free(d.saida.a);
            d.saida.a = novaArea(n);
            if (isc_dsql_describe(status, &d.comando, SQL_DIALECT_V6, d.saida.a)) d.falha(status);
        }
        // One place for each value given, and at least one. The statement may have more markers
        // than that, in which case sqld says how many and the description is repeated.
        d.entrada.a = novaArea(std::max<int>(1, int(valores.size())));
        if (isc_dsql_describe_bind(status, &d.comando, SQL_DIALECT_V6, d.entrada.a)) d.falha(status);
        if (d.entrada.a->sqld > d.entrada.a->sqln) {
            const int n = d.entrada.a->sqld;
            std::free(d.entrada.a);
            d.entrada.a = novaArea(n);
            if (isc_dsql_describe_bind(status, &d.comando, SQL_DIALECT_V6, d.entrada.a)) d.falha(status);
        }
        // Copied before vincula changes types and lengths to suit the values of this run. The next
        // cursor must start from what the database described, not from how a parameter was last
        // sent.
        descrito.saida = copiaArea(d.saida.a);
        descrito.entrada = copiaArea(d.entrada.a);
        return true;
    };
    bool reaproveitado = false;
    if (std::optional<Preparado> guardado = preparados().retira(d.banco, texto)) {
        reaproveitado = true;
        // From here the handle belongs to the cursor, and the one in `descrito` is cleared further
        // down so that it has a single owner.
        d.comando = guardado->comando;
        d.saida.a = areaDe(guardado->saida);
        d.entrada.a = areaDe(guardado->entrada);
        descrito = std::move(*guardado);
        descrito.comando = 0;
    } else if (!prepara()) {
        return nullptr;
    }
    if (!executa) {
        // Setting `preparado` is what makes libera keep the statement instead of dropping it.
        d.preparado = std::move(descrito);
        return c;
    }

    // false: a parameter this cursor does not bind (blob or array).
    auto vincula = [&]() -> bool {
        // Parameters, each in the form its value and the statement's place for it agree on; the
        // server converts text to the column's type where they do not.
        XSQLDA* e = d.entrada.a;
        // Sized before the loop, because the descriptors take addresses inside the elements.
        d.parametros.resize(size_t(e->sqld));
        for (int i = 0; i < e->sqld; ++i) {
            XSQLVAR& v = e->sqlvar[i];
            Buffer& b = d.parametros[size_t(i)];
            const short tipoParam = short(v.sqltype & ~1);
            if (tipoParam == SQL_BLOB || tipoParam == SQL_ARRAY) return false;
            // A marker beyond the end of the list gets an invalid value and is bound as null;
            // values beyond the last marker are not looked at.
            const QVariant valor = valores.value(i);
            v.sqlind = &b.nulo;
            if (!valor.isValid() || valor.isNull()) {
                b.nulo = -1;
                // SQL_NULL is the type of a marker tested only for being null, and has no storage
                // of its own, so a null is sent there as a text. Other types stay as described,
                // with the bit that allows null.
                if (tipoParam == SQL_NULL) v.sqltype = SQL_VARYING | 1;
                v.sqltype |= 1;
                v.sqldata = b.reserva(tamanhoSaida(v));
                continue;
            }
            b.nulo = 0;
            const int id = valor.typeId();
            // Binds a value as VARYING: a 2-byte length, then the bytes, so "abc" takes 5 bytes.
            // The scale is cleared because the one described belongs to the column's number, not
            // to this text. Unless the described character set is to be kept, the sub-type is set
            // to 0.
            auto comoTexto = [&](const QByteArray& bytes, bool manterConjunto) {
                v.sqltype = SQL_VARYING | 1;
                if (!manterConjunto) v.sqlsubtype = 0;
                v.sqlscale = 0;
                v.sqllen = short(std::min<qsizetype>(bytes.size(), 32765));
                char* p = b.reserva(size_t(v.sqllen) + 2);
                const short n = v.sqllen;
                std::memcpy(p, &n, 2);
                std::memcpy(p + 2, bytes.constData(), size_t(n));
                v.sqldata = p;
            };
            const bool numeroInteiro = id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
                                       id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::Long;
            const bool destinoTexto = tipoParam == SQL_TEXT || tipoParam == SQL_VARYING;
            if (destinoTexto) {
                comoTexto(id == QMetaType::QDate ? valor.toDate().toString(Qt::ISODate).toUtf8() : valor.toString().toUtf8(), true);
            } else if ((tipoParam == SQL_SHORT || tipoParam == SQL_LONG || tipoParam == SQL_INT64) && v.sqlscale == 0 &&
                       (numeroInteiro || id == QMetaType::Bool)) {
                // Sent as 64 bits whatever the column's width; the server converts. This holds for
                // scale 0 only: in a place with scale -2 the integer 5 would be read as 0.05, so
                // it falls to the last branch and goes as the text "5".
                v.sqltype = SQL_INT64 | 1;
                v.sqllen = 8;
                char* p = b.reserva(8);
                const ISC_INT64 n = valor.toLongLong();
                std::memcpy(p, &n, 8);
                v.sqldata = p;
            } else if ((tipoParam == SQL_FLOAT || tipoParam == SQL_DOUBLE || tipoParam == SQL_D_FLOAT) &&
                       (numeroInteiro || id == QMetaType::Double || id == QMetaType::Float)) {
                v.sqltype = SQL_DOUBLE | 1;
                v.sqlscale = 0;
                v.sqllen = 8;
                char* p = b.reserva(8);
                const double x = valor.toDouble();
                std::memcpy(p, &x, 8);
                v.sqldata = p;
            } else if (tipoParam == SQL_BOOLEAN && (id == QMetaType::Bool || numeroInteiro)) {
                v.sqltype = SQL_BOOLEAN | 1;
                v.sqllen = 1;
                char* p = b.reserva(1);
                *p = valor.toBool() ? 1 : 0;
                v.sqldata = p;
            } else if (id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime) {
                // Brings the three kinds to one date and time: a date gets midnight, a time gets
                // the base date. A date bound to a TIMESTAMP is thus that day at 00:00.
                const QDateTime dt = id == QMetaType::QDate   ? QDateTime(valor.toDate(), QTime(0, 0))
                                     : id == QMetaType::QTime ? QDateTime(BaseDatas, valor.toTime())
                                                              : valor.toDateTime();
                if (tipoParam == SQL_TYPE_DATE) {
                    v.sqltype = SQL_TYPE_DATE | 1;
                    v.sqllen = 4;
                    char* p = b.reserva(4);
                    const ISC_DATE x = paraDataIsc(dt.date());
                    std::memcpy(p, &x, 4);
                    v.sqldata = p;
                } else if (tipoParam == SQL_TYPE_TIME) {
                    v.sqltype = SQL_TYPE_TIME | 1;
                    v.sqllen = 4;
                    char* p = b.reserva(4);
                    const ISC_TIME x = paraHoraIsc(dt.time());
                    std::memcpy(p, &x, 4);
                    v.sqldata = p;
                } else if (tipoParam == SQL_TIMESTAMP) {
                    v.sqltype = SQL_TIMESTAMP | 1;
                    v.sqllen = 8;
                    char* p = b.reserva(8);
                    ISC_TIMESTAMP x{paraDataIsc(dt.date()), paraHoraIsc(dt.time())};
                    std::memcpy(p, &x, 8);
                    v.sqldata = p;
                } else {
                    comoTexto(dt.toString(id == QMetaType::QDate ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8(), false);
                }
            } else if (id == QMetaType::Double || id == QMetaType::Float) {
                // 17 significant digits are enough to give back the same double: 0.1 goes as
                // 0.10000000000000001.
                comoTexto(QByteArray::number(valor.toDouble(), 'g', 17), false);
            } else if (id == QMetaType::QByteArray) {
                comoTexto(valor.toByteArray(), false);
            } else {
                comoTexto(valor.toString().toUtf8(), false);
            }
        }

        // Output columns, every one with its null flag.
        XSQLDA* s = d.saida.a;
        // Sized first for the same reason as the parameters: every fetch writes through the
        // addresses taken in the loop.
        d.colunas.resize(size_t(s->sqld));
        for (int i = 0; i < s->sqld; ++i) {
            XSQLVAR& v = s->sqlvar[i];
            // The library's names come with a length and need not end in a zero byte.
            QSqlField f(QString::fromUtf8(v.aliasname, v.aliasname_length).simplified(), tipoQt(v),
                        QString::fromUtf8(v.relname, v.relname_length));
            f.setLength(v.sqllen);
            f.setPrecision(std::abs(int(v.sqlscale)));
            // Must be read before the null bit is forced on below; after that every column looks
            // nullable. descricao asks this field for the same reason.
            f.setRequiredStatus((v.sqltype & 1) == 0 ? QSqlField::Required : QSqlField::Optional);
            f.setSqlType(v.sqltype);
            d.registro.append(f);
            d.tipos.push_back(f.metaType());
            Buffer& b = d.colunas[size_t(i)];
            v.sqltype |= 1;
            v.sqldata = b.reserva(tamanhoSaida(v));
            v.sqlind = &b.nulo;
        }
        return true;
    };
    if (!vincula()) {
        d.libera();
        return nullptr;
    }
    // No parameter area is passed when the statement has no markers.
    if (isc_dsql_execute(status, &d.transacao, &d.comando, SQL_DIALECT_V6, d.entrada.a->sqld > 0 ? d.entrada.a : nullptr)) {
        if (!reaproveitado) d.falha(status);
        // A statement kept from before that the database no longer takes (its connection was
        // closed, its tables changed): prepared anew, once.
        largaComando(d.comando);
        // prepara puts new areas in place without freeing the old ones, so they are freed here.
        // Clearing the pointers keeps Area from freeing them again if the new attempt fails early.
        std::free(d.saida.a);
        std::free(d.entrada.a);
        d.saida.a = d.entrada.a = nullptr;
        d.parametros.clear();
        d.colunas.clear();
        // vincula appends to the record and to the types; left filled, they would hold the columns
        // twice.
        d.registro = QSqlRecord();
        d.tipos.clear();
        if (!prepara()) return nullptr;
        if (!vincula()) {
            d.libera();
            return nullptr;
        }
        if (isc_dsql_execute(status, &d.transacao, &d.comando, SQL_DIALECT_V6, d.entrada.a->sqld > 0 ? d.entrada.a : nullptr))
            d.falha(status);
    }
    // Reached only after a successful run, so a statement that never executed here is dropped
    // rather than kept.
    d.preparado = std::move(descrito);
    return c;
}

// Each call replaces the row in the column buffers. Once the end was reached the handle is 0, so
// further calls return false without asking the library.
bool CursorFirebird::avanca()
{
    if (!d->comando) return false;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS r = isc_dsql_fetch(status, &d->comando, SQL_DIALECT_V6, d->saida.a);
    // 100 is the fetch call's answer for no more rows.
    if (r == 100) {
        d->libera();
        return false;
    }
    if (r != 0) d->falha(status);
    return true;
}

bool CursorFirebird::proxima(QVector<QVariant>& valores)
{
    if (!avanca()) return false;
    const int n = d->saida.a->sqld;
    // Grows the caller's vector but does not shrink it, so one vector can serve many rows;
    // elements past the last column keep what they had.
    if (valores.size() < n) valores.resize(n);
    for (int i = 0; i < n; ++i) valores[i] = valor(i);
    return true;
}

// Decodes without copying text: `bytes` points into the cursor's buffer and holds the next row's
// data after the next fetch. Types that are neither text nor integer keep the form Outra, and
// valor(i) handles them.
CursorFirebird::Coluna CursorFirebird::coluna(int i) const
{
    const XSQLVAR& v = d->saida.a->sqlvar[i];
    Coluna c;
    if (d->colunas[size_t(i)].nulo) {
        c.forma = Coluna::Forma::Nula;
        return c;
    }
    const char* p = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_VARYING: {
        short n;
        std::memcpy(&n, p, 2);
        c.forma = Coluna::Forma::Texto;
        c.bytes = p + 2;
        c.tamanho = n;
        break;
    }
    case SQL_TEXT:
        c.forma = Coluna::Forma::Texto;
        c.bytes = p;
        // A CHAR has no length of its own in the buffer: it fills all of sqllen, padding included.
        c.tamanho = v.sqllen;
        break;
    case SQL_SHORT: { qint16 k; std::memcpy(&k, p, 2); c.inteiro = k; c.forma = Coluna::Forma::Inteiro; break; }
    case SQL_LONG: { qint32 k; std::memcpy(&k, p, 4); c.inteiro = k; c.forma = Coluna::Forma::Inteiro; break; }
    case SQL_INT64: std::memcpy(&c.inteiro, p, 8); c.forma = Coluna::Forma::Inteiro; break;
    default: break;
    }
    // Scale -2 with the integer 1234 gives 2 places, that is 12.34.
    if (c.forma == Coluna::Forma::Inteiro) c.casas = v.sqlscale < 0 ? -v.sqlscale : 0;
    return c;
}

// Built from the description alone, so it needs no row fetched.
CursorFirebird::Descricao CursorFirebird::descricao(int i) const
{
    const XSQLVAR& v = d->saida.a->sqlvar[i];
    Descricao r;
    r.tipo = d->tipos[size_t(i)];
    r.anulavel = d->registro.field(i).requiredStatus() != QSqlField::Required;
    switch (v.sqltype & ~1) {
    case SQL_VARYING: case SQL_TEXT:
        r.forma = Coluna::Forma::Texto;
        r.bytes = v.sqllen;
        r.fixo = (v.sqltype & ~1) == SQL_TEXT;
        r.utf8 = (v.sqlsubtype & 0xFF) == ConjuntoUtf8;
        break;
    case SQL_SHORT: case SQL_LONG: case SQL_INT64:
        r.forma = Coluna::Forma::Inteiro;
        r.casas = v.sqlscale < 0 ? -v.sqlscale : 0;
        break;
    default: break;
    }
    return r;
}

QVariant CursorFirebird::valor(const Coluna& c, QMetaType tipo)
{
    switch (c.forma) {
    // A null that still carries the column's type.
    case Coluna::Forma::Nula: return QVariant(tipo);
    case Coluna::Forma::Texto: return QString::fromUtf8(c.bytes, c.tamanho);
    case Coluna::Forma::Inteiro:
        if (c.casas > 0) return QVariant::fromValue(DecimalEscalado{c.inteiro, c.casas});
        // A BIGINT column stays 64 bits wide; the narrowing below is for SMALLINT and INTEGER,
        // whose values fit an int.
        if (tipo.id() == QMetaType::LongLong) return qlonglong(c.inteiro);
        return int(c.inteiro);
    case Coluna::Forma::Outra: break;
    }
    return QVariant();
}

// Text, integers and nulls go through the shared conversion; the rest is decoded here from the raw
// buffer. Call it while the row is current, since a blob column holds only an id and is read from
// the server at this point.
QVariant CursorFirebird::valor(int i)
{
    const Coluna c = coluna(i);
    if (c.forma != Coluna::Forma::Outra) return valor(c, d->tipos[size_t(i)]);
    const XSQLVAR& v = d->saida.a->sqlvar[i];
    const char* p = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_FLOAT: { float f; std::memcpy(&f, p, 4); return double(f); }
    case SQL_DOUBLE: case SQL_D_FLOAT: { double f; std::memcpy(&f, p, 8); return f; }
    case SQL_TYPE_DATE: { ISC_DATE k; std::memcpy(&k, p, 4); return deDataIsc(k); }
    case SQL_TYPE_TIME: { ISC_TIME k; std::memcpy(&k, p, 4); return deHoraIsc(k); }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP k;
        // Two 4-byte halves, the day count and the time of day, each converted on its own.
        std::memcpy(&k, p, 8);
        return QDateTime(deDataIsc(k.timestamp_date), deHoraIsc(k.timestamp_time));
    }
    case SQL_BOOLEAN: return *p != 0;
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        return d->leBlob(id);
    }
    default: return QVariant();
    }
}
