// The main address and phones kept beside each record (CLF_CLIFORPRINCIPAL) always agree with the
// lists themselves, whatever writes them: rows added, marked, unmarked, moved to another record,
// renumbered or deleted, one or many in a statement, the record deleted; and an older database's
// records get theirs from the version's data update. The views that read them give what choosing
// again per row gave.
#include "db/ScriptSql.h"
#include "tests/registers/AmbienteClientes.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

QStringList linhasPrincipais(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList r;
    while (q.next()) {
        QStringList partes;
        for (int i = 0; i < q.record().count(); ++i) partes << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString().trimmed());
        r << partes.join(QLatin1Char('/'));
    }
    return r;
}

// Each record's main rows chosen from the lists as they stand (the marked one, else the lowest code).
QStringList principaisEscolhidos(QSqlDatabase& db)
{
    return linhasPrincipais(
        db, QStringLiteral("SELECT C.ID_CLIFOR, "
                           "(SELECT FIRST 1 X.CODCLIFORENDERECO FROM CLF_CLIFORENDERECO X WHERE X.ID_CLIFOR = C.ID_CLIFOR "
                           "ORDER BY X.PRINCIPAL DESC NULLS LAST, X.CODCLIFORENDERECO), "
                           "(SELECT FIRST 1 X.CODTELEFONE FROM CLF_TELEFONE X WHERE X.ID_CLIFOR = C.ID_CLIFOR "
                           "ORDER BY X.PRINCIPAL DESC NULLS LAST, X.CODTELEFONE), "
                           "(SELECT FIRST 1 X.CODTELEFONEJURIDICA FROM CLF_TELEFONEJURIDICA X WHERE X.ID_CLIFOR = C.ID_CLIFOR "
                           "ORDER BY X.PRINCIPAL DESC NULLS LAST, X.CODTELEFONEJURIDICA), "
                           // the views' main phone of both lists and state, chosen again
                           "(SELECT FIRST 1 T.NUMERO FROM VW_TELEFONE T WHERE T.ID_CLIFOR = C.ID_CLIFOR "
                           "ORDER BY T.PRINCIPAL DESC NULLS LAST, T.CODTELEFONE), "
                           "(SELECT FIRST 1 CI.SIGLAESTADO FROM CLF_CLIFORENDERECO E JOIN CLF_CIDADE CI ON CI.CODCIDADE = E.CODCIDADE "
                           "WHERE E.ID_CLIFOR = C.ID_CLIFOR ORDER BY E.PRINCIPAL DESC NULLS LAST, E.CODCLIFORENDERECO) "
                           "FROM CLF_CLIFOR C ORDER BY 1"));
}

// What is kept, and what the views give from it.
QStringList principaisGuardados(QSqlDatabase& db)
{
    return linhasPrincipais(db, QStringLiteral("SELECT C.ID_CLIFOR, P.CODCLIFORENDERECO, P.CODTELEFONE, P.CODTELEFONEJURIDICA, V.NUMERO, V.UF "
                                               "FROM CLF_CLIFOR C LEFT JOIN CLF_CLIFORPRINCIPAL P ON P.ID_CLIFOR = C.ID_CLIFOR "
                                               "JOIN VW_CADCLIFOR V ON V.ID_CLIFOR = C.ID_CLIFOR ORDER BY 1"));
}

// Rows kept for nothing: a record gone, or one without any address or phone.
int principaisSobrando(QSqlDatabase& db)
{
    return valorSql(db, QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFORPRINCIPAL P WHERE NOT EXISTS (SELECT 1 FROM CLF_CLIFOR C "
                                       "WHERE C.ID_CLIFOR = P.ID_CLIFOR) OR (P.CODCLIFORENDERECO IS NULL AND P.CODTELEFONE IS NULL "
                                       "AND P.CODTELEFONEJURIDICA IS NULL)"))
        .toInt();
}

struct CadastrosPrincipais {
    explicit CadastrosPrincipais(AmbienteClientes& a)
        : ana(a.criaCliFor(QStringLiteral("ANA"))), bia(a.criaCliFor(QStringLiteral("BIA"))),
          empresa(a.criaCliFor(QStringLiteral("EMPRESA"), QStringLiteral("C"), QString(), QStringLiteral("J")))
    {
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (9990001, 'LAVRAS', 'MG')"));
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (9990002, 'CUIABA', 'MT')"));
    }
    int ana, bia, empresa;
};

QString enderecoPrincipal(int cod, int id, int cidade, const char* principal)
{
    return QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, CODCIDADE, PRINCIPAL) "
                          "VALUES (%1, %2, 'RUA %1', %3, %4)")
        .arg(cod)
        .arg(id)
        .arg(cidade)
        .arg(QLatin1String(principal));
}

QString telefonePrincipal(const char* tabela, int cod, int id, const char* principal)
{
    const QString chave = QLatin1String(tabela) == QLatin1String("CLF_TELEFONE") ? QStringLiteral("CODTELEFONE")
                                                                                 : QStringLiteral("CODTELEFONEJURIDICA");
    return QStringLiteral("INSERT INTO %1 (%2, ID_CLIFOR, CODTIPO, NUMERO, PRINCIPAL) VALUES (%3, %4, 1, '%3', %5)")
        .arg(QLatin1String(tabela), chave)
        .arg(cod)
        .arg(id)
        .arg(QLatin1String(principal));
}

} // namespace

TEST(PrincipaisCliFor, AcompanhamCadaMudancaDasListas)
{
    AmbienteClientes a;
    const CadastrosPrincipais c(a);
    const int ana = c.ana, bia = c.bia, emp = c.empresa;
    const QString passos[] = {
        enderecoPrincipal(10, ana, 9990001, "0"),
        enderecoPrincipal(11, ana, 9990002, "1"),   // marked: it wins over the lower code
        enderecoPrincipal(12, ana, 9990001, "NULL"),
        QStringLiteral("UPDATE CLF_CLIFORENDERECO SET PRINCIPAL = 0 WHERE CODCLIFORENDERECO = 11"),   // back to the lowest code
        QStringLiteral("UPDATE CLF_CLIFORENDERECO SET ID_CLIFOR = %1 WHERE CODCLIFORENDERECO = 10").arg(bia),   // moved: both records
        QStringLiteral("UPDATE CLF_CLIFORENDERECO SET CODCLIFORENDERECO = 5 WHERE CODCLIFORENDERECO = 11"),    // renumbered
        QStringLiteral("UPDATE CLF_CLIFORENDERECO SET LOGRADOURO = 'RUA NOVA' WHERE CODCLIFORENDERECO = 5"),  // nothing to choose again
        QStringLiteral("DELETE FROM CLF_CLIFORENDERECO WHERE CODCLIFORENDERECO = 5"),
        telefonePrincipal("CLF_TELEFONE", 20, ana, "'N'"),
        telefonePrincipal("CLF_TELEFONE", 21, ana, "'S'"),
        telefonePrincipal("CLF_TELEFONE", 22, ana, "NULL"),
        QStringLiteral("UPDATE CLF_TELEFONE SET PRINCIPAL = 'N' WHERE ID_CLIFOR = %1").arg(ana),   // several rows in one statement
        telefonePrincipal("CLF_TELEFONEJURIDICA", 30, emp, "NULL"),
        telefonePrincipal("CLF_TELEFONEJURIDICA", 31, emp, "'S'"),
        telefonePrincipal("CLF_TELEFONEJURIDICA", 15, ana, "'S'"),   // a person with a company phone left: both lists
        QStringLiteral("UPDATE CLF_TELEFONEJURIDICA SET PRINCIPAL = 'N' WHERE ID_CLIFOR = %1").arg(ana),   // a tie: the lower code
        QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, NUMERO, PRINCIPAL) "
                       "SELECT 40, %1, 1, '40', 'S' FROM RDB$DATABASE UNION ALL SELECT 41, %1, 1, '41', 'S' FROM RDB$DATABASE")
            .arg(bia),
        QStringLiteral("DELETE FROM CLF_TELEFONE WHERE ID_CLIFOR = %1").arg(ana),
        QStringLiteral("DELETE FROM CLF_TELEFONEJURIDICA WHERE ID_CLIFOR = %1").arg(ana),
        QStringLiteral("DELETE FROM CLF_CLIFOR WHERE ID_CLIFOR = %1").arg(bia),   // its lists go with it
    };
    for (const QString& passo : passos) {
        SCOPED_TRACE(passo.toStdString());
        executaSql(a.db(), passo);
        EXPECT_EQ(principaisGuardados(a.db()), principaisEscolhidos(a.db()));
        EXPECT_EQ(principaisSobrando(a.db()), 0);
    }
    // Ana keeps address 12 only; the company its marked phone.
    EXPECT_EQ(principaisGuardados(a.db()), (QStringList{QStringLiteral("%1/12/-/-/-/MG").arg(ana), QStringLiteral("%1/-/-/31/31/-").arg(emp)}));
    // The register's view gives the person's main phone from the person's list, the company's from its own.
    EXPECT_EQ(linhasPrincipais(a.db(), QStringLiteral("SELECT ENDERECO, TELEFONE, ESTADO FROM VW_CLIFORENDERECO ORDER BY ID_CLIFOR")),
              (QStringList{QStringLiteral("RUA 12/-/MG"), QStringLiteral("-/31/-")}));
}

// An older database: its lists were written before the main rows were kept; the version's data
// update chooses them (and changes nothing when run again).
TEST(PrincipaisCliFor, AtualizacaoEscolheOsDoBancoAnterior)
{
    AmbienteClientes a;
    const CadastrosPrincipais c(a);
    const char* gatilhos[] = {"TG_CLF_CLIFORENDERECO_PRINC", "TG_CLF_TELEFONE_PRINC", "TG_CLF_TELEFONEJURIDICA_PRINC"};
    for (const char* g : gatilhos) executaSql(a.db(), QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(g)));
    for (const QString& sql : {enderecoPrincipal(10, c.ana, 9990001, "0"), enderecoPrincipal(11, c.ana, 9990002, "1"),
                               enderecoPrincipal(12, c.bia, 9990001, "NULL"), enderecoPrincipal(9, c.bia, 9990002, "0"),
                               telefonePrincipal("CLF_TELEFONE", 20, c.ana, "'N'"), telefonePrincipal("CLF_TELEFONE", 19, c.ana, "NULL"),
                               telefonePrincipal("CLF_TELEFONEJURIDICA", 30, c.empresa, "NULL"),
                               telefonePrincipal("CLF_TELEFONEJURIDICA", 31, c.empresa, "'S'")})
        executaSql(a.db(), sql);
    for (const char* g : gatilhos) executaSql(a.db(), QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(g)));
    ASSERT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFORPRINCIPAL")), 0);

    QFile f(QStringLiteral(":/atualizacoes/0083_clifor_principal.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList comandos = divideScriptSql(QString::fromUtf8(f.readAll()));
    for (int vez = 0; vez < 2; ++vez) {
        for (const QString& sql : comandos) executaSql(a.db(), sql);
        EXPECT_EQ(principaisGuardados(a.db()), principaisEscolhidos(a.db()));
        EXPECT_EQ(principaisGuardados(a.db()), (QStringList{QStringLiteral("%1/11/20/-/20/MT").arg(c.ana), QStringLiteral("%1/9/-/-/-/MT").arg(c.bia),
                                                            QStringLiteral("%1/-/-/31/31/-").arg(c.empresa)}));
    }
}
