#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/lista/NotasFiscais.h"

#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/ArquivoTXT.h"
#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/document/Utilitarios.h"
#include "fiscal/nfe/leitura/Leitor.h"
#include "fiscal/nfe/lista/ProcNFe.h"
#include "fiscal/nfe/lista/RegrasNegocio.h"
#include "fiscal/nfe/ws/FisNFe.h"

#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/security/ErroSeguranca.h"
#include "platform/windows/Caminhos.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

namespace nfe {

namespace {

const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString comDeclaracao(const QString& xml)
{
    if (xml.left(50).contains(QLatin1String("encoding=\"UTF-8\""), Qt::CaseInsensitive))
        return xml;
    QString t = xml;
    if (t.startsWith(QLatin1String("<?xml")))
        t = t.mid(t.indexOf(QLatin1String("?>")) + 2);
    return kDeclaracao + t;
}

// The text of a document file. A file without an XML declaration gets the one every document
// is kept with, decoded into the same buffer as the file: a large document is not copied again
// to put it in front.
QString textoDoArquivo(const QByteArray& bytes, const QString& caminho)
{
    QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    if (!v.startsWith('<') || v.startsWith("<?xml") || PosicaoUtf8Invalida(bytes) >= 0)
        return TextoXmlUtf8(bytes, caminho);   // refuses invalid UTF-8, naming the byte
    QString t(kDeclaracao.size() + v.size(), Qt::Uninitialized);
    QChar* p = std::copy(kDeclaracao.cbegin(), kDeclaracao.cend(), t.data());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    t.truncate(utf8.appendToBuffer(p, v) - t.constData());
    return t;
}

// Whether the text holds "<signature" in any letter case (looked for from each "<").
bool temAssinatura(const QString& xml)
{
    static const QLatin1String kNome("signature");
    const QStringView t(xml);
    // A signed document has the element as the layouts write it: found by the library's quick search.
    if (t.indexOf(u"<Signature") >= 0)
        return true;
    // Only a '<' followed by an s (in either case, or a letter outside ASCII that may fold to one)
    // is compared with the name: the tags of the items are passed over in place.
    const qsizetype n = t.size();
    for (qsizetype i = 0; i + 10 <= n; ++i) {
        if (t[i] != QLatin1Char('<'))
            continue;
        const char16_t c = t[i + 1].unicode();
        if ((c == u's' || c == u'S' || c >= 0x80) && t.mid(i + 1, 9).compare(kNome, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The text without its NFC-e supplement, which a new signature replaces.
QString semSuplemento(const QString& xml)
{
    const qsizetype i = xml.indexOf(QLatin1String("<infNFeSupl"));
    const qsizetype f = i < 0 ? -1 : xml.indexOf(QLatin1String("</infNFeSupl>"), i);
    if (f < 0)
        return xml;
    return QString(xml).remove(i, f + 13 - i);
}

} // namespace

NotaFiscal::NotaFiscal(TFisNFe& dono) : m_dono(dono)
{
    auto& c = dono.Configuracoes();
    NFe.ide.modelo = c.Geral().ModeloDFCodigo();
    NFe.infNFe.Versao = VersaoDFParaNumero(c.Geral().VersaoDF);
    NFe.ide.tpNF = TTipoNF::tnSaida;
    NFe.ide.indPag = TIndicadorPagamento::ipVista;
    NFe.ide.verProc = QStringLiteral("FisNFe");
    NFe.ide.tpAmb = c.WebServices().Ambiente();
    NFe.ide.tpEmis = c.Geral().FormaEmissao();
    if (dono.DANFE())
        NFe.ide.tpImp = dono.DANFE()->TipoDANFE();
    NFe.Emit.enderEmit.xPais = QStringLiteral("BRASIL");
    NFe.Emit.enderEmit.cPais = 1058;
    NFe.Emit.enderEmit.nro = QStringLiteral("SEM NUMERO");
    NFe.dest.enderDest.xPais = QStringLiteral("BRASIL");
    NFe.dest.enderDest.cPais = 1058;
}

TConfiguracoesNFe& NotaFiscal::configuracoes() const { return m_dono.Configuracoes(); }

QString NotaFiscal::NumID() const { return SoNumeros(NFe.infNFe.ID); }

bool NotaFiscal::Confirmada() const { return TFisNFe::CstatProcessado(NFe.procNFe.cStat); }

void NotaFiscal::SetXML(const QString& xml)
{
    XMLOriginal = comDeclaracao(xml);
    XMLAssinado = temAssinatura(XMLOriginal) ? XMLOriginal : QString();
}

QString NotaFiscal::GerarXML() { return gera(false); }

QString NotaFiscal::GeraTxt()
{
    return XmlParaTxt(XMLOriginal.isEmpty() ? GerarXML() : XMLOriginal);
}

bool NotaFiscal::LerTXT(const QString& xmlDoTxt)
{
    m_xmlLido.clear();
    lerModelo(xmlDoTxt);
    GerarXML();
    return true;
}

void NotaFiscal::EnviaEmail(const QString& para, const QString& assunto, const QStringList& mensagem, bool enviaPDF,
                            const QStringList& copias, const QStringList& anexos, const QStringList& responderPara)
{
    if (!m_dono.MAIL())
        throw EFisDFeException(QStringLiteral("Componente FisMail não associado"));
    QStringList arquivos = anexos;
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    GravaStream(xml);
    // The component names its PDF as the program writes paths (Windows style): read it where it is.
    if (enviaPDF && m_dono.DANFE())
        arquivos.append(Caminhos::mapeia(m_dono.DANFE()->ImprimirDANFEPDF(this)));
    m_dono.EnviarEmail(para, assunto, mensagem, copias, arquivos, xml.data(), NumID() + QStringLiteral("-nfe.xml"), responderPara);
}

void NotaFiscal::ImprimeDanfe()
{
    if (!m_dono.DANFE())
        throw EFisNFeException(QStringLiteral("Componente DA") + m_dono.PrefixoModelo() + QStringLiteral(" não associado."));
    m_dono.DANFE()->ImprimirDANFE(this);
}

void NotaFiscal::escreve(bool txt)
{
    auto& c = configuracoes();
    NFeW.Gerador.Opcoes.FormatoAlerta = c.Geral().FormatoAlerta();
    // Accents are an option of new documents; a document read keeps its texts.
    NFeW.Gerador.Opcoes.RetirarAcentos = c.Geral().RetirarAcentos && !NFe.Lido;
    NFeW.Gerador.Opcoes.RetirarEspacos = c.Geral().RetirarEspacos;
    NFeW.Gerador.Opcoes.IdentarXML = c.Geral().IdentarXML;
    NFeW.Opcoes.NormatizarMunicipios = c.Arquivos().NormatizarMunicipios;
    NFeW.Opcoes.PathArquivoMunicipios = c.Arquivos().PathArquivoMunicipios;
    NFeW.Opcoes.CamposFatObrigatorios = c.Geral().CamposFatObrigatorios;
    NFeW.Opcoes.ForcarGerarTagRejeicao938 = c.Geral().ForcarGerarTagRejeicao938;
    TimeZoneConfGlobal().Assign(c.WebServices().TimeZoneConf);
    NFeW.IdCSRT = c.RespTec().IdCSRT;
    NFeW.CSRT = c.RespTec().CSRT;
    NFeW.Opcoes.GerarTXTSimultaneamente = txt;
    NFeW.GerarXml();
}

QString NotaFiscal::gera(bool txt)
{
    const QString anterior = NFeW.Gerador.ArquivoFormatoXML;
    escreve(txt);
    SetXML(m_xmlLido.isEmpty() ? NFeW.Gerador.ArquivoFormatoXML : textoDoLido());
    // A document still as read stays in the file it came from.
    if (!NomeArq.isEmpty() && NFeW.Gerador.ArquivoFormatoXML != anterior && m_xmlLido.isEmpty())
        NomeArq = CalcularNomeArquivoCompleto(QString(), QFileInfo(NomeArq).path());
    Alertas = NFeW.Gerador.ListaDeAlertas.join(QLatin1Char('\n'));
    return XMLOriginal;
}

QString NotaFiscal::textoDoLido()
{
    // What the writer makes of the document as read, against what it makes of the model now: equal
    // means the program changed nothing, and the text read (with its signature) stands.
    const QString atual = NFeW.Gerador.ArquivoFormatoXML;
    NotaFiscal lido(m_dono);
    lido.lerModelo(m_xmlLido);
    lido.escreve(false);
    const QString antes = lido.NFeW.Gerador.ArquivoFormatoXML;
    if (atual == antes)
        return m_xmlLido;
    // Only the protocol changed (authorised, cancelled): the document read is wrapped with it.
    const QString nfe = ElementoNFe(atual);
    if (!nfe.isEmpty() && nfe == ElementoNFe(antes)) {
        const int i = atual.indexOf(QLatin1String("<protNFe"));
        const int f = atual.indexOf(QLatin1String("</protNFe>"));
        m_xmlLido = i >= 0 && f > i ? MontarNFeProc(m_xmlLido, atual.mid(i, f + 10 - i), NFe.infNFe.GetVersaoStr().section(QLatin1Char('"'), 1, 1))
                                    : comDeclaracao(ElementoNFe(m_xmlLido));
        return m_xmlLido;
    }
    // Changed by the program: from now on it is written from the model (and must be signed again).
    m_xmlLido.clear();
    return atual;
}

void NotaFiscal::salvaAssinado()
{
    const auto& arq = configuracoes().Arquivos();
    if (arq.Salvar && !arq.SalvarApenasNFeProcessadas)
        m_dono.SalvarArquivo(NomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : NomeArq, XMLAssinado, true);
}

void NotaFiscal::Assinar()
{
    if (NFe.ide.modelo == 65)
        m_dono.ConfereEnderecosNFCe(NFe.ide.cUF, NFe.ide.tpAmb, NFe.infNFe.GetVersao());
    GerarXML();
    // A document read with its signature and not changed is kept as issued while that signature
    // still covers its text (an NFC-e also needs its QR supplement); an authorised one always is.
    // Otherwise (a file corrected by hand, a supplement missing) the text read is signed anew.
    QString motivo;
    if (!m_xmlLido.isEmpty() && !XMLAssinado.isEmpty()) {
        if (!NFe.procNFe.nProt.trimmed().isEmpty() || assinaturaConfere(motivo)) {
            salvaAssinado();
            return;
        }
        SetXML(semSuplemento(m_xmlLido));
    }
    try {
        assina();
    } catch (const std::exception& e) {
        if (motivo.isEmpty())
            throw;
        const QString causa = dynamic_cast<const EFisDFeException*>(&e) ? static_cast<const EFisDFeException&>(e).Mensagem()
                            : dynamic_cast<const ErroSeguranca*>(&e)    ? static_cast<const ErroSeguranca&>(e).mensagem()
                                                                        : QString::fromUtf8(e.what());
        throw EFisDFeException(QStringLiteral("A assinatura da %1 %2 não confere (%3) e não foi possível assiná-la de novo: %4")
                                   .arg(NFe.ide.modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
                                   .arg(NFe.ide.nNF)
                                   .arg(motivo, causa));
    }
}

bool NotaFiscal::assinaturaConfere(QString& motivo)
{
    if (!m_dono.SSL()->VerificarAssinatura(XMLAssinado, motivo, QStringLiteral("infNFe"))) {
        motivo = motivo.left(300);
        return false;
    }
    if (NFe.ide.modelo == 65 && NFe.infNFeSupl.qrCode.trimmed().isEmpty()) {
        motivo = QStringLiteral("falta o QR Code do grupo infNFeSupl");
        return false;
    }
    return true;
}

void NotaFiscal::assina()
{
    TDFeSSL& ssl = *m_dono.SSL();
    if (!ssl.AntesDeAssinar) {
        const QString doc = SoNumeros(NFe.Emit.CNPJCPF);
        const QString cert = SoNumeros(ssl.CertCNPJ());
        if (doc.size() == 14 && cert.size() == 14) {
            if (!ValidarCNPJ(doc))
                throw EFisDFeException(QStringLiteral("Erro CNPJ Documento: CNPJ inválido (") + doc + QLatin1Char(')'));
            if (doc.left(8) != cert.left(8))
                throw EFisDFeException(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
        }
    }
    QString xml = XMLOriginal;
    if (ssl.AntesDeAssinar)
        ssl.AntesDeAssinar(xml);
    const QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    SetXML(assinado);
    TLeitor l;
    l.Grupo = assinado;
    NFe.signature.URI = l.LerAtributo(QStringLiteral("Reference URI="));
    NFe.signature.DigestValue = l.Texto(QStringLiteral("DigestValue"));
    NFe.signature.SignatureValue = l.Texto(QStringLiteral("SignatureValue"));
    NFe.signature.X509Certificate = l.Texto(QStringLiteral("X509Certificate"));
    if (NFe.ide.modelo == 65) {
        const QString dest = !NFe.dest.idEstrangeiro.isEmpty() ? NFe.dest.idEstrangeiro : NFe.dest.CNPJCPF.trimmed();
        NFe.infNFeSupl.qrCode = m_dono.MontaURLQRCode(NFe.ide.cUF, NFe.ide.tpAmb, NFe.infNFe.GetVersao(), NFe.signature.DigestValue,
                                                      NFe.total.ICMSTot.vICMS, NFe.total.ICMSTot.vNF, NFe.ide.dEmi, dest, NumID());
        const bool v4 = NFe.infNFe.GetVersao() >= 4.0 - 1e-9;
        if (v4)
            NFe.infNFeSupl.urlChave = m_dono.PegaURLConsultaNFCe(NFe.ide.cUF, NFe.ide.tpAmb, NFe.infNFe.GetVersao());
        if (m_xmlLido.isEmpty()) {
            // Written again: the supplement goes between infNFe and the signature, which is rebuilt
            // from the stored values and still covers infNFe unchanged.
            GerarXML();
        } else {
            // The text read, signed as it stands: the supplement is put in front of the signature.
            const QString& qr = NFe.infNFeSupl.qrCode;
            const QString supl = QStringLiteral("<infNFeSupl><qrCode>")
                + (qr.contains(QLatin1String("?p=")) ? qr : QStringLiteral("<![CDATA[") + qr + QStringLiteral("]]>"))
                + QStringLiteral("</qrCode>") + (v4 ? QStringLiteral("<urlChave>") + NFe.infNFeSupl.urlChave + QStringLiteral("</urlChave>") : QString())
                + QStringLiteral("</infNFeSupl>");
            QString t = assinado;
            const int s = t.indexOf(QLatin1String("<Signature"));
            if (s >= 0)
                t.insert(s, supl);
            SetXML(t);
        }
    }
    if (!m_xmlLido.isEmpty())
        m_xmlLido = XMLOriginal;
    salvaAssinado();
}

QString NotaFiscal::GetXMLAssinado()
{
    if (XMLAssinado.isEmpty())
        Assinar();
    return XMLAssinado;
}

void NotaFiscal::lerModelo(const QString& xml)
{
    // The reader finds groups whether or not their opening tags carry attributes (the namespace
    // among them): the text is read as it stands, without a copy.
    NFeR.Leitor.Arquivo = xml;
    NFeR.LerXml();
}

bool NotaFiscal::LerXML(const QString& xml)
{
    // The document itself, without what stood before it in the text (a batch envelope). A text that
    // is the document alone (with its UTF-8 declaration) is kept as it stands, without a copy.
    qsizetype inicio = -1;
    const QStringView semBrancos = QStringView(xml).trimmed();
    for (const char* raiz : {"nfeProc", "procNFe"}) {
        const QString fecha = QStringLiteral("</%1>").arg(QLatin1String(raiz));
        if (!semBrancos.endsWith(fecha))
            continue;
        const qsizetype i = xml.indexOf(QLatin1Char('<') + QLatin1String(raiz));
        if (i >= 0) {
            inicio = i;
            break;
        }
    }
    if (inicio < 0)
        inicio = InicioNFe(xml);
    const QStringView antes = QStringView(xml).left(std::max<qsizetype>(inicio, 0)).trimmed();
    const bool soDeclaracao = antes.isEmpty()
        || (antes.startsWith(QLatin1String("<?xml")) && antes.endsWith(QLatin1String("?>")) && antes.indexOf(QLatin1String("?>")) == antes.size() - 2
            && antes.contains(QLatin1String("encoding=\"UTF-8\""), Qt::CaseInsensitive));
    m_xmlLido.clear();
    if (soDeclaracao && !xml.front().isSpace())
        SetXML(xml);
    else
        SetXML((inicio >= 0 ? xml.mid(inicio) : xml).trimmed());
    lerModelo(xml);
    m_xmlLido = XMLOriginal;
    return true;
}

bool NotaFiscal::GravarXML(const QString& nome, const QString& pasta)
{
    if (XMLOriginal.isEmpty())
        GerarXML();
    NomeArq = CalcularNomeArquivoCompleto(nome, pasta);
    return m_dono.SalvarArquivo(NomeArq, XMLOriginal, true);
}

QString NotaFiscal::CalcularNomeArquivo() const
{
    const QString id = NumID();
    if (id.isEmpty())
        throw EFisNFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return id + QStringLiteral("-nfe.xml");
}

QString NotaFiscal::CalcularPathArquivo()
{
    auto& arq = configuracoes().Arquivos();
    const TDateTime data = arq.EmissaoPathNFe ? NFe.ide.dEmi : 0;
    return arq.GetPathNFe(NFe.Emit.CNPJCPF, NFe.Emit.IE, NFe.ide.modelo, data) + QLatin1Char('/');
}

QString NotaFiscal::CalcularNomeArquivoCompleto(const QString& nomeOrig, const QString& pastaOrig)
{
    const QString nome = nomeOrig.isEmpty() ? CalcularNomeArquivo() : QString(nomeOrig).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nome.contains(QLatin1Char('/')))
        return nome;
    QString pasta = QString(pastaOrig).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (pasta.isEmpty())
        pasta = CalcularPathArquivo();
    else if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta + nome;
}

void NotaFiscal::ValidaSchema()
{
    const QString xml = XMLAssinado.isEmpty() ? XMLOriginal : XMLAssinado;
    auto& c = configuracoes();
    const TServicoNFe servico = m_dono.UsaAutorizacao(NFe.infNFe.GetVersao(), NFe.ide.modelo == 65 ? TModeloDF::moNFCe : TModeloDF::moNFe,
                                                      NFe.ide.cUF)
        ? TServicoNFe::srvNfeAutorizacao
        : TServicoNFe::srvNfeRecepcao;
    const QString schema = m_dono.GerarNomeArqSchema(servico, NFe.infNFe.GetVersao());
    QString erro;
    const int i = xml.indexOf(QLatin1String("<NFe"));
    const int f = xml.lastIndexOf(QLatin1String("</NFe>"));
    bool valido = false;
    if (i < 0 || f < i)
        erro = QStringLiteral("NFe não encontrada no XML");
    else
        valido = m_dono.SSL()->Validar(xml.mid(i, f - i + 6), schema, erro);
    if (valido)
        return;
    ErroValidacao = QStringLiteral("Falha na validação dos dados da nota: %1\r\n").arg(NFe.ide.nNF) + Alertas;
    ErroValidacaoCompleto = ErroValidacao + QStringLiteral("\r\n") + erro;
    throw EFisNFeException(c.Geral().ExibirErroSchema ? ErroValidacaoCompleto : ErroValidacao);
}

bool NotaFiscal::ValidaAssinatura()
{
    const QString xml = XMLAssinado.isEmpty() ? XMLOriginal : XMLAssinado;
    QString erro;
    if (m_dono.SSL()->VerificarAssinatura(xml, erro, QStringLiteral("infNFe")))
        return true;
    ErroValidacao = QStringLiteral("Falha na validação da assinatura da nota: %1\r\n").arg(NFe.ide.nNF) + erro;
    return false;
}

bool NotaFiscal::GravaStream(QIODevice& destino)
{
    if (XMLOriginal.isEmpty())
        GerarXML();
    destino.write(XMLOriginal.toUtf8());
    return true;
}

NotaFiscal& TNotasFiscais::Add()
{
    m_itens.push_back(std::make_unique<NotaFiscal>(m_dono));
    return *m_itens.back();
}

NotaFiscal& TNotasFiscais::GetItem(int indice)
{
    if (indice < 0 || indice >= Count())
        throw std::out_of_range("Índice de lista fora dos limites (" + std::to_string(indice) + ")");
    return *m_itens[size_t(indice)];
}

bool TNotasFiscais::LoadFromString(const QString& xml, bool gerarXML)
{
    // Pieces are cut by position (the first keeps the text's XML declaration); a text holding one
    // document is read as it stands, without a copy of a large document.
    // A wrapper closes after its document's "</NFe>": its closing tag is looked for from there, so
    // that a large document is scanned once, not once per tag.
    qsizetype de = 0;
    for (qsizetype fimNFe = xml.indexOf(QLatin1String("</NFe>"), de); fimNFe >= 0; fimNFe = xml.indexOf(QLatin1String("</NFe>"), de)) {
        QString fecha = QStringLiteral("</nfeProc>");
        qsizetype fim = xml.indexOf(fecha, fimNFe);
        if (fim < 0) {
            fecha = QStringLiteral("</procNFe>");
            fim = xml.indexOf(fecha, fimNFe);
        }
        if (fim < 0) {
            fecha = QStringLiteral("</NFe>");
            fim = fimNFe;
        }
        qsizetype ate = fim + fecha.size();
        qsizetype seguinte = ate;
        while (seguinte < xml.size() && xml.at(seguinte).isSpace())
            ++seguinte;
        if (seguinte == xml.size())
            ate = seguinte;
        const QString peca = de == 0 && ate == xml.size() ? xml : xml.mid(de, ate - de);
        de = seguinte;
        NotaFiscal& n = Add();
        n.LerXML(peca);
        if (gerarXML)
            n.GerarXML();
    }
    return !m_itens.empty();
}

bool TNotasFiscais::LoadFromFile(const QString& caminho, bool gerarXML)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EFisDFeException(QStringLiteral("Não foi possível abrir o arquivo: ") + caminho);
    const int antes = Count();
    const bool r = LoadFromString(textoDoArquivo(f.readAll(), caminho), gerarXML);
    for (int i = antes; i < Count(); ++i)
        GetItem(i).NomeArq = caminho;
    return r;
}

bool TNotasFiscais::LoadFromTXT(const QString& texto)
{
    for (const QString& xml : TxtParaXml(texto))
        Add().LerTXT(xml);
    return !m_itens.empty();
}

bool TNotasFiscais::LoadFromFileTXT(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EFisDFeException(QStringLiteral("Não foi possível abrir o arquivo: ") + caminho);
    const QByteArray bytes = f.readAll();
    const QString texto = PosicaoUtf8Invalida(bytes) < 0 ? QString::fromUtf8(bytes) : Codificacao::deWindows1252(bytes);
    const int antes = Count();
    const bool r = LoadFromTXT(texto);
    for (int i = antes; i < Count(); ++i)
        GetItem(i).NomeArq = caminho;
    return r;
}

void TNotasFiscais::GeraXmlTodas()
{
    for (auto& n : m_itens)
        n->GerarXML();
}

void TNotasFiscais::ExigeDanfe()
{
    if (!m_dono.DANFE())
        throw EFisNFeException(QStringLiteral("Componente DANFE não associado."));
}

void TNotasFiscais::ImprimeDanfe()
{
    ExigeDanfe();
    m_dono.DANFE()->ImprimirDANFE();
}

QString TNotasFiscais::ImprimeDanfePdf()
{
    ExigeDanfe();
    return m_dono.DANFE()->ImprimirDANFEPDF();
}

bool TNotasFiscais::GravaTxt(const QString& arquivo)
{
    QStringList textos;
    for (auto& n : m_itens)
        textos.append(n->GeraTxt());
    if (textos.isEmpty())
        return false;
    textos.removeAll(QString());
    textos.prepend(QStringLiteral("NOTA FISCAL|%1").arg(m_itens.size()));
    QString destino = QString(arquivo).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (destino.isEmpty())
        destino = m_dono.Configuracoes().Arquivos().PathSalvar() + QStringLiteral("NFe.TXT");
    QString texto;
    for (QString t : textos) {
        while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        texto += t + QStringLiteral("\r\n");
    }
    QDir().mkpath(QFileInfo(destino).absolutePath());
    ArquivoAtomico a(destino);
    a.abre();
    a.escreve(Codificacao::paraWindows1252(texto));
    a.confirma();
    return true;
}

void TNotasFiscais::AssinaTodas()
{
    for (auto& n : m_itens)
        n->Assinar();
}

void TNotasFiscais::ValidaSchemaTodas()
{
    for (auto& n : m_itens)
        n->ValidaSchema();
}

bool TNotasFiscais::ValidaAssinaturaTodas(QString& erros)
{
    erros.clear();
    if (m_itens.empty()) {
        erros = QStringLiteral("Nenhuma ") + m_dono.PrefixoModelo() + QStringLiteral(" carregada");
        return false;
    }
    bool ok = true;
    for (auto& n : m_itens)
        if (!n->ValidaAssinatura()) {
            erros += n->ErroValidacao + QStringLiteral("\r\n");
            ok = false;
        }
    return ok;
}

bool TNotasFiscais::ValidaRegrasNegocioTodas(QString& erros)
{
    erros.clear();
    bool ok = true;
    for (auto& n : m_itens)
        if (!n->ValidaRegrasNegocio()) {
            erros += n->ErroRegrasdeNegocios + QStringLiteral("\r\n");
            ok = false;
        }
    return ok;
}

bool NotaFiscal::ValidaRegrasNegocio()
{
    TConfiguracoesNFe& c = configuracoes();
    AmbienteRegras ambiente;
    ambiente.formaEmissao = c.Geral().FormaEmissao();
    ambiente.ambiente = c.WebServices().Ambiente();
    ambiente.codigoUF = c.WebServices().UFCodigo();
    ambiente.agora = DataHoraDeQDateTime(QDateTime::currentDateTime()) + 5.0 / (24 * 60);
    ErroRegrasdeNegocios = ErrosRegrasNegocio(NFe, ambiente);
    return ErroRegrasdeNegocios.isEmpty();
}

bool NotaFiscal::ConfereChaveAcesso() const { return nfe::ConfereChaveAcesso(NFe); }

} // namespace nfe
