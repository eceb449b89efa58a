#pragma once
// What the printouts read besides the document: the events of the engine's event batch and the
// number voiding with their answers, and the engine itself (its document list, NFC-e addresses and
// contingency data). The engine component fills these; the printouts never change them.

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/Enumeracoes.h"
#include "fiscal/nfe/document/NFe.h"
#include "platform/core/Currency.h"

#include <QString>
#include <vector>

namespace nfe::danfe {

class TFisDFeDANFeReport;

// One event of the batch: its request (infEvento with detEvento) and the authority's answer.
struct EventoImpresso {
    QString Id;                 // "ID" + event type + key + sequence
    QString chNFe;
    QString tpEvento;           // six-digit code ("110110" ...); empty when unknown
    TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
    int cOrgao = 0;
    TDateTime dhEvento = 0;
    int nSeqEvento = 0;
    QString verEvento;
    // detEvento
    QString xCorrecao, xCondUso, xJust, chNFeRef;
    QString destCNPJCPF;
    Currency destvNF, destvICMS, destvST;
    // retEvento
    TTipoAmbiente retTpAmb = TTipoAmbiente::taProducao;
    int cStat = 0;
    QString xMotivo, nProt;
    TDateTime dhRegEvento = 0;

    int GetcOrgao() const;                // cOrgao, or the key's state when it is 0
    QString GetTipoEventoTexto() const { return tpEvento; }
    QString GetDescEvento() const;        // "Carta de Correcao", "Cancelamento" ...
};

// A number-range voiding and its answer (retInutNFe).
struct InutilizacaoImpressa {
    QString Id;
    TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
    int cUF = 0, ano = 0, modelo = 0, serie = 0, nNFIni = 0, nNFFin = 0, cStat = 0;
    QString xMotivo, nProt, xJust;
    TDateTime dhRecbto = 0;
};

// The engine as the printouts see it. The NF-e component implements it; tests use a plain holder.
class MotorDANFE {
public:
    // A DANFE still linked to this engine lets go of it, whichever of the two goes first.
    virtual ~MotorDANFE();
    virtual int QuantidadeNotas() const = 0;
    virtual const TNFe& Nota(int indice) const = 0;          // out of range throws
    virtual const std::vector<EventoImpresso>* Eventos() const = 0;        // none = no event batch
    virtual const InutilizacaoImpressa* Inutilizacao() const = 0;          // none = no voiding object
    virtual QString PegaURLConsultaNFCe(int cUF, TTipoAmbiente tpAmb, double versao) const = 0;
    virtual QString MontaURLQRCode(const TNFe& nfe) const = 0;             // the QR text when qrCode is blank
    virtual QString MontaDadosContingencia(const TNFe& nfe) const = 0;     // 36 digits of FS / FS-DA
    // The DANFE linked to the engine (both ways, see TFisDFeDANFeReport::SetFisNFe).
    virtual TFisDFeDANFeReport* DANFE() const = 0;
    virtual void SetDANFE(TFisDFeDANFeReport* danfe) = 0;

    // The engine's file settings for per-document folders: the folder builder (it creates the
    // folder when missing), whether a model literal is added, whether the emission date names
    // the folder, and the configured model's name. The defaults keep the folder as given.
    virtual QString GetPath(const QString& pasta, const QString& literal, const QString& cnpj, const QString& ie,
                            TDateTime data, const QString& modelo) const
    {
        Q_UNUSED(literal) Q_UNUSED(cnpj) Q_UNUSED(ie) Q_UNUSED(data) Q_UNUSED(modelo)
        return pasta;
    }
    virtual bool AdicionarLiteral() const { return false; }
    virtual bool EmissaoPathNFe() const { return false; }
    virtual QString NomeModeloConfigurado() const { return {}; }

private:
    friend class TFisDFeDANFeReport;
    TFisDFeDANFeReport* m_danfeLigado = nullptr;   // kept by TFisDFeDANFeReport::SetFisNFe
};

// The DANFE linked to the engine; callers that print through the engine stop with
// EFisNFeException "Componente DANFE não associado." when none is.
TFisDFeDANFeReport& DANFEAssociado(const MotorDANFE& motor);

} // namespace nfe::danfe
