#pragma once
// A test database with the product, movement and note-kind modules on it, a signed-in seller,
// and helpers that put customers, products, kinds, notes and instalments into the tables.

#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QDate>

struct AmbienteVenda : AmbienteFramework {
    explicit AmbienteVenda(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    ~AmbienteVenda();
    TdmEST* est = nullptr;
    TdmENS* ens = nullptr;
    TdmVND* vnd = nullptr;
    int usuario = 0;   // the signed-in seller (profile 1)

    QSqlDatabase& db() { return banco.db(); }
    void parametro(const QString& chave, const QString& valor) { sys.MudaValorParametro(chave, valor); }
    QVariant valor(const QString& sql, const QVariantList& valores = {}) { return valorSql(db(), sql, valores); }
    QString texto(const QString& sql, const QVariantList& valores = {}) { return valor(sql, valores).toString().trimmed(); }
    void executa(const QString& sql, const QVariantList& valores = {}) { executaSql(db(), sql, valores); }

    // A customer with a credit limit (0 = none).
    int cliente(const QString& nome, double limite = 0);
    // A product with its sale price and an initial balance (an adjustment line), optionally a barcode.
    int mercadoria(const QString& descricao, double preco, double saldo = 0, const QString& codigoBarras = QString());
    // A note kind: a sale kind (stock, grades and instalments "S") or a quote kind (all "N").
    int tipoNota(const QString& nome, bool orcamento = false);
    // A sale note straight into the tables with a value, open unless closed.
    int nota(int tipo, int idCliFor, double valorNota, const QString& status = QString());
    // The note stored last (the stock adjustment movements left out).
    int ultimaNota();
    // A receivable of a note.
    int conta(int idCliFor, int idMovimento, double valor, const QDate& pagamento = QDate());
    double saldo(int idMercadoria)
    {
        return valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria}).toDouble();
    }
    // A goods line straight into the table.
    void item(int idMovimento, int idMercadoria, double quantidade, double preco);
    int tipoCodigoBarras = 0;
    int gradeUnica = 0;
};

// F7 ("Pré-Venda") opens the sale list; its "&Novo" goes on to the new note the next script waits
// for. Queued right before that script.
void NovaNotaPelaLista(DialogosRoteiro& dialogos);
