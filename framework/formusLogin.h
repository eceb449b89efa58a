#pragma once
// The sign-in window: user and password, at most three attempts.

#include "framework/Usuarios.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QLabel;

class TformusLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaximoTentativas = 3;

    explicit TformusLogin(QWidget* parent = nullptr);

    QLineEdit* edtUsuario = nullptr;
    QLineEdit* edtSenha = nullptr;
    QPushButton* btnEntrar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QLabel* lblAviso = nullptr;

    void btnEntrarClick();
    int Tentativas() const { return m_tentativas; }
    // True when the last attempt used the third and it failed: the program must end.
    bool LimiteEsgotado() const { return m_esgotado; }
    const std::optional<UsuarioAutenticado>& Usuario() const { return m_usuario; }

private:
    int m_tentativas = 0;
    bool m_esgotado = false;
    std::optional<UsuarioAutenticado> m_usuario;
};

// The first start of a new database: asks for the first administrator's login and password.
class TformusPrimeiroAcesso : public QDialog {
    Q_OBJECT
public:
    explicit TformusPrimeiroAcesso(QWidget* parent = nullptr);

    QLineEdit* edtUsuario = nullptr;
    QLineEdit* edtNome = nullptr;
    QLineEdit* edtSenha = nullptr;
    QLineEdit* edtConfirma = nullptr;
    QPushButton* btnGravar = nullptr;

    void btnGravarClick();
};
