#pragma once
// The password prompt of the rights checks (TemAcesso, PedeSenha): one masked field, OK and Cancel.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TformusSenha : public QDialog {
    Q_OBJECT
public:
    TformusSenha(QWidget* owner, const QString& titulo);

    QLabel* lblSenha;
    QLineEdit* edtSenha;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

    QString Senha() const { return edtSenha->text(); }
};

// Makes TformusSenha the prompt the rights checks show (program start-up).
void InstalaTformusSenha();
