#pragma once
// "Capturar OS": the sale documents to invoice are typed by number, their goods listed (all, or
// only those short of stock) with similar products with stock suggested for the selected one, and
// "&Capturar Mercadorias" writes them into the outgoing note being edited (CapturaOS). Given the
// number the billing queue handed over, it adds and captures that document by itself and closes
// a second later. Tag 99 tells the invoice window that goods were captured (it then stores the note).

#include "fiscal/invoices/CapturaOS.h"

#include <QDialog>

class DBGrid;
class DataSet;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TformNotaFiscalCapturar : public QDialog {
    Q_OBJECT
public:
    // `numeroFila`: the document number the billing queue handed over (empty: the user types them).
    TformNotaFiscalCapturar(QWidget* owner, NotaFiscal& nota, const QString& numeroFila = QString());
    ~TformNotaFiscalCapturar() override;

    int Tag = 0;

    QLineEdit* eNota;
    QPlainTextEdit *meCapturar, *meID;
    QPushButton *btnAdicionar, *btnRemover, *btnLimpar, *btnCapturar, *btnMostrar, *btnSugestao;
    QRadioButton *rbTodos, *rbSemSaldo;
    DBGrid *dbgItens, *dbgSugestoes;
    DataSet *cdsItens, *cdsSugestoes;
    QLineEdit *eQteCaracteres, *ePercentual;

    void btnAdicionarClick();
    void btnRemoverClick();
    void btnLimparClick();
    void btnMostrarClick();
    void btnSugestaoClick();
    void btnCapturarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostraSelecao();
    QList<int> documentos() const;
    double percentual() const;
    NotaFiscal& m_nota;
    QString m_numeroFila;
    QList<NotaFiscal::DocumentoCaptura> m_selecao;
    QList<CapturaOS::Item> m_itens;
};
