#pragma once
// A small trading company's month for the SPED writers: registration data, two participants,
// three items, a handful of notes with items and totals, a coupon-printer day, a telecom bill,
// a freight document, the ICMS assessment and an inventory.

#include "fiscal/files/sped/FisSPEDFiscal.h"
#include "fiscal/files/sped/FisSPEDPisCofins.h"

#include <QStringList>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace EmpresaPequena {

// Fills every block of the ICMS/IPI writer for the period already set on it; `codVer` as "010".
// `aposBloco0` runs once block 0 is filled, before the first slice of block C is written.
void preencheFiscal(Sped::TFisSPEDFiscal& sped, const QString& codVer,
                    const std::function<void(Sped::TFisSPEDFiscal&)>& aposBloco0 = {});

// Fills the PIS/COFINS writer for the period already set on it: blocks 0, A, C, D, F, M always;
// with `comBlocoI` the establishment also has financial operations (block I); with `com0145` block 0
// carries the gross-revenue breakdown that makes block P part of the file.
// `aposBloco0` runs once block 0 is filled, before anything is written.
void preencheContribuicoes(Sped::EPC::TFisSPEDPisCofins& sped, const QString& codVer, bool comBlocoI, bool com0145,
                           const std::function<void(Sped::EPC::TFisSPEDPisCofins&)>& aposBloco0 = {});

// Reads a written file back (Windows-1252) as its lines without the CR LF.
QStringList lerLinhas(const QString& caminho);
// The blocks of a file in the order their lines come ("0CDEH19").
QString ordemDosBlocos(const QStringList& linhas);
// The lines of one register ("C100").
QStringList linhasDo(const QStringList& linhas, const QString& reg);

// Structure of a SPED file: every line "|REG|...|", block order, x990, 9900, 9990 and 9999 equal to
// what is in the file. Returns an empty text when all holds, else what is wrong.
QString confereEstrutura(const QStringList& linhas);

} // namespace EmpresaPequena
