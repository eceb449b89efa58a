/*
 * Builds and checks the texts a fiscal document depends on: the access key, numbers with check
 * digits, the signature template and municipality codes. The key is assembled from fixed-width
 * fields, with a drawn code when none is given, and closed by a modulo 11 digit that other checks
 * here also use. Municipality look-ups share lists that are loaded on first use and kept for the
 * process. The replaceable draw and those lists are the only state that outlives a call.
 */
#include "fiscal/nfe/document/Utilitarios.h"

#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/Excecao.h"
#include "platform/core/Espera.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTextStream>

#include <vector>

namespace nfe {

namespace {

// Holds the replacement draw; while it is empty, GerarCodigoDFe uses Qt's global generator.
std::function<int()>& sorteio()
{
    static std::function<int()> s;
    return s;
}

// Weights run 2 to 9 from the rightmost digit and start again at 2; remainders 0 and 1 give digit
// 0. For "12" the sum is 2*2 + 1*3 = 7, so the digit is 11 - 7 = 4. The text must hold digits
// only, since each character is converted by subtracting '0'.
int mod11Pesos2a9(const QString& d)
{
    int soma = 0, peso = 2;
    for (int i = d.size() - 1; i >= 0; --i) {
        soma += (d[i].unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// Unlike mod11Pesos2a9, the weights start at 1 and keep growing without a cycle, reaching 19 for a
// 19-digit text. For "12" the sum is 2*1 + 1*2 = 4, giving 7.
int mod11PesosCrescentes(const QString& d)
{
    int soma = 0;
    for (int i = d.size() - 1, peso = 1; i >= 0; --i, ++peso)
        soma += (d[i].unicode() - '0') * peso;
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

QString numero(qint64 n, int largura)
{
    // Leading zeros to the width; a longer value is cut to its first digits.
    return QString::number(qMax<qint64>(0, n)).rightJustified(largura, QLatin1Char('0')).left(largura);
}

bool anoProximo(int anoDoisDigitos, int margem)
{
    const int atual = Espera::agora().date().year() % 100;
    return anoDoisDigitos >= atual - margem && anoDoisDigitos <= atual + margem;
}

struct Municipio {
    int codigo;
    QString nome;
    QString chaveNome;   // upper case, no accents
    QString uf;
};

// Stored and searched names both pass through here, so a look-up ignores accents, case and outer
// blanks.
QString chave(const QString& nome) { return nfe::TiraAcentos(nome.trimmed()).toUpper(); }

std::vector<Municipio> carrega(QIODevice& dispositivo)
{
    std::vector<Municipio> lista;
    QTextStream in(&dispositivo);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QStringList campos = in.readLine().split(QLatin1Char(';'));
        bool ok = false;
        const int codigo = campos.value(0).toInt(&ok);
        if (!ok || campos.size() < 3)
            continue;   // header or blank line
        lista.push_back({codigo, campos[1], chave(campos[1]), campos[2].trimmed().toUpper()});
    }
    return lista;
}

const std::vector<Municipio>& municipios(const QString& pasta)
{
    static std::vector<Municipio> embutida;
    static QHash<QString, std::vector<Municipio>> externas;
    if (!pasta.isEmpty()) {
        const QString arquivo = QDir(pasta).filePath(QStringLiteral("FisIBGE.txt"));
        if (QFile::exists(arquivo)) {
            // A user list is read once per path and kept, so later changes to the file are not
            // seen by the running process.
            auto it = externas.find(arquivo);
            if (it == externas.end()) {
                QFile f(arquivo);
                f.open(QIODevice::ReadOnly);
                it = externas.insert(arquivo, carrega(f));
            }
            return *it;
        }
    }
    if (embutida.empty()) {
        QFile f(QStringLiteral(":/ibge/municipios.csv"));
        if (f.open(QIODevice::ReadOnly))
            embutida = carrega(f);
    }
    return embutida;
}

const QString kDSig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString kC14N = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");

} // namespace

void DefinirSorteioCodigoDFe(std::function<int()> s) { sorteio() = std::move(s); }

int GerarCodigoDFe(int numeroDocumento)
{
    int codigo;
    // The loop ends only on a code valid for this document number, so a replacement draw must
    // sooner or later return one.
    do {
        codigo = sorteio() ? sorteio()() : int(QRandomGenerator::global()->bounded(99999999));
    } while (!ValidarCodigoDFe(codigo, numeroDocumento));
    return codigo;
}

QString GerarChaveAcesso(int codigoUF, const QString& cnpjCpf, int serie, TDateTime dataEmissao, int numeroDoc,
                         int tipoEmissao, int codigoNumerico, int modelo)
{
    int codigo = codigoNumerico;
    if (codigo == 0 || codigo == -1)
        codigo = GerarCodigoDFe(numeroDoc);
    else if (codigo < -1)
        codigo = 0;
    const QDate emissao = DataDe(dataEmissao);
    // The field order and widths are the key's layout: 2+2+2+14+2+3+9+1+8 makes 43 digits, and the
    // check digit over all of them is the 44th. Changing one width shifts every field after it.
    QString chave;
    chave.reserve(44);
    chave += numero(codigoUF, 2);
    chave += numero(emissao.year() % 100, 2);
    chave += numero(emissao.month(), 2);
    // An 11-digit CPF gets three leading zeros to fill the 14 places of a CNPJ.
    chave += SoNumeros(cnpjCpf).rightJustified(14, QLatin1Char('0')).left(14);
    chave += numero(modelo, 2);
    chave += numero(serie, 3);
    chave += numero(numeroDoc, 9);
    chave += numero(tipoEmissao, 1);
    chave += numero(codigo, 8);
    chave += QString::number(mod11Pesos2a9(chave));
    return chave;
}

QString FormataChaveAcesso(const QString& chaveTexto)
{
    const QString d = SoNumeros(chaveTexto);
    QString r;
    // Each group adds a blank, and the last one is trimmed: 44 digits become 11 groups, 54
    // characters long.
    for (int i = 0; i < d.size(); i += 4)
        r += d.mid(i, 4) + QLatin1Char(' ');
    return r.trimmed();
}

bool ValidarNRE(const QString& nre)
{
    // Empty text and twelve zeros are accepted before the format rules, which would refuse both.
    if (nre.isEmpty() || nre == QLatin1String("000000000000"))
        return true;
    if (nre.size() != 12 || !ValidarNumeros(nre))
        return false;
    return anoProximo(nre.left(2).toInt(), 1) && nre.mid(9, 3) != QLatin1String("000");
}

bool ValidarNDraw(const QString& ndraw)
{
    QString d = SoNumeros(ndraw);
    // The longer form loses its first two digits, so the remaining nine start with a two-digit
    // year: 20250000016 becomes 250000016. Its first eight digits sum to 60 with their weights,
    // the remainder is 5 and the check digit is 6, as written.
    if (d.size() == 11)
        d = d.right(9);
    if (d.size() != 9)
        return false;
    return anoProximo(d.left(2).toInt(), 2) && mod11Pesos2a9(d.left(8)) == d[8].unicode() - '0';
}

bool ValidarNRECOPI(const QString& nrecopi)
{
    const QString d = SoNumeros(nrecopi);
    if (d.size() != 20)
        return false;
    // The second check digit also covers the first, so it is taken over 19 digits rather than 18.
    return mod11PesosCrescentes(d.left(18)) == d[18].unicode() - '0'
        && mod11PesosCrescentes(d.left(19)) == d[19].unicode() - '0';
}

bool ValidarNVE(const QString& nve)
{
    if (nve.size() != 6)
        return false;
    // Two unaccented letters of either case must come first, then four digits, as in "AB1234".
    for (int i = 0; i < 2; ++i)
        if (!(nve[i] >= QLatin1Char('A') && nve[i] <= QLatin1Char('Z')) && !(nve[i] >= QLatin1Char('a') && nve[i] <= QLatin1Char('z')))
            return false;
    return ValidarNumeros(nve.mid(2));
}

bool XmlEstaAssinado(const QString& xml)
{
    // Only the opening tag is looked for, so a template whose signature value is still empty
    // counts as signed.
    return xml.contains(QLatin1String("<signature"), Qt::CaseInsensitive);
}

// Digest, signature and certificate elements are left empty for the signing step to fill.
// `atributos` is placed right after the namespace's closing quote, so it must begin with a blank.
QString MontarModeloAssinatura(const QString& uri, bool incluirCertificado, const QString& atributos, TSSLDgst digest)
{
    QString metodo, resumo;
    switch (digest) {
    case TSSLDgst::dgstSHA256:
        metodo = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
        resumo = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
        break;
    case TSSLDgst::dgstSHA512:
        metodo = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha512");
        resumo = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha512");
        break;
    // Every digest other than SHA-256 and SHA-512 ends here, which keeps the signature and digest
    // methods on the same hash.
    default:
        metodo = kDSig + QStringLiteral("rsa-sha1");
        resumo = kDSig + QStringLiteral("sha1");
        break;
    }
    QString r = QStringLiteral("<Signature xmlns=\"") + kDSig + QLatin1Char('"') + atributos + QLatin1Char('>');
    r += QStringLiteral("<SignedInfo>");
    r += QStringLiteral("<CanonicalizationMethod Algorithm=\"") + kC14N + QStringLiteral("\" />");
    r += QStringLiteral("<SignatureMethod Algorithm=\"") + metodo + QStringLiteral("\" />");
    // The caller passes the bare identifier, as ExtrairURI returns it; the '#' is added here. An
    // empty one gives URI="", which in XML-DSig refers to the whole document.
    r += QStringLiteral("<Reference URI=\"") + (uri.isEmpty() ? QString() : QLatin1Char('#') + uri) + QStringLiteral("\">");
    r += QStringLiteral("<Transforms>");
    // This transform leaves the signature itself out of the digest; without it, filling in the
    // signature would change the content already digested.
    r += QStringLiteral("<Transform Algorithm=\"") + kDSig + QStringLiteral("enveloped-signature\" />");
    r += QStringLiteral("<Transform Algorithm=\"") + kC14N + QStringLiteral("\" />");
    r += QStringLiteral("</Transforms>");
    r += QStringLiteral("<DigestMethod Algorithm=\"") + resumo + QStringLiteral("\" />");
    r += QStringLiteral("<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>");
    r += QStringLiteral("<KeyInfo>");
    if (incluirCertificado)
        r += QStringLiteral("<X509Data><X509Certificate></X509Certificate></X509Data>");
    r += QStringLiteral("</KeyInfo></Signature>");
    return r;
}

QString ExtrairURI(const QString& xml, const QString& elemento, const QString& atributo)
{
    const QString nomeAtributo = atributo.isEmpty() ? QStringLiteral("Id") : atributo;
    int inicio = 0;
    // An element that is not found does not end the search: the attribute is then looked for from
    // the start of the text. A missing attribute returns an empty string, while missing quotes
    // throw.
    if (!elemento.isEmpty()) {
        const int p = xml.indexOf(QLatin1Char('<') + elemento);
        if (p >= 0)
            inicio = p;
    }
    const int achado = xml.indexOf(nomeAtributo + QLatin1Char('='), inicio);
    if (achado < 0)
        return QString();
    const int aspas1 = xml.indexOf(QLatin1Char('"'), achado + 2);
    if (aspas1 < 0)
        throw EFisDFeException(QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    const int aspas2 = xml.indexOf(QLatin1Char('"'), aspas1 + 1);
    if (aspas2 < 0)
        throw EFisDFeException(QStringLiteral("Não encontrei inicio do URI: aspas final"));
    return xml.mid(aspas1 + 1, aspas2 - aspas1 - 1);
}

QString ObterNomeMunicipio(const QString& uf, int codigo, const QString& pasta)
{
    Q_UNUSED(uf);   // the code alone identifies the municipality
    for (const Municipio& m : municipios(pasta))
        if (m.codigo == codigo)
            return m.nome;
    return QString();
}

int ObterCodigoMunicipio(const QString& nome, const QString& uf, const QString& pasta)
{
    const QString procurado = chave(nome);
    const QString estado = uf.trimmed().toUpper();
    // Name and state must both match, because municipalities in different states can share a name;
    // 0 means none was found.
    for (const Municipio& m : municipios(pasta))
        if (m.chaveNome == procurado && m.uf == estado)
            return m.codigo;
    return 0;
}

QString CalcularHashCSRT(const QString& csrt, const QString& chaveAcesso)
{
    // Base64 is taken over the 20 raw hash bytes, not their hexadecimal text, and the CSRT must
    // come before the key.
    return QString::fromLatin1(
        QCryptographicHash::hash((csrt + chaveAcesso).toUtf8(), QCryptographicHash::Sha1).toBase64());
}

QString TrechoDoValor(const QString& valor, int limite)
{
    if (valor.size() <= limite)
        return valor;
    // The limit applies to the quoted part alone, so the result is longer than `limite`: 1000
    // characters give the first 60 and then the size.
    return valor.left(limite) + QStringLiteral("… (%1 caracteres)").arg(valor.size());
}

} // namespace nfe
