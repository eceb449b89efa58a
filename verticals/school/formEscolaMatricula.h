#pragma once
// The register's school windows: "Gerando Contas por turma" (the pupil enrolled in a class with the
// year's receivables) and "Alterar Turma" (an enrolment's class, dates and reason for leaving).

#include "verticals/school/Matricula.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TformEscolaGerParcela : public QDialog {
    Q_OBJECT
public:
    TformEscolaGerParcela(QWidget* owner, int idCliFor);

    QSpinBox* speAno;
    QComboBox *dblTurma, *dblBanco, *cbMesMaterial, *cbMesTaxa;
    QPushButton *sbTurma, *sbBanco;   // the classes' and the collection places' registers
    QLineEdit *edtCurso, *edtValor, *edtPDesc, *edtVDesc, *edtVLiquido, *edtMatricula, *edtMaterial, *edtPriMaterial, *edtTaxa, *edtVTotal;
    QSpinBox *speVParcela, *speMParcela, *speTParcela;
    QLineEdit *edtDtInicio, *edtDtMatricula;
    QCheckBox* chkNaoGerar;
    QPushButton *btnConfirma, *btnCancela;

private:
    void escolheTurma();
    void saiValor();
    void saiPercentual();
    void saiDesconto();
    void totaliza();
    void confirma();
    Currency valorDe(QLineEdit* e) const;
    void mostra(QLineEdit* e, Currency v);
    int m_idCliFor;
};

class QTableWidget;

// "Alunos por turma": the class's pupils with their roll numbers, and their renumbering in name order.
class TformEscolaAlunosTurma : public QDialog {
    Q_OBJECT
public:
    TformEscolaAlunosTurma(QWidget* owner, int codTurma);

    QTableWidget* dbgAlunos;
    QPushButton* btnRenumerar;

private:
    void mostra();
    int m_codTurma;
};

class TformEscolaAlteraTurma : public QDialog {
    Q_OBJECT
public:
    TformEscolaAlteraTurma(QWidget* owner, int idMovimentoEscola, int idCliFor);

    QComboBox* dblTurma;
    QLineEdit *edtCurso, *edtDtMatricula, *edtDtSaida;
    QPlainTextEdit* memMotivo;
    QPushButton *btnLimpaSaida, *btnConfirma, *btnCancela;

private:
    void confirma();
    int m_idMovimento, m_idCliFor;
};
