#pragma once
// "Declaração/Ficha de Matrícula": a school's declarations for a student (enrolled, concluded,
// transfer, fees settled) and the declaration of settled fees with the year's instalments.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QComboBox;
class QWidget;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace DeclaracaoEscolar {

enum Tipo { Matriculado = 0, Concluiu = 1, Transferencia = 2, FichaMatricula = 3, QuitouMensalidades = 4, Quitacao = 5 };

struct Aluno {
    QString nome, naturalidade, pai, mae;
    QDate nascimento;
};

struct Opcoes {
    int tipo = Matriculado;
    QString serie;          // "Ano Ens.Fundamental"
    QString ano;            // "Ano "
    QString tendoSido;
    bool infantil = false;  // "Educação Infantil" instead of "Ensino Fundamental"
    QStringList observacao;
    QDate data;
    QString cidade;         // the company's city
};

// The declaration's text as the memo holds it (paragraphs wrapped at 65 columns, "#" marking
// indentation).
QStringList Texto(const Aluno& aluno, const Opcoes& opcoes);
// The printed lines: longer than 51 characters justified to 65, "#" as blanks, each followed by
// an empty line.
QStringList LinhasImpressas(const QStringList& texto);

struct Conta {
    QDate vencimento;
    Currency valor;
    QDate pagamento;
    Currency pago;
};
// The settled-fees table: at most 14 rows of the year's accounts (empty rows dashed), and the
// totals over all of them.
struct Quitacoes {
    QStringList linhas;
    QString totalDevido, totalPago;
};
Quitacoes TabelaQuitacao(const QList<Conta>& contasDoAno);

// The student's latest course, read by the school module ("" while none is installed).
std::function<QString(int idCliFor)>& CursoAtual();
// The enrolment sheet, printed by the school module (its courses, classes and levels): the
// student, the class typed and the remark lines.
std::function<void(QWidget* pai, int idCliFor, const QString& classe, const QStringList& observacao)>& FichaDeMatricula();

} // namespace DeclaracaoEscolar

class TformCliforDeclaracao : public QDialog {
    Q_OBJECT
public:
    TformCliforDeclaracao(QWidget* parent, int idCliFor, int tipoInicial = DeclaracaoEscolar::Matriculado);

    QComboBox *cbTipo, *cbNivel;
    QLineEdit *edtSerie, *edtAno, *edtTendoSido, *edtClasse;
    QDateEdit* edtData;
    QPlainTextEdit* memObservacao;
    QPushButton *btnImprimir, *btnFechar;

    void cbTipoChange();
    void btnImprimirClick();

private:
    int m_id;
};
