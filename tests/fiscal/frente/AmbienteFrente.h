#pragma once
// A fresh database with the customer, product and fiscal-printer data modules, a stand-in front
// end's database (a second Firebird file holding only the tables and procedures the exchange
// reads and writes) and folders for the exchange files.

#include "fiscal/ecf/dmECF.h"
#include "stock/dmEST.h"
#include "tests/registers/AmbienteClientes.h"

#include <QDir>
#include <QTemporaryDir>

struct AmbienteFrente {
    AmbienteFrente();
    ~AmbienteFrente();
    AmbienteClientes cli;
    AmbienteFramework& amb = cli.amb;
    TdmEST* est = nullptr;
    TdmECF* ecf = nullptr;
    QTemporaryDir pastas;

    void parametro(const QString& chave, const QString& valor) { amb.sys.MudaValorParametro(chave, valor); }
    void executa(const QString& sql, const QVariantList& v = {}) { executaSql(amb.banco.db(), sql, v); }
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return valorSql(amb.banco.db(), sql, v); }
    // A folder under the test's temporary folder, created.
    QString pasta(const QString& nome);
    // The Chart stand-in database (created on the first call); its path.
    QString bancoChart();
    QVariant valorChart(const QString& sql, const QVariantList& v = {});
    void executaChart(const QString& sql, const QVariantList& v = {});
    // The Digisat stand-in database (created on the first call); its path.
    QString bancoDigisat();
    QVariant valorDigisat(const QString& sql, const QVariantList& v = {});
    void executaDigisat(const QString& sql, const QVariantList& v = {});
    // A fiscal printer row.
    int impressora(const QString& nome, const QString& identificacao, const QString& recepcao, const QString& ativo = QStringLiteral("S"));
    // A customer with its address, phone and documents; returns its id.
    int cliente(const QString& nome, const QString& pessoa, const QString& documento, const QString& cidade, const QString& uf);
    // A product for resale (classification "V"), active; returns its id.
    int mercadoria(const QString& descricao, double preco, double saldo = 0, const QString& classificacao = QStringLiteral("V"),
                   int ativo = 1);
    // Lines of a Windows-1252 CR LF file (the line ends checked).
    static QStringList linhas(const QString& arquivo);

private:
    QString m_chart, m_digisat;
    QSqlDatabase m_dbChart, m_dbDigisat;
    QSqlDatabase criaBanco(const QString& arquivo, const char* esquema, const QString& conexao);
};
