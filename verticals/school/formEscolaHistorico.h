#pragma once
// "Histórico Escolar": a pupil's history per series and model — school, year, school days,
// minimum, result and the subjects' scores, workload and absences — and its print with the
// completion certificate.

#include "verticals/school/Historico.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableWidget;

class TformEscolaHistorico : public QDialog {
    Q_OBJECT
public:
    explicit TformEscolaHistorico(QWidget* owner);

    QLineEdit* eCli;
    QPushButton *btnMostrar, *btnAlterar, *btnSalvar, *btnCancelar, *btnHistorico, *btnFechar;
    QRadioButton *rbModelo1, *rbModelo2;
    QTabBar* tabSeries;
    QComboBox* dblEscola;
    QLineEdit *edtNomeSerie, *edtAno, *edtDiasLetivos, *edtMinimo, *edtSituacao;
    QTableWidget* dbgMaterias;
    QPlainTextEdit* memObservacao;

private:
    void mostra();
    void carrega();
    void editando(bool sim);
    void salva();
    void imprime();
    int modelo() const;
    int serieAtual() const;
    int m_idCliFor = 0;
    Historico::Serie m_serie;
};
