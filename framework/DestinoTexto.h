#pragma once
// Where the windows' text prints go: the dot-matrix printer's port "LPT1", or the file
// "C:\REL.TXT" while the main window's SQL trace panel is visible (support staff read the print
// on screen instead of wasting paper).
#include <QString>
#include <functional>

// Whether the main window's SQL panel (memo1) is visible (replaceable in tests).
extern std::function<bool()> PainelSqlVisivel;

QString DestinoImpressaoTexto();
