#pragma once
// The purchase suggestion: for each product, what left stock in a period turned into a daily
// average and projected over some months, less the current stock; or, in the minimum-stock kind,
// what brings the products below their minimum back to it. Reads only.

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <memory>

class DataSet;

namespace SugestaoCompra {

enum class Tipo { EstoqueMinimo = 0, MediaVendas = 1 };

// "Ordem:" of the window, in its order.
enum class Ordem { Codigo, Descricao, Referencia, Saldo, LocalizacaoDescricao, LocalizacaoCodigo, QuantidadeVendida };

struct Filtro {
    QDate inicio, fim;
    int meses = 3;
    Tipo tipo = Tipo::MediaVendas;
    Ordem ordem = Ordem::Codigo;
    bool agrupaGrupo = true, agrupaSubgrupo = true;
    bool somenteComMovimento = true;
    // Names chosen in the lists ("" = any) and the supplier's name (only when one was found).
    QString grupo, subgrupo, fabricante, fornecedor;
};

// One product's suggestion (steps 1 to 7): `movimento` the quantity that left in the period
// (0 when none), `saldoGrade` the current grade balance.
double Calcula(const Filtro& f, double movimento, double estoqueMinimo, double saldoGrade);

// The statement with its values, as the window opens it.
struct Consulta {
    QString sql;
    QVariantMap valores;
};
Consulta MontaConsulta(const Filtro& f, bool grupoSequencia);

// Opens the result rows (32 fields, in the order the export offers them) with the computed
// SUGESTAO, TOTALSUG, CODIGO2 and SALDOCONSIGNADO; with "somente com movimento" only rows with
// outgoing quantity show.
std::unique_ptr<DataSet> Abre(const Filtro& f);

// "BASEADO NAS SAIDAS ENTRE: dd/mm/yyyy a dd/mm/yyyy (SUGESTAO PARA n MES(ES))".
QString Titulo(const Filtro& f);
// The group field handed to the text report: "GRUPO", "grupo", "SUBGRUPO" or "".
QString CampoQuebra(const Filtro& f);
// Tags of the text report's 11 columns: column 4 is the manufacturer with `sairFabricante`, and
// columns 7 and 8 the entries and the consigned balance in the average kind with consignment on.
void DefineColunas(DataSet& ds, const Filtro& f, bool sairFabricante);

} // namespace SugestaoCompra
