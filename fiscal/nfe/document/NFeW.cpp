/*
 * Writes a TNFe tree as NF-e or NFC-e XML and, on request, as TXT. GerarXml settles the access key
 * first, then opens the outer groups and calls one Gerar method per group; these pass each element
 * through small helpers to Gerador, which collects both the text and the alerts. A group name
 * starting with "/" closes the group, and the order of the calls is the order of the elements in
 * the document. A failed check adds an alert and does not stop the writing. Chave and
 * VersaoMaior310 are shared by the Gerar methods and must be set before them.
 */
#include "fiscal/nfe/document/NFeW.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/LayoutTXT.h"
#include "fiscal/nfe/document/Utilitarios.h"

#include <QRegularExpression>

namespace nfe {

using namespace Qt::Literals::StringLiterals;
using F = TFormatoCampo;

namespace {
const QString kNamespaceNFe = u"http://www.portalfiscal.inf.br/nfe"_s;
const QString kHomologacaoDest = u"NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"_s;
const QString kMsgPeriodo = u"Periodo inválido"_s;
const QString kMsgModelo = u"Modelo de documento inválido"_s;

// Used by limiteOcorrencias and, for the daily supplies, by GerarCana, so both report a limit in
// the same words.
QString ocorrenciasMaximo(int maximo)
{
    return u"Número de ocorrências maior que o máximo permitido - Máximo "_s + QString::number(maximo);
}

// Values written as they stand (protocol, attribute texts) keep their accents and blanks, but
// markup characters must not break the document.
QString escapaMarcacao(const QString& valor)
{
    // The ampersand must be replaced first. If it came later, the ampersands of the entities just
    // made for the other characters would be escaped a second time.
    QString r = valor;
    r.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s).replace(u'"', u"&quot;"_s);
    return r;
}
} // namespace

// Works on the caller's document itself, since TNFe cannot be copied. The document must therefore
// outlive the writer, and the caller sees the values GerarXml stores in it.
TNFeW::TNFeW(TNFe& nfe) : NFe(nfe)
{
    Gerador.IgnorarTagNivel = u"|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|"_s;
    Gerador.Opcoes.QuebraLinha = u";"_s;
}

// ---- element helpers ----

void TNFeW::texto(const QString& id, const QString& tag, int min, int max, int occ, const QString& valor,
                  const QString& descricao, bool escapar)
{
    // min and max bound the length, and occ is 1 for a mandatory element and 0 for an optional
    // one. id is the layout's field number, the one alerts quote. escapar is false for content
    // that brings its own markup, such as the QR code text.
    Gerador.GravarCampo(F::fcTexto, id, tag, min, max, occ, valor, descricao, escapar);
}

void TNFeW::numerico(const QString& id, const QString& tag, int min, int max, int occ, const QString& valor,
                     const QString& descricao)
{
    // Takes digits as text, so a 44-digit key fits, which no integer type here could hold.
    Gerador.GravarCampo(F::fcNumerico, id, tag, min, max, occ, valor, descricao);
}

// The 64-bit parameter also takes the results of toLongLong, used for the ECF numbers that the
// model keeps as text.
void TNFeW::inteiro(const QString& id, const QString& tag, int min, int max, int occ, qint64 valor, const QString& descricao)
{
    Gerador.GravarCampo(F::fcInteiro, id, tag, min, max, occ, valor, descricao);
}

void TNFeW::data(const QString& id, const QString& tag, int occ, TDateTime valor, const QString& descricao)
{
    // The length is fixed at 10, that of a date such as 2024-01-31.
    Gerador.GravarCampo(F::fcData, id, tag, 10, 10, occ, valor, descricao);
}

// f sets how many decimals are written, and TValorCampo lets the same helper take a Currency
// weight or a double total.
void TNFeW::decimal(TFormatoCampo f, const QString& id, const QString& tag, int min, int max, int occ,
                    const TValorCampo& valor, const QString& descricao)
{
    Gerador.GravarCampo(f, id, tag, min, max, occ, valor, descricao);
}

// Layout 3.10 widened the rates: 17.5 is written as 17.5000, seven characters with four decimals,
// from then on, and as 17.50, five characters with two decimals, before.
void TNFeW::taxa(const QString& id, const QString& tag, int occ, Currency valor, const QString& descricao)
{
    if (VersaoMaior310)
        Gerador.GravarCampo(F::fcDecimal4, id, tag, 1, 7, occ, valor, descricao);
    else
        Gerador.GravarCampo(F::fcDecimal2, id, tag, 1, 5, occ, valor, descricao);
}

// Reaching the limit is still accepted: with a maximum of 500, the alert starts at 501. The list
// is not cut; the callers write every item either way.
void TNFeW::limiteOcorrencias(const QString& id, const QString& tag, const QString& descricao, int quantidade, int maximo)
{
    if (quantidade > maximo)
        alerta(id, tag, descricao, ocorrenciasMaximo(maximo));
}

QString TNFeW::fuso(TDateTime valor) const
{
    // A document read from XML keeps its own offset; a new one takes the configured rule.
    if (NFe.Lido && !NFe.FusoHorarioLido.isEmpty())
        return NFe.FusoHorarioLido;
    // The date is passed along with the issuer's UF, so each date written gets the offset that
    // applies to that moment and not one fixed for the whole document.
    return FusoHorarioUF(CUFParaUF(NFe.ide.cUF), valor);
}

// Gives the 25 characters that the callers demand: 19 of date and time plus 6 of offset, as in
// 2024-01-31T10:00:00-03:00.
QString TNFeW::dataHoraComFuso(TDateTime valor) const { return DataHoraParaTextoXML(valor) + fuso(valor); }

// Returns the city data to be written and leaves the model untouched, so callers must write the
// result and not the address fields they passed in.
TNFeW::Municipio TNFeW::normaliza(int codigo, const QString& nome, const QString& uf, int pais) const
{
    Municipio m{codigo, nome, uf};
    // Country 0 also counts as abroad here, so an address whose country was cleared loses its city
    // and UF to these fixed values.
    if (pais != 1058)
        m = {9999999, u"EXTERIOR"_s, u"EX"_s};
    // Completes whichever half is missing: the code from name and UF, or the name from the code.
    // The values for abroad are kept out of both lookups, as they stand for no real city.
    if (Opcoes.NormatizarMunicipios) {
        if (m.codigo == 0 && m.nome != u"EXTERIOR"_s)
            m.codigo = ObterCodigoMunicipio(m.nome, m.uf, Opcoes.PathArquivoMunicipios);
        else if (m.nome.isEmpty() && m.codigo != 9999999)
            m.nome = ObterNomeMunicipio(m.uf, m.codigo, Opcoes.PathArquivoMunicipios);
    }
    return m;
}

// Writes first and checks afterwards, so an invalid UF still appears in the XML. The check runs on
// empty text as well, whatever occ says; callers with an optional UF test for blank themselves.
void TNFeW::ufComAlerta(const QString& id, const QString& tag, int min, int max, int occ, const QString& uf,
                        const QString& descricao)
{
    texto(id, tag, min, max, occ, uf, descricao);
    if (!ValidarUF(uf))
        alerta(id, tag, descricao, kMsgConteudoInvalido);
}

// Same order as ufComAlerta: the code is written even when it is then reported as invalid.
void TNFeW::municipioComAlerta(const QString& id, const QString& tag, int min, int max, int occ, int codigo,
                               const QString& descricao)
{
    inteiro(id, tag, min, max, occ, codigo, descricao);
    if (!ValidarMunicipio(codigo))
        alerta(id, tag, descricao, kMsgConteudoInvalido);
}

// ---- run ----

bool TNFeW::GerarXml()
{
    Gerador.Limpar();
    // Must precede every Gerar method: taxa, GerarDest, GerarTotal, GerarExporta and
    // GerarProtocolo all choose their layout by this flag.
    VersaoMaior310 = versaoMinima(3.10);
    // Two decimals are needed because LayoutTXTNFe matches the version text exactly: "4.00" finds
    // a table, "4" does not.
    VersaoTexto = QString::number(versao(), 'f', 2);

    const TIde& ide = NFe.ide;
    // When a public body issues the document, its CNPJ goes into the key in place of the issuer's
    // number. The test is the same one GerarAvulsa uses, so the key and the avulsa group agree.
    const QString documentoEmitente = NFe.avulsa.CNPJ.trimmed().isEmpty() ? NFe.Emit.CNPJCPF : NFe.avulsa.CNPJ;
    Chave = GerarChaveAcesso(ide.cUF, documentoEmitente, ide.serie, ide.dEmi, ide.nNF,
                             TipoEmissaoParaTexto(ide.tpEmis).toInt(), ide.cNF, ide.modelo);
    // A document read from XML keeps the key it was issued with while the fields the key holds are
    // unchanged (its check digit or the padding of the issuer's number may differ from ours).
    const QString lida = SoNumeros(NFe.infNFe.ID);
    // Counting from 0, digits 0 to 5 hold UF, year and month, 6 to 19 the issuer, 20 to 42 model,
    // series, number, emission type and code, and 43 the check digit. The issuer is compared as a
    // number so that padding does not matter, and mid(20, 23) stops just before the check digit.
    if (NFe.Lido && lida.size() == 44 && lida.left(6) == Chave.left(6) && lida.mid(6, 14).toLongLong() == Chave.mid(6, 14).toLongLong()
        && lida.mid(20, 23) == Chave.mid(20, 23))
        Chave = lida;
    // The three assignments bring the document in line with the key finally chosen. GerarIde
    // writes cDV from here, and a later run passes the stored cNF to the key, so a drawn code is
    // not replaced by another.
    NFe.infNFe.ID = u"NFe"_s + Chave;
    NFe.ide.cDV = Chave.right(1).toInt();
    NFe.ide.cNF = Chave.mid(35, 8).toInt();

    Gerador.LayoutArquivoTXT.clear();
    // The table ends its lines with LF CR, and both characters split; SkipEmptyParts drops the
    // empty piece between them. With the option off the layout stays empty.
    if (Opcoes.GerarTXTSimultaneamente)
        Gerador.LayoutArquivoTXT = LayoutTXTNFe(VersaoTexto).split(QRegularExpression(u"[\r\n]"_s), Qt::SkipEmptyParts);
    Gerador.ArquivoFormatoXML.clear();
    // An estimate that saves reallocations and sets no limit: 10 items reserve 4096 + 20480 =
    // 24576 characters.
    Gerador.ArquivoFormatoXML.reserve(4096 + NFe.det.Count() * 2048);
    Gerador.ArquivoFormatoTXT.clear();

    // A document that already has a protocol number is wrapped in nfeProc. The same flag opens the
    // wrapper here and closes it at the end, so the two cannot drift apart.
    const bool comProtocolo = !NFe.procNFe.nProt.isEmpty();
    if (comProtocolo)
        Gerador.GravarGrupo(u"nfeProc "_s + NFe.infNFe.GetVersaoStr() + u" xmlns=\""_s + kNamespaceNFe + u'"');
    Gerador.GravarGrupo(u"NFe xmlns=\""_s + kNamespaceNFe + u'"');
    Gerador.GravarGrupo(u"infNFe "_s + NFe.infNFe.GetVersaoStr() + u" Id=\""_s + NFe.infNFe.ID + u'"', u"A01"_s);
    GerarInfNFe();
    Gerador.GravarGrupo(u"/infNFe"_s);
    // Called after infNFe is closed, which keeps this group outside the element that the signature
    // refers to.
    GerarInfNFeSupl();

    const TTagAssinatura quando = Opcoes.GerarTagAssinatura;
    // Three settings can lead to a signature: one unconditional, one that needs the signature data
    // filled, one that needs it empty. With another setting, or when the condition fails, no
    // Signature element is written.
    const bool assinar = quando == TTagAssinatura::taSempre
        || (quando == TTagAssinatura::taSomenteSeAssinada && NFe.signature.Preenchida())
        || (quando == TTagAssinatura::taSomenteParaNaoAssinada && NFe.signature.Vazia());
    if (assinar) {
        // Must equal the Id attribute of infNFe with "#" in front, because that is how the
        // signature names the element it covers. It is therefore set after the key is final.
        NFe.signature.URI = u"#NFe"_s + SoNumeros(NFe.infNFe.ID);
        // The signature has a generator of its own, so the indentation setting has to be handed
        // over for both parts to look alike.
        NFe.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        NFe.signature.GerarXML();
        // The signature arrives as finished XML and is inserted as text, not as a field.
        Gerador.GravarTexto(NFe.signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.GravarGrupo(u"/NFe"_s);

    if (comProtocolo) {
        GerarProtocolo();
        Gerador.GravarGrupo(u"/nfeProc"_s);
    }
    Gerador.FinalizarTXT(NFe.infNFe.ID);
    // False means that at least one alert was raised, not that nothing was written: the text in
    // Gerador is complete in both cases.
    return Gerador.ListaDeAlertas.isEmpty();
}

// Fixes the sequence of the groups inside infNFe, which the schema prescribes, so a new group has
// to be inserted at its place. Some groups are conditioned here; others, such as GerarAvulsa and
// GerarCobr, return by themselves when they have nothing to write.
void TNFeW::GerarInfNFe()
{
    GerarIde();
    GerarEmit();
    GerarAvulsa();
    if (NFe.TemDestinatario())
        GerarDest();
    // The street decides. The letter is the prefix of the field numbers, F01 onwards for pickup
    // and G01 onwards for delivery; the last argument says whether the city is normalised.
    if (!NFe.retirada.xLgr.trimmed().isEmpty())
        GerarLocal(NFe.retirada, u"retirada"_s, u"F"_s, true);
    if (!NFe.entrega.xLgr.trimmed().isEmpty())
        GerarLocal(NFe.entrega, u"entrega"_s, u"G"_s, false);
    GerarAutXML();
    EscreverItens();
    GerarTotal();
    GerarTransp();
    GerarCobr();
    // With layout 3.10 an NFC-e (65) gets the payment group and an NF-e (55) does not; from 4.00
    // on both do.
    if ((versaoMinima(3.00) && NFe.ide.modelo != 55) || versaoMinima(4.00))
        GerarPag();
    if (versaoMinima(4.00))
        GerarInfIntermed();
    GerarInfAdic();
    GerarExporta();
    GerarCompra();
    GerarCana();
    if (versaoMinima(4.00))
        GerarInfRespTec();
}

// ---- identification ----

void TNFeW::GerarIde()
{
    TIde& ide = NFe.ide;
    Gerador.GravarGrupo(u"ide"_s, u"B01"_s);
    inteiro(u"B02"_s, u"cUF"_s, 2, 2, 1, ide.cUF, u"Código do UF (Unidade da Federação)"_s);
    if (!ValidarCodigoUF(ide.cUF))
        alerta(u"B02"_s, u"cUF"_s, u"Código do UF (Unidade da Federação)"_s, kMsgConteudoInvalido);
    // Taken from the key and not from ide.cNF, because the integer has lost its leading zeros:
    // 00001234 would be left as 1234, short of the required 8 characters.
    texto(u"B03"_s, u"cNF"_s, 8, 8, 1, Chave.mid(35, 8), u"Código numérico que compõe a Chave de Acesso"_s);
    texto(u"B04"_s, u"natOp"_s, 1, 60, 1, ide.natOp, u"Descrição da Natureza da Operação"_s);
    // From 4.00 on this indicator is written by GerarPag for each payment.
    if (!versaoMinima(4.00))
        texto(u"B05"_s, u"indPag"_s, 1, 1, 1, IndicadorPagamentoParaTexto(ide.indPag), u"Indicador da forma de pagamento"_s);
    inteiro(u"B06"_s, u"mod"_s, 2, 2, 1, ide.modelo, u"Código do Modelo do Documento Fiscal"_s);
    inteiro(u"B07"_s, u"serie"_s, 1, 3, 1, ide.serie, u"Série do Documento Fiscal"_s);
    inteiro(u"B08"_s, u"nNF"_s, 1, 9, 1, ide.nNF, u"Número do Documento Fiscal"_s);
    // From layout 3.00 on, date, time and offset share one element; before that, the date stands
    // alone and the exit time has an element of its own.
    if (versaoMinima(3.00)) {
        texto(u"B09"_s, u"dhEmi"_s, 25, 25, 1, dataHoraComFuso(ide.dEmi), u"Data e Hora de emissão do Documento Fiscal"_s);
        if (ide.modelo == 55 && ide.dSaiEnt != 0)
            texto(u"B10"_s, u"dhSaiEnt"_s, 25, 25, 0, dataHoraComFuso(ide.dSaiEnt), u"Data e Hora de Saída ou de Entrada da Mercadoria/Produto"_s);
    } else {
        data(u"B09"_s, u"dEmi"_s, 1, ide.dEmi, u"Data de emissão do Documento Fiscal"_s);
        data(u"B10"_s, u"dSaiEnt"_s, 0, ide.dSaiEnt, u"Data de Saída ou de Entrada da Mercadoria/Produto"_s);
        // An exit time makes sense only next to an exit date, so it is skipped when the date is 0.
        if (ide.dSaiEnt > 0)
            Gerador.GravarCampo(F::fcHora, u"B10a"_s, u"hSaiEnt"_s, 8, 8, 0, ide.hSaiEnt, u"Hora de Saída ou de Entrada da Mercadoria/Produto"_s);
    }
    texto(u"B11"_s, u"tpNF"_s, 1, 1, 1, TipoNFParaTexto(ide.tpNF), u"Tipo do Documento Fiscal"_s);
    if (versaoMinima(3.00))
        texto(u"B11a"_s, u"idDest"_s, 1, 1, 1, DestinoOperacaoParaTexto(ide.idDest), u"Identificador de Local de destino da operação"_s);
    municipioComAlerta(u"B12"_s, u"cMunFG"_s, 7, 7, 1, ide.cMunFG, u"Código do Município de Ocorrência do Fato Gerador"_s);
    // The references change place with the layout: before 3.00 they come here, between cMunFG and
    // tpImp; from 3.00 on they close the ide group. The two conditions are opposites, so the list
    // is written exactly once.
    if (!versaoMinima(3.00))
        GerarRefs();
    texto(u"B21"_s, u"tpImp"_s, 1, 1, 1, TipoImpressaoParaTexto(ide.tpImp), u"Formato de Impressão do DANFE"_s);
    texto(u"B22"_s, u"tpEmis"_s, 1, 1, 1, TipoEmissaoParaTexto(ide.tpEmis), u"Forma de Emissão da NF-e"_s);
    inteiro(u"B23"_s, u"cDV"_s, 1, 1, 1, ide.cDV, u"Digito Verificador da Chave de Acesso da NF-e"_s);
    texto(u"B24"_s, u"tpAmb"_s, 1, 1, 1, TipoAmbienteParaTexto(ide.tpAmb), u"Identificação do Ambiente"_s);
    texto(u"B25"_s, u"finNFe"_s, 1, 1, 1, FinalidadeEmissaoParaTexto(ide.finNFe), u"Finalidade de emissão da NF-e"_s);
    if (versaoMinima(3.00)) {
        texto(u"B25a"_s, u"indFinal"_s, 1, 1, 1, ConsumidorFinalParaTexto(ide.indFinal), u"Indica operação com Consumidor final"_s);
        texto(u"B25b"_s, u"indPres"_s, 1, 1, 1, PresencaCompradorParaTexto(ide.indPres), u"Indicador de presença do comprador no estabelecimento comercial no momento da operação"_s);
    }
    if (versaoMinima(4.00))
        texto(u"B25b"_s, u"indIntermed"_s, 1, 1, 0, IndicadorIntermediadorParaTexto(ide.indIntermed), u"Indicador de intermediador/marketplace"_s);
    texto(u"B26"_s, u"procEmi"_s, 1, 1, 1, ProcessoEmissaoParaTexto(ide.procEmi), u"Processo de emissão da NF-e"_s);
    texto(u"B27"_s, u"verProc"_s, 1, 20, 1, ide.verProc, u"Versão do Processo de emissão da NF-e"_s);
    // One of the two values is enough to open the contingency part; both elements are then
    // mandatory.
    if (ide.dhCont > 0 || !ide.xJust.isEmpty()) {
        // The length differs because older layouts carry no UTC offset: 19 characters against 25.
        if (versaoMinima(3.00))
            texto(u"B28"_s, u"dhCont"_s, 25, 25, 1, dataHoraComFuso(ide.dhCont), u"Data e Hora da entrada em contingência"_s);
        else
            texto(u"B28"_s, u"dhCont"_s, 19, 19, 1, DataHoraParaTextoXML(ide.dhCont), u"Data e Hora da entrada em contingência"_s);
        texto(u"B29"_s, u"xJust"_s, 1, 256, 1, ide.xJust, u"Justificativa da entrada em contingência"_s);
    }
    if (versaoMinima(3.00))
        GerarRefs();
    Gerador.GravarGrupo(u"/ide"_s);
}

// Writes one NFref group per item. Each kind of reference is recognised by its own key field: the
// texts refNFe, refCTe and nCOO when not empty, the two paper invoices when nNF is above 0.
void TNFeW::GerarRefs()
{
    const TNFrefCollection& refs = NFe.ide.NFref;
    for (const TNFrefCollectionItem& ref : refs) {
        Gerador.GravarGrupo(u"NFref"_s, u"B12a"_s);
        if (!ref.refNFe.isEmpty()) {
            numerico(u"B13"_s, u"refNFe"_s, 44, 44, 1, SoNumeros(ref.refNFe), u"Chave de acesso das NF-e referenciadas"_s);
            if (!ValidarChave(ref.refNFe))
                alerta(u"B13"_s, u"refNFe"_s, u"Chave de acesso das NF-e referenciadas"_s, kMsgConteudoInvalido);
        }
        if (ref.RefNF.nNF > 0) {
            const TRefNF& nf = ref.RefNF;
            Gerador.GravarGrupo(u"refNF"_s, u"B14"_s);
            inteiro(u"B15"_s, u"cUF"_s, 2, 2, 1, nf.cUF, u"Código da UF do emitente do Documento Fiscal"_s);
            if (!ValidarCodigoUF(nf.cUF))
                alerta(u"B15"_s, u"cUF"_s, u"Código da UF do emitente do Documento Fiscal"_s, kMsgConteudoInvalido);
            numerico(u"B16"_s, u"AAMM"_s, 4, 4, 1, nf.AAMM, u"Ano e Mês de emissão da NF-e"_s);
            if (!ValidarAAMM(nf.AAMM))
                alerta(u"B16"_s, u"AAMM"_s, u"Ano e Mês de emissão da NF-e"_s, kMsgPeriodo);
            // The two ids are for the CNPJ and the CPF form of the number. Both are B17 because
            // this group has a single field for it, whereas the producer's invoice below has one
            // for each.
            Gerador.GravarCampoCNPJCPF(u"B17"_s, u"B17"_s, nf.CNPJ, true, true);
            inteiro(u"B18"_s, u"mod"_s, 2, 2, 1, nf.modelo, u"Modelo do Documento Fiscal"_s);
            // The models accepted depend on the layout version, so the same reference may pass in
            // one version and raise an alert in another.
            if (!ValidarModeloNFReferenciada(nf.modelo, versao()))
                alerta(u"B18"_s, u"mod"_s, u"Modelo do Documento Fiscal"_s, kMsgModelo);
            inteiro(u"B19"_s, u"serie"_s, 1, 3, 1, nf.serie, u"Série do Documento Fiscal"_s);
            inteiro(u"B20"_s, u"nNF"_s, 1, 9, 1, nf.nNF, u"Número do Documento Fiscal"_s);
            Gerador.GravarGrupo(u"/refNF"_s);
        }
        if (ref.RefNFP.nNF > 0) {
            const TRefNFP& nfp = ref.RefNFP;
            Gerador.GravarGrupo(u"refNFP"_s, u"B20a"_s);
            inteiro(u"B20b"_s, u"cUF"_s, 2, 2, 1, nfp.cUF, u"Código da UF do emitente do Documento Fiscal"_s);
            if (!ValidarCodigoUF(nfp.cUF))
                alerta(u"B20b"_s, u"cUF"_s, u"Código da UF do emitente do Documento Fiscal"_s, kMsgConteudoInvalido);
            numerico(u"B20c"_s, u"AAMM"_s, 4, 4, 1, nfp.AAMM, u"Ano e Mês de emissão da NF-e"_s);
            if (!ValidarAAMM(nfp.AAMM))
                alerta(u"B20c"_s, u"AAMM"_s, u"Ano e Mês de emissão da NF-e"_s, kMsgPeriodo);
            Gerador.GravarCampoCNPJCPF(u"B20d"_s, u"B20e"_s, nfp.CNPJCPF, true, true);
            texto(u"B20f"_s, u"IE"_s, 1, 14, 1, nfp.IE, u"IE do emitente da NF de Produtor"_s);
            inteiro(u"B20f"_s, u"mod"_s, 2, 2, 1, nfp.modelo.trimmed().toInt(), u"Código do modelo do Documento Fiscal"_s);
            inteiro(u"B20g"_s, u"serie"_s, 1, 3, 1, nfp.serie, u"Série do Documento Fiscal"_s);
            inteiro(u"B20h"_s, u"nNF"_s, 1, 9, 1, nfp.nNF, u"Número do Documento Fiscal"_s);
            Gerador.GravarGrupo(u"/refNFP"_s);
        }
        if (!ref.refCTe.isEmpty()) {
            numerico(u"B20i"_s, u"refCTe"_s, 44, 44, 1, SoNumeros(ref.refCTe), u"Chave de acesso do CT-e referenciado"_s);
            if (!ValidarChave(ref.refCTe))
                alerta(u"B20i"_s, u"refCTe"_s, u"Chave de acesso do CT-e referenciado"_s, kMsgConteudoInvalido);
        }
        if (!ref.RefECF.nCOO.isEmpty()) {
            Gerador.GravarGrupo(u"refECF"_s, u"B20j"_s);
            texto(u"B20k"_s, u"mod"_s, 2, 2, 1, ModeloECFParaTexto(ref.RefECF.modelo), u"Modelo do Documento Fiscal"_s);
            // Text that is not a number converts to 0. The same applies to nCOO on the next line.
            inteiro(u"B20l"_s, u"nECF"_s, 3, 3, 1, ref.RefECF.nECF.trimmed().toLongLong(), u"Número de ordem sequencial do ECF"_s);
            inteiro(u"B20m"_s, u"nCOO"_s, 6, 6, 1, ref.RefECF.nCOO.trimmed().toLongLong(), u"Número do Contador de Ordem de Operação - COO"_s);
            Gerador.GravarGrupo(u"/refECF"_s);
        }
        Gerador.GravarGrupo(u"/NFref"_s);
    }
    // Checked after the loop, so this alert follows those of the single references.
    limiteOcorrencias(u"B12a"_s, u"NFref"_s, u"Quantidade de Documento Fiscal"_s, refs.Count(), 500);
}

// ---- parties ----

void TNFeW::GerarEmit()
{
    const TEmit& emitente = NFe.Emit;
    Gerador.GravarGrupo(u"emit"_s, u"C01"_s);
    Gerador.GravarCampoCNPJCPF(u"C02"_s, u"C02a"_s, emitente.CNPJCPF, true, true);
    texto(u"C03"_s, u"xNome"_s, 2, 60, 1, emitente.xNome, u"Razão Social ou Nome do emitente"_s);
    texto(u"C04"_s, u"xFant"_s, 1, 60, 0, emitente.xFant, u"Nome fantasia"_s);

    const TenderEmit& end = emitente.enderEmit;
    // The issuer is taken as domestic whatever enderEmit.cPais says: 1058 is passed here and
    // written again as cPais below, so the city is never replaced by the values for abroad.
    const Municipio m = normaliza(end.cMun, end.xMun, end.UF, 1058);
    Gerador.GravarGrupo(u"enderEmit"_s, u"C05"_s);
    texto(u"C06"_s, u"xLgr"_s, 2, 60, 1, end.xLgr, u"Logradouro"_s);
    texto(u"C07"_s, u"nro"_s, 1, 60, 1, end.nro, u"Número"_s);
    texto(u"C08"_s, u"xCpl"_s, 1, 60, 0, end.xCpl, u"Complemento"_s);
    texto(u"C09"_s, u"xBairro"_s, 2, 60, 1, end.xBairro, u"Bairro"_s);
    municipioComAlerta(u"C10"_s, u"cMun"_s, 1, 7, 1, m.codigo, u"Código do município"_s);
    texto(u"C11"_s, u"xMun"_s, 2, 60, 1, m.nome, u"Nome do município"_s);
    ufComAlerta(u"C12"_s, u"UF"_s, 2, 2, 1, m.uf, u"Sigla da UF"_s);
    inteiro(u"C13"_s, u"CEP"_s, 8, 8, 1, end.CEP, u"Código do CEP"_s);
    inteiro(u"C14"_s, u"cPais"_s, 4, 4, 0, 1058, u"Código do País"_s);
    texto(u"C15"_s, u"xPais"_s, 1, 60, 0, end.xPais, u"Nome do País"_s);
    texto(u"C16"_s, u"fone"_s, 6, 14, 0, SoNumeros(end.fone), u"Telefone"_s);
    Gerador.GravarGrupo(u"/enderEmit"_s);

    // ISENTO is the one word allowed in this field; other content loses its punctuation, so
    // "12.345-6" becomes "123456". The result is used for the element and for the check below.
    const QString ie = emitente.IE.trimmed() == u"ISENTO"_s ? emitente.IE.trimmed() : SoNumeros(emitente.IE);
    texto(u"C17"_s, u"IE"_s, 0, 14, 1, ie, u"Inscrição Estadual do Emitente"_s);
    // Documents issued by the tax office itself are exempt from this check. The number is
    // validated against the UF in ide.cUF, the one in the key, not the UF of the address.
    if (Opcoes.ValidarInscricoes() && NFe.ide.procEmi != TProcessoEmissao::peAvulsaFisco) {
        if (ie.isEmpty())
            alerta(u"C17"_s, u"IE"_s, u"Inscrição Estadual do Emitente"_s, kMsgNenhumValor);
        else if (!ValidarIE(ie, CUFParaUF(NFe.ide.cUF)))
            alerta(u"C17"_s, u"IE"_s, u"Inscrição Estadual do Emitente"_s, kMsgConteudoInvalido);
    }
    texto(u"C18"_s, u"IEST"_s, 2, 14, 0, emitente.IEST, u"Inscrição Estadual do Substituto Tributário"_s);
    texto(u"C19"_s, u"IM"_s, 1, 15, 0, emitente.IM, u"Inscrição Municipal do Prestador de Serviço"_s);
    // CNAE accompanies the municipal registration: without IM it is left out even when filled.
    if (!emitente.IM.isEmpty())
        texto(u"C20"_s, u"CNAE"_s, 7, 7, 0, emitente.CNAE, u"CNAE fiscal"_s);
    texto(u"C21"_s, u"CRT"_s, 1, 1, 1, CRTParaTexto(emitente.CRT), u"Código de Regime Tributário"_s);
    Gerador.GravarGrupo(u"/emit"_s);
}

void TNFeW::GerarAvulsa()
{
    const TAvulsa& a = NFe.avulsa;
    // Runs of blanks count as empty, and the CNPJ alone decides; the other fields are ignored
    // without it.
    if (a.CNPJ.trimmed().isEmpty())
        return;
    Gerador.GravarGrupo(u"avulsa"_s, u"D01"_s);
    texto(u"D02"_s, u"CNPJ"_s, 14, 14, 1, a.CNPJ, u"CNPJ do órgão emissor"_s);
    texto(u"D03"_s, u"xOrgao"_s, 1, 60, 1, a.xOrgao, u"Órgão emitente"_s);
    texto(u"D04"_s, u"matr"_s, 1, 60, 1, a.matr, u"Matrícula do agente do Fisco"_s);
    texto(u"D05"_s, u"xAgente"_s, 1, 60, 1, a.xAgente, u"Nome do agente do Fisco"_s);
    texto(u"D06"_s, u"fone"_s, 6, 14, 0, SoNumeros(a.fone), u"Telefone"_s);
    ufComAlerta(u"D07"_s, u"UF"_s, 2, 2, 1, a.UF, u"Sigla da UF"_s);
    texto(u"D08"_s, u"nDAR"_s, 1, 60, 0, a.nDAR, u"Número do Documento de Arrecadação de Receita"_s);
    data(u"D09"_s, u"dEmi"_s, 0, a.dEmi, u"Data de emissão do DAR"_s);
    d2(u"D10"_s, u"vDAR"_s, 1, 15, 0, a.vDAR, u"Valor Total constante no DAR"_s);
    texto(u"D11"_s, u"repEmi"_s, 1, 60, 1, a.repEmi, u"Repartição Fiscal emitente"_s);
    data(u"D12"_s, u"dPag"_s, 0, a.dPag, u"Data de pagamento do DAR"_s);
    Gerador.GravarGrupo(u"/avulsa"_s);
}

void TNFeW::GerarDest()
{
    // Not const, since an older layout resets indIEDest below.
    TDest& dest = NFe.dest;
    // Governs the CNPJ/CPF and the name together: with 1 both are mandatory, otherwise both may be
    // missing.
    const int req = obrigatorioNFe();
    Gerador.GravarGrupo(u"dest"_s, u"E01"_s);
    const int pais = dest.enderDest.cPais;
    // Country 0 does not count as foreign here, though normaliza treats it so for the city. A
    // foreign country without an identifier still takes this branch and writes an idEstrangeiro
    // with nothing in it, which the minimum length of 0 allows.
    if (versaoMinima(3.00) && (!dest.idEstrangeiro.isEmpty() || (pais != 0 && pais != 1058)))
        texto(u"E03a"_s, u"idEstrangeiro"_s, 0, 20, 1, dest.idEstrangeiro, u"Identificador do destinatário, em caso de comprador estrangeiro"_s);
    else
        Gerador.GravarCampoCNPJCPF(u"E02"_s, u"E03"_s, dest.CNPJCPF, req == 1, true);
    // In the homologation environment a new document gets the fixed text whatever name the model
    // has, and the model keeps its name. A document read from XML is written with its own.
    const QString nome = NFe.ide.tpAmb == TTipoAmbiente::taHomologacao && !NFe.Lido ? kHomologacaoDest : dest.xNome;
    texto(u"E04"_s, u"xNome"_s, 2, 60, req, nome, u"Razão Social ou nome do destinatário"_s);
    // Model 55 needs the address in every case; an NFC-e consumer may be identified without one,
    // so there the street decides.
    if (NFe.ide.modelo == 55 || !dest.enderDest.xLgr.isEmpty())
        GerarEnderDest();
    // Layouts before 3.10 have no indIEDest element. Resetting the value keeps an inIsento left in
    // the model from suppressing the IE in the next condition.
    if (VersaoMaior310)
        texto(u"E16a"_s, u"indIEDest"_s, 1, 1, 1, IndicadorIEDestParaTexto(dest.indIEDest), u"Indicador da IE do destinatário"_s);
    else
        dest.indIEDest = TIndicadorIEDest::inContribuinte;
    // An exempt recipient gets no IE element. Otherwise an empty IE is left out from 3.00 on, but
    // older layouts write the element empty.
    if (dest.indIEDest != TIndicadorIEDest::inIsento && (!dest.IE.isEmpty() || !versaoMinima(3.00))) {
        const QString ie = dest.IE.trimmed();
        if (dest.IE.isEmpty())
            texto(u"E17"_s, u"IE"_s, 0, 14, 1, QString(), u"Inscrição Estadual do Destinatário"_s);
        else if (ie == u"ISENTO"_s)
            texto(u"E17"_s, u"IE"_s, 0, 14, 1, ie, u"Inscrição Estadual do Destinatário"_s);
        else if (!(NFe.ide.modelo == 65 && ie.isEmpty())) {
            // Reached with some content in IE. For model 65 that content is more than blanks, as
            // the condition above filters those out; for model 55 blanks end up as an empty
            // element.
            texto(u"E17"_s, u"IE"_s, 0, 14, 1, SoNumeros(dest.IE), u"Inscrição Estadual do Destinatário"_s);
            if (Opcoes.ValidarInscricoes() && !ValidarIE(SoNumeros(dest.IE), dest.enderDest.UF))
                alerta(u"E17"_s, u"IE"_s, u"Inscrição Estadual do Destinatário"_s, kMsgConteudoInvalido);
        }
    }
    texto(u"E18"_s, u"ISUF"_s, 8, 9, 0, dest.ISUF, u"Inscrição na SUFRAMA"_s);
    // An empty ISUF is not validated, as it simply means that the recipient has none.
    if (Opcoes.ValidarInscricoes() && !dest.ISUF.isEmpty() && !ValidarSUFRAMA(dest.ISUF))
        alerta(u"E18"_s, u"ISUF"_s, u"Inscrição na SUFRAMA"_s, kMsgConteudoInvalido);
    texto(u"E18a"_s, u"IM"_s, 1, 15, 0, dest.IM, u"Inscrição Municipal do Tomador do Serviço"_s);
    texto(u"E19"_s, u"email"_s, 1, 60, 0, dest.email, u"Endereço de Email do Destinatário"_s);
    Gerador.GravarGrupo(u"/dest"_s);
}

void TNFeW::GerarEnderDest()
{
    const TenderDest& end = NFe.dest.enderDest;
    // Here the country comes from the address, so a foreign recipient is written with city code
    // 9999999, EXTERIOR and EX. cPais and xPais below still show the real country.
    const Municipio m = normaliza(end.cMun, end.xMun, end.UF, end.cPais);
    Gerador.GravarGrupo(u"enderDest"_s, u"E05"_s);
    texto(u"E06"_s, u"xLgr"_s, 2, 60, 1, end.xLgr, u"Logradouro"_s);
    texto(u"E07"_s, u"nro"_s, 1, 60, 1, end.nro, u"Número"_s);
    texto(u"E08"_s, u"xCpl"_s, 1, 60, 0, end.xCpl, u"Complemento"_s);
    texto(u"E09"_s, u"xBairro"_s, 1, 60, 1, end.xBairro, u"Bairro"_s);
    municipioComAlerta(u"E10"_s, u"cMun"_s, 1, 7, 1, m.codigo, u"Código do município"_s);
    texto(u"E11"_s, u"xMun"_s, 2, 60, 1, m.nome, u"Nome do município"_s);
    ufComAlerta(u"E12"_s, u"UF"_s, 2, 2, 1, m.uf, u"Sigla da UF"_s);
    inteiro(u"E13"_s, u"CEP"_s, 8, 8, 0, end.CEP, u"Código do CEP"_s);
    inteiro(u"E14"_s, u"cPais"_s, 2, 4, 0, end.cPais, u"Código do País"_s);
    // ValidarCodigoPais answers with a number, and only 1 passes. Country 0 is not checked,
    // because it stands for not informed and the element is optional.
    if (end.cPais > 0 && ValidarCodigoPais(end.cPais) != 1)
        alerta(u"E14"_s, u"cPais"_s, u"Código do País"_s, kMsgConteudoInvalido);
    texto(u"E15"_s, u"xPais"_s, 2, 60, 0, end.xPais, u"Nome do País"_s);
    texto(u"E16"_s, u"fone"_s, 6, 14, 0, SoNumeros(end.fone), u"Telefone"_s);
    Gerador.GravarGrupo(u"/enderDest"_s);
}

// Shared by pickup and delivery, which have the same fields. p is joined to each number to form
// the id: "F" + "07" gives F07.
void TNFeW::GerarLocal(const TLocal& l, const QString& grupo, const QString& p, bool normalizar)
{
    const QString desc = grupo == u"retirada"_s ? u"Local de Retirada"_s : u"Local de Entrega"_s;
    // Pickup is normalised with the country of the issuer's address, not its own. Delivery keeps
    // city and UF exactly as they were entered.
    const Municipio m = normalizar ? normaliza(l.cMun, l.xMun, l.UF, NFe.Emit.enderEmit.cPais)
                                   : Municipio{l.cMun, l.xMun, l.UF};
    Gerador.GravarGrupo(grupo, p + u"01"_s);
    Gerador.GravarCampoCNPJCPF(p + u"02"_s, p + u"02a"_s, l.CNPJCPF, true, false);
    texto(p + u"02b"_s, u"xNome"_s, 2, 60, 0, l.xNome, u"Razão Social ou Nome do "_s + desc);
    texto(p + u"03"_s, u"xLgr"_s, 2, 60, 1, l.xLgr, u"Logradouro"_s);
    texto(p + u"04"_s, u"nro"_s, 1, 60, 1, l.nro, u"Número"_s);
    texto(p + u"05"_s, u"xCpl"_s, 1, 60, 0, l.xCpl, u"Complemento"_s);
    texto(p + u"06"_s, u"xBairro"_s, 1, 60, 1, l.xBairro, u"Bairro"_s);
    municipioComAlerta(p + u"07"_s, u"cMun"_s, 1, 7, 1, m.codigo, u"Código do município"_s);
    texto(p + u"08"_s, u"xMun"_s, 2, 60, 1, m.nome, u"Nome do município"_s);
    ufComAlerta(p + u"09"_s, u"UF"_s, 2, 2, 1, m.uf, u"Sigla da UF"_s);
    inteiro(p + u"10"_s, u"CEP"_s, 8, 8, 0, l.CEP, u"Código do CEP"_s);
    inteiro(p + u"11"_s, u"cPais"_s, 2, 4, 0, l.cPais, u"Código do País"_s);
    if (l.cPais > 0 && ValidarCodigoPais(l.cPais) != 1)
        alerta(p + u"11"_s, u"cPais"_s, u"Código do País"_s, kMsgConteudoInvalido);
    texto(p + u"12"_s, u"xPais"_s, 2, 60, 0, l.xPais, u"Nome do País"_s);
    texto(p + u"13"_s, u"fone"_s, 6, 14, 0, SoNumeros(l.fone), u"Telefone"_s);
    texto(p + u"14"_s, u"email"_s, 1, 60, 0, l.email, u"Endereço de e-mail"_s);
    // ISENTO is written as a mandatory field. Otherwise the element is optional, so an IE without
    // digits is simply missing.
    if (l.IE.trimmed() == u"ISENTO"_s)
        texto(p + u"15"_s, u"IE"_s, 0, 14, 1, l.IE.trimmed(), u"Inscrição Estadual"_s);
    else
        texto(p + u"15"_s, u"IE"_s, 2, 14, 0, SoNumeros(l.IE), u"Inscrição Estadual"_s);
    Gerador.GravarGrupo(u'/' + grupo);
}

void TNFeW::GerarAutXML()
{
    for (const TautXMLCollectionItem& aut : NFe.autXML) {
        Gerador.GravarGrupo(u"autXML"_s, u"G50"_s);
        Gerador.GravarCampoCNPJCPF(u"G51"_s, u"G52"_s, aut.CNPJCPF, true, true);
        Gerador.GravarGrupo(u"/autXML"_s);
    }
    // The alert for more than 10 is raised after all entries have been written.
    limiteOcorrencias(u"G50"_s, u"autXML"_s, u"Autorização para obter XML"_s, NFe.autXML.Count(), 10);
}

// ---- totals ----

void TNFeW::GerarTotal()
{
    const TICMSTot& t = NFe.total.ICMSTot;
    const bool v310 = VersaoMaior310;
    const bool v400 = versaoMinima(4.00);
    // total and ICMSTot have no condition around them, so every document has both.
    Gerador.GravarGrupo(u"total"_s, u"W01"_s);
    Gerador.GravarGrupo(u"ICMSTot"_s, u"W02"_s);
    d2(u"W03"_s, u"vBC"_s, 1, 15, 1, t.vBC, u"Base de Cálculo do ICMS"_s);
    d2(u"W04"_s, u"vICMS"_s, 1, 15, 1, t.vICMS, u"Valor Total do ICMS"_s);
    // Only vICMSDeson is mandatory among the amounts added by 3.10; the three interstate ones may
    // be missing.
    if (v310) {
        d2(u"W04a"_s, u"vICMSDeson"_s, 1, 15, 1, t.vICMSDeson, u"Valor Total do ICMS desonerado"_s);
        d2(u"W04c"_s, u"vFCPUFDest"_s, 1, 15, 0, t.vFCPUFDest, u"Valor total do ICMS relativo ao Fundo de Combate à Pobreza (FCP) para a UF de destino"_s);
        d2(u"W04e"_s, u"vICMSUFDest"_s, 1, 15, 0, t.vICMSUFDest, u"Valor total do ICMS de partilha para a UF do destinatário"_s);
        d2(u"W04g"_s, u"vICMSUFRemet"_s, 1, 15, 0, t.vICMSUFRemet, u"Valor total do ICMS de partilha para a UF do remetente"_s);
    }
    // The fields added by 4.00 sit among the older ones and not at the end, which is why this
    // method tests the version several times.
    if (v400)
        d2(u"W04h"_s, u"vFCP"_s, 1, 15, 1, t.vFCP, u"Valor Total do FCP (Fundo de Combate à Pobreza)"_s);
    d2(u"W05"_s, u"vBCST"_s, 1, 15, 1, t.vBCST, u"Base de Cálculo do ICMS ST"_s);
    d2(u"W06"_s, u"vST"_s, 1, 15, 1, t.vST, u"Valor Total do ICMS ST"_s);
    if (v400) {
        d2(u"W06a"_s, u"vFCPST"_s, 1, 15, 1, t.vFCPST, u"Valor Total do FCP retido por substituição tributária"_s);
        d2(u"W06b"_s, u"vFCPSTRet"_s, 1, 15, 1, t.vFCPSTRet, u"Valor Total do FCP retido anteriormente por substituição tributária"_s);
    }
    d2(u"W07"_s, u"vProd"_s, 1, 15, 1, t.vProd, u"Valor Total dos produtos e serviços"_s);
    d2(u"W08"_s, u"vFrete"_s, 1, 15, 1, t.vFrete, u"Valor Total do Frete"_s);
    d2(u"W09"_s, u"vSeg"_s, 1, 15, 1, t.vSeg, u"Valor Total do Seguro"_s);
    d2(u"W10"_s, u"vDesc"_s, 1, 15, 1, t.vDesc, u"Valor Total do Desconto"_s);
    d2(u"W11"_s, u"vII"_s, 1, 15, 1, t.vII, u"Valor Total do II"_s);
    d2(u"W12"_s, u"vIPI"_s, 1, 15, 1, t.vIPI, u"Valor Total do IPI"_s);
    if (v400)
        d2(u"W12a"_s, u"vIPIDevol"_s, 1, 15, 1, t.vIPIDevol, u"Valor Total do IPI devolvido"_s);
    d2(u"W13"_s, u"vPIS"_s, 1, 15, 1, t.vPIS, u"Valor do PIS"_s);
    d2(u"W14"_s, u"vCOFINS"_s, 1, 15, 1, t.vCOFINS, u"Valor do COFINS"_s);
    d2(u"W15"_s, u"vOutro"_s, 1, 15, 1, t.vOutro, u"Outras Despesas acessórias"_s);
    d2(u"W16"_s, u"vNF"_s, 1, 15, 1, t.vNF, u"Valor Total da NF-e"_s);
    d2(u"W16a"_s, u"vTotTrib"_s, 1, 15, 0, t.vTotTrib, u"Valor aproximado total de tributos federais, estaduais e municipais"_s);
    Gerador.GravarGrupo(u"/ICMSTot"_s);

    const TISSQNtot& s = NFe.total.ISSQNtot;
    // A default-constructed Currency serves as the zero of the comparisons below.
    const Currency zero;
    // Opened only by these five amounts. An ISS retention of 10.00 with all five at zero, for
    // example, writes nothing.
    if (s.vServ > zero || s.vBC > zero || s.vISS > zero || s.vPIS > zero || s.vCOFINS > zero) {
        Gerador.GravarGrupo(u"ISSQNtot"_s, u"W17"_s);
        d2(u"W18"_s, u"vServ"_s, 1, 15, 0, s.vServ, u"Valor Total dos Serviços sob não-incidência ou não tributados pelo ICMS"_s);
        d2(u"W19"_s, u"vBC"_s, 1, 15, 0, s.vBC, u"Base de Cálculo do ISS"_s);
        d2(u"W20"_s, u"vISS"_s, 1, 15, 0, s.vISS, u"Valor Total do ISS"_s);
        d2(u"W21"_s, u"vPIS"_s, 1, 15, 0, s.vPIS, u"Valor do PIS sobre serviços"_s);
        d2(u"W22"_s, u"vCOFINS"_s, 1, 15, 0, s.vCOFINS, u"Valor do COFINS sobre serviços"_s);
        if (v310) {
            // Mandatory once the group is open, unlike the amounts around it, so dCompet must be
            // set for service invoices.
            data(u"W22a"_s, u"dCompet"_s, 1, s.dCompet, u"Data da prestação do serviço"_s);
            d2(u"W22b"_s, u"vDeducao"_s, 1, 15, 0, s.vDeducao, u"Valor total dedução para redução da Base de Cálculo"_s);
            d2(u"W22c"_s, u"vOutro"_s, 1, 15, 0, s.vOutro, u"Valor total outras retenções"_s);
            d2(u"W22d"_s, u"vDescIncond"_s, 1, 15, 0, s.vDescIncond, u"Valor total desconto incondicionado"_s);
            d2(u"W22e"_s, u"vDescCond"_s, 1, 15, 0, s.vDescCond, u"Valor total desconto condicionado"_s);
            d2(u"W22f"_s, u"vISSRet"_s, 1, 15, 0, s.vISSRet, u"Valor total retenção ISS"_s);
            // The default in the model is a real regime, so a caller without a special regime must
            // set retNenhum to keep the element out.
            if (s.cRegTrib != TRegimeEspecial::retNenhum)
                texto(u"W22g"_s, u"cRegTrib"_s, 1, 1, 0, RegimeEspecialParaTexto(s.cRegTrib), u"Código do Regime Especial de Tributação"_s);
        }
        Gerador.GravarGrupo(u"/ISSQNtot"_s);
    }

    const TretTrib& r = NFe.total.retTrib;
    // The amounts are tested one by one instead of summed, so a negative one cannot cancel
    // another.
    if (r.vRetPIS > zero || r.vRetCOFINS > zero || r.vRetCSLL > zero || r.vBCIRRF > zero || r.vIRRF > zero
        || r.vBCRetPrev > zero || r.vRetPrev > zero) {
        Gerador.GravarGrupo(u"retTrib"_s, u"W23"_s);
        d2(u"W24"_s, u"vRetPIS"_s, 1, 15, 0, r.vRetPIS, u"Valor Retido de PIS"_s);
        d2(u"W25"_s, u"vRetCOFINS"_s, 1, 15, 0, r.vRetCOFINS, u"Valor Retido de COFINS"_s);
        d2(u"W26"_s, u"vRetCSLL"_s, 1, 15, 0, r.vRetCSLL, u"Valor Retido de CSLL"_s);
        d2(u"W27"_s, u"vBCIRRF"_s, 1, 15, 0, r.vBCIRRF, u"Base de Cálculo do IRRF"_s);
        d2(u"W28"_s, u"vIRRF"_s, 1, 15, 0, r.vIRRF, u"Valor Retido de IRRF"_s);
        d2(u"W29"_s, u"vBCRetPrev"_s, 1, 15, 0, r.vBCRetPrev, u"Base de Cálculo da Retenção da Previdência Social"_s);
        d2(u"W30"_s, u"vRetPrev"_s, 1, 15, 0, r.vRetPrev, u"Valor da Retenção da Previdência Social"_s);
        Gerador.GravarGrupo(u"/retTrib"_s);
    }
    Gerador.GravarGrupo(u"/total"_s);
}

// ---- transport ----

void TNFeW::GerarTransp()
{
    const TTransp& t = NFe.transp;
    const Currency zero;
    Gerador.GravarGrupo(u"transp"_s, u"X01"_s);
    texto(u"X02"_s, u"modFrete"_s, 1, 1, 1, ModalidadeFreteParaTexto(t.modFrete), u"Modalidade do frete"_s);

    const TTransporta& tr = t.transporta;
    // A carrier exists as soon as one of its six texts is not blank, for instance when just the
    // name is known.
    if (!tr.CNPJCPF.trimmed().isEmpty() || !tr.xNome.trimmed().isEmpty() || !tr.IE.trimmed().isEmpty()
        || !tr.xEnder.trimmed().isEmpty() || !tr.xMun.trimmed().isEmpty() || !tr.UF.trimmed().isEmpty()) {
        Gerador.GravarGrupo(u"transporta"_s, u"X03"_s);
        // The call below declares the number mandatory, so a carrier without one has to skip it
        // entirely.
        if (!tr.CNPJCPF.trimmed().isEmpty())
            Gerador.GravarCampoCNPJCPF(u"X04"_s, u"X05"_s, tr.CNPJCPF, true, true);
        texto(u"X06"_s, u"xNome"_s, 1, 60, 0, tr.xNome, u"Razão Social ou nome do Transportador"_s);
        const QString ie = tr.IE.trimmed() == u"ISENTO"_s ? tr.IE.trimmed() : SoNumeros(tr.IE);
        texto(u"X07"_s, u"IE"_s, 2, 14, 0, ie, u"Inscrição Estadual do Transportador"_s);
        // Validated against the carrier's own UF, unlike the issuer's IE, which is checked against
        // ide.cUF.
        if (Opcoes.ValidarInscricoes() && !ie.isEmpty() && !ValidarIE(ie, tr.UF))
            alerta(u"X07"_s, u"IE"_s, u"Inscrição Estadual do Transportador"_s, kMsgConteudoInvalido);
        texto(u"X08"_s, u"xEnder"_s, 1, 60, 0, tr.xEnder, u"Endereço Completo"_s);
        texto(u"X09"_s, u"xMun"_s, 1, 60, 0, tr.xMun, u"Nome do município"_s);
        // The guard is needed although occ is 0: ufComAlerta would check the empty text too.
        if (!tr.UF.trimmed().isEmpty())
            ufComAlerta(u"X10"_s, u"UF"_s, 1, 2, 0, tr.UF, u"Sigla da UF"_s);
        Gerador.GravarGrupo(u"/transporta"_s);
    }

    const TretTransp& rt = t.retTransp;
    // One filled field opens the group, but all six elements are then mandatory: with only a CFOP
    // set, the amounts are written as well and the city code is checked.
    if (rt.vServ > zero || rt.vBCRet > zero || rt.pICMSRet > zero || rt.vICMSRet > zero || !rt.CFOP.trimmed().isEmpty()
        || rt.cMunFG > 0) {
        Gerador.GravarGrupo(u"retTransp"_s, u"X11"_s);
        d2(u"X12"_s, u"vServ"_s, 1, 15, 1, rt.vServ, u"Valor do Serviço"_s);
        d2(u"X13"_s, u"vBCRet"_s, 1, 15, 1, rt.vBCRet, u"BC da Retenção do ICMS"_s);
        d2(u"X14"_s, u"pICMSRet"_s, 1, 5, 1, rt.pICMSRet, u"Alíquota da Retenção"_s);
        d2(u"X15"_s, u"vICMSRet"_s, 1, 15, 1, rt.vICMSRet, u"Valor do ICMS Retido"_s);
        numerico(u"X16"_s, u"CFOP"_s, 4, 4, 1, SoNumeros(rt.CFOP), u"CFOP"_s);
        texto(u"X17"_s, u"cMunFG"_s, 7, 7, 1, QString::number(rt.cMunFG), u"Código do município de ocorrência do fato gerador do ICMS do transporte"_s);
        if (!ValidarMunicipio(rt.cMunFG))
            alerta(u"X17"_s, u"cMunFG"_s, u"Código do município de ocorrência do fato gerador do ICMS do transporte"_s, kMsgConteudoInvalido);
        Gerador.GravarGrupo(u"/retTransp"_s);
    }

    const TveicTransp& v = t.veicTransp;
    if (!v.placa.trimmed().isEmpty() || !v.UF.trimmed().isEmpty() || !v.RNTC.trimmed().isEmpty()) {
        Gerador.GravarGrupo(u"veicTransp"_s, u"X18"_s);
        texto(u"X19"_s, u"placa"_s, 6, 7, 1, v.placa, u"Placa do Veículo"_s);
        ufComAlerta(u"X20"_s, u"UF"_s, 2, 2, 1, v.UF, u"Sigla da UF"_s);
        texto(u"X21"_s, u"RNTC"_s, 1, 20, 0, v.RNTC, u"Registro Nacional de Transportador de Carga (ANTT)"_s);
        Gerador.GravarGrupo(u"/veicTransp"_s);
    }

    // Here the count is checked before the loop; trailers beyond the fifth are still written.
    limiteOcorrencias(u"X22"_s, u"reboque"_s, u"Reboque"_s, t.reboque.Count(), 5);
    for (const TreboqueCollectionItem& r : t.reboque) {
        Gerador.GravarGrupo(u"reboque"_s, u"X22"_s);
        texto(u"X23"_s, u"placa"_s, 6, 7, 1, r.placa, u"Placa do Veículo"_s);
        ufComAlerta(u"X24"_s, u"UF"_s, 2, 2, 1, r.UF, u"Sigla da UF"_s);
        texto(u"X25"_s, u"RNTC"_s, 1, 20, 0, r.RNTC, u"Registro Nacional de Transportador de Carga (ANTT)"_s);
        Gerador.GravarGrupo(u"/reboque"_s);
    }
    texto(u"X25a"_s, u"vagao"_s, 1, 20, 0, t.vagao, u"Identificação do vagão"_s);
    texto(u"X25b"_s, u"balsa"_s, 1, 20, 0, t.balsa, u"Identificação da balsa"_s);

    for (const TVolCollectionItem& vol : t.vol) {
        Gerador.GravarGrupo(u"vol"_s, u"X26"_s);
        inteiro(u"X27"_s, u"qVol"_s, 1, 15, 1, vol.qVol, u"Quantidade de volumes transportados"_s);
        texto(u"X28"_s, u"esp"_s, 1, 60, 0, vol.esp, u"Espécie dos volumes transportados"_s);
        texto(u"X29"_s, u"marca"_s, 1, 60, 0, vol.marca, u"Marca dos volumes transportados"_s);
        texto(u"X30"_s, u"nVol"_s, 1, 60, 0, vol.nVol, u"Numeração dos volumes transportados"_s);
        // Weights go out with three decimals, so the fourth place that Currency can hold does not
        // reach the XML.
        decimal(F::fcDecimal3, u"X31"_s, u"pesoL"_s, 1, 15, 0, vol.pesoL, u"Peso Líquido (em kg)"_s);
        decimal(F::fcDecimal3, u"X32"_s, u"pesoB"_s, 1, 15, 0, vol.pesoB, u"Peso Bruto (em kg)"_s);
        // Each seal gets a lacres group of its own instead of all numbers sharing one.
        for (const TLacresCollectionItem& lacre : vol.Lacres) {
            Gerador.GravarGrupo(u"lacres"_s, u"X33"_s);
            texto(u"X34"_s, u"nLacre"_s, 1, 60, 1, lacre.nLacre, u"Número dos Lacres"_s);
            Gerador.GravarGrupo(u"/lacres"_s);
        }
        Gerador.GravarGrupo(u"/vol"_s);
    }
    Gerador.GravarGrupo(u"/transp"_s);
}

// ---- billing and payment ----

void TNFeW::GerarCobr()
{
    const TCobr& c = NFe.cobr;
    const Currency zero;
    // Also used for the inner group: instalments without invoice data produce cobr with dup groups
    // and no fat.
    const bool temFat = !c.fat.nFat.trimmed().isEmpty() || c.fat.vOrig > zero || c.fat.vDesc > zero || c.fat.vLiq > zero;
    if (!temFat && c.dup.isEmpty())
        return;
    const bool v400 = versaoMinima(4.00);
    Gerador.GravarGrupo(u"cobr"_s, u"Y01"_s);
    if (temFat) {
        // With the option on and layout 4.00, all four invoice fields are mandatory, zero amounts
        // included; otherwise each one may be missing.
        const int occ = (Opcoes.CamposFatObrigatorios && v400) ? 1 : 0;
        Gerador.GravarGrupo(u"fat"_s, u"Y02"_s);
        texto(u"Y03"_s, u"nFat"_s, 1, 60, occ, c.fat.nFat, u"Número da fatura"_s);
        d2(u"Y04"_s, u"vOrig"_s, 1, 15, occ, c.fat.vOrig, u"Valor original da fatura"_s);
        d2(u"Y05"_s, u"vDesc"_s, 1, 15, occ, c.fat.vDesc, u"Valor do desconto da fatura"_s);
        d2(u"Y06"_s, u"vLiq"_s, 1, 15, occ, c.fat.vLiq, u"Valor líquido da fatura"_s);
        Gerador.GravarGrupo(u"/fat"_s);
    }
    for (const TDupCollectionItem& dup : c.dup) {
        Gerador.GravarGrupo(u"dup"_s, u"Y07"_s);
        // From 4.00 on an instalment must have a number and a due date; in older layouts only its
        // amount is mandatory.
        texto(u"Y08"_s, u"nDup"_s, 1, 60, v400 ? 1 : 0, dup.nDup, u"Número da duplicata"_s);
        data(u"Y09"_s, u"dVenc"_s, v400 ? 1 : 0, dup.dVenc, u"Data de vencimento da duplicata"_s);
        d2(u"Y10"_s, u"vDup"_s, 1, 15, 1, dup.vDup, u"Valor da duplicata"_s);
        Gerador.GravarGrupo(u"/dup"_s);
    }
    limiteOcorrencias(u"Y07"_s, u"dup"_s, u"Numero do item"_s, c.dup.Count(), 120);
    Gerador.GravarGrupo(u"/cobr"_s);
}

void TNFeW::GerarPag()
{
    const TpagCollection& pag = NFe.pag;
    const bool v400 = versaoMinima(4.00);
    // The fields of one payment, without the group around them, so that both layouts can share
    // them: 4.00 puts them in detPag, older ones directly in pag.
    auto pagamento = [this, v400](const TpagCollectionItem& p) {
        if (v400)
            texto(u"YA01b"_s, u"indPag"_s, 1, 1, 0, IndicadorPagamentoParaTexto(p.indPag), u"Indicador da Forma de Pagamento"_s);
        texto(u"YA02"_s, u"tPag"_s, 2, 2, 1, FormaPagamentoParaTexto(p.tPag), u"Forma de Pagamento"_s);
        d2(u"YA03"_s, u"vPag"_s, 1, 15, 1, p.vPag, u"Valor do Pagamento"_s);
        const bool cartao = p.tPag == TFormaPagamento::fpCartaoCredito || p.tPag == TFormaPagamento::fpCartaoDebito;
        // Card data is considered for credit and debit cards only. Either the institution's CNPJ
        // or an integration type is enough to open the group.
        if (cartao && (!p.CNPJ.isEmpty() || p.tpIntegra != TTipoIntegracao::tiNaoInformado)) {
            Gerador.GravarGrupo(u"card"_s, u"YA04"_s);
            texto(u"YA04a"_s, u"tpIntegra"_s, 1, 1, 1, TipoIntegracaoParaTexto(p.tpIntegra), u"Tipo de Integração do processo de pagamento"_s);
            // Without the CNPJ the card group holds just tpIntegra. This also keeps the brand's
            // default value out of the XML when nothing was informed.
            if (!p.CNPJ.isEmpty()) {
                texto(u"YA05"_s, u"CNPJ"_s, 14, 14, 0, p.CNPJ, u"CNPJ da instituição de pagamento"_s);
                texto(u"YA06"_s, u"tBand"_s, 2, 2, 0, BandeiraCartaoParaTexto(p.tBand), u"Bandeira da operadora de cartão"_s);
                texto(u"YA07"_s, u"cAut"_s, 1, 20, 0, p.cAut, u"Número de autorização da operação"_s);
            }
            Gerador.GravarGrupo(u"/card"_s);
        }
    };
    // Two payments give one pag with two detPag and a common vTroco from 4.00 on, but two separate
    // pag groups without change before that. With an empty list, 4.00 still writes the pag group.
    if (v400) {
        Gerador.GravarGrupo(u"pag"_s, u"YA01"_s);
        for (const TpagCollectionItem& p : pag) {
            Gerador.GravarGrupo(u"detPag"_s, u"YA01a"_s);
            pagamento(p);
            Gerador.GravarGrupo(u"/detPag"_s);
        }
        d2(u"YA09"_s, u"vTroco"_s, 1, 15, 0, pag.vTroco, u"Valor do Troco"_s);
        Gerador.GravarGrupo(u"/pag"_s);
    } else {
        for (const TpagCollectionItem& p : pag) {
            Gerador.GravarGrupo(u"pag"_s, u"YA01"_s);
            pagamento(p);
            Gerador.GravarGrupo(u"/pag"_s);
        }
    }
    // Counts payments, not pag groups, so the limit of 100 is the same in both forms.
    limiteOcorrencias(u"YA01"_s, u"pag"_s, u"Grupo de Formas de Pagamento"_s, pag.Count(), 100);
}

void TNFeW::GerarInfIntermed()
{
    const TinfIntermed& i = NFe.infIntermed;
    // Either field opens the group, and both are then mandatory, so a half-filled intermediary is
    // written and not silently dropped.
    if (i.CNPJ.trimmed().isEmpty() && i.idCadIntTran.trimmed().isEmpty())
        return;
    Gerador.GravarGrupo(u"infIntermed"_s, u"YB01"_s);
    texto(u"YB02"_s, u"CNPJ"_s, 14, 14, 1, i.CNPJ, u"CNPJ do Intermediador da Transação"_s);
    texto(u"YB03"_s, u"idCadIntTran"_s, 2, 60, 1, i.idCadIntTran, u"Identificador cadastrado no intermediador"_s);
    Gerador.GravarGrupo(u"/infIntermed"_s);
}

// ---- additional information and closing groups ----

void TNFeW::GerarInfAdic()
{
    const TInfAdic& a = NFe.infAdic;
    // Blanks alone do not count as text, but a list with an item does count, whatever the item
    // contains.
    if (a.infAdFisco.trimmed().isEmpty() && a.infCpl.trimmed().isEmpty() && a.obsCont.isEmpty()
        && a.obsFisco.isEmpty() && a.procRef.isEmpty())
        return;
    Gerador.GravarGrupo(u"infAdic"_s, u"Z01"_s);
    texto(u"Z02"_s, u"infAdFisco"_s, 1, 2000, 0, a.infAdFisco, u"Informações Adicionais de Interesse do Fisco"_s);
    texto(u"Z03"_s, u"infCpl"_s, 1, 5000, 0, a.infCpl, u"Informações Complementares de interesse do Contribuinte"_s);
    // The last argument decides whether the field name is trimmed: it is written as typed for the
    // taxpayer's notes and trimmed for those of the tax office.
    GerarObservacoes(a.obsCont, u"obsCont"_s, u"Z04"_s, u"Z05"_s, u"Z06"_s, u"Observações de interesse do contribuite"_s, false);
    GerarObservacoes(a.obsFisco, u"obsFisco"_s, u"Z07"_s, u"Z08"_s, u"Z09"_s, u"Observações de interesse do fisco"_s, true);
    for (const TprocRefCollectionItem& p : a.procRef) {
        Gerador.GravarGrupo(u"procRef"_s, u"Z10"_s);
        texto(u"Z11"_s, u"nProc"_s, 1, 60, 1, p.nProc, u"Identificador do processo ou ato concessório"_s);
        texto(u"Z12"_s, u"indProc"_s, 1, 1, 1, IndicadorProcessoParaTexto(p.indProc), u"Indicador da origem do processo"_s);
        Gerador.GravarGrupo(u"/procRef"_s);
    }
    Gerador.GravarGrupo(u"/infAdic"_s);
}

void TNFeW::GerarObservacoes(const TLista<TobsItem>& lista, const QString& grupo, const QString& idGrupo,
                             const QString& idCampo, const QString& idTexto, const QString& descricao, bool aparaCampo)
{
    limiteOcorrencias(idGrupo, grupo, descricao, lista.Count(), 10);
    for (const TobsItem& obs : lista) {
        // Only the written value depends on aparaCampo; the checks below use the trimmed name in
        // both cases.
        const QString campo = aparaCampo ? obs.xCampo.trimmed() : obs.xCampo;
        // The attribute value is escaped: a quote or ampersand would otherwise break the document.
        Gerador.GravarGrupo(grupo + u" xCampo=\""_s + escapaMarcacao(campo) + u'"', idGrupo);
        // The name is an attribute inside the group tag and does not pass through texto, so its
        // length and presence must be checked by hand. Twenty characters pass, 21 raise an alert.
        const QString aparado = obs.xCampo.trimmed();
        if (aparado.size() > 20)
            alerta(idCampo, u"xCampo"_s, u"Identificação do Campo"_s, kMsgMaiorMaximo);
        if (aparado.isEmpty())
            alerta(idCampo, u"xCampo"_s, u"Identificação do Campo"_s, kMsgNenhumValor);
        texto(idTexto, u"xTexto"_s, 1, 60, 1, obs.xTexto, u"Conteúdo do Campo"_s);
        Gerador.GravarGrupo(u'/' + grupo);
    }
}

void TNFeW::GerarExporta()
{
    const TExporta& e = NFe.exporta;
    // The two layouts use different elements and different fields of the model, so data filled for
    // one is not seen by the other.
    if (!VersaoMaior310) {
        if (e.UFEmbarq.trimmed().isEmpty() && e.xLocEmbarq.trimmed().isEmpty())
            return;
        Gerador.GravarGrupo(u"exporta"_s, u"ZA01"_s);
        ufComAlerta(u"ZA02"_s, u"UFEmbarq"_s, 2, 2, 1, e.UFEmbarq, u"Sigla da UF de Embarque ou de transposição de fronteira"_s);
        texto(u"ZA03"_s, u"xLocEmbarq"_s, 1, 60, 1, e.xLocEmbarq, u"Local de Embarque ou de transposição de fronteira"_s);
    } else {
        // Only UF and place of exit are looked at. A dispatch place alone writes nothing.
        if (e.UFSaidaPais.trimmed().isEmpty() && e.xLocExporta.trimmed().isEmpty())
            return;
        Gerador.GravarGrupo(u"exporta"_s, u"ZA01"_s);
        ufComAlerta(u"ZA02"_s, u"UFSaidaPais"_s, 2, 2, 1, e.UFSaidaPais, u"Sigla da UF de Embarque ou de transposição de fronteira"_s);
        texto(u"ZA03"_s, u"xLocExporta"_s, 1, 60, 1, e.xLocExporta, u"Descrição do Local de Embarque ou de transposição de fronteira"_s);
        texto(u"ZA04"_s, u"xLocDespacho"_s, 1, 60, 0, e.xLocDespacho, u"Descrição do local de despacho"_s);
    }
    Gerador.GravarGrupo(u"/exporta"_s);
}

void TNFeW::GerarCompra()
{
    const TCompra& c = NFe.compra;
    // One filled text is enough, and the other two stay optional.
    if (c.xNEmp.trimmed().isEmpty() && c.xPed.trimmed().isEmpty() && c.xCont.trimmed().isEmpty())
        return;
    Gerador.GravarGrupo(u"compra"_s, u"ZB01"_s);
    texto(u"ZB02"_s, u"xNEmp"_s, 1, 22, 0, c.xNEmp, u"Nota de Empenho"_s);
    texto(u"ZB03"_s, u"xPed"_s, 1, 60, 0, c.xPed, u"Pedido"_s);
    texto(u"ZB04"_s, u"xCont"_s, 1, 60, 0, c.xCont, u"Contrato"_s);
    Gerador.GravarGrupo(u"/compra"_s);
}

void TNFeW::GerarCana()
{
    const TCana& c = NFe.cana;
    // Totals and amounts are not tested, so values without harvest, reference, supplies or
    // deductions are not written.
    if (c.safra.trimmed().isEmpty() && c.ref.trimmed().isEmpty() && c.forDia.isEmpty() && c.deduc.isEmpty())
        return;
    Gerador.GravarGrupo(u"cana"_s, u"ZC01"_s);
    texto(u"ZC02"_s, u"safra"_s, 4, 9, 0, c.safra, u"Identificação da safra"_s);
    texto(u"ZC03"_s, u"ref"_s, 4, 9, 0, c.ref, u"Mês e ano de referência"_s);
    // The same as more than 31, the number of days a month can have, and the same figure that the
    // alert quotes.
    if (c.forDia.Count() >= 32)
        alerta(u"ZC04"_s, u"forDia"_s, u"Grupo de Fornecimento diário de cana"_s, ocorrenciasMaximo(31));
    for (const TForDiaCollectionItem& f : c.forDia) {
        // The day goes into the tag as an attribute. It is a plain integer, so it needs no
        // escaping.
        Gerador.GravarGrupo(u"forDia dia=\""_s + QString::number(f.dia) + u'"', u"ZC04"_s);
        // qtde is a Currency, so of the ten decimals written at most the first four carry
        // information; the three totals below are doubles.
        decimal(F::fcDecimal10, u"ZC06"_s, u"qtde"_s, 11, 21, 1, f.qtde, u"Quantidade em quilogramas"_s);
        Gerador.GravarGrupo(u"/forDia"_s);
    }
    decimal(F::fcDecimal10, u"ZC07"_s, u"qTotMes"_s, 1, 21, 1, c.qTotMes, u"Quantidade Total do Mês"_s);
    decimal(F::fcDecimal10, u"ZC08"_s, u"qTotAnt"_s, 1, 21, 1, c.qTotAnt, u"Quantidade Total Anterior"_s);
    decimal(F::fcDecimal10, u"ZC09"_s, u"qTotGer"_s, 1, 21, 1, c.qTotGer, u"Quantidade Total Geral"_s);
    limiteOcorrencias(u"ZC10"_s, u"deduc"_s, u"Grupo de Deduções – Taxas e Contribuições"_s, c.deduc.Count(), 10);
    for (const TDeducCollectionItem& d : c.deduc) {
        Gerador.GravarGrupo(u"deduc"_s, u"ZC10"_s);
        texto(u"ZC11"_s, u"xDed"_s, 1, 60, 1, d.xDed, u"Descrição da Dedução"_s);
        d2(u"ZC12"_s, u"vDed"_s, 1, 15, 1, d.vDed, u"Valor da Dedução"_s);
        Gerador.GravarGrupo(u"/deduc"_s);
    }
    d2(u"ZC13"_s, u"vFor"_s, 1, 15, 1, c.vFor, u"Valor dos fornecimentos"_s);
    d2(u"ZC14"_s, u"vTotDed"_s, 1, 15, 1, c.vTotDed, u"Valor Total das Deduções"_s);
    d2(u"ZC15"_s, u"vLiqFor"_s, 1, 15, 1, c.vLiqFor, u"Valor Líquido dos fornecimentos"_s);
    Gerador.GravarGrupo(u"/cana"_s);
}

void TNFeW::GerarInfRespTec()
{
    const TinfRespTec& r = NFe.infRespTec;
    // Without the CNPJ the contact data is ignored.
    if (r.CNPJ.isEmpty())
        return;
    Gerador.GravarGrupo(u"infRespTec"_s, u"#081"_s);
    Gerador.GravarCampoCNPJ(u"#082"_s, r.CNPJ, 1058, true);
    texto(u"#083"_s, u"xContato"_s, 2, 60, 1, r.xContato, u"Nome da pessoa a ser contatada"_s);
    texto(u"#084"_s, u"email"_s, 6, 60, 1, r.email, u"Email da pessoa jurídica a ser contatada"_s);
    texto(u"#085"_s, u"fone"_s, 7, 12, 1, r.fone, u"Telefone da pessoa jurídica a ser contatada"_s);
    // Both the identifier and the secret are required. The hash is made from the secret and the
    // final Chave, so it belongs to this one document and cannot be computed before GerarXml has
    // settled the key.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        inteiro(u"#086"_s, u"idCSRT"_s, 2, 2, 1, IdCSRT, u"Identificador do CSRT utilizado para montar o hash do CSRT"_s);
        texto(u"#087"_s, u"hashCSRT"_s, 28, 28, 1, CalcularHashCSRT(CSRT, Chave), u"Hash do CSRT"_s);
    }
    Gerador.GravarGrupo(u"/infRespTec"_s);
}

void TNFeW::GerarInfNFeSupl()
{
    const TinfNFeSupl& s = NFe.infNFeSupl;
    if (s.qrCode.isEmpty())
        return;
    Gerador.GravarGrupo(u"infNFeSupl"_s, u"ZX01"_s);
    // An address containing "?p=" is written as it is. Another one is wrapped in CDATA, where the
    // ampersands between its parameters may stand unescaped.
    const QString qr = s.qrCode.contains(u"?p="_s) ? s.qrCode : u"<![CDATA["_s + s.qrCode + u"]]>"_s;
    // The final false turns escaping off, without which the CDATA markers themselves would be
    // turned into text.
    texto(u"ZX02"_s, u"qrCode"_s, 100, 600, 1, qr, u"Texto com o QR-Code impresso no DANFE NFC-e"_s, false);
    // Also unescaped. The address is mandatory from 4.00 on, so a filled qrCode without urlChave
    // does not make a complete group.
    if (versaoMinima(4.00))
        texto(u"ZX03"_s, u"urlChave"_s, 21, 85, 1, s.urlChave, u"Informar a URL da Consulta por chave de acesso da NFC-e"_s, false);
    Gerador.GravarGrupo(u"/infNFeSupl"_s);
}

void TNFeW::GerarProtocolo()
{
    const TProcNFe& p = NFe.procNFe;
    // The protocol is put together by hand instead of through texto, so its values get no length
    // checks and raise no alerts; they still need their markup characters escaped.
    auto elemento = [](const QString& tag, const QString& valor) {
        return u'<' + tag + u'>' + escapaMarcacao(valor) + u"</"_s + tag + u'>';
    };
    QString dhRecbto = DataHoraParaTextoXML(p.dhRecbto);
    // The offset follows the same rule as the other dates: a document read from XML uses the one
    // it came with, a new one that of its UF at the time of receipt.
    if (VersaoMaior310)
        dhRecbto += fuso(p.dhRecbto);
    QString t = u"<protNFe "_s + NFe.infNFe.GetVersaoStr() + u"><infProt>"_s;
    t += elemento(u"tpAmb"_s, TipoAmbienteParaTexto(p.tpAmb));
    t += elemento(u"verAplic"_s, p.verAplic);
    t += elemento(u"chNFe"_s, p.chNFe);
    t += elemento(u"dhRecbto"_s, dhRecbto);
    t += elemento(u"nProt"_s, p.nProt);
    t += elemento(u"digVal"_s, p.digVal);
    t += elemento(u"cStat"_s, QString::number(p.cStat));
    t += elemento(u"xMotivo"_s, p.xMotivo);
    // The message pair is optional as a whole: a code above 0 or a non-empty text brings both
    // elements, so a text without a code is written with cMsg 0.
    if (p.cMsg > 0 || !p.xMsg.isEmpty()) {
        t += elemento(u"cMsg"_s, QString::number(p.cMsg));
        t += elemento(u"xMsg"_s, p.xMsg);
    }
    t += u"</infProt></protNFe>"_s;
    // Handed over in one piece. GerarXml calls this after closing NFe, so the protocol stands next
    // to the document inside nfeProc.
    Gerador.GravarTexto(t);
}

} // namespace nfe
