#include "platform/security/AssinaturaXml.h"

#include "platform/security/Certificado.h"
#include "platform/security/ErroSeguranca.h"
#include "platform/security/XmlSeguro.h"

#include <mutex>
#include <vector>

#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace {

const xmlChar* const kDsig = BAD_CAST "http://www.w3.org/2000/09/xmldsig#";

void iniciaXmlsec()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        XmlSeguro::inicia();
        Certificado::iniciaOpenSsl();
        if (xmlSecInit() < 0 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            throw ErroSeguranca(QStringLiteral("Falha ao iniciar a biblioteca de assinatura XML."));
        xmlSecBase64SetDefaultLineSize(0);
    });
}

bool nomeIgual(xmlNodePtr n, const QString& nome)
{
    return n && n->type == XML_ELEMENT_NODE && QString::fromUtf8(reinterpret_cast<const char*>(n->name)) == nome;
}

void coleta(xmlNodePtr n, const QString& nome, std::vector<xmlNodePtr>& saida)
{
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (nomeIgual(n, nome))
            saida.push_back(n);
        coleta(n->children, nome, saida);
    }
}

void coletaAssinaturas(xmlNodePtr n, std::vector<xmlNodePtr>& saida)
{
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlSecCheckNodeName(n, xmlSecNodeSignature, xmlSecDSigNs))
            saida.push_back(n);
        else
            coletaAssinaturas(n->children, saida);
    }
}

QString idDe(xmlNodePtr n)
{
    xmlChar* v = xmlGetProp(n, BAD_CAST "Id");
    QString r = v ? QString::fromUtf8(reinterpret_cast<char*>(v)) : QString();
    xmlFree(v);
    return r;
}

// Marks the Id attribute of every `nome` element as an XML ID (there is no DTD to say so).
std::vector<xmlNodePtr> registraIds(xmlDocPtr doc, const QString& nome)
{
    std::vector<xmlNodePtr> nos;
    coleta(xmlDocGetRootElement(doc), nome, nos);
    for (xmlNodePtr n : nos) {
        xmlAttrPtr a = xmlHasProp(n, BAD_CAST "Id");
        if (!a)
            continue;
        xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
        if (v && !xmlGetID(doc, v))
            xmlAddID(nullptr, doc, v, a);
        xmlFree(v);
    }
    return nos;
}

xmlNodePtr filho(xmlNodePtr pai, const char* nome, const char* algoritmo = nullptr)
{
    xmlNodePtr n = xmlNewChild(pai, nullptr, BAD_CAST nome, nullptr);
    if (algoritmo)
        xmlSetProp(n, BAD_CAST "Algorithm", BAD_CAST algoritmo);
    return n;
}

QString textoNo(xmlNodePtr n)
{
    xmlChar* v = xmlNodeGetContent(n);
    QString r = v ? QString::fromUtf8(reinterpret_cast<char*>(v)) : QString();
    xmlFree(v);
    return r;
}

xmlNodePtr procuraFilho(xmlNodePtr pai, const char* nome)
{
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome))
            return n;
    return nullptr;
}

QByteArray serializa(xmlDocPtr doc)
{
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &n, "UTF-8");
    QByteArray r(reinterpret_cast<char*>(buf), n);
    xmlFree(buf);
    // libxml2 ends the declaration with a line feed and the document with another: the layouts allow neither.
    if (r.endsWith('\n'))
        r.chop(1);
    const int fim = r.indexOf("?>");
    if (r.startsWith("<?xml") && fim > 0 && r.size() > fim + 2 && r.at(fim + 2) == '\n')
        r.remove(fim + 2, 1);
    return r;
}

struct Documento {
    xmlDocPtr doc = nullptr;
    ~Documento() { xmlFreeDoc(doc); }
};

struct ContextoAssinatura {
    xmlSecDSigCtxPtr ctx = nullptr;
    xmlSecKeysMngrPtr mngr = nullptr;
    ~ContextoAssinatura()
    {
        if (ctx)
            xmlSecDSigCtxDestroy(ctx);
        if (mngr)
            xmlSecKeysMngrDestroy(mngr);
    }
};

} // namespace

namespace AssinaturaXml {

QByteArray assina(const QByteArray& xml, const QString& elementoDoc, const QString& elementoInf,
                  const Certificado& certificado)
{
    iniciaXmlsec();
    if (!certificado.carregado())
        throw ErroSeguranca(QStringLiteral("Certificado digital não carregado."));
    if (!certificado.temChavePrivada())
        throw ErroSemChavePrivada(QStringLiteral("Certificado sem chave privada: não é possível assinar."));

    QString erro;
    Documento d;
    d.doc = XmlSeguro::le(xml, &erro);
    if (!d.doc)
        throw ErroSeguranca(QStringLiteral("XML mal formado: ") + erro);

    xmlNodePtr alvo = nullptr;
    for (xmlNodePtr n : registraIds(d.doc, elementoInf))
        if (nomeIgual(n->parent, elementoDoc)) {
            alvo = n;
            break;
        }
    if (!alvo)
        throw ErroSeguranca(QStringLiteral("Elemento ") + elementoInf + QStringLiteral(" não encontrado em ") + elementoDoc);
    const QString id = idDe(alvo);
    if (id.isEmpty())
        throw ErroSeguranca(QStringLiteral("Elemento ") + elementoInf + QStringLiteral(" sem o atributo Id"));

    xmlNodePtr pai = alvo->parent;
    for (xmlNodePtr n = pai->children; n;) {
        xmlNodePtr prox = n->next;
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST "Signature")) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
        n = prox;
    }

    // The template, built node by node so that no blank enters between its elements.
    xmlNodePtr sig = xmlNewDocNode(d.doc, nullptr, BAD_CAST "Signature", nullptr);
    xmlSetNs(sig, xmlNewNs(sig, kDsig, nullptr));
    xmlAddChild(pai, sig);
    xmlNodePtr si = filho(sig, "SignedInfo");
    filho(si, "CanonicalizationMethod", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    filho(si, "SignatureMethod", "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    xmlNodePtr ref = filho(si, "Reference");
    xmlSetProp(ref, BAD_CAST "URI", BAD_CAST ("#" + id).toUtf8().constData());
    xmlNodePtr trs = filho(ref, "Transforms");
    filho(trs, "Transform", "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    filho(trs, "Transform", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    filho(ref, "DigestMethod", "http://www.w3.org/2000/09/xmldsig#sha1");
    filho(ref, "DigestValue");
    filho(sig, "SignatureValue");

    ContextoAssinatura c;
    c.ctx = xmlSecDSigCtxCreate(nullptr);
    EVP_PKEY* pk = certificado.chavePrivada();
    EVP_PKEY_up_ref(pk);
    xmlSecKeyDataPtr dados = xmlSecOpenSSLEvpKeyAdopt(pk);
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    if (!dados || !chave || xmlSecKeySetValue(chave, dados) < 0) {
        if (chave)
            xmlSecKeyDestroy(chave);
        throw ErroSeguranca(QStringLiteral("Chave privada do certificado não suportada."));
    }
    c.ctx->signKey = chave;
    if (xmlSecDSigCtxSign(c.ctx, sig) < 0 || c.ctx->status != xmlSecDSigStatusSucceeded)
        throw ErroSeguranca(QStringLiteral("Falha ao assinar o elemento ") + elementoInf);

    // The signature value is outside SignedInfo: its blanks can go without touching what was signed.
    xmlNodePtr sv = procuraFilho(sig, "SignatureValue");
    xmlNodeSetContent(sv, BAD_CAST textoNo(sv).simplified().remove(QLatin1Char(' ')).toLatin1().constData());
    xmlNodePtr ki = filho(sig, "KeyInfo");
    xmlNodePtr xd = filho(ki, "X509Data");
    xmlNewTextChild(xd, nullptr, BAD_CAST "X509Certificate", BAD_CAST certificado.derBase64().constData());
    return serializa(d.doc);
}

bool verifica(const QByteArray& xml, const QString& elementoInf, QString& erro, const Certificado* certificadoEsperado)
{
    iniciaXmlsec();
    erro.clear();
    Documento d;
    d.doc = XmlSeguro::le(xml, &erro);
    if (!d.doc) {
        erro = QStringLiteral("XML mal formado: ") + erro;
        return false;
    }
    const std::vector<xmlNodePtr> alvos = registraIds(d.doc, elementoInf);
    if (alvos.empty()) {
        erro = QStringLiteral("Elemento ") + elementoInf + QStringLiteral(" não encontrado");
        return false;
    }
    std::vector<xmlNodePtr> assinaturas;
    coletaAssinaturas(xmlDocGetRootElement(d.doc), assinaturas);

    for (xmlNodePtr alvo : alvos) {
        const QString id = idDe(alvo);
        // The signature of an element is its sibling: the layouts put it right in the element's parent.
        xmlNodePtr sig = nullptr;
        for (xmlNodePtr s : assinaturas)
            if (s->parent == alvo->parent)
                sig = s;
        if (!sig) {
            erro = QStringLiteral("Assinatura não encontrada para ") + elementoInf + QLatin1Char(' ') + id;
            return false;
        }
        xmlNodePtr ref = procuraFilho(procuraFilho(sig, "SignedInfo"), "Reference");
        xmlChar* uri = ref ? xmlGetProp(ref, BAD_CAST "URI") : nullptr;
        const QString u = uri ? QString::fromUtf8(reinterpret_cast<char*>(uri)) : QString();
        xmlFree(uri);
        if (id.isEmpty() || u != QLatin1Char('#') + id) {
            erro = QStringLiteral("A referência da assinatura (") + u + QStringLiteral(") não corresponde ao Id ") + id;
            return false;
        }
        ContextoAssinatura c;
        c.mngr = xmlSecKeysMngrCreate();
        if (!c.mngr || xmlSecOpenSSLAppDefaultKeysMngrInit(c.mngr) < 0) {
            erro = QStringLiteral("Falha ao preparar a verificação da assinatura");
            return false;
        }
        c.ctx = xmlSecDSigCtxCreate(c.mngr);
        // Trust in the issuer is the caller's business; here the key of the carried certificate must verify.
        c.ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
        if (xmlSecDSigCtxVerify(c.ctx, sig) < 0) {
            erro = QStringLiteral("Assinatura inválida ou mal formada em ") + elementoInf + QLatin1Char(' ') + id;
            return false;
        }
        if (c.ctx->status != xmlSecDSigStatusSucceeded) {
            erro = QStringLiteral("Assinatura não confere: o documento foi alterado após a assinatura (")
                + elementoInf + QLatin1Char(' ') + id + QLatin1Char(')');
            return false;
        }
        if (certificadoEsperado) {
            xmlNodePtr xc = procuraFilho(procuraFilho(procuraFilho(sig, "KeyInfo"), "X509Data"), "X509Certificate");
            const QString levado = textoNo(xc).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QLatin1Char(' '));
            if (levado.toLatin1() != certificadoEsperado->derBase64()) {
                erro = QStringLiteral("Documento assinado com outro certificado");
                return false;
            }
        }
    }
    return true;
}

} // namespace AssinaturaXml
