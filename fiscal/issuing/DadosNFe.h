#pragma once
// Reading the sources of the NF-e / NFC-e document from the database: the note (the fiscal-note
// query of the issuing form), the movement shown, the items with their codes, the emitter, the
// carrier and volumes, the instalments and the recipient state's rates. All statements bind their
// values.

#include "fiscal/issuing/DocumentoNFe.h"

struct OrigemNFe {
    int idNota = 0;               // the movement that carries the fiscal document
    int idMovimento = 0;          // the movement shown (the invoice, or the sale in sale mode)
    bool modoNota = false;
    QStringList chavesReferenciadas;   // the transport window's return keys (invoice mode)
    QList<CupomNFe> cupons;            // the invoice's linked fiscal coupons
    QStringList observacao;            // the transport window's observation
};

// Fills every source of the document. Throws std::runtime_error when the note does not exist.
DadosNFe CarregaDadosNFe(const OrigemNFe& origem);
// The statement that reads a note's items in their order; its values: the code types of the NCM,
// the CEST, the ANP code and the standard code (-1: none), and the note's id.
QString SqlItensNFe();

// The keys of the notes a movement returns (ENS_NOTA_DEVOLUCAO, in their order; blank keys left out).
QStringList ChavesDevolucaoNFe(int idMovimento);

// The carrier as the document uses it (the purchasing module's carrier look-up: CNPJ, NOME,
// INSCRICAOESTADUAL, LOGRADOURO, NUMLOGRADOURO, BAIRRO, CIDADE, ESTADO, RNTC); empty when none.
QVariantMap LeTransportadoraNFe(int codigo);

// The emitter row as the document uses it.
EmitenteNFe CarregaEmitente();
