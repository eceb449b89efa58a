#pragma once
// A cooperative's database for the cooperative tests: three members with five vehicles, the
// vehicle groups that give their quotas, and helpers that put vehicles and claims straight into
// the tables.
//
//   ANA    A1  5.000,00  1 quota  adhesion 10/01/2020
//   BRUNO  B1  8.000,00  1 quota  adhesion 01/02/2020
//          B2  9.000,00  1 quota  adhesion 01/03/2021
//   CARLA  C1  7.000,00  1 quota  adhesion 01/05/2020, left 15/06/2024
//          C2 30.000,00  3 quotas adhesion 01/05/2020, out of apportionment since 01/01/2024

#include "tests/finance/dados/AmbienteFinanceiro.h"

struct Associacao {
    AmbienteFinanceiro a;
    int ana = 0, bruno = 0, carla = 0;
    int a1 = 0, b1 = 0, b2 = 0, c1 = 0, c2 = 0;
    static constexpr int Banco = 7;

    explicit Associacao(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    int veiculo(int idCliFor, const QString& placa, const QString& valor, const QDate& adesao, const QDate& saida = QDate(),
                const QString& agregado = QStringLiteral("0"));
    QString texto(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
};
