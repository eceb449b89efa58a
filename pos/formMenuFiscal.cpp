/*
 * Builds the fiscal menu and the small supply/withdrawal window it opens. The first two buttons of
 * the menu lead to the same window, through ExecutaAcao and AbreSuprimentoSangria, and the
 * operator picks the kind of operation there. That window filters the keys typed into the amount,
 * and its confirm button only puts the amount back to zero. Nothing passes from it to the menu.
 */
#include "pos/formMenuFiscal.h"

#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ecf {

namespace {

// Adds the button at the end of the layout, so the order of the calls in the constructor is the
// order on the screen. The parent owns the button; the returned pointer is only for keeping and
// connecting.
QPushButton* botao(QWidget* pai, QVBoxLayout* l, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

} // namespace

TformMenuFiscal::TformMenuFiscal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formMenuFiscal"));
    setWindowTitle(QStringLiteral("Menu Fiscal"));
    setMinimumWidth(300);
    auto* l = new QVBoxLayout(this);
    btnSuprimento = botao(this, l, "btnSuprimento", QStringLiteral("Suprimento"));
    btnSangria = botao(this, l, "btnSangria", QStringLiteral("Sangria"));
    btnLeituraX = botao(this, l, "btnLeituraX", QStringLiteral("Leitura X"));
    btnCancelarUltimoCupom = botao(this, l, "btnCancelarUltimoCupom", QStringLiteral("Cancelar último cupom"));
    btnReducaoZ = botao(this, l, "btnReducaoZ", QStringLiteral("Redução Z"));
    connect(btnSuprimento, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { AbreSuprimentoSangria(); }); });
    connect(btnSangria, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { AbreSuprimentoSangria(); }); });
}

void TformMenuFiscal::AbreSuprimentoSangria()
{
    // The window lives on the stack, so each opening starts again with the first kind selected and
    // the amount at "0".
    TformSuprimentoSangria janela(this);
    Dialogos::Modal(janela);
}

TformSuprimentoSangria::TformSuprimentoSangria(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formSuprimentoSangria"));
    setWindowTitle(QStringLiteral("Suprimento/Sangria"));
    setMinimumWidth(320);
    auto* l = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    dblTipoOperacao = new QComboBox(this);
    dblTipoOperacao->setObjectName(QStringLiteral("dblTipoOperacao"));
    dblTipoOperacao->addItems({QStringLiteral("Suprimento"), QStringLiteral("Sangria")});
    editValor = new QLineEdit(QStringLiteral("0"), this);
    editValor->setObjectName(QStringLiteral("editValor"));
    editValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Tipo de operação"), dblTipoOperacao);
    form->addRow(QStringLiteral("Informe o valor"), editValor);
    l->addLayout(form);
    btnConfirmarOperacao = new QPushButton(QStringLiteral("Confirmar "), this);
    btnConfirmarOperacao->setObjectName(QStringLiteral("btnConfirmarOperacao"));
    btnConfirmarOperacao->setAutoDefault(false);
    l->addWidget(btnConfirmarOperacao);
    connect(btnConfirmarOperacao, &QPushButton::clicked, this, [this] { btnConfirmarOperacaoClick(); });
    editValor->installEventFilter(this);
}

void TformSuprimentoSangria::btnConfirmarOperacaoClick()
{
    // A typed 150 becomes 0, while an empty field is left empty. The window stays open either way.
    if (!editValor->text().isEmpty()) editValor->setText(QStringLiteral("0"));
}

// Returning true swallows the key before the amount field sees it. Only key presses on editValor
// are judged; other events and widgets go on to QDialog.
bool TformSuprimentoSangria::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == editValor && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        const QString t = k->text();
        // Editing and movement keys are let through by key code, characters by their text. The
        // size test comes before at(0) because keys such as Shift carry no text, and reading the
        // first character of an empty string is invalid.
        const bool permitido = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                               k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Tab ||
                               k->key() == Qt::Key_Home || k->key() == Qt::Key_End ||
                               (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == QLatin1Char('*')));
        if (!permitido) return true;
    }
    return QDialog::eventFilter(alvo, e);
}

} // namespace Ecf
