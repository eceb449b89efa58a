#pragma once
// Sample documents for the writer tests: realistic, complete and valid for the published schema.

#include "fiscal/nfe/codes/Enumeracoes.h"
#include "fiscal/nfe/document/NFe.h"

#include <initializer_list>

namespace amostras {

// Sets the time zone to a fixed "-03:00" so written date-times do not depend on the machine.
void fixaFusoHorario();

// Emitter, header and closing groups of an NF-e (model 55, layout 4.00, normal regime, São Paulo).
void cabecalhoNFe(nfe::TNFe& nfe);
// Appends an item with the given ICMS situation (normal regime) and the values that situation needs.
nfe::TDetCollectionItem& itemCST(nfe::TNFe& nfe, nfe::TCSTICMS cst);
// Appends an item with the given CSOSN (simple regime) and the values it needs.
nfe::TDetCollectionItem& itemCSOSN(nfe::TNFe& nfe, nfe::TCSOSN csosn);

// A complete NF-e: one item per normal-regime ICMS situation, IPI, II with an import declaration,
// PIS/COFINS variants and ST, DIFAL, an export item, a service item (ISSQN), references, pick-up
// and delivery places, transport with volumes and seals, billing with instalments, several
// payments, additional information, export, purchase and technical responsible.
void nfeCompleta(nfe::TNFe& nfe);
// An NFC-e (model 65) of a simple-regime issuer: one item per CSOSN, cash, card and PIX payments.
void nfceSimples(nfe::TNFe& nfe);
// Fills the signature with placeholder Base64 values (the schema requires the element).
void assinaturaFicticia(nfe::TNFe& nfe);

} // namespace amostras
