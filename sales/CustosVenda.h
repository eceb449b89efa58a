#pragma once
// What a sale note costs and earns, without the window: the note's profit for goods, services and
// in total (net values of the stored note, costs of its goods and outside services, the
// commissions of VW_COMISSAO and the tax percentages ES_IMPOSTO_MERC and ES_ISS_PADRAO), and the
// correction of the cost of one goods line or one outside service.

#include "platform/core/Currency.h"
#include "sales/RecusaVenda.h"

struct LucroNota {
    Currency totalVenda, vendaMerc, vendaServ, servicoExterno, matConsumo;
    Currency custoMerc, custoServ, totalCusto;
    Currency comissaoMerc, comissaoServ, comissao;
    double percImpostoMerc = 0, percImpostoServ = 0;   // the parameters
    Currency impostoMerc, impostoServ, imposto;
    Currency lucroBMerc, lucroLMerc, lucroBServ, lucroLServ, lucro1, lucro2;
    // Percentages of their bases; 0 when the profit or the base is not above 0.
    double pLucroBMerc = 0, pLucroLMerc = 0, pLucroBServ = 0, pLucroLServ = 0, pLucro1 = 0, pLucro2 = 0;
};
LucroNota CalculaLucroNota(int idMovimento);

// The cost price of a goods line, or of an outside service ("Alteração de Pr.Custo somente para
// serviços externos!" for any other service).
RecusaVenda AlteraCustoItem(int idItensMovimento, Currency custo);
RecusaVenda AlteraCustoServico(int idServicoOS, Currency custo);
