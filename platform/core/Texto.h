#pragma once
// Text routines every layer uses (printouts, bank files, fiscal files).

#include <QByteArrayView>
#include <QString>

// Two texts equal; the same kept text (its characters shared) is found equal without comparing
// them, as a layout or a list asks by the same few texts row after row.
inline bool MesmoTexto(const QString& a, const QString& b) { return a.size() == b.size() && (a.constData() == b.constData() || a == b); }

// Only the digits "0" … "9", in order.
QString SoNumeros(const QString& texto);
// The text without its leading zeros ("000" gives "").
QString RetiraZerosEsquerda(const QString& texto);
// Accented letters and "ç" become plain capitals, "º" and "ª" become ".", a-z become A-Z; every
// other character stays. The length never changes.
QString TiraAcentos(const QString& texto);

// The text as searches compare it, ignoring case and accents the way the database's
// case- and accent-insensitive names do: capitals, every accent and cedilla taken off
// ("Ávila Gonçalves" -> "AVILA GONCALVES").
QString ChaveBusca(const QString& texto);
// The same of a text given as its UTF-8 bytes, written into `chave` (its room kept from call to
// call: a register's texts read whole make no string of their own for each one).
void ChaveBusca(QByteArrayView utf8, QString& chave);
