/*
 * Gives each fiscal code set its own one-byte type, so that a payment form cannot be passed where
 * a freight mode is expected. The ordinal is a position and not the code text: mfSemFrete is 5
 * here but "9" in its table. Lookup tables use the ordinal as an index or write it as a literal,
 * so moving or inserting an enumerator silently changes what they yield, and appending one calls
 * for a matching table row. Ord supplies the int for such lookups.
 */
#pragma once
// Enumerations of the fiscal document formats (NF-e, NFC-e and the documents that share their code
// tables). Every one is a small ordinal numbered from 0 in declaration order; the code text of each
// value is given by its converter pair (XxxParaTexto / TextoParaXxx).

#include <cstdint>

namespace nfe {

// Scoped enumerations do not convert to numbers implicitly, so this is the named cast for them.
// Returning int keeps the value out of uint8_t, which stream output treats as a character. There
// is no range check: a value cast from an outside number passes through unchanged.
template <typename E>
constexpr int Ord(E e) { return static_cast<int>(e); }

// ---- document header and parties ----

enum class TTipoAmbiente : uint8_t { taProducao, taHomologacao };

// The prefix te is also used by TTipoEvento. The types are scoped, so the names cannot clash, but
// each use has to be qualified.
enum class TTipoEmissao : uint8_t {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};

enum class TTipoImpressao : uint8_t {
    tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica
};

// The prefix ip returns in TIndicadorProcesso: ipOutras here has ordinal 2, ipOutros there has
// ordinal 4.
enum class TIndicadorPagamento : uint8_t { ipVista, ipPrazo, ipOutras, ipNenhum };

enum class TProcessoEmissao : uint8_t {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco
};

enum class TTipoNF : uint8_t { tnEntrada, tnSaida };

enum class TDestinoOperacao : uint8_t { doInterna, doInterestadual, doExterior };

enum class TConsumidorFinal : uint8_t { cfNao, cfConsumidorFinal };

enum class TPresencaComprador : uint8_t {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio, pcPresencialForaEstabelecimento, pcOutros
};

enum class TIndicadorIEDest : uint8_t { inContribuinte, inIsento, inNaoContribuinte };

// A value-initialised TCRT is crtSimplesNacional, as there is no unset value. A field that was
// never filled looks like a real regime.
enum class TCRT : uint8_t { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };

enum class TModeloECF : uint8_t { meNenhum, meECR, mePDV, meECF };

enum class TIndicadorProcesso : uint8_t { ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipOutros };

enum class TViaTransporte : uint8_t {
    vtMaritima, vtFluvial, vtLacustre, vtAerea, vtPostal, vtFerroviaria, vtRodoviaria,
    vtConduto, vtMeiosProprios, vtEntradaSaidaFicta, vtCourier, vtEmMaos
};

enum class TFormaImportacao : uint8_t { fiContaPropria, fiContaOrdem, fiEncomenda };

// Published by the writer, settings and printout classes; no code texts.
enum class TTagAssinatura : uint8_t { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
// Ordinal 0 means never here, but always in TTagAssinatura and TImprimeDescAcrescItem, so a stored
// number cannot be carried from one of these settings to another.
enum class TForcarGeracaoTag : uint8_t { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };
enum class TPercentualTributos : uint8_t { ptValorProdutos, ptValorNF, ptPersonalizado };
enum class TPosRecibo : uint8_t { prCabecalho, prRodape, prEsquerda };
enum class TPosReciboLayout : uint8_t { prlPadrao, prlBarra };
enum class TImprimeDescAcrescItem : uint8_t { idaiSempre, idaiNunca, idaiComValor };
enum class TImprimirUnidQtdeValor : uint8_t { iuComercial, iuTributavel, iuComercialETributavel };
enum class TDetFormato : uint8_t { tdetInteger, tdetMascara };

// ---- tax situation codes ----

enum class TOrigemMercadoria : uint8_t {
    // National and foreign origins are interleaved: 0, 3, 4, 5 and 8 are national, while 1, 2, 6
    // and 7 are foreign. Test for the single values, since a range comparison cannot separate the
    // two groups.
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil, oeNacionalConteudoImportacaoSuperior40,
    oeNacionalProcessosBasicos, oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70
};

enum class TCSTICMS : uint8_t {
    // The digits in a name are not its ordinal: cst10 is 1 and cst90 is 13. The empty value
    // cstVazio stands at 17, so a value-initialised field is cst00, a real situation. The entries
    // from cstPart10 on are special cases placed after the plain two-digit ones.
    cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81, cst90,
    cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN, cstRep60
};

enum class TCSOSN : uint8_t {
    // Here the empty value comes first, unlike in TCSTICMS, so a value-initialised field does read
    // as empty.
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400, csosn500, csosn900
};

enum class TModalidadeBC : uint8_t { dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum };

// This list is ordered differently from TModalidadeBC and has no "none" value. Margin is 4 here
// and 0 there, so a cast from one type to the other changes the meaning.
enum class TModalidadeBCST : uint8_t {
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra, dbisMargemValorAgregado,
    dbisPauta, dbisValordaOperacao
};

enum class TMotivoDesoneracao : uint8_t {
    // mdiOutros is ordinal 8 with five further reasons after it, so it does not mark the end of
    // the list.
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora, mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos, mdiOutros, mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor, mdiOrgaoFomento, mdiOlimpiadaRio2016, mdiSolicitadoFisco
};

enum class TCSTIPI : uint8_t {
    // Not in numeric order: ipi00, ipi49, ipi50 and ipi99 take ordinals 0 to 3, then ipi01 follows
    // at 4 and ipi51 at 9. Comparing ordinals therefore says nothing about which code is higher.
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55
};

enum class TCSTPIS : uint8_t {
    // The codes ascend but have gaps, so ordinal and code drift apart: pis09 is 8, pis49 is 9 and
    // pis99 is 32.
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52, pis53, pis54,
    pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70, pis71, pis72, pis73, pis74,
    pis75, pis98, pis99
};

enum class TCSTCOFINS : uint8_t {
    // Runs parallel to TCSTPIS, so equal suffixes have equal ordinals, for example cof49 and pis49
    // at 9. A change to one list breaks that match unless the other follows.
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52, cof53, cof54,
    cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70, cof71, cof72, cof73, cof74,
    cof75, cof98, cof99
};

enum class TSituacaoISSQN : uint8_t { ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA, ISSQNcSitTribISENTA };

enum class TExigibilidadeISS : uint8_t {
    exiExigivel, exiNaoIncidencia, exiIsencao, exiExportacao, exiImunidade, exiSuspensaDecisaoJudicial,
    exiSuspensaProcessoAdministrativo
};

// iiSim is 0, so converting the ordinal to bool would turn yes into false. Compare with the
// enumerator instead.
enum class TIncentivoFiscal : uint8_t { iiSim, iiNao };

enum class TRegimeEspecial : uint8_t {
    retMicroempresaMunicipal, retEstimativa, retSociedadeProfissionais, retCooperativa,
    retMicroempresarioIndividual, retMicroempresarioEmpresaPP, retNenhum
};

// As with TIncentivoFiscal, the affirmative value is 0: a value-initialised item counts towards
// the total.
enum class TIndicadorTotal : uint8_t { itSomaTotalNFe, itNaoSomaTotalNFe };

// ---- events, payments, distribution ----

// Named after the folder literal of each event type (ordinals 55 to 61 have none).
enum class TTipoEvento : uint8_t {
    // kEventoNFe in EnumeracoesNFe.cpp refers to these values by literal ordinal, for example 53
    // for teCancelamentoPorSubstituicao and 66 for teAtorInteressadoNFe. An insertion before the
    // end would shift those events to their neighbours without a compile error.
    teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia, teManifDestDesconhecimento,
    teManifDestOperNaoRealizada, teEncerramento, teEPEC, teInclusaoCondutor, teMultiModal, teRegistroPassagem,
    teRegistroPassagemBRId, teEPECNFe, teRegistroCTe, teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID,
    teCTeCancelado, teMDFeCancelado, teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1,
    teCanPedProrrog2, teEventoFiscoPP1, teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2,
    teRegistroPassagemNFe, teConfInternalizacao, teCTeAutorizado, teMDFeAutorizado, tePrestDesacordo, teGTV,
    teMDFeAutorizado2, teNaoEmbarque, teMDFeCancelado2, teMDFeAutorizadoComCTe, teRegPasNfeProMDFe,
    teRegPasNfeProMDFeCte, teRegPasAutMDFeComCte, teCancelamentoMDFeAutComCTe, teAverbacaoExportacao,
    teAutCteComplementar, teCancCteComplementar, teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC,
    teLiberacaoPrazoCanc, teAutorizadoRedespacho, teAutorizadoRedespIntermed, teAutorizadoSubcontratacao,
    teAutorizadoServMultimodal, teCancelamentoPorSubstituicao, teAlteracaoPoltrona, teComprovanteEntrega,
    teCancComprovanteEntrega, teInformacoesAdicionais, teCancSubstituicaoCTe, teCancAnulacaoCTe,
    teCancLiberacaoPrazoCanc, teCancAlteracaoPoltrona, teExcessoBagagem, teEncerramentoFisco,
    teComprEntregaNFe, teCancComprEntregaNFe, teAtorInteressadoNFe
};

enum class TTipoAutor : uint8_t { taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutrosOrgaos };

enum class TFormaPagamento : uint8_t {
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao, fpValeRefeicao,
    fpValePresente, fpValeCombustivel, fpDuplicataMercantil, fpBoletoBancario, fpDepositoBancario,
    fpPagamentoInstantaneo, fpTransfBancario, fpProgramaFidelidade, fpSemPagamento, fpRegimeEspecial, fpOutro
};

enum class TBandeiraCartao : uint8_t {
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard, bcAura, bcCabal, bcOutros
};

enum class TTipoIntegracao : uint8_t { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };

enum class TIndicadorOperacaoCSC : uint8_t { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };

enum class TSituacaoDFe : uint8_t { snfAutorizada, snfDenegada, snfCancelada, snfEncerrada };

enum class TModalTransporte : uint8_t { mtRodoviario, mtAereo, mtAquaviario, mtFerroviario, mtDutoviario, mtMultimodal };

enum class TSchemaDFe : uint8_t {
    schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS, schprocEventoCTe,
    schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe, schprocEventoBPe
};

// ---- NF-e only ----

enum class TModeloDF : uint8_t { moNFe, moNFCe };
// Kept in ascending version order: ModalidadeFreteParaDescricao compares ordinals to recognise a
// value beyond ve400.
enum class TVersaoDF : uint8_t { ve200, ve300, ve310, ve400 };
enum class TVersaoQrCode : uint8_t { veqr000, veqr100, veqr200 };
enum class TInformacoesDePagamento : uint8_t { eipNunca, eipAdicionais, eipQuadro };

enum class TSchemaNFe : uint8_t {
    // The ordinal indexes the name list kNomesSchema, so both need the same order. schErro is 0
    // and doubles as the answer for a service outside its table.
    schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto, schEnvEPEC,
    schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento, schconsNFeDest, schdownloadNFe,
    schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC, schCancSubst, schPedProrrog1, schPedProrrog2,
    schCanPedProrrog1, schCanPedProrrog2, schManifDestConfirmacao, schManifDestCiencia,
    schManifDestDesconhecimento, schManifDestOperNaoRealizada, schCompEntrega, schCancCompEntrega,
    schAtorInteressadoNFe
};

enum class TServicoNFe : uint8_t {
    // The ordinal indexes kServicos, which supplies the address-table name and the schema. The
    // three event-reception values at 7, 8 and 9 are separate here but share one name there.
    srvNfeRecepcao, srvNfeRetRecepcao, srvNfeCancelamento, srvNfeInutilizacao, srvNfeConsultaProtocolo,
    srvNfeStatusServico, srvNfeConsultaCadastro, srvRecepcaoEventoReserva, srvRecepcaoEvento,
    srvRecepcaoEventoAN, srvNfeConsultaDest, srvNfeDownloadNF, srvNfeAutorizacao, srvNfeRetAutorizacao,
    srvAdministrarCSCNFCe, srvNFeDistribuicaoDFe, srvEventoEPEC
};

enum class TFinalidadeEmissao : uint8_t { fnNormal, fnComplementar, fnAjuste, fnDevolucao };
// toOutros is last at ordinal 3, although its code text is "0"; the other three have codes one
// above their ordinal.
enum class TOperacaoVeiculo : uint8_t { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
enum class TCondicaoVeiculo : uint8_t { cvAcabado, cvInacabado, cvSemiAcabado };
enum class TTipoArma : uint8_t { taUsoPermitido, taUsoRestrito };
enum class TIndicadorEscala : uint8_t { ieRelevante, ieNaoRelevante, ieNenhum };
// Codes and ordinals agree from 0 to 4 and part at mfSemFrete, which is 5 with the code "9".
enum class TModalidadeFrete : uint8_t {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente, mfProprioDestinatario, mfSemFrete
};
enum class TIndicadorIntermediador : uint8_t { iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador };
enum class TTipoAutorizacao : uint8_t { taNaoPermite, taPermite };

} // namespace nfe
