#pragma once
// The school registers: courses, schools, faculties, classes, parents' schooling levels, races,
// subjects, series, divisions of the school year and the lessons per bimester. Each applies every
// post and delete at once; a new row's key is drawn from its counter.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmESC : public QObject {
    Q_OBJECT
public:
    explicit TdmESC(QObject* parent = nullptr);
    ~TdmESC() override;

    DataSet* cdsCurso;        // ESC_CURSO
    DataSet* cdsEscola;       // ESC_ESCOLA
    DataSet* cdsFaculdade;    // ESC_FACULDADE
    DataSet* cdsTurma;        // ESC_TURMA
    DataSet* cdsGrau;         // ESC_GRAU
    DataSet* cdsRaca;         // ESC_RACA
    DataSet* cdsMateria;      // ESC_MATERIA (a new subject is ordered by its code)
    DataSet* cdsSerie;        // ESC_SERIE
    DataSet* cdsDivisao;      // ESC_DIVISAO (keys from the counter "CODBIMESTRE")
    DataSet* cdsDiasLetivos;  // ESC_DIASLETIVOS of the class chosen (DiasLetivosDaTurma)

    // The registers' column titles (again after a dataset was reopened).
    void RotulaColunas(DataSet* ds);
    // Opens the lessons per bimester of a class; new rows take that class.
    void DiasLetivosDaTurma(int codTurma);
};

extern TdmESC* dmESC;
