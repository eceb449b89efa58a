/*
 * Narrows the general settings to NF-e: two derived groups add the document and folder fields, and
 * TConfiguracoesNFe redeclares the accessors so that callers get the derived types without
 * casting. Both groups override CopiarDe, GravarIni and LerIni, so a copy or an INI read or write
 * made through a base reference reaches the NF-e version. The model, the CSC and its id are
 * private and pass through setters, while the other settings are plain public fields.
 */
#pragma once
// The NF-e descendants of the settings: model, layout version, CSC and QR-code version, and the
// NF-e folders (documents, voidings, events).

#include "fiscal/nfe/config/Configuracoes.h"

namespace nfe {

class TGeralConfNFe : public TGeralConf {
public:
    using TGeralConf::TGeralConf;

    TModeloDF ModeloDF() const { return m_modelo; }
    void SetModeloDF(TModeloDF v) { m_modelo = v; }
    // moNFCe gives 65 and every other value gives 55, so a model added to the enum would be
    // reported as 55 until this test is extended.
    int ModeloDFCodigo() const { return m_modelo == TModeloDF::moNFCe ? 65 : 55; }
    TVersaoDF VersaoDF = TVersaoDF::ve400;
    bool AtualizarXMLCancelado = false;
    const QString& IdCSC() const { return m_idCSC; }
    void SetIdCSC(const QString& v);
    const QString& CSC() const { return m_csc; }
    void SetCSC(const QString& v) { m_csc = v.trimmed(); }
    TVersaoQrCode VersaoQRCode = TVersaoQrCode::veqr200;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;

    void CopiarDe(const TGeralConf& o) override;
    void GravarIni(QSettings& ini) const override;
    void LerIni(QSettings& ini) override;

private:
    TModeloDF m_modelo = TModeloDF::moNFe;
    QString m_idCSC, m_csc;
};

class TArquivosConfNFe : public TArquivosConf {
public:
    using TArquivosConf::TArquivosConf;

    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool NormatizarMunicipios = false;
    QString PathNFe, PathInu, PathEvento, PathArquivoMunicipios;

    // Model 55 "NFe", 65 "NFCe", 0 the component's model.
    QString GetPathNFe(const QString& cnpj = QString(), const QString& ie = QString(), int modelo = 0, TDateTime data = 0);
    QString GetPathInu(const QString& cnpj = QString(), const QString& ie = QString());
    QString GetPathEvento(TTipoEvento tipo, const QString& cnpj = QString(), const QString& ie = QString(), TDateTime data = 0);

    void CopiarDe(const TArquivosConf& o) override;
    void GravarIni(QSettings& ini) const override;
    void LerIni(QSettings& ini) override;
};

class TConfiguracoesNFe : public TConfiguracoes {
public:
    explicit TConfiguracoesNFe(TConfiguracoesDono* dono = nullptr);
    // The cast is unchecked: it holds only while the object kept by the base really is a
    // TGeralConfNFe. The TConfiguracoes:: prefix is needed as well, since without it the accessor
    // would call itself.
    TGeralConfNFe& Geral() { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    const TGeralConfNFe& Geral() const { return static_cast<const TGeralConfNFe&>(TConfiguracoes::Geral()); }
    TArquivosConfNFe& Arquivos() { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }
    const TArquivosConfNFe& Arquivos() const { return static_cast<const TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }
    TGeralConfNFe& GetGeral() { return Geral(); }
    TArquivosConfNFe& GetArquivos() { return Arquivos(); }
};


} // namespace nfe
