#pragma once
// TNFeR: reads the XML of one NF-e or NFC-e (a bare NFe or an authorised nfeProc) into the model.
// Tolerant: only the Id and versao attributes of infNFe are required; a missing element reads empty.

#include "fiscal/nfe/document/NFe.h"
#include "fiscal/nfe/leitura/Leitor.h"

namespace nfe {

class TNFeR {
public:
    explicit TNFeR(TNFe& nfe) : NFe(nfe) {}
    TLeitor Leitor;
    TNFe& NFe;
    // Throws std::runtime_error "Não encontrei o atributo: Id" / "... versao".
    bool LerXml();

private:
    void lerEndereco(TEndereco& e);
    void lerItens(const QString& tudo);
    void lerProduto(TProd& p);
    void lerImposto(TImposto& im);
};

} // namespace nfe
