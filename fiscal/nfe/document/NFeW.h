#pragma once
// TNFeW: turns one TNFe into the NF-e / NFC-e XML of the taxpayer's layout (versions 2.00, 3.00,
// 3.10 and 4.00; models 55 and 65). It never stops on bad data: every problem becomes an alert
// line of its generator and GerarXml returns false when any alert was raised.
// A run writes back into the model: infNFe.ID, ide.cNF, ide.cDV, (below 3.10) dest.indIEDest, and
// the "SEM GTIN" and "999" defaults of empty cEAN/cEANTrib (4.00) and IPI cEnq.

#include "fiscal/nfe/document/Gerador.h"
#include "fiscal/nfe/document/NFe.h"

#include <QString>

namespace nfe {

struct NomesContribuicaoST;

class TNFeW {
public:
    // The writer's options (distinct from the generator's options of the same name).
    struct TGeradorOpcoes {
        bool GerarTXTSimultaneamente = false;
        bool NormatizarMunicipios = false;
        TTagAssinatura GerarTagAssinatura = TTagAssinatura::taSomenteSeAssinada;
        QString PathArquivoMunicipios;
        bool CamposFatObrigatorios = true;
        TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;

        // Fixed in this system.
        bool GerarTagIPIparaNaoTributado() const { return true; }
        bool ValidarInscricoes() const { return false; }
        bool ValidarListaServicos() const { return false; }
    };

    explicit TNFeW(TNFe& nfe);

    TGerador Gerador;
    TNFe& NFe;
    TGeradorOpcoes Opcoes;
    bool VersaoMaior310 = false;
    QString VersaoTexto;
    QString Chave;
    int IdCSRT = 0;
    QString CSRT;   // the technical responsible's secret: only its hash is written

    // True when no alert was raised; the XML is in Gerador.ArquivoFormatoXML.
    bool GerarXml();

    // Item groups (index in NFe.det).
    void EscreverItens();
    void EscreverProduto(int i);
    void EscreverNVE(int i);
    void EscreverImportacoes(int i);
    void EscreverAdicoes(int i, int di);
    void EscreverExportacoes(int i);
    void EscreverRastros(int i);
    void EscreverVeiculo(int i);
    void EscreverMedicamentos(int i);
    void EscreverArmas(int i);
    void EscreverCombustivel(int i);
    void EscreverCIDE(int i);
    void EscreverEncerrante(int i);
    void EscreverICMSComb(int i);
    void EscreverICMSInter(int i);
    void EscreverICMSCons(int i);
    void EscreverImposto(int i);
    void EscreverICMS(int i);
    void EscreverIPI(int i);
    void EscreverII(int i);
    void EscreverPIS(int i);
    void EscreverPISST(int i);
    void EscreverCOFINS(int i);
    void EscreverCOFINSST(int i);
    void EscreverISSQN(int i);
    void EscreverImpostoDevol(int i);
    void EscreverICMSUFDest(int i);

private:
    // The substitution group of PIS or COFINS.
    void EscreverContribuicaoST(const NomesContribuicaoST& n, Currency vBC, Currency aliquota, Currency qBCProd, Currency vAliqProd,
                                Currency valor);
    double versao() const { return NFe.infNFe.GetVersao(); }
    bool versaoMinima(double v) const { return versao() >= v - 1e-9; }
    int obrigatorioNFe() const { return NFe.ide.modelo == 55 ? 1 : 0; }

    // Element helpers over the generator, one per format kind of the layout tables.
    void texto(const QString& id, const QString& tag, int min, int max, int occ, const QString& valor,
               const QString& descricao, bool escapar = true);
    void numerico(const QString& id, const QString& tag, int min, int max, int occ, const QString& valor,
                  const QString& descricao);
    void inteiro(const QString& id, const QString& tag, int min, int max, int occ, qint64 valor, const QString& descricao);
    void data(const QString& id, const QString& tag, int occ, TDateTime valor, const QString& descricao);
    void decimal(TFormatoCampo f, const QString& id, const QString& tag, int min, int max, int occ,
                 const TValorCampo& valor, const QString& descricao);
    void d2(const QString& id, const QString& tag, int min, int max, int occ, const TValorCampo& valor, const QString& descricao)
    {
        decimal(TFormatoCampo::fcDecimal2, id, tag, min, max, occ, valor, descricao);
    }
    // A rate: 4 places up to 7 digits from layout 3.10, else 2 places up to 5.
    void taxa(const QString& id, const QString& tag, int occ, Currency valor, const QString& descricao);
    void alerta(const QString& id, const QString& tag, const QString& descricao, const QString& msg)
    {
        Gerador.GravarAlerta(id, tag, descricao, msg);
    }
    void limiteOcorrencias(const QString& id, const QString& tag, const QString& descricao, int quantidade, int maximo);
    QString dataHoraComFuso(TDateTime valor) const;
    QString fuso(TDateTime valor) const;

    void GerarInfNFe();
    void GerarIde();
    void GerarRefs();
    void GerarEmit();
    void GerarAvulsa();
    void GerarDest();
    void GerarEnderDest();
    void GerarLocal(const TLocal& local, const QString& grupo, const QString& prefixoId, bool normalizar);
    void GerarAutXML();
    void GerarTotal();
    void GerarTransp();
    void GerarCobr();
    void GerarPag();
    void GerarInfIntermed();
    void GerarInfAdic();
    void GerarObservacoes(const TLista<TobsItem>& lista, const QString& grupo, const QString& idGrupo,
                          const QString& idCampo, const QString& idTexto, const QString& descricao, bool aparaCampo);
    void GerarExporta();
    void GerarCompra();
    void GerarCana();
    void GerarInfRespTec();
    void GerarInfNFeSupl();
    void GerarProtocolo();

    struct Municipio {
        int codigo;
        QString nome;
        QString uf;
    };
    Municipio normaliza(int codigo, const QString& nome, const QString& uf, int pais) const;
    void ufComAlerta(const QString& id, const QString& tag, int min, int max, int occ, const QString& uf,
                     const QString& descricao);
    void municipioComAlerta(const QString& id, const QString& tag, int min, int max, int occ, int codigo,
                            const QString& descricao);
};

} // namespace nfe
