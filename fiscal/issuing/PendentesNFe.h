#pragma once
// The main window's panel of NF-e / NFC-e pending transmission (generated offline, or kept by the
// monitor in its Logs folder): the list refreshed and shown when it has rows, hidden otherwise, and
// the re-send of the selected note through "NFe.EnviarNFe" (fixed monitor folder).

#include <QString>

// Reopens the pending list and shows or hides the main window's panel; true when documents wait.
bool AtualizaPainelPendentes();

// Sends a pending note's stored XML again. An answer with status 100, 104 or 204 stores the key and
// file, marks the note authorised ("A") and clears the contingency mark; returns the status line
// shown to the user.
QString ReenviaPendente(int idMovimento);
