#pragma once
// Printer ports as the program names them ("LPT1", "COM1", "PRN", a shared printer
// "\\servidor\impressora") mapped onto this machine. Each port goes where the installation says
// (registry key "SOFTWARE\Corvane Software\Balcora\Portas", value = the port's name):
//   - a device or file path ("/dev/usb/lp0", "/var/spool/balcora/lpt1.prn"): bytes are appended;
//   - "cups:<queue>": the bytes go raw to that CUPS queue through `lp` (no shell involved).
// A port nobody configured writes to the file "portas/<PORT>.prn" under the data root, so a print
// is never lost. Any other name is a file path ("C:\REL.TXT"), mapped by Caminhos and replaced.
#include <QByteArray>
#include <QString>

namespace Portas {

// True for LPT1-9, COM1-9, PRN and "\\host\share" names (any letter case, an optional ":").
bool ehPorta(const QString& nome);

// The port's name as configured ("lpt1:" → "LPT1"; shared printers keep their text).
QString normaliza(const QString& porta);

// Where the port's bytes go (see above). For a file name, the mapped path.
QString destino(const QString& nome);
void defineDestino(const QString& porta, const QString& destino);   // empty = the default file

// The printer's character encoding for text sent to the port (iconv name; default "CP1252",
// the Windows ANSI code page the printers were set up for).
QByteArray codificacao(const QString& porta);
void defineCodificacao(const QString& porta, const QByteArray& codificacao);

// Sends one whole job to a port or file. Files that are not ports are replaced (written to a
// temporary name and renamed); ports receive the bytes appended, as a printer takes job after job.
// Throws std::runtime_error with a Portuguese message when the port or file cannot be written.
void envia(const QString& nome, const QByteArray& bytes);

} // namespace Portas
