/*
 * Two dialogs that let someone into the system: the login, and the form that creates the first
 * administrator. In the login, btnEntrarClick checks for an empty name and then for a waiting
 * period, and only after that counts an attempt and authenticates; success starts the session and
 * accepts, while reaching the limit rejects. The first-access form hands its fields to
 * CriaPrimeiroAdministrador and stays open until that succeeds or the operator cancels.
 */
#include "framework/formusLogin.h"

#include "framework/TentativasAcesso.h"
#include "platform/ui/Dialogos.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformusLogin::TformusLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formusLogin"));
    setWindowTitle(QStringLiteral("Acesso ao Sistema"));
    setMinimumWidth(360);   // the caption shows whole in the title bar
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtUsuario = new QLineEdit(this);
    edtUsuario->setMaxLength(20);
    edtSenha = new QLineEdit(this);
    edtSenha->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Usuário:"), edtUsuario);
    form->addRow(QStringLiteral("&Senha:"), edtSenha);
    layout->addLayout(form);
    lblAviso = new QLabel(this);
    layout->addWidget(lblAviso);
    auto* botoes = new QDialogButtonBox(this);
    btnEntrar = botoes->addButton(QStringLiteral("&Entrar"), QDialogButtonBox::AcceptRole);
    btnCancelar = botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    btnEntrar->setDefault(true);
    layout->addWidget(botoes);
    // Wired to the click and not to the box's accepted signal, so the dialog closes as accepted
    // only when btnEntrarClick decides so.
    connect(btnEntrar, &QPushButton::clicked, this, &TformusLogin::btnEntrarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformusLogin::btnEntrarClick()
{
    // Once the limit has been reached, further clicks do nothing.
    if (m_esgotado) return;
    if (edtUsuario->text().trimmed().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Informe o usuário!"));
        edtUsuario->setFocus();
        return;
    }
    // Stands before the counter, so an attempt refused for waiting does not use up one of this
    // window's attempts, and the password is not even checked.
    if (const int espera = TentativasAcesso::EsperaRestante(edtUsuario->text()); espera > 0) {
        edtSenha->clear();
        Dialogos::MostraAviso(TentativasAcesso::MensagemEspera(espera));
        edtSenha->setFocus();
        return;
    }
    ++m_tentativas;
    m_usuario = AutenticaUsuario(edtUsuario->text(), edtSenha->text());
    if (m_usuario) {
        // The session is started before accept(), so it is already in place when the caller sees
        // the dialog end.
        IniciaSessao(*m_usuario);
        accept();
        return;
    }
    edtSenha->clear();
    if (m_tentativas >= MaximoTentativas) {
        // Set before the message and reject(), so that the guard at the top already holds while
        // the window is closing. The failure that brings m_tentativas up to MaximoTentativas is
        // the one that closes it.
        m_esgotado = true;
        Dialogos::MostraErro(QStringLiteral("Limite de tentativas expirado!"));
        reject();
        return;
    }
    Dialogos::MostraAviso(QStringLiteral("Usuário ou senha inválidos!"));
    lblAviso->setText(QStringLiteral("Tentativa %1 de %2").arg(m_tentativas).arg(MaximoTentativas));
    edtSenha->setFocus();
}

TformusPrimeiroAcesso::TformusPrimeiroAcesso(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formusPrimeiroAcesso"));
    setWindowTitle(QStringLiteral("Primeiro acesso - Administrador do sistema"));
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Este banco de dados ainda não tem usuários.\n"
                                                "Cadastre o administrador do sistema:"),
                                 this));
    auto* form = new QFormLayout;
    edtUsuario = new QLineEdit(this);
    edtUsuario->setMaxLength(20);
    edtNome = new QLineEdit(this);
    edtNome->setMaxLength(60);
    edtSenha = new QLineEdit(this);
    edtSenha->setEchoMode(QLineEdit::Password);
    edtConfirma = new QLineEdit(this);
    edtConfirma->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Usuário:"), edtUsuario);
    form->addRow(QStringLiteral("&Nome:"), edtNome);
    form->addRow(QStringLiteral("&Senha:"), edtSenha);
    form->addRow(QStringLiteral("C&onfirme a senha:"), edtConfirma);
    layout->addLayout(form);
    auto* botoes = new QDialogButtonBox(this);
    btnGravar = botoes->addButton(QStringLiteral("&Gravar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);
    // As in the login, the button goes to its own handler, so a failed check leaves the window
    // open with the fields still filled.
    connect(btnGravar, &QPushButton::clicked, this, &TformusPrimeiroAcesso::btnGravarClick);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TformusPrimeiroAcesso::btnGravarClick()
{
    if (edtSenha->text() != edtConfirma->text()) {
        Dialogos::MostraAviso(QStringLiteral("A confirmação não confere com a senha!"));
        return;
    }
    try {
        // Refusals arrive as exceptions, whose UTF-8 text is shown to the operator. accept() is
        // reached only when the call returns normally, so an accepted dialog means the call
        // completed.
        CriaPrimeiroAdministrador(edtUsuario->text(), edtNome->text(), edtSenha->text());
    } catch (const std::exception& e) {
        Dialogos::MostraAviso(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}
