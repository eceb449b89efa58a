#pragma once
// A carrier's database for the freight tests: an owner (natural person with dependents), a
// shipper and a recipient, INSS and IRRF with their brackets, the accounts' defaults, and helpers
// that build a freight.

#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "verticals/freight/DadosFrete.h"

struct Transportadora {
    AmbienteFinanceiro a;
    int dono = 0, remetente = 0, destinatario = 0, cavalo = 0, condicao = 5;
    static constexpr int Inss = 1, Irrf = 2, Iss = 3, Sest = 4;
    static constexpr int PlanoFrete = 41, PlanoPedagio = 42, PlanoDescarga = 43, PlanoFreteRc = 51, PlanoPedagioRc = 52,
                         PlanoDescargaRc = 53, Centro = 21;

    explicit Transportadora(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    Frete::Frete frete(const QDate& data, const char* valor);
    QString texto(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
};
