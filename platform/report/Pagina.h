#pragma once
// The laid-out report: pages of positioned items with their final texts, in millimetres from the
// page's top-left corner. Tests read it; Pintura.h paints it to PDF, a printer or the preview.
#include "platform/report/Definicao.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

namespace Relatorio {

// Bars of a bar code as rectangles in fractions of the symbol's width and height (0..1).
struct Simbolo {
    std::vector<QRectF> barras;
    double proporcao = 0;           // width / height of the symbol as the standard draws it
    bool quadrado = false;          // 2D symbols keep their proportions inside the area
};

struct ItemPagina {
    enum class Tipo { Texto, Linha, Caixa, Imagem, Barras };
    static constexpr double EspessuraPadrao = 0.2;   // mm
    Tipo tipo = Tipo::Texto;
    QRectF area;                    // mm on the page; lines run from topLeft to bottomRight
    QString texto;
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool quebraLinhas = false;
    double rotacao = 0;             // texts: degrees counter-clockwise about the area's centre
    double espessura = EspessuraPadrao;
    QColor cor = Qt::black;
    bool preenchida = false;
    // pictures held apart: a text item (one per column of every row) makes and drops no image
    std::shared_ptr<const QImage> imagem;
    std::shared_ptr<const Simbolo> simbolo;
};

struct Pagina {
    QSizeF tamanho;                 // mm
    QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    int numero = 0;                 // within its report, from 1
    int total = 0;                  // pages of its report
    int relatorio = 0;              // index of the report in its job
    std::vector<ItemPagina> itens;

    // Texts of the page in reading order (top to bottom, then left to right).
    QStringList textos() const;
    // Text items whose text equals `texto`.
    std::vector<const ItemPagina*> acha(const QString& texto) const;
    // Text items whose text contains `trecho`.
    std::vector<const ItemPagina*> contendo(const QString& trecho) const;
};

struct Documento {
    QString titulo;
    QString autor;
    QString palavrasChave;
    QString criador;
    std::vector<Pagina> paginas;

    int quantidade() const { return int(paginas.size()); }
    const Pagina& operator[](int i) const { return paginas[size_t(i)]; }
};

} // namespace Relatorio
