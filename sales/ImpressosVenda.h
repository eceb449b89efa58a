#pragma once
// The small printouts of a sale: the security-code label of a gift-card sale (EPL2 commands for
// the label printer on LPT1), the promotional coupons of a sales campaign, the satisfaction survey
// and the reconciliation of a quote with what was sold from it.

#include "platform/core/Currency.h"
#include "sales/DocumentosVenda.h"
#include "sales/ImpressoVenda.h"

#include <QStringList>

class TformVendaImpVenda;

// The label's EPL2 command lines (each sent with CR LF), X and Y the left and top offsets in dots.
QStringList EtiquetaCodigoSeguranca(int x, int y, const QString& codigo, const CabecalhoNota& nota);

// The coupons earned by the sale: one block of 20 lines per coupon (margin included), and the
// receipt printer's lines of each coupon.
struct CuponsPromocionais {
    int quantidade = 0;
    QStringList linhas;
    QStringList recibo;
};
CuponsPromocionais MontaCuponsPromocionais(const CabecalhoNota& nota, Currency valorCampanha, const QString& campanha,
                                           const QString& margem);

// The survey's 21 lines.
QStringList MontaPesquisa(const QString& numero, const QString& empresa);

// The writers of the sale print form.
ImpressoVenda ImprimeCodigoSeguranca(TformVendaImpVenda& form);
ImpressoVenda ImprimeCupomPromocional(TformVendaImpVenda& form);
ImpressoVenda ImprimePesquisa(TformVendaImpVenda& form);
ImpressoVenda ImprimeConciliacaoPedido(TformVendaImpVenda& form);
