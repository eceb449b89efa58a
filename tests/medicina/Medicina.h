#pragma once
// An occupational-medicine firm: plans with their revenue accounts, the cost centres and accounts
// of fees and exams, two collecting banks, the parameters of the billing, and helpers that put
// contracts straight into the tables and write billing files into a temporary folder.

#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "verticals/occupational/dmTRB.h"

#include <QDate>
#include <QTemporaryDir>

struct Medicina {
    AmbienteFinanceiro a;
    TdmTRB trb;
    QTemporaryDir pasta;
    static constexpr int Banco = 104, OutroBanco = 237, CentroMensal = 31, CentroExame = 32, PlanoBasico = 1, PlanoCompleto = 2,
                         ContaBasico = 120, ContaCompleto = 121, ContaExame = 130, Documento = 11, Moeda = 1;

    explicit Medicina(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    struct Contrato {
        const char* numero = "000100";
        int plano = PlanoBasico, banco = Banco, dia = 10, tipoValor = 1;
    };
    // A customer with its contract.
    int cliente(const QString& nome, const Contrato& c);
    // A file of these lines (Windows-1252, CR LF) in the temporary folder.
    QString arquivo(const QString& nome, const QStringList& linhas);
    QString texto(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
    int numero(const QString& sql, const QVariantList& v = {}) { return a.valor(sql, v).toInt(); }
};
