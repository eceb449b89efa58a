#pragma once
// "Conferência": the check-out of a sale note's goods by barcode. Each code read counts one unit
// on its row; Enter on a row marks it complete (or unmarks it); "&Confirmar" (and Esc) asks, then
// stamps every line of the complete rows with the employee of the password.

#include "sales/ConferenciaNota.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformVendaConferencia : public QDialog {
    Q_OBJECT
public:
    TformVendaConferencia(QWidget* owner, int idMovimento, int idFuncionario, const QString& apelido);
    // Lines stamped by the confirmation (0 when none).
    int conferidas() const { return m_conferidas; }

    QDateEdit* dtCompra;
    QPushButton* btnFiltrar;
    QLabel* lCodigo;               // "Código", or "Cód.Alternativo" (Space in the code)
    QLineEdit* edtCodigo;
    QLabel* lProduto;
    QComboBox* dblkcbProduto;      // the product by its description (hidden with VE_GRADE_ALFA)
    QPushButton* btnLocalizar;
    QTableWidget* dbgProdutos;
    QPushButton* btnConfirmar;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void carrega();
    void mostra();
    void localiza();
    void buscaDescricao();
    void limpaProduto();
    void confirma();

    int m_idMovimento;
    int m_idFuncionario;
    QList<LinhaConferencia> m_lista;
    int m_conferidas = 0;
    bool m_gradeAlfa = false;
    int m_produtoDescricao = 0;   // the product chosen by its description (0: none)
};

// The sale note's "Conferência": the right asked with a password, then the check-out. Installed as
// the note's check-out hook.
void ConfereNota(int idMovimento);
