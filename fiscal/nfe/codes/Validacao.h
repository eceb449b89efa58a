#pragma once

#include "platform/core/Texto.h"
// State codes, the 44-digit access key and the code validators the writers call before a document
// is sent. Plain functions without state; none of them throws.

#include <QString>

namespace nfe {

// ---- states ----
QString CodigoUFParaSigla(int codigo);      // 27 states only; "" otherwise
int SiglaParaCodigoUF(const QString& sigla); // exact match; -1 when absent
QString CUFParaUF(int codigo);              // 90 and 91 give "DF"; "" when ValidarCodigoUF refuses
int UFParaCUF(const QString& sigla);        // 0 for "EX" and unknown abbreviations
bool ValidarCodigoUF(int codigo);           // the 27 codes, 90 and 91
bool ValidarUF(const QString& sigla);       // the 27 abbreviations and "EX" (case-sensitive)

// ---- access key ----
// Check digit of the first 43 digits of `texto` (weights 2 to 9 from the right, modulo 11); true
// only when `texto` holds exactly 43 digits.
bool CalcularDigitoChave(int& digito, const QString& texto);
bool ValidarChave(const QString& chave);
bool ValidarAAMM(const QString& aamm);
QString ExtrairModeloChave(const QString& chave);
int ExtrairUFChave(const QString& chave);
QString ExtrairCNPJChave(const QString& chave);
int ExtrairSerieChave(const QString& chave);
int ExtrairCodigoChave(const QString& chave);
int ExtrairTipoEmissaoChave(const QString& chave);
int ExtrairDigitoChave(const QString& chave);
// True when `codigo` may serve as the random numeric code (cNF) of document `numero`.
bool ValidarCodigoDFe(int codigo, int numero);

// ---- documents and codes ----
bool ValidarCNPJ(const QString& cnpj);
bool ValidarCPF(const QString& cpf);
// State registration for a state abbreviation; "ISENTO" is accepted for any state.
bool ValidarIE(const QString& ie, const QString& uf);
bool ValidarSUFRAMA(const QString& suframa);
bool ValidarMunicipio(int codigo);
// 1 listed country; 0 not listed but with a right check digit; -1 wrong check digit.
int ValidarCodigoPais(int codigo);
bool ValidarItemListaServicos(int item);     // item 1.01 as 101
bool ValidarModeloNFReferenciada(int modelo, double versao);
bool ValidarNumeros(const QString& texto);   // non-empty, digits only
// GTIN-8, -12, -13 or -14 with its GS1 check digit. Returns an error message, empty when valid.
QString ValidarGTIN(const QString& gtin);

// GS1 prefix of a GTIN with a right check digit: refuses the prefixes that never identify a trade
// item (restricted circulation 020-029, 040-049 and 200-299, coupons 050-059 and 981-999, refund
// receipts 980, demonstration 952, unassigned 140-199). Returns an error message, empty when valid.
QString ValidarPrefixoGTIN(const QString& gtin);

// The digits of a text (every other character removed).
using ::SoNumeros;

} // namespace nfe
