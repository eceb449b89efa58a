#pragma once
// How the printouts write numbers, documents, dates and fitted text. Money and quantities always
// use "," as decimal and "." as thousands separator, whatever the workstation's settings.

#include "fiscal/nfe/codes/DataHora.h"
#include "platform/core/Currency.h"
#include "platform/core/Texto.h"

#include <QString>
#include <QStringList>

namespace nfe::danfe {

// A number by a picture of the platform's formatter (FormataFloat): ",0.00" gives 1.234,50;
// "000,000,000" gives 000.000.001; "-,0.00" gives -2,50.
QString FormatarMascara(double valor, const QString& mascara);
QString FormatarMascara(Currency valor, const QString& mascara);
// The mask for a count of decimals: "0" for none, else ",0." and the zeros (",0.00").
QString MascaraCasas(int casas);
// Money with two decimals (",0.00").
QString FormatarValor(Currency valor);
QString FormatarValor(double valor);

// 14 digits as 99.999.999/9999-99, anything else as a CPF 999.999.999-99 (digits, left-padded).
QString FormatarCNPJouCPF(const QString& numero);
QString FormatarCNPJ(const QString& numero);
QString FormatarCPF(const QString& numero);
// CEP as 99999-999: below 5 digits padded left to 5; exactly 5 padded right to 8; otherwise left to 8.
QString FormatarCEP(const QString& cep);
QString FormatarCEP(int cep);
// Phone by its digit count: (99)9999-9999, (99)99999-9999, 9999-9999 ...; other lengths as given.
QString FormatarFone(const QString& fone);

QString FormatarData(TDateTime valor);           // dd/mm/yyyy; empty for "no date"
QString FormatarDataHora(TDateTime valor);       // dd/mm/yyyy hh:nn:ss; empty for "no date"
QString FormatarHora(TDateTime valor);           // hh:nn:ss; empty when the time part is zero

// Text tools of the receipts, widths in characters.
QStringList Quebrar(const QString& texto, int largura);   // at blanks, keeping own line breaks
QString QuebrarTexto(const QString& texto, int largura);  // the same, lines joined by CR LF
QString PadRight(const QString& texto, int n, QChar c = QLatin1Char(' '));
QString PadLeft(const QString& texto, int n, QChar c = QLatin1Char(' '));
QString PadCenter(const QString& texto, int n, QChar c = QLatin1Char(' '));
// Cuts to n characters and turns each "|" into runs of blanks so the line is exactly n wide (the
// remainder one blank each to the last separators); a text without "|" is padded on the right.
QString Espalhar(const QString& texto, int n);

} // namespace nfe::danfe
