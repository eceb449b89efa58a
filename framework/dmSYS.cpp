/*
 * Holds the application's database connection and the services built on it: running SQL, drawing
 * codes from counters, changing parameters, logging changes and exclusions, and reading the
 * server's clock. Conecta or UsaConexao must supply the connection before the rest is used. Plain
 * statements go through Executa, while procedure calls returning values go through
 * ExecutaProcedimento, which keeps one prepared statement per SQL text. Those statements belong to
 * the current connection, so they are discarded whenever it is replaced or closed. Record
 * exclusion is open to other modules, which register their actions under a table's short name.
 */
#include "framework/dmSYS.h"

#include "platform/security/CofreSegredos.h"

#include "framework/CatalogoParametros.h"
#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/TrabalhoEmSegundoPlano.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "platform/windows/Sistema.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include "db/ProcedimentoNativo.h"

#include <stdexcept>

TdmSYS* dmSYS = nullptr;

namespace {

struct AcoesTupla {
    TdmSYS::AcaoTupla excluir;
    TdmSYS::AcaoTupla recuperar;
};

// A static inside the function is created on first use, so modules may register actions during
// start-up whatever the order in which their globals are initialised.
QHash<QString, AcoesTupla>& acoesTupla()
{
    static QHash<QString, AcoesTupla> acoes;
    return acoes;
}

int usuarioAuditoria(int usuario)
{
    // The master user is recorded as 0 in the logs; other ids pass unchanged.
    return usuario == UsuarioMestre ? 0 : usuario;
}

// Runs a multi-statement operation all or nothing on the connection.
template <typename F>
void emTransacao(QSqlDatabase& db, F&& trabalho)
{
    // When transaction() returns false the work still runs, but commit and rollback are left to
    // whoever controls the connection. An exception always travels on, so an outer operation
    // learns that it has to undo its part.
    bool propria = db.transaction();
    try {
        trabalho();
        if (propria && !db.commit()) throw std::runtime_error(db.lastError().text().toStdString());
    } catch (...) {
        if (propria) db.rollback();
        throw;
    }
}

} // namespace

TdmSYS::TdmSYS(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmSYS"));
    // The first instance keeps the global; later ones do not replace it.
    if (!dmSYS) dmSYS = this;
}

TdmSYS::~TdmSYS()
{
    // Prepared statements go first, while their connection is still open.
    descartaPreparadas();
    if (dmSYS == this) dmSYS = nullptr;
    const QString nome = SQLConn.connectionName();
    SQLConn.close();
    // Qt requires that no QSqlDatabase copy remain when a connection is removed, so the member is
    // emptied first and the name was saved beforehand. Only the connection named "balcora", the
    // one Conecta opens, is removed from Qt's list.
    SQLConn = QSqlDatabase();
    if (nome == QLatin1String("balcora")) QSqlDatabase::removeDatabase(nome);
}

void TdmSYS::Conecta(const LocalBanco& local, const CredenciaisBanco& credenciais)
{
    // Background work is ended and the cached statements are dropped before SQLConn changes, since
    // both may depend on the old connection. UsaConexao keeps the same order.
    TrabalhoEmSegundoPlano::Encerra();
    descartaPreparadas();
    SQLConn = abreConexao(QStringLiteral("balcora"), local, credenciais);
}

void TdmSYS::UsaConexao(const QSqlDatabase& db)
{
    TrabalhoEmSegundoPlano::Encerra();
    descartaPreparadas();
    SQLConn = db;
}

QSqlQuery TdmSYS::Executa(const QString& sql, const QVariantList& valores) { return ExecutaSql(SQLConn, sql, valores); }

QVariantList TdmSYS::ExecutaProcedimento(const QString& sql, const QVariantList& valores)
{
    // The reference points into the hash, so a new statement is stored by assigning to p. The key
    // is the exact SQL text: values must go in as parameters, or each different text would add
    // another statement to the cache.
    ProcedimentoNativo*& p = m_preparadas[sql];
    if (!p) {
        try {
            p = new ProcedimentoNativo(SQLConn, sql);
        } catch (...) {
            // Takes out the null entry that the lookup has just created, so a failed preparation
            // leaves nothing in the cache.
            m_preparadas.remove(sql);
            throw;
        }
    }
    return p->executa(valores);
}

QVariantList TdmSYS::ConsultaUnica(const QString& sql, const QVariantList& valores)
{
    // With a transaction active on SQLConn the query runs through Executa on that same connection;
    // otherwise the cached statement is used. Inside a transaction, only the first row is read and
    // no row gives an empty list.
    if (!Transacao::ativa(SQLConn)) return ExecutaProcedimento(sql, valores);
    QSqlQuery q = Executa(sql, valores);
    QVariantList linha;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i) linha << q.value(i);
    return linha;
}

void TdmSYS::descartaPreparadas()
{
    EsqueceColunasDasConsultas();
    qDeleteAll(m_preparadas);
    m_preparadas.clear();
}

namespace {

QString nomeContador(const QString& campo)
{
    // Counter names are compared in one form: " codvenda " becomes "CODVENDA". The limit of 25
    // matches the VARCHAR(25) parameter in NovosCodigos, and a bad name throws before the counter
    // is touched.
    const QString c = campo.trimmed().toUpper();
    if (c.isEmpty() || c.size() > 25) throw std::invalid_argument("Nome de contador inválido: " + campo.toStdString());
    return c;
}

} // namespace

int TdmSYS::NovoCodigo(const QString& campo)
{
    // If the procedure returns no value, value(0) is an invalid QVariant and the result is 0.
    return ExecutaProcedimento(QStringLiteral("EXECUTE PROCEDURE SP_NOVO_CODIGO(?)"), {nomeContador(campo)}).value(0).toInt();
}

int TdmSYS::NovosCodigos(const QString& campo, int quantidade)
{
    if (quantidade < 1) throw std::invalid_argument("Quantidade de códigos inválida.");
    if (quantidade == 1) return NovoCodigo(campo);
    // Reserves the whole range in one step and returns its first code. GEN_ID gives the last one:
    // with the sequence at 100 and N = 5 it returns 105, and 105 - 5 + 1 = 101, so the caller owns
    // 101 to 105. The sequence name is joined into the text because GEN_ID does not accept it as a
    // parameter.
    return ExecutaProcedimento(QStringLiteral("EXECUTE BLOCK (CAMPO VARCHAR(25) = ?, N INTEGER = ?) RETURNS (CODIGO INTEGER) AS "
                                              "DECLARE VARIABLE SEQUENCIA VARCHAR(31); BEGIN "
                                              "SELECT SEQUENCIA FROM SP_SEQUENCIA_CONTADOR(:CAMPO) INTO :SEQUENCIA; "
                                              "EXECUTE STATEMENT ('SELECT GEN_ID(' || SEQUENCIA || ', ' || :N || ') FROM RDB$DATABASE') "
                                              "INTO :CODIGO; CODIGO = CODIGO - :N + 1; SUSPEND; END"),
                               {nomeContador(campo), quantidade})
        .value(0)
        .toInt();
}

int TdmSYS::PegaCodigo(const QString& campo)
{
    return ExecutaProcedimento(QStringLiteral("EXECUTE PROCEDURE SP_PEGA_CODIGO(?)"), {nomeContador(campo)}).value(0).toInt();
}

bool TdmSYS::TravaContador(const QString& campo)
{
    try {
        // A counter made after this transaction began is not seen by it: nothing is held then.
        if (Executa(QStringLiteral("UPDATE SYS_ID_CONTADOR SET DESCRICAO = DESCRICAO WHERE CAMPO = ?"), {nomeContador(campo)}).numRowsAffected() < 1)
            return false;
    } catch (const std::exception& e) {
        if (ConflitoDeGravacao(e)) return false;
        throw;
    }
    return true;
}

bool TdmSYS::VoltaCodigo(const QString& campo, int valor)
{
    return ExecutaProcedimento(QStringLiteral("EXECUTE PROCEDURE SP_VOLTA_CODIGO(?, ?)"), {nomeContador(campo), valor})
               .value(0)
               .toInt() == 1;
}

void TdmSYS::MudaValorParametro(const QString& chave, const QString& valor)
{
    const QString k = chave.trimmed();
    const CatalogoParametros::Parametro* p = CatalogoParametros::Procura(k);
    // A password never reaches the table in clear.
    const QString guardado = CatalogoParametros::Secreto(k) && !valor.trimmed().isEmpty() && !CofreSegredos::cifrado(valor.trimmed())
                                 ? CofreSegredos::cifra(valor.toUtf8())
                                 : valor;
    emTransacao(SQLConn, [&] {
        Executa(QStringLiteral("EXECUTE PROCEDURE SP_MUDA_VALOR_PARAMETRO(?, ?)"), {k, guardado});
        if (!p) return;
        // A catalogued key carries its description, and the number messages cite when that is free.
        Executa(QStringLiteral("UPDATE SYS_PARAMETRO SET DESCRICAO = ? WHERE NOME = ? AND COALESCE(TRIM(DESCRICAO), '') = ''"),
                {QString::fromUtf8(p->descricao), k});
        // The number is given only if no other row uses it, so an existing parameter never loses
        // its number to this one.
        if (p->codigo > 0)
            Executa(QStringLiteral("UPDATE SYS_PARAMETRO SET CODPARAMETRO = ? WHERE NOME = ? AND CODPARAMETRO <> ? "
                                   "AND NOT EXISTS (SELECT 1 FROM SYS_PARAMETRO O WHERE O.CODPARAMETRO = ?)"),
                    {p->codigo, k, p->codigo, p->codigo});
    });
    // Reached only when the transaction succeeded, so the next reading of parameters does not use
    // the remembered old value.
    ParametrosDaOperacao::esquece();
}

void TdmSYS::AlterarTupla(int chave, int usuario, const QString& siglaTabela, const QString& texto)
{
    const int codigo = NovoCodigo(QStringLiteral("CODALTERACAO"));
    Executa(QStringLiteral("EXECUTE PROCEDURE SP_ALTERAR_TUPLA(?, ?, ?, ?, ?, ?)"),
            {codigo, siglaTabela, chave, usuarioAuditoria(usuario), Sistema::PegaNomeComputador(), texto});
}

void TdmSYS::ExcluirTupla(int chave, int usuario, const QString& siglaTabela)
{
    // Here 0 means the user of the session, unlike in AlterarTupla, where 0 is recorded as given.
    // The master user still ends up as 0 in the log.
    if (usuario == 0) usuario = sessao().IdUsuario;
    const AcoesTupla acoes = acoesTupla().value(siglaTabela);
    // The table's own action and the log entry share one transaction: if either throws, the
    // exception leaves the block. A table with no registered action is still logged.
    emTransacao(SQLConn, [&] {
        if (acoes.excluir) acoes.excluir(SQLConn, chave);
        const int codigo = NovoCodigo(QStringLiteral("CODEXCLUSAO"));
        Executa(QStringLiteral("EXECUTE PROCEDURE SP_EXCLUIR_TUPLA(?, ?, ?, ?, ?)"),
                {codigo, siglaTabela, chave, usuarioAuditoria(usuario), Sistema::PegaNomeComputador()});
    });
}

void TdmSYS::RecuperaTupla(int chave, const QString& siglaTabela)
{
    const AcoesTupla acoes = acoesTupla().value(siglaTabela);
    // Without a registered action nothing is done and the caller is not told.
    if (!acoes.recuperar) return;
    emTransacao(SQLConn, [&] { acoes.recuperar(SQLConn, chave); });
}

void TdmSYS::RegistraExclusaoLogica(const QString& siglaTabela, AcaoTupla excluir, AcaoTupla recuperar)
{
    // Registering the same short name again replaces both earlier actions.
    acoesTupla().insert(siglaTabela, {std::move(excluir), std::move(recuperar)});
}

int TdmSYS::GravaChequeConta(int idConta, int codBanco, int codCaixa, const QString& emitente, const QString& numero,
                             const QString& agencia, const QString& observacao)
{
    // An id of 0 or less means "none" and is sent as a null of integer type, not as the number 0.
    auto chave = [](int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); };
    QSqlQuery q = Executa(QStringLiteral("SELECT ID_CHEQUE FROM SP_GRAVA_CH_CNT(?, ?, ?, ?, ?, ?, ?)"),
                          {idConta, chave(codBanco), chave(codCaixa), emitente.left(50), numero.left(6), agencia.left(20),
                           observacao.left(50)});
    if (!q.next()) throw std::runtime_error("O cheque não foi gravado.");
    return q.value(0).toInt();
}

void TdmSYS::GravaOcorrencia(int usuario, int codigoRegistro, const QString& descricao, const QString& siglaTabela,
                             const QString& tipo)
{
    // The description is cut to 500 characters. Date and time come from the database server, while
    // the terminal is the name of this computer.
    const int codigo = NovoCodigo(QStringLiteral("CODOCORRENCIA"));
    Executa(QStringLiteral("INSERT INTO SYS_OCORRENCIA (CODOCORRENCIA, CODUSUARIO, CODTABELA, DESCRICAO, SIGLATABELA, "
                           "TIPO, DATA, HORA, TERMINAL) VALUES (?, ?, ?, ?, ?, ?, CURRENT_DATE, CAST(LOCALTIME AS TIME), ?)"),
            {codigo, usuarioAuditoria(usuario), codigoRegistro, descricao.left(500), siglaTabela, tipo,
             Sistema::PegaNomeComputador()});
}

QDate DataServidor()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DATA FROM SP_PEGA_DATA_SERVIDOR"));
    // No row gives a null date, so callers should test isValid(); the time and date-time versions
    // behave alike.
    return q.next() ? q.value(0).toDate() : QDate();
}

QTime HoraServidor()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT HORA FROM SP_PEGA_HORA_SERVIDOR"));
    return q.next() ? q.value(0).toTime() : QTime();
}

QDateTime MomentoServidor()
{
    // Fetches both parts in one query; separate calls to DataServidor and HoraServidor could fall
    // on either side of midnight.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT D.DATA, H.HORA FROM SP_PEGA_DATA_SERVIDOR D CROSS JOIN SP_PEGA_HORA_SERVIDOR H"));
    return q.next() ? QDateTime(q.value(0).toDate(), q.value(1).toTime()) : QDateTime();
}

bool ExisteCampo(const QString& tabela, const QString& coluna)
{
    // Firebird stores unquoted names in capitals in its system tables, hence the upper case; a
    // column created with a quoted lower-case name is not found.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                                "AND RDB$FIELD_NAME = ?"),
                                 {tabela.trimmed().toUpper(), coluna.trimmed().toUpper()});
    return q.next();
}
