/*
 * Counts the month steps reached by `hoje` and takes that many monthly amounts off the value.
 */
#include "framework/Depreciacao.h"

Depreciacao CalculaDepreciacao(Currency valor, const QDate& aquisicao, Currency taxaAnual, int tempo, const QDate& hoje)
{
    Depreciacao d;
    d.contabil = valor;
    if (!aquisicao.isValid()) return d;
    const int passos = std::max(tempo, 0) * 12;
    QDate passo = aquisicao;
    int dados = aquisicao <= hoje ? 1 : 0;   // the acquisition itself is step 0
    for (int i = 1; i <= passos; ++i) {
        passo = passo.addMonths(1);
        if (passo <= hoje) ++dados;
    }
    d.fim = passo;
    // Step 0 is not a month taken: bought 10 January, on 15 March three dates count, giving two
    // months.
    d.meses = std::max(dados - 1, 0);
    // 10 per cent on 1200 gives 10 x 1200 / 1200 = 10 a month.
    if (taxaAnual > Currency() && valor > Currency()) d.mensal = taxaAnual * valor / Currency(1200);
    if (taxaAnual > Currency() && d.meses > 0 && hoje <= d.fim) d.doMes = d.mensal;
    if (valor > Currency() && d.mensal > Currency() && d.meses > 0) {
        d.contabil = valor - d.mensal * Currency(d.meses);
        if (d.contabil < Currency()) d.contabil = Currency();
    }
    return d;
}
