/*
 * Turns lines of text into a report definition with one row per line, the text in LINHA and a
 * page-break flag in SALTO. Both forms of definicaoTexto take page, band and font from moldeTexto
 * and differ in where the rows come from: one fills a table at once, the other hands the layout a
 * FontePacotes that asks for more lines as it is read. The font size is settled before those later
 * lines are seen.
 */
#include "platform/report/RelatorioTexto.h"

#include "platform/report/FontePacotes.h"

#include <cmath>

namespace Relatorio {
namespace {
constexpr double kAvancoFixo = 0.602;
constexpr double kMmPorPonto = 25.4 / 72;

// A line as the detail rows take it: a form feed ends the page there.
void acrescentaLinhaTexto(TabelaMemoria& tabela, const QString& l)
{
    const int ff = int(l.indexOf(QChar(12)));
    if (ff < 0) {
        tabela.acrescenta({l, false});
        return;
    }
    // "ab", form feed, "cd" becomes the rows ("ab", false) and ("cd", true). With nothing before
    // the form feed just the second row is added, so no blank line ends the old page.
    QString antes = l.left(ff), depois = l.mid(ff + 1);
    if (!antes.isEmpty()) tabela.acrescenta({antes, false});
    tabela.acrescenta({depois, true});
}

// The page, the line band and its font fitted to `largura` characters.
Definicao moldeTexto(const FormatoTexto& formato, qsizetype largura, const QString& titulo)
{
    Definicao d;
    d.titulo = titulo;
    d.papel = formato.papel;
    const double larguraMm = d.papel.tamanhoMm().width() - d.papel.margemEsquerda - d.papel.margemDireita;
    d.detalhe.altura = formato.alturaLinha;
    Elemento& e = d.detalhe.campo({0, 0, larguraMm, formato.alturaLinha}, QStringLiteral("LINHA"));
    e.fonte = formato.fonte;
    if (formato.reduzParaCaber) {
        // fixed-pitch faces advance about 0.6 em per character
        const double cabe = larguraMm / (qMax<qsizetype>(largura, 1) * kAvancoFixo * kMmPorPonto);
        // With 190 mm and 132 characters, 190 / (132 * 0.602 * 0.3528) is about 6.78, so 10 points
        // become 6.7. Rounding up could push the widest line past the margin.
        if (cabe < e.fonte.pontos) e.fonte.pontos = std::floor(cabe * 10) / 10;
    }
    // a form feed starts the next line on a new page
    d.detalhe.novaPaginaSe = [](const Contexto& c) { return c.valor(QStringLiteral("SALTO")).toBool(); };
    return d;
}

qsizetype maisLarga(const QStringList& linhas)
{
    qsizetype maior = 0;
    for (const QString& l : linhas) maior = qMax(maior, l.size());
    return maior;
}

} // namespace

Definicao definicaoTexto(const QStringList& linhas, const FormatoTexto& formato, const QString& titulo)
{
    Definicao d = moldeTexto(formato, maisLarga(linhas), titulo);
    auto tabela = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("LINHA"), QStringLiteral("SALTO")});
    for (const QString& l : linhas) acrescentaLinhaTexto(*tabela, l);
    d.dados = tabela;
    return d;
}

Definicao definicaoTexto(const QStringList& primeiras, std::function<bool(QStringList& mais)> mais, const FormatoTexto& formato, int largura,
                         const QString& titulo)
{
    Definicao d = moldeTexto(formato, qMax<qsizetype>(largura, maisLarga(primeiras)), titulo);
    auto pendentes = std::make_shared<QStringList>(primeiras);
    d.dados = std::make_shared<FontePacotes>(QStringList{QStringLiteral("LINHA"), QStringLiteral("SALTO")},
                                             [pendentes, mais = std::move(mais)](TabelaMemoria& tabela) {
                                                 bool continua = true;
                                                 // Lines already written go out in the first packet
                                                 // without calling mais. Lines that mais appends
                                                 // together with a false answer are still added below
                                                 // before that answer is returned.
                                                 if (pendentes->isEmpty()) continua = mais && mais(*pendentes);
                                                 for (const QString& l : std::as_const(*pendentes)) acrescentaLinhaTexto(tabela, l);
                                                 pendentes->clear();
                                                 return continua;
                                             });
    return d;
}

} // namespace Relatorio
