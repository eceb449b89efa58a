/*
 * Builds a modal question box and reports the 1-based number of the button clicked. A click stores
 * its number and passes the same one to done(), so the dialog's result and Resposta() agree; Esc
 * and F9 give 0 in both.
 */
#include "platform/ui/formgePergunta.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

TformgePergunta::TformgePergunta(QWidget* owner, const QString& titulo, const QString& mensagem,
                                 const QStringList& legendas, int foco, bool negrito)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("formgePergunta"));
    setWindowTitle(titulo);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lblMensagem = new QLabel(mensagem, this);
    lblMensagem->setWordWrap(true);
    layout->addWidget(lblMensagem);
    auto* botoes = new QHBoxLayout;
    layout->addLayout(botoes);
    QPushButton** todos[] = {&btn1, &btn2, &btn3, &btn4, &btn5};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(legendas.value(i), this);
        b->setObjectName(QStringLiteral("btn%1").arg(i + 1));
        // value(i) is empty past the end of the list, so two captions leave btn3 to btn5 created
        // but hidden.
        b->setVisible(!legendas.value(i).isEmpty());
        b->setAutoDefault(false);
        QFont f = b->font();
        f.setBold(negrito || i >= 3);
        b->setFont(f);
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_resposta = i + 1;
            done(i + 1);
        });
        botoes->addWidget(b);
        *todos[i] = b;
    }
    QPushButton* focado = *todos[std::clamp(foco, 1, 5) - 1];
    // isVisible() would still be false here, as the dialog itself is not shown yet.
    if (focado->isVisibleTo(this)) {
        focado->setDefault(true);
        focado->setFocus();
    }
}

void TformgePergunta::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_F9) {
        m_resposta = 0;
        done(0);
        return;
    }
    QDialog::keyPressEvent(e);
}
