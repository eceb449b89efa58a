#pragma once
// A report described as bands of elements, in millimetres. A definition is a plain value: copy it,
// change the copy, lay either out. Nothing here measures or paints; see Diagramacao.h and Pintura.h.
//
//   Relatorio::Definicao def;
//   def.titulo = "Contas a receber";
//   def.cabecalhoPagina.altura = 12;
//   def.cabecalhoPagina.texto({0, 0, 190, 6}, "Contas a receber").negrito();
//   def.rodapePagina.altura = 6;
//   def.rodapePagina.sistema({150, 0, 40, 5}, "Página {pagina}/{paginas}").alinha(Alinhamento::Direita);
//   def.detalhe.altura = 5;
//   def.detalhe.campo({0, 0, 100, 5}, "CLIENTE");
//   def.detalhe.campo({150, 0, 40, 5}, "VALOR", "#,##0.00").alinha(Alinhamento::Direita);
//   def.resumo.soma({150, 0, 40, 5}, "VALOR", Escopo::Relatorio, "#,##0.00");
#include "platform/core/Currency.h"
#include "platform/report/FonteDados.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Relatorio {

// A font by the names the layouts use ("Arial", "Courier New" ...); substitutes are found when
// painting (see Pintura.h).
struct Fonte {
    QString familia = QStringLiteral("Arial");
    double pontos = 10;
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
    bool operator==(const Fonte&) const = default;
};

enum class Alinhamento { Esquerda, Centro, Direita };
enum class TipoBarras { Code128, Intercalado2de5, Ean13, Ean8, QrCode, Code39, UpcA };
// Which rows a total covers: the current group (by level), the page, or the whole report.
enum class Escopo { Grupo, Pagina, Relatorio };

class Contexto;

struct Elemento {
    enum class Tipo {
        Texto,          // fixed text
        Campo,          // a column of the current row, with an optional mask
        Expressao,      // text computed from the context
        Sistema,        // text with {pagina}, {paginas}, {data}, {hora}, {titulo}, filled per page
        Soma,           // sum of a column over a scope
        Contagem,       // number of detail rows in a scope
        Linha,          // from the top-left to the bottom-right corner of the area
        Caixa,          // rectangle, optionally filled
        Imagem,         // picture scaled into the area, keeping its proportions
        CodigoBarras    // bars from `texto` (or the column `campo`), drawn to fill the area
    };
    Tipo tipo = Tipo::Texto;
    QRectF area;                    // mm, relative to the band's top-left corner
    QString texto;                  // fixed text, system template, or bar-code data
    QString campo;                  // column for Campo, Soma and bar codes read from the row
    QString mascara;                // display mask (Formato.h)
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool quebraLinhas = false;      // wrap inside the area instead of cutting
    std::function<QString(const Contexto&)> expressao;
    Escopo escopo = Escopo::Relatorio;
    int nivelGrupo = 0;             // for Escopo::Grupo: 0 = outermost group
    double espessura = 0.2;         // mm, lines and boxes
    QColor cor = Qt::black;
    bool preenchida = false;        // boxes
    QImage imagem;
    TipoBarras barras = TipoBarras::Code128;
    bool legenda = false;           // bar codes: the data printed under the bars
    double rotacao = 0;             // texts: degrees counter-clockwise (90 = read bottom to top), turned
                                    // about the area's centre; the text runs along the area's height
    std::function<bool(const Contexto&)> imprimeSe;   // empty = always
    bool estica = false;            // the area reaches down to the band's bottom as laid out (rules
                                    // and shades of rows whose height follows their content)

    // Fluent setters for building definitions.
    Elemento& negrito(bool v = true) { fonte.negrito = v; return *this; }
    Elemento& italico(bool v = true) { fonte.italico = v; return *this; }
    Elemento& tamanho(double pontos) { fonte.pontos = pontos; return *this; }
    Elemento& familia(const QString& f) { fonte.familia = f; return *this; }
    Elemento& alinha(Alinhamento a) { alinhamento = a; return *this; }
    Elemento& quebra(bool v = true) { quebraLinhas = v; return *this; }
    Elemento& comCor(const QColor& c) { cor = c; return *this; }
    Elemento& comLegenda(bool v = true) { legenda = v; return *this; }
    Elemento& gira(double graus) { rotacao = graus; return *this; }
    Elemento& esticado(bool v = true) { estica = v; return *this; }
    Elemento& se(std::function<bool(const Contexto&)> condicao) { imprimeSe = std::move(condicao); return *this; }
};

enum class TipoBanda {
    Titulo, CabecalhoPagina, CabecalhoColunas, CabecalhoGrupo, Detalhe, SubDetalhe, RodapeGrupo, Resumo,
    RodapePagina
};

struct Banda {
    double altura = 0;              // mm; a band of height 0 prints nothing
    std::function<double(const Contexto&)> alturaDe;   // when set, the height for the row at hand
    std::vector<Elemento> elementos;
    std::function<bool(const Contexto&)> imprimeSe;   // empty = always
    bool novaPaginaAntes = false;   // start a new page before this band (not on an empty page)
    std::function<bool(const Contexto&)> novaPaginaSe;   // the same, decided per row
    // A column header printed only on pages that still receive detail rows (not on a page that
    // only continues the summary).
    bool soComDetalhe = false;

    double alturaPara(const Contexto& c) const;
    // Appends the other band's elements under this band's own (shifted down by this band's
    // height) and grows by the other's height: forms stack their blocks this way.
    Banda& empilha(const Banda& outra);
    Elemento& acrescenta(Elemento e);
    Elemento& texto(const QRectF& area, const QString& texto);
    Elemento& campo(const QRectF& area, const QString& campo, const QString& mascara = {});
    Elemento& expressao(const QRectF& area, std::function<QString(const Contexto&)> f);
    Elemento& sistema(const QRectF& area, const QString& modelo);
    Elemento& soma(const QRectF& area, const QString& campo, Escopo escopo, const QString& mascara = {},
                   int nivelGrupo = 0);
    Elemento& contagem(const QRectF& area, Escopo escopo, int nivelGrupo = 0);
    Elemento& linha(const QPointF& de, const QPointF& ate, double espessura = 0.2);
    Elemento& caixa(const QRectF& area, double espessura = 0.2, bool preenchida = false);
    Elemento& imagem(const QRectF& area, const QImage& imagem);
    // Bar code of fixed data, or (when `dados` is empty) of the row's column `campo`.
    Elemento& codigoBarras(const QRectF& area, TipoBarras tipo, const QString& dados, const QString& campo = {});
};

// A break level: its header prints before the first row of every run of rows with one key, its
// footer after the last. The key is the column `campoQuebra`, or `chave` when set.
struct Grupo {
    QString campoQuebra;
    std::function<QVariant(const Contexto&)> chave;
    // In place of `chave`: a text key written into `chave`, whose room the layout keeps from row
    // to row (a key asked for every row is then no text made and dropped).
    std::function<void(const Contexto&, QString& chave)> chaveTexto;
    Banda cabecalho;
    Banda rodape;
    bool novaPagina = false;        // every run after the first starts on a new page
    bool repeteCabecalho = false;   // the header printed again at the top of every page the run
                                    // continues on
};

// Rows of a second source printed under each detail row (items of a note, instalments ...).
struct SubDetalhe {
    std::function<std::shared_ptr<const FonteDados>(const Contexto&)> fonte;
    Banda cabecalho;
    Banda detalhe;
    Banda rodape;
};

struct Papel {
    QPageSize::PageSizeId tamanho = QPageSize::A4;
    QSizeF personalizado;           // mm; when valid it replaces `tamanho` (portrait sizes)
    QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    double margemEsquerda = 10, margemTopo = 10, margemDireita = 10, margemBase = 10;   // mm
    double larguraBobina = 0;       // mm; > 0: roll paper, one page as tall as its content

    QSizeF tamanhoMm() const;       // width and height of the page as laid out
    static Papel a4Retrato() { return {}; }
    static Papel a4Paisagem() { Papel p; p.orientacao = QPageLayout::Landscape; return p; }
    static Papel bobina(double larguraMm) { Papel p; p.larguraBobina = larguraMm; p.margemEsquerda = p.margemDireita = 2; p.margemTopo = p.margemBase = 2; return p; }
};

struct Definicao {
    QString titulo;
    QString autor;
    QString palavrasChave;
    QString criador;                // the PDF's Creator; empty = the program's name
    Papel papel;
    QDateTime emissao;              // {data} and {hora}; invalid = the workstation clock at layout
    std::shared_ptr<const FonteDados> dados;   // rows of the detail band; none = one pass, no rows

    Banda bandaTitulo;              // first page, under the page header
    Banda cabecalhoPrimeiraPagina;  // first page only, above the page header (a receipt stub ...)
    Banda cabecalhoPagina;
    Banda cabecalhoColunas;         // every page, under the page header (and the title)
    std::vector<Grupo> grupos;      // outermost first
    Banda detalhe;
    Banda fechamentoDetalhe;        // on every page that holds detail rows, right under the last of
                                    // them (closes a frame of columns); its room is kept with each row
    std::vector<SubDetalhe> subDetalhes;
    Banda resumo;                   // after the last row
    Banda rodapePagina;             // at the foot of every page; a page where its condition (imprimeSe)
                                    // is false keeps no room for it
};

// What expressions and conditions see while a band is laid out.
class Contexto {
public:
    const FonteDados* fonte = nullptr;
    int linha = -1;                 // current row of `fonte` (-1 = none)
    int pagina = 0;                 // page number within the report (1-based)
    QDateTime emissao;
    const Definicao* definicao = nullptr;
    std::function<Currency(const QString& campo, Escopo, int nivel)> somaDe;
    std::function<int(Escopo, int nivel)> contagemDe;

    QVariant valor(const QString& campo) const;
    // The same without a copy where the source keeps the value (see FonteDados::valorEm).
    const QVariant& valor(const QString& campo, QVariant& copia) const;
    Currency soma(const QString& campo, Escopo escopo, int nivel = 0) const;
    int contagem(Escopo escopo, int nivel = 0) const;
};

} // namespace Relatorio
