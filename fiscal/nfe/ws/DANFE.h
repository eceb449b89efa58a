#pragma once
// What the engine needs of a DANFE / DANFC-e printing component (the printouts themselves are the
// printing layer's): the engine and its component are linked both ways.

#include "fiscal/nfe/codes/Enumeracoes.h"

#include <QString>

namespace nfe {

class TFisNFe;
class NotaFiscal;

class TFisDFeDANFeReport {
public:
    virtual ~TFisDFeDANFeReport();
    TFisNFe* FisNFe() const { return m_fisNFe; }
    virtual TTipoImpressao TipoDANFE() const = 0;
    // With no document: every document of the engine's list.
    virtual void ImprimirDANFE(NotaFiscal* nota = nullptr) = 0;
    // Returns the PDF file written.
    virtual QString ImprimirDANFEPDF(NotaFiscal* nota = nullptr) = 0;
    virtual void ImprimirEVENTO() = 0;
    virtual void ImprimirINUTILIZACAO() = 0;

private:
    friend class TFisNFe;
    TFisNFe* m_fisNFe = nullptr;
};

} // namespace nfe
