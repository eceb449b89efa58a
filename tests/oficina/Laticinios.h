#pragma once
// A dairy: suppliers with their supplier number, price per litre and route (customer category),
// their deliveries put straight into the table, and the settings the closing's payables take.

#include "tests/finance/dados/AmbienteFinanceiro.h"

struct Laticinios {
    AmbienteFinanceiro a;
    int tipoLeite = 0;
    static constexpr int RotaNorte = 1, RotaSul = 2, Banco = 9, Plano = 41, Centro = 31, Moeda = 1, Documento = 3;

    explicit Laticinios(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    int fornecedor(const QString& nome, int matricula, const char* preco, int rota = RotaNorte);
    void entrega(int idCliFor, const QDate& dia, const char* litros);
    QString texto(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
    int numero(const QString& sql, const QVariantList& v = {}) { return a.valor(sql, v).toInt(); }
};
