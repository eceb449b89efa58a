#pragma once
// The question box behind Pergunta: a message and up to five buttons; Esc or F9 close it with 0.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class TformgePergunta : public QDialog {
    Q_OBJECT
public:
    TformgePergunta(QWidget* owner, const QString& titulo, const QString& mensagem, const QStringList& legendas,
                    int foco, bool negrito);

    QLabel* lblMensagem;
    QPushButton* btn1;
    QPushButton* btn2;
    QPushButton* btn3;
    QPushButton* btn4;
    QPushButton* btn5;

    // The button pressed (1-5), 0 when closed without one.
    int Resposta() const { return m_resposta; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_resposta = 0;
};
