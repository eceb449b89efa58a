#pragma once
// Label-printer and dot-matrix layouts: each turns the print rows into jobs of command text
// (EPL2, PPLA, EZPL or ESC/P text), one job per group of labels across, every line ended by CR LF.
// Nothing is sent here: the caller writes each job to its port or file (Portas::envia).
#include "platform/devices/ImpressoraBixolon.h"
#include "stock/etiquetas/Etiquetas.h"

#include <QHash>
#include <functional>

namespace Etiquetas {

struct Trabalho {
    QString destino;        // port or file name as the program names it ("LPT1", "C:\REL.TXT" ...)
    QByteArray bytes;
};

// The answers of the questions the window asks before a layout runs.
struct Respostas {
    int destino = 1;        // matrix layouts: 1 printer, 2 screen
    int parcela = 0;        // layout 1: 1 "3x", 2 "4x", 3 "1x"; matrix "other": 1 "3x", 2 "4x"; 0 none
    bool semPreco = false;  // layout 1: "Etiqueta sem Preço?" answered Yes
    bool acessorio = false; // layout 9: "Acessório"
};

// Payment conditions as the price tables of layouts 2 and 17 read them.
struct CondicoesTermicas {
    QHash<int, int> parcelas;                 // active conditions that are not of type "C"
    QHash<QPair<int, int>, Currency> taxas;   // (condition, species) of the active conditions not of type "P"
    static CondicoesTermicas le();
};

// The shared printer through which layout 12 reaches its queue "BTP-L42(U)"; the ports settings
// map it (a CUPS raw queue).
QString FilaLayout12();

// Thermal layouts 1 to 10, 12 and 13 (EM_IMP_TERMICA). Throws RecusaEtiqueta for settings a
// layout cannot use (a price table that is not made of numbers).
std::vector<Trabalho> LayoutTermico(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, const Respostas& r,
                                    const CondicoesTermicas& condicoes);
// Dot-matrix layouts (EM_MOD_MATRIC_ETIQ): one job for the whole run.
std::vector<Trabalho> LayoutMatricial(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, const Respostas& r);
// Raw layouts 15, 17, 18, 19 and 22, and the label-component layouts 16, 20 and 21 (PPLA).
std::vector<Trabalho> LayoutTermicoBruto(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas,
                                         const CondicoesTermicas& condicoes);

// Layout 11: blocks of up to three labels through the label printer's library. Throws
// RecusaEtiqueta ("Connect fail") when the printer does not connect, and for a paper size that is
// not a number; the run then ends (no retrying).
void LayoutBixolon(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, ImpressoraBixolon& impressora);

// Where the raw jobs of layouts with a fixed printer go: "C:\REL.TXT" while the SQL trace is
// shown, else "LPT1" (a) or the label port (b).
QString DestinoA(const Configuracao& c);
QString DestinoB(const Configuracao& c);

} // namespace Etiquetas
