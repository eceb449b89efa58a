#pragma once
// The frame the page reports share: the company's name, the title and the logo (when
// one is configured and the user wants it) at the top of every page, and the page number and the
// print date and time at the foot.

#include "platform/report/Definicao.h"

#include <QString>

namespace ModeloRelatorio {

QString NomeEmpresa();
QString CidadeEmpresa();

// A definition on that paper with the frame; returns the page's usable width in mm.
Relatorio::Definicao Novo(const QString& titulo, bool logomarca, const Relatorio::Papel& papel = Relatorio::Papel::a4Retrato());
double Largura(const Relatorio::Definicao& d);
// The reports' foot line: a rule, the print date and time, the page number.
void Rodape(Relatorio::Definicao& d);

struct Coluna {
    const char* campo;
    const char* titulo;
    double largura;                    // mm
    const char* mascara = "";
    Relatorio::Alinhamento alinhamento = Relatorio::Alinhamento::Esquerda;
};
// A column header band and a detail band from the columns, left to right.
void Colunas(Relatorio::Definicao& d, const std::vector<Coluna>& colunas, double alturaLinha = 5);

} // namespace ModeloRelatorio
