#pragma once
// "Mapa de Vendas": the closed goods sale notes of a period, one line per note, in three layouts
// (buyer and seller, surcharge and discount, consignment), their totals by seller or by payment
// condition for the window's chart, and the rows as a spreadsheet. The same report lists the
// cancelled notes ("Vendas Canceladas").

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace MapaVendas {

enum class TipoData { Emissao, Fechamento, Cancelamento };
enum class Ordem { Emissao, Fechamento, NomeCliente, Numero, Valor, Vendedor, Cancelamento };
enum class Cidade { Local, Fora, Todas };
// "Com Comprador/Vendedor", "Com Acréscimo/Desconto", and the consignment shops' own.
enum class Modelo { Comprador, Desconto, Consignacao };

struct Filtro {
    QDate inicio, fim;
    TipoData data = TipoData::Emissao;
    Ordem ordem = Ordem::Emissao;
    Cidade cidade = Cidade::Todas;
    int vendedor = 0;         // > 0 filters
    int cliente = 0;          // > 0 filters
    int tipoNota = 0;         // > 0 filters
    int descontoMinimo = 0;   // > 0: only notes whose goods discount percentage is above it
    bool canceladas = false;  // the cancelled notes instead of the closed ones
    bool consignada = false;  // the line of activity is a consignment shop's
};

// The fields of a report row, in order (the spreadsheet's heading row).
const QStringList& Campos();

// The report rows, one QVariantList per note in the order of Campos(). Throws std::runtime_error.
std::vector<QVariantList> Linhas(const Filtro& f);

// The chart rows: the notes' totals by seller nickname or by payment condition name.
struct Total {
    QString rotulo;
    Currency total;
};
std::vector<Total> Totais(const Filtro& f, bool porCondicao);
QString TituloGrafico(bool porCondicao);

QString NomeTipoData(TipoData t);
QString NomeOrdem(Ordem o);
// The window caption, " - ", the date kind, ":", the period and " - " the order's name.
QString Titulo(const Filtro& f, const QString& legenda);

// The whole month `mes` of `ano`.
std::pair<QDate, QDate> Mes(int ano, int mes);

Relatorio::Definicao MontaRelatorio(const std::vector<QVariantList>& linhas, const Filtro& f, Modelo modelo, const QString& titulo,
                                    bool logomarca);

// The rows as a workbook: the field names in the first row, then one row per note.
void ExportaPlanilha(const QString& caminho, const std::vector<QVariantList>& linhas);

} // namespace MapaVendas
