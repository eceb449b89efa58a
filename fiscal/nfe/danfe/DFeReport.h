#pragma once
// The base of every printed auxiliary document of the NF-e engine: the settings any printout
// needs (printer, copies, preview, margins, PDF folder and name, logo, decimals) and, for the NF-e
// family, the link to the engine, the print entry points and the small texts every layout prints
// the same way.

#include "fiscal/nfe/danfe/DadosImpressao.h"
#include "fiscal/nfe/document/Excecao.h"

#include <QString>

namespace nfe::danfe {

enum class TTributos : uint8_t { trbNenhum, trbNormal, trbSeparadamente };
enum class TinfAdcProd : uint8_t { infNenhum, infDescricao, infSeparadamente };

class TCasasDecimais {
public:
    TDetFormato Formato = TDetFormato::tdetInteger;
    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");
    int qCom() const { return m_qCom; }
    int vUnCom() const { return m_vUnCom; }
    void SetqCom(int v) { m_qCom = qBound(0, v, 4); }
    void SetvUnCom(int v) { m_vUnCom = qBound(0, v, 10); }
private:
    int m_qCom = 2;
    int m_vUnCom = 2;
};

struct TExpandeLogoMarcaConfig {
    int Altura = 0, Esquerda = 0, Topo = 0, Largura = 0;
    bool Dimensionar = false;
    bool Esticar = true;
};

class TFisDFeReport {
public:
    TFisDFeReport();
    virtual ~TFisDFeReport() = default;
    TFisDFeReport(const TFisDFeReport&) = delete;
    TFisDFeReport& operator=(const TFisDFeReport&) = delete;

    QString Impressora;                 // empty = the default printer
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    bool UsaSeparadorPathPDF = false;
    QString Logo;                       // a file name or the picture's content
    QString Sistema;
    QString Usuario, Fax, Site, Email;
    bool ExpandeLogoMarca = false;
    TExpandeLogoMarcaConfig ExpandeLogoMarcaConfig;
    TCasasDecimais CasasDecimais;
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;
    bool FormularioContinuo = false;

    const QString& NomeDocumento() const { return m_nomeDocumento; }
    void SetNomeDocumento(const QString& valor);
    int NumCopias() const { return m_numCopias; }
    void SetNumCopias(int valor) { if (valor >= 0) m_numCopias = valor; }
    // The PDF folder: the stored one, or the program's folder + "pdf\"; with UsaSeparadorPathPDF
    // passed through SeparadoresPathPDF. Always ends with a backslash.
    QString GetPathPDF() const;
    QString PathPDFArmazenado() const { return m_pathPDF; }
    void SetPathPDF(const QString& valor);
    const QString& ArquivoPDF() const { return m_arquivoPDF; }

    double MargemInferior = 8.0, MargemSuperior = 8.0, MargemEsquerda = 6.0, MargemDireita = 5.1;   // mm

    virtual QString SeparadoresPathPDF(const QString& pasta) const { return pasta; }
    QString FormatarQuantidade(double valor, bool forcarDecimais = true) const;
    QString FormatarValorUnitario(double valor) const;

    // The program's folder (the PDF default sits under it).
    static QString PastaPrograma();

    // Where a file named by the printouts lands on this machine (backslashes, drive letters).
    static QString CaminhoLocal(const QString& nome);

protected:
    QString m_arquivoPDF;

private:
    QString m_nomeDocumento;
    QString m_pathPDF;
    int m_numCopias = 1;
};

class TFisDFeDANFeReport : public TFisDFeReport {
public:
    TFisDFeDANFeReport() = default;
    ~TFisDFeDANFeReport() override;

    MotorDANFE* FisNFe() const { return m_fisNFe; }
    // Links both ways: the engine names this component as its DANFE; the old engine lets go.
    void SetFisNFe(MotorDANFE* motor);

    TTipoImpressao TipoDANFE() const { return m_tipoDANFE; }
    virtual void SetTipoDANFE(TTipoImpressao valor) { m_tipoDANFE = valor; }

    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = true;
    TTributos ImprimeTributos = TTributos::trbNormal;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = TinfAdcProd::infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;

    QString Protocolo;
    bool Cancelada = false;
    Currency vTribFed, vTribEst, vTribMun;

    // Entry points. A component that does not answer one raises EFisNFeException
    // "<operation> não implementado em: <class>". `nfe` may be null: the engine's list is used.
    virtual void ImprimirDANFE(const TNFe* nfe = nullptr);
    virtual void ImprimirDANFECancelado(const TNFe* nfe = nullptr);
    virtual void ImprimirDANFEResumido(const TNFe* nfe = nullptr);
    virtual void ImprimirDANFEPDF(const TNFe* nfe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(const TNFe* nfe = nullptr);
    virtual void ImprimirEVENTO(const TNFe* nfe = nullptr);
    virtual void ImprimirEVENTOPDF(const TNFe* nfe = nullptr);
    virtual void ImprimirINUTILIZACAO(const TNFe* nfe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(const TNFe* nfe = nullptr);
    virtual QString NomeClasse() const { return QStringLiteral("TFisDFeDANFeReport"); }

    QString SeparadoresPathPDF(const QString& pasta) const override;

    // Texts shared by every layout (fields by their XML tags).
    virtual QString SeparadorDetalhes() const;
    virtual QString TextoCodigoProduto(const QString& cEAN, const QString& cProd) const;
    virtual QString TextoNomeEmitente(const QString& xNome, const QString& xFant) const;
    virtual QString TextoUnidades(const QString& uCom, const QString& uTrib) const;
    virtual QString TextoQuantidades(double qCom, double qTrib) const;
    virtual QString TextoValoresUnitarios(double vUnCom, double vUnTrib) const;
    virtual QString TextoInfAdFisco(const TNFe& nfe) const;
    virtual QString TextoDocumentoDestinatario(const QString& numero) const;
    virtual QString TextoInfAdProd(const TNFe& nfe, int item) const;
    virtual QString TextoInfCpl(const TNFe& nfe) const;
    virtual QString TextoObsCont(const TNFe& nfe) const;
    virtual QString TextoObsFisco(const TNFe& nfe) const;
    virtual QString TextoProcessosReferenciados(const TNFe& nfe) const;
    virtual QString TextoValorTotalItem(Currency vProd, Currency vDesc) const;
    virtual QString TextoSituacaoTributaria(bool regimeNormal, TCSOSN csosn, TCSTICMS cst) const;
    virtual QString TextoTributosItem(Currency vTotTrib) const;
    QString TextoDescricaoProduto(const TNFe& nfe, int item) const;

protected:
    [[noreturn]] void NaoImplementado(const char* operacao) const;
    // The document to print: the given one, or the first of the engine's list.
    const TNFe& DocumentoOuPrimeiro(const TNFe* nfe) const;
    // The documents of one call: the given one alone, or every document of the engine's list.
    std::vector<const TNFe*> DocumentosDaChamada(const TNFe* nfe) const;

private:
    friend class MotorDANFE;
    MotorDANFE* m_fisNFe = nullptr;
    TTipoImpressao m_tipoDANFE = TTipoImpressao::tiRetrato;
};

// Sets a flag for one call and gives it `depois` afterwards, also when the call throws.
class SinalizaDurante {
public:
    SinalizaDurante(bool& flag, bool durante, bool depois) : m_flag(flag), m_depois(depois) { m_flag = durante; }
    ~SinalizaDurante() { m_flag = m_depois; }
    SinalizaDurante(const SinalizaDurante&) = delete;
    SinalizaDurante& operator=(const SinalizaDurante&) = delete;
private:
    bool& m_flag;
    bool m_depois;
};

} // namespace nfe::danfe
