/*
 * Builds the bands of a report definition, measured in millimetres from the left margin. Novo sets
 * the paper, then the page header and, through Rodape, the foot; Colunas then fills the column
 * header and the detail band.
 */
#include "framework/ModeloRelatorio.h"

#include "framework/formgeImpressao.h"

#include <algorithm>
#include "framework/geFuncoes.h"

namespace ModeloRelatorio {

using namespace Relatorio;

// The name comes from a hook that may not be set; the header then carries an empty text.
QString NomeEmpresa() { return TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString(); }
QString CidadeEmpresa() { return TformgeImpressao::CidadeEmpresa ? TformgeImpressao::CidadeEmpresa() : QString(); }

double Largura(const Definicao& d) { return d.papel.tamanhoMm().width() - d.papel.margemEsquerda - d.papel.margemDireita; }

Definicao Novo(const QString& titulo, bool logomarca, const Papel& papel)
{
    Definicao d;
    d.titulo = titulo;
    d.papel = papel;
    // Taken after the paper is set, since the width depends on it: 210 mm with margins of 10
    // leaves 190, and the logo then starts at 160.
    const double w = Largura(d);
    d.cabecalhoPagina.altura = 16;
    d.cabecalhoPagina.texto({0, 0, w, 6}, NomeEmpresa()).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, w, 6}, titulo).negrito().tamanho(12).alinha(Alinhamento::Centro);
    if (logomarca) {
        const QString arquivo = PegaLogomarca();
        const QImage logo = arquivo.size() > 1 ? QImage(arquivo) : QImage();
        // A file that cannot be read as an image gives a null one, and the report goes without a
        // logo.
        if (!logo.isNull()) d.cabecalhoPagina.imagem({w - 30, 0, 30, 14}, logo);
    }
    d.cabecalhoPagina.linha({0, 15}, {w, 15});
    Rodape(d);
    return d;
}

void Rodape(Definicao& d)
{
    const double w = Largura(d);
    d.rodapePagina.altura = 6;
    d.rodapePagina.linha({0, 0.5}, {w, 0.5});
    d.rodapePagina.sistema({0, 1, w / 2, 5}, QStringLiteral("Impresso em: {data} {hora}")).tamanho(8);
    d.rodapePagina.sistema({w / 2, 1, w / 2, 5}, QStringLiteral("Página - {pagina}")).tamanho(8).alinha(Alinhamento::Direita);
}

void Colunas(Definicao& d, const std::vector<Coluna>& colunas, double alturaLinha)
{
    double x = 0;
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = alturaLinha;
    for (const Coluna& c : colunas) {
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(8).alinha(c.alinhamento);
        d.detalhe.campo({x, 0, c.largura, std::min(alturaLinha, 5.0)}, QLatin1String(c.campo), QString::fromUtf8(c.mascara)).tamanho(8).alinha(c.alinhamento);
        // Widths of 20 and 60 put the columns at 0 and 20 and end the rule below at 80. Nothing
        // here holds the sum to the page width; the caller's widths must fit.
        x += c.largura;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {x, 5.5});
}

} // namespace ModeloRelatorio
