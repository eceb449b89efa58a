#pragma once
// "Cadastro do veículo": a transport vehicle of an owner, opened from the customer register's
// vehicles tab; the trailer it pulls is one of the owner's other trailers.

#include "verticals/freight/VeiculoTransporte.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TformTraCadVeiculo : public QDialog {
    Q_OBJECT
public:
    // `codVeiculo` 0: a new vehicle of the owner.
    TformTraCadVeiculo(QWidget* owner, int idProprietario, int codVeiculo);

    // The code of the vehicle saved (0 when cancelled).
    int Gravado() const { return m_gravado; }

    QComboBox* cbCategoria;
    QComboBox* cbModelo;
    QLabel* lblMarca;
    QLineEdit* edtDtAdesao;
    QLineEdit* edtDtSaida;
    QLineEdit* edtPlaca;
    QComboBox* cbCor;
    QLineEdit* edtAnoModelo;
    QLineEdit* edtAnoFabricacao;
    QComboBox* cbCidade;
    QLabel* lblEstado;
    QLineEdit* edtRenavam;
    QLineEdit* edtChassi;
    QLabel* lblCarreta;
    QComboBox* cbCarreta;
    QLineEdit* edtRntrc;
    QPushButton* btnCategoria;
    QPushButton* btnCor;
    QPushButton* btnModelo;
    QPushButton* btnCidade;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void carregaListas();
    void habilitaCarreta();
    void salvar();

    Frete::VeiculoTransporte m_veiculo;
    int m_gravado = 0;
};
