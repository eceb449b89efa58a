#pragma once
// The small choosers of the goods line entry: the price type the session sells by ("Escolhe tipo
// de preço"), a price of the product's price list ("Preço Promocional") and a new grade for a line
// ("Grade"). Each is created, shown modally and read by its caller.

#include "platform/core/Currency.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The price type chosen for this session's sales: 0 none chosen yet, -1 the principal price
// (the product's sale price), else an EST_TIPOPRECO code. Kept until the program ends.
int& TipoPrecoEscolhido();

// A choice among the rows of a grid: "Con&firmar", Enter or a double click takes the current row
// (escolhida), "&Cancelar" closes without a choice.
class TformVendaEscolhaGrade : public QDialog {
    Q_OBJECT
public:
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    TformVendaEscolhaGrade(QWidget* owner, const char* nome, const QString& titulo, const QSize& tamanho, const char* nomeGrade,
                           const QStringList& titulos);
    QTableWidget* grade() const { return m_grade; }
    // A row of texts; cells after the first are figures, aligned right.
    void adicionaLinha(const QStringList& celulas);
    // Called with the chosen row before the dialog is accepted.
    virtual void escolhida(int linha) = 0;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void confirma();
    QTableWidget* m_grade;
};

class TformVendaEscolheTpPreco : public TformVendaEscolhaGrade {
    Q_OBJECT
public:
    explicit TformVendaEscolheTpPreco(QWidget* owner = nullptr);
    QTableWidget* dbgTipoPreco;

protected:
    void escolhida(int linha) override;

private:
    QList<int> m_codigos;
};

// The product's prices by type, with its principal (sale) price first; the chosen one is handed
// back in PrecoEscolhido.
class TformVendaEscolhePreco : public TformVendaEscolhaGrade {
    Q_OBJECT
public:
    TformVendaEscolhePreco(QWidget* owner, int idMercadoria);
    Currency PrecoEscolhido;
    QTableWidget* dbgPreco;

protected:
    void escolhida(int linha) override;

private:
    QList<Currency> m_precos;
};

// A new grade for a line: the product's active grades (every grade with EM_LIBGRADE); "Confirma"
// without one answers "Escolha a grade!". GradeEscolhida is 0 when cancelled.
class TformVendaGrade : public QDialog {
    Q_OBJECT
public:
    TformVendaGrade(QWidget* owner, int idMercadoria, const QString& codigo, const QString& gradeAtual);
    int GradeEscolhida = 0;
    QLabel* lCodigo;
    QLabel* lGradeAtual;
    QComboBox* dblGrade;
    QPushButton* btnConfirma;
    QPushButton* btnCancela;
};
