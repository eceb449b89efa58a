#pragma once
// "Movimento da Mercadoria": the stock card of one product, every line that counts in its balance
// in date order with the running balance, the opening balance of a period, totals of entries,
// exits, returns and adjustments, type filters and the list by grade.

#include "platform/data/DataSet.h"

#include <QDialog>
#include <QHash>

class DBGrid;
class QLineEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TformEstoqueMovimento : public QDialog {
    Q_OBJECT
public:
    TformEstoqueMovimento(QWidget* parent, int idMercadoria);
    ~TformEstoqueMovimento() override;

    int IdMercadoria;
    double SaldoAnterior = 0;
    bool MostraPreco = true;   // the unit price column (the caller lets the user see prices)

    DataSet* cdsCardex;        // general list
    DataSet* cdsCardexGrade;   // list by grade
    DBGrid* dbgMovimento = nullptr;
    QLineEdit *edtDtIni = nullptr, *edtDtFim = nullptr, *edtSaldoAnterior = nullptr;
    QLabel *lblEntrada = nullptr, *lblSaida = nullptr, *lblDevolucao = nullptr, *lblAcerto = nullptr;
    QRadioButton *rbEntrada = nullptr, *rbSaida = nullptr, *rbTudo = nullptr, *rbEntradaDev = nullptr, *rbSaidaDev = nullptr,
                 *rbCondicional = nullptr;
    QPushButton *btnFiltrar = nullptr, *btnCancelar = nullptr, *btnMovimento = nullptr, *btnFechar = nullptr;

    void btnFiltrarClick();
    void btnCancelarClick();
    void btnMovimentoClick();
    void CalculaTotais();
    DataSet* atual() const { return m_grade ? cdsCardexGrade : cdsCardex; }

private:
    void abre(DataSet* ds);
    void calculaSaldos();
    void configuraColunas(DataSet* ds);
    bool m_grade = false;
    QHash<int, double> m_saldos;   // running balance per line id over the rows shown
};
