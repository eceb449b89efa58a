#pragma once
// "Configuração de Boleta": eight bank buttons. In settings mode a button opens the parameters of
// that bank's slip sector; in choose mode (the bank-choice mark set to 999999 before opening) it
// writes the bank's number (1 Caixa, 2 Brasil, 3 Bradesco ... 8 Sicoob/Outros) into the mark and
// closes.

#include <QDialog>

class QPushButton;

class TformContaConfiguraBoleta : public QDialog {
    Q_OBJECT
public:
    explicit TformContaConfiguraBoleta(QWidget* owner = nullptr);

    // The bank-choice mark shared by the callers (999999: choose).
    static int MarcaBanco;
    static constexpr int Escolher = 999999;

    QPushButton* btn1;      // Brasil
    QPushButton* btn2;      // Caixa E.Federal
    QPushButton* btn3;      // Bradesco
    QPushButton* btn4;      // Itaú
    QPushButton* Button1;   // Unibanco
    QPushButton* Button2;   // Santander
    QPushButton* Button3;   // Unicred
    QPushButton* Button4;   // Sicoob ou outros bcos usando Fis

    // Opens the chooser in choose mode and returns the bank's number, 0 when none was chosen
    // (the mark is put back to 0).
    static int EscolheBanco(QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void clique(int numero, const QString& setor, const QString& legenda);
};
