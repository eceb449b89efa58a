/*
 * Turns print rows into a paged label sheet whose items are placed in millimetres. A size-specific
 * design gives the paper, margins, column count, text fields and bar code box; the layout loop
 * then gives each row one position, converts the design's screen units and adds its text and bar
 * code to the current page. Row order alone decides where a label lands, so blank rows must stay
 * in the list to keep their positions. Page totals are filled in last, once the number of pages is
 * known.
 */
#include "stock/etiquetas/FolhaEtiquetas.h"

#include "platform/report/CodigoBarras.h"

#include <cmath>
#include <functional>

namespace Etiquetas {
namespace {

using Relatorio::Alinhamento;
using Relatorio::ItemPagina;
using Relatorio::TipoBarras;

// The designs are drawn in screen units of 1/96 inch.
constexpr double Unidade = 25.4 / 96.0;

// One text of a label: a function that picks the string from the print row, and a box measured
// from the label's top left corner. Position and width are in design units, while the text size is
// in points, so the two are converted differently when drawn.
struct Campo {
    std::function<QString(const LinhaEtiqueta&)> valor;
    double x, y, largura;
    double pontos;
    Alinhamento alinhamento = Alinhamento::Esquerda;
};

// Mixes two measures: the page and margins are in millimetres, everything inside the label is in
// design units and must be multiplied by Unidade. A column count of 0 marks a size without a
// design.
struct Desenho {
    QSizeF pagina;              // mm
    double margemEsquerda = 0, margemDireita = 0, margemSuperior = 0, margemInferior = 0;
    int colunas = 1;
    double largura = 0, altura = 0;   // band, design units
    QString fonte;
    std::vector<Campo> campos;
    bool barras = false;
    double barraX = 0, barraY = 0, barraLargura = 0, barraAltura = 0;
    bool barraDaReferencia2 = false;
};

QString ref2(const LinhaEtiqueta& l) { return l.referencia2; }
QString desc(const LinhaEtiqueta& l) { return l.descricao; }
QString fab(const LinhaEtiqueta& l) { return l.fabricante; }
QString p1(const LinhaEtiqueta& l) { return l.preco1; }
QString p2(const LinhaEtiqueta& l) { return l.preco2; }
QString custo(const LinhaEtiqueta& l) { return l.custo; }

// Takes the symbology's item number counted from 1, so the cases must keep step with the order of
// ModelosBarras. Items 1 to 3 all end in the default case.
TipoBarras Simbologia(int modelo)
{
    switch (modelo) {
    case 4: return TipoBarras::Intercalado2de5;
    case 5: return TipoBarras::Code39;
    case 6: return TipoBarras::Ean13;
    case 7: return TipoBarras::Ean8;
    case 8: return TipoBarras::UpcA;
    default: return TipoBarras::Code128;   // sets A, B and C: the encoder picks the sets the data needs
    }
}

Desenho DesenhoDe(const Configuracao& c, int modelo)
{
    // Having a symbology chosen changes the fields of sizes 7 and 8; the continuous paper designs
    // do not look at it.
    Desenho d;
    const bool comModelo = modelo > 0;
    if (c.tamanho <= 2) {
        d.pagina = QSizeF(c.tamanho == 2 ? 170 : 205, 322);
        d.margemEsquerda = 5;
        d.margemDireita = 15;
        d.colunas = 2;
        d.largura = 311;
        d.altura = 80;
        d.fonte = QStringLiteral("Courier New");
        // Without bars the description, reference and first price are spread over the space the
        // bars would take; the other three fields keep their places.
        if (c.removerBarra) {
            d.campos = {{desc, 7, 50, 260, 8}, {ref2, 7, 10, 140, 8}, {fab, 155, 52, 140, 8},
                        {p1, 7, 30, 140, 8},  {p2, 155, 65, 140, 8}, {custo, 214, -1, 90, 8, Alinhamento::Direita}};
        } else {
            d.campos = {{desc, 7, 9, 260, 8},  {ref2, 7, 52, 140, 8}, {fab, 155, 52, 140, 8},
                        {p1, 7, 65, 140, 8},   {p2, 155, 65, 140, 8}, {custo, 214, -1, 90, 8, Alinhamento::Direita}};
            d.barras = true;
            d.barraX = 7, d.barraY = 21, d.barraLargura = 263, d.barraAltura = 32;
        }
        // With alphanumeric grades the bars carry referencia2 instead of referencia1.
        d.barraDaReferencia2 = c.gradeAlfa;
        return d;
    }
    d.margemEsquerda = c.margemEsquerda;
    d.margemDireita = c.margemDireita;
    d.margemSuperior = c.margemSuperior;
    d.margemInferior = c.margemInferior;
    d.fonte = QStringLiteral("Arial Narrow");
    if (c.tamanho == 7) {
        d.pagina = QSizeF(210, 297);
        d.colunas = 5;
        d.largura = 141;
        d.altura = 79;
        d.campos = {{desc, 7, 16, 130, 8}};
        // Bars on this size need both a chosen symbology and removerBarra off. Otherwise the
        // reference moves to 30 when bars are removed, or 20 when no symbology was chosen.
        if (comModelo && !c.removerBarra) {
            d.campos.push_back({ref2, 7, 38, 78, 8});
            d.campos.push_back({fab, 2, 44, 60, 7, Alinhamento::Direita});
            d.campos.push_back({p2, 86, 42, 55, 8});
            d.campos.push_back({p1, 7, 56, 60, 7});
            d.campos.push_back({p2, 10, 56, 60, 7, Alinhamento::Direita});
            d.campos.push_back({custo, 49, 2, 60, 7, Alinhamento::Direita});
            d.barras = true;
            d.barraX = 0, d.barraY = 13, d.barraLargura = 95, d.barraAltura = 32;
            d.barraDaReferencia2 = true;
        } else {
            d.campos.push_back({ref2, 7, c.removerBarra ? 30.0 : 20.0, 78, 8});
            d.campos.push_back({p2, 86, 42, 55, 8});
            d.campos.push_back({p1, 7, 42, 78, 8});
            if (c.removerBarra) d.campos.push_back({p2, 10, 30, 60, 7, Alinhamento::Direita});
        }
        return d;
    }
    if (c.tamanho == 8) {
        d.pagina = QSizeF(215.9, 279.4);
        d.colunas = 4;
        d.largura = 175;
        d.altura = 64;
        d.campos = {{desc, 7, 0, 165, 7}};
        if (comModelo) {
            d.campos.push_back({ref2, 7, 38, 90, 7});
            d.campos.push_back({fab, 99, 38, 75, 7});
            d.campos.push_back({p1, 7, 48, 90, 7});
            d.campos.push_back({p2, 99, 48, 75, 7});
            d.campos.push_back({custo, 77, 0, 60, 7, Alinhamento::Direita});
        } else {
            d.campos.push_back({ref2, 7, 20, 90, 7});
            d.campos.push_back({p1, 7, 42, 90, 8});
            d.campos.push_back({p2, 99, 48, 75, 7});
        }
        return d;   // this sheet prints no bar code
    }
    // Zero columns makes FolhaDeEtiquetas return before it divides by the column count.
    d.colunas = 0;
    return d;
}

} // namespace

// The position in this list plus one is the `modelo` that Simbologia expects, so a reordering here
// must be made there too.
QStringList ModelosBarras()
{
    return {QStringLiteral("btcode128A"), QStringLiteral("btcode128B"), QStringLiteral("btcode128C"),
            QStringLiteral("btcode2e5l"), QStringLiteral("btcode39"),   QStringLiteral("btcodeEAN13"),
            QStringLiteral("btcodeEAN8"), QStringLiteral("btcodeUPCA")};
}

Relatorio::Documento FolhaDeEtiquetas(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, int modelo)
{
    Relatorio::Documento doc;
    doc.titulo = QStringLiteral("Etiqueta de Mercadoria");
    const Desenho d = DesenhoDe(c, modelo);
    // An unsupported size or an empty list yields a document with its title and no pages, not an
    // exception.
    if (d.colunas <= 0 || linhas.empty()) return doc;
    // The column step comes from the paper, not from the band width: on 205 mm paper it is (205 -
    // 5 - 15) / 2 = 92.5 mm.
    const double largura = (d.pagina.width() - d.margemEsquerda - d.margemDireita) / d.colunas;
    const double altura = d.altura * Unidade;
    // Whole labels that fit in the height: 80 units are about 21.17 mm, so 322 mm holds 15 per
    // column and 30 per page. The small addend keeps rounding error from losing a label that fits
    // exactly, and the minimum of 1 keeps the divisions below from being by zero.
    const int porColuna = std::max(1, int(std::floor((d.pagina.height() - d.margemSuperior - d.margemInferior) / altura + 1e-9)));
    const int porPagina = porColuna * d.colunas;
    // With no symbology chosen, item 4 is used; this matters for the continuous paper, which draws
    // bars even then.
    const TipoBarras tipo = Simbologia(modelo > 0 ? modelo : 4);
    for (size_t i = 0; i < linhas.size(); ++i) {
        const int naPagina = int(i % size_t(porPagina));
        if (naPagina == 0) {
            Relatorio::Pagina p;
            p.tamanho = d.pagina;
            p.numero = int(doc.paginas.size()) + 1;
            doc.paginas.push_back(std::move(p));
        }
        const LinhaEtiqueta& l = linhas[i];
        // The index has already advanced, so a blank row uses up its position, and it may even
        // have opened a page.
        if (l.branca) continue;
        Relatorio::Pagina& pagina = doc.paginas.back();
        // Column-first: the first labels of a page go down its first column.
        const double x0 = d.margemEsquerda + (naPagina / porColuna) * largura;
        // With 15 per column, position 17 falls in the second column (17 / 15 = 1), third row (17
        // % 15 = 2).
        const double y0 = d.margemSuperior + (naPagina % porColuna) * altura;
        for (const Campo& campo : d.campos) {
            const QString texto = campo.valor(l);
            if (texto.isEmpty()) continue;
            ItemPagina t;
            t.tipo = ItemPagina::Tipo::Texto;
            // Negative offsets, such as the cost's -1, are pulled to the label's edge. The box
            // height turns points into millimetres with room for line spacing: 8 points give about
            // 3.7 mm.
            t.area = QRectF(x0 + std::max(campo.x, 0.0) * Unidade, y0 + std::max(campo.y, 0.0) * Unidade, campo.largura * Unidade,
                            campo.pontos * 0.3528 * 1.3);
            t.texto = texto;
            t.fonte.familia = d.fonte;
            t.fonte.pontos = campo.pontos;
            t.alinhamento = campo.alinhamento;
            pagina.itens.push_back(std::move(t));
        }
        if (!d.barras) continue;
        const QString dados = d.barraDaReferencia2 ? l.referencia2 : l.referencia1;
        // A row without a code keeps its texts and simply gets no bars.
        if (dados.trimmed().isEmpty()) continue;
        ItemPagina b;
        b.tipo = ItemPagina::Tipo::Barras;
        b.area = QRectF(x0 + d.barraX * Unidade, y0 + d.barraY * Unidade, d.barraLargura * Unidade, d.barraAltura * Unidade);
        try {
            b.simbolo = Relatorio::CodigoBarras::gera(tipo, dados);
        } catch (const std::invalid_argument& e) {
            // One code that cannot be encoded abandons the whole document, so no partial sheet is
            // returned; the message names the label by its description and adds the encoder's
            // reason.
            throw RecusaEtiqueta(QStringLiteral("A etiqueta de \"%1\" não pode ser impressa com este modelo de código de barras.\n%2")
                                     .arg(l.descricao.trimmed(), QString::fromUtf8(e.what())));
        }
        pagina.itens.push_back(std::move(b));
    }
    for (Relatorio::Pagina& p : doc.paginas) p.total = int(doc.paginas.size());
    return doc;
}

} // namespace Etiquetas
