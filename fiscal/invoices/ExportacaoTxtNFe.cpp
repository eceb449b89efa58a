/*
 * Builds the text form of an NF-e in layouts 1.10, 2.00, 3.10 and 4.00, one record per line with
 * its fields separated by bars. CarregaNotaTxtNFe reads a movement from the database into a
 * NotaTxtNFe, ComposicaoTxtNFe turns that structure and the options into a list of lines, running
 * no query itself, and GravaTxtNFe writes the list to disk. The item loop must run before the
 * totals and the remarks, because it accumulates the tax base, the tax, the approximate taxes and
 * the credits that those records print. A note that cannot be composed is refused by throwing
 * RecusaTxtNFe, so the caller gets no partial list.
 */
#include "fiscal/invoices/ExportacaoTxtNFe.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "framework/Parametros.h"
#include "fiscal/nfe/document/LayoutTXT.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Texto.h"

#include <QLocale>
#include <QSqlQuery>

namespace {

QString txtNFeValor(const char* mascara, double v) { return FormataValorPonto(QString::fromLatin1(mascara), v); }
// A share of a value, empty when not greater than zero.
QString txtNFeValorOuVazio(double v) { return v > 0 ? txtNFeValor("0.00", v) : QString(); }
// Rounds to cents with a tie going to the even digit, so 0.125 becomes 0.12 and 0.375 becomes
// 0.38. Shares, taxes and credits are rounded here before they are summed, so the totals agree
// with what the records show.
double txtNFeCentavos(double v) { return ArredondaDecimal(v, 2, Desempate::Par); }
// The workstation's way of writing a number with two decimals ("12,34"; grouped: "1.234,56").
QString txtNFeRegional(double v, bool agrupado)
{
    // A QLocale built without arguments is the application's default one, so the separators vary
    // with the machine. That suits the remarks, which are read by people; the numeric fields of
    // the records go through txtNFeValor instead.
    QLocale l;
    // QLocale groups thousands unless told not to: under a Brazilian locale 1234.5 gives
    // "1.234,50" by default and "1234,50" with this option.
    if (!agrupado) l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', 2);
}
// Joins the lines with a space before each one, the first included: "A" and "B" give " A B". The
// leading space separates the remarks from text already placed before them, and callers that need
// none trim it. An empty list gives an empty string.
QString txtNFeLinhas(const QStringList& linhas)
{
    QString r;
    for (const QString& l : linhas) r += QLatin1Char(' ') + l;
    return r;
}

using CamposTxtNFe = QList<QPair<QString, QString>>;

// ICMS detail record of an item; the credit of CSOSN 101 and its base are handed back.
QString txtNFeIcms(const QString& versao, const ItemTxtNFe& it, int crt, double desconto, double aliquotaCredito, double& baseIcms,
                   double& creditos)
{
    const auto v = [](double x) { return txtNFeValor("0.00", x); };
    const auto v0 = [](double x) { return txtNFeValor("#0.00", x); };
    const auto reg = [&](const char* codigo, const CamposTxtNFe& campos) { return nfe::RegistroTXTNFe(versao, QLatin1String(codigo), campos); };
    const QString origem = QStringLiteral("0");
    // Outside regime 1 the item is described by its CST. The first character of the stored code is
    // dropped, so "060" is compared as "60".
    if (crt != 1) {
        const QString cst = it.cst.mid(1, 2);
        if (cst == QLatin1String("00"))
            return reg("N02", {{"Orig", origem}, {"CST", cst}, {"ModBC", "3"}, {"VBC", v(it.baseIcms)}, {"PICMS", v(it.aliquota)}, {"VICMS", v(it.valorIcms)}});
        // The substitution base, rate and value repeat the item's ICMS value, rate and value.
        if (cst == QLatin1String("10"))
            return reg("N03", {{"Orig", origem}, {"CST", cst}, {"ModBC", "3"}, {"VBC", v(it.baseIcms)}, {"PICMS", v(it.aliquota)},
                               {"VICMS", v(it.valorIcms)}, {"ModBCST", "0"}, {"PMVAST", ""}, {"PRedBCST", ""}, {"VBCST", v(it.valorIcms)},
                               {"PICMSST", v(it.aliquota)}, {"VICMSST", v(it.valorIcms)}});
        if (cst == QLatin1String("20"))
            return reg("N04", {{"Orig", origem}, {"CST", cst}, {"ModBC", "3"}, {"PRedBC", "0.00"}, {"VBC", v(it.valorIcms)},
                               {"PICMS", v(it.aliquota)}, {"VICMS", v(it.valorIcms * it.aliquota / 100)}});
        if (cst == QLatin1String("30"))
            return reg("N05", {{"Orig", origem}, {"CST", cst}, {"ModBCST", "3"}, {"PMVAST", ""}, {"PRedBCST", ""}, {"VBCST", v(it.valorIcms)},
                               {"PICMSST", v(it.aliquota)}, {"VICMSST", v(it.valorIcms * it.aliquota / 100)}});
        // The length test is needed because contains() also finds an empty string or a single
        // digit: "4" would otherwise pass as one of these codes. The dots keep digits of
        // neighbouring codes from joining into a false match such as "04".
        if (cst.size() == 2 && QStringLiteral("40.41.50").contains(cst)) return reg("N06", {{"Orig", origem}, {"CST", cst}});
        if (cst == QLatin1String("51")) return QStringLiteral("N07|0|51||||||");
        // Tax already withheld by substitution: its base and value, named as each generation names them.
        if (cst == QLatin1String("60"))
            return reg("N08", {{"Orig", origem}, {"CST", cst}, {"?VBCSTRet", "0"}, {"?VBCST", "0"}, {"?pST", "0.00"}, {"?vICMSSubstituto", "0.00"},
                               {"?VICMSSTRet", "0.00"}, {"?VICMSST", "0.00"}});
        // A CST with no record of its own gives an empty string, and the caller then adds no ICMS
        // line for the item. The CSOSN switch ends the same way.
        return {};
    }
    // The substitution parts of CSOSN 202 and 900.
    QString m, b, p, vs;
    // The four texts stay empty unless there is a substitution base, and the rate and value are
    // each filled only when greater than zero. A base of 100 with rate 18 and value 0 gives mode
    // 4, base 100.00, rate 18.00 and an empty value.
    if (it.baseSt > 0) {
        m = QStringLiteral("4");
        b = v0(it.baseSt);
        if (it.aliquotaSt > 0) p = v0(it.aliquotaSt);
        if (it.valorSt > 0) vs = v0(it.valorSt);
    }
    // Going through a number drops leading zeros, so "0102" is matched and written as 102. Text
    // that is not a number becomes 0, which falls to the default case and gives no record.
    const int csosn = it.cst.trimmed().toInt();
    const QString c = QString::number(csosn);
    switch (csosn) {
    case 101: {
        baseIcms = (it.baseIcms > 0 ? it.baseIcms : it.valorTotal) - desconto;
        // The credit is rounded for each item before it is added, so the total quoted in the
        // remarks is the sum of the values in the N10c records. With a total of 200, no stored
        // base, a discount of 10 and a rate of 2.5, the base is 190 and the credit 4.75. A rate of
        // zero or less gives no credit.
        const double credito = aliquotaCredito > 0 ? txtNFeCentavos(aliquotaCredito * baseIcms / 100) : 0;
        creditos += credito;
        return reg("N10c", {{"Orig", origem}, {"CSOSN", c}, {"pCredSN", v(aliquotaCredito)}, {"vCredICMSSN", v(credito)}});
    }
    case 102: case 103: case 300: case 400: return reg("N10d", {{"Orig", origem}, {"CSOSN", c}});
    case 202:
        return reg("N10f", {{"Orig", origem}, {"CSOSN", c}, {"modBCST", m}, {"pMVAST", ""}, {"pRedBCST", ""}, {"vBCST", b}, {"pICMSST", p},
                            {"vICMSST", vs}});
    case 900: {
        QString mb, vb, pi, vi;
        // The item's own ICMS is worked out here from base and rate rather than taken from the
        // stored value: 150 at 12 gives 18.00. Without a base the rate is left out too, so the
        // record never shows a rate with nothing to apply it to.
        if (it.baseIcms > 0) {
            mb = QStringLiteral("3");
            vb = v0(it.baseIcms);
            if (it.aliquota > 0) {
                pi = v0(it.aliquota);
                vi = v0(it.baseIcms * it.aliquota / 100);
            }
        }
        return reg("N10h", {{"Orig", origem}, {"CSOSN", c}, {"modBC", mb}, {"vBC", vb}, {"pRedBC", ""}, {"pICMS", pi}, {"vICMS", vi}, {"modBCST", m},
                            {"pMVAST", ""}, {"pRedBCST", ""}, {"vBCST", b}, {"pICMSST", p}, {"vICMSST", vs}, {"pCredSN", ""}, {"vCredICMSSN", ""}});
    }
    // Layout 2.00 knows the substitution mode here and no rate or substitute's value.
    case 500:
        return reg("N10g", {{"Orig", origem}, {"CSOSN", it.cst.trimmed()}, {"?modBCST", ""}, {"vBCSTRet", "0.00"}, {"?pST", "0.00"},
                            {"?vICMSSubstituto", "0.00"}, {"vICMSSTRet", "0.00"}});
    default: return {};
    }
}

} // namespace

// Forms the access key without its check digit: 2 digits of the state, 4 of year and month, 14 of
// the CNPJ, the constant 55001, 9 of the note number and 9 of a code derived from number, year,
// month and 65. Note 123 of March 2024 has "2403" as its date and 123 + 24 + 3 + 65 = 215, written
// 000000215, as its code. The parts add up to 43 digits only when the CNPJ and the IBGE code are
// complete, which ComposicaoTxtNFe verifies.
QString ChaveTxtNFe(const NotaTxtNFe& n)
{
    bool ok = false;
    // An empty or non-numeric note number makes toInt report failure and the note is refused,
    // since a silent 0 would produce a key that looks valid.
    const int numero = n.numeroNota.trimmed().toInt(&ok);
    if (!ok) throw RecusaTxtNFe("O número da nota fiscal não é um número inteiro.");
    const int ano = n.dtEmissao.year() % 100, mes = n.dtEmissao.month();
    return n.codIbge.left(2) + QStringLiteral("%1%2").arg(ano, 2, 10, QLatin1Char('0')).arg(mes, 2, 10, QLatin1Char('0')) + SoNumeros(n.cnpj)
        + QStringLiteral("55001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(numero + ano + mes + 65, 9, 10, QLatin1Char('0'));
}

// Modulo 11 check digit: from right to left the digits are multiplied by weights 2 to 9, which
// then start again at 2. For the short string "261533" the sum is 6 + 9 + 20 + 5 + 36 + 14 = 90,
// the remainder 2 and the digit 9. The text must hold digits only, because digitValue() returns -1
// for other characters and would quietly spoil the sum.
int DigitoChaveTxtNFe(const QString& chave43)
{
    int soma = 0, peso = 2;
    for (int i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// Builds the offset appended to the date-times. With localHora "3" the result is "-03:00", and
// with tipoHora "1" the hour is raised by one to "-04:00". The zero after the minus sign is fixed,
// so the final hour must have a single digit.
QString FusoHorarioTxtNFe(const QString& localHora, const QString& tipoHora)
{
    QString meio = localHora.trimmed();
    if (tipoHora.trimmed() == QLatin1String("1")) {
        bool ok = false;
        const int h = meio.toInt(&ok);
        // The hour has to be a number only when one is added to it; in the other case the text is
        // used as it stands.
        if (!ok) throw RecusaTxtNFe("O fuso horário da NF-e (ES_LOCALHORA_NFE) não é um número inteiro.");
        meio = QString::number(h + 1);
    }
    return QStringLiteral("-0") + meio + QStringLiteral(":00");
}

int IndicadorPagamentoTxtNFe(const NotaTxtNFe& n)
{
    // Starts from 1 and corrects it: no payment condition, or one containing VISTA, gives 0, and
    // one containing OUTRAS gives 2. OUTRAS is tested last, so it wins when both words appear.
    // "30/60 DIAS" stays at 1, as does a condition that is set but has an empty name.
    int r = 1;
    if (!n.condicaoPagamento || n.condicaoPagamento->contains(QLatin1String("VISTA"), Qt::CaseInsensitive)) r = 0;
    if (n.condicaoPagamento && n.condicaoPagamento->contains(QLatin1String("OUTRAS"), Qt::CaseInsensitive)) r = 2;
    return r;
}

// Composes the records in the order of the layout: header, issuer, recipient, items, totals,
// transport, instalments and remarks. The four generations share one path and branch only where a
// record or its fields differ, so a change to a common line affects all of them.
QStringList ComposicaoTxtNFe(const NotaTxtNFe& n, const OpcoesTxtNFe& o, LeiauteTxtNFe leiaute)
{
    using L = LeiauteTxtNFe;
    const bool v110 = leiaute == L::V110, v200 = leiaute == L::V200, v310 = leiaute == L::V310, v400 = leiaute == L::V400;
    const bool antigo = v110 || v200;   // the generations before the date-times with time zone
    const QString versao = v400 ? QStringLiteral("4.00") : v310 ? QStringLiteral("3.10") : v200 ? QStringLiteral("2.00") : QStringLiteral("1.10");
    const auto reg = [&versao](const char* codigo, const CamposTxtNFe& campos) { return nfe::RegistroTXTNFe(versao, QLatin1String(codigo), campos); };
    const auto sa = [](const QString& t) { return TiraAcentos(t); };
    const auto v = [](double x) { return txtNFeValor("0.00", x); };
    const auto v4 = [](double x) { return txtNFeValor("0.0000", x); };

    QString id = QStringLiteral("NFe");
    int digito = 0;
    // Layout 1.10 skips this block: its Id stays as the bare "NFe" and neither the NCM nor the key
    // is checked. From 2.00 on each item must have an NCM, and one blank code refuses the whole
    // note.
    if (!v110) {
        for (const ItemTxtNFe& it : n.itens)
            if (it.ncm.trimmed().isEmpty()) throw RecusaTxtNFe("A nota possui mercadorias sem o Código NCM!");
        const QString chave = ChaveTxtNFe(n);
        // The length and digit test catches a short CNPJ or IBGE code, and also a note number of
        // ten digits, which would stretch the key to 44. It must come before the check digit,
        // which assumes digits only.
        if (chave.size() != 43 || SoNumeros(chave) != chave)
            throw RecusaTxtNFe("A chave de acesso não pode ser formada: confira o CNPJ e o código IBGE da empresa.");
        digito = DigitoChaveTxtNFe(chave);
        id += chave + QString::number(digito);
    }
    bool numeroOk = false;
    const int nNF = n.numeroNota.trimmed().toInt(&numeroOk);
    // In the later layouts ChaveTxtNFe has already refused a bad number; this test covers 1.10,
    // which forms no key.
    if (!numeroOk) throw RecusaTxtNFe("O número da nota fiscal não é um número inteiro.");
    const QString nNF9 = QStringLiteral("%1").arg(nNF, 9, 10, QLatin1Char('0'));
    const int crt = v110 ? 3 : o.crt;   // layout 1.10 knows only the CST records

    // The first digit of the CFOP tells the direction: "1202" is an entry and gives 0, "5102" an
    // exit and gives 1. The comparison is between texts, so an empty CFOP also gives 0.
    const QString tpNF = n.cfop.left(1) < QLatin1String("5") ? QStringLiteral("0") : QStringLiteral("1");
    // The cut at 20 characters comes before the punctuation is removed and still holds a formatted
    // CNPJ, which has 18. Of the digits left, a CPF has 11 and a CNPJ 14, so the limit of 13
    // separates persons from companies.
    const QString documento = SoNumeros(n.cpfCnpj.left(20));
    const bool juridica = documento.size() >= 13;
    QString ie = SoNumeros(n.inscEstadual.left(20));
    // The order of these two steps matters: a registration without digits becomes ISENTO, and a
    // rural producer's registration, when present, then replaces either result.
    if (ie.isEmpty()) ie = QStringLiteral("ISENTO");
    if (!n.inscProdRural.isEmpty()) ie = n.inscProdRural;
    // A recipient abroad gets an empty document and the city code 9999999. The choice between the
    // company and person records further down still follows the original document, not the blanked
    // one.
    const bool exterior = n.ufCadastro.trimmed() == QLatin1String("EX");
    const QString docDestino = exterior ? QString() : documento;
    const QString municipio = exterior ? QStringLiteral("9999999") : n.codigoIbge;
    const QString idDest = n.estado.trimmed() != n.uf.trimmed() ? QStringLiteral("2") : QStringLiteral("1");
    // Both values start as for a return (4 and 0). An exit whose nature does not begin with "DEV"
    // turns them into 1 and 1, and referenced notes turn them back. So CFOP 5102 with nature
    // "VENDA" gives 1, but 4 once it refers to another note. Only 3.10 and 4.00 write these
    // variables; the older header has a fixed FinNFe.
    QString finNFe = QStringLiteral("4"), indFinal = QStringLiteral("0");
    if (n.cfop.left(1) >= QLatin1String("5") && !n.natureza.startsWith(QLatin1String("DEV"))) finNFe = indFinal = QStringLiteral("1");
    if (!n.chavesReferenciadas.isEmpty()) {
        finNFe = QStringLiteral("4");
        indFinal = QStringLiteral("0");
    }
    // Joins a date, a time and the offset from the options, as in 2024-03-05T14:30:00-03:00. The
    // older generations have separate date fields and do not use it.
    const auto dataHora = [&](const QDate& d, const QTime& h) {
        return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + h.toString(QStringLiteral("hh:mm:ss")) + o.fusoHorario;
    };
    QString serie = n.serie;
    if (o.contingencia) serie = v110 ? o.serieContingencia : QStringLiteral("999");
    const QString indPag = QString::number(IndicadorPagamentoTxtNFe(n));

    QStringList r;
    r << (antigo ? QStringLiteral("NOTA FISCAL|1|") : QStringLiteral("NOTAFISCAL|1|"));
    r << reg("A", {{"Id", id}});
    if (antigo) {
        // The old header pads the note number to nine digits (123 becomes 000000123) and writes
        // plain dates, while the newer one writes the number unpadded and full date-times.
        CamposTxtNFe b{{"cUF", n.codIbge.left(2)}, {"cNF", ""}, {"NatOp", sa(n.natureza)}, {"indPag", indPag}, {"mod", "55"}, {"serie", serie},
                       {"nNF", nNF9}, {"dEmi", n.dtEmissao.toString(QStringLiteral("yyyy-MM-dd"))},
                       {"dSaiEnt", n.dtEntrada.toString(QStringLiteral("yyyy-MM-dd"))}};
        // The field list is built in stages so that hSaiEnt stands between dSaiEnt and tpNF in
        // layout 2.00 and is absent in 1.10.
        if (v200) b.append({QStringLiteral("hSaiEnt"), o.horaEmissao.toString(QStringLiteral("hh:mm:ss"))});
        b.append(CamposTxtNFe{{"tpNF", tpNF}, {"cMunFG", n.codIbge}, {"TpImp", "1"}, {"TpEmis", "1"}, {"CDV", ""}, {"TpAmb", "2"},
                              {"FinNFe", "1"}, {"ProcEmi", "3"}, {"VerProc", ""}});
        r << reg("B", b);
    } else {
        CamposTxtNFe b{{"cUF", n.codIbge.left(2)}, {"cNF", ""}, {"NatOp", sa(n.natureza)}};
        // Layout 4.00 has no indPag in the header; there the indicator belongs to the payment
        // record YA01.
        if (v310) b.append({QStringLiteral("indPag"), indPag});
        b.append(CamposTxtNFe{{"mod", "55"},
                              {"serie", serie},
                              {"nNF", QString::number(nNF)},
                              {"dhEmi", dataHora(n.dtEmissao, o.horaEmissao)},
                              {"dhSaiEnt", dataHora(n.dtEntrada, o.horaEntrada)},
                              {"tpNF", tpNF},
                              {"idDest", idDest},
                              {"cMunFG", n.codIbge},
                              {"tpImp", "1"},
                              {"tpEmis", "1"},
                              {"CDV", QString::number(digito)},
                              {"tpAmb", "1"},
                              {"finNFe", finNFe},
                              {"indFinal", indFinal},
                              {"indPres", "0"},
                              {"procEmi", "3"},
                              {"verProc", "3.10.35"},
                              {"dhCont", " "},
                              {"xJust", " "}});
        r << reg("B", b);
        for (const QString& ch : n.chavesReferenciadas) {
            // A blank key would produce a reference that points to nothing, so it is passed over.
            // Each remaining key opens its own BA group.
            if (ch.trimmed().isEmpty()) continue;
            r << QStringLiteral("BA|") << reg("BA02", {{"refNFe", ch}});
        }
    }
    // The fiscal coupons behind the note: "B20j" in layout 2.00, "BA20" from 3.10 on.
    if (!v110)
        for (const auto& [ecf, coo] : n.cupons) r << reg(v200 ? "B20j" : "BA20", {{"mod", "2D"}, {"nECF", SoNumeros(ecf)}, {"nCOO", coo}});
    if (v110)
        r << reg("C", {{"XNome", sa(n.razao)}, {"XFant", ""}, {"IE", n.ie}, {"IEST", ""}, {"IM", ""}, {"CNAE", ""}});
    else
        r << reg("C", {{"XNome", sa(n.razao)}, {"XFant", ""}, {"IE", n.ie}, {"IEST", ""}, {"IM", n.im}, {"CNAE", n.cnae}, {"CRT", QString::number(o.crt)}});
    r << reg("C02", {{"CNPJ", n.cnpj}});
    r << reg("C05", {{"XLgr", sa(n.endereco)}, {"Nro", n.numero}, {"xCpl", sa(n.complemento)}, {"xBairro", sa(n.bairro)}, {"CMun", n.codIbge},
                     {"XMun", sa(n.cidade)}, {"UF", n.uf}, {"CEP", n.cep}, {"CPais", "1058"}, {"XPais", "BRASIL"}, {"Fone", n.telefone}});
    // A recipient that is not a company gets 9, a company whose registration holds no digits, such
    // as ISENTO, gets 2, and any other company gets 1. By this point the registration is never
    // empty, because of the ISENTO fallback above.
    const QString indIE = !juridica ? QStringLiteral("9") : (SoNumeros(ie).isEmpty() ? QStringLiteral("2") : QStringLiteral("1"));
    if (v110)
        r << reg("E", {{"XNome", sa(n.nome)}, {"IE", ie}, {"ISUF", ""}});
    else if (v200)
        r << reg("E", {{"XNome", sa(n.nome)}, {"IE", ie}, {"ISUF", ""}, {"EMAIL", n.email}});
    else
        r << reg("E", {{"XNome", sa(n.nome)}, {"indIEDest", indIE}, {"IE", ie}, {"ISUF", ""}, {"IM", ""}, {"EMAIL", n.email}});
    r << (juridica ? reg("E02", {{"CNPJ", docDestino}}) : reg("E03", {{"CPF", docDestino}}));
    r << reg("E05", {{"XLgr", sa(n.endereco2)}, {"Nro", n.numeroRua}, {"XCpl", sa(n.complemento2)}, {"XBairro", sa(n.bairro2)}, {"CMun", municipio},
                     {"XMun", sa(n.cidade2)}, {"UF", n.estado}, {"CEP", n.cep2}, {"CPais", "1058"}, {"XPais", "BRASIL"}, {"Fone", n.ddd + n.telefone2}});

    // Items: discount, freight and other expenses shared in proportion to each item's value, the
    // last item taking what the rounding left (the discount of layouts 2.00 and 1.10 is not rounded
    // and has no remainder).
    const double razaoFrete = n.valorFrete > 0 && n.valorMercadorias > 0 ? n.valorFrete / n.valorMercadorias : 0;
    // A ratio of zero stands both for nothing to share and for goods without value, which keeps
    // the division away from zero. Expenses of 10 over goods of 300 give about 0.0333, that is
    // 3.33 for an item of 100.
    const double razaoOutras = n.valorOutrasDesp > 0 && n.valorMercadorias > 0 ? n.valorOutrasDesp / n.valorMercadorias : 0;
    // These totals run across all the items. The base and the tax go to W02, the approximate taxes
    // and the credits to the remarks, and the three sums serve only to find what rounding left
    // over for the last item.
    double baseIcms = 0, valorIcms = 0, somaDesconto = 0, somaFrete = 0, somaOutras = 0, tributos = 0, creditos = 0;
    const int ultimo = int(n.itens.size());
    // Positions count from 1 because they are written as the item number; the list is read at pos
    // - 1.
    for (int pos = 1; pos <= ultimo; ++pos) {
        const ItemTxtNFe& it = n.itens.at(pos - 1);
        const double bruto = it.quantidade * it.valorMercadoria;
        r << reg("H", {{"NItem", QString::number(pos)}, {"InfAdProd", ""}});
        double d = 0;
        if (n.valorDesconto > 0 && n.valorMercadorias > 0) {
            d = n.valorDesconto * bruto / n.valorMercadorias;
            if (!antigo) d = txtNFeCentavos(d);
        }
        const double baseItem = bruto - d;
        baseIcms += baseItem;
        // Each item's ICMS at its own rate (a note of several rates is not taxed at the last one's).
        if (baseItem > 0 && it.aliquota > 0) valorIcms += txtNFeCentavos(baseItem * it.aliquota / 100);
        if (d > 0 && !antigo) {
            somaDesconto += d;
            // Takes back what rounding has added beyond the note's discount. A discount of 20 over
            // three items of 100 gives 6.67 each; at the third the sum is 20.01, so that item ends
            // with 6.66.
            if (somaDesconto > n.valorDesconto) d -= somaDesconto - n.valorDesconto;
            // The opposite case: a discount of 10 over three items of 100 gives 3.33 each, 9.99 in
            // all, and the last item receives the missing cent and ends with 3.34.
            if (n.valorDesconto > somaDesconto && pos == ultimo) d += n.valorDesconto - somaDesconto;
        }
        // Returns one item's share of freight or other expenses and keeps the running sum for the
        // caller. It uses the gross value and position of the current item, so it has to be called
        // once per item and per expense; a second call would count the share twice.
        const auto parte = [&](double razao, double& soma, double total) {
            double p = razao > 0 ? txtNFeCentavos(bruto * razao) : 0;
            soma += p;
            // The sum already includes this item's share, so adding it back leaves the total minus
            // the earlier shares. Freight of 10 over three items of 100 gives 3.33, 3.33 and 10 -
            // 9.99 + 3.33 = 3.34. If the goods have no value, the ratio is zero and the last item
            // carries the whole amount.
            if (pos == ultimo) p = total - soma + p;
            return txtNFeCentavos(p);
        };
        const double frete = parte(razaoFrete, somaFrete, n.valorFrete);
        const double outras = parte(razaoOutras, somaOutras, n.valorOutrasDesp);
        QString descricao;
        if (v110) {
            descricao = sa(it.nome);
        } else {
            // The item's second name is preferred when it has one. The space added at the end
            // guarantees that the search for the first space succeeds even in a one-word
            // description; without it indexOf would return -1 and the short name of layout 2.00
            // would be empty.
            descricao = sa(it.nome2.isEmpty() ? it.nome : it.nome2) + QLatin1Char(' ');
            // The short name is the first word in layout 2.00 and the first 20 characters in 3.10
            // and 4.00.
            if (o.nomeCurto) descricao = v200 ? descricao.left(descricao.indexOf(QLatin1Char(' ')) + 1) : descricao.left(20);
            descricao = descricao.trimmed();
        }
        const QString ncm = QLatin1Char(' ') + it.ncm.trimmed();
        if (v110) {
            r << reg("I", {{"CProd", o.codigoPadrao ? it.codigoPadrao : it.codigo},
                           {"CEAN", ""},
                           {"XProd", descricao},
                           {"NCM", ncm},
                           {"EXTIPI", ""},
                           {"Genero", it.ncm.trimmed().isEmpty() ? QStringLiteral("0") : it.ncm.trimmed().left(2)},
                           {"CFOP", it.cfop},
                           {"UCom", sa(it.unidade)},
                           {"QCom", v4(it.quantidade)},
                           {"VUnCom", v4(it.valorMercadoria)},
                           {"VProd", v(bruto)},
                           {"CEANTrib", ""},
                           {"UTrib", it.unidade},
                           {"QTrib", v4(it.quantidade)},
                           {"VUnTrib", v4(it.valorMercadoria)},
                           {"VFrete", txtNFeValorOuVazio(frete)},
                           {"VSeg", ""},
                           {"VDesc", txtNFeValorOuVazio(d)}});
        } else {
            // From 2.00 on the item record carries its share of the other expenses in VOutro, for
            // which the 1.10 record above has no field. Freight, discount and other expenses that
            // are zero are written as empty fields, not as 0.00.
            r << reg("I", {{"CProd", o.codigoPadrao ? it.codigoPadrao : it.codigo},
                           {"CEAN", ""},
                           {"XProd", descricao},
                           {"NCM", ncm},
                           {"EXTIPI", ""},
                           {"CFOP", it.cfop},
                           {"UCom", sa(it.unidade)},
                           {"QCom", v4(it.quantidade)},
                           {"VUnCom", v4(it.valorMercadoria)},
                           {"VProd", v(bruto)},
                           {"CEANTrib", ""},
                           {"UTrib", it.unidade},
                           {"QTrib", v4(it.quantidade)},
                           {"VUnTrib", v4(it.valorMercadoria)},
                           {"VFrete", txtNFeValorOuVazio(frete)},
                           {"VSeg", ""},
                           {"VDesc", txtNFeValorOuVazio(d)},
                           {"VOutro", txtNFeValorOuVazio(outras)},
                           {"indTot", "1"},
                           {"xPed", ""},
                           {"nItemPed", ""}});
        }
        // The rate is a percentage of the item's value after its final discount: 100 less 10 at
        // 13.45 adds 12.105. The sum is left unrounded until it is printed, and an item whose NCM
        // has no rate adds nothing.
        if (it.aliqIbpt) tributos += *it.aliqIbpt * (bruto - d) / 100;
        r << QStringLiteral("M|") << QStringLiteral("N|");
        // The discount passed is the one already settled with the rounding remainder. The running
        // base and the credits go by reference, because an item under CSOSN 101 changes both.
        const QString icms = txtNFeIcms(versao, it, crt, d, n.aliquotaCreditoSimples, baseIcms, creditos);
        if (!icms.isEmpty()) r << icms;
        // IPI is written as an amount per unit, so a value of 12 over 8 units gives 1.5000; the
        // test on the quantity avoids a division by zero. Without IPI, and in 1.10 in any case,
        // the group is closed with an empty O08.
        if (it.valorIpi > 0 && !v110) {
            r << reg("O", {{"?ClEnq", "0"}, {"CNPJProd", ""}, {"CSelo", "0"}, {"QSelo", ""}, {"CEnq", "0"}})
              << reg("O07", {{"CST", "99"}, {"VIPI", v(it.valorIpi)}})
              << reg("O11", {{"QUnid", v4(it.quantidade)}, {"VUnid", v4(it.quantidade != 0 ? it.valorIpi / it.quantidade : 0)}});
        } else {
            r << QStringLiteral("O||||||") << QStringLiteral("O08||");
        }
        // The PIS and COFINS groups are the same for each item, with zero values, so they are
        // written as fixed text.
        r << QStringLiteral("Q|") << QStringLiteral("Q05|99|0.00") << QStringLiteral("Q10|0.0000|0.0000") << QStringLiteral("S|")
          << QStringLiteral("S05|99|0.00") << QStringLiteral("S09|0.0000|0.0000");
    }

    // Totals: the generations name the same values; 4.00's poverty-fund and returned-IPI totals are zero.
    r << QStringLiteral("W|");
    const bool st = !v110;
    // The base is declared only when there is tax beside it: if the items yielded no ICMS, both
    // are 0.00. The goods, discount, freight and note values come from the note itself and are not
    // summed again from the items.
    r << reg("W02", {{"vBC", v(valorIcms == 0 ? 0 : baseIcms)}, {"vICMS", v(valorIcms)}, {"?vICMSDeson", v(0)}, {"?vFCP", v(0)},
                     {"vBCST", v(st ? n.baseCalcSt : 0)}, {"vST", v(st ? n.valorSt : 0)}, {"?vFCPST", v(0)}, {"?vFCPSTRet", v(0)},
                     {"vProd", v(n.valorMercadorias)}, {"vFrete", v(n.valorFrete)}, {"vSeg", v(0)}, {"vDesc", v(n.valorDesconto)}, {"vII", v(0)},
                     {"vIPI", v(0)}, {"?vIPIDevol", v(0)}, {"vPIS", v(0)}, {"vCOFINS", v(0)}, {"vOutro", v(n.valorOutrasDesp)},
                     {"vNF", v(n.valorNota)}});
    // The conjunction binds first: freight type 1 gives 0 in any layout, and a 1.10 note without a
    // carrier gives 0 whatever its type. All other cases give 1.
    r << (n.tipoFrete == 1 || (v110 && !n.transportadora) ? QStringLiteral("X|0|") : QStringLiteral("X|1|"));
    if (!n.transportadora) {
        r << QStringLiteral("X03||||||") << QStringLiteral("X04||");
        r << (n.placa.isEmpty() ? QStringLiteral("X18|||") : reg("X18", {{"Placa", n.placa}, {"UF", n.ufPlaca}}));
    } else {
        const TransportadoraTxtNFe& t = *n.transportadora;
        // A carrier marked "F" is a person and is written without a state registration.
        r << reg("X03", {{"XNome", sa(t.nome)},
                         {"IE", t.pessoa == QLatin1String("F") ? QString() : t.ie},
                         {"XEnder", sa(t.logradouro) + QLatin1Char(' ') + t.numero},
                         {"XMun", sa(t.cidade)},
                         {"UF", t.uf}});
        // The length of the stored text decides the record: up to 11 characters go out as a CPF
        // and longer ones as a CNPJ. Only outer spaces are removed, so the column is expected to
        // hold the number without punctuation.
        const QString cnpj = t.cnpj.trimmed();
        r << (cnpj.size() < 12 ? reg("X05", {{"CPF", cnpj}}) : reg("X04", {{"CNPJ", cnpj}}));
        r << reg("X18", {{"Placa", n.placa}, {"UF", n.ufPlaca}});
    }
    r << reg("X26", {{"QVol", n.volQuantidade}, {"Esp", sa(n.volEspecie)}, {"Marca", sa(n.volMarca)}, {"NVol", sa(n.volNumero)},
                     {"PesoL", n.volPesoLiquido}, {"PesoB", n.volPesoBruto}});
    r << QStringLiteral("Y|");
    if (v110) {
        r << QStringLiteral("Y07|||");
    } else {
        for (const auto& p : n.parcelas)
            r << reg("Y07", {{"NDup", p.duplicata}, {"DVenc", p.vencimento.toString(QStringLiteral("yyyy-MM-dd"))}, {"VDup", v(p.valor)}});
    }
    // Layout 4.00 requires a payment group, written here as a single payment of the note's full
    // value.
    if (v400) r << QStringLiteral("YA|") << reg("YA01", {{"indPag", "0"}, {"tPag", "01"}, {"vPag", v(n.valorNota)}});

    // Layout 1.10 ends here, with the note's own remarks only; the approximate taxes, the credit
    // sentence, the remarks for the tax authority and the billing address belong to the later
    // layouts.
    if (v110) {
        r << QStringLiteral("Z||") + sa(txtNFeLinhas(n.observacao).trimmed());
        return r;
    }
    QString complementar;
    // The percentage relates the taxes to the goods after discount: 26.90 over 200 is printed as
    // 26,90 and 13,45%. A net value of zero gives 0 per cent instead of a division by zero.
    if (tributos > 0) {
        const double liquido = n.valorMercadorias - n.valorDesconto;
        complementar = QStringLiteral(" VALOR APROXIMADO DOS TRIBUTOS R$ ") + txtNFeRegional(tributos, false) + QStringLiteral(" (")
            + txtNFeRegional(liquido != 0 ? tributos / liquido * 100 : 0, false) + QStringLiteral("%) Fonte IBPT - ");
    }
    // Only notes with items under CSOSN 101 and a positive rate reach this sentence. The tax text
    // is joined before the call because PreencheMultiplo60 works on the length of the whole text
    // so far, not on the new sentence alone.
    if (creditos > 0)
        complementar = PreencheMultiplo60(complementar + QStringLiteral("PERMITE O APROVEITAMENTO DO CREDITO DE ICMS NO VALOR DE R$ ")
                                          + txtNFeRegional(creditos, true) + QStringLiteral(" CORRESPONDENTE A ALIQUOTA DE ")
                                          + txtNFeRegional(n.aliquotaCreditoSimples, true) + QStringLiteral("%. "));
    complementar += txtNFeLinhas(n.observacao);
    // The billing address comes last, and the text before it is passed through PreencheMultiplo60
    // first, so anything added to the remarks has to go above this line.
    if (!n.enderecoFaturamento.isEmpty()) complementar = PreencheMultiplo60(complementar) + n.enderecoFaturamento;
    // The remarks were joined with spaces, not line breaks, because a record must stay on one line
    // of the file. Trimming removes the leading space left by the joins.
    r << QStringLiteral("Z|") + sa(txtNFeLinhas(n.observacaoFisco).trimmed()) + QLatin1Char('|') + sa(complementar.trimmed());
    return r;
}

// Writes the lines in Windows-1252 with CR LF after each one, the last included. The text is
// encoded and handed over in one piece, and confirma is called only after that write, so an
// exception on the way leaves the file unconfirmed.
void GravaTxtNFe(const QString& arquivo, const QStringList& linhas)
{
    ArquivoAtomico a(arquivo);
    a.abre();
    a.escreve(Codificacao::paraCodificacao(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), "Windows-1252"));
    a.confirma();
}

namespace {

// Returns the first row as a map, or an empty map when there is none. Callers that must tell the
// two apart test isEmpty; the others can read on, since the field helpers give empty text and 0
// for a column that is not there.
QVariantMap txtNFeLinha(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q = dmSYS->Executa(sql, valores);
    return q.next() ? LinhaComoMapa(q) : QVariantMap();
}
// Null and absent columns both become an empty string, so the composition needs to test only for
// emptiness. Values are trimmed because fixed-width columns arrive padded with spaces.
QString txtNFeTexto(const QVariantMap& r, const char* c)
{
    const QVariant v = r.value(QString::fromLatin1(c));
    return v.isNull() ? QString() : v.toString().trimmed();
}
double txtNFeNumero(const QVariantMap& r, const char* c) { return r.value(QString::fromLatin1(c)).toDouble(); }
QStringList txtNFeLinhasDoTexto(QString t)
{
    // The pair CR LF is replaced before the lone CR; in the other order each Windows line end
    // would count as two. Blank lines in the middle are kept.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Splitting an empty text would give a list with one empty line, which would later add a stray
    // space to the remarks.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

} // namespace

// Gathers all that ComposicaoTxtNFe needs for one movement. Only a missing note is refused here;
// absent carrier, volumes, instalments, references, coupons or billing address leave their members
// empty, and the composition decides what to write for them. The key and the NCM codes are checked
// there too, not while loading.
NotaTxtNFe CarregaNotaTxtNFe(int idMovimento)
{
    NotaTxtNFe n;
    // Without a configuration row the issuer's fields stay empty, and from layout 2.00 on the note
    // is then refused when its key is formed.
    const QVariantMap e = txtNFeLinha(QStringLiteral("SELECT FIRST 1 * FROM ECF_CONFIGURACAO"), {});
    n.razao = txtNFeTexto(e, "RAZAONFE");
    n.cnpj = txtNFeTexto(e, "CNPJ");
    n.ie = txtNFeTexto(e, "INSCRICAO");
    n.im = txtNFeTexto(e, "INSCMUNICIPAL");
    n.cnae = txtNFeTexto(e, "CNAE");
    n.endereco = txtNFeTexto(e, "ENDERECO");
    n.numero = txtNFeTexto(e, "NUMERO");
    n.complemento = txtNFeTexto(e, "COMPLEMENTO");
    n.bairro = txtNFeTexto(e, "BAIRRO");
    n.codIbge = txtNFeTexto(e, "CODIBGE");
    n.cidade = txtNFeTexto(e, "CIDADE");
    n.uf = txtNFeTexto(e, "ESTADO");
    n.cep = txtNFeTexto(e, "CEP");
    n.telefone = txtNFeTexto(e, "TELEFONE");

    // The invoice row is an inner join, so a movement without one counts as not found. The
    // remaining tables are left joins: a missing CFOP, recipient or payment condition gives empty
    // fields instead of losing the note.
    const QVariantMap m = txtNFeLinha(
        QStringLiteral("SELECT M.NUMERO, M.DTEMISSAO, M.DTENTRADA, M.VALORMERCADORIAS, M.VALORDESCONTO, M.VALORNOTA, M.ID_CLIFOR, "
                       "M.CODTRANSPORTADORA, M.OBSERVACAO, NF.SERIE, NF.VALORFRETE, NF.VALOROUTRASDESP, NF.BASECALCST, NF.VALORST, "
                       "NF.CODTIPOFRETE, NF.OBSERVACAOFISCO, CF.NATUREZA, CF.CFOP, C.NOME, C.ENDERECO, C.NUMERORUA, C.COMPLEMENTO, "
                       "C.BAIRRO, C.CIDADE, C.ESTADO, C.CEP, C.DDD, C.TELEFONE, C.EMAIL, C.CPFCNPJ, C.INSCESTADUAL, C.CODIGO_IBGE, "
                       "PF.INSCPRODRURAL, M.CODCONDICAOPAGAMENTO, CP.NOME AS CONDICAO "
                       "FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
                       "LEFT JOIN GER_CONDICAOPAGAMENTO CP ON CP.CODCONDICAOPAGAMENTO = M.CODCONDICAOPAGAMENTO "
                       "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = NF.CODCFOP LEFT JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
                       "LEFT JOIN CLF_PESSOAFISICA PF ON PF.ID_CLIFOR = M.ID_CLIFOR WHERE M.ID_MOVIMENTO = ?"),
        {idMovimento});
    if (m.isEmpty()) throw RecusaTxtNFe("Nota fiscal não encontrada.");
    n.numeroNota = txtNFeTexto(m, "NUMERO");
    n.serie = txtNFeTexto(m, "SERIE");
    n.natureza = txtNFeTexto(m, "NATUREZA");
    n.cfop = txtNFeTexto(m, "CFOP");
    n.dtEmissao = m.value(QStringLiteral("DTEMISSAO")).toDate();
    n.dtEntrada = m.value(QStringLiteral("DTENTRADA")).toDate();
    n.valorMercadorias = txtNFeNumero(m, "VALORMERCADORIAS");
    n.valorDesconto = txtNFeNumero(m, "VALORDESCONTO");
    n.valorNota = txtNFeNumero(m, "VALORNOTA");
    n.valorFrete = txtNFeNumero(m, "VALORFRETE");
    n.valorOutrasDesp = txtNFeNumero(m, "VALOROUTRASDESP");
    n.baseCalcSt = txtNFeNumero(m, "BASECALCST");
    n.valorSt = txtNFeNumero(m, "VALORST");
    // A note without a freight type is treated as type 1; read as a plain number, the null would
    // become 0 and change the transport record.
    n.tipoFrete = m.value(QStringLiteral("CODTIPOFRETE")).isNull() ? 1 : m.value(QStringLiteral("CODTIPOFRETE")).toInt();
    n.nome = txtNFeTexto(m, "NOME");
    n.endereco2 = txtNFeTexto(m, "ENDERECO");
    n.numeroRua = txtNFeTexto(m, "NUMERORUA");
    n.complemento2 = txtNFeTexto(m, "COMPLEMENTO");
    n.bairro2 = txtNFeTexto(m, "BAIRRO");
    n.cidade2 = txtNFeTexto(m, "CIDADE");
    // Both members come from the same column, so the test for a recipient abroad and the state
    // written in the address agree.
    n.estado = n.ufCadastro = txtNFeTexto(m, "ESTADO");
    n.cep2 = txtNFeTexto(m, "CEP");
    n.ddd = txtNFeTexto(m, "DDD");
    n.telefone2 = txtNFeTexto(m, "TELEFONE");
    n.email = txtNFeTexto(m, "EMAIL");
    n.cpfCnpj = txtNFeTexto(m, "CPFCNPJ");
    n.inscEstadual = txtNFeTexto(m, "INSCESTADUAL");
    n.inscProdRural = txtNFeTexto(m, "INSCPRODRURAL");
    n.codigoIbge = txtNFeTexto(m, "CODIGO_IBGE");
    // The condition is left unset when the note has no code for it, which IndicadorPagamentoTxtNFe
    // treats as 0. A code without a name is stored as empty text and yields 1, so the two must not
    // be merged.
    if (!m.value(QStringLiteral("CODCONDICAOPAGAMENTO")).isNull()) n.condicaoPagamento = txtNFeTexto(m, "CONDICAO");
    n.observacao = txtNFeLinhasDoTexto(m.value(QStringLiteral("OBSERVACAO")).toString());
    n.observacaoFisco = txtNFeLinhasDoTexto(m.value(QStringLiteral("OBSERVACAOFISCO")).toString());

    // The month's credit rate of the Simples Nacional.
    if (n.dtEmissao.isValid())
        n.aliquotaCreditoSimples = txtNFeNumero(txtNFeLinha(QStringLiteral("SELECT ALIQUOTA_CREDITO FROM EST_SIMPLES WHERE MES_ANO = ?"),
                                                            {QDate(n.dtEmissao.year(), n.dtEmissao.month(), 1)}),
                                                "ALIQUOTA_CREDITO");

    // Items in their order, with the product's NCM (its code of the NCM type, else its group's).
    const int tipoNcm = PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro();
    // The standard code's type read once (in the join it would be worked out again for every item).
    QSqlQuery padrao = dmSYS->Executa(QStringLiteral("SELECT CODTIPO FROM VW_EST_TIPO_CODIGO_PADRAO"));
    // With no standard type a typed null is bound: the join condition is then never true, and the
    // items come back with an empty standard code instead of being lost.
    const QVariant tipoPadrao = padrao.next() ? padrao.value(0) : QVariant(QMetaType(QMetaType::Int));
    // The bound values follow the order of the question marks in the text: NCM type, standard
    // type, movement. MIN picks a single NCM when a product has several, where a join would repeat
    // the item. The final ordering matters beyond appearance, because the last item takes the
    // rounding remainders of discount, freight and expenses.
    QSqlQuery q = ExecutaSql(
        dmSYS->SQLConn,
        QStringLiteral("SELECT COALESCE(I.ID_MERCADORIA, 0) AS CODIGO, CP.CODIGO AS CODIGO_PADRAO, EM.DESCRICAO AS NOME, "
                       "MA.DESCRICAO AS NOME2, U.NOME AS UNIDADE, CF.CFOP, I.CODCST, I.QUANTIDADE, I.VALORMERCADORIA, I.VALORTOTAL, "
                       "A.ALIQUOTA, I.BASEICMS, I.VALORICMS, I.BASEST, I.ALIQUOTAST, I.VALORST, I.VALORIPI, G.NCM AS NCMGRUPO, "
                       "(SELECT MIN(X.CODIGO) FROM EST_CODIGOMERCADORIA X WHERE X.ID_MERCADORIA = I.ID_MERCADORIA "
                       "AND X.CODTIPOCODIGOMERCADORIA = ?) AS NCM "
                       "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA EM ON EM.ID_MERCADORIA = I.ID_MERCADORIA "
                       "LEFT JOIN EST_CODIGOMERCADORIA CP ON CP.ID_MERCADORIA = I.ID_MERCADORIA "
                       "AND CP.CODTIPOCODIGOMERCADORIA = ? "
                       "LEFT JOIN ENS_MERCADORIAAVULSA MA ON MA.ID_MOVIMENTO = I.ID_MOVIMENTO AND MA.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
                       "LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = EM.CODUNIDADE LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = I.CODCFOP "
                       "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA LEFT JOIN EST_GRUPO G ON G.CODGRUPO = EM.CODGRUPO "
                       "WHERE I.ID_MOVIMENTO = ? ORDER BY I.ID_ITENSMOVIMENTO"),
        {tipoNcm, tipoPadrao, idMovimento}, QSql::LowPrecisionDouble);
    // The national tax rate of each NCM, read once per code by one prepared statement.
    QHash<QString, std::optional<double>> ibpts;
    ComandoPreparado ibpt(dmSYS->SQLConn, QStringLiteral("SELECT ALIQNAC FROM EST_IBPTAX WHERE CODIGO = ?"));
    // Columns by position (a column read by name makes the driver describe the result again).
    const auto texto = [&q](int coluna) { return q.value(coluna).isNull() ? QString() : q.value(coluna).toString().trimmed(); };
    const auto numero = [&q](int coluna) { return q.value(coluna).toDouble(); };
    while (q.next()) {
        ItemTxtNFe it;
        // The positions follow the SELECT list above, so a column inserted in the middle shifts
        // all those after it; new ones are best added at the end.
        it.codigo = texto(0);
        it.codigoPadrao = texto(1);
        it.nome = texto(2);
        it.nome2 = texto(3);
        it.unidade = texto(4);
        it.cfop = texto(5);
        it.cst = texto(6);
        it.quantidade = numero(7);
        it.valorMercadoria = numero(8);
        it.valorTotal = numero(9);
        it.aliquota = numero(10);
        it.baseIcms = numero(11);
        it.valorIcms = numero(12);
        it.baseSt = numero(13);
        it.aliquotaSt = numero(14);
        it.valorSt = numero(15);
        it.valorIpi = numero(16);
        // The product's own code has priority, and one that is null or blank gives way to the code
        // of its group.
        it.ncm = texto(18).isEmpty() ? texto(17) : texto(18);
        // A code without a rate is stored too, as an empty optional, so it is not searched for
        // again on the next item. The value is taken out of the result before the shared statement
        // is executed for another code.
        if (!ibpts.contains(it.ncm)) {
            QSqlQuery& a = ibpt.executa({it.ncm});
            ibpts.insert(it.ncm, a.next() ? std::optional<double>(a.value(0).toDouble()) : std::optional<double>());
        }
        it.aliqIbpt = ibpts.value(it.ncm);
        n.itens << it;
    }

    // Carrier (a code not in the register is written as no carrier) and the note's transport row.
    if (!m.value(QStringLiteral("CODTRANSPORTADORA")).isNull()) {
        const QVariantMap t = txtNFeLinha(QStringLiteral("SELECT T.NOME, T.INSCRICAOESTADUAL, T.PESSOA, T.LOGRADOURO, T.NUMLOGRADOURO, "
                                                         "T.CNPJ, C.NOME AS CIDADE, C.SIGLAESTADO AS UF FROM ENT_TRANSPORTADORA T "
                                                         "LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = T.CODCIDADE WHERE T.CODTRANSPORTADORA = ?"),
                                          {m.value(QStringLiteral("CODTRANSPORTADORA"))});
        // The braces fill the structure by position, in the order of its members and not of the
        // SELECT: the state comes before the city here.
        if (!t.isEmpty())
            n.transportadora = TransportadoraTxtNFe{txtNFeTexto(t, "NOME"),       txtNFeTexto(t, "INSCRICAOESTADUAL"), txtNFeTexto(t, "PESSOA"),
                                                    txtNFeTexto(t, "LOGRADOURO"), txtNFeTexto(t, "NUMLOGRADOURO"),     txtNFeTexto(t, "UF"),
                                                    txtNFeTexto(t, "CIDADE"),     txtNFeTexto(t, "CNPJ")};
    }
    const QVariantMap t = txtNFeLinha(QStringLiteral("SELECT N.PLACA, C.SIGLAESTADO, N.QUANTIDADE, N.ESPECIE, N.MARCA, N.NUMERO, "
                                                     "N.PESOLIQUIDO, N.PESOBRUTO FROM ENS_NOTASAIDA N "
                                                     "LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = N.CODCIDADE WHERE N.ID_MOVIMENTO = ?"),
                                      {idMovimento});
    // Quantities and weights are kept as text because the transport records write them just as
    // they were entered. A note without this row leaves them all empty.
    n.placa = txtNFeTexto(t, "PLACA");
    n.ufPlaca = txtNFeTexto(t, "SIGLAESTADO");
    n.volQuantidade = txtNFeTexto(t, "QUANTIDADE");
    n.volEspecie = txtNFeTexto(t, "ESPECIE");
    n.volMarca = txtNFeTexto(t, "MARCA");
    n.volNumero = txtNFeTexto(t, "NUMERO");
    n.volPesoLiquido = txtNFeTexto(t, "PESOLIQUIDO");
    n.volPesoBruto = txtNFeTexto(t, "PESOBRUTO");

    // Instalments are sorted by due date, and by account for equal dates, so that the Y07 records
    // come out in the same order each time.
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT DUPLICATA, DTVENCIMENTO, VALOR FROM VW_CONTAS WHERE ID_MOVIMENTO = ? "
                                                "ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {idMovimento});
    while (p.next()) n.parcelas << NotaTxtNFe::Parcela{p.value(0).toString().trimmed(), p.value(1).toDate(), p.value(2).toDouble()};
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT CHAVENF FROM ENS_NOTA_DEVOLUCAO WHERE ID_MOVIMENTO = ? ORDER BY ID_NOTA_DEVOLUCAO"),
                                 {idMovimento});
    while (d.next()) n.chavesReferenciadas << d.value(0).toString().trimmed();
    // A printer without a registered identification falls back to its code. Only the digits reach
    // the file, so "ECF 003" is written as 003.
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT COALESCE(TRIM(E.IDENTIFICACAO), C.CODECF), C.COO FROM ENS_MOVIMENTO_CUPOMFISCAL C "
                                                "LEFT JOIN ECF_IMPRESSORA E ON E.CODECF = C.CODECF WHERE C.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    while (c.next()) n.cupons << qMakePair(c.value(0).toString(), c.value(1).toString());

    // The billing address of the address type named by the setting.
    const int tipoEndereco = PegaParametro(QStringLiteral("CO_SEGUNDO_END")).Inteiro(0);
    // Zero, the default of the setting, means that no second address is wanted. When the recipient
    // has several of the chosen type, the one with the lowest code is taken.
    if (tipoEndereco > 0) {
        const QVariantMap f = txtNFeLinha(QStringLiteral("SELECT FIRST 1 E.LOGRADOURO, E.NUMERO, E.COMPLEMENTO, B.NOME AS BAIRRO, "
                                                         "C.NOME AS CIDADE, C.SIGLAESTADO FROM CLF_CLIFORENDERECO E "
                                                         "LEFT JOIN CLF_BAIRRO B ON B.CODBAIRRO = E.CODBAIRRO "
                                                         "LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = E.CODCIDADE "
                                                         "WHERE E.ID_CLIFOR = ? AND E.CODTIPO = ? ORDER BY E.CODCLIFORENDERECO"),
                                          {m.value(QStringLiteral("ID_CLIFOR")), tipoEndereco});
        // All six values are given to a single arg call, which replaces the markers in one pass;
        // with chained calls, a "%2" inside a street name would be taken for a marker.
        if (!f.isEmpty())
            n.enderecoFaturamento = QStringLiteral("End.Faturamento: %1 %2 %3 %4 - %5 %6")
                                        .arg(txtNFeTexto(f, "LOGRADOURO"), txtNFeTexto(f, "NUMERO"), txtNFeTexto(f, "COMPLEMENTO"),
                                             txtNFeTexto(f, "BAIRRO"), txtNFeTexto(f, "CIDADE"), txtNFeTexto(f, "SIGLAESTADO"));
    }
    return n;
}
