/*
 * Edits a quantity as free text and decides from its value which ways of closing are open. The
 * text is the only state: Quantidade() hands it back trimmed and unidades() works a whole number
 * out of it each time a close is tried.
 */
#include "sales/formVendaQuantidade.h"

#include "sales/RegrasVenda.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TformVendaQuantidade::TformVendaQuantidade(QWidget* owner, const QString& quantidade) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaQuantidade"));
    setWindowTitle(QStringLiteral("Quantidade"));
    auto* l = new QVBoxLayout(this);
    dbeQuant = new QLineEdit(quantidade, this);
    dbeQuant->setObjectName(QStringLiteral("dbeQuant"));
    QFont grande = dbeQuant->font();
    grande.setPointSize(28);
    grande.setBold(true);
    dbeQuant->setFont(grande);
    dbeQuant->setAlignment(Qt::AlignRight);
    dbeQuant->selectAll();
    l->addWidget(dbeQuant);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(true);   // Enter on the button presses it
    l->addWidget(btnOk);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    dbeQuant->installEventFilter(this);
    resize(260, 120);
}

QString TformVendaQuantidade::Quantidade() const { return dbeQuant->text().trimmed(); }

// The quantity rounded to whole units, halves to the even number.
int TformVendaQuantidade::unidades() const
{
    double q = 0;
    // Text that is no number counts as 0, which OK refuses but reject() and closeEvent() let
    // through.
    if (!LeNumeroDigitado(Quantidade(), q)) return 0;
    // Under the default rounding mode 0,5 gives 0 and 1,5 gives 2, so OK refuses 0,5; -0,5 also
    // gives 0 and does not hold the box open.
    return int(std::nearbyint(q));
}

void TformVendaQuantidade::btnOkClick()
{
    if (unidades() > 0) accept();
}

bool TformVendaQuantidade::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == dbeQuant && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The key stops here, so the first Enter only moves the focus and a second one presses
            // the button.
            btnOk->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TformVendaQuantidade::reject()
{
    if (unidades() < 0) return;
    QDialog::reject();
}

void TformVendaQuantidade::closeEvent(QCloseEvent* e)
{
    if (unidades() < 0) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
