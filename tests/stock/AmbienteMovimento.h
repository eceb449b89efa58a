#pragma once
// The stock fixture with the movement data module: note kinds, movements and lines written
// straight into the tables, and the balances read back.

#include "stock/dmENS.h"
#include "tests/stock/AmbienteEstoque.h"

struct AmbienteMovimento : AmbienteEstoque {
    AmbienteMovimento();
    ~AmbienteMovimento();
    TdmENS* ens = nullptr;
    TdmVND* vnd = nullptr;

    int tipoNota(const QString& nome, const QString& baixaSaldo, const QString& baixaGrade, const QString& geraParcela,
                 const QString& modulo = QStringLiteral("V"));
    int grade(const QString& nome);
    // A movement of a family (TIPO) and kind; returns its id (or uses `id` when given).
    int movimento(const QString& tipo, int tipoNota, int id = 0, const QString& status = QString(), int idCliFor = 0);
    int item(int idMovimento, int idMercadoria, double quantidade, int grade = 0, const QString& tipo = QStringLiteral("M"));
    double saldo(int idMercadoria) { return valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                                  {idMercadoria}).toDouble(); }
    double saldoGrade(int idMercadoria, int grade)
    {
        return valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIAGRADE WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                     {idMercadoria, grade})
            .toDouble();
    }
    void linhaGrade(int idMercadoria, int grade, double saldo = 0);
    // The product-month outflow and purchase sums the database keeps that differ from the lines
    // summed anew as the purchase suggestion always summed them ("" when they all agree).
    QString saidasDoMesDivergentes();
};
