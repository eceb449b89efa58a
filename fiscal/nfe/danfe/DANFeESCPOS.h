#pragma once
// The DANFC-e, the event receipt and the voiding receipt on a thermal receipt printer: lines in the
// printer component's tag language, printed through it as ESC/POS.

#include "fiscal/nfe/danfe/DANFEClass.h"
#include "platform/devices/PosPrinter.h"

namespace nfe::danfe {

class TFisNFeDANFeESCPOS : public TFisNFeDANFCEClass {
public:
    TFisPosPrinter* PosPrinter = nullptr;
    bool SuportaCondensado = true;

    QString NomeClasse() const override { return QStringLiteral("TFisNFeDANFeESCPOS"); }
    void ImprimirDANFE(const TNFe* nfe = nullptr) override;
    void ImprimirDANFECancelado(const TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* nfe = nullptr) override;
    void ImprimirEVENTO(const TNFe* nfe = nullptr) override;
    void ImprimirINUTILIZACAO(const TNFe* nfe = nullptr) override;

private:
    int W() const;
    QString C() const { return SuportaCondensado ? QStringLiteral("<c>") : QString(); }
    bool ModoPaginaUsavel() const;
    void Linha(const QString& l) { PosPrinter->Buffer << l; }
    void Cabecalho(const TNFe& nfe);
    void Consumidor(const TNFe& nfe, int largura);
    void NumeroProtocolo(const TNFe& nfe, int largura, bool lateral);
    QString MensagemAmbiente(const TNFe& nfe, QChar preenche, bool meiaLargura) const;
    void QRCode(const QString& texto);
    void Rodape();
    void ReciboEvento(const TNFe* nfe);
    TFisPosPrinter& Impressora() const;
};

} // namespace nfe::danfe
