/*
 * Turns a sale into the text command that creates a consumer invoice (NFC-e, model 65), and keeps
 * the fiscal copy of the sale in the database. The composing half walks the note's data once,
 * writing sections of key=value lines and gathering tax sums on the way that the closing sections
 * print. The database half reads a sale's header and items, writes them as a separate movement
 * with its own number, and links the sale to it. That link is what a later lookup follows, so that
 * the same copy can be written again instead of a second one being made.
 */
#include "sales/NFCeVenda.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Espera.h"

#include <QSqlQuery>

#include <stdexcept>

namespace {

// Amounts are written with two decimals, 5 becoming 5.00; dinheiro4 gives four and serves the
// amounts of the PAG groups.
QString dinheiro(double v) { return FormataValorPonto(QStringLiteral("0.00"), v); }
QString dinheiro4(double v) { return FormataValorPonto(QStringLiteral("0.0000"), v); }
// Pads to three digits for the numbered section names: 7 gives 007, as in Produto007.
QString tres(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }
QString limpo(const QString& t) { return TextoMonitor(t); }

// Collects the output lines in call order. Keys belong to the section opened last, so a secao call
// placed between two keys moves the second one to another section. An empty value still writes its
// key, as in "vOutro=", and text is cleaned by the caller, not here.
class Escrita {
public:
    QStringList linhas;
    void secao(const QString& nome) { linhas << QLatin1Char('[') + nome + QLatin1Char(']'); }
    void chave(const QString& k, const QString& v) { linhas << k + QLatin1Char('=') + v; }
};

// Composes one document from one note. The lines, the apportioning state and the tax sums build up
// in the members, so an object serves a single compoe() call. It holds references to the data, the
// options and the city lookup, which must outlive it.
class Compositor {
public:
    Compositor(const DadosNFe& d, const OpcoesNFCeVenda& o, const BuscaCodigoIbge& ibge) : d(d), o(o), ibge(ibge) {}

    // The order of the steps matters: item() adds up the sums that total() and adicionais() print,
    // so the items come before both. A result with empty linhas means that nothing was composed.
    ComposicaoNFe compoe()
    {
        // With several forms of payment, at least one amount must be above zero; otherwise
        // pagamento() would write no PAG group at all. Documents without payment skip this test,
        // since they get a fixed group whatever the totals are.
        if (o.formaPagamento == IndiceMaisFormas && !semPagamento()) {
            const TotaisPagamentoNFe& t = o.totais;
            if (t.dinheiro <= 0 && t.cartaoCredito <= 0 && t.cartaoDebito <= 0 && t.cheque <= 0 && t.crediario <= 0) {
                r.erro = MensagensNFCe::SemFormas;
                return r;
            }
        }
        identificacao();
        // The issuer is checked first, and when it fails the recipient is not tried. Both helpers
        // are handed r as well as the lines. A failure leaves linhas empty, so the half-written
        // text in w is never returned.
        if (!emitente() || !destinatario()) {
            r.linhas.clear();
            return r;
        }
        const QString aut = d.parametros.autXml.trimmed();
        // The setting may hold the literal text CNPJ/CPF instead of a number; that counts as
        // unset, like a blank, and writes no section.
        if (!aut.isEmpty() && aut != QLatin1String("CNPJ/CPF")) {
            w.secao(QStringLiteral("autXML001"));
            w.chave(QStringLiteral("CNPJ"), TextoMonitor(aut));
        }
        for (int i = 0; i < d.itens.size(); ++i) item(i);
        total();
        // The quantity is cut to a whole number before the test: 0.9 gives 0 and writes no volume,
        // 1.5 gives 1 and does.
        if (o.volume && int(o.volume->qtd) >= 1) {
            const VolumeNFe& v = *o.volume;
            w.secao(QStringLiteral("Volume001"));
            w.chave(QStringLiteral("qvol"), v.quantidade.trimmed());
            w.chave(QStringLiteral("esp"), limpo(v.especie));
            w.chave(QStringLiteral("Marca"), limpo(v.marca));
            w.chave(QStringLiteral("nVol"), limpo(v.numero));
            w.chave(QStringLiteral("pesoB"), v.pesoBruto.trimmed());
            w.chave(QStringLiteral("pesoL"), v.pesoLiquido.trimmed());
        }
        {
            w.secao(QStringLiteral("Transportador"));
            w.chave(QStringLiteral("modFrete"), QStringLiteral("9"));
        }
        pagamento();
        adicionais();
        r.linhas = w.linhas;
        return r;
    }

private:
    // Members are initialised in the order they are declared, and rateio is built from d, so d
    // must stay declared above it.
    const DadosNFe& d;
    const OpcoesNFCeVenda& o;
    const BuscaCodigoIbge& ibge;
    Escrita w;
    ComposicaoNFe r;
    RateioItensNFe rateio = RateioDaNota(d);
    // Running sums over the items: tributos goes to the additional text, fcpDestino to vFCPUFDest
    // in the totals.
    double tributos = 0, fcpDestino = 0;

    bool simples() const { return d.parametros.crt < 2; }
    // An entry, or a document with a note key filled in, carries no payment. Both the check at the
    // start of compoe() and pagamento() ask this method, so the two can't disagree on which
    // documents need amounts.
    bool semPagamento() const { return o.entrada || !o.chaveNota.trimmed().isEmpty(); }

    void identificacao()
    {
        const NotaNFe& n = d.nota;
        const bool offline = o.formaEmissao == IndiceOffLine;
        // The command and the header of its first section share the first line, with the
        // parenthesis left open for the lines that follow. Off-line issue picks the command that
        // creates the document without sending it.
        w.linhas << (offline ? QStringLiteral("NFe.CriarNFe([Identificacao]") : QStringLiteral("NFe.CriarEnviarNFe([Identificacao]"));
        w.chave(QStringLiteral("NaturezaOperacao"), QStringLiteral("VENDA"));
        // Exactly eight digits taken from the movement's id: 42 gives 00000042, and 123456789
        // keeps its last eight, 23456789.
        w.chave(QStringLiteral("cNF"), QStringLiteral("%1").arg(n.idMovimento % 100000000, 8, 10, QLatin1Char('0')));
        w.chave(QStringLiteral("Modelo"), QStringLiteral("65"));
        w.chave(QStringLiteral("Numero"), n.numero.trimmed());
        w.chave(QStringLiteral("Serie"), n.serie.trimmed());
        w.chave(QStringLiteral("dhSaiEnt"), o.dataHora);
        w.chave(QStringLiteral("dhEmi"), o.dataHora);
        w.chave(QStringLiteral("verProc"), QStringLiteral("12.01.10"));
        LocalEmissaoNFe(d.emitente, w.linhas);
        w.chave(QStringLiteral("Tipo"), QStringLiteral("1"));
        // Any payment condition containing VISTA, in upper or lower case, gives 0; others, such as
        // "30 dias" or a blank, give 1.
        w.chave(QStringLiteral("FormaPag"), n.condicaoPagto.toUpper().contains(QLatin1String("VISTA")) ? QStringLiteral("0") : QStringLiteral("1"));
        w.chave(QStringLiteral("Finalidade"), QStringLiteral("1"));
        w.chave(QStringLiteral("indFinal"), QStringLiteral("1"));
        w.chave(QStringLiteral("idDest"), QStringLiteral("1"));
        w.chave(QStringLiteral("tpImp"), QStringLiteral("4"));
        w.chave(QStringLiteral("IndPres"), QStringLiteral("1"));
        w.chave(QStringLiteral("tpImp"), QStringLiteral("4"));
        // Index 0 is the normal issue and writes none of these keys. The index counts from zero
        // while the code counts from one, hence the + 1 below: index 8 gives code 9.
        if (o.formaEmissao != 0) {
            // The form of issue chosen (9 offline): a fixed code would give the document a form of
            // issue that is not the one it was made in.
            w.chave(QStringLiteral("nFormaEmissao"), QString::number(o.formaEmissao + 1));
            w.chave(QStringLiteral("dhCont"), o.dataHora);
            w.chave(QStringLiteral("xJust"), QStringLiteral("SISTEMA INDISPONIVEL"));
        }
    }

    bool emitente()
    {
        return SecaoEmitenteNFe(d.emitente, d.parametros.crt,
                                QStringLiteral("Cidade sem código do IBGE cadastrado do Emitente, favor verificar"), w.linhas, r);
    }

    bool destinatario()
    {
        const NotaNFe& n = d.nota;
        w.secao(QStringLiteral("Destinatario"));
        DocumentoDestinatarioNFe(n.cpfCnpj, w.linhas);
        // A consumer's NFC-e: the recipient is never a contributor.
        w.chave(QStringLiteral("indIEDest"), QStringLiteral("9"));
        return EnderecoDestinatarioNFe(n, ibge, w.linhas, r);
    }

    // Writes the sections of one item and feeds the sums of the note. The product part and the
    // sums come first, because the tax part leaves early in several cases and whatever stood after
    // those returns would be skipped for them.
    void item(int i)
    {
        const ItemNFe& it = d.itens.at(i);
        const NotaNFe& n = d.nota;
        const bool ultimo = i == d.itens.size() - 1;
        const QString nnn = tres(i + 1);
        const double q = it.quantidade, v = it.valorMercadoria, bruto = q * v;

        // The note's discount, freight and other expenses are shared out item by item. The split
        // is asked once per item, in note order, with the last one flagged; leaving out a call or
        // repeating one would shift the shares of the items after it.
        const ParteItemNFe partes = rateio.proximo(bruto, ultimo);
        const double desconto = partes.desconto, frete = partes.frete, outras = partes.outras;
        // Items without an IBPT rate add nothing to the approximate tax.
        if (it.aliqIbpt) tributos += TributoAproximadoNFe(*it.aliqIbpt, bruto, desconto);

        QString codigo = QString::number(it.idMercadoria);
        // The product's own code replaces the id only when the setting doesn't ask for the id and
        // the code isn't blank. With id 57 and code " A10 " the line gets A10; with the setting
        // on, or a blank code, it gets 57.
        if (!d.parametros.codigoMercadoriaPeloId && !it.codigoPadrao.trimmed().isEmpty()) codigo = it.codigoPadrao.trimmed();
        w.secao(QStringLiteral("Produto") + nnn);
        w.chave(QStringLiteral("CFOP"), it.cfop.trimmed());
        w.chave(QStringLiteral("Codigo"), limpo(codigo));
        w.chave(QStringLiteral("Descricao"), limpo(it.nome));
        w.chave(QStringLiteral("cEAN"), QStringLiteral("SEM GTIN"));
        w.chave(QStringLiteral("cEANTRIB"), QStringLiteral("SEM GTIN"));
        // The item's own NCM wins and its group's stands in when it is blank; CEST further down
        // follows the same rule.
        w.chave(QStringLiteral("NCM"), it.ncm.trimmed().isEmpty() ? it.ncmGrupo.trimmed() : it.ncm.trimmed());
        w.chave(QStringLiteral("Unidade"), limpo(it.unidade));
        w.chave(QStringLiteral("Quantidade"), dinheiro(q));
        w.chave(QStringLiteral("ValorUnitario"), dinheiro(v));
        w.chave(QStringLiteral("ValorTotal"), dinheiro(bruto));
        w.chave(QStringLiteral("uTrib"), limpo(it.unidade));
        w.chave(QStringLiteral("qTrib"), dinheiro(q));
        w.chave(QStringLiteral("vUnTrib"), dinheiro(v));
        w.chave(QStringLiteral("vSeg"), QStringLiteral("0.00"));
        // A share of zero leaves the value empty instead of 0.00, while the key itself is still
        // written; vFrete and vDesc do the same.
        w.chave(QStringLiteral("vOutro"), outras > 0 ? dinheiro(outras) : QString());
        w.chave(QStringLiteral("indTot"), QStringLiteral("1"));
        w.chave(QStringLiteral("CEST"), it.cest.trimmed().isEmpty() ? it.cestGrupo.trimmed() : it.cest.trimmed());
        w.chave(QStringLiteral("vFrete"), frete > 0 ? dinheiro(frete) : QString());
        w.chave(QStringLiteral("vDesc"), desconto > 0 ? dinheiro(desconto) : QString());

        if (!it.anp.trimmed().isEmpty()) {
            w.secao(QStringLiteral("Combustivel") + nnn);
            w.chave(QStringLiteral("cProdANP"), it.anp.trimmed());
            for (const char* k : {"pMixGN", "CODIF", "qTemp"}) w.chave(QString::fromLatin1(k), QString());
            w.chave(QStringLiteral("UFCons"), QStringLiteral("MG"));
            w.chave(QStringLiteral("descANP"), QStringLiteral("LUBRIFICANTE"));
        }

        // The destination state's poverty fund (FCP) of a consumer sale; an NFC-e carries no
        // destination-state group, the sum goes to the totals.
        const QString cfopNota = n.cfop.trimmed();
        // The first digit of the note's CFOP tells outgoing (5 and up) from incoming: 5102 adds to
        // the fund, 1202 doesn't. The test for an empty text must come first, since at(0) needs a
        // character to read.
        if (!cfopNota.isEmpty() && cfopNota.at(0) >= QLatin1Char('5')) fcpDestino += ImpostoDestinoNFe(d.aliquotas.fcp, bruto, partes);

        const QString cst = it.cst.trimmed();
        const QString origem = cst.left(1);
        // An entry is settled here and returns, so the cases by finalidade further down apply to
        // outgoing documents alone.
        if (o.entrada) {
            if (o.finalidade != 2) {
                w.secao(QStringLiteral("impostoDevol") + nnn);
                w.chave(QStringLiteral("pDevol"), QStringLiteral("100"));
                w.chave(QStringLiteral("vIPIDevol"), QString());
            }
            w.secao(QStringLiteral("ICMS") + nnn);
            if (simples()) {
                w.chave(QStringLiteral("CST"), QStringLiteral("00"));
                w.chave(QStringLiteral("CSOSN"), cst);
            } else {
                // Outside the Simples regime the three-digit code is split in two: 060 gives
                // origin 0 and CST 60.
                w.chave(QStringLiteral("CST"), cst.mid(1, 2));
            }
            w.chave(QStringLiteral("Orig"), origem);
            return;
        }
        if (o.finalidade == 3) {
            // A return, written only when the movement names the note it returns.
            if (d.chavesReferenciadas.isEmpty()) return;
            w.secao(QStringLiteral("ICMS") + nnn);
            w.chave(QStringLiteral("CST"), QStringLiteral("90"));
            w.chave(QStringLiteral("CSOSN"), cst);
            w.chave(QStringLiteral("Orig"), QStringLiteral("0"));
            // The stored bases act as switches for the two tax groups, while the amounts are
            // worked out on the line's gross value. With a gross value of 200 and a rate of 18,
            // vICMS is 18 * 200 / 100 = 36.00.
            if (it.baseIcms > 0) {
                w.chave(QStringLiteral("modBC"), QStringLiteral("4"));
                w.chave(QStringLiteral("vBC"), dinheiro(bruto));
                w.chave(QStringLiteral("pICMS"), dinheiro(it.aliquota));
                w.chave(QStringLiteral("vICMS"), dinheiro(it.aliquota * bruto / 100.0));
            }
            if (it.baseSt > 0) {
                w.chave(QStringLiteral("modBC"), QStringLiteral("5"));
                w.chave(QStringLiteral("modalidadeST"), QStringLiteral("5"));
                w.chave(QStringLiteral("PercentualMargemST"), QStringLiteral("5"));
                w.chave(QStringLiteral("ValorBaseST"), dinheiro(bruto));
                w.chave(QStringLiteral("AliquotaST"), dinheiro(it.aliquotaSt));
                // On the line's whole base, like ValorBaseST (the unit value alone taxed one unit).
                w.chave(QStringLiteral("vICMSST"), dinheiro(it.aliquotaSt * bruto / 100.0));
            }
            return;
        }
        // Outgoing items with a finalidade other than 0 or 3 end here, with their product sections
        // but no ICMS section.
        if (o.finalidade != 0) return;
        w.secao(QStringLiteral("ICMS") + nnn);
        w.chave(QStringLiteral("Orig"), origem);
        if (simples())
            w.chave(QStringLiteral("CSOSN"), cst);
        else
            w.chave(QStringLiteral("CST"), cst.mid(1, 2));
        // The substitution keys need both conditions: the item's stNfe equal to 1 and a customer
        // whose pessoa is J. A null stNfe counts as not set, so the item keeps just its origin and
        // code.
        if (it.stNfe.isValid() && !it.stNfe.isNull() && it.stNfe.toInt() == 1 && n.pessoa.trimmed() == QLatin1String("J")) {
            w.chave(QStringLiteral("modBCST"), QStringLiteral("4"));
            w.chave(QStringLiteral("pCredSN"), dinheiro(d.aliquotas.externa));
            w.chave(QStringLiteral("vCredICMSSN"), dinheiro(it.valorSt));
            w.chave(QStringLiteral("pMVAST"), QStringLiteral("0.00"));
            w.chave(QStringLiteral("vBCST"), dinheiro(it.baseSt));
            w.chave(QStringLiteral("pICMSST"), dinheiro(d.aliquotas.interna));
            w.chave(QStringLiteral("vICMSST"), dinheiro(ArredondaNFe(it.valorSt - it.baseSt * d.aliquotas.interna / 100.0)));
        }
    }

    // Must run after the items, because fcpDestino is complete only then. The other amounts come
    // from the note's stored values and aren't added up from the lines written above.
    void total()
    {
        const NotaNFe& n = d.nota;
        w.secao(QStringLiteral("Total"));
        w.chave(QStringLiteral("ValorProduto"), dinheiro(n.valorMercadorias));
        // The tax totals follow the cases of item(): zeros for a finalidade of 0, the note's
        // stored sums for 3, and no such keys for other values.
        if (o.finalidade == 0) {
            for (const char* k : {"BaseICMSSubstituicao", "vST", "vBC", "vICMS"}) w.chave(QString::fromLatin1(k), QStringLiteral("0.00"));
        } else if (o.finalidade == 3) {
            w.chave(QStringLiteral("BaseICMSSubstituicao"), dinheiro(n.baseCalcSt));
            w.chave(QStringLiteral("vST"), dinheiro(n.valorSt));
            w.chave(QStringLiteral("vBC"), dinheiro(n.baseCalcIcm));
            w.chave(QStringLiteral("vICMS"), dinheiro(n.valorIcm));
        }
        w.chave(QStringLiteral("vTotTrib"), QStringLiteral("0"));
        // Services are taken out of the note's value, as this document covers goods: 150 with 30
        // of services gives 120.00.
        w.chave(QStringLiteral("ValorNota"), dinheiro(n.valorNota - n.valorServicosLiquido));
        w.chave(QStringLiteral("vFrete"), dinheiro(n.valorFrete));
        w.chave(QStringLiteral("vOutro"), dinheiro(n.valorOutrasDesp));
        w.chave(QStringLiteral("vDesc"), dinheiro(n.valorDesconto));
        w.chave(QStringLiteral("vFCPUFDest"), dinheiro(fcpDestino));
        w.chave(QStringLiteral("vICMSUFDest"), QStringLiteral("0.00"));
        w.chave(QStringLiteral("vICMSUFRemet"), QStringLiteral("0.00"));
    }

    // Card payments: the program knows neither the card brand nor the authorisation, so the
    // groups carry "not integrated" (tpIntegra 2) and leave those fields empty.
    void grupo(int k, const QString& tpag, double valor, bool cartao)
    {
        w.secao(QStringLiteral("PAG") + tres(k));
        w.chave(QStringLiteral("tpag"), tpag);
        w.chave(QStringLiteral("vPag"), dinheiro4(valor));
        if (cartao) w.chave(QStringLiteral("tpIntegra"), QStringLiteral("2"));
        else w.chave(QStringLiteral("CNPJ"), QString());
        w.chave(QStringLiteral("tBand"), QString());
        w.chave(QStringLiteral("cAut"), QString());
    }

    // Takes one of three paths: the fixed group for a document without payment, one group per
    // positive total for several forms, or a single group for the whole note. The several-forms
    // path must return before the last one, because its list text has no code at the front to cut
    // out.
    void pagamento()
    {
        if (semPagamento()) {
            w.secao(QStringLiteral("PAG001"));
            w.chave(QStringLiteral("tpag"), QStringLiteral("90"));
            for (const char* k : {"vPag", "CNPJ", "tBand", "cAut"}) w.chave(QString::fromLatin1(k), QString());
            return;
        }
        if (o.formaPagamento == IndiceMaisFormas) {
            const TotaisPagamentoNFe& t = o.totais;
            // Counts the groups written, not the forms there are, so the section numbers have no
            // gaps. Cash of 20 and a cheque of 30 give PAG001 with code 01 and PAG002 with code
            // 02.
            int k = 0;
            if (t.dinheiro > 0) grupo(++k, QStringLiteral("01"), t.dinheiro, false);
            if (t.cartaoCredito > 0) grupo(++k, QStringLiteral("03"), t.cartaoCredito, true);
            if (t.cartaoDebito > 0) grupo(++k, QStringLiteral("04"), t.cartaoDebito, true);
            if (t.cheque > 0) grupo(++k, QStringLiteral("02"), t.cheque, false);
            if (t.crediario > 0) grupo(++k, QStringLiteral("05"), t.crediario, false);
            return;
        }
        // One form for the whole note: the chosen one from the sale entry, or from the quick sale
        // paid by card; cash otherwise.
        QString tpag = QStringLiteral("01");
        // The code is the first two characters of the chosen text, "03-Cartão de Crédito" giving
        // 03, so these texts must begin with their code.
        if (o.origem == QLatin1String("F7") || (o.origem == QLatin1String("VR") && o.cartaoVendaRapida)) tpag = o.textoFormaPagamento.left(2);
        w.secao(QStringLiteral("PAG001"));
        w.chave(QStringLiteral("tpag"), tpag);
        // Card codes get tpIntegra here just as in grupo(); the two places have to be changed
        // together.
        if (tpag == QLatin1String("03") || tpag == QLatin1String("04")) w.chave(QStringLiteral("tpIntegra"), QStringLiteral("2"));
        w.chave(QStringLiteral("vPag"), dinheiro(d.nota.valorNota));
        for (const char* k : {"CNPJ", "tBand", "cAut"}) w.chave(QString::fromLatin1(k), QString());
    }

    // Needs the tributos sum of the items, so it runs after them. The section is written even when
    // there is no tax to report, with an empty Complemento.
    void adicionais()
    {
        const NotaNFe& n = d.nota;
        QString texto;
        const double soma = tributos + (n.temValorSt ? n.valorSt : 0);
        if (soma > 0) {
            // The percentage is taken on goods less discount: 15 of tax on 110 less 10 gives
            // 15.00%. A net value of zero prints 0.00 instead of dividing by it.
            const double liquido = n.valorMercadorias - n.valorDesconto;
            texto = QStringLiteral(" VALOR APROXIMADO DOS TRIBUTOS R$ ") + dinheiro(soma) + QLatin1Char(' ') +
                    dinheiro(liquido != 0 ? soma / liquido * 100.0 : 0) + QStringLiteral("% - Fonte IBPT - ");
        }
        w.secao(QStringLiteral("DadosAdicionais"));
        w.chave(QStringLiteral("Complemento"), limpo(texto));
    }
};

// Pairs column names with amounts for the payment totals of the note. Cases 1 to 4 match positions
// 1 to 4 of FormasPagamentoNFCe(), so the list and this switch must keep the same order. With a
// single form the whole note value goes to its column; forms without a case here return an empty
// list.
QList<QPair<QString, double>> totaisPagamento(const OpcoesNFCeVenda& o, double valorNota)
{
    QList<QPair<QString, double>> t;
    switch (o.formaPagamento) {
    case 1: t << qMakePair(QStringLiteral("TOTAL_CHEQUE"), valorNota); break;
    case 2: t << qMakePair(QStringLiteral("TOTAL_CARTAO_C"), valorNota); break;
    case 3: t << qMakePair(QStringLiteral("TOTAL_CARTAO_D"), valorNota); break;
    case 4: t << qMakePair(QStringLiteral("TOTAL_CREDIARIO"), valorNota); break;
    case IndiceMaisFormas: {
        const TotaisPagamentoNFe& p = o.totais;
        // Forms left at zero are skipped, so their columns don't appear in the result.
        if (p.dinheiro > 0) t << qMakePair(QStringLiteral("TOTAL_DINHEIRO"), p.dinheiro);
        if (p.cartaoCredito > 0) t << qMakePair(QStringLiteral("TOTAL_CARTAO_C"), p.cartaoCredito);
        if (p.cartaoDebito > 0) t << qMakePair(QStringLiteral("TOTAL_CARTAO_D"), p.cartaoDebito);
        if (p.cheque > 0) t << qMakePair(QStringLiteral("TOTAL_CHEQUE"), p.cheque);
        if (p.crediario > 0) t << qMakePair(QStringLiteral("TOTAL_CREDIARIO"), p.crediario);
        break;
    }
    default: break;
    }
    return t;
}

int inteiro(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Inteiro(); }

} // namespace

// The list is built on the first call and lives as long as the program, so the reference stays
// valid. Both the position and the text matter: totaisPagamento() goes by position and pagamento()
// reads the leading code. The last entry has no code and is handled through IndiceMaisFormas.
const QStringList& FormasPagamentoNFCe()
{
    static const QStringList l{QStringLiteral("01-Dinheiro"), QStringLiteral("02-Cheque"), QStringLiteral("03-Cartão de Crédito"),
                               QStringLiteral("04-Cartão de Débito"), QStringLiteral("05-Crédito Loja"), QStringLiteral("10-Vale Alimentação"),
                               QStringLiteral("11-Vale Refeição"), QStringLiteral("12-Vale Presente"), QStringLiteral("13-Vale Combustível"),
                               QStringLiteral("14-Duplicata Mercantil"), QStringLiteral("15-Boleto Bancario"),
                               QStringLiteral("90-Sem Pagamento"), QStringLiteral("99-Outros"), QStringLiteral("Mais formas de PGTO")};
    return l;
}

ComposicaoNFe ComponheNFCeVenda(const DadosNFe& dados, const OpcoesNFCeVenda& opcoes, const BuscaCodigoIbge& buscaIbge)
{
    ComposicaoNFe r = Compositor(dados, opcoes, buscaIbge).compoe();
    // The payment totals are added only when there is a document; a failed composition comes back
    // without them.
    if (!r.linhas.isEmpty()) r.totaisPagamento = totaisPagamento(opcoes, dados.nota.valorNota);
    return r;
}

// Returns nothing when the sale has no such row or its quantity is below 1, a null quantity
// reading as 0. That matches the test in compoe(), so a volume returned here is one that gets
// written.
std::optional<VolumeNFe> VolumeVenda(int idVenda)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT QUANTIDADE, ESPECIE, MARCA, NUMERO, PESOBRUTO, PESOLIQUIDO FROM ENS_NOTASAIDA "
                                                "WHERE ID_MOVIMENTO = ?"),
                                 {idVenda});
    if (!q.next() || q.value(0).toDouble() < 1) return std::nullopt;
    const auto tx = [&](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    VolumeNFe v;
    v.qtd = q.value(0).toDouble();
    // The quantity is cut to a whole number, not rounded: 2.7 gives "2".
    v.quantidade = QString::number(qint64(v.qtd));
    v.especie = tx(1);
    v.marca = tx(2);
    v.numero = tx(3);
    v.pesoBruto = tx(4);
    v.pesoLiquido = tx(5);
    return v;
}

// Picks the CST and CFOP of a copied item from the product's CST. A blank one takes the default
// CST from the settings and keeps the line's CFOP. Codes 060 and 500 share one pair of settings,
// 000 and 102 another, and there the CFOP passed in is dropped. Any other code goes through
// trimmed, with the line's CFOP.
CodigosItemNFCe RegraCstNFCe(const QString& cstProduto, int codCfopLinha)
{
    const QString cst = cstProduto.trimmed();
    if (cst.isEmpty()) return {PegaParametro(QStringLiteral("VE_CST_NFCE")).Texto().trimmed(), codCfopLinha};
    if (cst == QLatin1String("060") || cst == QLatin1String("500"))
        return {PegaParametro(QStringLiteral("ES_CST_PADRAO_500")).Texto().trimmed(), inteiro("ES_CFOP_PADRAO_060")};
    if (cst == QLatin1String("000") || cst == QLatin1String("102"))
        return {PegaParametro(QStringLiteral("ES_CST_PADRAO_102")).Texto().trimmed(), inteiro("ES_CFOP_PADRAO_000")};
    return {cst, codCfopLinha};
}

// Reads what GravaCopiaFiscal() needs to write the copy. The origin picks the item query, F7 or
// VR; with another origin the header comes back without items. A sale that doesn't exist throws
// instead of returning an empty one.
VendaCopiaFiscal LeVendaCopiaFiscal(int idVenda, const QString& origem, int codCfop)
{
    VendaCopiaFiscal v;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, ID_USRABRIU, VALORMERCADORIAS, VALORDESCONTO, VALORACRESCIMO FROM "
                                                "ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                 {idVenda});
    if (!q.next()) throw std::runtime_error("Venda não encontrada");
    v.idMovimento = idVenda;
    v.idCliFor = q.value(0).toInt();
    v.idUsrAbriu = q.value(1).toInt();
    v.mercadorias = MoedaDe(q.value(2));
    v.desconto = MoedaDe(q.value(3));
    v.acrescimo = MoedaDe(q.value(4));
    v.codCfop = codCfop;
    // Remembered for the writing step, which takes the CFOP of the lines from a setting for
    // grouped items and from the sale otherwise.
    v.itensAgrupados = origem != QLatin1String("VR");
    QString sql;
    // One row per product, with returns taken off and lines that belong to a kit left out. The
    // unit price is the average: 2 at 10.00 and 1 at 13.00 give quantity 3, total 33.00 and price
    // 11.00. When returns cancel the quantity the CASE gives 0 and avoids a division by zero.
    if (origem == QLatin1String("F7"))
        sql = QStringLiteral("SELECT I.CODIGOMERCADORIA, SUM(I.SAIDA - I.ENTRADA), CASE WHEN SUM(I.SAIDA - I.ENTRADA) = 0 THEN 0 ELSE "
                             "CAST(CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(12,2)) / SUM(I.SAIDA - I.ENTRADA) AS "
                             "NUMERIC(12,2)) END, CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(10,2)) "
                             "FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ? AND (I.ID_KIT IS NULL OR I.ID_KIT = 0) "
                             "GROUP BY I.CODIGOMERCADORIA, I.MERCADORIA ORDER BY I.MERCADORIA");
    else if (origem == QLatin1String("VR"))
        sql = QStringLiteral("SELECT ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                             "AND (TIPO IN ('M', 'A') OR TIPO IS NULL) ORDER BY ID_ITENSMOVIMENTO");
    if (sql.isEmpty()) return v;
    QSqlQuery i = dmSYS->Executa(sql, {idVenda});
    while (i.next())
        v.itens << ItemCopiaFiscal{i.value(0).toInt(), i.value(1).toDouble(), MoedaDe(i.value(2)), MoedaDe(i.value(3))};
    return v;
}

// Follows the link that GravaCopiaFiscal() stores in the sale. A sale without a link, or whose
// linked movement is gone, gives nothing. The fiscal record is joined loosely, so a copy lacking
// one is still found and counts as not issued.
std::optional<CopiaDaVenda> CopiaVinculada(int idVenda)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_MOVIMENTO, C.NUMERO, NF.CHAVE, NF.STATUS_NFE_NFCE FROM ENS_MOVIMENTO V "
                                                "JOIN ENS_MOVIMENTO C ON C.ID_MOVIMENTO = V.ID_MOVIMENTO_CF "
                                                "LEFT JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = C.ID_MOVIMENTO WHERE V.ID_MOVIMENTO = ?"),
                                 {idVenda});
    if (!q.next()) return std::nullopt;
    CopiaDaVenda c;
    c.copia.idMovimento = q.value(0).toInt();
    c.copia.numero = q.value(1).toString().trimmed();
    // Either sign is enough: a key filled in, or status A.
    c.emitida = !q.value(2).toString().trimmed().isEmpty() || q.value(3).toString().trimmed() == QLatin1String("A");
    return c;
}

// Writes the copy's header, fiscal record and items, then links the sale to it. Given an earlier
// copy, it keeps that id and number, overwrites the header and replaces all items; otherwise it
// draws new ones. It takes the earlier copy as given: whether it was already issued is what
// CopiaVinculada() reports in emitida.
CopiaFiscal GravaCopiaFiscal(const VendaCopiaFiscal& venda, const std::optional<CopiaFiscal>& anterior)
{
    CopiaFiscal c;
    if (anterior) {
        c = *anterior;
    } else {
        c.idMovimento = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        c.numero = QString::number(dmSYS->NovoCodigo(QStringLiteral("CODNFCE")));
    }
    // The clock is read once, so the header and all items carry the same date and time.
    const QDateTime agora = Espera::agora();
    const QVariant hoje = agora.date(), hora = agora.time();
    const int cliente = venda.idCliFor != 0 ? venda.idCliFor : inteiro("VE_CLIENTE_AVULSO");
    // A code of 0 means none and is stored as a typed null, not as 0.
    const auto nulo = [](int v) { return v != 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>()); };
    // The values are bound by position, and this one list serves both the UPDATE and the INSERT
    // below. Their columns must keep the same order, with the id last, where the UPDATE has its
    // WHERE. The note's value is goods less discount plus surcharge: 100 - 10 + 5 = 95.
    const QVariantList cabecalho{nulo(cliente), nulo(inteiro("VE_CONDICAO_PGTO_NFC")), nulo(venda.idUsrAbriu), nulo(venda.idUsrAbriu),
                                 c.numero, hoje, hoje, hoje, hora, venda.mercadorias.paraTextoSql(), venda.desconto.paraTextoSql(), hoje, hora,
                                 (venda.mercadorias - venda.desconto + venda.acrescimo).paraTextoSql(), c.idMovimento};
    // Shared by the two fiscal statements in the same way, again with the id last.
    const QVariantList fiscal{nulo(venda.codCfop), nulo(inteiro("VE_MODELO_NFCE")), c.idMovimento};
    if (anterior) {
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = ?, CODCONDICAOPAGAMENTO = ?, ID_USRFECHOU = ?, ID_USRABRIU = ?, "
                                      "NUMERO = ?, DTEMISSAO = ?, DTENTRADA = ?, DTCADASTRO = ?, HORA_ABRIU = ?, VALORMERCADORIAS = ?, "
                                      "VALORDESCONTO = ?, DT_INC_ALT = ?, HR_INC_ALT = ?, VALORNOTA = ? WHERE ID_MOVIMENTO = ?"),
                       cabecalho);
        // The items are written afresh further down, so the old ones must go first or the copy
        // would hold both sets.
        dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {c.idMovimento});
        dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CODCFOP = ?, CODMODELONF = ?, STATUS_NFE_NFCE = 'N', ERRO_MONITOR = NULL, "
                                      "COD_ERRO_NFE = NULL, ERRO_COMPLETO_SAI_TXT = NULL WHERE ID_MOVIMENTO = ?"),
                       fiscal);
    } else {
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_CLIFOR, CODCONDICAOPAGAMENTO, ID_USRFECHOU, ID_USRABRIU, NUMERO, "
                                      "DTEMISSAO, DTENTRADA, DTCADASTRO, HORA_ABRIU, VALORMERCADORIAS, VALORDESCONTO, DT_INC_ALT, HR_INC_ALT, "
                                      "VALORNOTA, ID_MOVIMENTO, CODTIPONOTA, TIPO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3, '1')"),
                       cabecalho);
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (CODCFOP, CODMODELONF, ID_MOVIMENTO, STATUS_NFE_NFCE, CODCENTROCUSTO, SERIE, "
                                      "BASECALCICM, VALORICM, BASECALCST, VALORST, VALORSTFORANOTA, VALORFRETE, VALORFRETEFORANOTA, "
                                      "VALORSEGURO, VALOROUTRASDESP, VALORIPI, BASECALCULOISS) "
                                      "VALUES (?, ?, ?, 'N', 1, '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
                       fiscal);
    }
    const int cfopLinha = venda.itensAgrupados ? inteiro("VE_CFOP_NFCE") : venda.codCfop;
    // Both statements prepared once for the whole copy, the item keys drawn together, and the settings
    // of the CST rule read once.
    const ParametrosDaOperacao parametros;
    ComandoPreparado produto(dmSYS->SQLConn, QStringLiteral("SELECT M.CODCST, M.CODALIQUOTA FROM EST_MERCADORIA M JOIN EST_ALIQUOTA A ON "
                                                          "A.CODALIQUOTA = M.CODALIQUOTA WHERE M.ID_MERCADORIA = ?"));
    ComandoPreparado insereItem(dmSYS->SQLConn,
                                QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODCFOP, "
                                               "CODALIQUOTA, CODCST, QUANTIDADE, VALORMERCADORIA, VALORTOTAL, TIPO, DTMOVIMENTO, "
                                               "DTLANCAMENTO, HRLANCAMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'M', ?, ?, ?)"));
    // One call reserves a run of keys and the loop counts up from the first: for three items and a
    // first key of 501, the items get 501, 502 and 503. A sale without items draws none.
    int idItem = venda.itens.isEmpty() ? 0 : dmSYS->NovosCodigos(QStringLiteral("ID_ITENSMOVIMENTO"), int(venda.itens.size()));
    for (const ItemCopiaFiscal& it : venda.itens) {
        QSqlQuery& p = produto.executa({it.idMercadoria});
        // The join gives no row for a product without a matching tax rate. Such an item is still
        // copied, with the CST that RegraCstNFCe() gives for a blank code and a null rate.
        const bool tem = p.next();
        const CodigosItemNFCe cod = RegraCstNFCe(tem ? p.value(0).toString() : QString(), cfopLinha);
        const QVariant aliquota = tem ? p.value(1) : QVariant(QMetaType::fromType<int>());
        // The values follow the column order of the prepared INSERT. The CST is cut to three
        // characters, and an empty one is stored as null.
        insereItem.executa({idItem++, c.idMovimento, nulo(it.idMercadoria), nulo(cod.codCfop),
                            aliquota, cod.cst.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(cod.cst.left(3)),
                            it.quantidade, it.valorMercadoria.paraTextoSql(), it.valorTotal.paraTextoSql(), hoje, hoje, hora});
    }
    // The link goes in last, once the copy and its items are written. CopiaVinculada() finds the
    // copy through it, and for a copy written again it sets the same id.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTO_CF = ? WHERE ID_MOVIMENTO = ?"), {c.idMovimento, venda.idMovimento});
    return c;
}
