/*
 * Lets the user type a billing date and checks it before the window closes. The constructor fills
 * the box with the proposed date; confirma() parses it, compares it with the server's date and,
 * when the two differ, asks TemAcesso. A malformed or future date keeps the dialog open, while a
 * refused right closes it through accept() with Data emptied, so a caller must test Data.isValid()
 * rather than the dialog's result.
 */
#include "sales/formVendaDataFaturamento.h"

#include "framework/Acesso.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/NotaVenda.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformVendaDataFaturamento::TformVendaDataFaturamento(QWidget* owner, const QDate& data) : QDialog(owner), Data(data)
{
    setObjectName(QStringLiteral("formVendaDataFaturamento"));
    setWindowTitle(QStringLiteral("Data do Faturamento"));
    auto* raiz = new QVBoxLayout(this);
    auto* caixa = new QGroupBox(QStringLiteral("Data do Fechamento"), this);
    auto* f = new QFormLayout(caixa);
    dbeDataFat = new QLineEdit(caixa);
    dbeDataFat->setObjectName(QStringLiteral("dbeDataFat"));
    // The mask fixes the digits and slashes but not the calendar: 31/02/2024 can be typed and is
    // caught only by isValid() in confirma().
    dbeDataFat->setInputMask(QStringLiteral("99/99/9999"));
    dbeDataFat->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
    f->addRow(QStringLiteral("Data:"), dbeDataFat);
    raiz->addWidget(caixa);
    auto* botoes = new QHBoxLayout;
    btnConfirmaData = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmaData->setObjectName(QStringLiteral("btnConfirmaData"));
    btnCancelaData = new QPushButton(QStringLiteral("C&ancelar"), this);
    btnCancelaData->setObjectName(QStringLiteral("btnCancelaData"));
    for (QPushButton* b : {btnConfirmaData, btnCancelaData}) {
        // Keeps Enter in the date box from pressing a button; eventFilter() moves the focus
        // instead.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(btnConfirmaData, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirma(); }); });
    connect(btnCancelaData, &QPushButton::clicked, this, [this] { reject(); });
    dbeDataFat->installEventFilter(this);
}

void TformVendaDataFaturamento::confirma()
{
    const QDate d = QDate::fromString(dbeDataFat->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate servidor = DataServidor();
    if (!d.isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Data inválida!"));
        dbeDataFat->setFocus();
        return;
    }
    // Compared with the server's date, which every workstation shares.
    if (d > servidor) {
        Dialogos::MostraAviso(QStringLiteral("Data do faturamento não pode ser maior que data atual!"));
        dbeDataFat->setFocus();
        return;
    }
    // Stored before the access check and emptied again if that fails; the server's own date skips
    // the check.
    Data = d;
    if (d != servidor &&
        !TemAcesso(btnConfirmaData, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Alterar Data de Fechamento"))) {
        Dialogos::MostraAviso(QStringLiteral("Alteração da data do faturamento não permitida para este perfil ou senha!"));
        Data = QDate();
    }
    accept();
}

// Escape and the window's close button also arrive here through QDialog, so they empty Data just
// as the cancel button does; otherwise it would still hold the date given to the constructor.
void TformVendaDataFaturamento::reject()
{
    Data = QDate();
    QDialog::reject();
}

bool TformVendaDataFaturamento::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == dbeDataFat && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            btnConfirmaData->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}
