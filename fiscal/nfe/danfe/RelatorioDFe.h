#pragma once
// Helpers every report layout of the printouts shares: pixel units of the form designs, margins,
// the PDF file check, the logo, fonts that shrink to fit, columns spread to a width, a stack of
// blocks for single-column layouts, and the one road to preview, printer or PDF.

#include "fiscal/nfe/danfe/DFeReport.h"
#include "platform/report/Definicao.h"
#include "platform/report/Pagina.h"

#include <QImage>
#include <vector>

namespace nfe::danfe {

// The form designs are in screen pixels at 96 per inch; the report engine works in millimetres.
constexpr double px(double pixels) { return pixels * 25.4 / 96.0; }

Relatorio::Fonte fonte(const QString& familia, double pontos, bool negrito = false);

class TDFeRelatorio {
public:
    static void AjustarMargens(Relatorio::Papel& papel, const TFisDFeReport& componente);
    // The checked file name of a PDF: trimmed, refused when empty, put in the program's folder when
    // it names no folder, its folder created. Returns the local path to write.
    static QString AjustarFiltroPDF(const TFisDFeReport& componente, const QString& arquivo);
    // A file name, or the picture's own bytes; false (and a null image) when neither loads.
    static bool CarregarLogo(QImage& imagem, const QString& logo);
    // The font size (down to `minimo`) at which the text fits the width.
    static double ReduzirFonte(const Relatorio::Fonte& fonte, const QString& texto, double larguraMm, double minimo);
    // Spreads the "|" columns of the text over a width, in characters of the font.
    static QString AjustarTextoPorLargura(const QString& texto, double larguraMm, const Relatorio::Fonte& fonte);
};

// A single column of blocks stacked from the top: each call appends under what is there.
class Pilha {
public:
    explicit Pilha(double largura) : m_largura(largura) {}
    double largura() const { return m_largura; }
    double altura() const { return m_banda.altura; }
    Relatorio::Banda& banda() { return m_banda; }

    // Wrapped text across the width (or `larguraMm` from `esquerda`), growing with its lines.
    void texto(const QString& t, const Relatorio::Fonte& f, Relatorio::Alinhamento a = Relatorio::Alinhamento::Esquerda,
               const QColor& cor = Qt::black);
    // Two texts on one line: one left, one right.
    void par(const QString& esquerda, const QString& direita, const Relatorio::Fonte& f);
    void regua(double espessura = 0.2);
    void espaco(double mm) { m_banda.altura += mm; }
    void imagem(const QImage& img, double larguraMm, double alturaMm, Relatorio::Alinhamento a);
    void qrcode(const QString& dados, double ladoMm);
    void empilha(const Relatorio::Banda& b) { m_banda.empilha(b); }

private:
    double m_largura;
    Relatorio::Banda m_banda;
};

// Lays the reports out as one job and sends it where the component says: the PDF file when a name
// is given, else the preview (MostraPreview) or the printer with NumCopias copies.
Relatorio::Documento Emitir(const std::vector<Relatorio::Definicao>& relatorios, const TFisDFeReport& componente,
                            const QString& arquivoPDF = QString(), const QString& legenda = QString());

} // namespace nfe::danfe
