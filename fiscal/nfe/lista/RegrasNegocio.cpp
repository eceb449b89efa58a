/*
 * Checks a complete NF-e or NFC-e against tables of rejection rules and returns the messages of
 * those that fail as one text. ErrosRegrasNegocio fills one Caso, which each rule reads, and hands
 * it to executa table by table: common header, model-specific header, XML authorisations, the item
 * table once per item, totals, payments. The item loop also adds up the sums and sets the flags
 * that the totals rules compare with the declared values, so the totals table must run after it.
 * Nothing stops at the first failure. ConfereChaveAcesso, which compares the access key with the
 * document's fields, serves one of the header rules and can be called on its own.
 */
#include "fiscal/nfe/lista/RegrasNegocio.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/NFe.h"

#include <cmath>

namespace nfe {

namespace {

// ---- what a check reads ----

// Sums of the items that take part in the total (indTot "1").
struct Somas {
    // These fields start at zero and grow only in soma(Caso&, ...). A new total needs three
    // changes together: a field here, an addition there and a comparing row in kTotais. Without
    // the addition the sum stays at zero and the row would reject any document that declares a
    // value.
    Currency vTotTrib, vBC, vICMS, vICMSDeson, vBCST, vICMSST, vFCP, vFCPST, vFCPSTRet;
    Currency vFrete, vSeg, vDesc, vOutro, vII, vIPI, vPIS, vCOFINS, vBCISSQN, vIPIDevol, vProd;
};

// Working state of one run, passed to the rules as const so that a rule can read but not alter it.
// It keeps references to the document and the environment, so both must outlive it. The sums and
// the three flags are complete only after the last item has been visited; a rule that needs them
// belongs in kTotais or kPagamentos, not in kItem.
struct Caso {
    const TNFe& n;
    const AmbienteRegras& amb;
    Somas s;
    bool veiculo = false;       // some item is a vehicle sold by direct billing
    bool importacao = false;    // some item's CFOP begins with "3"
    bool combustivel = false;   // some fuel item is consumed in another state (layout 4.00 on)
    // Null outside the item loop. executa also uses it to decide whether a message gets an item
    // number.
    const TDetCollectionItem* det = nullptr;   // the item being checked
    // Moved by executa while it walks a list and put back to 0 afterwards; the rules themselves
    // only read it.
    int entrada = 0;            // the entry of the list being checked (per-entry rules)

    const TIde& ide() const { return n.ide; }
    // This accessor and imp() dereference det with no check, so only rows run inside the item loop
    // may call them. A document-wide row that did so would follow a null pointer.
    const TProd& prod() const { return det->Prod; }
    const TImposto& imp() const { return det->Imposto; }
    bool nfce() const { return n.ide.modelo == 65; }
    bool nfe() const { return n.ide.modelo == 55; }
    // The layout version in hundredths (310, 400), so that comparisons are exact.
    int versao() const { return int(std::lround(n.infNFe.GetVersao() * 100)); }
    // Rules introduced with layout 4.00 test this first and so stay silent for 3.10. Row 768 uses
    // the opposite test to forbid in 3.10 the payment group that row 769 demands from 4.00 on.
    bool v400() const { return versao() >= 400; }
    // The codes are compared as the text written in the XML rather than as enumerators, so the
    // literals in the rules match the layout's own values, such as "1", "6" or "9".
    QString tpEmis() const { return TipoEmissaoParaTexto(n.ide.tpEmis); }
    QString indPres() const { return PresencaCompradorParaTexto(n.ide.indPres); }
    QString finNFe() const { return FinalidadeEmissaoParaTexto(n.ide.finNFe); }
    QString idDest() const { return DestinoOperacaoParaTexto(n.ide.idDest); }
    // Narrows the invoice, change and payment-total checks to finalities "1" and "2"; a return,
    // finality "4", therefore skips them and meets row 871 instead.
    bool normalOuComplementar() const { return finNFe() == QLatin1String("1") || finNFe() == QLatin1String("2"); }
    // The five accessors from here on index with entrada and do no range check. They are valid
    // only in a row whose Escopo names the same list, because executa then keeps entrada below
    // that list's count. The two that read det need the item loop as well.
    const TDupCollectionItem& dup() const { return n.cobr.dup[entrada]; }
    const TRastroCollectionItem& rastro() const { return det->Prod.rastro[entrada]; }
    const TmedCollectionItem& med() const { return det->Prod.med[entrada]; }
    const TpagCollectionItem& pag() const { return n.pag[entrada]; }
    const TautXMLCollectionItem& aut() const { return n.autXML[entrada]; }
};

// Text made only of blanks counts as missing, which is stricter than the plain isEmpty() some rows
// use: "  " is absent here but present there.
bool vazio(const QString& s) { return s.trimmed().isEmpty(); }
// Exact comparison, without trimming or change of case: em("6", {"6", "7"}) is true, while "06" or
// an empty code matches none of the lists used below.
bool em(const QString& codigo, std::initializer_list<const char*> codigos)
{
    for (const char* c : codigos)
        if (codigo == QLatin1String(c)) return true;
    return false;
}
// The first two digits of a municipal code: its state's IBGE code.
int ufDoMunicipio(int codigo) { return QString::number(codigo).left(2).toInt(); }
// Length left after SoNumeros, which lets the rules choose between the two document checks without
// regard to punctuation: 11 or fewer goes to ValidarCPF, 14 goes to ValidarCNPJ. An empty document
// gives 0, so rows that accept a missing one must test for that themselves.
int digitos(const QString& documento) { return int(SoNumeros(documento.trimmed()).size()); }
// The literal "SEM GTIN" is an explicit statement that the product has no code, so it counts as
// absent here although the field is filled. Row 889 tests vazio instead and accepts it. With cEAN
// "SEM GTIN" and a real cEANTrib, 889 passes and 886 rejects.
bool comGTIN(const QString& gtin) { return !vazio(gtin) && gtin.trimmed() != QLatin1String("SEM GTIN"); }
bool semGTIN(const QString& gtin) { return !comGTIN(gtin); }
// ValidarGTIN and ValidarPrefixoGTIN answer with a text, and an empty text means no objection,
// hence the negated isEmpty(). The rows call these two only after comGTIN, so "SEM GTIN" never
// reaches the validators.
bool gtinInvalido(const QString& gtin) { return !ValidarGTIN(gtin.trimmed()).isEmpty(); }
bool prefixoGTINInvalido(const QString& gtin) { return !ValidarPrefixoGTIN(gtin.trimmed()).isEmpty(); }
// Strictly above zero: a zero or negative amount counts as not informed in the rules built on this
// helper.
bool positivo(Currency v) { return v > Currency(); }
// Shares its name with the function further down that adds an item to the Caso; the argument list
// selects which one is called. The default Currency is the zero from which it starts.
Currency soma(std::initializer_list<Currency> valores)
{
    Currency t;
    for (Currency v : valores) t += v;
    return t;
}
bool algumPositivo(std::initializer_list<Currency> valores)
{
    for (Currency v : valores)
        if (positivo(v)) return true;
    return false;
}
// Used to ask whether a group of the document is present at all, since an unused group still
// exists in memory with blank fields.
bool algumPreenchido(std::initializer_list<QString> textos)
{
    for (const QString& t : textos)
        if (!vazio(t)) return true;
    return false;
}
// Pickup or delivery place whose municipality must be the foreign one / hold a right check digit /
// belong to its state.
bool municipioExterior(const TLocal& l) { return l.UF == QLatin1String("EX") && l.cMun != 9999999; }
// The name must be filled for the check to run, so a pickup or delivery place that was left blank
// is not reported as having a wrong code.
bool municipioDigito(const TLocal& l) { return l.UF != QLatin1String("EX") && !vazio(l.xMun) && !ValidarMunicipio(l.cMun); }
// A foreign place ("EX", municipality 9999999) has no state code to compare with.
bool municipioDeOutraUF(const TLocal& l)
{
    // A blank state or a code of zero means there is nothing to compare. Otherwise the code's
    // first two digits must be those of the state: "SP" is 35, so 3550308 agrees, while 3304557
    // gives 33 and is rejected.
    return !vazio(l.UF) && l.UF != QLatin1String("EX") && l.cMun > 0 && ufDoMunicipio(l.cMun) != UFParaCUF(l.UF);
}

// Equal moments are accepted. A date left at 0 is earlier than any real reference, so row 558
// passes when no contingency date was given.
bool dataPosterior(TDateTime data, TDateTime referencia) { return data > referencia; }

// Dates are day counts with the time of day as a fraction, so their differences are in days and
// the limits are too. Ten minutes is 10 / 1440, about 0.0069. A note issued 30 days and one hour
// ago exceeds kTrintaDias, one issued exactly 30 days ago does not.
constexpr double kTrintaDias = 30;
constexpr double kDezMinutos = 10.0 / (24 * 60);

// States without off-line contingency for the NFC-e, and without NFC-e home delivery (none).
const QStringList& ufsSemContingenciaOffLine()
{
    // Built on the first call and returned by reference afterwards. Row 712 looks up the issuer's
    // state here as it is written in the address, so entries must be the two-letter codes in
    // capitals.
    static const QStringList l{QStringLiteral("SP")};
    return l;
}
const QStringList& ufsSemEntregaDomicilio()
{
    static const QStringList l{QStringLiteral("XX")};
    return l;
}
// CFOPs an NFC-e may carry.
const QStringList& cfopsNFCe()
{
    // Entries hold digits only, because row 725 passes the item's CFOP through SoNumeros before
    // looking it up: "5.102" is searched as "5102".
    static const QStringList l{QStringLiteral("5101"), QStringLiteral("5102"), QStringLiteral("5103"), QStringLiteral("5104"),
                               QStringLiteral("5115"), QStringLiteral("5405"), QStringLiteral("5656"), QStringLiteral("5667"),
                               QStringLiteral("5933")};
    return l;
}

// ---- the table ----

// Rules checked once per document, once per item, or once per entry of one of the lists (the
// consecutive rows of one list run together for each entry, entry after entry).
enum class Escopo { Documento, Item, Rastro, Medicamento, Duplicata, Pagamento, AutXML };

// One row of a table. The order of rows is the order of messages in the result, and neighbouring
// rows of the same Escopo form a run, so moving a row can change how messages of a list are
// interleaved.
struct Regra {
    int codigo;
    Escopo escopo;
    // UTF-8 text copied into the result as it stands. Rows run inside the item loop must end it
    // with "[nItem: ", since executa then appends the number and the closing bracket.
    const char* mensagem;
    // Returns true when the document breaks the rule. It is a plain function pointer, so the
    // lambdas cannot capture anything; whatever a rule needs has to come through the Caso.
    bool (*rejeita)(const Caso&);
};

using C = const Caso&;

// Applied whatever the model, before the tables of model 65 or 55. Rows about optional data first
// test that it is present, so absence is reported only by the rows that demand it, such as 229 and
// 557.
const Regra kCabecalho[] = {
    {701, Escopo::Documento, "701-Rejeição: Versão inválida", [](C c) { return c.versao() < 310; }},
    {502, Escopo::Documento, "502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes",
     [](C c) { return !ConfereChaveAcesso(c.n); }},
    {897, Escopo::Documento, "897-Rejeição: Código numérico em formato inválido ", [](C c) { return !ValidarCodigoDFe(c.ide().cNF, c.ide().nNF); }},
    {226, Escopo::Documento, "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora",
     [](C c) { return ufDoMunicipio(c.n.Emit.enderEmit.cMun) != c.amb.codigoUF; }},
    {703, Escopo::Documento, "703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento",
     [](C c) { return dataPosterior(c.ide().dEmi, c.amb.agora); }},
    {228, Escopo::Documento, "228-Rejeição: Data de Emissão muito atrasada", [](C c) { return c.amb.agora - c.ide().dEmi > kTrintaDias; }},
    {253, Escopo::Documento, "253-Rejeição: Digito Verificador da chave de acesso composta inválida",
     [](C c) { return !ValidarChave(c.n.infNFe.ID); }},
    {270, Escopo::Documento, "270-Rejeição: Código Município do Fato Gerador: dígito inválido", [](C c) { return !ValidarMunicipio(c.ide().cMunFG); }},
    {271, Escopo::Documento, "271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente",
     [](C c) { return ufDoMunicipio(c.ide().cMunFG) != UFParaCUF(c.n.Emit.enderEmit.UF); }},
    {570, Escopo::Documento, "570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC",
     [](C c) { return em(c.tpEmis(), {"3", "6", "7"}) && c.amb.formaEmissao == TTipoEmissao::teNormal; }},
    {571, Escopo::Documento, "571-Rejeição: Tipo de Emissão informado diferente de 3 para contingência SCAN",
     [](C c) { return c.tpEmis() != QLatin1String("3") && c.amb.formaEmissao == TTipoEmissao::teSCAN; }},
    {713, Escopo::Documento, "713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada",
     [](C c) {
         // Either of the two SVC codes is accepted in either SVC; the row only makes sure that an
         // SVC code was used when the environment is set to one of them.
         return (c.amb.formaEmissao == TTipoEmissao::teSVCAN || c.amb.formaEmissao == TTipoEmissao::teSVCRS) && !em(c.tpEmis(), {"6", "7"});
     }},
    {252, Escopo::Documento,
     "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e difere do ambiente do Web Service)",
     [](C c) { return c.amb.ambiente != c.ide().tpAmb; }},
    {370, Escopo::Documento, "370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido",
     [](C c) { return em(ProcessoEmissaoParaTexto(c.ide().procEmi), {"1", "2"}) && c.tpEmis() != QLatin1String("1"); }},
    {556, Escopo::Documento, "556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal",
     [](C c) { return c.tpEmis() == QLatin1String("1") && (!c.ide().xJust.isEmpty() || c.ide().dhCont != 0); }},
    {557, Escopo::Documento, "557-A Justificativa de entrada em contingência deve ser informada",
     [](C c) { return em(c.tpEmis(), {"2", "5", "9"}) && c.ide().xJust.isEmpty(); }},
    {558, Escopo::Documento, "558-Rejeição: Data de entrada em contingência posterior a data de recebimento",
     [](C c) { return dataPosterior(c.ide().dhCont, c.amb.agora); }},
    {569, Escopo::Documento, "569-Rejeição: Data de entrada em contingência muito atrasada",
     [](C c) { return c.ide().dhCont > 0 && c.amb.agora - c.ide().dhCont > kTrintaDias; }},
    {207, Escopo::Documento, "207-Rejeição: CNPJ do emitente inválido", [](C c) { return !ValidarCNPJ(c.n.Emit.CNPJCPF); }},
    {272, Escopo::Documento, "272-Rejeição: Código Município do Emitente: dígito inválido",
     [](C c) { return !ValidarMunicipio(c.n.Emit.enderEmit.cMun); }},
    {273, Escopo::Documento, "273-Rejeição: Código Município do Emitente: difere da UF do emitente",
     [](C c) { return ufDoMunicipio(c.n.Emit.enderEmit.cMun) != UFParaCUF(c.n.Emit.enderEmit.UF); }},
    {229, Escopo::Documento, "229-Rejeição: IE do emitente não informada", [](C c) { return c.n.Emit.IE.isEmpty(); }},
    {209, Escopo::Documento, "209-Rejeição: IE do emitente inválida ", [](C c) { return !ValidarIE(c.n.Emit.IE, c.n.Emit.enderEmit.UF); }},
    {208, Escopo::Documento, "208-Rejeição: CNPJ do destinatário inválido",
     [](C c) { return digitos(c.n.dest.CNPJCPF) > 13 && !ValidarCNPJ(c.n.dest.CNPJCPF); }},
    {513, Escopo::Documento, "513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\"",
     [](C c) { return municipioExterior(c.n.retirada); }},
    {276, Escopo::Documento, "276-Rejeição: Código Município do Local de Retirada: dígito inválido", [](C c) { return municipioDigito(c.n.retirada); }},
    {277, Escopo::Documento, "277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada",
     [](C c) { return municipioDeOutraUF(c.n.retirada); }},
    {515, Escopo::Documento, "515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\"",
     [](C c) { return municipioExterior(c.n.entrega); }},
    {278, Escopo::Documento, "278-Rejeição: Código Município do Local de Entrega: dígito inválido", [](C c) { return municipioDigito(c.n.entrega); }},
    {279, Escopo::Documento, "279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega",
     [](C c) { return municipioDeOutraUF(c.n.entrega); }},
    {542, Escopo::Documento, "542-Rejeição: CNPJ do Transportador inválido",
     [](C c) {
         // A carrier without a document passes both this row and the next, as identifying it is
         // not mandatory here. A full 14-digit document is checked by this row and an 11-digit one
         // by row 543.
         const QString& d = c.n.transp.transporta.CNPJCPF;
         return !vazio(d) && digitos(d) > 13 && !ValidarCNPJ(d);
     }},
    {543, Escopo::Documento, "543-Rejeição: CPF do Transportador inválido",
     [](C c) {
         const QString& d = c.n.transp.transporta.CNPJCPF;
         return !vazio(d) && digitos(d) <= 11 && !ValidarCPF(d);
     }},
    {559, Escopo::Documento, "559-Rejeição: UF do Transportador não informada",
     [](C c) { return !vazio(c.n.transp.transporta.IE) && vazio(c.n.transp.transporta.UF); }},
    {544, Escopo::Documento, "544-Rejeição: IE do Transportador inválida",
     [](C c) { return !vazio(c.n.transp.transporta.IE) && !ValidarIE(c.n.transp.transporta.IE, c.n.transp.transporta.UF); }},
};

// Applied to model 65 only. Presence code "4", home delivery, reverses several rows: without it
// freight and carrier data are forbidden (753, 754), with it the carrier's document and name (786)
// and an address for the customer (787) become mandatory. Row 704 holds emission types "1", "3",
// "6" and "7" to the ten-minute limit; type "9", off-line contingency, is left out because such a
// note is sent later by nature.
const Regra kNFCe[] = {
    {704, Escopo::Documento, "704-Rejeição: NFC-e com Data-Hora de emissão atrasada",
     [](C c) { return c.ide().dEmi < c.amb.agora - kDezMinutos && em(c.tpEmis(), {"1", "3", "6", "7"}); }},
    {705, Escopo::Documento, "705-Rejeição: NFC-e com data de entrada/saída", [](C c) { return c.ide().dSaiEnt != 0; }},
    {706, Escopo::Documento, "706-Rejeição: NFC-e para operação de entrada", [](C c) { return TipoNFParaTexto(c.ide().tpNF) == QLatin1String("0"); }},
    {707, Escopo::Documento, "707-NFC-e para operação interestadual ou com o exterior", [](C c) { return c.idDest() != QLatin1String("1"); }},
    {709, Escopo::Documento, "709-Rejeição: NFC-e com formato de DANFE inválido",
     [](C c) { return !em(TipoImpressaoParaTexto(c.ide().tpImp), {"4", "5"}); }},
    {712, Escopo::Documento, "712-Rejeição: NF-e com contingência off-line",
     [](C c) { return c.tpEmis() == QLatin1String("9") && ufsSemContingenciaOffLine().contains(c.n.Emit.enderEmit.UF); }},
    {782, Escopo::Documento, "782-Rejeição: NFC-e não é autorizada pelo SCAN", [](C c) { return c.tpEmis() == QLatin1String("3"); }},
    {783, Escopo::Documento, "783-Rejeição: NFC-e não é autorizada pela SVC", [](C c) { return em(c.tpEmis(), {"6", "7"}); }},
    {715, Escopo::Documento, "715-Rejeição: Rejeição: NFC-e com finalidade inválida", [](C c) { return c.finNFe() != QLatin1String("1"); }},
    {716, Escopo::Documento, "716-Rejeição: NFC-e em operação não destinada a consumidor final",
     [](C c) { return ConsumidorFinalParaTexto(c.ide().indFinal) == QLatin1String("0"); }},
    {717, Escopo::Documento, "717-Rejeição: NFC-e em operação não presencial", [](C c) { return !em(c.indPres(), {"1", "4"}); }},
    {785, Escopo::Documento, "785-Rejeição: NFC-e com entrega a domicílio não permitida pela UF",
     [](C c) { return c.indPres() == QLatin1String("4") && ufsSemEntregaDomicilio().contains(c.n.Emit.enderEmit.UF); }},
    {708, Escopo::Documento, "708-Rejeição: NFC-e não pode referenciar documento fiscal", [](C c) { return c.ide().NFref.Count() > 0; }},
    {718, Escopo::Documento, "718-Rejeição: NFC-e não deve informar IE de Substituto Tributário", [](C c) { return !vazio(c.n.Emit.IEST); }},
    {787, Escopo::Documento, "787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário",
     [](C c) { return c.indPres() == QLatin1String("4") && vazio(c.n.entrega.xLgr) && vazio(c.n.dest.enderDest.xLgr); }},
    {789, Escopo::Documento, "789-Rejeição: NFC-e para destinatário contribuinte de ICMS",
     [](C c) { return c.n.TemDestinatario() && IndicadorIEDestParaTexto(c.n.dest.indIEDest) != QLatin1String("9"); }},
    {729, Escopo::Documento, "729-Rejeição: NFC-e com informação da IE do destinatário", [](C c) { return !vazio(c.n.dest.IE); }},
    {730, Escopo::Documento, "730-Rejeição: NFC-e com Inscrição Suframa", [](C c) { return !vazio(c.n.dest.ISUF); }},
    {753, Escopo::Documento, "753-Rejeição: NFC-e com Frete",
     [](C c) { return ModalidadeFreteParaTexto(c.n.transp.modFrete) != QLatin1String("9") && c.indPres() != QLatin1String("4"); }},
    {754, Escopo::Documento, "754-Rejeição: NFC-e com dados do Transportador",
     [](C c) {
         // One filled field is enough to count as carrier data, so a caller has to leave the whole
         // group blank and not just the document and name.
         const TTransporta& t = c.n.transp.transporta;
         return c.indPres() != QLatin1String("4") && algumPreenchido({t.CNPJCPF, t.xNome, t.IE, t.xEnder, t.xMun, t.UF});
     }},
    {786, Escopo::Documento, "786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador",
     [](C c) {
         return c.indPres() == QLatin1String("4") && (vazio(c.n.transp.transporta.CNPJCPF) || vazio(c.n.transp.transporta.xNome));
     }},
    {755, Escopo::Documento, "755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte",
     [](C c) {
         // The group has no presence flag, so it is inferred from its contents: an amount above
         // zero, a CFOP or a municipality code. Fields left at their defaults pass.
         const TretTransp& r = c.n.transp.retTransp;
         return algumPositivo({r.vServ, r.vBCRet, r.pICMSRet, r.vICMSRet}) || !vazio(r.CFOP) || r.cMunFG > 0;
     }},
    {756, Escopo::Documento, "756-Rejeição: NFC-e com dados do veículo de Transporte",
     [](C c) { return algumPreenchido({c.n.transp.veicTransp.placa, c.n.transp.veicTransp.UF, c.n.transp.veicTransp.RNTC}); }},
    {757, Escopo::Documento, "757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte", [](C c) { return c.n.transp.reboque.Count() > 0; }},
    {758, Escopo::Documento, "758-Rejeição: NFC-e com dados do Vagão de Transporte", [](C c) { return !vazio(c.n.transp.vagao); }},
    {759, Escopo::Documento, "759-Rejeição: NFC-e com dados da Balsa de Transporte", [](C c) { return !vazio(c.n.transp.balsa); }},
    {760, Escopo::Documento, "760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)",
     [](C c) {
         // A filled invoice number, a positive amount or a single instalment is enough to count as
         // billing data.
         const TFat& f = c.n.cobr.fat;
         return !vazio(f.nFat) || algumPositivo({f.vOrig, f.vDesc, f.vLiq}) || c.n.cobr.dup.Count() > 0;
     }},
    {769, Escopo::Documento, "769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento", [](C c) { return c.n.pag.isEmpty(); }},
    {762, Escopo::Documento, "762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)",
     [](C c) { return algumPreenchido({c.n.compra.xNEmp, c.n.compra.xPed, c.n.compra.xCont}); }},
    {763, Escopo::Documento, "763-Rejeição: NFC-e com dados de aquisição de Cana",
     [](C c) { return !vazio(c.n.cana.safra) || !vazio(c.n.cana.ref) || c.n.cana.forDia.Count() > 0 || c.n.cana.deduc.Count() > 0; }},
};

// Rows from 864 on apply from layout 4.00.
const Regra kNFe[] = {
    {504, Escopo::Documento, "504-Rejeição: Data de Entrada/Saída posterior ao permitido",
     [](C c) { return c.ide().dSaiEnt - c.amb.agora > kTrintaDias; }},
    {505, Escopo::Documento, "505-Rejeição: Data de Entrada/Saída anterior ao permitido",
     [](C c) { return c.ide().dSaiEnt != 0 && c.amb.agora - c.ide().dSaiEnt > kTrintaDias; }},
    {506, Escopo::Documento, "506-Rejeição: Data de Saída menor que a Data de Emissão",
     [](C c) { return c.ide().dSaiEnt != 0 && c.ide().dSaiEnt < c.ide().dEmi; }},
    {710, Escopo::Documento, "710-Rejeição: NF-e com formato de DANFE inválido",
     [](C c) { return em(TipoImpressaoParaTexto(c.ide().tpImp), {"4", "5"}); }},
    {711, Escopo::Documento, "711-Rejeição: NF-e com contingência off-line", [](C c) { return c.tpEmis() == QLatin1String("9"); }},
    {254, Escopo::Documento, "254-Rejeição: NF-e complementar não possui NF referenciada",
     [](C c) { return c.finNFe() == QLatin1String("2") && c.ide().NFref.isEmpty(); }},
    {255, Escopo::Documento, "255-Rejeição: NF-e complementar possui mais de uma NF referenciada",
     [](C c) { return c.finNFe() == QLatin1String("2") && c.ide().NFref.Count() > 1; }},
    {269, Escopo::Documento, "269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada",
     [](C c) {
         // Only a complementary note with exactly one reference is compared. None at all is
         // already reported by row 254 and more than one by row 255, and stopping here also keeps
         // the index [0] below valid.
         if (c.finNFe() != QLatin1String("2") || c.ide().NFref.Count() != 1) return false;
         const TNFrefCollectionItem& r = c.ide().NFref[0];
         const QString& emitente = c.n.Emit.CNPJCPF;
         // A reference fills one kind of data or the other, so an empty document on either side is
         // ignored rather than taken as a difference. The comparison is on the text as stored,
         // with no removal of punctuation.
         return (!r.RefNF.CNPJ.isEmpty() && r.RefNF.CNPJ != emitente) || (!r.RefNFP.CNPJCPF.isEmpty() && r.RefNFP.CNPJCPF != emitente);
     }},
    {678, Escopo::Documento, "678-Rejeição: NF referenciada com UF diferente da NF-e complementar",
     [](C c) {
         if (c.finNFe() != QLatin1String("2") || c.ide().NFref.Count() != 1) return false;
         const TNFrefCollectionItem& r = c.ide().NFref[0];
         const int uf = UFParaCUF(c.n.Emit.enderEmit.UF);
         // A number above zero tells which kind of reference is in use; the state of the unused
         // kind would otherwise be compared and rejected.
         return (r.RefNF.nNF > 0 && r.RefNF.cUF != uf) || (r.RefNFP.nNF > 0 && r.RefNFP.cUF != uf);
     }},
    {321, Escopo::Documento, "321-Rejeição: NF-e devolução não possui NF referenciada",
     [](C c) { return c.finNFe() == QLatin1String("4") && c.ide().NFref.isEmpty(); }},
    {794, Escopo::Documento, "794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio", [](C c) { return c.indPres() == QLatin1String("4"); }},
    {237, Escopo::Documento, "237-Rejeição: CPF do destinatário inválido",
     [](C c) {
         // Zero digits passes, since a recipient abroad may be identified by other means; the
         // obligation to inform a document is left to row 721, for interstate operations.
         const int d = digitos(c.n.dest.CNPJCPF);
         return d > 0 && d <= 11 && !ValidarCPF(c.n.dest.CNPJCPF);
     }},
    {721, Escopo::Documento, "721-Rejeição: Operação interestadual deve informar CNPJ ou CPF",
     [](C c) { return c.idDest() == QLatin1String("2") && vazio(c.n.dest.CNPJCPF); }},
    {723, Escopo::Documento, "723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final",
     [](C c) {
         // A foreign identification in an internal operation is accepted only when the buyer is
         // the final consumer, code "1".
         return c.idDest() == QLatin1String("1") && !vazio(c.n.dest.idEstrangeiro)
             && ConsumidorFinalParaTexto(c.ide().indFinal) != QLatin1String("1");
     }},
    {724, Escopo::Documento, "724-Rejeição: NF-e sem o nome do destinatário", [](C c) { return vazio(c.n.dest.xNome); }},
    {726, Escopo::Documento, "726-Rejeição: NF-e sem a informação de endereço do destinatário", [](C c) { return vazio(c.n.dest.enderDest.xLgr); }},
    {509, Escopo::Documento, "509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior",
     [](C c) { return c.n.dest.enderDest.UF == QLatin1String("EX") && c.n.dest.enderDest.cMun != 9999999; }},
    {727, Escopo::Documento, "727-Rejeição: Operação com Exterior e UF diferente de EX",
     [](C c) { return c.idDest() == QLatin1String("3") && c.n.dest.enderDest.UF != QLatin1String("EX"); }},
    {771, Escopo::Documento, "771-Rejeição: Operação Interestadual e UF de destino com EX",
     [](C c) { return c.idDest() == QLatin1String("2") && c.n.dest.enderDest.UF == QLatin1String("EX"); }},
    {773, Escopo::Documento, "773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial",
     [](C c) {
         // Presence code "1" is the exception: a buyer from another state who is served in person
         // still makes an internal operation.
         return c.idDest() == QLatin1String("1") && c.n.dest.enderDest.UF != c.n.Emit.enderEmit.UF && c.indPres() != QLatin1String("1");
     }},
    {790, Escopo::Documento, "790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS",
     [](C c) { return c.idDest() == QLatin1String("3") && IndicadorIEDestParaTexto(c.n.dest.indIEDest) != QLatin1String("9"); }},
    {769, Escopo::Documento, "769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento", [](C c) { return c.v400() && c.n.pag.isEmpty(); }},
    {768, Escopo::Documento, "768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento", [](C c) { return !c.v400() && !c.n.pag.isEmpty(); }},
    {864, Escopo::Documento,
     "864-Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF referenciada",
     [](C c) { return c.v400() && c.indPres() == QLatin1String("5") && c.ide().NFref.isEmpty(); }},
    {868, Escopo::Documento, "868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados",
     [](C c) {
         // Checked for destination "2", interstate, only. Either the vehicle's data or a single
         // trailer triggers it.
         const TveicTransp& v = c.n.transp.veicTransp;
         return c.v400() && c.idDest() == QLatin1String("2") && (algumPreenchido({v.placa, v.UF, v.RNTC}) || c.n.transp.reboque.Count() > 0);
     }},
    {895, Escopo::Documento, "895-Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura",
     [](C c) { return c.v400() && c.normalOuComplementar() && c.n.cobr.fat.vOrig < c.n.cobr.fat.vDesc; }},
    {896, Escopo::Documento, "896-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto",
     [](C c) {
         // With 100.00 original and 10.00 discount the net must be exactly 90.00. A note without
         // an invoice has the three at zero and passes, because 0 = 0 - 0.
         const TFat& f = c.n.cobr.fat;
         return c.v400() && c.normalOuComplementar() && f.vLiq != f.vOrig - f.vDesc;
     }},
    {857, Escopo::Duplicata, "857-Rejeição: Número da parcela inválido ou não informado",
     [](C c) { return c.v400() && c.normalOuComplementar() && c.dup().nDup.isEmpty(); }},
    {894, Escopo::Duplicata, "894-Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão",
     [](C c) { return c.v400() && c.dup().dVenc < std::floor(c.ide().dEmi); }},
    {867, Escopo::Duplicata, "867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela anterior",
     [](C c) {
         // The first instalment has no predecessor and is measured against the issue date, with
         // floor removing the time of day: issued at 45000.6, a due date of 45000 is accepted.
         // Later ones are measured against the entry just before, so equal dates pass and the list
         // must be in order of due date. A first instalment that is too early is reported by both
         // 894 and 867.
         const TDateTime anterior = c.entrada == 0 ? std::floor(c.ide().dEmi) : c.n.cobr.dup[c.entrada - 1].dVenc;
         return c.v400() && c.dup().dVenc < anterior;
     }},
    {872, Escopo::Documento, "872-Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura",
     [](C c) {
         // A note with no instalments has nothing to add up and is not checked.
         if (!c.v400() || c.n.cobr.dup.isEmpty()) return false;
         Currency parcelas;
         for (const TDupCollectionItem& d : c.n.cobr.dup) parcelas += d.vDup;
         const TFat& f = c.n.cobr.fat;
         return positivo(f.vLiq) ? f.vLiq > parcelas : parcelas < f.vOrig - f.vDesc;
     }},
};

// Applied whatever the model. The two rows split the entries at 11 digits, so each entry meets
// exactly one validator; an entry without digits goes to the CPF check.
const Regra kAutXML[] = {
    {325, Escopo::AutXML, "325-Rejeição: CPF autorizado para download inválido",
     [](C c) { return digitos(c.aut().CNPJCPF) <= 11 && !ValidarCPF(c.aut().CNPJCPF); }},
    {323, Escopo::AutXML, "323-Rejeição: CNPJ autorizado para download inválido",
     [](C c) { return digitos(c.aut().CNPJCPF) > 11 && !ValidarCNPJ(c.aut().CNPJCPF); }},
};

// Code compared with the item's cProdANP. Rows 856, 854 and 855 demand a starting value, the unit
// KG and percentages for this product, while 461 forbids the percentages for other products.
constexpr int kProdutoGLP = 210203001;

// Runs for each item of either model, so a row meant for only one of them must test nfce() or
// nfe() itself. Rows here see the current item but not the final sums or flags. The Rastro and
// Medicamento rows in the middle repeat for each entry of the item and are skipped when its list
// is empty.
const Regra kItem[] = {
    {777, Escopo::Item, "777-Rejeição: Obrigatória a informação do NCM completo [nItem: ",
     [](C c) {
         // The code "00" is let through as it is; otherwise at least eight characters are
         // required, so both an empty field and "0101" are rejected.
         const QString ncm = c.prod().NCM.trimmed();
         return ncm != QLatin1String("00") && ncm.size() < 8;
     }},
    {725, Escopo::Item, "725-Rejeição: NFC-e com CFOP inválido [nItem: ",
     [](C c) { return c.nfce() && !cfopsNFCe().contains(SoNumeros(c.prod().CFOP)); }},
    {774, Escopo::Item, "774-Rejeição: NFC-e com indicador de item não participante do total [nItem: ",
     [](C c) { return c.nfce() && IndicadorTotalParaTexto(c.prod().indTot) == QLatin1String("0"); }},
    {736, Escopo::Item, "736-Rejeição: NFC-e com grupo de Veículos novos [nItem: ", [](C c) { return c.nfce() && !c.prod().veicProd.chassi.isEmpty(); }},
    {737, Escopo::Item, "737-Rejeição: NFC-e com grupo de Medicamentos [nItem: ", [](C c) { return c.nfce() && c.prod().med.Count() > 0; }},
    {738, Escopo::Item, "738-Rejeição: NFC-e com grupo de Armamentos [nItem: ", [](C c) { return c.nfce() && c.prod().arma.Count() > 0; }},
    {348, Escopo::Item, "348-Rejeição: NFC-e com grupo RECOPI [nItem: ", [](C c) { return c.nfce() && !c.prod().nRECOPI.isEmpty(); }},
    {766, Escopo::Item, "766-Rejeição: NFC-e com CST 50-Suspensão [nItem: ", [](C c) { return c.nfce() && c.imp().ICMS.CST == TCSTICMS::cst50; }},
    {740, Escopo::Item, "740-Rejeição: NFC-e com CST 51-Diferimento [nItem: ", [](C c) { return c.nfce() && c.imp().ICMS.CST == TCSTICMS::cst51; }},
    {741, Escopo::Item, "741-Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: ",
     [](C c) { return c.nfce() && (c.imp().ICMS.CST == TCSTICMS::cstPart10 || c.imp().ICMS.CST == TCSTICMS::cstPart90); }},
    {742, Escopo::Item, "742-Rejeição: NFC-e com grupo do IPI [nItem: ",
     [](C c) {
         // Tests for non-zero rather than positive, so a negative amount also counts as an IPI
         // group.
         const TIPI& i = c.imp().IPI;
         return c.nfce() && (!i.cEnq.isEmpty() || !i.vBC.isZero() || !i.qUnid.isZero() || !i.vUnid.isZero() || !i.pIPI.isZero() || !i.vIPI.isZero());
     }},
    {743, Escopo::Item, "743-Rejeição: NFC-e com grupo do II [nItem: ",
     [](C c) {
         // A CFOP that begins with "3", an entry from abroad, is rejected here even when the
         // import tax amounts are all zero.
         const TII& i = c.imp().II;
         return c.nfce() && (algumPositivo({i.vBC, i.vDespAdu, i.vII, i.vIOF}) || c.prod().CFOP.startsWith(QLatin1Char('3')));
     }},
    {746, Escopo::Item, "746-Rejeição: NFC-e com grupo do PIS-ST [nItem: ",
     [](C c) {
         const TPISST& p = c.imp().PISST;
         return c.nfce() && algumPositivo({p.vBC, p.pPIS, p.qBCProd, p.vAliqProd, p.vPIS});
     }},
    {749, Escopo::Item, "749-Rejeição: NFC-e com grupo da COFINS-ST [nItem: ",
     [](C c) {
         const TCOFINSST& p = c.imp().COFINSST;
         return c.nfce() && algumPositivo({p.vBC, p.pCOFINS, p.qBCProd, p.vAliqProd, p.vCOFINS});
     }},
    {856, Escopo::Item, "856-Rejeição: Campo valor de partida não preenchido para produto GLP [nItem: ",
     [](C c) { return c.nfe() && c.v400() && c.prod().comb.cProdANP == kProdutoGLP && !positivo(c.prod().comb.vPart); }},
    {528, Escopo::Item, "528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: ",
     [](C c) {
         // Recalculates the tax for the four listed situations in notes of finality "1" only. With
         // a base of 100.00 and a rate of 18 the result is 18.00: a declared 18.01 differs by one
         // cent and passes, 18.02 is rejected.
         const TICMS& i = c.imp().ICMS;
         const bool tributada = i.CST == TCSTICMS::cst00 || i.CST == TCSTICMS::cst10 || i.CST == TCSTICMS::cst20 || i.CST == TCSTICMS::cst70;
         if (!tributada || c.finNFe() != QLatin1String("1")) return false;
         Currency diferenca = i.vICMS - i.pICMS * i.vBC / 100;
         // The sign is removed so that tax declared below the calculated value is caught as well
         // as tax above it.
         if (diferenca < Currency()) diferenca = -diferenca;
         return diferenca > Currency::deCentavos(1);
     }},
    {625, Escopo::Item, "625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: ",
     [](C c) { return MotivoDesoneracaoParaTexto(c.imp().ICMS.motDesICMS) == QLatin1String("7") && c.n.dest.ISUF.isEmpty(); }},
    {530, Escopo::Item, "530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: ",
     [](C c) {
         // An item is taken as subject to ISSQN when it has a positive amount, a municipality code
         // or a service list code; the issuer must then have a municipal registration.
         const TISSQN& i = c.imp().ISSQN;
         return c.n.Emit.IM.isEmpty() && (algumPositivo({i.vBC, i.vAliq, i.vISSQN}) || i.cMunFG > 0 || !i.cListServ.isEmpty());
     }},
    {287, Escopo::Item, "287-Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: ",
     [](C c) { return c.imp().ISSQN.cMunFG > 0 && !ValidarMunicipio(c.imp().ISSQN.cMunFG); }},
    {611, Escopo::Item, "611-Rejeição: GTIN (cEAN) inválido [nItem: ",
     [](C c) { return c.v400() && comGTIN(c.prod().cEAN) && gtinInvalido(c.prod().cEAN); }},
    {882, Escopo::Item, "882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: ",
     [](C c) { return c.v400() && comGTIN(c.prod().cEAN) && prefixoGTINInvalido(c.prod().cEAN); }},
    {885, Escopo::Item, "885-Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: ",
     [](C c) { return c.v400() && comGTIN(c.prod().cEAN) && semGTIN(c.prod().cEANTrib); }},
    {612, Escopo::Item, "612-Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: ",
     [](C c) { return c.v400() && comGTIN(c.prod().cEANTrib) && gtinInvalido(c.prod().cEANTrib); }},
    {884, Escopo::Item, "884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: ",
     [](C c) { return c.v400() && comGTIN(c.prod().cEANTrib) && prefixoGTINInvalido(c.prod().cEANTrib); }},
    {886, Escopo::Item, "886-Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: ",
     [](C c) { return c.v400() && comGTIN(c.prod().cEANTrib) && semGTIN(c.prod().cEAN); }},
    {889, Escopo::Item, "889-Rejeição: Obrigatória a informação do GTIN para o produto [nItem: ",
     [](C c) { return c.v400() && vazio(c.prod().cEAN); }},
    {879, Escopo::Item, "879-Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do Fabricante [nItem: ",
     [](C c) { return c.v400() && IndicadorEscalaParaTexto(c.prod().indEscala) == QLatin1String("N") && c.prod().CNPJFab.isEmpty(); }},
    {489, Escopo::Item, "489-Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: ",
     [](C c) { return c.v400() && !c.prod().CNPJFab.isEmpty() && !ValidarCNPJ(c.prod().CNPJFab); }},
    {854, Escopo::Item, "854-Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: ",
     [](C c) { return c.v400() && c.prod().comb.cProdANP == kProdutoGLP && c.prod().uTrib.toUpper() != QLatin1String("KG"); }},
    {877, Escopo::Rastro, "877-Rejeição: Data de fabricação maior que a data de processamento [nItem: ",
     [](C c) { return c.v400() && c.rastro().dFab > c.ide().dEmi; }},
    {870, Escopo::Rastro, "870-Rejeição: Data de validade incompatível com data de fabricação [nItem: ",
     [](C c) { return c.v400() && c.rastro().dFab > c.rastro().dVal; }},
    {873, Escopo::Medicamento, "873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: ",
     [](C c) { return c.v400() && !c.med().cProdANVISA.isEmpty() && c.prod().rastro.isEmpty(); }},
    {461, Escopo::Item,
     "461-Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente de GLP [nItem: ",
     [](C c) {
         const TComb& k = c.prod().comb;
         return c.v400() && k.cProdANP != kProdutoGLP && algumPositivo({k.pGLP, k.pGNn, k.pGNi});
     }},
    {855, Escopo::Item, "855-Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 [nItem: ",
     [](C c) {
         // The three shares must add up to exactly 100, for example 60 + 30 + 10. Leaving them all
         // blank gives 0 and is rejected too, so for this product they are in effect mandatory.
         const TComb& k = c.prod().comb;
         return c.v400() && k.cProdANP == kProdutoGLP && soma({k.pGLP, k.pGNn, k.pGNi}) != Currency(100);
     }},
};

// The invoice total the items and the header values compose.
Currency totalEsperado(const Caso& c)
{
    // Discount and relieved ICMS are taken off, the other charges are added. The ISSQN base has
    // its own term because items with NCM "00" are normally kept out of vProd. Products of 100.00,
    // freight of 20.00, a discount of 10.00 and relieved ICMS of 5.00 give 105.00.
    const Somas& s = c.s;
    Currency t = s.vProd + s.vFrete + s.vSeg + s.vOutro + s.vII + s.vIPI + s.vBCISSQN - (s.vDesc + s.vICMSDeson);
    // One directly billed vehicle in the note is enough to leave ST, FCP-ST and returned IPI out
    // of the expected total for the entire note.
    if (!c.veiculo) t += s.vICMSST + s.vFCPST + s.vIPIDevol;
    return t;
}

const TICMSTot& tot(const Caso& c) { return c.n.total.ICMSTot; }

// Compares what the item loop gathered with the declared totals, by exact equality and without the
// one-cent tolerance of row 528. It must run after the loop: earlier, the sums would be partial
// and the flags not yet set.
const Regra kTotais[] = {
    {772, Escopo::Documento, "772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente",
     [](C c) {
         // Two cases are let through: fuel consumed in another state, which can be handed over in
         // the issuer's own state, and a recipient with the same document as the issuer.
         return !c.combustivel && c.idDest() == QLatin1String("2") && c.n.dest.enderDest.UF == c.n.Emit.enderEmit.UF
             && c.n.dest.CNPJCPF != c.n.Emit.CNPJCPF;
     }},
    {531, Escopo::Documento, "531-Rejeição: Total da BC ICMS difere do somatório dos itens", [](C c) { return c.s.vBC != tot(c).vBC; }},
    {532, Escopo::Documento, "532-Rejeição: Total do ICMS difere do somatório dos itens", [](C c) { return c.s.vICMS != tot(c).vICMS; }},
    {795, Escopo::Documento, "795-Rejeição: Total do ICMS desonerado difere do somatório dos itens",
     [](C c) { return c.s.vICMSDeson != tot(c).vICMSDeson; }},
    {533, Escopo::Documento, "533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens", [](C c) { return c.s.vBCST != tot(c).vBCST; }},
    {534, Escopo::Documento, "534-Rejeição: Total do ICMS-ST difere do somatório dos itens", [](C c) { return c.s.vICMSST != tot(c).vST; }},
    {564, Escopo::Documento, "564-Rejeição: Total do Produto / Serviço difere do somatório dos itens", [](C c) { return c.s.vProd != tot(c).vProd; }},
    {535, Escopo::Documento, "535-Rejeição: Total do Frete difere do somatório dos itens", [](C c) { return c.s.vFrete != tot(c).vFrete; }},
    {536, Escopo::Documento, "536-Rejeição: Total do Seguro difere do somatório dos itens", [](C c) { return c.s.vSeg != tot(c).vSeg; }},
    {537, Escopo::Documento, "537-Rejeição: Total do Desconto difere do somatório dos itens", [](C c) { return c.s.vDesc != tot(c).vDesc; }},
    {601, Escopo::Documento, "601-Rejeição: Total do II difere do somatório dos itens", [](C c) { return c.s.vII != tot(c).vII; }},
    {538, Escopo::Documento, "538-Rejeição: Total do IPI difere do somatório dos itens", [](C c) { return c.s.vIPI != tot(c).vIPI; }},
    {602, Escopo::Documento, "602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS", [](C c) { return c.s.vPIS != tot(c).vPIS; }},
    {603, Escopo::Documento, "603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS",
     [](C c) { return c.s.vCOFINS != tot(c).vCOFINS; }},
    {604, Escopo::Documento, "604-Rejeição: Total do vOutro difere do somatório dos itens", [](C c) { return c.s.vOutro != tot(c).vOutro; }},
    {861, Escopo::Documento, "861-Rejeição: Total do FCP difere do somatório dos itens", [](C c) { return c.s.vFCP != tot(c).vFCP; }},
    {862, Escopo::Documento, "862-Rejeição: Total do FCP ST difere do somatório dos itens", [](C c) { return c.nfe() && c.s.vFCPST != tot(c).vFCPST; }},
    {859, Escopo::Documento, "859-Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos itens",
     [](C c) { return c.nfe() && c.s.vFCPSTRet != tot(c).vFCPSTRet; }},
    {863, Escopo::Documento, "863-Rejeição: Total do IPI devolvido difere do somatório dos itens",
     [](C c) { return c.nfe() && c.s.vIPIDevol != tot(c).vIPIDevol; }},
    {610, Escopo::Documento, "610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.",
     [](C c) {
         // Two totals are accepted, with the relieved ICMS deducted or not: in the example of
         // totalEsperado, 105.00 or 110.00. One item with a CFOP beginning with "3" disables the
         // row for the whole note.
         const Currency esperado = totalEsperado(c);
         return !c.importacao && tot(c).vNF != esperado && tot(c).vNF != esperado + c.s.vICMSDeson;
     }},
    {685, Escopo::Documento, "685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens",
     [](C c) { return c.s.vTotTrib != tot(c).vTotTrib; }},
};

// Adds the amounts as handed over, before change is taken off. An empty list gives zero.
Currency somaPagamentos(const Caso& c)
{
    Currency t;
    for (const TpagCollectionItem& p : c.n.pag) t += p.vPag;
    return t;
}
// Code "90" says that there is no payment. Row 871 requires it for returns in 4.00, and row 899
// refuses it in the sales of an NFC-e.
bool semPagamento(const TpagCollectionItem& p) { return FormaPagamentoParaTexto(p.tPag) == QLatin1String("90"); }

// Rows 865, 866 and 869 divide the cases from layout 4.00 on: paying less than the total is
// refused for an NFC-e, paying more without change is refused, and change that was informed must
// close the account exactly. Row 767 covers the older layout, where payments must simply equal the
// total.
const Regra kPagamentos[] = {
    {767, Escopo::Documento, "767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal",
     [](C c) { return c.nfce() && !c.v400() && somaPagamentos(c) != tot(c).vNF; }},
    {899, Escopo::Documento, "899-Rejeição: Informado incorretamente o campo meio de pagamento",
     [](C c) {
         // Limited to NFC-e of finality "1" or "2" in layout 4.00. A single entry without payment
         // is enough, even beside entries that do pay.
         if (!c.nfce() || !c.v400() || !c.normalOuComplementar()) return false;
         for (const TpagCollectionItem& p : c.n.pag)
             if (semPagamento(p)) return true;
         return false;
     }},
    {865, Escopo::Documento, "865-Rejeição: Total dos pagamentos menor que o total da nota",
     [](C c) { return c.nfce() && c.v400() && c.normalOuComplementar() && tot(c).vNF > somaPagamentos(c); }},
    {866, Escopo::Documento, "866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota",
     [](C c) { return c.v400() && c.normalOuComplementar() && c.n.pag.vTroco.isZero() && somaPagamentos(c) > tot(c).vNF; }},
    {869, Escopo::Documento, "869-Rejeição: Valor do troco incorreto",
     [](C c) {
         // With a total of 90.00 and payments of 100.00 the change must be 10.00. A zero change is
         // skipped here because row 866 already deals with it.
         return c.v400() && c.normalOuComplementar() && positivo(c.n.pag.vTroco) && tot(c).vNF != somaPagamentos(c) - c.n.pag.vTroco;
     }},
    {871, Escopo::Pagamento, "871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento",
     [](C c) { return c.v400() && c.finNFe() == QLatin1String("4") && !semPagamento(c.pag()); }},
};

// Number of times a run of rows repeats. Rastro and Medicamento read the current item, so those
// scopes may appear only in a table run inside the item loop.
int entradas(const Caso& c, Escopo e)
{
    switch (e) {
    case Escopo::Rastro: return c.det->Prod.rastro.Count();
    case Escopo::Medicamento: return c.det->Prod.med.Count();
    case Escopo::Duplicata: return c.n.cobr.dup.Count();
    case Escopo::Pagamento: return c.n.pag.Count();
    case Escopo::AutXML: return c.n.autXML.Count();
    // Listed by name instead of using a default, so that a compiler can warn when a new Escopo has
    // no case. A list scope that fell through would run once and, with an empty list, index past
    // its end.
    case Escopo::Documento:
    case Escopo::Item: break;
    }
    return 1;
}

// The table length N is deduced from the array, so adding a row needs no count or end marker. The
// Caso is not const because entrada moves while a list is walked; messages are appended to erros,
// which keeps those of earlier tables.
template <size_t N>
void executa(const Regra (&tabela)[N], Caso& c, QString& erros)
{
    const auto registra = [&](const Regra& r) {
        if (!r.rejeita(c)) return;
        erros += QString::fromUtf8(r.mensagem);
        // Item messages arrive with an open "[nItem: ", so item 3 ends as "[nItem: 3]". With det
        // null the text is left as it is, which is why the caller must clear det before the
        // totals.
        if (c.det) erros += QString::number(c.det->Prod.nItem) + QLatin1Char(']');
        erros += QLatin1String("\r\n");
    };
    for (size_t i = 0; i < N;) {
        // Looks ahead for the end of the run of rows with the same scope. In kNFe, rows 857, 894
        // and 867 form one run, and the Documento rows before and after them form two others.
        const Escopo escopo = tabela[i].escopo;
        size_t fim = i + 1;
        while (fim < N && tabela[fim].escopo == escopo) ++fim;
        // Both scopes go through the rows once; repetition per item comes from the caller, which
        // runs the table again for each item.
        if (escopo == Escopo::Documento || escopo == Escopo::Item) {
            for (size_t r = i; r < fim; ++r) registra(tabela[r]);
        } else {
            // The entries are the outer loop, so with two bad instalments all messages of the
            // first come before those of the second. The loop counter is the field itself, since
            // that is how the rules learn which entry they are judging. An empty list runs
            // nothing.
            const int total = entradas(c, escopo);
            for (c.entrada = 0; c.entrada < total; ++c.entrada)
                for (size_t r = i; r < fim; ++r) registra(tabela[r]);
            // Leaves the Caso as later tables expect it; otherwise entrada would stay one past the
            // end of the list just walked.
            c.entrada = 0;
        }
        // fim is at least i + 1, so the loop advances even when a run has a single row.
        i = fim;
    }
}

// Adds one item to the running sums. It does not look at indTot, so the caller must pass only
// items that take part in the total, and each of them once.
void soma(Caso& c, const TDetCollectionItem& d)
{
    Somas& s = c.s;
    const TICMS& icms = d.Imposto.ICMS;
    s.vTotTrib += d.Imposto.vTotTrib;
    s.vBC += icms.vBC;
    s.vICMS += icms.vICMS;
    s.vICMSDeson += icms.vICMSDeson;
    s.vBCST += icms.vBCST;
    s.vICMSST += icms.vICMSST;
    s.vFCP += icms.vFCP;
    s.vFCPST += icms.vFCPST;
    s.vFCPSTRet += icms.vFCPSTRet;
    s.vFrete += d.Prod.vFrete;
    s.vSeg += d.Prod.vSeg;
    s.vDesc += d.Prod.vDesc;
    s.vOutro += d.Prod.vOutro;
    s.vII += d.Imposto.II.vII;
    s.vIPI += d.Imposto.IPI.vIPI;
    s.vPIS += d.Imposto.PIS.vPIS;
    s.vCOFINS += d.Imposto.COFINS.vCOFINS;
    // The ISSQN base is kept apart from the ICMS base: row 531 compares only the latter, while
    // totalEsperado needs the former as a term of its own.
    s.vBCISSQN += d.Imposto.ISSQN.vBC;
    s.vIPIDevol += d.vIPIDevol;
    // An item with NCM "00" stays out of the product total, which avoids counting it twice when
    // its value already enters through the ISSQN base. Finality "3" is the exception, where such
    // an item is added.
    if (d.Prod.NCM != QLatin1String("00") || c.finNFe() == QLatin1String("3")) s.vProd += d.Prod.vProd;
}

} // namespace

// Rebuilds each part of the key from the document's fields and compares it with the same slice of
// the Id; a single difference gives false. The final check digit, at position 47, is not compared
// here, as row 253 passes the Id to ValidarChave for that.
bool ConfereChaveAcesso(const TNFe& nfe)
{
    // The prefix is removed with the other non-digits and put back, so an Id with or without "NFe"
    // gives the same text and the first digit is always at position 4.
    const QString chave = QStringLiteral("NFe") + SoNumeros(nfe.infNFe.ID);
    const QDate emissao = DataDe(nfe.ide.dEmi);
    // Pads with zeros on the left but never cuts: series 1 becomes "001", whereas 1000 stays four
    // characters long and cannot equal a slice of three.
    const auto dig = [](qint64 valor, int tamanho) { return QStringLiteral("%1").arg(valor, tamanho, 10, QLatin1Char('0')); };
    // Characters from position `inicio` (1-based) on, as the key's layout places them.
    const auto parte = [&chave](int inicio, int tamanho) { return chave.mid(inicio - 1, tamanho); };
    // Issued in March 2024, positions 6 to 9 must read "2403". The issuer's document is padded to
    // 14, so an 11-digit CPF gets three zeros in front. An Id that is too short yields short or
    // empty slices, which compare as different without reading out of bounds.
    return parte(4, 2) == dig(nfe.ide.cUF, 2) && parte(6, 2) == dig(emissao.year() % 100, 2) && parte(8, 2) == dig(emissao.month(), 2)
        && parte(10, 14) == SoNumeros(nfe.Emit.CNPJCPF).rightJustified(14, QLatin1Char('0')) && parte(24, 2) == dig(nfe.ide.modelo, 2)
        && parte(26, 3) == dig(nfe.ide.serie, 3) && parte(29, 9) == dig(nfe.ide.nNF, 9)
        && parte(38, 1) == TipoEmissaoParaTexto(nfe.ide.tpEmis) && parte(39, 8) == dig(nfe.ide.cNF, 8);
}

// Returns an empty text when no rule rejects the document, so callers can test the result with
// isEmpty(). A model other than 65 and 55 still goes through the tables that are not tied to a
// model.
QString ErrosRegrasNegocio(const TNFe& nfe, const AmbienteRegras& ambiente)
{
    // The empty braces start the sums at zero; the flags, det and entrada take the defaults from
    // their declarations.
    Caso c{nfe, ambiente, {}};
    QString erros;
    executa(kCabecalho, c, erros);
    if (nfe.ide.modelo == 65)
        executa(kNFCe, c, erros);
    else if (nfe.ide.modelo == 55)
        executa(kNFe, c, erros);
    executa(kAutXML, c, erros);
    // Each item is judged first and counted afterwards, so its own rules do not depend on the
    // sums. The flags are set even by items that stay out of the total, and once set they are not
    // cleared.
    for (const TDetCollectionItem& d : nfe.det) {
        // Must come before executa, because the item rules reach the product and taxes through
        // this pointer. It refers to the element in the document's list, with no copy made.
        c.det = &d;
        executa(kItem, c, erros);
        if (IndicadorTotalParaTexto(d.Prod.indTot) == QLatin1String("1")) soma(c, d);
        if (OperacaoVeiculoParaTexto(d.Prod.veicProd.tpOp) == QLatin1String("2")) c.veiculo = true;
        if (d.Prod.CFOP.startsWith(QLatin1Char('3'))) c.importacao = true;
        // An empty consumption state means the item has no fuel data to consider, so it is not
        // taken as different from the issuer's.
        if (c.v400() && !d.Prod.comb.UFCons.isEmpty() && d.Prod.comb.UFCons != nfe.Emit.enderEmit.UF) c.combustivel = true;
    }
    // Without this the totals and payment messages would get the number of the last item appended.
    c.det = nullptr;
    executa(kTotais, c, erros);
    executa(kPagamentos, c, erros);
    // The heading with the note's number is put in front only when there are messages, which keeps
    // the empty result meaningful.
    if (!erros.isEmpty())
        erros = QStringLiteral("Erro(s) nas Regras de negócios da nota: ") + QString::number(nfe.ide.nNF) + QLatin1String("\r\n") + erros;
    return erros;
}

} // namespace nfe
