#pragma once
// The main window's goods clipboard: products with a quantity and a unit value that one window
// leaves (the used goods of an invoice that could not be issued) for another to bring into a note
// (the goods of an incoming invoice). Kept in the file "cdsMerc.xml" of the program folder, so it
// outlives the window that filled it and a restart of the program on this workstation.

#include <QList>

namespace AreaTransferenciaMercadorias {

struct Linha {
    int idMercadoria = 0;
    double quantidade = 0;
    double valor = 0;
};

// The rows, in the order they were put (none when the file is missing or unreadable).
QList<Linha> Linhas();
bool Vazia();
// The clipboard replaced by these rows (an empty list empties it). Written under a temporary name
// and renamed, so a reader never meets half a list; throws when the file cannot be written.
void Grava(const QList<Linha>& linhas);
void Esvazia();

} // namespace AreaTransferenciaMercadorias
