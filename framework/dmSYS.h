#pragma once
// The system data module: the program's one database connection and the services every area
// calls on it — key counters, audit trail, occurrences, server clock.

#include "db/Conexao.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <functional>

class QSqlQuery;
class ProcedimentoNativo;

class TdmSYS : public QObject {
    Q_OBJECT
public:
    explicit TdmSYS(QObject* parent = nullptr);
    ~TdmSYS() override;

    // The connection (UTF-8, exact decimals). Throws std::runtime_error when it cannot be opened.
    void Conecta(const LocalBanco& local, const CredenciaisBanco& credenciais);
    // Adopts a connection opened elsewhere (the point-of-sale program's, or a test's).
    void UsaConexao(const QSqlDatabase& db);
    bool Conectado() const { return SQLConn.isOpen(); }

    QSqlDatabase SQLConn;

    // Key counters (SYS_ID). NovoCodigo draws the next value of a column's counter, atomically
    // across every workstation; PegaCodigo tells the value the next draw will give; VoltaCodigo
    // gives a value back only when it is the last one drawn, and tells whether it did.
    int NovoCodigo(const QString& campo);
    // Draws `quantidade` consecutive keys of the counter at once and gives the first (for the rows
    // of a batch: one trip instead of one per row). Keys given back are left to later single draws.
    int NovosCodigos(const QString& campo, int quantidade);
    int PegaCodigo(const QString& campo);
    bool VoltaCodigo(const QString& campo, int valor);
    // Holds the counter's row for the open transaction, so that workstations doing the same work
    // take turns on it; false when another transaction holds it or changed it after this one
    // began. The counter must exist before the transaction begins (PegaCodigo creates it).
    bool TravaContador(const QString& campo);

    // Parameter store.
    void MudaValorParametro(const QString& chave, const QString& valor);

    // Audit trail. A user 999999 (the master user) is recorded as 0; for ExcluirTupla a user 0
    // means the user signed in. ExcluirTupla first runs the logical delete registered for the
    // table code (if any), in the same transaction as its audit row.
    void AlterarTupla(int chave, int usuario, const QString& siglaTabela, const QString& texto);
    void ExcluirTupla(int chave, int usuario, const QString& siglaTabela);
    void RecuperaTupla(int chave, const QString& siglaTabela);

    using AcaoTupla = std::function<void(QSqlDatabase& db, int chave)>;
    // Each area registers how its records are deleted logically and brought back ("CFO", "MER" ...).
    static void RegistraExclusaoLogica(const QString& siglaTabela, AcaoTupla excluir, AcaoTupla recuperar = {});

    // Records a cheque given for an instalment and its link (SP_GRAVA_CH_CNT) in the transaction
    // in course and returns the new ID_CHEQUE. Throws std::runtime_error when the database refuses.
    int GravaChequeConta(int idConta, int codBanco, int codCaixa, const QString& emitente, const QString& numero,
                         const QString& agencia, const QString& observacao);

    // One SYS_OCORRENCIA row (server date and time, this computer's name).
    void GravaOcorrencia(int usuario, int codigoRegistro, const QString& descricao, const QString& siglaTabela,
                         const QString& tipo);

    // Database errors counted since start-up (the translator adds one per error).
    int qt_erro = 0;

    // Runs a statement with bound values; throws std::runtime_error with the database's text.
    QSqlQuery Executa(const QString& sql, const QVariantList& valores = {});
    // Runs an "EXECUTE PROCEDURE" statement prepared once per connection, in a short transaction
    // of its own, and returns its output row (text and integer values).
    QVariantList ExecutaProcedimento(const QString& sql, const QVariantList& valores = {});
    // The row of a statement that always gives exactly one (an aggregate), for look-ups repeated
    // once per scanned item: outside a transaction the statement stays prepared from one call to the
    // next and runs in a short transaction of its own (what others committed meanwhile counts);
    // inside the program's transaction it runs there, so what that transaction wrote counts too.
    QVariantList ConsultaUnica(const QString& sql, const QVariantList& valores = {});

private:
    QHash<QString, ProcedimentoNativo*> m_preparadas;
    void descartaPreparadas();
};

extern TdmSYS* dmSYS;

// The database server's date and time: every "today" of the program comes from here.
QDate DataServidor();
QTime HoraServidor();
// The server's date and time read together (one statement where the two above are two).
QDateTime MomentoServidor();

// True when a table has the column (RDB$RELATION_FIELDS).
bool ExisteCampo(const QString& tabela, const QString& coluna);
