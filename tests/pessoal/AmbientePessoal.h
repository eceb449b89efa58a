#pragma once
// A fresh database for the staff, time-clock, payroll and asset tests, with helpers that put
// records straight into the tables.

#include "platform/core/Currency.h"
#include "tests/support/AmbienteFramework.h"

#include <QTime>

struct AmbientePessoal {
    explicit AmbientePessoal(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado) : amb(modo) {}
    AmbienteFramework amb;

    QSqlDatabase& db() { return amb.banco.db(); }
    void parametro(const QString& chave, const QString& valor) { amb.sys.MudaValorParametro(chave, valor); }
    // A staff member with the usual schedule 08:00-12:00 and 13:00-18:00 (no Saturday).
    int criaFuncionario(const QString& nome, Currency salario = Currency(), Currency abono = Currency());
    void defineHorario(int id, const QString& e1, const QString& s1, const QString& e2, const QString& s2,
                       const QString& es = {}, const QString& ss = {});
    void ponto(int id, const QDate& dia, const QString& hora);
    int criaProDesc(const QString& nome, const QString& tipo, Currency valor = Currency(), Currency fator = Currency(),
                    const QString& incidencia = {});
    int criaCentroCusto(const QString& nome);
    int conta(const QString& sql, const QVariantList& valores = {});
};
