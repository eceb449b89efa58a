#pragma once
// The printed report card ("Boletim", one page per pupil) and individual record ("Ficha
// Individual") of the rows Boletim::Monta makes. Cells beginning with "*" print in red.

#include "platform/report/Definicao.h"
#include "verticals/school/Boletim.h"

#include <QDate>

namespace ImpressaoBoletim {

struct Cabecalho {
    int ano = 0;                 // course line and year caption
    QString secretaria, diretora, portaria;
    QDate data;                  // the date line, in words
    QString logotipo;            // a picture file, or empty
    bool totalizar = false;      // "Totalizar Notas"
    bool sairResultado = false;  // "Sair Resultado Final"
    // The individual record: the year and result captions and the transfer data.
    QString anoFicha, resultadoFicha, observacao, diasLetivos, totalHoras, frequencia;
};

Relatorio::Definicao Definicao(const QList<Boletim::Linha>& linhas, bool ficha, const Cabecalho& c);

} // namespace ImpressaoBoletim
