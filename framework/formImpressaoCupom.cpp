/*
 * Sends the text of Memo1 to the receipt printer, either by itself or on a click. The first
 * showEvent loads the port and starts Timer1, unless lblControle's text marks the manual tool. The
 * timer and the Imprimir button share Button1Click, whose result decides whether the automatic run
 * closes the window. Memo1 and lblControle must therefore be set before the window is shown.
 */
#include "framework/formImpressaoCupom.h"

#include "platform/core/Espera.h"
#include "platform/devices/PortaRecibo.h"
#include "platform/ui/Dialogos.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <exception>

TformImpressaoCupom::TformImpressaoCupom(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formImpressaoCupom"));
    setWindowTitle(QStringLiteral("Impressão Cupom"));
    resize(420, 360);
    auto* legenda = new QLabel(QStringLiteral("Texto a ser impressora na impressora não fiscal"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::Monospace);
    Memo1->setFont(fixa);
    auto* rotuloPorta = new QLabel(QStringLiteral("Porta"), this);
    editPorta = new QLineEdit(this);
    editPorta->setObjectName(QStringLiteral("editPorta"));
    rotuloPorta->setBuddy(editPorta);
    btnSalvarPorta = new QPushButton(QStringLiteral("Salvar porta"), this);
    btnSalvarPorta->setObjectName(QStringLiteral("btnSalvarPorta"));
    Button1 = new QPushButton(QStringLiteral("Imprimir"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    lblRetornoImpressora = new QLabel(QStringLiteral("Mensagem Impressora"), this);
    lblRetornoImpressora->setObjectName(QStringLiteral("lblRetornoImpressora"));
    lblControle = new QLabel(QStringLiteral("Produção"), this);
    lblControle->setObjectName(QStringLiteral("lblControle"));
    lblControle->hide();   // the window's mode, not for the operator
    // Otherwise Enter in the port field could click one of them and print or save unasked.
    for (QPushButton* b : {btnSalvarPorta, Button1}) b->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(legenda, 0, 0, 1, 4);
    g->addWidget(Memo1, 1, 0, 1, 4);
    g->addWidget(rotuloPorta, 2, 0);
    g->addWidget(editPorta, 2, 1);
    g->addWidget(btnSalvarPorta, 2, 2);
    g->addWidget(Button1, 2, 3);
    g->addWidget(lblRetornoImpressora, 3, 0, 1, 3);
    g->addWidget(lblControle, 3, 3);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One shot only: after a failed print the operator decides when to try again.
    Timer1->setSingleShot(true);
    Timer1->setInterval(Espera::intervalo(100));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(btnSalvarPorta, &QPushButton::clicked, this, [this] { btnSalvarPortaClick(); });

    // The printer model of the shop's receipt printers (ESC/POS, Bematech dialect), QR settings
    // 2 / module 4 / level 0, no lines between coupons.
    FisPosPrinter1.LarguraModulo = 4;
    FisPosPrinter1.LinhasPular = 0;
}

void TformImpressaoCupom::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog gets this event each time it is shown; without the flag a second showing would
    // reload the port and print again.
    if (m_mostrada) return;
    m_mostrada = true;
    // No value means the file was not found: the timer is not started and nothing prints by
    // itself. An empty value means the file names no port.
    const std::optional<QString> porta = PortaRecibo::le();
    if (!porta) {
        Dialogos::MostraAviso(QStringLiteral("Arquivo de configuração temp\\PortaCV.ini não encontrado!"));
        return;
    }
    editPorta->setText(*porta);
    if (!porta->isEmpty())
        FisPosPrinter1.Porta = *porta;
    else
        Dialogos::MostraAviso(QStringLiteral("Porta não configurada no arquivo temp\\PortaCV.ini"));
    // This also runs with an empty port; Button1Click then refuses and the window stays open for
    // one to be typed.
    if (lblControle->text() != QLatin1String("Configuracao")) Timer1->start();
}

bool TformImpressaoCupom::Button1Click()
{
    // Tests the field on screen, so a port typed but not saved is enough to get past this point.
    if (editPorta->text().trimmed().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Configurar a porta para impressão"));
        return false;
    }
    try {
        FisPosPrinter1.Ativar();
        for (int i = 0; i < 5; ++i) Memo1->appendPlainText(QStringLiteral(". "));
        // The whole memo goes as a single list item, with its line breaks inside.
        FisPosPrinter1.Buffer = QStringList{Memo1->toPlainText()};
        FisPosPrinter1.Imprimir();
        FisPosPrinter1.Porta = editPorta->text().trimmed();
        return true;
    } catch (const std::exception&) {
        // The exception goes no further; the false returned here is what keeps Timer1Timer from
        // closing the window.
        lblRetornoImpressora->setText(QStringLiteral("Erro na comunicação com a impressora"));
        return false;
    }
}

void TformImpressaoCupom::btnSalvarPortaClick() { PortaRecibo::grava(editPorta->text()); }

void TformImpressaoCupom::Timer1Timer()
{
    if (!Button1Click()) return;   // kept open: the text is still there to print again
    Espera::dorme(1000);
    accept();
}

void TformImpressaoCupom::AbreConfiguracao(QWidget* parent)
{
    // Only a warning: the window still opens, so that a port can be typed and saved.
    if (!PortaRecibo::existe()) Dialogos::MostraAviso(QStringLiteral("Não foi possível encontrar o arquivo .ini temp\\PortaCV.ini"));
    TformImpressaoCupom janela(parent);
    // Must come before Modal, because showEvent reads this text to decide whether to start the
    // timer.
    janela.lblControle->setText(QStringLiteral("Configuracao"));
    Dialogos::Modal(janela);
}

// Memo1 is filled before the window is shown, as the timer prints whatever it holds by then. The
// result is not passed back: the caller does not learn whether the text was printed.
void ImprimeNoCupomNaoFiscal(QWidget* parent, const QStringList& linhas)
{
    TformImpressaoCupom janela(parent);
    for (const QString& l : linhas) janela.Memo1->appendPlainText(l);
    Dialogos::Modal(janela);
}
