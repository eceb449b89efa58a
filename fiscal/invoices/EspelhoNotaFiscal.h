#pragma once
// The mirror of an invoice ("Espel&ho"): a plain-text summary of its header and totals, its goods
// with their current cost and sale prices, and its instalments, reviewed before the note is
// issued. Two models (ES_MOD_ESPELHO 2: the header's first line and the goods with their other
// codes, NCM and the cost before the note, with room for a new price written by hand).

#include <QStringList>

struct EspelhoNota {
    QStringList linhas;
    // On the dot-matrix printer the goods are condensed: SI before the line `condensaAntes`, DC2
    // after the line `normalDepois` (-1: no goods).
    int condensaAntes = -1;
    int normalDepois = -1;
};

// `modelo2`: ES_MOD_ESPELHO = 2.
EspelhoNota MontaEspelhoNota(int idMovimento, bool modelo2);
