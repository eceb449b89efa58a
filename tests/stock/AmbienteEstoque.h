#pragma once
// A test database with the product data module on it, parameters and small helpers to create
// products, code types, groups and users.

#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QSqlQuery>

struct AmbienteEstoque : AmbienteFramework {
    AmbienteEstoque();
    ~AmbienteEstoque();
    TdmEST* est = nullptr;

    void parametro(const QString& chave, const QString& valor) { sys.MudaValorParametro(chave, valor); }
    // A code type; flags "S"/"N".
    int tipoCodigo(const QString& nome, const QString& obrigatorio = QStringLiteral("N"),
                   const QString& repeteCodigo = QStringLiteral("S"), const QString& repeteConteudo = QStringLiteral("S"));
    // A product straight into the table; returns its id.
    int mercadoria(const QString& descricao, double precoVenda = 0, double precoCusto = 0, int grupo = 0, int subgrupo = 0);
    void codigo(int idMercadoria, int tipo, const QString& codigo, const QString& prefixo = QString(),
                const QString& sufixo = QString());
    int grupo(const QString& nome);
    int subgrupo(const QString& nome, double markup = 0);
    QVariant valor(const QString& sql, const QVariantList& valores = {}) { return valorSql(banco.db(), sql, valores); }
    void executa(const QString& sql, const QVariantList& valores = {}) { executaSql(banco.db(), sql, valores); }
};
