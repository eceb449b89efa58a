#pragma once
// The generic fixed-width text report behind AbreImpressao: columns, page heads, group breaks,
// subtotals and totals, written to a printer port or to the text file the preview shows.
// No window and no database here: the rows come from any Relatorio::FonteDados.
#include "platform/core/Currency.h"
#include "platform/report/FonteDados.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DocumentoTexto;

struct ColunaImpressao {
    QString campo;
    QString rotulo;             // the field's display label
    int largura = 10;           // the field's display width
    bool numerica = false;      // integer, decimal or money field: title right-aligned
    QString mascara;            // the field's Origin: "0…"/"#…" number, "DD/MM/YY…" date
    bool soma = false;          // read-only fields are summed
};

struct OpcoesImpressao {
    QString titulo;
    QString campoQuebra;        // "" = no groups; "GRUPO" breaks on GRUPO + SUBGRUPO
    int limite = 0;             // rows to print (0 = all)
    QString empresa;            // the company name heading every page
    QDate emissao;              // the server's date
    int paginaInicial = 1;      // pages before it are not written
    int paginaFinal = 0;        // the report stops after it (0 = no limit)
    bool matricial = false;     // printer codes (condensed, form feed) for the dot-matrix printer
    int linhasPorPagina = 62;
    // Rows the report leaves out (the consignment and purchase-suggestion reports).
    std::function<bool(const Relatorio::FonteDados&, int linha)> ignoraLinha;
    // The cash-flow layout (titles holding "FLUXO DE CAIXA"): the sums due outside the period by
    // direction and band ("RC10", "PG30", "RC_180MAIS" ...; "_" before the period) and whether
    // only the period prints (no band lines).
    QHash<QString, Currency> saldosFluxo;
    bool somentePeriodo = false;
};

namespace geImpressao {

// Whether the product search is in purchase-suggestion mode (dmEST.dspBuscaMerc.Tag = 99): the
// text report and the spreadsheet export then leave out rows whose SUGESTAO is not above 0.
// Wired by the stock area; unset means off.
extern std::function<bool()> SomenteSugestaoDeCompra;
// The cash flow's band sums (the accounts module's balance row), wired by that module.
extern std::function<QHash<QString, Currency>()> SaldosFluxoCaixa;
bool somenteSugestaoDeCompra();

inline constexpr int kLarguraMaximaMatricial = 134;
inline constexpr int kInicioCondensado = 106;
extern const QString kMensagemLarguraMatricial;

// W = Σ(width + 1) − 1.
int largura(const std::vector<ColunaImpressao>& colunas);
// The width the page is laid out with: W, or 134 when the matrix printer prints condensed.
int larguraPagina(int w, bool matricial);

// The row filter a title asks for: "****" prints only rows with SALDOCONSIGNADO above 0;
// "SUGESTAO DE COMPRA" (while `somenteSugestao`) only rows with SUGESTAO above 0.
std::function<bool(const Relatorio::FonteDados&, int)> filtroDoTitulo(const QString& titulo, bool somenteSugestao);

// Writes the report. Returns the number of pages written.
int escreve(DocumentoTexto& saida, const std::vector<ColunaImpressao>& colunas, const Relatorio::FonteDados& dados,
            const OpcoesImpressao& opcoes);

} // namespace geImpressao
