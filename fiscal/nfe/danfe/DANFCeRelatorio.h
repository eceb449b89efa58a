#pragma once
// The DANFC-e (consumer receipt of an NFC-e) on paper of the configured roll width, as a report:
// preview, printer or PDF; and the receipt of a cancelled NFC-e.

#include "fiscal/nfe/danfe/DANFEClass.h"
#include "platform/report/Definicao.h"

namespace nfe::danfe {

class TFisNFeDANFCeRelatorio : public TFisNFeDANFCEClass {
public:
    int TamanhoLogoHeight = 50;
    int TamanhoLogoWidth = 77;
    Relatorio::Fonte FonteLinhaItem = fonteItem();

    QString NomeClasse() const override { return QStringLiteral("TFisNFeDANFCeRelatorio"); }

    void ImprimirDANFE(const TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* nfe = nullptr) override;
    void ImprimirDANFECancelado(const TNFe* nfe = nullptr) override;
    void ImprimirEVENTO(const TNFe* nfe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* nfe = nullptr) override;

    // The report of one document: the sale receipt (with or without items) or the cancellation.
    Relatorio::Definicao Venda(const TNFe& nfe, bool resumido) const;
    Relatorio::Definicao Cancelamento(const TNFe& nfe) const;
    // The paper width in millimetres (LarguraBobina pixels at 96 per inch, rounded).
    int LarguraPapelMm() const;

private:
    static Relatorio::Fonte fonteItem();
    enum class Saida { Impressora, PDF };
    void Imprime(const TNFe* nfe, bool cancelamento, bool resumido, Saida saida);
    Relatorio::Papel Papel() const;
};

} // namespace nfe::danfe
