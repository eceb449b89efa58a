#include "platform/data/DataSet.h"

#include "platform/data/ArquivoLinhas.h"
#include "platform/data/ConexaoPropria.h"
#include "platform/data/ConsultaSql.h"
#include "platform/data/CursorFirebird.h"
#include "platform/data/DecimalEscalado.h"
#include "platform/data/Filtro.h"
#include "platform/data/FimTransacao.h"
#include "platform/data/ValoresLinha.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QVarLengthArray>

#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {
quint64 novaSerie()
{
    static quint64 serie = 0;
    return ++serie;
}
} // namespace

struct DataSet::Linha {
    ValoresLinha v;   // current values, one per field (calculated ones included)

    Linha() = default;
    Linha(const Linha& o) : v(o.v), m_alteracao(o.m_alteracao ? std::make_unique<Alteracao>(*o.m_alteracao) : nullptr) {}
    Linha(Linha&&) noexcept = default;
    Linha& operator=(const Linha& o)
    {
        if (this != &o) *this = Linha(o);
        return *this;
    }
    Linha& operator=(Linha&&) noexcept = default;

    StatusAtualizacao status() const { return m_alteracao ? m_alteracao->status : StatusAtualizacao::Inalterado; }
    void setStatus(StatusAtualizacao s) { alteracao().status = s; }
    // Values as read, kept once the row is changed (none otherwise).
    const ValoresLinha& orig() const
    {
        static const ValoresLinha nenhum;
        return m_alteracao ? m_alteracao->orig : nenhum;
    }
    ValoresLinha& origEdita() { return alteracao().orig; }
    // The row's identity while it lives in the dataset (copies keep it); 0 for a row never changed.
    quint64 serie() const { return m_alteracao ? m_alteracao->serie : 0; }
    // Written: nothing pending, the identity kept.
    void aplicada()
    {
        if (!m_alteracao) return;
        m_alteracao->status = StatusAtualizacao::Inalterado;
        m_alteracao->orig.clear();
    }

private:
    struct Alteracao {
        ValoresLinha orig;
        StatusAtualizacao status = StatusAtualizacao::Inalterado;
        quint64 serie = novaSerie();
    };
    Alteracao& alteracao()
    {
        if (!m_alteracao) m_alteracao = std::make_unique<Alteracao>();
        return *m_alteracao;
    }
    // Only for a row changed at some time: a row as read costs its values and one pointer.
    std::unique_ptr<Alteracao> m_alteracao;
};

namespace {
// What a dataset keeps about its applies waiting for the end of the transaction they were written
// in (kept beside the dataset, by its address, while it has any).
struct AplicacoesAbertas {
    quint64 fechamentos = 0;   // closes so far: rows written before one are no longer there
    int abertas = 0;           // applies waiting for the end of their transaction
    bool avisoPendente = false;   // an apply that fires the after-save event is among them
    bool confirmou = false;    // the last apply's transaction committed
    bool pedeAviso = false;    // the apply about to run fires the after-save event (Post, ApplyUpdates)
};
QHash<const DataSet*, AplicacoesAbertas>& aplicacoesAbertas()
{
    static QHash<const DataSet*, AplicacoesAbertas> a;
    return a;
}
} // namespace

namespace {

// Runs `f` with the dataset's state and current row set to `novo` and `linha`, putting both back
// however it ends.
template <class E, class F>
auto naLinha(E& estado, E novo, QVector<QVariant>*& linhaAtual, QVector<QVariant>* linha, F&& f)
{
    const E antes = estado;
    QVector<QVariant>* const linhaAntes = linhaAtual;
    const auto volta = qScopeGuard([&] {
        estado = antes;
        linhaAtual = linhaAntes;
    });
    estado = novo;
    linhaAtual = linha;
    return f();
}

DataSet::EventoErro& tratamentoPadrao()
{
    static DataSet::EventoErro t;
    return t;
}

int g_esperaLeituraRestante = 1000;
std::size_t g_memoriaLinhas = DataSet::MemoriaLinhasPadrao;

void dispara(const DataSet::Evento& e, DataSet& ds)
{
    if (e) e(ds);
}

// What the database says about one column of a table.
struct ColunaTabela {
    int tipo = 0;       // RDB$FIELD_TYPE
    int escala = 0;     // places (positive)
    int subtipo = 0;
    int tamanho = 0;
    bool calculada = false;
    bool obrigatoria = false;
};

struct MetadadosTabela {
    QHash<QString, ColunaTabela> colunas;
    QStringList chavePrimaria;
};

// Table metadata, read once per connection and table.
const MetadadosTabela& metadados(const QSqlDatabase& db, const QString& tabela)
{
    static QMutex trava;
    static QHash<QString, MetadadosTabela> cache;
    QMutexLocker l(&trava);
    const QString chave = db.connectionName() + QLatin1Char('|') + db.databaseName() + QLatin1Char('|') + tabela;
    auto it = cache.find(chave);
    if (it != cache.end()) return *it;
    MetadadosTabela m;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_SUB_TYPE, "
        "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
        "CASE WHEN F.RDB$COMPUTED_SOURCE IS NULL THEN 0 ELSE 1 END, "
        "CASE WHEN COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) = 1 "
        "      AND RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL THEN 1 ELSE 0 END "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = ?"));
    q.addBindValue(tabela);
    if (q.exec()) {
        while (q.next()) {
            ColunaTabela c;
            c.tipo = q.value(1).toInt();
            c.escala = -q.value(2).toInt();
            c.subtipo = q.value(3).toInt();
            c.tamanho = q.value(4).toInt();
            c.calculada = q.value(5).toInt() == 1;
            c.obrigatoria = q.value(6).toInt() == 1;
            m.colunas.insert(q.value(0).toString().trimmed(), c);
        }
    }
    QSqlQuery pk(db);
    pk.setForwardOnly(true);
    pk.prepare(QStringLiteral(
        "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS RC "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
        "WHERE RC.RDB$RELATION_NAME = ? AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY S.RDB$FIELD_POSITION"));
    pk.addBindValue(tabela);
    if (pk.exec())
        while (pk.next()) m.chavePrimaria << pk.value(0).toString().trimmed();
    return *cache.insert(chave, m);
}

// The kinds of value a column may hold, the same whether typed from the table or from what the
// engine describes: numbers with places, texts and blobs, each of the others.
int generoDoTipo(TipoCampo t)
{
    switch (t) {
    case TipoCampo::Moeda: return int(TipoCampo::Decimal);
    case TipoCampo::Memo: case TipoCampo::Binario: return int(TipoCampo::Texto);
    default: return int(t);
    }
}

// Column type of a result column, from the table's metadata when the column is the table's,
// else from what the driver reports.
void tipoDaColuna(const QSqlField& f, const ColunaTabela* t, TipoCampo& tipo, int& tamanho, int& casas)
{
    tamanho = 0;
    casas = 0;
    if (t) {
        tamanho = t->tamanho;
        switch (t->tipo) {
        case 7: case 8: case 16:   // SMALLINT, INTEGER, BIGINT (scaled: NUMERIC/DECIMAL)
            if (t->escala > 0) {
                casas = t->escala;
                tipo = t->escala <= 4 ? TipoCampo::Moeda : TipoCampo::Decimal;
            } else {
                tipo = TipoCampo::Inteiro;
            }
            return;
        case 10: case 11: case 27: tipo = TipoCampo::Decimal; casas = 2; return;
        case 12: tipo = TipoCampo::Data; return;
        case 13: tipo = TipoCampo::Hora; return;
        case 35: tipo = TipoCampo::DataHora; return;
        case 14: case 37: case 40: tipo = TipoCampo::Texto; return;
        case 23: tipo = TipoCampo::Booleano; return;
        case 261: tipo = t->subtipo == 1 ? TipoCampo::Memo : TipoCampo::Binario; return;
        default: break;
        }
    }
    switch (f.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
        tipo = TipoCampo::Inteiro;
        return;
    case QMetaType::Double:
        casas = f.precision() > 0 ? f.precision() : 0;
        tipo = casas > 0 && casas <= 4 ? TipoCampo::Moeda : TipoCampo::Decimal;
        if (casas == 0) casas = 2;
        return;
    case QMetaType::QDate: tipo = TipoCampo::Data; return;
    case QMetaType::QTime: tipo = TipoCampo::Hora; return;
    case QMetaType::QDateTime: tipo = TipoCampo::DataHora; return;
    case QMetaType::Bool: tipo = TipoCampo::Booleano; return;
    case QMetaType::QByteArray: tipo = TipoCampo::Binario; return;
    default:
        tipo = TipoCampo::Texto;
        tamanho = f.length() > 0 ? f.length() : 0;
        return;
    }
}

// The value bound for a field in an INSERT/UPDATE/WHERE.
QVariant valorParaGravar(const Campo& c, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QVariant(QMetaType::fromType<QString>());
    switch (c.DataType()) {
    case TipoCampo::Moeda: return v.value<Currency>().paraTextoSql(4);
    case TipoCampo::Memo: return v.toString().toUtf8();
    default: return v;
    }
}

// Placeholder of a bound value; exact decimals travel as text and the server converts them.
QString marcador(const Campo& c)
{
    return c.DataType() == TipoCampo::Moeda ? QStringLiteral("CAST(? AS VARCHAR(40))") : QStringLiteral("?");
}

bool comparavelNoWhere(const Campo& c)
{
    return c.DataType() != TipoCampo::Memo && c.DataType() != TipoCampo::Binario && c.DataType() != TipoCampo::Decimal;
}

QString textoErro(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

// Prepared statements of one apply, reused row after row.
class Executor {
public:
    explicit Executor(const QSqlDatabase& db) : m_db(db) {}
    int executa(const QString& sql, const QVariantList& valores) { return consulta(sql, valores).numRowsAffected(); }
    QSqlQuery& consulta(const QString& sql, const QVariantList& valores)
    {
        auto it = m_preparadas.find(sql);
        if (it == m_preparadas.end()) {
            QSqlQuery q(m_db);
            if (!q.prepare(sql)) throw ErroBanco(textoErro(q.lastError()));
            it = m_preparadas.insert(sql, q);
        }
        QSqlQuery& q = *it;
        for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
        if (!q.exec()) throw ErroBanco(textoErro(q.lastError()));
        return q;
    }

private:
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_preparadas;
};

// A fixed-size text (CHAR) without the spaces the database pads it with, cut where it is.
QString semEspacosNoFim(QString t)
{
    qsizetype n = t.size();
    while (n > 0 && t[n - 1] == QLatin1Char(' ')) --n;
    t.truncate(n);
    return t;
}

// An exact decimal as money or a double, straight from its scaled integer; nothing for any other
// field type, or money too large to hold.
std::optional<QVariant> valorDecimal(TipoCampo tipo, const DecimalEscalado& d)
{
    if (tipo == TipoCampo::Decimal) return QVariant(d.real());
    if (tipo == TipoCampo::Moeda)
        if (const auto c = d.moeda()) return QVariant::fromValue(*c);
    return std::nullopt;
}

// An exact decimal written over the money or the double `v` holds (a row given back to be written
// again), as valorDecimal makes it, with no value made and put in its place; false (nothing done)
// where `v` holds another type or valorDecimal gives nothing.
bool decimalNoLugar(TipoCampo tipo, const DecimalEscalado& d, QVariant& v)
{
    if (tipo == TipoCampo::Decimal && v.metaType() == QMetaType::fromType<double>()) {
        *static_cast<double*>(v.data()) = d.real();
        return true;
    }
    if (tipo == TipoCampo::Moeda && v.metaType() == QMetaType::fromType<Currency>())
        if (const auto c = d.moeda()) {
            *static_cast<Currency*>(v.data()) = *c;
            return true;
        }
    return false;
}

// A value as the driver hands it, in the storage form of a field type.
QVariant valorLido(TipoCampo tipo, bool aparar, QVariant v)
{
    if (v.isNull()) return QVariant();
    // An exact decimal, as the cursor hands it or as Qt's driver writes it.
    static const int idDecimal = QMetaType::fromType<DecimalEscalado>().id();
    std::optional<DecimalEscalado> d;
    if (v.typeId() == idDecimal) d = *static_cast<const DecimalEscalado*>(v.constData());
    else if ((tipo == TipoCampo::Moeda || tipo == TipoCampo::Decimal) && v.typeId() == QMetaType::QString) d = DecimalEscalado::deTexto(v.toString());
    if (d) {
        if (std::optional<QVariant> x = valorDecimal(tipo, *d)) return std::move(*x);
        if (v.typeId() == idDecimal) v = d->texto();   // any other use (and money too large to hold) takes its text
    }
    switch (tipo) {
    case TipoCampo::Moeda: {
        // the double only for a text that is not a plain decimal (value_or would parse it every time)
        const auto c = Currency::deTexto(v.toString());
        return QVariant::fromValue(c ? *c : Currency::deDouble(v.toDouble()));
    }
    case TipoCampo::Memo:
        return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    case TipoCampo::Texto:
        if (aparar) {
            QString t = v.toString();
            v.clear();   // the text then held by `t` alone is cut where it is, not copied
            return semEspacosNoFim(std::move(t));
        }
        return v;
    case TipoCampo::Inteiro: return qlonglong(v.toLongLong());
    case TipoCampo::Decimal: return v.toDouble();
    default: return v;
    }
}

// The columns read as a row of the list of `campos` fields: each column in its field's storage
// form (`tipos`, `aparar`: per column), the fields past them (calculated ones) empty. The columns
// are taken out of `brutos` (the source gives every column of its next row anew), so a value kept
// as read, such as a text, is moved rather than copied and let go.
void converteLidas(const std::vector<TipoCampo>& tipos, const std::vector<bool>& aparar, int campos, QVector<QVariant>& brutos,
                   QVector<QVariant>& valores)
{
    valores.clear();
    valores.reserve(campos);
    for (size_t i = 0; i < tipos.size(); ++i) valores.push_back(valorLido(tipos[i], aparar[i], std::move(brutos[qsizetype(i)])));
    valores.resize(campos);
}

// A column's value as read made the list's value of its field: as valorLido makes it of the value
// the cursor would hand, with no such value made on the way where the field keeps it as it is (a
// null, a text, an integer or an exact decimal in the forms a list keeps them).
QVariant valorDaLista(TipoCampo tipo, bool aparar, DataSet::ValorLido&& v)
{
    using Forma = DataSet::ValorLido::Forma;
    switch (v.forma) {
    case Forma::Nulo: return QVariant();
    case Forma::Texto:
        if (tipo == TipoCampo::Texto && aparar) return semEspacosNoFim(std::move(v.texto));
        if (tipo == TipoCampo::Texto || tipo == TipoCampo::Memo) return std::move(v.texto);
        return valorLido(tipo, aparar, std::move(v.texto));
    case Forma::Numero:
        if (v.numero.casas == 0) return tipo == TipoCampo::Inteiro ? QVariant(qlonglong(v.numero.valor)) : valorLido(tipo, aparar, qlonglong(v.numero.valor));
        if (std::optional<QVariant> x = valorDecimal(tipo, v.numero)) return std::move(*x);
        return valorLido(tipo, aparar, QVariant::fromValue(v.numero));
    }
    return QVariant();
}

// A column of the row the cursor fetched as read; nothing for one that is neither null, a text
// nor an exact number (a date, a double, a blob ...).
std::optional<DataSet::ValorLido> lidoDoCursor(const CursorFirebird::Coluna& c)
{
    using Forma = DataSet::ValorLido::Forma;
    switch (c.forma) {
    case CursorFirebird::Coluna::Forma::Nula: return DataSet::ValorLido{};
    case CursorFirebird::Coluna::Forma::Texto: return DataSet::ValorLido{Forma::Texto, {}, QString::fromUtf8(c.bytes, c.tamanho)};
    case CursorFirebird::Coluna::Forma::Inteiro: return DataSet::ValorLido{Forma::Numero, {c.inteiro, c.casas}, {}};
    case CursorFirebird::Coluna::Forma::Outra: break;
    }
    return std::nullopt;
}

// The bytes of a text column the list keeps: a CHAR's (`aparar`) without the spaces that pad it
// (a space is one byte of UTF-8, and no byte of another character).
qsizetype bytesGuardados(const CursorFirebird::Coluna& coluna, TipoCampo tipo, bool aparar)
{
    qsizetype n = coluna.tamanho;
    if (tipo == TipoCampo::Texto && aparar)
        while (n > 0 && coluna.bytes[n - 1] == ' ') --n;
    return n;
}

// The value of column `i` of the row the cursor fetched (`coluna`), as valorLido makes it of the
// value the cursor hands: a null, a text, an integer or an exact decimal in the forms a list keeps
// them is made straight from what was read, with no value of the cursor's made and let go on the
// way (a null, a text, an integer kept as one, and money or a double of an exact decimal, the
// forms of nearly every value a list reads, with nothing else in between).
QVariant valorDoCursor(TipoCampo tipo, bool aparar, CursorFirebird& c, int i, const CursorFirebird::Coluna& coluna)
{
    switch (coluna.forma) {
    case CursorFirebird::Coluna::Forma::Nula: return QVariant();
    case CursorFirebird::Coluna::Forma::Texto:
        if (tipo == TipoCampo::Texto || tipo == TipoCampo::Memo) return QString::fromUtf8(coluna.bytes, bytesGuardados(coluna, tipo, aparar));
        break;
    case CursorFirebird::Coluna::Forma::Inteiro:
        if (coluna.casas == 0 && tipo == TipoCampo::Inteiro) return QVariant(qlonglong(coluna.inteiro));
        if (coluna.casas > 0)
            if (std::optional<QVariant> x = valorDecimal(tipo, {coluna.inteiro, coluna.casas})) return std::move(*x);
        break;
    case CursorFirebird::Coluna::Forma::Outra: break;
    }
    // An integer the field does not keep as one goes as the cursor hands it (its type kept).
    const bool inteiroComoTal = coluna.forma != CursorFirebird::Coluna::Forma::Inteiro || coluna.casas > 0 || tipo == TipoCampo::Inteiro;
    if (inteiroComoTal)
        if (std::optional<DataSet::ValorLido> v = lidoDoCursor(coluna)) return valorDaLista(tipo, aparar, std::move(*v));
    return valorLido(tipo, aparar, c.valor(i));
}

// A value as the driver or the cursor hands it, as read (for a column the list makes others of);
// `casas`: the column's places.
DataSet::ValorLido lidoDoValor(TipoCampo tipo, int casas, const QVariant& v)
{
    using Forma = DataSet::ValorLido::Forma;
    if (v.isNull()) return {};
    static const int idDecimal = QMetaType::fromType<DecimalEscalado>().id();
    const int id = v.typeId();
    if (id == idDecimal) return {Forma::Numero, *static_cast<const DecimalEscalado*>(v.constData()), {}};
    switch (id) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong: return {Forma::Numero, {v.toLongLong(), 0}, {}};
    case QMetaType::QByteArray: return {Forma::Texto, {}, QString::fromUtf8(v.toByteArray())};
    case QMetaType::QString:
    case QMetaType::Double: {
        if (tipo != TipoCampo::Moeda && tipo != TipoCampo::Decimal && tipo != TipoCampo::Inteiro) {
            if (id == QMetaType::QString) return {Forma::Texto, {}, v.toString()};
            break;
        }
        // Qt's driver gives an exact decimal as its text, or (past a double's digits) as a double's
        // text, which is taken at the column's places
        if (id == QMetaType::QString)
            if (const std::optional<DecimalEscalado> d = DecimalEscalado::deTexto(v.toString())) return {Forma::Numero, *d, {}};
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (!ok) break;
        if (const std::optional<DecimalEscalado> d = DecimalEscalado::deReal(x, casas)) return {Forma::Numero, *d, {}};
        break;
    }
    default: break;
    }
    throw ErroDados(QStringLiteral("Valor de tipo %1 lido onde se esperava um número exato ou um texto.").arg(QString::fromLatin1(v.typeName())));
}

} // namespace

// How the columns read become a row of a list, taken when its reading starts: each column in its
// field's storage form (`tipos`, `aparar`: per column), the fields past them (calculated ones)
// empty, and the columns the list makes itself (ColunasDerivadas) made from the others.
struct ConversaoLidas {
    std::vector<TipoCampo> tipos;
    std::vector<bool> aparar;
    int campos = 0;
    std::vector<int> casas;   // per column: its places
    std::shared_ptr<const DataSet::ColunasDerivadas> derivadas;
    std::vector<int> entradas, saidas;   // the derivation's columns
    std::vector<bool> porDerivacao;      // per column: made by the derivation (what was read there is not kept)

    // From the columns as the source gave them, taken out of `brutos` (see converteLidas).
    void operator()(QVector<QVariant>& brutos, QVector<QVariant>& valores) const
    {
        Lidas lidas;
        if (derivadas)
            for (int k : entradas) lidas.push_back(entrada(k, lidoDoValor(tipos[size_t(k)], casas[size_t(k)], brutos[k])));
        converteLidas(tipos, aparar, campos, brutos, valores);
        if (derivadas) deriva(lidas, valores.data());
    }
    // The cursor's next row made a row of the list in `valores`, each column made from what was
    // read (valorDoCursor); false at the end.
    bool proxima(CursorFirebird& c, QVector<QVariant>& valores) const
    {
        if (!c.avanca()) return false;
        if (valores.size() != campos) {
            valores.clear();
            valores.reserve(campos);   // the room of a row only (resize alone rounds it up)
            valores.resize(campos);
        }
        QVariant* v = valores.data();
        const int colunas = int(tipos.size());
        for (int i = 0; i < colunas; ++i) {
            if (derivadas && porDerivacao[size_t(i)]) continue;
            const CursorFirebird::Coluna coluna = c.coluna(i);
            // A null as valorDoCursor makes it, left alone where the row given back to be written
            // again holds one there already (a list's empty columns are the same on most rows).
            if (coluna.forma == CursorFirebird::Coluna::Forma::Nula) {
                anula(v[i]);
                continue;
            }
            const TipoCampo tipo = tipos[size_t(i)];
            if (coluna.forma == CursorFirebird::Coluna::Forma::Inteiro && coluna.casas > 0 &&
                decimalNoLugar(tipo, {coluna.inteiro, coluna.casas}, v[i]))
                continue;
            const bool cortaEspacos = aparar[size_t(i)];
            if (!textoNoLugar(coluna, tipo, cortaEspacos, v[i])) v[i] = valorDoCursor(tipo, cortaEspacos, c, i, coluna);
        }
        for (int i = colunas; i < campos; ++i) anula(v[i]);
        if (derivadas) {
            Lidas lidas;
            for (int k : entradas) {
                std::optional<DataSet::ValorLido> x = lidoDoCursor(c.coluna(k));
                lidas.push_back(entrada(k, x ? std::move(*x) : lidoDoValor(tipos[size_t(k)], casas[size_t(k)], c.valor(k))));
            }
            deriva(lidas, v);
        }
        return true;
    }

private:
    using Lidas = QVarLengthArray<DataSet::ValorLido, 8>;
    static void anula(QVariant& v)
    {
        if (v.isValid()) v = QVariant();
    }
    // A text column written over the text `v` holds, where `v` holds the only reference to a text
    // with room for it (a row given back to be written again): as valorDoCursor would make it (a
    // CHAR without the spaces that pad it), with no text taken and let go. Only a text of plain
    // ASCII characters, each one byte of UTF-8 and one character of the text; false (nothing
    // done) for any other.
    static bool textoNoLugar(const CursorFirebird::Coluna& coluna, TipoCampo tipo, bool aparar, QVariant& v)
    {
        if (coluna.forma != CursorFirebird::Coluna::Forma::Texto || (tipo != TipoCampo::Texto && tipo != TipoCampo::Memo) ||
            v.metaType() != QMetaType::fromType<QString>())
            return false;
        const qsizetype n = bytesGuardados(coluna, tipo, aparar);
        auto* texto = static_cast<QString*>(v.data());
        if (n == 0 || !texto->isDetached() || texto->capacity() < n) return false;
        unsigned char algumNaoAscii = 0;
        for (qsizetype k = 0; k < n; ++k) algumNaoAscii |= static_cast<unsigned char>(coluna.bytes[k]);
        if (algumNaoAscii & 0x80) return false;
        texto->resize(n);
        char16_t* destino = reinterpret_cast<char16_t*>(texto->data());
        for (qsizetype k = 0; k < n; ++k) destino[k] = char16_t(static_cast<unsigned char>(coluna.bytes[k]));
        return true;
    }
    // Column `k`'s value as the derivation takes it: a CHAR without the spaces that pad it.
    DataSet::ValorLido entrada(int k, DataSet::ValorLido&& v) const
    {
        if (v.forma == DataSet::ValorLido::Forma::Texto && aparar[size_t(k)]) v.texto = semEspacosNoFim(std::move(v.texto));
        return std::move(v);
    }
    void deriva(const Lidas& lidas, QVariant* valores) const
    {
        Lidas feitas(qsizetype(saidas.size()));
        derivadas->calcula(lidas.data(), feitas.data());
        for (size_t j = 0; j < saidas.size(); ++j) {
            const size_t k = size_t(saidas[j]);
            DataSet::ValorLido& feita = feitas[qsizetype(j)];
            if (feita.forma == DataSet::ValorLido::Forma::Numero && feita.numero.casas > 0 &&
                decimalNoLugar(tipos[k], feita.numero, valores[k]))
                continue;
            valores[k] = valorDaLista(tipos[k], aparar[k], std::move(feita));
        }
    }
};

// ------------------------------------------------------------------------------------------------

// Where the rows of a dataset come from while it reads them in packets.
class FonteLinhas {
public:
    virtual ~FonteLinhas() = default;
    virtual const QSqlRecord& registro() const = 0;
    // The next row; false when there is none (the source is then done with the database).
    virtual bool proxima(QVector<QVariant>& valores) = 0;
    // The rows it gives are rows of the list already (converteLidas done), not columns as read.
    virtual bool convertidas() const { return false; }
    // The next row made a row of the list by `converte` (`brutos`: room for the columns as read,
    // kept between rows); false when there is none. A source read by the cursor makes it straight
    // from what the cursor read.
    virtual bool proximaConvertida(QVector<QVariant>& valores, const ConversaoLidas& converte, QVector<QVariant>& brutos)
    {
        if (!proxima(brutos)) return false;
        converte(brutos, valores);
        return true;
    }
    // The statements a source reads after the one it is reading, freed from the connection: their
    // texts and values, the connection as the client library knows it (to read them on it) and
    // what opening another connection to the same database takes (to read them there).
    struct Seguintes {
        std::vector<std::pair<QString, QVariantList>> comandos;
        std::optional<CursorFirebird::Anexo> anexo;
        ConexaoPropria::Parametros conexao;
    };
    // Makes every later row readable by the client library alone, with no Qt SQL object nor the
    // dataset, so that other threads may read them: the source then gives the rows left of the
    // statement it is reading, and the statements after it are handed in `seguintes`. False where
    // it cannot (it is then unchanged).
    virtual bool soltaDaConexao(Seguintes& seguintes)
    {
        (void)seguintes;
        return false;
    }
};

namespace {

class FonteCursor : public FonteLinhas {
public:
    explicit FonteCursor(std::unique_ptr<CursorFirebird> c) : m_c(std::move(c)) {}
    const QSqlRecord& registro() const override { return m_c->registro(); }
    bool proxima(QVector<QVariant>& valores) override { return m_c->proxima(valores); }
    bool proximaConvertida(QVector<QVariant>& valores, const ConversaoLidas& converte, QVector<QVariant>&) override
    {
        return converte.proxima(*m_c, valores);
    }
    bool soltaDaConexao(Seguintes&) override { return true; }

private:
    std::unique_ptr<CursorFirebird> m_c;
};

// Every row of a statement: through the database's own cursor (a short transaction of its own)
// when `usaCursor`, else (or when the cursor cannot read it) through Qt's driver, in the
// connection's transaction. `registro` receives the columns.
std::vector<QVector<QVariant>> leTodas(const QSqlDatabase& db, bool usaCursor, const QString& sql, const QVariantList& valores,
                                       QSqlRecord& registro)
{
    std::vector<QVector<QVariant>> linhas;
    std::unique_ptr<CursorFirebird> c = usaCursor ? CursorFirebird::abre(db, sql, valores) : nullptr;
    if (c) {
        registro = c->registro();
        QVector<QVariant> v;
        while (c->proxima(v)) linhas.push_back(v);
        return linhas;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw ErroBanco(textoErro(q.lastError()));
    for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
    if (!q.exec()) throw ErroBanco(textoErro(q.lastError()));
    registro = q.record();
    while (q.next()) {
        QVector<QVariant> v(registro.count());
        for (int i = 0; i < v.size(); ++i) v[i] = q.value(i);
        linhas.push_back(std::move(v));
    }
    return linhas;
}

// The rows of a list of keys, in the list's order, one packet of keys per statement (each read
// whole in a short transaction of its own; through Qt's driver inside a transaction of the
// connection), the keys found as the packets ask for them. Every packet binds its keys in the same
// number of places, the places left over (the list's last packet) bound to null, which no key
// equals: the list is read by one statement text, prepared once and kept prepared, and a packet's
// worth of places, as the engine tests each row it reads against every place of the list (a
// thousand places cost twice as much a row as fifty).
class FonteChaves : public FonteLinhas {
public:
    // The statement and its values for `chaves` in `lugares` places (lugares >= chaves.size()).
    using Montador = std::function<std::pair<QString, QVariantList>(const QList<qint64>& chaves, int lugares)>;
    FonteChaves(const QSqlDatabase& db, bool usaCursor, Montador monta, const QString& campo, const ListaChaves& chaves, int lugares)
        : m_db(db), m_usaCursor(usaCursor), m_monta(std::move(monta)), m_campo(campo), m_chaves(chaves), m_lugares(lugares)
    {
        leProximoPacote();   // the columns come with the first packet (none when there are no keys)
    }
    const QSqlRecord& registro() const override { return m_registro; }
    bool proxima(QVector<QVariant>& valores) override
    {
        while (m_fila.empty()) {
            if (m_fim) return false;
            leProximoPacote();
        }
        valores = std::move(m_fila.front());
        m_fila.pop_front();
        return true;
    }

private:
    void leProximoPacote()
    {
        const QList<qint64> pacote = m_chaves.trecho(m_pos, m_lugares);
        m_pos += pacote.size();
        m_fim = pacote.size() < m_lugares;
        if (pacote.isEmpty() && m_pos > 0) return;   // the list ended with the last packet
        const auto [sql, valores] = m_monta(pacote, m_lugares);
        const std::vector<QVector<QVariant>> linhas = leTodas(m_db, m_usaCursor, sql, valores, m_registro);
        const int k = m_registro.indexOf(m_campo);
        if (k < 0) throw ErroDados(QStringLiteral("Campo \"") + m_campo + QStringLiteral("\" não encontrado."));
        QHash<qint64, int> porChave;
        for (int i = 0; i < int(linhas.size()); ++i) porChave.insert(linhas[size_t(i)][k].toLongLong(), i);
        for (qint64 chave : pacote) {
            auto it = porChave.constFind(chave);
            if (it != porChave.constEnd()) m_fila.push_back(linhas[size_t(*it)]);
        }
    }

    QSqlDatabase m_db;
    bool m_usaCursor;
    Montador m_monta;
    QString m_campo;
    ListaChaves m_chaves;   // found as the packets ask for them
    int m_lugares;
    qsizetype m_pos = 0;
    bool m_fim = false;
    QSqlRecord m_registro;
    std::deque<QVector<QVariant>> m_fila;
};

// The rows of several statements one after the other, each opened when the one before has given
// its last row: through the database's own cursor when `usaCursor` (each in a short transaction of
// its own), else (or when the cursor cannot read it) read whole through Qt's driver. The columns
// are those of the first.
class FontePartes : public FonteLinhas {
public:
    // The statement and its values of part `i`.
    using Montador = std::function<std::pair<QString, QVariantList>(int i)>;
    FontePartes(const QSqlDatabase& db, bool usaCursor, int partes, Montador monta)
        : m_db(db), m_usaCursor(usaCursor), m_partes(partes), m_monta(std::move(monta))
    {
        abreProxima();
    }
    const QSqlRecord& registro() const override { return m_registro; }
    // The parts left are handed with their statements and values made now; only when each part's
    // text is one the cursor has already read (the cursor takes a statement or not by its text
    // alone), so none of them needs Qt's driver.
    bool soltaDaConexao(Seguintes& seguintes) override
    {
        if (!m_usaCursor || !m_fila.empty()) return false;
        const std::optional<CursorFirebird::Anexo> anexo = CursorFirebird::Anexo::de(m_db);
        if (!anexo) return false;
        std::vector<std::pair<QString, QVariantList>> restantes;
        for (int i = m_pos; i < m_partes; ++i) {
            restantes.push_back(m_monta(i));
            if (!m_textosDoCursor.contains(restantes.back().first)) return false;
        }
        seguintes = {std::move(restantes), anexo, ConexaoPropria::Parametros::de(m_db)};
        m_pos = m_partes;   // this source reads on only the part it is in
        return true;
    }
    bool proxima(QVector<QVariant>& valores) override
    {
        return proximaDe([&](CursorFirebird& c) { return c.proxima(valores); }, [&](QVector<QVariant>&& linha) { valores = std::move(linha); });
    }
    bool proximaConvertida(QVector<QVariant>& valores, const ConversaoLidas& converte, QVector<QVariant>& brutos) override
    {
        return proximaDe([&](CursorFirebird& c) { return converte.proxima(c, valores); },
                         [&](QVector<QVariant>&& linha) {
                             brutos = std::move(linha);
                             converte(brutos, valores);
                         });
    }

private:
    // The next row: `doCursor` reads it from the part's cursor (false at its end), `daFila` takes
    // it as read whole.
    template <typename DoCursor, typename DaFila>
    bool proximaDe(DoCursor doCursor, DaFila daFila)
    {
        for (;;) {
            if (m_cursor) {
                if (doCursor(*m_cursor)) return true;
                m_cursor.reset();
            } else if (!m_fila.empty()) {
                daFila(std::move(m_fila.front()));
                m_fila.pop_front();
                return true;
            }
            if (m_pos >= m_partes) return false;
            abreProxima();
        }
    }
    void abreProxima()
    {
        ++m_pos;
        const auto [sql, valores] = m_monta(m_pos - 1);
        QSqlRecord registro;
        if (m_usaCursor) m_cursor = CursorFirebird::abre(m_db, sql, valores);
        if (m_cursor) {
            m_textosDoCursor.insert(sql);
            registro = m_cursor->registro();
        } else {
            std::vector<QVector<QVariant>> linhas = leTodas(m_db, false, sql, valores, registro);
            m_fila.insert(m_fila.end(), std::make_move_iterator(linhas.begin()), std::make_move_iterator(linhas.end()));
        }
        if (m_pos == 1) m_registro = registro;
    }

    QSqlDatabase m_db;
    bool m_usaCursor;
    int m_partes;
    Montador m_monta;
    int m_pos = 0;
    QSqlRecord m_registro;
    std::unique_ptr<CursorFirebird> m_cursor;
    std::deque<QVector<QVariant>> m_fila;
    QSet<QString> m_textosDoCursor;   // statements the cursor has read
};

using BlocoLinhas = std::vector<QVector<QVariant>>;

// Blocks of rows the connection's thread is done with, handed back to the threads that read ahead,
// which write the next rows in them. A row's room (and its texts' room, where nothing else holds
// them) is then used again in the reading threads instead of being taken there and given back in
// the connection's thread, where every row's values were let go of and the threads waited on each
// other's memory; what the old values held is let go of where the new ones are made.
class BlocosDevolvidos {
public:
    void devolve(BlocoLinhas&& bloco)
    {
        if (bloco.empty()) return;
        {
            std::lock_guard l(m_trava);
            if (m_livres.size() < Limite) {
                m_livres.push_back(std::move(bloco));
                return;
            }
        }
        bloco = {};   // more than the readers take back: let go of here
    }
    // A block to write rows in (empty when none came back).
    BlocoLinhas toma()
    {
        std::lock_guard l(m_trava);
        if (m_livres.empty()) return {};
        BlocoLinhas b = std::move(m_livres.back());
        m_livres.pop_back();
        return b;
    }

private:
    static constexpr size_t Limite = 16;
    std::mutex m_trava;
    std::vector<BlocoLinhas> m_livres;
};

// Rows read in a thread of their own and handed to the connection's thread in blocks, through a
// short queue: the memory taken is that of a few blocks however long the reading. An error of the
// reading reaches the connection's thread after the rows read before it, as it would have been
// thrown there. The blocks used are handed back through `devolvidos` (shared by the queues of a
// reading), and the rows are written in them again.
class FilaAntecipada {
public:
    FilaAntecipada(size_t blocos, BlocosDevolvidos& devolvidos) : m_blocos(blocos), m_devolvidos(devolvidos) {}

    // The reading's thread: the rows of `fonte` to its end or its error, each made a row of the
    // list by `converte`; waits while the queue is full, and returns early once stopped.
    void enche(FonteLinhas& fonte, const ConversaoLidas& converte)
    {
        QVector<QVariant> brutos;
        bool fim = false;
        while (!fim) {
            // each row written over one of a block handed back, while there are
            BlocoLinhas bloco = m_devolvidos.toma();
            bloco.reserve(LinhasPorBloco);
            size_t lidas = 0;
            std::exception_ptr erro;
            try {
                while (lidas < LinhasPorBloco && !m_parar.load(std::memory_order_relaxed)) {
                    if (lidas == bloco.size()) bloco.emplace_back();
                    if (!fonte.proximaConvertida(bloco[lidas], converte, brutos)) {
                        fim = true;
                        break;
                    }
                    ++lidas;
                }
            } catch (...) {
                erro = std::current_exception();
                fim = true;
            }
            bloco.resize(lidas);
            std::unique_lock l(m_trava);
            m_mudou.wait(l, [this] { return m_parar || m_prontos.size() < m_blocos; });
            if (m_parar) return;
            if (!bloco.empty()) m_prontos.push_back(std::move(bloco));
            m_erro = erro;
            m_fim = fim;
            l.unlock();
            m_mudou.notify_all();
        }
    }
    // The connection's thread: the next row; false at the end of the reading; its error, if it
    // failed, once the rows before it are taken. What `valores` held before (a row the caller is
    // done with) goes back to the readers with the block, to be written over.
    bool proxima(QVector<QVariant>& valores)
    {
        if (m_usadas >= m_atual.size()) {
            std::unique_lock l(m_trava);
            m_mudou.wait(l, [this] { return !m_prontos.empty() || m_fim; });
            if (m_prontos.empty()) {
                if (m_erro) std::rethrow_exception(std::exchange(m_erro, nullptr));
                l.unlock();
                m_devolvidos.devolve(std::exchange(m_atual, {}));
                m_usadas = 0;
                return false;
            }
            BlocoLinhas usado = std::exchange(m_atual, std::move(m_prontos.front()));
            m_prontos.pop_front();
            m_usadas = 0;
            l.unlock();
            m_mudou.notify_all();
            m_devolvidos.devolve(std::move(usado));
        }
        std::swap(valores, m_atual[m_usadas++]);
        return true;
    }
    // Any thread: the reading stops (enche returns).
    void para()
    {
        {
            std::lock_guard l(m_trava);
            m_parar = true;
        }
        m_mudou.notify_all();
    }

private:
    static constexpr size_t LinhasPorBloco = 64;

    const size_t m_blocos;
    BlocosDevolvidos& m_devolvidos;
    std::mutex m_trava;
    std::condition_variable m_mudou;
    std::deque<BlocoLinhas> m_prontos;                      // blocks read, in order
    bool m_fim = false;                                     // the last block is in m_prontos
    std::exception_ptr m_erro;                              // what ended the reading, if it failed
    std::atomic<bool> m_parar{false};
    // the connection's thread: the block being used (the rows taken from it hold what was given back)
    BlocoLinhas m_atual;
    size_t m_usadas = 0;
};

// One statement read by the client library on a connection taken before, opened when its first
// row is asked for (so that an error opening it comes in its place among the rows).
class FonteComando : public FonteLinhas {
public:
    FonteComando(const CursorFirebird::Anexo& anexo, const std::pair<QString, QVariantList>& comando) : m_anexo(anexo), m_comando(comando) {}
    const QSqlRecord& registro() const override { return m_registro; }
    bool proxima(QVector<QVariant>& valores) override { return abre().proxima(valores); }
    bool proximaConvertida(QVector<QVariant>& valores, const ConversaoLidas& converte, QVector<QVariant>&) override
    {
        return converte.proxima(abre(), valores);
    }

private:
    CursorFirebird& abre()
    {
        if (!m_aberto) {
            m_aberto = true;
            m_c = CursorFirebird::abre(m_anexo, m_comando.first, m_comando.second);
            // the same text the cursor read on the list's connection
            if (!m_c) throw ErroDados(QStringLiteral("Comando não lido pelo cursor do banco de dados."));
        }
        return *m_c;
    }
    const CursorFirebird::Anexo m_anexo;
    const std::pair<QString, QVariantList>& m_comando;
    bool m_aberto = false;
    std::unique_ptr<CursorFirebird> m_c;
    QSqlRecord m_registro;
};

int g_leitoresAdiante = 0;   // 0: by the machine's processors
int g_esperaLeitores = DataSet::EsperaLeitoresPadrao;   // ms
std::atomic<int> g_conexoesLeitura{0};

// A source read ahead in threads of their own: the client library's fetches and the columns'
// conversion to the list's values run there while the connection's thread uses the rows before
// them, which it takes strictly in the order of the statements. The statement being read goes on
// in a thread on the list's connection, which then reads the statements after it one by one;
// with `leitores` above one, as many statements as that are read at the same time, each extra
// reader on a connection of its own to the same database (opened only once the reading has gone
// on for a while: for a list that ends sooner it is not worth its cost). Each statement keeps a
// bounded number of rows ahead (a few blocks; read at the same time as others, about a part's
// worth, so that it is ready when its turn comes), and only the next `leitores` statements are
// read ahead, so the memory taken does not grow with the list. An error of a statement reaches the connection's thread
// after the rows of the statements before it, as it would have been thrown there. Destroyed (the
// list closed, read anew, or gone), it stops every thread and waits for them (each closes its
// connection) before the source is let go.
class FonteAntecipada : public FonteLinhas {
public:
    // `fonte` freed from the connection (soltaDaConexao), with the statements after it.
    FonteAntecipada(std::unique_ptr<FonteLinhas> fonte, FonteLinhas::Seguintes seguintes, std::shared_ptr<const ConversaoLidas> converte,
                    int leitores)
        : m_fonte(std::move(fonte)),
          m_seguintes(std::move(seguintes)),
          m_converte(std::move(converte)),
          m_janela(size_t(std::max(1, leitores)))
    {
        const int extras = std::min(leitores - 1, int(m_seguintes.comandos.size()));
        const size_t blocos = extras > 0 ? BlocosPorParte : BlocosNaFila;
        for (size_t i = 0; i <= m_seguintes.comandos.size(); ++i) m_filas.push_back(std::make_unique<FilaAntecipada>(blocos, m_devolvidos));
        m_leitores.emplace_back([this] {
            m_filas.front()->enche(*m_fonte, *m_converte);
            if (m_seguintes.anexo) le(*m_seguintes.anexo);
        });
        for (int i = 0; i < extras; ++i) m_leitores.emplace_back([this] { leEmOutraConexao(); });
    }
    ~FonteAntecipada() override
    {
        {
            std::lock_guard l(m_trava);
            m_parar = true;
        }
        m_mudou.notify_all();
        for (auto& f : m_filas) f->para();
        for (auto& t : m_leitores) t.join();
    }
    const QSqlRecord& registro() const override { return m_fonte->registro(); }
    bool convertidas() const override { return true; }
    bool proxima(QVector<QVariant>& valores) override
    {
        while (!m_filas[m_atual]->proxima(valores)) {
            if (m_atual + 1 >= m_filas.size()) return false;
            {
                std::lock_guard l(m_trava);
                ++m_atual;
            }
            m_mudou.notify_all();
        }
        return true;
    }

private:
    static constexpr size_t BlocosNaFila = 4;     // read by one thread after the rows being used
    static constexpr size_t BlocosPorParte = 32;  // read ahead for a later statement

    // A reader: the statements not taken yet, each as far ahead as the window lets it go.
    void le(const CursorFirebird::Anexo& anexo)
    {
        for (;;) {
            size_t i;
            {
                std::unique_lock l(m_trava);
                m_mudou.wait(l, [this] { return m_parar || m_tomadas >= m_filas.size() || m_tomadas <= m_atual + m_janela; });
                if (m_parar || m_tomadas >= m_filas.size()) return;
                i = m_tomadas++;
            }
            FonteComando fonte(anexo, m_seguintes.comandos[i - 1]);
            m_filas[i]->enche(fonte, *m_converte);
        }
    }
    // An extra reader, on a connection of its own once the reading has gone on for a while and
    // statements are left for it; without one (it did not open) the others read them.
    void leEmOutraConexao()
    {
        {
            std::unique_lock l(m_trava);
            m_mudou.wait_for(l, std::chrono::milliseconds(g_esperaLeitores), [this] { return m_parar || m_tomadas >= m_filas.size(); });
            if (m_parar || m_tomadas >= m_filas.size()) return;
        }
        ConexaoPropria conexao(m_seguintes.conexao, QStringLiteral("leitura"));
        if (!conexao.aberta()) return;
        ++g_conexoesLeitura;
        if (const std::optional<CursorFirebird::Anexo> anexo = CursorFirebird::Anexo::de(conexao.db())) le(*anexo);
        // its statements are not kept prepared past it
        CursorFirebird::descartaPreparados(conexao.db());
        --g_conexoesLeitura;
    }

    const std::unique_ptr<FonteLinhas> m_fonte;   // read only by the first reader while it runs
    const FonteLinhas::Seguintes m_seguintes;
    const std::shared_ptr<const ConversaoLidas> m_converte;
    const size_t m_janela;                               // statements read ahead of the one being used
    BlocosDevolvidos m_devolvidos;                       // before the queues, which hand their blocks to it
    std::vector<std::unique_ptr<FilaAntecipada>> m_filas;   // the rows of each statement
    std::mutex m_trava;
    std::condition_variable m_mudou;
    size_t m_tomadas = 1;   // statements taken by a reader (the first is the first reader's)
    size_t m_atual = 0;     // the statement whose rows are being used
    bool m_parar = false;
    std::vector<std::thread> m_leitores;   // last: started once everything they use is in place
};

} // namespace

DataSet::DataSet(QObject* parent) : DataSet(QSqlDatabase(), QString(), parent) {}

DataSet::DataSet(const QSqlDatabase& db, const QString& sql, QObject* parent) : QObject(parent), m_db(db), m_sql(sql)
{
    m_leituraRestante = new QTimer(this);
    m_leituraRestante->setSingleShot(true);
    connect(m_leituraRestante, &QTimer::timeout, this, [this] { leRestante(); });
}

DataSet::~DataSet()
{
    aplicacoesAbertas().remove(this);
    fechaLeitura();
    liberaLinhas();
    if (m_mestre) m_mestre->m_detalhes.removeAll(this);
    for (DataSet* d : m_detalhes) d->m_mestre = nullptr;
}

void DataSet::defineTratamentoErroPadrao(EventoErro tratamento) { tratamentoPadrao() = std::move(tratamento); }

void DataSet::setSQL(const QString& sql)
{
    if (Active()) Close();
    m_sql = sql;
    m_metadadosLidos = false;
    m_campoChaves.clear();
    m_chavesLeitura = {};
    m_partes.clear();
    m_derivadas.reset();
    m_doFim = false;
}

void DataSet::setConsulta(const ConsultaSql& consulta)
{
    setSQL(consulta.texto());
    m_parametros = consulta.valores();
    if (consulta.lidaPorChaves()) setChavesLeitura(consulta.campoChave(), consulta.chaves());
}

void DataSet::setChavesLeitura(const QString& campo, const ListaChaves& chaves)
{
    if (Active()) Close();
    m_campoChaves = campo.trimmed().toUpper();
    m_chavesLeitura = chaves;
}

void DataSet::setPartes(std::vector<Parte> partes)
{
    if (Active()) Close();
    m_partes = std::move(partes);
}

void DataSet::setColunasDerivadas(ColunasDerivadas derivadas)
{
    if (Active()) Close();
    m_derivadas = std::make_shared<const ColunasDerivadas>(std::move(derivadas));
}

void DataSet::setParametro(const QString& nome, const QVariant& valor) { m_parametros.insert(nome.toUpper(), valor); }

QVariant DataSet::parametro(const QString& nome) const { return m_parametros.value(nome.toUpper()); }

QString DataSet::sqlPosicional(const QString& sql, int chaves) const
{
    QString r;
    r.reserve(sql.size());
    bool emTexto = false;
    for (int i = 0; i < sql.size(); ++i) {
        QChar c = sql[i];
        if (c == QLatin1Char('\'')) emTexto = !emTexto;
        if (emTexto || c != QLatin1Char(':')) {
            r += c;
            continue;
        }
        int j = i + 1;
        while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_'))) ++j;
        if (j > i + 1) {
            if (!m_campoChaves.isEmpty() && sql.mid(i + 1, j - i - 1).compare(QLatin1String("CHAVES"), Qt::CaseInsensitive) == 0) {
                QStringList marcas;
                for (int k = 0; k < chaves; ++k) marcas << QStringLiteral("?");
                r += chaves > 0 ? marcas.join(QStringLiteral(", ")) : QStringLiteral("NULL");
            } else {
                r += QLatin1Char('?');
            }
            i = j - 1;
        } else {
            r += c;
        }
    }
    return r;
}

QStringList DataSet::nomesParametros() const { return nomesMarcadores(m_sql); }

QStringList DataSet::nomesMarcadores(const QString& sql)
{
    QStringList nomes;
    bool emTexto = false;
    for (int i = 0; i < sql.size(); ++i) {
        QChar c = sql[i];
        if (c == QLatin1Char('\'')) { emTexto = !emTexto; continue; }
        if (emTexto || c != QLatin1Char(':')) continue;
        int j = i + 1;
        while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_'))) ++j;
        if (j > i + 1) nomes << sql.mid(i + 1, j - i - 1).toUpper();
        i = j - 1;
    }
    return nomes;
}

QString DataSet::tabelaAtualizacao() const
{
    return m_tabela.isEmpty() ? ConsultaSql::tabelaLida(m_sql) : m_tabela;
}

void DataSet::setCamposChave(const QStringList& campos)
{
    m_chaves.clear();
    for (const QString& c : campos) m_chaves << c.trimmed().toUpper();
    for (auto& c : m_campos) c->ProviderInKey = m_chaves.contains(c->FieldName());
}

DataSet::Instantaneo DataSet::guarda() const { return {m_sql, m_parametros, m_filtro, m_filtrado, m_campoChaves, m_chavesLeitura, m_doFim, m_partes, m_derivadas}; }

void DataSet::restaura(const Instantaneo& i)
{
    bool mudouSql = i.sql != m_sql || i.parametros != m_parametros || i.campoChaves != m_campoChaves ||
                    i.chaves != m_chavesLeitura || i.doFim != m_doFim || i.partes != m_partes || i.derivadas != m_derivadas;
    bool estavaAtivo = Active();
    if (mudouSql) {
        if (estavaAtivo) Close();
        m_sql = i.sql;
        m_parametros = i.parametros;
        m_campoChaves = i.campoChaves;
        m_chavesLeitura = i.chaves;
        m_doFim = i.doFim;
        m_partes = i.partes;
        m_derivadas = i.derivadas;
        m_metadadosLidos = false;
    }
    if (i.filtro != m_filtro) setFilter(i.filtro);
    if (i.filtrado != m_filtrado) setFiltered(i.filtrado);
    if (mudouSql && estavaAtivo) Open();
}

// --- fields ---------------------------------------------------------------------------------

Campo& DataSet::adicionaCampo(const QString& nome, TipoCampo tipo, int tamanho, int casas)
{
    if (Active()) throw ErroDados(QStringLiteral("Não é possível definir campos com o conjunto de dados aberto."));
    m_definidos.push_back(std::make_unique<Campo>(this, -1, nome, tipo, tamanho, casas));
    return *m_definidos.back();
}

Campo* DataSet::FindDefinicao(const QString& nome) const
{
    for (const auto& d : m_definidos)
        if (d->FieldName().compare(nome, Qt::CaseInsensitive) == 0) return d.get();
    return nullptr;
}

Campo& DataSet::adicionaCalculado(const QString& nome, TipoCampo tipo, int tamanho, int casas)
{
    Campo& c = adicionaCampo(nome, tipo, tamanho, casas);
    c.m_conteudo = TipoConteudo::Calculado;
    c.ProviderInUpdate = false;
    c.ProviderInWhere = false;
    return c;
}

Campo& DataSet::adicionaLookup(const QString& nome, TipoCampo tipo, DataSet* lista, const QString& chaveLista,
                               const QString& resultado, const QString& chaveLocal)
{
    Campo& c = adicionaCampo(nome, tipo);
    c.m_conteudo = TipoConteudo::Lookup;
    c.ProviderInUpdate = false;
    c.ProviderInWhere = false;
    c.LookupDataSet = lista;
    c.LookupKeyFields = chaveLista.toUpper();
    c.LookupResultField = resultado.toUpper();
    c.KeyFields = chaveLocal.toUpper();
    return c;
}

int DataSet::indiceCampo(const QString& nome) const
{
    // the names are kept upper case, as the code mostly writes them: a report looks its columns up
    // for every row, so the name is taken as given before it is put in upper case
    auto it = m_indicePorNome.constFind(nome);
    if (it == m_indicePorNome.cend()) it = m_indicePorNome.constFind(nome.toUpper());
    return it == m_indicePorNome.cend() ? -1 : *it;
}

Campo* DataSet::FindField(const QString& nome) const
{
    int i = indiceCampo(nome);
    if (i >= 0) return m_campos[size_t(i)].get();
    if (!Active()) {
        for (const auto& d : m_definidos)
            if (d->FieldName() == nome.toUpper()) return d.get();
    }
    return nullptr;
}

Campo& DataSet::FieldByName(const QString& nome) const
{
    Campo* c = FindField(nome);
    if (!c) {
        QString dono = objectName().isEmpty() ? QString() : QStringLiteral(" em ") + objectName();
        throw ErroDados(QStringLiteral("Campo \"") + nome + QStringLiteral("\" não encontrado") + dono + QStringLiteral("."));
    }
    return *c;
}

void DataSet::defineCampos(const QSqlRecord& registro)
{
    m_campos.clear();
    m_indicePorNome.clear();
    QString tabela = tabelaAtualizacao();
    const MetadadosTabela* meta = (!tabela.isEmpty() && m_db.isValid()) ? &metadados(m_db, tabela) : nullptr;
    QStringList chaves = m_chaves;
    if (chaves.isEmpty() && meta) chaves = meta->chavePrimaria;

    auto definido = [&](const QString& nome) -> Campo* {
        for (auto& d : m_definidos)
            if (d->FieldName() == nome && d->FieldKind() == TipoConteudo::Dados) return d.get();
        return nullptr;
    };
    for (int i = 0; i < registro.count(); ++i) {
        QSqlField f = registro.field(i);
        QString nome = f.name().trimmed().toUpper();
        const ColunaTabela* ct = nullptr;
        if (meta) {
            auto it = meta->colunas.constFind(nome);
            if (it != meta->colunas.constEnd()) ct = &*it;
        }
        TipoCampo tipo;
        int tamanho, casas;
        tipoDaColuna(f, ct, tipo, tamanho, casas);
        if (ct) {
            // A column named like one of the table's but of another kind (an alias of another
            // table's column, a sub-select's value) is not that column: typed as the engine
            // describes it, and not written back.
            TipoCampo doMotor;
            int t, k;
            tipoDaColuna(f, nullptr, doMotor, t, k);
            if (generoDoTipo(doMotor) != generoDoTipo(tipo)) {
                ct = nullptr;
                tipoDaColuna(f, nullptr, tipo, tamanho, casas);
            }
        }
        auto c = std::make_unique<Campo>(this, int(m_campos.size()), nome, tipo, tamanho, casas);
        c->ProviderInUpdate = ct && !ct->calculada;
        c->ProviderInKey = chaves.contains(nome);
        c->m_obrigatorio = ct && ct->obrigatoria;
        c->m_charFixo = ct && ct->tipo == 14;
        if (Campo* d = definido(nome)) {
            c->m_rotulo = d->m_rotulo;
            c->m_largura = d->m_largura;
            c->m_visivel = d->m_visivel;
            c->m_somenteLeitura = d->m_somenteLeitura;
            if (d->m_obrigatorioDefinido) c->m_obrigatorio = d->m_obrigatorio;
            c->m_mascara = d->m_mascara;
            c->m_formato = d->m_formato;
            c->m_origem = d->m_origem;
            c->Tag = d->Tag;
        }
        m_indicePorNome.insert(nome, c->m_indice);
        m_campos.push_back(std::move(c));
    }
    // Calculated and lookup fields come after the columns.
    for (auto& d : m_definidos) {
        if (d->FieldKind() == TipoConteudo::Dados) continue;
        auto c = std::make_unique<Campo>(*d);
        c->m_dono = this;
        c->m_indice = int(m_campos.size());
        m_indicePorNome.insert(c->FieldName(), c->m_indice);
        m_campos.push_back(std::move(c));
    }
}

// --- life cycle ----------------------------------------------------------------------------------

void DataSet::Open()
{
    if (Active()) return;
    if (m_sql.trimmed().isEmpty()) {
        CreateDataSet();
        return;
    }
    if (!m_db.isValid() || !m_db.isOpen()) throw ErroDados(QStringLiteral("Conexão com o banco de dados não está aberta."));
    const QVariantList valores = valoresParametros(m_sql);
    fechaLeitura();
    m_emMemoria = false;
    m_ordenadoAqui = false;
    liberaLinhas();
    m_visiveis.clear();
    auto preparaColunas = [this](int nColunas) {
        auto conversao = std::make_shared<ConversaoLidas>();
        for (int i = 0; i < nColunas; ++i) {
            conversao->tipos.push_back(m_campos[size_t(i)]->DataType());
            conversao->aparar.push_back(m_campos[size_t(i)]->m_charFixo);
            conversao->casas.push_back(m_campos[size_t(i)]->Scale());
        }
        conversao->campos = FieldCount();
        if (m_derivadas) {
            const auto coluna = [&](const QString& nome) {
                const int k = indiceCampo(nome);
                if (k < 0 || k >= nColunas) throw ErroDados(QStringLiteral("Campo \"") + nome + QStringLiteral("\" não encontrado."));
                return k;
            };
            conversao->derivadas = m_derivadas;
            for (const QString& n : m_derivadas->entradas) conversao->entradas.push_back(coluna(n));
            for (const QString& n : m_derivadas->saidas) conversao->saidas.push_back(coluna(n));
            conversao->porDerivacao.assign(size_t(nColunas), false);
            for (int k : conversao->saidas) conversao->porDerivacao[size_t(k)] = true;
        }
        m_conversao = std::move(conversao);
        m_temCalculados = false;
        for (auto& c : m_campos) m_temCalculados |= c->FieldKind() == TipoConteudo::Calculado;
    };

    std::unique_ptr<FonteLinhas> leitor;
    const bool emTransacao = conexaoEmTransacao();
    if (!m_partes.empty()) {
        // Parts of one text (most of them) share its marked-up form.
        auto monta = [this, texto = QString(), posicional = QString()](int i) mutable {
            const Parte& p = m_partes[size_t(i)];
            if (p.sql != texto) {
                texto = p.sql;
                posicional = sqlPosicional(texto);
            }
            return std::make_pair(posicional, valoresParametros(texto, p.valores));
        };
        leitor = std::make_unique<FontePartes>(m_db, !emTransacao, int(m_partes.size()), monta);
    } else if (!m_campoChaves.isEmpty()) {
        auto monta = [this, valores](const QList<qint64>& chaves, int lugares) {
            QVariantList v;
            const QStringList nomes = nomesParametros();
            for (int i = 0; i < nomes.size(); ++i) {
                if (nomes[i] == QLatin1String("CHAVES")) {
                    for (qint64 c : chaves) v << QVariant(qlonglong(c));
                    for (qsizetype k = chaves.size(); k < lugares; ++k) v << QVariant(QMetaType::fromType<qlonglong>());
                } else {
                    v << valores.value(i);
                }
            }
            return std::make_pair(sqlPosicional(m_sql, lugares), v);
        };
        leitor = std::make_unique<FonteChaves>(m_db, !emTransacao, monta, m_campoChaves, m_chavesLeitura, chavesPorComando());
    } else if (!emTransacao) {
        if (auto c = CursorFirebird::abre(m_db, sqlPosicional(m_sql), valores)) leitor = std::make_unique<FonteCursor>(std::move(c));
    }
    if (leitor) {
        defineCampos(leitor->registro());
        preparaColunas(leitor->registro().count());
        m_leitor = std::move(leitor);
        m_estado = Estado::Navegacao;
        try {
            // Inside a transaction of the connection the parts are all read now, in it.
            leLinhas(m_pacote > 0 && !(emTransacao && !m_partes.empty()) ? m_pacote : -1, false);
            while (m_leitor && m_visiveis.empty()) leLinhas(m_pacote, false);   // a filter hid them all
        } catch (...) {
            fechaLeitura();
            m_estado = Estado::Inativo;
            liberaLinhas();
            m_visiveis.clear();
            throw;
        }
    } else {
        // Inside a transaction of the connection (or a statement the cursor does not read): the
        // whole result through Qt's driver, in the connection's transaction.
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(m_sql)) throw ErroBanco(textoErro(q.lastError()));
        for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
        if (!q.exec()) throw ErroBanco(textoErro(q.lastError()));
        const QSqlRecord registro = q.record();
        defineCampos(registro);
        const int nColunas = registro.count();
        preparaColunas(nColunas);
        m_estado = Estado::Navegacao;
        QVector<QVariant> brutos(nColunas), valores;
        while (q.next()) {
            for (int i = 0; i < nColunas; ++i) brutos[i] = q.value(i);
            (*m_conversao)(brutos, valores);
            if (m_temCalculados) calculaLinha(valores);
            Linha l;
            l.v = ValoresLinha::compacta(valores);
            guardaLida(l.v);
            m_linhas.push_back(std::move(l));
        }
        q.finish();
        if (m_doFim) std::reverse(m_linhas.begin(), m_linhas.end());   // read whole: in the list's order at once
        refazVisiveis();
    }
    ++m_versao;
    dispara(AfterOpen, *this);
    emit aberto();
    emit recarregado();
    m_cursor = -2;   // always announce the move: the details are loaded there, once
    posiciona(m_visiveis.empty() ? -1 : m_doFim ? int(m_visiveis.size()) - 1 : 0);
}

void DataSet::PreparaLeitura() const
{
    if (m_sql.trimmed().isEmpty() || !m_db.isValid() || !m_db.isOpen()) return;
    if (!m_partes.empty()) CursorFirebird::prepara(m_db, sqlPosicional(m_partes.front().sql));
    else CursorFirebird::prepara(m_db, sqlPosicional(m_sql, m_campoChaves.isEmpty() ? 0 : chavesPorComando()));
}

int DataSet::chavesPorComando() const
{
    // A packet's keys, up to what a statement takes (1,500).
    return std::min(m_pacote > 0 ? m_pacote : LinhasPorPacote, 1000);
}

QVariantList DataSet::valoresParametros(const QString& sql, const QVariantMap& daParte) const
{
    const QStringList nomes = nomesMarcadores(sql);
    QVariantList ligacao = valoresLigacao();
    QVariantList valores;
    for (int i = 0; i < nomes.size(); ++i) {
        const QString& n = nomes[i];
        QVariant v;
        int posLigacao = int(m_ligacao.indexOf(n));
        if (m_mestre && posLigacao >= 0) v = ligacao.value(posLigacao);
        else if (auto it = daParte.constFind(n); it != daParte.constEnd()) v = *it;
        else v = m_parametros.value(n);
        if (v.metaType() == QMetaType::fromType<Currency>()) v = v.value<Currency>().paraTextoSql(4);
        if (!v.isValid()) v = QVariant(QMetaType::fromType<QString>());
        valores << v;
    }
    return valores;
}

bool DataSet::conexaoEmTransacao()
{
    if (Transacao::ativa(m_db)) return true;
    // A transaction opened on the connection by other code: starting one is refused.
    if (!m_db.transaction()) return true;
    m_db.rollback();
    return false;
}

// --- reading in packets ----------------------------------------------------------------------

void DataSet::defineEsperaLeituraRestante(int ms) { g_esperaLeituraRestante = std::max(0, ms); }

void DataSet::defineMemoriaLinhas(std::size_t bytes) { g_memoriaLinhas = bytes; }

// One per processor, up to four (the list's own thread mostly waits for them: the engine's reading
// is what takes the time).
int DataSet::leitoresAdiante()
{
    if (g_leitoresAdiante > 0) return g_leitoresAdiante;
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

void DataSet::defineLeitoresAdiante(int leitores, int esperaMs)
{
    g_leitoresAdiante = std::max(0, leitores);
    g_esperaLeitores = std::max(0, esperaMs);
}

int DataSet::conexoesDeLeitura() { return g_conexoesLeitura.load(); }

void DataSet::guardaLida(ValoresLinha& v)
{
    if (!v.compactada()) return;
    if (m_bytesNaMemoria < g_memoriaLinhas) {
        m_bytesNaMemoria += v.bytes();
        return;
    }
    if (!m_arquivo) m_arquivo = std::make_unique<ArquivoLinhas>();
    if (v.guardaEm(*m_arquivo)) ++m_linhasNoArquivo;   // else (no room on disk) it stays in memory
}

bool DataSet::temMaisLinhas() const { return m_leitor != nullptr; }

void DataSet::fechaLeitura()
{
    m_leitor.reset();
    if (m_leituraRestante) m_leituraRestante->stop();
}

int DataSet::leLinhas(int n, bool avisa)
{
    if (!m_leitor) return 0;
    const int visiveisAntes = int(m_visiveis.size());
    QVector<QVariant> brutos, valores;
    std::vector<Linha> acima;   // read from the end: the packet, in the statement's order
    int lidas = 0;
    try {
        while (n < 0 || lidas < n) {
            if (!leProxima(brutos, valores)) break;
            Linha l;
            l.v = ValoresLinha::compacta(valores);
            guardaLida(l.v);
            ++lidas;
            if (m_doFim) {
                acima.push_back(std::move(l));
                continue;
            }
            m_linhas.push_back(std::move(l));
            const int linha = int(m_linhas.size()) - 1;
            if (passaFiltro(linha)) m_visiveis.push_back(linha);
        }
    } catch (...) {
        fechaLeitura();
        throw;
    }
    int novasAcima = 0;
    if (!acima.empty()) {
        // The packet goes in above the rows read before, turned round to the list's order; every
        // position kept in the rows moves down by it.
        const int k = int(acima.size());
        m_linhas.insert(m_linhas.begin(), std::make_move_iterator(acima.rbegin()), std::make_move_iterator(acima.rend()));
        std::vector<int> visiveis;
        for (int linha = 0; linha < k; ++linha)
            if (passaFiltro(linha)) visiveis.push_back(linha);
        m_visiveis.acima(k, visiveis);
        novasAcima = int(visiveis.size());
        if (m_cursor >= 0) m_cursor += novasAcima;
        if (m_estado == Estado::Insercao) m_posInsercao += k;
    }
    if (lidas > 0) ++m_versao;
    if (m_leitor) m_leituraRestante->start(g_esperaLeituraRestante);
    const int novas = int(m_visiveis.size()) - visiveisAntes;
    if (avisa && novasAcima > 0) emit linhasNoInicio(novasAcima);
    else if (avisa && novas > 0) emit maisLinhas();
    return novas;
}

bool DataSet::leProxima(QVector<QVariant>& brutos, QVector<QVariant>& valores)
{
    const bool convertidas = m_leitor->convertidas();
    if (!m_leitor->proxima(convertidas ? valores : brutos)) {
        fechaLeitura();
        return false;
    }
    if (!convertidas) (*m_conversao)(brutos, valores);
    if (m_temCalculados) calculaLinha(valores);
    return true;
}

bool DataSet::podeLerAdiante() const
{
    if (!m_leitor || m_filtrado || m_doFim || emEdicao()) return false;
    return std::none_of(m_campos.begin(), m_campos.end(), [](const auto& c) { return c->FieldKind() == TipoConteudo::Lookup; });
}

bool DataSet::leAdiante(QVector<QVariant>& valores)
{
    if (!podeLerAdiante()) return false;
    // no portion read between events would come after the rows read here
    m_leituraRestante->stop();
    try {
        // The rest of the statement is read ahead in a thread while the caller uses these rows
        // (calculated fields are still made here, in the dataset's thread).
        FonteLinhas::Seguintes seguintes;
        if (!m_leitor->convertidas() && m_leitor->soltaDaConexao(seguintes))
            m_leitor = std::make_unique<FonteAntecipada>(
                std::move(m_leitor), std::move(seguintes), m_conversao, DataSet::leitoresAdiante());
        return leProxima(m_brutosAdiante, valores);
    } catch (...) {
        fechaLeitura();
        throw;
    }
}

bool DataSet::garanteVisiveis(int n)
{
    // Read from the end, the rows below any read are all there, and more would go above them.
    if (m_doFim) return int(m_visiveis.size()) >= n;
    while (m_leitor && int(m_visiveis.size()) < n)
        leLinhas(std::max(m_pacote > 0 ? m_pacote : LinhasPorPacote, n - int(m_visiveis.size())));
    return int(m_visiveis.size()) >= n;
}

bool DataSet::garanteAcima(int n)
{
    while (m_doFim && m_leitor && m_cursor < n) leLinhas(std::max(m_pacote > 0 ? m_pacote : LinhasPorPacote, n - m_cursor));
    return m_cursor >= n;
}

int DataSet::buscaMaisLinhas()
{
    // At least one more visible row, unless the statement has no more.
    int novas = 0;
    while (m_leitor && novas == 0) novas = leLinhas(m_pacote > 0 ? m_pacote : LinhasPorPacote);
    return novas;
}

void DataSet::FetchAll()
{
    if (m_leitor) leLinhas(-1);
}

namespace {

// The database's order of two values of one column (nulls first; texts by character, the shorter
// one taken as padded with blanks).
int comparaComoOBanco(const QVariant& a, const QVariant& b)
{
    const bool nulaA = !a.isValid() || a.isNull(), nulaB = !b.isValid() || b.isNull();
    if (nulaA || nulaB) return nulaA == nulaB ? 0 : nulaA ? -1 : 1;
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const QList<uint> x = a.toString().toUcs4(), y = b.toString().toUcs4();
        const qsizetype n = std::max(x.size(), y.size());
        for (qsizetype i = 0; i < n; ++i) {
            const uint cx = i < x.size() ? x[i] : uint(' '), cy = i < y.size() ? y[i] : uint(' ');
            if (cx != cy) return cx < cy ? -1 : 1;
        }
        return 0;
    }
    QVariant va = a, vb = b;
    if (va.metaType() == QMetaType::fromType<Currency>()) va = va.value<Currency>().toDouble();
    if (vb.metaType() == QMetaType::fromType<Currency>()) vb = vb.value<Currency>().toDouble();
    const QPartialOrdering o = QVariant::compare(va, vb);
    return o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
}

} // namespace

void DataSet::AcrescentaLidas(const QString& sql, const QVariantList& valores, const QStringList& ordem)
{
    verificaAtivo();
    if (emEdicao()) throw ErroDados(QStringLiteral("Grave ou cancele o registro em edição antes de acrescentar linhas."));
    if (m_leitor || (!ordem.isEmpty() && m_ordenadoAqui)) {
        // The rows still unread may bring the new ones too, or the list no longer stands in the
        // statement's order: it is read anew.
        Refresh();
        return;
    }
    std::vector<int> chaves;
    for (const QString& n : ordem) chaves.push_back(FieldByName(n).Index());
    QSqlRecord registro;
    const std::vector<QVector<QVariant>> lidas = leTodas(m_db, !conexaoEmTransacao(), sql, valores, registro);
    const int nColunas = int(m_conversao->tipos.size());
    if (registro.count() != nColunas)
        throw ErroDados(QStringLiteral("As linhas acrescentadas não têm as colunas do conjunto de dados."));
    if (lidas.empty()) return;
    const int visiveisAntes = int(m_visiveis.size());
    int atual = m_cursor >= 0 ? m_visiveis[size_t(m_cursor)] : -1;
    bool noFim = true;
    for (QVector<QVariant> brutos : lidas) {
        QVector<QVariant> valores;
        (*m_conversao)(brutos, valores);
        if (m_temCalculados) calculaLinha(valores);
        Linha l;
        l.v = ValoresLinha::compacta(valores);
        // After every row that does not come later in the order (rows that tie keep theirs).
        auto pos = m_linhas.end();
        if (!chaves.empty())
            pos = std::upper_bound(m_linhas.begin(), m_linhas.end(), l, [&](const Linha& nova, const Linha& outra) {
                for (int k : chaves)
                    if (const int c = comparaComoOBanco(nova.v[k], outra.v[k])) return c < 0;
                return false;
            });
        const int linha = int(pos - m_linhas.begin());
        guardaLida(l.v);
        if (pos != m_linhas.end()) {
            noFim = false;
            if (atual >= linha) ++atual;
        }
        m_linhas.insert(pos, std::move(l));
        if (noFim && passaFiltro(linha)) m_visiveis.push_back(linha);
    }
    ++m_versao;
    const bool estavaVazio = m_cursor < 0;
    if (!noFim) {
        // Rows in the middle: the grids show the list anew, on the same record.
        refazVisiveis(atual);
        emit recarregado();
    } else if (int(m_visiveis.size()) > visiveisAntes) {
        emit maisLinhas();
    }
    if (estavaVazio && !m_visiveis.empty()) posiciona(0);
}

void DataSet::leRestante()
{
    // A portion at a time between events, so the window stays responsive.
    QElapsedTimer t;
    t.start();
    try {
        while (m_leitor && t.elapsed() < 20) leLinhas(200);
    } catch (const ErroBanco& e) {
        try {
            tratarErro(e, OnReconcileError);
        } catch (...) {
        }
        return;
    } catch (...) {
        return;
    }
    if (m_leitor) m_leituraRestante->start(0);
}

int DataSet::RecordCount() const
{
    if (m_leitor) const_cast<DataSet*>(this)->FetchAll();
    return int(m_visiveis.size());
}

bool DataSet::IsEmpty() const
{
    // Read from either end, a filter may hide every row read so far.
    while (m_leitor && m_visiveis.empty()) const_cast<DataSet*>(this)->leLinhas(m_pacote > 0 ? m_pacote : LinhasPorPacote);
    return m_visiveis.empty();
}

void DataSet::CreateDataSet()
{
    if (Active()) Close();
    m_campos.clear();
    m_indicePorNome.clear();
    for (auto& d : m_definidos) {
        auto c = std::make_unique<Campo>(*d);
        c->m_dono = this;
        c->m_indice = int(m_campos.size());
        c->ProviderInUpdate = false;
        m_indicePorNome.insert(c->FieldName(), c->m_indice);
        m_campos.push_back(std::move(c));
    }
    m_emMemoria = true;
    liberaLinhas();
    m_estado = Estado::Navegacao;
    ++m_versao;
    refazVisiveis();
    dispara(AfterOpen, *this);
    emit aberto();
    emit recarregado();
    posiciona(-1);
}

void DataSet::Close()
{
    if (!Active()) return;
    dispara(BeforeClose, *this);
    for (DataSet* d : m_detalhes) {
        if (d->Active()) d->m_abrirComMestre = true;
        d->Close();
    }
    fechaLeitura();
    m_estado = Estado::Inativo;
    if (auto it = aplicacoesAbertas().find(this); it != aplicacoesAbertas().end()) ++it->fechamentos;
    liberaLinhas();
    m_visiveis.clear();
    m_buffer.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    m_modificado = false;
    ++m_versao;
    emit fechado();
    emit recarregado();
    emit estadoMudou();
}

void DataSet::Refresh()
{
    verificaAtivo();
    if (m_emMemoria) return;
    if (emEdicao() || temPendencias()) {
        // Reloading would throw the pending changes away.
        tratarErro(ErroBanco(QStringLiteral("Must apply updates before refreshing data")), OnReconcileError);
        return;
    }
    if (m_doFim) {
        // Read from the end: the same distance from the last row.
        const int doFim = int(m_visiveis.size()) - RecNo();
        Close();
        Open();
        if (doFim > 0 && !m_visiveis.empty()) {
            garanteAcima(doFim);
            MoveBy(-doFim);   // stays on the first row when it is gone
        }
        return;
    }
    int rec = RecNo();
    Close();
    Open();
    if (rec > 1) setRecNo(rec);   // reads up to it; stays on the first row when it is gone
}

void DataSet::liberaLinhas()
{
    // Below this many rows what is freed is soon taken again; above it, a list of the whole
    // register read once (a search, a report's selection) would otherwise stay resident: the
    // allocator keeps freed memory for the process.
    constexpr size_t kLinhasDevolvidas = 10000;
    const size_t linhas = m_linhas.size() + m_excluidas.size();
    decltype(m_linhas)().swap(m_linhas);
    decltype(m_excluidas)().swap(m_excluidas);
    m_arquivo.reset();   // after the rows that point into it
    m_bytesNaMemoria = 0;
    m_linhasNoArquivo = 0;
#ifdef __GLIBC__
    if (linhas >= kLinhasDevolvidas) malloc_trim(0);
#endif
}

void DataSet::EmptyDataSet()
{
    verificaAtivo();
    if (emEdicao()) Cancel();
    fechaLeitura();
    liberaLinhas();
    ++m_versao;
    refazVisiveis();
    emit recarregado();
    posiciona(-1);
}

void DataSet::verificaAtivo() const
{
    if (!Active()) {
        QString nome = objectName().isEmpty() ? QString() : QStringLiteral(" ") + objectName();
        throw ErroDados(QStringLiteral("O conjunto de dados") + nome + QStringLiteral(" não está aberto."));
    }
}

// --- values --------------------------------------------------------------------------------------

const QVector<QVariant>* DataSet::registroAtivo() const
{
    switch (m_estado) {
    case Estado::Calculo: return m_linhaCalculo;
    case Estado::Edicao:
    case Estado::Insercao: return &m_buffer;
    default: return nullptr;
    }
}

QVariant DataSet::valorLookup(const Campo& c, const ValoresLinha& valores) const
{
    if (!c.LookupDataSet || !c.LookupDataSet->Active()) return QVariant();
    int k = indiceCampo(c.KeyFields);
    if (k < 0 || k >= valores.size()) return QVariant();
    QVariant chave = valores[k];
    if (!chave.isValid() || chave.isNull()) return QVariant();
    return c.LookupDataSet->Lookup(c.LookupKeyFields, chave, c.LookupResultField);
}

QVariant DataSet::valorOriginal(const Campo& c) const
{
    if (m_cursor < 0 || m_estado == Estado::Insercao || m_estado == Estado::Inativo) return QVariant();
    const Linha& linha = m_linhas[size_t(m_visiveis[size_t(m_cursor)])];
    return (linha.orig().isEmpty() ? linha.v : linha.orig()).value(c.m_indice);
}

QVariant DataSet::lerValor(const Campo& c) const
{
    if (m_estado == Estado::Navegacao) {
        if (m_cursor < 0) return QVariant();
        const ValoresLinha& v = m_linhas[size_t(m_visiveis[size_t(m_cursor)])].v;
        return c.FieldKind() == TipoConteudo::Lookup ? valorLookup(c, v) : v.value(c.m_indice);
    }
    const QVector<QVariant>* r = registroAtivo();
    if (!r) return QVariant();
    if (c.FieldKind() == TipoConteudo::Lookup) return valorLookup(c, *r);
    return c.m_indice < r->size() ? (*r)[c.m_indice] : QVariant();
}

void DataSet::escreveValor(Campo& c, const QVariant& v)
{
    if (c.m_indice < 0) throw ErroDados(QStringLiteral("O conjunto de dados não está aberto."));
    if (m_estado == Estado::Calculo) {
        if (c.FieldKind() != TipoConteudo::Calculado)
            throw ErroDados(QStringLiteral("Só campos calculados podem receber valor no cálculo."));
        (*m_linhaCalculo)[c.m_indice] = v;
        return;
    }
    if (!emEdicao())
        throw ErroDados(QStringLiteral("O conjunto de dados não está em modo de edição ou inclusão."));
    if (c.ReadOnly() || c.FieldKind() != TipoConteudo::Dados)
        throw ErroDados(QStringLiteral("O campo \"") + c.DisplayLabel() + QStringLiteral("\" não pode ser alterado."));
    if (c.FieldKind() == TipoConteudo::Dados && c.DataType() == TipoCampo::Texto && c.Size() > 0 && v.isValid() &&
        v.toString().size() > c.Size())
        throw ErroDados(QStringLiteral("O campo \"") + c.DisplayLabel() + QStringLiteral("\" aceita no máximo ") +
                        QString::number(c.Size()) + QStringLiteral(" caracteres."));
    m_buffer[c.m_indice] = v;
    m_modificado = true;
    if (c.FieldKind() == TipoConteudo::Dados) calculaLinha(m_buffer);
    emit campoAlterado(&c);
}

void DataSet::calculaLinha(QVector<QVariant>& valores)
{
    if (!OnCalcFields) return;
    bool temCalculado = false;
    for (auto& c : m_campos)
        if (c->FieldKind() == TipoConteudo::Calculado) { temCalculado = true; valores[c->m_indice] = QVariant(); }
    if (!temCalculado) return;
    naLinha(m_estado, Estado::Calculo, m_linhaCalculo, &valores, [this] { OnCalcFields(*this); });
}

QVariant DataSet::valorNaLinha(int linhaVisivel, int campo) const
{
    if (linhaVisivel < 0 || linhaVisivel >= int(m_visiveis.size()) || campo < 0 || campo >= FieldCount()) return QVariant();
    const Campo& c = *m_campos[size_t(campo)];
    if (emEdicao() && linhaVisivel == m_cursor && m_estado == Estado::Edicao)
        return c.FieldKind() == TipoConteudo::Lookup ? valorLookup(c, m_buffer) : m_buffer.value(campo);
    const ValoresLinha& v = m_linhas[size_t(m_visiveis[size_t(linhaVisivel)])].v;
    return c.FieldKind() == TipoConteudo::Lookup ? valorLookup(c, v) : v.value(campo);
}

int DataSet::linhaEmInsercao() const
{
    if (m_estado != Estado::Insercao) return -1;
    if (m_insercaoNoFim || m_cursor < 0) return linhasLidas();
    return m_cursor;
}

QVariant DataSet::valorExibido(int linhaExibida, int campo) const
{
    const int insercao = linhaEmInsercao();
    if (insercao < 0) return valorNaLinha(linhaExibida, campo);
    if (linhaExibida == insercao) {
        if (campo < 0 || campo >= FieldCount()) return QVariant();
        const Campo& c = *m_campos[size_t(campo)];
        return c.FieldKind() == TipoConteudo::Lookup ? valorLookup(c, m_buffer) : m_buffer.value(campo);
    }
    return valorNaLinha(linhaExibida > insercao ? linhaExibida - 1 : linhaExibida, campo);
}

void DataSet::gravaNaLinha(int linhaExibida, int campo, const QVariant& valor)
{
    const int insercao = linhaEmInsercao();
    if (linhaExibida != insercao) {
        const int linha = insercao >= 0 && linhaExibida > insercao ? linhaExibida - 1 : linhaExibida;
        if (linha != m_cursor || insercao >= 0) {
            verificaNavegacao();
            posiciona(linha);
        }
        if (!emEdicao()) Edit();
    }
    Fields(campo).SetValue(valor);
    emit linhaAlterada(linhaExibida);
}

// --- navigation ----------------------------------------------------------------------------------

void DataSet::verificaNavegacao()
{
    verificaAtivo();
    if (emEdicao()) Post();
}

void DataSet::posiciona(int cursor, bool avisa)
{
    int antes = m_cursor;
    int alvo = m_visiveis.empty() ? -1 : std::clamp(cursor, 0, int(m_visiveis.size()) - 1);
    if (avisa && alvo != antes && antes >= 0)
        for (DataSet* d : m_detalhes)
            if (d->Active() && d->temLinhasPendentes())
                throw ErroDados(QStringLiteral("Existem alterações pendentes nos itens; grave ou cancele antes de mudar de registro."));
    m_cursor = m_visiveis.empty() ? -1 : std::clamp(cursor, 0, int(m_visiveis.size()) - 1);
    m_bof = m_visiveis.empty() || cursor < 0 || (m_cursor == 0 && cursor <= 0);
    m_eof = m_visiveis.empty() || cursor >= int(m_visiveis.size());
    if (!avisa) return;
    if (antes != m_cursor || cursor < 0 || cursor >= int(m_visiveis.size())) {
        emit rolou();
        dispara(AfterScroll, *this);
        recarregaDetalhes();
    }
}

void DataSet::First()
{
    verificaNavegacao();
    if (m_doFim) FetchAll();
    posiciona(0);
    m_bof = true;
}

void DataSet::Last()
{
    verificaNavegacao();
    if (!m_doFim) FetchAll();
    posiciona(int(m_visiveis.size()) - 1);
    m_eof = true;
}

void DataSet::Next()
{
    verificaNavegacao();
    garanteVisiveis(m_cursor + 2);
    if (m_cursor + 1 >= int(m_visiveis.size())) { m_eof = true; return; }
    posiciona(m_cursor + 1);
}

void DataSet::Prior()
{
    verificaNavegacao();
    garanteAcima(1);
    if (m_cursor <= 0) { m_bof = true; return; }
    posiciona(m_cursor - 1);
}

void DataSet::MoveBy(int n)
{
    verificaNavegacao();
    if (n < 0) garanteAcima(-n);
    int alvo = m_cursor + n;
    if (n > 0) garanteVisiveis(alvo + 1);
    if (alvo >= int(m_visiveis.size())) { posiciona(int(m_visiveis.size()) - 1); m_eof = true; return; }
    if (alvo < 0) { posiciona(0); m_bof = true; return; }
    posiciona(alvo);
}

int DataSet::RecNo() const { return m_cursor + 1; }

void DataSet::setRecNo(int n)
{
    verificaNavegacao();
    if (n >= 1 && garanteVisiveis(n)) posiciona(n - 1);
}

bool DataSet::Locate(const QString& campo, const QVariant& valor)
{
    verificaNavegacao();
    int i = indiceCampo(campo);
    if (i < 0) FieldByName(campo);
    const Campo& c = *m_campos[size_t(i)];
    QVariant alvo = c.converte(valor);
    if (m_doFim) FetchAll();   // the first match may be above the rows read
    for (int k = 0; garanteVisiveis(k + 1); ++k) {
        if (valorNaLinha(k, i) == alvo) {
            posiciona(k);
            return true;
        }
    }
    return false;
}

bool DataSet::Locate(const QStringList& campos, const QVariantList& valores, bool semCaixa, bool parcial)
{
    verificaNavegacao();
    if (campos.size() != valores.size()) throw ErroDados(QStringLiteral("Locate: número de campos e de valores diferente."));
    std::vector<int> indices;
    QVariantList alvos;
    for (int k = 0; k < campos.size(); ++k) {
        const Campo& c = FieldByName(campos[k]);
        indices.push_back(c.Index());
        alvos << c.converte(valores[k]);
    }
    const Qt::CaseSensitivity caixa = semCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (m_doFim) FetchAll();   // the first match may be above the rows read
    for (int linha = 0; garanteVisiveis(linha + 1); ++linha) {
        bool todos = true;
        for (size_t k = 0; k < indices.size() && todos; ++k) {
            const QVariant v = valorNaLinha(linha, indices[k]);
            const QVariant& alvo = alvos[int(k)];
            if (v.typeId() == QMetaType::QString || alvo.typeId() == QMetaType::QString) {
                const QString a = v.toString(), b = alvo.toString();
                todos = parcial ? a.startsWith(b, caixa) : a.compare(b, caixa) == 0;
            } else {
                todos = v == alvo;
            }
        }
        if (todos) {
            posiciona(linha);
            return true;
        }
    }
    return false;
}

void DataSet::DisableControls()
{
    if (m_controlesDesligados++ == 0) blockSignals(true);
}

void DataSet::EnableControls()
{
    if (m_controlesDesligados == 0 || --m_controlesDesligados > 0) return;
    blockSignals(false);
    emit recarregado();
    emit estadoMudou();
    emit rolou();
}

QVariant DataSet::Lookup(const QString& chave, const QVariant& valor, const QString& resultado) const
{
    int k = indiceCampo(chave);
    int r = indiceCampo(resultado);
    if (k < 0 || r < 0 || !valor.isValid()) return QVariant();
    if (m_leitor) const_cast<DataSet*>(this)->FetchAll();
    if (m_versaoIndice != m_versao) {
        m_indicesLookup.clear();
        m_versaoIndice = m_versao;
    }
    auto it = m_indicesLookup.find(chave.toUpper());
    if (it == m_indicesLookup.end()) {
        QHash<QString, int> indice;
        for (int i = int(m_linhas.size()) - 1; i >= 0; --i) {
            const QVariant v = m_linhas[size_t(i)].v.value(k);
            if (v.isValid()) indice.insert(m_campos[size_t(k)]->formata(v), i);
        }
        it = m_indicesLookup.insert(chave.toUpper(), indice);
    }
    auto achado = it->find(m_campos[size_t(k)]->formata(m_campos[size_t(k)]->converte(valor)));
    if (achado == it->end()) return QVariant();
    const Campo& cr = *m_campos[size_t(r)];
    const ValoresLinha& linha = m_linhas[size_t(*achado)].v;
    return cr.FieldKind() == TipoConteudo::Lookup ? valorLookup(cr, linha) : linha.value(r);
}

// --- filter --------------------------------------------------------------------------------------

void DataSet::setFilter(const QString& filtro)
{
    auto expr = Filtro::compila(filtro);   // a bad expression throws before anything changes
    const QString filtroAntes = m_filtro;
    auto exprAntes = m_expressao;
    m_filtro = filtro;
    m_expressao = expr;
    if (Active() && m_filtrado) {
        try {
            aplicaFiltro();
        } catch (...) {
            m_filtro = filtroAntes;
            m_expressao = exprAntes;
            aplicaFiltro();
            throw;
        }
    }
}

void DataSet::setFiltered(bool f)
{
    if (f && !m_expressao) m_expressao = Filtro::compila(m_filtro);
    const bool antes = m_filtrado;
    m_filtrado = f;
    if (!Active()) return;
    try {
        aplicaFiltro();
    } catch (...) {
        m_filtrado = antes;
        aplicaFiltro();
        throw;
    }
}

void DataSet::aplicaFiltro()
{
    if (emEdicao()) Post();
    refazVisiveis();
    IsEmpty();   // reads until a row passes, while there are more
    emit recarregado();
    m_cursor = -2;   // always announce the move
    posiciona(m_visiveis.empty() ? -1 : m_doFim ? int(m_visiveis.size()) - 1 : 0);
}

bool DataSet::passaFiltro(int linha)
{
    if (!m_filtrado) return true;
    const ValoresLinha& v = m_linhas[size_t(linha)].v;
    if (m_expressao && !m_filtro.trimmed().isEmpty()) {
        Filtro::Leitor leitor = [&](const QString& nome) -> QVariant {
            int i = indiceCampo(nome);
            if (i < 0) throw ErroDados(QStringLiteral("Campo \"") + nome + QStringLiteral("\" não encontrado no filtro."));
            const Campo& c = *m_campos[size_t(i)];
            QVariant x = c.FieldKind() == TipoConteudo::Lookup ? valorLookup(c, v) : v.value(i);
            if (x.metaType() == QMetaType::fromType<Currency>()) return x.value<Currency>().toDouble();
            return x;
        };
        if (!m_expressao(leitor)) return false;
    }
    if (OnFilterRecord) {
        // The event reads the row's fields as it reads a record being calculated.
        QVector<QVariant> valores = v.vetor();
        return naLinha(m_estado, Estado::Calculo, m_linhaCalculo, &valores, [this] { return OnFilterRecord(*this); });
    }
    return true;
}

void DataSet::refazVisiveis(int manterLinha)
{
    m_visiveis.clear();
    int novoCursor = -1;
    for (int i = 0; i < int(m_linhas.size()); ++i) {
        if (!passaFiltro(i)) continue;
        if (i == manterLinha) novoCursor = int(m_visiveis.size());
        m_visiveis.push_back(i);
    }
    if (manterLinha >= 0) m_cursor = novoCursor >= 0 ? novoCursor : std::min(m_cursor, int(m_visiveis.size()) - 1);
}

void DataSet::ordena(const QStringList& campos, bool decrescente)
{
    verificaNavegacao();
    std::vector<int> indices;
    for (const QString& n : campos) indices.push_back(FieldByName(n).Index());
    FetchAll();
    int atual = m_cursor >= 0 ? m_visiveis[size_t(m_cursor)] : -1;
    std::vector<int> ordem(m_linhas.size());
    for (size_t i = 0; i < ordem.size(); ++i) ordem[i] = int(i);
    // The values sorted by, taken from each row once (money compared as numbers).
    const size_t nChaves = indices.size();
    std::vector<QVariant> chaves(m_linhas.size() * nChaves);
    for (size_t l = 0; l < m_linhas.size(); ++l)
        for (size_t k = 0; k < nChaves; ++k) {
            const Campo& c = *m_campos[size_t(indices[k])];
            QVariant v = c.FieldKind() == TipoConteudo::Lookup ? valorLookup(c, m_linhas[l].v) : m_linhas[l].v.value(indices[k]);
            if (v.metaType() == QMetaType::fromType<Currency>()) v = v.value<Currency>().toDouble();
            chaves[l * nChaves + k] = std::move(v);
        }
    auto menor = [&](int a, int b) {
        for (size_t k = 0; k < nChaves; ++k) {
            const QVariant& va = chaves[size_t(a) * nChaves + k];
            const QVariant& vb = chaves[size_t(b) * nChaves + k];
            QPartialOrdering o = QVariant::compare(va, vb);
            if (!va.isValid() && vb.isValid()) o = QPartialOrdering::Less;
            else if (va.isValid() && !vb.isValid()) o = QPartialOrdering::Greater;
            if (o == QPartialOrdering::Less) return !decrescente;
            if (o == QPartialOrdering::Greater) return decrescente;
        }
        return false;
    };
    std::stable_sort(ordem.begin(), ordem.end(), menor);
    chaves = {};
    std::deque<Linha> novas;
    int novoAtual = -1;
    for (size_t i = 0; i < ordem.size(); ++i) {
        if (ordem[i] == atual) novoAtual = int(i);
        novas.push_back(std::move(m_linhas[size_t(ordem[i])]));
    }
    m_linhas = std::move(novas);
    m_ordenadoAqui = true;
    ++m_versao;
    refazVisiveis(novoAtual);
    emit recarregado();
    posiciona(m_cursor);
}

// --- editing -------------------------------------------------------------------------------------

void DataSet::iniciaInsercao(bool noFim)
{
    verificaNavegacao();
    if (noFim && !m_doFim) FetchAll();   // the new record goes after the last row (read from the end, it is there)
    dispara(BeforeInsert, *this);
    m_insercaoNoFim = noFim;
    m_posInsercao = noFim || m_cursor < 0 ? int(m_linhas.size()) : m_visiveis[size_t(m_cursor)];
    for (DataSet* d : m_detalhes) {
        if (!d->Active() || d->m_emMemoria) continue;
        if (d->temLinhasPendentes())
            throw ErroDados(QStringLiteral("Existem alterações pendentes nos itens; grave ou cancele antes de incluir."));
        d->m_linhas.clear();
        ++d->m_versao;
        d->refazVisiveis();
        emit d->recarregado();
        d->posiciona(-1);
    }
    m_buffer = QVector<QVariant>(FieldCount());
    m_bufferAntes.clear();
    m_estado = Estado::Insercao;
    m_modificado = false;
    if (m_mestre) {
        QVariantList ligacao = valoresLigacao();
        for (int i = 0; i < m_ligacao.size(); ++i)
            if (Campo* c = FindField(m_ligacao[i])) m_buffer[c->m_indice] = c->converte(ligacao.value(i));
    }
    emit estadoMudou();
    try {
        dispara(OnNewRecord, *this);
    } catch (...) {
        m_estado = Estado::Navegacao;
        m_buffer.clear();
        emit estadoMudou();
        throw;
    }
    m_modificado = false;
    calculaLinha(m_buffer);
    dispara(AfterInsert, *this);
}

void DataSet::Append() { iniciaInsercao(true); }
void DataSet::Insert() { iniciaInsercao(false); }

void DataSet::Edit()
{
    verificaAtivo();
    if (emEdicao()) return;
    if (m_cursor < 0) {   // editing an empty dataset starts a new record, as the desktop platform does
        Append();
        return;
    }
    dispara(BeforeEdit, *this);
    m_buffer = m_linhas[size_t(m_visiveis[size_t(m_cursor)])].v.vetor();
    m_bufferAntes = m_buffer;
    m_estado = Estado::Edicao;
    m_modificado = false;
    emit estadoMudou();
    dispara(AfterEdit, *this);
}

void DataSet::UpdateRecord()
{
    // A value an editor cannot take stays in its editor (which said so when it was left) and
    // refuses the Post; the other editors' values still reach their fields.
    if (!emEdicao()) return;
    auto copia = m_confirmadores;
    for (auto& c : copia) {
        try {
            c.second();
        } catch (const ErroBanco&) {
            throw;
        } catch (const ErroDados&) {
        }
    }
}

void DataSet::adicionaConfirmador(QObject* dono, std::function<void()> confirma)
{
    removeConfirmador(dono);
    m_confirmadores.emplace_back(dono, std::move(confirma));
    connect(dono, &QObject::destroyed, this, [this, dono] { removeConfirmador(dono); });
}

void DataSet::removeConfirmador(QObject* dono)
{
    std::erase_if(m_confirmadores, [dono](const auto& c) { return c.first == dono; });
}

void DataSet::tratarErro(const ErroBanco& e, const EventoErro& especifico)
{
    if (especifico) especifico(*this, e);
    else if (tratamentoPadrao()) tratamentoPadrao()(*this, e);
    else throw e;
}

void DataSet::Post()
{
    verificaAtivo();
    if (!emEdicao()) return;
    // What the editors hold, strictly: a value an editor cannot take refuses the Post.
    for (auto copia = m_confirmadores; auto& c : copia) c.second();
    dispara(BeforePost, *this);
    for (auto& c : m_campos) {
        if (c->FieldKind() != TipoConteudo::Dados || !c->Required()) continue;
        if (m_mestre && m_ligacao.contains(c->FieldName())) continue;   // taken from the master when written
        const QVariant& v = m_buffer[c->m_indice];
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            tratarErro(ErroBanco(QStringLiteral("Field '") + c->FieldName() + QStringLiteral("' must have a value")), OnPostError);
            return;
        }
    }
    const bool inserindo = m_estado == Estado::Insercao;
    const QVector<QVariant> digitado = m_buffer;
    const QVector<QVariant> antes = m_bufferAntes;
    int linha;
    Linha copiaAnterior;
    if (inserindo) {
        Linha l;
        l.v = m_buffer;
        l.setStatus(StatusAtualizacao::Inserido);
        linha = m_posInsercao;
        m_linhas.insert(m_linhas.begin() + linha, std::move(l));
    } else {
        linha = m_visiveis[size_t(m_cursor)];
        Linha& l = m_linhas[size_t(linha)];
        copiaAnterior = l;
        if (l.status() == StatusAtualizacao::Inalterado) {
            l.origEdita() = l.v;
            l.setStatus(StatusAtualizacao::Modificado);
        }
        l.v = m_buffer;
    }
    m_estado = Estado::Navegacao;
    m_buffer.clear();
    m_bufferAntes.clear();
    m_modificado = false;
    ++m_versao;
    if (inserindo && m_insercaoNoFim && (!m_filtrado || passaFiltro(linha))) {
        m_visiveis.push_back(linha);
        m_cursor = int(m_visiveis.size()) - 1;
    } else {
        refazVisiveis(linha);
    }
    m_eof = m_bof = false;
    emit estadoMudou();
    if (inserindo) emit recarregado();
    else emit linhaAlterada(m_cursor);
    emit rolou();

    if (m_gravacao != Gravacao::Pendente && !m_mestre) {
        dispara(BeforeApplyUpdates, *this);
        if (auto erro = (aplicacoesAbertas()[this].pedeAviso = true, gravaPendencias())) {
            if (m_gravacao == Gravacao::AplicaECancela) {
                // Undo the change in the dataset and give the user the record back as typed.
                if (inserindo) {
                    m_linhas.erase(m_linhas.begin() + linha);
                    refazVisiveis(-1);
                    m_cursor = std::min(m_cursor, int(m_visiveis.size()) - 1);
                    m_posInsercao = std::min(m_posInsercao, int(m_linhas.size()));
                    m_estado = Estado::Insercao;
                    m_buffer = digitado;
                } else {
                    m_linhas[size_t(linha)] = copiaAnterior;
                    m_buffer = digitado;
                    m_bufferAntes = antes;
                    // Changed meanwhile by another workstation: the record takes what is stored
                    // now, with the user's own changes on top, so saving again keeps both.
                    if (erro->mensagem() == textoRegistroAlterado() && copiaAnterior.status() == StatusAtualizacao::Inalterado) {
                        QVector<QVariant> atual = antes;
                        if (releRegistro(atual)) {
                            for (int i = 0; i < m_buffer.size(); ++i)
                                if (digitado[i] == antes[i] && digitado[i].isNull() == antes[i].isNull()) m_buffer[i] = atual[i];
                            calculaLinha(atual);
                            calculaLinha(m_buffer);
                            m_linhas[size_t(linha)].v = atual;
                            m_bufferAntes = atual;
                        }
                    }
                    refazVisiveis(linha);
                    m_estado = Estado::Edicao;
                }
                m_modificado = true;
                ++m_versao;
                emit recarregado();
                emit estadoMudou();
            }
            tratarErro(*erro, OnPostError);
            return;
        }
    }
    dispara(AfterPost, *this);
}

void DataSet::Cancel()
{
    verificaAtivo();
    if (!emEdicao()) return;
    dispara(BeforeCancel, *this);
    bool inserindo = m_estado == Estado::Insercao;
    m_estado = Estado::Navegacao;
    m_buffer.clear();
    m_bufferAntes.clear();
    m_modificado = false;
    emit estadoMudou();
    if (inserindo) emit rolou();
    else emit linhaAlterada(m_cursor);
    // Details added or changed for the record being cancelled go with it.
    for (DataSet* d : m_detalhes)
        if (d->Active()) d->descartaPendencias();
    if (inserindo) recarregaDetalhes();
    dispara(AfterCancel, *this);
}

void DataSet::Delete()
{
    verificaAtivo();
    if (m_estado == Estado::Insercao) {
        Cancel();
        return;
    }
    if (m_cursor < 0) throw ErroDados(QStringLiteral("Não há registro para excluir."));
    if (m_estado == Estado::Edicao) Cancel();
    dispara(BeforeDelete, *this);
    // The record's details are deleted with it (written before the master row goes).
    for (DataSet* d : m_detalhes) {
        if (!d->Active()) continue;
        if (d->emEdicao()) d->Cancel();
        for (Linha& l : d->m_linhas)
            if (l.status() != StatusAtualizacao::Inserido) {
                l.v.trazParaMemoria();   // the deleted rows outlive the list's rows (and its file)
                if (l.status() == StatusAtualizacao::Inalterado) l.origEdita() = l.v;
                l.setStatus(StatusAtualizacao::Excluido);
                d->m_excluidas.push_back(std::move(l));
            }
        d->m_linhas.clear();
        ++d->m_versao;
        d->refazVisiveis();
        emit d->recarregado();
        d->posiciona(-1);
    }
    int linha = m_visiveis[size_t(m_cursor)];
    Linha l = std::move(m_linhas[size_t(linha)]);
    m_linhas.erase(m_linhas.begin() + linha);
    l.v.trazParaMemoria();   // the deleted rows outlive the list's rows (and its file)
    if (l.status() != StatusAtualizacao::Inserido) {
        if (l.status() == StatusAtualizacao::Inalterado) l.origEdita() = l.v;
        l.setStatus(StatusAtualizacao::Excluido);
        m_excluidas.push_back(std::move(l));
    }
    int cursor = m_cursor;
    ++m_versao;
    refazVisiveis();
    emit recarregado();
    m_cursor = -2;   // forces the scroll notice
    posiciona(std::min(cursor, int(m_visiveis.size()) - 1));

    if (m_gravacao != Gravacao::Pendente && !m_mestre) {
        if (auto erro = gravaPendencias()) {
            if (m_gravacao == Gravacao::AplicaECancela) descartaPendencias();
            tratarErro(*erro, OnPostError);
            return;
        }
    }
    dispara(AfterDelete, *this);
}

// --- apply ---------------------------------------------------------------------------------------

bool DataSet::temLinhasPendentes() const
{
    if (emEdicao()) return true;
    for (const Linha& l : m_linhas)
        if (l.status() != StatusAtualizacao::Inalterado) return true;
    return false;
}

bool DataSet::temPendencias() const
{
    if (!m_excluidas.empty()) return true;
    for (const Linha& l : m_linhas)
        if (l.status() != StatusAtualizacao::Inalterado) return true;
    for (const DataSet* d : m_detalhes)
        if (d->temPendencias()) return true;
    return false;
}

int DataSet::ChangeCount() const
{
    int n = int(m_excluidas.size());
    for (const Linha& l : m_linhas)
        if (l.status() != StatusAtualizacao::Inalterado) ++n;
    for (const DataSet* d : m_detalhes) n += d->ChangeCount();
    return n;
}

DataSet::StatusAtualizacao DataSet::UpdateStatus() const
{
    if (m_estado == Estado::Insercao) return StatusAtualizacao::Inserido;
    if (m_cursor < 0) return StatusAtualizacao::Inalterado;
    return m_linhas[size_t(m_visiveis[size_t(m_cursor)])].status();
}

QVariantList DataSet::valoresLigacao() const
{
    QVariantList r;
    if (!m_mestre) return r;
    for (const QString& n : m_ligacao) {
        Campo* c = m_mestre->FindField(n);
        r << (c && m_mestre->Active() ? c->Value() : QVariant());
    }
    return r;
}

// fase 0: inserts and updates of this dataset (a master); 1: everything of a detail (deletes,
// then inserts and updates, with the link columns taken from the master); 2: deletes of a master.
void DataSet::aplicaNaTransacao(int fase)
{
    if (m_emMemoria) return;
    QString tabela = tabelaAtualizacao();
    if (tabela.isEmpty()) throw ErroBanco(QStringLiteral("Tabela de atualização não definida."));
    std::vector<const Campo*> chaves, gravaveis;
    for (auto& c : m_campos) {
        if (c->FieldKind() != TipoConteudo::Dados || !c->ProviderInUpdate) continue;
        gravaveis.push_back(c.get());
        if (c->ProviderInKey) chaves.push_back(c.get());
    }
    Executor ex(m_db);

    auto condicao = [&](const ValoresLinha& orig, QVariantList& valores) {
        QStringList partes;
        for (const Campo* c : gravaveis) {
            if (!c->ProviderInKey && (!c->ProviderInWhere || !comparavelNoWhere(*c))) continue;
            const QVariant v = orig.value(c->m_indice);
            if (!v.isValid() || v.isNull()) {
                partes << c->FieldName() + QStringLiteral(" IS NULL");
            } else {
                partes << c->FieldName() + QStringLiteral(" = ") + marcador(*c);
                valores << valorParaGravar(*c, v);
            }
        }
        return partes.join(QStringLiteral(" AND "));
    };
    auto exclui = [&](const Linha& l) {
        QVariantList valores;
        QString where = condicao(l.orig(), valores);
        if (ex.executa(QStringLiteral("DELETE FROM ") + tabela + QStringLiteral(" WHERE ") + where, valores) == 0)
            throw ErroBanco(textoRegistroAlterado());
    };

    if (fase == 1 || fase == 2)
        for (const Linha& l : m_excluidas) exclui(l);
    if (fase == 2) return;

    QVariantList ligacao = fase == 1 ? valoresLigacao() : QVariantList();
    // What the database keeps (defaults, triggers) comes back and becomes the values read.
    QStringList nomesRetorno;
    for (const Campo* c : gravaveis) nomesRetorno << c->FieldName();
    const QString retorno = QStringLiteral(" RETURNING ") + nomesRetorno.join(QStringLiteral(", "));
    auto leRetorno = [&](QSqlQuery& q, Linha& l) {
        if (!q.next()) return false;
        bool achou = false;
        for (int k = 0; k < int(gravaveis.size()); ++k) {
            const Campo* c = gravaveis[size_t(k)];
            QVariant v = valorLido(c->DataType(), c->m_charFixo, q.value(k));
            if (c->ProviderInKey && v.isValid()) achou = true;
            l.v.edita()[c->m_indice] = v;
        }
        q.finish();
        if (chaves.empty()) achou = true;
        if (achou) calculaLinha(l.v.edita());
        return achou;
    };
    for (Linha& l : m_linhas) {
        if (l.status() == StatusAtualizacao::Inalterado) continue;
        if (fase == 1) {
            for (int i = 0; i < m_ligacao.size(); ++i)
                if (Campo* c = FindField(m_ligacao[i])) l.v.edita()[c->m_indice] = c->converte(ligacao.value(i));
        }
        if (l.status() == StatusAtualizacao::Inserido) {
            QStringList colunas, marcadores;
            QVariantList valores;
            for (const Campo* c : gravaveis) {
                const QVariant v = l.v.value(c->m_indice);
                if (!v.isValid() || v.isNull()) continue;
                colunas << c->FieldName();
                marcadores << marcador(*c);
                valores << valorParaGravar(*c, v);
            }
            QSqlQuery& q = ex.consulta(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") +
                                           colunas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                           marcadores.join(QStringLiteral(", ")) + QStringLiteral(")") + retorno,
                                       valores);
            leRetorno(q, l);
        } else if (l.status() == StatusAtualizacao::Modificado) {
            QStringList sets;
            QVariantList valores;
            for (const Campo* c : gravaveis) {
                const QVariant novo = l.v.value(c->m_indice);
                const QVariant velho = l.orig().value(c->m_indice);
                if (novo == velho && novo.isNull() == velho.isNull()) continue;
                sets << c->FieldName() + QStringLiteral(" = ") + marcador(*c);
                valores << valorParaGravar(*c, novo);
            }
            if (sets.isEmpty()) continue;
            QString where = condicao(l.orig(), valores);
            QSqlQuery& q = ex.consulta(QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ") +
                                           sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where + retorno,
                                       valores);
            if (!leRetorno(q, l)) throw ErroBanco(textoRegistroAlterado());
        }
    }
}

bool DataSet::releRegistro(QVector<QVariant>& valores)
{
    QStringList colunas, condicoes;
    QVariantList chaves;
    std::vector<const Campo*> lidos;
    for (auto& c : m_campos) {
        if (c->FieldKind() != TipoConteudo::Dados || !c->ProviderInUpdate) continue;
        colunas << c->FieldName();
        lidos.push_back(c.get());
        if (c->ProviderInKey) {
            const QVariant& v = valores[c->m_indice];
            if (!v.isValid() || v.isNull()) return false;
            condicoes << c->FieldName() + QStringLiteral(" = ") + marcador(*c);
            chaves << valorParaGravar(*c, v);
        }
    }
    if (condicoes.isEmpty() || colunas.isEmpty()) return false;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                   tabelaAtualizacao() + QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "))))
        return false;
    for (int i = 0; i < chaves.size(); ++i) q.bindValue(i, chaves[i]);
    if (!q.exec() || !q.next()) return false;
    for (int k = 0; k < int(lidos.size()); ++k)
        valores[lidos[size_t(k)]->m_indice] = valorLido(lidos[size_t(k)]->DataType(), lidos[size_t(k)]->m_charFixo, q.value(k));
    return true;
}

void DataSet::marcaAplicado()
{
    m_excluidas.clear();
    for (Linha& l : m_linhas) l.aplicada();
}

void DataSet::descartaPendencias()
{
    if (emEdicao()) {
        m_estado = Estado::Navegacao;
        m_buffer.clear();
        m_bufferAntes.clear();
        emit estadoMudou();
    }
    std::deque<Linha> mantidas;
    for (Linha& l : m_linhas) {
        if (l.status() == StatusAtualizacao::Inserido) continue;
        if (l.status() == StatusAtualizacao::Modificado) {
            l.v = l.orig();
            l.aplicada();
            calculaLinha(l.v.edita());
        }
        mantidas.push_back(std::move(l));
    }
    for (Linha& l : m_excluidas) {
        l.v = l.orig();
        l.aplicada();
        mantidas.push_back(std::move(l));
    }
    m_excluidas.clear();
    m_linhas = std::move(mantidas);
    for (DataSet* d : m_detalhes)
        if (d->Active()) d->descartaPendencias();
    ++m_versao;
    const int cursor = m_cursor;
    refazVisiveis();
    // Back inside the rows that remain before anyone hears of the reload: a bound editor reads
    // the current record at once.
    m_cursor = m_visiveis.empty() ? -1 : std::clamp(cursor, 0, int(m_visiveis.size()) - 1);
    emit recarregado();
    m_cursor = -2;
    posiciona(std::min(std::max(cursor, 0), int(m_visiveis.size()) - 1));
}

std::optional<ErroBanco> DataSet::gravaPendencias()
{
    AplicacoesAbertas& estado = aplicacoesAbertas()[this];
    const bool avisa = std::exchange(estado.pedeAviso, false);
    if (m_emMemoria) {   // nothing to write: the changes just become the data
        marcaAplicado();
        if (avisa) dispara(AfterApplyUpdates, *this);
        return std::nullopt;
    }

    // What an apply marks applied counts for good only when the transaction it was written in
    // commits: a rollback (or an undone savepoint) gives the rows back as pending, with what was
    // typed. The after-save event fires at the commit, once however many applies it held.
    struct Aplicacao {
        quint64 fechamentos = 0;
        QHash<quint64, std::pair<StatusAtualizacao, ValoresLinha>> linhas;   // pending states before it
        std::vector<Linha> excluidas;                                             // the deletions it wrote
    };
    const auto desfaz = [](DataSet* ds, Aplicacao& a) {
        if (a.fechamentos != aplicacoesAbertas().value(ds).fechamentos) return;   // closed since: its rows are gone
        for (Linha& l : ds->m_linhas) {
            auto it = a.linhas.constFind(l.serie());
            if (it == a.linhas.constEnd()) continue;
            if (l.status() == StatusAtualizacao::Inalterado || it->first == StatusAtualizacao::Inserido) l.setStatus(it->first);
            l.origEdita() = it->second;   // changed again since: still pending, against the values stored before
        }
        std::vector<Linha> excluidas;
        for (Linha& l : ds->m_excluidas) {
            auto it = a.linhas.constFind(l.serie());
            if (it != a.linhas.constEnd()) {
                if (it->first == StatusAtualizacao::Inserido) continue;   // never stored: nothing to delete
                l.origEdita() = it->second;
            }
            excluidas.push_back(std::move(l));
        }
        for (Linha& l : a.excluidas) excluidas.push_back(std::move(l));
        ds->m_excluidas = std::move(excluidas);
        ++ds->m_versao;
        emit ds->estadoMudou();
    };
    const auto marcaAoConfirmar = [&desfaz](DataSet* ds, bool comAviso) {
        AplicacoesAbertas& e = aplicacoesAbertas()[ds];
        auto a = std::make_shared<Aplicacao>();
        a->fechamentos = e.fechamentos;
        for (const Linha& l : ds->m_linhas)
            if (l.status() != StatusAtualizacao::Inalterado) a->linhas.insert(l.serie(), {l.status(), l.orig()});
        a->excluidas = ds->m_excluidas;
        ds->marcaAplicado();
        ++e.abertas;
        e.avisoPendente = e.avisoPendente || comAviso;
        FimTransacao::aoTerminar(ds->m_db, ds, [ds, a, desfaz](bool confirmada) {
            if (!confirmada) desfaz(ds, *a);
            AplicacoesAbertas& e = aplicacoesAbertas()[ds];
            e.confirmou = e.confirmou || confirmada;
            if (--e.abertas > 0) return;
            const bool dispararAviso = std::exchange(e.avisoPendente, false) && confirmada;
            if (dispararAviso) dispara(ds->AfterApplyUpdates, *ds);
        });
    };

    estado.confirmou = false;
    try {
        Transacao t(m_db);
        aplicaNaTransacao(0);
        for (DataSet* d : m_detalhes) d->aplicaNaTransacao(1);
        aplicaNaTransacao(2);
        marcaAoConfirmar(this, avisa);
        for (DataSet* d : m_detalhes) marcaAoConfirmar(d, false);
        t.commit();
    } catch (const ErroBanco& e) {
        if (aplicacoesAbertas().value(this).confirmou) throw;   // stored: what failed is an after-save handler
        return e;
    }
    return std::nullopt;
}

int DataSet::ApplyUpdates(int maxErros)
{
    (void)maxErros;   // all or nothing: the first refusal rolls the whole apply back
    if (m_mestre) return m_mestre->ApplyUpdates(maxErros);
    verificaAtivo();
    if (emEdicao()) Post();
    for (DataSet* d : m_detalhes)
        if (d->emEdicao()) d->Post();
    if (!temPendencias()) return 0;
    dispara(BeforeApplyUpdates, *this);
    if (auto erro = (aplicacoesAbertas()[this].pedeAviso = true, gravaPendencias())) {
        tratarErro(*erro, OnReconcileError);
        return 1;
    }
    return 0;
}

void DataSet::CancelUpdates()
{
    verificaAtivo();
    descartaPendencias();
}

// --- master and detail ---------------------------------------------------------------------------

void DataSet::setMestre(DataSet* mestre, const QStringList& ligacao)
{
    if (m_mestre) m_mestre->m_detalhes.removeAll(this);
    m_mestre = mestre;
    m_ligacao.clear();
    for (const QString& l : ligacao) m_ligacao << l.trimmed().toUpper();
    if (m_mestre) {
        m_mestre->m_detalhes.append(this);
        if (m_db.isValid() == false) m_db = m_mestre->m_db;
    }
}

void DataSet::recarregaDetalhes()
{
    for (DataSet* d : m_detalhes) {
        if (!(d->Active() || d->m_abrirComMestre) || d->m_emMemoria) continue;
        d->m_abrirComMestre = false;
        if (d->Active() && d->temLinhasPendentes())
            throw ErroDados(QStringLiteral("Existem alterações pendentes nos itens; grave ou cancele antes de mudar de registro."));
        // Rows deleted with a deleted master wait for the master's apply.
        std::vector<Linha> excluidas = std::move(d->m_excluidas);
        d->Close();
        d->Open();
        d->m_excluidas = std::move(excluidas);
    }
}
