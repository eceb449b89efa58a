/*
 * Turns a supplier's NF-e XML into an incoming invoice, in stages that leave their state in the
 * ENS_XML_ tables, keyed by station. LeArquivo checks and parses the bytes; Le stores header and
 * items there and links supplier and products where it can. The user then fills the gaps with
 * CriaFornecedor, Associa, MudaQuantidade and DefineEntrada, and Prepara maps the exit CFOPs to
 * entry CFOPs. Gera runs last: it rechecks everything, writes the movement, the fiscal note and
 * the item lines, and empties the station's rows. Refusals are thrown as RecusaImportacao.
 */
#include "fiscal/invoices/ImportacaoXML.h"

#include "fiscal/nfe/document/ValidadorSchema.h"
#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Texto.h"
#include "platform/data/Transacao.h"
#include "platform/security/XmlSeguro.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace ImportacaoXML {

namespace {

// --- reading the file -------------------------------------------------------------------------

bool eh(const xmlNode* n, const char* nome)
{
    // libxml2 keeps the local name in n->name, so elements match whatever namespace the NF-e
    // declares. Text and comment nodes fail the type test.
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(nome)) == 0;
}

// Looks at direct children only and returns the first match. A null parent gives null, which lets
// callers chain filho(filho(x, "a"), "b") without testing each level.
const xmlNode* filho(const xmlNode* pai, const char* nome)
{
    if (!pai) return nullptr;
    for (const xmlNode* n = pai->children; n; n = n->next)
        if (eh(n, nome)) return n;
    return nullptr;
}

// Skips the whitespace text nodes between tags. It serves groups whose element name varies from
// note to note, where filho could not be given a name.
const xmlNode* primeiroElemento(const xmlNode* pai)
{
    if (!pai) return nullptr;
    for (const xmlNode* n = pai->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) return n;
    return nullptr;
}

// A missing element and an empty one both give an empty string, so callers test isEmpty() and need
// not tell the two apart.
QString texto(const xmlNode* n)
{
    if (!n) return QString();
    xmlChar* c = xmlNodeGetContent(n);
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(c)).trimmed();
    // xmlNodeGetContent hands over an allocated copy. The QString already holds its own text, so
    // the buffer must be released here or each field read would leak.
    xmlFree(c);
    return t;
}

QString texto(const xmlNode* pai, const char* nome) { return texto(filho(pai, nome)); }

// The first of two elements that is present ("vBCSTRet" or "vBCST").
QString umDe(const xmlNode* pai, const char* a, const char* b)
{
    const xmlNode* n = filho(pai, a);
    return n ? texto(n) : texto(pai, b);
}

// "2026-12-10" or "2026-12-10T09:30:00-03:00".
QDate data(const QString& t) { return t.size() >= 10 ? QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")) : QDate(); }

// Copies one det element into an ItemNFe. Quantities, rates and amounts stay as the file's text
// and are not turned into double, so no digit is lost on the way to the database. Fields absent
// from the XML remain empty and later become NULL.
ItemNFe leItem(const xmlNode* det)
{
    ItemNFe i;
    const xmlNode* prod = filho(det, "prod");
    i.codigo = texto(prod, "cProd");
    i.ean = texto(prod, "cEAN");
    i.nome = texto(prod, "xProd");
    i.ncm = texto(prod, "NCM");
    i.cest = texto(prod, "CEST");
    i.cfop = texto(prod, "CFOP");
    i.unidade = texto(prod, "uCom");
    i.quantidade = texto(prod, "qCom");
    i.valorUnitario = texto(prod, "vUnCom");
    i.valorTotal = texto(prod, "vProd");
    i.desconto = texto(prod, "vDesc");
    i.outro = texto(prod, "vOutro");
    const xmlNode* imposto = filho(det, "imposto");
    // The ICMS situation group (ICMS00, ICMS60, ICMSSN102 ...) is the only child of ICMS.
    if (const xmlNode* icms = primeiroElemento(filho(imposto, "ICMS"))) {
        const QString csosn = texto(icms, "CSOSN");
        // A CSOSN is taken alone; otherwise the origin digit goes before the CST. Origin "0" with
        // CST "60" gives "060", while CSOSN "102" stays "102". Both fit the three characters kept
        // when the item is stored.
        i.cst = !csosn.isEmpty() ? csosn : texto(icms, "orig") + texto(icms, "CST");
        i.baseIcms = texto(icms, "vBC");
        i.aliquotaIcms = texto(icms, "pICMS");
        i.valorIcms = texto(icms, "vICMS");
        // The retained ST values are preferred, and the ordinary ones are read when the retained
        // element is absent. The choice goes by the presence of the element: a present but empty
        // vBCSTRet still wins over vBCST.
        i.baseSt = umDe(icms, "vBCSTRet", "vBCST");
        i.aliquotaSt = umDe(icms, "pICMSST", "pST");
        i.valorSt = umDe(icms, "vICMSSTRet", "vICMSST");
    }
    // The taxed IPI group follows the optional producer fields and cEnq.
    if (const xmlNode* ipi = filho(filho(imposto, "IPI"), "IPITrib")) {
        i.aliquotaIpi = texto(ipi, "pIPI");
        i.valorIpi = texto(ipi, "vIPI");
    }
    return i;
}

// --- database ---------------------------------------------------------------------------------

QVariant nulo(QMetaType::Type t) { return QVariant(QMetaType(t)); }
// Empty text is bound as a NULL of string type. A tamanho of 0 means no cut; otherwise the text is
// shortened to that many characters, so a long name from the file is cut and not refused by the
// column.
QVariant textoOuNulo(const QString& t, int tamanho = 0)
{
    if (t.isEmpty()) return nulo(QMetaType::QString);
    return tamanho > 0 ? t.left(tamanho) : t;
}
// A decimal of the file bound as its text (the database converts it exactly).
QVariant decimal(const QString& t) { return t.isEmpty() ? nulo(QMetaType::QString) : QVariant(t); }
// An invalid QDate, which data() returns for missing or malformed text, is stored as a date NULL.
QVariant dataOuNula(const QDate& d) { return d.isValid() ? QVariant(d) : nulo(QMetaType::QDate); }
// Ids use 0 for "none" throughout this code. Binding NULL in that case keeps a 0 from being stored
// as if it were a real key.
QVariant chaveOuNula(int v) { return v > 0 ? QVariant(v) : nulo(QMetaType::Int); }

QSqlQuery executa(const QString& sql, const QVariantList& valores = {}) { return dmSYS->Executa(sql, valores); }

// Compared with the note's natOp by exact equality, so another spelling or letter case is treated
// as an ordinary supplier note.
const QString TransferenciaMercadorias = QStringLiteral("TRANSFERENCIA DE MERCADORIAS");
// Transfer notes name the product by its own id, up to the last id of the register they came from.
constexpr qint64 UltimoIdTransferencia = 14253;

int parametroInteiro(const char* chave) { return PegaParametroInteiro(QLatin1String(chave)); }

// A GTIN is a code of 8, 12, 13 or 14 digits; the layout's "SEM GTIN" is none.
bool gtinValido(const QString& t)
{
    if (t.isEmpty() || SoNumeros(t) != t) return false;
    return t.size() == 8 || t.size() == 12 || t.size() == 13 || t.size() == 14;
}

// The product of a supplier's item code, found in this order: an earlier incoming line of the
// supplier with this code; for a transfer note the product whose own id the code is, otherwise a
// code (any type but the NCM) of a product registered to the supplier; a code of a product the
// supplier delivered before; the supplier codes associated by hand. Statements prepared once for
// all the items of a file.
class LocalizaProduto {
public:
    // The statements are bound to dmSYS->SQLConn when the object is built. The supplier id is
    // fixed here too, so the supplier must already have been looked up; a later change of supplier
    // needs a new object.
    LocalizaProduto(const QString& estacao, int idCliFor, const QString& natureza, int tipoNcm)
        : m_estacao(estacao), m_idCliFor(idCliFor), m_tipoNcm(tipoNcm), m_transferencia(natureza == TransferenciaMercadorias),
          m_anterior(dmSYS->SQLConn, QStringLiteral("SELECT FIRST 1 E.ID_MERCADORIA, E.DESCRICAO FROM ENS_ITENSMOVIMENTO I "
                                    "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                    "JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = I.ID_MERCADORIA "
                                    "WHERE I.CODIGOXML = ? AND M.ID_CLIFOR = ? AND M.TIPO = '2' ORDER BY I.ID_ITENSMOVIMENTO DESC")),
          m_proprio(dmSYS->SQLConn, QStringLiteral("SELECT ID_MERCADORIA, DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?")),
          m_doFornecedor(dmSYS->SQLConn, QStringLiteral("SELECT FIRST 1 M.ID_MERCADORIA, M.DESCRICAO FROM EST_CODIGOMERCADORIA C "
                                        "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = C.ID_MERCADORIA "
                                        "WHERE C.CODIGO = ? AND M.ID_CLIFOR = ? AND C.CODTIPOCODIGOMERCADORIA <> ?")),
          m_entregue(dmSYS->SQLConn, QStringLiteral("SELECT FIRST 1 M.ID_MERCADORIA, M.DESCRICAO FROM EST_CODIGOMERCADORIA C "
                                    "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = C.ID_MERCADORIA "
                                    "WHERE C.CODIGO = ? AND C.CODTIPOCODIGOMERCADORIA <> ? AND EXISTS (SELECT 1 FROM ENS_ITENSMOVIMENTO I "
                                    "JOIN ENS_MOVIMENTO V ON V.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                    "WHERE I.ID_MERCADORIA = M.ID_MERCADORIA AND V.TIPO = '2' AND V.ID_CLIFOR = ?)")),
          m_associado(dmSYS->SQLConn, QStringLiteral("SELECT FIRST 1 M.ID_MERCADORIA, M.DESCRICAO FROM EST_CODIGO_FORNECEDOR F "
                                     "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = F.ID_MERCADORIA "
                                     "WHERE F.CODIGO = ? AND F.ID_CLIFOR = ? ORDER BY F.CODCODIGO_FORNECEDOR DESC")),
          m_grava(dmSYS->SQLConn, QStringLiteral("UPDATE ENS_XML_PRODUTO SET CODIGO2 = ?, NOME2 = ? WHERE ESTACAO = ? AND ITEM = ?"))
    {
    }

    // Associates the item when its product is found; returns the product (0: none).
    int operator()(int item, const QString& codigo)
    {
        // An item without a supplier code has nothing to search by and stays unassociated.
        if (codigo.isEmpty()) return 0;
        const QString digitos = SoNumeros(codigo);
        // At most 18 digits are accepted because any such number fits a qint64, so toLongLong
        // cannot overflow. The limit then brings the value within int for the cast below: "000123"
        // becomes 123 and passes, "14254" does not.
        const bool proprio = m_transferencia && !digitos.isEmpty() && digitos.size() <= 18 && digitos.toLongLong() <= UltimoIdTransferencia;
        // The list order is the order of preference. Each entry points to a member statement and
        // carries its values in the order of that statement's question marks, which differs
        // between m_doFornecedor and m_entregue.
        QList<std::pair<ComandoPreparado*, QVariantList>> buscas;
        // Without a supplier only a transfer note's own ids can be found.
        if (m_idCliFor > 0) buscas.append({&m_anterior, {codigo, m_idCliFor}});
        if (proprio) buscas.append({&m_proprio, {int(digitos.toLongLong())}});
        if (m_idCliFor > 0) {
            // On a transfer note with a usable own id, this search is replaced by m_proprio. The
            // two searches after it still run as a fallback.
            if (!proprio) buscas.append({&m_doFornecedor, {codigo, m_idCliFor, m_tipoNcm}});
            buscas.append({&m_entregue, {codigo, m_tipoNcm, m_idCliFor}});
            buscas.append({&m_associado, {codigo, m_idCliFor}});
        }
        // Stops at the first search that gives a positive id. A query without rows, or with an id
        // of 0, passes on to the next one.
        for (auto& [busca, valores] : buscas) {
            QSqlQuery& q = busca->executa(valores);
            if (q.next() && q.value(0).toInt() > 0) {
                const int id = q.value(0).toInt();
                const QString descricao = q.value(1).toString().left(50);
                // Id and description are copied out before this call, because finish() closes the
                // cursor and its values can no longer be read. The statement is then free for the
                // next item.
                q.finish();
                // CODIGO2 and NOME2 in the station's item row mark the association.
                // VerificaGeracao looks for rows without CODIGO2, and Gera takes the product from
                // it.
                m_grava.executa({id, descricao, m_estacao, item});
                return id;
            }
        }
        return 0;
    }

private:
    // With the item number, the key of the row that m_grava updates.
    QString m_estacao;
    // An m_idCliFor of 0 means that no registered supplier is linked to the note. m_tipoNcm is the
    // code type left out of the code searches, since products of different kinds can share an NCM.
    int m_idCliFor, m_tipoNcm;
    bool m_transferencia;
    ComandoPreparado m_anterior, m_proprio, m_doFornecedor, m_entregue, m_associado, m_grava;
};

} // namespace

// Works on the bytes alone and fills an NFeFornecedor without storing anything. Parsing comes
// first, then the nfeProc structure, then the schema, so that each kind of wrong file gets its own
// message before any field is read.
NFeFornecedor LeArquivo(const QByteArray& conteudo)
{
    QString erro;
    // Owns the parsed tree and frees it on return and on each throw below. The xmlNode pointers
    // taken from it live no longer than this variable, so what leaves the method is copied into
    // QStrings and numbers.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(XmlSeguro::le(conteudo, &erro), xmlFreeDoc);
    if (!doc) throw RecusaImportacao(QStringLiteral("O arquivo escolhido não é um XML válido!\r\n") + erro);
    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    const xmlNode* nfe = filho(raiz, "NFe");
    const xmlNode* inf = filho(nfe, "infNFe");
    // filho passes null through, so a file with another root, or an NF-e without its protocol,
    // ends here and not in a null access.
    if (!inf || !filho(raiz, "protNFe"))
        throw RecusaImportacao(QStringLiteral("O arquivo não é o XML de distribuição de uma NF-e autorizada (nfeProc com NFe e protNFe)!"));
    QStringList erros;
    if (!nfe::ValidarXMLSchema(conteudo, QStringLiteral("procNFe_v4.00.xsd"), &erros)) {
        QStringList legiveis;
        // At most five schema errors are shown, each made readable, to keep the message short
        // enough to read.
        for (const QString& e : erros.mid(0, 5)) legiveis << nfe::ErroSchemaLegivel(e);
        throw RecusaImportacao(QStringLiteral("O XML não confere com o schema da NF-e 4.00:\r\n") + legiveis.join(QStringLiteral("\r\n")));
    }

    NFeFornecedor n;
    const xmlNode* ide = filho(inf, "ide");
    n.natureza = texto(ide, "natOp");
    n.modelo = texto(ide, "mod");
    n.serie = texto(ide, "serie");
    // toInt gives 0 when the text is missing or not a number.
    n.numeroNF = texto(ide, "nNF").toInt();
    // Accepts the plain date element or the one with time. data() keeps the first ten characters,
    // so the time and its offset do not shift the day.
    n.emissao = data(umDe(ide, "dEmi", "dhEmi"));
    n.entrada = data(umDe(ide, "dSaiEnt", "dhSaiEnt"));
    const xmlNode* emitente = filho(inf, "emit");
    // A supplier may be identified by CNPJ or by CPF; either one ends up in cnpj.
    n.cnpj = umDe(emitente, "CNPJ", "CPF");
    n.nome = texto(emitente, "xNome");
    n.ie = texto(emitente, "IE");
    const xmlNode* end = filho(emitente, "enderEmit");
    n.logradouro = texto(end, "xLgr");
    n.numero = texto(end, "nro");
    n.complemento = texto(end, "xCpl");
    n.bairro = texto(end, "xBairro");
    n.cidade = texto(end, "xMun");
    n.uf = texto(end, "UF");
    n.cep = texto(end, "CEP");
    n.fone = texto(end, "fone");
    const xmlNode* dest = filho(inf, "dest");
    n.documentoDestinatario = umDe(dest, "CNPJ", "CPF");
    // The det elements sit among other children of infNFe, so the whole list is walked and they
    // are picked by name. Their order in the file becomes the item numbering in Le.
    for (const xmlNode* c = inf->children; c; c = c->next)
        if (eh(c, "det")) n.itens << leItem(c);
    const xmlNode* tot = filho(filho(inf, "total"), "ICMSTot");
    n.baseIcms = texto(tot, "vBC");
    n.valorIcms = texto(tot, "vICMS");
    n.baseSt = texto(tot, "vBCST");
    n.valorSt = texto(tot, "vST");
    n.mercadorias = texto(tot, "vProd");
    n.frete = texto(tot, "vFrete");
    n.seguro = texto(tot, "vSeg");
    n.desconto = texto(tot, "vDesc");
    n.ipi = texto(tot, "vIPI");
    n.outras = texto(tot, "vOutro");
    n.valorNota = texto(tot, "vNF");
    const QString modFrete = texto(filho(inf, "transp"), "modFrete");
    // -1 stands for a missing modFrete, because 0 is a value that the element can really carry.
    n.modalidadeFrete = modFrete.isEmpty() ? -1 : modFrete.toInt();
    // The access key comes from the authorization protocol, not from the Id attribute of infNFe.
    n.chave = texto(filho(filho(raiz, "protNFe"), "infProt"), "chNFe");
    return n;
}

// Returns digits only, to compare with the recipient's document. It is empty when there is no
// configuration row or no CNPJ in it, and Le then skips the recipient check.
QString CnpjEmpresa()
{
    QSqlQuery q = executa(QStringLiteral("SELECT CNPJ FROM ECF_CONFIGURACAO"));
    return q.next() ? SoNumeros(q.value(0).toString()) : QString();
}

// The station name keys every working row. An empty argument falls back to the computer name, and
// that to a fixed word, so the key is never empty. It is cut to 60 characters once, here, so that
// all statements use the identical value.
Importacao::Importacao(const QString& estacao) : m_estacao(estacao.isEmpty() ? NomeComputador() : estacao)
{
    if (m_estacao.isEmpty()) m_estacao = QStringLiteral("ESTACAO");
    m_estacao = m_estacao.left(60);
}

// Checks the file and the note first, then replaces the station's previous import with this one.
// Supplier and products are linked in the same transaction as the rows, and the result tells how
// many items were found.
ResultadoLeitura Importacao::Le(const QByteArray& conteudo)
{
    const NFeFornecedor n = LeArquivo(conteudo);
    const QString empresa = CnpjEmpresa();
    // Both sides are reduced to digits, so punctuation in the configured CNPJ does not cause a
    // refusal.
    if (!empresa.isEmpty() && SoNumeros(n.documentoDestinatario) != empresa)
        throw RecusaImportacao(QStringLiteral("Esta NF-e não foi emitida para esta empresa!\r\nDestinatário da nota: %1\r\nCNPJ da empresa: %2")
                                   .arg(n.documentoDestinatario, empresa));
    if (!n.chave.isEmpty()) {
        // Looks for the key among incoming movements. Those with status 'E' do not count, so such
        // a note can be read again; the NULL test is needed because in SQL a NULL status would
        // fail the <> comparison.
        QSqlQuery q = executa(QStringLiteral("SELECT FIRST 1 M.NUMERO FROM ENS_NOTAFISCAL N JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = N.ID_MOVIMENTO "
                                             "WHERE N.CHAVE = ? AND M.TIPO = '2' AND (M.STATUS IS NULL OR M.STATUS <> 'E')"),
                              {n.chave});
        if (q.next())
            throw RecusaImportacao(QStringLiteral("Esta NF-e já foi importada (nota de entrada nº %1)!\r\nChave: %2")
                                       .arg(q.value(0).toString().trimmed(), n.chave));
    }
    const int tipoNcm = parametroInteiro("ES_CODIGO_NCM");

    ResultadoLeitura r;
    // From here to the commit, old rows are deleted and new ones written as one unit, so other
    // connections do not see a half-filled import.
    Transacao t(dmSYS->SQLConn);
    // The item and CFOP rows of the last file must go first. The new file may have fewer items,
    // and leftovers would be counted and generated along with it.
    executa(QStringLiteral("DELETE FROM ENS_XML_PRODUTO WHERE ESTACAO = ?"), {m_estacao});
    executa(QStringLiteral("DELETE FROM ENS_XML_CFOP WHERE ESTACAO = ?"), {m_estacao});
    // Stored as the code of the file plus one, last digit only: 0 becomes "1", 1 becomes "2", and
    // 9 becomes 10 and so "0". A missing code (-1) is stored as NULL.
    const QString modalidade = n.modalidadeFrete >= 0 ? QString::number(n.modalidadeFrete + 1).right(1) : QString();
    // MATCHING (ESTACAO) keeps one header per station: it is updated if present, otherwise
    // inserted. ID_CLIFOR and CNPJ2 are written as NULL on purpose, so that the supplier of the
    // previous file does not stay linked to this note. The bound values must follow the column
    // list, skipping the columns given as NULL.
    executa(QStringLiteral("UPDATE OR INSERT INTO ENS_XML_NF (ESTACAO, NOME, LOGRADOURO, NUMERO, CNPJ, DTEMISSAO, MODELO, NATUREZA, "
                           "NUMERONF, SERIE, BAIRRO, CIDADE, UF, COMPLEMENTO, IE, CEP, FONE, ID_CLIFOR, CNPJ2, BASECALCICM, VALORICM, "
                           "BASECALCST, VALORST, VALORMERCADORIAS, VALORFRETE, VALORSEGURO, VALOROUTRASDESP, VALORIPI, VALORDESCONTO, "
                           "VALORNOTA, BASECALCULOISS, DTMOVIMENTO, MODALIDADE_FRETE, CHAVE) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?) "
                           "MATCHING (ESTACAO)"),
            {m_estacao, textoOuNulo(n.nome, 60), textoOuNulo(n.logradouro, 100), textoOuNulo(n.numero, 60), textoOuNulo(n.cnpj, 14),
             dataOuNula(n.emissao), textoOuNulo(n.modelo, 15), textoOuNulo(n.natureza, 150), n.numeroNF, textoOuNulo(n.serie, 10),
             textoOuNulo(n.bairro, 60), textoOuNulo(n.cidade, 60), textoOuNulo(n.uf, 2), textoOuNulo(n.complemento, 60),
             textoOuNulo(n.ie, 20), textoOuNulo(n.cep, 8), textoOuNulo(n.fone, 15), decimal(n.baseIcms), decimal(n.valorIcms),
             decimal(n.baseSt), decimal(n.valorSt), decimal(n.mercadorias), decimal(n.frete), decimal(n.seguro), decimal(n.outras),
             decimal(n.ipi), decimal(n.desconto), decimal(n.valorNota), dataOuNula(n.entrada), textoOuNulo(modalidade),
             textoOuNulo(n.chave, 100)});
    ComandoPreparado insere(dmSYS->SQLConn,
                            QStringLiteral("INSERT INTO ENS_XML_PRODUTO (ESTACAO, ITEM, CODIGO, NOME, CFOP, UNIDADE, QUANTIDADE, VALORPRODUTO, "
                                    "VALORTOTAL, NCM, EAN, CST, BASEICMS, ALIQUOTAICMS, VALORICMS, ALIQUOTAIPI, VALORIPI, BASEST, "
                                    "ALIQUOTAST, VALORST, CEST, DESCONTO, VOUTRO) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Items are numbered from 1 by their position in the file. This number and the station
    // identify the row in all later steps.
    int item = 0;
    for (const ItemNFe& i : n.itens) {
        ++item;
        // The discount is stored as 0 when the file has none, unlike the other amounts, which
        // become NULL.
        insere.executa({m_estacao, item, textoOuNulo(i.codigo, 60), textoOuNulo(i.nome, 120), textoOuNulo(i.cfop, 5),
                     textoOuNulo(i.unidade, 20), decimal(i.quantidade), decimal(i.valorUnitario), decimal(i.valorTotal),
                     textoOuNulo(i.ncm, 15), textoOuNulo(i.ean, 20), textoOuNulo(i.cst, 3), decimal(i.baseIcms),
                     decimal(i.aliquotaIcms), decimal(i.valorIcms), decimal(i.aliquotaIpi), decimal(i.valorIpi), decimal(i.baseSt),
                     decimal(i.aliquotaSt), decimal(i.valorSt), textoOuNulo(i.cest, 15),
                     i.desconto.isEmpty() ? QVariant(0) : QVariant(i.desconto), decimal(i.outro)});
    }
    // Must come before LocalizaProduto is built, because most of its searches need the supplier
    // id. The id travels through the header row and is read back by cabecalho().
    localizaFornecedor();
    const Cabecalho c = cabecalho();
    r.fornecedorEncontrado = c.idCliFor > 0;
    LocalizaProduto localiza(m_estacao, c.idCliFor, n.natureza, tipoNcm);
    // Restarted so that the second pass gives each item the same number it was inserted with.
    item = 0;
    for (const ItemNFe& i : n.itens)
        if (localiza(++item, i.codigo) > 0) ++r.associados;
    r.itens = item;
    t.commit();
    return r;
}

// Links the note to a registered supplier with the same CNPJ or CPF. With no header, no document
// or no match, it leaves ID_CLIFOR as NULL and the user has to choose or create the supplier.
void Importacao::localizaFornecedor()
{
    QSqlQuery h = executa(QStringLiteral("SELECT CNPJ FROM ENS_XML_NF WHERE ESTACAO = ?"), {m_estacao});
    if (!h.next()) return;
    const QString cnpj = h.value(0).toString().trimmed();
    if (cnpj.isEmpty()) return;
    // When several records share the document, the lowest id is taken, so repeated reads give the
    // same supplier.
    QSqlQuery q = executa(QStringLiteral("SELECT FIRST 1 ID_CLIFOR FROM VW_CLIFOR WHERE CPFCNPJ = ? AND ID_CLIFOR > 0 ORDER BY ID_CLIFOR"), {cnpj});
    if (q.next()) DefineFornecedor(q.value(0).toInt());
}

// Reads the station's header afresh from the database on each call, so it reflects changes made by
// the other methods. Without a row it returns a default Cabecalho, which is why callers test
// existe or idCliFor.
Cabecalho Importacao::cabecalho() const
{
    Cabecalho c;
    // Columns are read below by position, so a change to this list must be matched in the indexes.
    // The last column, position 20, is the number of item rows.
    QSqlQuery q = executa(QStringLiteral("SELECT NOME, CNPJ, IE, NATUREZA, MODELO, SERIE, CHAVE, CIDADE, UF, BAIRRO, LOGRADOURO, NUMERO, "
                                         "COMPLEMENTO, CEP, FONE, NUMERONF, ID_CLIFOR, DTEMISSAO, DTMOVIMENTO, VALORNOTA, "
                                         "(SELECT COUNT(*) FROM ENS_XML_PRODUTO P WHERE P.ESTACAO = X.ESTACAO) "
                                         "FROM ENS_XML_NF X WHERE ESTACAO = ?"),
                          {m_estacao});
    if (!q.next()) return c;
    auto s = [&](int i) { return q.value(i).toString().trimmed(); };
    c.existe = true;
    c.nome = s(0);
    c.cnpj = s(1);
    c.ie = s(2);
    c.natureza = s(3);
    c.modelo = s(4);
    c.serie = s(5);
    c.chave = s(6);
    c.cidade = s(7);
    c.uf = s(8);
    c.bairro = s(9);
    c.logradouro = s(10);
    c.numero = s(11);
    c.complemento = s(12);
    c.cep = s(13);
    c.fone = s(14);
    c.numeroNF = q.value(15).toInt();
    // A NULL supplier reads as 0, which callers treat as not found.
    c.idCliFor = q.value(16).toInt();
    c.emissao = q.value(17).toDate();
    c.entrada = q.value(18).toDate();
    c.valorNota = q.value(19);
    c.itens = q.value(20).toInt();
    return c;
}

// A positive id links the supplier and copies the note's CNPJ to CNPJ2; 0 or less clears both. The
// items are left as they are: their products are not searched again for the new supplier.
void Importacao::DefineFornecedor(int idCliFor)
{
    executa(QStringLiteral("UPDATE ENS_XML_NF SET ID_CLIFOR = ?, CNPJ2 = CASE WHEN ? > 0 THEN CNPJ END WHERE ESTACAO = ?"),
            {chaveOuNula(idCliFor), idCliFor, m_estacao});
}

// Registers the note's issuer as a supplier with company data, telephone and address, and links it
// to the note. It refuses when there is no header or when a supplier is already linked, which
// would lead to a duplicate record. Returns the new id.
int Importacao::CriaFornecedor()
{
    const Cabecalho c = cabecalho();
    if (!c.existe || c.cnpj.isEmpty()) throw RecusaImportacao(QStringLiteral("Leia primeiro o XML da nota do fornecedor!"));
    if (c.idCliFor > 0) throw RecusaImportacao(QStringLiteral("O fornecedor desta nota já está cadastrado!"));
    const QDate hoje = DataServidor();

    Transacao t(dmSYS->SQLConn);
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CLIFOR"));
    // Category 2 is used only if it is registered; otherwise the column gets NULL and not a code
    // that has no row.
    const bool categoria = executa(QStringLiteral("SELECT 1 FROM CLF_CATEGORIA WHERE CODCATEGORIA = 2")).next();
    // The main record is written before the company, telephone and address rows, since these refer
    // to its ID_CLIFOR.
    executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, CODCATEGORIA, NOME, DTCADASTRO, DT_INC_ALT, HR_INC_ALT) "
                           "VALUES (?, ?, 'F', 'J', ?, ?, ?, ?, ?)"),
            {id, dmSYS->NovoCodigo(QStringLiteral("CODFORNECEDOR")), categoria ? QVariant(2) : nulo(QMetaType::Int), c.nome.left(50), hoje,
             hoje, HoraServidor()});
    executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCESTADUAL, NOMEFANTASIA) VALUES (?, ?, ?, ?)"),
            {id, c.cnpj.left(14), textoOuNulo(c.ie, 20), c.nome.left(50)});
    if (!c.fone.isEmpty()) {
        // Ten digits or more are taken to start with the two-digit area code: "1133334444" gives
        // DDD "11" and number "33334444". A shorter number is stored whole, with a NULL DDD.
        const bool comDdd = c.fone.size() >= 10;
        executa(QStringLiteral("INSERT INTO CLF_TELEFONEJURIDICA (CODTELEFONEJURIDICA, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) "
                               "VALUES (?, ?, 4, ?, ?, 'S')"),
                {dmSYS->NovoCodigo(QStringLiteral("CODTELEFONEJURIDICA")), id, comDdd ? QVariant(c.fone.left(2)) : nulo(QMetaType::QString),
                 comDdd ? c.fone.mid(2, 10).left(11) : c.fone.left(11)});
    }
    // District and city as written, else as written without accents in capitals.
    const QString bairroMaiusculo = TiraAcentos(c.bairro).left(50);
    // Stays 0 when the note has no district, and is then stored as NULL in the address.
    int bairro = 0;
    if (!c.bairro.isEmpty()) {
        QSqlQuery q = executa(QStringLiteral("SELECT FIRST 1 CODBAIRRO FROM CLF_BAIRRO WHERE NOME = ? OR NOME = ? ORDER BY CODBAIRRO"),
                              {c.bairro.left(50), bairroMaiusculo});
        // An existing district is reused under either spelling, lowest code first. This keeps one
        // district from being registered again for each supplier.
        if (q.next()) bairro = q.value(0).toInt();
        else {
            bairro = dmSYS->NovoCodigo(QStringLiteral("CODBAIRRO"));
            executa(QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME, DT_INC_ALT, HR_INC_ALT) VALUES (?, ?, ?, ?)"),
                    {bairro, bairroMaiusculo, hoje, HoraServidor()});
        }
    }
    // The city of the supplier's state: a name shared by cities of several states is never taken
    // from another state.
    const QString cidadeMaiuscula = TiraAcentos(c.cidade).left(50);
    int cidade = 0;
    if (!c.cidade.isEmpty()) {
        // A city registered with the supplier's state is preferred to one registered without a
        // state; the lowest code decides between equals.
        QSqlQuery q = executa(QStringLiteral("SELECT FIRST 1 CODCIDADE FROM CLF_CIDADE WHERE (NOME = ? OR NOME = ? OR NOME2 = ?) "
                                             "AND (SIGLAESTADO = ? OR SIGLAESTADO IS NULL OR ? = '') "
                                             "ORDER BY CASE WHEN SIGLAESTADO = ? THEN 0 ELSE 1 END, CODCIDADE"),
                              {c.cidade.left(50), cidadeMaiuscula, cidadeMaiuscula, c.uf, c.uf, c.uf});
        if (q.next()) cidade = q.value(0).toInt();
        else {
            // The new city carries the same unaccented name in NOME and NOME2, so the search above
            // finds it next time, however the accents are written in the XML.
            cidade = dmSYS->NovoCodigo(QStringLiteral("CODCIDADE"));
            executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, NOME2, SIGLAESTADO, DT_INC_ALT, HR_INC_ALT) VALUES (?, ?, ?, ?, ?, ?)"),
                    {cidade, cidadeMaiuscula, cidadeMaiuscula, textoOuNulo(c.uf, 2), hoje, HoraServidor()});
        }
    }
    // The address column for the number takes an int. Up to nine digits fit without overflow;
    // "123" qualifies, "12A" and "S/N" do not.
    const bool numeroSoDigitos = !c.numero.isEmpty() && SoNumeros(c.numero) == c.numero && c.numero.size() <= 9;
    // A number that cannot be stored as an int is kept at the front of the complement: "S/N" with
    // "SALA 2" gives "S/N SALA 2". The result is trimmed and cut to 20 characters when stored.
    const QString complemento = numeroSoDigitos || c.numero.isEmpty() ? c.complemento : c.numero + QLatin1Char(' ') + c.complemento;
    const bool tipoEndereco = executa(QStringLiteral("SELECT 1 FROM CLF_CLIFORTIPOENDERECO WHERE CODTIPOENDERECO = 2")).next();
    executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, CODTIPO, LOGRADOURO, NUMERO, COMPLEMENTO, "
                           "CODBAIRRO, CODCIDADE, CEP, PRINCIPAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            {dmSYS->NovoCodigo(QStringLiteral("CODENDERECOCLIFOR")), id, tipoEndereco ? QVariant(2) : nulo(QMetaType::Int),
             c.logradouro.left(50), numeroSoDigitos ? QVariant(c.numero.toInt()) : nulo(QMetaType::Int),
             textoOuNulo(complemento.trimmed(), 20), chaveOuNula(bairro), chaveOuNula(cidade), textoOuNulo(SoNumeros(c.cep), 8)});
    // Done before the commit, so the new supplier and its link to the note are saved together.
    DefineFornecedor(id);
    t.commit();
    return id;
}

// Links the chosen items to one product by hand and remembers each supplier code for later notes.
// The supplier must be known first, because the remembered code is stored under its id.
void Importacao::Associa(const QList<int>& itens, int idMercadoria, const QString& codigoPadrao)
{
    const Cabecalho c = cabecalho();
    if (c.idCliFor <= 0) throw RecusaImportacao(QStringLiteral("Localize primeiramente o fornecedor!"));
    // Confirms that the product exists before anything is written, and gets the description shown
    // beside the items.
    QSqlQuery m = executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
    if (!m.next()) throw RecusaImportacao(QStringLiteral("Mercadoria não encontrada!"));
    const QString descricao = m.value(0).toString().left(50);
    Transacao t(dmSYS->SQLConn);
    for (int item : itens) {
        QSqlQuery i = executa(QStringLiteral("SELECT CODIGO FROM ENS_XML_PRODUTO WHERE ESTACAO = ? AND ITEM = ?"), {m_estacao, item});
        // An item number that the station does not have is passed over, and the rest are still
        // associated.
        if (!i.next()) continue;
        const QString codigo = i.value(0).toString().trimmed();
        executa(QStringLiteral("UPDATE ENS_XML_PRODUTO SET CODIGO2 = ?, CODPADRAO = ?, NOME2 = ? WHERE ESTACAO = ? AND ITEM = ?"),
                {idMercadoria, textoOuNulo(codigoPadrao, 30), descricao, m_estacao, item});
        // The item is associated at this point; without a supplier code there is nothing to
        // remember for the next note.
        if (codigo.isEmpty()) continue;
        // Avoids a second row when the same product, code and supplier were associated before, or
        // when two chosen items share a code.
        QSqlQuery f = executa(QStringLiteral("SELECT FIRST 1 CODCODIGO_FORNECEDOR FROM EST_CODIGO_FORNECEDOR "
                                             "WHERE ID_MERCADORIA = ? AND CODIGO = ? AND ID_CLIFOR = ?"),
                              {idMercadoria, codigo, c.idCliFor});
        if (f.next()) continue;
        // This row is what LocalizaProduto searches last, so the next note with this code finds
        // the product by itself. There the highest CODCODIGO_FORNECEDOR wins, so a newer
        // association takes precedence over an older one.
        executa(QStringLiteral("INSERT INTO EST_CODIGO_FORNECEDOR (CODCODIGO_FORNECEDOR, ID_MERCADORIA, ID_CLIFOR, CODIGO) VALUES (?, ?, ?, ?)"),
                {dmSYS->NovoCodigo(QStringLiteral("CODCODIGO_FORNECEDOR")), idMercadoria, c.idCliFor, codigo});
    }
    t.commit();
}

// Clears the link on the station's items only. Codes remembered by Associa stay in
// EST_CODIGO_FORNECEDOR, so reading the file again can associate the same product again.
void Importacao::Desassocia(const QList<int>& itens)
{
    Transacao t(dmSYS->SQLConn);
    for (int item : itens)
        executa(QStringLiteral("UPDATE ENS_XML_PRODUTO SET CODIGO2 = NULL, CODPADRAO = NULL, NOME2 = NULL WHERE ESTACAO = ? AND ITEM = ?"),
                {m_estacao, item});
    t.commit();
}

// Changes an item's quantity, for instance when the supplier sells by the box and the stock counts
// units. The total is kept and the unit value follows from it.
void Importacao::MudaQuantidade(int item, const QString& quantidade)
{
    bool ok = false;
    QString t = quantidade.trimmed();
    // Takes the number in Brazilian notation: dots are thousands separators and go first, then the
    // comma becomes the decimal point. "1.234,5" turns into "1234.5". In the other order, the new
    // decimal point would be removed as well.
    t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    const double q = t.toDouble(&ok);
    // Zero must be refused, because the quantity is the divisor in the update below.
    if (!ok || q <= 0) throw RecusaImportacao(QStringLiteral("Informe uma quantidade maior que zero!"));
    // The text is bound and cast by the database, and the double above serves only for the check.
    // With a total of 100.00 and a new quantity of 4, the unit value becomes 25.
    executa(QStringLiteral("UPDATE ENS_XML_PRODUTO SET QUANTIDADE = CAST(? AS NUMERIC(15,5)), "
                           "VALORPRODUTO = VALORTOTAL / CAST(? AS NUMERIC(15,5)) WHERE ESTACAO = ? AND ITEM = ?"),
            {t, t, m_estacao, item});
}

// Discards the station's import without generating a note. Supplier records and remembered codes
// are not touched.
void Importacao::Limpa()
{
    Transacao t(dmSYS->SQLConn);
    for (const char* tabela : {"ENS_XML_PRODUTO", "ENS_XML_CFOP", "ENS_XML_NF"})
        executa(QStringLiteral("DELETE FROM %1 WHERE ESTACAO = ?").arg(QLatin1String(tabela)), {m_estacao});
    t.commit();
}

// --- generating the invoice ----------------------------------------------------------------------

int Importacao::NotaExistente() const
{
    const Cabecalho c = cabecalho();
    if (c.idCliFor <= 0) return 0;
    QSqlQuery q = executa(QStringLiteral("SELECT FIRST 1 ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE NUMERO = ? AND ID_CLIFOR = ? AND STATUS IS NULL"),
                          {QString::number(c.numeroNF), c.idCliFor});
    return q.next() ? q.value(0).toInt() : 0;
}

// Rebuilds the list of the note's CFOPs with their entry CFOPs and sets the arrival date.
// VerificaGeracao and Gera read that list, so this has to run after Le and before them.
void Importacao::Prepara(const QDate& entrada)
{
    Transacao t(dmSYS->SQLConn);
    executa(QStringLiteral("DELETE FROM ENS_XML_CFOP WHERE ESTACAO = ?"), {m_estacao});
    // Each CFOP of the items is looked up in ENS_CFOP, whose CODCFOP2 gives the entry CFOP; the
    // lowest CODCFOP with a positive one is used. Where none is found, CODCFOP stays NULL and
    // VerificaGeracao refuses the note.
    executa(QStringLiteral("INSERT INTO ENS_XML_CFOP (ESTACAO, CFOP, NATUREZA, CODCFOP) "
                           "SELECT P.ESTACAO, LEFT(TRIM(P.CFOP), 4), "
                           "(SELECT FIRST 1 LEFT(C.NATUREZA, 60) FROM ENS_CFOP C WHERE TRIM(C.CFOP) = TRIM(P.CFOP) ORDER BY C.CODCFOP), "
                           "(SELECT FIRST 1 C.CODCFOP2 FROM ENS_CFOP C WHERE TRIM(C.CFOP) = TRIM(P.CFOP) AND C.CODCFOP2 > 0 ORDER BY C.CODCFOP) "
                           "FROM ENS_XML_PRODUTO P WHERE P.ESTACAO = ? AND TRIM(P.CFOP) <> '' GROUP BY P.ESTACAO, P.CFOP"),
            {m_estacao});
    executa(QStringLiteral("UPDATE ENS_XML_NF SET DTMOVIMENTO = ? WHERE ESTACAO = ?"), {dataOuNula(entrada), m_estacao});
    t.commit();
}

// Sets the arrival date. The same day as the issue is accepted, and an invalid date clears the
// column.
void Importacao::DefineEntrada(const QDate& entrada)
{
    const Cabecalho c = cabecalho();
    if (entrada.isValid() && c.emissao.isValid() && entrada < c.emissao) {
        // The stored date is cleared before the refusal, so an earlier valid date does not remain
        // behind the one the user just typed.
        executa(QStringLiteral("UPDATE ENS_XML_NF SET DTMOVIMENTO = NULL WHERE ESTACAO = ?"), {m_estacao});
        throw RecusaImportacao(QStringLiteral("Dt.Chegada menor que Dt.Emissão da NF!"));
    }
    executa(QStringLiteral("UPDATE ENS_XML_NF SET DTMOVIMENTO = ? WHERE ESTACAO = ?"), {dataOuNula(entrada), m_estacao});
}

// Returns the first reason why the note cannot be generated, or an empty string when it can. It
// changes nothing, so the screen may ask before calling Gera.
QString Importacao::VerificaGeracao(int centroCusto) const
{
    const Cabecalho c = cabecalho();
    if (c.idCliFor <= 0) return QStringLiteral("Fornecedor ainda não foi cadastrado!");
    if (executa(QStringLiteral("SELECT 1 FROM ENS_XML_CFOP WHERE ESTACAO = ? AND (CODCFOP IS NULL OR CODCFOP <= 0)"), {m_estacao}).next())
        return QStringLiteral("A NF possui CFOP de Entrada Inválido!");
    // One unassociated item is enough to refuse the whole note, because Gera writes a line for
    // each item and needs its product.
    if (executa(QStringLiteral("SELECT 1 FROM ENS_XML_PRODUTO WHERE ESTACAO = ? AND (CODIGO2 IS NULL OR CODIGO2 <= 0)"), {m_estacao}).next())
        return QStringLiteral("Existem produtos que ainda não foram associados!");
    if (!c.entrada.isValid())
        return QStringLiteral("Preencha a data de entrada da mercadoria!\rEsta informação é importante para efeitos contábeis!\r"
                              "Na dúvida entre em contato!");
    if (centroCusto <= 0) return QStringLiteral("Preencha o Centro de Custo!");
    return QString();
}

// The three code types must be configured because Gera files the NCM, CEST and GTIN of the items
// under them. Returns the first one missing, or an empty string.
QString Importacao::VerificaParametros()
{
    if (parametroInteiro("ES_CODIGO_NCM") <= 0) return QStringLiteral("Configure o tipo de código NCM");
    if (parametroInteiro("ES_CODIGO_CEST") <= 0) return QStringLiteral("Configure o tipo de código CEST");
    if (parametroInteiro("ES_CODIGO_GTIN") <= 0) return QStringLiteral("Configure o tipo de código GTIN");
    return QString();
}

// Turns the station's working rows into an incoming movement and returns its id. The order follows
// the references: movement, fiscal note, then for each item its codes, CST, rate and line. Both
// checks run again here, before anything is written, so a caller that skipped them gets the
// refusal.
int Importacao::Gera(int centroCusto)
{
    const QString recusa = VerificaGeracao(centroCusto);
    if (!recusa.isEmpty()) throw RecusaImportacao(recusa);
    const QString parametros = VerificaParametros();
    if (!parametros.isEmpty()) throw RecusaImportacao(parametros);
    // Settings and the server clock first, each read on its own.
    const int tipoNota = parametroInteiro("ES_TIPONOTA_XML");
    const bool atualizaCusto = PegaParametro(QStringLiteral("ES_ATU_CUSTO")).Ligado();
    const int tipoNcm = parametroInteiro("ES_CODIGO_NCM");
    const int tipoCest = parametroInteiro("ES_CODIGO_CEST");
    const int tipoGtin = parametroInteiro("ES_CODIGO_GTIN");
    const bool ncmDoXml = PegaParametro(QStringLiteral("ES_NCM_XML_IMP")).Ligado();
    const bool grade = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    // Date and time are read once, so the movement and all its lines carry the same moment.
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();

    Transacao t(dmSYS->SQLConn);
    QSqlQuery h = executa(QStringLiteral("SELECT * FROM ENS_XML_NF WHERE ESTACAO = ?"), {m_estacao});
    if (!h.next()) throw RecusaImportacao(QStringLiteral("Leia primeiro o XML da nota do fornecedor!"));
    auto cab = [&](const char* c) { return h.value(QLatin1String(c)); };
    const QString chave = cab("CHAVE").toString().trimmed();
    // Le made this check too, but another station may have generated the same note since then. It
    // is repeated inside the transaction, just before writing.
    if (!chave.isEmpty() &&
        executa(QStringLiteral("SELECT 1 FROM ENS_NOTAFISCAL N JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = N.ID_MOVIMENTO "
                               "WHERE N.CHAVE = ? AND M.TIPO = '2' AND (M.STATUS IS NULL OR M.STATUS <> 'E')"),
                {chave})
            .next())
        throw RecusaImportacao(QStringLiteral("Esta NF-e já foi importada!\r\nChave: ") + chave);

    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    const QDate entrada = cab("DTMOVIMENTO").toDate();
    // Type '2' marks the movement as incoming, the same value that the duplicate checks and
    // LocalizaProduto filter on. The number is stored as text, and NotaExistente compares it in
    // that form.
    executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, DTCADASTRO, DTEMISSAO, DTENTRADA, NUMERO, ID_CLIFOR, "
                           "VALORMERCADORIAS, VALORDESCONTO, VALORNOTA, DT_INC_ALT, HR_INC_ALT) VALUES (?, '2', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, chaveOuNula(tipoNota), hoje, cab("DTEMISSAO"), entrada, QString::number(cab("NUMERONF").toInt()).left(10),
             cab("ID_CLIFOR"), cab("VALORMERCADORIAS"), cab("VALORDESCONTO"), cab("VALORNOTA"), hoje, agora});

    // The header's CFOP is the entry CFOP of the exit CFOP that carries most of the goods.
    QSqlQuery cf = executa(QStringLiteral("SELECT C.CODCFOP FROM ENS_XML_CFOP C WHERE C.ESTACAO = ? ORDER BY "
                                          "(SELECT SUM(P.VALORTOTAL) FROM ENS_XML_PRODUTO P WHERE P.ESTACAO = C.ESTACAO AND "
                                          "LEFT(TRIM(P.CFOP), 4) = C.CFOP) DESC NULLS LAST, C.CFOP"),
                           {m_estacao});
    // Only the first row counts. With 900.00 of goods under 5102 and 100.00 under 5405, the header
    // gets the entry CFOP of 5102; on equal sums the lower CFOP wins.
    const int cfopNota = cf.next() ? cf.value(0).toInt() : 0;
    QSqlQuery mod = executa(QStringLiteral("SELECT FIRST 1 CODMODELONF FROM ENS_MODELONF WHERE TRIM(IDENTIFICADOR) = ? ORDER BY CODMODELONF"),
                            {cab("MODELO").toString().trimmed()});
    const int modelo = mod.next() ? mod.value(0).toInt() : 0;
    // An empty column reads as 0.
    const int modalidade = cab("MODALIDADE_FRETE").toString().trimmed().toInt();
    // Freight types 1 and 2 are kept and everything else becomes 2, so a file code of 9, held as
    // "0", is stored as 2. ALTERARPRECOS is 0 when ES_ATU_CUSTO is on and 1 when it is off.
    executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCENTROCUSTO, CODMODELONF, CODCFOP, SERIE, CODTIPOFRETE, VALORSEGURO, "
                           "VALORST, VALORFRETE, VALOROUTRASDESP, BASECALCICM, VALORICM, BASECALCST, VALORIPI, VALORFRETEFORANOTA, "
                           "VALORSTFORANOTA, BASECALCULOISS, ALTERARPRECOS, CHAVE, LEITURA_XML) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, 'S')"),
            {id, chaveOuNula(centroCusto), chaveOuNula(modelo), chaveOuNula(cfopNota), textoOuNulo(cab("SERIE").toString().trimmed(), 3),
             modalidade == 1 || modalidade == 2 ? modalidade : 2, cab("VALORSEGURO"), cab("VALORST"), cab("VALORFRETE"),
             cab("VALOROUTRASDESP"), cab("BASECALCICM"), cab("VALORICM"), cab("BASECALCST"), cab("VALORIPI"), atualizaCusto ? 0 : 1,
             textoOuNulo(chave, 100)});

    // Codes of the products: updated, or added when the product has none of the type.
    ComandoPreparado achaCodigo(dmSYS->SQLConn,
                                QStringLiteral("SELECT MIN(CODMERCADORIA) FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? "
                                        "AND CODTIPOCODIGOMERCADORIA = ?"));
    ComandoPreparado mudaCodigo(dmSYS->SQLConn, QStringLiteral("UPDATE EST_CODIGOMERCADORIA SET CODIGO = ? WHERE CODMERCADORIA = ?"));
    ComandoPreparado novoCodigo(dmSYS->SQLConn,
                                QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO, "
                                        "PREFIXO, SUFIXO) VALUES (?, ?, ?, ?, '', '')"));
    // MIN always returns one row, with NULL when the product has no code of this type; that reads
    // as 0 and leads to the insert. With several codes of the type, the one with the lowest
    // CODMERCADORIA is overwritten and the others stay.
    auto gravaCodigo = [&](int produto, int tipo, const QString& codigo) {
        QSqlQuery& q = achaCodigo.executa({produto, tipo});
        const int existente = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        if (existente > 0) mudaCodigo.executa({codigo.left(30), existente});
        else novoCodigo.executa({dmSYS->NovoCodigo(QStringLiteral("CODMERCADORIA")), produto, tipo, codigo.left(30)});
    };
    // Remembers the CSTs already known to be registered, so that each is checked once per note and
    // not once per item.
    QHash<QString, bool> csts;
    QHash<QString, int> aliquotas;
    // Returns the code of an ICMS rate, registering the rate if needed. A NULL rate counts as 0.
    // Results are kept by the rate's text, so the items that share a rate cost one query.
    auto aliquota = [&](const QVariant& taxa) {
        const QString chaveTaxa = taxa.isNull() ? QStringLiteral("0") : taxa.toString();
        if (aliquotas.contains(chaveTaxa)) return aliquotas.value(chaveTaxa);
        const QVariant valor = taxa.isNull() ? QVariant(0) : taxa;
        QSqlQuery q = executa(QStringLiteral("SELECT FIRST 1 CODALIQUOTA FROM EST_ALIQUOTA WHERE ALIQUOTA = CAST(? AS NUMERIC(15,2)) "
                                             "ORDER BY CODALIQUOTA"),
                              {valor});
        int cod = q.next() ? q.value(0).toInt() : 0;
        // A new rate gets a readable name with a decimal comma: 18 is registered as "ALIQUOTA
        // 18,00%".
        if (cod <= 0) {
            cod = dmSYS->NovoCodigo(QStringLiteral("CODALIQUOTA"));
            QString nome = QString::number(valor.toDouble(), 'f', 2);
            nome.replace(QLatin1Char('.'), QLatin1Char(','));
            executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (?, ?, CAST(? AS NUMERIC(15,2)))"),
                    {cod, (QStringLiteral("ALIQUOTA ") + nome + QLatin1Char('%')).left(30), valor});
        }
        aliquotas.insert(chaveTaxa, cod);
        return cod;
    };

    ComandoPreparado insereItem(dmSYS->SQLConn,
                                QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, "
                                        "VALORTOTAL, VALORMERCADORIA, VALORIPI, PERCENTUALIPI, BASEST, VALORST, BASEICMS, ALIQUOTAICMS, "
                                        "VALORICMS, ALIQUOTAST, DESCONTO, DTMOVIMENTO, VOUTRO, CODCST, CODALIQUOTA, CODIGOXML, CODCFOP, TIPO, "
                                        "DTLANCAMENTO, HRLANCAMENTO) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'M', ?, ?)"));
    // Both expressions use the quantity from before the update, as SQL prescribes, so the added
    // quantity appears in each. A line of 2 at 10.00 that receives 3 more becomes 5 with a total
    // of 50.00. The quantity is therefore bound twice.
    ComandoPreparado somaItem(dmSYS->SQLConn,
                              QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = QUANTIDADE + CAST(? AS NUMERIC(15,5)), "
                                      "VALORTOTAL = (QUANTIDADE + CAST(? AS NUMERIC(15,5))) * VALORMERCADORIA WHERE ID_ITENSMOVIMENTO = ?"));
    // The line written for each product, so that a later item of the same product can be added to
    // it.
    QHash<int, int> itemDoProduto;

    // The left join keeps an item whose CFOP has no row in ENS_XML_CFOP; its line then gets a NULL
    // CFOP. The order by item keeps the lines in the sequence of the supplier's note.
    QSqlQuery p = executa(QStringLiteral("SELECT P.*, C.CODCFOP AS CFOPENTRADA FROM ENS_XML_PRODUTO P "
                                         "LEFT JOIN ENS_XML_CFOP C ON C.ESTACAO = P.ESTACAO AND C.CFOP = LEFT(TRIM(P.CFOP), 4) "
                                         "WHERE P.ESTACAO = ? ORDER BY P.ITEM"),
                          {m_estacao});
    // Columns by position: asking the driver for a column by name describes the statement again.
    QHash<QString, int> coluna;
    const QSqlRecord r = p.record();
    // Names are stored in capitals, so v() must be given them in capitals. An unknown name gives
    // position -1, for which Qt returns an invalid value.
    for (int c = 0; c < r.count(); ++c) coluna.insert(r.fieldName(c).toUpper(), c);
    while (p.next()) {
        auto v = [&](const char* c) { return p.value(coluna.value(QLatin1String(c), -1)); };
        const int produto = v("CODIGO2").toInt();
        const QString ncm = v("NCM").toString().trimmed();
        const QString cest = v("CEST").toString().trimmed();
        const QString ean = v("EAN").toString().trimmed();
        // The product's NCM is replaced by the supplier's only when ES_NCM_XML_IMP is on. CEST and
        // GTIN need no such setting and are written whenever the file brings a usable one.
        if (!ncm.isEmpty() && ncmDoXml) gravaCodigo(produto, tipoNcm, ncm);
        if (!cest.isEmpty()) gravaCodigo(produto, tipoCest, cest);
        if (gtinValido(ean)) gravaCodigo(produto, tipoGtin, ean);
        const QString cst = v("CST").toString().trimmed();
        if (!cst.isEmpty() && !csts.contains(cst)) {
            // An unknown CST is registered by its code alone, before the item line that refers to
            // it is inserted.
            if (!executa(QStringLiteral("SELECT 1 FROM EST_CST WHERE CODCST = ?"), {cst}).next())
                executa(QStringLiteral("INSERT INTO EST_CST (CODCST) VALUES (?)"), {cst});
            csts.insert(cst, true);
        }
        const int codAliquota = aliquota(v("ALIQUOTAICMS"));
        const int cfop = v("CFOPENTRADA").toInt();
        // With grade on, a product that comes again does not get a second line: its quantity goes
        // into the first one. With grade off, each item has its own line. The codes and the CST
        // were already handled above in both cases.
        if (grade && itemDoProduto.contains(produto)) {
            somaItem.executa({v("QUANTIDADE"), v("QUANTIDADE"), itemDoProduto.value(produto)});
            continue;
        }
        const int idItem = dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
        // CODIGOXML keeps the supplier's own item code. LocalizaProduto searches it first, so the
        // next note from this supplier finds the product through this line.
        insereItem.executa({idItem, id, produto, v("QUANTIDADE"), v("VALORTOTAL"), v("VALORPRODUTO"), v("VALORIPI"), v("ALIQUOTAIPI"),
                         v("BASEST"), v("VALORST"), v("BASEICMS"), v("ALIQUOTAICMS"), v("VALORICMS"), v("ALIQUOTAST"), v("DESCONTO"),
                         entrada, v("VOUTRO"), textoOuNulo(cst, 3), chaveOuNula(codAliquota), textoOuNulo(v("CODIGO").toString().trimmed(), 60),
                         chaveOuNula(cfop), hoje, agora});
        itemDoProduto.insert(produto, idItem);
    }
    // The working rows go in the same transaction as the new note: either the note exists and the
    // import is gone, or the import remains to be tried again.
    for (const char* tabela : {"ENS_XML_PRODUTO", "ENS_XML_CFOP", "ENS_XML_NF"})
        executa(QStringLiteral("DELETE FROM %1 WHERE ESTACAO = ?").arg(QLatin1String(tabela)), {m_estacao});
    t.commit();
    return id;
}

} // namespace ImportacaoXML
