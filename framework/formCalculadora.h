#pragma once
// The main window's calculator ("Calculadora", F9 in the windows): a plain four-operation desk
// calculator with percent, sign change and corrections, typed from the keyboard or clicked.
#include <QDialog>
#include <QString>

class QLineEdit;

// The arithmetic, with no window: keys in, display text out (Brazilian format: "1.234,5").
class Calculadora {
public:
    // One key: '0'-'9', ',' or '.', '+', '-', '*', '/', '=', '%', 'n' (sign), 'C' (all),
    // 'E' (entry), 'B' (last digit). Other keys are ignored.
    void tecla(QChar t);
    void teclas(const QString& sequencia) { for (QChar c : sequencia) tecla(c); }
    QString visor() const;
    bool erro() const { return m_erro; }

private:
    long double valorAtual() const;
    void aplica();
    QString m_entrada;          // digits being typed ("" = showing m_acumulado)
    long double m_acumulado = 0;
    long double m_operando = 0; // repeated "=" repeats the last operation
    QChar m_operacao;
    bool m_repetir = false;
    bool m_erro = false;
};

class TformCalculadora : public QDialog {
    Q_OBJECT
public:
    explicit TformCalculadora(QWidget* parent = nullptr);
    QLineEdit* edtVisor = nullptr;
    Calculadora calculadora;
    void pressiona(QChar tecla);

protected:
    void keyPressEvent(QKeyEvent* evento) override;
};

// F9 anywhere in `janela` opens the calculator over it (modal windows do not see the main window's F9).
void LigaCalculadora(QWidget* janela);
