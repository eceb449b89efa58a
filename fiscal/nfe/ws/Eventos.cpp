/*
 * Writes batches of fiscal document events as XML and reads events and the authority's replies
 * back. GerarXml walks Evento and writes into Gerador, collecting alerts instead of stopping at
 * the first bad value; the event code picks the detail fields. In the other direction,
 * TRetEventoNFe::LerXml fills an event, its signature and the reply records from the text in
 * Leitor, and LeXml copies that into a new item of Evento. An event is written with its signature
 * only when Signature.URI is already filled, so signing data has to be in place before GerarXml
 * runs.
 */
#include "fiscal/nfe/ws/Eventos.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/ws/Mensagens.h"

#include <QFile>

namespace nfe {

// Default conditions of use for a correction letter: SetxCondUso stores it in place of an empty
// text, and GerarXml falls back on it when none was set.
const QString kCondicaoUsoCCe = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e pode ser "
    "utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao esteja relacionado com: "
    "I - as variaveis que determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, "
    "valor da operacao ou da prestacao; II - a correcao de dados cadastrais que implique mudanca do remetente ou do destinatario; "
    "III - a data de emissao ou de saida.");

namespace {

// Written only for event 110150, and there only when the authorisation is taPermite.
const QString kCondUsoAtor = QStringLiteral(
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste evento a "
    "autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e");

// Passes the conversion's text through unchanged, including the "-99999" that GetTipoEventoTexto
// turns into an empty text.
QString codigo(TTipoEvento t) { return TipoEventoParaTexto(t); }

// Appends the state's UTC offset to the local time; the offset is looked up for that state at that
// instant. Fields fixed at 25 characters, such as dhEntrega, count on this form: 19 for date and
// time plus 6 for the offset, as in 2024-03-10T14:30:00-03:00.
QString dataHoraUF(TDateTime valor, int cUF)
{
    return DataHoraParaTextoXML(valor) + FusoHorarioUF(CUFParaUF(cUF), valor);
}

} // namespace

// Empty input never leaves the field empty. As LerXml calls this for whatever event it reads, an
// event without the xCondUso tag also ends up holding the correction letter text.
void TDetEvento::SetxCondUso(const QString& v) { m_xCondUso = v.isEmpty() ? kCondicaoUsoCCe : v; }

// An explicit cOrgao wins; otherwise the state code is taken from the first two characters of the
// key, so 3524... gives 35. An empty key, or one that does not start with two digits, gives 0.
int TInfEvento::GetcOrgao() const
{
    if (cOrgao != 0)
        return cOrgao;
    bool ok = false;
    const int c = chNFe.left(2).toInt(&ok);
    return ok ? c : 0;
}

// "-99999" is the conversion's mark for a type without a code; callers get an empty text instead.
QString TInfEvento::GetTipoEventoTexto() const
{
    const QString c = TipoEventoParaTexto(tpEvento);
    return c == QLatin1String("-99999") ? QString() : c;
}

QString TInfEvento::GetDescEvento() const
{
    // Built once, on the first call, and shared by later ones. The texts are unaccented because
    // they go into the XML as descEvento, so they are data and not just labels.
    static const QHash<QString, QString> d = {
        {"110110", "Carta de Correcao"}, {"110111", "Cancelamento"}, {"210200", "Confirmacao da Operacao"},
        {"210210", "Ciencia da Operacao"}, {"210220", "Desconhecimento da Operacao"}, {"210240", "Operacao nao Realizada"},
        {"110113", "EPEC"}, {"110140", "EPEC"}, {"110114", "Inclusao Condutor"}, {"110160", "Registro Multimodal"},
        {"310620", "Registro de Passagem"}, {"510620", "Registro de Passagem BRId"}, {"610600", "CT-e Autorizado para NF-e"},
        {"610501", "Registro de Passagem para NF-e Cancelado"}, {"610550", "Registro de Passagem para NF-e RFID"},
        {"610601", "CT-e Cancelado"}, {"610611", "MDF-e Cancelado"}, {"310611", "MDF-e Cancelado"},
        {"990900", "Vistoria SUFRAMA"}, {"111500", "Pedido de Prorrogacao"}, {"111501", "Pedido de Prorrogacao"},
        {"111502", "Cancelamento de Pedido de Prorrogacao"}, {"111503", "Cancelamento de Pedido de Prorrogacao"},
        {"411500", "Evento Fisco"}, {"411501", "Evento Fisco"}, {"411502", "Evento Fisco"}, {"411503", "Evento Fisco"},
        {"610500", "Registro de Passagem NF-e"}, {"990910", "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
        {"000000", "CT-e Autorizado"}, {"610610", "MDF-e Autorizado"}, {"310610", "MDF-e Autorizado"},
        {"110180", "Comprovante de Entrega do CT-e"}, {"110130", "Comprovante de Entrega da NF-e"},
        {"110131", "Cancelamento do Comprovante de Entrega da NF-e"}, {"110150", "Ator interessado na NF-e"},
    };
    // 110112 is both the closing of a manifest and the cancellation by substitution: the type decides.
    if (tpEvento == TTipoEvento::teCancelamentoPorSubstituicao)
        return QStringLiteral("Cancelamento por substituicao");
    if (tpEvento == TTipoEvento::teEncerramento)
        return QStringLiteral("Encerramento");
    // A code without a row yields an empty text, not an error.
    return d.value(codigo(tpEvento));
}

// Returns true only when no alert was recorded, but the XML is left in Gerador.ArquivoFormatoXML
// either way, so a caller can show both the text and ListaDeAlertas. It also changes the events
// themselves: each InfEvento.Id is rebuilt from the type, key and sequence, replacing what was
// there.
bool TEventoNFe::GerarXml()
{
    TGerador& g = Gerador;
    g.Limpar();
    // Empties the text so that a repeated call does not append to the previous batch.
    g.ArquivoFormatoXML.clear();
    // The group name carries its attributes along, while the closing call passes the bare name
    // with a slash. Groups must be closed in the reverse order of opening.
    g.GravarGrupo(QStringLiteral("envEvento xmlns=\"%1\" versao=\"%2\"").arg(kNamespaceNFe, Versao));
    g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("HP03"), QStringLiteral("idLote"), 1, 15, 1, idLote, QStringLiteral("Numero do Lote"));
    for (TInfEventoCollectionItem& item : Evento) {
        TInfEvento& ev = item.InfEvento;
        // Only the digits are kept, so a key given with a prefix or with separators still works
        // for the Id and for the positions read below.
        const QString chave = SoNumeros(ev.chNFe);
        // The model is digits 21 and 22 of the key, after state (2), year and month (4) and
        // emitter (14). It matters only to event 110140; a key too short to hold it gives 0, which
        // takes the branch for models other than 55.
        const int modelo = chave.mid(20, 2).toInt();
        // "ID" + 6-digit code + 44-digit key + 2-digit sequence makes 54 characters. Sequence 1 of
        // a cancellation gives ID110111, the key, then 01; without the zero padding the Id would
        // be one character short.
        ev.Id = QStringLiteral("ID") + codigo(ev.tpEvento) + chave + QStringLiteral("%1").arg(ev.nSeqEvento, 2, 10, QLatin1Char('0'));
        g.GravarGrupo(QStringLiteral("evento xmlns=\"%1\" versao=\"%2\"").arg(kNamespaceNFe, Versao));
        g.GravarGrupo(QStringLiteral("infEvento Id=\"%1\"").arg(ev.Id));
        // With a six-character code and a padded sequence, fewer than 54 characters means that the
        // key lacks digits. The event is still written, with the alert beside it.
        if (ev.Id.size() < 54)
            g.GravarAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QString(), QStringLiteral("ID de Evento inválido"));
        g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1, ev.GetcOrgao());
        g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteParaTexto(ev.tpAmb),
                      QStringLiteral("Identificação do Ambiente"));
        QString autor = SoNumeros(ev.CNPJ);
        // With no author given, the emitter inside the key is taken as the author of the event.
        if (autor.isEmpty())
            autor = SoNumeros(ExtrairCNPJChave(chave));
        // Covers 210200, 210210, 210220 and 210240, which are sent by the recipient. The series in
        // the key describes the issuer, so it says nothing about whether this author is a person
        // or a company.
        const bool manifesto = codigo(ev.tpEvento).startsWith(QLatin1String("2102"));
        // Series 920 to 969 are those of natural-person issuers (the range of the key rules).
        const int serie = ExtrairSerieChave(chave);
        // In these series the emitter's 14 positions hold a CPF padded with zeros on the left, so
        // the last 11 digits are the CPF: 00012345678909 becomes 12345678909. The length test
        // leaves an author already given with 11 digits alone.
        if (autor.size() == 14 && serie >= 920 && serie <= 969 && !manifesto)
            autor = autor.right(11);
        // The length alone decides between the CPF and CNPJ elements, so the cut above must come
        // first.
        if (autor.size() == 11) {
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP11"), QStringLiteral("CPF"), 11, 11, 1, autor);
            if (!ValidarCPF(autor))
                g.GravarAlerta(QStringLiteral("HP11"), QStringLiteral("CPF"), QString(), kMsgConteudoInvalido);
        } else if (autor.size() == 14) {
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP10"), QStringLiteral("CNPJ"), 14, 14, 1, autor, QStringLiteral("CNPJ(MF)"));
            if (!ValidarCNPJ(autor))
                g.GravarAlerta(QStringLiteral("HP10"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kMsgConteudoInvalido);
        }
        g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP12"), QStringLiteral("chNFe"), 44, 44, 1, chave, QStringLiteral("Chave do DFe"));
        if (!ValidarChave(chave))
            g.GravarAlerta(QStringLiteral("HP12"), QStringLiteral("chNFe"), QStringLiteral("Chave do DFe"), QStringLiteral("Chave de NFe inválida"));
        // The offset follows the event's own cOrgao, or the key's state when that is 0; the dates
        // inside detEvento follow cOrgaoAutor instead.
        g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 1, 50, 1, dataHoraUF(ev.dhEvento, ev.GetcOrgao()));
        g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1, codigo(ev.tpEvento).toInt());
        g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1, ev.nSeqEvento);
        // Versao of the batch is written here, not the verEvento held by the event.
        g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP16"), QStringLiteral("verEvento"), 1, 4, 1, Versao);
        g.GravarGrupo(QStringLiteral("detEvento versao=\"%1\"").arg(Versao));
        g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP19"), QStringLiteral("descEvento"), 4, 60, 1, ev.GetDescEvento());
        const TDetEvento& d = ev.detEvento;
        // The three leading fields shared by events 110140, 110130, 110131 and 110150. The ids
        // only label the fields for the generator, while the order of the calls is the order of
        // the elements in the XML.
        auto autorGrupo = [&](const char* id1, const char* id2, const char* id3) {
            g.GravarCampo(TFormatoCampo::fcInteiro, QLatin1String(id1), QStringLiteral("cOrgaoAutor"), 1, 2, 1, d.cOrgaoAutor);
            g.GravarCampo(TFormatoCampo::fcTexto, QLatin1String(id2), QStringLiteral("tpAutor"), 1, 1, 1, TipoAutorParaTexto(d.tpAutor));
            g.GravarCampo(TFormatoCampo::fcTexto, QLatin1String(id3), QStringLiteral("verAplic"), 1, 20, 1, d.verAplic);
        };
        // The chain below adds what is specific to one event. A code that matches no branch, such
        // as 210200 or 210210, is complete with descEvento alone.
        const QString c = codigo(ev.tpEvento);
        if (c == QLatin1String("110110")) {
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP20"), QStringLiteral("xCorrecao"), 15, 1000, 1, d.xCorrecao);
            // The fallback is needed although SetxCondUso has the same default: an event filled in
            // by code may never have called the setter.
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP20a"), QStringLiteral("xCondUso"), 1, 5000, 1,
                          d.xCondUso().isEmpty() ? kCondicaoUsoCCe : d.xCondUso());
        } else if (c == QLatin1String("110111")) {
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP20"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP21"), QStringLiteral("xJust"), 15, 255, 1, d.xJust);
        } else if (c == QLatin1String("210240")) {
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP21"), QStringLiteral("xJust"), 15, 255, 1, d.xJust);
        } else if (c == QLatin1String("110140")) {
            autorGrupo("P20", "P21", "P22");
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P23"), QStringLiteral("dhEmi"), 1, 50, 1, dataHoraUF(d.dhEmi, d.cOrgaoAutor));
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P24"), QStringLiteral("tpNF"), 1, 1, 1, TipoNFParaTexto(d.tpNF));
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P25"), QStringLiteral("IE"), 2, 14, 1, d.IE);
            // A recipient is identified either as a foreigner or by CNPJ/CPF, never both. UF "EX"
            // is enough to choose idEstrangeiro even when it is empty, and a filled idEstrangeiro
            // wins over a CNPJCPF given as well.
            auto identificacao = [&] {
                g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P27"), QStringLiteral("UF"), 2, 2, 1, d.dest.UF);
                if (!d.dest.idEstrangeiro.isEmpty() || d.dest.UF == QLatin1String("EX"))
                    g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P30"), QStringLiteral("idEstrangeiro"), 5, 20, 1, d.dest.idEstrangeiro);
                else
                    g.GravarCampoCNPJCPF(QStringLiteral("P28"), QStringLiteral("P29"), SoNumeros(d.dest.CNPJCPF));
            };
            // For model 55 the dest group is written unconditionally and the three totals go
            // inside it.
            if (modelo == 55) {
                g.GravarGrupo(QStringLiteral("dest"));
                identificacao();
                g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P31"), QStringLiteral("IE"), 2, 14, 0, d.dest.IE);
                g.GravarCampo(TFormatoCampo::fcDecimal2, QStringLiteral("P32"), QStringLiteral("vNF"), 1, 15, 1, d.dest.vNF, QStringLiteral("Valor Total do DF-e"));
                g.GravarCampo(TFormatoCampo::fcDecimal2, QStringLiteral("P33"), QStringLiteral("vICMS"), 1, 15, 1, d.dest.vICMS, QStringLiteral("Valor do ICMS"));
                g.GravarCampo(TFormatoCampo::fcDecimal2, QStringLiteral("P34"), QStringLiteral("vST"), 1, 15, 1, d.dest.vST,
                              QStringLiteral("Valor TOTAL Icms substituição Tributária"));
                g.GravarGrupo(QStringLiteral("/dest"));
            } else {
                // For other models the recipient is optional: the group needs the UF and at least
                // one identification. The totals come after the group rather than inside it, so
                // they are written even without a recipient, and vST is not written.
                if (!d.dest.UF.isEmpty() && (!d.dest.CNPJCPF.isEmpty() || !d.dest.idEstrangeiro.isEmpty())) {
                    g.GravarGrupo(QStringLiteral("dest"));
                    identificacao();
                    g.GravarGrupo(QStringLiteral("/dest"));
                }
                g.GravarCampo(TFormatoCampo::fcDecimal2, QStringLiteral("P32"), QStringLiteral("vNF"), 1, 15, 1, d.dest.vNF, QStringLiteral("Valor Total do DF-e"));
                g.GravarCampo(TFormatoCampo::fcDecimal2, QStringLiteral("P33"), QStringLiteral("vICMS"), 1, 15, 1, d.dest.vICMS, QStringLiteral("Valor do ICMS"));
            }
        } else if (c == QLatin1String("111500") || c == QLatin1String("111501")) {
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P19"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
            // The item number is an attribute and the quantity an element; an empty list leaves
            // only nProt in the detail.
            for (const TitemPedidoCollectionItem& it : d.itemPedido) {
                g.GravarGrupo(QStringLiteral("itemPedido numItem=\"%1\"").arg(it.numItem));
                g.GravarCampo(TFormatoCampo::fcDecimal2, QStringLiteral("P22"), QStringLiteral("qtdeItem"), 1, 15, 1, it.qtdeItem, QStringLiteral("***"));
                g.GravarGrupo(QStringLiteral("/itemPedido"));
            }
        } else if (c == QLatin1String("111502") || c == QLatin1String("111503")) {
            // Has the same 54 characters as the Id built above, since it names the earlier request
            // event being cancelled.
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P19"), QStringLiteral("idPedidoCancelado"), 54, 54, 1, d.idPedidoCancelado);
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P20"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
        } else if (ev.tpEvento == TTipoEvento::teCancelamentoPorSubstituicao) {
            // This branch is chosen by the type, not by c, because teEncerramento shares code
            // 110112 and must not receive these fields.
            g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("HP20"), QStringLiteral("cOrgaoAutor"), 1, 2, 1, d.cOrgaoAutor);
            // The author type is fixed at 1 for this event; d.tpAutor is not consulted.
            g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("HP21"), QStringLiteral("tpAutor"), 1, 1, 1, 1);
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP22"), QStringLiteral("verAplic"), 1, 20, 1, d.verAplic);
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP23"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP30"), QStringLiteral("xJust"), 15, 255, 1, d.xJust);
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("HP31"), QStringLiteral("chNFeRef"), 44, 44, 1, d.chNFeRef, QStringLiteral("Chave do DFe"));
            // The replacing document's key gets the same check as the main key. A bad one is still
            // written and only adds an alert.
            if (!ValidarChave(d.chNFeRef))
                g.GravarAlerta(QStringLiteral("HP31"), QStringLiteral("chNFeRef"), QStringLiteral("Chave do DFe"),
                               QStringLiteral("Chave de NFe Refenciada inválida"));
        } else if (c == QLatin1String("110130")) {
            autorGrupo("P20", "P21", "P22");
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("EP05"), QStringLiteral("dhEntrega"), 25, 25, 1,
                          dataHoraUF(d.dhEntrega, d.cOrgaoAutor), QStringLiteral("Data de emissão"));
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("EP04"), QStringLiteral("nDoc"), 2, 20, 1, d.nDoc);
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("EP06"), QStringLiteral("xNome"), 2, 60, 1, d.xNome);
            // Zero stands for "not informed", so the element is left out. Latitude and longitude
            // are tested separately, and one can appear without the other.
            if (d.latGPS != 0)
                g.GravarCampo(TFormatoCampo::fcDecimal6, QStringLiteral("EP07"), QStringLiteral("latGPS"), 1, 10, 0, d.latGPS);
            if (d.longGPS != 0)
                g.GravarCampo(TFormatoCampo::fcDecimal6, QStringLiteral("EP08"), QStringLiteral("longGPS"), 1, 11, 0, d.longGPS);
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("EP09"), QStringLiteral("hashComprovante"), 28, 28, 1, d.hashComprovante);
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("EP10"), QStringLiteral("dhHashComprovante"), 25, 25, 1,
                          dataHoraUF(d.dhHashComprovante, d.cOrgaoAutor));
        } else if (c == QLatin1String("110131")) {
            autorGrupo("P20", "P21", "P22");
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P23"), QStringLiteral("nProtEvento"), 15, 15, 1, d.nProtEvento);
        } else if (c == QLatin1String("110150")) {
            autorGrupo("P20", "P21", "P22");
            // One group per authorised person or company; GravarCampoCNPJCPF receives both ids
            // because either element may result.
            for (const TautXMLEventoItem& a : d.autXML) {
                g.GravarGrupo(QStringLiteral("autXML"));
                g.GravarCampoCNPJCPF(QStringLiteral("P24"), QStringLiteral("P25"), a.CNPJCPF);
                g.GravarGrupo(QStringLiteral("/autXML"));
            }
            g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P26"), QStringLiteral("tpAutorizacao"), 1, 1, 1,
                          TipoAutorizacaoParaTexto(d.tpAutorizacao));
            // The declaration says that the carrier may authorise others, so it goes along only
            // with a permission. The text is the fixed one above; d.xCondUso() is not used here.
            if (d.tpAutorizacao == TTipoAutorizacao::taPermite)
                g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("P27"), QStringLiteral("xCondUso"), 1, 255, 1, kCondUsoAtor);
        }
        g.GravarGrupo(QStringLiteral("/detEvento"));
        g.GravarGrupo(QStringLiteral("/infEvento"));
        // The signature belongs inside evento, after infEvento. It is built by its own generator
        // and pasted in as text, so the indentation option is copied first to keep both parts in
        // the same layout.
        if (!item.Signature.URI.isEmpty()) {
            item.Signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
            item.Signature.GerarXML();
            g.GravarTexto(item.Signature.Gerador.ArquivoFormatoXML);
        }
        g.GravarGrupo(QStringLiteral("/evento"));
    }
    g.GravarGrupo(QStringLiteral("/envEvento"));
    return g.ListaDeAlertas.isEmpty();
}

namespace {

// Reads from the group that is current in the reader, so the caller must have extracted infEvento
// beforehand.
void lerRetInfEvento(TLeitor& l, TRetInfEvento& r)
{
    r.Id = l.LerAtributo(QStringLiteral("Id="), QStringLiteral("infEvento"));
    r.tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
    r.verAplic = l.Texto(QStringLiteral("verAplic"));
    r.cOrgao = l.Inteiro(QStringLiteral("cOrgao"));
    r.cStat = l.Inteiro(QStringLiteral("cStat"));
    r.xMotivo = l.Texto(QStringLiteral("xMotivo"));
    r.chNFe = l.Texto(QStringLiteral("chNFe"));
    bool ok = false;
    // ok is required by the conversion but not examined, so an unrecognised code does not make the
    // reading fail.
    r.tpEvento = TextoParaTipoEventoNFe(ok, l.Texto(QStringLiteral("tpEvento")));
    r.xEvento = l.Texto(QStringLiteral("xEvento"));
    r.nSeqEvento = l.Inteiro(QStringLiteral("nSeqEvento"));
    r.CNPJDest = l.Texto(QStringLiteral("CNPJDest"));
    // One field serves both kinds of recipient: a CPF is stored in CNPJDest when there is no CNPJ,
    // and the length tells them apart.
    if (r.CNPJDest.isEmpty())
        r.CNPJDest = l.Texto(QStringLiteral("CPFDest"));
    r.emailDest = l.Texto(QStringLiteral("emailDest"));
    r.cOrgaoAutor = l.Inteiro(QStringLiteral("cOrgaoAutor"));
    r.dhRegEvento = l.DataHora(QStringLiteral("dhRegEvento"));
    r.nProt = l.Texto(QStringLiteral("nProt"));
}

} // namespace

// Makes two passes over the same text, because a stored event can hold both the event sent and the
// reply to it. The first pass fills InfEvento and Signature, the second the envelope fields and
// retEvento. The result is true when either part is found and false when neither is, or when
// reading throws.
bool TRetEventoNFe::LerXml()
{
    bool resultado = false;
    try {
        TLeitor& l = Leitor;
        // A reply on its own contains "<retEvento" but not "<evento", so it skips this pass.
        if (l.Arquivo.contains(QLatin1String("<evento"))) {
            l.Grupo = l.Arquivo;
            if (!l.ExtrairGrupo(1, QStringLiteral("evento")).isEmpty() && !l.ExtrairGrupo(2, QStringLiteral("infEvento")).isEmpty()) {
                TInfEvento& ev = InfEvento;
                ev.Id = l.LerAtributo(QStringLiteral("Id="), QStringLiteral("infEvento"));
                ev.cOrgao = l.Inteiro(QStringLiteral("cOrgao"));
                ev.tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
                ev.CNPJ = l.LerCNPJouCPF();
                ev.chNFe = l.Texto(QStringLiteral("chNFe"));
                ev.dhEvento = l.DataHora(QStringLiteral("dhEvento"));
                bool ok = false;
                ev.tpEvento = TextoParaTipoEventoNFe(ok, l.Texto(QStringLiteral("tpEvento")));
                ev.nSeqEvento = l.Inteiro(QStringLiteral("nSeqEvento"));
                // Going through a number drops trailing zeros: "1.00" is kept as "1".
                ev.verEvento = QString::number(l.Numero(QStringLiteral("verEvento")));
                // Fields of every supported event are read without looking at tpEvento; those that
                // do not belong to the event simply find no tag.
                if (!l.ExtrairGrupo(3, QStringLiteral("detEvento")).isEmpty()) {
                    TDetEvento& d = ev.detEvento;
                    d.descEvento = l.Texto(QStringLiteral("descEvento"));
                    d.xCorrecao = l.Texto(QStringLiteral("xCorrecao"));
                    d.SetxCondUso(l.Texto(QStringLiteral("xCondUso")));
                    d.nProt = l.Texto(QStringLiteral("nProt"));
                    d.xJust = l.Texto(QStringLiteral("xJust"));
                    d.cOrgaoAutor = l.Inteiro(QStringLiteral("cOrgaoAutor"));
                    d.tpAutor = TextoParaTipoAutor(ok, l.Texto(QStringLiteral("tpAutor")));
                    d.verAplic = l.Texto(QStringLiteral("verAplic"));
                    d.dhEmi = l.DataHora(QStringLiteral("dhEmi"));
                    d.tpNF = TextoParaTipoNF(ok, l.Texto(QStringLiteral("tpNF")));
                    d.IE = l.Texto(QStringLiteral("IE"));
                    d.chNFeRef = l.Texto(QStringLiteral("chNFeRef"));
                    d.dhEntrega = l.DataHora(QStringLiteral("dhEntrega"));
                    d.nDoc = l.Texto(QStringLiteral("nDoc"));
                    d.xNome = l.Texto(QStringLiteral("xNome"));
                    d.latGPS = l.Numero(QStringLiteral("latGPS"));
                    d.longGPS = l.Numero(QStringLiteral("longGPS"));
                    d.hashComprovante = l.Texto(QStringLiteral("hashComprovante"));
                    d.dhHashComprovante = l.DataHora(QStringLiteral("dhHashComprovante"));
                    d.nProtEvento = l.Texto(QStringLiteral("nProtEvento"));
                    d.tpAutorizacao = TextoParaTipoAutorizacao(ok, l.Texto(QStringLiteral("tpAutorizacao")));
                    // Extraction narrows the reader to dest, where IE and UF are the recipient's.
                    // The event's own IE therefore has to be read before this point.
                    if (!l.ExtrairGrupo(4, QStringLiteral("dest")).isEmpty()) {
                        d.dest.UF = l.Texto(QStringLiteral("UF"));
                        d.dest.CNPJCPF = l.LerCNPJouCPF();
                        d.dest.idEstrangeiro = l.Texto(QStringLiteral("idEstrangeiro"));
                        d.dest.IE = l.Texto(QStringLiteral("IE"));
                        d.dest.vNF = Currency::deDouble(l.Numero(QStringLiteral("vNF")));
                        d.dest.vICMS = Currency::deDouble(l.Numero(QStringLiteral("vICMS")));
                        d.dest.vST = Currency::deDouble(l.Numero(QStringLiteral("vST")));
                    }
                    // Clearing first keeps a second reading from adding the same entries twice.
                    // Occurrences are numbered from 1 and the loop ends at the first number that
                    // yields nothing.
                    d.autXML.Clear();
                    for (int k = 1; !l.ExtrairGrupo(4, QStringLiteral("autXML"), QString(), k).isEmpty(); ++k)
                        d.autXML.New().CNPJCPF = l.LerCNPJouCPF();
                }
                // Signature sits beside infEvento, not inside it, hence level 2 again under
                // evento.
                if (!l.ExtrairGrupo(2, QStringLiteral("Signature")).isEmpty()) {
                    Signature.URI = l.LerAtributo(QStringLiteral("Reference URI="));
                    Signature.DigestValue = l.Texto(QStringLiteral("DigestValue"));
                    Signature.SignatureValue = l.Texto(QStringLiteral("SignatureValue"));
                    Signature.X509Certificate = l.Texto(QStringLiteral("X509Certificate"));
                }
                // Finding evento and infEvento is enough for success; detEvento and Signature may
                // be absent.
                resultado = true;
            }
        }
        // The first pass leaves the reader on some inner group, so the search for the reply has to
        // start again from the whole text.
        l.Grupo = l.Arquivo;
        QString raiz = l.ExtrairGrupo(1, QStringLiteral("retEnvEvento"));
        // A batch reply has retEnvEvento as its root; an event stored with its own reply has only
        // retEvento. With neither, the outcome of the first pass stands.
        if (raiz.isEmpty())
            raiz = l.ExtrairGrupo(1, QStringLiteral("retEvento"));
        if (raiz.isEmpty())
            return resultado;
        versao = l.LerAtributo(QStringLiteral("versao="));
        idLote = l.Inteiro(QStringLiteral("idLote"));
        tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
        verAplic = l.Texto(QStringLiteral("verAplic"));
        cOrgao = l.Inteiro(QStringLiteral("cOrgao"));
        cStat = l.Inteiro(QStringLiteral("cStat"));
        xMotivo = l.Texto(QStringLiteral("xMotivo"));
        // One record is added to retEvento per infEvento, and nothing here empties the list first,
        // so use a fresh object for each document, as LeXml does.
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("infEvento"), QString(), k).isEmpty(); ++k) {
            TRetInfEvento& r = retEvento.New().RetInfEvento;
            // Keeps the text of this reply before the level 3 search below moves the reader's
            // current group.
            r.XML = l.Grupo;
            lerRetInfEvento(l, r);
            for (int j = 1; !l.ExtrairGrupo(3, QStringLiteral("chNFePend"), QString(), j).isEmpty(); ++j)
                r.chNFePend.append(l.Texto(QStringLiteral("chNFePend")));
            // Makes the infEvento text current again after the search for chNFePend, which ends on
            // an empty extraction.
            l.Grupo = l.Nivel(2);
        }
        // True even without any infEvento: a batch refused as a whole brings only the envelope
        // with its cStat and xMotivo.
        return true;
    } catch (const std::exception&) {
        // An exception becomes a plain false, and fields read before it keep their values.
        return false;
    }
}

// Reads through a temporary TRetEventoNFe and appends the outcome to Evento. The item is added
// even when the reading fails, so a caller that gets false still finds a new entry holding the XML
// and whatever was read.
bool TEventoNFe::LeXml(const QString& xml)
{
    TRetEventoNFe r;
    r.Leitor.Arquivo = xml;
    const bool ok = r.LerXml();
    TInfEventoCollectionItem& item = Evento.New();
    item.XML = xml;
    TInfEvento& ev = item.InfEvento;
    const TInfEvento& lido = r.InfEvento;
    ev.Id = lido.Id;
    // Stores the resolved value: if the XML has no cOrgao and the key starts with 35, the field
    // itself becomes 35.
    ev.cOrgao = lido.GetcOrgao();
    ev.tpAmb = lido.tpAmb;
    ev.CNPJ = lido.CNPJ;
    ev.chNFe = lido.chNFe;
    ev.dhEvento = lido.dhEvento;
    ev.tpEvento = lido.tpEvento;
    ev.nSeqEvento = lido.nSeqEvento;
    ev.verEvento = lido.verEvento;
    // The detail, with its lists, is moved rather than copied. lido refers to the same object, so
    // lido.detEvento must not be read after this line.
    ev.detEvento = std::move(r.InfEvento.detEvento);
    // The URI comes along with the rest, which makes GerarXml write the signature again for an
    // event that was read signed.
    item.Signature.Assign(r.Signature);
    // An item has room for one reply, so only the first record is kept.
    if (r.retEvento.Count() > 0)
        item.RetInfEvento = r.retEvento[0].RetInfEvento;
    return ok;
}

// False has two meanings: the file could not be opened, and then Evento is unchanged, or LeXml
// failed on its content, and then an item was added.
bool TEventoNFe::LeArquivoXml(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The bytes are decoded as UTF-8 whatever encoding the XML declares.
    return LeXml(QString::fromUtf8(f.readAll()));
}

} // namespace nfe
