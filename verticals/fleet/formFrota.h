#pragma once
// "Controle de Frota": the business's own vehicles with their cost per kilometre, and per vehicle
// its fuel fill-ups and maintenance jobs with their running totals.

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformFrota : public QDialog {
    Q_OBJECT
public:
    explicit TformFrota(QWidget* owner = nullptr);

    QLineEdit *edtPlaca, *edtMarca, *edtModelo, *edtCustoKm;
    QPushButton *btnSalvar, *btnCancelar;
    QTableWidget* dbgVeiculos;
    // " Abastecimento "
    QGroupBox* gbAbastecimento;
    QLabel* lblVeiculoAbast;
    QTableWidget* dbgAbastecimentos;
    QDateEdit* dtAbastecimento;
    QLineEdit *edtFornecedorAbast, *edtKmAbast, *edtLitros, *edtValorAbast, *edtNfAbast, *edtTotalAbast;
    // " Manutenção "
    QGroupBox* gbManutencao;
    QLabel* lblVeiculoManut;
    QTableWidget* dbgManutencoes;
    QDateEdit* dtManutencao;
    QLineEdit *edtFornecedorManut, *edtKmManut, *edtValorManut, *edtNfManut, *edtTotalManut;

private:
    void carregaVeiculos();
    void novoVeiculo();
    void editaVeiculo();
    void salvaVeiculo();
    void abreAbastecimentos();
    void carregaAbastecimentos(bool total);
    void salvaAbastecimento();
    void abreManutencoes();
    void carregaManutencoes(bool total);
    void salvaManutencao();
    QString tituloVeiculo() const;
    int m_veiculo = 0;        // the vehicle being changed (0 new)
    int m_veiculoPainel = 0;  // the vehicle of the open panels
    int m_abastecimento = 0, m_manutencao = 0;
};
