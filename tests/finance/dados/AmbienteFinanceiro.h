#pragma once
// A test database with the general, accounts and cash data modules on it, and helpers that put
// customers, accounts, instalments, cheques and movements straight into the tables.

#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "tests/support/AmbienteFramework.h"

#include <QDate>

struct AmbienteFinanceiro : AmbienteFramework {
    explicit AmbienteFinanceiro(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado, BancoTeste::Dados dados = BancoTeste::Dados::Vazio);
    ~AmbienteFinanceiro();
    TdmGER* ger = nullptr;
    TdmCNT* cnt = nullptr;
    TdmCXA* cxa = nullptr;

    QSqlDatabase& db() { return banco.db(); }
    void parametro(const QString& chave, const QString& valor) { sys.MudaValorParametro(chave, valor); }
    QVariant valor(const QString& sql, const QVariantList& valores = {}) { return valorSql(db(), sql, valores); }
    void executa(const QString& sql, const QVariantList& valores = {}) { executaSql(db(), sql, valores); }

    int cliente(const QString& nome, const QString& tipo = QStringLiteral("C"));
    int caixa(const QString& nome, int tipo = 1);
    // An instalment ("R"/"P"), open unless a payment date is given.
    int conta(int idCliFor, const QString& tipo, const QString& valor, const QDate& vencimento,
              const QDate& pagamento = QDate(), int idMovimento = 0);
    int cheque(int idCliFor, const QString& numero, const QString& valor, const QString& tipo = QStringLiteral("R"));
    QString texto(const QString& sql, const QVariantList& valores = {}) { return valor(sql, valores).toString().trimmed(); }
    // Per account, date base, day, form, state, collection, class and sign: how many movements
    // and their signed sum, worked out from the movements themselves.
    QStringList saldosDosMovimentos();
    // The same figures as the cash day balances keep them, folded or not.
    QStringList saldosGuardados();
};
