#pragma once
// The billing queue: sales queued by "Faturar" (ENS_FATURAMENTO), or the unbilled measurements of
// sales and service orders when the business bills by measurement (VE_EXIBIR_MEDICAO), become new
// outgoing invoices with the business's default fiscal data, linked to the sale they bill. One
// billing is one transaction: the invoice, its link, its services or goods, the measurements it
// bills and the queue row are written together or not at all; two workstations billing the same
// row at once make one invoice (the second is told it was billed).

#include "platform/core/Currency.h"

#include <QString>

#include <functional>
#include <stdexcept>

class QWidget;

namespace FilaFaturamento {

// A row of the list: a queued sale, or in measurement mode a measured movement and kind.
struct Linha {
    int idMovimento = 0;
    int idCliFor = 0;
    QString numero;
    QString tipo;      // measurement mode: "S" services, "P" products
    Currency medicao;  // measurement mode: the sum of the unbilled values
};

class JaFaturada : public std::runtime_error {
public:
    JaFaturada();
};

// The Simples Nacional code (CSOSN) of a goods line's tax situation.
QString CstSimples(const QString& cst, bool creditoIcms);

// Bills the row: returns the new invoice's movement id.
int Fatura(const Linha& linha, bool medicao);

// Copies the goods left on the sale (sold less returned, per product, grade and kit) to the
// invoice, with the invoice's CFOP; returns how many lines. Runs inside the caller's transaction.
int CopiaItensVenda(int idVenda, int idNota, int codCfop, bool creditoIcms);

// Removes the sale from the queue.
void Exclui(int idMovimento);

// Opens the sale in the sale window, view only, and tells whether it was left through "Faturar"
// (installed by the sale list's package; while it is not, "Visualizar" is disabled).
inline std::function<bool(QWidget* dono, int idMovimento)> VisualizaVenda;

} // namespace FilaFaturamento
