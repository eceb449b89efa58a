#pragma once
// Credit-bureau records (CLF_SPC): one inclusion of a customer in the credit-protection bureau,
// or its exclusion, as the shop registered it there. The rules of a record and its window "SPC",
// opened from the "&SPC" list of the Cobrança menu and from the accounts browser when a customer
// in the bureau pays off.

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

namespace ComponentesCobranca {
class CampoCliente;
}

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace RegistroSPC {

struct Registro {
    int codigo = 0;              // 0: new
    int idCliFor = 0;
    QString incexc = QStringLiteral("I"), comfia = QStringLiteral("C"), praca = QStringLiteral("S"), imprimir = QStringLiteral("S");
    QString destino, protocolo;
    QDate registro, exclusao;
    int usrInclusao = 0, usrExclusao = 0;
};
// A new inclusion of today: buyer, local market, to print.
Registro Novo();
Registro Carrega(int codigo);
// The customer's open inclusion (no exclusion date), 0 when none.
int InclusaoAberta(int idCliFor);
// The delay rule of an inclusion (CO_DIAS_SPC above 0): "Prazo para registro no SPC = n dias."
// when the customer's largest delay is below it; empty when the record may be saved.
QString RegraPrazo(const Registro& r);
// Stores the record after the rules: the delay, "Digite a Data de Exclusão!", "Na exclusão o
// número do protocolo é obrigatório!" (CO_PROT_SPC_OBRIG); the staff id goes to the inclusion
// or exclusion user. Returns the key.
int Salva(Registro& r, int idFuncionario);

} // namespace RegistroSPC

class TformCliforSPC : public QDialog {
    Q_OBJECT
public:
    TformCliforSPC(QWidget* parent, const RegistroSPC::Registro& registro, int idFuncionario);
    ~TformCliforSPC() override;

    QLineEdit *edCliente, *edInclusao, *edExclusao, *edDestino, *edProtocolo;
    QPushButton *btnBusca, *btnSalvar, *btnCancelar;
    QRadioButton *rbInclusao, *rbExclusao, *rbComprador, *rbFiador, *rbPracaSim, *rbPracaNao, *rbImprimirSim, *rbImprimirNao;

    RegistroSPC::Registro registro;
    void btnSalvarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_funcionario;
    std::unique_ptr<ComponentesCobranca::CampoCliente> m_cliente;
};
