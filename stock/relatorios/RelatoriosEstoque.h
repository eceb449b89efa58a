#pragma once
// The stock reports over the product register and the stock lines: the inventory at a date (the
// balance of a past date summed from the movements, valued at a chosen price), the markup
// summary (stock value by markup band) and the stock profitability of a period. Read only.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class DataSet;

namespace RelatoriosEstoque {

// The order column of the product lists' first six orders ("Código", "Descrição", "Referência",
// "Saldo de Estoque", "Localização/Descrição", "Localização/Código"); with grouping by group and
// sequence (GE_TRABALHA_GRUPOSEQ) the code is the standard code and the reference REFERENCIA.
QString ColunaOrdemProduto(int ordem, bool grupoSequencia);

// A statement of the stock reports with its ":NAME" markers made "?", and their values from
// `valores` in the markers' order (a name met twice, twice).
struct SqlPosicional {
    QString sql;
    QVariantList valores;
};
SqlPosicional Posicional(const QString& sql, const QVariantMap& valores);

// The register conditions shared by the price table and the inventory. Names "" = any.
struct FiltroProdutos {
    int listar = 2;        // 0 active only, 1 inactive only, 2 both
    int tipoProduto = 0;   // 0 for resale, 1 consumption/others, 2 all
    QString grupo, subgrupo, fabricante, aliquota;
    int ordem = 1;         // 0 code, 1 description, 2 reference
};

// --- price table -------------------------------------------------------------------------
struct FiltroTabela : FiltroProdutos {
    bool somenteEstoquePositivo = false;
    bool somenteAtiva = true;      // "Somente Mercadoria Ativa"
    bool agrupaGrupo = true, agrupaSubgrupo = true;
};
// The products shown in the price table with PRECO1 (the sale price), PRECO2 and PRECO3 (the
// prices of price types 1 and 2), the printed code CODIGO2 and ESPACO (a blank).
std::unique_ptr<DataSet> AbreTabelaPrecos(const FiltroTabela& f);

// --- inventory at a date -------------------------------------------------------------------
enum class FiltroSaldo { Positivo, Negativo, Zerado, Todas };
enum class PrecoInventario { Inventario, Medio, Custo, Compra, Venda };
enum class Agrupamento { GrupoSubgrupo, Aliquota, Nenhum };

struct FiltroInventario : FiltroProdutos {
    QDate data;            // the balance date
    QDate hoje;            // the server's date: a balance date before it sums the movements
    bool saldoGrade = false;
    FiltroSaldo saldo = FiltroSaldo::Positivo;
    PrecoInventario preco = PrecoInventario::Inventario;
    Agrupamento agrupa = Agrupamento::Nenhum;
};

// The column of the balance printed: SALDOGRADE2 for a past date, else SALDOGRADE (grade
// balances) or SALDO.
QString ColunaSaldo(const FiltroInventario& f);
QString ColunaPreco(PrecoInventario p);
QString LegendaPreco(PrecoInventario p);
// The rows, the fields the export offers first (CSALDO = balance × price among them), then
// CODIGO2 and NCM.
std::unique_ptr<DataSet> AbreInventario(const FiltroInventario& f);

// --- markup summary ------------------------------------------------------------------------
struct FaixaMarkup {
    int grupo;             // MARKUP_GRUPO
    QString texto;         // "11% a 20%" ...; "" for a band the table does not name
    double totalVenda, totalCusto;
    double percentual;     // of the grand sale total; negative when it is 0 or less (not shown)
};
QString TextoFaixaMarkup(int grupo);
std::vector<FaixaMarkup> ResumoMarkup();

// --- profitability -------------------------------------------------------------------------
struct FiltroRentabilidade {
    QDate inicio, fim;
    int grupo = -1, subgrupo = -1, fabricante = -1, fornecedor = -1, classificacao1 = -1, classificacao2 = -1;
    QString nomeGrupo, nomeSubgrupo, nomeFabricante, nomeFornecedor, nomeClassificacao1, nomeClassificacao2;
    int tipo1 = -1, tipo2 = -1;   // product classifications (stock values only)
    QString nomeTipo1, nomeTipo2;
};
// The closing days of the month-end stock values: the last day of each month within the
// period, and its last day.
QList<QDate> DiasDeFechamento(const QDate& inicio, const QDate& fim);
// The report's lines: the company, heading, filters, month-end values and results, padded to
// the page of `linhasPagina` lines with its foot. `progresso` gets the progress memo's lines.
QStringList Rentabilidade(const FiltroRentabilidade& f, const QString& empresa, const QDate& emissao, int linhasPagina,
                          const std::function<void(const QString&)>& progresso = {});

} // namespace RelatoriosEstoque
