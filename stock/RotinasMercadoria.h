#pragma once
// The product routines every window calls: the search and its list, the look-up by code or
// description, loading a product into an item line, grades, kit costs and prices.

#include "platform/core/Currency.h"

#include <QString>

class DataSet;
class QWidget;

// Opens the product search modally; the chosen product id (0 when none was chosen).
int BuscaMercadoria(QWidget* parent = nullptr);
// Active products by code prefix (mode "C…") or description start (mode "D…"); a second letter
// "V" keeps only the classifications of ES_CLASSIFICACAO_F6. 0 when none; 1 when one was found
// or chosen among several (its id in dmEST->cdsCodigoPadrao->Tag); -1 when the choice was cancelled.
// `somenteMateriaPrima` keeps only raw materials (product type 4).
int AchaMercadoria(const QString& texto, const QString& modo, bool somenteMateriaPrima = false);
// Refreshes the product search list (unless ES_VEREST_VAZIO) and the selection list when open.
void AtualizaBuscaMercadoria();
// The product search list emptied ("WHERE CODIGO < 0 ").
void EsvaziaBuscaMercadoria();
// Loads the product into dmEST->cdsSelMerc2; mode "L" stops there. Other modes put the item line
// in edit and write ID_MERCADORIA, and the entry record's MERCADORIA, NCM, MARKUP (fields that
// exist); modes other than "P" also its CODIGO. False when the product is not found.
bool CarregaMercadoria(int idMercadoria, const QString& modo, DataSet* item, DataSet* entrada);
// Adds the missing grade rows (balance 0) for every grade found in the product's movements.
void CompletaGradeMercadoria(int idMercadoria);
// Recomputes the cost of every product that has this one as a component.
void AtualizaCustoComposicao(int idComponente);
// With group-sequence codes the standard code type must be the group-sequence type.
bool VerificaCodigoPadrao();
// PRECOVENDA for price type -1, else the product's price of that type (0 when none).
Currency PegaPrecoMercadoria(int idMercadoria, int tipoPreco);
// Codes typed with the grade mask (VE_CODIGO_PREFERIDO 3 or 5); with a letter grade ("a" in
// GE_MASCARA_GRADE).
bool UsaCodigoGrade();
bool UsaCodigoGradeAlfa();
