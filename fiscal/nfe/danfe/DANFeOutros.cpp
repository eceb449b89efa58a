// The simplified DANFE, the event printout and the number-voiding printout.
#include "fiscal/nfe/danfe/DANFeRL.h"

#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/danfe/Formatacao.h"
#include "fiscal/nfe/danfe/Quadros.h"
#include "fiscal/nfe/document/Utilitarios.h"
#include "platform/core/Espera.h"

namespace nfe::danfe {
namespace {

using Relatorio::Alinhamento;

QString familia(const TFisNFeDANFeRL& c) { return c.Fonte.Familia(); }

// Joins the address parts on one line with commas. The number is dropped when it is empty or "0",
// and complement and district when empty, so street "Rua A", number "0", district "Centro", town
// "Campinas", UF "SP" gives "Rua A, Centro, Campinas/ SP". Town and UF are appended without a
// check.
QString enderecoSimplificado(const TEndereco& a)
{
    QString t = a.xLgr;
    if (a.nro != QLatin1String("0") && !a.nro.isEmpty()) t += QStringLiteral(", ") + a.nro;
    if (!a.xCpl.isEmpty()) t += QStringLiteral(", ") + a.xCpl;
    if (!a.xBairro.isEmpty()) t += QStringLiteral(", ") + a.xBairro;
    return t + QStringLiteral(", ") + a.xMun + QStringLiteral("/ ") + a.UF;
}

// Street, number and complement only: the form sections print district, CEP, town and UF as fields
// of their own. Unlike the simplified address, the number is printed whatever it holds.
QString enderecoFormulario(const TEndereco& a)
{
    return a.xCpl.isEmpty() ? a.xLgr + QStringLiteral(", ") + a.nro : a.xLgr + QStringLiteral(", ") + a.nro + QLatin1Char(' ') + a.xCpl;
}

// Any value other than taProducao prints as homologation, so a document is shown as production
// only when it says so explicitly.
QString ambiente(TTipoAmbiente t)
{
    return t == TTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL");
}

// The clock is read when the text is built, that is while the definition is assembled. The user
// name follows the dash unchecked, so the caller tests that it is not empty first.
QString usuarioImpressao(const TFisDFeReport& c)
{
    return QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + Espera::agora().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
           + QStringLiteral(" - ") + c.Usuario;
}

// A section of labelled fields, two columns of label and value per line.
void campos(Pilha& p, const QString& titulo, const std::vector<std::pair<QString, QString>>& pares, const EstiloDANFE& e)
{
    // Fields go into a separate band that is stacked as one block, so the caller's next content
    // starts below the whole grid.
    p.espaco(2);
    p.texto(titulo, e.secao);
    p.regua(0.2);
    Relatorio::Banda b;
    Quadro q(b, e);
    // The grid is laid out in pixels at 96 per inch, while the stack and its bands measure in
    // millimetres: a stack 190 mm wide gives W of about 718. The height is turned back into
    // millimetres with px() below.
    const double W = p.largura() * 96 / 25.4;
    const double h = 26;
    for (size_t i = 0; i < pares.size(); ++i) {
        // Even indexes fall in the left column and odd ones in the right. Integer division gives
        // the row, so i = 3 lands at x = W / 2, y = 26.
        const double x = (i % 2) * W / 2;
        const double y = double(i / 2) * h;
        q.campo(x, y, W / 2, h, pares[i].first, pares[i].second);
    }
    // An odd count is rounded up to a full row: 5 pairs make 3 rows, 3 * 26 + 2 = 80 pixels. The
    // event printout places its barcode by this row height and the 2 pixels of slack, so change
    // them together.
    b.altura = px(double((pares.size() + 1) / 2) * h + 2);
    p.empilha(b);
}

// Styles shared by the event and voiding forms. Courier New is set one point smaller throughout.
// The bold option affects the field values alone; section titles are bold regardless.
EstiloDANFE estiloFormulario(const TFisNFeDANFeRL& c)
{
    EstiloDANFE e;
    const QString f = familia(c);
    const double menos = c.Fonte.Nome == TNomeFonte::nfCourierNew ? 1 : 0;
    e.titulo = fonte(f, 6 - menos);
    e.valor = fonte(f, 9 - menos, c.Fonte.Negrito);
    e.secao = fonte(f, 8 - menos, true);
    e.item = fonte(f, 7 - menos);
    e.info = fonte(f, 8 - menos);
    return e;
}

Relatorio::Definicao paginaA4(const TFisDFeReport& c, const QString& titulo)
{
    Relatorio::Definicao def;
    def.papel = Relatorio::Papel::a4Retrato();
    // Margins are adjusted on the paper already chosen, so the paper must be set first. Callers
    // work out their usable width from these margins afterwards.
    TDFeRelatorio::AjustarMargens(def.papel, c);
    def.titulo = titulo;
    def.criador = QStringLiteral("Corvane Software (Componente NF-e)");
    def.autor = QStringLiteral("Balcora - relatórios");
    return def;
}

// Footer with print time and user on the left and the system name on the right. The rule has to
// stay the first element added: the voiding printout keeps that one and replaces what follows it.
void rodapeUsuario(Relatorio::Definicao& def, const TFisNFeDANFeRL& c, const EstiloDANFE& e, double w)
{
    Relatorio::Banda& r = def.rodapePagina;
    r.altura = 6;
    r.linha({0, 0.5}, {w, 0.5});
    // Without a user the whole left text is left out, print time included.
    if (!c.Usuario.isEmpty()) r.texto({0, 1.5, w / 2, 4}, usuarioImpressao(c)).fonte = e.titulo;
    const QString sistema = !c.Sistema.isEmpty() ? c.Sistema : QStringLiteral("Balcora - Corvane Software");
    r.texto({w / 2, 1.5, w / 2, 4}, sistema).alinha(Alinhamento::Direita).fonte = e.titulo;
}

} // namespace

// ---- simplified DANFE --------------------------------------------------------------------------

Relatorio::Definicao TfrlDANFeRLSimplificado::Monta(TFisNFeDANFeRL& c, const TNFe& nfe, bool) const
{
    // Builds the label-sized DANFE in four parts: the title band, the column header, a detail row
    // per item and the closing summary. The first three texts are stacked with Pilha, which tracks
    // the height reached so far.
    Relatorio::Definicao def;
    def.papel.personalizado = QSizeF(90, 280);
    TDFeRelatorio::AjustarMargens(def.papel, c);
    def.titulo = QStringLiteral("NF-e: ") + FormatarMascara(double(nfe.ide.nNF), QStringLiteral("000,000,000"));
    def.criador = QStringLiteral("Corvane Software (Componente NF-e)");
    // The 90 repeats the paper width set above; changing one without the other would put the text
    // off the page or leave it too narrow.
    const double w = 90 - def.papel.margemEsquerda - def.papel.margemDireita;
    const QString f = familia(c);
    const Relatorio::Fonte normal = fonte(f, 7), negrito = fonte(f, 7, true), titulo = fonte(f, 9, true);
    // The Id is reduced to its digits, since it carries a letter prefix before the access key;
    // barcode and printed key both use this form.
    const QString chave = SoNumeros(nfe.infNFe.ID);

    Pilha p(w);
    p.texto(QStringLiteral("DANFE Simplificado da NF-e"), titulo, Alinhamento::Centro);
    // The barcode is drawn directly into the band and does not move the stack on. It starts 1 mm
    // below the current height and is 12 mm tall, so the 14 mm of space that follows clears it
    // with 1 mm to spare. A taller barcode needs a larger space.
    p.banda().codigoBarras({0, p.altura() + 1, w, 12}, Relatorio::TipoBarras::Code128, chave);
    p.espaco(14);
    p.texto(QStringLiteral("CHAVE DE ACESSO"), negrito, Alinhamento::Centro);
    p.texto(FormataChaveAcesso(chave), normal, Alinhamento::Centro);
    QString descricao = QStringLiteral("Protocolo de Autorização:");
    // The label follows the status only for normal and SCAN emission. Other emission types, and
    // statuses not listed here, keep the default label with its colon.
    if (nfe.ide.tpEmis == TTipoEmissao::teNormal || nfe.ide.tpEmis == TTipoEmissao::teSCAN) {
        const int s = nfe.procNFe.cStat;
        if (s == 100) descricao = QStringLiteral("Protocolo de Autorização");
        else if (s == 101 || s == 151 || s == 155) descricao = QStringLiteral("Protocolo de Homologação de Cancelamento");
        else if (s == 110) descricao = QStringLiteral("Protocolo de Denegação de Uso");
    }
    p.texto(descricao, negrito, Alinhamento::Centro);
    // A protocol text set on the component replaces the whole line: the conditional covers the
    // entire sum, so the receipt date is not added to it either.
    p.texto(!c.Protocolo.isEmpty() ? c.Protocolo : nfe.procNFe.nProt + QLatin1Char(' ') + FormatarDataHora(nfe.procNFe.dhRecbto), normal,
            Alinhamento::Centro);
    p.regua();
    QImage logo;
    // If the logo does not load, the block is skipped and the issuer's name moves up. The enlarged
    // logo gets px(108), about 28.6 mm, in place of 20 mm.
    if (TDFeRelatorio::CarregarLogo(logo, c.Logo)) p.imagem(logo, w, c.ExpandeLogoMarca ? px(108) : 20, Alinhamento::Centro);
    p.texto(c.TextoNomeEmitente(nfe.Emit.xNome, nfe.Emit.xFant), negrito);
    p.texto(enderecoSimplificado(nfe.Emit.enderEmit), normal);
    p.texto(QStringLiteral("CNPJ: ") + FormatarCNPJouCPF(nfe.Emit.CNPJCPF) + QStringLiteral(" IE: ") + nfe.Emit.IE, normal);
    p.regua();
    // The finished band has to be taken here, before p is started afresh for the column header.
    def.bandaTitulo = p.banda();
    // general data, recipient and the item titles head every page
    p = Pilha(w);
    // True for both security-form contingency types. It chooses the heading below and later
    // overrides the message in the recipient block; the remaining emission types are headed as
    // normal emission.
    const bool fs = nfe.ide.tpEmis == TTipoEmissao::teContingencia || nfe.ide.tpEmis == TTipoEmissao::teFSDA;
    p.par(fs ? QStringLiteral("CONTINGENCIA FS-DA") : QStringLiteral("EMISSÃO NORMAL"),
          QStringLiteral("0 - ENTRADA / 1 - SAÍDA  [") + (nfe.ide.tpNF == TTipoNF::tnSaida ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1Char(']'),
          negrito);
    p.texto(QStringLiteral("Número: ") + FormatarMascara(double(nfe.ide.nNF), QStringLiteral("000,000,000")) + QStringLiteral(" - Série: ")
                + FormatarMascara(double(nfe.ide.serie), QStringLiteral("000")),
            normal);
    p.texto(QStringLiteral("Emissão: ") + FormatarDataHora(nfe.ide.dEmi), normal);
    p.regua();
    p.texto(QStringLiteral("DESTINATÁRIO"), negrito);
    // The assignments below run from lowest to highest priority and the last one that applies
    // wins: homologation, then the status, then the contingency notice. Reordering them changes
    // what is printed. In homologation, status 100 leaves the homologation text in place, while
    // 101 replaces it with the cancellation.
    QString mensagem;
    if (nfe.ide.tpAmb == TTipoAmbiente::taHomologacao) mensagem = QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL");
    const int s = nfe.procNFe.cStat;
    if (s > 0) {
        // The component's cancelled flag counts only once the note has a status, because this test
        // sits inside s > 0. Any status not named here prints the reason text that came with it.
        if (c.Cancelada || s == 101 || s == 151 || s == 155) mensagem = QStringLiteral("NF-e CANCELADA");
        else if (s == 110) mensagem = QStringLiteral("NF-e DENEGADA");
        else if (s != 100) mensagem = nfe.procNFe.xMotivo;
    }
    if (fs) mensagem = QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos");
    p.texto(mensagem, negrito, Alinhamento::Centro);
    p.texto(nfe.dest.xNome, normal);
    p.texto(enderecoSimplificado(nfe.dest.enderDest), normal);
    p.texto(QStringLiteral("CPF/CNPJ: ") + FormatarCNPJouCPF(nfe.dest.CNPJCPF) + QStringLiteral(" IE: ") + nfe.dest.IE, normal);
    p.regua();
    // One flag picks both the column title and the code printed per item, so heading and values
    // cannot disagree.
    const bool simples = nfe.Emit.CRT == TCRT::crtSimplesNacional;
    p.texto(QStringLiteral("Item  Codigo  Descrição do Produto\nCfop  %1  Qtd  Und  V.Unit. (R$)  V.Item (R$)").arg(simples ? QStringLiteral("Csosn") : QStringLiteral("Cst")),
            negrito);
    def.cabecalhoColunas = p.banda();

    // items, two lines each
    auto tabela = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("I")});
    // The table carries just the row index; the two texts of each item live in this vector. It is
    // held by shared_ptr because the lambdas stored in the definition read it after this method
    // has returned.
    auto linhas = std::make_shared<std::vector<std::pair<QString, QString>>>();
    for (int i = 0; i < nfe.det.Count(); ++i) {
        const auto& d = nfe.det[i];
        QString desc = d.Prod.xProd;
        if (!d.infAdProd.isEmpty()) desc += QStringLiteral("\n\nInfAd: ") + d.infAdProd;
        // The origin is put directly in front of the tax code, with no space, so both read as a
        // single code.
        const QString cst = OrigemMercadoriaParaTexto(d.Imposto.ICMS.orig)
                            + (simples ? CSOSNParaTexto(d.Imposto.ICMS.CSOSN) : CSTICMSParaTexto(d.Imposto.ICMS.CST));
        linhas->push_back({FormatarMascara(double(i + 1), QStringLiteral("000")) + QLatin1Char(' ') + c.TextoCodigoProduto(d.Prod.cEAN, d.Prod.cProd)
                               + QLatin1Char(' ') + desc,
                           d.Prod.CFOP + QLatin1Char(' ') + cst + QLatin1Char(' ') + c.FormatarQuantidade(d.Prod.qCom.toDouble()) + QLatin1Char(' ')
                               + d.Prod.uCom + QLatin1Char(' ') + c.FormatarValorUnitario(d.Prod.vUnCom) + QLatin1Char(' ') + FormatarValor(d.Prod.vProd)});
        // Row i is added in the same pass that pushes linhas[i]. The lambdas index the vector with
        // this value unchecked, so the two must stay in step.
        tabela->acrescenta({i});
    }
    def.dados = tabela;
    // Finds the row height by laying out the same two texts in a scratch stack of the same width
    // and font. Long descriptions then get the lines they need.
    def.detalhe.alturaDe = [linhas, w, normal](const Relatorio::Contexto& ctx) {
        Pilha t(w);
        const auto& l = (*linhas)[size_t(ctx.valor(QStringLiteral("I")).toInt())];
        t.texto(l.first, normal);
        t.texto(l.second, normal, Alinhamento::Direita);
        return t.altura();
    };
    // Draws both texts as one wrapped block. Content, width and font have to match the measurement
    // above; text added here alone would not be counted in the row height.
    def.detalhe.expressao({0, 0, w, 40}, [linhas](const Relatorio::Contexto& ctx) {
        const auto& l = (*linhas)[size_t(ctx.valor(QStringLiteral("I")).toInt())];
        return l.first + QLatin1Char('\n') + l.second;
    }).quebra().fonte = normal;

    Pilha r(w);
    r.regua();
    r.par(QStringLiteral("Qtde Total de Itens"), QString::number(nfe.det.Count()), negrito);
    r.par(QStringLiteral("Valor Total"), FormatarValor(nfe.total.ICMSTot.vNF), negrito);
    if (c.ExibeCampoFatura) {
        // From layout 4.0 on, the block depends on the invoice number alone. In earlier layouts
        // the payment indicator chooses the heading, and "OUTROS" appears only with an invoice
        // number. If primeiro stays empty, the whole block is omitted.
        const bool v400 = nfe.infNFe.GetVersao() >= 4.0;
        const TFat& f = nfe.cobr.fat;
        QString primeiro;
        if (v400) primeiro = f.nFat.isEmpty() ? QString() : QStringLiteral("Fatura");
        else if (nfe.ide.indPag == TIndicadorPagamento::ipVista) primeiro = QStringLiteral("PAGAMENTO A VISTA");
        else if (nfe.ide.indPag == TIndicadorPagamento::ipPrazo) primeiro = QStringLiteral("PAGAMENTO A PRAZO");
        else if (!f.nFat.isEmpty()) primeiro = QStringLiteral("OUTROS");
        if (!primeiro.isEmpty()) {
            r.texto(QStringLiteral("FATURA"), negrito);
            r.texto(primeiro, normal);
            // A cash or term heading may come without an invoice number; then the amounts line is
            // left out.
            if (!f.nFat.isEmpty())
                r.texto(QStringLiteral("NÚMERO %1  Valor %2  Desconto %3  Valor Liquido %4").arg(f.nFat, FormatarValor(f.vOrig), FormatarValor(f.vDesc), FormatarValor(f.vLiq)),
                        normal);
        }
    }
    if (!nfe.cobr.dup.isEmpty()) {
        r.texto(QStringLiteral("DUPLICATAS"), negrito);
        r.texto(QStringLiteral("Nº DUPLICATA|VENC.|VALOR"), negrito);
        for (int i = 0; i < nfe.cobr.dup.Count(); ++i) {   // every instalment: none is left out
            const auto& d = nfe.cobr.dup[i];
            r.par(d.nDup + QStringLiteral("   ") + FormatarData(d.dVenc), FormatarValor(d.vDup), normal);
        }
    }
    const double vNF = nfe.total.ICMSTot.vNF.toDouble();
    // The guard avoids dividing by zero on a note without value, which prints 0 %. Taxes of 31.50
    // on a total of 150.00 give 21 %.
    const double perc = vNF > 0 ? nfe.total.ICMSTot.vTotTrib.toDouble() / vNF * 100 : 0;
    r.texto(QStringLiteral("Valor aprox. dos tributos: ") + FormatarValor(nfe.total.ICMSTot.vTotTrib) + QLatin1Char('(') + FormatarValor(perc)
                + QStringLiteral("%)(Fonte: IBPT)"),
            normal);
    def.resumo = r.banda();
    def.rodapePagina.altura = 1;
    def.rodapePagina.linha({0, 0.5}, {w, 0.5});
    return def;
}

// ---- event printout ----------------------------------------------------------------------------

Relatorio::Definicao TfrlDANFeEventoRLRetrato::Monta(const TFisNFeDANFeRL& c, const EventoImpresso& ev, const TNFe* nfe)
{
    // Builds the event page: the framed heading goes into the page header, the sections into the
    // title band and the correction text into the summary. A null nfe is accepted and leaves out
    // the issuer and recipient sections; the note's data then comes from the access key alone.
    Relatorio::Definicao def = paginaA4(c, QStringLiteral("Danfe Retrato "));
    const double w = def.papel.tamanhoMm().width() - def.papel.margemEsquerda - def.papel.margemDireita;
    const EstiloDANFE e = estiloFormulario(c);
    const QString tipo = ev.tpEvento;
    // This text doubles as the marker for an unlisted event: the test for conhecido compares
    // against it, so both must change together.
    QString titulo = QStringLiteral("NOME DO EVENTO");
    if (tipo == QLatin1String("110110")) titulo = QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA");
    else if (tipo == QLatin1String("110111")) titulo = QStringLiteral("CANCELAMENTO DE NF-E");
    else if (tipo == QLatin1String("210200")) titulo = QStringLiteral("CONFIRMAÇÃO DA OPERAÇÃO");
    else if (tipo == QLatin1String("210210")) titulo = QStringLiteral("CIÊNCIA DA EMISSÃO/OPERAÇÃO");
    else if (tipo == QLatin1String("210220")) titulo = QStringLiteral("DESCONHECIMENTO DA OPERAÇÃO");
    else if (tipo == QLatin1String("210240")) titulo = QStringLiteral("OPERAÇÃO NÃO REALIZADA");
    else if (tipo == QLatin1String("110140")) titulo = QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC");
    else if (tipo == QLatin1String("110112")) titulo = QStringLiteral("CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO");
    // Substitution cancellation has its own title but is deliberately laid out like an unlisted
    // event, with the three optional sections. By type: 110111 shows the justification only,
    // 110110 conditions and correction, 110140 the description only, and 110112 or an unlisted
    // code all three.
    const bool conhecido = titulo != QLatin1String("NOME DO EVENTO") && tipo != QLatin1String("110112");
    const bool cce = tipo == QLatin1String("110110"), epec = tipo == QLatin1String("110140");
    const bool justificativa = !conhecido || (!cce && !epec);
    const bool condUso = !conhecido || cce || epec;
    const bool correcao = !conhecido || cce;

    // header
    Pilha cab(w);
    QImage logo;
    const bool temLogo = TDFeRelatorio::CarregarLogo(logo, c.Logo);
    Relatorio::Banda topo;
    topo.altura = 24;
    topo.caixa({0, 0, w, 23});
    if (temLogo) topo.imagem({1, 1, px(84), 21}, logo);
    // With or without a logo the text area ends at the same right edge: 88 + 650 and 8 + 730 are
    // both 738 pixels.
    const double xt = temLogo ? px(88) : px(8);
    const double wt = temLogo ? px(650) : px(730);
    topo.texto({xt, 2, wt, 7}, titulo).negrito().tamanho(12).alinha(Alinhamento::Centro).familia(e.secao.familia);
    topo.texto({xt, 10, wt, 5}, QStringLiteral("Não possui valor fiscal. Simples representação do evento indicado abaixo.")).alinha(Alinhamento::Centro).fonte = e.info;
    topo.texto({xt, 15, wt, 5}, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA.")).alinha(Alinhamento::Centro).fonte = e.info;
    def.cabecalhoPagina = topo;

    Pilha p(w);
    // The fields below are cut from fixed positions of the 44-digit key: year at 2, month at 4,
    // model at 20, series at 22, number at 25. A key starting "352403" prints "03/24", and number
    // digits "000001234" print as "000.001.234". On an empty key mid() returns empty strings and
    // just the separators remain.
    const QString k = SoNumeros(ev.chNFe);
    campos(p, QStringLiteral("NOTA FISCAL ELETRÔNICA"),
           {{QStringLiteral("MODELO"), k.mid(20, 2)},
            {QStringLiteral("SÉRIE"), k.mid(22, 3)},
            {QStringLiteral("NÚMERO"), k.mid(25, 3) + QLatin1Char('.') + k.mid(28, 3) + QLatin1Char('.') + k.mid(31, 3)},
            {QStringLiteral("MÊS / ANO DA EMISSÃO"), k.mid(4, 2) + QLatin1Char('/') + k.mid(2, 2)},
            {QStringLiteral("CHAVE DE ACESSO"), FormataChaveAcesso(k)}},
           e);
    // The five fields above leave the right half of their last row free, and the barcode fills it.
    // The offset of 28 pixels is one row of 26 plus the grid's slack of 2, measured back from the
    // current height, so this must directly follow that section; a sixth field would lie under the
    // barcode. Keys of another length get no barcode.
    if (k.size() == 44) {
        p.banda().codigoBarras({w / 2 + 6, p.altura() - px(28) + 0.5, w / 2 - 12, px(26) - 1}, Relatorio::TipoBarras::Code128, k);
    }
    campos(p, titulo,
           {{QStringLiteral("ORGAO"), QString::number(ev.GetcOrgao())},
            {QStringLiteral("AMBIENTE"), ambiente(ev.tpAmb)},
            {QStringLiteral("DATA / HORA DO EVENTO"), FormatarDataHora(ev.dhEvento)},
            {QStringLiteral("EVENTO"), ev.GetTipoEventoTexto()},
            {QStringLiteral("DESCRIÇÃO DO EVENTO"), ev.GetDescEvento()},
            {QStringLiteral("SEQUÊNCIA DO EVENTO"), QString::number(ev.nSeqEvento)},
            {QStringLiteral("VERSÃO DO EVENTO"), ev.verEvento},
            {QStringLiteral("STATUS"), QString::number(ev.cStat) + QStringLiteral(" - ") + ev.xMotivo},
            {QStringLiteral("PROTOCOLO"), ev.nProt},
            {QStringLiteral("DATA / HORA DO REGISTRO"), FormatarDataHora(ev.dhRegEvento)}},
           e);
    if (justificativa) {
        p.espaco(2);
        p.texto(QStringLiteral("JUSTIFICATIVA"), e.secao);
        p.regua();
        QString just = ev.xJust;
        // For a substitution cancellation the key of the referenced note is added on its own line
        // under the reason.
        if (tipo == QLatin1String("110112")) just += QLatin1Char('\n') + ev.chNFeRef;
        p.texto(just.isEmpty() ? QStringLiteral(" ") : just, e.info);
    }
    if (nfe) {
        // Both parties go through one layout so that their sections stay alike. Nine fields take
        // five rows, with the last right-hand cell empty.
        auto parte = [&](const QString& secao, const QString& nome, const QString& doc, const TEndereco& a, const QString& ie) {
            campos(p, secao,
                   {{QStringLiteral("NOME / RAZÃO SOCIAL"), nome},
                    {QStringLiteral("CNPJ / CPF"), FormatarCNPJouCPF(doc)},
                    {QStringLiteral("ENDEREÇO"), enderecoFormulario(a)},
                    {QStringLiteral("BAIRRO / DISTRITO"), a.xBairro},
                    {QStringLiteral("CEP"), FormatarCEP(a.CEP)},
                    {QStringLiteral("MUNICÍPIO"), a.xMun},
                    {QStringLiteral("FONE / FAX"), FormatarFone(a.fone)},
                    {QStringLiteral("UF"), a.UF},
                    {QStringLiteral("INSCRIÇÃO ESTADUAL"), ie}},
                   e);
        };
        parte(QStringLiteral("EMITENTE"), nfe->Emit.xNome, nfe->Emit.CNPJCPF, nfe->Emit.enderEmit, nfe->Emit.IE);
        parte(QStringLiteral("DESTINATÁRIO / REMETENTE"), nfe->dest.xNome, nfe->dest.CNPJCPF, nfe->dest.enderDest, nfe->dest.IE);
    }
    if (condUso) {
        p.espaco(2);
        p.texto(epec ? QStringLiteral("DESCRIÇÃO") : QStringLiteral("CONDIÇÕES DE USO"), e.secao);
        p.regua();
        QString texto;
        // Semicolons become line breaks and a further break goes in before the first Roman clause:
        // "casos: I - a;II - b" prints as "casos:", "I - a" and "II - b" on three lines. The work
        // is done on a copy because ev is const.
        if (cce) {
            texto = QString(ev.xCondUso).replace(QLatin1Char(';'), QLatin1Char('\n'));
            texto.replace(QStringLiteral(": I"), QStringLiteral(":\nI"));
        } else if (epec) {
            // The labels are padded to 16 characters so that the colons line up. That holds only
            // in a fixed-width font, which is why this text is set in Courier New whatever font
            // the user chose.
            const QString m = QStringLiteral("#,###,###,###,##0.00");
            texto = QStringLiteral("Destinatário    : ") + ev.destCNPJCPF + QStringLiteral("\nValor da Nota   : ") + FormatarMascara(ev.destvNF, m)
                    + QStringLiteral("\nValor do ICMS   : ") + FormatarMascara(ev.destvICMS, m) + QStringLiteral("\nValor do ICMS ST: ")
                    + FormatarMascara(ev.destvST, m);
        }
        p.texto(texto.isEmpty() ? QStringLiteral(" ") : texto, epec ? fonte(QStringLiteral("Courier New"), 8) : e.info);
        // The heading closes the title band and its text opens the summary, which follows directly
        // since this report has no detail rows. Every case that sets correcao also sets condUso,
        // so the heading is not lost by being nested here.
        if (correcao && !epec) {
            p.espaco(2);
            p.texto(QStringLiteral("CORREÇÃO"), e.secao);
            p.regua();
        }
    }
    def.bandaTitulo = p.banda();
    // The correction text has a band of its own, separate from the fixed sections. Semicolons
    // separate the corrections and become line breaks; an unlisted event gets a blank under the
    // heading.
    if (correcao) {
        Pilha cor(w);
        cor.texto(cce ? QString(ev.xCorrecao).replace(QLatin1Char(';'), QLatin1Char('\n')) : QStringLiteral(" "), e.info);
        def.resumo = cor.banda();
    }
    rodapeUsuario(def, c, e, w);
    // the watermark, centred on the page body, behind everything that follows the header
    QImage marca;
    // An image that fails to load simply leaves the page without a watermark.
    if (!c.MarcadAgua.isEmpty() && marca.load(TFisDFeReport::CaminhoLocal(c.MarcadAgua))) {
        const double alturaUtil = def.papel.tamanhoMm().height() - def.papel.margemTopo - def.papel.margemBase;
        // Fits the image into 60 % of the width and 40 % of the height, keeping its proportions.
        // With w = 190 and a usable height of 277, the box is 114 by 110.8; a 400 x 200 image
        // becomes 114 x 57, placed at x = 38, y = 110.
        const QSizeF s = QSizeF(marca.size()).scaled(QSizeF(w * 0.6, alturaUtil * 0.4), Qt::KeepAspectRatio);
        // Added to the header band although it lies far below its 24 mm, and after the header was
        // assigned from topo; added earlier, that assignment would discard it.
        def.cabecalhoPagina.imagem({(w - s.width()) / 2, (alturaUtil - s.height()) / 2, s.width(), s.height()}, marca);
    }
    return def;
}

Relatorio::Documento TfrlDANFeEventoRLRetrato::Imprimir(const TFisNFeDANFeRL& c, const EventoImpresso& ev, const TNFe* nfe)
{
    return Emitir({Monta(c, ev, nfe)}, c, QString(), QStringLiteral("DANFe"));
}

Relatorio::Documento TfrlDANFeEventoRLRetrato::SalvarPDF(const TFisNFeDANFeRL& c, const EventoImpresso& ev, const TNFe* nfe, const QString& arquivo)
{
    // The adjusted path is the one handed to Emitir below, not the caller's argument.
    const QString local = TDFeRelatorio::AjustarFiltroPDF(c, arquivo);
    Relatorio::Definicao def = Monta(c, ev, nfe);
    // Title and keywords are derived from the note, so without one the document keeps the title
    // given by Monta.
    if (nfe) {
        def.titulo = TfrlDANFeRL::TituloPDF(QStringLiteral("Evento"), *nfe);
        def.palavrasChave = TfrlDANFeRL::PalavrasChavePDF(*nfe, true);
    }
    return Emitir({def}, c, local);
}

// ---- number-voiding printout -------------------------------------------------------------------

Relatorio::Definicao TfrmNFeDAInutRLRetrato::Monta(const TFisNFeDANFeRL& c, const InutilizacaoImpressa& in, const TNFe* nfe)
{
    // The whole form fits in the title band, with no detail rows or summary. The note serves only
    // for the issuer section and may be null; the voided range comes from in.
    Relatorio::Definicao def = paginaA4(c, QStringLiteral("Inutilização"));
    const double w = def.papel.tamanhoMm().width() - def.papel.margemEsquerda - def.papel.margemDireita;
    const EstiloDANFE e = estiloFormulario(c);
    Pilha p(w);
    p.texto(QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), fonte(e.secao.familia, 12, true), Alinhamento::Centro);
    p.texto(QStringLiteral("Não possui valor fiscal, simples representação do fato indicado abaixo."), e.info, Alinhamento::Centro);
    p.texto(QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), e.info, Alinhamento::Centro);
    if (nfe) {
        // the emitter section is shown whenever the document is known
        const TEndereco& a = nfe->Emit.enderEmit;
        campos(p, QStringLiteral("EMITENTE"),
               {{QStringLiteral("NOME / RAZÃO SOCIAL"), nfe->Emit.xNome},
                {QStringLiteral("CNPJ"), FormatarCNPJouCPF(nfe->Emit.CNPJCPF)},
                {QStringLiteral("ENDEREÇO"), enderecoFormulario(a)},
                {QStringLiteral("BAIRRO"), a.xBairro},
                {QStringLiteral("CEP"), FormatarCEP(a.CEP)},
                {QStringLiteral("MUNICÍPIO"), a.xMun},
                {QStringLiteral("FONE / FAX"), FormatarFone(a.fone)},
                {QStringLiteral("INSCRIÇÃO ESTADUAL"), nfe->Emit.IE}},
               e);
    }
    // The range is printed with both ends, so voiding a single number 10 reads "10 a 10".
    campos(p, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO"),
           {{QStringLiteral("ORGÃO"), QString::number(in.cUF)},
            {QStringLiteral("AMBIENTE"), ambiente(in.tpAmb)},
            {QStringLiteral("ANO"), QString::number(in.ano)},
            {QStringLiteral("MODELO"), QString::number(in.modelo)},
            {QStringLiteral("SÉRIE"), QString::number(in.serie)},
            {QStringLiteral("NÚMERAÇÃO INUTILIZADA"), QString::number(in.nNFIni) + QStringLiteral(" a ") + QString::number(in.nNFFin)},
            {QStringLiteral("STATUS"), QString::number(in.cStat) + QStringLiteral(" - ") + in.xMotivo},
            {QStringLiteral("Nº PROTOCOLO"), in.nProt + QLatin1Char(' ') + FormatarDataHora(in.dhRecbto)}},
           e);
    p.espaco(2);
    p.texto(QStringLiteral("JUSTIFICATIVA"), e.titulo);
    p.texto(in.xJust.isEmpty() ? QStringLiteral(" ") : in.xJust, e.info);
    // Has to be assigned before the loop further down, which sets the pen width on the boxes
    // inside this band.
    def.bandaTitulo = p.banda();
    rodapeUsuario(def, c, e, w);
    // the right line of the footer: the system line, or the user alone when only it is set
    Relatorio::Banda& r = def.rodapePagina;
    // Drops both texts placed by rodapeUsuario and keeps element 0, the rule. New texts follow,
    // because here the print time stands alone on the left and the user moves to the right.
    r.elementos.erase(r.elementos.begin() + 1, r.elementos.end());
    r.texto({0, 1.5, w / 2, 4}, QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + Espera::agora().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))).fonte = e.titulo;
    // With both set, the line reads system, dash, user; with neither, the default name is used.
    QString direita = c.Sistema;
    if (direita.isEmpty()) direita = c.Usuario.isEmpty() ? QStringLiteral("Balcora - Corvane Software") : c.Usuario;
    else if (!c.Usuario.isEmpty()) direita = c.Sistema + QStringLiteral(" - ") + c.Usuario;
    r.texto({w / 2, 1.5, w / 2, 4}, direita).alinha(Alinhamento::Direita).fonte = e.titulo;
    // rectangles with a one-pixel pen
    for (auto& el : def.bandaTitulo.elementos)
        if (el.tipo == Relatorio::Elemento::Tipo::Caixa) el.espessura = px(1);
    return def;
}

Relatorio::Documento TfrmNFeDAInutRLRetrato::Imprimir(const TFisNFeDANFeRL& c, const InutilizacaoImpressa& in, const TNFe* nfe)
{
    // The empty path marks the difference from SalvarPDF, which passes its target file in the same
    // position.
    return Emitir({Monta(c, in, nfe)}, c, QString(), QStringLiteral("Inutilização"));
}

Relatorio::Documento TfrmNFeDAInutRLRetrato::SalvarPDF(const TFisNFeDANFeRL& c, const InutilizacaoImpressa& in, const TNFe* nfe, const QString& arquivo)
{
    const QString local = TDFeRelatorio::AjustarFiltroPDF(c, arquivo);
    Relatorio::Definicao def = Monta(c, in, nfe);
    // As with events, the note supplies title and keywords; without it the title from Monta stays.
    if (nfe) {
        def.titulo = TfrlDANFeRL::TituloPDF(QStringLiteral("Inutilização"), *nfe);
        def.palavrasChave = TfrlDANFeRL::PalavrasChavePDF(*nfe, false);
    }
    return Emitir({def}, c, local);
}

} // namespace nfe::danfe
