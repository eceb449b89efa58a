#pragma once
// The product list report ("Relatório das Mercadorias"): products with their balances and prices
// in nine models, filtered by status, kind, registers, supplier, stock condition, locations and
// repricing period, ordered and grouped. Reads only.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <utility>
#include <vector>

class DataSet;

namespace RelacaoMercadorias {

enum Modelo {
    Completo = 0, Simples, BalancoComEstoque, BalancoSemEstoque, Reajuste, Consignacao, SoConsignado, DiferencaSaldo, ComMarkup
};
enum class Ordem { Codigo, Descricao, Referencia, Saldo, LocalizacaoDescricao, LocalizacaoCodigo, Markup };
enum class Estoque { Positivo, Negativo, Zerado, MenorQueMinimo, MaiorQueMaximo, Todas };

// One entry of the location list: the search kind ('a' equal, 'b' begins with, 'c' contains),
// the location type and the value.
struct Localizacao {
    char busca = 'a';
    int tipo = 0;
    QString valor;
};

struct Filtro {
    int modelo = Completo;
    Ordem ordem = Ordem::Descricao;
    Estoque estoque = Estoque::Positivo;
    int status = 0;         // 0 active, 1 inactive, 2 both
    int tipoProduto = 0;    // 0 for resale, 1 consumption/others, 2 all
    int segundaColuna = 0;  // 0 reference, 1 manufacturer, 2 system code
    QString grupo, subgrupo, fabricante, fornecedor;   // names ("" = any)
    int classificacao1 = -1, classificacao2 = -1;
    bool agrupaGrupo = true, agrupaSubgrupo = true;
    std::vector<Localizacao> localizacoes;
    int presencaLocalizacao = 0;   // 0 any, 1 with a location, 2 without
    bool precoCusto = false;       // model 4: the cost's repricing date, else the sale's
    QDate inicio, fim;             // model 4's repricing period
    // "Separar por Grade (Cor e Tamanho)": one row per product and grade, the grade's balance,
    // optionally of one colour and one size (keys, -1 any).
    bool porGrade = false;
    int cor = -1, tamanho = -1;
};

struct Consulta {
    QString sql;
    QVariantMap valores;
    QString tituloOrdem;   // "Ordem de Descrição" ...
    // Grouped by group and subgroup in description order, the list is read a pair of group and
    // subgroup names at a time (see Abre): a pair's statement is `antesDaParte`, the pair's
    // condition and order, then `depoisDaParte`. `sql` is the whole list's statement.
    bool porGrupos = false;
    QString antesDaParte, depoisDaParte;
    // The stock balance's sale and cost values are read (else they are empty); the unit's column
    // holds its code, which the list names.
    bool valoresDoEstoque = true;
    bool unidadePeloCodigo = false;
    // The codes the list pads with zeros itself, as CodigoComZerosSql would (the statement
    // gives them as nulls): CODIGO2 is the product's code to five digits alone, with "-000" or
    // with the grade's code to three digits (DoBanco: the statement's own, joined to a prefix and
    // a suffix); with `padrao2PeloCodigo`, CODIGO_PADRAO2 is the code to five digits.
    enum class Codigo2 { DoBanco, Codigo, CodigoSemGrade, CodigoEGrade };
    Codigo2 codigo2 = Codigo2::DoBanco;
    bool padrao2PeloCodigo = false;
};
// What the list is read for: every column (the column export offers them all), or the report's
// page, text report and comma-separated copy, which print neither the supplier, the typed
// locations and their count nor (unless the group sequence is on) the reference: those columns
// are then empty and cost no look-up. Read a pair of group and subgroup at a time, the stock
// values, manufacturer's name, code type, prefix, suffix, weight and (unless the group sequence
// is on) standard code are empty too.
enum class Colunas { Todas, Impressas };

// `tiposLocalizacao`: the location types registered, in their order. `grupoSequencia`:
// GE_TRABALHA_GRUPOSEQ.
Consulta MontaConsulta(const Filtro& f, const QList<int>& tiposLocalizacao, bool grupoSequencia, Colunas colunas = Colunas::Todas);

// The pairs of group and subgroup codes the product register holds (null: none), each once, in
// the order of the index of group and subgroup (none first), as SELECT DISTINCT gives them; found
// by skipping through that index, a look-up per pair, without reading every product.
std::vector<std::pair<QVariant, QVariant>> ParesGrupoSubgrupo();

// A code as the reports print it with a mask of zeros ("00000" for `digitos` 5): its digits with
// zeros before them up to `digitos`, a longer one whole (two products never print the same code),
// a negative one with its sign before the zeros. The database's expression of an integer column
// or marker (null for null), and the same text made here, put at the end of `t`.
QString CodigoComZerosSql(const QString& expressao, int digitos);
void AcrescentaCodigoComZeros(QString& t, qint64 codigo, int digitos);

// Opens the list with its computed fields (CODIGO2, CODIGO_PADRAO2, SUGESTAO, LINHA, PV ...);
// the consignment fields for models 5 to 8. Grouped by group and subgroup in description order,
// the pairs of names come in the engine's order of the names and each pair's products walk the
// index of group, subgroup and description: no product is sorted, the first page comes with its
// rows and the list keeps no more than a dataset does.
std::unique_ptr<DataSet> Abre(const Filtro& f, Colunas colunas = Colunas::Todas);

} // namespace RelacaoMercadorias
