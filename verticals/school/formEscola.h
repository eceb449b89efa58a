#pragma once
// The school windows of the main menu: grade entry ("Boletim"), the class diary ("Diário de
// Classe") and the receivables by class ("Relatório de Contas por Turma").

#include <QDialog>

#include <functional>

class DataSet;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

class QFormLayout;

// A step of a school window: refusals shown as they stand, database errors translated; false when
// the step did not finish.
bool PassoEscola(const std::function<void()>& passo);

// Fills a combo with the classes whose school year is `ano` ("NOME - CURSO"), a blank first item.
void PreencheTurmasDoAno(QComboBox* caixa, int ano);
// The school-year spin box and the classes of that year ("speAno", "dblTurma") as two rows of a
// form; changing the year lists its classes.
void AnoETurma(QWidget* pai, QFormLayout* f, int ano, QSpinBox*& speAno, QComboBox*& dblTurma, const QString& rotuloAno = QStringLiteral("Ano:"),
               const QString& rotuloTurma = QStringLiteral("Turma:"));

class TformEscolaBoletim : public QDialog {
    Q_OBJECT
public:
    explicit TformEscolaBoletim(QWidget* owner);

    QSpinBox* speAno;
    QComboBox *dblDivisao, *dblTurma, *dblMateria;
    QGroupBox *gbFiltro, *gbAlunos;
    QTableWidget* dbgAlunos;
    QPushButton *btnFiltrar, *btnLimpar, *btnConfirma, *btnCancela, *btnFechar;

private:
    void filtra();
    void confirma();
    void volta();
    bool conceito() const;
    QList<int> m_alunos;
};

class QPlainTextEdit;

// "Boletim" (printing): the report card of a class (or one pupil) and the individual record of a
// transferred pupil with its transfer data of the year.
class TformEscolaRelBoletim : public QDialog {
    Q_OBJECT
public:
    explicit TformEscolaRelBoletim(QWidget* owner);

    QSpinBox* speAno;
    QComboBox* dblTurma;
    QLineEdit* eCli;
    QCheckBox *chkTotalizar, *chkResultado;
    QLineEdit *edtDiasLetivos, *edtTotalHoras, *edtFrequencia, *edtAnoFicha, *edtResultadoFicha;
    QPlainTextEdit* memObservacao;
    QPushButton *btnImprimir, *btnFechar;

private:
    void achaAluno();
    void gravaTransferencia();
    void imprime();
    int m_idCliFor = 0;
};

class TformEscolaRelDiario : public QDialog {
    Q_OBJECT
public:
    explicit TformEscolaRelDiario(QWidget* owner);

    QSpinBox* speAno;
    QComboBox *dblTurma, *dblMateria, *dblFuncionario;
    QLineEdit *edtBimestre, *edtCH;
    QCheckBox *chkPresenca, *chkNotas, *chkMateria, *chkConsolidado, *chkCapa;
    QPushButton *btnRenumerar, *btnImprimir, *btnFechar;

private:
    void renumera();
    void imprime();
};

class TformContaRelRecTurma : public QDialog {
    Q_OBJECT
public:
    explicit TformContaRelRecTurma(QWidget* owner);

    QSpinBox* speAno;
    QComboBox *dblTurma, *DBlCobranca, *dblkcbTpDocumento, *dblClassificacao;
    QLineEdit* eCli;
    QRadioButton *RbAberto, *RBBaixadas;
    QCheckBox *cbJuros, *chbMudar;
    QPushButton *btnImprimir, *BtnFechar;

private:
    void imprime();
    int m_idCliFor = 0;
};
