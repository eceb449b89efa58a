/*
 * Builds a modal password window and plugs it into the rights checks: InstalaTformusSenha
 * registers a callback that opens a fresh window for each request and returns the typed text, or
 * nullopt when the window was not accepted.
 */
#include "framework/formusSenha.h"

#include "framework/Acesso.h"
#include "platform/ui/Dialogos.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TformusSenha::TformusSenha(QWidget* owner, const QString& titulo) : QDialog(owner)
{
    setObjectName(QStringLiteral("formusSenha"));
    setWindowTitle(titulo);
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    lblSenha = new QLabel(QStringLiteral("Senha:"), this);
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    campos->addRow(lblSenha, edtSenha);
    layout->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in the password field presses this button.
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    edtSenha->setFocus();
}

void InstalaTformusSenha()
{
    DefinePromptSenha([](const QString& titulo) -> std::optional<QString> {
        // The window lives on the stack and owns its widgets, so the text must be taken before it
        // goes out of scope. OK on an empty field gives an empty string, which differs from
        // nullopt.
        TformusSenha janela(nullptr, titulo);
        if (Dialogos::Modal(janela) != QDialog::Accepted) return std::nullopt;
        return janela.Senha();
    });
}
