#pragma once
// Client-side filter expressions of the datasets: "ATIVO = 'S' AND ID_FUNCIONARIO = 5",
// "DTDEMISSAO IS NULL", "TIPO = 'F' OR TIPO = 'A'", "NOME LIKE 'JO%'", "CODIGO IN (1, 2)".
// Names are fields (case-insensitive), texts in single quotes ('' for a quote), dates
// 'dd/mm/yyyy', numbers with "." as decimal separator. Text comparisons are case-sensitive.
// Functions on a field: YEAR, MONTH, DAY, UPPER, LOWER, TRIM ("year(DTINICIO) = 2024").

#include <QString>
#include <QVariant>
#include <functional>

namespace Filtro {

using Leitor = std::function<QVariant(const QString& campo)>;
using Expressao = std::function<bool(const Leitor&)>;

// Compiles the expression once; throws ErroDados ("Filtro inválido: ...") on bad text.
Expressao compila(const QString& texto);

} // namespace Filtro
