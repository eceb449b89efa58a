/*
 * Turns a concluded sale into an NFC-e and records what became of it. GerarNFCe reads the issuer,
 * customer, lines and movement through dmECF2, fills one document in the engine's list, writes the
 * totals to the database, then signs the document and builds its XML. EnviaNFCe sends that same
 * list and stores key, file, status and XML on the fiscal note, so it has to follow GerarNFCe on
 * the same engine. MarcaNFCePendente records the pending state without a send, and
 * ConsultaStatusServico only queries the service and writes nothing.
 */
#include "pos/NFCeECF.h"

#include "fiscal/ecf/dmECF.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/RateioNFe.h"
#include "fiscal/nfe/config/Configuracoes.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "pos/dmECF2.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace Ecf {

using namespace nfe;

namespace {

QString campo(DataSet* ds, const char* nome) { return ds->FieldByName(QLatin1String(nome)).AsString().trimmed(); }
Currency valor(DataSet* ds, const char* nome) { return ds->FieldByName(QLatin1String(nome)).AsCurrency(); }

// Spaces around the number are accepted, but an empty or non-numeric text throws a plain
// runtime_error, not ComposicaoInterrompida. It serves the values the document cannot do without:
// the sale's number and the issuer's postal code.
int inteiroDe(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) throw std::runtime_error(QStringLiteral("\"%1\" não é um valor inteiro válido.").arg(texto).toStdString());
    return n;
}

// A code that is not in the table, an empty one included, gives csosnVazio instead of an error.
TCSOSN csosnDe(const QString& cst)
{
    static const QHash<QString, TCSOSN> tabela = {
        {QStringLiteral("101"), TCSOSN::csosn101}, {QStringLiteral("102"), TCSOSN::csosn102}, {QStringLiteral("201"), TCSOSN::csosn201},
        {QStringLiteral("202"), TCSOSN::csosn202}, {QStringLiteral("500"), TCSOSN::csosn500}, {QStringLiteral("900"), TCSOSN::csosn900}};
    return tabela.value(cst.trimmed(), TCSOSN::csosnVazio);
}

// Ties a payment field of the closing to its form of payment in the document and its column in
// ENS_NOTAFISCAL. The member pointer lets the composition both read the amount and set it to zero
// in the caller's structure.
struct Pagamento {
    Currency PagamentoNFCe::*campo;
    TFormaPagamento forma;
    const char* coluna;
    bool cartao;
};
// The order matters: each payment group takes the first kind here that still has an amount. The
// column names go straight into the text of an UPDATE, so they must remain constants of the
// program.
const Pagamento kPagamentos[] = {
    {&PagamentoNFCe::dinheiro, TFormaPagamento::fpDinheiro, "TOTAL_DINHEIRO", false},
    {&PagamentoNFCe::cheque, TFormaPagamento::fpCheque, "TOTAL_CHEQUE", false},
    {&PagamentoNFCe::cartao, TFormaPagamento::fpCartaoCredito, "TOTAL_CARTAO_C", true},
    {&PagamentoNFCe::cartaoDebito, TFormaPagamento::fpCartaoDebito, "TOTAL_CARTAO_D", true},
    {&PagamentoNFCe::crediario, TFormaPagamento::fpCreditoLoja, "TOTAL_CREDIARIO", false},
};

} // namespace

QString MensagemServicoOffLine()
{
    return QStringLiteral("Serviço mudado para forma de emissão Off-Line,**** A T E N Ç Ã O **** Você tem 24 úteis para fazer a "
                          "transmissão deste documento para SEFAZ, verifique no retaguarda");
}

// The list of `motor` should be empty on entry, since signing covers the whole list and EnviaNFCe
// reads only its first document. The checks that throw ComposicaoInterrompida come before `pag` is
// changed and before the transaction, so after one of them the closing's amounts and the database
// are as they were.
void GerarNFCe(TFisNFe& motor, const VendaNFCe& venda, PagamentoNFCe& pag, int formaEmissao, int ambiente, int formaEmissaoTela,
               const CartaoNFCe& cartao)
{
    const QVariantMap emitente = ConfiguracaoEmitente();
    const auto doEmitente = [&emitente](const char* coluna) { return emitente.value(QLatin1String(coluna)).toString().trimmed(); };
    dmECF2->AbreCliente(venda.idCliFor);
    DataSet* cli = dmECF2->cdsVW_CLIFOR;

    NotaFiscal& nota = motor.NotasFiscais.Add();
    TNFe& nfe = nota.NFe;
    TIde& ide = nfe.ide;
    // The movement id is the document's numeric code; one the authority refuses (equal to the
    // number, a repeated or sequential pattern, more than 8 digits) gives way to a drawn code.
    const int numero = inteiroDe(venda.numero);
    // The remainder keeps the last eight digits of the movement id: 123456789 gives 23456789.
    const int codigo = venda.idMovimento % 100000000;
    ide.cNF = ValidarCodigoDFe(codigo, numero) ? codigo : 0;
    ide.natOp = QStringLiteral("VENDA");
    ide.indPag = TIndicadorPagamento::ipVista;
    ide.modelo = 65;
    ide.serie = 1;
    ide.nNF = numero;
    const TDateTime agora = DataHoraDeQDateTime(QDateTime::currentDateTime());
    ide.dEmi = agora;
    ide.dSaiEnt = agora;
    ide.tpNF = TTipoNF::tnSaida;
    // The position in the settings file is cast to the enumeration only when it is within its
    // range; with any other value, such as -1 for nothing chosen, tpEmis keeps its default. The
    // environment below works alike: only 0 and 1 change it.
    if (formaEmissao >= 0 && formaEmissao <= int(TTipoEmissao::teOffLine)) ide.tpEmis = TTipoEmissao(formaEmissao);
    if (ambiente == 0) ide.tpAmb = TTipoAmbiente::taProducao;
    if (ambiente == 1) ide.tpAmb = TTipoAmbiente::taHomologacao;
    ide.cUF = UFParaCUF(doEmitente("ESTADO"));
    ide.cMunFG = doEmitente("CODIBGE").toInt();
    ide.finNFe = TFinalidadeEmissao::fnNormal;
    ide.tpImp = TTipoImpressao::tiNFCe;
    ide.indFinal = TConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TPresencaComprador::pcPresencial;
    // The contingency fields depend on the choice made in the NFC-e form, whereas tpEmis above
    // came from the settings file; the two arrive as separate arguments.
    if (formaEmissaoTela == int(TTipoEmissao::teOffLine)) {
        ide.dhCont = EncodeDate(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day());
        ide.xJust = QStringLiteral("Sistema fora do ar");
    }

    TEmit& e = nfe.Emit;
    e.CNPJCPF = doEmitente("CNPJ");
    e.IE = doEmitente("INSCRICAO");
    e.xNome = doEmitente("RAZAO");
    e.xFant = doEmitente("NOMEFANTASIA");
    e.enderEmit.fone = doEmitente("TELEFONE");
    // The punctuation has to go before the conversion: "01310-100" becomes 1310100. An issuer
    // without a postal code stops the composition here with the exception of inteiroDe.
    e.enderEmit.CEP = inteiroDe(SoNumeros(doEmitente("CEP")));
    e.enderEmit.xLgr = doEmitente("ENDERECO");
    e.enderEmit.nro = doEmitente("NUMERO");
    e.enderEmit.xCpl = doEmitente("COMPLEMENTO");
    e.enderEmit.xBairro = doEmitente("BAIRRO");
    e.enderEmit.cMun = doEmitente("CODIBGE").toInt();
    e.enderEmit.xMun = doEmitente("CIDADE");
    e.enderEmit.UF = doEmitente("ESTADO");
    e.enderEmit.cPais = 1058;
    e.enderEmit.xPais = QStringLiteral("BRASIL");
    const ValorParametro crt = PegaParametro(QStringLiteral("ES_NFE_CRT"));
    // Only 2 and 3 are told apart; any other setting is issued as crtSimplesNacional.
    e.CRT = crt.Igual(2) ? TCRT::crtSimplesExcessoReceita : crt.Igual(3) ? TCRT::crtRegimeNormal : TCRT::crtSimplesNacional;

    // A consumer who gave no CPF/CNPJ (the walk-in customer) goes without a recipient group: a
    // recipient without a document is not a valid one. Identified, the address must be complete.
    const QString documento = cli->IsEmpty() ? QString() : SoNumeros(campo(cli, "CPFCNPJ"));
    if (!documento.isEmpty()) {
        TDest& d = nfe.dest;
        // Unlike the issuer's code, this one is converted without an exception: a blank or
        // unreadable postal code becomes 0, and the test below turns it into a message for the
        // operator.
        const int cep = SoNumeros(campo(cli, "CEP")).toInt();
        if (cep < 1) throw ComposicaoInterrompida(QStringLiteral("Cliente esta sem a informação do CEP"));
        d.CNPJCPF = documento;
        d.xNome = venda.nomeCliente;
        d.indIEDest = TIndicadorIEDest::inNaoContribuinte;
        d.enderDest.fone = campo(cli, "TELEFONE");
        d.enderDest.CEP = cep;
        d.enderDest.xLgr = campo(cli, "ENDERECO");
        d.enderDest.nro = campo(cli, "NUMERORUA");
        d.enderDest.xCpl = campo(cli, "COMPLEMENTO");
        d.enderDest.xBairro = campo(cli, "BAIRRO");
        d.enderDest.cMun = campo(cli, "CODIGO_IBGE").toInt();
        d.enderDest.xMun = campo(cli, "CIDADE");
        d.enderDest.UF = campo(cli, "ESTADO");
        d.enderDest.cPais = 1058;
        d.enderDest.xPais = QStringLiteral("BRASIL");
    }

    // The NCM code type is checked before the lines are opened because the query takes it as a
    // parameter. The CEST type is demanded only after that, and only when the sale has lines.
    const int tipoNcm = PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro(0);
    if (tipoNcm <= 0) throw ComposicaoInterrompida(QStringLiteral("Paramentro de NCM não configurado"));
    const int tipoCest = PegaParametro(QStringLiteral("ES_CODIGO_CEST")).Inteiro(0);
    dmECF2->AbreItensNF(venda.idMovimento, tipoNcm, tipoCest);
    DataSet* it = dmECF2->cdsItensNF;
    const int linhas = it->RecordCount();
    if (linhas > 0 && tipoCest <= 0) throw ComposicaoInterrompida(QStringLiteral("Informe um tipo de código CEST"));
    // The note's discount (the amount of a value discount, the lines' sum of a percentage one), in
    // cents, shared over the lines in the proportion of their own discounts: the lines always add
    // up to the note's discount.
    double descontosLinhas = 0;
    for (it->First(); !it->Eof(); it->Next()) descontosLinhas += valor(it, "DESCONTO").toDouble();
    // With type 0, a discount of 10.00 over lines that carry 6.00 and 2.00 is shared as 7.50 and
    // 2.50; with any other type the note's discount is the lines' own 8.00. When no line carries a
    // discount the result is 0, whatever the closing holds, which also keeps a zero sum out of the
    // sharing.
    const double descontoNota =
        descontosLinhas > 0 ? ArredondaNFe(pag.tipoDesconto == 0 ? pag.desconto.toDouble() : descontosLinhas) : 0.0;
    double descontoDado = 0;
    Currency somaDescontos;
    int n = 0;
    for (it->First(); !it->Eof(); it->Next()) {
        ++n;
        TDetCollectionItem& item = nfe.det.New();
        TProd& p = item.Prod;
        p.nItem = n;
        p.cProd = campo(it, "ID_MERCADORIA");
        p.cEAN = QStringLiteral("SEM GTIN");
        p.xProd = campo(it, "NOMEMERCADORIA");
        const QString ncm = campo(it, "NCMMERCADORIA");
        p.NCM = ncm.isEmpty() ? campo(it, "NCMGRUPO") : ncm;
        p.SetCFOP(campo(it, "CFOP"));
        p.uCom = campo(it, "UNIDADE");
        const double quantidade = it->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat();
        const double unitario = it->FieldByName(QStringLiteral("VALORMERCADORIA")).AsFloat();
        p.qCom = Currency::deDouble(quantidade);
        p.vUnCom = unitario;
        // This is a running sum, not the line's own discount: from the first discounted line on,
        // every line takes price times quantity. With discounts 0, 2.00 and 0, the first line uses
        // VALORTOTAL and the other two the product.
        somaDescontos += valor(it, "DESCONTO");
        if (somaDescontos > Currency()) {
            p.vProd = valor(it, "VALORMERCADORIA") * quantidade;
        } else {
            p.vProd = valor(it, "VALORTOTAL");
            p.vDesc = valor(it, "DESCONTOUNITARIO");
        }
        // Replaces whatever discount was set above, on every line. The last line is flagged and
        // descontoDado is carried from call to call, so that the cents lost in rounding can be
        // settled at the end.
        if (descontoNota > 0)
            p.vDesc = Currency::deDouble(
                ParteDescontoNFe(descontoNota, descontosLinhas, valor(it, "DESCONTO").toDouble(), n == linhas, descontoDado));
        p.cEANTrib = QStringLiteral("SEM GTIN");
        p.uTrib = p.uCom;
        p.qTrib = p.qCom;
        p.vUnTrib = unitario;
        // The whole surcharge goes on the last line: 5.00 over three lines gives 0, 0 and 5.00.
        // The lines' vOutro must add up to the vOutro of the totals, which is set to the same
        // amount below.
        p.vOutro = n == linhas && pag.acrescimo > Currency() ? pag.acrescimo : Currency();
        p.vFrete = Currency();
        p.vSeg = Currency();
        const QString cest = campo(it, "CESTMERCADORIA");
        p.CEST = cest.isEmpty() ? campo(it, "CESTGRUPO") : cest;
        item.Imposto.vTotTrib = Currency();
        item.Imposto.ICMS.orig = TOrigemMercadoria::oeNacional;
        item.Imposto.ICMS.modBC = TModalidadeBC::dbiValorOperacao;
        item.Imposto.ICMS.CSOSN = csosnDe(campo(it, "CST"));
    }

    dmECF2->AbreMovimento(venda.idMovimento);
    DataSet* mov = dmECF2->cdsENS_MOVIMENTO;
    // A negative surcharge counts as zero, here as on the last line, so it can never lower the
    // note total.
    const Currency acrescimo = pag.acrescimo > Currency() ? pag.acrescimo : Currency();
    const Currency valorNota = valor(mov, "VALORNOTA") + acrescimo;
    TICMSTot& t = nfe.total.ICMSTot;
    t.vProd = valor(mov, "VALORMERCADORIAS");
    t.vDesc = Currency::deDouble(descontoNota);
    t.vNF = valorNota;
    t.vOutro = acrescimo;
    nfe.transp.modFrete = TModalidadeFrete::mfSemFrete;

    // The payment groups; the amounts are written with the note total in one transaction.
    QList<QPair<QString, Currency>> totais;
    // `formas` is one less than the number of groups: 1 gives two groups. With cash 50.00 and
    // debit card 30.00, the first group takes the cash and sets it to zero, and the second passes
    // over it and takes the card. A value outside 0 to 4 gives no group.
    for (int g = 0; g <= pag.formas && pag.formas <= 4; ++g) {
        TpagCollectionItem& grupo = nfe.pag.New();
        for (const Pagamento& k : kPagamentos) {
            Currency& v = pag.*(k.campo);
            if (v <= Currency()) continue;
            grupo.tPag = k.forma;
            // Cash: what the customer handed over plus the surcharge added at the conclusion; the
            // change goes in its own field (amounts paid less the change = the note total).
            grupo.vPag = k.forma == TFormaPagamento::fpDinheiro ? v + acrescimo : v;
            if (k.cartao) {
                grupo.tpIntegra = TTipoIntegracao::tiPagNaoIntegrado;
                grupo.CNPJ = SoNumeros(cartao.cnpjCredenciadora);
                grupo.tBand = TBandeiraCartao::bcOutros;
                grupo.cAut = cartao.autorizacao.trimmed();
            }
            // Keeps the amount as it went into the group, so TOTAL_DINHEIRO includes the
            // surcharge. It must be taken before the next line, as `v` refers to the closing's own
            // field and the zero reaches the caller.
            totais.append({QString::fromLatin1(k.coluna), grupo.vPag});
            v = Currency();
            break;
        }
    }
    nfe.pag.vTroco = pag.troco;
    nfe.infAdic.infCpl.clear();
    nfe.infAdic.infAdFisco.clear();

    {
        Transacao tr(dmSYS->SQLConn);
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = ? WHERE ID_MOVIMENTO = ?"),
                       {valorNota.paraTextoSql(2), venda.idMovimento});
        // A column name cannot be a bound parameter, so it is placed in the text from kPagamentos,
        // while the amount and the id are bound.
        for (const auto& [coluna, v] : totais)
            dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET %1 = ? WHERE ID_MOVIMENTO = ?").arg(coluna),
                           {v.paraTextoSql(2), venda.idMovimento});
        tr.commit();
    }
    // Signing comes last because the signature covers the document's contents: a field changed
    // after it would make the signature invalid. The totals are already committed, so an exception
    // here does not undo them.
    motor.NotasFiscais.AssinaTodas();
    motor.NotasFiscais.GeraXmlTodas();
}

// A failure of the send is not thrown but returned in the result, so that the outcome is recorded
// either way. An exception from the recording itself does reach the caller.
ResultadoEnvio EnviaNFCe(TFisNFe& motor, int idMovimento, const std::function<QString()>& formaEmissao)
{
    ResultadoEnvio r;
    try {
        // Printing waits for the outcome to be recorded: a printer problem must not turn an
        // authorised NFC-e into a failed one.
        motor.Envia(QStringLiteral("1"), false, true, false);
    } catch (const std::exception& e) {
        r.falhou = true;
        r.erro = MensagemDe(e);
    }
    auto& env = motor.WebServices().Enviar;
    r.resposta = env.RetWS;
    r.respostaCompleta = env.RetornoWS;
    QString xml;
    if (motor.NotasFiscais.Count() > 0) {
        NotaFiscal& n = motor.NotasFiscais[0];
        // The Id of the document is "NFe" followed by the 44 digits of the access key; skipping
        // three characters leaves the key alone.
        r.chave = n.NFe.infNFe.ID.mid(3, 44);
        r.arquivo = n.NomeArq.isEmpty() ? n.CalcularNomeArquivoCompleto() : n.NomeArq;
        xml = n.XMLOriginal;
        // The document's own answer takes precedence over that of the batch: a batch processed
        // with 104 whose note has 100 counts as 100. When the note has no status, as when the
        // whole batch is refused, the batch's code and reason are used.
        r.cStat = n.cStat() > 0 ? n.cStat() : env.cStat;
        r.xMotivo = n.cStat() > 0 ? n.Msg() : env.xMotivo;
    }
    // After an exception, a status already held by the engine must not pass for the result of this
    // send; with 0 the sale cannot be taken as authorised.
    if (r.falhou) {
        r.cStat = 0;
        r.xMotivo.clear();
    }
    r.autorizada = !r.falhou && r.cStat == 100;
    // The settings are read only for an authorised document. Authorised under a form of issue
    // other than "0", it is recorded as "N" although `autorizada` is true, so callers must not
    // take one for the other.
    r.status = r.autorizada && formaEmissao().trimmed() == QLatin1String("0") ? QStringLiteral("A") : QStringLiteral("N");
    const bool fecha = r.status == QLatin1String("A");
    r.dados << QString() << QStringLiteral("Envio NFCe")
            << QStringLiteral("tpAmb: ") + QString::number(env.TpAmb == TTipoAmbiente::taProducao ? 1 : 2)
            << QStringLiteral("verAplic: ") + env.verAplic << QStringLiteral("cStat: ") + QString::number(env.cStat)
            << QStringLiteral("cUF: ") + QString::number(env.cUF) << QStringLiteral("xMotivo: ") + env.xMotivo
            << QStringLiteral("Recibo: ") + env.Recibo;

    // Status and closing date change in one transaction, so that "A" always goes with a date and
    // "N" with none.
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CHAVE = ?, ARQUIVO = ?, STATUS_NFE_NFCE = ?, XML_ARQUIVO = ? "
                                  "WHERE ID_MOVIMENTO = ?"),
                   {r.chave, r.arquivo, r.status, xml, idMovimento});
    // A null date is bound, rather than the column left out, so that a closing date from before is
    // cleared when the outcome is "N".
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ?"),
                   {fecha ? QVariant(QDate::currentDate()) : QVariant(QMetaType(QMetaType::QDate)), idMovimento});
    t.commit();
    return r;
}

// Touches only the status and the closing date; the key, file and XML recorded by an earlier send
// stay on the note.
void MarcaNFCePendente(int idMovimento)
{
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET STATUS_NFE_NFCE = 'N' WHERE ID_MOVIMENTO = ?"), {idMovimento});
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = NULL WHERE ID_MOVIMENTO = ?"), {idMovimento});
    t.commit();
}

ResultadoStatus ConsultaStatusServico(TFisNFe& motor)
{
    auto& s = motor.WebServices().StatusServico;
    // A service that answers "stopped" (108, 109 ...) is an answer; only no answer is an error.
    if (!s.Executar() && s.cStat == 0) throw std::runtime_error(s.Msg.toStdString());
    ResultadoStatus r;
    r.cStat = s.cStat;
    r.xMotivo = s.xMotivo;
    r.emOperacao = s.cStat == 107;
    r.resposta = s.RetWS;
    r.respostaCompleta = s.RetornoWS;
    // A zero date means that none was received; its label is then listed with nothing after it.
    const auto dataHora = [](TDateTime d) { return d == 0 ? QString() : QDateTimeDe(d).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); };
    r.dados << QString() << QStringLiteral("Status Serviço")
            << QStringLiteral("tpAmb: ") + QString::number(s.TpAmb == TTipoAmbiente::taProducao ? 1 : 2)
            << QStringLiteral("verAplic: ") + s.verAplic << QStringLiteral("cStat: ") + QString::number(s.cStat)
            << QStringLiteral("xMotivo: ") + s.xMotivo << QStringLiteral("cUF: ") + QString::number(s.cUF)
            << QStringLiteral("dhRecbto: ") + dataHora(s.dhRecbto) << QStringLiteral("tMed: ") + QString::number(s.TMed)
            << QStringLiteral("dhRetorno: ") + dataHora(s.dhRetorno) << QStringLiteral("xObs: ") + s.xObs;
    return r;
}

} // namespace Ecf
