/*
 * Paints laid-out pages onto any QPainter and drives that for PDF files and printers. Items are
 * kept in millimetres and scaled by a factor k, the device's dots per millimetre. gravaPdf and
 * imprime both set a page's layout before starting that page, then call pintaPagina for its items.
 * They report trouble differently: gravaPdf throws when painting cannot begin, while imprime
 * returns false.
 */
#include "platform/report/Pintura.h"

#include "platform/core/ArquivoAtomico.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace Relatorio {
namespace {

void registraSubstitutos()
{
    // Substitutions are global to the process, so they are registered once, however many fonts or
    // threads ask. Qt turns to them when the named family is not installed.
    static std::once_flag feito;
    std::call_once(feito, [] {
        const QStringList semSerifa{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")};
        const QStringList serifada{QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif")};
        const QStringList fixa{QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"), QStringLiteral("DejaVu Sans Mono")};
        for (const char* f : {"Arial", "Helvetica", "MS Sans Serif", "Tahoma", "Verdana", "Calibri", "Segoe UI"})
            QFont::insertSubstitutions(QString::fromLatin1(f), semSerifa);
        for (const char* f : {"Times New Roman", "Times", "Georgia"})
            QFont::insertSubstitutions(QString::fromLatin1(f), serifada);
        for (const char* f : {"Courier New", "Courier", "Lucida Console", "Consolas", "Draft 10cpi", "Draft 17cpi"})
            QFont::insertSubstitutions(QString::fromLatin1(f), fixa);
    });
}

Qt::Alignment alinhamentoQt(Alinhamento a)
{
    switch (a) {
    case Alinhamento::Centro: return Qt::AlignHCenter;
    case Alinhamento::Direita: return Qt::AlignRight;
    case Alinhamento::Esquerda: break;
    }
    return Qt::AlignLeft;
}

QRectF emPontos(const QRectF& mm, double k)
{
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

// Page size as Qt wants it: a portrait size plus the orientation.
QPageLayout layoutDe(const Pagina& p)
{
    QSizeF s = p.tamanho;
    auto orientacao = QPageLayout::Portrait;
    // A page of 297 x 210 becomes 210 x 297 plus Landscape, and QPageLayout turns it back. Passing
    // the wide size together with Landscape would turn it twice.
    if (s.width() > s.height()) {
        s.transpose();
        orientacao = QPageLayout::Landscape;
    }
    return QPageLayout(QPageSize(s, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), orientacao,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QByteArray xmp(const Documento& d)
{
    // Titles and keywords may hold "&" or "<", which would break the XML if written raw.
    auto esc = [](const QString& t) { return t.toHtmlEscaped().toUtf8(); };
    QByteArray x;
    x += "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
         "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
         "xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n";
    x += "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>" + esc(d.titulo) + "</rdf:li></rdf:Alt></dc:title>\n";
    x += "<dc:creator><rdf:Seq><rdf:li>" + esc(d.autor) + "</rdf:li></rdf:Seq></dc:creator>\n";
    x += "<pdf:Keywords>" + esc(d.palavrasChave) + "</pdf:Keywords>\n";
    x += "<pdf:Producer>Balcora</pdf:Producer>\n";
    x += "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";
    return x;
}

} // namespace

QFont fonteQt(const Fonte& f)
{
    registraSubstitutos();
    QFont q(f.familia);
    // Qt rejects point sizes of zero or less, hence the 10.
    q.setPointSizeF(f.pontos > 0 ? f.pontos : 10);
    q.setBold(f.negrito);
    q.setItalic(f.italico);
    q.setUnderline(f.sublinhado);
    // Medida measures with this font as well, so kerning has to stay the same for both or fitted
    // text would no longer fit.
    q.setKerning(false);
    return q;
}

// k scales positions and line widths but not type: fonts are in points and follow the device's own
// resolution. The two agree when k is that resolution divided by 25.4.
void pintaPagina(const Pagina& pagina, QPainter& p, double k)
{
    p.save();
    Fonte atual;
    // Neighbouring items often share a font, so it is built again only on a change. The flag is
    // needed because the first item's font may equal a default Fonte, which would otherwise leave
    // the painter's own font in use.
    bool temFonte = false;
    for (const ItemPagina& i : pagina.itens) {
        const QRectF r = emPontos(i.area, k);
        switch (i.tipo) {
        case ItemPagina::Tipo::Texto: {
            if (i.texto.isEmpty()) break;
            if (!temFonte || !(atual == i.fonte)) {
                p.setFont(fonteQt(i.fonte));
                atual = i.fonte;
                temFonte = true;
            }
            p.setPen(i.cor);
            int flags = int(alinhamentoQt(i.alinhamento)) | Qt::AlignTop;
            if (i.quebraLinhas) flags |= Qt::TextWordWrap;
            if (i.rotacao != 0) {
                // turned about the centre: the text runs along the area's height
                p.save();
                p.translate(r.center());
                // Qt turns clockwise for positive angles, while rotacao counts counter-clockwise.
                p.rotate(-i.rotacao);
                // At 90 or 270 degrees the remainder is 90 and the sides are swapped: an area of
                // 10 x 40 offers the text a box 40 long and 10 high, centred on the origin. At 180
                // the remainder is 0 and the box stays as it is.
                const bool deLado = qAbs(std::fmod(i.rotacao, 180.0)) > 45;
                const QSizeF s = deLado ? QSizeF(r.height(), r.width()) : r.size();
                p.drawText(QRectF(QPointF(-s.width() / 2, -s.height() / 2), s), flags, i.texto);
                p.restore();
                break;
            }
            p.drawText(r, flags, i.texto);
            break;
        }
        case ItemPagina::Tipo::Linha:
            // At least one device dot: 0.2 mm is about 9.4 dots at 1200 dpi but under one at 96
            // dpi.
            p.setPen(QPen(i.cor, qMax(1.0, i.espessura * k)));
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ItemPagina::Tipo::Caixa:
            // A thickness of zero means no outline at all, which leaves just the fill, if there is
            // one.
            p.setPen(i.espessura > 0 ? QPen(i.cor, qMax(1.0, i.espessura * k)) : QPen(Qt::NoPen));
            p.setBrush(i.preenchida ? QBrush(i.cor) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            p.setBrush(Qt::NoBrush);
            break;
        case ItemPagina::Tipo::Imagem: {
            if (!i.imagem) break;
            // The picture keeps its proportions and sits at the top left, so any spare room is on
            // the right or below.
            QSizeF s = QSizeF(i.imagem->size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.topLeft(), s), *i.imagem);
            break;
        }
        case ItemPagina::Tipo::Barras: {
            if (!i.simbolo) break;
            QRectF alvo = r;
            if (i.simbolo->quadrado) {
                // In an area of 30 x 20 the symbol takes the 20 x 20 at the top left.
                const double lado = qMin(r.width(), r.height());
                alvo = QRectF(r.topLeft(), QSizeF(lado, lado));
            }
            // An outline would widen the bars and narrow the gaps between them.
            p.setPen(Qt::NoPen);
            p.setBrush(i.cor);
            for (const QRectF& b : i.simbolo->barras)
                p.drawRect(QRectF(alvo.x() + b.x() * alvo.width(), alvo.y() + b.y() * alvo.height(),
                                  b.width() * alvo.width(), b.height() * alvo.height()));
            p.setBrush(Qt::NoBrush);
            break;
        }
        }
    }
    p.restore();
}

void gravaPdf(const Documento& d, const QString& caminho, int resolucao)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    ArquivoAtomico arquivo(caminho);
    arquivo.abre();
    {
        // This block ends the painter and destroys the writer before confirma is called; an
        // exception inside it skips confirma.
        QPdfWriter pdf(&arquivo.dispositivo());
        pdf.setResolution(resolucao);
        pdf.setTitle(d.titulo);
        pdf.setCreator(!d.criador.isEmpty() ? d.criador : d.autor.isEmpty() ? QStringLiteral("Balcora") : d.autor);
        // Qt does not derive this metadata from setTitle or setCreator, so the document's title
        // has to be passed both ways.
        pdf.setDocumentXmpMetadata(xmp(d));
        // The first page opens with begin, so its layout must be set by then. Later layouts take
        // effect at newPage, which is why they are set just before it.
        if (!d.paginas.empty()) pdf.setPageLayout(layoutDe(d.paginas.front()));
        QPainter painter;
        if (!painter.begin(&pdf))
            throw std::runtime_error(QStringLiteral("Não foi possível gerar o PDF \"%1\".").arg(caminho).toStdString());
        const double k = resolucao / 25.4;
        for (size_t n = 0; n < d.paginas.size(); ++n) {
            if (n > 0) {
                pdf.setPageLayout(layoutDe(d.paginas[n]));
                pdf.newPage();
            }
            pintaPagina(d.paginas[n], painter, k);
        }
        painter.end();
    }
    arquivo.confirma();
}

bool imprime(const Documento& d, QPrinter& impressora, int de, int ate)
{
    // In a document of 10 pages, 0 to 0 prints 1 to 10 and 8 to 20 prints 8 to 10.
    const int ultima = (ate <= 0 || ate > d.quantidade()) ? d.quantidade() : ate;
    const int primeira = qMax(1, de);
    // An empty range, or an empty document, counts as success and starts no print job.
    if (primeira > ultima) return true;
    // Puts the origin at the paper's corner instead of the printable area's, as the items are
    // measured from there.
    impressora.setFullPage(true);
    impressora.setDocName(d.titulo);
    impressora.setPageLayout(layoutDe(d[primeira - 1]));
    QPainter painter;
    if (!painter.begin(&impressora)) return false;
    for (int n = primeira; n <= ultima; ++n) {
        if (n > primeira) {
            impressora.setPageLayout(layoutDe(d[n - 1]));
            if (!impressora.newPage()) return false;
        }
        pintaPagina(d[n - 1], painter, impressora.resolution() / 25.4);
    }
    return painter.end();
}

} // namespace Relatorio
