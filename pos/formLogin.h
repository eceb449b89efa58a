#pragma once
// The point-of-sale login ("Login"): the operator's login and password, checked as the main
// program checks them (salted hashes, growing waits after repeated failures).

#include "framework/Usuarios.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace Ecf {

class TformLogin : public QDialog {
    Q_OBJECT
public:
    explicit TformLogin(QWidget* parent = nullptr);

    QLineEdit* editUsuario = nullptr;
    QLineEdit* editSenha = nullptr;
    QPushButton* Button1 = nullptr;

    void Button1Click();
    const std::optional<UsuarioAutenticado>& Usuario() const { return m_usuario; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    std::optional<UsuarioAutenticado> m_usuario;
};

} // namespace Ecf
