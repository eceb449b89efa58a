/*
 * Builds the login dialog and runs one sign-in attempt each time Enter is pressed in the password
 * box or the button is clicked. Both routes go through ExecutaAcao into Button1Click, which tests
 * for a blank login, then for a pending wait, and only then checks the password. The dialog is
 * accepted once a session has been started; the authenticated user stays in m_usuario, which the
 * caller reads through Usuario().
 */
#include "pos/formLogin.h"
#include "pos/Maiusculas.h"

#include "framework/TentativasAcesso.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace Ecf {

namespace {

bool existeLogin(const QString& login)
{
    // The argument is trimmed and upper-cased because the column is compared through UPPER: " ana"
    // and "Ana" both look for ANA.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT 1 FROM USR_FUNCIONARIO WHERE UPPER(APELIDO) = ?"),
                                 {login.trimmed().toUpper()});
    return q.next();
}

} // namespace

TformLogin::TformLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setMinimumWidth(340);
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Dados de Acesso "), this);
    auto* form = new QFormLayout(grupo);
    editUsuario = new QLineEdit(grupo);
    editUsuario->setObjectName(QStringLiteral("editUsuario"));
    editUsuario->setMaxLength(20);
    editSenha = new QLineEdit(grupo);
    editSenha->setObjectName(QStringLiteral("editSenha"));
    editSenha->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Usuário"), editUsuario);
    form->addRow(QStringLiteral("Senha"), editSenha);
    layout->addWidget(grupo);
    Button1 = new QPushButton(QStringLiteral("Entrar no sistema"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Buttons in a QDialog are auto-default unless told otherwise, and would then answer Enter
    // themselves; eventFilter decides what Enter does here.
    Button1->setAutoDefault(false);
    layout->addWidget(Button1);
    MaiusculasAoDigitar(editUsuario);
    connect(Button1, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Button1Click(); }); });
    // Must stay after the last widget is created: findChildren sees only the children that exist
    // now.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

bool TformLogin::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, e);
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (alvo == editUsuario) {
            if (!editUsuario->text().isEmpty()) editSenha->setFocus();
            // Enter is consumed even when the login is empty, so the focus simply stays where it
            // is.
            return true;
        }
        if (alvo == editSenha) {
            ExecutaAcao([this] { Button1Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TformLogin::Button1Click()
{
    const QString login = editUsuario->text();
    if (login.trimmed().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Informe o usuário!"));
        editUsuario->setFocus();
        return;
    }
    // Tested before AutenticaUsuario, so no password is checked while a wait is running.
    if (const int espera = TentativasAcesso::EsperaRestante(login); espera > 0) {
        editSenha->clear();
        Dialogos::MostraAviso(TentativasAcesso::MensagemEspera(espera));
        editSenha->setFocus();
        return;
    }
    m_usuario = AutenticaUsuario(login, editSenha->text());
    if (!m_usuario) {
        Dialogos::MostraAviso(existeLogin(login) ? QStringLiteral("Usuário e senha não confere")
                                                 : QStringLiteral("Não existe este usuário no sistema"));
        editSenha->setFocus();
        editSenha->selectAll();
        return;
    }
    // The session starts before accept(); if it throws, the dialog is not reported as accepted.
    IniciaSessao(*m_usuario);
    accept();
}

} // namespace Ecf
