/*
 * Builds the report definition for two printed layouts, the report card and the individual record,
 * chosen by `ficha`. The pupils' rows are first copied into an in-memory table whose column names
 * come from campoBoletim; the detail band is then laid out with cells that fetch their values by
 * those same names when the report runs. A single running `y` places the blocks from top to bottom
 * and finally becomes the band's height. Names, subjects, grades and absences come from the row,
 * while whatever is taken from `cab` is identical on all pages.
 */
#include "verticals/school/ImpressaoBoletim.h"

#include "framework/geFuncoes.h"
#include "platform/report/FonteDados.h"

#include <QFile>
#include <QImage>

namespace ImpressaoBoletim {

namespace {

using Relatorio::Alinhamento;
using Relatorio::Banda;
using Relatorio::Contexto;

// Subject 3 of "NOTA" gives "NOTA03", and with bimester 2 "NOTA03_2". Table columns and cells both
// take their names from here, so they cannot drift apart; bimester 0 means the total.
QString campoBoletim(const char* prefixo, int materia, int bim = 0)
{
    QString c = QString::fromLatin1(prefixo) + QStringLiteral("%1").arg(materia, 2, 10, QLatin1Char('0'));
    if (bim > 0) c += QLatin1Char('_') + QString::number(bim);
    return c;
}

// A cell whose text starts with "*" in red, any other in black.
void celulaBoletim(Banda& b, const QRectF& area, const QString& campo, std::function<bool()> mostra = {})
{
    // The field name is captured by value because the lambdas run when the page is drawn, long
    // after this function has returned.
    auto texto = [campo](const Contexto& c) { return c.valor(campo).toString(); };
    auto marcada = [campo](const Contexto& c) { return c.valor(campo).toString().startsWith(QLatin1Char('*')); };
    // Two expressions share the same area under opposite conditions, so one of them at most is
    // drawn, red or black. An empty `mostra` sets no further condition.
    b.expressao(area, texto).alinha(Alinhamento::Centro).tamanho(8).comCor(Qt::red).se([marcada, mostra](const Contexto& c) {
        return (!mostra || mostra()) && marcada(c);
    });
    b.expressao(area, texto).alinha(Alinhamento::Centro).tamanho(8).se([marcada, mostra](const Contexto& c) {
        return (!mostra || mostra()) && !marcada(c);
    });
}

} // namespace

Relatorio::Definicao Definicao(const QList<Boletim::Linha>& linhas, bool ficha, const Cabecalho& cab)
{
    QStringList colunas{QStringLiteral("ALUNO"), QStringLiteral("SERIE"), QStringLiteral("RESULTADO")};
    for (int s = 1; s <= 8; ++s) {
        // This order is repeated by the values appended below; a column added in one place must be
        // added at the same point in the other.
        colunas << campoBoletim("MATERIA", s) << campoBoletim("NOTA", s) << campoBoletim("FALTA", s) << campoBoletim("FALTAH", s)
                << campoBoletim("CH", s);
        for (int d = 1; d <= 4; ++d) colunas << campoBoletim("NOTA", s, d) << campoBoletim("FALTA", s, d);
    }
    auto tabela = std::make_shared<Relatorio::TabelaMemoria>(colunas);
    for (const Boletim::Linha& l : linhas) {
        QVariantList v{l.aluno, l.serie, l.resultado};
        // The arrays count from 0 and the names from 1: nota[0] goes to NOTA01 and notaBim[2][1]
        // to NOTA03_2.
        for (size_t s = 0; s < 8; ++s) {
            v << l.materia[s] << l.nota[s] << l.falta[s] << l.faltaH[s] << l.ch[s];
            for (size_t d = 0; d < 4; ++d) v << l.notaBim[s][d] << l.faltaBim[s][d];
        }
        tabela->acrescenta(v);
    }

    Relatorio::Definicao def;
    def.titulo = ficha ? QStringLiteral("Ficha Individual") : QStringLiteral("Boletim");
    def.dados = tabela;
    Banda& b = def.detalhe;
    // A new page is asked for from the second row on, so pupils do not share a page and no blank
    // page precedes the first.
    b.novaPaginaSe = [](const Contexto& c) { return c.linha > 0; };
    // Each block draws at `y` and then moves it on; a block inserted without that step would be
    // overprinted by the next.
    double y = 0;
    // The logo is optional: an empty path or a missing file leaves its corner blank. It does not
    // move `y`, since it stands beside the centred heading.
    if (!cab.logotipo.isEmpty() && QFile::exists(cab.logotipo)) b.imagem(QRectF(0, 0, 25, 18), QImage(cab.logotipo));
    b.texto(QRectF(0, y, 190, 7), QStringLiteral("COLÉGIO VALBRESSA")).alinha(Alinhamento::Centro).negrito().tamanho(14);
    y += 7;
    b.texto(QRectF(0, y, 190, 5), cab.portaria).alinha(Alinhamento::Centro).tamanho(8);
    y += 5;
    if (ficha) {
        b.texto(QRectF(0, y, 190, 7), QStringLiteral("FICHA INDIVIDUAL")).alinha(Alinhamento::Centro).negrito().tamanho(12);
        y += 8;
        b.texto(QRectF(0, y, 12, 5), QStringLiteral("Nome:")).negrito();
        b.campo(QRectF(12, y, 100, 5), QStringLiteral("ALUNO"));
        b.texto(QRectF(115, y, 12, 5), QStringLiteral("Série:")).negrito();
        b.campo(QRectF(127, y, 40, 5), QStringLiteral("SERIE"));
        y += 6;
        b.texto(QRectF(0, y, 60, 5), QStringLiteral("ENSINO FUNDAMENTAL"));
        b.texto(QRectF(115, y, 12, 5), QStringLiteral("Ano:")).negrito();
        b.texto(QRectF(127, y, 30, 5), cab.anoFicha);
    } else {
        b.texto(QRectF(0, y, 190, 5), QStringLiteral("Ensino Fundamental - %1").arg(cab.ano)).alinha(Alinhamento::Centro);
        y += 7;
        b.texto(QRectF(0, y, 18, 5), QStringLiteral("Aluno(a): ")).negrito();
        b.campo(QRectF(18, y, 110, 5), QStringLiteral("ALUNO"));
        b.texto(QRectF(130, y, 12, 5), QStringLiteral("Série:")).negrito();
        b.campo(QRectF(142, y, 48, 5), QStringLiteral("SERIE"));
    }
    // Both headings meet here at different heights: the record continues at y = 34, the card at
    // 27.
    y += 8;
    // The table: subject, four bimesters and the total; absences per bimester and their total;
    // the individual record adds the workload and the absences as hours.
    const double xNota = 50, wCel = ficha ? 11 : 12, xFalta = xNota + 5 * wCel + 4;
    b.texto(QRectF(0, y, xNota, 5), ficha ? QStringLiteral("DISCIPLINAS") : QStringLiteral("DISCIPLINA")).negrito().tamanho(8);
    b.texto(QRectF(xNota, y, 5 * wCel, 5), ficha ? QStringLiteral("NOTAS BIMESTRAIS") : QStringLiteral("APROVEITAMENTO"))
        .alinha(Alinhamento::Centro)
        .negrito()
        .tamanho(8);
    b.texto(QRectF(xFalta, y, 5 * wCel, 5), ficha ? QStringLiteral("FALTAS BIMESTRAIS") : QStringLiteral("FALTAS"))
        .alinha(Alinhamento::Centro)
        .negrito()
        .tamanho(8);
    // The three groups of columns follow one another with gaps of 4. On the card, with cells 12
    // wide, the grades start at 50 and the absences at 50 + 60 + 4 = 114; on the record, with
    // cells of 11, the absences start at 109.
    const double xExtra = xFalta + 5 * wCel + 4;
    if (ficha) {
        b.texto(QRectF(xExtra, y, 22, 5), QStringLiteral("TOTAL HRS AULA")).alinha(Alinhamento::Centro).negrito().tamanho(7);
        b.texto(QRectF(xExtra + 22, y, 20, 5), QStringLiteral("FALTAS HORAS")).alinha(Alinhamento::Centro).negrito().tamanho(7);
    }
    y += 5;
    // One pass labels both groups. Index 4 is the Total column, which the subject rows below reach
    // with 4 * wCel.
    for (int d = 0; d < 5; ++d) {
        const QString t = d < 4 ? QStringLiteral("%1º Bim.").arg(d + 1) : QStringLiteral("Total");
        b.texto(QRectF(xNota + d * wCel, y, wCel, 5), t).alinha(Alinhamento::Centro).tamanho(7);
        b.texto(QRectF(xFalta + d * wCel, y, wCel, 5), t).alinha(Alinhamento::Centro).tamanho(7);
    }
    y += 5;
    // The card shows the points as a row of the table, 100 in all; the record states them in a
    // sentence under the table instead.
    if (!ficha) {
        b.texto(QRectF(0, y, xNota, 5), QStringLiteral("Valor Bimestral")).tamanho(8);
        const char* valores[] = {"20 pts", "20 pts", "30 pts", "30 pts"};
        for (int d = 0; d < 4; ++d) b.texto(QRectF(xNota + d * wCel, y, wCel, 5), QString::fromLatin1(valores[d])).alinha(Alinhamento::Centro).tamanho(7);
        y += 5;
    }
    // The record always prints its grade totals, the card just on request. The setting does not
    // touch the absence totals, which are drawn in both layouts.
    const bool totalizar = cab.totalizar || ficha;
    for (int s = 1; s <= 8; ++s) {
        // The rule above a subject runs to the end of the last column, which is the hours column
        // on the record and the absence total on the card.
        b.linha(QPointF(0, y), QPointF(ficha ? xExtra + 42 : xFalta + 5 * wCel, y), 0.1);
        b.campo(QRectF(0, y, xNota, 5), campoBoletim("MATERIA", s)).tamanho(8);
        for (int d = 1; d <= 4; ++d) {
            // Grades may carry the leading "*" and therefore go through celulaBoletim; absences
            // are plain fields.
            celulaBoletim(b, QRectF(xNota + (d - 1) * wCel, y, wCel, 5), campoBoletim("NOTA", s, d));
            b.campo(QRectF(xFalta + (d - 1) * wCel, y, wCel, 5), campoBoletim("FALTA", s, d)).alinha(Alinhamento::Centro).tamanho(8);
        }
        // The sixth subject's total is never printed on the report card.
        if (totalizar && (ficha || s != 6)) celulaBoletim(b, QRectF(xNota + 4 * wCel, y, wCel, 5), campoBoletim("NOTA", s));
        b.campo(QRectF(xFalta + 4 * wCel, y, wCel, 5), campoBoletim("FALTA", s)).alinha(Alinhamento::Centro).tamanho(8);
        if (ficha) {
            b.campo(QRectF(xExtra, y, 22, 5), campoBoletim("CH", s)).alinha(Alinhamento::Centro).tamanho(8);
            b.campo(QRectF(xExtra + 22, y, 20, 5), campoBoletim("FALTAH", s)).alinha(Alinhamento::Centro).tamanho(8);
        }
        y += 5;
    }
    y += 4;
    if (ficha) {
        b.texto(QRectF(0, y, 190, 5), QStringLiteral("Valor por Bimestre: 1º - 20 PONTOS   2º - 20 PONTOS   3º - 30 PONTOS   4º - 30 PONTOS")).tamanho(8);
        y += 5;
        b.texto(QRectF(0, y, 90, 5), QStringLiteral("* Indica abaixo da média")).tamanho(8);
        b.texto(QRectF(95, y, 95, 5), QStringLiteral("Mínimo para promoção: 60 pontos")).tamanho(8);
        y += 6;
        b.texto(QRectF(0, y, 40, 5), QStringLiteral("RESULTADO FINAL:")).negrito();
        // The record's final result comes from `cab`, so it is the same for all rows of a run,
        // unlike the card's, which reads RESULTADO from the pupil's row.
        b.texto(QRectF(40, y, 60, 5), cab.resultadoFicha);
        y += 6;
        b.texto(QRectF(0, y, 30, 5), QStringLiteral("Observações:")).negrito();
        // The observation wraps inside an area 15 high, and `y` moves on by 16 however short the
        // text is.
        b.texto(QRectF(30, y, 160, 15), cab.observacao).quebra().tamanho(8);
        y += 16;
        b.texto(QRectF(0, y, 60, 5), QStringLiteral("DIAS LETIVOS: ") + cab.diasLetivos).tamanho(8);
        b.texto(QRectF(60, y, 60, 5), QStringLiteral("TOTAL HRS AULA: ") + cab.totalHoras).tamanho(8);
        b.texto(QRectF(120, y, 70, 5), QStringLiteral("% DE FREQUENCIA: ") + cab.frequencia).tamanho(8);
    } else {
        b.texto(QRectF(0, y, 60, 5), QStringLiteral("Assinatura do responsável:")).tamanho(8);
        b.linha(QPointF(45, y + 4.5), QPointF(120, y + 4.5), 0.1);
        if (cab.sairResultado) {
            b.texto(QRectF(125, y, 30, 5), QStringLiteral("Resultado Final:")).tamanho(8);
            // Goes through celulaBoletim so that a result starting with "*" is red, like the
            // grades.
            celulaBoletim(b, QRectF(155, y, 35, 5), QStringLiteral("RESULTADO"));
        }
    }
    y += 8;
    // toUpper applies to the spelled-out date alone, before the two texts are joined.
    b.texto(QRectF(0, y, 190, 5), QStringLiteral("Vuzazuridi Dezuvedav, ") + DataExtenso(cab.data).toUpper()).alinha(Alinhamento::Direita).tamanho(8);
    y += 12;
    // The two signature rules span the same widths as the centred names drawn beneath them.
    b.linha(QPointF(10, y), QPointF(85, y), 0.1);
    b.linha(QPointF(105, y), QPointF(180, y), 0.1);
    b.texto(QRectF(10, y, 75, 5), cab.secretaria).alinha(Alinhamento::Centro).tamanho(8);
    b.texto(QRectF(105, y, 75, 5), cab.diretora).alinha(Alinhamento::Centro).tamanho(8);
    y += 6;
    // Must follow the last block, because the band's height is the sum of all the steps: 147 for
    // the record and 112 for the card.
    b.altura = y;
    return def;
}

} // namespace ImpressaoBoletim
