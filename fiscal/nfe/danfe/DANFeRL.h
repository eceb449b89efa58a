#pragma once
// The DANFE of NF-e documents (portrait, landscape, simplified), their event printouts and the
// number-voiding printout, to preview, printer or PDF. The component chooses the layout by
// TipoDANFE; each layout builds the report of one document from the component's settings.

#include "fiscal/nfe/danfe/DANFEClass.h"
#include "platform/report/Definicao.h"
#include "platform/report/Pagina.h"

#include <QColor>

namespace nfe::danfe {

enum class TNomeFonte : uint8_t { nfTimesNewRoman, nfCourierNew, nfArial };

struct TFonte {
    TNomeFonte Nome = TNomeFonte::nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8;
    int TamanhoFonteEndereco = 0;
    int TamanhoFonteInformacoesComplementares = 8;
    int TamanhoFonteDemaisCampos = 8;
    QString Familia() const;   // "Times New Roman", "Courier New" or "Arial"
};

class TFisNFeDANFeRL : public TFisNFeDANFEClass {
public:
    QString MarcadAgua;
    int LarguraCodProd = 54;
    TFonte Fonte;
    int AltLinhaComun = 30;
    int EspacoEntreProdutos = 7;
    bool AlternaCoresProdutos = false;
    QColor CorDestaqueProdutos = QColor(0xFF, 0xFF, 0xFF);
    int TamanhoLogoHeight = 0, TamanhoLogoWidth = 0;
    int RecuoEndereco = 0, RecuoEmpresa = 0;
    bool LogoemCima = false;
    int RecuoLogo = 0;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;

    bool ExibeEAN() const { return m_exibeEAN; }
    virtual void SetExibeEAN(bool valor) { m_exibeEAN = TipoDANFE() == TTipoImpressao::tiRetrato ? false : valor; }
    void SetTipoDANFE(TTipoImpressao valor) override
    {
        TFisNFeDANFEClass::SetTipoDANFE(valor);
        if (valor == TTipoImpressao::tiRetrato) m_exibeEAN = false;
    }

    QString NomeClasse() const override { return QStringLiteral("TFisNFeDANFeRL"); }
    void ImprimirDANFE(const TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* nfe = nullptr) override;
    void ImprimirEVENTO(const TNFe* nfe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* nfe = nullptr) override;
    void ImprimirINUTILIZACAO(const TNFe* nfe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(const TNFe* nfe = nullptr) override;

private:
    bool m_exibeEAN = false;
    QString NomePDF(const QString& digitos, const QString& sufixo, bool varios) const;
    // Each event of the engine's batch with the document it refers to (or none).
    std::vector<std::pair<const EventoImpresso*, const TNFe*>> ParesEventos(const TNFe* nfe) const;
};

// ---- report forms ------------------------------------------------------------------------------

// The DANFE layouts. `paraPDF` narrows the left-aligned value labels as the PDF filter needs.
class TfrlDANFeRL {
public:
    virtual ~TfrlDANFeRL() = default;
    virtual Relatorio::Definicao Monta(TFisNFeDANFeRL& componente, const TNFe& nfe, bool paraPDF) const = 0;
    // One job with every document of the list, each numbering its own pages from 1.
    Relatorio::Documento Imprimir(TFisNFeDANFeRL& componente, const std::vector<const TNFe*>& notas) const;
    Relatorio::Documento SalvarPDF(TFisNFeDANFeRL& componente, const TNFe& nfe, const QString& arquivo) const;
    // "DANFE - Nota fiscal nº 000.000.001" and the keywords of the document's PDF.
    static QString TituloPDF(const QString& prefixo, const TNFe& nfe);
    static QString PalavrasChavePDF(const TNFe& nfe, bool comValor);
};

class TfrlDANFeRLRetrato : public TfrlDANFeRL {
public:
    Relatorio::Definicao Monta(TFisNFeDANFeRL& componente, const TNFe& nfe, bool paraPDF) const override;
};

class TfrlDANFeRLPaisagem : public TfrlDANFeRL {
public:
    Relatorio::Definicao Monta(TFisNFeDANFeRL& componente, const TNFe& nfe, bool paraPDF) const override;
};

class TfrlDANFeRLSimplificado : public TfrlDANFeRL {
public:
    Relatorio::Definicao Monta(TFisNFeDANFeRL& componente, const TNFe& nfe, bool paraPDF) const override;
};

class TfrlDANFeEventoRLRetrato {
public:
    static Relatorio::Definicao Monta(const TFisNFeDANFeRL& componente, const EventoImpresso& evento, const TNFe* nfe);
    static Relatorio::Documento Imprimir(const TFisNFeDANFeRL& componente, const EventoImpresso& evento, const TNFe* nfe);
    static Relatorio::Documento SalvarPDF(const TFisNFeDANFeRL& componente, const EventoImpresso& evento, const TNFe* nfe,
                                          const QString& arquivo);
};

class TfrmNFeDAInutRLRetrato {
public:
    static Relatorio::Definicao Monta(const TFisNFeDANFeRL& componente, const InutilizacaoImpressa& inut, const TNFe* nfe);
    static Relatorio::Documento Imprimir(const TFisNFeDANFeRL& componente, const InutilizacaoImpressa& inut, const TNFe* nfe);
    static Relatorio::Documento SalvarPDF(const TFisNFeDANFeRL& componente, const InutilizacaoImpressa& inut, const TNFe* nfe,
                                          const QString& arquivo);
};

} // namespace nfe::danfe
