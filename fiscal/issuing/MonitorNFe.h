#pragma once
// The main program's side of the command monitor's folder exchange: the monitor folder (fixed, or
// one per Windows user with ES_MONITOR_USUARIO), command files written directly or through a
// scratch file copied onto the entry file (so the monitor never reads half a command), answer files
// read as INI text or as lines, and the city-code look-up. Names are Windows paths inside the
// monitor folder, mapped onto this machine by platform/windows. Files are Windows-1252 with CR LF.
// Every fixed wait goes through the wait service (Espera).

#include "platform/windows/IniTexto.h"

#include <QString>
#include <QStringList>

namespace MonitorNFe {

inline constexpr const char* PastaPadrao = "C:\\MonitorFiscalNF\\";
inline constexpr int IntervaloResposta = 9000;   // the answer timer of the issuing windows (ms)

// The monitor folder, with its final backslash: the fixed folder, or with ES_MONITOR_USUARIO the
// folder of the Windows user in "temp\USUARIOMONITOR.ini" (section Usuarios), empty when none.
QString PastaMonitor();
bool PastaPorUsuario();
// A file of the monitor folder (Windows form) and its place on this machine.
QString Caminho(const QString& nome, const QString& pasta = PastaMonitor());
QString Local(const QString& nome, const QString& pasta = PastaMonitor());

bool Existe(const QString& nome, const QString& pasta = PastaMonitor());
void Apaga(const QString& nome, const QString& pasta = PastaMonitor());

// Writes a file whole (Windows-1252, CR LF). Throws std::runtime_error on failure.
void Grava(const QString& nome, const QStringList& linhas, const QString& pasta = PastaMonitor());
// A short command written directly: a blank line, the command, a blank line.
void Comando(const QString& entrada, const QString& comando, const QString& pasta = PastaMonitor());
// The scratch file written whole and copied over the entry file.
void Entrega(const QString& rascunho, const QString& entrada, const QString& pasta = PastaMonitor());

// An answer file: INI text (sections and keys without letter case) and its lines.
IniTexto Resposta(const QString& nome, const QString& pasta = PastaMonitor());
QStringList Linhas(const QString& nome, const QString& pasta = PastaMonitor());
QString LeIni(const QString& nome, const QString& secao, const QString& chave, const QString& padrao = QString(),
              const QString& pasta = PastaMonitor());

// The IBGE code of a city through "IBGE.BuscarPorNome" (the seven characters from column 12 of the
// answer's fifth line), after a 3-second wait; empty when no answer came.
QString BuscaCodigoIbge(const QString& cidade);

// The key of an NF-e XML file name ("…\35200…-nfe.xml"); empty when the name holds none.
QString ChaveDoArquivo(const QString& caminho);

// The last batch the monitor sent ("Logs\1-env-lot.xml"): each document of the note numbered
// `numeroNota` gets its key and the file kept in the folder's Logs stored on movement `idNota`, and
// the consultation of that file is written to "ent.txt". The answer file is deleted first. Another
// workstation's document in the shared batch is left alone.
void RecarregaLote(int idNota, const QString& numeroNota, const QString& pasta = PastaMonitor());

// The justification of a cancellation, a correction text, an address: made safe for the argument
// style of their command (nothing that would close the argument list, the quotes or the line).
QString ArgumentoLivre(const QString& texto);
QString ArgumentoAspas(const QString& texto);

} // namespace MonitorNFe
