#pragma once
// "Relação Contratos": the contracts of the customers with installed software, one group per
// customer with its trade name, name and e-mail, each contract with its dates, type, slip kind,
// value, cost and adjustment data, and the value accumulated within the customer; with the totals,
// the number of customers, the value, the cost and the balance.

#include "platform/report/Definicao.h"
#include "platform/report/FonteDados.h"

#include <memory>

namespace RelacaoContratos {

enum class Ordem { Nome, NomeFantasia, Valor };

struct Filtro {
    int tipoContrato = 0;          // 0 = every type
    int categoria = 0;             // 0 = every category
    Ordem ordem = Ordem::NomeFantasia;
    bool softwareVersao = false;   // the software and version in place of the adjustment columns
    bool totalizar = true;
};

struct Dados {
    // NOME, NOMEFANTASIA, EMAIL, DTINI, DTFIM, TCONTRATO, TIPOCONTRATO, VALOR, CUSTO, DTREAJUSTE,
    // INDICE, SOFTWARE2, VLRACUM (the value summed over the customer's contracts so far)
    std::shared_ptr<Relatorio::TabelaMemoria> linhas;
    int clientes = 0;
};

// Only installed software still active counts; the contract customers' category (SF_CATEGORIA)
// lists active contracts only, any other choice inactive ones too.
Dados Carrega(const Filtro& f);

Relatorio::Definicao Definicao(const Dados& d, const Filtro& f);

} // namespace RelacaoContratos
