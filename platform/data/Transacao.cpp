/*
 * Makes nested transaction objects on one connection act as a single database transaction. Static
 * maps keyed by connection name hold the nesting depth, the doomed flag and the waiting notices,
 * so objects that don't know one another still work together. The first Transacao starts the
 * database transaction or joins a foreign one; later ones raise the depth and, if left without
 * commit, set the doomed flag that the outermost commit() reads. Notices queued meanwhile run when
 * that outermost one ends, or earlier, with false, when a savepoint taken before them is undone.
 */
#include "platform/data/Transacao.h"

#include "platform/data/FimTransacao.h"

#include "platform/data/ErroDados.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <QHash>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QHash<QString, int>& profundidades()
{
    static QHash<QString, int> p;
    return p;
}
// Set when an inner Transacao ends without commit or a savepoint's destructor fails to undo it;
// cleared when a new outermost one begins.
QHash<QString, bool>& condenadas()
{
    static QHash<QString, bool> c;
    return c;
}

struct Aviso {
    QPointer<QObject> dono;
    std::function<void(bool)> funcao;
};
QHash<QString, std::vector<Aviso>>& avisos()
{
    static QHash<QString, std::vector<Aviso>> a;
    return a;
}

// Runs the notices of connection `nome` from position `desde` on, outside the transaction's depth
// (a transaction a notice opens is a new one). The first exception a notice throws is thrown
// after the others ran when `lanca`, else dropped.
void avisa(const QString& nome, bool confirmada, size_t desde, bool lanca)
{
    auto it = avisos().find(nome);
    if (it == avisos().end() || it->size() <= desde) return;
    // The notices leave the shared list before they run, so one that queues another notice doesn't
    // change the list being walked.
    std::vector<Aviso> lista(std::make_move_iterator(it->begin() + std::ptrdiff_t(desde)), std::make_move_iterator(it->end()));
    it->erase(it->begin() + std::ptrdiff_t(desde), it->end());
    // Undone work is reported newest first: with five notices and `desde` 3, number 4 runs before
    // number 3, and 0 to 2 stay queued.
    if (!confirmada) std::reverse(lista.begin(), lista.end());
    // Depth and flag are put back afterwards because a transaction opened by a notice changes
    // them, and the Transacao whose commit() led here still has to take its 1 off the depth in its
    // destructor.
    const bool tinhaProfundidade = profundidades().contains(nome);
    const int profundidade = profundidades().take(nome);
    const bool condenada = condenadas().value(nome);
    std::exception_ptr erro;
    for (Aviso& a : lista) {
        // An owner destroyed in the meantime has turned the QPointer null, and its notice is
        // dropped.
        if (!a.dono) continue;
        try {
            a.funcao(confirmada);
        } catch (...) {
            if (!erro) erro = std::current_exception();
        }
    }
    if (tinhaProfundidade) {
        profundidades()[nome] = profundidade;
        condenadas()[nome] = condenada;
    }
    if (erro && lanca) std::rethrow_exception(erro);
}

// How many notices the connection had when each open savepoint was taken, by savepoint name.
QHash<QString, size_t>& avisosAntesDoPonto()
{
    static QHash<QString, size_t> a;
    return a;
}

QString textoErro(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

} // namespace

Transacao::Transacao(const QSqlDatabase& db) : m_db(db)
{
    const QString nome = m_db.connectionName();
    int& p = profundidades()[nome];
    if (p == 0) {
        if (m_db.transaction()) {
            m_externa = true;
        } else if (m_db.lastError().type() == QSqlError::NoError) {
            // The connection is already inside a transaction opened by other code: join it and
            // leave its end to that code.
            m_alheia = true;
        } else {
            profundidades().remove(nome);
            throw ErroBanco(textoErro(m_db.lastError()));
        }
        condenadas()[nome] = false;
    }
    ++p;
}

Transacao::~Transacao()
{
    const QString nome = m_db.connectionName();
    int& p = profundidades()[nome];
    --p;
    if (!m_feita) {
        if (m_externa) m_db.rollback();
        else condenadas()[nome] = true;
    }
    if (p <= 0) profundidades().remove(nome);
    // Comes after the depth entry is gone; exceptions are dropped because this destructor may be
    // running while another one unwinds.
    if (!m_feita && (m_externa || m_alheia)) avisa(nome, false, 0, false);
}

void FimTransacao::aoTerminar(const QSqlDatabase& db, QObject* dono, std::function<void(bool)> aviso)
{
    if (!Transacao::ativa(db)) {
        aviso(true);
        return;
    }
    avisos()[db.connectionName()].push_back({QPointer<QObject>(dono), std::move(aviso)});
}

void Transacao::commit()
{
    if (m_feita) return;
    const QString nome = m_db.connectionName();
    if (!m_externa) {
        // Marked before the notices run, so that one that throws doesn't make the destructor doom
        // work already accepted.
        m_feita = true;
        if (m_alheia && condenadas().value(nome)) {
            avisa(nome, false, 0, false);
            throw ErroDados(QStringLiteral("A operação foi desfeita: uma parte dela não pôde ser gravada."));
        }
        if (m_alheia) avisa(nome, true, 0, true);
        return;
    }
    if (condenadas().value(nome)) {
        m_db.rollback();
        m_feita = true;
        avisa(nome, false, 0, false);
        throw ErroDados(QStringLiteral("A operação foi desfeita: uma parte dela não pôde ser gravada."));
    }
    if (!m_db.commit()) {
        // The text is taken first because rollback() may replace the connection's last error.
        QString erro = textoErro(m_db.lastError());
        m_db.rollback();
        m_feita = true;
        avisa(nome, false, 0, false);
        throw ErroBanco(erro);
    }
    m_feita = true;
    avisa(nome, true, 0, true);
}

bool Transacao::ativa(const QSqlDatabase& db) { return profundidades().value(db.connectionName()) > 0; }

namespace {

void executaPonto(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) throw ErroBanco(textoErro(q.lastError()));
}

} // namespace

PontoSalvamento::PontoSalvamento(const QSqlDatabase& db) : m_db(db)
{
    static quint64 seq = 0;
    const QString nome = m_db.connectionName();
    if (profundidades().value(nome) <= 0) throw ErroBanco(QStringLiteral("Ponto de salvamento fora de uma transação."));
    // The counter is shared by the connections, so a name is unique in the program and can be the
    // sole key of avisosAntesDoPonto().
    m_nome = QStringLiteral("PS_%1").arg(++seq);
    m_condenadaAntes = condenadas().value(nome);
    avisosAntesDoPonto()[m_nome] = avisos().value(nome).size();
    executaPonto(m_db, QStringLiteral("SAVEPOINT ") + m_nome);
}

PontoSalvamento::~PontoSalvamento()
{
    if (m_feito) return;
    try {
        desfaz();
    } catch (...) {
        // The transaction cannot be trusted any more: let its commit fail.
        condenadas()[m_db.connectionName()] = true;
    }
}

void PontoSalvamento::mantem()
{
    if (m_feito) return;
    // Set before the SQL runs: if RELEASE fails, the exception goes out and the destructor doesn't
    // try to undo.
    m_feito = true;
    avisosAntesDoPonto().remove(m_nome);
    executaPonto(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_nome);
}

void PontoSalvamento::desfaz()
{
    if (m_feito) return;
    m_feito = true;
    executaPonto(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_nome);
    // The flag goes back only once the rollback has succeeded, and before avisa(), which saves and
    // restores it around the notices. With 2 notices queued at the mark and 5 now, numbers 4, 3
    // and 2 are told false and the first two keep waiting.
    condenadas()[m_db.connectionName()] = m_condenadaAntes;
    avisa(m_db.connectionName(), false, avisosAntesDoPonto().take(m_nome), false);
}
