#pragma once
// Links the NF-e engine (TFisNFe) and a printing component both ways: the printouts read the
// engine's document list, event batch and voiding through this object, and the engine's print
// calls (documents, events, voiding) reach the printing component through it.

#include "fiscal/nfe/danfe/DFeReport.h"
#include "fiscal/nfe/danfe/DadosImpressao.h"
#include "fiscal/nfe/ws/DANFE.h"

#include <vector>

namespace nfe {
class TFisNFe;
}

namespace nfe::danfe {

class MotorFisNFe final : public MotorDANFE, public nfe::TFisDFeDANFeReport {
public:
    // Links `motor` and `impressao` to each other through this object (until it is destroyed).
    MotorFisNFe(nfe::TFisNFe& motor, danfe::TFisDFeDANFeReport& impressao);
    ~MotorFisNFe() override;
    MotorFisNFe(const MotorFisNFe&) = delete;
    MotorFisNFe& operator=(const MotorFisNFe&) = delete;

    // The engine as the printouts see it.
    int QuantidadeNotas() const override;
    const TNFe& Nota(int indice) const override;
    const std::vector<EventoImpresso>* Eventos() const override;
    const InutilizacaoImpressa* Inutilizacao() const override;
    QString PegaURLConsultaNFCe(int cUF, TTipoAmbiente tpAmb, double versao) const override;
    QString MontaURLQRCode(const TNFe& nfe) const override;
    QString MontaDadosContingencia(const TNFe& nfe) const override;
    danfe::TFisDFeDANFeReport* DANFE() const override { return &m_impressao; }
    void SetDANFE(danfe::TFisDFeDANFeReport*) override {}

    // The printing component as the engine sees it.
    TTipoImpressao TipoDANFE() const override;
    void ImprimirDANFE(NotaFiscal* nota = nullptr) override;
    QString ImprimirDANFEPDF(NotaFiscal* nota = nullptr) override;
    void ImprimirEVENTO() override;
    void ImprimirINUTILIZACAO() override;

private:
    nfe::TFisNFe& m_motor;
    danfe::TFisDFeDANFeReport& m_impressao;
    mutable std::vector<EventoImpresso> m_eventos;
    mutable InutilizacaoImpressa m_inutilizacao;
};

} // namespace nfe::danfe
