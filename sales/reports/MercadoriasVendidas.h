#pragma once
// What went out through the sale notes of a period, printed as the generic columnar list:
//  - "Resumo das Mercadorias": the stock check (in, out, returns and current balance per product),
//    the sales at cost of goods sold, the best-selling items and the items in stock without
//    movement;
//  - "Mercadorias sem Cadastro": the loose goods (sold without a product register entry);
//  - "Relação dos Serviços Executados": the services performed, per service.
// Every value the user picks is bound; the lists only read.

#include <QDate>
#include <QString>
#include <QTime>

#include <memory>

class DataSet;

namespace MercadoriasVendidas {

enum class Tipo { Conferencia, VendasCMV, MaisVendidos, SemMovimento };
enum class Ordem { Codigo, Descricao, Referencia, Saldo, LocalizacaoDescricao, LocalizacaoCodigo, QuantidadeVendida };
enum class Data { Emissao, Fechamento, Lancamento };
enum class Vendas { Ativas, Encerradas, Todas };

// "Vendas" and "Data do Intervalo:" as the windows show them.
QString TextoVendas(Vendas v);
QString TextoData(Data d);

struct Filtro {
    QDate inicio, fim;
    Tipo tipo = Tipo::Conferencia;
    Ordem ordem = Ordem::Codigo;
    Data data = Data::Lancamento;
    Vendas vendas = Vendas::Todas;
    bool agrupaGrupo = true, agrupaSubgrupo = true;
    int primeiros = 100;                        // best sellers: the lines printed
    int grupo = -1, subgrupo = -1, fabricante = -1, condicao = -1, tipoNota = -1;   // keys, -1 any
    int fornecedor = 0;                         // the product's supplier, 0 any
    QTime horaInicio = QTime(0, 0), horaFim = QTime(23, 59);   // stock check: the entry hours of each day
};

QString Titulo(const Filtro& f);
// The printout's break: "GRUPO" (group and subgroup), "grupo", "SUBGRUPO" or none.
QString CampoQuebra(const Filtro& f);
// The list in its order, its columns tagged for the printout.
std::unique_ptr<DataSet> Lista(const Filtro& f);

// "Mercadorias sem Cadastro".
struct FiltroAvulsas {
    QDate inicio, fim;
    bool porLancamento = false;   // the item's entry date, else the note's issue date
    int fornecedor = 0;
};
QString TituloAvulsas(const FiltroAvulsas& f);
std::unique_ptr<DataSet> ListaAvulsas(const FiltroAvulsas& f);

// "Relação dos Serviços Executados".
struct FiltroServicos {
    QDate inicio, fim;
    bool porDescricao = false;        // order, else by code
    bool porFechamento = false;       // the closing date, else the issue date
    Vendas vendas = Vendas::Encerradas;
    int grupo = -1, tipoNota = -1, funcionario = -1;
    QString nomeTipoNota, nomeFuncionario;   // for the title
    bool agrupaGrupo = true;
    bool numeroOS = false;            // "Sair nº da OS": one line per service and note
};
QString TituloServicos(const FiltroServicos& f);
std::unique_ptr<DataSet> ListaServicos(const FiltroServicos& f);

} // namespace MercadoriasVendidas
