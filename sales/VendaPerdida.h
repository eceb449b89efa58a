#pragma once
// Lost sales: a product a customer wanted and did not buy, with quantity, date and reason (or goods
// without a register, by their description). Offered when a sale takes a product to its minimum
// stock, and opened by id: 0 a new one, above 0 to edit, below 0 to delete.

#include "sales/RecusaVenda.h"

#include <QDate>
#include <QString>

#include <optional>

struct VendaPerdida {
    int codigo = 0;                 // 0 until written
    int idCliFor = 0;
    int idMercadoria = 0;           // 0: goods without a register (the description typed)
    QString descricao;
    QString referencia;             // prefix, standard code and suffix of the product
    double quantidade = 1;
    QDate data;
    QString motivo = QStringLiteral("SEM ESTOQUE");
};
// A new one for the product (0 none) on the server's date.
VendaPerdida NovaVendaPerdida(int idMercadoria = 0, double quantidade = 1);
std::optional<VendaPerdida> LeVendaPerdida(int codigo);
// The product's description and reference into the row (nothing when not found).
void CarregaProdutoVendaPerdida(VendaPerdida& v, int idMercadoria);
// Writes the row (a new one takes its key); refused without a product or description, or without
// a positive quantity.
RecusaVenda GravaVendaPerdida(VendaPerdida& v);
void ExcluiVendaPerdida(int codigo);

// Opens the lost-sale window as the callers do: 0 new (prefilled with `idMercadoria` and
// `quantidade` when given), above 0 to edit, below 0 deletes after "Confirma exclusão do registro?".
void AbreVendaPerdida(int id, int idMercadoria = 0, double quantidade = 1);
// The lost-sale list ("Venda Perdida", newest last) in the generic grid register, its buttons
// opening the lost-sale window; needs the right "Venda Perdida" of the Cadastros group. False
// when refused.
bool AbreListaVendasPerdidas();
