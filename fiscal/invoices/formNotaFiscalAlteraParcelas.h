#pragma once
// "Parcelas da Nota": the due dates and values of an invoice's instalments edited in place, while
// the note is being changed. A value changed so that the instalments no longer add up to the
// note's total asks where the difference goes (the accounts module's rule); paid instalments are
// not changed; a due date before the emission date, or an emptied document, gets its previous
// value back.

#include <QDialog>

class DBGrid;
class DataSet;
class QLabel;
class QPushButton;

class TformNotaFiscalAlteraParcelas : public QDialog {
    Q_OBJECT
public:
    // `idMovimento`: the note; `totalNota`: its VALORNOTA, the reference of the instalment rule.
    TformNotaFiscalAlteraParcelas(QWidget* owner, int idMovimento, double totalNota);
    ~TformNotaFiscalAlteraParcelas() override;

    DBGrid* dbgParcelas;
    QLabel* lblTotal;     // "Total: R$ 100,00"
    QLabel* lblTotalNF;   // "Total NF: R$ 100,00"
    QPushButton* btnAlterar;
    QPushButton* btnFechar;

    void btnAlterarClick();
    void AtualizaTotal();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    DataSet& parcelas() const;
    void selecaoDeLinha();
    double m_totalNota = 0;
};
