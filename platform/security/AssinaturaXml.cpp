/*
 * Signs one element of an XML document with a certificate's private key, and checks such
 * signatures. Signing digests the canonical form of the element, puts that digest in a SignedInfo,
 * signs the canonical SignedInfo and adds the result as a sibling of the element. Verification
 * walks the same chain back for each element of the given name, with the key of the certificate
 * carried in the signature. Both directions share the canonicalisation helpers and the algorithm
 * constants, so a change there affects what is written and what is accepted.
 */
#include "platform/security/AssinaturaXml.h"

#include "platform/security/Certificado.h"
#include "platform/security/ErroSeguranca.h"
#include "platform/security/Hash.h"
#include "platform/security/XmlSeguro.h"

#include <vector>

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

// The profile of the fiscal layouts is fixed (one Reference to the signed element, enveloped
// signature and inclusive C14N 1.0, SHA-1 digest, RSA-SHA1), so it is computed directly with
// libxml2's canonicalisation and OpenSSL, and anything outside the profile is refused on
// verification. The xmlsec1 tool checks the result independently in the tests.

namespace {

// These URIs are identifiers compared as exact text and are never fetched. Signing writes them and
// `referenciaDoPerfil` demands them, so the two must stay in step.
const char* const kDsig = "http://www.w3.org/2000/09/xmldsig#";
const char* const kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const char* const kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
const char* const kRsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
const char* const kSha1 = "http://www.w3.org/2000/09/xmldsig#sha1";

bool nomeIgual(xmlNodePtr n, const QString& nome)
{
    // Compares the local name: libxml2 keeps the prefix apart, in n->ns, so a prefixed element
    // matches too.
    return n && n->type == XML_ELEMENT_NODE && QString::fromUtf8(reinterpret_cast<const char*>(n->name)) == nome;
}

// Collects in document order, a parent before its descendants, and goes on below a match, so
// nested elements of the same name are found as well.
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

bool ehDsig(xmlNodePtr n, const char* nome)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome) && n->ns && xmlStrEqual(n->ns->href, BAD_CAST kDsig);
}

xmlNodePtr filhoDsig(xmlNodePtr pai, const char* nome, int ordem = 0)
{
    // `ordem` counts from 0 and drops only on a match, since && skips the decrement otherwise.
    // With 1, the first match lowers it to 0 and the second is returned. A null `pai` gives null,
    // which lets calls be nested without checks.
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
        if (ehDsig(n, nome) && ordem-- == 0)
            return n;
    return nullptr;
}

int contaFilhosElemento(xmlNodePtr pai)
{
    int c = 0;
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            ++c;
    return c;
}

QString atributo(xmlNodePtr n, const char* nome)
{
    // xmlGetProp returns a copy that must be released with xmlFree. A missing attribute and an
    // empty one both come out as an empty string here.
    xmlChar* v = n ? xmlGetProp(n, BAD_CAST nome) : nullptr;
    QString r = v ? QString::fromUtf8(reinterpret_cast<char*>(v)) : QString();
    xmlFree(v);
    return r;
}

QString textoNo(xmlNodePtr n)
{
    xmlChar* v = n ? xmlNodeGetContent(n) : nullptr;
    QString r = v ? QString::fromUtf8(reinterpret_cast<char*>(v)) : QString();
    xmlFree(v);
    return r;
}

// Base64 in XML may be wrapped or indented; without its blanks it can be compared as text.
QByteArray semBrancos(const QString& s)
{
    QByteArray r;
    for (QChar c : s)
        if (!c.isSpace())
            r += char(c.toLatin1());
    return r;
}

xmlNodePtr filho(xmlNodePtr pai, const char* nome, const char* algoritmo = nullptr)
{
    // With a null namespace xmlNewChild takes over the parent's, so everything built below
    // Signature lands in the signature namespace without naming it again.
    xmlNodePtr n = xmlNewChild(pai, nullptr, BAD_CAST nome, nullptr);
    if (algoritmo)
        xmlSetProp(n, BAD_CAST "Algorithm", BAD_CAST algoritmo);
    return n;
}

// Visible: the apex element and everything below it (namespace nodes are judged by their element).
int visivel(void* apex, xmlNodePtr no, xmlNodePtr pai)
{
    // A namespace declaration has no parent link to climb, so the walk starts at the element that
    // libxml2 passes as `pai`. Attributes and text do have one and start from themselves.
    xmlNodePtr n = (!no || no->type == XML_NAMESPACE_DECL) ? pai : no;
    for (; n; n = n->parent)
        if (n == apex)
            return 1;
    return 0;
}

// Inclusive Canonical XML 1.0 of one element as a document subset (its inherited namespaces included).
QByteArray canonico(xmlDocPtr doc, xmlNodePtr apex)
{
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    const int r = xmlC14NExecute(doc, visivel, apex, XML_C14N_1_0, nullptr, 0, saida);
    QByteArray texto;
    // The bytes are copied here because closing the buffer frees its content. The error is thrown
    // after the close, so nothing leaks.
    if (r >= 0)
        texto = QByteArray(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)), int(xmlOutputBufferGetSize(saida)));
    xmlOutputBufferClose(saida);
    if (r < 0)
        throw ErroSeguranca(QStringLiteral("Falha na canonicalização do XML."));
    return texto;
}

// The same for a small element deep in a large document (SignedInfo): canonicalised from a copy
// carrying every namespace in scope at the original, so the large document is not walked again.
QByteArray canonicoIsolado(xmlDocPtr doc, xmlNodePtr no)
{
    xmlDocPtr copiaDoc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr copia = xmlDocCopyNode(no, copiaDoc, 1);
    xmlDocSetRootElement(copiaDoc, copia);
    // Inclusive canonicalisation writes out namespaces inherited from ancestors, so one missing
    // from the copy would change the bytes that are signed or checked. Prefixes already declared
    // on the copy are skipped, which keeps the nearest declaration.
    if (xmlNsPtr* lista = xmlGetNsList(doc, no)) {
        for (xmlNsPtr* ns = lista; *ns; ++ns)
            if (!xmlSearchNs(copiaDoc, copia, (*ns)->prefix))
                xmlNewNs(copia, (*ns)->href, (*ns)->prefix);
        xmlFree(lista);
    }
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    // With no visibility callback the whole document is written, and the copy holds nothing but
    // this element.
    const int r = xmlC14NExecute(copiaDoc, nullptr, nullptr, XML_C14N_1_0, nullptr, 0, saida);
    QByteArray texto;
    if (r >= 0)
        texto = QByteArray(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)), int(xmlOutputBufferGetSize(saida)));
    xmlOutputBufferClose(saida);
    xmlFreeDoc(copiaDoc);
    if (r < 0)
        throw ErroSeguranca(QStringLiteral("Falha na canonicalização do XML."));
    return texto;
}

QByteArray serializa(xmlDocPtr doc)
{
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpMemory(doc, &buf, &n);
    QByteArray r(reinterpret_cast<char*>(buf), n);
    xmlFree(buf);
    // libxml2 ends the declaration with a line feed and the document with another: the layouts allow neither.
    if (r.endsWith('\n'))
        r.chop(1);
    // With the "?>" at index 19 the line feed sits at 21, which is fim + 2. The size test keeps
    // that index in range when nothing follows the declaration.
    const int fim = r.indexOf("?>");
    if (r.startsWith("<?xml") && fim > 0 && r.size() > fim + 2 && r.at(fim + 2) == '\n')
        r.remove(fim + 2, 1);
    return r;
}

// Frees the tree on every way out, exceptions included; xmlFreeDoc accepts null. Node pointers
// taken from `doc` are valid only while this object lives.
struct Documento {
    xmlDocPtr doc = nullptr;
    ~Documento() { xmlFreeDoc(doc); }
};

QByteArray assinaRsaSha1(EVP_PKEY* chave, const QByteArray& dados)
{
    const QByteArray r = Hash::assinaRsa(chave, EVP_sha1(), dados);
    if (r.isEmpty())
        throw ErroSeguranca(QStringLiteral("Falha ao assinar com a chave privada do certificado."));
    return r;
}

bool verificaRsaSha1(EVP_PKEY* chave, const QByteArray& dados, const QByteArray& assinatura)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // EVP_DigestVerify answers 1 for a match, 0 for a mismatch and may be negative on other
    // errors, so the result is compared with 1 and not tested as true.
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, chave) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(assinatura.constData()), size_t(assinatura.size()),
                            reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size())) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

// The SignedInfo of the profile; empty when it holds anything else.
QString referenciaDoPerfil(xmlNodePtr si)
{
    // Three children, together with the three looked up below, leave no room for an extra or
    // repeated element. A missing one fails its comparison, because `atributo` gives an empty
    // string for null.
    if (!si || contaFilhosElemento(si) != 3)
        return {};
    xmlNodePtr c14n = filhoDsig(si, "CanonicalizationMethod");
    xmlNodePtr metodo = filhoDsig(si, "SignatureMethod");
    xmlNodePtr ref = filhoDsig(si, "Reference");
    if (atributo(c14n, "Algorithm") != QLatin1String(kC14N) || atributo(metodo, "Algorithm") != QLatin1String(kRsaSha1) || !ref)
        return {};
    // The order counts as well as the number: enveloped signature first, canonicalisation second.
    xmlNodePtr trs = filhoDsig(ref, "Transforms");
    if (contaFilhosElemento(trs) != 2 || atributo(filhoDsig(trs, "Transform", 0), "Algorithm") != QLatin1String(kEnveloped)
        || atributo(filhoDsig(trs, "Transform", 1), "Algorithm") != QLatin1String(kC14N)
        || atributo(filhoDsig(ref, "DigestMethod"), "Algorithm") != QLatin1String(kSha1))
        return {};
    // A Reference without a URI also yields an empty string, so the caller reports it as outside
    // the profile.
    return atributo(ref, "URI");
}

} // namespace

namespace AssinaturaXml {

QByteArray assina(const QByteArray& xml, const QString& elementoDoc, const QString& elementoInf, const Certificado& certificado)
{
    if (!certificado.carregado())
        throw ErroSeguranca(QStringLiteral("Certificado digital não carregado."));
    // A certificate loaded without its key gets its own exception type, so callers can tell it
    // from the other failures.
    if (!certificado.temChavePrivada())
        throw ErroSemChavePrivada(QStringLiteral("Certificado sem chave privada: não é possível assinar."));

    QString erro;
    Documento d;
    d.doc = XmlSeguro::le(xml, &erro);
    if (!d.doc)
        throw ErroSeguranca(QStringLiteral("XML mal formado: ") + erro);

    std::vector<xmlNodePtr> nos;
    // The element signed is the first one whose direct parent is `elementoDoc`; the same name
    // elsewhere in the tree is passed over. One call signs one element.
    coleta(xmlDocGetRootElement(d.doc), elementoInf, nos);
    xmlNodePtr alvo = nullptr;
    for (xmlNodePtr n : nos)
        if (nomeIgual(n->parent, elementoDoc)) {
            alvo = n;
            break;
        }
    if (!alvo)
        throw ErroSeguranca(QStringLiteral("Elemento ") + elementoInf + QStringLiteral(" não encontrado em ") + elementoDoc);
    const QString id = atributo(alvo, "Id");
    if (id.isEmpty())
        throw ErroSeguranca(QStringLiteral("Elemento ") + elementoInf + QStringLiteral(" sem o atributo Id"));

    xmlNodePtr pai = alvo->parent;
    // Signing again replaces the old signature instead of adding a second, which `verifica` would
    // refuse. The next sibling is read first because xmlFreeNode destroys `n` and its links.
    for (xmlNodePtr n = pai->children; n;) {
        xmlNodePtr prox = n->next;
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST "Signature")) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
        n = prox;
    }

    // The signature becomes a sibling of `alvo`, outside the subtree digested here, so adding it
    // later leaves this value valid. The 20 bytes of SHA-1 become 28 base64 characters.
    const QByteArray digest = Hash::sha1(canonico(d.doc, alvo)).toBase64();

    // Built node by node so that no blank enters between the elements.
    xmlNodePtr sig = xmlNewDocNode(d.doc, nullptr, BAD_CAST "Signature", nullptr);
    // The default namespace has to be set before the first child is made, because the children
    // copy it from their parent.
    xmlSetNs(sig, xmlNewNs(sig, BAD_CAST kDsig, nullptr));
    // Attached before SignedInfo is canonicalised: the ancestors' namespaces are part of what gets
    // signed, and they are in scope only once the node is in the tree.
    xmlAddChild(pai, sig);
    xmlNodePtr si = filho(sig, "SignedInfo");
    filho(si, "CanonicalizationMethod", kC14N);
    filho(si, "SignatureMethod", kRsaSha1);
    xmlNodePtr ref = filho(si, "Reference");
    // An Id of "X1" gives the URI "#X1", the form that `verifica` rebuilds and compares.
    xmlSetProp(ref, BAD_CAST "URI", BAD_CAST("#" + id).toUtf8().constData());
    xmlNodePtr trs = filho(ref, "Transforms");
    filho(trs, "Transform", kEnveloped);
    filho(trs, "Transform", kC14N);
    filho(ref, "DigestMethod", kSha1);
    xmlNewTextChild(ref, nullptr, BAD_CAST "DigestValue", BAD_CAST digest.constData());
    // SignedInfo must be complete at this point, DigestValue included; any later change to it
    // would invalidate the signature. SignatureValue and KeyInfo lie outside it and can therefore
    // follow.
    const QByteArray valor = assinaRsaSha1(certificado.chavePrivada(), canonicoIsolado(d.doc, si)).toBase64();
    xmlNewTextChild(sig, nullptr, BAD_CAST "SignatureValue", BAD_CAST valor.constData());
    xmlNodePtr ki = filho(sig, "KeyInfo");
    xmlNodePtr xd = filho(ki, "X509Data");
    xmlNewTextChild(xd, nullptr, BAD_CAST "X509Certificate", BAD_CAST certificado.derBase64().constData());
    // Blanks inside the signed element belong to its canonical form, so the returned text must not
    // be indented or reformatted afterwards.
    return serializa(d.doc);
}

// Every element named `elementoInf` must pass; the first that fails ends the check with its reason
// in `erro`. The key comes from the signature's own certificate, so a true result ties the
// document to a particular signer only when certificadoEsperado is given.
bool verifica(const QByteArray& xml, const QString& elementoInf, QString& erro, const Certificado* certificadoEsperado)
{
    erro.clear();
    Documento d;
    d.doc = XmlSeguro::le(xml, &erro);
    if (!d.doc) {
        erro = QStringLiteral("XML mal formado: ") + erro;
        return false;
    }
    std::vector<xmlNodePtr> alvos;
    coleta(xmlDocGetRootElement(d.doc), elementoInf, alvos);
    if (alvos.empty()) {
        erro = QStringLiteral("Elemento ") + elementoInf + QStringLiteral(" não encontrado");
        return false;
    }
    for (xmlNodePtr alvo : alvos) {
        const QString id = atributo(alvo, "Id");
        const QString nome = elementoInf + QLatin1Char(' ') + id;
        // The signature of an element is its sibling: the layouts put it in the element's parent.
        xmlNodePtr sig = filhoDsig(alvo->parent, "Signature");
        // A second Signature beside the element is refused with the same message, as it would
        // leave open which one applies.
        if (!sig || filhoDsig(alvo->parent, "Signature", 1)) {
            erro = QStringLiteral("Assinatura não encontrada para ") + nome;
            return false;
        }
        xmlNodePtr si = filhoDsig(sig, "SignedInfo");
        const QString uri = referenciaDoPerfil(si);
        if (uri.isEmpty()) {
            erro = QStringLiteral("Assinatura fora do padrão exigido (C14N, RSA-SHA1, SHA-1) em ") + nome;
            return false;
        }
        // Ties the signature to this element: a valid signature that refers to another Id does not
        // count for it.
        if (id.isEmpty() || uri != QLatin1Char('#') + id) {
            erro = QStringLiteral("A referência da assinatura (") + uri + QStringLiteral(") não corresponde ao Id ") + id;
            return false;
        }
        // A missing level passes null down the nested calls and ends as an empty text.
        const QString levado = QString::fromLatin1(semBrancos(textoNo(filhoDsig(filhoDsig(filhoDsig(sig, "KeyInfo"), "X509Data"), "X509Certificate"))));
        Certificado carregado;
        try {
            carregado.carregaX509(levado);
        } catch (const ErroSeguranca&) {
            erro = QStringLiteral("Certificado ausente ou inválido na assinatura de ") + nome;
            return false;
        }
        xmlNodePtr ref = filhoDsig(si, "Reference");
        const QByteArray digest = semBrancos(textoNo(filhoDsig(ref, "DigestValue")));
        const QByteArray valor = QByteArray::fromBase64(semBrancos(textoNo(filhoDsig(sig, "SignatureValue"))));
        // The key is borrowed from the certificate: it is not freed here and stays valid while
        // `carregado` lives.
        EVP_PKEY* publica = X509_get0_pubkey(carregado.x509());
        bool confere = false;
        try {
            // Both halves are needed: the digest links the element to SignedInfo, and the RSA
            // check links SignedInfo to the key. The digest is compared first, so a changed
            // element is found without the RSA step. A null key counts as a mismatch.
            confere = Hash::sha1(canonico(d.doc, alvo)).toBase64() == digest && publica
                && verificaRsaSha1(publica, canonicoIsolado(d.doc, si), valor);
        } catch (const ErroSeguranca& e) {
            erro = e.mensagem();
            return false;
        }
        if (!confere) {
            erro = QStringLiteral("Assinatura não confere: o documento foi alterado após a assinatura (") + nome + QLatin1Char(')');
            return false;
        }
        // Compares the whole certificate and not just its key, so a renewed certificate with the
        // same key is reported as another one.
        if (certificadoEsperado && levado.toLatin1() != certificadoEsperado->derBase64()) {
            erro = QStringLiteral("Documento assinado com outro certificado");
            return false;
        }
    }
    return true;
}

} // namespace AssinaturaXml
