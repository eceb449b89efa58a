// The authoriser's rejection rules checked before sending: a clean NF-e and a clean NFC-e give no
// text; each case breaks one rule family's rule (or the rules one change really breaks) and the
// codes found must be exactly those, in table order.
#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/document/Utilitarios.h"
#include "fiscal/nfe/lista/RegrasNegocio.h"
#include "fiscal/nfe/ws/FisNFe.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using namespace nfe;

namespace {

// TDateTime counts in days, so one minute is 1/1440.
const double kMinuto = 1.0 / (24 * 60);

// A note together with the circumstances it is judged in: emission mode, environment, authorising
// state and clock. A case may change either half.
struct Documento {
    TNFe n;
    AmbienteRegras amb;
};

// Rebuilds the access key from the header (after a change of a field the key carries).
void chave(TNFe& n)
{
    // The digit for the emission type is the enumerator's position plus one, hence the cast. The
    // prefix NFe plus 44 digits makes an ID of 47 characters.
    n.infNFe.ID = QStringLiteral("NFe")
        + GerarChaveAcesso(n.ide.cUF, n.Emit.CNPJCPF, n.ide.serie, n.ide.dEmi, n.ide.nNF, int(n.ide.tpEmis) + 1, n.ide.cNF, n.ide.modelo);
}

// Appends an item and adds its amounts to the totals, so the note still sums exactly afterwards.
// The payment is not touched: an item with a value raises vNF above what was paid, while an item
// of zero changes no total, which is why many cases add one with Currency(0). The returned
// reference points into the note's own list.
TDetCollectionItem& item(TNFe& n, Currency valor)
{
    TDetCollectionItem& d = n.det.New();
    // Count() is read after New(), so items are numbered from 1.
    d.Prod.nItem = n.det.Count();
    d.Prod.cProd = QStringLiteral("P%1").arg(d.Prod.nItem);
    d.Prod.cEAN = d.Prod.cEANTrib = QStringLiteral("SEM GTIN");
    d.Prod.xProd = QStringLiteral("PRODUTO");
    d.Prod.NCM = QStringLiteral("94051010");
    d.Prod.CFOP = QStringLiteral("5102");
    d.Prod.uCom = d.Prod.uTrib = QStringLiteral("UN");
    d.Prod.qCom = d.Prod.qTrib = Currency(1);
    d.Prod.vUnCom = d.Prod.vUnTrib = valor.toDouble();
    d.Prod.vProd = valor;
    d.Imposto.ICMS.CST = TCSTICMS::cst00;
    d.Imposto.ICMS.vBC = valor;
    d.Imposto.ICMS.pICMS = Currency(18);
    d.Imposto.ICMS.vICMS = valor * 0.18;
    TICMSTot& t = n.total.ICMSTot;
    t.vBC += valor;
    t.vICMS += d.Imposto.ICMS.vICMS;
    t.vProd += valor;
    t.vNF += valor;
    return d;
}

// A clean document of São Paulo issued a minute before `agora`, layout 4.00, homologation: NF-e (55)
// or NFC-e (65).
void preenche(TNFe& n, int modelo, TDateTime agora)
{
    // The values below are chosen to stay clear of every rule, so that a case yields just the
    // codes of its own change. For example cNF 24681357 is neither a plain sequence nor equal to
    // nNF, which would give 897.
    n.infNFe.Versao = 4.0;
    TIde& ide = n.ide;
    ide.cUF = 35;
    ide.cNF = 24681357;
    ide.natOp = QStringLiteral("VENDA");
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = 1532;
    ide.dEmi = agora - kMinuto;
    ide.tpNF = TTipoNF::tnSaida;
    ide.idDest = TDestinoOperacao::doInterna;
    ide.cMunFG = 3550308;
    ide.tpImp = modelo == 65 ? TTipoImpressao::tiNFCe : TTipoImpressao::tiRetrato;
    ide.tpEmis = TTipoEmissao::teNormal;
    ide.tpAmb = TTipoAmbiente::taHomologacao;
    ide.finNFe = TFinalidadeEmissao::fnNormal;
    ide.indFinal = TConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TPresencaComprador::pcPresencial;
    n.Emit.CNPJCPF = QStringLiteral("11222333000181");
    n.Emit.xNome = QStringLiteral("LOJA TESTE LTDA");
    n.Emit.IE = QStringLiteral("110042490114");
    n.Emit.enderEmit.cMun = 3550308;
    n.Emit.enderEmit.xMun = QStringLiteral("SAO PAULO");
    n.Emit.enderEmit.UF = QStringLiteral("SP");
    // An NFC-e leaves the consumer unidentified and the freight off; an NF-e gets a full recipient
    // in the same state, matching the internal destination set above.
    if (modelo == 65) {
        n.dest.indIEDest = TIndicadorIEDest::inNaoContribuinte;
        n.transp.modFrete = TModalidadeFrete::mfSemFrete;
    } else {
        n.dest.CNPJCPF = QStringLiteral("11444777000161");
        n.dest.xNome = QStringLiteral("CLIENTE TESTE SA");
        n.dest.enderDest.xLgr = QStringLiteral("RUA A");
        n.dest.enderDest.cMun = 3550308;
        n.dest.enderDest.UF = QStringLiteral("SP");
    }
    // The item of 100 is matched by a payment of 100, so neither underpayment nor missing change
    // is reported.
    item(n, Currency(100));
    n.pag.New().vPag = Currency(100);
    // Must come last, as the key is built from the header and emitter fields set above.
    chave(n);
}

TDateTime agora() { return DataHoraDeQDateTime(QDateTime::currentDateTime()); }

// Builds a fresh note and its environment; the caller owns both, so one case cannot leak changes
// into the next.
std::unique_ptr<Documento> documento(int modelo)
{
    auto d = std::make_unique<Documento>();
    // The clock is read once, so the note and the environment are measured from the same instant.
    const TDateTime t = agora();
    // The environment's clock runs five minutes ahead of the real one, which is the tolerance for
    // future dates. Seen from it, the clean note, issued one minute ago, is six minutes old. Every
    // time offset in the cases has to be read against this: agora - 1 minute is four minutes in
    // the future, and agora - 11 minutes is six minutes in the past.
    d->amb = {TTipoEmissao::teNormal, TTipoAmbiente::taHomologacao, 35, t + 5 * kMinuto};
    preenche(d->n, modelo, t);
    return d;
}

// The rejection codes of the text, in order.
QStringList codigos(const QString& erros)
{
    // The first line is the heading with the note number, so reading starts at index 1, and each
    // remaining line opens with a three-digit code: "209-Rejeição: ..." gives "209". An empty text
    // has no lines and gives an empty list.
    QStringList c;
    const QStringList linhas = erros.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (int i = 1; i < linhas.size(); ++i) c << linhas[i].left(3);
    return c;
}

// One change to a clean note and the codes it must cause; an empty list means the change is
// allowed.
struct Caso {
    const char* nome;
    int modelo;
    std::function<void(Documento&)> muda;
    QStringList esperado;
};

// Runs each case on its own new document. The lists are compared whole, so an extra code, a
// missing one, a repeated one or another order fails the case, which is named in the message.
void confere(const std::vector<Caso>& casos)
{
    for (const Caso& c : casos) {
        auto d = documento(c.modelo);
        c.muda(*d);
        EXPECT_EQ(codigos(ErrosRegrasNegocio(d->n, d->amb)), c.esperado) << c.nome;
    }
}

// Turns a braced list of literals into the QStringList that codigos() results are compared with.
QStringList lista(std::initializer_list<const char*> c)
{
    QStringList l;
    for (const char* x : c) l << QString::fromLatin1(x);
    return l;
}

} // namespace

TEST(RegrasNegocio, DocumentoLimpoNaoDaTextoEUmaRegraQuebradaDaOTextoCompleto)
{
    for (int modelo : {55, 65}) {
        auto d = documento(modelo);
        EXPECT_EQ(ErrosRegrasNegocio(d->n, d->amb), QString()) << modelo;
        EXPECT_TRUE(ConfereChaveAcesso(d->n));
    }
    auto d = documento(55);
    // Only the last digit differs from the valid IE 110042490114, so a single rule breaks and the
    // whole text can be compared, down to the blank before each line end.
    d->n.Emit.IE = QStringLiteral("110042490115");
    EXPECT_EQ(ErrosRegrasNegocio(d->n, d->amb), QStringLiteral("Erro(s) nas Regras de negócios da nota: 1532\r\n209-Rejeição: IE do emitente inválida \r\n"));

    // Through the engine's list: the note keeps the text, the list joins the failing ones.
    TFisNFe motor;
    // State and environment must agree with what preenche() writes, SP and homologation; a
    // mismatch would add codes such as 226 or 252 to both notes.
    motor.Configuracoes().WebServices().SetUF(QStringLiteral("SP"));
    motor.Configuracoes().WebServices().SetAmbiente(TTipoAmbiente::taHomologacao);
    QString erros;
    // An empty list passes and yields no text.
    EXPECT_TRUE(motor.NotasFiscais.ValidaRegrasNegocioTodas(erros));
    EXPECT_TRUE(erros.isEmpty());
    NotaFiscal& limpa = motor.NotasFiscais.Add();
    // The reference to the first note is still used after this second Add(), so the test relies on
    // the list not moving its notes as it grows.
    NotaFiscal& suja = motor.NotasFiscais.Add();
    for (NotaFiscal* nf : {&limpa, &suja}) preenche(nf->NFe, 65, agora());
    // Paying 90 for a note of 100 breaks one NFC-e rule, 865.
    suja.NFe.pag[0].vPag = Currency(90);
    // Both notes start with stale text: validation has to overwrite it on the failing note and
    // clear it on the good one.
    suja.ErroRegrasdeNegocios = QStringLiteral("texto antigo");
    limpa.ErroRegrasdeNegocios = QStringLiteral("texto antigo");
    EXPECT_FALSE(motor.NotasFiscais.ValidaRegrasNegocioTodas(erros));
    EXPECT_TRUE(limpa.ErroRegrasdeNegocios.isEmpty());
    EXPECT_EQ(codigos(suja.ErroRegrasdeNegocios), lista({"865"}));
    // The joined text holds the failing note's text plus one line break; the good note adds
    // nothing, not even a blank line.
    EXPECT_EQ(erros, suja.ErroRegrasdeNegocios + QStringLiteral("\r\n"));
}

// Rules on the header, the parties, the places and the carrier. A case that alters a field carried
// by the key calls chave() afterwards, or the key would no longer match and 502 would join the
// expected code. The case that changes nNF to 77 skips the call on purpose, to obtain that 502.
TEST(RegrasNegocio, Cabecalho)
{
    using D = Documento&;
    // The two dates ahead of now straddle the five-minute tolerance: four minutes passes, six
    // gives 703. A broken emitter CNPJ costs two codes, 253 and 207, even with the key rebuilt. An
    // emitter city in another state likewise gives both 226 and 273.
    confere({
        {"versão 2.00", 65, [](D d) { d.n.infNFe.Versao = 2.0; }, lista({"701"})},
        {"Id de outro número", 55, [](D d) { d.n.ide.nNF = 77; }, lista({"502"})},
        {"código numérico de sequência", 55, [](D d) { d.n.ide.cNF = 12345678; chave(d.n); }, lista({"897"})},
        {"código numérico igual ao número", 55, [](D d) { d.n.ide.cNF = d.n.ide.nNF; chave(d.n); }, lista({"897"})},
        {"outra UF autorizadora", 55, [](D d) { d.amb.codigoUF = 31; }, lista({"226"})},
        {"emitida 4 minutos à frente", 55, [](D d) { d.n.ide.dEmi = d.amb.agora - kMinuto; }, {}},
        {"emitida 6 minutos à frente", 55, [](D d) { d.n.ide.dEmi = d.amb.agora + kMinuto; }, lista({"703"})},
        {"emitida há 31 dias", 55, [](D d) { d.n.ide.dEmi -= 31; chave(d.n); }, lista({"228"})},
        {"dígito da chave", 55,
         [](D d) {
             QString& id = d.n.infNFe.ID;
             // Index 46 is the last of the 47 characters, the check digit. Swapping 0 for 1 and
             // anything else for 0 guarantees a different digit whatever the key was.
             id[46] = id[46] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
         },
         lista({"253"})},
        {"município do fato gerador com dígito errado", 55, [](D d) { d.n.ide.cMunFG = 3550309; }, lista({"270"})},
        {"município do fato gerador de outra UF", 55, [](D d) { d.n.ide.cMunFG = 3304557; }, lista({"271"})},
        {"SVC em emissão normal", 55, [](D d) { d.n.ide.tpEmis = TTipoEmissao::teSVCAN; d.n.ide.xJust = QStringLiteral("X"); chave(d.n); }, lista({"570"})},
        {"normal em SCAN", 55, [](D d) { d.amb.formaEmissao = TTipoEmissao::teSCAN; }, lista({"571"})},
        {"normal em SVC-RS", 55, [](D d) { d.amb.formaEmissao = TTipoEmissao::teSVCRS; }, lista({"713"})},
        {"ambiente de produção", 55, [](D d) { d.amb.ambiente = TTipoAmbiente::taProducao; }, lista({"252"})},
        {"avulsa em contingência", 55,
         [](D d) {
             // The justification is supplied because contingency without one would add 557, as the
             // FS-DA case shows.
             d.n.ide.procEmi = TProcessoEmissao::peAvulsaFisco;
             d.n.ide.tpEmis = TTipoEmissao::teContingencia;
             d.n.ide.xJust = QStringLiteral("SEM CONEXAO");
             chave(d.n);
         },
         lista({"370"})},
        {"justificativa na emissão normal", 55, [](D d) { d.n.ide.xJust = QStringLiteral("SEM CONEXAO"); }, lista({"556"})},
        {"entrada em contingência na emissão normal", 55, [](D d) { d.n.ide.dhCont = d.n.ide.dEmi; }, lista({"556"})},
        {"FS-DA sem justificativa", 55, [](D d) { d.n.ide.tpEmis = TTipoEmissao::teFSDA; chave(d.n); }, lista({"557"})},
        {"contingência futura", 55,
         [](D d) {
             d.n.ide.tpEmis = TTipoEmissao::teContingencia;
             d.n.ide.xJust = QStringLiteral("SEM CONEXAO");
             // The start of the contingency is held to the same clock as the emission: one minute
             // past the tolerance, so six minutes from now.
             d.n.ide.dhCont = d.amb.agora + kMinuto;
             chave(d.n);
         },
         lista({"558"})},
        {"contingência há 31 dias", 55,
         [](D d) {
             d.n.ide.tpEmis = TTipoEmissao::teContingencia;
             d.n.ide.xJust = QStringLiteral("SEM CONEXAO");
             // 31 days before the environment's clock is beyond the accepted age; the issue date
             // itself stays recent, so 228 is not raised.
             d.n.ide.dhCont = d.amb.agora - 31;
             chave(d.n);
         },
         lista({"569"})},
        {"CNPJ do emitente", 55, [](D d) { d.n.Emit.CNPJCPF = QStringLiteral("11222333000182"); chave(d.n); }, lista({"253", "207"})},
        {"município do emitente com dígito errado", 55, [](D d) { d.n.Emit.enderEmit.cMun = 3550309; }, lista({"272"})},
        {"município do emitente de outra UF", 55, [](D d) { d.n.Emit.enderEmit.cMun = 3304557; }, lista({"226", "273"})},
        {"IE do emitente vazia", 55, [](D d) { d.n.Emit.IE.clear(); }, lista({"229", "209"})},
        {"CNPJ do destinatário", 55, [](D d) { d.n.dest.CNPJCPF = QStringLiteral("11444777000162"); }, lista({"208"})},
        {"retirada no exterior", 55,
         [](D d) {
             // EX stands for abroad, and a Brazilian city code beside it is the contradiction
             // reported.
             d.n.retirada.UF = QStringLiteral("EX");
             d.n.retirada.cMun = 3550308;
         },
         lista({"513"})},
        {"retirada com dígito errado", 55,
         [](D d) {
             d.n.retirada.UF = QStringLiteral("SP");
             d.n.retirada.xMun = QStringLiteral("SAO PAULO");
             // 3550308 is the valid code used elsewhere; changing its last digit breaks the check
             // digit while the state prefix 35 still fits SP.
             d.n.retirada.cMun = 3550309;
         },
         lista({"276"})},
        {"entrega em outra UF", 55,
         [](D d) {
             // The city code is valid but starts with 35, while RJ is 33.
             d.n.entrega.UF = QStringLiteral("RJ");
             d.n.entrega.xMun = QStringLiteral("SAO PAULO");
             d.n.entrega.cMun = 3550308;
         },
         lista({"279"})},
        {"entrega no exterior com dígito", 55,
         [](D d) {
             d.n.entrega.UF = QStringLiteral("EX");
             // 9999999 is the city code for places abroad, and with EX it must pass without a
             // check-digit complaint.
             d.n.entrega.cMun = 9999999;
         },
         {}},
        {"CNPJ do transportador", 55, [](D d) { d.n.transp.transporta.CNPJCPF = QStringLiteral("11444777000162"); }, lista({"542"})},
        {"CPF do transportador", 55, [](D d) { d.n.transp.transporta.CNPJCPF = QStringLiteral("529.982.247-26"); }, lista({"543"})},
        {"IE do transportador sem UF", 55, [](D d) { d.n.transp.transporta.IE = QStringLiteral("110042490114"); }, lista({"559", "544"})},
        {"IE do transportador", 55,
         [](D d) {
             d.n.transp.transporta.IE = QStringLiteral("110042490115");
             // With the state given, the wrong IE yields 544 alone. In the case above this one, a
             // valid IE without a state yields 559 and also 544, as there is no state to check it
             // against.
             d.n.transp.transporta.UF = QStringLiteral("SP");
         },
         lista({"544"})},
    });
}

// Rules that apply to model 65. Codes come in the order of the rule table and not by number, which
// is why 787 precedes 786.
TEST(RegrasNegocio, NFCe)
{
    using D = Documento&;
    confere({
        {"emitida há 6 minutos", 65, [](D d) { d.n.ide.dEmi = d.amb.agora - 11 * kMinuto; }, lista({"704"})},
        {"off-line há 6 minutos, em SP", 65,
         [](D d) {
             // Eleven minutes before the shifted clock is six minutes ago. The normal emission in
             // the case above gets 704 for this age; off-line emission gets 712 in its place.
             d.n.ide.dEmi = d.amb.agora - 11 * kMinuto;
             d.n.ide.tpEmis = TTipoEmissao::teOffLine;
             d.n.ide.xJust = QStringLiteral("SEM CONEXAO COM A SEFAZ");
             chave(d.n);
         },
         lista({"712"})},
        {"data de saída", 65, [](D d) { d.n.ide.dSaiEnt = d.n.ide.dEmi; }, lista({"705"})},
        {"entrada", 65, [](D d) { d.n.ide.tpNF = TTipoNF::tnEntrada; }, lista({"706"})},
        {"interestadual", 65, [](D d) { d.n.ide.idDest = TDestinoOperacao::doInterestadual; }, lista({"707"})},
        {"DANFE retrato", 65, [](D d) { d.n.ide.tpImp = TTipoImpressao::tiRetrato; }, lista({"709"})},
        {"SCAN", 65, [](D d) { d.n.ide.tpEmis = TTipoEmissao::teSCAN; d.n.ide.xJust = QStringLiteral("X"); chave(d.n); }, lista({"570", "782"})},
        {"devolução", 65, [](D d) { d.n.ide.finNFe = TFinalidadeEmissao::fnDevolucao; }, lista({"715", "871"})},
        {"não consumidor final", 65, [](D d) { d.n.ide.indFinal = TConsumidorFinal::cfNao; }, lista({"716"})},
        {"internet", 65, [](D d) { d.n.ide.indPres = TPresencaComprador::pcInternet; }, lista({"717"})},
        {"entrega a domicílio sem destinatário nem transportador", 65,
         [](D d) { d.n.ide.indPres = TPresencaComprador::pcEntregaDomicilio; },
         lista({"787", "786"})},
        {"entrega a domicílio completa", 65,
         [](D d) {
             // Home delivery needs an address and a carrier, the two things the previous case
             // lacks. It also lifts the ban on freight and carrier data that gives 753 and 754
             // further down.
             d.n.ide.indPres = TPresencaComprador::pcEntregaDomicilio;
             d.n.dest.enderDest.xLgr = QStringLiteral("RUA B");
             d.n.transp.transporta.CNPJCPF = QStringLiteral("11444777000161");
             d.n.transp.transporta.xNome = QStringLiteral("TRANSPORTES");
             d.n.transp.modFrete = TModalidadeFrete::mfContaEmitente;
         },
         {}},
        {"referência", 65, [](D d) { d.n.ide.NFref.New().refNFe = d.n.infNFe.ID.mid(3); }, lista({"708"})},
        {"IE de substituto", 65, [](D d) { d.n.Emit.IEST = QStringLiteral("123"); }, lista({"718"})},
        // A consumer who gave no document: no recipient group, whatever its indicator holds.
        {"consumidor não identificado", 65, [](D d) { d.n.dest.indIEDest = TIndicadorIEDest::inContribuinte; }, {}},
        {"destinatário contribuinte com IE e Suframa", 65,
         [](D d) {
             // The CNPJ is what makes the recipient count as identified. Without it the
             // contributor indicator is ignored, as in the case above; with it the indicator, the
             // IE and the Suframa number each bring a code.
             d.n.dest.CNPJCPF = QStringLiteral("11444777000161");
             d.n.dest.indIEDest = TIndicadorIEDest::inContribuinte;
             d.n.dest.IE = QStringLiteral("110042490114");
             d.n.dest.ISUF = QStringLiteral("123");
         },
         lista({"789", "729", "730"})},
        {"frete e transportador, uma vez", 65,
         [](D d) {
             d.n.transp.modFrete = TModalidadeFrete::mfContaDestinatario;
             // Two carrier fields are filled and still give a single 754; the 753 comes from the
             // freight mode.
             d.n.transp.transporta.xNome = QStringLiteral("T");
             d.n.transp.transporta.UF = QStringLiteral("SP");
         },
         lista({"753", "754"})},
        {"retenção, veículo, reboque, vagão, balsa", 65,
         [](D d) {
             // Five transport groups, one field each, and one code for each group in the same
             // order.
             d.n.transp.retTransp.CFOP = QStringLiteral("5353");
             d.n.transp.veicTransp.placa = QStringLiteral("ABC1234");
             d.n.transp.reboque.New().placa = QStringLiteral("XYZ9876");
             d.n.transp.vagao = QStringLiteral("V");
             d.n.transp.balsa = QStringLiteral("B");
         },
         lista({"755", "756", "757", "758", "759"})},
        {"duplicata", 65, [](D d) { d.n.cobr.dup.New().vDup = Currency(100); }, lista({"760"})},
        {"sem pagamento", 65, [](D d) { d.n.pag.Clear(); }, lista({"769", "865"})},
        {"compra e cana, uma vez cada", 65,
         [](D d) {
             d.n.compra.xPed = QStringLiteral("1");
             // The two sugar-cane fields belong to one group, so 763 appears once beside the 762
             // of the purchase data.
             d.n.cana.safra = QStringLiteral("2024");
             d.n.cana.deduc.New().xDed = QStringLiteral("X");
         },
         lista({"762", "763"})},
    });
}

// Rules that apply to model 55: dates of departure, references, recipient, destination, billing.
TEST(RegrasNegocio, NFe)
{
    using D = Documento&;
    // A correct complementary note: one reference, to a paper note of the same emitter and state.
    // It passes as it stands and is the base that two other cases spoil.
    const auto complementar = [](D d) {
        d.n.ide.finNFe = TFinalidadeEmissao::fnComplementar;
        TNFrefCollectionItem& r = d.n.ide.NFref.New();
        r.RefNF.CNPJ = d.n.Emit.CNPJCPF;
        r.RefNF.cUF = 35;
        r.RefNF.nNF = 10;
    };
    confere({
        {"saída daqui a 31 dias", 55, [](D d) { d.n.ide.dSaiEnt = d.amb.agora + 31; }, lista({"504"})},
        {"saída há 31 dias e antes da emissão", 55, [](D d) { d.n.ide.dSaiEnt = d.amb.agora - 31; }, lista({"505", "506"})},
        {"DANFE de NFC-e", 55, [](D d) { d.n.ide.tpImp = TTipoImpressao::tiNFCe; }, lista({"710"})},
        {"off-line", 55,
         [](D d) {
             d.n.ide.tpEmis = TTipoEmissao::teOffLine;
             d.n.ide.xJust = QStringLiteral("SEM CONEXAO COM A SEFAZ");
             chave(d.n);
         },
         lista({"711"})},
        {"complementar sem referência", 55, [](D d) { d.n.ide.finNFe = TFinalidadeEmissao::fnComplementar; }, lista({"254"})},
        {"complementar com duas referências", 55,
         [&](D d) {
             complementar(d);
             // The prefix NFe is cut off, leaving the bare 44 digits. This second reference is
             // what breaks the rule.
             d.n.ide.NFref.New().refNFe = d.n.infNFe.ID.mid(3);
         },
         lista({"255"})},
        {"complementar de outro emitente e outra UF", 55,
         [&](D d) {
             complementar(d);
             // The foreign CNPJ brings 269 and the other state, 33 against 35, brings 678.
             d.n.ide.NFref[0].RefNF.CNPJ = QStringLiteral("11444777000161");
             d.n.ide.NFref[0].RefNF.cUF = 33;
         },
         lista({"269", "678"})},
        {"complementar certa", 55, complementar, {}},
        {"devolução sem referência", 55,
         [](D d) {
             d.n.ide.finNFe = TFinalidadeEmissao::fnDevolucao;
             // A return must carry no payment; leaving the cash payment in place would add 871 to
             // the missing reference.
             d.n.pag[0].tPag = TFormaPagamento::fpSemPagamento;
         },
         lista({"321"})},
        {"entrega a domicílio", 55, [](D d) { d.n.ide.indPres = TPresencaComprador::pcEntregaDomicilio; }, lista({"794"})},
        {"CPF do destinatário", 55, [](D d) { d.n.dest.CNPJCPF = QStringLiteral("52998224726"); }, lista({"237"})},
        {"interestadual sem documento, mesma UF", 55,
         [](D d) {
             d.n.ide.idDest = TDestinoOperacao::doInterestadual;
             // With the document gone the sale lacks an identified recipient (721), and the
             // untouched SP address contradicts an interstate sale (772).
             d.n.dest.CNPJCPF.clear();
         },
         lista({"721", "772"})},
        {"interna com estrangeiro não consumidor final", 55,
         [](D d) {
             d.n.dest.idEstrangeiro = QStringLiteral("X1");
             d.n.ide.indFinal = TConsumidorFinal::cfNao;
         },
         lista({"723"})},
        {"destinatário sem nome e sem endereço", 55,
         [](D d) {
             // Blanks alone count as no name, so this gives 724 just like an empty field would;
             // the cleared street gives 726.
             d.n.dest.xNome = QStringLiteral("  ");
             d.n.dest.enderDest.xLgr.clear();
         },
         lista({"724", "726"})},
        {"exterior com município e contribuinte", 55,
         [](D d) {
             d.n.ide.idDest = TDestinoOperacao::doExterior;
             // The city code is still that of São Paulo, hence 509, and the recipient's IE
             // indicator is left as created, hence 790. The next case sets that indicator and
             // loses the 790.
             d.n.dest.enderDest.UF = QStringLiteral("EX");
         },
         lista({"509", "790"})},
        {"exterior com UF", 55, [](D d) { d.n.ide.idDest = TDestinoOperacao::doExterior; d.n.dest.indIEDest = TIndicadorIEDest::inNaoContribuinte; },
         lista({"727"})},
        {"interestadual para EX", 55,
         [](D d) {
             d.n.ide.idDest = TDestinoOperacao::doInterestadual;
             d.n.dest.enderDest.UF = QStringLiteral("EX");
             // The code for abroad goes with EX, so 509 stays away and the destination conflict is
             // left as the one fault.
             d.n.dest.enderDest.cMun = 9999999;
         },
         lista({"771"})},
        {"interna para outra UF, não presencial", 55,
         [](D d) {
             d.n.dest.enderDest.UF = QStringLiteral("RJ");
             d.n.ide.indPres = TPresencaComprador::pcInternet;
         },
         lista({"773"})},
        {"4.00 sem pagamento", 55, [](D d) { d.n.pag.Clear(); }, lista({"769"})},
        {"3.10 com pagamento", 55, [](D d) { d.n.infNFe.Versao = 3.10; }, lista({"768"})},
        {"fora do estabelecimento sem referência", 55,
         [](D d) { d.n.ide.indPres = TPresencaComprador::pcPresencialForaEstabelecimento; },
         lista({"864"})},
        {"interestadual com veículo e reboque, uma vez", 55,
         [](D d) {
             // State and city are both moved to RJ so that the interstate destination is
             // consistent; the vehicle and the trailer together then give one 868.
             d.n.ide.idDest = TDestinoOperacao::doInterestadual;
             d.n.dest.enderDest.UF = QStringLiteral("RJ");
             d.n.dest.enderDest.cMun = 3304557;
             d.n.transp.veicTransp.placa = QStringLiteral("ABC1234");
             d.n.transp.reboque.New().placa = QStringLiteral("XYZ9876");
         },
         lista({"868"})},
        {"fatura com desconto maior e líquido errado", 55,
         [](D d) {
             // The discount exceeds the original value (895), and the net value, left unset,
             // cannot equal 50 - 60 (896).
             d.n.cobr.fat.vOrig = Currency(50);
             d.n.cobr.fat.vDesc = Currency(60);
         },
         lista({"895", "896"})},
        {"duplicatas: sem número, antes da emissão, fora de ordem e soma menor", 55,
         [](D d) {
             TFat& f = d.n.cobr.fat;
             // Original and net are equal with no discount, so the invoice itself is in order and
             // the codes come from the instalments.
             f.vOrig = f.vLiq = Currency(100);
             // Dropping the time of day makes due dates whole days, which keeps the comparisons
             // independent of the hour the test runs.
             const double hoje = std::floor(d.n.ide.dEmi);
             TDupCollectionItem& a = d.n.cobr.dup.New();
             a.nDup = QStringLiteral("001"), a.dVenc = hoje + 30, a.vDup = Currency(50);
             TDupCollectionItem& b = d.n.cobr.dup.New();
             // No number gives 857, and day 10 falls before the previous instalment's day 30,
             // giving 867.
             b.dVenc = hoje + 10, b.vDup = Currency(30);
             TDupCollectionItem& c = d.n.cobr.dup.New();
             // Due the day before issue gives 894, and earlier than the second instalment gives
             // another 867. The sum 50 + 30 + 10 = 90 misses the net 100, which gives the closing
             // 872.
             c.nDup = QStringLiteral("003"), c.dVenc = hoje - 1, c.vDup = Currency(10);
         },
         lista({"857", "867", "894", "867", "872"})},
        {"duplicatas que fecham o líquido", 55,
         [](D d) {
             TFat& f = d.n.cobr.fat;
             // 110 - 10 = 100, matched by two instalments of 50 due in 30 and 60 days.
             f.vOrig = Currency(110), f.vDesc = Currency(10), f.vLiq = Currency(100);
             for (int i = 1; i <= 2; ++i) {
                 TDupCollectionItem& x = d.n.cobr.dup.New();
                 x.nDup = QStringLiteral("00%1").arg(i), x.dVenc = std::floor(d.n.ide.dEmi) + 30 * i, x.vDup = Currency(50);
             }
         },
         {}},
    });
}

// Rules on people allowed to download the XML, on the items, and on totals compared with the sum
// of the items.
TEST(RegrasNegocio, AutorizadosItensETotais)
{
    using D = Documento&;
    // A second item that everything sums exactly.
    const auto doisItens = [](D d) { item(d.n, Currency::deCentavos(3333)); };
    // An item with NCM 00 or marked as outside the total leaves the product sum, so unchanged
    // totals bring 564 and 610 as side effects. CFOP must match as a whole: 510, a mere beginning
    // of 5102, is refused.
    confere({
        {"autorizados inválidos", 55,
         [](D d) {
             d.n.autXML.New().CNPJCPF = QStringLiteral("52998224725");
             // A punctuated CPF is accepted in form, and its wrong last digit gives 325; the CNPJ
             // after it gives 323. The first entry is valid and silent.
             d.n.autXML.New().CNPJCPF = QStringLiteral("529.982.247-26");
             d.n.autXML.New().CNPJCPF = QStringLiteral("11444777000162");
         },
         lista({"325", "323"})},
        {"dois NCM de três dígitos", 55,
         [&](D d) {
             doisItens(d);
             // The code is repeated for each faulty item, so two items give 777 twice.
             d.n.det[0].Prod.NCM = d.n.det[1].Prod.NCM = QStringLiteral("940");
         },
         lista({"777", "777"})},
        {"NCM 00 de serviço", 55, [](D d) { d.n.det[0].Prod.NCM = QStringLiteral("00"); }, lista({"564", "610"})},
        {"CFOP fora da NFC-e, também um prefixo", 65, [](D d) { d.n.det[0].Prod.CFOP = QStringLiteral("510"); }, lista({"725"})},
        {"CFOP 5405 na NFC-e", 65, [](D d) { d.n.det[0].Prod.CFOP = QStringLiteral("5405"); }, {}},
        {"item fora do total na NFC-e", 65, [](D d) { d.n.det[0].Prod.indTot = TIndicadorTotal::itNaoSomaTotalNFe; },
         lista({"774", "531", "532", "564", "610"})},
        {"grupos proibidos na NFC-e", 65,
         [](D d) {
             // One filled field is enough for a group to count as present. The eight groups give
             // eight codes, again in table order, with 348 in the middle.
             TProd& p = d.n.det[0].Prod;
             p.veicProd.chassi = QStringLiteral("9BW");
             p.med.New();
             p.arma.New();
             p.nRECOPI = QStringLiteral("1");
             d.n.det[0].Imposto.IPI.cEnq = QStringLiteral("999");
             d.n.det[0].Imposto.II.vIOF = Currency(1);
             d.n.det[0].Imposto.PISST.pPIS = Currency(1);
             d.n.det[0].Imposto.COFINSST.vBC = Currency(1);
         },
         lista({"736", "737", "738", "348", "742", "743", "746", "749"})},
        {"CST 50, 51 e partilha na NFC-e", 65,
         [](D d) {
             for (TCSTICMS cst : {TCSTICMS::cst50, TCSTICMS::cst51, TCSTICMS::cstPart90}) {
                 // Items of zero value keep the totals right, so each CST gives its own code and
                 // nothing else.
                 TDetCollectionItem& i = item(d.n, Currency(0));
                 i.Imposto.ICMS.CST = cst;
             }
         },
         lista({"766", "740", "741"})},
        {"ICMS fora do produto da base e alíquota", 55,
         [](D d) {
             // 18% of 100 is 18.00, so 18.02 is two cents off. The total is raised as well to keep
             // the sum check (532) quiet; the next case shows that one cent off is tolerated.
             d.n.det[0].Imposto.ICMS.vICMS = Currency::deCentavos(1802);
             d.n.total.ICMSTot.vICMS = Currency::deCentavos(1802);
         },
         lista({"528"})},
        {"ICMS a um centavo", 55,
         [](D d) {
             d.n.det[0].Imposto.ICMS.vICMS = Currency::deCentavos(1801);
             d.n.total.ICMSTot.vICMS = Currency::deCentavos(1801);
         },
         {}},
        {"Suframa e ISSQN", 55,
         [](D d) {
             // The Suframa reason leads to 625, as the recipient has no such registration. The
             // ISSQN group leads to 530 and 287, the latter for a city code with a wrong check
             // digit.
             d.n.det[0].Imposto.ICMS.motDesICMS = TMotivoDesoneracao::mdiSuframa;
             d.n.det[0].Imposto.ISSQN.cMunFG = 3550309;
         },
         lista({"625", "530", "287"})},
        {"GTIN: dígito, prefixo e unidade tributável", 55,
         [](D d) {
             TProd& p = d.n.det[0].Prod;
             // The first item gives 611, 882 and 885: the last digit should be 7, and the taxable
             // unit has no GTIN to go with it.
             p.cEAN = QStringLiteral("7891000315508");
             p.cEANTrib = QStringLiteral("SEM GTIN");
             TProd& q = item(d.n, Currency(0)).Prod;
             q.cEAN = QStringLiteral("SEM GTIN");
             // The check digit is right but the prefix 020 is refused, giving 884; a GTIN for the
             // taxable unit alone gives 886.
             q.cEANTrib = QStringLiteral("0200000000004");
         },
         lista({"611", "882", "885", "884", "886"})},
        {"GTIN vazio", 55, [](D d) { d.n.det[0].Prod.cEAN = QStringLiteral(" "); }, lista({"889"})},
        {"GTIN vazio em 3.10", 55,
         [](D d) {
             d.n.infNFe.Versao = 3.10;
             // Layout 3.10 refuses payments on an NF-e with 768, so they are removed; an empty
             // GTIN is then accepted, whereas a blank one in 4.00 gives 889.
             d.n.pag.Clear();
             d.n.det[0].Prod.cEAN.clear();
         },
         {}},
        {"escala não relevante sem fabricante e fabricante inválido", 55,
         [](D d) {
             // The first item lacks the manufacturer that this scale indicator requires (879); the
             // second has one with a wrong check digit (489).
             d.n.det[0].Prod.indEscala = TIndicadorEscala::ieNaoRelevante;
             item(d.n, Currency(0)).Prod.CNPJFab = QStringLiteral("11444777000162");
         },
         lista({"879", "489"})},
        {"GLP sem partida, em litros, percentuais que não fecham", 55,
         [](D d) {
             TComb& k = d.n.det[0].Prod.comb;
             k.cProdANP = 210203001;
             // The percentages reach 60 + 30 = 90 and not 100. The unit complained of is the UN
             // written by item(), and the starting value is simply left out.
             k.pGLP = Currency(60), k.pGNn = Currency(30);
         },
         lista({"856", "854", "855"})},
        {"percentuais de GLP em outro combustível", 55, [](D d) { d.n.det[0].Prod.comb.pGNi = Currency(5); }, lista({"461"})},
        {"rastro e medicamento", 55,
         [](D d) {
             TProd& p = d.n.det[0].Prod;
             TRastroCollectionItem& r = p.rastro.New();
             // Made two days after issue (877) and expiring one day before being made (870).
             r.dFab = d.n.ide.dEmi + 2, r.dVal = d.n.ide.dEmi + 1;
             TProd& q = item(d.n, Currency(0)).Prod;
             // The medicine has no batch tracing, which gives 873.
             q.med.New().cProdANVISA = QStringLiteral("1234567890123");
         },
         lista({"877", "870", "873"})},
        {"cada total diverge", 55,
         [](D d) {
             TICMSTot& t = d.n.total.ICMSTot;
             for (Currency* c : {&t.vBC, &t.vICMS, &t.vICMSDeson, &t.vBCST, &t.vST, &t.vProd, &t.vFrete, &t.vSeg, &t.vDesc, &t.vII, &t.vIPI,
                                 &t.vPIS, &t.vCOFINS, &t.vOutro, &t.vFCP, &t.vFCPST, &t.vFCPSTRet, &t.vIPIDevol, &t.vTotTrib})
                 *c += Currency::deRaw(1);
         },
         lista({"531", "532", "795", "533", "534", "564", "535", "536", "537", "601", "538", "602", "603", "604", "861", "862", "859",
                "863", "685"})},
        {"NFC-e não confere FCP-ST, retido e IPI devolvido", 65,
         [](D d) {
             TICMSTot& t = d.n.total.ICMSTot;
             // The same three fields give 862, 859 and 863 on an NF-e; on an NFC-e they are left
             // unchecked.
             t.vFCPST = t.vFCPSTRet = t.vIPIDevol = Currency(1);
         },
         {}},
        {"total da nota com o desonerado", 55,
         [](D d) {
             d.n.det[0].Imposto.ICMS.vICMSDeson = Currency(7);
             // The relieved ICMS of 7 is declared on both levels while vNF remains 100, so a total
             // without that deduction must be accepted.
             d.n.total.ICMSTot.vICMSDeson = Currency(7);
         },
         {}},
        {"total da nota de importação", 55,
         [](D d) {
             d.n.det[0].Prod.CFOP = QStringLiteral("3102");
             d.n.total.ICMSTot.vNF = Currency(1);
             // The payment follows the reduced total, otherwise 100 paid for a note of 1 would
             // give 866. For an import CFOP the note total itself is not compared.
             d.n.pag[0].vPag = Currency(1);
         },
         {}},
        {"total da nota sem o ST do veículo de faturamento direto", 55,
         [](D d) {
             TDetCollectionItem& i = d.n.det[0];
             // Direct billing of a vehicle keeps the ST of 20 out of the note total, so 100 is
             // right. The next case has the same amounts without this marker and gets 610.
             i.Prod.veicProd.tpOp = TOperacaoVeiculo::toFaturamentoDireto;
             i.Imposto.ICMS.vICMSST = Currency(20);
             d.n.total.ICMSTot.vST = Currency(20);
         },
         {}},
        {"total da nota sem o ST", 55,
         [](D d) {
             d.n.det[0].Imposto.ICMS.vICMSST = Currency(20);
             d.n.total.ICMSTot.vST = Currency(20);
         },
         lista({"610"})},
        {"combustível de outra UF em interestadual de mesma UF", 55,
         [](D d) {
             d.n.ide.idDest = TDestinoOperacao::doInterestadual;
             // Fuel consumed in another state justifies an interstate sale to a recipient in SP,
             // which would otherwise give 772.
             d.n.det[0].Prod.comb.UFCons = QStringLiteral("RJ");
         },
         {}},
    });
}

// Rules that weigh payments and change against the note total of 100.
TEST(RegrasNegocio, Pagamentos)
{
    using D = Documento&;
    confere({
        {"NFC-e 3.10 com pagamento menor", 65,
         [](D d) {
             d.n.infNFe.Versao = 3.10;
             // The same shortfall that gives 865 in layout 4.00 gives 767 in 3.10.
             d.n.pag[0].vPag = Currency(90);
         },
         lista({"767"})},
        {"NFC-e com dois sem pagamento, uma vez", 65,
         [](D d) {
             d.n.pag[0].tPag = TFormaPagamento::fpSemPagamento;
             // Two entries break the rule but the code comes once. The first keeps its value of
             // 100, so no shortfall is reported with it.
             d.n.pag.New().tPag = TFormaPagamento::fpSemPagamento;
         },
         lista({"899"})},
        {"pagamento maior sem troco", 55, [](D d) { d.n.pag[0].vPag = Currency(150); }, lista({"866"})},
        {"troco errado", 65,
         [](D d) {
             d.n.pag[0].vPag = Currency(150);
             // 150 paid for 100 calls for 50 in change, so 40 is refused and the 50 of the next
             // case passes.
             d.n.pag.vTroco = Currency(40);
         },
         lista({"869"})},
        {"troco certo", 65,
         [](D d) {
             d.n.pag[0].vPag = Currency(150);
             d.n.pag.vTroco = Currency(50);
         },
         {}},
        {"devolução com dois pagamentos em dinheiro", 55,
         [](D d) {
             d.n.ide.finNFe = TFinalidadeEmissao::fnDevolucao;
             // The reference keeps 321 away, leaving the payments as the one fault.
             d.n.ide.NFref.New().refNFe = d.n.infNFe.ID.mid(3);
             // Even a payment of zero counts, and 871 comes once per payment, unlike the 899
             // above.
             d.n.pag.New().vPag = Currency(0);
         },
         lista({"871", "871"})},
    });
}

TEST(RegrasNegocio, ChaveDeAcessoParteAParte)
{
    // Each part of the key against its field: one change each, the key kept.
    const std::vector<std::function<void(TNFe&)>> mudancas = {
        [](TNFe& n) { n.ide.cUF = 33; },
        [](TNFe& n) { n.ide.dEmi -= 400; },
        [](TNFe& n) { n.Emit.CNPJCPF = QStringLiteral("11444777000161"); },
        [](TNFe& n) { n.ide.modelo = 65; },
        [](TNFe& n) { n.ide.serie = 2; },
        [](TNFe& n) { n.ide.nNF += 1; },
        [](TNFe& n) { n.ide.tpEmis = TTipoEmissao::teContingencia; },
        [](TNFe& n) { n.ide.cNF += 1; },
    };
    // The emission date moves by 400 days, since the key holds just year and month and a small
    // shift could go unnoticed.
    for (size_t i = 0; i < mudancas.size(); ++i) {
        auto d = documento(55);
        mudancas[i](d->n);
        EXPECT_FALSE(ConfereChaveAcesso(d->n)) << i;
    }
    // A CPF emitter is padded to 14 digits.
    auto d = documento(55);
    // The CPF is given with punctuation, so the builder and the checker must both reduce it to the
    // same digits, 00052998224725.
    d->n.Emit.CNPJCPF = QStringLiteral("529.982.247-25");
    chave(d->n);
    EXPECT_TRUE(ConfereChaveAcesso(d->n));
}
