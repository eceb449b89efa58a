#pragma once
// The pharmacy price-table import: each medicine of the table "tabela.dbf" becomes a product, or
// updates the product that carries its table code (code type 2). A new product gets its grade row,
// its barcode and table codes and its pharmacy record; an existing one only its description,
// prices and registers. A record the database refuses is undone alone and ends the run; the
// records before it stay imported (they are committed in packets, so a run cut off by a crash
// keeps every packet done and a rerun brings the rest).

#include <QString>

#include <functional>

namespace ImportacaoFarma {

struct Resultado {
    int incluidas = 0, alteradas = 0;
};

// The manufacturer of that name (blanks at the ends and letter case ignored), created with the
// next CODFABRICANTE when there is none; 0 for an empty name.
int PegaFabricante(const QString& nome);

// Imports the table of `pasta` ("tabela.dbf"); `limite` > 0 stops after that many records.
// `log` gets "Editando.: " / "Inserindo: " lines. Throws std::runtime_error with the message for
// the user (a missing file, a record the database refused).
Resultado Importa(const QString& pasta, int limite, const std::function<void(const QString&)>& log);

} // namespace ImportacaoFarma
