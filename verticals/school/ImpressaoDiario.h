#pragma once
// The class diary's paper forms for one class, subject and bimester: the attendance sheet, the
// grades sheet, the taught-topics sheet, the consolidated sheet and the cover.

#include "platform/report/Definicao.h"
#include "verticals/school/Diario.h"

namespace ImpressaoDiario {

struct Cabecalho {
    QString turma, turno, materia, professor, bimestre, ch, endereco, cidade;
    int ano = 0;
    QString logotipo;   // a picture file, or empty
};

enum class Folha { Presenca, Notas, MateriaLecionada, Consolidado, Capa };

// The form of that kind; the attendance and grades sheets list `linhas` (one per roll number).
Relatorio::Definicao Definicao(Folha folha, const QList<Diario::LinhaFolha>& linhas, const Cabecalho& c);

} // namespace ImpressaoDiario
