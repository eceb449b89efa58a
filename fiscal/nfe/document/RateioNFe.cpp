/*
 * Works out each item's share of the note's discount, freight and other expenses, plus the item's
 * taxes. Shares are computed one item at a time: the running sums carry from call to call, so
 * items must be given once, in order, with only the last flagged as such. The tax functions hold
 * no state.
 */
#include "fiscal/nfe/document/RateioNFe.h"

#include "platform/core/Arredondamento.h"

#include <cmath>

double ArredondaNFe(double v) { return ArredondaDecimal(v, 2, Desempate::Par); }

double ParteDescontoNFe(double total, double base, double peso, bool ultimo, double& dado)
{
    if (total <= 0 || base <= 0) return 0;
    double parte = ArredondaNFe(total * peso / base);
    if (parte <= 0 && !ultimo) return 0;
    dado += parte;
    // The sum is capped first, then topped up on the last item. Sharing 1.00 over three equal
    // items gives 0.33, 0.33 and 0.34; sharing 0.02 gives 0.01, 0.01 and 0.00.
    if (total < dado) {
        parte -= dado - total;
        dado = total;
    } else if (total > dado && ultimo) {
        parte += total - dado;
        dado = total;
    }
    return ArredondaNFe(parte);
}

ParteItemNFe RateioItensNFe::proximo(double bruto, bool ultimo)
{
    ParteItemNFe p;
    p.desconto = ParteDescontoNFe(m_nota.desconto, m_nota.mercadorias, bruto, ultimo, m_desconto);
    const auto razao = [this](double valor) {
        return valor > 0 && m_proporcao.mercadorias > 0 ? valor / m_proporcao.mercadorias : 0.0;
    };
    p.frete = ArredondaNFe(bruto * razao(m_proporcao.frete));
    p.outras = ArredondaNFe(bruto * razao(m_proporcao.outras));
    if (ultimo) {
        p.frete = ArredondaNFe(m_nota.frete - m_frete);
        p.outras = ArredondaNFe(m_nota.outras - m_outras);
    }
    m_frete += p.frete;
    m_outras += p.outras;
    return p;
}

double TributoAproximadoNFe(double aliquota, double bruto, double desconto) { return aliquota * (bruto - desconto) / 100.0; }

double ImpostoDestinoNFe(double aliquota, double bruto, const ParteItemNFe& parte)
{
    return aliquota * (bruto - parte.desconto + parte.outras) / 100.0;
}

double ImpostoNFe(double base, double aliquota) { return ArredondaNFe(base * aliquota / 100.0); }
