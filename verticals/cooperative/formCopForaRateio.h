#pragma once
// "Veículos fora rateio": the vehicles taken out of the apportionments (or put back), taking out a
// member's vehicles or a plate and putting the chosen ones back, in the name of the employee who
// authorised the window.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformCopForaRateio : public QDialog {
    Q_OBJECT
public:
    TformCopForaRateio(QWidget* owner, int idFuncionario);

    QComboBox* cbSituacao;
    QTableWidget* grdRegistros;
    QPushButton *btnInativar, *btnReativar, *btnFechar;
    QGroupBox* gbInativar;
    QComboBox* cbCliente;
    QLineEdit* edtPlaca;
    QPushButton *btnConfirmar, *btnFechaBox;

    void Atualiza();
    void btnConfirmarClick();
    void btnReativarClick();

    // The menu's entry: the right must ask for the authorising employee's password.
    static void AbrePeloMenu(QWidget* owner);

private:
    int m_funcionario = 0;
    QList<int> m_veiculos;
};
