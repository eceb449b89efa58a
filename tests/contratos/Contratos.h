#pragma once
// A software house that also keeps technical-assistance contracts: the contract-customer category,
// contract types with their services, cost centres and plans, the collection bank of the slip lot,
// the monitoring service, and helpers that put customers and contracts straight into the tables.

#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QDate>

struct Contratos {
    AmbienteFinanceiro a;
    static constexpr int Categoria = 5, Caixa = 104, Carteira = 7, DocCef = 11, DocCarteira = 12, TipoNota = 3, Condicao = 2,
                         Manutencao = 1, Locacao = 2, Suporte = 3, ServicoManut = 21, ServicoLoc = 22, ServicoMonit = 23,
                         Centro = 31, PlanoManut = 41, PlanoLoc = 42, PlanoMonit = 43, Cfop = 5933, Boleto = 13;

    explicit Contratos(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    // A contract customer (category of contract customers), with an e-mail when given.
    int cliente(const QString& nome, const QString& email = {});
    struct Software {
        int tipo = Manutencao;
        const char* valor = "100.00";
        QDate inicio = QDate(2024, 1, 1), fim = QDate(2025, 12, 31);
        int dia = 10, banco = Caixa, agrupar = 1, ativo = 1;
        int software = 1;
    };
    int contrato(int idCliFor, const Software& s);
    struct Assistencia {
        const char* valor = "150.00";
        QDate inicio = QDate(2024, 1, 1), fim = QDate(2026, 12, 31), ultima = QDate();
        int dia = 10, banco = Caixa, documento = Boleto, tipoVencimento = 1, ativo = 1, boleta = 0;
    };
    int assistencia(int idCliFor, const Assistencia& s);
    QString texto(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
    int numero(const QString& sql, const QVariantList& v = {}) { return a.valor(sql, v).toInt(); }
};
