// The A4 DANFE (portrait, and the landscape layout built on the same frames).
#include "fiscal/nfe/danfe/DANFeRL.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/danfe/Formatacao.h"
#include "fiscal/nfe/danfe/Quadros.h"
#include "fiscal/nfe/document/Utilitarios.h"
#include "platform/core/Espera.h"
#include "platform/report/Medida.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace nfe::danfe {
namespace {

using Relatorio::Alinhamento;
using Relatorio::Banda;

// The three boxes share this height and the nature-of-operation row starts 2 px below it, so a
// change moves the rest of the page. The key box is filled at fixed offsets down to 116 px, which
// leaves little room to reduce it.
constexpr double kEmitenteAltura = 120;   // px: emitter, DANFE and key boxes

QString portalNacional() { return QStringLiteral("www.nfe.fazenda.gov.br/portal"); }

// The layout is worked out in pixels of 1/96 inch, while the paper sizes and the heights measured
// by Medida are in millimetres. This brings those into the layout's arithmetic; px takes the
// results back for the bands.
double mmParaPx(double mm) { return mm * 96 / 25.4; }

// One item row's texts, worked out once before the layout.
struct LinhaItem {
    // The height is measured with the same font and widths the row is printed with, so the two
    // places in Itens must change together. The EAN is filled even when its column is not shown.
    QString codigo, ean, descricao, infAd, ncm, cst, cfop, unidade, quantidade, unitario, total, desconto, bcIcms, icms,
        bcSt, st, ipi, aliqIcms, aliqIpi;
    double altura = 0;   // px
};

// Widths in pixels. A width of 0 means the column is absent: colunas() leaves it out, and the
// description takes the room.
struct Colunas {
    double codigo, ean, descricao, ncm, cst, cfop, un, qtd, vun, vtot, vdesc, bc, icms, bcst, st, ipi, aicms, aipi;
    bool mostraDesconto = true, mostraEAN = false, mostraST = false;
};

// Builds the definition of one document, in one call of monta(). The bands share state that is
// filled on the way: m_W and m_liquido first, then the stub, then the column widths. It keeps
// references to the component and the document, so both must outlive it. The callbacks left in the
// bands capture row data or plain values and not the builder itself, because Monta uses the
// builder as a temporary.
class Montador {
public:
    // `comTira`: the landscape keeps room for its stub strip (page 1); without it the frames take
    // the whole width (the landscape's later pages).
    Montador(TFisNFeDANFeRL& c, const TNFe& nfe, bool paraPDF, bool paisagem, bool comTira = true)
        : m_c(c), m_nfe(nfe), m_paisagem(paisagem), m_comTira(paisagem && comTira)
    {
        const QString familia = c.Fonte.Familia();
        // Courier New is a wide fixed-pitch face, so it gets one point less to fit the same
        // fields. With a setting of 8, values print at 8 and items at 6.5 points; in Courier New
        // that becomes 7 and 5.5. Item text does not go under 5 points.
        const double menos = c.Fonte.Nome == TNomeFonte::nfCourierNew ? 1 : 0;
        m_e.titulo = fonte(familia, 5.5);
        m_e.valor = fonte(familia, c.Fonte.TamanhoFonteDemaisCampos - menos, c.Fonte.Negrito);
        m_e.secao = fonte(familia, 6.5, true);
        m_e.item = fonte(familia, qMax(5.0, c.Fonte.TamanhoFonteDemaisCampos - 1.5 - menos));
        m_e.info = fonte(familia, c.Fonte.TamanhoFonteInformacoesComplementares);
        m_e.reducaoPDF = paraPDF ? 10 : 0;
        m_h = c.AltLinhaComun;
        m_esq = paisagem ? 18 : 0;   // room for the turned section titles
    }

    // The order of the steps matters. The usable width comes first because every frame is measured
    // against it. CabecalhoItens computes the column widths that Itens reads, and Rodape needs the
    // stub if that goes to the foot. The watermark comes after the bands whose heights it uses.
    Relatorio::Definicao monta()
    {
        Relatorio::Definicao def;
        def.papel = m_paisagem ? Relatorio::Papel::a4Paisagem() : Relatorio::Papel::a4Retrato();
        TDFeRelatorio::AjustarMargens(def.papel, m_c);
        def.titulo = SoNumeros(m_nfe.infNFe.ID);
        def.criador = QStringLiteral("Corvane Software (Componente NF-e)");
        def.autor = QStringLiteral("Balcora - relatórios");
        // A4 portrait with side margins of 5.5 mm leaves 199 mm, or about 752 px, which is the
        // width the form's design positions refer to.
        m_W = mmParaPx(def.papel.tamanhoMm().width() - def.papel.margemEsquerda - def.papel.margemDireita);
        m_margemEsquerda = def.papel.margemEsquerda;
        // a discount printed as a percentage cannot give a net total: the net total is off for this
        // printout (the component's own setting stays as the caller left it)
        m_liquido = m_c.ImprimeTotalLiquido && !m_c.ImprimeDescPorPercentual;

        // Strip and divider take 57 + 16 = 73 px. Removing them here makes all later frames
        // narrower without any of them knowing about the strip.
        if (m_comTira) m_W -= kTiraCanhoto + kTiraDivisao;   // the stub is a strip at the side
        // The landscape has no stub band at the top or foot, so this is empty there and the strip
        // is added at the end.
        Banda canhoto = m_paisagem ? Banda() : Canhoto();
        // A stub for the foot is only kept here; Rodape stacks it under the footer.
        if (m_c.PosCanhoto == TPosRecibo::prRodape) m_canhotoRodape = canhoto;
        else def.cabecalhoPrimeiraPagina = canhoto;
        def.cabecalhoPagina = Cabecalho();
        def.bandaTitulo = Titulos();
        def.cabecalhoColunas = CabecalhoItens();
        // a page that only continues the additional data has no items table
        def.cabecalhoColunas.soComDetalhe = true;
        Itens(def);
        Rodape(def);
        // Runs after Rodape because the position depends on the finished band heights, and before
        // the strip's shift so that the images move together with the column titles they hang
        // from.
        MarcaDagua(def);
        if (m_comTira) {
            // The strip runs down the whole printable height of the paper, margins excluded.
            const double alturaUtil = def.papel.tamanhoMm().height() - def.papel.margemTopo - def.papel.margemBase;
            // In landscape, the setting that puts the portrait stub at the foot puts the strip at
            // the right edge instead. There it starts at m_W, where the narrowed frames end;
            // otherwise it starts at 0.
            const bool direita = m_c.PosCanhoto == TPosRecibo::prRodape;
            if (!direita)
                for (Banda* b : {&def.cabecalhoPagina, &def.bandaTitulo, &def.cabecalhoColunas, &def.detalhe, &def.resumo, &def.rodapePagina})
                    for (Relatorio::Elemento& e : b->elementos) e.area.translate(px(kTiraCanhoto + kTiraDivisao), 0);
            def.cabecalhoPrimeiraPagina = CanhotoLateral(mmParaPx(alturaUtil), direita ? m_W : 0, direita);
        }
        return def;
    }

private:
    TFisNFeDANFeRL& m_c;
    const TNFe& m_nfe;
    bool m_paisagem;
    bool m_comTira;
    EstiloDANFE m_e;
    double m_h = 30;
    double m_W = 752;
    double m_esq = 0;
    double m_margemEsquerda = 0;   // mm, where the page's drawing starts

    // The key's Code 128 in a field of the header (x, y, w, h in pixels): each of its modules is a
    // hundredth of an inch (one pixel at 100 dpi, two at 200, three at 300, six at 600) and its bars
    // start on that grid, so a page printed or scanned at 100 dpi still reads (and at 150, where a
    // module is a pixel and a half); centred in the field. Two pixels at 100 dpi would need 141 mm,
    // wider than the field. A field too narrow (or other data) gets the bars across the field less
    // its quiet zone.
    void barrasDaChave(Banda& b, double x, double y, double w, double h, const QString& dados) const
    {
        // One module is 0.254 mm, a hundredth of an inch. A 44-digit key has 22 pairs, so it takes
        // 22 * 11 + 35 = 277 modules, about 70.4 mm.
        const double modulo = 25.4 / 100;
        // Code 128's set C packs two digits in a symbol, so the width formula below holds only for
        // an even number of digits.
        const bool digitos = dados.size() % 2 == 0 && std::all_of(dados.cbegin(), dados.cend(), [](QChar c) { return c.isDigit(); });
        // The 35 modules are 11 for the start, 11 for the check symbol and 13 for the stop.
        const double largura = (11 * (dados.size() / 2) + 35) * modulo;   // start C, digit pairs, check, stop
        const double campo = px(w);
        // The field must leave at least one spare module on each side, which also gives the
        // rounding below room to move the start. Otherwise the bars are fitted to the field less
        // 24 px at each end, without the grid.
        if (!digitos || dados.isEmpty() || largura + 2 * modulo > campo) {
            b.codigoBarras({px(x + 24), px(y), px(w - 48), px(h)}, Relatorio::TipoBarras::Code128, dados);
            return;
        }
        // The grid counts from the paper's edge, not from the drawing area, so the left margin is
        // added before rounding and taken off again after it. A start of 118.49 mm is about 466.5
        // modules; it rounds to 466 and becomes 118.364 mm. Without this step the bars could begin
        // between two printer dots.
        const double inicio = std::round((m_margemEsquerda + px(x) + (campo - largura) / 2) / modulo) * modulo;
        b.codigoBarras({inicio - m_margemEsquerda, px(y), largura, px(h)}, Relatorio::TipoBarras::Code128, dados);
    }
    // Filled by monta when the stub goes to the foot and read by Rodape; otherwise it stays empty.
    Banda m_canhotoRodape;
    // Valid only after CalculaColunas has run, which CabecalhoItens does first. Read earlier, the
    // widths are all zero.
    Colunas m_col{};
    // True when the item columns show discount and net value in place of total and discount. The
    // titles in colunas() and the values in Itens both follow it and have to agree.
    bool m_liquido = true;

    const TICMSTot& tot() const { return m_nfe.total.ICMSTot; }
    QString v(Currency x) const { return FormatarValor(x); }
    // Number 123 prints as "Nº 000000123" in portrait and, through the mask, as "Nº 000.000.123"
    // in landscape.
    QString numero() const
    {
        return m_paisagem ? QStringLiteral("Nº ") + FormatarMascara(double(m_nfe.ide.nNF), QStringLiteral("000,000,000"))
                          : QStringLiteral("Nº ") + QStringLiteral("%1").arg(m_nfe.ide.nNF, 9, 10, QLatin1Char('0'));
    }
    // Series 1 prints as "SÉRIE 001" in portrait and "SÉRIE 1" in landscape.
    QString serie() const
    {
        return m_paisagem ? QStringLiteral("SÉRIE ") + QString::number(m_nfe.ide.serie)
                          : QStringLiteral("SÉRIE ") + QStringLiteral("%1").arg(m_nfe.ide.serie, 3, 10, QLatin1Char('0'));
    }
    // The document's ID carries a letter prefix before the key; keeping the digits gives the text
    // that the bar codes and the PDF's working title need.
    QString chave() const { return SoNumeros(m_nfe.infNFe.ID); }

    // A section title: above the frame in the portrait, turned at the frame's left in the landscape.
    void secao(Quadro& q, double y, double alturaQuadro, const QString& texto)
    {
        // The turned title is added straight to the band, because its element has to be restyled
        // and rotated after it is created. That is why m_ultimaBanda must point to the band that q
        // draws on before secao is called. The box ends 2 px short of the frame.
        if (m_paisagem) {
            q.caixa(0, y, m_esq - 2, alturaQuadro);
            Relatorio::Elemento& e = const_cast<Relatorio::Elemento&>(
                m_ultimaBanda->texto({px(0), px(y), px(m_esq - 2), px(alturaQuadro)}, texto));
            e.fonte = m_e.titulo;
            e.fonte.negrito = true;
            e.fonte.pontos = 5;
            e.alinha(Alinhamento::Centro).quebra().gira(90);
        } else {
            // The title takes the 11 px above y, so portrait callers start their frames at least
            // that far down.
            q.secao(0, y - 11, m_W, texto);   // the title sits over the frame
        }
    }
    // Points to a local band of the method at work and is valid only while that method runs. A
    // method that draws a section title sets it first, directly or through inicioQuadro.
    Banda* m_ultimaBanda = nullptr;

    // ---- stub ---------------------------------------------------------------------------------
    Banda Canhoto()
    {
        Banda b;
        m_ultimaBanda = &b;
        Quadro q(b, m_e);
        // The bar code version of the stub exists only in portrait; it needs a taller box.
        const bool barra = m_c.PosCanhotoLayout == TPosReciboLayout::prlBarra && !m_paisagem;
        // The extra 20 px with the summary cover the rule's move from 15 to 25 and leave taller
        // bars: 85 - 25 - 18 = 42 px against 65 - 15 - 18 = 32 px.
        const double altura = barra ? (m_c.ExibeResumoCanhoto ? 85 : 65) : 52;
        const double direita = 160;
        // The number box is 160 px wide after a gap of 4, so a 752 px page leaves 588 px for the
        // receipt text.
        const double wStub = m_W - direita - 4;
        // FormularioContinuo means paper that already carries the frames and captions. Those are
        // skipped here and in the header, while number, series and other values still print at the
        // same places.
        if (!m_c.FormularioContinuo) {
            q.caixa(0, 0, wStub, altura);
            q.caixa(wStub + 4, 0, direita, altura);
        }
        const QString frase = QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO")
                                  .arg(m_nfe.Emit.xNome);
        if (!m_c.FormularioContinuo) q.texto(2, 1, wStub - 4, 14, frase, m_e.titulo, Alinhamento::Esquerda, true);
        double linha = 15;
        // A text set in the component replaces the composed summary entirely. Either way the rule
        // under it moves down from 15 to 25 px to make room.
        if (m_c.ExibeResumoCanhoto) {
            const QString resumo = !m_c.TextoResumoCanhoto.isEmpty()
                                       ? m_c.TextoResumoCanhoto
                                       : QStringLiteral("EMISSÃO: ") + FormatarData(m_nfe.ide.dEmi) + QStringLiteral("  -  ")
                                             + QStringLiteral("DEST. / REM.: ") + m_nfe.dest.xNome + QStringLiteral("  -  ")
                                             + QStringLiteral("VALOR TOTAL: R$ ") + v(tot().vNF);
            q.texto(2, 14, wStub - 4, 10, resumo, m_e.titulo);
            linha = 25;
        }
        if (!m_c.FormularioContinuo) {
            q.linha(0, linha, wStub, linha);
            q.linha(150, linha, 150, altura);
            q.texto(2, linha + 3, 146, 9, QStringLiteral("DATA DE RECEBIMENTO"), m_e.titulo);
            q.texto(152, linha + 3, wStub - 154, 9, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), m_e.titulo);
            q.texto(wStub + 4, 2, direita, 14, QStringLiteral("NF-e"), m_e.secao, Alinhamento::Centro);
        }
        q.texto(wStub + 4, 18, direita, 14, numero(), fonte(m_e.valor.familia, 9, true), Alinhamento::Centro);
        q.texto(wStub + 4, 32, direita, 14, serie(), fonte(m_e.valor.familia, 9, true), Alinhamento::Centro);
        if (barra)
            b.codigoBarras({px(154), px(linha + 3 + 12), px(wStub - 160), px(altura - linha - 18)}, Relatorio::TipoBarras::Code128, chave());
        // the dotted cutting line
        if (!m_c.FormularioContinuo)
            for (double x = 0; x < m_W; x += 8) q.linha(x, altura + 6, qMin(x + 4, m_W), altura + 6, 0.2);
        // The cutting line lies 6 px under the box, in the middle of the 12 px added here, so the
        // next band starts clear of it.
        b.altura = px(altura + 12);
        return b;
    }

    // The watermark behind the items: on page 1 half-way between the item titles and the footer,
    // on later pages 300 px from the top; centred across the page.
    void MarcaDagua(Relatorio::Definicao& def)
    {
        // An empty setting, a missing file or an image that cannot be loaded just means no
        // watermark; the document still prints.
        if (m_c.MarcadAgua.isEmpty()) return;
        QImage marca;
        const QString local = TFisDFeReport::CaminhoLocal(m_c.MarcadAgua);
        if (!QFileInfo::exists(local) || !marca.load(local)) return;
        const Relatorio::Papel& p = def.papel;
        // The image is scaled to fit inside 60% of the width and 90 mm of height without
        // distortion. On 199 mm of width the limit is 119.4 by 90 mm: a picture twice as wide as
        // tall becomes 119.4 by 59.7 mm, a square one 90 by 90 mm.
        const QSizeF tamanho = QSizeF(marca.size()).scaled(QSizeF(px(m_W) * 0.6, 90), Qt::KeepAspectRatio);
        // Where the column titles start on page 1, in millimetres from the top of the paper: the
        // margin plus the bands printed before them.
        const double topoItens1 = p.margemTopo + def.cabecalhoPrimeiraPagina.altura + def.cabecalhoPagina.altura + def.bandaTitulo.altura;
        const double topoRodape = p.tamanhoMm().height() - p.margemBase - def.rodapePagina.altura;
        const double x = (px(m_W) - tamanho.width()) / 2;
        // The images belong to the column title band, so their positions are relative to its top
        // and may reach far below it. With titles at 100 mm, the footer at 240 mm and an image 60
        // mm tall, the centre is 170, the image's top 140 and y1 is 40.
        const double y1 = (topoItens1 + topoRodape) / 2 - tamanho.height() / 2 - topoItens1;
        // Later pages have neither the page 1 band nor the title bands, so only the margin and the
        // repeated header lie above the column titles.
        const double y2 = px(300) - (p.margemTopo + def.cabecalhoPagina.altura);
        Relatorio::Banda& b = def.cabecalhoColunas;
        b.imagem({x, y1, tamanho.width(), tamanho.height()}, marca).se([](const Relatorio::Contexto& c) { return c.pagina == 1; });
        b.imagem({x, y2, tamanho.width(), tamanho.height()}, marca).se([](const Relatorio::Contexto& c) { return c.pagina > 1; });
        // drawn first, so the items print over it
        std::rotate(b.elementos.begin(), b.elementos.end() - 2, b.elementos.end());
    }

    // The landscape stub: a strip of turned texts along the page's side, page 1 only, and the
    // dotted cutting strip beside it. Later pages keep the strip's room empty.
    static constexpr double kTiraCanhoto = 57, kTiraDivisao = 16;
    Banda CanhotoLateral(double altura, double x0, bool direita)
    {
        Banda b;
        m_ultimaBanda = &b;
        Quadro q(b, m_e);
        // The divider lies between the strip and the frames. At the right edge it therefore comes
        // before the strip, at the left edge after it.
        const double xTira = direita ? x0 + kTiraDivisao : x0;
        const double xDiv = direita ? x0 : x0 + kTiraCanhoto;
        // Places a centred text turned by 90 degrees. Its box is given as it stands on the page,
        // so w is the thickness of the line of text and h the length it can run.
        auto girado = [&](double x, double y, double w, double h, const QString& t, const Relatorio::Fonte& f) {
            if (t.isEmpty()) return;
            b.texto({px(x), px(y), px(w), px(h)}, t).alinha(Alinhamento::Centro).quebra().gira(90).fonte = f;
        };
        // The lowest 110 px of the strip hold the NF-e mark, number and series; the receipt texts
        // share the length above.
        const double hNumero = 110;
        if (!m_c.FormularioContinuo) {
            q.caixa(xTira, 0, kTiraCanhoto, altura);
            q.linha(xTira, altura - hNumero, xTira + kTiraCanhoto, altura - hNumero);
        }
        girado(xTira, altura - hNumero, 18, hNumero, QStringLiteral("NF-e"), m_e.secao);
        girado(xTira + 18, altura - hNumero, 20, hNumero, numero(), fonte(m_e.valor.familia, 8, true));
        girado(xTira + 37, altura - hNumero, 20, hNumero, serie(), fonte(m_e.valor.familia, 8, true));
        // The same 15 and 25 px as in the portrait stub, here measured across the strip instead of
        // down it.
        const double linha = m_c.ExibeResumoCanhoto ? 25 : 15;
        const double resto = altura - hNumero;
        girado(xTira + 1, 0, 13, resto, QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO")
                                              .arg(m_nfe.Emit.xNome), m_e.titulo);
        if (m_c.ExibeResumoCanhoto)
            girado(xTira + 13, 0, 11, resto,
                   !m_c.TextoResumoCanhoto.isEmpty() ? m_c.TextoResumoCanhoto
                                                     : QStringLiteral("EMISSÃO: ") + FormatarData(m_nfe.ide.dEmi) + QStringLiteral("  -  DEST. / REM.: ")
                                                           + m_nfe.dest.xNome + QStringLiteral("  -  VALOR TOTAL: R$ ") + v(tot().vNF),
                   m_e.titulo);
        if (!m_c.FormularioContinuo) {
            q.linha(xTira + linha, 0, xTira + linha, resto);
            // Splits the length above the number block: the signature gets the upper 55% and the
            // date of receipt the lower 45%.
            q.linha(xTira + linha, resto * 0.55, xTira + kTiraCanhoto, resto * 0.55);
            girado(xTira + linha + 3, resto * 0.55, 12, resto * 0.45, QStringLiteral("DATA DE RECEBIMENTO"), m_e.titulo);
            girado(xTira + linha + 3, 0, 12, resto * 0.55, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), m_e.titulo);
            for (double y = 0; y < altura; y += 8) q.linha(xDiv + kTiraDivisao / 2, y, xDiv + kTiraDivisao / 2, qMin(y + 4, altura), 0.2);
        }
        b.altura = 0.01;   // the strip hangs from the top of page 1 and takes no room of its own
        return b;
    }

    // ---- header on every page -----------------------------------------------------------------
    Banda Cabecalho()
    {
        Banda b;
        m_ultimaBanda = &b;
        Quadro q(b, m_e);
        const double H = kEmitenteAltura;
        const double wEmit = m_paisagem ? 430 : 254;
        // The key box takes whatever the other two leave. In portrait at 752 px the emitter ends
        // at 254, the DANFE box runs from 256 to 366 and the key box from 368 to 752, so widening
        // either of the first two narrows the bar code's field.
        const double xDanfe = wEmit + 2, wDanfe = m_paisagem ? 150 : 110;
        const double xChave = xDanfe + wDanfe + 2, wChave = m_W - xChave;
        // On a preprinted form the emitter's data, the frames and the captions are already on the
        // paper, so nothing guarded by this flag is drawn.
        const bool pre = m_c.FormularioContinuo;
        if (!pre) {
            q.caixa(0, 0, wEmit, H);
            q.texto(2, 1, wEmit - 4, 9, QStringLiteral("IDENTIFICAÇAO DO EMITENTE"), m_e.titulo, Alinhamento::Centro);
        }
        // emitter: logo and texts
        QImage logo;
        const bool temLogo = !pre && TDFeRelatorio::CarregarLogo(logo, m_c.Logo);
        const QString nome = m_c.TextoNomeEmitente(m_nfe.Emit.xNome, m_nfe.Emit.xFant);
        Relatorio::Fonte fNome = fonte(m_e.valor.familia, m_c.Fonte.TamanhoFonteRazaoSocial, true);
        // An address size of 0, the default, means 7 points.
        Relatorio::Fonte fEnd = fonte(m_e.valor.familia, m_c.Fonte.TamanhoFonteEndereco > 0 ? m_c.Fonte.TamanhoFonteEndereco : 7);
        // The expanded logo stands in for the emitter's name and address, which are not printed in
        // this branch. If the logo cannot be loaded, the text branch below runs instead.
        if (temLogo && m_c.ExpandeLogoMarca) {
            // the logo takes the whole emitter box, or the place its settings give
            const TExpandeLogoMarcaConfig& cfg = m_c.ExpandeLogoMarcaConfig;
            // One setting above zero is enough to use the four of them as they stand, zeros
            // included, so a caller who sets a position has to set the size too.
            if (cfg.Altura > 0 || cfg.Esquerda > 0 || cfg.Topo > 0 || cfg.Largura > 0)
                b.imagem({px(cfg.Esquerda), px(cfg.Topo), px(cfg.Largura), px(cfg.Altura)}, logo);
            else
                b.imagem({px(2), px(14), px(wEmit - 4), px(H - 16)}, logo);
        } else if (!pre) {
            // The text starts out over the whole box. A logo on top moves the name down from 14 to
            // 54 px; a logo at the side takes 90 px and leaves the text from 98 px on, 152 px wide
            // in portrait.
            double xTexto = 4, wTexto = wEmit - 8, yNome = 14;
            if (temLogo && m_c.LogoemCima) {
                b.imagem({px(8 + m_c.RecuoLogo), px(12), px(wEmit - 16), px(40)}, logo);
                yNome = 54;
            } else if (temLogo) {
                b.imagem({px(4 + m_c.RecuoLogo), px(14), px(90), px(H - 18)}, logo);
                xTexto = 98;
                wTexto = wEmit - 102;
            }
            q.texto(xTexto + m_c.RecuoEmpresa, yNome, wTexto, 28, nome, fNome, Alinhamento::Centro, true);
            // The name may wrap, so its real height is measured to place the address under it.
            const double hNome = mmParaPx(Relatorio::Medida::alturaQuebrada(fNome, nome, px(wTexto)));
            QStringList end;
            const TEndereco& a = m_nfe.Emit.enderEmit;
            QString l1 = a.xLgr.trimmed();
            // A street number that is empty or "0" counts as no number and is left out.
            if (a.nro != QLatin1String("0") && !a.nro.isEmpty()) l1 += QStringLiteral(", ") + a.nro;
            l1 += QLatin1Char(' ') + a.xCpl.trimmed();
            // Trimming removes the blank left by an empty complement. Street "Rua A", number 12
            // and complement "Sala 3" begin the line as "Rua A, 12 Sala 3 - ".
            l1 = l1.trimmed() + QStringLiteral(" - ") + a.xBairro.trimmed()
                 + (m_paisagem ? QStringLiteral(" CEP:") : QStringLiteral(" - CEP:")) + FormatarCEP(a.CEP) + QStringLiteral(" - ") + a.xMun
                 + QStringLiteral(" - ") + a.UF;
            end << l1;
            QString tel = QStringLiteral("TEL: ") + FormatarFone(a.fone);
            if (!m_c.Fax.isEmpty()) tel += QStringLiteral(" - FAX: ") + FormatarFone(m_c.Fax);
            end << tel;
            if (!m_c.Site.isEmpty()) end << m_c.Site;
            if (!m_c.Email.isEmpty()) end << m_c.Email;
            // The address follows the name by 2 px but starts at most 40 px below the name's top,
            // so a long name cannot push it out of the box.
            const double yEnd = yNome + qMin(hNome + 2, 40.0);
            q.texto(xTexto + m_c.RecuoEndereco, yEnd, wTexto, H - yEnd - 2, end.join(QLatin1Char('\n')), fEnd, Alinhamento::Centro, true);
        }
        // DANFE box
        if (!pre) {
            q.caixa(xDanfe, 0, wDanfe, H);
            q.texto(xDanfe, 2, wDanfe, 16, QStringLiteral("DANFE"), fonte(m_e.valor.familia, 12, true), Alinhamento::Centro);
            q.texto(xDanfe, 20, wDanfe, 9, QStringLiteral("DOCUMENTO AUXILIAR DA"), m_e.titulo, Alinhamento::Centro);
            q.texto(xDanfe, 28, wDanfe, 9, QStringLiteral("NOTA FISCAL ELETRÔNICA"), m_e.titulo, Alinhamento::Centro);
            q.texto(xDanfe + 6, 42, 60, 9, QStringLiteral("0 - ENTRADA"), m_e.titulo);
            q.texto(xDanfe + 6, 51, 60, 9, QStringLiteral("1 - SAÍDA"), m_e.titulo);
            q.caixa(xDanfe + wDanfe - 26, 42, 18, 18);
        }
        // Printed on preprinted forms too, since this digit is data; only the small box around it
        // is part of the form.
        q.texto(xDanfe + wDanfe - 26, 43, 18, 16, m_nfe.ide.tpNF == TTipoNF::tnSaida ? QStringLiteral("1") : QStringLiteral("0"),
                fonte(m_e.valor.familia, 11, true), Alinhamento::Centro);
        const Relatorio::Fonte fNum = fonte(m_e.valor.familia, m_c.Fonte.Nome == TNomeFonte::nfCourierNew ? 7 : 9, true);
        q.texto(xDanfe, 66, wDanfe, 13, numero(), fNum, Alinhamento::Centro);
        q.texto(xDanfe, 80, wDanfe, 13, serie(), fNum, Alinhamento::Centro);
        // The report system fills in the placeholders, as the page count is not known while the
        // band is being built.
        b.sistema({px(xDanfe), px(96), px(wDanfe), px(13)}, m_paisagem ? QStringLiteral("FL. {pagina}/{paginas}") : QStringLiteral("fl. {pagina}/{paginas}"))
            .alinha(Alinhamento::Centro)
            .fonte = fNum;

        // key box: bar code, key, status, portal lines
        if (!pre) q.caixa(xChave, 0, wChave, H);
        // The bars fill 4 to 42 px of the box, just above the rule at 44, and print on preprinted
        // forms as well.
        barrasDaChave(b, xChave, 4, wChave, 38, chave());
        if (!pre) q.linha(xChave, 44, xChave + wChave, 44);
        if (!pre) q.texto(xChave + 2, 45, wChave - 4, 9, QStringLiteral("CHAVE DE ACESSO"), m_e.titulo);
        const QString chaveTexto = FormataChaveAcesso(chave());
        Relatorio::Fonte fChave = fonte(m_e.valor.familia, m_c.Fonte.Nome == TNomeFonte::nfCourierNew ? 8 : 9, true);
        fChave.pontos = TDFeRelatorio::ReduzirFonte(fChave, chaveTexto, px(wChave - 20), 5);
        q.texto(xChave + 2, 54, wChave - 4, 13, chaveTexto, fChave, Alinhamento::Centro);
        if (!pre) q.linha(xChave, 68, xChave + wChave, 68);

        // status and protocol (header identification)
        QString status;
        // The two flags are independent: one allows the large status line, the other the caption
        // and value of the protocol field further down. A document not yet sent, or one with a
        // status outside the listed codes, shows a status text but leaves the protocol field
        // blank.
        bool mostraStatus = true, mostraDescricao = true;
        const int cStat = m_nfe.procNFe.cStat;
        const TTipoEmissao tpEmis = m_nfe.ide.tpEmis;
        // The component's own flag comes first and overrides whatever status the document carries.
        if (m_c.Cancelada) status = QStringLiteral("NF-e CANCELADA");
        else if (cStat <= 0) {
            if (tpEmis == TTipoEmissao::teNormal || tpEmis == TTipoEmissao::teSCAN) {
                status = QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ");
                mostraDescricao = false;
            }
        } else if (cStat == 100) mostraStatus = false;
        else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) status = QStringLiteral("NF-e CANCELADA");
        else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302) status = QStringLiteral("NF-e DENEGADA");
        else {
            status = m_nfe.procNFe.xMotivo;
            mostraDescricao = false;
        }
        QString descricao = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
        QString valorProtocolo;
        int portal = 0;   // portal lines shown
        // A protocol text set in the component takes the place of the document's number and
        // receipt time.
        const QString protocoloNormal = !m_c.Protocolo.isEmpty()
                                            ? m_c.Protocolo
                                            : m_nfe.procNFe.nProt + QLatin1Char(' ') + FormatarDataHora(m_nfe.procNFe.dhRecbto);
        switch (tpEmis) {
        // These two contingency types show the data string composed by the engine instead of a
        // protocol, grouped like a key. The string is also kept for a second bar code. Without an
        // attached engine it is empty, and so is the bar code.
        case TTipoEmissao::teContingencia:
        case TTipoEmissao::teFSDA: {
            descricao = QStringLiteral("DADOS DA NF-E");
            const QString dados = m_c.FisNFe() ? m_c.FisNFe()->MontaDadosContingencia(m_nfe) : QString();
            valorProtocolo = FormataChaveAcesso(dados);
            if (!dados.isEmpty()) m_barraContingencia = dados;
            break;
        }
        // Here the portal lines appear whatever the status is. While the document has no protocol
        // number, the component's protocol text is shown as the EPEC registration.
        case TTipoEmissao::teDPEC:
            portal = 2;
            if (m_nfe.procNFe.nProt.isEmpty()) {
                descricao = QStringLiteral("NÚMERO DE REGISTRO DO EPEC");
                valorProtocolo = m_c.Protocolo;
            } else {
                valorProtocolo = m_nfe.procNFe.nProt + QLatin1Char(' ') + FormatarDataHora(m_nfe.procNFe.dhRecbto);
            }
            break;
        case TTipoEmissao::teOffLine: break;
        default:
            // The portal lines need a document with a status. Portrait uses three short lines;
            // landscape joins the last two into one.
            if (cStat > 0) portal = m_paisagem ? 2 : 3;
            valorProtocolo = protocoloNormal.trimmed();
            break;
        }
        if (m_paisagem && portal > 2) portal = 2;
        if (mostraStatus && !status.isEmpty())
            q.texto(xChave + 2, 70, wChave - 4, 14, status, fonte(m_e.valor.familia, 9, true), Alinhamento::Centro);
        // With a status line above, three portal lines stand at 86, 96 and 106 px and end at 116,
        // still inside the 120 px box.
        const double yPortal = mostraStatus && !status.isEmpty() ? 86 : 74;
        if (portal >= 1) q.texto(xChave + 2, yPortal, wChave - 4, 10, QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"), m_e.titulo, Alinhamento::Centro);
        if (portal >= 2)
            q.texto(xChave + 2, yPortal + 10, wChave - 4, 10,
                    m_paisagem ? portalNacional() + QStringLiteral(" ou no site da Sefaz autorizadora") : portalNacional(), m_e.titulo,
                    Alinhamento::Centro);
        if (portal >= 3) q.texto(xChave + 2, yPortal + 20, wChave - 4, 10, QStringLiteral("ou no site da Sefaz Autorizadora"), m_e.titulo, Alinhamento::Centro);
        // The second bar code uses the part of the key box where the portal lines would be. The
        // contingency types that set it leave portal at 0, so those lines do not print over it.
        if (!m_barraContingencia.isEmpty())
            b.codigoBarras({px(xChave + 24), px(72), px(wChave - 48), px(44)}, Relatorio::TipoBarras::Code128, m_barraContingencia);

        // nature of operation and protocol; registrations
        const double y1 = H + 2;
        q.campo(0, y1, xChave - 2, m_h, QStringLiteral("NATUREZA DE OPERAÇÃO"), m_nfe.ide.natOp);
        // With mostraDescricao off, the field is still drawn but without caption and value, which
        // keeps the row's frame complete.
        q.campo(xChave, y1, wChave, m_h, mostraDescricao ? descricao : QString(), mostraDescricao ? valorProtocolo : QString(),
                Alinhamento::Centro);
        const double y2 = y1 + m_h;
        const double terco = m_W / 3;
        q.campo(0, y2, terco, m_h, QStringLiteral("INSCRIÇÃO ESTADUAL"), m_nfe.Emit.IE);
        q.campo(terco, y2, terco, m_h, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), m_nfe.Emit.IEST);
        q.campo(2 * terco, y2, m_W - 2 * terco, m_h, m_paisagem ? QStringLiteral("CNPJ") : QStringLiteral("CNPJ / CPF"),
                FormatarCNPJouCPF(m_nfe.Emit.CNPJCPF));
        // Printed in the 12 px that the band keeps free below the registrations. That room is
        // there with or without a contingency, so the header has the same height in both cases.
        if (m_nfe.ide.dhCont != 0 && !m_nfe.ide.xJust.isEmpty())
            q.texto(0, y2 + m_h + 1, m_W, 9, QStringLiteral("Data / Hora da entrada em contingência: ") + FormatarDataHora(m_nfe.ide.dhCont)
                                                 + QStringLiteral(" Motivo contingência: ") + m_nfe.ide.xJust, m_e.titulo);
        b.altura = px(y2 + m_h + 12);
        return b;
    }
    QString m_barraContingencia;

    // ---- title bands (page 1) -----------------------------------------------------------------
    Banda Titulos()
    {
        // The frames are stacked in the order of the form, and the order of these calls is the
        // order on paper. The pickup and delivery frames depend on a street being filled in. The
        // invoice, instalment and payment methods return an empty band when they have nothing to
        // show.
        Banda todas;
        todas.empilha(Destinatario());
        if (!m_nfe.retirada.xLgr.isEmpty()) todas.empilha(Local(m_nfe.retirada, m_paisagem ? QStringLiteral("INFORMAÇÕES\nDE RETIRADA") : QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA")));
        if (!m_nfe.entrega.xLgr.isEmpty()) todas.empilha(Local(m_nfe.entrega, m_paisagem ? QStringLiteral("INFORMAÇÕES\nDE ENTREGA") : QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA")));
        todas.empilha(Fatura());
        todas.empilha(Duplicatas());
        todas.empilha(Pagamentos());
        todas.empilha(Imposto());
        todas.empilha(Transporte());
        return todas;
    }

    // A frame of rows: a section title (above, or turned at the left), then `linhas` rows of h.
    double inicioQuadro(Banda& b, Quadro& q, int linhas, const QString& titulo, double extra = 0)
    {
        // Must be set before secao, which writes the turned title into this band.
        m_ultimaBanda = &b;
        // The returned value is where the rows start: 11 px down in portrait, under the title, and
        // 0 in landscape, where the title stands at the side. `extra` lengthens the turned title's
        // box for frames that grow beyond their plain rows.
        const double y = m_paisagem ? 0 : 11;
        secao(q, y, linhas * m_h + extra, titulo);
        return y;
    }

    Banda Destinatario()
    {
        Banda b;
        Quadro q(b, m_e);
        const double y = inicioQuadro(b, q, 3, m_paisagem ? QStringLiteral("DESTINATÁRIO\n/ REMETENTE") : QStringLiteral("DESTINATÁRIO / REMETENTE"));
        const double x0 = m_esq, W = m_W - m_esq;
        const TDest& d = m_nfe.dest;
        const TEndereco& a = d.enderDest;
        // A foreign identification takes precedence over CNPJ or CPF and is printed without
        // formatting.
        const QString doc = !d.idEstrangeiro.isEmpty() ? d.idEstrangeiro : FormatarCNPJouCPF(d.CNPJCPF);
        QString end = a.xLgr;
        if (a.nro != QLatin1String("0") && !a.nro.isEmpty()) end += QStringLiteral(", ") + a.nro;
        if (!a.xCpl.isEmpty()) end += QLatin1Char(' ') + a.xCpl;
        QString hora;
        // Above version 2.0 the time of departure is part of dSaiEnt; in older documents it is a
        // field of its own, where 0 means not given and prints blank.
        if (m_nfe.infNFe.GetVersao() > 2.0) hora = FormatarHora(m_nfe.ide.dSaiEnt);
        else hora = m_nfe.ide.hSaiEnt != 0 ? FormatarHora(m_nfe.ide.hSaiEnt) : QString();
        // Positions are taken from the right edge, and the first field of a row gets the remaining
        // width. The offsets must match the widths they cover: 170 + 90 = 260 in the second row
        // and 110 + 30 + 190 = 330 in the third.
        const double c3 = 110, c2 = 130;
        q.campo(x0, y, W - c2 - c3, m_h, QStringLiteral("NOME / RAZÃO SOCIAL"), d.xNome);
        q.campo(x0 + W - c2 - c3, y, c2, m_h, QStringLiteral("CNPJ / CPF"), doc, Alinhamento::Centro);
        q.campo(x0 + W - c3, y, c3, m_h, QStringLiteral("DATA DA EMISSÃO"), FormatarData(m_nfe.ide.dEmi), Alinhamento::Centro);
        q.campo(x0, y + m_h, W - 260 - c3, m_h, QStringLiteral("ENDEREÇO"), end);
        q.campo(x0 + W - 260 - c3, y + m_h, 170, m_h, QStringLiteral("BAIRRO / DISTRITO"), a.xBairro);
        q.campo(x0 + W - 90 - c3, y + m_h, 90, m_h, QStringLiteral("CEP"), FormatarCEP(a.CEP), Alinhamento::Centro);
        // The fraction of the value is the time of day, so it is dropped before the date is
        // formatted.
        q.campo(x0 + W - c3, y + m_h, c3, m_h, QStringLiteral("DATA SAÍDA / ENTRADA"), FormatarData(std::floor(m_nfe.ide.dSaiEnt)),
                Alinhamento::Centro);
        q.campo(x0, y + 2 * m_h, W - 330 - c3, m_h, QStringLiteral("MUNICÍPIO"), a.xMun);
        q.campo(x0 + W - 330 - c3, y + 2 * m_h, 110, m_h, QStringLiteral("FONE / FAX"), FormatarFone(a.fone), Alinhamento::Centro);
        q.campo(x0 + W - 220 - c3, y + 2 * m_h, 30, m_h, QStringLiteral("UF"), a.UF, Alinhamento::Centro);
        q.campo(x0 + W - 190 - c3, y + 2 * m_h, 190, m_h, QStringLiteral("INSCRIÇÃO ESTADUAL"), d.IE, Alinhamento::Centro);
        q.campo(x0 + W - c3, y + 2 * m_h, c3, m_h, QStringLiteral("HORA DA SAÍDA"), hora, Alinhamento::Centro);
        b.altura = px(y + 3 * m_h + 2);
        return b;
    }

    Banda Local(const TLocal& l, const QString& titulo)
    {
        Banda b;
        Quadro q(b, m_e);
        const double y = inicioQuadro(b, q, 3, titulo);
        const double x0 = m_esq, W = m_W - m_esq;
        QString end = l.xLgr;
        // Same rule as for the emitter: an empty or "0" number is left out.
        if (l.nro != QLatin1String("0") && !l.nro.isEmpty()) end += QStringLiteral(", ") + l.nro;
        if (!l.xCpl.isEmpty()) end += QStringLiteral(" - ") + l.xCpl;
        // As in the recipient's frame, the fixed widths are counted from the right: 150 + 150 =
        // 300, 170 + 90 = 260 and 40 + 120 = 160.
        q.campo(x0, y, W - 300, m_h, QStringLiteral("NOME / RAZÃO SOCIAL"), l.xNome);
        q.campo(x0 + W - 300, y, 150, m_h, QStringLiteral("CNPJ / CPF"), FormatarCNPJouCPF(l.CNPJCPF), Alinhamento::Centro);
        q.campo(x0 + W - 150, y, 150, m_h, QStringLiteral("INSCRIÇÃO ESTADUAL"), l.IE, Alinhamento::Centro);
        q.campo(x0, y + m_h, W - 260, m_h, QStringLiteral("ENDEREÇO"), end);
        q.campo(x0 + W - 260, y + m_h, 170, m_h, QStringLiteral("BAIRRO / DISTRITO"), l.xBairro);
        q.campo(x0 + W - 90, y + m_h, 90, m_h, QStringLiteral("CEP"), FormatarCEP(l.CEP), Alinhamento::Centro);
        q.campo(x0, y + 2 * m_h, W - 160, m_h, QStringLiteral("MUNICÍPIO"), l.xMun);
        q.campo(x0 + W - 160, y + 2 * m_h, 40, m_h, QStringLiteral("UF"), l.UF, Alinhamento::Centro);
        q.campo(x0 + W - 120, y + 2 * m_h, 120, m_h, QStringLiteral("TELEFONE / FAX"), FormatarFone(l.fone), Alinhamento::Centro);
        b.altura = px(y + 3 * m_h + 2);
        return b;
    }

    Banda Fatura()
    {
        Banda b;
        if (!m_c.ExibeCampoFatura) return b;
        const TFat& f = m_nfe.cobr.fat;
        // From version 4.0 on, the frame depends on the invoice number and has no payment caption.
        // Before that the payment indicator decides: cash and term payments print even without an
        // invoice number, while other values need one and print as "OUTROS".
        const bool v400 = m_nfe.infNFe.GetVersao() >= 4.0;
        QString primeiro, tituloPag = QStringLiteral("PAGAMENTO");
        if (v400) {
            if (f.nFat.isEmpty()) return b;
            primeiro = QStringLiteral("DADOS DA FATURA");
            tituloPag.clear();
        } else {
            switch (m_nfe.ide.indPag) {
            case TIndicadorPagamento::ipVista: primeiro = m_paisagem ? QStringLiteral("PAGAMENTO À VISTA") : QStringLiteral("PAGAMENTO A VISTA"); break;
            case TIndicadorPagamento::ipPrazo: primeiro = QStringLiteral("PAGAMENTO A PRAZO"); break;
            default:
                if (f.nFat.isEmpty()) return b;
                primeiro = QStringLiteral("OUTROS");
                break;
            }
        }
        Quadro q(b, m_e);
        const double y = inicioQuadro(b, q, 1, QStringLiteral("FATURA"));
        const double x0 = m_esq, W = m_W - m_esq;
        q.caixa(x0, y, W, m_h + 1);
        q.texto(x0 + 2, y + 1, 240, 9, tituloPag, m_e.titulo);
        q.texto(x0 + 2, y + m_h - 14, 240, 13, primeiro, m_e.valor);
        if (!f.nFat.isEmpty()) {
            // Positions on the 752 px design, scaled to the frame. In a landscape frame of 990 px
            // the first one moves from 264 to about 347.5, so the four columns stay spread over
            // the width.
            const double pos[] = {264, 439, 541, 652};
            const QString titulos[] = {QStringLiteral("NÚMERO"), QStringLiteral("VALOR ORIGINAL"), QStringLiteral("VALOR DESCONTO"),
                                       QStringLiteral("VALOR LÍQUIDO")};
            const QString valores[] = {f.nFat, v(f.vOrig), v(f.vDesc), v(f.vLiq)};
            for (int i = 0; i < 4; ++i) {
                const double x = x0 + pos[i] * (W / 752.0);
                q.texto(x, y + 1, 100, 9, titulos[i], m_e.titulo);
                q.texto(x, y + m_h - 14, 100, 13, valores[i], m_e.valor);
            }
        }
        b.altura = px(y + m_h + 2);
        return b;
    }

    // Cells of four per row (landscape: five) with a frame 27 px tall for one row, 13 (landscape
    // 12) more per row. Every cell prints: the frame grows rather than leave instalments out.
    Banda Grade(const QString& titulo, const QStringList& titulos, const std::vector<QStringList>& celulas, int porLinha)
    {
        Banda b;
        // Without cells there is no frame and no title, and the next section moves up.
        if (celulas.empty()) return b;
        Quadro q(b, m_e);
        const int n = int(celulas.size());
        // Rounds up to full rows: 9 cells at four per row make 3 rows, and in portrait the frame
        // is 27 + 13 * 2 = 53 px tall.
        const int linhas = (n + porLinha - 1) / porLinha;
        const double passo = m_paisagem ? 12 : 13;
        const double alturaQuadro = linhas == 1 ? 27 : 27 + passo * (linhas - 1);
        QString tituloSecao = titulo;
        // With fewer than six cells the landscape grid has a single row, and a turned title has
        // just 27 px of length, so it is shortened. The test compares the title's text, so the
        // wording passed by Duplicatas has to match the literal here.
        if (m_paisagem && n < 6) tituloSecao = titulo == QLatin1String("DUPLICATAS") ? QStringLiteral("DUPL") : QStringLiteral("PAGT");
        else if (m_paisagem && titulo == QLatin1String("DUPLICATAS")) tituloSecao = QStringLiteral("DUPLICATA");
        m_ultimaBanda = &b;
        const double y = m_paisagem ? 0 : 11;
        secao(q, y, alturaQuadro, tituloSecao);
        const double x0 = m_esq, W = m_W - m_esq;
        q.caixa(x0, y, W, alturaQuadro);
        const double wCol = W / porLinha;
        for (int c = 1; c < porLinha; ++c) q.linha(x0 + c * wCol, y, x0 + c * wCol, y + alturaQuadro);
        // Each cell is divided equally among its captions. The last of them, a money value, is
        // aligned right, and so is the value under it.
        const double wSub = wCol / titulos.size();
        for (int c = 0; c < porLinha; ++c)
            for (int t = 0; t < titulos.size(); ++t)
                q.texto(x0 + c * wCol + t * wSub + 2, y + 1, wSub - 3, 9, titulos[t], m_e.titulo, t == titulos.size() - 1 ? Alinhamento::Direita : Alinhamento::Esquerda);
        // One point smaller than the other values, but not under 5, since several texts share a
        // cell.
        const Relatorio::Fonte f = fonte(m_e.valor.familia, qMax(5.0, m_e.valor.pontos - 1), m_e.valor.negrito);
        for (int i = 0; i < n; ++i) {
            // Cells fill row by row: with four per row, index 5 lands in the second row, second
            // column.
            const int linha = i / porLinha, coluna = i % porLinha;
            for (int t = 0; t < celulas[size_t(i)].size(); ++t)
                q.texto(x0 + coluna * wCol + t * wSub + 2, y + 12 + linha * passo, wSub - 3, 12, celulas[size_t(i)][t], f,
                        t == celulas[size_t(i)].size() - 1 ? Alinhamento::Direita : Alinhamento::Esquerda);
        }
        b.altura = px(y + alturaQuadro + (m_paisagem ? 1 : 6));
        return b;
    }

    Banda Duplicatas()
    {
        std::vector<QStringList> c;
        for (const auto& d : m_nfe.cobr.dup) c.push_back({d.nDup, FormatarData(d.dVenc), v(d.vDup)});
        return Grade(QStringLiteral("DUPLICATAS"), {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")}, c,
                     m_paisagem ? 5 : 4);
    }

    Banda Pagamentos()
    {
        // The grid is built only when payments are set to appear in their own frame.
        if (m_c.ExibeCampoDePagamento != TInformacoesDePagamento::eipQuadro) return {};
        std::vector<QStringList> c;
        for (const auto& p : m_nfe.pag) c.push_back({FormaPagamentoParaDescricao(p.tPag), v(p.vPag)});
        return Grade(QStringLiteral("PAGAMENTO"), {QStringLiteral("DESCRIÇÃO"), QStringLiteral("VALOR")}, c, m_paisagem ? 5 : 4);
    }

    Banda Imposto()
    {
        Banda b;
        Quadro q(b, m_e);
        const double y = inicioQuadro(b, q, 2, m_paisagem ? QStringLiteral("CÁLCULO\nDO IMPOSTO") : QStringLiteral("CÁLCULO DO IMPOSTO"));
        const double x0 = m_esq, W = m_W - m_esq;
        // The approximate taxes add a column to the first row only when they are above zero.
        const bool trib = tot().vTotTrib > Currency();
        QStringList t1{QStringLiteral("BASE DE CÁLCULO DO ICMS"), QStringLiteral("VALOR DO ICMS"),
                       m_paisagem ? QStringLiteral("BASE CÁLC. ICMS SUBSTITUIÇÃO") : QStringLiteral("BASE CÁLC. ICMS SUBST."),
                       m_paisagem ? QStringLiteral("VALOR DO ICMS SUBSTITUIÇÃO") : QStringLiteral("VALOR DO ICMS SUBST.")};
        QStringList v1{v(tot().vBC), v(tot().vICMS), v(tot().vBCST), v(tot().vST)};
        if (trib) {
            t1 << (m_paisagem ? QStringLiteral("VALOR APROXIMADO DOS TRIBUTOS") : QStringLiteral("VALOR APROX. DOS TRIBUTOS"));
            v1 << v(tot().vTotTrib);
        }
        t1 << QStringLiteral("VALOR TOTAL DOS PRODUTOS");
        v1 << v(tot().vProd);
        const QStringList t2{QStringLiteral("VALOR DO FRETE"), QStringLiteral("VALOR DO SEGURO"), QStringLiteral("DESCONTO"),
                             m_paisagem ? QStringLiteral("OUTRAS DESPESAS ACESSÓRIAS") : QStringLiteral("OUTRAS DESP. ACESS."),
                             QStringLiteral("VALOR DO IPI"), QStringLiteral("VALOR TOTAL DA NOTA")};
        const QStringList v2{v(tot().vFrete), v(tot().vSeg), v(tot().vDesc), v(tot().vOutro), v(tot().vIPI), v(tot().vNF)};
        // row 1: the dividers of the form design (portrait 752 px wide, landscape 1008), scaled to the width
        std::vector<double> divisores;
        // One divider fewer than there are captions: four for five fields, five for six. The last
        // field runs to the right edge. A new caption needs a new divider in both lists.
        if (m_paisagem) divisores = trib ? std::vector<double>{182, 334, 486, 638, 789} : std::vector<double>{219, 409, 599, 789};
        else divisores = trib ? std::vector<double>{112, 228, 344, 460, 573} : std::vector<double>{141, 285, 429, 573};
        // The dividers count from the page's left, not from x0. At full scale the first landscape
        // field therefore runs from 18 to 219 px and is 201 px wide, the turned title having taken
        // the rest.
        const double escala = m_W / (m_paisagem ? 1008.0 : 752.0);
        double esquerda = x0;
        for (int i = 0; i < t1.size(); ++i) {
            const double direita = i < int(divisores.size()) ? divisores[size_t(i)] * escala : m_W;
            q.campo(esquerda, y, direita - esquerda, m_h, t1[i], v1[i], Alinhamento::Direita);
            esquerda = direita;
        }
        const double w2 = W / t2.size();
        // Grey ground for the sixth field, the document's total. It is added before the fields so
        // that the caption and value print over it; the 5 has to follow any change in the order of
        // t2.
        b.caixa({px(x0 + 5 * w2), px(y + m_h), px(w2), px(m_h)}, 0, true).cor = QColor(0xE5, 0xE5, 0xE5);
        for (int i = 0; i < t2.size(); ++i) q.campo(x0 + i * w2, y + m_h, w2, m_h, t2[i], v2[i], Alinhamento::Direita);
        b.altura = px(y + 2 * m_h + 2);
        return b;
    }

    Banda Transporte()
    {
        Banda b;
        Quadro q(b, m_e);
        // Without volumes the frame still shows one empty row.
        const int volumes = qMax(1, m_nfe.transp.vol.Count());
        const double hVol = 11;
        // The first volume fits the normal row height and each further one adds 11 px. With rows
        // of 30 px, three volumes need 30 + 2 * 11 = 52 px. The same extra goes to the title's
        // box, so that it ends level with the frame.
        const double y = inicioQuadro(b, q, 3, m_paisagem ? QStringLiteral("TRANSPORTADOR\nVOL. TRANSP.") : QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"),
                                      (volumes - 1) * hVol);
        const double x0 = m_esq, W = m_W - m_esq;
        const TTransp& t = m_nfe.transp;
        bool ok = false;
        // The freight wording depends on the layout version of the document, so the version number
        // is converted for the lookup.
        const TVersaoDF versao = NumeroParaVersaoDF(ok, m_nfe.infNFe.GetVersao());
        const QString docTransp = m_paisagem && t.transporta.CNPJCPF.trimmed().isEmpty() ? QString() : FormatarCNPJouCPF(t.transporta.CNPJCPF);
        q.campo(x0, y, W - 460, m_h, QStringLiteral("RAZÃO SOCIAL"), t.transporta.xNome);
        // The fixed fields must fill the offset of the first: 120 + 80 + 80 + 30 + 150 = 460 here,
        // and 220 + 30 + 150 = 400 in the row below.
        q.campo(x0 + W - 460, y, 120, m_h, QStringLiteral("FRETE POR CONTA"), ModalidadeFreteParaDescricao(t.modFrete, versao));
        q.campo(x0 + W - 340, y, 80, m_h, QStringLiteral("CÓDIGO ANTT"), t.veicTransp.RNTC, Alinhamento::Centro);
        q.campo(x0 + W - 260, y, 80, m_h, QStringLiteral("PLACA DO VEÍCULO"), t.veicTransp.placa, Alinhamento::Centro);
        q.campo(x0 + W - 180, y, 30, m_h, QStringLiteral("UF"), t.veicTransp.UF, Alinhamento::Centro);
        q.campo(x0 + W - 150, y, 150, m_h, QStringLiteral("CNPJ / CPF"), docTransp, Alinhamento::Centro);
        q.campo(x0, y + m_h, W - 400, m_h, QStringLiteral("ENDEREÇO"), t.transporta.xEnder);
        q.campo(x0 + W - 400, y + m_h, 220, m_h, QStringLiteral("MUNICÍPIO"), t.transporta.xMun);
        q.campo(x0 + W - 180, y + m_h, 30, m_h, QStringLiteral("UF"), t.transporta.UF, Alinhamento::Centro);
        q.campo(x0 + W - 150, y + m_h, 150, m_h, QStringLiteral("INSCRIÇÃO ESTADUAL"), t.transporta.IE, Alinhamento::Centro);
        const double y3 = y + 2 * m_h;
        const double hLinha = m_h + (volumes - 1) * hVol;
        const QStringList titulos{QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"), QStringLiteral("MARCA"),
                                  QStringLiteral("NUMERAÇÃO"), QStringLiteral("PESO BRUTO"), QStringLiteral("PESO LÍQUIDO")};
        // Shares of the width in the order of the captions. They add up to 1, so the last box ends
        // at the frame's right edge.
        const double larg[] = {0.12, 0.22, 0.22, 0.16, 0.14, 0.14};
        double x = x0;
        for (int i = 0; i < 6; ++i) {
            const double w = W * larg[i];
            q.caixa(x, y3, w, hLinha);
            q.texto(x + 2, y3 + 1, w - 4, 9, titulos[i], m_e.titulo);
            for (int n = 0; n < m_nfe.transp.vol.Count(); ++n) {
                const TVolCollectionItem& vol = m_nfe.transp.vol[n];
                QString valor;
                switch (i) {
                // A quantity of zero prints as blank, and so do zero weights, rather than as a
                // figure that looks declared.
                case 0: valor = vol.qVol > 0 ? QString::number(vol.qVol) : QString(); break;
                case 1: valor = vol.esp; break;
                case 2: valor = vol.marca; break;
                case 3: valor = vol.nVol; break;
                case 4: valor = vol.pesoB > Currency() ? FormatarMascara(vol.pesoB, QStringLiteral(",0.000")) : QString(); break;
                case 5: valor = vol.pesoL > Currency() ? FormatarMascara(vol.pesoL, QStringLiteral(",0.000")) : QString(); break;
                }
                q.texto(x + 2, y3 + 12 + n * hVol, w - 4, hVol, valor, m_e.valor, i >= 4 ? Alinhamento::Direita : Alinhamento::Esquerda);
            }
            x += w;
        }
        b.altura = px(y3 + hLinha + 2);
        return b;
    }

    // ---- items ---------------------------------------------------------------------------------
    void CalculaColunas()
    {
        Colunas& c = m_col;
        // The document's total discount is handed over for the decision whether the items get a
        // discount column.
        c.mostraDesconto = m_c.MostrarDescAcrescItem(tot().vDesc.toDouble());
        c.mostraEAN = m_paisagem && m_c.ExibeEAN();
        c.mostraST = m_paisagem;
        c.codigo = m_c.LarguraCodProd + 2;
        c.ean = c.mostraEAN ? 62 : 0;
        c.ncm = 40; c.cst = 24; c.cfop = 26; c.un = 26;
        c.qtd = m_paisagem ? 51 : 45; c.vun = m_paisagem ? 62 : 50; c.vtot = m_paisagem ? 55 : 52; c.vdesc = 48;
        c.bc = 48; c.icms = 44; c.bcst = c.mostraST ? 48 : 0; c.st = c.mostraST ? 44 : 0; c.ipi = 40; c.aicms = 24; c.aipi = 24;
        // Without a discount column its width is shared by quantity, unit value and total. In
        // portrait the four make 45 + 50 + 52 + 48 = 195 px; w is trunc(183 / 3) = 61, so quantity
        // and unit value get 65 each and the total the remaining 65. The sum is unchanged, so the
        // description is not affected.
        if (!c.mostraDesconto) {
            const double span = c.qtd + c.vun + c.vtot + c.vdesc;
            const double w = std::trunc((span - 12) / 3);
            c.qtd = w + 4; c.vun = w + 4; c.vtot = span - 2 * (w + 4); c.vdesc = 0;
        }
        const double resto = c.ncm + c.cst + c.cfop + c.un + c.qtd + c.vun + c.vtot + c.vdesc + c.bc + c.icms + c.bcst + c.st + c.ipi + c.aicms + c.aipi;
        // The description takes what is left. In portrait at 752 px, with the default code width
        // and a discount column, that is 752 - 56 - 491 = 205 px. A wider code column is paid for
        // here: LarguraCodProd 100 instead of 54 leaves 159 px.
        c.descricao = m_W - c.codigo - c.ean - resto;
    }

    // Column lefts and widths in order, with their titles.
    struct Coluna { double x, w; QString cima, baixo; Alinhamento a; bool quebra = false; };
    std::vector<Coluna> colunas() const
    {
        const Colunas& c = m_col;
        std::vector<Coluna> r;
        double x = 0;
        // A column of width 0 is not listed and does not move x. The resulting list has to match
        // `mostra` in Itens entry by entry.
        auto add = [&](double w, const QString& cima, const QString& baixo, Alinhamento a) {
            if (w > 0) r.push_back({x, w, cima, baixo, a});
            x += w;
        };
        const QString tituloCodigo = c.codigo - 2 < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.") : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO");
        const QString tituloDesc = c.descricao < 73 ? QStringLiteral("DESCR. PROD. / SERV.") : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO");
        const bool simples = m_nfe.Emit.CRT == TCRT::crtSimplesNacional;
        const bool total2 = c.vtot < 53;
        add(c.codigo, tituloCodigo, {}, Alinhamento::Esquerda);
        // r.back() is the column just added, so this line must directly follow its add; the same
        // goes for the description below.
        r.back().quebra = c.codigo - 2 <= 90;          // the code title on two lines when narrow
        add(c.ean, QStringLiteral("EAN"), {}, Alinhamento::Esquerda);
        add(c.descricao, tituloDesc, {}, Alinhamento::Esquerda);
        r.back().quebra = c.descricao <= 128;
        add(c.ncm, QStringLiteral("NCM / SH"), {}, Alinhamento::Centro);
        add(c.cst, simples ? QStringLiteral("CSOSN") : QStringLiteral("CST"), {}, Alinhamento::Centro);
        add(c.cfop, QStringLiteral("CFOP"), {}, Alinhamento::Centro);
        add(c.un, QStringLiteral("UNID."), {}, Alinhamento::Centro);
        add(c.qtd, c.qtd < 48 && !m_paisagem ? QStringLiteral("QUANT.") : QStringLiteral("QUANTIDADE"), {}, Alinhamento::Direita);
        // At 62 px or more the caption fits on one line. The portrait's usual 50 px need two, so
        // the second word goes to the lower line.
        add(c.vun, c.vun < 62 ? QStringLiteral("VALOR") : QStringLiteral("VALOR UNITÁRIO"), c.vun < 62 ? QStringLiteral("UNITÁRIO") : QString(),
            Alinhamento::Direita);
        // the total and discount columns swap meaning with the net total
        const bool liquido = m_liquido;
        const bool perc = m_c.ImprimeDescPorPercentual;
        if (c.vdesc > 0) {
            // With the net total this column shows the discount and the next one the net value;
            // otherwise they show the total and the discount. Itens fills its texts by the same
            // rule. The percentage caption cannot meet the net one, as m_liquido is off when
            // discounts print as percentages.
            add(c.vtot, QStringLiteral("VALOR"), liquido ? QStringLiteral("DESCONTO") : QStringLiteral("TOTAL"), Alinhamento::Direita);
            add(c.vdesc, perc ? QStringLiteral("PERC.(%)") : QStringLiteral("VALOR"), liquido ? QStringLiteral("LÍQUIDO") : QStringLiteral("DESCONTO"),
                Alinhamento::Direita);
        } else {
            add(c.vtot, total2 ? QStringLiteral("VALOR") : QStringLiteral("VALOR TOTAL"), total2 ? QStringLiteral("TOTAL") : QString(), Alinhamento::Direita);
        }
        add(c.bc, QStringLiteral("BASE"), QStringLiteral("CÁLC. ICMS"), Alinhamento::Direita);
        add(c.icms, QStringLiteral("VALOR"), QStringLiteral("I.C.M.S."), Alinhamento::Direita);
        add(c.bcst, QStringLiteral("BASE CALC"), QStringLiteral("ICMS S.T."), Alinhamento::Direita);
        add(c.st, QStringLiteral("VALOR"), QStringLiteral("ICMS S.T."), Alinhamento::Direita);
        add(c.ipi, QStringLiteral("VALOR"), QStringLiteral("I.P.I."), Alinhamento::Direita);
        add(c.aicms, QStringLiteral("ALÍQ."), QStringLiteral("ICMS"), Alinhamento::Direita);
        add(c.aipi, QStringLiteral("ALÍQ."), QStringLiteral("IPI"), Alinhamento::Direita);
        return r;
    }

    Banda CabecalhoItens()
    {
        // Has to come first: the captions below and later Itens read the widths it sets.
        CalculaColunas();
        Banda b;
        Quadro q(b, m_e);
        double y = 0;
        // stamp of a cancelled or denied document
        const int cStat = m_nfe.procNFe.cStat;
        QString carimbo;
        if (m_c.Cancelada) carimbo = QStringLiteral("NF-e CANCELADA");
        else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302) carimbo = QStringLiteral("NF-e DENEGADA");
        if (!carimbo.isEmpty()) {
            q.texto(0, y, m_W, 30, carimbo, fonte(QStringLiteral("Arial"), 20, true), Alinhamento::Centro);
            b.elementos.back().cor = QColor(0xA0, 0xA0, 0xA0);
            // Stamp and warning each push the titles down, by 32 and 18 px, so the band's height
            // depends on the document's state.
            y += 32;
        }
        // Any emission type other than normal gets a contingency warning. For DPEC it has its own
        // wording and disappears once the document has a protocol number.
        if (m_nfe.ide.tpEmis != TTipoEmissao::teNormal) {
            QString aviso = QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos");
            bool mostra = true;
            if (m_nfe.ide.tpEmis == TTipoEmissao::teDPEC) {
                aviso = QStringLiteral("DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal do Brasil");
                mostra = m_nfe.procNFe.nProt.isEmpty();
            }
            if (mostra) {
                q.texto(0, y, m_W, 16, aviso, fonte(QStringLiteral("Arial"), 9, true), Alinhamento::Centro);
                b.elementos.back().cor = QColor(0x80, 0x80, 0x80);
                y += 18;
            }
        }
        // the items' section title changes from page 2 on
        const double ySecao = y;
        // An expression and not a fixed text, because the same band prints on several pages and
        // the page is known only at that time.
        b.expressao({px(0), px(ySecao), px(m_W), px(10)}, [](const Relatorio::Contexto& c) {
             return c.pagina > 1 ? QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS") : QStringLiteral("DADOS DO PRODUTO / SERVIÇOS");
         }).fonte = m_e.secao;
        y += 11;
        // The grey ground comes before the frame and the captions so that it lies under them.
        b.caixa({px(0), px(y), px(m_W), px(24)}, 0, true).cor = QColor(0xE5, 0xE5, 0xE5);
        q.caixa(0, y, m_W, 24);
        for (const Coluna& c : colunas()) {
            if (c.x > 0) q.linha(c.x, y, c.x, y + 24);
            // Estimates 3.2 px per character to decide whether a single caption needs two lines.
            // "NCM / SH" needs 25.6 of its 40 px and stays on one; "CÓDIGO DO PROD. / SERV." needs
            // 73.6 and wraps in the default 56 px.
            const bool duas = !c.baixo.isEmpty() || c.quebra || c.cima.size() * 3.2 > c.w;
            if (c.baixo.isEmpty())
                q.texto(c.x + 1, y + (duas ? 4 : 8), c.w - 2, duas ? 18 : 9, c.cima, m_e.titulo, Alinhamento::Centro, true);
            else {
                q.texto(c.x + 1, y + 4, c.w - 2, 9, c.cima, m_e.titulo, Alinhamento::Centro);
                q.texto(c.x + 1, y + 13, c.w - 2, 9, c.baixo, m_e.titulo, Alinhamento::Centro);
            }
        }
        b.altura = px(y + 24);
        // a document without items has no item titles to continue on later pages
        if (m_nfe.det.isEmpty()) b.imprimeSe = [](const Relatorio::Contexto& c) { return c.pagina == 1; };
        return b;
    }

    void Itens(Relatorio::Definicao& def)
    {
        // Shared ownership, because the band's callbacks read the rows when the report is laid
        // out, after this method and the builder are gone.
        auto linhas = std::make_shared<std::vector<LinhaItem>>();
        const auto cols = colunas();
        const bool simples = m_nfe.Emit.CRT == TCRT::crtSimplesNacional;
        // The smallest row height in pixels. With the default spacing of 7 it is 12 in portrait
        // and 11 in landscape, or 10 with Courier New. A spacing above the threshold of 12 or 13
        // is used as given.
        const double minimo = m_paisagem ? (m_c.EspacoEntreProdutos > (m_c.Fonte.Nome == TNomeFonte::nfCourierNew ? 12 : 13)
                                                 ? m_c.EspacoEntreProdutos : (m_c.Fonte.Nome == TNomeFonte::nfCourierNew ? 10 : 11))
                                         : (m_c.EspacoEntreProdutos < 13 ? 12 : m_c.EspacoEntreProdutos);
        // Must equal the width the description is printed in, c.w - 4 below; otherwise the text
        // would wrap differently from what was measured and the row height would be wrong.
        const double wDesc = m_col.descricao - 4;
        for (int i = 0; i < m_nfe.det.Count(); ++i) {
            const auto& det = m_nfe.det[i];
            const TProd& p = det.Prod;
            const TICMS& icms = det.Imposto.ICMS;
            LinhaItem l;
            l.codigo = m_paisagem ? p.cProd : m_c.TextoCodigoProduto(p.cEAN, p.cProd);
            l.ean = p.cEAN;
            l.descricao = m_c.TextoDescricaoProduto(m_nfe, i);
            // Only in this mode does the additional information become a text of its own below the
            // item. Semicolons in it turn into line breaks.
            if (m_c.ExibeInforAdicProduto == TinfAdcProd::infSeparadamente)
                l.infAd = QString(det.infAdProd.trimmed()).replace(QLatin1Char(';'), QLatin1Char('\n'));
            l.ncm = p.NCM;
            // The goods' origin comes before the tax code, so origin 0 with CST 60 reads 060.
            // Emitters under Simples Nacional use the CSOSN instead, and the column's caption
            // follows the same test.
            l.cst = OrigemMercadoriaParaTexto(icms.orig) + (simples ? CSOSNParaTexto(icms.CSOSN) : CSTICMSParaTexto(icms.CST));
            l.cfop = p.CFOP;
            switch (m_c.ImprimeValor) {
            case TImprimirUnidQtdeValor::iuComercial:
                l.unidade = p.uCom; l.quantidade = m_c.FormatarQuantidade(p.qCom.toDouble()); l.unitario = m_c.FormatarValorUnitario(p.vUnCom);
                break;
            case TImprimirUnidQtdeValor::iuTributavel:
                l.unidade = p.uTrib; l.quantidade = m_c.FormatarQuantidade(p.qTrib.toDouble()); l.unitario = m_c.FormatarValorUnitario(p.vUnTrib);
                break;
            case TImprimirUnidQtdeValor::iuComercialETributavel:
                // Both units are shown only when they differ; equal ones print once, as the
                // commercial unit.
                if (p.uCom != p.uTrib) {
                    l.unidade = m_c.TextoUnidades(p.uCom, p.uTrib);
                    l.quantidade = m_c.TextoQuantidades(p.qCom.toDouble(), p.qTrib.toDouble());
                    l.unitario = m_c.TextoValoresUnitarios(p.vUnCom, p.vUnTrib);
                } else {
                    l.unidade = p.uCom; l.quantidade = m_c.FormatarQuantidade(p.qCom.toDouble()); l.unitario = m_c.FormatarValorUnitario(p.vUnCom);
                }
                break;
            }
            const double d = m_c.ValorDescontoItem(p.vDesc.toDouble(), p.qCom.toDouble(), p.vUnCom);
            // The two texts follow the captions chosen in colunas(). For a product value of 100
            // and a discount of 10, the net form puts 10 in the first column and 90 in the second;
            // the plain form puts 100 and 10.
            if (m_liquido) {
                l.total = FormatarValor(d);
                l.desconto = FormatarValor(p.vProd.toDouble() - d);
            } else {
                l.total = FormatarValor(p.vProd);
                l.desconto = FormatarValor(d);
            }
            // Without a discount column the remaining one is titled as the total value, so it must
            // hold the product's value even when the net total is on.
            if (!m_col.mostraDesconto) l.total = FormatarValor(p.vProd);
            l.bcIcms = v(icms.vBC); l.icms = v(icms.vICMS); l.bcSt = v(icms.vBCST); l.st = v(icms.vICMSST);
            l.ipi = v(det.Imposto.IPI.vIPI); l.aliqIcms = v(icms.pICMS); l.aliqIpi = v(det.Imposto.IPI.pIPI);
            const double hDesc = mmParaPx(Relatorio::Medida::alturaQuebrada(m_e.item, l.descricao, px(wDesc)));
            // Texts with a line break show two units, so the row needs at least two lines even if
            // the description is short.
            const double hDuas = l.unidade.contains(QLatin1Char('\n')) ? 2 * mmParaPx(Relatorio::Medida::alturaLinha(m_e.item)) : 0;
            // The tallest content wins; the added pixel covers the 1 px by which the cell texts
            // start below the row's top.
            l.altura = qMax(minimo, qMax(hDesc, hDuas) + 1);
            if (!l.infAd.isEmpty()) l.altura += mmParaPx(Relatorio::Medida::alturaQuebrada(m_e.item, l.infAd, px(m_W - 8))) + 2;
            linhas->push_back(l);
        }
        // The table holds just the row's index, and the callbacks use it to look up the prepared
        // texts. Rows must therefore keep the order they were pushed in.
        auto tabela = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("I")});
        for (int i = 0; i < int(linhas->size()); ++i) tabela->acrescenta({i});
        def.dados = tabela;
        Banda& b = def.detalhe;
        b.alturaDe = [linhas](const Relatorio::Contexto& c) { return px((*linhas)[size_t(c.valor(QStringLiteral("I")).toInt())].altura); };
        // the row's frame: side rules and the bottom rule follow its height
        auto campo = [linhas](QString LinhaItem::*membro) {
            return [linhas, membro](const Relatorio::Contexto& c) { return (*linhas)[size_t(c.valor(QStringLiteral("I")).toInt())].*membro; };
        };
        // Picked by position below: 1 is the EAN, 10 the discount, 13 and 14 the ICMS ST pair. A
        // member inserted in this list shifts those numbers.
        QString LinhaItem::*membros[] = {&LinhaItem::codigo, &LinhaItem::ean, &LinhaItem::descricao, &LinhaItem::ncm, &LinhaItem::cst,
                                         &LinhaItem::cfop, &LinhaItem::unidade, &LinhaItem::quantidade, &LinhaItem::unitario,
                                         &LinhaItem::total, &LinhaItem::desconto, &LinhaItem::bcIcms, &LinhaItem::icms,
                                         &LinhaItem::bcSt, &LinhaItem::st, &LinhaItem::ipi, &LinhaItem::aliqIcms, &LinhaItem::aliqIpi};
        // which member each visible column shows, in column order
        std::vector<QString LinhaItem::*> mostra;
        // Has to repeat the order and the conditions of colunas(). A difference would put values
        // under the wrong caption, since both lists are walked with the same index. A portrait
        // page with the discount has 15 entries in each, a landscape page with discount and EAN
        // has 18.
        mostra.push_back(membros[0]);
        if (m_col.mostraEAN) mostra.push_back(membros[1]);
        for (int k = 2; k <= 9; ++k) mostra.push_back(membros[k]);
        if (m_col.vdesc > 0) mostra.push_back(membros[10]);
        mostra.push_back(membros[11]);
        mostra.push_back(membros[12]);
        if (m_col.mostraST) { mostra.push_back(membros[13]); mostra.push_back(membros[14]); }
        for (int k = 15; k <= 17; ++k) mostra.push_back(membros[k]);
        // every other row shaded (2nd, 4th ...), the column rules down each row, a light rule on top
        if (m_c.AlternaCoresProdutos)
            b.caixa({0, 0, px(m_W), 0}, 0, true).esticado().se([](const Relatorio::Contexto& c) {
                 return c.valor(QStringLiteral("I")).toInt() % 2 == 1;
             }).cor = QColor(0xE5, 0xE5, 0xE5);
        // The rules are created with no length and stretched to the row's height, which varies by
        // item. The first, at x = 0, is also the left side of the frame; the next statement adds
        // the right side.
        for (const Coluna& c : cols) b.linha({px(c.x), 0}, {px(c.x), 0}, 0.2).esticado();
        b.linha({px(m_W), 0}, {px(m_W), 0}, 0.2).esticado();
        b.linha({0, 0}, {px(m_W), 0}, 0.1).cor = QColor(0xC0, 0xC0, 0xC0);
        // the frame of the items is closed under the last row of every page
        def.fechamentoDetalhe.altura = px(1);
        def.fechamentoDetalhe.linha({0, 0}, {px(m_W), 0}, 0.2);
        for (size_t k = 0; k < cols.size() && k < mostra.size(); ++k) {
            const Coluna& c = cols[k];
            // The text keeps 2 px free on either side of the column.
            Relatorio::Elemento& e = b.expressao({px(c.x + 2), px(1), px(c.w - 4), px(200)}, campo(mostra[k]));
            e.fonte = m_e.item;
            // Only the description wraps to its column, so it is the cell whose wrapped height was
            // measured above.
            e.quebraLinhas = (mostra[k] == &LinhaItem::descricao);
            e.alinhamento = (mostra[k] == &LinhaItem::descricao || mostra[k] == &LinhaItem::codigo || mostra[k] == &LinhaItem::ean)
                                ? Alinhamento::Esquerda : c.a;
        }
        b.expressao({px(4), px(0), px(m_W - 8), px(200)}, [linhas](const Relatorio::Contexto& c) {
             const LinhaItem& l = (*linhas)[size_t(c.valor(QStringLiteral("I")).toInt())];
             return l.infAd.isEmpty() ? QString() : QStringLiteral("\n\n") + l.infAd;
         }).quebra().fonte = m_e.item;
    }

    // ---- footer of page 1: ISSQN and additional data -------------------------------------------
    void Rodape(Relatorio::Definicao& def)
    {
        Banda b;
        m_ultimaBanda = &b;
        Quadro q(b, m_e);
        double y = 0;
        const TISSQNtot& iss = m_nfe.total.ISSQNtot;
        // The ISSQN frame prints when the setting forces it, or when the service totals add up to
        // more than zero and the emitter has a municipal registration.
        const bool mostraIss = m_c.ExibeDadosISSQN || (iss.vServ + iss.vBC + iss.vISS > Currency() && !m_nfe.Emit.IM.isEmpty());
        if (mostraIss) {
            const double yy = y + (m_paisagem ? 0 : 11);
            secao(q, yy, m_h, m_paisagem ? QStringLiteral("ISSQN") : QStringLiteral("CÁLCULO DO ISSQN"));
            const double x0 = m_esq, w = (m_W - m_esq) / 4;
            q.campo(x0, yy, w, m_h, QStringLiteral("INSCRIÇÃO MUNICIPAL"), m_nfe.Emit.IM);
            q.campo(x0 + w, yy, w, m_h, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), v(iss.vServ), Alinhamento::Direita);
            q.campo(x0 + 2 * w, yy, w, m_h, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), v(iss.vBC), Alinhamento::Direita);
            q.campo(x0 + 3 * w, yy, w, m_h, QStringLiteral("VALOR DO ISSQN"), v(iss.vISS), Alinhamento::Direita);
            y = yy + m_h + 2;
        }
        // additional data, cut to the box; the rest continues after the items
        const double yDados = y + (m_paisagem ? 0 : 11);
        const double x0 = m_esq;
        // 68% of the width goes to the additional information and the rest to the tax authority's
        // box; at 752 px in portrait that is about 507 px of text.
        const double wInfo = (m_W - m_esq) * 0.68 - 4;
        const double hMemoPadrao = 88;
        // the homologation stamp has its own line at the foot of the box, under the text
        const bool homologacao = m_nfe.ide.tpAmb == TTipoAmbiente::taHomologacao;
        const double hCarimbo = homologacao ? 14 : 0;
        // One kind of line break is left, so the measuring and the search for a cut need to know
        // only that one.
        const QString texto = m_c.TextoDadosAdicionais(m_nfe).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const double alturaTexto = mmParaPx(Relatorio::Medida::alturaQuebrada(m_e.info, texto, px(wInfo)));
        double hMemo = hMemoPadrao;
        // The stamp's line comes off the text's room: 88 - 14 = 74 px in homologation, the full 88
        // otherwise.
        const double hTexto = hMemoPadrao - hCarimbo;
        QString cabe = texto, resto;
        if (m_c.ExpandirDadosAdicionaisAuto) {
            // In this mode the box grows with the text and nothing is left over for a
            // continuation. A text of 200 px gives a box of 204 px, or 218 with the stamp.
            hMemo = qMax(hMemoPadrao, alturaTexto + 4 + hCarimbo);
        } else if (alturaTexto > hTexto) {
            // cut at the last blank or line break while the head is taller than the box
            int corte = int(texto.size());
            // Goes back one separator at a time and stops at the first head that fits, so as much
            // as possible stays on page 1. In "AAA BBB CCC" the first cut tried is 7, leaving "AAA
            // BBB", and the next is 3.
            while (corte > 0) {
                const int a = int(qMax(texto.lastIndexOf(QLatin1Char(' '), corte - 1), texto.lastIndexOf(QLatin1Char('\n'), corte - 1)));
                // No separator is left to cut at, so the head stays empty and the whole text goes
                // to the continuation.
                if (a <= 0) { corte = 0; break; }
                corte = a;
                if (mmParaPx(Relatorio::Medida::alturaQuebrada(m_e.info, texto.left(corte), px(wInfo))) <= hTexto) break;
            }
            cabe = texto.left(corte);
            // Trimming removes the separator at which the text was cut, so the continuation does
            // not start with a blank.
            resto = texto.mid(corte).trimmed();
        }
        secao(q, yDados, hMemo + 12, QStringLiteral("DADOS ADICIONAIS"));
        // The 12 px hold the 10 px caption above the text and 2 px below it.
        const double hQuadro = hMemo + 12;
        q.caixa(x0, yDados, wInfo + 4, hQuadro);
        q.caixa(x0 + wInfo + 4, yDados, m_W - x0 - wInfo - 4, hQuadro);
        q.texto(x0 + 2, yDados + 1, wInfo, 9, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), m_e.titulo);
        // Shorter by the stamp's height, so the text ends above the homologation line.
        q.texto(x0 + 2, yDados + 10, wInfo, hMemo - hCarimbo, cabe, m_e.info, Alinhamento::Esquerda, true);
        q.texto(x0 + wInfo + 6, yDados + 1, m_W - x0 - wInfo - 8, 9, QStringLiteral("RESERVADO AO FISCO"), m_e.titulo);
        q.texto(x0 + wInfo + 6, yDados + 10, m_W - x0 - wInfo - 8, hMemo, m_nfe.procNFe.xMsg, m_e.info, Alinhamento::Esquerda, true);
        if (homologacao)
            q.texto(x0, yDados + 10 + hMemo - hCarimbo, wInfo, hCarimbo, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"),
                    fonte(QStringLiteral("Arial"), 10, true), Alinhamento::Centro);
        double yFim = yDados + hQuadro + 1;
        // The time is read while the definition is being built, not when the page comes out of the
        // printer.
        if (!m_c.Usuario.isEmpty())
            q.texto(0, yFim, m_W / 2, 10, QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + Espera::agora().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                              + QStringLiteral(" - ") + m_c.Usuario, m_e.titulo);
        if (!m_c.Sistema.isEmpty()) q.texto(m_W / 2, yFim, m_W / 2, 10, m_c.Sistema, m_e.titulo, Alinhamento::Direita);
        yFim += 11;
        if (m_c.PosCanhoto == TPosRecibo::prRodape) {
            Banda rodape;
            // The height has to be set before stacking so that the stub lands below the footer and
            // not over it. In landscape the stub is empty and this leaves the footer as it was.
            rodape.altura = px(yFim);
            rodape.elementos = b.elementos;
            rodape.empilha(m_canhotoRodape);
            b = rodape;
        } else {
            b.altura = px(yFim);
        }
        // Set after the branch above, because that replaces the whole band and would lose the
        // condition.
        b.imprimeSe = [](const Relatorio::Contexto& c) { return c.pagina == 1; };
        def.rodapePagina = b;

        if (!resto.isEmpty()) {
            // The rest of the additional data goes into the summary, which follows the items, as a
            // box over the full width. It is measured in the same m_W - 8 in which it is printed.
            Banda r;
            Quadro qr(r, m_e);
            const double h = mmParaPx(Relatorio::Medida::alturaQuebrada(m_e.info, resto, px(m_W - 8))) + 4;
            qr.caixa(0, 4, m_W, h + 12);
            qr.texto(2, 5, m_W - 4, 9, QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"), m_e.titulo);
            qr.texto(4, 14, m_W - 8, h, resto, m_e.info, Alinhamento::Esquerda, true);
            r.altura = px(h + 18);
            const bool primeira = m_c.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina;
            // If the items end on page 1, the continuation starts a new page unless the setting
            // allows it to share the first one. From page 2 on it simply follows the items.
            r.novaPaginaSe = [primeira](const Relatorio::Contexto& c) { return c.pagina == 1 && !primeira; };
            def.resumo = r;
        }
    }
};

} // namespace

// comTira keeps its default here, which has no effect: the strip needs paisagem as well.
Relatorio::Definicao TfrlDANFeRLRetrato::Monta(TFisNFeDANFeRL& c, const TNFe& nfe, bool paraPDF) const
{
    return Montador(c, nfe, paraPDF, false).monta();
}

namespace {

// Page 1 prints the band `primeira`, later pages the band `seguintes`: one band whose elements
// and height follow the page.
void PorPagina(Relatorio::Banda& primeira, const Relatorio::Banda& seguintes)
{
    using Condicao = std::function<bool(const Relatorio::Contexto&)>;
    // Joins the page test with the element's own condition instead of replacing it. A watermark
    // meant for later pages, taken from the page 1 layout, thus matches no page at all, and its
    // counterpart from the wide layout prints instead.
    auto naPagina = [](Condicao propria, bool primeiraPagina) -> Condicao {
        return [propria, primeiraPagina](const Relatorio::Contexto& c) {
            return (c.pagina == 1) == primeiraPagina && (!propria || propria(c));
        };
    };
    for (Relatorio::Elemento& e : primeira.elementos) e.imprimeSe = naPagina(e.imprimeSe, true);
    // Taken by copy, because the source definition is const and its condition has to be changed.
    for (Relatorio::Elemento e : seguintes.elementos) {
        e.imprimeSe = naPagina(e.imprimeSe, false);
        primeira.elementos.push_back(std::move(e));
    }
    // Gives both kinds of band the same form: the row's height function if there is one, otherwise
    // a function returning the fixed height.
    auto altura = [](const Relatorio::Banda& b) -> std::function<double(const Relatorio::Contexto&)> {
        if (b.alturaDe) return b.alturaDe;
        return [h = b.altura](const Relatorio::Contexto&) { return h; };
    };
    // Both functions are copied before the assignment takes place, so the new one calls the band's
    // former height function and not itself.
    primeira.alturaDe = [a = altura(primeira), b = altura(seguintes)](const Relatorio::Contexto& c) { return c.pagina == 1 ? a(c) : b(c); };
    // The fixed height keeps the larger of the two, while alturaDe gives the one that fits the
    // page.
    primeira.altura = qMax(primeira.altura, seguintes.altura);
}

} // namespace

Relatorio::Definicao TfrlDANFeRLPaisagem::Monta(TFisNFeDANFeRL& c, const TNFe& nfe, bool paraPDF) const
{
    // the stub strip prints on page 1 only: from page 2 on the frames take the width it leaves
    Relatorio::Definicao def = Montador(c, nfe, paraPDF, true).monta();
    // A second layout of the same document without the strip, so its frames are 73 px wider and
    // are not shifted. The extra width goes to the description, which can make rows lower on later
    // pages. Both layouts list the items in the same order, so the index from def's table also
    // finds the right row in this one's data.
    const Relatorio::Definicao larga = Montador(c, nfe, paraPDF, true, false).monta();
    // Merges just the bands that differ between page 1 and the rest. The title bands and the
    // footer belong to page 1 and stay as the strip layout made them.
    PorPagina(def.cabecalhoPagina, larga.cabecalhoPagina);
    PorPagina(def.cabecalhoColunas, larga.cabecalhoColunas);
    PorPagina(def.detalhe, larga.detalhe);
    return def;   // the continued additional data keeps page 1's cut and width
}

} // namespace nfe::danfe
