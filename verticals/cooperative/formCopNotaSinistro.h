#pragma once
// "Cadastro de Notas Fiscais" of a claim: its expense invoices with their total, and the invoice
// window with the payables the invoice created (free id "IDNF:").

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TformCopNotasSinistro : public QDialog {
    Q_OBJECT
public:
    TformCopNotasSinistro(QWidget* owner, int numSinistro);

    QTableWidget* grdNotas;
    QLabel* lblTotal;
    QPushButton *btnNovo, *btnAlterar, *btnExcluir, *btnFechar;

    void Atualiza(int posicionaEm = 0);

private:
    void edita(int idNota);
    int m_numero = 0;
    QList<int> m_ids;
};

class TformCopSinistroNF : public QDialog {
    Q_OBJECT
public:
    // idNota 0: a new invoice of the claim numSinistro.
    TformCopSinistroNF(QWidget* owner, int idNota, int numSinistro);

    QComboBox* cbFornecedor;
    QDateEdit* dtData;
    QLineEdit *edtNumero, *edtSerie, *edtValor;
    QPlainTextEdit* edtObservacao;
    QTableWidget* grdContas;
    QPushButton *btnSalvar, *btnCancelar;

    int idNota() const { return m_id; }
    void btnSalvarClick();

private:
    void mostraContas();
    int m_id = 0;
    int m_numero = 0;
};
