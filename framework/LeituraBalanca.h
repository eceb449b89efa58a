#pragma once
// One reading of the shop's scale with the stored scale settings (TL_): the port opened, the
// weight read in the configured protocol and the port closed again. Failures to open or close the
// port are told to the user; the weight comes back as text.

#include <QString>

// The weight text of one reading: the P05 weight as the scale sent it, or the P05B net weight
// (characters 1-7 of the library's buffer, trimmed); "ERRO" when the port did not open, "Erro!"
// when the scale gave no valid weight.
QString LePesoBalanca();

// The weight of a text of LePesoBalanca in kilograms: its digits read as grams (a five-digit P05
// weight "01250" is 1,250; a six-digit P05B one "001250" too). Below 1 kg the grams must reach
// `pesoMinimo`, else 0. No weight in the text (a failed reading, an empty scale "00000") gives 0,
// which the sale refuses as a quantity.
double PesoEmQuilos(const QString& textoPeso, int pesoMinimo);
