/*
 * Supplies tests that compare database schemas with an older database, sample rows to put in it,
 * and text forms of its structure and contents. The older database is built once from its scripts
 * into a template and copied for each caller. metadados and linhas turn a database into sorted
 * lines of text, which diferencas compares as sets. The map from colunasDasTabelas tells linhas
 * what to read, so a map taken before a change can be used to read the same columns after it.
 */
#include "tests/support/EsquemaTeste.h"

#include "db/ConstrutorBanco.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <functional>
#include <stdexcept>

namespace EsquemaTeste {

namespace {

// Keeps NULL apart from an empty text, and writes bytes as hex: 01 02 03 becomes 010203. Trimming
// drops the padding of CHAR columns, so blanks at either end do not count as a difference.
QString texto(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString().trimmed();
}

// The engine numbers the constraints, indexes and domains left unnamed, and the numbers depend on
// the order of creation. RDB$PRIMARY12, RDB$45, INTEG_7 and CHECK_3 all become <auto>, so two
// databases that reached the same schema by different routes give the same text.
QString semNomesAutomaticos(QString s)
{
    static const QRegularExpression re(QStringLiteral("\\b(RDB\\$(PRIMARY|FOREIGN)?\\d+|INTEG_\\d+|CHECK_\\d+)\\b"));
    return s.replace(re, QStringLiteral("<auto>"));
}

void consulta(QSqlDatabase& db, const QString& sql, const std::function<void(const QSqlQuery&)>& linha)
{
    QSqlQuery q(db);
    // Rows are read once and not kept, so the callback must take what it needs from the current
    // row.
    q.setForwardOnly(true);
    if (!q.exec(sql)) throw std::runtime_error(("Erro no SQL: " + q.lastError().text() + "\n" + sql).toStdString());
    while (q.next()) linha(q);
}

// Each column of the query as text, joined by "|". An unset flag or number is written 0 whether
// the system table holds NULL or 0 (a database restored by gbak holds 0 where the engine left NULL).
void linhasDe(QSqlDatabase& db, const QString& prefixo, const QString& sql, QStringList& saida)
{
    consulta(db, sql, [&](const QSqlQuery& q) {
        QStringList c{prefixo};
        for (int i = 0; i < q.record().count(); ++i) c << (q.value(i).isNull() ? QStringLiteral("0") : texto(q.value(i)));
        // For example, a unique one-column index named RDB$PRIMARY5 on table T gives
        // indice|<auto>|T|1|0|0|0|0|1.
        saida << semNomesAutomaticos(c.join(QLatin1Char('|')));
    });
}

// The type columns of RDB$FIELDS under alias F.
const char* TipoCampo = "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, "
                        "F.RDB$FIELD_SCALE, F.RDB$CHARACTER_SET_ID, F.RDB$SEGMENT_LENGTH, F.RDB$COMPUTED_SOURCE, F.RDB$DEFAULT_SOURCE, "
                        "F.RDB$NULL_FLAG, F.RDB$VALIDATION_SOURCE";

} // namespace

AtualizacaoEsquema::Scripts scriptsDaPasta(const QString& pasta)
{
    AtualizacaoEsquema::Scripts s;
    QDir dir(pasta);
    // Sorted by name as text, so number prefixes set the order as long as they have the same
    // width.
    for (const QString& nome : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Não foi possível ler " + nome.toStdString());
        s.append({nome, QString::fromUtf8(f.readAll())});
    }
    // A wrong folder also lists nothing; stopping here avoids a database built from no scripts.
    if (s.isEmpty()) throw std::runtime_error("Nenhum script em " + pasta.toStdString());
    return s;
}

AtualizacaoEsquema::Scripts scriptsAnteriores()
{
    return scriptsDaPasta(QStringLiteral(BALCORA_FONTES_TESTES) + QStringLiteral("/tests/db/esquema-anterior"));
}

// Replaces the target file with a copy of the older database. The template is prepared on the
// first call in the process, and its path is remembered for the next ones.
void copiaBancoAnterior(const QString& arquivo)
{
    static QString pronto;
    if (pronto.isEmpty()) {
        const AtualizacaoEsquema::Scripts scripts = scriptsAnteriores();
        // Names and texts both enter the hash, so editing or renaming a script leads to a new
        // template file instead of reusing the earlier one.
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const auto& [nome, t] : scripts) {
            h.addData(nome.toUtf8());
            h.addData(t.toUtf8());
        }
        const QString pasta = QStringLiteral(BALCORA_BUILD_DIR) + QStringLiteral("/testes-bancos");
        QDir().mkpath(pasta);
        const QString caminho = pasta + QStringLiteral("/anterior-") + QString::fromLatin1(h.result().toHex().left(16)) + QStringLiteral(".fdb");
        // A lock apart from that of BancoTeste::modelo, so the two kinds of template do not wait
        // for each other.
        QLockFile trava(pasta + QStringLiteral("/anterior.lock"));
        trava.setStaleLockTime(600000);
        if (!trava.lock()) throw std::runtime_error("Não foi possível travar o banco anterior dos testes.");
        if (!QFileInfo::exists(caminho)) {
            // The final name appears only by the rename, once the build has succeeded.
            const QString temporario = caminho + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".fdb");
            ConstrutorBanco::criaBanco(LocalBanco::interpreta(temporario), CredenciaisBanco{}, scripts,
                                       ConstrutorBanco::EscritaForcada::Desligada);
            if (!QFile::rename(temporario, caminho)) throw std::runtime_error("Não foi possível guardar o banco anterior dos testes.");
        }
        pronto = caminho;
    }
    // QFile::copy does not overwrite. If the removal fails, the copy fails too and throws.
    QFile::remove(arquivo);
    if (!QFile::copy(pronto, arquivo)) throw std::runtime_error("Não foi possível copiar o banco anterior.");
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Puts one row in each ordinary table, parents before children, and returns the tables filled, in
// that order. A refused row throws, or with pulaRecusadas just leaves its table out of the result;
// tables that refer to it may then be refused as well.
QStringList preencheTodasAsTabelas(QSqlDatabase& db, bool pulaRecusadas)
{
    QStringList preenchidas;
    QStringList tabelas;
    consulta(db, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                "AND RDB$VIEW_BLR IS NULL ORDER BY 1"),
             [&](const QSqlQuery& q) { tabelas << q.value(0).toString().trimmed(); });
    // Maps each table to those its foreign keys point at. Two keys to the same parent give a
    // repeated entry, which visita passes over.
    QMultiHash<QString, QString> pais;
    consulta(db, QStringLiteral("SELECT F.RDB$RELATION_NAME, P.RDB$RELATION_NAME FROM RDB$RELATION_CONSTRAINTS F "
                                "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = F.RDB$CONSTRAINT_NAME "
                                "JOIN RDB$RELATION_CONSTRAINTS P ON P.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ"),
             [&](const QSqlQuery& q) {
                 // A table that refers to itself has no other table to wait for.
                 if (q.value(0).toString().trimmed() != q.value(1).toString().trimmed())
                     pais.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
             });
    QStringList ordem;
    QSet<QString> feitas;
    // Depth first: a table joins the order after its parents. If ITEM refers to PEDIDO and PEDIDO
    // to CLIENTE, visiting ITEM gives CLIENTE, PEDIDO, ITEM.
    std::function<void(const QString&)> visita = [&](const QString& t) {
        if (feitas.contains(t)) return;
        // Marked before its parents are visited, so a cycle of foreign keys ends; one table of the
        // cycle then comes before its parent.
        feitas << t;
        for (const QString& p : pais.values(t)) visita(p);
        ordem << t;
    };
    for (const QString& t : tabelas) visita(t);

    for (const QString& tabela : ordem) {
        QStringList colunas;
        QVariantList valores;
        QSqlQuery q(db);
        // Computed columns are left out because they cannot be inserted into.
        q.prepare(QStringLiteral("SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE "
                                 "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                 "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$COMPUTED_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION"));
        q.addBindValue(tabela);
        q.exec();
        while (q.next()) {
            colunas << q.value(0).toString().trimmed();
            const int tipo = q.value(1).toInt();
            // One value per type, the same in every table, so a foreign key meets its parent's row;
            // "F" passes the checks of the old schema's kinds (C/F/A, F/J).
            switch (tipo) {
            // Integer types. A negative scale marks a NUMERIC or DECIMAL kept as a scaled integer:
            // with scale -2, 1.25 is stored as 125. The whole number 30001 still fits a SMALLINT,
            // whose limit is 32767.
            case 7: case 8: case 16: valores << (q.value(3).toInt() < 0 ? QVariant(1.25) : QVariant(30001)); break;
            case 10: case 27: valores << 1.5; break;
            case 12: valores << QDate(2024, 5, 17); break;
            case 13: valores << QTime(10, 20, 30); break;
            case 35: valores << QDateTime(QDate(2024, 5, 17), QTime(10, 20, 30)); break;
            case 23: valores << true; break;
            // Blobs: subtype 1 is text, and its accented letters exercise the character set; the
            // others get three raw bytes.
            case 261: valores << (q.value(2).toInt() == 1 ? QVariant(QStringLiteral("ANOTAÇÃO")) : QVariant(QByteArray("\x01\x02\x03", 3))); break;
            // Character columns, where a single letter fits any width.
            default: valores << QStringLiteral("F"); break;
            }
        }
        // Lets go of the query on the system tables before the insert.
        q = QSqlQuery();
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i) marcas << QStringLiteral("?");
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))));
        for (const QVariant& v : valores) ins.addBindValue(v);
        // A statement that failed to prepare also fails here, so one test covers both.
        if (ins.exec()) preenchidas << tabela;
        else if (!pulaRecusadas) throw std::runtime_error(("Não foi possível preencher " + tabela + ": " + ins.lastError().text()).toStdString());
    }
    return preenchidas;
}

// Describes the schema as one sorted list, each line starting with the kind of object it tells of.
// Objects flagged as the system's are filtered out, and sources are compared as text, so a change
// of spacing inside a trigger counts as a difference.
QStringList metadados(QSqlDatabase& db)
{
    QStringList m;
    // The IS NULL column tells tables from views.
    linhasDe(db, QStringLiteral("relacao"),
             QStringLiteral("SELECT RDB$RELATION_NAME, RDB$VIEW_BLR IS NULL, RDB$VIEW_SOURCE, RDB$RELATION_TYPE FROM RDB$RELATIONS "
                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             m);
    // Columns declared without a domain have a numbered one, which turns into <auto>; the type
    // columns joined from RDB$FIELDS are what shows a change of type there. The column's own
    // collation wins over its domain's.
    linhasDe(db, QStringLiteral("coluna"),
             QStringLiteral("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, RF.RDB$FIELD_SOURCE, RF.RDB$NULL_FLAG, "
                            "RF.RDB$DEFAULT_SOURCE, COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID), %1 FROM RDB$RELATION_FIELDS RF "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0")
                 .arg(QLatin1String(TipoCampo)),
             m);
    linhasDe(db, QStringLiteral("indice"),
             QStringLiteral("SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, I.RDB$INDEX_INACTIVE, "
                            "I.RDB$EXPRESSION_SOURCE, I.RDB$FOREIGN_KEY, I.RDB$SEGMENT_COUNT FROM RDB$INDICES I "
                            "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"),
             m);
    // Carries the table name as well, since an automatic index name no longer tells which table it
    // belongs to.
    linhasDe(db, QStringLiteral("segmento"),
             QStringLiteral("SELECT S.RDB$INDEX_NAME, I.RDB$RELATION_NAME, S.RDB$FIELD_NAME, S.RDB$FIELD_POSITION FROM RDB$INDEX_SEGMENTS S "
                            "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"),
             m);
    // The LEFT JOIN keeps primary keys and unique constraints, which have no row in
    // RDB$REF_CONSTRAINTS and show 0 in its columns. NOT NULL is handled by the next query.
    linhasDe(db, QStringLiteral("restricao"),
             QStringLiteral("SELECT C.RDB$CONSTRAINT_NAME, C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_TYPE, C.RDB$INDEX_NAME, "
                            "R.RDB$CONST_NAME_UQ, R.RDB$UPDATE_RULE, R.RDB$DELETE_RULE FROM RDB$RELATION_CONSTRAINTS C "
                            "LEFT JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                            "WHERE C.RDB$CONSTRAINT_TYPE <> 'NOT NULL'"),
             m);
    // For a NOT NULL constraint the engine keeps the column's name in RDB$TRIGGER_NAME, so each
    // line reads table and column.
    linhasDe(db, QStringLiteral("nao-nulo"),
             QStringLiteral("SELECT C.RDB$RELATION_NAME, K.RDB$TRIGGER_NAME FROM RDB$RELATION_CONSTRAINTS C "
                            "JOIN RDB$CHECK_CONSTRAINTS K ON K.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                            "WHERE C.RDB$CONSTRAINT_TYPE = 'NOT NULL'"),
             m);
    // The inner join drops the NOT NULL entries, whose RDB$TRIGGER_NAME is no trigger. A check
    // enforced by several triggers gives a line for each.
    linhasDe(db, QStringLiteral("verificacao"),
             QStringLiteral("SELECT K.RDB$CONSTRAINT_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_SOURCE "
                            "FROM RDB$CHECK_CONSTRAINTS K JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = K.RDB$TRIGGER_NAME"),
             m);
    linhasDe(db, QStringLiteral("procedimento"),
             QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_TYPE, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             m);
    linhasDe(db, QStringLiteral("parametro"),
             QStringLiteral("SELECT P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, "
                            "P.RDB$DEFAULT_SOURCE, P.RDB$NULL_FLAG, P.RDB$PARAMETER_MECHANISM, %1 FROM RDB$PROCEDURE_PARAMETERS P "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0")
                 .arg(QLatin1String(TipoCampo)),
             m);
    // Covers functions written in SQL, which have a source, and external ones, which have a module
    // and an entry point; the part that does not apply reads 0.
    linhasDe(db, QStringLiteral("funcao"),
             QStringLiteral("SELECT RDB$FUNCTION_NAME, RDB$FUNCTION_SOURCE, RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$RETURN_ARGUMENT "
                            "FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             m);
    // The LEFT JOIN keeps arguments that have no entry in RDB$FIELDS.
    linhasDe(db, QStringLiteral("argumento"),
             QStringLiteral("SELECT A.RDB$FUNCTION_NAME, A.RDB$ARGUMENT_NAME, A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM, "
                            "A.RDB$DEFAULT_SOURCE, A.RDB$NULL_FLAG, %1 FROM RDB$FUNCTION_ARGUMENTS A "
                            "LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE WHERE COALESCE(A.RDB$SYSTEM_FLAG, 0) = 0")
                 .arg(QLatin1String(TipoCampo)),
             m);
    // Triggers the engine makes for check constraints carry a system flag and stay out of this
    // list; the verificacao lines hold them.
    linhasDe(db, QStringLiteral("gatilho"),
             QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, "
                            "RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
             m);
    // Counters made while the program runs (SEQ_SYSID_n) belong to the data, not to the schema.
    linhasDe(db, QStringLiteral("sequencia"),
             QStringLiteral("SELECT RDB$GENERATOR_NAME, RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT FROM RDB$GENERATORS "
                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$GENERATOR_NAME NOT STARTING WITH 'SEQ_SYSID_'"),
             m);
    // Named domains only: the RDB$ ones were made for single columns or parameters, whose own
    // lines already give the type.
    linhasDe(db, QStringLiteral("dominio"),
             QStringLiteral("SELECT F.RDB$FIELD_NAME, %1 FROM RDB$FIELDS F WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 "
                            "AND F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$'")
                 .arg(QLatin1String(TipoCampo)),
             m);
    linhasDe(db, QStringLiteral("excecao"),
             QStringLiteral("SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), m);
    linhasDe(db, QStringLiteral("papel"), QStringLiteral("SELECT RDB$ROLE_NAME FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), m);
    // Leaves out rights on system tables, and on the same run-time counters as the sequence query.
    linhasDe(db, QStringLiteral("permissao"),
             QStringLiteral("SELECT RDB$USER, RDB$GRANTOR, RDB$PRIVILEGE, RDB$GRANT_OPTION, RDB$RELATION_NAME, RDB$FIELD_NAME, "
                            "RDB$USER_TYPE, RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
                            "AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$' "
                            "AND RDB$RELATION_NAME NOT STARTING WITH 'SEQ_SYSID_'"),
             m);
    // The queries set no order, and the system tables may return rows differently in two
    // databases.
    m.sort();
    return m;
}

// Lists the columns of each table, views left out, in their declared order.
QMap<QString, QStringList> colunasDasTabelas(QSqlDatabase& db)
{
    QMap<QString, QStringList> c;
    consulta(db, QStringLiteral("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS RF "
                                "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                                "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                                "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"),
             [&](const QSqlQuery& q) { c[q.value(0).toString().trimmed()] << q.value(1).toString().trimmed(); });
    return c;
}

// Reads exactly the columns it is given, not those the database has now. Columns added since the
// map was taken are ignored, while a table or column that no longer exists makes the query throw.
QMap<QString, QStringList> linhas(QSqlDatabase& db, const QMap<QString, QStringList>& colunas)
{
    QMap<QString, QStringList> r;
    for (auto it = colunas.cbegin(); it != colunas.cend(); ++it) {
        // Creates the entry even for a table with no rows, so an empty table is present with an
        // empty list.
        QStringList& l = r[it.key()];
        consulta(db, QStringLiteral("SELECT %1 FROM %2").arg(it.value().join(QStringLiteral(", ")), it.key()), [&](const QSqlQuery& q) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) c << texto(q.value(i));
            l << c.join(QLatin1Char('|'));
        });
        // Sorted because the query has no order; rows compare by content, not by position.
        l.sort();
    }
    return r;
}

// Gives an empty text when both lists hold the same lines. With a = A, B and b = B, C the result
// is "- A" and "+ C". Order does not matter, and neither does how often a line occurs: A, A
// against A shows nothing.
QString diferencas(const QStringList& a, const QStringList& b)
{
    const QSet<QString> sa(a.cbegin(), a.cend()), sb(b.cbegin(), b.cend());
    QStringList d;
    for (const QString& s : a)
        if (!sb.contains(s)) d << QStringLiteral("- ") + s;
    for (const QString& s : b)
        if (!sa.contains(s)) d << QStringLiteral("+ ") + s;
    // Keeps the first 400 lines. Those missing from b come first, so a long run of them can push
    // the "+" lines out.
    return d.mid(0, 400).join(QLatin1Char('\n'));
}

} // namespace EsquemaTeste
