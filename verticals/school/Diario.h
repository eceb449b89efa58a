#pragma once
// The class diary's roll numbers and sheet rows. Numbers stay stable through the year: a class
// printed for the first time is numbered in name order; pupils enrolled later get the numbers after
// the highest one, in enrolment order, and their enrolment date is printed after their name.

#include <QDate>
#include <QList>
#include <QString>

namespace Diario {

struct Aluno {
    int idMovimentoEscola = 0;
    int idCliFor = 0;
    QString nome;
    int numero = 0;          // 0: none yet
    bool imprimeData = false;
    QDate dtMatricula, dtSaida;
};

// The class's pupils (deleted enrolments left out) in roll-number then name order, unnumbered
// pupils last.
QList<Aluno> AlunosDaTurma(int codTurma);

// Gives roll numbers to the pupils who have none (one transaction, the class locked meanwhile so
// that two workstations printing at once do not hand out the same number); returns the pupils as
// AlunosDaTurma then reads them.
QList<Aluno> Numera(int codTurma);

// "&Renumerar Turma": every pupil's number and date mark emptied; the next print numbers the whole
// class in name order.
void LimpaNumeracao(int codTurma);

// The class's name and shift as the forms print them.
struct Turma {
    QString nome, turno;
};
Turma LeTurma(int codTurma);

struct LinhaFolha {
    int numero = 0;
    QString aluno, transferido, transferido2;
};
// The sheet rows: one per pupil, then empty numbered rows up to 40.
QList<LinhaFolha> Folha(const QList<Aluno>& alunos);

} // namespace Diario
