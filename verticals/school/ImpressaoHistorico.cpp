/*
 * Draws a pupil's school history as a single landscape page, held in one detail band over a
 * one-row table. A cursor `y` moves down the page through heading, certificate, signatures,
 * subject table, series totals and observation, and its last value becomes the band's height. The
 * table's vertical lines are drawn last, since their length depends on how many subjects were
 * listed. Texts and marks arrive ready made in Historico::Folha; lists shorter than the layout
 * print as blanks.
 */
#include "verticals/school/ImpressaoHistorico.h"

#include "framework/geFuncoes.h"
#include "platform/report/FonteDados.h"

#include <QFile>
#include <QImage>

namespace ImpressaoHistorico {

using Relatorio::Alinhamento;
using Relatorio::Banda;

namespace {

constexpr double LarguraHistorico = 277;        // A4 landscape within 10 mm margins
constexpr double ColunaDisciplinaHistorico = 52;          // the subjects' column
// (277 - 52) / 9 = 25 mm for a series, and a third of that, about 8.33 mm, for each of its three
// cells. Widening the subjects' column narrows the series.
constexpr double ColunaSerieHistorico = (LarguraHistorico - ColunaDisciplinaHistorico) / 9;
constexpr double SubColunaHistorico = ColunaSerieHistorico / 3;
constexpr double LinhaTabelaHistorico = 4;

// A text of the table, small and centred in its cell.
void celulaHistorico(Banda& b, double x, double y, double largura, const QString& texto, double altura = LinhaTabelaHistorico)
{
    // An empty value adds nothing to the band; the cell still shows, because the lines are drawn
    // separately.
    if (texto.isEmpty()) return;
    b.texto(QRectF(x, y, largura, altura), texto).alinha(Alinhamento::Centro).tamanho(5.5).quebra();
}

} // namespace

Relatorio::Definicao Definicao(const Historico::Folha& f, const Cabecalho& cab)
{
    Relatorio::Definicao def;
    def.titulo = QStringLiteral("Histórico Escolar");
    // LarguraHistorico rests on this paper: 297 mm less two margins of 10. Another paper needs
    // another width.
    def.papel = Relatorio::Papel::a4Paisagem();
    auto uma = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("PAGINA")});
    // One row, so the detail band, and with it the page, is printed once.
    uma->acrescenta({1});
    def.dados = uma;
    Banda& b = def.detalhe;
    const double w = LarguraHistorico;

    // The heading: the logo in both corners, the school, its authorisation, address and city.
    if (!cab.logotipo.isEmpty() && QFile::exists(cab.logotipo)) {
        const QImage logo(cab.logotipo);
        b.imagem(QRectF(0, 0, 28, 18), logo);
        b.imagem(QRectF(w - 28, 0, 28, 18), logo);
    }
    b.texto(QRectF(30, 0, w - 60, 6), QStringLiteral("COLÉGIO VALBRESSA")).alinha(Alinhamento::Centro).negrito().tamanho(13);
    b.texto(QRectF(30, 6, w - 60, 4), cab.portaria).alinha(Alinhamento::Centro).tamanho(7);
    b.texto(QRectF(30, 10, w - 60, 4), cab.endereco).alinha(Alinhamento::Centro).tamanho(7);
    b.texto(QRectF(30, 14, w - 60, 4), cab.cidade).alinha(Alinhamento::Centro).tamanho(7);
    double y = 19;
    b.texto(QRectF(0, y, w, 5), QStringLiteral("CERTIFICADO DE CONCLUSÃO DE CICLO, SÉRIE, GRAU DE ENSINO OU CURSO")).alinha(Alinhamento::Centro).negrito().tamanho(10);
    y += 6;
    // value(i) gives an empty string past the end of the list, so three lines of space are used
    // even when the certificate has fewer.
    for (int i = 0; i < 3; ++i) {
        b.texto(QRectF(0, y, w, 4), f.certificado.value(i)).familia(QStringLiteral("Courier New")).tamanho(8.5);
        y += 4;
    }
    y += 1;
    b.texto(QRectF(0, y, 120, 4), QStringLiteral("FUND.LEGAL DO CURSO: LEI FEDERAL 9394/96")).tamanho(7.5);
    b.texto(QRectF(120, y, w - 120, 4), QStringLiteral("Vuzazuridi Dezuvedav, ") + DataExtenso(cab.data).toUpper()).alinha(Alinhamento::Direita).tamanho(7.5);
    // Leaves room to sign above the lines. They run from 25 to 115 mm and from 162 to 252, the
    // same distance from both edges.
    y += 11;
    // The signature lines: the secretary's and the director's.
    for (const auto& [x, nome] : {std::pair{25.0, cab.secretaria}, std::pair{w - 115.0, cab.diretora}}) {
        b.linha(QPointF(x, y), QPointF(x + 90, y), 0.2);
        b.texto(QRectF(x, y + 0.5, 90, 4), nome).alinha(Alinhamento::Centro).tamanho(7.5);
    }
    y += 7;

    // The table: the subjects by the nine series.
    b.texto(QRectF(0, y, w, 5), QStringLiteral("Histórico Escolar - Ensino Fundamental")).alinha(Alinhamento::Centro).negrito().tamanho(10);
    y += 5.5;
    // Kept for the verticals, which start here but can be drawn only once the table's foot is
    // known.
    const double topo = y;
    b.texto(QRectF(0, y, ColunaDisciplinaHistorico, 8), QStringLiteral("Disciplina, Atividades, Áreas ou conteúdos")).alinha(Alinhamento::Centro).negrito().tamanho(6.5).quebra();
    for (int s = 0; s < 9; ++s) {
        const double x = ColunaDisciplinaHistorico + s * ColunaSerieHistorico;
        // value(s) returns a copy, and binding it to a const reference keeps that copy alive to
        // the end of the loop's pass. Past the end of the list it is a default-made series, so
        // fewer than nine entries do no harm.
        const Historico::ColunaSerie& c = f.series.value(s);
        // A series the pupil has on record shows its own name; otherwise the heading falls back on
        // the name listed for that position.
        celulaHistorico(b, x, y, ColunaSerieHistorico, c.existe ? c.serie : f.nomesSeries.value(s));
        const char* sub[] = {"Aprov.", "CH", "Faltas(H)"};
        for (int k = 0; k < 3; ++k) celulaHistorico(b, x + k * SubColunaHistorico, y + LinhaTabelaHistorico, SubColunaHistorico, QString::fromLatin1(sub[k]));
    }
    b.linha(QPointF(ColunaDisciplinaHistorico, y + LinhaTabelaHistorico), QPointF(w, y + LinhaTabelaHistorico), 0.1);
    y += 2 * LinhaTabelaHistorico;
    b.linha(QPointF(0, y), QPointF(w, y), 0.3);
    // Prints one block of subjects. It captures `y` by reference, so each call leaves the cursor
    // under its last row and the order of the calls is the order on paper.
    auto linhasMaterias = [&](const QStringList& nomes, bool comum) {
        for (int i = 0; i < nomes.size(); ++i) {
            b.texto(QRectF(1, y, ColunaDisciplinaHistorico - 1, LinhaTabelaHistorico), nomes[i]).tamanho(6);
            for (int s = 0; s < 9; ++s) {
                const Historico::ColunaSerie& c = f.series.value(s);
                const QList<Historico::Celula>& celulas = comum ? c.comuns : c.diversificadas;
                // Cells are matched to subjects by position: entry i of a series' list belongs to
                // nomes[i]. A shorter list gives blank cells.
                const Historico::Celula cel = celulas.value(i);
                const double x = ColunaDisciplinaHistorico + s * ColunaSerieHistorico;
                celulaHistorico(b, x, y, SubColunaHistorico, cel.aprovacao);
                celulaHistorico(b, x + SubColunaHistorico, y, SubColunaHistorico, cel.carga);
                celulaHistorico(b, x + 2 * SubColunaHistorico, y, SubColunaHistorico, cel.faltas);
            }
            y += LinhaTabelaHistorico;
            b.linha(QPointF(0, y), QPointF(w, y), 0.1);
        }
    };
    linhasMaterias(f.comuns, true);
    b.linha(QPointF(0, y), QPointF(w, y), 0.3);
    linhasMaterias(f.diversificadas, false);
    b.linha(QPointF(0, y), QPointF(w, y), 0.3);
    // The lines between the three cells of a series stop here, because each value below takes the
    // full 25 mm.
    const double fimMaterias = y;
    // The series' lines under the subjects, each value across its three cells.
    const struct {
        const char* rotulo;
        // A pointer to the member to print, so a new summary line needs just one more entry in the
        // table below.
        QString Historico::ColunaSerie::*campo;
        double altura;
    } resumo[] = {{"Subtotal Base Nac.Comum", &Historico::ColunaSerie::tcomum, LinhaTabelaHistorico},
                  {"Subtotal Diversificada", &Historico::ColunaSerie::tdiv, LinhaTabelaHistorico},
                  {"Tot.Geral de H.Atividades", &Historico::ColunaSerie::tothr, LinhaTabelaHistorico},
                  {"Resultado Final", &Historico::ColunaSerie::rfinal, LinhaTabelaHistorico},
                  {"Mínimo p/promoção/Dias let.anuais/Perc.Freq.", &Historico::ColunaSerie::minimo, 2 * LinhaTabelaHistorico},
                  {"Estabelecimento", &Historico::ColunaSerie::estab, 2 * LinhaTabelaHistorico},
                  {"Cidade/Estado", &Historico::ColunaSerie::cidade, 2 * LinhaTabelaHistorico}};
    // The seven lines take 4 * 4 + 3 * 8 = 40 mm; the taller ones hold text that may wrap.
    for (const auto& r : resumo) {
        b.texto(QRectF(1, y, ColunaDisciplinaHistorico - 1, r.altura), QString::fromUtf8(r.rotulo)).negrito().tamanho(6).quebra();
        for (int s = 0; s < 9; ++s) celulaHistorico(b, ColunaDisciplinaHistorico + s * ColunaSerieHistorico, y, ColunaSerieHistorico, f.series.value(s).*r.campo, r.altura);
        y += r.altura;
        b.linha(QPointF(0, y), QPointF(w, y), 0.1);
    }
    // The frame's verticals: the subjects' column, each series, the cells within the series.
    b.linha(QPointF(0, topo), QPointF(w, topo), 0.3);
    b.linha(QPointF(0, topo), QPointF(0, y), 0.3);
    // Ten lines for nine series: the one at s = 9 closes the frame at 52 + 225 = 277 mm. The inner
    // lines are skipped there, as they would fall off the page.
    for (int s = 0; s <= 9; ++s) {
        const double x = ColunaDisciplinaHistorico + s * ColunaSerieHistorico;
        b.linha(QPointF(x, topo), QPointF(x, y), s == 0 || s == 9 ? 0.3 : 0.2);
        if (s < 9)
            for (int k = 1; k < 3; ++k) b.linha(QPointF(x + k * SubColunaHistorico, topo + LinhaTabelaHistorico), QPointF(x + k * SubColunaHistorico, fimMaterias), 0.1);
    }
    y += 2;
    // The observation block: four lines.
    b.texto(QRectF(0, y, 60, 4), QStringLiteral("Observação:")).negrito().tamanho(7);
    y += 4;
    // Four lines are laid out whatever the length of the observation, so the foot keeps its
    // height; a fifth line would not be printed.
    for (int i = 0; i < 4; ++i) {
        b.texto(QRectF(0, y, w, 3.8), f.observacao.value(i)).familia(QStringLiteral("Courier New")).tamanho(7);
        y += 3.8;
    }
    // The fixed parts come to about 130.7 mm and each subject adds 4. With 14 subjects that is
    // 186.7 mm, inside the 190 mm that A4 landscape leaves between 10 mm margins.
    b.altura = y;
    return def;
}

} // namespace ImpressaoHistorico
