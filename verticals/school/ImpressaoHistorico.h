#pragma once
// The printed school history on one landscape page: the school's heading with the logo, the
// completion certificate with its three lines, the date and the signatures; the table of the
// subjects by the nine series (score, workload and absences of each) with the series' totals,
// result, minimum/days/attendance, school and city; the observation at the foot.

#include "platform/report/Definicao.h"
#include "verticals/school/Historico.h"

#include <QDate>

namespace ImpressaoHistorico {

struct Cabecalho {
    QString secretaria, diretora, portaria;   // EE_SECRETARIA, EE_DIRETORA, EE_PORTARIA1 + 2
    QString endereco, cidade;                 // the school's address and city lines
    QDate data;                               // the date line, in words
    QString logotipo;                         // a picture file, or empty
};

Relatorio::Definicao Definicao(const Historico::Folha& folha, const Cabecalho& c);

} // namespace ImpressaoHistorico
