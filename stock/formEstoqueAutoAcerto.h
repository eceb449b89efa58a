#pragma once
// "Acerto Automático do Estoque": zeroes the negative or all balances (accounting or physical) of
// every product, or makes the accounting balance equal the physical one, in one run written as
// adjustment lines with the authorising staff member.

#include <QDialog>

class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TformEstoqueAutoAcerto : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueAutoAcerto(QWidget* parent = nullptr);

    QRadioButton* rbOpcao[5] = {};
    QDateEdit* edtData = nullptr;
    QPlainTextEdit* mmProcessamento = nullptr;
    QPushButton *btnConfirmar = nullptr, *btnFechar = nullptr;

    void btnConfirmarClick();
    int OpcaoEscolhida() const;

private:
    int execucaoMercadorias(int opcao, const QString& texto);
    int execucaoGrades(int opcao, const QString& texto);
    void termina(int contador, const QString& texto, bool carimbaSaldo);
    int m_autorizou;
};
