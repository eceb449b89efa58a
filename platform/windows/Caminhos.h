#pragma once
// Windows paths as the program writes them ("temp\mensagem.txt", "C:\MonitorFiscalNF\ent.txt")
// mapped onto this machine:
//  - "temp\..." is the program folder's temp/ (setting BALCORA_PASTA_PROGRAMA, default: the
//    folder of the running executable);
//  - a drive "X:\..." is the folder X/ under the data root (setting BALCORA_RAIZ, default ~/.balcora);
//  - backslashes become slashes;
//  - an existing file is found whatever the letter case of the path, as on Windows.

#include <QString>

namespace Caminhos {

QString pastaPrograma();
QString raizDados();
QString pastaTemp();               // <program folder>/temp, created when missing

// Maps a Windows-style path; relative paths are taken from the program folder.
QString mapeia(const QString& caminhoWindows);

// For tests: point the program folder and the data root somewhere else (empty = defaults again).
void definePastaPrograma(const QString& pasta);
void defineRaizDados(const QString& pasta);

} // namespace Caminhos
