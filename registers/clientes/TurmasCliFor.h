#pragma once
// The "Turma" page of the customer register in a school: the pupil's classes (deleted enrolments
// left out, newest class first) with the buttons that enrol him in a class with its receivables,
// change an enrolment and delete one. The school module installs the windows and the rule behind
// them.

#include <QObject>

#include <functional>

class DBGrid;
class DataSet;
class QPushButton;
class QWidget;

class TurmasCliFor : public QObject {
    Q_OBJECT
public:
    // `janela` is the register; `gravaCliente` saves the record with everything pending and leaves
    // it in edit again (false when a check or the database refused: the user was told).
    TurmasCliFor(QWidget* janela, std::function<bool()> gravaCliente);

    // Installed by the school module: the enrolment window for the pupil, the class-change window
    // for an enrolment of the pupil, and the delete of an enrolment (refused, with the message the
    // user reads, when a receivable of it is paid).
    static inline std::function<void(QWidget* pai, int idCliFor)> Matricula;
    static inline std::function<void(QWidget* pai, int idMovimentoEscola, int idCliFor)> AlteraTurma;
    static inline std::function<void(int idMovimentoEscola)> ExcluiTurma;

    QWidget* tsTurma;
    DBGrid* dbgTurma;
    DataSet* cdsCliforTurma;
    QPushButton *btnIncluiTurma, *btnAlteraTurma, *btnExcluiTurma;

    // The pupil's classes read again (none for a new record).
    void Abre(int idCliFor);
    // Puts the list on the pupil's class that starts in `ano`; false when there is none.
    bool PosicionaNoAno(int idCliFor, int ano);

private:
    void inclui();
    void altera();
    void exclui();
    QWidget* m_janela;
    std::function<bool()> m_grava;
    int m_idCliFor = 0;
};
