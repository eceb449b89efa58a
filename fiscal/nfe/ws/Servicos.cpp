/*
 * Carries out the calls to the NF-e web services as steps that share the members of
 * TNFeWebService: choose layout and address, name the service, build DadosMsg, then turn RetWS
 * into fields. Later steps read Layout, TpAmb or Servico as earlier ones left them, so the order
 * matters. Results reach the loaded documents through aplicaProtocolo for batches and through
 * TNFeConsulta for a situation query. TratarResposta returns true for success, except in
 * TNFeRetRecepcao, where it means that the batch is still being processed. TWebServices holds the
 * service objects and chains sending with the receipt query.
 */
#include "fiscal/nfe/ws/Servicos.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/lista/ProcNFe.h"
#include "fiscal/nfe/ws/Compactacao.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/Espera.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace nfe {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Zero stands for "no date" and gives an empty text; formatting it would print a date that was
// never received.
QString dataHora(TDateTime v) { return v == 0 ? QString() : QDateTimeDe(v).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

// Pairs each format with the value at the same position and ends each line with CRLF: "UF: %s"
// with "SP" gives "UF: SP". A format without a value gets an empty text, and surplus values are
// ignored. The text is replaced, not formatted, so a percent sign inside a value does no harm.
// Keep both lists in the same order when adding a line.
QString linhas(const QStringList& formatos, const QStringList& valores)
{
    QString r;
    for (int i = 0; i < formatos.size(); ++i)
        r += QString(formatos[i]).replace(QStringLiteral("%s"), i < valores.size() ? valores[i] : QString()) + CRLF;
    return r;
}

// An XML declaration is allowed only at the very start of a text, so it has to go before a
// document is nested inside another element. A text that does not begin with a declaration is
// returned unchanged.
QString semDeclaracao(const QString& xml)
{
    if (!xml.startsWith(QLatin1String("<?xml")))
        return xml;
    // The 2 skips the closing mark of the declaration itself.
    return xml.mid(xml.indexOf(QLatin1String("?>")) + 2);
}

QString inativo(const QString& nome) { return QStringLiteral("WebService %1:\r\n- Inativo ou Inoperante tente novamente.").arg(nome); }

} // namespace

namespace {

// Puts a protocol into its document, builds and (by the settings) saves the authorised document.
void aplicaProtocolo(TFisNFe& dono, NotaFiscal& nota, const TProtDFeCollectionItem& p, TTipoAmbiente tpAmb,
                     const QString& verAplic, const QString& versaoDados)
{
    // Used for the protocol of a synchronous answer and for those found by a receipt query, so
    // both end in the same document state and the same files.
    auto& conf = dono.Configuracoes();
    const QString chave = SoNumeros(p.chDFe);
    // The protocol is kept in the document even when its digest differs: the authority has
    // authorised it, and losing the number would leave the sale pending and a new send refused as
    // a duplicate. No authorised document is built from a text the authority did not receive.
    TProcNFe& pr = nota.NFe.procNFe;
    pr.tpAmb = tpAmb;
    // The application version of the whole answer wins; the protocol's own fills in when the
    // answer gave none.
    pr.verAplic = verAplic.isEmpty() ? p.verAplic : verAplic;
    pr.chNFe = p.chDFe;
    pr.dhRecbto = p.dhRecbto;
    pr.nProt = p.nProt;
    pr.digVal = p.digVal;
    pr.cStat = p.cStat;
    pr.xMotivo = p.xMotivo;
    pr.cMsg = p.cMsg;
    pr.xMsg = p.xMsg;
    // The comparison is exact, including letter case, and is skipped when the protocol brings no
    // digest. The throw comes after the fields above are stored, so a caller that catches it still
    // finds the protocol in the document.
    if (conf.Geral().ValidarDigest && !p.digVal.isEmpty() && p.digVal != nota.NFe.signature.DigestValue)
        throw EFisNFeException(QStringLiteral("DigestValue do documento ") + chave + QStringLiteral(" não confere."));
    // With any other status the document keeps the status and reason stored above, but its XML and
    // its files are left alone.
    if (!TFisNFe::CstatProcessado(p.cStat))
        return;
    // The signed text is preferred, because the protocol's digest refers to it; the original text
    // serves when there is no signed one.
    const QString proc = MontarNFeProc(semDeclaracao(nota.XMLAssinado.isEmpty() ? nota.XMLOriginal : nota.XMLAssinado),
                                       p.XMLprotDFe, versaoDados);
    if (proc.isEmpty())
        return;
    nota.SetXML(proc);
    // With SalvarApenasNFeProcessadas on, the document must also count as processed; with it off,
    // Salvar alone decides.
    if (conf.Arquivos().Salvar && (!conf.Arquivos().SalvarApenasNFeProcessadas || nota.Processada())) {
        QString escrito;
        // A document that came from an existing file has that file replaced by the processed text.
        // The standard name is compared next: if NomeArq is in/a.xml and the computed name is
        // out/b.xml, both are written; if they are equal, the second write is skipped. With no
        // existing file, escrito stays empty and GravarXML does the saving.
        if (!nota.NomeArq.isEmpty() && QFileInfo::exists(nota.NomeArq)) {
            dono.SalvarArquivo(nota.NomeArq, proc, true);
            escrito = nota.NomeArq;
        }
        const QString padrao = nota.CalcularNomeArquivoCompleto();
        if (padrao != escrito)
            nota.GravarXML();
    }
}

} // namespace

// ---------------------------------------------------------------- status
void TNFeStatusServico::Limpar()
{
    // The base reset runs first so that the values set below have the last word.
    TNFeWebService::Limpar();
    Status = 1;
    Layout = TServicoNFe::srvNfeStatusServico;
    PrefixoEnvio = QStringLiteral("ped-sta");
    PrefixoResposta = QStringLiteral("sta");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xObs.clear();
    cStat = TMed = 0;
    dhRecbto = dhRetorno = 0;
    // Starting values from the settings; TratarResposta replaces both with what the authority
    // answers.
    TpAmb = Configuracoes().WebServices().Ambiente();
    cUF = Configuracoes().WebServices().UFCodigo();
}

void TNFeStatusServico::DefinirServicoEAction()
{
    DefineServico(QStringLiteral("NfeStatusServico2"), QString(), QStringLiteral("NFeStatusServico4"), QStringLiteral("nfeStatusServicoNF"));
}

void TNFeStatusServico::DefinirDadosMsg()
{
    TConsStatServ c(VersaoDados, QStringLiteral("xmlns=\"%1\"").arg(kNamespaceNFe), QString(), true);
    c.tpAmb = Configuracoes().WebServices().Ambiente();
    c.cUF = Configuracoes().WebServices().UFCodigo();
    // The options influence how the text is written, so they must be set before GerarXml builds
    // it.
    AplicarOpcoesGerador(c.Gerador);
    if (!c.GerarXml())
        LevantarErro(QStringLiteral("Erro ao gerar a mensagem de status:\r\n") + c.Gerador.ListaDeAlertas.join(CRLF));
    DadosMsg = c.Gerador.ArquivoFormatoXML;
}

bool TNFeStatusServico::TratarResposta()
{
    // Several names for the element that wraps the answer are offered, so that an answer using any
    // of them can be found.
    RetWS = ExtrairResposta({QStringLiteral("nfeStatusServicoNF2Result"), QStringLiteral("NfeStatusServicoNFResult"),
                             QStringLiteral("nfeResultMsg")});
    VerificarRetorno();
    TRetConsStatServ r;
    r.Leitor.Arquivo = RetWS;
    r.LerXml();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    // The received moment is kept as the authority sent it.
    dhRecbto = r.dhRecbto;
    TMed = r.tMed;
    dhRetorno = r.dhRetorno;
    xObs = r.xObs;
    Msg = xMotivo + CRLF + xObs;
    // The authority's average time becomes the wait that TNFeRetRecepcao makes before its first
    // query: TMed 3 stores 3000. This changes the shared settings, so it also affects batches sent
    // later, until another status query or the user changes it.
    if (Configuracoes().WebServices().AjustaAguardaConsultaRet)
        Configuracoes().WebServices().AguardarConsultaRet = TMed * 1000;
    // 107 alone counts as success. With another status the result is false, but the fields and Msg
    // are filled and can be shown.
    return cStat == 107;
}

QString TNFeStatusServico::MontarResumo()
{
    return linhas({"Versão Layout: %s ", "Ambiente: %s", "Versão Aplicativo: %s ", "Status Código: %s", "Status Descrição: %s",
                   "UF: %s", "Recebimento: %s", "Tempo Médio: %s", "Retorno: %s", "Observação: %s"},
                  {versao, AmbienteCodigo(TpAmb), verAplic, QString::number(cStat), xMotivo, CodigoUFParaSigla(cUF), dataHora(dhRecbto),
                   QString::number(TMed), dataHora(dhRetorno), xObs});
}

// The exception's text is not used; whatever went wrong, the user sees this fixed message.
QString TNFeStatusServico::MontarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.");
}

// ---------------------------------------------------------------- batch base
void TNFeServicoLote::Inicializar()
{
    // The version of the first document decides for the whole batch, and the configured version
    // serves when no document is loaded. DefinirURL and the message building read this member, so
    // it must be set here.
    m_versaoLote = m_notas.isEmpty() ? VersaoDFParaNumero(Configuracoes().Geral().VersaoDF) : m_notas[0].NFe.infNFe.GetVersao();
    TNFeWebService::Inicializar();
    // Below 4.00 the SOAP header element is needed, so a saved name is put back, or the usual one
    // if none was saved. From 4.00 on there is no header and the name is emptied: 3.10 takes the
    // first branch, 4.00 the second.
    if (m_versaoLote < 4.0)
        ElementoCabecalho = m_cabecalhoSalvo.isEmpty() ? QStringLiteral("nfeCabecMsg") : m_cabecalhoSalvo;
    else
        ElementoCabecalho.clear();
}

void TNFeServicoLote::DefinirURL()
{
    // The settings give model and state only as a fallback; a loaded batch is routed by its first
    // document, so documents for different models or states do not belong in one batch.
    auto& conf = Configuracoes();
    TModeloDF modelo = conf.Geral().ModeloDF();
    int cUF = conf.WebServices().UFCodigo();
    if (!m_notas.isEmpty()) {
        const TNFe& nfe = m_notas[0].NFe;
        // Any model number other than 65 is treated as NF-e.
        modelo = nfe.ide.modelo == 65 ? TModeloDF::moNFCe : TModeloDF::moNFe;
        cUF = nfe.ide.cUF;
        // Checked before an address is looked up, so a test document does not reach the production
        // service or the reverse.
        if (nfe.ide.tpAmb != conf.WebServices().Ambiente())
            throw EFisNFeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                                  "(Configuracoes.WebServices.Ambiente)"));
    }
    // Emptied so that no version or address of an earlier batch is left when the lookup below
    // runs.
    VersaoDados.clear();
    URL.clear();
    // Layout has to be decided before the lookup and is read again when the service is named.
    // UsaAutorizacao chooses between the newer and the older service from version, model and
    // state.
    Layout = m_dono->UsaAutorizacao(m_versaoLote, modelo, cUF) ? LayoutAutorizacao() : LayoutAntigo();
    LocalizarComModelo(modelo, AutoridadeDe(CodigoUFParaSigla(cUF)), conf.WebServices().Ambiente(), m_versaoLote);
}

// ---------------------------------------------------------------- batch
void TNFeRecepcao::Limpar()
{
    TNFeWebService::Limpar();
    Status = 2;
    Layout = TServicoNFe::srvNfeRecepcao;
    PrefixoEnvio = QStringLiteral("env-lot");
    PrefixoResposta = QStringLiteral("rec");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    Recibo.clear();
    Protocolo.clear();
    ChaveNFe.clear();
    cStat = TMed = 0;
    dhRecbto = 0;
    TpAmb = Configuracoes().WebServices().Ambiente();
    cUF = Configuracoes().WebServices().UFCodigo();
    // New readers for each batch: a protocol left from the previous answer could otherwise be
    // taken for one of this batch.
    m_retAssinc = std::make_unique<TretEnvNFe>();
    m_retSinc = std::make_unique<TRetConsSitNFe>();
}

void TNFeRecepcao::DefinirServicoEAction()
{
    // Relies on the Layout that DefinirURL has just chosen, so it must not run before it.
    if (Layout == TServicoNFe::srvNfeRecepcao)
        DefineServico(QStringLiteral("NfeRecepcao2"), QString(), QStringLiteral("NfeRecepcao2"), QStringLiteral("nfeRecepcaoLote2"));
    else
        DefineServico(QStringLiteral("NfeAutorizacao"), QString(), QStringLiteral("NFeAutorizacao4"), QStringLiteral("nfeAutorizacaoLote"));
    if (Zipado) {
        // The suffix is appended to the action that DefineServico has set, so this block must stay
        // after it. A compressed batch differs in the action and in the body element, and the
        // suffix depends on whether the 4.00 layout is in use.
        SoapAction += Layout400() ? QStringLiteral("ZIP") : QStringLiteral("LoteZip");
        ElementoCorpo = QStringLiteral("nfeDadosMsgZip");
    } else {
        // Set back explicitly, because the same object may have sent a compressed batch before.
        ElementoCorpo = QStringLiteral("nfeDadosMsg");
    }
}

void TNFeRecepcao::DefinirDadosMsg()
{
    QString indicador;
    // indSinc is added if any one of the three conditions holds. The small margin is there because
    // 3.10 has no exact binary form: a version computed as a hair under 3.10 must still count as
    // 3.10.
    if (Layout == TServicoNFe::srvNfeAutorizacao || Configuracoes().Geral().ModeloDF() == TModeloDF::moNFCe || m_versaoLote >= 3.10 - 1e-9)
        indicador = QStringLiteral("<indSinc>%1</indSinc>").arg(Sincrono ? 1 : 0);
    QString documentos;
    for (auto& n : m_notas) {
        const QString x = n->GetXMLAssinado();
        // Cuts the document out of its text, which drops an XML declaration or an outer nfeProc;
        // the search is case-sensitive, so nfeProc is not mistaken for NFe. The piece is copied
        // unchanged, since any edit inside the signed part would invalidate the signature.
        const int i = x.indexOf(QLatin1String("<NFe"));
        const int f = x.lastIndexOf(QLatin1String("</NFe>"));
        // The cut stops before the closing tag, which is then added back. A text lacking either
        // tag contributes nothing.
        if (i >= 0 && f > i)
            documentos += x.mid(i, f - i) + QStringLiteral("</NFe>");
    }
    DadosMsg = QStringLiteral("<enviNFe xmlns=\"%1\" versao=\"%2\"><idLote>%3</idLote>").arg(kNamespaceNFe, VersaoDados, Lote.trimmed())
        + indicador + documentos + QStringLiteral("</enviNFe>");
    // Compressed bytes cannot stand in XML as they are, so they are carried as Base64 text. The
    // whole batch element is compressed, hence this step comes after it is complete.
    if (Zipado)
        DadosMsg = QString::fromLatin1(CompactaGzip(DadosMsg.toUtf8()).toBase64());
    // Measured after compression, so a compressed batch is judged by its Base64 length. A text of
    // 600000 characters is refused and reported as 585 Kbytes, as the division drops the fraction.
    if (DadosMsg.size() > 512000)
        LevantarErro(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: %1 Kbytes").arg(DadosMsg.size() / 1024));
    // An old receipt must not survive into this sending, because TWebServices::Envia decides by
    // Recibo whether a receipt query follows.
    Recibo.clear();
}

bool TNFeRecepcao::sincronoDeFato() const
{
    return !((Configuracoes().Geral().ModeloDF() == TModeloDF::moNFe && m_versaoLote < 3.10 - 1e-9) || !Sincrono);
}

// Asynchronously, success means that the batch was received and Recibo can be queried.
// Synchronously, the protocol is already in the answer and is applied to the document here.
bool TNFeRecepcao::TratarResposta()
{
    RetWS = ExtrairResposta({QStringLiteral("nfeAutorizacaoLoteResult"), QStringLiteral("nfeAutorizacaoResult"),
                             QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"), QStringLiteral("nfeResultMsgZip"),
                             QStringLiteral("nfeRecepcaoLote2Result")});
    VerificarRetorno();
    if (!sincronoDeFato()) {
        m_retAssinc->Leitor.Arquivo = RetWS;
        m_retAssinc->LerXml();
        versao = m_retAssinc->versao;
        TpAmb = m_retAssinc->tpAmb;
        verAplic = m_retAssinc->verAplic;
        cStat = m_retAssinc->cStat;
        xMotivo = m_retAssinc->xMotivo;
        dhRecbto = m_retAssinc->infRec.dhRecbto;
        TMed = m_retAssinc->infRec.tMed;
        cUF = m_retAssinc->cUF;
        Msg = xMotivo;
        Recibo = m_retAssinc->infRec.nRec.trimmed();
        return cStat == 103;
    }
    // A synchronous answer is read with the situation reader, which expects another root element.
    // All occurrences are replaced, so the opening and closing tags stay a pair. RetWS itself is
    // left as received.
    QString texto = RetWS;
    static const QRegularExpression env(QStringLiteral("retEnviNFe"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reci(QStringLiteral("retConsReciNFe"), QRegularExpression::CaseInsensitiveOption);
    if (texto.contains(env))
        texto.replace(env, QStringLiteral("retConsSitNFe"));
    else
        texto.replace(reci, QStringLiteral("retConsSitNFe"));
    TRetConsSitNFe& r = *m_retSinc;
    r.Leitor.Arquivo = texto;
    r.LerXml();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    Recibo = r.nRec.trimmed();
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    ChaveNFe = r.protNFe.chNFe;
    // The document's status is more telling than the batch's: batch 104 with protocol status 100
    // gives 100, and batch 104 without a protocol gives 104. The reason text follows the same
    // rule.
    cStat = r.protNFe.cStat > 0 ? r.protNFe.cStat : r.cStat;
    xMotivo = !r.protNFe.xMotivo.isEmpty() ? r.protNFe.xMotivo : r.xMotivo;
    Msg = xMotivo;
    // Tests r.cStat and not the member, which may already hold the protocol's status.
    if (!(r.cStat == 104 && TFisNFe::CstatProcessado(r.protNFe.cStat)))
        return false;
    Protocolo = r.protNFe.nProt;
    const QString chave = SoNumeros(r.protNFe.chNFe);
    for (auto& n : m_notas) {
        // Documents are matched by the digits of the key, not by position.
        if (n->NumID() != chave)
            continue;
        // Copied into the form that aplicaProtocolo takes, the same that a receipt query delivers.
        TProtDFeCollectionItem p;
        p.chDFe = r.protNFe.chNFe;
        p.dhRecbto = r.protNFe.dhRecbto;
        p.nProt = r.protNFe.nProt;
        p.digVal = r.protNFe.digVal;
        p.cStat = r.protNFe.cStat;
        p.xMotivo = r.protNFe.xMotivo;
        p.cMsg = r.protNFe.cMsg;
        p.xMsg = r.protNFe.xMsg;
        // The protocol text as the authority sent it (the answer's own, before any renaming).
        TRetConsSitNFe original;
        original.Leitor.Arquivo = RetWS;
        // LerXml is not run on this reader, so the group that ExtrairGrupo searches is set by
        // hand.
        original.Leitor.Grupo = RetWS;
        p.XMLprotDFe = original.Leitor.ExtrairGrupo(1, QStringLiteral("protNFe"));
        aplicaProtocolo(*m_dono, *n, p, r.tpAmb, r.verAplic, VersaoDados);
        break;
    }
    return true;
}

QString TNFeRecepcao::MontarResumo()
{
    if (sincronoDeFato())
        return linhas({"Versão Layout: %s ", "Ambiente: %s ", "Versão Aplicativo: %s ", "Status Código: %s ", "Status Descrição: %s ",
                       "UF: %s ", "dhRecbto: %s ", "chNFe: %s "},
                      {versao, AmbienteCodigo(TpAmb), verAplic, QString::number(cStat), xMotivo, CodigoUFParaSigla(cUF), dataHora(dhRecbto), ChaveNFe});
    return linhas({"Versão Layout: %s ", "Ambiente: %s ", "Versão Aplicativo: %s ", "Status Código: %s ", "Status Descrição: %s ",
                   "UF: %s ", "Recibo: %s ", "Recebimento: %s ", "Tempo Médio: %s "},
                  {versao, AmbienteCodigo(TpAmb), verAplic, QString::number(cStat), xMotivo, CodigoUFParaSigla(cUF), Recibo, dataHora(dhRecbto),
                   QString::number(TMed)});
}

// Also adjusts PrefixoResposta, so calling it has an effect beyond the returned name.
QString TNFeRecepcao::PrefixoArquivo()
{
    if (!sincronoDeFato())
        return Lote.trimmed();
    // A synchronous answer with a receipt is named by it and marked as a processing result, in the
    // way of a receipt query.
    if (!Recibo.isEmpty()) {
        PrefixoResposta = QStringLiteral("pro-rec");
        return Recibo;
    }
    // Without a receipt the lot number names the file. Just the initial "rec" is replaced, so a
    // second call leaves the prefix as it is: lot 15 gives "15" and "pro-lot" both times.
    PrefixoResposta = PrefixoResposta == QLatin1String("rec") ? QStringLiteral("pro-lot") : PrefixoResposta;
    return Lote.trimmed();
}

// ---------------------------------------------------------------- receipt with processing
void TNFeConsultaRecibo::LimparConsulta(int status)
{
    // Shared by TNFeRetRecepcao and TNFeRecibo, which differ here in the status number alone.
    // Recibo is not among the fields reset, and the caller has to set it before the query.
    TNFeWebService::Limpar();
    Status = status;
    Layout = TServicoNFe::srvNfeRetRecepcao;
    PrefixoEnvio = QStringLiteral("ped-rec");
    PrefixoResposta = QStringLiteral("pro-rec");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xMsg.clear();
    cStat = cMsg = 0;
    TpAmb = Configuracoes().WebServices().Ambiente();
    cUF = Configuracoes().WebServices().UFCodigo();
    NFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

void TNFeRetRecepcao::Limpar()
{
    LimparConsulta(3);
    Protocolo.clear();
    ChaveNFe.clear();
    // The documents' protocols stay: a protocol the authority gave is never dropped locally.
}

// Repeats the receipt query until the batch is no longer in processing or the attempts run out,
// then hands the final answer to TratarRespostaFinal.
bool TNFeRetRecepcao::Executar()
{
    m_dono->SetStatus(3);
    // The destructor sets the status back to 0 on every way out, including an exception thrown by
    // a query or by applying a protocol.
    struct Ocioso {
        TFisNFe* d;
        ~Ocioso() { d->SetStatus(0); }
    } ocioso{m_dono};
    const auto& ws = Configuracoes().WebServices();
    // The authority needs time before a first query makes sense; this is the wait that
    // TNFeStatusServico may have adjusted.
    Espera::dorme(ws.AguardarConsultaRet);
    // A lower bound for the pause between queries: a configured 200 becomes 1000, while 5000 stays
    // 5000.
    const int intervalo = std::max(1000, ws.IntervaloTentativas());
    int pausas = 0;
    // The base version is called by its full name, since a plain Executar would call this function
    // again. Its result comes from TratarResposta and means "still processing".
    bool emProcessamento = TNFeWebService::Executar();
    // The first query does not count as an attempt: with Tentativas at 5, at most six queries are
    // made.
    while (emProcessamento && pausas < ws.Tentativas()) {
        Espera::dorme(intervalo);
        ++pausas;
        emProcessamento = TNFeWebService::Executar();
    }
    // If the attempts run out while the batch is still in processing, the status is not 104, so
    // the result is false and no document is changed.
    return NFeRetorno->cStat == 104 ? TratarRespostaFinal() : false;
}

void TNFeConsultaRecibo::DefinirServicoEAction()
{
    // As in sending, the service must match the Layout that the address lookup used.
    if (Layout == TServicoNFe::srvNfeRetRecepcao)
        DefineServico(QStringLiteral("NfeRetRecepcao2"), QString(), QStringLiteral("NfeRetRecepcao2"), QStringLiteral("nfeRetRecepcao2"));
    else
        DefineServico(QStringLiteral("NfeRetAutorizacao"), QString(), QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("nfeRetAutorizacaoLote"));
}

void TNFeConsultaRecibo::DefinirDadosMsg()
{
    TConsReciDFe c(VersaoDados, QStringLiteral("xmlns=\"%1\"").arg(kNamespaceNFe), QStringLiteral("NFe"));
    // TpAmb is the member, not the setting read anew, so the query follows the value held by this
    // object.
    c.tpAmb = TpAmb;
    c.nRec = Recibo.trimmed();
    AplicarOpcoesGerador(c.Gerador);
    if (!c.GerarXml())
        LevantarErro(QStringLiteral("Erro ao gerar a consulta do recibo:\r\n") + c.Gerador.ListaDeAlertas.join(CRLF));
    DadosMsg = c.Gerador.ArquivoFormatoXML;
}

// Reads one answer of the polling loop; it does not touch the documents, which is left to
// TratarRespostaFinal.
bool TNFeRetRecepcao::TratarResposta()
{
    RetWS = ExtrairResposta({QStringLiteral("nfeRetAutorizacaoResult"), QStringLiteral("nfeRetAutorizacaoLoteResult"),
                             QStringLiteral("nfeResultMsg"), QStringLiteral("nfeRetRecepcao2Result")});
    VerificarRetorno();
    // A new reader for each pass of the loop, so that protocols or texts of an earlier answer do
    // not mix with this one.
    NFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
    NFeRetorno->Leitor.Arquivo = RetWS;
    NFeRetorno->LerXml();
    versao = NFeRetorno->versao;
    TpAmb = NFeRetorno->tpAmb;
    verAplic = NFeRetorno->verAplic;
    cStat = NFeRetorno->cStat;
    cUF = NFeRetorno->cUF;
    xMotivo = NFeRetorno->xMotivo;
    Msg = xMotivo;
    cMsg = NFeRetorno->cMsg;
    xMsg = NFeRetorno->xMsg;
    // Here true means "ask again", not success: 105 keeps the loop in Executar going, and any
    // other status ends it.
    return cStat == 105;
}

// Applies the protocols of a finished batch and builds the message for the user. The result is
// true when at least one document is confirmed, so it can be true while Msg lists others that are
// not.
bool TNFeRetRecepcao::TratarRespostaFinal()
{
    TProtDFeCollection& prots = NFeRetorno->ProtDFe;
    if (prots.Count() > 0) {
        Msg = prots[0].xMotivo;
        xMotivo = Msg;
    }
    for (TProtDFeCollectionItem& p : prots) {
        const QString chave = SoNumeros(p.chDFe);
        // The position in the answer is not relied on; the first document whose key has the same
        // digits takes the protocol.
        for (auto& n : m_notas)
            if (n->NumID() == chave) {
                aplicaProtocolo(*m_dono, *n, p, p.tpAmb, p.verAplic, VersaoDados);
                break;
            }
    }
    bool algum = false;
    QString naoConfirmadas;
    for (auto& n : m_notas) {
        if (n->Confirmada())
            algum = true;
        else
            naoConfirmadas += QStringLiteral("%1->%2-%3\r\n").arg(n->NFe.ide.nNF).arg(n->NFe.procNFe.cStat).arg(n->NFe.procNFe.xMotivo);
    }
    if (!naoConfirmadas.isEmpty())
        Msg = QStringLiteral("Nota(s) não confirmadas:\r\n") + naoConfirmadas;
    // From here cStat is the status of the first protocol and no longer the 104 of the batch;
    // NFeRetorno keeps the batch status.
    if (prots.Count() > 0) {
        ChaveNFe = prots[0].chDFe;
        Protocolo = prots[0].nProt;
        cStat = prots[0].cStat;
    }
    return algum;
}

// Inicializar may have emptied or replaced the header element for this batch's version; the saved
// name is put back for the next use.
void TNFeRetRecepcao::Finalizar() { ElementoCabecalho = m_cabecalhoSalvo; }

QString TNFeRetRecepcao::MontarResumo()
{
    return linhas({"Versão Layout: %s ", "Ambiente: %s ", "Versão Aplicativo: %s ", "Recibo: %s ", "Status Código: %s ", "Status Descrição: %s ",
                   "UF: %s ", "cMsg: %s ", "xMsg: %s "},
                  {versao, AmbienteCodigo(TpAmb), verAplic, NFeRetorno->nRec, QString::number(cStat), xMotivo, CodigoUFParaSigla(cUF),
                   QString::number(cMsg), xMsg});
}

// ---------------------------------------------------------------- receipt query
void TNFeRecibo::Limpar() { LimparConsulta(7); }

// A single query without polling, and without applying protocols to documents. Unlike in
// TNFeRetRecepcao, true means that the batch is finished, status 104; the protocols can then be
// read from NFeRetorno.
bool TNFeRecibo::TratarResposta()
{
    RetWS = ExtrairResposta({QStringLiteral("nfeRetAutorizacaoResult"), QStringLiteral("nfeRetAutorizacaoLoteResult"),
                             QStringLiteral("nfeResultMsg"), QStringLiteral("nfeRetRecepcao2Result")});
    VerificarRetorno();
    NFeRetorno->Leitor.Arquivo = RetWS;
    NFeRetorno->LerXml();
    versao = NFeRetorno->versao;
    TpAmb = NFeRetorno->tpAmb;
    verAplic = NFeRetorno->verAplic;
    cStat = NFeRetorno->cStat;
    xMotivo = NFeRetorno->xMotivo;
    Msg = xMotivo;
    cUF = NFeRetorno->cUF;
    xMsg = NFeRetorno->xMsg;
    cMsg = NFeRetorno->cMsg;
    return cStat == 104;
}

QString TNFeRecibo::MontarResumo()
{
    return linhas({"Versão Layout: %s ", "Ambiente: %s ", "Versão Aplicativo: %s ", "Recibo: %s ", "Status Código: %s ", "Status Descrição: %s ", "UF: %s "},
                  {versao, AmbienteCodigo(TpAmb), verAplic, Recibo, QString::number(cStat), xMotivo, CodigoUFParaSigla(cUF)});
}

// ---------------------------------------------------------------- consultation
void TNFeConsulta::SetNFeChave(const QString& chave)
{
    // m_chave holds digits only, so a key given again in that form skips the validation.
    if (chave == m_chave)
        return;
    const QString d = SoNumeros(chave);
    // Checked before it is stored: a rejected key leaves the previous one in place. The error
    // shows the text as the caller gave it, not the stripped digits.
    if (!ValidarChave(d))
        throw EFisNFeException(QStringLiteral("Chave \"") + chave + QStringLiteral("\" inválida."));
    m_chave = d;
}

void TNFeConsulta::Limpar()
{
    // The key set through SetNFeChave is not among the fields reset here, so it can be set before
    // or after this call.
    TNFeWebService::Limpar();
    Status = 4;
    Layout = TServicoNFe::srvNfeConsultaProtocolo;
    PrefixoEnvio = QStringLiteral("ped-sit");
    PrefixoResposta = QStringLiteral("sit");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    Protocolo.clear();
    XML_NFeDFe.clear();
    cStat = 0;
    DhRecbto = 0;
    TpAmb = Configuracoes().WebServices().Ambiente();
    cUF = Configuracoes().WebServices().UFCodigo();
    protNFe = TProcNFe();
    // TratarResposta overwrites this record only when the answer holds a cancellation; without the
    // reset, that of an earlier document would still show.
    retCancNFe = TRetCancNFe();
    procEventoNFe = std::make_unique<TRetEventoNFeCollection>();
}

// Model and state come from the key and not from the settings, so a document of another state can
// be queried. The environment is taken from the first loaded document, if there is one.
void TNFeConsulta::DefinirURL()
{
    const TModeloDF modelo = ModeloDaChave(m_chave);
    // A key starts with the two digits of the state code: a key beginning with 35 is sent to the
    // authority that serves state 35.
    cUF = m_chave.left(2).toInt();
    TpAmb = m_notas.isEmpty() ? Configuracoes().WebServices().Ambiente() : m_notas[0].NFe.ide.tpAmb;
    Layout = TServicoNFe::srvNfeConsultaProtocolo;
    LocalizarComModelo(modelo, AutoridadeDe(CUFParaUF(cUF)), TpAmb, VersaoDFParaNumero(Configuracoes().Geral().VersaoDF));
}

void TNFeConsulta::DefinirServicoEAction()
{
    DefineServico(QStringLiteral("NfeConsulta2"), QString(), QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("nfeConsultaNF"));
}

// The header must name the same state that DefinirURL used to choose the address, hence the key's
// first two digits again.
QString TNFeConsulta::GerarUFSoap() { return QStringLiteral("<cUF>") + m_chave.left(2) + QStringLiteral("</cUF>"); }

void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe c;
    // TpAmb was settled by DefinirURL, so the environment in the message agrees with the address
    // it goes to.
    c.tpAmb = TpAmb;
    c.chNFe = m_chave;
    c.versao = VersaoDados;
    AplicarOpcoesGerador(c.Gerador);
    if (!c.GerarXml())
        LevantarErro(QStringLiteral("Erro ao gerar a consulta:\r\n") + c.Gerador.ListaDeAlertas.join(CRLF));
    DadosMsg = c.Gerador.ArquivoFormatoXML;
}

// Works in three stages: copy the answer into the fields, decide whether a cancellation or the
// authorisation supplies Protocolo and DhRecbto, then update and save the loaded document with
// this key. The last stage runs only for a processed or cancelled status.
bool TNFeConsulta::TratarResposta()
{
    RetWS = ExtrairResposta({QStringLiteral("NfeConsultaNF2Result"), QStringLiteral("NfeConsultaNFResult"), QStringLiteral("nfeResultMsg")});
    VerificarRetorno();
    TRetConsSitNFe r;
    r.Leitor.Arquivo = RetWS;
    r.LerXml();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    Msg = xMotivo;
    bool cancelada = false;
    // First of two places where a cancellation can appear; the other is the event list below.
    if (r.retCancNFe.cStat > 0) {
        retCancNFe = r.retCancNFe;
        cancelada = true;
        Protocolo = r.retCancNFe.nProt;
        DhRecbto = r.retCancNFe.dhRecbto;
    }
    protNFe = r.protNFe;
    // The list changes owner here, so r.procEventoNFe is null from now on and must not be read.
    procEventoNFe = std::move(r.procEventoNFe);
    for (auto& ev : *procEventoNFe)
        for (auto& ret : ev.RetEventoNFe.retEvento) {
            const QString tp = TipoEventoParaTexto(ret.RetInfEvento.tpEvento);
            // These two codes are the cancellation events, the second by substitution. With
            // several of them in the answer, the last one read supplies the protocol, date and
            // message.
            if ((tp == QLatin1String("110111") || tp == QLatin1String("110112")) && ret.RetInfEvento.cStat > 0) {
                cancelada = true;
                Protocolo = ret.RetInfEvento.nProt;
                DhRecbto = ret.RetInfEvento.dhRegEvento;
                Msg = ret.RetInfEvento.xMotivo;
            }
        }
    // The authorisation protocol is used only if nothing cancelled the document; otherwise the
    // cancellation's number would be overwritten.
    if (!cancelada && !protNFe.nProt.isEmpty()) {
        Protocolo = protNFe.nProt;
        DhRecbto = protNFe.dhRecbto;
        Msg = protNFe.xMotivo;
    }
    const bool resultado = TFisNFe::CstatProcessado(cStat) || TFisNFe::CstatCancelada(cStat);
    // Leaves before any document or file is touched; the fields copied above stay available for
    // the summary.
    if (!resultado)
        return false;
    // The events are cut out of the answer as one piece of raw text, from the first event to the
    // end of the root, because their signatures would not survive being written anew. Without
    // events the text stays empty and nothing about them is saved.
    const int ini = RetWS.indexOf(QLatin1String("<procEventoNFe"));
    const int fim = RetWS.indexOf(QLatin1String("</retConsSitNFe"));
    const QString eventos = ini >= 0 && fim > ini ? RetWS.mid(ini, fim - ini) : QString();
    auto& conf = Configuracoes();
    if (!m_notas.isEmpty()) {
        for (auto& n : m_notas) {
            if (n->NumID() != m_chave)
                continue;
            // An update normally needs the protocol's XML, and a cancelled document is left alone
            // unless AtualizarXMLCancelado is on. The order of the tests matters: a processed
            // protocol switches the update on again, even for a cancelled document with that
            // option off, which then takes the second branch below.
            bool atualiza = !r.XMLprotNFe.isEmpty();
            if (cancelada && !conf.Geral().AtualizarXMLCancelado)
                atualiza = false;
            if (TFisNFe::CstatProcessado(protNFe.cStat))
                atualiza = true;
            // Compared only when both sides have a digest. It throws before any field of the
            // document is changed.
            if (conf.Geral().ValidarDigest && !protNFe.digVal.isEmpty() && !n->NFe.signature.DigestValue.isEmpty()
                && protNFe.digVal.toUpper() != n->NFe.signature.DigestValue.toUpper())
                throw EFisNFeException(QStringLiteral("DigestValue do documento ") + m_chave + QStringLiteral(" não confere."));
            // The status is recorded even when the XML is not updated; the second branch below
            // replaces it with the protocol's own status.
            n->NFe.procNFe.cStat = cStat;
            if (atualiza) {
                TProcNFe& pr = n->NFe.procNFe;
                // Here the protocol record is made to describe the cancellation and the XML is
                // generated again from the fields. The other branch keeps the authorisation data
                // and wraps the original text, so the signed part stays as it was.
                if (cancelada && conf.Geral().AtualizarXMLCancelado) {
                    pr.tpAmb = TpAmb;
                    pr.verAplic = verAplic;
                    pr.chNFe = m_chave;
                    pr.cStat = cStat;
                    pr.xMotivo = xMotivo;
                    pr.dhRecbto = DhRecbto;
                    pr.nProt = Protocolo;
                    pr.digVal = protNFe.digVal;
                    pr.Versao = protNFe.Versao;
                    n->GerarXML();
                } else {
                    pr.tpAmb = protNFe.tpAmb;
                    pr.verAplic = protNFe.verAplic;
                    pr.chNFe = protNFe.chNFe;
                    pr.dhRecbto = protNFe.dhRecbto;
                    pr.nProt = protNFe.nProt;
                    pr.digVal = protNFe.digVal;
                    pr.cStat = protNFe.cStat;
                    pr.xMotivo = protNFe.xMotivo;
                    pr.Versao = protNFe.Versao;
                    pr.cMsg = protNFe.cMsg;
                    pr.xMsg = protNFe.xMsg;
                    // The protocol's version is used for the processed document, or the version of
                    // this query when the protocol states none.
                    const QString proc = MontarNFeProc(semDeclaracao(n->XMLOriginal), r.XMLprotNFe,
                                                       protNFe.Versao.isEmpty() ? VersaoDados : protNFe.Versao);
                    if (!proc.isEmpty())
                        n->SetXML(proc);
                }
            }
            XML_NFeDFe.clear();
            if (!eventos.isEmpty()) {
                const QString nfeProc = n->XMLOriginal;
                // Finds the end of the opening nfeProc tag, whatever attributes it has, so that
                // only the inner content is taken. A text without that element gives an empty
                // content.
                const int a = nfeProc.indexOf(QLatin1Char('>'), nfeProc.indexOf(QLatin1String("<nfeProc")));
                const int b = nfeProc.lastIndexOf(QLatin1String("</nfeProc>"));
                const QString conteudo = nfeProc.contains(QLatin1String("<nfeProc")) && b > a ? nfeProc.mid(a + 1, b - a - 1) : QString();
                XML_NFeDFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"%1\">").arg(versao) + conteudo
                    + QStringLiteral("</procNFe><procEventoNFe versao=\"%1\">").arg(versao) + eventos + QStringLiteral("</procEventoNFe></NFeDFe>");
            }
            if (conf.Arquivos().Salvar && atualiza) {
                // With EmissaoPathNFe off, 0 is passed in place of the issue date.
                const QString pasta = conf.Arquivos().GetPathNFe(n->NFe.Emit.CNPJCPF, n->NFe.Emit.IE, n->NFe.ide.modelo,
                                                                conf.Arquivos().EmissaoPathNFe ? n->NFe.ide.dEmi : 0);
                if (!XML_NFeDFe.isEmpty())
                    m_dono->SalvarArquivo(m_chave + QStringLiteral("-NFeDFe.xml"), XML_NFeDFe, true, pasta);
                // Same rule as in aplicaProtocolo: an existing source file is refreshed, and the
                // standard file is written unless it is that same file.
                QString escrito;
                if (!n->NomeArq.isEmpty() && QFileInfo::exists(n->NomeArq)) {
                    m_dono->SalvarArquivo(n->NomeArq, n->XMLOriginal, true);
                    escrito = n->NomeArq;
                }
                if (n->CalcularNomeArquivoCompleto() != escrito)
                    n->GravarXML();
                if (ExtrairEventos && !eventos.isEmpty())
                    salvarEventos(eventos);
            }
            break;
        }
    } else if (ExtrairEventos && conf.Arquivos().Salvar && !eventos.isEmpty()) {
        // With no document loaded there is nothing to update, but the events can still be saved on
        // their own.
        salvarEventos(eventos);
    }
    return true;
}

// Splits the cut-out events and saves each one as a file of its own. The loop ends when no
// complete element is left, so trailing text is ignored.
void TNFeConsulta::salvarEventos(const QString& eventos)
{
    QString resto = eventos;
    while (true) {
        const int i = resto.indexOf(QLatin1String("<procEventoNFe"));
        const int f = resto.indexOf(QLatin1String("</procEventoNFe>"));
        if (i < 0 || f < i)
            break;
        // 16 is the length of the closing tag, which belongs to the piece; the rest continues
        // right behind it.
        const QString peca = resto.mid(i, f - i + 16);
        resto = resto.mid(f + 16);
        const int a = peca.indexOf(QLatin1Char('>'));
        // Drops the opening and closing tags so that the event gets a new opening tag with version
        // and namespace, which it may have inherited from the answer's root.
        const QString conteudo = peca.mid(a + 1, peca.size() - a - 1 - 16);
        const QString texto = QStringLiteral("<procEventoNFe versao=\"%1\" xmlns=\"%2\">").arg(versao, kNamespaceNFe) + conteudo
            + QStringLiteral("</procEventoNFe>");
        // The name comes from the answer: only its digits are used, so it cannot point anywhere else.
        const int id = peca.indexOf(QLatin1String("Id="));
        // The 6 skips the attribute name, the equals sign, the quote and the letters "ID". The 52
        // digits that follow are the event type (6), the document key (44) and the sequence number
        // (2).
        QString nome = id >= 0 ? SoNumeros(peca.mid(id + 6, 52)) : QString();
        // An event without a usable identifier is named by the current time.
        if (nome.isEmpty())
            nome = Espera::agora().toString(QStringLiteral("yyyyMMddHHmmss"));
        TLeitor l;
        // Setting Grupo directly is enough here: the reader is used only to look up two values
        // that choose the folder.
        l.Grupo = peca;
        bool ok = false;
        const TTipoEvento tp = TextoParaTipoEventoNFe(ok, l.Texto(QStringLiteral("tpEvento")));
        const QString pasta = Configuracoes().Arquivos().GetPathEvento(tp, l.Texto(QStringLiteral("CNPJ")));
        m_dono->SalvarArquivo(nome + QStringLiteral("-procEventoNFe.xml"), texto, true, pasta);
    }
}

QString TNFeConsulta::MontarResumo()
{
    return linhas({"Versão Layout: %s ", "Identificador: %s ", "Ambiente: %s ", "Versão Aplicativo: %s ", "Status Código: %s ",
                   "Status Descrição: %s ", "UF: %s ", "Chave Acesso: %s ", "Recebimento: %s ", "Protocolo: %s ", "Digest Value: %s "},
                  {versao, m_chave, AmbienteCodigo(TpAmb), verAplic, QString::number(cStat), xMotivo, CodigoUFParaSigla(cUF), m_chave,
                   dataHora(DhRecbto), Protocolo, protNFe.digVal});
}

// ---------------------------------------------------------------- number voiding
void TNFeInutilizacao::Limpar()
{
    TNFeWebService::Limpar();
    Status = 6;
    Layout = TServicoNFe::srvNfeInutilizacao;
    PrefixoEnvio = QStringLiteral("ped-inu");
    PrefixoResposta = QStringLiteral("inu");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    Protocolo.clear();
    XML_ProcInutNFe.clear();
    cStat = 0;
    dhRecbto = 0;
    TpAmb = Configuracoes().WebServices().Ambiente();
    cUF = Configuracoes().WebServices().UFCodigo();
}

void TNFeInutilizacao::DefineJustificativa(const QString& texto)
{
    // Outer spaces are removed before the length is checked, so they do not count: 14 letters and
    // 5 spaces are refused. A refused text does not replace the justification stored earlier.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        m_dono->GerarErro(QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"));
    else if (t.size() < 15)
        m_dono->GerarErro(QStringLiteral("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres"));
    else
        Justificativa = t;
}

// The model is a plain number here because there is no document key to read it from; anything but
// 55 or 65 stops the request.
void TNFeInutilizacao::DefinirURL()
{
    TModeloDF modelo;
    if (Modelo == 55)
        modelo = TModeloDF::moNFe;
    else if (Modelo == 65)
        modelo = TModeloDF::moNFCe;
    else
        throw EFisNFeException(QStringLiteral("Modelo Inválido: %1").arg(Modelo));
    Layout = TServicoNFe::srvNfeInutilizacao;
    // For the same reason the state comes from the settings.
    LocalizarComModelo(modelo, Configuracoes().WebServices().UF(), Configuracoes().WebServices().Ambiente(),
                       VersaoDFParaNumero(Configuracoes().Geral().VersaoDF));
}

void TNFeInutilizacao::DefinirServicoEAction()
{
    DefineServico(QStringLiteral("NfeInutilizacao2"), QString(), QStringLiteral("NFeInutilizacao4"), QStringLiteral("nfeInutilizacaoNF"));
}

void TNFeInutilizacao::DefinirDadosMsg()
{
    TinutNFe inut;
    AplicarOpcoesGerador(inut.Gerador);
    inut.tpAmb = Configuracoes().WebServices().Ambiente();
    inut.cUF = Configuracoes().WebServices().UFCodigo();
    inut.ano = Ano;
    inut.CNPJ = CNPJ;
    inut.Modelo = Modelo;
    inut.Serie = Serie;
    inut.nNFIni = NumeroInicial;
    inut.nNFFin = NumeroFinal;
    inut.Justificativa = Justificativa;
    inut.Versao = VersaoDados;
    // A request with alerts is not sent: the authority would only reject it.
    if (!inut.GerarXml())
        LevantarErro(QStringLiteral("Falha na geração da Inutilização:\r\n") + inut.Gerador.ListaDeAlertas.join(CRLF));
    // The identifier exists once GerarXml has run. PrefixoArquivo reads it, so it must be copied
    // before file names are asked for.
    ID = inut.ID;
    // AssinarMensagem leaves the signed request in DadosMsg, where TratarResposta later picks it
    // up for the stored file.
    AssinarMensagem(inut.Gerador.ArquivoFormatoXML, QStringLiteral("inutNFe"), QStringLiteral("infInut"),
                    QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
}

bool TNFeInutilizacao::TratarResposta()
{
    RetWS = ExtrairResposta({QStringLiteral("nfeInutilizacaoNF2Result"), QStringLiteral("nfeInutilizacaoNFResult"), QStringLiteral("nfeResultMsg")});
    VerificarRetorno();
    TRetInutNFe r;
    r.Leitor.Arquivo = RetWS;
    r.LerXml();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    Protocolo = r.nProt;
    Msg = xMotivo;
    // Both statuses lead to a stored file, but the result below is true for 102 alone: with 563
    // the file is written and the caller still gets false.
    if (cStat == 102 || cStat == 563) {
        // Request and answer are placed side by side in one root. DadosMsg must still be the
        // signed request, so nothing may overwrite it between sending and this point.
        XML_ProcInutNFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"%1\" xmlns=\"%2\">").arg(VersaoDados, kNamespaceNFe)
            + DadosMsg + RetWS + QStringLiteral("</ProcInutNFe>");
        auto& arq = Configuracoes().Arquivos();
        const QString pasta = arq.SepararPorCNPJ ? arq.GetPathInu(CNPJ) : arq.GetPathInu();
        // The name is set even when saving is off, so it does not prove that the file exists.
        NomeArquivo = pasta + QLatin1Char('/') + PrefixoArquivo() + QStringLiteral("-procInutNFe.xml");
        if (arq.Salvar)
            m_dono->SalvarArquivo(NomeArquivo, XML_ProcInutNFe, true);
    }
    return cStat == 102;
}

QString TNFeInutilizacao::MontarResumo()
{
    return linhas({"Versão Layout: %s ", "Ambiente: %s ", "Versão Aplicativo: %s ", "Status Código: %s ", "Status Descrição: %s ", "UF: %s ",
                   "Recebimento: %s "},
                  {versao, AmbienteCodigo(TpAmb), verAplic, QString::number(cStat), xMotivo, CodigoUFParaSigla(cUF), dataHora(dhRecbto)});
}

// The identifier starts with letters; its digits alone make the file name.
QString TNFeInutilizacao::PrefixoArquivo() { return SoNumeros(ID).trimmed(); }

// ---------------------------------------------------------------- taxpayer register
void TNFeConsultaCadastro::Limpar()
{
    TNFeWebService::Limpar();
    Status = 8;
    Layout = TServicoNFe::srvNfeConsultaCadastro;
    PrefixoEnvio = QStringLiteral("ped-cad");
    PrefixoResposta = QStringLiteral("cad");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    DhCons = 0;
    cUF = Configuracoes().WebServices().UFCodigo();
    // TratarResposta fills this object without creating a new one, so the reset happens here.
    RetConsCad = std::make_unique<TRetConsCad>();
}

// The query is meant to carry one identifier, so a filled CNPJ removes the other two. An empty
// value clears only CNPJ itself, which lets a caller pass an empty field without losing the CPF or
// IE set before.
void TNFeConsultaCadastro::DefineCNPJ(const QString& v)
{
    CNPJ = v;
    if (!v.isEmpty()) {
        IE.clear();
        CPF.clear();
    }
}

// The counterpart of DefineCNPJ; when both are given, the later call wins.
void TNFeConsultaCadastro::DefineCPF(const QString& v)
{
    CPF = v;
    if (!v.isEmpty()) {
        IE.clear();
        CNPJ.clear();
    }
}

// The state MT at version 4.00 wants another body element. DefinirDadosMsg tests the same
// condition to add the inner element, so the two tests must be changed together.
void TNFeConsultaCadastro::Inicializar()
{
    TNFeWebService::Inicializar();
    // Saved after the base initialisation and before the change, so that Finalizar can restore the
    // usual name for the next query.
    m_corpoSalvo = ElementoCorpo;
    if (Configuracoes().Geral().VersaoDF == TVersaoDF::ve400 && UF.toUpper() == QLatin1String("MT"))
        ElementoCorpo = QStringLiteral("consultaCadastro");
}

void TNFeConsultaCadastro::Finalizar()
{
    TNFeWebService::Finalizar();
    // An empty saved name means there is nothing to restore; assigning it would erase the element
    // name.
    if (!m_corpoSalvo.isEmpty())
        ElementoCorpo = m_corpoSalvo;
}

void TNFeConsultaCadastro::DefinirURL()
{
    // The fallback is stored in the member, so the header and the message built later name the
    // same state.
    if (UF.isEmpty())
        UF = Configuracoes().WebServices().UF();
    Layout = TServicoNFe::srvNfeConsultaCadastro;
    LocalizarComModelo(Configuracoes().Geral().ModeloDF(), UF.toUpper(), Configuracoes().WebServices().Ambiente(),
                       VersaoDFParaNumero(Configuracoes().Geral().VersaoDF));
}

void TNFeConsultaCadastro::DefinirServicoEAction()
{
    DefineServico(QStringLiteral("CadConsultaCadastro2"), QString(), QStringLiteral("CadConsultaCadastro4"), QStringLiteral("consultaCadastro"));
}

// Names the state being queried, which can differ from the configured one.
QString TNFeConsultaCadastro::GerarUFSoap() { return QStringLiteral("<cUF>%1</cUF>").arg(SiglaParaCodigoUF(UF.toUpper())); }

void TNFeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad c;
    c.UF = UF.toUpper();
    c.IE = IE;
    c.CNPJ = CNPJ;
    c.CPF = CPF;
    // This message keeps its own layout number, whatever version is configured for the documents.
    c.Versao = QStringLiteral("2.00");
    AplicarOpcoesGerador(c.Gerador);
    if (!c.GerarXml())
        LevantarErro(QStringLiteral("Erro ao gerar a consulta de cadastro:\r\n") + c.Gerador.ListaDeAlertas.join(CRLF));
    DadosMsg = c.Gerador.ArquivoFormatoXML;
    if (Configuracoes().Geral().VersaoDF == TVersaoDF::ve400 && UF.toUpper() == QLatin1String("MT"))
        DadosMsg = QStringLiteral("<nfeDadosMsg>") + DadosMsg + QStringLiteral("</nfeDadosMsg>");
}

bool TNFeConsultaCadastro::TratarResposta()
{
    RetWS = ExtrairResposta({QStringLiteral("consultaCadastro2Result"), QStringLiteral("nfeResultMsg"), QStringLiteral("consultaCadastro4Result")});
    VerificarRetorno();
    RetConsCad->Leitor.Arquivo = RetWS;
    RetConsCad->LerXml();
    versao = RetConsCad->versao;
    verAplic = RetConsCad->verAplic;
    cStat = RetConsCad->cStat;
    xMotivo = RetConsCad->xMotivo;
    Msg = xMotivo;
    DhCons = RetConsCad->dhCons;
    cUF = RetConsCad->cUF;
    // Two different statuses count as an answered query.
    return cStat == 111 || cStat == 112;
}

QString TNFeConsultaCadastro::MontarResumo()
{
    return linhas({"Versão Layout: %s ", "Versão Aplicativo: %s ", "Status Código: %s ", "Status Descrição: %s ", "UF: %s ", "Consulta: %s "},
                  {versao, verAplic, QString::number(cStat), xMotivo, CodigoUFParaSigla(cUF), dataHora(DhCons)});
}

// ---------------------------------------------------------------- event batch
namespace {

// Details schema of an event type; schErro when the type has none.
TSchemaNFe schemaDoEvento(TTipoEvento t)
{
    // Looked up by the event's code text. A new event type needs an entry here and, if the state
    // authority receives it, one in eventoDoEstado as well.
    static const QHash<QString, TSchemaNFe> mapa = {
        {"110110", TSchemaNFe::schEnvCCe}, {"110111", TSchemaNFe::schcancNFe}, {"110112", TSchemaNFe::schCancSubst},
        {"110140", TSchemaNFe::schEnvEPEC}, {"111500", TSchemaNFe::schPedProrrog1}, {"111501", TSchemaNFe::schPedProrrog2},
        {"111502", TSchemaNFe::schCanPedProrrog1}, {"111503", TSchemaNFe::schCanPedProrrog2},
        {"210200", TSchemaNFe::schManifDestConfirmacao}, {"210210", TSchemaNFe::schManifDestCiencia},
        {"210220", TSchemaNFe::schManifDestDesconhecimento}, {"210240", TSchemaNFe::schManifDestOperNaoRealizada},
        {"110130", TSchemaNFe::schCompEntrega}, {"110131", TSchemaNFe::schCancCompEntrega}, {"110150", TSchemaNFe::schAtorInteressadoNFe},
    };
    // A type without an entry gives schErro, which DefinirDadosMsg turns into an error before
    // anything is sent.
    return mapa.value(TipoEventoParaTexto(t), TSchemaNFe::schErro);
}

// Tells whether the state authority receives this event code. DefinirURL sends codes missing from
// the list to the national environment: 110111 goes to the state, 210200 does not.
bool eventoDoEstado(const QString& c)
{
    static const QStringList estado = {"110110", "110111", "110112", "111500", "111501", "111502", "111503", "110130", "110131"};
    return estado.contains(c);
}

// The n-th (from 0) element `nome` of `texto`, with its own tags.
QString elemento(const QString& texto, const QString& nome, int n)
{
    // Counts from the start of the text: n = 1 gives the second element of that name. It returns
    // an empty text when there are too few elements or a closing tag is missing. The first closing
    // tag after the opening one ends the element, so elements of one name must not be nested.
    int de = 0;
    for (int k = 0;; ++k) {
        const int i = texto.indexOf(QLatin1Char('<') + nome, de);
        if (i < 0)
            return {};
        // The name must end here. Without this test, a search for "evento" would also stop at a
        // longer name that starts the same way.
        const QChar depois = texto.at(i + nome.size() + 1);
        if (depois != QLatin1Char('>') && depois != QLatin1Char(' ')) {
            de = i + 1;
            // Cancels the loop's own increment, since a false match must not be counted.
            --k;
            continue;
        }
        const QString fecha = QStringLiteral("</") + nome + QLatin1Char('>');
        const int f = texto.indexOf(fecha, i);
        if (f < 0)
            return {};
        if (k == n)
            return texto.mid(i, f + fecha.size() - i);
        de = f + fecha.size();
    }
}

} // namespace

void TNFeEnvEvento::Limpar()
{
    // The events waiting in EventoNFe are not removed here; clearing them is up to whoever fills
    // the list.
    TNFeWebService::Limpar();
    Status = 11;
    Layout = TServicoNFe::srvRecepcaoEvento;
    PrefixoEnvio = QStringLiteral("ped-eve");
    PrefixoResposta = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    CNPJ.clear();
    TpAmb = Configuracoes().WebServices().Ambiente();
    EventoRetorno = std::make_unique<TRetEventoNFe>();
}

// The first event decides model, state, environment and service for the whole batch, so events for
// different authorities cannot share one.
void TNFeEnvEvento::DefinirURL()
{
    // Must come first: the lines below and the later steps read element 0 without asking again.
    if (EventoNFe.Evento.isEmpty())
        throw EFisNFeException(QStringLiteral("Nenhum Evento adicionado ao Lote"));
    const TInfEvento& primeiro = EventoNFe.Evento[0].InfEvento;
    Layout = TServicoNFe::srvRecepcaoEvento;
    CNPJ = primeiro.CNPJ;
    TpAmb = primeiro.tpAmb;
    const TModeloDF modelo = ModeloDaChave(primeiro.chNFe);
    QString autoridade = AutoridadeDe(CUFParaUF(primeiro.chNFe.left(2).toInt()));
    const QString codigo = TipoEventoParaTexto(primeiro.tpEvento);
    // 110140 is the one code with a local exception: for NFC-e configured in state 35 it has a
    // service of its own. In other cases it is not a state event and goes to the national
    // environment like the rest.
    if (codigo == QLatin1String("110140") && Configuracoes().Geral().ModeloDF() == TModeloDF::moNFCe
        && Configuracoes().WebServices().UFCodigo() == 35) {
        Layout = TServicoNFe::srvEventoEPEC;
    } else if (!eventoDoEstado(codigo)) {
        Layout = TServicoNFe::srvRecepcaoEventoAN;
        autoridade = QStringLiteral("AN");
    }
    LocalizarComModelo(modelo, autoridade, TpAmb, VersaoDFParaNumero(Configuracoes().Geral().VersaoDF));
}

void TNFeEnvEvento::DefinirServicoEAction()
{
    DefineServico(QStringLiteral("RecepcaoEvento"), QString(), QStringLiteral("NFeRecepcaoEvento4"), QStringLiteral("nfeRecepcaoEvento"));
}

// Builds the batch in four stages: copy the events, generate the XML, sign each event separately,
// then validate the batch and the details of each event. A failure in any stage throws before
// sending.
void TNFeEnvEvento::DefinirDadosMsg()
{
    // Works on a copy so that the caller's events stay as they were; only the generated Id is
    // written back at the end. A field added to TDetEvento must also be copied below, or it will
    // be missing from the message.
    TEventoNFe lote;
    lote.idLote = idLote;
    lote.Versao = VersaoDados;
    for (TInfEventoCollectionItem& origem : EventoNFe.Evento) {
        TInfEvento& ev = lote.Evento.New().InfEvento;
        const TInfEvento& o = origem.InfEvento;
        // TpAmb came from the first event and is applied to all, which keeps the batch in one
        // environment.
        ev.tpAmb = TpAmb;
        ev.CNPJ = o.CNPJ;
        ev.cOrgao = o.GetcOrgao();
        ev.chNFe = o.chNFe;
        ev.dhEvento = o.dhEvento;
        ev.tpEvento = o.tpEvento;
        ev.nSeqEvento = o.nSeqEvento;
        ev.versaoEvento = o.versaoEvento;
        TDetEvento& d = ev.detEvento;
        const TDetEvento& od = o.detEvento;
        d.xCorrecao = od.xCorrecao;
        d.SetxCondUso(od.xCondUso());
        d.nProt = od.nProt;
        d.xJust = od.xJust;
        d.cOrgaoAutor = od.cOrgaoAutor;
        d.tpAutor = od.tpAutor;
        d.verAplic = od.verAplic;
        d.dhEmi = od.dhEmi;
        d.tpNF = od.tpNF;
        d.IE = od.IE;
        d.dest = od.dest;
        d.idPedidoCancelado = od.idPedidoCancelado;
        d.chNFeRef = od.chNFeRef;
        d.dhEntrega = od.dhEntrega;
        d.nDoc = od.nDoc;
        d.xNome = od.xNome;
        d.latGPS = od.latGPS;
        d.longGPS = od.longGPS;
        d.hashComprovante = od.hashComprovante;
        d.dhHashComprovante = od.dhHashComprovante;
        d.nProtEvento = od.nProtEvento;
        d.tpAutorizacao = od.tpAutorizacao;
        for (const auto& i : od.itemPedido)
            d.itemPedido.New() = i;
        for (const auto& a : od.autXML)
            d.autXML.New() = a;
    }
    AplicarOpcoesGerador(lote.Gerador);
    // Accents are kept for this event type. It has to follow AplicarOpcoesGerador so that the
    // general settings do not replace the choice.
    if (!EventoNFe.Evento.isEmpty() && TipoEventoParaTexto(EventoNFe.Evento[0].InfEvento.tpEvento) == QLatin1String("110150"))
        lote.Gerador.Opcoes.RetirarAcentos = false;
    // A message with alerts is not sent: the authority would only reject it.
    if (!lote.GerarXml())
        throw EFisNFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ") + lote.Gerador.ListaDeAlertas.join(CRLF));
    // This unsigned text is kept apart, because the details are cut from it for validation after
    // DadosMsg has been signed.
    const QString gerado = lote.Gerador.ArquivoFormatoXML;
    // Splits the text into the opening part of the batch, the events, and the closing tag that is
    // put back after signing.
    const int ini = gerado.indexOf(QLatin1String("<evento "));
    const QString cabeca = gerado.left(ini);
    QString corpo = gerado.mid(ini);
    corpo.chop(QStringLiteral("</envEvento>").size());
    QString assinados;
    while (!corpo.isEmpty()) {
        const int f = corpo.indexOf(QLatin1String("</evento>"));
        if (f < 0)
            break;
        // 9 is the length of the closing tag, which belongs to the event being signed.
        const QString peca = corpo.left(f + 9);
        corpo = corpo.mid(f + 9);
        // Each event needs its own signature. AssinarMensagem puts its result into DadosMsg, so
        // that member is only a working place in this loop and is assembled again below.
        AssinarMensagem(peca, QStringLiteral("evento"), QStringLiteral("infEvento"), QStringLiteral("Falha ao assinar o Envio de Evento "));
        assinados += DadosMsg;
    }
    DadosMsg = cabeca + assinados + QStringLiteral("</envEvento>");

    // The message against its schema, then each event's details against the schema of its type.
    Msg.clear();
    const QString arquivo = m_dono->GerarNomeArqSchema(Layout, TextoParaVersao(VersaoDados));
    QString erro;
    const TSchemaNFe detalhe = schemaDoEvento(EventoNFe.Evento[0].InfEvento.tpEvento);
    // Two causes share one error: a message that fails its schema, and a first event whose type
    // has no details schema. In the second case erro is empty and the fixed text is shown.
    if (!m_dono->SSL()->Validar(DadosMsg, arquivo, erro) || detalhe == TSchemaNFe::schErro)
        throw EFisNFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ")
                               + (erro.isEmpty() ? QStringLiteral("Schema do Evento não foi definido") : erro));
    for (int i = 0; i < lote.Evento.Count(); ++i) {
        // The same index addresses the event object and its piece of the generated text, which
        // works because both have the order in which the events were copied.
        const QString det = elemento(gerado, QStringLiteral("detEvento"), i);
        const int a = det.indexOf(QLatin1Char('>'));
        const QString conteudo = det.mid(a + 1, det.size() - a - 1 - QStringLiteral("</detEvento>").size());
        // The cut-out element has lost the namespace given by its parents, so it gets an opening
        // tag with version and namespace before it is checked alone.
        const QString xml = QStringLiteral("<detEvento versao=\"%1\" xmlns=\"%2\">").arg(VersaoDados, kNamespaceNFe) + conteudo
            + QStringLiteral("</detEvento>");
        const QString arqDet = m_dono->GerarNomeArqSchemaEvento(schemaDoEvento(lote.Evento[i].InfEvento.tpEvento), TextoParaVersao(VersaoDados));
        if (!m_dono->SSL()->Validar(xml, arqDet, erro))
            throw EFisNFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + erro);
        // The caller's event needs the Id because TratarResposta names the stored file by its
        // digits.
        EventoNFe.Evento[i].InfEvento.Id = lote.Evento[i].InfEvento.Id;
    }
}

// Distributes the answers to the events and builds the stored form of those that were registered.
// True means that the batch was processed, not that each event was accepted; that is told by the
// cStat of each event.
bool TNFeEnvEvento::TratarResposta()
{
    EventoNFe.idLote = idLote;
    RetWS = ExtrairResposta({QStringLiteral("nfeRecepcaoEventoResult"), QStringLiteral("nfeRecepcaoEventoNFResult"), QStringLiteral("nfeResultMsg")});
    VerificarRetorno();
    EventoRetorno = std::make_unique<TRetEventoNFe>();
    EventoRetorno->Leitor.Arquivo = RetWS;
    EventoRetorno->LerXml();
    cStat = EventoRetorno->cStat;
    xMotivo = EventoRetorno->xMotivo;
    Msg = xMotivo;
    TpAmb = EventoRetorno->tpAmb;
    // Any other status refers to the batch as a whole, so there are no single answers to hand out.
    if (cStat != 128)
        return false;
    const QString v = m_dono->LerVersaoDeParams(TServicoNFe::srvRecepcaoEvento);
    auto& conf = Configuracoes();
    QList<int> usados;
    for (int i = 0; i < EventoNFe.Evento.Count(); ++i) {
        TInfEventoCollectionItem& item = EventoNFe.Evento[i];
        // Each event takes its own answer: the first one for its key not yet taken by an earlier
        // event (two events for one key in a batch each get theirs).
        int j = -1;
        for (int k = 0; k < EventoRetorno->retEvento.Count(); ++k)
            if (SoNumeros(EventoRetorno->retEvento[k].RetInfEvento.chNFe) == SoNumeros(item.InfEvento.chNFe) && !usados.contains(k)) {
                j = k;
                break;
            }
        // An event for which no answer is left keeps what its RetInfEvento held before.
        if (j < 0)
            continue;
        usados.append(j);
        const TRetInfEvento& r = EventoRetorno->retEvento[j].RetInfEvento;
        item.RetInfEvento.tpAmb = r.tpAmb;
        item.RetInfEvento.nProt = r.nProt;
        item.RetInfEvento.dhRegEvento = r.dhRegEvento;
        item.RetInfEvento.cStat = r.cStat;
        item.RetInfEvento.xMotivo = r.xMotivo;
        item.RetInfEvento.chNFe = r.chNFe;
        item.RetInfEvento.XML = r.XML;
        QString proc;
        // These statuses produce the joined text of event and answer. With any other, the event
        // keeps the status and reason but ends with an empty XML.
        if (r.cStat == 135 || r.cStat == 136 || r.cStat == 155) {
            // The parts are cut from the signed message and from the answer as text, because
            // rewriting them would spoil the signature. Index i counts events in the message and j
            // counts answers; they differ when the authority answers in another order, so they
            // must not be swapped.
            proc = QStringLiteral("<procEventoNFe versao=\"%1\" xmlns=\"%2\"><evento versao=\"%1\">").arg(v, kNamespaceNFe)
                + elemento(DadosMsg, QStringLiteral("infEvento"), i) + QStringLiteral("<Signature xmlns=\"%1\">").arg(kNamespaceDsig)
                + elemento(DadosMsg, QStringLiteral("SignedInfo"), i) + elemento(DadosMsg, QStringLiteral("SignatureValue"), i)
                + elemento(DadosMsg, QStringLiteral("KeyInfo"), i) + QStringLiteral("</Signature></evento>")
                + QStringLiteral("<retEvento versao=\"%1\">").arg(v) + elemento(RetWS, QStringLiteral("infEvento"), j)
                + QStringLiteral("</retEvento></procEventoNFe>");
            if (conf.Arquivos().Salvar) {
                // The folder follows the type of the batch's first event, while the CNPJ is that
                // of this event.
                const QString pasta = conf.Arquivos().GetPathEvento(EventoNFe.Evento[0].InfEvento.tpEvento, item.InfEvento.CNPJ);
                const QString nome = pasta + QLatin1Char('/') + SoNumeros(item.InfEvento.Id) + QStringLiteral("-procEventoNFe.xml");
                m_dono->SalvarArquivo(nome, proc, true);
                item.NomeArquivo = nome;
            }
        }
        item.XML = RestaurarTextoXML(proc);
        // Makes sure that an event without a joined text ends with an empty XML and does not keep
        // one from an earlier sending.
        if (proc.isEmpty())
            item.XML.clear();
    }
    return true;
}

QString TNFeEnvEvento::MontarResumo()
{
    QString r = linhas({"Versão Layout: %s ", "Ambiente: %s ", "Versão Aplicativo: %s ", "Status Código: %s ", "Status Descrição: %s "},
                       {EventoRetorno->versao, AmbienteCodigo(EventoRetorno->tpAmb), EventoRetorno->verAplic,
                        QString::number(EventoRetorno->cStat), EventoRetorno->xMotivo});
    // The list is empty when the batch itself was refused, so the line about the time is left out
    // then.
    if (EventoRetorno->retEvento.Count() > 0)
        r += linhas({"Recebimento: %s "}, {dataHora(EventoRetorno->retEvento[0].RetInfEvento.dhRegEvento)});
    return r;
}

// ---------------------------------------------------------------- CSC
void TAdministrarCSCNFCe::Limpar()
{
    TNFeWebService::Limpar();
    Status = 14;
    Layout = TServicoNFe::srvAdministrarCSCNFCe;
    PrefixoEnvio = QStringLiteral("ped-csc");
    PrefixoResposta = QStringLiteral("csc");
    retAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::DefinirServicoEAction()
{
    // Service and action are put together directly, not through DefineServico, since there is one
    // name for this service.
    Servico = BaseServico() + QStringLiteral("CscNFCe");
    SoapAction = Servico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg()
{
    TAdmCSCNFCe c;
    c.tpAmb = Configuracoes().WebServices().Ambiente();
    c.raizCNPJ = RaizCNPJ;
    c.indOp = indOp;
    c.idCsc = idCsc;
    c.codigoCsc = codigoCsc;
    c.versao = VersaoDados;
    AplicarOpcoesGerador(c.Gerador);
    if (!c.GerarXml())
        LevantarErro(QStringLiteral("Erro ao gerar a mensagem do CSC:\r\n") + c.Gerador.ListaDeAlertas.join(CRLF));
    DadosMsg = c.Gerador.ArquivoFormatoXML;
}

bool TAdministrarCSCNFCe::TratarResposta()
{
    RetWS = ExtrairResposta({QStringLiteral("cscNFCeResult"), QStringLiteral("nfeResultMsg")});
    VerificarRetorno();
    retAdmCSCNFCe->Leitor.Arquivo = RetWS;
    retAdmCSCNFCe->LerXml();
    Msg = retAdmCSCNFCe->xMotivo;
    const int c = retAdmCSCNFCe->cStat;
    // The limits are included: 150 and 153 are success, 149 and 154 are not.
    return c >= 150 && c <= 153;
}

QString TAdministrarCSCNFCe::MontarResumo()
{
    return linhas({"Versão Layout: %s ", "Ambiente: %s ", "Status Código: %s ", "Status Descrição: %s "},
                  {retAdmCSCNFCe->versao, AmbienteCodigo(retAdmCSCNFCe->tpAmb), QString::number(retAdmCSCNFCe->cStat), retAdmCSCNFCe->xMotivo});
}

QString TAdministrarCSCNFCe::MontarMsgErro(const std::exception&) { return inativo(QStringLiteral("Administrar CSC da NFC-e")); }

// ---------------------------------------------------------------- distribution
void TDistribuicaoDFe::Limpar()
{
    TNFeWebService::Limpar();
    Status = 15;
    Layout = TServicoNFe::srvNFeDistribuicaoDFe;
    PrefixoEnvio = QStringLiteral("con-dist-dfe");
    PrefixoResposta = QStringLiteral("dist-dfe");
    // This service has its own body element and no header element.
    ElementoCorpo = QStringLiteral("nfeDistDFeInteresse");
    ElementoCabecalho.clear();
    NomeArq.clear();
    ListaArqs.clear();
    retDistDFeInt = std::make_unique<TRetDistDFeInt>();
}

void TDistribuicaoDFe::DefinirURL()
{
    Layout = TServicoNFe::srvNFeDistribuicaoDFe;
    // Distribution is served by the national environment, so the configured state plays no part in
    // the address; the environment still comes from the settings.
    LocalizarComModelo(ModeloDaChave(chNFe), QStringLiteral("AN"), Configuracoes().WebServices().Ambiente(),
                       VersaoDFParaNumero(Configuracoes().Geral().VersaoDF));
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    Servico = BaseServico() + QStringLiteral("NFeDistribuicaoDFe");
    SoapAction = Servico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    // Servico becomes the namespace of the envelope group, so DefinirServicoEAction must have run
    // before.
    TDistDFeInt d(VersaoDados, QStringLiteral("xmlns=\"%1\"").arg(kNamespaceNFe), QStringLiteral("nfeDadosMsg xmlns=\"%1\"").arg(Servico),
                  QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
    d.tpAmb = Configuracoes().WebServices().Ambiente();
    d.cUFAutor = cUFAutor;
    d.CNPJCPF = CNPJCPF.trimmed();
    d.ultNSU = ultNSU.trimmed();
    d.NSU = NSU.trimmed();
    d.chDFe = chNFe.trimmed();
    AplicarOpcoesGerador(d.Gerador);
    if (!d.GerarXml())
        LevantarErro(QStringLiteral("Erro ao gerar o pedido de distribuição:\r\n") + d.Gerador.ListaDeAlertas.join(CRLF));
    // The body element of this service holds nfeDadosMsg itself.
    DadosMsg = d.Gerador.ArquivoFormatoXML;
    ElementoCabecalho.clear();
}

// Reads the answer, gives each unpacked document a file name and folder by its kind, and saves it
// if the settings say so.
bool TDistribuicaoDFe::TratarResposta()
{
    RetWS = ExtrairResposta({QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")});
    VerificarRetorno();
    // A new reader, so documents of an earlier answer are not handled again.
    retDistDFeInt = std::make_unique<TRetDistDFeInt>();
    retDistDFeInt->Leitor.Arquivo = RetWS;
    retDistDFeInt->LerXml();
    auto& arq = Configuracoes().Arquivos();
    for (TdocZipCollectionItem& z : retDistDFeInt->docZip) {
        if (z.XML.isEmpty())
            continue;
        // Names come from the answer: only digits enter them, so a file cannot land outside its folder.
        NomeArq.clear();
        bool evento = false, documento = false;
        switch (z.schema) {
        case TSchemaDFe::schresNFe:
            NomeArq = SoNumeros(z.resDFe.chDFe) + QStringLiteral("-resNFe.xml");
            documento = true;
            break;
        case TSchemaDFe::schresEvento:
            // Event type, key and a sequence number padded to two digits: type 210200 with
            // sequence 1 gives the type, the 44 digits of the key and "01".
            NomeArq = SoNumeros(TipoEventoParaTexto(z.resEvento.tpEvento)) + SoNumeros(z.resEvento.chDFe)
                + QStringLiteral("%1").arg(z.resEvento.nSeqEvento, 2, 10, QLatin1Char('0')) + QStringLiteral("-resEventoNFe.xml");
            evento = true;
            break;
        case TSchemaDFe::schprocNFe:
            NomeArq = SoNumeros(z.resDFe.chDFe) + QStringLiteral("-nfe.xml");
            documento = true;
            break;
        case TSchemaDFe::schprocEventoNFe:
            NomeArq = SoNumeros(z.procEvento.Id) + QStringLiteral("-procEventoNFe.xml");
            evento = true;
            break;
        // An unexpected schema leaves the name empty, so the item is skipped below.
        default:
            break;
        }
        // A name that starts with the hyphen of the suffix had no digits in front of it. It is
        // dropped, or all such items would share one file.
        if (NomeArq.startsWith(QLatin1Char('-')))
            NomeArq.clear();
        if (NomeArq.isEmpty())
            continue;
        // The name is listed whether or not the file is saved. ListaArqs is emptied in Limpar and
        // not here, so names from repeated calls add up until then.
        ListaArqs.append(NomeArq);
        TDateTime data = 0;
        // Takes the first date present: that of the document, then of the event summary, then of
        // the full event. With EmissaoPathNFe off it stays 0.
        if (arq.EmissaoPathNFe)
            data = z.resDFe.dhEmi != 0 ? z.resDFe.dhEmi : (z.resEvento.dhEvento != 0 ? z.resEvento.dhEvento : z.procEvento.dhEvento);
        QString pasta;
        if (documento)
            pasta = arq.GetPathDownload(z.resDFe.xNome, z.resDFe.CNPJCPF, z.resDFe.IE, data);
        else
            pasta = arq.GetPathDownloadEvento(z.schema == TSchemaDFe::schresEvento ? z.resEvento.tpEvento : z.procEvento.tpEvento,
                                              z.resDFe.xNome, z.schema == TSchemaDFe::schresEvento ? z.resEvento.CNPJCPF : z.procEvento.CNPJ,
                                              z.resDFe.IE, data);
        const QString completo = pasta + QLatin1Char('/') + NomeArq;
        // Documents need Salvar alone; events also need SalvarEvento.
        if (arq.Salvar && (documento || (evento && arq.SalvarEvento)))
            m_dono->SalvarArquivo(completo, z.XML, true);
    }
    Msg = retDistDFeInt->xMotivo;
    // Both statuses mean that the request was handled; whether documents came with it is seen in
    // docZip or ListaArqs.
    return retDistDFeInt->cStat == 137 || retDistDFeInt->cStat == 138;
}

QString TDistribuicaoDFe::MontarResumo()
{
    const TRetDistDFeInt& r = *retDistDFeInt;
    return linhas({"Versão Layout: %s ", "Ambiente: %s ", "Versão Aplicativo: %s ", "Status Código: %s ", "Status Descrição: %s ",
                   "Resposta: %s ", "Último NSU: %s ", "Máximo NSU: %s "},
                  {r.versao, AmbienteCodigo(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo, dataHora(r.dhResp), r.ultNSU, r.maxNSU});
}

QString TDistribuicaoDFe::MontarMsgErro(const std::exception&) { return inativo(QStringLiteral("Distribuição de DFe")); }

// ---------------------------------------------------------------- generic send
void TNFeEnvioWebService::Limpar()
{
    TNFeWebService::Limpar();
    versao.clear();
    PrefixoEnvio.clear();
    PrefixoResposta.clear();
}

// The caller's text is sent unchanged; just the version attribute is read from it, through a
// reader whose group is set directly.
void TNFeEnvioWebService::DefinirDadosMsg()
{
    TLeitor l;
    l.Grupo = XMLEnvio;
    versao = l.LerAtributo(QStringLiteral("versao="));
    DadosMsg = XMLEnvio;
}

// The content of the service is unknown here, so the whole SOAP body is returned in RetWS and no
// status is examined. True says only that an answer passed VerificarRetorno.
bool TNFeEnvioWebService::TratarResposta()
{
    RetWS = ExtrairResposta({QStringLiteral("Body")});
    VerificarRetorno();
    return true;
}

QString TNFeEnvioWebService::MontarMsgErro(const std::exception&) { return inativo(Servico); }

// ---------------------------------------------------------------- holder
TWebServices::TWebServices(TFisNFe* dono, TNotasFiscais& notas, TEventoNFe& eventos)
    : StatusServico(dono), Enviar(dono, notas), Retorno(dono, notas), Recibo(dono, notas), Consulta(dono, notas),
      Inutilizacao(dono), ConsultaCadastro(dono), EnvEvento(dono, eventos), AdministrarCSCNFCe(dono), DistribuicaoDFe(dono),
      EnvioWebService(dono), m_dono(dono)
{
}

// Sends the batch and, where the authority gives a receipt, waits for the result. The outcome for
// each document is found in its procNFe afterwards.
bool TWebServices::Envia(const QString& lote, bool sincrono, bool zipado)
{
    // Both are reset before sending, so a failure does not leave the result of an earlier batch in
    // Retorno. The reset comes before the assignments below so that it cannot undo them.
    Enviar.Limpar();
    Retorno.Limpar();
    Enviar.Lote = lote;
    Enviar.Sincrono = sincrono;
    Enviar.Zipado = zipado;
    if (!Enviar.Executar())
        m_dono->GerarErro(Enviar.Msg);
    // A synchronous request normally ends here. If it was asked for NF-e below 3.10, the answer is
    // treated as asynchronous: status 103 with a receipt then goes on to the query like any other
    // batch.
    if (sincrono && (Enviar.Recibo.isEmpty() || Enviar.cStat != 103))
        return true;
    // The receipt is the link between the two services and must be set before the query starts.
    Retorno.Recibo = Enviar.Recibo;
    if (!Retorno.Executar())
        m_dono->GerarErro(Retorno.Msg);
    return true;
}

void TWebServices::Inutiliza(const QString& cnpj, const QString& justificativa, int ano, int modelo, int serie, int numeroInicial,
                             int numeroFinal)
{
    // The digits are validated before any field of the request changes, so an invalid CNPJ leaves
    // the previous values untouched.
    const QString d = SoNumeros(cnpj);
    if (!ValidarCNPJ(d))
        throw EFisNFeException(QStringLiteral("CNPJ: ") + d + QStringLiteral(", inválido."));
    Inutilizacao.CNPJ = d;
    Inutilizacao.Modelo = modelo;
    Inutilizacao.Serie = serie;
    Inutilizacao.Ano = ano;
    Inutilizacao.NumeroInicial = numeroInicial;
    Inutilizacao.NumeroFinal = numeroFinal;
    // Set through the checking function and not directly, so the minimum length applies; it must
    // come before Executar, which builds the message from these fields.
    Inutilizacao.DefineJustificativa(justificativa);
    if (!Inutilizacao.Executar())
        m_dono->GerarErro(Inutilizacao.Msg);
}

} // namespace nfe
