#pragma once
// The price-check terminal's file PRICETAB.TXT: one line "code|description|price|" per product
// with a description and a positive selling price, in description order. Settings of sector "TE".

#include "platform/core/Currency.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace TerminalConsulta {

// A refusal shown to the user as it stands (folder missing, file not written).
struct Recusa : std::runtime_error {
    explicit Recusa(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString mensagem() const { return QString::fromStdString(what()); }
};

// How a product is identified in the file (TE_CODIGO_PREFERIDO and the settings it reads).
struct Identificacao {
    int preferido = 1;            // 1 product id, 2 standard code, 4 barcode; else invalid
    QString mascaraCodigo;        // GE_MASCARA_CODIGO
    bool grupoSequencia = false;  // GE_TRABALHA_GRUPOSEQ
};

inline const QString kCodigoInvalido = QStringLiteral("COD.INVALIDO ");

// The code written for a product: the id through the mask, the standard code (group and sequence
// joined without their separator), or the barcode; "COD.INVALIDO " when none applies.
QString CodigoDoProduto(const Identificacao& c, int id, const QString& codigoPadrao, const QString& codigoBarras);

// The file's line (without the line end) for a product, or an empty text when it gets none
// (no description, or a price not above zero).
QString Linha(const QString& codigo, const QString& descricao, Currency precoVenda);

// Writes PRICETAB.TXT in the folder of TE_CAMINHO (the file appears whole or not at all); each
// product read is told to `registra` as "masked code description". Returns the lines written.
int Exporta(const std::function<void(const QString&)>& registra = {});

} // namespace TerminalConsulta
