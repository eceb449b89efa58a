/*
 * Copies the connected database out to a backup file and puts one back in its place, either by
 * reading the database file directly or by running gbak. Both restores build a complete new
 * database beside the live one, ask the caller, and only then hand it to trocaBanco, which swaps
 * the files by renaming and reopens the connection. RepoeBackupGbak works differently: it
 * overwrites the connected database in place. The steps share sys.SQLConn, so a path that closes
 * it has to reopen it and pass it to sys.UsaConexao.
 */
#include "framework/Backup.h"

#include "db/Conexao.h"
#include "framework/TrabalhoEmSegundoPlano.h"
#include "framework/dmSYS.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Espera.h"
#include "platform/windows/Sistema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace {

// First 12 bytes of a container: eleven characters plus the byte 1. The length is given explicitly
// and has to match the literal, since ExtraiBackup reads and compares just that many bytes.
const QByteArray Assinatura("BALCORA-BKP\x01", 12);
// Unit for reading and for the zlib buffers, 1,048,576 bytes, so a large database passes through
// without being held whole in memory.
constexpr qint64 Bloco = 1 << 20;

// The message is carried as UTF-8, so whoever shows what() has to decode it with fromUtf8.
[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

[[noreturn]] void corrompido() { falha(QStringLiteral("Arquivo de backup inválido ou corrompido!")); }

QString arquivoDoBanco(const QSqlDatabase& db)
{
    const QString caminho = db.databaseName();
    if (!db.hostName().isEmpty() && db.hostName() != QLatin1String("127.0.0.1") && db.hostName() != QLatin1String("localhost"))
        falha(QStringLiteral("O banco de dados está em outro computador (%1): use o backup pelo gbak.").arg(db.hostName()));
    if (!QFileInfo(caminho).isReadable()) falha(QStringLiteral("Não foi possível ler o arquivo do banco de dados %1.").arg(caminho));
    return caminho;
}

void registraBackup(TdmSYS& sys, const QString& arquivo, const QString& tipo)
{
    // Keeps the last 500 characters of the path, so a longer one loses its leading folders and not
    // the file name: of 520 characters the first 20 go.
    sys.Executa(QStringLiteral("INSERT INTO SYS_BKP (ID_BKP, DT_BKP, HR_BKP, ARQUIVO, TIPO, TERMINAL) VALUES (?, ?, ?, ?, ?, ?)"),
                {sys.NovoCodigo(QStringLiteral("ID_BKP")), Espera::agora().date(), Espera::agora().time(), arquivo.right(500), tipo,
                 Sistema::PegaNomeComputador()});
}

// A connection of its own as the server's administrator, for what the application's user may
// neither do nor see; closed when it goes.
class ConexaoAdministrador {
public:
    ConexaoAdministrador(const QSqlDatabase& base, const CredenciaisBanco& administrador)
        : m_nome(QStringLiteral("backup-administrador-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        try {
            m_db = abreConexao(m_nome, LocalBanco::daConexao(base), administrador);
        } catch (const std::exception& e) {
            falha(QStringLiteral("O servidor Firebird recusou a conexão como %1: %2").arg(administrador.usuario, QString::fromUtf8(e.what())));
        }
    }
    ~ConexaoAdministrador()
    {
        // Qt wants no QSqlDatabase or query left on a connection when it is removed, so the member
        // is emptied first. Queries made on db() have to be destroyed before this object, as
        // happens when they are declared after it.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nome);
    }
    ConexaoAdministrador(const ConexaoAdministrador&) = delete;
    ConexaoAdministrador& operator=(const ConexaoAdministrador&) = delete;

    void executa(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql)) falha(q.lastError().text());
    }
    QSqlDatabase& db() { return m_db; }

private:
    QString m_nome;
    QSqlDatabase m_db;
};

// Other connections to the database. The application's user sees only its own in the monitoring
// tables: with the administrator's credentials they are counted through a connection of theirs.
int outrasConexoes(TdmSYS& sys, const std::optional<CredenciaisBanco>& administrador = std::nullopt)
{
    if (!administrador) {
        QSqlQuery q = sys.Executa(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                                 "AND MON$SYSTEM_FLAG = 0"));
        return q.next() ? q.value(0).toInt() : 0;
    }
    // The application's own id is read through its own connection, because CURRENT_CONNECTION on
    // the administrator's connection gives that one's id instead.
    qint64 propria = 0;
    {
        QSqlQuery q = sys.Executa(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
        if (q.next()) propria = q.value(0).toLongLong();
    }
    ConexaoAdministrador adm(sys.SQLConn, *administrador);
    QSqlQuery q(adm.db());
    // Leaves out both of this program's connections and the engine's system attachments. With the
    // application as 41, the administrator as 57 and another workstation as 60, the result is 1.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                             "AND MON$ATTACHMENT_ID <> ? AND MON$SYSTEM_FLAG = 0"));
    q.addBindValue(propria);
    // A failed count is an error and not zero, because zero would let trocaBanco go ahead.
    if (!q.exec() || !q.next()) falha(q.lastError().text());
    return q.value(0).toInt();
}

// Puts the restored file `novo` in place of the live database `vivo` and reopens the connection;
// the old file is kept beside it. Refused while other workstations are connected; on any failure
// the old database is put back.
void trocaBanco(TdmSYS& sys, const QString& vivo, const QString& novo, const std::optional<CredenciaisBanco>& administrador)
{
    int outras = 0;
    TrabalhoEmSegundoPlano::Encerra();   // its connections are this workstation's, not other users'
    try {
        outras = outrasConexoes(sys, administrador);
    } catch (...) {
        QFile::remove(novo);
        throw;
    }
    if (outras > 0) {
        QFile::remove(novo);
        falha(QStringLiteral("Há outros usuários conectados ao banco de dados.\n"
                             "Feche o sistema nas outras estações antes de restaurar o backup."));
    }
    // A copy of QSqlDatabase refers to the same connection, so closing and opening db acts on
    // sys.SQLConn too.
    QSqlDatabase db = sys.SQLConn;
    const QString anterior = vivo + QStringLiteral(".anterior-") + Espera::agora().toString(QStringLiteral("yyyyMMddhhmmss"));
    db.close();
    // Done while the live file still has its name; after the rename below its permissions could no
    // longer be read from vivo.
    QFile::setPermissions(novo, QFile::permissions(vivo));
    if (!QFile::rename(vivo, anterior)) {
        QFile::remove(novo);
        db.open();
        sys.UsaConexao(db);
        falha(QStringLiteral("Não foi possível substituir o banco de dados."));
    }
    // The new file is accepted only once it opens as a database. Undoing has a fixed order: close,
    // delete whatever is now named vivo, then rename the old file back, because QFile::rename does
    // not overwrite an existing target.
    if (!QFile::rename(novo, vivo) || !db.open()) {
        db.close();
        QFile::remove(vivo);
        QFile::remove(novo);
        QFile::rename(anterior, vivo);
        db.open();
        sys.UsaConexao(db);
        falha(QStringLiteral("Não foi possível abrir o banco restaurado; o banco anterior foi mantido."));
    }
    sys.UsaConexao(db);
}

// The user a Firebird tool runs as: the administrator when given, else the connection's own.
CredenciaisBanco credenciaisFerramenta(const QSqlDatabase& db, const std::optional<CredenciaisBanco>& administrador)
{
    // QSqlDatabase keeps the user and password after close(), which RepoeBackupGbak relies on.
    return administrador ? *administrador : CredenciaisBanco{db.userName(), db.password()};
}

// Runs a Firebird tool with the user and password in its environment (never on its command line).
// Its input is closed: gbak asks on its input for a new volume when the disk fills up, and would
// wait forever.
void executaFerramenta(const CredenciaisBanco& credenciais, const QString& programa, const QStringList& argumentos, const QString& erro,
                       const QString& arquivoGravado = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), credenciais.usuario);
    env.insert(QStringLiteral("ISC_PASSWORD"), credenciais.senha);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programa, argumentos);
    // Waits up to 3,600,000 ms, one hour. The result is also false when the program could not be
    // started, so that case ends in an error below as well.
    const bool terminou = p.waitForFinished(3600000);
    const QString saida = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput()).trimmed();
    if (terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return;
    if (!terminou) p.kill();
    if (saida.contains(QLatin1String("Done with volume")) || saida.contains(QLatin1String("No space left on device")))
        falha(QStringLiteral("%1: disco cheio ao gravar %2.\nLibere espaço ou escolha outra pasta; o backup anterior foi mantido.")
                  .arg(erro, arquivoGravado));
    falha(erro + QStringLiteral(":\n") + saida);
}

// Firebird's host:path form, which sends the tool through the server; without a host the bare path
// is used. Host servidor and path /dados/loja.fdb give servidor:/dados/loja.fdb.
QString localCompleto(const QSqlDatabase& db)
{
    return db.hostName().isEmpty() ? db.databaseName() : db.hostName() + QLatin1Char(':') + db.databaseName();
}

} // namespace

namespace Backup {

// Year first and seconds last make the names sort by time; two calls within the same second give
// the same name.
QString NomeSugerido(const QString& pasta)
{
    return QDir(pasta).filePath(QStringLiteral("BALCORA_%1.bkp").arg(Espera::agora().toString(QStringLiteral("yyyyMMdd_hhmmss"))));
}

// Reads the file twice: once for the size and checksum, which the header needs ahead of the data,
// and once to compress it. The two passes agree because the lock keeps the main file from changing
// in between.
void FazBackup(TdmSYS& sys, const QString& arquivoDestino, const std::optional<CredenciaisBanco>& administrador)
{
    const QString origem = arquivoDoBanco(sys.SQLConn);
    ArquivoAtomico destino(arquivoDestino);
    destino.abre();

    // Freeze the file: changes go to a side file until the backup lock is released (the
    // administrator's right, through a connection of theirs when given).
    std::unique_ptr<ConexaoAdministrador> adm;
    if (administrador) adm = std::make_unique<ConexaoAdministrador>(sys.SQLConn, *administrador);
    const auto trava = [&](const QString& sql) {
        if (adm) adm->executa(sql);
        else sys.Executa(sql);
    };
    trava(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
    // Releases the lock on every way out, exceptions included, and is built only after BEGIN
    // BACKUP has succeeded. Being declared after adm, it is destroyed first and still has that
    // connection to use. The catch keeps an error from leaving the destructor, which would
    // terminate the program.
    struct Libera {
        const std::function<void(const QString&)> trava;
        ~Libera()
        {
            try { trava(QStringLiteral("ALTER DATABASE END BACKUP")); } catch (...) {}
        }
    } libera{trava};

    QFile banco(origem);
    if (!banco.open(QIODevice::ReadOnly)) falha(QStringLiteral("Não foi possível ler o arquivo do banco de dados %1.").arg(origem));

    // First pass: size and checksum for the header.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&banco)) falha(QStringLiteral("Erro ao ler o banco de dados."));
    const qint64 tamanho = banco.size();
    // The size goes in as text, read back with toLongLong, so it does not depend on the precision
    // of a JSON number.
    QJsonObject cab{{QStringLiteral("banco"), QFileInfo(origem).fileName()},
                    {QStringLiteral("tamanho"), QString::number(tamanho)},
                    {QStringLiteral("data"), Espera::agora().toString(Qt::ISODate)},
                    {QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex())}};
    const QByteArray json = QJsonDocument(cab).toJson(QJsonDocument::Compact);
    destino.escreve(Assinatura);
    // The JSON length takes four bytes in the machine's own byte order, and ExtraiBackup copies
    // them back the same way. With 180 bytes of JSON, the compressed data starts at 12 + 4 + 180 =
    // 196.
    const quint32 n = quint32(json.size());
    destino.escreve(QByteArray(reinterpret_cast<const char*>(&n), 4));
    destino.escreve(json);

    // Second pass: the compressed file.
    banco.seek(0);
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK) falha(QStringLiteral("Erro ao compactar o backup."));
    QByteArray entrada, saida(int(Bloco), '\0');
    int flush = Z_NO_FLUSH;
    do {
        // Z_FINISH has to accompany the last block, or the stream gets no end. A file of 2,621,440
        // bytes is read as two full blocks and one of 524,288, and the third is sent with
        // Z_FINISH.
        entrada = banco.read(Bloco);
        flush = banco.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(entrada.data());
        z.avail_in = uInt(entrada.size());
        // A full output buffer means deflate may have more to give for the same input, so it is
        // called again until some room is left over. With avail_out at 300,000, the 748,576 bytes
        // produced are written.
        do {
            z.next_out = reinterpret_cast<Bytef*>(saida.data());
            z.avail_out = uInt(saida.size());
            deflate(&z, flush);
            destino.escreve(saida.left(saida.size() - int(z.avail_out)));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    banco.close();
    // Logged only after the file has its final name, so SYS_BKP does not list a backup that was
    // never completed.
    destino.confirma();
    registraBackup(sys, arquivoDestino, QStringLiteral("ARQUIVO"));
}

// Reads the parts in the order FazBackup wrote them. The output is confirmed only after the stream
// has reached its end and both size and checksum match the header.
Cabecalho ExtraiBackup(const QString& arquivoBackup, const QString& arquivoSaida)
{
    QFile entrada(arquivoBackup);
    if (!entrada.open(QIODevice::ReadOnly)) falha(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(arquivoBackup));
    if (entrada.read(Assinatura.size()) != Assinatura) corrompido();
    const QByteArray tamanhoCab = entrada.read(4);
    if (tamanhoCab.size() != 4) corrompido();
    quint32 n;
    memcpy(&n, tamanhoCab.constData(), 4);
    // Bounds the length before it is used, so a damaged value cannot ask for gigabytes of header.
    if (n > 65536) corrompido();
    const QJsonObject cab = QJsonDocument::fromJson(entrada.read(n)).object();
    Cabecalho c;
    c.banco = cab.value(QStringLiteral("banco")).toString();
    c.tamanho = cab.value(QStringLiteral("tamanho")).toString().toLongLong();
    c.data = QDateTime::fromString(cab.value(QStringLiteral("data")).toString(), Qt::ISODate);
    c.sha256 = QByteArray::fromHex(cab.value(QStringLiteral("sha256")).toString().toLatin1());
    // Missing keys or JSON that does not parse come out as empty text and zero, and are caught
    // here. The date is not checked and may be invalid in the result.
    if (c.banco.isEmpty() || c.tamanho <= 0 || c.sha256.size() != 32) corrompido();

    ArquivoAtomico saida(arquivoSaida);
    saida.abre();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) corrompido();
    QByteArray bloco, descompactado(int(Bloco), '\0');
    qint64 total = 0;
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        bloco = entrada.read(Bloco);
        // The file ran out before the stream ended: r is not Z_STREAM_END, so the check after the
        // loop rejects a truncated backup.
        if (bloco.isEmpty()) break;
        z.next_in = reinterpret_cast<Bytef*>(bloco.data());
        z.avail_in = uInt(bloco.size());
        while (z.avail_in > 0 && r != Z_STREAM_END) {
            z.next_out = reinterpret_cast<Bytef*>(descompactado.data());
            z.avail_out = uInt(descompactado.size());
            r = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible with the current buffers, so it
            // is not treated as damage.
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
                inflateEnd(&z);
                corrompido();
            }
            const QByteArray parte = descompactado.left(descompactado.size() - int(z.avail_out));
            total += parte.size();
            // Checked before writing, so data expanding past the declared size stops here instead
            // of filling the disk. With 3,000,000 declared, a third full block brings total to
            // 3,145,728 and is refused.
            if (total > c.tamanho) {
                inflateEnd(&z);
                corrompido();
            }
            hash.addData(parte);
            saida.escreve(parte);
        }
    }
    inflateEnd(&z);
    if (r != Z_STREAM_END || total != c.tamanho || hash.result() != c.sha256) corrompido();
    saida.confirma();
    return c;
}

bool RestauraBackup(TdmSYS& sys, const QString& arquivoBackup, const std::function<bool(const Cabecalho&)>& confirma,
                    const std::optional<CredenciaisBanco>& administrador)
{
    QSqlDatabase db = sys.SQLConn;
    const QString vivo = arquivoDoBanco(db);
    // In the live file's own folder, so the later swap is a plain rename. What an interrupted
    // restore left under this name is deleted first.
    const QString novo = vivo + QStringLiteral(".restaurando");
    QFile::remove(novo);
    Cabecalho cab;
    try {
        cab = ExtraiBackup(arquivoBackup, novo);
    } catch (...) {
        QFile::remove(novo);
        throw;
    }
    // The copy was taken under the backup lock: clear that state so it opens as a plain database.
    {
        QProcess nbackup;
        nbackup.start(QStringLiteral("nbackup"), {QStringLiteral("-F"), novo});
        if (!nbackup.waitForFinished(600000) || nbackup.exitStatus() != QProcess::NormalExit || nbackup.exitCode() != 0) {
            QFile::remove(novo);
            falha(QStringLiteral("Não foi possível preparar o banco restaurado:\n%1")
                      .arg(QString::fromLocal8Bit(nbackup.readAllStandardError()).trimmed()));
        }
    }
    if (!confirma(cab)) {
        QFile::remove(novo);
        return false;
    }
    // From here novo is trocaBanco's to clean up: it deletes the file on its own refusals and
    // failures.
    trocaBanco(sys, vivo, novo, administrador);
    return true;
}

void FazBackupGbak(TdmSYS& sys, const QString& arquivoDestino, const std::optional<CredenciaisBanco>& administrador)
{
    // gbak writes under a name of its own beside the target, renamed over it only when complete.
    ArquivoAtomico destino(arquivoDestino);
    // The -g option leaves out garbage collection during the backup. The database is named through
    // its host, so unlike FazBackup this also serves a server on another computer.
    executaFerramenta(credenciaisFerramenta(sys.SQLConn, administrador), QStringLiteral("gbak"),
                      {QStringLiteral("-b"), QStringLiteral("-g"), localCompleto(sys.SQLConn), destino.reservaTemporario()},
                      QStringLiteral("O gbak não conseguiu fazer o backup"), arquivoDestino);
    destino.confirmaExterno();
    registraBackup(sys, arquivoDestino, QStringLiteral("GBAK"));
}

bool RestauraBackupGbak(TdmSYS& sys, const QString& arquivoBackup, const std::function<bool()>& confirma,
                        const std::optional<CredenciaisBanco>& administrador)
{
    const QSqlDatabase db = sys.SQLConn;
    const QString vivo = arquivoDoBanco(db);
    const QString novo = vivo + QStringLiteral(".restaurando");
    // gbak -c refuses to write over an existing database, so a leftover has to go first.
    QFile::remove(novo);
    // gbak gets the name with its host, while QFile uses the bare path. Both mean the same file,
    // since arquivoDoBanco has already refused other computers.
    const QString destino = db.hostName().isEmpty() ? novo : db.hostName() + QLatin1Char(':') + novo;
    try {
        // Into a new file first: the live database is not touched until this has worked.
        executaFerramenta(credenciaisFerramenta(db, administrador), QStringLiteral("gbak"), {QStringLiteral("-c"), arquivoBackup, destino},
                          QStringLiteral("O gbak não conseguiu restaurar o backup"));
    } catch (...) {
        QFile::remove(novo);
        throw;
    }
    if (!confirma()) {
        QFile::remove(novo);
        return false;
    }
    trocaBanco(sys, vivo, novo, administrador);
    return true;
}

void RepoeBackupGbak(TdmSYS& sys, const QString& arquivoBackup)
{
    QSqlDatabase db = sys.SQLConn;
    const QString local = localCompleto(db);
    // Replacing a database needs it free of connections, so the background work and this program's
    // own connection are closed before gbak starts.
    TrabalhoEmSegundoPlano::Encerra();
    db.close();
    try {
        executaFerramenta(credenciaisFerramenta(db, std::nullopt), QStringLiteral("gbak"), {QStringLiteral("-rep"), arquivoBackup, local},
                          QStringLiteral("O gbak não conseguiu repor o backup %1").arg(arquivoBackup));
    } catch (...) {
        // Reconnects before passing gbak's error on, so that the caller can go on using the
        // connection if the database still opens.
        db.open();
        sys.UsaConexao(db);
        throw;
    }
    if (!db.open()) falha(QStringLiteral("O backup foi reposto, mas o banco de dados não abriu."));
    sys.UsaConexao(db);
}

} // namespace Backup
