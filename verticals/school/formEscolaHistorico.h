#pragma once
// "Histórico Escolar": a pupil's history per series and model — school, year, school days,
// minimum, result and the subjects' scores, workload and absences — and its print with the
// completion certificate.

#include "verticals/school/Historico.h"

#include <QDialog>

class DelegadoEscola;
class QComboBox;
class QLabel;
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
    QPushButton *btnEscola, *btnSerie, *btnDisciplina;   // the registers, each a click away
    QRadioButton *rbModelo1, *rbModelo2;
    QTabBar* tabSeries;
    QComboBox* dblEscola;
    QLineEdit *edtNomeSerie, *edtAno, *edtDiasLetivos, *edtMinimo, *edtSituacao;
    QTableWidget* dbgMaterias;
    QPushButton *btnInsereMateria, *btnAlteraMateria, *btnExcluiMateria;
    QLabel* lblDica;
    QPlainTextEdit* memObservacao;

    // The subject line being typed is written (Enter at its last cell, another row, another
    // series, the header's change, the print or closing); false when it was refused.
    bool postaLinha();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    void insereMateria();
    void alteraMateria();
    void excluiMateria();
    void aoEnter(int linha, int coluna);
    void mostraLinhas();
    void mostra();
    // One tab per series in name order; false (and the message) when none is registered.
    bool montaAbas();
    void abreRegistro(const char* acao);
    void carrega();
    void editando(bool sim);
    void salva();
    void imprime();
    int modelo() const;
    int serieAtual() const;
    int m_idCliFor = 0;
    Historico::Serie m_serie;
    int m_linhaPendente = -1;      // the grid row typed but not written yet
    bool m_carregando = false;
    DelegadoEscola* m_delegado = nullptr;
};
