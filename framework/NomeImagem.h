#pragma once
// Pictures kept as files in a configured folder, one row per picture in a list (product photos,
// customer documents, vehicle and claim pictures): the name a new picture gets there.

#include <QString>

// The first name of the sequence 1 to 100 not yet in `pasta`: prefix, the owner formatted
// "000000", "-", the sequence "000" and the last four characters of the chosen file's name (its
// extension with the dot for a three-letter one; never a folder separator). Empty when all 100
// exist.
QString NomeLivreImagem(const QString& pasta, const QString& prefixo, int dono, const QString& arquivoEscolhido);
