#pragma once
// The sale list's statement: sale notes, quotes or fiscal coupons by situation, note kind, period
// and a text criterion on one column, every typed value bound. And the grouping of several open
// sale notes of one customer into a new note.

#include "platform/core/Currency.h"
#include "purchasing/RegrasPedido.h"
#include "sales/RecusaVenda.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// What the list shows; the number is the main window's mode of the list.
enum class ModoBuscaVenda { Vendas = 1, Orcamentos = 2, Cupons = 5 };
enum class SituacaoBuscaVenda { Ativa, Encerrada, Todas, Cancelada };

// The search fields, in the order of the field box; PLACA and MODELO only in a workshop.
QStringList CamposBuscaVenda(bool oficina);
// The column of a field box index (0 NOMEFANTASIA ... 7 MODELO).
QString ColunaBuscaVenda(int campo);
constexpr int CampoBuscaNumero = 2;

struct FiltroBuscaVenda {
    ModoBuscaVenda modo = ModoBuscaVenda::Vendas;
    SituacaoBuscaVenda situacao = SituacaoBuscaVenda::Ativa;
    bool soCuponsCancelados = false;      // "Exibir Cupons Apenas Cancelados" (coupons only)
    int codTipoNota = 0;                  // 0 every kind
    int campo = CampoBuscaNumero;
    RegrasPedido::Criterio criterio = RegrasPedido::Criterio::ComeceCom;
    QString texto;
    int tipoData = 0;                     // 0 emission, 1 closing, 2 cancellation
    QDate de, ate;
    bool periodoComNome = false;          // VE_BUSCA_CLI_DATA: a name search keeps the period
};

struct ConsultaBuscaVenda {
    QString sql;                          // with ":NAME" markers
    QVariantMap valores;
    QString legivel;                      // as the user would read it (the SQL panel)
    bool comPeriodo = false;
    QString soma;                         // the count and total value of the same rows, summed by the engine
};
ConsultaBuscaVenda MontaBuscaVenda(const FiltroBuscaVenda& f);

// How many notes the whole list holds and their total value, by one summing statement, without
// reading the rows.
struct TotalBuscaVenda {
    int notas = 0;
    Currency valor;
};
TotalBuscaVenda SomaBuscaVenda(const ConsultaBuscaVenda& c);

// --- grouping -------------------------------------------------------------------------------------

// One selected row of the list, as the checks read it.
struct NotaAgrupada {
    int idMovimento = 0;
    int idCliFor = 0;
    int codCondicao = 0;
    int codTipoNota = 0;
    bool encerrada = false;
};
// The checks before grouping: the refusal with its restrictions, else empty; `naoCondicional`
// tells that some notes are not of the conditional kind (the user is asked before going on).
RecusaVenda VerificaAgrupamento(const QList<NotaAgrupada>& notas, bool& naoCondicional);
// Writes the grouped note from the notes in selection order, in one transaction: a new open note
// whose header comes from the second note, every line, loose item, service and equipment text of
// the sources (each line remembering its source note), the totals, the sources deleted ("E") and
// linked to it. A note grouped meanwhile by another workstation refuses the whole. Gives the new
// note's id.
RecusaVenda AgrupaNotas(const QList<int>& notas, int idUsuario, int& idAgrupada);

// --- loading list and plate search ----------------------------------------------------------------

// One product to be loaded for the selected notes: what went out less what came back.
struct ItemCarregamento {
    int codigo = 0;
    double quantidade = 0;
    QString mercadoria;
    QString unidade;
    QString fabricante;
    int volume = 0;          // the product's number of volumes
};
// "ÍTENS PARA CARREGAMENTO": the goods of the notes summed per product (a product with nothing
// left to deliver is left out), by description.
QList<ItemCarregamento> ItensParaCarregamento(const QList<int>& notas);

