/*
 * Turns the data of one Brazilian electronic invoice into the text lines of an NFe.CriarNFe or
 * NFe.CriarEnviarNFe command: INI-style sections with key=value lines. One pass writes
 * identification, references, issuer, recipient, items, totals, transport, billing, payment and
 * additional data in that order, and stops at the first blocking error with a message and no
 * lines. The order matters, because early steps leave the destination code and the recipient's tax
 * indicator for later ones, and the item step builds the sums that the totals and the tax note
 * read. Problems that do not block are gathered as warnings beside the lines. The functions at the
 * end write single pieces, take the line list from their caller and need nothing of the composing
 * class.
 */
#include "fiscal/issuing/DocumentoNFe.h"

#include "fiscal/nfe/codes/Validacao.h"
#include "framework/geFuncoes.h"

#include <cmath>

namespace {

QString v4(double v) { return FormataValorPonto(QStringLiteral("0.0000"), v); }
QString v2(double v) { return FormataValorPonto(QStringLiteral("0.00"), v); }
// Pads to three digits for section suffixes: 7 gives "007". Padding never truncates, so 1000 stays
// "1000".
QString tres(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// The comparison is exact, so callers pass a trimmed code.
bool cfop5949(const QString& cfop) { return cfop == QLatin1String("5949") || cfop == QLatin1String("6949"); }

// Lines of one document, with the section a key is written into.
class Escrita {
public:
    QStringList linhas;
    // No current section is remembered: a key belongs to whichever header was written last, so the
    // order of calls alone decides where a key lands.
    void secao(const QString& nome) { linhas << QLatin1Char('[') + nome + QLatin1Char(']'); }
    // The value goes in unescaped, so a line break inside it would start a new line of the
    // document. Free text therefore passes through TextoMonitor() first.
    void chave(const QString& k, const QString& v) { linhas << k + QLatin1Char('=') + v; }
    void solta(const QString& texto) { linhas << texto; }
};

// Running sums over the items. item() adds to them, and total() and adicionais() read them, so
// those two must run after the last item.
struct Somas {
    double tributos = 0, desonerado = 0, fcp = 0, pis = 0, cofins = 0;
};

// Composes one document and is meant for a single compoe() call: the lines, sums and apportionment
// are members that are not reset, so a second call would append to the first result. It keeps
// references to the data, the options and the lookup, which must outlive it.
class Compositor {
public:
    Compositor(const DadosNFe& d, const OpcoesNFe& o, const BuscaCodigoIbge& ibge) : d(d), o(o), ibge(ibge) {}

    ComposicaoNFe compoe()
    {
        const NotaNFe& n = d.nota;
        // Emission form 9 and the preview only create the document; the other forms use the
        // command that also sends it.
        const bool offline = o.formaEmissao == 9 || o.previa;
        // The command and the first section header share this line, which is why identificacao()
        // writes keys without opening a section. The parenthesis opened here is still open in the
        // lines that are returned.
        w.solta(QStringLiteral("%1([Identificacao]").arg(offline ? QStringLiteral("NFe.CriarNFe") : QStringLiteral("NFe.CriarEnviarNFe")));
        identificacao();
        referencias();
        // The issuer, recipient and item steps can refuse the document; each puts its message in
        // r.erro before returning false. identificacao() has to come first because it sets idDest,
        // and destinatario() must precede the items because it sets indicador.
        if (!emitente()) return parou();
        if (!destinatario()) return parou();
        // The text "CNPJ/CPF" counts as not filled in, the same as an empty setting.
        if (!d.parametros.autXml.trimmed().isEmpty() && d.parametros.autXml.trimmed() != QLatin1String("CNPJ/CPF")) {
            w.secao(QStringLiteral("autXML001"));
            w.chave(QStringLiteral("CNPJ"), d.parametros.autXml.trimmed());
        }
        // Items go in list order, since both the section numbers and the apportionment depend on
        // the position. With no items the loop writes nothing and the totals still follow.
        for (int i = 0; i < d.itens.size(); ++i)
            if (!item(i)) return parou();
        total();
        transporte();
        fatura();
        pagamento();
        adicionais();
        // The commitment number alone decides whether the section exists; a contract text without
        // a number is not written.
        if (!o.numeroEmpenho.trimmed().isEmpty()) {
            w.secao(QStringLiteral("Compra"));
            w.chave(QStringLiteral("xNEmp"), TextoMonitor(o.numeroEmpenho));
            w.chave(QStringLiteral("xCont"), TextoMonitor(o.textoEmpenho));
        }
        // The result receives the lines only here, after each refusing step has passed, so a
        // stopped composition cannot hand out half a document.
        r.linhas = w.linhas;
        totaisPagamento();
        (void)n;
        return r;
    }

private:
    const DadosNFe& d;
    const OpcoesNFe& o;
    const BuscaCodigoIbge& ibge;
    Escrita w;
    Somas s;
    // The initializer reads d, which works because members are initialized in declaration order
    // and d is declared earlier. Keep this member below the reference.
    RateioItensNFe rateio = RateioDaNota(d);
    // Collects warnings and the error while the steps run; its lines and payment totals are filled
    // at the end of compoe().
    ComposicaoNFe r;
    // Destination code: 1 same state, 2 another state, 3 abroad. identificacao() computes it and
    // total() uses it to choose the tax totals.
    int idDest = 1;
    QString indicador;   // the recipient indicator for the taxes; empty for a foreign recipient

    // Ends a refused composition: the error and the warnings gathered so far stay in the result,
    // and the line list is empty.
    ComposicaoNFe parou()
    {
        r.linhas.clear();
        return r;
    }

    // Base, rate and ICMS of the modBC 3 groups of imports, entries and returns: the item's base,
    // the ICMS rounded to cents; in the preview the goods value and the ICMS as computed.
    void baseModBC3(const ItemNFe& it)
    {
        const double base = o.previa ? it.valorMercadoria : it.baseIcms;
        w.chave(QStringLiteral("vBC"), v4(base));
        w.chave(QStringLiteral("pICMS"), v4(it.aliquota));
        w.chave(QStringLiteral("vICMS"), v4(o.previa ? base * it.aliquota / 100.0 : ImpostoNFe(base, it.aliquota)));
    }

    // Whatever is not 2 or 3 counts as regime 1, including an unset 0. This is the exact
    // complement of regime23(), so one of the two holds for each document.
    bool regime1() const { return d.parametros.crt != 2 && d.parametros.crt != 3; }
    bool regime23() const { return d.parametros.crt == 2 || d.parametros.crt == 3; }
    bool nfce() const { return d.nota.modelo.trimmed() == QLatin1String("65"); }

    // Writes the keys of the section opened in compoe() and, on the way, settles idDest for the
    // totals.
    void identificacao()
    {
        const NotaNFe& n = d.nota;
        QString natureza = QStringLiteral("VENDA");
        // Outside note mode the operation is a plain sale; in note mode an adjustment (purpose 3)
        // has its own fixed text and other purposes use the movement's description.
        if (o.modoNota)
            natureza = o.finalidade == 3 ? QStringLiteral("999 - Estorno de NF-e nao cancelada no prazo legal") : TextoMonitor(d.movimento.natureza);
        w.chave(QStringLiteral("NaturezaOperacao"), natureza);
        // The movement id is zero-filled to eight digits: 1234 becomes 00001234.
        w.chave(QStringLiteral("cNF"), QStringLiteral("%1").arg(n.idMovimento, 8, 10, QLatin1Char('0')));
        w.chave(QStringLiteral("Modelo"), n.modelo.trimmed());
        w.chave(QStringLiteral("Numero"), n.numero.trimmed());
        w.chave(QStringLiteral("Serie"), n.serie.trimmed());
        // The key stays in the document even when the exit date is to be left blank; only its
        // value is empty.
        w.chave(QStringLiteral("dhSaiEnt"), o.dtSaidaEmBranco ? QString() : o.dataHoraEmissao);
        w.chave(QStringLiteral("dhEmi"), o.dataHoraEmissao);
        w.chave(QStringLiteral("verProc"), QStringLiteral("12.01.10"));
        LocalEmissaoNFe(d.emitente, w.linhas);
        w.chave(QStringLiteral("Tipo"), o.entrada ? QStringLiteral("0") : QStringLiteral("1"));
        w.chave(QStringLiteral("FormaPag"), n.condicaoPagto.toUpper().contains(QLatin1String("VISTA")) ? QStringLiteral("0") : QStringLiteral("1"));
        // This local value affects only the Finalidade key. item(), total() and adicionais()
        // branch on o.finalidade, so a change made here does not alter the tax groups.
        int finalidade = o.finalidade;
        if (o.modoNota && !d.chavesReferenciadas.isEmpty() && d.movimento.natureza.trimmed().toUpper().startsWith(QLatin1String("REM")))
            finalidade = 1;
        // Restores 3 after the consignment rule above, so an adjustment note keeps its purpose
        // even when its description starts with REM and it has references.
        if (o.finalidade == 3) finalidade = 3;
        // The preview checks an exit operation as a normal note (or an adjustment one).
        const QString cfopNota = d.movimento.cfop.trimmed();
        // The first digit tells exits (5 and up) from entries: in the preview, 5102 with a
        // description not starting with DEV is written as purpose 1, while 1202 keeps the value
        // found above. The emptiness test must come before at(0).
        if (o.previa && !cfopNota.isEmpty() && cfopNota.at(0) >= QLatin1Char('5') &&
            !d.movimento.natureza.trimmed().toUpper().startsWith(QLatin1String("DEV")))
            finalidade = o.finalidade == 3 ? 3 : 1;
        w.chave(QStringLiteral("Finalidade"), QString::number(finalidade));
        w.chave(QStringLiteral("indFinal"), QString::number(o.consumidorFinal == 0 ? 0 : 1));
        // Later rules override earlier ones. A buyer in another state gives 2, a presence option
        // other than 0 turns that into 1, an operation code starting with 3 makes it 3, and model
        // 65 finally forces 1. Reordering these lines changes the result.
        idDest = d.movimento.estado.trimmed().compare(d.emitente.uf.trimmed(), Qt::CaseInsensitive) == 0 ? 1 : 2;
        if (o.presenca != 0) idDest = 1;
        if (d.movimento.cfop.trimmed().startsWith(QLatin1Char('3'))) idDest = 3;
        if (nfce()) idDest = 1;
        w.chave(QStringLiteral("idDest"), QString::number(idDest));
        if (o.presenca != 0) w.chave(QStringLiteral("indPres"), QString::number(o.presenca));
        if (nfce()) {
            w.chave(QStringLiteral("tpImp"), QStringLiteral("4"));
            w.chave(QStringLiteral("IndPres"), QStringLiteral("1"));
        } else {
            w.chave(QStringLiteral("tpImp"), QStringLiteral("1"));
        }
        // Any form other than 1 also needs the moment the contingency began and a justification;
        // the emission time serves as that moment.
        if (o.formaEmissao != 1) {
            w.chave(QStringLiteral("nFormaEmissao"), QString::number(o.formaEmissao));
            w.chave(QStringLiteral("dhCont"), o.dataHoraEmissao);
            w.chave(QStringLiteral("xJust"), QStringLiteral("SISTEMA INDISPONIVEL"));
        }
    }

    // Lists the documents this note refers to, in note mode only. One counter runs through both
    // loops, so two invoice keys and one coupon become NFRef001, NFRef002 and NFRef003.
    void referencias()
    {
        if (!o.modoNota) return;
        int n = 0;
        for (const QString& chave : d.chavesReferenciadas) {
            w.secao(QStringLiteral("NFRef00") + QString::number(++n));
            w.chave(QStringLiteral("Tipo"), QStringLiteral("NFe"));
            w.chave(QStringLiteral("refNFe"), chave.trimmed());
        }
        for (const CupomNFe& c : d.cupons) {
            w.secao(QStringLiteral("NFRef00") + QString::number(++n));
            w.chave(QStringLiteral("Tipo"), QStringLiteral("ECF"));
            w.chave(QStringLiteral("ModECF"), QStringLiteral("2D"));
            w.chave(QStringLiteral("nECF"), c.ecf.trimmed());
            w.chave(QStringLiteral("nCOO"), c.coo.trimmed());
        }
    }

    // The preview option is used twice: it picks the wording of the missing city code message and
    // lets the composition go on with that message as a warning instead of an error.
    bool emitente()
    {
        return SecaoEmitenteNFe(d.emitente, d.parametros.crt, o.previa ? MensagensNFe::EmitenteSemCodigoPrevia : MensagensNFe::EmitenteSemIbge,
                                w.linhas, r, o.previa);
    }

    // Writes the recipient and sets indicador, which item() tests for the destination-state and
    // ICMS groups. The foreign branch cannot fail; the domestic one fails when
    // EnderecoDestinatarioNFe() refuses the address.
    bool destinatario()
    {
        const NotaNFe& n = d.nota;
        w.secao(QStringLiteral("Destinatario"));
        const QString logradouro = TextoMonitor(RetiraCaractere(QLatin1Char(','), n.endereco));
        if (n.estado.trimmed().toUpper() == QLatin1String("EX")) {
            // The document receives indicator 9 below, but the member stays empty on purpose for
            // item(): its tests for "9" and "2" then fail and a foreign recipient gets no
            // destination-state group.
            indicador.clear();
            w.chave(QStringLiteral("idEstrangeiro"), QString());
            w.chave(QStringLiteral("indIEDest"), QStringLiteral("9"));
            w.chave(QStringLiteral("Logradouro"), logradouro);
            w.chave(QStringLiteral("Numero"), n.numeroRua.trimmed());
            w.chave(QStringLiteral("Bairro"), TextoMonitor(n.bairro));
            // Outside the preview a missing city code gives a warning and leaves the key out; the
            // preview writes the key even with an empty value and does not warn.
            if (n.codigoIbge.trimmed().isEmpty() && !o.previa)
                r.avisos << MensagensNFe::EstrangeiroSemIbge;
            else
                w.chave(QStringLiteral("CidadeCod"), n.codigoIbge.trimmed());
            w.chave(QStringLiteral("Cidade"), TextoMonitor(n.cidade));
            w.chave(QStringLiteral("UF"), n.estado.trimmed());
            w.chave(QStringLiteral("PaisCod"), QStringLiteral("1600"));
            w.chave(QStringLiteral("Pais"), QStringLiteral("CHINA, REPUBLICA POPULAR"));
            return true;
        }
        indicador = QString::number(o.indicadorIE);
        DocumentoDestinatarioNFe(n.cpfCnpj, w.linhas);
        // Model 55 carries the state registration, and the word ISENTO becomes an empty value
        // because exemption is not a number.
        if (n.modelo.trimmed() == QLatin1String("55"))
            w.chave(QStringLiteral("IE"), n.inscEstadual.trimmed().toUpper() == QLatin1String("ISENTO") ? QString() : n.inscEstadual.trimmed());
        if (!n.inscProdRural.isNull()) w.chave(QStringLiteral("IE"), n.inscProdRural.toString().trimmed());
        w.chave(QStringLiteral("indIEDest"), indicador);
        return EnderecoDestinatarioNFe(n, ibge, w.linhas, r);
    }

    // Writes the product section and tax sections of one item, all with the same three-digit
    // suffix. Imports, then entries and returns, leave early with their own groups; the rest
    // continues to the sale groups. It returns false only for an NCM of the wrong length, before
    // any line of that item is written.
    bool item(int i)
    {
        const ItemNFe& it = d.itens.at(i);
        const NotaNFe& n = d.nota;
        const bool ultimo = i == d.itens.size() - 1;
        const QString nnn = tres(i + 1);
        // valorMercadoria is the unit price here: 3 units at 10.50 give a gross value of 31.50.
        const double bruto = it.quantidade * it.valorMercadoria;
        const QString cfop = it.cfop.trimmed();

        // 1-2. Discount, freight and other expenses shares.
        const ParteItemNFe parte = rateio.proximo(bruto, ultimo);
        const double desconto = parte.desconto, frete = parte.frete, outras = parte.outras;
        // A share of zero or less becomes an empty text, so its key is still written but without a
        // value.
        const QString textoDesc = desconto > 0 ? v4(desconto) : QString();
        const QString textoFrete = frete > 0 ? v4(frete) : QString();
        const QString textoOutras = outras > 0 ? v4(outras) : QString();

        // 3. Approximate taxes.
        if (it.aliqIbpt) s.tributos += TributoAproximadoNFe(*it.aliqIbpt, bruto, desconto);

        // 4. Product code.
        QString codigo = QString::number(it.idMercadoria);
        // The shop's own code replaces the id only when the setting allows it and the code is not
        // blank.
        if (!d.parametros.codigoMercadoriaPeloId && !it.codigoPadrao.trimmed().isEmpty()) codigo = it.codigoPadrao.trimmed();

        const QString descricao = TextoMonitor(it.complemento.trimmed().isEmpty() ? it.nome : it.complemento);
        // The item's own classification wins; the group's is the fallback when the item has none.
        const QString ncm = it.ncm.trimmed().isEmpty() ? it.ncmGrupo.trimmed() : it.ncm.trimmed();
        // Shared by imports and ordinary items. It leaves the product section open, so keys
        // written right after the call still belong to the product.
        const auto produtoComum = [&] {
            w.secao(QStringLiteral("Produto") + nnn);
            w.chave(QStringLiteral("CFOP"), cfop);
            w.chave(QStringLiteral("Codigo"), codigo);
            w.chave(QStringLiteral("Descricao"), descricao);
            w.chave(QStringLiteral("cEAN"), QStringLiteral("SEM GTIN"));
            w.chave(QStringLiteral("cEANTRIB"), QStringLiteral("SEM GTIN"));
            w.chave(QStringLiteral("NCM"), ncm);
            w.chave(QStringLiteral("Unidade"), TextoMonitor(it.unidade));
            w.chave(QStringLiteral("Quantidade"), v4(it.quantidade));
            w.chave(QStringLiteral("ValorUnitario"), v4(it.valorMercadoria));
            w.chave(QStringLiteral("ValorTotal"), v4(bruto));
            w.chave(QStringLiteral("uTrib"), TextoMonitor(it.unidade));
            w.chave(QStringLiteral("qTrib"), v4(it.quantidade));
            w.chave(QStringLiteral("vUnTrib"), v4(it.valorMercadoria));
            w.chave(QStringLiteral("vSeg"), v4(0));
            w.chave(QStringLiteral("vOutro"), textoOutras);
            w.chave(QStringLiteral("indTot"), QStringLiteral("1"));
        };
        // Only the length is tested, so a dotted code such as 8471.30.12, with ten characters, is
        // refused as well. The message carries the product name so that the user can find the
        // item.
        if (ncm.size() != 8) {
            r.erro = MensagensNFe::VerifiqueNcm + it.nome;
            return false;
        }

        // A three-digit code splits into origin and tax situation: "160" gives origin "1" and
        // situation "60". The whole code is kept as well, because the CSOSN key takes it
        // undivided.
        const QString origem = it.cst.trimmed().left(1);
        const QString cst2 = it.cst.trimmed().right(2);
        const QString codigoCst = it.cst.trimmed();

        // An operation code starting with 3 is an import. This branch writes its complete set of
        // groups and returns, so none of the freight, discount, sharing or sale keys below apply
        // to it.
        if (cfop.startsWith(QLatin1Char('3'))) {
            produtoComum();
            // The import declaration travels in the item's devolution section; its addition in the
            // item's own LADI section.
            w.secao(QStringLiteral("impostoDevol") + nnn);
            w.chave(QStringLiteral("nDi"), it.nDI.trimmed());
            w.chave(QStringLiteral("dDi"), it.dDI);
            w.chave(QStringLiteral("xLocDesemb"), TextoMonitor(it.xLocDesemb));
            w.chave(QStringLiteral("UFDesemb"), it.ufDesemb.trimmed());
            w.chave(QStringLiteral("dDesemb"), it.dDesemb);
            w.chave(QStringLiteral("tpViaTransp"), it.tpViaTransp.trimmed());
            w.chave(QStringLiteral("vAFRMM"), it.vAFRMM.trimmed());
            w.chave(QStringLiteral("tpIntermedio"), it.tpIntermedio.trimmed());
            w.chave(QStringLiteral("CNPJ"), d.emitente.cnpj.trimmed());
            w.chave(QStringLiteral("UFTerceiro"), it.ufTerceiro.trimmed());
            w.chave(QStringLiteral("cExportador"), QStringLiteral("0"));
            // The suffix is the item number followed by a declaration number and an addition
            // number, both fixed at 001: the second item gets LADI002001001.
            w.secao(QStringLiteral("LADI") + nnn + QStringLiteral("001001"));
            w.chave(QStringLiteral("nAdicao"), QStringLiteral("1"));
            w.chave(QStringLiteral("nSeqAdi"), QStringLiteral("1"));
            w.chave(QStringLiteral("cFabricante"), QStringLiteral("0"));
            w.chave(QStringLiteral("nDraw"), QStringLiteral("001"));
            w.secao(QStringLiteral("ICMS") + nnn);
            w.chave(QStringLiteral("CSOSN"), codigoCst);
            w.chave(QStringLiteral("Orig"), QStringLiteral("1"));
            w.chave(QStringLiteral("modBC"), QStringLiteral("3"));
            baseModBC3(it);
            ipi(nnn, it);
            w.secao(QStringLiteral("II") + nnn);
            for (const char* k : {"vBC", "vDespAdu", "vII", "vIOF"}) w.chave(QString::fromLatin1(k), v4(0));
            w.secao(QStringLiteral("PIS") + nnn);
            w.chave(QStringLiteral("CST"), QStringLiteral("99"));
            for (const char* k : {"vBC", "pPIS", "qBCProd", "vAliqProd", "vPIS"}) w.chave(QString::fromLatin1(k), v4(0));
            w.secao(QStringLiteral("COFINS") + nnn);
            w.chave(QStringLiteral("CST"), QStringLiteral("99"));
            for (const char* k : {"vBC", "pCOFINS", "qBCProd", "vAliqProd", "vCOFINS"}) w.chave(QString::fromLatin1(k), v4(0));
            return true;
        }

        produtoComum();
        // These keys continue the product section left open by produtoComum(), so no other section
        // may be opened before them. The tax substitution code falls back to the group's, like the
        // NCM.
        w.chave(QStringLiteral("CEST"), it.cest.trimmed().isEmpty() ? it.cestGrupo.trimmed() : it.cest.trimmed());
        w.chave(QStringLiteral("vFrete"), textoFrete);
        w.chave(QStringLiteral("vDesc"), textoDesc);
        if (o.destacarIcms) {
            w.chave(QStringLiteral("pDevol"), v4(it.percentualIpi));
            w.chave(QStringLiteral("vIPIDevol"), v4(it.valorIpi));
            w.secao(QStringLiteral("impostoDevol") + nnn);
            w.chave(QStringLiteral("pDevol"), v4(it.percentualIpi));
            w.chave(QStringLiteral("vIPIDevol"), v4(it.valorIpi));
        }
        // Only an item with an ANP code gets the fuel section. The state of consumption is the
        // recipient's, or the issuer's when the note has none.
        if (!it.anp.trimmed().isEmpty()) {
            w.secao(QStringLiteral("Combustivel") + nnn);
            w.chave(QStringLiteral("cProdANP"), it.anp.trimmed());
            w.chave(QStringLiteral("pMixGN"), QString());
            w.chave(QStringLiteral("CODIF"), QString());
            w.chave(QStringLiteral("qTemp"), QString());
            w.chave(QStringLiteral("UFCons"), n.estado.trimmed().isEmpty() ? d.emitente.uf.trimmed() : n.estado.trimmed());
            w.chave(QStringLiteral("descANP"), QStringLiteral("LUBRIFICANTE"));
        }

        // Destination-state sharing.
        const QChar digitoCfop = n.cfop.trimmed().isEmpty() ? QLatin1Char('0') : n.cfop.trimmed().at(0);
        const bool empresa = n.pessoa.trimmed() == QLatin1String("J");
        // A null flag counts as no substitution, the same as any number other than 1.
        const bool stItem = !it.stNfe.isNull() && it.stNfe.toInt() == 1;
        // Entered for indicators 9 and 2 on exit operations (first digit 5 or higher). It adds the
        // poverty fund amount and may write extra groups, after which the item still goes through
        // the purpose branches below.
        if ((indicador == QLatin1String("9") || indicador == QLatin1String("2")) && digitoCfop >= QLatin1Char('5')) {
            const int ano = n.dtEmissao.year();
            // Share owed to the destination state, in percent by year of issue: 2016 gives 40,
            // 2017 gives 60, 2018 gives 80, and 2019 onwards 100. Earlier years give 0.
            const int partilha = ano >= 2019 ? 100 : ano == 2018 ? 80 : ano == 2017 ? 60 : ano == 2016 ? 40 : 0;
            const double fcp = ImpostoDestinoNFe(d.aliquotas.fcp, bruto, parte);
            // Added for each item that reaches this point, even when the conditions below write no
            // destination group for it.
            s.fcp += fcp;
            // The preview writes only the exemption group, for a recipient exempt from registration.
            const bool grupoExtra = o.previa ? indicador == QLatin1String("2") && cst2 == QLatin1String("40")
                                             : indicador == QLatin1String("9");
            if (grupoExtra && empresa && regime23()) {
                w.secao(QStringLiteral("ICMS") + nnn);
                // In the preview only the exemption side can run, because grupoExtra already
                // required situation 40 there.
                if (cst2 != QLatin1String("40")) {
                    w.chave(QStringLiteral("Orig"), QStringLiteral("0"));
                    w.chave(QStringLiteral("CST"), QStringLiteral("60"));
                    w.chave(QStringLiteral("vBCSTRet"), v2(0));
                    w.chave(QStringLiteral("pST"), v2(0));
                    w.chave(QStringLiteral("vICMSSubstituto"), v2(0));
                    w.chave(QStringLiteral("vICMSSTRet"), v2(0));
                } else {
                    w.chave(QStringLiteral("Orig"), origem);
                    w.chave(QStringLiteral("CST"), QStringLiteral("40"));
                    w.chave(QStringLiteral("vICMSDeson"), v4(it.icmsDesonerado));
                    // The only place where exempted ICMS is summed; total() writes its key only
                    // when this sum is above zero.
                    s.desonerado += it.icmsDesonerado;
                    w.chave(QStringLiteral("motDesICMS"), it.motivoDesoneracao.trimmed());
                }
            }
            if (indicador == QLatin1String("9") && regime23() && empresa && stItem) {
                w.secao(QStringLiteral("ICMSUFDest") + nnn);
                w.chave(QStringLiteral("vBCUFDest"), v4(0));
                w.chave(QStringLiteral("pFCPUFDest"), v4(d.aliquotas.interna));
                w.chave(QStringLiteral("pICMSUFDest"), v4(0));
                // Origins 1, 2, 3 and 8 take the fixed 4.00 interstate rate, others the external
                // one. The emptiness test is needed because contains() is true for an empty
                // string, which would make an item without a tax code count as imported.
                const bool importado = QStringLiteral("1238").contains(origem) && !origem.isEmpty();
                w.chave(QStringLiteral("pICMSInter"), importado ? QStringLiteral("4.00") : v4(d.aliquotas.externa));
                w.chave(QStringLiteral("pICMSInterPart"), v4(partilha));
                w.chave(QStringLiteral("vFCPUFDest"), v4(fcp));
                w.chave(QStringLiteral("vICMSUFDest"), v4(0));
                w.chave(QStringLiteral("vICMSUFRemet"), v4(0));
            }
        }

        // Entries and returns (purpose 4) end inside this block, so the sale groups further down
        // never see them.
        if (o.entrada || o.finalidade == 4) {
            // With highlighted ICMS the devolution section was already written after the product,
            // so this one covers only the remaining returns and avoids a second section with the
            // same name.
            if (o.finalidade == 4 && !o.destacarIcms) {
                w.secao(QStringLiteral("impostoDevol") + nnn);
                w.chave(QStringLiteral("pDevol"), QStringLiteral("100"));
                w.chave(QStringLiteral("vIPIDevol"), QString());
            }
            if (regime1()) {
                w.secao(QStringLiteral("ICMS") + nnn);
                w.chave(QStringLiteral("CST"), QStringLiteral("00"));
                w.chave(QStringLiteral("CSOSN"), codigoCst);
                w.chave(QStringLiteral("Orig"), QStringLiteral("0"));
                // Base, rate and tax appear for regime 1 only when ICMS is highlighted or the
                // operation is 5949 or 6949; otherwise the group stops at the codes.
                if (o.destacarIcms || cfop5949(cfop)) {
                    w.chave(QStringLiteral("modBC"), QStringLiteral("1"));
                    w.chave(QStringLiteral("vBC"), v4(bruto));
                    w.chave(QStringLiteral("pICMS"), v4(it.aliquota));
                    w.chave(QStringLiteral("vICMS"), v4(it.aliquota * bruto / 100.0));
                    w.secao(QStringLiteral("PIS") + nnn);
                    w.chave(QStringLiteral("CST"), QStringLiteral("01"));
                    w.secao(QStringLiteral("COFINS") + nnn);
                    w.chave(QStringLiteral("CST"), QStringLiteral("01"));
                }
                return true;
            }
            if (!regime23()) return true;
            w.secao(QStringLiteral("ICMS") + nnn);
            w.chave(QStringLiteral("CST"), cst2);
            w.chave(QStringLiteral("Orig"), origem);
            w.chave(QStringLiteral("modBC"), QStringLiteral("3"));
            baseModBC3(it);
            isencaoPisCofins(nnn, it);
            return true;
        }

        // Only a normal note gets these groups. Purposes 2 and 3 skip to the exemption sections at
        // the end.
        if (o.finalidade == 1) {
            // The ICMS group with its substitution keys; the groups after it follow.
            w.secao(QStringLiteral("ICMS") + nnn);
            // Three openings: regimes 2 and 3 give the real origin, with their CST following
            // below; regime 1 normally gives the item's own CSOSN; and regime 1 with highlighted
            // ICMS or operation 5949 or 6949 gives CSOSN 900 with CST 90.
            if (!regime1()) {
                w.chave(QStringLiteral("Orig"), origem);
            } else if (!o.destacarIcms && !cfop5949(cfop)) {
                w.chave(QStringLiteral("CSOSN"), codigoCst);
                w.chave(QStringLiteral("Orig"), QStringLiteral("0"));
            } else {
                w.chave(QStringLiteral("CSOSN"), QStringLiteral("900"));
                w.chave(QStringLiteral("CST"), QStringLiteral("90"));
                w.chave(QStringLiteral("Orig"), QStringLiteral("0"));
            }
            if (regime23()) w.chave(QStringLiteral("CST"), cst2);
            if (it.baseIcms > 0) {
                w.chave(QStringLiteral("modBC"), QStringLiteral("3"));
                w.chave(QStringLiteral("vBC"), v4(it.baseIcms));
                w.chave(QStringLiteral("pICMS"), v4(it.aliquota));
                w.chave(QStringLiteral("vICMS"), v4(ImpostoNFe(it.baseIcms, it.aliquota)));
            } else if (indicador != QLatin1String("2")) {
                w.chave(QStringLiteral("CSOSN"), codigoCst);
            }
            // Substitution keys need a flagged item, a company as recipient and no highlighted
            // ICMS. They continue the ICMS section opened above.
            if (stItem && empresa && !o.destacarIcms) {
                w.chave(QStringLiteral("modBCST"), QStringLiteral("0"));
                w.chave(QStringLiteral("pCredSN"), v4(d.aliquotas.externa));
                w.chave(QStringLiteral("vCredICMSSN"), v4(it.valorSt));
                w.chave(QStringLiteral("pMVAST"), v4(0));
                w.chave(QStringLiteral("vBCST"), v4(it.baseSt));
                w.chave(QStringLiteral("pICMSST"), v4(d.aliquotas.interna));
                // Tax on the substitution base less the amount already given as credit. With an
                // internal rate of 18, a base of 140 and a credit of 16.80: 25.20 - 16.80 = 8.40.
                // The absolute value keeps the result from being negative.
                w.chave(QStringLiteral("vICMSST"), v4(ArredondaNFe(std::fabs(d.aliquotas.interna * it.baseSt / 100.0 - it.valorSt))));
            }
            // IPI and the PIS and COFINS groups with values depend on the item having an ICMS
            // base; without one only the exemption sections can follow.
            if (it.baseIcms > 0) {
                if (it.valorIpi > 0) ipi(nnn, it);
                if (cfop5949(cfop)) {
                    w.secao(QStringLiteral("PIS") + nnn);
                    w.chave(QStringLiteral("CST"), QStringLiteral("06"));
                    w.secao(QStringLiteral("COFINS") + nnn);
                    w.chave(QStringLiteral("CST"), QStringLiteral("06"));
                }
                if (d.parametros.pisCofins) {
                    // The same amount is written on the item and added to the sum, so the totals
                    // section agrees with the item lines.
                    const double pis = ImpostoNFe(bruto, it.percPis);
                    const double cofins = ImpostoNFe(bruto, it.percCofins);
                    w.secao(QStringLiteral("PIS") + nnn);
                    w.chave(QStringLiteral("CST"), QStringLiteral("01"));
                    w.chave(QStringLiteral("vBC"), v4(bruto));
                    w.chave(QStringLiteral("pPIS"), v4(it.percPis));
                    w.chave(QStringLiteral("vPIS"), v2(pis));
                    s.pis += pis;
                    w.secao(QStringLiteral("COFINS") + nnn);
                    w.chave(QStringLiteral("CST"), QStringLiteral("01"));
                    w.chave(QStringLiteral("vBC"), v4(bruto));
                    w.chave(QStringLiteral("pCOFINS"), v4(it.percCofins));
                    w.chave(QStringLiteral("vCOFINS"), v2(cofins));
                    s.cofins += cofins;
                }
            }
        }
        // Reached by sales, supplementary and adjustment items; imports and entries or returns
        // have returned before this point.
        isencaoPisCofins(nnn, it);
        return true;
    }

    // Imports call this unconditionally, with a zero tax if need be, while sales call it only when
    // the item has an IPI amount.
    void ipi(const QString& nnn, const ItemNFe& it)
    {
        w.secao(QStringLiteral("IPI") + nnn);
        w.chave(QStringLiteral("cEnq"), QStringLiteral("999"));
        w.chave(QStringLiteral("CST"), QStringLiteral("99"));
        w.chave(QStringLiteral("vBC"), QLatin1Char(' ') + v4(it.valorMercadoria));
        w.chave(QStringLiteral("pIPI"), v4(it.percentualIpi));
        w.chave(QStringLiteral("vIPI"), v4(it.valorIpi));
    }

    // Only code 4 produces a section, for PIS and COFINS independently of each other; any other
    // code writes nothing.
    void isencaoPisCofins(const QString& nnn, const ItemNFe& it)
    {
        if (it.codPis == 4) {
            w.secao(QStringLiteral("PIS") + nnn);
            w.chave(QStringLiteral("CST"), QStringLiteral("04"));
        }
        if (it.codCofins == 4) {
            w.secao(QStringLiteral("COFINS") + nnn);
            w.chave(QStringLiteral("CST"), QStringLiteral("04"));
        }
    }

    // The last item stands for the whole document when the totals layout and the payment rule are
    // chosen. With no items the text is empty and matches neither test.
    QString ultimoCfop() const { return d.itens.isEmpty() ? QString() : d.itens.last().cfop.trimmed(); }

    // Writes the totals from the note's own stored values; only approximate taxes, exempted ICMS,
    // the poverty fund, PIS and COFINS come from the sums made by item().
    void total()
    {
        const NotaNFe& n = d.nota;
        // Substitution tax joins the approximate taxes only if the note really has that value. The
        // sum is rounded here, whereas adicionais() uses it unrounded.
        const double tributos = ArredondaNFe(s.tributos + (n.temValorSt ? n.valorSt : 0));
        w.secao(QStringLiteral("Total"));
        // An import has its own set of keys, including zero import duty and PIS and COFINS
        // regardless of the setting, and returns without the substitution keys.
        if (ultimoCfop().startsWith(QLatin1Char('3'))) {
            w.chave(QStringLiteral("ValorProduto"), v4(n.valorMercadorias));
            w.chave(QStringLiteral("vTotTrib"), v4(tributos));
            if (s.desonerado > 0) w.chave(QStringLiteral("vICMSDeson"), v4(s.desonerado));
            w.chave(QStringLiteral("ValorNota"), v4(n.valorNota));
            w.chave(QStringLiteral("vFrete"), v4(n.valorFrete));
            w.chave(QStringLiteral("vOutro"), v4(n.valorOutrasDesp));
            w.chave(QStringLiteral("vDesc"), v4(n.valorDesconto));
            w.chave(QStringLiteral("vFCPUFDest"), v4(s.fcp));
            w.chave(QStringLiteral("vICMSUFDest"), v4(0));
            w.chave(QStringLiteral("vICMSUFRemet"), v4(0));
            if (n.valorIpi > 0) w.chave(QStringLiteral("vIPI"), v4(n.valorIpi));
            w.chave(QStringLiteral("vII"), v4(0));
            w.chave(QStringLiteral("vBC"), v4(n.baseCalcIcm));
            w.chave(QStringLiteral("vICMS"), v4(n.valorIcm));
            w.chave(QStringLiteral("vPIS"), v2(s.pis));
            w.chave(QStringLiteral("vCOFINS"), v2(s.cofins));
            return;
        }
        w.chave(QStringLiteral("ValorProduto"), v4(n.valorMercadorias));
        if (s.desonerado > 0) w.chave(QStringLiteral("vICMSDeson"), v4(s.desonerado));
        const auto quatro = [&](double bst, double st, double bc, double icms) {
            w.chave(QStringLiteral("BaseICMSSubstituicao"), v4(bst));
            w.chave(QStringLiteral("vST"), v4(st));
            w.chave(QStringLiteral("vBC"), v4(bc));
            w.chave(QStringLiteral("vICMS"), v4(icms));
        };
        // A normal note within the state shows real amounts in regimes 2 and 3 and zeros in regime
        // 1. A normal note to another state, or a return, shows the stored amounts in either
        // regime. In the remaining cases, such as an adjustment, the four keys are absent.
        if (o.finalidade == 1 && idDest == 1) {
            if (regime23())
                quatro(n.baseCalcSt, n.valorSt, n.baseCalcIcm, n.valorIcm);
            else
                quatro(0, 0, 0, 0);
        } else if ((o.finalidade == 1 && idDest == 2) || o.finalidade == 4) {
            quatro(n.baseCalcSt, n.valorSt, n.baseCalcIcm, n.valorIcm);
        }
        w.chave(QStringLiteral("vTotTrib"), v4(tributos));
        w.chave(QStringLiteral("ValorNota"), v4(n.valorNota));
        w.chave(QStringLiteral("vFrete"), v4(n.valorFrete));
        if (d.parametros.pisCofins) {
            w.chave(QStringLiteral("vPIS"), v2(s.pis));
            w.chave(QStringLiteral("vCOFINS"), v2(s.cofins));
        }
        w.chave(QStringLiteral("vOutro"), v4(n.valorOutrasDesp));
        w.chave(QStringLiteral("vDesc"), v4(n.valorDesconto));
        w.chave(QStringLiteral("vFCPUFDest"), v4(s.fcp));
        w.chave(QStringLiteral("vICMSUFDest"), v4(0));
        w.chave(QStringLiteral("vICMSUFRemet"), v4(0));
        if (o.destacarIcms) w.chave(QStringLiteral("vIPIDevol"), v4(n.valorIpi));
    }

    void transporte()
    {
        if (nfce()) {
            w.secao(QStringLiteral("Transportador"));
            w.chave(QStringLiteral("modFrete"), QStringLiteral("9"));
        }
        w.secao(QStringLiteral("Transportador"));
        w.chave(QStringLiteral("modFrete"), QString::number(o.frete));
        // Without a carrier the section ends at the freight mode, and the vehicle and volume data
        // are not written either, even if present.
        if (!d.transportadora) return;
        const TransportadoraNFe& t = *d.transportadora;
        w.chave(QStringLiteral("CNPJCPF"), t.cnpj.trimmed());
        w.chave(QStringLiteral("xNome"), TextoMonitor(t.nome));
        w.chave(QStringLiteral("IE"), t.ie.trimmed());
        w.chave(QStringLiteral("xEnder"),
                TextoMonitor(RetiraCaractere(QLatin1Char(','), t.logradouro) + QLatin1Char(' ') + t.numero.trimmed() + QLatin1Char(' ') +
                             t.bairro));
        w.chave(QStringLiteral("xMun"), TextoMonitor(t.cidade));
        w.chave(QStringLiteral("UF"), t.uf.trimmed());
        w.chave(QStringLiteral("vServ"), v4(0));
        w.chave(QStringLiteral("vBCRet"), v4(0));
        for (const char* k : {"CFOP", "cMunFG"}) w.chave(QString::fromLatin1(k), QString());
        // The vehicle (and the carrier's RNTC, which belongs to it) only when the transport row
        // names a plate: an empty plate is no vehicle.
        if (d.volume && !d.volume->placa.trimmed().isEmpty()) {
            w.chave(QStringLiteral("Placa"), d.volume->placa.trimmed().toUpper());
            w.chave(QStringLiteral("UFPlaca"), d.volume->ufPlaca.trimmed().toUpper());
            w.chave(QStringLiteral("RNTC"), t.rntc.trimmed());
        }
        // The quantity is cut to a whole number, so 0.5 counts as no volume.
        if (d.volume && int(d.volume->qtd) > 0) {
            const VolumeNFe& v = *d.volume;
            w.secao(QStringLiteral("Volume001"));
            w.chave(QStringLiteral("qvol"), v.quantidade);
            w.chave(QStringLiteral("esp"), TextoMonitor(v.especie));
            w.chave(QStringLiteral("Marca"), TextoMonitor(v.marca));
            w.chave(QStringLiteral("nVol"), v.numero.trimmed());
            w.chave(QStringLiteral("pesoB"), v.pesoBruto);
            w.chave(QStringLiteral("pesoL"), v.pesoLiquido);
        }
    }

    // Billing section plus one section per instalment; a note without instalments gets neither.
    void fatura()
    {
        if (d.parcelas.isEmpty()) return;
        double soma = 0;
        // The billed amount is the sum of the instalments, not the note's value: three of 100.00
        // give 300.00. With the discount fixed at zero, original and net amounts are equal.
        for (const ParcelaNFe& p : d.parcelas) soma += p.valor;
        w.secao(QStringLiteral("Fatura"));
        w.chave(QStringLiteral("nFat"), d.parcelas.first().docOriginal.trimmed());
        w.chave(QStringLiteral("vOrig"), v4(soma));
        w.chave(QStringLiteral("vDesc"), v2(0));
        w.chave(QStringLiteral("vLiq"), v4(soma));
        int n = 0;
        for (const ParcelaNFe& p : d.parcelas) {
            const QString num = tres(++n);
            w.secao(QStringLiteral("Duplicata") + num);
            w.chave(QStringLiteral("nDup"), num);
            w.chave(QStringLiteral("dVenc"), p.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
            w.chave(QStringLiteral("vDup"), v4(p.valor));
        }
    }

    // Payment code 90 means no payment; the other keys are written empty.
    void semPagamento()
    {
        w.secao(QStringLiteral("PAG001"));
        w.chave(QStringLiteral("tpag"), QStringLiteral("90"));
        for (const char* k : {"vPag", "CNPJ", "tBand", "cAut"}) w.chave(QString::fromLatin1(k), QString());
    }

    // One payment group. Card payments are not integrated with a card terminal here: the document
    // carries no card brand nor authorisation code (none is known to the program).
    void grupo(int n, const QString& tpag, double valor, bool cartao)
    {
        w.secao(QStringLiteral("PAG") + tres(n));
        w.chave(QStringLiteral("tpag"), tpag);
        w.chave(QStringLiteral("vPag"), v4(valor));
        // Name and value of this key switch together: a card gets tpIntegra=2, meaning not
        // integrated, and other forms get an empty CNPJ.
        w.chave(cartao ? QStringLiteral("tpIntegra") : QStringLiteral("CNPJ"), cartao ? QStringLiteral("2") : QString());
        w.chave(QStringLiteral("tBand"), QString());
        w.chave(QStringLiteral("cAut"), QString());
    }

    // The tests run from the strongest rule to the weakest. An entry has no payment whatever else
    // is set; only then does note mode matter, and within it references and highlighted 5949 or
    // 6949 operations rule out payment before the chosen form is looked at.
    void pagamento()
    {
        const NotaNFe& n = d.nota;
        if (o.entrada) return semPagamento();
        if (!o.modoNota) {
            grupo(1, n.condicaoPagto.toUpper().contains(QLatin1String("CART")) ? QStringLiteral("03") : QStringLiteral("01"), n.valorNota, false);
            return;
        }
        if (!d.chavesReferenciadas.isEmpty()) return semPagamento();
        if (o.destacarIcms && cfop5949(ultimoCfop())) return semPagamento();
        switch (o.formaPagamento) {
        case FormaPagamentoNFe::CartaoCredito: return grupo(1, QStringLiteral("03"), n.valorNota, true);
        case FormaPagamentoNFe::CartaoDebito: return grupo(1, QStringLiteral("04"), n.valorNota, true);
        case FormaPagamentoNFe::CreditoLoja: return grupo(1, QStringLiteral("05"), n.valorNota, false);
        // The counter advances only for amounts above zero, so the sections stay numbered without
        // gaps: no cash, 50 on credit card and 20 by cheque give PAG001 with code 03 and PAG002
        // with code 02.
        case FormaPagamentoNFe::MaisFormas: {
            int k = 0;
            const TotaisPagamentoNFe& t = o.totais;
            if (t.dinheiro > 0) grupo(++k, QStringLiteral("01"), t.dinheiro, false);
            if (t.cartaoCredito > 0) grupo(++k, QStringLiteral("03"), t.cartaoCredito, true);
            if (t.cartaoDebito > 0) grupo(++k, QStringLiteral("04"), t.cartaoDebito, true);
            if (t.cheque > 0) grupo(++k, QStringLiteral("02"), t.cheque, false);
            if (t.crediario > 0) grupo(++k, QStringLiteral("05"), t.crediario, false);
            return;
        }
        default: return grupo(1, QStringLiteral("01"), n.valorNota, false);
        }
    }

    // Builds the note's complementary text: the approximate tax sentence first, when there is tax
    // to state, then in note mode the movement's remarks.
    void adicionais()
    {
        const NotaNFe& n = d.nota;
        QString texto;
        const double tributos = s.tributos + (n.temValorSt ? n.valorSt : 0);
        if (tributos > 0) {
            const double liquido = n.valorMercadorias - n.valorDesconto;
            // The percentage is taken over goods less discount: 38 of tax on 1000 - 50 = 950 gives
            // 4.0000%. A net value of zero shows 0 instead of dividing by it.
            texto = QStringLiteral(" VALOR APROXIMADO DOS TRIBUTOS R$ ") + v4(tributos) + QLatin1Char(' ') +
                    v4(liquido != 0 ? tributos / liquido * 100.0 : 0) + QStringLiteral("% - Fonte IBPT - ");
        }
        if (o.modoNota)
            for (const QString& l : d.movimento.observacao) texto += QLatin1Char(' ') + l;
        w.secao(QStringLiteral("DadosAdicionais"));
        // TextoMonitor() also removes the leading blank that both parts of the text start with.
        w.chave(QStringLiteral("Complemento"), TextoMonitor(texto));
        if (o.finalidade == 3) w.chave(QStringLiteral("infAdFisco"), TextoMonitor(o.textoAjuste));
        if (o.modoNota)
            for (const CupomNFe& c : d.cupons) {
                // These are plain lines without a key, placed right after the complementary data,
                // so their position in the list is all that ties them to it.
                w.solta(QStringLiteral("Cupom fiscal vinculado"));
                w.solta(QStringLiteral("Tipo ECF"));
                w.solta(QStringLiteral("Modelo 2D"));
                w.solta(TextoMonitor(QStringLiteral("ECF ") + c.ecf.trimmed()));
                w.solta(TextoMonitor(QStringLiteral("N.Cupom ") + c.coo.trimmed()));
            }
    }

    // Fills the labelled totals returned beside the document. It looks only at the chosen payment
    // form, so amounts are reported even when pagamento() wrote the no-payment section. Form Outra
    // reports nothing, and MaisFormas lists only amounts above zero.
    void totaisPagamento()
    {
        const double nota = d.nota.valorNota;
        auto &t = r.totaisPagamento;
        switch (o.formaPagamento) {
        case FormaPagamentoNFe::Dinheiro: t << qMakePair(QStringLiteral("TOTAL_DINHEIRO"), nota); break;
        case FormaPagamentoNFe::Cheque: t << qMakePair(QStringLiteral("TOTAL_CHEQUE"), nota); break;
        case FormaPagamentoNFe::CartaoCredito: t << qMakePair(QStringLiteral("TOTAL_CARTAO_C"), nota); break;
        case FormaPagamentoNFe::CartaoDebito: t << qMakePair(QStringLiteral("TOTAL_CARTAO_D"), nota); break;
        case FormaPagamentoNFe::CreditoLoja: t << qMakePair(QStringLiteral("TOTAL_CREDIARIO"), nota); break;
        case FormaPagamentoNFe::MaisFormas: {
            const TotaisPagamentoNFe& p = o.totais;
            if (p.dinheiro > 0) t << qMakePair(QStringLiteral("TOTAL_DINHEIRO"), p.dinheiro);
            if (p.cartaoCredito > 0) t << qMakePair(QStringLiteral("TOTAL_CARTAO_C"), p.cartaoCredito);
            if (p.cartaoDebito > 0) t << qMakePair(QStringLiteral("TOTAL_CARTAO_D"), p.cartaoDebito);
            if (p.cheque > 0) t << qMakePair(QStringLiteral("TOTAL_CHEQUE"), p.cheque);
            if (p.crediario > 0) t << qMakePair(QStringLiteral("TOTAL_CREDIARIO"), p.crediario);
            break;
        }
        case FormaPagamentoNFe::Outra: break;
        }
    }
};

} // namespace

// Makes free text fit for a single key=value line. Remaining carriage returns, line feeds and tabs
// each become a blank, so "Rua A\nFundos" turns into "Rua A Fundos". Trimming comes last so that
// blanks made from breaks at either end disappear too.
QString TextoMonitor(const QString& texto)
{
    QString t = TiraAcentosSimbolos(texto);
    for (QChar& c : t)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return t.trimmed();
}

// Both keys are always written. A state without a numeric code leaves cUF empty, and the city code
// keeps only its digits.
void LocalEmissaoNFe(const EmitenteNFe& e, QStringList& linhas)
{
    const int uf = nfe::UFParaCUF(e.uf.trimmed().toUpper());
    linhas << QStringLiteral("cUF=") + (uf > 0 ? QString::number(uf) : QString());
    linhas << QStringLiteral("CidadeCod=") + SoNumeros(e.codIbge);
}

// Eleven digits after removing punctuation mean a person's CPF; any other length, including none,
// goes under CNPJ.
void DocumentoDestinatarioNFe(const QString& cpfCnpj, QStringList& linhas)
{
    const QString digitos = SoNumeros(cpfCnpj);
    linhas << (digitos.size() == 11 ? QStringLiteral("CPF=") : QStringLiteral("CNPJ=")) + digitos;
}

// Appends the issuer section to linhas. With segue set, a missing city code becomes a warning in r
// and the section is completed without that key; otherwise it is an error. On false the lines
// written so far remain in linhas, so the caller must discard them.
bool SecaoEmitenteNFe(const EmitenteNFe& e, int crt, const QString& semIbge, QStringList& linhas, ComposicaoNFe& r, bool segue)
{
    const auto chave = [&linhas](const char* k, const QString& v) { linhas << QLatin1String(k) + QLatin1Char('=') + v; };
    linhas << QStringLiteral("[Emitente]");
    chave("CNPJ", e.cnpj.trimmed());
    chave("IE", e.ie.trimmed());
    chave("Razao", TextoMonitor(e.razao));
    chave("Fantasia", TextoMonitor(e.fantasia));
    chave("Fone", e.telefone.trimmed());
    chave("CEP", e.cep.trimmed());
    chave("Logradouro", TextoMonitor(RetiraCaractere(QLatin1Char(','), e.endereco)));
    chave("Numero", e.numero.trimmed());
    chave("Complemento", TextoMonitor(e.complemento));
    chave("Bairro", TextoMonitor(e.bairro));
    const QString codigo = e.codIbge.trimmed();
    // A stored "0" counts as missing, just like an empty code.
    if (codigo.isEmpty() || codigo == QLatin1String("0")) {
        if (!segue) {
            r.erro = semIbge;
            return false;
        }
        r.avisos << semIbge;
    } else {
        chave("CidadeCod", codigo);
    }
    chave("Cidade", TextoMonitor(e.cidade));
    chave("UF", e.uf.trimmed());
    chave("PaisCod", QStringLiteral("1058"));
    chave("Pais", QStringLiteral("BRASIL"));
    chave("CRT", QString::number(crt));
    return true;
}

// Appends the name and address keys of a domestic recipient to the section the caller has opened.
// A missing street number is an error, after which linhas holds an incomplete section; a missing
// city code is only a warning.
bool EnderecoDestinatarioNFe(const NotaNFe& n, const BuscaCodigoIbge& ibge, QStringList& linhas, ComposicaoNFe& r)
{
    const auto chave = [&linhas](const char* k, const QString& v) { linhas << QLatin1String(k) + QLatin1Char('=') + v; };
    chave("NomeRazao", TextoMonitor(n.razaoSocial));
    chave("Fone", n.telefone.trimmed());
    chave("CEP", n.cep.trimmed());
    chave("Logradouro", TextoMonitor(RetiraCaractere(QLatin1Char(','), n.endereco)));
    if (n.numeroRua.trimmed().isEmpty()) {
        r.erro = MensagensNFe::ClienteSemNumero;
        return false;
    }
    chave("Numero", n.numeroRua.trimmed());
    chave("Complemento", TextoMonitor(n.complemento));
    chave("Bairro", TextoMonitor(n.bairro));
    QString codigo = n.codigoIbge.trimmed();
    if (codigo.isEmpty() || codigo == QLatin1String("0")) {
        r.avisos << MensagensNFe::DestinatarioSemIbge;
        // The lookup may be unset, hence the test before calling it. It receives the city name
        // alone, without the state. The warning above is given even when the lookup finds a code.
        codigo = ibge ? ibge(TextoMonitor(n.cidade)).trimmed() : QString();
    }
    // If the lookup found nothing either, the key is left out rather than written empty.
    if (!codigo.isEmpty()) chave("CidadeCod", codigo);
    chave("Cidade", TextoMonitor(n.cidade));
    chave("UF", n.estado.trimmed());
    chave("IM", QString());
    chave("PaisCod", QStringLiteral("1058"));
    chave("Pais", QStringLiteral("Brasil"));
    chave("Email", TextoMonitor(n.email));
    return true;
}

RateioItensNFe RateioDaNota(const DadosNFe& d)
{
    const NotaNFe& n = d.nota;
    const MovimentoNFe& m = d.movimento;
    // Two sets of totals in the same order: goods, discount, freight, other expenses. The first is
    // the note's, the second the movement's, whose discount is passed as zero.
    return RateioItensNFe({n.valorMercadorias, n.valorDesconto, n.valorFrete, n.valorOutrasDesp},
                          {m.valorMercadorias, 0, m.valorFrete, m.valorOutrasDesp});
}

ComposicaoNFe ComponheDocumentoNFe(const DadosNFe& dados, const OpcoesNFe& opcoes, const BuscaCodigoIbge& buscaIbge)
{
    // The temporary object lives until compoe() has returned its result by value, so the
    // references it holds to the arguments are valid throughout.
    return Compositor(dados, opcoes, buscaIbge).compoe();
}
