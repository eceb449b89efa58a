#pragma once
// "Lançamentos do Caixa": a movement typed by hand in the cash book — an entry or exit of money,
// a transfer between two accounts, a withdrawal from a bank or a deposit into one — with its
// counterpart in the destination account, its cheque and its one-row split.

#include "finance/LivroCaixa.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The dairy's payment of one supplier, as its closing detail last showed it: the account named
// "LAT" pays it from the cash book. Installed by the dairy module; none while it has no row.
struct PagamentoLeite {
    Currency total;
    QString fornecedor;
};
void DefinePagamentoLeite(std::function<std::optional<PagamentoLeite>()> atual);

class TformCaixaLancamento : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaLancamento(QWidget* owner = nullptr);
    ~TformCaixaLancamento() override;

    // Given by the cash book.
    int IdMovimento = 0;   // the movement to change; 0 for a new one
    int CodCaixa = 0;
    QString NomeCaixa;
    int TipoCaixa = 0;
    int DiasAnterior = 999, DiasPosterior = 999;
    int IdFuncionario = 0;
    // What was written (id 0 when nothing).
    LancamentoGravado Gravado;

    QComboBox* cbTipo;
    QLineEdit *eHistorico, *eDocumento, *eValor, *eNumeroCheque;
    QDateEdit* eData;
    QComboBox *cbForma, *cbOrigem, *cbDestino, *cbPlanoConta, *cbCentroCusto, *cbFluxoCaixa;
    QLabel* lFluxoCaixa;
    QCheckBox* chkSemPlano;
    // Beside each list: its register (F10 in the list does the same).
    QPushButton *sbForma, *sbPlanoConta, *sbCentroCusto, *sbFluxoCaixa;
    // Widens the plan list to every active analytic account.
    QPushButton* btnTodasContas;
    QPushButton *btnSalvar, *btnCancelar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void reject() override;

private:
    void prepara();
    void carregaMovimento();
    void tipoMudou();
    void formaMudou();
    void confereHistorico();
    void salva();
    void preenchePlanos();
    void todasContas();
    void preencheFormas();
    void abreRegistro(QComboBox* lista);
    void pagamentoLeite(bool novo);

    bool m_preparada = false;
    bool m_codigoSequencial = false;
    bool m_fechando = false;
    int m_idParceiro = 0;
    int m_idCheque = 0;
};
