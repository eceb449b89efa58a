#pragma once
// The per-item figures every NF-e / NFC-e composer works out the same way — the main program's
// NF-e and the sale's NFC-e (documents for the command monitor) and the point of sale's NFC-e
// (through the engine): an item's share of the note's discount, freight and other expenses, its
// approximate taxes and its ICMS. Amounts in cents, a tie going to the even cent; the running sums
// never pass the note's value and the last item takes what is left, so the items always add up to
// the note's totals (the authority refuses a note whose items do not).

// Rounded to cents, a tie to the even cent.
double ArredondaNFe(double valor);

// An item's share of `total` in the proportion `peso` / `base` (the item's gross value over the
// note's goods, or the item's own discount over the sum of the items' discounts), rounded to
// cents. `dado` is the running sum of the shares given so far (updated): it never passes `total`,
// and the last item takes what is left.
double ParteDescontoNFe(double total, double base, double peso, bool ultimo, double& dado);

struct ParteItemNFe {
    double desconto = 0, frete = 0, outras = 0;
};

// The shares, item by item in the note's order.
class RateioItensNFe {
public:
    struct Totais {
        double mercadorias = 0, desconto = 0, frete = 0, outras = 0;
    };
    // `nota`: the note's values (the discount's base and every remainder); `proporcao`: the values
    // the freight and other-expenses ratios are taken from (the movement's; usually the same).
    RateioItensNFe(const Totais& nota, const Totais& proporcao) : m_nota(nota), m_proporcao(proporcao) {}
    ParteItemNFe proximo(double bruto, bool ultimo);

private:
    Totais m_nota, m_proporcao;
    double m_desconto = 0, m_frete = 0, m_outras = 0;
};

// The approximate taxes of an item: the IBPT rate over its value less its discount (not rounded:
// the note's sum is).
double TributoAproximadoNFe(double aliquota, double bruto, double desconto);

// A destination-state tax of an interstate consumer sale (FCP): the rate over the item's value
// less its discount plus its other expenses (not rounded: the note's sum is).
double ImpostoDestinoNFe(double aliquota, double bruto, const ParteItemNFe& parte);

// A tax at a rate over a base, rounded to cents.
double ImpostoNFe(double base, double aliquota);
