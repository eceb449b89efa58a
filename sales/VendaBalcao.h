#pragma once
// The counter sale of stores that sell by product id and grade name: the customer's credit check
// (which decides whether cheque and store credit need the credit desk's release), and the open
// sale note it writes for the cash desk to invoice later.

#include "platform/core/Currency.h"
#include "sales/RecusaVenda.h"

#include <QList>
#include <QString>

// The store's credit rules, read once per check.
struct RegrasCreditoBalcao {
    bool testarLimite = false;      // VE_TESTAR_LIMITE: off, every customer may use credit forms
    int categoriaInativo = 0;       // VE_CAT_INATIVO
    int categoriaBloqueada = 0;     // VE_BLOQUEAR_CAT
    int diasAtraso = 0;             // VE_BLOQUEAR_ATRASO (0 none)
    int diasInativo = 0;            // VE_BLOQUEAR_INATIVO (0 none)
    int variasNotasAtivas = 0;      // VE_VARIAS_NT_ATIVAS: 3 blocks a customer with other open notes
    static RegrasCreditoBalcao DosParametros();
};

// The customer's figures the check reads.
struct FigurasCreditoCliente {
    int categoria = 0;
    int maiorAtraso = 0;            // days
    int diasInativo = 0;            // days since the last purchase (0 for a customer registered today)
    Currency valorAtraso;
    Currency notasAbertas;          // the customer's other open notes
    Currency valorAberto;           // open receivables (read only with a credit limit)
    Currency limite;
    static FigurasCreditoCliente DoCliente(int idCliFor);
};

struct AnaliseCreditoBalcao {
    bool clienteInativo = false;    // the inactive category: "Cliente inativo! Procure o Setor de Crediário"
    QString bandeiras;              // "A" overdue, "I" inactive, "B" blocked category, "V" other open notes, "L" limit
    QString aviso;                  // the warning box's text (empty: no warning)
    QString motivo;                 // the block reason written in the request
    bool podeUsarCredito = true;    // no flag, or only "I"
    // The figures the request records.
    Currency limite, valorAberto, valorAtraso, valorAtivo;
    int diasAtraso = 0, diasInativo = 0;
};
AnaliseCreditoBalcao AvaliaCreditoBalcao(const FigurasCreditoCliente& f, const RegrasCreditoBalcao& r, Currency liquido);

inline const QString MensagemClienteInativo = QStringLiteral("Cliente inativo! Procure o Setor de Crediário");

// A scanned code: six digits of the product id, then the grade name ("000123UN"). A code whose
// characters 7-8 are not "UN" is rewritten around its first "U" ("123UN" becomes "000123UN"); one
// without a "U" is taken as typed.
QString NormalizaCodigoBalcao(const QString& codigo);

// The product and grade a scanned code names, with its price; `recusa` says why not.
struct ProdutoBalcao {
    int idMercadoria = 0;
    QString descricao, grade;
    int codGrade = 0;
    Currency preco;
    double custo = 0;               // the average cost with VE_TIPOPRECO_LUCRO 2 (when above zero), else the cost price
    int codOutlet = 0;
    QString recusa;                 // "Código Inválido!", "Código não encontrado!", "Preço inválido!"
};
ProdutoBalcao ProdutoDoCodigoBalcao(const QString& codigo);

// Whether the payment condition takes the species (a row of the condition for it).
bool FormaValidaNaCondicao(int condicao, int especie);
// The net value of an item of list total `total`: the product's outlet class for the species
// first (a discount rate, or a fixed net value), else the condition's rate for the species (a
// surcharge); the list total itself when the condition does not take the species.
Currency ValorLiquidoBalcao(Currency total, int codOutlet, int condicao, int especie);

// One scanned unit.
struct ItemBalcao {
    int idMercadoria = 0;
    int codGrade = 0;
    Currency precoLista;            // PRECOBRUTO
    Currency liquido;               // the net value after the payment form's rules
    double custo = 0;
};

struct VendaBalcao {
    int idCliFor = 0;
    int idVendedor = 0;
    int condicao = 0;
    int especie = 0;
    int tipoNota = 1;               // 1 sale, 2 conditional, 3 exchange/return, 4 gift card
    QString comprador;
    QString observacao;
    QList<ItemBalcao> itens;
    int idLiberacao = 0;            // the released request the sale is written with (0 none)
};
inline const QString MensagemLiberacaoUsada = QStringLiteral("Esta liberação já foi usada em outra venda!");
// Writes the open note with its lines in one transaction, links the request to it and gives the
// note's id. A request another sale already used refuses the whole (nothing written).
RecusaVenda GravaVendaBalcao(const VendaBalcao& v, int& idMovimento);
