/*
 * Lays out the five paper forms of a class diary as report definitions; nothing is printed here.
 * Definicao picks one builder by the Folha value, and that builder fills a data table and the
 * bands (page heading, column heading, detail row, summary) with boxes and texts placed in
 * millimetres. The attendance and grades sheets share the pupil table, the heading and the pupil
 * row, and differ in their boxes and totals. The consolidated sheet makes its own roll numbers,
 * while the taught-topics sheet and the cover use a one-row table so that their detail band comes
 * out once.
 */
#include "verticals/school/ImpressaoDiario.h"

#include "platform/report/FonteDados.h"

#include <QFile>
#include <QImage>

namespace ImpressaoDiario {

using Relatorio::Alinhamento;
using Relatorio::Banda;
using Relatorio::Contexto;

namespace {

constexpr double LarguraDiario = 190;   // A4 portrait within 10 mm margins
constexpr double LinhaDiario = 5;       // one pupil's row
// With the name column and the TF column taken off, 190 - 75 - 10 = 105 mm remain, so 25 boxes are
// 4.2 mm wide each. Raising this number narrows the boxes and does not widen the sheet.
constexpr int DiasPresencaDiario = 25;        // day boxes of the attendance sheet
// The boxes share 190 - 75 - 42 = 73 mm, which is 9.125 mm each.
constexpr int AvaliacoesDiario = 8;           // evaluation boxes of the grades sheet

// Gives a null image when there is no path or the file is gone; QImage is also null when it cannot
// decode the file. Callers test isNull() and print the form without a logo.
QImage logoDiario(const Cabecalho& c) { return !c.logotipo.isEmpty() && QFile::exists(c.logotipo) ? QImage(c.logotipo) : QImage(); }

// A caption over its value, in a box.
void campoDiario(Banda& b, double x, double y, double largura, const QString& rotulo, const QString& valor)
{
    // The box is a fixed 10 mm high, with the caption in its top 4 mm and the value beneath.
    // Callers must step y by at least 10 between rows of fields or the boxes overlap.
    b.caixa(QRectF(x, y, largura, 10), 0.2);
    b.texto(QRectF(x + 1, y + 0.5, largura - 2, 3.5), rotulo).tamanho(6);
    b.texto(QRectF(x + 1, y + 4, largura - 2, 5.5), valor).negrito().tamanho(9);
}

// The heading of the attendance and grades sheets: logo, school, address and city; the subject,
// the title and the teacher; course, class, shift, year and bimester.
void cabecalhoDiario(Banda& b, const Cabecalho& c)
{
    // Fills the band and sets its height at the end, so a sheet that adds more under this heading
    // must raise b.altura itself.
    const double w = LarguraDiario;
    const QImage logo = logoDiario(c);
    if (!logo.isNull()) b.imagem(QRectF(0, 0, 25, 17), logo);
    // The same 27 mm is left free on both sides (27 + 136 + 27 = 190), which keeps the text
    // centred on the page and clear of the 25 mm logo.
    b.texto(QRectF(27, 0, w - 54, 6), QStringLiteral("COLÉGIO VALBRESSA")).alinha(Alinhamento::Centro).negrito().tamanho(13);
    b.texto(QRectF(27, 6.5, w - 54, 4), c.endereco).alinha(Alinhamento::Centro).tamanho(7);
    b.texto(QRectF(27, 10.5, w - 54, 4), c.cidade).alinha(Alinhamento::Centro).tamanho(7);
    // Starts just below the 17 mm logo. The space is kept even without a logo, so the fields stand
    // at the same height on each printout.
    double y = 18;
    // A long subject name takes the line by itself and the title moves under it.
    if (c.materia.size() > 20) {
        // A name of 21 characters or more comes here; one of exactly 20 still goes in the 60 mm
        // box. The line stops at 128 so as not to run into the teacher's box at 130. Its two texts
        // take 5 + 6 = 11 mm, the same step as the other branch, so what follows needs no
        // adjustment.
        b.texto(QRectF(0, y, 128, 5), QStringLiteral("Disciplina: ") + c.materia).negrito().tamanho(9);
        b.texto(QRectF(0, y + 5, 128, 6), QStringLiteral("DIÁRIO DE CLASSE")).alinha(Alinhamento::Centro).negrito().tamanho(13);
    } else {
        campoDiario(b, 0, y, 60, QStringLiteral("Disciplina"), c.materia);
        b.texto(QRectF(62, y + 2, 66, 7), QStringLiteral("DIÁRIO DE CLASSE")).alinha(Alinhamento::Centro).negrito().tamanho(13);
    }
    campoDiario(b, 130, y, 60, QStringLiteral("Professor"), c.professor);
    y += 11;
    campoDiario(b, 0, y, 60, QStringLiteral("Curso"), QStringLiteral("ENSINO FUNDAMENTAL"));
    campoDiario(b, 60, y, 50, QStringLiteral("Série"), c.turma);
    // The box is narrow, so it shows just the first letter: " Noite" prints as "N". Trimming comes
    // first, or a leading blank would be taken as the letter.
    campoDiario(b, 110, y, 25, QStringLiteral("Turno"), c.turno.trimmed().left(1));
    campoDiario(b, 135, y, 25, QStringLiteral("Ano"), QString::number(c.ano));
    campoDiario(b, 160, y, 30, QStringLiteral("Bimestre"), c.bimestre);
    // y is 29 here, so the band is 41 mm high: the 10 mm boxes of the last row and 2 mm of air
    // before the column headings.
    b.altura = y + 12;
}

// The values must be added in the order of the column names, because the bands look them up by
// name. Both transfer columns travel in the one table, and each sheet names the one it prints.
std::shared_ptr<Relatorio::TabelaMemoria> linhasDiario(const QList<Diario::LinhaFolha>& linhas)
{
    auto t = std::make_shared<Relatorio::TabelaMemoria>(QStringList{"NUMERO", "ALUNO", "TRANSFERIDO", "TRANSFERIDO2"});
    for (const Diario::LinhaFolha& l : linhas) t->acrescenta({l.numero, l.aluno, l.transferido, l.transferido2});
    return t;
}

// Number and name of a sheet row; the boxes from `x` on, or the transfer note across them for a
// pupil who left.
void linhaAlunoDiario(Banda& d, int caixas, double x, double largura, const char* nota)
{
    // Made into a QString here and captured by value below, because the conditions are evaluated
    // with a row's Contexto, after this function has returned.
    const QString campoNota = QLatin1String(nota);
    d.altura = LinhaDiario;
    d.caixa(QRectF(0, 0, 8, LinhaDiario), 0.1);
    d.campo(QRectF(0, 0.5, 8, 4), QStringLiteral("NUMERO"), QStringLiteral("00")).alinha(Alinhamento::Centro).tamanho(8);
    d.caixa(QRectF(8, 0, x - 8, LinhaDiario), 0.1);
    d.campo(QRectF(9, 0.5, x - 10, 4), QStringLiteral("ALUNO")).tamanho(7.5);
    // The two conditions are exact opposites, so a row shows either the empty boxes or the single
    // box with the note, never both and never neither. Change them together.
    auto semNota = [campoNota](const Contexto& c) { return c.valor(campoNota).toString().isEmpty(); };
    auto comNota = [campoNota](const Contexto& c) { return !c.valor(campoNota).toString().isEmpty(); };
    // `lado` is a double and the column headings divide the same width by the same count. That is
    // what keeps a pupil's boxes under their headings; for attendance, box 3 (from 0) starts at 75
    // + 3 * 4.2 = 87.6 mm.
    const double lado = largura / caixas;
    for (int i = 0; i < caixas; ++i) d.caixa(QRectF(x + i * lado, 0, lado, LinhaDiario), 0.1).se(semNota);
    d.caixa(QRectF(x, 0, largura, LinhaDiario), 0.1).se(comNota);
    d.campo(QRectF(x, 0.5, largura, 4), campoNota).alinha(Alinhamento::Centro).tamanho(7).se(comNota);
}

// One row per entry of `linhas`, with empty day boxes to be filled in by hand.
Relatorio::Definicao folhaPresenca(const QList<Diario::LinhaFolha>& linhas, const Cabecalho& c)
{
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Diário de Classe - Presença");
    d.dados = linhasDiario(linhas);
    cabecalhoDiario(d.cabecalhoPagina, c);
    // Name part, days and TF column must add up to the page: 75 + 105 + 10 = 190. The width of the
    // days is what is left over, so moving xDias resizes the boxes and keeps the right edge in
    // place.
    const double xDias = 75, largDias = LarguraDiario - xDias - 10;
    Banda& h = d.cabecalhoColunas;
    h.altura = 10;
    h.caixa(QRectF(0, 0, 8, 10), 0.2);
    h.texto(QRectF(0, 3, 8, 4), QStringLiteral("Nº")).alinha(Alinhamento::Centro).negrito().tamanho(8);
    h.caixa(QRectF(8, 0, xDias - 8, 10), 0.2);
    h.texto(QRectF(9, 3, xDias - 10, 4), QStringLiteral("NOME DO ALUNO")).negrito().tamanho(8);
    h.caixa(QRectF(xDias, 0, largDias, 5), 0.2);
    h.texto(QRectF(xDias, 0.5, largDias, 4), QStringLiteral("Dia")).alinha(Alinhamento::Centro).negrito().tamanho(8);
    for (int i = 0; i < DiasPresencaDiario; ++i) h.caixa(QRectF(xDias + i * largDias / DiasPresencaDiario, 5, largDias / DiasPresencaDiario, 5), 0.1);
    h.caixa(QRectF(LarguraDiario - 10, 0, 10, 10), 0.2);
    h.texto(QRectF(LarguraDiario - 10, 3, 10, 4), QStringLiteral("TF")).alinha(Alinhamento::Centro).negrito().tamanho(8);
    // Sets the detail band's height and draws the row up to the last day box. The column name
    // passed must be one of those declared in linhasDiario.
    linhaAlunoDiario(d.detalhe, DiasPresencaDiario, xDias, largDias, "TRANSFERIDO");
    // Drawn without a condition, so the TF box stays open for a transferred pupil too, whose note
    // covers only the days.
    d.detalhe.caixa(QRectF(LarguraDiario - 10, 0, 10, LinhaDiario), 0.1);
    d.resumo.altura = 16;
    d.resumo.texto(QRectF(0, 3, 120, 5), QStringLiteral("OBS: PARA O CONSELHO DE CLASSE")).negrito().tamanho(8);
    d.resumo.texto(QRectF(120, 3, 70, 5), QStringLiteral("ENCERRADO EM: ___/___/___")).alinha(Alinhamento::Direita).tamanho(8);
    return d;
}

Relatorio::Definicao folhaNotas(const QList<Diario::LinhaFolha>& linhas, const Cabecalho& c)
{
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Diário de Classe - Notas");
    d.dados = linhasDiario(linhas);
    cabecalhoDiario(d.cabecalhoPagina, c);
    // The totals take three cells of 14 mm, hence 42; the evaluations get the remaining 73 mm and
    // the totals start at 75 + 73 = 148. A fourth total needs largTotal raised to 56 and the
    // three-step loops below extended.
    const double xAval = 75, largTotal = 42, largAval = LarguraDiario - xAval - largTotal, xTotal = xAval + largAval;
    Banda& h = d.cabecalhoColunas;
    h.altura = 12;
    h.caixa(QRectF(0, 0, 8, 12), 0.2);
    h.texto(QRectF(0, 4, 8, 4), QStringLiteral("Nº")).alinha(Alinhamento::Centro).negrito().tamanho(8);
    h.caixa(QRectF(8, 0, xAval - 8, 12), 0.2);
    h.texto(QRectF(9, 4, xAval - 10, 4), QStringLiteral("NOME DO ALUNO")).negrito().tamanho(8);
    h.caixa(QRectF(xAval, 0, largAval, 5), 0.2);
    h.texto(QRectF(xAval + 1, 0.5, largAval - 2, 4), QStringLiteral("AVALIAÇÕES:")).negrito().tamanho(8);
    // largAval is a double, so the division by the integer count keeps its fraction and the last
    // box ends exactly where the totals begin.
    for (int i = 0; i < AvaliacoesDiario; ++i) h.caixa(QRectF(xAval + i * largAval / AvaliacoesDiario, 5, largAval / AvaliacoesDiario, 7), 0.1);
    h.caixa(QRectF(xTotal, 0, largTotal, 5), 0.2);
    h.texto(QRectF(xTotal, 0.5, largTotal, 4), QStringLiteral("TOTALIZADOR")).alinha(Alinhamento::Centro).negrito().tamanho(8);
    // Plain ASCII captions, which is why fromLatin1 is enough below. A caption with an accent
    // would need fromUtf8, as on the other sheets.
    const char* totais[] = {"Total Aprov.", "Est.Recup.", "Total Faltas"};
    for (int i = 0; i < 3; ++i) {
        h.caixa(QRectF(xTotal + i * 14, 5, 14, 7), 0.1);
        h.texto(QRectF(xTotal + i * 14, 5.2, 14, 6.6), QString::fromLatin1(totais[i])).alinha(Alinhamento::Centro).tamanho(6).quebra();
    }
    // The grades sheet reads its note from the second transfer column, so the same pupil can be
    // marked as gone on one sheet and not on the other.
    linhaAlunoDiario(d.detalhe, AvaliacoesDiario, xAval, largAval, "TRANSFERIDO2");
    // The three totals cells repeat the 14 mm step of the heading and have no condition, so they
    // remain for transferred pupils.
    for (int i = 0; i < 3; ++i) d.detalhe.caixa(QRectF(xTotal + i * 14, 0, 14, LinhaDiario), 0.1);
    d.resumo.altura = 16;
    d.resumo.texto(QRectF(0, 4, 130, 5), QStringLiteral("Assinatura do Professor: ________________________________________")).tamanho(8);
    d.resumo.texto(QRectF(130, 4, 60, 5), QStringLiteral("DATA: ___/___/___")).alinha(Alinhamento::Direita).tamanho(8);
    return d;
}

Relatorio::Definicao folhaMateriaLecionada()
{
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Diário de Classe - Matéria Lecionada");
    // The detail band prints once per table row, so one row gives one copy of the form. The value
    // 1 is not shown by any field.
    auto uma = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("FOLHA")});
    uma->acrescenta({1});
    d.dados = uma;
    Banda& b = d.detalhe;
    const double w = LarguraDiario, metade = w / 2;
    b.texto(QRectF(0, 0, metade, 6), QStringLiteral("AULAS PREVISTAS: _________________")).negrito().tamanho(9);
    b.texto(QRectF(metade, 0, metade, 6), QStringLiteral("MATÉRIA LECIONADA")).alinha(Alinhamento::Centro).negrito().tamanho(11);
    double y = 8;
    for (int lado = 0; lado < 2; ++lado) {
        // The left table runs from 0 to 94 mm and the right one from 96 to 190, leaving a 2 mm gap
        // in the middle.
        const double x = lado * metade + (lado ? 1 : 0), largura = metade - 1;
        b.caixa(QRectF(x, y, 18, 6), 0.2);
        b.texto(QRectF(x, y + 1, 18, 4), QStringLiteral("DIAS")).alinha(Alinhamento::Centro).negrito().tamanho(8);
        b.caixa(QRectF(x + 18, y, largura - 18, 6), 0.2);
        b.texto(QRectF(x + 18, y + 1, largura - 18, 4), QStringLiteral("ASSUNTO")).alinha(Alinhamento::Centro).negrito().tamanho(8);
        // The 42 lines take 231 mm, from y = 14 to y = 245. The count appears again in the step of
        // y after the loop, so change both together.
        for (int i = 0; i < 42; ++i) {
            b.caixa(QRectF(x, y + 6 + i * 5.5, 18, 5.5), 0.1);
            b.caixa(QRectF(x + 18, y + 6 + i * 5.5, largura - 18, 5.5), 0.1);
        }
    }
    // Moves past the tables to 8 + 6 + 231 + 4 = 249. `y` was not advanced inside the loop because
    // both halves start at the same height.
    y += 6 + 42 * 5.5 + 4;
    b.texto(QRectF(0, y, 63, 5), QStringLiteral("ENCERRADO EM: ___/___/___")).tamanho(8);
    b.texto(QRectF(63, y, 63, 5), QStringLiteral("RECEBIDO EM: ___/___/___")).tamanho(8);
    b.texto(QRectF(126, y, 64, 5), QStringLiteral("POR: ____________________")).tamanho(8);
    y += 12;
    b.linha(QPointF(5, y), QPointF(85, y), 0.2);
    b.linha(QPointF(105, y), QPointF(185, y), 0.2);
    b.texto(QRectF(5, y + 0.5, 80, 4), QStringLiteral("Assinatura do Professor(a)")).alinha(Alinhamento::Centro).tamanho(8);
    b.texto(QRectF(105, y + 0.5, 80, 4), QStringLiteral("Visto Supervisão")).alinha(Alinhamento::Centro).tamanho(8);
    // Comes to 261 + 5 = 266 mm, within the 277 mm that A4 portrait leaves between 10 mm margins.
    // That leaves 11 mm, room for two more lines at most.
    b.altura = y + 5;
    return d;
}

// Takes no pupil list: the boxes are left blank for handwriting against a preprinted roll number.
Relatorio::Definicao folhaConsolidado(const Cabecalho& c)
{
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Diário de Classe - Consolidado");
    auto numeros = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("NUMERO")});
    // The rows take 39 * 5 = 195 mm. With the heading (30), the column headings (10) and the
    // summary (31) the sheet comes to 266 of the 277 mm available, so raise the count with care.
    for (int n = 1; n <= 39; ++n) numeros->acrescenta({n});
    d.dados = numeros;
    const double w = LarguraDiario;
    Banda& t = d.cabecalhoPagina;
    t.texto(QRectF(0, 0, w, 7), QStringLiteral("CONSOLIDADO GERAL")).alinha(Alinhamento::Centro).negrito().tamanho(13);
    campoDiario(t, 0, 8, 60, QStringLiteral("Curso"), QStringLiteral("ENSINO FUNDAMENTAL"));
    campoDiario(t, 60, 8, 80, QStringLiteral("Disciplina"), c.materia);
    campoDiario(t, 140, 8, 50, QStringLiteral("Ano Letivo"), QString::number(c.ano));
    campoDiario(t, 0, 18, 60, QStringLiteral("Série"), c.turma);
    campoDiario(t, 60, 18, 30, QStringLiteral("Turno"), c.turno);
    campoDiario(t, 90, 18, 50, QStringLiteral("Carga Horária Total:"), c.ch);
    campoDiario(t, 140, 18, 50, QStringLiteral("Professor"), c.professor);
    t.altura = 30;
    // Columns: number, the four bimesters' absences, the year's score and absences, the pupil's situation.
    const double xBim = 10, largBim = 16, xAnual = xBim + 4 * largBim, largAnual = 20, xSit = xAnual + 2 * largAnual;
    // With the widths above, the bimesters run from 10 to 74 mm, the two yearly columns from 74 to
    // 114, and the situation takes the other 76 mm. The heading and the detail row both use these
    // constants, which keeps them aligned.
    Banda& h = d.cabecalhoColunas;
    h.altura = 10;
    h.caixa(QRectF(0, 0, xBim, 10), 0.2);
    h.texto(QRectF(0, 3, xBim, 4), QStringLiteral("Nº")).alinha(Alinhamento::Centro).negrito().tamanho(8);
    h.caixa(QRectF(xBim, 0, 4 * largBim, 5), 0.2);
    h.texto(QRectF(xBim, 0.5, 4 * largBim, 4), QStringLiteral("Nº Faltas")).alinha(Alinhamento::Centro).negrito().tamanho(8);
    for (int i = 0; i < 4; ++i) {
        h.caixa(QRectF(xBim + i * largBim, 5, largBim, 5), 0.1);
        h.texto(QRectF(xBim + i * largBim, 5.5, largBim, 4), QStringLiteral("%1º").arg(i + 1)).alinha(Alinhamento::Centro).tamanho(7);
    }
    h.caixa(QRectF(xAnual, 0, 2 * largAnual, 5), 0.2);
    h.texto(QRectF(xAnual, 0.5, 2 * largAnual, 4), QStringLiteral("Total Anual")).alinha(Alinhamento::Centro).negrito().tamanho(8);
    h.caixa(QRectF(xAnual, 5, largAnual, 5), 0.1);
    h.texto(QRectF(xAnual, 5.5, largAnual, 4), QStringLiteral("Aprov.")).alinha(Alinhamento::Centro).tamanho(7);
    h.caixa(QRectF(xAnual + largAnual, 5, largAnual, 5), 0.1);
    h.texto(QRectF(xAnual + largAnual, 5.5, largAnual, 4), QStringLiteral("Faltas")).alinha(Alinhamento::Centro).tamanho(7);
    h.caixa(QRectF(xSit, 0, w - xSit, 10), 0.2);
    h.texto(QRectF(xSit, 3, w - xSit, 4), QStringLiteral("Situação do Aluno")).alinha(Alinhamento::Centro).negrito().tamanho(8);
    Banda& l = d.detalhe;
    l.altura = LinhaDiario;
    l.caixa(QRectF(0, 0, xBim, LinhaDiario), 0.1);
    l.campo(QRectF(0, 0.5, xBim, 4), QStringLiteral("NUMERO"), QStringLiteral("00")).alinha(Alinhamento::Centro).tamanho(8);
    // These boxes carry no field, so nothing from the table but the number is printed in a row.
    for (int i = 0; i < 4; ++i) l.caixa(QRectF(xBim + i * largBim, 0, largBim, LinhaDiario), 0.1);
    l.caixa(QRectF(xAnual, 0, largAnual, LinhaDiario), 0.1);
    l.caixa(QRectF(xAnual + largAnual, 0, largAnual, LinhaDiario), 0.1);
    l.caixa(QRectF(xSit, 0, w - xSit, LinhaDiario), 0.1);
    Banda& r = d.resumo;
    double y = 0;
    for (const char* rotulo : {"Total de Aulas Previstas", "Total de Aulas Dadas"}) {
        // the caption, then a box per bimester
        r.texto(QRectF(1, y + 0.5, 48, 4), QString::fromUtf8(rotulo)).negrito().tamanho(7.5);
        // Each bimester takes 22 mm, 6 for its caption and 16 for its box. The last box ends at 56
        // + 3 * 22 + 16 = 138 mm.
        for (int i = 0; i < 4; ++i) {
            r.texto(QRectF(50 + i * 22, y + 0.5, 6, 4), QStringLiteral("%1º").arg(i + 1)).alinha(Alinhamento::Direita).tamanho(7);
            r.caixa(QRectF(56 + i * 22, y, 16, LinhaDiario), 0.1);
        }
        y += LinhaDiario;
    }
    // The two lines of totals end at 10 mm; the 16 mm added here are the room to sign above the
    // lines.
    y += 16;
    r.linha(QPointF(5, y), QPointF(85, y), 0.2);
    r.linha(QPointF(105, y), QPointF(185, y), 0.2);
    r.texto(QRectF(5, y + 0.5, 80, 4), QStringLiteral("Supervisor(a)")).alinha(Alinhamento::Centro).tamanho(8);
    r.texto(QRectF(105, y + 0.5, 80, 4), QStringLiteral("Professor(a)")).alinha(Alinhamento::Centro).tamanho(8);
    r.altura = y + 5;
    return d;
}

// The page is one detail band built downwards with `y`, which ends up as the band's height: 207 mm
// with the six lines below.
Relatorio::Definicao folhaCapa(const Cabecalho& c)
{
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Diário de Classe - Capa");
    auto uma = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("FOLHA")});
    uma->acrescenta({1});
    d.dados = uma;
    Banda& b = d.detalhe;
    const double w = LarguraDiario;
    double y = 20;
    // The words are accented UTF-8 literals, so they must go through fromUtf8; fromLatin1 would
    // garble the Á.
    for (const char* palavra : {"DIÁRIO", "DE", "CLASSE"}) {
        b.texto(QRectF(0, y, w, 16), QString::fromUtf8(palavra)).alinha(Alinhamento::Centro).negrito().tamanho(36);
        y += 17;
    }
    y += 8;
    const QImage logo = logoDiario(c);
    if (!logo.isNull()) b.imagem(QRectF(w / 2 - 25, y, 50, 35), logo);
    // Advances by the same 40 mm with or without a logo, so the school's name and the lines below
    // do not move.
    y += 40;
    b.texto(QRectF(0, y, w, 9), QStringLiteral("COLÉGIO VALBRESSA")).alinha(Alinhamento::Centro).negrito().tamanho(18);
    y += 22;
    // ANO takes the class and ANO LETIVO the calendar year, so the two are not interchangeable.
    const QString linhas[] = {QStringLiteral("PROFESSOR(A): ") + c.professor, QStringLiteral("DISCIPLINA: ") + c.materia,
                              QStringLiteral("ANO: ") + c.turma,             QStringLiteral("TURNO: ") + c.turno,
                              QStringLiteral("CURSO: ENSINO FUNDAMENTAL"),   QStringLiteral("ANO LETIVO: ") + QString::number(c.ano)};
    for (const QString& l : linhas) {
        b.texto(QRectF(20, y, w - 40, 7), l).negrito().tamanho(12);
        y += 11;
    }
    b.altura = y;
    return d;
}

} // namespace

// `linhas` matters to the first two forms and is ignored by the others, so an empty list will do
// for those.
Relatorio::Definicao Definicao(Folha folha, const QList<Diario::LinhaFolha>& linhas, const Cabecalho& c)
{
    switch (folha) {
    case Folha::Presenca: return folhaPresenca(linhas, c);
    case Folha::Notas: return folhaNotas(linhas, c);
    case Folha::MateriaLecionada: return folhaMateriaLecionada();
    case Folha::Consolidado: return folhaConsolidado(c);
    // The cover is returned after the switch, which gives the function a result on each path. A
    // new Folha value without a case of its own would therefore come out as the cover.
    case Folha::Capa: break;
    }
    return folhaCapa(c);
}

} // namespace ImpressaoDiario
