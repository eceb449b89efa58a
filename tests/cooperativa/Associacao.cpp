/*
 * Builds the starting data the cooperative tests count on, inserting rows directly in the order
 * they depend on each other: branch and bank, members, quota groups, then vehicles. The ids are
 * kept in the fields so that tests can refer to members and vehicles without knowing their
 * numbers. Changing a value, date or group here alters the quotas and totals the tests expect.
 */
#include "tests/cooperativa/Associacao.h"

Associacao::Associacao(BancoTeste::Modo modo) : a(modo)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (90, 'COOPERATIVA DE PROTECAO VEICULAR')"));
    // Points the system's branch parameter at the row just inserted.
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("90"));
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'BANCO DO BRASIL', '001')"), {Banco});
    ana = a.cliente(QStringLiteral("ANA ASSOCIADA"));
    bruno = a.cliente(QStringLiteral("BRUNO ASSOCIADO"));
    carla = a.cliente(QStringLiteral("CARLA ASSOCIADA"));
    for (int id : {ana, bruno, carla})
        a.executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, DIAVENCIMENTO, CODBANCO) VALUES (?, '10', ?)"), {id, Banco});
    // The value bands decide the quotas: vehicles from 5000 to 9000 fall in the first group with
    // 1, and C2 at 30000 falls in the second with 3.
    a.executa(QStringLiteral("INSERT INTO COP_GRUPOVEICULO (CODGRUVEICULO, NOME, VALORREFERENCIAI, VALORREFERENCIA, COTAS, VALORMENSALIDADE) "
                             "VALUES (1, 'ATE 10 MIL', 0, 10000, 1, 50)"));
    a.executa(QStringLiteral("INSERT INTO COP_GRUPOVEICULO (CODGRUVEICULO, NOME, VALORREFERENCIAI, VALORREFERENCIA, COTAS, VALORMENSALIDADE) "
                             "VALUES (2, '20 A 40 MIL', 20000, 40000, 3, 120)"));
    a1 = veiculo(ana, QStringLiteral("AAA1111"), QStringLiteral("5000"), QDate(2020, 1, 10));
    b1 = veiculo(bruno, QStringLiteral("BBB1111"), QStringLiteral("8000"), QDate(2020, 2, 1));
    b2 = veiculo(bruno, QStringLiteral("BBB2222"), QStringLiteral("9000"), QDate(2021, 3, 1));
    c1 = veiculo(carla, QStringLiteral("CCC1111"), QStringLiteral("7000"), QDate(2020, 5, 1), QDate(2024, 6, 15));
    c2 = veiculo(carla, QStringLiteral("CCC2222"), QStringLiteral("30000"), QDate(2020, 5, 1));
    // No reactivation date is given, so the record stays open and C2 counts as out.
    a.executa(QStringLiteral("INSERT INTO COP_VEICULO_FORA_RATEIO (CODVEICULO, DTINATIVADO, HRINATIVADO, USR_INATIVACAO) "
                             "VALUES (?, '2024-01-01', '08:00:00', 1)"),
              {c2});
}

int Associacao::veiculo(int idCliFor, const QString& placa, const QString& valor, const QDate& adesao, const QDate& saida,
                         const QString& agregado)
{
    const int id = a.sys.NovoCodigo(QStringLiteral("CODVEICULO"));
    // An invalid exit date is stored as a typed NULL, meaning the vehicle has not left.
    a.executa(QStringLiteral("INSERT INTO COP_VEICULO (CODVEICULO, ID_CLIFOR, PLACA, VALOR, VALORAGREGADO, DTADESAO, DTSAIDA) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {id, idCliFor, placa, valor, agregado, adesao, saida.isValid() ? QVariant(saida) : QVariant(QMetaType(QMetaType::QDate))});
    return id;
}
