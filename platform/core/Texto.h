#pragma once
// Text routines every layer uses (printouts, bank files, fiscal files).

#include <QString>

// Only the digits "0" … "9", in order.
QString SoNumeros(const QString& texto);
// The text without its leading zeros ("000" gives "").
QString RetiraZerosEsquerda(const QString& texto);
// Accented letters and "ç" become plain capitals, "º" and "ª" become ".", a-z become A-Z; every
// other character stays. The length never changes.
QString TiraAcentos(const QString& texto);
