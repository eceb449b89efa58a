/*
 * Turns label rows and the station's settings into print jobs, each a destination plus the raw
 * bytes to send. The number in c.termica picks a thermal layout, split between two entry functions
 * that return an empty list for numbers they do not handle; c.matricial picks the dot-matrix form.
 * Many thermal layouts share one path: rows are cut into groups, a Job collects the opening lines,
 * one drawing callback per label and the closing lines, and fecha() turns the text into bytes. The
 * jobs are handed back to the caller, not sent. The exception is the last function, which drives a
 * printer object directly. Bad settings are refused by throwing RecusaEtiqueta.
 */
#include "stock/etiquetas/LayoutsEtiqueta.h"

#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"

#include <QSqlQuery>
#include <algorithm>
#include <QVariant>

namespace Etiquetas {
namespace {

// STX introduces the PPLA commands sent outside a label. The others are dot-matrix codes: SI turns
// condensed print on and DC2 off, SO turns double width on and DC4 off, and ESC opens longer
// sequences.
const QString Stx = QString(QChar(2));
const QString Esc = QString(QChar(0x1B));
const QString Si = QString(QChar(0x0F));
const QString So = QString(QChar(0x0E));
const QString Dc2 = QString(QChar(0x12));
const QString Dc4 = QString(QChar(0x14));

// Collects the lines of one job.
class Job {
public:
    explicit Job(QString destino) : m_destino(std::move(destino)) {}
    // Ends every command with CR LF, so an empty string still sends a blank line. Returning the
    // job itself is what lets the layouts chain a whole label in one statement.
    Job& operator<<(const QString& linha)
    {
        m_texto += linha + QStringLiteral("\r\n");
        return *this;
    }
    // The text stays a QString until this point, so the padding and centring done by the layouts
    // count characters and not bytes.
    Trabalho fecha() const
    {
        // The printers take the Windows code page; the layouts write plain letters.
        return {m_destino, m_texto.toLatin1()};
    }
    bool vazio() const { return m_texto.isEmpty(); }

private:
    QString m_destino;
    QString m_texto;
};

// Inside EPL2 quotes a quote and a backslash are written escaped.
QString AspasEpl(const QString& t)
{
    QString r = t;
    // Backslashes go first. In the other order the backslash put before each quote would itself be
    // doubled. For example a"b\c becomes "a\"b\\c" with the outer quotes added last.
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    r.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}
// EPL2 text command at x, y in dots. `params` holds rotation, font, the two multipliers and N for
// normal print.
QString A(int x, int y, const QString& params, const QString& texto)
{
    // The text is appended after the arg() calls, so a percent sign followed by a digit in a
    // description is not taken for a placeholder.
    return QStringLiteral("A%1,%2,%3,").arg(x).arg(y).arg(params) + AspasEpl(texto);
}
// EPL2 bar code command. `params` holds rotation, symbology, narrow and wide bar, height, and B or
// N for printing the readable code under the bars or not.
QString B(int x, int y, const QString& params, const QString& dados)
{
    return QStringLiteral("B%1,%2,%3,").arg(x).arg(y).arg(params) + AspasEpl(dados);
}
// PPLA reads row and column as fixed four-digit fields, so 85 has to be sent as 0085.
QString Q4(int n) { return n < 0 ? QStringLiteral("-") + QStringLiteral("%1").arg(-n, 4, 10, QLatin1Char('0')) : QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }
// Row comes before column here, the reverse of A and B. The seven characters of `cabeca` are
// orientation, font or symbology, two multipliers or bar widths, and a three-digit height. Header
// 1212000 at row 90, column 5 with data X gives 121200000900005X.
QString Ppla(const QString& cabeca, int linha, int coluna, const QString& dados) { return cabeca + Q4(linha) + Q4(coluna) + dados; }
QString C(const QString& t, int w) { return CentralizaTexto(t, w); }
QString PD(const QString& t, int w) { return PreencheEspacosDireita(t, w); }
QString PE(const QString& t, int w) { return PreencheEspacosEsquerda(t, w); }
// Pads with zeros to at least `digitos`: 42 with 6 gives 000042. A longer id is written whole.
QString Id(int id, int digitos) { return QStringLiteral("%1").arg(id, digitos, 10, QLatin1Char('0')); }
QString CodigoFormatado(const Configuracao& c, int id) { return FormataFloat(c.mascaraCodigo, double(id)); }

// Groups of `porJob` consecutive rows: each group is one job.
template <class F>
void EmGrupos(const std::vector<LinhaEtiqueta>& linhas, int porJob, F&& grupo)
{
    // `porJob` must be above zero, or the index would not advance. Seven rows by three give groups
    // of 3, 3 and 1, the last one cut by the min.
    for (size_t i = 0; i < linhas.size(); i += size_t(porJob)) {
        const size_t fim = std::min(linhas.size(), i + size_t(porJob));
        // The group is a temporary copy that lives for the length of the call, so the callback
        // must not keep references to its rows.
        grupo(std::vector<LinhaEtiqueta>(linhas.begin() + long(i), linhas.begin() + long(fim)));
    }
}

// A code of 13 digits becomes EAN-13 only with its check digit right (a wrong one prints zeros
// or nothing); 12 digits are completed by the printer.
bool Ean13(const QString& codigo)
{
    return Ean13Valido(codigo) || (codigo.size() == 12 && SoNumeros(codigo) == codigo);
}

// Bar code line of layouts 1 and 9 by the length of the product's bar code.
QString BarraPorTamanho(int x, int y, const QString& barra, const QString& altura, int x5, int x6, int x7)
{
    // Both callers test for the empty result and leave the line out, so a product without a bar
    // code sends no bar command.
    if (barra.isEmpty()) return {};
    // 789 is a prefix of Brazilian EAN codes. Codes that start with it and pass Ean13 print as
    // EAN-13, and the rest go out as Code 128, which takes any length.
    if (barra.size() >= 7 && barra.startsWith(QStringLiteral("789")) && Ean13(barra))
        return B(x + 10, y, QStringLiteral("0,E30,2,6,%1,N").arg(altura), barra);
    // The left offset follows the length because a Code 128 symbol grows with its data. In layout
    // 1 a code of 5 characters or fewer starts at x + 40, one of 6 at x + 55 and a longer one at x
    // + 25.
    const int dx = barra.size() <= 5 ? x5 : (barra.size() == 6 ? x6 : x7);
    return B(x + dx, y, QStringLiteral("0,1,2,6,%1,N").arg(altura), barra);
}

QString CodigoPreco(const LinhaEtiqueta& l)
{
    // Writes a price in cents under a five-digit mask, so 12.34 becomes 01234. The three prices
    // are joined without separators and can be told apart by their width alone.
    auto cinco = [](Currency v) { return FormataFloat(QStringLiteral("00000"), v * Currency(100)); };
    return cinco(l.primeiroPreco) + cinco(l.pv1) + cinco(l.pv2);
}

int NumeroEm(const QString& lista, int posicao, int tamanho, const QString& chave)
{
    // The parameter lists have fixed columns, so a value is found by position and not by a
    // separator. Spaces around the number are accepted.
    const QString t = lista.mid(posicao, tamanho).trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    // A blank slice fails toInt too. Callers that allow empty slots test the condition for blanks
    // first; a filled condition with a blank species is refused here, and the exception leaves
    // before any job is returned.
    if (!ok)
        throw RecusaEtiqueta(QStringLiteral("\"%1\" não é um número válido no parâmetro %2.").arg(lista.mid(posicao, tamanho), chave));
    return n;
}

// A price of the row in one payment condition and species, as the price tables show it.
Currency ValorNaCondicao(const CondicoesTermicas& t, Currency venda, int condicao, int especie)
{
    Currency v = venda;
    // A pair missing from the table yields a zero rate and leaves the price as it is. The rate is
    // a percentage, and a negative one lowers the price.
    const Currency taxa = t.taxas.value({condicao, especie});
    if (taxa != Currency()) v = v + v * taxa / Currency(100);
    // The surcharge is applied first and the result is then divided into instalments: 100.00 at 10
    // per cent in 2 instalments gives 110.00 and then 55.00. An unknown condition reads as 0
    // instalments, so the test below also prevents a division by zero.
    const int parcelas = t.parcelas.value(condicao);
    if (parcelas > 0) v = v / parcelas;
    return v;
}

// --- layouts of EM_IMP_TERMICA ---------------------------------------------------------------------

std::vector<Trabalho> Layout1(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, const Respostas& r, bool alfa)
{
    std::vector<Trabalho> jobs;
    // Distance in dots between the three labels of a row. `dimensao` is text and is compared
    // exactly, so 184 with a space around it would take the wider step.
    const int passo = c.dimensao == QStringLiteral("184") ? 270 : 290;
    const QString destino = alfa ? DestinoB(c) : DestinoA(c);
    EmGrupos(linhas, 3, [&](const std::vector<LinhaEtiqueta>& grupo) {
        Job j(destino);
        j << QStringLiteral(" ") << QStringLiteral("N") << QStringLiteral("Q") + c.dimensao + QLatin1Char(',') + c.espacoTermica
          << QStringLiteral("q840");
        // Additional printer settings for the alphanumeric grade form. The list ends with another
        // N, which clears the image buffer and therefore has to come before the first text or bar
        // line.
        if (alfa)
            for (const char* l : {"rN", "S4", "D7", "ZT", "JB", "OD", "R0,0", "N"}) j << QLatin1String(l);
        int x = c.esquerda;
        for (const LinhaEtiqueta& l : grupo) {
            const Descricao d = DivideDescricao(l.descricao, 19);
            j << A(x, 0, QStringLiteral("0,2,1,1,N"), C(d.primeira, 21)) << A(x, 22, QStringLiteral("0,2,1,1,N"), C(d.segunda, 21));
            // This form draws its complete label here and skips the rest of the loop body, so it
            // has to advance x itself before `continue`. Otherwise the next label would be drawn
            // over this one.
            if (alfa) {
                const QString grade = CodigoGrade(l.referencia2, c.mascaraGrade);
                if (!grade.isEmpty()) j << B(x, 41, QStringLiteral("0,1A,2,6,55,N"), grade);
                j << A(x, 100, QStringLiteral("0,3,1,1,N"), C(l.referencia2, 18))
                  << A(x, 126, QStringLiteral("0,2,1,1,N"), C(TiraAcentos(l.preco1), 20));
                const QString p2 = c.valorEtiqueta == 2 ? l.preco2 + QStringLiteral(" = ") + Fmt(l.pv2Total) : l.preco2;
                j << A(x, 145, QStringLiteral("0,2,1,1,N"), C(TiraAcentos(p2), 20));
                x += passo;
                continue;
            }
            QString barra;
            // Bars are chosen in this order: grade code, digits of `fabricante` when an instalment
            // form was asked for, the internal id, then the product's own bar code. A source that
            // comes out empty prints no bars.
            if (c.trabalhaGrade) {
                const QString grade = CodigoGrade(l.referencia2, c.mascaraGrade);
                if (!grade.isEmpty()) barra = B(x + 10, 47, QStringLiteral("0,1A,2,6,55,N"), grade);
            } else if (r.parcela > 0) {
                const QString dig = SoNumeros(l.fabricante);
                if (!dig.isEmpty()) barra = B(x + 35, 47, QStringLiteral("0,1,2,6,55,N"), dig);
            } else if (c.codBarra1 == 1) {
                barra = B(x + 50, 47, QStringLiteral("0,1,2,6,55,N"), Id(l.id, 6));
            } else {
                barra = BarraPorTamanho(x, 47, l.barra, QStringLiteral("55"), 40, 55, 25);
            }
            if (!barra.isEmpty()) j << barra;
            // The readable code is chosen apart from the bars and does not look at trabalhaGrade.
            // A change to the choice of bars does not carry over to this text.
            const QString codigo = r.parcela > 0 ? l.fabricante : (c.codBarra1 == 1 ? Id(l.id, 6) : l.barra);
            j << A(x, 105, QStringLiteral("0,3,1,1,N"), C(codigo, 18));
            QString preco;
            // pv1 is the value of one instalment, so the total is worked out here: 10.00 prints as
            // 3x 10.00 and a total of 30.00. A zero price prints a blank instead of a zero offer.
            if (r.parcela == 1) preco = l.pv1 > Currency() ? QStringLiteral("3x ") + Fmt(l.pv1) + QStringLiteral(" = ") + Fmt(l.pv1 * Currency(3)) : QStringLiteral(" ");
            else if (r.parcela == 2) preco = l.pv2 > Currency() ? QStringLiteral("4x ") + Fmt(l.pv2) + QStringLiteral(" = ") + Fmt(l.pv2 * Currency(4)) : QStringLiteral(" ");
            else if (r.parcela == 3) {
                // Takes what follows the first x of the ready-made price text. Without an x,
                // indexOf gives -1 and the copy starts at position 0, so the text is used from its
                // beginning.
                const int xis = int(l.preco1.indexOf(QLatin1Char('x')));
                preco = l.pv1 > Currency() ? QStringLiteral("1x ") + l.preco1.mid(xis + 1, 10) : QStringLiteral(" ");
            } else if (!r.semPreco) {
                // A reference of up to six characters gets the REF: prefix. Longer ones go without
                // it, which leaves four more columns for the price.
                preco = l.fabricante.size() <= 6 ? QStringLiteral("REF:") + l.fabricante + QStringLiteral("  ") + l.preco1.left(12)
                                                 : l.fabricante + QStringLiteral("  ") + l.preco1.left(12);
            } else {
                preco = QStringLiteral("REF:") + l.fabricante;
            }
            j << A(x, 135, QStringLiteral("0,2,1,1,N"), C(preco, 21));
            x += passo;
        }
        j << QStringLiteral("P1");
        jobs.push_back(j.fecha());
    });
    return jobs;
}

std::vector<Trabalho> Layout2(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, const CondicoesTermicas& t)
{
    std::vector<Trabalho> jobs;
    const int L = c.esquerda, T = c.topo;
    for (const LinhaEtiqueta& l : linhas) {
        QString tabela;
        // Six slots are read from three fixed-width lists: four characters of condition every 5,
        // one of species every 2 and three of description every 4. Slot 2 therefore reads
        // condition at 5, species at 2 and description at 4.
        for (int i = 1; i <= 6; ++i) {
            if (c.condicaoTerm.mid(5 * i - 5, 4).trimmed().isEmpty()) {
                // An empty slot must fill the same 13 columns as a used one, which is 3 of
                // description, 7 of price and 3 spaces. The table is later cut into three lines of
                // 26, two slots each, and a shorter slot would shift all those after it.
                tabela += Espacos(13);
                continue;
            }
            const int cond = NumeroEm(c.condicaoTerm, 5 * i - 5, 4, QStringLiteral("EM_CONDICAO_TERM"));
            const int especie = NumeroEm(c.especieTerm, 2 * i - 2, 1, QStringLiteral("EM_ESPECIE_TERM"));
            tabela += c.descricaoTerm.mid(4 * i - 4, 3) + PE(Fmt(ValorNaCondicao(t, l.precoVenda, cond, especie)), 7) + QStringLiteral("   ");
        }
        Job j(DestinoA(c));
        j << QStringLiteral(" ") << QStringLiteral("N") << QStringLiteral("Q160,24") << QStringLiteral("q780");
        j << A(L, T, QStringLiteral("0,2,1,1,N"), C(l.descricao.left(24), 24));
        if (!l.referencia2.isEmpty()) j << B(L, T + 25, QStringLiteral("0,1A,2,4,70,N"), l.referencia2);
        // From here the second half of the label is drawn, 320 dots to the right of the first,
        // repeating the reference and the description above the price table.
        j << A(L, T + 100, QStringLiteral("0,3,1,1,N"), C(l.referencia2, 20)) << A(L + 320, T + 3, QStringLiteral("0,2,1,1,N"), C(l.referencia2, 24))
          << A(L + 320, T + 25, QStringLiteral("0,2,1,1,N"), C(l.descricao.left(24), 24))
          << A(L + 320, T + 55, QStringLiteral("0,2,1,1,N"), tabela.mid(0, 26))
          << A(L + 320, T + 82, QStringLiteral("0,2,1,1,N"), tabela.mid(26, 26))
          << A(L + 320, T + 109, QStringLiteral("0,2,1,1,N"), tabela.mid(52, 26));
        // The printer makes the copies: the row is sent once with its quantity, not once per copy.
        j << QStringLiteral(" ") << QStringLiteral("P%1").arg(l.quantidade);
        jobs.push_back(j.fecha());
    }
    return jobs;
}

// Layouts of labels across printed as EPL2 or PPLA jobs of `porJob` rows, each label by `etiqueta`.
std::vector<Trabalho> Atravessado(const std::vector<LinhaEtiqueta>& linhas, int porJob, const QString& destino,
                                  const QStringList& inicio, const QStringList& fim, int x0, int passo,
                                  const std::function<void(Job&, const LinhaEtiqueta&, int x)>& etiqueta)
{
    // Label k of a group is drawn at x0 + k * passo. The callbacks capture the caller's variables
    // by reference, which holds because they all run before this function returns. A last group
    // with fewer rows draws just those and leaves the remaining places blank.
    std::vector<Trabalho> jobs;
    EmGrupos(linhas, porJob, [&](const std::vector<LinhaEtiqueta>& grupo) {
        Job j(destino);
        for (const QString& l : inicio) j << l;
        int x = x0;
        for (const LinhaEtiqueta& l : grupo) {
            etiqueta(j, l, x);
            x += passo;
        }
        for (const QString& l : fim) j << l;
        jobs.push_back(j.fecha());
    });
    return jobs;
}

// Sets metric units, then the label length, and then STX L enters label formatting. The lines
// after it are read as label content and go without STX, so the order matters.
QStringList InicioPpla(const QString& m) { return {Stx + QStringLiteral("m"), Stx + m, Stx + QStringLiteral("L"), QStringLiteral("H25"), QStringLiteral("D11")}; }
// E ends the formatting opened by STX L and starts the printing. Without it the printer would go
// on reading the following data as part of the same label.
const QStringList FimPpla = {QStringLiteral("Q"), QStringLiteral("E")};

// The label component the customer layouts were drawn with, speaking PPLA: each label is built
// with the component's operations and goes to its port when printed.
class ComponentePpla {
public:
    int Temperatura = 20;
    // Stays set until changed: neither Ativar nor Imprimir resets it, so every later job also
    // starts with the clearing command.
    bool LimparMemoria = false;
    // One finished job per call to Imprimir, in printing order. Ativar leaves this list alone, so
    // one object can gather the jobs of a whole run.
    std::vector<Trabalho> trabalhos;

    // Drops records that were drawn but not printed. Temperatura, LimparMemoria and the finished
    // jobs are kept.
    void Ativar() { m_registros.clear(); }
    // Nothing is left to release, since Imprimir has already stored the job and emptied the
    // records.
    void Desativar() {}
    void ImprimirTexto(int fonte, int multH, int multV, int vertical, int horizontal, const QString& texto)
    {
        // The record is just stored until Imprimir. Font 0 with multipliers 2 and 2 at row 85,
        // column 30 becomes 1022000, 0085, 0030 and then the text.
        m_registros << Ppla(QLatin1Char('1') + QString::number(fonte) + QString::number(mult(multH)) + QString::number(mult(multV)) +
                                QStringLiteral("000"),
                            vertical, horizontal, texto);
    }
    // `tipo` is the symbology's letter; the code printed under the bars takes the upper-case letter.
    void ImprimirBarras(QChar tipo, int larga, int estreita, int vertical, int horizontal, const QString& dados, int altura,
                        bool mostraCodigo)
    {
        const QChar letra = mostraCodigo ? tipo.toUpper() : tipo.toLower();
        // Letter D without readable code, bars 5 and 2 and height 40 give the header 1d52040. The
        // height is padded to three digits because the field has a fixed width.
        m_registros << Ppla(QStringLiteral("1%1%2%3%4").arg(letra).arg(larga).arg(estreita).arg(altura, 3, 10, QLatin1Char('0')),
                            vertical, horizontal, dados);
    }
    // An image kept in the printer's memory, by name.
    void ImprimirImagem(int multiplicador, int vertical, int horizontal, const QString& imagem)
    {
        const QString m = QString::number(mult(multiplicador));
        m_registros << Ppla(QStringLiteral("1Y") + m + m + QStringLiteral("000"), vertical, horizontal, imagem);
    }
    void Imprimir(int copias, int avanco)
    {
        // The port is fixed here and does not follow `porta` or `rastroSql` from the
        // configuration.
        Job j(QStringLiteral("LPT1"));
        // Clearing and paper advance are commands to the printer itself, so they have to be sent
        // before STX L opens the label.
        if (LimparMemoria) j << Stx + QStringLiteral("Q");
        // The advance is a three-digit field, hence the ceiling of 999. Zero sends no command and
        // leaves the printer's current setting.
        if (avanco > 0) j << Stx + QStringLiteral("f%1").arg(std::min(avanco, 999), 3, 10, QLatin1Char('0'));
        j << Stx + QStringLiteral("L") << QStringLiteral("H%1").arg(std::clamp(Temperatura, 0, 99), 2, 10, QLatin1Char('0'))
          << QStringLiteral("D11");
        for (const QString& r : m_registros) j << r;
        // Asks for at least one copy, so 0 or a negative count still prints one, as Q0001.
        j << QStringLiteral("Q%1").arg(std::max(copias, 1), 4, 10, QLatin1Char('0')) << QStringLiteral("E");
        trabalhos.push_back(j.fecha());
        // Emptied so that a label drawn next without calling Ativar does not repeat these records.
        m_registros.clear();
    }

private:
    // The upper limit keeps each multiplier to a single digit. A second digit would move all the
    // fields that follow it in the record.
    static int mult(int m) { return std::clamp(m, 1, 9); }   // 0 is the component's default size, 1
    QStringList m_registros;
};

QString SemCedilha(const QString& t)
{
    // Replaces the capital letter alone; a small cedilla and accented vowels pass through
    // unchanged.
    QString r = t;
    return r.replace(QChar(0xC7), QLatin1Char('C'));
}

// The cost code of layout 20: date of the last cost change as yymmdd, then the cost and the price
// written "#,##0.00" without commas and backwards.
QString CustoCodificado20(const LinhaEtiqueta& l)
{
    const QString data = QString(l.dataRemarcacao).remove(QLatin1Char('/'));   // ddmmyyyy
    auto invertido = [](Currency v) {
        QString t = FormataFloat(QStringLiteral("#,##0.00"), v).remove(QLatin1Char(','));
        // The whole text is turned round, separator included, so the cents are printed first.
        std::reverse(t.begin(), t.end());
        return t;
    };
    // 15/03/2024 has become 15032024 by now and gives 240315. With a missing or odd-length date
    // this part is left out and the code starts with the cost.
    const QString yymmdd = data.size() == 8 ? data.mid(6, 2) + data.mid(2, 2) + data.left(2) : QString();
    return yymmdd + invertido(l.precoCusto) + invertido(l.precoVenda);
}

std::vector<Trabalho> Componente(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas)
{
    // One object serves the whole run. Its records are emptied between labels while the finished
    // jobs pile up in `trabalhos`.
    ComponentePpla e;
    if (c.termica == 16) {
        for (const LinhaEtiqueta& l : linhas) {
            e.Ativar();
            e.LimparMemoria = true;
            // value(0) gives an empty text when the product has no code of that type, so the label
            // still prints with that place blank.
            e.ImprimirTexto(0, 2, 2, 85, 30, l.codigosPorTipo[6].value(0));
            e.ImprimirTexto(0, 2, 2, 85, 180, QStringLiteral("R$") + l.preco2);
            e.ImprimirBarras(QLatin1Char('D'), 5, 2, 10, 85, CodigoFormatado(c, l.id), 40, false);
            e.ImprimirTexto(0, 4, 2, 85, 350, QStringLiteral("CASTRELO"));
            e.ImprimirTexto(0, 2, 2, 45, 350, SemCedilha(l.descricao.left(20)));
            e.ImprimirTexto(0, 2, 2, 10, 350, l.codigosPorTipo[7].value(0));
            e.Imprimir(1, 600);
        }
        return e.trabalhos;
    }
    if (c.termica == 20) {
        // Two across; a pair left incomplete at the end keeps its right label blank.
        for (size_t i = 0; i < linhas.size(); i += 2) {
            e.LimparMemoria = true;
            e.Ativar();
            for (size_t k = i; k < std::min(linhas.size(), i + 2); ++k) {
                const LinhaEtiqueta& l = linhas[k];
                const bool direita = k > i;
                // The right label is not the left one moved by a constant: this column goes from
                // 45 to 585, the cost code from 90 to 625 and the id from 335 to 860. Each
                // position is therefore chosen on its own, and both values need attention when the
                // drawing changes.
                const int H = direita ? 585 : 45;
                const QString d = SemCedilha(l.descricao), a = SemCedilha(l.aplicacao);
                e.ImprimirTexto(2, 0, 0, 250, H, d.left(30));
                if (d.size() > 33) e.ImprimirTexto(2, 0, 0, 215, H, d.mid(29, 50));
                e.ImprimirTexto(1, 0, 0, 170, H, a.left(40));
                if (a.size() > (direita ? 45 : 40)) e.ImprimirTexto(1, 0, 0, direita ? 155 : 145, H, a.mid(39, 50));
                e.ImprimirTexto(0, 2, 2, 100, direita ? 625 : 90, CustoCodificado20(l));
                e.ImprimirBarras(QLatin1Char('E'), 3, 2, 20, direita ? 580 : 35, l.referencia1, 40, true);
                e.ImprimirTexto(0, 2, 2, 120, direita ? 860 : 335, QStringLiteral("CD") + QString::number(l.id));
                e.ImprimirTexto(0, 2, 2, 90, direita ? 860 : 335, l.local);
                e.ImprimirImagem(0, direita ? 80 : 50, direita ? 80 : 50, QStringLiteral("ESTRELA"));
            }
            e.Imprimir(1, 0);
            e.Desativar();
        }
        return e.trabalhos;
    }
    // 21: three across; a group left incomplete at the end keeps its last places blank.
    for (size_t i = 0; i < linhas.size(); i += 3) {
        e.Temperatura = 20;
        e.Ativar();
        e.Temperatura = 20;
        e.LimparMemoria = true;
        // Columns of the three labels: `H` for the texts and first price, `H2` for the second
        // price, `Hb` for the bars. The gaps are uneven, so they are listed and not computed. The
        // index k - i stays within 0 to 2 because the inner loop stops at i + 3.
        const int H[] = {60, 400, 740}, H2[] = {230, 580, 915}, Hb[] = {100, 450, 770};
        for (size_t k = i; k < std::min(linhas.size(), i + 3); ++k) {
            const LinhaEtiqueta& l = linhas[k];
            const size_t col = k - i;
            e.ImprimirTexto(2, 0, 0, 190, H[col], l.referencia2);
            e.ImprimirTexto(2, 0, 0, 160, H[col], SemCedilha(l.descricao.left(20)));
            e.ImprimirTexto(2, 0, 0, 120, H[col], l.preco1);
            e.ImprimirTexto(2, 0, 0, 120, H2[col], l.preco2);
            if (!l.referencia2.isEmpty()) e.ImprimirBarras(QLatin1Char('E'), 3, 2, 1, Hb[col], l.referencia2, 90, true);
        }
        e.Imprimir(1, 0);
    }
    return e.trabalhos;
}

} // namespace

// Loads the tables used by ValorNaCondicao. Type C conditions are left out of the instalments, so
// their price is not divided, and type P ones are left out of the rates, so they get no surcharge.
// A null TIPO fails both comparisons and appears in neither table, whereas a null ATIVO counts as
// active.
CondicoesTermicas CondicoesTermicas::le()
{
    CondicoesTermicas t;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, PARCELAS FROM GER_CONDICAOPAGAMENTO "
                                                "WHERE (ATIVO = 'S' OR ATIVO IS NULL) AND TIPO <> 'C'"));
    while (q.next()) t.parcelas.insert(q.value(0).toInt(), q.value(1).toInt());
    q = dmSYS->Executa(QStringLiteral("SELECT F.CODCONDICAOPAGAMENTO, F.CODESPECIE, F.TAXA FROM GER_CONDICAOPAGAMENTO_FORMA F "
                                      "JOIN GER_CONDICAOPAGAMENTO C ON C.CODCONDICAOPAGAMENTO = F.CODCONDICAOPAGAMENTO "
                                      "WHERE (C.ATIVO = 'S' OR C.ATIVO IS NULL) AND C.TIPO <> 'P'"));
    // The rate is read as text and converted straight to Currency, without passing through a
    // double.
    while (q.next())
        t.taxas.insert({q.value(0).toInt(), q.value(1).toInt()}, Currency::deTextoOuZero(q.value(2).toString()));
    return t;
}

// A shared queue on the local machine. Layout 12 uses it whatever port is configured and even when
// `rastroSql` is on.
QString FilaLayout12() { return QStringLiteral("\\\\localhost\\BTP-L42(U)"); }
// With `rastroSql` on, the job goes to a text file, where the commands can be read, instead of to
// the fixed parallel port.
QString DestinoA(const Configuracao& c) { return c.rastroSql ? QStringLiteral("C:\\REL.TXT") : QStringLiteral("LPT1"); }
// Same rule as DestinoA, but printing to the port set in the configuration.
QString DestinoB(const Configuracao& c) { return c.rastroSql ? QStringLiteral("C:\\REL.TXT") : c.porta; }

// Picks a layout by c.termica and returns its jobs, or an empty list for a number without a case
// here. The answers in `r` matter to layouts 1 and 9, and `condicoes` to layout 2 alone. EPL2
// layouts place y from the top of the label downwards, while PPLA ones count rows from the bottom
// up.
std::vector<Trabalho> LayoutTermico(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, const Respostas& r,
                                    const CondicoesTermicas& condicoes)
{
    const int L = c.esquerda, T = c.topo;
    const QStringList fimBranco = {QStringLiteral(" "), QStringLiteral("P1")};
    auto epl = [](const char* q, const char* qq) { return QStringList{QStringLiteral(" "), QStringLiteral("N"), QLatin1String(q), QLatin1String(qq)}; };
    switch (c.termica) {
    // The alphanumeric form needs both the grade option and a grade mask containing -aaa. It also
    // changes the destination, from DestinoA to DestinoB.
    case 1: return Layout1(c, linhas, r, c.trabalhaGrade && c.mascaraGrade.contains(QStringLiteral("-aaa")));
    case 2: return Layout2(c, linhas, condicoes);
    case 3:
        return Atravessado(linhas, 2, DestinoA(c), epl("Q160,24", "q780"), fimBranco, L, 320, [&](Job& j, const LinhaEtiqueta& l, int x) {
            j << A(x, T, QStringLiteral("0,2,1,1,N"), C(l.descricao.left(24), 24));
            // Skips the sixth character of the reference, so 12345-678 is encoded as 12345678.
            // Consigned goods encode the digits of `fabricante` instead.
            const QString dados = c.consignada ? SoNumeros(l.fabricante) : l.referencia2.left(5) + l.referencia2.mid(6, 3);
            if (!dados.isEmpty()) j << B(x, T + 25, QStringLiteral("0,3,2,5,65,N"), dados);
            // Code and price share a line of 24 columns: 14 for the code, one space and 9 for the
            // price aligned right.
            j << A(x, T + 100, QStringLiteral("0,2,1,1,N"), PD(l.referencia2, 14) + QLatin1Char(' ') + PE(l.preco1, 9))
              << A(x, T + 125, QStringLiteral("0,2,1,1,N"), PD(l.fabricante, 14) + QLatin1Char(' ') + PE(l.preco2, 9));
        });
    case 4:
        return Atravessado(linhas, 2, DestinoB(c), InicioPpla(QStringLiteral("M0600")), FimPpla, L, 405, [&](Job& j, const LinhaEtiqueta& l, int x) {
            const QString codigo = QStringLiteral("Codigo:") + Id(l.id, 6) + QLatin1Char('/') + l.nomeGrade;
            // Rows grow upwards in PPLA, so the price at T is the lowest line of the label and the
            // company name at T + 425 the highest.
            j << Ppla(QStringLiteral("1212000"), T, x, C(l.preco1, 24)) << Ppla(QStringLiteral("1212000"), T + 90, x, codigo)
              << Ppla(QStringLiteral("1A42070"), T + 160, x, Id(l.id, 6) + l.nomeGrade)
              << Ppla(QStringLiteral("1112000"), T + 260, x, l.descricao.left(32))
              << Ppla(QStringLiteral("1112000"), T + 290, x, QStringLiteral("Referencia: ") + l.fabricante)
              << Ppla(QStringLiteral("1212000"), T + 330, x, codigo)
              << Ppla(QStringLiteral("1112000"), T + 390, x, C(QStringLiteral("--------------------------"), 32))
              << Ppla(QStringLiteral("1212000"), T + 425, x, C(c.nomeEmpresa.trimmed(), 24));
        });
    case 5:
        return Atravessado(linhas, 1, DestinoB(c), InicioPpla(QStringLiteral("M0380")), FimPpla, L, 0, [&](Job& j, const LinhaEtiqueta& l, int x) {
            const QString f = l.fabricante;
            j << Ppla(QStringLiteral("1412000"), T, x + 600, PE(l.preco1, 11));
            // A valid EAN-8 is printed as bars if it starts with 7, or if it starts with neither 7
            // nor 0 and the description has no KG. One starting with 2 on a product with KG in its
            // name falls through to the plain text below, as does any code that is not a valid
            // EAN-13.
            const bool ean8 = Ean8Valido(f) &&
                              (f.startsWith(QLatin1Char('7')) || (!f.startsWith(QLatin1Char('0')) && !l.descricao.contains(QStringLiteral("KG"))));
            if (ean8) j << Ppla(QStringLiteral("1G64109"), T, x, f);
            else if (f.size() == 13 && Ean13Valido(f)) j << Ppla(QStringLiteral("1F64109"), T, x, f);
            else j << Ppla(QStringLiteral("1912003"), T, x, QStringLiteral("Codigo: ")) << Ppla(QStringLiteral("1412000"), T, x + 140, f);
            j << Ppla(QStringLiteral("1912003"), T + 170, x, l.descricao.left(32));
        });
    case 6:
        return Atravessado(linhas, 1, DestinoA(c), epl("Q240,24", "q840"), fimBranco, L, 0, [&](Job& j, const LinhaEtiqueta& l, int x) {
            j << A(x, T, QStringLiteral("0,3,1,2,N"), l.descricao.trimmed());
            if (Ean13(l.fabricante)) j << B(x + 380, T + 80, QStringLiteral("0,E30,3,3,80,N"), l.fabricante);
            // With a second condition configured the two prices go at T + 50 and T + 160.
            // Otherwise a single price sits between those places, at T + 90.
            if (c.condicao2 > 0)
                j << A(x, T + 50, QStringLiteral("0,5,1,2,N"), l.preco1.trimmed()) << A(x, T + 160, QStringLiteral("0,3,1,2,N"), l.preco2.trimmed());
            else
                j << A(x, T + 90, QStringLiteral("0,5,1,2,N"), l.preco1.trimmed());
            j << A(x + 450, T + 60, QStringLiteral("0,3,1,1,N"), QStringLiteral("CODIGO: ") + Id(l.id, 5))
              << A(x + 450, T + 170, QStringLiteral("0,3,1,1,N"), l.fabricante);
        });
    case 7:
        return Atravessado(linhas, 2, DestinoA(c), epl("Q320,24", "q684"), fimBranco, L, 360, [&](Job& j, const LinhaEtiqueta& l, int x) {
            const Descricao d = DivideDescricao(l.descricao, 25);
            j << A(x, T, QStringLiteral("0,4,1,1,N"), C(TiraAcentos(c.nomeEmpresa).left(20), 20))
              << A(x, T + 45, QStringLiteral("0,2,1,1,N"), C(d.primeira, 25)) << A(x, T + 65, QStringLiteral("0,2,1,1,N"), C(d.segunda, 25))
              << B(x + 50, T + 100, QStringLiteral("0,1A,2,5,70,N"), Id(l.id, 6)) << A(x, T + 175, QStringLiteral("0,2,1,1,N"), C(Id(l.id, 6), 25))
              << A(x, T + 205, QStringLiteral("0,2,1,1,N"), C(QStringLiteral("Ref:") + l.referencia1, 25))
              << A(x, T + 235, QStringLiteral("0,4,1,1,N"), C(TiraAcentos(l.preco1), 20))
              << A(x, T + 265, QStringLiteral("0,4,1,1,N"), C(TiraAcentos(l.preco2), 20));
        });
    case 8:
        return Atravessado(linhas, 3, DestinoB(c), InicioPpla(QStringLiteral("M0250")), FimPpla, L, 325, [&](Job& j, const LinhaEtiqueta& l, int x) {
            const QString cod = CodigoFormatado(c, l.id);
            // The mask of the code decides the symbology. If it turns the id into a valid EAN-13
            // the F header is used, otherwise the A header for Code 39.
            j << Ppla(Ean13Valido(cod) ? QStringLiteral("1F42070") : QStringLiteral("1A42070"), T, x, cod)
              << Ppla(QStringLiteral("1912000"), T + 180, x, QStringLiteral("Codigo: ") + cod)
              << Ppla(QStringLiteral("1112000"), T + 150, x, l.descricao.left(24))
              << Ppla(QStringLiteral("1912000"), T + 100, x, l.preco1 + QLatin1Char(' ') + l.preco2);
        });
    case 9:
        if (r.acessorio) {
            QStringList inicio = {Stx + QStringLiteral("m"), Stx + QStringLiteral("M0100"), Stx + QStringLiteral("L")};
            // The heat line is optional and belongs between STX L and D11, which is why this
            // opening is built by hand and not by InicioPpla. Without it the printer keeps its own
            // heat.
            if (c.temperaturaArgox > 0) inicio << QStringLiteral("H%1").arg(c.temperaturaArgox);
            inicio << QStringLiteral("D11");
            // One label per job at fixed positions; the configured left and top margins are not
            // applied in this form.
            return Atravessado(linhas, 1, DestinoB(c), inicio, FimPpla, 0, 0, [&](Job& j, const LinhaEtiqueta& l, int) {
                j << Ppla(QStringLiteral("1211002"), 50, 50, QStringLiteral("Codigo: ") + CodigoFormatado(c, l.id))
                  << Ppla(QStringLiteral("1211000"), 30, 320, TiraAcentos(l.descricao).left(17))
                  << Ppla(QStringLiteral("1911002"), 10, 50, CodigoPreco(l));
            });
        }
        return Atravessado(linhas, 2, DestinoA(c),
                           {QStringLiteral(" "), QStringLiteral("N"), QStringLiteral("Q") + c.dimensao + QLatin1Char(',') + c.espacoTermica, QStringLiteral("q832")},
                           {QStringLiteral("P1")}, L, 440, [&](Job& j, const LinhaEtiqueta& l, int x) {
                               j << A(x, T, QStringLiteral("0,4,1,1,N"), C(l.descricao, 25));
                               const QString barra = BarraPorTamanho(x, T + 40, l.barra, QStringLiteral("70"), 125, 120, 100);
                               if (!barra.isEmpty()) j << barra;
                               j << A(x, T + 115, QStringLiteral("0,4,1,1,N"), C(l.barra, 25))
                                 << A(x, T + 145, QStringLiteral("0,4,1,1,N"), C(CodigoPreco(l), 25));
                           });
    case 10: {
        std::vector<Trabalho> jobs;
        for (const LinhaEtiqueta& l : linhas) {
            // Written straight to the configured port, so `rastroSql` does not divert this layout
            // to the file.
            Job j(c.porta);
            // This printer has its own command language. The lines before ^L are settings, ^L
            // opens the label and the E at the end closes it and prints.
            for (const char* s : {"^Q28,0,0", "^W104", "^H10", "^P1", "^S3", "^AD", "^C1", "^R0", "~Q+0", "^O0", "^D0", "^E18", "~R255",
                                  "^L", "Dy2-me-dd", "Th:m:s"})
                j << QLatin1String(s);
            // Cut to 48 characters first, to match the two lines of 24 that the label has room
            // for.
            const Descricao d = DivideDescricao(l.descricao.left(48), 24);
            j << QStringLiteral("AE,15,6,1,1,0,0,") + d.primeira << QStringLiteral("AE,15,54,1,1,0,0,") + d.segunda
              << QStringLiteral("AG,8,116,1,1,0,0,R$") + Fmt(l.pv1) << QStringLiteral("E");
            jobs.push_back(j.fecha());
        }
        return jobs;
    }
    case 12:
        return Atravessado(linhas, 3, FilaLayout12(), {QStringLiteral("N"), QStringLiteral("Q320,24"), QString()},
                           {QString(), QStringLiteral("P1")}, L, 400, [&](Job& j, const LinhaEtiqueta& l, int x) {
                               const Descricao d = DivideDescricao(l.descricao, 18);
                               // Recovers the column number from x, giving 20, 300 and 580 for the
                               // three labels. The 400 here must equal the step passed to
                               // Atravessado above, or the columns would come out wrong.
                               const int fixo = 20 + 280 * ((x - L) / 400);
                               // A description that fits on one line is placed by the margins. A
                               // longer one switches to fixed positions and adds the id and the
                               // reference.
                               if (d.segunda.trimmed().isEmpty()) {
                                   j << A(x, T + 170, QStringLiteral("0,3,1,1,N"), C(d.primeira, 25));
                               } else {
                                   j << A(fixo, 30, QStringLiteral("0,3,1,1,N"), l.descricao.left(18))
                                     << A(fixo, 100, QStringLiteral("0,3,1,1,N"), QString::number(l.id))
                                     << A(fixo, 130, QStringLiteral("0,3,1,1,N"), l.referencia2);
                               }
                               if (!l.barra.isEmpty()) j << B(x + 20, T + 200, QStringLiteral("0,1,3,3,80,B"), l.barra);
                           });
    case 13:
        return Atravessado(linhas, 1, DestinoA(c), epl("Q88,24", "q760"), {QStringLiteral("P1")}, L, 0, [&](Job& j, const LinhaEtiqueta& l, int x) {
            j << A(x, 0, QStringLiteral("0,1,2,2,N"), c.linha1) << A(x + 285, 0, QStringLiteral("0,1,1,2,N"), QStringLiteral("Made in Brasil"))
              << B(x + 260, 25, QStringLiteral("0,1A,2,6,20,B"), Id(l.id, 6)) << A(x, 35, QStringLiteral("0,1,2,2,N"), l.codigoRef2);
        });
    default: return {};
    }
}

// Builds one job for all the rows. Each pass lays n labels side by side by growing up to four text
// lines in parallel, then writes them with their spacing lines. Every label has to add the same
// width to each line it uses, blank ones included, or the labels to its right would lose their
// column.
std::vector<Trabalho> LayoutMatricial(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, const Respostas& r)
{
    // With zero or negative columns the loop below would not advance, so at least one is used.
    const int n = std::max(c.colunasPorta, 1);
    const int modelo = c.matricial;
    // Models 1 and 2 go to the port whatever was answered. For the others, any answer but 1 writes
    // to the file.
    const QString destino = (modelo == 1 || modelo == 2) ? c.porta : (r.destino == 1 ? c.porta : QStringLiteral("C:\\REL.TXT"));
    Job j(destino);
    const int w = c.tamanho == 1 ? 55 : 46;
    for (size_t i = 0; i < linhas.size(); i += size_t(n)) {
        const size_t fim = std::min(linhas.size(), i + size_t(n));
        const bool ultimo = fim == linhas.size();
        QString l1, l2, l3, l4;
        for (size_t k = i; k < fim; ++k) {
            const LinhaEtiqueta& l = linhas[k];
            // In the remaining models the gap narrows from 5 to 4 spaces from the fourth column
            // onwards. Models 1 and 4 do not use it and carry their own 2 spaces.
            const QString g = Espacos((modelo == 1 || modelo == 2 || modelo == 4) ? 5 : (k - i >= 3 ? 4 : 5));
            const QString codigo = c.codigoPreferido != 1 ? l.fabricante : Id(l.id, 5);
            switch (modelo) {
            case 1:
                // The code alone is printed double width inside condensed text. This model puts
                // nothing in `l2`, which leaves an empty line between the code and the
                // description.
                l1 += l.fabricante.isEmpty() ? Esc + Si + Espacos(36) : Esc + Si + QStringLiteral("Codigo: ") + So + l.fabricante + Dc4 + Espacos(12);
                l3 += PD(l.descricao, 34) + Espacos(2);
                l4 += PD(l.local, 34) + Espacos(2);
                break;
            case 2:
                // A blank label takes the full width of a printed one, so that labels already used
                // on the sheet can be skipped. The `break` leaves the switch, and the loop goes on
                // to the next label.
                if (l.branca) {
                    l1 += Si + Espacos(w) + g;
                    l2 += Espacos(w) + g;
                    l3 += Espacos(w) + g;
                    l4 += Espacos(w) + g;
                    break;
                }
                // SI stands outside PD because it takes no column on paper. Inside, it would count
                // as a character and the label would end up one space short.
                l1 += Si + PD(QStringLiteral("Codigo: ") + l.referencia1 + QStringLiteral("   Ref: ") + l.fabricante, w) + g;
                l2 += PD(QStringLiteral("Descr.: ") + l.descricao, w) + g;
                l3 += PD(QStringLiteral("Aplic.: ") + l.aplicacao, w) + g;
                l4 += PD(QStringLiteral("CO (1): ") + l.co1 + QStringLiteral("   CO (2): ") + l.co2, w) + g;
                break;
            case 4:
                if (l.branca) {
                    // 36 is the width of a printed label in this model, 34 of text and 2 of gap.
                    for (QString* s : {&l1, &l2, &l3, &l4}) *s += Espacos(36);
                    break;
                }
                l1 += PD(QStringLiteral("Cod: ") + Id(l.id, 5) + QStringLiteral("   Ref: ") + l.fabricante + Espacos(12), 34) + Espacos(2);
                l2 += PD(l.descricao, 34) + Espacos(2);
                l3 += PD(c.descPreco1 + QLatin1Char(' ') + Fmt(l.pv1), 34) + Espacos(2);
                l4 += PD(c.descPreco2 + QLatin1Char(' ') + Fmt(l.pv2), 34) + Espacos(2);
                break;
            default:
                if (l.branca) {
                    l1 += Si + Espacos(16) + g;
                    l2 += Espacos(16) + g;
                    l3 += Espacos(16) + g;
                    break;
                }
                if (modelo == 5) {
                    // Code and price split the 16 columns of the label into 9 and 7.
                    l1 += Si + PD(codigo, 9) + PE(Fmt(l.pv1), 7) + g;
                    l2 += PD(c.descPreco2 + QLatin1Char(' ') + Fmt(l.pv2), 16) + g;
                    l3 += PD(l.descricao, 16) + g;
                    break;
                }
                l1 += Si + PD(QStringLiteral("Codigo: ") + codigo, 16) + g;
                l2 += c.precoDesc == 2 ? PD(c.descPreco2 + QLatin1Char(' ') + Fmt(l.pv2), 16) + g : PD(l.descricao, 16) + g;
                // When the user is not asked, the first price is printed with its own caption.
                // Otherwise the answer chooses between three instalments of pv1 and four of pv2,
                // and a zero price becomes 16 spaces to hold the column.
                if (!c.perguntar) l3 += PD(c.descPreco1 + QLatin1Char(' ') + Fmt(l.pv1), 16) + g;
                else if (r.parcela == 1)
                    l3 += (l.pv1 > Currency() ? PD(QStringLiteral("3x ") + Fmt(l.pv1) + QStringLiteral("= ") + Fmt(l.pv1 * Currency(3)), 16) : Espacos(16)) + g;
                else
                    l3 += (l.pv2 > Currency() ? PD(QStringLiteral("4x ") + Fmt(l.pv2) + QStringLiteral("= ") + Fmt(l.pv2 * Currency(4)), 16) : Espacos(16)) + g;
                break;
            }
        }
        // DC2 is added to the last group so that the printer is left in normal pitch for whatever
        // is printed next. Model 4 does not turn condensed on and leaves it out.
        const QString fimRun = ultimo ? Dc2 : QString();
        if (modelo == 1 || modelo == 2) {
            // The blank lines are part of the label height: six lines per row here and in model 4,
            // four in the others. Adding or dropping a line would make the print drift down the
            // form.
            j << l1 << l2 << l3 << l4 + fimRun << QStringLiteral(" ") << QStringLiteral(" ");
        } else if (modelo == 4) {
            // ESC E and ESC F turn emphasised print on and off around the two price lines.
            j << l1 << l2 << Esc + QStringLiteral("E") + l3 + Esc + QStringLiteral("F") << Esc + QStringLiteral("E") + l4 + Esc + QStringLiteral("F")
              << QStringLiteral(" ") << QStringLiteral(" ");
        } else {
            j << l1 << l2 << l3 + fimRun << QStringLiteral(" ");
        }
    }
    // Without rows no text was collected, and an empty list is returned instead of a job with no
    // content.
    if (j.vazio()) return {};
    return {j.fecha()};
}

// Handles the values of c.termica from 15 to 22 in the same way as LayoutTermico, with an empty
// list for the others. `condicoes` is used by layout 17 alone.
std::vector<Trabalho> LayoutTermicoBruto(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas,
                                         const CondicoesTermicas& condicoes)
{
    const QStringList eplInicio = {QStringLiteral(" "), QStringLiteral("N"), QStringLiteral("Q200,24"), QStringLiteral("q760")};
    auto txt = [](int x, int y, int fonte, const QString& t) { return A(x, y, QStringLiteral("0,%1,1,1,N").arg(fonte), t); };
    switch (c.termica) {
    case 16:
    case 20:
    case 21: return Componente(c, linhas);
    case 15:
        return Atravessado(linhas, 3, DestinoB(c), InicioPpla(QStringLiteral("M0250")), FimPpla, c.esquerda, 360, [&](Job& j, const LinhaEtiqueta& l, int x) {
            const int R = c.topo;
            const QString cod = CodigoFormatado(c, l.id);
            j << Ppla(Ean13Valido(cod) ? QStringLiteral("1F42050") : QStringLiteral("1A42050"), R + 5, x, cod)
              << Ppla(QStringLiteral("1912000"), R + 150, x, QStringLiteral("Codigo: ") + cod)
              << Ppla(QStringLiteral("1112000"), R + 120, x, l.descricao.left(24))
              << Ppla(QStringLiteral("1912000"), R + 75, x, l.preco1 + QLatin1Char(' ') + l.preco2);
        });
    case 17:
    case 18:
    case 22: {
        std::vector<Trabalho> jobs;
        for (const LinhaEtiqueta& l : linhas) {
            Job j(DestinoA(c));
            for (const QString& s : eplInicio) j << s;
            if (!l.referencia2.isEmpty()) j << B(240, 110, QStringLiteral("0,1A,2,4,70,N"), l.referencia2);
            // Layout 22 shares the opening and the bars with 17 and 18 but carries no prices. It
            // gives the space to a second description line and finishes its job here.
            if (c.termica == 22) {
                const Descricao d = QuebraDescricao(l.descricao, 20);
                j << txt(240, 15, 3, C(l.referencia2, 20)) << txt(240, 55, 3, C(d.primeira, 20)) << txt(240, 80, 3, C(d.segunda, 20));
                j << QStringLiteral(" ") << QStringLiteral("P1");
                jobs.push_back(j.fecha());
                continue;
            }
            j << txt(240, 10, 3, C(l.referencia2, 20)) << txt(240, 35, 2, C(l.descricao.left(24), 24));
            QString a, b;
            if (c.termica == 17) {
                for (int i = 1; i <= 4; ++i) {
                    QString slot;
                    // Slots are read as in Layout2, except that the description has two characters
                    // every 3. An empty slot adds nothing here, so with slot 1 empty, slot 2 moves
                    // to the left of the line. Slots 1 and 2 form the first line, 3 and 4 the
                    // second.
                    if (!c.condicaoTerm.mid(5 * i - 5, 4).trimmed().isEmpty()) {
                        const int cond = NumeroEm(c.condicaoTerm, 5 * i - 5, 4, QStringLiteral("EM_CONDICAO_TERM"));
                        const int especie = NumeroEm(c.especieTerm, 2 * i - 2, 1, QStringLiteral("EM_ESPECIE_TERM"));
                        slot = c.descricaoTerm.mid(3 * i - 3, 2) + PE(Fmt(ValorNaCondicao(condicoes, l.precoVenda, cond, especie)), 7) + QStringLiteral("  ");
                    }
                    (i <= 2 ? a : b) += slot;
                }
            } else {
                const Currency p = l.precoVenda;
                // Takes a percentage off the sale price. For 100.00 the label shows CR 100.00, CC
                // 88.00, CD 87.00 and DI 85.00.
                auto menos = [&](int pct) { return PE(Fmt(p - p * Currency(pct) / Currency(100)), 7); };
                a = QStringLiteral("CR") + PE(Fmt(p), 7) + QLatin1Char(' ') + QStringLiteral("CC") + menos(12);
                b = QStringLiteral("CD") + menos(13) + QLatin1Char(' ') + QStringLiteral("DI") + menos(15);
            }
            j << txt(240, 60, 3, a) << txt(240, 80, 3, b);
            // Layout 17 asks the printer for the row's quantity in copies, while 18 prints one
            // label per row.
            j << QStringLiteral(" ") << QStringLiteral("P%1").arg(c.termica == 17 ? l.quantidade : 1);
            jobs.push_back(j.fecha());
        }
        return jobs;
    }
    case 19:
        return Atravessado(linhas, 3, DestinoB(c), eplInicio, {QStringLiteral("P1")}, c.esquerda, 275, [&](Job& j, const LinhaEtiqueta& l, int x) {
            const int y = c.topo;
            const Descricao d = QuebraDescricao(l.descricao, 18);
            j << txt(x, y, 3, QStringLiteral("Cod:") + Id(l.id, 6)) << txt(x, y + 30, 3, QStringLiteral("Ref:") + l.fabricante.left(16))
              << txt(x, y + 70, 2, d.primeira.left(18).trimmed()) << txt(x, y + 100, 2, d.segunda.left(18).trimmed());
        });
    default: return {};
    }
}

// Draws and prints three labels at a time through the given printer object. The paper height is
// checked before connecting, so a bad value is refused with nothing printed. A failed connection
// on a later row also throws, but the rows before it have already been printed.
void LayoutBixolon(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, ImpressoraBixolon& impressora)
{
    // Paper of the panel: 101,6 mm wide, the height of EM_ALTURA_BIXOLON, no margins; speed "5",
    // density "14", gap sensor, no cutter, reverse feeding.
    const std::optional<Currency> alturaMm = Currency::deTexto(c.alturaBixolon);
    // Covers a height that is not a number as well as zero and negative ones.
    if (!alturaMm || *alturaMm <= Currency())
        throw RecusaEtiqueta(QStringLiteral("Invalid some input parameters\n( Paper size? or Margins? ...)"));
    for (size_t i = 0; i < linhas.size(); i += 3) {
        if (impressora.ConnectPrinter(QStringLiteral("BIXOLON SLP-T400")) != 1) throw RecusaEtiqueta(QStringLiteral("Connect fail"));
        // Dots per millimetre: about 8 at 203 dpi and 12 at 300 dpi.
        const int pontos = impressora.GetPrinterResolution() > 203 ? 12 : 8;
        // The width is truncated to whole dots: 101.6 mm gives 812 at 8 dots per millimetre and
        // 1219 at 12.
        const int largura = int((Currency::deTextoOuZero(QStringLiteral("101,6")) * Currency(pontos)).toDouble());
        const int altura = int((*alturaMm * Currency(pontos)).toDouble());
        impressora.StartLabel();
        impressora.SetConfigOfPrinter(3, 14, 0, false, 0, true);
        impressora.SetPaper(0, 0, largura, altura, 0, 0, 6);
        const int posicoes[] = {0, 285, 575};
        for (size_t k = i; k < std::min(linhas.size(), i + 3); ++k) {
            const LinhaEtiqueta& l = linhas[k];
            // k - i runs from 0 to 2, so a last row with fewer labels fills the places from the
            // left.
            const int H = posicoes[k - i];
            impressora.PrintDeviceFont(H, 125, 1, 1, 1, 0, 0, C(l.preco2, 19));
            impressora.PrintDeviceFont(H, 100, 1, 1, 1, 0, 0, C(l.preco1, 19));
            impressora.Print1DBarcode(H, 20, 9, 2, 4, 50, 0, 1, CodigoGrade(l.referencia2, c.mascaraGrade));
            impressora.PrintDeviceFont(H, 0, 0, 1, 1, 0, 0, C(l.descricao.left(25), 25));
        }
        // Print, close the label and disconnect, in that order, because the next row of labels
        // opens its own connection.
        impressora.Prints(1, 1);
        impressora.EndLabel();
        impressora.DisconnectPrinter();
    }
}

} // namespace Etiquetas
