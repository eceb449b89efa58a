#pragma once
// "Movimento da Mercadoria": the stock card of one product, every line that counts in its balance
// in date order with the running balance, the opening balance of a period, totals of entries,
// exits, returns and adjustments, type filters and the list by grade.

#include "platform/data/DataSet.h"

#include <QDialog>
#include <QHash>

#include <functional>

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
    QPushButton *btnFiltrar = nullptr, *btnCancelar = nullptr, *btnMovimento = nullptr, *btnImprimir = nullptr,
                *btnFechar = nullptr;

    // The sale note window (family "3" and "5") or the invoice window opens the document of a line
    // (the note windows register themselves here).
    static inline std::function<void(QWidget* dono, int idMovimento, const QString& tipo2, const QString& tipo)>
        AbreDocumento;

    void btnFiltrarClick();
    // Title click: sorts both the list and its running balance by the column.
    void OrdenaCardex(const QString& campo);
    void btnImprimirClick();
    void VisualisarNotaClick();
    void btnCancelarClick();
    void btnMovimentoClick();
    void CalculaTotais();
    DataSet* atual() const { return m_grade ? cdsCardexGrade : cdsCardex; }

private:
    void abre(DataSet* ds);
    void calculaSaldos();
    void configuraColunas(DataSet* ds);
    QString descricao() const;
    bool m_grade = false;
    QString m_ordem = QStringLiteral("DTMOVIMENTO");
    QHash<int, double> m_saldos;   // running balance per line id over the rows shown
};
