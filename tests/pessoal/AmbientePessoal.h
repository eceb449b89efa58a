#pragma once
// A fresh database for the staff, time-clock, payroll and asset tests, with helpers that put
// records straight into the tables.

#include "framework/dmGER.h"
#include "platform/core/Currency.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/patrimonio/dmPAT.h"
#include "registers/pessoal/dmUSR.h"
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

// The same with the data modules the staff and asset windows use, and the main window to open them
// from its menu.
struct AmbienteJanelas {
    AmbientePessoal a;
    TdmGER ger;
    TdmCNF cnf;
    TdmCLF clf;
    TdmUSR usr;
    TdmPAT pat;
    PrincipalTeste principal{a.amb};
};
