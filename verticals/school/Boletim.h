#pragma once
// Grades per class, subject and division (bimester) and the two documents made of them: the report
// card (four bimester grades worth 20, 20, 30 and 30 points, a yearly total below 60 fails the
// subject unless it is graded by concept and has "O" or "B" in the fourth bimester) and the
// individual record printed at a transfer (absences and workload as hours of 50-minute lessons).

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace Boletim {

// --- grade entry -------------------------------------------------------------------------------

struct Nota {
    int idCliFor = 0;
    QString nome;
    std::optional<double> nota, falta;
    QString conceito;
};
// The class's pupils who have not left (deleted enrolments left out) in roll-number then name
// order, with their grade of the subject and division when there is one.
QList<Nota> ListaNotas(int codTurma, int codMateria, int codDivisao);
// Writes every row's grade (an empty number as 0), inserting the missing ones; one transaction.
void GravaNotas(int codTurma, int codMateria, int codDivisao, const QList<Nota>& notas);

// --- report card and individual record ----------------------------------------------------------

// A row of the grades of one class (and pupil), as the source statement gives them.
struct Fonte {
    QString nome;
    int idCliFor = 0;
    int codMateria = 0;        // 1..8
    QString materia;
    int codDivisao = 0;        // 1..4
    std::optional<double> nota, falta;
    QString conceito;
    std::optional<double> pontoMinimo;
    QString numerico;          // "N": graded by concept
    QString turma;
};
// The class's grades (and only the pupil's when idCliFor > 0), report-card subjects only, by
// pupil name, subject and division.
QList<Fonte> LeFonte(int codTurma, int idCliFor = 0);

// Lessons of the class's subject per bimester (0 when none is filled in).
using Aulas = std::array<int, 4>;
Aulas AulasDaMateria(int codTurma, int codMateria);

struct Linha {
    QString aluno, serie;
    std::array<QString, 8> materia, nota, falta, faltaH, ch;
    std::array<std::array<QString, 4>, 8> notaBim, faltaBim;
    QString resultado;   // "APROVADO" or "REPROVADO"
};
// The rows of the report card (ficha = false) or of the individual record (ficha = true), one per
// pupil; `aulas(codMateria)` gives the lessons of a subject. A cell beginning with "*" is printed
// in red.
QList<Linha> Monta(const QList<Fonte>& fonte, bool ficha, bool sairResultado, const std::function<Aulas(int)>& aulas);

// Minutes as "hh:mm" (7 absences × 50 minutes = "05:50").
QString Horas(int minutos);

} // namespace Boletim
