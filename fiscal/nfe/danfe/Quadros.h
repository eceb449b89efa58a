#pragma once
// Drawing blocks of the DANFE forms, in the form designs' pixels (96 per inch) turned into
// millimetres: framed fields with a small title over their value, section titles, rules.

#include "fiscal/nfe/danfe/RelatorioDFe.h"

namespace nfe::danfe {

struct EstiloDANFE {
    Relatorio::Fonte titulo;      // small field titles
    Relatorio::Fonte valor;       // field values
    Relatorio::Fonte secao;       // section titles
    Relatorio::Fonte item;        // item cells
    Relatorio::Fonte info;        // the additional information
    double reducaoPDF = 0;        // px taken off left-aligned values when writing a PDF
};

class Quadro {
public:
    Quadro(Relatorio::Banda& banda, const EstiloDANFE& estilo) : m_b(banda), m_e(estilo) {}
    // A framed field: the title 1 px under the top rule, the value at the bottom.
    void campo(double x, double y, double w, double h, const QString& titulo, const QString& valor,
               Relatorio::Alinhamento a = Relatorio::Alinhamento::Esquerda);
    void caixa(double x, double y, double w, double h, double espessura = 0.25);
    void secao(double x, double y, double w, const QString& texto);
    void texto(double x, double y, double w, double h, const QString& t, const Relatorio::Fonte& f,
               Relatorio::Alinhamento a = Relatorio::Alinhamento::Esquerda, bool quebra = false);
    void linha(double x1, double y1, double x2, double y2, double espessura = 0.25);
private:
    Relatorio::Banda& m_b;
    const EstiloDANFE& m_e;
};

} // namespace nfe::danfe
