#pragma once
// The time clock ("Registro do Ponto"): a staff member identifies himself by code and password
// (or only the code when DP_PEDE_SENHA is off) or, on workstations with a fingerprint reader, by
// finger; the slot of the punch is shown and the punch is recorded at the server's minute. The
// clock shows the server's date and time.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class TformCadPonto : public QDialog {
    Q_OBJECT
public:
    // `somentePonto`: the clock-in-only start-up, where the window stays open for the next person.
    explicit TformCadPonto(QWidget* owner = nullptr, bool somentePonto = false);

    QLineEdit *edtCodigo, *edtSenha, *edtNome, *edtData, *edtHora;
    QLineEdit *edtEntrada1, *edtSaida1, *edtEntrada2, *edtSaida2;
    QLabel* imgFoto;
    QPushButton *btnConfirma, *btnCancela, *btnLeitura;
    QTimer *tmrRelogio, *tmrLeitura;

    void edtCodigoChange();
    // Leaving the code: an unknown code is refused ("Funcionário não encontrado!").
    bool edtCodigoExit();
    void edtSenhaEnter();
    void edtSenhaKeyReturn();
    // Shows the slot of the punch to come; false when the day is full (the window is reset).
    bool btnConfirmaEnter();
    void btnConfirmaClick();
    void btnCancelaClick();
    // One fingerprint identification (the reading timer starts it).
    void btnLeituraClick();
    void tmrRelogioTimer();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    int funcionario() const { return m_id; }
    void habilitaConfirma();
    bool m_somentePonto;
    bool m_biometrico;
    int m_id = 0;
    bool m_gravando = false;
};
