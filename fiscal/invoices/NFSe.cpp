/*
 * Issues service invoices (NFS-e) by two routes: a SOAP call to the municipal service and an XML
 * file written to a configured folder. On the call route LeDados gathers the stored values,
 * MontaRps checks them and lays them out as an ordered field list, Envelope serialises that list,
 * and GerarNota posts it and parses the reply. EmiteDaNota does this for an existing note, while
 * GeraDoRetorno first creates a note for each bank return row, with one transaction per row. The
 * file route must commit the RPS number before DocumentoArquivo reads it back. Refusals with a
 * message for the user travel as Recusa.
 */
#include "fiscal/invoices/NFSe.h"

#include "finance/formContaRetCob.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "platform/security/ClienteHttps.h"
#include "platform/security/ErroSeguranca.h"
#include "platform/security/XmlSeguro.h"
#include "platform/windows/Caminhos.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QSqlQuery>
#include <QXmlStreamWriter>

#include <libxml/tree.h>

namespace NFSe {

namespace {

// The same text is repeated as a literal in the SOAP action of GerarNota, so the two must change
// together.
const char* const Namespace = "urn:sigiss_ws";

// The request's fields in the service's order; true for the integer ones.
const std::pair<const char*, bool> CamposRps[] = {
    {"ccm", false},           {"cnpj", false},          {"senha", false},          {"crc", true},
    {"crc_estado", false},    {"aliquota_simples", false}, {"id_sis_legado", false}, {"servico", true},
    {"situacao", false},      {"valor", false},         {"base", false},           {"descricaoNF", false},
    {"tomador_tipo", true},   {"tomador_cnpj", false},  {"tomador_email", false},  {"tomador_ie", false},
    {"tomador_im", false},    {"tomador_razao", false}, {"tomador_fantasia", false}, {"tomador_endereco", false},
    {"tomador_numero", false}, {"tomador_complemento", false}, {"tomador_bairro", false}, {"tomador_CEP", false},
    {"tomador_cod_cidade", false}, {"tomador_fone", false}, {"tomador_ramal", false}, {"tomador_fax", false},
    {"rps_num", true},        {"rps_serie", false},     {"rps_dia", true},         {"rps_mes", true},
    {"rps_ano", true},        {"outro_municipio", true}, {"cod_outro_municipio", true}, {"retencao_iss", false},
    {"pis", false},           {"cofins", false},        {"inss", false},           {"irrf", false},
    {"csll", false},          {"tipo_obra", true},      {"dia_emissao", true},     {"mes_emissao", true},
    {"ano_emissao", true},
};

// Decides the xsi:type that Envelope writes. A name missing from CamposRps counts as text.
bool inteiro(const QString& campo)
{
    for (const auto& [nome, ehInteiro] : CamposRps)
        if (campo == QLatin1String(nome)) return ehInteiro;
    return false;
}

// Null and blank columns both become an empty string, so the isEmpty() checks of MontaRps catch
// either one.
QString valorTexto(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
Currency moeda(const QVariant& v) { return Currency::deTextoOuZero(v.toString()); }

// Depth-first search over n, its descendants and its following siblings, in document order.
// libxml2 keeps the prefix apart from the name, so "Fault" also matches an element written as
// SOAP-ENV:Fault, whatever prefix the server picks.
xmlNodePtr procura(xmlNodePtr n, const char* nome)
{
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(n->name, BAD_CAST nome)) return n;
        if (xmlNodePtr r = procura(n->children, nome)) return r;
    }
    return nullptr;
}

// Trimmed text of the first element with that name, or empty when the root is null or the element
// is absent; callers cannot tell an absent element from an empty one.
QString conteudo(xmlNodePtr raiz, const char* nome)
{
    xmlNodePtr n = raiz ? procura(raiz, nome) : nullptr;
    if (!n) return {};
    // xmlNodeGetContent allocates the text, so it is copied into the QString before xmlFree
    // releases it.
    xmlChar* v = xmlNodeGetContent(n);
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(v)).trimmed();
    xmlFree(v);
    return r;
}

// The company's municipal registration, CNPJ and city (first row of the fiscal configuration).
struct Empresa {
    QString ccm, cnpj;
};
// With no configuration row both fields stay empty, and MontaRps then reports them as missing data
// of the issuer.
Empresa leEmpresa()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 INSCMUNICIPAL, CNPJ FROM ECF_CONFIGURACAO"));
    Empresa e;
    if (q.next()) {
        e.ccm = valorTexto(q.value(0));
        e.cnpj = valorTexto(q.value(1));
    }
    return e;
}

// The service query: one row per service line of the movement with its recipient, note, service
// and nature of operation.
const char* const ConsultaServico =
    "SELECT M.ID_MOVIMENTO, M.ID_CLIFOR, M.NUMERO, M.DTEMISSAO, M.VALORNOTA, M.OBSERVACAO, N.BASECALCULOISS, N.VALORISS, N.RPS, "
    "SV.NOME AS SERVICO, SV.CODPREFEITURA, S.VALOR AS VALORSERVICO, S.ALIQUOTAISS AS ALIQUOTAISS_1, SV.ALIQUOTAISS AS ALIQUOTAISS_2, "
    "T.DESCRICAOSERVICO "
    "FROM ENS_SERVICOSOS S "
    "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = S.ID_MOVIMENTO "
    "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
    "JOIN ENS_NOTAFISCAL N ON N.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "JOIN ENS_SERVICO SV ON SV.CODENSSERVICO = S.CODENSSERVICO "
    "JOIN ENS_CFOP F ON F.CODCFOP = N.CODCFOP "
    "LEFT JOIN ENS_NOTASAIDA T ON T.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "WHERE M.ID_MOVIMENTO = ? ORDER BY S.ID_SERVICOSOS";

// Returns the query already standing on its first row: read that row before calling next(), or the
// first service line is lost. The inner joins also drop a line whose client, fiscal note, service
// or CFOP is missing, so those cases end in the same refusal as a note without services.
QSqlQuery consultaServico(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QLatin1String(ConsultaServico), {idMovimento});
    if (!q.next())
        throw Recusa({QStringLiteral("A nota não tem serviço lançado (com cliente, CFOP e serviço cadastrados) para a NFS-e.")});
    return q;
}

// The recipient with its main address (read alone: the address view filtered by its key).
QSqlQuery leTomador(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME AS CLIENTE, CPFCNPJ, INSCMUNICIPAL, INSCESTADUAL, ENDERECO, NUMERORUA, CIDADE, CEP, "
                                                "ESTADO, BAIRRO, COMPLEMENTO, EMAIL, PESSOA, CODIGO_IBGE FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"),
                                 {idCliFor});
    // The result is not tested: without an address row the later value() calls give invalid
    // variants, which turn into empty texts and an IBGE code of 0, and MontaRps refuses those.
    q.next();
    return q;
}

QString dinheiro(const QVariant& v) { return FormataValorPonto(QStringLiteral("0.00"), moeda(v)); }

} // namespace

// Compares in upper case but does not trim or strip accents, so the text has to match a table
// entry otherwise: "Isenta" gives "is", while an unlisted text gives an empty code that MontaRps
// passes on unchecked.
QString Situacao(const QString& texto)
{
    static const std::pair<const char*, const char*> tabela[] = {{"TRIBUTADA NO PRESTADOR", "tp"},
                                                                 {"TRIBUTADA NO TOMADOR", "tt"},
                                                                 {"ISENTA", "is"},
                                                                 {"IMUNE", "im"},
                                                                 {"NAO TRIBUTADA", "nt"}};
    const QString t = texto.toUpper();
    for (const auto& [nome, codigo] : tabela)
        if (t == QLatin1String(nome)) return QLatin1String(codigo);
    return {};
}

// A person "F" gives 2. A company "J" gives 3 when its city equals Municipio and 4 when it does
// not; that comparison is case-sensitive, so a different spelling of the city counts as another
// city. Any other person type gives 0.
int TipoTomador(const QString& pessoa, const QString& cidade)
{
    const QString p = pessoa.trimmed();
    if (p == QLatin1String("F")) return 2;
    if (p == QLatin1String("J")) return cidade.trimmed() != QLatin1String(Municipio) ? 4 : 3;
    return 0;
}

// Drops whatever precedes "https" and then the last three characters: "abchttpsXYZ" becomes
// "httpsXYZ" and then "https". Without "https" the whole text just loses its last three
// characters, and qMax keeps the length at 0 for texts shorter than that.
QString LinkImpressao(const QString& recebido)
{
    const int i = recebido.indexOf(QLatin1String("https"));
    const QString s = i >= 0 ? recebido.mid(i) : recebido;
    return s.left(qMax(0, s.size() - 3));
}

// An unknown field name gives the same empty string as a field that was left blank.
QString Rps::valor(const QString& campo) const
{
    for (const auto& [nome, v] : campos)
        if (nome == campo) return v;
    return {};
}

// Reads the first service line alone, even when the movement has several. Missing values are left
// empty or 0 instead of being refused here; judging them is the job of MontaRps.
DadosServico LeDados(int idMovimento)
{
    QSqlQuery q = consultaServico(idMovimento);
    QSqlQuery c = leTomador(q.value(QStringLiteral("ID_CLIFOR")).toInt());
    const Empresa e = leEmpresa();
    DadosServico d;
    d.idMovimento = idMovimento;
    d.ccm = e.ccm;
    d.cnpj = e.cnpj;
    d.senha = PegaParametro(QStringLiteral("ES_SENHA_NFSE")).Texto();
    auto v = [&c](const char* coluna) { return valorTexto(c.value(QLatin1String(coluna))); };
    // The rate comes from the service's register (ALIQUOTAISS_2), not from the note's line. Null
    // stays empty so that MontaRps can tell a missing rate from a rate of zero, which it accepts.
    d.aliquotaServico = q.value(QStringLiteral("ALIQUOTAISS_2")).isNull() ? QString() : FloatToStrPonto(moeda(q.value(QStringLiteral("ALIQUOTAISS_2"))));
    d.codPrefeitura = valorTexto(q.value(QStringLiteral("CODPREFEITURA")));
    // A zero total is turned into an empty text just like a null one, so both are refused as a
    // note without value.
    d.valorNota = q.value(QStringLiteral("VALORNOTA")).isNull() || moeda(q.value(QStringLiteral("VALORNOTA"))) == Currency()
                      ? QString()
                      : FloatToStrPonto(moeda(q.value(QStringLiteral("VALORNOTA"))));
    d.pessoa = v("PESSOA");
    d.cpfCnpj = v("CPFCNPJ");
    d.email = v("EMAIL");
    d.nome = v("CLIENTE");
    d.endereco = v("ENDERECO");
    d.numero = v("NUMERORUA");
    d.bairro = v("BAIRRO");
    d.cep = v("CEP");
    d.cidade = v("CIDADE");
    // A null or non-numeric code converts to 0, which the "<= 0" test of MontaRps treats as
    // missing.
    d.ibgeTomador = c.value(QStringLiteral("CODIGO_IBGE")).toInt();
    d.servico = valorTexto(q.value(QStringLiteral("SERVICO")));
    // Kept untrimmed, unlike the other texts: EmiteDaNota sends it as the description with its
    // line breaks and spacing.
    d.observacao = q.value(QStringLiteral("OBSERVACAO")).toString();
    return d;
}

// Validates first and builds afterwards, so a returned Rps has passed all the checks. The
// description, the situation code and the date come from the caller because the single issue and
// the batch choose them differently.
Rps MontaRps(const DadosServico& d, const QString& descricao, const QString& situacao, const QDate& hoje)
{
    QStringList faltas;
    bool ok = false;
    const int servico = d.codPrefeitura.toInt(&ok);
    // Thrown alone, before the other checks, and not added to the list: GeraDoRetorno recognises
    // this refusal by the opening words of its first message and stops the batch, so the two texts
    // must stay in step.
    if (d.codPrefeitura.isEmpty() || !ok)
        throw Recusa({QStringLiteral("Serviço sem código da prefeitura, entre no cadastro do serviço e informe o código")});
    if (d.ccm.isEmpty())
        faltas << QStringLiteral("Informe a Inscrição Municipal do Emitente - Estoque - Módulo ECF - Sintegra (Botão configuração)");
    if (d.cnpj.isEmpty()) faltas << QStringLiteral("Informe o CNPJ do Emitente - Estoque - Módulo ECF - Sintegra (Botão configuração)");
    // A setting that still holds the literal word "senha" counts as not configured.
    if (d.senha.isEmpty() || d.senha == QLatin1String("senha")) faltas << QStringLiteral("Configure a senha para emissão de NFS-e parâmetro");
    if (d.aliquotaServico.isEmpty()) faltas << QStringLiteral("Aliquota não informada, verifique no cadastro do serviço");
    if (d.valorNota.isEmpty()) faltas << QStringLiteral("Nota sem valor");
    if (d.cpfCnpj.isEmpty()) faltas << QStringLiteral("Cliente sem CNPJ/CPF, verifique");
    if (d.ibgeTomador <= 0) faltas << QStringLiteral("Cidade esta sem o código do IBGE");
    // The faults are collected and thrown together, so the user sees all of them in one go.
    if (!faltas.isEmpty()) throw Recusa(faltas);

    QHash<QString, QString> v;
    v[QStringLiteral("ccm")] = d.ccm;
    v[QStringLiteral("cnpj")] = d.cnpj;
    v[QStringLiteral("senha")] = d.senha;
    v[QStringLiteral("aliquota_simples")] = d.aliquotaServico;
    v[QStringLiteral("id_sis_legado")] = QString::number(d.idMovimento);
    // Sent from the parsed number and not from the stored text, so leading zeros disappear: "0702"
    // goes out as 702.
    v[QStringLiteral("servico")] = QString::number(servico);
    v[QStringLiteral("situacao")] = situacao;
    v[QStringLiteral("valor")] = d.valorNota;
    // The whole note value is also the tax base; no deduction is applied.
    v[QStringLiteral("base")] = d.valorNota;
    v[QStringLiteral("descricaoNF")] = descricao;
    v[QStringLiteral("tomador_tipo")] = QString::number(TipoTomador(d.pessoa, d.cidade));
    v[QStringLiteral("tomador_cnpj")] = d.cpfCnpj;
    v[QStringLiteral("tomador_email")] = d.email;
    v[QStringLiteral("tomador_razao")] = d.nome;
    v[QStringLiteral("tomador_endereco")] = d.endereco;
    v[QStringLiteral("tomador_numero")] = d.numero;
    v[QStringLiteral("tomador_bairro")] = d.bairro;
    v[QStringLiteral("tomador_CEP")] = d.cep;
    v[QStringLiteral("tomador_cod_cidade")] = QString::number(d.ibgeTomador);
    v[QStringLiteral("dia_emissao")] = QString::number(hoje.day());
    v[QStringLiteral("mes_emissao")] = QString::number(hoje.month());
    v[QStringLiteral("ano_emissao")] = QString::number(hoje.year());
    Rps r;
    // Walks CamposRps and not the hash, because a QHash has no fixed order and the fields must go
    // out in the service's order. Fields not filled above are still sent, as "0" when integer and
    // empty when text: rps_num goes as "0", tomador_fone as an empty string.
    for (const auto& [nome, ehInteiro] : CamposRps) {
        const QString n = QLatin1String(nome);
        r.campos.append({n, v.contains(n) ? v.value(n) : (ehInteiro ? QStringLiteral("0") : QString())});
    }
    return r;
}

// Serialises the fields in the order they have in rps.campos. The writer produces UTF-8, which
// matches the charset that GerarNota declares.
QByteArray Envelope(const Rps& rps)
{
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.writeStartDocument();
    // Namespaces written before the first element are declared on that element, here the Envelope.
    // The prefixes xsd and urn must keep these exact names: they are used inside the xsi:type
    // values, which the writer treats as plain text and does not resolve.
    w.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("SOAP-ENV"));
    w.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"), QStringLiteral("SOAP-ENC"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QLatin1String(Namespace), QStringLiteral("urn"));
    w.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Envelope"));
    w.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Body"));
    w.writeAttribute(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("encodingStyle"),
                     QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"));
    w.writeStartElement(QLatin1String(Namespace), QStringLiteral("GerarNota"));
    w.writeStartElement(QStringLiteral("DescricaoRps"));
    w.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("type"), QStringLiteral("urn:tcDescricaoRps"));
    for (const auto& [nome, valor] : rps.campos) {
        w.writeStartElement(nome);
        w.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("type"),
                         inteiro(nome) ? QStringLiteral("xsd:int") : QStringLiteral("xsd:string"));
        // writeCharacters escapes "&" and "<", so a name or an observation containing them does
        // not break the XML.
        w.writeCharacters(valor);
        w.writeEndElement();
    }
    // Closes the elements still open: DescricaoRps, GerarNota, Body and Envelope.
    w.writeEndDocument();
    return saida;
}

// Turns the reply into a Retorno, and throws only when the reply is unusable: unreadable XML, a
// SOAP fault or no RetornoNota. A refusal by the service is a normal return, so the caller has to
// test resultado. These are plain runtime errors and not Recusa, which in the batch means the row
// fails and the next one is tried.
Retorno LeRetorno(const QByteArray& resposta)
{
    QString erroXml;
    xmlDoc* doc = XmlSeguro::le(resposta, &erroXml);
    if (!doc) throw std::runtime_error(QStringLiteral("Resposta inválida do serviço de NFS-e: %1").arg(erroXml).toStdString());
    // Frees the document on the throwing paths too. The nodes belong to it, so no node pointer may
    // outlive this function; conteudo hands out copies.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> guarda(doc, xmlFreeDoc);
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    if (procura(raiz, "Fault"))
        throw std::runtime_error(QStringLiteral("O serviço de NFS-e recusou a chamada: %1").arg(conteudo(raiz, "faultstring")).toStdString());
    xmlNodePtr nota = procura(raiz, "RetornoNota");
    if (!nota) throw std::runtime_error("Resposta do serviço de NFS-e sem o retorno da nota.");
    Retorno r;
    // A missing or non-numeric result becomes 0, which callers treat as not authorised because
    // they accept only 1.
    r.resultado = conteudo(nota, "Resultado").toInt();
    r.nota = conteudo(nota, "Nota").toInt();
    r.link = conteudo(nota, "LinkImpressao");
    r.autenticidade = conteudo(nota, "autenticidade");
    // Searched from the root because the error block need not lie inside RetornoNota. Only the
    // first process and error text found in it are kept.
    if (xmlNodePtr erros = procura(raiz, "DescricaoErros")) {
        r.processo = conteudo(erros, "DescricaoProcesso");
        r.erro = conteudo(erros, "DescricaoErro");
    }
    return r;
}

// Chooses host setting and path by environment. Anything but H or P is refused instead of falling
// back to one of them, so a blank setting cannot issue real notes by accident; case and
// surrounding spaces do not matter.
QString Endereco()
{
    const QString ambiente = PegaParametro(QStringLiteral("ES_AMBIENTE_ISS")).Texto().trimmed().toUpper();
    QString chave, caminho;
    if (ambiente == QLatin1String("H")) {
        chave = QStringLiteral("ES_HOST_NFSE_H");
        caminho = QStringLiteral("/testevaladares/ws/sigiss_ws.php?wsdl");
    } else if (ambiente == QLatin1String("P")) {
        chave = QStringLiteral("ES_HOST_NFSE_P");
        caminho = QStringLiteral("/valadares/ws/sigiss_ws.php?wsdl");
    } else {
        throw Recusa({QStringLiteral("Ambiente da NFS-e não configurado: informe H (homologação) ou P (produção) no parâmetro ES_AMBIENTE_ISS.")});
    }
    const QString host = PegaParametro(chave).Texto().trimmed();
    if (host.isEmpty()) throw Recusa({QStringLiteral("Endereço do serviço de NFS-e não configurado (parâmetro %1).").arg(chave)});
    // The setting must hold the bare host, since the scheme is added here and the path follows it
    // directly.
    return QStringLiteral("https://") + host + caminho;
}

Retorno GerarNota(const Rps& rps)
{
    RequisicaoHttps req;
    // Endereco may throw Recusa, and does so before anything is sent.
    req.url = Endereco();
    req.corpo = Envelope(rps);
    req.mimeType = QStringLiteral("text/xml; charset=utf-8");
    req.soapAction11 = QStringLiteral("urn:sigiss_ws#GerarNota");
    req.pastaCertificadosCA = PegaParametro(QStringLiteral("ES_NFSE_PASTA_CA")).Texto().trimmed();
    // Thirty seconds, applied to each note: in a batch every row has its own request.
    req.tempoLimiteMs = 30000;
    return LeRetorno(ClienteHttps::envia(req).corpo);
}

namespace {

// Stores the print link of an authorised note and opens it when it is an https address.
QString guardaLink(int idMovimento, Retorno& r)
{
    // The shortened link is what gets stored. The update joins the transaction the caller has
    // open, so in GeraDoRetorno it is kept only if the row commits.
    const QString link = LinkImpressao(r.link);
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET LINKS_NFSE_IMPRESSAO = ? WHERE ID_MOVIMENTO = ?"), {link, idMovimento});
    return link;
}

} // namespace

QString EmiteDaNota(int idMovimento, const QString& situacaoTexto)
{
    const DadosServico d = LeDados(idMovimento);
    const Rps rps = MontaRps(d, d.observacao, Situacao(situacaoTexto), QDate::currentDate());
    // Resolved here as well as inside GerarNota so that the refusal message can show which address
    // was called.
    const QString url = Endereco();
    Retorno r = GerarNota(rps);
    if (r.resultado != 1)
        throw Recusa({QStringLiteral("URL: %1\rPROCESSO: %2\rERRO: %3").arg(url, r.processo, r.erro)});
    const QString link = guardaLink(idMovimento, r);
    const QUrl endereco(link);
    // A link without "https" is stored but not opened, because its scheme fails this test. The
    // message returned below shows the link as received, before LinkImpressao shortened it.
    if (endereco.isValid() && endereco.scheme() == QLatin1String("https")) AbreLink()(endereco);
    return QStringLiteral("Link: %1\rAuth: %2").arg(r.link, r.autenticidade);
}

// Builds the upload file from the stored note: a header taken from the first row of the service
// query, then one "servico" element per row. It reads the RPS number with its own query, so
// GeraArquivo must have stored the number beforehand.
QByteArray DocumentoArquivo(int idMovimento)
{
    QSqlQuery q = consultaServico(idMovimento);
    QSqlQuery c = leTomador(q.value(QStringLiteral("ID_CLIFOR")).toInt());
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("notas"));
    w.writeStartElement(QStringLiteral("nota"));
    // Captures the query by reference, so it reads whichever row is current: the first one for the
    // header, each line in turn inside the loop below.
    auto campo = [&q](const char* coluna) { return valorTexto(q.value(QLatin1String(coluna))); };
    auto tomador = [&c](const char* coluna) { return valorTexto(c.value(QLatin1String(coluna))); };
    const QDate emissao = q.value(QStringLiteral("DTEMISSAO")).toDate();
    // One figure fills the service value, the tax base and the net value of the header, in line
    // with the retentions, deductions and discounts being written as 0.00.
    const QString base = dinheiro(q.value(QStringLiteral("BASECALCULOISS")));
    const std::pair<const char*, QString> cabecalho[] = {
        {"rps_numero", campo("RPS")},
        {"rps_data", emissao.isValid() ? emissao.toString(QStringLiteral("dd/MM/yyyy")) : QString()},
        {"tomador_nome", tomador("CLIENTE")},
        {"tomador_cnpjcpf", tomador("CPFCNPJ")},
        {"tomador_inscrmunicipal", tomador("INSCMUNICIPAL")},
        {"tomador_inscrestadual", tomador("INSCESTADUAL")},
        {"tomador_logradouro", tomador("ENDERECO")},
        {"tomador_numero", tomador("NUMERORUA")},
        {"tomador_complemento", tomador("COMPLEMENTO")},
        {"tomador_bairro", tomador("BAIRRO")},
        {"tomador_cep", tomador("CEP")},
        {"tomador_municipio", tomador("CIDADE")},
        {"tomador_uf", tomador("ESTADO")},
        {"tomador_email", tomador("EMAIL")},
        {"discriminacao", QString()},
        {"observacao", q.value(QStringLiteral("DESCRICAOSERVICO")).toString()},
        {"valorservicos", base},
        {"basecalculo", base},
        {"valorliquido", base},
        {"valoriss", dinheiro(q.value(QStringLiteral("VALORISS")))},
    };
    for (const auto& [nome, valor] : cabecalho) w.writeTextElement(QLatin1String(nome), valor);
    for (const char* zero : {"issretido", "cofins", "contribuicaosocial", "valorirrf", "valorinss", "pispasep", "outras_retencoes",
                             "total_retencao", "valordeducoes", "desconto_condicionado", "desconto_incondicionado", "valoracrescimos"})
        w.writeTextElement(QLatin1String(zero), QStringLiteral("0.00"));
    w.writeTextElement(QStringLiteral("estado"), QStringLiteral("N"));
    w.writeTextElement(QStringLiteral("motivo_cancelamento"), QString());
    w.writeTextElement(QStringLiteral("natureza_operacao"), QStringLiteral("TM"));
    w.writeTextElement(QStringLiteral("natureza_operacao_uf"), QStringLiteral("MG"));
    w.writeTextElement(QStringLiteral("natureza_operacao_municipio"), QLatin1String(Municipio));
    // A do/while because consultaServico has already moved to the first row; a plain while on
    // next() would skip that service line.
    do {
        const Currency valor = moeda(q.value(QStringLiteral("VALORSERVICO")));
        const Currency aliquota = moeda(q.value(QStringLiteral("ALIQUOTAISS_1")));
        // The tax is worked out per line from the line's own rate: 200.00 at 3 gives 200 * 3 / 100
        // = 6.00. It is 0.00 unless both value and rate are positive. The header's valoriss comes
        // from the stored note and is not the sum of these amounts.
        const Currency iss = valor > Currency() && aliquota > Currency() ? valor * aliquota / 100 : Currency();
        w.writeStartElement(QStringLiteral("servico"));
        w.writeTextElement(QStringLiteral("codservico"), campo("CODPREFEITURA"));
        w.writeTextElement(QStringLiteral("valor_servico"), FormataValorPonto(QStringLiteral("0.00"), valor));
        w.writeTextElement(QStringLiteral("aliquota"), FormataValorPonto(QStringLiteral("0.00"), aliquota));
        for (const char* zero : {"deducoes", "acrescimos", "desconto_condicionado", "desconto_incondicionado", "issretido"})
            w.writeTextElement(QLatin1String(zero), QStringLiteral("0.00"));
        w.writeTextElement(QStringLiteral("iss"), FormataValorPonto(QStringLiteral("0.00"), iss));
        w.writeTextElement(QStringLiteral("discriminacao"), campo("SERVICO"));
        w.writeEndElement();
    } while (q.next());
    w.writeEndDocument();
    return saida;
}

// The folder and the service lines are checked before the number is drawn, so a refusal there uses
// up no RPS number. Returns the path of the written file.
QString GeraArquivo(int idMovimento)
{
    const QString pasta = PegaParametro(QStringLiteral("ES_PASTA_NFSE")).Texto().trimmed();
    if (pasta.isEmpty()) throw Recusa({QStringLiteral("Informe a pasta do arquivo da NFS-e (parâmetro ES_PASTA_NFSE).")});
    consultaServico(idMovimento);   // refuses a note without service before a number is drawn
    {
        // The RPS number is drawn once per note, in the transaction that gives it to the note.
        Transacao t(dmSYS->SQLConn);
        // WITH LOCK holds the row until the transaction ends, so two stations cannot both read an
        // empty RPS and draw a number each. Null and 0 both count as no number; generating the
        // file again keeps the number already given.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT RPS FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ? WITH LOCK"), {idMovimento});
        if (q.next() && q.value(0).toInt() == 0) {
            const int rps = dmSYS->NovoCodigo(QStringLiteral("CODRPS"));
            dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET RPS = ? WHERE ID_MOVIMENTO = ?"), {rps, idMovimento});
        }
        t.commit();
    }
    // The file name is fixed, so the next note generated goes to the same path.
    const QString arquivo = Caminhos::mapeia(pasta + QStringLiteral("\\NFS-e.XML"));
    ArquivoAtomico a(arquivo);
    a.abre();
    // If building the document throws, confirma() is not reached.
    a.escreve(DocumentoArquivo(idMovimento));
    a.confirma();
    return arquivo;
}

// Works from the dataset's current row to its end and moves its cursor. A row's failure is
// recorded in its result and not thrown, so the caller gets one entry per row attempted.
QList<ResultadoLinha> GeraDoRetorno(TformContaRetCob& janela, const std::function<void(int, int)>& progresso)
{
    DataSet& ret = *janela.retorno();
    QList<ResultadoLinha> resultados;
    if (!ret.Active() || ret.IsEmpty()) return resultados;
    const QString situacao = Situacao(janela.cbSituacao->currentText());
    // Rows left, counting the current one: with 10 rows and the cursor on row 4 it is 10 - 4 + 1 =
    // 7.
    const int total = ret.RecordCount() - ret.RecNo() + 1;
    ParametrosDaOperacao parametros;   // the service's settings read once for the whole batch
    for (int feitas = 0; !ret.Eof(); ret.Next(), ++feitas) {
        if (progresso) progresso(feitas, total);
        ResultadoLinha linha;
        linha.conta = ret.FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
        const int idConta = ret.FieldByName(QStringLiteral("ID_CONTA")).AsInteger();
        const Currency pago = ret.FieldByName(QStringLiteral("VALORPAGO")).AsCurrency();
        bool parar = false;
        try {
            // The note, its service line and the account's link are written before the call
            // because LeDados reads them back from the database. The commit is reached only when
            // the service authorises the note, so a refused or failed row leaves this scope
            // uncommitted.
            Transacao t(dmSYS->SQLConn);
            QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR FROM CNT_CONTA WHERE ID_CONTA = ?"), {idConta});
            if (!c.next()) throw Recusa({QStringLiteral("Conta do retorno não encontrada.")});
            const int idCliFor = c.value(0).toInt();
            const QDateTime agora = MomentoServidor();
            const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
            const QString numero = QString::number(dmSYS->NovoCodigo(QStringLiteral("CODNOTAFISCAL")));
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, CODCONDICAOPAGAMENTO, CODTIPONOTA, NUMERO, TIPO, "
                                          "DTEMISSAO, DTENTRADA, DTCADASTRO, DTFECHAMENTO, DT_INC_ALT, HR_INC_ALT, VALORDESCONTO, VALORNOTA) "
                                          "VALUES (?, ?, 3, 2, ?, '1', ?, ?, ?, ?, ?, ?, 0, ?)"),
                           {id, idCliFor, numero, agora.date(), agora.date(), agora.date(), agora.date(), agora.date(), agora.time(),
                            pago.paraTextoSql(2)});
            // Tax at 3 percent, rounded to cents: 150.55 gives 4.5165, stored as 4.52. The same 3
            // is written as the line's rate in the ENS_SERVICOSOS insert, so both have to change
            // together.
            const Currency iss = (pago * 3.0 / 100).arredondado(2);
            // The CFOP code 290 here and the service code 10 below must exist in their tables:
            // consultaServico joins to both and would otherwise refuse the row as having no
            // service.
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, CODMODELONF, SERIE, BASECALCULOISS, VALORISS, "
                                          "NUMEROFATURA) VALUES (?, 290, 1, '1', ?, ?, ?)"),
                           {id, pago.paraTextoSql(2), iss.paraTextoSql(2), linha.conta});
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, VALOR, ALIQUOTAISS, "
                                          "DTLANCAMENTO, HRLANCAMENTO) VALUES (?, ?, 10, ?, 3, ?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("ID_SERVICOSOS")), id, pago.paraTextoSql(2), agora.date(), agora.time()});
            dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET ID_MOVIMENTO = ? WHERE ID_CONTA = ?"), {id, idConta});
            const DadosServico d = LeDados(id);
            // The description is the service's name, since the movement just inserted has no
            // observation to send as EmiteDaNota does.
            const Rps rps = MontaRps(d, d.servico, situacao, QDate::currentDate());
            Retorno r = GerarNota(rps);
            // A refusal by the service is no exception: the row gets the text, nothing is
            // committed and the batch goes on.
            if (r.resultado != 1) {
                linha.texto = QStringLiteral("Recusada: %1 %2").arg(r.processo, r.erro).trimmed();
            } else {
                linha.texto = guardaLink(id, r);
                linha.autorizada = true;
                linha.idMovimento = id;
                t.commit();
            }
        } catch (const Recusa& r) {
            linha.texto = r.mensagens().join(QStringLiteral("; "));
            // All rows use the same service code, so a missing municipal code would fail each of
            // them alike and the batch stops. Other refusals, such as a client without CPF,
            // concern one row. value(0) gives an empty string if there are no messages.
            parar = r.mensagens().value(0).startsWith(QLatin1String("Serviço sem código da prefeitura"));
        } catch (const ErroTransporte& e) {
            linha.texto = QString::fromStdString(e.what());
            // A transport failure would probably hit the next rows too, so the batch ends instead
            // of waiting for a timeout on each.
            parar = true;
        } catch (const std::exception& e) {
            linha.texto = QString::fromStdString(e.what());
        }
        resultados << linha;
        // Leaves before ret.Next(), so the cursor stays on the row that stopped the batch and a
        // new run resumes from it.
        if (parar) break;
    }
    // Also reported after an early stop, so the progress display completes either way.
    if (progresso) progresso(total, total);
    return resultados;
}

// Returns a reference to the stored function so that other code can replace how links are opened.
// It must not be set to an empty function, because EmiteDaNota calls it without testing.
std::function<void(const QUrl&)>& AbreLink()
{
    static std::function<void(const QUrl&)> f = [](const QUrl& u) { QDesktopServices::openUrl(u); };
    return f;
}

} // namespace NFSe
