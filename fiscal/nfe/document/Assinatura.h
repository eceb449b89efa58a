#pragma once
// The two objects that complete a document: the values of its XML-DSig signature and the
// authorisation protocol. Both belong to a TNFe; the signing step fills the signature, the web
// services (or the reader) fill the protocol, and the writer uses both.

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/Enumeracoes.h"
#include "fiscal/nfe/document/Gerador.h"

#include <QString>

namespace nfe {

class TSignature {
public:
    TGerador Gerador;
    QString URI;              // "#NFe" + the key digits
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;

    // Writes the Signature element (C14N 1.0, RSA-SHA1, enveloped) with the values held; true when
    // no alert was raised. The element is in Gerador.ArquivoFormatoXML.
    bool GerarXML();
    void Assign(const TSignature& origem);
    bool Preenchida() const { return !DigestValue.isEmpty() && !SignatureValue.isEmpty() && !X509Certificate.isEmpty(); }
    bool Vazia() const { return DigestValue.isEmpty() && SignatureValue.isEmpty() && X509Certificate.isEmpty(); }
};

// The authorisation protocol of a document. An empty nProt means "no protocol" throughout the engine.
class TProcNFe {
public:
    TGerador Gerador;
    QString ArquivoNFe;
    QString ArquivoRetConsReci;
    QString ArquivoRetConsSit;
    TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
    QString verAplic;
    QString chNFe;
    TDateTime dhRecbto = 0;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString Versao;
    int cMsg = 0;
    QString xMsg;
    QString XMLNFe;
    QString XMLProtocolo;
};

} // namespace nfe
