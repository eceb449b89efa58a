#pragma once
// "FICHA DE MATRÍCULA": the pupil's enrolment sheet printed from the customer documents window
// (the pupil, the class typed, address and phone, health answers, the responsible person, both
// parents with their schooling, the personal references and the remark lines).

#include <QStringList>

namespace FichaMatricula {

// The sheet's text lines for the pupil.
QStringList Linhas(int idCliFor, const QString& classe, const QStringList& observacao);

} // namespace FichaMatricula
